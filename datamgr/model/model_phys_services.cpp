// The session's services: transactions, preferences, lists of values, regional settings, file
// transfer and the shared environment handle.

#include <cstdio>
#include <filesystem>
#include <memory>

#include "common/date_value.h"
#include "common/locale.h"
#include "common/property_set.h"
#include "datamgr/model/datamgr_locale.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/lov_cache.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/mt_lock.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/row_id.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/model/cfg_values.h"
#include "platform/core/file.h"
#include "platform/core/text.h"

namespace {

// Runs the services a session offers to its callers. Transactions turn on one shared field,
// m_pTrxDbConn, which BeginTransaction sets and EndTransaction clears only after the connection
// has ended the transaction. System preferences and list-of-values lookups go to the object from
// COVDataMgrState::GetState, and OV_FROM_STATE copies its messages to the session on failure. The
// file transfer methods put each path through ResolveTransferPath first, and GetFile and PutFile
// carry their progress from one call to the next. The environment handle is shared through a use
// count that callers must keep balanced.
constexpr uint16_t kMsgTrxOpen = 27522;
constexpr uint16_t kMsgNoTrx = 27462;
constexpr uint16_t kMsgMultiThreadLanguage = 27415;
constexpr uint16_t kFileError = 0xFFFF;
constexpr size_t kCopyBlock = 1024;

// Closes the file on early returns. The writers release the pointer and call fclose themselves at
// the end, because a deleter cannot report a failed close.
struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file) std::fclose(file);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// --- Transactions ----------------------------------------------------------------------------------

uint16_t COVModelPhysDef::BeginTransaction(COVSqlObj* sqlObj) {
    // A session has one transaction at a time and a nested begin is refused, so code that may run
    // inside a caller's transaction tests m_pTrxDbConn first, as GenPosRptRelTable does.
    if (m_pTrxDbConn) return Fail(kMsgTrxOpen);
    COVDbConn* conn = sqlObj ? sqlObj->GetDbConn() : nullptr;
    if (!conn) return Fail(kMsgNoTrx);
    // Row ids reserved during the transaction must not wait for it, nor go with its rollback.
    if (m_pSqlId && m_pSqlId->GetSqlObj() && m_pSqlId->GetSqlObj()->GetDbConn() == conn) {
        // Done before the begin, so a failure here leaves no transaction open.
        if (uint16_t status = m_pSqlId->GetNewDbConn()) {
            SetErrorMsg(status, nullptr, m_pSqlId.get());
            return status;
        }
    }
    if (uint16_t status = conn->BeginTransaction()) {
        SetErrorMsg(status, nullptr, conn);
        return status;
    }
    // Set only after the connection's own begin succeeded: a non-null pointer means EndTransaction
    // still has work to do.
    m_pTrxDbConn = conn;
    ClearErrorMsg();
    return 0;
}

// The order matters: the log's saved statements are written while the transaction is still open,
// then the connection ends it, then the row-id source learns the outcome. After a failure at
// either of the first two steps m_pTrxDbConn stays set, so EndTransaction(1) can still follow and
// BeginTransaction refuses until an end succeeds.
uint16_t COVModelPhysDef::EndTransaction(int rollback) {
    if (!m_pTrxDbConn) return Fail(kMsgNoTrx);
    if (m_pTrxLog) {
        if (rollback) {
            m_pTrxLog->EmptySavedStatements(1);
        } else {
            // Collects the log's messages apart from the session's own, which takes them over only
            // on failure.
            COVObject errors;
            // The log failed: the transaction stays open, so the caller can roll it back.
            if (uint16_t status = m_pTrxLog->WriteSavedStatements(1, errors)) {
                SetErrorMsg(status, nullptr, &errors);
                return status;
            }
        }
    }
    const uint16_t ended = m_pTrxDbConn->EndTransaction(rollback);
    // A failed commit rolls back: the ids reserved inside the transaction go with it.
    if (m_pSqlId) m_pSqlId->EndOfTransaction(m_pTrxDbConn, !rollback && !ended ? 1 : 0);
    if (ended) {
        SetErrorMsg(ended, nullptr, m_pTrxDbConn);
        return ended;
    }
    m_pTrxDbConn = nullptr;
    ClearErrorMsg();
    return 0;
}

// Returns the first match in array order, or null when no connection has an open change. The
// connection stays owned by m_arrConnections.
COVDbConn* COVModelPhysDef::GetOpenChangeDbConn() const {
    for (const std::unique_ptr<COVDbConn>& conn : m_arrConnections)
        if (conn && conn->IsChangeOpen()) return conn.get();
    return nullptr;
}

