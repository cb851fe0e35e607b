// The editing road of an applet: which control has the field focus, when typed text goes to the
// business component and what is refused, how pending changes become a written record, how the
// control windows' commands and the keyboard reach the applet, and the redo text.
#include <string>
#include <utility>

#include "common/datum.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "uiframe/applets/applet_host.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/popup.h"
#include "uiframe/applets/popup_applet.h"
#include "uiframe/applets/popup_editors.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/controls/frame_button.h"

namespace {

// The value row starts with in HasCurrentRow; if GetActiveRow leaves it there, no row is current.
constexpr uint16_t kNoCurrentRow = 0xFFFF;
constexpr uint16_t kMsgNotReadable = 21550;
// Business component status for a missing record. SetFieldValue treats it more mildly than other
// failures.
constexpr uint16_t kStatusNoRecord = 27125;
constexpr uint32_t kFocusCode = 256;       // an edit control's focus notification
constexpr uint32_t kLastKeyMessage = 0x0103;  // the dead-character message ends the keys

// A null component counts as having no current row.
bool HasCurrentRow(COVBusComp* bc) {
    uint16_t row = kNoCurrentRow;
    if (bc) bc->GetActiveRow(row);
    return row != kNoCurrentRow;
}

}  // namespace

// List items share the one floating editor, so for them the result is that editor, or null while
// none is open. A form item has its own window, and the cast gives null if that window is not a
// text editor, as with a button.
COVUIField* COVFrame::GetUIField(COVFieldItem* item) const {
    if (!item) return nullptr;
    if (item->m_nKind == FIELDITEM_LIST) return m_pFloatingEditor;
    return dynamic_cast<COVUIField*>(GetFieldItemWnd(item));
}

// --- Field focus ------------------------------------------------------------------------------

int COVFrame::SetFieldActive(COVFieldItem* item) {
    if (!m_bActive) return 1;
    // StoreFieldData is running, and a change of field now would switch the active item underneath
    // it.
    if (m_bStoring) return 0;
    if (item != m_pActiveItem) {
        COVFieldItem* previous = m_pActiveItem;
        // The old field's value has to be stored before the switch; if that fails, the method
        // leaves with m_pActiveItem unchanged, so the user stays on the field in error.
        if (previous && CanUpdate(previous) && !StoreFieldData(previous)) return 0;
        // The floating editor belongs to the old list item. It must go before m_pActiveItem
        // changes, because GetUIField would take it for the editor of the new list item.
        DeleteDynUIField();
        m_pActiveItem = item;
        if (!item) setFocus();
        // The item that displays status texts is left alone when it is itself the new active
        // field, since writing to it would overwrite its own content.
        if (m_nStatusTextId) {
            COVFieldItem* status = GetFieldItem(m_nStatusTextId);
            if (status && status != item) status->SetWindowTextA(item ? item->m_strStatusText.c_str() : "");
        }
        // Clears the modified mark, so that IsCurrentFieldModified reports only edits made since
        // the field became active.
        if (item && item->m_nKind == FIELDITEM_FORM)
            if (COVUIField* editor = GetUIField(item)) editor->SetModify(0);
    }
    // From here on the code also runs when the same item is activated again, which refreshes the
    // status bar and the read-only state after the record has changed.
    if (GetAppletHost()) GetAppletHost()->SetStatusBarText(m_pActiveItem ? m_pActiveItem->m_strStatusText.c_str() : "", 0);
    if (m_pActiveItem && m_pActiveItem->m_nKind == FIELDITEM_FORM &&
        (m_pActiveItem->IsUIField() || m_pActiveItem->m_nItemType == OV_FIELD_CHECKBOX))
        m_pActiveItem->SetReadOnly(!CanUpdate(m_pActiveItem));
    return 1;
}

// --- Storing values ---------------------------------------------------------------------------

