// The physical model as the repository describes it: tables with their columns and indexes, the
// user primary key, the denormalised copies of columns and the list-of-values columns; and the
// tree of "Type" objects with their attributes. Plain records with public members, owned by the
// definitions store, read directly by the SQL engine and the business-component set-up.
//
// The Read* functions fill a record from the repository reader positioned at the first value of
// an object that the caller has opened; a failure is set on errors (the store's error stack) and
// returned, and nothing half-read is handed out.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "datamgr/repository/ov_object.h"

class COVCdf;

// Text case codes of columns and fields.
inline constexpr uint16_t OVCASE_NONE = 0;
inline constexpr uint16_t OVCASE_UPPER = 1;
inline constexpr uint16_t OVCASE_LOWER = 2;
inline constexpr uint16_t OVCASE_FIRSTUPPER = 3;

// The list-of-values table.
inline constexpr const char* kLovTableName = "O_LST_OF_VAL";
// The largest user key sequence a column may give.
inline constexpr int kMaxUserKeyColumns = 64;

class COVColumnDef : public ov::Object {
public:
    int m_bSwitch6 = 1;
    int m_bSwitch9 = 0;
    int m_bSwitch13 = 1;
    std::string m_name;
    std::string m_denormSourceCol;    // build: the column of the foreign table this one copies
    std::string m_denormPath;         // "[foreign key column].[source column]"
    std::string m_denormSourceTable;  // build: the table this column copies from
    std::string m_foreignKeyTable;
    uint16_t m_textCase = OVCASE_NONE;
    std::string m_text4;
    char m_physType = 'V';            // "X" marks a long text column of 16383 characters
    int m_bSwitch8 = 0;
    int m_bSwitch10 = 0;
    int m_length = 0;
    std::string m_transTable;
    int m_userKeySeq = 0;             // position in the user primary key, 0 when not part of it
};

class COVIndexDef : public ov::Object {
public:
    std::string m_name;
    int m_bUnique = 0;
    CStringArray m_columns;

    // first != 0 sets index 0, otherwise index + 1; the column at index or empty; 1 while not empty.
    int EnumColumns(int first, std::string& column, int& index) const;
    // 1-based position of the column (exact comparison), 0 when absent.
    int GetColumnPos(const std::string& name) const;
    // The number of columns; a unique index's last column "CONFLICT_ID" is not counted.
    int GetNumColumns(int unused = 0) const;
};

class COVTableDef : public ov::Object {
public:
    using DenormCopies = std::map<std::string, CStringArray>;  // table holding copies -> copy columns

    COVTableDef();
    ~COVTableDef() override;
    COVTableDef(const COVTableDef&) = delete;
    COVTableDef& operator=(const COVTableDef&) = delete;

    int GetColumnDef(const std::string& name, COVColumnDef*& def) const;
    int GetIndexDef(const std::string& name, COVIndexDef*& def) const;
    // Takes ownership. 0 (and the column is deleted) when a column of that name exists; otherwise
    // adds it, enters it in the user key at m_userKeySeq - 1, and returns 1.
    int AddColumnDef(std::unique_ptr<COVColumnDef> def);
    int AddIndexDef(std::unique_ptr<COVIndexDef> def);
    // Columns in the order they were added, indexes in name order; 1 while one is returned.
    int EnumColumnDefs(int first, COVColumnDef*& def, size_t& position) const;
    int EnumIndexDefs(int first, COVIndexDef*& def, size_t& position) const;
    // The user key's columns, skipping empty slots; 1 while name is not empty.
    int EnumUserPrimaryKeyCols(int first, std::string& name, int& index) const;
    int IsUserPrimaryKeyCol(const std::string& name) const;
    int IsColInUniqueIndex(const std::string& name) const;
    // The table's extension tables as the repository file lists them; 1 while name is not empty.
    int EnumExtTables(int first, std::string& name, int& index) const;
    void RegDenormCol(const std::string& sourceColumn, const std::string& copyColumn, const std::string& copyTable);
    // The first column of this table that copies sourceColumn of sourceTable.
    int HasDenormCol(const std::string& sourceColumn, const std::string& sourceTable, std::string& column) const;

