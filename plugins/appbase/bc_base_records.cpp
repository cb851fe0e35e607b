// COVBCBase's record features: sequence numbers (highest plus one, between neighbours,
// renumbering), revisions with their undo action, currency conversion, the assignment request,
// and the refreshes of another component, a multi-value group and picked fields.
#include <cmath>

#include "common/date_value.h"
#include "common/number_value.h"
#include "common/string_utils.h"
#include "datamgr/model/product_config.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/bc_state.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/model/service.h"
#include "objmgr/special/sequence.h"
#include "plugins/appbase/appbase_messages.h"
#include "plugins/appbase/bc_base.h"

// Numbers, copies, converts and refreshes the records of a business component, working at two
// levels. Finding a number beside a neighbour reads and moves the SQL object directly, while
// renumbering, revising and converting go through the component's own SetFieldValue and
// WriteRecord. A status of zero means success, and a failing call normally ends the work with its
// status passed up. Code that leaves the current row for a neighbour steps back to it, and
// renumbering saves and restores the component's state. Assignment keeps its service and the name
// of its results component in members, so later calls reuse what an earlier one settled.
OV_IMPLEMENT_DYNCREATE(COVUndoBaseRevise, COVUndoAction)

namespace {

using omguard::ErrorLock;

constexpr const char* kSyncService = "COVSrvrReqSyncService";
constexpr const char* kAsyncService = "COVSrvrReqAsyncService";
// Components that show the matches of an assignment, used when m_strAssignResultsBC has no name
// yet.
constexpr const char* kEmployeeResults = "Assignment Results (Employee)";
constexpr const char* kPositionResults = "Assignment Results (Position)";
constexpr const char* kRequestSearch = "Assignment Request";
constexpr const char* kIsNull = "IS NULL";

// The canonical text of a number.
std::string NumberText(double value) {
    std::string text;
    COVNumber(value).GetAsString(text);
    return text;
}

}  // namespace

// --- Helpers ------------------------------------------------------------------------------------------

uint16_t COVBCBase::SetSqlValue(const std::string& field, const std::string& value) {
    // Both pending flags are raised around the SQL object's set and then put back to what they
    // were, not simply cleared, since the record may already have been pending. They are restored
    // before the status is looked at, so a failed set leaves them as found.
    const int commitPending = m_bCommitPending;
    const int newPending = m_bNewRecordPending;
    m_bCommitPending = 1;
    m_bNewRecordPending = 1;
    const uint16_t status = m_pSqlObj->SetFieldValue(field, value);
    m_bCommitPending = commitPending;
    m_bNewRecordPending = newPending;
    return SetStatus(status, m_pSqlObj);
}

// Returns 0 with an empty value when the field has no default, so callers must test both the
// status and the text. The default is evaluated in place: value holds the expression before
// EvalFieldExpr and the result after it.
uint16_t COVBCBase::GetFieldDefault(const std::string& field, std::string& value) {
    value.clear();
    COVSqlField* sqlField = nullptr;
    if (uint16_t status = m_pSqlObj->GetSqlField(field, sqlField)) return SetStatus(status, m_pSqlObj);
    value = sqlField->GetDefaultExpr(1);
    if (value.empty()) return 0;
    if (uint16_t status = m_pSqlObj->EvalFieldExpr(nullptr, sqlField, value)) {
        // On failure value may still hold the expression text, which must not pass for a default.
        value.clear();
        return SetStatus(status, m_pSqlObj);
    }
    return 0;
}

// Reads the field of the SQL object's current row in two forms: a double for arithmetic, and
// canonical text whose decimal places tell GetNextSequence how fine its step must be. The text
// comes from the parsed number and not from the raw value, so both forms describe the same number.
uint16_t COVBCBase::CurrentNumber(const std::string& field, double& value, std::string& text) {
    std::string raw;
    if (uint16_t status = m_pSqlObj->FieldValue(nullptr, field, raw)) return SetStatus(status, m_pSqlObj);
    COVNumber number;
    number.SetAsString(raw.c_str());
    value = number;
    number.GetAsString(text);
    return 0;
}

// Without a business object the answer is 0 and inactive. UpdateBusComp relies on this: it takes a
// nonzero answer as proof that m_pBusObj is set.
int COVBCBase::GetBCState(const std::string& name, int& active) {
    active = 0;
    return m_pBusObj ? m_pBusObj->GetBCState(name.c_str(), active) : 0;
}

