/*
 * Turns one field of an SQL object into text for statements and searches, reading its attributes
 * from the definition. A value goes through ValueToPhys, which either binds it or writes it as a
 * checked and quoted literal. A search is kept as query-by-example text and expression text; a
 * form that is lacking is generated through a COVQuery, whose nodes write back through AddQBE.
 * Dependencies run both ways: the backward ones are read from the definition and the parsed
 * calculation, and AddForwardDep follows them to record a dependent along the whole chain. Related
 * fields are found by name in the owning SQL object.
 */
#include "datamgr/sql/sql_field.h"

#include <algorithm>
#include <cstring>

#include "common/datum.h"
#include "common/date_value.h"
#include "common/locale.h"
#include "common/number_value.h"
#include "common/string_utils.h"
#include "datamgr/model/data_source.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/table_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_style.h"
#include "datamgr/sql/sql_obj_shared.h"
#include "platform/core/text.h"

namespace {

constexpr const char* kTransCodeSuffix = ".TransCode";
using dmsqlobj::kTransValCalcSuffix;
using dmsqlobj::kTransValJoinSuffix;

// The test covers the whole text, so a single blank, letter or quote makes it false: "0145*" and
// "+33?" are plain, "01 45" and "1+2" are not.
bool IsPlainPhoneNumber(const std::string& text) {
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (ov::IsAsciiDigit(c) || c == '*' || c == '?' || (i == 0 && c == '+')) continue;
        return false;
    }
    return true;
}

}  // namespace

// Rewrites the text token by token and puts a blank after each, the last one included. A plain
// number is always changed; in other text only quoted tokens are, so operators and words between
// them stay as they are. With the prefix "+33", "0145" becomes "+330145* "; with "+1", "+14155"
// becomes "4155* ".
std::string OVNormalisePhoneSearch(const std::string& text, const std::string& countryPrefix) {
    const bool plain = IsPlainPhoneNumber(text);
    std::string result;
    std::string token;
    const char* cursor = text.c_str();
    for (GetNextToken(token, cursor); !token.empty(); GetNextToken(token, cursor)) {
        const char quote = token[0] == '\'' || token[0] == '"' ? token[0] : 0;
        if (plain || quote) {
            if (quote) DelQuotes(token, quote);
            // A leading \? keeps the country prefix off and is itself removed. It is met only
            // inside quotes, since a backslash already makes the text not plain.
            if (token.compare(0, 2, "\\?") == 0) {
                token.erase(0, 2);
            } else if (token.compare(0, 1, "+") != 0) {
                // The prefix "+1" is not added because the next step would strip it again: numbers
                // under that code are searched without it.
                if (countryPrefix != "+1") token = countryPrefix + token;
            }
            if (token.compare(0, 2, "+1") == 0) token.erase(0, 2);
            // The star leaves the end of the number open. A token emptied by the steps above
            // becomes "*" alone.
            if (token.empty() || token.back() != '*') token += '*';
            if (quote) AddQuotes(token, quote);
        }
        result += token;
        result += ' ';
    }
    return result;
}

// The read-only state is copied here, so a later change of the definition does not reach it. The
// other attributes are read through m_pDef at each call, which needs a definition to be there.
COVSqlField::COVSqlField(COVSqlFieldDef* def, COVSqlObj* owner)
    : m_bReadOnly(def && def->m_bReadOnly ? 1 : 0), m_pDef(def), m_pSqlObj(owner) {}

COVSqlField::~COVSqlField() = default;

// --- The definition's attributes ---------------------------------------------------------------

const std::string& COVSqlField::GetCalcExpr() const { return m_pDef->m_calcExpr; }
const std::string& COVSqlField::GetCurrCodeField() const { return m_pDef->m_currCodeField; }
const std::string& COVSqlField::GetDisplayFormat() const { return m_pDef->m_displayFormat; }
const std::string& COVSqlField::GetExchDateField() const { return m_pDef->m_exchDateField; }
const std::string& COVSqlField::GetParentName() const { return m_pDef->m_parentName; }
const std::string& COVSqlField::GetSurrogateName() const { return m_pDef->m_surrogateName; }
const std::string& COVSqlField::GetTransType() const { return m_pDef->m_transType; }
int COVSqlField::GetScale() const { return m_pDef->m_scale; }
// Digits for a number; for other types, dates included, it is the definition's text length.
int COVSqlField::GetPrecision() const {
    return IsNumberBased() ? m_pDef->m_precision : m_pDef->GetTextLength();
}
const ov::RuntimeClass* COVSqlField::GetDatumClass() const { return m_pDef->GetDatumClass(); }
std::unique_ptr<COVDatum> COVSqlField::GetDatum() const { return m_pDef->GetDatum(); }

