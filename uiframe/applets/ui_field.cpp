/*
 * Implements the editors through which a user types, picks or calculates one field's value in an
 * applet. OVMakeUIField chooses the class by item type, Create makes the window, and onCreate
 * builds the sub-edit and glyph button and lays them out. The sub-edit offers its keys to the
 * field first, and a glyph click goes through Popup to the kind's CreatePopup. GetWindowValue
 * turns the text into stored form and SetWindowValue turns a stored value back into shown text.
 * The item's m_strDisplayValue is shared: it fills a new sub-edit and carries the prepared value
 * to a popup. Colours depend on focus, so a focus change repaints both windows.
 */
#include "uiframe/applets/ui_field.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>

#include "common/datum.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/button.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/font.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/painter.h"
#include "platform/ui/system.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/popup.h"
#include "uiframe/applets/popup_applet.h"
#include "uiframe/applets/popup_editors.h"
#include "uiframe/applets/popup_lists.h"
#include "uiframe/applets/quick_pick.h"
#include "uiframe/controls/dib.h"
#include "uiframe/controls/frame_button.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"

namespace {

// The room taken from the edit is 2 pixels more than the glyph's width, which leaves a gap of 19 -
// 17 = 2 between the two.
constexpr int kInset = 2, kGlyphRoom = 19, kGlyphWidth = 17;
constexpr uint16_t kMsgTypedNotReadable = 21550, kMsgNoRecord = 27125;
constexpr unsigned kDropGlyph = 11428, kTextGlyph = 11429;
constexpr uint16_t kEditTextCut = 21937, kEditTextCopy = 21929, kEditTextPaste = 21946, kEditTextClear = 21926, kEditTextSelectAll = 21951;
// The background of a focused field that may not be changed, used by both onEraseBkgnd and
// onCtlColor.
const ovui::Color kLightGrey = ovui::Color::rgb(192, 192, 192);

// The comparison is strict in all three parts, so a plain 192, 192, 192 grey does not count as
// light.
bool IsLight(ovui::Color c) { return c.red() > 192 && c.green() > 192 && c.blue() > 192; }

// Characters, as the edit counts them.
int CharCount(std::string_view text) {
    int n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx; counting the other bytes gives one per
    // character.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// The first n characters of text.
std::string FirstChars(const std::string& text, int n) {
    size_t i = 0;
    for (int seen = 0; i < text.size(); ++i) {
        // Stops at the lead byte of character n + 1, so a character is not cut in half. For "aéb"
        // and n = 2 the bytes are 61 C3 A9 62; the loop stops at index 3 and "aé" is returned.
        // With n = 0 it stops at the first lead byte and the result is empty.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == n) break;
    }
    return text.substr(0, i);
}

// Null without a frame manager, so callers test the result and fall back to system colours or
// leave the colours unset.
COVPrfVelmor* Prefs(COVFrameMgr* mgr) { return mgr ? mgr->GetPrefs() : nullptr; }

}  // namespace

// --- The sub-edit ------------------------------------------------------------------------------

bool COVSubEdit::Create(uint32_t style, const ovui::Rect& rect, ovui::Window* parent, uint32_t id) {
    uint32_t exStyle = 0;
    // Runs before the window is made because the extended styles it fills in are creation
    // arguments.
    if (!PreCreateWindow(style, exStyle)) return false;
    return create(style, rect, parent, id, exStyle);
}

bool COVSubEdit::PreCreateWindow(uint32_t&, uint32_t& exStyle) {
    COVFrame* frame = m_pField ? m_pField->GetFrame() : nullptr;
    COVFrameMgr* mgr = frame ? frame->GetFrameMgr() : nullptr;
    if (mgr && mgr->m_bRightToLeft) exStyle |= ovui::WS_EX_RIGHT | ovui::WS_EX_RTLREADING | ovui::WS_EX_LEFTSCROLLBAR;
    return true;
}

void COVSubEdit::SetReadOnly(int readOnly) {
    m_bReadOnly = readOnly ? 1 : 0;
    // Without the focus the wish is just remembered; onSetFocus applies it when the focus arrives.
    if (m_pField && m_pField->IsFocused()) setReadOnly(m_bReadOnly != 0);
}

// The field paints the border and background around the edit, and both windows choose their
// colours by IsFocused, so repainting one alone would leave the other in the old colour.
void COVSubEdit::RepaintBoth() {
    invalidate();
    if (m_pField) m_pField->invalidate();
}

void COVSubEdit::onChar(uint32_t ch, uint32_t repeat, uint32_t flags) {
    // The field sees the character before the edit does, so an operator key that opens the
    // calculator is not also inserted into the text.
    if (m_pField && m_pField->ProcessSubEditChar(ch, repeat, flags)) return;
    ovui::Edit::onChar(ch, repeat, flags);
}

void COVSubEdit::onPaste() {
    if (style() & ovui::ES_READONLY) return;
    std::string text = ovui::Clipboard::getText();
    const COVFieldItem* item = m_pField ? m_pField->GetFieldItem() : nullptr;
    // Without an item the field is treated as one-line.
    if (!item || !(item->m_nStyle & ovui::ES_MULTILINE)) {
        // The first line: the text before the first line feed, without the carriage return that
        // ends it.
        const size_t lf = text.find('\n');
        if (lf != std::string::npos) {
            // For "ab\r\ncd" the line feed is at 3, the carriage return moves the end back to 2,
            // and "ab" remains. A text that starts with a line break becomes empty.
            size_t end = lf;
            if (end > 0 && text[end - 1] == '\r') --end;
            text.erase(end);
        }
    }
    // A limit of zero or less means no trimming here.
    if (const int limit = limitText(); limit > 0) {
        int start = 0, end = 0;
        getSel(start, end);
        // The selected characters will be replaced, so they count as free room: with a limit of
        // 10, 8 characters present and 3 selected, 10 - 8 + 3 = 5 may be pasted. The floor of 0
        // covers a text already over the limit.
        const int room = std::max(0, limit - CharCount(this->text()) + (end - start));
        text = FirstChars(text, room);
    }
    // Returning here keeps the current selection; replacing it with an empty text would delete it.
    if (text.empty()) return;
    replaceSel(text, true);
}

void COVSubEdit::onContextMenu(ovui::Window*, ovui::Point screenPoint) {
    COVFieldItem* item = m_pField ? m_pField->GetFieldItem() : nullptr;
    COVFrame* frame = item ? item->m_pFrame : nullptr;
    std::shared_ptr<ovui::Menu> menu = frame ? ovui::Menu::createPopupMenu() : nullptr;
    // The captions come from the applet, so without one no menu is created and the user hears a
    // beep.
    if (!menu) {
        ovui::Prompt::instance().beep(ovui::MB_ICONEXCLAMATION);
        return;
    }
    int start = 0, end = 0;
    getSel(start, end);
    const uint32_t noSelection = start == end ? ovui::MF_GRAYED : 0;
    // Both the remembered wish and the style are tested, because the style is taken off whenever
    // the edit loses the focus.
    const uint32_t readOnly = (m_bReadOnly || (style() & ovui::ES_READONLY)) ? ovui::MF_GRAYED : 0;
    menu->appendMenu(ovui::MF_STRING | noSelection, kCmdCut, frame->GetLocalString(kEditTextCut));
    menu->appendMenu(ovui::MF_STRING | noSelection, kCmdCopy, frame->GetLocalString(kEditTextCopy));
    menu->appendMenu(ovui::MF_STRING | readOnly, kCmdPaste, frame->GetLocalString(kEditTextPaste));
    menu->appendMenu(ovui::MF_STRING | noSelection, kCmdClear, frame->GetLocalString(kEditTextClear));
    menu->appendMenu(ovui::MF_STRING, kCmdSelectAll, frame->GetLocalString(kEditTextSelectAll));
    // The applet may add entries of its own; their commands come back through the default branch
    // below.
    frame->PrepareContextMenu(*menu);
    frame->PrepareDrillDownMenu(*menu);
    menu->setName("FieldEditMenu");
    // The menu runs its own message loop, during which this window can be destroyed. The id is
    // taken beforehand so that the check after tracking does not touch a member of a dead object.
    const ovui::WindowId me = id();
    // TPM_RETURNCMD hands back the chosen command instead of sending it, and 0 when the menu is
    // dismissed.
    const uint32_t chosen = ovui::MenuService::track(menu, screenPoint, this, ovui::TPM_RETURNCMD | ovui::TPM_RIGHTBUTTON);
    if (!chosen || !isWindow(me)) return;
    switch (chosen) {
    case kCmdCut: sendMessage(ovui::WM_CUT); break;
    case kCmdCopy: sendMessage(ovui::WM_COPY); break;
    case kCmdPaste: sendMessage(ovui::WM_PASTE); break;
    case kCmdClear: sendMessage(ovui::WM_CLEAR); break;
    case kCmdSelectAll:
        // From 0 to -1 is the edit control's convention for the whole text.
        setSel(0, -1);
        scrollCaret();
        break;
    // A command that is not one of the edit's own belongs to the applet, which gets it as an
    // ordinary menu command.
    default: frame->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(chosen, 0), 0); break;
    }
}

