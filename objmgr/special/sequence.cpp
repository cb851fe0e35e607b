#include "objmgr/special/sequence.h"

#include <algorithm>
#include <cctype>

#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/om_messages.h"

OV_IMPLEMENT_DYNCREATE(COVSequence, COVBusComp)

namespace {
constexpr uint16_t kSequenceField = 26597;
constexpr uint16_t kFirstSequence = 25694;

// The digits without leading zeros ("0" for none).
std::string Significant(const std::string& digits) {
    const size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

// A sequence number held as text: its sign and significant digits; a text that is not an integer
// is 0, as IncrementSequence counts it.
struct SequenceNumber {
    bool negative = false;
    std::string digits = "0";

    explicit SequenceNumber(const std::string& number) {
        const size_t begin = number.find_first_not_of(" \t");
        const size_t end = number.find_last_not_of(" \t");
        std::string text = begin == std::string::npos ? std::string() : number.substr(begin, end - begin + 1);
        bool minus = false;
        if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
            minus = text[0] == '-';
            text.erase(0, 1);
        }
        if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
            return;
        digits = Significant(text);
        negative = minus && digits != "0";
    }
    // Compared by value, of any length.
    bool operator>(const SequenceNumber& other) const {
        if (negative != other.negative) return other.negative;
        const bool longer = digits.size() != other.digits.size() ? digits.size() > other.digits.size()
                                                                 : digits > other.digits;
        const bool same = digits == other.digits;
        return !same && (negative ? !longer : longer);
    }
};

}  // namespace

void COVSequence::IncrementSequence(std::string& number) {
    const SequenceNumber read(number);
    std::string digits = read.digits;
    if (!read.negative) {
        // Counting up in the text: carry through the nines.
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
        number = digits;
        return;
    }
    // -n + 1 = -(n - 1): borrow through the zeros.
    size_t i = digits.size();
    while (digits[i - 1] == '0') digits[--i] = '9';
    --digits[i - 1];
    digits = Significant(digits);
    number = digits == "0" ? digits : "-" + digits;
}

uint16_t COVSequence::GetNextSequence(std::string& next) {
    next.clear();
    // Every row: numbers held as text sort as text ("9" after "10"), so the greatest is found by
    // value, whatever the definition's sort puts first.
    if (uint16_t status = Execute(0, 0, 1)) return status;
    if (uint16_t status = Home()) return status;
    const std::string& name = GetLocalString(kSequenceField);
    if (CheckActiveRow() == 0) {
        std::string greatest;
        uint16_t status = 0;
        for (bool first = true; status == 0; status = NextRecord(), first = false) {
            std::string value;
            if (uint16_t read = FieldValue(name, value)) return read;
            if (first || SequenceNumber(value) > SequenceNumber(greatest)) greatest = std::move(value);
        }
        if (status != OVMSG_NO_NEXT_ROW) return status;
        next = std::move(greatest);
        IncrementSequence(next);
        return SetStatus(0, nullptr);
    }
    COVField* field = nullptr;
    if (uint16_t status = ValidateFieldDef(name, field)) return status;
    COVSqlField* sqlField = field->GetSqlField();
    if (!sqlField) return SetStatus(m_pSqlObj->Fail(OVMSG_FIELD_NOT_IN_BC, {name, m_strName}), m_pSqlObj);
    next = sqlField->GetDefaultExpr(1);
    if (uint16_t status = m_pSqlObj->EvalFieldExpr(nullptr, sqlField, next)) {
        next.clear();
        return SetStatus(status, m_pSqlObj);
    }
    if (next.empty()) next = GetLocalString(kFirstSequence);
    return SetStatus(0, nullptr);
}
