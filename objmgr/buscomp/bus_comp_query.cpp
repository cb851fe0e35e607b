// Query of a business component: the specifications, Execute, query state, view modes and admin
// mode.
#include "objmgr/buscomp/bus_comp.h"

#include <cstdio>

#include "common/datum.h"
#include "common/string_utils.h"
#include "platform/core/text.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"

namespace {

// SetViewMode passes this name with a null specification whenever it really changes the mode,
// before the children or the SQL object are touched.
constexpr const char* kBookmarkIdSearch = "Bookmark Id Named Search";

// Whether the user property is the value, without regard to case.
bool UserPropIs(const COVBusComp& bc, const char* name, const char* value) {
    // A property that GetUserProperty does not find counts as no match, whatever value is asked
    // for.
    std::string text;
    return bc.GetUserProperty(name, text) && ov::EqualsNoCase(text, value);
}

// Whether a view mode restricts the rows to the owner's: mode 2, and mode 0 (and 4, applied as
// 0) without a visibility link; mode 2 without owner fields acts as 0. Never in admin mode.
bool RestrictsToOwner(const COVSqlBCDef& def, int mode, int admin) {
    // Worked cases outside admin mode: mode 0 with a visibility link gives false, since the link
    // does the restricting; mode 0 with owner fields and no link gives true; mode 2 with only a
    // link gives false, because there is no owner field to compare.
    const bool vis = !def.m_visMVLink.empty();
    const bool owner = !def.m_ownerField.empty() || !def.m_positionField.empty();
    if (mode == 4) mode = 0;
    const bool ownerMode = mode == 2 || (mode == 0 && !vis);
    return ownerMode && owner && !admin;
}

}  // namespace

// --- Flags -------------------------------------------------------------------------------------------

void COVBusComp::SetQueryState(int on) {
    // The member is stored before the observers are told, so one that reads it back sees the new
    // value. They are told even when the value has not changed.
    m_bQueryState = on;
    NotifyStateChanged("bInQueryState", on);
}

void COVBusComp::SetExecuted(int on) {
    m_bExecuted = on;
    NotifyStateChanged("bExecuted", on);
}

uint16_t COVBusComp::CheckExecuted() {
    if (m_bExecuted) return 0;
    return Fail(OVMSG_NOT_EXECUTED);
}

// Only marks the component as taking specifications. While the state is on, the specification
// setters tell the observers of each change, and Execute turns it off again.
uint16_t COVBusComp::BeginQuery() {
    SetQueryState(1);
    NotifyBeginQuery();
    return 0;
}

// --- Execute -----------------------------------------------------------------------------------------

