// How an applet shows its business component's records: the notification handlers, the first
// fill, field values, the exchange between field items and control windows, read-only states,
// query mode, the record position text and scroll bar, and activation.
#include <string>

#include "common/date_value.h"
#include "common/datum.h"
#include "common/number_value.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "platform/core/text.h"
#include "platform/ui/button.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/scroll_bar.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/frame_notify.h"
#include "uiframe/applets/popup.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/controls/activex_container.h"
#include "uiframe/shell/frame_mgr.h"

namespace {

// Preset into the row variable before GetActiveRow, so a call that succeeds without setting a row
// still reads as "no active record".
constexpr uint16_t kNoRow = 0xFFFF;
constexpr uint16_t kAlphaTabSearch = 20518;
constexpr uint16_t kTrackNotExact = 22107, kTrackBeforeEnd = 22108, kTrackLast = 22109, kTrackExact = 22110,
                   kTrackNoRecord = 22313;
constexpr uint16_t kMsgPickRequired = 27133;
constexpr uint32_t kAuto3State = 6, kAutoCheckBox = 3;

// The types whose control shows the field's text as its display value.
bool TakesText(int type) {
    switch (type) {
    case OV_FIELD_ACTIVEX: case OV_ITEM_DATE: case OV_ITEM_DATETIME: case OV_ITEM_DETAIL: case OV_FIELD_TEXTBOX:
    case OV_FIELD_IMAGE: case OV_FIELD_MULTILINE: case OV_ITEM_MULTIVALUE: case OV_ITEM_NUMBER: case OV_ITEM_PICKLIST:
    case OV_ITEM_TIME:
        return true;
    default:
        return false;
    }
}

// The field editors whose read-only state and length follow query mode.
bool IsQueryEditor(int type) { return TakesText(type) && type != OV_FIELD_ACTIVEX; }

// The record methods of push buttons whose availability follows the record.
bool IsRecordMethod(const std::string& method, bool withUndo) {
    for (const char* name : {"NewRecord", "CopyRecord", "DeleteRecord", "PickRecord", "AddRecord"})
        if (ov::EqualsNoCase(method, name)) return true;
    return withUndo && ov::EqualsNoCase(method, "UndoRecord");
}

// Both placeholders are replaced wherever they occur, and a template without %2 simply ignores b.
// For example "%1 of %2" with 3 and 40 becomes "3 of 40".
std::string Fill(std::string text, long a, long b) {
    text = ov::ReplaceAll(text, "%1", std::to_string(a));
    return ov::ReplaceAll(text, "%2", std::to_string(b));
}

}  // namespace

int COVFrame::IsInQueryMode() const { return m_pBusComp && m_pBusComp->IsInQueryState() ? 1 : 0; }

// --- Notifications -----------------------------------------------------------------------------

void COVFrame::NotifyBeginLongOp() { m_pSavedCursor = std::make_unique<ovui::WaitCursor>(); }
// Destroying the WaitCursor object ends the wait display, so a second end without a begin does
// nothing.
void COVFrame::NotifyEndLongOp() { m_pSavedCursor.reset(); }

void COVFrame::NotifyLongOpProgress(const char* text) {
    if (m_pFrameMgr) m_pFrameMgr->SetStatusBarText(text, 0);
}

// Only a deletion starting at row 0 refills the form; for other rows the displayed values stay as
// they are.
void COVFrame::NotifyDeleteRecord(int first, int) {
    if (first == 0) NotifyNewData();
}

void COVFrame::NotifyNewActiveRow() {
    if (m_bVisible) NotifyNewData();
}

void COVFrame::NotifyNewRecord(int) { NotifyNewData(); }

void COVFrame::NotifyScrollData(int) {
    if (m_bVisible) NotifyNewData();
}

namespace {
// The value rule of a new record: whether the item's control took a value.
bool TakeValue(COVFieldItem& item, const std::string& text) {
    if (TakesText(item.m_nItemType)) {
        item.m_strDisplayValue = text;
        // An empty value skips the display conversion, so the control stays blank instead of
        // showing a formatted empty value.
        if (!text.empty()) item.ToDisplay(item.m_strDisplayValue, 0);
        return true;
    }
    if (item.m_nItemType == OV_FIELD_CHECKBOX) {
        // Only an upper-case Y checks the box.
        item.m_nCheckState = !text.empty() && text[0] == 'Y' ? 1 : 0;
        return true;
    }
    if (item.m_nItemType == OV_FIELD_COMBOBOX || item.m_nItemType == OV_ITEM_RADIO) {
        item.m_strDisplayValue = text;
        return true;
    }
    return false;
}
}  // namespace

