/*
 * Answers what is asked of the application model by name: repository ids, its own methods, script
 * requests for a user interface, bitmaps and the script engine's names. Ids are looked up by query
 * once and then served from two maps until these are cleared. InvokeMethod passes a name to
 * DoInvokeMethod and settles the error state afterwards. The EL methods all end in
 * NoUserInterface, as the model has no screen to act on. The script engine questions all rest on
 * GetScriptMechtype.
 */
#include <cstring>
#include <string>

#include "common/number_value.h"
#include "common/string_utils.h"
#include "common/udf_app.h"
#include "datamgr/model/product_config.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/model.h"
#include "platform/core/text.h"

namespace {

// Numbers of texts that GetLocalString turns into component, field and language names.
constexpr uint16_t kStrProjectObjectBusComp = 25413;
constexpr uint16_t kStrRepositoryObjectBusComp = 25414;
constexpr uint16_t kStrNameField = 25935;
constexpr uint16_t kStrProjectNameField = 25995;
constexpr uint16_t kStrBasicLanguage = 26852;
constexpr uint16_t kStrVBALanguage = 26853;

}  // namespace

// --- Repository ids ---------------------------------------------------------------------------

uint16_t COVModel::LookupReposId(uint16_t busCompText, const std::string* project, const std::string& name,
                                 std::string& id) {
    // Finds the one field "Id" by exact names. The steps form a chain in which the first failure
    // skips the rest, so the SQL object is released in one place.
    id.clear();
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = GetSqlBCDef(GetLocalString(busCompText), def, 1, 0)) return status;
    COVSqlObj* obj = nullptr;
    if (uint16_t status = CreateSqlObj(def, obj)) return status;
    // The names are values of their fields, never search text.
    uint16_t status = obj->SetSearchSpec(GetLocalString(kStrNameField), name, 1, 0);
    // Repository lookups pass no project and search by name alone.
    if (!status && project) status = obj->SetSearchSpec(GetLocalString(kStrProjectNameField), *project, 1, 0);
    if (!status) status = obj->Execute(0, 0, 0);
    if (!status) status = obj->Home(nullptr);
    if (!status) status = obj->FieldValue(nullptr, "Id", id);
    // Has to come before the release, since the message is taken from obj.
    if (status) SetErrorMsg(status, nullptr, obj);
    obj->Release();
    if (!status) ClearErrorMsg();
    return status;
}

// Only a successful lookup is remembered; a name that failed is queried again next time.
uint16_t COVModel::GetRepositoryId(const std::string& name, std::string& id) {
    auto it = m_mapRepositoryIds.find(name);
    if (it != m_mapRepositoryIds.end()) {
        id = it->second;
        return 0;
    }
    if (uint16_t status = LookupReposId(kStrRepositoryObjectBusComp, nullptr, name, id)) return status;
    m_mapRepositoryIds[name] = id;
    return 0;
}

// The cache key joins both names with a dot: project P and name N are kept under "P.N".
uint16_t COVModel::GetReposProjId(const std::string& project, const std::string& name, std::string& id) {
    const std::string key = project + "." + name;
    auto it = m_mapReposProjIds.find(key);
    if (it != m_mapReposProjIds.end()) {
        id = it->second;
        return 0;
    }
    if (uint16_t status = LookupReposId(kStrProjectObjectBusComp, &project, name, id)) return status;
    m_mapReposProjIds[key] = id;
    return 0;
}

void COVModel::ClearRepositoryIds() {
    m_mapRepositoryIds.clear();
    m_mapReposProjIds.clear();
}

void COVModel::ClearReposProjIds(const std::string& project) {
    if (m_mapRepositoryIds.count(project)) m_mapReposProjIds.clear();
}

// --- Application methods ----------------------------------------------------------------------

