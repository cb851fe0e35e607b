// Our record-matching engine: a key per record taken from the parsed address and name records it
// is handed (by their engines' handles), compared field by field as the token similarity of
// their folded words, weighted per field; the pair is a duplicate when the weighted score reaches
// the threshold. Configuration (INI): [Match] Threshold (0-100), Session = Rule or Automatic;
// [Weights] one weight per field name (First, Middle, Last, Title, Suffix, Firm, Street, City,
// State, Zip, Zip4), 0 leaves a field out.
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "outside/cleanse/common/cleanse_common.h"
#include "platform/core/text.h"

namespace {

// The entries here return 0 for success and 1 for failure; these numbers go into an ErrorState
// instead, which mtc_get_error_info reads.
constexpr int kBadHandle = 400;
constexpr int kNoConfig = 401;
constexpr int kNotAddress = 402;
constexpr int kNotName = 403;
constexpr int kBadConfig = 404;

// Indexed by ovc field number, so the order must follow that enumeration. The same names are the
// keys looked up in [Weights] and the labels in the report.
constexpr const char* kFieldNames[ovc::FieldCount] = {"First", "Middle", "Last", "Title", "Suffix", "Firm",
                                                      "Street", "City",  "State", "Zip", "Zip4"};
// Used for a field that [Weights] does not mention; same index order as kFieldNames.
constexpr int kDefaultWeights[ovc::FieldCount] = {2, 1, 4, 0, 0, 4, 3, 1, 0, 1, 0};

// Each Config opened with an instance keeps a plain pointer to it, so the instance must outlive
// any use of those configurations.
struct Instance {
    ovc::ErrorState error;
};

struct Key {
    std::string fields[ovc::FieldCount];
    std::string extra[16];
};

// Holds pointers into itself (pair to the two keys, session to the whole), so it must stay where
// it was allocated: a copy would still point at the old object. The pair, key and session handles
// given to callers are addresses of these members and end with mtc_cfg_close.
struct Config {
    Instance* instance = nullptr;
    int threshold = 80;
    bool rule = true;
    int weights[ovc::FieldCount] = {};
    Key key1, key2;
    struct KeyPair {
        Key* first;
        Key* second;
    } pair{&key1, &key2};
    // Leads back to its Config, so a caller's opaque session handle is enough to find keys,
    // weights and threshold.
    struct Session {
        Config* config;
        int score = 0;
    } session{this};
};

// Takes the errors of calls that have no instance at hand, such as the key calls.
ovc::ErrorState g_mtcError;

ovc::ErrorState& ErrorOf(Config* config) { return config && config->instance ? config->instance->error : g_mtcError; }

Config* ConfigOfSession(void* session) { return session ? static_cast<Config::Session*>(session)->config : nullptr; }

// The weighted score of the two keys, and a line per field compared.
int Score(const Config& config, std::string& report) {
    int total = 0;
    int weights = 0;
    for (int f = 0; f < ovc::FieldCount; ++f) {
        const int weight = config.weights[f];
        // A negative weight leaves the field out just as 0 does.
        if (weight <= 0) continue;
        const int similarity = ovc::TokenSimilarity(config.key1.fields[f], config.key2.fields[f]);
        // A negative similarity drops the field from both sums, so it neither raises nor lowers
        // the score.
        if (similarity < 0) continue;
        total += weight * similarity;
        weights += weight;
        report += std::string(kFieldNames[f]) + " " + std::to_string(similarity) + "\n";
    }
    // Integer division rounds down. With weights First 2 and Last 4 and similarities 50 and 100,
    // the score is (100 + 400) / 6 = 83, a duplicate at threshold 80. When no field was compared
    // the score is 0, which also avoids dividing by zero.
    const int score = weights ? total / weights : 0;
    report += "Total " + std::to_string(score) + "\n";
    return score;
}

int CompareKeys(void* session, void* keyPair, int* result, bool rule) {
    Config* config = ConfigOfSession(session);
    // The null test must come first, as the later ones read config. A rule call on an automatic
    // session, or the reverse, is refused here too.
    if (!config || !result || keyPair != &config->pair || config->rule != rule) {
        ErrorOf(config).Set(kBadHandle, "Invalid session", "the session or key pair is not of this configuration");
        return 1;
    }
    // Both states are cleared because mtc_get_error_info falls back to the global one when the
    // instance has no error; an old global error would show up after a good compare.
    ErrorOf(config).Clear();
    g_mtcError.Clear();
    std::string report;
    // The score is kept for mtc_rule_get_decisioninfo; the report text is not needed here.
    config->session.score = Score(*config, report);
    *result = config->session.score >= config->threshold ? 1 : 0;
    return 0;
}

// Scores the keys again as they are now and leaves session.score alone, so a report made after
// changing a key can differ from the last compare.
int Report(void* session, void* keyPair, char* buffer, int size, int* count) {
    Config* config = ConfigOfSession(session);
    if (!config || !buffer || size <= 0 || keyPair != &config->pair) {
        ErrorOf(config).Set(kBadHandle, "Invalid session", "no report without a session");
        return 1;
    }
    std::string report;
    Score(*config, report);
    // One byte is kept for the terminator: size 10 gives at most 9 characters, size 1 an empty
    // string.
    const size_t n = report.size() < static_cast<size_t>(size) - 1 ? report.size() : static_cast<size_t>(size) - 1;
    report.copy(buffer, n);
    buffer[n] = 0;
    if (count) *count = 0;
    return 0;
}

// The key takes the fields of an address or a name record (the firm from either, when it has one).
int TakeRecord(void* key, void* handle, uint32_t magic) {
    g_mtcError.Clear();
    auto* k = static_cast<Key*>(key);
    const ovc::ParsedRecord* record = ovc::RecordOf(static_cast<ovc::ParsedRecord*>(handle), magic);
    const bool address = magic == ovc::ParsedRecord::kAddressMagic;
    if (!k || !record) {
        g_mtcError.Set(address ? kNotAddress : kNotName, address ? "Invalid address data" : "Invalid name data",
                       address ? "the handle is no address engine's" : "the handle is no name engine's");
        return 1;
    }
    const std::initializer_list<int> addressFields = {ovc::Street, ovc::City, ovc::State, ovc::Zip, ovc::Zip4};
    const std::initializer_list<int> nameFields = {ovc::First, ovc::Middle, ovc::Last, ovc::Title, ovc::Suffix};
    // Only the fields of this record's kind are replaced, empty ones included, so an address and a
    // name can fill the same key in either order.
    for (int f : address ? addressFields : nameFields) k->fields[f] = record->fields[f];
    // The firm is in neither list because both kinds may carry it. An empty one is skipped so that
    // it does not wipe the firm taken from the other record; when both have one, the later call
    // wins.
    if (!record->fields[ovc::Firm].empty()) k->fields[ovc::Firm] = ovc::Fold(record->fields[ovc::Firm]);
    return 0;
}

}  // namespace

