// The binding of the three outside engine libraries (address correction, name parsing, record
// matching) and the state every engine wrapper shares. None of the engines is linked: a binding
// loads its library by file name and looks every entry of its table up by name; the library is
// used only when it exports all of them. One binding per library lives for the process and is
// shared by every wrapper, counted by use.
//
// Where a library is looked for: with an engine directory (absolute), in that folder; else, or
// when that fails, in the program folder. Never in the system's search path.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "plugins/cleanse/utlstr.h"

namespace ov {
class Library;
}

// One row of an entry table: the slot (1 upwards; 0 ends the table) and the exported name.
struct OVEngineEntry {
    int slot;
    const char* name;
};

// The texts the engines write into: buffers of this many characters.
inline constexpr int kEngineTextSize = 512;
// Library paths longer than this are refused.
inline constexpr size_t kEnginePathLimit = 512;

// ACE32.DLL: the slots of the entries its wrapper calls (a slot is the row number in the table).
enum class AddressSlot : int {
    ace_init = 1,
    ace_term = 4,
    ace_cfg_open = 13,
    ace_cfg_close = 14,
    ace_set_line = 16,
    ace_findf = 18,
    ace_get_line = 20,
    ace_get_component = 21,
    ace_get_source = 22,
    ace_get_error_info = 32,
};
inline constexpr int kAddressEntryCount = 71;

// PSTN32.DLL: the slots of the entries its wrapper calls (a slot is the row number in the table).
enum class NameSlot : int {
    tn_init = 1,
    tn_term = 2,
    tn_cfg_open = 5,
    tn_cfg_close = 4,
    tn_error_get_info = 24,
    tn_field_data_clear = 26,
    tn_field_data_set = 27,
    tn_parse = 53,
    tn_rec_get_item_text = 72,
};
inline constexpr int kNameEntryCount = 85;

// MTC.DLL: the slots of the entries its wrapper calls (a slot is the row number in the table).
enum class MatchSlot : int {
    mtc_get_error_info = 1,
    mtc_init = 5,
    mtc_term = 7,
    mtc_cfg_open = 23,
    mtc_cfg_close = 19,
    mtc_cfg_get_keypair = 21,
    mtc_keypair_get_keys = 40,
    mtc_cfg_get_rule_session = 22,
    mtc_cfg_get_auto_session = 20,
    mtc_key_clear_key = 24,
    mtc_key_set_acedata = 8,
    mtc_key_set_tndata = 55,
    mtc_key_set_flddata = 36,
    mtc_rule_compare_keys = 44,
    mtc_rule_get_decisioninfo = 47,
    mtc_rule_compare_keys_rpt = 45,
    mtc_auto_compare_keys = 10,
    mtc_auto_compare_keys_rpt = 11,
};
inline constexpr int kMatchEntryCount = 55;
extern const OVEngineEntry kAddressEntries[];
extern const OVEngineEntry kNameEntries[];
extern const OVEngineEntry kMatchEntries[];

// The engines' entries, as the wrappers call them.
extern "C" {
using AceInitFn = int (*)();
using AceTermFn = int (*)();
using AceCfgOpenFn = int (*)(const char* path, void** handle);
using AceCfgCloseFn = int (*)(void** handle);
using AceSetLineFn = int (*)(void* handle, int line, const char* text);
using AceFindfFn = int (*)(void* handle, int mode, int level);
using AceGetLineFn = int (*)(void* handle, int line, char* buffer);
using AceGetSourceFn = int (*)(void* handle, int component);
using AceGetComponentFn = int (*)(void* handle, int component, int source, char* buffer);
using AceGetErrorInfoFn = void (*)(void* handle, int* number, char* message, char* info);

using TnInitFn = int (*)();
using TnTermFn = int (*)();
using TnCfgOpenFn = int (*)(void** handle, const char* path);
using TnCfgCloseFn = int (*)(void* handle);
using TnFieldDataSetFn = int (*)(void* handle, int field, const char* text);
using TnFieldDataClearFn = int (*)(void* handle);
using TnParseFn = int (*)(void* handle);
using TnRecGetItemTextFn = int (*)(void* handle, long item, int index, int options, char* buffer);
using TnErrorGetInfoFn = void (*)(int* number, char* message, char* info);

using MtcInitFn = int (*)(void** instance);
using MtcTermFn = int (*)(void* instance);
using MtcCfgOpenFn = int (*)(void* instance, const char* path, void** config);
using MtcCfgCloseFn = int (*)(void* config);
using MtcCfgGetHandleFn = int (*)(void* config, void** out);
using MtcKeypairGetKeysFn = int (*)(void* keyPair, void** key1, void** key2);
using MtcKeyClearFn = int (*)(void* key);
using MtcKeySetDataFn = int (*)(void* key, void* engineHandle);
using MtcKeySetFldDataFn = int (*)(void* key, int field, int count, int offset, const char* value);
using MtcCompareKeysFn = int (*)(void* session, void* keyPair, int* result);
using MtcRuleGetDecisionInfoFn = int (*)(void* session, int selector, int* score);
using MtcCompareKeysRptFn = int (*)(void* session, void* keyPair, char* buffer, int size, int* count);
using MtcGetErrorInfoFn = int (*)(void* instance, int* number, const char** message, const char** info);
}