// Refills the whole form from the active record. A failed row lookup and a missing row both end in
// NotifyNoData, so values of an earlier record don't stay on screen; only the failure is reported
// as an error.
void COVFrame::NotifyNewData() {
    if (!m_bVisible || !m_pBusComp) return;
    uint16_t row = kNoRow;
    if (m_pBusComp->GetActiveRow(m_nRegistration, row) != 0) {
        if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
        NotifyNoData();
        return;
    }
    if (row == kNoRow) {
        NotifyNoData();
        return;
    }
    bool any = false;
    for (COVFieldItem* item : m_fieldItems) {
        std::string text;
        FieldValue(item, text, 0);
        // TakeValue stands to the left of the || on purpose: with the operands swapped, the first
        // success would short-circuit the rest and later items would keep their old values.
        any = TakeValue(*item, text) || any;
    }
    // Mode 2 builds the position text, which belongs to the active applet; mode 1 leaves the text
    // empty but still brings the scroll bar up to date.
    UpdateTrackText(m_bActive ? 2 : 1);
    NotifyChangedRow();
    if (any) ExchangeAndRepaint(nullptr);
    // Cleared after the exchange, because the text now in the editor came from the record and must
    // not count as something the user typed.
    if (m_pActiveItem && m_pActiveItem->m_nKind == FIELDITEM_FORM)
        if (COVUIField* editor = GetUIField(m_pActiveItem)) editor->SetModify(0);
    m_bToggleCheckPending = 1;
}

void COVFrame::NotifyNewData(COVFieldItem* item) {
    if (!m_bVisible || !m_pBusComp || !item) return;
    std::string text;
    FieldValue(item, text, 0);
    TakeValue(*item, text);
    ExchangeAndRepaint(item);
    if (item == m_pActiveItem && item->m_nKind == FIELDITEM_FORM)
        if (COVUIField* editor = GetUIField(item)) editor->SetModify(0);
    m_bToggleCheckPending = 1;
}

void COVFrame::NotifyNewData(const char* field) {
    if (!m_bVisible || !field) return;
    for (COVFieldItem* item : m_fieldItems) {
        // Only the first item bound to the field is refreshed; the loop ends at the match.
        if (item->m_strFieldName != field) continue;
        NotifyNewData(item);
        break;
    }
    m_bToggleCheckPending = 1;
}

void COVFrame::NotifyNewRecordData() {
    for (COVFieldItem* item : m_fieldItems) NotifyNewData(item);
}

// Blanks the form when there is no record to show. The read-only states are recalculated too,
// since what may be edited or invoked depends on the record.
void COVFrame::NotifyNoData() {
    if (!m_bVisible) return;
    for (COVFieldItem* item : m_fieldItems) {
        if (TakesText(item->m_nItemType) || item->m_nItemType == OV_FIELD_COMBOBOX) item->m_strDisplayValue.clear();
        if (item->m_nItemType == OV_FIELD_CHECKBOX) item->m_nCheckState = 0;
    }
    UpdateTrackText(m_bActive ? 2 : 1);
    NotifyChangedRow();
    ExchangeAndRepaint(nullptr);
    invalidate();
}

namespace {
void ApplyCriterion(COVFieldItem& item, const std::string& spec) {
    if (TakesText(item.m_nItemType)) {
        item.m_strDisplayValue = spec;
    } else if (item.m_nItemType == OV_FIELD_CHECKBOX) {
        // A query check box has three states, and 2 means the field doesn't restrict the search.
        // "Y" gives 1, "N" gives 0, and an empty or other criterion gives 2.
        item.m_nCheckState = spec.empty() ? 2 : spec[0] == 'Y' ? 1 : spec[0] == 'N' ? 0 : 2;
    } else if (item.m_nItemType == OV_FIELD_COMBOBOX || item.m_nItemType == OV_ITEM_RADIO) {
        item.m_strDisplayValue.clear();
    }
}
}  // namespace

void COVFrame::NotifyNewQuerySpec() {
    if (!m_bVisible || !m_pBusComp) return;
    // Clearing comes first because it blanks what the loop then fills. It also resets the named
    // search and the position text, which the loop wouldn't do.
    ClearFrame();
    for (COVFieldItem* item : m_fieldItems) {
        std::string spec;
        GetSearchSpec(item, spec);
        ApplyCriterion(*item, spec);
    }
    ExchangeAndRepaint(nullptr);
}

void COVFrame::NotifyNewQuerySpec(COVFieldItem* item) {
    if (!m_bVisible || !m_pBusComp || !item) return;
    std::string spec;
    GetSearchSpec(item, spec);
    ApplyCriterion(*item, spec);
    // The whole form is exchanged here, although only one item's criterion has changed.
    ExchangeAndRepaint(nullptr);
}

void COVFrame::NotifyNewQuerySpec(const char* field) {
    if (!m_bVisible || !field) return;
    for (COVFieldItem* item : m_fieldItems)
        if (item->m_strFieldName == field) {
            NotifyNewQuerySpec(item);
            return;
        }
}

// Turns the form into a query form: record buttons go read-only, editors open up, and check boxes
// gain their third state. The criteria are loaded last, so they meet controls that are already
// switched over. NotifyEndQuery restores styles, limits and read-only states afterwards.
void COVFrame::NotifyBeginQuery() {
    ClearFrame();
    for (COVFieldItem* item : m_fieldItems) {
        ovui::Window* window = GetFieldItemWnd(item);
        if (item->m_nItemType == OV_FIELD_PUSHBUTTON && IsRecordMethod(item->m_strMethod, true)) {
            item->SetReadOnly(1);
        } else if (item->m_nItemType == OV_FIELD_CHECKBOX) {
            // The mask 0xF clears the button type bits before the new type is set. Without the
            // three-state type the control could not show the state 2 assigned below.
            if (window) window->modifyStyle(0xF, kAuto3State);
            item->SetReadOnly(!CanUpdate(item));
            item->m_nCheckState = 2;
        } else if (IsQueryEditor(item->m_nItemType)) {
            // Criteria may be longer than the values.
            item->SetReadOnly(0);
            // A limit of 0 lifts the length restriction of the edit control; NotifyEndQuery puts
            // m_nMaxLength back.
            if (COVUIField* editor = GetUIField(item); editor && editor->GetSubEdit()) editor->GetSubEdit()->setLimitText(0);
        }
    }
    NotifyNewQuerySpec();
}

