// What the search language knows of fields. A query parsed for one field (its per-field search
// value or its expression) asks that field for its data type, display format and text rules; the
// names a text uses are looked up through a field resolver, which stands for the SQL object of
// the query's owner. COVQueryFieldTable is a resolver over plain fields, for scratch queries
// and tests.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/object_base.h"

class COVBindVarArray;
class COVQueryNode;
class COVSqlObj;

// The bind variables of a statement being written; functions that add one make the array when
// it is still empty.
using BindVarsPtr = std::unique_ptr<COVBindVarArray>;

class COVQueryField {
public:
    virtual ~COVQueryField();

    // The name under which texts refer to the field.
    virtual const std::string& GetName() const = 0;
    // The name messages use for the field.
    virtual std::string GetErrorName() const { return GetName(); }
    virtual uint16_t GetDataType() const = 0;
    // Display format; empty for the data type's default.
    virtual std::string GetFormatString() const { return {}; }

    virtual int IsCaseInsensitive() const { return 0; }
    virtual int IsFirstUpperCase() const { return 0; }
    virtual int IsLowerCase() const { return 0; }
    virtual int IsUpperCase() const { return 0; }

    // The field's per-field search value: exprForm 0 in query-by-example form, 1 in expression
    // form (values in the field's display format). Empty when there is none.
    virtual std::string GetSearchSpec(int exprForm) const = 0;
    // Takes back one comparison (or OR of comparisons) of this field as its per-field value; a
    // failure is put on the node's query.
    virtual uint16_t AddQBE(COVQueryNode* node, int exprForm) = 0;

    // Fields that stand for this one in index scoring and table tests; null when there is none.
    virtual COVQueryField* GetSurrogateField() { return nullptr; }
    virtual COVQueryField* GetActiveDenorm() { return nullptr; }
    // Non-null when the field's definition names a translation table.
    virtual COVQueryField* GetTransValJoinField() { return nullptr; }
    virtual int IsMultiValued() const { return 0; }
    // The table that holds the field's column.
    virtual std::string GetTableName() const { return {}; }
    // For a multi-valued field: its multi-value link and the table of the link's source field.
    virtual std::string GetMvLinkName() const { return {}; }
    virtual std::string GetMvLinkSourceTable() const { return {}; }
};

class COVQueryFieldResolver {
public:
    virtual ~COVQueryFieldResolver();

    // The field of that name, or null when the component has none.
    virtual COVQueryField* FindField(const std::string& name) = 0;
    // The business component's name, for messages.
    virtual std::string GetBusCompName() const = 0;
    // Makes the field part of the next statement; a failure is put on errors.
    virtual uint16_t ActivateField(const std::string& name, int forQuery, int insideExistsOnly,
                                   COVObjectBase& errors) = 0;
    // The SQL object whose statements the query's SQL text is written for; null when the query
    // has none (its SQL text is then refused).
    virtual COVSqlObj* GetSqlObj() { return nullptr; }
};

// A plain field: every property is a public member.
class COVQueryPlainField : public COVQueryField {
public:
    COVQueryPlainField(std::string name, uint16_t dataType) : m_strName(std::move(name)), m_nDataType(dataType) {}

    const std::string& GetName() const override { return m_strName; }
    std::string GetErrorName() const override { return m_strErrorName.empty() ? m_strName : m_strErrorName; }
    uint16_t GetDataType() const override { return m_nDataType; }
    std::string GetFormatString() const override { return m_strFormat; }
    int IsCaseInsensitive() const override { return m_bCaseInsensitive; }
    int IsFirstUpperCase() const override { return m_nCaseRule == kFirstUpper; }
    int IsLowerCase() const override { return m_nCaseRule == kLower; }
    int IsUpperCase() const override { return m_nCaseRule == kUpper; }
    std::string GetSearchSpec(int exprForm) const override { return exprForm ? m_strExprSpec : m_strQbeSpec; }
    // Keeps the per-field value text of the node (its query text with qbeValue set).
    uint16_t AddQBE(COVQueryNode* node, int exprForm) override;
    COVQueryField* GetSurrogateField() override { return m_pSurrogate; }
    COVQueryField* GetActiveDenorm() override { return m_pDenorm; }
    COVQueryField* GetTransValJoinField() override { return m_pTransJoin; }
    int IsMultiValued() const override { return m_strMvLink.empty() ? 0 : 1; }
    std::string GetTableName() const override { return m_strTable; }
    std::string GetMvLinkName() const override { return m_strMvLink; }
    std::string GetMvLinkSourceTable() const override { return m_strMvLinkSourceTable; }

    static constexpr int kNoCaseRule = 0;
    static constexpr int kUpper = 1;
    static constexpr int kLower = 2;
    static constexpr int kFirstUpper = 3;

    std::string m_strName;
    std::string m_strErrorName;
    uint16_t m_nDataType;
    std::string m_strFormat;
    int m_bCaseInsensitive = 0;
    int m_nCaseRule = kNoCaseRule;
    std::string m_strQbeSpec;
    std::string m_strExprSpec;
    COVQueryField* m_pSurrogate = nullptr;
    COVQueryField* m_pDenorm = nullptr;
    COVQueryField* m_pTransJoin = nullptr;
    std::string m_strTable;
    std::string m_strMvLink;
    std::string m_strMvLinkSourceTable;
    // The per-field value texts AddQBE was handed, in order.
    CStringArray m_astrQbe;
};

// A resolver over a table of plain fields (names compare exactly).
class COVQueryFieldTable : public COVQueryFieldResolver {
public:
    explicit COVQueryFieldTable(std::string busCompName = {}) : m_strBusCompName(std::move(busCompName)) {}

    // Adds (or replaces) a field and returns it for further settings.
    COVQueryPlainField& Add(const std::string& name, uint16_t dataType);

    COVQueryField* FindField(const std::string& name) override;
    std::string GetBusCompName() const override { return m_strBusCompName; }
    // Records the name; a name listed in m_failActivation fails with that message number.
    uint16_t ActivateField(const std::string& name, int forQuery, int insideExistsOnly,
                           COVObjectBase& errors) override;

    // Names ActivateField was asked for, each with its insideExistsOnly flag, in order.
    std::vector<std::pair<std::string, int>> m_activated;
    std::map<std::string, uint16_t> m_failActivation;

private:
    std::string m_strBusCompName;
    std::map<std::string, std::unique_ptr<COVQueryPlainField>> m_fields;
};
