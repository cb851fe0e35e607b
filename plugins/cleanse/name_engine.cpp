/*
 * Splits names and firm lines into parts through the outside name parser. After Open, callers set
 * fields, call Parse and read the parts back by field name; ClearInput prepares for the next
 * record. Field names are turned into engine codes by one table, with separate codes for input and
 * output. Fields set empty never reach the engine but are noted in a list that GetField consults
 * first. An open wrapper holds one use of the shared binding, given back by Close or by a failed
 * Open.
 */
#include <string>

#include "plugins/cleanse/engine_wrappers.h"
#include "platform/core/text.h"

namespace {

struct NameField {
    const char* name;
    OVNameFieldCodes codes;
};

// Input code first, then output item. Different inputs can share an item: "Firm Name" goes in as
// 34 and "Firm Name Discrete" as 29, yet both are read from 0x800.
constexpr NameField kNameFields[] = {
    {"First Name", {2, 0x10}},          {"Middle Name", {3, 0x20}},      {"Last Name", {4, 0x40}},
    {"Professional Title", {6, 0x1000}}, {"Firm Name", {34, 0x800}},      {"Firm Name Discrete", {29, 0x800}},
    {"Firm Location", {30, 0x20000}},    {"Firm Line", {34, 0x800}},
};

template <typename Fn>
Fn TnEntry(NameSlot slot) {
    return NameEngineBinding().Entry<Fn>(static_cast<int>(slot));
}

}  // namespace

OVNameFieldCodes OVNameCodes(const char* field) {
    for (const NameField& entry : kNameFields)
        if (field && ov::EqualsNoCase(field, entry.name)) return entry.codes;
    return {0, 0};
}

COVNameEngine::COVNameEngine() : m_pOutput(UTLStrCreate(nullptr, 1024)), m_pEmptyFields(UTLStrCreate(nullptr, 1024)) {}

COVNameEngine::~COVNameEngine() {
    Close();
    UTLStrDestroy(m_pOutput);
    UTLStrDestroy(m_pEmptyFields);
}

void COVNameEngine::FetchError() {
    FetchEngineError([](int* number, char* message, char* info) {
        if (auto fetch = TnEntry<TnErrorGetInfoFn>(NameSlot::tn_error_get_info)) fetch(number, message, info);
    });
}

// An open wrapper returns 1 at once and ignores the arguments; call Close first to change the
// configuration. Once bound, each failing path ends in exactly one Release.
int COVNameEngine::Open(const char* configFile, const char* configDirectory, const char* engineDirectory) {
    ResetError();
    if (m_hConfig) return 1;
    if (!BindEngine(Binding(), engineDirectory, "tnlib")) return 0;
    // These entries report success as 1, unlike the matching engine's, which use 0.
    if (TnEntry<TnInitFn>(NameSlot::tn_init)() != 1) {
        FetchError();
    } else {
        const char* config = ConfigPath(configFile, configDirectory);
        const std::string path = config ? config : "";
        if (TnEntry<TnCfgOpenFn>(NameSlot::tn_cfg_open)(&m_hConfig, path.c_str()) != 1) {
            m_hConfig = nullptr;
            FetchError();
            // The engine had started, so it must be ended here; after a failed tn_init there is
            // nothing to end.
            TnEntry<TnTermFn>(NameSlot::tn_term)();
        }
    }
    if (m_hConfig && !m_nErrorCode) return 1;
    // A wrapper whose engine did not start gives its binding back at once.
    if (m_hConfig) {
        TnEntry<TnCfgCloseFn>(NameSlot::tn_cfg_close)(m_hConfig);
        TnEntry<TnTermFn>(NameSlot::tn_term)();
        m_hConfig = nullptr;
    }
    Binding().Release();
    return 0;
}

void COVNameEngine::Close() {
    ResetError();
    if (m_hConfig) {
        // Both calls must come before Release, which may free the library and leave the entries
        // null.
        TnEntry<TnCfgCloseFn>(NameSlot::tn_cfg_close)(m_hConfig);
        TnEntry<TnTermFn>(NameSlot::tn_term)();
        Binding().Release();
        m_hConfig = nullptr;
    }
    if (!UTLStrIsEmpty(m_pOutput)) UTLStrSet(m_pOutput, nullptr);
    if (!UTLStrIsEmpty(m_pEmptyFields)) UTLStrSet(m_pEmptyFields, nullptr);
}

int COVNameEngine::SetField(const char* field, const char* value) {
    ResetError();
    if (!m_hConfig) return 0;
    if (!value || !*value) {
        // Names are joined with semicolons: empty "First Name" and "Last Name" give "First
        // Name;Last Name;".
        UTLStrAppend(m_pEmptyFields, field ? field : "");
        UTLStrAppend(m_pEmptyFields, ";");
        return 1;
    }
    if (TnEntry<TnFieldDataSetFn>(NameSlot::tn_field_data_set)(m_hConfig, OVNameCodes(field).input, value) != 1) {
        FetchError();
        return 0;
    }
    return 1;
}

const char* COVNameEngine::GetField(const char* field) {
    ResetError();
    if (!m_hConfig) return nullptr;
    // A noted field reads as null without asking the engine. The list lasts until ClearInput or
    // Close.
    if (!UTLStrIsEmpty(m_pEmptyFields) && UTLStrFind(m_pEmptyFields, 0, field ? field : "") >= 0) return nullptr;
    const OVNameFieldCodes codes = OVNameCodes(field);
    // A field the engine has no item for reads as null without asking it.
    if (codes.item == 0) return nullptr;
    char buffer[kEngineTextSize] = {};
    if (TnEntry<TnRecGetItemTextFn>(NameSlot::tn_rec_get_item_text)(m_hConfig, codes.item, 0, 290, buffer) != 1) {
        FetchError();
        return nullptr;
    }
    // Ends the text even if the engine filled the buffer; the result is then copied out, as the
    // buffer dies with this call.
    buffer[kEngineTextSize - 1] = 0;
    UTLStrSet(m_pOutput, buffer);
    return UTLStrGetText(m_pOutput, 0);
}

int COVNameEngine::Parse() {
    ResetError();
    if (!m_hConfig) return 0;
    if (TnEntry<TnParseFn>(NameSlot::tn_parse)(m_hConfig) == 1) return 1;
    FetchError();
    // FetchError has just stored the engine's number, so the code can be compared here.
    return m_nErrorCode == kNameEngineWarning ? 1 : 0;
}

int COVNameEngine::ClearInput() {
    // The wrapper's own texts are emptied even while closed, although the result is then 0.
    ResetError();
    if (!UTLStrIsEmpty(m_pOutput)) UTLStrSet(m_pOutput, nullptr);
    UTLStrSet(m_pEmptyFields, nullptr);
    if (!m_hConfig) return 0;
    if (TnEntry<TnFieldDataClearFn>(NameSlot::tn_field_data_clear)(m_hConfig) != 1) {
        FetchError();
        return 0;
    }
    return 1;
}
