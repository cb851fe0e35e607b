/*
 * Fills, copies, reads and writes the values of a scheme through one table, whose row number is
 * also the index into m_colors. The two reset methods overwrite both switches and all the colours
 * in memory, while GetPhysDefPrefs and SetPhysDefPrefs carry the same values from and to a
 * property subset as decimal text. Reading replaces just the values it finds, so whatever the
 * object held before acts as the default, and a reset belongs before the read. A write ends by
 * marking the model's preferences changed.
 */
#include "uiframe/controls/display_scheme.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>
#include <memory>
#include <type_traits>

#include "common/property_set.h"
#include "objmgr/model/model.h"
#include "platform/ui/colors.h"
#include "platform/ui/system.h"

namespace {

constexpr int kFixed = -1;  // the system-colour scheme takes the palette-device value

// Each colour: its key, the table for displays that are not palette devices, the palette-device
// table, and the system colour the system-colour scheme takes (kFixed: the palette value).
struct SchemeColor {
    const char* key;
    // Both tables hold COLORREF values, blue in the high byte: 0x993300 is blue 0x99, green 0x33
    // and red 0.
    COLORREF normal;
    COLORREF palette;
    int system;
};

// The row order fixes which element of m_colors a key belongs to. Preferences are stored by key,
// so moving a row leaves saved schemes readable but changes the meaning of an index used
// elsewhere.
constexpr SchemeColor kSchemeColors[] = {
    {"ListTitleColor", 0x993300, 0x800000, ovui::COLOR_BTNFACE},
    {"ListTitleTextColor", 0xFFFFFF, 0xFFFFFF, ovui::COLOR_BTNTEXT},
    {"RowSelectionColor", 0xCCFFFF, 0x00FFFF, kFixed},
    {"MultiRowSelectionColor", 0xCCFFFF, 0x00FFFF, kFixed},
    {"HyperLinkColor", 0xCC6633, 0xFF0000, kFixed},
    {"ListChevronColor", 0x330099, 0x000080, ovui::COLOR_BTNTEXT},
    {"ListAltBackColor", 0xEEEEEE, 0xC0C0C0, kFixed},
    {"ListLockColsColor", 0xD0FFFF, 0x00FFFF, kFixed},
    {"ListBackColor", 0xFFFFFF, 0xFFFFFF, kFixed},
    {"ListTextColor", 0x000000, 0x000000, kFixed},
    {"FrameFormBkColor", 0xEEEEEE, 0xC0C0C0, ovui::COLOR_BTNFACE},
    {"FrameOtherBkColor", 0xFFFFFF, 0xFFFFFF, ovui::COLOR_WINDOW},
    {"FrameHighlightColor", 0x330099, 0x000080, ovui::COLOR_ACTIVECAPTION},
    {"FrameUnhighlightColor", 0xCCCCCC, 0x808080, ovui::COLOR_INACTIVECAPTION},
    // The applet's active title swaps the caption pair: text colour as colour and back.
    {"FrameActiveTitleColor", 0x330099, 0x000080, ovui::COLOR_CAPTIONTEXT},
    {"FrameActiveTitleTextColor", 0xFFFFFF, 0xFFFFFF, ovui::COLOR_ACTIVECAPTION},
    {"FrameInactiveTitleColor", 0xCCCCCC, 0x808080, ovui::COLOR_INACTIVECAPTION},
    {"FrameInactiveTitleTextColor", 0x666666, 0xC0C0C0, ovui::COLOR_INACTIVECAPTIONTEXT},
    {"FrameButtonFaceColor", 0xC0C0C0, 0xC0C0C0, ovui::COLOR_BTNFACE},
    {"FrameButtonFocusColor", 0x000000, 0x000000, ovui::COLOR_BTNTEXT},
    {"FrameButtonTextColor", 0x000000, 0x000000, ovui::COLOR_BTNTEXT},
    {"FrameGuttersColor", 0xFFFFFF, 0xFFFFFF, ovui::COLOR_BTNFACE},
    {"FrameEditBorderColor", 0x000000, 0x000000, ovui::COLOR_BTNTEXT},
    {"FrameLabelTextColor", 0x000000, 0x000000, ovui::COLOR_BTNTEXT},
    {"FrameEditBackColor", 0xFFFFFF, 0xFFFFFF, ovui::COLOR_WINDOW},
    {"FrameEditTextColor", 0x000000, 0x000000, ovui::COLOR_BTNTEXT},
    {"NavBarViewTitleColor", 0x808080, 0x808080, ovui::COLOR_ACTIVECAPTION},
    {"NavBarViewTitleTextColor", 0x600000, 0x800000, ovui::COLOR_CAPTIONTEXT},
    {"NavBarActiveTitleColor", 0xCC6600, 0xFF0000, ovui::COLOR_ACTIVECAPTION},
    {"NavBarActiveTitleTextColor", 0xFFFFFF, 0xFFFFFF, ovui::COLOR_CAPTIONTEXT},
    {"NavBarInactiveTitleColor", 0x600000, 0x800000, ovui::COLOR_INACTIVECAPTION},
    {"NavBarInactiveTitleTextColor", 0xCFFFFF, 0xFFFFFF, ovui::COLOR_INACTIVECAPTIONTEXT},
    {"NavBarArrowsColor", 0xFFFFFF, 0xFFFFFF, ovui::COLOR_BTNTEXT},
    {"NavBarHighlightColor", 0xFFFFFF, 0xFFFFFF, ovui::COLOR_ACTIVECAPTION},
};
// The loops below run to kColorCount over this table and m_colors together, so a row added without
// raising the count must not compile.
static_assert(std::size(kSchemeColors) == COVDisplayScheme::kColorCount);

constexpr uint16_t kBuiltInNames[] = {OVSTR_SCHEME_ORIGINAL, OVSTR_SCHEME_CLASSIC, OVSTR_SCHEME_STANDARD,
                                      OVSTR_SCHEME_SYSTEM};
constexpr const char* kCurrentScheme = "CurrentScheme";
constexpr const char* kSchemes = "Schemes";

// Reads text as "%d" does: blanks, a sign, digits up to the first other character. False, value
// unchanged, without digits or when the number does not fit 32 bits.
bool ScanDecimal(const std::string& text, int32_t& value) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // One sign at most is taken: in "+-5" the minus then stands where a digit is needed, and the
    // scan fails.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t first = i;
    int64_t magnitude = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Tested after each digit, so the next multiplication starts from at most 2147483648 and
        // cannot overflow 64 bits. The one extra above INT32_MAX lets the magnitude of INT32_MIN
        // through.
        if (magnitude > int64_t(INT32_MAX) + 1) return false;
    }
    // Empty text, a lone sign and text that starts with a letter end here.
    if (i == first) return false;
    const int64_t v = negative ? -magnitude : magnitude;
    // With the sign known the exact range applies: "-2147483648" passes, "2147483648" does not.
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = int32_t(v);
    return true;
}

