// The SQL text of search specifications: COVQuery::GetPhysText and the nodes' SQL form. A field
// writes its qualified column and becomes the query's current field; a constant compared with it
// is converted by that field (a bind variable, or a literal where the style writes one); the
// operator words and functions are the style record's, never texts of the language library.
// Nodes marked for evaluation in memory write nothing (a marked AND keeps its SQL-able sides);
// named values, look-ups and Julian numbers of constants are computed before the statement.
// A condition on a multi-value field is the SQL object's sub-query.
#include <algorithm>
#include <memory>
#include <string>

#include "common/date_value.h"
#include "common/number_value.h"
#include "common/string_utils.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/query_eval.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_style.h"
#include "datamgr/sql/query_shared.h"
#include "platform/core/text.h"

namespace {

using Style = COVSqlStyle;

constexpr uint16_t kMsgMultiValuedField = 27432;   // %1 field
constexpr uint16_t kMsgOuterIsNull = 27339;        // %1 field
constexpr uint16_t kMsgNoSqlFunction = 27376;      // %1 function
constexpr uint16_t kWordTrue = 26707;
constexpr uint16_t kWordFalse = 26674;

using dmquery::IsTextLike;

using dmquery::SqlFieldOf;

// Writes node in SQL form after text.
uint16_t SqlTextOf(COVQueryNode& node, std::string& text, int likeContext, int quoteMode, int raw) {
    return node.GetText(text, nullptr, 1, likeContext, quoteMode, raw, 0);
}

// The condition on a multi-value field as the sub-query of the SQL object.
uint16_t MvgSubQueryText(COVQueryNode& node, COVSqlObj& obj, std::string& text) {
    std::string name;
    COVQuery& query = node.GetQuery();
    if (!node.GetFieldName(name)) return query.Fail(OVMSG_QUERY_CANNOT_COMPUTE);
    if (uint16_t status = obj.GetMvgSubQuery(name, *query.GetPhysBinds(), &node, text)) {
        query.SetErrorMsg(status, nullptr, &obj);
        return status;
    }
    return 0;
}

int IsNumberType(uint16_t type) { return type == DTYPE_NUMBER || type == DTYPE_CURRENCY || type == DTYPE_INTEGER; }

// +, -, * and / (a + between texts joins them).
bool IsArithmeticOp(int op) { return op >= OVOP_ADD && op <= OVOP_DIV; }

// Whether node is an operand of an arithmetic operator.
bool IsArithmeticOperand(const COVQueryNode& node) {
    auto* parent = dynamic_cast<const COVBinOpNode*>(node.GetParent());
    return parent && IsArithmeticOp(parent->GetOp());
}
int IsDateTimeType(uint16_t type) { return type == DTYPE_DATE || type == DTYPE_DATETIME; }

// A value computed before the statement: converted by the current field (a bind variable where
// it binds), else a number as it is and anything else quoted.
uint16_t WriteComputedValue(COVQuery& query, const COVDatum& value, std::string& text) {
    std::string written;
    value.GetAsString(written);
    if (COVSqlField* field = SqlFieldOf(query.GetCurrentField())) {
        if (uint16_t status = field->ValueToPhys(written, *query.GetPhysBinds(), 1, 1)) {
            query.SetErrorMsg(status, nullptr, field);
            return status;
        }
    } else if (!IsNumberType(value.GetDataType()) || written.empty()) {
        OVSqlQuoteLiteral(written);
    }
    text += written;
    return 0;
}

// The first count characters of text, a character with its escaping backslash counting as one.
std::string LeadingChars(const std::string& text, int count, int& taken) {
    size_t at = 0;
    taken = 0;
    while (at < text.size() && taken < count) {
        if (text[at] == '\\' && at + 1 < text.size()) ++at;
        at = ov::NextChar(text, at);
        ++taken;
    }
    return text.substr(0, at);
}

// A LIKE pattern in search syntax that matches exactly value.
std::string PatternOfValue(const std::string& value) { return EscapeSearchWildcards(value); }

// The same for the value a constant stands for.
std::string PatternOfLiteral(const std::string& constant) { return PatternOfValue(OVSearchLiteralValue(constant)); }

// Whether the node's SQL text is a value computed before the statement (the style's word for
// today is not).
int IsComputedNow(COVQueryNode& node, const Style& style) {
    if (auto* constant = OVNodeAs<COVConstNode>(&node))
        return constant->GetConstType() == COVConstNode::kNamedValue &&
               !(style.m_pszTodayWord && constant->IsLocalString(constant->GetConstText().c_str(), OVSTR_QUERY_TODAY));
    auto* function = OVNodeAs<COVFuncNode>(&node);
    return function && !function->m_bEvalInMemory &&
           (function->IsLookup() || (function->IsJulian() && function->GetArgs()->IsConstant()));
}

int CharCount(const std::string& text) {
    int count = 0;
    LeadingChars(text, static_cast<int>(text.size()) + 1, count);
    return count;
}

// Whether a pattern ends in a "*" that no backslash escapes.
bool EndsWithWildcard(const std::string& pattern) {
    size_t last = std::string::npos;
    for (size_t at = 0; at < pattern.size();) {
        last = at;
        if (pattern[at] == '\\' && at + 1 < pattern.size()) ++at;
        at = ov::NextChar(pattern, at);
    }
    return last != std::string::npos && last + 1 == pattern.size() && pattern[last] == '*';
}

// What the values computed for a WHERE text may read: the session's values, the parent's name
// and the preferences of the source behind it. A WHERE text belongs to no row, so the questions
// about a record and its groups cannot be answered here.
class COVSqlTextValues : public COVQueryRecordSource {
public:
    explicit COVSqlTextValues(COVQueryRecordSource& source) : m_source(source) {}

