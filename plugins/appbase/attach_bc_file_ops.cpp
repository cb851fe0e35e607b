// COVBCFile: the file operations of a group (create, fetch, replace, copy, inspect).
#include "plugins/appbase/attach_bc_file.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "common/string_utils.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "plugins/appbase/attach_messages.h"
#include "plugins/appbase/attach_utl_file.h"

namespace fs = std::filesystem;

// Carries out the file operations of a group: create, fetch, replace, compare and inspect. A field
// name leads to the group's prefix, the prefix to row id, table and revision, and these to a
// stored name, which FindHolder looks up in the stores in order. New content goes to the first
// store under a fresh revision, and the record's revision field is set after the file is stored,
// so the record does not point at a file still to be written. Fetches extract a working copy into
// the given folder or hand out a cached read-only one. The copy's time stamp is the link between
// FinishFetch, which sets it, and IsFileChanged, which reads it.
struct COVBCFile::FileGroupValues {
    std::string rowId;
    std::string table;
    std::string extension;
    std::string name;
    std::string sourceType;
    std::string revision;
    std::string dockStatus;
    std::string date;
};

namespace {

// name + "." + extension, or the name alone without one.
std::string WithExtension(const std::string& name, const std::string& extension) {
    return extension.empty() ? name : name + "." + extension;
}

// The file part of a path split at its last point: without one, all of it is the base.
void SplitFileName(const std::string& path, std::string& base, std::string& extension) {
    std::string name;
    GetBaseAndExtension(path, name, extension);
    // The name still carries its extension here, so the extension and the point are cut off:
    // "report.pdf" has 10 characters, less 3, less 1, leaves "report".
    base = extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
    // A name such as ".profile" would leave an empty base (8 - 7 - 1 = 0), so the whole name
    // becomes the base and the extension is dropped.
    if (base.empty()) {
        base = name;
        extension.clear();
    }
}

// The base name cut in front of "_<table>_<row id>_" (a read-only copy of this row's file).
std::string PlainBaseName(std::string base, const std::string& table, const std::string& rowId) {
    // Cached copies made by GetFileToDir carry this mark, so storing one again would otherwise
    // lengthen the name each time. With table T and row 1-A, "Plan_T_1-A_7" is cut at position 4
    // to "Plan". A name that begins with the mark is kept whole, as cutting it would leave
    // nothing.
    const size_t at = base.find("_" + table + "_" + rowId + "_");
    if (at != std::string::npos && at > 0) base.resize(at);
    return base;
}

}  // namespace

uint16_t COVBCFile::NewRevision(std::string& revision) {
    // The model hands out the revision, and on failure the error is taken over from the model to
    // this component.
    if (uint16_t status = m_pModel->GetNextFileName(revision)) {
        SetErrorMsg(status, nullptr, m_pModel);
        return status;
    }
    return 0;
}

// Fills row id and table first, then the six fields in turn. The first failure ends it, so after a
// nonzero status values may be partly filled and must not be used.
uint16_t COVBCFile::ReadGroup(const std::string& prefix, FileGroupValues& values) {
    const std::string fileField = GroupField(prefix, OVSTR_FILE_NAME);
    if (uint16_t status = GetFileIdValue(fileField, values.rowId, values.table)) return SetStatus(status, nullptr);
    const std::pair<uint16_t, std::string*> reads[] = {
        {OVSTR_FILE_EXT, &values.extension},       {OVSTR_FILE_NAME, &values.name},
        {OVSTR_FILE_SRC_TYPE, &values.sourceType}, {OVSTR_FILE_REV, &values.revision},
        {OVSTR_FILE_DOCK_STAT, &values.dockStatus}, {OVSTR_FILE_DATE, &values.date},
    };
    for (const auto& [suffix, out] : reads)
        if (uint16_t status = FieldValue(GroupField(prefix, suffix), *out)) return status;
    return 0;
}

COVFileSystem* COVBCFile::FindHolder(const std::string& stored) const {
    // The order of the stores decides: the first one that has the name wins. The store that new
    // files are written to is the first in the list, so it is asked before the others.
    for (const auto& store : m_arrFileSystems)
        if (store->FileExists(stored)) return store.get();
    return nullptr;
}

int COVBCFile::DoesCacheFileExist(const std::string& fileName) const {
    // Anything other than one plain name answers 0 without a look at the disk, so a name cannot
    // lead out of the local files folder.
    return UTLFileIsPlainComponent(fileName) && ov::FileExists(ov::JoinPath(m_strLocalFilesDir, fileName)) ? 1 : 0;
}

// --- Creating ---------------------------------------------------------------------------------------------

