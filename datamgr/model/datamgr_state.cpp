/*
 * Builds and tears down the data manager's one process-wide state and serves what every session
 * shares through it. A use count under the library lock decides which init creates the state and
 * which exit deletes it; in between, GetState hands it out without a lock. Idle SQL objects go
 * back through PoolSqlObj and come out again, oldest first, through TakePooledSqlObj, which binds
 * them to the new caller's model. System preferences are read on first request through an
 * installed reader, so that reader has to be set before the first GetSystemPreference. Most locks
 * here do nothing until SetMultiThreaded has been called.
 */
#include "datamgr/model/datamgr_state.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "common/commonlib.h"
#include "common/locale.h"
#include "datamgr/model/cfg_values.h"
#include "datamgr/model/datamgr_locale.h"
#include "datamgr/model/lov_cache.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/cdf.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/sql_obj.h"
#include "platform/core/text.h"

namespace {

constexpr uint16_t kMsgSysPrefBusComp = 25723;
constexpr uint16_t kMsgPrefTxnLogging = 25724;
constexpr uint16_t kMsgPrefSqlStyle = 26457;
constexpr uint16_t kMsgPref0 = 26727;
constexpr uint16_t kNoSuchPreference = 0xFFFF;
constexpr size_t kPoolBuckets = 641;

// Goes from 0 to 1 in SetMultiThreaded and is never cleared, not even when the last exit deletes
// the state.
std::atomic<int> s_multiThread{0};

// The library lock and what it guards.
ov::CriticalSection& LibraryLock() {
    // A function-local static is constructed on first use, so the lock also works for a caller
    // that runs during static initialization.
    static ov::CriticalSection lock;
    return lock;
}
int16_t s_useCount = 0;
// Atomic because GetState reads it without the library lock, while init and exit change it under
// that lock.
std::atomic<COVDataMgrState*> s_state{nullptr};

COVDataMgrState::SystemPreferenceReader& Reader() {
    // Belongs to the process, not to the state: a reader can be installed before the first init
    // and stays installed after the last exit.
    static COVDataMgrState::SystemPreferenceReader reader;
    return reader;
}

// In multi-thread mode the calling thread's model, whose error objects take the messages of the
// shared objects; null otherwise.
COVModelPhysDef* ErrorModel() { return OVIsMultiThreaded() ? COVModelPhysDef::GetThreadModel() : nullptr; }
COVObjectBase* StoreErrorTarget() {
    COVModelPhysDef* model = ErrorModel();
    return model ? model->GetStoreErrorObj() : nullptr;
}
COVObjectBase* CdfErrorTarget() {
    COVModelPhysDef* model = ErrorModel();
    return model ? model->GetCdfErrorObj() : nullptr;
}

}  // namespace

// --- Multi-thread mode and conditional locks -------------------------------------------------------

int OVIsMultiThreaded() { return s_multiThread.load(); }

void LockIfMultiThreaded(ov::CriticalSection& cs, COVLockHolder& holder) {
    // A holder that already owns a lock is left alone, whichever section it came from, so one
    // holder serves one section at a time.
    if (!OVIsMultiThreaded() || holder) return;
    holder = std::make_unique<ov::UniqueLock>(cs);
}

void ReleaseLock(COVLockHolder& holder) { holder.reset(); }

// --- Library entries -------------------------------------------------------------------------------

int QRXUtilDLLInit(const char* language) {
    // Taken in single-thread mode too, since init and exit can run before the mode is chosen.
    ov::Lock lock(LibraryLock());
    // The old count decides: 0 goes on to create the state, while 1 becomes 2 and returns at once.
    if (s_useCount++ != 0) return 0;
    if (int16_t status = QRXCommonDLLInit(language)) {
        // A failed first init leaves nothing behind, so the next init tries again.
        --s_useCount;
        // Going through uint16_t keeps the high bits clear: a status of -1 comes back as 65535,
        // not as a negative int.
        return static_cast<uint16_t>(status);
    }
    // The pointer is stored only after the constructor has finished, so GetState yields either
    // null or a complete state.
    s_state.store(new COVDataMgrState());
    return 0;
}

void QRXUtilDLLExit() {
    ov::Lock lock(LibraryLock());
    // An exit without a matching init is ignored, which keeps the count from going negative.
    if (s_useCount <= 0) return;
    if (--s_useCount != 0) return;
    // The pointer is swapped out before the delete, so GetState already returns null while the
    // destructor runs. The common library goes last, the reverse of init.
    delete s_state.exchange(nullptr);
    QRXCommonDLLExit();
}

// --- The state -------------------------------------------------------------------------------------

