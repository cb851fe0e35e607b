// The main window's fixed commands: one row per command id with its command and its update, the
// edit, record, query, navigation, bar and application commands; the merge, save-query,
// new-correspondence and import commands.
#include "client/main_window.h"

#include <algorithm>
#include <string>

#include "client/change_records_dlg.h"
#include "client/client_messages.h"
#include "client/customize_sheet.h"
#include "client/cti_object.h"
#include "client/position_dlg.h"
#include "client/send_mail.h"
#include "client/page_popup.h"
#include "client/status_bar.h"
#include "client/velmor_app.h"
#include "common/object_base.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/cdf.h"
#include "ids/command_ids.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bookmark.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/service.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/message.h"
#include "platform/ui/message_box.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/system.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/frame_list.h"
#include "uiframe/dialogs/about_cdf_dlg.h"
#include "uiframe/dialogs/about_view_dlg.h"
#include "uiframe/dialogs/find_dlg.h"
#include "uiframe/exchange/import.h"
#include "uiframe/dialogs/import_dlgs.h"
#include "uiframe/exchange/mail.h"
#include "uiframe/dialogs/query_dlgs.h"
#include "uiframe/dialogs/tech_support_dlg.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/history.h"
#include "uiframe/shell/message_bar.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/thread_bar.h"
#include "uiframe/shell/toolbar_combo.h"
#include "uiframe/shell/udf_loader.h"

namespace {

// Answers the commands with a fixed id from one table, whose rows pair an id with a function that
// runs it and one that sets its menu state. HandleFixedCommand takes the history steps first, then
// finds the row and hands it the window and the active applet. Short work sits in the row itself;
// longer work, such as merging, saving a query or importing, is in the methods after the table.
// Running a command does not consult its update function, so a check that must hold has to be in
// the run function too.
constexpr uint32_t kFirstHistoryStep = 19500, kLastHistoryStep = 19599;
constexpr uint32_t kCmdColumnsDisplayed = 11356;
constexpr const char* kExpenseView = "Expense List View";
constexpr uint16_t kMsgNoExpenseView = 21628;
constexpr uint16_t kMsgNoVersionInfo = 21598, kMsgNoCorrespondenceView = 21627, kMsgImportNoBusComp = 21537,
                   kMsgNoFileService = 26049, kMsgFileServiceFailed = 26046, kMsgUndoRecordText = 22154;
constexpr uint16_t kMsgMergeSelectedWithDesc = 22155, kMsgMergeWithDesc = 22156, kMsgMergeSelected = 22157,
                   kMsgMerge = 22158;
constexpr uint16_t kStrImporting = 22099;
constexpr uint16_t kStrCorrespondenceView = 20748, kStrCorrespondenceBusObj = 20740,
                   kStrCorrespondenceBusComp = 25437, kStrCorrespondenceMethod = 23282;

// A missing bar counts as hidden. The test reads the bar's own visible style, not whether its
// parent is on screen too.
bool BarShown(const ovui::Window* bar) { return bar && (bar->style() & ovui::WS_VISIBLE) != 0; }

// Enabled and checked as shown when the bar exists; disabled and unchecked without it.
void UpdateBar(const ovui::Window* bar, ovui::CmdUI& ui) {
    ui.enable(bar != nullptr);
    ui.setCheck(BarShown(bar) ? 1 : 0);
}

void SendToFocus(uint32_t message) {
    // The focused window gets the message, not the applet, because WM_COPY and its kin act on the
    // control that holds the selection. Without a focus nothing happens. The applet is asked only
    // for the menu state.
    if (ovui::Window* focus = ovui::Window::focus()) focus->sendMessage(message);
}

// The active applet's component, when it has one and not several records selected.
COVBusComp* SingleRecordBusComp(COVFrame& applet) {
    return applet.GetBusComp() && !applet.IsMultiRecSelected() ? applet.GetBusComp() : nullptr;
}

}  // namespace

// One fixed command: its command (null: none) and its update (null: none). A row that needs the
// active applet does nothing without one and its update then disables the item.
struct COVMainWindow::FixedCommand {
    // HandleFixedCommand takes the first row with this id, so a second row with the same id would
    // not be reached.
    uint32_t id;
    // True guarantees both functions a non-null applet. With false the pointer may be null, and
    // the row has to test it before use.
    bool needsApplet;
    // A plain function pointer, so a row's lambda cannot capture; it reaches the window and the
    // applet through its parameters.
    void (*run)(COVMainWindow& main, COVFrame* applet);
    // Null makes HandleFixedCommand report the update as not handled, which leaves the item's
    // state to the caller.
    void (*update)(COVMainWindow& main, COVFrame* applet, ovui::CmdUI& ui);
};

