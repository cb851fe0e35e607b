/*
 * Runs the lists shown inside a popup: a shared base with a quick query row, and derived lists
 * that pick a row, associate selected rows or edit a multi-value group. Create binds the list to a
 * component and seeds the query controls that InitializeFrame has looked up. Enter, method names
 * and double clicks lead to OnQueryExecute, OnOK, OnCancel or a record action; because the first
 * three are virtual, the base's key handling reaches the derived behaviour. The row actions save
 * pending edits first, hold the host open during the component call, then close it through
 * CloseHost.
 */
#include "uiframe/applets/frame_list_popup.h"

#include <algorithm>
#include <string>

#include "common/datum.h"
#include "common/udf_applet.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid.h"
#include "platform/ui/message.h"
#include "platform/ui/system.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/popup.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/shell/frame_mgr.h"

OV_IMPLEMENT_DYNCREATE(COVFrameListPopup, COVFrameList)
OV_IMPLEMENT_DYNCREATE(COVFrameListPick, COVFrameListPopup)
OV_IMPLEMENT_DYNCREATE(COVFrameListMvg, COVFrameListPopup)
OV_IMPLEMENT_DYNCREATE(COVFrameListAssoc, COVFrameListPopup)

namespace {

constexpr const char* kSearchControl = "PopupQuerySrchspec";
constexpr const char* kComboControl = "PopupQueryCombobox";
constexpr const char* kDefaultPickApplet = "Default Pick Applet";
// The method and criterion ids are resolved through GetLocalString, so commands are matched by
// their localized text and not by number. The two message ids go to SetErrorMsg instead.
constexpr uint16_t kAddMethod = 22159;
constexpr uint16_t kNewCloseCaption = 20604, kCloseMethod = 22169, kQueryMethod = 22172, kPickMethod = 22174;
constexpr uint16_t kWildcard = 26208, kMvgExists = 26495, kMvgOpen = 26170, kMvgClose = 26199;
constexpr uint16_t kMsgNoPopupDefinition = 21510, kMsgFieldNotUpdatable = 21585;

bool IsPopupMethod(const COVFrame& frame, const char* name, uint16_t id) {
    return name && ov::EqualsNoCase(name, frame.GetLocalString(id));
}

// A criterion without its trailing "*".
std::string WithoutWildcard(std::string spec) {
    // Only one star is dropped, so "ab**" becomes "ab*" and an empty criterion stays empty.
    if (!spec.empty() && spec.back() == '*') spec.pop_back();
    return spec;
}

// The typed text as one literal: outer quotes stripped, inner double quotes doubled, the
// wildcard appended and the whole in double quotes.
std::string QuotedCriterion(std::string text, const std::string& wildcard) {
    // Needs two characters and the same quote at both ends, so a lone quote is kept as text. With
    // W as the wildcard, 'say "hi"' loses its single quotes and becomes "say ""hi""W".
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + wildcard + "\"";
}

bool HasPickRow(COVBusComp* bc) {
    // 0xFFFF means no active row. Presetting it makes a null component answer false without a
    // separate test.
    uint16_t row = 0xFFFF;
    if (bc) bc->GetActiveRow(row);
    return row != 0xFFFF;
}

// For these types OnQueryExecute passes the text just as typed. A typed 5 stays 5 here, while a
// text column gets it quoted with the wildcard added.
bool IsTypedColumn(const COVFieldItem& column) {
    switch (column.m_nDataType) {
    case DTYPE_NUMBER: case DTYPE_CURRENCY: case DTYPE_INTEGER: case DTYPE_DATE: case DTYPE_TIME: case DTYPE_DATETIME: return true;
    default: return false;
    }
}

}  // namespace

// --- The base -------------------------------------------------------------------------------------

COVFrameListPopup::COVFrameListPopup() {
    m_bDragSourceOn = 0;
    // The owner's undo list goes on in the popup, whose opening is its newest action.
    m_bClearUndoOnActivation = 0;
}

