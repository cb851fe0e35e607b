// The parsed sort order of one SQL object, read by its ORDER BY builder: the sort entries in
// order, each a field with its column, table alias and direction. An entry of the system sort
// specification takes the direction of the user entry that follows it.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "datamgr/repository/ov_object.h"
#include "platform/core/object.h"

class COVSqlField;
class COVSqlObj;

class COVSortField : public ov::Object {
public:
    int m_bDescending = 0;
    int m_bSystem = 0;
    std::string m_strColumn;
    std::string m_strFieldName;   // the field, or the field it stands in for
    COVSqlField* m_pField = nullptr;
    std::string m_strTableAlias;
};

class COVSortSpec : public COVObject {
public:
    explicit COVSortSpec(COVSqlObj* sqlObj);
    ~COVSortSpec() override;
    COVSortSpec(const COVSortSpec&) = delete;
    COVSortSpec& operator=(const COVSortSpec&) = delete;

    // Adds the field as the next entry. The field must be the SQL object's (its failure is
    // returned with the SQL object's messages); a field that stands in for another is kept under
    // that one's name, with its own column and table. A name already entered keeps its first
    // entry.
    uint16_t SetSortField(const std::string& name, int descending, int system);
    // restart != 0 starts at the first entry, otherwise moves to the next; non-zero while one is
    // returned. A system entry is given the direction of the next entry that is not one.
    int EnumSortFields(int restart, COVSortField*& entry);
    void Empty();
    int GetNumSortFields() const { return static_cast<int>(m_arrFieldNames.size()); }

    std::string m_strSortSpec;
    std::string m_strSystemSortSpec;

private:
    int m_nEnumPos = -1;
    CStringArray m_arrFieldNames;
    std::map<std::string, std::unique_ptr<COVSortField>> m_mapSortFields;
    COVSqlObj* m_pSqlObj;
};