// --- Sequence numbers -------------------------------------------------------------------------------

uint16_t COVBCBase::GetNextSequence(const std::string& field, std::string& out) {
    out.clear();
    if (!m_pBusObj) return Fail(OVSTAT_NOT_SUPPORTED);
    // The numbering is done by a separate component named after this one and the field: for a
    // component Order and a field Line, the name is "Order.Line (Sequence)".
    const std::string name = m_strName + "." + field + " (Sequence)";
    COVBusComp* found = nullptr;
    if (uint16_t status = m_pBusObj->GetBusComp(name.c_str(), found)) return SetStatus(status, m_pBusObj);
    // The business object keeps the component it made.
    auto* sequence = dynamic_cast<COVSequence*>(found);
    // A component of that name that is not a COVSequence ends as not supported, and so does a null
    // pointer, because the cast gives null for both.
    return SetStatus(sequence ? sequence->GetNextSequence(out) : OVSTAT_NOT_SUPPORTED, found);
}

// Finds a number for a record placed before or after the current row. With m_bInsertFirstLast it
// is the next whole number outward, otherwise one that fits between the row and its neighbour on
// that side. With rows 1, 2 and 3 and the current row 2, placing after starts with a step of 1,
// which would reach 3, so the step drops to 0.1 and the result is 2.1.
uint16_t COVBCBase::GetNextSequence(int before, const std::string& field, std::string& out) {
    out.clear();
    long rows = 0;
    m_pSqlObj->GetNumRows(rows);
    if (rows == 0) {
        // An empty result set has no row to count from, so the field's default is used, or the
        // localized first number when there is no default.
        if (uint16_t status = GetFieldDefault(field, out)) return status;
        if (out.empty()) out = GetLocalString(OVSTR_APP_FIRST_SEQUENCE);
        return SetStatus(0, nullptr);
    }
    double current = 0;
    std::string currentText;
    if (uint16_t status = CurrentNumber(field, current, currentText)) return status;
    // Taking the floor first keeps the outward number whole: from 2.5, before gives 1 and after
    // gives 3.
    const double outward = std::floor(current) + (before ? -1 : 1);
    if (m_bInsertFirstLast) {
        out = NumberText(outward);
        return SetStatus(0, nullptr);
    }
    // One unit of the last decimal place.
    double step = 1;
    // For the text 2.25 the length is 4 and the point is at index 1, which leaves 2 decimals and a
    // step of 0.01.
    if (const size_t point = currentText.find('.'); point != std::string::npos)
        step = std::pow(10.0, -static_cast<double>(currentText.size() - point - 1));
    const uint16_t moved = before ? m_pSqlObj->PriorRecord(nullptr) : m_pSqlObj->NextRecord(nullptr);
    // With no row on that side there is no gap to fit into, so the outward number is used: after a
    // last row of 3 comes 4.
    if (moved == OVMSG_NO_PRIOR_ROW || moved == OVMSG_NO_NEXT_ROW) {
        out = NumberText(outward);
        return SetStatus(0, nullptr);
    }
    if (moved) return SetStatus(moved, m_pSqlObj);
    double neighbour = 0;
    std::string neighbourText;
    const uint16_t read = CurrentNumber(field, neighbour, neighbourText);
    // Steps back before the read status is looked at, so that a failed read does not leave the SQL
    // object on the neighbour.
    const uint16_t back = before ? m_pSqlObj->NextRecord(nullptr) : m_pSqlObj->PriorRecord(nullptr);
    if (read) return read;
    if (back) return SetStatus(back, m_pSqlObj);
    if (before) {
        // Divides the step by ten until the new number falls strictly between the two: for 5 with
        // 4 before it, a step of 1 would reach 4, so 0.1 is used and gives 4.9. The test on the
        // order is needed because with equal or reversed numbers the loop would shrink the step
        // without end.
        if (neighbour < current)
            while (neighbour >= current - step) step *= 0.1;
        step = -step;
    } else if (neighbour > current) {
        while (neighbour <= current + step) step *= 0.1;
    }
    double value = current + step;
    // Compared as text, since two doubles that differ only in their last digits can print alike. A
    // tenth of the step then moves the number off the neighbour.
    if (NumberText(value) == neighbourText) value = current + step * 0.1;
    out = NumberText(value);
    return SetStatus(0, nullptr);
}