// Must run once the business component has left query state. While it is still in it, CanUpdate
// answers 1 for any bound field, and editors would stay writable that the record doesn't allow to
// change. Values are not refilled here; that is left to the data notifications.
void COVFrame::NotifyEndQuery() {
    for (COVFieldItem* item : m_fieldItems) {
        ovui::Window* window = GetFieldItemWnd(item);
        if (item->m_nItemType == OV_FIELD_PUSHBUTTON && IsRecordMethod(item->m_strMethod, false)) {
            item->SetReadOnly(!CanInvokeMethod(item->m_strMethod.c_str()));
        } else if (item->m_nItemType == OV_FIELD_CHECKBOX) {
            if (window) window->modifyStyle(0xF, kAutoCheckBox);
            item->SetReadOnly(!CanUpdate(item));
        } else if (IsQueryEditor(item->m_nItemType)) {
            item->SetReadOnly(!CanUpdate(item));
            if (COVUIField* editor = GetUIField(item); editor && editor->GetSubEdit())
                editor->GetSubEdit()->setLimitBytes(item->m_nMaxLength);
        }
    }
}

void COVFrame::NotifyNewActiveField(const char* field, const char* text) {
    if (!m_bVisible || !m_bActive || !field) return;
    for (COVFieldItem* item : m_fieldItems)
        if (item->m_strFieldName == field) {
            NotifyNewActiveField(item, text);
            return;
        }
}

// Makes the item the active field and focuses its editor. A non-null text replaces the editor's
// content and marks it modified, so it counts as user input; a null text leaves the content alone
// and marks it unmodified.
void COVFrame::NotifyNewActiveField(COVFieldItem* item, const char* text) {
    DeletePopup();
    if (!item || !item->IsUIField()) return;
    // Activation can be refused or can end on a different item. In both cases nothing may be
    // written, or the text would land in the wrong field.
    if (!SetFieldActive(item) || m_pActiveItem != item) return;
    COVUIField* editor = GetUIField(item);
    if (editor)
        editor->setFocus();
    else
        setFocus();
    // Without an editor the applet itself has taken the focus, and there is nothing to put the
    // text into.
    if (!editor) return;
    if (text) {
        editor->setText(text);
        editor->SetModify(1);
    } else {
        editor->SetModify(0);
    }
}

void COVFrame::NotifyPickRequired(const char* field) {
    if (!m_bVisible || !m_bActive || !field) return;
    for (COVFieldItem* item : m_fieldItems) {
        if (item->m_strFieldName != field) continue;
        COVUIField* editor = item->IsUIField() ? GetUIField(item) : nullptr;
        if (!editor) return;
        COVField* def = nullptr;
        COVBusComp* pick = nullptr;
        if (m_pBusComp && m_pBusComp->GetFieldDef(field, def) && def) def->GetPickListBusComp(pick);
        // Done before the popup opens, so that a pending auto insert on the pick list's component
        // is already enabled when the popup starts to use it.
        if (pick && pick->IsAutoInsertPending()) pick->EnableAutoInsert(1);
        editor->Popup();
        return;
    }
}

// Recalculates what the current record permits: updates for fields and check boxes, and the
// method's availability for record buttons. Call it whenever the row or its state changes, as both
// answers come from the business component.
void COVFrame::NotifyChangedRow() {
    for (COVFieldItem* item : m_fieldItems) {
        if (item->IsUIField() || item->m_nItemType == OV_FIELD_CHECKBOX) item->SetReadOnly(!CanUpdate(item));
        if (item->m_nItemType == OV_FIELD_PUSHBUTTON && IsRecordMethod(item->m_strMethod, false))
            item->SetReadOnly(!CanInvokeMethod(item->m_strMethod.c_str()));
    }
    // The active field is activated again so that it is handled under the read-only state just
    // set.
    SetFieldActive(m_pActiveItem);
}

// --- The first fill and values -------------------------------------------------------------------

