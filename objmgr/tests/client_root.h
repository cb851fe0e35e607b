// Client roots for the object manager's tests: the folders the application model's Load checks.
#pragma once
#include <filesystem>
#include <string>

namespace omtest {

// The folders under a client root, REPORTS with its English folder.
inline const char* const kClientFolders[] = {"BIN", "HELP", "MSGTEMPL", "OBJECTS", "REPORTS", "REPORTS/ENU", "TEMP"};

// Makes folder a client root; returns it.
inline std::string MakeClientRoot(const std::string& folder) {
    for (const char* sub : kClientFolders) std::filesystem::create_directories(folder + "/" + sub);
    return folder;
}

}  // namespace omtest