const std::vector<COVMainWindow::FixedCommand>& COVMainWindow::FixedCommands() {
    using Main = COVMainWindow;
    using UI = ovui::CmdUI;
    // Rows whose work comes with later parts: routed here, disabled until then.
    auto disabled = [](Main&, COVFrame*, UI& ui) { ui.enable(false); };
    // Suits a command that tests its own conditions when it runs, such as the correspondence and
    // expense commands.
    auto always = [](Main&, COVFrame*, UI& ui) { ui.enable(true); };
    // Logging on again: while the configuration allows it and a model is logged on.
    static constexpr auto ReconnectAllowed = [](const Main& m) {
        // Used by the command and by its update alike. It is static because the row lambdas cannot
        // capture and still have to name it.
        const COVProductConfig* config = OVGetProductConfig();
        return config && config->m_bEnableReconnect && m.m_pFrameMgr && m.m_pFrameMgr->m_pModel;
    };
    // Counts as an answered update but leaves the item as it was, unlike a null update, which
    // counts as unanswered.
    auto leaves = [](Main&, COVFrame*, UI&) {};
    // The table is built on the first call and kept for the life of the program. A wait cursor
    // declared in a row lasts until that row's function returns.
    static const std::vector<FixedCommand> rows = {
        // Edit.
        {57632, true, [](Main&, COVFrame*) { SendToFocus(ovui::WM_CLEAR); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanClear()), ui.setCheck(0); }},
        {57634, true, [](Main&, COVFrame*) { SendToFocus(ovui::WM_COPY); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanCopy()), ui.setCheck(0); }},
        {57635, true, [](Main&, COVFrame*) { SendToFocus(ovui::WM_CUT); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanCut()), ui.setCheck(0); }},
        {57637, true, [](Main&, COVFrame*) { SendToFocus(ovui::WM_PASTE); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanPaste()), ui.setCheck(0); }},
        {57642, true, [](Main&, COVFrame* f) { if (f->GetBusComp()) f->GetBusComp()->SelectAll(); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanSelectAll()); }},
        {15360, true, [](Main&, COVFrame* f) { if (f->GetBusComp()) f->GetBusComp()->InvertSelection(); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanInvertSelection()); }},
        {57643, true, [](Main&, COVFrame* f) { f->OnActionsUndo(); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanUndo()); }},
        {57644, true, [](Main&, COVFrame* f) { f->OnActionsRedo(); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanRedo()); }},
        // Records. The association and pick list applets come with their own classes.
        {15301, true, nullptr, disabled},
        {15311, true, nullptr, disabled},
        {15302, true, [](Main&, COVFrame* f) { ovui::WaitCursor w; f->OnActionsBasedOnLast(); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanNewAndBOL(0, 1)); }},
        {15303, true, [](Main&, COVFrame* f) { f->OnActionsCancelRecord(); },
         [](Main&, COVFrame* f, UI& ui) {
             // CanCancelRecordEdits may put a message id here; if it stays 0, the item gets the
             // default text, 22154.
             unsigned textId = 0;
             ui.enable(f->CanCancelRecordEdits(&textId));
             ui.setText(OVFormatMessage(uint16_t(textId ? textId : kMsgUndoRecordText), {}, 0));
         }},
        {cmd::kCreateRecord, true,
         [](Main&, COVFrame* f) {
             ovui::WaitCursor w;
             // Checked here as well as in the update, since a command can arrive without its menu
             // item having been enabled. With several records selected nothing is created.
             COVProductConfig* c = OVGetProductConfig();
             if (c && c->m_bEnableInsertRecord && SingleRecordBusComp(*f)) f->OnActionsNewrecord();
         },
         [](Main&, COVFrame* f, UI& ui) {
             COVProductConfig* c = OVGetProductConfig();
             ui.enable(c && c->m_bEnableInsertRecord && f->CanNewAndBOL(1, 0));
         }},
        {cmd::kNewRecord, true, [](Main&, COVFrame* f) { ovui::WaitCursor w; if (SingleRecordBusComp(*f)) f->NewRecord(1); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanNewAndBOL(1, 1)); }},
        {15305, true, [](Main&, COVFrame* f) { ovui::WaitCursor w; if (SingleRecordBusComp(*f)) f->OnActionsDeleteitem(); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanDeleteRecord()); }},
        {15343, true, [](Main&, COVFrame* f) { ovui::WaitCursor w; f->OnActionsFirstrecord(); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanGotoFirstRecord()); }},
        {15344, true, [](Main&, COVFrame* f) { ovui::WaitCursor w; f->OnActionsLastrecord(); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanGotoFirstRecord()); }},
        {15307, true, [](Main&, COVFrame* f) { ovui::WaitCursor w; f->OnActionsNextrecord(); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanGotoFirstRecord()); }},
        {15306, true, [](Main&, COVFrame* f) { ovui::WaitCursor w; f->OnActionsPreviousrecord(); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanGotoFirstRecord()); }},
        {15318, true, [](Main&, COVFrame* f) { f->PopupActiveField(); }, nullptr},
        {15364, true, [](Main&, COVFrame* f) { f->SetFirstEditableControlFocus(); }, nullptr},
        {15342, true,
         [](Main&, COVFrame* f) {
             COVDrillDownField* drill = nullptr;
             // No default drill-down ends the command in silence; one that exists but cannot be
             // followed beeps.
             if (!f->GetDefaultDrillDown(drill) || !drill) return;
             if (f->CanNavigate(drill)) f->Navigate(drill, 1);
             else ovui::Prompt::instance().beep(ovui::MB_ICONWARNING);
         },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanDrillDownDefault()); }},
        {15347, true,
         [](Main&, COVFrame* f) {
             ovui::WaitCursor w;
             COVProductConfig* c = OVGetProductConfig();
             if (c && c->m_bEnableShowTotals) f->OnActionsCalculateTotal();
         },
         [](Main&, COVFrame* f, UI& ui) {
             COVProductConfig* c = OVGetProductConfig();
             // Both start at zero, so the item is disabled and unchecked when the configuration
             // does not allow totals and the applet is not asked.
             int can = 0, on = 0;
             if (c && c->m_bEnableShowTotals) f->CanCalculateTotal(can, on);
             ui.enable(can != 0);
             ui.setCheck(on);
         }},
        {15361, true, [](Main& m, COVFrame* f) { m.OnMergeRecords(*f); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanMergeRecords()); }},
        {15376, true, [](Main& m, COVFrame*) { COVChangeRecordsDlg(&m).doModal(); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanUpdateRecords() != 0); }},
        {15362, false,
         [](Main& m, COVFrame* f) {
             COVProductConfig* c = OVGetProductConfig();
             if (!c || !c->m_bEnableChangePosition) return;
             // The applet may be null here. If its edits cannot be posted, the focus goes back to
             // its first editable control and the dialog does not open.
             if (f && !f->PostChangesToBC(1)) {
                 f->SetFirstEditableControlFocus();
                 return;
             }
             COVChangePositionDlg dialog(&m);
             dialog.doModal();
         },
         [](Main& m, COVFrame*, UI& ui) {
             COVProductConfig* c = OVGetProductConfig();
             COVUdfLoader* model = m.GetFrameMgr() ? m.GetFrameMgr()->m_pModel : nullptr;
             // One position leaves nothing to choose from, so at least two are needed.
             ui.enable(c && c->m_bEnableChangePosition && model && model->GetPositionNames().size() > 1);
         }},
        {15319, true, [](Main&, COVFrame* f) { ovui::WaitCursor w; f->OnActionsSortOne(1); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanSort()); }},
        {15320, true, [](Main&, COVFrame* f) { ovui::WaitCursor w; f->OnActionsSortOne(0); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanSort()); }},
        {15394, true, [](Main&, COVFrame* f) { ovui::WaitCursor w; f->OnActionsSortDlg(); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanShowSortDialog()); }},
        {15408, false, [](Main&, COVFrame* f) { if (f) f->InvokeMethod("SortOrder"); },
         [](Main&, COVFrame* f, UI& ui) { if (f) ui.enable(f->CanInvokeMethod("SortOrder")); }},
        {15409, false, [](Main&, COVFrame* f) { if (f) f->InvokeMethod("ColumnsDisplayed"); },
         [](Main&, COVFrame* f, UI& ui) { if (f) ui.enable(f->CanInvokeMethod("ColumnsDisplayed")); }},
        {kCmdColumnsDisplayed, true,
         [](Main&, COVFrame* f) {
             auto* list = dynamic_cast<COVFrameList*>(f);
             // The applet has to be a list that allows its columns to be rearranged. The command
             // is passed on to that list under the same id, and the list does the work.
             if (list && list->CanRearrangeCols())
                 list->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(kCmdColumnsDisplayed, 0));
             else
                 ovui::Prompt::instance().beep(ovui::MB_ICONWARNING);
         },
         [](Main&, COVFrame* f, UI& ui) {
             auto* list = dynamic_cast<COVFrameList*>(f);
             ui.enable(list && list->CanRearrangeCols());
         }},
        // Queries.
        {15325, false, [](Main& m, COVFrame*) { m.OnFind(); },
         [](Main& m, COVFrame*, UI& ui) { ui.enable(!m.m_bLocalDbInitPending && m.HasFindDefs()); }},
        {15349, true, [](Main&, COVFrame* f) { f->NewQuery(); }, [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanNewQuery()); }},
        {15328, true, [](Main&, COVFrame* f) { f->RefineQuery(); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanNewQuery()); }},
        {15329, true, [](Main&, COVFrame* f) { f->ExecuteQuery(); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanExecuteQuery()); }},
        {15331, false, [](Main& m, COVFrame*) { m.OnSaveQuery(); },
         [](Main& m, COVFrame*, UI& ui) { ui.enable(m.ModelCan("SaveQuery")); }},
        {15350, false, [](Main& m, COVFrame*) { m.OnSaveQueryAs(); },
         [](Main& m, COVFrame*, UI& ui) { ui.enable(m.ModelCan("SaveQueryAs")); }},
        {15332, false,
         [](Main& m, COVFrame*) {
             if (!m.m_pFrameMgr->m_pBusObj) return;
             COVQueryDeleteDlg dialog(m.m_pFrameMgr.get(), &m);
             dialog.doModal();
         },
         [](Main& m, COVFrame*, UI& ui) { ui.enable(m.ModelCan("DeleteQuery")); }},
        {15406, true, [](Main&, COVFrame* f) { f->InvokeMethod("ExportQuery"); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanInvokeMethod("ExportQuery")); }},
        {15379, false,
         [](Main& m, COVFrame*) {
             ovui::ComboBox* combo = m.m_pFrameMgr->m_pQueryCombo;
             // The list can only drop down where it is seen, so the toolbar has to be shown as
             // well as the combo box itself. The focus moves there first, so the keyboard works in
             // the opened list.
             if (!BarShown(m.m_pMainToolbar) || !combo || !combo->isVisible()) return;
             combo->setFocus();
             combo->showDropDown(true);
         },
         nullptr},
        {15374, false, [](Main& m, COVFrame*) { m.StartService("COVExternalSearch", ""); }, always},
        // Navigation.
        {15388, false,
         [](Main& m, COVFrame*) {
             ovui::WaitCursor w;
             if (COVThreadArray* history = m.m_pFrameMgr->m_pThreadArray.get()) history->GoBack();
         },
         [](Main& m, COVFrame*, UI& ui) {
             COVThreadArray* history = m.m_pFrameMgr->m_pThreadArray.get();
             ui.enable(history && history->CanGoBack());
         }},
        {15389, false,
         [](Main& m, COVFrame*) {
             ovui::WaitCursor w;
             if (COVThreadArray* history = m.m_pFrameMgr->m_pThreadArray.get()) history->GoForward();
         },
         [](Main& m, COVFrame*, UI& ui) {
             COVThreadArray* history = m.m_pFrameMgr->m_pThreadArray.get();
             ui.enable(history && history->CanGoForward());
         }},
        {15393, false,
         [](Main& m, COVFrame*) {
             COVThreadArray* history = m.m_pFrameMgr->m_pThreadArray.get();
             COVThreadBarIface* bar = m.m_pFrameMgr->m_pThreadBar;
             // Goes to the button before the last: of 4 buttons, index 2. With fewer than two
             // buttons the subtraction would go below zero and wrap to a huge unsigned index,
             // which the count test prevents.
             if (history && bar && history->IsThreadInProgress() && bar->GetThreadBtnCount() > 1)
                 history->ThreadButtonPushed(unsigned(bar->GetThreadBtnCount() - 2));
         },
         nullptr},
        {15410, false, [](Main& m, COVFrame*) { if (BarShown(m.m_pHistoryBar)) m.m_pHistoryBar->OpenHistory(); },
         [](Main& m, COVFrame*, UI& ui) { ui.enable(BarShown(m.m_pHistoryBar)); }},
        {15412, false, [](Main& m, COVFrame*) { m.m_pFrameMgr->StartQuorix({}, {}, nullptr, {}); }, always},
        // Bars and settings: the model's methods toggle the bars.
        {59392, false, [](Main& m, COVFrame*) { m.InvokeModelMethod("MainToolBar"); },
         [](Main& m, COVFrame*, UI& ui) { UpdateBar(m.m_pMainToolbar, ui); }},
        {15390, false, [](Main& m, COVFrame*) { m.InvokeModelMethod("HistoryBar"); },
         [](Main& m, COVFrame*, UI& ui) { UpdateBar(m.m_pHistoryBar, ui); }},
        {59393, false, [](Main& m, COVFrame*) { m.InvokeModelMethod("StatusBar"); },
         [](Main& m, COVFrame*, UI& ui) { UpdateBar(m.m_pStatusBar, ui); }},
        {15401, false, [](Main& m, COVFrame*) { m.InvokeModelMethod("MessageBar"); },
         [](Main& m, COVFrame*, UI& ui) { UpdateBar(m.m_pFrameMgr->m_pMessageBar, ui); }},
        {15380, false, [](Main& m, COVFrame*) { if (ReconnectAllowed(m)) m.Reconnect(nullptr, nullptr, nullptr); },
         [](Main& m, COVFrame*, UI& ui) { ui.enable(ReconnectAllowed(m)); }},
        {15391, false,
         [](Main& m, COVFrame* applet) {
             if (applet && !applet->PostChangesToBC(1)) return;
             COVCustomizeSheet sheet(&m);
             COVCTIObject& cti = OVGetCTIObject();
             // BeforeCustomize and AfterCustomize enclose the sheet. IsActive is asked again
             // afterwards, so the state at that moment decides whether AfterCustomize runs.
             if (cti.IsActive()) cti.BeforeCustomize();
             sheet.RunCustomize();
             if (cti.IsActive()) cti.AfterCustomize();
             // Tested last, so preferences changed by the sheet or by AfterCustomize are saved
             // together, and an unchanged set is not written.
             if (m.m_pFrameMgr->m_pModel && m.m_pFrameMgr->m_pModel->IsPrefsDirty()) m.m_pFrameMgr->SavePreferences();
         },
         always},
        {15377, false, [](Main&, COVFrame*) { OVGetCTIObject().ShowBar(!OVGetCTIObject().IsBarVisible()); },
         [](Main&, COVFrame*, UI& ui) { ui.setCheck(OVGetCTIObject().IsBarVisible()); }},
        {15392, false, [](Main& m, COVFrame*) { m.OnPreferences(); }, always},
        // Application commands.
        {15335, false,
         [](Main& m, COVFrame*) {
             COVTechnicalSupportDlg dialog(&m, m.m_pFrameMgr.get());
             dialog.doModal();
         },
         leaves},
        {15333, false, nullptr, leaves},
        {15336, true,
         [](Main& m, COVFrame*) {
             COVAboutRecordDlg dialog(&m, m.m_pFrameMgr.get(), 0);
             dialog.doModal();
         },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanHelpAboutRecord()); }},
        {15373, true,
         [](Main& m, COVFrame*) {
             COVAboutViewDlg dialog(&m, m.m_pFrameMgr.get());
             dialog.doModal();
         },
         always},
        {15405, false, [](Main& m, COVFrame*) { m.OnAboutRepository(); },
         [](Main& m, COVFrame*, UI& ui) { ui.enable(m.m_pFrameMgr->m_pModel != nullptr); }},
        {15356, true, [](Main&, COVFrame* f) { f->InvokeMethod("Print"); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanPrintAll()); }},
        {15363, false, [](Main& m, COVFrame*) { m.OnNewCorrespondence(); }, always},
        {15366, false, [](Main& m, COVFrame*) { m.OnImport(); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f && f->CanFileImport()); }},
        {15367, true, [](Main& m, COVFrame*) { SendMailOrFax(&m, 0); },
         [](Main&, COVFrame*, UI& ui) { ui.enable(COVMailBase::IsAvailable() != 0); }},
        {15399, true, [](Main& m, COVFrame*) { SendMailOrFax(&m, 1); },
         [](Main&, COVFrame*, UI& ui) { ui.enable(COVMailBase::IsAvailable() != 0); }},
        {15375, true, [](Main& m, COVFrame*) { ShowPagePopup(&m); }, always},
        {15378, false, [](Main& m, COVFrame*) { m.OnFileService(); }, nullptr},
        {15400, false, [](Main& m, COVFrame*) { m.sendMessage(kMsgPimSync, 0); },
         [](Main& m, COVFrame*, UI& ui) { ui.enable(m.ModelCan("PIMSyncStart")); }},
        {15411, false, [](Main& m, COVFrame*) { m.OnNewExpense(); }, always},
        {15935, true, [](Main&, COVFrame* f) { if (f->CanInvokeMethod("NewCampaign")) f->InvokeMethod("NewCampaign"); },
         [](Main&, COVFrame* f, UI& ui) { ui.enable(f->CanInvokeMethod("NewCampaign")); }},
        // Remote synchronisation (dock_sync.cpp).
        {15358, false, [](Main& m, COVFrame*) { m.OnSynchronize(); },
         [](Main& m, COVFrame*, UI& ui) { m.OnUpdateSynchronize(ui, 0); }},
        {15381, false, [](Main& m, COVFrame*) { m.OnSynchronize(); },
         [](Main& m, COVFrame*, UI& ui) { m.OnUpdateSynchronize(ui, 1); }},
        {15359, false, nullptr, [](Main& m, COVFrame*, UI& ui) { m.OnUpdateProgressPane(ui); }},
        // The commands the frame manager posts and the finish of the start-up.
        {COVFrameMgr::kCmdProcessError, false, [](Main& m, COVFrame*) { m.OnPostedCommand(COVFrameMgr::kCmdProcessError); },
         nullptr},
        {COVFrameMgr::kCmdActivateFrame, false,
         [](Main& m, COVFrame*) { m.OnPostedCommand(COVFrameMgr::kCmdActivateFrame); }, nullptr},
        {COVFrameMgr::kCmdShowViewMenu, false, [](Main& m, COVFrame*) { m.OnPostedCommand(COVFrameMgr::kCmdShowViewMenu); },
         nullptr},
        {COVFrameMgr::kCmdBuildView, false, [](Main& m, COVFrame*) { m.OnPostedCommand(COVFrameMgr::kCmdBuildView); },
         nullptr},
        {kCmdFinishInit, false, [](Main& m, COVFrame*) { m.OnPostedCommand(kCmdFinishInit); }, nullptr},
    };
    return rows;
}

