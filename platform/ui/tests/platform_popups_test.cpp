// The platform's own menu bar, popups and boxes keep their input: the input filter leaves windows
// the layer did not make to the platform, and only the user's close of a layer window becomes
// WM_CLOSE. The production modal loops run here (offscreen), answered from queued calls; a
// second queued call gets a test out of a loop that its answer did not end.
#include <gtest/gtest.h>

#include "platform/core/tests/pack_tables.h"
#include "platform/ui/edit.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/tests/frame_fixture.h"

namespace ovui::test {
namespace {

std::shared_ptr<Menu> fileMenu() {
    auto bar = Menu::createMenu();
    auto file = Menu::createPopupMenu();
    file->appendMenu(MF_STRING, 57600, "&New");
    file->appendMenu(MF_STRING, 57601, "&Open");
    bar->appendMenu(MF_POPUP, file, "&File");
    return bar;
}

class PlatformMenus : public ::testing::Test, public FrameFixture {};

TEST_F(PlatformMenus, AClickOnTheMenuBarOpensThePopupAndAClickThereRunsTheCommand) {
    frame.setMenu(fileMenu());
    frame.handles.command = 57601;
    env.clickMenuTitle(frame, 0);
    ASSERT_TRUE(Env::popupOpen());
    EXPECT_EQ(Env::popupItems(), (std::vector<std::string>{"&New (disabled)", "&Open"}));
    env.clickPopupItem(1);
    EXPECT_FALSE(Env::popupOpen());
    env.pump();
    EXPECT_EQ(journal, Journal{"main:command 57601"});
}

// The frame's status bar shows the highlighted item's prompt (its string up to the line break),
// nothing for a submenu's title, and the idle text once the menus close; a tracked popup tells its
// owner the same.
TEST_F(PlatformMenus, AHighlightedItemsPromptIsInTheStatusBarUntilTheMenuCloses) {
    std::string error;
    auto ui = ResourcePack::load("ENU", error);  // the idle text
    ASSERT_NE(ui, nullptr) << error;
    ov::test::EnteredPack common("cmnrespack.ENU");
    ASSERT_TRUE(common.ok()) << common.error();
    StatusBar status;
    ASSERT_TRUE(status.create(&frame));
    status.setIndicators({ID_SEPARATOR});
    frame.dockControlBar(&status, DockSide::Bottom);
    constexpr uint32_t kPrompted = 27602;  // "An upgrade is available for this installation:\n%1"
    auto bar = Menu::createMenu();
    auto file = Menu::createPopupMenu();
    file->appendMenu(MF_STRING, 57600, "&New");  // no string
    file->appendMenu(MF_STRING, kPrompted, "&Upgrade");
    file->appendMenu(MF_POPUP, Menu::createPopupMenu(), "&Recent");
    bar->appendMenu(MF_POPUP, file, "&File");
    frame.setMenu(bar);
    frame.handles.command = kPrompted;
    const std::string upgrade = "An upgrade is available for this installation:";
    status.setPaneText(0, "before");

    env.clickMenuTitle(frame, 0);
    ASSERT_TRUE(Env::popupOpen());
    EXPECT_EQ(status.getPaneText(0), "");  // the popup's own title has no prompt
    struct Step {
        int item;
        const char* pane;
        uint32_t tracked;
    };
    const Step steps[] = {
        {1, upgrade.c_str(), kPrompted},
        {2, "", 0},  // a submenu's title (which opens the submenu)
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.item);
        env.highlightPopupItem(step.item);
        EXPECT_EQ(status.getPaneText(0), step.pane);
        EXPECT_EQ(frame.trackedId(), step.tracked);
    }
    EXPECT_TRUE(Env::dismissPlatformWindows());
    env.pump();  // the close is told once no menu is open any more
    EXPECT_EQ(status.getPaneText(0), "Ready");
    EXPECT_EQ(frame.trackedId(), IDS_IDLEMESSAGE);

