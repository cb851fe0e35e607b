/*
 * Saves and deletes named queries through the query list of the frame manager's current business
 * object. Both dialogs fill their list box with AddDescriptions when they open. Their onOK changes
 * the stored queries by method name, brings the applied query's name into line and then has the
 * frame manager rebuild its own list. The business calls return 0 for success; in onOK, a failed
 * add or delete is reported and leaves the dialog open.
 */
#include "uiframe/dialogs/query_dlgs.h"

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/list_box.h"
#include "platform/ui/system.h"
#include "uiframe/shell/frame_mgr.h"

namespace {

// The named-query methods of the query list.
constexpr const char* kGetQueryDesc = "GetQueryDesc";
constexpr const char* kAddQuerySpec = "AddQuerySpec";
constexpr const char* kGetQuerySpec = "GetQuerySpec";
constexpr const char* kDeleteQuerySpec = "DeleteQuerySpec";

// The frame manager's current business object's query list; null when either is missing.
COVBusComp* QueryListOf(COVFrameMgr* frameMgr) {
    COVBusComp* list = nullptr;
    // A nonzero result from GetQueryList counts as having no list, so callers test just the
    // pointer.
    if (!frameMgr || !frameMgr->m_pBusObj || frameMgr->m_pBusObj->GetQueryList(list)) return nullptr;
    return list;
}

// The descriptions of the list's rows that keep answers true for, from its first row.
void AddDescriptions(COVBusComp* list, ovui::ListBox* box, bool deletableOnly) {
    // An empty list, or one that cannot be positioned, adds nothing.
    if (list->Home() || list->CheckActiveRow()) return;
    do {
        // In a do-while loop, continue still evaluates the condition, so a skipped row moves on to
        // the next record.
        if (deletableOnly && !list->CanDelete()) continue;
        CStringArray none;
        std::string description;
        if (list->InvokeMethod(kGetQueryDesc, none, description) == 0 && box) box->addString(description);
    } while (list->NextRecord() == 0);
    // The loop ends when NextRecord fails, normally at the last row, so any message from that is
    // discarded.
    list->ClearErrorMsg();
    if (box && box->getCount() > 0) box->setCurSel(0);
}

}  // namespace

// --- Save as ---------------------------------------------------------------------------------

COVQuerySaveAsDlg::COVQuerySaveAsDlg(COVFrameMgr* frameMgr, ovui::Window* parent)
    : ovui::Dialog(OVDLG_QUERY_SAVEAS, parent), m_pFrameMgr(frameMgr) {}

COVQuerySaveAsDlg::~COVQuerySaveAsDlg() = default;

void COVQuerySaveAsDlg::doDataExchange(ovui::DataExchange& dx) {
    m_ctlQueries = dynamic_cast<ovui::ListBox*>(dx.prepareControl(OVIDC_QUERY_LIST));
    ovui::ddxText(dx, OVIDC_QUERY_NAME, m_strName);
}

bool COVQuerySaveAsDlg::onInitDialog() {
    updateData(false);
    if (COVBusComp* list = QueryListOf(m_pFrameMgr); list && list->Execute(0, 0, 1) == 0)
        AddDescriptions(list, m_ctlQueries, false);
    centerWindow();
    if (ovui::Window* name = getDlgItem(OVIDC_QUERY_NAME)) gotoDlgCtrl(name);
    return false;
}

void COVQuerySaveAsDlg::onOK() {
    ovui::WaitCursor wait;
    if (!updateData(true)) return;
    // A name of blanks is no name: saved as the empty name it would clear the applied query.
    m_strName.erase(m_strName.find_last_not_of(" \t\r\n") + 1);
    // The erase above cuts trailing blanks. For a name of nothing but blanks the search gives
    // npos, and npos + 1 is 0, so the whole name goes. The dialog then stays open.
    if (m_strName.empty()) return;
    COVBusComp* list = QueryListOf(m_pFrameMgr);
    if (!list) return;
    // Safe to dereference here, because QueryListOf returns null when the frame manager or its
    // business object is missing.
    COVBusObj* busObj = m_pFrameMgr->m_pBusObj;
    std::string query;
    // Takes the query's text from the business object first, so a failure here leaves the stored
    // queries unchanged.
    if (busObj->GetQuerySpec(query)) {
        m_pFrameMgr->ProcessError(busObj);
        return;
    }
    CStringArray args = {m_strName, query};
    std::string result;
    if (list->InvokeMethod(kAddQuerySpec, args, result)) {
        m_pFrameMgr->ProcessError(list);
        return;
    }
    // Makes the saved query the applied one. If this fails, the query has already been added and
    // the dialog stays open.
    if (busObj->SetNamedQuery(m_strName)) {
        m_pFrameMgr->ProcessError(busObj);
        return;
    }
    m_pFrameMgr->BuildQueryList(0, 0);
    // Leaves the list on the new row.
    CStringArray name = {m_strName};
    list->InvokeMethod(kGetQuerySpec, name, result);
    endDialog(ovui::IDOK);
}

// --- Delete ----------------------------------------------------------------------------------

COVQueryDeleteDlg::COVQueryDeleteDlg(COVFrameMgr* frameMgr, ovui::Window* parent)
    : ovui::Dialog(OVDLG_QUERY_DELETE, parent), m_pFrameMgr(frameMgr) {}

COVQueryDeleteDlg::~COVQueryDeleteDlg() = default;

void COVQueryDeleteDlg::doDataExchange(ovui::DataExchange& dx) {
    m_ctlQueries = dynamic_cast<ovui::ListBox*>(dx.prepareControl(OVIDC_QUERY_LIST));
}

bool COVQueryDeleteDlg::onInitDialog() {
    updateData(false);
    if (COVBusComp* list = QueryListOf(m_pFrameMgr)) {
        std::string current;
        // Remembers the current row, because executing the list again and walking through it moves
        // the position. The row is sought again once the box is filled.
        if (list->IsExecuted()) list->GetIdValue(current);
        if (list->Execute(0, 0, 1)) {
            m_pFrameMgr->ProcessError(list);
        } else {
            AddDescriptions(list, m_ctlQueries, true);
            // The remembered row may no longer be found; that is not reported to the user.
            if (!current.empty() && list->PositionById(current, 0)) list->ClearErrorMsg();
        }
    }
    centerWindow();
    if (m_ctlQueries) gotoDlgCtrl(m_ctlQueries);
    return false;
}

void COVQueryDeleteDlg::onOK() {
    ovui::WaitCursor wait;
    COVBusComp* list = QueryListOf(m_pFrameMgr);
    const int sel = m_ctlQueries ? m_ctlQueries->getCurSel() : -1;
    // With no query list or nothing selected there is nothing to delete, and the dialog simply
    // closes.
    if (!list || sel < 0) return endDialog(ovui::IDOK);
    const std::string name = m_ctlQueries->getText(sel);
    CStringArray args = {name};
    std::string result;
    if (list->InvokeMethod(kDeleteQuerySpec, args, result)) {
        m_pFrameMgr->ProcessError(list);
        return;
    }
    COVBusObj* busObj = m_pFrameMgr->m_pBusObj;
    std::string applied;
    busObj->GetNamedQuery(applied);
    // If the deleted query was the applied one, its name is cleared. A failure is reported but
    // does not stop the rebuild, since the deletion has already happened.
    if (applied == name && busObj->SetNamedQuery("")) m_pFrameMgr->ProcessError(busObj);
    m_pFrameMgr->BuildQueryList(0, 0);
    endDialog(ovui::IDOK);
}