uint16_t COVBCFile::NewFileOf(const std::string& fileField, const std::string& fileName, NewFile& file) {
    file.prefix = GetFieldPrefix(fileField);
    if (uint16_t status = GetFileIdValue(fileField, file.rowId, file.table)) return SetStatus(status, nullptr);
    // A name a fetch would refuse (a control character, "." or "..") is refused before anything
    // is stored.
    const std::string external = GetExternalFileName(fileName);
    if (!external.empty() && !UTLFileIsPlainComponent(external)) return Fail(OVMSG_FILE_BAD_NAME, {external});
    SplitFileName(external, file.base, file.extension);
    // The revision is drawn only after the group and the name have been accepted, so a refused
    // name uses none up. The stored name is built from table, row id and revision; the user's file
    // name goes only into the record's fields.
    if (uint16_t status = NewRevision(file.revision)) return status;
    return BuildStoredName(file.table, file.rowId, file.revision, file.stored);
}

// The group's source type picks the case. Empty or "FILE" stores the file at the source path,
// "ORVANE_FILE" copies another archive inside the first store, and any other type stores nothing
// and only sets the fields. In the first two cases the type ends up as "FILE".
uint16_t COVBCFile::CreateFile(const std::string& source, const std::string& fileField, int keepSource) {
    NewFile file;
    if (uint16_t status = NewFileOf(fileField, source, file)) return status;
    const std::string& prefix = file.prefix;
    const std::string& rowId = file.rowId;
    const std::string& table = file.table;
    const std::string& base = file.base;
    // Not const like its neighbours, because the "ORVANE_FILE" case below replaces it.
    std::string& extension = file.extension;
    const std::string& revision = file.revision;
    const std::string& stored = file.stored;
    std::string sourceType;
    if (uint16_t status = FieldValue(GroupField(prefix, OVSTR_FILE_SRC_TYPE), sourceType)) return status;
    COVFileSystem* first = GetWriteableFileSystem();
    bool stores = true;
    if (sourceType.empty() || sourceType == "FILE") {
        if (uint16_t status = first->StoreFile(source, stored, 0, 0)) return status;
        sourceType = "FILE";
    } else if (ov::EqualsNoCase(sourceType, "ORVANE_FILE")) {
        // The source is another stored name of the first store, never a path.
        if (!UTLFileIsPlainComponent(source) || ov::FindNoCase(source, "." + GetLocalString(OVSTR_FILE_STORED_EXT)) ==
                                                    std::string::npos)
            return Fail(OVMSG_FILE_BAD_NAME, {source});
        // The source ends in the store's own extension, which says nothing about the file inside,
        // so the extension already on the record is kept instead.
        if (uint16_t status = FieldValue(GroupField(prefix, OVSTR_FILE_EXT), extension)) return status;
        if (uint16_t status = first->CopyPlainFile(source, stored, 0, 0, 1, 1)) return status;
        sourceType = "FILE";
    } else {
        // The record then only refers to its source, as a web link does. Size, date and revision
        // are written empty below, and the revision drawn by NewFileOf stays unused.
        stores = false;
    }
    long size = 0;
    std::string date;
    if (stores) {
        // Size and date are asked of the store under the new stored name, not taken from the
        // source path. A date left empty here is filled in by FinishFetch at the first fetch.
        first->GetStoredFileSize(stored, size);
        first->GetModifyDateTime(stored, date);
    }
    std::string defer;
    std::string autoUpd;
    GetDefaultDeferFlg(fileField, defer);
    GetDefaultAutoUpdFlg(fileField, autoUpd);
    // The source may be a cached read-only copy of this same row, whose long name must not become
    // the file's name.
    std::string name = PlainBaseName(base, table, rowId);
    const std::pair<uint16_t, std::string> sets[] = {
        {OVSTR_FILE_EXT, extension},
        {OVSTR_FILE_NAME, name},
        {OVSTR_FILE_SRC_PATH, keepSource ? source : std::string()},
        {OVSTR_FILE_DEFER, defer},
        {OVSTR_FILE_AUTO_UPD, autoUpd},
        {OVSTR_FILE_DOCK_STAT, GetLocalString(OVSTR_FILE_DOCK_EXISTS)},
        {OVSTR_FILE_DOCK_REQ, "N"},
        {OVSTR_FILE_SIZE, stores ? std::to_string(size) : std::string()},
        {OVSTR_FILE_DATE, stores ? date : std::string()},
        {OVSTR_FILE_SRC_TYPE, sourceType},
        {OVSTR_FILE_REV, stores ? revision : std::string()},
    };
    // Fields are set in the order of the list and the first failure stops the loop. The fields
    // before it are then already set and the file is already stored.
    for (const auto& [suffix, value] : sets)
        if (uint16_t status = SetAndNotify(GroupField(prefix, suffix), value)) return status;
    return SetStatus(0, nullptr);
}