void COVSubEdit::onSetFocus(ovui::Window* old) {
    if (m_bReadOnly) setReadOnly(true);
    ovui::Edit::onSetFocus(old);
    RepaintBoth();
}

void COVSubEdit::onKillFocus(ovui::Window* next) {
    // Takes off the style but leaves m_bReadOnly alone, so the next onSetFocus can put it back.
    setReadOnly(false);
    ovui::Edit::onKillFocus(next);
    RepaintBoth();
}

void COVSubEdit::onLButtonDown(uint32_t flags, ovui::Point point) {
    // The press that follows the click which made the editor, soon enough, is its double click.
    const uint32_t stamp = std::exchange(m_nClickTime, 0u);
    // The stamp is taken and cleared in one step, so it can turn just one press into a double
    // click; zero means no stamp. With a stamp of 1000 and a double-click time of 500, a press at
    // 1400 counts as a double click and one at 1600 is an ordinary press.
    if (stamp && ovui::system().tickCount() - stamp <= ovui::system().doubleClickTime()) {
        sendMessage(ovui::WM_LBUTTONDBLCLK, flags, ovui::makeLParam(point.x, point.y));
        return;
    }
    ovui::Edit::onLButtonDown(flags, point);
}

void COVSubEdit::onLButtonDblClk(uint32_t flags, ovui::Point point) {
    // An editor floating over a list applet's grid hands its double clicks to the grid.
    COVFieldItem* item = m_pField ? m_pField->GetFieldItem() : nullptr;
    COVFrame* frame = item ? item->m_pFrame : nullptr;
    if (frame && item->m_nKind == FIELDITEM_LIST && frame->GetFloatingEditor() == m_pField) {
        // The grid is found by its window class name among the applet's children. If none matches,
        // the double click stays with the edit.
        for (ovui::Window* child : frame->children()) {
            if (child->className() != frame->GetLocalString(23373)) continue;
            ovui::Point p = point;
            // The point is relative to this edit and has to be converted to the child's own
            // coordinates before it is sent.
            ovui::Window::mapPoints(this, child, &p, 1);
            child->sendMessage(ovui::WM_LBUTTONDBLCLK, flags, ovui::makeLParam(p.x, p.y));
            return;
        }
    }
    ovui::Edit::onLButtonDblClk(flags, point);
}

