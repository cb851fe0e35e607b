// Evaluation of COVQuery trees in memory: the query's entry, constants, fields, operators and the
// one-operand nodes. Functions and named values are in query_functions.cpp.
#include "datamgr/sql/query_eval.h"

#include "common/bool_value.h"
#include "common/date_value.h"
#include "common/number_value.h"
#include "common/string_value.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/query.h"

COVQueryRecordSource::~COVQueryRecordSource() = default;
COVQueryLovSource::~COVQueryLovSource() = default;

// A source overrides this to build values from its own definitions; without an override the data
// type alone decides the class.
std::unique_ptr<COVDatum> COVQueryRecordSource::NewFieldValue(COVQueryField& field) {
    return COVQuery::DefaultFieldValue(field);
}

// ---------------------------------------------------------------------------------------------
// COVQuery

std::unique_ptr<COVDatum> COVQuery::DefaultFieldValue(const COVQueryField& field) {
    // The definitions' table of data types gives the class.
    COVSqlFieldDef def(nullptr);
    // A scratch definition is filled with the data type alone, because that is what the class
    // look-up needs here.
    def.m_dataType = field.GetDataType();
    std::unique_ptr<ov::Object> object(def.GetDatumClass()->CreateObject());
    std::unique_ptr<COVDatum> value(dynamic_cast<COVDatum*>(object.get()));
    if (!value || value->GetRuntimeClass() == OV_RUNTIME_CLASS(COVDatum)) return std::make_unique<COVString>();
    object.release();
    // The text case applies to string classes only. The first flag that is set wins: upper, then
    // lower, then first-upper.
    if (auto* text = dynamic_cast<COVString*>(value.get())) {
        if (field.IsUpperCase()) {
            text->SetUpperCase();
        } else if (field.IsLowerCase()) {
            text->SetLowerCase();
        } else if (field.IsFirstUpperCase()) {
            text->SetFirstUpperCase();
        }
    }
    return value;
}

// Asks the record source first. With no source, or when the source gives null, the class falls
// back to the one for the data type, so callers can use the result without a null check.
std::unique_ptr<COVDatum> COVQuery::NewFieldValue(COVQueryField& field) {
    std::unique_ptr<COVDatum> value = m_pRecordSource ? m_pRecordSource->NewFieldValue(field) : nullptr;
    return value ? std::move(value) : DefaultFieldValue(field);
}

// Evaluates the tree from its root for one record. On success value points into a node's own
// result, so the caller must not delete it and should copy it before evaluating again or changing
// the tree. On failure it is null and the status is the message number.
uint16_t COVQuery::Evaluate(COVDatum*& value, COVRecord* record, const COVQueryValueMap* values, int searchMode) {
    value = nullptr;
    ClearErrorMsg();
    if (!m_pRoot) return Fail(OVMSG_QUERY_CANNOT_COMPUTE);
    // The outer record and values are kept and put back on success and failure alike, so an
    // evaluation started while another runs on this query does not leave the outer one reading the
    // wrong record.
    COVRecord* const outerRecord = m_pEvalRecord;
    const COVQueryValueMap* const outerValues = m_pEvalValues;
    m_pEvalRecord = record;
    m_pEvalValues = values;
    const uint16_t status = m_pRoot->Evaluate(value, 0, searchMode);
    m_pEvalRecord = outerRecord;
    m_pEvalValues = outerValues;
    if (status) value = nullptr;
    return status;
}

// Gives null both for a name that was not handed in and for one handed in with a null pointer;
// field nodes then read the record source instead.
const COVDatum* COVQuery::FindEvalValue(const std::string& name) const {
    if (!m_pEvalValues) return nullptr;
    auto found = m_pEvalValues->find(name);
    return found == m_pEvalValues->end() ? nullptr : found->second;
}

// ---------------------------------------------------------------------------------------------
// COVQueryNode

uint16_t COVQueryNode::AssignValue(COVDatum& target, const COVDatum& source) {
    // The failure is raised on the target value, so its message is copied to the query, where
    // callers look for it.
    if (uint16_t status = target.Assign(source)) {
        m_pQuery->CopyErrorMsg(&target);
        return status;
    }
    return 0;
}

