// COVBCBase's data cleansing and de-duplication: the settings and lists read when the component
// is made, the requests of the field-set step, and the two runs of the write step (cleansing
// first); the choice of an existing record instead of the one being entered; and the component
// class of the duplicates found.
#include "plugins/appbase/cleanse_base.h"

#include "common/string_utils.h"
#include "common/string_value.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bo_def.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "plugins/appbase/appbase_messages.h"
#include "plugins/appbase/bc_base.h"
#include "plugins/appbase/list_property.h"
#include "platform/core/file.h"
#include "platform/core/text.h"

OV_IMPLEMENT_DYNCREATE(COVBCDeDupResult, COVBusComp)

namespace {

using omguard::ErrorLock;

constexpr const char* kTypeContact = "Contact";
constexpr const char* kTypeAccount = "Account";
constexpr const char* kTypeAddress = "Address";
constexpr const char* kTokenField = "DeDup Token";
constexpr const char* kIdField = "Id";
constexpr const char* kResultsSearch = "DeDuplication Results";
// The name engine's warning that it could not split the name into its parts.
constexpr const char* kNotSplitWarning = "TRUENAME OUTPUT WARNING. All output lines built as EXTRA lines.";
constexpr size_t kObjectNameChars = 15;

bool Contains(const CStringArray& list, const std::string& name) {
    for (const std::string& entry : list)
        if (entry == name) return true;
    return false;
}

// The pairs of a list property: the engine's field name, then the component's field.
void ReadPairs(const CStringArray& entries, CStringArray& engineFields, CStringArray& bcFields) {
    // The two lists stay in step: entry i of one belongs to entry i of the other, so an incomplete
    // pair is left out of both.
    for (const std::string& text : entries) {
        COVListEntry entry(text);
        std::string engine;
        std::string field;
        if (!entry.Next(engine) || !entry.Next(field) || engine.empty() || field.empty()) continue;
        engineFields.push_back(engine);
        bcFields.push_back(field);
    }
}

std::string Quoted(std::string text) {
    AddQuotes(text, '"');
    return text;
}

// The first characters of a text, cut on a character boundary.
std::string FirstChars(const std::string& text, size_t count) {
    // end is a byte offset moved on one character at a time; a text shorter than the count comes
    // back whole.
    size_t end = 0;
    for (size_t n = 0; n < count && end < text.size(); ++n) end = ov::NextChar(text, end);
    return text.substr(0, end);
}

// Takes a null from the engine as empty text, since a std::string must not be built from a null
// pointer.
std::string EngineText(const char* text) { return text ? text : ""; }

}  // namespace

// compare is released by hand, taken off its business object first; the two engines are owned by
// smart pointers.
COVClnsDDupState::~COVClnsDDupState() {
    if (compare) {
        compare->ClearBusObj();
        compare->Release();
    }
}

// --- Settings ----------------------------------------------------------------------------------------------