int COVSqlField::IsHidden() const { return m_pDef->m_bHidden; }
int COVSqlField::HasPickList() const { return m_pDef->m_pickListName.empty() ? 0 : 1; }
// A surrogate is known by the parent it names. The other direction, whether this field has a
// surrogate, is HasSurrogateField.
int COVSqlField::IsSurrogateField() const { return m_pDef->m_parentName.empty() ? 0 : 1; }
int COVSqlField::IsCurrency() const { return GetDataType() == DTYPE_CURRENCY; }
int COVSqlField::IsDateBased() const { return m_pDef->IsDateBased(); }
int COVSqlField::IsNumberBased() const { return m_pDef->IsNumberBased(); }
int COVSqlField::IsTextBased() const { return m_pDef->IsTextBased(); }
int COVSqlField::NeedsQuotes() const { return IsTextBased() || IsDateBased(); }

// --- Dependencies ----------------------------------------------------------------------------

uint16_t COVSqlField::RelatedField(const std::string& name, COVSqlField*& field) {
    // An empty name is no error: the status is 0 and field stays null, so callers must test the
    // pointer as well as the status.
    field = nullptr;
    if (name.empty()) return 0;
    if (uint16_t status = m_pSqlObj->GetSqlField(name, field)) {
        SetErrorMsg(status, nullptr, m_pSqlObj);
        return status;
    }
    return 0;
}

// Counts m_nBackwardDepStep down through the sources: 3 is the currency code field, 2 the exchange
// date field, 1 the fields of the calculation, 0 the end. A field that is not a currency starts at
// 1. The position lives in the field itself, so only one enumeration of it can run at a time.
int COVSqlField::EnumBackwardDeps(int restart, std::string& name, COVSqlField*& field) {
    field = nullptr;
    name.clear();
    if (restart) {
        m_nBackwardDepStep = IsCurrency() ? 3 : 1;
        m_bCalcEnumStarted = 0;
    }
    while (m_nBackwardDepStep > 1) {
        const std::string& named = m_nBackwardDepStep == 3 ? GetCurrCodeField() : GetExchDateField();
        // Lowered before the lookup, so that the next call goes on with the following source
        // whether or not this one gave a field. A name the SQL object does not have is passed over
        // without an error.
        --m_nBackwardDepStep;
        if (!named.empty() && m_pSqlObj->IsSqlField(named, field)) {
            name = named;
            return 1;
        }
    }
    if (m_nBackwardDepStep == 1 && m_pCalcQuery) {
        COVQueryField* queryField = nullptr;
        int insideExistsOnly = 0;
        // The query is restarted only on the first visit of an enumeration; later calls carry on
        // behind the field returned last. Query fields of another class than COVSqlField are
        // skipped.
        int restartQuery = m_bCalcEnumStarted ? 0 : 1;
        m_bCalcEnumStarted = 1;
        while (m_pCalcQuery->EnumSqlFields(restartQuery, name, queryField, insideExistsOnly)) {
            restartQuery = 0;
            field = dynamic_cast<COVSqlField*>(queryField);
            if (field) return 1;
        }
    }
    m_nBackwardDepStep = 0;
    return 0;
}

// Gathers the whole list before anything is done with it. AddForwardDep recurses over the result,
// and a chain that leads back to this field would otherwise disturb the enumeration under way.
std::vector<COVSqlField*> COVSqlField::BackwardDeps() {
    std::vector<COVSqlField*> deps;
    std::string name;
    COVSqlField* field = nullptr;
    for (int more = EnumBackwardDeps(1, name, field); more; more = EnumBackwardDeps(0, name, field))
        deps.push_back(field);
    return deps;
}

