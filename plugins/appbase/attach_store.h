// The file stores of the file-attachment component: COVFileSystem, the abstract store that holds
// archives under names relative to its root; COVDirectFileSystem, a folder (the local files
// folder, a folder or file server named in the configuration); COVInternetFileSystem, a
// configured URL entry, which stores nothing: every transfer fails with 25747 and it holds no
// file. Stores report on their owning COVBCFile's error stack.
//
// Every path a store builds from a name stays inside its root (links resolved) and every file it
// writes is written to a private file beside the target and renamed over it when complete, so a
// failure leaves the target as it was.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/repository/ov_object.h"

class COVBCFile;
struct UTLFileFind;
struct UTLFileInfo;

class COVFileSystem : public COVObject {
public:
    COVFileSystem(std::string root, COVBCFile* owner) : m_strRoot(std::move(root)), m_pBCFile(owner) {}
    const std::string& GetRoot() const { return m_strRoot; }
    // root, separator, name; false (25748 on the owner) when name is no plain name or the path
    // would leave the root.
    bool StoredPath(const std::string& name, std::string& path);

    virtual int CompareFile(const std::string& stored, const std::string& local, int& same) = 0;
    virtual uint16_t StoreFileFromPtr(std::FILE* file, const std::string& sourceName, const std::string& stored,
                                      int keepTime, int readOnly) = 0;
    virtual uint16_t StoreFile(const std::string& source, const std::string& stored, int keepTime, int readOnly) = 0;
    // Into the local files folder under fileName; cached when it is there already.
    virtual uint16_t GetCachedFile(const std::string& stored, const std::string& fileName, std::string& out,
                                   int keepTime, int readOnly, int& cached) = 0;
    virtual uint16_t CopyPlainFile(const std::string& source, const std::string& target, int keepTime, int readOnly,
                                   int sourceInStore, int targetInStore) = 0;
    virtual uint16_t ExtractFile(const std::string& stored, const std::string& target, int keepTime, int readOnly) = 0;
    virtual int GetOpenFileSize(std::FILE* file, long& size) = 0;
    virtual int GetStoredFileSize(const std::string& stored, long& size) = 0;
    virtual int GetCreateTime(const std::string& stored, std::time_t& seconds) = 0;
    virtual int GetCreateDateTime(const std::string& stored, std::string& dateTime) = 0;
    virtual int GetModifyTime(const std::string& stored, std::time_t& seconds) = 0;
    virtual int GetModifyDateTime(const std::string& stored, std::string& dateTime) = 0;
    virtual int GetAccessTime(const std::string& stored, std::time_t& seconds) = 0;
    virtual int GetAccessDateTime(const std::string& stored, std::string& dateTime) = 0;
    virtual uint16_t UpdateFileFields(const std::string& stored, const std::string& fileField, int unused,
                                      int keepDate) = 0;
    virtual int GetUnCompressedSize(const std::string& stored, long& size) = 0;
    virtual uint16_t RemoveFile(const std::string& name, int inStore) = 0;
    // The stored names that begin with prefix and end with suffix, compared literally.
    virtual UTLFileFind* FindFirst(const std::string& prefix, const std::string& suffix, UTLFileInfo& info) = 0;
    virtual int FindNext(UTLFileFind* find, UTLFileInfo& info) = 0;
    virtual void EndFind(UTLFileFind* find) = 0;
    virtual int FileExists(const std::string& stored) = 0;

protected:
    std::string m_strRoot;
    COVBCFile* m_pBCFile;
};

