#include "platform/core/pkware.h"

#include <gtest/gtest.h>

#include "platform/core/tests/bytes.h"

#include <random>
#include <string>

namespace {

using ov::pkware::Explode;
using ov::pkware::ExplodeResult;
using ov::pkware::Implode;
using ov::pkware::Mode;

using ovtest::Bytes;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Builds streams bit by bit: Raw sends a value bit 0 first, Code sends a prefix code as
// written in the format's tables (leftmost bit first).
class StreamBuilder {
public:
    StreamBuilder(int literals, int dictBits) : m_out(Bytes({literals, dictBits})) {}
    StreamBuilder& Raw(unsigned value, unsigned n) {
        for (unsigned i = 0; i < n; ++i) Bit((value >> i) & 1);
        return *this;
    }
    StreamBuilder& Code(std::string_view bits) {
        for (char c : bits) Bit(c == '1');
        return *this;
    }
    StreamBuilder& End() { return Code("1").Code("0000000").Raw(255, 8); }
    std::vector<uint8_t> Done() const { return m_out; }

private:
    void Bit(bool b) {
        if (m_used % 8 == 0) m_out.push_back(0);
        if (b) m_out.back() |= static_cast<uint8_t>(1u << (m_used % 8));
        ++m_used;
    }
    std::vector<uint8_t> m_out;
    size_t m_used = 0;
};

// Data of three kinds: incompressible, long runs, and word-like text.
enum class Kind { random, repeated, text };

std::vector<uint8_t> Sample(Kind kind, size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    out.reserve(size);
    static const char* const words[] = {"account", "contact", "the", "of", "opportunity", "and",
                                        "service", "request", "Name", "Status", "\r\n", ", "};
    while (out.size() < size) {
        switch (kind) {
        case Kind::random: out.push_back(static_cast<uint8_t>(rng())); break;
        case Kind::repeated: out.insert(out.end(), 1 + rng() % 600, static_cast<uint8_t>(rng() % 3)); break;
        case Kind::text:
            for (const char* w = words[rng() % std::size(words)]; *w; ++w) out.push_back(static_cast<uint8_t>(*w));
            out.push_back(' ');
            break;
        }
    }
    out.resize(size);
    return out;
}

TEST(PkwareTest, HandBuiltStreamsBothWays) {
    // Each stream is the shortest encoding of its text, so Implode writes exactly these bytes.
    struct Case { Mode mode; unsigned dict; std::vector<uint8_t> stream; const char* text; };
    const Case cases[] = {
        // The classic example: binary, 1K. After the header, bit by bit:
        //   0 10000010          literal 'A' (0x41, low bit first)
        //   0 10010010          literal 'I' (0x49)
        //   1 00100 1           copy, length code 10-11 + extra bit 1: length 11
        //     11 1000           distance code 0, 4 low bits 1: distance 2
        //   1 0000000 11111111  length code 264-519 + 255: 519, the end marker; then padding
        {Mode::binary, 1024, Bytes({0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F}), "AIAIAIAIAIAIA"},
        // Literals only, 4K header: 0 00010010 ('H'), 0 10010110 ('i'), end marker.
        {Mode::binary, 4096, Bytes({0x00, 0x06, 0x90, 0xA4, 0x05, 0xFC, 0x03}), "Hi"},
        // 2K header: literals A B C D E, then
        //   1 101 1011 00     length 2; distance code 1 with 2 low bits 0: distance 4 + 1 = 5
        //   1 100 11 01100    length 4; distance code 0 with 5 low bits 6: distance 7
        //   end marker.
        {Mode::binary, 2048, Bytes({0x00, 0x05, 0x82, 0x08, 0x19, 0x42, 0xA4, 0x68, 0x9B, 0xD9, 0x04, 0xFC, 0x03}),
         "ABCDEABABCD"},
        // ASCII literals, 1K: 0 1111 (' ', the only 4-bit literal code), 0 11101 ('E'), end marker.
        {Mode::ascii, 1024, Bytes({0x01, 0x04, 0xDE, 0x0D, 0xF8, 0x07}), " E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint8_t> out;
        ASSERT_EQ(Explode(c.stream, out, 1000), ExplodeResult::ok);
        EXPECT_EQ(out, Bytes(c.text));
        std::vector<uint8_t> packed;
        ASSERT_TRUE(Implode(Bytes(c.text), c.mode, c.dict, packed));
        EXPECT_EQ(packed, c.stream);
    }
}

TEST(PkwareTest, RoundTripsEveryDictionaryAndKind) {
    const Mode modes[] = {Mode::binary, Mode::ascii};
    const std::pair<unsigned, uint8_t> dicts[] = {{1024, 4}, {2048, 5}, {4096, 6}};
    const size_t sizes[] = {0, 1, 1023, 1024, 10000, 40000};
    const Kind kinds[] = {Kind::random, Kind::repeated, Kind::text};
    uint32_t seed = 1;
    for (Mode mode : modes)
        for (auto [dict, bits] : dicts)
            for (size_t size : sizes)
                for (Kind kind : kinds) {
                    SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " dict " << dict << " size " << size
                                                    << " kind " << int(kind));
                    const auto src = Sample(kind, size, seed++);
                    std::vector<uint8_t> packed, out;
                    ASSERT_TRUE(Implode(src, mode, dict, packed));
                    ASSERT_GE(packed.size(), 2u);
                    EXPECT_EQ(packed[0], static_cast<uint8_t>(mode));
                    EXPECT_EQ(packed[1], bits);
                    ASSERT_EQ(Explode(packed, out, src.size()), ExplodeResult::ok);
                    EXPECT_EQ(out, src);
                    if (kind != Kind::random && size >= 1024) {
                        EXPECT_LT(packed.size(), src.size() / 2);
                    }
                }
}

TEST(PkwareTest, ImplodeRejectsBadArguments) {
    struct Case { Mode mode; unsigned dict; };
    const Case cases[] = {
        {Mode::binary, 0}, {Mode::binary, 512}, {Mode::binary, 3072}, {Mode::binary, 8192},
        {static_cast<Mode>(2), 1024},
    };
    const auto src = Bytes("some bytes");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dict);
        std::vector<uint8_t> out = Bytes("stale");
        EXPECT_FALSE(Implode(src, c.mode, c.dict, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(PkwareTest, RejectsBadHeaders) {
    const std::vector<uint8_t> cases[] = {
        {}, Bytes({0x00}), Bytes({0x02, 0x04, 0xFC, 0x03}), Bytes({0x00, 0x03, 0xFC, 0x03}),
        Bytes({0x00, 0x07, 0xFC, 0x03}), Bytes({0xFF, 0xFF, 0xFF}),
    };
    for (const auto& stream : cases) {
        SCOPED_TRACE(stream.size());
        std::vector<uint8_t> out;
        EXPECT_EQ(Explode(stream, out, 1000), ExplodeResult::badHeader);
        EXPECT_TRUE(out.empty());
    }
}

TEST(PkwareTest, EveryTruncationFails) {
    const auto src = Sample(Kind::text, 300, 7);
    std::vector<uint8_t> packed, out;
    ASSERT_TRUE(Implode(src, Mode::binary, 1024, packed));
    for (size_t len = 0; len < packed.size(); ++len) {
        SCOPED_TRACE(len);
        const std::span<const uint8_t> cut(packed.data(), len);
        EXPECT_EQ(Explode(cut, out, 1000), len < 2 ? ExplodeResult::badHeader : ExplodeResult::badData);
        EXPECT_TRUE(out.empty());
    }
    EXPECT_EQ(Explode(packed, out, 1000), ExplodeResult::ok);
    EXPECT_EQ(out, src);
}

TEST(PkwareTest, CopiesFromBeforeTheStartFail) {
    const std::vector<uint8_t> cases[] = {
        // Length 3, distance 1, with nothing produced yet.
        StreamBuilder(0, 4).Code("1").Code("11").Code("11").Raw(0, 4).End().Done(),
        // One literal, then length 3 from distance 2.
        StreamBuilder(0, 4).Code("0").Raw('A', 8).Code("1").Code("11").Code("11").Raw(1, 4).End().Done(),
        // Four literals, then length 2 from distance 256 (code 63, low bits 3).
        StreamBuilder(0, 4).Code("0").Raw('A', 8).Code("0").Raw('B', 8).Code("0").Raw('C', 8).Code("0")
            .Raw('D', 8).Code("1").Code("101").Code("00000000").Raw(3, 2).End().Done(),
    };
    for (const auto& stream : cases) {
        SCOPED_TRACE(stream.size());
        std::vector<uint8_t> out;
        EXPECT_EQ(Explode(stream, out, 1000), ExplodeResult::badData);
        EXPECT_TRUE(out.empty());
    }
}

TEST(PkwareTest, GarbageAndFlippedBitsFailCleanly) {
    constexpr size_t kCap = 1 << 16;
    std::mt19937 rng(42);
    std::vector<std::vector<uint8_t>> streams;
    for (int i = 0; i < 2000; ++i) {
        std::vector<uint8_t> s = {static_cast<uint8_t>(rng() % 2), static_cast<uint8_t>(4 + rng() % 3)};
        for (size_t n = rng() % 200; n > 0; --n) s.push_back(static_cast<uint8_t>(rng()));
        streams.push_back(std::move(s));
    }
    std::vector<uint8_t> valid;
    ASSERT_TRUE(Implode(Sample(Kind::text, 200, 3), Mode::ascii, 2048, valid));
    for (size_t bit = 16; bit < valid.size() * 8; ++bit) {
        auto s = valid;
        s[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        streams.push_back(std::move(s));
    }
    for (const auto& s : streams) {
        std::vector<uint8_t> out;
        const ExplodeResult r = Explode(s, out, kCap);
        EXPECT_NE(r, ExplodeResult::badHeader);
        if (r != ExplodeResult::ok) {
            EXPECT_TRUE(out.empty());
        }
        EXPECT_LE(out.size(), kCap);
    }
}

TEST(PkwareTest, CapsUnpackedSize) {
    // One literal and 20000 copies of 518 bytes from distance 1: about 10 MB from 55 KB.
    constexpr size_t kCopies = 20000;
    constexpr size_t kFull = 1 + kCopies * 518;
    StreamBuilder bomb(0, 4);
    bomb.Code("0").Raw(0, 8);
    for (size_t i = 0; i < kCopies; ++i) bomb.Code("1").Code("0000000").Raw(254, 8).Code("11").Raw(0, 4);
    const auto bombStream = bomb.End().Done();

    const auto plain = Sample(Kind::random, 1000, 5);
    std::vector<uint8_t> literalStream;
    ASSERT_TRUE(Implode(plain, Mode::binary, 1024, literalStream));

    struct Case { const std::vector<uint8_t>* stream; size_t cap; ExplodeResult want; size_t size; };
    const Case cases[] = {
        {&bombStream, 1 << 16, ExplodeResult::tooLarge, 0},
        {&bombStream, kFull - 1, ExplodeResult::tooLarge, 0},
        {&bombStream, kFull, ExplodeResult::ok, kFull},
        {&literalStream, 999, ExplodeResult::tooLarge, 0},
        {&literalStream, 1000, ExplodeResult::ok, 1000},
        {&literalStream, 0, ExplodeResult::tooLarge, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        std::vector<uint8_t> out;
        EXPECT_EQ(Explode(*c.stream, out, c.cap), c.want);
        EXPECT_EQ(out.size(), c.size);
    }
}

}  // namespace
