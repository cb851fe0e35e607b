/*
 * Keeps numbers and arrays as text in a COVPropertySet and reads them back; an array is a set with
 * a "size" property and subsets named by position. The writers emit the plain decimals that the
 * strict index reader accepts, while OVSetDecimal tolerates text after the number.
 */
#include "uiframe/shell/stored_sets.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "common/property_set.h"

namespace {

constexpr const char* kSize = "size";

// A position name as the writers make it: plain decimal digits without a leading zero.
bool ReadIndex(const std::string& text, size_t& index) {
    // The whole string must be digits that fit a size_t: "12" is taken, "12a", "-1" and "07" are
    // not, so each index has one spelling.
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int OVSetDecimal(const COVPropertySet& set, const char* key) {
    std::string text;
    if (!set.GetProperty(key, text)) return 0;
    int value = 0;
    // Only the error code counts, so "12px" gives 12; from_chars skips no blanks, so " 12" gives
    // 0.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return 0;
    return value;
}

std::string OVSetText(const COVPropertySet& set, const char* key) {
    std::string text;
    set.GetProperty(key, text);
    return text;
}

void OVAddDecimal(COVPropertySet& set, const char* key, long long value) {
    set.AddProperty(key, std::to_string(value).c_str());
}

std::vector<const COVPropertySet*> OVIndexedSubsets(const COVPropertySet& array) {
    std::vector<std::pair<size_t, const COVPropertySet*>> found;
    size_t size = 0;
    if (!ReadIndex(OVSetText(array, kSize), size)) return {};
    std::string name;
    COVPropertySet* subset = nullptr;
    for (auto pos = array.GetSubsetStartPosition(); array.GetNextSubset(pos, name, subset);) {
        size_t index = 0;
        if (ReadIndex(name, index) && index < size) found.emplace_back(index, subset);
    }
    // Numeric order puts "10" after "9", whatever order the walk gave.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const COVPropertySet*> subsets;
    subsets.reserve(found.size());
    for (const auto& entry : found) subsets.push_back(entry.second);
    return subsets;
}

std::unique_ptr<COVPropertySet> OVIndexedArray(const char* name, size_t size) {
    auto set = std::make_unique<COVPropertySet>(name);
    OVAddDecimal(*set, kSize, static_cast<long long>(size));
    return set;
}

std::string OVObjectToBytes(const ov::Object& object) {
    std::vector<uint8_t> out;
    ov::Archive ar(out);
    ar.WriteObject(&object);
    return std::string(out.begin(), out.end());
}
