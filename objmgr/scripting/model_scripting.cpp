// The model's script engines, its script application object, the application events and the
// application's methods by name.
#include <string>

#include "datamgr/model/product_config.h"
#include "extlang/el_mech_inst.h"
#include "extlang/el_mechanism.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/scripting/el_impl.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "platform/core/text.h"

namespace {

inline constexpr uint16_t kNoMethod = 27243;            // %1 the method
inline constexpr uint16_t kBasicLanguage = 26852;
inline constexpr uint16_t kVbaLanguage = 26853;

}  // namespace

// OLE and CORBA are set up first, whether or not there is an application script; the Basic engine
// needs both its setting and a script. A script that cannot be loaded counts as none, so that
// failure is not reported.
uint16_t COVModel::InitScripting() {
    if (uint16_t status = InitELOLE()) return status;
    if (uint16_t status = InitELCORBA()) return status;
    COVProductConfig* config = GetProductConfig();
    if (!config || !config->m_bEnableBasic) return 0;
    std::string script;
    if (LoadBLOB(config->m_applicationName, "Application Script", script) != 0 || script.empty()) {
        ClearErrorMsg();  // without an application script no Basic engine is needed
        return 0;
    }
    if (uint16_t status = InitELBasic()) return status;
    // The compiled script goes to the instance of the configured engine kind. The bytes belong to
    // the local string, so the pointer is valid only while this call runs.
    if (COVELMechInst* peer = m_pELImpl->GetMechInst(static_cast<ELMechType>(GetScriptMechtype())))
        return peer->SetCompiledData(reinterpret_cast<unsigned char*>(script.data()), static_cast<int>(script.size()));
    return 0;
}

// Answers 0 both when the engine is loaded already and when it is disabled. It only reads loaded;
// the caller sets its flag after success, so a failed load is tried again on the next call.
uint16_t COVModel::InitEngine(int enabled, const std::string& library, int family, int& loaded) {
    if (loaded || !enabled) {
        ClearErrorMsg();
        return 0;
    }
    if (!m_pELImpl) new COVELApplicationImpl(this);  // it attaches itself
    return COVELMechanism::LoadMechanismLibrary(library, static_cast<ELEngineLibrary>(family), this);
}

uint16_t COVModel::InitELOLE() {
    COVProductConfig* config = GetProductConfig();
    if (!config) return 0;
    const uint16_t status =
        InitEngine(config->m_bEnableOLE, config->m_OLE_DLL, static_cast<int>(ELEngineLibrary::Ole), m_bOleLoaded);
    // InitEngine also answers 0 for a disabled engine, so the flag needs the setting tested as
    // well.
    if (!status && config->m_bEnableOLE) m_bOleLoaded = 1;
    return status;
}

uint16_t COVModel::InitELCORBA() {
    COVProductConfig* config = GetProductConfig();
    if (!config) return 0;
    const uint16_t status =
        InitEngine(config->m_bEnableCORBA, config->m_CORBA_DLL, static_cast<int>(ELEngineLibrary::Corba), m_bCorbaLoaded);
    if (!status && config->m_bEnableCORBA) m_bCorbaLoaded = 1;
    return status;
}

uint16_t COVModel::InitELBasic() {
    COVProductConfig* config = GetProductConfig();
    // Passing 0 for enabled makes InitEngine load nothing, clear the messages and answer 0.
    if (!config || m_bBasicLoaded || !config->m_bEnableBasic) return InitEngine(0, {}, 0, m_bBasicLoaded);
    if (uint16_t status =
            InitEngine(1, config->m_basicDLL, static_cast<int>(ELEngineLibrary::Basic), m_bBasicLoaded))
        return status;
    const auto kind = static_cast<ELMechType>(GetScriptMechtype());
    if (!m_pELImpl->GetMechInst(kind)) {
        COVELMechanism* mech = COVELMechanism::GetMechanism(kind);
        if (!mech || !mech->CreateMechInst(m_pELImpl)) return OVSTAT_NOT_SUPPORTED;
    }
    // Set only once the library is loaded and the application object has an instance, so a failure
    // on the way leaves the flag at 0.
    m_bBasicLoaded = 1;
    return 0;
}

