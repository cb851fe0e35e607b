// The search-specification language: one text (a search specification, a per-field search
// value typed in query mode, a calculated value, a default or validation expression) held as a
// tree of nodes. COVQuery reads the text (query_lexer.h, query_parser.h), resolves the names
// it uses against its owner's fields, folds constant text joins and gives the text back in a
// normal form; it splits a specification into per-field values, answers the questions the
// SQL object asks of it (fields used, tables needed, simple equality tests) and evaluates the
// tree on a record in memory (query_eval.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "datamgr/repository/ov_object.h"
#include "datamgr/sql/query_eval.h"
#include "datamgr/sql/query_field.h"
#include "platform/core/text.h"

class COVBindVarArray;
class COVBool;
class COVDatum;
class COVFuncEval;
class COVQuery;
class COVRecord;

// Messages of the search language.
inline constexpr uint16_t OVMSG_QUERY_FIELD_SPEC_ARITH = 27310;   // %1 field
inline constexpr uint16_t OVMSG_QUERY_COUNT_ARG = 27336;          // %1 function
inline constexpr uint16_t OVMSG_QUERY_NOT_BC_FIELD = 27366;       // %1 field, %2 business component
inline constexpr uint16_t OVMSG_QUERY_FIELD_SPEC_SYNTAX = 27369;  // %1 field, %2 text
inline constexpr uint16_t OVMSG_QUERY_ARG_COUNT = 27377;          // %1 function, %2 expected, %3 given
inline constexpr uint16_t OVMSG_QUERY_UNKNOWN_FUNC = 27378;       // %1 name
inline constexpr uint16_t OVMSG_QUERY_UNKNOWN_FIELD = 27382;      // %1 field
inline constexpr uint16_t OVMSG_QUERY_NO_RENAME = 27423;          // %4 field
inline constexpr uint16_t OVMSG_QUERY_MINMAX_ARG = 27434;         // %1 function
inline constexpr uint16_t OVMSG_QUERY_CANNOT_COMPUTE = 27467;
inline constexpr uint16_t OVMSG_QUERY_FIELD_EXPR_SYNTAX = 27482;  // %1 field, %2 text
// EXISTS or an aggregate over a field of one value: it has no group.
inline constexpr uint16_t OVMSG_QUERY_NOT_MULTI_VALUED = 27500;   // %1 field
inline constexpr uint16_t OVMSG_QUERY_PREF_FIRST = 27486;
inline constexpr uint16_t OVMSG_QUERY_PREF_SECOND = 27487;
inline constexpr uint16_t OVMSG_QUERY_NOT_QBE = 27491;
inline constexpr uint16_t OVMSG_QUERY_LOCK = 27492;
inline constexpr uint16_t OVMSG_QUERY_BARE_WORD = 27493;          // %1 word
inline constexpr uint16_t OVMSG_QUERY_SYNTAX = 27503;             // %1 text
inline constexpr uint16_t OVMSG_QUERY_SUM_ARG = 27514;            // %1 function
inline constexpr uint16_t OVMSG_QUERY_NAME_NODE = 27527;
// A value FieldDataToSearch cannot make a literal of.
inline constexpr uint16_t OVMSG_QUERY_UNSEARCHABLE_VALUE = 27976;