// The container of a scheme and its key: "Schemes" and the name, or the whole set and
// "CurrentScheme".
COVPropertySet* SchemeContainer(COVModel* model, const char* name, const char*& key) {
    // The key only points at the caller's name, so it is good for as long as that string is.
    key = name ? name : kCurrentScheme;
    return model ? model->GetPrefSubset(name ? kSchemes : nullptr) : nullptr;
}

}  // namespace

COVDisplayScheme::COVDisplayScheme() = default;
COVDisplayScheme::~COVDisplayScheme() = default;

const char* COVDisplayScheme::ColorKey(int index) {
    // An index out of range gives an empty string, never null.
    return index >= 0 && index < kColorCount ? kSchemeColors[index].key : "";
}

void COVDisplayScheme::CopyScheme(const COVDisplayScheme* other) {
    if (!other || other == this) return;
    m_bSystemColors = other->m_bSystemColors;
    m_b3DControls = other->m_b3DControls;
    std::copy(std::begin(other->m_colors), std::end(other->m_colors), std::begin(m_colors));
}

COVDisplayScheme& COVDisplayScheme::operator=(const COVDisplayScheme& other) {
    CopyScheme(&other);
    return *this;
}

void COVDisplayScheme::ResetDefaultColors(int notPalette) {
    // Index 0, for example, becomes 0x993300 with a non-zero argument and 0x800000 with zero.
    for (int i = 0; i < kColorCount; ++i) m_colors[i] = notPalette ? kSchemeColors[i].normal : kSchemeColors[i].palette;
    m_bSystemColors = 0;
    m_b3DControls = 1;
}