uint16_t COVBCBase::LoadClnsDDup() {
    // With both features off, or a type other than the three known, the field lists stay empty,
    // and empty lists are what keeps RequestClnsDDup from asking for a run.
    COVClnsDDupState& s = *m_pClnsDDup;
    const COVProductConfig* config = m_pModel ? m_pModel->GetProductConfig() : nullptr;
    if (!config || (!config->m_bDataCleanse && !config->m_bDeDuplicate)) return 0;
    GetUserProperty("DataCleansing Type", s.cleanseType);
    if (s.cleanseType != kTypeContact && s.cleanseType != kTypeAccount && s.cleanseType != kTypeAddress) {
        s.cleanseType.clear();
        return 0;
    }
    // The client root as the model took it; a relative engine folder is taken from the
    // configuration file's folder.
    std::string bin = m_pModel->GetDirMgr().GetDir(COVDirectoryMgr::BinDir);
    while (!bin.empty() && bin.back() == '/') bin.pop_back();
    s.configDirectory = bin.empty() ? std::string() : ov::DirName(bin);
    const std::string engines(ov::Trim(config->m_dataCleanseDir));
    s.engineDirectory = engines.empty() || ov::IsAbsolutePath(engines)
                            ? engines
                            : ov::NormalisePath(ov::JoinPath(ov::DirName(config->m_cfgFileName), engines));
    if (config->m_bDataCleanse) {
        CStringArray entries;
        GetListUserProperty("DataCleansing Field", entries);
        ReadPairs(entries, s.cleanseEngineFields, s.cleanseBCFields);
        if (!s.cleanseBCFields.empty() && !GetUserProperty("DataCleansing CFG File", s.cleanseCfgFile))
            s.cleanseCfgFile = s.cleanseType == kTypeAddress ? "ace.cfg" : "tn.cfg";
    }
    if (config->m_bDeDuplicate) {
        CStringArray entries;
        GetListUserProperty("DeDuplication Field", entries);
        ReadPairs(entries, s.dedupEngineFields, s.dedupBCFields);
        if (!s.dedupBCFields.empty()) {
            if (!GetUserProperty("DeDuplication CFG File", s.dedupCfgFile)) s.dedupCfgFile = "firmindv.cfg";
            if (!GetUserProperty("DeDuplication Results BusComp", s.resultsBC))
                s.resultsBC = s.cleanseType == kTypeContact ? "DeDuplication Results (Contact)"
                                                           : "DeDuplication Results (Account)";
            // Parsed once here and evaluated for each record by UpdateDeDupToken; a parse error
            // fails the load.
            std::string expression;
            if (!GetUserProperty("DeDup Token Value", expression)) expression = "\"\"";
            if (uint16_t status = ParseExpression(expression, s.token)) return SetStatus(status, s.token.get());
        }
    }
    return 0;
}

// --- Requests ----------------------------------------------------------------------------------------------

uint16_t COVBCBase::RequestClnsDDup(const char* field) {
    // Only marks what the write step is to run; RunClnsDDup does the work. A null field stands for
    // the record as a whole, as when a cleansed address asks this of its owner: it can request
    // matching but not cleansing.
    COVClnsDDupState& s = *m_pClnsDDup;
    const std::string name = field ? field : "";
    // (The token's own set does not recompute it.)
    if (!s.dedupBCFields.empty() && (!field || Contains(s.dedupBCFields, name)) && name != kTokenField) {
        // The status is dropped here; DeDuplicate computes the token again and does return a
        // failure.
        ErrorLock lock(*this);
        UpdateDeDupToken();
    }
    if (IsUndoRedoInProgress()) return 0;
    if (!s.bCleansePending && field && Contains(s.cleanseBCFields, name)) s.bCleansePending = 1;
    if (s.bDeDupArmed && m_nType == 0 && !s.bDeDupPending && !s.dedupBCFields.empty()) {
        if (field) {
            if (Contains(s.dedupBCFields, name)) s.bDeDupPending = 1;
        } else if (m_bCommitPending) {
            s.bDeDupPending = 1;
        } else {
            // No field of this record was named, so with no commit pending the record is first put
            // into update; matching is requested only if that succeeds.
            ErrorLock lock(*this);
            if (UpdateRecord() == 0) s.bDeDupPending = 1;
        }
    }
    return 0;
}

