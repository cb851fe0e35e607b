// COVSqlField, the run-time field of one SQL object: its definition paired with the object's
// state of the field (name used in messages, record slot, column in the select list).
#pragma once
#include <cstdint>
#include <string>

#include "datamgr/repository/ov_object.h"

class COVSqlFieldDef;
class COVSqlObj;

class COVSqlField : public COVObject {
public:
    COVSqlField(COVSqlFieldDef* def, COVSqlObj* owner);
    ~COVSqlField() override;

    COVSqlFieldDef* GetDef() const { return m_pDef; }
    COVSqlObj* GetSqlObj() const { return m_pSqlObj; }
    // The definition's attributes.
    const std::string& GetFieldName() const;
    // The column; for a multi-valued field its destination field.
    const std::string& GetColName() const;
    // The join alias of the field's table; for a multi-valued field its multi-value link.
    const std::string& GetTableName() const;
    // The field this one stands in for (empty when none).
    const std::string& GetParentName() const;
    uint16_t GetDataType() const;

    // The error name when set, else the field name.
    const std::string& GetErrorName() const;
    void SetErrorName(const std::string& name) { m_strErrorName = name; }

    int m_bReadOnly = 0;
    std::string m_strErrorName;
    int16_t m_nSlot = 0;
    int16_t m_nColumn = 0;

private:
    COVSqlFieldDef* m_pDef;
    COVSqlObj* m_pSqlObj;
};
