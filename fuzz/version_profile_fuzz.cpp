// Feeds arbitrary text, as the configuration file in the target's scratch folder, to the version
// lookup of the upgrade (CheckVersionByMethod, objmgr/upgrade/version_lookup.cpp), whose "CFG"
// methods read a value of it ("section,key[,file]"), the value cut to 199 bytes, a file joined to
// it with a backslash); and two version texts the data gives to the comparison. The version
// found is the profile's value as the profile reader reads it (unless a client root the file
// names leaves the file outside, which fails the lookup); the outcome is the range test's;
// a comparison answers -1, 0 or 1, 0 for texts equal but for blanks around them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/scratch_folder.h"
#include "objmgr/upgrade/version_lookup.h"
#include "platform/core/profile.h"
#include "platform/core/text.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

std::string Part(const std::string& spec, size_t index) {
    const auto parts = ov::Split(spec, ',');
    return index < parts.size() ? parts[index] : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string first = in.ConsumeRandomLengthString(24);
    const std::string second = in.ConsumeRandomLengthString(24);
    const std::string minimum = in.ConsumeRandomLengthString(12);
    const std::string maximum = in.ConsumeRandomLengthString(12);
    std::string spec = in.ConsumeRandomLengthString(40);
    const std::string text = in.ConsumeRemainingBytesAsString();
    static const std::string path = ovfuzz::ScratchFolder() + "/orvane.cfg";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        Check(file != nullptr);
        Check(std::fwrite(text.data(), 1, text.size(), file) == text.size());
        std::fclose(file);
    }
    // A value of the file's own: its first section's first key, when the data names none.
    const ov::Profile profile = ov::Profile::Parse(text);
    if (spec.empty() && !profile.Sections().empty() && !profile.Keys(profile.Sections().front()).empty())
        spec = profile.Sections().front() + "," + profile.Keys(profile.Sections().front()).front();

    std::string found = "kept";
    int outcome = 7;
    // Located by the file's name; the version read from the file itself.
    const int answered = CheckVersionByMethod("File Name", "", "CFG", spec.c_str(), minimum.c_str(), maximum.c_str(),
                                              found, outcome, "ENU", "", path.c_str());
    // A client root the file names elsewhere may leave the file outside it: the lookup fails.
    if (!profile.Get("Orvane", "ClientRootDir").empty() && answered == 0) {
        Check(outcome == -1);
        return 0;
    }
    Check(answered == 1);
    // The lookup reads the requested key as a C string.
    const std::string read = spec.c_str();
    std::string expected = profile.Get(Part(read, 0), Part(read, 1), {}, 199);
    if (const std::string sub = Part(read, 2); !sub.empty()) {
        if (expected.empty()) expected = sub;
        else expected += (expected.back() == '\\' || expected.back() == '/' || sub.front() == '\\' || sub.front() == '/' ? "" : "\\") + sub;
    }
    Check(found == expected);
    int range = 9;
    Check(CheckVersionInRange(minimum.c_str(), maximum.c_str(), found.c_str(), range) == 1);
    Check(outcome == range && (range == -1 || range == 0 || range == 1));

    int order = 5;
    Check(CompareVersions(first.c_str(), second.c_str(), &order) == 1);
    Check(order == -1 || order == 0 || order == 1);
    int same = 5;
    Check(CompareVersions(first.c_str(), (" " + first + "\t").c_str(), &same) == 1 && same == 0);
    return 0;
}
