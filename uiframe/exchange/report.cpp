/*
 * Runs a report in fixed steps: Create binds the definition and the frame manager, Initialize
 * obtains the business object and components and activates the fields, ExportData writes the data
 * out, and Preview starts the viewer program. A report on the current query borrows the view's
 * business object and bookmarks its position, while another report obtains an object of its own
 * and releases it later. RestoreBookmark undoes the setup in both cases, after a failed Initialize
 * as well as after the export. The component map holds the component references, and m_pBusComp is
 * only an alias of one of them.
 */
#include "uiframe/exchange/report.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/datum.h"
#include "common/string_utils.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/report_def.h"
#include "datamgr/sql/sql_field.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/busobj/bookmark.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/export/export.h"
#include "objmgr/model/model.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/process.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"

OV_IMPLEMENT_DYNCREATE(COVReport, ov::Object)

namespace {

// The message of a business object that is not loaded: a current-view report without a view.
constexpr uint16_t kMsgNoBusObj = 27025;

// The field types a report without fields of its own exports.
bool IsReportedType(COVField* field) {
    switch (field->GetDataType()) {
        case DTYPE_NUMBER:
        case DTYPE_CURRENCY:
        case DTYPE_INTEGER:
        case DTYPE_DATE:
        case DTYPE_TIME:
        case DTYPE_DATETIME:
            return true;
        default:
            // A type outside the list counts only when the field is text based.
            return field->IsTextBased() != 0;
    }
}

// A field with no SQL field does not count as inactive, so ActivateRptFields passes over it.
bool IsInactive(COVField* field) { return field->GetSqlField() && field->GetSqlField()->IsInactive(2); }

}  // namespace

void COVReportNotify::NotifyLongOpProgress(const char* text) {
    if (m_bBusy || !m_pFrameMgr) return;
    // A progress event raised from inside SetStatusBarText comes back to this method, finds the
    // flag set and returns at once.
    m_bBusy = 1;
    m_pFrameMgr->SetStatusBarText(text, 0);
    m_bBusy = 0;
}

COVReport::COVReport() = default;

// The flag is still set only when neither ExportData nor RestoreBookmark has run since Initialize.
// Unregistering belongs in the body, because m_pNotify is destroyed right after it and the
// component would be left with a dangling observer.
COVReport::~COVReport() {
    if (m_bRegistered && m_pBusComp) m_pBusComp->UnRegNotifyObj(m_nRegistration);
}

int COVReport::Create(COVReportDef* definition, COVFrameMgr* frameMgr) {
    m_pFrameMgr = frameMgr;
    if (frameMgr && frameMgr->m_pBusObj) m_pModel = frameMgr->m_pBusObj->GetModel();
    if (!definition) return 0;
    m_pReportDef = definition;
    // The name is written into the definition itself, so the export and UnlockDataSource later use
    // the same data source.
    if (definition->m_exportDataSource.empty() && frameMgr && frameMgr->m_pProductConfig)
        definition->m_exportDataSource = frameMgr->m_pProductConfig->m_reportsOdbcDataSource;
    return 1;
}

int COVReport::Fail(COVObjectBase* source) {
    // A failure whose messages are on the component rather than the frame manager is shown too.
    if (!m_pFrameMgr->GetErrorCode() && source)
        m_pFrameMgr->ProcessError(source);
    else
        m_pFrameMgr->ProcessError();
    // The restore comes after the messages are shown, because it releases the component or object
    // that source points to.
    RestoreBookmark();
    return 0;
}