// The first value taken is cloned and fixes the class of the result. Later ones are copied into
// that same object, so pointers already handed out stay valid.
uint16_t COVQueryNode::TakeValue(const COVDatum& source) {
    if (!m_pResult) {
        source.Clone(m_pResult);
        if (!m_pResult) return RefuseForm();
        return 0;
    }
    if (uint16_t status = m_pResult->Copy(source)) {
        m_pQuery->CopyErrorMsg(m_pResult.get());
        return status;
    }
    return 0;
}

// Reuses the node's result when it is already a Boolean. Otherwise the result is replaced, which
// invalidates any pointer to the old one.
COVBool& COVQueryNode::BoolResult() {
    if (!dynamic_cast<COVBool*>(m_pResult.get())) m_pResult = std::make_unique<COVBool>();
    return static_cast<COVBool&>(*m_pResult);
}

// Stands in for a condition the database has already applied, so the operands are not read at all.
uint16_t COVQueryNode::GiveTrue(COVDatum*& value) {
    BoolResult() = 1;
    value = m_pResult.get();
    return 0;
}

// Null counts as not true: truth becomes 0 for null and for false, 1 otherwise. On failure truth
// is left unchanged.
uint16_t COVQueryNode::IsTrue(const COVDatum& value, int& truth) {
    COVBool test;
    if (uint16_t status = AssignValue(test, value)) return status;
    truth = !test.IsNull() && static_cast<int>(test) ? 1 : 0;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// COVConstNode

std::unique_ptr<COVDatum> COVConstNode::NewLiteral() const {
    switch (m_nConstType) {
        case kText: return std::make_unique<COVString>();
        case kNumber: {
            // Without a point an integer, unless it lies beyond the integers: then a number, as
            // the SQL text reads it, rather than a value memory cannot hold.
            if (m_strText.find('.') != std::string::npos) return std::make_unique<COVNumber>();
            // "12" gives an integer and "12.5" has already become a number. Only a range failure
            // switches the class here; any other bad text keeps the integer, and Evaluate reports
            // the error when it reads the text again.
            auto integer = std::make_unique<COVInteger>();
            if (integer->SetAsString(m_strText.c_str()) == OVMSG_DATUM_INT_RANGE) return std::make_unique<COVNumber>();
            return integer;
        }
        case kDateTime: return std::make_unique<COVDateTime>();
        case kDate: return std::make_unique<COVDate>();
        default: return std::make_unique<COVTime>();
    }
}

void COVConstNode::SetConstText(std::string text) {
    m_strText = std::move(text);
    // Evaluate caches the parsed literal, so it must be dropped here or the old text's value would
    // keep being returned.
    m_pResult.reset();
}

uint16_t COVConstNode::Evaluate(COVDatum*& value, int typeOnly, int) {
    value = nullptr;
    if (m_nConstType == kNamedValue) return EvaluateNamedValue(value, typeOnly);
    if (!m_pResult) {
        // The literal is read once; the value stays until the text changes.
        std::unique_ptr<COVDatum> literal = NewLiteral();
        // Outside a LIKE pattern the escapes of the text stand for the characters they escape,
        // as in the SQL text.
        auto* parent = OVNodeAs<COVBinOpNode>(m_pParent);
        // Only the right side of LIKE or NOT LIKE is a pattern. There the escapes must survive, so
        // that an escaped wildcard can still be told from a real one.
        const bool pattern = parent && parent->GetRight() == this &&
                             (parent->GetOp() == OVOP_LIKE || parent->GetOp() == OVOP_NOTLIKE);
        const std::string text = m_nConstType == kText && !pattern ? OVSearchLiteralValue(m_strText) : m_strText;
        if (uint16_t status = literal->SetAsString(text.c_str())) {
            m_pQuery->CopyErrorMsg(literal.get());
            return status;
        }
        // Stored only after a successful read, so a literal that fails is tried and reported again
        // next time.
        m_pResult = std::move(literal);
    }
    value = m_pResult.get();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// COVFieldNode

uint16_t COVFieldNode::Evaluate(COVDatum*& value, int typeOnly, int) {
    value = nullptr;
    // A value handed in under the name as written takes precedence over the record.
    const COVDatum* given = m_pQuery->FindEvalValue(m_strFieldName);
    if (!m_pResult) {
        if (m_pSqlField) {
            m_pResult = m_pQuery->NewFieldValue(*m_pSqlField);
        } else if (given) {
            // With no field definition, the handed-in value supplies the class; with neither, the
            // field is unknown and evaluation fails.
            given->Clone(m_pResult);
            if (m_pResult) m_pResult->Init(0);
        }
        if (!m_pResult) return m_pQuery->Fail(OVMSG_QUERY_UNKNOWN_FIELD, {m_strFieldName});
    }
    // A type-only caller gets an object of the right class, whose content may be left from an
    // earlier evaluation and must not be read.
    if (!typeOnly) {
        if (given) {
            if (uint16_t status = TakeValue(*given)) return status;
        } else {
            COVQueryRecordSource* source = m_pQuery->GetRecordSource();
            if (!source) return RefuseForm();
            // "**Value**" and "**OldValue**" not handed in read the field they stand for.
            const std::string& name = m_pSqlField ? m_pSqlField->GetName() : m_strFieldName;
            if (uint16_t status = source->FieldValue(m_pQuery->GetEvalRecord(), name, *m_pResult, *m_pQuery))
                return status;
        }
    }
    value = m_pResult.get();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// COVBinOpNode

namespace {

// Relies on the comparison operators being numbered without gaps from OVOP_EQ to OVOP_GT.
int IsComparisonOp(int op) { return op >= OVOP_EQ && op <= OVOP_GT; }

// The date of a date-time compared with a date: the comparison is of days, whichever side each is.
bool IsDateWithDateTime(const COVDatum& one, const COVDatum& other) {
    return one.GetDataType() == DTYPE_DATETIME && other.GetDataType() == DTYPE_DATE;
}

}  // namespace

int COVBinOpNode::GetDayForm() {
    if (m_pSubstitute || !IsComparisonOp(m_nOp)) return kNoDay;
    COVDatum* left = nullptr;
    COVDatum* right = nullptr;
    // Type-only evaluation gives the classes of both sides without reading a record. A side that
    // fails means no day form.
    if (m_pLeft->Evaluate(left, 1, 0) || m_pRight->Evaluate(right, 1, 0) || !left || !right) return kNoDay;
    const bool dateTimeLeft = IsDateWithDateTime(*left, *right);
    if (!dateTimeLeft && !IsDateWithDateTime(*right, *left)) return kNoDay;
    auto* field = OVNodeAs<COVFieldNode>(m_pLeft.get());
    auto* constant = OVNodeAs<COVConstNode>(m_pRight.get());
    const bool value = constant && (constant->GetConstType() == COVConstNode::kNamedValue ||
                                    !constant->GetConstText().empty());
    if (!field || !field->GetSqlField() || !value) return kDayInMemory;
    // A date-time field against a date constant gives kDayRange; a date field against a date-time
    // constant gives kDayOfValue. Other shapes, such as two fields, were sent to memory above.
    return dateTimeLeft ? kDayRange : kDayOfValue;
}

uint16_t COVBinOpNode::Evaluate(COVDatum*& value, int typeOnly, int searchMode) {
    value = nullptr;
    // The substitute is computed in full, with search mode off, whatever mode this node was called
    // in.
    if (m_pSubstitute) return m_pSubstitute->Evaluate(value, typeOnly, 0);
    if (typeOnly && m_pResult) {
        value = m_pResult.get();
        return 0;
    }
    // The database has applied what is not marked.
    if (searchMode && !m_bEvalInMemory) return GiveTrue(value);
    if (const int test = EmptyTextTest()) {
        // The null test the SQL text writes for it.
        COVDatum* left = nullptr;
        if (uint16_t status = m_pLeft->Evaluate(left, typeOnly, 0)) return status;
        COVBool& result = BoolResult();
        // The test is for null when it equals 1, otherwise for not null. A null left side gives 1
        // == 1, so true, in the first case and 1 == 0, so false, in the second.
        if (!typeOnly) result = (left->IsNull() ? 1 : 0) == (test == 1 ? 1 : 0);
        value = &result;
        return 0;
    }
    const int sideSearch = searchMode && m_nOp == OVOP_AND;
    COVDatum* left = nullptr;
    COVDatum* right = nullptr;
    if (uint16_t status = m_pLeft->Evaluate(left, typeOnly, sideSearch)) return status;
    if (uint16_t status = m_pRight->Evaluate(right, typeOnly, sideSearch)) return status;
    // Declared outside the branches because left or right may point to it until Operate returns.
    // The operand's own value keeps its time. With this, 5 March 14:30 equals 5 March.
    COVDate day;
    if (IsComparisonOp(m_nOp) && IsDateWithDateTime(*left, *right)) {
        if (uint16_t status = AssignValue(day, *left)) return status;
        left = &day;
    } else if (IsComparisonOp(m_nOp) && IsDateWithDateTime(*right, *left)) {
        if (uint16_t status = AssignValue(day, *right)) return status;
        right = &day;
    }
    if (uint16_t status = left->Operate(static_cast<uint16_t>(m_nOp), *right, m_pResult, m_bCaseInsensitive, typeOnly)) {
        m_pQuery->CopyErrorMsg(left);
        return status;
    }
    value = m_pResult.get();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// COVUnOpNode

uint16_t COVUnOpNode::Evaluate(COVDatum*& value, int typeOnly, int searchMode) {
    value = nullptr;
    if (searchMode && !m_bEvalInMemory) return GiveTrue(value);
    COVBool& result = BoolResult();
    // The result is a Boolean for every operator here, so the operand is not evaluated and its
    // errors do not show yet.
    if (typeOnly) {
        value = m_pResult.get();
        return 0;
    }
    if (m_nOp == OVOP_EXISTS) {
        if (uint16_t status = EvaluateExists(result)) return status;
        value = m_pResult.get();
        return 0;
    }
    COVDatum* operand = nullptr;
    if (uint16_t status = m_pOperand->Evaluate(operand, 0, 0)) return status;
    switch (m_nOp) {
        case OVOP_NOT:
            if (uint16_t status = AssignValue(result, *operand)) return status;
            // NOT of null stays null.
            if (!result.IsNull()) result = static_cast<int>(result) ? 0 : 1;
            break;
        case OVOP_ISNULL: result = operand->IsNull() ? 1 : 0; break;
        default: result = operand->IsNull() ? 0 : 1; break;
    }
    value = m_pResult.get();
    return 0;
}

uint16_t COVUnOpNode::EvaluateExists(COVBool& result) {
    // Set first so that a group without rows gives false.
    result = 0;
    std::string name;
    COVQueryField* field = nullptr;
    if (m_pOperand->GetFieldName(name)) field = m_pQuery->FindField(name);
    if (!field) return m_pQuery->Fail(OVMSG_QUERY_UNKNOWN_FIELD, {name});
    if (!field->IsMultiValued()) return m_pQuery->Fail(OVMSG_QUERY_NOT_MULTI_VALUED, {field->GetErrorName()});
    COVQueryRecordSource* source = m_pQuery->GetRecordSource();
    if (!source) return RefuseForm();
    // While a row is visited it is the record's active row, so the operand reads that row.
    int found = 0;
    uint16_t status = source->WalkMvgRows(
        m_pQuery->GetEvalRecord(), *field, 1,
        [&](const COVDatum&, int& stop) -> uint16_t {
            COVDatum* operand = nullptr;
            if (uint16_t failed = m_pOperand->Evaluate(operand, 0, 0)) return failed;
            if (uint16_t failed = IsTrue(*operand, found)) return failed;
            // The walk ends at the first matching row. If the second of three rows matches, found
            // goes 0, then 1, and the third is not visited.
            stop = found;
            return 0;
        },
        *m_pQuery);
    if (status) return status;
    result = found;
    return 0;
}