// Delegates to the default constructor so that both flags are set on this path too.
COVFrameListPopup::COVFrameListPopup(COVPopup* host) : COVFrameListPopup() { SetHost(host); }

COVFrameListPopup::~COVFrameListPopup() { RemoveBusComp(0); }

// The host is kept as a window id and looked up on each call, so callers must expect null when no
// window is found or it is not a COVPopup.
COVPopup* COVFrameListPopup::GetHost() const { return dynamic_cast<COVPopup*>(ovui::Window::fromId(m_nHostId)); }

void COVFrameListPopup::SetHost(COVPopup* host) { m_nHostId = host ? host->id() : 0; }

int COVFrameListPopup::Create(COVBusComp* busComp, ovui::Window* parent, int readOnlyColumns, int, std::string& appletName,
                              int, COVFrameMgr* frameMgr) {
    // Stored before COVFrame::Create, so code that runs during creation can already use the
    // component.
    m_pBusComp = busComp;
    COVModel* model = frameMgr ? frameMgr->GetModel() : nullptr;
    COVUdfFrame* def = nullptr;
    // A nonzero result from GetFrameDef is a failure, and so is a null definition. Without a frame
    // manager there is nowhere to report it and only the 0 tells the caller.
    if (!model || model->GetFrameDef(appletName, def) || !def) {
        if (frameMgr) {
            frameMgr->SetErrorMsg(kMsgNoPopupDefinition, appletName.c_str());
            frameMgr->ProcessError();
        }
        return 0;
    }
    m_strPopupTitle = def->m_title;
    int visible = 0;
    // Hidden columns do not count: three columns with two hidden give visible == 1 and a
    // single-column popup.
    for (const auto& column : def->m_listColumns) visible += column->m_hidden ? 0 : 1;
    int active = 0;
    if (busComp) busComp->GetNumActiveFields(active);
    // A definition without columns is judged by the component's active fields instead.
    m_bSingleColumn = visible == 1 || (def->m_listColumns.empty() && active == 1);
    m_bReadOnlyColumns = readOnlyColumns && !def->m_appletText11.empty();
    if (!COVFrame::Create(appletName.c_str(), parent, frameMgr)) return 0;
    // The finished frame can have fewer columns than its definition, as when
    // COVFrameListPick::DeclareFrame swaps them for one, so the count is checked again.
    if (GetNumColumns() == 1) m_bSingleColumn = 1;

    if (m_pSearchItem) {
        if (m_bSingleColumn) {
            COVFieldItem* column = GetColumn(0u);
            m_strChosen = column ? column->m_strCaption : std::string();
            if (column) GetSearchSpec(column, m_strSearch);
            m_strSearch = WithoutWildcard(m_strSearch);
        } else {
            bool found = false;
            // The first usable column supplies the fallback caption, and the first one with a
            // criterion overrides it. With Name empty and City holding "Par*", the box starts with
            // "Par" and the combo with City.
            for (unsigned i = 0; i < GetNumColumns(); ++i) {
                COVFieldItem* column = GetColumn(i);
                if (column->m_bHidden || column->m_nItemType == OV_FIELD_CHECKBOX) continue;
                if (m_strChosen.empty()) m_strChosen = column->m_strCaption;
                if (found) continue;
                std::string spec;
                GetSearchSpec(column, spec);
                if (!spec.empty()) {
                    m_strSearch = WithoutWildcard(spec);
                    m_strChosen = column->m_strCaption;
                    found = true;
                }
            }
        }
        auto* combo = dynamic_cast<ovui::ComboBox*>(GetFieldItemWnd(m_pComboItem));
        if (combo) {
            combo->resetContent();
            for (unsigned i = 0; i < GetNumColumns(); ++i) {
                COVFieldItem* column = GetColumn(i);
                // Uses the same filter as the loop that chose the caption, so the combo offers the
                // columns that loop could choose.
                if (m_bSingleColumn ? i == 0 : !column->m_bHidden && column->m_nItemType != OV_FIELD_CHECKBOX)
                    combo->addString(column->m_strCaption);
            }
            const int at = combo->findStringExact(-1, m_strChosen);
            combo->setCurSel(at >= 0 ? at : 0);
        }
        if (ovui::Window* box = GetFieldItemWnd(m_pSearchItem)) box->setText(m_strSearch);
        // The starting values count as already queried. Enter in an untouched search box therefore
        // accepts the row instead of running the query again.
        m_strQueriedSearch = m_strSearch;
        m_strQueriedCaption = m_strChosen;
    }
    if (m_bReadOnlyColumns)
        for (unsigned i = 0; i < GetNumColumns(); ++i) GetColumn(i)->m_bEditable = 0;
    if (m_bSingleColumn && m_pGrid && GetNumColumns() >= 1) {
        m_pGrid->enableScrollArrows(false);
        COVFieldItem* column = GetColumn(0u);
        // The only column fills the grid beside the row header: a client width of 300 with a
        // header of 20 gives 280.
        column->m_nWidth = m_pGrid->clientRect().width() - m_pGrid->metrics().rowHeaderWidth;
        m_pGrid->setColumnWidth(0, column->m_nWidth);
    }
    if (m_bReadOnlyColumns) ReInitializeFrame();
    ovui::Size size = clientRect().size();
    SizeToFit(size, 1, 0);
    moveWindow({0, 0, size.cx, size.cy}, true);
    // SizeToFit and the move can change the grid's client width, so the width worked out earlier
    // is computed again.
    if (m_bSingleColumn && m_pGrid && GetNumColumns() >= 1) {
        GetColumn(0u)->m_nWidth = m_pGrid->clientRect().width() - m_pGrid->metrics().rowHeaderWidth;
        m_pGrid->setColumnWidth(0, GetColumn(0u)->m_nWidth);
        m_pGrid->enableScrollArrows(false);
    }
    return 1;
}

