/*
 * Finds the row ids of repository and project objects, checks script argument counts, formats
 * currency amounts and loads bitmap images. The two id getters look in their own map first and
 * share LookupReposId for a miss. Bitmap bytes are cached in the definition itself, not in the
 * model.
 */
#include <cstring>
#include <string>

#include "common/number_value.h"
#include "common/udf_app.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"

namespace {

// Numbers of texts, which GetLocalString turns into component and field names at each lookup.
constexpr uint16_t kStrProjectObjectBusComp = 25413;
constexpr uint16_t kStrRepositoryObjectBusComp = 25414;
constexpr uint16_t kStrNameField = 25935;
constexpr uint16_t kStrProjectNameField = 25995;

}  // namespace

// --- Repository ids ---------------------------------------------------------------------------

uint16_t COVModel::LookupReposId(uint16_t busCompText, const std::string* project, const std::string& name,
                                 std::string& id) {
    // The id is emptied first, so a failure before the row is read leaves no old id with the
    // caller. From the search on, each step runs only while status is 0, and the one Release below
    // serves both outcomes.
    id.clear();
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = GetSqlBCDef(GetLocalString(busCompText), def, 1, 0)) return status;
    COVSqlObj* obj = nullptr;
    if (uint16_t status = CreateSqlObj(def, obj)) return status;
    // The names are values of their fields, never search text.
    uint16_t status = obj->SetSearchSpec(GetLocalString(kStrNameField), name, 1, 0);
    // Only project objects are narrowed by a second field; for repositories the project pointer is
    // null.
    if (!status && project) status = obj->SetSearchSpec(GetLocalString(kStrProjectNameField), *project, 1, 0);
    if (!status) status = obj->Execute(0, 0, 0);
    if (!status) status = obj->Home(nullptr);
    if (!status) status = obj->FieldValue(nullptr, "Id", id);
    // The messages are taken from obj, so this has to come before its release.
    if (status) SetErrorMsg(status, nullptr, obj);
    obj->Release();
    if (!status) ClearErrorMsg();
    return status;
}

uint16_t COVModel::GetRepositoryId(const std::string& name, std::string& id) {
    auto it = m_mapRepositoryIds.find(name);
    if (it != m_mapRepositoryIds.end()) {
        id = it->second;
        return 0;
    }
    if (uint16_t status = LookupReposId(kStrRepositoryObjectBusComp, nullptr, name, id)) return status;
    // Only a successful lookup is kept; a name that failed is queried again next time.
    m_mapRepositoryIds[name] = id;
    return 0;
}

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
    // The whole map is emptied, not just the keys that start with this project.
    if (m_mapRepositoryIds.count(project)) m_mapReposProjIds.clear();
}

// --- Application methods ----------------------------------------------------------------------

uint16_t COVModel::CheckNumMethodParms(const char* method, const CStringArray& args, int expected) {
    // Three arguments where two are expected fail with the method name, "3" and "2" in the
    // message.
    if (static_cast<int>(args.size()) == expected) return 0;
    return Fail(OVMSG_METHOD_ARG_COUNT, {method ? method : "", std::to_string(args.size()), std::to_string(expected)});
}

uint16_t COVModel::FormatCurrency(std::string& out, const char* amount, const char*) {
    COVCurrency value;
    value.SetAsString(amount ? amount : "");
    // The session's currency wins; the functional one is used only when no code is set. A null
    // amount is formatted as empty text.
    if (GetCurrencyCode().empty()) {
        value.SetToFunctionalCurrency();
    } else {
        value.SetCurrency(GetCurrencyCode().c_str());
    }
    value.GetAsFormattedString(out, nullptr);
    return 0;
}

// --- Other -------------------------------------------------------------------------------------

int COVModel::GetBitmapData(COVBitmapDef* def, void*& data, int& size) {
    data = nullptr;
    if (!def) return 0;
    // The definition owns the buffer, so callers must not free it, and later calls return the same
    // pointer. When the result is 0, size is left untouched.
    if (!def->m_data) {
        std::string bytes;
        if (def->m_blobName.empty() || LoadBLOB(def->m_blobName, "Bitmap", bytes) != 0) return 0;
        // An empty image still gets one byte of storage with length 0, so it counts as loaded.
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
