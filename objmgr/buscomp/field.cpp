/*
 * Answers what one field of a component is and may do, and compares and creates its values. The
 * constructor copies type, scale, length and flags from the SQL field and its definition, but the
 * calculated, hidden and required getters go back to the definition until a setter gives the field
 * its own flag. The read-only answer also draws on the owning component and, for a multi-value
 * field, on the field of its group. The data type held here picks the class that GetDatum creates,
 * the rules InitDatum applies and the way AreValuesEqual compares.
 */
#include "objmgr/buscomp/field.h"

#include "common/datum.h"
#include "common/number_value.h"
#include "common/string_value.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_field.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/text.h"

namespace {

// The exact decimal value of a number text as one canonical text: no leading zeros, no trailing
// zeros after the point, no point without decimals, no sign on zero; blanks around it do not
// count. A text that is no plain decimal as a whole ("120abc", "1.2e2") is no number: itself.
std::string ExactDecimal(const std::string& text) {
    std::string plain(ov::Trim(text));
    if (!OVIsDecimalText(plain)) return text;
    const bool negative = plain[0] == '-';
    if (plain[0] == '-' || plain[0] == '+') plain.erase(0, 1);
    const size_t point = plain.find('.');
    std::string whole = plain.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : plain.substr(point + 1);
    // For a text of zeros only, the search gives npos and the whole part is emptied; the "0" is
    // put back below.
    whole.erase(0, whole.find_first_not_of('0'));
    // For all zeros, npos + 1 wraps to 0, which empties the fraction. So "-007.50" ends as "-7.5",
    // and "-0.00" as "0".
    fraction.erase(fraction.find_last_not_of('0') + 1);
    if (whole.empty()) whole.assign(1, '0');
    std::string out = fraction.empty() ? whole : whole + "." + fraction;
    if (negative && out != "0") out.insert(0, 1, '-');
    return out;
}

}  // namespace

COVField::COVField(const std::string& name, COVBusComp* busComp, COVSqlField* sqlField)
    : m_strName(name), m_pBusComp(busComp), m_pSqlField(sqlField) {
    // The defaults of the class then stay in force.
    if (!sqlField) return;
    COVSqlFieldDef* def = sqlField->GetDef();
    m_bCalculated = def->m_bCalculated;
    m_bHidden = def->m_bHidden;
    m_bRequired = def->m_bRequired;
    m_bReadOnly = sqlField->IsReadOnly();
    m_nDataType = def->m_dataType;
    m_strCurrCodeField = def->m_currCodeField;
    m_strExchDateField = def->m_exchDateField;
    m_nScale = def->m_scale;
    m_nTextLength = static_cast<uint16_t>(def->GetTextLength());
}

COVField::~COVField() {
    // Gives back the reference that SetPickListBusComp was handed without adding one.
    if (m_pPickListBusComp) m_pPickListBusComp->Release();
}

void COVField::SetDisplayName(const std::string& name) {
    // A display name equal to the field's name counts as not yet set, so a later call may still
    // replace it.
    if (!m_strDisplayName.empty() && m_strDisplayName != m_strName) return;
    m_strDisplayName = name.empty() ? m_strName : name;
    if (m_pSqlField) m_pSqlField->SetErrorName(m_strDisplayName);
}

void COVField::SetDisplayFormat(const std::string& format) {
    if (!m_strDisplayFormat.empty()) return;
    m_strDisplayFormat = format;
    if (m_pSqlField) m_pSqlField->GetDef()->m_displayFormat = format;
}

std::string COVField::GetErrorName() const { return m_pSqlField ? m_pSqlField->GetErrorName() : m_strName; }

int COVField::IsCalculated() const {
    return m_bCalculatedSet || !m_pSqlField ? m_bCalculated : m_pSqlField->GetDef()->m_bCalculated;
}
int COVField::IsHidden() const {
    return m_bHiddenSet || !m_pSqlField ? m_bHidden : m_pSqlField->GetDef()->m_bHidden;
}
int COVField::IsRequired() const {
    return m_bRequiredSet || !m_pSqlField ? m_bRequired : m_pSqlField->GetDef()->m_bRequired;
}

void COVField::SetRequired(int on) {
    m_bRequired = on;
    m_bRequiredSet = 1;
    if (m_pSqlField) m_pSqlField->SetRequired(on);
}

