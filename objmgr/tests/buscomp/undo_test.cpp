// The undo list and its actions: the list's own rules on actions that log their replays, then
// the recording of field changes, new records and deferred deletes by the components of a copy
// of the sample database, undone and redone there.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "datamgr/tests/store_test_util.h"
#include "objmgr/special/assoc_list.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/sample_fixture.h"
#include "objmgr/buscomp/undo.h"

namespace {

using Lines = std::vector<std::string>;

// Stands for a component: actions only compare these addresses, never reach through them.
int g_first = 0, g_second = 0;
// Any character other than '2' gives the first component, so the default owner '1' in RunSteps
// needs no case of its own.
COVBusComp* Owner(char which) {
    return reinterpret_cast<COVBusComp*>(which == '2' ? &g_second : &g_first);
}

// An action that logs its replays after those of its nested actions. It fails its undo or its
// redo when told; started with an add, it records an action meanwhile, which the list drops.
class LoggedAction : public COVUndoAction {
public:
    // The marker is empty for an ordinary action, true for a begin marker and false for an end
    // marker. The log and the list are held by reference, so both must still exist whenever an
    // action is replayed.
    LoggedAction(const std::string& tag, COVBusComp* owner, Lines& log, COVUndo& list, std::optional<bool> marker)
        : m_log(log), m_list(list) {
        m_strName = tag;
        m_pBusComp = owner;
        m_spanMarker = marker;
    }
    uint16_t Undo() override { return Replay("undo ", m_bFailUndo); }
    uint16_t Redo() override { return Replay("redo ", m_bFailRedo); }
    bool m_bFailUndo = false;
    bool m_bFailRedo = false;
    bool m_bAddsWhileReplayed = false;

private:
    // The base class replays the nested actions first and this action logs itself afterwards. An
    // outer A holding B and C therefore logs "undo C,undo B,undo A", and on redo "redo B,redo
    // C,redo A".
    uint16_t Replay(const char* what, bool fail) {
        // The new action is handed to the list that is just replaying this one. The case "+*A -1
        // u" expects "late" in neither enumeration afterwards.
        if (m_bAddsWhileReplayed) m_list.AddAction(new LoggedAction("late", m_pBusComp, m_log, m_list, {}));
        // The calls are qualified with the base class because a virtual call would come straight
        // back here and never end. A nonzero status from a nested action returns before anything
        // is logged, so an outer action whose nested one failed leaves no line. The text is
        // compared as a std::string, since comparing the pointers would compare addresses.
        if (uint16_t status = std::string(what) == "undo " ? COVUndoAction::Undo() : COVUndoAction::Redo()) return status;
        // The line is logged before the failure is returned, so an action told to fail still shows
        // up: "+A -1 +?B -1 u" logs "undo B" and gives OVMSG_NO_ACTIVE_ROW.
        m_log.push_back(what + m_strName);
        return fail ? OVMSG_NO_ACTIVE_ROW : 0;
    }
    Lines& m_log;
    COVUndo& m_list;
};

// The names EnumUndo (or EnumRedo) gives, newest undoable (oldest redoable) first.
std::string Enumerated(COVUndo& list, bool undo) {
    std::string out, name, text;
    // A first of 1 starts the enumeration and 0 carries it on from the name given last; a return
    // of 0 ends it. An empty list leaves out empty.
    for (int first = 1; undo ? list.EnumUndo(first, name, text) : list.EnumRedo(first, name, text); first = 0)
        out += (out.empty() ? "" : " ") + name;
    return out;
}

// Runs a script of steps on list, separated by blanks:
//   +A      opens action A of the first component (+A@2: of the second); a prefix of ? makes
//           its undo fail, ! its redo, * makes it record an action while replayed
//   [ ]     opens and commits a begin or end marker of the first component ([@2, ]@2: of the second)
//   -1 -0   EndAction(1), EndAction(0)
//   u r     Undo, Redo
//   c c1 c2 Clear(null), Clear of a component
// The status of the last undo or redo is kept in status.
void RunSteps(COVUndo& list, const std::string& steps, Lines& log, uint16_t& status) {
    // Steps are split at any run of blanks, so the scripts may join pieces with leading or doubled
    // blanks. status is written only by u and r; a script without them leaves the caller's value
    // in place.
    std::istringstream in(steps);
    for (std::string step; in >> step;) {
        char owner = '1';
        // The owner is a single character after '@': "+A@2" gives owner '2' and leaves "+A", "[@2"
        // leaves "[". The suffix has to be cut off here, because the comparisons below expect the
        // bare step.
        if (step.size() > 2 && step[step.size() - 2] == '@') {
            owner = step.back();
            step.resize(step.size() - 2);
        }
        if (step[0] == '+') {
            std::string tag = step.substr(1);
            // Only the first character after '+' can be a mode, and it is removed from the tag, so
            // "+?B" makes an action named "B" whose undo fails. At least one character must follow
            // the '+'.
            const char mode = tag[0] == '?' || tag[0] == '!' || tag[0] == '*' ? tag[0] : 0;
            if (mode) tag.erase(0, 1);
            auto* action = new LoggedAction(tag, Owner(owner), log, list, {});
            action->m_bFailUndo = mode == '?';
            action->m_bFailRedo = mode == '!';
            action->m_bAddsWhileReplayed = mode == '*';
            // The action stays open until a later -1 or -0. A second + before that nests inside
            // it: in "+A +B -1 -1" the first -1 closes B and the second closes A.
            list.AddAction(action);
        } else if (step == "[" || step == "]") {
            // The comparison with "[" supplies the marker value: true for a begin, false for an
            // end. A marker is closed at once, so in "[ +A -1 ]" the three actions are neighbours
            // in the list and none is nested in another.
            list.AddAction(new LoggedAction(step, Owner(owner), log, list, step == "["));
            list.EndAction(1);
        } else if (step == "-1" || step == "-0") {
            // The comparison turns into the argument: 1 for "-1", which keeps the action, and 0
            // for "-0", which drops it together with what is nested in it.
            list.EndAction(step == "-1");
        } else if (step == "u") {
            status = list.Undo();
        } else if (step == "r") {
            status = list.Redo();
        } else if (step == "c") {
            // The bare "c" has to be tested before the general c branch. There step[1] would be
            // the terminating null, which Owner maps to the first component, and a clear of
            // everything would become a clear of one component.
            list.Clear(nullptr);
        } else if (step[0] == 'c') {
            list.Clear(Owner(step[1]));
        } else {
            // This failure does not stop the script, so the remaining steps still run and the case
            // goes on to its other checks.
            ADD_FAILURE() << "unknown step " << step;
        }
    }
}

// "prefix<from>sep...prefix<to>", counting down when from > to.
std::string Seq(const std::string& prefix, int from, int to, const char* sep) {
    std::string out;
    // The loop has no condition of its own; the test after the append ends it. Both ends are thus
    // included, and from == to gives exactly one item. Seq("a", 3, 1, " ") gives "a3 a2 a1".
    for (int i = from;; i += from > to ? -1 : 1) {
        out += (out.empty() ? "" : sep) + prefix + std::to_string(i);
        if (i == to) break;
    }
    return out;
}

// The separator closes each action but the last, and the added " -1" closes that one: Changes(1,
// 2) is "+a1 -1 +a2 -1".
std::string Changes(int from, int to) { return Seq("+a", from, to, " -1 ") + " -1"; }

// Each copy starts with a blank, so the result can be appended directly to a script: Repeat("u",
// 2) is " u u".
std::string Repeat(const std::string& step, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += " " + step;
    return out;
}

}  // namespace

