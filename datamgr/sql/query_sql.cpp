// The SQL text of search specifications: COVQuery::GetPhysText and the nodes' SQL form. A field
// writes its qualified column and becomes the query's current field; a constant compared with it
// is converted by that field (a bind variable, or a literal where the style writes one); the
// operator words and functions are the style record's, never texts of the language library.
//
// Written here: comparisons of fields with constants and with each other, AND, OR, NOT, LIKE
// patterns with their escapes, IS NULL, the null-replacement function, a date compared with a
// date-time field. Refused (27467) so far: case-insensitive comparisons that need the case
// variants, date arithmetic of the styles with their own syntax, named values, functions that
// are computed before the statement, and conditions on multi-value fields (sub-queries).
#include <string>

#include "common/date_value.h"
#include "common/number_value.h"
#include "datamgr/model/data_source.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_style.h"

namespace {

using Style = COVSqlStyle;

constexpr uint16_t kMsgMultiValuedField = 27432;   // %1 field
constexpr uint16_t kMsgOuterIsNull = 27339;        // %1 field
constexpr uint16_t kMsgNoSqlFunction = 27376;      // %1 function
constexpr uint16_t kWordTrue = 26707;
constexpr uint16_t kWordFalse = 26674;

int IsTextLike(uint16_t type) { return (type >= DTYPE_TEXT && type <= DTYPE_ID) || type == DTYPE_BOOL; }

COVSqlField* SqlFieldOf(COVQueryField* field) { return dynamic_cast<COVSqlField*>(field); }

// Writes node in SQL form after text.
uint16_t SqlTextOf(COVQueryNode& node, std::string& text, int likeContext, int quoteMode, int raw) {
    return node.GetText(text, nullptr, 1, likeContext, quoteMode, raw, 0);
}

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
            COVQueryField* const wasCurrent = m_pCurrentField;
            m_pCurrentField = nullptr;
            std::string built;
            const uint16_t status = m_pRoot->GetText(built, nullptr, 1, 0, kQuoteAuto, raw, 0);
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
    COVSqlObj* obj = m_pQuery->GetPhysSqlObj();
    if (!obj || m_nConstType == kNamedValue) return RefuseForm();
    const Style& style = obj->GetStyle();
    m_bNeedsEscape = 0;
    std::string value;
    const std::string& t = m_strText;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '\\' && i + 1 < t.size() && (t[i + 1] == '*' || t[i + 1] == '?')) {
            value += t[++i];
        } else if (likeContext && c == '\\' && i + 1 < t.size() && t[i + 1] == '\\') {
            ++i;
            if (style.m_bLikeLiterals) {
                value += '\\';
            } else {
                value += "\\\\";
                m_bNeedsEscape = 1;
            }
        } else if (likeContext && (c == '*' || c == '?')) {
            value += c == '*' ? '%' : '_';
        } else if (likeContext && (c == '%' || c == '_')) {
            if (style.m_bLikeLiterals) {
                value += std::string("[") + c + "]";
            } else {
                value += '\\';
                value += c;
                m_bNeedsEscape = 1;
            }
        } else if (likeContext && c == '[' && style.m_bLikeLiterals) {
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

uint16_t COVBinOpNode::GetSqlText(std::string& text, int likeContext, int quoteMode, int raw) {
    if (m_pSubstitute) return SqlTextOf(*m_pSubstitute, text, likeContext, quoteMode, raw);
    if (m_bMvgSubquery) return RefuseForm();
    COVSqlObj* obj = m_pQuery->GetPhysSqlObj();
    if (!obj) return RefuseForm();
    const Style& style = obj->GetStyle();
    auto* leftField = dynamic_cast<COVFieldNode*>(m_pLeft.get());
    auto* rightConst = dynamic_cast<COVConstNode*>(m_pRight.get());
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
        rightEmpty = rightConst->GetConstText().empty() && rightConst->GetConstType() == COVConstNode::kText;
    }
    const bool like = op == OVOP_LIKE || op == OVOP_NOTLIKE;
    const COVDataSource* source = obj->GetDataSource();
    const int factor = source ? source->m_insensitivityFactor : 2;
    if (m_bCaseInsensitive && (like || op == OVOP_EQ) && factor > 0 && rightConst &&
        rightConst->GetConstType() == COVConstNode::kText && !rightEmpty)
        return RefuseForm();
    if (field && field->IsDateBased() && (op == OVOP_ADD || op == OVOP_SUB)) return RefuseForm();

    auto* parent = dynamic_cast<COVBinOpNode*>(m_pParent);
    const int parentOp = parent ? parent->m_nOp : 0;
    const bool parens = (op == OVOP_OR && parentOp == OVOP_AND) ||
                        ((op == OVOP_ADD || op == OVOP_SUB) && (parentOp == OVOP_MUL || parentOp == OVOP_DIV));
    if (parens) text += '(';

    // A date compared with a date-time field covers the whole day.
    if (field && field->GetDataType() == DTYPE_DATETIME && rightConst &&
        rightConst->GetConstType() == COVConstNode::kDate && !rightConst->GetConstText().empty() &&
        op >= OVOP_EQ && op <= OVOP_GT) {
        const std::string day = rightConst->GetConstText();
        COVDateTime end;
        if (uint16_t status = end.SetAsString((day + " 23:59:59").c_str())) return m_pQuery->Fail(status);
        std::string endOfDay;
        end.GetAsString(endOfDay);
        auto compare = [&](const char* word, const std::string& value) -> uint16_t {
            if (uint16_t status = SqlTextOf(*m_pLeft, text, 0, quoteMode, raw)) return status;
            text += std::string(" ") + word + " ";
            rightConst->SetConstText(value);
            const uint16_t status = SqlTextOf(*m_pRight, text, 0, quoteMode, raw);
            rightConst->SetConstText(day);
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
        if (parens) text += ')';
        return 0;
    }

    const std::string upper = m_bCaseInsensitive && op != OVOP_SOUNDSLIKE ? std::string(style.m_pszUpperFunction) + "(" : "";
    const std::string soundex = op == OVOP_SOUNDSLIKE ? Style::kSoundex : "";
    text += upper + soundex;
    if (uint16_t status = SqlTextOf(*m_pLeft, text, like, quoteMode, raw)) return status;
    if (!upper.empty() || !soundex.empty()) text += ')';
    text += ' ';
    if (rightEmpty) {
        const bool negative = op == OVOP_NOTLIKE || op == OVOP_NE || op == OVOP_LT || op == OVOP_GT;
        text += negative ? Style::kIsNotNull : Style::kIsNull;
        if (parens) text += ')';
        return 0;
    }
    if (op == OVOP_NOTLIKE) text += Style::kNot;
    text += Style::OperatorWord(op);
    text += ' ';
    if (op == OVOP_AND || op == OVOP_OR) m_pQuery->SetCurrentField(nullptr);
    text += upper + soundex;
    if (uint16_t status = SqlTextOf(*m_pRight, text, like && rightConst, quoteMode, raw)) return status;
    if (!upper.empty() || !soundex.empty()) text += ')';
    if (like && rightConst && rightConst->m_bNeedsEscape && !style.m_bLikeLiterals) text += Style::kEscape;
    if (parens) text += ')';
    return 0;
}

uint16_t COVUnOpNode::GetSqlText(std::string& text, int likeContext, int quoteMode, int raw) {
    if (m_bMvgSubquery || m_nOp == OVOP_EXISTS) return RefuseForm();
    if (m_nOp == OVOP_NOT) {
        text += "NOT (";
        if (uint16_t status = SqlTextOf(*m_pOperand, text, likeContext, quoteMode, raw)) return status;
        text += ')';
        return 0;
    }
    COVSqlObj* obj = m_pQuery->GetPhysSqlObj();
    if (m_nOp == OVOP_ISNULL && obj && obj->GetStyle().m_bRefuseOuterIsNull) {
        // Behind an outer join on ROW_ID the style's outer-join marks cannot keep a null test.
        auto* tested = dynamic_cast<COVFieldNode*>(m_pOperand.get());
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
    COVSqlObj* obj = m_pQuery->GetPhysSqlObj();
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