// Evaluates the token expression on the active record and stores the result. Multi-valued fields
// are to be read from the primary record of their group, so that group is positioned first. With
// no token expression loaded nothing is changed.
uint16_t COVBCBase::UpdateDeDupToken() {
    COVClnsDDupState& s = *m_pClnsDDup;
    if (!s.token) return 0;
    COVQueryValueMap values;
    // values keeps the address of this string, so it must live until Evaluate returns.
    const COVString empty("");
    for (size_t i = 0; i < s.dedupBCFields.size(); ++i) {
        COVField* def = nullptr;
        // The first multi-valued field settles it for the rest, as both ways on from here leave
        // the loop. With the fields Last Name, City and Street, the last two multi-valued, a
        // missing primary makes City and Street read as empty while Last Name still counts.
        if (!GetFieldDef(s.dedupBCFields[i], def) || !def->IsMultiValued()) continue;
        COVBusComp* group = nullptr;
        if (uint16_t status = GetMvgBusComp(s.dedupBCFields[i].c_str(), group, 1)) return status;
        auto* base = dynamic_cast<COVBCBase*>(group);
        if (base && base->PositionOnPrimary() == 0) break;
        // Without the primary the group's fields from here on read as empty.
        for (size_t j = i; j < s.dedupBCFields.size(); ++j) {
            COVField* other = nullptr;
            if (GetFieldDef(s.dedupBCFields[j], other) && other->IsMultiValued()) values[s.dedupBCFields[j]] = &empty;
        }
        break;
    }
    COVRecord* record = nullptr;
    if (uint16_t status = GetActiveRecord(record)) return status;
    COVDatum* result = nullptr;
    if (uint16_t status = s.token->Evaluate(result, record, values.empty() ? nullptr : &values, 0))
        return SetStatus(status, s.token.get());
    std::string text;
    if (result) result->GetAsString(text);
    // Folded to upper case so that "Smith" and "SMITH" give the same token and meet in the
    // comparison query; a null result stores an empty token.
    return SetFieldValue(kTokenField, ov::ToUpperFolding(text).c_str(), 0, 0);
}

// The primary's Id is read from the parent, in the field named by the multi-value link or else by
// the plain link. No parent, no such field or an empty Id all fail, which UpdateDeDupToken takes
// as having no primary.
uint16_t COVBCBase::PositionOnPrimary() {
    if (!m_pParent) return Fail(OVMSG_APP_NO_PRIMARY);
    std::string idField;
    if (m_pMVLinkDef && !m_pMVLinkDef->m_primaryIdField.empty()) {
        idField = m_pMVLinkDef->m_primaryIdField;
    } else {
        COVLinkDef* link = nullptr;
        GetLinkDef(link);
        if (link) idField = link->m_primaryIdField;
    }
    std::string id;
    if (idField.empty()) return Fail(OVMSG_APP_NO_PRIMARY);
    if (uint16_t status = m_pParent->FieldValue(idField, id)) return SetStatus(status, m_pParent);
    if (id.empty()) return Fail(OVMSG_APP_NO_PRIMARY);
    if (!IsExecuted()) {
        if (uint16_t status = Execute(0, 0, 0)) return status;
        if (uint16_t status = Home()) return status;
    }
    return PositionById(id, 0);
}

// --- The write step ----------------------------------------------------------------------------------------

uint16_t COVBCBase::RunClnsDDup() {
    COVClnsDDupState& s = *m_pClnsDDup;
    if (s.bCleansePending) {
        const uint16_t status = DataCleanse();
        // Cleared only after the run, so requests raised while the cleansed values are set back do
        // not start another one; a matching request raised then still counts below.
        s.bCleansePending = 0;
        if (status) {
            s.bDeDupPending = 0;
            return status;
        }
    }
    if (s.bDeDupPending) {
        const uint16_t status = DeDuplicate();
        // Cleared even when duplicates were found: writing again without a new request is not
        // matched again, so the record can still be kept.
        s.bDeDupPending = 0;
        if (status) return status;
    }
    return 0;
}

