/*
 * Loads the address, name and match libraries at run time and resolves their functions into
 * numbered slots, and gives the engine classes their common error and path handling. An engine
 * calls BindEngine, which builds the library folder and passes it to the binding shared by all
 * users of that library. The first Bind loads the library and resolves every table entry; later
 * ones only raise a use count, which Release lowers until the library is dropped. A failed bind
 * leaves its reason in the binding, and BindEngine passes it on to the engine's own error text.
 */
#include "plugins/cleanse/engine_binding.h"

#include <cstring>

#include "platform/core/file.h"
#include "platform/core/library.h"

namespace {

constexpr const char* kConfigFolder = "IdCentric";

}  // namespace

// The slot number, not the row position, decides where a function is stored: slot 1, "ace_init",
// goes to m_slots[0] and slot 71 to m_slots[70]. Renumbering a row changes which function the
// users of that slot get. The row with slot 0 ends the table and must stay last.
const OVEngineEntry kAddressEntries[] = {
    {1, "ace_init"},
    {2, "ace_init_addr"},
    {3, "ace_term_addr"},
    {4, "ace_term"},
    {5, "ace_set_mode"},
    {6, "ace_set_file"},
    {7, "ace_set_option"},
    {8, "ace_set_password"},
    {9, "ace_set_error_rtn"},
    {10, "ace_cfg_read"},
    {11, "ace_open"},
    {12, "ace_close"},
    {13, "ace_cfg_open"},
    {14, "ace_cfg_close"},
    {15, "ace_set_input_length"},
    {16, "ace_set_line"},
    {17, "ace_evaluate_ah"},
    {18, "ace_findf"},
    {19, "ace_find_geo_data"},
    {20, "ace_get_line"},
    {21, "ace_get_component"},
    {22, "ace_get_source"},
    {23, "ace_3553"},
    {24, "ace_3553_file"},
    {25, "ace_ndi"},
    {26, "ace_ndi_file"},
    {27, "ace_get_cert_date"},
    {28, "ace_get_cert_ver"},
    {29, "ace_get_file"},
    {30, "ace_get_file_date"},
    {31, "ace_get_error_desc"},
    {32, "ace_get_error_info"},
    {33, "ace_get_error_info_return"},
    {34, "ace_get_county_name"},
    {35, "ace_get_input_length"},
    {36, "ace_get_lastline"},
    {37, "ace_get_lettermatch"},
    {38, "ace_get_line_name"},
    {39, "ace_get_mode"},
    {40, "ace_get_offset"},
    {41, "ace_get_option"},
    {42, "ace_get_revision"},
    {43, "ace_get_simil"},
    {44, "ace_get_stats"},
    {45, "ace_get_z4dirno"},
    {46, "ace_set_sugg_option"},
    {47, "ace_get_sugg_option"},
    {48, "ace_set_sugg_filter"},
    {49, "ace_set_sugg"},
    {50, "ace_get_sugg"},
    {51, "ace_get_sugg_cmpt"},
    {52, "ace_get_suggno"},
    {53, "ace_set_range"},
    {54, "ace_set_z4c_check_date"},
    {55, "ace_z4_zip4_changed"},
    {56, "ace_init_query"},
    {57, "ace_term_query"},
    {58, "ace_set_query"},
    {59, "ace_get_query"},
    {60, "ace_clear_query"},
    {61, "ace_init_show"},
    {62, "ace_term_show"},
    {63, "ace_show"},
    {64, "ace_ll_init_query"},
    {65, "ace_ll_term_query"},
    {66, "ace_ll_set_query"},
    {67, "ace_ll_get_query"},
    {68, "ace_ll_clear_query"},
    {69, "ace_ll_init_show"},
    {70, "ace_ll_term_show"},
    {71, "ace_ll_show"},
    {0, nullptr}};

