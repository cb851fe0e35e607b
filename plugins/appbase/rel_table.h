// The relation-table transaction of the node and position components: a write or delete of the
// record and the relation table's update for it, committed together; on a failure both are rolled
// back and the SQL object gets back the record as it was before (still modified, or back in the
// list).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class COVBusComp;
class COVModelPhysDef;
class COVRecord;
class COVSqlObj;

// The names the physical model's relation-table operations are given, resolved to texts.
struct OVRelTableNames {
    // GenPosRptRelTable: the hierarchy's component, its first and parent fields, the relation
    // table's component.
    std::string hierarchyBC;
    std::string firstField;
    std::string parentField;
    std::string relationBC;
    // UpdPosRptRelTable's name arguments after the row id, mode and parents, in order.
    std::string updFirst;
    std::string updSecond;
    std::string updSearch1;
    std::string updSearch2;
    std::string updSearch3;
    std::string updRelationBC;
    std::string updHierarchyBC;
    int selfRecords = 0;
    // The field whose stored and edited values are the old and new parent of a write.
    std::string parentFieldOfRecord;
};

// mode 0 a new record, 1 a stored one, 2 a delete; inherited runs the component's own operation.
uint16_t OVRelTableChange(COVBusComp& bc, COVModelPhysDef* model, COVSqlObj* sqlObj, COVRecord* record, int mode,
                          const OVRelTableNames& names, const std::function<uint16_t()>& inherited);
