/*
 * Turns typed preference values into the text kept in the model's store and back. An integer read
 * goes through GetIntPref and GetPref to the model and is parsed on the way back; an integer write
 * goes through SetIntPref and SetPref as decimal text. Without a frame manager or a model, reads
 * give empty text or 0 and writes are dropped. The look in force shares one section with the name
 * of the scheme it came from, and changing a colour there clears that name, so applying a scheme
 * must write the name last. Toolbars bypass this text path and are edited directly as property
 * subsets.
 */
#include "uiframe/shell/prf_velmor.h"

#include <cstdio>
#include <limits>
#include <memory>

#include "common/property_set.h"
#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "platform/ui/system.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"

namespace {

constexpr const char* kCurrentScheme = "CurrentScheme";
// Sits in the same section as the colours. An empty name means that they no longer match a named
// scheme.
constexpr const char* kSchemeName = "Name";
constexpr const char* kToolbars = "Toolbars";
constexpr const char* kNamedProps = "NamedProps";

// Lets a line of the list name a clamp even where the setter stores the value as given.
int Kept(int value) { return value; }
int NotNegative(int value) { return value < 0 ? 0 : value; }
// 28800 is 8 × 3600, eight in the morning counted in seconds from midnight. Zero passes, since a
// day may start at midnight.
int DayStart(int value) { return value < 0 ? 28800 : value; }
// Zero is replaced here too, because a day that ends at second 0 would be empty. 68400 is 19 ×
// 3600.
int DayEnd(int value) { return value <= 0 ? 68400 : value; }

// Compares the whole text without regard to case: "YES" is true, while "2", "yes please" and an
// empty text are false.
bool IsTrueText(const std::string& text) {
    for (const char* word : {"y", "yes", "t", "true", "on", "1"})
        if (ov::EqualsNoCase(text, word)) return true;
    return false;
}

}  // namespace

COVPrfVelmor::COVPrfVelmor(COVFrameMgr* frameMgr) : m_pFrameMgr(frameMgr) {
    // The model may not exist yet. Then no scheme is installed here, and ResetSchemes has to be
    // called once it does.
    if (Model()) ResetSchemes();
}

COVModel* COVPrfVelmor::Model() const { return m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr; }

int COVPrfVelmor::IsDirty() const { return Model() ? Model()->IsPrefsDirty() : 0; }
int COVPrfVelmor::SetDirty(int dirty) { return Model() ? Model()->SetPrefsDirty(dirty) : 0; }
int COVPrfVelmor::IsUserDirty() const { return Model() ? Model()->IsPrefsUserDirty() : 0; }
void COVPrfVelmor::SetUserDirty(int dirty) {
    if (Model()) Model()->SetPrefsUserDirty(dirty);
}

// Reads a sign and the digits after it and stops at the first other character: "12px" gives 12,
// and " 7" gives 0 because blanks are not skipped.
int COVPrfVelmor::ReadInteger(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    // The index moves past either sign, but only a minus sets the flag.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return 0;
    int64_t value = 0;
    // The negative limit is one larger than the positive one. It is negated in 64 bits because
    // 2147483648 does not fit an int32_t.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, so the value is within the limit before the next multiplication
        // and cannot overflow 64 bits. "2147483648" gives 0, "-2147483648" is accepted.
        if (value > limit) return 0;
    }
    return static_cast<int>(negative ? -value : value);
}

int COVPrfVelmor::GetPref(const char* section, const char* key, std::string& value) const {
    // Cleared first so that text left from an earlier call cannot pass for the preference when
    // there is no model.
    value.clear();
    return Model() && Model()->GetPreference(section, key, value) ? 1 : 0;
}

void COVPrfVelmor::SetPref(const char* section, const char* key, const std::string& value) {
    if (Model()) Model()->SetPreference(section, key, value);
}

int COVPrfVelmor::GetIntPref(const char* section, const char* key) const {
    std::string text;
    GetPref(section, key, text);
    return ReadInteger(text);
}

void COVPrfVelmor::SetIntPref(const char* section, const char* key, int value, int schemeKey) {
    if (!Model()) return;
    // Must be read before the write below, or the comparison would see the new value. Other keys
    // skip the extra read.
    const int old = schemeKey ? GetIntPref(section, key) : 0;
    SetPref(section, key, std::to_string(value));
    // Writing the value already stored keeps the scheme name. A missing key counts as 0, so a
    // first write of 0 keeps it as well.
    if (schemeKey && old != value) ClearScheme();
}