    std::unique_ptr<COVDatum> NewFieldValue(COVQueryField& field) override { return m_source.NewFieldValue(field); }
    uint16_t FieldValue(COVRecord*, const std::string&, COVDatum&, COVObjectBase& errors) override {
        return errors.Fail(OVMSG_QUERY_CANNOT_COMPUTE);
    }
    void GetCurrencyFields(COVQueryField& field, std::string& codeField, std::string& dateField) override {
        m_source.GetCurrencyFields(field, codeField, dateField);
    }
    uint16_t GetMvgRowCount(COVRecord*, const std::string&, int32_t& count, COVObjectBase& errors) override {
        count = 0;
        return errors.Fail(OVMSG_QUERY_CANNOT_COMPUTE);
    }
    uint16_t WalkMvgRows(COVRecord*, COVQueryField&, int, const MvgVisitor&, COVObjectBase& errors) override {
        return errors.Fail(OVMSG_QUERY_CANNOT_COMPUTE);
    }
    uint16_t IsRecordPrimary(COVRecord*, COVBool&, COVObjectBase& errors) override {
        return errors.Fail(OVMSG_QUERY_CANNOT_COMPUTE);
    }
    uint16_t GetRowNum(COVRecord*, int32_t& number, COVObjectBase& errors) override {
        number = 0;
        return errors.Fail(OVMSG_QUERY_CANNOT_COMPUTE);
    }
    std::string GetParentBusCompName() override { return m_source.GetParentBusCompName(); }
    uint16_t GetParentFieldValue(COVRecord* record, const std::string& parentBusComp, const std::string& field,
                                 std::string& value, int& found, COVObjectBase& errors) override {
        return m_source.GetParentFieldValue(record, parentBusComp, field, value, found, errors);
    }
    uint16_t GetSessionValue(SessionValue which, std::string& text, COVObjectBase& errors) override {
        return m_source.GetSessionValue(which, text, errors);
    }
    int GetPreference(const std::string& section, const std::string& key, std::string& value) override {
        return m_source.GetPreference(section, key, value);
    }

private:
    COVQueryRecordSource& m_source;
};

}  // namespace

