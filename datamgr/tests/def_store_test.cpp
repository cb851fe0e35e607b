// The definitions store around its loaders, and the application level: Load and its eager steps,
// lazy lookups, the language variant, screens, views and their placement in the sector grid,
// the screen menu, commands, toolbars and bitmaps.
#include "datamgr/repository/def_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "datamgr/repository/repo_layout.h"
#include "datamgr/tests/store_test_util.h"
#include "platform/core/file.h"

namespace {

using storetest::Config;
using storetest::Fixture;

// Loads small repository files into a definitions store and checks what it makes of them, from the
// steps run by Load down to the values of single records. Many tests get their store from Loaded,
// which picks the application, the number of grid rows and the kind of client, and then look
// definitions up by name or walk an enumeration. A definition is read once and the store returns
// the same pointer afterwards, so the pointers are used only while their store lives. The last
// tests write repositories of their own, value by value, to give the loaders records with wrong or
// unclosed children. A failure is returned as a status and also left on the store as a message.
class DefStoreTest : public storetest::StoreTest {
protected:
    // A store loaded with the application of ui_app.rep.
    static std::unique_ptr<COVDefStore> Loaded(const std::string& application = "Test App", int rows = 4,
                                               int thinClient = 0) {
        auto store = std::make_unique<COVDefStore>();
        // Load already builds the screen menu, and that menu depends on the kind of client, so the
        // flag is set before it.
        store->SetThinClient(thinClient);
        uint16_t status = store->Load(*Config(application, rows), nullptr, Fixture("ui_app"));
        // An ASSERT cannot be used in a function that returns a value. A failed load is therefore
        // only reported here, and the caller still gets the store.
        EXPECT_EQ(status, 0) << storetest::FirstMessage(*store);
        return store;
    }
};

CStringArray ScreenMenuNames(COVDefStore& store) {
    CStringArray names;
    std::string name;
    int index = 0;
    // The store's enumerations share one protocol: 1 as the first argument starts a walk, 0
    // continues it, and a result of 0 ends it. The index carries the position between calls, so
    // each walk needs its own.
    for (int more = store.EnumMenuScreens(1, name, index); more; more = store.EnumMenuScreens(0, name, index))
        names.push_back(name);
    return names;
}

TEST_F(DefStoreTest, LoadRunsTheEagerSteps) {
    auto store = Loaded();
    EXPECT_TRUE(store->IsLoaded());

    // Commands and toolbars are in their maps before anybody asks.
    std::map<std::string, COVCommandDef*> commands;
    COVCommandDef* command = nullptr;
    COVDefPos pos = 0;
    for (int more = store->EnumCommandDefs(1, command, pos); more; more = store->EnumCommandDefs(0, command, pos))
        commands[command->m_method] = command;
    EXPECT_EQ(commands.size(), 2u);
    ASSERT_TRUE(commands.count("DoOne") && commands.count("DoTwo"));
    EXPECT_EQ(commands["DoTwo"]->m_name, "Cmd Two");  // the object's name, which its record lacks

    // The application's finds, in order, with the default one.
    CStringArray finds;
    COVFindDef* find = nullptr;
    int index = 0;
    for (int more = store->EnumFindDefs(1, find, index); more; more = store->EnumFindDefs(0, find, index))
        finds.push_back(find->m_name);
    EXPECT_EQ(finds, (CStringArray{"Find X", "Find Y"}));
    std::string defaultFind;
    store->GetDefaultFindName(defaultFind);
    // Find Y is second in the list, so it is the default by its mark and not by its place. Without
    // a mark the first one is taken, as FindsReadTheirFieldsAndViews checks with Plain App.
    EXPECT_EQ(defaultFind, "Find Y");

    // The screen menu, the screens' menu and tab texts, the page tabs.
    EXPECT_EQ(ScreenMenuNames(*store), (CStringArray{"Screen One", "Screen Two"}));
    COVUdfScreen* screen = nullptr;
    ASSERT_EQ(store->GetScreenDef("Screen One", screen), 0);
    EXPECT_EQ(screen->m_menuText, "One");
    EXPECT_EQ(screen->m_tabText, "Tab One");
    COVPageTabDef* tab = nullptr;
    // This lookup answers non-zero for found, while GetScreenDef returns a status where 0 means
    // success. The two kinds read the opposite way round in a condition.
    ASSERT_TRUE(store->GetPageTabDef("Tab Two", tab));
    EXPECT_EQ(tab->m_screenName, "Screen Two");
    EXPECT_TRUE(tab->m_tabText2.empty());
    ASSERT_TRUE(store->GetPageTabDef("Tab One", tab));
    EXPECT_EQ(tab->m_tabValue1, "first");

    // The application's method menu.
    COVUdfMenu* menu = nullptr;
    store->GetMethodMenu(menu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->m_name, "Test Menu");
    ASSERT_EQ(menu->m_items.size(), 2u);
    EXPECT_EQ(menu->m_items[1]->m_method, "Open");
    EXPECT_EQ(menu->m_items[1]->m_levels, 2);
    EXPECT_EQ(menu->m_items[1]->m_position[1], 1);
}

TEST_F(DefStoreTest, TheScreenMenuListsTheViewsShownInTheMenu) {
    auto store = Loaded();
    COVScreenMenuDef* item = nullptr;
    ASSERT_TRUE(store->GetScreenMenuDef("Screen One", item));
    EXPECT_EQ(item->m_menuText, "One");
    CStringArray views;
    for (const auto& entry : item->m_viewItems) views.push_back(entry->m_viewName);
    // Four rows: the three-row view, the view that never shows and the thin-client view are
    // left out by the screen; the view kept out of the menu by the menu.
    EXPECT_EQ(views, (CStringArray{"Both View", "Four Row View", "Full Only View"}));
    EXPECT_EQ(item->m_viewItems[0]->m_subMenuText, "More");
    EXPECT_EQ(item->m_viewItems[0]->m_menuText, "Both rows");
    // The menu entry has the text given with the screen. The view itself ends up with an empty
    // status text once its own record is read, as AScreenViewGivesTheViewItsScreenValues checks.
    EXPECT_EQ(item->m_viewItems[0]->m_statusText, "Showing both");
    EXPECT_FALSE(store->GetScreenMenuDef("Screen Nine", item));
}

TEST_F(DefStoreTest, ALookupLoadsOnceAndThenReturnsTheSameDefinition) {
    auto store = Loaded();
    struct Case {
        const char* what;
        // Returns the definition as an untyped pointer so that lookups of eight types fit one
        // table. Each lambda starts from a null pointer, so a lookup that finds nothing cannot
        // pass on an earlier result.
        std::function<const void*()> get;
    };
    const Case cases[] = {
        {"screen", [&]() -> const void* { COVUdfScreen* d = nullptr; store->GetScreenDef("Screen One", d); return d; }},
        {"view", [&]() -> const void* { COVUdfView* d = nullptr; store->GetViewDef("Two Applet View", d); return d; }},
        {"applet", [&]() -> const void* { COVUdfFrame* d = nullptr; store->GetFrameDef("Thin Applet", d); return d; }},
        {"command", [&]() -> const void* { COVCommandDef* d = nullptr; store->GetCommandDef("Cmd One", d); return d; }},
        {"toolbar", [&]() -> const void* { COVToolbarDef* d = nullptr; store->GetToolbarDef("A", d); return d; }},
        {"bitmaps", [&]() -> const void* { COVBitmapCategoryDef* d = nullptr; store->GetBitmapCategoryDef("Colours", d); return d; }},
        {"class", [&]() -> const void* { COVClassDef* d = nullptr; store->GetClassDef("Thin Class", d); return d; }},
        {"report", [&]() -> const void* { COVReportDef* d = nullptr; store->GetReport("Report A", d); return d; }},
    };
    std::map<std::string, const void*> first;
    for (const auto& c : cases) {
        first[c.what] = c.get();
        EXPECT_NE(first[c.what], nullptr) << c.what;
    }
    // With the file closed, only definitions already in the store can be returned.
    store->CloseRepository();
    for (const auto& c : cases) EXPECT_EQ(c.get(), first[c.what]) << c.what;
}

TEST_F(DefStoreTest, UnknownNamesFailEachTimeAndLeaveNothing) {
    auto store = Loaded();
    struct Case {
        // This text has to appear in the error message, so it is the repository's name for the
        // type and not that of the class: "Applet" for GetFrameDef, for example.
        const char* type;
        std::function<uint16_t(const std::string&)> get;
    };
    const Case cases[] = {
        {"Screen", [&](const std::string& n) { COVUdfScreen* d = nullptr; return store->GetScreenDef(n, d); }},
        {"View", [&](const std::string& n) { COVUdfView* d = nullptr; return store->GetViewDef(n, d); }},
        {"Applet", [&](const std::string& n) { COVUdfFrame* d = nullptr; return store->GetFrameDef(n, d); }},
        {"Command", [&](const std::string& n) { COVCommandDef* d = nullptr; return store->GetCommandDef(n, d); }},
        {"Toolbar", [&](const std::string& n) { COVToolbarDef* d = nullptr; return store->GetToolbarDef(n, d); }},
        {"Bitmap Category", [&](const std::string& n) { COVBitmapCategoryDef* d = nullptr; return store->GetBitmapCategoryDef(n, d); }},
        {"Class", [&](const std::string& n) { COVClassDef* d = nullptr; return store->GetClassDef(n, d); }},
        {"Report", [&](const std::string& n) { COVReportDef* d = nullptr; return store->GetReport(n, d); }},
        {"Import Object", [&](const std::string& n) { COVImportObjDef* d = nullptr; return store->GetImportObjDef(n, d); }},
        {"Pager Object", [&](const std::string& n) { COVPagerObjDef* d = nullptr; return store->GetPagerObjDef(n, d); }},
        {"External Search Engine", [&](const std::string& n) { COVExtSrchEngDef* d = nullptr; return store->GetExtSrchEngDef(n, d); }},
        {"Assignment Attribute", [&](const std::string& n) { COVAssignAttrDef* d = nullptr; return store->GetAssignAttrDef(n, d); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The second attempt matters: an entry left under the name by the first failure would be
        // found now and returned as if it were a definition.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(c.get("No Such Thing"), 26973);
            EXPECT_EQ(store->GetErrorCode(), 26973);
            std::string text = storetest::FirstMessage(*store);
            EXPECT_NE(text.find(c.type), std::string::npos) << text;
            EXPECT_NE(text.find("No Such Thing"), std::string::npos) << text;
        }
    }
    // Pick lists are looked up with a yes or no answer in place of a status, so the null pointer
    // is checked as well.
    COVPickListDef* pick = nullptr;
    EXPECT_FALSE(store->GetPickListDef("No Such Thing", pick));
    EXPECT_EQ(pick, nullptr);
}

TEST_F(DefStoreTest, ASecondLoadFailsAndKeepsTheFirst) {
    auto store = Loaded();
    COVUdfScreen* before = nullptr;
    ASSERT_EQ(store->GetScreenDef("Screen One", before), 0);
    // Even the same application and file are refused once the store is loaded. In multi-thread
    // mode a repeated load for the same session succeeds instead, which the multi-thread tests
    // check.
    EXPECT_EQ(store->Load(*Config("Test App"), nullptr, Fixture("ui_app")), 27475);
    EXPECT_EQ(store->GetErrorCode(), 27475);
    COVUdfScreen* after = nullptr;
    ASSERT_EQ(store->GetScreenDef("Screen One", after), 0);
    EXPECT_EQ(after, before);
    EXPECT_EQ(ScreenMenuNames(*store), (CStringArray{"Screen One", "Screen Two"}));
}

TEST_F(DefStoreTest, AFailedLoadCanBeRunAgain) {
    COVDefStore store;
    // Both failures happen after the file has been found, one on an application that cannot be
    // fully loaded and one on a name that does not exist. Neither may mark the store as loaded, or
    // the third load would be refused with 27475.
    EXPECT_EQ(store.Load(*Config("Broken App"), nullptr, Fixture("ui_app")), 26973);
    EXPECT_FALSE(store.IsLoaded());
    EXPECT_EQ(store.Load(*Config("Missing App"), nullptr, Fixture("ui_app")), 26973);
    EXPECT_EQ(store.Load(*Config("Test App"), nullptr, Fixture("ui_app")), 0) << storetest::FirstMessage(store);
    EXPECT_EQ(ScreenMenuNames(store), (CStringArray{"Screen One", "Screen Two"}));
    COVFindDef* find = nullptr;
    int index = 0, count = 0;
    for (int more = store.EnumFindDefs(1, find, index); more; more = store.EnumFindDefs(0, find, index)) ++count;
    // The application has two finds. A higher count would mean that the failed loads had left
    // entries behind for the good one to add to.
    EXPECT_EQ(count, 2);
    // The path does not exist, yet the status is 27475 and not the 26971 of a missing file: a
    // loaded store refuses before it tries to open anything.
    EXPECT_EQ(store.Load(*Config("Test App"), nullptr, "/no/such/file.rep"), 27475);
}

TEST_F(DefStoreTest, AMissingFileFailsWithTheReadersMessage) {
    COVDefStore store;
    EXPECT_EQ(store.Load(*Config("Test App"), nullptr, "/no/such/folder/file.rep"), 26971);
    EXPECT_EQ(store.GetErrorCode(), 26971);
    EXPECT_FALSE(store.IsLoaded());
}

TEST_F(DefStoreTest, TheLanguageVariantNameKeepsEightCharacters) {
    struct Case {
        const char* file;
        const char* language;
        const char* want;
    };
    // The base name is cut so that base and language together have at most eight characters, and
    // the folder and extension are put back around them. "standard" with DEU keeps 8 - 3 = 5
    // characters and becomes "standDEU"; "std" with DEU has only six and is not cut. The language
    // itself is never shortened, so the ten letters of LONGERLANG replace the whole base.
    const Case cases[] = {
        {"D:\\defs\\standard.dat", "DEU", "D:\\defs\\standDEU.dat"},
        {"D:\\defs\\std.dat", "DEU", "D:\\defs\\stdDEU.dat"},
        {"std.dat", "DEU", "stdDEU.dat"},
        {"/srv/defs/standard.rep", "ENU", "/srv/defs/standENU.rep"},
        {"/srv/defs.d/standard", "FRA", "/srv/defs.d/standFRA"},  // a dot in a folder is no extension
        {"standard.dat", "LONGLANG", "LONGLANG.dat"},              // 8 or more: none of the base
        {"standard.dat", "LONGERLANG", "LONGERLANG.dat"},
    };
    for (const auto& c : cases) EXPECT_EQ(COVDefStore::LanguageVariant(c.file, c.language), c.want) << c.file;
}

TEST_F(DefStoreTest, LoadOpensTheLanguageVariantWhenItExists) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::current_path() / "variant";
    fs::create_directories(folder);
    fs::copy_file(Fixture("ui_app"), folder / "standard.rep", fs::copy_options::overwrite_existing);
    // The folder stays on disk between runs. A variant left by an earlier run would be opened by
    // the first store, which is meant to fall back to the plain file.
    fs::remove(folder / "standDEU.rep");
    {
        COVDefStore store;
        // Load forms the variant's file name from the language, so the language has to be set
        // before it.
        ASSERT_EQ(store.SetLanguage("DEU"), 0);
        ASSERT_EQ(store.Load(*Config("Test App"), nullptr, (folder / "standard.rep").string()), 0);
        EXPECT_EQ(fs::path(store.GetRepositoryPath()).filename(), "standard.rep");
    }
    fs::copy_file(Fixture("ui_app"), folder / "standDEU.rep", fs::copy_options::overwrite_existing);
    COVDefStore store;
    ASSERT_EQ(store.SetLanguage("DEU"), 0);
    ASSERT_EQ(store.Load(*Config("Test App"), nullptr, (folder / "standard.rep").string()), 0);
    EXPECT_EQ(fs::path(store.GetRepositoryPath()).filename(), "standDEU.rep");
    std::string name;
    ASSERT_TRUE(store.GetCdfName(name));
    EXPECT_EQ(fs::path(name).filename(), "standDEU.rep");
}

TEST_F(DefStoreTest, TheLanguageIsSetOnce) {
    COVDefStore store;
    EXPECT_EQ(store.GetLanguage(), "ENU");
    EXPECT_EQ(store.GetLocaleLanguage(), "ENU");
    ASSERT_EQ(store.SetLanguage("DEU"), 0);
    EXPECT_EQ(store.GetLocaleLanguage(), "DEU");
    // Naming the same language again is accepted and may still change the locale language, which
    // follows the language when it is not given. Only a different language is refused, and that
    // leaves the first one in place.
    EXPECT_EQ(store.SetLanguage("DEU", "DES"), 0);
    EXPECT_EQ(store.GetLocaleLanguage(), "DES");
    EXPECT_EQ(store.SetLanguage("FRA"), 27415);
    EXPECT_EQ(store.GetLanguage(), "DEU");

    COVDefStore lower;  // codes become part of file names in upper case
    ASSERT_EQ(lower.SetLanguage("deu", "des"), 0);
    EXPECT_EQ(lower.GetLanguage(), "DEU");
    EXPECT_EQ(lower.GetLocaleLanguage(), "DES");
    // The code was stored as "DEU", so the upper-case spelling counts as the same language and not
    // as a change.
    EXPECT_EQ(lower.SetLanguage("DEU"), 0);
}

// --- Screens and views ----------------------------------------------------------------------------

CStringArray ViewNames(COVDefStore& store, const std::string& screenName) {
    COVUdfScreen* screen = nullptr;
    EXPECT_EQ(store.GetScreenDef(screenName, screen), 0);
    // A failed lookup has already been reported above; the empty list spares the callers a null
    // check and makes their comparison fail as well.
    return screen ? screen->m_viewNames : CStringArray{};
}

TEST_F(DefStoreTest, AScreenTakesTheViewsOfItsGridAndClient) {
    struct Case {
        int rows;
        int thin;
        CStringArray views;
    };
    // The row count decides between Four Row View and Three Row View, and the other views of a
    // full client do not depend on it. The order in each list is that of the screen, and the
    // comparison includes it.
    const Case cases[] = {
        {4, 0, {"Both View", "Four Row View", "Hidden Menu View", "Full Only View"}},
        {3, 0, {"Both View", "Three Row View", "Hidden Menu View", "Full Only View"}},
        // A thin client also drops the views whose applets it cannot show.
        {4, 1, {"Thin Only View"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, thin " << c.thin);
        auto store = Loaded("Test App", c.rows, c.thin);
        EXPECT_EQ(ViewNames(*store, "Screen One"), c.views);
        COVUdfScreen* screen = nullptr;
        ASSERT_EQ(store->GetScreenDef("Screen One", screen), 0);
        // The bar items and the view names are parallel lists: item i belongs to view i. Views
        // that are left out must be missing from both, or later captions would move to the wrong
        // view.
        ASSERT_EQ(screen->m_barItems.size(), screen->m_viewNames.size());
        EXPECT_EQ(screen->m_helpId, 12);
        EXPECT_EQ(screen->m_showAllViews, 1);
        EXPECT_EQ(screen->m_bitmapCategory, "Colours");
    }
}

TEST_F(DefStoreTest, AThinClientExcludesViewsAndEmptyScreens) {
    auto store = Loaded("Test App", 4, 1);
    EXPECT_FALSE(store->IsViewTCAccessible("Full Only View"));
    EXPECT_FALSE(store->IsViewTCAccessible("Both View"));  // its applets are not in the file
    EXPECT_TRUE(store->IsViewTCAccessible("Thin Only View"));
    // Every view of the second screen is excluded, so it leaves the menu.
    EXPECT_EQ(ScreenMenuNames(*store), (CStringArray{"Screen One"}));
    // The same view can be reached in a store for the full client, so the answer belongs to the
    // store's client setting and not to the view alone.
    auto full = Loaded("Test App", 4, 0);
    EXPECT_TRUE(full->IsViewTCAccessible("Full Only View"));
}

TEST_F(DefStoreTest, AScreenViewGivesTheViewItsScreenValues) {
    auto store = Loaded();
    COVUdfView* partial = nullptr;
    // The 0 accepts a view that is only partly loaded. It then has just what its screen declared,
    // such as menu text and screen name, and no applets, because its own record has not been read.
    ASSERT_EQ(store->GetViewDef("Four Row View", partial, 0), 0);
    EXPECT_EQ(partial->m_complete, 0);
    EXPECT_EQ(partial->m_menuText, "Four rows");
    EXPECT_EQ(partial->m_screenName, "Screen One");
    EXPECT_TRUE(partial->m_appletNames.empty());

    COVUdfView* view = nullptr;
    // Without the third argument the view's own record is read too. The values from the screen
    // stay, except where the record has its own value for the same thing, as with the status text.
    ASSERT_EQ(store->GetViewDef("Both View", view), 0);
    EXPECT_EQ(view->m_complete, 1);
    EXPECT_EQ(view->m_screenViewText1, "text 3");
    EXPECT_EQ(view->m_subMenuText, "More");
    EXPECT_EQ(view->m_barText2, "bar 2");
    EXPECT_EQ(view->m_barText, "Both");
    EXPECT_EQ(view->m_statusText, "");  // the view's own (empty) value wins once complete
    EXPECT_EQ(view->m_busObjName, "Account");
    COVUdfScreen* screen = nullptr;
    ASSERT_EQ(store->GetScreenDef("Screen One", screen), 0);
    EXPECT_EQ(screen->m_barItems[0]->m_caption, "Both");
    EXPECT_EQ(screen->m_barItems[0]->m_text2, "bar 2");
    EXPECT_EQ(screen->m_barItems[0]->m_busObjName, "Account");
}

TEST_F(DefStoreTest, AViewDeclaredByTwoScreensKeepsTheFirstAndIsReported) {
    auto store = Loaded();
    COVUdfView* view = nullptr;
    // Asks for the partly loaded view again, so the values compared are those given by a screen.
    // Screen Two declares the view as well, but what Screen One gave is not overwritten.
    ASSERT_EQ(store->GetViewDef("Both View", view, 0), 0);
    EXPECT_EQ(view->m_screenName, "Screen One");
    EXPECT_EQ(view->m_menuText, "Both rows");
    // The second screen lists it all the same.
    EXPECT_EQ(ViewNames(*store, "Screen Two"), (CStringArray{"Both View", "Merge View"}));
    CStringArray notices = store->GetLoadNotices();
    // One notice is expected for the one repeated declaration. It names the view and the later
    // screen, the one whose values were not used.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("Both View"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("Screen Two"), std::string::npos) << notices[0];
}

TEST_F(DefStoreTest, AViewReadsItsValues) {
    auto store = Loaded();
    COVUdfView* view = nullptr;
    ASSERT_EQ(store->GetViewDef("Both View", view), 0);
    EXPECT_EQ(view->m_adminMode, 1);
    EXPECT_EQ(view->m_title, "Accounts");  // "Orvane - " removed
    EXPECT_EQ(view->m_helpId, 7);
    EXPECT_EQ(view->m_leftColumnWidth, 4);
    EXPECT_EQ(view->m_visibility, OV_VIS_MANAGER);
    // The report that exists is kept, the other dropped.
    ASSERT_EQ(view->m_reports.size(), 1u);
    EXPECT_EQ(view->m_reports[0]->m_name, "Report A");

    ASSERT_EQ(store->GetViewDef("Odd Merge View", view), 0);
    EXPECT_EQ(view->m_visibility, OV_VIS_SALES_REP);
    EXPECT_EQ(view->m_title, "");
    // A view that no screen declares is read complete on first use.
    EXPECT_EQ(view->m_complete, 1);
}

TEST_F(DefStoreTest, TheTitlePrefixAndVisibilityWordsAreComparedExactly) {
    auto store = Loaded();
    COVUdfView* view = nullptr;
    ASSERT_EQ(store->GetViewDef("Two Applet View", view), 0);
    // The prefix is removed only with its blanks: "Orvane - " goes in AViewReadsItsValues, while
    // this title has no blanks around the dash and is kept whole.
    EXPECT_EQ(view->m_title, "Orvane-Accounts");
    // The word in the record is in lower case and is not recognised, so the view counts as one
    // that gives no visibility. Merge rules, in contrast, are accepted in any case.
    EXPECT_EQ(view->m_visibility, OV_VIS_NOT_GIVEN);  // "manager"
}

// An applet's name and its place in columns and rows, counted from 0. Right and bottom are
// inclusive: {1, 0, 1, 3} is column 1, rows 0 to 3, and a single sector has left equal to right
// and top equal to bottom.
struct Placed {
    std::string applet;
    OVRect rect;
};

// Collects a view's applets in the order EnumFrames gives them. The name and rectangle are
// overwritten at each step, so they are copied into the list.
std::vector<Placed> Placement(const COVUdfView& view) {
    std::vector<Placed> placed;
    std::string name;
    OVRect rect;
    int position = 0;
    for (int more = view.EnumFrames(1, name, rect, position); more; more = view.EnumFrames(0, name, rect, position))
        placed.push_back({name, rect});
    return placed;
}

TEST_F(DefStoreTest, ViewsPlaceTheirAppletsInTheSectorGrid) {
    struct Case {
        int rows;
        const char* view;
        uint16_t status;
        std::vector<Placed> want;  // applet, left, top, right, bottom
    };
    // Sectors count down the columns, four to a column: sector 4 is column 1, row 0. With three
    // rows the rule drops two sectors and the rest close up. After 3and7, sectors 4, 5 and 6
    // become 3, 4 and 5, which are column 1, rows 0 to 2. After 0AND4, sector 1 becomes 0, so
    // Applet B moves from row 1 to row 0.
    const Case cases[] = {
        {4, "Both View", 0, {{"Applet A", {0, 0, 0, 1}}, {"Applet B", {1, 0, 1, 3}}}},
        // Three rows, rule 3and7: sectors 3 and 7 go, B has column 1 rows 0 to 2.
        {3, "Both View", 0, {{"Applet A", {0, 0, 0, 1}}, {"Applet B", {1, 0, 1, 2}}}},
        // Rule 0AND4 (any case): A and C were in the dropped sectors.
        {3, "Merge View", 0, {{"Applet B", {0, 0, 0, 0}}}},
        {4, "Merge View", 0, {{"Applet A", {0, 0, 0, 0}}, {"Applet B", {0, 1, 0, 1}}, {"Applet C", {1, 0, 1, 0}}}},
        // An unknown rule keeps eight sectors: 6 and 7 lie beyond the third row.
        {3, "Odd Merge View", 0, {{"Applet C", {2, 3, 2, 4}}}},
        {3, "Two Applet View", 27142, {}},
        {3, "Three Row View", 0, {{"Applet A", {0, 0, 0, 0}}}},
        {4, "Two Applet View", 0, {{"Applet A", {0, 0, 0, 0}}, {"Applet B", {1, 0, 1, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view << " in " << c.rows << " rows");
        auto store = Loaded("Test App", c.rows);
        COVUdfView* view = nullptr;
        // The status is part of the case because the grid can decide whether a view loads at all:
        // Two Applet View fails with 27142 in three rows and loads in four.
        ASSERT_EQ(store->GetViewDef(c.view, view), c.status);
        if (c.status) {
            // A partly loaded record stays as it was; nothing complete is registered.
            COVUdfView* again = nullptr;
            EXPECT_EQ(store->GetViewDef(c.view, again), c.status);
            continue;
        }
        auto placed = Placement(*view);
        // The loop below uses the same index in both lists, so the test has to stop here if their
        // lengths differ.
        ASSERT_EQ(placed.size(), c.want.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].applet, c.want[i].applet);
            EXPECT_EQ(placed[i].rect.left, c.want[i].rect.left) << placed[i].applet;
            EXPECT_EQ(placed[i].rect.top, c.want[i].rect.top) << placed[i].applet;
            EXPECT_EQ(placed[i].rect.right, c.want[i].rect.right) << placed[i].applet;
            EXPECT_EQ(placed[i].rect.bottom, c.want[i].rect.bottom) << placed[i].applet;
        }
    }
}

TEST_F(DefStoreTest, EnumUdfViewsCompletesPartlyLoadedViews) {
    auto store = Loaded();
    COVUdfView* view = nullptr;
    COVDefPos pos = 0;
    std::map<std::string, int> complete;
    // After Load the views declared by screens may be only partly read. The walk has to complete
    // each one before handing it out, so its callers never see a view without its own values.
    for (int more = store->EnumUdfViews(1, view, pos); more; more = store->EnumUdfViews(0, view, pos))
        complete[view->m_name] = view->m_complete;
    EXPECT_EQ(complete.count("Both View"), 1u);
    EXPECT_EQ(complete.count("Merge View"), 1u);
    for (const auto& [name, done] : complete) EXPECT_EQ(done, 1) << name;
}

// --- Commands, toolbars, bitmaps ---------------------------------------------------------------------

TEST_F(DefStoreTest, CommandsAndToolbarsReadTheirValues) {
    auto store = Loaded();
    COVCommandDef* command = nullptr;
    ASSERT_EQ(store->GetCommandDef("Cmd One", command), 0);
    const CStringArray values = {command->m_bitmap,  command->m_target,  command->m_cmdText3,
                                 command->m_cmdText4, command->m_method,  command->m_cmdText6,
                                 command->m_cmdText7, command->m_cmdText8, command->m_tooltip};
    EXPECT_EQ(values, (CStringArray{"one.bmp", "CTI", "three", "four", "DoOne", "six", "seven", "eight", "The first"}));

    COVToolbarDef* toolbar = nullptr;
    ASSERT_EQ(store->GetToolbarDef("A", toolbar), 0);
    EXPECT_EQ(toolbar->m_displayName, "Toolbar A");
    EXPECT_EQ(toolbar->m_name, "A");
    // The dash between the commands is kept in the list as an item, so not each entry is the name
    // of a command and code that looks them up has to expect it.
    EXPECT_EQ(toolbar->m_items, (CStringArray{"Cmd One", "-", "Cmd Two"}));

    // The application names A, B and C; B has no definition, which ends the walk.
    CStringArray walked;
    int index = 0;
    // This walk follows the application's list of toolbars and not the map of loaded ones. It
    // gives A, finds nothing for B and ends there, so C is not reached.
    for (int more = store->EnumToolbarDefs(1, toolbar, index); more; more = store->EnumToolbarDefs(0, toolbar, index))
        walked.push_back(toolbar->m_name);
    EXPECT_EQ(walked, (CStringArray{"A"}));
}

TEST_F(DefStoreTest, BitmapsTakeTheirTransparentColour) {
    auto store = Loaded();
    struct Case {
        const char* bitmap;
        int hasColour;
        uint32_t colour;
    };
    // The colour has its red part in the low byte, so 0xFF8000 is blue 255, green 128 and red 0.
    // Too Big, Two Values and Word end up with 0xC0C0C0 and the flag still at 1. None alone has
    // the flag at 0, with 0xFFFFFF as its colour, so the flag and not the colour tells whether
    // there is a transparent one.
    const Case cases[] = {
        {"Red", 1, 0x0000FF},     {"Mixed", 1, 0xFF8000},      {"Too Big", 1, 0xC0C0C0},
        {"Two Values", 1, 0xC0C0C0}, {"Word", 1, 0xC0C0C0},    {"None", 0, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        COVBitmapDef* bitmap = nullptr;
        ASSERT_TRUE(store->GetBitmapDef("Colours", c.bitmap, bitmap)) << c.bitmap;
        EXPECT_EQ(bitmap->m_hasTransparentColor, c.hasColour) << c.bitmap;
        EXPECT_EQ(bitmap->m_transparentColor, c.colour) << c.bitmap;
    }
    COVBitmapCategoryDef* category = nullptr;
    ASSERT_EQ(store->GetBitmapCategoryDef("Colours", category), 0);
    EXPECT_EQ(category->m_categoryFlag, 1);
    COVBitmapDef* red = nullptr;
    ASSERT_TRUE(category->GetBitmapDef("Red", red));
    EXPECT_EQ(red->m_blobName, "red.bmp");
    std::string bytes;
    // The bitmap definition holds only the name of its data; the bytes are fetched separately by
    // name and kind. They come back as stored, with no check that they form an image.
    ASSERT_EQ(store->LoadBLOB(red->m_blobName, "Bitmap", bytes), 0);
    EXPECT_EQ(bytes, "BM not really a bitmap");
    EXPECT_EQ(store->LoadBLOB("none.bmp", "Bitmap", bytes), 26973);
    COVBitmapDef* none = nullptr;
    // An empty bitmap name and an unknown category are both answered with false, so callers can
    // pass on a name that was never filled in.
    EXPECT_FALSE(store->GetBitmapDef("Colours", "", none));
    EXPECT_FALSE(store->GetBitmapDef("No Category", "Red", none));
}

TEST_F(DefStoreTest, FindsReadTheirFieldsAndViews) {
    auto store = Loaded();
    COVFindDef* find = nullptr;
    ASSERT_TRUE(store->GetFindDef("Find X", find));
    EXPECT_EQ(find->m_appletName, "List Applet");
    EXPECT_EQ(find->m_title, "Find X");
    EXPECT_EQ(find->m_isDefault, 0);
    ASSERT_EQ(find->m_fields.size(), 2u);
    EXPECT_EQ(find->m_fields[0]->m_caption, "Name");
    EXPECT_EQ(find->m_fields[1]->m_fieldName, "Location");
    EXPECT_EQ(find->m_viewNames, (CStringArray{"Both View"}));  // the empty one left out
    EXPECT_EQ(find->m_displayName, "Find X");  // no "DisplayName" entry
    ASSERT_TRUE(store->GetFindDef("Find Y", find));
    EXPECT_EQ(find->m_displayName, "Things called Y");
    EXPECT_FALSE(store->GetFindDef("Find Q", find));

    // No find is marked default: the first is.
    auto plain = Loaded("Plain App");
    std::string name;
    plain->GetDefaultFindName(name);
    EXPECT_EQ(name, "Find X");
    COVDefStore empty;
    // The name still holds "Find X" from the store above. A store that was never loaded has to
    // clear it, not leave it as it was.
    empty.GetDefaultFindName(name);
    EXPECT_EQ(name, "");
}

TEST_F(DefStoreTest, RecordsTheSourceFormCannotWriteFailCleanly) {
    // Child types the loaders do not know, and children not closed by "NULL".
    const std::string path = (std::filesystem::current_path() / "bad_app.rep").string();
    storetest::WriteRepository(path, [](COVCdf& cdf) {
        // Values are written in the order in which the loader reads them. A text starting with ">"
        // opens a child of that type, and "NULL" closes what is open: here the first one closes
        // the page tab and the second the application.
        storetest::WriteObject(cdf, "Application", "App", {"", ">Page Tab", "v", "", "S", "", "T", "NULL", "NULL"});
        storetest::WriteObject(cdf, "Screen", "Odd Child", {"", "", "", "Odd Child", "", "", ">Screen Menu Item", "NULL"});
        storetest::WriteObject(cdf, "View", "Odd Child", {"", "", "", "", "", "Odd Child", "", "", "", "", "", "",
                                                          "", "", "", "", "", "", "", "", "", "", "", ">Chart", "NULL"});
        storetest::WriteObject(cdf, "Toolbar", "Open Item", {"", "Open Item", ">Toolbar Item", "X", "", "Y"});
        // Has no closing "NULL". The application's page tab names this screen, so the load runs
        // into it.
        storetest::WriteObject(cdf, "Screen", "S", {"", "", "", "S", "", ""});
        storetest::WriteObject(cdf, "Screen", "Named Otherwise", {"", "", "", "Other Name", "", "", "NULL"});
    });
    COVDefStore store;
    ASSERT_EQ(store.Load(*Config("App"), nullptr, path), 26973);  // the page tab's screen S has no end
    struct Case {
        std::function<uint16_t()> get;
        uint16_t status;
    };
    // The failed load leaves the repository open, so single records can still be looked up. The
    // same kind of mistake is not reported alike everywhere: a child of an unknown type gives
    // 27407 in a screen but 0xFFFF in a view.
    const Case cases[] = {
        {[&] { COVUdfScreen* d = nullptr; return store.GetScreenDef("Odd Child", d); }, 27407},
        {[&] { COVUdfView* d = nullptr; return store.GetViewDef("Odd Child", d); }, 0xFFFF},
        {[&] { COVToolbarDef* d = nullptr; return store.GetToolbarDef("Open Item", d); }, 27407},
    };
    for (const auto& c : cases) EXPECT_EQ(c.get(), c.status);

    // A screen whose record names itself otherwise is kept under the name asked for.
    COVUdfScreen* screen = nullptr;
    ASSERT_EQ(store.GetScreenDef("Named Otherwise", screen), 0);
    EXPECT_EQ(screen->m_name, "Other Name");
    COVUdfScreen* again = nullptr;
    ASSERT_EQ(store.GetScreenDef("Named Otherwise", again), 0);
    // The second lookup has to find the screen under the name asked for. If it were kept only
    // under "Other Name", the record would be read again and a different pointer returned.
    EXPECT_EQ(again, screen);
    ASSERT_FALSE(store.GetLoadNotices().empty());
    EXPECT_NE(store.GetLoadNotices().back().find("Other Name"), std::string::npos);
}

// The symbols of records written one after another: "Type:" stands for the empty values of a
// record of that type and "Type:Name" for those of a record named Name, ">Type" starts a child
// of that type, any other text is itself.
std::vector<std::string> Symbols(std::initializer_list<const char*> parts) {
    std::vector<std::string> out;
    for (std::string part : parts) {
        const size_t colon = part.find(':');
        // The ">" is tested first, so a child type is taken as it is whatever else it contains. An
        // empty part has no colon and is passed on as one empty value.
        if (part[0] == '>' || colon == std::string::npos) {
            out.push_back(part);
            continue;
        }
        const repo::TypeLayout& layout = COVDefStore::LayoutOf(part.substr(0, colon));
        // Remembers where this record's values start, as the output already holds those of earlier
        // records. "Toolbar:Open Item" adds one empty value for each property in the toolbar
        // layout and then writes "Open Item" at the name's place in that block. Taking the counts
        // from the layout keeps the test records in step with the loaders.
        const size_t first = out.size();
        out.insert(out.end(), layout.props.size(), "");
        // A negative position means that the type has no name property; the text after the colon
        // is then dropped.
        if (layout.nameProp >= 0) out[first + static_cast<size_t>(layout.nameProp)] = part.substr(colon + 1);
    }
    return out;
}

void WriteSymbols(COVCdf& cdf, const std::string& type, const std::string& name, const std::vector<std::string>& symbols) {
    // CreateObj takes the name before the type, the reverse of this function's own order. The
    // ASSERT leaves only this function, so a failed write does not stop the caller from writing
    // its next record.
    ASSERT_EQ(cdf.CreateObj(name, type), 0);
    for (const std::string& s : symbols)
        ASSERT_EQ(s.size() > 1 && s[0] == '>' ? cdf.CreateSubObj(s.substr(1)) : cdf.WriteProp(s), 0);
}

TEST_F(DefStoreTest, ABadChildIsReportedWithWhatTheLoaderKnowsOfIt) {
    // Children not closed by "NULL" ("X" instead), and child types the record does not take.
    const std::string path = (std::filesystem::current_path() / "bad_children.rep").string();
    storetest::WriteRepository(path, [](COVCdf& cdf) {
        // The find's child values are spelled out because the first one has to name the find to
        // load. That makes Load itself read the broken record Open Field and fail on it.
        WriteSymbols(cdf, "Application", "Find App", Symbols({"Application:", ">Application Find", "Open Field", "", "",
                                                              "NULL", "NULL"}));
        WriteSymbols(cdf, "Find", "Open Field", Symbols({"Find:Open Field", ">Find Field", "Find Field:", "X"}));
        WriteSymbols(cdf, "Toolbar", "Open Item", Symbols({"Toolbar:Open Item", ">Toolbar Item", "Toolbar Item:", "X"}));
        WriteSymbols(cdf, "Toolbar", "Odd Child", Symbols({"Toolbar:Odd Child", ">Screen View", "Screen View:", "NULL"}));
        WriteSymbols(cdf, "View", "Open Report", Symbols({"View:Open Report", ">View Report", "View Report:", "X"}));
        WriteSymbols(cdf, "Applet", "Open Toggle", Symbols({"Applet:Open Toggle", ">Applet Toggle", "Applet Toggle:", "X"}));
        WriteSymbols(cdf, "External Search Engine", "Open Pick View",
                     Symbols({"External Search Engine:Open Pick View", ">Search Engine Pick View", "Search Engine Pick View:", "X"}));
        // The unclosed child sits two levels down, inside join J. The message then names J, the
        // nearest record with a name, and not the component Open Join.
        WriteSymbols(cdf, "Business Component", "Open Join",
                     Symbols({"Business Component:Open Join", ">Join", "Join:J", ">Join Specification", "Join Specification:", "X"}));
        WriteSymbols(cdf, "Report", "Odd Sub Report", Symbols({"Report:Odd Sub Report", ">Sub Report", "Sub Report:", ">Report Field"}));
        WriteSymbols(cdf, "Import Object", "Open Column",
                     Symbols({"Import Object:", ">Import Source", "Import Source:S", ">Import Field Map", "Import Field Map:M",
                              ">Import Field Column", "Import Field Column:", "X"}));
        WriteSymbols(cdf, "Import Object", "Odd Map Child",
                     Symbols({"Import Object:", ">Import Source", "Import Source:S", ">Import Field Map", "Import Field Map:M",
                              ">Import Field", "Import Field:", "NULL"}));
        WriteSymbols(cdf, "Import Object", "Open Aux", Symbols({"Import Object:Open Aux", ">Import Aux Field", "Import Aux Field:", "X"}));
        WriteSymbols(cdf, "Import Object", "Open Key", Symbols({"Import Object:Open Key", ">Import Key Field", "Import Key Field:", "X"}));
        WriteSymbols(cdf, "Import Object", "Open Field", Symbols({"Import Object:Open Field", ">Import Field", "Import Field:", "X"}));
    });
    COVDefStore store;
    // The application's find is loaded with the application.
    EXPECT_EQ(store.Load(*Config("Find App"), nullptr, path), 27407);
    // Builds the expected text from the status and its parameters, so the test checks what the
    // loader passed on and not the wording of the message.
    EXPECT_EQ(storetest::FirstMessage(store), OVFormatMessage(27407, {"Find Field", "Open Field"}, 8));

    struct Case {
        std::function<uint16_t()> get;
        // The first parameter is a type and the second a name. For a child that is not closed the
        // type is the child's, as in "Toolbar Item"; for a child the record does not take, it is
        // the type of the record that refused it, as in "Toolbar". The name is that of the nearest
        // enclosing record that has one: the sub report has none, so the name of its report is
        // given.
        CStringArray parameters;
    };
    const Case cases[] = {
        {[&] { COVToolbarDef* d = nullptr; return store.GetToolbarDef("Open Item", d); }, {"Toolbar Item", "Open Item"}},
        {[&] { COVToolbarDef* d = nullptr; return store.GetToolbarDef("Odd Child", d); }, {"Toolbar", "Odd Child"}},
        {[&] { COVUdfView* d = nullptr; return store.GetViewDef("Open Report", d); }, {"View Report", "Open Report"}},
        {[&] { COVUdfFrame* d = nullptr; return store.GetFrameDef("Open Toggle", d); }, {"Applet Toggle", "Open Toggle"}},
        {[&] { COVExtSrchEngDef* d = nullptr; return store.GetExtSrchEngDef("Open Pick View", d); },
         {"Search Engine Pick View", "Open Pick View"}},
        {[&] { COVSqlBCDef* d = nullptr; return store.GetSqlBCDef("Open Join", d, 1); }, {"Join Specification", "J"}},
        {[&] { COVReportDef* d = nullptr; return store.GetReport("Odd Sub Report", d); }, {"Sub Report", "Odd Sub Report"}},
        {[&] { COVImportObjDef* d = nullptr; return store.GetImportObjDef("Open Column", d); }, {"Import Field Column", "M"}},
        {[&] { COVImportObjDef* d = nullptr; return store.GetImportObjDef("Odd Map Child", d); }, {"Import Field Map", "M"}},
        {[&] { COVImportObjDef* d = nullptr; return store.GetImportObjDef("Open Aux", d); }, {"Import Aux Field", "Open Aux"}},
        {[&] { COVImportObjDef* d = nullptr; return store.GetImportObjDef("Open Key", d); }, {"Import Key Field", "Open Key"}},
        {[&] { COVImportObjDef* d = nullptr; return store.GetImportObjDef("Open Field", d); }, {"Import Field", "Open Field"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters[0] + " " + c.parameters[1]);
        // The lookup has to come first: each failure leaves its message on the store, and the next
        // line compares the first message found there with the one for this case.
        EXPECT_EQ(c.get(), 27407);
        EXPECT_EQ(storetest::FirstMessage(store), OVFormatMessage(27407, c.parameters, 8));
    }
}

}  // namespace
