// Method arguments that cross library and automation boundaries: the counted string list in which
// a string array travels as one string ("2#2#ab0#" for the elements ab and the empty string), and
// the string array made from a script's automation argument.
#pragma once
#include <cstdint>
#include <string>

#include "common/object_base.h"
#include "platform/core/object.h"

namespace ov {
struct Variant;
}

inline constexpr uint16_t OVMSG_ARGS_BAD_VARIANT = 27266;   // argument of the wrong type or shape
inline constexpr uint16_t OVMSG_ARGS_BAD_ELEMENT = 27259;   // an array element could not be read

class COVInvokeMethodUtility : public ov::Object {
public:
    COVInvokeMethodUtility() = default;
    ~COVInvokeMethodUtility() override = default;

    // Empty for an empty array; else the count, "#", and per element its byte length, "#", text.
    static void ArrayToString(CStringArray& array, std::string& text);
    // 1 on success (an empty text gives an empty array), 0 for a malformed text; after 0 the
    // array holds the elements read so far and empty strings for the rest.
    static int StringToArray(const char* text, CStringArray& array);

private:
    // Decimal digits of |n| (1 for 0).
    static int IntLength(int n);
};

// Appends the strings of an automation argument (a wide string, or a one-dimensional safe array
// of wide strings, by value or by reference) to array as UTF-8. 0, 27266 for another type or
// shape, 27259 when an element cannot be read (the elements before it stay appended).
uint16_t QRXCopyFromSafeArray(CStringArray& array, const ov::Variant& value);
