// COVImport: reads a delimited text file and creates or updates records of one business component
// from its lines, as the component's import definition allows: its importable fields with their
// display names, its key and auxiliary fields (how an existing record is recognised) and its
// named sources, which map fields to named file columns; the user-mapped source (text 22101) has
// the mapping the wizard builds.
//
// The driver sets the file, source, delimiter, conflict mode, header lines and log name, then
// calls InitializeImport, ScanImportFile, InitializeMapping and InsertRows. Each line is imported
// in a transaction of its own: a rejected line leaves none of its records (pick-list and group
// records included). Every line is logged under its header entry in the error log, which is
// created anew as a private file (a link at its name is removed, never followed).
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datamgr/repository/ov_object.h"

class COVBusComp;
class COVFrameServices;
class COVImport;
class COVImportObjDef;
class COVImportSrcDef;
class COVPickListDef;
namespace ovui {
class WaitCursor;
}

// One line of the file.
class COVImportLine : public COVObject {
public:
    int m_bProblem = 0;        // rejected, or imported with warnings
    uint16_t m_nStatus = 0;    // 0: well formed
    CStringArray m_arrValues;  // released once the line is handled
    unsigned m_nValueCount = 0;
    int m_nLineNumber = 0;     // 1-based
    unsigned m_nBadColumn = 0; // 1-based column of a value refused as text (NUL, not UTF-8)
};

// A file column and the field it fills.
class COVImportMap : public COVObject {
public:
    COVImportMap(unsigned column, const std::string& field) : m_nColumn(column), m_strField(field) {}
    unsigned m_nColumn;
    std::string m_strField;
};

using OVImportProgress = void (*)(COVObject* context, int percent);
using COVImportRows = std::vector<CStringArray>;

// The conflict and pick pages an import shows, which the dialogs make (import_dlgs.cpp installs
// them when the framework loads). Each answers the page's result; the choice goes into the engine.
class COVImportPages {
public:
    virtual ~COVImportPages() = default;
    virtual int ShowConflictPage(COVImport& engine, const CStringArray& keyValues, const CStringArray& auxValues,
                                 const COVImportRows& rows) = 0;
    virtual int ShowPickPage(COVImport& engine, const CStringArray& values, const COVImportRows& rows,
                             const std::string& field) = 0;
};
// The pages from now on (null: none, and a page to show answers 0 as a cancelled one would).
void OVInstallImportPages(COVImportPages* pages);

class COVImport : public COVObject {
public:
    COVImport(COVBusComp* target, COVFrameServices* frameMgr);
    ~COVImport() override;

    uint16_t InitializeImport();
    int ScanImportFile(OVImportProgress callback, COVObject* context);
    uint16_t InitializeMapping();
    int InsertRows(OVImportProgress callback, COVObject* context);
    // Closes the error log (the driver does before the status page).
    void CloseErrorLog();

    // The field mapping page's operations on the current line and the maps.
    int GotoFirstLine();
    int GotoNextLine();
    int GotoPrevLine();
    COVImportLine* CurrentLine() const;
    int GetField(unsigned index, std::string& value) const;
    int FindColIndex(const std::string& name, unsigned& column) const;
    COVImportMap* FindMapFrom(unsigned column) const;
    COVImportMap* AddMap(unsigned column, const std::string& field);
    void AddFieldMap(const std::string& field, COVImportMap* map);
    void RemoveFieldMap(const std::string& field, COVImportMap* map);
    void RemoveMap(COVImportMap* map);
    int CountMaps() const { return static_cast<int>(m_columnMaps.size()); }
    int CountBCFields() const { return static_cast<int>(m_arrImportFields.size()); }
    void RemoveAllMaps();
    // The value of one field for the current line.
    uint16_t GetImportValue(const std::string& field, std::string& value);
    // Whether the user-mapped source is chosen.
    bool IsUserMapped() const;

    // The conflict and pick pages, virtual so that a driver (or a test) can stand in for them.
    virtual int ShowConflictPage(const CStringArray& keyValues, const CStringArray& auxValues, const COVImportRows& rows);
    virtual int ShowPickPage(const CStringArray& values, const COVImportRows& rows, const std::string& field);