COVDataMgrState::COVDataMgrState() {
    // The regional settings first: the values of everything made later format through them.
    m_pLocale = std::make_unique<COVDataMgrLocale>();
    g_pLocale = m_pLocale.get();
    m_pDefStore = std::make_unique<COVDefStore>();
    // The cache is given a plain pointer to the store, so the store must be created before it and
    // destroyed after it.
    m_pLovCache = std::make_unique<COVLovCache>(m_pDefStore.get());
    m_pool.reserve(kPoolBuckets);
    COVDefStore::SetMTErrorObjHook(&StoreErrorTarget);
    COVCdf::SetMTErrorObjHook(&CdfErrorTarget);
}

COVDataMgrState::~COVDataMgrState() {
    // Teardown runs from users to what they use: the lists are flushed while the cache still
    // exists, pooled objects and the cache go before the store, and the locale goes last.
    FlushLovMaps();
    m_mapBCLocks.clear();
    m_pool.clear();
    m_pLovCache.reset();
    m_pDefStore.reset();
    // Cleared only if it still points to this state's locale, so a locale published by someone
    // else stays in place.
    if (g_pLocale == m_pLocale.get()) g_pLocale = nullptr;
    m_pLocale.reset();
    COVDefStore::SetMTErrorObjHook(nullptr);
    COVCdf::SetMTErrorObjHook(nullptr);
}

COVDataMgrState* COVDataMgrState::GetState() { return s_state.load(); }

int16_t COVDataMgrState::GetUseCount() {
    ov::Lock lock(LibraryLock());
    return s_useCount;
}

void COVDataMgrState::SetSystemPreferenceReader(SystemPreferenceReader reader) { Reader() = std::move(reader); }

void COVDataMgrState::SetSystemPreferenceReaderIfNone(SystemPreferenceReader reader) {
    if (!Reader()) Reader() = std::move(reader);
}

int COVDataMgrState::GetMTErrorObj(COVObjectBase*& target) {
    COVModelPhysDef* model = ErrorModel();
    // Single-thread mode and a thread without a model both end here, with target untouched.
    if (!model) return 0;
    target = model->GetStateErrorObj();
    return 1;
}

uint16_t COVDataMgrState::Load(const COVProductConfig& config, const COVDataSource* dataSource,
                               const std::string& cdfFileName) {
    COVMTLock lock(m_loadLock);
    if (uint16_t status = m_pDefStore->Load(config, dataSource, cdfFileName)) {
        SetErrorMsg(status, nullptr, m_pDefStore.get());
        return status;
    }
    ClearErrorMsg();
    return 0;
}

// --- Pool --------------------------------------------------------------------------------------------

COVDataMgrState::SqlObjList* COVDataMgrState::FindPoolList(const std::string& busCompName, bool create) {
    // Even a look-up takes the pool lock: another thread may be adding a list, which changes the
    // hash table under an unlocked reader.
    COVMTLock lock(m_poolLock);
    auto it = m_pool.find(busCompName);
    if (it != m_pool.end()) return it->second.get();
    if (!create) return nullptr;
    return m_pool.emplace(busCompName, std::make_unique<SqlObjList>()).first->second.get();
}

void COVDataMgrState::PoolSqlObj(COVSqlObj* sqlObj) {
    if (!sqlObj) return;
    // Ownership is taken before anything else, so the object is freed if a later step throws.
    std::unique_ptr<COVSqlObj> owned(sqlObj);
    const std::string name = owned->GetBusCompName();
    SqlObjList* list = FindPoolList(name, true);
    COVLockHolder holder;
    LockBC(name, holder);
    list->push_back(std::move(owned));
}

int COVDataMgrState::TakePooledSqlObj(const std::string& busCompName, COVSqlObj*& sqlObj, COVModelPhysDef* model,
                                      uint16_t& status) {
    sqlObj = nullptr;
    status = 0;
    SqlObjList* list = FindPoolList(busCompName, false);
    if (!list) return 0;
    std::unique_ptr<COVSqlObj> taken;
    {
        COVLockHolder holder;
        LockBC(busCompName, holder);
        // A list stays in the pool after its last object is taken, so an empty list means the same
        // as no list.
        if (list->empty()) return 0;
        taken = std::move(list->front());
        list->pop_front();
    }
    // Out of the list, the object is this caller's alone: binding it needs no pool lock.
    status = taken->Init(model);
    // Owner search is set up only when Init succeeded. On either failure the object is still
    // released to the caller and 1 returned, so the caller must check status as well.
    if (!status) status = taken->InitOwnerSearch();
    sqlObj = taken.release();
    return 1;
}

void COVDataMgrState::EmptyPool() {
    COVMTLock lock(m_poolLock);
    m_pool.clear();
}

size_t COVDataMgrState::GetNumPooled(const std::string& busCompName) {
    SqlObjList* list = FindPoolList(busCompName, false);
    if (!list) return 0;
    COVLockHolder holder;
    LockBC(busCompName, holder);
    return list->size();
}

