// Pick lists: the pick list component of a field (made once, kept by the field, prepared each
// time it is handed out), the copy of the chosen row into the component it serves through the
// field's pick maps, clearing a pick, and the validation of a value typed into a field of a
// bounded pick list.
#include <memory>
#include <string>

#include "common/string_utils.h"
#include "common/udf_applet.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "objmgr/buscomp/undo.h"

namespace {

using omguard::ErrorLock;
using omguard::LongOp;

// The language search is set again at each full preparation of the list, while the active flag
// search is set once, when the list is made. Both must therefore outlive the SetSearchSpec("") in
// PreparePickList.
constexpr const char* kTranslatedSearch = "Translatable Pick List Language Search";
constexpr const char* kActiveFlagSearch = "Pick List Active Field Flag Search";

// Whether one of the fields has a value in the component's current record.
bool AnyHasValue(COVBusComp& bc, const CStringArray& fields) {
    // A field that cannot be read counts as empty, and its error is cleared below. An empty list
    // gives false, so a pick map without m_updOnlyIfNull is not held back by this check.
    for (const std::string& name : fields) {
        std::string value;
        if (bc.FieldValue(name, value) == 0 && !value.empty()) return true;
    }
    bc.ClearErrorMsg();
    return false;
}

// Whether the target's field lies on a table other than table that the target's definition joins
// through a field of its own base table.
bool OnTableJoinedFromBase(const COVBusComp& target, const std::string& fieldName, const std::string& table) {
    // The table name a field carries serves as the key for finding the join; the table to compare
    // is the one named by the join itself. When a lookup fails, the answer is false.
    const COVSqlBCDef* def = target.GetSqlBCDef();
    COVSqlFieldDef* field = nullptr;
    COVJoinDef* join = nullptr;
    if (!def || !def->GetSqlFieldDef(fieldName, field) || field->m_tableName == def->m_tableName ||
        !def->GetJoinDef(field->m_tableName, join) || join->m_tableName == table || join->m_sourceFields.empty())
        return false;
    COVSqlFieldDef* source = nullptr;
    // Just the join's first source field decides whether it starts from the base table.
    return def->GetSqlFieldDef(join->m_sourceFields.front(), source) && source->m_tableName == def->m_tableName;
}

// The master field a group's field shows, through the group's multi-value link.
bool MasterFieldOf(const COVMVLinkDef* link, const std::string& field, std::string& masterField) {
    if (!link) return false;
    for (const auto& [dest, master] : link->m_parentChildFields)
        if (dest == field) {
            masterField = master;
            return true;
        }
    return false;
}

}  // namespace

// --- The pick list of a field ---------------------------------------------------------------------------------

int COVBusComp::HasPickList(const char* fieldName) {
    const std::string name = fieldName ? fieldName : "";
    std::string masterField;
    COVBusComp* owner = this;
    // A field of a group that shows a master field takes its pick list from the master's
    // definition. This must match the choice GetPickList makes, as ValidatePickValue asks here
    // first.
    if (m_nType == 2 && m_pMaster && m_pMaster != this && MasterFieldOf(m_pMVLinkDef, name, masterField)) owner = m_pMaster;
    else masterField = name;
    COVSqlFieldDef* def = nullptr;
    if (owner->m_pSqlBCDef->ValidateSqlFieldDef(masterField, def) || !def) {
        // An unknown field means no pick list, so the error of the lookup is not left behind.
        owner->m_pSqlBCDef->ClearErrorMsg();
        return 0;
    }
    return def->m_pickListName.empty() ? 0 : 1;
}

