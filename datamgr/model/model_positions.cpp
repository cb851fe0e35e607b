// The employee's positions and the position reporting-relationship table.
#include <memory>
#include <set>

#include "common/local_strings.h"
#include "datamgr/model/bc_reader.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/row_id.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_stmt.h"

namespace {

// Switches the session between an employee's positions and keeps a table that holds one row for
// each pair of position and manager, marked direct, indirect or self. GenPosRptRelTable rebuilds
// the whole table from the parent links, while UpdPosRptRelTable handles a single change through
// DelPosMgrChain and GenPosMgrChain. These writers gather their statements in a batch and finish
// in EndPosRptWrite. Only the full rebuild begins a session transaction, and only when none is
// open.
constexpr uint16_t kMsgOtherCredentials = 27335;
constexpr uint16_t kMsgDuplicate = 27347;
constexpr uint16_t kMsgNoRowId = 27970;
constexpr uint16_t kPositionBC = 25409;
constexpr uint16_t kParentPositionField = 25955;
constexpr uint16_t kRelationField = 26032;
constexpr uint16_t kRelDirect = 26146;
constexpr uint16_t kRelIndirect = 26162;
constexpr uint16_t kRelSelf = 26201;
constexpr uint16_t kPositionIdField = 26723;
constexpr int kBatchLimit = 99;
constexpr uint16_t kBadIndex = 0xFFFF;

// Gives an empty string when there is no string manager.
std::string PositionText(uint16_t id) {
    return g_pLocalStringManager ? g_pLocalStringManager->GetLocalString(id) : std::string();
}

// A COVSqlObj is given back with Release, not delete; the holder does so on each early return.
struct SqlObjReleaser {
    void operator()(COVSqlObj* obj) const {
        if (obj) obj->Release();
    }
};
using SqlObjPtr = std::unique_ptr<COVSqlObj, SqlObjReleaser>;

// Owner "X" and table "T" give "X.T"; without an owner the bare table name is used.
std::string QualifiedTable(const COVSqlObj& obj) {
    const std::string& owner = obj.GetTableOwner();
    return owner.empty() ? obj.GetBaseTable() : owner + "." + obj.GetBaseTable();
}

}  // namespace

// --- Positions -------------------------------------------------------------------------------------

uint16_t COVModelPhysDef::SetPositionIndex(int index) {
    // The index counts from zero and the id array alone sets its range. A bad index leaves the
    // current position unchanged.
    if (index < 0 || static_cast<size_t>(index) >= m_arrPositionIds.size()) return Fail(kBadIndex);
    const size_t i = static_cast<size_t>(index);
    // The other arrays may be shorter than the ids; a missing entry becomes an empty string rather
    // than keeping the previous position's value.
    auto at = [i](const CStringArray& values) { return i < values.size() ? values[i] : std::string(); };
    m_strPositionId = at(m_arrPositionIds);
    m_strPositionName = at(m_arrPositionNames);
    m_strCurrencyCode = at(m_arrPositionCurrencies);
    m_strDivisionId = at(m_arrPositionDivisionIds);
    m_strDivision = at(m_arrPositionDivisions);
    m_strOrganizationId = at(m_arrPositionOrganizationIds);
    m_strOrganization = at(m_arrPositionOrganizations);
    return 0;
}

// positionId is filled in even when the manager lookup fails.
uint16_t COVModelPhysDef::GetPrimaryPosition(std::string& positionId, int& manager) {
    positionId = m_strPrimaryPositionId;
    return IsManagerPosition(positionId, manager);
}

// A position is a manager when at least one position names it as parent. Answers are kept per id
// as "TRUE" or "FALSE"; a failed read is not stored, so the next call asks again.
uint16_t COVModelPhysDef::IsManagerPosition(const std::string& positionId, int& manager) {
    manager = 0;
    auto cached = m_mapManagerPositions.find(positionId);
    if (cached != m_mapManagerPositions.end()) {
        manager = cached->second == "TRUE" ? 1 : 0;
        return 0;
    }
    int rows = 0;
    const std::string parentField = PositionText(kParentPositionField);
    const uint16_t status = OVReadBusCompRows(
        this, PositionText(kPositionBC), {"Id"},
        [&](COVSqlObj& obj) { return OVSetSearchTerms(obj, {{parentField, "=", positionId}}); },
        [&](const CStringArray&) { ++rows; }, *this);
    if (status) return status;
    manager = rows ? 1 : 0;
    m_mapManagerPositions[positionId] = manager ? "TRUE" : "FALSE";
    ClearErrorMsg();
    return 0;
}

