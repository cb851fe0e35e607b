// COVBCFile: the methods by name. Paths given by name are used only inside the user folder, the
// local files folder or the first store; an open file comes as a token of RegisterOpenFile.
#include "plugins/appbase/attach_bc_file.h"

#include <algorithm>

#include "common/object_base.h"
#include "common/string_utils.h"
#include "datamgr/sql/sql_field.h"
#include "objmgr/buscomp/bc_state.h"
#include "objmgr/buscomp/field.h"
#include "platform/core/text.h"
#include "plugins/appbase/appbase_messages.h"
#include "plugins/appbase/attach_messages.h"
#include "plugins/appbase/attach_utl_file.h"

namespace {

// Turns method calls by name into calls of the typed file operations. DoInvokeMethod compares the
// name with one branch after another, checks the argument count and, where needed, the paths, runs
// the operation and packs its outputs into the result text; a name without a branch goes on to
// COVBusComp. This table serves CanInvokeMethod alone, so the branches do not depend on it. State
// kept between calls is the last created source path and the compression setting.
constexpr const char* kFileMethods[] = {
    "GetFile",         "GetFileDirect",    "GetNextFileName",          "GetTempDir",   "PutFile",
    "CopyPlain",       "CreateFile",       "GetLastFilePath",          "UpdateSrcFromLink", "IsFileChanged",
    "IsFieldValid",    "DeleteFile",       "CreateFileFromPtr",        "IsFileOpen",   "GetFileIdValue",
    "CreateFileFromOrvaneFile", "ReplaceFile", "DoesOrvaneFileExist", "DoesTempFileExist", "IsLocal",
    "SetCompressType", "GetUnCompressedFileSize",
};

constexpr uint16_t kFileArgCount = 27168;

// A null name is compared as an empty text, so it matches no method; case is ignored.
bool IsMethod(const char* name, const char* method) { return ov::EqualsNoCase(name ? name : "", method); }

}  // namespace

int COVBCFile::CanInvokeMethod(const char* name) {
    for (const char* method : kFileMethods)
        if (IsMethod(name, method)) return 1;
    return COVBusComp::CanInvokeMethod(name);
}

// Only too few arguments fail; extra ones pass. The message carries the name, the given count and
// the needed count: "GetFileDirect" with 4 arguments reports 4 and 6. It has to run before the
// first arg(i), because that lambda indexes without a check of its own.
uint16_t COVBCFile::MethodArgs(const char* name, const CStringArray& args, size_t needed) {
    if (args.size() >= needed) return 0;
    return Fail(kFileArgCount, {name ? name : "", std::to_string(args.size()), std::to_string(needed)});
}