void COVModelPhysDef::EmptyCursorCache() {
    for (const std::unique_ptr<COVDbConn>& conn : m_arrConnections)
        if (conn) conn->Empty();
}

// --- Preferences -----------------------------------------------------------------------------------

COVPropertySet* COVModelPhysDef::GetPrefSubset(const char* section) {
    // The root set is made on first use, so a null section gets a valid set even before
    // preferences were loaded.
    if (!m_pPreferences) m_pPreferences = std::make_unique<COVPropertySet>("");
    if (!section) return m_pPreferences.get();
    COVPropertySet* subset = nullptr;
    if (m_pPreferences->GetSubset(section, subset) && subset) return subset;
    // A section not found is added empty. Ownership passes to the root set, so the pointer to
    // return is looked up again.
    m_pPreferences->AddSubset(std::make_unique<COVPropertySet>(section));
    m_pPreferences->GetSubset(section, subset);
    return subset;
}

// Unlike GetPrefSubset this creates nothing. A miss gives false and an empty value, so the result,
// not the text, tells a missing key from one stored empty.
bool COVModelPhysDef::GetPreference(const std::string& section, const std::string& key, std::string& value) const {
    value.clear();
    if (!m_pPreferences) return false;
    if (m_pPreferences->GetSubProperty(section.c_str(), key.c_str(), value)) return true;
    value.clear();
    return false;
}

int COVModelPhysDef::SetPreference(const std::string& section, const std::string& key, const std::string& value) {
    COVPropertySet* subset = GetPrefSubset(section.c_str());
    std::string old;
    // Writing the value a key already has leaves the dirty flags alone; a new key counts as a
    // change even when its value is empty.
    if (!subset->GetProperty(key.c_str(), old) || old != value) {
        subset->AddProperty(key.c_str(), value.c_str());
        SetPrefsDirty(1);
    }
    return 1;
}

// Moves both flags together but returns the earlier state of m_bPrefsDirty only.
int COVModelPhysDef::SetPrefsDirty(int dirty) {
    const int previous = m_bPrefsDirty;
    m_bPrefsDirty = dirty;
    m_bPrefsUserDirty = dirty;
    return previous;
}

// Takes ownership of info and deletes the set held before; null just drops it.
void COVModelPhysDef::SetRemoteProfileInfo(COVPropertySet* info) { m_pRemoteProfileInfo.reset(info); }

bool COVModelPhysDef::IsTrueValue(const std::string& text) const { return IsLocalString(text.c_str(), kMsgTrue) != 0; }

// --- System preferences and lists of values --------------------------------------------------------

namespace {

COVDataMgrState* State(COVObjectBase& errors, uint16_t& status) {
    COVDataMgrState* state = COVDataMgrState::GetState();
    status = state ? 0 : errors.Fail(OVMSG_DATAMGR_NOT_STARTED);
    return state;
}

}  // namespace

// The state's answer: its messages on failure, a clear error stack on success.
#define OV_FROM_STATE(call)                                   \
    uint16_t status = 0;                                      \
    COVDataMgrState* state = State(*this, status);            \
    if (!state) return status;                                \
    if ((status = state->call)) {                             \
        SetErrorMsg(status, nullptr, state);                  \
        return status;                                        \
    }                                                         \
    ClearErrorMsg();                                          \
    return 0

// OV_FROM_STATE declares locals and returns on every path, so it has to be the whole body of a
// method.
uint16_t COVModelPhysDef::GetSystemPreference(int number, int& value) { OV_FROM_STATE(GetSystemPreference(number, value)); }

uint16_t COVModelPhysDef::GetSystemPreference(int number, std::string& value) {
    OV_FROM_STATE(GetSystemPreference(number, value));
}

uint16_t COVModelPhysDef::GetLovNameVal(const std::string& code, const std::string& type, std::string& value) {
    OV_FROM_STATE(GetLovNameVal(this, code, type, value));
}

uint16_t COVModelPhysDef::GetLovValName(const std::string& value, const std::string& type, std::string& code) {
    OV_FROM_STATE(GetLovValName(this, value, type, code));
}

uint16_t COVModelPhysDef::GetTransCode(const std::string& value, const std::string& table, const std::string& type,
                                       std::string& code) {
    OV_FROM_STATE(GetTransCode(this, value, table, type, code));
}

uint16_t COVModelPhysDef::GetTransValue(const std::string& code, const std::string& table, const std::string& type,
                                        std::string& value) {
    OV_FROM_STATE(GetTransValue(this, code, table, type, value));
}

#undef OV_FROM_STATE