int COVFrame::StoreFieldData(COVFieldItem* item) {
    if (m_bStoring) return 1;
    // Clears m_bStoring on every way out, early returns included. A flag left set would block
    // SetFieldActive and turn later stores into no-ops.
    struct Guard {
        int& flag;
        explicit Guard(int& f) : flag(f) { flag = 1; }
        ~Guard() { flag = 0; }
    } guard(m_bStoring);
    if (!item || item->m_nKind == FIELDITEM_LIST || !m_pBusComp || !CanUpdate(item)) return 1;
    ovui::Window* window = GetFieldItemWnd(item);
    std::string text;
    // Where the window does not exist, the value kept in the item stands in for it.
    if (item->IsUIField()) {
        text = window ? window->text() : item->m_strDisplayValue;
    } else if (item->m_nItemType == OV_FIELD_CHECKBOX) {
        auto* box = dynamic_cast<ovui::Button*>(window);
        const int state = box ? box->getCheck() : item->m_nCheckState;
        // Checked gives "Y" and unchecked "N"; the third, undetermined state gives an empty value.
        text = state == 1 ? "Y" : state == 0 ? "N" : "";
    } else if (item->m_nItemType == OV_ITEM_RADIO) {
        text = item->m_strDisplayValue;
    } else if (item->m_nItemType == OV_FIELD_COMBOBOX) {
        text = window ? window->text() : item->m_strDisplayValue;
    } else {
        return 1;
    }
    return StoreText(item, text);
}

// In query mode the text becomes a search condition, as typed. On an executed component it is
// first converted to its stored form. In neither state is it used, and the result is 1. The caller
// must have checked m_pBusComp.
int COVFrame::StoreText(COVFieldItem* item, const std::string& text) {
    int ok = 1;
    if (m_pBusComp->IsInQueryState()) {
        SetSearchSpec(item, text.c_str(), ok);
    } else if (m_pBusComp->IsExecuted()) {
        std::string stored = text;
        // Empty text skips the conversion: it means clearing the field and has nothing to parse.
        if (!stored.empty() && !item->ToStored(stored, 0)) {
            // The control shows the stored value again; the error comes once this message is done.
            NotifyNewData(item);
            if (GetAppletHost()) {
                GetAppletHost()->ErrorStack().SetErrorMsg(kMsgNotReadable);
                GetAppletHost()->ProcessErrorAsync(this);
            }
            return 0;
        }
        SetFieldValue(item, stored.c_str(), ok);
    }
    return ok;
}

// Writes a value, already in stored form, to the component. ok is only ever set to 0, on failure,
// so the caller must start it at 1.
void COVFrame::SetFieldValue(COVFieldItem* item, const char* value, int& ok) {
    if (!item || item->m_strFieldName.empty() || !m_pBusComp) return;
    const std::string& name = item->m_strFieldName;
    const std::string text = value ? value : "";
    auto fail = [&] {
        if (GetAppletHost()) {
            GetAppletHost()->ErrorStack().CopyErrorMsg(m_pBusComp);
            GetAppletHost()->ProcessErrorAsync(this);
        }
        ok = 0;
    };
    COVField* field = nullptr;
    if (m_pBusComp->ValidateFieldDef(name, field) != 0 || !field) return fail();
    // A read-only field is no error: nothing is written and ok keeps its value.
    if (field->IsReadOnly()) return;
    std::string current;
    const uint16_t read = m_pBusComp->FieldValue(name, current);
    if (read == kStatusNoRecord) return;
    if (read != 0) return fail();
    // Another display form of the same value writes nothing; the control shows the canonical form.
    std::string normal = current;
    // Takes the current value through display form and back, then compares. If the display rounds
    // to two places, a stored 2.504 shows as 2.50 and comes back as 2.50; text equal to that means
    // the user changed nothing, and skipping the write keeps the 2.504.
    if (item->ToDisplay(normal, 0) && item->ToStored(normal, 0) && normal == text) {
        NotifyNewData(item);
        return;
    }
    const uint16_t status = m_pBusComp->SetFieldValue(name.c_str(), text.c_str(), 0, 0);
    if (status == 0) return;
    // With no record there is nothing to clear, and a checkbox may report its state regardless, so
    // neither case is shown as an error. The component's message is cleared so that it does not
    // turn up with a later one.
    if (status == kStatusNoRecord && (item->m_nDataType == DTYPE_BOOL || text.empty())) {
        m_pBusComp->ClearErrorMsg();
        return;
    }
    fail();
}

// Query-mode counterpart of SetFieldValue: the spec is set only if the field name is valid, and
// either failure is reported by the same path and sets ok to 0. A null spec is passed on as empty.
void COVFrame::SetSearchSpec(COVFieldItem* item, const char* spec, int& ok) {
    if (!item || item->m_strFieldName.empty() || !m_pBusComp) return;
    COVField* field = nullptr;
    if (m_pBusComp->ValidateFieldDef(item->m_strFieldName, field) == 0 &&
        m_pBusComp->SetSearchSpec(item->m_strFieldName, spec ? spec : "", 0, 1) == 0)
        return;
    if (GetAppletHost()) {
        GetAppletHost()->ErrorStack().CopyErrorMsg(m_pBusComp);
        GetAppletHost()->ProcessErrorAsync(this);
    }
    ok = 0;
}