// --- Reporting relationships -----------------------------------------------------------------------

std::vector<COVModelPhysDef::PosRptRel> COVModelPhysDef::BuildPosRptRels(
    const std::map<std::string, std::string>& parents, int selfRecords) const {
    // Walks up from each position and adds one row per manager met. With A on top, B under A and C
    // under B, the result holds B-A direct, C-B direct and C-A indirect. With selfRecords A, B and
    // C also get a self row each; without it only A and B do, since they manage someone.
    const std::string self = PositionText(kRelSelf), direct = PositionText(kRelDirect), indirect = PositionText(kRelIndirect);
    std::vector<PosRptRel> rels;
    std::set<std::string> withSelf;
    // A manager is met once for each position below it; the set keeps its self row single.
    auto addSelf = [&](const std::string& position) {
        if (withSelf.insert(position).second) rels.push_back({position, position, self});
    };
    for (const auto& [position, parent] : parents) {
        if (selfRecords) addSelf(position);
        // Starts with the position itself, so a cycle never makes it its own manager. If A and B
        // are each other's parent, A gets B as direct and the walk stops on coming back to A.
        std::set<std::string> walked = {position};
        bool first = true;
        // Ends at an empty parent or at one that was not read as a position, so no row names an
        // unknown manager.
        for (std::string manager = parent; !manager.empty() && parents.count(manager);
             manager = parents.at(manager)) {
            if (!walked.insert(manager).second) break;  // a cycle
            addSelf(manager);
            rels.push_back({position, manager, first ? direct : indirect});
            first = false;
        }
    }
    return rels;
}

uint16_t COVModelPhysDef::NewPosRptRowId(std::string& rowId) {
    // When m_newRowId is set it replaces the session's id source, and its status is passed on
    // without a message from here.
    if (m_newRowId) return m_newRowId(rowId);
    if (!m_pSqlId) return Fail(kMsgNoRowId);
    if (uint16_t status = m_pSqlId->GetNextRowId(rowId, "COVModelPhysDef::NewPosRptRowId")) {
        SetErrorMsg(status, nullptr, m_pSqlId.get());
        return status;
    }
    return 0;
}

// Adds one row. With a batch the insert joins it and runs later; with a null batch it is written
// at once.
uint16_t COVModelPhysDef::AddPosRptRel(COVSqlObj& obj, const PosRptRel& rel, const std::string& firstField,
                                       const std::string& secondField, COVSqlStmtArray* batch) {
    auto failed = [&](uint16_t status) {
        SetErrorMsg(status, nullptr, &obj);
        return status;
    };
    // The callers pass the same object for row after row, so it is executed only the first time.
    if (!obj.IsExecuted()) {
        if (uint16_t status = obj.Execute(1, 1, 0)) return failed(status);
    }
    std::string rowId;
    if (uint16_t status = NewPosRptRowId(rowId)) return status;
    COVRecord record;
    if (uint16_t status = obj.NewRecord(&record, 0, rowId.c_str())) return failed(status);
    uint16_t status = obj.SetFieldValue(firstField, rel.position);
    if (!status) status = obj.SetFieldValue(secondField, rel.manager);
    if (!status) status = obj.SetFieldValue(PositionText(kRelationField), rel.relation);
    if (!status) status = obj.WriteRecord(batch, 1);
    if (status) {
        SetErrorMsg(status, nullptr, &obj);
        // Locked so that undoing the record cannot replace the message of the failure that caused
        // it.
        obj.LockErrorMsg();
        obj.UndoRecord();
        obj.UnLockErrorMsg();
    } else if (batch) {
        obj.CompleteBatchedWrite();
    }
    // obj was given the address of the local record, so it must let go of it on success and
    // failure alike before this method returns.
    obj.UnRegisterRecord(&record);
    if (status) return status;
    // A long batch runs on the way; the transaction stays open until the caller ends it.
    if (batch && batch->GetNumSqlStmts() > kBatchLimit) {
        if (uint16_t run = obj.WriteRecordArray(*batch)) return failed(run);
        // Emptied so that the caller can go on filling the same array without running these
        // statements twice. This happens once the batch holds 100 or more.
        batch->Empty();
    }
    return 0;
}