int COVSqlField::EnumBwdDepMvgNames(int restart, std::string& name) {
    if (!m_pCalcQuery) {
        name.clear();
        return 0;
    }
    return m_pCalcQuery->EnumMvgNames(restart, name);
}

// Records that dependent is calculated from this field, directly or through others. The list keeps
// its direct entries in front, m_nDirectForwardDeps of them, so each insertion at the front must
// raise that count. If A uses B and B uses C, B gets A as direct and C gets A behind its direct
// entries.
uint16_t COVSqlField::AddForwardDep(COVSqlField* dependent, int direct) {
    if (!dependent) return 0;
    if (dependent == this) return Fail(OVMSG_FIELD_DEPENDENCY_CYCLE, {GetFieldName(), GetFieldName()});
    auto known = std::find(m_arrForwardDeps.begin(), m_arrForwardDeps.end(), dependent);
    if (known != m_arrForwardDeps.end()) {
        // Recorded before, with every field behind this one: only a direct entry moves up.
        const bool wasDirect = known - m_arrForwardDeps.begin() < m_nDirectForwardDeps;
        if (direct && !wasDirect) {
            m_arrForwardDeps.erase(known);
            m_arrForwardDeps.insert(m_arrForwardDeps.begin(), dependent);
            ++m_nDirectForwardDeps;
        }
        return 0;
    }
    if (direct) {
        m_arrForwardDeps.insert(m_arrForwardDeps.begin(), dependent);
        ++m_nDirectForwardDeps;
    } else {
        m_arrForwardDeps.push_back(dependent);
    }
    // What this field is made from also affects dependent, so each source records it as indirect,
    // and so on down the chain. Recursion ends at fields that know dependent already; meeting
    // dependent among the sources means a cycle.
    for (COVSqlField* source : BackwardDeps()) {
        if (source == dependent)
            return Fail(OVMSG_FIELD_DEPENDENCY_CYCLE, {source->GetFieldName(), GetFieldName(), dependent->GetFieldName()});
        if (uint16_t status = source->AddForwardDep(dependent, 0)) {
            SetErrorMsg(status, nullptr, source);
            return status;
        }
    }
    return 0;
}

// The position belongs to the caller, so several enumerations of one field can run side by side,
// unlike EnumBackwardDeps. With directOnly the walk stops at the end of the leading direct
// entries.
int COVSqlField::EnumForwardDeps(int restart, int directOnly, COVSqlField*& field, int& position) {
    if (restart) position = 0;
    const int end = directOnly ? m_nDirectForwardDeps : static_cast<int>(m_arrForwardDeps.size());
    if (position < 0 || position >= end) {
        field = nullptr;
        return 0;
    }
    field = m_arrForwardDeps[static_cast<size_t>(position++)];
    return 1;
}

// Must run before the dependencies are asked for: without m_pCalcQuery the backward enumeration
// gives no fields of the calculation, and EnumBwdDepMvgNames gives nothing.
uint16_t COVSqlField::ParseCalcExpr() {
    m_pCalcQuery = m_pSqlObj->NewQuery();
    if (uint16_t status = m_pCalcQuery->Parse(GetCalcExpr())) {
        SetErrorMsg(status, nullptr, m_pCalcQuery.get());
        return status;
    }
    return 0;
}

// --- Search specification ------------------------------------------------------------------

void COVSqlField::SearchSpecChanged() {
    m_pSqlObj->m_bFieldSpecsChanged = 1;
    m_pSqlObj->m_bCursorInvalid = 1;
}

// A phone field stores the same normalised text in both forms, so nothing is ever derived for it.
// Any other field keeps the form it was given and clears the other, which GetSearchSpec can then
// generate anew from the new text.
void COVSqlField::SetSearchSpec(const std::string& text, int exprForm) {
    if (GetDataType() == DTYPE_PHONE) {
        if (text.empty()) {
            if (m_strQBESpec.empty() && m_strExprSpec.empty()) return;
            m_strQBESpec.clear();
            m_strExprSpec.clear();
            SearchSpecChanged();
            return;
        }
        std::string prefix;
        if (g_pLocale) prefix = g_pLocale->GetDefaultFormat(OVFMT_COUNTRY);
        const std::string normalised = OVNormalisePhoneSearch(text, prefix);
        const bool changed = m_strExprSpec != normalised || m_strQBESpec != normalised;
        m_strExprSpec = normalised;
        m_strQBESpec = normalised;
        if (changed) SearchSpecChanged();
        return;
    }
    std::string& chosen = exprForm ? m_strExprSpec : m_strQBESpec;
    std::string& other = exprForm ? m_strQBESpec : m_strExprSpec;
    // A text left in the other form counts as a change even when the chosen text is the same, also
    // when it was only derived from it.
    bool changed = !other.empty();
    other.clear();
    if (chosen != text) {
        chosen = text;
        changed = true;
    }
    if (changed) SearchSpecChanged();
}

