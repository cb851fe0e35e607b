/*
 * Runs a component's own write or delete and the matching relation-table update as one
 * transaction. The parent values are read before the operation, since the update needs both the
 * old and the new one. The first failure skips the remaining steps, and End then decides the
 * result the caller gets.
 */
#include "plugins/appbase/rel_table.h"

#include "datamgr/model/model_phys_def.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bus_comp.h"
#include "plugins/appbase/app_txn.h"

namespace {

// The stored and the edited value of a field of the record (the edited one is the stored one
// while the record is not being edited).
void ParentValues(COVSqlObj* sqlObj, COVRecord* record, const std::string& field, std::string& stored,
                  std::string& edited) {
    stored.clear();
    edited.clear();
    COVSqlField* sqlField = nullptr;
    // An unknown field or a missing record leaves both values empty.
    if (!record || sqlObj->GetSqlField(field, sqlField) || !sqlField) return;
    const std::string* value = nullptr;
    record->GetFieldData(sqlField->m_nSlot, value);
    if (value) stored = *value;
    const std::string* newValue = nullptr;
    if (record->m_bEditing) record->GetNewFieldData(sqlField->m_nSlot, newValue);
    // While a parent is edited from 1-A to 1-B this gives stored 1-A and edited 1-B; with no new
    // value both are 1-A.
    edited = newValue ? *newValue : stored;
}

}  // namespace

uint16_t OVRelTableChange(COVBusComp& bc, COVModelPhysDef* model, COVSqlObj* sqlObj, COVRecord* record, int mode,
                          const OVRelTableNames& names, const std::function<uint16_t()>& inherited) {
    bc.NotifyBeginLongOp();
    std::string id;
    std::string oldParent;
    std::string newParent;
    uint16_t status = sqlObj->FieldValue(record, "Id", id);
    if (!status && mode != 2) ParentValues(sqlObj, record, names.parentFieldOfRecord, oldParent, newParent);
    COVAppTxn txn(model, sqlObj);
    if (!status) status = txn.Begin();
    if (status) {
        bc.SetErrorMsg(status, nullptr, model);
    } else {
        if (mode == 2)
            txn.KeepDelete(record);
        else
            txn.KeepWrite(record);
        // The record was handed to the transaction first, because this call changes it.
        status = inherited();
        if (!status) {
            txn.InheritedDone();
            status = model->UpdPosRptRelTable(id, mode, oldParent, newParent, names.updFirst, names.updSecond,
                                              names.updSearch1, names.updSearch2, names.updSearch3,
                                              names.updRelationBC, names.updHierarchyBC, names.selfRecords);
            if (status) bc.SetErrorMsg(status, nullptr, model);
        }
    }
    const uint16_t ended = txn.End(status);
    // Reports only a failure of End itself; an earlier failure keeps the message it already has.
    if (ended && !status) bc.SetErrorMsg(ended, nullptr, model);
    if (!ended) bc.ClearErrorMsg();
    bc.NotifyEndLongOp();
    return ended;
}