TEST(UndoListTest, KeepsNestsClearsAndReplaysActions) {
    struct Case {
        const char* what;
        std::string steps;
        std::string undo;  // EnumUndo's names afterwards
        std::string redo;  // EnumRedo's names
        std::string log;   // the replays, in order
        // Stays 0 in the cases that neither undo nor redo.
        uint16_t status;   // of the last undo or redo
        int open;          // whether an action is still open
    };
    // Adding a1 to a30 leaves a6 to a30, the newest 25. The 26th u in the third case then finds
    // nothing, logs nothing and gives 0. Of the clears, "+A@2 -1 +B -1 +C -1 c2" finds A as the
    // newest action of the second component and removes it, leaving "C B". After "u u" the undone
    // B of the second component is itself in the redo part, so c2 removes everything, the older A
    // included.
    const Case cases[] = {
        {"an empty list enumerates nothing", "", "", "", "", 0, 0},
        {"the 26th action pushes the oldest out", Changes(1, 30), Seq("a", 30, 6, " "), "", "", 0, 0},
        {"after 30 changes exactly 25 undo", Changes(1, 30) + Repeat("u", 26), "", Seq("a", 6, 30, " "),
         Seq("undo a", 30, 6, ","), 0, 0},
        {"one undo takes back the newest", "+A -1 +B -1 u", "A", "B", "undo B", 0, 0},
        {"redo does it again", "+A -1 +B -1 u r", "B A", "", "undo B,redo B", 0, 0},
        {"a change after an undo empties redo", "+A -1 +B -1 u +C -1", "C A", "", "undo B", 0, 0},
        {"an action opened inside another stays open after one end", "+A +B -1", "", "", "", 0, 1},
        {"two ends close both, only the outer lands", "+A +B -1 -1", "A", "", "", 0, 0},
        {"the nested action is undone first and redone first", "+A +B -1 +C -1 -1 u r", "A", "",
         "undo C,undo B,undo A,redo B,redo C,redo A", 0, 0},
        {"ending the outer with 0 drops it and its nested ones", "+X -1 +A +B -1 -0", "X", "", "", 0, 0},
        {"ending the inner with 0 drops only the inner", "+A +B -0 -1 u", "", "A", "undo A", 0, 0},
        {"a clear of all while open waits, and drops that action", "+A -1 +B c", "A", "", "", 0, 1},
        {"the waiting clear of all happens at the end", "+A -1 +B c -1", "", "", "", 0, 0},
        {"a clear of a component removes up to its newest action", "+A@2 -1 +B -1 +C -1 c2", "C B", "", "", 0, 0},
        {"a clear of the newest action's component removes all", "+A -1 +B@2 -1 c2", "", "", "", 0, 0},
        {"a clear of a component no action involves changes nothing", "+A -1 c2", "A", "", "", 0, 0},
        {"a clear of a component that reaches the undone ones removes all", "+A -1 +B@2 -1 +C -1 u u c2", "", "", "undo C,undo B", 0, 0},
        {"a nested action involves its component", "+A -1 +B +C@2 -1 -1 +D -1 c2", "D", "", "", 0, 0},
        {"a clear of a component while open waits for the end", "+A@2 -1 +B c2 -1", "B", "", "", 0, 0},
        {"begin and end markers alone vanish", "+A -1 [ ]", "A", "", "", 0, 0},
        {"markers around actions of their own component vanish", "[ +A -1 ]", "A", "", "", 0, 0},
        {"with another component's action between them both stay", "[ +A@2 -1 ]", "] A [", "", "", 0, 0},
        {"a failed undo drops what is left to undo", "+A -1 +?B -1 u", "", "", "undo B", OVMSG_NO_ACTIVE_ROW, 0},
        {"a failed undo keeps what can be redone", "+A -1 +?B -1 +C -1 u u", "", "C", "undo C,undo B", OVMSG_NO_ACTIVE_ROW, 0},
        {"a failed redo drops what is left to redo", "+A -1 +!B -1 +C -1 u u r", "A", "", "undo C,undo B,redo B",
         OVMSG_NO_ACTIVE_ROW, 0},
        {"an action made while an undo runs is dropped", "+*A -1 u", "", "A", "undo A", 0, 0},
        {"undo of an empty list is 0", "u", "", "", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new list and log for each case keep one script's actions and replays out of the next.
        COVUndo list;
        Lines log;
        uint16_t status = 0;
        RunSteps(list, c.steps, log, status);
        EXPECT_EQ(Enumerated(list, true), c.undo);
        EXPECT_EQ(Enumerated(list, false), c.redo);
        std::string joined;
        for (const std::string& line : log) joined += (joined.empty() ? "" : ",") + line;
        EXPECT_EQ(joined, c.log);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(list.HasOpenAction(), c.open);
        // The flags must agree with the enumerations, also while an action is open: after "+A +B
        // -1" nothing can be undone yet, so HasUndo is 0 although HasOpenAction is 1.
        EXPECT_EQ(list.HasUndo(), c.undo.empty() ? 0 : 1);
        EXPECT_EQ(list.HasRedo(), c.redo.empty() ? 0 : 1);
    }
}

namespace {

// Starts each test with an Account component positioned on 0-ACC1, its undo list empty and its
// observer drained. The helpers read values, ids, descriptions and database rows as plain strings,
// so the tests can compare what the component shows with what is stored.
class UndoSampleTest : public omtest::SampleTest {
protected:
    void SetUp() override {
        omtest::SampleTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function. Without this check
        // the lines below would run on a fixture that was not set up.
        if (HasFatalFailure()) return;
        m_bo = BusObj("Account");
        m_account = BusComp(m_bo, "Account");
        ASSERT_TRUE(m_account);
        m_account->RegNotifyObj(&m_observer);
        ASSERT_EQ(m_account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*m_account);
        ASSERT_EQ(m_account->PositionById("0-ACC1", 0), 0) << storetest::FirstMessage(*m_account);
        // Drops what the query and the positioning reported, so a test sees only the notifications
        // of its own steps.
        m_observer.Take();
    }
    // A failed read gives "-", which keeps it apart from a field that is read successfully but
    // empty.
    static std::string Value(COVBusComp* bc, const char* field) {
        std::string value;
        return bc->FieldValue(field, value) ? "-" : value;
    }
    static std::string Id(COVBusComp* bc) {
        std::string id;
        return bc->GetIdValue(id) ? "-" : id;
    }
    // 0-CON1 in a new Contact business object, its related-accounts group and the group's
    // association list.
    void OpenRelatedAccounts(COVBusComp*& contacts, COVBusComp*& group, COVAssocList*& list) {
        // The function returns void and hands its results out through references because the
        // ASSERT macros can only return from a void function. A failure here does not stop the
        // calling test by itself, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        contacts = BusComp(BusObj("Contact"), "Contact");
        ASSERT_TRUE(contacts);
        ASSERT_EQ(contacts->SetSearchSpec("[Id] = \"0-CON1\""), 0);
        ASSERT_EQ(contacts->Execute(0, 0, 0), 0);
        ASSERT_EQ(contacts->Home(), 0);
        ASSERT_EQ(contacts->GetMvgBusComp("Related Account Name", group, 1), 0) << storetest::FirstMessage(*contacts);
        ASSERT_EQ(group->GetAssocList(list, 1), 0) << storetest::FirstMessage(*group);
    }
    // The first description EnumUndo (EnumRedo) gives.
    static std::string FirstText(COVBusComp* bc, bool undo) {
        // The return value is ignored on purpose: with nothing to enumerate the text stays empty,
        // and the comparison in the test fails with that visible.
        std::string name, text;
        (undo ? bc->EnumUndo(1, name, text) : bc->EnumRedo(1, name, text));
        return text;
    }
    // Gives only the first row, its columns joined by '|' as in "Ngozi|Okafor". A statement that
    // finds no row gives "(none)", while a COUNT gives "0".
    std::string One(const std::string& statement) {
        Lines rows = Sql(statement);
        return rows.empty() ? "(none)" : rows.front();
    }

    COVBusObj* m_bo = nullptr;
    COVBusComp* m_account = nullptr;
    // Tests may register it with further components as well, so they empty it with Take just
    // before the step whose notifications they check.
    COVRecordingObserver m_observer;
};

}  // namespace

TEST_F(UndoSampleTest, UndoOfAFieldChangeSetsTheOldValueUnvalidatedOnItsRecordAndFocusesTheField) {
    ASSERT_EQ(m_account->SetFieldValue("Location", "Porto", 0, 0), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(FirstText(m_account, true), "Undo change of Location back to \"Lisbon\"");
    // Leaving the record writes the change, as the next check shows. The undo therefore has to
    // return to 0-ACC1 and change a record that is no longer current.
    ASSERT_EQ(m_account->PositionById("0-ACC2", 0), 0);
    EXPECT_EQ(One("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), "Porto");
    COVField* location = nullptr;
    ASSERT_TRUE(m_account->GetFieldDef("Location", location));
    // With the field read-only, a validated set would be refused. That the undo and the redo below
    // still succeed shows that they skip validation.
    location->SetReadOnly(1);
    // Removes the notifications of the change and the move, so the single NotifyNewActiveField
    // checked below can only come from the undo.
    m_observer.Take();

    ASSERT_EQ(m_account->Undo(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(Id(m_account), "0-ACC1");
    EXPECT_EQ(Value(m_account, "Location"), "Lisbon");
    EXPECT_EQ(m_observer.Take("NotifyNewActiveField"), Lines{"NotifyNewActiveField Location"});
    EXPECT_EQ(m_account->HasUndo(), 0);
    EXPECT_EQ(FirstText(m_account, false), "Redo change of Location to \"Porto\"");

    ASSERT_EQ(m_account->Redo(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(Value(m_account, "Location"), "Porto");
    ASSERT_EQ(m_account->WriteRecord(), 0);
    EXPECT_EQ(One("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), "Porto");
}

// The description is cut after 25 characters, not bytes, so a multi-byte character is never split.
TEST_F(UndoSampleTest, AChangesDescriptionShowsTheStartOfTheValueInWholeCharacters) {
    struct Case {
        const char* what;
        std::string value;
        std::string shown;
    };
    const std::string twoBytes = "\xc3\xa7";           // c with cedilla
    const std::string threeBytes = "\xe2\x82\xac";     // euro sign
    const std::string fourBytes = "\xf0\x9d\x84\x9e";  // musical symbol
    auto times = [](const std::string& text, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += text;
        return out;
    };
    // The limits count characters: 30 two-byte characters are cut to 25, which is 50 bytes, and
    // "x" followed by 30 euro signs keeps the letter and 24 signs. The four-byte case has just one
    // character too many, 26 for 25.
    const Case cases[] = {
        {"a short value whole", "Porto", "Porto"},
        {"25 of 30 letters", times("abcde", 6), times("abcde", 5)},
        {"two-byte characters", times(twoBytes, 30), times(twoBytes, 25)},
        {"three-byte characters after one letter", "x" + times(threeBytes, 30), "x" + times(threeBytes, 24)},
        {"four-byte characters", times(fourBytes, 26), times(fourBytes, 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_account->SetFieldValue("Location", c.value.c_str(), 0, 0), 0);
        // The description of an undo shows the old value, so the value under test has to be set
        // first and then replaced. The second change is the newest action, and its text is the one
        // FirstText reads.
        ASSERT_EQ(m_account->SetFieldValue("Location", "Braga", 0, 0), 0);
        EXPECT_EQ(FirstText(m_account, true), "Undo change of Location back to \"" + c.shown + "\"");
        // Takes back only the change to "Braga", which moves to the redo side and is described
        // there by its new value.
        ASSERT_EQ(m_account->Undo(), 0);
        EXPECT_EQ(FirstText(m_account, false), "Redo change of Location to \"Braga\"");
    }
}

TEST_F(UndoSampleTest, AFailedChangeLeavesNoAction) {
    struct Case {
        const char* field;
        const char* value;
        int noValidate;
    };
    // The calculated field is set with noValidate at 1, so its refusal does not depend on
    // validation; the other two go through the validated path.
    const Case cases[] = {
        {"Primary Contact Last Name", "Moreira-Lopes", 0},  // refused as read-only
        {"Full Name", "Ana M.", 1},                         // a calculated field cannot be stored
        {"Employees", "many", 0},                           // not a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_NE(m_account->SetFieldValue(c.field, c.value, c.noValidate, 0), 0);
        // The fixture only queries and positions, so the list is empty at the start and anything
        // found here was left behind by a failed change.
        EXPECT_EQ(m_account->HasUndo(), 0);
    }
}

TEST_F(UndoSampleTest, ANewContactUndoneAndRedoneComesBackWithItsRowId) {
    struct Case {
        const char* what;
        bool copy;
        // Newest first, each name ended by ';'. Copying a record gives a single "New Record;": the
        // copied values are not recorded as field changes.
        std::string actions;  // EnumUndo's names
        std::string written;  // the new row's names in the database
    };
    const Case cases[] = {
        {"a new record with its fields", false, "Change Field;Change Field;New Record;", "Ngozi|Okafor"},
        {"a copy of the first contact", true, "New Record;", "Helen|Ashworth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* contacts = BusComp(BusObj("Contact"), "Contact");
        ASSERT_EQ(contacts->Execute(0, 0, 0), 0);
        ASSERT_EQ(contacts->Home(), 0);
        // The id of the first contact, where the component has to be again once the new record is
        // undone.
        const std::string before = Id(contacts);
        if (c.copy) {
            ASSERT_EQ(contacts->CopyRecord(0), 0) << storetest::FirstMessage(*contacts);
        } else {
            ASSERT_EQ(contacts->NewRecord(0), 0) << storetest::FirstMessage(*contacts);
            ASSERT_EQ(contacts->SetFieldValue("Last Name", "Okafor", 0, 0), 0);
            ASSERT_EQ(contacts->SetFieldValue("First Name", "Ngozi", 0, 0), 0);
        }
        ASSERT_EQ(contacts->WriteRecord(), 0) << storetest::FirstMessage(*contacts);
        const std::string id = Id(contacts);
        ASSERT_NE(id, before);
        const std::string row = "SELECT FIRST_NAME, LAST_NAME FROM OV_CONTACT WHERE ROW_ID = '" + id + "'";
        EXPECT_EQ(One(row), c.written);
        std::string names, name, text;
        for (int first = 1; contacts->EnumUndo(first, name, text); first = 0) names += name + ";";
        EXPECT_EQ(names, c.actions);
        // Each name ends in one ';', so the count is the number of actions: 3 for the new record
        // with two fields, 1 for the copy.
        const int count = static_cast<int>(std::count(c.actions.begin(), c.actions.end(), ';'));

        // The last undo takes back the new record itself. The row had already been written, so it
        // must disappear from the database as well, and the component returns to the contact it
        // was on before.
        for (int i = 0; i < count; ++i) ASSERT_EQ(contacts->Undo(), 0) << i << storetest::FirstMessage(*contacts);
        EXPECT_EQ(One(row), "(none)");
        EXPECT_EQ(Id(contacts), before);
        EXPECT_EQ(contacts->HasUndo(), 0);

        // Redo runs oldest first: the new record, then "Last Name", then "First Name". The record
        // has to come back under its first row id, because the field changes that follow belong to
        // that record.
        for (int i = 0; i < count; ++i) ASSERT_EQ(contacts->Redo(), 0) << i << storetest::FirstMessage(*contacts);
        EXPECT_EQ(contacts->HasRedo(), 0);
        EXPECT_EQ(Id(contacts), id);
        ASSERT_EQ(contacts->WriteRecord(), 0) << storetest::FirstMessage(*contacts);
        EXPECT_EQ(One(row), c.written);
    }
    // Both cases end with their record redone and written, so the two new rows stay beside the
    // four contacts of the sample.
    EXPECT_EQ(One("SELECT COUNT(*) FROM OV_CONTACT"), "6");
}

TEST_F(UndoSampleTest, ADeferredDeleteIsUndoneWhilePendingAndRedoneDeferred) {
    // The argument 1 defers the delete: the record leaves the component at once, but it is only
    // pending and an undo can still bring it back.
    ASSERT_EQ(m_account->DeleteRecord(1), 0) << storetest::FirstMessage(*m_account);
    ASSERT_EQ(m_account->IsDeleteRecordPending(), 1);
    EXPECT_EQ(FirstText(m_account, true), "Undo Delete Record of Account");
    ASSERT_EQ(m_account->Undo(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(m_account->IsDeleteRecordPending(), 0);
    EXPECT_EQ(Id(m_account), "0-ACC1");
    ASSERT_EQ(m_account->Redo(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(m_account->IsDeleteRecordPending(), 1);
    // The redo puts the delete back in its pending state, and the component stands on another
    // record, not on the one being deleted.
    EXPECT_NE(Id(m_account), "0-ACC1");
    // Making the delete final clears the list.
    ASSERT_EQ(m_account->WriteRecord(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(m_account->HasUndo(), 0);
    EXPECT_EQ(One("SELECT COUNT(*) FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), "0");
}

TEST_F(UndoSampleTest, ADeferredDeleteIsCarriedOutWhenItsComponentGoes) {
    struct Case {
        const char* what;
        const char* id;
        bool undoneAndRedone;
    };
    // The cases delete different accounts, since the first one is really gone by the time the
    // second runs.
    const Case cases[] = {{"deleted", "0-ACC1", false}, {"deleted, undone and redone", "0-ACC2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusObj* bo = BusObj("Account");
        COVBusComp* account = BusComp(bo, "Account");
        ASSERT_TRUE(account);
        ASSERT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
        ASSERT_EQ(account->PositionById(c.id, 0), 0) << storetest::FirstMessage(*account);
        ASSERT_EQ(account->DeleteRecord(1), 0) << storetest::FirstMessage(*account);
        if (c.undoneAndRedone) {
            ASSERT_EQ(account->Undo(), 0) << storetest::FirstMessage(*account);
            ASSERT_EQ(account->Redo(), 0) << storetest::FirstMessage(*account);
        }
        ASSERT_EQ(account->IsDeleteRecordPending(), 1);
        // While the delete is pending the row is still in the database; the same count after the
        // release is 0.
        EXPECT_EQ(One(std::string("SELECT COUNT(*) FROM OV_ACCOUNT WHERE ROW_ID = '") + c.id + "'"), "1");
        // Releasing the business object takes its component with it, and that carries out the
        // pending delete without a WriteRecord. account must not be used after this line.
        bo->Release();
        EXPECT_EQ(One(std::string("SELECT COUNT(*) FROM OV_ACCOUNT WHERE ROW_ID = '") + c.id + "'"), "0");
    }
    // Each case removed one of the sample's three accounts.
    EXPECT_EQ(One("SELECT COUNT(*) FROM OV_ACCOUNT"), "1");
}

TEST_F(UndoSampleTest, AQueryClearsTheList) {
    ASSERT_EQ(m_account->SetFieldValue("Location", "Porto", 0, 0), 0);
    ASSERT_EQ(m_account->HasUndo(), 1);
    ASSERT_EQ(m_account->Execute(0, 0, 0), 0);
    EXPECT_EQ(m_account->HasUndo(), 0);
}

TEST_F(UndoSampleTest, AGroupRecordsInItsParentsList) {
    struct Case {
        const char* what;
        uint16_t kind;
        bool inParent;  // whether the action lands in the parent's list
    };
    const Case cases[] = {
        {"a multi-value group uses its parent's list", 2, true},
        {"a component of a business object keeps its own", 0, false},
    };
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("Contact", def, 1, 0), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* child = nullptr;
        m_model->ConstructBusComp(def, m_bo, child, c.kind, nullptr);
        ASSERT_TRUE(child);
        // The parent is set in both cases, so the kind given at construction is all that decides
        // whose list is used.
        child->SetParentBusComp(m_account);
        COVBusComp* owner = nullptr;
        child->GetUndoBusComp(owner);
        EXPECT_EQ(owner, c.inParent ? m_account : child);
        // Removes the action the first case left in the parent's list; otherwise the second case
        // would find HasUndo at 1 there.
        m_account->ClearUndo();
        child->AddUndo(new COVUndoAction("Test", child, ""));
        // The action added above is open until this call; only then does it count for HasUndo.
        child->EndUndo(1);
        EXPECT_EQ(m_account->HasUndo(), c.inParent ? 1 : 0);
        // HasUndo on the child answers for the list it records in, so it is 1 in both cases, even
        // when the action lies in the parent's list.
        EXPECT_EQ(child->HasUndo(), 1);
        child->SetParentBusComp(nullptr);
        child->Release();
    }
}

// A pick sets several fields but is recorded as one action with the field changes nested in it, so
// one undo or redo moves them all together.
TEST_F(UndoSampleTest, AnUndoneAndRedonePickSetsEveryPickedFieldAtOnce) {
    COVBusComp* contacts = BusComp(BusObj("Contact"), "Contact");
    ASSERT_TRUE(contacts);
    ASSERT_EQ(contacts->SetSearchSpec("[Id] = \"0-CON4\""), 0);
    ASSERT_EQ(contacts->Execute(0, 0, 0), 0);
    ASSERT_EQ(contacts->Home(), 0);
    contacts->RegNotifyObj(&m_observer);
    auto picked = [&] { return Value(contacts, "Account Id") + "|" + Value(contacts, "Work Location"); };
    const std::string before = picked();
    COVBusComp* pick = nullptr;
    ASSERT_EQ(contacts->GetPickList("Account Name", pick), 0) << storetest::FirstMessage(*contacts);
    ASSERT_EQ(pick->Execute(0, 0, 0), 0);
    ASSERT_EQ(pick->PositionById("0-ACC2", 0), 0) << storetest::FirstMessage(*pick);
    ASSERT_EQ(pick->PickCurrentRow(), 0) << storetest::FirstMessage(*pick);
    EXPECT_EQ(picked(), "0-ACC2|Leeds");
    std::string name, text;
    ASSERT_EQ(contacts->EnumUndo(1, name, text), 1);
    EXPECT_EQ(name, "Pick");
    EXPECT_EQ(contacts->EnumUndo(0, name, text), 0) << "the field changes are nested in the pick";
    m_observer.Take();

    ASSERT_EQ(contacts->Undo(), 0) << storetest::FirstMessage(*contacts);
    EXPECT_EQ(picked(), before);
    // Only one field is given the focus, the one the pick list was opened from, although several
    // fields are set back.
    EXPECT_EQ(m_observer.Take("NotifyNewActiveField"), Lines{"NotifyNewActiveField Account Name"});
    ASSERT_EQ(contacts->Redo(), 0) << storetest::FirstMessage(*contacts);
    EXPECT_EQ(picked(), "0-ACC2|Leeds");
    ASSERT_EQ(contacts->WriteRecord(), 0) << storetest::FirstMessage(*contacts);
    EXPECT_EQ(One("SELECT ACCOUNT_ID, WORK_LOCATION FROM OV_CONTACT WHERE ROW_ID = '0-CON4'"), "0-ACC2|Leeds");
}

TEST_F(UndoSampleTest, AnAssociationIsUndoneAndRedoneInItsMastersList) {
    COVBusComp* contacts = nullptr;
    COVBusComp* group = nullptr;
    COVAssocList* list = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenRelatedAccounts(contacts, group, list));
    ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
    ASSERT_EQ(list->PositionById("0-ACC3", 0), 0) << storetest::FirstMessage(*list);
    ASSERT_EQ(list->AssocCurrentRow(0), 0) << storetest::FirstMessage(*list);
    // EXPECT is used because an ASSERT cannot return from a lambda that gives a value.
    auto holds = [&] {
        int found = 0;
        EXPECT_EQ(group->HasIdValue("0-ACC3", found), 0);
        return found;
    };
    EXPECT_EQ(holds(), 1);
    std::string name, text;
    ASSERT_EQ(contacts->EnumUndo(1, name, text), 1) << "the group's action is in its parent's list";
    EXPECT_EQ(name, "Associate");

    // The undo is called on the contact, while the effect is checked in the group whose
    // association it takes back.
    ASSERT_EQ(contacts->Undo(), 0) << storetest::FirstMessage(*contacts);
    EXPECT_EQ(holds(), 0);
    ASSERT_EQ(contacts->Redo(), 0) << storetest::FirstMessage(*contacts);
    EXPECT_EQ(holds(), 1);
    // The redone association is not final until the records are written; the intersection row is
    // counted after both writes.
    ASSERT_EQ(contacts->WriteRecord(), 0) << storetest::FirstMessage(*contacts);
    ASSERT_EQ(group->WriteRecord(), 0) << storetest::FirstMessage(*group);
    EXPECT_EQ(One("SELECT COUNT(*) FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON1' AND ACCOUNT_ID = '0-ACC3'"), "1");
}

TEST_F(UndoSampleTest, AssociatingTheSelectionIsOneActionAndPassesOverWhatIsAssociated) {
    // The contact's related accounts are Harbour Supplies (0-ACC1) and Kettleby Mills (0-ACC2);
    // the list by name: Blue Fern Studio, Harbour Supplies, Harbour Tiles, Kettleby Mills.
    Sql("INSERT INTO OV_ACCOUNT (ROW_ID, NAME, LOCATION) VALUES ('0-ACC4', 'Harbour Tiles', 'Porto')");
    struct Case {
        const char* what;
        std::vector<uint16_t> toggled;  // rows toggled into the selection, the first row current
        std::string added;              // the accounts the group holds afterwards, beside its two
        std::string actions;            // EnumUndo's names
    };
    // Row 0, Blue Fern Studio (0-ACC3), is current and so already selected. Toggling 1 and 2 adds
    // Harbour Supplies, which is associated already, and Harbour Tiles, so only 0-ACC3 and 0-ACC4
    // are new. Toggling 2 twice selects and deselects it, which leaves row 0 alone.
    const Case cases[] = {
        {"three selected, one associated already", {1, 2}, "0-ACC3,0-ACC4", "Associate;"},
        {"only the current record selected", {2, 2}, "0-ACC3", "Associate;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives both cases the same start, with only the contact's two own accounts related.
        Sql("DELETE FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON1' AND ACCOUNT_ID IN ('0-ACC3', '0-ACC4')");
        COVBusComp* contacts = nullptr;
        COVBusComp* group = nullptr;
        COVAssocList* list = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenRelatedAccounts(contacts, group, list));
        const uint16_t reg = static_cast<uint16_t>(list->RegNotifyObj(&m_observer));
        // A work set of ten rows holds all four accounts, so the row numbers toggled below are
        // positions in the whole list.
        ASSERT_EQ(list->SetWorkSetSize(reg, 10, 1), 0);
        ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
        ASSERT_EQ(list->Home(), 0);
        for (uint16_t row : c.toggled) ASSERT_EQ(list->SelectRow(reg, row, 1, 0, 0), 0) << storetest::FirstMessage(*list);
        auto held = [&] {
            std::string ids;
            for (const char* id : {"0-ACC3", "0-ACC4"}) {
                int found = 0;
                EXPECT_EQ(group->HasIdValue(id, found), 0);
                if (found) ids += (ids.empty() ? "" : ",") + std::string(id);
            }
            return ids;
        };
        EXPECT_EQ(list->AssocSelection(0), 0) << storetest::FirstMessage(*list);
        // Associating the selection also ends the multiple selection.
        EXPECT_EQ(list->IsInMultiSelMode(), 0);
        EXPECT_EQ(held(), c.added);
        std::string names, name, text;
        for (int first = 1; contacts->EnumUndo(first, name, text); first = 0) names += name + ";";
        EXPECT_EQ(names, c.actions);
        // A single undo has to take away all the accounts that were added, two of them in the
        // first case.
        ASSERT_EQ(contacts->Undo(), 0) << storetest::FirstMessage(*contacts);
        EXPECT_EQ(held(), "");
        int kept = 0;
        // Harbour Supplies was in the selection of the first case but was passed over. Had the
        // action counted it as added, the undo would have removed it from the group too.
        EXPECT_EQ(group->HasIdValue("0-ACC1", kept), 0);
        EXPECT_EQ(kept, 1);
        list->UnRegNotifyObj(reg);
    }
}