uint16_t COVBCFile::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    // Set before any branch runs, so an early return leaves "Error" in the result without further
    // work.
    result = "Error";
    auto arg = [&](size_t i) -> const std::string& { return args[i]; };
    auto outside = [&](const std::string& path) { return Fail(OVMSG_FILE_LAYER, {path}); };
    if (IsMethod(name, "GetFile")) {
        if (uint16_t status = MethodArgs(name, args, 1)) return status;
        std::string path;
        std::string word;
        const uint16_t status = GetFile(path, arg(0), word);
        // The word stands in front of the comma, so a path that contains commas can still be split
        // off at the first one. A web link leaves the path empty and gives "Success,".
        if (!status) result = word + "," + path;
        return status;
    }
    if (IsMethod(name, "GetFileDirect")) {
        if (uint16_t status = MethodArgs(name, args, 6)) return status;
        std::string path;
        std::string word;
        // The arguments are name, row id, table, extension, source type and revision, in that
        // order. The word is dropped, since a zero status from GetFileDirect comes with "Success".
        const uint16_t status = GetFileDirect(path, arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), word);
        if (!status) result = "Success," + path;
        return status;
    }
    if (IsMethod(name, "GetNextFileName")) {
        std::string revision;
        if (uint16_t status = NewRevision(revision)) return status;
        result = revision;
        return 0;
    }
    if (IsMethod(name, "GetTempDir")) {
        result = m_strUserDirectory;
        return 0;
    }
    if (IsMethod(name, "PutFile")) {
        if (uint16_t status = MethodArgs(name, args, 2)) return status;
        const uint16_t status = PutFile(arg(0), arg(1));
        if (!status) result = "Success";
        return status;
    }
    if (IsMethod(name, "CreateFile")) {
        if (uint16_t status = MethodArgs(name, args, 3)) return status;
        // Only "N", in either case, drops the source path from the record; any other text keeps
        // it.
        const uint16_t status = CreateFile(arg(0), arg(1), ov::EqualsNoCase(arg(2), "N") ? 0 : 1);
        if (!status) {
            result = "Success";
            // Remembered only after a success, so a failed create leaves the earlier path for
            // "GetLastFilePath".
            m_strLastFilePath = arg(0);
        }
        return status;
    }
    if (IsMethod(name, "GetLastFilePath")) {
        result = m_strLastFilePath;
        return 0;
    }
    if (IsMethod(name, "UpdateSrcFromLink")) {
        if (uint16_t status = MethodArgs(name, args, 1)) return status;
        const uint16_t status = UpdateSrcFromLink(arg(0));
        if (!status) result = "Success";
        return status;
    }
    if (IsMethod(name, "IsFileChanged")) {
        if (uint16_t status = MethodArgs(name, args, 2)) return status;
        // The word itself is the answer, "Error" included, and the status stays 0 even when the
        // local file cannot be read.
        IsFileChanged(arg(0), arg(1), result);
        return 0;
    }
    if (IsMethod(name, "DeleteFile")) {
        if (uint16_t status = MethodArgs(name, args, 1)) return status;
        if (!IsAllowedPath(arg(0))) return outside(arg(0));
        // The 0 says that the argument is a path and not a stored name, which is why the folder
        // check above applies to it.
        const uint16_t status = DeleteFile(arg(0), 0);
        if (!status) result = "Success";
        return status;
    }
    if (IsMethod(name, "CopyPlain")) {
        if (args.size() < 4) return 0;
        // Flags count only as the exact text "TRUE". The two store flags may be left out: with
        // four arguments both read as 0 and both names are treated as paths.
        auto flag = [&](size_t i) { return i < args.size() && arg(i) == "TRUE" ? 1 : 0; };
        const int sourceInStore = flag(4);
        const int targetInStore = flag(5);
        // A name in the store is one stored name; any other path stays in the allowed folders.
        if (sourceInStore ? !UTLFileIsPlainComponent(arg(0)) : !IsAllowedPath(arg(0))) return outside(arg(0));
        if (targetInStore ? !UTLFileIsPlainComponent(arg(1)) : !IsAllowedPath(arg(1))) return outside(arg(1));
        const uint16_t status = CopyPlain(arg(0), arg(1), flag(2), flag(3), sourceInStore, targetInStore);
        if (!status) result = "Success";
        return status;
    }
    if (IsMethod(name, "CreateFileFromPtr")) {
        if (uint16_t status = MethodArgs(name, args, 3)) return status;
        // Taking the file uses the token up, even when the create below then fails; a second call
        // with the same token ends in OVMSG_FILE_MISSING.
        std::FILE* file = TakeOpenFile(arg(0));
        if (!file) return Fail(OVMSG_FILE_MISSING, {arg(0)});
        const uint16_t status = CreateFileFromPtr(file, arg(1), arg(2), 0);
        if (!status) result = "Success";
        return status;
    }
    if (IsMethod(name, "IsFileOpen")) {
        if (uint16_t status = MethodArgs(name, args, 1)) return status;
        if (!IsAllowedPath(arg(0))) return outside(arg(0));
        result = IsFileOpen(arg(0)) ? "Open" : "Closed";
        return 0;
    }
    if (IsMethod(name, "IsFieldValid")) {
        // The answer has one letter per argument, in argument order. On a local database all are
        // "Y"; otherwise docking fields and the fields that depend on them get "N". Three names
        // with a docking field in the middle give "YNY".
        result.clear();
        if (IsLocal()) {
            result.assign(args.size(), 'Y');
            return 0;
        }
        CStringArray collected;
        std::string fieldName;
        COVField* field = nullptr;
        for (int more = EnumAllFields(1, fieldName, field); more; more = EnumAllFields(0, fieldName, field)) {
            // The docking texts are looked for anywhere in the field name, not just at its end.
            if (fieldName.find(GetLocalString(OVSTR_FILE_DOCK_STAT)) == std::string::npos &&
                fieldName.find(GetLocalString(OVSTR_FILE_DOCK_REQ)) == std::string::npos)
                continue;
            collected.push_back(fieldName);
            COVSqlField* dependent = nullptr;
            int position = 0;
            if (field && field->GetSqlField())
                for (int dep = field->GetSqlField()->EnumForwardDeps(1, 0, dependent, position); dep && dependent;
                     dep = field->GetSqlField()->EnumForwardDeps(0, 0, dependent, position))
                    collected.push_back(dependent->GetDef()->m_fieldName);
        }
        for (const std::string& given : args)
            result += std::find(collected.begin(), collected.end(), given) != collected.end() ? 'N' : 'Y';
        return 0;
    }
    if (IsMethod(name, "GetFileIdValue")) {
        if (uint16_t status = MethodArgs(name, args, 1)) return status;
        std::string rowId;
        std::string table;
        const uint16_t status = GetFileIdValue(arg(0), rowId, table);
        result = rowId + "," + table;
        // GetFileIdValue hands back a bare status, so it is put on the component here, as its
        // other callers do.
        return SetStatus(status, nullptr);
    }
    // Arguments 0 and 1 are the field and value that pick the row; 2 to 7 are the target file
    // field and the source's row id, revision, size, path and extension. The null source table
    // makes the copy use the target's own table.
    if (IsMethod(name, "ReplaceFile")) {
        if (uint16_t status = MethodArgs(name, args, 8)) return status;
        std::string value = arg(1);
        if (!FieldDataToSearch(value)) return Fail(OVMSG_FILE_REPLACE_ROWS);
        COVBCState state;
        // The search is narrowed to the wanted row while the earlier state is held in state.
        // Anything but exactly one row is refused, so a replace cannot land on a row picked by
        // chance.
        uint16_t status = state.SaveBCState(this, (SearchFieldRef(arg(0)) + " = " + value).c_str());
        long rows = 0;
        if (!status) {
            Home();
            GetNumRows(rows);
            if (rows != 1) status = Fail(OVMSG_FILE_REPLACE_ROWS);
            else if (CheckActiveRow()) status = Fail(OVMSG_APP_DUPLICATE_KEY, {OVDuplicateKeyNames({arg(0)})});
            else status = CreateFileFromOrvaneFile(arg(2), arg(3), arg(4), arg(5), arg(6), arg(7), nullptr);
        }
        // The restore's own queries would clear the failure's message.
        if (status) LockErrorMsg();
        // Runs on success and failure alike, because the search above has moved the component off
        // the caller's rows.
        state.RestoreBCState(this);
        if (status) UnLockErrorMsg();
        if (!status) result = "Success";
        return status;
    }
    if (IsMethod(name, "CreateFileFromOrvaneFile")) {
        // Exactly two arguments mean a copy between two file fields of the current record.
        // Otherwise at least six are needed, and a seventh names the source table; three to five
        // fail the count.
        if (args.size() == 2) {
            const uint16_t status = CreateFileFromOrvaneFile(arg(0), arg(1));
            if (!status) result = "Success";
            return status;
        }
        if (uint16_t status = MethodArgs(name, args, 6)) return status;
        const uint16_t status =
            CreateFileFromOrvaneFile(arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), args.size() > 6 ? &args[6] : nullptr);
        if (!status) result = "Success";
        return status;
    }
    if (IsMethod(name, "DoesOrvaneFileExist")) {
        if (uint16_t status = MethodArgs(name, args, 1)) return status;
        int exists = 0;
        const uint16_t status = DoesOrvaneFileExist(arg(0), exists);
        if (!status) result = exists ? "Exists" : "NotThere";
        return status;
    }
    if (IsMethod(name, "DoesTempFileExist")) {
        if (uint16_t status = MethodArgs(name, args, 1)) return status;
        int exists = 0;
        std::string path;
        const uint16_t status = DoesTempFileExist(arg(0), exists, path);
        // The path is given with "NotThere" too, so the caller learns where the copy would lie.
        if (!status) result = std::string(exists ? "Exists" : "NotThere") + "," + path;
        return status;
    }
    if (IsMethod(name, "IsLocal")) {
        result = IsLocal() ? "YES" : "NO";
        return 0;
    }
    if (IsMethod(name, "GetUnCompressedFileSize")) {
        if (uint16_t status = MethodArgs(name, args, 1)) return status;
        long size = 0;
        const uint16_t status = GetUnCompressedFileSize(arg(0), size);
        result = std::to_string(size);
        return status;
    }
    if (IsMethod(name, "GetUnCompressedFileSizeX")) {
        if (uint16_t status = MethodArgs(name, args, 2)) return status;
        long size = 0;
        std::string date;
        const uint16_t status = GetUnCompressedFileSizeX(arg(0), arg(1), size, date);
        // Size and date are joined by "$": 2048 gives "2048$" followed by the date. The text is
        // built before the status is looked at.
        result = std::to_string(size) + "$" + date;
        return status;
    }
    if (IsMethod(name, "SetCompressType")) {
        if (uint16_t status = MethodArgs(name, args, 1)) return status;
        // "Plain" sets mode 1 but type 0; the two others use the same number for both. An unknown
        // kind leaves both members as they were.
        const std::pair<const char*, int> kinds[] = {{"Plain", 1}, {"ZlibCrc", 2}, {"Zlib", 3}};
        for (const auto& [kind, mode] : kinds)
            if (ov::EqualsNoCase(arg(0), kind)) {
                m_nCompressType = mode == 1 ? 0 : mode;
                m_nCompressMode = mode;
                return 0;
            }
        return OVSTAT_NOT_SUPPORTED;
    }
    return COVBusComp::DoInvokeMethod(name, args, result);
}