    int m_bSwitch1 = 0;
    std::string m_name;
    std::string m_lovActiveCol;
    std::vector<std::unique_ptr<COVColumnDef>> m_columnDefs;  // in reading order
    std::map<std::string, DenormCopies> m_denormCols;         // source column -> copies
    std::map<std::string, std::unique_ptr<COVIndexDef>> m_indexDefs;
    mutable std::recursive_mutex m_lock;
    std::string m_lovNameCol;
    std::string m_lovLangCol;
    std::string m_lovText140;
    std::string m_lovTypeCol;
    std::string m_lovValueCol;
    std::string m_lovTableName;
    std::vector<COVColumnDef*> m_userKeyCols;  // at key sequence - 1; empty slots are null
    CStringArray m_extTables;                  // filled by the store from the repository file

private:
    std::unordered_map<std::string, COVColumnDef*> m_columnsByName;
};

class COVAttributeDef : public ov::Object {
public:
    std::string m_name;
    int m_bSwitch4 = 0;
    int m_bSwitch5 = 1;
    std::string m_text1;
    std::string m_text2;
};

class COVTypeDef : public COVObject {
public:
    using ChildPosition = std::map<std::string, COVTypeDef*>::const_iterator;

    COVTypeDef();
    ~COVTypeDef() override;

    // Takes ownership; 0 (attribute deleted) when an attribute of that name exists.
    int AddAttributeDef(std::unique_ptr<COVAttributeDef> def);
    int GetAttributeDef(const std::string& name, COVAttributeDef*& def) const;
    int EnumAttributeDefs(int first, COVAttributeDef*& def, int& index) const;
    // 0 when a child of that name exists, the child is this type, or linking it would make the
    // tree a cycle (this type lies below the child); else links it and returns 1.
    int AddChildTypeDef(COVTypeDef* child);
    int EnumChildTypeDefs(int first, COVTypeDef*& def, ChildPosition& position) const;
    int GetChildTypeDef(const std::string& name, COVTypeDef*& def) const;
    int GetChildTypeCount() const { return static_cast<int>(m_childTypeDefs.size()); }
    // 0 without children, else 1 + the largest value of the children.
    int GetChildTypeLevels() const;
    // True when type is this type or lies anywhere below it.
    bool Reaches(const COVTypeDef* type) const;

    int m_bSwitch5 = 0;
    std::string m_text1;
    std::string m_text2;
    std::string m_parentName;
    COVTypeDef* m_pParent = nullptr;
    std::string m_text7;
    std::string m_name;
    std::vector<std::unique_ptr<COVAttributeDef>> m_attributeDefs;
    std::map<std::string, COVTypeDef*> m_childTypeDefs;
};

// --- Readers --------------------------------------------------------------------------------

// The "Table" object at the reader's position (values, "Column" and "Index" children, "NULL").
// The list-of-values table gets its column names. Table, column, index and referenced table
// names are checked with CheckDbName.
uint16_t ReadTableDef(COVCdf& cdf, COVObjectBase& errors, std::unique_ptr<COVTableDef>& def);
uint16_t ReadColumnDef(COVCdf& cdf, COVObjectBase& errors, COVTableDef& table);
uint16_t ReadIndexDef(COVCdf& cdf, COVObjectBase& errors, COVTableDef& table);

// The "Type" object at the reader's position, with its "Attribute" children.
uint16_t ReadTypeDef(COVCdf& cdf, COVObjectBase& errors, std::unique_ptr<COVTypeDef>& def);
uint16_t ReadAttributeDef(COVCdf& cdf, COVObjectBase& errors, COVTypeDef& type);

// Links every type under the type its parent name names. A parent chain that comes back to a
// type fails with OVMSG_DEFINITION_CYCLE ("Type", the name, its parent's name), and then no type
// stays linked.
uint16_t LinkTypeDefs(const std::vector<COVTypeDef*>& types, COVObjectBase& errors);

// The denormalisation paths of table's columns: fills their source members and registers each
// copy with its source table (found through findTable). 65535 for a path whose foreign-key column
// is not a column of the table; 27342 (source table, column, table) for an unknown source table;
// OVMSG_BAD_DB_NAME for a path that does not name two columns.
using FindTableFn = std::function<COVTableDef*(const std::string& name)>;
uint16_t ResolveDenormPaths(COVTableDef& table, const FindTableFn& findTable, COVObjectBase& errors);

// Text case words of columns and fields (26820 none, 26830 upper, 26803 lower, 26802 first
// upper); false for any other text.
bool ParseTextCase(const std::string& text, uint16_t& textCase);
// One of the seven standard columns of every table (exact comparison).
bool IsSystemColumnName(const std::string& name);