// The configured library's name alone picks the engine kind, in any letter case: "VBAMECH.DLL"
// gives ELMechVBA. Without a configuration, or with another name, the kind is ELMechNone, and the
// service and language lookups below then answer 0 with an empty name.
int COVModel::GetScriptMechtype() const {
    COVProductConfig* config = GetProductConfig();
    if (!config) return ELMechNone;
    if (ov::EqualsNoCase(config->m_basicDLL, "vbamech.dll")) return ELMechVBA;
    if (ov::EqualsNoCase(config->m_basicDLL, "basicmech.dll")) return ELMechBasic;
    return ELMechNone;
}

int COVModel::GetScriptDebugService(std::string& name) const {
    const int kind = GetScriptMechtype();
    name = kind == ELMechVBA ? "COVVBADebugger" : kind == ELMechBasic ? "COVBasicDebugger" : "";
    return !name.empty();
}

int COVModel::GetScriptEditorService(std::string& name) const {
    const int kind = GetScriptMechtype();
    name = kind == ELMechVBA ? "COVVBAEditor" : kind == ELMechBasic ? "COVBasicEditor" : "";
    return !name.empty();
}

int COVModel::GetScriptProgrammingLang(std::string& name) const {
    const int kind = GetScriptMechtype();
    name.clear();
    if (kind == ELMechBasic) name = GetLocalString(kBasicLanguage);
    if (kind == ELMechVBA) name = GetLocalString(kVbaLanguage);
    return kind == ELMechBasic || kind == ELMechVBA;
}

void COVModel::EndScripting() {
    COVELApplicationImpl* app = m_pELImpl;
    if (!app) return;
    // The order matters: cleanup runs while the application object still knows the model, then the
    // link is cut on both sides, and only then is the reference given up. From there on the event
    // methods find no m_pELImpl and answer 0.
    app->FinalCleanup();
    app->ClearModel();
    m_pELImpl = nullptr;
    app->Release();
}

namespace {

// A post event's answer: a script error or stop is the model's error.
uint16_t AfterEvent(COVModel& model, COVELApplicationImpl& app, ELEventState answer) {
    // The code is read from the model after the copy, so it reflects the script's own error. Other
    // answers, including no handler, count as success.
    if (answer == ELEventError || answer == ELEventStop) {
        model.CopyErrorMsg(&app);
        return model.GetErrorCode();
    }
    model.ClearErrorMsg();
    return 0;
}

// A pre event's answer: flag says whether the operation may go on.
uint16_t BeforeEvent(COVModel& model, COVELApplicationImpl& app, ELEventState answer, int& flag) {
    // No handler and continue give 1, other answers 0. An error also returns a status, while a
    // stop leaves flag at 0 and returns 0, so a script can block an operation without raising an
    // error.
    flag = answer == ELEventNoHandler || answer == ELEventContinue ? 1 : 0;
    if (answer == ELEventNoHandler) return 0;
    if (answer == ELEventError) {
        model.CopyErrorMsg(&app);
        return model.GetErrorCode();
    }
    model.ClearErrorMsg();
    return 0;
}

}  // namespace

uint16_t COVModel::EventStart(const std::string& text) {
    return m_pELImpl ? AfterEvent(*this, *m_pELImpl, m_pELImpl->OnStart(text)) : 0;
}

uint16_t COVModel::EventClose() { return m_pELImpl ? AfterEvent(*this, *m_pELImpl, m_pELImpl->OnClose()) : 0; }

uint16_t COVModel::EventInvoke(const std::string& method, CStringArray& args) {
    return m_pELImpl ? AfterEvent(*this, *m_pELImpl, m_pELImpl->OnInvoke(method, args)) : 0;
}

uint16_t COVModel::EventPreClose(int& mayClose) {
    // Without an application object no script can object, so closing is allowed.
    mayClose = 1;
    return m_pELImpl ? BeforeEvent(*this, *m_pELImpl, m_pELImpl->OnPreClose(), mayClose) : 0;
}

uint16_t COVModel::EventPreInvoke(const std::string& method, CStringArray& args, int& proceed) {
    proceed = 1;
    return m_pELImpl ? BeforeEvent(*this, *m_pELImpl, m_pELImpl->OnPreInvoke(method, args), proceed) : 0;
}

