// Automation values: the shapes a script hands the system as method arguments (a wide string, or
// a safe array of wide strings, by value or by reference), the numbers and Booleans an embedded
// control's properties hold, and conversion between wide strings and the program's UTF-8 text.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// Variant type codes: a base type, optionally combined with VT_ARRAY and VT_BYREF.
inline constexpr uint16_t VT_EMPTY = 0;
inline constexpr uint16_t VT_I2 = 2;
inline constexpr uint16_t VT_I4 = 3;
inline constexpr uint16_t VT_R4 = 4;
inline constexpr uint16_t VT_R8 = 5;
inline constexpr uint16_t VT_BSTR = 8;
inline constexpr uint16_t VT_BOOL = 11;
inline constexpr uint16_t VT_ARRAY = 0x2000;
inline constexpr uint16_t VT_BYREF = 0x4000;

// A safe array of wide strings: per dimension a lower bound and an element count, and the
// elements in storage order. Fewer stored elements than the bounds declare make the fetch of
// the missing ones fail, as a damaged array does.
class SafeArray {
public:
    struct Bound {
        long lowerBound;
        unsigned long count;
    };

    SafeArray(std::vector<Bound> bounds, std::vector<std::u16string> elements);
    // A one-dimensional array holding elements from lowerBound on.
    static SafeArray OneDimensional(std::vector<std::u16string> elements, long lowerBound = 0);

    unsigned GetDim() const { return static_cast<unsigned>(m_bounds.size()); }
    // dimension counts from 1; false when the array has no such dimension.
    bool GetLBound(unsigned dimension, long& bound) const;
    bool GetUBound(unsigned dimension, long& bound) const;
    // The element at index of a one-dimensional array; false outside the bounds or when it is
    // not stored.
    bool GetElement(long index, std::u16string& element) const;

private:
    std::vector<Bound> m_bounds;
    std::vector<std::u16string> m_elements;
};

struct Variant {
    uint16_t vt = VT_EMPTY;
    int16_t iVal = 0;                                   // VT_I2
    int32_t lVal = 0;                                   // VT_I4
    float fltVal = 0;                                   // VT_R4
    double dblVal = 0;                                  // VT_R8
    int16_t boolVal = 0;                                // VT_BOOL: VARIANT_TRUE (-1) or VARIANT_FALSE (0)
    std::u16string bstrVal;                             // VT_BSTR
    std::shared_ptr<SafeArray> parray;                  // VT_ARRAY | VT_BSTR
    std::u16string* pbstrVal = nullptr;                 // VT_BYREF | VT_BSTR, not owned
    std::shared_ptr<SafeArray>* pparray = nullptr;      // VT_BYREF | VT_ARRAY | VT_BSTR, not owned

    static Variant FromString(std::u16string text);
    static Variant FromArray(SafeArray array);
    static Variant FromShort(int16_t value);
    static Variant FromLong(int32_t value);
    static Variant FromFloat(float value);
    static Variant FromDouble(double value);
    static Variant FromBool(bool value);

    // The same type and value (strings compared exactly; arrays and references by identity).
    bool operator==(const Variant& other) const;
};

inline constexpr int16_t VARIANT_TRUE = -1, VARIANT_FALSE = 0;

// The value as a string, as the automation coercion gives it: numbers in the C locale's shortest
// form, a Boolean as "True" or "False", empty as "". False for arrays, references and other types.
bool VariantToString(const Variant& value, std::u16string& text);
// text coerced to type vt (VT_BSTR, VT_I2, VT_I4, VT_R4, VT_R8, VT_BOOL: "True"/"False" without
// case, or a number); false when it does not parse or is out of range for the type.
bool VariantFromString(std::u16string_view text, uint16_t vt, Variant& value);
// value as type vt: itself when it has that type, else through its string.
bool VariantChangeType(const Variant& value, uint16_t vt, Variant& out);

// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::u16string_view text);
// Malformed UTF-8 bytes become U+FFFD.
std::u16string Utf8ToWide(std::string_view text);

}  // namespace ov