// Local texts: keywords, operator words and the names the language knows.
inline constexpr uint16_t OVSTR_QUERY_AND = 26492;
inline constexpr uint16_t OVSTR_QUERY_OR = 26504;
inline constexpr uint16_t OVSTR_QUERY_NOT = 26502;
inline constexpr uint16_t OVSTR_QUERY_LIKE = 26499;
inline constexpr uint16_t OVSTR_QUERY_SOUNDSLIKE = 26507;
inline constexpr uint16_t OVSTR_QUERY_EXISTS = 26495;
inline constexpr uint16_t OVSTR_QUERY_IS = 26498;
inline constexpr uint16_t OVSTR_QUERY_NULL = 26503;
inline constexpr uint16_t OVSTR_QUERY_MINUS = 26238;
inline constexpr uint16_t OVSTR_QUERY_WORD_SEPARATOR = 26644;
inline constexpr uint16_t OVSTR_QUERY_IS_NULL = 26670;
inline constexpr uint16_t OVSTR_QUERY_IS_NOT_NULL = 26669;
inline constexpr uint16_t OVSTR_QUERY_BUSCOMP_NAME = 26130;
inline constexpr uint16_t OVSTR_QUERY_PARENT_BUSCOMP_NAME = 26184;
inline constexpr uint16_t OVSTR_QUERY_POSITION_ID = 26190;
inline constexpr uint16_t OVSTR_QUERY_POSITION_NAME = 26191;
inline constexpr uint16_t OVSTR_QUERY_LANGUAGE = 26382;
inline constexpr uint16_t OVSTR_QUERY_FUNCTIONAL_CURRENCY = 26732;
inline constexpr uint16_t OVSTR_QUERY_FUNC_IFNULL = 26496;
inline constexpr uint16_t OVSTR_QUERY_FUNC_IIF = 26497;
inline constexpr uint16_t OVSTR_QUERY_FUNC_FORMAT = 26508;
inline constexpr uint16_t OVSTR_QUERY_FUNC_PARENT_FIELD_VALUE = 26505;

// The entry of table whose name is text: an entry's nameId is a local text of texts, or 0 for
// its fixed name; both compare without regard to case. Null when none is.
template <class Entry, size_t N>
const Entry* FindQueryName(const COVObjectBase& texts, const Entry (&table)[N], const std::string& text) {
    for (const Entry& entry : table)
        if (entry.nameId ? texts.IsLocalString(text.c_str(), entry.nameId) != 0 : ov::EqualsNoCase(text, entry.name))
            return &entry;
    return nullptr;
}

// The names that stand for the current field in its own expression.
inline constexpr const char* kQueryValueName = "**Value**";
inline constexpr const char* kQueryOldValueName = "**OldValue**";

// The value a text constant stands for outside a LIKE pattern: an escaped "*" or "?" is that
// character, and a constant holding one (as FieldDataToSearch writes a value with wildcards)
// has its backslashes escaped too, so "\\" is one backslash; any other backslash is itself.
std::string OVSearchLiteralValue(const std::string& constant);

// Quote modes of GetText.
inline constexpr int kQuoteNever = 0;
inline constexpr int kQuoteAlways = 1;
inline constexpr int kQuoteAuto = 2;

class COVQueryNode : public COVObject {
    OV_DECLARE_DYNAMIC(COVQueryNode)
public:
    enum Kind { kName = 0, kConst = 1, kField = 2, kBinOp = 3, kUnOp = 4, kFunc = 5, kList = 6 };

    ~COVQueryNode() override;

    int GetKind() const { return m_nKind; }
    COVQuery& GetQuery() const { return *m_pQuery; }
    COVQueryNode* GetParent() const { return m_pParent; }
    void SetParent(COVQueryNode* parent) { m_pParent = parent; }

    // Appends the node's text. sql 0 writes the query text (the normal form); sql 1 the SQL
    // text of a WHERE condition (GetSqlText, query_sql.cpp), whose bind variables go to the
    // array of the query's GetPhysText (binds is not read); raw writes fields as their own
    // columns. likeContext: the text is a LIKE pattern; quoteMode kQuote...; qbeValue: the text
    // is a per-field value. Failures are put on the query.
    virtual uint16_t GetText(std::string& text, COVBindVarArray* binds, int sql, int likeContext, int quoteMode,
                             int raw, int qbeValue) = 0;
    // Whether the node splits into per-field values, and whether it can be written as SQL.
    virtual int CanBeQBE();
    virtual int CanBeSQL();
    // Gives text joins of constants a folded constant that stands for them.
    virtual void FoldConstants();
    // The node's value on the query's current record (query_eval.cpp): value points at the
    // node's own result, valid until the node is evaluated again. typeOnly makes only a value
    // of the right class, reading no data; in searchMode a condition the database applied (not
    // marked m_bEvalInMemory) is true at once. Refused by nodes that cannot compute one.
    virtual uint16_t Evaluate(COVDatum*& value, int typeOnly, int searchMode);
    // Hands each comparison to its field as a per-field value.
    virtual uint16_t GenerateQBE(int exprForm);
    // Non-zero with name set when the node tests a field.
    virtual int GetFieldName(std::string& name);
    // Adds the fields the node compares for equality with a constant, under AND only.
    virtual uint16_t GetSimpleSearchFields(CStringArray& names);
    // Whether the node depends on no field.
    virtual int IsConstant();
    // Non-zero with text set when the node stands for a constant text.
    virtual int GetConstantString(std::string& text);
    // Replaces the bare words among the node's children by text constants.
    virtual void NamesToConstants();
    // 2 when every row satisfying the node needs a row of table, 1 or 3 for partial answers, 0 no.
    virtual int UsesTable(const std::string& table);
    // Looks up the fields and functions the node names; insideExists: below an EXISTS.
    virtual uint16_t ResolveFields(int insideExists);
    // Marks what must be evaluated on fetched rows rather than in SQL.
    virtual void SetSearchEvalNeeded();

