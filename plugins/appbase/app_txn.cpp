/*
 * Runs a record write or delete inside a model transaction and puts the record and update state
 * back if it fails. Begin joins an open transaction or starts one, KeepWrite or KeepDelete saves
 * the state before the change, and End finishes. Only the object that started the transaction ends
 * it.
 */
#include "plugins/appbase/app_txn.h"

#include "datamgr/model/model_phys_def.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_obj.h"

COVAppTxn::COVAppTxn(COVModelPhysDef* model, COVSqlObj* sqlObj) : m_pModel(model), m_pSqlObj(sqlObj) {}

// An operation left without End (an early return) does not leave its transaction open.
COVAppTxn::~COVAppTxn() {
    // A joined transaction is left to its owner.
    if (m_bBegun && m_bOwned) m_pModel->EndTransaction(1);
}

uint16_t COVAppTxn::Begin() {
    if (!m_pModel || !m_pSqlObj) return 0;
    if (m_pModel->GetTrxDbConn()) {
        m_bBegun = true;
        return 0;
    }
    if (uint16_t status = m_pModel->BeginTransaction(m_pSqlObj)) return status;
    m_bOwned = m_bBegun = true;
    return 0;
}

void COVAppTxn::KeepWrite(COVRecord* record) {
    m_nKind = 1;
    m_pRecord = record;
    // A copy, since Restore must bring back the old values in the same record object.
    if (record) m_pBuffer = std::make_unique<COVRecord>(*record);
    m_mapTables.clear();
    m_pSqlObj->GetUpdateState(m_pStateRecord, m_nState, m_mapTables);
}

void COVAppTxn::KeepDelete(COVRecord* record) {
    m_nKind = 2;
    m_pRecord = record;
    // If the row cannot be found, row 0 is used.
    if (m_pSqlObj->GetRowNum(record, m_nRowNum)) m_nRowNum = 0;
    m_mapTables.clear();
    m_pSqlObj->GetUpdateState(m_pStateRecord, m_nState, m_mapTables);
}

uint16_t COVAppTxn::End(uint16_t status) {
    if (!m_bBegun) {
        if (status) Restore();
        return status;
    }
    if (!status && m_bOwned) {
        // A failure here becomes the status and falls through to the failure path below.
        status = m_pModel->EndTransaction(0);
        if (!status) {
            m_bBegun = false;
            return 0;
        }
    }
    if (!status) return 0;
    if (m_bOwned) {
        m_pSqlObj->LockErrorMsg();
        m_pModel->LockErrorMsg();
        m_pModel->EndTransaction(1);
        m_pModel->UnLockErrorMsg();
        m_pSqlObj->UnLockErrorMsg();
        m_bBegun = false;
    }
    Restore();
    return status;
}

void COVAppTxn::Restore() {
    if (!m_bInheritedDone || !m_pRecord) return;
    // Cleared first, so a second call restores nothing.
    m_bInheritedDone = false;
    m_pSqlObj->LockErrorMsg();
    if (m_nKind == 1) {
        if (m_pBuffer) m_pRecord->CopyRecord(*m_pBuffer, 1);
        m_pSqlObj->SetUpdateState(m_pStateRecord, m_nState, m_mapTables);
    } else if (m_nKind == 2) {
        // Without a state record the deleted record goes back into the list at its kept row.
        if (m_pStateRecord)
            m_pSqlObj->SetUpdateState(m_pStateRecord, m_nState, m_mapTables);
        else
            m_pSqlObj->AddRecListRow(m_pRecord, static_cast<int>(m_nRowNum));
    }
    m_pSqlObj->UnLockErrorMsg();
}
