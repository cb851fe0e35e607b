/*
 * Checks how a write-ahead log index header is read, first from hand-built memory and then from a
 * live SQLite database. The first test damages a well-formed pair of header copies in one way per
 * case and checks whether ReadLogIndexHeader still yields a header. The second maps the index
 * SQLite itself keeps and compares its header, before and after a commit, with the frame count
 * SQLite reports.
 */
#include "outside/sqlany/log_index.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstring>
#include <string>

#include "outside/sqlany/tests/log_frames.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"

namespace {

// An index's first words: the header twice, as a writer leaves it once its commit is written.
struct Region {
    // Two copies of 12 words, 48 bytes each: the first at words 0 to 11, the second at 12 to 23.
    alignas(8) std::array<uint32_t, 24> words{};
    explicit Region(const esql::LogIndexHeader& header) {
        std::memcpy(words.data(), &header, sizeof header);
        std::memcpy(words.data() + 12, &header, sizeof header);
    }
};

// Fields not set here stay zero, and a header built this way must still be read.
esql::LogIndexHeader Written(uint32_t frames, uint32_t change) {
    esql::LogIndexHeader header{};
    header.layout = esql::kLogIndexLayout;
    header.change = change;
    header.written = 1;
    header.pageSize = 4096;
    header.frames = frames;
    header.salt[0] = 0x5eed;
    return header;
}

// A header counts only when its two copies agree, it has been written, and its layout is known.
TEST(LogIndexTest, AHeaderIsTakenOnlyWholeWrittenAndInItsKnownLayout) {
    struct Case {
        const char* what;
        void (*change)(Region&);
        bool read;
    };
    // The torn cases alter one copy only, so the copies differ. The last two alter words 3 and 15,
    // or 0 and 12, alike, so the copies still agree and only the written flag or the layout can
    // cause the refusal.
    const Case cases[] = {
        {"a header written whole", [](Region&) {}, true},
        {"a commit halfway through writing it (the second copy new)", [](Region& r) { r.words[12 + 4] += 1; }, false},
        {"a commit whose new header is in the first copy alone", [](Region& r) { r.words[2] += 1; }, false},
        {"an index not yet written", [](Region& r) { r.words[3] &= ~0xffu, r.words[15] &= ~0xffu; }, false},
        {"an index of another layout", [](Region& r) { r.words[0] = r.words[12] = 3007001; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Region region(Written(7, 3));
        c.change(region);
        const std::optional<esql::LogIndexHeader> header = esql::ReadLogIndexHeader(region.words.data());
        ASSERT_EQ(header.has_value(), c.read);
        if (c.read) {
            EXPECT_EQ(header->frames, 7u);
            EXPECT_EQ(header->change, 3u);
            EXPECT_EQ(header->pageSize, 4096u);
        }
    }
}

// SQLite's own index reads in the layout known here: its header gives the log's frames, and each
// commit writes it anew.
TEST(LogIndexTest, SqliteIndexHeaderTellsEachCommit) {
    const std::string path = ov::JoinPath(ov::test::FreshTestFolder(), "log.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE T (X); INSERT INTO T VALUES (1)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Passing 0 for extend keeps xShmMap from creating the index; a missing region then comes back
    // null with SQLITE_OK, hence the separate check.
    auto header = [db] {
        sqlite3_file* file = nullptr;
        void volatile* region = nullptr;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file->pMethods ||
            file->pMethods->xShmMap(file, 0, esql::kLogIndexRegionBytes, 0, &region) != SQLITE_OK || !region)
            return std::optional<esql::LogIndexHeader>();
        return esql::ReadLogIndexHeader(region);
    };
    const std::optional<esql::LogIndexHeader> before = header();
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->pageSize, 4096u);
    EXPECT_EQ(static_cast<int>(before->frames), esqltest::LogFrames(db));
    // LogFrames has just checkpointed, so this insert may restart the log from its first frame;
    // the count need not grow, and only the change counter is compared with the earlier header.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO T VALUES (2)", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::optional<esql::LogIndexHeader> after = header();
    ASSERT_TRUE(after.has_value());
    EXPECT_FALSE(*after == *before);
    EXPECT_EQ(after->change, before->change + 1);
    EXPECT_EQ(static_cast<int>(after->frames), esqltest::LogFrames(db));
    EXPECT_TRUE(*header() == *after);  // read again with nothing committed
    sqlite3_close(db);
}

}  // namespace