// Works like CreateFile for an already open file; fileName serves for the name and extension. The
// group's source type is not consulted: the content is always stored and the type becomes "FILE".
// This method does not close the file itself.
uint16_t COVBCFile::CreateFileFromPtr(std::FILE* open, const std::string& fileField, const std::string& fileName, int) {
    NewFile file;
    if (uint16_t status = NewFileOf(fileField, fileName, file)) return status;
    const std::string& prefix = file.prefix;
    const std::string& stored = file.stored;
    COVFileSystem* first = GetWriteableFileSystem();
    if (uint16_t status = first->StoreFileFromPtr(open, fileName, stored, 0, 0)) return status;
    long size = 0;
    std::string date;
    first->GetStoredFileSize(stored, size);
    first->GetModifyDateTime(stored, date);
    std::string defer;
    GetDefaultDeferFlg(fileField, defer);
    // There is no source path to go back to, so the path is set empty and automatic update to "N"
    // instead of the group's default.
    const std::pair<uint16_t, std::string> sets[] = {
        {OVSTR_FILE_EXT, file.extension},
        {OVSTR_FILE_NAME, file.base},
        {OVSTR_FILE_SRC_PATH, ""},
        {OVSTR_FILE_DEFER, defer},
        {OVSTR_FILE_DOCK_STAT, GetLocalString(OVSTR_FILE_DOCK_EXISTS)},
        {OVSTR_FILE_AUTO_UPD, "N"},
        {OVSTR_FILE_DOCK_REQ, "N"},
        {OVSTR_FILE_SIZE, std::to_string(size)},
        {OVSTR_FILE_DATE, date},
        {OVSTR_FILE_SRC_TYPE, "FILE"},
        {OVSTR_FILE_REV, file.revision},
    };
    for (const auto& [suffix, value] : sets)
        if (uint16_t status = SetAndNotify(GroupField(prefix, suffix), value)) return status;
    return SetStatus(0, nullptr);
}

// Source and target are both file fields of the current record. The source group's values are read
// here and handed to the longer form, which does the copy.
uint16_t COVBCFile::CreateFileFromOrvaneFile(const std::string& target, const std::string& source) {
    const std::string prefix = GetFieldPrefix(source);
    std::string revision;
    std::string extension;
    std::string path;
    std::string size;
    std::string rowId;
    std::string table;
    const std::pair<uint16_t, std::string*> reads[] = {
        {OVSTR_FILE_REV, &revision}, {OVSTR_FILE_EXT, &extension}, {OVSTR_FILE_SRC_PATH, &path}, {OVSTR_FILE_SIZE, &size}};
    for (const auto& [suffix, out] : reads)
        if (uint16_t status = FieldValue(GroupField(prefix, suffix), *out)) return status;
    if (uint16_t status = GetFileIdValue(source, rowId, table)) return SetStatus(status, nullptr);
    // The source's table is passed along because the two groups may lie in different tables; with
    // a null the longer form would look under the target's table.
    return CreateFileFromOrvaneFile(target, rowId, revision, size, path, extension, &table);
}

uint16_t COVBCFile::CreateFileFromOrvaneFile(const std::string& fileField, const std::string& sourceRowId,
                                             const std::string& sourceRevision, const std::string& size,
                                             const std::string& sourcePath, const std::string& extension,
                                             const std::string* sourceTable) {
    const std::string prefix = GetFieldPrefix(fileField);
    std::string rowId;
    std::string table;
    if (uint16_t status = GetFileIdValue(fileField, rowId, table)) return SetStatus(status, nullptr);
    std::string sourceStored;
    // Without a source table the source row is taken to lie in the target's table. Table T, row
    // 1-A and revision 5 give "T_1-A_5" plus the stored-file extension.
    if (uint16_t status = BuildStoredName(sourceTable ? *sourceTable : table, sourceRowId, sourceRevision, sourceStored))
        return status;
    std::string revision;
    std::string stored;
    if (uint16_t status = NewRevision(revision)) return status;
    if (uint16_t status = BuildStoredName(table, rowId, revision, stored)) return status;
    COVFileSystem* holder = FindHolder(sourceStored);
    if (!holder) return Fail(OVMSG_FILE_NOT_STORED, {sourceStored});
    std::string from;
    if (!holder->StoredPath(sourceStored, from)) return GetErrorCode();
    COVFileSystem* first = GetWriteableFileSystem();
    // The source may lie in a store other than the first, so it is given as a full path
    // (sourceInStore 0), while the target is a stored name of the first store (targetInStore 1).
    if (uint16_t status = first->CopyPlainFile(from, stored, 0, 0, 0, 1)) return status;
    std::string date;
    first->GetModifyDateTime(stored, date);
    // Size, path and extension are the caller's values, not measured here; only the date and the
    // revision belong to the new file. File name, source type and docking fields are not set, so
    // the target keeps what it had.
    const std::pair<uint16_t, std::string> sets[] = {
        {OVSTR_FILE_EXT, extension}, {OVSTR_FILE_SRC_PATH, sourcePath}, {OVSTR_FILE_SIZE, size},
        {OVSTR_FILE_DATE, date},     {OVSTR_FILE_REV, revision},
    };
    for (const auto& [suffix, value] : sets)
        if (uint16_t status = SetAndNotify(GroupField(prefix, suffix), value)) return status;
    return SetStatus(0, nullptr);
}

