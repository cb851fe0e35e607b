// Our name-parsing engine: the fields of one person or firm by input code, parsed by tn_parse
// into title, first, middle and last name (with a suffix kept behind the last name) or a firm's
// name and location, each word capitalised, and read back by output item. Configuration (INI):
// [Titles], [Suffixes] and [Firm Words] map a word to its written form; [Given Names] lists the
// given names the engine knows (a given name outside it is warning 103; an empty list knows all).
#include <map>
#include <set>
#include <string>
#include <vector>

#include "outside/cleanse/common/cleanse_common.h"
#include "platform/core/text.h"

namespace {

// Keys of NameHandle::input. Other non-zero codes are stored as well, but the parser reads only
// these.
enum Input : int { kFirstIn = 2, kMiddleIn = 3, kLastIn = 4, kTitleIn = 6, kFirmDiscreteIn = 29, kFirmLocationIn = 30,
                   kFirmIn = 34 };
// Keys of NameHandle::output, and the item numbers tn_rec_get_item_text answers for.
enum Item : long { kFirstItem = 0x10, kMiddleItem = 0x20, kLastItem = 0x40, kFirmItem = 0x800, kTitleItem = 0x1000,
                   kFirmLocationItem = 0x20000 };

constexpr int kUnknownWord = 103;
constexpr int kNotSplit = 104;
constexpr int kBadHandle = 105;
constexpr int kUnknownItem = 106;
constexpr int kNoConfig = 107;

// Derives from ParsedRecord so that the match engine can read the inherited fields through the
// same handle. The output map holds the texts for tn_rec_get_item_text; both are filled by
// tn_parse.
struct NameHandle : ovc::ParsedRecord {
    std::map<int, std::string> input;
    std::map<long, std::string> output;
    // The three word maps are keyed by folded words, so look-ups must go through Key().
    std::map<std::string, std::string> titles;
    std::map<std::string, std::string> suffixes;
    std::map<std::string, std::string> firmWords;
    std::set<std::string> givenNames;
    bool error = false;
    std::string unknown;  // a given name the engine does not know
};

// One state for the whole engine. Handle() clears it, so it tells only about the latest call and
// must be read before the next one.
ovc::ErrorState g_tnError;

NameHandle* Handle(void* handle) {
    g_tnError.Clear();
    // The cast goes by way of ParsedRecord because tn_cfg_open hands out the base pointer. The
    // magic number is checked before the cast down to NameHandle.
    auto* record = static_cast<ovc::ParsedRecord*>(handle);
    if (!ovc::RecordOf(record, ovc::ParsedRecord::kNameMagic)) {
        g_tnError.Set(kBadHandle, "Invalid handle", "the name engine was given no open configuration");
        return nullptr;
    }
    return static_cast<NameHandle*>(record);
}

std::map<std::string, std::string> Forms(const ov::Profile& profile, const char* section) {
    std::map<std::string, std::string> map;
    for (const std::string& key : profile.Keys(section)) map[ovc::Fold(key)] = profile.Get(section, key);
    return map;
}

// A word with its first letter and each letter after a hyphen or apostrophe in upper case, and
// "Mc" names with the letter after it.
std::string Capitalise(const std::string& word) {
    // Lowering first makes the result independent of the input's case: "O'BRIEN-SMITH" becomes
    // "O'Brien-Smith".
    const std::string lower = ov::ToLowerFolding(word);
    std::string out;
    bool start = true;
    size_t segment = 0;  // where the part after the last hyphen or apostrophe starts in out
    // Steps by whole characters, so a letter of several bytes is not cut.
    for (size_t p = 0; p < lower.size(); p = ov::NextChar(lower, p)) {
        const std::string one = lower.substr(p, ov::CharLength(lower, p));
        out += start ? ov::ToUpperFolding(one) : one;
        start = one == "-" || one == "'";
        if (start) segment = out.size();
        // True only while the current part is exactly "Mc", so "MCDONALD" gives "McDonald" and
        // "TOMCAT" gives "Tomcat".
        if (out.compare(segment, std::string::npos, "Mc") == 0) start = true;
    }
    return out;
}

// "3RD" passes, "123" does not.
bool HasLetter(const std::string& word) {
    for (size_t p = 0; p < word.size(); p = ov::NextChar(word, p))
        if (ov::IsLetterOrDigitAt(word, p) && !ov::IsAsciiDigit(word[p])) return true;
    return false;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    for (std::string& word : ov::Split(std::string(ov::Trim(text)), ' '))
        if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// Dots are dropped so that "Jr." and "Jr" find the same entry.
std::string Key(const std::string& word) { return ovc::Fold(ov::ReplaceAll(word, ".", "")); }

// Takes the words from "from" up to but not including "to"; an empty range gives an empty text.
std::string Join(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) out += (out.empty() ? "" : " ") + Capitalise(words[i]);
    return out;
}

// The person's name into its items; false (error set) when it cannot be split.
bool ParsePerson(NameHandle& h) {
    // Title and first name are read as one list, so a title typed into the first-name field is
    // found too.
    std::vector<std::string> given = Words(h.input[kTitleIn] + " " + h.input[kFirstIn]);
    std::vector<std::string> middle = Words(h.input[kMiddleIn]);
    std::vector<std::string> last = Words(h.input[kLastIn]);
    // No name at all is not an error: a record may hold only a firm, which tn_parse handles next.
    if (given.empty() && middle.empty() && last.empty()) return true;
    std::vector<std::string> titles;
    // Titles are looked for at the start of the first field that has words, and suffixes further
    // down at the end of the last such field.
    std::vector<std::string>& front = !given.empty() ? given : !middle.empty() ? middle : last;
    while (!front.empty() && h.titles.count(Key(front.front()))) {
        titles.push_back(h.titles[Key(front.front())]);
        front.erase(front.begin());
    }
    std::vector<std::string> suffixes;
    std::vector<std::string>& back = !last.empty() ? last : !middle.empty() ? middle : given;
    // When there is no given name, one word of the last name must remain, so a surname that is
    // also a listed suffix is not used up. "Smith Jr." in the last-name field alone still gives up
    // its "Jr.".
    while (back.size() > (&back == &last && given.empty() ? 1u : 0u) && h.suffixes.count(Key(back.back()))) {
        // Suffixes come off from the end, so each goes in front to restore the written order.
        suffixes.insert(suffixes.begin(), h.suffixes[Key(back.back())]);
        back.pop_back();
    }
    std::vector<std::string> all = given;
    all.insert(all.end(), middle.begin(), middle.end());
    all.insert(all.end(), last.begin(), last.end());
    // Nothing left after the titles and suffixes, as with "Mr." alone, counts as not splittable,
    // and so does one word without a letter.
    bool splittable = !all.empty();
    for (const std::string& word : all) splittable = splittable && HasLetter(word);
    if (!splittable) {
        h.error = true;
        g_tnError.Set(kNotSplit, "TRUENAME OUTPUT WARNING", "All output lines built as EXTRA lines.");
        return false;
    }
    std::string first, mid, family;
    if (given.empty() && middle.empty()) {
        // One field with the whole name: first word, middle words, last word.
        first = last.size() > 1 ? Join(last, 0, 1) : "";
        // "Mary Ann Smith" gives Mary, Ann and Smith; a single word becomes the last name. The
        // list cannot be empty here, because the check above has refused that.
        mid = last.size() > 2 ? Join(last, 1, last.size() - 1) : "";
        family = Join(last, last.size() - 1, last.size());
    } else {
        first = Join(given, 0, given.size());
        mid = Join(middle, 0, middle.size());
        family = Join(last, 0, last.size());
    }
    std::string title;
    for (const std::string& t : titles) title += (title.empty() ? "" : " ") + t;
    std::string suffix;
    for (const std::string& s : suffixes) suffix += (suffix.empty() ? "" : " ") + s;
    h.output[kFirstItem] = first;
    h.output[kMiddleItem] = mid;
    // The item joins last name and suffix, while the match fields below keep them apart so that
    // each can be weighted.
    h.output[kLastItem] = family + (suffix.empty() || family.empty() ? "" : " ") + suffix;
    h.output[kTitleItem] = title;
    h.fields[ovc::First] = first;
    h.fields[ovc::Middle] = mid;
    h.fields[ovc::Last] = family;
    h.fields[ovc::Title] = title;
    h.fields[ovc::Suffix] = suffix;
    // The whole first name is looked up as one key, so "Mary Ann" needs its own entry in the list.
    if (!h.givenNames.empty() && !first.empty() && !h.givenNames.count(Key(first))) {
        h.unknown = first;
    }
    return true;
}

std::string ParseFirm(const NameHandle& h, const std::string& text) {
    std::string out;
    for (const std::string& word : Words(text)) {
        // A listed word is written exactly as configured; others are capitalised.
        auto form = h.firmWords.find(Key(word));
        out += (out.empty() ? "" : " ") + (form == h.firmWords.end() ? Capitalise(word) : form->second);
    }
    return out;
}

}  // namespace