// --- The editor --------------------------------------------------------------------------------

COVUIField::COVUIField(COVFieldItem* item) : m_pItem(item) {
    // A null item is accepted and leaves the frame manager null too; the accessors below allow for
    // both.
    COVFrame* frame = item ? item->m_pFrame : nullptr;
    m_pFrameMgr = frame ? frame->GetFrameMgr() : nullptr;
    // The flag follows the data type and not the class, so a plain text box bound to a number also
    // reacts to the calculator keys.
    if (item) m_bNumeric = item->m_nDataType == DTYPE_NUMBER || item->m_nDataType == DTYPE_CURRENCY || item->m_nDataType == DTYPE_INTEGER;
}

COVUIField::~COVUIField() {
    // The applet keeps a plain pointer to its floating editor, which would dangle if it were not
    // cleared here.
    if (COVFrame* frame = GetFrame(); frame && frame->GetFloatingEditor() == this) frame->SetFloatingEditor(nullptr);
    // The sub-edit points back to this field, so it goes while the field's members are still
    // alive.
    m_pSubEdit.reset();
}

COVFrame* COVUIField::GetFrame() const { return m_pItem ? m_pItem->m_pFrame : nullptr; }
// A list cell has no inset and no border, takes its font by another index, and does not keep the
// detail, multi-value and pick popups it opens.
bool COVUIField::IsListCell() const { return m_pItem && m_pItem->m_nKind == FIELDITEM_LIST; }
bool COVUIField::RightToLeft() const { return m_pFrameMgr && m_pFrameMgr->m_bRightToLeft; }

ovui::Color COVUIField::EditBackColor() const {
    COVPrfVelmor* prefs = Prefs(m_pFrameMgr);
    return prefs ? ovui::Color{prefs->GetFrameEditBackColor(0)} : ovui::System::sysColor(ovui::COLOR_WINDOW);
}

int COVUIField::Create(uint32_t style, const ovui::Rect& rect, ovui::Window* parent, uint32_t id) {
    // The scroll bar belongs to the sub-edit and not to this outer window, so the bit is moved
    // into a flag that onCreate reads.
    if (style & ovui::WS_VSCROLL) {
        m_bVScroll = 1;
        style &= ~ovui::WS_VSCROLL;
    }
    // Must be stored before the window is created, because onCreate runs during the creation and
    // derives the sub-edit's style from it.
    m_nCreateStyle = style;
    ovui::CreateParams p;
    p.style = style;
    p.rect = rect;
    p.parent = parent;
    p.controlId = id;
    p.background = EditBackColor();
    // The object goes with its window only once it exists; a failed creation is the caller's.
    setAutoDelete(false);
    if (!ovui::Window::create(p)) {
        // The message is set but not shown here; the 0 returned tells the caller to deal with it.
        if (m_pFrameMgr) m_pFrameMgr->SetErrorMsg(kMsgNotCreated);
        return 0;
    }
    // From here on the window deletes its object when it is destroyed, and the caller must not.
    setAutoDelete(true);
    setWindowPos(ovui::InsertAfter::Top, {}, ovui::SWP_NOMOVE | ovui::SWP_NOSIZE | ovui::SWP_NOACTIVATE);
    // The focus lands in onSetFocus, which passes it on to the sub-edit if there is one.
    setFocus();
    return 1;
}

void COVUIField::Layout(const ovui::Rect& client, bool listCell, bool glyph, bool rtl, int minHeight, ovui::Rect& edit,
                        ovui::Rect& glyphRect) {
    // For a form control of 100 by 20 with a glyph, left to right, the edit becomes 2, 2, 79, 18
    // and the glyph 81, 2, 98, 18. Right to left they are 21, 2, 98, 18 and 2, 2, 19, 18. In a
    // list cell without the inset the edit is 0, 0, 81, 20 and the glyph 83, 0, 100, 20.
    const int inset = listCell ? 0 : kInset;
    edit = {client.left + inset, client.top + inset, client.right - inset, client.bottom - inset};
    if (glyph) {
        if (rtl)
            edit.left += kGlyphRoom;
        else
            edit.right -= kGlyphRoom;
    }
    // This may reach past the client area: in a height of 16 with a minimum of 15, the bottom
    // moves from 14 to 17. The glyph takes its top and bottom from the edit, so it grows too.
    if (!listCell && edit.bottom - edit.top < minHeight) edit.bottom = edit.top + minHeight;
    glyphRect = {};
    if (!glyph) return;
    if (rtl) {
        glyphRect = {client.left + inset, edit.top, client.left + inset + kGlyphWidth, edit.bottom};
    } else {
        glyphRect = {client.right - inset - kGlyphWidth, edit.top, client.right - inset, edit.bottom};
    }
}