// --- Fetching ---------------------------------------------------------------------------------------------

uint16_t COVBCFile::GetFileToDir(const std::string& dir, const std::string& spec, std::string& path, std::string& word) {
    word = "Error";
    // The spec is a field name, optionally followed by a comma and "Compressed" or "ReadOnly",
    // spelled exactly so. Without a comma the whole text is the field and the option is empty.
    const size_t comma = spec.find(',');
    const std::string fileField = spec.substr(0, comma);
    const std::string option = comma == std::string::npos ? std::string() : spec.substr(comma + 1);
    const bool compressed = option == "Compressed";
    const std::string prefix = GetFieldPrefix(fileField);
    FileGroupValues group;
    if (uint16_t status = ReadGroup(prefix, group)) return status;
    // A web link has no revision: it is answered before the revision is asked for.
    if (ov::EqualsNoCase(group.sourceType, "WEB")) {
        word = "Success";
        return SetStatus(0, nullptr);
    }
    if (group.revision.empty()) return Fail(OVMSG_FILE_NO_REVISION);
    COVField* field = nullptr;
    // Each of three things makes the fetch read-only: the component does not allow an update of
    // the field, the field itself is read-only, or the caller asks for it. The result is a cached
    // copy instead of a working copy.
    const bool readOnly = !CanUpdate(fileField.c_str()) || (GetFieldDef(fileField, field) && field && field->IsReadOnly()) ||
                          option == "ReadOnly";
    const std::string fileName = WithExtension(group.name, group.extension);
    if (!compressed) {
        if (uint16_t status = PathInFolder(dir, fileName, path)) return status;
        // A working copy never takes the name of something already there. The number goes behind
        // the base name and starts at 2: with "report.pdf" present the next tries are
        // "report2.pdf" and "report3.pdf".
        for (int number = 2; ov::PathExists(path); ++number)
            if (uint16_t status = PathInFolder(dir, WithExtension(group.name + std::to_string(number), group.extension), path))
                return status;
    }
    std::string stored;
    if (uint16_t status = BuildStoredName(group.table, group.rowId, group.revision, stored)) return status;
    bool outOfDate = false;
    COVFileSystem* store = FindHolder(stored);
    std::string cacheName;
    if (store) {
        // The caller wants the archive as it is, so the path inside the store is returned and
        // nothing is extracted.
        if (compressed) {
            store->StoredPath(stored, path);
            word = "Success";
            return SetStatus(0, nullptr);
        }
        // The revision is part of the cached name, so a newer revision gets its own copy and an
        // older one is not mistaken for it: name "Plan", table T, row 1-A, revision 7 and
        // extension "doc" give "Plan_T_1-A_7.doc". PlainBaseName undoes this form.
        cacheName = WithExtension(group.name + "_" + group.table + "_" + group.rowId + "_" + group.revision, group.extension);
    } else {
        // With these two docking states a file that no store holds is reported as missing. Any
        // other state goes on to look for another stored revision of the same row.
        const std::string& dock = group.dockStatus;
        if (ov::EqualsNoCase(dock, GetLocalString(OVSTR_FILE_DOCK_EXISTS)) ||
            ov::EqualsNoCase(dock, GetLocalString(OVSTR_FILE_DOCK_NOT_HERE)))
            return Fail(OVMSG_FILE_MISSING, {fileName});
        // The newest stored revision of the row, read-only.
        const std::string rowPrefix = group.table + "_" + group.rowId + "_";
        const std::string suffix = "." + GetLocalString(OVSTR_FILE_STORED_EXT);
        std::time_t newest = 0;
        std::string entry;
        // Stores are searched in order and the first with a readable match ends the search, even
        // if a later store holds a newer file. Within one store the latest modification time wins,
        // and on equal times the one found first stays.
        for (const auto& candidate : m_arrFileSystems) {
            UTLFileInfo info;
            UTLFileFind* find = candidate->FindFirst(rowPrefix, suffix, info);
            for (int more = find ? 1 : 0; more; more = candidate->FindNext(find, info)) {
                std::time_t time = 0;
                // An entry whose time cannot be read is passed over. The first readable one is
                // taken whatever its time, so the starting value 0 of newest does not shut out old
                // files.
                if (candidate->GetModifyTime(info.name, time) && (entry.empty() || time > newest)) {
                    newest = time;
                    entry = info.name;
                }
            }
            candidate->EndFind(find);
            if (!entry.empty()) {
                store = candidate.get();
                break;
            }
        }
        if (!store) return Fail(OVMSG_FILE_NOT_STORED, {stored});
        outOfDate = true;
        stored = entry;
        if (compressed) {
            store->StoredPath(stored, path);
            word = "Success";
            return SetStatus(0, nullptr);
        }
        // The entry already reads table, row id and revision, so only its stored extension is cut
        // off. The cached name thus shows the revision really delivered, not the one on the
        // record.
        cacheName = WithExtension(group.name + "_" + entry.substr(0, entry.size() - suffix.size()), group.extension);
    }
    // An older revision is handed out read-only even to a user who may edit, so that changes are
    // not made on top of outdated content.
    const bool cachedCopy = readOnly || outOfDate;
    int extractedNow = 1;
    uint16_t status = 0;
    if (cachedCopy) {
        int cached = 0;
        status = store->GetCachedFile(stored, cacheName, path, 1, 0, cached);
        // A copy that was already in the cache got its time and permissions when it was extracted,
        // so FinishFetch is told to leave them alone.
        extractedNow = !cached;
    } else {
        status = store->ExtractFile(stored, path, 1, 0);
    }
    if (!status) status = FinishFetch(prefix, store, stored, path, cachedCopy, extractedNow);
    if (status) return SetStatus(status, nullptr);
    word = outOfDate ? "OutOfDate" : "Success";
    return SetStatus(0, nullptr);
}