uint16_t COVBusComp::Execute(int forwardOnly, int noQuery, int ignoreMaxCursorSize) {
    // Both flags are read before anything changes them: a failure puts the query state back, and
    // the executed flag decides below what a parent without an active row means.
    const int queryStateAtEntry = m_bQueryState;
    const int executedAtEntry = m_bExecuted;
    COVObjectBase* source = this;
    // Each failure leaves through here. When another object caused it, source is set first so that
    // the message is taken over from that object. The executed flag is not put back: once the old
    // rows are dropped, they stay dropped.
    auto fail = [&](uint16_t status) {
        SetQueryState(queryStateAtEntry);
        if (source != this) SetErrorMsg(status, nullptr, source);
        return status;
    };
    // Mode 4 asks for the default: a component that has never been given a view mode gets mode 0
    // before its first query, and one that has a mode keeps it.
    if (!m_bExecuted)
        if (uint16_t status = SetViewMode(4, 0)) return fail(status);
    // The event runs while the old rows are still in place, so a script that refuses the query
    // leaves the work set as it was.
    if (uint16_t status = EventPreQuery()) return fail(status);
    SetQueryState(0);
    // Pending child records belong to the rows about to go, so they must be written before
    // EmptyWorkSet. A refused write stops the query with the rows intact.
    if (uint16_t status = WriteChildRecs()) return fail(status);
    if (m_bMultiSelect) {
        SetMultiSelMode(0);
        SetInverseSelection(0);
        m_arrSelectedIds.clear();
        NotifySelModeChange(0);
    }
    EmptyWorkSet();
    SetExecuted(0);
    m_nActiveRow = -1;
    bool query = true;
    // The link ties the rows to the parent's active row, with three outcomes: an active row
    // supplies the source value; no active row but an earlier execution here queries with an empty
    // value; neither means that no query is run and the component stays unexecuted.
    if (m_pParent && m_nType != 2) {
        COVLinkDef* link = nullptr;
        GetLinkDef(link);
        const std::string linkName = link ? link->m_name : std::string();
        uint16_t status = 0;
        if (m_pParent->CheckActiveRow() == 0) {
            std::string sourceField;
            GetLinkSrcFieldName(sourceField);
            std::string value;
            CMapStringToString values;
            if ((status = m_pParent->FieldValue(sourceField, value)) || (status = m_pParent->GetLinkFldVals(values))) {
                source = m_pParent;
                return fail(status);
            }
            status = SqlSetLinkSpec(linkName.c_str(), value.c_str(), &values, 0);
        } else if (executedAtEntry) {
            // CheckActiveRow has left its message on the parent, but a parent without a row is an
            // ordinary case here, so the message is dropped.
            m_pParent->ClearErrorMsg();
            status = SqlSetLinkSpec(linkName.c_str(), "", nullptr, 0);
        } else {
            m_pParent->ClearErrorMsg();
            query = false;
        }
        if (status) return fail(status);
    }
    if (query) {
        uint16_t status = SqlExecute(noQuery, forwardOnly, ignoreMaxCursorSize || m_bIgnoreMaxCursorSize);
        // A refusal of forward-only mode is not a failure: the query counts as executed, and the
        // cleared argument makes m_bForwardOnly record that the rows can be scrolled both ways.
        if (status == OVMSG_FORWARD_ONLY_REFUSED)
            forwardOnly = 0;
        else if (status)
            return fail(status);
        SetExecuted(1);
        m_bForwardOnly = forwardOnly;
        m_bMovedForward = 0;
        m_strSelectionAnchor.clear();
        if ((status = OnExecute())) return fail(status);
        if ((status = EventQuery())) return fail(status);
    }
    // Observers hear of the end of a query only if one was being entered, but they hear of the
    // execution even when the query was skipped above.
    if (queryStateAtEntry) NotifyEndQuery();
    NotifyExecute();
    // Aggregates are run last and placed on their first row. One without a specification is left
    // alone; one that fails becomes the source, so its message is reported here.
    for (auto& [name, aggregate] : m_mapAggregates) {
        CStringArray spec;
        aggregate->GetAggregateSpec(spec);
        if (spec.empty()) continue;
        uint16_t status = aggregate->Execute(0, 0, 0);
        if (!status) status = aggregate->Home();
        if (status) {
            source = aggregate;
            return fail(status);
        }
    }
    ClearUndo(m_nType == 0 ? nullptr : this);
    ClearErrorMsg();
    return 0;
}

uint16_t COVBusComp::OnExecute() {
    // Only a pick list positions itself on its target's value, which comes with the pick lists.
    return 0;
}

// --- Search and sort specifications --------------------------------------------------------------------

uint16_t COVBusComp::SetSearchSpec(const std::string& spec) {
    if (!CanQuery()) return Fail(OVMSG_BC_CANNOT_SEARCH);
    if (uint16_t status = SqlSetSearchSpec(spec.c_str())) return status;
    if (m_bQueryState) NotifyNewQuerySpec();
    return 0;
}

