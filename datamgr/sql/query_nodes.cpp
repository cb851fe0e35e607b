// The node classes of COVQuery's trees.
#include "datamgr/sql/query.h"
#include "datamgr/sql/query_shared.h"

#include <algorithm>

#include "common/date_value.h"
#include "common/number_value.h"
#include "common/string_utils.h"
#include "platform/core/text.h"

OV_IMPLEMENT_DYNAMIC(COVQueryNode, COVObject)
OV_IMPLEMENT_DYNAMIC(COVNameNode, COVQueryNode)
OV_IMPLEMENT_DYNAMIC(COVConstNode, COVQueryNode)
OV_IMPLEMENT_DYNAMIC(COVFieldNode, COVQueryNode)
OV_IMPLEMENT_DYNAMIC(COVBinOpNode, COVQueryNode)
OV_IMPLEMENT_DYNAMIC(COVUnOpNode, COVQueryNode)
OV_IMPLEMENT_DYNAMIC(COVListNode, COVQueryNode)
OV_IMPLEMENT_DYNAMIC(COVFuncNode, COVQueryNode)

namespace {

using dmquery::IsTextLike;
using dmquery::IsDateLike;
// A range test: it holds only while the arithmetic operators have adjacent numbers from OVOP_ADD
// to OVOP_DIV.
int IsArithmetic(int op) { return op >= OVOP_ADD && op <= OVOP_DIV; }
int IsAdditive(int op) { return op == OVOP_ADD || op == OVOP_SUB; }
int IsMultiplicative(int op) { return op == OVOP_MUL || op == OVOP_DIV; }

// The id of the local text that stands for an operator. LIKE and NOT LIKE share one word, because
// COVBinOpNode::GetText writes the NOT itself; operators without a case, such as OVOP_DIV, take
// the default.
uint16_t OperatorWord(int op) {
    switch (op) {
        case OVOP_LIKE:
        case OVOP_NOTLIKE: return OVSTR_QUERY_LIKE;
        case OVOP_SOUNDSLIKE: return OVSTR_QUERY_SOUNDSLIKE;
        case OVOP_EQ: return 26233;
        case OVOP_NE: return 26240;
        case OVOP_LE: return 26236;
        case OVOP_LT: return 26237;
        case OVOP_GE: return 26234;
        case OVOP_GT: return 26235;
        case OVOP_AND: return OVSTR_QUERY_AND;
        case OVOP_OR: return OVSTR_QUERY_OR;
        case OVOP_ADD: return 26242;
        case OVOP_SUB: return OVSTR_QUERY_MINUS;
        case OVOP_MUL: return 26239;
        default: return 26232;
    }
}

// A text the lexer reads back as the same number: a number's canonical text, with or without a
// point at the end.
bool IsNumberText(const std::string& text) {
    // After an optional minus a digit must follow, so "-", ".5" and "inf" are refused before any
    // conversion.
    const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    if (first >= text.size() || !ov::IsAsciiDigit(text[first])) return false;
    COVNumber number;
    number.SetAsString(text.c_str());
    std::string canonical;
    number.GetAsString(canonical);
    // A text that reads as a number but is written in another way is refused, since reading it
    // back would change its characters. The point at the end is allowed because the lexer keeps it
    // for a number written with one.
    return canonical == text || canonical + "." == text;
}

// A name the lexer reads back as one bare word: a letter, "_", "?" or "\" first, then those
// or digits, and no keyword.
bool IsPlainWord(const COVObjectBase& texts, const std::string& name) {
    // Repeats the word classes the lexer uses in expression mode; a change there must be made here
    // too. A leading digit is refused because the lexer would start a literal with it.
    if (name.empty() || ov::IsAsciiDigit(name[0])) return false;
    for (char c : name)
        if (!ov::IsAsciiAlpha(c) && !ov::IsAsciiDigit(c) && c != '_' && c != '?' && c != '\\') return false;
    // The same eight texts that the lexer turns into keyword tokens. A name equal to one of them
    // must go into brackets.
    for (uint16_t id : {OVSTR_QUERY_AND, OVSTR_QUERY_OR, OVSTR_QUERY_NOT, OVSTR_QUERY_LIKE, OVSTR_QUERY_SOUNDSLIKE,
                        OVSTR_QUERY_EXISTS, OVSTR_QUERY_IS, OVSTR_QUERY_NULL})
        if (texts.IsLocalString(name.c_str(), id)) return false;
    return true;
}

// A field name as the lexer reads it back: in brackets, "]" doubled.
void AppendFieldRef(std::string& text, const std::string& name) { text += SearchFieldRef(name); }

// The name of a call or named value and the blank before its parentheses; a name that is no
// single bare word is written in brackets.
void AppendCallName(const COVObjectBase& texts, std::string& text, const std::string& name) {
    if (IsPlainWord(texts, name)) {
        text += name;
    } else {
        AppendFieldRef(text, name);
    }
    text += ' ';
}

// The field node a comparison tests (the left side first, as GetFieldName answers).
COVFieldNode* TestedField(COVQueryNode* node) {
    while (node) {
        if (auto* field = OVNodeAs<COVFieldNode>(node)) return field;
        if (auto* unary = OVNodeAs<COVUnOpNode>(node)) {
            node = unary->GetOperand();
        } else if (auto* binary = OVNodeAs<COVBinOpNode>(node)) {
            std::string name;
            // The left side is followed when it names any field, otherwise the right side, which
            // may still lead to none. The name itself is not needed.
            node = binary->GetLeft()->GetFieldName(name) ? binary->GetLeft() : binary->GetRight();
        } else {
            // Functions, lists and constants end the walk, so a field that is only a function's
            // argument is not found.
            return nullptr;
        }
    }
    return nullptr;
}

// Hands node to the field found by walking down from start through the left sides of operators
// and the operands of unary nodes.
uint16_t HandToField(COVQueryNode& node, COVQueryNode* start, int exprForm) {
    // Unlike TestedField, this does not try the right side. For ([A] + 1) > 5 it goes from the
    // plus to [A].
    COVQueryNode* walk = start;
    for (;;) {
        if (auto* unary = OVNodeAs<COVUnOpNode>(walk)) {
            walk = unary->GetOperand();
        } else if (auto* binary = OVNodeAs<COVBinOpNode>(walk)) {
            walk = binary->GetLeft();
        } else {
            break;
        }
    }
    COVQuery& query = node.GetQuery();
    if (auto* field = OVNodeAs<COVFieldNode>(walk)) {
        if (!field->GetSqlField()) return query.Fail(OVMSG_QUERY_UNKNOWN_FIELD, {field->GetName()});
        // The field gets the whole condition, not the field node the walk ended at: for [A] = 5, A
        // receives the "=" node.
        return field->GetSqlField()->AddQBE(&node, exprForm);
    }
    if (auto* constant = OVNodeAs<COVConstNode>(walk))
        return query.Fail(OVMSG_QUERY_UNKNOWN_FIELD, {constant->GetConstText()});
    // Another kind of node at the end of the walk, such as a function or a list, gives this status
    // without a message being set here.
    return 65535;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// COVQueryNode

COVQueryNode::COVQueryNode(COVQuery& query, int kind) : m_nKind(kind), m_pQuery(&query) {}

COVQueryNode::~COVQueryNode() = default;

// Sets the parent link and hands ownership straight back, so the caller must still store the
// result. Null passes through. Parent links matter later: COVBinOpNode::GetText looks at its
// parent to find a NOT.
std::unique_ptr<COVQueryNode> COVQueryNode::Adopt(std::unique_ptr<COVQueryNode> child) {
    if (child) child->SetParent(this);
    return child;
}

// Works on the owner's slot because a node cannot replace itself. Children of other classes stay
// in place and convert the names below them.
void COVQueryNode::ConvertName(std::unique_ptr<COVQueryNode>& slot) {
    if (!slot) return;
    if (auto* name = OVNodeAs<COVNameNode>(slot.get())) {
        // The new constant takes its copy of the word before the assignment destroys the name
        // node, so name must not be used after this line.
        slot = Adopt(std::make_unique<COVConstNode>(*m_pQuery, COVConstNode::kText, name->GetWord()));
        return;
    }
    slot->NamesToConstants();
}

uint16_t COVQueryNode::RefuseForm() { return m_pQuery->Fail(OVMSG_QUERY_CANNOT_COMPUTE); }

// The GetText methods of the node classes come here when sql is set; a class without its own SQL
// form refuses.
uint16_t COVQueryNode::GetSqlText(std::string&, int, int, int) { return RefuseForm(); }

// The defaults allow both forms; operators narrow the first answer by looking at their sides.
int COVQueryNode::CanBeQBE() { return 1; }
int COVQueryNode::CanBeSQL() { return 1; }
void COVQueryNode::FoldConstants() {}
// The pointer is cleared before the refusal, so a caller cannot go on with a value from an earlier
// call.
uint16_t COVQueryNode::Evaluate(COVDatum*& value, int, int) {
    value = nullptr;
    return RefuseForm();
}
// A node with nothing to hand over succeeds. The message is cleared so that status 0 does not come
// with an old error text.
uint16_t COVQueryNode::GenerateQBE(int) {
    ClearErrorMsg();
    return 0;
}
int COVQueryNode::GetFieldName(std::string&) {
    ClearErrorMsg();
    return 0;
}
uint16_t COVQueryNode::GetSimpleSearchFields(CStringArray&) {
    ClearErrorMsg();
    return 0;
}
int COVQueryNode::IsConstant() { return 0; }
int COVQueryNode::GetConstantString(std::string&) { return 0; }
void COVQueryNode::NamesToConstants() {}
// The overrides answer on a scale and not with yes or no: 2 for a field whose table is the one
// asked for, 1 for a mixed condition, 3 from IS NOT NULL and EXISTS, 0 for no use. Callers must
// compare values, not just test for nonzero.
int COVQueryNode::UsesTable(const std::string&) { return 0; }
uint16_t COVQueryNode::ResolveFields(int) {
    ClearErrorMsg();
    return 0;
}
void COVQueryNode::SetSearchEvalNeeded() {}

// ---------------------------------------------------------------------------------------------
// COVNameNode

COVNameNode::COVNameNode(COVQuery& query, std::string word) : COVQueryNode(query, kName), m_strText(std::move(word)) {}

// A bare word has no text or value of its own. The parent's NamesToConstants must have turned it
// into a constant before the tree is written or evaluated, otherwise both calls fail.
uint16_t COVNameNode::GetText(std::string&, COVBindVarArray*, int, int, int, int, int) {
    return m_pQuery->Fail(OVMSG_QUERY_NAME_NODE);
}

uint16_t COVNameNode::Evaluate(COVDatum*& value, int, int) {
    value = nullptr;
    return m_pQuery->Fail(OVMSG_QUERY_NAME_NODE);
}

// ---------------------------------------------------------------------------------------------
// COVConstNode

COVConstNode::COVConstNode(COVQuery& query, int constType, std::string text)
    : COVQueryNode(query, kConst), m_nConstType(constType), m_strText(std::move(text)) {}

// Tells whether the text holds a "*" or "?" that acts as a wildcard. Numbers, dates and named
// values are no patterns.
int COVConstNode::IsPattern() const {
    if (m_nConstType != kText) return 0;
    const std::string& t = m_strText;
    // Every backslash before the wildcard counts, not only those directly in front of it.
    size_t backslashes = 0;
    // In a\*b the star follows one backslash and is escaped; in a\\*b the count is 2, which is
    // even, so the star is a wildcard. In \a\* the count is also 2, and the result is 1. Testing i
    // == 0 first keeps t[i - 1] in range.
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\\') {
            ++backslashes;
        } else if ((t[i] == '*' || t[i] == '?') && (i == 0 || t[i - 1] != '\\' || backslashes % 2 == 0)) {
            return 1;
        }
    }
    return 0;
}