// Finds the field's definition, takes the component kept by the field or makes one, then prepares
// it for the current record. A status of 0 with pick still null means that the field has no pick
// list, so callers must test both. The pointer is handed out on the last step, and a failure on
// the way leaves it null.
uint16_t COVBusComp::GetPickList(const char* fieldName, COVBusComp*& pick) {
    pick = nullptr;
    const std::string name = fieldName ? fieldName : "";
    COVField* field = nullptr;
    if (uint16_t status = ValidateFieldDef(name, field)) return status;
    COVSqlFieldDef* def = nullptr;
    int translate = 0;
    std::string masterField;
    if (m_nType == 2 && m_pMaster && m_pMaster != this && MasterFieldOf(m_pMVLinkDef, name, masterField)) {
        if (uint16_t status = m_pMaster->m_pSqlBCDef->ValidateSqlFieldDef(masterField, def))
            return SetStatus(status, m_pMaster->m_pSqlBCDef);
        // The pick maps found this way name the master's fields, and CopyPickMapDefs has to turn
        // them into the group's.
        translate = 1;
    } else if (uint16_t status = m_pSqlBCDef->ValidateSqlFieldDef(name, def)) {
        return SetStatus(status, m_pSqlBCDef);
    }

    COVBusComp* made = nullptr;
    field->GetPickListBusComp(made);
    if (!made) {
        if (def->m_pickListName.empty()) return SetStatus(0, nullptr);
        COVPickListDef* pickDef = nullptr;
        if (!m_pModel->GetPickListDef(def->m_pickListName, pickDef) || !pickDef)
            return Fail(OVMSG_PICK_LIST_MISSING, {def->m_pickListName});
        COVSqlBCDef* pickBCDef = nullptr;
        if (uint16_t status = m_pModel->GetSqlBCDef(pickDef->m_busCompName, pickBCDef, 1, 0))
            return SetStatus(status, m_pModel);
        m_pModel->ConstructBusComp(pickBCDef, m_pBusObj, made, 1, nullptr);
        if (!made) return Fail(OVMSG_PICK_BC_NOT_MADE, {pickDef->m_busCompName, name, m_strName});
        // PreparePickList reads m_pPickListDef without a check, so it must be set before the
        // component is kept by the field.
        made->m_pPickListDef = pickDef;
        made->m_strPickTargetField = name;
        uint16_t status = SetPickLanguageSearch(made, def);
        if (!status && !pickBCDef->m_activeFlagField.empty()) {
            const std::string flag = SearchFieldRef(pickBCDef->m_activeFlagField);
            // Rows without a flag value count as active; just those with another value than Y are
            // left out.
            status = made->SqlSetNamedSearch(kActiveFlagSearch, (flag + " = 'Y' OR " + flag + " IS NULL").c_str(), 1);
        }
        // Each step runs if the ones before it succeeded, so a failure in any of them ends in the
        // single cleanup below.
        if (!status) status = CopyPickMapDefs(def, made, translate);
        if (status) {
            // The error is taken from made, so this has to come before Release. The field has not
            // been given the component yet, and the next call starts over.
            SetStatus(status, made);
            made->Release();
            return status;
        }
        const std::string idText = GetLocalString(OVSTR_ID_FIELD);
        // Remembers which target field takes the row's id, so that PickCurrentRow and PickNoRow
        // can write it first. If several maps copy the id, the last one counts.
        for (COVPickMapDef* map : made->m_arrPickMaps)
            if (!map->m_constrain && map->m_pickField == idText) made->m_strPickIdField = map->m_field;
        field->SetPickListBusComp(made);
    }
    if (uint16_t status = PreparePickList(made, def)) return status;
    // The constraint may have changed with the record, so rows from an earlier use must not pass
    // for current.
    made->SetExecuted(0);
    if (uint16_t status = OnGetPickList(made)) return status;
    pick = made;
    ClearErrorMsg();
    return 0;
}

uint16_t COVBusComp::SetPickLanguageSearch(COVBusComp* pick, const COVSqlFieldDef* def) {
    const std::string& languageField = pick->m_pSqlBCDef->m_transLangField;
    // Without a translated list or a language field there is no condition to set, which is not a
    // failure.
    if (!def->m_bTransPickList || languageField.empty()) return 0;
    std::string language = m_pModel->GetLovLanguage();
    AddQuotes(language, '"');
    return pick->SqlSetNamedSearch(kTranslatedSearch, (SearchFieldRef(languageField) + " = " + language).c_str(), 1);
}