// Moves pending edits into the business component and, with commit set, writes the record. Without
// commit only the active field's value is handed over. 0 means that storing or writing failed.
int COVFrame::PostChangesToBC(int commit) {
    if (!m_pBusComp || (GetAppletHost() && !GetAppletHost()->IsPostingChanges())) return 1;
    const bool query = m_pBusComp->IsInQueryState() != 0;
    // With no current row there is no field to store; the one thing that can still be written is a
    // pending delete.
    if (!query && !HasCurrentRow(m_pBusComp)) {
        if (commit && m_pBusComp->IsDeleteRecordPending() && m_pBusComp->WriteRecord() != 0) {
            if (GetAppletHost()) GetAppletHost()->ProcessError(m_pBusComp);
            return 0;
        }
        return 1;
    }
    // Before a commit an open popup is closed, unless it hosts a frame of its own.
    if (commit && m_pPopup && !m_pPopup->GetHostedFrame()) DeletePopup();
    // The store comes before the floating editor is destroyed; on a refusal the method returns
    // with the editor and the typed text still in place.
    if (!StoreFieldData(m_pActiveItem)) return 0;
    if (commit) DeleteDynUIField();
    int result = 1;
    // In query mode there is no record to write, so commit only stores the condition. A write
    // error is shown here only if HandleBCWriteError does not deal with it.
    if (!query && commit && m_pBusComp->WriteRecord() != 0) {
        result = 0;
        if (!HandleBCWriteError(result) && GetAppletHost()) GetAppletHost()->ProcessError(m_pBusComp);
    }
    // The redo text is dropped whether or not the write succeeded, so that it cannot be put back
    // into another record.
    m_pRedoItem = nullptr;
    m_strRedoText.clear();
    return result;
}

// --- The active editor ------------------------------------------------------------------------

int COVFrame::IsCurrentFieldModified() {
    COVUIField* editor = GetUIField(m_pActiveItem);
    return editor && editor->GetModify() ? 1 : 0;
}

void COVFrame::SelectCurrentField() {
    if (COVUIField* editor = GetUIField(m_pActiveItem)) editor->SelectField();
}

// With save set, keeps the text being edited together with its item; 0 means there was no modified
// editor, and an earlier redo text is left as it was. Without save, the kept text is handed to its
// item once and then forgotten.
int COVFrame::StoreRedoData(int save) {
    if (save) {
        COVUIField* editor = GetUIField(m_pActiveItem);
        if (!editor || !editor->GetModify()) return 0;
        if (HasCurrentRow(m_pBusComp)) {
            m_pRedoItem = m_pActiveItem;
            m_strRedoText = editor->text();
        } else {
            m_pRedoItem = nullptr;
            m_strRedoText.clear();
        }
        return 1;
    }
    if (m_pRedoItem) {
        // Copies are used for the call because methods such as PostChangesToBC clear both members,
        // and the text must outlast that.
        COVFieldItem* item = m_pRedoItem;
        const std::string text = m_strRedoText;
        NotifyNewActiveField(item, text.c_str());
    }
    m_pRedoItem = nullptr;
    m_strRedoText.clear();
    return 1;
}

// The member is emptied before the window is destroyed, so code that runs during the destruction
// finds no floating editor and cannot destroy it twice.
void COVFrame::DeleteDynUIField() {
    if (!m_pFloatingEditor) return;
    COVUIField* editor = std::exchange(m_pFloatingEditor, nullptr);
    ovui::Window* focus = ovui::Window::focus();
    // Whether the editor or a window inside it has the focus must be found out before destroy().
    // Only then does the focus go back to the applet; a focus elsewhere is not disturbed.
    const bool focused = focus && (focus == editor || focus->isChild(editor));
    editor->destroy();
    FloatingEditorClosed();
    if (focused) setFocus();
}

// As in DeleteDynUIField, the member is emptied before the popup is destroyed, so a nested call
// returns at once.
void COVFrame::DeletePopup() {
    if (!m_pPopup) return;
    COVPopup* popup = std::exchange(m_pPopup, nullptr);
    popup->DestroyPopup();
}

