// Base of every typed value: a value knows its data type, whether it is null and an optional
// display format; it converts itself to and from its canonical text (the form stored in record
// buffers, SQL literals, defaults, property sets and scripts) and its display text (through the
// process-wide locale), compares itself with other values and applies the operators of the
// search-specification language. The data-type and operator codes here are shared with the
// definitions and the search-language parser.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "common/object_base.h"

class COVLocale;

// Data-type codes of fields and values; note, multi-line text and id fields hold text values.
inline constexpr uint16_t DTYPE_TEXT = 1;
inline constexpr uint16_t DTYPE_NOTE = 2;
inline constexpr uint16_t DTYPE_PHONE = 3;
inline constexpr uint16_t DTYPE_MLTEXT = 4;
inline constexpr uint16_t DTYPE_ID = 5;
inline constexpr uint16_t DTYPE_NUMBER = 6;
inline constexpr uint16_t DTYPE_CURRENCY = 7;
inline constexpr uint16_t DTYPE_BOOL = 8;
inline constexpr uint16_t DTYPE_INTEGER = 9;
inline constexpr uint16_t DTYPE_DATE = 10;
inline constexpr uint16_t DTYPE_TIME = 11;
inline constexpr uint16_t DTYPE_DATETIME = 12;
inline constexpr uint16_t DTYPE_BINARY = 13;

// Operator codes of Operate and of the search language.
inline constexpr uint16_t OVOP_LIKE = 1;
inline constexpr uint16_t OVOP_NOTLIKE = 2;
inline constexpr uint16_t OVOP_SOUNDSLIKE = 3;
inline constexpr uint16_t OVOP_EQ = 4;
inline constexpr uint16_t OVOP_NE = 5;
inline constexpr uint16_t OVOP_LE = 6;
inline constexpr uint16_t OVOP_LT = 7;
inline constexpr uint16_t OVOP_GE = 8;
inline constexpr uint16_t OVOP_GT = 9;
inline constexpr uint16_t OVOP_AND = 10;
inline constexpr uint16_t OVOP_OR = 11;
inline constexpr uint16_t OVOP_ADD = 12;
inline constexpr uint16_t OVOP_SUB = 13;
inline constexpr uint16_t OVOP_MUL = 14;
inline constexpr uint16_t OVOP_DIV = 15;
// Only the search language has these.
inline constexpr uint16_t OVOP_NOT = 100;
inline constexpr uint16_t OVOP_EXISTS = 101;
inline constexpr uint16_t OVOP_ISNULL = 102;
inline constexpr uint16_t OVOP_ISNOTNULL = 103;

// The name messages use for an operator ("LIKE", "<>", "AND" ...); empty for an unknown code.
const char* OVOperatorName(uint16_t op);

// Message numbers of the value types.
inline constexpr uint16_t OVMSG_DATUM_CANNOT_ASSIGN = 27312;  // %1 value, %2 source class
inline constexpr uint16_t OVMSG_DATUM_BAD_OPERATOR = 27477;   // %1 operator, %2 class
inline constexpr uint16_t OVMSG_DATUM_BAD_OPERAND = 27478;    // %1 operator, %2 left, %3 right
inline constexpr uint16_t OVMSG_DATUM_DIVIDE_BY_ZERO = 27343;
inline constexpr uint16_t OVMSG_DATUM_BAD_VALUE = 27394;      // unreadable display text, out of range
inline constexpr uint16_t OVMSG_DATUM_BAD_DATETIME = 27322;   // %1 the text
inline constexpr uint16_t OVMSG_DATUM_INT_RANGE = 27472;      // %1 text, %2 lowest, %3 highest

class COVDatum : public COVObjectBase {
    OV_DECLARE_DYNCREATE(COVDatum)
public:
    COVDatum();
    ~COVDatum() override;
    COVDatum& operator=(const COVDatum&) = delete;

    // Assignment from another value; 0 or the message number that is also on the stack.
    virtual uint16_t Assign(const COVDatum& source);
    // 1 when Assign accepts source.
    virtual int CanAssign(const COVDatum& source) const;
    // <0, 0, >0 as this value orders before, with or after other; -1 when other does not convert.
    virtual int Compare(const COVDatum& other, int ignoreCase = 0) const;
    // Takes the display format from a related class, then Assign.
    virtual uint16_t Copy(const COVDatum& source);
    virtual void GetAsFormattedString(std::string& text, const char* format = nullptr) const;
    virtual void GetAsString(std::string& text) const;
    virtual uint16_t GetDataType() const;
    virtual const char* GetFormat() const;
    virtual int HasFormat() const;
    // Back to the just-constructed state; constructors pass 1, which resets only a class's own fields.
    virtual void Init(int fromConstructor);
    virtual int IsNull() const;
    // Applies operator op with this value on the left. When result holds a value, the outcome is
    // copied into it (converted to its class); otherwise result receives a new value.
    virtual uint16_t Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                             int ignoreCase = 0, int divideByZeroGivesZero = 0);
    virtual uint16_t SetAsFormattedString(const char* text, const char* format = nullptr);
    virtual uint16_t SetAsString(const char* text);
    virtual void SetFormat(const char* format);

    // A new value of this value's class holding a copy of it.
    void Clone(std::unique_ptr<COVDatum>& out) const;
    std::string GetFormattedString(const char* format = nullptr) const;
    // Canonical text, for callers that want it by value.
    std::string GetString() const;
    static COVLocale* GetLocale();
    int IsError() const { return m_bError; }
    void SetError(int error) { m_bError = error; }
    // 1 when this value's canonical text matches the canonical text of pattern ("*", "?", "\").
    int IsLike(const COVDatum& pattern, int ignoreCase) const;

protected:
    // A fresh null value: neither the display format nor the error stack is copied.
    COVDatum(const COVDatum&);

    // The base step of every Assign: error flag and null flag, then the CanAssign check.
    uint16_t AssignBase(const COVDatum& source);
    // Hands outcome to the caller as Operate promises and records status on this value's stack.
    uint16_t DeliverOutcome(const COVDatum& outcome, std::unique_ptr<COVDatum>& result);
    // Fails Operate with 27477 (operator, this class).
    uint16_t FailOperator(uint16_t op);
    // Fails Operate with 27478 (operator, this class, right's class) and the conversion's messages.
    uint16_t FailOperand(uint16_t op, const COVDatum& right, COVDatum* conversion);
    // Nulls order after values and compare equal to each other; returns true when it decided.
    bool CompareNulls(const COVDatum& other, int& result) const;

    int m_bNull = 1;
    std::string m_strFormat;
    int m_bError = 0;

private:
    int _IsLike(const char* text, const char* pattern) const;
};
