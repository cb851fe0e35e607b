// Readings of configuration values shared by the client configuration and its data sources:
// integers as the C library's atoi reads them, and switches compared with localized words.
#pragma once
#include <cstdint>
#include <string_view>

// The localized word a switch is on with ("TRUE").
inline constexpr uint16_t kMsgTrue = 26829;

// Leading blanks, an optional sign and the leading decimal digits; 0 when there are none.
// Values beyond the range of int saturate instead of overflowing.
int OVCfgAtoi(std::string_view text);

// True when value is the localized text of string id (compared as IsLocalString does). An empty
// value is never a word, so switches stay off when the language texts are not loaded.
bool OVCfgIsWord(std::string_view value, uint16_t id);
