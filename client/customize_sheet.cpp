/*
 * Runs the sheet on which the user shows, hides and resets toolbars, drags commands onto them, and
 * moves, copies or removes their buttons. RunCustomize creates the sheet and runs a modal loop,
 * leaving the toolbars usable when commands may be customised. A drag starts from the command
 * palette or from a toolbar button; both kinds find their drop place through the shared
 * TrackTarget and are cancelled by a loss of the mouse capture. Edits act on the live toolbars at
 * once and set a changed flag, on which Close stores the layout; the options are stored at the
 * click.
 */
#include "client/customize_sheet.h"

#include <memory>

#include "client/command_registry.h"
#include "client/main_window.h"
#include "client/velmor_app.h"
#include "common/udf_app.h"
#include "datamgr/model/product_config.h"
#include "platform/core/resource.h"
#include "platform/core/text.h"
#include "platform/ui/button.h"
#include "platform/ui/message.h"
#include "platform/ui/system.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/toolbar.h"
#include "uiframe/shell/toolbar_builder.h"
#include "uiframe/shell/udf_loader.h"

namespace {

constexpr const char* kSeparatorItem = "----";
constexpr uint32_t kSheetStyle = ovui::WS_POPUP | ovui::WS_VISIBLE | ovui::WS_CAPTION | ovui::WS_SYSMENU;

std::string LocalText(uint16_t id) {
    std::string text;
    ov::LoadString(id, text);
    return text;
}

COVPrfVelmor* Prefs(COVMainWindow* main) { return main && main->GetFrameMgr() ? main->GetFrameMgr()->GetPrefs() : nullptr; }

// updateWindow paints at once, so a drop mark is seen or gone while the drag is still going on.
void Repaint(ovui::Window* window) {
    if (!window) return;
    window->invalidate();
    window->updateWindow();
}

// Just the value 1 counts as checked, and a missing box counts as unchecked. The page must be a
// dialog, as the static cast is not tested.
int Checked(ovui::Window* page, uint32_t id) {
    auto* box = dynamic_cast<ovui::Button*>(static_cast<ovui::Dialog*>(page)->getDlgItem(id));
    return box && box->getCheck() == 1;
}

void SetChecked(ovui::Dialog* page, uint32_t id, int on) {
    if (auto* box = dynamic_cast<ovui::Button*>(page->getDlgItem(id))) box->setCheck(on ? 1 : 0);
}

}  // namespace

// --- The Toolbars page -------------------------------------------------------------------------

COVToolbarsPage::COVToolbarsPage(COVCustomizeSheet* sheet)
    : ovui::PropertyPage(kTemplate, LocalText(kCaption)), m_pSheet(sheet) {}

bool COVToolbarsPage::onInitDialog() {
    // The row number is also the index into m_toolbars that ToggleToolbar uses, so the list has to
    // keep the order of insertion; a sorted list would toggle the wrong bar.
    if (auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(kToolbarList)))
        for (COVToolBar* bar : m_pSheet->GetMainWindow()->m_toolbars)
            list->setItemData(list->addString(bar->GetDisplayName()), reinterpret_cast<uintptr_t>(bar));
    // The page may get its window after changes were made on another page, so the button takes its
    // first state from the sheet.
    if (ovui::Window* reset = getDlgItem(kReset)) reset->enable(m_pSheet->IsChanged() != 0);
    cancelToClose();
    return true;
}

bool COVToolbarsPage::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (id == kReset && code == 0) return OnReset(), true;
    if (id == kToolbarList && code == ovui::LBN_DBLCLK) {
        if (auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(kToolbarList))) ToggleToolbar(list->getCurSel());
        return true;
    }
    return ovui::PropertyPage::onCommand(id, code, control);
}

// An index below 0 means that no row is selected. The bar changes at once; the changed flag is
// what makes Close store the new visibility.
void COVToolbarsPage::ToggleToolbar(int index) {
    COVMainWindow* main = m_pSheet->GetMainWindow();
    if (index < 0 || index >= int(main->m_toolbars.size())) return;
    COVToolBar* bar = main->m_toolbars[size_t(index)];
    main->showControlBar(bar, !bar->isVisible(), false);
    m_pSheet->MarkChanged();
    Repaint(getDlgItem(kToolbarList));
    Repaint(main);
}

