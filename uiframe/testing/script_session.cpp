/*
 * Runs script and report tests on top of the desk session: set-up adds a status bar and clears
 * both journals, and tear-down lets go of held objects before the base session ends. The recording
 * applet, report and service write to ScriptJournal, while the engine library keeps a journal of
 * its own, reached through functions looked up by name. Hold and TearDown work as a pair through
 * m_held: one makes a peer refuse deletion, the other makes it agree.
 */
#include "uiframe/testing/script_session.h"

#include <memory>

#include "common/commonlib.h"
#include "datamgr/model/product_config.h"
#include "extlang/el_application.h"
#include "extlang/el_mech_inst.h"
#include "extlang/el_mechanism.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/model/model.h"
#include "platform/core/library.h"
#include "platform/ui/status_bar.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/shell/frame_mgr.h"

namespace uiframe::test {

// One journal serves the whole process, so entries would pass from test to test if SetUp and
// TearDown did not both clear it.
std::vector<std::string>& ScriptJournal() {
    static std::vector<std::string> journal;
    return journal;
}

namespace {

constexpr const char* kEngineLibrary = "basicmech.dll";

// The load is tried once, at the first call, and its outcome is kept for the process; after a
// failed load every later call returns null too, so callers check.
ov::Library* EngineLibrary() {
    static std::unique_ptr<ov::Library> library = QRXLoadLibrary(kEngineLibrary);
    return library.get();
}

}  // namespace

void ScriptSession::Configure(COVProductConfig& config) {
    config.m_bEnableBasic = 1;
    config.m_basicDLL = kEngineLibrary;
}

void ScriptSession::SetUp() {
    ScriptJournal().clear();
    DeskSession::SetUp();
    // A failed ASSERT in the base set-up returns only from that function; without this check the
    // lines below would go on to use a mgr that may be null.
    if (HasFatalFailure()) return;
    status = new ovui::StatusBar;
    status->setAutoDelete(true);
    ASSERT_TRUE(status->create(&main));
    status->setIndicators({0, 0xE710});
    mgr->m_pStatusBar = status;
    // Cleared last, so that nothing recorded by an earlier test or during the session's start
    // counts in Asked.
    ClearEngineJournal();
}

void ScriptSession::TearDown() {
    if (mgr) {
        // The view closed, the objects the test held may go, before the model's final clean-up.
        mgr->BuildView("", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr);
        // Replaces the "candelete no" given by Hold. It has to precede IdleCleanup, which would
        // otherwise still meet peers that refuse.
        std::string script = "candelete yes";
        for (COVELMechInst* peer : m_held)
            peer->SetCompiledData(reinterpret_cast<unsigned char*>(script.data()), static_cast<int>(script.size()));
        if (COVELApplicationIface* app = COVELApplicationIface::GetThreadApplicationIface()) app->IdleCleanup();
        mgr->m_pStatusBar = nullptr;
    }
    m_held.clear();
    DeskSession::TearDown();
    ScriptJournal().clear();
}

// Without the library or the export the result is "(no journal)", so a failed comparison shows the
// cause, and Asked counts 0.
std::string ScriptSession::EngineJournal() {
    auto entry = EngineLibrary() ? EngineLibrary()->EntryAs<const char* (*)()>("ELTestMechJournal") : nullptr;
    return entry ? entry() : "(no journal)";
}

void ScriptSession::ClearEngineJournal() {
    if (auto entry = EngineLibrary() ? EngineLibrary()->EntryAs<void (*)()>("ELTestMechClearJournal") : nullptr) entry();
}

int ScriptSession::Asked(const std::string& event) {
    const std::string journal = EngineJournal();
    int count = 0;
    // The leading space and the "(" keep longer names out: for "Load", the text "a Load(1) b
    // PreLoad(2)" counts 1. An event at the very start of the journal, with no space before it, is
    // not counted.
    for (size_t at = journal.find(" " + event + "("); at != std::string::npos; at = journal.find(" " + event + "(", at + 1))
        ++count;
    return count;
}

void ScriptSession::Hold(COVELIface* iface) {
    // A failed ASSERT here leaves only Hold; the test that called it runs on unless it checks
    // HasFatalFailure.
    ASSERT_NE(iface, nullptr);
    COVELMechanism* mech = COVELMechanism::GetMechanism(ELMechBasic);
    ASSERT_NE(mech, nullptr);
    COVELMechInst* peer = mech->CreateMechInst(iface);
    ASSERT_NE(peer, nullptr);
    std::string script = "candelete no";
    peer->SetCompiledData(reinterpret_cast<unsigned char*>(script.data()), static_cast<int>(script.size()));
    m_held.push_back(peer);
}

}  // namespace uiframe::test