// --- The typed accessors, one pair per line of the list --------------------------------------

#define OV_PRF_DEFINE_Int(stem, section, key, clamp)                                  \
    int COVPrfVelmor::Get##stem() { return GetIntPref(section, key); }                \
    void COVPrfVelmor::Set##stem(int value) { SetIntPref(section, key, clamp(value), 0); }
#define OV_PRF_DEFINE_Index(stem, section, key, clamp)                                                       \
    unsigned COVPrfVelmor::Get##stem() { return static_cast<unsigned>(GetIntPref(section, key)); }           \
    void COVPrfVelmor::Set##stem(int value) { SetIntPref(section, key, clamp(value), 0); }
#define OV_PRF_DEFINE_Flag(stem, section, key, clamp) OV_PRF_DEFINE_Int(stem, section, key, clamp)
#define OV_PRF_DEFINE_AnyFlag(stem, section, key, clamp)                              \
    int COVPrfVelmor::Get##stem() { return GetIntPref(section, key) != 0 ? 1 : 0; }   \
    void COVPrfVelmor::Set##stem(int value) { SetIntPref(section, key, clamp(value), 0); }
#define OV_PRF_DEFINE_Text(stem, section, key, clamp)                                      \
    void COVPrfVelmor::Get##stem(std::string& value) { GetPref(section, key, value); }     \
    void COVPrfVelmor::Set##stem(std::string value) { SetPref(section, key, value); }
// Colours go through the signed integer path: 0xFFFFFFFF is stored as "-1" and the cast in the
// getter restores the same bits. The clamp column is not used.
#define OV_PRF_DEFINE_Color(stem, section, key, clamp)                                                     \
    COLORREF COVPrfVelmor::Get##stem() { return static_cast<COLORREF>(GetIntPref(section, key)); }         \
    void COVPrfVelmor::Set##stem(COLORREF value) { SetIntPref(section, key, static_cast<int>(value), 0); }
#define OV_PRF_DEFINE_LongOut(stem, section, key, clamp)                                  \
    void COVPrfVelmor::Get##stem(long& value) { value = GetIntPref(section, key); }       \
    void COVPrfVelmor::Set##stem(long value) {                                            \
        SetIntPref(section, key, clamp(static_cast<int>(value)), 0);                      \
    }
#define OV_PRF_DEFINE_IntOut(stem, section, key, clamp)                                 \
    void COVPrfVelmor::Get##stem(int& value) { value = GetIntPref(section, key); }      \
    void COVPrfVelmor::Set##stem(int value) { SetIntPref(section, key, clamp(value), 0); }
// Pastes the kind onto the macro name, so a line of kind Text expands through OV_PRF_DEFINE_Text.
// A new kind needs such a macro here and a matching declaring one in the header.
#define OV_PRF_DEFINE(stem, section, key, kind, clamp) OV_PRF_DEFINE_##kind(stem, section, key, clamp)
OV_PREFERENCE_LIST(OV_PRF_DEFINE)

#define OV_PRF_DEFINE_SCHEME_COLOR(stem, key, system)                                                      \
    COLORREF COVPrfVelmor::Get##stem(int raw) {                                                            \
        if (system < 0 || raw || !GetSystemColors()) return static_cast<COLORREF>(GetIntPref(kCurrentScheme, key)); \
        return ovui::System::sysColor(system).value;                                                       \
    }                                                                                                      \
    void COVPrfVelmor::Set##stem(COLORREF value) { SetIntPref(kCurrentScheme, key, static_cast<int>(value), 1); }
OV_SCHEME_COLOR_LIST(OV_PRF_DEFINE_SCHEME_COLOR)

int COVPrfVelmor::GetSystemColors() { return GetIntPref(kCurrentScheme, "SystemColors"); }
void COVPrfVelmor::SetSystemColors(int value) { SetIntPref(kCurrentScheme, "SystemColors", value, 1); }
int COVPrfVelmor::Get3DControls() { return GetIntPref(kCurrentScheme, "3DControls"); }
void COVPrfVelmor::Set3DControls(int value) { SetIntPref(kCurrentScheme, "3DControls", value, 1); }

// --- Named preferences and the query map ------------------------------------------------------

int COVPrfVelmor::GetNamedProperty(const char* name, std::string& value) {
    value.clear();
    if (!name || !*name) return 0;
    return GetPref(kNamedProps, name, value);
}

void COVPrfVelmor::SetNamedProperty(const char* name, const char* value) {
    if (name && *name) SetPref(kNamedProps, name, value ? value : "");
}