// Drops the stored layout and rebuilds the bars from the model's definitions, showing them even if
// they were hidden; a bar without a definition stays as it is. Clearing the changed flag keeps
// Close from storing a layout again.
void COVToolbarsPage::OnReset() {
    ovui::WaitCursor wait;
    COVMainWindow* main = m_pSheet->GetMainWindow();
    if (COVPrfVelmor* prefs = Prefs(main)) prefs->ResetToolbars();
    COVUdfLoader* model = main->GetFrameMgr() ? main->GetFrameMgr()->m_pModel : nullptr;
    for (COVToolBar* bar : main->m_toolbars) {
        COVToolbarDef* def = nullptr;
        // A non-zero result of GetToolbarDef is a failure here, the opposite of FindCommandById in
        // Drop.
        if (!model || model->GetToolbarDef(bar->GetName(), def) || !def) continue;
        bar->ClearButtons();
        OVAddToolBarItems(*bar, def->m_items, OVRegistryToolBarCommand);
        bar->LayoutAll(1);
        main->showControlBar(bar, true, false);
    }
    Repaint(main);
    m_pSheet->ClearChanged();
    Repaint(getDlgItem(kToolbarList));
}

// --- The Commands page -------------------------------------------------------------------------

COVCommandsPage::COVCommandsPage(COVCustomizeSheet* sheet)
    : ovui::PropertyPage(kTemplate, LocalText(kCaption)), m_pSheet(sheet) {}

// The window is destroyed here, while the page's own members still exist; an id of zero means that
// there is no window.
COVCommandsPage::~COVCommandsPage() {
    if (id()) destroy();
}

bool COVCommandsPage::onInitDialog() {
    // If create fails, the unique_ptr frees the palette and m_pPalette is not set. On success the
    // window is told to delete itself, so the pointer is released and m_pPalette just borrows it.
    auto palette = std::make_unique<COVCommandIconList>(this);
    if (palette->create(ovui::WS_CHILD | ovui::WS_VISIBLE | ovui::WS_TABSTOP | ovui::WS_VSCROLL | ovui::WS_BORDER,
                        {118, 28, 312, 192}, this, kPalette)) {
        palette->setAutoDelete(true);
        m_pPalette = palette.release();
    }
    if (auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(kCategoryList))) {
        list->resetContent();
        list->addString(LocalText(kAllCommands));
        // The repository's commands carry no category of their own: they all go under 22671.
        COVCommandEntry* entry = nullptr;
        if (EnumCommandEntries(1, entry) && entry) list->addString(LocalText(kNoCategory));
        list->setCurSel(0);
    }
    FillPalette();
    cancelToClose();
    return true;
}

bool COVCommandsPage::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (id == kCategoryList && code == ovui::LBN_SELCHANGE) return FillPalette(), true;
    return ovui::PropertyPage::onCommand(id, code, control);
}

// The category is recognised by comparing the row's text with two resource strings. Both rows give
// the same entries; another text gives an empty palette.
void COVCommandsPage::FillPalette() {
    ovui::ListBox* palette = m_pPalette;
    auto* categories = dynamic_cast<ovui::ListBox*>(getDlgItem(kCategoryList));
    if (!palette || !categories) return;
    palette->resetContent();
    const std::string selected = categories->getText(categories->getCurSel());
    const bool all = selected == LocalText(kAllCommands), none = selected == LocalText(kNoCategory);
    COVCommandEntry* entry = nullptr;
    for (int more = EnumCommandEntries(1, entry); more && entry; more = EnumCommandEntries(0, entry)) {
        // A telephony command the phone does not number has no id to place (an entry without one
        // drops as a separator).
        if ((!all && !none) || (entry->m_pDef && !entry->m_nCommandID)) continue;
        const std::string text = entry->m_pDef ? entry->m_pDef->m_name : entry->m_strText;
        // The row carries the entry's address, which the drag handlers cast back, so the entries
        // must stay in place while the palette lists them.
        palette->setItemData(palette->addString(text), reinterpret_cast<uintptr_t>(entry));
    }
    palette->invalidate();
}