// Takes the status of the caller's loop. Zero runs the rest of the batch and finishes the write; a
// non-zero one skips the batch and goes straight to the failure ending, so callers need no cleanup
// of their own.
uint16_t COVModelPhysDef::EndPosRptWrite(COVSqlObj& obj, COVSqlStmtArray& batch, uint16_t status) {
    if (!status) {
        status = obj.WriteRecordArray(batch);
        if (!status) status = obj.DoFinishWriteRecord(0);
        if (status) SetErrorMsg(status == 27346 ? kMsgDuplicate : status, nullptr, &obj);
    }
    // Also covers a 27346 that came in from AddPosRptRel, whose long batches may already have run.
    if (status == 27346) status = kMsgDuplicate;
    if (!status) {
        ClearErrorMsg();
        return 0;
    }
    // The failure ending must not overwrite the message that the caller is about to read.
    obj.LockErrorMsg();
    obj.DoFinishWriteRecord(1);
    obj.UnLockErrorMsg();
    return status;
}

uint16_t COVModelPhysDef::GenPosRptRelTable(const std::string& posBusComp, const std::string& firstField,
                                            const std::string& parentField, const std::string& rptBusComp,
                                            int selfRecords) {
    if (GetCredentialsFlag()) return Fail(kMsgOtherCredentials);
    std::map<std::string, std::string> parents;
    // Reads each position with its parent into a map, so an id that turns up twice keeps the last
    // parent read.
    if (uint16_t status = OVReadBusCompRows(
            this, posBusComp, {"Id", parentField}, nullptr,
            [&](const CStringArray& v) { parents[v[0]] = v[1]; }, *this, 1, 1))
        return status;
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = GetSqlBCDef(rptBusComp, def)) return status;
    COVSqlObj* made = nullptr;
    if (uint16_t status = OVNewSqlObj(this, def, made, *this)) return status;
    SqlObjPtr obj(made);
    // One transaction of the session: the old records go only when every new one is written, and
    // the ids of the rows built after a long batch ran come from inside it.
    const bool own = !m_pTrxDbConn;
    // Inside a caller's transaction nothing is begun, committed or rolled back here; on failure
    // that decision stays with the caller.
    if (own) {
        if (uint16_t status = BeginTransaction(obj.get())) return status;
    }
    COVSqlStmtArray batch;
    uint16_t status = obj->Execute(1, 1, 0);
    // The delete goes into the batch first, ahead of the new rows, which it would otherwise
    // remove.
    if (!status) status = obj->BldDeleteAllStmt(batch);
    if (status) SetErrorMsg(status, nullptr, obj.get());
    for (const PosRptRel& rel : BuildPosRptRels(parents, selfRecords)) {
        if (status) break;
        status = AddPosRptRel(*obj, rel, firstField, parentField, &batch);
    }
    status = EndPosRptWrite(*obj, batch, status);
    if (!own) return status;
    if (!status) status = EndTransaction(0);
    if (status) {
        // EndTransaction clears the messages when it succeeds, so without the lock the rollback
        // would wipe out the reason for the failure. If the commit itself failed, m_pTrxDbConn is
        // still set and this call can find the connection.
        LockErrorMsg();
        EndTransaction(1);
        UnLockErrorMsg();
        return status;
    }
    return 0;
}

