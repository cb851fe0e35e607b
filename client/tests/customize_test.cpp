// The toolbar customisation sheet over the live toolbars of the client fixture: buttons dragged
// with the mouse (moved, or copied with Ctrl), Reset, the layouts closing writes and the next start
// reads, the remembered page, the options and the sheet without the commands page.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/customize_sheet.h"
#include "client/tests/client_fixture.h"
#include "platform/core/tests/test_paths.h"
#include "platform/ui/button.h"
#include "platform/ui/colors.h"
#include "platform/ui/list_box.h"
#include "platform/ui/system.h"
#include "platform/ui/workspace.h"
#include "objmgr/buscomp/bus_comp.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/toolbar.h"
#include "uiframe/shell/toolbar_builder.h"

namespace client::test {
namespace {

constexpr uint32_t kCmdCustomize = 15391;

std::vector<std::string> Items(const COVToolBar& bar) {
    std::vector<std::string> items;
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
        const COVToolBarBtn* b = bar.GetButton(i);
        items.push_back(b->IsSeparator() ? "|" : b->m_strCommand);
    }
    return items;
}

ovui::Point Centre(const ovui::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class Customize : public ClientTest {
protected:
    // Command 15391 with what the test does while the sheet is open; false when it did not open.
    bool WithSheet(const std::function<void(COVCustomizeSheet&)>& act) {
        bool opened = false;
        env.modal.answer(ovui::ModalKind::Dialog, "PropertySheet", [&](ovui::ModalRequest& r) -> intptr_t {
            opened = true;
            auto& sheet = *static_cast<COVCustomizeSheet*>(r.window);
            act(sheet);
            if (sheet.inModalLoop() && sheet.id()) sheet.sendMessage(ovui::WM_CLOSE);
            return 0;
        });
        Main()->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(kCmdCustomize, 0));
        return opened;
    }
    COVToolBar& Bar(const std::string& name) {
        for (COVToolBar* bar : Main()->m_toolbars)
            if (bar->GetName() == name) return *bar;
        ADD_FAILURE() << name;
        return *Main()->m_toolbars[0];
    }
    // A press on the button, the pointer to the point of the window, the release there.
    void Drag(COVToolBar& from, int index, ovui::Window& to, ovui::Point point, uint32_t mods = 0) {
        const ovui::Point start = Centre(from.GetButton(index)->m_rect);
        env.press(from, start, false, mods);
        env.move(to, point, mods);
        env.release(to, point, false, mods);
        env.advance(1000);  // no double click next
    }
    // A point of the toolbar at which a drop takes index.
    ovui::Point DropPoint(COVToolBar& bar, int index) {
        const ovui::Rect r = bar.GetButton(index)->m_rect;
        return {r.left + 1, (r.top + r.bottom) / 2};
    }
};

TEST_F(Customize, DragsMoveCopyAndKeepButtonsOnTheLiveToolbars) {
    ASSERT_EQ(StartLoggedOn(), 1);
    COVToolBar& alpha = Bar("Alpha");
    COVToolBar& beta = Bar("Beta");
    ASSERT_EQ(Items(alpha), (std::vector<std::string>{"Copy", "|", "Greet One"}));
    ASSERT_TRUE(WithSheet([&](COVCustomizeSheet& sheet) {
        EXPECT_EQ(sheet.getPageCount(), 3);
        EXPECT_TRUE(alpha.IsCustomizing());
        // On its own place (its index or the one after it): nothing changes.
        for (int place : {0, 1}) {
            SCOPED_TRACE(place);
            Drag(alpha, 0, alpha, DropPoint(alpha, place));
            EXPECT_EQ(Items(alpha), (std::vector<std::string>{"Copy", "|", "Greet One"}));
            EXPECT_EQ(sheet.IsChanged(), 0);
        }
        ovui::Window& workspace = *Main()->clientArea();
        // Copied (Ctrl) over no toolbar: kept; moved there: removed.
        Drag(alpha, 2, workspace, {60, 60}, ovui::test::kCtrl);
        EXPECT_EQ(Items(alpha), (std::vector<std::string>{"Copy", "|", "Greet One"}));
        EXPECT_EQ(sheet.IsChanged(), 0);
        Drag(alpha, 2, workspace, {60, 60});
        EXPECT_EQ(Items(alpha), (std::vector<std::string>{"Copy", "|"}));
        EXPECT_EQ(sheet.IsChanged(), 1);
        // A moved separator stays a separator on the toolbar it went to; a copied button is new there.
        Drag(alpha, 1, beta, DropPoint(beta, 0));
        EXPECT_EQ(Items(alpha), (std::vector<std::string>{"Copy"}));
        EXPECT_EQ(Items(beta), (std::vector<std::string>{"|", "Greet Two"}));
        Drag(alpha, 0, beta, DropPoint(beta, 0), ovui::test::kCtrl);
        EXPECT_EQ(Items(alpha), (std::vector<std::string>{"Copy"}));
        EXPECT_EQ(Items(beta), (std::vector<std::string>{"Copy", "|", "Greet Two"}));
        EXPECT_EQ(beta.GetButton(0)->m_nID, alpha.GetButton(0)->m_nID);
        EXPECT_EQ(sheet.m_pSourceBar, nullptr);
        EXPECT_EQ(ovui::Window::capture(), nullptr);
    }));
    EXPECT_FALSE(alpha.IsCustomizing());
    EXPECT_EQ(Main()->m_bCustomizing, 0);
}

TEST_F(Customize, APaletteCommandDraggedOntoAToolbarIsInsertedThereAndNowhereElse) {
    ASSERT_EQ(StartLoggedOn(), 1);
    COVToolBar& alpha = Bar("Alpha");
    ASSERT_TRUE(WithSheet([&](COVCustomizeSheet& sheet) {
        ASSERT_TRUE(sheet.setActivePage(1));
        auto* page = static_cast<COVCommandsPage*>(sheet.getActivePage());
        auto* categories = dynamic_cast<ovui::ListBox*>(page->getDlgItem(COVCommandsPage::kCategoryList));
        ASSERT_NE(categories, nullptr);
        EXPECT_EQ(categories->getCount(), 2);  // all commands, and those without a category
        COVCommandIconList* palette = page->GetPalette();
        ASSERT_NE(palette, nullptr);
        const int row = palette->findStringExact(-1, "Greet Three");
        ASSERT_GE(row, 0);
        palette->setTopIndex(row);
        const ovui::Point from = Centre(palette->getItemRect(row));
        // Dropped over no toolbar: nothing changes.
        env.press(*palette, from);
        env.move(*Main()->clientArea(), {60, 60});
        env.release(*Main()->clientArea(), {60, 60});
        env.advance(1000);
        EXPECT_EQ(Items(alpha), (std::vector<std::string>{"Copy", "|", "Greet One"}));
        EXPECT_EQ(sheet.IsChanged(), 0);
        // Dropped on Alpha before its first button.
        env.press(*palette, from);
        EXPECT_EQ(palette->m_nDragItem, row);
        EXPECT_EQ(ovui::Window::capture(), palette);
        env.move(alpha, DropPoint(alpha, 0));
        env.release(alpha, DropPoint(alpha, 0));
        EXPECT_EQ(Items(alpha), (std::vector<std::string>{"Greet Three", "Copy", "|", "Greet One"}));
        EXPECT_EQ(sheet.IsChanged(), 1);
        EXPECT_EQ(alpha.GetDropIndexShown(), -1);
    }));
}

TEST_F(Customize, ClosingAfterChangesStoresTheLayoutsThatTheNextStartBuilds) {
    ASSERT_EQ(StartLoggedOn(), 1);
    // Closing without a change writes nothing.
    ASSERT_TRUE(WithSheet([](COVCustomizeSheet&) {}));
    COVPrfToolbar* saved = nullptr;
    EXPECT_EQ(Mgr()->GetPrefs()->GetToolbarByName("Alpha", saved), 0);
    EXPECT_FALSE(Mgr()->m_pModel->IsPrefsDirty());
    ASSERT_TRUE(WithSheet([&](COVCustomizeSheet&) {
        Drag(Bar("Alpha"), 2, *Main()->clientArea(), {60, 60});
        Drag(Bar("Gamma"), 0, Bar("Beta"), DropPoint(Bar("Beta"), 0));
    }));
    ASSERT_EQ(Mgr()->GetPrefs()->GetToolbarByName("Alpha", saved), 1);
    std::unique_ptr<COVPrfToolbar> layout(saved);
    EXPECT_EQ(layout->m_commands, (std::vector<std::string>{"Copy", "----"}));
    EXPECT_EQ(layout->m_bShown, 1);
    Stop();
    ASSERT_EQ(StartLoggedOn(), 1);
    EXPECT_EQ(Items(Bar("Alpha")), (std::vector<std::string>{"Copy", "|"}));
    EXPECT_EQ(Items(Bar("Beta")), (std::vector<std::string>{"Greet Three", "Greet Two"}));
    EXPECT_EQ(Items(Bar("Gamma")), (std::vector<std::string>{}));
}

TEST_F(Customize, ResetRestoresTheDefinitionsAndKeepsAToolbarWithoutOne) {
    ASSERT_EQ(StartLoggedOn(), 1);
    // A toolbar of no repository definition.
    std::unique_ptr<COVToolBar> loose = OVNewToolBar("Loose", Mgr());
    ASSERT_TRUE(loose->Create(Main(), 59450));
    loose->AddSeparator();
    Main()->m_toolbars.push_back(loose.get());
    ASSERT_TRUE(WithSheet([&](COVCustomizeSheet& sheet) {
        Drag(Bar("Alpha"), 0, *Main()->clientArea(), {60, 60});
        Drag(Bar("Gamma"), 0, Bar("Beta"), DropPoint(Bar("Beta"), 0));
        ASSERT_EQ(sheet.IsChanged(), 1);
        ASSERT_TRUE(sheet.setActivePage(0));
        auto* page = static_cast<COVToolbarsPage*>(sheet.getActivePage());
        ovui::Window* reset = page->getDlgItem(COVToolbarsPage::kReset);
        ASSERT_TRUE(reset && reset->isEnabled());
        env.click(*reset, {4, 4});
        EXPECT_EQ(sheet.IsChanged(), 0);
        EXPECT_FALSE(reset->isEnabled());
    }));
    EXPECT_EQ(Items(Bar("Alpha")), (std::vector<std::string>{"Copy", "|", "Greet One"}));
    EXPECT_EQ(Items(Bar("Beta")), (std::vector<std::string>{"Greet Two"}));
    EXPECT_EQ(Items(Bar("Gamma")), (std::vector<std::string>{"Greet Three"}));
    EXPECT_EQ(Items(*loose), (std::vector<std::string>{"|"}));
    // After the Reset and no further change the saved layouts stay dropped.
    COVPrfToolbar* saved = nullptr;
    EXPECT_EQ(Mgr()->GetPrefs()->GetToolbarByName("Alpha", saved), 0);
    Main()->m_toolbars.pop_back();
    loose->DetachFrameMgr();
    loose->destroy();
}

TEST_F(Customize, TheSheetReopensOnItsLastPageAndLargeButtonsDoubleThePictures) {
    ASSERT_EQ(StartLoggedOn(), 1);
    COVCustomizeSheet::s_nLastPage = 0;
    COVToolBarBtn* copy = Bar("Alpha").GetButton(0);
    const int width = copy->m_nImageWidth, height = copy->m_nImageHeight;
    ASSERT_TRUE(WithSheet([&](COVCustomizeSheet& sheet) {
        EXPECT_EQ(sheet.getActiveIndex(), 0);
        ASSERT_TRUE(sheet.setActivePage(2));
        auto* page = static_cast<ovui::Dialog*>(sheet.getActivePage());
        env.click(*page->getDlgItem(COVToolbarOptionsPage::kLargeButtons), {4, 4});
        // The picture of the open sheet: the active tab's raised top edge, the page's face.
        const ovui::test::Picture p = ovui::test::Env::render(sheet);
        const ovui::Point origin = sheet.clientToScreen(ovui::Point{0, 0});
        const int dx = origin.x - sheet.windowRect().left, dy = origin.y - sheet.windowRect().top;
        const ovui::Rect tab = sheet.tabRect(2), place = sheet.pageRect();
        EXPECT_EQ(p.pixel(dx + tab.left + 6, dy + tab.top), ovui::System::sysColor(ovui::COLOR_3DLIGHT));
        EXPECT_EQ(p.pixel(dx + place.right - 4, dy + place.bottom - 4), ovui::System::sysColor(ovui::COLOR_BTNFACE));
        std::string error;
        EXPECT_TRUE(p.savePng(ov::test::PicturesDir() + "/client-customize.png", error)) << error;
    }));
    EXPECT_EQ(Bar("Alpha").GetZoomFactor(), 2);
    copy = Bar("Alpha").GetButton(0);
    EXPECT_EQ(copy->m_nImageWidth, 2 * width);
    EXPECT_EQ(copy->m_nImageHeight, 2 * height);
    EXPECT_EQ(Mgr()->GetPrefs()->GetLargeButtons(), 1);
    ASSERT_TRUE(WithSheet([&](COVCustomizeSheet& sheet) { EXPECT_EQ(sheet.getActiveIndex(), 2); }));
    COVCustomizeSheet::s_nLastPage = 0;
}

TEST_F(Customize, WithoutCustomizeCommandsTwoPagesAndTheWholeWindowDisabled) {
    ASSERT_EQ(StartLoggedOn(), 1);
    config->m_bEnableCustomizeCommands = 0;
    std::vector<ovui::Window*> enabledBefore;
    for (ovui::Window* child : Main()->children())
        if (child->isEnabled()) enabledBefore.push_back(child);
    ASSERT_FALSE(enabledBefore.empty());
    ASSERT_TRUE(WithSheet([&](COVCustomizeSheet& sheet) {
        EXPECT_EQ(sheet.getPageCount(), 2);
        EXPECT_EQ(Main()->m_bCustomizing, 1);
        for (ovui::Window* child : Main()->children()) EXPECT_FALSE(child->isEnabled()) << child->controlId();
        EXPECT_FALSE(Bar("Alpha").IsCustomizing());
        EXPECT_EQ(sheet.DisabledWindows().size(), enabledBefore.size());
    }));
    for (ovui::Window* child : enabledBefore) EXPECT_TRUE(child->isEnabled()) << child->controlId();
    EXPECT_EQ(Main()->m_bCustomizing, 0);
}

// Changes of the active applet that cannot be posted end the command: its error is shown and
// no sheet opens; once they can be, the sheet opens.
TEST_F(Customize, ChangesThatCannotBePostedEndTheCommand) {
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    ASSERT_EQ(Mgr()->BuildView("Account List View", BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr), 1);
    env.pump();
    COVFrame* applet = Mgr()->GetActiveFrame();
    ASSERT_NE(applet, nullptr);
    // The name is required: the record cannot be written without it.
    ASSERT_EQ(applet->GetBusComp()->SetFieldValue("Name", "", 0, 0), 0);
    const size_t shown = errors.size();
    EXPECT_FALSE(WithSheet([](COVCustomizeSheet&) {}));
    EXPECT_EQ(errors.size(), shown + 1);
    ASSERT_EQ(applet->GetBusComp()->SetFieldValue("Name", "Harbour Supplies Two", 0, 0), 0);
    EXPECT_TRUE(WithSheet([](COVCustomizeSheet&) {}));
}

}  // namespace
}  // namespace client::test
