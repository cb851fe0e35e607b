/*
 * Provides the popups that edit one field's value: long text, a calculator, and date and time
 * pickers. Each constructor opens the window, and onCreate builds the control inside it, normally
 * starting from the field's displayed text. The value goes back when the popup ends through
 * DestroyPopup, which calls the kind's WriteBack if the frame allows the update and then runs the
 * base's ending. A write can itself destroy windows, so ids are taken before it and tested after
 * it.
 */
#include "uiframe/applets/popup_editors.h"

#include <algorithm>

#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/font.h"
#include "uiframe/applets/calculator.h"
#include "uiframe/applets/date_picker.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"

namespace {

// The long text editor adds a sizing frame to this, and its onSize keeps the edit filling the
// window.
constexpr uint32_t kValueEditorStyle = ovui::WS_CHILD | ovui::WS_BORDER;

COVFieldItem* ItemOf(COVUIField* field) { return field ? field->GetFieldItem() : nullptr; }

// The stored text of a value, empty for none.
std::string Canonical(const COVDatum& value) {
    std::string text;
    if (!value.IsNull()) value.GetAsString(text);
    return text;
}

// The value written, then the focus back on the field.
void WriteAndFocus(COVUIField& field, const std::string& stored) {
    const ovui::WindowId fieldId = field.id();
    field.SetWindowValue(stored.c_str());
    if (ovui::Window::isWindow(fieldId)) field.setFocus();
}

}  // namespace

// m_bWriting stops a second entry: if writing the value makes the owner end the popup again, the
// nested call returns at once instead of writing twice. When the field has gone or may not be
// updated, the write is skipped and the popup still ends.
void COVPopupValue::DestroyPopup() {
    if (!IsClosable() || m_bWriting || m_bEnding || !id()) return;
    m_bWriting = true;
    const ovui::WindowId me = id();
    COVUIField* field = GetSource();
    COVFrame* frame = field ? field->GetFrame() : nullptr;
    if (field && frame && frame->CanUpdate(field->GetFieldItem())) WriteBack(*field);
    // The write may have ended the popup already.
    if (!ovui::Window::isWindow(me)) return;
    COVPopup::DestroyPopup();
}

// --- Long text ---------------------------------------------------------------------------------

COVPopupEdit::COVPopupEdit(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created)
    : COVPopupValue(source, owner, fieldRect) {
    created = Open(kValueEditorStyle | ovui::WS_THICKFRAME, kMsgEditFrame);
    if (created && m_pEdit) m_pEdit->setFocus();
}

COVPopupEdit::~COVPopupEdit() = default;

bool COVPopupEdit::onCreate() {
    if (!COVPopup::onCreate()) return false;
    COVUIField* source = GetSource();
    COVFieldItem* item = ItemOf(source);
    COVFrame* frame = source ? source->GetFrame() : nullptr;
    COVFrameMgr* mgr = GetFrameMgr();
    // Four fifths of the field's width, but at least kMinWidth: a field 500 wide gives 400 unless
    // kMinWidth is larger.
    const int width = std::max(GetFieldRect().width() * 4 / 5, kMinWidth);
    uint32_t exStyle = 0;
    if (mgr && mgr->m_bRightToLeft) exStyle = ovui::WS_EX_RIGHT | ovui::WS_EX_RTLREADING | ovui::WS_EX_LEFTSCROLLBAR;
    m_pEdit = std::make_unique<ovui::Edit>();
    const uint32_t style = ovui::WS_CHILD | ovui::WS_VISIBLE | ovui::ES_AUTOVSCROLL | ovui::ES_MULTILINE;
    if (!m_pEdit->create(style, {0, 0, width, kHeight}, this, kEditId, exStyle)) {
        m_pEdit.reset();
        return false;
    }
    if (mgr)
        if (const ovui::Font* font = mgr->GetDataFont(1)) m_pEdit->setFont(font, false);
    if (item) {
        // In query mode 0 is passed in place of the item's maximum length.
        m_pEdit->setLimitBytes(frame && frame->IsInQueryMode() ? 0 : item->m_nMaxLength);
        m_pEdit->setText(item->m_strDisplayValue);
        // The same CanUpdate test decides in DestroyPopup whether the text is written back, so
        // text that would be dropped cannot be typed.
        m_pEdit->setReadOnly(frame && !frame->CanUpdate(item));
    }
    SizeOurWindow({width, kHeight});
    return true;
}

// Sizes can arrive while the window is being made, before the edit exists.
void COVPopupEdit::onSize(int cx, int cy) {
    if (m_pEdit && m_pEdit->id()) m_pEdit->moveWindow({0, 0, cx, cy}, true);
}

// Only the key-down inserts; the other Tab messages are swallowed, so one key-down gives one tab
// character. With a read-only edit Tab is swallowed and nothing is inserted.
bool COVPopupEdit::preTranslateMessage(ovui::Message& msg) {
    const bool keyboard = msg.message >= ovui::WM_KEYDOWN && msg.message <= ovui::WM_SYSCHAR;
    if (keyboard && msg.wParam == ovui::VK_TAB) {
        // A tab character typed into the text, as the edit would type it.
        if (msg.message == ovui::WM_KEYDOWN && m_pEdit && !(m_pEdit->style() & ovui::ES_READONLY))
            m_pEdit->replaceSel("\t", true);
        return true;
    }
    return COVPopup::preTranslateMessage(msg);
}