// The ids come in table order and include rows with no command of their own. The history steps are
// a range, not rows, and are not among them.
std::vector<uint32_t> COVMainWindow::FixedCommandIds() {
    std::vector<uint32_t> ids;
    for (const FixedCommand& row : FixedCommands()) ids.push_back(row.id);
    return ids;
}

// True tells the caller that the message is answered. Without a frame manager nothing is, which is
// why the rows may use m_pFrameMgr untested.
bool COVMainWindow::HandleFixedCommand(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) {
    if (!m_pFrameMgr) return false;
    COVFrame* applet = ActiveApplet();
    // The history bar's steps.
    if (id >= kFirstHistoryStep && id <= kLastHistoryStep) {
        // The offset in the range is the button's index: id 19503 pushes button 3. A missing
        // history still counts as handled.
        if (code == ovui::CN_COMMAND) {
            ovui::WaitCursor wait;
            if (COVThreadArray* history = m_pFrameMgr->m_pThreadArray.get()) history->ThreadButtonPushed(id - kFirstHistoryStep);
        }
        return code == ovui::CN_COMMAND || code == ovui::CN_HAS_HANDLER;
    }
    const std::vector<FixedCommand>& rows = FixedCommands();
    const auto row = std::find_if(rows.begin(), rows.end(), [id](const FixedCommand& r) { return r.id == id; });
    if (row == rows.end()) return false;
    switch (code) {
    case ovui::CN_UPDATE_COMMAND_UI:
        if (!row->update || !cmdUI) return false;
        if (row->needsApplet && !applet) cmdUI->enable(false);
        else row->update(*this, applet, *cmdUI);
        return true;
    case ovui::CN_HAS_HANDLER:
        // A row without a run function reports no handler, though its update still works.
        return row->run != nullptr;
    case ovui::CN_COMMAND:
        if (!row->run) return false;
        // A row that lacks its applet does nothing but still returns true, so the command goes no
        // further.
        if (!row->needsApplet || applet) row->run(*this, applet);
        return true;
    default:
        return false;
    }
}

