/*
 * Passes address fields by name to the acelib engine, has it cleanse them and reads the results
 * back. Open binds the library and obtains the configuration handle that setting, cleansing and
 * reading require; Close gives both back. Field names are translated to engine codes through one
 * table, and engine functions are reached through numbered slots of a shared binding. A street
 * address of several lines is split on input and joined again on output, with the line count kept
 * in between.
 */
#include <cstring>
#include <string>

#include "plugins/cleanse/engine_wrappers.h"
#include "platform/core/text.h"

namespace {

constexpr const char* kStreetAddress = "Street Address";
constexpr const char* kAddressLine = "Address Line ";
constexpr int kMaxStreetLines = 6;

// The line code serves ace_set_line and ace_get_line, the component code ace_get_source and
// ace_get_component.
struct AddressField {
    const char* name;
    OVAddressFieldCodes codes;
};

constexpr AddressField kAddressFields[] = {
    {"Last Name", {0, 0}},       {"Firm", {1, 0}},           {"Firm Name", {1, 0}},      {"Suite", {2, 0}},
    {"Street Address", {4, 4}},  {"Line", {4, 4}},           {"Address Line 1", {4, 0}}, {"Address Line 2", {5, 0}},
    {"Address Line 3", {6, 0}},  {"Address Line 4", {7, 0}}, {"Address Line 5", {8, 0}}, {"Address Line 6", {9, 0}},
    {"City", {11, 9}},           {"State", {12, 10}},        {"Zip", {13, 11}},          {"Zip4", {14, 16}},
    {"Zip10", {22, 49}},         {"Country", {15, 0}},
};

// The caller must name the function type that belongs to the slot, as nothing here checks that the
// two match.
template <typename Fn>
Fn AceEntry(AddressSlot slot) {
    return AddressEngineBinding().Entry<Fn>(static_cast<int>(slot));
}

}  // namespace

// Case does not matter. A null or unknown name gives {0, 0} without an error.
OVAddressFieldCodes OVAddressCodes(const char* field) {
    for (const AddressField& entry : kAddressFields)
        if (field && ov::EqualsNoCase(field, entry.name)) return entry.codes;
    return {0, 0};
}

COVAddressEngine::COVAddressEngine() : m_pOutput(UTLStrCreate(nullptr, 1024)) {}

COVAddressEngine::~COVAddressEngine() {
    Close();
    // Has to come after Close, which still clears this buffer.
    UTLStrDestroy(m_pOutput);
}

// May run without a configuration, after ace_init or ace_cfg_open has failed; the handle passed on
// is then null.
void COVAddressEngine::FetchError() {
    FetchEngineError([this](int* number, char* message, char* info) {
        if (auto fetch = AceEntry<AceGetErrorInfoFn>(AddressSlot::ace_get_error_info)) fetch(m_hConfig, number, message, info);
    });
}

// Opening twice is harmless: an open engine returns 1 without looking at the paths. ace_init and
// ace_cfg_open both report success as 0.
int COVAddressEngine::Open(const char* configFile, const char* configDirectory, const char* engineDirectory) {
    ResetError();
    if (m_hConfig) return 1;
    if (!BindEngine(Binding(), engineDirectory, "acelib")) return 0;
    if (AceEntry<AceInitFn>(AddressSlot::ace_init)() != 0) {
        FetchError();
    } else {
        const char* config = ConfigPath(configFile, configDirectory);
        const std::string path = config ? config : "";
        if (AceEntry<AceCfgOpenFn>(AddressSlot::ace_cfg_open)(path.c_str(), &m_hConfig) != 0) {
            m_hConfig = nullptr;
            // The error is fetched before ace_term, while the engine is still running. ace_term
            // then balances the ace_init that succeeded.
            FetchError();
            AceEntry<AceTermFn>(AddressSlot::ace_term)();
        }
    }
    if (m_hConfig) return 1;
    // A wrapper whose engine did not start gives its binding back at once.
    Binding().Release();
    return 0;
}

