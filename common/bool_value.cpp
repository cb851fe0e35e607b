#include "common/bool_value.h"

#include "common/number_value.h"
#include "common/string_value.h"

OV_IMPLEMENT_DYNCREATE(COVBool, COVDatum)

COVBool::COVBool() { Init(1); }

COVBool::COVBool(const COVBool& other) : COVDatum(other) {
    Init(1);
    Copy(other);
}

COVBool& COVBool::operator=(const COVBool& other) {
    if (this != &other) Copy(other);
    return *this;
}

COVBool& COVBool::operator=(int v) {
    m_bValue = v;
    m_bNull = 0;
    return *this;
}

COVBool& COVBool::operator=(double v) {
    m_bValue = (v < 0 || v > 0) ? 1 : 0;
    m_bNull = 0;
    return *this;
}

COVBool& COVBool::operator=(const char* text) {
    SetAsString(text);
    return *this;
}

int COVBool::CanAssign(const COVDatum& source) const {
    return source.IsKindOf(OV_RUNTIME_CLASS(COVBool)) || source.IsKindOf(OV_RUNTIME_CLASS(COVNumber)) ||
                   source.IsKindOf(OV_RUNTIME_CLASS(COVString))
               ? 1
               : 0;
}

uint16_t COVBool::Assign(const COVDatum& source) {
    uint16_t status = AssignBase(source);
    if (status || source.IsNull()) {
        m_bValue = 0;
        m_bNull = 1;
        if (status) m_bError = 1;
        return status;
    }
    if (const auto* b = dynamic_cast<const COVBool*>(&source)) {
        m_bValue = b->m_bValue;
    } else if (const auto* n = dynamic_cast<const COVNumber*>(&source)) {
        m_bValue = static_cast<double>(*n) != 0 ? 1 : 0;
    } else {
        std::string text;
        source.GetAsString(text);
        SetAsString(text.c_str());
    }
    m_bNull = 0;
    m_bError = 0;
    ClearErrorMsg();
    return 0;
}

int COVBool::Compare(const COVDatum& other, int) const {
    COVBool temp;
    if (temp.Copy(other)) return -1;
    int result = 0;
    if (CompareNulls(temp, result)) return result;
    return m_bValue - temp.m_bValue;
}

void COVBool::GetAsString(std::string& text) const {
    if (IsNull()) {
        text.clear();
    } else {
        text.assign(1, m_bValue ? 'Y' : 'N');
    }
}

uint16_t COVBool::GetDataType() const { return DTYPE_BOOL; }

void COVBool::Init(int fromConstructor) {
    m_bValue = 0;
    if (!fromConstructor) COVDatum::Init(fromConstructor);
}

uint16_t COVBool::SetAsString(const char* text) {
    if (!text || !*text) {
        m_bValue = 0;
        m_bNull = 1;
        return 0;
    }
    m_bValue = (text[0] == 'Y' || text[0] == 'y') ? 1 : 0;
    m_bNull = 0;
    return 0;
}

uint16_t COVBool::Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                          int ignoreCase, int divideByZeroGivesZero) {
    if (op != OVOP_AND && op != OVOP_OR)
        return COVDatum::Operate(op, right, result, ignoreCase, divideByZeroGivesZero);
    COVBool other;
    if (other.Copy(right)) return FailOperand(op, right, &other);
    bool leftTrue = !IsNull() && m_bValue;
    bool leftFalse = !IsNull() && !m_bValue;
    bool rightTrue = !other.IsNull() && other.m_bValue;
    bool rightFalse = !other.IsNull() && !other.m_bValue;
    COVBool outcome;
    if (op == OVOP_AND) {
        if (leftTrue && rightTrue) {
            outcome = 1;
        } else if (leftFalse || rightFalse) {
            outcome = 0;
        }
    } else {
        if (leftTrue || rightTrue) {
            outcome = 1;
        } else if (leftFalse && rightFalse) {
            outcome = 0;
        }
    }
    return DeliverOutcome(outcome, result);
}