uint16_t COVModel::InvokeMethod(const char* name, CStringArray& args, std::string& result) {
    result.clear();
    ClearErrorMsg();
    // The application's script events come before and after the method, once they exist.
    const uint16_t status = DoInvokeMethod(name ? name : "", args, result);
    // After a success, errors left along the way are dropped. After a failure, a message the
    // method set under the same code stays with its parameters, and otherwise the bare status is
    // recorded.
    if (!status) {
        ClearErrorMsg();
    } else if (GetErrorCode() != status) {
        SetErrorMsg(status);
    }
    return status;
}

// For callers that have no arguments and do not need the result.
uint16_t COVModel::InvokeMethod(const char* name) {
    CStringArray args;
    std::string result;
    return InvokeMethod(name, args, result);
}

// Method names are compared without regard to case. A wrong argument count or an unknown name
// returns at once with its own message, before the shared handling of status at the end.
uint16_t COVModel::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    result.clear();
    const std::string method = name ? name : "";
    uint16_t status = 0;
    if (ov::EqualsNoCase(method, "FormatCurrency")) {
        if (args.size() == 1) {
            status = FormatCurrency(result, args[0].c_str(), nullptr);
        } else if (args.size() == 2) {
            status = FormatCurrency(result, args[0].c_str(), args[1].c_str());
        } else {
            // The count is neither 1 nor 2 here, so this check must fail: three arguments are
            // reported as 3 given and 2 expected.
            return CheckNumMethodParms("FormatCurrency", args, 2);
        }
    } else if (ov::EqualsNoCase(method, "SetCurrencyCode")) {
        // The check comes first because args[0] is read next.
        if (uint16_t check = CheckNumMethodParms("SetCurrencyCode", args, 1)) return check;
        status = SetCurrencyCode(args[0]);
    } else {
        return Fail(OVMSG_APP_NO_METHOD, {method});
    }
    if (status) return Fail(status);
    ClearErrorMsg();
    return 0;
}

// The message's parameters are the method, the count given and the count expected, in that order.
uint16_t COVModel::CheckNumMethodParms(const char* method, const CStringArray& args, int expected) {
    if (static_cast<int>(args.size()) == expected) return 0;
    return Fail(OVMSG_APP_ARG_COUNT, {method ? method : "", std::to_string(args.size()), std::to_string(expected)});
}

uint16_t COVModel::FormatCurrency(std::string& out, const char* amount, const char*) {
    COVCurrency value;
    value.SetAsString(amount ? amount : "");
    // The code from SetCurrencyCode applies if there is one; otherwise the amount is shown in the
    // functional currency.
    if (m_strModelCurrencyCode.empty()) {
        value.SetToFunctionalCurrency();
    } else {
        value.SetCurrency(m_strModelCurrencyCode.c_str());
    }
    value.GetAsFormattedString(out, nullptr);
    return 0;
}

// The code is stored as it comes and takes effect at the next FormatCurrency. An empty one brings
// back the functional currency.
uint16_t COVModel::SetCurrencyCode(const std::string& code) {
    m_strModelCurrencyCode = code;
    return 0;
}

// --- Requests of scripts for the user interface, which the model has not --------------------

uint16_t COVModel::NoUserInterface() {
    SetErrorMsg(OVMSG_NO_USER_INTERFACE);
    // The caller gets the translated code, while the error itself was set under the message
    // number.
    return static_cast<uint16_t>(GetTranslatedErrCode(OVMSG_NO_USER_INTERFACE));
}

// This method and the five after it leave their output parameters as the caller passed them, so
// the status must be tested before these are read.
uint16_t COVModel::ELActiveApplet(COVELAppletIface*&) { return NoUserInterface(); }
uint16_t COVModel::ELActiveControl(COVELControlIface*&) { return NoUserInterface(); }
uint16_t COVModel::ELActiveBusObject(COVELBusObjIface*&) { return NoUserInterface(); }
uint16_t COVModel::ELActiveBusComp(COVELBusCompIface*&) { return NoUserInterface(); }
uint16_t COVModel::ELActiveViewName(std::string&) { return NoUserInterface(); }
uint16_t COVModel::ELFindApplet(const std::string&, COVELAppletIface*&) { return NoUserInterface(); }