uint16_t COVBCBase::DataCleanse() {
    COVClnsDDupState& s = *m_pClnsDDup;
    if (!s.cleanse) {
        // The engine is started at the first run and kept for later ones; a failed start drops it,
        // so the next run tries again.
        s.cleanse = std::make_unique<COVClnseObject>();
        if (!s.cleanse->Init(s.cleanseType.c_str(), s.cleanseCfgFile.c_str(), s.configDirectory.c_str(),
                             s.engineDirectory.c_str())) {
            // Copied before the reset, which destroys the engine the text came from.
            const std::string text = EngineText(s.cleanse->GetError());
            s.cleanse.reset();
            return Fail(OVMSG_APP_CLEANSE_START, {text});
        }
    }
    COVClnseObject& engine = *s.cleanse;
    // The kept engine may still hold an earlier record's values.
    engine.Clear();
    auto handOver = [&](size_t i) -> uint16_t {
        std::string value;
        if (uint16_t status = FieldValue(s.cleanseBCFields[i], value)) return status;
        if (!engine.SetValue(s.cleanseEngineFields[i].c_str(), value.c_str()))
            return Fail(OVMSG_APP_CLEANSE_VALUE, {s.cleanseBCFields[i], EngineText(engine.GetError())});
        return 0;
    };
    auto run = [&](const std::string& field) -> uint16_t {
        if (engine.DataCleanse()) return 0;
        const std::string text = EngineText(engine.GetError());
        if (s.cleanseType != kTypeAddress && text == kNotSplitWarning) return Fail(OVMSG_APP_NAME_NOT_SPLIT, {field, text});
        return Fail(OVMSG_APP_CLEANSE_RUN, {text});
    };
    auto takeBack = [&](size_t i) -> uint16_t {
        const char* cleansed = engine.GetValue(s.cleanseEngineFields[i].c_str());
        if (!cleansed && engine.GetError())
            return Fail(OVMSG_APP_CLEANSED_READ, {s.cleanseBCFields[i], EngineText(engine.GetError())});
        // An empty answer leaves the field as it was, so cleansing does not blank a value.
        if (!cleansed || !*cleansed) return 0;
        return SetFieldValue(s.cleanseBCFields[i].c_str(), cleansed, 0, 0);
    };
    if (s.cleanseType == kTypeAddress) {
        // An address is cleansed as a whole: every field handed over, one run, then every field
        // taken back.
        for (size_t i = 0; i < s.cleanseBCFields.size(); ++i)
            if (uint16_t status = handOver(i)) return status;
        // RequestClnsDDup marks cleansing only for a field in this list, so the list has a first
        // entry.
        if (uint16_t status = run(s.cleanseBCFields.front())) return status;
        for (size_t i = 0; i < s.cleanseBCFields.size(); ++i)
            if (uint16_t status = takeBack(i)) return status;
        // A changed primary address makes its owner be checked again.
        COVBusComp* parent = nullptr;
        GetParentBusComp(parent);
        if (auto* owner = dynamic_cast<COVBCBase*>(parent)) {
            std::string flag;
            ErrorLock lock(*this);
            if (FieldValue(GetLocalString(OVSTR_PRIMARY_FLAG_FIELD), flag) == 0 && flag == GetLocalString(OVSTR_FLAG_YES))
                owner->RequestClnsDDup(nullptr);
        }
        return 0;
    }
    // Names field by field: each run sees every field handed over so far.
    for (size_t i = 0; i < s.cleanseBCFields.size(); ++i) {
        if (uint16_t status = handOver(i)) return status;
        if (uint16_t status = run(s.cleanseBCFields[i])) return status;
        // Set back before the next field is handed over, so a later failure leaves the earlier
        // fields cleansed.
        if (uint16_t status = takeBack(i)) return status;
    }
    return 0;
}

