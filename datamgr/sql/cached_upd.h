// Cached updates: while a business component batches its writes, each write request of its SQL
// object is kept as a COVCachedUpdDesc in a COVCachedUpdArray instead of being executed; repeated
// changes of one row merge into one request, and changes that return a column to its starting
// value disappear. The SQL object later rebuilds the statements from the list and runs them in
// one transaction (COVSqlObj::WriteCachedUpdArray).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/repository/ov_object.h"

class COVBindVarArray;
class COVSqlField;

// Kinds of request.
inline constexpr uint16_t kCachedUpdUpdate = 1;
inline constexpr uint16_t kCachedUpdInsert = 2;
inline constexpr uint16_t kCachedUpdDelete = 3;
inline constexpr uint16_t kCachedUpdLock = 4;
inline constexpr uint16_t kCachedUpdDenorm = 5;
inline constexpr uint16_t kCachedUpdMultiDelete = 6;
inline constexpr uint16_t kCachedUpdMultiUpdate = 7;

// One column change: old and new value as canonical text.
class COVCachedUpdValue : public COVObject {
public:
    COVCachedUpdValue(COVSqlField* field, std::string column, uint16_t dataType, std::string oldValue,
                      std::string newValue);

    std::string m_strColumn;
    uint16_t m_nDataType;
    std::string m_strNewValue;
    std::string m_strOldValue;
    COVSqlField* m_pField;
};

// One request on one row (kinds 1 to 5) or one set-based statement (kinds 6 and 7).
class COVCachedUpdDesc : public COVObject {
public:
    // Row form.
    COVCachedUpdDesc(uint16_t type, std::string table, std::string rowId, int modificationNum);
    // Statement form: text is the recorded WHERE text (6) or SET and WHERE text (7); the bind
    // variables pass to the descriptor.
    COVCachedUpdDesc(uint16_t type, std::string table, std::string sql, std::unique_ptr<COVBindVarArray> binds);
    ~COVCachedUpdDesc() override;
    COVCachedUpdDesc(const COVCachedUpdDesc&) = delete;
    COVCachedUpdDesc& operator=(const COVCachedUpdDesc&) = delete;

    void AddValue(COVSqlField* field, const std::string& column, uint16_t dataType, const std::string& oldValue,
                  const std::string& newValue);
    // restart != 0 starts at the first value; non-zero while one is returned.
    int EnumValues(int restart, COVCachedUpdValue*& value, int& position) const;
    // A column not seen yet is appended; otherwise its new value becomes the change's, and a
    // column back at its old value is removed.
    void MergeValue(const COVCachedUpdValue& change);
    int GetNumValues() const { return static_cast<int>(m_arrValues.size()); }

    int m_nModificationNum = 0;
    std::unique_ptr<COVBindVarArray> m_pBindVars;
    std::string m_strRowId;
    std::string m_strSql;
    std::string m_strTable;
    uint16_t m_nType;
    std::vector<std::unique_ptr<COVCachedUpdValue>> m_arrValues;
};

// The requests of one business component in arrival order (owned).
class COVCachedUpdArray : public COVObject {
public:
    COVCachedUpdArray();
    ~COVCachedUpdArray() override;
    COVCachedUpdArray(const COVCachedUpdArray&) = delete;
    COVCachedUpdArray& operator=(const COVCachedUpdArray&) = delete;

    // Takes the request: an update merges into an earlier update or insert of the same row and
    // table, a denormalised update into an earlier denormalised update of it; a delete removes
    // the pending requests of the same row in the same table and, when one of them was the
    // row's insert, is dropped itself; anything else is appended. Always 0.
    uint16_t AddDesc(COVCachedUpdDesc* desc);
    uint16_t AddDesc(std::unique_ptr<COVCachedUpdDesc> desc) { return AddDesc(desc.release()); }
    // restart != 0 starts at the first request; non-zero while one is returned.
    int EnumDescs(int restart, COVCachedUpdDesc*& desc, int& position) const;
    void Empty() { m_arrDescs.clear(); }
    int GetNumDescs() const { return static_cast<int>(m_arrDescs.size()); }

private:
    std::vector<std::unique_ptr<COVCachedUpdDesc>> m_arrDescs;
};