// A derived text is stored in the member, so the conversion runs once until the search is set
// again. The const form below never derives and may give an empty text although the other form is
// set.
const std::string& COVSqlField::GetSearchSpec(int exprForm, int derive) {
    if (m_strQBESpec.empty() && m_strExprSpec.empty()) return m_strQBESpec;
    std::string& asked = exprForm ? m_strExprSpec : m_strQBESpec;
    if (asked.empty() && derive) GenerateSearchSpec(exprForm);
    return asked;
}

std::string COVSqlField::GetSearchSpec(int exprForm) const { return exprForm ? m_strExprSpec : m_strQBESpec; }

void COVSqlField::GenerateSearchSpec(int exprForm) {
    std::string& asked = exprForm ? m_strExprSpec : m_strQBESpec;
    const std::string& other = exprForm ? m_strQBESpec : m_strExprSpec;
    std::unique_ptr<COVQuery> query = m_pSqlObj->NewQuery();
    // AddQBE appends to the asked form, which is therefore emptied first. The copy is the
    // fallback: when the text cannot be read or generated, the asked form gets the other form's
    // text unchanged.
    const std::string kept = other;
    asked.clear();
    if (query->AddSearchSpec(this) || query->GenerateQBE(exprForm)) asked = kept;
}

// Adds the text of one node to the search text chosen by exprForm, joined with AND to what is
// there. Operands write to that same member, so a node with operands sets the text aside, lets
// each operand write into an empty member, and then puts the parts together.
uint16_t COVSqlField::AddQBE(COVQueryNode* node, int exprForm) {
    if (!node) return 0;
    std::string& target = exprForm ? m_strExprSpec : m_strQBESpec;
    COVQuery& query = node->GetQuery();
    if (auto* unary = OVNodeAs<COVUnOpNode>(node)) {
        // With " = 5" present and NOT over a comparison that writes " > 3", the result is " = 5
        // AND NOT ( > 3)".
        std::string taken = target;
        if (!taken.empty()) taken += " AND";
        target.clear();
        taken += ' ';
        const int op = unary->GetOp();
        if (op == OVOP_NOT) taken += "NOT (";
        if (op == OVOP_EXISTS) taken += "EXISTS (";
        if (op == OVOP_ISNULL) taken += COVSqlStyle::kIsNull;
        if (op == OVOP_ISNOTNULL) taken += COVSqlStyle::kIsNotNull;
        uint16_t status = unary->GetOperand() ? unary->GetOperand()->GenerateQBE(exprForm) : 0;
        taken += target;
        if (op == OVOP_NOT || op == OVOP_EXISTS) taken += ')';
        target = taken;
        return status;
    }
    auto* binary = OVNodeAs<COVBinOpNode>(node);
    if (!binary) return 0;
    std::string previous = target;
    if (!previous.empty()) previous += " AND ";
    if (binary->GetOp() == OVOP_OR) {
        // Parentheses are needed only when this OR stands under an AND whose other side is on the
        // same field, for then both end up in one text, where AND would bind tighter than OR. An
        // AND with another field leaves this text on its own.
        bool parens = false;
        if (auto* parent = OVNodeAs<COVBinOpNode>(binary->GetParent()); parent && parent->GetOp() == OVOP_AND) {
            COVQueryNode* other = parent->GetLeft() == binary ? parent->GetRight() : parent->GetLeft();
            std::string name;
            parens = other && other->GetFieldName(name) && name == GetFieldName();
        }
        std::string sides[2];
        COVQueryNode* operands[2] = {binary->GetLeft(), binary->GetRight()};
        for (int i = 0; i < 2; ++i) {
            // Emptied for each side, so that the second operand does not join itself to the first
            // with AND.
            target.clear();
            if (uint16_t status = operands[i]->GenerateQBE(exprForm)) {
                target = previous;
                return status;
            }
            sides[i] = target;
        }
        target = previous + (parens ? "(" : "") + sides[0] + " OR " + sides[1] + (parens ? ")" : "");
        return 0;
    }
    // A comparison: the value in query-by-example form, in the field's format for expressions.
    const int wasRequired = query.GetQueryTextFormatRequired();
    const uint16_t wasType = query.GetCurrentFieldDataType();
    const std::string wasFormat = query.GetCurrentFieldFormatString();
    if (exprForm) {
        query.SetQueryTextFormatRequired(1);
        query.SetCurrentFieldDataType(GetDataType());
        query.SetCurrentFieldFormatString(GetDisplayFormat());
    }
    std::string value;
    uint16_t status = binary->GetRight() ? binary->GetRight()->GetText(value, nullptr, 0, 0, kQuoteAuto, 0, 1) : 0;
    // Put back before the status is tested, so that a failing value does not leave the query with
    // this field's type and format.
    query.SetQueryTextFormatRequired(wasRequired);
    query.SetCurrentFieldDataType(wasType);
    query.SetCurrentFieldFormatString(wasFormat);
    if (status) return status;
    const int op = binary->GetOp();
    // An equality on a boolean is written as the bare letter Y or N, without an operator.
    if (GetDataType() == DTYPE_BOOL && op == OVOP_EQ && (value == "Y" || value == "N")) {
        target = previous + value;
        return 0;
    }
    std::string opText = " ";
    if (binary->IsCaseInsensitive()) opText += '~';
    switch (op) {
        case OVOP_LIKE: opText += "LIKE "; break;
        case OVOP_NOTLIKE: opText += "NOT LIKE "; break;
        case OVOP_SOUNDSLIKE: opText += "SOUNDSLIKE "; break;
        case OVOP_EQ: opText += "= "; break;
        case OVOP_NE: opText += "<> "; break;
        case OVOP_LE: opText += "<= "; break;
        case OVOP_LT: opText += "< "; break;
        case OVOP_GE: opText += ">="; break;
        case OVOP_GT: opText += "> "; break;
        default: break;
    }
    target = previous + opText + value;
    return 0;
}