// The names must match the library's exports exactly, because one that cannot be found makes the
// whole bind fail, even if nothing calls it.
const OVEngineEntry kNameEntries[] = {
    {1, "tn_init"},
    {2, "tn_term"},
    {3, "tn_set_keyfile"},
    {4, "tn_cfg_close"},
    {5, "tn_cfg_open"},
    {6, "tn_comp_get_conf_thresh"},
    {7, "tn_comp_get_gender"},
    {8, "tn_comp_get_index_by_type"},
    {9, "tn_comp_get_info"},
    {10, "tn_comp_get_match_stnd"},
    {11, "tn_comp_get_num_match_stnds"},
    {12, "tn_comp_get_num_words"},
    {13, "tn_comp_get_score"},
    {14, "tn_comp_get_text"},
    {15, "tn_comp_get_text_by_type"},
    {16, "tn_comp_get_type"},
    {17, "tn_comp_set_conf_thresh"},
    {18, "tn_comp_set_max_match_stnds"},
    {19, "tn_define_field_get"},
    {20, "tn_define_field_input_switch"},
    {21, "tn_define_field_reset"},
    {22, "tn_define_field_set"},
    {23, "tn_define_field_verify"},
    {24, "tn_error_get_info"},
    {25, "tn_error_set_callback"},
    {26, "tn_field_data_clear"},
    {27, "tn_field_data_set"},
    {28, "tn_get_revision"},
    {29, "tn_greeting_get_options"},
    {30, "tn_greeting_set_options"},
    {31, "tn_handle_get_dct"},
    {32, "tn_handle_get_options"},
    {33, "tn_handle_init"},
    {34, "tn_handle_modify_begin"},
    {35, "tn_handle_modify_end"},
    {36, "tn_handle_set_dct"},
    {37, "tn_handle_set_options"},
    {38, "tn_handle_term"},
    {39, "tn_line_get_conf_thresh"},
    {40, "tn_line_get_gender"},
    {41, "tn_line_get_greeting"},
    {42, "tn_line_get_info"},
    {43, "tn_line_get_num_comps"},
    {44, "tn_line_get_score"},
    {45, "tn_line_get_text"},
    {46, "tn_line_get_type"},
    {47, "tn_line_set_conf_thresh"},
    {48, "tn_lookup"},
    {49, "tn_lookup_get_acronym"},
    {50, "tn_lookup_get_num_match_stnds"},
    {51, "tn_lookup_get_text"},
    {52, "tn_lookup_get_value"},
    {53, "tn_parse"},
    {54, "tn_rec_get_gender"},
    {55, "tn_rec_get_greeting"},
    {56, "tn_rec_get_info"},
    {57, "tn_rec_get_infield_gender"},
    {58, "tn_rec_get_infield_line_index"},
    {59, "tn_rec_get_infield_match_stnd"},
    {60, "tn_rec_get_infield_num_m_stnds"},
    {61, "tn_rec_get_infield_score"},
    {62, "tn_rec_get_infield_text"},
    {63, "tn_rec_get_infield_type"},
    {64, "tn_rec_get_item_count"},
    {65, "tn_rec_get_item_gender"},
    {66, "tn_rec_get_item_greeting"},
    {67, "tn_rec_get_item_info"},
    {68, "tn_rec_get_item_line_index"},
    {69, "tn_rec_get_item_match_stnd"},
    {70, "tn_rec_get_item_num_m_stnds"},
    {71, "tn_rec_get_item_score"},
    {72, "tn_rec_get_item_text"},
    {73, "tn_rec_get_num_lines"},
    {74, "tn_rec_get_num_words"},
    {75, "tn_rec_get_score"},
    {76, "tn_rec_get_text"},
    {77, "tn_rec_get_type"},
    {78, "tn_rec_word_get_gender"},
    {79, "tn_rec_word_get_info"},
    {80, "tn_rec_word_get_text"},
    {81, "tn_rec_word_get_type"},
    {82, "tn_word_get_gender"},
    {83, "tn_word_get_info"},
    {84, "tn_word_get_text"},
    {85, "tn_word_get_type"},
    {0, nullptr}};

// The numbers must run from 1 to the number of rows without gaps or repeats, here 55, because the
// slot vector has one place per row. A new function therefore takes the next number and goes in
// before the end row.
const OVEngineEntry kMatchEntries[] = {
    {1, "mtc_get_error_info"},
    {2, "mtc_get_error_messages"},
    {3, "mtc_get_error_number"},
    {4, "mtc_get_revision"},
    {5, "mtc_init"},
    {6, "mtc_set_keyfile"},
    {7, "mtc_term"},
    {8, "mtc_key_set_acedata"},
    {9, "mtc_auto_close"},
    {10, "mtc_auto_compare_keys"},
    {11, "mtc_auto_compare_keys_rpt"},
    {12, "mtc_auto_open"},
    {13, "mtc_auto_set_keyattr"},
    {14, "mtc_auto_set_keyfld_option"},
    {15, "mtc_auto_set_match_threshold"},
    {16, "mtc_auto_set_matchfld_option"},
    {17, "mtc_auto_set_matchtype"},
    {18, "mtc_auto_set_option"},
    {19, "mtc_cfg_close"},
    {20, "mtc_cfg_get_auto_session"},
    {21, "mtc_cfg_get_keypair"},
    {22, "mtc_cfg_get_rule_session"},
    {23, "mtc_cfg_open"},
    {24, "mtc_key_clear_key"},
    {25, "mtc_key_close"},
    {26, "mtc_key_get_fldbuf"},
    {27, "mtc_key_get_fldcount"},
    {28, "mtc_key_get_flddata"},
    {29, "mtc_key_get_fldlen"},
    {30, "mtc_key_get_fldstd"},
    {31, "mtc_key_open"},
    {32, "mtc_key_set_exit_getflddata"},
    {33, "mtc_key_set_fldbuf"},
    {34, "mtc_key_set_fldbufs_modified"},
    {35, "mtc_key_set_fldcount"},
    {36, "mtc_key_set_flddata"},
    {37, "mtc_key_set_fldlen"},
    {38, "mtc_key_set_fldstd"},
    {39, "mtc_keypair_close"},
    {40, "mtc_keypair_get_keys"},
    {41, "mtc_keypair_open"},
    {42, "mtc_keypair_set_keys"},
    {43, "mtc_rule_close"},
    {44, "mtc_rule_compare_keys"},
    {45, "mtc_rule_compare_keys_rpt"},
    {46, "mtc_rule_compare_rule"},
    {47, "mtc_rule_get_decisioninfo"},
    {48, "mtc_rule_open"},
    {49, "mtc_rule_set_attribute"},
    {50, "mtc_rule_set_keyfld_option"},
    {51, "mtc_rule_set_numrules"},
    {52, "mtc_rule_set_option"},
    {53, "mtc_rule_set_wtmaxnodupe"},
    {54, "mtc_rule_set_wtmindupe"},
    {55, "mtc_key_set_tndata"},
    {0, nullptr}};
