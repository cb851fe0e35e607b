// The entries no wrapper calls: exported so that the binding finds its whole table; each
// answers with the engine's "not offered" error number.
#include "outside/cleanse/common/cleanse_common.h"

namespace {
// Returned directly and not stored in an ErrorState, so mtc_get_error_info does not report it. It
// is not 0, so a caller that tests for 0 as success sees a failure.
constexpr int kNotOffered = 900;
}  // namespace

extern "C" {
// The ellipsis takes any argument list and nothing reads it, so output pointers are left as they
// were. To implement an entry for real, take its line out here: C linkage ignores parameters, and
// two definitions would clash at link time.
int mtc_get_error_messages(...) { return kNotOffered; }
int mtc_get_error_number(...) { return kNotOffered; }
int mtc_get_revision(...) { return kNotOffered; }
int mtc_set_keyfile(...) { return kNotOffered; }
int mtc_auto_close(...) { return kNotOffered; }
int mtc_auto_open(...) { return kNotOffered; }
int mtc_auto_set_keyattr(...) { return kNotOffered; }
int mtc_auto_set_keyfld_option(...) { return kNotOffered; }
// The threshold is read from the configuration in mtc_cfg_open.
int mtc_auto_set_match_threshold(...) { return kNotOffered; }
int mtc_auto_set_matchfld_option(...) { return kNotOffered; }
int mtc_auto_set_matchtype(...) { return kNotOffered; }
int mtc_auto_set_option(...) { return kNotOffered; }
// Keys are members of the configuration, reached through mtc_keypair_get_keys, so they are not
// opened or closed singly.
int mtc_key_close(...) { return kNotOffered; }
int mtc_key_get_fldbuf(...) { return kNotOffered; }
int mtc_key_get_fldcount(...) { return kNotOffered; }
int mtc_key_get_flddata(...) { return kNotOffered; }
int mtc_key_get_fldlen(...) { return kNotOffered; }
int mtc_key_get_fldstd(...) { return kNotOffered; }
int mtc_key_open(...) { return kNotOffered; }
int mtc_key_set_exit_getflddata(...) { return kNotOffered; }
int mtc_key_set_fldbuf(...) { return kNotOffered; }
int mtc_key_set_fldbufs_modified(...) { return kNotOffered; }
int mtc_key_set_fldcount(...) { return kNotOffered; }
int mtc_key_set_fldlen(...) { return kNotOffered; }
int mtc_key_set_fldstd(...) { return kNotOffered; }
// The pair likewise lives and ends with its configuration.
int mtc_keypair_close(...) { return kNotOffered; }
int mtc_keypair_open(...) { return kNotOffered; }
int mtc_keypair_set_keys(...) { return kNotOffered; }
int mtc_rule_close(...) { return kNotOffered; }
int mtc_rule_compare_rule(...) { return kNotOffered; }
int mtc_rule_open(...) { return kNotOffered; }
int mtc_rule_set_attribute(...) { return kNotOffered; }
int mtc_rule_set_keyfld_option(...) { return kNotOffered; }
int mtc_rule_set_numrules(...) { return kNotOffered; }
int mtc_rule_set_option(...) { return kNotOffered; }
int mtc_rule_set_wtmaxnodupe(...) { return kNotOffered; }
int mtc_rule_set_wtmindupe(...) { return kNotOffered; }
}
