// Our address-correction engine: input lines by line code, cleansed as one address by
// ace_findf (upper case, the configuration's abbreviations of street words and directions, state
// names as codes, the postcode checked against its patterns), read back by line or component.
// Configuration (INI): [Abbreviations] WORD = ABBR, [States] NAME = CODE, [Postcodes] any key =
// a pattern of 9 (digit), A (letter) and literal characters, beside the built-in five digits and
// five plus four.
#include <map>
#include <string>
#include <vector>

#include "outside/cleanse/common/cleanse_common.h"
#include "platform/core/text.h"

namespace {

// Codes 3, 10 and 16 to 21 have no name here, and KnownLine turns them down.
enum Line : int { kLastName = 0, kFirm = 1, kSuite = 2, kStreet1 = 4, kStreet6 = 9, kCity = 11, kState = 12,
                  kZip = 13, kZip4 = 14, kCountry = 15, kZip10 = 22 };

constexpr int kBadHandle = 300;
constexpr int kBadPostcode = 301;
constexpr int kBadComponent = 302;
constexpr int kNoConfig = 303;

// One open configuration together with the address being worked on. The abbreviations, states and
// patterns are filled once by ace_cfg_open; input gathers raw lines until ace_findf consumes them,
// and output keeps the cleaned lines until the next ace_findf.
struct AddressHandle : ovc::ParsedRecord {
    ovc::ErrorState error;
    std::map<int, std::string> input;
    std::map<int, std::string> output;
    std::map<std::string, std::string> abbreviations;
    std::map<std::string, std::string> states;
    std::vector<std::string> patterns;
};

// Holds failures that have no valid handle to be stored in: a configuration that did not open, or
// a rejected handle.
ovc::ErrorState g_aceError;

// Entry check of the calls that work on a handle. It also clears the handle's last error, so an
// error must be fetched before the next such call.
AddressHandle* Handle(void* handle) {
    // ace_cfg_open gives the pointer out as a ParsedRecord*, so it has to come back through that
    // same type before the cast down to AddressHandle.
    auto* record = static_cast<ovc::ParsedRecord*>(handle);
    if (!ovc::RecordOf(record, ovc::ParsedRecord::kAddressMagic)) {
        g_aceError.Set(kBadHandle, "Invalid handle", "the address engine was given no open configuration");
        return nullptr;
    }
    auto* h = static_cast<AddressHandle*>(record);
    h->error.Clear();
    return h;
}

// Keys and values are both folded, so lookups must use folded text. Keys that fold alike share one
// entry, and the later one wins.
std::map<std::string, std::string> Section(const ov::Profile& profile, const char* name) {
    std::map<std::string, std::string> map;
    for (const std::string& key : profile.Keys(name)) map[ovc::Fold(key)] = ovc::Fold(profile.Get(name, key));
    return map;
}

// Each word folded and abbreviated.
std::string CleanWords(const AddressHandle& h, const std::string& text) {
    std::string out;
    for (const std::string& token : ovc::Tokens(text)) {
        // The lookup goes word by word, so an abbreviation key of two words never matches. With
        // STREET = ST, "12 Main Street" becomes "12 MAIN ST".
        auto found = h.abbreviations.find(token);
        out += (out.empty() ? "" : " ") + (found == h.abbreviations.end() ? token : found->second);
    }
    return out;
}

// Lengths must be equal and each place must fit: "A99" takes "B12" but not "12B" or "B123". A
// pattern cannot ask for a literal 9 or A, since both stand for a class.
bool MatchesPattern(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char p = pattern[i];
        const char c = text[i];
        if (p == '9' ? !ov::IsAsciiDigit(c) : p == 'A' ? !ov::IsAsciiAlpha(c) : c != p) return false;
    }
    return true;
}

// Empty text does not count as digits.
bool AllDigits(std::string_view text) {
    for (char c : text)
        if (!ov::IsAsciiDigit(c)) return false;
    return !text.empty();
}

