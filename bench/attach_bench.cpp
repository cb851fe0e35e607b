// Speed of the attachment archive on a generated 50 MB file, against zlib and a plain copy doing
// the same work, run interleaved (harness.h): storing with zlib (type 2) against zlib's deflate
// of the same bytes into a file in the same 1024-byte blocks; extracting against zlib's inflate
// of that stream; storing plain (type 0) against a read-and-write copy. Each run is checked
// outside its timed part by a digest of what inflates (or copies) back, which must be the source's
// on both sides. The most heap each archive side held at once is printed after the table.
// --benchmark_filter=REGEX and --benchmark_repetitions=N as in the other programs.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/harness.h"
#include "bench/heap_count.h"
#include "platform/core/file.h"
#include "platform/core/temp_file.h"
#include "plugins/appbase/attach_archive.h"

namespace {

// This is 52,428,800 bytes, exactly 800 of the 65,536-byte blocks SourceDigest writes, so the
// generated file ends on this size with no partial block.
constexpr size_t kFileBytes = 50u << 20;
constexpr size_t kBlock = 1024;

// Set in main before any side is set up. PathOf places every file in it, so one removal at the end
// clears them all.
std::string g_folder;
// Largest heap peak in bytes by work name, filled by the archive sides in Run and printed by main.
std::map<std::string, long long> g_peaks;

std::string PathOf(const std::string& name) { return ov::JoinPath(g_folder, name); }

// The digest is carried from call to call, so how the bytes are split does not matter: "ab" in one
// call equals "a" then "b". That is what lets 65,536-byte file reads be compared with inflated
// pieces of any length.
uint64_t Fnv(uint64_t digest, const unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
    return digest;
}

constexpr uint64_t kFnvStart = 1469598103934665603ull;

// Gives 0 when the file cannot be opened, while an empty file gives kFnvStart.
uint64_t DigestFile(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return 0;
    uint64_t digest = kFnvStart;
    std::vector<unsigned char> block(1 << 16);
    for (size_t got; (got = std::fread(block.data(), 1, block.size(), in)) > 0;) digest = Fnv(digest, block.data(), got);
    std::fclose(in);
    return digest;
}

// The digest of a raw zlib stream's inflated bytes (0 when it does not inflate).
uint64_t DigestInflated(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return 0;
    z_stream strm{};
    inflateInit(&strm);
    uint64_t digest = kFnvStart;
    std::vector<unsigned char> input(1 << 16);
    std::vector<unsigned char> output(1 << 16);
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        strm.avail_in = static_cast<uInt>(std::fread(input.data(), 1, input.size(), in));
        // A stream that stops early leaves the result at Z_OK here, so the function returns 0 and
        // not the digest of a partial output.
        if (strm.avail_in == 0) break;
        strm.next_in = input.data();
        // One input block can inflate to more than the output buffer holds, so it is drained in
        // several passes, and each pass digests just the bytes it produced.
        while (strm.avail_in > 0 && result != Z_STREAM_END) {
            strm.next_out = output.data();
            strm.avail_out = static_cast<uInt>(output.size());
            result = inflate(&strm, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END) break;
            digest = Fnv(digest, output.data(), output.size() - strm.avail_out);
        }
        if (result != Z_OK && result != Z_STREAM_END) break;
    }
    inflateEnd(&strm);
    std::fclose(in);
    return result == Z_STREAM_END ? digest : 0;
}

// The first call writes source.bin and digests it on the way; later calls return the stored value.
// It needs g_folder to be set already.
uint64_t SourceDigest() {
    static const uint64_t digest = [] {
        std::FILE* out = std::fopen(PathOf("source.bin").c_str(), "wb");
        uint64_t sum = kFnvStart;
        // A fixed seed gives the same bytes in each run of the program, so timings compare like
        // with like.
        uint32_t seed = 2024;
        std::vector<unsigned char> block(1 << 16);
        for (size_t done = 0; out && done < kFileBytes; done += block.size()) {
            for (size_t i = 0; i < block.size(); ++i) {
                seed = seed * 1103515245u + 12345u;
                // In each 64 bytes the first 48 are letters and the last 16 are generator output,
                // so the file compresses, but not to nothing. For example i = 47 gives 'v', 48 to
                // 63 give generator bytes, and 64 gives 'm'. The top byte is used because the low
                // bits of such a generator repeat quickly.
                block[i] = static_cast<unsigned char>(i % 64 < 48 ? 'a' + (i % 26) : seed >> 24);
            }
            sum = Fnv(sum, block.data(), block.size());
            std::fwrite(block.data(), 1, block.size(), out);
        }
        if (out) std::fclose(out);
        return sum;
    }();
    return digest;
}