// Both separators count, so paths in Windows and Unix style are handled alike. Null and empty
// paths give false.
bool OVEndsWithSeparator(const char* path) {
    const size_t length = path ? std::strlen(path) : 0;
    return length && (path[length - 1] == '/' || path[length - 1] == '\\');
}

// --- COVEngineBinding ----------------------------------------------------------------------------------

COVEngineBinding::COVEngineBinding(const char* libraryName, const OVEngineEntry* table)
    : m_strLibrary(libraryName ? libraryName : ""), m_pTable(table) {
    // Counts rows up to the one with slot 0; a table without that row would be read past its end.
    // A null table gives no slots.
    size_t rows = 0;
    while (m_pTable && m_pTable[rows].slot != 0) ++rows;
    m_slots.assign(rows, nullptr);
}

// Defined here, where ov::Library is a complete type, because the destructor destroys the library
// held in m_module.
COVEngineBinding::~COVEngineBinding() = default;

std::string COVEngineBinding::GetLoadedPath() const { return m_module ? m_module->path() : std::string(); }

bool COVEngineBinding::Bind(const char* directory) {
    // Once loaded, the library stays as it is and the directory argument is ignored, even if it
    // names another folder. Each successful Bind needs its own Release.
    if (m_module) {
        ++m_nUseCount;
        return true;
    }
    m_strBindError.clear();
    std::string tried;
    std::string reasons;
    std::unique_ptr<ov::Library> library;
    if (directory && *directory) {
        std::string folder(directory);
        // One trailing separator is dropped so that the length check counts it once. A folder that
        // is only a separator is kept, since removing it would leave an empty path.
        if (OVEndsWithSeparator(folder.c_str()) && folder.size() > 1) folder.pop_back();
        tried = folder;
        std::string error;
        // The 1 stands for the separator between folder and file name: a folder of 20 characters
        // with "ACE32.DLL" counts as 20 + 1 + 9 = 30. A path over the limit is not tried, but the
        // fallback below still is.
        if (folder.size() + 1 + m_strLibrary.size() > kEnginePathLimit)
            error = "the path is longer than " + std::to_string(kEnginePathLimit) + " characters";
        else
            library = ov::Library::LoadFrom(folder, m_strLibrary, error);
        if (!library) reasons = error;
    }
    // Reached without a folder or when loading from it failed; the library is then looked up by
    // name alone. If this works, the reason for the first failure is discarded.
    if (!library) {
        std::string error;
        library = ov::Library::Load(m_strLibrary, error);
        if (!library) {
            // Both places and both reasons go into one message, so it shows what happened in the
            // given folder as well as in the fallback.
            tried += (tried.empty() ? "" : ", ") + ov::ProgramFolder();
            reasons += (reasons.empty() ? "" : "; ") + error;
            m_strBindError = m_strLibrary + " could not be loaded from " + tried + ": " + reasons;
            return false;
        }
    }
    for (size_t row = 0; row < m_slots.size(); ++row) {
        void* entry = library->Entry(m_pTable[row].name);
        if (!entry) {
            m_strBindError = m_strLibrary + " (" + library->path() + ") lacks the entry " + m_pTable[row].name;
            // One missing entry undoes the whole bind. Slots filled by earlier rows point into a
            // library that is released when this function returns, so they must not remain.
            m_slots.assign(m_slots.size(), nullptr);
            m_nUseCount = 0;
            return false;
        }
        m_slots[static_cast<size_t>(m_pTable[row].slot) - 1] = entry;
    }
    // The member is set only after every entry was found, so a non-null m_module means that all
    // slots are filled.
    m_module = std::move(library);
    m_nUseCount = 1;
    return true;
}

