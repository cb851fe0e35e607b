// The frame manager's view bookmarks and the session on copies of the sample: which applet a
// bookmark marks, the links it keeps, opening it, and the session file across two starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "common/property_set.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/ui/window.h"
#include "uiframe/applets/frame_bookmark.h"
#include "uiframe/shell/session.h"
#include "uiframe/shell/view_bookmark.h"
#include "uiframe/tests/trail_fixture.h"

namespace uiframe::test {
namespace {

// Drives the frame manager through views built on sample accounts and contacts, then reads the
// view bookmarks it makes. Each test starts with Show, which builds a view and selects records, or
// with a manager from MakeFrameMgr. The bookmark tests compare the recorded applets, marks and
// links, and apply bookmarks to see which view, records and focus come back. The session tests
// save through one manager and load through a second one on the same files, which stands for the
// next start. A frame pointer belongs to the view it was fetched from, so it is fetched again
// after a view or manager is replaced.
constexpr const char* kAccountTrail = "Account Trail View";
constexpr const char* kContactTrail = "Contact Trail View";
constexpr const char* kAccountApplet = "Account Trail Applet";
constexpr const char* kContactApplet = "Contact Trail Applet";

// Each component bookmark, nested ones too, as its component's name and its link: "name | spec |
// number of field values".
void CollectLinks(const COVBCBookmark& bookmark, std::map<std::string, std::string>& links) {
    // The map is keyed by component name, so a second bookmark of the same component would
    // overwrite the first. A component without a link gives empty texts around the bars and a
    // count of 0: " |  | 0".
    links[bookmark.m_strBusCompName] = bookmark.m_strLinkName + " | " + bookmark.m_strLinkSpec + " | " +
                                       std::to_string(bookmark.m_mapLinkFieldVals.size());
    // The child bookmarks go into the same flat map, so the nesting itself is not compared. A
    // child pointer must not be null.
    for (const auto& [name, child] : bookmark.m_mapChildBookmarks) CollectLinks(*child, links);
}

// Needs a view bookmark that has its business object bookmark; the pointer is followed unchecked.
std::map<std::string, std::string> Links(const COVViewBookmark& bookmark) {
    std::map<std::string, std::string> links;
    for (const auto& component : bookmark.m_pBOBookmark->m_arrBCBookmarks) CollectLinks(*component, links);
    return links;
}

// Show returns void because the ASSERT macros leave the function with a plain return. They leave
// Show alone, not the test that called it.
class ViewBookmarks : public TrailSession {
protected:
    // The view built on an account and, when given, one of its contacts.
    void Show(const char* view, const char* account, const char* contact = nullptr) {
        ASSERT_EQ(mgr->BuildView(view, BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr), 1)
            << testing::PrintToString(mgr->GetShownErrors());
        // The account comes first because the contacts are linked to it: moving the account
        // decides which contacts can be found. Every view given to Show must therefore have the
        // account applet, even the region view.
        ASSERT_TRUE(MoveTo(mgr->GetFrame(kAccountApplet), "Name", account));
        if (contact) {
            ASSERT_TRUE(MoveTo(mgr->GetFrame(kContactApplet), "Last Name", contact));
        }
    }
    // Answers an empty string when the applet is not in the view or has no component, so a
    // comparison with a real name fails instead of following a null pointer.
    std::string Value(const char* applet, const char* field) {
        std::string value;
        COVFrame* frame = mgr->GetFrame(applet);
        if (frame && frame->GetBusComp()) frame->GetBusComp()->FieldValue(field, value);
        return value;
    }
};

TEST_F(ViewBookmarks, OnlyTheActiveOrGivenAppletIsMarked) {
    Show(kAccountTrail, "Kettleby Mills");
    COVFrame* accounts = mgr->GetFrame(kAccountApplet);
    COVFrame* contacts = mgr->GetFrame(kContactApplet);
    // Contacts is made active so that the given applet, accounts, differs from the active one in
    // the second case.
    mgr->FrameHasFocus(contacts);
    ASSERT_EQ(mgr->GetActiveFrame(), contacts);
    struct Case {
        const char* what;
        COVFrame* active;
        COVFrame* given;
        std::vector<int> marks;  // in sector order: accounts, contacts
    };
    // An applet given wins over the active one: with contacts active and accounts given, the marks
    // are {1, 0}. With neither, both applets are still recorded but no mark is set.
    const Case cases[] = {
        {"the active applet", contacts, nullptr, {0, 1}},
        {"the applet given", contacts, accounts, {1, 0}},
        {"no applet active", nullptr, nullptr, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set directly rather than through FrameHasFocus, so that the state without an active
        // applet can be produced while the view stands.
        mgr->m_pActiveFrame = c.active;
        std::unique_ptr<COVViewBookmark> bookmark;
        ASSERT_EQ(mgr->CreateViewBookmark(bookmark, c.given, 0), 1);
        EXPECT_EQ(bookmark->m_strViewName, kAccountTrail);
        ASSERT_NE(bookmark->m_pBOBookmark, nullptr);
        std::vector<int> marks;
        std::vector<std::string> names;
        for (const auto& applet : bookmark->m_frameBookmarks) {
            marks.push_back(applet->m_bIsActive);
            names.push_back(applet->m_strFrameName);
        }
        EXPECT_EQ(marks, c.marks);
        // The names are the same in each case, which ties the positions in marks to the applets.
        EXPECT_EQ(names, (std::vector<std::string>{kAccountApplet, kContactApplet}));
    }
    // Without a business object there is no bookmark.
    mgr->BuildView("", BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr);
    // Starts out holding an object, so the null check below shows that the refused call empties
    // the pointer and does not merely leave it alone.
    std::unique_ptr<COVViewBookmark> none = std::make_unique<COVViewBookmark>();
    EXPECT_EQ(mgr->CreateViewBookmark(none, nullptr, 0), 0);
    EXPECT_EQ(none, nullptr);
}

TEST_F(ViewBookmarks, ClearingOtherLinksKeepsTheThreadAppletsLinkOnly) {
    struct Case {
        const char* view;
        int clearOtherLinks;
        std::string title;
        std::map<std::string, std::string> links;
    };
    // The contacts are linked to the account: Harbour Supplies is 0-ACC1.
    const std::string none = " |  | 0", linked = "Account | 0-ACC1 | 1";
    // The title shows which applet carries the thread. In the account view it is the accounts
    // applet, whose component has no link, so clearing the others leaves no link at all. In the
    // contact view it is the contacts applet, so the Contact link to 0-ACC1 with its one field
    // value survives the same call.
    const Case cases[] = {
        {kAccountTrail, 0, "Account Trail Harbour Supplies", {{"Account", none}, {"Contact", linked}}},
        {kAccountTrail, 1, "Account Trail Harbour Supplies", {{"Account", none}, {"Contact", none}}},
        {kContactTrail, 1, "Contact Trail Teixeira", {{"Account", none}, {"Contact", linked}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + (c.clearOtherLinks ? ", others cleared" : ""));
        Show(c.view, "Harbour Supplies", "Teixeira");
        std::unique_ptr<COVViewBookmark> bookmark;
        std::string title;
        // Asked before each creation; its answer agrees with the result of the titled
        // CreateViewBookmark, 1 here and 0 for the untitled view below.
        ASSERT_EQ(mgr->CanCreateViewBookmark(), 1);
        ASSERT_EQ(mgr->CreateViewBookmark(bookmark, title, 0, c.clearOtherLinks), 1);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(Links(*bookmark), c.links);
    }
    // A view without a thread field makes none of these.
    ASSERT_EQ(mgr->BuildView("Untitled Trail View", BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr), 1);
    std::unique_ptr<COVViewBookmark> bookmark;
    std::string title;
    EXPECT_EQ(mgr->CanCreateViewBookmark(), 0);
    EXPECT_EQ(mgr->CreateViewBookmark(bookmark, title, 0, 1), 0);
}

TEST_F(ViewBookmarks, TwoBookmarksOfOneViewDifferUnlessTheyHoldNoApplets) {
    Show(kAccountTrail, "Harbour Supplies");
    std::unique_ptr<COVViewBookmark> first, second;
    ASSERT_EQ(mgr->CreateViewBookmark(first, nullptr, 0), 1);
    ASSERT_EQ(mgr->CreateViewBookmark(second, nullptr, 0), 1);
    EXPECT_EQ(*first->m_pBOBookmark == *second->m_pBOBookmark, true);
    EXPECT_FALSE(*first == *second);
    // Emptying both applet lists is the sole change between the two comparisons, so the applet
    // bookmarks alone made the view bookmarks unequal, although both were taken of the same
    // unchanged view.
    first->m_frameBookmarks.clear();
    second->m_frameBookmarks.clear();
    EXPECT_TRUE(*first == *second);
}

TEST_F(ViewBookmarks, OpeningABookmarkRebuildsItsViewOnTheRecordWithItsAppletFocused) {
    Show(kContactTrail, "Harbour Supplies", "Teixeira");
    // SetActiveControl belongs to the test frame class, hence the cast. The pointer is good until
    // the next Show replaces the view.
    auto* contacts = dynamic_cast<COVTestTrailFrame*>(mgr->GetFrame(kContactApplet));
    ASSERT_NE(contacts, nullptr);
    mgr->FrameHasFocus(contacts);
    // Gives the bookmark a control to record; the focus check after opening relies on it.
    contacts->SetActiveControl("Mail");
    std::unique_ptr<COVViewBookmark> bookmark;
    ASSERT_EQ(mgr->CreateViewBookmark(bookmark, nullptr, 0), 1);
    // A stored admin flag switches nothing on.
    bookmark->m_bAdmin = 1;
    bookmark->m_pBOBookmark->m_bAdmin = 1;

    // Moves to another view and another account, so the names and records checked below can come
    // only from the bookmark.
    Show("Region Trail View", "Blue Fern Studio");
    ASSERT_EQ(mgr->OpenViewBookmark(bookmark.get()), 1) << testing::PrintToString(mgr->GetShownErrors());
    EXPECT_EQ(mgr->m_strViewName, kContactTrail);
    EXPECT_EQ(Value(kAccountApplet, "Name"), "Harbour Supplies");
    EXPECT_EQ(Value(kContactApplet, "Last Name"), "Teixeira");
    // Fetched anew: opening the bookmark built new applets, and the earlier contacts pointer is
    // not used again.
    COVFrame* opened = mgr->GetFrame(kContactApplet);
    EXPECT_EQ(mgr->GetActiveFrame(), opened);
    ovui::Window* mail = opened->GetFieldItemWnd("Mail");
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(ovui::Window::focus(), mail);
    EXPECT_EQ(mgr->m_pBusObj->GetAdminMode(), 0);
    // Opening a bookmark starts a thread of its own.
    EXPECT_EQ(bar.buttons, (std::vector<std::string>{"Contact:"}));

    // A view the user may not open is not built.
    bookmark->m_strViewName = "Account List View";
    // The refusal comes back as 0 and the view opened before stays in place.
    EXPECT_EQ(mgr->OpenViewBookmark(bookmark.get()), 0);
    EXPECT_EQ(mgr->m_strViewName, kContactTrail);
}

TEST_F(ViewBookmarks, AnAppletBookmarkFocusesOnlyAFormControlOfItsOwn) {
    Show(kContactTrail, "Harbour Supplies", "Moreira");
    COVFrame* contacts = mgr->GetFrame(kContactApplet);
    COVFrame* accounts = mgr->GetFrame(kAccountApplet);
    mgr->FrameHasFocus(accounts);
    struct Case {
        const char* what;
        const char* control;
        int type;
        int active;
        bool activated;
        const char* focused;  // the control that has the focus after, when it moved
    };
    // The focus goes to a control when three things hold: the bookmark is marked active, the type
    // is 0 and the applet has a control of that name. "Mail" with type 1 activates the applet but
    // does not focus the control, and an unmarked bookmark does not even activate it.
    const Case cases[] = {
        {"a form control", "Mail", 0, 1, true, "Mail"},
        {"no control", "", 0, 1, true, nullptr},
        {"a list column", "Mail", 1, 1, true, nullptr},
        {"a control it does not have", "Call", 0, 1, true, nullptr},
        {"not marked active", "Mail", 0, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Where the focus goes when the applet is only activated (or not at all).
        if (c.activated) mgr->FrameHasFocus(contacts);
        // The baseline for the cases that activate: where the focus lands when contacts becomes
        // active without a bookmark.
        const ovui::Window* plain = ovui::Window::focus();
        // Accounts gets both the active state and the window focus back before the bookmark is
        // applied. Otherwise contacts would still be active from the baseline step and
        // GotoBookmark would have nothing to prove.
        mgr->FrameHasFocus(accounts);
        accounts->setFocus();
        // Without activation the focus must stay where it is now, in accounts, so the baseline is
        // read after setFocus.
        if (!c.activated) plain = ovui::Window::focus();
        COVFrameBookmark bookmark;
        bookmark.m_strFrameName = kContactApplet;
        bookmark.m_strActiveFieldItemName = c.control;
        bookmark.m_nActiveFieldItemType = c.type;
        bookmark.m_bIsActive = c.active;
        contacts->GotoBookmark(&bookmark);
        EXPECT_EQ(mgr->GetActiveFrame(), c.activated ? contacts : accounts);
        if (c.focused) {
            EXPECT_EQ(ovui::Window::focus(), contacts->GetFieldItemWnd(c.focused));
        } else {
            // The bookmark moves the focus no further than the activation does.
            EXPECT_EQ(ovui::Window::focus(), plain);
        }
    }
    // What an applet records of itself: its focused control, not marked active.
    static_cast<COVTestTrailFrame*>(contacts)->SetActiveControl("Mail");
    std::unique_ptr<COVFrameBookmark> made;
    contacts->CreateBookmark(made);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::tuple(made->m_strFrameName, made->m_strActiveFieldItemName, made->m_nActiveFieldItemType,
                         made->m_bIsActive),
              std::tuple(std::string(kContactApplet), std::string("Mail"), 0, 0));
    // The same pointer is passed again while it still holds the bookmark with "Mail". The empty
    // name expected below shows that nothing of the earlier content remains.
    static_cast<COVTestTrailFrame*>(contacts)->SetActiveControl(nullptr);
    contacts->CreateBookmark(made);
    EXPECT_EQ(std::tuple(made->m_strActiveFieldItemName, made->m_nActiveFieldItemType), std::tuple(std::string(), 0));
}

// Adds nothing to the fixture; it groups the session tests under a suite name of their own.
class SessionFiles : public ViewBookmarks {};

TEST_F(SessionFiles, TheLastViewReopensAtTheNextStartOnlyWithThatChoice) {
    struct Case {
        const char* what;
        bool lastView;
    };
    for (const Case& c : {Case{"another start-up view", false}, Case{"the last view", true}}) {
        SCOPED_TRACE(c.what);
        // The second case must not load the session that the first one saved.
        if (!SessionFile().empty()) std::filesystem::remove(SessionFile());
        MakeFrameMgr();
        ASSERT_EQ(mgr->LoadPreferences(), 1);
        // The last-view choice is stored as its localized text, so the test asks the manager for
        // that text. An empty preference means no start-up view.
        mgr->GetPrefs()->SetStartupView(c.lastView ? mgr->GetLocalString(COVFrameMgr::kLastViewText).c_str() : "");
        ASSERT_EQ(mgr->LoadSession(), 1);
        // Two views on different accounts: the first becomes the saved thread, "Account Trail:
        // Harbour Supplies", and the second is the last view, on Kettleby Mills. The checks after
        // the restart can thus tell history from reopened view.
        Show(kAccountTrail, "Harbour Supplies");
        Show(kContactTrail, "Kettleby Mills", "Ashworth");
        mgr->FrameHasFocus(mgr->GetFrame(kContactApplet));
        ASSERT_EQ(mgr->SaveSession(), 1);
        // Saved as well as the session, because the next start takes the choice of start-up view
        // from the preferences.
        mgr->SavePreferences();
        const size_t saved = ThreadArray().GetSavedThreads().size();
        ASSERT_EQ(saved, 1u);

        COVPropertySet stored;
        ASSERT_EQ(mgr->m_pModel->GetSession(&stored), 1);
        COVPropertySet* subset = nullptr;
        // The view bookmark is written to the session just when the last view is chosen; the
        // thread array is written in both cases.
        EXPECT_EQ(stored.GetSubset("pViewBookmark", subset) != 0, c.lastView);
        EXPECT_NE(stored.GetSubset("pThreadArray", subset), 0);

        // The next start, on the same files.
        MakeFrameMgr();
        ASSERT_EQ(mgr->LoadPreferences(), 1);
        ASSERT_EQ(mgr->LoadSession(), 1);
        EXPECT_EQ(ThreadArray().GetSavedThreads().size(), saved);
        EXPECT_EQ(bar.entries, (std::vector<std::string>{"Account Trail: Harbour Supplies"}));
        // The start-up view is opened here, not by LoadSession, so preferences and session must
        // both be loaded first.
        mgr->FinishInit();
        if (!c.lastView) {
            EXPECT_EQ(mgr->m_strViewName, "");
            continue;
        }
        EXPECT_EQ(mgr->m_strViewName, kContactTrail);
        EXPECT_EQ(Value(kAccountApplet, "Name"), "Kettleby Mills");
        EXPECT_EQ(Value(kContactApplet, "Last Name"), "Ashworth");
        EXPECT_EQ(mgr->GetActiveFrame(), mgr->GetFrame(kContactApplet));
        // The reopened view has its own button, while the history loaded from the file stays among
        // the entries.
        EXPECT_EQ(bar.buttons, (std::vector<std::string>{"Contact:"}));
    }
}

TEST_F(SessionFiles, ColumnLayoutsAndTheHistoryAreKeptAsTheChoicesSay) {
    ASSERT_EQ(mgr->LoadPreferences(), 1);
    ASSERT_EQ(mgr->LoadSession(), 1);
    // The session takes ownership of the array through the move; columns is empty afterwards.
    auto columns = std::make_unique<COVFLColStateArray>();
    columns->m_states.push_back(std::make_unique<COVFLColState>());
    columns->m_states[0]->m_strColName = "Name";
    columns->m_states[0]->m_nWidth = 180;
    mgr->GetSession()->SetFLColStateArray("Account List Applet", std::move(columns));
    mgr->GetSession()->SetFLColStateArray("Contact List Applet", std::make_unique<COVFLColStateArray>());
    // Setting null removes the layout stored a line earlier, so the next start must find none for
    // this applet.
    mgr->GetSession()->SetFLColStateArray("Contact List Applet", nullptr);
    // Navigating through two views gives the session a history to drop: without it the empty
    // checks would hold anyway.
    Show(kAccountTrail, "Harbour Supplies");
    Show(kContactTrail, "Harbour Supplies", "Moreira");
    // With SaveThread 0 the history goes when it is stored.
    mgr->GetPrefs()->SetThreadSaveFlag(0);
    ASSERT_EQ(mgr->SaveSession(), 1);
    EXPECT_TRUE(ThreadArray().GetSavedThreads().empty());
    EXPECT_FALSE(ThreadArray().IsThreadInProgress());
    mgr->SavePreferences();

    MakeFrameMgr();
    ASSERT_EQ(mgr->LoadPreferences(), 1);
    ASSERT_EQ(mgr->LoadSession(), 1);
    EXPECT_TRUE(ThreadArray().GetSavedThreads().empty());
    COVFLColStateArray* kept = nullptr;
    mgr->GetSession()->GetFLColStateArray("Account List Applet", kept);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->m_states.size(), 1u);
    EXPECT_EQ(kept->m_states[0]->m_nWidth, 180);
    // kept still points to the account applet's layout here, so the null result also shows that
    // the getter resets its output when it finds nothing.
    mgr->GetSession()->GetFLColStateArray("Contact List Applet", kept);
    EXPECT_EQ(kept, nullptr);
}

TEST_F(SessionFiles, ASessionFileThatCannotBeReadAppliesNothing) {
    ASSERT_EQ(mgr->LoadSession(), 1);
    Show(kAccountTrail, "Harbour Supplies");
    Show(kContactTrail, "Harbour Supplies", "Moreira");
    ASSERT_EQ(mgr->SaveSession(), 1);
    const std::string file = SessionFile();
    ASSERT_FALSE(file.empty());
    std::ifstream in(file, std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(good.empty());
    // A set whose step bookmark holds a component bookmark of an unknown fill mode.
    COVPropertySet refused;
    // Parsed from the good bytes, so this set differs from a loadable session only in the part
    // added below.
    ASSERT_TRUE(refused.FromBytes(good));
    auto component = std::make_unique<COVPropertySet>("0");
    component->AddProperty("fillMode", "9");
    auto array = std::make_unique<COVPropertySet>("bcBookmarkArray");
    array->AddSubset(std::move(component));
    COVPropertySet* at = &refused;
    // Each step replaces at with the subset it finds, down to the business object bookmark in the
    // first step of the first thread. The pointers lead into refused, so the subset added at the
    // end becomes part of it.
    for (const char* name : {"pThreadArray", "threadArray", "0", "stepArray", "0", "pViewBookmark", "boBookmark"})
        ASSERT_TRUE(at->GetSubset(name, at)) << name;
    at->AddSubset(std::move(array));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Two kinds of failure: the first loses the second half of its bytes, the second is a complete
    // set with an unacceptable value deep inside, after other parts may already have been read.
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() / 2)},
        {"refused inside", refused.ToBytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The session as loaded: one saved thread.
        MakeFrameMgr();
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before LoadSession reads it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << good;
        ASSERT_EQ(mgr->LoadSession(), 1);
        ASSERT_EQ(ThreadArray().GetSavedThreads().size(), 1u);
        // This layout is in memory and not in the file, so finding it after the failed load shows
        // that the session held was not replaced.
        mgr->GetSession()->SetFLColStateArray("Account List Applet", std::make_unique<COVFLColStateArray>());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        // The result is 1 for an unreadable file too, so the checks look at the threads, layouts
        // and bar entries instead.
        EXPECT_EQ(mgr->LoadSession(), 1);
        EXPECT_EQ(ThreadArray().GetSavedThreads().size(), 1u);
        COVFLColStateArray* columns = nullptr;
        mgr->GetSession()->GetFLColStateArray("Account List Applet", columns);
        EXPECT_NE(columns, nullptr);
        EXPECT_EQ(bar.entries, (std::vector<std::string>{"Account Trail: Harbour Supplies"}));
        // At a start with it nothing is loaded.
        MakeFrameMgr();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(mgr->LoadSession(), 1);
        EXPECT_TRUE(ThreadArray().GetSavedThreads().empty());
        // A new manager has no earlier state to fall back on, so a bookmark or thread found here
        // could only have come from the bad file.
        EXPECT_EQ(mgr->GetSession()->GetViewBookmark(), nullptr);
    }
}

}  // namespace
}  // namespace uiframe::test