uint16_t COVBusComp::SetSearchSpec(const std::string& fieldName, const std::string& spec, int fromFieldData,
                                   int option) {
    if (!CanQuery()) return Fail(OVMSG_BC_CANNOT_SEARCH);
    // The conversion and the wrapping work on a copy, so the caller's text stays as it was.
    std::string text = spec;
    if (fromFieldData && !FieldDataToSearch(text)) return Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE);
    COVField* field = nullptr;
    COVSqlField* sqlField = GetFieldDef(fieldName, field) ? field->GetSqlField() : nullptr;
    // Empty text is left bare, as it would otherwise become "EXISTS ()" instead of an empty
    // specification. For example, Smith on such a field is stored as EXISTS (Smith).
    if (!text.empty() && sqlField && sqlField->GetDef()->m_bMultiValued && !sqlField->HasSurrogateField()) {
        // Wrapped unless the parsed specification already is an EXISTS at its root.
        COVQuery parsed;
        // Text that does not parse counts as not being an EXISTS and is wrapped as well;
        // SqlSetSearchSpec then decides whether to take it.
        const bool exists = parsed.ParseFieldExpr(sqlField, text) == 0 && parsed.GetRoot() &&
                            parsed.GetRoot()->GetKind() == COVQueryNode::kUnOp &&
                            static_cast<COVUnOpNode*>(parsed.GetRoot())->GetOp() == OVOP_EXISTS;
        if (!exists) text = "EXISTS (" + text + ")";
    }
    const uint16_t status = SqlSetSearchSpec(fieldName.c_str(), text.c_str(), option);
    // The not-searchable note does not stop the work: the observers are still told, and the note
    // is returned to the caller at the end, so a nonzero status does not always mean a refusal.
    if (status && status != OVMSG_NOTE_NOT_SEARCHABLE) return status;
    if (m_bQueryState) {
        if (status) LockErrorMsg();
        NotifyNewQuerySpec(fieldName.c_str());
        if (status) UnLockErrorMsg();
    }
    return status;
}

uint16_t COVBusComp::GetSearchSpec(std::string& spec) {
    if (!CanQuery()) {
        SetErrorMsg(OVMSG_BC_CANNOT_SEARCH);
        return 0;
    }
    SqlGetSearchSpec(spec);
    return 0;
}

uint16_t COVBusComp::GetSearchSpec(const std::string& fieldName, std::string& spec, int option) {
    if (!CanQuery()) return Fail(OVMSG_BC_CANNOT_SEARCH);
    if (uint16_t status = SqlGetSearchSpec(fieldName.c_str(), spec, option)) return status;
    COVField* field = nullptr;
    COVSqlField* sqlField = GetFieldDef(fieldName, field) ? field->GetSqlField() : nullptr;
    // Takes back the wrapping done by SetSearchSpec for a boolean field, so that EXISTS (Y) reads
    // as Y again. Any other text, such as a longer expression, is returned as it is stored.
    if (sqlField && sqlField->GetDef()->m_bMultiValued && !sqlField->HasSurrogateField() &&
        field->GetDataType() == DTYPE_BOOL) {
        const std::string trimmed(ov::Trim(spec));
        if (trimmed == "EXISTS (Y)") spec = "Y";
        if (trimmed == "EXISTS (N)") spec = "N";
    }
    return 0;
}

uint16_t COVBusComp::SetSortSpec(const std::string& spec, int force) {
    if (!CanQuery()) return Fail(OVMSG_BC_CANNOT_SORT);
    // Without force, such a component only remembers the text. It takes effect when SqlSetViewMode
    // next applies mode 0 or 2, and neither the SQL object nor the observers hear of it now.
    if (!force && !m_pLinkDef && !m_pMVLinkDef && (m_nViewMode == 1 || m_nViewMode == 3)) {
        // The view-mode rules sort such components themselves.
        m_strUserSortSpec = spec;
        ClearErrorMsg();
        return 0;
    }
    if (uint16_t status = SqlSetSortSpec(spec.c_str(), force)) return status;
    if (m_bQueryState) NotifyNewQuerySpec();
    // Stored only once the SQL object has accepted it, so a refused text is not brought back by a
    // later change of view mode.
    m_strUserSortSpec = spec;
    return 0;
}

uint16_t COVBusComp::GetSortSpec(std::string& spec) {
    if (!CanQuery()) return Fail(OVMSG_BC_CANNOT_SORT);
    // In mode 1 the sort can be the one on the manager position that SqlSetViewMode put in, which
    // is not the user's, so an empty text is reported.
    if (m_nViewMode == 1)
        spec.clear();
    else
        SqlGetSortSpec(spec);
    return 0;
}