void COVUIField::LayoutChildren(int cx, int cy) {
    // Stays 0 for a list cell, whose height is taken as given. A form control measures data font
    // 1, the font onCreate gives its sub-edit.
    int minHeight = 0;
    if (!IsListCell() && m_pFrameMgr)
        if (const ovui::Font* font = m_pFrameMgr->GetDataFont(1)) minHeight = font->textExtent("Ay").cy;
    ovui::Rect edit, glyph;
    Layout({0, 0, cx, cy}, IsListCell(), m_bGlyph != 0, RightToLeft(), minHeight, edit, glyph);
    if (m_pSubEdit) m_pSubEdit->moveWindow(edit, true);
    if (COVFrameButton* button = GetGlyph()) {
        // Without an edit to line up with, the glyph starts at the inset even in a list cell,
        // where Layout would put it at 0.
        if (!m_pSubEdit) glyph.top = kInset;
        button->moveWindow(glyph, true);
    }
}

bool COVUIField::onCreate() {
    // Returning false makes the creation fail; the code below relies on the item.
    if (!m_pItem) return false;
    const ovui::Rect client = clientRect();
    // Skipped for a plain field on which SetUseEdit was not called, such as an image field.
    if (m_bUseEdit) {
        const uint32_t s = m_nCreateStyle;
        const bool multi = (s & ovui::ES_MULTILINE) || m_pItem->m_nItemType == OV_FIELD_MULTILINE;
        uint32_t style = ovui::WS_CHILD | ovui::WS_VISIBLE | ovui::WS_TABSTOP;
        if (multi) {
            style |= ovui::ES_MULTILINE | ovui::ES_AUTOVSCROLL | ovui::ES_WANTRETURN;
            // A control created as multi-line wraps its lines at the edge; one that is multi-line
            // by its item type alone scrolls sideways instead.
            if (!(s & ovui::ES_MULTILINE)) style |= ovui::ES_AUTOHSCROLL;
        } else {
            // A one-line field is a one-line edit: the layer's multi-line edit keeps the
            // platform's text margins, which leave no room for a line in a control a line high.
            style |= ovui::ES_AUTOHSCROLL;
        }
        if (m_bVScroll) style |= ovui::WS_VSCROLL;
        // The two lowest style bits hold the alignment: left is 0, centre 1 and right 2.
        if ((s & 3) == ovui::ES_CENTER) style |= ovui::ES_CENTER;
        // Right to left, the sub-edit already gets WS_EX_RIGHT from PreCreateWindow.
        if ((s & 3) == ovui::ES_RIGHT && !RightToLeft()) style |= ovui::ES_RIGHT;
        m_pSubEdit = std::make_unique<COVSubEdit>(this);
        if (!m_pSubEdit->Create(style, client, this, kSubEditId)) {
            m_pSubEdit.reset();
            return false;
        }
        m_pSubEdit->setLimitBytes(m_pItem->m_nMaxLength);
        // A list cell follows the frame manager's current font size, while a form control uses the
        // fixed index 1 that LayoutChildren measures.
        if (m_pFrameMgr)
            if (const ovui::Font* font = m_pFrameMgr->GetDataFont(IsListCell() ? m_pFrameMgr->GetFontSizeIndex() : 1))
                m_pSubEdit->setFont(font, true);
        // The item's value goes in as it stands, without a conversion to display form.
        m_pSubEdit->setText(m_pItem->m_strDisplayValue);
    }
    if (m_bGlyph) {
        auto* button = new COVFrameButton(m_pFrameMgr);
        if (COVPrfVelmor* prefs = Prefs(m_pFrameMgr))
            button->SetColors(prefs->Get3DControls(), ovui::Color{prefs->GetFrameButtonFaceColor(0)},
                              ovui::Color{prefs->GetFrameButtonFocusColor(0)}, ovui::Color{prefs->GetFrameButtonTextColor(0)});
        // As with the field itself, the button must not delete itself while its creation can still
        // fail, since the failure branch deletes it by hand.
        button->setAutoDelete(false);
        if (!button->create("", ovui::WS_CHILD | ovui::WS_VISIBLE | ovui::WS_TABSTOP | ovui::BS_OWNERDRAW, {}, this, kGlyphId)) {
            delete button;
            m_pSubEdit.reset();
            return false;
        }
        // The button now goes with its window, so m_pGlyph does not own it.
        button->setAutoDelete(true);
        m_pGlyph = button;
    }
    // The children were created with provisional rectangles; this gives them their real places
    // once both exist.
    LayoutChildren(client.right, client.bottom);
    // Needs the sub-edit, because SetReadOnly does nothing without one.
    if (COVFrame* frame = GetFrame()) SetReadOnly(!frame->CanUpdate(m_pItem));
    // The typed kinds' glyph picture; a picture that does not load fails the creation.
    return !m_nGlyphPicture || LoadGlyph(m_nGlyphPicture);
}

int COVUIField::LoadGlyph(unsigned picture) {
    COVFrameButton* button = GetGlyph();
    // A missing button counts as success. A date or number field that is not editable has a
    // picture number but no glyph, and its creation must not fail for that.
    if (!button) return 1;
    return button->LoadBitmaps(picture, 0u, 0u, 0u);
}

void COVUIField::onSize(int cx, int cy) { LayoutChildren(cx, cy); }

COVFrameButton* COVUIField::GetGlyph() const {
    // Looked up by control id at each call, so the result is null both before the button exists
    // and after it is gone.
    return m_bGlyph ? dynamic_cast<COVFrameButton*>(childFromControlId(kGlyphId)) : nullptr;
}

