// The loaders of the application level: the configured application with its finds, toolbars,
// screen menu, page tabs and method menu; screens with their views; views; commands; toolbars;
// bitmap categories; and method menu items, which applets share.
#include "datamgr/repository/def_store.h"

#include <cstdio>
#include <utility>

#include "datamgr/repository/def_reading.h"
#include "datamgr/repository/repo_layout.h"
#include "platform/core/text.h"

namespace {

using defread::kBadChild;
using defread::kNoMessage;
using defread::OwnName;

// LoadView fails with this when the grid has three rows, the view names no merge rule and two or
// more different applets are placed.
constexpr uint16_t kSmallScreenRule = 27142;
constexpr uint16_t kMenuPositionTaken = 27144;
constexpr uint16_t kBadMenuPosition = 27167;
constexpr uint16_t kTooManyLevels = 27174;
constexpr uint16_t kNoMenuPosition = 27195;
constexpr uint16_t kNoMenuText = 27196;
// Notice.
constexpr uint16_t kViewDeclaredTwice = 27660;

// Both client words are compared exactly, case included. A Client Kind that is neither empty nor
// one of the two matches no client, and LoadScreen then leaves the view off the screen.
constexpr const char* kFullClientOnly = "Full Client Only";
constexpr const char* kThinClientOnly = "Thin Client Only";
// LoadView cuts this from the front of a title, so "Orvane - Accounts" is kept as "Accounts".
constexpr std::string_view kTitlePrefix = "Orvane - ";
// A menu position level beyond this is no position anybody writes.
constexpr long kMaxMenuLevel = 99999;

// The colour of a bitmap: "red green blue" in decimal; light grey for any other text.
uint32_t TransparentColor(const std::string& text) {
    int red = -1, green = -1, blue = -1;
    // Text after the third number is ignored, since sscanf stops once its three conversions are
    // done.
    if (std::sscanf(text.c_str(), "%d %d %d", &red, &green, &blue) != 3) return 0xC0C0C0;
    // One value out of range turns the whole colour light grey; nothing is clamped. "300 0 0"
    // gives 0xC0C0C0, not full red.
    auto inRange = [](int v) { return v >= 0 && v <= 255; };
    if (!inRange(red) || !inRange(green) || !inRange(blue)) return 0xC0C0C0;
    // Red goes into the lowest byte and blue into the third: "255 128 0" gives 255 + 256 * 128 =
    // 33023, which is 0x0080FF.
    return uint32_t(red) + 256u * uint32_t(green) + 65536u * uint32_t(blue);
}

}  // namespace

// --- Application ------------------------------------------------------------------------------

