// The user's regional settings as [Intl] keys (sDecimal, sThousand, sDate, sTime, s1159, s2359,
// sShortDate, iTime, iTLZero, iCountry, iCurrency, iNegCurr, iDigits, iLzero, sCountry,
// sCurrency, ...). A key comes from the [Intl] section of the profile named by ORVANE_INTL when
// that section has it, else from the POSIX locale of the environment (LC_ALL, LC_NUMERIC,
// LC_TIME, LC_MONETARY, LANG) where the locale tells it; the "C" and "POSIX" locales tell nothing,
// so the caller's default applies.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ov::Intl {

// The text of key, or nullopt when neither source has it.
std::optional<std::string> Get(std::string_view key);
// The text of key, or def.
std::string GetText(std::string_view key, std::string_view def);
// The leading decimal integer of key's text (0 when it has none), or def when the key is missing.
int GetInt(std::string_view key, int def);

}  // namespace ov::Intl
