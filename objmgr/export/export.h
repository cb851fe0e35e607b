// The report-data export: a report definition's business component and its sub-reports' components
// written into tables of a report database reached through the ODBC driver manager. The driver
// manager is a library loaded once per model (COVModelExport) and called through the entries
// found by the names of messages 25803-25818 and 25820; every word of the statements is a message text.
//
// DoReportExport makes a COVExport for one call. The export's connections are COVExportDataSource
// objects kept by the model; with "HoldExportOdbcConnection" they stay open for the next export.
// Exports go only to the data sources the configuration names for reports. A failed export rolls
// back what it inserted and not yet committed.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datamgr/repository/ov_object.h"

class COVBusComp;
class COVBusObj;
class COVDatum;
class COVField;
class COVModel;
class COVModelPhysDef;
class COVReportDef;
class COVSubReportDef;
namespace ov {
class Library;
}

using COVSubReportBusComps = std::map<std::string, COVBusComp*>;

// The driver manager's entries the export calls, with ODBC 1.0 signatures. Handles are void*.
struct COVOdbcEntries {
    using Handle = void*;
    short (*AllocEnv)(Handle* env) = nullptr;
    short (*AllocConnect)(Handle env, Handle* dbc) = nullptr;
    short (*AllocStmt)(Handle dbc, Handle* stmt) = nullptr;
    void* Unused = nullptr;  // looked up, never called
    short (*Connect)(Handle dbc, unsigned char* dsn, short dsnLength, unsigned char* user, short userLength,
                     unsigned char* password, short passwordLength) = nullptr;
    short (*Disconnect)(Handle dbc) = nullptr;
    short (*Error)(Handle env, Handle dbc, Handle stmt, unsigned char* state, int* native, unsigned char* text,
                   short textSize, short* textLength) = nullptr;
    short (*ExecDirect)(Handle stmt, unsigned char* text, int length) = nullptr;
    short (*Execute)(Handle stmt) = nullptr;
    short (*FreeConnect)(Handle dbc) = nullptr;
    short (*FreeEnv)(Handle env) = nullptr;
    short (*FreeStmt)(Handle stmt, unsigned short option) = nullptr;
    short (*GetInfo)(Handle dbc, unsigned short type, void* value, short size, short* length) = nullptr;
    short (*Prepare)(Handle stmt, unsigned char* text, int length) = nullptr;
    short (*SetParam)(Handle stmt, unsigned short number, short cType, short sqlType, unsigned long size,
                      short scale, void* buffer, long* length) = nullptr;
    short (*Transact)(Handle env, Handle dbc, unsigned short type) = nullptr;
    short (*SetConnectOption)(Handle dbc, unsigned short option, unsigned long value) = nullptr;

    // Finds the entries in library by the names of their messages; false when one is missing.
    bool LookUp(const ov::Library& library, const COVObjectBase& texts);
};

// One open connection to a report database. The destructor disconnects (when connected), frees
// the connection and drops its use of the physical model's shared environment, freeing the
// environment with its last use.
class COVExportDataSource : public COVObject {
public:
    COVExportDataSource(const ov::Library* library, void* env, void* dbc, int connected, COVModelPhysDef* model);
    ~COVExportDataSource() override;
    COVExportDataSource(const COVExportDataSource&) = delete;
    COVExportDataSource& operator=(const COVExportDataSource&) = delete;

    const ov::Library* m_pLibrary;
    void* m_hEnv;
    void* m_hDbc;
    int m_bConnected;
    COVModelPhysDef* m_pModel;
};

// What a model keeps for its exports: the driver manager and the open connections, and the
// caller's hooks. The connections are released before the library.
class COVModelExport {
public:
    COVModelExport();
    ~COVModelExport();
    COVModelExport(const COVModelExport&) = delete;
    COVModelExport& operator=(const COVModelExport&) = delete;

    std::unique_ptr<ov::Library> m_pLibrary;
    std::map<std::string, std::unique_ptr<COVExportDataSource>> m_dataSources;  // by data source name
    // Asked at the export's checkpoints: true when the user asked to stop since it was last asked.
    std::function<bool()> m_cancel;
    // Told each progress text, as the component's observers are.
    std::function<void(const std::string&)> m_progress;
};

// The report export of a component's records (every record, or the one with recordId) and its
// sub-reports' records. 0, or the status whose messages are then on the component.
extern "C" uint16_t DoReportExport(COVBusComp* busComp, const char* recordId, COVReportDef* report, int requery,
                                   COVSubReportBusComps* subReports);