// --- SQL text --------------------------------------------------------------------------------

uint16_t COVSqlField::GetQualName(std::string& name) { return m_pSqlObj->GetQualName(this, name); }

// Appends the column for a select list, inside the style's date conversion when one applies. The
// style may need the name twice: open, name, middle, and, if it has an end part, name and end. The
// conversion is left out when it is optional and the SQL object uses the internal date format. A
// failing qualified name leaves the statement untouched.
uint16_t COVSqlField::AddSelectColName(std::string& statement, int qualified) {
    std::string name;
    if (!qualified) {
        name = GetColName();
    } else if (uint16_t status = GetQualName(name)) {
        return status;
    }
    const COVSqlStyle& style = m_pSqlObj->GetStyle();
    const bool convert = IsDateBased() && style.m_pszSelectDateOpen &&
                         !(style.m_bDateConversionOptional && m_pSqlObj->UseIntDateTimeFmt());
    if (!convert) {
        statement += name;
        return 0;
    }
    statement += style.m_pszSelectDateOpen;
    statement += name;
    statement += style.m_pszSelectDateMiddle;
    if (style.m_pszSelectDateEnd) {
        statement += name;
        statement += style.m_pszSelectDateEnd;
    }
    return 0;
}

// Checks a literal by reading it into a datum and writes back the datum's own text. A date or time
// must have passed PhysValueForm first, since it is read as a full date-time. Values of other
// types, such as text, come back unchanged.
uint16_t COVSqlField::CanonicalLiteral(std::string& value) {
    std::unique_ptr<COVDatum> typed;
    if (IsDateBased()) {
        // Dates and times carry their default time or date by now: read as date-times.
        typed = std::make_unique<COVDateTime>();
    } else if (IsNumberBased()) {
        // The number reader takes what it can of a text; a literal must be all number.
        if (!OVIsDecimalText(value)) return Fail(OVMSG_DATUM_BAD_VALUE);
        typed = GetDatum();
    }
    if (!typed) return 0;
    if (uint16_t status = typed->SetAsString(value.c_str())) {
        SetErrorMsg(status, nullptr, typed.get());
        if (!GetErrorCode()) SetErrorMsg(status);
        return status;
    }
    typed->GetAsString(value);
    return 0;
}