int COVPrfVelmor::GetNamedBooleanProp(const char* name, int& value) {
    value = 0;
    std::string text;
    if (!GetNamedProperty(name, text)) return 0;
    value = IsTrueText(text) ? 1 : 0;
    return 1;
}

void COVPrfVelmor::SetNamedBooleanProp(const char* name, int value) { SetNamedProperty(name, value ? "Y" : "N"); }

int COVPrfVelmor::GetNamedIntegerProp(const char* name, int& value) {
    value = 0;
    std::string text;
    GetNamedProperty(name, text);
    // ReadInteger gives 0 both for "0" and for text that is no number, so the first character is
    // tested to tell the two apart.
    if (text.empty() || std::string_view("-0123456789").find(text[0]) == std::string_view::npos) return 0;
    value = ReadInteger(text);
    return 1;
}

void COVPrfVelmor::SetNamedIntegerProp(const char* name, int value) {
    SetNamedProperty(name, std::to_string(value).c_str());
}

void COVPrfVelmor::GetDefaultQuery(const std::string& view, std::string& query) {
    GetPref("QueryMap", view.c_str(), query);
}

void COVPrfVelmor::SetDefaultQuery(const std::string& view, const std::string& query) {
    SetPref("QueryMap", view.c_str(), query);
}

// --- Toolbar layouts -----------------------------------------------------------------------------

int COVPrfVelmor::GetToolbarByName(const char* name, COVPrfToolbar*& toolbar) {
    toolbar = nullptr;
    COVPropertySet* bars = Model() ? Model()->GetPrefSubset(kToolbars) : nullptr;
    COVPropertySet* bar = nullptr;
    // The order matters: the subset is looked up only once the section and the name are known to
    // be there.
    if (!bars || !name || !bars->GetSubset(name, bar) || !bar) return 0;
    auto made = std::make_unique<COVPrfToolbar>();
    made->m_strName = name;
    std::string text;
    if (bar->GetProperty("Show", text)) made->m_bShown = ReadInteger(text);
    // Numbering starts at 1 and the first gap ends the list: with Command1, Command2 and Command4
    // stored, two commands are read.
    for (int i = 1; bar->GetProperty(("Command" + std::to_string(i)).c_str(), text); ++i) made->m_commands.push_back(text);
    // Ownership passes to the caller, who has to delete the layout.
    toolbar = made.release();
    return 1;
}

int COVPrfVelmor::AddToolbar(const COVPrfToolbar* toolbar) {
    if (!toolbar || !Model()) return 0;
    COVPropertySet* bars = Model()->GetPrefSubset(kToolbars);
    COVPropertySet* bar = nullptr;
    // A layout already stored under this name wins; nothing is overwritten and the changed flag is
    // left alone.
    if (bars->GetSubset(toolbar->m_strName.c_str(), bar) && bar) return 1;
    auto made = std::make_unique<COVPropertySet>(toolbar->m_strName.c_str());
    made->AddProperty("Show", toolbar->m_bShown ? "1" : "0");
    for (size_t i = 0; i < toolbar->m_commands.size(); ++i)
        made->AddProperty(("Command" + std::to_string(i + 1)).c_str(), toolbar->m_commands[i].c_str());
    // The subset is filled before this point because the move gives it away.
    bars->AddSubset(std::move(made));
    // The subset was added directly, not through SetPref, so the changed flag is raised here.
    SetDirty(1);
    return 1;
}

void COVPrfVelmor::ResetToolbars() {
    if (!Model()) return;
    Model()->GetPrefSubset(kToolbars)->Reset();
    SetDirty(1);
}

// --- Display schemes -------------------------------------------------------------------------

int COVPrfVelmor::ResetSchemes() {
    COVModel* model = Model();
    if (!model) return 0;
    // 1, 2.
    std::string highlight;
    // Any stored text for this colour counts as a look in force. It is read before the loop
    // because applying a scheme there fills the same key.
    GetPref(kCurrentScheme, "NavBarHighlightColor", highlight);
    const bool noneInForce = highlight.empty();
    model->GetPrefSubset("Schemes");
    const bool palette = ovui::system().isPaletteDevice();
    // 3.
    COVDisplayScheme scheme;
    struct BuiltIn {
        uint16_t id;
        int table;  // -1: the system colours
        bool current;
    };
    // Exactly one of the first two entries is marked current, depending on the palette test; the
    // system colours are never chosen by default.
    const BuiltIn builtIns[] = {{OVSTR_SCHEME_STANDARD, 0, palette}, {OVSTR_SCHEME_CLASSIC, 1, !palette},
                                {OVSTR_SCHEME_SYSTEM, -1, false}};
    // One scheme object serves all passes, so each pass has to set its id, name and colours anew.
    for (const BuiltIn& b : builtIns) {
        scheme.m_nNameId = b.id;
        // The localized text becomes the name under which the scheme is stored, so it depends on
        // the language in use.
        scheme.m_strName = m_pFrameMgr->GetLocalString(b.id);
        scheme.m_bBuiltIn = 1;
        if (b.table < 0)
            scheme.ResetSystemColors();
        else
            scheme.ResetDefaultColors(b.table);
        AddScheme(&scheme);
        if (noneInForce && b.current) SetCurrentScheme(&scheme, 0);
    }
    return 1;
}