void COVEngineBinding::Release() {
    // The library stays loaded while other users remain. When the last one leaves, the slots are
    // cleared with it because their addresses are no longer valid.
    if (--m_nUseCount > 0) return;
    m_module.reset();
    m_slots.assign(m_slots.size(), nullptr);
    m_nUseCount = 0;
}

COVEngineBinding& AddressEngineBinding() {
    // Created on the first call and then shared by the whole process, so all address engines use
    // one loaded library and one use count.
    static COVEngineBinding binding("ACE32.DLL", kAddressEntries);
    return binding;
}

COVEngineBinding& NameEngineBinding() {
    static COVEngineBinding binding("PSTN32.DLL", kNameEntries);
    return binding;
}

COVEngineBinding& MatchEngineBinding() {
    static COVEngineBinding binding("MTC.DLL", kMatchEntries);
    return binding;
}

// --- COVEngineBase -----------------------------------------------------------------------------------------

COVEngineBase::COVEngineBase() : m_pErrorText(UTLStrCreate(nullptr, 1024)), m_pPath(UTLStrCreate(nullptr, 256)) {}

COVEngineBase::~COVEngineBase() {
    UTLStrDestroy(m_pErrorText);
    UTLStrDestroy(m_pPath);
}

// Also empties the path buffer, so text obtained earlier from EngineDirectory or ConfigPath must
// not be used after this call.
void COVEngineBase::ResetError() {
    m_nErrorCode = 0;
    UTLStrSet(m_pErrorText, nullptr);
    UTLStrSet(m_pPath, nullptr);
}

void COVEngineBase::SetError(int code, const char* text) {
    m_nErrorCode = code;
    UTLStrSet(m_pErrorText, text);
}

// Joins both parts with ". ", so "Bad key" and "field 3" give "Bad key. field 3". A null part
// counts as empty, and the separator is added even then.
void COVEngineBase::SetEngineError(int number, const char* message, const char* info) {
    std::string text = message ? message : "";
    text += ". ";
    text += info ? info : "";
    SetError(number, text.c_str());
}

// For "C:\Engines\" and "ace" the result is "C:\Engines/ace/". A null or empty directory is
// returned unchanged, without the subdirectory. Otherwise the text lives in m_pPath, which
// ConfigPath also writes, so it holds only until the next call of either.
const char* COVEngineBase::EngineDirectory(const char* directory, const char* subdirectory) {
    if (!directory || !*directory) return directory;
    // A trailing "\\" counts as the separator and becomes the "/" of the path.
    std::string folder(directory);
    if (OVEndsWithSeparator(directory) && folder.size() > 1) folder.pop_back();
    UTLStrSet(m_pPath, folder.c_str());
    UTLStrAppend(m_pPath, "/");
    UTLStrAppend(m_pPath, subdirectory);
    UTLStrAppend(m_pPath, "/");
    return UTLStrGetText(m_pPath, 0);
}

const char* COVEngineBase::ConfigPath(const char* fileName, const char* directory) {
    const std::string name = fileName ? fileName : "";
    // A name that already contains a separator is taken as a path of its own, and the directory is
    // ignored.
    if (name.find_first_of("/\\") != std::string::npos) {
        UTLStrSet(m_pPath, name.c_str());
    } else if (directory && *directory) {
        const std::string folder = ov::JoinPath(directory, kConfigFolder);
        // The file is searched for without regard to case, so "ACE.CFG" also finds "ace.cfg" where
        // file names are case-sensitive. If there is no such file, the path is built with the
        // spelling given, and the caller gets a path that does not exist rather than an empty one.
        const std::string found = ov::FindInFolderNoCase(folder, name);
        UTLStrSet(m_pPath, (found.empty() ? ov::JoinPath(folder, name) : found).c_str());
    } else {
        UTLStrSet(m_pPath, name.c_str());
    }
    return UTLStrGetText(m_pPath, 0);
}

bool COVEngineBase::BindEngine(COVEngineBinding& binding, const char* engineDirectory, const char* subdirectory) {
    // The folder is copied at once because EngineDirectory returns the shared path buffer. Null
    // becomes an empty string, which makes Bind skip the folder and look the library up by name.
    const std::string folder = [&] {
        const char* dir = EngineDirectory(engineDirectory, subdirectory);
        return std::string(dir ? dir : "");
    }();
    if (binding.Bind(folder.c_str())) return true;
    // The code is 0 because no engine function has reported an error. Callers must recognise this
    // failure by the false result and the text, not by the code.
    SetError(0, binding.GetBindError().c_str());
    return false;
}