int COVFrameListPopup::InitializeFrame() {
    if (!COVFrameList::InitializeFrame()) {
        if (m_pFrameMgr) m_pFrameMgr->ProcessError();
        return 0;
    }
    m_pSearchItem = GetFieldItem(kSearchControl);
    m_pComboItem = GetFieldItem(kComboControl);
    // The loop does not stop at a match, so with several close items the last one is kept.
    for (COVFieldItem* item : m_fieldItems)
        if (!item->m_strMethod.empty() && ov::EqualsNoCase(item->m_strMethod, GetLocalString(kCloseMethod))) m_pCloseItem = item;
    // The search box must accept typing even where the applet's other items are read-only.
    if (m_pSearchItem) {
        m_pSearchItem->m_bEditable = 1;
        if (auto* edit = dynamic_cast<ovui::Edit*>(GetFieldItemWnd(m_pSearchItem))) edit->setReadOnly(false);
    }
    // Remembered because a new record changes the button's caption, and cancelling or committing
    // has to put this one back.
    if (m_pCloseItem)
        if (ovui::Window* button = GetFieldItemWnd(m_pCloseItem)) m_strCloseCaption = button->text();
    return 1;
}

void COVFrameListPopup::DoDataExchange(ovui::DataExchange& dx, COVFieldItem* item) {
    // The query controls hold search input and not record data, so they stay out of the exchange
    // with the component. A null item still goes to the base.
    if (item && (item == m_pSearchItem || item == m_pComboItem)) return;
    COVFrameList::DoDataExchange(dx, item);
}

// A missing control, or a combo without a selection, leaves the earlier value in place.
void COVFrameListPopup::ReadQueryControls() {
    if (ovui::Window* box = GetFieldItemWnd(m_pSearchItem)) m_strSearch = box->text();
    if (auto* combo = dynamic_cast<ovui::ComboBox*>(GetFieldItemWnd(m_pComboItem))) {
        const int sel = combo->getCurSel();
        if (sel >= 0) m_strChosen = combo->getLBText(sel);
    }
}