// --- What the rows share ---------------------------------------------------------------------------

int COVMainWindow::ModelCan(const char* method) const {
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    return model && model->CanInvokeMethod(method) ? 1 : 0;
}

void COVMainWindow::InvokeModelMethod(const char* method) {
    COVUdfLoader* model = m_pFrameMgr->m_pModel;
    // InvokeMethod returns nonzero on failure, and ProcessError then takes up the error from the
    // model.
    if (model && model->InvokeMethod(method)) m_pFrameMgr->ProcessError(model);
}

uint16_t COVMainWindow::StartService(const char* name, const char* arguments) {
    COVUdfLoader* model = m_pFrameMgr->m_pModel;
    // The result is 0 on success and nonzero on failure, so a missing model needs a value of its
    // own. 1 serves here and for a lookup that reports no error yet gives no service.
    if (!model) return 1;
    COVService* service = nullptr;
    // A failed lookup leaves its error with the model, a failed start with the service, so
    // ProcessError gets a different object in each case.
    if (uint16_t status = model->GetService(name, service); status || !service) {
        m_pFrameMgr->ProcessError(model);
        return status ? status : 1;
    }
    const uint16_t status = service->Start(arguments);
    if (status) m_pFrameMgr->ProcessError(service);
    return status;
}

int COVMainWindow::PostActiveChanges() {
    COVFrame* applet = ActiveApplet();
    // Without an applet there is nothing to post, which counts as success. A 0 means the edits
    // were not posted and the caller should stop.
    return !applet || applet->PostChangesToBC(1) ? 1 : 0;
}