bool COVUIField::onEraseBkgnd(ovui::Painter& painter) {
    COVFrame* frame = GetFrame();
    // Grey shows just while the field has the focus; an unfocused field that cannot be updated
    // keeps the normal background.
    const bool grey = IsFocused() && frame && !frame->CanUpdate(m_pItem);
    painter.fillRect(clientRect(), grey ? kLightGrey : EditBackColor());
    return true;
}

void COVUIField::onPaint(ovui::Painter& painter) {
    if (IsListCell()) return;
    const ovui::Rect r = clientRect();
    COVPrfVelmor* prefs = Prefs(m_pFrameMgr);
    // With 3-D controls turned off the border is a single line in the preferred colour; without
    // preferences the 3-D edge below is drawn.
    if (prefs && !prefs->Get3DControls()) {
        painter.frameRect(r, ovui::Brush::solid(ovui::Color{prefs->GetFrameEditBorderColor(0)}));
        return;
    }
    COVFrame* frame = GetFrame();
    const bool light = !frame || IsLight(frame->GetBackgroundColor());
    const ovui::Color shadow = ovui::System::sysColor(light ? ovui::COLOR_3DDKSHADOW : ovui::COLOR_BTNSHADOW);
    const ovui::Color highlight = ovui::System::sysColor(light ? ovui::COLOR_3DLIGHT : ovui::COLOR_BTNHIGHLIGHT);
    // Dark lines at the top and left and light ones at the bottom and right make the field look
    // sunken. The light lines are drawn last and so own the top right and bottom left corners.
    painter.fillRect({r.left, r.top, r.right, r.top + 1}, shadow);
    painter.fillRect({r.left, r.top, r.left + 1, r.bottom}, shadow);
    painter.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, highlight);
    painter.fillRect({r.right - 1, r.top, r.right, r.bottom}, highlight);
}

ovui::ColorSpec COVUIField::onCtlColor(ovui::Window* child, int ctlType) {
    const bool edit = ctlType == ovui::CTLCOLOR_MSGBOX || ctlType == ovui::CTLCOLOR_EDIT || ctlType == ovui::CTLCOLOR_LISTBOX;
    // The layer's read-only edit asks as a static; while focused that is the sub-edit's grey.
    const bool readOnlyEdit = ctlType == ovui::CTLCOLOR_STATIC && child && child == m_pSubEdit.get();
    // Other controls keep the colours the base window gives them.
    if (!edit && !readOnlyEdit) return ovui::Window::onCtlColor(child, ctlType);
    ovui::ColorSpec spec = ovui::ColorSpec::defaults(ctlType);
    COVPrfVelmor* prefs = Prefs(m_pFrameMgr);
    spec.text = prefs ? ovui::Color{prefs->GetFrameEditTextColor(0)} : ovui::System::sysColor(ovui::COLOR_WINDOWTEXT);
    spec.bk = EditBackColor();
    // Must come before the brush is made, so that the text background and the brush agree.
    if (m_pSubEdit && m_pSubEdit->IsReadOnly() && IsFocused()) spec.bk = kLightGrey;
    spec.bkMode = IsFocused() ? ovui::OPAQUE : ovui::TRANSPARENT;
    spec.brush = ovui::Brush::solid(spec.bk);
    return spec;
}

bool COVUIField::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    ovui::Window* parentWindow = parent();
    // A click is handled here and not passed to the parent; the popup it opens is the field's own
    // business.
    if (id == kGlyphId && code == ovui::BN_CLICKED) {
        Popup();
        return true;
    }
    const bool focus = (id == kGlyphId && code == COVFrameButton::kFocusNotification) ||
                       (id == kSubEditId && code == ovui::EN_SETFOCUS);
    if (focus && parentWindow) {
        // The notification is sent again under this field's control id and window id, so the
        // applet does not need to know the inner controls.
        parentWindow->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(controlId(), ovui::EN_SETFOCUS), static_cast<intptr_t>(this->id()));
        return true;
    }
    if (id == kSubEditId && code == ovui::EN_UPDATE && parentWindow) {
        parentWindow->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(controlId(), ovui::EN_UPDATE), static_cast<intptr_t>(this->id()));
        return true;
    }
    return ovui::Window::onCommand(id, code, control);
}

void COVUIField::onSetFocus(ovui::Window*) {
    // The applet is not told here: the sub-edit's own focus notification arrives in onCommand,
    // which forwards it. Without a sub-edit the message further down has to do that.
    if (m_pSubEdit) {
        m_pSubEdit->setFocus();
        m_pSubEdit->invalidate();
        invalidate();
        return;
    }
    if (ovui::Window* p = parent())
        p->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(controlId(), ovui::EN_SETFOCUS), static_cast<intptr_t>(id()));
}

intptr_t COVUIField::windowProc(ovui::Message& msg) {
    // Routed to the virtual setText so that text set by message ends up in the sub-edit; a null
    // pointer clears it. The result is the length in bytes.
    if (msg.message == ovui::WM_SETTEXT) {
        const std::string t = msg.lParam ? reinterpret_cast<const char*>(msg.lParam) : "";
        setText(t);
        return static_cast<intptr_t>(t.size());
    }
    return ovui::Window::windowProc(msg);
}

std::string COVUIField::text() const { return m_pSubEdit ? m_pSubEdit->text() : std::string(); }