uint16_t COVBCFile::FinishFetch(const std::string& prefix, COVFileSystem* store, const std::string& stored,
                                const std::string& path, int readOnly, int extractedNow) {
    std::string date;
    if (uint16_t status = FieldValue(GroupField(prefix, OVSTR_FILE_DATE), date)) return status;
    // A fetch can change the record: a missing date is taken from the stored file and set with its
    // notification. This happens for copies already in the cache as well.
    if (date.empty()) {
        store->GetModifyDateTime(stored, date);
        if (uint16_t status = SetAndNotify(GroupField(prefix, OVSTR_FILE_DATE), date)) return status;
    }
    if (!extractedNow) return 0;
    std::time_t when = std::time(nullptr);
    std::time_t recorded = 0;
    // The recorded date is used only if it can be parsed and lies in the past; otherwise the
    // current time stands, so a copy is not stamped in the future.
    if (OVFileParseDateTime(date, recorded) && recorded < when) when = recorded;
    // IsFileChanged expects the same two seconds: a recorded time of 1000 stamps the copy with
    // 998, and the check compares with 1000 - 2. Change both places together.
    when -= 2;
    std::error_code error;
    using namespace std::chrono;
    // A failure to set the time or the permissions is not reported; the file itself has been
    // delivered by then.
    fs::last_write_time(path, file_clock::from_sys(time_point_cast<file_clock::duration>(system_clock::from_time_t(when))),
                        error);
    if (readOnly)
        fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, error);
    return 0;
}

// Works from the arguments alone and reads no group of the current record, so any row's file can
// be named. Unlike GetFileToDir it does not fall back to another revision, uses no cache and
// leaves the extracted file's time as the store set it.
uint16_t COVBCFile::GetFileDirect(std::string& path, const std::string& name, const std::string& rowId,
                                  const std::string& table, const std::string& extension, const std::string& sourceType,
                                  const std::string& revision, std::string& word) {
    word = "Error";
    if (ov::EqualsNoCase(sourceType, "WEB")) {
        // There is no file to extract for a web link, so the user folder stands in as the path.
        path = m_strUserDirectory;
        word = "Success";
        return SetStatus(0, nullptr);
    }
    if (uint16_t status = PathInFolder(m_strUserDirectory, name + "." + extension, path)) return status;
    for (int number = 2; ov::PathExists(path); ++number)
        if (uint16_t status = PathInFolder(m_strUserDirectory, name + std::to_string(number) + "." + extension, path))
            return status;
    std::string stored;
    if (uint16_t status = BuildStoredName(table, rowId, revision, stored)) return status;
    COVFileSystem* store = FindHolder(stored);
    if (!store) return Fail(OVMSG_FILE_NOT_STORED, {stored});
    if (uint16_t status = store->ExtractFile(stored, path, 1, 0)) return status;
    word = "Success";
    return SetStatus(0, nullptr);
}

