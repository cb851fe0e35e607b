// The database file of an ODBC data source, read from its "Database" key through the driver
// manager's configuration library.
#include "objmgr/export/odbc_dsn.h"

#include "objmgr/model/dir_mgr.h"
#include "objmgr/export/export_texts.h"
#include "platform/core/library.h"

namespace {

constexpr uint16_t kConfigLibrary = 25824;
constexpr uint16_t kProfileEntry = 25825;
constexpr uint16_t kDataSourcesProfile = 25798;

using GetProfileString = int (*)(const char* section, const char* key, const char* def, char* value, int size,
                                 const char* profile);

}  // namespace

// The outputs are reset first, so a failed call leaves no values from an earlier one. A library
// that does not load, an entry that is not found and a key without a value all leave path empty
// and end in the same message.
int OVSearchOdbcQueryDbFile(const char* dataSource, std::string& folder, std::string& file, int& isFile,
                            COVObjectBase& messages) {
    folder.clear();
    file.clear();
    isFile = 0;
    if (!dataSource || !*dataSource) return 1;
    std::string error, path;
    auto library = ov::Library::LoadSystem(messages.GetLocalString(kConfigLibrary), error);
    auto get = library ? library->EntryAs<GetProfileString>(messages.GetLocalString(kProfileEntry)) : nullptr;
    if (get) {
        char value[1024] = {};
        get(dataSource, messages.GetLocalString(ovexp::kDatabaseKey).c_str(), "", value, sizeof value,
            messages.GetLocalString(kDataSourcesProfile).c_str());
        // Ends the text inside the buffer even if the call filled all 1024 bytes.
        value[sizeof value - 1] = 0;
        path = value;
    }
    // Splits at the last slash: "/data/app/main.db" gives "/data/app" and "main.db". A path
    // without a slash, or ending in one, names no file here and fails.
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash + 1 < path.size()) {
        folder = path.substr(0, slash);
        file = path.substr(slash + 1);
        isFile = 1;
        return 1;
    }
    messages.SetErrorMsg(ovexp::kNoDbFile, dataSource);
    return 0;
}

int COVDirectoryMgr::SearchOdbcQueryDbFile(const char* dataSource, std::string& folder, std::string& file, int& isFile) {
    return OVSearchOdbcQueryDbFile(dataSource, folder, file, isFile, *this);
}
