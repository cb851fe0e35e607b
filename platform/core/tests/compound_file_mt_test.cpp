// Several threads looking up and reading the streams of one compound file at once: the directory
// is read as lookups reach it, and every thread sees the same entries and bytes.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/compound_file.h"

namespace {

constexpr int kCfMtStreams = 300;
constexpr int kCfMtThreads = 4;

std::string CfMtName(int i) { return std::to_string(1000 + i); }
std::string CfMtBytes(int i) { return std::string(static_cast<size_t>(i) * 13 % 5000, static_cast<char>('a' + i % 26)); }

TEST(CompoundFileThreadsTest, LookupsFromSeveralThreadsSeeTheSameEntries) {
    ov::CompoundFileWriter w;
    std::string error, bytes;
    auto storage = w.AddStorage(w.Root(), "Objects", error);
    ASSERT_TRUE(storage) << error;
    for (int i = 0; i < kCfMtStreams; ++i) ASSERT_TRUE(w.AddStream(*storage, CfMtName(i), CfMtBytes(i), error)) << error;
    ASSERT_TRUE(w.ToBytes(bytes, error)) << error;
    auto file = ov::CompoundFile::OpenBytes(bytes, error);
    ASSERT_TRUE(file) << error;

    // Each thread takes the streams in its own order; a wrong entry or byte counts as a miss.
    std::vector<int> misses(kCfMtThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kCfMtThreads; ++t) {
        threads.emplace_back([&, t] {
            ov::CompoundFile::Entry objects;
            if (!file->Find(file->Root(), "Objects", objects)) {
                ++misses[static_cast<size_t>(t)];
                return;
            }
            for (int k = 0; k < kCfMtStreams; ++k) {
                const int i = (k * (2 * t + 1) + t * 37) % kCfMtStreams;
                ov::CompoundFile::Entry e;
                std::string got, why;
                if (!file->Find(objects.id, CfMtName(i), e) || !file->ReadStream(e.id, got, why) || got != CfMtBytes(i))
                    ++misses[static_cast<size_t>(t)];
            }
            if (file->Children(objects.id).size() != static_cast<size_t>(kCfMtStreams)) ++misses[static_cast<size_t>(t)];
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(misses, std::vector<int>(kCfMtThreads, 0));
}

}  // namespace