// Only builds the name the record's fields point to; whether a store holds it is for the caller to
// find out with FindHolder.
uint16_t COVBCFile::GetOrvaneFile(std::string& stored, const std::string& fileField) {
    FileGroupValues group;
    if (uint16_t status = ReadGroup(GetFieldPrefix(fileField), group)) return status;
    return BuildStoredName(group.table, group.rowId, group.revision, stored);
}

// Stores the edited file as a new revision of the same group; the archive of the earlier revision
// is not removed here. Name and extension on the record are not set by this method.
uint16_t COVBCFile::PutFile(const std::string& source, const std::string& fileField) {
    const std::string prefix = GetFieldPrefix(fileField);
    std::string extension;
    if (uint16_t status = FieldValue(GroupField(prefix, OVSTR_FILE_EXT), extension)) return status;
    std::string rowId;
    std::string table;
    if (uint16_t status = GetFileIdValue(fileField, rowId, table)) return SetStatus(status, nullptr);
    std::string revision;
    std::string stored;
    if (uint16_t status = NewRevision(revision)) return status;
    if (uint16_t status = BuildStoredName(table, rowId, revision, stored)) return status;
    if (!ov::FileExists(source)) return Fail(OVMSG_FILE_MISSING, {source});
    COVFileSystem* first = GetWriteableFileSystem();
    if (uint16_t status = first->StoreFile(source, stored, 1, 0)) return status;
    // The order matters: the archive is stored, the file fields are brought up to date from it,
    // and the revision is switched last. A failure before that leaves the record on its earlier
    // revision.
    if (uint16_t status = first->UpdateFileFields(stored, fileField, 0, 0)) return status;
    if (uint16_t status = SetFieldValue(GroupField(prefix, OVSTR_FILE_REV).c_str(), revision.c_str(), 0, 0)) return status;
    return SetStatus(0, nullptr);
}

// Stores the file at the group's source path again if it differs from the stored one. A source
// that no longer exists is a failure and leaves the record as it is.
uint16_t COVBCFile::UpdateSrcFromLink(const std::string& fileField) {
    const std::string prefix = GetFieldPrefix(fileField);
    FileGroupValues group;
    if (uint16_t status = ReadGroup(prefix, group)) return status;
    std::string source;
    if (uint16_t status = FieldValue(GroupField(prefix, OVSTR_FILE_SRC_PATH), source)) return status;
    if (!ov::FileExists(source)) return Fail(OVMSG_FILE_NOT_STORED, {source});
    COVFileSystem* first = GetWriteableFileSystem();
    std::string present;
    int same = 0;
    // Equal content ends the call with no new revision. If there is no revision yet, the name
    // cannot be built or the comparison fails, the code goes on and stores the source anew.
    if (!group.revision.empty() && BuildStoredName(group.table, group.rowId, group.revision, present) == 0 &&
        first->CompareFile(present, source, same) && same)
        return SetStatus(0, nullptr);
    std::string revision;
    std::string stored;
    if (uint16_t status = NewRevision(revision)) return status;
    if (uint16_t status = BuildStoredName(group.table, group.rowId, revision, stored)) return status;
    if (uint16_t status = first->StoreFile(source, stored, 0, 0)) return status;
    if (uint16_t status = first->UpdateFileFields(stored, fileField, 0, 0)) return status;
    if (uint16_t status = SetFieldValue(GroupField(prefix, OVSTR_FILE_REV).c_str(), revision.c_str(), 0, 0)) return status;
    return SetStatus(0, nullptr);
}

uint16_t COVBCFile::DoesTempFileExist(const std::string& spec, int& exists, std::string& path) {
    exists = 0;
    const size_t comma = spec.find(',');
    const std::string fileField = spec.substr(0, comma);
    const std::string option = comma == std::string::npos ? std::string() : spec.substr(comma + 1);
    COVField* field = nullptr;
    // The same choice between cached and working copy as in GetFileToDir, but here the option that
    // asks for the cached one is "Cache".
    const bool cached = !CanUpdate(fileField.c_str()) || (GetFieldDef(fileField, field) && field && field->IsReadOnly()) ||
                        option == "Cache";
    FileGroupValues group;
    if (uint16_t status = ReadGroup(GetFieldPrefix(fileField), group)) return status;
    // The names must match those GetFileToDir builds, or existing copies are not found. Only the
    // plain working name is looked for: a copy that had to be called "report2.pdf" does not count.
    const std::string name =
        cached ? WithExtension(group.name + "_" + group.table + "_" + group.rowId + "_" + group.revision, group.extension)
               : WithExtension(group.name, group.extension);
    if (uint16_t status = PathInFolder(cached ? m_strLocalFilesDir : m_strUserDirectory, name, path)) return status;
    exists = ov::PathExists(path) ? 1 : 0;
    return SetStatus(0, nullptr);
}

