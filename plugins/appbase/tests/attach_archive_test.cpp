// The attachment archive against golden files written from the byte layout alone
// (tests/files/archives/make_golden.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "plugins/appbase/attach_archive.h"
#include "plugins/appbase/attach_utl_file.h"
#include "plugins/appbase/tests/archive_bytes.h"

namespace {

using abtest::OneEntryArchive;

std::string Golden(const std::string& name) {
    return ov::test::SourceDir() + "/plugins/appbase/tests/files/archives/" + name;
}

std::string ArchiveBytes(const std::string& path) {
    std::string error;
    return ov::ReadFileBytes(path, error).value_or("<none>");
}

// Reports in the order they were raised, each as its number and text. The failure tests look at
// the front, the first step that failed, since further reports may follow it.
struct ZipReports {
    std::vector<std::pair<long, std::string>> seen;
};

// The callback reaches the fixture through info->user, the pointer SetUp handed to UTLErrInit, so
// m_reports has to outlive every use of m_err.
int RecordZipReport(UTLErrInfo* info, int, long number, const char* text) {
    static_cast<ZipReports*>(info->user)->seen.emplace_back(number, text);
    return 0;
}

class AttachArchiveTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder, which lets the tests compare its whole list of names and so
    // notice leftover temporary files.
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        UTLErrInit(&m_err, "test", RecordZipReport, &m_reports);
    }
    std::string Path(const std::string& name) const { return ov::JoinPath(m_dir, name); }
    // Names in the test's folder.
    std::vector<std::string> Names() const {
        // Directory iteration has no defined order, so the names are sorted before they are
        // compared with a fixed list.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // An archive of one entry written through the handles (the open-file store also flushes fully
    // before closing).
    void WriteOneEntry(const std::string& path, const char* name, int mode, const std::string& data,
                       bool fullFlush = false) {
        // The order follows the layout: the entry's name goes into the archive first, then a
        // stream is opened on the archive's own output file, and that stream is closed before the
        // archive is. The UTLZip calls, UTLCompressAlloc and UTLCompressOpen answer 1 on success,
        // while UTLCompressFFlush and UTLCompressClose answer 0.
        UTLZipInfo* zip = UTLZipOpen(path.c_str(), kUtlZipCreate, &m_err);
        ASSERT_TRUE(zip);
        ASSERT_EQ(UTLZipWriteEntryName(zip, name), 1);
        UTLCompressInfo* c = nullptr;
        ASSERT_EQ(UTLCompressAlloc(&m_err, &c), 1);
        ASSERT_EQ(UTLCompressOpen(c, UTLZipGetOutFile(zip), mode), 1);
        // An empty entry gets no write call at all, so its bytes come from opening and closing the
        // stream alone.
        if (!data.empty()) {
            ASSERT_EQ(UTLCompressFWrite(data.data(), 1, data.size(), c), data.size());
        }
        if (fullFlush) {
            ASSERT_EQ(UTLCompressFFlush(c, 3), 0);
        }
        ASSERT_EQ(UTLCompressClose(c), 0);
        UTLCompressFree(c);
        ASSERT_EQ(UTLZipClose(zip), 1);
    }
    std::string m_dir;
    UTLErrInfo m_err;
    ZipReports m_reports;
};

