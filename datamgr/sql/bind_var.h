// The values a statement passes as bind variables, each with the placeholder text written into
// the statement for it and the SQL field it belongs to (if any), in placeholder order.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "datamgr/repository/ov_object.h"

class COVSqlField;

class COVBindVar : public COVObject {
public:
    COVBindVar(std::string value, COVSqlField* field, std::string placeholder);

    std::string m_strPlaceholder;
    COVSqlField* m_pField;
    std::string m_strValue;
};

class COVBindVarArray : public COVObject {
public:
    COVBindVarArray();
    ~COVBindVarArray() override;
    COVBindVarArray(const COVBindVarArray&) = delete;
    COVBindVarArray& operator=(const COVBindVarArray&) = delete;

    void AddBindVar(const std::string& value, COVSqlField* field, const std::string& placeholder);
    // Empties this array and appends a copy of every entry of other (nothing for null).
    void Copy(const COVBindVarArray* other);
    void Empty();
    // restart != 0 starts at the first entry, otherwise moves to the next; non-zero while one is
    // returned.
    int EnumBindVars(int restart, COVBindVar*& bindVar);
    // Nothing for an index beyond the end.
    void RemoveBindVar(int index);
    int GetNumBindVars() const { return static_cast<int>(m_arrBindVars.size()); }
    // The entry at index, or null.
    const COVBindVar* GetBindVar(int index) const;

private:
    std::vector<std::unique_ptr<COVBindVar>> m_arrBindVars;
    int m_nEnumPos = -1;
};