// Matches by caption, so the first of two columns with equal captions wins. Null means the chosen
// caption fits no column, and OnQueryExecute then runs without setting a criterion.
COVFieldItem* COVFrameListPopup::QueryColumn() const {
    if (m_bSingleColumn) return GetColumn(0u);
    for (unsigned i = 0; i < GetNumColumns(); ++i)
        if (GetColumn(i)->m_strCaption == m_strChosen) return GetColumn(i);
    return nullptr;
}

void COVFrameListPopup::OnQueryExecute() {
    if (!m_pBusComp) return;
    ovui::WaitCursor wait;
    // The query replaces the rows, so pending edits are saved first and a failed save stops it.
    if (!PostChangesToBC(1)) return;
    // Clears the criterion of the previous query's column. Without this, searching City and then
    // Name would apply both. A single-column list needs no such step, as the new criterion
    // overwrites the old one.
    if (!m_bSingleColumn && !m_strQueriedSearch.empty())
        for (unsigned i = 0; i < GetNumColumns(); ++i) {
            COVFieldItem* column = GetColumn(i);
            if (column->m_strCaption != m_strQueriedCaption || column->m_strFieldName.empty()) continue;
            if (m_pBusComp->SetSearchSpec(column->m_strFieldName, "", 0, 1) != 0) {
                if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
                return;
            }
        }
    ReadQueryControls();
    COVFieldItem* column = QueryColumn();
    uint16_t status = 0;
    if (column && !column->m_strFieldName.empty()) {
        std::string criterion;
        // An empty box leaves the criterion empty, which removes the column's filter and lists the
        // rows without it.
        if (!m_strSearch.empty()) {
            criterion = IsTypedColumn(*column) ? m_strSearch : QuotedCriterion(m_strSearch, GetLocalString(kWildcard));
            // A multi-value column needs the criterion wrapped, giving the exists text, the
            // opening text, the criterion and the closing text in that order.
            if (column->m_nItemType == OV_ITEM_MULTIVALUE)
                criterion = GetLocalString(kMvgExists) + GetLocalString(kMvgOpen) + criterion + GetLocalString(kMvgClose);
        }
        status = m_pBusComp->SetSearchSpec(column->m_strFieldName, criterion, 0, 1);
    }
    // Each step runs only if the one before succeeded, so a rejected criterion never reaches
    // Execute.
    if (status == 0) status = m_pBusComp->Execute(0, 0, 0);
    if (status == 0) status = m_pBusComp->Home();
    // Kept so that the next query knows which column to clear and CheckDialogMessage can tell
    // whether the input has changed.
    m_strQueriedSearch = m_strSearch;
    m_strQueriedCaption = m_strChosen;
    // Running out of rows is a normal result for a search without hits and is not reported as an
    // error.
    if (status != 0 && !COVBusComp::IsEndOfRows(status) && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
}

int COVFrameListPopup::CheckDialogMessage(ovui::Message* msg) {
    if (!msg || msg->message != ovui::WM_KEYDOWN) return COVFrameList::CheckDialogMessage(msg);
    ovui::Window* focus = ovui::Window::focus();
    ovui::Window* combo = GetFieldItemWnd(m_pComboItem);
    // Keys typed in the combo, or in a child window of it, skip the list's own key handling and go
    // straight to COVFrame.
    if (combo && focus && (focus == combo || focus->isChild(combo))) return COVFrame::CheckDialogMessage(msg);
    if (msg->wParam != ovui::VK_RETURN || IsInQueryMode()) return COVFrameList::CheckDialogMessage(msg);
    ovui::Window* box = GetFieldItemWnd(m_pSearchItem);
    if (box && focus && (focus == box || focus->isChild(box))) {
        ReadQueryControls();
        // A new column matters only when there is text to search for. After "Ab" on Name, choosing
        // City queries again; with an empty box queried before, it does not. Clearing "Ab" differs
        // in text and does query.
        const bool changed = m_strSearch != m_strQueriedSearch || (!m_strSearch.empty() && m_strChosen != m_strQueriedCaption);
        if (changed)
            OnQueryExecute();
        else
            OnOK();
        return 1;
    }
    // Enter on a focused push button belongs to that button, so it must not accept the popup.
    if (COVFieldItem* item = focus ? GetFieldItem(focus) : nullptr; item && item->m_nItemType == OV_FIELD_PUSHBUTTON)
        return COVFrameList::CheckDialogMessage(msg);
    OnOK();
    return 1;
}

void COVFrameListPopup::CloseHost() {
    COVPopup* host = GetHost();
    if (!host) return;
    host->Finish();
}

void COVFrameListPopup::OnOK() {
    COVPopup* host = GetHost();
    if (!host) return;
    // Edits are saved only when the host asks for a commit, and a failed save keeps the popup
    // open.
    if (host->GetCommit() && !PostChangesToBC(1)) return;
    CloseHost();
}

void COVFrameListPopup::OnCancel() { COVPopup::CancelHosted(this, GetHost()); }

void COVFrameListPopup::SetCloseCaption(const std::string& caption) {
    if (ovui::Window* button = GetFieldItemWnd(m_pCloseItem)) button->setText(caption);
}

void COVFrameListPopup::OnActionsNewrecord() {
    COVFrameList::OnActionsNewrecord();
    // The close button shows another caption while a new record is being entered. COVFrameListMvg
    // turns this off through m_bSwitchCloseCaption.
    if (m_bSwitchCloseCaption && m_bActive) SetCloseCaption(GetLocalString(kNewCloseCaption));
}

void COVFrameListPopup::OnActionsCancelRecord() {
    COVFrameList::OnActionsCancelRecord();
    if (m_bSwitchCloseCaption) SetCloseCaption(m_strCloseCaption);
}

int COVFrameListPopup::PostChangesToBC(int commit) {
    if (!COVFrameList::PostChangesToBC(commit)) return 0;
    // A committed record is no longer new, so the original caption returns. A post without commit
    // leaves the caption alone.
    if (commit && m_bSwitchCloseCaption) SetCloseCaption(m_strCloseCaption);
    return 1;
}

int COVFrameListPopup::SetFrameActive(int active, COVFrame* other) {
    if (!COVFrameList::SetFrameActive(active, other)) return 0;
    if (active) {
        // With no active item the search box takes the focus, so the user can type a query at
        // once.
        if (!m_pActiveItem)
            if (ovui::Window* box = GetFieldItemWnd(m_pSearchItem)) box->setFocus();
        return 1;
    }
    // Moving into this applet's own popup editor keeps the popup.
    if (other && m_pPopup && m_pPopup->GetHostedFrame() == other) return 1;
    SaveFramePreference();
    // The host can refuse to be left. The list is then marked active again and 0 tells the caller
    // that the switch did not happen.
    if (!COVPopup::LeaveHost(GetHost(), other)) {
        m_bActive = 1;
        return 0;
    }
    m_pActiveItem = nullptr;
    return 1;
}

int COVFrameListPopup::SetFieldActive(COVFieldItem* item) {
    if (!COVFrameList::SetFieldActive(item)) return 0;
    // Selects the whole search text on entry, so typing replaces it.
    if (item && item == m_pSearchItem)
        if (auto* edit = dynamic_cast<ovui::Edit*>(GetFieldItemWnd(item))) edit->setSel(0, -1);
    return 1;
}

int COVFrameListPopup::CanInvokeMethod(const char* name) {
    if (!name || !*name) return 0;
    // Close and query stay available whatever state the component is in; other names are left to
    // the list.
    if (IsPopupMethod(*this, name, kCloseMethod) || IsPopupMethod(*this, name, kQueryMethod)) return 1;
    return COVFrameList::CanInvokeMethod(name);
}

// The popup's own names are caught before the list sees them. The handlers are virtual, so a pick
// list's query still goes through its own override.
uint16_t COVFrameListPopup::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    if (IsPopupMethod(*this, name, kCloseMethod)) {
        OnCancel();
        return 0;
    }
    if (IsPopupMethod(*this, name, kQueryMethod)) {
        OnQueryExecute();
        return 0;
    }
    return COVFrameList::DoInvokeMethod(name, args, result);
}