void COVDisplayScheme::ResetSystemColors() {
    for (int i = 0; i < kColorCount; ++i) {
        const SchemeColor& c = kSchemeColors[i];
        // The colours are copied as numbers, so a later change of the system colours shows only
        // after another call. Rows without a system colour take the palette value on every
        // display.
        m_colors[i] = c.system == kFixed ? c.palette : ovui::System::sysColor(c.system).value;
    }
    m_bSystemColors = 1;
    m_b3DControls = 1;
}

void COVDisplayScheme::GetPhysDefPrefs(COVModel* model, const char* name) {
    const char* key = nullptr;
    COVPropertySet* container = SchemeContainer(model, name, key);
    COVPropertySet* scheme = nullptr;
    // Left before any member is touched, so a missing scheme keeps the object as it was.
    if (!container || !container->GetSubset(key, scheme) || !scheme) return;
    std::string text;
    // The name id and the built-in mark are not stored but worked out from the name. Without a
    // stored name all three members stay.
    if (scheme->GetProperty("Name", text)) {
        m_strName = text;
        m_nNameId = 0;
        for (uint16_t id : kBuiltInNames)
            if (model->IsLocalString(m_strName.c_str(), id)) {
                m_nNameId = id;
                break;
            }
        m_bBuiltIn = m_nNameId != 0 ? 1 : 0;
    }
    // Serves the int switches and the unsigned colours alike. The cast keeps all 32 bits, so a
    // colour written as a negative number comes back as the same colour. Since the member is set
    // last, a failed lookup or scan leaves it alone.
    auto scan = [&](const char* property, auto& member) {
        int32_t value = 0;
        if (scheme->GetProperty(property, text) && ScanDecimal(text, value))
            member = static_cast<std::remove_reference_t<decltype(member)>>(value);
    };
    scan("SystemColors", m_bSystemColors);
    scan("3DControls", m_b3DControls);
    for (int i = 0; i < kColorCount; ++i) scan(kSchemeColors[i].key, m_colors[i]);
}

void COVDisplayScheme::SetPhysDefPrefs(COVModel* model, const char* name) {
    const char* key = nullptr;
    COVPropertySet* container = SchemeContainer(model, name, key);
    if (!container) return;
    COVPropertySet* scheme = nullptr;
    if (!container->GetSubset(key, scheme) || !scheme) {
        // The container takes ownership of the new subset, so the pointer to write through is
        // fetched from it again by key.
        container->AddSubset(std::make_unique<COVPropertySet>(key));
        container->GetSubset(key, scheme);
    }
    if (!scheme) return;
    // This is the object's own name, while the subset's key comes from the argument; nothing here
    // makes the two agree.
    scheme->AddProperty("Name", m_strName.c_str());
    // Any non-zero switch is written as 1, so a value such as 5 does not survive a write and a
    // read.
    scheme->AddProperty("SystemColors", m_bSystemColors ? "1" : "0");
    scheme->AddProperty("3DControls", m_b3DControls ? "1" : "0");
    // Signed decimal text, as the colours are read back.
    for (int i = 0; i < kColorCount; ++i)
        scheme->AddProperty(kSchemeColors[i].key, std::to_string(static_cast<int32_t>(m_colors[i])).c_str());
    // The model cannot be null here, because SchemeContainer gives no container without one.
    model->SetPrefsDirty(1);
}