void COVFrame::PopupActiveField() {
    if (m_pActiveItem) m_pActiveItem->Popup();
}

// --- Commands of the control windows ----------------------------------------------------------

bool COVFrame::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    // While the applet itself is filling its controls, their notifications are not user actions;
    // they are swallowed so that nothing is stored or activated.
    if (m_bInDataExchange || m_bInitializing) return true;
    // The id is kept because a handler can end up closing the applet. After the handlers, no
    // member may be touched until isWindow(me) confirms the window still exists.
    const ovui::WindowId me = this->id();
    int handled = 0;
    if (COVFieldItem* item = GetFieldItem(id)) {
        // Code 0 is a click. EventClick can stop it, either by returning 0 or by clearing proceed,
        // and the command then counts as dealt with.
        if (code == 0) {
            int proceed = 1;
            if (!item->EventClick(proceed) || !proceed) return true;
        }
        switch (item->m_nItemType) {
        case OV_FIELD_ACTIVEX: handled = OnActiveXCommand(item, control, code); break;
        case OV_FIELD_PUSHBUTTON: handled = OnButtonCommand(item, control, code); break;
        case OV_FIELD_CHECKBOX: handled = OnCheckboxCommand(item, control, code); break;
        case OV_FIELD_COMBOBOX: handled = OnComboboxCommand(item, control, code); break;
        case OV_ITEM_DATE: case OV_ITEM_DATETIME: case OV_ITEM_TIME: handled = OnDateCommand(item, control, code); break;
        case OV_ITEM_DETAIL: handled = OnDetailCommand(item, control, code); break;
        case OV_FIELD_TEXTBOX: case OV_FIELD_NOEDIT: handled = OnEditCommand(item, control, code); break;
        case OV_FIELD_IMAGE: handled = OnImageCommand(item, control, code); break;
        case OV_FIELD_MULTILINE: handled = OnMleCommand(item, control, code); break;
        case OV_ITEM_MULTIVALUE: handled = OnMultiValueCommand(item, control, code); break;
        case OV_ITEM_NUMBER: handled = OnNumberCommand(item, control, code); break;
        case OV_ITEM_PICKLIST: handled = OnPickListCommand(item, control, code); break;
        case OV_ITEM_RADIO: handled = OnRadioButtonCommand(item, control, code); break;
        default: break;
        }
    }
    if (!isWindow(me)) return true;
    // Tab bar items are asked by command id, whether or not the id belongs to an item; the first
    // that accepts ends the search.
    if (!handled)
        for (COVFieldItem* item : m_fieldItems)
            if (item->m_nItemType == 1 && OnAlphaTabBarCommand(item, id)) {
                handled = 1;
                break;
            }
    if (handled) return true;
    return ovui::FormView::onCommand(id, code, control);
}

namespace {
// Common handler for items whose editor needs nothing but the focus change. It returns 1 for every
// code, so these commands never reach the base class.
int FieldEditorCommand(COVFrame& frame, COVFieldItem* item, uint32_t code) {
    if (code == kFocusCode) frame.SetFieldActive(item);
    return 1;
}
}  // namespace

int COVFrame::OnActiveXCommand(COVFieldItem* item, ovui::Window*, uint32_t code) { return FieldEditorCommand(*this, item, code); }
int COVFrame::OnDateCommand(COVFieldItem* item, ovui::Window*, uint32_t code) { return FieldEditorCommand(*this, item, code); }
int COVFrame::OnDetailCommand(COVFieldItem* item, ovui::Window*, uint32_t code) { return FieldEditorCommand(*this, item, code); }
int COVFrame::OnEditCommand(COVFieldItem* item, ovui::Window*, uint32_t code) { return FieldEditorCommand(*this, item, code); }
int COVFrame::OnImageCommand(COVFieldItem* item, ovui::Window*, uint32_t code) { return FieldEditorCommand(*this, item, code); }
int COVFrame::OnMleCommand(COVFieldItem* item, ovui::Window*, uint32_t code) { return FieldEditorCommand(*this, item, code); }
int COVFrame::OnMultiValueCommand(COVFieldItem* item, ovui::Window*, uint32_t code) { return FieldEditorCommand(*this, item, code); }
int COVFrame::OnNumberCommand(COVFieldItem* item, ovui::Window*, uint32_t code) { return FieldEditorCommand(*this, item, code); }
int COVFrame::OnPickListCommand(COVFieldItem* item, ovui::Window*, uint32_t code) { return FieldEditorCommand(*this, item, code); }

