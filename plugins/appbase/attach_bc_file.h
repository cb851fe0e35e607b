// COVBCFile, the business component of records that carry attached files. A record's files
// belong to file groups: the fields whose names are one prefix followed by the suffix texts
// (attach_messages.h), keyed by the file-name field. A group's file lives in the first file store
// as a one-entry archive named table "_" row id "_" revision "." stored-file extension; the
// record holds its name, extension, size, date, origin, revision and docking flags.
//
// Names that come from records or callers (file name, extension, revision, row id, table) are
// taken into a path only as one plain name each (else 25752), and every path built under a store
// root, the local files folder or the user folder must stay inside it (else 25748). Methods by
// name act only inside those folders; an open file reaches "CreateFileFromPtr" as a one-use token
// of RegisterOpenFile, never as an address.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "plugins/appbase/attach_store.h"
#include "plugins/appbase/attach_utl_err.h"

class COVSqlStmtArray;

class COVBCFile : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCFile)

protected:
    COVBCFile();
    ~COVBCFile() override;

public:
    // Group kinds: where the file-name field's column lies.
    enum FileFieldType : unsigned { kInterJoin = 0, kOtherJoin = 1, kExtensionJoin = 2, kBaseTable = 3, kUnresolved = 5 };

    // --- Overrides, in the order of their slots ----------------------------------------------------
    int CanInvokeMethod(const char* name) override;
    int CanMergeRecords() override { return 0; }
    uint16_t SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) override;

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    void RegInternalFields() override;
    uint16_t SqlCopyRecord(COVRecord* from, COVRecord* to, int before) override;
    uint16_t SqlDeleteRecord(COVRecord* record) override;
    uint16_t SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) override;
    uint16_t SqlSetFieldValue(const char* field, const char* value) override;
    uint16_t SqlUndoRecord() override;
    uint16_t SqlWriteRecord() override;

public:
    // --- Groups --------------------------------------------------------------------------------
    // The part of the name in front of the file-name suffix (empty when it has none).
    std::string GetFieldPrefix(const std::string& field) const;
    unsigned GetFileFieldType(const std::string& prefix) const;
    // The group's field of a suffix.
    std::string GroupField(const std::string& prefix, uint16_t suffixId) const;
    const std::string& GetDefaultFileField() const { return m_strDefaultFileField; }
    // Row id and table of a group's file on the current record; 0xFFFF for no group or kind 5.
    uint16_t GetFileIdValue(const std::string& fileField, std::string& rowId, std::string& table);
    // The default value of the group's field of a suffix (empty when none).
    std::string GroupDefault(const std::string& fileField, uint16_t suffixId) const;
    uint16_t GetDefaultDeferFlg(const std::string& fileField, std::string& flag);
    uint16_t GetDefaultAutoUpdFlg(const std::string& fileField, std::string& flag);
    static std::string GetFileExtension(const std::string& name);
    static std::string GetExternalFileName(const std::string& path);
    // table "_" row id "_" revision "." extension, each part a plain name; 25752 with the part.
    uint16_t BuildStoredName(const std::string& table, const std::string& rowId, const std::string& revision,
                             std::string& stored);
    // folder + separator + name, name one plain name and the path inside folder; else 25752/25748.
    uint16_t PathInFolder(const std::string& folder, const std::string& name, std::string& path);
    void HandleFileError(uint16_t number, const std::string& path);

    // --- Stores and folders ------------------------------------------------------------------------
    COVFileSystem* GetWriteableFileSystem() const { return m_arrFileSystems.empty() ? nullptr : m_arrFileSystems[0].get(); }
    const std::vector<std::unique_ptr<COVFileSystem>>& GetFileSystems() const { return m_arrFileSystems; }
    void GetUserDirectory(std::string& dir) const { dir = m_strUserDirectory; }
    const std::string& GetLocalFilesDirectory() const { return m_strLocalFilesDir; }
    int IsLocal() const;
    int GetCompressMode() const { return m_nCompressMode; }
    UTLErrInfo* GetErrInfo() { return &m_errInfo; }
    // True when path lies inside the user folder, the local files folder or the first store.
    bool IsAllowedPath(const std::string& path) const;

    // --- Long operations -----------------------------------------------------------------------------
    void BeginLongOp(uint16_t textId);
    void EndLongOp();
    int IsCancelled() const { return m_bCancel; }
    // What the user interface asks to stop an operation (the Pause key); tests set it.
    void SetCancelCheck(std::function<bool()> check) { m_cancelCheck = std::move(check); }
    static int CompressProgressCB(void* context, const char* path, long index, long totalFiles, long done, long size,
                                  long running, long totalBytes);

    // --- File operations -------------------------------------------------------------------------------
    uint16_t CreateFile(const std::string& source, const std::string& fileField, int keepSource);
    uint16_t CreateFileFromPtr(std::FILE* file, const std::string& fileField, const std::string& fileName, int unused);
    uint16_t CreateFileFromOrvaneFile(const std::string& target, const std::string& source);
    uint16_t CreateFileFromOrvaneFile(const std::string& fileField, const std::string& sourceRowId,
                                      const std::string& sourceRevision, const std::string& size,
                                      const std::string& sourcePath, const std::string& extension,
                                      const std::string* sourceTable);
    uint16_t GetFileToDir(const std::string& dir, const std::string& spec, std::string& path, std::string& word);
    uint16_t GetFile(std::string& path, const std::string& spec, std::string& word) {
        return GetFileToDir(m_strUserDirectory, spec, path, word);
    }
    uint16_t GetFileDirect(std::string& path, const std::string& name, const std::string& rowId, const std::string& table,
                           const std::string& extension, const std::string& sourceType, const std::string& revision,
                           std::string& word);
    uint16_t GetOrvaneFile(std::string& stored, const std::string& fileField);
    uint16_t PutFile(const std::string& source, const std::string& fileField);
    uint16_t UpdateSrcFromLink(const std::string& fileField);
    uint16_t DoesTempFileExist(const std::string& spec, int& exists, std::string& path);
    uint16_t DoesOrvaneFileExist(const std::string& fileField, int& exists);
    int DoesCacheFileExist(const std::string& fileName) const;
    uint16_t CopyPlain(const std::string& source, const std::string& target, int keepTime, int readOnly,
                       int sourceInStore, int targetInStore);
    uint16_t DeleteFile(const std::string& name, int inStore);
    void IsFileChanged(const std::string& local, const std::string& fileField, std::string& word);
    uint16_t RenameFile(const std::string& newPath, const std::string& oldPath);
    int IsFileOpen(const std::string& path);
    uint16_t GetUnCompressedFileSize(const std::string& fileField, long& size);
    // The size of the file of the row whose fileField reads value, and that row's date.
    uint16_t GetUnCompressedFileSizeX(const std::string& fileField, const std::string& value, long& size,
                                      std::string& date);
    // A plain copy of the source in the user folder, the group's fields set from it; no revision.
    uint16_t CreateTempFile(const std::string& source, const std::string& fileField, int keepSource);
    // The group's source path emptied.
    uint16_t DeleteFileLink(const std::string& fileField);
    // Removes the stored files and cached copies of a record's groups (changed ones unless all).
    uint16_t UndoFiles(COVRecord* record, int allGroups);

    // An open file for "CreateFileFromPtr": a token that names it once.
    static std::string RegisterOpenFile(std::FILE* file);
    static std::FILE* TakeOpenFile(const std::string& token);

    // Sets a field with its notification; the component's status.
    uint16_t SetAndNotify(const std::string& field, const std::string& value);