uint16_t COVBusComp::SetNamedSearch(const std::string& name, const std::string& spec, int system) {
    return SqlSetNamedSearch(name.c_str(), spec.c_str(), system);
}
void COVBusComp::GetNamedSearch(const std::string& name, std::string& spec) { SqlGetNamedSearch(name.c_str(), spec); }
int COVBusComp::EnumNamedSearches(int first, std::string& name, std::string& spec, int& system,
                                  std::string& position) {
    return SqlEnumNamedSearches(first, name, spec, system, position);
}
uint16_t COVBusComp::SetLocateSpec(const std::string& field, const std::string& value) {
    return SqlSetLocateSpec(field.c_str(), value.c_str());
}
uint16_t COVBusComp::SetEmptyLocateSpec(const std::string& field) { return SqlSetEmptyLocateSpec(field.c_str()); }
void COVBusComp::ClearLocateSpec() { SqlClearLocateSpec(); }

uint16_t COVBusComp::GetAggregateBC(const std::string& name, COVBusComp*& busComp) {
    // An aggregate is made once for each name. Later calls return the same component with a
    // reference added for the caller.
    if (auto it = m_mapAggregates.find(name); it != m_mapAggregates.end()) {
        busComp = it->second;
        busComp->AddRef();
        return 0;
    }
    if (uint16_t status = SqlGetAggregateBC(name.c_str(), busComp)) return status;
    busComp->m_pAggregateOwner = this;
    // Being in this map is what makes Execute run the aggregate along with its owner.
    m_mapAggregates[name] = busComp;
    // The name must be set before EnterBusComp, which takes it as the key. For a component Order
    // and an aggregate Total it is "Order - Agg (Total)".
    busComp->m_strName = m_strName + " - Agg (" + name + ")";
    if (m_pBusObj) m_pBusObj->EnterBusComp(busComp->m_strName, busComp);
    return 0;
}

// A refusal also returns 0, with m_bForwardOnly still off, so a caller that depends on the mode
// has to look at the flag and not at the status.
uint16_t COVBusComp::SetForwardOnlyMode() {
    if (m_bForwardOnly) return 0;
    uint16_t status = SqlSetForwardOnlyMode();
    if (status == OVMSG_FORWARD_ONLY_REFUSED) {
        ClearErrorMsg();
        return 0;
    }
    if (status) return status;
    m_bForwardOnly = 1;
    m_bMovedForward = 0;
    return 0;
}

// Reaches the children present now, and theirs in turn. Execute combines the flag with its own
// argument, so either one is enough to lift the limit.
void COVBusComp::SetIgnoreMaxCursorSize(int on) {
    m_bIgnoreMaxCursorSize = on;
    for (auto& [name, child] : m_mapChildren) child->SetIgnoreMaxCursorSize(on);
}

int COVBusComp::GetNumRows(long& rows) {
    const int complete = SqlGetNumRows(rows);
    // The SQL object still counts a row whose delete is deferred, although it has left the work
    // set: 10 rows there are reported as 9. The test keeps the count from going below zero.
    if (m_pDeferDelRecord && rows > 0) --rows;
    return complete;
}

uint16_t COVBusComp::HasIdValue(const std::string& id, int& found) {
    // Set first, so that the caller has a defined answer even when the check fails.
    found = 0;
    if (uint16_t status = CheckExecuted()) return status;
    found = SqlHasIdValue(id.c_str());
    return 0;
}

// --- View mode and admin mode ---------------------------------------------------------------------------