void COVUIField::setText(const std::string& text) {
    // Without a sub-edit the text is dropped, and text() stays empty.
    if (!m_pSubEdit) return;
    m_pSubEdit->setText(text);
    // As an edit control does, a new text is shown from its start.
    m_pSubEdit->setSel(0, 0);
    m_pSubEdit->invalidate();
}

void COVUIField::SetReadOnly(int readOnly) {
    if (!m_pSubEdit) return;
    // Read before the call below, which may change the style. The repaint is needed because the
    // background depends on whether the field can be changed.
    const bool styled = (m_pSubEdit->style() & ovui::ES_READONLY) != 0;
    if (styled != (readOnly != 0)) invalidate();
    m_pSubEdit->SetReadOnly(readOnly);
}

int COVUIField::GetModify() const { return m_pSubEdit && m_pSubEdit->getModify() ? 1 : 0; }
void COVUIField::SetModify(int modified) {
    if (m_pSubEdit) m_pSubEdit->setModify(modified != 0);
}

int COVUIField::IsFocused() const {
    ovui::Window* focus = ovui::Window::focus();
    // Focus on the glyph button does not count, so the field loses its focused colours when the
    // user moves to the button.
    return focus && (focus == this || (m_pSubEdit && focus == m_pSubEdit.get())) ? 1 : 0;
}

void COVUIField::SelectField() {
    if (!m_pSubEdit) return;
    // The anchor at the end and the caret at the start: all selected, the view at the start.
    m_pSubEdit->setSel(static_cast<int>(m_pSubEdit->text().size()), 0);
    m_pSubEdit->scrollCaret();
}

int COVUIField::ProcessSubEditChar(uint32_t ch, uint32_t, uint32_t) {
    if (!m_bNumeric || !m_pItem) return 0;
    COVFrame* frame = GetFrame();
    COVBusComp* bc = frame ? frame->GetBusComp() : nullptr;
    // In query state, or when the field cannot be updated, the key remains an ordinary character.
    if (!bc || bc->IsInQueryState() || !frame->CanUpdate(m_pItem)) return 0;
    static constexpr std::string_view kKeys = "=/*-+";  // in the order of OPERATORTYPE
    // The position is the operation: '=' gives 0 or OPERATOR_NONE, '/' 1, '*' 2, '-' 3 and '+' 4.
    // The range check comes before the cast, which would otherwise cut U+012B down to 0x2B and
    // take it for a plus.
    const size_t op = ch < 0x80 ? kKeys.find(static_cast<char>(ch)) : std::string_view::npos;
    if (op == std::string_view::npos) return 0;
    std::string stored;
    // Text that cannot be converted gives no first operand, so the key is typed as usual and no
    // message appears.
    if (!GetWindowValue(stored)) return 0;
    m_pItem->m_strDisplayValue = stored;
    // In an empty field a minus starts a negative number and must reach the edit.
    if (ch == '-' && stored.empty()) return 0;
    CreatePopupCalculator(static_cast<OPERATORTYPE>(op));
    // The key is consumed even when a popup was already open or none could be made.
    return 1;
}

void COVUIField::CreatePopupCalculator(OPERATORTYPE op) {
    if (m_pPopup) return;
    if (COVPopup* popup = NewCalculatorPopup(op)) m_pPopup = popup;
}

COVPopup* COVUIField::NewCalculatorPopup(OPERATORTYPE op) {
    // With a first operation the field's value is its first operand.
    COVNumber start;
    // With '=' or a glyph click there is no first operation, and start stays a default COVNumber.
    if (op != OPERATOR_NONE && m_pItem && !m_pItem->m_strDisplayValue.empty()) start.SetAsString(m_pItem->m_strDisplayValue.c_str());
    return OVOpenPopup<COVPopupCalc>(this, GetFrame(), windowRect(), start, op);
}

void COVUIField::DeletePopup() {
    if (!m_pPopup) return;
    // The link is cleared before the popup is destroyed, so code that runs during the destruction
    // finds no popup to act on.
    COVPopup* popup = std::exchange(m_pPopup, nullptr);
    popup->DestroyPopup();
}

void COVUIField::Popup() {
    ovui::WaitCursor wait;
    COVFrame* frame = GetFrame();
    // Just the applet's active field may open a popup.
    if (!frame || frame->GetActiveFieldItem() != m_pItem) return;
    COVBusComp* bc = frame->GetBusComp();
    if (!m_pItem->m_strFieldName.empty() && bc && m_pFrameMgr && !bc->IsInQueryState()) {
        // 0xFFFF stands for no row. Presetting it means a call that leaves row untouched also
        // counts as no record.
        uint16_t row = 0xFFFF;
        bc->GetActiveRow(frame->GetRegistration(), row);
        if (row == 0xFFFF) {
            m_pFrameMgr->SetErrorMsg(kMsgNoRecord);
            m_pFrameMgr->ProcessError();
            return;
        }
    }
    // A second popup is not opened; the focus simply returns to this editor.
    if (m_pPopup) {
        setFocus();
        return;
    }
    // The applet has the first say: a non-zero answer means the popup has been dealt with, and the
    // kind's own is not opened.
    if (!frame->OnCreatePopup(m_pItem)) CreatePopup();
}