uint16_t COVBusComp::PreparePickList(COVBusComp* pick, const COVSqlFieldDef* def) {
    // Set ahead of the early return below, since picking writes into m_pMaster and
    // ValidatePickValue reads m_bBounded in that case too.
    pick->m_pMaster = this;
    const COVPickListDef* pickDef = pick->m_pPickListDef;
    pick->m_bBounded = pickDef->m_bounded;
    if (pick->m_nPickListLockState) {
        // Validation left the list on the value it could not settle; shown as it is once.
        pick->m_nPickListLockState = 0;
        return 0;
    }
    auto fromPick = [&](uint16_t status) { return SetStatus(status, pick); };
    // The active fields are built anew from the maps that copy a value, so none is left from an
    // earlier use.
    if (uint16_t status = pick->SqlDeactivateFields()) return fromPick(status);
    for (COVPickMapDef* map : pick->m_arrPickMaps)
        if (!map->m_constrain && !map->m_pickField.empty())
            if (uint16_t status = pick->SqlActivateField(map->m_pickField.c_str())) return fromPick(status);
    if (uint16_t status = pick->SetSearchSpec("")) return fromPick(status);
    // The session's language may have changed since the list was made.
    if (uint16_t status = SetPickLanguageSearch(pick, def)) return fromPick(status);

    // The constraint: the list's own search, its type, and the constraining maps' values.
    std::string text = pickDef->m_searchSpec;
    // The first condition of a group puts the text so far in brackets, which keeps an OR in it
    // from mixing with the AND. The type and the maps each have their own first flag: a search S,
    // a type T and two map conditions C and D give ((S) AND T) AND C AND D. With no search and no
    // type, C stands alone without brackets.
    auto addCondition = [&](const std::string& condition, bool& first) {
        if (first && !text.empty())
            text = "(" + text + ") AND " + condition;
        else if (text.empty())
            text = condition;
        else
            text += " AND " + condition;
        first = false;
    };
    bool firstType = true;
    if (!pickDef->m_typeField.empty() && !pickDef->m_typeValue.empty()) {
        std::string type = pickDef->m_typeValue;
        // Rewrites the value in place into the form a search expression takes; a value that cannot
        // be expressed stops the preparation.
        if (!FieldDataToSearch(type)) return Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE);
        addCondition(SearchFieldRef(pickDef->m_typeField) + " = " + type, firstType);
    }
    // In query state there is no record whose values could constrain the list, so just its own
    // search and type apply.
    if (!m_bQueryState) {
        bool first = true;
        for (COVPickMapDef* map : pick->m_arrPickMaps) {
            if (!map->m_constrain) continue;
            std::string value;
            if (uint16_t status = FieldValue(map->m_field, value)) return status;
            // An empty constraining value is dropped if the fields in m_updOnlyIfNull are empty
            // too, so the list stays open. PickCurrentRow will then copy this map's value back
            // into the target, which is why its pick field is activated here.
            if (value.empty() && !map->m_updOnlyIfNull.empty() && !AnyHasValue(*this, map->m_updOnlyIfNull)) {
                if (uint16_t status = pick->SqlActivateField(map->m_pickField.c_str())) return fromPick(status);
                continue;
            }
            if (!FieldDataToSearch(value)) return Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE);
            std::string condition = SearchFieldRef(map->m_pickField) + " = " + value;
            // For a multi-valued field the condition is wrapped in EXISTS, so one matching value
            // among the row's values is enough.
            COVField* pickField = nullptr;
            if (pick->GetFieldDef(map->m_pickField, pickField) && pickField->IsMultiValued())
                condition = " EXISTS (" + condition + ")";
            addCondition(condition, first);
        }
    }
    // Set even when the text is empty, so that a constraint from an earlier record does not stay
    // in force.
    if (uint16_t status = pick->SqlSetNamedSearch(GetLocalString(OVSTR_PICK_CONSTRAINT_SEARCH).c_str(), text.c_str(), 1))
        return fromPick(status);
    if (!pickDef->m_sortSpec.empty())
        if (uint16_t status = pick->SetSortSpec(pickDef->m_sortSpec, 1)) return fromPick(status);
    return 0;
}

