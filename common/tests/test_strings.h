// Message texts for the tests, entered in the resource chain while a test runs.
#pragma once
#include "platform/core/resource.h"

namespace testing_strings {

inline const ov::StringEntry kEntries[] = {
    {20001, "Plain message"},
    {20002, "Value %1 of %2"},
    {20003, "%1 and %1 again"},
    {20004, "%1|%2|%3|%4|%5|%6|%7|%8|%9"},
    {20005, "Name: %1"},
    {20006, "Tenth: %10"},
    {20007, "AND"},
};
inline const ov::StringTable kTable = {"tests", kEntries, sizeof kEntries / sizeof kEntries[0], nullptr};

struct Scope {
    Scope() { ov::EnterStringTable(&kTable); }
    ~Scope() { ov::RemoveStringTable(&kTable); }
};

}  // namespace testing_strings