TEST_F(AttachArchiveTest, WrittenBytesEqualTheGoldenFiles) {
    UTLZipInfo* zip = UTLZipOpen(Path("empty.kmqz").c_str(), kUtlZipCreate, &m_err);
    ASSERT_TRUE(zip);
    ASSERT_EQ(UTLZipClose(zip), 1);
    // An archive without entries is the header alone: 4 bytes of mark, 2 of version, 4 of entry
    // count and 4 of total size make 14.
    EXPECT_EQ(ArchiveBytes(Path("empty.kmqz")).size(), 14u);
    EXPECT_EQ(ArchiveBytes(Path("empty.kmqz")), ArchiveBytes(Golden("empty.kmqz")));
    struct Case {
        const char* golden;
        const char* name;
        int mode;
        std::string data;
    };
    // The two zlib modes are compared on an empty entry and the plain mode on six bytes of text.
    const Case cases[] = {
        {"zero-type1.kmqz", "zero", kUtlCompressZlibCrc, ""},
        {"zero-type2.kmqz", "zero", kUtlCompressZlib, ""},
        {"plain.kmqz", "hello.txt", kUtlCompressPlain, "hello\n"},
    };
    for (const Case& c : cases) {
        WriteOneEntry(Path(c.golden), c.name, c.mode, c.data);
        EXPECT_EQ(ArchiveBytes(Path(c.golden)), ArchiveBytes(Golden(c.golden))) << c.golden;
    }
    // A full flush before the close leaves an archive that reads back the same.
    WriteOneEntry(Path("flushed.kmqz"), "f", kUtlCompressZlibCrc, "flushed text", true);
    // The flushed archive is judged by what it extracts to and not by its bytes.
    const std::string out = Path("flushed.txt");
    ASSERT_EQ(UTLZipUncompressFile(Path("flushed.kmqz").c_str(), out.c_str(), nullptr, nullptr, &m_err), 1);
    EXPECT_EQ(ArchiveBytes(out), "flushed text");
    EXPECT_TRUE(m_reports.seen.empty());
}

TEST_F(AttachArchiveTest, GoldenFilesExtractToTheirBytes) {
    struct Case {
        const char* golden;
        std::string content;
    };
    // Forty copies of a 42-byte line, 1680 bytes in all: repetitive text that the deflated golden
    // file must give back in full.
    const std::string figures = [] {
        std::string text;
        for (int i = 0; i < 40; ++i) text += "Quarterly figures of the northern region.\n";
        return text;
    }();
    const Case cases[] = {
        {"zero-type1.kmqz", ""}, {"zero-type2.kmqz", ""}, {"plain.kmqz", "hello\n"},
        {"deflated.kmqz", figures}, {"version2.kmqz", "second\n"},
    };
    for (const Case& c : cases) {
        // The output is named after its golden file, so no case reads what an earlier one
        // extracted.
        const std::string out = Path(std::string(c.golden) + ".out");
        ASSERT_EQ(UTLZipUncompressFile(Golden(c.golden).c_str(), out.c_str(), nullptr, nullptr, &m_err), 1) << c.golden;
        EXPECT_EQ(ArchiveBytes(out), c.content) << c.golden;
        // Starting from -2, which is no size, shows that the call really stored its answer, also
        // for the entries whose size is 0.
        long size = -2;
        EXPECT_EQ(UTLZipGetUncompressedSize(Golden(c.golden).c_str(), &size), 1);
        EXPECT_EQ(size, static_cast<long>(c.content.size()));
        // Starts at 0, so the 1 expected below has to come from the comparison with the file just
        // extracted.
        int same = 0;
        EXPECT_EQ(UTLZipCompareFile(out.c_str(), Golden(c.golden).c_str(), &same), 1);
        EXPECT_EQ(same, 1) << c.golden;
    }
    EXPECT_TRUE(m_reports.seen.empty());
}

TEST_F(AttachArchiveTest, VersionTwoHasNoTotalsAndItsEntryFollowsTheVersion) {
    UTLZipInfo* zip = UTLZipOpen(Golden("version2.kmqz").c_str(), kUtlZipRead, &m_err);
    ASSERT_TRUE(zip);
    // After opening, the read position is just past the mark and the version, 4 + 2 = 6. The
    // version 3 header that the writer makes goes on with 8 bytes of totals and ends at 14.
    EXPECT_EQ(std::ftell(UTLZipGetInFile(zip)), 6);
    char name[64];
    // Starts at 1 so that the 0 checked below, meaning that an entry was found, must have been set
    // by the call.
    int end = 1;
    EXPECT_EQ(UTLZipReadEntryName(zip, name, sizeof name, &end), 1);
    EXPECT_EQ(end, 0);
    EXPECT_STREQ(name, "v2.txt");
    EXPECT_EQ(UTLZipClose(zip), 1);
}

