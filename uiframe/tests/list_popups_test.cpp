// The pick list's popup on the picked crates' form: its quick query row, OK by Enter, a record
// made in it and picked when the user clicks elsewhere, a single-column list across its grid and
// a pick field without a pick applet among several active fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/combo_box.h"
#include "platform/ui/list_box.h"
#include "uiframe/controls/frame_button.h"
#include "uiframe/applets/frame_list_popup.h"
#include "uiframe/applets/popup_editors.h"
#include "uiframe/applets/popup_lists.h"
#include "uiframe/applets/quick_pick.h"
#include "uiframe/testing/sample_session.h"
#include "uiframe/tests/list_fixture.h"

namespace uiframe::test {
namespace {

// Opens popups from a form, by its editors' glyphs or straight through OVOpenPopup, and checks
// what they write back to the form's record. SetUp leaves form and its component crates for the
// helpers: Open clicks an editor and its glyph, Pick takes the list out of the popup, Search
// queries in it, and CrateValue reads the crate afterwards. A popup that picks destroys its
// window, so tests note the id first, pump, and then ask isWindow. PopupUndo follows a popup
// through undo and redo on another form.
class ListPopups : public ListSession {
protected:
    // The session must exist before a view can be built. A fatal failure here keeps the test body
    // from running, so tests use form and crates without checking them.
    void SetUp() override {
        ListSession::SetUp();
        form = Build("Picked Crate View");
        ASSERT_NE(form, nullptr);
        crates = form->GetBusComp();
    }
    // The field's editor focused and its popup opened through its glyph.
    COVPopupPick* Open(const char* control) {
        COVUIField* editor = Editor(form, control);
        EXPECT_NE(editor, nullptr);
        if (!editor || !editor->GetGlyph()) return nullptr;
        env.click(*editor->GetSubEdit(), {4, 4});
        env.click(*editor->GetGlyph(), {4, 4});
        // Null means no popup or one of another class; the test for Label expects null.
        return dynamic_cast<COVPopupPick*>(editor->GetPopup());
    }
    // Lets null through, so a test can chain Pick(Open(...)) and assert once on the result.
    COVFrameListPick* Pick(COVPopupPick* popup) { return popup ? dynamic_cast<COVFrameListPick*>(popup->GetList()) : nullptr; }
    std::string CrateValue(const char* field) const {
        std::string value;
        crates->FieldValue(field, value);
        return value;
    }
    // Text typed into the pick list's search box, then Enter.
    void Search(COVFrameListPick* pick, const std::string& text) {
        ovui::Window* box = pick->GetFieldItemWnd("PopupQuerySrchspec");
        ASSERT_NE(box, nullptr);
        env.click(*box, {4, 4});
        box->setText("");
        env.type(text);
        env.key(ovui::VK_RETURN);
        // Enter may pick and close the popup; pumping lets that finish, so the popup's pointers
        // are good afterwards only if its window still exists.
        env.pump();
    }

