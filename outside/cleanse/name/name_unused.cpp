// The entries no wrapper calls: exported so that the binding finds its whole table; each
// answers with the engine's "not offered" error number.
#include "outside/cleanse/common/cleanse_common.h"

namespace {
// The working tn_ entries return 1 for success and 0 for failure; this is neither, so a caller
// that wants to recognise it has to compare the number itself. It is not put into g_tnError, so
// tn_error_get_info does not show it.
constexpr int kNotOffered = 900;
}  // namespace

extern "C" {
// As with the match entries, any arguments are accepted and none is read, so buffers and counters
// passed in keep their old content. An entry that gains a real body must leave this list, or the
// linker finds the name twice.
int tn_set_keyfile(...) { return kNotOffered; }
int tn_comp_get_conf_thresh(...) { return kNotOffered; }
int tn_comp_get_gender(...) { return kNotOffered; }
int tn_comp_get_index_by_type(...) { return kNotOffered; }
int tn_comp_get_info(...) { return kNotOffered; }
int tn_comp_get_match_stnd(...) { return kNotOffered; }
int tn_comp_get_num_match_stnds(...) { return kNotOffered; }
int tn_comp_get_num_words(...) { return kNotOffered; }
int tn_comp_get_score(...) { return kNotOffered; }
int tn_comp_get_text(...) { return kNotOffered; }
int tn_comp_get_text_by_type(...) { return kNotOffered; }
int tn_comp_get_type(...) { return kNotOffered; }
int tn_comp_set_conf_thresh(...) { return kNotOffered; }
int tn_comp_set_max_match_stnds(...) { return kNotOffered; }
// No field definitions are needed: tn_field_data_set takes the input code directly with each text.
int tn_define_field_get(...) { return kNotOffered; }
int tn_define_field_input_switch(...) { return kNotOffered; }
int tn_define_field_reset(...) { return kNotOffered; }
int tn_define_field_set(...) { return kNotOffered; }
int tn_define_field_verify(...) { return kNotOffered; }
// Errors are fetched after a failed call with tn_error_get_info; there is no callback.
int tn_error_set_callback(...) { return kNotOffered; }
int tn_get_revision(...) { return kNotOffered; }
int tn_greeting_get_options(...) { return kNotOffered; }
int tn_greeting_set_options(...) { return kNotOffered; }
int tn_handle_get_dct(...) { return kNotOffered; }
int tn_handle_get_options(...) { return kNotOffered; }
// A handle is made complete by tn_cfg_open and freed by tn_cfg_close, with no separate set-up
// step.
int tn_handle_init(...) { return kNotOffered; }
int tn_handle_modify_begin(...) { return kNotOffered; }
int tn_handle_modify_end(...) { return kNotOffered; }
int tn_handle_set_dct(...) { return kNotOffered; }
int tn_handle_set_options(...) { return kNotOffered; }
int tn_handle_term(...) { return kNotOffered; }
// tn_parse produces named items and match fields, not output lines, so there is nothing kept for
// these line entries to return.
int tn_line_get_conf_thresh(...) { return kNotOffered; }
int tn_line_get_gender(...) { return kNotOffered; }
int tn_line_get_greeting(...) { return kNotOffered; }
int tn_line_get_info(...) { return kNotOffered; }
int tn_line_get_num_comps(...) { return kNotOffered; }
int tn_line_get_score(...) { return kNotOffered; }
int tn_line_get_text(...) { return kNotOffered; }
int tn_line_get_type(...) { return kNotOffered; }
int tn_line_set_conf_thresh(...) { return kNotOffered; }
// Titles, suffixes and firm words are looked up inside tn_parse, from the maps loaded with the
// configuration.
int tn_lookup(...) { return kNotOffered; }
int tn_lookup_get_acronym(...) { return kNotOffered; }
int tn_lookup_get_num_match_stnds(...) { return kNotOffered; }
int tn_lookup_get_text(...) { return kNotOffered; }
int tn_lookup_get_value(...) { return kNotOffered; }
// NameHandle has no place for a gender, greeting or score, so answering these would first need new
// results from tn_parse.
int tn_rec_get_gender(...) { return kNotOffered; }
int tn_rec_get_greeting(...) { return kNotOffered; }
int tn_rec_get_info(...) { return kNotOffered; }
int tn_rec_get_infield_gender(...) { return kNotOffered; }
int tn_rec_get_infield_line_index(...) { return kNotOffered; }
int tn_rec_get_infield_match_stnd(...) { return kNotOffered; }
int tn_rec_get_infield_num_m_stnds(...) { return kNotOffered; }
int tn_rec_get_infield_score(...) { return kNotOffered; }
int tn_rec_get_infield_text(...) { return kNotOffered; }
int tn_rec_get_infield_type(...) { return kNotOffered; }
// Of the item entries only tn_rec_get_item_text is implemented, in the engine; it is asked by item
// number, so no count is needed.
int tn_rec_get_item_count(...) { return kNotOffered; }
int tn_rec_get_item_gender(...) { return kNotOffered; }
int tn_rec_get_item_greeting(...) { return kNotOffered; }
int tn_rec_get_item_info(...) { return kNotOffered; }
int tn_rec_get_item_line_index(...) { return kNotOffered; }
int tn_rec_get_item_match_stnd(...) { return kNotOffered; }
int tn_rec_get_item_num_m_stnds(...) { return kNotOffered; }
int tn_rec_get_item_score(...) { return kNotOffered; }
int tn_rec_get_num_lines(...) { return kNotOffered; }
int tn_rec_get_num_words(...) { return kNotOffered; }
int tn_rec_get_score(...) { return kNotOffered; }
int tn_rec_get_text(...) { return kNotOffered; }
int tn_rec_get_type(...) { return kNotOffered; }
int tn_rec_word_get_gender(...) { return kNotOffered; }
int tn_rec_word_get_info(...) { return kNotOffered; }
int tn_rec_word_get_text(...) { return kNotOffered; }
int tn_rec_word_get_type(...) { return kNotOffered; }
// The split words live in local lists during the parse and are gone when it returns; only the
// joined texts remain.
int tn_word_get_gender(...) { return kNotOffered; }
int tn_word_get_info(...) { return kNotOffered; }
int tn_word_get_text(...) { return kNotOffered; }
int tn_word_get_type(...) { return kNotOffered; }
}
