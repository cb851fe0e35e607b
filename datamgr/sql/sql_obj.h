// COVSqlObj, the SQL engine object of one business component in one session. Every connector
// library derives its own class from it and implements the connector interface, the pure virtual
// operations below; its create entry hands new objects out, and the object goes back to the data
// manager's pool of idle objects through Release.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "datamgr/repository/ov_object.h"

class COVBindVarArray;
class COVDataList;
class COVDataSource;
class COVDbConn;
class COVModelPhysDef;
class COVRecord;
class COVSortSpec;
class COVSqlBCDef;
class COVSqlCursor;
class COVSqlField;
class COVSqlFieldDef;
class COVSqlStmt;
class COVSqlStmtArray;

// A statement that must change a row changed none (the row was changed by someone else).
inline constexpr uint16_t OVMSG_ROW_NOT_UPDATED = 27535;

class COVSqlObj : public COVObject {
public:
    // status receives 0 or the failure of construction (binding to the session, the owner
    // search); the object is constructed either way, and the caller destroys a failed one.
    COVSqlObj(COVSqlBCDef* def, COVModelPhysDef* model, uint16_t& status);
    // Clears the back pointer of every registered record and deletes the current cursor.
    ~COVSqlObj() override;
    COVSqlObj(const COVSqlObj&) = delete;
    COVSqlObj& operator=(const COVSqlObj&) = delete;

    // --- Connector interface ---------------------------------------------------------------
    // Ends the write transaction of the connection: commit, or roll back when rollback is set.
    virtual uint16_t FinishWriteRecord(int rollback) = 0;
    // The SQL style (1 to 5) of the connector's database.
    virtual uint16_t GetSqlStyle() const = 0;
    // Gives the current cursor back to the connection, clears the error stack and hands the
    // object to the data manager's pool; the caller must not use the pointer afterwards.
    virtual void Release();
    // Runs DoWriteRecord for each statement in order and stops at the first failure; a statement
    // that must change a row and changed none fails with 27535. A duplicate key (27346) is
    // returned as the connector gave it.
    virtual uint16_t WriteRecordArray(COVSqlStmtArray& batch);
    // A new connector cursor for the statement on this object's connection, owned by the
    // caller; null when none can be made.
    virtual void CreateSqlCursor(const char* sql, COVSqlCursor*& cursor) = 0;

protected:
    // The connector's placeholder for bind variable number (counted from 1).
    virtual void GetBindVarString(std::string& text, int number) = 0;
    // Executes one write statement with its bind variables; rows receives the rows changed.
    virtual uint16_t DoWriteRecord(COVSqlStmt& stmt, unsigned long& rows) = 0;
    // Non-zero when the connector's style-3 date values need no text conversion.
    virtual int UseIntDateTimeFmt();

public:
    // Binds the object to the calling session: the model, the data source the definition names
    // (27340 when the session has none of that name) and the session's connection to it.
    uint16_t Init(COVModelPhysDef* model);
    // Checks the definition's owner field: 27366 (field, business component) when the object
    // has no field of that name.
    uint16_t InitOwnerSearch();

    // The SQL field of that name; 27366 (field, business component) when unknown.
    uint16_t GetSqlField(const std::string& name, COVSqlField*& field);
    // Removes the record's registration when it is registered under its id with this object,
    // and clears its back pointer and registered id.
    void UnRegisterRecord(COVRecord* record);

    const std::string& GetBusCompName() const;
    COVSqlBCDef* GetBCDef() const { return m_pBCDef; }
    COVModelPhysDef* GetModel() const { return m_pModel; }
    COVDbConn* GetDbConn() const { return m_pDbConn; }
    COVDataSource* GetDataSource() const { return m_pDataSource; }
    uint16_t GetFillMode() const { return m_nFillMode; }
    COVSortSpec* GetSortSpec() const { return m_pSortSpec.get(); }

    // The statement of the current cursor no longer matches the object.
    int m_bCursorInvalid = 1;
    COVDataSource* m_pDataSource = nullptr;
    std::map<std::string, std::unique_ptr<COVSqlField>> m_mapFields;
    COVDataList* m_pDataList = nullptr;        // the row cache of the current cursor
    COVDbConn* m_pDbConn = nullptr;
    COVModelPhysDef* m_pModel = nullptr;
    std::unique_ptr<COVSortSpec> m_pSortSpec;
    COVSqlBCDef* m_pBCDef = nullptr;
    std::unique_ptr<COVSqlCursor> m_pCursor;    // the current cursor
    int m_bFieldNamesStale = 1;
    uint16_t m_nFillMode = 1;                   // 1 from the first row, 2 from the last
    std::unique_ptr<COVBindVarArray> m_pBindVars;
    std::unordered_map<std::string, COVRecord*> m_mapRegRecords;

private:
    void AddSqlField(COVSqlFieldDef* def);
};