int COVUIField::GetWindowValue(std::string& out) {
    out = text();
    COVFrame* frame = GetFrame();
    // An empty text is a valid value, and without an item or applet the raw text is returned
    // unconverted.
    if (out.empty() || !m_pItem || !frame) return 1;
    if (!m_pItem->ToStored(out, 0)) return 0;
    const int type = m_pItem->m_nDataType;
    const bool exactKind = type == DTYPE_NUMBER || type == DTYPE_CURRENCY || type == DTYPE_DATE || type == DTYPE_DATETIME;
    if (exactKind && !frame->IsInQueryMode()) {
        // An unchanged display of a rounded value gives back the field's own value.
        std::string current;
        frame->FieldValue(m_pItem, current, 0);
        // Suppose the field holds 1.23456 and shows 1.23. The window text converts to 1.23, and so
        // does the field's own value after a round trip through its display form, so the two match
        // and 1.23456 is returned. Leaving the text alone therefore does not round the value.
        std::string normal = current;
        if (!current.empty() && m_pItem->ToDisplay(normal, 0) && m_pItem->ToStored(normal, 0) && normal == out) out = current;
    }
    return 1;
}

void COVUIField::SetWindowValue(const char* stored) {
    const std::string given = stored ? stored : "";
    COVFrame* frame = GetFrame();
    // These cases show the text as given and return before any write to the applet.
    if (given.empty() || !m_pItem || !frame) {
        setText(given);
        return;
    }
    const bool query = frame->IsInQueryMode() != 0;
    std::string shown = given;
    if (query && m_pItem->m_nItemType == OV_ITEM_TIME) {
        // A time criterion has no seconds.
        const size_t colon = shown.rfind(':');
        if (colon != std::string::npos) shown = shown.substr(0, colon) + ":00";
    }
    m_pItem->ToDisplay(shown, 0);
    if (query && m_pItem->m_nItemType == OV_ITEM_DATETIME) {
        // A date-time criterion keeps just the text before the first blank, which drops the time.
        const size_t blank = shown.find(' ');
        if (blank != std::string::npos) shown.erase(blank);
    }
    setText(shown);
    if (!query) {
        int ok = 1;
        // The value as given is written, not the text shown, so rounding or reformatting for
        // display does not reach the field.
        frame->SetFieldValue(m_pItem, given.c_str(), ok);
    }
}

int COVUIField::PrepareStoredValue() {
    std::string stored;
    if (!GetWindowValue(stored)) {
        if (m_pFrameMgr) {
            m_pFrameMgr->SetErrorMsg(kMsgTypedNotReadable);
            m_pFrameMgr->ProcessError();
        }
        return 0;
    }
    // Set after a successful conversion; on failure the item keeps its earlier value and the popup
    // is not opened.
    m_pItem->m_strDisplayValue = stored;
    return 1;
}

// --- The kinds ---------------------------------------------------------------------------------

COVUIField::COVUIField(COVFieldItem* item, unsigned glyphPicture, int glyph) : COVUIField(item) {
    // These must be set before Create, because onCreate reads them to decide which children to
    // build.
    m_bUseEdit = 1;
    m_bGlyph = glyph ? 1 : 0;
    m_nGlyphPicture = glyphPicture;
}

// The date-like and number kinds show their glyph only on an editable control.
COVDateField::COVDateField(COVFieldItem* item) : COVUIField(item, kDropGlyph, item && item->m_bEditable) {}

// The date, date-time and time pickers open on the stored form of the typed text.
void COVDateField::CreatePopup() {
    // The open popup is tested first, so a second request does not overwrite the item's value
    // while the popup is using it.
    if (!m_pPopup && PrepareStoredValue()) m_pPopup = OVOpenPopup<COVPopupDate>(this, GetFrame(), windowRect());
}

void COVDateTimeField::CreatePopup() {
    if (!m_pPopup && PrepareStoredValue()) m_pPopup = OVOpenPopup<COVPopupDateTime>(this, GetFrame(), windowRect());
}

void COVTimeField::CreatePopup() {
    if (!m_pPopup && PrepareStoredValue()) m_pPopup = OVOpenPopup<COVPopupTime>(this, GetFrame(), windowRect());
}

COVNumberField::COVNumberField(COVFieldItem* item) : COVUIField(item, kDropGlyph, item && item->m_bEditable) {
    // Holds whatever the item's data type is, so the calculator keys work in every number field.
    m_bNumeric = 1;
}

void COVNumberField::CreatePopup() {
    // There is no first operation here, so the calculator starts from a default COVNumber, with
    // the field's value left in m_strDisplayValue.
    if (PrepareStoredValue()) CreatePopupCalculator(OPERATOR_NONE);
}

COVEditField::COVEditField(COVFieldItem* item) : COVUIField(item, kTextGlyph, 1) {}

// The long-text popup edits the raw window text.
void COVEditField::CreatePopup() {
    if (m_pPopup) return;
    m_pItem->m_strDisplayValue = text();
    m_pPopup = OVOpenPopup<COVPopupEdit>(this, GetFrame(), windowRect());
}

COVDetailField::COVDetailField(COVFieldItem* item) : COVUIField(item, kTextGlyph, 1) {}

void COVDetailField::CreatePopup() {
    COVFrame* frame = GetFrame();
    // The store comes last in the condition, so nothing is stored when the popup could not open
    // anyway. If the store fails, the popup stays closed.
    if (m_pPopup || !frame || m_pItem->m_strDetailApplet.empty() || !frame->StoreFieldData(m_pItem)) return;
    COVPopup* popup = OVOpenPopup<COVPopupApplet>(this, frame, windowRect(), static_cast<const char*>(nullptr));
    // A list cell's editor goes while the popup lives on.
    if (popup && m_pItem->m_nKind != FIELDITEM_LIST) m_pPopup = popup;
}