int COVMainWindow::HasFindDefs() const {
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    if (!model) return 0;
    COVFindDef* def = nullptr;
    int position = 0;
    // This only answers a menu update, so the lookup runs with error messages locked. No return
    // may come between lock and unlock.
    model->LockErrorMsg();
    // One definition is enough, so the enumeration stops at the first. The pointer is tested too,
    // since a nonzero result alone does not promise one.
    const int found = model->EnumFindDefs(1, def, position) && def;
    model->UnLockErrorMsg();
    return found;
}

// --- The commands with more to do -------------------------------------------------------------------

void COVMainWindow::OnFind() {
    if (!PostActiveChanges()) return;
    COVFindDlg dialog(m_pFrameMgr.get(), this, nullptr);
    dialog.doModal();
}

// Picks the question's message and parameters without showing it, so the choice is kept apart from
// the dialog. Returns 0 when there is nothing to merge and then leaves the question untouched.
int OVMakeMergeQuestion(int countKnown, long selected, int currentSelected, const std::string* description,
                        OVMergeQuestion& question) {
    // Stands in the message when the count could not be determined. The question is then asked in
    // any case, as the check for zero is skipped.
    std::string count = "???";
    if (countKnown) {
        // A current record outside the selection takes part too: 2 selected and the current one
        // apart make 3. None selected and the current one apart make 1, so only a selected current
        // record with a count of 0 ends here.
        if (!currentSelected) ++selected;
        if (selected == 0) return 0;
        count = std::to_string(selected);
    }
    question.parameters = {count};
    // Two conditions give four messages: whether the current record is selected and whether a
    // description exists. The description is added second, after the count, so messages with it
    // take two parameters.
    if (description) {
        question.message = currentSelected ? kMsgMergeSelectedWithDesc : kMsgMergeWithDesc;
        question.parameters.push_back(*description);
    } else {
        question.message = currentSelected ? kMsgMergeSelected : kMsgMerge;
    }
    return 1;
}