uint16_t COVBusComp::SetViewMode(uint16_t mode, int execute) {
    // Mode 4 means the default and acts only while no mode has been applied. It does not set
    // m_bViewModeSet, whereas any other value does, even one equal to the current mode, and from
    // then on SetDDownByIdViewMode leaves the mode alone.
    if (mode == 4) {
        if (m_nViewMode != 4) return 0;
        mode = 0;
    } else {
        m_bViewModeSet = 1;
    }
    if (mode == m_nViewMode) return 0;
    if (uint16_t status = SqlSetNamedSearch(kBookmarkIdSearch, nullptr, 1)) return status;
    // The children take over the mode first and are not queried here. Mode 1 stays with this
    // component. A child that fails stops the change before this component's own restrictions are
    // altered.
    if (mode != 1)
        for (auto& [name, child] : m_mapChildren)
            if (uint16_t status = child->SetViewMode(mode, 0)) return SetStatus(status, child);
    if (uint16_t status = SqlSetViewMode(mode)) return status;
    if (execute) {
        if (uint16_t status = Execute(0, 0, 0)) return status;
        Home();
    }
    // Needed although SqlSetViewMode stores the mode too: for a component without a visibility
    // link or owner fields it returns before it does so.
    m_nViewMode = static_cast<int16_t>(mode);
    ClearErrorMsg();
    return 0;
}

// Chooses a mode in which the target record can be found, unless one was set explicitly: mode 3
// where the view allows all records, otherwise mode 0, and mode 1 for a manager whose query in
// mode 0 finds no row.
uint16_t COVBusComp::SetDDownByIdViewMode(const char* view, const char* busCompName) {
    if (m_bViewModeSet) return 0;
    COVUdfView* def = nullptr;
    if (m_pModel->GetViewDef(view ? view : "", def, 1) || !def) {
        SetErrorMsg(m_pModel->GetErrorCode(), nullptr, m_pModel);
        return GetErrorCode();
    }
    if (m_pModel->CanUseAllRecords(view ? view : "", busCompName ? busCompName : "")) return SetViewMode(3, 0);
    if (uint16_t status = SetViewMode(0, 0)) return status;
    int manager = 0;
    if (m_pModel->IsManagerPosition(GetPositionId(), manager)) {
        SetErrorMsg(m_pModel->GetErrorCode(), nullptr, m_pModel);
        return GetErrorCode();
    }
    if (!manager) return 0;
    // This query is the test itself. If it finds a row, the component stays executed in mode 0; if
    // not, mode 1 is set without running a query.
    if (uint16_t status = Execute(0, 0, 0)) return status;
    if (uint16_t status = Home()) return status;
    return HasCurrentRecord() ? 0 : SetViewMode(1, 0);
}