TEST_F(AttachArchiveTest, BrokenArchivesFailWithTheirStepAndLeaveNoDestination) {
    struct Case {
        const char* golden;
        long number;
        const char* step;
    };
    // The number tells the stage: 1151 for a header refused while opening, 1153 for a fault found
    // while the entry's data is read. The last two cases therefore fail after extraction has
    // begun, when there can already be something to clean up.
    const Case cases[] = {
        {"bad-magic.kmqz", 1151, "Unable to open compressed file (fread/check File mark)."},
        {"type3.kmqz", 1151, "Unable to open compressed file (bad compress type)."},
        {"crc-mismatch.kmqz", 1153, "Unable to read from compressed file (CRC mismatch)."},
        {"overlong.kmqz", 1153, "Unable to read from compressed file (uncompressed bytes mismatch)."},
    };
    for (const Case& c : cases) {
        // m_err keeps reporting into the same list for the whole test, so the list is emptied to
        // make front() belong to this case.
        m_reports.seen.clear();
        const std::string out = Path("out.txt");
        EXPECT_EQ(UTLZipUncompressFile(Golden(c.golden).c_str(), out.c_str(), nullptr, nullptr, &m_err), 0) << c.golden;
        ASSERT_FALSE(m_reports.seen.empty()) << c.golden;
        EXPECT_EQ(m_reports.seen.front().first, c.number) << c.golden;
        EXPECT_EQ(m_reports.seen.front().second, c.step) << c.golden;
        // The golden files lie in the source folder, so the test's own folder must be empty again
        // after the failure.
        EXPECT_TRUE(Names().empty()) << c.golden << ": no destination and no temporary file";
    }
}

// The writer refuses sources of 2 GiB or more, so an entry that declares as much is no entry it
// wrote: the reader refuses it before anything is extracted, whatever its stream type.
TEST_F(AttachArchiveTest, AnEntryDeclaringMoreThanTheWriterCanWriteIsRefused) {
    // 3 x 2^30 is 3221225472: it fits the unsigned 32-bit size field but lies above 2147483647,
    // the largest signed 32-bit value.
    constexpr uint32_t kThreeGiB = 3u << 30;
    // These 4096 bytes are far fewer than declared and are no zlib stream either. The open error
    // 1151 expected below shows that the header is refused before the data is looked at.
    const std::string plain = std::string(4096, 'p');
    for (uint32_t type : {0u, 1u, 2u}) {
        SCOPED_TRACE(type);
        m_reports.seen.clear();
        const std::string archive = Path("big.kmqz");
        std::string error;
        ASSERT_TRUE(ov::WriteFileBytes(archive, OneEntryArchive(type, kThreeGiB, plain), error)) << error;
        const std::string into = Path("into");
        std::filesystem::create_directories(into);
        EXPECT_EQ(UTLZipExtractAll(archive.c_str(), into.c_str(), nullptr, nullptr, &m_err), 0);
        ASSERT_FALSE(m_reports.seen.empty());
        EXPECT_EQ(m_reports.seen.front().first, 1151);
        EXPECT_EQ(m_reports.seen.front().second, "Unable to open compressed file (entry of 2 GiB or more).");
        EXPECT_TRUE(std::filesystem::is_empty(into)) << "nothing extracted, no temporary file";
        long size = -2;
        // Asking for the size alone must fail as well, so a caller can't get the declared figure
        // without extracting.
        EXPECT_EQ(UTLZipGetUncompressedSize(archive.c_str(), &size), 0);
        std::filesystem::remove_all(into);
    }
}

