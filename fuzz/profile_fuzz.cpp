// Feeds arbitrary text to the profile reader, reads everything it finds, then edits it with a few
// changes the data picks (sections and keys taken from the file or made up, values of any bytes).
// The text reads back byte for byte; a change that is refused leaves the text as it was; a value
// set reads back as set, a key removed is gone; and after every change each read answers as a
// fresh reading of the edited text does.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/profile.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void ReadsAsItsText(const ov::Profile& p) {
    const ov::Profile fresh = ov::Profile::Parse(p.Text());
    Check(p.Sections() == fresh.Sections());
    for (const std::string& s : fresh.Sections()) {
        Check(p.HasSection(s));
        Check(p.Keys(s) == fresh.Keys(s));
        for (const std::string& k : fresh.Keys(s)) {
            Check(p.Has(s, k));
            Check(p.Get(s, k, "def") == fresh.Get(s, k, "def"));
        }
    }
}

std::string PickName(FuzzedDataProvider& in, const std::vector<std::string>& names) {
    if (!names.empty() && in.ConsumeBool()) return names[in.ConsumeIntegralInRange<size_t>(0, names.size() - 1)];
    return in.ConsumeRandomLengthString(24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string text = in.ConsumeRandomLengthString(size);
    ov::Profile p = ov::Profile::Parse(text);
    Check(p.Text() == text);

    // Reads cut to a buffer: whole names or the start of the next one, never more bytes than fit.
    const size_t buffer = in.ConsumeIntegralInRange<size_t>(0, 64);
    const std::vector<std::string> all = p.Sections(), cut = p.Sections(buffer);
    size_t bytes = 0;
    for (size_t i = 0; i < cut.size(); ++i) {
        bytes += cut[i].size() + 1;
        Check(i < all.size() && all[i].compare(0, cut[i].size(), cut[i]) == 0);
        Check(i + 1 == cut.size() || cut[i] == all[i]);
    }
    Check(bytes < buffer || bytes == 0);
    for (const std::string& s : p.Sections()) {
        for (const std::string& k : p.Keys(s)) {
            const std::string whole = p.Get(s, k);
            const std::string cut = p.Get(s, k, {}, in.ConsumeIntegralInRange<size_t>(0, 16));
            Check(whole.compare(0, cut.size(), cut) == 0);
        }
        (void)p.Keys(s, buffer);
    }
    ReadsAsItsText(p);

    for (int step = 0; step < 16 && in.remaining_bytes() > 0; ++step) {
        const std::string before = p.Text();
        const std::string section = PickName(in, p.Sections());
        const std::string key = PickName(in, p.Keys(section));
        if (in.ConsumeBool()) {
            const std::string value = in.ConsumeRandomLengthString(64);
            if (p.Set(section, key, value))
                Check(p.Get(section, key, "def", ov::Profile::kNoLimit) == value);
            else
                Check(p.Text() == before);
        } else if (p.Remove(section, key)) {
            Check(!p.Has(section, key));
        } else {
            Check(p.Text() == before);
        }
        ReadsAsItsText(p);
    }
    return 0;
}