// Answers only for texts, so a plus between two numbers is not taken for joining texts. text is
// left alone when the answer is 0.
int COVConstNode::GetConstantString(std::string& text) {
    if (m_nConstType != kText) return 0;
    text = m_strText;
    return 1;
}

uint16_t COVConstNode::ResolveFields(int) {
    ClearErrorMsg();
    static constexpr uint16_t kPositionValues[] = {OVSTR_QUERY_POSITION_NAME, OVSTR_QUERY_POSITION_ID,
                                                   OVSTR_QUERY_LANGUAGE, OVSTR_QUERY_FUNCTIONAL_CURRENCY};
    // The test goes by the text alone, whatever the constant's type. A match marks the whole
    // query, not this node.
    for (uint16_t id : kPositionValues)
        if (IsLocalString(m_strText.c_str(), id)) m_pQuery->SetPositionDependent();
    return 0;
}

// A text constant is quoted outside QBE values without further tests. The rest decides for other
// types and for QBE values, where quotes are written only if the value would read back as
// something else.
int COVConstNode::NeedsQuotes(const std::string& value, int qbeValue) const {
    if (m_nConstType == kText && !qbeValue) return 1;
    const std::string upper = ov::ToUpper(value);
    static constexpr uint16_t kWords[] = {OVSTR_QUERY_AND, OVSTR_QUERY_EXISTS, OVSTR_QUERY_IS,  OVSTR_QUERY_LIKE,
                                          OVSTR_QUERY_NOT, OVSTR_QUERY_NULL,   OVSTR_QUERY_OR,  OVSTR_QUERY_SOUNDSLIKE};
    for (uint16_t id : kWords) {
        const std::string word = ov::ToUpper(GetLocalString(id));
        // A language may leave a word empty; without this an empty value would equal it, and two
        // blanks in a row would count as containing it.
        if (word.empty()) continue;
        // A keyword alone would read back as that keyword.
        if (upper == word) return 1;
        // Catches the word at the beginning, the next line in the middle. At the end, as in "a
        // or", the blank alone asks for quotes below.
        if (upper.compare(0, word.size() + 1, word + " ") == 0) return 1;
        if (upper.find(" " + word + " ") != std::string::npos) return 1;
    }
    // Quotes and "[" would start a quoted text or a field reference when read back.
    if (value.find_first_of(" =><(),~+'[") != std::string::npos) return 1;
    // A value that is also the name of a known field is quoted, so that the two stay apart in the
    // text.
    return m_pQuery->IsKnownFieldName(value);
}

