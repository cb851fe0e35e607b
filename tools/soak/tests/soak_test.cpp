// The soak's own pieces: the journal's lines, the transaction log's decoding, the generator's
// tags and texts, the replay, and the checker on small hand-made runs (a copy of the built sample
// database with log rows and journals written here), each check failing on the fault it exists
// for and naming the operation.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "tools/soak/checker.h"
#include "tools/soak/dice.h"
#include "tools/soak/generator.h"
#include "tools/soak/journal.h"
#include "tools/soak/replay.h"
#include "tools/soak/soak_folder.h"
#include "tools/soak/txn_log.h"

namespace {

using Lines = std::vector<std::string>;

// Writes log data as DecodeLogData reads it: each item as its length, a star and its text, with
// nothing between items. Items({"C1", "CNAME"}) gives "2*C15*CNAME", where the 5 belongs to the
// second item. The length counts characters, not bytes, so two Japanese characters get 2, and an
// empty item is "0*".
std::string Items(const Lines& items) {
    std::string out;
    for (const std::string& item : items) out += std::to_string(soak::CharCount(item)) + "*" + item;
    return out;
}

// The journal keeps one record per line with fields set apart by tabs, so a tab, newline or
// carriage return inside a field must not reach the line as itself. The texts with a percent sign
// check that something that looks like an escape, such as "%41", comes back unchanged, and the
// empty last field that it is not dropped.
TEST(SoakJournalTest, FieldsSurviveTheLineWhateverTheyHold) {
    const std::vector<std::vector<std::string>> cases = {
        {"W", "12", "Contact", "1-4C", "U", "0", "1", "+Comments=two\nlines\tand a tab", "Name=50% off"},
        {"E", "3", "0", ""},
        {"V", "7", "Account", "Name", "東京 \r\x01", "0", "%41"},
    };
    for (const auto& fields : cases) {
        const std::string line = soak::JoinLine(fields);
        EXPECT_EQ(line.find_first_of("\n\r"), std::string::npos) << line;
        EXPECT_EQ(soak::SplitLine(line), fields) << line;
    }
}

TEST(SoakJournalTest, ALineCutByAKillIsNotRead) {
    const std::string path = ov::JoinPath(ov::test::FreshTestFolder(), "w1.journal");
    {
        // The inner block ends the writer's life before the test appends to the same file through
        // a stream of its own.
        soak::JournalWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(path, error)) << error;
        writer.Write({"B", "1", "query", ""});
        writer.Write({"E", "1", "0", ""});
    }
    // The third line has no newline at its end, as when a worker is killed in the middle of
    // writing it.
    std::ofstream(path, std::ios::app) << "B\t2\tedit";
    std::vector<soak::JournalLine> lines;
    std::string error;
    ASSERT_TRUE(soak::ReadJournal(path, 1, lines, error)) << error;
    // The cut line is left out without making the read fail: the two whole lines before it are
    // still returned, numbered from 1.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].fields, (Lines{"E", "1", "0", ""}));
    EXPECT_EQ(lines[1].number, 2);
}