void COVMainWindow::OnMergeRecords(COVFrame& applet) {
    // The merge operation is called on a list, so another kind of applet ends here without a
    // message.
    auto* list = dynamic_cast<COVFrameList*>(&applet);
    COVBusComp* busComp = applet.GetBusComp();
    if (!list || !busComp) return;
    long selected = 0;
    const int known = busComp->GetNumSelected(selected);
    std::string description;
    // BldPrimeKeyDesc returns 0 on success. On failure the question is asked without a description
    // instead of being dropped.
    const bool described = busComp->BldPrimeKeyDesc(description) == 0;
    OVMergeQuestion question;
    if (!OVMakeMergeQuestion(known, selected, busComp->IsCurRecordSelected(), described ? &description : nullptr,
                             question))
        return;
    // Nothing is merged before this answer; any result other than OK leaves the records as they
    // are.
    if (OVShowMessage(question.message, question.parameters, ovui::MB_OKCANCEL | ovui::MB_ICONQUESTION, this) ==
        ovui::IDOK)
        list->OnActionsMergeRecords();
}

void COVMainWindow::OnSaveQuery() {
    COVBusObj* busObj = m_pFrameMgr->m_pBusObj;
    if (!busObj || !PostActiveChanges()) return;
    std::string name;
    busObj->GetNamedQuery(name);
    // A query without a name has nothing to update, so the dialog asks for one.
    if (name.empty()) {
        COVQuerySaveAsDlg dialog(m_pFrameMgr.get(), this);
        dialog.doModal();
        return;
    }
    COVBusComp* queries = nullptr;
    if (busObj->GetQueryList(queries) || !queries) {
        m_pFrameMgr->ProcessError(busObj);
        return;
    }
    std::string spec, result;
    busObj->GetQuerySpec(spec);
    // UpdateQuerySpec takes its arguments by position: the name first, then the specification.
    CStringArray args{name, spec};
    if (queries->InvokeMethod("UpdateQuerySpec", args, result)) m_pFrameMgr->ProcessError(queries);
}