uint16_t COVQuery::GetPhysText(std::string& text, BindVarsPtr& binds, int raw) {
    text.clear();
    COVSqlObj* sqlObj = m_pResolver ? m_pResolver->GetSqlObj() : nullptr;
    if (!sqlObj) return Fail(OVMSG_QUERY_CANNOT_COMPUTE);
    if (!m_bPhysTextValid) {
        m_strPhysText.clear();
        if (m_pRoot) {
            m_pPhysBinds = &binds;
            m_pPhysSqlObj = sqlObj;
            SetSearchEvalNeeded();
            COVQueryField* const wasCurrent = m_pCurrentField;
            m_pCurrentField = nullptr;
            // Named values and look-ups are computed from the owner's source, else from the SQL
            // object's session, and list-of-values look-ups go to its model without one of the
            // query's own.
            COVQueryRecordSource* const ownSource = m_pRecordSource;
            COVQueryLovSource* const ownLov = m_pLovSource;
            COVSqlTextValues values(ownSource ? *ownSource : *sqlObj->GetRecordSource());
            m_pRecordSource = &values;
            if (!m_pLovSource && sqlObj->GetModel()) m_pLovSource = sqlObj->GetModel()->GetLovSource();
            std::string built;
            const uint16_t status = m_pRoot->GetText(built, nullptr, 1, 0, kQuoteAuto, raw, 0);
            m_pRecordSource = ownSource;
            m_pLovSource = ownLov;
            m_pCurrentField = wasCurrent;
            m_pPhysBinds = nullptr;
            m_pPhysSqlObj = nullptr;
            if (status) {
                if (GetErrorCode() != status) SetErrorMsg(status);
                return status;
            }
            m_strPhysText = std::move(built);
        }
        m_bPhysTextValid = 1;
    }
    text = m_strPhysText;
    return 0;
}

// --- Field ---------------------------------------------------------------------------------

uint16_t COVFieldNode::GetSqlText(std::string& text, int, int, int raw) {
    if (m_bEvalInMemory) return 0;
    COVSqlField* field = SqlFieldOf(m_pSqlField);
    COVSqlObj* obj = m_pQuery->GetPhysSqlObj();
    if (!field || !obj) return m_pQuery->Fail(OVMSG_QUERY_UNKNOWN_FIELD, {m_strFieldName});
    std::string written;
    if (obj->HasQueryFieldMap()) {
        obj->GetQueryFieldText(field->GetFieldName(), written);
    } else if (!raw) {
        COVSqlField* replacement = nullptr;
        uint16_t status = 0;
        if (field->HasSurrogateField()) {
            status = field->GetSurrogateField(replacement);
        } else if (field->IsMultiValued()) {
            return m_pQuery->Fail(kMsgMultiValuedField, {field->GetErrorName()});
        } else {
            status = field->GetActiveDenorm(replacement);
        }
        if (status) {
            m_pQuery->SetErrorMsg(status, nullptr, field);
            return status;
        }
        if (replacement) field = replacement;
        COVSqlField* join = nullptr;
        if (uint16_t failed = field->GetTransValJoinField(join)) {
            m_pQuery->SetErrorMsg(failed, nullptr, field);
            return failed;
        }
        if (join) field = join;
    }
    if (written.empty()) {
        if (COVQuery* calc = field->GetCalcQuery()) {
            calc->Invalidate();
            if (uint16_t status = calc->GetPhysText(written, *m_pQuery->GetPhysBinds(), raw)) {
                m_pQuery->SetErrorMsg(status, nullptr, calc);
                return status;
            }
            // In place of a field the expression is one operand, whatever its own operators.
            if (IsArithmeticOperand(*this)) written = "(" + written + ")";
        } else if (uint16_t status = field->GetQualName(written)) {
            m_pQuery->SetErrorMsg(status, nullptr, obj);
            return status;
        }
    }
    m_pQuery->SetCurrentField(field);
    text += written;
    return 0;
}

// --- Constant ------------------------------------------------------------------------------

