// The stored forms of applet and view bookmarks, column states and the session: the archive bytes
// against annotated golden files beside the tests, the property-set forms, and what the readers
// of outside bytes and sets refuse or skip.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/property_set.h"
#include "platform/core/archive.h"
#include "platform/core/tests/test_paths.h"
#include "uiframe/applets/frame_bookmark.h"
#include "uiframe/shell/history.h"
#include "uiframe/shell/session.h"
#include "uiframe/shell/stored_sets.h"
#include "uiframe/shell/view_bookmark.h"
#include "uiframe/tests/golden_bytes.h"

namespace {

using Texts = std::vector<std::string>;

// The caller owns the result, so it can be moved straight into a view bookmark's list. Type and
// active are plain ints; the tests pass 0 or 1 for the flag and see it again as the text "1" in
// the property-set form.
std::unique_ptr<COVFrameBookmark> AppletMark(const char* applet, const char* control, int type, int active) {
    auto bookmark = std::make_unique<COVFrameBookmark>();
    bookmark->m_strFrameName = applet;
    bookmark->m_strActiveFieldItemName = control;
    bookmark->m_nActiveFieldItemType = type;
    bookmark->m_bIsActive = active;
    return bookmark;
}

// The view bookmark of the golden file.
std::unique_ptr<COVViewBookmark> AccountMark() {
    // The admin flag is not set here: a test that needs it sets it on the result. The order of the
    // two applet bookmarks matters, because the list is compared with the golden bytes in
    // sequence.
    auto bookmark = std::make_unique<COVViewBookmark>();
    bookmark->m_strViewName = "Account Trail View";
    bookmark->m_bIgnoreContext = 1;
    bookmark->m_pBOBookmark = std::make_unique<COVBOBookmark>();
    bookmark->m_pBOBookmark->m_strQueryName = "Top Accounts";
    bookmark->m_frameBookmarks.push_back(AppletMark("Account Trail Applet", "Name", 0, 0));
    bookmark->m_frameBookmarks.push_back(AppletMark("Contact Trail Applet", "Mail", 0, 1));
    return bookmark;
}

// Equal content (operator== compares applet bookmarks by identity).
bool SameContent(const COVViewBookmark& a, const COVViewBookmark& b) {
    // The two negated pointers compare presence first, so when a has a business object's bookmark,
    // b is known to have one too before either is dereferenced. The sizes are compared before the
    // loop indexes both lists with one counter.
    if (a.m_strViewName != b.m_strViewName || a.m_bAdmin != b.m_bAdmin || a.m_bIgnoreContext != b.m_bIgnoreContext ||
        !a.m_pBOBookmark != !b.m_pBOBookmark || (a.m_pBOBookmark && !(*a.m_pBOBookmark == *b.m_pBOBookmark)) ||
        a.m_frameBookmarks.size() != b.m_frameBookmarks.size())
        return false;
    for (size_t i = 0; i < a.m_frameBookmarks.size(); ++i)
        if (!(*a.m_frameBookmarks[i] == *b.m_frameBookmarks[i])) return false;
    return true;
}

// With marked set, the step gets a view bookmark that holds a business object's bookmark with
// nothing filled in. The session set test later descends through that pViewBookmark and
// boBookmark, so both must exist on the first step.
std::unique_ptr<COVStep> TrailStep(const char* title, const char* longTitle, const char* value, bool marked) {
    auto step = std::make_unique<COVStep>();
    step->m_strTitle = title;
    step->m_strLongTitle = longTitle;
    step->m_strFieldValue = value;
    if (marked) {
        step->m_pViewBookmark = std::make_unique<COVViewBookmark>();
        step->m_pViewBookmark->m_strViewName = "Account Trail View";
        step->m_pViewBookmark->m_pBOBookmark = std::make_unique<COVBOBookmark>();
    }
    return step;
}

// The session of the golden file, in a session bound to history.
void FillSession(COVSession& session, COVThreadArray& history) {
    // Ownership of the threads moves to history, while the columns go to the session. The session
    // writes the threads through the history it was bound to, so both arguments must belong
    // together.
    COVThreadArray::Threads threads;
    threads.push_back(std::make_unique<COVThread>());
    threads[0]->AddStep(TrailStep("Account:", "Account Trail", "Harbour Supplies", true));
    threads[0]->AddStep(TrailStep("Contact:", "Contact Trail", "", false));
    history.AdoptSavedThreads(std::move(threads));
    auto columns = std::make_unique<COVFLColStateArray>();
    // Name comes before Location, and the expected texts list the columns in this same order.
    for (auto [name, hidden, width] : {std::tuple{"Name", 0, 200}, std::tuple{"Location", 1, 120}}) {
        auto state = std::make_unique<COVFLColState>();
        state->m_strColName = name;
        state->m_bHidden = hidden;
        state->m_nWidth = width;
        columns->m_states.push_back(std::move(state));
    }
    session.SetFLColStateArray("Account List Applet", std::move(columns));
}

// Each saved thread as "title value > ..." and each list applet's columns as "name width".
Texts Threads(const COVThreadArray& history) {
    // A thread with steps "Account:" / "Harbour Supplies" and "Contact:" / "" gives "Account:
    // Harbour Supplies > Contact: ", with a trailing space for the empty value. A thread without
    // steps would still add an empty text, so a wrongly kept one shows up in a comparison.
    Texts out;
    for (const auto& thread : history.GetSavedThreads()) {
        std::string text;
        for (const auto& step : thread->m_steps)
            text += (text.empty() ? "" : " > ") + step->m_strTitle + " " + step->m_strFieldValue;
        out.push_back(text);
    }
    return out;
}

// The hidden flag is not part of the text, so a comparison of these lines covers the applet, the
// column's name, its width and the order.
Texts Columns(const COVSession& session) {
    Texts out;
    for (const auto& [applet, states] : session.GetColStateMap())
        for (const auto& state : states->m_states)
            out.push_back(applet + ": " + state->m_strColName + " " + std::to_string(state->m_nWidth));
    return out;
}

TEST(StoredForms, GoldenBytesReadBackEqualInBothForms) {
    // An applet bookmark, its flags decimal texts in the property-set form.
    auto applet = AppletMark("Account Trail Applet", "Call", 0, 1);
    // Writing is checked against the golden file first and reading starts from that same file, so
    // a mistake made alike in writer and reader cannot cancel itself out.
    EXPECT_EQ(OVObjectToBytes(*applet), Golden("frame-bookmark.hex"));
    auto readApplet = OVObjectFromBytes<COVFrameBookmark>(Golden("frame-bookmark.hex"), nullptr);
    ASSERT_NE(readApplet, nullptr);
    EXPECT_EQ(*readApplet == *applet, 1);
    auto appletSet = applet->GetAsPropertySet("0");
    EXPECT_EQ(OVSetText(*appletSet, "bIsActive"), "1");
    EXPECT_EQ(OVSetText(*appletSet, "activeFieldItemType"), "0");
    COVFrameBookmark fromSet;
    fromSet.SetAsPropertySet(appletSet.get());
    EXPECT_EQ(fromSet == *applet, 1);
    EXPECT_EQ(*applet->Clone() == *applet, 1);

    // A column state.
    COVFLColState column;
    column.m_bHidden = 1;
    column.m_strColName = "Phone";
    column.m_nWidth = 120;
    EXPECT_EQ(OVObjectToBytes(column), Golden("col-state.hex"));
    auto readColumn = OVObjectFromBytes<COVFLColState>(Golden("col-state.hex"), nullptr);
    ASSERT_NE(readColumn, nullptr);
    COVFLColState columnFromSet;
    // The temporary property set lives until the end of this full statement, which is long enough
    // for SetAsPropertySet to read from the raw pointer.
    columnFromSet.SetAsPropertySet(readColumn->GetAsPropertySet("0").get());
    for (const COVFLColState* c : {readColumn.get(), &columnFromSet})
        EXPECT_EQ(std::tuple(c->m_bHidden, c->m_strColName, c->m_nWidth), std::tuple(1, std::string("Phone"), 120));

    // A view bookmark with two applet bookmarks: the admin flag only in the property-set form.
    auto view = AccountMark();
    // The flag is set before writing, and the bytes must still equal the golden file: this shows
    // that the archive form leaves it out.
    view->m_bAdmin = 1;
    EXPECT_EQ(view->ToBytes(), Golden("view-bookmark.hex"));
    auto readView = COVViewBookmark::FromBytes(Golden("view-bookmark.hex"));
    ASSERT_NE(readView, nullptr);
    EXPECT_EQ(readView->m_bAdmin, 0);
    // The flag read back as 0, so it is set by hand here to let SameContent compare everything
    // else with the original.
    readView->m_bAdmin = 1;
    EXPECT_TRUE(SameContent(*readView, *view));
    COVViewBookmark viewFromSet;
    ASSERT_TRUE(viewFromSet.SetAsPropertySet(view->GetAsPropertySet("pViewBookmark").get()));
    EXPECT_TRUE(SameContent(viewFromSet, *view));

    // A session with history.
    COVThreadArray history;
    // The history is declared before the session bound to it, so it is destroyed after the
    // session. The pairs below keep the same order.
    COVSession session(nullptr, &history);
    FillSession(session, history);
    EXPECT_EQ(session.ToBytes(), Golden("session.hex"));
    COVThreadArray readHistory;
    COVSession read(nullptr, &readHistory);
    std::string error;
    ASSERT_TRUE(read.FromBytes(Golden("session.hex"), &error)) << error;
    // Sessions are compared by writing them again: equal bytes cover the threads in the bound
    // history as well as the column states.
    EXPECT_EQ(read.ToBytes(), Golden("session.hex"));
    COVThreadArray setHistory;
    COVSession fromSessionSet(nullptr, &setHistory);
    auto set = session.GetAsPropertySet("Session");
    ASSERT_TRUE(fromSessionSet.SetAsPropertySet(set.get()));
    EXPECT_EQ(fromSessionSet.ToBytes(), Golden("session.hex"));
    EXPECT_TRUE(fromSessionSet.GetAsPropertySet("Session")->SameContent(*set));
}

TEST(StoredForms, ViewBookmarksCompareTheirAppletBookmarksByIdentity) {
    // Two separate calls build equal values in different objects, which is what tells identity
    // from content below.
    auto a = AccountMark(), b = AccountMark();
    EXPECT_TRUE(SameContent(*a, *b));
    EXPECT_FALSE(*a == *b);  // the same content, other applet bookmarks
    EXPECT_TRUE(*a == *a);
    COVViewBookmark copy(*a);
    EXPECT_FALSE(copy == *a);  // the copy holds clones
    EXPECT_TRUE(SameContent(copy, *a));
    // With both lists empty no identities are left to differ. The business object's bookmarks are
    // still two objects, so this equality shows that they are compared by content.
    a->m_frameBookmarks.clear();
    b->m_frameBookmarks.clear();
    EXPECT_TRUE(*a == *b);
    b->m_strViewName = "Contact Trail View";
    EXPECT_FALSE(*a == *b);
    // The name is restored first, so that the missing business object's bookmark is the one
    // difference left for the last check.
    b->m_strViewName = a->m_strViewName;
    b->m_pBOBookmark.reset();
    EXPECT_FALSE(*a == *b);  // both need a business object's bookmark
}

TEST(StoredForms, HostileBytesAreRefusedAndApplyNothing) {
    const std::string session = Golden("session.hex");
    const std::string view = Golden("view-bookmark.hex");
    // A session whose bytes after the thread array's schema are replaced.
    const size_t threads = session.find(std::string("\x02\x00\x01\x00", 4));
    // The pattern is the schema 2 followed by the thread count 1, each two bytes with the low byte
    // first. If it were not found, npos + 2 would wrap to 1 and the cases below would be spliced
    // from the wrong places.
    ASSERT_NE(threads, std::string::npos);
    const std::string head = session.substr(0, threads);
    struct Case {
        const char* what;
        std::string bytes;
        bool asSession;  // else a view bookmark's bytes
        // A part of the expected error text, looked up with find, so the message may say more
        // around it.
        const char* reason;
    };
    // Quoted parts of HexBytes stand for their letters, and the two bytes before a class name are
    // its length: 09 00 for COVThread, 0d 00 for COVFLColState. Counts are also low byte first, so
    // e8 03 claims 1000 threads. The text that begins with 40 claims 64 bytes where five follow.
    const Case cases[] = {
        {"a session of another schema", HexBytes("0d 00") + session.substr(2), true, "session of another schema"},
        {"a history of another schema", head + HexBytes("03 00") + session.substr(threads + 2), true,
         "history of another schema"},
        {"a column state of another schema",
         [&] {
             std::string bytes = session;
             // The length 15 is given because a plain C string would end at the first zero: 13
             // letters and the two zero bytes after them. Those two are the column state's own
             // schema, and at + 13 is its low byte.
             const size_t at = bytes.find("COVFLColState\x00\x00", 0, 15);
             bytes[at + 13] = 1;
             return bytes;
         }(),
         true, "column state of another schema"},
        {"the start-up bookmark of a wrong class",
         head.substr(0, 2) + HexBytes("ff ff 00 00 0d 00 \"COVFLColState\" 00 00 00 00 00 00 00 00 00 00 00") +
             session.substr(4),
         true, "unexpected class"},
        {"a thread count past the end", head + HexBytes("02 00 e8 03") + session.substr(threads + 4), true,
         "count beyond the data"},
        {"a step that is not a step",
         head + HexBytes("02 00 01 00 ff ff 00 00 09 00 \"COVThread\" 00 00 01 00 "
                         "ff ff 00 00 09 00 \"COVThread\" 00 00 00 00 00 00"),
         true, "unexpected class"},
        {"a null thread", head + HexBytes("02 00 01 00 00 00 00 00"), true, "object missing or read twice"},
        {"a text longer than the bytes",
         head + HexBytes("02 00 01 00 ff ff 00 00 09 00 \"COVThread\" 00 00 01 00 "
                         "ff ff 00 00 07 00 \"COVStep\" 00 00 00 00 00 00 01 00 00 00 "
                         "40 \"short\""),
         true, "unexpected end"},
        {"bytes after the session", session + HexBytes("00"), true, "bytes after the session"},
        {"a view bookmark that is an applet bookmark", Golden("frame-bookmark.hex"), false, "unexpected class"},
        {"an applet bookmark count past the end",
         [&] {
             std::string bytes = view;
             // The last two bytes of the pattern are the count of applet bookmarks, 2. Changing
             // the low byte to ff makes it 255, more than the remaining bytes could hold.
             const size_t at = bytes.find(std::string("\x01\x00\x02\x00", 4));
             bytes[at + 2] = '\xff';
             return bytes;
         }(),
         false, "count beyond the data"},
        {"an applet bookmark read twice",
         [&] {
             // The second applet bookmark starts with 05 80, a reference to the class already
             // written as number 5. Its place is taken by 06 00, which refers to object 6, the
             // first applet bookmark, so one object would end up in the list twice.
             const size_t second = view.find(std::string("\x05\x80", 2));
             return view.substr(0, second) + HexBytes("06 00");
         }(),
         false, "object missing or read twice"},
        {"a business object bookmark of a wrong class",
         [&] {
             std::string bytes = view;
             const size_t at = bytes.find("COVBOBookmark");
             // The six bytes before the class name are the tag ff ff, the class schema and the
             // name's length, so the cut at - 6 drops the whole record. The original bytes resume
             // at the pattern that holds the applet bookmark count.
             return bytes.substr(0, at - 6) +
                    HexBytes("ff ff 00 00 10 00 \"COVFrameBookmark\" 00 00 00 00 00 00 00 00 00 00 00 00") +
                    bytes.substr(bytes.find(std::string("\x01\x00\x02\x00", 4)));
         }(),
         false, "unexpected class"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        if (!c.asSession) {
            EXPECT_EQ(COVViewBookmark::FromBytes(c.bytes, &error), nullptr);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            continue;
        }
        COVThreadArray history;
        COVSession target(nullptr, &history);
        // The target is filled beforehand so that a partly applied read would show. The case with
        // one extra byte at the end fails after the whole session has been read, so the reader may
        // not change the target until it has checked that nothing follows.
        FillSession(target, history);
        const std::string before = target.ToBytes();
        EXPECT_FALSE(target.FromBytes(c.bytes, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(target.ToBytes(), before);
    }
}

TEST(StoredForms, SessionSetsAreBoundedByTheSubsetsPresent) {
    // The golden session's set, changed by each case.
    COVThreadArray source;
    COVSession made(nullptr, &source);
    FillSession(made, source);
    const auto base = made.GetAsPropertySet("Session");
    // Walks down by subset names and returns a pointer into the given set, which still owns what
    // it points to. EXPECT_TRUE is used because the ASSERT macros return without a value and
    // cannot stand in a lambda that returns a pointer.
    auto subset = [](COVPropertySet& set, std::initializer_list<const char*> path) {
        COVPropertySet* at = &set;
        for (const char* name : path) EXPECT_TRUE(at->GetSubset(name, at)) << name;
        return at;
    };
    const Texts bothThreads{"Account: Harbour Supplies > Contact: "};
    const Texts bothColumns{"Account List Applet: Name 200", "Account List Applet: Location 120"};
    struct Case {
        const char* what;
        std::function<void(COVPropertySet&)> change;
        // For a refused set the threads and columns below are the target's own from before the
        // call; for an accepted one they come from the set.
        bool accepted;
        Texts threads, columns;
    };
    const Case cases[] = {
        {"as written", [](COVPropertySet&) {}, true, bothThreads, bothColumns},
        {"\"size\" 1000000",
         [&](COVPropertySet& s) {
             // The claimed size is far above the two subsets present, and the result must still be
             // those two columns, with no empty ones made up for the rest.
             subset(s, {"flColStateArrayMap", "Account List Applet"})->AddProperty("size", "1000000");
         },
         true, bothThreads, bothColumns},
        {"a column named \"7\" in a set of size 2",
         [&](COVPropertySet& s) {
             // The array's size stays 2, which covers the names "0" and "1". The subset "7" lies
             // outside that range and is left out without the set being refused.
             auto extra = std::make_unique<COVPropertySet>("7");
             extra->AddProperty("colName", "Extra");
             subset(s, {"flColStateArrayMap", "Account List Applet"})->AddSubset(std::move(extra));
         },
         true, bothThreads, bothColumns},
        {"a gap in the steps",
         [&](COVPropertySet& s) {
             // Step "1" is renamed "2" and the size raised to 3, so the names present are "0" and
             // "2". The reader must pass over the missing "1" and still reach the last step.
             COVPropertySet* steps = subset(s, {"pThreadArray", "threadArray", "0", "stepArray"});
             steps->AddProperty("size", "3");
             auto moved = steps->RemoveSubset("1");
             moved->SetType("2");
             steps->AddSubset(std::move(moved));
         },
         true, bothThreads, bothColumns},
        {"a thread without steps is not kept",
         [&](COVPropertySet& s) {
             // The size of 2 matches the two threads present, so the second is dropped for having
             // no steps and not for lying out of range.
             COVPropertySet* array = subset(s, {"pThreadArray", "threadArray"});
             array->AddProperty("size", "2");
             array->AddSubset(std::make_unique<COVPropertySet>("1"));
         },
         true, bothThreads, bothColumns},
        {"a size that is no number",
         [&](COVPropertySet& s) {
             // A size of "-1" counts as no threads at all, yet the set is accepted: the history
             // ends up empty while the columns are read as usual.
             subset(s, {"pThreadArray", "threadArray"})->AddProperty("size", "-1");
         },
         true,
         {},
         bothColumns},
        {"a step whose bookmark's component set is refused",
         [&](COVPropertySet& s) {
             // The refused value sits deep inside the first step's view bookmark. The refusal has
             // to travel up through the step, the thread and the history to the session, which
             // then applies neither threads nor columns.
             auto component = std::make_unique<COVPropertySet>("0");
             component->AddProperty("fillMode", "9");
             auto array = std::make_unique<COVPropertySet>("bcBookmarkArray");
             array->AddSubset(std::move(component));
             subset(s, {"pThreadArray", "threadArray", "0", "stepArray", "0", "pViewBookmark", "boBookmark"})
                 ->AddSubset(std::move(array));
         },
         false,
         {"Kept: before"},
         {"Kept: before 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a new copy of base, so its change is made to that copy.
        COVPropertySet set(*base);
        c.change(set);
        // The target holds a thread and a column of its own, which a refused set leaves.
        COVThreadArray history;
        COVSession target(nullptr, &history);
        // No accepted case expects "Kept" in its results, so an accepted set must replace these
        // entries rather than add to them.
        COVThreadArray::Threads own;
        own.push_back(std::make_unique<COVThread>());
        own[0]->AddStep(TrailStep("Kept:", "Kept", "before", false));
        history.AdoptSavedThreads(std::move(own));
        auto columns = std::make_unique<COVFLColStateArray>();
        columns->m_states.push_back(std::make_unique<COVFLColState>());
        // The width is left at its default, which is why the refused case expects "Kept: before
        // 0".
        columns->m_states[0]->m_strColName = "before";
        target.SetFLColStateArray("Kept", std::move(columns));
        EXPECT_EQ(target.SetAsPropertySet(&set), c.accepted);
        EXPECT_EQ(Threads(history), c.threads);
        EXPECT_EQ(Columns(target), c.columns);
    }
}

TEST(StoredForms, ForgettingAColumnLayout) {
    COVThreadArray history;
    COVSession session(nullptr, &history);
    FillSession(session, history);
    COVFLColStateArray* columns = nullptr;
    // The session keeps ownership and hands out a plain pointer, which is no longer valid once the
    // layout is replaced or forgotten.
    session.GetFLColStateArray("Account List Applet", columns);
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->m_states.size(), 2u);
    session.SetFLColStateArray("Account List Applet", nullptr);
    // The pointer still holds the old address here, so the check also shows that a lookup without
    // a result writes null instead of leaving the argument alone.
    session.GetFLColStateArray("Account List Applet", columns);
    EXPECT_EQ(columns, nullptr);
    const auto set = session.GetAsPropertySet("Session");
    COVPropertySet* map = nullptr;
    ASSERT_TRUE(set->GetSubset("flColStateArrayMap", map));
    // Passing null removes the applet's entry altogether: the map is still written, but without an
    // empty subset for the forgotten layout.
    EXPECT_EQ(map->GetSubsetCount(), 0u);
}

}  // namespace