    // A tracked popup in the production loop: the owner hears the highlight and the close.
    ModalRunner::install(nullptr);
    auto popup = Menu::createPopupMenu();
    popup->appendMenu(MF_STRING, kPrompted, "&Upgrade");
    std::string shown;
    Env::whenLoopRuns([&] {
        env.highlightPopupItem(0);
        shown = status.getPaneText(0);
        Env::dismissPlatformWindows();
    });
    bool stuck = false;
    Env::whenLoopRuns([&stuck] { stuck = Env::dismissPlatformWindows(); });
    EXPECT_EQ(MenuService::track(popup, {20, 20}, &frame, TPM_RETURNCMD), 0u);
    EXPECT_FALSE(stuck);
    EXPECT_EQ(shown, upgrade);
    EXPECT_EQ(status.getPaneText(0), "Ready");
}

TEST_F(PlatformMenus, AMnemonicOpensItsMenuAndAltOrF10AloneTheFirstWithItsFirstItemHighlighted) {
    struct Case {
        const char* what;
        uint32_t vk, mods;
    };
    const Case cases[] = {{"Alt+F", 'F', kAlt}, {"F10", VK_F10, kNoMods}, {"Alt alone", VK_MENU, kNoMods}};
    auto bar = fileMenu();
    bar->appendMenu(MF_POPUP, Menu::createPopupMenu(), "&Window");
    frame.setMenu(bar);
    frame.handles.command = 57600;
    env.pump();  // the bar shows once the platform has laid it out
    NoteChild child(journal, "child");
    ASSERT_TRUE(child.make(&ws()));
    child.view.setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        env.key(c.vk, c.mods);
        EXPECT_EQ(Env::popupItems(), (std::vector<std::string>{"&New", "&Open (disabled)"}));
        EXPECT_EQ(Env::activeMenuTitle(frame), 0);
        env.key(VK_RETURN);
        env.pump();
        EXPECT_FALSE(Env::popupOpen());
        EXPECT_EQ(journal, Journal{"main:command 57600"});
        EXPECT_EQ(Window::focus(), &child.view);
    }
    // A letter that is no mnemonic, or Alt with another key between, opens nothing.
    env.key('Q', kAlt);
    env.keyDown(VK_MENU);
    env.key(VK_SHIFT);
    env.keyUp(VK_MENU);
    EXPECT_FALSE(Env::popupOpen());
}