// --- The pick list ----------------------------------------------------------------------------------

int COVFrameListPick::DeclareFrame(COVUdfFrame* def) {
    if (!COVFrameListPopup::DeclareFrame(def)) return 0;
    // Only the generic default applet has its column built here; applets with their own definition
    // keep their columns.
    if (def->m_name != kDefaultPickApplet || !m_pBusComp) return 1;
    COVPopup* host = GetHost();
    const std::string picked = host ? host->GetFieldName() : std::string();
    COVPickMapDef* map = nullptr;
    int index = 0;
    std::string listField;
    // The first argument is 1 to start the enumeration and 0 to continue it. The search ends at
    // the first map for the host's field, and listField stays empty if there is none.
    for (int more = m_pBusComp->EnumPickMapDefs(1, map, index); more; more = m_pBusComp->EnumPickMapDefs(0, map, index))
        if (map && map->m_field == picked) {
            listField = map->m_pickField;
            break;
        }
    RemoveColumnAll();
    auto column = std::make_unique<COVUdfField>();
    column->m_name = listField;
    column->m_fieldName = listField;
    // The field name serves as the heading unless the source control has a caption of its own.
    column->m_caption = picked;
    if (COVUIField* source = host ? host->GetSource() : nullptr)
        if (COVFieldItem* item = source->GetFieldItem(); item && !item->m_strCaption.empty()) column->m_caption = item->m_strCaption;
    column->m_width = kDefaultPixels;
    column->m_readOnly = 1;
    AddColumn(column.get());
    GetColumn(0u)->m_nDefWidth = kDefaultChars;
    GetColumn(0u)->m_bEditable = 0;
    // AddColumn was given a raw pointer, so the definition moves into a member and lives on after
    // this method returns.
    m_defaultPickColumn = std::move(column);
    // The list's field may not be active on the component yet, and the column needs its values.
    if (!listField.empty()) m_pBusComp->ActivateField(listField, "", "");
    return 1;
}