// Replaces value by what goes into the statement: the null word, a placeholder, or a literal. The
// order matters for a literal: the form is completed, then checked, then quoted, and the date
// wrapper goes round the quotes last.
uint16_t COVSqlField::ValueToPhys(std::string& value, BindVarsPtr& binds, int queryValue, int bind) {
    COVSqlObj& obj = *m_pSqlObj;
    const COVSqlStyle& style = obj.GetStyle();
    // Texts that stand for columns are written as they are; values go in as literals with them.
    if (!obj.m_mapQueryFields.empty()) bind = 0;
    const bool quoted = !bind && NeedsQuotes();
    // Null returns here, so it is neither quoted nor wrapped as a date. An empty value that is
    // bound for a write goes on and is bound like others.
    if (value.empty() && (queryValue || !bind)) {
        value = COVSqlStyle::kNull;
        return 0;
    }
    if (bind) {
        // Placeholders are numbered from 1 in the order of binding: with two values bound already,
        // this one gets number 3. The count has to be read before BindValue adds the value.
        const std::string placeholder = obj.BindVarString((binds ? binds->GetNumBindVars() : 0) + 1);
        if (uint16_t status = BindValue(value, binds, queryValue, placeholder)) return status;
        value = placeholder;
    } else {
        PhysValueForm(value, queryValue);
        if (uint16_t status = CanonicalLiteral(value)) return status;
        if (quoted) OVSqlQuoteLiteral(value);
    }
    // The wrapper goes round a placeholder as well as a literal. Where the style makes it
    // optional, the internal date format drops it for written values only; a query value keeps it.
    if (IsDateBased() && style.m_pszDateValueOpen &&
        !(style.m_bDateConversionOptional && !queryValue && obj.UseIntDateTimeFmt()))
        value = style.m_pszDateValueOpen + value + style.m_pszDateValueClose;
    return 0;
}

// Completes a date or time to a full date-time: a time gets the default date in front, a date the
// default time behind. A date-time counts as lacking its time when it has as many characters as
// the default date.
void COVSqlField::PhysValueForm(std::string& value, int queryValue) {
    if (value.empty()) return;
    const uint16_t type = GetDataType();
    if (type == DTYPE_TIME) {
        value = std::string(COVSqlStyle::kDefaultDate) + COVSqlStyle::kDateTimeSeparator + value;
    } else if (type == DTYPE_DATE ||
               (type == DTYPE_DATETIME && ov::CharCount(value) == std::strlen(COVSqlStyle::kDefaultDate))) {
        value += COVSqlStyle::kDateTimeSeparator;
        value += COVSqlStyle::kDefaultTime;
    } else if (!queryValue && m_pSqlObj->GetStyle().m_bCanonicalNumbers &&
               (type == DTYPE_INTEGER || type == DTYPE_CURRENCY)) {
        // Only values to be written are brought to the number's own text. One that the datum does
        // not accept stays as it was; for a literal, CanonicalLiteral then reports it.
        if (std::unique_ptr<COVDatum> typed = GetDatum(); typed && !typed->SetAsString(value.c_str()))
            typed->GetAsString(value);
    }
}

// The completed value goes to the SQL object together with its placeholder; ValueToPhys then
// overwrites value with the placeholder text.
uint16_t COVSqlField::BindValue(std::string& value, BindVarsPtr& binds, int queryValue, const std::string& placeholder) {
    PhysValueForm(value, queryValue);
    if (uint16_t status = m_pSqlObj->AddBindVarValue(value, binds, this, placeholder, queryValue)) {
        SetErrorMsg(status, nullptr, m_pSqlObj);
        return status;
    }
    return 0;
}

// --- Related fields ------------------------------------------------------------------------

uint16_t COVSqlField::GetSurrogateField(COVSqlField*& field) { return RelatedField(GetSurrogateName(), field); }