uint16_t COVDefStore::LoadApplication() {
    // The reading calls take no handle: OpenObj picks the object, and ReadRecord, NextChild and
    // ReadEndMarker carry on from wherever the reader stands. The lock therefore has to last for
    // the whole load, or another thread's OpenObj could move the reader between two children.
    COVMTLock fileLock(m_repositoryLock);
    if (uint16_t status = OpenObj(m_applicationName, "Application")) return status;

    // A Load that failed before may have filled the lists; records it made may still be held.
    m_appFindNames.clear();
    m_appToolbarNames.clear();
    m_screenMenuNames.clear();
    for (auto& tab : m_pageTabDefs) Retire(std::move(tab));
    m_pageTabDefs.clear();
    if (m_pMethodMenu) Retire(std::move(m_pMethodMenu));

    repo::Record app(LayoutOf("Application"));
    if (uint16_t status = ReadRecord(app)) return status;

    // Runs parallel to m_screenMenuNames: both get one entry for a Screen Menu Item, so index i
    // means the same item in each. CompleteApplication depends on that.
    std::vector<std::string> menuTexts;
    std::vector<std::pair<std::string, std::string>> tabs;  // tab text -> screen name
    std::string child;
    for (;;) {
        if (uint16_t status = NextChild(child)) return status;
        if (child == "NULL") break;
        // Handled ahead of the general path because LoadMethodMenuItem reads the record and its
        // end marker itself. Falling through would read a second record from the wrong place.
        if (child == "Application Method Menu Item") {
            if (uint16_t status = LoadAppMethodMenuItem()) return status;
            continue;
        }
        const repo::TypeLayout& layout = LayoutOf(child);
        // A child type that the Application layout does not accept ends the load before anything
        // of it is read.
        if (!repo::AcceptsChild(LayoutOf("Application"), child)) return Fail(kBadChild, {"Application", ""});
        repo::Record rec(layout);
        if (uint16_t status = ReadRecord(rec)) return status;
        std::string what;  // the name the end-marker message gives
        if (child == "Application Find") {
            what = rec.Text("Find");
            m_appFindNames.push_back(what);
        } else if (child == "Application Toolbar") {
            what = rec.Text("Toolbar");
            m_appToolbarNames.push_back(what);
        } else if (child == "Screen Menu Item") {
            what = rec.Text("Screen");
            m_screenMenuNames.push_back(what);
            menuTexts.push_back(rec.Text("Text"));
        } else if (child == "Page Tab") {
            auto tab = std::make_unique<COVPageTabDef>();
            tab->m_tabValue1 = rec.Text("Tab Value");
            tab->m_screenName = rec.Text("Screen");
            tab->m_tabText = rec.Text("Text");
            what = tab->m_screenName;
            // When two page tabs carry the same text, the later one's screen replaces the earlier
            // in tabs, while m_pageTabDefs keeps both. Tabs "Sales" to A and then "Sales" to B
            // leave the single pair "Sales" to B, in the first one's place.
            bool replaced = false;
            for (auto& pair : tabs)
                if (pair.first == tab->m_tabText) {
                    pair.second = tab->m_screenName;
                    replaced = true;
                }
            if (!replaced) tabs.emplace_back(tab->m_tabText, tab->m_screenName);
            m_pageTabDefs.push_back(std::move(tab));
        }
        // "Application Script": its one value is not used (the script is a binary object).
        if (!ReadEndMarker()) return Fail(kBadChild, {child, what});
    }
    // Screens are resolved only now, with the application read up to its closing "NULL". Up to
    // here just names and texts were gathered, so no other object had to be opened in the middle
    // of this one.
    return CompleteApplication(menuTexts, tabs);
}