    int m_bEvalInMemory = 0;
    int m_bMvgSubquery = 0;

protected:
    COVQueryNode(COVQuery& query, int kind);
    // Takes child as a child of this node.
    std::unique_ptr<COVQueryNode> Adopt(std::unique_ptr<COVQueryNode> child);
    // Replaces a bare word held in slot by a text constant, then converts below it.
    void ConvertName(std::unique_ptr<COVQueryNode>& slot);
    // The refusal of a form this node does not have.
    uint16_t RefuseForm();
    // Evaluation helpers (query_eval.cpp). target takes source's value; source's value
    // becomes the result (a copy of source when there is none yet); a value as a boolean is
    // true; the result made a true boolean. A failure is copied to the query.
    uint16_t AssignValue(COVDatum& target, const COVDatum& source);
    uint16_t TakeValue(const COVDatum& source);
    uint16_t IsTrue(const COVDatum& value, int& truth);
    COVBool& BoolResult();
    uint16_t GiveTrue(COVDatum*& value);
    // The SQL text of the node for the query's SQL object; the base refuses.
    virtual uint16_t GetSqlText(std::string& text, int likeContext, int quoteMode, int raw);

    int m_nKind;
    std::unique_ptr<COVDatum> m_pResult;
    COVQueryNode* m_pParent = nullptr;
    COVQuery* m_pQuery;
};

// The node as the class of its kind (kNodeKind), or null: what dynamic_cast would answer, read
// from the kind alone. Each kind has one class.
template <class Node, class From>
auto OVNodeAs(From* node) -> std::conditional_t<std::is_const_v<From>, const Node*, Node*> {
    using To = std::conditional_t<std::is_const_v<From>, const Node*, Node*>;
    return node && node->GetKind() == Node::kNodeKind ? static_cast<To>(node) : nullptr;
}

// A bare word as read; it never survives the finishing of a tree.
class COVNameNode : public COVQueryNode {
    OV_DECLARE_DYNAMIC(COVNameNode)
public:
    static constexpr int kNodeKind = kName;
    COVNameNode(COVQuery& query, std::string word);

    const std::string& GetWord() const { return m_strText; }
    void SetWord(std::string word) { m_strText = std::move(word); }

    uint16_t GetText(std::string& text, COVBindVarArray* binds, int sql, int likeContext, int quoteMode, int raw,
                     int qbeValue) override;
    uint16_t Evaluate(COVDatum*& value, int typeOnly, int searchMode) override;

private:
    std::string m_strText;
};

class COVConstNode : public COVQueryNode {
    OV_DECLARE_DYNAMIC(COVConstNode)
public:
    static constexpr int kNodeKind = kConst;
    enum ConstType { kText = 0, kNumber = 1, kDateTime = 2, kDate = 3, kTime = 4, kNamedValue = 5 };

    // text: the literal's canonical text, or the name of a named value.
    COVConstNode(COVQuery& query, int constType, std::string text);

    int GetConstType() const { return m_nConstType; }
    const std::string& GetConstText() const { return m_strText; }
    // A new text is read again when the constant is next evaluated.
    void SetConstText(std::string text);
    // 1 when a text constant holds a wildcard (a "*" or "?" that is not escaped, counting every
    // backslash before it).
    int IsPattern() const;