std::string Expected() { return "50 MiB, digest " + std::to_string(SourceDigest()); }

// The wording must stay the same as in Expected, because Check compares the two texts and not the
// numbers.
std::string Digest(uint64_t value) { return "50 MiB, digest " + std::to_string(value); }

// zlib's deflate of the source into a file, 1024-byte blocks in, a 4096-byte buffer out.
bool DeflateFile(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (!in || !out) return false;
    z_stream strm{};
    deflateInit(&strm, Z_DEFAULT_COMPRESSION);
    unsigned char block[kBlock];
    unsigned char buffer[4096];
    int flush = Z_NO_FLUSH;
    do {
        strm.avail_in = static_cast<uInt>(std::fread(block, 1, sizeof block, in));
        strm.next_in = block;
        // The end of file shows only when a read comes up short. The source is a multiple of 1024
        // bytes, so after 51,200 full blocks one more read returns 0 bytes, and that empty block
        // carries Z_FINISH.
        flush = std::feof(in) ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means deflate may hold more, so it is called again with the same
        // flush value until it leaves room. Leaving sooner would lose output or the stream's end.
        do {
            strm.next_out = buffer;
            strm.avail_out = sizeof buffer;
            deflate(&strm, flush);
            std::fwrite(buffer, 1, sizeof buffer - strm.avail_out, out);
        } while (strm.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&strm);
    std::fclose(in);
    // Buffered bytes may reach the disk only at the close, so its result counts as part of the
    // write.
    return std::fclose(out) == 0;
}

bool InflateFile(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (!in || !out) return false;
    z_stream strm{};
    inflateInit(&strm);
    unsigned char buffer[4096];
    unsigned char block[kBlock];
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        strm.avail_in = static_cast<uInt>(std::fread(buffer, 1, sizeof buffer, in));
        if (strm.avail_in == 0) break;
        strm.next_in = buffer;
        // A 4096-byte read can give many 1024-byte blocks, so the input is used up before the next
        // read.
        while (strm.avail_in > 0 && result != Z_STREAM_END) {
            strm.next_out = block;
            strm.avail_out = sizeof block;
            result = inflate(&strm, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END) break;
            std::fwrite(block, 1, sizeof block - strm.avail_out, out);
        }
        if (result != Z_OK && result != Z_STREAM_END) break;
    }
    inflateEnd(&strm);
    std::fclose(in);
    // The close comes first in the condition so that the file is closed whether or not the stream
    // reached its end.
    return std::fclose(out) == 0 && result == Z_STREAM_END;
}

bool CopyFile(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (!in || !out) return false;
    unsigned char block[kBlock];
    for (size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;) std::fwrite(block, 1, got, out);
    std::fclose(in);
    return std::fclose(out) == 0;
}

enum class Work { store, extract, plain };

// One class serves both sides of a pair: m_archive picks the archive calls or the baseline
// functions, and m_work picks the job. Setup makes the input, Run leaves its output in Out(), and
// Check reads that output back.
class ArchiveSide : public bench::Side {
public:
    ArchiveSide(Work work, bool archive) : m_work(work), m_archive(archive) {}

    std::string Setup() override {
        // Called for its effect: the source file gets written here, outside the timed part.
        SourceDigest();
        if (m_work == Work::extract) {
            if (m_archive && !UTLZipCompressFile(PathOf("source.bin").c_str(), PathOf("ready.kmz").c_str(), kUtlCompressZlib,
                                                 nullptr, nullptr, nullptr))
                return "the archive to extract was not made";
            if (!m_archive && !DeflateFile(PathOf("source.bin"), PathOf("ready.z"))) return "the stream was not made";
        }
        return {};
    }

