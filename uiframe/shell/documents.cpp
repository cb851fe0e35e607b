/*
 * Ties the applets to the window layer: a document that carries the accelerator table and answers
 * the applet-cycling commands, and helpers that build, copy and tidy menus. Cycling does nothing
 * until Init has supplied the frame manager, which finds the next frame and moves the focus.
 * Submenus are held by shared pointers, so one can hang in several menus at once. Building or
 * copying a menu leaves empty pop-ups and doubled separators in place until CleanupMenu runs.
 */
#include "uiframe/shell/documents.h"

#include <cctype>

#include "common/udf_app.h"
#include "platform/ui/command.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"

OV_IMPLEMENT_DYNCREATE(COVVelmorDoc, ov::Object)
OV_IMPLEMENT_DYNCREATE(COVUIService, COVService)

// --- The applet document ---------------------------------------------------------------------

COVVelmorDoc::COVVelmorDoc() : m_accel(ovui::Resources::loadAccelTable("VELDOC_ACCEL_TBL")) {}

COVVelmorDoc::~COVVelmorDoc() = default;

// Works on a copy of the entries and swaps in a new table at the end, so a refusal leaves the
// current one untouched. A table of 255 entries takes one more; at 256 the call returns 0.
int COVVelmorDoc::AddAltAccelerator(unsigned character, unsigned command) {
    // FVIRTKEY entries hold virtual-key codes, which for letters are the upper-case ASCII codes:
    // 'a' (97) is stored as 'A' (65).
    if (character < 128 && std::islower(static_cast<int>(character)))
        character = static_cast<unsigned>(std::toupper(static_cast<int>(character)));
    std::vector<ovui::AccelEntry> entries = m_accel.entries();
    if (entries.size() > kMaxAccelEntries) entries.resize(kMaxAccelEntries);
    if (entries.size() >= kMaxAccelEntries) return 0;
    entries.push_back({static_cast<uint8_t>(ovui::FVIRTKEY | ovui::FALT), static_cast<uint16_t>(character),
                       static_cast<uint16_t>(command)});
    m_accel = ovui::AccelTable::create(std::move(entries));
    m_bOwnTable = 1;
    return 1;
}

// kCtrlF4 is claimed as handled but triggers nothing here; the other two ids cycle the focus.
bool COVVelmorDoc::handleCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI*) {
    if (id != kCtrlF4 && id != kCtrlTab && id != kCtrlShiftTab) return false;
    if (code == ovui::CN_HAS_HANDLER) return true;
    if (code != ovui::CN_COMMAND) return false;
    if (id != kCtrlF4) OnCtrlTab(id == kCtrlShiftTab);
    return true;
}

void COVVelmorDoc::OnCtrlTab(int backwards) {
    if (!m_pFrameMgr || !m_pFrameMgr->GetActiveFrame()) return;
    if (COVFrame* next = m_pFrameMgr->GetNextFrame(m_pFrameMgr->GetActiveFrame(), backwards))
        m_pFrameMgr->FrameHasFocus(next);
}

// --- The template ---------------------------------------------------------------------------

COVDocTemplate::COVDocTemplate(uint32_t menuId, DocumentFactory document, FrameFactory frame, ViewFactory view)
    : ovui::DocTemplate(menuId, std::move(document), std::move(frame), std::move(view)) {}

void COVDocTemplate::closeAllDocuments(bool) {}

// --- Menus ----------------------------------------------------------------------------------

namespace {

constexpr size_t kMaxMenuText = 255;

// A pop-up entry without a tree of its own still yields an empty submenu.
void FillMenu(ovui::Menu& menu, const COVMenuTree& tree) {
    for (const COVMenuEntry& entry : tree.m_entries) {
        switch (entry.m_kind) {
        case COVMenuEntry::Command: menu.appendMenu(ovui::MF_STRING, entry.m_commandId, entry.m_text); break;
        case COVMenuEntry::Separator: menu.appendMenu(ovui::MF_SEPARATOR, 0); break;
        case COVMenuEntry::Popup: {
            std::shared_ptr<ovui::Menu> sub = ovui::Menu::createPopupMenu();
            if (entry.m_popup) FillMenu(*sub, *entry.m_popup);
            menu.appendMenu(ovui::MF_POPUP, sub, entry.m_text);
            break;
        }
        }
    }
}

// Cleans menu; true when it keeps nothing.
bool Cleanup(ovui::Menu& menu) {
    bool lastKeptSeparator = true;  // a separator at the top goes
    // The index moves on only past a kept item, because a deletion shifts the next one into its
    // place. Separator, A, separator, empty pop-up, separator, B, separator ends as A, separator,
    // B: the removed pop-up leaves lastKeptSeparator true, so the separator after it goes too.
    for (int i = 0; i < menu.getMenuItemCount();) {
        const ovui::Menu::Item& item = menu.items()[static_cast<size_t>(i)];
        if (item.flags & ovui::MF_POPUP) {
            // The submenu is cleaned first, so a pop-up holding only separators or empty pop-ups
            // also goes. item refers into the menu and must not be read after deleteMenu.
            if (!item.submenu || Cleanup(*item.submenu)) {
                menu.deleteMenu(static_cast<uint32_t>(i), ovui::MF_BYPOSITION);
                continue;
            }
            lastKeptSeparator = false;
        } else if (item.flags & ovui::MF_SEPARATOR) {
            if (lastKeptSeparator) {
                menu.deleteMenu(static_cast<uint32_t>(i), ovui::MF_BYPOSITION);
                continue;
            }
            lastKeptSeparator = true;
        } else {
            lastKeptSeparator = false;
        }
        ++i;
    }
    // The loop never keeps two separators in a row, so at most one can be left at the end.
    const int count = menu.getMenuItemCount();
    if (count > 0 && (menu.items().back().flags & ovui::MF_SEPARATOR))
        menu.deleteMenu(static_cast<uint32_t>(count - 1), ovui::MF_BYPOSITION);
    return menu.getMenuItemCount() == 0;
}

}  // namespace

std::shared_ptr<ovui::Menu> OVMenuFromTree(const COVMenuTree* tree) {
    if (!tree) return nullptr;
    std::shared_ptr<ovui::Menu> menu = ovui::Menu::createPopupMenu();
    FillMenu(*menu, *tree);
    return menu;
}

int COVMenu::LoadMenu(uint16_t id) {
    std::shared_ptr<ovui::Menu> menu = ovui::Resources::loadMenu(id);
    if (!menu) return 0;
    m_menu = std::move(menu);
    return 1;
}

ovui::Menu& COVMenu::Get() {
    if (!m_menu) m_menu = ovui::Menu::createPopupMenu();
    return *m_menu;
}

void COVMenu::CopyMenu(const ovui::Menu& source) {
    ovui::Menu& menu = Get();
    for (const ovui::Menu::Item& item : source.items()) {
        const std::string text = item.text.substr(0, kMaxMenuText);
        if ((item.flags & ovui::MF_POPUP) && item.submenu)
            menu.appendMenu(item.flags, item.submenu, text);
        else
            menu.appendMenu(item.flags, item.id, text);
    }
}

// Submenus shared through CopyMenu are cleaned in place, so the source menu loses those items as
// well.
void COVMenu::CleanupMenu() {
    if (m_menu) Cleanup(*m_menu);
}