// Called at the press and again on the moves that follow. It uses the sheet's tracking code but
// keeps a target of its own in this page.
void COVCommandsPage::DragTo(COVCommandEntry* entry, ovui::Point screen) {
    if (!entry) return;
    m_pDragEntry = entry;
    COVCustomizeSheet::TrackTarget(screen, m_pTargetBar, m_nTargetIndex);
}

// An entry with id 0 becomes a separator, another one a button filled from the registry. The drop
// mark is taken off before the insertion, and the drag state is cleared even if there was no
// target.
void COVCommandsPage::DropEntry() {
    if (m_pDragEntry && m_pTargetBar && m_nTargetIndex >= 0) {
        m_pTargetBar->SetActiveIndex(-1);
        Repaint(m_pTargetBar);
        if (!m_pDragEntry->m_nCommandID) {
            m_pTargetBar->InsertSeparator(m_nTargetIndex);
        } else {
            OVToolBarCommand c;
            OVToolBarCommandOf(*m_pDragEntry, c);
            m_pTargetBar->InsertButton(m_nTargetIndex, c.name.c_str(), c.id, c.bitmap.c_str(), c.caption.c_str(),
                                       c.toolTip.c_str(), c.shortcut.c_str(), c.helpId);
        }
        m_pSheet->MarkChanged();
    }
    m_pTargetBar = nullptr;
    m_nTargetIndex = -1;
    m_pDragEntry = nullptr;
    setFocus();
}

void COVCommandsPage::CancelDrag() {
    m_pDragEntry = nullptr;
    if (m_pTargetBar && m_nTargetIndex >= 0) {
        m_pTargetBar->SetActiveIndex(-1);
        Repaint(m_pTargetBar);
    }
    m_pTargetBar = nullptr;
    m_nTargetIndex = -1;
    setFocus();
}

void COVCommandIconList::onLButtonDown(uint32_t flags, ovui::Point point) {
    // The base handler runs first because it sets the selection read next. The capture taken below
    // then brings moves outside the list, over the toolbars, to this window.
    ovui::ListBox::onLButtonDown(flags, point);
    const int selected = getCurSel();
    if (selected < 0) return;
    m_nDragItem = selected;
    setCapture();
    m_bCapture = 1;
    m_pPage->DragTo(reinterpret_cast<COVCommandEntry*>(getItemData(selected)), clientToScreen(point));
}

void COVCommandIconList::onMouseMove(uint32_t flags, ovui::Point point) {
    if (m_nDragItem >= 0)
        m_pPage->DragTo(reinterpret_cast<COVCommandEntry*>(getItemData(m_nDragItem)), clientToScreen(point));
    ovui::ListBox::onMouseMove(flags, point);
}

void COVCommandIconList::onLButtonUp(uint32_t flags, ovui::Point point) {
    const int dragged = m_nDragItem;
    // The drag is marked as over before the capture is released, because the release leads to
    // onCaptureChanged, which would take an open drag as cancelled and clear the target that
    // DropEntry needs.
    m_nDragItem = -1;
    if (m_bCapture) {
        m_bCapture = 0;
        if (ovui::Window::capture() == this) ovui::Window::releaseCapture();
    }
    if (dragged >= 0) m_pPage->DropEntry();
    ovui::ListBox::onLButtonUp(flags, point);
}

// A drag still open here has lost the capture without a button release, so it is cancelled and
// nothing is inserted.
void COVCommandIconList::onCaptureChanged(ovui::Window* newCapture) {
    if (newCapture != this) {
        m_bCapture = 0;
        if (m_nDragItem >= 0) {
            m_nDragItem = -1;
            m_pPage->CancelDrag();
        }
    }
    ovui::ListBox::onCaptureChanged(newCapture);
}

// --- The Options page --------------------------------------------------------------------------

COVToolbarOptionsPage::COVToolbarOptionsPage(COVCustomizeSheet* sheet)
    : ovui::PropertyPage(kTemplate, LocalText(kCaption)), m_pSheet(sheet) {}