// Renumbers the result set in its present order, counting up by 1 from the field's default, or
// from 1 without one. The saved state is restored whatever the outcome, and both notifications go
// out after a failure too, since some rows may have been written by then.
uint16_t COVBCBase::Sequence() {
    omguard::LongOp longOp(*this);
    COVBCState state;
    uint16_t status = state.SaveBCState(this, nullptr);
    const std::string& field = m_strSequenceField;
    const std::string conflictField = GetLocalString(OVSTR_APP_CONFLICT_FIELD);
    // Renumbers from the default up; a record that changes is written with its own id in the
    // conflict field, so that no two rows share a key meanwhile, and the second pass clears it.
    auto renumber = [&]() -> uint16_t {
        if (uint16_t home = Home()) return home;
        if (!HasActiveRow()) return 0;
        std::string start;
        if (uint16_t read = GetFieldDefault(field, start)) return read;
        double running = 1;
        if (!start.empty()) {
            COVNumber parsed;
            parsed.SetAsString(start.c_str());
            running = parsed;
        }
        bool changed = false;
        for (;;) {
            std::string text;
            if (uint16_t read = FieldValue(field, text)) return read;
            COVNumber value;
            value.SetAsString(text.c_str());
            // A row without a number is treated as wrong, and a row that already has the right one
            // is not written. Starting from 1, the rows 1, 3 and 4 keep the first and change the
            // others to 2 and 3.
            if (value.IsNull() || static_cast<double>(value) != running) {
                std::string id;
                if (uint16_t read = GetIdValue(id)) return read;
                if (uint16_t set = SetFieldValue(conflictField.c_str(), id.c_str(), 1, 0)) return set;
                if (uint16_t set = SetFieldValue(field.c_str(), NumberText(running).c_str(), 1, 0)) return set;
                if (uint16_t write = WriteRecord()) return write;
                changed = true;
            }
            running += 1;
            const uint16_t next = NextRecord();
            if (IsEndOfRows(next)) break;
            if (next) return next;
        }
        // No row was given its id in the conflict field, so there is nothing for the second pass
        // to clear.
        if (!changed) return SetStatus(0, nullptr);
        if (uint16_t home = Home()) return home;
        for (;;) {
            if (uint16_t set = SetFieldValue(conflictField.c_str(), "0", 1, 0)) return set;
            // The second pass visits every row, including those the first left alone. A row that
            // cannot be written with 0 is undone and the pass goes on; only a failing undo stops
            // it here.
            if (WriteRecord())
                if (uint16_t undone = UndoRecord(0)) return undone;
            const uint16_t next = NextRecord();
            if (IsEndOfRows(next)) return SetStatus(0, nullptr);
            if (next) return next;
        }
    };
    if (!status) status = renumber();
    {
        // The first failure wins: the status of the restore is reported only when the renumbering
        // itself succeeded.
        ErrorLock lock(*this, status != 0);
        const uint16_t restored = state.RestoreBCState(this);
        if (!status) status = restored;
    }
    NotifyExecute();
    NotifyNewData();
    return status;
}

// --- Revisions ----------------------------------------------------------------------------------------

uint16_t COVBCBase::Revise() {
    // The action is added before the first change and ended after the last one, with 1 for success
    // and 0 for failure, so it spans both the update of the old record and the copy.
    AddUndo(new COVUndoBaseRevise(this));
    // Set while the old record is written and copied. The steps run in a lambda, so each of their
    // early returns still reaches the line that clears it.
    m_bRevising = 1;
    const uint16_t status = [&]() -> uint16_t {
        // The old record loses its active flag, and is written, before the copy exists. Without an
        // active field the record is simply copied.
        if (!m_strActiveField.empty()) {
            if (uint16_t set = SetFieldValue(m_strActiveField.c_str(), kAppFlagNo, 1, 0)) return set;
            if (uint16_t write = WriteRecord()) return write;
        }
        return CopyRecord(0);
    }();
    m_bRevising = 0;
    EndUndo(status == 0 ? 1 : 0);
    return status;
}

COVUndoBaseRevise::COVUndoBaseRevise(COVBCBase* bc) : COVUndoAction(std::string(), bc, std::string()) {
    SetName(GetLocalString(OVSTR_APP_REVISE_UNDO));
}