// Turns the gathered names into linked definitions in four passes: menu texts onto screens,
// removal of views a thin client cannot show, building of the screen menu, and tab texts onto
// screens. The order matters. Fetching the menu screens comes first because loading a screen
// registers its views, and the menu is built after the removal so that it lists only what is left.
uint16_t COVDefStore::CompleteApplication(const std::vector<std::string>& menuTexts,
                                          const std::vector<std::pair<std::string, std::string>>& tabs) {
    // This must run before the thin client pass, which erases entries from m_screenMenuNames.
    // After an erase, index i would no longer pick the matching entry of menuTexts.
    for (size_t i = 0; i < m_screenMenuNames.size(); ++i) {
        COVUdfScreen* screen = nullptr;
        if (uint16_t status = GetScreenDef(m_screenMenuNames[i], screen)) return status;
        screen->m_menuText = i < menuTexts.size() ? menuTexts[i] : std::string();
    }

    if (m_bThinClient) {
        COVUdfView* view = nullptr;
        COVDefPos pos = 0;
        // A first argument of 1 starts the enumeration and 0 continues it; pos carries the place
        // between the calls.
        for (int more = EnumUdfViews(1, view, pos); more; more = EnumUdfViews(0, view, pos)) {
            // One unusable applet is enough to exclude the view: one that cannot be fetched, whose
            // class cannot be fetched, or whose class is marked as not available. Here a failed
            // fetch is an answer, not an error, so the load goes on and the message left behind is
            // cleared at the end.
            for (const std::string& appletName : view->m_appletNames) {
                COVUdfFrame* applet = nullptr;
                COVClassDef* cls = nullptr;
                if (GetFrameDef(appletName, applet) != 0 || GetClassDef(applet->m_className, cls) != 0 ||
                    !cls->m_available) {
                    ExcludeView(view->m_name);
                    break;
                }
            }
        }
        // The index moves on only when nothing was erased, because an erase brings the next entry
        // to the same index. With views A, B, C and B excluded, v stays at 1 after the erase and
        // meets C there.
        for (size_t i = 0; i < m_screenMenuNames.size();) {
            COVUdfScreen* screen = nullptr;
            if (uint16_t status = GetScreenDef(m_screenMenuNames[i], screen)) return status;
            for (size_t v = 0; v < screen->m_viewNames.size();) {
                if (!IsViewTCAccessible(screen->m_viewNames[v])) {
                    // m_viewNames and m_barItems are parallel, so the same index leaves both.
                    // Erasing from one alone would put every later caption on the wrong view.
                    screen->m_viewNames.erase(screen->m_viewNames.begin() + static_cast<std::ptrdiff_t>(v));
                    if (v < screen->m_barItems.size())
                        screen->m_barItems.erase(screen->m_barItems.begin() + static_cast<std::ptrdiff_t>(v));
                } else {
                    ++v;
                }
            }
            // A screen with no view left is dropped from the menu names, so the next pass builds
            // no entry for it.
            if (screen->m_viewNames.empty())
                m_screenMenuNames.erase(m_screenMenuNames.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
    }

    for (const std::string& screenName : m_screenMenuNames) {
        COVUdfScreen* screen = nullptr;
        if (uint16_t status = GetScreenDef(screenName, screen)) return status;
        auto item = std::make_unique<COVScreenMenuDef>();
        item->m_menuText = screen->m_menuText;
        item->m_screenName = screen->m_name;
        for (const std::string& viewName : screen->m_viewNames) {
            COVUdfView* view = nullptr;
            // A view that cannot be fetched, or that is kept out of the view menu, costs just its
            // own entry; the screen's other views are still listed.
            if (GetViewDef(viewName, view, 0) != 0 || !view->m_inViewMenu) continue;
            auto entry = std::make_unique<COVViewMenuDef>();
            entry->m_subMenuText = view->m_subMenuText;
            entry->m_menuText = view->m_menuText;
            // Takes the name under which the screen lists the view, which is also the name it was
            // fetched by, rather than the name in the view's own record.
            entry->m_viewName = viewName;
            entry->m_statusText = view->m_statusText;
            item->m_viewItems.push_back(std::move(entry));
        }
        m_screenMenuDefs.Insert(screenName, std::move(item));
    }

    // A tab may name a screen that is not in the screen menu, so screens are fetched again here,
    // and a failure still fails the application. If two tabs with different texts lead to one
    // screen, the screen keeps the later text.
    for (const auto& [tabText, screenName] : tabs) {
        COVUdfScreen* screen = nullptr;
        if (uint16_t status = GetScreenDef(screenName, screen)) return status;
        screen->m_tabText = tabText;
    }
    // Fetches of applets, classes and views that were allowed to fail above may have left a
    // message, which must not outlive a successful load.
    ClearErrorMsg();
    return 0;
}

// --- Method menus -------------------------------------------------------------------------------

uint16_t COVDefStore::LoadAppMethodMenuItem() {
    // The menu is made with the first item, so an application without method menu items keeps a
    // null m_pMethodMenu.
    if (!m_pMethodMenu) m_pMethodMenu = std::make_unique<COVUdfMenu>();
    return LoadMethodMenuItem(*m_pMethodMenu);
}

// Reads one item and adds it to menu; the application and the applets both come here, with the
// same record layout. The Position text is split into level numbers, so "2.10" is stored as levels
// 2 and 10 with m_levels at 2. The item is appended only after every check has passed, so a
// failure leaves the menu's items as they were.
uint16_t COVDefStore::LoadMethodMenuItem(COVUdfMenu& menu) {
    auto item = std::make_unique<COVUdfMenuItem>();
    repo::Record rec(LayoutOf("Application Method Menu Item"));
    if (uint16_t status = ReadRecord(rec)) return status;
    if (!ReadEndMarker()) return kNoMessage;
    item->m_text = rec.Text("Text");
    item->m_method = rec.Text("Method");
    const std::string& position = rec.Text("Position");
    // The text is checked before the position, so an item that has neither is reported for its
    // missing text.
    if (item->m_text.empty()) return Fail(kNoMenuText, {position});
    if (position.empty()) return Fail(kNoMenuPosition, {item->m_text});
    // Position "0" marks the title, not an item: its text becomes the menu's name and the item is
    // dropped. The comparison is exact, so "00" or "0 " goes on to the parser and fails there as a
    // level of zero.
    if (position == "0") {
        menu.m_name = item->m_text;
        return 0;
    }

    size_t i = 0;
    while (i < position.size() && ov::IsAsciiSpace(position[i])) ++i;
    int levels = 0;
    // Each round takes one run of digits as a level and then skips any dots and blanks behind it.
    // "1.2", "1 2" and "1. 2" therefore all give levels 1 and 2, and a dot at the end does no
    // harm. A dot at the start fails, because a round has to begin with a digit.
    while (i < position.size()) {
        // Tested before the level is parsed, so the write to m_position below stays inside its
        // kMaxLevels entries.
        if (levels == COVUdfMenuItem::kMaxLevels) return Fail(kTooManyLevels, {position, "5"});
        if (!ov::IsAsciiDigit(position[i])) return Fail(kBadMenuPosition, {position, item->m_text});
        long level = 0;
        while (i < position.size() && ov::IsAsciiDigit(position[i])) {
            level = level * 10 + (position[i] - '0');
            // Tested after each digit, so level cannot overflow however long the run is: it is at
            // most 99999 before a step and 999999 after it.
            if (level > kMaxMenuLevel) return Fail(kBadMenuPosition, {position, item->m_text});
            ++i;
        }
        if (level <= 0) return Fail(kBadMenuPosition, {position, item->m_text});
        item->m_position[levels++] = static_cast<int>(level);
        while (i < position.size() && (position[i] == '.' || ov::IsAsciiSpace(position[i]))) ++i;
    }
    // Blanks alone name no position.
    if (levels == 0) return Fail(kBadMenuPosition, {position, item->m_text});
    item->m_levels = levels;

    // Positions clash only when they have the same depth and agree on every level. "1" and "1.1"
    // can stand side by side; a second "1.1" fails, even if it is written "1 1", since the parsed
    // levels are compared and not the texts.
    for (const auto& other : menu.m_items) {
        if (!other) break;
        if (other->m_levels != levels) continue;
        bool same = true;
        for (int l = 0; l < levels; ++l) same = same && other->m_position[l] == item->m_position[l];
        if (same) return Fail(kMenuPositionTaken, {position, item->m_text});
    }
    // Items stay in the order they were read; nothing sorts them by position here.
    menu.m_items.push_back(std::move(item));
    return 0;
}

// --- Screens --------------------------------------------------------------------------------------

uint16_t COVDefStore::LoadScreen(const std::string& name, COVUdfScreen*& def) {
    // A screen registers the views it declares: the view lock too, behind the file lock.
    COVMTLock fileLock(m_repositoryLock);
    COVMTLock viewLock(m_viewLock);
    return defread::LoadNamedDef(*this, m_screenDefs, name, "Screen", def, OwnName::Noted,
                                 [&](const repo::Record& rec, COVUdfScreen& screen) -> uint16_t {
        screen.m_bitmapCategory = rec.Text("Bitmap Category");
        screen.m_defaultView = rec.Text("Default View");
        screen.m_helpId = rec.Number("Help Id", 0);
        screen.m_name = rec.Text("Name");
        screen.m_showAllViews = rec.Flag("Show All Views", 0);
        screen.m_title = rec.Text("Title");
        // The callback runs once for a Screen View child and has to consume it whole, its record
        // first and its end marker last, so that the next child can be found.
        return defread::ReadChildren(*this, "Screen View", {"Screen", name}, [&]() -> uint16_t {
            repo::Record entry(LayoutOf("Screen View"));
            if (uint16_t status = ReadRecord(entry)) return status;
            const std::string& viewName = entry.Text("View");
            const std::string& clientKind = entry.Text("Client Kind");
            // Done before the test of rows below, so on a thin client a view meant for the full
            // client is excluded even if this screen would not have shown it.
            if (m_bThinClient && clientKind == kFullClientOnly) ExcludeView(viewName);
            // The height of the grid decides which flag counts: Show In Three Rows at 3, Show In
            // Four Rows at 4. At any other height the screen lists no view.
            bool rows = (m_maxYSectors == 3 && entry.Flag("Show In Three Rows", 0)) ||
                        (m_maxYSectors == 4 && entry.Flag("Show In Four Rows", 0));
            // An empty Client Kind means both clients.
            bool client = clientKind.empty() || (clientKind == kThinClientOnly && m_bThinClient) ||
                          (clientKind == kFullClientOnly && !m_bThinClient);
            if (rows && client) {
                auto bar = std::make_unique<COVViewbarItemDef>();
                bar->m_caption = entry.Text("Bar Text");
                bar->m_text2 = entry.Text("Bar Text 2");
                bar->m_busObjName = entry.Text("Business Object");

                // Three cases follow: a view not yet registered gets a record from the screen's
                // texts, one registered without a screen is given them, and one that belongs to
                // another screen keeps what it has. In each case the view still goes into this
                // screen's lists.
                COVUdfView* known = m_viewDefs.Find(viewName);
                if (!known) {
                    auto view = std::make_unique<COVUdfView>();
                    view->m_name = viewName;
                    view->m_busObjName = entry.Text("Business Object");
                    view->m_statusText = entry.Text("Status Text");
                    view->m_inViewMenu = entry.Flag("In View Menu", view->m_inViewMenu);
                    view->m_screenViewText1 = entry.Text("Screen View Text");
                    view->m_subMenuText = entry.Text("Sub Menu Text");
                    view->m_barText2 = entry.Text("Bar Text 2");
                    view->m_menuText = entry.Text("Menu Text");
                    view->m_barText = entry.Text("Bar Text");
                    view->m_screenName = name;
                    // The View object itself has not been read at this point. LoadView can later
                    // be handed this record to complete, and it fills it in place, so pointers to
                    // it stay good.
                    m_viewDefs.Insert(viewName, std::move(view));
                } else if (known->m_screenName.empty()) {
                    // Loaded on its own before its screen: it takes the screen's texts, and keeps
                    // its own values where it has them.
                    known->m_screenViewText1 = entry.Text("Screen View Text");
                    known->m_subMenuText = entry.Text("Sub Menu Text");
                    known->m_barText2 = entry.Text("Bar Text 2");
                    known->m_menuText = entry.Text("Menu Text");
                    known->m_barText = entry.Text("Bar Text");
                    known->m_screenName = name;
                } else if (known->m_screenName != name) {
                    // Others may hold the first record: it stays, the second declaration is reported.
                    AddLoadNotice(kViewDeclaredTwice, {viewName, known->m_screenName, name});
                }
                // Both lists grow together, which keeps the bar item at index i with the view at
                // index i. CompleteApplication erases from them by a common index.
                screen.m_viewNames.push_back(viewName);
                screen.m_barItems.push_back(std::move(bar));
            }
            // Read for views left out above as well; skipping it would leave the reader inside
            // this child.
            if (!ReadEndMarker()) return Fail(kBadChild, {"Screen View", viewName});
            return 0;
        });
    });
}

// --- Views ----------------------------------------------------------------------------------------

uint16_t COVDefStore::LoadView(const std::string& name, COVUdfView*& def, int complete) {
    COVMTLock fileLock(m_repositoryLock);
    // With complete set, def comes in as the record to fill; without it, def is purely a result
    // and is null after a failure. If complete is set but def is null, the view is loaded as a new
    // one and registered.
    COVUdfView* target = complete ? def : nullptr;
    if (!complete) def = nullptr;
    if (uint16_t status = OpenObj(name, "View")) return status;

    // Read into a record of its own, so a failure leaves a partly loaded target as it was.
    auto view = std::make_unique<COVUdfView>();
    // These values serve as the defaults for flags and numbers read below, so that, for example,
    // the In View Menu setting given by the screen is not lost when the view's record has none.
    if (target) {
        view->m_inViewMenu = target->m_inViewMenu;
        view->m_adminMode = target->m_adminMode;
        view->m_helpId = target->m_helpId;
        view->m_leftColumnWidth = target->m_leftColumnWidth;
    }
    repo::Record rec(LayoutOf("View"));
    if (uint16_t status = ReadRecord(rec)) return status;
    view->m_adminMode = rec.Flag("Admin Mode", view->m_adminMode);
    view->m_viewText2 = rec.Text("View Text 2");
    view->m_busObjName = rec.Text("Business Object");
    view->m_smallScreenMerge = rec.Text("Small Screen Merge");
    view->m_helpId = rec.Number("Help Id", 0);
    view->m_name = rec.Text("Name");
    view->m_inViewMenu = rec.Flag("In View Menu", view->m_inViewMenu);
    CStringArray sectors;
    // All eight are kept, empty ones too, because the index of a sector is its place in the grid.
    for (int s = 0; s < 8; ++s) sectors.push_back(rec.Text("Sector " + std::to_string(s)));
    view->m_statusText = rec.Text("Status Text");
    view->m_threadApplet = rec.Text("Thread Applet");
    view->m_threadField = rec.Text("Thread Field");
    view->m_threadTitle = rec.Text("Thread Title");
    view->m_title = rec.Text("Title");
    // The prefix is removed once at most. The substr is safe for shorter titles, as it starts at 0
    // and simply returns what there is.
    if (std::string_view(view->m_title).substr(0, kTitlePrefix.size()) == kTitlePrefix)
        view->m_title.erase(0, kTitlePrefix.size());
    view->m_leftColumnWidth = rec.Number("Left Column Width", view->m_leftColumnWidth);
    view->m_visibilityApplet = rec.Text("Visibility Applet");
    view->m_visibility = defread::VisibilityCode(rec.Text("Visibility"));

    // Only names are gathered while children are read; the reports are fetched after the closing
    // "NULL", so that fetching one cannot disturb the reading of this view.
    CStringArray reportNames;
    std::string child;
    for (;;) {
        if (uint16_t status = NextChild(child)) return status;
        if (child == "NULL") break;
        if (child == "View Layout") {
            repo::Record layoutRec(LayoutOf("View Layout"));
            if (uint16_t status = ReadRecord(layoutRec)) return status;
            COVLayoutDef layout;
            layout.m_name = layoutRec.Text("Name");
            for (int s = 0; s < 8; ++s) layout.m_items.push_back(layoutRec.Text("Sector " + std::to_string(s)));
            if (!ReadEndMarker()) return Fail(kBadChild, {"View Layout", layout.m_name});
        } else if (child == "View Report") {
            repo::Record reportRec(LayoutOf("View Report"));
            if (uint16_t status = ReadRecord(reportRec)) return status;
            if (!reportRec.Text("Report").empty()) reportNames.push_back(reportRec.Text("Report"));
            if (!ReadEndMarker()) return Fail(kBadChild, {"View Report", view->m_name});
        } else {
            return kNoMessage;
        }
    }

    // A three-row grid drops one pair of sectors, the higher index first.
    if (m_maxYSectors == 3) {
        static constexpr struct {
            const char* rule;
            int high, low;
        } kMerges[] = {{"3and7", 7, 3}, {"2and6", 6, 2}, {"1and5", 5, 1}, {"0and4", 4, 0}};
        // Taking out a pair turns two columns of four into two columns of three. "2and6" leaves 0,
        // 1, 3 in the left column and 4, 5, 7 in the right. Erasing the lower index first would
        // shift the higher one down by one, and the wrong sector would go.
        for (const auto& merge : kMerges)
            if (ov::EqualsNoCase(view->m_smallScreenMerge, merge.rule)) {
                sectors.erase(sectors.begin() + merge.high);
                sectors.erase(sectors.begin() + merge.low);
                break;
            }
    }

    for (const std::string& reportName : reportNames) {
        COVReportDef* report = nullptr;
        // A report that cannot be fetched is left out and does not fail the view.
        if (GetReport(reportName, report) == 0 && report) view->m_reports.push_back(report);
    }

    // Without a positive row count the grid is taken to have four rows.
    const int rows = m_maxYSectors > 0 ? m_maxYSectors : 4;
    // An applet named in several sectors is placed once, in a rectangle from its first sector to
    // its last. The sectors count down the left column and then down the right one. With four
    // rows, an applet in sectors 1 and 6 gets top 1, left 0, bottom 2, right 1; the bounds are
    // grid cells and include the last one.
    for (size_t i = 0; i < sectors.size(); ++i) {
        const std::string& applet = sectors[i];
        if (applet.empty()) continue;
        bool placed = false;
        for (const std::string& known : view->m_appletNames) placed = placed || known == applet;
        if (placed) continue;
        // j ends at the last sector with this applet. Sectors in between are not looked at, so an
        // applet in 0 and 2 also spans 1.
        size_t j = i;
        for (size_t k = i + 1; k < sectors.size(); ++k)
            if (sectors[k] == applet) j = k;
        const int si = static_cast<int>(i), sj = static_cast<int>(j);
        auto rect = std::make_unique<OVRect>();
        rect->top = si < rows ? si : si - rows;
        rect->left = si / rows;
        rect->bottom = sj < rows ? sj : sj - rows;
        rect->right = sj / rows;
        view->m_appletNames.push_back(applet);
        view->m_appletRects.push_back(std::move(rect));
    }
    // Counts different applets, so a single applet spread over several sectors passes. The check
    // comes before anything is copied to target, which therefore stays unchanged when it fails.
    if (m_maxYSectors == 3 && view->m_smallScreenMerge.empty() && view->m_appletNames.size() >= 2)
        return Fail(kSmallScreenRule);

    defread::NoteOwnName(*this, "View", name, view->m_name);
    if (target) {
        // The view's own values win; the screen's texts stay.
        target->m_adminMode = view->m_adminMode;
        target->m_viewText2 = std::move(view->m_viewText2);
        target->m_inViewMenu = view->m_inViewMenu;
        // Copied even when empty, so a business object or status text that the screen gave is
        // replaced by the view's blank. The texts that come from the screen alone, such as
        // m_menuText and m_barText, are not touched.
        target->m_busObjName = std::move(view->m_busObjName);
        target->m_name = std::move(view->m_name);
        target->m_statusText = std::move(view->m_statusText);
        target->m_title = std::move(view->m_title);
        target->m_smallScreenMerge = std::move(view->m_smallScreenMerge);
        target->m_appletNames = std::move(view->m_appletNames);
        target->m_appletRects = std::move(view->m_appletRects);
        target->m_reports = std::move(view->m_reports);
        target->m_threadField = std::move(view->m_threadField);
        target->m_threadApplet = std::move(view->m_threadApplet);
        target->m_threadTitle = std::move(view->m_threadTitle);
        target->m_helpId = view->m_helpId;
        target->m_leftColumnWidth = view->m_leftColumnWidth;
        target->m_visibilityApplet = std::move(view->m_visibilityApplet);
        target->m_visibility = view->m_visibility;
        target->m_complete = 1;
        def = target;
    } else {
        // Registered under the name it was asked for, which need not be the name in its record.
        view->m_complete = 1;
        def = m_viewDefs.Insert(name, std::move(view));
    }
    ClearErrorMsg();
    return 0;
}

// --- Commands and toolbars -------------------------------------------------------------------------

uint16_t COVDefStore::LoadCommand(const std::string& name, COVCommandDef*& def) {
    // A command's record has no name of its own.
    return defread::LoadNamedDef(*this, m_commandDefs, name, "Command", def, OwnName::Ignored,
                                 [&name](const repo::Record& rec, COVCommandDef& command) -> uint16_t {
        command.m_name = name;
        command.m_bitmap = rec.Text("Bitmap");
        command.m_target = rec.Text("Target");
        command.m_cmdText3 = rec.Text("Command Text 3");
        command.m_cmdText4 = rec.Text("Command Text 4");
        command.m_method = rec.Text("Method");
        command.m_cmdText6 = rec.Text("Command Text 6");
        command.m_cmdText7 = rec.Text("Command Text 7");
        command.m_cmdText8 = rec.Text("Command Text 8");
        command.m_tooltip = rec.Text("Tooltip");
        return 0;
    });
}

// Items are stored as command names in the order read. The commands are not looked up here, so a
// toolbar loads even if a command it names cannot be.
uint16_t COVDefStore::LoadToolbar(const std::string& name, COVToolbarDef*& def) {
    return defread::LoadNamedDef(*this, m_toolbarDefs, name, "Toolbar", def, OwnName::Ignored,
                                 [&](const repo::Record& rec, COVToolbarDef& toolbar) -> uint16_t {
        toolbar.m_displayName = rec.Text("Display Name");
        toolbar.m_name = rec.Text("Name");
        return defread::ReadLeafChildren(
            *this, "Toolbar Item", {"Toolbar", name}, {"Toolbar Item", name},
            [&](const repo::Record& item) { toolbar.m_items.push_back(item.Text("Command")); });
    });
}

namespace {

// Loads every object of a type once, in the reader's order, through load (which registers);
// skips names already registered. The first failure ends the step.
template <class Map, class Def, class LoadFn>
uint16_t LoadAll(COVCdf* cdf, const char* typeName, Map& map, Def* /*tag*/, LoadFn&& load) {
    for (const std::string& n : defread::ObjectNamesOf(cdf, typeName)) {
        // This also lets a call after a failure pick up where the earlier one stopped, without
        // loading a name twice.
        if (map.Find(n)) continue;
        Def* def = nullptr;
        if (uint16_t status = load(n, def)) return status;
    }
    return 0;
}

}  // namespace

uint16_t COVDefStore::LoadAllCommands() {
    // The file lock comes first and the list's own lock second, the order LoadScreen uses too.
    // Taking them the other way round in one place could deadlock two threads.
    COVMTLock fileLock(m_repositoryLock);
    COVMTLock lock(m_commandLock);
    // The null pointer is there only to give LoadAll the definition type; its value is not used.
    return LoadAll(m_pCdf.get(), "Command", m_commandDefs, static_cast<COVCommandDef*>(nullptr),
                   [this](const std::string& n, COVCommandDef*& d) { return LoadCommand(n, d); });
}

uint16_t COVDefStore::LoadAllToolbars() {
    COVMTLock fileLock(m_repositoryLock);
    COVMTLock lock(m_toolbarLock);
    return LoadAll(m_pCdf.get(), "Toolbar", m_toolbarDefs, static_cast<COVToolbarDef*>(nullptr),
                   [this](const std::string& n, COVToolbarDef*& d) { return LoadToolbar(n, d); });
}

// --- Bitmap categories -------------------------------------------------------------------------------

uint16_t COVDefStore::LoadBitmapCategory(const std::string& name, COVBitmapCategoryDef*& def) {
    return defread::LoadNamedDef(*this, m_bitmapCategoryDefs, name, "Bitmap Category", def, OwnName::Noted,
                                 [&](const repo::Record& rec, COVBitmapCategoryDef& category) -> uint16_t {
        category.m_name = rec.Text("Name");
        category.m_categoryFlag = rec.Flag("Category Flag", 0);
        const CStringArray badChild{"Bitmap Category", name};
        return defread::ReadLeafChildren(*this, "Bitmap", badChild, badChild, [&](const repo::Record& entry) {
            auto bitmap = std::make_unique<COVBitmapDef>();
            bitmap->m_blobName = entry.Text("Blob");
            bitmap->m_name = entry.Text("Name");
            const std::string& color = entry.Text("Transparent Color");
            // An empty text means no transparent colour, and the white stored with it is only a
            // filler. A text that is present but unreadable still sets the flag, with light grey
            // as the colour.
            bitmap->m_hasTransparentColor = color.empty() ? 0 : 1;
            bitmap->m_transparentColor = color.empty() ? 0xFFFFFF : TransparentColor(color);
            std::string key = bitmap->m_name;
            // Bitmaps are keyed by name within the category, so a second one with the same name
            // replaces the first.
            category.m_bitmaps[key] = std::move(bitmap);
        });
    });
}
