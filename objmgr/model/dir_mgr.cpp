/*
 * Keeps a table of client folders and turns bare file names into full paths. Init fills the table
 * from the root and the optional settings, and has to run before the path builders, which prefix
 * its entries as they stand. Missing folders are reported in the object's own messages, while null
 * or unusable arguments just return 0. The rest splits paths, derives file names from the program
 * or repository file, and creates folders on disk.
 */
#include "objmgr/model/dir_mgr.h"

#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/text.h"

namespace {

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string WithoutSlash(std::string folder) {
    // The size test keeps "/" itself, which would otherwise become an empty path.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// A configured folder when given (trimmed, ending in a separator), else the root's subfolder.
std::string ConfiguredOr(const char* configured, const std::string& root, const char* sub) {
    // A null or blank setting counts as not given and selects the root's subfolder.
    const std::string given(configured ? ov::Trim(configured) : std::string_view());
    return given.empty() ? root + sub : WithSlash(given);
}

std::string CutAtFirstDot(std::string name, const char* extension) {
    if (!extension) return name;
    // Cuts at the first dot, not the last: "app.1.exe" with "log" becomes "app.log". A null
    // extension leaves the name whole.
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    return name + "." + extension;
}

}  // namespace

int COVDirectoryMgr::Init(const char* root, const char* language, int docked, const char* tempFolder,
                          const char* reportsFolder, const char* usersFolder, const char* repositoryFile) {
    if (!root || !language) return 0;
    m_bDocked = docked;
    // A null argument keeps the value already held.
    if (usersFolder) m_strUsersDir = usersFolder;
    if (repositoryFile) m_strRepositoryFile = repositoryFile;
    const std::string base = WithoutSlash(root);
    m_strClientRoot = base;
    m_dirs[BinDir] = base + "/BIN/";
    m_dirs[HelpDir] = base + "/HELP/";
    m_dirs[MsgTemplDir] = base + "/MSGTEMPL/";
    m_dirs[ObjectsDir] = base + "/OBJECTS/";
    m_dirs[TempDir] = ConfiguredOr(tempFolder, base, "/TEMP/");
    m_dirs[ReportsDir] = ConfiguredOr(reportsFolder, base, "/REPORTS/");
    // Built from the reports entry, so it has to follow it: root "/opt/app" and language "ENU"
    // give "/opt/app/REPORTS/ENU/" unless another reports folder is configured.
    m_dirs[LangReportsDir] = m_dirs[ReportsDir] + language + "/";
    // Stops at the first missing folder with its message. The table stays filled although Init
    // returns 0.
    for (int type = 0; type < DirCount; ++type)
        if (!IsDirectory(type)) return 0;
    ClearErrorMsg();
    return 1;
}

int COVDirectoryMgr::IsDirectory(int type) {
    const std::string folder = WithoutSlash(m_dirs[type]);
    if (ov::IsDirectory(folder)) return 1;
    SetErrorMsg(OVMSG_DIR_MISSING, folder.c_str());
    return 0;
}

int COVDirectoryMgr::IsQualified(const std::string& path) const { return path.empty() || ov::IsAbsolutePath(path); }

int COVDirectoryMgr::FormClientFile(std::string& file, int type) const {
    // An empty name counts as qualified, so it succeeds and stays empty instead of becoming the
    // bare folder.
    if (IsQualified(file)) return 1;
    if (type < 0 || type >= DirCount) return 0;
    file = m_dirs[type] + file;
    return 1;
}

int COVDirectoryMgr::SearchClientFile(std::string& file, int type) const {
    // The name is replaced by the full path even when the file turns out not to exist.
    return FormClientFile(file, type) && ov::FileExists(file) ? 1 : 0;
}

int COVDirectoryMgr::CrackFilePath(const std::string& path, std::string& folder, std::string& file) const {
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    file = slash == std::string::npos ? path : path.substr(slash + 1);
    return 1;
}

int COVDirectoryMgr::CrackEXEFile(std::string& folder, std::string& file) const {
    return CrackFilePath(ov::ProgramPath(), folder, file);
}

int COVDirectoryMgr::FormEXEBasedFile(std::string& file, const char* extension) const {
    std::string folder;
    CrackEXEFile(folder, file);
    // The folder is discarded: the result is a bare name, and whatever the caller had in file is
    // overwritten.
    file = CutAtFirstDot(file, extension);
    return 1;
}

int COVDirectoryMgr::FormCDFBasedFile(std::string& file, const char* extension) const {
    std::string folder;
    CrackFilePath(m_strRepositoryFile, folder, file);
    file = CutAtFirstDot(file, extension);
    return 1;
}

// Escapes each byte outside the plain set as a percent sign and two hex digits, so "a/b" becomes
// "a%2Fb". The percent sign is escaped as well, so two different names cannot give the same text.
// A dot at either end is escaped, which turns ".." into "%2E%2E" rather than the parent folder.
std::string COVDirectoryMgr::SafeUserFolderName(const std::string& user) {
    static const char hex[] = "0123456789ABCDEF";
    std::string safe;
    for (size_t i = 0; i < user.size(); ++i) {
        // Unsigned, so that bytes above 127 give table indexes from 0 to 15 below instead of
        // negative ones.
        const unsigned char c = static_cast<unsigned char>(user[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || (c == '.' && i > 0 && i + 1 < user.size());
        if (plain) {
            safe += static_cast<char>(c);
        } else {
            safe += '%';
            safe += hex[c >> 4];
            safe += hex[c & 15];
        }
    }
    return safe;
}

int COVDirectoryMgr::FormPrefFile(std::string& file, const std::string& user) {
    if (user.empty()) return FormClientFile(file, BinDir);
    std::string root = m_bDocked && !m_strUsersDir.empty() ? m_strUsersDir : m_dirs[BinDir];
    root = WithoutSlash(root);
    const std::string folder = root + "/" + SafeUserFolderName(user);
    // Checked before anything is made, so a missing root is reported instead of being created.
    if (!ov::IsDirectory(root)) {
        SetErrorMsg(OVMSG_DIR_MISSING, root.c_str());
        return 0;
    }
    file = folder + "/" + file;
    // A folder there already serves only as the user's own, for the user only; the root is
    // there: only the user's folder is made, for its owner only, and checked once made.
    if (ov::IsPrivateFolder(folder)) return 1;
    std::string error;
    // The order matters: a path that exists but failed the private test is refused, not altered,
    // and a new folder is tested again after it is made.
    if (ov::PathExists(folder) || !ov::MakeFolders(folder, error) || !ov::IsPrivateFolder(folder)) {
        SetErrorMsg(OVMSG_DIR_MISSING, folder.c_str());
        return 0;
    }
    return 1;
}

int COVDirectoryMgr::CreatePathForFile(const char* path) {
    if (!path || !*path || !IsQualified(path)) return 0;
    const std::string separator = GetLocalString(OVSTR_PATH_SEPARATOR);
    // An empty separator would match at every position without moving at forward, and the loop
    // below would not end.
    if (separator.empty()) return 0;
    std::string text = path;
    const size_t last = text.rfind(separator);
    if (last == std::string::npos) return 0;
    // Drops the file name but keeps the separator, so each search in the loop finds one:
    // "/a/b/c.txt" becomes "/a/b/", and built grows from "" to "/a" to "/a/b".
    text.resize(last + separator.size());
    size_t at = text.find(separator);
    std::string built = text.substr(0, at);
    std::string error;
    for (at += separator.size(); at < text.size();) {
        const size_t next = text.find(separator, at);
        built += separator + text.substr(at, next - at);
        // Folders already there are passed over; a failure returns 0 and leaves those made before
        // it in place.
        if (!ov::IsDirectory(built) && !ov::MakeFolders(built, error)) return 0;
        at = next + separator.size();
    }
    return 1;
}
