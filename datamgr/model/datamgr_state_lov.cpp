// The process state's list-of-values operations and the sessions' list-of-values source.
#include "common/string_utils.h"
#include "datamgr/model/bc_reader.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/lov_cache.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/table_def.h"
#include "datamgr/sql/sql_obj.h"

// The session language's list is asked first, and the list of all languages only if that one was
// not read with rows in it. A code found nowhere is no error: the status is 0 and value is empty.
uint16_t COVDataMgrState::GetLovNameVal(COVModelPhysDef* model, const std::string& code, const std::string& type,
                                        std::string& value) {
    value.clear();
    if (uint16_t status = m_pLovCache->LookupValue(code, kLovTableName, type, model, value)) {
        SetErrorMsg(status, nullptr, m_pLovCache.get());
        return status;
    }
    // Stops on a hit, and also on a miss in a list that has rows. If the language's list holds ten
    // codes and the one asked for is not among them, the answer is empty instead of a text in
    // another language.
    if (!value.empty() || m_pLovCache->IsListLoaded(kLovTableName, type)) return 0;
    // The language has no list of that type: the rows of every language answer.
    COVLovListPtr list;
    // The last argument asks for the rows of every language. They are cached under a key of their
    // own, so they do not replace the language's list.
    if (uint16_t status = m_pLovCache->GetValueList(kLovTableName, type, model, list, 1)) {
        SetErrorMsg(status, nullptr, m_pLovCache.get());
        return status;
    }
    if (list)
        if (const std::string* found = list->Find(code)) value = *found;
    return 0;
}

// The reverse of GetLovNameVal, through the reverse map: the same steps with display value and
// code exchanged, and an unknown display value gives status 0 with an empty code.
uint16_t COVDataMgrState::GetLovValName(COVModelPhysDef* model, const std::string& value, const std::string& type,
                                        std::string& code) {
    code.clear();
    if (uint16_t status = m_pLovCache->LookupCode(value, kLovTableName, type, model, code)) {
        SetErrorMsg(status, nullptr, m_pLovCache.get());
        return status;
    }
    if (!code.empty() || m_pLovCache->IsListLoaded(kLovTableName, type)) return 0;
    COVLovListPtr list;
    if (uint16_t status = m_pLovCache->GetCodeMap(kLovTableName, type, model, list, 1)) {
        SetErrorMsg(status, nullptr, m_pLovCache.get());
        return status;
    }
    if (list)
        if (const std::string* found = list->Find(value)) code = *found;
    return 0;
}

// Steps through the display values in list order. The caller keeps index between calls and passes
// a non-zero restart to begin again. 1 means value holds an entry. 0 means the end, an empty list
// or a failed read, and no message is set on the state that would tell these apart.
int COVDataMgrState::EnumLovValues(COVModelPhysDef* model, int restart, const std::string& type, std::string& value,
                                   int& index) {
    value.clear();
    COVLovListPtr list;
    if (m_pLovCache->GetValueList(kLovTableName, type, model, list)) return 0;
    // Falls back on the rows themselves and not on the loaded mark, so each call of one
    // enumeration chooses the same list as long as the cached lists stay.
    if (!list || list->ordered.empty()) {
        if (m_pLovCache->GetValueList(kLovTableName, type, model, list, 1)) return 0;
    }
    // With three values a restart gives index 0, the next calls 1 and 2, and the fourth call sets
    // 3 and returns 0. index is written before the range check, so it has moved on even when 0 is
    // returned.
    index = restart ? 0 : index + 1;
    if (!list || index < 0 || static_cast<size_t>(index) >= list->ordered.size()) return 0;
    value = list->ordered[static_cast<size_t>(index)];
    return 1;
}

// Works on a table of the caller's choice and, unlike GetLovValName, has no fallback to other
// languages: a value missing from the list leaves code empty with status 0.
uint16_t COVDataMgrState::GetTransCode(COVModelPhysDef* model, const std::string& value, const std::string& table,
                                       const std::string& type, std::string& code) {
    if (uint16_t status = m_pLovCache->LookupCode(value, table, type, model, code)) {
        SetErrorMsg(status, nullptr, m_pLovCache.get());
        return status;
    }
    return 0;
}

uint16_t COVDataMgrState::GetTransValue(COVModelPhysDef* model, const std::string& code, const std::string& table,
                                        const std::string& type, std::string& value) {
    if (uint16_t status = m_pLovCache->LookupValue(code, table, type, model, value)) {
        SetErrorMsg(status, nullptr, m_pLovCache.get());
        return status;
    }
    return 0;
}

