// COVBCFile: set-up, file groups, field checks, names and paths, long operations.
#include "plugins/appbase/attach_bc_file.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <system_error>

#include "common/string_utils.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "plugins/appbase/attach_messages.h"
#include "plugins/appbase/attach_utl_file.h"

// Business component for attachment fields, which come in groups sharing a name prefix. Set-up
// builds the list of file systems and the local folders, and field registration records each
// group's prefix and how its table is reached, in two arrays with matching indexes. The first
// query settles the groups left unresolved, and later calls use those kinds to find the row id
// behind a file and to decide which field values need checking. Long operations report progress
// and cancellation through one callback, and open files are handed over by token through a
// registry shared by the whole process.
OV_IMPLEMENT_DYNCREATE(COVBCFile, COVBusComp)

namespace {

// The eleven suffixes a field of a group may carry.
constexpr uint16_t kFileSuffixes[] = {OVSTR_FILE_NAME,      OVSTR_FILE_EXT,      OVSTR_FILE_SRC_PATH, OVSTR_FILE_REV,
                                      OVSTR_FILE_SIZE,      OVSTR_FILE_DATE,     OVSTR_FILE_SRC_TYPE, OVSTR_FILE_DEFER,
                                      OVSTR_FILE_AUTO_UPD,  OVSTR_FILE_DOCK_STAT, OVSTR_FILE_DOCK_REQ};
constexpr size_t kMachineNameChars = 16;

// The archive library's level-1 reports become 25747 on the component.
int FileArchiveReport(UTLErrInfo* info, int level, long, const char* text) {
    // The user pointer is cast without a check, so this callback may only be installed with a
    // COVBCFile as its user, as the constructor does.
    if (level != 1 || !info || !info->user) return 0;
    static_cast<COVBCFile*>(info->user)->SetErrorMsg(OVMSG_FILE_TRANSFER, text);
    return 0;
}

// The lock guards the map and the random generator alike, since drawing a token changes the
// generator's state.
struct OpenFileTokens {
    std::mutex lock;
    std::map<std::string, std::FILE*> files;
    std::mt19937_64 random{std::random_device{}()};
};

OpenFileTokens& OpenFiles() {
    // Built on first use and shared by all components, so a token registered through one can be
    // taken through another.
    static OpenFileTokens tokens;
    return tokens;
}

bool IsWebLink(const std::string& value) {
    const std::string upper = ov::ToUpper(value);
    return upper.rfind("HTTP://", 0) == 0 || upper.rfind("HTTPS://", 0) == 0 || upper.rfind("FTP://", 0) == 0;
}

}  // namespace

COVBCFile::COVBCFile() {
    m_strMachineName = ov::ComputerName().substr(0, kMachineNameChars);
    UTLErrInit(&m_errInfo, "orvane", FileArchiveReport, this);
}

// The file systems go first, while the other members still exist, because the local one was built
// with a pointer to this component.
COVBCFile::~COVBCFile() { m_arrFileSystems.clear(); }

// --- Set-up -----------------------------------------------------------------------------------------