extern "C" {

// The tn_ calls here return 1 for success and 0 for failure, the reverse of the mtc_ ones.
int tn_init() {
    g_tnError.Clear();
    return 1;
}

int tn_term() { return 1; }

int tn_cfg_open(void** handle, const char* path) {
    g_tnError.Clear();
    if (!handle) return 0;
    *handle = nullptr;
    std::optional<ov::Profile> profile = ovc::OpenConfig(path, g_tnError, kNoConfig);
    if (!profile) return 0;
    auto* h = new NameHandle;
    h->magic = ovc::ParsedRecord::kNameMagic;
    h->titles = Forms(*profile, "Titles");
    h->suffixes = Forms(*profile, "Suffixes");
    h->firmWords = Forms(*profile, "Firm Words");
    for (const std::string& key : profile->Keys("Given Names")) h->givenNames.insert(ovc::Fold(key));
    *handle = static_cast<ovc::ParsedRecord*>(h);
    return 1;
}

int tn_cfg_close(void* handle) {
    NameHandle* h = Handle(handle);
    if (!h) return 0;
    h->magic = 0;
    delete h;
    return 1;
}

// Values stay until replaced or cleared, so tn_field_data_clear is needed between records. Null
// text is stored as empty.
int tn_field_data_set(void* handle, int field, const char* text) {
    NameHandle* h = Handle(handle);
    if (!h) return 0;
    // Fields the engine has no use for (code 0) are taken and left alone.
    if (field != 0) h->input[field] = text ? text : "";
    return 1;
}

int tn_field_data_clear(void* handle) {
    NameHandle* h = Handle(handle);
    if (!h) return 0;
    h->input.clear();
    h->output.clear();
    for (auto& f : h->fields) f.clear();
    h->parsed = false;
    return 1;
}

int tn_parse(void* handle) {
    NameHandle* h = Handle(handle);
    if (!h) return 0;
    // Old results go first, so a failed parse cannot leave the previous record's fields for the
    // match engine.
    h->output.clear();
    for (auto& f : h->fields) f.clear();
    h->parsed = false;
    h->error = false;
    h->unknown.clear();
    if (!ParsePerson(*h)) return 0;
    // The test is whether kFirmIn was set, not whether it has text: set to empty, it still wins
    // over kFirmDiscreteIn.
    const std::string firm = ParseFirm(*h, h->input.count(kFirmIn) ? h->input[kFirmIn] : h->input[kFirmDiscreteIn]);
    h->output[kFirmItem] = firm;
    h->output[kFirmLocationItem] = ParseFirm(*h, h->input[kFirmLocationIn]);
    h->fields[ovc::Firm] = firm;
    // Set before the warning below, so a return of 0 with number 103 still leaves a complete
    // result.
    h->parsed = true;
    if (!h->unknown.empty()) {
        g_tnError.Set(kUnknownWord, "Unknown word", "\"" + h->unknown + "\" is not a known given name");
        return 0;
    }
    return 1;
}

// A known item without a result gives empty text and 1; an unknown number is an error. CopyOut is
// given no size, so the caller's buffer must be large enough.
int tn_rec_get_item_text(void* handle, long item, int, int, char* buffer) {
    NameHandle* h = Handle(handle);
    if (!h || !buffer) return 0;
    auto out = h->output.find(item);
    if (out == h->output.end()) {
        switch (item) {
        case kFirstItem: case kMiddleItem: case kLastItem: case kFirmItem: case kTitleItem: case kFirmLocationItem:
            ovc::CopyOut(buffer, "");
            return 1;
        default:
            g_tnError.Set(kUnknownItem, "Unknown item", "item " + std::to_string(item));
            return 0;
        }
    }
    ovc::CopyOut(buffer, out->second);
    return 1;
}

// Does not go through Handle(), which would clear the very error asked for.
void tn_error_get_info(int* number, char* message, char* info) {
    if (number) *number = g_tnError.number;
    ovc::CopyOut(message, g_tnError.message);
    ovc::CopyOut(info, g_tnError.info);
}

}  // extern "C"