class COVDirectFileSystem : public COVFileSystem {
public:
    using COVFileSystem::COVFileSystem;
    int CompareFile(const std::string& stored, const std::string& local, int& same) override;
    uint16_t StoreFileFromPtr(std::FILE* file, const std::string& sourceName, const std::string& stored, int keepTime,
                              int readOnly) override;
    uint16_t StoreFile(const std::string& source, const std::string& stored, int keepTime, int readOnly) override;
    uint16_t GetCachedFile(const std::string& stored, const std::string& fileName, std::string& out, int keepTime,
                           int readOnly, int& cached) override;
    uint16_t CopyPlainFile(const std::string& source, const std::string& target, int keepTime, int readOnly,
                           int sourceInStore, int targetInStore) override;
    uint16_t ExtractFile(const std::string& stored, const std::string& target, int keepTime, int readOnly) override;
    int GetOpenFileSize(std::FILE* file, long& size) override;
    int GetStoredFileSize(const std::string& stored, long& size) override;
    int GetCreateTime(const std::string& stored, std::time_t& seconds) override;
    int GetCreateDateTime(const std::string& stored, std::string& dateTime) override;
    int GetModifyTime(const std::string& stored, std::time_t& seconds) override;
    int GetModifyDateTime(const std::string& stored, std::string& dateTime) override;
    int GetAccessTime(const std::string& stored, std::time_t& seconds) override;
    int GetAccessDateTime(const std::string& stored, std::string& dateTime) override;
    uint16_t UpdateFileFields(const std::string& stored, const std::string& fileField, int unused, int keepDate) override;
    int GetUnCompressedSize(const std::string& stored, long& size) override;
    uint16_t RemoveFile(const std::string& name, int inStore) override;
    UTLFileFind* FindFirst(const std::string& prefix, const std::string& suffix, UTLFileInfo& info) override;
    int FindNext(UTLFileFind* find, UTLFileInfo& info) override;
    void EndFind(UTLFileFind* find) override;
    int FileExists(const std::string& stored) override;

private:
    // The long operation around an archive transfer: 0, 26835 when the user stopped it, else 25747.
    template <class Transfer>
    uint16_t LongOperation(uint16_t textId, Transfer transfer);
    // One of the times as date-time text.
    int AsDateTime(int (COVDirectFileSystem::*time)(const std::string&, std::time_t&), const std::string& stored,
                   std::string& dateTime);
    // Keep-time from the source's modification time and the read-only attribute on path.
    void ApplyTimes(const std::string& path, const std::string& timeSource, int keepTime, int readOnly);
};

class COVInternetFileSystem : public COVFileSystem {
public:
    using COVFileSystem::COVFileSystem;
    int CompareFile(const std::string&, const std::string&, int&) override { return 0; }
    uint16_t StoreFileFromPtr(std::FILE*, const std::string&, const std::string&, int, int) override { return Refuse(); }
    uint16_t StoreFile(const std::string&, const std::string&, int, int) override { return Refuse(); }
    uint16_t GetCachedFile(const std::string&, const std::string&, std::string&, int, int, int&) override { return Refuse(); }
    uint16_t CopyPlainFile(const std::string&, const std::string&, int, int, int, int) override { return Refuse(); }
    uint16_t ExtractFile(const std::string&, const std::string&, int, int) override { return Refuse(); }
    int GetOpenFileSize(std::FILE*, long&) override { return 0; }
    int GetStoredFileSize(const std::string&, long&) override { return 0; }
    int GetCreateTime(const std::string&, std::time_t&) override { return 0; }
    int GetCreateDateTime(const std::string&, std::string&) override { return 0; }
    int GetModifyTime(const std::string&, std::time_t&) override { return 0; }
    int GetModifyDateTime(const std::string&, std::string&) override { return 0; }
    int GetAccessTime(const std::string&, std::time_t&) override { return 0; }
    int GetAccessDateTime(const std::string&, std::string&) override { return 0; }
    uint16_t UpdateFileFields(const std::string&, const std::string&, int, int) override { return Refuse(); }
    int GetUnCompressedSize(const std::string&, long& size) override {
        size = 0;
        return 0;
    }
    uint16_t RemoveFile(const std::string&, int) override { return Refuse(); }
    UTLFileFind* FindFirst(const std::string&, const std::string&, UTLFileInfo&) override { return nullptr; }
    int FindNext(UTLFileFind*, UTLFileInfo&) override { return 0; }
    void EndFind(UTLFileFind*) override {}
    int FileExists(const std::string&) override { return 0; }

private:
    uint16_t Refuse();
};

// The stores of a data source's "FileSystem" value, in order: a directory store per entry, an
// internet store for an entry that begins with urlPrefix (its root the rest behind blanks and
// "="). A directory that is no absolute path lies in baseDir (the client root) when one is given.
void OVBuildFileSystems(const std::string& value, const std::string& urlPrefix, COVBCFile* owner,
                        std::vector<std::unique_ptr<COVFileSystem>>& stores,
                        const std::string& baseDir = "");
// A time as the canonical date-time text ("%m/%d/%Y %H:%M:%S", local time), and back.
std::string OVFileDateTimeText(std::time_t seconds);
bool OVFileParseDateTime(const std::string& text, std::time_t& seconds);