// A nonzero status means the name could not be determined; a file that is merely absent gives
// status 0 with exists 0.
uint16_t COVBCFile::DoesOrvaneFileExist(const std::string& fileField, int& exists) {
    exists = 0;
    std::string stored;
    if (uint16_t status = GetOrvaneFile(stored, fileField)) return status;
    exists = FindHolder(stored) ? 1 : 0;
    return SetStatus(0, nullptr);
}

// The two store flags say for each name whether it is a stored name or a path. For calls by name
// DoInvokeMethod has already limited both; this method adds no check of its own.
uint16_t COVBCFile::CopyPlain(const std::string& source, const std::string& target, int keepTime, int readOnly,
                              int sourceInStore, int targetInStore) {
    return GetWriteableFileSystem()->CopyPlainFile(source, target, keepTime, readOnly, sourceInStore, targetInStore);
}

uint16_t COVBCFile::DeleteFile(const std::string& name, int inStore) {
    return GetWriteableFileSystem()->RemoveFile(name, inStore);
}

// Two tests decide. A time stamp other than the one FinishFetch set means "Changed"; if that shows
// nothing, the local size is compared with the unpacked size of the stored file. The answer lies
// in word alone.
void COVBCFile::IsFileChanged(const std::string& local, const std::string& fileField, std::string& word) {
    std::error_code error;
    const auto modified = fs::last_write_time(local, error);
    // The size is asked for only when the time could be read, so error still holds the first
    // failure and one check covers both calls.
    const auto localSize = error ? 0 : fs::file_size(local, error);
    if (error) {
        SetErrorMsg(OVMSG_FILE_LAYER, local.c_str());
        AddErrorMsg(OVMSG_FILE_LAYER_CAUSE, CStringArray{error.message(), std::to_string(error.value())}, nullptr, 1);
        word = "Error";
        return;
    }
    // The extracted copy's time was set from the group's date; a save changes it.
    std::string date;
    std::time_t recorded = 0;
    using namespace std::chrono;
    // The file clock may count from another epoch than the system clock, so the time is converted
    // and reduced to seconds, the unit of the recorded date.
    const std::time_t seconds =
        system_clock::to_time_t(time_point_cast<system_clock::duration>(file_clock::to_sys(modified)));
    // With a recorded time of 1000 an untouched copy reads 998; one saved at 1500 is "Changed". If
    // the date cannot be read or parsed, this test is passed over and the size decides.
    if (FieldValue(GroupField(GetFieldPrefix(fileField), OVSTR_FILE_DATE), date) == 0 &&
        OVFileParseDateTime(date, recorded) && seconds != recorded - 2) {
        word = "Changed";
        return;
    }
    // The answer stays "Unchanged" when the stored file or its size cannot be determined; only a
    // known, different size overturns it.
    word = "Unchanged";
    int exists = 0;
    long size = 0;
    if (DoesOrvaneFileExist(fileField, exists) == 0 && exists && GetUnCompressedFileSize(fileField, size) == 0 &&
        static_cast<uintmax_t>(size) != localSize)
        word = "Changed";
    // The lookups above may have left messages although their failure is no error here, so they
    // are cleared.
    ClearOwnErrors();
}

// The new path comes first, the reverse of fs::rename. Both must lie in the allowed folders, and a
// refusal names the old path whichever of them was at fault. An existing file at the new path is
// replaced.
uint16_t COVBCFile::RenameFile(const std::string& newPath, const std::string& oldPath) {
    if (!IsAllowedPath(newPath) || !IsAllowedPath(oldPath)) return Fail(OVMSG_FILE_LAYER, {oldPath});
    std::error_code error;
    fs::rename(oldPath, newPath, error);
    if (!error) return SetStatus(0, nullptr);
    SetErrorMsg(OVMSG_FILE_LAYER, oldPath.c_str());
    AddErrorMsg(OVMSG_FILE_LAYER_CAUSE, CStringArray{error.message(), std::to_string(error.value())}, nullptr, 1);
    return OVMSG_FILE_LAYER;
}

int COVBCFile::IsFileOpen(const std::string& path) {
    std::string error;
    // The error text is dropped, so callers only learn open or not open.
    return ov::IsFileLockedElsewhere(path, error) ? 1 : 0;
}

// Every failure, from an unreadable field to a file that no store holds, comes back as the one
// status OVSTAT_NOT_SUPPORTED. IsFileChanged relies on a nonzero status to skip its size
// comparison.
uint16_t COVBCFile::GetUnCompressedFileSize(const std::string& fileField, long& size) {
    size = 0;
    std::string stored;
    if (GetOrvaneFile(stored, fileField)) return OVSTAT_NOT_SUPPORTED;
    COVFileSystem* store = FindHolder(stored);
    if (!store || !store->GetUnCompressedSize(stored, size)) return OVSTAT_NOT_SUPPORTED;
    return 0;
}

