#include "common/string_utils.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/core/text.h"

void AddQuotes(std::string& text, char quote) {
    std::string out(1, quote);
    for (char c : text) {
        out += c;
        if (c == quote) out += c;
    }
    out += quote;
    text = std::move(out);
}

void DelQuotes(std::string& text, char quote) {
    if (text.size() < 2 || text.front() != quote || text.back() != quote) return;
    std::string inner = text.substr(1, text.size() - 2);
    std::string out;
    for (size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        if (inner[i] == quote && i + 1 < inner.size() && inner[i + 1] == quote) ++i;
    }
    text = std::move(out);
}

void StripQuotes(std::string& text) {
    if (text.size() > 1 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0]) DelQuotes(text, text[0]);
}

namespace {

// What the search language cannot carry inside quotes: a tab or a line feed (read as blanks), a
// byte 0 or 127 (refused).
bool Unsearchable(const std::string& value) {
    return value.find_first_of(std::string_view("\t\n\x7f\0", 4)) != std::string::npos;
}

}  // namespace

std::string EscapeSearchWildcards(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '?' || c == '*' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

bool FieldDataToSearch(std::string& value) {
    if (Unsearchable(value)) return false;
    // Without a wildcard a backslash is itself; with one every backslash is escaped too.
    if (value.find_first_of("?*") != std::string::npos) value = EscapeSearchWildcards(value);
    AddQuotes(value, '"');
    return true;
}

bool FieldDataToPrefixSearch(std::string& value, const std::string& wildcard) {
    if (Unsearchable(value)) return false;
    // A pattern: each of the value's backslashes is escaped whether it holds a wildcard or not.
    value = EscapeSearchWildcards(value) + wildcard;
    AddQuotes(value, '"');
    return true;
}

std::string SearchFieldRef(const std::string& name) {
    std::string ref = "[";
    for (char c : name) {
        ref += c;
        if (c == ']') ref += c;
    }
    return ref + "]";
}

void SearchToFieldData(std::string& literal) {
    StripQuotes(literal);
    if (literal.find("?*") == std::string::npos) return;
    std::string out;
    for (size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] == '\\' && i + 1 < literal.size()) ++i;
        out += literal[i];
    }
    literal = std::move(out);
}