uint16_t COVBusComp::CopyPickMapDefs(COVSqlFieldDef* def, COVBusComp* pick, int translate) {
    COVPickMapDef* map = nullptr;
    int index = 0;
    for (int more = def->EnumPickMapDefs(1, map, index); more; more = def->EnumPickMapDefs(0, map, index)) {
        // The definition is shared, and the names may be rewritten below, so the list gets its own
        // copy. Until release hands it to m_arrPickMaps, the unique_ptr frees it if a return comes
        // first.
        auto copy = std::make_unique<COVPickMapDef>(map);
        if (translate) {
            // Checks the name against the master. If it is a multi-valued field there, the
            // definition's m_colName replaces it; other names stay as they are.
            auto toGroupField = [&](std::string& name) -> uint16_t {
                COVField* masterField = nullptr;
                if (uint16_t status = m_pMaster->ValidateFieldDef(name, masterField)) return SetStatus(status, m_pMaster);
                if (masterField->GetSqlField() && masterField->GetSqlField()->GetDef()->m_bMultiValued)
                    name = masterField->GetSqlField()->GetDef()->m_colName;
                return 0;
            };
            if (uint16_t status = toGroupField(copy->m_field)) return status;
            // The condition fields need the same translation, because AnyHasValue looks them up in
            // the group's record.
            for (std::string& name : copy->m_updOnlyIfNull)
                if (uint16_t status = toGroupField(name)) return status;
        }
        pick->m_arrPickMaps.push_back(copy.release());
    }
    return 0;
}

// A nonzero first starts at 0, and later calls step on from index, which the caller must leave
// unchanged. Past the end, map is null and the result 0.
int COVBusComp::EnumPickMapDefs(int first, COVPickMapDef*& map, int& index) const {
    index = first ? 0 : index + 1;
    map = index >= 0 && index < static_cast<int>(m_arrPickMaps.size()) ? m_arrPickMaps[static_cast<size_t>(index)] : nullptr;
    return map ? 1 : 0;
}

// Accepts the list as it is. GetPickList hands nothing out if this returns a status other than 0.
uint16_t COVBusComp::OnGetPickList(COVBusComp*) { return 0; }

uint16_t COVBusComp::FillPickListRecord() {
    COVBusComp* target = m_pMaster;
    // Without a pick list definition or a separate target there is nothing to fill in, and that
    // counts as success.
    if (!m_pPickListDef || !target || target == this) return 0;
    // For a list with a type, the type is the one value written; the constraining maps are not
    // used.
    if (!m_pPickListDef->m_typeField.empty() && !m_pPickListDef->m_typeValue.empty())
        return SetFieldValue(m_pPickListDef->m_typeField.c_str(), m_pPickListDef->m_typeValue.c_str(), 1, 0);
    const int notifyWasOn = IsNotifyEnabled();
    // Turned off for the whole fill and turned on again at the end just if it was on before, so a
    // caller that had it off keeps it off.
    if (notifyWasOn) DisableNotify();
    int constraining = 0;
    for (COVPickMapDef* map : m_arrPickMaps) constraining += map->m_constrain ? 1 : 0;
    uint16_t status = 0;
    for (COVPickMapDef* map : m_arrPickMaps) {
        if (!map->m_constrain) continue;
        std::string value;
        // From here errors leave by break and not by return, so that the switch below is still
        // restored.
        if ((status = target->FieldValue(map->m_field, value))) {
            SetStatus(status, target);
            break;
        }
        status = SetFieldValue(map->m_pickField.c_str(), value.c_str(), 0, 0);
        // A refusal stands if there is one constraining map. With two or more, the value is
        // written again with the third argument 1, and the status of that second try counts.
        if ((status == OVMSG_PICK_VALUE_UNMATCHED || status == OVMSG_FIELD_READ_ONLY) && constraining > 1)
            status = SetFieldValue(map->m_pickField.c_str(), value.c_str(), 1, 0);
        if (status) break;
    }
    if (notifyWasOn) EnableNotify();
    return status;
}

uint16_t COVBusComp::CheckSpecialPickValue(std::string&, int& special) {
    // No value is special here. If special came back nonzero, ValidatePickValue would stop without
    // an error and with handled 0.
    special = 0;
    return 0;
}

// --- Picking ----------------------------------------------------------------------------------------------------