using uiframe::test::ScriptJournal;

// --- The applet ----------------------------------------------------------------------------------

void COVTestScriptFrame::Populate() {
    // A component already executed is left alone, so showing the applet again neither repeats the
    // query nor moves back to the first row. Home runs only when Execute returned 0.
    if (!m_pBusComp || m_pBusComp->IsExecuted()) return;
    if (m_pBusComp->Execute(0, 0, 0) || m_pBusComp->Home()) m_pFrameMgr->ProcessError(m_pBusComp);
}

void COVTestScriptFrame::SetFieldValue(COVFieldItem* item, const char* text, int& ok) {
    if (!item || !m_pBusComp) return;
    // ok is written only on a refusal, so the caller must set it beforehand.
    if (m_pBusComp->SetFieldValue(item->m_strFieldName.c_str(), text, 0, 0)) {
        m_pFrameMgr->ProcessError(m_pBusComp);
        ok = 0;
    }
}

void COVTestScriptFrame::OnPreExecNamedQuery() { ScriptJournal().push_back(m_strName + " pre"); }

void COVTestScriptFrame::OnPostExecNamedQuery() { ScriptJournal().push_back(m_strName + " post"); }

uint16_t COVTestScriptFrame::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    // Recorded before the base runs it, so a method that fails is in the journal as well.
    ScriptJournal().push_back(m_strName + " ran " + (name ? name : ""));
    return COVFrame::DoInvokeMethod(name, args, result);
}
OV_IMPLEMENT_DYNCREATE(COVTestScriptFrame, COVFrame)

// --- The report engine ---------------------------------------------------------------------------

int COVTestRecordingReport::Initialize() {
    ScriptJournal().push_back("report Initialize");
    // Success is 1 here but 0 in the three calls below, which return a status.
    return 1;
}

uint16_t COVTestRecordingReport::SaveAs(const char* fileName, EnumReportViewerCommands command) {
    ScriptJournal().push_back("report SaveAs " + std::string(fileName ? fileName : "") + " " + std::to_string(command));
    return 0;
}

uint16_t COVTestRecordingReport::Print() {
    ScriptJournal().push_back("report Print");
    return 0;
}

uint16_t COVTestRecordingReport::Preview() {
    ScriptJournal().push_back("report Preview");
    return 0;
}
OV_IMPLEMENT_DYNCREATE(COVTestRecordingReport, COVReport)

// --- The service ---------------------------------------------------------------------------------

COVTestRecordingService* COVTestRecordingService::Register(const char* name, COVModel* model) {
    auto* service = new COVTestRecordingService;
    service->Init(name, model);
    return service;
}

uint16_t COVTestRecordingService::Start(const char* arguments) {
    ScriptJournal().push_back("service " + GetName() + " Start " + (arguments ? arguments : ""));
    return 0;
}

uint16_t COVTestRecordingService::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    // Brackets keep empty arguments visible: Send with "a" and "" on a service named Mail gives
    // "service Mail Send [a] []". The entry is made before the "Refuse" check, so refused calls
    // are recorded too.
    std::string call = "service " + GetName() + " " + (name ? name : "");
    for (const std::string& arg : args) call += " [" + arg + "]";
    ScriptJournal().push_back(call);
    if (name && std::string(name) == "Refuse") return Fail(27243, {name});
    result = "done";
    return 0;
}
OV_IMPLEMENT_DYNCREATE(COVTestRecordingService, COVUIService)