// Looks the row up with an SQL object of its own, so the component stays on its current row.
uint16_t COVBCFile::GetUnCompressedFileSizeX(const std::string& fileField, const std::string& value, long& size,
                                             std::string& date) {
    size = 0;
    std::string rowId;
    std::string table;
    // Only the table is used further on; the row id belongs to the current record and is replaced
    // by the "Id" of the row found.
    if (uint16_t status = GetFileIdValue(fileField, rowId, table)) return SetStatus(status, nullptr);
    COVSqlObj* made = nullptr;
    const uint16_t created = m_pSqlBCDef->CreateSqlObj(m_pModel, made);
    // Takes ownership before the status is checked, so an object made by a failed call is freed
    // too.
    std::unique_ptr<COVSqlObj> obj(made);
    if (created || !obj) return SetStatus(created ? created : OVSTAT_NOT_SUPPORTED, m_pSqlBCDef);
    std::string search = value;
    if (!FieldDataToSearch(search)) return Fail(OVMSG_FILE_BAD_NAME, {value});
    const std::string prefix = GetFieldPrefix(fileField);
    COVRecord record;
    std::string revision;
    std::string id;
    // Each step runs only if the one before succeeded, so status keeps the first failure. Home
    // takes the first match; further rows with the same value are not looked at.
    uint16_t status = obj->SetSearchSpec(SearchFieldRef(fileField) + " = " + search);
    if (!status) status = obj->Execute(0, 1, 0);
    if (!status) status = obj->Home(&record);
    if (!status) status = obj->FieldValue(&record, GroupField(prefix, OVSTR_FILE_REV), revision);
    if (!status) status = obj->FieldValue(&record, "Id", id);
    if (!status) status = obj->FieldValue(&record, GroupField(prefix, OVSTR_FILE_DATE), date);
    // The error is taken from obj, which must still exist at this point; it is released only on
    // return.
    if (status) return SetStatus(status, obj.get());
    std::string stored;
    if (BuildStoredName(table, id, revision, stored)) return OVSTAT_NOT_SUPPORTED;
    COVFileSystem* store = FindHolder(stored);
    if (!store || !store->GetUnCompressedSize(stored, size)) return OVSTAT_NOT_SUPPORTED;
    return 0;
}

// The file is copied unpacked into the user folder and no store receives it. The fields describe
// that copy; date and revision are not set and keep their earlier values.
uint16_t COVBCFile::CreateTempFile(const std::string& source, const std::string& fileField, int keepSource) {
    const std::string prefix = GetFieldPrefix(fileField);
    std::string rowId;
    std::string table;
    if (uint16_t status = GetFileIdValue(fileField, rowId, table)) return SetStatus(status, nullptr);
    const std::string fileName = GetExternalFileName(source);
    std::string target;
    if (uint16_t status = PathInFolder(m_strUserDirectory, fileName, target)) return status;
    if (uint16_t status = GetWriteableFileSystem()->CopyPlainFile(source, target, 0, 0, 0, 0)) return status;
    std::string base;
    std::string extension;
    SplitFileName(fileName, base, extension);
    std::error_code error;
    // The size is measured on the copy. If that fails, 0 is recorded and the call still succeeds.
    const auto size = fs::file_size(target, error);
    const std::pair<uint16_t, std::string> sets[] = {
        {OVSTR_FILE_EXT, extension},
        {OVSTR_FILE_NAME, base},
        {OVSTR_FILE_SRC_PATH, keepSource ? source : std::string()},
        {OVSTR_FILE_DEFER, "B"},
        {OVSTR_FILE_DOCK_STAT, GetLocalString(OVSTR_FILE_DOCK_EXISTS)},
        {OVSTR_FILE_AUTO_UPD, "N"},
        {OVSTR_FILE_DOCK_REQ, "N"},
        {OVSTR_FILE_SIZE, std::to_string(error ? 0 : size)},
        {OVSTR_FILE_SRC_TYPE, "FILE"},
    };
    for (const auto& [suffix, value] : sets)
        if (uint16_t status = SetAndNotify(GroupField(prefix, suffix), value)) return status;
    return SetStatus(0, nullptr);
}

// Calls the base class directly, past this class's own SqlSetFieldValue. Only the source path is
// emptied; the stored file and the other fields of the group stay.
uint16_t COVBCFile::DeleteFileLink(const std::string& fileField) {
    const std::string field = GroupField(GetFieldPrefix(fileField), OVSTR_FILE_SRC_PATH);
    return COVBusComp::SqlSetFieldValue(field.c_str(), "");
}