uint16_t COVModel::ELGetCTIService(COVELCTIServiceIface*& service) {
    service = nullptr;
    return NoUserInterface();
}

uint16_t COVModel::ELGetName(std::string& name) {
    name.clear();
    return NoUserInterface();
}

uint16_t COVModel::ELGotoView(const std::string&, COVELBusObjIface*, int) { return NoUserInterface(); }
uint16_t COVModel::ELGotoApplet(COVELAppletIface*) { return NoUserInterface(); }

uint16_t COVModel::ELInputBox(const std::string&, const std::string&, const std::string&, int, int,
                              std::string& result) {
    // Emptied so that a script ignoring the status does not take an old value for the user's
    // answer.
    result.clear();
    return NoUserInterface();
}

uint16_t COVModel::ELMsgBox(const std::string&, unsigned, const std::string&, unsigned& result) {
    result = 0;
    return NoUserInterface();
}

uint16_t COVModel::ELShowStatus(const std::string&) { return NoUserInterface(); }

// --- Other -------------------------------------------------------------------------------------

int COVModel::GetBitmapData(COVBitmapDef* def, void*& data, int& size) {
    // On a return of 0 data is null and size is left unset.
    data = nullptr;
    if (!def) return 0;
    // The bytes are loaded at the first request and then kept in the definition, which owns them:
    // the caller must not free data, nor use it after the definition is gone.
    if (!def->m_data) {
        std::string bytes;
        if (def->m_blobName.empty() || LoadBLOB(def->m_blobName, "Bitmap", bytes) != 0) return 0;
        // An empty blob still gets one byte with a length of 0, so the caller has a real address
        // and the next call does not load again.
        def->m_data = std::make_unique<uint8_t[]>(bytes.size() ? bytes.size() : 1);
        std::memcpy(def->m_data.get(), bytes.data(), bytes.size());
        def->m_dataLength = static_cast<int>(bytes.size());
    }
    data = def->m_data.get();
    size = def->m_dataLength;
    return 1;
}

uint16_t COVModel::GetPageTabDropView(COVPageTabDef*, const char*, std::string&, std::string&) {
    ClearErrorMsg();
    return 0;
}

// The whole library name is compared, without regard to case, so a name with a path in front gives
// kMechNone, as does a missing configuration.
int COVModel::GetScriptMechtype() const {
    const COVProductConfig* config = GetProductConfig();
    const std::string dll = config ? config->m_basicDLL : std::string();
    if (ov::EqualsNoCase(dll, "vbamech.dll")) return kMechVBA;
    if (ov::EqualsNoCase(dll, "basicmech.dll")) return kMechBasic;
    return kMechNone;
}

// The return value tells whether a script engine is configured; without one the name comes back
// empty.
int COVModel::GetScriptDebugService(std::string& name) const {
    const int type = GetScriptMechtype();
    name = type == kMechVBA ? "COVVBADebugger" : type == kMechBasic ? "COVBasicDebugger" : "";
    return type != kMechNone;
}

int COVModel::GetScriptEditorService(std::string& name) const {
    const int type = GetScriptMechtype();
    name = type == kMechVBA ? "COVVBAEditor" : type == kMechBasic ? "COVBasicEditor" : "";
    return type != kMechNone;
}

// Unlike the service names above, which are fixed, the language name is a localized text for
// display.
int COVModel::GetScriptProgrammingLang(std::string& name) const {
    const int type = GetScriptMechtype();
    name = type == kMechBasic  ? GetLocalString(kStrBasicLanguage)
           : type == kMechVBA ? GetLocalString(kStrVBALanguage)
                              : std::string();
    return type != kMechNone;
}