uint16_t COVModel::InvokeMethod(const char* name, CStringArray& args, std::string& result) {
    result.clear();
    ClearErrorMsg();
    const std::string method = name ? name : "";
    int proceed = 1;
    if (uint16_t status = EventPreInvoke(method, args, proceed)) return status;
    // A method blocked by a script is not an error: the caller gets 0 and an empty result, and
    // neither the method nor its post event runs.
    if (!proceed) {
        ClearErrorMsg();
        return 0;
    }
    uint16_t status = DoInvokeMethod(name, args, result);
    // The post event runs only after the method succeeded, and its error becomes the status of the
    // whole call although the method's work is done.
    if (!status) status = EventInvoke(method, args);
    if (!status) {
        ClearErrorMsg();
        return 0;
    }
    // A status that came without a message gets one here, so a failed call leaves something to
    // show.
    if (!HasErrorMsg()) SetErrorMsg(status);
    return status;
}

uint16_t COVModel::InvokeMethod(const char* name) {
    CStringArray args;
    std::string result;
    return InvokeMethod(name, args, result);
}

uint16_t COVModel::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    result.clear();
    const std::string method = name ? name : "";
    if (ov::EqualsNoCase(method, "SetCurrencyCode")) {
        if (uint16_t status = CheckNumMethodParms("SetCurrencyCode", args, 1)) return status;
        SetCurrencyCode(args[0]);
        ClearErrorMsg();
        return 0;
    }
    if (ov::EqualsNoCase(method, "FormatCurrency")) {
        // For counts other than 1 and 2, such as 0 or 3, the check against 2 yields the error;
        // past this line args[0] exists.
        if (args.size() != 1 && args.size() != 2) return CheckNumMethodParms("FormatCurrency", args, 2);
        const uint16_t status = FormatCurrency(result, args[0].c_str(), args.size() == 2 ? args[1].c_str() : nullptr);
        if (!status) ClearErrorMsg();
        return status;
    }
    // A null name ends here too, as an empty method name that matches neither method above.
    return Fail(kNoMethod, {method});
}

// The number is translated here because the application object passes the model's answers to
// user-interface requests on as they are.
uint16_t COVModel::NoUserInterface() {
    SetErrorMsg(ELMSG_NOT_IN_CLIENT);
    return ELExternal(ELMSG_NOT_IN_CLIENT);
}

// These refusals leave their output arguments as they were, while those further down that have an
// output empty it first.
uint16_t COVModel::ELActiveApplet(COVELAppletIface*&) { return NoUserInterface(); }
uint16_t COVModel::ELActiveControl(COVELControlIface*&) { return NoUserInterface(); }
uint16_t COVModel::ELActiveBusObject(COVELBusObjIface*&) { return NoUserInterface(); }
uint16_t COVModel::ELActiveBusComp(COVELBusCompIface*&) { return NoUserInterface(); }
uint16_t COVModel::ELActiveViewName(std::string&) { return NoUserInterface(); }
uint16_t COVModel::ELFindApplet(const std::string&, COVELAppletIface*&) { return NoUserInterface(); }
uint16_t COVModel::ELGotoView(const std::string&, COVELBusObjIface*, int) { return NoUserInterface(); }
uint16_t COVModel::ELGotoApplet(COVELAppletIface*) { return NoUserInterface(); }
uint16_t COVModel::ELShowStatus(const std::string&) { return NoUserInterface(); }
void COVModel::ProcessError(COVELIface*) {}

uint16_t COVModel::ELGetCTIService(COVELCTIServiceIface*& service) {
    service = nullptr;
    return NoUserInterface();
}

uint16_t COVModel::ELGetName(std::string& name) {
    name.clear();
    return NoUserInterface();
}

uint16_t COVModel::ELInputBox(const std::string&, const std::string&, const std::string&, int, int,
                              std::string& result) {
    result.clear();
    return NoUserInterface();
}

uint16_t COVModel::ELMsgBox(const std::string&, unsigned int, const std::string&, unsigned int& result) {
    result = 0;
    return NoUserInterface();
}