// The postcode into Zip, Zip4 and Zip10; false when it has no known form.
bool CleanPostcode(AddressHandle& h) {
    // A filled Zip10 line wins, and Zip and Zip4 are then ignored. Otherwise the two are joined:
    // "12345" and "6789" give "12345-6789".
    std::string code(ov::Trim(h.input[kZip10]));
    if (code.empty()) {
        code = std::string(ov::Trim(h.input[kZip]));
        const std::string plus4(ov::Trim(h.input[kZip4]));
        if (!plus4.empty()) code += "-" + plus4;
    }
    code = ov::ToUpperFolding(code);
    std::string zip, zip4;
    // No postcode at all is accepted and leaves the three outputs empty, so such an address can
    // still be parsed.
    if (code.empty()) {
    } else if (code.size() == 5 && AllDigits(code)) {
        zip = code;
    } else if ((code.size() == 10 && (code[5] == '-' || code[5] == ' ') && AllDigits(code.substr(0, 5)) &&
                AllDigits(code.substr(6))) ||
               (code.size() == 9 && AllDigits(code))) {
        // Taking the ends serves both lengths: "123456789" and "12345 6789" each give "12345" and
        // "6789", and Zip10 is always written with a hyphen.
        zip = code.substr(0, 5);
        zip4 = code.substr(code.size() - 4);
    } else {
        bool known = false;
        for (const std::string& pattern : h.patterns) known = known || MatchesPattern(code, pattern);
        if (!known) {
            h.error.Set(kBadPostcode, "Postcode not recognised", "\"" + code + "\" has none of the postcode forms");
            return false;
        }
        // A code that fits a configured pattern goes whole into Zip, with Zip4 left empty.
        zip = code;
    }
    h.output[kZip] = zip;
    h.output[kZip4] = zip4;
    h.output[kZip10] = zip4.empty() ? zip : zip + "-" + zip4;
    return true;
}

// Maps a component number to the line that holds its value, or -1. Of the street lines only the
// first is reachable this way; the others are read with ace_get_line.
int ComponentLine(int component) {
    switch (component) {
    case 4: return kStreet1;
    case 9: return kCity;
    case 10: return kState;
    case 11: return kZip;
    case 16: return kZip4;
    case 49: return kZip10;
    default: return -1;
    }
}

bool KnownLine(int line) {
    return (line >= kLastName && line <= kSuite) || (line >= kStreet1 && line <= kStreet6) ||
           (line >= kCity && line <= kCountry) || line == kZip10;
}

}  // namespace

