// Report definitions: the report engine's class, the business object and component whose records
// it prints, its fields, and a tree of sub-reports each over a component linked to its parent's;
// and the layout record a view reader fills. The definitions store reads reports from the
// repository ("Report" with "Report Field" and "Sub Report"); the proposal generator builds its
// own with the same classes. Values named only by position carry meanings to their readers.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/repository/ov_object.h"

class COVSubReportDef : public COVObject {
public:
    COVSubReportDef() = default;
    ~COVSubReportDef() override = default;
    COVSubReportDef(const COVSubReportDef&) = delete;
    COVSubReportDef& operator=(const COVSubReportDef&) = delete;

    // Removes the empty slots of m_subReports, each remaining child's first; the order stays.
    void CompactSubReportArray();

    int m_number5 = 0;
    std::string m_seqKey;  // "n", or a parent key, "." and n; n counts from 1
    std::string m_text8;
    std::string m_text9;
    std::string m_tableName;       // the export's table; the business component when empty
    std::string m_interTableName;  // the export's intersection table; m_interName when empty
    std::string m_interName;       // name of the intersection table when tables are named by component
    std::string m_busComp;
    std::string m_parentBusComp;
    std::vector<std::unique_ptr<COVSubReportDef>> m_subReports;  // in sequence order
    CStringArray m_fields;
};

class COVReportDef : public COVObject {
public:
    COVReportDef() = default;
    ~COVReportDef() override = default;
    COVReportDef(const COVReportDef&) = delete;
    COVReportDef& operator=(const COVReportDef&) = delete;

    int m_bCurrentQuery = 0;  // the report runs on the current view's business object and its query
    int m_bOneWordNames = 1;  // export column names made one upper-case word
    int m_bCurrentRecordOnly = 0;  // only the current record (of the current view's component)
    int m_bSwitch8 = 1;
    int m_bSystemColumns = 0;  // export tables carry the system columns and a row number
    // Only while reading: the sub-reports by key, and in reading order.
    std::map<std::string, COVSubReportDef*> m_subReportMap;
    std::vector<std::unique_ptr<COVSubReportDef>> m_readSubReports;
    std::string m_text1;
    std::string m_busComp;
    std::string m_busObj;
    std::string m_className;  // the report engine, created by name
    std::string m_previewCommand;  // the program that shows the exported data, with its arguments
    std::string m_searchSpec;      // of the report's own component
    std::string m_sortSpec;
    std::string m_name;  // quoted by messages about the report
    std::string m_text13;
    std::string m_reportType;        // text 26141: export tables named by business component
    std::string m_exportTable;       // the export's main table
    std::string m_statusText;  // replaced by the "StatusText" string map's entry of the name
    std::string m_exportDataSource;  // ODBC data source of the export
    std::vector<std::unique_ptr<COVSubReportDef>> m_subReports;  // top level, in sequence order
    CStringArray m_fields;
    int m_number10 = 0;
    int16_t m_visibility = 4;  // "Sales Rep" 0, "Manager" 1, "Personal" 2, "All" 3, else 4
};

// A view's layout: a name and eight sector texts.
class COVLayoutDef : public COVObject {
public:
    std::string m_name;
    CStringArray m_items;
};