int COVReport::Initialize() {
    if (!m_pReportDef || !m_pFrameMgr) return 0;
    // CreateBookmark has already shown its own error, so only the restore is needed and Fail would
    // show an error a second time.
    if (CreateBookmark()) {
        RestoreBookmark();
        return 0;
    }
    COVReportDef& def = *m_pReportDef;
    // Without a component (a definition without its identifying text) only the restore is left.
    if (!m_pBusComp) return 1;
    // A report of the current record only must not move the component, since the record's id is
    // read from its position further down.
    if (m_pBusComp->IsExecuted() && !def.m_bCurrentRecordOnly && m_pBusComp->Home()) return Fail(m_pBusComp);
    // m_bActivated goes in by reference and is handed to ExportReportData later, which so learns
    // whether the set of active fields was changed.
    if (ActivateRptFields(m_pBusComp, def.m_fields, m_bActivated)) return Fail(m_pBusComp);
    for (auto& sub : def.m_subReports)
        if (sub && ActivateSubRptFields(sub.get())) return Fail(m_pBusObj);
    // The definition's search and sort are set only on the report's own object. With the current
    // query the view's own search and sort stay as they are.
    if (!def.m_bCurrentQuery) {
        m_pBusComp->SetSearchSpec(def.m_searchSpec);
        m_pBusComp->SetSortSpec(def.m_sortSpec, 0);
    } else if (def.m_bCurrentRecordOnly && m_pBusComp->GetIdValue(m_strCurrentRecordId)) {
        m_pFrameMgr->ProcessError(m_pBusComp);
        RestoreBookmark();
        return 0;
    }
    // The report owns the observer and the component gets a bare pointer, so m_pNotify must live
    // until UnRegNotifyObj has been called.
    m_pNotify = std::make_unique<COVReportNotify>(m_pFrameMgr);
    if (m_pBusComp->RegNotifyObj(m_pNotify.get(), m_nRegistration)) {
        // The report goes on without progress; a refused registration holds no slot to free.
        m_pFrameMgr->SetErrorMsg(OVMSG_REPORT_NO_PROGRESS, m_pBusComp->GetName().c_str(), m_pBusComp);
        m_pFrameMgr->ProcessError();
        m_pNotify.reset();
    } else {
        m_bRegistered = true;
    }
    return 1;
}

uint16_t COVReport::CreateBookmark() {
    COVReportDef& def = *m_pReportDef;
    // Edits still pending in the active frame are posted first, so that the component has them
    // before the position is bookmarked and the data exported.
    if (COVFrame* active = m_pFrameMgr->GetActiveFrame()) active->PostChangesToBC(1);
    if (def.m_bCurrentQuery) {
        if (!m_pFrameMgr->m_pBusObj) {
            m_pFrameMgr->SetErrorMsg(kMsgNoBusObj);
            m_pFrameMgr->ProcessError();
            return kMsgNoBusObj;
        }
        COVBOBookmark* bookmark = nullptr;
        m_pFrameMgr->m_pBusObj->CreateBookmark(bookmark, 0);
        m_pBookmark.reset(bookmark);
        // The view's object is borrowed here, so RestoreBookmark only drops the pointer. The
        // object from GetBusObj in the other branch is released there.
        m_pBusObj = m_pFrameMgr->m_pBusObj;
    } else {
        COVModel* model = m_pFrameMgr->GetModel();
        if (uint16_t status = model->GetBusObj(def.m_busObj.c_str(), m_pBusObj)) {
            // Cleared so that the RestoreBookmark that follows in Initialize does not release an
            // object that was never obtained.
            m_pBusObj = nullptr;
            m_pFrameMgr->ProcessError(model);
            return status;
        }
    }
    if (!def.m_name.empty()) {
        COVBusComp* bc = nullptr;
        if (uint16_t status = m_pBusObj->GetBusComp(def.m_busComp.c_str(), bc)) {
            m_pFrameMgr->ProcessError(m_pBusObj);
            return status;
        }
        // The reference from GetBusComp passes to the map, and m_pBusComp needs no release of its
        // own.
        m_pBusComp = bc;
        m_pBusCompMap = std::make_unique<std::map<std::string, COVBusComp*>>();
        (*m_pBusCompMap)[def.m_busComp] = bc;
        bc->DisableNotify();
    }
    return GetSubReportBCs(def.m_subReports, 1);
}

// The result is 0 on every path, so a missing component does not make Initialize fail. The return
// inside the loop also skips the later sub-reports of the same level, while the level above
// carries on.
uint16_t COVReport::GetSubReportBCs(std::vector<std::unique_ptr<COVSubReportDef>>& subReports, int disable) {
    for (auto& sub : subReports) {
        if (!sub) continue;
        COVBusComp* bc = nullptr;
        if (m_pBusCompMap)
            if (auto it = m_pBusCompMap->find(sub->m_busComp); it != m_pBusCompMap->end()) bc = it->second;
        if (!bc) {
            if (m_pBusObj && m_pBusObj->GetErrorCode()) {
                m_pFrameMgr->SetErrorMsg(0, nullptr, m_pBusObj);
                m_pFrameMgr->ProcessError();
            }
            return 0;
        }
        if (disable)
            bc->DisableNotify();
        else
            bc->EnableNotify();
        GetSubReportBCs(sub->m_subReports, disable);
    }
    return 0;
}