    uint16_t GetText(std::string& text, COVBindVarArray* binds, int sql, int likeContext, int quoteMode, int raw,
                     int qbeValue) override;
    int IsConstant() override { return 1; }
    int GetConstantString(std::string& text) override;
    uint16_t ResolveFields(int insideExists) override;
    uint16_t Evaluate(COVDatum*& value, int typeOnly, int searchMode) override;

    int m_bNeedsEscape = 0;
    // SQL form (query_sql_marks.cpp): a value of the row (its number, whether it is the primary)
    // is known only in memory.
    int CanBeSQL() override;
    void SetSearchEvalNeeded() override;


protected:
    uint16_t GetSqlText(std::string& text, int likeContext, int quoteMode, int raw) override;

private:
    // A null value of the literal's class (query_eval.cpp).
    std::unique_ptr<COVDatum> NewLiteral() const;
    // A named value, computed at every evaluation (query_functions.cpp).
    uint16_t EvaluateNamedValue(COVDatum*& value, int typeOnly);
    // Whether the automatic mode quotes value.
    int NeedsQuotes(const std::string& value, int qbeValue) const;

    int m_nConstType;
    std::string m_strText;
};

class COVFieldNode : public COVQueryNode {
    OV_DECLARE_DYNAMIC(COVFieldNode)
public:
    static constexpr int kNodeKind = kField;
    // field: the field already known for the name (the current field), or null.
    COVFieldNode(COVQuery& query, std::string fieldName, COVQueryField* field = nullptr);

    const std::string& GetName() const { return m_strFieldName; }
    void SetName(std::string name) { m_strFieldName = std::move(name); }
    COVQueryField* GetSqlField() const { return m_pSqlField; }

    uint16_t GetText(std::string& text, COVBindVarArray* binds, int sql, int likeContext, int quoteMode, int raw,
                     int qbeValue) override;
    int GetFieldName(std::string& name) override;
    uint16_t GetSimpleSearchFields(CStringArray& names) override;
    int UsesTable(const std::string& table) override;
    uint16_t ResolveFields(int insideExists) override;
    uint16_t Evaluate(COVDatum*& value, int typeOnly, int searchMode) override;
    // SQL form (query_sql_marks.cpp).
    int CanBeSQL() override;
    void SetSearchEvalNeeded() override;

protected:
    uint16_t GetSqlText(std::string& text, int likeContext, int quoteMode, int raw) override;

private:
    std::string m_strFieldName;
    COVQueryField* m_pSqlField;
};

class COVBinOpNode : public COVQueryNode {
    OV_DECLARE_DYNAMIC(COVBinOpNode)
public:
    static constexpr int kNodeKind = kBinOp;
    COVBinOpNode(COVQuery& query, int op, std::unique_ptr<COVQueryNode> left, std::unique_ptr<COVQueryNode> right,
                 int caseInsensitive = 0);

    int GetOp() const { return m_nOp; }
    int IsCaseInsensitive() const { return m_bCaseInsensitive; }
    COVQueryNode* GetLeft() const { return m_pLeft.get(); }
    COVQueryNode* GetRight() const { return m_pRight.get(); }
    // The folded text constant that stands for this join, or null.
    COVConstNode* GetSubstitute() const { return m_pSubstitute.get(); }

