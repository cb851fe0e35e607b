// COVField, one field of one business component: its name and display name, its data type and
// the flags that say whether it is calculated, hidden, required or read-only. A field with an
// SQL field takes them from the SQL field and its definition; the component owns its fields.
#pragma once
#include <cstdint>
#include <string>

#include "datamgr/repository/ov_object.h"

class COVBusComp;
class COVSqlField;

class COVField : public COVObject {
public:
    COVField(const std::string& name, COVBusComp* busComp, COVSqlField* sqlField);
    // Releases the cached pick list.
    ~COVField() override;
    COVField(const COVField&) = delete;
    COVField& operator=(const COVField&) = delete;

    const std::string& GetName() const { return m_strName; }
    void SetName(const std::string& name) { m_strName = name; }
    // The display name, or the name when there is none.
    const std::string& GetDisplayName() const { return m_strDisplayName.empty() ? m_strName : m_strDisplayName; }
    uint16_t GetDataType() const { return m_nDataType; }
    int GetScale() const { return m_nScale; }
    int GetTextLength() const { return m_nTextLength; }
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int index) { m_nIndex = index; }
    COVSqlField* GetSqlField() const { return m_pSqlField; }
    COVBusComp* GetBusComp() const { return m_pBusComp; }

    // The own flag once it was set or without an SQL field, else the SQL definition's flag.
    int IsCalculated() const;
    int IsHidden() const;
    int IsRequired() const;
    void SetCalculated(int on) { m_bCalculated = on, m_bCalculatedSet = 1; }
    void SetHidden(int on) { m_bHidden = on, m_bHiddenSet = 1; }
    void SetReadOnly(int on) { m_bReadOnly = on, m_bReadOnlySet = 1; }
    void SetRequired(int on) { m_bRequired = on, m_bRequiredSet = 1; }
    // The SQL field's answer; 0 without one.
    int IsInactive(int kind) const;
    int IsMultiValued() const;

private:
    int m_bCalculated = 1;
    int m_bCalculatedSet = 0;
    int m_bHidden = 0;
    int m_bHiddenSet = 0;
    int m_bReadOnly = 0;
    int m_bReadOnlySet = 0;
    int m_bRequired = 0;
    int m_bRequiredSet = 0;
    uint16_t m_nDataType = 1;
    std::string m_strDisplayFormat;
    std::string m_strDisplayName;
    std::string m_strName;
    int m_nIndex = 0;
    COVBusComp* m_pBusComp;
    COVBusComp* m_pPickListBusComp = nullptr;
    COVSqlField* m_pSqlField;
    int m_nScale = 0;
    uint16_t m_nTextLength = 250;
    std::string m_strCurrCodeField;
    std::string m_strExchDateField;
};
