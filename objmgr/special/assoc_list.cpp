// The association list of a many-to-many group.
#include "objmgr/special/assoc_list.h"

#include "common/string_utils.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/om_messages.h"
#include "objmgr/buscomp/undo.h"

namespace {
constexpr uint16_t kFlagDataType = 8;  // boolean
// Between the flag's part and the rest of a whole search.
constexpr std::string_view kAndRest = " AND ";
}

// The SQL object belongs to the master, so the pointer is dropped here and not deleted.
COVAssocList::~COVAssocList() {
    m_pSqlObj = nullptr;
    ClearBusObj();
}

// The name is looked up as a local string on each call, so comparisons with it go through this
// method and not through a constant.
std::string COVAssocList::FlagFieldName() const { return GetLocalString(OVSTR_ASSOC_FLAG_FIELD); }

// Sets up by hand what the list needs and borrows the master's association object; the SQL object
// passed in is ignored. A failure to get that object is reported with the master as its source,
// before any field is made.
uint16_t COVAssocList::SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj*) {
    m_pSqlBCDef = def;
    m_strName = def->m_name;
    m_nType = kind;
    m_pBusObj = busObj;
    m_pModel = m_pAssocMaster->GetModel();
    COVSqlObj* assoc = nullptr;
    if (uint16_t status = m_pAssocMaster->SqlGetAssocObj(assoc)) return SetStatus(status, m_pAssocMaster);
    m_pSqlObj = assoc;
    m_bOwnsSqlObj = 0;
    COVSqlField* sqlField = nullptr;
    int position = 0;
    // The first argument is 1 to start the enumeration and 0 to go on with it; the loop makes one
    // list field for each SQL field, under the same name.
    for (int more = m_pSqlObj->EnumAllSqlFields(1, 0, sqlField, position); more;
         more = m_pSqlObj->EnumAllSqlFields(0, 0, sqlField, position))
        AddField(new COVField(sqlField->GetDef()->m_fieldName, this, sqlField));
    // The flag field has no SQL field behind it. Its value comes from FlagValue, by way of
    // SqlFieldValue, and it is read-only because it follows from the master's rows.
    auto* flag = new COVField(FlagFieldName(), this, nullptr);
    flag->SetDisplayName(GetLocalString(OVSTR_ASSOC_FLAG_DISPLAY));
    flag->SetDataType(kFlagDataType);
    flag->SetTextLen(1);
    flag->SetReadOnly(1);
    // The flag takes the index after the SQL fields: with five of them it gets index 5.
    flag->SetIndex(m_pSqlObj->GetNumSqlFields());
    AddField(flag);
    // Without child visibility the view mode is 3. With it the mode is 2 when no visibility link
    // is named and 0 when one is.
    const uint16_t mode = def->m_bChildVisibility ? (def->m_visMVLink.empty() ? 2 : 0) : 3;
    return SetViewMode(mode, 0);
}

// Reads the row's id and asks the master whether it holds that id. The answer is the local yes or
// no text, the same text that SkipUnmatched compares with the filter.
uint16_t COVAssocList::FlagValue(COVRecord* record, std::string& value) {
    value.clear();
    std::string id;
    if (uint16_t status = SqlGetIdValue(record, id)) return status;
    int found = 0;
    if (uint16_t status = m_pAssocMaster->HasIdValue(id, found)) return SetStatus(status, m_pAssocMaster);
    value = GetLocalString(found ? OVSTR_FLAG_YES : OVSTR_FLAG_NO);
    return 0;
}

uint16_t COVAssocList::SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) {
    // The flag has to be answered before the base is asked, as no SQL field stands behind it.
    if (FlagFieldName() == field) {
        if (uint16_t status = FlagValue(record, value)) return status;
        return SetStatus(0, nullptr);
    }
    return COVBusComp::SqlFieldValue(record, field, value);
}

// --- The flag filter -------------------------------------------------------------------------------------

void COVAssocList::SetFlagFilter(std::string value) {
    // A leading quote marks a search literal, which is turned into plain field text; other text is
    // kept as it came. The filter must hold plain text because it is compared directly with what
    // FlagValue returns.
    if (!value.empty() && value.front() == '"') SearchToFieldData(value);
    // Tested after the conversion, so a literal that leaves no text switches the filter off too.
    m_bAssocFilterSet = value.empty() ? 0 : 1;
    m_strAssocFilterValue = std::move(value);
}