uint16_t COVConstNode::GetSqlText(std::string& text, int likeContext, int, int) {
    if (m_bEvalInMemory) return 0;
    COVSqlObj* obj = m_pQuery->GetPhysSqlObj();
    if (!obj) return RefuseForm();
    const Style& style = obj->GetStyle();
    m_bNeedsEscape = 0;
    if (m_nConstType == kNamedValue) {
        if (style.m_pszTodayWord && IsLocalString(m_strText.c_str(), OVSTR_QUERY_TODAY)) {
            text += style.m_pszTodayWord;
            return 0;
        }
        COVDatum* computed = nullptr;
        if (uint16_t status = Evaluate(computed, 0, 0)) return status;
        return WriteComputedValue(*m_pQuery, *computed, text);
    }
    std::string value;
    const std::string& t = m_strText;
    // Outside a pattern the text stands for its value; a pattern's wildcards and escapes become
    // the style's.
    if (!likeContext) value = OVSearchLiteralValue(t);
    for (size_t i = 0; likeContext && i < t.size(); ++i) {
        char c = t[i];
        // An escaped character other than a backslash stands for itself, as memory matches it.
        if (c == '\\' && i + 1 < t.size() && t[i + 1] != '\\' && t[i + 1] != '*' && t[i + 1] != '?') c = t[++i];
        if (c == '\\' && i + 1 < t.size() && (t[i + 1] == '*' || t[i + 1] == '?')) {
            value += t[++i];
        } else if (c == '\\' && i + 1 < t.size() && t[i + 1] == '\\') {
            ++i;
            if (style.m_bLikeLiterals) {
                value += '\\';
            } else {
                value += "\\\\";
                m_bNeedsEscape = 1;
            }
        } else if (c == '*' || c == '?') {
            value += c == '*' ? '%' : '_';
        } else if (c == '%' || c == '_') {
            if (style.m_bLikeLiterals) {
                value += std::string("[") + c + "]";
            } else {
                value += '\\';
                value += c;
                m_bNeedsEscape = 1;
            }
        } else if (c == '[' && style.m_bLikeLiterals) {
            value += "[[]";
        } else {
            value += c;
        }
    }
    COVSqlField* field = SqlFieldOf(m_pQuery->GetCurrentField());
    if (!field) {
        // A literal: numbers re-read and written canonically, everything else quoted.
        if (m_nConstType == kNumber) {
            COVNumber number;
            if (uint16_t status = number.SetAsString(value.c_str())) return m_pQuery->Fail(status);
            number.GetAsString(value);
        } else {
            OVSqlQuoteLiteral(value);
        }
        text += value;
        return 0;
    }
    if (m_nConstType == kNumber && field->IsDateBased()) {
        // Days added to a date: the number stays a number.
        COVNumber number;
        if (uint16_t status = number.SetAsString(value.c_str())) return m_pQuery->Fail(status);
        number.GetAsString(value);
        text += value;
        return 0;
    }
    const int bind = likeContext && style.m_bLikeLiterals ? 0 : 1;
    if (uint16_t status = field->ValueToPhys(value, *m_pQuery->GetPhysBinds(), 1, bind)) {
        m_pQuery->SetErrorMsg(status, nullptr, field);
        return status;
    }
    text += value;
    return 0;
}

// --- Operators -------------------------------------------------------------------------------

namespace {

// The comparison that holds with its sides swapped; 0 for an operator that has none here.
int MirroredOp(int op) {
    switch (op) {
    case OVOP_EQ:
    case OVOP_NE: return op;
    case OVOP_LT: return OVOP_GT;
    case OVOP_GT: return OVOP_LT;
    case OVOP_LE: return OVOP_GE;
    case OVOP_GE: return OVOP_LE;
    default: return 0;
    }
}

}  // namespace