void COVMainWindow::OnSaveQueryAs() {
    COVFrame* applet = ActiveApplet();
    // Unlike OnSaveQuery, this needs an active applet, so it tests one itself instead of calling
    // PostActiveChanges, which accepts none.
    if (!m_pFrameMgr->m_pBusObj || !applet || !applet->PostChangesToBC(1)) return;
    COVQuerySaveAsDlg dialog(m_pFrameMgr.get(), this);
    dialog.doModal();
}

void COVMainWindow::OnAboutRepository() {
    COVUdfLoader* model = m_pFrameMgr->m_pModel;
    if (!model) return;
    const COVCdfVersionInfo* version = nullptr;
    // GetCdfVersionInfo returns nonzero on success, the reverse of status results such as those of
    // GetBusObj and GetQueryList.
    if (!model->GetCdfVersionInfo(version) || !version) {
        OVShowMessage(kMsgNoVersionInfo, {}, ovui::MB_OK | ovui::MB_ICONEXCLAMATION, this);
        return;
    }
    const COVCdfCompileInfo *full = nullptr, *incremental = nullptr;
    model->GetCdfCompileInfo(full, incremental);
    std::string file;
    model->GetCdfName(file);
    COVAboutCDFDlg dialog(this, version, full, incremental, file, 0);
    dialog.doModal();
}

void COVMainWindow::OnNewCorrespondence() {
    ovui::WaitCursor wait;
    COVUdfLoader* model = m_pFrameMgr->m_pModel;
    if (!model) return;
    // The view's name comes from the model's local strings, not from a literal. Access is tested
    // before anything is created, so a refusal needs no cleanup.
    const std::string view = model->GetLocalString(kStrCorrespondenceView);
    if (!model->IsViewAccessible(view)) {
        OVShowMessage(kMsgNoCorrespondenceView, {}, ovui::MB_OK | ovui::MB_ICONEXCLAMATION, this);
        return;
    }
    COVBusObj* busObj = nullptr;
    // From here on this method holds the business object: each failing path has to release it, and
    // only a built view takes it over.
    if (model->GetBusObj(kStrCorrespondenceBusObj, busObj) || !busObj) {
        m_pFrameMgr->ProcessError(model);
        return;
    }
    COVFrame* applet = ActiveApplet();
    COVBusComp* busComp = applet ? applet->GetBusComp() : nullptr;
    // The active applet's component is preferred, so the correspondence starts from the data in
    // view. The business object's own component is fetched only when there is none.
    if (!busComp && (busObj->GetBusComp(kStrCorrespondenceBusComp, busComp) || !busComp)) {
        m_pFrameMgr->ProcessError(busObj);
        busObj->Release();
        return;
    }
    if (busComp->CreateCorrespondence(busObj)) {
        m_pFrameMgr->ProcessError(busComp);
        busObj->Release();
        return;
    }
    // BuildView returns nonzero on success. The active applet is fetched again after it, because
    // the build can change which one is active.
    if (m_pFrameMgr->BuildView(view.c_str(), BUILDSCREEN_NAVIGATE, nullptr, 1, busObj, nullptr)) {
        // The business object stays with the view.
        if (COVFrame* built = ActiveApplet()) built->InvokeMethod(model->GetLocalString(kStrCorrespondenceMethod).c_str());
        return;
    }
    busObj->Release();
}

// One import into the active applet's component through the wizard's pages; afterwards the
// business object goes back to where it was and the component is queried again.
void COVMainWindow::OnImport() {
    COVFrame* applet = ActiveApplet();
    COVBusComp* busComp = applet ? applet->GetBusComp() : nullptr;
    if (!busComp) {
        OVShowMessage(kMsgImportNoBusComp, {}, ovui::MB_OK | ovui::MB_ICONEXCLAMATION, this);
        return;
    }
    // Stops before import mode is switched on, so this return leaves nothing to undo.
    if (!applet->PostChangesToBC(1)) return;
    COVBusObj* busObj = m_pFrameMgr->m_pBusObj;
    std::unique_ptr<COVBOBookmark> bookmark;
    if (busObj) {
        // CreateBookmark hands out a raw pointer; the unique_ptr takes it at once and frees it on
        // all paths. If it stays null, the later return to the old place is skipped.
        COVBOBookmark* made = nullptr;
        busObj->CreateBookmark(made, 0);
        bookmark.reset(made);
    }
    auto engine = std::make_unique<COVImport>(busComp, m_pFrameMgr.get());
    // Must be matched by the call at the end. There is no return in between, so a cancelled or
    // failed import switches the mode off too.
    busComp->SetImportMode(1);
    {
        // All three dialogs are given the engine's pointer, so this block ends their lives before
        // the engine is deleted below.
        COVImportSetupDlg setup(engine.get(), m_pFrameMgr.get(), this);
        COVImportMapFieldDlg mapping(engine.get(), m_pFrameMgr.get(), this);
        COVImportStatusDlg status(engine.get(), m_pFrameMgr.get(), this);
        if (setup.doModal() != ovui::IDCANCEL) {
            m_pFrameMgr->SetStatusBarText(engine->GetLocalString(kStrImporting).c_str(), 0);
            // Nonzero also when the mapping page was cancelled or the insertion failed, so the
            // status page and the new query follow in those cases as well.
            if (RunImport(*engine, mapping)) {
                // The log is closed before the status page opens, so writing to it has ended while
                // the user reads the result.
                engine->CloseErrorLog();
                status.doModal();
                ovui::WaitCursor wait;
                // The business object returns to its bookmark first, and the component is queried
                // from there. Execute returns nonzero on failure, and Home is called only when it
                // succeeded.
                if (busObj && bookmark) busObj->GotoBookmark(bookmark.get());
                if (busComp->Execute(0, 0, 0)) m_pFrameMgr->ProcessError(busComp);
                else busComp->Home();
            }
        }
    }
    // Freed by hand, not at the end of the function, so that both are gone before the component
    // leaves import mode.
    bookmark.reset();
    engine.reset();
    m_pFrameMgr->SetStatusBarText("", 0);
    busComp->SetImportMode(0);
}