// Splits a search that starts with the flag's comparison. If the literal "Y" is followed by " AND
// " and a further condition, the filter becomes Y and spec keeps just that condition. The spec is
// not touched until all the checks have passed.
bool COVAssocList::TakeFlagSearch(std::string& spec) {
    const std::string head = SearchFieldRef(FlagFieldName()) + " = ";
    if (spec.compare(0, head.size(), head) != 0 || spec.size() <= head.size() || spec[head.size()] != '"') return false;
    const char* cursor = spec.c_str() + head.size();
    std::string literal;
    // Reading the token moves the cursor past the literal, so rest starts right behind the closing
    // quote.
    GetNextToken(literal, cursor);
    const std::string_view rest(cursor);
    // A lone quote or a literal without its closing quote is not taken.
    if (literal.size() < 2 || literal.back() != '"') return false;
    // Behind the literal there may be nothing or " AND ". With another operator, such as OR, the
    // flag's part cannot be split off without changing the meaning, so the search is left whole.
    if (!rest.empty() && rest.substr(0, kAndRest.size()) != kAndRest) return false;
    SetFlagFilter(literal);
    spec = rest.empty() ? std::string() : std::string(rest.substr(kAndRest.size()));
    return true;
}

uint16_t COVAssocList::SqlSetSearchSpec(const char* field, const char* spec, int option) {
    // A search on the flag ends here. The base has no column for it and must not get it into its
    // SQL.
    if (field && FlagFieldName() == field) {
        SetFlagFilter(spec ? spec : "");
        return SetStatus(0, nullptr);
    }
    return COVBusComp::SqlSetSearchSpec(field, spec, option);
}

uint16_t COVAssocList::SqlSetSearchSpec(const char* spec) {
    // A whole search as the list gave it back: its flag's part sets the filter again.
    std::string rest = spec ? spec : "";
    // An empty search clears the filter as well. When the flag's part was the whole text, rest is
    // empty too, but the true result of TakeFlagSearch keeps the filter that was just set.
    if (!TakeFlagSearch(rest) && rest.empty()) SetFlagFilter("");
    return COVBusComp::SqlSetSearchSpec(rest.c_str());
}

uint16_t COVAssocList::SqlGetSearchSpec(const char* field, std::string& spec, int option) {
    if (field && FlagFieldName() == field) {
        spec = m_bAssocFilterSet ? m_strAssocFilterValue : std::string();
        return SetStatus(0, nullptr);
    }
    return COVBusComp::SqlGetSearchSpec(field, spec, option);
}

uint16_t COVAssocList::SqlGetSearchSpec(std::string& spec) {
    if (uint16_t status = COVBusComp::SqlGetSearchSpec(spec)) return status;
    if (!m_bAssocFilterSet) return 0;
    std::string value = m_strAssocFilterValue;
    // The filter is held as plain text and has to become a literal again before it can stand in a
    // search.
    if (!FieldDataToSearch(value)) return Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE);
    std::string filter = SearchFieldRef(FlagFieldName()) + " = " + value;
    // The flag's part goes first because TakeFlagSearch looks for it only at the front.
    spec = spec.empty() ? filter : filter + std::string(kAndRest) + spec;
    return 0;
}

// The caller has already made the first move and passes its status. The loop goes on from that row
// until a flag matches or a move or flag reading fails; when the rows run out, the base's own
// status is returned. With no filter set the status passes straight through.
uint16_t COVAssocList::SkipUnmatched(COVRecord* record, uint16_t status, bool forward) {
    while (!status && m_bAssocFilterSet) {
        std::string flag;
        if ((status = FlagValue(record, flag))) break;
        if (flag == m_strAssocFilterValue) break;
        // The base's moves are named explicitly: the overrides would start another skip inside
        // this one.
        status = forward ? COVBusComp::SqlNextRecord(record) : COVBusComp::SqlPriorRecord(record);
    }
    return status;
}

uint16_t COVAssocList::SqlHome(COVRecord* record) { return SkipUnmatched(record, COVBusComp::SqlHome(record), true); }

uint16_t COVAssocList::SqlNextRecord(COVRecord* record) {
    return SkipUnmatched(record, COVBusComp::SqlNextRecord(record), true);
}

uint16_t COVAssocList::SqlPriorRecord(COVRecord* record) {
    return SkipUnmatched(record, COVBusComp::SqlPriorRecord(record), false);
}

