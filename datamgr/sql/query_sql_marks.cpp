// Which parts of a search specification the database can apply: CanBeSQL tells whether a tree
// can be written as SQL at all (the SQL field asks it for calculated fields), and
// SetSearchEvalNeeded marks the nodes that the fetched rows must be filtered by in memory. The
// SQL text leaves a marked node out (a marked AND keeps its SQL-able side), so the database
// returns a superset and the row filter evaluates only what is marked. Also the value a text
// constant stands for outside a LIKE pattern.
#include <utility>
#include <vector>
#include <string>

#include "common/datum.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/query_eval.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/query_shared.h"
#include "platform/core/text.h"

namespace {

using dmquery::SqlFieldOf;

int CalcCanBeSQL(COVSqlField* field) {
    COVQuery* calc = field ? field->GetCalcQuery() : nullptr;
    return !calc || calc->CanBeSQL();
}

}  // namespace

// --- COVQuery --------------------------------------------------------------------------------

int COVQuery::CanBeSQL() { return m_pRoot ? m_pRoot->CanBeSQL() : 1; }

void COVQuery::SetSearchEvalNeeded() {
    COVSqlObj* obj = m_pResolver ? m_pResolver->GetSqlObj() : nullptr;
    if (!obj || !obj->GetBCDef() || obj->GetBCDef()->m_tableName.empty() || !m_pRoot) return;
    m_pRoot->SetSearchEvalNeeded();
}

// --- Nodes -----------------------------------------------------------------------------------

int COVConstNode::CanBeSQL() {
    const char* name = m_strText.c_str();
    return m_nConstType == kNamedValue &&
                   (IsLocalString(name, OVSTR_QUERY_IS_PRIMARY) || IsLocalString(name, OVSTR_QUERY_ROW_NUMBER))
               ? 0
               : 1;
}

void COVConstNode::SetSearchEvalNeeded() {
    if (!CanBeSQL()) m_bEvalInMemory = 1;
}

int COVFieldNode::CanBeSQL() { return CalcCanBeSQL(SqlFieldOf(m_pSqlField)); }

void COVFieldNode::SetSearchEvalNeeded() {
    COVSqlField* field = SqlFieldOf(m_pSqlField);
    if (!field) return;
    if (!field->IsMultiValued()) {
        if (!CalcCanBeSQL(field)) m_bEvalInMemory = 1;
        return;
    }
    COVSqlField* surrogate = nullptr;
    if (field->HasSurrogateField() && !field->GetSurrogateField(surrogate) && surrogate && surrogate->GetCalcQuery())
        m_bEvalInMemory = 1;
}

int COVBinOpNode::CanBeSQL() { return m_pLeft->CanBeSQL() && m_pRight->CanBeSQL(); }

void COVBinOpNode::SetSearchEvalNeeded() {
    m_pLeft->SetSearchEvalNeeded();
    m_pRight->SetSearchEvalNeeded();
    if (m_pLeft->m_bEvalInMemory || m_pRight->m_bEvalInMemory) m_bEvalInMemory = 1;
    // Days of a date and a date-time in a form the SQL text cannot compare by the day.
    if (GetDayForm() == kDayInMemory) m_bEvalInMemory = 1;
}

int COVBinOpNode::NextCaseVariant(std::string& prefix) {
    // Counting up in binary, lower case 0 and upper case 1, the first letter lowest: upper-case
    // letters before the first lower-case one turn lower, that one turns upper.
    std::vector<std::pair<size_t, size_t>> letters;  // offset and length of each cased character
    for (size_t at = 0; at < prefix.size(); at = ov::NextChar(prefix, at)) {
        const size_t length = ov::NextChar(prefix, at) - at;
        const std::string one = prefix.substr(at, length);
        if (ov::ToUpper(one) != ov::ToLower(one)) letters.emplace_back(at, length);
    }
    size_t firstLower = letters.size();
    for (size_t i = 0; i < letters.size(); ++i) {
        const std::string one = prefix.substr(letters[i].first, letters[i].second);
        if (one == ov::ToLower(one)) {
            firstLower = i;
            break;
        }
    }
    if (firstLower == letters.size()) return 0;
    std::string next;
    size_t copied = 0;
    for (size_t i = 0; i <= firstLower; ++i) {
        const auto [at, length] = letters[i];
        next += prefix.substr(copied, at - copied);
        const std::string one = prefix.substr(at, length);
        next += i == firstLower ? ov::ToUpper(one) : ov::ToLower(one);
        copied = at + length;
    }
    next += prefix.substr(copied);
    prefix = std::move(next);
    return 1;
}

int COVBinOpNode::EmptyTextTest() const {
    auto* constant = OVNodeAs<COVConstNode>(m_pRight.get());
    if (m_nOp < OVOP_LIKE || m_nOp > OVOP_GT || !OVNodeAs<COVFieldNode>(m_pLeft.get()) || !constant ||
        constant->GetConstType() != COVConstNode::kText || !constant->GetConstText().empty())
        return 0;
    return m_nOp == OVOP_NOTLIKE || m_nOp == OVOP_NE || m_nOp == OVOP_LT || m_nOp == OVOP_GT ? 2 : 1;
}

int COVUnOpNode::CanBeSQL() { return m_pOperand->CanBeSQL(); }

void COVUnOpNode::SetSearchEvalNeeded() {
    m_pOperand->SetSearchEvalNeeded();
    if (m_pOperand->m_bEvalInMemory) m_bEvalInMemory = 1;
}

int COVListNode::CanBeSQL() {
    for (const auto& item : m_items)
        if (!item->CanBeSQL()) return 0;
    return 1;
}

void COVListNode::SetSearchEvalNeeded() {
    for (const auto& item : m_items) {
        item->SetSearchEvalNeeded();
        if (item->m_bEvalInMemory) {
            m_bEvalInMemory = 1;
            return;
        }
    }
}

int COVFuncNode::CanBeSQL() { return m_nFuncId == kIfNull && m_pArgs->CanBeSQL(); }

void COVFuncNode::SetSearchEvalNeeded() {
    if (m_nFuncId == kIfNull) {
        m_pArgs->SetSearchEvalNeeded();
        m_bEvalInMemory = m_pArgs->m_bEvalInMemory;
    } else if (IsLookup()) {
        for (size_t i = 0; i < m_pArgs->GetCount(); ++i)
            if (!m_pArgs->GetItem(i)->IsConstant()) m_bEvalInMemory = 1;
    } else {
        m_bEvalInMemory = 1;
    }
}

// --- Literal values ----------------------------------------------------------------------------

std::string OVSearchLiteralValue(const std::string& constant) {
    const bool escapesWildcards =
        constant.find("\\*") != std::string::npos || constant.find("\\?") != std::string::npos;
    std::string value;
    value.reserve(constant.size());
    for (size_t i = 0; i < constant.size(); ++i) {
        const char next = i + 1 < constant.size() ? constant[i + 1] : '\0';
        if (constant[i] == '\\' && (next == '*' || next == '?' || (escapesWildcards && next == '\\'))) ++i;
        value += constant[i];
    }
    return value;
}