extern "C" {

int mtc_init(void** instance) {
    g_mtcError.Clear();
    if (!instance) return 1;
    *instance = new Instance;
    return 0;
}

int mtc_term(void* instance) {
    delete static_cast<Instance*>(instance);
    return 0;
}

int mtc_cfg_open(void* instance, const char* path, void** config) {
    auto* inst = static_cast<Instance*>(instance);
    ovc::ErrorState& error = inst ? inst->error : g_mtcError;
    error.Clear();
    if (!config) return 1;
    *config = nullptr;
    // The caller's pointer is already null here, so a failed open does not leave an old value in
    // it.
    std::optional<ov::Profile> profile = ovc::OpenConfig(path, error, kNoConfig);
    if (!profile) return 1;
    auto* c = new Config;
    c->instance = inst;
    const std::string threshold = profile->Get("Match", "Threshold", "80");
    // Text that does not start with a number reads as 0; the same holds for the weights below,
    // where 0 leaves the field out.
    c->threshold = std::atoi(threshold.c_str());
    const std::string session = profile->Get("Match", "Session", "Rule");
    if (ov::EqualsNoCase(session, "Automatic")) {
        c->rule = false;
    } else if (!ov::EqualsNoCase(session, "Rule")) {
        error.Set(kBadConfig, "Unknown session", "Session = " + session);
        delete c;
        return 1;
    }
    for (int f = 0; f < ovc::FieldCount; ++f)
        c->weights[f] = std::atoi(profile->Get("Weights", kFieldNames[f], std::to_string(kDefaultWeights[f])).c_str());
    *config = c;
    return 0;
}

int mtc_cfg_close(void* config) {
    delete static_cast<Config*>(config);
    return 0;
}

int mtc_cfg_get_keypair(void* config, void** keyPair) {
    auto* c = static_cast<Config*>(config);
    if (!c || !keyPair) return 1;
    *keyPair = &c->pair;
    return 0;
}

// The keys still belong to the configuration; the caller fills them but does not free them.
int mtc_keypair_get_keys(void* keyPair, void** key1, void** key2) {
    auto* pair = static_cast<Config::KeyPair*>(keyPair);
    if (!pair || !key1 || !key2) return 1;
    *key1 = pair->first;
    *key2 = pair->second;
    return 0;
}

// For an automatic configuration this writes null and returns 1, whereas mtc_cfg_get_auto_session
// leaves the caller's pointer untouched when it refuses.
int mtc_cfg_get_rule_session(void* config, void** session) {
    auto* c = static_cast<Config*>(config);
    if (!c || !session) return 1;
    *session = c->rule ? &c->session : nullptr;
    return c->rule ? 0 : 1;
}

int mtc_cfg_get_auto_session(void* config, void** session) {
    auto* c = static_cast<Config*>(config);
    if (!c || !session || c->rule) return 1;
    *session = &c->session;
    return 0;
}

// Needed between records: TakeRecord keeps the other kind's fields, and keeps the old firm when
// the new record has none.
int mtc_key_clear_key(void* key) {
    g_mtcError.Clear();
    auto* k = static_cast<Key*>(key);
    if (!k) {
        g_mtcError.Set(kBadHandle, "Invalid key", "no key");
        return 1;
    }
    *k = Key();
    return 0;
}

int mtc_key_set_acedata(void* key, void* addressHandle) {
    return TakeRecord(key, addressHandle, ovc::ParsedRecord::kAddressMagic);
}

int mtc_key_set_tndata(void* key, void* nameHandle) { return TakeRecord(key, nameHandle, ovc::ParsedRecord::kNameMagic); }

int mtc_key_set_flddata(void* key, int field, int, int, const char* value) {
    auto* k = static_cast<Key*>(key);
    // Field numbers run from 0 to 15; a null value is stored as empty text.
    if (!k || field < 0 || field >= 16) return 1;
    k->extra[field] = value ? value : "";
    return 0;
}

int mtc_rule_compare_keys(void* session, void* keyPair, int* result) { return CompareKeys(session, keyPair, result, true); }

int mtc_auto_compare_keys(void* session, void* keyPair, int* result) { return CompareKeys(session, keyPair, result, false); }

// Gives the score of the last compare in this session, or 0 before the first one.
int mtc_rule_get_decisioninfo(void* session, int selector, int* score) {
    Config* config = ConfigOfSession(session);
    if (!config || !score || selector != 2) return 1;
    *score = config->session.score;
    return 0;
}

int mtc_rule_compare_keys_rpt(void* session, void* keyPair, char* buffer, int size, int* count) {
    return Report(session, keyPair, buffer, size, count);
}

int mtc_auto_compare_keys_rpt(void* session, void* keyPair, char* buffer, int size, int* count) {
    return Report(session, keyPair, buffer, size, count);
}

int mtc_get_error_info(void* instance, int* number, const char** message, const char** info) {
    auto* inst = static_cast<Instance*>(instance);
    // The instance's own error goes first, the global one only when the instance is null or has
    // none. The texts handed out point into that state, so they must be copied before a later call
    // changes it.
    const ovc::ErrorState& error = inst && inst->error.number ? inst->error : g_mtcError;
    if (number) *number = error.number;
    if (message) *message = error.message.c_str();
    if (info) *info = error.info.c_str();
    return 0;
}

}  // extern "C"