// Removes the thousands separator of the regional settings ([Intl] sThousand, "," by default).
extern "C" void StripThousandSep(std::string& text);

// One parameter of an insert statement: what fills it and how it is bound.
struct COVExportParam {
    enum Kind { RowNumber, System, Column, CurrencyCode, FunctionalAmount, FunctionalCode };
    Kind kind = Column;
    COVField* field = nullptr;
    std::string fieldName;  // the name its value is read under
    int size = 0;           // longest value
    short sqlType = 12;
    std::vector<char> buffer;
};

// The parameters of one prepared insert statement, in the statement's order.
using COVExportParams = std::vector<COVExportParam>;

class COVExport : public COVObject {
public:
    COVExport();
    ~COVExport() override;
    COVExport(const COVExport&) = delete;
    COVExport& operator=(const COVExport&) = delete;

    uint16_t DoReportExport(COVReportDef* report, COVBusComp* busComp, const char* recordId, int requery,
                            COVSubReportBusComps* subReports);

protected:
    uint16_t CreateSubTable(COVBusObj* busObj, COVBusComp* parent, COVSubReportDef* sub, const CStringArray& sysFields);
    uint16_t InsertSubTableRecords(COVBusObj* busObj, COVBusComp* parent, COVSubReportDef* sub,
                                   const CStringArray& sysFields);

    // Statements and values.
    uint16_t DropTable(const std::string& table);
    uint16_t BuildCreateTblStmt(COVBusComp* busComp, const CStringArray& sysFields, const std::string& table,
                                std::string& stmt, COVSubReportDef* sub, int interMode, int rowNumber);
    uint16_t BuildColumnStmt(COVField* field, std::string& stmt, int interMode, std::set<std::string>& used);
    uint16_t CreateIndexOnRowId(const std::string& table);
    uint16_t BuildInsertStmt(COVBusComp* busComp, const CStringArray& sysFields, const std::string& table,
                             std::string& stmt, COVExportParams& params, int interMode, int rowNumber);
    uint16_t BindParameters(void* stmt, COVExportParams& params);
    uint16_t InsertRecords(COVBusComp* busComp, void* stmt, COVExportParams& params, unsigned long rowNumber);
    void PatchFieldName(std::string& name) const;
    void ConvertFieldNameToOneWord(std::string& name) const;

    // Where the builders find fields and values; a test export answers them from its own table.
    virtual int FindField(COVBusComp* busComp, const std::string& name, COVField*& field);
    virtual uint16_t ReadText(COVBusComp* busComp, const std::string& name, std::string& value);
    virtual uint16_t ReadDatum(COVBusComp* busComp, const std::string& name, COVDatum& value);

    // The driver's text of the last failure on stmt (or the connection), at most 255 bytes.
    std::string DriverText(void* stmt);
    // Runs text directly on a new statement; true when the driver took it.
    bool ExecDirect(const std::string& text, std::string* driverText);
    void Commit();
    void Rollback();
    // True when the caller asked to stop since it was last asked.
    bool Cancelled();
    void Progress(COVBusComp* busComp, const std::string& text);

    COVOdbcEntries m_odbc;
    COVReportDef* m_pReportDef = nullptr;
    COVSubReportBusComps* m_pSubReports = nullptr;
    COVModelExport* m_pHooks = nullptr;
    void* m_hEnv = nullptr;
    void* m_hDbc = nullptr;
    int m_bCompNamedTables = 0;
    int m_nMaxNameLen = 256;
    std::map<std::string, CStringArray> m_tableColumns;  // table -> field names of its columns
    std::vector<long> m_lengths;  // the length-or-null word of each bound parameter

private:
    // Drops and creates one table; a failed drop counts only when the create fails too.
    static uint16_t NextRow(COVBusComp* busComp, bool& more);
    uint16_t MakeTable(COVBusComp* busComp, const CStringArray& sysFields, const std::string& table,
                       COVSubReportDef* sub, int interMode, int rowNumber);
    // The component the caller gave for a sub-report.
    uint16_t SubBusComp(COVBusObj* busObj, COVSubReportDef* sub, COVBusComp*& busComp);
    // The column name of a field name (after its link prefix in intersection mode), one-word when
    // the definition asks, quoted and made unique among used.
    uint16_t ColumnName(const std::string& fieldName, int interMode, std::set<std::string>& used, std::string& column);
    uint16_t CheckName(const std::string& name);
    uint16_t AddParam(COVExportParams& params, COVExportParam::Kind kind, COVField* field, const std::string& name,
                      int size, short sqlType);
    const std::string& Text(uint16_t id) const { return GetLocalString(id); }
};
