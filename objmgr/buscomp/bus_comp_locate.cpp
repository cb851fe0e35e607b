// Searches that run a query for a value (Find, FindBySynonym), UndoQuery, and COVBCState, which saves a component's query and position and restores them.
#include "objmgr/buscomp/bus_comp.h"

#include "common/string_utils.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/record.h"
#include "objmgr/buscomp/bc_state.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/om_messages.h"

// --- Finding -----------------------------------------------------------------------------------------

uint16_t COVBusComp::Find(const char* field, const char* value) {
    // A pick list finds within its result; that comes with the pick lists.
    std::string spec;
    // A specification that is set may have filtered out the wanted row, so only an unrestricted,
    // executed result is searched in place. In other cases the query is replaced and run again.
    GetSearchSpec(spec);
    long rows = 0;
    if (spec.empty() && m_bExecuted && GetNumRows(rows)) {
        if (IsLocalString(field, OVSTR_ID_FIELD)) return PositionById(value, 0);
        // Locate works from the locate specification, so what an earlier search left there is
        // cleared first and this field and value stand alone in it.
        SqlClearLocateSpec();
        if (uint16_t status = SqlSetLocateSpec(field, value)) return status;
        return Locate();
    }
    // The whole specification is emptied before the one condition is set; otherwise conditions on
    // other fields would still narrow the result. After a successful find the new condition stays
    // on the component.
    if (uint16_t status = SetSearchSpec("")) return status;
    if (uint16_t status = SetSearchSpec(field, value, 1, 0)) return status;
    if (uint16_t status = Execute(0, 0, 0)) return status;
    // Home's status is not used: whether a current record exists decides between success and
    // OVMSG_NO_NEXT_ROW, and the success path clears any message left behind.
    Home();
    if (!HasCurrentRecord()) return Fail(OVMSG_NO_NEXT_ROW);
    ClearErrorMsg();
    return 0;
}

uint16_t COVBusComp::FindBySynonym(const std::string& value, int& found) {
    found = 0;
    const std::string& synonymField = m_pSqlBCDef->m_synonymField;
    // Clearing the specification could replace the message of the failure being reported, so the
    // message is locked meanwhile. The caller gets the original status and a component without the
    // synonym condition.
    auto fail = [&](uint16_t status) {
        LockErrorMsg();
        SetSearchSpec("");
        UnLockErrorMsg();
        return status;
    };
    // Without a synonym field or a value no query runs; the call then succeeds with found at 0,
    // and the specification is still cleared below.
    if (!synonymField.empty() && !value.empty()) {
        COVField* field = nullptr;
        if (uint16_t status = ValidateFieldDef(synonymField, field)) return fail(status);
        if (uint16_t status = SetSearchSpec("")) return fail(status);
        // The value as field data, so that its quotes and wildcards find only itself; a
        // multi-value field's specification is wrapped by SetSearchSpec.
        if (uint16_t status = SetSearchSpec(synonymField, value, 1, 0)) return fail(status);
        if (uint16_t status = Execute(0, 0, 0)) return fail(status);
        if (uint16_t status = Home()) return fail(status);
        found = HasCurrentRecord() ? 1 : 0;
    }
    if (uint16_t status = SetSearchSpec("")) return status;
    ClearErrorMsg();
    return 0;
}

uint16_t COVBusComp::UndoQuery() {
    // Observers hear of the end of the query while the component is still in query state; the
    // state is switched off after that.
    if (m_bQueryState) {
        NotifyEndQuery();
        SetQueryState(0);
    }
    if (uint16_t status = SqlUndoQuery()) return status;
    // When the undo leaves no executed result, the query runs again and starts at the first row; a
    // result that survived keeps its position.
    if (!m_bExecuted) {
        if (uint16_t status = Execute(0, 0, 0)) return status;
        if (uint16_t status = Home()) return status;
    }
    NotifyNewData();
    ClearErrorMsg();
    return 0;
}

// --- Saved state -------------------------------------------------------------------------------------

COVBCState::~COVBCState() = default;

// Both operations leave through here: a failure of the component is copied to the state object,
// where the caller can read it, and the status is passed on unchanged.
uint16_t COVBCState::Done(uint16_t status, COVBusComp* busComp) {
    if (status)
        SetErrorMsg(status, nullptr, busComp);
    else
        ClearErrorMsg();
    return status;
}