// Any notification activates the item. The 0 lets the command travel on to the base class.
int COVFrame::OnRadioButtonCommand(COVFieldItem* item, ovui::Window*, uint32_t) {
    SetFieldActive(item);
    return 0;
}

// The control has already changed its check mark by the time the command arrives, so each refusal
// redisplays the item to bring the control back to the field's value.
int COVFrame::OnCheckboxCommand(COVFieldItem* item, ovui::Window*, uint32_t code) {
    if (!SetFieldActive(item)) {
        ExchangeAndRepaint(item);
        return 1;
    }
    if (code != ovui::BN_CLICKED || item->m_strFieldName.empty()) return 0;
    if (CanUpdate(item)) {
        // The exchange is narrowed to this one item before updateData(true) reads the control, so
        // other controls' pending input is not touched. StoreFieldData then passes the state on.
        m_pExchangeItem = item;
        m_bExchangeAll = 0;
        updateData(true);
        StoreFieldData(item);
    } else {
        ExchangeAndRepaint(item);
    }
    return 1;
}

// Gaining the focus activates the item. A finished selection runs the item's method, if it has
// one, with the control's text as the single argument.
int COVFrame::OnComboboxCommand(COVFieldItem* item, ovui::Window* control, uint32_t code) {
    if (code == ovui::CBN_SETFOCUS) {
        SetFieldActive(item);
        return 1;
    }
    if (code == ovui::CBN_SELENDOK && !item->m_strMethod.empty()) {
        CStringArray args{control ? control->text() : std::string()};
        std::string result;
        InvokeMethod(item->m_strMethod.c_str(), args, result);
        return 1;
    }
    return 0;
}

// The focus notification activates the button, and a click counts only while it is the active
// item. If the previous field could not be stored, SetFieldActive leaves that field active and the
// click does nothing.
int COVFrame::OnButtonCommand(COVFieldItem* item, ovui::Window* control, uint32_t code) {
    if (code == COVFrameButton::kFocusNotification) {
        SetFieldActive(item);
        return 1;
    }
    if (code != ovui::BN_CLICKED || item != m_pActiveItem) return 0;
    if (auto* button = dynamic_cast<COVFrameButton*>(control); button && button->IsReadOnly()) return 1;
    // A method takes precedence; the detail applet is opened only for a button without one.
    if (!item->m_strMethod.empty()) {
        if (InvokeMethod(item->m_strMethod.c_str()) != 0 && GetAppletHost()) GetAppletHost()->ProcessError();
        return 1;
    }
    if (!item->m_strDetailApplet.empty()) {
        // The button's popup applet, under the applet; a failure is shown by the popup.
        OVOpenPopup<COVPopupApplet>(nullptr, this, windowRect(), item->m_strDetailApplet.c_str());
        return 1;
    }
    return 0;
}

// --- The keyboard -----------------------------------------------------------------------------

namespace {
// The applet's child that holds window, or null.
ovui::Window* ChildOf(ovui::Window* applet, ovui::Window* window) {
    for (ovui::Window* w = window; w; w = w->parent())
        if (w->parent() == applet) return w;
    return nullptr;
}

// The next tab stop among the applet's children in z-order (the definition's order) after from.
ovui::Window* NextTabStop(ovui::Window* applet, ovui::Window* from, bool backwards) {
    const std::vector<ovui::Window*> list = applet->children();
    const int n = static_cast<int>(list.size());
    if (n == 0) return nullptr;
    int start = static_cast<int>(std::find(list.begin(), list.end(), from) - list.begin());
    // When from is not a child, the start is set so that the first step lands on the first child
    // going forwards or the last going backwards.
    if (start >= n) start = backwards ? 0 : n - 1;
    for (int step = 1; step <= n; ++step) {
        // Adding n keeps the index from going negative: with five children, going back from 0
        // gives -1, which becomes 4. The steps run to n, so from itself is tried last and is
        // returned if it is the only tab stop.
        ovui::Window* c = list[static_cast<size_t>(((start + (backwards ? -step : step)) % n + n) % n)];
        if ((c->style() & ovui::WS_TABSTOP) && c->isVisible() && c->isEnabled()) return c;
    }
    return nullptr;
}
}  // namespace

