// COVSqlField, the run-time field of one SQL object: its definition paired with the object's
// state of the field (activation, dependencies, search specification, the name used in messages,
// its record slot and its column in the select list). It turns field values into SQL literals or
// bind variables in the style of its object's connector, and answers the search language's
// questions about the field (COVQueryField).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/ov_object.h"
#include "datamgr/sql/query_field.h"

class COVBindVarArray;
class COVDatum;
class COVQuery;
class COVSqlObj;
namespace ov {
struct RuntimeClass;
}

// A field depends on itself through its calculated expression or currency fields (the fields of
// the cycle as parameters).
inline constexpr uint16_t OVMSG_FIELD_DEPENDENCY_CYCLE = 27495;

class COVSqlField : public COVObject, public COVQueryField {
public:
    COVSqlField(COVSqlFieldDef* def, COVSqlObj* owner);
    // Deletes the parsed expressions.
    ~COVSqlField() override;
    COVSqlField(const COVSqlField&) = delete;
    COVSqlField& operator=(const COVSqlField&) = delete;

    COVSqlFieldDef* GetDef() const { return m_pDef; }
    COVSqlObj* GetSqlObj() const { return m_pSqlObj; }

    // --- The definition's attributes ------------------------------------------------------------
    const std::string& GetCalcExpr() const;
    // The column; for a multi-valued field its destination field.
    const std::string& GetColName() const;
    const std::string& GetCurrCodeField() const;
    const std::string& GetDisplayFormat() const;
    const std::string& GetExchDateField() const;
    const std::string& GetFieldName() const;
    // The field this one stands in for (empty when none).
    const std::string& GetParentName() const;
    const std::string& GetSurrogateName() const;
    const std::string& GetTransTableName() const;
    const std::string& GetTransType() const;
    const std::string& GetValidationSpec() const;
    // pre: the pre-default value, else the post-default value.
    const std::string& GetDefaultExpr(int pre) const;
    int GetScale() const;
    // The precision of number, currency and integer fields, else the text length.
    int GetPrecision() const;
    const ov::RuntimeClass* GetDatumClass() const;
    std::unique_ptr<COVDatum> GetDatum() const;

    int IsCalculated() const;
    int IsExtensionField() const;
    int IsHidden() const;
    int IsMultiValued() const final;
    // The owner's own flag once set (SetRequired), else the definition's.
    int IsRequired() const;
    void SetRequired(int on) { m_nRequired = on ? 1 : 0; }
    // Its values are bound as secret.
    int IsSecret() const;
    int IsSystemCol() const;
    int IsSystemField() const;
    int HasPickList() const;
    int IsSurrogateField() const;
    int IsTransCodeField() const;
    int IsCurrency() const;
    int IsDateBased() const;
    int IsNumberBased() const;
    int IsTextBased() const;
    int NeedsQuotes() const;

    // kind 1: unavailable and inactive; 2: unavailable or inactive; 3: unavailable; 4: inactive;
    // any other kind is returned as it is.
    int IsInactive(int kind) const;

    // --- Dependencies ---------------------------------------------------------------------------
    // Records dependent as depending on this field (direct in front), and as an indirect
    // dependent of every field this one depends on; 27495 when it would depend on itself.
    uint16_t AddForwardDep(COVSqlField* dependent, int direct);
    int EnumForwardDeps(int restart, int directOnly, COVSqlField*& field, int& position);
    // The fields this field's value depends on: a currency field's currency-code and
    // exchange-date fields, then the fields of its calculated expression.
    int EnumBackwardDeps(int restart, std::string& name, COVSqlField*& field);
    // The multi-value links the calculated expression aggregates over.
    int EnumBwdDepMvgNames(int restart, std::string& name);
    // Parses the calculated expression into m_pCalcQuery; the query's status.
    uint16_t ParseCalcExpr();
    COVQuery* GetCalcQuery() const { return m_pCalcQuery.get(); }

    // --- Search specification ----------------------------------------------------------------
    // Sets the query-by-example form (exprForm 0) or the expression form; phone searches are
    // normalised first. A change invalidates the owner's cursor.
    void SetSearchSpec(const std::string& text, int exprForm);
    // The form asked for; derive fills an empty one from the other form first.
    const std::string& GetSearchSpec(int exprForm, int derive);
    void GenerateSearchSpec(int exprForm);

    // --- SQL text -----------------------------------------------------------------------------
    // Appends the select-list entry of the field (qualified or the bare column), converted for
    // the style when the field holds dates.
    uint16_t AddSelectColName(std::string& statement, int qualified);
    // Turns value into SQL text in place: a placeholder with a new bind variable when bind is
    // set, else a literal (texts quoted, numbers and dates re-read and written canonically);
    // queryValue: a search value (empty is NULL, no length check).
    uint16_t ValueToPhys(std::string& value, BindVarsPtr& binds, int queryValue, int bind);
    // The bind path of ValueToPhys without the text: value in the form the column takes, bound
    // under placeholder. Not for an empty search value, nor while the object maps query fields.
    uint16_t BindValue(std::string& value, BindVarsPtr& binds, int queryValue, const std::string& placeholder);
    // The qualified column name (the SQL object's GetQualName).
    uint16_t GetQualName(std::string& name);