bool COVToolbarOptionsPage::onInitDialog() {
    if (COVPrfVelmor* prefs = Prefs(m_pSheet->GetMainWindow())) {
        SetChecked(this, kLargeButtons, prefs->GetLargeButtons());
        const int tips = prefs->GetShowToolTips();
        SetChecked(this, kShowToolTips, tips);
        // With tips off the shortcut box is left unchecked and disabled, whatever its own
        // preference says.
        if (tips) SetChecked(this, kShowShortcuts, prefs->GetShowKBAccelerators());
        if (ovui::Window* box = getDlgItem(kShowShortcuts)) box->enable(tips != 0);
    }
    cancelToClose();
    return true;
}

bool COVToolbarOptionsPage::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    COVMainWindow* main = m_pSheet->GetMainWindow();
    COVPrfVelmor* prefs = Prefs(main);
    if (code != 0 || !prefs || (id != kLargeButtons && id != kShowToolTips && id != kShowShortcuts))
        return ovui::PropertyPage::onCommand(id, code, control);
    const int on = Checked(this, id);
    if (id == kLargeButtons) {
        ovui::WaitCursor wait;
        for (COVToolBar* bar : main->m_toolbars) bar->SetZoomFactor(on ? 2 : 1);
        main->recalcLayout();
        Repaint(main);
        prefs->SetLargeButtons(on);
    } else if (id == kShowToolTips) {
        prefs->SetShowToolTips(on);
        // Turning tips off clears the box on the page but not the shortcut preference, so turning
        // them on again brings the old state back.
        SetChecked(this, kShowShortcuts, on ? prefs->GetShowKBAccelerators() : 0);
        if (ovui::Window* box = getDlgItem(kShowShortcuts)) box->enable(on != 0);
    } else {
        prefs->SetShowKBAccelerators(on);
    }
    return true;
}

// --- The sheet ---------------------------------------------------------------------------------

COVCustomizeSheet::COVCustomizeSheet(COVMainWindow* mainWindow, int firstPage)
    : ovui::PropertySheet(LocalText(kCaption), firstPage),
      m_pMainWindow(mainWindow),
      m_toolbarsPage(this),
      m_commandsPage(this),
      m_optionsPage(this) {
    COVProductConfig* config = OVGetProductConfig();
    m_bCustomizeCommands = config ? config->m_bEnableCustomizeCommands : 1;
    addPage(&m_toolbarsPage);
    if (m_bCustomizeCommands) addPage(&m_commandsPage);
    addPage(&m_optionsPage);
}

// The pages are members of the sheet, so the window has to go here, before they are destroyed.
COVCustomizeSheet::~COVCustomizeSheet() {
    if (id()) destroy();
}

// Returns 0 if the sheet could not be created, else the result of the loop, which is 1 from Close.
// What is changed on the main window before the loop is undone after it.
int COVCustomizeSheet::RunCustomize() {
    COVMainWindow* main = m_pMainWindow;
    // 1.
    if (!create(main, kSheetStyle)) return 0;
    // 2.
    if (m_bCustomizeCommands)
        for (COVToolBar* bar : main->m_toolbars) {
            bar->SetCustomizing(this);
            Repaint(bar);
        }
    // 3, 4.
    main->m_bCustomizing = 1;
    m_disabled.clear();
    for (ovui::Window* child : main->children()) {
        // A child that is already disabled is not recorded, so it stays disabled afterwards.
        // Toolbars are passed over while commands can be customised, since buttons are dragged
        // from and onto them.
        if (!child->isEnabled()) continue;
        COVToolBar* bar = nullptr;
        if (m_bCustomizeCommands && COVToolBar::GetToolbarFor(child, bar) && bar) continue;
        child->enable(false);
        m_disabled.push_back(child);
    }
    // 5.
    const intptr_t result = runModalLoop();
    ReleaseCapture();
    // 6.
    if (m_bCustomizeCommands)
        for (COVToolBar* bar : main->m_toolbars) {
            bar->SetCustomizing(nullptr);
            Repaint(bar);
        }
    // 7.
    main->m_bCustomizing = 0;
    // These are raw pointers, so the recorded children must still exist when the loop ends.
    for (ovui::Window* window : m_disabled) window->enable(true);
    m_disabled.clear();
    destroy();
    return int(result);
}