extern "C" {

int ace_init() {
    g_aceError.Clear();
    return 0;
}

int ace_term() { return 0; }

int ace_cfg_open(const char* path, void** handle) {
    g_aceError.Clear();
    if (!handle) return 1;
    *handle = nullptr;
    std::optional<ov::Profile> profile = ovc::OpenConfig(path, g_aceError, kNoConfig);
    if (!profile) return 1;
    // From here the caller owns the handle and gives it back through ace_cfg_close, which also
    // nulls the caller's pointer, so that a second close returns 1 instead of deleting twice.
    auto* h = new AddressHandle;
    h->magic = ovc::ParsedRecord::kAddressMagic;
    h->abbreviations = Section(*profile, "Abbreviations");
    h->states = Section(*profile, "States");
    // Patterns are only put in upper case, because Fold would turn a hyphen into a blank and lose
    // the literal.
    for (const std::string& key : profile->Keys("Postcodes")) h->patterns.push_back(ov::ToUpper(profile->Get("Postcodes", key)));
    *handle = static_cast<ovc::ParsedRecord*>(h);
    return 0;
}

int ace_cfg_close(void** handle) {
    if (!handle || !*handle) return 1;
    if (AddressHandle* h = Handle(*handle)) {
        h->magic = 0;
        delete h;
    }
    *handle = nullptr;
    return 0;
}

int ace_set_line(void* handle, int line, const char* text) {
    AddressHandle* h = Handle(handle);
    if (!h) return 1;
    if (!KnownLine(line)) {
        h->error.Set(kBadComponent, "Unknown line", "line " + std::to_string(line));
        return 1;
    }
    // Setting a line again replaces its text, and null is stored as empty.
    h->input[line] = text ? text : "";
    return 0;
}

// Cleans the lines set since the last call and returns 1 when the address is parsed, 0 otherwise.
// The two int arguments are ignored. The previous result is wiped first, so a failure cannot leave
// old fields behind.
int ace_findf(void* handle, int, int) {
    AddressHandle* h = Handle(handle);
    if (!h) return 0;
    h->output.clear();
    for (auto& field : h->fields) field.clear();
    h->parsed = false;
    // The result is held back until the other lines are cleaned, so that after a bad postcode they
    // can still be read by line, while the three postcode lines read as empty.
    const bool postcode = CleanPostcode(*h);
    std::string street;
    for (int line = kStreet1; line <= kStreet6; ++line) {
        auto in = h->input.find(line);
        if (in == h->input.end()) continue;
        h->output[line] = CleanWords(*h, in->second);
        street += (street.empty() ? "" : " ") + h->output[line];
    }
    h->output[kCity] = ovc::Fold(h->input[kCity]);
    std::string state = ovc::Fold(h->input[kState]);
    // The whole folded name is looked up, so names of several words work here. With NEW YORK = NY,
    // "New York" gives "NY"; a name not listed stays as folded.
    if (auto code = h->states.find(state); code != h->states.end()) state = code->second;
    h->output[kState] = state;
    for (int line : {kLastName, kFirm, kSuite, kCountry}) h->output[line] = ovc::Fold(h->input[line]);
    // Cleared on failure too, so each address has to be set in full.
    h->input.clear();
    // Without a good postcode, fields stay empty and parsed stays false, which tells a reader of
    // the record that it holds no address.
    if (!postcode) return 0;
    h->fields[ovc::Street] = street;
    h->fields[ovc::City] = h->output[kCity];
    h->fields[ovc::State] = state;
    h->fields[ovc::Zip] = h->output[kZip];
    h->fields[ovc::Zip4] = h->output[kZip4];
    h->fields[ovc::Firm] = h->output[kFirm];
    h->parsed = true;
    return 1;
}

// Returns 1 on success, unlike ace_set_line and ace_get_component, where 0 is success. A known
// line without a value gives empty text and still 1.
int ace_get_line(void* handle, int line, char* buffer) {
    AddressHandle* h = Handle(handle);
    if (!h || !buffer) return 0;
    if (!KnownLine(line)) return 0;
    auto out = h->output.find(line);
    ovc::CopyOut(buffer, out == h->output.end() ? std::string() : out->second);
    return 1;
}

// Tells only whether the component number is mapped, not whether it has a value.
int ace_get_source(void* handle, int component) {
    AddressHandle* h = Handle(handle);
    return h && ComponentLine(component) >= 0 ? 1 : 0;
}

int ace_get_component(void* handle, int component, int, char* buffer) {
    AddressHandle* h = Handle(handle);
    if (!h || !buffer) return 1;
    const int line = ComponentLine(component);
    if (line < 0) {
        h->error.Set(kBadComponent, "Unknown component", "component " + std::to_string(component));
        return 1;
    }
    auto out = h->output.find(line);
    ovc::CopyOut(buffer, out == h->output.end() ? std::string() : out->second);
    return 0;
}

// Checks the record directly instead of calling Handle, which would clear the very error being
// asked for. A null handle reads the global error, as after a failed ace_cfg_open. Null output
// pointers are skipped.
void ace_get_error_info(void* handle, int* number, char* message, char* info) {
    auto* record = static_cast<ovc::ParsedRecord*>(handle);
    const ovc::ErrorState& error = ovc::RecordOf(record, ovc::ParsedRecord::kAddressMagic)
                                       ? static_cast<AddressHandle*>(record)->error
                                       : g_aceError;
    if (number) *number = error.number;
    ovc::CopyOut(message, error.message);
    ovc::CopyOut(info, error.info);
}

}  // extern "C"