uint16_t COVBinOpNode::GetSqlText(std::string& text, int likeContext, int quoteMode, int raw) {
    if (m_pSubstitute) return SqlTextOf(*m_pSubstitute, text, likeContext, quoteMode, raw);
    if (m_bEvalInMemory) {
        // Only an AND keeps what the database can apply: the sides that are not marked.
        if (m_nOp != OVOP_AND) return 0;
        std::string left;
        std::string right;
        if (uint16_t status = SqlTextOf(*m_pLeft, left, 0, quoteMode, raw)) return status;
        m_pQuery->SetCurrentField(nullptr);
        if (uint16_t status = SqlTextOf(*m_pRight, right, 0, quoteMode, raw)) return status;
        text += left;
        if (!left.empty() && !right.empty()) text += Style::kAnd;
        text += right;
        return 0;
    }
    COVSqlObj* obj = m_pQuery->GetPhysSqlObj();
    if (!obj) return RefuseForm();
    if (m_bMvgSubquery) return MvgSubQueryText(*this, *obj, text);
    if (const int mirrored = MirroredOp(m_nOp);
        mirrored && OVNodeAs<COVConstNode>(m_pLeft.get()) && OVNodeAs<COVFieldNode>(m_pRight.get())) {
        // A constant on the left is written as the field beside it reads values: the field first.
        const int op = m_nOp;
        std::swap(m_pLeft, m_pRight);
        m_nOp = mirrored;
        const uint16_t status = GetSqlText(text, likeContext, quoteMode, raw);
        std::swap(m_pLeft, m_pRight);
        m_nOp = op;
        return status;
    }
    const Style& style = obj->GetStyle();
    auto* leftField = OVNodeAs<COVFieldNode>(m_pLeft.get());
    auto* rightConst = OVNodeAs<COVConstNode>(m_pRight.get());
    COVSqlField* field = leftField ? SqlFieldOf(leftField->GetSqlField()) : nullptr;
    int op = m_nOp;
    bool rightEmpty = false;
    if (field && rightConst) {
        if (op == OVOP_EQ && field->IsCalculated() && field->GetDataType() == DTYPE_BOOL &&
            rightConst->GetConstType() == COVConstNode::kText) {
            const char* word = rightConst->GetConstText().c_str();
            const bool isTrue = IsLocalString(word, kWordTrue);
            if (isTrue || IsLocalString(word, kWordFalse)) {
                // The expression is the condition itself.
                std::string condition;
                if (uint16_t status = SqlTextOf(*m_pLeft, condition, 0, quoteMode, raw)) return status;
                text += isTrue ? condition : "NOT (" + condition + ")";
                return 0;
            }
        }
        if (op == OVOP_EQ && IsTextLike(field->GetDataType()) && style.m_nLongTextLikeLimit &&
            field->GetDef()->GetTextLength() > style.m_nLongTextLikeLimit)
            op = OVOP_LIKE;
        rightEmpty = EmptyTextTest() != 0;
    }
    const bool like = op == OVOP_LIKE || op == OVOP_NOTLIKE;

    // The value classes of the sides, for joins of texts and date arithmetic.
    uint16_t leftType = 0;
    uint16_t rightType = 0;
    if (op == OVOP_ADD || op == OVOP_SUB) {
        COVDatum* value = nullptr;
        if (uint16_t status = m_pLeft->Evaluate(value, 1, 0)) return status;
        leftType = value ? value->GetDataType() : 0;
        if (uint16_t status = m_pRight->Evaluate(value, 1, 0)) return status;
        rightType = value ? value->GetDataType() : 0;
    }
    const bool dateOffset = IsDateTimeType(leftType) && IsNumberType(rightType);

    auto* parent = OVNodeAs<COVBinOpNode>(m_pParent);
    const int parentOp = parent ? parent->m_nOp : 0;
    // An operator's right operand that is arithmetic itself keeps its parentheses too:
    // a - (b + c) and a / (b * c) are not a - b + c and a / b * c.
    const bool parens = (op == OVOP_OR && parentOp == OVOP_AND) ||
                        ((op == OVOP_ADD || op == OVOP_SUB) && (parentOp == OVOP_MUL || parentOp == OVOP_DIV)) ||
                        (IsArithmeticOp(op) && IsArithmeticOp(parentOp) && parent->GetRight() == this);
    if (parens) text += '(';
    auto close = [&]() -> uint16_t {
        if (parens) text += ')';
        return 0;
    };

    // Days added to a date-time, in the style's own form.
    if (dateOffset && style.m_pszDateAddOpen) {
        text += style.m_pszDateAddOpen;
        if (op == OVOP_SUB) text += OVOperatorName(OVOP_SUB);
        if (uint16_t status = SqlTextOf(*m_pRight, text, 0, quoteMode, raw)) return status;
        text += style.m_pszDateAddMiddle;
        if (uint16_t status = SqlTextOf(*m_pLeft, text, 0, quoteMode, raw)) return status;
        text += style.m_pszDateAddClose;
        return close();
    }

    // Case-insensitive comparison with a text: the leading characters in every combination of
    // upper and lower case as LIKE prefixes the database can look up in an index, then the
    // exact comparison of the upper-case texts where the prefixes do not settle it.
    COVConstNode* insensitive = rightConst;
    if (!insensitive)
        if (auto* folded = OVNodeAs<COVBinOpNode>(m_pRight.get())) insensitive = folded->GetSubstitute();
    const COVDataSource* source = obj->GetDataSource();
    const int factor = std::min(source ? source->m_insensitivityFactor : 2, Style::kMaxInsensitivityFactor);
    if (m_bCaseInsensitive && (op == OVOP_LIKE || op == OVOP_EQ) && factor > 0 && insensitive &&
        insensitive->GetConstType() == COVConstNode::kText && !rightEmpty) {
        const std::string full = insensitive->GetConstText();
        // The prefixes of an exact comparison are prefixes of the value itself, also where it
        // is written as LIKE.
        const bool exact = m_nOp == OVOP_EQ;
        const std::string asPattern = exact ? PatternOfLiteral(full) : full;
        int prefixLength = 0;
        std::string prefix = ov::ToLower(LeadingChars(asPattern, factor, prefixLength));
        uint16_t status = 0;
        bool needsEscape = false;
        auto pattern = [&](const char* joiner) {
            if (status) return;
            text += joiner;
            status = SqlTextOf(*m_pLeft, text, op == OVOP_LIKE, quoteMode, raw);
            if (status) return;
            text += " ";
            text += Style::kLike;
            text += " ";
            insensitive->SetConstText(prefix + "*");
            status = SqlTextOf(*insensitive, text, 1, kQuoteNever, raw);
            if (!status && insensitive->m_bNeedsEscape) {
                text += Style::kEscape;
                needsEscape = true;
            }
        };
        pattern("(");
        while (!status && NextCaseVariant(prefix)) pattern(Style::kOr);
        insensitive->SetConstText(full);
        if (status) return status;
        text += ')';
        // The prefixes settle a LIKE only when they are its whole pattern and it ends in "*":
        // a prefix pattern is the prefix followed by "*".
        if (op == OVOP_LIKE && !exact && prefixLength >= CharCount(full) && EndsWithWildcard(full)) return close();
        text += Style::kAnd;
        text += style.m_pszUpperFunction;
        text += '(';
        if (uint16_t failed = SqlTextOf(*m_pLeft, text, op == OVOP_LIKE, quoteMode, raw)) return failed;
        text += ") ";
        text += Style::OperatorWord(op);
        text += ' ';
        text += style.m_pszUpperFunction;
        text += '(';
        if (op == OVOP_LIKE) insensitive->SetConstText(asPattern);
        const uint16_t failed = SqlTextOf(*insensitive, text, op == OVOP_LIKE, quoteMode, raw);
        insensitive->SetConstText(full);
        if (failed) return failed;
        text += ')';
        if (op == OVOP_LIKE && (needsEscape || insensitive->m_bNeedsEscape) && !style.m_bLikeLiterals)
            text += Style::kEscape;
        return close();
    }

    // A date compared with a date-time field covers the whole day; a date-time value compared
    // with a date field stands for its date. A named value (today, now) is computed now and
    // written so too.
    COVConstNode* dayNode = nullptr;
    std::unique_ptr<COVConstNode> computedDay;
    const int dayForm = field && rightConst ? GetDayForm() : kNoDay;
    if (dayForm == kDayRange && rightConst->GetConstType() == COVConstNode::kDate) {
        dayNode = rightConst;
    } else if (dayForm == kDayRange || dayForm == kDayOfValue) {
        COVDatum* value = nullptr;
        if (uint16_t status = rightConst->Evaluate(value, 0, 0)) return status;
        COVDate date;
        if (uint16_t status = AssignValue(date, *value)) return status;
        std::string day;
        if (!date.IsNull()) date.GetAsString(day);
        computedDay = std::make_unique<COVConstNode>(*m_pQuery, COVConstNode::kDate, day);
        computedDay->SetParent(this);
        if (dayForm == kDayRange && !day.empty()) dayNode = computedDay.get();
    }
    if (dayForm == kDayOfValue) {
        if (uint16_t status = SqlTextOf(*m_pLeft, text, 0, quoteMode, raw)) return status;
        text += std::string(" ") + Style::OperatorWord(op) + " ";
        if (uint16_t status = SqlTextOf(*computedDay, text, 0, quoteMode, raw)) return status;
        return close();
    }
    if (dayNode) {
        const std::string day = dayNode->GetConstText();
        COVDateTime end;
        if (uint16_t status = end.SetAsString((day + " 23:59:59").c_str())) return m_pQuery->Fail(status);
        std::string endOfDay;
        end.GetAsString(endOfDay);
        auto compare = [&](const char* word, const std::string& value) -> uint16_t {
            if (uint16_t status = SqlTextOf(*m_pLeft, text, 0, quoteMode, raw)) return status;
            text += std::string(" ") + word + " ";
            dayNode->SetConstText(value);
            const uint16_t status = SqlTextOf(*dayNode, text, 0, quoteMode, raw);
            dayNode->SetConstText(day);
            return status;
        };
        uint16_t status = 0;
        if (op == OVOP_EQ || op == OVOP_NE) {
            const bool eq = op == OVOP_EQ;
            text += '(';
            status = compare(eq ? ">=" : "<", day);
            text += eq ? Style::kAnd : Style::kOr;
            if (!status) status = compare(eq ? "<=" : ">", endOfDay);
            text += ')';
        } else {
            const bool toEnd = op == OVOP_LE || op == OVOP_GT;
            status = compare(Style::OperatorWord(op), toEnd ? endOfDay : day);
        }
        if (status) return status;
        return close();
    }

    const std::string upper = m_bCaseInsensitive && op != OVOP_SOUNDSLIKE ? std::string(style.m_pszUpperFunction) + "(" : "";
    const std::string soundex = op == OVOP_SOUNDSLIKE ? Style::kSoundex : "";
    text += upper + soundex;
    if (uint16_t status = SqlTextOf(*m_pLeft, text, like, quoteMode, raw)) return status;
    if (!upper.empty() || !soundex.empty()) text += ')';
    text += ' ';
    if (rightEmpty) {
        text += EmptyTextTest() == 2 ? Style::kIsNotNull : Style::kIsNull;
        return close();
    }
    if (op == OVOP_NOTLIKE) text += Style::kNot;
    text += op == OVOP_ADD && (IsTextLike(leftType) || IsTextLike(rightType)) ? style.m_pszConcat
                                                                               : Style::OperatorWord(op);
    text += ' ';
    if (op == OVOP_AND || op == OVOP_OR) m_pQuery->SetCurrentField(nullptr);
    const bool offset = dateOffset && style.m_pszDateOffsetOpen;
    text += upper + soundex;
    if (offset) text += style.m_pszDateOffsetOpen;
    // An exact comparison written as LIKE matches the value, its wildcards and escapes included.
    // A value computed now (a named value, a look-up) is written as a pattern too: of exactly
    // itself for =, else with the language's wildcards and escapes, as memory reads it.
    uint16_t written = 0;
    int needsEscape = 0;
    if (like && IsComputedNow(*m_pRight, style)) {
        COVDatum* value = nullptr;
        if (uint16_t status = m_pRight->Evaluate(value, 0, 0)) return status;
        std::string valueText;
        value->GetAsString(valueText);
        COVConstNode pattern(*m_pQuery, COVConstNode::kText, m_nOp == OVOP_EQ ? PatternOfValue(valueText) : valueText);
        pattern.SetParent(this);
        written = SqlTextOf(pattern, text, 1, kQuoteNever, raw);
        needsEscape = pattern.m_bNeedsEscape;
    } else {
        const bool exactLike = like && m_nOp == OVOP_EQ && rightConst;
        const std::string exact = exactLike ? rightConst->GetConstText() : std::string();
        if (exactLike) rightConst->SetConstText(PatternOfLiteral(exact));
        written = SqlTextOf(*m_pRight, text, like && rightConst, quoteMode, raw);
        if (exactLike) rightConst->SetConstText(exact);
        needsEscape = like && rightConst ? rightConst->m_bNeedsEscape : 0;
    }
    if (uint16_t status = written) return status;
    if (offset) text += style.m_pszDateOffsetClose;
    if (!upper.empty() || !soundex.empty()) text += ')';
    if (needsEscape && !style.m_bLikeLiterals) text += Style::kEscape;
    return close();
}