class COVEngineBinding {
public:
    COVEngineBinding(const char* libraryName, const OVEngineEntry* table);
    ~COVEngineBinding();
    COVEngineBinding(const COVEngineBinding&) = delete;
    COVEngineBinding& operator=(const COVEngineBinding&) = delete;

    // Binds the library (directory may be null or empty) or, when bound, counts one more user.
    bool Bind(const char* directory);
    // One user less; the library is freed when none is left.
    void Release();
    bool IsBound() const { return m_module != nullptr; }
    int GetUseCount() const { return m_nUseCount; }
    const std::string& GetLibraryName() const { return m_strLibrary; }
    // Why the last Bind failed: the library, the folders tried and the loader's reason.
    const std::string& GetBindError() const { return m_strBindError; }
    // The entry stored in a slot (null while unbound).
    template <typename Fn>
    Fn Entry(int slot) const {
        return reinterpret_cast<Fn>(slot > 0 && static_cast<size_t>(slot) <= m_slots.size() ? m_slots[static_cast<size_t>(slot) - 1] : nullptr);
    }
    // Where the library was loaded from (empty while unbound).
    std::string GetLoadedPath() const;

private:
    std::unique_ptr<ov::Library> m_module;
    int m_nUseCount = 0;
    std::string m_strLibrary;
    const OVEngineEntry* m_pTable;
    std::vector<void*> m_slots;
    std::string m_strBindError;
};

// The three process-wide bindings.
COVEngineBinding& AddressEngineBinding();
COVEngineBinding& NameEngineBinding();
COVEngineBinding& MatchEngineBinding();

// The common part of the engine wrappers: the error of the last engine call and a path buffer.
class COVEngineBase {
public:
    COVEngineBase();
    virtual ~COVEngineBase();
    COVEngineBase(const COVEngineBase&) = delete;
    COVEngineBase& operator=(const COVEngineBase&) = delete;

    void ResetError();
    void SetError(int code, const char* text);
    int GetErrorCode() const { return m_nErrorCode; }
    // Null when there is no error text.
    const char* GetErrorText() const { return UTLStrGetText(m_pErrorText, 0); }

    // The directory, then subdirectory and a separator; a null or empty directory stays as it is.
    const char* EngineDirectory(const char* directory, const char* subdirectory);
    // A file name with a separator in it as it is; else the file (matched without regard to case)
    // in the directory's "IdCentric" folder; without a directory the bare name.
    const char* ConfigPath(const char* fileName, const char* directory);

protected:
    // Binds with the engine directory's subdirectory; on failure the binding's reason becomes the
    // error text (the error code stays 0).
    bool BindEngine(COVEngineBinding& binding, const char* engineDirectory, const char* subdirectory);
    // The error text as message, ". " and information.
    void SetEngineError(int number, const char* message, const char* info);
    // Asks fetch (number, message and information buffers of kEngineTextSize) for the engine's
    // error: a number stores it, 0 clears the error.
    template <typename Fetch>
    void FetchEngineError(Fetch fetch) {
        int number = 0;
        char message[kEngineTextSize] = {};
        char info[kEngineTextSize] = {};
        fetch(&number, message, info);
        message[kEngineTextSize - 1] = 0;
        info[kEngineTextSize - 1] = 0;
        if (number)
            SetEngineError(number, message, info);
        else
            SetError(0, nullptr);
    }

    int m_nErrorCode = 0;
    UTLString* m_pErrorText = nullptr;
    UTLString* m_pPath = nullptr;
};

// Whether a file name ends in a folder separator ("/" or "\").
bool OVEndsWithSeparator(const char* path);