uint16_t COVBCFile::SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) {
    if (uint16_t status = COVBusComp::SqlCreate(def, busObj, kind, sqlObj)) return status;
    if (uint16_t status = RegAuxSqlObj("DockReq", m_pDockReqSqlObj)) return status;
    COVDataSource* source = nullptr;
    if (uint16_t status = m_pModel->GetDataSource("", source)) return SetStatus(status, m_pModel);
    const std::string root = m_pModel->GetDirMgr().GetClientRoot();
    m_strLocalFilesDir = ov::JoinPath(ov::JoinPath(root, COVDirectoryMgr::SafeUserFolderName(source->GetName())), "files");
    // Emptied first so that running set-up again does not list the same stores twice.
    m_arrFileSystems.clear();
    // With a docked data source, the store on the local folder enters the list before the
    // configured ones are built.
    if (IsLocal()) m_arrFileSystems.push_back(std::make_unique<COVDirectFileSystem>(m_strLocalFilesDir, this));
    OVBuildFileSystems(source->m_fileSystem, GetLocalString(OVSTR_FILE_URL_ENTRY), this, m_arrFileSystems, root);
    if (m_arrFileSystems.empty()) return Fail(OVMSG_FILE_NO_STORE);
    m_strUserDirectory = m_pModel->GetDirMgr().GetDir(COVDirectoryMgr::TempDir);
    // Drops one trailing slash, so "/tmp/" becomes "/tmp"; the size test keeps a bare "/" from
    // becoming empty.
    if (m_strUserDirectory.size() > 1 && m_strUserDirectory.back() == '/') m_strUserDirectory.pop_back();
    std::string prefix;
    GetUserProperty("DefaultPrefix", prefix);
    m_strDefaultFileField = prefix + GetLocalString(OVSTR_FILE_NAME);
    std::error_code error;
    // The error code overload does not throw, and its false result also covers a folder that
    // already exists. The directory test below therefore decides whether set-up fails.
    std::filesystem::create_directories(m_strLocalFilesDir, error);
    if (!ov::IsDirectory(m_strLocalFilesDir)) return Fail(OVMSG_FILE_LOCAL_DIR, {m_strLocalFilesDir});
    return SetStatus(0, nullptr);
}

// Marks each field whose name contains a group suffix as internal, and opens a group for each one
// containing the file name suffix. If that suffix were "Name", the field "DocName" would open the
// group "Doc".
void COVBCFile::RegInternalFields() {
    COVBusComp::RegInternalFields();
    const std::string& nameSuffix = GetLocalString(OVSTR_FILE_NAME);
    std::string name;
    COVField* field = nullptr;
    for (int more = EnumAllFields(1, name, field); more; more = EnumAllFields(0, name, field)) {
        bool inGroup = false;
        for (uint16_t suffix : kFileSuffixes)
            if (name.find(GetLocalString(suffix)) != std::string::npos) inGroup = true;
        if (!inGroup) continue;
        RegInternalField(name);
        const size_t at = name.find(nameSuffix);
        if (at == std::string::npos) continue;
        // Exactly one prefix and, at the end of this pass, one kind are appended. Leaving the loop
        // body between the two would shift the kinds against their prefixes.
        m_arrPrefixes.push_back(name.substr(0, at));
        const COVSqlFieldDef* def = field && field->GetSqlField() ? field->GetSqlField()->GetDef() : nullptr;
        const std::string table = def ? def->m_tableName : std::string();
        COVJoinDef* join = nullptr;
        unsigned kind = kBaseTable;
        if (table.empty() || !m_pSqlBCDef->GetJoinDef(table, join) || !join) {
            // Without a join definition, an empty table name or the component's own table means
            // the base table. Another name stays kUnresolved until the first query can look at the
            // link.
            kind = table.empty() || table == m_pSqlBCDef->m_tableName ? kBaseTable : kUnresolved;
        } else if (join->m_bExtensionJoin) {
            kind = kExtensionJoin;
        } else if (join->IsInterOnly()) {
            kind = kInterJoin;
            if (m_pLinkDef) RegInternalField(m_pLinkDef->m_name + ".Id");
        } else {
            kind = kOtherJoin;
            // GetFileIdValue later reads the row id of such a group from this field, so it must be
            // registered along with the group.
            RegInternalField(table + ".Id");
        }
        m_arrKinds.push_back(kind);
    }
}

// The one-time work comes before the base call, so that a link's Id field activated here is
// already active when the query runs.
uint16_t COVBCFile::SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) {
    if (m_bFirstQuery) {
        for (size_t i = 0; i < m_arrKinds.size(); ++i) {
            if (m_arrKinds[i] != kUnresolved) continue;
            std::string linkName;
            std::string parent;
            std::map<std::string, std::string> values;
            m_pSqlObj->GetLinkSpec(linkName, parent, values);
            COVLinkDef* link = nullptr;
            // Only a link with an intersection table settles a group. Otherwise it stays
            // kUnresolved, and GetFileIdValue answers OVSTAT_NOT_SUPPORTED for it.
            if (!linkName.empty() && m_pSqlBCDef->GetLinkDef(linkName, link) == 0 && link && !link->m_interTable.empty()) {
                m_arrKinds[i] = kInterJoin;
                ActivateField(linkName + ".Id", "", "");
            }
        }
        // The result is ignored because the preference is optional: after a failure,
        // GetDefaultDeferFlg still ends at "R" if nothing else supplies a flag.
        ReadDefaultDeferFlag();
        ClearOwnErrors();
        m_bFirstQuery = 0;
    }
    return COVBusComp::SqlExecute(noQuery, forwardOnly, ignoreMaxCursorSize);
}