private:
    struct FileGroupValues;
    // What a new file of a group is stored under.
    struct NewFile {
        std::string prefix;
        std::string rowId;
        std::string table;
        std::string base;
        std::string extension;
        std::string revision;
        std::string stored;
    };
    // The group's row id and table, the file name split, a new revision and its stored name.
    uint16_t NewFileOf(const std::string& fileField, const std::string& fileName, NewFile& file);
    // Reads the fields of a group of the current record.
    uint16_t ReadGroup(const std::string& prefix, FileGroupValues& values);
    uint16_t NewRevision(std::string& revision);
    // The first store holding the stored name, or null.
    COVFileSystem* FindHolder(const std::string& stored) const;
    uint16_t ReadDefaultDeferFlag();
    uint16_t FinishFetch(const std::string& prefix, COVFileSystem* store, const std::string& stored,
                         const std::string& path, int readOnly, int extractedNow);
    // The dock-request step of a write on a local database; 0 or the failure.
    uint16_t WriteDockingFlags(COVSqlStmtArray& batch, std::vector<std::pair<size_t, std::vector<std::string>>>& saved);
    void RemoveAgedRevisions(const std::vector<size_t>& groups, std::time_t now);
    uint16_t MethodArgs(const char* name, const CStringArray& args, size_t needed);

    std::string m_strLongOpText;
    int m_nLastPercent = -1;
    int m_bCancel = 0;
    int m_bFirstQuery = 1;
    COVSqlObj* m_pDockReqSqlObj = nullptr;
    std::string m_strUserDirectory;
    CStringArray m_arrPrefixes;
    std::vector<unsigned> m_arrKinds;
    std::string m_strDefaultFileField;
    std::string m_strMachineName;
    std::string m_strDefaultDeferFlg;
    std::string m_strLocalFilesDir;
    std::vector<std::unique_ptr<COVFileSystem>> m_arrFileSystems;
    std::string m_strLastFilePath;
    int m_nCompressType = 3;
    int m_nCompressMode = 3;
    UTLErrInfo m_errInfo;
    std::function<bool()> m_cancelCheck;
};