uint16_t COVBusComp::PickCurrentRow() {
    // Runs on the pick list's component; m_pMaster is the one written to. If the target is in
    // query state, the row becomes search criteria. Otherwise it is copied into the target's
    // current record, as one undo step.
    COVBusComp* target = m_pMaster;
    if (m_nType != 1 || !target || target == this) return OVSTAT_NOT_SUPPORTED;
    if (target->IsInQueryState()) {
        // The chosen row becomes part of the target's query.
        for (COVPickMapDef* map : m_arrPickMaps) {
            if (map->m_constrain) continue;
            // A map counts as a key if it copies the id or one of the primary key fields. Apart
            // from keys, just the field picked for goes into the query.
            bool key = map->m_pickField == GetLocalString(OVSTR_ID_FIELD);
            COVSqlField* keyField = nullptr;
            for (int more = SqlEnumPrimeKeyFields(1, 0, keyField); more && !key; more = SqlEnumPrimeKeyFields(0, 0, keyField))
                key = keyField->GetDef()->m_fieldName == map->m_pickField;
            ClearErrorMsg();
            if (map->m_field != m_strPickTargetField && !key) continue;
            // A joined copy of the row's key: the join's own source field is searched already.
            if (map->m_field != m_strPickTargetField &&
                OnTableJoinedFromBase(*target, map->m_field, m_pSqlBCDef->m_tableName))
                continue;
            std::string value;
            if (!map->m_pickField.empty() && FieldValue(map->m_pickField, value)) return Fail(OVMSG_PICK_COPY_FAILED);
            COVField* targetField = nullptr;
            // The condition does the conversion too: FieldDataToSearch rewrites value in place,
            // and is reached for text-based fields alone. Other types go into the query as they
            // were read.
            if (target->GetFieldDef(map->m_field, targetField) && targetField->GetSqlField() &&
                targetField->GetSqlField()->GetDef()->IsTextBased() && !FieldDataToSearch(value))
                return Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE);
            if (uint16_t status = target->SetSearchSpec(map->m_field, value, 0, 0)) return SetStatus(status, target);
        }
        return SetStatus(0, nullptr);
    }
    if (uint16_t status = target->CheckActiveRow()) return SetStatus(status, target);
    // A return before Commit leaves the recording uncommitted, so it must stay the last step after
    // all fields are written.
    COVUndoRecording undo(*this, [&] { return new COVUndoAction(GetLocalString(OVSTR_UNDO_PICK), target, m_strPickTargetField); });

    // While the values are written, the target's m_arrPickFields names the fields this pick fills.
    // The destructor empties it on every way out, so it cannot outlast the pick.
    struct PickFields {
        CStringArray& list;
        ~PickFields() { list.clear(); }
    } pickFields{target->m_arrPickFields};
    pickFields.list.clear();
    // The maps to copy are chosen before anything is written. If one map fills City and another
    // may write just while City is empty, a single pass would skip the second because of the value
    // the first had just put there.
    std::vector<COVPickMapDef*> written;
    for (COVPickMapDef* map : m_arrPickMaps) {
        std::string value;
        if (!map->m_pickField.empty()) FieldValue(map->m_pickField, value);
        // With m_pmFlag4 set, an empty value does not overwrite what the target has.
        if (map->m_pmFlag4 && value.empty()) continue;
        if (AnyHasValue(*target, map->m_updOnlyIfNull)) continue;
        // A constraining map without m_updOnlyIfNull serves just to narrow the list; its target
        // field is where the value came from.
        if (map->m_constrain && map->m_updOnlyIfNull.empty()) continue;
        written.push_back(map);
        pickFields.list.push_back(map->m_field);
    }
    ClearErrorMsg();
    // The id goes in ahead of the other fields, and without the m_updOnlyIfNull check that the
    // maps go through.
    if (!m_strPickIdField.empty()) {
        std::string id;
        uint16_t status = GetIdValue(id);
        if (!status) status = target->SetFieldValue(m_strPickIdField.c_str(), id.c_str(), 1, 0);
        // A refusal by a script is tolerated here and in the loop below, so the remaining fields
        // are still copied. Other errors end the pick.
        if (status && status != OVMSG_SCRIPT_REFUSED) {
            SetStatus(status, target);
            return Fail(OVMSG_PICK_COPY_FAILED);
        }
    }
    for (COVPickMapDef* map : written) {
        // A map without a pick field writes an empty value, which clears its target field.
        std::string value;
        if (!map->m_pickField.empty())
            if (uint16_t status = FieldValue(map->m_pickField, value)) {
                (void)status;
                return Fail(OVMSG_PICK_COPY_FAILED);
            }
        COVField* targetField = nullptr;
        // A calculated field has no value of its own to store, so a constraint on one is passed
        // over.
        if (map->m_constrain && target->GetFieldDef(map->m_field, targetField) && targetField->IsCalculated()) continue;
        uint16_t status = target->SetFieldValue(map->m_field.c_str(), value.c_str(), 1, 0);
        if (status && status != OVMSG_SCRIPT_REFUSED) return SetStatus(status, target);
    }
    undo.Commit();
    return SetStatus(0, nullptr);
}