// This record is described as record 1 and each other record with the same token as record 2, and
// the engine judges the pair. Each duplicate becomes a row of the results component, and a run
// that found one ends with a failure status, which RunClnsDDup passes on to the write step.
uint16_t COVBCBase::DeDuplicate() {
    COVClnsDDupState& s = *m_pClnsDDup;
    // Computed afresh, as cleansing may just have changed the values it is made of.
    if (uint16_t status = UpdateDeDupToken()) return status;
    std::string token;
    if (uint16_t status = FieldValue(kTokenField, token)) return status;
    if (token.empty()) return 0;
    if (!s.dedup) {
        s.dedup = std::make_unique<COVDeDupObject>();
        if (!s.dedup->Init(s.dedupCfgFile.c_str(), s.configDirectory.c_str(), s.engineDirectory.c_str())) {
            const std::string text = EngineText(s.dedup->GetError());
            s.dedup.reset();
            return Fail(OVMSG_APP_MATCH_START, {text});
        }
    }
    if (!s.compare) {
        COVBusComp* made = nullptr;
        m_pModel->ConstructBusComp(m_pSqlBCDef, m_pBusObj, made, 0, nullptr);
        if (!made) {
            if (m_pBusObj && m_pBusObj->HasErrorMsg()) return SetStatus(m_pBusObj->GetErrorCode(), m_pBusObj);
            return Fail(OVMSG_APP_CHILD_NOT_MADE, {m_strName});
        }
        // Kept in the state before its fields are activated, so the state's destructor releases it
        // even if a step below fails. DoDeDuplicate uses it too.
        s.compare = made;
        COVBusComp& compare = *s.compare;
        if (uint16_t status = compare.DeactivateFields()) return SetStatus(status, &compare);
        if (uint16_t status = compare.ActivateField(kTokenField, "", "")) return SetStatus(status, &compare);
        for (const std::string& field : s.dedupBCFields)
            if (uint16_t status = compare.ActivateField(field, "", "")) return SetStatus(status, &compare);
    }
    COVBusComp& compare = *s.compare;
    COVDeDupObject& dedup = *s.dedup;
    std::string id;
    if (uint16_t status = GetIdValue(id)) return status;
    // One record described from a component's current record.
    auto describe = [&](COVBusComp& from, int record) -> uint16_t {
        // Record 1 is set once and stays for the whole loop; record 2 is set anew for each
        // candidate.
        if (record == 1) dedup.BeginSetValue1(); else dedup.BeginSetValue2();
        for (size_t i = 0; i < s.dedupBCFields.size(); ++i) {
            std::string value;
            if (uint16_t status = from.FieldValue(s.dedupBCFields[i], value)) return SetStatus(status, &from);
            const char* engineField = s.dedupEngineFields[i].c_str();
            if (!(record == 1 ? dedup.SetValue1(engineField, value.c_str()) : dedup.SetValue2(engineField, value.c_str())))
                return Fail(OVMSG_APP_MATCH_VALUE, {s.dedupBCFields[i], EngineText(dedup.GetError())});
        }
        if (record == 1) dedup.EndSetValue1(); else dedup.EndSetValue2();
        return 0;
    };
    if (uint16_t status = describe(*this, 1)) return status;
    // The comparison query: every other record of the same token, the values as field data.
    if (m_nViewMode != 4)
        if (uint16_t status = compare.SetViewMode(3, 0)) return SetStatus(status, &compare);
    if (uint16_t status = compare.SetSearchSpec("")) return SetStatus(status, &compare);
    // The record may be stored already and would then match itself. This spec is an expression, so
    // the Id is quoted, as in <> "1-ABC"; the token below is passed as data, so characters in it
    // are not read as operators.
    if (uint16_t status = compare.SetSearchSpec(kIdField, "<> " + Quoted(id), 0, 0)) return SetStatus(status, &compare);
    if (uint16_t status = compare.SetSearchSpec(kTokenField, token, 1, 0)) return SetStatus(status, &compare);
    if (uint16_t status = compare.Execute(0, 0, 1)) return SetStatus(status, &compare);
    COVBusComp* results = nullptr;
    std::string requestId;
    uint16_t moved = compare.Home();
    while (moved == 0) {
        if (uint16_t status = describe(compare, 2)) return status;
        if (dedup.IsDuplicate()) {
            if (!results) {
                // Fetched only at the first duplicate, so a run that finds none leaves the results
                // component untouched.
                if (uint16_t status = m_pBusObj->GetBusComp(s.resultsBC.c_str(), results)) return SetStatus(status, m_pBusObj);
                if (uint16_t status = results->SetSearchSpec("")) return SetStatus(status, results);
                // A search that no row is meant to meet, so the component drops earlier results
                // before the new rows are added; the message Home may leave for finding nothing is
                // cleared below.
                if (uint16_t status = results->SetNamedSearch(kResultsSearch, "[Id] = \"Query No Rows\"", 0))
                    return SetStatus(status, results);
                if (uint16_t status = results->Execute(0, 0, 0)) return SetStatus(status, results);
                results->Home();
                results->ClearErrorMsg();
                if (uint16_t status = results->NewRecord(0)) return SetStatus(status, results);
                // The first row's Id serves as the request Id of all rows: three duplicates stored
                // as R1, R2 and R3 all carry Request Id R1.
                if (uint16_t status = results->GetIdValue(requestId)) return SetStatus(status, results);
            } else if (uint16_t status = results->NewRecord(0)) {
                return SetStatus(status, results);
            }
            std::string dupId;
            if (uint16_t status = compare.GetIdValue(dupId)) return SetStatus(status, &compare);
            // The score belongs to the pair just judged, so it is read before record 2 is set
            // again.
            const std::pair<const char*, std::string> values[] = {{"Request Id", requestId},
                                                                  {"Object Name", FirstChars(m_strName, kObjectNameChars)},
                                                                  {"Object Id", id},
                                                                  {"Dup Object Id", dupId},
                                                                  {"Total Score", EngineText(dedup.GetScore())}};
            for (const auto& [field, value] : values)
                if (uint16_t status = results->SetFieldValue(field, value.c_str(), 0, 0)) return SetStatus(status, results);
            if (uint16_t status = results->WriteRecord()) return SetStatus(status, results);
        }
        moved = compare.NextRecord();
    }
    // Running out of rows ends the loop normally; any other status is a real error.
    if (moved != OVMSG_NO_ACTIVE_ROW && moved != OVMSG_NO_NEXT_ROW) return SetStatus(moved, &compare);
    compare.ClearErrorMsg();
    if (!results) return 0;
    // Replaces the empty-result search under the same name, so the component now holds just this
    // run's rows.
    if (uint16_t status = results->SetNamedSearch(kResultsSearch, "[Request Id] = " + Quoted(requestId), 0))
        return SetStatus(status, results);
    if (uint16_t status = results->Execute(0, 0, 0)) return SetStatus(status, results);
    results->Home();
    return Fail(s.cleanseType == kTypeContact ? OVMSG_APP_DUPLICATE_CONTACTS : OVMSG_APP_DUPLICATE_ACCOUNTS);
}

