// The expense components' look-ups in the lists of values: the display value of a code in the
// session's language, through the application model, unless a test has put a look-up of its own
// in front of it (one that records the look-ups, or refuses one).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class COVModelPhysDef;

using OVExpenseLovLookup =
    std::function<uint16_t(COVModelPhysDef& model, const std::string& code, const std::string& type, std::string& display)>;

// 0 with display set (empty when the list has no such code); on failure the error is on the
// model's stack and display is empty.
uint16_t OVExpenseLovNameVal(COVModelPhysDef& model, const std::string& code, const std::string& type,
                             std::string& display);
// Tests: every later look-up goes to lookup; an empty one gives back the model's own.
void OVExpenseSetLovLookup(OVExpenseLovLookup lookup);