// Keeps the id of the current record, which after a successful revision is the new copy, for Redo
// to use. An id that cannot be read is stored as empty and does not fail the action.
uint16_t COVUndoBaseRevise::DoEndAction(int commit) {
    if (!commit || !m_pBusComp) return 0;
    ErrorLock lock(*m_pBusComp);
    if (m_pBusComp->GetIdValue(m_strNewRowId)) m_strNewRowId.clear();
    return 0;
}

// Goes back to the record that was revised and runs Revise again, handing over the id kept by
// DoEndAction first, so that the repeated copy can carry the same id as the first one.
uint16_t COVUndoBaseRevise::Redo() {
    uint16_t status = GotoRecord();
    if (!status) {
        m_pBusComp->SetNextRowId(m_strNewRowId, std::string());
        // The cast holds because the constructor accepts nothing but a COVBCBase.
        status = static_cast<COVBCBase*>(m_pBusComp)->Revise();
        if (status) Failed(status, m_pBusComp);
    }
    // Cleared after a failure as well, since a preset id left behind could go to an unrelated new
    // record.
    m_pBusComp->SetNextRowId(std::string(), std::string());
    return status;
}

// --- Currency -----------------------------------------------------------------------------------------

uint16_t COVBCBase::UpdateCurrency(const std::string& codeField, const std::string& oldCode, const std::string& newCode) {
    // Converts the amounts tied to codeField on the current record and leaves the writing to the
    // caller. Conversion needs two codes, so a code that is filled for the first time or emptied
    // leaves the amounts as they are.
    if (oldCode.empty() || newCode.empty()) return 0;
    COVCurrency from;
    COVCurrency to;
    from.SetCurrency(oldCode.c_str());
    to.SetCurrency(newCode.c_str());
    for (const CurrencyRule& rule : m_arrCurrencyRules) {
        if (rule.codeField != codeField) continue;
        // Declared inside the loop, so a rule without a date field gets a fresh date and not that
        // of the rule before.
        COVDate date;
        if (!rule.dateField.empty())
            if (uint16_t status = FieldValue(rule.dateField, date)) return status;
        from.SetExchangeDate(date);
        std::string amount;
        if (uint16_t status = FieldValue(rule.amount, amount)) return status;
        from.SetAsString(amount.c_str());
        // This assignment is the conversion: to was given the new code beforehand, and from must
        // already hold its code, exchange date and amount.
        to = from;
        std::string converted;
        to.GetAsString(converted);
        if (uint16_t status = SetFieldValue(rule.amount.c_str(), converted.c_str(), 0, 0)) return status;
    }
    return 0;
}

uint16_t COVBCBase::UpdateCurrencyAll(const std::string& codeField, const std::string& oldCode,
                                      const std::string& newCode) {
    // Queries the component again and converts record by record, writing each one before moving to
    // the next. The first failure ends the walk.
    omguard::LongOp longOp(*this);
    uint16_t status = Execute(0, 0, 0);
    if (!status) status = Home();
    while (!status && HasActiveRow()) {
        status = UpdateCurrency(codeField, oldCode, newCode);
        if (!status) status = WriteRecord();
        if (!status) status = NextRecord();
    }
    // Running off the last row, or having no row at all, is the normal end of the loop and counts
    // as success.
    if (!status || status == OVMSG_NO_ACTIVE_ROW || IsEndOfRows(status)) return SetStatus(0, nullptr);
    ErrorLock lock(*this);
    // The status of the undo is ignored, so the caller receives the failure that stopped the loop.
    UndoRecord(0);
    return status;
}

// --- Assignment -------------------------------------------------------------------------------------------