// The partner is found by suffix: for a field X it is "X.TransCode". A field that is no
// translation code gives a null field with status 0, while a partner that cannot be found is an
// error. The next two work alike.
uint16_t COVSqlField::GetTransCodeField(COVSqlField*& field) {
    field = nullptr;
    return IsTransCodeField() ? RelatedField(GetFieldName() + kTransCodeSuffix, field) : 0;
}

uint16_t COVSqlField::GetTransValCalcField(COVSqlField*& field) {
    field = nullptr;
    return IsTransCodeField() ? RelatedField(GetFieldName() + kTransValCalcSuffix, field) : 0;
}

uint16_t COVSqlField::GetTransValJoinField(COVSqlField*& field) {
    field = nullptr;
    return IsTransCodeField() ? RelatedField(GetFieldName() + kTransValJoinSuffix, field) : 0;
}

// While visibility is switched off on the SQL object, a surrogate counts only for a field reached
// through a multi-value link other than the component's visibility link. A field whose table name
// is no such link then has none.
int COVSqlField::HasSurrogateField() const {
    if (GetSurrogateName().empty()) return 0;
    if (!m_pSqlObj->m_bMVGVisibilityOff) return 1;
    COVMVLinkDef* link = nullptr;
    const COVSqlBCDef* def = m_pSqlObj->GetBCDef();
    return def && def->GetMVLinkDef(m_pDef->m_tableName, link) && link->m_name != def->m_visMVLink ? 1 : 0;
}

int COVSqlField::HasDenormCol(const std::string& table, std::string& column) const {
    if (IsMultiValued()) return 0;
    const COVSqlBCDef* def = m_pSqlObj->GetBCDef();
    COVTableDef* tableDef = nullptr;
    if (!def || !def->m_pDefStore || !def->m_pDefStore->GetTableDef(table, tableDef)) return 0;
    // The table name of a field may be an alias, so it is turned into the physical name before the
    // table definition is asked.
    std::string ownTable;
    m_pSqlObj->PhysNameFromAlias(m_pDef->m_tableName, ownTable);
    return tableDef->HasDenormCol(GetColName(), ownTable, column);
}

// Gives the copy of this field's column held in an intersection table, or the field itself when
// there is none. The current link comes first: if it has an intersection table, the visibility
// link is not looked at, even when no copy was found. For a link L and a copy in column C, the
// field looked for is "L.C".
uint16_t COVSqlField::GetActiveDenorm(COVSqlField*& field) {
    field = this;
    std::string column;
    COVLinkDef* link = nullptr;
    if (m_pSqlObj->GetCurLinkDef(link) && !link->m_interTable.empty()) {
        if (HasDenormCol(link->m_interTable, column)) {
            COVSqlField* copy = nullptr;
            if (m_pSqlObj->IsSqlField(link->m_name + "." + column, copy)) field = copy;
        }
        return 0;
    }
    COVMVLinkDef* visLink = nullptr;
    if (uint16_t status = m_pSqlObj->GetMvgVisMVLinkDef(visLink)) {
        SetErrorMsg(status, nullptr, m_pSqlObj);
        return status;
    }
    if (visLink && visLink->m_pDestLinkDef && !visLink->m_pDestLinkDef->m_interTable.empty() &&
        HasDenormCol(visLink->m_pDestLinkDef->m_interTable, column)) {
        COVSqlField* copy = nullptr;
        if (m_pSqlObj->IsSqlField(visLink->m_name + "." + column, copy)) field = copy;
    }
    return 0;
}

// --- Case and access ---------------------------------------------------------------------------

int COVSqlField::IsCaseInsensitive() const {
    // Only the three text types can be case-insensitive. With m_bSwitch26 set the data source's
    // rule holds, otherwise its opposite; without a data source the rule counts as 1, so a field
    // with the switch clear gives 0.
    const uint16_t type = GetDataType();
    if (type != DTYPE_TEXT && type != DTYPE_NOTE && type != DTYPE_MLTEXT) return 0;
    const COVDataSource* source = m_pSqlObj->GetDataSource();
    const int sourceRule = source ? source->m_bCaseInsensitive : 1;
    return m_pDef->m_bSwitch26 ? sourceRule : !sourceRule;
}