bool COVFrameListPick::OwnerFieldUpdatable(bool show) {
    COVPopup* host = GetHost();
    COVFrame* owner = host ? host->GetOwner() : nullptr;
    COVFieldItem* field = owner ? owner->GetActiveFieldItem() : nullptr;
    // With no host, owner or active field there is nothing to forbid the pick, so the answer is
    // true.
    if (!field || owner->CanUpdate(field)) return true;
    if (show && m_pFrameMgr) {
        m_pFrameMgr->SetErrorMsg(kMsgFieldNotUpdatable, field->m_strCaption.c_str());
        m_pFrameMgr->ProcessError();
    }
    return false;
}

// Decides whether the pick method is enabled. OnActionsPickrecord repeats these tests because
// Enter and double clicks reach it without asking here.
int COVFrameListPick::CanPickRecord() {
    return m_pBusComp && !m_pBusComp->IsInQueryState() && !m_pBusComp->IsInMultiSelMode() && HasPickRow(m_pBusComp) ? 1 : 0;
}

void COVFrameListPick::OnActionsPickrecord() {
    if (!m_pBusComp) return;
    if (!PostChangesToBC(1)) return;
    if (m_pBusComp->IsInMultiSelMode() || m_pBusComp->IsInQueryState() || !HasPickRow(m_pBusComp)) return;
    if (!OwnerFieldUpdatable(true)) return;
    COVPopup* host = GetHost();
    // Keeps the host from closing while the pick is still running on this list.
    if (host) host->SetClosable(0);
    const ovui::WindowId me = id();
    if (m_pBusComp->PickCurrentRow() != 0 && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
    // The pick can end with this window destroyed. The id copied beforehand allows the test, and
    // the steps below run only if the window still exists.
    if (!ovui::Window::isWindow(me)) return;
    // Cleared before closing, since SetFrameActive would otherwise pick the same row again when
    // the list loses activation.
    m_bNewRecordPending = 0;
    host = GetHost();
    if (host) host->SetClosable(1);
    CloseHost();
}

void COVFrameListPick::OnOK() { OnActionsPickrecord(); }

void COVFrameListPick::OnCancel() {
    // A cancelled popup must not pick its new record on the way out.
    m_bNewRecordPending = 0;
    COVFrameListPopup::OnCancel();
}

void COVFrameListPick::OnQueryExecute() {
    COVFrameListPopup::OnQueryExecute();
    if (!m_pBusComp || m_pBusComp->IsInQueryState() || !HasPickRow(m_pBusComp)) return;
    // Exactly one record: it is picked at once.
    m_pBusComp->DisableNotify();
    const bool more = m_pBusComp->NextRecord() == 0;
    m_pBusComp->Home();
    m_pBusComp->EnableNotify();
    m_pBusComp->ClearErrorMsg();
    if (!more) OnActionsPickrecord();
}

void COVFrameListPick::OnActionsNewrecord() {
    COVFrameListPopup::OnActionsNewrecord();
    // Set only if the component really holds a new record, as the base call may not have created
    // one.
    if (m_pBusComp && m_pBusComp->IsNewRecordPending()) m_bNewRecordPending = 1;
}

void COVFrameListPick::OnActionsCancelRecord() {
    COVFrameListPopup::OnActionsCancelRecord();
    m_bNewRecordPending = 0;
}

int COVFrameListPick::SetFrameActive(int active, COVFrame* other) {
    // Leaving the list with a new record pending saves it and picks it for the owner without a
    // separate pick command.
    if (!active && m_bNewRecordPending && m_bActive) {
        // Cleared first, so a deactivation caused by the save or the pick does not enter this
        // block again.
        m_bNewRecordPending = 0;
        if (m_pBusComp && HasPickRow(m_pBusComp)) {
            if (!PostChangesToBC(1)) return 0;
            // Asks without showing a message: if the owner's field cannot be updated, the pick is
            // skipped and the user may still leave.
            if (OwnerFieldUpdatable(false) && m_pBusComp->PickCurrentRow() != 0) {
                if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
                return 0;
            }
        }
    }
    return COVFrameListPopup::SetFrameActive(active, other);
}

int COVFrameListPick::CanInvokeMethod(const char* name) {
    if (!name || !*name) return 0;
    if (IsPopupMethod(*this, name, kPickMethod)) return CanPickRecord();
    return COVFrameListPopup::CanInvokeMethod(name);
}

uint16_t COVFrameListPick::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    if (IsPopupMethod(*this, name, kPickMethod)) {
        OnActionsPickrecord();
        return 0;
    }
    return COVFrameListPopup::DoInvokeMethod(name, args, result);
}