    uint16_t GetText(std::string& text, COVBindVarArray* binds, int sql, int likeContext, int quoteMode, int raw,
                     int qbeValue) override;
    int CanBeQBE() override;
    void FoldConstants() override;
    uint16_t GenerateQBE(int exprForm) override;
    int GetFieldName(std::string& name) override;
    uint16_t GetSimpleSearchFields(CStringArray& names) override;
    int IsConstant() override;
    int GetConstantString(std::string& text) override;
    void NamesToConstants() override;
    int UsesTable(const std::string& table) override;
    uint16_t ResolveFields(int insideExists) override;
    uint16_t Evaluate(COVDatum*& value, int typeOnly, int searchMode) override;
    // SQL form (query_sql_marks.cpp). NextCaseVariant turns a lower-case prefix into its next
    // variant of upper and lower case (the first letter counting lowest) and returns 1; 0 when
    // every letter is upper case already.
    int CanBeSQL() override;
    void SetSearchEvalNeeded() override;
    static int NextCaseVariant(std::string& prefix);
    // A comparison of a field with the empty text is a null test, in SQL and in memory alike:
    // 1 IS NULL, 2 IS NOT NULL (<>, <, > and NOT LIKE), 0 for any other node.
    int EmptyTextTest() const;
    // A comparison of a date with a date-time compares their days, in either order. How the SQL
    // text writes it: kDayRange a date-time field against a date value (the day's range),
    // kDayOfValue a date field against a date-time value (the value's date), kDayInMemory any
    // other form (left to memory); kNoDay for a node that is no such comparison.
    enum DayForm { kNoDay = 0, kDayRange = 1, kDayOfValue = 2, kDayInMemory = 3 };
    int GetDayForm();

protected:
    uint16_t GetSqlText(std::string& text, int likeContext, int quoteMode, int raw) override;

private:
    // Writes one side, in parentheses when the binding of the operators needs them.
    uint16_t GetSideText(COVQueryNode& side, int isRight, std::string& text, int likeContext, int quoteMode,
                         int qbeValue);

    int m_bCaseInsensitive;
    int m_nOp;
    std::unique_ptr<COVConstNode> m_pSubstitute;
    std::unique_ptr<COVQueryNode> m_pLeft;
    std::unique_ptr<COVQueryNode> m_pRight;
};

class COVUnOpNode : public COVQueryNode {
    OV_DECLARE_DYNAMIC(COVUnOpNode)
public:
    static constexpr int kNodeKind = kUnOp;
    COVUnOpNode(COVQuery& query, int op, std::unique_ptr<COVQueryNode> operand);

    int GetOp() const { return m_nOp; }
    // NOT over IS NULL is kept as one IS NOT NULL node.
    void SetOp(int op) { m_nOp = op; }
    COVQueryNode* GetOperand() const { return m_pOperand.get(); }

    uint16_t GetText(std::string& text, COVBindVarArray* binds, int sql, int likeContext, int quoteMode, int raw,
                     int qbeValue) override;
    int CanBeQBE() override;
    uint16_t GenerateQBE(int exprForm) override;
    int GetFieldName(std::string& name) override;
    int IsConstant() override;
    void NamesToConstants() override;
    int UsesTable(const std::string& table) override;
    uint16_t ResolveFields(int insideExists) override;
    uint16_t Evaluate(COVDatum*& value, int typeOnly, int searchMode) override;
    // SQL form (query_sql_marks.cpp).
    int CanBeSQL() override;
    void SetSearchEvalNeeded() override;

protected:
    uint16_t GetSqlText(std::string& text, int likeContext, int quoteMode, int raw) override;

private:
    // Whether a row of the operand's multi-value group satisfies the operand.
    uint16_t EvaluateExists(COVBool& result);

    int m_nOp;
    std::unique_ptr<COVQueryNode> m_pOperand;
};

class COVListNode : public COVQueryNode {
    OV_DECLARE_DYNAMIC(COVListNode)
public:
    static constexpr int kNodeKind = kList;
    explicit COVListNode(COVQuery& query);

    void Append(std::unique_ptr<COVQueryNode> item);
    size_t GetCount() const { return m_items.size(); }
    COVQueryNode* GetItem(size_t index) const { return m_items[index].get(); }

    uint16_t GetText(std::string& text, COVBindVarArray* binds, int sql, int likeContext, int quoteMode, int raw,
                     int qbeValue) override;
    int IsConstant() override;
    void NamesToConstants() override;
    uint16_t ResolveFields(int insideExists) override;
    // SQL form (query_sql_marks.cpp).
    int CanBeSQL() override;
    void SetSearchEvalNeeded() override;

protected:
    uint16_t GetSqlText(std::string& text, int likeContext, int quoteMode, int raw) override;

private:
    std::vector<std::unique_ptr<COVQueryNode>> m_items;
};