// The text is copied out first, because the write may end the popup and its edit. The message to
// the owner has the form of an edit control's own notification: control id in the low word,
// EN_CHANGE in the high word, the window in lParam.
void COVPopupEdit::WriteBack(COVUIField& field) {
    const std::string text = m_pEdit ? m_pEdit->text() : std::string();
    const ovui::WindowId fieldId = field.id();
    COVFrame* owner = GetOwner();
    const ovui::WindowId ownerId = owner ? owner->id() : 0;
    field.SetWindowValue(text.c_str());
    // The owner hears of the change whether or not it could be written.
    if (ownerId && ovui::Window::isWindow(ownerId) && ovui::Window::isWindow(fieldId))
        owner->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(field.controlId(), ovui::EN_CHANGE), static_cast<intptr_t>(fieldId));
}

// --- The calculator ----------------------------------------------------------------------------

COVPopupCalc::COVPopupCalc(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created,
                           COVNumber& start, OPERATORTYPE op)
    : COVPopupValue(source, owner, fieldRect), m_nOperation(op) {
    // Has to be stored before Open, because onCreate reads it.
    m_start.Copy(start);
    created = Open(kValueEditorStyle, kMsgCalculatorFrame);
    if (created && m_pCalc) m_pCalc->setFocus();
}

COVPopupCalc::~COVPopupCalc() = default;

bool COVPopupCalc::onCreate() {
    if (!COVPopup::onCreate()) return false;
    // The displayed value is loaded only when neither a number nor an operation was given. With an
    // operation alone, the start stays null.
    if (m_start.IsNull() && m_nOperation == OPERATOR_NONE)
        if (COVFieldItem* item = ItemOf(GetSource())) m_start.SetAsString(item->m_strDisplayValue.c_str());
    m_pCalc = std::make_unique<COVCalculatorDlg>(this, GetFrameMgr(), m_start, m_nOperation);
    if (!m_pCalc->Create()) {
        m_pCalc.reset();
        return false;
    }
    // Keys typed while the popup frame itself has the focus now go to the calculator, Escape
    // included.
    SetKeyTarget(m_pCalc.get());
    SizeOurWindow(m_pCalc->clientRect().size());
    return true;
}

// A null result is written as an empty text.
void COVPopupCalc::WriteBack(COVUIField& field) {
    if (m_pCalc) WriteAndFocus(field, Canonical(m_pCalc->GetFinalValue()));
}

// --- The pickers -------------------------------------------------------------------------------

template <class Picker, class Value>
COVPopupPicker<Picker, Value>::COVPopupPicker(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created)
    : COVPopupValue(source, owner, fieldRect) {
    created = Open(kValueEditorStyle, kMsgPickerFrame);
    if (created && m_pPicker) m_pPicker->TakeFocus();
}

template <class Picker, class Value>
COVPopupPicker<Picker, Value>::~COVPopupPicker() = default;

template <class Picker, class Value>
bool COVPopupPicker<Picker, Value>::onCreate() {
    if (!COVPopup::onCreate()) return false;
    // An empty display value leaves m_value as it was constructed.
    if (COVFieldItem* item = ItemOf(GetSource()); item && !item->m_strDisplayValue.empty())
        m_value.SetAsString(item->m_strDisplayValue.c_str());
    m_pPicker = std::make_unique<Picker>(this, GetFrameMgr(), m_value);
    if (!m_pPicker->Create()) {
        m_pPicker.reset();
        return false;
    }
    SetKeyTarget(m_pPicker.get());
    SizeOurWindow(m_pPicker->windowRect().size());
    return true;
}

// Needs an existing picker; WriteBack tests for it before the call.
template <class Picker, class Value>
std::string COVPopupPicker<Picker, Value>::StoredValue() const {
    // In the popup's own kind: a date keeps the date part of the picker's value.
    Value value;
    value.Assign(m_pPicker->GetValue());
    return Canonical(value);
}

template <class Picker, class Value>
void COVPopupPicker<Picker, Value>::WriteBack(COVUIField& field) {
    if (m_pPicker) WriteAndFocus(field, StoredValue());
}

// The template's members are defined in this file, so a further kind of picker needs its own
// instantiation here, or code using it elsewhere would not link.
template class COVPopupPicker<COVDatePickerDlg, COVDate>;
template class COVPopupPicker<COVDateTimePickerDlg, COVDateTime>;
template class COVPopupPicker<COVTimePickerDlg, COVTime>;

// Only key-downs get COVPopup's handling of the key target, Escape and Tab. Characters skip it, so
// it does not forward them to the picker when the popup frame has the focus. Until the picker
// exists, key-downs skip it too.
bool COVPopupDateTime::preTranslateMessage(ovui::Message& msg) {
    if (msg.message == ovui::WM_KEYDOWN && m_pPicker) return COVPopup::preTranslateMessage(msg);
    return ovui::ChildFrame::preTranslateMessage(msg);
}

// Follows the same split as the date and time popup: key-downs through COVPopup, the rest straight
// to the child frame.
bool COVPopupTime::preTranslateMessage(ovui::Message& msg) {
    if (msg.message == ovui::WM_KEYDOWN && m_pPicker) return COVPopup::preTranslateMessage(msg);
    return ovui::ChildFrame::preTranslateMessage(msg);
}