int COVFrameListPick::OnDoubleClick() {
    const int answer = COVFrameListPopup::OnDoubleClick();
    if (!m_pGrid || IsInQueryMode()) return answer;
    const int area = m_pGrid->clickArea();
    // Only a cell or a row selector counts, so double clicks elsewhere in the grid pick nothing.
    if (area == ovui::CDataTbl::AreaCell || area == ovui::CDataTbl::AreaRowSelector) {
        OnActionsPickrecord();
        return 1;
    }
    return answer;
}

// --- The association list --------------------------------------------------------------------------

int COVFrameListAssoc::CanAddRecord() {
    long selected = 0;
    if (m_pBusComp) m_pBusComp->GetNumSelected(selected);
    // Needs an active row and at least one selected row, because the association works on the
    // selection.
    return m_pBusComp && !m_pBusComp->IsInQueryState() && HasPickRow(m_pBusComp) && selected > 0 ? 1 : 0;
}

void COVFrameListAssoc::OnActionsAddrecord() {
    if (!m_pBusComp) return;
    ovui::WaitCursor wait;
    if (!PostChangesToBC(1)) return;
    if (m_pBusComp->IsInQueryState() || !HasPickRow(m_pBusComp)) return;
    // Read before the association starts, as the user may release the key while it runs. A
    // negative key state means the key is down.
    const bool ctrl = ovui::system().keyState(ovui::VK_CONTROL) < 0;
    const ovui::WindowId me = id();
    if (COVPopup* host = GetHost()) host->SetClosable(0);
    const uint16_t status = m_pBusComp->AssocSelection(m_nAssociation);
    if (status != 0 && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
    // The window may be gone after the call, so the host and the focus are touched only once it is
    // known to exist.
    if (!ovui::Window::isWindow(me)) return;
    if (COVPopup* host = GetHost()) host->SetClosable(1);
    // A failed association leaves the popup open with its selection for another try.
    if (status != 0) return;
    // With Ctrl the popup stays for more.
    if (ctrl) {
        setFocus();
        return;
    }
    CloseHost();
}

void COVFrameListAssoc::OnOK() { OnActionsAddrecord(); }

void COVFrameListAssoc::OnActionsNewrecord() {
    ovui::WaitCursor wait;
    if (!PostChangesToBC(1)) return;
    COVPopup* host = GetHost();
    COVFrame* owner = host ? host->GetOwner() : nullptr;
    COVBusComp* ownerBc = owner ? owner->GetBusComp() : nullptr;
    // Prefers a new record in the owner's component and falls back to this list's own. If neither
    // allows inserting, nothing happens beyond the save.
    if (ownerBc && ownerBc->CanInsert(1)) {
        host->SetClosable(1);
        if (m_pFrameMgr) {
            // The owner's activation is queued before the record creation, so that the new record
            // goes to the owner's applet.
            m_pFrameMgr->ActivateFrameAsync(owner);
            m_pFrameMgr->CreateRecordAsync();
        }
    } else if (m_pBusComp && m_pBusComp->CanInsert(1)) {
        COVFrameListPopup::OnActionsNewrecord();
    }
}

int COVFrameListAssoc::CanInvokeMethod(const char* name) {
    if (!name || !*name) return 0;
    if (IsPopupMethod(*this, name, kAddMethod)) return CanAddRecord();
    return COVFrameListPopup::CanInvokeMethod(name);
}

uint16_t COVFrameListAssoc::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    if (IsPopupMethod(*this, name, kAddMethod)) {
        OnActionsAddrecord();
        return 0;
    }
    return COVFrameListPopup::DoInvokeMethod(name, args, result);
}