bool COVCustomizeSheet::onInitSheet() {
    // OK alone at the right: it reads as the close button.
    if (ovui::Window* ok = getDlgItem(uint32_t(ovui::IDOK))) {
        ok->enable(true);
        ok->show(ovui::SW_SHOW);
        const ovui::Rect r = screenToClient(ok->windowRect());
        // With a client width of 400 and a button 75 wide, x is 400 - 12 - 75 = 313 and the right
        // edge 388, which leaves a margin of 12.
        const int x = clientRect().width() - 12 - r.width();
        ok->moveWindow({x, r.top, x + r.width(), r.bottom});
    }
    cancelToClose();
    Repaint(this);
    return true;
}

// The Toolbars page may have no window yet; its onInitDialog reads the flag later.
void COVCustomizeSheet::MarkChanged() {
    m_bChanged = 1;
    if (m_toolbarsPage.id())
        if (ovui::Window* reset = m_toolbarsPage.getDlgItem(COVToolbarsPage::kReset)) reset->enable(true);
}

void COVCustomizeSheet::ClearChanged() {
    m_bChanged = 0;
    if (m_toolbarsPage.id())
        if (ovui::Window* reset = m_toolbarsPage.getDlgItem(COVToolbarsPage::kReset)) reset->enable(false);
}

// Acts on the capture just when this sheet holds it. The release leads to onCaptureChanged, which
// clears the drag, so BeginDrag calls this before it sets its own state.
void COVCustomizeSheet::ReleaseCapture() {
    if (m_bCapture && ovui::Window::capture() == this) ovui::Window::releaseCapture();
    m_bCapture = 0;
}

intptr_t COVCustomizeSheet::onMessage(const ovui::Message& msg) {
    if (msg.message == COVToolBar::kMsgCustomizeButton)
        return BeginDrag(msg.wParam, reinterpret_cast<COVToolBarBtn*>(msg.lParam));
    if (msg.message == COVToolBar::kMsgCustomizeNone) {
        ReleaseCapture();
        return 1;
    }
    return ovui::PropertySheet::onMessage(msg);
}

intptr_t COVCustomizeSheet::BeginDrag(uintptr_t keys, COVToolBarBtn* button) {
    ReleaseCapture();
    if (!(keys & ovui::MK_LBUTTON) || !button) {
        ovui::Prompt::instance().beep(ovui::MB_ICONEXCLAMATION);
        return 0;
    }
    m_pDragButton = button;
    m_pSourceBar = button->m_pToolBar;
    // Ctrl counts at the press; pressing or releasing it during the drag does not turn a move into
    // a copy.
    m_bCopy = (keys & ovui::MK_CONTROL) ? 1 : 0;
    if (ovui::Window::capture() != this) setCapture();
    m_bCapture = 1;
    ovui::system().setCursor(ovui::Cursor::Hand);
    return 1;
}

void COVCustomizeSheet::TrackTarget(ovui::Point screen) { TrackTarget(screen, m_pTargetBar, m_nTargetIndex); }

// The target and its index belong to the caller and carry over from one move to the next. Going
// from place 2 to 3 on one bar shifts the mark. Leaving the bar takes the mark off, sets the
// target to null and the index to -1, and shows the arrow. Nothing is redrawn while the place
// stays the same.
void COVCustomizeSheet::TrackTarget(ovui::Point screen, COVToolBar*& target, int& targetIndex) {
    COVToolBar* bar = nullptr;
    COVToolBar::GetToolbarAt(screen, bar);
    if (bar != target) {
        if (target && targetIndex >= 0) {
            target->SetActiveIndex(-1);
            target->updateWindow();
        }
        target = bar;
        targetIndex = -1;
    }
    if (target) {
        const int index = target->GetDropIndex(target->screenToClient(screen));
        if (index != targetIndex) {
            targetIndex = index;
            target->SetActiveIndex(index);
            target->updateWindow();
        }
    }
    ovui::system().setCursor(target && targetIndex >= 0 ? ovui::Cursor::Hand : ovui::Cursor::Arrow);
}

void COVCustomizeSheet::onMouseMove(uint32_t flags, ovui::Point point) {
    if (m_pSourceBar && m_pDragButton) TrackTarget(clientToScreen(point));
    ovui::PropertySheet::onMouseMove(flags, point);
}

void COVCustomizeSheet::onLButtonUp(uint32_t flags, ovui::Point point) {
    if (m_pSourceBar && m_pDragButton) Drop();
    ovui::PropertySheet::onLButtonUp(flags, point);
}