class COVFuncNode : public COVQueryNode {
    OV_DECLARE_DYNAMIC(COVFuncNode)
public:
    static constexpr int kNodeKind = kFunc;
    COVFuncNode(COVQuery& query, std::string funcName, std::unique_ptr<COVListNode> args);

    const std::string& GetFuncName() const { return m_strFuncName; }
    // 0 until the name is resolved.
    int GetFuncId() const { return m_nFuncId; }
    COVListNode* GetArgs() const { return m_pArgs.get(); }

    uint16_t GetText(std::string& text, COVBindVarArray* binds, int sql, int likeContext, int quoteMode, int raw,
                     int qbeValue) override;
    int IsConstant() override;
    void NamesToConstants() override;
    int UsesTable(const std::string& table) override;
    uint16_t ResolveFields(int insideExists) override;
    // query_functions.cpp.
    uint16_t Evaluate(COVDatum*& value, int typeOnly, int searchMode) override;

    // Function ids of the names the text form and the table test know.
    static constexpr int kIfNull = 1;
    static constexpr int kFormat = 2;
    static constexpr int kIIf = 6;
    static constexpr int kParentFieldValue = 7;
    // SQL form (query_sql_marks.cpp): the list-of-values and translation look-ups and the
    // Julian functions, which the SQL text computes before the statement when their arguments
    // are constant (query_functions.cpp).
    int CanBeSQL() override;
    void SetSearchEvalNeeded() override;
    int IsLookup() const;
    int IsJulian() const;

protected:
    uint16_t GetSqlText(std::string& text, int likeContext, int quoteMode, int raw) override;

private:
    // Finds the name among the functions and checks the arguments.
    uint16_t ResolveFunction();
    int ArgUsesTable(size_t index, const std::string& table);

    std::string m_strFuncName;
    int m_nFuncId = 0;
    std::unique_ptr<COVListNode> m_pArgs;

    // Evaluation's steps (query_functions.cpp).
    friend class COVFuncEval;
    // The list-of-values tables the node has read, by type: each value with its order, in the
    // list's order.
    using LovRows = std::vector<std::pair<std::string, std::string>>;
    std::map<std::string, LovRows> m_lovTables;
};

class COVQuery : public COVObject {
    OV_DECLARE_DYNCREATE(COVQuery)
public:
    COVQuery();
    ~COVQuery() override;

    // Set by the owner: the fields the text may name (not owned; may be null), and a map from
    // field name to the name the query text writes instead (not owned; may be null).
    void SetFieldResolver(COVQueryFieldResolver* resolver) { m_pResolver = resolver; }
    COVQueryFieldResolver* GetFieldResolver() const { return m_pResolver; }
    void SetRenameMap(const std::map<std::string, std::string>* renameMap) { m_pRenameMap = renameMap; }
    const std::map<std::string, std::string>* GetRenameMap() const { return m_pRenameMap; }
    // Set by the owner for evaluation: where records, multi-value groups and session values are
    // read, and where list-of-values look-ups go (not owned; may be null).
    void SetRecordSource(COVQueryRecordSource* source) { m_pRecordSource = source; }
    COVQueryRecordSource* GetRecordSource() const { return m_pRecordSource; }
    void SetLovSource(COVQueryLovSource* source) { m_pLovSource = source; }
    COVQueryLovSource* GetLovSource() const { return m_pLovSource; }

    // A whole search specification or expression; an empty text leaves the query empty.
    uint16_t Parse(const std::string& text);
    // An expression of field: "**Value**" and "**OldValue**" name it and a comparison may leave
    // out its left side.
    uint16_t ParseFieldExpr(COVQueryField* field, const std::string& text);
    // ANDs the field's per-field search value to the tree; nothing when the field has none.
    uint16_t AddSearchSpec(COVQueryField* field);