// The counterpart of PickCurrentRow: empties the fields a pick would fill, the id first, as one
// undo step. A refusal by a script is not tolerated here but ends the method with its status.
uint16_t COVBusComp::PickNoRow() {
    COVBusComp* target = m_pMaster;
    if (m_nType != 1 || !target || target == this) return OVSTAT_NOT_SUPPORTED;
    if (uint16_t status = target->CheckActiveRow()) return SetStatus(status, target);
    COVUndoRecording undo(*this, [&] { return new COVUndoAction(GetLocalString(OVSTR_UNDO_PICK), target, m_strPickTargetField); });
    if (!m_strPickIdField.empty())
        if (uint16_t status = target->SetFieldValue(m_strPickIdField.c_str(), "", 1, 0)) return SetStatus(status, target);
    for (COVPickMapDef* map : m_arrPickMaps) {
        // Constraining maps keep their values, since these belong to the target's own data, and so
        // do maps that would not copy an empty value.
        if (map->m_constrain || map->m_pmFlag4) continue;
        // Checked as the loop goes, so a field emptied by an earlier map counts as empty for a
        // later one, and the order of the maps matters.
        if (AnyHasValue(*target, map->m_updOnlyIfNull)) continue;
        if (uint16_t status = target->SetFieldValue(map->m_field.c_str(), "", 1, 0)) return SetStatus(status, target);
    }
    undo.Commit();
    return SetStatus(0, nullptr);
}

// --- A typed value --------------------------------------------------------------------------------------------------

