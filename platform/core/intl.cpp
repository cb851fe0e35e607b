/*
 * Looks up regional settings by key, first in a profile and then in the environment's POSIX
 * locale. Get tries FromProfile, then FromPosix, which maps a few keys to langinfo items and
 * reshapes some of the texts; GetText and GetInt add the caller's default. Nothing is cached: each
 * lookup reads the environment again, so a changed variable takes effect at the next call.
 */
#include "platform/core/intl.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/core/profile.h"
#include "platform/core/text.h"

namespace ov::Intl {
namespace {

constexpr const char* kSection = "Intl";

std::optional<std::string> FromProfile(std::string_view key) {
    const char* path = std::getenv("ORVANE_INTL");
    if (!path || !*path) return std::nullopt;
    std::string error;
    std::optional<Profile> profile = Profile::Open(path, error);
    // A profile that cannot be opened counts as one without the key: its error is dropped and the
    // locale is asked instead.
    if (!profile || !profile->Has(kSection, key)) return std::nullopt;
    return profile->Get(kSection, key);
}

// The environment's locale for a category, or null when it is the plain C locale.
struct LocaleDeleter {
    void operator()(locale_t loc) const {
        if (loc) freelocale(loc);
    }
};
using LocalePtr = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleDeleter>;

// LC_ALL overrides the category's own variable, and LANG is the fallback; an empty variable is
// passed over like an unset one.
std::string EnvLocaleName(const char* category) {
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

LocalePtr EnvLocale(int mask, const char* category) {
    const std::string name = EnvLocaleName(category);
    if (name.empty() || name == "C" || name == "POSIX" || StartsWithNoCase(name, "C.")) return nullptr;
    // newlocale returns null for a locale that is not installed, which callers then treat like the
    // C locale.
    return LocalePtr(newlocale(mask, name.c_str(), static_cast<locale_t>(nullptr)));
}

std::optional<std::string> Langinfo(int mask, const char* category, nl_item item) {
    LocalePtr loc = EnvLocale(mask, category);
    if (!loc) return std::nullopt;
    const char* text = nl_langinfo_l(item, loc.get());
    if (!text || !*text) return std::nullopt;
    // The text is copied because it belongs to the locale, which loc frees on return.
    return std::string(text);
}

// "%d.%m.%Y" as a short date picture "dd.MM.yyyy"; nullopt for conversions it cannot show.
std::optional<std::string> DatePicture(const std::string& format) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // A lone % at the end has no conversion letter, so the whole format is refused.
        if (++i >= format.size()) return std::nullopt;
        switch (format[i]) {
            case 'd': case 'e': out += "dd"; break;
            case 'm': out += "MM"; break;
            case 'y': out += "yy"; break;
            case 'Y': out += "yyyy"; break;
            // One unknown conversion rejects the whole picture rather than leaving a gap: "%d %b
            // %Y" gives nullopt, "%m/%d/%y" gives "MM/dd/yy".
            default: return std::nullopt;
        }
    }
    return out;
}

// The first character of the format that is not a conversion or a letter: its separator.
std::optional<std::string> Separator(const std::optional<std::string>& format) {
    if (!format) return std::nullopt;
    for (size_t i = 0; i < format->size(); ++i) {
        const char c = (*format)[i];
        if (c == '%') {
            // Steps over the character after %, so "%H:%M:%S" gives ":". In "%-d/%m" this skips
            // the "-", the letter test passes over the "d", and "/" is found.
            ++i;
            continue;
        }
        if (!IsAsciiAlpha(c) && !IsAsciiSpace(c)) return std::string(1, c);
    }
    return std::nullopt;
}

std::optional<std::string> FromPosix(std::string_view key) {
    if (EqualsNoCase(key, "sDecimal")) return Langinfo(LC_NUMERIC_MASK, "LC_NUMERIC", RADIXCHAR);
    if (EqualsNoCase(key, "sThousand")) return Langinfo(LC_NUMERIC_MASK, "LC_NUMERIC", THOUSEP);
    if (EqualsNoCase(key, "s1159")) return Langinfo(LC_TIME_MASK, "LC_TIME", AM_STR);
    if (EqualsNoCase(key, "s2359")) return Langinfo(LC_TIME_MASK, "LC_TIME", PM_STR);
    if (EqualsNoCase(key, "sDate")) return Separator(Langinfo(LC_TIME_MASK, "LC_TIME", D_FMT));
    if (EqualsNoCase(key, "sTime")) return Separator(Langinfo(LC_TIME_MASK, "LC_TIME", T_FMT));
    if (EqualsNoCase(key, "sShortDate")) {
        std::optional<std::string> format = Langinfo(LC_TIME_MASK, "LC_TIME", D_FMT);
        return format ? DatePicture(*format) : std::nullopt;
    }
    if (EqualsNoCase(key, "iTime")) {
        // A 24-hour clock has no AM text.
        if (!EnvLocale(LC_TIME_MASK, "LC_TIME")) return std::nullopt;
        return std::string(Langinfo(LC_TIME_MASK, "LC_TIME", AM_STR) ? "0" : "1");
    }
    // Other keys, such as iCountry or iDigits, can come only from the profile.
    return std::nullopt;
}

}  // namespace

std::optional<std::string> Get(std::string_view key) {
    if (std::optional<std::string> value = FromProfile(key)) return value;
    return FromPosix(key);
}

std::string GetText(std::string_view key, std::string_view def) {
    std::optional<std::string> value = Get(key);
    return value ? *value : std::string(def);
}

int GetInt(std::string_view key, int def) {
    std::optional<std::string> value = Get(key);
    if (!value) return def;
    return std::atoi(value->c_str());
}

}  // namespace ov::Intl