uint16_t COVModelPhysDef::GenPosMgrChain(const std::string& positionId, const std::string& newParent,
                                         int withSubordinates, const std::string& firstField,
                                         const std::string& secondField, const std::string& rptBusComp,
                                         const std::string& posBusComp, int selfRecords) {
    if (GetCredentialsFlag()) return Fail(kMsgOtherCredentials);
    // The managers above the new parent, nearest first; a position without a record ends them.
    CStringArray chain;
    std::set<std::string> seen = {positionId};
    const std::string idField = PositionText(kPositionIdField);
    // Each id is looked up once, and seen already holds positionId, so a chain that leads back to
    // the position or into a loop ends.
    for (std::string current = newParent; !current.empty() && seen.insert(current).second;) {
        int found = 0;
        std::string parent;
        if (uint16_t status = OVReadBusCompRows(
                this, posBusComp, {secondField},
                [&](COVSqlObj& obj) { return OVSetSearchTerms(obj, {{idField, "=", current}}); },
                [&](const CStringArray& v) {
                    if (!found++) parent = v[0];
                },
                *this, 0, 0))
            return status;
        if (!found) break;
        chain.push_back(current);
        current = parent;
    }
    // A new parent that is empty or has no record gives no managers: nothing is written and the
    // call succeeds.
    if (chain.empty()) return 0;
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = GetSqlBCDef(rptBusComp, def)) return status;
    COVSqlObj* made = nullptr;
    if (uint16_t status = OVNewSqlObj(this, def, made, *this)) return status;
    SqlObjPtr obj(made);
    // The nearest manager gets a self record in any case, the position only with selfRecords,
    // which matches the rule in BuildPosRptRels.
    const std::string self = PositionText(kRelSelf), direct = PositionText(kRelDirect), indirect = PositionText(kRelIndirect);
    // The self records alone, each written and committed by itself. A manager that has others
    // under it has its self record already: a duplicate, like any other failure, leaves the
    // record out and the chain goes on.
    for (const std::string& who : selfRecords ? CStringArray{chain[0], positionId} : CStringArray{chain[0]})
        AddPosRptRel(*obj, {who, who, self}, firstField, secondField, nullptr);
    // Drops whatever message a refused self record left, since those results are ignored.
    ClearErrorMsg();
    std::vector<PosRptRel> rels;
    for (size_t i = 0; i < chain.size(); ++i) rels.push_back({positionId, chain[i], i == 0 ? direct : indirect});
    // The position's own subordinates are found in the relationship table, which lists them at
    // every depth. Each gets all managers of the chain as indirect, because the position stands
    // between them. Three managers and two subordinates give 3 + 2 * 3 = 9 rows.
    if (withSubordinates) {
        CStringArray subordinates;
        if (uint16_t status = OVReadBusCompRows(
                this, def, {firstField},
                [&](COVSqlObj& o) { return OVSetSearchTerms(o, {{secondField, "=", positionId}}); },
                [&](const CStringArray& v) {
                    // Skips the position's self row, whose links are in rels already.
                    if (v[0] != positionId) subordinates.push_back(v[0]);
                },
                *this, 1, 1))
            return status;
        for (const std::string& sub : subordinates)
            for (const std::string& manager : chain) rels.push_back({sub, manager, indirect});
    }
    COVSqlStmtArray batch;
    uint16_t status = 0;
    for (const PosRptRel& rel : rels) {
        if (status) break;
        status = AddPosRptRel(*obj, rel, firstField, secondField, &batch);
    }
    return EndPosRptWrite(*obj, batch, status);
}

