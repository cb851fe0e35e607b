// COVField, one field of one business component: its name and display name, its data type and
// the flags that say whether it is calculated, hidden, required or read-only. A field with an
// SQL field takes them from the SQL field and its definition; the component owns its fields.
#pragma once
#include <cstdint>
#include <string>

#include "datamgr/repository/ov_object.h"

class COVBusComp;
class COVDatum;
class COVSqlField;
namespace ov {
struct RuntimeClass;
}

class COVField : public COVObject {
public:
    // Without an SQL field: calculated text of 250 bytes.
    COVField(const std::string& name, COVBusComp* busComp, COVSqlField* sqlField);
    // Releases the cached pick list.
    ~COVField() override;
    COVField(const COVField&) = delete;
    COVField& operator=(const COVField&) = delete;

    const std::string& GetName() const { return m_strName; }
    void SetName(const std::string& name) { m_strName = name; }
    // The display name, or the name when there is none.
    const std::string& GetDisplayName() const { return m_strDisplayName.empty() ? m_strName : m_strDisplayName; }
    // Once set to something other than the name it stays; the SQL field takes it as its error name.
    void SetDisplayName(const std::string& name);
    const std::string& GetDisplayFormat() const { return m_strDisplayFormat; }
    // The first format wins, also for the SQL field's definition (shared by its components).
    void SetDisplayFormat(const std::string& format);
    // The SQL field's error name, else its definition's field name, else the name.
    std::string GetErrorName() const;
    uint16_t GetDataType() const { return m_nDataType; }
    void SetDataType(uint16_t type) { m_nDataType = type; }
    int GetScale() const { return m_nScale; }
    void SetScale(int scale) { m_nScale = scale; }
    int GetTextLength() const { return m_nTextLength; }
    void SetTextLen(int length) { m_nTextLength = static_cast<uint16_t>(length); }
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int index) { m_nIndex = index; }
    const std::string& GetCurrCodeField() const { return m_strCurrCodeField; }
    void SetCurrCodeField(const std::string& name) { m_strCurrCodeField = name; }
    const std::string& GetExchDateField() const { return m_strExchDateField; }
    void SetExchDateField(const std::string& name) { m_strExchDateField = name; }
    COVSqlField* GetSqlField() const { return m_pSqlField; }
    COVBusComp* GetBusComp() const { return m_pBusComp; }
    int GetPickListBusComp(COVBusComp*& pick) const {
        pick = m_pPickListBusComp;
        return pick ? 1 : 0;
    }
    // Takes no reference; the destructor releases it.
    void SetPickListBusComp(COVBusComp* pick) { m_pPickListBusComp = pick; }

    // The own flag once it was set or without an SQL field, else the SQL definition's flag.
    int IsCalculated() const;
    int IsHidden() const;
    int IsRequired() const;
    void SetCalculated(int on) { m_bCalculated = on, m_bCalculatedSet = 1; }
    void SetHidden(int on) { m_bHidden = on, m_bHiddenSet = 1; }
    void SetReadOnly(int on) { m_bReadOnly = on, m_bReadOnlySet = 1; }
    // Also the SQL field's, whose write checks it.
    void SetRequired(int on);
    // Never for a "Pick Assoc Field"; the own or SQL flag; when the owner can neither insert
    // nor update; a multi-value field answers as its field in the group.
    int IsReadOnly() const;
    int HasPickList() const;
    // pre: a pre-default expression (new records), else a post-default one (on write).
    int HasDefaultValue(int pre) const;
    // The SQL field's answers; 0 without one.
    int IsCaseInsensitive() const;
    int IsUpperCase() const;
    int IsLowerCase() const;
    int IsFirstUpperCase() const;
    int IsInactive(int kind) const;
    int IsCurrency() const;
    int IsLinkSpec() const;
    int IsMultiValued() const;
    int IsSystemField() const;
    // By the data type.
    int IsTextBased() const;
    int IsNumberBased() const;
    int IsDateBased() const;
    const ov::RuntimeClass* GetDatumClass() const;
    // A new value of the field's class, initialised; the caller deletes it.
    COVDatum* GetDatum() const;
    // Init(0), then the case rule of text or the scale of numbers; returns datum.
    COVDatum* InitDatum(COVDatum* datum) const;
    // Exactly one empty: different. Numbers compare as exact decimals (1.50 = 1.5), every other
    // type byte for byte.
    int AreValuesEqual(const std::string& a, const std::string& b) const;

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