uint16_t COVBCFile::ReadDefaultDeferFlag() {
    COVSqlBCDef* def = nullptr;
    if (m_pModel->GetSqlBCDef(GetLocalString(OVSTR_SYSTEM_PREF_BC), def, 1, 0) || !def) return 1;
    COVSqlObj* obj = nullptr;
    const uint16_t created = def->CreateSqlObj(m_pModel, obj);
    // Ownership is taken before the status is looked at, so an object handed back along with a
    // failure is still released.
    std::unique_ptr<COVSqlObj> owned(obj);
    if (created || !owned) return 1;
    std::string name = GetLocalString(OVSTR_FILE_DEFER_PREF);
    if (!FieldDataToSearch(name)) return 1;
    COVRecord record;
    std::string value;
    // Each call returns non-zero on failure, so the chain stops at the first failing step and the
    // member keeps its earlier value.
    if (owned->SetSearchSpec("[Name] = " + name) || owned->Execute(0, 1, 0) || owned->Home(&record) ||
        owned->FieldValue(&record, "Value", value))
        return 1;
    m_strDefaultDeferFlg = value.empty() ? "R" : value;
    return 0;
}

// --- Groups -----------------------------------------------------------------------------------------

std::string COVBCFile::GetFieldPrefix(const std::string& field) const {
    const size_t at = field.find(GetLocalString(OVSTR_FILE_NAME));
    // An empty result has two meanings: the name holds no file name suffix, or the group has no
    // prefix.
    return at == std::string::npos ? std::string() : field.substr(0, at);
}

unsigned COVBCFile::GetFileFieldType(const std::string& prefix) const {
    for (size_t i = 0; i < m_arrPrefixes.size(); ++i)
        if (m_arrPrefixes[i] == prefix) return m_arrKinds[i];
    // An unknown prefix counts as the base table, so SqlSetFieldValue applies its checks to it
    // instead of exempting it.
    return kBaseTable;
}

std::string COVBCFile::GroupField(const std::string& prefix, uint16_t suffixId) const {
    return prefix + GetLocalString(suffixId);
}

// Finds the row that owns a file: the group's kind selects the Id field to read, and table
// receives the table that row belongs to.
uint16_t COVBCFile::GetFileIdValue(const std::string& fileField, std::string& rowId, std::string& table) {
    COVField* field = nullptr;
    // An unknown field gives status 0 and leaves both outputs as the caller passed them.
    if (!GetFieldDef(fileField, field) || !field) return 0;
    const std::string prefix = GetFieldPrefix(fileField);
    size_t group = m_arrPrefixes.size();
    // The full name must equal prefix plus suffix, so a field that merely contains the suffix,
    // with more text after it, is turned down.
    for (size_t i = 0; i < m_arrPrefixes.size(); ++i)
        if (m_arrPrefixes[i] == prefix && fileField == prefix + GetLocalString(OVSTR_FILE_NAME)) group = i;
    if (group == m_arrPrefixes.size()) return OVSTAT_NOT_SUPPORTED;
    const COVSqlFieldDef* def = field->GetSqlField() ? field->GetSqlField()->GetDef() : nullptr;
    const std::string column = def && !def->m_tableName.empty() ? def->m_tableName : m_pSqlBCDef->m_tableName;
    std::string idField;
    switch (m_arrKinds[group]) {
        case kBaseTable: idField = "Id"; break;
        case kExtensionJoin:
        case kOtherJoin: idField = column + ".Id"; break;
        case kInterJoin: idField = (m_pLinkDef ? m_pLinkDef->m_name : std::string()) + ".Id"; break;
        default: return OVSTAT_NOT_SUPPORTED;
    }
    if (uint16_t status = FieldValue(idField, rowId)) return status;
    table = column;
    if (m_arrKinds[group] == kOtherJoin) {
        COVJoinDef* join = nullptr;
        // For a joined group the field definition carries the join's name, not necessarily the
        // table's. With a join "J" on table "T", the id is read from "J.Id" but the table returned
        // is "T".
        if (m_pSqlBCDef->GetJoinDef(column, join) && join && !join->m_tableName.empty()) table = join->m_tableName;
    }
    return 0;
}

