// The benchmarks' copy of the built sample: a client root in folder with the sample's
// configuration, database and repository, its user's password hashed again at the hash's least
// cost (as the tests do). Programs that include this link SQLite and libsodium.
#pragma once
#include <filesystem>
#include <string>

#include "datamgr/tests/sample_copy_util.h"
#include "datamgr/tests/sample_quick_logon.h"
#include "objmgr/tests/client_root.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_paths.h"

namespace bench {

// The database file's path, or empty with error; password receives the sample user's.
inline std::string CopySampleRoot(const std::string& folder, std::string& password, std::string& error) {
    omtest::MakeClientRoot(folder);
    if (!storetest::CopySample(folder, password, error)) return {};
    std::error_code failed;
    std::filesystem::copy_file(ov::test::SampleRepository(), ov::JoinPath(folder, "OBJECTS/orvane.rep"), failed);
    if (failed) {
        error = "the sample repository: " + failed.message();
        return {};
    }
    const std::string file = ov::JoinPath(folder, "orvane.db");
    return storetest::HashSamplePasswordCheaply(file, password, error) ? file : std::string();
}

}  // namespace bench