// Works in stages: a named value is written as a call and returns at once; other constants may be
// put in display form, then get quotes by quoteMode, and the last test can still force quotes.
uint16_t COVConstNode::GetText(std::string& text, COVBindVarArray*, int sql, int likeContext, int quoteMode, int raw,
                                int qbeValue) {
    if (sql) return GetSqlText(text, likeContext, quoteMode, raw);
    if (m_nConstType == kNamedValue) {
        std::string name = m_strText;
        // With a rename map the condition is written for another component, so the text for the
        // parent's name gives way to the text for the component's own name.
        if (m_pQuery->GetRenameMap() && IsLocalString(name.c_str(), OVSTR_QUERY_PARENT_BUSCOMP_NAME))
            name = GetLocalString(OVSTR_QUERY_BUSCOMP_NAME);
        AppendCallName(*this, text, name);
        // A named value reads like a call without arguments: its name, a blank and "()".
        text += "()";
        return 0;
    }
    std::string value = m_strText;
    // Display form is for numbers, dates and times; texts stay as they are. If the stored text
    // cannot be read, value keeps the canonical text.
    if (m_pQuery->GetQueryTextFormatRequired() && m_nConstType != kText) {
        const uint16_t fieldType = m_pQuery->GetCurrentFieldDataType();
        const std::string& fieldFormat = m_pQuery->GetCurrentFieldFormatString();
        std::unique_ptr<COVDatum> typed = NewLiteral();
        // Type 0 marks a number, which makes ownFormat false: numbers are written in the default
        // display form. A date uses the field's format only if the field has exactly that type and
        // a format; on a date-time field it gets the default.
        const uint16_t ownType = m_nConstType == kNumber ? 0 : typed->GetDataType();
        if (typed->SetAsString(m_strText.c_str()) == 0) {
            const bool ownFormat = ownType && fieldType == ownType && !fieldFormat.empty();
            typed->GetAsFormattedString(value, ownFormat ? fieldFormat.c_str() : nullptr);
        }
    }
    // quoteMode comes from the node above: COVBinOpNode picks always or never by the type of the
    // field on the other side and otherwise leaves the choice to NeedsQuotes.
    bool quote = false;
    if (quoteMode == kQuoteAlways) {
        quote = true;
    } else if (quoteMode == kQuoteAuto) {
        quote = NeedsQuotes(value, qbeValue);
    } else {
        // Unquoted, a text that is no number would read back as a bare word, a date-time as a
        // date and a time.
        quote = (m_nConstType == kText && !IsNumberText(value)) || value.find(' ') != std::string::npos;
    }
    // A number beyond the range of numbers has the text "inf", which would read back as a word;
    // a number that overflows again stands for it.
    if (m_nConstType == kNumber && !m_pQuery->GetQueryTextFormatRequired() && (value == "inf" || value == "-inf")) {
        value = value[0] == '-' ? "-1e999" : "1e999";
        quote = false;
    }
    // Overrides even kQuoteNever. An empty value would vanish from the text, outer blanks would be
    // skipped when read back, and a double quote would start a quoted text.
    if (value.empty() || value.front() == ' ' || value.back() == ' ' || value.find('"') != std::string::npos)
        quote = true;
    if (quote) AddQuotes(value, '"');
    text += value;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// COVFieldNode

COVFieldNode::COVFieldNode(COVQuery& query, std::string fieldName, COVQueryField* field)
    : COVQueryNode(query, kField), m_strFieldName(std::move(fieldName)), m_pSqlField(field) {}

// With a rename map a field missing from it fails; its old name is not written, since it would
// mean nothing, or another field, in the new place.
uint16_t COVFieldNode::GetText(std::string& text, COVBindVarArray*, int sql, int likeContext, int quoteMode, int raw,
                                int) {
    if (sql) return GetSqlText(text, likeContext, quoteMode, raw);
    if (const auto* renameMap = m_pQuery->GetRenameMap()) {
        auto found = renameMap->find(m_strFieldName);
        // The name goes in as the fourth insert of the message, and the first three stay empty.
        if (found == renameMap->end()) return m_pQuery->Fail(OVMSG_QUERY_NO_RENAME, {"", "", "", m_strFieldName});
        AppendFieldRef(text, found->second);
        return 0;
    }
    AppendFieldRef(text, m_strFieldName);
    return 0;
}

int COVFieldNode::GetFieldName(std::string& name) {
    name = m_strFieldName;
    return 1;
}

// Adds at most one name. A field that is not resolved adds nothing and is no error, so this is of
// use only after ResolveFields.
uint16_t COVFieldNode::GetSimpleSearchFields(CStringArray& names) {
    COVQueryField* field = m_pSqlField;
    if (!field) return 0;
    // The surrogate comes first, so a multi-valued field that has one is still listed. Without one
    // it is left out, and only then does an active denormalized field stand in.
    if (COVQueryField* surrogate = field->GetSurrogateField()) {
        field = surrogate;
    } else if (field->IsMultiValued()) {
        return 0;
    } else if (COVQueryField* denorm = field->GetActiveDenorm()) {
        field = denorm;
    }
    // Applied last, to whichever field was chosen above, so a join field replaces a surrogate too.
    if (COVQueryField* join = field->GetTransValJoinField()) field = join;
    names.push_back(field->GetName());
    return 0;
}

// Answers 2 or 0, never 1 or 3. The surrogate replaces the field before both tests; the join
// field's table counts besides the field's own.
int COVFieldNode::UsesTable(const std::string& table) {
    COVQueryField* field = m_pSqlField;
    if (!field) return 0;
    if (COVQueryField* surrogate = field->GetSurrogateField()) field = surrogate;
    if (field->GetTableName() == table) return 2;
    COVQueryField* join = field->GetTransValJoinField();
    return join && join->GetTableName() == table ? 2 : 0;
}

// Looks the name up in a fixed order: the query's fields, the rename map, the two special names
// for the current field, then the field the node already has. A real field with a special name
// therefore wins over its special meaning.
uint16_t COVFieldNode::ResolveFields(int insideExists) {
    ClearErrorMsg();
    COVQueryField* current = m_pQuery->GetCurrentField();
    COVQueryField* found = m_pQuery->FindField(m_strFieldName);
    const auto* renameMap = m_pQuery->GetRenameMap();
    if (!found && !(renameMap && renameMap->count(m_strFieldName))) {
        if (current && (m_strFieldName == kQueryValueName || m_strFieldName == kQueryOldValueName)) {
            found = current;
        } else if (m_pSqlField) {
            // The node made for the current field keeps it when nothing else knows the name.
            found = m_pSqlField;
        } else {
            return m_pQuery->Fail(OVMSG_QUERY_UNKNOWN_FIELD, {m_strFieldName});
        }
    }
    // May store null: a name known only to the rename map passes without a field. Later steps must
    // allow for that, as GenerateQBE does by failing.
    m_pSqlField = found;
    // Enters the field under its own name when there is one, so a special name is recorded as the
    // current field's name and not as written.
    m_pQuery->EnterField(found ? found->GetName() : m_strFieldName, found, insideExists);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// COVBinOpNode

COVBinOpNode::COVBinOpNode(COVQuery& query, int op, std::unique_ptr<COVQueryNode> left,
                           std::unique_ptr<COVQueryNode> right, int caseInsensitive)
    : COVQueryNode(query, kBinOp), m_bCaseInsensitive(caseInsensitive), m_nOp(op) {
    // Ownership runs down through the two sides, while Adopt gives them plain pointers back up to
    // this node.
    m_pLeft = Adopt(std::move(left));
    m_pRight = Adopt(std::move(right));
}

// Writes one side with parentheses where the tree's grouping would be lost without them. Only the
// side's top operator matters, since deeper levels are handled when the side writes itself.
uint16_t COVBinOpNode::GetSideText(COVQueryNode& side, int isRight, std::string& text, int likeContext,
                                   int quoteMode, int qbeValue) {
    bool parens = false;
    if (auto* inner = OVNodeAs<COVBinOpNode>(&side)) {
        const int op = inner->m_nOp;
        // (a OR b) AND c and (1 + 2) * 3 need the parentheses; a AND b inside an OR does not,
        // since AND binds tighter. A left side of equal binding needs none either: (1 - 2) - 3 is
        // 1 - 2 - 3.
        parens = (m_nOp == OVOP_AND && op == OVOP_OR) || (IsMultiplicative(m_nOp) && IsAdditive(op));
        // A right side of the same binding keeps its grouping: 1 - (2 - 3) is not 1 - 2 - 3.
        if (isRight && ((IsAdditive(m_nOp) && IsAdditive(op)) || (IsMultiplicative(m_nOp) && IsMultiplicative(op))))
            parens = true;
    }
    if (parens) text += '(';
    // On failure the part already written stays in text, so callers must go by the status.
    if (uint16_t status = side.GetText(text, nullptr, 0, likeContext, quoteMode, 0, qbeValue)) return status;
    if (parens) text += ')';
    return 0;
}

uint16_t COVBinOpNode::GetText(std::string& text, COVBindVarArray*, int sql, int likeContext, int quoteMode, int raw,
                                int qbeValue) {
    if (sql) return GetSqlText(text, likeContext, quoteMode, raw);
    auto* leftField = OVNodeAs<COVFieldNode>(m_pLeft.get());
    auto* rightField = OVNodeAs<COVFieldNode>(m_pRight.get());
    auto* leftConst = OVNodeAs<COVConstNode>(m_pLeft.get());
    auto* rightConst = OVNodeAs<COVConstNode>(m_pRight.get());

    int leftQuote = kQuoteAuto;
    int rightQuote = kQuoteAuto;
    // Quotes depend on the field only when a field and a constant face each other; other pairs
    // keep kQuoteAuto.
    if ((leftField && rightConst) || (rightField && leftConst)) {
        COVQueryField* field = (leftField ? leftField : rightField)->GetSqlField();
        if (field) {
            const uint16_t type = field->GetDataType();
            // Text fields get quotes with any operator, date-like fields only outside arithmetic:
            // in [Date] + 7 the 7 must stay a number, while a date compared with the field is
            // quoted. Constants beside other types go without quotes unless the constant itself
            // needs them.
            const int mode = IsTextLike(type) || (!IsArithmetic(m_nOp) && IsDateLike(type)) ? kQuoteAlways : kQuoteNever;
            (leftConst ? leftQuote : rightQuote) = mode;
            // A quoted text on the left of a comparison would read back as a field name.
            if (leftConst && leftConst->GetConstType() == COVConstNode::kNumber && m_nOp <= OVOP_GT)
                leftQuote = kQuoteNever;
        }
    }
    if (uint16_t status = GetSideText(*m_pLeft, 0, text, 0, leftQuote, qbeValue)) return status;
    text += ' ';
    // Comparing with the empty text tests for null, except under NOT, where the null test would
    // read back as the opposite test.
    auto* parent = OVNodeAs<COVUnOpNode>(m_pParent);
    // Only the direct parent is looked at. Under NOT the comparison with "" is written out in
    // full.
    const bool underNot = parent && parent->GetOp() == OVOP_NOT;
    if (m_nOp <= OVOP_GT && leftField && rightConst && rightConst->GetConstText().empty() && !underNot) {
        // The case-insensitive mark would not read back.
        const bool negative = m_nOp == OVOP_NOTLIKE || m_nOp == OVOP_NE || m_nOp == OVOP_LT || m_nOp == OVOP_GT;
        // [F] = "" becomes the null test and [F] <> "" its opposite; "<" and ">" count with the
        // latter, "<=", ">=" and LIKE with the former.
        text += GetLocalString(negative ? OVSTR_QUERY_IS_NOT_NULL : OVSTR_QUERY_IS_NULL);
        return 0;
    }
    // NOT LIKE is one operator in the tree but two words in the text, and the case-insensitive
    // mark goes between them.
    if (m_nOp == OVOP_NOTLIKE) text += GetLocalString(OVSTR_QUERY_NOT) + " ";
    if (m_bCaseInsensitive && m_nOp == OVOP_SOUNDSLIKE) {
        // The case-insensitive sounds-like is its own token.
        text += "~s";
    } else {
        if (m_bCaseInsensitive) text += '~';
        text += GetLocalString(OperatorWord(m_nOp));
    }
    text += ' ';
    // The like context is passed on only for a constant on the right, the one place where the
    // value can be a pattern.
    const int like = (m_nOp == OVOP_LIKE || m_nOp == OVOP_NOTLIKE) && rightConst;
    return GetSideText(*m_pRight, 1, text, like, rightQuote, qbeValue);
}

// An OR must name the same field on both sides: [A] = 1 OR [A] = 2 qualifies, [A] = 1 OR [B] = 2
// does not. An AND needs both sides to qualify, and other operators need a field directly on the
// left.
int COVBinOpNode::CanBeQBE() {
    if (m_nOp == OVOP_OR) {
        std::string left, right;
        return m_pLeft->GetFieldName(left) && m_pRight->GetFieldName(right) && left == right;
    }
    if (m_nOp == OVOP_AND) return m_pLeft->CanBeQBE() && m_pRight->CanBeQBE();
    return m_pLeft->GetKind() == kField;
}

// Joins texts in advance: "ab" + "cd" gets the substitute "abcd". The sides stay in the tree, so
// GetText still writes them as they were.
void COVBinOpNode::FoldConstants() {
    std::string left, right;
    if (m_nOp == OVOP_ADD && m_pLeft->GetConstantString(left) && m_pRight->GetConstantString(right)) {
        m_pSubstitute = std::make_unique<COVConstNode>(*m_pQuery, COVConstNode::kText, left + right);
        m_pSubstitute->SetParent(this);
        return;
    }
    // Reached when the node itself cannot be joined; text pairs further down may still be.
    m_pLeft->FoldConstants();
    m_pRight->FoldConstants();
}

// An AND is split, and each side goes to its own field; if the left side fails, the right is not
// tried. Any other operator, OR included, goes undivided to the field on its left, which fits the
// same-field rule of CanBeQBE.
uint16_t COVBinOpNode::GenerateQBE(int exprForm) {
    if (m_nOp == OVOP_AND) {
        if (uint16_t status = m_pLeft->GenerateQBE(exprForm)) return status;
        return m_pRight->GenerateQBE(exprForm);
    }
    return HandToField(*this, m_pLeft.get(), exprForm);
}

// The left side wins when both name a field, so for an AND over two fields only the first is
// reported.
int COVBinOpNode::GetFieldName(std::string& name) {
    return m_pLeft->GetFieldName(name) || m_pRight->GetFieldName(name);
}

// Collects the fields tested by plain equality with a constant. [A] = 1 AND [B] > 2 lists only A;
// an OR lists nothing, and neither case is an error.
uint16_t COVBinOpNode::GetSimpleSearchFields(CStringArray& names) {
    if (m_nOp == OVOP_AND) {
        if (uint16_t status = m_pLeft->GetSimpleSearchFields(names)) return status;
        return m_pRight->GetSimpleSearchFields(names);
    }
    if (m_nOp == OVOP_EQ && m_pLeft->GetKind() == kField && m_pRight->GetKind() == kConst)
        return m_pLeft->GetSimpleSearchFields(names);
    return 0;
}

int COVBinOpNode::IsConstant() { return m_pLeft->IsConstant() && m_pRight->IsConstant(); }

// Works with or without FoldConstants: the substitute only saves joining the sides again. The
// local strings keep text unchanged when just one side is a constant text.
int COVBinOpNode::GetConstantString(std::string& text) {
    if (m_pSubstitute) return m_pSubstitute->GetConstantString(text);
    std::string left, right;
    if (m_nOp != OVOP_ADD || !m_pLeft->GetConstantString(left) || !m_pRight->GetConstantString(right)) return 0;
    text = left + right;
    return 1;
}

// Converts names on both sides, the left one included, so a word that is to mean a field must be a
// field node before this runs.
void COVBinOpNode::NamesToConstants() {
    ConvertName(m_pLeft);
    ConvertName(m_pRight);
}

// Combines the answers of the sides by operator. With 2 on the left and 0 on the right an AND
// gives 1, an OR gives 0 and a comparison gives 2.
int COVBinOpNode::UsesTable(const std::string& table) {
    const int left = m_pLeft->UsesTable(table);
    const int right = m_pRight->UsesTable(table);
    if (m_nOp == OVOP_AND) return left == 2 && right == 2 ? 2 : (left || right) ? 1 : 0;
    if (m_nOp == OVOP_OR) return left == 2 && right == 2 ? 2 : (left && right) ? 1 : 0;
    // Outside AND and OR only an exact 2 counts, so a 1 or 3 from a side is dropped.
    return left == 2 || right == 2 ? 2 : 0;
}

uint16_t COVBinOpNode::ResolveFields(int insideExists) {
    ClearErrorMsg();
    // The left side comes first, so fields are entered in the order they are written; an error
    // there leaves the right side unresolved.
    if (uint16_t status = m_pLeft->ResolveFields(insideExists)) return status;
    return m_pRight->ResolveFields(insideExists);
}

// ---------------------------------------------------------------------------------------------
// COVUnOpNode

COVUnOpNode::COVUnOpNode(COVQuery& query, int op, std::unique_ptr<COVQueryNode> operand)
    : COVQueryNode(query, kUnOp), m_nOp(op) {
    m_pOperand = Adopt(std::move(operand));
}

// NOT and EXISTS put parentheses round the operand, so NOT over an AND still covers both sides
// when read back. The null tests follow the operand without any.
uint16_t COVUnOpNode::GetText(std::string& text, COVBindVarArray*, int sql, int likeContext, int quoteMode, int raw,
                              int qbeValue) {
    if (sql) return GetSqlText(text, likeContext, quoteMode, raw);
    if (m_nOp == OVOP_NOT || m_nOp == OVOP_EXISTS) {
        text += m_nOp == OVOP_NOT ? "NOT (" : "EXISTS (";
        if (uint16_t status = m_pOperand->GetText(text, nullptr, 0, likeContext, quoteMode, 0, qbeValue)) return status;
        text += ')';
        return 0;
    }
    if (uint16_t status = m_pOperand->GetText(text, nullptr, 0, likeContext, quoteMode, 0, qbeValue)) return status;
    // Any operator other than the three named in this method is written as the test for not null.
    text += m_nOp == OVOP_ISNULL ? " IS NULL" : " IS NOT NULL";
    return 0;
}

int COVUnOpNode::CanBeQBE() { return m_pOperand->CanBeQBE(); }

// A NOT is not split as an AND is: the field found below the operand receives this whole node,
// negation included.
uint16_t COVUnOpNode::GenerateQBE(int exprForm) { return HandToField(*this, m_pOperand.get(), exprForm); }

int COVUnOpNode::GetFieldName(std::string& name) { return m_pOperand->GetFieldName(name); }

int COVUnOpNode::IsConstant() { return m_pOperand->IsConstant(); }

void COVUnOpNode::NamesToConstants() { ConvertName(m_pOperand); }

// A NOT keeps only a full 2, and a 1 or 3 below it becomes 0. IS NULL always gives 0, while IS NOT
// NULL turns a 2 into 3.
int COVUnOpNode::UsesTable(const std::string& table) {
    switch (m_nOp) {
        case OVOP_NOT: return m_pOperand->UsesTable(table) == 2 ? 2 : 0;
        case OVOP_ISNULL: return 0;
        case OVOP_ISNOTNULL: return m_pOperand->UsesTable(table) == 2 ? 3 : 0;
        default: {
            // For the remaining case, EXISTS, the field's own table does not matter: the tested
            // field must be multi-valued and its link must have the asked table as source. Without
            // a resolved field the answer is 0.
            COVFieldNode* tested = TestedField(m_pOperand.get());
            COVQueryField* field = tested ? tested->GetSqlField() : nullptr;
            return field && field->IsMultiValued() && field->GetMvLinkSourceTable() == table ? 3 : 0;
        }
    }
}

// Below EXISTS the flag is 1 whatever came from above; the other operators pass it on, so it
// reaches fields at any depth.
uint16_t COVUnOpNode::ResolveFields(int insideExists) {
    ClearErrorMsg();
    return m_pOperand->ResolveFields(m_nOp == OVOP_EXISTS ? 1 : insideExists);
}

// ---------------------------------------------------------------------------------------------
// COVListNode

COVListNode::COVListNode(COVQuery& query) : COVQueryNode(query, kList) {}

// Takes ownership; items keep the order in which they are appended, which is the order of a
// function's arguments.
void COVListNode::Append(std::unique_ptr<COVQueryNode> item) { m_items.push_back(Adopt(std::move(item))); }

uint16_t COVListNode::GetText(std::string& text, COVBindVarArray*, int sql, int likeContext, int quoteMode, int raw,
                              int qbeValue) {
    if (sql) return GetSqlText(text, likeContext, quoteMode, raw);
    text += '(';
    for (size_t i = 0; i < m_items.size(); ++i) {
        // The blank after the comma matters: in locale mode the lexer reads "1,2" as one number
        // but "1, 2" as two.
        if (i) text += ", ";
        if (uint16_t status = m_items[i]->GetText(text, nullptr, 0, likeContext, quoteMode, 0, qbeValue)) return status;
    }
    text += ')';
    return 0;
}

// An empty list counts as constant, and through COVFuncNode::IsConstant so does a function without
// arguments.
int COVListNode::IsConstant() {
    return std::all_of(m_items.begin(), m_items.end(), [](const auto& item) { return item->IsConstant() != 0; });
}

void COVListNode::NamesToConstants() {
    // The reference is needed, because ConvertName replaces the node in the list's own slot.
    for (auto& item : m_items) ConvertName(item);
}

// Stops at the first item that fails and returns its status; later items are then left unresolved.
uint16_t COVListNode::ResolveFields(int insideExists) {
    ClearErrorMsg();
    for (auto& item : m_items)
        if (uint16_t status = item->ResolveFields(insideExists)) return status;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// COVFuncNode

namespace {

// The check beyond the argument count that ResolveFunction makes: none, a text constant with a
// link name, a field (the two field rules differ only in their message), or two text constants.
enum ArgRule { kRuleAnyArgs, kRuleLinkName, kRuleMinMaxField, kRuleSumField, kRulePreference };

// One row for each function the language knows. A new function needs a row here, and one in
// COVFuncNode::UsesTable if its arguments should count there.
struct FunctionEntry {
    uint16_t nameId;   // a local text, or 0 for the fixed name
    const char* name;  // compared without regard to case
    // Kept in the node's m_nFuncId, which later steps use instead of comparing names again.
    int funcId;
    // Both limits are inclusive; equal limits mean a fixed count, and messages then write this
    // one.
    size_t minArgs;
    size_t maxArgs;
    const char* expected;  // the expected count as messages write it, when not one number
    ArgRule rule;
};

// In the order names are compared.
constexpr FunctionEntry kFunctions[] = {
    {26494, nullptr, 5, 1, 1, nullptr, kRuleLinkName},
    {26040, nullptr, 8, 1, 1, nullptr, kRuleAnyArgs},
    {OVSTR_QUERY_FUNC_IIF, nullptr, COVFuncNode::kIIf, 3, 3, nullptr, kRuleAnyArgs},
    {OVSTR_QUERY_FUNC_IFNULL, nullptr, COVFuncNode::kIfNull, 2, 2, nullptr, kRuleAnyArgs},
    {26041, nullptr, 10, 0, 0, nullptr, kRuleAnyArgs},
    {26500, nullptr, 3, 2, 2, nullptr, kRuleAnyArgs},
    {26501, nullptr, 4, 2, 2, nullptr, kRuleAnyArgs},
    {26042, nullptr, 9, 2, 2, nullptr, kRuleAnyArgs},
    {0, "LookupTransCode", 19, 3, 3, nullptr, kRuleAnyArgs},
    {0, "LookupTransValue", 18, 3, 3, nullptr, kRuleAnyArgs},
    {26043, nullptr, 27, 1, 1, nullptr, kRuleMinMaxField},
    {26044, nullptr, 26, 1, 1, nullptr, kRuleMinMaxField},
    {OVSTR_QUERY_FUNC_PARENT_FIELD_VALUE, nullptr, COVFuncNode::kParentFieldValue, 1, 1, nullptr, kRuleAnyArgs},
    {0, "Preference", 20, 2, 2, nullptr, kRulePreference},
    {26045, nullptr, 11, 1, 1, nullptr, kRuleSumField},
    {OVSTR_QUERY_FUNC_FORMAT, nullptr, COVFuncNode::kFormat, 1, 2, "1 or 2", kRuleAnyArgs},
    {0, "LookupName", 12, 2, 2, nullptr, kRuleAnyArgs},
    {0, "FindOneOf", 28, 2, 2, nullptr, kRuleAnyArgs},
    {0, "FindNoneOf", 29, 2, 2, nullptr, kRuleAnyArgs},
    {0, "Len", 13, 1, 1, nullptr, kRuleAnyArgs},
    {0, "Left", 14, 2, 2, nullptr, kRuleAnyArgs},
    {0, "Right", 15, 2, 2, nullptr, kRuleAnyArgs},
    {0, "Mid", 16, 2, 3, "2 or 3", kRuleAnyArgs},
    {0, "InStr", 17, 2, 4, "2, 3, or 4", kRuleAnyArgs},
    {0, "JulianDay", 21, 1, 1, nullptr, kRuleAnyArgs},
    {0, "JulianMonth", 22, 1, 1, nullptr, kRuleAnyArgs},
    {0, "JulianQtr", 23, 1, 1, nullptr, kRuleAnyArgs},
    {0, "JulianWeek", 24, 1, 1, nullptr, kRuleAnyArgs},
    {0, "JulianYear", 25, 1, 1, nullptr, kRuleAnyArgs},
};

// Gives null for other nodes and for constants of other types. A quoted argument that the lexer
// read as a date is no text here.
const COVConstNode* TextConstant(const COVQueryNode* node) {
    auto* constant = OVNodeAs<COVConstNode>(node);
    return constant && constant->GetConstType() == COVConstNode::kText ? constant : nullptr;
}

}  // namespace

// Other methods use m_pArgs without testing it, so a call without arguments needs an empty list
// and not null.
COVFuncNode::COVFuncNode(COVQuery& query, std::string funcName, std::unique_ptr<COVListNode> args)
    : COVQueryNode(query, kFunc), m_strFuncName(std::move(funcName)) {
    if (args) args->SetParent(this);
    m_pArgs = std::move(args);
}

uint16_t COVFuncNode::GetText(std::string& text, COVBindVarArray*, int sql, int likeContext, int quoteMode, int raw,
                              int qbeValue) {
    if (sql) return GetSqlText(text, likeContext, quoteMode, raw);
    std::string name = m_strFuncName;
    if (m_pQuery->GetRenameMap() && IsLocalString(name.c_str(), OVSTR_QUERY_FUNC_PARENT_FIELD_VALUE)) {
        // Renamed into another component, the parent's field is a field of that component.
        if (const COVConstNode* first = m_pArgs->GetCount() ? TextConstant(m_pArgs->GetItem(0)) : nullptr) {
            // The argument's text is used as it stands, without a look into the rename map.
            AppendFieldRef(text, first->GetConstText());
            return 0;
        }
        // An argument that is not a constant text cannot become a field reference, so the call
        // stays a call under this name.
        name = "FieldValue";
    }
    AppendCallName(*this, text, name);
    // The list writes its own parentheses, so a call comes out as the name, a blank and the
    // arguments in parentheses.
    return m_pArgs->GetText(text, nullptr, 0, likeContext, quoteMode, 0, qbeValue);
}

int COVFuncNode::IsConstant() { return m_pArgs->IsConstant(); }

void COVFuncNode::NamesToConstants() { m_pArgs->NamesToConstants(); }

// A missing argument counts as not using the table, so the callers need not check the count.
int COVFuncNode::ArgUsesTable(size_t index, const std::string& table) {
    return index < m_pArgs->GetCount() ? m_pArgs->GetItem(index)->UsesTable(table) : 0;
}

// Goes by m_nFuncId, so the tree must have been resolved before. Functions without a case here
// answer 0, whatever their arguments use.
int COVFuncNode::UsesTable(const std::string& table) {
    switch (m_nFuncId) {
        case kIfNull: {
            const int first = ArgUsesTable(0, table);
            // The second argument decides only when the first gives a full 2: 2 and 3 give 3, 2
            // and 0 give 0, while a first answer of 1 or 3 stands.
            return first == 2 ? ArgUsesTable(1, table) : first;
        }
        case kFormat: return ArgUsesTable(0, table);
        case kIIf: {
            // If the condition uses the table at all, only the third argument decides. Otherwise
            // the weaker of the two results counts: 2 and 0 give 0.
            if (ArgUsesTable(0, table)) return ArgUsesTable(2, table);
            const int second = ArgUsesTable(1, table);
            const int third = ArgUsesTable(2, table);
            // 2 and 3 are different kinds of use and not steps of one scale, so a mix gives 1
            // where std::min would give 2.
            if ((second == 2 && third == 3) || (second == 3 && third == 2)) return 1;
            return std::min(second, third);
        }
        default: return 0;
    }
}

// Arguments come first, so an error inside a nested call is reported before one about this call.
uint16_t COVFuncNode::ResolveFields(int insideExists) {
    ClearErrorMsg();
    if (uint16_t status = m_pArgs->ResolveFields(insideExists)) return status;
    return ResolveFunction();
}

uint16_t COVFuncNode::ResolveFunction() {
    const FunctionEntry* entry = FindQueryName(*this, kFunctions, m_strFuncName);
    if (!entry) return m_pQuery->Fail(OVMSG_QUERY_UNKNOWN_FUNC, {m_strFuncName});
    // Set before the arguments are checked, so the node keeps the id even if a check below fails.
    m_nFuncId = entry->funcId;

    const size_t count = m_pArgs->GetCount();
    const COVQueryNode* first = count > 0 ? m_pArgs->GetItem(0) : nullptr;
    // Tested before the count, so missing arguments get the more exact message: none gives the
    // first one, a single text gives the second. Three arguments pass here and fail the count.
    if (entry->rule == kRulePreference) {
        if (!TextConstant(first)) return m_pQuery->Fail(OVMSG_QUERY_PREF_FIRST);
        if (count < 2 || !TextConstant(m_pArgs->GetItem(1))) return m_pQuery->Fail(OVMSG_QUERY_PREF_SECOND);
    }
    // The message names the expected count: the row's own words, such as "2 or 3", or else the
    // single number.
    if (count < entry->minArgs || count > entry->maxArgs) {
        const std::string expected = entry->expected ? entry->expected : std::to_string(entry->minArgs);
        return m_pQuery->Fail(OVMSG_QUERY_ARG_COUNT, {m_strFuncName, expected, std::to_string(count)});
    }
    switch (entry->rule) {
        case kRuleLinkName: {
            const COVConstNode* link = TextConstant(first);
            if (!link) return m_pQuery->Fail(OVMSG_QUERY_COUNT_ARG, {m_strFuncName});
            // Records the link with the query, as the field rules below do for a field that has
            // one.
            m_pQuery->EnterMvgName(link->GetConstText());
            return 0;
        }
        case kRuleMinMaxField:
        case kRuleSumField: {
            // Must be a plain field reference; an expression over a field is refused with the
            // message of the rule.
            auto* field = OVNodeAs<COVFieldNode>(first);
            if (!field)
                return m_pQuery->Fail(entry->rule == kRuleSumField ? OVMSG_QUERY_SUM_ARG : OVMSG_QUERY_MINMAX_ARG,
                                      {m_strFuncName});
            // Without a resolver the field is not looked up; only the count is checked.
            if (COVQueryFieldResolver* resolver = m_pQuery->GetFieldResolver()) {
                // This lookup is separate from the one the argument made in ResolveFields: a field
                // the query knows is still refused if the resolver does not have it.
                COVQueryField* sqlField = resolver->FindField(field->GetName());
                if (!sqlField)
                    return m_pQuery->Fail(OVMSG_QUERY_NOT_BC_FIELD, {field->GetName(), resolver->GetBusCompName()});
                // An empty link name means there is nothing to record, and the field is accepted
                // all the same.
                const std::string link = sqlField->GetMvLinkName();
                if (!link.empty()) m_pQuery->EnterMvgName(link);
            }
            return 0;
        }
        default: return 0;
    }
}