namespace {

// Settles the text case of a multi-valued field from its destination field, once.
void SettleCase(COVSqlFieldDef& def) {
    if (!def.m_bMultiValued || def.m_bCaseResolved) return;
    // Marked before the lookup, so a link or destination that cannot be found is not searched
    // again and the definition keeps its own case. The result is written to the definition, where
    // other fields made from it see it too.
    def.m_bCaseResolved = 1;
    COVSqlBCDef* owner = def.m_pBCDef;
    COVMVLinkDef* link = nullptr;
    COVSqlBCDef* dest = nullptr;
    COVSqlFieldDef* destField = nullptr;
    if (owner && owner->m_pDefStore && owner->GetMVLinkDef(def.m_tableName, link) &&
        owner->m_pDefStore->FindSqlBCDef(link->m_destBusComp, dest) && dest->GetSqlFieldDef(def.m_colName, destField))
        def.m_textCase = destField->m_textCase;
}

}  // namespace

int COVSqlField::IsUpperCase() const {
    SettleCase(*m_pDef);
    return m_pDef->m_textCase == 1;
}

int COVSqlField::IsLowerCase() const {
    SettleCase(*m_pDef);
    return m_pDef->m_textCase == 2;
}

int COVSqlField::IsFirstUpperCase() const {
    SettleCase(*m_pDef);
    return m_pDef->m_textCase == 3;
}

int COVSqlField::IsReadOnly() const {
    // A multi-valued field is read-only also when its link forbids inserts and updates; the
    // definitions do not carry those two switches of multi-value links yet.
    return m_bReadOnly;
}

std::string COVSqlField::GetErrorName() const { return m_strErrorName.empty() ? GetFieldName() : m_strErrorName; }

// --- COVQueryField -----------------------------------------------------------------------------

const std::string& COVSqlField::GetName() const { return GetFieldName(); }
uint16_t COVSqlField::GetDataType() const { return m_pDef->m_dataType; }
std::string COVSqlField::GetFormatString() const { return GetDisplayFormat(); }
std::string COVSqlField::GetTableName() const { return m_pDef->m_tableName; }
// For a multi-valued field the definition's table name holds the name of its link.
std::string COVSqlField::GetMvLinkName() const { return IsMultiValued() ? m_pDef->m_tableName : std::string(); }

// The table of the field the link starts from, on this component's side. It is empty for a
// single-valued field, an unknown link, or a source field the SQL object does not have.
std::string COVSqlField::GetMvLinkSourceTable() const {
    COVMVLinkDef* link = nullptr;
    const COVSqlBCDef* def = m_pSqlObj->GetBCDef();
    COVSqlField* source = nullptr;
    if (!IsMultiValued() || !def || !def->GetMVLinkDef(m_pDef->m_tableName, link)) return {};
    return m_pSqlObj->IsSqlField(link->m_sourceField, source) ? source->GetTableName() : std::string();
}

// The COVQueryField forms have no status to return: a failed lookup and a missing field both give
// null.
COVQueryField* COVSqlField::GetSurrogateField() {
    COVSqlField* field = nullptr;
    return HasSurrogateField() && !GetSurrogateField(field) ? field : nullptr;
}

COVQueryField* COVSqlField::GetTransValJoinField() {
    COVSqlField* field = nullptr;
    return GetTransValJoinField(field) ? nullptr : field;
}

// Here null means that there is no copy, where the other form gives the field itself.
COVQueryField* COVSqlField::GetActiveDenorm() {
    COVSqlField* field = nullptr;
    if (GetActiveDenorm(field) || field == this) return nullptr;
    return field;
}

// Cuts a date-time at its first blank: "2024-01-31 08:15:00" gives "2024-01-31" for a date and
// "08:15:00" for a time. Other types, and texts with no blank or a leading one, come back whole.
// The result points into value's characters and must not outlive them.
std::string_view OVDateTimePart(uint16_t type, std::string_view value) {
    if (value.empty() || (type != DTYPE_DATE && type != DTYPE_TIME)) return value;
    const size_t blank = value.find(' ');
    if (blank == std::string_view::npos || blank == 0) return value;
    return type == DTYPE_DATE ? value.substr(0, blank) : value.substr(blank + 1);
}