    // Members in their order.
    int m_bAbort = 0;
    CStringArray m_arrImportFields;
    int m_bLineHeaderWritten = 0;
    CStringArray m_arrPickFields;
    int m_nConflictChoice = 0;
    std::FILE* m_pErrorLog = nullptr;
    std::string m_strErrorLogName;
    std::map<std::string, std::string> m_mapDisplayToField;
    std::map<std::string, std::string> m_mapFieldToDisplay;
    std::map<std::string, std::vector<COVImportMap*>> m_mapFieldColumns;
    int m_nQuote = '"';
    int m_nDelimiter = ',';
    std::string m_strImportFileName;
    int m_nConflictMode = 0;
    std::string m_strImportSrcName;
    int m_nLineEnd = '\n';
    std::map<std::string, CStringArray> m_mapMvGroups;
    CStringArray m_arrGroupNames;
    int m_nCurrentLine = 0;
    int m_nRejected = 0;
    int m_nHeaderLines = 1;
    int m_nInserted = 0;
    int m_nLineCount = 0;
    int m_nColumnCount = 0;
    int m_nWarned = 0;
    std::string m_strChosenId;
    std::unique_ptr<ovui::WaitCursor> m_pWaitCursor;
    COVFrameServices* m_pFrameMgr;
    COVImportObjDef* m_pImportObjDef = nullptr;
    COVImportSrcDef* m_pImportSrcDef = nullptr;
    std::set<std::string> m_setPickMapped;
    CStringArray m_arrSingleValueFields;
    std::set<std::string> m_setImportFields;
    std::vector<std::unique_ptr<COVImportMap>> m_columnMaps;
    COVBusComp* m_pBusComp;
    std::string m_strCurPickField;
    COVPickListDef* m_pCurPickListDef = nullptr;
    std::vector<std::unique_ptr<COVImportLine>> m_lines;

protected:
    // Reads one line from the buffer at pos; false at the end of the file (no line added).
    bool ReadLine(const std::string& bytes, size_t& pos, int lineNumber);
    uint16_t ResolveConflict();
    uint16_t ImportSVField(const std::string& field);
    uint16_t ImportPickField(const std::string& field);
    uint16_t ImportMVFields(const std::string& group);
    uint16_t AreAllPickFieldsMatch(COVBusComp* pick, const CStringArray& values, CStringArray* row, int includeOwn,
                                   int& allMatch);
    uint16_t PickNewRecord(COVBusComp* pick, const CStringArray& values);
    // The error log: one text and a line end; 21505 when it cannot be written.
    uint16_t WriteLog(const std::string& text);
    // The line's header entry first, then text.
    uint16_t LogForLine(const std::string& text);
    // The first two messages of the engine's error, then cleared.
    uint16_t LogError();
    // status with source's error behind it on the engine.
    uint16_t Failed(uint16_t status, COVObjectBase* source);
    void Progress(OVImportProgress callback, COVObject* context, uint16_t message, int percent);
    void PauseWaitCursor();
    void ResumeWaitCursor();

private:
    COVImportLine* Line() const;
    bool m_bWaitPaused = false;
    const std::string& DisplayName(const std::string& field) const;
    uint16_t ImportLine(COVImportLine& line, std::set<COVBusComp*>& touched, bool& stop, bool& warned);
    // The log's text of a rejected line's status.
    std::string StatusText(const COVImportLine& line, uint16_t status) const;
};

// Message numbers and texts of the import.
inline constexpr uint16_t OVMSG_IMPORT_NO_COLUMN = 21354, OVMSG_IMPORT_LOG_FAILED = 21505,
                          OVMSG_IMPORT_CANNOT_OPEN = 21527, OVMSG_IMPORT_NO_LINES = 21532,
                          OVMSG_IMPORT_NO_FILE = 21536, OVMSG_IMPORT_NOTHING_MAPPED = 21538,
                          OVMSG_IMPORT_SKIPPED = 21543, OVMSG_IMPORT_EMPTY_LINE = 22062,
                          OVMSG_IMPORT_TOO_MANY_LINES = 22063, OVMSG_IMPORT_FIELD_REFUSED = 22064,
                          OVMSG_IMPORT_GROUP_REFUSED = 22065, OVMSG_IMPORT_VIEWER_FAILED = 22066,
                          OVMSG_IMPORT_LOG_HEADER = 22067, OVMSG_IMPORT_SUMMARY = 22068,
                          OVMSG_IMPORT_FEW_VALUES = 22069, OVMSG_IMPORT_VIEWER_NOT_FOUND = 22070,
                          OVMSG_IMPORT_LINE = 22071, OVMSG_IMPORT_NO_LINE_END = 22072,
                          OVMSG_IMPORT_OPEN_QUOTE = 22074, OVMSG_IMPORT_INSERTING = 22080,
                          OVMSG_IMPORT_READING = 22095, OVMSG_IMPORT_NO_GROUP = 27155,
                          OVMSG_IMPORT_DUPLICATE = 27346, OVMSG_IMPORT_NOT_IN_PICK_LIST = 27133,
                          OVMSG_IMPORT_KEY_UNSEARCHABLE = 22104, OVMSG_IMPORT_NUL_VALUE = 22105,
                          OVMSG_IMPORT_NOT_UTF8 = 22106;
inline constexpr uint16_t OVTXT_IMPORT_CURRENT_LINE = 22075, OVTXT_IMPORT_LOG_NAME = 22076,
                          OVTXT_IMPORT_FILTER = 22077, OVTXT_IMPORT_NO_FIELD = 22078, OVTXT_IMPORT_PROMPT = 22079,
                          OVTXT_IMPORT_HEADER_LINE = 22082, OVTXT_IMPORT_PICK_PROMPT = 22085,
                          OVTXT_IMPORT_PICK_TITLE = 22086, OVTXT_IMPORT_LINE_OF = 22087,
                          OVTXT_IMPORT_NAMED_SOURCE = 22096, OVTXT_IMPORT_USER_SOURCE_HINT = 22097,
                          OVTXT_IMPORT_ABORTED = 22100, OVTXT_IMPORT_USER_SOURCE = 22101,
                          OVTXT_IMPORT_VIEWER = 22103, OVTXT_IMPORT_SEPARATOR = 20651, OVTXT_IMPORT_JOIN = 20662,
                          OVTXT_IMPORT_HOME_CODE = 22315, OVTXT_IMPORT_EXTENSION = 22753,
                          OVTXT_IMPORT_GROUP_NAMES = 22953, OVTXT_IMPORT_LOG_FOLDER = 25717,
                          OVTXT_IMPORT_PRIMARY_FIELD = 26194, OVTXT_IMPORT_PRIMARY_VALUE = 26707;