int COVFrameListAssoc::OnDoubleClick() {
    const int answer = COVFrameListPopup::OnDoubleClick();
    if (!m_pGrid || !m_pBusComp || IsInQueryMode()) return answer;
    const int area = m_pGrid->clickArea(), row = m_pGrid->clickRow();
    if (area != ovui::CDataTbl::AreaCell && area != ovui::CDataTbl::AreaRowSelector) return answer;
    // A Ctrl double click passes the clicked row to SelectRow before adding. If Ctrl is still
    // down, OnActionsAddrecord then keeps the popup open. The test for row >= 0 protects the cast
    // to an unsigned number.
    if ((m_pGrid->keyFlags() & ovui::CDataTbl::KeyCtrl) && row >= 0) {
        if (m_pBusComp->SelectRow(m_nRegistration, static_cast<uint16_t>(row), 0, 0, 0) != 0 && m_pFrameMgr)
            m_pFrameMgr->ProcessError(m_pBusComp);
        m_pGrid->invalidate();
    }
    OnActionsAddrecord();
    return 1;
}

// --- The multi-value list ---------------------------------------------------------------------------

int COVFrameListMvg::DeclareFrame(COVUdfFrame* def) {
    if (!COVFrameListPopup::DeclareFrame(def)) return 0;
    // A failure to set the position is reported, but the applet is still declared and can open.
    if (m_pBusComp && m_pBusComp->InitMvgPosition(0) != 0 && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
    return 1;
}

uint16_t COVFrameListMvg::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    // Close means accept here: it goes to OnOK, which can save pending edits, where the base would
    // cancel.
    if (IsPopupMethod(*this, name, kCloseMethod)) {
        OnOK();
        return 0;
    }
    return COVFrameListPopup::DoInvokeMethod(name, args, result);
}