// Free space the test decides, so that a destination can be too small for an entry.
uintmax_t g_freeBytes = 0;
// Answers for whatever folder is asked about, and returns true to say that the space is known.
bool TestFreeSpace(const std::string&, uintmax_t& available) {
    available = g_freeBytes;
    return true;
}

// An entry larger than the free space of its destination's folder is refused before anything is
// written there, with the space found and needed; with room enough it is extracted.
TEST_F(AttachArchiveTest, AnEntryLargerThanTheFreeSpaceIsNotExtracted) {
    const std::string source = Path("five.txt");
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(source, std::string(5000, 'f'), error));
    const std::string archive = Path("five.kmqz");
    ASSERT_EQ(UTLZipCompressFile(source.c_str(), archive.c_str(), kUtlCompressZlibCrc, nullptr, nullptr, &m_err), 1);
    const std::string into = Path("into");
    std::filesystem::create_directories(into);
    // The probe that was in place is kept, because the end of the test needs the real file
    // system's answer again.
    const UTLFileSpaceProbe previous = UTLFileSetFreeSpaceProbe(TestFreeSpace);
    // One byte less than the entry's 5000, and later exactly 5000: the pair fixes the limit, where
    // space equal to the size is enough.
    g_freeBytes = 4999;
    EXPECT_EQ(UTLZipExtractAll(archive.c_str(), into.c_str(), nullptr, nullptr, &m_err), 0);
    ASSERT_FALSE(m_reports.seen.empty());
    EXPECT_EQ(m_reports.seen.front().first, 1218);
    EXPECT_EQ(m_reports.seen.front().second, "Error insufficent disk space (free space = 4999, required space = 5000)");
    EXPECT_TRUE(std::filesystem::is_empty(into));
    const std::string out = Path("out.txt");
    // Extracting to a named file makes the same check as extracting into a folder, and leaves no
    // empty destination behind.
    EXPECT_EQ(UTLZipUncompressFile(archive.c_str(), out.c_str(), nullptr, nullptr, &m_err), 0);
    EXPECT_FALSE(std::filesystem::exists(out));
    m_reports.seen.clear();
    g_freeBytes = 5000;
    EXPECT_EQ(UTLZipExtractAll(archive.c_str(), into.c_str(), nullptr, nullptr, &m_err), 1);
    // Put back before UTLFileFreeSpace is called below, which would otherwise return the test's
    // 5000.
    UTLFileSetFreeSpaceProbe(previous);
    EXPECT_EQ(ArchiveBytes(ov::JoinPath(into, "five.txt")), std::string(5000, 'f'));
    EXPECT_TRUE(m_reports.seen.empty());
    // The file system's own answer for a real folder.
    uintmax_t available = 0;
    EXPECT_TRUE(UTLFileFreeSpace(m_dir, available));
    EXPECT_GT(available, 0u);
}

TEST_F(AttachArchiveTest, AnOverlongStreamStopsBeforeMoreThanItsHeaderIsDelivered) {
    UTLZipInfo* zip = UTLZipOpen(Golden("overlong.kmqz").c_str(), kUtlZipRead, &m_err);
    ASSERT_TRUE(zip);
    char name[64];
    int end = 0;
    ASSERT_EQ(UTLZipReadEntryName(zip, name, sizeof name, &end), 1);
    UTLCompressInfo* c = nullptr;
    ASSERT_EQ(UTLCompressAlloc(&m_err, &c), 1);
    ASSERT_EQ(UTLCompressOpen(c, UTLZipGetInFile(zip), kUtlCompressRead), 1);
    char buffer[4096];
    // The buffer has room for 4096 bytes, yet the read answers 0: when the stream holds more than
    // its header declares, the caller gets an error and not the part that would have fitted.
    EXPECT_EQ(UTLCompressFRead(buffer, 1, sizeof buffer, c), 0u);
    ASSERT_FALSE(m_reports.seen.empty());
    EXPECT_EQ(m_reports.seen.front().second, "Unable to read from compressed file (uncompressed bytes mismatch).");
    // The stream is closed and freed before the archive whose input file it reads. The results
    // aren't checked, as the stream has already failed.
    UTLCompressClose(c);
    UTLCompressFree(c);
    UTLZipClose(zip);
}