    void Empty();
    int IsEmpty() const { return m_bEmpty; }
    // Marks the cached texts stale.
    void Invalidate() {
        m_bQueryTextValid = 0;
        m_bPhysTextValid = 0;
    }
    // The normal-form text of the tree; empty for an empty query.
    uint16_t GetQueryText(std::string& text);
    // The value of the tree on record (null: the record being edited), with values standing
    // for the fields they name (may be null); searchMode evaluates only the marked conditions,
    // the rest being applied by the database. value belongs to the root node and stays valid
    // until the next evaluation. 27467 on an empty query.
    uint16_t Evaluate(COVDatum*& value, COVRecord* record, const COVQueryValueMap* values, int searchMode);
    // The tree as the text of a WHERE condition in the style of the resolver's SQL object, its
    // values added to binds as bind variables; empty for an empty query. Kept until Invalidate,
    // so the caller invalidates before each statement. raw writes every field as its own column.
    // Named values and look-ups are computed now, from the session of the record source (the SQL
    // object's when none is set); what needs a record is refused (27467), as is a query without
    // an SQL object.
    uint16_t GetPhysText(std::string& text, BindVarsPtr& binds, int raw);
    // While GetPhysText runs: the bind variables it adds to, and its SQL object.
    BindVarsPtr* GetPhysBinds() const { return m_pPhysBinds; }
    COVSqlObj* GetPhysSqlObj() const { return m_pPhysSqlObj; }
    COVQueryNode* GetRoot() const { return m_pRoot.get(); }

    int CanBeQBE();
    uint16_t GenerateQBE(int exprForm);
    uint16_t GetSimpleSearchFields(CStringArray& names);
    int UsesTable(const std::string& table);
    int IsPositionDependent() const { return m_bPositionDependent; }
    int IsSearchEvalNeeded() const { return m_pRoot ? m_pRoot->m_bEvalInMemory : 0; }
    // Whether the whole tree can be written as SQL (query_sql_marks.cpp).
    int CanBeSQL();
    // Marks what the rows must be filtered by in memory; nothing when the owner's business
    // component has no base table.
    void SetSearchEvalNeeded();
    // Set when the whole text is an arithmetic expression rather than a condition or a term.
    int IsExprOnly() const { return m_bExprOnly; }

    // Steps through the fields the tree names (restart 1 begins); insideExistsOnly is 1 for a
    // field named only inside EXISTS. 0 when no field is left.
    int EnumSqlFields(int restart, std::string& name, COVQueryField*& field, int& insideExistsOnly);
    // Steps through the multi-value links that functions of the text aggregate over.
    int EnumMvgNames(int restart, std::string& name);
    // Has the resolver activate every field the tree names; stops at the first failure.
    uint16_t ActivateFields();

    uint16_t GetCurrentFieldDataType() const { return m_nCurrentFieldDataType; }
    void SetCurrentFieldDataType(uint16_t type) { m_nCurrentFieldDataType = type; }
    const std::string& GetCurrentFieldFormatString() const { return m_strCurrentFieldFormat; }
    void SetCurrentFieldFormatString(const std::string& format) { m_strCurrentFieldFormat = format; }
    int GetQueryTextFormatRequired() const { return m_bQueryTextFormatRequired; }
    void SetQueryTextFormatRequired(int required) { m_bQueryTextFormatRequired = required; }
    // The field being parsed for (null outside ParseFieldExpr and AddSearchSpec); the SQL-text
    // builder keeps the field of the comparison it writes here.
    COVQueryField* GetCurrentField() const { return m_pCurrentField; }
    void SetCurrentField(COVQueryField* field) { m_pCurrentField = field; }

    // Nodes made while parsing wait here until a parent takes them; ClearNodes deletes them.
    template <class T, class... Args>
    T* NewNode(Args&&... args) {
        auto node = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T* raw = node.get();
        AddNode(std::move(node));
        return raw;
    }
    void AddNode(std::unique_ptr<COVQueryNode> node);
    // Takes a waiting node out (null when node is not waiting).
    std::unique_ptr<COVQueryNode> UseNode(COVQueryNode* node);
    template <class T>
    std::unique_ptr<T> UseNodeAs(T* node) {
        return std::unique_ptr<T>(static_cast<T*>(UseNode(node).release()));
    }
    void ClearNodes();