    // --- Related fields -------------------------------------------------------------------------
    // Null when none; 27366 when the definition names a field the object does not have.
    uint16_t GetSurrogateField(COVSqlField*& field);
    uint16_t GetTransCodeField(COVSqlField*& field);
    uint16_t GetTransValCalcField(COVSqlField*& field);
    uint16_t GetTransValJoinField(COVSqlField*& field);
    int HasSurrogateField() const;
    // The field's copy on the intersection table of the current link (or of the visibility
    // link) when that table holds one, else the field itself.
    uint16_t GetActiveDenorm(COVSqlField*& field);
    // Non-zero with column set when table (a physical table) holds a copy of the field's column.
    int HasDenormCol(const std::string& table, std::string& column) const;

    // --- Case and access --------------------------------------------------------------------------
    int IsCaseInsensitive() const override;
    int IsUpperCase() const override;
    int IsLowerCase() const override;
    int IsFirstUpperCase() const override;
    int IsReadOnly() const;

    // The error name when set, else the field name.
    std::string GetErrorName() const override;
    void SetErrorName(const std::string& name) { m_strErrorName = name; }

    // --- COVQueryField ----------------------------------------------------------------------------
    const std::string& GetName() const override;
    uint16_t GetDataType() const override;
    std::string GetFormatString() const override;
    std::string GetSearchSpec(int exprForm) const override;
    // Appends the comparison (or OR of comparisons) node to the asked form.
    uint16_t AddQBE(COVQueryNode* node, int exprForm) override;
    COVQueryField* GetSurrogateField() override;
    COVQueryField* GetTransValJoinField() override;
    COVQueryField* GetActiveDenorm() override;
    // The join alias of the field's table; for a multi-valued field its multi-value link.
    std::string GetTableName() const override;
    std::string GetMvLinkName() const override;
    std::string GetMvLinkSourceTable() const override;

    int m_bReferenced = 0;
    int m_bUnavailable = 0;
    int m_bInactive = 0;
    int m_bOutside = 0;
    int m_bReadOnly = 0;
    int m_nRequired = -1;  // -1: the definition's flag
    std::string m_strErrorName;
    std::vector<COVSqlField*> m_arrForwardDeps;
    int16_t m_nSlot = 0;
    int m_nDirectForwardDeps = 0;
    std::unique_ptr<COVQuery> m_pCalcQuery;
    std::map<std::string, std::unique_ptr<COVQuery>> m_mapExprQueries;
    int16_t m_nColumn = 0;
    std::unique_ptr<COVQuery> m_pValidationQuery;
    int m_nBackwardDepStep = 0;
    std::string m_strQBESpec;
    std::string m_strExprSpec;

private:
    // The field of name in the owner, or null; 27366 on this field's stack when named but absent.
    uint16_t RelatedField(const std::string& name, COVSqlField*& field);
    // The fields this one depends on, in the order EnumBackwardDeps gives them.
    std::vector<COVSqlField*> BackwardDeps();
    // A literal written into the statement: numbers and dates re-read as values of the field's
    // type and written in canonical form; 0 or the reading's failure.
    uint16_t CanonicalLiteral(std::string& value);
    // A value as its column takes it: a time on the default date, a date at the default time,
    // a number written canonically where the style asks for it (not for a search value).
    void PhysValueForm(std::string& value, int queryValue);
    // Marks the owner's query state changed after a new search specification.
    void SearchSpecChanged();

    COVSqlFieldDef* m_pDef;
    COVSqlObj* m_pSqlObj;
    int m_bCalcEnumStarted = 0;
};

// The definition's flags and names, read on every field walk: inline.
inline const std::string& COVSqlField::GetColName() const { return m_pDef->m_colName; }
inline const std::string& COVSqlField::GetFieldName() const { return m_pDef->m_fieldName; }
inline const std::string& COVSqlField::GetTransTableName() const { return m_pDef->m_transTableName; }
inline const std::string& COVSqlField::GetValidationSpec() const { return m_pDef->m_validationSpec; }
inline const std::string& COVSqlField::GetDefaultExpr(int pre) const {
    return pre ? m_pDef->m_preDefaultExpr : m_pDef->m_postDefaultExpr;
}
inline int COVSqlField::IsCalculated() const { return m_pDef->m_bCalculated; }
inline int COVSqlField::IsExtensionField() const { return m_pDef->m_bExtensionField; }
inline int COVSqlField::IsMultiValued() const { return m_pDef->m_bMultiValued; }
inline int COVSqlField::IsRequired() const { return m_nRequired >= 0 ? m_nRequired : m_pDef->m_bRequired; }
inline int COVSqlField::IsSecret() const { return m_pDef->m_bSecret; }
inline int COVSqlField::IsSystemCol() const { return m_pDef->m_bSystemCol; }
inline int COVSqlField::IsSystemField() const { return m_pDef->m_bSystemField; }
inline int COVSqlField::IsTransCodeField() const { return m_pDef->m_transTableName.empty() ? 0 : 1; }
inline int COVSqlField::IsInactive(int kind) const {
    switch (kind) {
        case 1: return m_bUnavailable && m_bInactive;
        case 2: return m_bUnavailable || m_bInactive;
        case 3: return m_bUnavailable;
        case 4: return m_bInactive;
        default: return kind;
    }
}

// A date-time text cut to its date part for a date field (type 10) or its time part for a time
// field (11); other types, texts without a blank and texts starting with one are kept whole.
std::string_view OVDateTimePart(uint16_t type, std::string_view value);

// The phone search text normalised for the locale's country prefix (kind 18): plain numbers and
// quoted tokens get the prefix (none for "+1", whose "+1" is dropped) and a trailing "*"; each
// token is followed by one blank.
std::string OVNormalisePhoneSearch(const std::string& text, const std::string& countryPrefix);