std::string& GetNextToken(std::string& token, const char*& cursor) {
    token.clear();
    if (!cursor) return token;
    while (*cursor == ' ' || *cursor == '\t' || *cursor == '\n') ++cursor;
    std::string_view rest(cursor);
    size_t pos = 0;
    if (!rest.empty() && (rest[0] == '"' || rest[0] == '\'')) {
        char quote = rest[0];
        pos = 1;
        while (pos < rest.size()) {
            if (rest[pos] == quote) {
                if (pos + 1 < rest.size() && rest[pos + 1] == quote) {
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            pos = ov::NextChar(rest, pos);
        }
    } else {
        while (pos < rest.size() && rest[pos] != ' ' && rest[pos] != '\t' && rest[pos] != '\n')
            pos = ov::NextChar(rest, pos);
    }
    pos = std::min(pos, rest.size());
    token.assign(rest.substr(0, pos));
    cursor += pos;
    return token;
}

void GetBaseAndExtension(const std::string& path, std::string& name, std::string& extension) {
    size_t cut = path.rfind('\\');
    if (cut == std::string::npos) cut = path.rfind('/');
    name = cut == std::string::npos ? path : path.substr(cut + 1);
    size_t dot = name.rfind('.');
    extension = (name.empty() || dot == std::string::npos) ? std::string() : name.substr(dot + 1);
}

namespace {
constexpr std::array<unsigned, 131> kPrimes = {
    2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 73, 79, 83, 89, 97, 107,
    113, 127, 137, 149, 163, 179, 193, 211, 229, 251, 271, 293, 317, 347, 373, 401, 433, 467, 503,
    547, 593, 641, 691, 751, 811, 877, 947, 1021, 1103, 1193, 1291, 1399, 1511, 1637, 1777, 1931,
    2089, 2267, 2459, 2663, 2879, 3119, 3373, 3659, 3967, 4297, 4651, 5039, 5449, 5897, 6379, 6907,
    7477, 8093, 8761, 9479, 10259, 11113, 12037, 13033, 14107, 15271, 16529, 17891, 19373, 20963,
    22691, 24571, 26597, 28793, 31177, 33749, 36529, 39541, 42797, 46327, 50147, 54287, 58763,
    63611, 68863, 74551, 80701, 87359, 94561, 102359, 110807, 119953, 129853, 140557, 152147,
    164701, 178289, 193003, 208927, 226169, 244837, 265037, 286927, 310591, 336211, 363949,
    393977, 426487, 461677, 499781};

constexpr std::pair<uint16_t, int> kErrCodes[] = {
    {26985, 4191}, {26986, 4192}, {26987, 4193}, {26988, 4194}, {26989, 4196}, {26990, 4195},
    {26991, 4197}, {26992, 4198}, {27009, 4098}, {27010, 4097}, {27011, 4188}, {27012, 4189},
    {27014, 4099}, {27018, 4100}, {27020, 4199}, {27022, 4200}, {27024, 4101}, {27025, 4102},
    {27026, 4103}, {27028, 4201}, {27029, 4104}, {27039, 4105}, {27040, 4106}, {27046, 4107},
    {27047, 4108}, {27048, 4109}, {27051, 4110}, {27053, 4202}, {27054, 4111}, {27055, 4112},
    {27057, 4113}, {27124, 4123}, {27125, 4124}, {27126, 4125}, {27129, 4126}, {27130, 4127},
    {27131, 4128}, {27132, 4129}, {27133, 4130}, {27134, 4131}, {27138, 4132}, {27139, 4133},
    {27141, 4134}, {27145, 4135}, {27146, 4136}, {27147, 4137}, {27149, 4138}, {27153, 4139},
    {27154, 4140}, {27155, 4141}, {27159, 4142}, {27160, 4143}, {27161, 4144}, {27166, 4145},
    {27170, 4146}, {27171, 4147}, {27172, 4148}, {27184, 4149}, {27185, 4150}, {27186, 4151},
    {27187, 4152}, {27188, 4153}, {27189, 4154}, {27191, 4155}, {27194, 4156}, {27203, 4157},
    {27204, 4158}, {27210, 4159}, {27211, 4160}, {27212, 4161}, {27213, 4162}, {27228, 4163},
    {27229, 4164}, {27230, 4165}, {27231, 4166}, {27232, 4167}, {27233, 4168}, {27237, 4169},
    {27246, 4170}, {27247, 4171}, {27258, 4115}, {27259, 4116}, {27260, 4117}, {27261, 4118},
    {27262, 4120}, {27263, 4119}, {27265, 4114}, {27266, 4121}, {27267, 4122}, {27314, 4172},
    {27321, 4173}, {27346, 4174}, {27347, 4175}, {27356, 4176}, {27357, 4177}, {27358, 4178},
    {27359, 4179}, {27366, 4180}, {27367, 4181}, {27368, 4182}, {27369, 4183}, {27422, 4184},
    {27494, 4185}, {27497, 4186}, {27499, 4187}};
}  // namespace

unsigned GetNearPrime(unsigned n) {
    const int count = static_cast<int>(kPrimes.size());
    int low = 0, high = count, mid = 65;
    for (;;) {
        if (n > kPrimes[static_cast<size_t>(mid)]) low = mid;
        else high = mid;
        int next = (low + high) / 2;
        mid = next;
        if (!(next > low && next < high)) break;
    }
    unsigned p = kPrimes[static_cast<size_t>(mid)];
    if (p < n) {
        if (mid + 1 < count && kPrimes[static_cast<size_t>(mid + 1)] - n < n - p)
            return kPrimes[static_cast<size_t>(mid + 1)];
        return p;
    }
    if (mid > 0 && n - kPrimes[static_cast<size_t>(mid - 1)] < p - n) return kPrimes[static_cast<size_t>(mid - 1)];
    return p;
}

int GetTranslatedErrCode(uint16_t number) {
    if (number == 0) return 0;
    for (const auto& [internal, external] : kErrCodes)
        if (internal == number) return external;
    return 4096;
}

int QRXGetToken(const char* text, const char* key, std::string& value) {
    if (!text || !key) return 0;
    std::string_view s(text);
    size_t pos = 0;
    for (;;) {
        while (pos < s.size() && s[pos] == ' ') ++pos;
        size_t nameStart = pos;
        while (pos < s.size() && s[pos] != ' ' && s[pos] != '=') ++pos;
        if (pos >= s.size()) return 0;
        std::string_view name = s.substr(nameStart, pos - nameStart);
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '=')) ++pos;
        if (pos >= s.size() || s[pos] != '"') return 0;
        size_t valueStart = ++pos;
        size_t close = s.find('"', valueStart);
        std::string_view v = s.substr(valueStart, close == std::string_view::npos ? close : close - valueStart);
        if (ov::EqualsNoCase(name, key)) {
            value.assign(v);
            return 1;
        }
        if (close == std::string_view::npos) return 0;
        pos = close + 1;
    }
}