uint16_t COVReport::ActivateRptFields(COVBusComp* busComp, CStringArray& fields, int& activated) {
    // On its own object the report starts from no active fields, so the export carries just what
    // is activated below. On the current query the view's active fields are kept and missing ones
    // are added.
    if (!m_pReportDef->m_bCurrentQuery) {
        busComp->DeactivateFields();
        activated = 1;
    }
    // Without names, the component's own fields of the reported types: all of them, the ones
    // just deactivated too (the enumeration of active fields would give none of those).
    CStringArray collected;
    if (fields.empty()) {
        std::string name;
        COVField* field = nullptr;
        // The first argument 1 starts the enumeration and 0 continues it; the loop ends when the
        // call gives 0.
        for (int more = busComp->EnumAllFields(1, name, field); more; more = busComp->EnumAllFields(0, name, field))
            if (field && !field->IsHidden() && IsReportedType(field)) collected.push_back(name);
    }
    for (const std::string& name : fields.empty() ? collected : fields) {
        COVField* field = nullptr;
        if (!busComp->GetFieldDef(name, field) || !field) {
            m_pFrameMgr->SetErrorMsg(OVMSG_REPORT_NO_FIELD, CStringArray{name, busComp->GetName()});
            return OVMSG_REPORT_NO_FIELD;
        }
        // A field that is already active leaves activated alone, so a component that has all it
        // needs is not marked as changed.
        if (!IsInactive(field)) continue;
        if (uint16_t status = busComp->ActivateField(name, "", "")) return status;
        activated = 1;
    }
    COVLinkDef* link = nullptr;
    busComp->GetLinkDef(link);
    COVField* dest = nullptr;
    // The link's destination field is activated even when the report does not name it, provided
    // the link has no m_interTable.
    if (link && link->m_interTable.empty() && busComp->GetFieldDef(link->m_destField, dest) && dest &&
        IsInactive(dest)) {
        const uint16_t status = busComp->ActivateField(link->m_destField, "", "");
        if (!status) activated = 1;
        return status;
    }
    return 0;
}

// Works down the tree of sub-reports, parent before children, and stops at the first error. It
// needs the map made by CreateBookmark, which exists only when the report has a main component.
uint16_t COVReport::ActivateSubRptFields(COVSubReportDef* subReport) {
    COVBusComp* bc = nullptr;
    if (uint16_t status = m_pBusObj->GetBusComp(subReport->m_busComp.c_str(), bc)) {
        m_pFrameMgr->SetErrorMsg(status, nullptr, m_pBusObj);
        return status;
    }
    // The map holds one reference a component; a second request's goes back at once.
    if (!m_pBusCompMap->emplace(subReport->m_busComp, bc).second) bc->Release();
    bc = (*m_pBusCompMap)[subReport->m_busComp];
    // A component that has not been executed holds no rows the view depends on, so its fields can
    // be cleared even on the current query.
    if (!bc->IsExecuted()) bc->DeactivateFields();
    int activated = 0;
    if (uint16_t status = ActivateRptFields(bc, subReport->m_fields, activated)) return status;
    // Rows already read lack the newly activated fields, so the component is marked as not
    // executed.
    if (activated) bc->SetExecuted(0);
    for (auto& sub : subReport->m_subReports)
        if (sub)
            if (uint16_t status = ActivateSubRptFields(sub.get())) return status;
    return 0;
}

uint16_t COVReport::ExportData() {
    if (!m_pReportDef || !m_pFrameMgr) return 0;
    uint16_t status = 0;
    if (m_pBusComp) {
        status = m_pBusComp->ExportReportData(m_strCurrentRecordId.c_str(), m_pReportDef, m_bActivated,
                                              m_pBusCompMap.get());
        if (status) m_pFrameMgr->ProcessError(m_pBusComp);
        // Unregistered here with the flag cleared below, so that RestoreBookmark does not
        // unregister the same number again.
        if (m_bRegistered) m_pBusComp->UnRegNotifyObj(m_nRegistration);
    }
    m_bRegistered = false;
    m_pNotify.reset();
    RestoreBookmark();
    // The callers preview only after an export that worked.
    return status;
}

// Pointers are cleared as they are released, so a second call releases nothing twice. On the
// current query it does populate the frames again.
uint16_t COVReport::RestoreBookmark() {
    if (!m_pReportDef || !m_pFrameMgr) return 0;
    // This must come first, because the walk finds the components through the map that is emptied
    // below.
    GetSubReportBCs(m_pReportDef->m_subReports, 0);
    // The view's component takes its notifications back, and an observer still registered is
    // taken off, before the report lets the component go.
    if (m_pBusComp) {
        if (m_pReportDef->m_bCurrentQuery) m_pBusComp->EnableNotify();
        if (m_bRegistered) m_pBusComp->UnRegNotifyObj(m_nRegistration);
    }
    m_bRegistered = false;
    m_pNotify.reset();
    if (m_pBusCompMap) {
        for (auto& [name, bc] : *m_pBusCompMap) bc->Release();
        m_pBusCompMap.reset();
    }
    m_pBusComp = nullptr;
    if (m_pReportDef->m_bCurrentQuery) {
        // The position is restored before Populate, so the frames are filled from the record the
        // user was on.
        if (m_pBusObj && m_pBookmark) m_pBusObj->GotoBookmark(m_pBookmark.get());
        m_pFrameMgr->Populate();
        m_pBookmark.reset();
    } else if (m_pBusObj) {
        m_pBusObj->Release();
    }
    m_pBusObj = nullptr;
    return 0;
}