void COVFrame::Populate() {
    // Brings the applet to its first display by the cheapest route. A component in query state
    // shows its criteria, one that has already run shows its data, and otherwise the query is
    // executed here. The notifications go through m_pNotify instead of being called directly on
    // the applet.
    if (!m_pBusComp || !m_pNotify) return;
    CalculateAndSetWorkSetSize();
    if (m_pBusComp->IsInQueryState()) {
        m_pNotify->NotifyNewQuerySpec();
        return;
    }
    if (m_pBusComp->IsExecuted()) {
        m_pNotify->NotifyNewData();
        return;
    }
    if (m_pBusComp->Execute(0, 0, 0) != 0) {
        if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
        return;
    }
    uint16_t row = kNoRow;
    m_pBusComp->GetActiveRow(row);
    // If executing left an active row, the form is filled at once; otherwise Home moves to the
    // first record.
    if (row != kNoRow) {
        m_pNotify->NotifyNewData();
        return;
    }
    const uint16_t status = m_pBusComp->Home();
    // Reaching the end of rows only means that the query found nothing, so it isn't reported as an
    // error.
    if (status != 0 && !COVBusComp::IsEndOfRows(status) && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
}

// Reads one field as text, from the applet's registered work set or from the component itself. On
// failure the error is reported and value comes back empty, so callers can use it without checking
// a status.
void COVFrame::FieldText(const std::string& field, std::string& value, int fromWorkSet) {
    value.clear();
    if (!m_pBusComp || field.empty()) return;
    const uint16_t status =
        fromWorkSet ? m_pBusComp->WSFieldValue(field, value, m_nRegistration) : m_pBusComp->FieldValue(field, value);
    if (status == 0) return;
    // Cleared again because the failed call may already have written something into value.
    value.clear();
    if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
}

void COVFrame::FieldValue(COVFieldItem* item, std::string& value, int fromWorkSet) {
    value.clear();
    if (item) FieldText(item->m_strFieldName, value, fromWorkSet);
}

// Loads a typed value. For a currency the code and exchange date are read from their own fields
// and set before the amount, so the amount is assigned to a datum that already knows its currency.
void COVFrame::FieldValue(COVFieldItem* item, COVDatum& value, int fromWorkSet) {
    value.SetAsString(nullptr);
    if (!item) return;
    item->InitDatum(value);
    if (auto* currency = dynamic_cast<COVCurrency*>(&value)) {
        std::string code, date;
        FieldText(item->m_strCurrencyCodeField, code, fromWorkSet);
        FieldText(item->m_strExchangeDateField, date, fromWorkSet);
        currency->SetCurrency(code.c_str());
        COVDate exchange;
        // An empty date field is passed as null, the same form used above to reset a datum, not as
        // an empty string to parse.
        exchange.SetAsString(date.empty() ? nullptr : date.c_str());
        currency->SetExchangeDate(exchange);
    }
    std::string text;
    FieldText(item->m_strFieldName, text, fromWorkSet);
    value.SetAsString(text.c_str());
}

void COVFrame::GetSearchSpec(COVFieldItem* item, std::string& spec) {
    spec.clear();
    if (!m_pBusComp || !item || item->m_strFieldName.empty()) return;
    if (m_pBusComp->GetSearchSpec(item->m_strFieldName, spec, 1) != 0 && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
}

// The order of the tests decides. An unbound item follows its own editable flag alone. Query state
// then allows every bound field, even a non-editable one, because criteria don't change data.
// After that the item's flag can forbid, m_bNoUpdate allows only a pending new record, and the
// component has the last word.
int COVFrame::CanUpdate(COVFieldItem* item) {
    if (!item) return 0;
    if (item->m_strFieldName.empty() || !m_pBusComp) return item->m_bEditable;
    if (m_pBusComp->IsInQueryState()) return 1;
    if (!item->m_bEditable) return 0;
    if (m_bNoUpdate) return m_pBusComp->IsNewRecordPending() ? 1 : 0;
    return m_pBusComp->CanUpdate(item->m_strFieldName.c_str()) ? 1 : 0;
}

void COVFrame::ClearFrame() {
    for (COVFieldItem* item : m_fieldItems) {
        if (TakesText(item->m_nItemType) || item->m_nItemType == OV_FIELD_COMBOBOX) item->m_strDisplayValue.clear();
        if (item->m_nItemType == OV_FIELD_CHECKBOX || item->m_nItemType == OV_ITEM_RADIO) item->m_nCheckState = 0;
    }
    // The named search is emptied along with the controls, so a cleared form doesn't keep
    // filtering by it.
    if (m_pBusComp) m_pBusComp->SetNamedSearch(GetLocalString(kAlphaTabSearch), "", 0);
    UpdateTrackText(0);
    ExchangeAndRepaint(nullptr);
}

// --- Exchange with the control windows -------------------------------------------------------------

void COVFrame::ExchangeAndRepaint(COVFieldItem* only) {
    // Leaves a one-time request for doDataExchange, which updateData reaches; with no item given
    // the flags stay untouched, and normally all items are exchanged.
    if (only) {
        m_pExchangeItem = only;
        m_bExchangeAll = 0;
    }
    updateData(false);
    updateWindow();
}

void COVFrame::doDataExchange(ovui::DataExchange& dx) {
    if (m_bExchangeAll) {
        for (COVFieldItem* item : m_fieldItems) DoDataExchange(dx, item);
        return;
    }
    if (m_pExchangeItem) DoDataExchange(dx, m_pExchangeItem);
    // The single-item request is used up here. If it weren't reset, later exchanges would go on
    // serving only that one item.
    m_bExchangeAll = 1;
    m_pExchangeItem = nullptr;
}

void COVFrame::DoDataExchange(ovui::DataExchange& dx, COVFieldItem* item) {
    if (!item) return;
    // The previous value is kept and restored at the end, so an exchange nested inside another
    // doesn't clear the flag while the outer one is still running.
    const int outer = m_bInDataExchange;
    m_bInDataExchange = 1;
    switch (item->m_nItemType) {
    case OV_FIELD_CHECKBOX:
        ovui::ddxCheck(dx, item->m_nControlId, item->m_nCheckState);
        break;
    case OV_FIELD_COMBOBOX:
        ovui::ddxCBString(dx, item->m_nControlId, item->m_strDisplayValue);
        break;
    case OV_ITEM_DATE: case OV_ITEM_DATETIME: case OV_ITEM_DETAIL: case OV_FIELD_TEXTBOX: case OV_FIELD_MULTILINE:
    case OV_ITEM_MULTIVALUE: case OV_ITEM_NUMBER: case OV_ITEM_PICKLIST: case OV_ITEM_TIME:
        ovui::ddxText(dx, item->m_nControlId, item->m_strDisplayValue);
        break;
    case OV_FIELD_IMAGE:
        if (auto* image = dynamic_cast<COVImageField*>(GetFieldItemWnd(item)); image && !dx.saveAndValidate()) {
            // The file components answer the file of a field as "<kind>,<path>".
            CStringArray args{item->m_strFieldName};
            std::string result;
            const size_t comma = m_pBusComp && m_pBusComp->InvokeMethod("GetFile", args, result) == 0
                                     ? result.find(',')
                                     : std::string::npos;
            if (comma != std::string::npos) {
                // Only the first comma separates, so a path that contains commas stays whole:
                // "a,b,c.bmp" gives "b,c.bmp". A failed call or an answer without a comma passes
                // null instead of a path.
                const std::string file = result.substr(comma + 1);
                image->UpdateImage(&file);
            } else {
                image->UpdateImage(nullptr);
            }
        }
        break;
    case OV_FIELD_ACTIVEX:
        // The field's stored form goes into the bound property; the control tells its changes.
        if (auto* host = dynamic_cast<COVActiveXContainer*>(GetFieldItemWnd(item));
            host && !dx.saveAndValidate() && !item->m_strFieldName.empty() && !item->m_strPropertyName.empty()) {
            std::string value;
            // Read afresh from the record, because m_strDisplayValue has been through ToDisplay
            // and may be formatted for the user.
            FieldValue(item, value, 0);
            host->SetProp(&item->m_strPropertyName, &value);
        }
        break;
    default:
        // Labels and buttons hold no value.
        break;
    }
    m_bInDataExchange = outer;
}

// --- State by control --------------------------------------------------------------------------------

int COVFrame::Synchronize(COVFrame* other, int both) {
    // Uses up the pending flag and, when both is set, that of the other applet as well. The result
    // is then 1 only if both were pending. The nested call passes 0, so the two applets don't keep
    // calling each other.
    if (!m_bSynchronizePending) return 0;
    m_bSynchronizePending = 0;
    if (both && other) return other->Synchronize(this, 0);
    return 1;
}

int COVFrame::ShowItem(int id, int show) {
    ovui::Window* window = childFromControlId(static_cast<uint32_t>(id));
    if (!window) return 0;
    window->show(show ? ovui::SW_SHOW : ovui::SW_HIDE);
    return 1;
}

int COVFrame::ShowItem(const char* controlName, int show) {
    COVFieldItem* item = GetFieldItem(controlName);
    return item ? ShowItem(static_cast<int>(item->m_nControlId), show) : 0;
}

int COVFrame::EnableItem(int id, int enable) {
    // Works on the field item and its read-only state, whereas ShowItem works on the child window.
    // An item can therefore be enabled here while it has no window.
    COVFieldItem* item = GetFieldItem(static_cast<unsigned>(id));
    if (!item) return 0;
    item->SetReadOnly(!enable);
    return 1;
}

int COVFrame::EnableItem(const char* controlName, int enable) {
    COVFieldItem* item = GetFieldItem(controlName);
    if (!item) return 0;
    item->SetReadOnly(!enable);
    return 1;
}

int COVFrame::SetFirstEditableControlFocus() {
    const bool newRecord = m_pBusComp && m_pBusComp->IsNewRecordPending();
    for (COVFieldItem* item : m_fieldItems) {
        const bool kind = item->IsUIField() || item->m_nItemType == OV_FIELD_CHECKBOX || item->m_nItemType == OV_ITEM_RADIO;
        // While a new record is pending, fields that can't be updated are passed over, so typing
        // can start at once. For an existing record the first suitable control with a window is
        // taken, even if it is read-only.
        if (!kind || (newRecord && !CanUpdate(item))) continue;
        ovui::Window* window = GetFieldItemWnd(item);
        if (!window) continue;
        window->setFocus();
        if (auto* editor = dynamic_cast<COVUIField*>(window)) editor->SelectField();
        return 1;
    }
    return 0;
}

// --- Record position ---------------------------------------------------------------------------------

void COVFrame::TrackRange(long r, long n, int exact, int& member, int& low, int& high) {
    // The sign of r tells from which end rows are counted, and member keeps that sign for
    // ThumbTarget. With n = 40 counted from the start, an exact count gives 1 to 40, an inexact
    // one 1 to 45 (40 + 4 + 1), which leaves room to drag past the known rows.
    if (r >= 0) {
        member = static_cast<int>(n);
        low = 1;
        high = static_cast<int>(exact ? n : n + n / 10 + 1);
    } else {
        member = static_cast<int>(-n);
        // Counted from the end the range is negative: with n = 40 it is -40 to -1 when exact and
        // -43 to -1 when not (-40 - 4 + 1).
        low = static_cast<int>(exact ? -n : -n + (-n / 10) + 1);
        high = -1;
    }
}

std::string COVFrame::PositionText(long r, long n, int exact) const {
    // Rows counted from the start show both position and count. From the end, -1 is the last
    // record, and others show their distance to it: -4 gives 3.
    if (r >= 0) return Fill(GetLocalString(exact ? kTrackExact : kTrackNotExact), r, n);
    if (r == -1) return GetLocalString(kTrackLast);
    return Fill(GetLocalString(kTrackBeforeEnd), -1 - r, 0);
}

// Mode 0 blanks the text, mode 1 updates only the scroll bar, and mode 2 also builds the position
// text. A component that hasn't run, or has no active row, disables the bar.
void COVFrame::UpdateTrackText(int mode) {
    std::string text;
    auto* bar = m_pScrollBarItem ? dynamic_cast<ovui::ScrollBar*>(GetFieldItemWnd(m_pScrollBarItem)) : nullptr;
    if (!m_pBusComp || !m_pBusComp->IsExecuted()) {
        if (bar) bar->enable(false);
        SetTrackText(text.c_str());
        return;
    }
    if (m_pBusComp->IsInQueryState() || mode == 0) {
        SetTrackText(text.c_str());
        return;
    }
    uint16_t row = kNoRow;
    if (m_pBusComp->GetActiveRow(m_nRegistration, row) != 0 || row == kNoRow) {
        if (bar) bar->enable(false);
        SetTrackText(GetLocalString(kTrackNoRecord).c_str());
        return;
    }
    long r = 0, n = 0;
    m_pBusComp->GetRowNum(r);
    const int exact = m_pBusComp->GetNumRows(n);
    long shown = r;
    // With an exact count a position from the end can be shown from the start: with n = 40, -1
    // becomes 40 and -3 becomes 38.
    if (shown < 0 && exact) shown = shown + n + 1;
    if (mode == 2) text = PositionText(shown, n, exact);
    if (bar) {
        int low = 0, high = 0;
        // The raw r is used here, not shown, so the range has the same sign as the position set
        // below.
        TrackRange(r, n, exact, m_nScrollRange, low, high);
        bar->enable(true);
        bar->setRange(low, high);
        bar->setPos(static_cast<int>(r));
    }
    SetTrackText(text.c_str());
}

void COVFrame::SetTrackText(const char* text) {
    // Stored even when the applet isn't active; SetFrameActive puts the stored text into the
    // status bar once it is.
    m_strTrackText = text ? text : "";
    if (m_bActive && m_pFrameMgr) m_pFrameMgr->SetStatusBarText(m_strTrackText.c_str(), 1);
}

// Translates a thumb position using the limits set by TrackRange. With range 40 and an inexact
// count, 45 means last, 42 next set and 17 that row. With an exact count 40 itself means last. The
// outermost position is tested before p > range, which would otherwise swallow it.
COVFrame::ThumbMove COVFrame::ThumbTarget(int p, int range, int exact) {
    if (range >= 0) {
        if (p == 1) return ThumbMove::First;
        if ((p == range && exact) || p == range + range / 10 + 1) return ThumbMove::Last;
        if (p > range) return ThumbMove::NextSet;
        return ThumbMove::Row;
    }
    // The mirrored case, with range -40 and an inexact count: -1 is last, -43 first, -42 previous
    // and -17 a row.
    if (p == -1) return ThumbMove::Last;
    if ((p == range && exact) || p == range + range / 10 + 1) return ThumbMove::First;
    if (p < range) return ThumbMove::Previous;
    return ThumbMove::Row;
}

void COVFrame::onVScroll(uint32_t code, int pos, ovui::Window* bar) {
    if (!m_bActive) return;
    // Moving records can let further scroll messages in. While one is being handled, others only
    // disable the bar and return, so moves don't nest; the outer call enables the bar again at its
    // end.
    if (m_bScrolling) {
        if (bar) bar->enable(false);
        return;
    }
    m_bScrolling = 1;
    // The id is taken before any move, because the bar may be gone afterwards; it is checked with
    // isWindow before the pointer is used again.
    const ovui::WindowId barId = bar ? bar->id() : 0;
    bool go = true;
    // In an applet with a "List" item, that item must become the active field first. If this is
    // refused the record doesn't move, but the cleanup at the end still runs.
    if (COVFieldItem* list = GetFieldItem("List")) go = SetFieldActive(list) != 0;
    if (go) {
        switch (code) {
        case ovui::SB_LINEUP: OnActionsPreviousrecord(); break;
        case ovui::SB_LINEDOWN: OnActionsNextrecord(); break;
        case ovui::SB_PAGEUP: OnActionsPreviousset(); break;
        case ovui::SB_PAGEDOWN: OnActionsNextset(); break;
        case ovui::SB_TOP: OnActionsFirstrecord(); break;
        case ovui::SB_BOTTOM: OnActionsLastrecord(); break;
        case ovui::SB_THUMBTRACK:
            if (m_pBusComp) {
                long n = 0;
                const int exact = m_pBusComp->GetNumRows(n);
                // Dragging only previews the position as text; the record moves when the thumb is
                // released.
                SetTrackText(PositionText(pos, n, exact).c_str());
            }
            break;
        case ovui::SB_THUMBPOSITION:
            if (m_pBusComp) {
                long n = 0;
                const int exact = m_pBusComp->GetNumRows(n);
                switch (ThumbTarget(pos, m_nScrollRange, exact)) {
                case ThumbMove::First: OnActionsFirstrecord(); break;
                case ThumbMove::Last: OnActionsLastrecord(); break;
                case ThumbMove::NextSet: OnActionsNextset(); break;
                case ThumbMove::Previous: OnActionsPreviousrecord(); break;
                case ThumbMove::Row: {
                    ovui::WaitCursor wait;
                    if (m_pBusComp->PositionByRowNum(m_nScrollRange >= 0 ? pos : -pos) != 0 && m_pFrameMgr)
                        m_pFrameMgr->ProcessError(m_pBusComp);
                    break;
                }
                }
                // Replaces the preview text with the position actually reached, which may differ
                // from where the thumb was dropped.
                UpdateTrackText(2);
            }
            break;
        default:
            break;
        }
    }
    if (barId && isWindow(barId)) bar->enable(true);
    setFocus();
    m_bScrolling = 0;
}

// --- Activation ------------------------------------------------------------------------------------

void COVFrame::DeactivationRule(const DeactivationFacts& f, int& commit, int& clearUndo) {
    // Decides whether leaving the applet commits its changes and clears its undo. Leaving for
    // nothing, a chart or an applet without a component does both; staying on the same component
    // does neither; a pending delete does both. For example, otherKind 1 without undo relations
    // gives commit 0 and clearUndo 1, while otherKind 3 with iAmOthersUndo gives 1 and 0.
    commit = 1;
    clearUndo = 1;
    if (!f.other || !f.otherHasBusComp || f.otherIsChart) {
        commit = 1;
    } else if (f.sameBusComp) {
        commit = 0;
        clearUndo = 0;
    } else if (f.pendingDelete) {
        commit = 1;
    } else {
        commit = f.otherKind == 0 || f.otherKind == 3 || f.otherIsMyUndo ? 1 : 0;
        if (f.iAmOthersUndo || f.otherIsMyUndo) clearUndo = 0;
    }
    // Tested last so that it overrides every case above, a pending delete included: opening such a
    // popup must not commit its parent.
    if (f.popupHostsOtherWithoutCommit) commit = clearUndo = 0;
}

namespace {
// Whether the chain of popups from this applet (a popup's hosted applet, its popup, ...) reaches
// other.
bool PopupChainReaches(COVPopup* popup, COVFrame* other) {
    // The depth limit of 16 ends the walk even if popups and hosted applets refer to each other in
    // a circle.
    for (int depth = 0; popup && depth < 16; ++depth) {
        COVFrame* hosted = popup->GetHostedFrame();
        if (!hosted) return false;
        if (hosted == other) return true;
        popup = hosted->GetPopup();
    }
    return false;
}
}  // namespace

// Activates or deactivates the applet; other is the applet that gains the focus on deactivation. A
// return of 0 means that an event handler or the posting of changes refused, and m_bActive then
// keeps its old value. The flag and the frame manager's pointer change only after all these steps
// have agreed.
int COVFrame::SetFrameActive(int activate, COVFrame* other) {
    const bool was = m_bActive != 0;
    auto* main = dynamic_cast<ovui::MainFrame*>(m_pFrameMgr ? m_pFrameMgr->GetMainWnd() : nullptr);
    std::shared_ptr<ovui::Menu> bar = main ? main->menu() : nullptr;
    if (activate) {
        if (!was) UpdateTrackText(2);
        // Carries out the clearing that the last deactivation recorded. The flag is reset first,
        // so it happens once.
        if (m_bClearUndoOnActivation && m_pBusComp) {
            m_bClearUndoOnActivation = 0;
            m_pBusComp->ClearUndo();
        }
        if (m_pAppletMenu && bar && !m_bAppletMenuShown) {
            // Just before the last top-level menu.
            const int count = bar->getMenuItemCount();
            // With five top-level menus the applet's menu goes in at position 4, and an empty bar
            // gives 0. The position is kept because deactivation removes the menu by it.
            m_nAppletMenuPos = count > 0 ? count - 1 : 0;
            bar->insertMenu(static_cast<uint32_t>(m_nAppletMenuPos), ovui::MF_BYPOSITION | ovui::MF_POPUP, m_pAppletMenu,
                            m_strAppletMenuTitle);
            m_bAppletMenuShown = true;
            main->drawMenuBar();
        }
        if (!was && !EventGotFocus()) return 0;
    } else {
        if (was) {
            UpdateTrackText(1);
            // The popup survives if the focus goes to an applet inside its own chain; otherwise
            // clicking into the popup would destroy it.
            if (m_pPopup && !PopupChainReaches(m_pPopup, other)) DeletePopup();
        }
        DeactivationFacts facts;
        COVBusComp* otherBc = other ? other->GetBusComp() : nullptr;
        facts.other = other != nullptr;
        facts.otherHasBusComp = otherBc != nullptr;
        facts.otherIsChart = other && other->IsChart();
        facts.sameBusComp = otherBc && otherBc == m_pBusComp;
        facts.pendingDelete = m_pBusComp && m_pBusComp->IsDeleteRecordPending();
        if (otherBc && m_pBusComp) {
            COVBusComp* myUndo = nullptr;
            COVBusComp* otherUndo = nullptr;
            m_pBusComp->GetUndoBusComp(myUndo);
            otherBc->GetUndoBusComp(otherUndo);
            facts.otherKind = otherBc->GetBusCompType();
            facts.otherIsMyUndo = otherBc == myUndo;
            facts.iAmOthersUndo = m_pBusComp == otherUndo;
        }
        facts.popupHostsOtherWithoutCommit =
            m_pPopup && other && m_pPopup->GetHostedFrame() == other && !other->m_bCommitParentOnPopup;
        int commit = 1, clear = 1;
        DeactivationRule(facts, commit, clear);
        // Posting comes before the editor is deleted, since the editor may still hold the typed
        // text. If posting fails, the applet stays active with its editor in place.
        if (!PostChangesToBC(commit)) return 0;
        DeleteDynUIField();
        m_bClearUndoOnActivation = clear;
        if (clear && m_pBusComp) m_pBusComp->ClearUndo();
        if (m_bAppletMenuShown) {
            if (bar) {
                bar->removeMenu(static_cast<uint32_t>(m_nAppletMenuPos), ovui::MF_BYPOSITION);
                main->drawMenuBar();
            }
            m_bAppletMenuShown = false;
            m_nAppletMenuPos = 0;
        }
        if (was && !EventLostFocus()) return 0;
    }
    if (m_bDrawActiveFrame && was != (activate != 0)) {
        if (ovui::Window* title = GetTitleWnd()) title->invalidate();
        const ovui::Rect c = clientRect();
        // Only the thin edge strips are repainted, not the whole client area. For a client 200
        // wide, the right strip covers 197 to 200.
        const ovui::Rect strips[] = {{0, 0, 2, c.bottom}, {0, 0, c.right, 2}, {c.right - 3, 0, c.right, c.bottom},
                                     {0, c.bottom - 3, c.right, c.bottom}};
        for (const ovui::Rect& strip : strips) invalidate(&strip);
    }
    m_bActive = activate ? 1 : 0;
    if (m_pFrameMgr) {
        // The position text made while activating shows once the applet is the active one.
        if (activate && !was) m_pFrameMgr->SetStatusBarText(m_strTrackText.c_str(), 1);
        // On deactivation the pointer is cleared only if it still names this applet, because
        // another one may have registered itself already.
        if (activate)
            m_pFrameMgr->m_pActiveFrame = this;
        else if (m_pFrameMgr->m_pActiveFrame == this)
            m_pFrameMgr->m_pActiveFrame = nullptr;
    }
    // Skipped in query mode, where the states set by NotifyBeginQuery have to stay.
    if (activate && !IsInQueryMode()) NotifyChangedRow();
    // A field that took the focus before the applet was the active one (a click into the form
    // while another applet's window had the focus) becomes the active field now.
    if (activate && !was && !m_pActiveItem)
        if (const ovui::Window* focus = ovui::Window::focus())
            for (COVFieldItem* item : m_fieldItems)
                if (ovui::Window* window = item ? GetFieldItemWnd(item) : nullptr; window && (focus == window || focus->isChild(window))) {
                    SetFieldActive(item);
                    break;
                }
    return 1;
}

// --- Errors and focus --------------------------------------------------------------------------------

void COVFrame::ProcessError() {
    if (!m_pFrameMgr) return;
    COVFieldItem* item = m_pActiveItem;
    if (item && item->m_nKind == FIELDITEM_FORM) {
        if (m_pFrameMgr->GetErrorCode() == kMsgPickRequired) {
            // A required pick value opens the pick popup instead of an error.
            m_pFrameMgr->ClearErrorMsg();
            // With the popup suppressed the message is still cleared, so neither a popup nor an
            // error box appears.
            if (!m_bPickPopupSuppressed) NotifyPickRequired(item->m_strFieldName.c_str());
            return;
        }
        if (ovui::Window* window = GetFieldItemWnd(item)) window->setFocus();
    }
    // The window's id is kept, not its pointer, because the window may be destroyed while the
    // error is shown; fromId then finds nothing and the focus stays where it is.
    const ovui::WindowId control = item ? (GetFieldItemWnd(item) ? GetFieldItemWnd(item)->id() : 0) : 0;
    m_pFrameMgr->ProcessError();
    // The error box took the focus; it goes back to the control the error is about.
    if (ovui::Window* window = ovui::Window::fromId(control); window && item == m_pActiveItem) window->setFocus();
}

void COVFrame::onSetFocus(ovui::Window* old) {
    ovui::FormView::onSetFocus(old);
    // The applet window passes the focus on to its active form field, so a setFocus on the applet,
    // as at the end of onVScroll, brings the user back to that field.
    if (m_pActiveItem && m_pActiveItem->m_nKind == FIELDITEM_FORM)
        if (ovui::Window* window = GetFieldItemWnd(m_pActiveItem)) window->setFocus();
}