// Asks in order, and the first reason found decides. An associated pick field is writable whatever
// the flags say.
int COVField::IsReadOnly() const {
    if (m_pBusComp->IsPickAssocField(m_strName)) return 0;
    // Only a yes ends the search: a flag set to 0 does not override the component's or the group's
    // answer below.
    if (int own = m_bReadOnlySet || !m_pSqlField ? m_bReadOnly : m_pSqlField->IsReadOnly()) return own;
    if (!m_pBusComp->CanInsert(0) && !m_pBusComp->CanUpdate(0)) return 1;
    if (IsMultiValued()) {
        COVBusComp* group = nullptr;
        COVField* field = nullptr;
        // The group's field is looked up by the definition's m_colName, not by this field's name.
        // If group or field is not found, the answer is 0.
        if (m_pBusComp->GetMvgBusComp(m_strName.c_str(), group, 0) == 0 && group &&
            group->GetFieldDef(m_pSqlField->GetDef()->m_colName, field))
            return field->IsReadOnly();
    }
    return 0;
}

int COVField::HasPickList() const { return m_pBusComp->HasPickList(m_strName.c_str()); }

int COVField::HasDefaultValue(int pre) const {
    if (!m_pSqlField) return 0;
    const COVSqlFieldDef* def = m_pSqlField->GetDef();
    return (pre ? def->m_preDefaultExpr : def->m_postDefaultExpr).empty() ? 0 : 1;
}

int COVField::IsCaseInsensitive() const { return m_pSqlField ? m_pSqlField->IsCaseInsensitive() : 0; }
int COVField::IsUpperCase() const { return m_pSqlField ? m_pSqlField->IsUpperCase() : 0; }
int COVField::IsLowerCase() const { return m_pSqlField ? m_pSqlField->IsLowerCase() : 0; }
int COVField::IsFirstUpperCase() const { return m_pSqlField ? m_pSqlField->IsFirstUpperCase() : 0; }
int COVField::IsInactive(int kind) const { return m_pSqlField ? m_pSqlField->IsInactive(kind) : 0; }
// Looks at the definition's type, so SetDataType does not change this answer, unlike the three
// type tests below.
int COVField::IsCurrency() const { return m_pSqlField && m_pSqlField->GetDef()->m_dataType == DTYPE_CURRENCY ? 1 : 0; }
int COVField::IsLinkSpec() const { return m_pSqlField ? m_pSqlField->GetDef()->m_bLinkSpec : 0; }
int COVField::IsMultiValued() const { return m_pSqlField ? m_pSqlField->GetDef()->m_bMultiValued : 0; }
int COVField::IsSystemField() const { return m_pSqlField ? m_pSqlField->GetDef()->m_bSystemField : 0; }
int COVField::IsTextBased() const { return OVIsTextDataType(m_nDataType); }
int COVField::IsNumberBased() const { return OVIsNumberDataType(m_nDataType); }
int COVField::IsDateBased() const { return OVIsDateDataType(m_nDataType); }
const ov::RuntimeClass* COVField::GetDatumClass() const { return OVDataTypeDatumClass(m_nDataType); }

// Creates an object of the class that belongs to the data type and sets it up; one that turns out
// to be no COVDatum is deleted and null returned.
COVDatum* COVField::GetDatum() const {
    ov::Object* made = GetDatumClass()->CreateObject();
    auto* datum = dynamic_cast<COVDatum*>(made);
    if (!datum) {
        delete made;
        return nullptr;
    }
    return InitDatum(datum);
}

COVDatum* COVField::InitDatum(COVDatum* datum) const {
    if (!datum) return nullptr;
    datum->Init(0);
    if (m_nDataType == DTYPE_TEXT || m_nDataType == DTYPE_MLTEXT) {
        auto* text = dynamic_cast<COVString*>(datum);
        // At most one case rule is applied: upper case goes before lower case, and that before
        // first letter upper.
        if (text && IsUpperCase())
            text->SetUpperCase();
        else if (text && IsLowerCase())
            text->SetLowerCase();
        else if (text && IsFirstUpperCase())
            text->SetFirstUpperCase();
    } else if (m_nDataType == DTYPE_NUMBER) {
        if (auto* number = dynamic_cast<COVNumber*>(datum)) number->SetScale(m_nScale);
    }
    return datum;
}

int COVField::AreValuesEqual(const std::string& a, const std::string& b) const {
    // Two empty values pass this test and come out equal at the last line, for numbers too.
    if (a.empty() != b.empty()) return 0;
    if (IsNumberBased() && !a.empty()) return ExactDecimal(a) == ExactDecimal(b) ? 1 : 0;
    return a == b ? 1 : 0;
}
