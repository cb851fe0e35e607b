// sample-prefs: writes a user's preference file holding the preferences given, as the client
// reads it at logon; its folder is made for its owner only.
//   sample-prefs FILE SECTION KEY VALUE [SECTION KEY VALUE ...]
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "common/property_set.h"
#include "platform/core/file.h"

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: %s FILE SECTION KEY VALUE [SECTION KEY VALUE ...]\n", argv[0]);
        return 2;
    }
    COVPropertySet prefs("");
    for (int i = 2; i + 2 < argc; i += 3) {
        COVPropertySet* section = nullptr;
        if (!prefs.GetSubset(argv[i], section) || !section) {
            prefs.AddSubset(std::make_unique<COVPropertySet>(argv[i]));
            prefs.GetSubset(argv[i], section);
        }
        section->AddProperty(argv[i + 1], argv[i + 2]);
    }
    const std::string file = argv[1], folder = ov::DirName(file);
    std::string error;
    // The build may have made the folder already, with the default mode.
    std::error_code failed;
    if (ov::IsDirectory(folder)) std::filesystem::permissions(folder, std::filesystem::perms::owner_all, failed);
    if (!ov::MakeFolders(folder, error) || !ov::IsPrivateFolder(folder)) {
        std::fprintf(stderr, "sample-prefs: %s: %s\n", folder.c_str(), error.empty() ? "not the owner's alone" : error.c_str());
        return 1;
    }
    if (!ov::ReplaceFileDurably(file, prefs.ToBytes(), error)) {
        std::fprintf(stderr, "sample-prefs: %s: %s\n", file.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