// A progress callback that answers 0 asks for the work to stop, here on its first call.
int StopAtOnce(void*, const char*, long, long, long, long, long, long) { return 0; }

TEST_F(AttachArchiveTest, ACallbackStoppingFirstLeavesNoArchive) {
    const std::string source = Path("source.txt");
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(source, "some text", error));
    const std::string archive = Path("stored.kmqz");
    EXPECT_EQ(UTLZipCompressFile(source.c_str(), archive.c_str(), kUtlCompressZlib, StopAtOnce, nullptr, &m_err), 0);
    // The source is the one file left: neither the archive nor a temporary file remains after the
    // stop.
    EXPECT_EQ(Names(), std::vector<std::string>{"source.txt"});
}

TEST_F(AttachArchiveTest, AnEntryNameIsNeverAPath) {
    const std::string folder = Path("into");
    std::filesystem::create_directories(folder);
    // The extraction succeeds instead of refusing the entry: the folder part of the stored name is
    // dropped, and the file lands in the given folder as "x".
    EXPECT_EQ(UTLZipExtractAll(Golden("dot-dot.kmqz").c_str(), folder.c_str(), nullptr, nullptr, &m_err), 1);
    EXPECT_EQ(ArchiveBytes(ov::JoinPath(folder, "x")), "escaped?\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"into"}) << "nothing beside the folder";
    // Without a destination or a folder the entry is not extracted under its stored name.
    UTLZipInfo* zip = UTLZipOpen(Golden("dot-dot.kmqz").c_str(), kUtlZipRead, &m_err);
    ASSERT_TRUE(zip);
    int end = 0;
    // With both the destination and the folder null, the stored name would be the one path left to
    // use, so the call must fail.
    EXPECT_EQ(UTLZipExtractEntry(zip, nullptr, nullptr, &end, nullptr, nullptr), 0);
    UTLZipClose(zip);
}

TEST_F(AttachArchiveTest, AddedFilesCountInTheTotals) {
    const std::string source = Path("a.txt");
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(source, std::string(5000, 'q'), error));
    for (int mode : {kUtlCompressPlain, kUtlCompressZlibCrc, kUtlCompressZlib}) {
        // The mode's number is part of the name, which gives each mode its own archive.
        const std::string archive = Path("a" + std::to_string(mode) + ".kmqz");
        ASSERT_EQ(UTLZipCompressFile(source.c_str(), archive.c_str(), mode, nullptr, nullptr, &m_err), 1);
        const std::string bytes = ArchiveBytes(archive);
        ASSERT_GE(bytes.size(), 14u);
        // The eight bytes after mark and version are the totals, big-endian: one entry, then 5000
        // as 0x1388 (19 x 256 + 136). The length 8 is given because the text holds zero bytes,
        // where a plain C string would end.
        EXPECT_EQ(bytes.substr(6, 8), std::string("\0\0\0\1\0\0\x13\x88", 8));
        const std::string out = Path("back.txt");
        ASSERT_EQ(UTLZipUncompressFile(archive.c_str(), out.c_str(), nullptr, nullptr, &m_err), 1);
        EXPECT_EQ(ArchiveBytes(out), std::string(5000, 'q'));
        int same = 0;
        // Same length as the source and different in the last byte alone, so neither the size nor
        // the beginning of the file can settle the comparison.
        ASSERT_TRUE(ov::WriteFileBytes(out, std::string(4999, 'q') + "r", error));
        EXPECT_EQ(UTLZipCompareFile(out.c_str(), archive.c_str(), &same), 1);
        EXPECT_EQ(same, 0);
    }
}

}  // namespace