    std::string Run(int iterations, bench::Stopwatch& watch) override {
        const std::string source = PathOf("source.bin");
        for (int i = 0; i < iterations; ++i) {
            // Created before the clock starts and read after it stops, so that this bookkeeping is
            // not timed.
            bench::HeapCount heap;
            watch.Start();
            bool done = false;
            switch (m_work) {
                case Work::store:
                    done = m_archive ? UTLZipCompressFile(source.c_str(), Out().c_str(), kUtlCompressZlib, nullptr,
                                                          nullptr, nullptr) == 1
                                     : DeflateFile(source, Out());
                    break;
                case Work::extract:
                    done = m_archive ? UTLZipUncompressFile(PathOf("ready.kmz").c_str(), Out().c_str(), nullptr, nullptr,
                                                            nullptr) == 1
                                     : InflateFile(PathOf("ready.z"), Out());
                    break;
                case Work::plain:
                    done = m_archive ? UTLZipCompressFile(source.c_str(), Out().c_str(), kUtlCompressPlain, nullptr,
                                                          nullptr, nullptr) == 1
                                     : CopyFile(source, Out());
                    break;
            }
            watch.Stop();
            // Both sides of a pair share one Name(), so the baseline has to be kept out of the
            // map. A new entry starts at 0, and the maximum then holds over all iterations.
            if (m_archive) {
                long long& peak = g_peaks[Name()];
                peak = std::max(peak, heap.Process().peak);
            }
            if (!done) return "the run failed";
        }
        return {};
    }

    std::string Check(std::string& digest) override {
        uint64_t value = 0;
        // These outputs are already the plain bytes. The baseline's store leaves a zlib stream to
        // inflate, and an archive must first be extracted to back.bin.
        if (m_work == Work::extract || (!m_archive && m_work == Work::plain)) {
            value = DigestFile(Out());
        } else if (!m_archive) {
            value = DigestInflated(Out());
        } else {
            const std::string back = PathOf("back.bin");
            if (!UTLZipUncompressFile(Out().c_str(), back.c_str(), nullptr, nullptr, nullptr)) return "does not extract";
            value = DigestFile(back);
            std::remove(back.c_str());
        }
        // Set before the comparison, so the caller has the digest even when it differs.
        digest = Digest(value);
        return digest == Expected() ? std::string() : "the bytes differ from the source's";
    }

private:
    std::string Name() const { return m_work == Work::store ? "Store" : m_work == Work::extract ? "Extract" : "Plain"; }
    // The two sides run interleaved, so each has its own file, such as Store.archive and
    // Store.baseline, and neither overwrites what the other has yet to check.
    std::string Out() const { return PathOf(Name() + (m_archive ? ".archive" : ".baseline")); }

    Work m_work;
    bool m_archive;
};

}  // namespace

int main(int argc, char** argv) {
    bench::Options options;
    if (!bench::StartProgram(argc, argv, options, std::cout, std::cerr)) return 2;
    std::string error;
    const auto temp = ov::PrivateTempFolder(error);
    if (!temp) {
        std::cerr << error << "\n";
        return 2;
    }
    g_folder = ov::JoinPath(*temp, "attach-bench");
    ov::MakeFolders(g_folder, error);
    struct Spec {
        const char* name;
        const char* what;
        Work work;
        // Upper limit for the archive's time as a multiple of the baseline's.
        double goal;
    };
    const Spec specs[] = {
        {"Store", "50 MB stored with zlib (type 2) / zlib deflate into a file", Work::store, 1.10},
        {"Extract", "50 MB extracted / zlib inflate of the same stream", Work::extract, 1.15},
        {"Plain", "50 MB stored plain (type 0) / a read-and-write copy", Work::plain, 1.5},
    };
    std::vector<bench::Pair> pairs;
    for (const Spec& spec : specs) {
        bench::Pair pair;
        pair.name = spec.name;
        pair.what = spec.what;
        // std::to_string writes six decimals, so the first four characters turn 1.100000 into "<=
        // 1.10x" and 1.500000 into "<= 1.50x".
        pair.goal = {"<= " + std::to_string(spec.goal).substr(0, 4) + "x", spec.goal, false};
        pair.repetitions = bench::kMinRepetitions;
        pair.engine = std::make_unique<ArchiveSide>(spec.work, true);
        pair.baseline = std::make_unique<ArchiveSide>(spec.work, false);
        pairs.push_back(std::move(pair));
    }
    const int status = bench::FinishProgram(std::cout, bench::RunPairs(pairs, options, &std::cout));
    // Filled only while the pairs run, so this has to follow RunPairs. A pair whose archive side
    // did not run has no line.
    for (const auto& [name, peak] : g_peaks)
        std::cout << name << ": peak heap of the archive side " << (bench::ProcessCountingAvailable() ? std::to_string(peak) + " bytes" : "not counted in this build") << "\n";
    // With an error code the removal does not throw for a file system error, so a failed cleanup
    // leaves the exit status as it was.
    std::error_code removeError;
    std::filesystem::remove_all(g_folder, removeError);
    return status;
}