uint16_t COVBusComp::SqlSetViewMode(uint16_t mode) {
    if (mode == 4) {
        if (m_nViewMode != 4) return 0;
        mode = 0;
    }
    const COVSqlBCDef& def = *m_pSqlBCDef;
    const bool vis = !def.m_visMVLink.empty();
    const bool owner = !def.m_ownerField.empty() || !def.m_positionField.empty();
    // With nothing to restrict by, the rows are the same in each mode, so the current result stays
    // valid and is not marked as unexecuted.
    if (!vis && !owner) return 0;
    // The rows held now were chosen under the old restrictions, so a new Execute is required from
    // here on, even if a later step fails.
    SetExecuted(0);
    if (uint16_t status = m_pSqlObj->SetSystemSortSpec("")) return SetStatus(status, m_pSqlObj);
    const std::string viewModeSearch = GetLocalString(OVSTR_VIEW_MODE_SEARCH);
    const bool noAllSort = UserPropIs(*this, "All Mode Sort", "FALSE");
    if (mode == 1) {
        m_pSqlObj->SetOwnerSearchMode(0);
        m_pSqlObj->EnableBCDefSortSpec(1);
        if (vis) SqlSetMvgVisibilityId("");
        const bool team = UserPropIs(*this, "Manager List Mode", "Team");
        std::string position = GetPositionId();
        AddQuotes(position, '"');
        // With a field named F and position 1-AB the text is [F] = "1-AB", and in Team mode EXISTS
        // ([F] = "1-AB").
        std::string text = "[" + GetLocalString(OVSTR_MANAGER_POSITION_FIELD) + "] = " + position;
        if (team) text = "EXISTS (" + text + ")";
        if (uint16_t status = SqlSetNamedSearch(viewModeSearch.c_str(), text.c_str(), 1)) return status;
        // Sorting on the manager position is left out in Team mode and under a link. With "All
        // Mode Sort" set to FALSE, both this sort and the definition's own are switched off.
        if (!team && !m_pLinkDef) {
            std::string sort = GetLocalString(OVSTR_MANAGER_POSITION_FIELD);
            if (noAllSort) {
                m_pSqlObj->EnableBCDefSortSpec(0);
                sort.clear();
            }
            if (uint16_t status = m_pSqlObj->SetSortSpec(sort, 1, 1)) return SetStatus(status, m_pSqlObj);
        }
    } else if (mode == 3) {
        m_pSqlObj->SetOwnerSearchMode(0);
        if (vis) SqlSetMvgVisibilityId("");
        if (uint16_t status = SqlSetNamedSearch(viewModeSearch.c_str(), "", 1)) return status;
        if (!m_pLinkDef) {
            std::string sort;
            if (noAllSort) {
                m_pSqlObj->EnableBCDefSortSpec(0);
            } else {
                COVSqlField* key = nullptr;
                // Collects the leading key fields that lie in the component's own table and stops
                // at the first from another one: keys Name and City followed by a joined key give
                // "Name, City".
                for (int more = SqlEnumPrimeKeyFields(1, 0, key); more && key; more = SqlEnumPrimeKeyFields(0, 0, key)) {
                    if (key->GetDef()->m_tableName != def.m_tableName) break;
                    if (!sort.empty()) sort += ", ";
                    sort += key->GetFieldName();
                }
            }
            if (uint16_t status = m_pSqlObj->SetSortSpec(sort, 0, 1)) return SetStatus(status, m_pSqlObj);
        }
    } else if (mode == 0 || mode == 2) {
        // Through the visibility link mode 0 shows the position's rows, and so does mode 2
        // without owner fields.
        const bool byPosition = mode == 0 || !owner;
        m_pSqlObj->SetOwnerSearchMode(RestrictsToOwner(def, mode, m_bAdminMode));
        m_pSqlObj->EnableBCDefSortSpec(1);
        if (vis) SqlSetMvgVisibilityId(byPosition ? GetPositionId().c_str() : "");
        if (uint16_t status = SqlSetNamedSearch(viewModeSearch.c_str(), "", 1)) return status;
        // Brings back the user's sort, including one that SetSortSpec only remembered while mode 1
        // or 3 was in force.
        if (uint16_t status = m_pSqlObj->SetSortSpec(m_strUserSortSpec, 0, 1)) return SetStatus(status, m_pSqlObj);
    }
    m_nViewMode = static_cast<int16_t>(mode);
    ClearErrorMsg();
    return 0;
}

// Types other than 0 ignore the request and report success. The member changes only afterwards,
// because SqlSetAdminMode compares the new mode with the old one to see whether there is anything
// to do.
uint16_t COVBusComp::SetAdminMode(int mode) {
    if (m_nType != 0) return 0;
    if (uint16_t status = SqlSetAdminMode(mode)) return status;
    m_bAdminMode = mode;
    return 0;
}

uint16_t COVBusComp::SqlSetAdminMode(int mode) {
    if (!m_pSqlObj || mode == m_bAdminMode) return 0;
    if (!m_pSqlBCDef->m_visMVLink.empty()) m_pSqlObj->EnableMVGVisibility(mode == 0);
    if (!m_pSqlBCDef->m_ownerField.empty() || !m_pSqlBCDef->m_positionField.empty()) {
        // The text is read before the owner mode changes. Below it is emptied and then set again,
        // so that the SQL object receives it anew under the changed restriction.
        std::string sort;
        m_pSqlObj->GetSortSpec(sort);
        // Off again, the restriction is the view mode's own.
        m_pSqlObj->SetOwnerSearchMode(RestrictsToOwner(*m_pSqlBCDef, m_nViewMode, mode));
        if (!sort.empty()) {
            uint16_t status = m_pSqlObj->SetSortSpec("", 0, 0);
            if (!status) status = m_pSqlObj->SetSortSpec(sort, 0, 0);
            if (status) return SetStatus(status, m_pSqlObj);
        }
    }
    return 0;
}