// Notification is switched off here and stays off on return, also after a failure. RestoreBCState
// switches it on again, so a save has to be followed by a restore on the same component.
uint16_t COVBCState::SaveBCState(COVBusComp* busComp, const char* newSearchSpec) {
    m_bNotifyWasOn = busComp->IsNotifyEnabled();
    if (m_bNotifyWasOn) busComp->DisableNotify();
    uint16_t row = 0;
    busComp->GetActiveRow(row);
    // A value of -1 stands for no saved row, and both ids then stay empty. The cast also turns a
    // row number of 0xFFFF into -1.
    m_nSavedRow = busComp->IsExecuted() ? static_cast<int16_t>(row) : -1;
    m_strCurrentId.clear();
    m_strFirstRowId.clear();
    if (m_nSavedRow >= 0) {
        if (uint16_t status = busComp->GetIdValue(m_strCurrentId)) return Done(status, busComp);
        // Walks back to the top of the visible rows to learn that row's id. With active row 3,
        // PriorRecord runs three times and the id read is that of row 0, where the component is
        // then left.
        for (int i = 0; i < m_nSavedRow; ++i)
            if (uint16_t status = busComp->PriorRecord()) return Done(status, busComp);
        if (uint16_t status = busComp->GetIdValue(m_strFirstRowId)) return Done(status, busComp);
    }
    m_strSearchSpec.clear();
    if (busComp->CanQuery()) busComp->GetSearchSpec(m_strSearchSpec);
    // A null new specification keeps the present query, and one equal to the saved text is not run
    // again, so the rows at hand are kept.
    if (newSearchSpec && m_strSearchSpec != newSearchSpec) {
        if (uint16_t status = busComp->SetSearchSpec(newSearchSpec)) return Done(status, busComp);
        if (uint16_t status = busComp->Execute(0, 0, 0)) return Done(status, busComp);
    }
    if (!busComp->IsExecuted())
        if (uint16_t status = busComp->Execute(0, 0, 0)) return Done(status, busComp);
    return Done(0, busComp);
}

// Restores in a fixed order: the query, then the first visible row, then the current row. The
// later steps search by id in the result that the earlier ones produced.
uint16_t COVBCState::RestoreBCState(COVBusComp* busComp) {
    if (!busComp) return 0;
    uint16_t status = 0;
    // Notification back on (when it was) and the observers told to read all again.
    auto tell = [&] {
        // The flag is reset with the switch, so a second call during one restore tells the
        // observers again without enabling notification twice.
        if (m_bNotifyWasOn) {
            busComp->EnableNotify();
            m_bNotifyWasOn = 0;
        }
        busComp->NotifyNewData();
    };
    auto run = [&]() -> uint16_t {
        std::string spec;
        if (busComp->CanQuery()) {
            busComp->GetSearchSpec(spec);
            // The query is run again only if the specification differs from the saved one;
            // otherwise the ids are looked up in the result as it stands.
            if (spec != m_strSearchSpec) {
                if (uint16_t s = busComp->SetSearchSpec(m_strSearchSpec)) return s;
                if (uint16_t s = busComp->Execute(0, 0, 0)) return s;
                if (uint16_t s = busComp->Home()) return s;
            }
        }
        if (!m_strFirstRowId.empty()) {
            const uint16_t s = busComp->PositionById(m_strFirstRowId, 0);
            if (s == 0) {
                uint16_t active = 0;
                busComp->GetActiveRow(active);
                // Scrolling by the row on which the record landed brings the saved first row back
                // to the top, so that the current row can return to its old place below it.
                busComp->ScrollWorkSet(active);
            } else if (COVBusComp::IsEndOfRows(s)) {  // gone, also from a result empty now
                // The emptied id also tells the next step that there is no first row to fall back
                // on, so it uses Home instead.
                m_strFirstRowId.clear();
                if (uint16_t h = busComp->Home()) return h;
                tell();
            } else {
                return s;
            }
        }
        if (!m_strCurrentId.empty()) {
            const uint16_t s = busComp->PositionById(m_strCurrentId, 0);
            if (s == 0) {
                uint16_t active = 0;
                busComp->GetActiveRow(active);
                // Observers need to read again only if the record sits elsewhere than before:
                // saved at row 3 and found at row 1, they are told; found at row 3, they are not.
                if (static_cast<int>(active) != m_nSavedRow) tell();
            } else if (COVBusComp::IsEndOfRows(s)) {  // gone, also from a result empty now
                m_strCurrentId.clear();
                uint16_t p = m_strFirstRowId.empty() ? busComp->Home() : busComp->PositionById(m_strFirstRowId, 0);
                if (p) return p;
                tell();
            } else {
                return s;
            }
        }
        return 0;
    };
    status = run();
    // Reached after failures too, so notification does not stay off. When the position came back
    // unchanged it is enabled here without telling the observers to read again.
    if (m_bNotifyWasOn && !busComp->IsNotifyEnabled()) {
        busComp->EnableNotify();
        m_bNotifyWasOn = 0;
    }
    return Done(status, busComp);
}
