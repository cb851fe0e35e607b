// One database transaction around a record operation and the writes that go with it (children
// copied or deleted first, a relation table kept in step after). The first operation of a chain
// begins it and ends it; an operation run inside one already open joins it, and its failure
// reaches the one that began it. On a failure the database is rolled back and the SQL object is
// given back what the inherited operation took from it: the record buffer and update state of a
// write, the row of a delete.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class COVModelPhysDef;
class COVRecord;
class COVSqlObj;

class COVAppTxn {
public:
    COVAppTxn(COVModelPhysDef* model, COVSqlObj* sqlObj);
    ~COVAppTxn();
    COVAppTxn(const COVAppTxn&) = delete;
    COVAppTxn& operator=(const COVAppTxn&) = delete;

    // Begins a transaction unless one is open; the physical model's failure.
    uint16_t Begin();
    // Whether this one began the transaction (and so ends it).
    bool Owns() const { return m_bOwned; }
    // Before the inherited write of record: its buffer and the SQL object's update state.
    void KeepWrite(COVRecord* record);
    // Before the inherited delete of record: its row number and the update state.
    void KeepDelete(COVRecord* record);
    // The inherited operation succeeded: a later failure gives the SQL object back its state.
    void InheritedDone() { m_bInheritedDone = true; }
    // Commits when status is 0, else rolls back and restores; joined, only restores. The
    // commit's failure is returned (rolled back then too).
    uint16_t End(uint16_t status);

private:
    void Restore();

    COVModelPhysDef* m_pModel;
    COVSqlObj* m_pSqlObj;
    bool m_bOwned = false;
    bool m_bBegun = false;
    bool m_bInheritedDone = false;
    int m_nKind = 0;  // 1 write, 2 delete
    COVRecord* m_pRecord = nullptr;
    std::unique_ptr<COVRecord> m_pBuffer;
    long m_nRowNum = 0;
    COVRecord* m_pStateRecord = nullptr;
    int16_t m_nState = 0;
    std::map<std::string, std::string> m_mapTables;
};