// With no state this returns 0 and leaves value, index and the session's messages untouched,
// unlike the lookups above.
int COVModelPhysDef::EnumLOVValues(int restart, const std::string& type, std::string& value, int& index) {
    COVDataMgrState* state = COVDataMgrState::GetState();
    return state ? state->EnumLovValues(this, restart, type, value, index) : 0;
}

uint16_t COVModelPhysDef::SetLOVLanguage(const char* language) {
    // Null or empty means the session's own language.
    const std::string wanted = language && *language ? language : m_strLanguage;
    // Tested before the thread mode, so asking again for the current language succeeds even in
    // multi-thread mode.
    if (wanted == m_strLovLanguage) return 0;
    // Other threads' sessions read the shared lists.
    if (IsMultiThreaded()) return Fail(kMsgMultiThreadLanguage);
    m_strLovLanguage = wanted;
    // Lists already cached belong to the previous language and must not be served under the new
    // one.
    if (COVDataMgrState* state = COVDataMgrState::GetState()) state->FlushLovMaps();
    return 0;
}

COVQueryLovSource* COVModelPhysDef::GetLovSource() {
    if (!m_pLovSource) m_pLovSource = std::make_unique<COVDataMgrLovSource>(this);
    return m_pLovSource.get();
}

// --- Regional settings -----------------------------------------------------------------------------

namespace {

// Null without a state, and also when its locale is not a COVDataMgrLocale. The callers then leave
// the property set as it was passed in.
COVDataMgrLocale* ProcessLocale() {
    COVDataMgrState* state = COVDataMgrState::GetState();
    return state ? dynamic_cast<COVDataMgrLocale*>(state->GetLocale()) : nullptr;
}

}  // namespace

void COVModelPhysDef::GetCurrencyData(COVPropertySet& set) {
    if (COVDataMgrLocale* locale = ProcessLocale()) locale->GetCurrencyData(set);
}

void COVModelPhysDef::GetExchangeRate(const char* from, const char* to, const COVDate& date, COVPropertySet& set) {
    if (COVDataMgrLocale* locale = ProcessLocale()) locale->GetExchangeRateData(from, to, date, set);
}

void COVModelPhysDef::GetFuncCurrCode(std::string& code) {
    // Cleared first, so the code comes back empty when there is no locale to ask.
    code.clear();
    if (COVDataMgrLocale* locale = ProcessLocale()) locale->GetFunctionalCurrency(code);
}

const std::string& COVModelPhysDef::GetLocaleProfile(uint16_t kind) { return COVDatum::GetLocale()->GetDefaultFormat(kind); }

void COVModelPhysDef::GetPhoneFormats(COVPropertySet& set) {
    if (COVDataMgrLocale* locale = ProcessLocale()) locale->GetPhoneFormats(set);
}

// --- File transfer ---------------------------------------------------------------------------------

bool COVModelPhysDef::ResolveTransferPath(const std::string& path, std::string& full) const {
    // Assigned again only after the last check, so each refusal leaves full empty.
    full.clear();
    // An embedded NUL is refused because fopen would see only the text before it, not the path
    // that was checked.
    if (path.empty() || ov::IsAbsolutePath(path) || path.find('\0') != std::string::npos) return false;
    // Backslashes count as separators for this test. Whole parts are compared: "a\..\b" is
    // refused, "a..b" passes.
    for (const std::string& part : ov::Split(ov::ReplaceAll(path, "\\", "/"), '/'))
        if (part == "..") return false;
    std::error_code error;
    // weakly_canonical accepts a path whose last parts do not exist yet, which PutFile needs for a
    // new file.
    const std::filesystem::path folder = std::filesystem::weakly_canonical(GetLogFolder(), error);
    if (error) return false;
    // Links resolved: a link inside the folder that leads out of it is refused as well.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(folder / path, error);
    if (error) return false;
    // The folder itself is no transfer target: "." passes the tests above and is stopped here.
    if (!ov::IsInsideFolder(resolved.string(), folder.string()) || resolved == folder) return false;
    full = resolved.string();
    return true;
}