// Handles Enter and Tab for the applet; 1 means the key is used up and must not be passed on.
int COVFrame::CheckDialogMessage(ovui::Message* msg) {
    if (!msg || msg->message != ovui::WM_KEYDOWN) return 0;
    ovui::Window* focus = ovui::Window::focus();
    if (msg->wParam == ovui::VK_RETURN) {
        if (!focus) return 0;
        if (IsInQueryMode()) {
            ExecuteQuery();
            return 1;
        }
        // Enter on a push button is sent as an ordinary click, so it goes through onCommand and
        // its checks. The key is still reported as unhandled afterwards.
        if (m_pBusComp && focus->parent() == this)
            if (COVFieldItem* item = GetFieldItem(focus); item && item->m_nItemType == OV_FIELD_PUSHBUTTON)
                sendMessage(ovui::WM_COMMAND, ovui::makeWParam(item->m_nControlId, ovui::BN_CLICKED), static_cast<intptr_t>(focus->id()));
        return 0;
    }
    if (msg->wParam != ovui::VK_TAB) return 0;
    const bool backwards = ovui::system().keyState(ovui::VK_SHIFT) < 0;
    ovui::Window* next = NextTabStop(this, ChildOf(this, focus), backwards);
    // Without a tab stop there is nowhere to go, but the Tab key is still consumed.
    if (!next) return 1;
    if (!GetFieldItem(next)) {
        next->setFocus();
        return 1;
    }
    COVFieldItem* item = GetFieldItem(next);
    // Fields that cannot be updated are passed over only while a new record is being entered or
    // there is no component, and not in query mode. On an existing record Tab stops on them too.
    const bool skipLocked = (!m_pBusComp || m_pBusComp->IsNewRecordPending()) && item->m_nItemType != OV_ITEM_MULTIVALUE &&
                            !IsInQueryMode();
    if (skipLocked) {
        ovui::Window* first = next;
        // Goes on until a child can be updated or has no item. Coming back to first means that all
        // are locked; next is then unchanged and the focus goes to the nearest stop after all.
        for (ovui::Window* w = next; w;) {
            COVFieldItem* at = GetFieldItem(w);
            if (!at || CanUpdate(at)) {
                next = w;
                break;
            }
            w = NextTabStop(this, w, backwards);
            if (w == first) break;
        }
    }
    next->setFocus();
    if (auto* editor = dynamic_cast<COVUIField*>(next)) editor->SelectField();
    return 1;
}

// Order matters here: parent frames first, then Escape, then the applet's own keys, then the
// keyboard context menu. True means the message is finished.
bool COVFrame::preTranslateMessage(ovui::Message& msg) {
    if (ovui::Application::contextHelpMode()) return false;
    const ovui::WindowId me = id();
    ovui::Window* frame = parentFrame();
    // Up to two enclosing frames see the message before the applet. They may close the applet
    // while handling it, so its window is checked after each one, before any member is used.
    for (int level = 0; frame && level < 2; ++level, frame = frame->parentFrame()) {
        if (frame->preTranslateMessage(msg)) return true;
        if (!isWindow(me)) return true;
    }
    if (msg.message == ovui::WM_KEYDOWN && msg.wParam == ovui::VK_ESCAPE) {
        if (IsInQueryMode()) {
            OnActionsCancelQuery();
            return true;
        }
        // Outside a query, Escape undoes typing in the focused window. The message is not consumed
        // and still goes on to normal handling.
        if (m_pActiveItem)
            if (ovui::Window* focus = ovui::Window::focus()) focus->sendMessage(ovui::WM_UNDO);
        if (!isWindow(me)) return true;
    }
    if (msg.message >= ovui::WM_KEYDOWN && msg.message <= kLastKeyMessage && CheckDialogMessage(&msg)) return true;
    // Windows sends the position -1,-1 when the menu is asked for from the keyboard. It is
    // replaced by a real screen position and the message sent again, so handlers that rely on a
    // point work for both cases.
    if (msg.message == ovui::WM_CONTEXTMENU && ovui::pointFromLParam(msg.lParam) == ovui::Point{-1, -1}) {
        // From the keyboard: at the client origin of the window it was asked for.
        if (ovui::Window* target = ovui::Window::fromId(static_cast<ovui::WindowId>(msg.wParam))) {
            const ovui::Point at = target->clientToScreen(ovui::Point{0, 0});
            target->sendMessage(ovui::WM_CONTEXTMENU, msg.wParam, ovui::makeLParam(at.x, at.y));
        }
        return true;
    }
    return false;
}
