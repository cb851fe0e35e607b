#include "common/udf_font.h"

#include <climits>
#include <cstdlib>
#include <string_view>

#include "platform/core/text.h"

namespace {

constexpr uint16_t kBadStyle = 27102;
constexpr uint16_t kUnknownFace = 27103;
constexpr uint16_t kBadSpec = 27104;
constexpr uint16_t kBadSize = 27105;

COVFontSpec::FamilySource s_familySource = nullptr;

struct StyleWord {
    std::string_view word;
    int weight;  // 0: not a weight word
    int italic;
    int underline;
};

constexpr StyleWord kStyleWords[] = {
    {"extralight", 200, 0, 0}, {"ultralight", 200, 0, 0}, {"light", 300, 0, 0},
    {"regular", 400, 0, 0},    {"medium", 500, 0, 0},     {"semibold", 600, 0, 0},
    {"demibold", 600, 0, 0},   {"bold", 700, 0, 0},       {"extrabold", 800, 0, 0},
    {"ultrabold", 800, 0, 0},  {"heavy", 900, 0, 0},      {"black", 900, 0, 0},
    {"italic", 0, 1, 0},       {"oblique", 0, 1, 0},      {"underline", 0, 0, 1},
    {"underlined", 0, 0, 1},
};

// Cuts text at its first hyphen: the part before it, trimmed; text keeps what follows.
std::string TakePart(std::string& text) {
    size_t hyphen = text.find('-');
    std::string part(ov::Trim(std::string_view(text).substr(0, hyphen)));
    text = hyphen == std::string::npos ? std::string() : text.substr(hyphen + 1);
    return part;
}

}  // namespace

std::mutex COVFontSpec::m_criticalSection;
std::string COVFontSpec::s_searchName;
int COVFontSpec::s_found = 0;

COVFontSpec::COVFontSpec() : m_lock(m_criticalSection, std::defer_lock) {}

COVFontSpec::~COVFontSpec() {
    if (m_lock.owns_lock()) m_lock.unlock();
}

void COVFontSpec::SetFamilySource(FamilySource source) { s_familySource = source; }

void COVFontSpec::SetDefault() {
    m_faceName = kDefaultFace;
    m_pointSize = 10;
    m_weight = 400;
    m_italic = 0;
    m_underline = 0;
    m_isDefault = 1;
}

uint16_t COVFontSpec::ParseSpec(const char* spec) {
    m_isDefault = 0;
    if (!spec || !*spec) return Fail(kBadSpec, {spec ? spec : ""});
    std::string text = spec;

    m_faceName = TakePart(text);
    if (!IsFontName(m_faceName)) return Fail(kUnknownFace, {m_faceName});

    const std::string size = TakePart(text);
    if (size.empty() || !ov::IsAsciiDigit(size[0])) return Fail(kBadSize, {size});
    long points = std::strtol(size.c_str(), nullptr, 10);
    m_pointSize = points > INT_MAX ? INT_MAX : static_cast<int>(points);
    if (m_pointSize <= 0) return Fail(kBadSize, {size});

    std::string style = TakePart(text);
    m_weight = 400;
    m_italic = 0;
    m_underline = 0;
    if (!style.empty() && !ov::EqualsNoCase(style, "normal")) {
        std::string_view rest = style;
        while (!rest.empty()) {
            size_t blank = rest.find(' ');
            std::string_view word = ov::TrimRight(rest.substr(0, blank));
            rest = blank == std::string_view::npos ? std::string_view() : ov::TrimLeft(rest.substr(blank + 1));
            const StyleWord* known = nullptr;
            for (const StyleWord& w : kStyleWords)
                if (ov::EqualsNoCase(word, w.word)) known = &w;
            if (!known) return Fail(kBadStyle, {std::string(word)});
            if (known->weight) m_weight = known->weight;
            if (known->italic) m_italic = 1;
            if (known->underline) m_underline = 1;
        }
    }

    std::string_view remains = ov::Trim(text);
    if (!remains.empty() && remains != "-") return Fail(kBadSpec, {spec});
    ClearErrorMsg();
    return 0;
}

COVFontSpec& COVFontSpec::operator=(const char* spec) {
    if (!spec || !*spec || ParseSpec(spec) != 0) SetDefault();
    return *this;
}

COVFontSpec& COVFontSpec::operator=(const COVFontSpec& other) {
    if (this == &other) return *this;
    m_faceName = other.m_faceName;
    m_pointSize = other.m_pointSize;
    m_weight = other.m_weight;
    m_italic = other.m_italic;
    m_underline = other.m_underline;
    m_isDefault = other.m_isDefault;
    return *this;
}

int COVFontSpec::CreateFont(OVFontDescription* desc) const {
    if (!desc) return 0;
    *desc = OVFontDescription{};
    desc->m_height = m_pointSize > INT_MAX / 10 ? INT_MAX : m_pointSize * 10;
    desc->m_weight = m_weight;
    desc->m_italic = m_italic;
    desc->m_underline = m_underline;
    size_t end = 0;
    for (size_t chars = 0; end < m_faceName.size() && chars < OVFontDescription::kMaxFaceChars; ++chars)
        end = ov::NextChar(m_faceName, end);
    desc->m_faceName = m_faceName.substr(0, end);
    return 1;
}

int COVFontSpec::IsFontName(const std::string& face) {
    if (face.empty()) return 0;
    FamilySource source = s_familySource;
    if (!source) return 1;
    m_lock.lock();
    s_searchName = face;
    s_found = 0;
    source([](const std::string& family) {
        if (family != s_searchName) return false;
        s_found = 1;
        return true;
    });
    int found = s_found;
    m_lock.unlock();
    return found;
}
