// The record and query actions of an applet, through a list on the sample's copy: new records
// at each position, deletes and their confirmations, cancel and redo of typed text, refresh,
// the ends of the records, and the alphabet tab bar's quick query.
#include <gtest/gtest.h>

#include "objmgr/om_messages.h"
#include "objmgr/tests/sample_fixture.h"
#include "platform/ui/message_box.h"
#include "platform/ui/testing/memory_resources.h"
#include "uiframe/controls/alpha_tab_bar.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/tests/list_fixture.h"

namespace uiframe::test {
namespace {

// Drives a list of crates through clicks, typed text and the frame's action methods, then compares
// what the grid shows with the current record and, where it matters, with the database row, the
// traced SQL, the errors shown or the boxes raised. Guarded() opens the list and Goto() picks the
// starting record by clicking its row. The cases in a loop share one database and expect kCrates
// at their start, so a case that removes a row has to put it back. The static switches of
// COVTestGuardedBusComp outlive a case too and are cleared right after the action they serve.
class RecordActions : public ListSession {
protected:
    // The guarded crates, positioned on one of them.
    COVTestListFrame* Guarded(const char* on) {
        // A fatal gtest assertion can't be used in a function that returns a value, so a wrong
        // frame type is recorded here and null returned; callers assert on the result before they
        // use it.
        auto* frame = dynamic_cast<COVTestListFrame*>(List("Guarded Crate View"));
        EXPECT_NE(frame, nullptr);
        if (frame) Goto(on);
        return frame;
    }
    void Goto(const char* name) {
        const auto names = Column(0);
        const auto it = std::find(names.begin(), names.end(), name);
        ASSERT_NE(it, names.end()) << name;
        // ClickCell takes the column first, then the row: "Cedar" is at index 3 of column 0, which
        // makes ClickCell(0, 3).
        ClickCell(0, static_cast<int>(it - names.begin()));
        // Reads the name back from the record, not the grid, so a click that failed to move the
        // record stops here.
        ASSERT_EQ(Value("Name"), name);
    }
};

// The expected rows are counted from Bronze at row 2: before it is 2, after it 3, first 0 and last
// 9. The fifth case repeats "last" with the component refusing the move to its end, and expects
// one error and no pending record.
TEST_F(RecordActions, ANewRecordGoesWhereTheAppletSaysAndAFailedMoveToTheEndMakesNone) {
    struct Case {
        const char* what;
        int16_t position;
        uint16_t workSet;  // 0: as the grid's height gives (every crate)
        int newRow;        // -1: none made, the end refused
    };
    const Case cases[] = {
        {"before", 0, 0, 2},
        {"after", 1, 0, 3},
        {"last", 2, 0, 9},
        {"first", 3, 0, 0},
        {"last, the end refused", 2, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVTestListFrame* frame = dynamic_cast<COVTestListFrame*>(List("Guarded Crate View"));
        ASSERT_NE(frame, nullptr);
        // A window short of the last row makes the move to the end read.
        if (c.workSet) WorkSet(c.workSet);
        Goto("Bronze");
        // The errors are compared as a whole below, so those of an earlier step must not remain.
        mgr->ClearShownErrors();
        frame->SetNewRecordPosition(c.position);
        // The switch is static and is on just for this one action; left on, it would also refuse
        // the end in later reads.
        COVTestGuardedBusComp::s_failEnd = c.newRow < 0;
        frame->OnActionsNewrecord();
        COVTestGuardedBusComp::s_failEnd = 0;
        EXPECT_EQ(bc->IsNewRecordPending(), c.newRow >= 0 ? 1 : 0);
        if (c.newRow < 0) {
            EXPECT_EQ(ShownNumbers(), std::vector<int>{COVTestGuardedBusComp::kFailedEnd});
            EXPECT_EQ(Column(0), WorkSetNames());
            // With no new record made there is nothing to cancel, so the rest of the case is
            // skipped.
            continue;
        }
        EXPECT_TRUE(mgr->GetShownErrors().empty()) << testing::PrintToString(mgr->GetShownErrors());
        std::vector<std::string> names = kCrates;
        // The new record shows as an empty name: for row 2 the list reads Amber, Birch, "", Bronze
        // and so on.
        names.insert(names.begin() + c.newRow, "");
        EXPECT_EQ(Column(0), names);
        // The new record is current, its first column open.
        EXPECT_EQ(grid->cursorRow(), c.newRow);
        EXPECT_EQ(frame->GetCurrentRecordRow(), c.newRow);
        ASSERT_NE(frame->GetFloatingEditor(), nullptr);
        EXPECT_EQ(frame->GetActiveFieldItem(), frame->GetColumn(0u));
        // Cancelling drops the pending record and must restore the exact list, which the next case
        // starts from.
        frame->OnActionsCancelRecord();
        EXPECT_EQ(bc->IsNewRecordPending(), 0);
        EXPECT_EQ(Column(0), kCrates);
    }
    // Checked once after the loop: the new records were cancelled before a write, so none may have
    // reached the database.
    EXPECT_TRUE(Traced("INSERT").empty());
}

// Where the component raises its own question, its text and warning style replace the usual
// confirmation: the preference is on in both of those cases, yet one box is expected, not two.
TEST_F(RecordActions, ADeleteAsksAsThePreferenceAndTheComponentSay) {
    using ovui::test::FakePrompt;
    struct Case {
        const char* what;
        bool confirm;      // the preference
        bool componentAsks;
        int answer;        // 0: no box expected
        std::string text;
        uint32_t type;
        bool deleted;
    };
    const uint32_t question = ovui::MB_YESNO | ovui::MB_ICONQUESTION;
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter at the component's warning
    // keeps the record.
    const uint32_t warning = ovui::MB_YESNO | ovui::MB_ICONWARNING | ovui::MB_DEFBUTTON2;
    const Case cases[] = {
        {"confirmed", true, false, ovui::IDYES, "Delete the current record?", question, true},
        {"declined", true, false, ovui::IDNO, "Delete the current record?", question, false},
        {"no confirmation asked for", false, false, 0, "", 0, true},
        {"the component asks, no", true, true, ovui::IDNO, "This record cannot be deleted.", warning, false},
        {"the component asks, yes", true, true, ovui::IDYES, "This record cannot be deleted.", warning, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVTestListFrame* frame = Guarded("Cedar");
        ASSERT_NE(frame, nullptr);
        mgr->GetPrefs()->SetConfirmOnDeleteRecord(c.confirm);
        COVTestGuardedBusComp::s_askOnDelete = c.componentAsks;
        env.prompt.boxes.clear();
        // An answer is scripted only where a box is expected, so none is left over for a later
        // case.
        if (c.answer) env.prompt.script(c.answer);
        frame->OnActionsDeleteitem();
        // Cleared before the assertions, since a fatal one leaves the test at once and the static
        // switch would stay on.
        COVTestGuardedBusComp::s_askOnDelete = 0;
        // Fatal on a wrong count, because the checks below index the first box.
        ASSERT_EQ(env.prompt.boxes.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(env.prompt.boxes[0].text, c.text);
            EXPECT_EQ(env.prompt.boxes[0].caption, "Orvane");
            EXPECT_EQ(env.prompt.boxes[0].type, c.type);
        }
        std::vector<std::string> names = kCrates;
        // Cedar is at index 3; once it is erased, cobalt takes that row and becomes the current
        // record.
        if (c.deleted) names.erase(names.begin() + 3);
        EXPECT_EQ(Column(0), names);
        // The row that moved up is current; the delete is written with the next write.
        EXPECT_EQ(Value("Name"), c.deleted ? "cobalt" : "Cedar");
        // The database is queried only after this post, because until then the deleted row may
        // still be in the table.
        ASSERT_EQ(frame->PostChangesToBC(1), 1);
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_LIST_CRATE WHERE ROW_ID = '1-CRT4'"),
                  std::vector<std::string>{c.deleted ? "0" : "1"});
        EXPECT_TRUE(mgr->GetShownErrors().empty()) << testing::PrintToString(mgr->GetShownErrors());
        // The crate back for the next case.
        Sql("INSERT INTO OV_LIST_CRATE (ROW_ID, NAME, PORT, WEIGHT, SEALED_FLG) VALUES ('1-CRT4', 'Cedar', 'Utrecht', 300, 'N') "
            "ON CONFLICT DO NOTHING");
    }
}

TEST_F(RecordActions, CancellingTypedTextShowsTheRecordAndASecondCancelBringsTheTextBack) {
    COVTestListFrame* frame = Guarded("Birch");
    ASSERT_NE(frame, nullptr);
    // Column 1, row 1: the port of Birch, which is Lisbon in the sample.
    ClickCell(1, 1);
    env.type("Tallinn");
    ASSERT_NE(frame->GetFloatingEditor(), nullptr);
    ASSERT_EQ(frame->IsCurrentFieldModified(), 1);
    unsigned text = 0;
    // Besides answering that a cancel is possible, the call hands back a text number through its
    // argument.
    EXPECT_EQ(frame->CanCancelRecordEdits(&text), 1);
    EXPECT_EQ(text, 22154u);

    frame->OnActionsCancelRecord();
    EXPECT_EQ(frame->GetFloatingEditor(), nullptr);
    // The grid cell and the record are checked apart: the cell must drop the typed text, while the
    // record never held it.
    EXPECT_EQ(Column(1)[1], "Lisbon");
    EXPECT_EQ(Value("Port"), "Lisbon");

    frame->OnActionsCancelRecord();
    COVUIField* editor = frame->GetFloatingEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetFieldItem(), frame->GetColumn(1u));
    EXPECT_EQ(editor->text(), "Tallinn");
    // The text returns as an unsaved edit, with the modified flag set, so it can still be posted
    // or cancelled.
    EXPECT_EQ(editor->GetModify(), 1);
    EXPECT_EQ(Value("Port"), "Lisbon");  // typed, not stored
    EXPECT_TRUE(Traced("UPDATE").empty());
}

// Deleting Birch while on Delta moves Delta up one row, so the position has to be found by record
// and not by row number. Deleting Cedar while on it leaves nothing to return to, and the first
// record, Amber, is taken.
TEST_F(RecordActions, ARefreshReturnsToTheRecordOrToTheFirstWhenTheQueryDropsIt) {
    struct Case {
        const char* what;
        const char* on;
        const char* removed;  // by another session, meanwhile
        const char* after;
    };
    const Case cases[] = {
        {"kept", "Delta", "1-CRT2", "Delta"},
        {"dropped", "Cedar", "1-CRT4", "Amber"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVTestListFrame* frame = Guarded(c.on);
        ASSERT_NE(frame, nullptr);
        // Read before the delete, as name, port and weight joined by '|', so that the row can be
        // inserted again at the end of the case.
        const std::string row = Sql(std::string("SELECT NAME, PORT, WEIGHT FROM OV_LIST_CRATE WHERE ROW_ID = '") + c.removed + "'")[0];
        // Goes straight to the table, so the component still holds the old row until the refresh.
        Sql(std::string("DELETE FROM OV_LIST_CRATE WHERE ROW_ID = '") + c.removed + "'");
        frame->OnActionsRefresh();
        EXPECT_EQ(Value("Name"), c.after);
        // Looks up the name at the cursor's row, which proves that grid and component agree on the
        // current record.
        EXPECT_EQ(Column(0)[static_cast<size_t>(grid->cursorRow())], c.after);
        EXPECT_EQ(grid->rowCount(), static_cast<int>(kCrates.size()) - 1);
        EXPECT_TRUE(mgr->GetShownErrors().empty()) << testing::PrintToString(mgr->GetShownErrors());
        const std::vector<std::string> was = ov::Split(row, '|');
        Sql(std::string("INSERT INTO OV_LIST_CRATE (ROW_ID, NAME, PORT, WEIGHT) VALUES ('") + c.removed + "', '" + was[0] +
            "', '" + was[1] + "', " + was[2] + ")");
    }
}

TEST_F(RecordActions, TheEndsOfTheRecordsOnlyBeep) {
    COVTestListFrame* frame = Guarded("Garnet");
    ASSERT_NE(frame, nullptr);
    env.prompt.beeps.clear();
    // Garnet is the last crate, so the next record and the next set are refused alike and the
    // position stays.
    EXPECT_EQ(frame->OnActionsNextrecord(), OVMSG_NO_NEXT_ROW);
    EXPECT_EQ(frame->OnActionsNextset(), OVMSG_NO_NEXT_ROW);
    EXPECT_EQ(Value("Name"), "Garnet");
    ASSERT_EQ(frame->OnActionsFirstrecord(), 0);
    EXPECT_EQ(frame->OnActionsPreviousrecord(), OVMSG_NO_PRIOR_ROW);
    EXPECT_EQ(Value("Name"), "Amber");
    // Two refusals at the end and one at the start; the successful move to the first record adds
    // no beep.
    EXPECT_EQ(env.prompt.beeps.size(), 3u);
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << testing::PrintToString(mgr->GetShownErrors());
    // In query mode no move is made.
    frame->RefineQuery();
    // The current record is Amber, with others after it, so this answer comes from query mode and
    // not from reaching an end.
    EXPECT_EQ(frame->OnActionsNextrecord(), 0xFFFF);
}

TEST_F(RecordActions, AlphabetTabsQueryByPrefixRangeOrLettersAsSearchLiterals) {
    ovui::test::MemoryResources res;
    // The tabs are numbered in the order of the string: B is 11000, A-E 11001, XYZ 11002 and ?
    // 11003, while * has the separate id 11350 and yields an empty search.
    res.addString(41900, "|B|A-E|XYZ|?|*");
    res.enter();
    ovui::Window host;
    ovui::CreateParams p;
    p.rect = {0, 0, 400, 40};
    ASSERT_TRUE(host.create(p));
    COVAlphaTabBar bar(mgr.get(), nullptr, 11000, 11099, 11350);
    ASSERT_EQ(bar.CreateTabs(41900, 0, ovui::WS_CHILD | ovui::WS_VISIBLE, {0, 0, 400, 24}, &host, 7), 1);
    struct Case {
        unsigned tab;
        const char* field;
        bool ignoreCase;
        const char* search;
    };
    // A range needs its extra LIKE: "Elm" sorts after "E", so the comparison up to "E" would miss
    // it and "E*" brings it in. Ignoring case changes just the LIKE operators to ~LIKE; the range
    // is spelled out for both cases of letters either way.
    const Case cases[] = {
        {11000, "Name", false, "[Name] LIKE \"B*\""},
        {11000, "Name", true, "[Name] ~LIKE \"B*\""},
        {11001, "Name", false,
         "([Name] >= \"A\" AND [Name] <= \"E\") OR ([Name] >= \"a\" AND [Name] <= \"e\") OR ([Name] LIKE \"E*\")"},
        {11001, "Name", true,
         "([Name] >= \"A\" AND [Name] <= \"E\") OR ([Name] >= \"a\" AND [Name] <= \"e\") OR ([Name] ~LIKE \"E*\")"},
        {11002, "Port", false, "[Port] LIKE \"X*\" OR [Port] LIKE \"Y*\" OR [Port] LIKE \"Z*\""},
        // A wildcard letter is a literal letter; the field name is a reference, "]" doubled.
        {11003, "Odd]Name", false, "[Odd]]Name] LIKE \"\\?*\""},
        {11350, "Name", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(COVFrame::AlphaTabSearch(bar, c.tab, c.field, c.ignoreCase), c.search);
    }
}

TEST_F(RecordActions, AnAlphabetTabRunsItsQueryAndTheAllTabRemovesIt) {
    ASSERT_NE(List("Crate List View"), nullptr);
    // Column 1, row 4: the port of cobalt, whose ROW_ID is 1-CRT5.
    ClickCell(1, 4);
    ASSERT_NE(list->GetFloatingEditor(), nullptr);
    env.type("Oslo");
    // Emptied after the typing, so the trace read below starts with the tab's command.
    omtest::TracedSql().clear();
    // The tab's command, as the bar sends it: the typed text is written first.
    list->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(11001, 0), 0);
    // In this list 11001 is the B tab, unlike the bar built in the test above.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Birch", "Bronze"}));
    EXPECT_EQ(Sql("SELECT PORT FROM OV_LIST_CRATE WHERE ROW_ID = '1-CRT5'"), std::vector<std::string>{"Oslo"});
    // The crates' names compare without regard to case.
    std::string search;
    // The tab's search is kept in the component under this name, which lets the * tab take it away
    // again.
    bc->GetNamedSearch("Alpha Tab Search", search);
    EXPECT_EQ(search, "[Name] ~LIKE \"B*\"");
    // The query compares the names with the tab's letter, a bind variable either case.
    std::string trace;
    // The trace comes in pieces, so they are joined before searching for text that may run across
    // two of them.
    for (const std::string& piece : omtest::TracedSql()) trace += piece;
    const size_t query = trace.find("FROM \n       ORVSALES.OV_LIST_CRATE T1");
    ASSERT_NE(query, std::string::npos) << trace;
    // Searching from the FROM clause onwards keeps earlier statements, such as the write of the
    // port, from matching.
    EXPECT_NE(trace.find("T1.NAME LIKE ?", query), std::string::npos) << trace.substr(query);
    // The search's "B*" arrives as the bound value "b%", with the SQL wildcard in place of the
    // asterisk.
    EXPECT_NE(trace.find("b%", query), std::string::npos) << trace.substr(query);
    EXPECT_EQ(list->GetActiveFieldItem(), nullptr);

    list->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(11350, 0), 0);
    // The full list is back in its old order; the changed port of cobalt doesn't affect the names.
    EXPECT_EQ(Column(0), kCrates);
    bc->GetNamedSearch("Alpha Tab Search", search);
    EXPECT_EQ(search, "");
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << testing::PrintToString(mgr->GetShownErrors());
}

}  // namespace
}  // namespace uiframe::test
