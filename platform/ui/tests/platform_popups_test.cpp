// The platform's own menu bar, popups and boxes keep their input: the input filter leaves windows
// the layer did not make to the platform, and only the user's close of a layer window becomes
// WM_CLOSE. The production modal loops run here (offscreen), answered from queued calls; a
// second queued call gets a test out of a loop that its answer did not end.
#include <gtest/gtest.h>

#include "platform/ui/edit.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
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
