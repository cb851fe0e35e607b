// COVDirectoryMgr, the folders of a client installation: BIN, HELP, MSGTEMPL, OBJECTS, REPORTS
// with a folder per language, TEMP under the client root, the per-user folder of the preference
// and session files, and file names formed in them. Paths use "/" (text 26129); a qualified path
// is empty or absolute.
#pragma once
#include <string>

#include "datamgr/repository/ov_object.h"

inline constexpr uint16_t OVMSG_DIR_MISSING = 27058;  // %1 folder
inline constexpr uint16_t OVSTR_PATH_SEPARATOR = 26129;

class COVDirectoryMgr : public COVObject {
public:
    enum Types { BinDir = 0, HelpDir, LangReportsDir, MsgTemplDir, ObjectsDir, ReportsDir, TempDir, DirCount };

    // Sets the seven folders under root (the configured temporary and reports folders, trimmed,
    // in place of TEMP and REPORTS when given) and checks that each exists: 1, or 0 with 27058
    // naming the first missing one. Null root or language: 0, nothing changed.
    virtual int Init(const char* root, const char* language, int docked, const char* tempFolder,
                     const char* reportsFolder, const char* usersFolder, const char* repositoryFile);
    virtual int IsDocked() const { return m_bDocked; }
    virtual int IsQualified(const std::string& path) const;
    // A qualified name stays; otherwise the type's folder is put in front. 0 for an unknown type.
    virtual int FormClientFile(std::string& file, int type) const;
    // FormClientFile, then whether that file exists.
    virtual int SearchClientFile(std::string& file, int type) const;
    // The folder and file of an ODBC data source's database (odbc_dsn.cpp).
    virtual int SearchOdbcQueryDbFile(const char* dataSource, std::string& folder, std::string& file, int& isFile);
    // Splits at the last separator; without one the folder is empty.
    virtual int CrackFilePath(const std::string& path, std::string& folder, std::string& file) const;
    virtual int CrackEXEFile(std::string& folder, std::string& file) const;
    // The running program's file name (the repository file's for the second), cut before its
    // first "." and given the extension when one is given.
    virtual int FormEXEBasedFile(std::string& file, const char* extension) const;
    virtual int FormCDFBasedFile(std::string& file, const char* extension) const;
    // file inside the user's folder under the users root (the shared-mode users folder when
    // docked and set, else BIN), made with mode 0700 when missing; an empty user gives the BIN
    // folder. 0 with 27058 naming the root or the user folder when either is no folder.
    virtual int FormPrefFile(std::string& file, const std::string& user);
    // Makes the missing folders of a qualified path's folder part; 0 when one cannot be made.
    virtual int CreatePathForFile(const char* path);

    const std::string& GetDir(int type) const { return m_dirs[type]; }
    // The client root the folders were set under (without a trailing separator).
    const std::string& GetClientRoot() const { return m_strClientRoot; }
    // The name of a user's own folder: letters, digits, "-", "_" and inner "." kept, every other
    // byte as "%" and two hexadecimal digits, so that it is one path component of its own.
    static std::string SafeUserFolderName(const std::string& user);

protected:
    virtual int IsDirectory(int type);

private:
    int m_bDocked = 0;
    std::string m_strRepositoryFile;
    std::string m_dirs[DirCount];
    std::string m_strUsersDir;
    std::string m_strClientRoot;
};
