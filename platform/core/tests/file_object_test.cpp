#include <gtest/gtest.h>

#include <string>

#include "platform/core/file.h"
#include "platform/core/file_object.h"
#include "platform/core/tests/fifo.h"
#include "platform/core/tests/test_folder.h"

namespace ov {
namespace {

// Reads from the position on, seeks anywhere, and reads nothing past the end: the same for a
// block of memory and a file on disk holding the same bytes.
void ExpectReadsAsAFile(FileObject& f, const std::string& bytes) {
    ASSERT_EQ(f.GetLength(), bytes.size());
    EXPECT_EQ(f.GetPosition(), 0u);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), bytes.substr(0, 4));
    EXPECT_EQ(f.GetPosition(), 4u);
    EXPECT_EQ(f.Read(buf, 8), bytes.size() - 4);  // fewer at the end
    EXPECT_EQ(f.Read(buf, 8), 0u);
    ASSERT_TRUE(f.Seek(2));
    EXPECT_EQ(f.Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), bytes.substr(2, 3));
    ASSERT_TRUE(f.Seek(100));
    EXPECT_EQ(f.GetPosition(), 100u);
    EXPECT_EQ(f.Read(buf, 1), 0u);
}

TEST(FileObjectTest, MemoryAndDiskFilesReadAlike) {
    const std::string bytes = "ABCDEFGHIJ";
    MemoryFile memory(bytes.data(), bytes.size());
    ExpectReadsAsAFile(memory, bytes);

    const std::string dir = test::FreshTestFolder();
    const std::string path = JoinPath(dir, "ten.bin");
    std::string error;
    ASSERT_TRUE(WriteFileBytes(path, bytes, error)) << error;
    auto disk = DiskFile::OpenRead(path, error);
    ASSERT_NE(disk, nullptr) << error;
    ExpectReadsAsAFile(*disk, bytes);
}

TEST(FileObjectTest, OnlyRegularFilesOpen) {
    const std::string dir = test::FreshTestFolder();
    std::string error;
    EXPECT_EQ(DiskFile::OpenRead(JoinPath(dir, "missing"), error), nullptr);
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_EQ(DiskFile::OpenRead(dir, error), nullptr);
    EXPECT_FALSE(error.empty());
    // A named pipe in a file's place does not hold the reader.
    const std::string fifo = JoinPath(dir, "pipe");
    ASSERT_TRUE(test::MakeFifo(fifo));
    error.clear();
    EXPECT_EQ(DiskFile::OpenRead(fifo, error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(FileObjectTest, ANullBlockIsEmpty) {
    MemoryFile f(nullptr, 5);
    char c = 0;
    EXPECT_EQ(f.GetLength(), 0u);
    EXPECT_EQ(f.Read(&c, 1), 0u);
}

}  // namespace
}  // namespace ov