uint16_t COVBusComp::ValidatePickValue(const std::string& fieldName, std::string& value, int& handled) {
    // With status 0, handled tells who stores the value: 1 means that the pick has written the
    // field, 0 leaves it to the caller. The value is tried as a synonym, as an exact match and
    // then as a prefix; the first single match is picked.
    handled = 0;
    if (!HasPickList(fieldName.c_str())) return 0;
    COVBusComp* pick = nullptr;
    if (uint16_t status = GetPickList(fieldName.c_str(), pick)) return status;
    // An unbounded list merely offers values, so one that is not in it is accepted.
    if (!pick || !pick->m_bBounded) return 0;
    int special = 0;
    if (uint16_t status = pick->CheckSpecialPickValue(value, special)) return SetStatus(status, pick);
    if (special) return 0;
    // Begun after the quick exits, so that just a real search counts as a long operation.
    LongOp longOp(*this);
    auto fromPick = [&](uint16_t status) { return status ? SetStatus(status, pick) : 0; };
    auto pickRow = [&]() -> uint16_t {
        const uint16_t status = pick->PickCurrentRow();
        if (!status) handled = 1;
        return fromPick(status);
    };

    if (!value.empty() && !pick->m_pSqlBCDef->m_synonymField.empty()) {
        // The value as field data: FindBySynonym makes the literal.
        int found = 0;
        // A failed synonym search is not final: its error is cleared and the ordinary search goes
        // on.
        if (pick->FindBySynonym(value, found) == 0 && found) {
            handled = 1;
            return fromPick(pick->PickCurrentRow());
        }
        pick->ClearErrorMsg();
    }
    // Clearing the field also clears the others filled by the pick, so no part of the old row
    // remains.
    if (value.empty()) {
        const uint16_t status = pick->PickNoRow();
        if (!status) handled = 1;
        return fromPick(status);
    }

    // The list's field that feeds fieldName; the searches below compare the typed value with it.
    std::string pickField;
    for (COVPickMapDef* map : pick->m_arrPickMaps)
        if (!map->m_constrain && map->m_field == fieldName) pickField = map->m_pickField;
    // Two forms are needed: SetSearchSpec takes the converted literal, while SqlSetLocateSpec
    // takes the value as typed.
    std::string literal = value;
    if (!FieldDataToSearch(literal)) return Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE);

    bool found = false;
    bool ambiguous = false;
    if (pick->m_pPickListDef->m_findByQuery) {
        if (uint16_t status = pick->SetSearchSpec(pickField, literal, 0, 0)) return fromPick(status);
        if (uint16_t status = pick->Execute(0, 0, 0)) return fromPick(status);
        found = pick->Home() == 0 && pick->HasCurrentRecord();
        if (found) {
            // A second row makes the match ambiguous. If there is none, Home goes back to the
            // match, because PickCurrentRow copies whichever row is current.
            ambiguous = pick->NextRecord() == 0;
            if (!ambiguous) pick->Home();
        }
    } else {
        if (uint16_t status = pick->Execute(0, 0, 0)) return fromPick(status);
        pick->SqlClearLocateSpec();
        if (uint16_t status = pick->SqlSetLocateSpec(pickField.c_str(), value.c_str())) return fromPick(status);
        found = pick->Locate() == 0 && pick->HasCurrentRecord();
        if (found) {
            ambiguous = pick->LocateNext() == 0;
            // With several matches the list is narrowed to them for the user to choose from. With
            // one, Locate returns to it after the attempt to move on.
            if (ambiguous)
                pick->SetSearchSpec(pickField, literal, 0, 0);
            else
                pick->Locate();
        }
    }
    // Running out of rows is the expected end of the checks above, so its message is dropped.
    pick->ClearErrorMsg();
    if (found && !ambiguous) return pickRow();

    // With Germany as the one entry that begins so, typing Ger picks it; with Gerona in the list
    // too, the value is ambiguous. In import mode a value has to match in full.
    if (!found && !m_bImportMode) {
        // A prefix: the value's own wildcards and backslashes stay literal, one wildcard is added.
        std::string prefix = value;
        if (!FieldDataToPrefixSearch(prefix, GetLocalString(OVSTR_SEARCH_WILDCARD)))
            return Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE);
        if (uint16_t status = pick->SetSearchSpec(pickField, prefix, 0, 0)) return fromPick(status);
        if (uint16_t status = pick->Execute(0, 0, 0)) return fromPick(status);
        const uint16_t home = pick->Home();
        if (home == 0 && pick->HasCurrentRecord()) {
            found = true;
            ambiguous = pick->NextRecord() == 0;
            pick->ClearErrorMsg();
            if (!ambiguous) {
                pick->Home();
                return pickRow();
            }
        } else if (home && !IsEndOfRows(home)) {
            // Reaching the end of the rows just means that no entry begins with the value. Other
            // errors are real and go to the caller.
            return fromPick(home);
        }
        pick->ClearErrorMsg();
    }
    if (!found) {
        // Takes the value's search off again, so the list shows the entries its constraint allows
        // and not an empty result.
        pick->SetSearchSpec(pickField, "", 0, 0);
        if (pick->CanInsert(1)) {
            // If the list accepts new rows, the typed value and the field it belongs to are kept
            // with it, marked as pending.
            pick->m_bAutoInsertPending = 1;
            pick->m_strAutoInsertField = pickField;
            pick->m_strAutoInsertValue = value;
        }
        pick->ClearErrorMsg();
    }
    // Reached with no match or with several. The lock makes the next PreparePickList return early
    // once, so the search left here survives until the list is shown. After that the list is
    // prepared as usual.
    pick->m_nPickListLockState = 1;
    return Fail(OVMSG_PICK_VALUE_UNMATCHED);
}
