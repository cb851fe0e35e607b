// The entries no wrapper calls: exported so that the binding finds its whole table; each
// answers with the engine's "not offered" error number.
#include "outside/cleanse/common/cleanse_common.h"

namespace {
// Differs from 0 and from the numbers 300 to 303 that address_engine.cpp sets, so a caller can
// tell it from both.
constexpr int kNotOffered = 900;
}  // namespace

extern "C" {
// The bare ellipsis accepts any arguments and reads none, so buffers and pointers passed in stay
// as they were. C linkage keeps parameter types out of the exported name, which is what a lookup
// by name needs.
int ace_init_addr(...) { return kNotOffered; }
int ace_term_addr(...) { return kNotOffered; }
int ace_set_mode(...) { return kNotOffered; }
int ace_set_file(...) { return kNotOffered; }
// Nothing is stored, so ace_get_option answers 900 whatever was set before.
int ace_set_option(...) { return kNotOffered; }
int ace_set_password(...) { return kNotOffered; }
int ace_set_error_rtn(...) { return kNotOffered; }
int ace_cfg_read(...) { return kNotOffered; }
int ace_open(...) { return kNotOffered; }
// Releases nothing: a handle from ace_cfg_open still has to go through ace_cfg_close.
int ace_close(...) { return kNotOffered; }
int ace_set_input_length(...) { return kNotOffered; }
int ace_evaluate_ah(...) { return kNotOffered; }
int ace_find_geo_data(...) { return kNotOffered; }
int ace_3553(...) { return kNotOffered; }
int ace_3553_file(...) { return kNotOffered; }
int ace_ndi(...) { return kNotOffered; }
int ace_ndi_file(...) { return kNotOffered; }
int ace_get_cert_date(...) { return kNotOffered; }
int ace_get_cert_ver(...) { return kNotOffered; }
int ace_get_file(...) { return kNotOffered; }
int ace_get_file_date(...) { return kNotOffered; }
// The number comes back as the return value only and is not recorded in an error state, so
// ace_get_error_info goes on showing the engine's own last error.
int ace_get_error_desc(...) { return kNotOffered; }
int ace_get_error_info_return(...) { return kNotOffered; }
int ace_get_county_name(...) { return kNotOffered; }
int ace_get_input_length(...) { return kNotOffered; }
int ace_get_lastline(...) { return kNotOffered; }
int ace_get_lettermatch(...) { return kNotOffered; }
int ace_get_line_name(...) { return kNotOffered; }
int ace_get_mode(...) { return kNotOffered; }
int ace_get_offset(...) { return kNotOffered; }
int ace_get_option(...) { return kNotOffered; }
int ace_get_revision(...) { return kNotOffered; }
int ace_get_simil(...) { return kNotOffered; }
int ace_get_stats(...) { return kNotOffered; }
int ace_get_z4dirno(...) { return kNotOffered; }
int ace_set_sugg_option(...) { return kNotOffered; }
int ace_get_sugg_option(...) { return kNotOffered; }
int ace_set_sugg_filter(...) { return kNotOffered; }
int ace_set_sugg(...) { return kNotOffered; }
int ace_get_sugg(...) { return kNotOffered; }
int ace_get_sugg_cmpt(...) { return kNotOffered; }
int ace_get_suggno(...) { return kNotOffered; }
int ace_set_range(...) { return kNotOffered; }
int ace_set_z4c_check_date(...) { return kNotOffered; }
// 900 is not zero, so a result from these entries must be compared with it before being read as a
// yes or a count.
int ace_z4_zip4_changed(...) { return kNotOffered; }
// The init, set, get and term entries share no state, so their order makes no difference.
int ace_init_query(...) { return kNotOffered; }
int ace_term_query(...) { return kNotOffered; }
int ace_set_query(...) { return kNotOffered; }
int ace_get_query(...) { return kNotOffered; }
int ace_clear_query(...) { return kNotOffered; }
int ace_init_show(...) { return kNotOffered; }
int ace_term_show(...) { return kNotOffered; }
int ace_show(...) { return kNotOffered; }
int ace_ll_init_query(...) { return kNotOffered; }
int ace_ll_term_query(...) { return kNotOffered; }
int ace_ll_set_query(...) { return kNotOffered; }
int ace_ll_get_query(...) { return kNotOffered; }
int ace_ll_clear_query(...) { return kNotOffered; }
int ace_ll_init_show(...) { return kNotOffered; }
int ace_ll_term_show(...) { return kNotOffered; }
// A test build leaves one entry out, to show that such a library is not used.
#ifndef OVC_LEAVE_OUT_ONE_ENTRY
int ace_ll_show(...) { return kNotOffered; }
#endif
}