uint16_t COVBCBase::Assign(std::string& result) {
    // Requests an assignment for the current record in one of two ways. When docked, the request
    // is submitted synchronously and its matches are loaded into a results component; otherwise it
    // is submitted asynchronously and result is set to X. The record is written first, because the
    // request refers to it by row id.
    result.clear();
    if (uint16_t status = WriteRecord()) return status;
    const COVProductConfig* config = m_pModel->GetProductConfig();
    // A missing product configuration counts as not docked.
    const bool docked = config && config->m_bDocked;
    if (!m_pSrvrReqService) {
        COVService* service = nullptr;
        if (uint16_t status = m_pModel->GetService(docked ? kSyncService : kAsyncService, service))
            return SetStatus(status, m_pModel);
        // The member outlives this call and so takes a reference of its own. Later calls reuse it
        // without choosing between the two services again.
        service->AddRef();
        m_pSrvrReqService = service;
    }
    m_pSrvrReqService->SetBusComp(this);
    std::string rowId;
    if (uint16_t status = GetIdValue(rowId)) return status;
    auto invoke = [&](const char* method, CStringArray args, std::string& out) {
        return SetStatus(m_pSrvrReqService->InvokeMethod(method, args, out), m_pSrvrReqService);
    };
    std::string unused;
    // The order matters: the action and the deletion mode are set before the request is submitted,
    // and its id can be asked for only afterwards.
    if (uint16_t status = invoke("SetAction",
                                 {"AsgnSrvr", docked ? "Mode=Match" : "Mode=MatchAssign", "ObjName=" + m_strAssignObject,
                                  "ObjRowId=" + rowId},
                                 unused))
        return status;
    if (uint16_t status = invoke("SetReqDeletion", {"0", docked ? "NoReq" : "ASAP"}, unused)) return status;
    if (!docked) {
        if (uint16_t status = invoke("SubmitAsynch", {}, result)) return status;
        result = "X";
        return 0;
    }
    if (uint16_t status = invoke("SubmitSynch", {}, result)) return status;
    std::string requestId;
    if (uint16_t status = invoke("GetReqId", {}, requestId)) return status;
    // The request id reaches the search quoted, never as search text.
    AddQuotes(requestId, '"');
    // A result starting with E is about employees, and any other about positions. A name that is
    // already set is kept, and the one chosen here stays for later calls.
    if (m_strAssignResultsBC.empty() && !result.empty())
        m_strAssignResultsBC = result[0] == 'E' ? kEmployeeResults : kPositionResults;
    COVBusComp* results = nullptr;
    if (uint16_t status = m_pBusObj->GetBusComp(m_strAssignResultsBC.c_str(), results)) return SetStatus(status, m_pBusObj);
    const uint16_t status = [&]() -> uint16_t {
        if (uint16_t s = results->SetNamedSearch(kRequestSearch, "[Request Id] = " + requestId, 0)) return s;
        if (uint16_t s = results->Execute(0, 0, 0)) return s;
        if (uint16_t s = results->Home()) return s;
        // The first line of the result holds, from its third character on, the id of the row to
        // move to. For "E:1-ABC", a newline and more text, newline is 7 and the id is the five
        // characters 1-ABC; result then becomes "E:" followed by the text after the newline.
        const size_t newline = result.find('\n');
        // Such a line has no room for an id, so the results component stays on its first row and
        // result is returned as it came.
        if (newline == std::string::npos || newline <= 2) return 0;
        results->ClearLocateSpec();
        const char* idField = result[0] == 'E' ? "Employee Id" : "Position Id";
        if (uint16_t s = results->SetLocateSpec(idField, result.substr(2, newline - 2))) return s;
        if (uint16_t s = results->Locate()) return s;
        result = result.substr(0, 2) + result.substr(newline + 1);
        return 0;
    }();
    return SetStatus(status, results);
}

// --- Refreshes ----------------------------------------------------------------------------------------------

uint16_t COVBCBase::RefreshRecord() {
    // Rereads one record instead of running the query again, which is why only new record data is
    // announced and not an execute.
    COVRecord* record = nullptr;
    if (uint16_t status = GetActiveRecord(record)) return status;
    if (uint16_t status = m_pSqlObj->RefreshRecord(record)) return SetStatus(status, m_pSqlObj);
    NotifyNewRecordData();
    return SetStatus(0, nullptr);
}

// Runs the query of another component again, provided the business object has it loaded. Nothing
// is returned, so a failed refresh does not fail the change that led to it.
void COVBCBase::UpdateBusComp(const std::string& name) {
    int active = 0;
    if (!GetBCState(name, active)) return;
    COVBusComp* bc = nullptr;
    m_pBusObj->IsBusCompLoaded(name, bc);
    ErrorLock lock(*bc);
    COVBCState state;
    // Execute and Home move the component off its row, so its state is saved before them and
    // restored afterwards.
    if (state.SaveBCState(bc, nullptr) == 0 && bc->Execute(0, 0, 0) == 0) bc->Home();
    state.RestoreBCState(bc);
    bc->NotifyExecute();
    bc->NotifyNewData();
    // The active state was read before the query, which may have activated the component; one that
    // was inactive is made so again.
    if (!active) bc->SetActiveState(0, 1, 0);
}