// Initialises and scans the file, maps it and inserts its lines; a failure is shown. 1 when the
// file was scanned and its mapping made (the status page follows), else 0.
int COVMainWindow::RunImport(COVImport& engine, COVImportMapFieldDlg& mapping) {
    // The engine's calls do not agree on their results: InitializeImport and InitializeMapping
    // return nonzero on failure, ScanImportFile and InsertRows return zero.
    if (engine.InitializeImport()) {
        m_pFrameMgr->ProcessError(&engine);
        return 0;
    }
    int scanned = 0;
    {
        // The inner block removes the wait cursor before an error or the mapping page is shown.
        ovui::WaitCursor wait;
        scanned = engine.ScanImportFile(nullptr, nullptr);
    }
    if (!scanned) {
        m_pFrameMgr->ProcessError(&engine);
        return 0;
    }
    // A source whose columns are not all in the file is not run with the rest of its mapping.
    if (engine.InitializeMapping()) {
        m_pFrameMgr->ProcessError(&engine);
        return 0;
    }
    if (mapping.doModal() == ovui::IDCANCEL) return 1;
    // The conflict page has not answered yet, so its choice is still 0 here and the run never
    // fetches forward-only.
    if (engine.m_nConflictChoice == 2 && engine.m_pBusComp->SetForwardOnlyMode())
        m_pFrameMgr->ProcessError(engine.m_pBusComp);
    // The engine shows the wait cursor through the run itself, and hides it over its own pages.
    if (!engine.InsertRows(nullptr, nullptr)) m_pFrameMgr->ProcessError(&engine);
    return 1;
}

void COVMainWindow::OnFileService() {
    COVUdfLoader* model = m_pFrameMgr->m_pModel;
    COVService* service = nullptr;
    if (!model || model->GetService("COVFileHpc", service) || !service) {
        OVShowMessage(kMsgNoFileService, {}, ovui::MB_OK | ovui::MB_ICONEXCLAMATION, this);
        return;
    }
    if (service->Start(nullptr)) {
        // The general failure message is set on the service first, since ProcessError takes its
        // error from there.
        service->SetErrorMsg(kMsgFileServiceFailed);
        m_pFrameMgr->ProcessError(service);
        return;
    }
    if (COVFrame* applet = ActiveApplet()) {
        ovui::WaitCursor wait;
        applet->OnActionsSortOne(1);
    }
}

void COVMainWindow::OnPreferences() {
    COVPrfVelmor* prefs = m_pFrameMgr->GetPrefs();
    // A missing configuration counts as not docked, so the service then gets the AddDockPP
    // argument.
    COVProductConfig* config = OVGetProductConfig();
    if (!prefs) return;
    COVCTIObject& cti = OVGetCTIObject();
    if (cti.IsActive()) cti.StoreDNList();
    // Without the synchronisation page on a docked data source.
    if (StartService("COVPreferencesService", config && config->m_bDocked ? "" : "AddDockPP")) return;
    // A nonzero status ends the method above, so the steps from here on apply the preferences only
    // after a successful run.
    if (m_pMDIClient) {
        m_pMDIClient->SetColor(uint32_t(prefs->GetFrameGuttersColor(0)));
        m_pMDIClient->invalidate();
    }
    ApplyNavBarColors();
    ApplySyncPreferences();
    if (m_pFrameMgr->m_pMessageBar) m_pFrameMgr->m_pMessageBar->SetToUserPreference();
    if (cti.IsActive()) cti.ApplyPreferences();
}

void COVMainWindow::OnNewExpense() {
    COVUdfLoader* model = m_pFrameMgr->m_pModel;
    if (!model) return;
    // Access is tested here to give a message of its own; the service is not started for a user
    // who cannot open the view.
    if (!model->IsViewAccessible(kExpenseView)) {
        OVShowMessage(kMsgNoExpenseView, {}, ovui::MB_OK | ovui::MB_ICONEXCLAMATION, this);
        return;
    }
    // The status is not needed, because StartService has already passed a failure to ProcessError.
    StartService("COVExpenseGenService", "");
}