void COVDataMgrState::LockBC(const std::string& busCompName, COVLockHolder& holder) {
    if (!OVIsMultiThreaded()) return;
    ov::CriticalSection* cs = nullptr;
    {
        // Held only to find or create the entry. Waiting for a busy business component under it
        // would stall threads that want a different one.
        COVMTLock lock(m_bcLockMapLock);
        std::unique_ptr<ov::CriticalSection>& entry = m_mapBCLocks[busCompName];
        if (!entry) entry = std::make_unique<ov::CriticalSection>();
        // The section lives on the heap, so the pointer stays good when the map grows after the
        // map lock is released.
        cs = entry.get();
    }
    LockIfMultiThreaded(*cs, holder);
}

void COVDataMgrState::SetMultiThreaded() {
    if (s_multiThread.exchange(1)) return;
    // The mode is already on here, so another thread may be adding an entry through LockBC while
    // reserve rebuilds the table.
    ov::Lock lock(m_bcLockMapLock);
    m_mapBCLocks.reserve(kPoolBuckets);
}

// --- System preferences ----------------------------------------------------------------------------

uint16_t COVDataMgrState::LoadSystemPreferences() {
    if (m_bPrefsLoaded) return 0;
    COVMTLock lock(m_sysPrefLock);
    // Checked again because another thread may have finished the read while this one waited for
    // the lock.
    if (m_bPrefsLoaded) return 0;
    const SystemPreferenceReader& reader = Reader();
    if (!reader) return Fail(OVMSG_NO_SYSPREF_READER, {GetLocalString(kMsgSysPrefBusComp)});
    COVObjectBase* failing = nullptr;
    uint16_t status = reader(
        COVModelPhysDef::GetThreadModel(),
        [this](const std::string& name, const std::string& value) { ApplySystemPreference(name, value); }, failing);
    if (status) {
        // The flag stays clear, so the next call reads the table again.
        SetErrorMsg(status, nullptr, failing);
        return status;
    }
    // Set last: a thread that sees the flag and skips the lock must find the values already
    // written.
    m_bPrefsLoaded = 1;
    return 0;
}

void COVDataMgrState::ApplySystemPreference(const std::string& name, const std::string& value) {
    if (IsLocalString(name.c_str(), kMsgPrefTxnLogging)) {
        // Any value other than the localized true text counts as 0.
        m_pref4 = IsLocalString(value.c_str(), kMsgTrue) ? 1 : 0;
    } else if (IsLocalString(name.c_str(), kMsgPrefSqlStyle)) {
        // An unknown style name leaves the previous style in place.
        ParseSqlStyleName(value.c_str(), m_serverSqlStyle);
    } else if (IsLocalString(name.c_str(), kMsgPref0)) {
        m_pref0 = IsLocalString(value.c_str(), kMsgTrue) ? 1 : 0;
    } else if (ov::EqualsNoCase(name, "Local DB Hint Value")) {
        if (value == "0") {
            m_localDbHint.clear();
        } else if (int hint = OVCfgAtoi(value); hint >= 1 && hint <= 100) {
            // The hint is written into statements: keep the number, never the stored text.
            m_localDbHint = std::to_string(hint);
        }
    } else if (ov::EqualsNoCase(name, "Security:PasswordLength")) {
        m_passwordLength = OVCfgAtoi(value);
    }
}

uint16_t COVDataMgrState::GetSystemPreference(int number, int& value) {
    if (uint16_t status = LoadSystemPreferences()) return status;
    switch (number) {
        case kSysPrefIntPref0: value = m_pref0; break;
        case kSysPrefServerSqlStyle: value = m_serverSqlStyle; break;
        case kSysPrefPasswordLength: value = m_passwordLength; break;
        case kSysPrefTxnLogging: value = m_pref4; break;
        // Also reached by kSysPrefLocalDbHint, whose value is text and comes from the other
        // overload; value is left unchanged.
        default: return Fail(kNoSuchPreference);
    }
    ClearErrorMsg();
    return 0;
}

uint16_t COVDataMgrState::GetSystemPreference(int number, std::string& value) {
    if (uint16_t status = LoadSystemPreferences()) return status;
    if (number != kSysPrefLocalDbHint) return Fail(kNoSuchPreference);
    value = m_localDbHint;
    ClearErrorMsg();
    return 0;
}

// Drops only the flag. The values stay until the next GetSystemPreference reads the table and
// overwrites them.
void COVDataMgrState::ResetSystemPreferences() { m_bPrefsLoaded = 0; }

int COVDataMgrState::ParseSqlStyleName(const char* name, uint16_t& style) {
    // The order of the comparisons is the order in which the names are tried.
    struct Style { uint16_t text; uint16_t code; };
    // Pairs a text number with its style code, and the codes do not follow the table order: a name
    // matching text 26825 fails the first two comparisons, then sets style to 5.
    static constexpr Style kStyles[] = {{26828, 1}, {26827, 2}, {26825, 5}, {26826, 3}, {26824, 4}};
    if (!name) return 0;
    for (const Style& s : kStyles) {
        if (OVCfgIsWord(name, s.text)) {
            style = s.code;
            return 1;
        }
    }
    return 0;
}