COVMvgField::COVMvgField(COVFieldItem* item) : COVUIField(item, kTextGlyph, 1) {}

void COVMvgField::CreatePopup() {
    COVFrame* frame = GetFrame();
    COVBusComp* bc = frame ? frame->GetBusComp() : nullptr;
    // Unlike the detail popup, this one is refused while the business component is in query state.
    if (m_pPopup || !bc || bc->IsInQueryState() || m_pItem->m_strMvgApplet.empty()) return;
    if (!frame->StoreFieldData(m_pItem)) return;
    COVPopup* popup = OVOpenPopup<COVPopupMvg>(this, frame, windowRect());
    // As with the detail field, a list cell does not keep the link because its editor goes before
    // the popup does.
    if (popup && m_pItem->m_nKind != FIELDITEM_LIST) m_pPopup = popup;
}

COVPickField::COVPickField(COVFieldItem* item) : COVUIField(item, kDropGlyph, 1) {}

void COVPickField::CreatePopup() {
    COVFrame* frame = GetFrame();
    COVBusComp* bc = frame ? frame->GetBusComp() : nullptr;
    if (!bc || !bc->HasPickList(m_pItem->m_strFieldName.c_str())) return;
    // A pick required by this store must not open a second popup.
    const int suppressed = frame->IsPickPopupSuppressed();
    frame->SuppressPickPopup(1);
    const int stored = frame->StoreFieldData(m_pItem);
    frame->SuppressPickPopup(suppressed);
    if (!stored) return;
    COVBusComp* pick = nullptr;
    // Asked for after the store, so the list is fetched with the typed value already in place.
    if (bc->GetPickList(m_pItem->m_strFieldName.c_str(), pick) != 0 || !pick) {
        if (m_pFrameMgr) m_pFrameMgr->ProcessError(bc);
        return;
    }
    // Tested after the store and not at the top, so the typed text is stored even when a popup is
    // already open.
    if (m_pPopup) return;
    // Either a quick list or the full pick applet opens on the same pick list; the cast gives both
    // branches one common type.
    COVPopup* popup = COVPopupQuickPick::IsWanted(m_pFrameMgr, m_pItem->m_strPickApplet, pick)
                          ? static_cast<COVPopup*>(OVOpenPopup<COVPopupQuickPick>(this, frame, windowRect(), pick))
                          : OVOpenPopup<COVPopupPick>(this, frame, windowRect(), pick);
    if (popup && m_pItem->m_nKind != FIELDITEM_LIST) m_pPopup = popup;
}

// Uses the plain constructor, so the edit and glyph flags stay 0 and onCreate builds no children.
COVImageField::COVImageField(COVFieldItem* item) : COVUIField(item) {}
// Defined here because the header just declares COVBitmap, and unique_ptr needs the complete type
// to delete the picture.
COVImageField::~COVImageField() = default;

void COVImageField::UpdateImage(const std::string* fileName) {
    // The old picture goes first, so a failure further down shows nothing instead of a stale
    // image.
    m_pPicture.reset();
    std::error_code failed;
    // This overload reports file system errors through the code instead of throwing, and returns
    // false for them.
    if (fileName && !fileName->empty() && std::filesystem::is_regular_file(*fileName, failed)) {
        ovui::Bitmap image = ovui::Bitmap::fromFile(*fileName);
        if (!image.isNull()) m_pPicture = std::make_unique<COVBitmap>(std::move(image));
    }
    invalidate();
}

bool COVImageField::onEraseBkgnd(ovui::Painter& painter) {
    COVFrame* frame = dynamic_cast<COVFrame*>(parent());
    // Filled in the applet's own background, so an empty or small picture blends into the form.
    painter.fillRect(clientRect(), frame ? frame->GetBackgroundColor() : ovui::System::sysColor(ovui::COLOR_WINDOW));
    return true;
}

void COVImageField::onPaint(ovui::Painter& painter) {
    if (!dynamic_cast<COVFrame*>(parent())) return;
    // Drawn from the top left corner; the rest of the area keeps the background.
    if (m_pPicture) m_pPicture->Draw(painter, 0, 0);
}

COVUIField* OVMakeUIField(COVFieldItem* item) {
    // The result is null for a null item or an item type without an editor, so callers must test
    // it. The object belongs to the caller until its Create succeeds.
    if (!item) return nullptr;
    switch (item->m_nItemType) {
    case OV_ITEM_DATE: return new COVDateField(item);
    case OV_ITEM_DATETIME: return new COVDateTimeField(item);
    case OV_ITEM_TIME: return new COVTimeField(item);
    case OV_ITEM_DETAIL: return new COVDetailField(item);
    case OV_FIELD_TEXTBOX:
    case OV_FIELD_NOEDIT: {
        // Both types get a sub-edit without a glyph; whether the text can be changed is decided in
        // onCreate by the applet's CanUpdate.
        auto* field = new COVUIField(item);
        field->SetUseEdit(1);
        return field;
    }
    case OV_FIELD_IMAGE: return new COVImageField(item);
    case OV_FIELD_MULTILINE: return new COVEditField(item);
    case OV_ITEM_MULTIVALUE: return new COVMvgField(item);
    case OV_ITEM_NUMBER: return new COVNumberField(item);
    case OV_ITEM_PICKLIST: return new COVPickField(item);
    default: return nullptr;
    }
}