// From the last row the search for a match goes backward; from the first row, in SqlHome, it goes
// forward.
uint16_t COVAssocList::SqlEnd(COVRecord* record) { return SkipUnmatched(record, COVBusComp::SqlEnd(record), false); }

// --- Associating ---------------------------------------------------------------------------------------------

uint16_t COVAssocList::AssocCurrentRow(int before) {
    // A pending edit is written first, and if that fails nothing is associated.
    if (uint16_t status = WriteRecord()) return status;
    // An empty list is no error: there is just nothing to associate.
    if (!HasCurrentRecord()) return SetStatus(0, nullptr);
    // The active row comes from the row cache, so the list is positioned on it before the master
    // is asked to add the association.
    if (SqlPositionOnRec(m_arrRowCache[static_cast<size_t>(m_nActiveRow)]))
        return Fail(OVMSG_ASSOC_POSITION);
    if (uint16_t status = m_pAssocMaster->AddAssociation(before)) return SetStatus(status, m_pAssocMaster);
    // Of this row's fields the flag is the one that depends on the master's rows, so it alone is
    // announced.
    NotifyNewData(FlagFieldName().c_str());
    return SetStatus(0, nullptr);
}

uint16_t COVAssocList::AssocSelection(int before) {
    if (!m_bMultiSelect) return AssocCurrentRow(before);
    std::string currentId;
    if (uint16_t status = GetIdValue(currentId)) return status;
    // A multiple selection holding just the current row is turned back into a single one and takes
    // the simple path, without the undo action and the quiet phase below.
    if (!m_bInverseSelection && m_arrSelectedIds.size() == 1 && m_arrSelectedIds[0] == currentId) {
        m_bMultiSelect = 0;
        m_arrSelectedIds.clear();
        NotifySelModeChange(0);
        return AssocCurrentRow(before);
    }
    // One action around the associations, in the master's list.
    COVUndoRecording undo(*this, [&] { return new COVUndoAction(GetLocalString(OVSTR_UNDO_ASSOCIATE), m_pAssocMaster, ""); });
    // This can still return early because notifications have not been switched off yet.
    if (uint16_t status = WriteRecord()) return status;
    // The list and the master stay quiet while the rows are associated; each is told once after.
    const int listWasOn = IsNotifyEnabled();
    const int masterWasOn = m_pAssocMaster->IsNotifyEnabled();
    if (listWasOn) DisableNotify();
    if (masterWasOn) m_pAssocMaster->DisableNotify();
    // The lambda turns its early returns into one status, so the clean-up below runs after a
    // failure as well as after success.
    const uint16_t status = [&]() -> uint16_t {
        // Rows held back by the cursor size limit leave the count unknown: query again without
        // the limit, keeping the selection, so that every selected row is reached.
        long count = 0;
        if (!GetNumSelected(count) && HasDiscardedResults()) {
            int multiSelect = 0, inverse = 0;
            CStringArray kept;
            GetSelectionState(multiSelect, inverse, kept);
            if (uint16_t failed = Execute(0, 0, 1)) return failed;
            SetSelectionState(multiSelect, inverse, kept);
        }
        // Each selected record in turn; one associated already is passed over.
        CStringArray ids;
        std::string selected;
        // The ids are collected first, so the enumeration is over before PositionById starts to
        // move the current row.
        for (int first = 1; EnumAllSelections(first, selected); first = 0) ids.push_back(selected);
        for (const std::string& id : ids) {
            if (uint16_t failed = PositionById(id, 0)) return failed;
            uint16_t associated = AssocCurrentRow(0);
            // The message is cleared too, or it would remain on the stack although the run goes on
            // as a success.
            if (associated == OVMSG_ALREADY_ASSOCIATED) {
                ClearErrorMsg();
                associated = 0;
            }
            if (associated) return associated;
        }
        return 0;
    }();
    omguard::ErrorLock lock(*this, status != 0);
    if (listWasOn) EnableNotify();
    // The selection is dropped even if the run stopped halfway.
    SetSelectionState(0, 0, {});
    NotifySelModeChange(0);
    NotifyNewData();
    // The master goes to its first row while still quiet; its listeners are told once, after
    // notifications are on again.
    m_pAssocMaster->Home();
    if (masterWasOn) m_pAssocMaster->EnableNotify();
    m_pAssocMaster->NotifyExecute();
    m_pAssocMaster->NotifyNewData();
    // The undo action is committed only when the whole run succeeded.
    if (!status) undo.Commit();
    return status;
}