// Removes the links between a position with those under it and the managers above. With C under B
// under A, cutting B removes B-A and C-A but keeps C-B and the self rows, so the branch can be
// hung elsewhere. With deleteAll, C-B and B's self row go too.
uint16_t COVModelPhysDef::DelPosMgrChain(const std::string& positionId, int deleteAll, const std::string& firstField,
                                         const std::string& secondField, const std::string& rptBusComp) {
    if (GetCredentialsFlag()) return Fail(kMsgOtherCredentials);
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = GetSqlBCDef(rptBusComp, def)) return status;
    COVSqlObj* made = nullptr;
    if (uint16_t status = OVNewSqlObj(this, def, made, *this)) return status;
    SqlObjPtr obj(made);
    COVSqlField* first = nullptr;
    COVSqlField* second = nullptr;
    if (uint16_t status = obj->GetSqlField(firstField, first)) {
        SetErrorMsg(status, nullptr, obj.get());
        return status;
    }
    if (uint16_t status = obj->GetSqlField(secondField, second)) {
        SetErrorMsg(status, nullptr, obj.get());
        return status;
    }
    const std::string table = QualifiedTable(*obj);
    const std::string& f1 = first->GetColName();
    const std::string& f2 = second->GetColName();
    // The position is always a bind value, never statement text.
    BindVarsPtr binds;
    // Adds the position to binds and returns the placeholder that stands for it in the statement
    // text.
    auto bound = [&](COVSqlField* field) -> std::string {
        std::string value = positionId;
        field->ValueToPhys(value, binds, 0, 1);
        return value;
    };
    COVSqlStmtArray batch;
    // Each statement is told to the transaction log as its WHERE clause before it joins the batch.
    auto add = [&](const std::string& where) -> uint16_t {
        // Must come before AddSqlStmt, which takes the bind values away.
        if (uint16_t status = obj->DescribeRowSetStmt(0, 'E', 0, obj->GetBaseTable(), "", where, binds.get())) {
            SetErrorMsg(status, nullptr, obj.get());
            return status;
        }
        batch.AddSqlStmt("DELETE FROM " + table + " " + where, std::move(binds), obj->GetBaseTable(), 0);
        // The second statement starts with a bind set of its own.
        binds.reset();
        return 0;
    };
    // Placeholders are numbered in statement order.
    const std::string p1 = bound(first);
    // Bound only when its clause is added below; an unused value here would shift the placeholder
    // after it.
    const std::string p2 = deleteAll ? std::string() : bound(second);
    const std::string p3 = bound(second);
    // The first list holds the managers of the position, the second everyone under it, the
    // position included if it has a self row. This statement must run first, because the next one
    // deletes the rows that the first list is read from.
    std::string where = "WHERE\n   " + f2 + " IN (\n      SELECT " + f2 + " FROM " + table + "\n         WHERE " + f1 +
                        " = " + p1;
    if (!deleteAll) where += " AND " + f2 + " <> " + p2;
    where += ") AND\n   " + f1 + " IN (\n      SELECT " + f1 + " FROM " + table + "\n         WHERE " + f2 + " = " +
             p3 + ")";
    uint16_t status = add(where);
    if (!status) {
        const std::string q1 = bound(first);
        const std::string q2 = bound(second);
        // Catches a position without a self row: it is missing from the second list above, so its
        // own links would stay.
        status = add("WHERE\n   " + f1 + " = " + q1 + " AND " + f2 + " <> " + q2);
    }
    return EndPosRptWrite(*obj, batch, status);
}

uint16_t COVModelPhysDef::UpdPosRptRelTable(const std::string& positionId, int changeType, const std::string& oldParent,
                                            const std::string& newParent, const std::string& firstField,
                                            const std::string& secondField, const std::string&, const std::string&,
                                            const std::string&, const std::string& rptBusComp,
                                            const std::string& posBusComp, int selfRecords) {
    switch (changeType) {
        // Links the position to its managers only; rows for subordinates are not looked for.
        case 0:
            if (newParent.empty()) return 0;
            return GenPosMgrChain(positionId, newParent, 0, firstField, secondField, rptBusComp, posBusComp,
                                  selfRecords);
        case 1:
            if (oldParent == newParent) return 0;
            // The old links go first because both chains can share managers. If the old and new
            // parent both report to T, the row linking the position to T would otherwise be a
            // duplicate.
            if (!oldParent.empty())
                if (uint16_t status = DelPosMgrChain(positionId, 0, firstField, secondField, rptBusComp))
                    return status;
            // Without a new parent the position becomes a top one: the links above are gone and
            // those to its subordinates stay.
            if (newParent.empty()) return 0;
            return GenPosMgrChain(positionId, newParent, 1, firstField, secondField, rptBusComp, posBusComp,
                                  selfRecords);
        // Removes the position both as subordinate and as manager.
        case 2: return DelPosMgrChain(positionId, 1, firstField, secondField, rptBusComp);
        // Other change types do nothing and report success.
        default: return 0;
    }
}