uint16_t COVUnOpNode::GetSqlText(std::string& text, int likeContext, int quoteMode, int raw) {
    if (m_bEvalInMemory) return 0;
    if (m_bMvgSubquery) {
        COVSqlObj* obj = m_pQuery->GetPhysSqlObj();
        if (!obj) return RefuseForm();
        return MvgSubQueryText(*this, *obj, text);
    }
    // The operand, marked for a sub-query, writes it.
    if (m_nOp == OVOP_EXISTS) return SqlTextOf(*m_pOperand, text, likeContext, quoteMode, raw);
    if (m_nOp == OVOP_NOT) {
        text += "NOT (";
        if (uint16_t status = SqlTextOf(*m_pOperand, text, likeContext, quoteMode, raw)) return status;
        text += ')';
        return 0;
    }
    COVSqlObj* obj = m_pQuery->GetPhysSqlObj();
    if (m_nOp == OVOP_ISNULL && obj && obj->GetStyle().m_bRefuseOuterIsNull) {
        // Behind an outer join on ROW_ID the style's outer-join marks cannot keep a null test.
        auto* tested = OVNodeAs<COVFieldNode>(m_pOperand.get());
        COVSqlField* field = tested ? SqlFieldOf(tested->GetSqlField()) : nullptr;
        COVSqlField* surrogate = nullptr;
        if (field && field->HasSurrogateField() && !field->GetSurrogateField(surrogate) && surrogate) field = surrogate;
        COVJoinDef* join = nullptr;
        int type = 0;
        if (field && obj->GetBCDef() && obj->GetBCDef()->GetJoinDef(field->GetTableName(), join) &&
            join->m_destColumns.size() == 1 && join->m_destColumns[0] == "ROW_ID" && !obj->GetAdjJoinType(join, type) &&
            type == 1)
            return m_pQuery->Fail(kMsgOuterIsNull, {field->GetErrorName()});
    }
    if (uint16_t status = SqlTextOf(*m_pOperand, text, likeContext, quoteMode, raw)) return status;
    text += ' ';
    text += m_nOp == OVOP_ISNULL ? Style::kIsNull : Style::kIsNotNull;
    return 0;
}