// Alt and a letter that is no title's mnemonic asks the frame (WM_MENUCHAR): ignored beeps,
// closed does nothing, executed or selected opens the title at the answer's position.
TEST_F(PlatformMenus, ALetterThatIsNoMnemonicGoesToTheFramesMenuCharAnswer) {
    auto bar = fileMenu();
    auto window = Menu::createPopupMenu();
    window->appendMenu(MF_STRING, 57650, "&Cascade");
    bar->appendMenu(MF_POPUP, window, "&Window");
    frame.setMenu(bar);
    env.pump();
    struct Case {
        const char* what;
        std::optional<intptr_t> answer;
        int opened;  // the title open after, -1 none
        size_t beeps;
    };
    const Case cases[] = {
        {"the frame's own answer: ignored", std::nullopt, -1, 1},
        {"ignored", intptr_t(makeWParam(0, MNC_IGNORE)), -1, 1},
        {"closed", intptr_t(makeWParam(0, MNC_CLOSE)), -1, 0},
        {"executed: the second title", intptr_t(makeWParam(1, MNC_EXECUTE)), 1, 0},
        {"selected: the first title", intptr_t(makeWParam(0, MNC_SELECT)), 0, 0},
        {"a position past the titles", intptr_t(makeWParam(7, MNC_SELECT)), -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame.menuCharAnswer = c.answer;
        journal.clear();
        env.prompt.beeps.clear();
        env.key('Q', kAlt);
        EXPECT_EQ(journal, c.answer ? Journal{"main:menuchar q"} : Journal{});
        EXPECT_EQ(env.prompt.beeps.size(), c.beeps);
        EXPECT_EQ(Env::popupOpen() ? Env::activeMenuTitle(frame) : -1, c.opened);
        Env::dismissPlatformWindows();
        env.pump();
    }
    // A mnemonic asks nothing.
    frame.menuCharAnswer = intptr_t(makeWParam(0, MNC_CLOSE));
    journal.clear();
    env.key('W', kAlt);
    EXPECT_EQ(journal, Journal{});
    EXPECT_EQ(Env::activeMenuTitle(frame), 1);
    Env::dismissPlatformWindows();
}

TEST_F(PlatformMenus, AltAndALetterInAnEditOpensTheMenuAndTypesNothing) {
    frame.setMenu(fileMenu());
    frame.handles.command = 57600;
    env.pump();
    NoteChild child(journal, "child");
    ASSERT_TRUE(child.make(&ws()));
    Edit edit;
    ASSERT_TRUE(edit.create(WS_CHILD | WS_VISIBLE | WS_BORDER, {2, 2, 60, 20}, &child.view, 100));
    edit.setText("Utrecht");
    edit.setFocus();
    journal.clear();
    env.key('F', kAlt);
    EXPECT_EQ(Env::activeMenuTitle(frame), 0);
    env.key(VK_RETURN);
    env.pump();
    EXPECT_EQ(journal, Journal{"main:command 57600"});
    EXPECT_EQ(edit.text(), "Utrecht");
    // Without Alt the letter is typed.
    edit.setFocus();
    env.key('F');
    EXPECT_NE(edit.text(), "Utrecht");
}

TEST_F(PlatformMenus, ATrackedPopupWithAnOwnerTakesItsKeysAndItsLoopReturnsTheChoice) {
    ModalRunner::install(nullptr);
    NoteChild child(journal, "child");
    ASSERT_TRUE(child.make(&ws()));
    auto popup = Menu::createPopupMenu();
    popup->appendMenu(MF_STRING, 57632, "Cu&t");
    popup->appendMenu(MF_STRING, 57634, "&Copy");
    bool stuck = false;
    Env::whenLoopRuns([this] {
        env.key(VK_DOWN);
        env.key(VK_DOWN);
        env.key(VK_RETURN);
    });
    Env::whenLoopRuns([&stuck] { stuck = Env::dismissPlatformWindows(); });
    EXPECT_EQ(MenuService::track(popup, {200, 200}, &child.view, TPM_RETURNCMD), 57634u);
    EXPECT_FALSE(stuck);
}

TEST_F(PlatformMenus, AnOwnedMessageBoxAnswersAndItsOwnerSurvives) {
    struct Case {
        const char* what;
        std::function<void(Env&)> answer;
        int result;
    };
    const Case cases[] = {
        {"Return", [](Env& e) { e.key(VK_RETURN); }, IDOK},
        {"Escape", [](Env& e) { e.key(VK_ESCAPE); }, IDCANCEL},
        {"OK clicked", [](Env& e) { e.clickBoxButton(IDOK); }, IDOK},
        {"Cancel clicked", [](Env& e) { e.clickBoxButton(IDCANCEL); }, IDCANCEL},
    };
    Prompt::install(nullptr);
    ModalRunner::install(nullptr);
    const WindowId frameId = frame.id();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool stuck = false;
        bool wasOpen = false;
        Env::whenLoopRuns([&] {
            wasOpen = Env::boxOpen();
            c.answer(env);
        });
        Env::whenLoopRuns([&stuck] { stuck = Env::dismissPlatformWindows(); });
        EXPECT_EQ(Prompt::instance().messageBox(&frame, "Save the changes?", "Orvane", MB_OKCANCEL), c.result);
        EXPECT_TRUE(wasOpen);
        EXPECT_FALSE(stuck);
        env.pump();
        ASSERT_TRUE(Window::isWindow(frameId));
        EXPECT_TRUE(frame.isEnabled());
    }
    EXPECT_EQ(env.log().count(Log::Entry::Posted, WM_CLOSE), 0);
}

TEST_F(PlatformMenus, TheUsersCloseOfALayerWindowAsksItWithWmClose) {
    const WindowId frameId = frame.id();
    Env::userClose(frame);
    EXPECT_EQ(env.log().count(Log::Entry::Posted, WM_CLOSE), 1);
    env.pump();
    EXPECT_FALSE(Window::isWindow(frameId));
}

}  // namespace
}  // namespace ovui::test