int COVPrfVelmor::AddScheme(COVDisplayScheme* scheme) {
    if (!scheme || !Model()) return 0;
    scheme->SetPhysDefPrefs(Model(), scheme->m_strName.c_str());
    return 1;
}

int COVPrfVelmor::GetScheme(const char* name, COVDisplayScheme* scheme) {
    if (!scheme || !Model()) return 0;
    scheme->GetPhysDefPrefs(Model(), name ? name : "");
    return 1;
}

// The setters compare and write one key at a time. The first one that changes a value clears the
// old scheme name, which is why the name is written after the last colour.
void COVPrfVelmor::ApplyScheme(COVDisplayScheme* scheme) {
    if (!scheme) return;
    SetSystemColors(scheme->m_bSystemColors);
    Set3DControls(scheme->m_b3DControls);
    int i = 0;
// Colours are matched by position alone: m_colors must follow the order of OV_SCHEME_COLOR_LIST,
// starting with ListTitleColor at 0.
#define OV_PRF_APPLY_COLOR(stem, key, system) Set##stem(scheme->m_colors[i++]);
    OV_SCHEME_COLOR_LIST(OV_PRF_APPLY_COLOR)
    SetPref(kCurrentScheme, kSchemeName, scheme->m_strName);
}

int COVPrfVelmor::CopyToScheme(COVDisplayScheme* scheme) {
    if (!scheme) return 0;
    GetPref(kCurrentScheme, kSchemeName, scheme->m_strName);
    scheme->m_bSystemColors = GetSystemColors();
    scheme->m_b3DControls = Get3DControls();
    int i = 0;
// The argument 1 asks for the stored colour. Otherwise a look that follows the system colours
// would have them copied in place of its own.
#define OV_PRF_COPY_COLOR(stem, key, system) scheme->m_colors[i++] = Get##stem(1);
    OV_SCHEME_COLOR_LIST(OV_PRF_COPY_COLOR)
    return 1;
}

void COVPrfVelmor::ClearScheme() {
    std::string name;
    GetPref(kCurrentScheme, kSchemeName, name);
    // An empty name is not written again, which spares a store write for each further colour
    // changed.
    if (!name.empty()) SetPref(kCurrentScheme, kSchemeName, "");
}

void COVPrfVelmor::SetCurrentScheme(COVDisplayScheme* scheme, int force) {
    if (!scheme) {
        ClearScheme();
        return;
    }
    std::string name;
    GetPref(kCurrentScheme, kSchemeName, name);
    if (name != scheme->m_strName || force) ApplyScheme(scheme);
}

void COVPrfVelmor::DestroyScheme(COVDisplayScheme* scheme) {
    if (!scheme || !Model()) return;
    Model()->GetPrefSubset("Schemes")->RemoveSubset(scheme->m_strName.c_str());
    std::string name;
    GetPref(kCurrentScheme, kSchemeName, name);
    // If the removed scheme was in force, only its name is dropped; the colours on screen keep
    // their values.
    if (name == scheme->m_strName) ClearScheme();
    SetDirty(1);
}

int COVPrfVelmor::GetCustomColors(COLORREF colors[16]) {
    for (int i = 0; i < 16; ++i)
        colors[i] = static_cast<COLORREF>(GetIntPref("Appearance", ("CustomColor" + std::to_string(i + 1)).c_str()));
    return 1;
}

void COVPrfVelmor::SetCustomColors(const COLORREF colors[16]) {
    // The last argument is 0: these colours are not part of a scheme, so changing them leaves the
    // scheme name alone.
    for (int i = 0; i < 16; ++i)
        SetIntPref("Appearance", ("CustomColor" + std::to_string(i + 1)).c_str(), static_cast<int>(colors[i]), 0);
}