// Runs the query of the multi-value group behind the field again and moves to its first record. A
// field outside any group fails with a message that names it.
uint16_t COVBCBase::UpdateMvgField(const std::string& field) {
    std::string link;
    if (!GetMVGName(field.c_str(), link)) return Fail(OVMSG_APP_NO_MVG, {field});
    COVBusComp* group = nullptr;
    if (uint16_t status = GetMvgBusComp(field.c_str(), group, 1)) return status;
    if (uint16_t status = group->Execute(0, 0, 0)) return SetStatus(status, group);
    if (uint16_t status = group->Home()) return SetStatus(status, group);
    return SetStatus(0, nullptr);
}

uint16_t COVBCBase::UpdatePickField(const std::string& field, int setId) { return UpdatePickField(CStringArray{field}, setId); }

// Repeats a pick from the values the fields already hold. A single field is looked up with Find,
// while several become search specs that must all match. With setId only the field storing the
// picked Id is set; otherwise the pick itself is applied, with or without a row. An empty first
// field means there is nothing to do.
uint16_t COVBCBase::UpdatePickField(const CStringArray& fields, int setId) {
    if (fields.empty()) return 0;
    std::string first;
    if (uint16_t status = FieldValue(fields[0], first)) return status;
    if (first.empty()) return 0;
    COVBusComp* pick = nullptr;
    if (uint16_t status = GetPickList(fields[0].c_str(), pick)) return status;
    if (!pick) return 0;
    // The pick component's map of a field: its pick field; the one storing the picked "Id".
    auto pickFieldOf = [&](const std::string& field, std::string& pickField, std::string& idField) {
        COVPickMapDef* map = nullptr;
        int index = 0;
        bool found = false;
        // Starts with 1 and continues with 0. The walk goes on after the field is found, because
        // the entry for the Id may come later; a constraining entry is not taken for the Id.
        for (int more = pick->EnumPickMapDefs(1, map, index); more; more = pick->EnumPickMapDefs(0, map, index)) {
            if (!map->m_constrain && map->m_pickField == GetLocalString(OVSTR_ID_FIELD)) idField = map->m_field;
            if (!found && map->m_field == field) {
                pickField = map->m_pickField;
                found = true;
            }
        }
        return found;
    };
    const bool single = fields.size() == 1;
    std::string idField;
    uint16_t status = 0;
    for (const std::string& field : fields) {
        std::string value;
        if (uint16_t read = FieldValue(field, value)) return read;
        std::string pickField;
        if (!pickFieldOf(field, pickField, idField)) {
            // A single field without a map keeps this status and goes on below as a pick of no
            // row. In a list, such a field is just left out of the search.
            if (single) status = Fail(OVMSG_APP_NO_PICK_MAP);
            continue;
        }
        // In a list an empty value still narrows the search, as IS NULL: with a city given and an
        // empty state, only rows without a state match.
        if (single) {
            status = pick->Find(pickField.c_str(), value.c_str());
        } else if (uint16_t set = value.empty() ? pick->SetSearchSpec(pickField, kIsNull, 0, 0)
                                                : pick->SetSearchSpec(pickField, value, 1, 0)) {
            // A value is given as field data: one the search language cannot carry is refused.
            return SetStatus(set, pick);
        }
    }
    // Find has already given its answer for one field. A list has only set its search specs so
    // far, so the query runs here.
    if (!single) {
        status = pick->Execute(0, 0, 0);
        if (!status) status = pick->Home();
        if (!status) status = pick->CheckActiveRow();
    }
    // These three statuses are answers and not failures: an ambiguous match, no row, and no pick
    // map. They stay nonzero, which the code below reads as nothing picked.
    if (status && status != OVMSG_APP_PICK_AMBIGUOUS && status != OVMSG_NO_NEXT_ROW && status != OVMSG_APP_NO_PICK_MAP)
        return SetStatus(status, pick);
    if (setId) {
        if (idField.empty()) return SetStatus(0, nullptr);
        // Without a picked record the id field is emptied, as picking no row does.
        std::string id;
        if (status == 0)
            if (uint16_t read = pick->FieldValue(GetLocalString(OVSTR_ID_FIELD), id)) return SetStatus(read, pick);
        return SetFieldValue(idField.c_str(), id.c_str(), 1, 0);
    }
    if (uint16_t picked = status == 0 ? pick->PickCurrentRow() : pick->PickNoRow()) return SetStatus(picked, pick);
    return SetStatus(0, nullptr);
}