void COVCustomizeSheet::Drop() {
    COVToolBarBtn* button = m_pDragButton;
    COVToolBar* source = m_pSourceBar;
    // 1.
    source->SetActiveButton(nullptr);
    if (m_pTargetBar && m_nTargetIndex >= 0) m_pTargetBar->SetActiveIndex(-1);
    const bool onTarget = m_pTargetBar && m_nTargetIndex >= 0;
    // 2, 3.
    const bool ownPlace = m_pTargetBar == source &&
                          (m_nTargetIndex == button->m_nIndex || m_nTargetIndex == button->m_nIndex + 1);
    // A button at index 2 lies between the places 2 and 3, so a drop on either of them on its own
    // bar changes nothing. A move released off the toolbars removes the button; a copy released
    // there does nothing.
    if (!ownPlace && (!m_bCopy || onTarget)) {
        // 4.
        if (onTarget) {
            if (button->IsSeparator()) {
                m_pTargetBar->InsertSeparator(m_nTargetIndex);
            } else if (COVCommandEntry* entry = nullptr; FindCommandById(button->m_nID, entry) && entry) {
                OVToolBarCommand c;
                OVToolBarCommandOf(*entry, c);
                m_pTargetBar->InsertButton(m_nTargetIndex, c.name.c_str(), c.id, c.bitmap.c_str(), c.caption.c_str(),
                                           c.toolTip.c_str(), c.shortcut.c_str(), c.helpId);
            }
            MarkChanged();
        }
        if (!m_bCopy) {
            // The index is read after the insertion: a button at 4 dropped at 1 on the same bar
            // stands at 5 by now, and an index kept from before would remove its neighbour. This
            // relies on the bar keeping m_nIndex current.
            source->RemoveButton(button->m_nIndex);
            MarkChanged();
        }
    }
    // 5.
    ClearDrag();
    // The drag was cleared first, so the onCaptureChanged that this leads to finds nothing to
    // cancel.
    ReleaseCapture();
}

void COVCustomizeSheet::ClearDrag() {
    m_pSourceBar = nullptr;
    m_pDragButton = nullptr;
    m_pTargetBar = nullptr;
    m_nTargetIndex = -1;
    m_bCopy = 0;
}

// Cancels a button drag that loses the capture: the marks go and no button is moved, copied or
// removed.
void COVCustomizeSheet::onCaptureChanged(ovui::Window* newCapture) {
    if (newCapture != this) {
        m_bCapture = 0;
        if (m_pSourceBar) {
            if (m_pDragButton) m_pSourceBar->SetActiveButton(nullptr);
            Repaint(m_pSourceBar);
        }
        if (m_pTargetBar && m_nTargetIndex >= 0) {
            m_pTargetBar->SetActiveIndex(-1);
            Repaint(m_pTargetBar);
        }
        ClearDrag();
    }
    ovui::PropertySheet::onCaptureChanged(newCapture);
}

void COVCustomizeSheet::Close() {
    // 1.
    if (m_bChanged)
        if (COVPrfVelmor* prefs = Prefs(m_pMainWindow)) {
            ovui::WaitCursor wait;
            // The stored layout is replaced as a whole, so the loop goes through hidden bars too
            // and records their visibility.
            prefs->ResetToolbars();
            for (COVToolBar* bar : m_pMainWindow->m_toolbars) {
                COVPrfToolbar layout;
                layout.m_strName = bar->GetName();
                layout.m_bShown = bar->isVisible() ? 1 : 0;
                // Commands are stored by name and not by id, as telephony ids can be numbered
                // anew.
                for (int i = 0; i < bar->GetButtonCount(); ++i)
                    if (COVToolBarBtn* button = bar->GetButton(i))
                        layout.m_commands.push_back(button->IsSeparator() ? kSeparatorItem : button->m_strCommand);
                prefs->AddToolbar(&layout);
            }
        }
    // 2, 3.
    s_nLastPage = getActiveIndex() < 0 ? 0 : getActiveIndex();
    // Ends the loop in RunCustomize, which then restores the main window and destroys the sheet;
    // nothing is destroyed here.
    endModalLoop(1);
}