// Undoes Open in reverse: configuration, engine, then binding. The binding goes last because the
// two calls before it are looked up through it. A second call finds no handle and skips all three.
void COVAddressEngine::Close() {
    ResetError();
    if (m_hConfig) {
        AceEntry<AceCfgCloseFn>(AddressSlot::ace_cfg_close)(&m_hConfig);
        AceEntry<AceTermFn>(AddressSlot::ace_term)();
        Binding().Release();
        m_hConfig = nullptr;
    }
    if (!UTLStrIsEmpty(m_pOutput)) UTLStrSet(m_pOutput, nullptr);
}

int COVAddressEngine::SetField(const char* field, const char* value) {
    ResetError();
    if (!m_hConfig) return 0;
    if (field && ov::EqualsNoCase(field, kStreetAddress)) return SetStreetAddress(value);
    if (AceEntry<AceSetLineFn>(AddressSlot::ace_set_line)(m_hConfig, OVAddressCodes(field).line, value ? value : "") != 0) {
        FetchError();
        return 0;
    }
    return 1;
}

int COVAddressEngine::SetStreetAddress(const char* value) {
    const std::string text = value ? value : "";
    if (text.empty()) return 1;
    size_t start = 0;
    for (int n = 1; n <= kMaxStreetLines; ++n) {
        const size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        m_nLineCount = n;
        const std::string name = kAddressLine + std::to_string(n);
        if (!SetField(name.c_str(), line.c_str())) return 0;
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return 1;
}

bool COVAddressEngine::ReadField(const char* field, std::string& text) {
    char buffer[kEngineTextSize] = {};
    const OVAddressFieldCodes codes = OVAddressCodes(field);
    // These are the line codes of State and Zip10, which are read as components: the engine first
    // names the source, and that answer goes into the second call.
    if (codes.line == 12 || codes.line == 22) {
        const int source = AceEntry<AceGetSourceFn>(AddressSlot::ace_get_source)(m_hConfig, codes.component);
        AceEntry<AceGetComponentFn>(AddressSlot::ace_get_component)(m_hConfig, codes.component, source, buffer);
        FetchError();
        if (m_nErrorCode) return false;
    } else if (!AceEntry<AceGetLineFn>(AddressSlot::ace_get_line)(m_hConfig, codes.line, buffer)) {
        FetchError();
        if (m_nErrorCode) return false;
    }
    // Ends the text even if the engine filled the whole buffer.
    buffer[kEngineTextSize - 1] = 0;
    text = buffer;
    return true;
}

const char* COVAddressEngine::GetField(const char* field) {
    ResetError();
    if (!m_hConfig) return nullptr;
    if (field && ov::EqualsNoCase(field, kStreetAddress)) return GetStreetAddress();
    std::string text;
    if (!ReadField(field, text)) return nullptr;
    UTLStrSet(m_pOutput, text.c_str());
    return UTLStrGetText(m_pOutput, 0);
}

// Reads back as many lines as SetStreetAddress last counted; lines set singly as "Address Line n"
// do not raise that count. With no lines the answer is null and no error is recorded.
const char* COVAddressEngine::GetStreetAddress() {
    if (m_nLineCount < 1) {
        UTLStrSet(m_pOutput, nullptr);
        return nullptr;
    }
    std::string joined;
    for (int n = 1; n <= m_nLineCount; ++n) {
        std::string line;
        const std::string name = kAddressLine + std::to_string(n);
        if (!ReadField(name.c_str(), line)) {
            // After a failed read the count is dropped, so further street reads give null until a
            // street address is set again.
            m_nLineCount = 0;
            return nullptr;
        }
        joined += (n > 1 ? "\r\n" : "") + line;
    }
    UTLStrSet(m_pOutput, joined.c_str());
    return UTLStrGetText(m_pOutput, 0);
}

int COVAddressEngine::Cleanse() {
    ResetError();
    if (!m_hConfig) return 0;
    // A result of 1 is success at once; any other fails only when the engine has an error code to
    // show for it.
    if (AceEntry<AceFindfFn>(AddressSlot::ace_findf)(m_hConfig, 0, 3) == 1) return 1;
    FetchError();
    return m_nErrorCode ? 0 : 1;
}

// Makes no engine call: it forgets the street lines and the last error, and works without an open
// engine.
int COVAddressEngine::ClearInput() {
    ResetError();
    m_nLineCount = 0;
    return 1;
}
