// Speed of drawing a device-independent bitmap (COVDIB) against drawing the prepared image it
// stands for: 1000 draws of a 256 x 256 8-bit DIB on a surface, each at a place of its own,
// against 1000 draws of the same ovui::Bitmap at the same places, run interleaved (harness.h).
// Each run is checked by a checksum of the surface it leaves, which must be the same on both
// sides. --benchmark_filter=REGEX and --benchmark_repetitions=N as in the other programs; the
// program fails when a check fails.
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/harness.h"
#include "platform/ui/painter.h"
#include "uiframe/controls/dib.h"

namespace {

constexpr int kSide = 256;
constexpr int kDraws = 1000;
constexpr int kSurface = 2 * kSide;

// 8 bits, 256 colours, every index in a pattern of its own.
void Fill(COVDIB& dib) {
    dib.Create(kSide, kSide);
    RGBQUAD* table = dib.GetClrTabAddress();
    for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
    uint8_t* bits = dib.GetBitsAddress();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) bits[y * kSide + x] = uint8_t(x * 3 + y * 5 + (x ^ y));
}

ovui::Point PlaceOf(int i) { return {i * 37 % kSide, i * 53 % kSide}; }

class Drawing : public bench::Side {
public:
    explicit Drawing(bool dib) : m_dib(dib) {}

    std::string Setup() override {
        Fill(m_source);
        std::unique_ptr<COVBitmap> prepared;
        if (!m_source.CreateBitmap(prepared)) return "the DIB made no image";
        m_image = prepared->GetImage();
        // The DIB's own image is made once, before the first timed draw, as the baseline's is.
        m_source.Draw(m_surface.painter(), 0, 0);
        return {};
    }

    std::string Prepare() override {
        m_surface.painter().fillRect({0, 0, kSurface, kSurface}, ovui::Color::rgb(255, 255, 255));
        return {};
    }

    std::string Run(int iterations, bench::Stopwatch& watch) override {
        ovui::Painter& p = m_surface.painter();
        watch.Start();
        for (int n = 0; n < iterations; ++n) {
            for (int i = 0; i < kDraws; ++i) {
                const ovui::Point at = PlaceOf(i);
                if (m_dib) m_source.Draw(p, at.x, at.y);
                else p.drawBitmap(m_image, at.x, at.y);
            }
        }
        watch.Stop();
        return {};
    }

    // Every place drawn leaves its mark: a side that skipped draws leaves another surface.
    std::string Check(std::string& digest) override {
        const ovui::Bitmap out = m_surface.toBitmap();
        uint64_t sum = 1469598103934665603ull;
        for (int y = 0; y < kSurface; ++y)
            for (int x = 0; x < kSurface; ++x) sum = (sum ^ out.pixel(x, y).value) * 1099511628211ull;
        digest = std::to_string(kDraws) + " draws, surface " + std::to_string(sum);
        return out.pixel(kSurface - 1, kSurface - 1) == ovui::Color::rgb(255, 255, 255) ? std::string()
                                                                                        : "drew outside its places";
    }

private:
    bool m_dib;
    COVDIB m_source;
    ovui::Bitmap m_image;
    ovui::Surface m_surface{kSurface, kSurface};
};

}  // namespace

int main(int argc, char** argv) {
    bench::Options options;
    if (!bench::StartProgram(argc, argv, options, std::cout, std::cerr)) return 2;
    std::vector<bench::Pair> pairs;
    bench::Pair draw;
    draw.name = "Draw";
    draw.what = std::to_string(kDraws) + " draws of a 256 x 256 8-bit DIB";
    draw.goal = {"<= 1.2x", 1.2, false};
    draw.repetitions = 15;
    draw.seconds = 0.25;
    draw.engine = std::make_unique<Drawing>(true);
    draw.baseline = std::make_unique<Drawing>(false);
    pairs.push_back(std::move(draw));
    return bench::FinishProgram(std::cout, bench::RunPairs(pairs, options, &std::cout));
}