// The first case splits as 2*C2, 9*CLOCATION, 5*CNAME, 2*N2, 6*Lisbon, two characters for the
// name, 2*O2, 5*Leeds and 0*. The "C29*" in the text is therefore the item C2 followed by the
// length 9. A section's header gives its letter and how many items follow, and values stand in the
// order of the columns.
TEST(SoakLogTest, LogDataDecodesIntoItsSections) {
    struct Case {
        const char* what;
        char operation;
        std::string data;
        Lines columns, newValues, oldValues;
        // In the data a cascade is two items: the kind letter joined to the table, then the
        // column. 11*COV_CONTACT and 10*ACCOUNT_ID become "C OV_CONTACT.ACCOUNT_ID" here.
        std::string cascades;  // kind table.column, ...
    };
    const Case cases[] = {
        {"an update", 'U', "2*C29*CLOCATION5*CNAME2*N26*Lisbon2*東京2*O25*Leeds0*", {"LOCATION", "NAME"},
         {"Lisbon", "東京"}, {"Leeds", ""}, ""},
        {"an insert with a date", 'I', "2*C211*DBIRTH_DATE10*CLAST_NAME2*N210*03/20/19574*Ruiz", {"BIRTH_DATE", "LAST_NAME"},
         {"03/20/1957", "Ruiz"}, {}, ""},
        {"a delete with cascades", 'D',
         "2*C17*CROW_ID2*O14*1-182*F211*COV_CONTACT10*ACCOUNT_ID19*DOV_CONTACT_ACCOUNT10*ACCOUNT_ID", {"ROW_ID"}, {},
         {"1-18"}, "C OV_CONTACT.ACCOUNT_ID, D OV_CONTACT_ACCOUNT.ACCOUNT_ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        soak::LogEntry entry;
        // The operation is set before decoding, as the data's layout goes with it: the set-based
        // entry below begins with its clause, not with a column section.
        entry.operation = c.operation;
        std::string error;
        ASSERT_TRUE(soak::DecodeLogData(c.data, entry, error)) << error;
        // Column items carry a type letter in front, D for the date and C for the others here,
        // which must be gone from the decoded names.
        EXPECT_EQ(entry.columns, c.columns);
        EXPECT_EQ(entry.newValues, c.newValues);
        EXPECT_EQ(entry.oldValues, c.oldValues);
        // The decoded cascades are flattened into one text, so that a single comparison covers
        // their number, order, kind, table and column.
        std::string cascades;
        for (const soak::LogCascade& k : entry.cascades)
            cascades += (cascades.empty() ? "" : ", ") + std::string(1, k.kind) + " " + k.table + "." + k.column;
        EXPECT_EQ(cascades, c.cascades);
    }
    // A set-based statement with its bind variables.
    soak::LogEntry set;
    // Set-based data starts with the SQL clause, then B and the number of binds, then three items
    // for each bind: table, column with its type letter, and value. The first bind here has an
    // empty value, which must still be counted, or the second would be read from the wrong items.
    set.operation = 'V';
    std::string error;
    ASSERT_TRUE(soak::DecodeLogData(Items({"SET ACCOUNT_ID = ?\nWHERE ACCOUNT_ID = ?", "B2", "OV_CONTACT", "CACCOUNT_ID",
                                           "", "OV_CONTACT", "CACCOUNT_ID", "1-3T"}),
                                    set, error))
        << error;
    EXPECT_EQ(set.sql, "SET ACCOUNT_ID = ?\nWHERE ACCOUNT_ID = ?");
    ASSERT_EQ(set.binds.size(), 2u);
    EXPECT_EQ(set.binds[1].value, "1-3T");
    EXPECT_EQ(set.binds[1].column, "ACCOUNT_ID");
}

// In order: a length that runs past the end, a length that is no number, two new values announced
// but none given, a section letter that is not known, and a length too short for its item. In the
// last, "3*CNAMEextra" yields "CNA", and the "MEextra" left over begins with no length. Each must
// be refused with an error text, not read in part.
TEST(SoakLogTest, DataThatIsNoItemsIsRefused) {
    for (const char* data : {"2*C", "x*C1", "2*C15*CNAME2*N2", "2*C15*CNAME2*Q1", "2*C13*CNAMEextra"}) {
        SCOPED_TRACE(data);
        soak::LogEntry entry;
        entry.operation = 'U';
        std::string error;
        EXPECT_FALSE(soak::DecodeLogData(data, entry, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(SoakLogTest, FieldsJoinAgainAndValuesTakeTheStoredForm) {
    // Each filled field ends in an x that is no part of the data and is dropped: "2*C1x" and
    // "1*Nx" give "2*C1" and "1*N", and the long text follows. The empty fields end the joining.
    EXPECT_EQ(soak::JoinLogData({"2*C1x", "1*Nx", "", ""}, "rest"), "2*C11*Nrest");
    // A field after an empty one is not taken, even when it holds text.
    EXPECT_EQ(soak::JoinLogData({"", "ignored"}, ""), "");
    // Log dates are month/day/year and the database keeps year-month-day, so values are converted
    // by their column's type letter before the two can be compared. A character column keeps the
    // same text as it is, and so does a date that does not have the expected shape.
    EXPECT_EQ(soak::StoredForm('D', "03/20/1957"), "1957-03-20");
    EXPECT_EQ(soak::StoredForm('S', "12/16/2026 18:50:24"), "2026-12-16 18:50:24");
    EXPECT_EQ(soak::StoredForm('C', "03/20/1957"), "03/20/1957");
    EXPECT_EQ(soak::StoredForm('D', "20/3/1957"), "20/3/1957");
}

// A tag must not be taken from inside a longer word: "sw1o2" has a letter before it, "w1o2x" one
// after it, and "w1 o2" is broken by a blank. The start or end of the text, a blank and a newline
// all count as edges.
TEST(SoakGeneratorTest, TagsAreFoundOnlyWhereTheyStandAlone) {
    struct Case {
        const char* text;
        bool found;
        int worker, op;
    };
    const Case cases[] = {{"w1o23 Harbour", true, 1, 23}, {"Lisbon w12o7", true, 12, 7}, {"sw1o2", false, 0, 0},
                          {"w1o2x", false, 0, 0},         {"w1 o2", false, 0, 0},         {"a w3o9\n", true, 3, 9},
                          {"", false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int worker = 0, op = 0;
        EXPECT_EQ(soak::FindTag(c.text, worker, op), c.found);
        // The numbers are compared only for a tag that was found; what a failed search leaves in
        // them is not checked.
        if (c.found) {
            EXPECT_EQ(std::make_pair(worker, op), std::make_pair(c.worker, c.op));
        }
    }
    EXPECT_EQ(soak::Tag(2, 41), "w2o41");
}

TEST(SoakGeneratorTest, TextsAreCountedAndCutByCharacter) {
    // The text has seven characters but fifteen bytes in UTF-8, so counting bytes would fail here.
    EXPECT_EQ(soak::CharCount("Zoë 東京🌊"), 7u);
    // Five characters are eight bytes here; a cut at five bytes would give fewer characters. A
    // text shorter than the limit comes back whole.
    EXPECT_EQ(soak::FirstChars("Zoë 東京🌊", 5), "Zoë 東");
    EXPECT_EQ(soak::FirstChars("ab", 5), "ab");
    for (const char* good : {"", "plain", "Łódź 東京 🌊"}) EXPECT_TRUE(soak::IsUtf8(good)) << good;
    // These are sequences of two, three and four bytes cut short, a continuation byte with no lead
    // byte, an overlong form, and a byte that UTF-8 does not use.
    for (const char* bad : {"\xC3", "a\x80", "\xE6\x9D", "\xF0\x9F\x8C", "\xC0\xAF", "\xFF"}) EXPECT_FALSE(soak::IsUtf8(bad));
}

TEST(SoakGeneratorTest, TheSameSeedGivesTheSameOperationsAndValues) {
    // One draw joins a search, a sort and a value for each field into one text, so a difference in
    // any of them shows. The dice are made from seed, worker and operation, so an operation's
    // values can be made again without running those before it.
    auto draw = [](uint64_t seed, int worker, int op) {
        soak::Dice dice = soak::Dice::ForOp(seed, worker, op);
        std::string out = soak::MakeAccountSearch(dice) + "|" + soak::MakeAccountSort(dice);
        for (const soak::FieldInfo& f : soak::Fields()) out += "|" + soak::MakeValue(dice, f, "w1o1").text;
        return out;
    };
    // Only the first pair shares all three numbers; each pair after it differs in exactly one of
    // them, the operation, the worker or the seed, and must give another text.
    EXPECT_EQ(draw(58, 1, 7), draw(58, 1, 7));
    EXPECT_NE(draw(58, 1, 7), draw(58, 1, 8));
    EXPECT_NE(draw(58, 1, 7), draw(58, 2, 7));
    EXPECT_NE(draw(58, 1, 7), draw(59, 1, 7));
}

// --- The replay and the checker on a copy of the built sample -------------------------------------

// One row of OV_TXN_LOG: its items joined into the first log-data field (and the long one).
struct LogRow {
    // Rows are built by position, so the order of these members matters. A delete leaves modId
    // empty. The log rows of one write share a parent, the id of the first row of that write: an
    // "F" row 1-L1 and its "D" row 1-L2 both have the parent 1-L1.
    std::string id, table, operation, rowId, modId, parent, data;
};

// Gives each case a sample database, an equal copy of it as the state before the run, and two
// journals. A case changes the database with Sql, which leaves no log row, or with Logged, which
// adds one, and writes what the workers claim with Journal. Check then compares all three. Faults
// are made by letting one of them disagree with the others.
class SoakCheckTest : public ::testing::Test {
public:
    // The working database is copied from the before copy, so the two hold the same rows until a
    // case changes one. A case that loops calls this again to start from clean copies.
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        m_folder.folder = m_dir;
        std::string error;
        ASSERT_TRUE(soak::SnapshotDatabase(ov::JoinPath(ov::test::SampleDir(), "orvane.db"), m_folder.Before(), error))
            << error;
        ASSERT_TRUE(soak::SnapshotDatabase(m_folder.Before(), m_folder.Database(), error)) << error;
        // Both workers' journals, empty until a case writes one.
        for (int w = 1; w <= 2; ++w) std::ofstream(m_folder.Journal(w)).flush();
    }

    // Opens and closes a connection of its own at each call, so the change is committed before the
    // checker opens the file. One call may hold several statements separated by semicolons, and an
    // empty text runs nothing and succeeds.
    void Sql(const std::string& sql) {
        sqlite3* db = nullptr;
        // A failed ASSERT leaves only this method; the case that called it goes on.
        ASSERT_EQ(sqlite3_open(m_folder.Database().c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }
    // A change of the database and its log row, as the engine writes both.
    void Logged(const std::string& change, const LogRow& row) {
        // An empty change adds a log row alone, which the cases use for the "F" entry of a delete.
        // The first data field stays empty and all items go into the long one. The replay writes
        // the logged time and user into the row, so a change that must replay without a difference
        // sets LAST_UPD to 2026-12-16 10:00:00, the stored form of the time below, and LAST_UPD_BY
        // to 0-EMP1.
        Sql(change);
        Sql("INSERT INTO OV_TXN_LOG (ROW_ID, ITEM, OPERATION, TXN_ROW_ID, TXN_MOD_ID, TXN_CONFLICT_ID, TXN_UPD, TXN_UPD_BY,"
            " PARENT_ROW_ID, LOG_DATA1, LOG_DATA_LONG, LOG_DATA_LONG_LEN) VALUES ('" +
            row.id + "', '" + row.table + "', '" + row.operation + "', '" + row.rowId + "', '" + row.modId + "', '', " +
            "'12/16/2026 10:00:00', '0-EMP1', '" + row.parent + "', '', '" + Escape(row.data) + "', " +
            std::to_string(soak::CharCount(row.data)) + ")");
    }
    // The data goes into a quoted SQL literal, so a single quote in it is doubled. The other
    // members of LogRow go in as they are and must hold no quote.
    static std::string Escape(const std::string& text) {
        std::string out;
        for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
        return out;
    }
    // In each line the second field is the operation's number, which a failure names later; the
    // lines are written in the order given.
    void Journal(int worker, const std::vector<Lines>& lines) {
        soak::JournalWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(m_folder.Journal(worker), error)) << error;
        for (const Lines& line : lines) writer.Write(line);
    }
    // Reads the journals of workers 1 to workers only: a case that writes a journal for worker 2
    // must pass 2, or those claims are not looked at. CheckSoak returns true even when checks
    // fail, since the faults are in the summary; false means that the check could not be run.
    soak::CheckSummary Check(int workers = 1) {
        soak::CheckInput input{m_folder.Database(), m_folder.Before(), m_folder.Replayed(), {}};
        for (int w = 1; w <= workers; ++w) input.journals.push_back(m_folder.Journal(w));
        soak::CheckSummary summary;
        std::string error;
        EXPECT_TRUE(soak::CheckSoak(input, summary, error)) << error;
        return summary;
    }
    // One line for each failure, with worker and operation, used both to search for a message and
    // to show what was found when a test fails.
    static std::string Failures(const soak::CheckSummary& summary) {
        std::string out;
        for (const soak::Failure& f : summary.failures)
            out += "worker " + std::to_string(f.worker) + " op " + std::to_string(f.op) + ": " + f.text + "\n";
        return out;
    }

    // Worker 1 writes the location of 0-ACC1 at op 1 (modification number 0 -> 1).
    void LocationWritten(const std::string& value, const std::string& logged) {
        // The value goes into the database and logged into the log row, so passing two different
        // texts plants a disagreement. The old value Lisbon and the number 1 fit only the
        // untouched sample row, so call this at most once after each SetUp.
        Logged("UPDATE OV_ACCOUNT SET LOCATION = '" + value +
                   "', MODIFICATION_NUM = 1, LAST_UPD = '2026-12-16 10:00:00', LAST_UPD_BY = '0-EMP1' WHERE ROW_ID = "
                   "'0-ACC1'",
               {"1-L1", "OV_ACCOUNT", "U", "0-ACC1", "1", "1-L1", Items({"C1", "CLOCATION", "N1", logged, "O1", "Lisbon"})});
    }

    std::string m_dir;
    soak::SoakFolder m_folder;
};

// The run that must pass: database, log and journal tell the same change of one location, from
// modification number 0 to 1, and a query follows that writes nothing. Without it, a checker that
// failed every run would still satisfy the fault cases below.
TEST_F(SoakCheckTest, ARunWhoseLogAndJournalsAgreePasses) {
    LocationWritten("w1o1 Porto", "w1o1 Porto");
    Journal(1, {{"S", "1", "1"},
                {"B", "1", "edit-account", ""},
                {"T", "1", "Account", "0-ACC1", "0"},
                {"W", "1", "Account", "0-ACC1", "U", "0", "1", "+Location=w1o1 Porto"},
                {"E", "1", "0", ""},
                {"B", "2", "query", ""},
                {"Q", "2", "Account", "[Name] LIKE 'H*'", ""},
                {"E", "2", "0", ""}});
    const soak::CheckSummary summary = Check();
    EXPECT_TRUE(summary.failures.empty()) << Failures(summary);
    // Two operations were begun, only the first wrote, and that write made one log row.
    EXPECT_EQ(summary.operations, 2);
    EXPECT_EQ(summary.writes, 1);
    EXPECT_EQ(summary.logEntries, 1);
}

// Each case plants one fault and names the operation and the words its failure must have. The
// operation numbers vary between cases, so that a check that reports a fixed number is noticed.
TEST_F(SoakCheckTest, EachFaultIsFoundAndNamesItsOperation) {
    struct Case {
        const char* what;
        // Builds the case's database, log and journals on the fixture it is given, after SetUp has
        // made them fresh.
        std::function<void(SoakCheckTest&)> make;
        int op;
        const char* says;
    };
    const Case cases[] = {
        {"a write told written that the log has not",
         [](SoakCheckTest& t) {
             // Sql is used instead of Logged, so the row holds the new value and number while the
             // log has no entry for the claimed write.
             t.Sql("UPDATE OV_ACCOUNT SET LOCATION = 'w1o1 Porto', MODIFICATION_NUM = 1 WHERE ROW_ID = '0-ACC1'");
             t.Journal(1, {{"B", "1", "edit-account", ""},
                           {"W", "1", "Account", "0-ACC1", "U", "0", "1", "+Location=w1o1 Porto"},
                           {"E", "1", "0", ""}});
         },
         1, "the log has no update of Account 0-ACC1"},
        {"a value the log does not give as the database holds it",
         [](SoakCheckTest& t) {
             // The database holds Porto and only the log row says Faro, yet the expected message
             // gives Faro as what the database holds: the told value is compared with the logged
             // one.
             t.LocationWritten("w1o1 Porto", "w1o1 Faro");
             t.Journal(1, {{"B", "1", "edit-account", ""},
                           {"W", "1", "Account", "0-ACC1", "U", "0", "1", "+Location=w1o1 Porto"},
                           {"E", "1", "0", ""}});
         },
         1, "told written as \"w1o1 Porto\", the database holds \"w1o1 Faro\""},
        {"a lost update: two writes over one modification number",
         [](SoakCheckTest& t) {
             t.LocationWritten("w1o1 Porto", "w1o1 Porto");
             // Both log rows reach modification number 1 and both workers claim to have gone from
             // 0 to 1. Had the second write been guarded by the number it read, it would have
             // found 1 and been refused.
             t.Logged("UPDATE OV_ACCOUNT SET NAME = 'w2o1 Quay', MODIFICATION_NUM = 1 WHERE ROW_ID = '0-ACC1'",
                      {"1-L2", "OV_ACCOUNT", "U", "0-ACC1", "1", "1-L2",
                       Items({"C1", "CNAME", "N1", "w2o1 Quay", "O1", "Harbour Supplies"})});
             t.Journal(1, {{"B", "1", "edit-account", ""},
                           {"W", "1", "Account", "0-ACC1", "U", "0", "1", "+Location=w1o1 Porto"},
                           {"E", "1", "0", ""}});
             t.Journal(2, {{"B", "1", "edit-account", ""},
                           {"W", "1", "Account", "0-ACC1", "U", "0", "1", "+Name=w2o1 Quay"},
                           {"E", "1", "0", ""}});
         },
         1, "lost update"},
        {"a refused write written all the same",
         [](SoakCheckTest& t) {
             // The write is in the log with the tag of worker 1's operation 1, but the journal has
             // no claim of it: the operation ended with status 27535 and its change is listed as
             // refused.
             t.LocationWritten("w1o1 Porto", "w1o1 Porto");
             t.Journal(1, {{"B", "1", "edit-account", ""},
                           {"T", "1", "Account", "0-ACC1", "0"},
                           {"R", "1", "Account", "0-ACC1", "Location=w1o1 Porto"},
                           {"E", "1", "27535", "[27535] changed"}});
         },
         1, "which was not told it is written"},
        {"a conflict where nothing changed the row",
         [](SoakCheckTest& t) {
             // The operation saw the row at modification number 0 and was told that it had
             // changed, but nothing was written to 0-ACC2, so no commit explains the refusal.
             t.Journal(1, {{"B", "1", "edit-account", ""},
                           {"T", "1", "Account", "0-ACC2", "0"},
                           {"E", "1", "27535", "[27535] changed"}});
         },
         1, "which no write of that row committed between"},
        {"a write refused without a cause",
         [](SoakCheckTest& t) {
             // The refusal is neither a conflict nor one that the values explain, and the journal
             // tells of no cause for it, so it must be reported.
             t.Journal(1, {{"B", "1", "edit-account", ""},
                           {"T", "1", "Account", "0-ACC2", "0"},
                           {"O", "1", "Account", "write", "27105", "[27105] soak: a write outage"},
                           {"E", "1", "27105", "[27105] soak: a write outage"}});
         },
         1, "a write refused or failed without a cause"},
        {"a contact shown under an account not its own",
         [](SoakCheckTest& t) {
             // The data is left as the sample has it, with 0-CON3 under 0-ACC2; only the journal
             // claims that it was shown under 0-ACC1.
             t.Journal(1, {{"B", "1", "move-with-child-change", ""},
                           {"H", "1", "Contact", "0-CON3", "0-ACC1"},
                           {"E", "1", "0", ""}});
         },
         1, "the contact 0-CON3, shown under the account 0-ACC1, belongs to the account 0-ACC2"},
        {"a change the log does not tell",
         [](SoakCheckTest& t) {
             // The phone is changed without a log row, so the replayed copy keeps the old one.
             // Such a difference belongs to no operation, and the case therefore expects operation
             // 0.
             t.Sql("UPDATE OV_ACCOUNT SET MAIN_PHONE = '1' WHERE ROW_ID = '0-ACC2'");
             t.Journal(1, {{"B", "1", "query", ""}, {"E", "1", "0", ""}});
         },
         0, "the replayed log differs from the database: OV_ACCOUNT 0-ACC2 MAIN_PHONE"},
        {"intersection rows left by a delete",
         [](SoakCheckTest& t) {
             // Only the contact is deleted, and the log row has no cascade section, so log and
             // database agree. What is wrong is the state itself: intersection row 0-CXA1 still
             // names the contact.
             t.Logged("DELETE FROM OV_CONTACT WHERE ROW_ID = '0-CON1'",
                      {"1-L3", "OV_CONTACT", "D", "0-CON1", "", "1-L3",
                       Items({"C1", "CROW_ID", "O1", "0-CON1"})});
             t.Journal(1, {{"B", "4", "delete-contact", ""},
                           {"W", "4", "Contact", "0-CON1", "D", "0", ""},
                           {"E", "4", "0", ""}});
         },
         4, "intersection row 0-CXA1 names the contact 0-CON1, which is not there"},
        {"a contact's primary naming an account that is there but no longer one of its accounts",
         [](SoakCheckTest& t) {
             // The intersection row goes, with a log row to match, but the contact's primary still
             // names 0-ACC1. That account is still there, so looking for the account alone would
             // not find the fault; its membership must be checked.
             t.Logged("DELETE FROM OV_CONTACT_ACCOUNT WHERE ROW_ID = '0-CXA1'",
                      {"1-L4", "OV_CONTACT_ACCOUNT", "D", "0-CXA1", "", "1-L4",
                       Items({"C3", "CROW_ID", "CCONTACT_ID", "CACCOUNT_ID", "O3", "0-CXA1", "0-CON1", "0-ACC1"})});
             t.Journal(1, {{"B", "6", "associate", ""},
                           {"W", "6", "Contact", "0-CON1", "a", "", "", "+Account=0-ACC1"},
                           {"E", "6", "0", ""}});
         },
         6, "contact 0-CON1 has the primary account 0-ACC1, which is not one of its accounts"},
        {"an operation that never ended",
         [](SoakCheckTest& t) { t.Journal(1, {{"B", "3", "edit-account", ""}, {"S", "1", "4"}}); }, 3,
         "never ended"},
        {"a fault the worker saw itself",
         [](SoakCheckTest& t) {
             // The worker's own finding is reported as a failure even though the operation ended
             // with status 0.
             t.Journal(1, {{"B", "5", "navigate", ""}, {"X", "5", "the id 9-NOSUCH was found"}, {"E", "5", "0", ""}});
         },
         5, "9-NOSUCH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture has no TearDown of its own, so this call does nothing by itself; SetUp
        // brings the new copies and empty journals that keep one case's log rows out of the next.
        TearDown();
        SetUp();
        c.make(*this);
        // Both journals are read in every case; worker 2's is the empty one from SetUp unless the
        // case wrote it.
        const soak::CheckSummary summary = Check(2);
        const std::string failures = Failures(summary);
        // Operation and message must be found in the same failure. Further failures are allowed,
        // since one planted fault can break more than one check.
        bool named = false;
        for (const soak::Failure& f : summary.failures)
            named = named || (f.op == c.op && f.text.find(c.says) != std::string::npos);
        EXPECT_TRUE(named) << failures;
    }
}

// A primary that names an account deleted since is no primary: the engine shows none and picks
// a new one when the contact's group is read again.
TEST_F(SoakCheckTest, APrimaryNamingADeletedAccountIsNone) {
    // The delete with its cascades: the contacts' account cleared, the intersection rows deleted.
    const std::string cascades =
        Items({"C1", "CROW_ID", "O1", "0-ACC2", "F2", "COV_CONTACT", "ACCOUNT_ID", "DOV_CONTACT_ACCOUNT", "ACCOUNT_ID"});
    // A delete with cascades is logged twice, as an "F" and a "D" row with the same data and the
    // same parent. Only the second call changes the database.
    Logged("", {"1-L1", "OV_ACCOUNT", "F", "0-ACC2", "", "1-L1", cascades});
    // The extension row is deleted too although the data does not name it; the replay knows it
    // from the list of extension tables.
    Logged("DELETE FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC2'; DELETE FROM OV_ACCOUNT_EXTRA WHERE PAR_ROW_ID = '0-ACC2';"
           " UPDATE OV_CONTACT SET ACCOUNT_ID = NULL WHERE ACCOUNT_ID = '0-ACC2';"
           " DELETE FROM OV_CONTACT_ACCOUNT WHERE ACCOUNT_ID = '0-ACC2'",
           {"1-L2", "OV_ACCOUNT", "D", "0-ACC2", "", "1-L1", cascades});
    Journal(1, {{"B", "7", "delete-account", ""},
                {"T", "7", "Account", "0-ACC2", "0"},
                {"W", "7", "Account", "0-ACC2", "D", "0", ""},
                {"E", "7", "0", ""}});
    const soak::CheckSummary summary = Check();
    std::vector<soak::Row> rows;
    std::string error;
    // Checks that the case is the one meant: the contact must still name the deleted account as
    // its primary, or the empty list of failures below would prove nothing.
    ASSERT_TRUE(soak::QueryRows(m_folder.Database(), "SELECT MAIN_ACCOUNT_ID FROM OV_CONTACT WHERE ROW_ID = '0-CON3'",
                                rows, error))
        << error;
    // The size is asserted first, as the next line reads the first row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["MAIN_ACCOUNT_ID"], "0-ACC2");
    EXPECT_TRUE(summary.failures.empty()) << Failures(summary);
    EXPECT_EQ(summary.logEntries, 2);
}

// The engine writes a new primary when it reads a group whose primary names a row no longer
// there: no worker is told of that write. An update of a primary that named a row still there
// is a write like any other, which some worker must have been told of.
TEST_F(SoakCheckTest, TheEnginesRepairOfAPrimaryIsTheOnlyWriteNoWorkerIsToldOf) {
    // Both contacts get the new primary 0-ACC3 and no worker claims either write. They differ only
    // in the primary they had: 0-ACC2, which the case deletes, or 0-ACC1, which stays.
    struct Case {
        const char* what;
        const char* contact;
        const char* from;
        const char* to;
        // Whether the unclaimed write must be reported.
        bool found;
    };
    const Case cases[] = {
        {"a primary naming the deleted account", "0-CON3", "0-ACC2", "0-ACC3", false},
        {"a primary naming an account that is there", "0-CON1", "0-ACC1", "0-ACC3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const std::string cascades = Items(
            {"C1", "CROW_ID", "O1", "0-ACC2", "F2", "COV_CONTACT", "ACCOUNT_ID", "DOV_CONTACT_ACCOUNT", "ACCOUNT_ID"});
        Logged("", {"1-L1", "OV_ACCOUNT", "F", "0-ACC2", "", "1-L1", cascades});
        Logged("DELETE FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC2'; DELETE FROM OV_ACCOUNT_EXTRA WHERE PAR_ROW_ID = "
               "'0-ACC2'; UPDATE OV_CONTACT SET ACCOUNT_ID = NULL WHERE ACCOUNT_ID = '0-ACC2';"
               " DELETE FROM OV_CONTACT_ACCOUNT WHERE ACCOUNT_ID = '0-ACC2'",
               {"1-L2", "OV_ACCOUNT", "D", "0-ACC2", "", "1-L1", cascades});
        // The update follows the delete in the log, so at its commit the old primary's account is
        // already gone in the first case and still there in the second.
        Logged(std::string("UPDATE OV_CONTACT SET MAIN_ACCOUNT_ID = '") + c.to +
                   "', MODIFICATION_NUM = MODIFICATION_NUM + 1 WHERE ROW_ID = '" + c.contact + "'",
               {"1-L3", "OV_CONTACT", "U", c.contact, "1", "1-L3", Items({"C1", "CMAIN_ACCOUNT_ID", "N1", c.to, "O1", c.from})});
        // Operation 8 is a query with no write line, so nothing in the journal claims the update.
        Journal(1, {{"B", "7", "delete-account", ""},
                    {"T", "7", "Account", "0-ACC2", "0"},
                    {"W", "7", "Account", "0-ACC2", "D", "0", ""},
                    {"E", "7", "0", ""},
                    {"B", "8", "query", ""},
                    {"Q", "8", "Contact", "", ""},
                    {"E", "8", "0", ""}});
        const soak::CheckSummary summary = Check();
        // Only this one message decides the case; other failures are printed with it but not
        // judged.
        EXPECT_EQ(Failures(summary).find("were written by no write a worker was told is written") != std::string::npos,
                  c.found)
            << Failures(summary);
        // The "F" and "D" rows of the delete and the update of the primary.
        EXPECT_EQ(summary.logEntries, 3);
    }
}

// Taking away a contact's association with an account clears the account's primary contact
// when it was that contact: a write of its own, which belongs to the op that took it away.
TEST_F(SoakCheckTest, AnAccountsPrimaryClearedWithItsContactsAssociationIsThatOpsWrite) {
    // The old values name the contact and the account of the deleted intersection row, which links
    // this log row to the association the worker says it took away.
    Logged("DELETE FROM OV_CONTACT_ACCOUNT WHERE ROW_ID = '0-CXA1'",
           {"1-L1", "OV_CONTACT_ACCOUNT", "D", "0-CXA1", "", "1-L1",
            Items({"C3", "CROW_ID", "CCONTACT_ID", "CACCOUNT_ID", "O3", "0-CXA1", "0-CON1", "0-ACC1"})});
    // Set with both updates, since the replay writes the logged time and user: without it the copy
    // would differ from the database and the case would fail for another reason.
    const std::string stamp = ", LAST_UPD = '2026-12-16 10:00:00', LAST_UPD_BY = '0-EMP1'";
    // No journal line names this update of the account. It must be put down to operation 3, which
    // took the contact away from 0-ACC1.
    Logged("UPDATE OV_ACCOUNT SET MAIN_CONTACT_ID = NULL, MODIFICATION_NUM = 1" + stamp + " WHERE ROW_ID = '0-ACC1'",
           {"1-L2", "OV_ACCOUNT", "U", "0-ACC1", "1", "1-L2", Items({"C1", "CMAIN_CONTACT_ID", "N1", "", "O1", "0-CON1"})});
    // The contact's own primary moves from 0-ACC1 to 0-ACC2, and this write does have its line in
    // the journal, from number 0 to 1.
    Logged("UPDATE OV_CONTACT SET MAIN_ACCOUNT_ID = '0-ACC2', MODIFICATION_NUM = 1" + stamp + " WHERE ROW_ID = '0-CON1'",
           {"1-L3", "OV_CONTACT", "U", "0-CON1", "1", "1-L3", Items({"C1", "CMAIN_ACCOUNT_ID", "N1", "0-ACC2", "O1", "0-ACC1"})});
    Journal(1, {{"B", "3", "associate", ""},
                {"T", "3", "Contact", "0-CON1", "0"},
                {"W", "3", "Contact", "0-CON1", "a", "", "", "+Account=0-ACC1"},
                {"W", "3", "Contact", "0-CON1", "U", "0", "1", "+Primary Account Id=0-ACC2"},
                {"E", "3", "0", ""}});
    const soak::CheckSummary summary = Check();
    EXPECT_TRUE(summary.failures.empty()) << Failures(summary);
    EXPECT_EQ(summary.logEntries, 3);
}

// Both workers delete one account; the second delete finds nothing but is logged too. Worker
// 2's later write comes between the two deletes in the log and is still found.
TEST_F(SoakCheckTest, ARowDeletedByBothWorkersKeepsEachWorkersLaterWrites) {
    const std::string cascades = Items({"C1", "CROW_ID", "O1", "0-ACC2", "F2", "COV_CONTACT", "ACCOUNT_ID",
                                        "DOV_CONTACT_ACCOUNT", "ACCOUNT_ID"});
    // Logs a whole delete under the two ids given. At the second call its statements match no
    // rows, but its two log rows are written all the same.
    auto deleted = [&](const std::string& first, const std::string& second) {
        Logged("", {first, "OV_ACCOUNT", "F", "0-ACC2", "", first, cascades});
        Logged("DELETE FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC2'; DELETE FROM OV_ACCOUNT_EXTRA WHERE PAR_ROW_ID = "
               "'0-ACC2'; UPDATE OV_CONTACT SET ACCOUNT_ID = NULL WHERE ACCOUNT_ID = '0-ACC2';"
               " DELETE FROM OV_CONTACT_ACCOUNT WHERE ACCOUNT_ID = '0-ACC2'",
               {second, "OV_ACCOUNT", "D", "0-ACC2", "", first, cascades});
    };
    deleted("1-L5", "1-L6");
    // This row has the id 1-L1 although it is written after 1-L5 and 1-L6: the order meant here is
    // that of insertion, not that of the ids.
    LocationWritten("w2o2 Porto", "w2o2 Porto");
    deleted("1-L7", "1-L8");
    Journal(1, {{"B", "1", "delete-account", ""},
                {"W", "1", "Account", "0-ACC2", "D", "0", ""},
                {"E", "1", "0", ""}});
    // Worker 2's delete has to be matched with the first pair of log rows. Matched with 1-L7 and
    // 1-L8, it would lie after the worker's own operation 2, and that write would seem to be
    // missing.
    Journal(2, {{"B", "1", "delete-account", ""},
                {"W", "1", "Account", "0-ACC2", "D", "0", ""},
                {"E", "1", "0", ""},
                {"B", "2", "edit-account", ""},
                {"T", "2", "Account", "0-ACC1", "0"},
                {"W", "2", "Account", "0-ACC1", "U", "0", "1", "+Location=w2o2 Porto"},
                {"E", "2", "0", ""}});
    const soak::CheckSummary summary = Check(2);
    EXPECT_TRUE(summary.failures.empty()) << Failures(summary);
}

// A conflict is explained by another write of a row the op tried: also of the account's
// extension row, whose modification number the soak does not read, and of the account an
// association named; a conflict where none of them changed is a fault.
TEST_F(SoakCheckTest, AConflictIsExplainedByAChangeOfAnyRowTheOpTried) {
    const std::string stamp = ", LAST_UPD = '2026-12-16 10:00:00', LAST_UPD_BY = '0-EMP1'";
    const std::string cascades =
        Items({"C1", "CROW_ID", "O1", "0-ACC2", "F2", "COV_CONTACT", "ACCOUNT_ID", "DOV_CONTACT_ACCOUNT", "ACCOUNT_ID"});
    struct Case {
        const char* what;
        // A plain function pointer, so the functions capture nothing and get the shared texts as
        // arguments; it is null in the case where no other writer acts.
        void (*otherWriter)(SoakCheckTest& t, const std::string& stamp, const std::string& cascades);
        Lines tried;  // the refused op's rows: component, id, modification number seen
        bool fault;
    };
    const Case cases[] = {
        {"the account's extension row changed",
         [](SoakCheckTest& t, const std::string& stamp, const std::string&) {
             // Only the extension row 0-ACX1 changes and the account's own number stays 0, so the
             // change must be traced from the extension row to the account the refused operation
             // tried.
             t.Logged("UPDATE OV_ACCOUNT_EXTRA SET REGION = 'w2o1 North', MODIFICATION_NUM = 1" + stamp +
                          " WHERE ROW_ID = '0-ACX1'",
                      {"1-L1", "OV_ACCOUNT_EXTRA", "U", "0-ACX1", "1", "1-L1",
                       Items({"C1", "CREGION", "N1", "w2o1 North", "O1", "South"})});
             t.Journal(2, {{"B", "1", "edit-account", ""},
                           {"T", "1", "Account", "0-ACC1", "0"},
                           {"W", "1", "Account", "0-ACC1", "U", "0", "", "+Region=w2o1 North"},
                           {"E", "1", "0", ""}});
         },
         {"Account", "0-ACC1", "0"}, false},
        {"the associated account deleted",
         [](SoakCheckTest& t, const std::string&, const std::string& cascades) {
             // The refused operation tried the contact 0-CON4 and named the account 0-ACC2. The
             // contact is unchanged; the delete of the account is what explains the conflict.
             t.Logged("", {"1-L1", "OV_ACCOUNT", "F", "0-ACC2", "", "1-L1", cascades});
             t.Logged("DELETE FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC2'; DELETE FROM OV_ACCOUNT_EXTRA WHERE PAR_ROW_ID = "
                      "'0-ACC2'; UPDATE OV_CONTACT SET ACCOUNT_ID = NULL WHERE ACCOUNT_ID = '0-ACC2';"
                      " DELETE FROM OV_CONTACT_ACCOUNT WHERE ACCOUNT_ID = '0-ACC2'",
                      {"1-L2", "OV_ACCOUNT", "D", "0-ACC2", "", "1-L1", cascades});
             t.Journal(2, {{"B", "1", "delete-account", ""},
                           {"T", "1", "Account", "0-ACC2", "0"},
                           {"W", "1", "Account", "0-ACC2", "D", "0", ""},
                           {"E", "1", "0", ""}});
         },
         {"Contact", "0-CON4", "0", "Account", "0-ACC2", ""}, false},
        {"none of them changed", nullptr, {"Contact", "0-CON4", "0", "Account", "0-ACC1", ""}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.otherWriter) c.otherWriter(*this, stamp, cascades);
        std::vector<Lines> refused = {{"B", "2", "associate", ""}};
        // Takes the tried rows three items at a time: six items give two lines, from 0 and from 3.
        // The condition asks for a whole group, so a shorter rest would be left out.
        for (size_t i = 0; i + 2 < c.tried.size(); i += 3)
            refused.push_back({"T", "2", c.tried[i], c.tried[i + 1], c.tried[i + 2]});
        // The operation ends with the same status as the conflicts above and has no write line.
        refused.push_back({"E", "2", "27535", "[27535] changed"});
        Journal(1, refused);
        const soak::CheckSummary summary = Check(2);
        // The message must appear exactly in the case without another writer. In the others the
        // whole run must also pass, so the change that explains the conflict has to agree with its
        // own log and journal.
        EXPECT_EQ(Failures(summary).find("which no write of that row committed between") != std::string::npos, c.fault) << Failures(summary);
        if (!c.fault) {
            EXPECT_TRUE(summary.failures.empty()) << Failures(summary);
        }
    }
}

// Deleting a parent's primary child moves the parent's primary on, written over the parent's row
// as the engine read it last (newer, at times, than what the worker saw). When both workers
// delete the child, each sees the new primary written, but only one wrote it: the claim of the
// other shares that write. A primary claimed moved on that no write moved is a fault.
TEST_F(SoakCheckTest, ARefusalTheModelPredictsHasItsCause) {
    // The cause of each refusal lies in the operation's own lines, with no other writer and no
    // change of the database: an empty Last Name, a Name that is too long, and an account the
    // contact already has. The checker must work out the same refusal from them and report
    // nothing.
    struct Case {
        const char* what;
        // In the second case the Name is 99 letters and one accented letter: 100 characters, which
        // is the field's length, but 101 bytes, and so too long. In the third, the list of the
        // contact's accounts, "0-ACC1 0-ACC2", already holds the account picked.
        std::vector<Lines> lines;  // the op's between its B and E lines
        // The closing line carries the same status as the refusal within the operation.
        const char* status;
    };
    const Case cases[] = {
        {"a required field set empty",
         {{"V", "1", "Contact", "Last Name", "", "0", ""},
          {"T", "1", "Contact", "0-CON1", "0"},
          {"O", "1", "Contact", "write", "27497", "[27497] required"}},
         "27497"},
        {"a text longer than its column in bytes",
         {{"V", "1", "Account", "Name", std::string(99, 'a') + "\xc3\xa9", "0", ""},
          {"T", "1", "Account", "0-ACC1", "0"},
          {"O", "1", "Account", "write", "27323", "[27323] too long"}},
         "27323"},
        {"an account the contact has already",
         {{"T", "1", "Contact", "0-CON1", "0"},
          {"N", "1", "Contact", "associate", "0-ACC1", "Harbour Supplies", "0-ACC1 0-ACC2"},
          {"O", "1", "Contact", "associate", "27313", "[27313] already"}},
         "27313"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::vector<Lines> lines = {{"B", "1", "edit", ""}};
        // The case's lines go between the opening and the closing line, so the operation is
        // complete and cannot be reported as never ended.
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back({"E", "1", c.status, ""});
        Journal(1, lines);
        const soak::CheckSummary summary = Check(2);
        EXPECT_TRUE(summary.failures.empty()) << Failures(summary);
    }
}

TEST_F(SoakCheckTest, APrimaryMovedOnByBothWorkersDeletesIsOneWrite) {
    // Both workers claim to have seen the account's primary move on, from seen to after, while the
    // log has one such write or none. One log row must satisfy both claims; with no row, the
    // claims must be reported.
    struct Case {
        const char* what;
        const char* written;  // the modification number the log writes, or none
        const char* seen;     // what the workers saw before and after
        const char* after;
        bool fault;
    };
    const Case cases[] = {
        {"one worker wrote it", "1", "0", "1", false},
        {"written over a row newer than the workers saw", "4", "0", "4", false},
        {"no worker wrote it", nullptr, "0", "1", true},
    };
    const std::string cascades = Items({"C1", "CROW_ID", "O1", "0-CON1", "F1", "DOV_CONTACT_ACCOUNT", "CONTACT_ID"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Called once for each worker: the second call deletes nothing more but still logs its two
        // rows, so each worker's delete has log rows of its own.
        auto deleted = [&](const std::string& first, const std::string& second) {
            Logged("", {first, "OV_CONTACT", "F", "0-CON1", "", first, cascades});
            Logged("DELETE FROM OV_CONTACT WHERE ROW_ID = '0-CON1';"
                   " DELETE FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON1'",
                   {second, "OV_CONTACT", "D", "0-CON1", "", first, cascades});
        };
        deleted("1-L1", "1-L2");
        deleted("1-L3", "1-L4");
        // Null in the last case, where the account is left as it was and both claims have nothing
        // to rest on.
        if (c.written) {
            // The writes between are another writer's, left out here (so is their log): the row
            // holds the number before.
            Sql(std::string("UPDATE OV_ACCOUNT SET MODIFICATION_NUM = ") + std::to_string(std::stoi(c.written) - 1) +
                " WHERE ROW_ID = '0-ACC1'");
            // With "4" the row is first set to 3 and then logged as going to 4, while the workers
            // claim to have seen 0 before it. The write must be found by the number it reached,
            // not by the number seen before.
            Logged(std::string("UPDATE OV_ACCOUNT SET MAIN_CONTACT_ID = '0-CON2', MODIFICATION_NUM = ") + c.written +
                       ", LAST_UPD = '2026-12-16 10:00:00', LAST_UPD_BY = '0-EMP1' WHERE ROW_ID = '0-ACC1'",
                   {"1-L5", "OV_ACCOUNT", "U", "0-ACC1", c.written, "1-L5",
                    Items({"C1", "CMAIN_CONTACT_ID", "N1", "0-CON2", "O1", "0-CON1"})});
        }
        // Both journals hold the same lines, so the two claims differ only in their worker.
        for (int w = 1; w <= 2; ++w)
            Journal(w, {{"B", "1", "delete-contact", ""},
                        {"T", "1", "Contact", "0-CON1", "0"},
                        {"W", "1", "Contact", "0-CON1", "D", "0", ""},
                        {"W", "1", "Account", "0-ACC1", "P", c.seen, c.after, "+Primary Contact Id=0-CON2"},
                        {"E", "1", "0", ""}});
        const soak::CheckSummary summary = Check(2);
        EXPECT_EQ(Failures(summary).find("told written, but the log has no update of Account 0-ACC1") != std::string::npos,
                  c.fault)
            << Failures(summary);
        // A good case is asked for more than the absence of that one message: no claim of a write,
        // of the delete or of the primary, may be reported as missing from the log.
        if (!c.fault) {
            EXPECT_EQ(Failures(summary).find("told written"), std::string::npos) << Failures(summary);
        }
    }
}

// The account's primary contact cleared when the contact's association with it went (op 3), then
// the contact deleted (op 4), whose worker had read the account before op 3: it sees the primary
// moved on and claims it, and that write is op 3's, before op 3's last one in the log.
TEST_F(SoakCheckTest, APrimaryMovedOnBeforeTheWorkersLastWriteIsFound) {
    const std::string stamp = ", LAST_UPD = '2026-12-16 10:00:00', LAST_UPD_BY = '0-EMP1'";
    // This update is logged before the delete of the intersection row, so operation 3's last log
    // row is 1-L2 and the write that operation 4 claims lies before it. A search that began after
    // the worker's last write would miss it.
    Logged("UPDATE OV_ACCOUNT SET MAIN_CONTACT_ID = NULL, MODIFICATION_NUM = 1" + stamp + " WHERE ROW_ID = '0-ACC1'",
           {"1-L1", "OV_ACCOUNT", "U", "0-ACC1", "1", "1-L1", Items({"C1", "CMAIN_CONTACT_ID", "N1", "", "O1", "0-CON1"})});
    Logged("DELETE FROM OV_CONTACT_ACCOUNT WHERE ROW_ID = '0-CXA1'",
           {"1-L2", "OV_CONTACT_ACCOUNT", "D", "0-CXA1", "", "1-L2",
            Items({"C3", "CROW_ID", "CCONTACT_ID", "CACCOUNT_ID", "O3", "0-CXA1", "0-CON1", "0-ACC1"})});
    const std::string cascades = Items({"C1", "CROW_ID", "O1", "0-CON1", "F1", "DOV_CONTACT_ACCOUNT", "CONTACT_ID"});
    // The contact's delete follows as operation 4. The log has no update of the account among its
    // rows, so its claim can only be met by 1-L1.
    Logged("", {"1-L3", "OV_CONTACT", "F", "0-CON1", "", "1-L3", cascades});
    Logged("DELETE FROM OV_CONTACT WHERE ROW_ID = '0-CON1'; DELETE FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON1'",
           {"1-L4", "OV_CONTACT", "D", "0-CON1", "", "1-L3", cascades});
    // Operation 4 claims the account's move from 0 to 1 with an empty primary contact, which is
    // just what 1-L1 wrote.
    Journal(1, {{"B", "3", "associate", ""},
                {"W", "3", "Contact", "0-CON1", "a", "", "", "+Account=0-ACC1"},
                {"E", "3", "0", ""},
                {"B", "4", "delete-contact", ""},
                {"T", "4", "Contact", "0-CON1", "0"},
                {"W", "4", "Contact", "0-CON1", "D", "0", ""},
                {"W", "4", "Account", "0-ACC1", "P", "0", "1", "+Primary Contact Id="},
                {"E", "4", "0", ""}});
    const soak::CheckSummary summary = Check();
    EXPECT_TRUE(summary.failures.empty()) << Failures(summary);
}

// An account's record shows its extension values as it read them: another writer's newer
// region is no fault of a later write that did not change it; one it changed must be written.
TEST_F(SoakCheckTest, AnExtensionValueAWriteLeftMayBeOlderThanTheDatabases) {
    // The two rounds differ only in the plus sign before Region, which marks a value the write
    // changed; without it the value is merely what the record showed.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed by the write" : "left by the write");
        TearDown();
        SetUp();
        const std::string stamp = ", LAST_UPD = '2026-12-16 10:00:00', LAST_UPD_BY = '0-EMP1'";
        // Worker 2's region is committed first, so the database already holds it when worker 1's
        // write of the location follows.
        Logged("UPDATE OV_ACCOUNT_EXTRA SET REGION = 'w2o1 North', MODIFICATION_NUM = 1" + stamp +
                   " WHERE ROW_ID = '0-ACX1'",
               {"1-L0", "OV_ACCOUNT_EXTRA", "U", "0-ACX1", "1", "1-L0",
                Items({"C1", "CREGION", "N1", "w2o1 North", "O1", "South"})});
        Journal(2, {{"B", "1", "edit-account", ""},
                    {"W", "1", "Account", "0-ACC1", "U", "0", "", "+Region=w2o1 North"},
                    {"E", "1", "0", ""}});
        LocationWritten("w1o1 Porto", "w1o1 Porto");
        // Worker 1's record still shows South, the region from before worker 2's write. As a value
        // only shown, this is allowed; as a changed one, it claims a write of South that the log
        // does not have.
        Journal(1, {{"B", "1", "edit-account", ""},
                    {"W", "1", "Account", "0-ACC1", "U", "0", "1", "+Location=w1o1 Porto",
                     std::string(changed ? "+" : "") + "Region=South"},
                    {"E", "1", "0", ""}});
        const soak::CheckSummary summary = Check(2);
        // The message must appear in the round with the plus sign and must be missing in the
        // other.
        EXPECT_EQ(Failures(summary).find("Region: told written as \"South\"") != std::string::npos, changed)
            << Failures(summary);
    }
}

// A write of extension values alone leaves the base row unguarded: a base value it shows may be
// older than another writer's since its read, but not when the base row is still as read.
TEST_F(SoakCheckTest, ABaseValueAnExtensionWriteLeftMayBeOlderThanTheDatabases) {
    struct Case {
        const char* what;
        // When true, the account's number is 1 while worker 2 read it at 0, so a stale location in
        // its record is to be expected.
        bool baseChanged;   // worker 1 changed the account's location after worker 2 read it
        const char* shown;  // the location worker 2's record shows after its write
        // Lisbon is the location the sample has. In the second case the base row still holds it,
        // so a record that shows Porto cannot be merely out of date and must be reported.
        bool fails;
    };
    const Case cases[] = {
        {"another writer changed the base row", true, "Lisbon", false},
        {"the base row is as read", false, "Porto", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.baseChanged) {
            LocationWritten("w1o1 Porto", "w1o1 Porto");
            Journal(1, {{"B", "1", "edit-account", ""},
                        {"W", "1", "Account", "0-ACC1", "U", "0", "1", "+Location=w1o1 Porto"},
                        {"E", "1", "0", ""}});
        }
        // Only the extension row is written, in both cases, so nothing in this write checks
        // whether the account's own row has changed since it was read.
        Logged("UPDATE OV_ACCOUNT_EXTRA SET REGION = 'w2o1 North', MODIFICATION_NUM = 1, LAST_UPD = "
               "'2026-12-16 10:00:00', LAST_UPD_BY = '0-EMP1' WHERE ROW_ID = '0-ACX1'",
               {"1-L2", "OV_ACCOUNT_EXTRA", "U", "0-ACX1", "1", "1-L2",
                Items({"C1", "CREGION", "N1", "w2o1 North", "O1", "South"})});
        // The number after the write is empty, as the base row was not written. Location has no
        // plus sign and is only shown; Region is the value changed.
        Journal(2, {{"B", "1", "edit-account", ""},
                    {"W", "1", "Account", "0-ACC1", "U", "0", "", std::string("Location=") + c.shown,
                     "+Region=w2o1 North"},
                    {"E", "1", "0", ""}});
        const soak::CheckSummary summary = Check(2);
        // The message is built from the location shown, so a complaint about another value does
        // not count.
        EXPECT_EQ(Failures(summary).find(std::string("Location: told written as \"") + c.shown + "\"") !=
                      std::string::npos,
                  c.fails)
            << Failures(summary);
    }
}

// Runs the replay alone, without journals, over each kind of entry: insert, update, delete,
// cascades and both set-based statements. Applied in order to the before copy, they must give the
// same rows that the direct changes gave in the database.
TEST_F(SoakCheckTest, TheReplayRepeatsInsertsCascadesAndSetBasedStatements) {
    // A new account with its extension row, a contact under it, then the account deleted: the
    // contact's account cleared by the cascade, the extension row going with its account.
    Logged("INSERT INTO OV_ACCOUNT (ROW_ID, NAME, CREATED, CREATED_BY, LAST_UPD, LAST_UPD_BY, MODIFICATION_NUM, CONFLICT_ID)"
           " VALUES ('1-A', 'w1o1 Quay', '2026-12-16 10:00:00', '0-EMP1', '2026-12-16 10:00:00', '0-EMP1', 0, '')",
           {"1-L1", "OV_ACCOUNT", "I", "1-A", "0", "1-L1", Items({"C1", "CNAME", "N1", "w1o1 Quay"})});
    // The data lists only the parent's id and the employees. The row's id and modification number
    // stand in the log row's own fields, and the replay must fill in the system columns from
    // there.
    Logged("INSERT INTO OV_ACCOUNT_EXTRA (ROW_ID, PAR_ROW_ID, EMPLOYEES, CREATED, CREATED_BY, LAST_UPD, LAST_UPD_BY, "
           "MODIFICATION_NUM, CONFLICT_ID) VALUES ('1-A', '1-A', 7, '2026-12-16 10:00:00', '0-EMP1', "
           "'2026-12-16 10:00:00', '0-EMP1', 0, '')",
           {"1-L2", "OV_ACCOUNT_EXTRA", "I", "1-A", "0", "1-L1",
            Items({"C2", "CPAR_ROW_ID", "CEMPLOYEES", "N2", "1-A", "7"})});
    // The log gives the date as 03/20/1957 with a D before the column name, and the database holds
    // 1957-03-20, so the replay has to convert it. The empty second old value stands for a birth
    // date that was not set.
    Logged("UPDATE OV_CONTACT SET ACCOUNT_ID = '1-A', BIRTH_DATE = '1957-03-20', MODIFICATION_NUM = 1, LAST_UPD = "
           "'2026-12-16 10:00:00', LAST_UPD_BY = '0-EMP1' WHERE ROW_ID = '0-CON4'",
           {"1-L3", "OV_CONTACT", "U", "0-CON4", "1", "1-L3",
            Items({"C2", "CACCOUNT_ID", "DBIRTH_DATE", "N2", "1-A", "03/20/1957", "O2", "0-ACC3", ""})});
    // The cascade of kind C clears the contact's account, where kind D would delete the row. The
    // extension row inserted above goes as well, with nothing in the log to say so.
    Logged("DELETE FROM OV_ACCOUNT WHERE ROW_ID = '1-A'; DELETE FROM OV_ACCOUNT_EXTRA WHERE PAR_ROW_ID = '1-A';"
           " UPDATE OV_CONTACT SET ACCOUNT_ID = NULL WHERE ACCOUNT_ID = '1-A'",
           {"1-L4", "OV_ACCOUNT", "D", "1-A", "", "1-L4",
            Items({"C1", "CROW_ID", "O1", "1-A", "F1", "COV_CONTACT", "ACCOUNT_ID"})});
    // Here the "F" row comes after the "D" row, the other way round from the deletes in the cases
    // above, so the replay must accept either order.
    Logged("", {"1-L5", "OV_ACCOUNT", "F", "1-A", "", "1-L4",
                Items({"C1", "CROW_ID", "O1", "1-A", "F1", "COV_CONTACT", "ACCOUNT_ID"})});
    // Set-based statements, as the log keeps their clauses: a delete of one account's
    // intersection rows, an update clearing the contacts' account of another.
    Logged("DELETE FROM OV_CONTACT_ACCOUNT WHERE ACCOUNT_ID = '0-ACC3'",
           {"1-L6", "OV_CONTACT_ACCOUNT", "E", "", "", "1-L6",
            Items({"WHERE ACCOUNT_ID IN (?)", "B1", "OV_CONTACT_ACCOUNT", "CACCOUNT_ID", "0-ACC3"})});
    // The first bind is empty and stands for the NULL that the change sets; the second is the
    // account looked for. The statement changes no modification number, in the database or in the
    // log.
    Logged("UPDATE OV_CONTACT SET ACCOUNT_ID = NULL WHERE ACCOUNT_ID = '0-ACC2'",
           {"1-L7", "OV_CONTACT", "V", "", "", "1-L7",
            Items({"SET ACCOUNT_ID = ?\nWHERE ACCOUNT_ID = ?", "B2", "OV_ACCOUNT", "CROW_ID", "", "OV_ACCOUNT", "CROW_ID",
                   "0-ACC2"})});
    soak::CheckSummary summary;
    std::string error;
    ASSERT_TRUE(soak::CheckReplay(m_folder.Database(), m_folder.Before(), m_folder.Replayed(), summary, error)) << error;
    // Seven log rows are applied, 1-L1 to 1-L7, and no difference between the copy and the
    // database is left.
    EXPECT_EQ(summary.logEntries, 7);
    EXPECT_TRUE(summary.failures.empty()) << Failures(summary);

    // A log row of the update not written: the replay finds the delete's old values wrong no
    // more, but the copy differs.
    Sql("DELETE FROM OV_TXN_LOG WHERE ROW_ID = '1-L3'");
    // The second replay starts again from the before copy, and a summary of its own keeps the
    // first run's count and failures out of it.
    soak::CheckSummary missing;
    ASSERT_TRUE(soak::CheckReplay(m_folder.Database(), m_folder.Before(), m_folder.Replayed(), missing, error)) << error;
    // Without 1-L3 the copy never gets the birth date, while the database still holds it. The
    // difference must name the table, the row and the column and give both values.
    EXPECT_NE(Failures(missing).find("OV_CONTACT 0-CON4 BIRTH_DATE: replayed NULL, database \"1957-03-20\""),
              std::string::npos)
        << Failures(missing);
}

// The first update takes the location from Lisbon to Porto. The second says that it replaced
// Leeds, so it does not fit the row as the replay has it by then and must be reported, although
// its new value could be written.
TEST_F(SoakCheckTest, AnUpdateWhoseOldValuesAreNotTheRowsDoesNotReplay) {
    LocationWritten("w1o1 Porto", "w1o1 Porto");
    Logged("UPDATE OV_ACCOUNT SET LOCATION = 'w1o2 Faro', MODIFICATION_NUM = 2 WHERE ROW_ID = '0-ACC1'",
           {"1-L2", "OV_ACCOUNT", "U", "0-ACC1", "2", "1-L2", Items({"C1", "CLOCATION", "N1", "w1o2 Faro", "O1", "Leeds"})});
    soak::CheckSummary summary;
    std::string error;
    // The call itself succeeds: an entry that does not apply is a failure in the summary, not an
    // error of the replay.
    ASSERT_TRUE(soak::CheckReplay(m_folder.Database(), m_folder.Before(), m_folder.Replayed(), summary, error)) << error;
    EXPECT_NE(Failures(summary).find("the log's old value is \"Leeds\""), std::string::npos) << Failures(summary);
}

}  // namespace