int COVModelPhysDef::GetFile(const std::string& path, std::unique_ptr<char[]>& buffer, size_t& length, int& more,
                             int removeAtEnd) {
    buffer.reset();
    length = 0;
    more = 0;
    std::string full;
    if (!ResolveTransferPath(path, full)) return 0;
    // Each file keeps its own position, so reads of two files may interleave.
    auto position = m_mapFilePositions.find(full);
    const size_t offset = position == m_mapFilePositions.end() ? 0 : position->second;
    FilePtr file(std::fopen(full.c_str(), "rb"));
    if (!file) return 0;
    auto chunk = std::make_unique<char[]>(kFileChunk);
    if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) return 0;
    const size_t read = std::fread(chunk.get(), 1, kFileChunk, file.get());
    // After a read error the position is forgotten, so the next call starts at the beginning.
    if (std::ferror(file.get())) {
        m_mapFilePositions.erase(full);
        return 0;
    }
    // Closed before the removal below, since Windows does not remove a file that is open.
    file.reset();
    // Only a short read marks the end. A file of exactly kFileChunk bytes takes two calls: the
    // first returns it all with more = 1, the second succeeds with length 0 and more = 0, and only
    // then is the file removed if asked.
    if (read == kFileChunk) {
        more = 1;
        m_mapFilePositions[full] = offset + read;
    } else {
        m_mapFilePositions.erase(full);
        if (removeAtEnd) std::remove(full.c_str());
    }
    length = read;
    buffer = std::move(chunk);
    return 1;
}

int COVModelPhysDef::PutFile(const std::string& path, const char* data, size_t length, int continueFlag) {
    std::string full;
    if (!ResolveTransferPath(path, full)) return 0;
    // Appends only when the previous call wrote this same file with continueFlag set. Calls for
    // one path with flags 1, 1, 0 open it as "wb", "ab", "ab", and a fourth starts it anew.
    // Writing another file in between breaks the run.
    const bool append = full == m_strLastFileWritten;
    // Cleared before the open, so a failed write ends the run and the next call truncates.
    m_strLastFileWritten.clear();
    FilePtr file(std::fopen(full.c_str(), append ? "ab" : "wb"));
    if (!file) return 0;
    if (length && (std::fwrite(data, 1, length, file.get()) != length || std::fflush(file.get()) != 0)) return 0;
    // The close is checked because buffered data can still fail there; release keeps the deleter
    // from closing twice.
    if (std::fclose(file.release()) != 0) return 0;
    if (continueFlag) m_strLastFileWritten = full;
    return 1;
}

uint16_t COVModelPhysDef::CopyFile(const std::string& source, const std::string& destination) {
    std::string from, to;
    // Equal resolved paths are refused because opening the destination with "wb" would empty the
    // source before it is read.
    if (!ResolveTransferPath(source, from) || !ResolveTransferPath(destination, to) || from == to) return kFileError;
    FilePtr in(std::fopen(from.c_str(), "rb"));
    if (!in) return kFileError;
    FilePtr out(std::fopen(to.c_str(), "wb"));
    if (!out) return kFileError;
    char block[kCopyBlock];
    for (;;) {
        const size_t read = std::fread(block, 1, sizeof block, in.get());
        if (read && std::fwrite(block, 1, read, out.get()) != read) return kFileError;
        // A short block is the end or an error; ferror below tells which. 2048 bytes take three
        // reads: 1024, 1024 and 0.
        if (read < sizeof block) break;
    }
    if (std::ferror(in.get()) || std::fflush(out.get()) != 0) return kFileError;
    if (std::fclose(out.release()) != 0) return kFileError;
    return 0;
}

// --- Shared environment handle ---------------------------------------------------------------------

void COVModelPhysDef::RegisterODBCHEnv(void* handle) {
    m_hODBCEnv = handle;
    // The registering caller counts as the first user.
    m_nODBCEnvUsers = 1;
}

// Each call that returns 1 needs its own ReleaseODBCHEnv. The handle is filled in even when 0 is
// returned, so test the result.
int COVModelPhysDef::GetODBCHEnv(void*& handle) {
    handle = m_hODBCEnv;
    if (m_nODBCEnvUsers <= 0) return 0;
    ++m_nODBCEnvUsers;
    return 1;
}

void COVModelPhysDef::ReleaseODBCHEnv(int& last) {
    // Taken before the decrement. After a register and one GetODBCHEnv the count is 2: the first
    // release gives last = 0, the second last = 1, and a further one 0 with the count staying at
    // 0. Nothing is freed here; last tells the caller that no user remains.
    last = m_nODBCEnvUsers == 1 ? 1 : 0;
    if (m_nODBCEnvUsers > 0) --m_nODBCEnvUsers;
}

uint16_t COVModelPhysDef::GetNextFileName(std::string& out) {
    out.clear();
    if (!m_pSqlId) return Fail(OVMSG_SQLID_NOT_ALLOCATED);
    if (uint16_t status = m_pSqlId->GetNextFileName(out, "COVModelPhysDef::GetNextFileName")) {
        CopyErrorMsg(m_pSqlId.get());
        return status;
    }
    return 0;
}