void COVReport::UnlockDataSource() {
    if (!m_pModel || !m_pReportDef) return;
    m_pModel->GetExportState().m_dataSources.erase(m_pReportDef->m_exportDataSource);
}

// Splits the command line and accepts it only when its first token resolves to an executable
// regular file inside the program folder. On success argv holds the resolved program path followed
// by the arguments; on false its content is not meant for use.
bool COVReport::PreviewArguments(const std::string& commandLine, std::vector<std::string>& argv) {
    argv.clear();
    const char* cursor = commandLine.c_str();
    std::string token;
    // The loop tests a token before its quotes are stripped. A token made only of quotes can
    // therefore become an empty argument, which is why the program name is checked for being empty
    // afterwards.
    for (GetNextToken(token, cursor); !token.empty(); GetNextToken(token, cursor)) {
        StripQuotes(token);
        argv.push_back(token);
    }
    if (argv.empty() || argv.front().empty()) return false;
    // Only the client's own programs and the outside stand-ins beside them are started.
    const std::string& folder = ov::ProgramFolder();
    const std::string& program = argv.front();
    // An embedded null character would cut the name short in calls that take a C string, so the
    // path checked and the path started could differ.
    if (program.find('\0') != std::string::npos) return false;
    // A relative name is taken from the program folder, not from the current directory.
    const std::string path = ov::IsAbsolutePath(program) ? program : ov::JoinPath(folder, program);
    std::error_code noPath, noFolder, noStatus;
    // canonical follows symbolic links, removes dot segments and fails for a path that does not
    // exist. With the folder /opt/app, the program ../bin/tool becomes /opt/bin/tool, which lies
    // outside and is refused.
    const std::filesystem::path real = std::filesystem::canonical(path, noPath);
    const std::filesystem::path home = std::filesystem::canonical(folder, noFolder);
    if (noPath || noFolder || !ov::IsInsideFolder(real.string(), home.string()) || real == home) return false;
    const auto status = std::filesystem::status(real, noStatus);
    if (noStatus || !std::filesystem::is_regular_file(status) ||
        (status.permissions() & std::filesystem::perms::owner_exec) == std::filesystem::perms::none)
        return false;
    // The resolved path replaces the name, so the file that was checked is the one that is
    // started.
    argv.front() = real.string();
    return true;
}

uint16_t COVReport::Preview() {
    if (!m_pReportDef || !m_pFrameMgr) return 0;
    const std::string& commandLine = m_pReportDef->m_previewCommand;
    if (commandLine.empty()) return 0;
    // The command line is split into arguments and never reaches a shell; a program window's
    // minimised or maximised start is the desktop's affair here.
    std::vector<std::string> argv;
    uint16_t failure = 0;
    if (!PreviewArguments(commandLine, argv)) {
        failure = OVMSG_REPORT_NOT_STARTED;
    } else {
        const ov::ProcessResult started = ov::StartProcess(argv);
        // ENOMEM and EAGAIN mean that memory or process slots ran out, and they get a message of
        // their own. Other errors share the message used for a refused command line.
        if (!started.started)
            failure = started.errorNumber == ENOMEM || started.errorNumber == EAGAIN ? OVMSG_REPORT_NO_RESOURCES
                                                                                      : OVMSG_REPORT_NOT_STARTED;
    }
    if (failure) {
        m_pFrameMgr->SetErrorMsg(failure, commandLine.c_str());
        m_pFrameMgr->ProcessError();
    }
    return 0;
}

// The base engine has no printing, saving or sending and answers 0xFFFF; a derived engine
// overrides what it supports.
uint16_t COVReport::Print() { return 0xFFFF; }
uint16_t COVReport::SaveAs(const char*, EnumReportViewerCommands) { return 0xFFFF; }
uint16_t COVReport::SendReport(const char*) { return 0xFFFF; }

void COVReport::ClearStatusMessage() {
    if (m_pFrameMgr) m_pFrameMgr->SetStatusBarText("", 0);
}