uint16_t COVListNode::GetSqlText(std::string&, int, int, int) { return RefuseForm(); }

uint16_t COVFuncNode::GetSqlText(std::string& text, int likeContext, int quoteMode, int raw) {
    if (m_bEvalInMemory) return 0;
    COVSqlObj* obj = m_pQuery->GetPhysSqlObj();
    if (obj && (IsLookup() || (IsJulian() && m_pArgs->IsConstant()))) {
        // Computed now and written as a value.
        COVDatum* computed = nullptr;
        if (uint16_t status = Evaluate(computed, 0, 0)) return status;
        return WriteComputedValue(*m_pQuery, *computed, text);
    }
    if (!obj || m_nFuncId != kIfNull || m_pArgs->GetCount() != 2)
        return m_pQuery->Fail(kMsgNoSqlFunction, {m_strFuncName});
    const Style& style = obj->GetStyle();
    text += style.m_pszIfNullOpen;
    if (uint16_t status = SqlTextOf(*m_pArgs->GetItem(0), text, likeContext, quoteMode, raw)) return status;
    text += Style::kListSeparator;
    if (uint16_t status = SqlTextOf(*m_pArgs->GetItem(1), text, likeContext, quoteMode, raw)) return status;
    text += style.m_pszIfNullClose;
    return 0;
}