    // The completions the parser calls; each takes its waiting operands and leaves its new
    // node waiting. left is null for a comparison without a left side, right for IS NULL and
    // IS NOT NULL. A comparison without a left side and without a current field returns 1 and
    // sets no message: the parser then fails as on a syntax error.
    uint16_t CompleteCompNode(COVQueryNode* left, COVQueryNode* right, int op, int caseInsensitive,
                              COVQueryNode*& node);
    uint16_t CompleteAndOrNode(COVQueryNode* left, COVQueryNode* right, int op, COVQueryNode*& node);
    // The current field compared with a term. typeTest: LIKE only for the text-like data types.
    COVQueryNode* CompleteFieldValue(COVQueryNode* term, int typeTest);
    void SetExprOnly() { m_bExprOnly = 1; }

    // For the nodes.
    // 1 when name is a field of the resolver, a key of the rename map, or, with a current field,
    // "**Value**" or "**OldValue**".
    int IsKnownFieldName(const std::string& name) const;
    void EnterField(const std::string& name, COVQueryField* field, int insideExists);
    void EnterMvgName(const std::string& name) { m_mvgNames.insert(name); }
    COVQueryField* FindField(const std::string& name) const;
    void SetPositionDependent() { m_bPositionDependent = 1; }
    // The record and the value handed to the evaluation under way (null when none).
    COVRecord* GetEvalRecord() const { return m_pEvalRecord; }
    const COVDatum* FindEvalValue(const std::string& name) const;
    // A null value of the field's class, from the record source when there is one.
    std::unique_ptr<COVDatum> NewFieldValue(COVQueryField& field);
    static std::unique_ptr<COVDatum> DefaultFieldValue(const COVQueryField& field);

private:
    uint16_t Lock(std::unique_lock<std::recursive_mutex>& lock);
    // Lexes and parses text for the current field; 0 with tree, or non-zero after a syntax error
    // or a failed completion (whose message is then on the stack).
    int RunParser(const std::string& text, int localeMode, std::unique_ptr<COVQueryNode>& tree);
    // Joins tree to the root with AND and finishes it.
    uint16_t AddQueryNode(std::unique_ptr<COVQueryNode> tree);
    // The finishing steps on a new tree: bare words to constants, names resolved, joins folded.
    uint16_t FinishTree(COVQueryNode& tree);
    // Empty without clearing the error stack.
    void DropTree();
    // The tail of every failed parse: the tree, pending nodes and current field go.
    uint16_t FailParse(uint16_t status);

    int m_bExprOnly = 0;
    COVQueryField* m_pCurrentField = nullptr;
    std::unique_ptr<COVQueryNode> m_pRoot;
    COVQueryFieldResolver* m_pResolver = nullptr;
    const std::map<std::string, std::string>* m_pRenameMap = nullptr;
    COVQueryRecordSource* m_pRecordSource = nullptr;
    COVQueryLovSource* m_pLovSource = nullptr;
    COVRecord* m_pEvalRecord = nullptr;
    const COVQueryValueMap* m_pEvalValues = nullptr;
    int m_bEmpty = 1;
    int m_bQueryTextValid = 0;
    int m_bPhysTextValid = 0;
    std::string m_strPhysText;
    BindVarsPtr* m_pPhysBinds = nullptr;
    COVSqlObj* m_pPhysSqlObj = nullptr;
    int m_bPositionDependent = 0;
    int m_bQueryTextFormatRequired = 0;
    uint16_t m_nCurrentFieldDataType = 0;
    std::string m_strCurrentFieldFormat;
    std::string m_strMvgEnumLast;
    int m_bMvgEnumActive = 0;
    std::string m_strFieldEnumLast;
    int m_bFieldEnumActive = 0;
    std::set<std::string> m_mvgNames;
    std::set<std::string> m_mainFields;
    std::string m_strQueryText;
    // The parse's nodes not yet in the tree, in the order made (a node is taken soon after it is made).
    std::vector<std::unique_ptr<COVQueryNode>> m_pendingNodes;
    std::map<std::string, COVQueryField*> m_fields;

    // Held for each parse: callers see one parse at a time in the process.
    static std::recursive_mutex m_criticalSection;
};