// Takes the existing record with this Id in place of the one being entered. It needs the
// comparison component, so DeDuplicate must have run before; without that or an Id the answer is
// 65535.
uint16_t COVBCBase::DoDeDuplicate(const std::string& id) {
    COVClnsDDupState& s = *m_pClnsDDup;
    if (!s.compare || id.empty()) return 65535;
    COVBusComp& compare = *s.compare;
    // DeDuplicate may have left the comparison in view mode 3; the chosen record must be found in
    // this component's own mode.
    if (m_nViewMode != 4)
        if (uint16_t status = compare.SetViewMode(static_cast<uint16_t>(m_nViewMode), 0)) return SetStatus(status, &compare);
    auto queryById = [&](COVBusComp& bc) -> uint16_t {
        if (uint16_t status = bc.SetSearchSpec("")) return status;
        if (uint16_t status = bc.SetSearchSpec(kIdField, id, 1, 0)) return status;
        if (uint16_t status = bc.Execute(0, 0, 0)) return status;
        bc.Home();
        return 0;
    };
    if (uint16_t status = queryById(compare)) return SetStatus(status, &compare);
    // Tested before the undo, so a record not visible in this mode is refused with the entered one
    // still intact.
    if (compare.CheckActiveRow()) {
        compare.ClearErrorMsg();
        return Fail(OVMSG_APP_DUPLICATE_NOT_VISIBLE);
    }
    // The entered record is given up before this component is queried for the existing one.
    if (uint16_t status = UndoRecord(0)) return status;
    if (uint16_t status = queryById(*this)) return status;
    return SetStatus(0, nullptr);
}

// --- COVBCDeDupResult --------------------------------------------------------------------------------------

int COVBCDeDupResult::CanInvokeMethod(const char* name) {
    if (name && (ov::EqualsNoCase(name, "DeDuplicate") || ov::EqualsNoCase(name, "Reset"))) return 1;
    return COVBusComp::CanInvokeMethod(name);
}

uint16_t COVBCDeDupResult::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    // Both methods succeed without doing anything at this level, and the base is not asked about
    // them, matching what CanInvokeMethod accepts.
    if (name && (ov::EqualsNoCase(name, "DeDuplicate") || ov::EqualsNoCase(name, "Reset"))) return 0;
    return COVBusComp::DoInvokeMethod(name, args, result);
}