    COVFrame* form = nullptr;
    COVBusComp* crates = nullptr;
};

TEST_F(ListPopups, AQuickQueryFindingOneHarbourPicksItAndCloses) {
    ASSERT_EQ(CrateValue("Name"), "Amber");
    COVPopupPick* popup = Open("Port");
    COVFrameListPick* pick = Pick(popup);
    ASSERT_NE(pick, nullptr) << ::testing::PrintToString(mgr->GetShownErrors());
    EXPECT_EQ(popup->text(), "Pick a Harbour");
    auto* combo = dynamic_cast<ovui::ComboBox*>(pick->GetFieldItemWnd("PopupQueryCombobox"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->getCount(), 2);
    EXPECT_EQ(combo->getLBText(combo->getCurSel()), "Harbour");
    // Taken while the popup lives, since the second search destroys it and popup can't be asked
    // after that.
    const ovui::WindowId id = popup->id();
    // Two harbours start with "L": the list shows them and stays.
    Search(pick, "L");
    ASSERT_TRUE(ovui::Window::isWindow(id));
    EXPECT_EQ(GridColumn(*pick->GetGrid(), 0), (std::vector<std::string>{"Leeds", "Lisbon"}));
    // One starts with "Utr": it is picked at once.
    Search(pick, "Utr");
    EXPECT_FALSE(ovui::Window::isWindow(id));
    EXPECT_EQ(CrateValue("Port"), "Utrecht");
    EXPECT_EQ(form->GetPopup(), nullptr);
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << ::testing::PrintToString(mgr->GetShownErrors());
}

TEST_F(ListPopups, TheTypedTextStaysOneLiteral) {
    COVFrameListPick* pick = Pick(Open("Port"));
    ASSERT_NE(pick, nullptr);
    const ovui::WindowId id = pick->GetHost()->id();
    // Quotes inside the text are doubled: no harbour matches, nothing is picked, no error.
    Search(pick, "Po\" OR \"L");
    ASSERT_TRUE(ovui::Window::isWindow(id));
    EXPECT_EQ(pick->GetGrid()->rowCount(), 0);
    std::string spec;
    pick->GetBusComp()->GetSearchSpec("Name", spec, 1);
    // The two inner quotes become four, a star is added and the whole is put in one pair: Po" OR
    // "L turns into "Po"" OR ""L*". Undoubled, the quotes would end the literal after Po and let
    // OR join a second one.
    EXPECT_EQ(spec, "\"Po\"\" OR \"\"L*\"");
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << ::testing::PrintToString(mgr->GetShownErrors());
}

TEST_F(ListPopups, EnterInAnUnchangedSearchBoxPicksTheCurrentRow) {
    COVFrameListPick* pick = Pick(Open("Port"));
    ASSERT_NE(pick, nullptr);
    const ovui::WindowId id = pick->GetHost()->id();
    // Moves off Leeds, the first row, so that picking the current row can be told from picking the
    // first.
    ASSERT_EQ(pick->GetBusComp()->NextRecord(), 0);  // Lisbon
    ovui::Window* box = pick->GetFieldItemWnd("PopupQuerySrchspec");
    env.click(*box, {4, 4});
    env.key(ovui::VK_RETURN);
    env.pump();
    EXPECT_FALSE(ovui::Window::isWindow(id));
    EXPECT_EQ(CrateValue("Port"), "Lisbon");
}

TEST_F(ListPopups, AClickOnAnotherControlClosesThePickListAndPicksARecordJustMadeInIt) {
    COVFrameListPick* pick = Pick(Open("Port"));
    ASSERT_NE(pick, nullptr);
    const ovui::WindowId id = pick->GetHost()->id();
    pick->OnActionsNewrecord();
    ASSERT_TRUE(pick->IsNewRecordPending());
    ASSERT_EQ(pick->GetBusComp()->SetFieldValue("Name", "Rotterdam", 0, 0), 0);
    ASSERT_EQ(pick->GetBusComp()->SetFieldValue("Country", "Netherlands", 0, 0), 0);
    // The close button reads the text of a new record.
    EXPECT_EQ(pick->GetFieldItemWnd("Close")->text(), mgr->GetLocalString(20604));
    // Telling the manager that the form has the focus takes the place of a real click on it; by
    // the end of the pump that follows, the popup is gone.
    mgr->FrameHasFocus(form);
    env.pump();
    EXPECT_FALSE(ovui::Window::isWindow(id));
    EXPECT_EQ(CrateValue("Port"), "Rotterdam");
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << ::testing::PrintToString(mgr->GetShownErrors());
}

TEST_F(ListPopups, ASingleColumnSpansTheGrid) {
    COVFrameListPick* single = Pick(Open("Berth"));
    ASSERT_NE(single, nullptr) << ::testing::PrintToString(mgr->GetShownErrors());
    EXPECT_TRUE(single->IsSingleColumn());
    ovui::CDataTbl* g = single->GetGrid();
    ASSERT_NE(g, nullptr);
    // The column takes what the row header leaves: a client width of 200 with a header of 16 gives
    // 184. With nothing beyond the edge, there is no need for scroll arrows.
    EXPECT_EQ(g->columnWidth(0), g->clientRect().width() - g->metrics().rowHeaderWidth);
    EXPECT_FALSE(g->scrollArrowsEnabled());
    // The popup's caption is the field's, the applet having no title.
    EXPECT_EQ(single->GetHost()->text(), "Berth");
}

TEST_F(ListPopups, APickFieldWithoutAPickAppletAmongSeveralFieldsShows21478) {
    // Cleared so that 21478 can be checked as the sole error; other numbers shown earlier would
    // break the exact comparison.
    mgr->ClearShownErrors();
    EXPECT_EQ(Open("Label"), nullptr);
    EXPECT_EQ(form->GetPopup(), nullptr);
    EXPECT_EQ(ShownNumbers(), std::vector<int>{21478});
}

TEST_F(ListPopups, AQuickPickOfANarrowedListShowsEveryValueWithTheKeptOneSelected) {
    ASSERT_EQ(crates->NextRecord(), 0);  // Birch, of Lisbon
    COVUIField* dock = Editor(form, "Dock");
    ASSERT_NE(dock, nullptr);
    env.click(*dock->GetSubEdit(), {4, 4});
    env.pump();
    ASSERT_EQ(form->GetActiveFieldItem(), dock->GetFieldItem());
    COVBusComp* harbours = nullptr;
    ASSERT_EQ(crates->GetPickList("Dock", harbours), 0);
    // Narrows the component to Porto alone before the popup gets it. The popup must widen it to
    // the four harbours and still select the record it stood on.
    ASSERT_EQ(harbours->SetSearchSpec("Name", "Porto", 0, 1), 0);
    ASSERT_EQ(harbours->Execute(0, 0, 0), 0);
    auto* quick = OVOpenPopup<COVPopupQuickPick>(dock, form, dock->windowRect(), harbours);
    ASSERT_NE(quick, nullptr) << ::testing::PrintToString(mgr->GetShownErrors());
    ovui::ListBox* box = quick->GetListBox();
    std::vector<std::string> shown;
    for (int i = 0; i < box->getCount(); ++i) shown.push_back(box->getText(i));
    EXPECT_EQ(shown, (std::vector<std::string>{"Leeds", "Lisbon", "Porto", "Utrecht"}));
    EXPECT_EQ(box->getText(box->getCurSel()), "Porto");
    // Four rows high at least, as wide as the widest value.
    EXPECT_GE(box->clientRect().height(), 4 * box->getItemRect(0).height());
    // Nothing was picked, so the popup is still open and the form has to drop it.
    form->DeletePopup();
}

TEST_F(ListPopups, InAQuickPickArrowKeysOnlySelectAndAClickPicks) {
    COVUIField* dock = Editor(form, "Dock");
    ASSERT_NE(dock, nullptr);
    env.click(*dock->GetSubEdit(), {4, 4});
    env.click(*dock->GetGlyph(), {4, 4});
    auto* quick = dynamic_cast<COVPopupQuickPick*>(dock->GetPopup());
    ASSERT_NE(quick, nullptr) << ::testing::PrintToString(mgr->GetShownErrors());
    const ovui::WindowId id = quick->id();
    ovui::ListBox* box = quick->GetListBox();
    EXPECT_EQ(box->getText(box->getCurSel()), "Porto");  // Amber's
    ASSERT_EQ(ovui::Window::focus(), box);
    // Down moves from Porto to Utrecht in the box, while Dock on the crate stays Porto: selecting
    // by key is not yet a pick.
    env.key(ovui::VK_DOWN);
    env.pump();
    ASSERT_TRUE(ovui::Window::isWindow(id));
    EXPECT_EQ(box->getText(box->getCurSel()), "Utrecht");
    EXPECT_EQ(CrateValue("Dock"), "Porto");
    const ovui::Rect leeds = box->getItemRect(0);
    env.click(*box, {leeds.left + 4, leeds.top + leeds.height() / 2});
    env.pump();
    EXPECT_FALSE(ovui::Window::isWindow(id));
    EXPECT_EQ(CrateValue("Dock"), "Leeds");
    EXPECT_EQ(form->GetPopup(), nullptr);
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << ::testing::PrintToString(mgr->GetShownErrors());
}

TEST_F(ListPopups, CtrlKeepsTheAssociationPopupForMoreAndNoUndoIsRecordedForIt) {
    COVFrame* contact = Build("Contact Accounts View");
    ASSERT_NE(contact, nullptr);
    COVBusComp* contacts = contact->GetBusComp();
    // The search takes effect with Execute, and Home then makes Moreira the current contact, whose
    // accounts the popup will list.
    ASSERT_EQ(contacts->SetSearchSpec("Last Name", "Moreira", 0, 1), 0);
    ASSERT_EQ(contacts->Execute(0, 0, 0), 0);
    ASSERT_EQ(contacts->Home(), 0);
    COVUIField* accounts = Editor(contact, "Related Account Name");
    ASSERT_NE(accounts, nullptr);
    env.click(*accounts->GetSubEdit(), {4, 4});
    env.click(*accounts->GetGlyph(), {4, 4});
    auto* mvg = dynamic_cast<COVPopupMvg*>(accounts->GetPopup());
    ASSERT_NE(mvg, nullptr) << ::testing::PrintToString(mgr->GetShownErrors());
    COVFrameListPopup* group = mvg->GetList();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(GridColumn(*group->GetGrid(), 0), (std::vector<std::string>{"Harbour Supplies", "Kettleby Mills"}));
    std::string before, text;
    // Keeps the name of undo entry 1 to compare once the second popup is open. An entry for that
    // opening, such as PopupUndo sees for a form's popup, would change it.
    group->GetBusComp()->EnumUndo(1, before, text);

    auto* assoc = OVOpenPopup<COVPopupAssoc>(nullptr, group, group->windowRect(), 0);
    ASSERT_NE(assoc, nullptr) << ::testing::PrintToString(mgr->GetShownErrors());
    EXPECT_EQ(assoc->text(), "Add Accounts");
    std::string after;
    group->GetBusComp()->EnumUndo(1, after, text);
    EXPECT_EQ(after, before);
    auto* list = dynamic_cast<COVFrameListAssoc*>(assoc->GetList());
    ASSERT_NE(list, nullptr);
    const std::vector<std::string> offered = GridColumn(*list->GetGrid(), 0);
    // Found by name, since the association list's order is not laid down here; without the assert,
    // end() would give a row past the last.
    const auto blue = std::find(offered.begin(), offered.end(), "Blue Fern Studio");
    ASSERT_NE(blue, offered.end());
    const int row = static_cast<int>(blue - offered.begin());
    ovui::Rect cell;
    ASSERT_EQ(list->GetGrid()->cellRect(0, row, cell), 0);
    env.click(*list->GetGrid(), {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    ASSERT_EQ(list->CanAddRecord(), 1);
    const ovui::WindowId id = assoc->id();
    // Ctrl is held just around the add, which then leaves the popup open; it is released before
    // the pump so that the messages handled there see a plain keyboard.
    env.keyDown(ovui::VK_CONTROL);
    list->OnActionsAddrecord();
    env.keyUp(ovui::VK_CONTROL);
    env.pump();
    EXPECT_TRUE(ovui::Window::isWindow(id));
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << ::testing::PrintToString(mgr->GetShownErrors());
    std::vector<std::string> names = GridColumn(*group->GetGrid(), 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Blue Fern Studio", "Harbour Supplies", "Kettleby Mills"}));
    // Cancel closes it.
    list->OnCancel();
    env.pump();
    EXPECT_FALSE(ovui::Window::isWindow(id));
}

TEST_F(ListPopups, AListOfValuesPopupTakesOnlyPopupListClassesOnAComponentOfTheView) {
    struct Case {
        const char* applet;
        int message;  // 0: made
        const char* named;
    };
    // The first three are refusals: an applet that doesn't exist, one whose class isn't a popup
    // list, and one on the Harbour component, which this view lacks. The last has message 0 and
    // must open.
    const Case cases[] = {
        {"No Such Applet", 21510, "No Such Applet"},
        {"Picked Crate Form Applet", 21555, "COVFrameListPopup"},
        {"Harbour Name Pick Applet", 21484, "Harbour"},
        {"Picked Crate Values Applet", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applet);
        mgr->ClearShownErrors();
        auto* popup = OVOpenPopup<COVPopupListGeneric>(nullptr, form, form->windowRect(), c.applet);
        if (c.message) {
            EXPECT_EQ(popup, nullptr);
            EXPECT_EQ(form->GetPopup(), nullptr);
            ASSERT_FALSE(ShownNumbers().empty());
            EXPECT_EQ(ShownNumbers().front(), c.message);
            EXPECT_NE(mgr->GetShownErrors().front().find(c.named), std::string::npos) << mgr->GetShownErrors().front();
            continue;
        }
        ASSERT_NE(popup, nullptr) << ::testing::PrintToString(mgr->GetShownErrors());
        COVFrameListPopup* list = popup->GetList();
        ASSERT_NE(list, nullptr);
        // The same object as the form's component, so a move in the popup's list moves the form's
        // record too.
        EXPECT_EQ(list->GetBusComp(), crates);
        EXPECT_EQ(popup->text(), "Crate Names");
        EXPECT_EQ(GridColumn(*list->GetGrid(), 0).front(), "Amber");
        form->DeletePopup();
    }
}

TEST_F(ListPopups, WithoutAPickAppletTheDefaultOneShowsThePickMapsListField) {
    COVFrame* docked = Build("Docked Crate View");
    ASSERT_NE(docked, nullptr);
    COVUIField* dock = Editor(docked, "Dock");
    ASSERT_NE(dock, nullptr);
    env.click(*dock->GetSubEdit(), {4, 4});
    env.click(*dock->GetGlyph(), {4, 4});
    auto* popup = dynamic_cast<COVPopupPick*>(dock->GetPopup());
    ASSERT_NE(popup, nullptr) << ::testing::PrintToString(mgr->GetShownErrors());
    COVFrameListPopup* pick = popup->GetList();
    ASSERT_NE(pick, nullptr);
    // One read-only column of the harbours' names under the dock's caption.
    ASSERT_EQ(pick->GetNumColumns(), 1u);
    // Name is the harbours' field that the pick map fills Dock from, while the caption comes from
    // the crate's control, so one column draws on both sides.
    EXPECT_EQ(pick->GetColumn(0u)->m_strFieldName, "Name");
    EXPECT_EQ(pick->GetColumn(0u)->m_strCaption, "Dock");
    EXPECT_EQ(pick->GetColumn(0u)->m_bEditable, 0);
    EXPECT_EQ(GridColumn(*pick->GetGrid(), 0), (std::vector<std::string>{"Leeds", "Lisbon", "Porto", "Utrecht"}));
    EXPECT_TRUE(pick->IsSingleColumn());
}

// On the stall form: its keeper's popup applet shares the stall's component, so leaving the form
// for it keeps the undo list.
class PopupUndo : public UiSampleSession {};

TEST_F(PopupUndo, UndoClosesAnOpenedPopupAndRedoOpensItAgainOnItsRecordAndField) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    COVBusComp* stalls = frame->GetBusComp();
    // On the second record, so that Home below truly leaves it and the redo has somewhere to come
    // back to.
    ASSERT_EQ(stalls->NextRecord(), 0);
    std::string second;
    stalls->GetIdValue(second);
    COVUIField* keeper = Editor(frame, "Keeper");
    ASSERT_NE(keeper, nullptr);
    env.click(*keeper->GetSubEdit(), {4, 4});
    env.click(*keeper->GetGlyph(), {4, 4});
    COVPopup* popup = frame->GetPopup();
    ASSERT_NE(popup, nullptr) << ::testing::PrintToString(mgr->GetShownErrors());
    std::string name, text;
    // Entry 1 is the opening just done: its name is a localized string and its text the popup's
    // field.
    ASSERT_TRUE(stalls->EnumUndo(1, name, text));
    EXPECT_EQ(name, mgr->GetLocalString(23291));
    EXPECT_EQ(text, popup->GetFieldName());
    const ovui::WindowId id = popup->id();
    // Undo is called on the component, yet it closes the popup's window, because the opening was
    // recorded as a step in the component's undo list.
    ASSERT_EQ(stalls->Undo(), 0);
    env.pump();
    EXPECT_FALSE(ovui::Window::isWindow(id));
    EXPECT_EQ(frame->GetPopup(), nullptr);
    // Elsewhere meanwhile; the redo comes back to the record and the field.
    ASSERT_EQ(stalls->Home(), 0);
    // Redo has three things to restore: the second record, the popup on the keeper's field, and
    // that field as the active one. The Home before it must not have emptied the redo list.
    ASSERT_EQ(stalls->Redo(), 0);
    env.pump();
    std::string now;
    stalls->GetIdValue(now);
    EXPECT_EQ(now, second);
    ASSERT_NE(frame->GetPopup(), nullptr);
    // The frame is asked for its popup again, since the popup variable points at the window the
    // undo destroyed.
    EXPECT_EQ(frame->GetPopup()->GetFieldName(), keeper->GetFieldItem()->m_strFieldName);
    EXPECT_EQ(frame->GetActiveFieldItem(), keeper->GetFieldItem());
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << ::testing::PrintToString(mgr->GetShownErrors());
}

}  // namespace
}  // namespace uiframe::test