// Takes the default from the group's sibling field, found by swapping the suffix; a missing
// sibling or one without an SQL field gives an empty string.
std::string COVBCFile::GroupDefault(const std::string& fileField, uint16_t suffixId) const {
    COVField* field = nullptr;
    if (GetFieldDef(GroupField(GetFieldPrefix(fileField), suffixId), field) && field && field->GetSqlField())
        return field->GetSqlField()->GetDef()->m_preDefaultExpr;
    return {};
}

uint16_t COVBCFile::GetDefaultDeferFlg(const std::string& fileField, std::string& flag) {
    // The field's own default wins, then the system preference read at the first query, then "R".
    flag = GroupDefault(fileField, OVSTR_FILE_DEFER);
    if (flag.empty()) flag = m_strDefaultDeferFlg;
    if (flag.empty()) flag = "R";
    return 0;
}

uint16_t COVBCFile::GetDefaultAutoUpdFlg(const std::string& fileField, std::string& flag) {
    flag = GroupDefault(fileField, OVSTR_FILE_AUTO_UPD);
    if (flag.empty()) flag = "N";
    return 0;
}

std::string COVBCFile::GetFileExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Cuts at either kind of slash, so a Windows path is reduced to its last part on other platforms
// too.
std::string COVBCFile::GetExternalFileName(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

uint16_t COVBCFile::BuildStoredName(const std::string& table, const std::string& rowId, const std::string& revision,
                                    std::string& stored) {
    // Cleared first, so a refused part leaves no usable name behind. Parts "T", "1-A" and "3" give
    // "T_1-A_3." followed by the stored extension.
    stored.clear();
    for (const std::string* part : {&table, &rowId, &revision})
        if (!UTLFileIsPlainComponent(*part)) return Fail(OVMSG_FILE_BAD_NAME, {*part});
    stored = table + "_" + rowId + "_" + revision + "." + GetLocalString(OVSTR_FILE_STORED_EXT);
    return 0;
}

uint16_t COVBCFile::PathInFolder(const std::string& folder, const std::string& name, std::string& path) {
    path.clear();
    if (!UTLFileIsPlainComponent(name)) return Fail(OVMSG_FILE_BAD_NAME, {name});
    const std::string joined = folder + GetLocalString(OVSTR_FILE_DIR_SEP) + name;
    // A second check on the joined result, after the one on the name alone; path is filled only
    // when both pass.
    if (!UTLFileIsInside(joined, folder)) return Fail(OVMSG_FILE_LAYER, {joined});
    path = joined;
    return 0;
}

// Accepts paths inside the temporary folder or the local files folder. In the first writeable
// store, which must be a direct one, the file has to lie immediately in the root: with root "/fs",
// "/fs/a" passes and "/fs/sub/a" does not.
bool COVBCFile::IsAllowedPath(const std::string& path) const {
    if (!m_strUserDirectory.empty() && UTLFileIsInside(path, m_strUserDirectory)) return true;
    if (!m_strLocalFilesDir.empty() && UTLFileIsInside(path, m_strLocalFilesDir)) return true;
    const COVFileSystem* first = GetWriteableFileSystem();
    return first && dynamic_cast<const COVDirectFileSystem*>(first) && UTLFileIsInside(path, first->GetRoot()) &&
           ov::DirName(ov::NormalisePath(path)) == ov::NormalisePath(first->GetRoot());
}

void COVBCFile::HandleFileError(uint16_t number, const std::string& path) {
    // errno is captured before anything else, since the message calls may overwrite it. Callers
    // must likewise call this straight after the failing operation.
    const std::error_code error(errno, std::generic_category());
    SetErrorMsg(number, path.c_str());
    AddErrorMsg(OVMSG_FILE_SYSTEM_TEXT, error.message().c_str(), nullptr, 1);
}

int COVBCFile::IsLocal() const {
    COVDataSource* source = nullptr;
    return m_pModel && m_pModel->GetDataSource("", source) == 0 && source && source->m_bDocked ? 1 : 0;
}

// Listeners are told only after the value was accepted; a refused value returns its status without
// a notification.
uint16_t COVBCFile::SetAndNotify(const std::string& field, const std::string& value) {
    if (uint16_t status = SetFieldValue(field.c_str(), value.c_str(), 0, 0)) return status;
    NotifyNewData(field.c_str());
    return 0;
}

// --- Field checks -----------------------------------------------------------------------------------

uint16_t COVBCFile::SqlSetFieldValue(const char* fieldName, const char* valueText) {
    const std::string field = fieldName ? fieldName : "";
    const std::string value = valueText ? valueText : "";
    auto setNormally = [&] { return COVBusComp::SqlSetFieldValue(fieldName, valueText); };
    struct Branch {
        uint16_t suffix;
        size_t at;
    };
    Branch branch{0, std::string::npos};
    // The first suffix found in this order decides the check, so the order matters for a name
    // containing more than one of them. Names with none go straight to the base class.
    for (uint16_t suffix : {OVSTR_FILE_DEFER, OVSTR_FILE_DOCK_STAT, OVSTR_FILE_NAME, OVSTR_FILE_REV, OVSTR_FILE_DOCK_REQ}) {
        const size_t at = field.find(GetLocalString(suffix));
        if (at != std::string::npos) {
            branch = {suffix, at};
            break;
        }
    }
    if (!branch.suffix) return setNormally();
    const std::string prefix = field.substr(0, branch.at);
    const bool otherJoin = GetFileFieldType(prefix) == kOtherJoin;
    switch (branch.suffix) {
        case OVSTR_FILE_DEFER:
            // Groups reached through an ordinary join skip the checks in this method, here and in
            // the cases below.
            if (otherJoin || value == "B" || value == "P" || value == "R") return setNormally();
            return Fail(OVMSG_FILE_BAD_DEFER, {value});
        case OVSTR_FILE_DOCK_STAT:
            if (otherJoin || value == GetLocalString(OVSTR_FILE_DOCK_EXISTS) ||
                value == GetLocalString(OVSTR_FILE_DOCK_NOT_HERE) || value == GetLocalString(OVSTR_FILE_DOCK_OUT_OF_DATE))
                return setNormally();
            return Fail(OVMSG_FILE_BAD_DOCK_STAT, {value});
        case OVSTR_FILE_NAME: {
            if (otherJoin) return setNormally();
            std::string sourceType;
            if (uint16_t status = FieldValue(GroupField(prefix, OVSTR_FILE_SRC_TYPE), sourceType)) return status;
            if (IsWebLink(value)) {
                const std::pair<uint16_t, std::string> links[] = {
                    {OVSTR_FILE_DEFER, "R"},
                    {OVSTR_FILE_AUTO_UPD, "N"},
                    {OVSTR_FILE_DOCK_STAT, GetLocalString(OVSTR_FILE_DOCK_EXISTS)},
                    {OVSTR_FILE_DOCK_REQ, "N"},
                    {OVSTR_FILE_REV, ""},
                    {OVSTR_FILE_SRC_TYPE, GetLocalString(OVSTR_FILE_WEB)},
                    {OVSTR_FILE_SRC_PATH, value},
                };
                // The sibling fields are set before the name itself, and the first failure stops
                // the rest. The deferral and dock status values used here are ones this method
                // accepts.
                for (const auto& [suffix, text] : links)
                    if (uint16_t status = SetFieldValue(GroupField(prefix, suffix).c_str(), text.c_str(), 0, 0))
                        return status;
                return setNormally();
            }
            // These characters are refused only for user-named sources; for other source types the
            // value goes on unchecked.
            if (ov::EqualsNoCase(sourceType, GetLocalString(OVSTR_FILE_USER_NAMED)) &&
                value.find_first_of("\\/:*?\"<>|") != std::string::npos)
                return Fail(OVMSG_FILE_BAD_NAME, {value});
            return setNormally();
        }
        case OVSTR_FILE_REV: {
            if (otherJoin) return setNormally();
            std::string current;
            if (uint16_t status = FieldValue(field, current)) return status;
            // Only a real change of revision clears the undo state, and it does so before the new
            // value is set; writing the same revision again keeps it.
            if (current != value) ClearUndo();
            return setNormally();
        }
        default:
            // Only the dock request suffix gets here. While a new record is pending, the value is
            // dropped and success is reported.
            if (IsNewRecordPending()) return SetStatus(0, nullptr);
            return setNormally();
    }
}

// --- Long operations ---------------------------------------------------------------------------------

void COVBCFile::BeginLongOp(uint16_t textId) {
    if (m_cancelCheck) m_cancelCheck();  // the state read once clears what was pressed before
    NotifyBeginLongOp();
    m_strLongOpText = GetLocalString(textId);
    // No real percentage equals -1, so the first callback reports even when it stands at 0.
    m_nLastPercent = -1;
    m_bCancel = 0;
}

void COVBCFile::EndLongOp() {
    NotifyLongOpProgress("");
    NotifyEndLongOp();
    m_strLongOpText.clear();
    m_nLastPercent = -1;
    m_bCancel = 0;
}

int COVBCFile::CompressProgressCB(void* context, const char* path, long, long, long done, long size, long, long) {
    auto* self = static_cast<COVBCFile*>(context);
    // Widened before multiplying, because long may have 32 bits: 30,000,000 bytes times 100 would
    // not fit. 512 of 2048 bytes gives 25, and an empty file counts as 100.
    const int percent = size > 0 ? static_cast<int>(static_cast<long long>(done) * 100 / size) : 100;
    // Notifies only when the whole percentage changes, so many small blocks do not flood the
    // listeners.
    if (percent != self->m_nLastPercent) {
        CStringArray args{self->m_strLongOpText, path ? path : "", std::to_string(percent)};
        std::string text = self->GetLocalString(OVSTR_FILE_PROGRESS);
        // The text's %1, %2 and %3 become the operation text, the path and the percentage.
        for (size_t i = 0; i < args.size(); ++i) text = ov::ReplaceAll(text, "%" + std::to_string(i + 1), args[i]);
        self->NotifyLongOpProgress(text.c_str());
        self->m_nLastPercent = percent;
    }
    // The flag is kept because reading the cancel state clears it. Once set, later callbacks also
    // return 0, which stops the archive code, until a long operation begins or ends.
    if (self->m_cancelCheck && self->m_cancelCheck()) self->m_bCancel = 1;
    return self->m_bCancel ? 0 : 1;
}

// --- Open files by token --------------------------------------------------------------------------------

std::string COVBCFile::RegisterOpenFile(std::FILE* file) {
    // The registry holds the file without closing it; it stays open until someone takes it back
    // with the token.
    OpenFileTokens& tokens = OpenFiles();
    std::lock_guard guard(tokens.lock);
    std::string token;
    // Draws again while the token is in use, since storing under an existing one would lose the
    // file already there.
    do {
        token = "file-" + std::to_string(tokens.random());
    } while (tokens.files.count(token));
    tokens.files[token] = file;
    return token;
}

// Removes the entry as it hands the file over, so a token works once and the caller then has to
// close the file. An unknown or used token gives nullptr.
std::FILE* COVBCFile::TakeOpenFile(const std::string& token) {
    OpenFileTokens& tokens = OpenFiles();
    std::lock_guard guard(tokens.lock);
    const auto it = tokens.files.find(token);
    if (it == tokens.files.end()) return nullptr;
    std::FILE* file = it->second;
    tokens.files.erase(it);
    return file;
}
