// Reading an object's error stack in tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/object_base.h"

// The message numbers on an object's error stack, first first.
inline std::vector<uint16_t> MessageNumbers(COVObjectBase& o) {
    std::vector<uint16_t> numbers;
    uint16_t number = 0;
    std::string text;
    int more = 0;
    for (uint16_t i = 0; o.GetErrorMsg(i, number, text, more); ++i) numbers.push_back(number);
    return numbers;
}

// The text of the first message, empty when there is none.
inline std::string FirstMessageText(COVObjectBase& o) {
    uint16_t number = 0;
    std::string text;
    int more = 0;
    o.GetErrorMsg(0, number, text, more);
    return text;
}

// The texts of every message, first first, one a line.
inline std::string AllMessageTexts(COVObjectBase& o) {
    uint16_t number = 0;
    std::string text;
    std::string all;
    int more = 0;
    for (uint16_t i = 0; o.GetErrorMsg(i, number, text, more); ++i) all += text + "\n";
    return all;
}