void COVDataMgrState::FlushLovMaps() {
    if (m_pLovCache) m_pLovCache->Flush();
}

// --- The sessions' source ------------------------------------------------------------------------

namespace {

// The state's failure copied onto the expression being evaluated.
uint16_t Copied(uint16_t status, COVObjectBase& errors, COVObjectBase* from) {
    // Hands the status back unchanged, so callers can return the result directly. A status of 0
    // leaves the messages of errors untouched.
    if (status) errors.SetErrorMsg(status, nullptr, from);
    return status;
}

}  // namespace

// One static object serves every thread. It can be shared because its model pointer is null, so it
// holds no session and Model() finds the thread's session at each call.
COVQueryLovSource* COVDataMgrLovSource::ThreadSource() {
    static COVDataMgrLovSource source(nullptr);
    return &source;
}

// The result can be null when the thread has no session. The cache then reads without a language
// condition.
COVModelPhysDef* COVDataMgrLovSource::Model() const {
    return m_pModel ? m_pModel : COVModelPhysDef::GetThreadModel();
}

uint16_t COVDataMgrLovSource::GetLovNameVal(const std::string& code, const std::string& type, std::string& value,
                                            COVObjectBase& errors) {
    COVDataMgrState* state = COVDataMgrState::GetState();
    if (!state) return errors.Fail(OVMSG_DATAMGR_NOT_STARTED);
    return Copied(state->GetLovNameVal(Model(), code, type, value), errors, state);
}

uint16_t COVDataMgrLovSource::GetLovValName(const std::string& value, const std::string& type, std::string& code,
                                            COVObjectBase& errors) {
    COVDataMgrState* state = COVDataMgrState::GetState();
    if (!state) return errors.Fail(OVMSG_DATAMGR_NOT_STARTED);
    return Copied(state->GetLovValName(Model(), value, type, code), errors, state);
}

uint16_t COVDataMgrLovSource::GetTransValue(const std::string& code, const std::string& table,
                                            const std::string& type, std::string& value, COVObjectBase& errors) {
    COVDataMgrState* state = COVDataMgrState::GetState();
    if (!state) return errors.Fail(OVMSG_DATAMGR_NOT_STARTED);
    return Copied(state->GetTransValue(Model(), code, table, type, value), errors, state);
}

uint16_t COVDataMgrLovSource::GetTransCode(const std::string& value, const std::string& table,
                                           const std::string& type, std::string& code, COVObjectBase& errors) {
    COVDataMgrState* state = COVDataMgrState::GetState();
    if (!state) return errors.Fail(OVMSG_DATAMGR_NOT_STARTED);
    return Copied(state->GetTransCode(Model(), value, table, type, code), errors, state);
}

// Reads the database at each call and goes past the cache, because the cached lists keep the texts
// in order but not their ORDER_BY values.
uint16_t COVDataMgrLovSource::GetLovOrders(const std::string& type,
                                           std::vector<std::pair<std::string, std::string>>& rows,
                                           COVObjectBase& errors) {
    rows.clear();
    COVDataMgrState* state = COVDataMgrState::GetState();
    if (!state) return errors.Fail(OVMSG_DATAMGR_NOT_STARTED);
    COVDefStore* store = state->GetDefStore();
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = store->GetTableBCDef(kLovTableName, def)) return Copied(status, errors, store);
    COVModelPhysDef* model = Model();
    const std::string language = model ? model->GetLovLanguage() : std::string();
    std::vector<std::pair<std::string, std::string>> read;
    const uint16_t status = OVReadBusCompRows(
        model, def, {"VAL", "ORDER_BY"},
        [&](COVSqlObj& obj) -> uint16_t {
            std::vector<OVSearchTerm> terms = {{"TYPE", "=", type}};
            // Without a language the condition is left out, and the rows of every language come
            // back.
            if (!language.empty()) terms.push_back({"LANG_ID", "=", language});
            if (uint16_t failed = OVSetSearchTerms(obj, terms)) return failed;
            // Rows with the same order are sorted by value: (2, B), (1, Z), (2, A) come out as Z,
            // A, B.
            return obj.SetSortSpec("ORDER_BY, VAL", 1, 0);
        },
        [&](const CStringArray& v) { read.emplace_back(v[0], v[1]); }, errors);
    // The reader was given errors as its message target, so nothing has to be copied here.
    if (status) return status;
    // Rows are collected in a local list and handed over only now, so a read that fails halfway
    // leaves the caller's rows empty and not partly filled.
    rows = std::move(read);
    return 0;
}
