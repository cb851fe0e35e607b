// The data manager's library entries and its one process-wide state, shared by every session:
// the regional settings (published as g_pLocale), the definitions store, the list-of-values cache, the pool of idle SQL
// objects by business-component name, the per-business-component locks, the system preferences
// and the multi-thread switch. The first QRXUtilDLLInit creates the state, the last
// QRXUtilDLLExit deletes it.
//
// Locks are taken only in multi-thread mode. Lock order: the pool lock and the lock-map lock are
// released before a per-business-component lock is taken; the system-preference lock is held
// while its query runs, and nothing takes it while holding another of these locks.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "datamgr/model/mt_lock.h"
#include "datamgr/repository/ov_object.h"

class COVDataSource;
class COVDefStore;
class COVLocale;
class COVLovCache;
class COVModelPhysDef;
class COVProductConfig;
class COVSqlObj;

// Messages of the state.
inline constexpr uint16_t OVMSG_NO_SYSPREF_READER = 27952;
inline constexpr uint16_t OVMSG_DATAMGR_NOT_STARTED = 27953;

extern "C" {
// The low 16 bits are the status: the common library's init status on the first call, 0 on later
// calls. A failed first call leaves the use count at 0.
int QRXUtilDLLInit(const char* language);
void QRXUtilDLLExit();
}

// Numbers of the system preferences.
inline constexpr int kSysPrefIntPref0 = 0;       // int: the boolean preference of text 26727
inline constexpr int kSysPrefLocalDbHint = 1;    // text: "Local DB Hint Value"
inline constexpr int kSysPrefServerSqlStyle = 2; // int: the style named by the preference of text 26457
inline constexpr int kSysPrefPasswordLength = 3; // int: "Security:PasswordLength"
inline constexpr int kSysPrefTxnLogging = 4;     // int: the boolean preference of text 25724

class COVDataMgrState : public COVObject {
public:
    // Reads the system-preference table for a session: runs the query of the business component
    // named by text 25723 (Execute (0, 0, 1), Home) and hands each row's name (field of text
    // 25935) and value (field of text 26033) to row, in query order. 0 after the last row, or the
    // failing status with failing set to the object whose messages explain it. Installed by the
    // layer that reads business components through SQL objects.
    using SystemPreferenceRow = std::function<void(const std::string& name, const std::string& value)>;
    using SystemPreferenceReader =
        std::function<uint16_t(COVModelPhysDef* model, const SystemPreferenceRow& row, COVObjectBase*& failing)>;
    static void SetSystemPreferenceReader(SystemPreferenceReader reader);
    // Installs reader unless one is installed already.
    static void SetSystemPreferenceReaderIfNone(SystemPreferenceReader reader);

    COVDataMgrState();
    ~COVDataMgrState() override;
    COVDataMgrState(const COVDataMgrState&) = delete;
    COVDataMgrState& operator=(const COVDataMgrState&) = delete;

    // The state between the first init and the last exit; null otherwise.
    static COVDataMgrState* GetState();
    // Number of QRXUtilDLLInit calls not yet matched by QRXUtilDLLExit.
    static int16_t GetUseCount();

    // In multi-thread mode, the error object of the calling thread's model for the state.
    int GetMTErrorObj(COVObjectBase*& target) override;

    // Loads the repository for this configuration, data source and file (under the load lock);
    // the store's status with its messages.
    uint16_t Load(const COVProductConfig& config, const COVDataSource* dataSource, const std::string& cdfFileName);
    COVDefStore* GetDefStore() const { return m_pDefStore.get(); }
    // The regional-settings slot (empty until the regional settings fill it).
    COVLocale* GetLocale() const { return m_pLocale.get(); }

    // --- Pool of idle SQL objects ------------------------------------------------------------
    // Takes the object: appended to its business component's list (the key is the name of its
    // business-component definition).
    void PoolSqlObj(COVSqlObj* sqlObj);
    // 1 when an object of that business component was taken (the oldest one), bound to model
    // with Init and InitOwnerSearch; status is 0, or the failure of that binding, with the
    // object's messages on its own error stack (the caller then owns and destroys it, as after a
    // failed construction). 0 with status 0 when none is pooled.
    int TakePooledSqlObj(const std::string& busCompName, COVSqlObj*& sqlObj, COVModelPhysDef* model, uint16_t& status);
    // Deletes every pooled object (before a connector library that made them is freed).
    void EmptyPool();
    // Number of pooled objects of that business component.
    size_t GetNumPooled(const std::string& busCompName);

    // In multi-thread mode locks the business component's own lock into holder.
    void LockBC(const std::string& busCompName, COVLockHolder& holder);
    // Switches multi-thread mode on, once.
    void SetMultiThreaded();

    // --- System preferences ------------------------------------------------------------------
    // The preference by number (see kSysPref...); 0xFFFF for a number without a value of that
    // kind. The table is read on first use; a failed read is returned with its messages and
    // repeated on the next call.
    uint16_t GetSystemPreference(int number, int& value);
    uint16_t GetSystemPreference(int number, std::string& value);
    void ResetSystemPreferences();
    // Sets style (1 to 5) when name is one of the localized SQL style names and returns true;
    // an unknown or empty name returns false and leaves style as it was.
    static int ParseSqlStyleName(const char* name, uint16_t& style);

    // --- Lists of values (datamgr_state_lov.cpp) --------------------------------------------------
    // Run with the calling session, whose list-of-values language filters the cached lists. The
    // display value of a code of the list of type (empty when none): the session language's
    // list first, then, while that list is empty, the rows of every language; codes are found
    // without regard to case. Failures come with their messages on the state.
    uint16_t GetLovNameVal(COVModelPhysDef* model, const std::string& code, const std::string& type,
                           std::string& value);
    // The mirror: the code of a display value.
    uint16_t GetLovValName(COVModelPhysDef* model, const std::string& value, const std::string& type,
                           std::string& code);
    // Steps through the display values of type in order (restart sets index to 0, else it goes up
    // by one); false past the end or when the list cannot be read.
    int EnumLovValues(COVModelPhysDef* model, int restart, const std::string& type, std::string& value, int& index);
    // The code of a display value and the display value of a code through the list of a
    // translation table.
    uint16_t GetTransCode(COVModelPhysDef* model, const std::string& value, const std::string& table,
                          const std::string& type, std::string& code);
    uint16_t GetTransValue(COVModelPhysDef* model, const std::string& code, const std::string& table,
                           const std::string& type, std::string& value);
    COVLovCache* GetLovCache() const { return m_pLovCache.get(); }
    // Empties the lists of every language and flushes the list-of-values cache.
    void FlushLovMaps();

private:
    using SqlObjList = std::deque<std::unique_ptr<COVSqlObj>>;

    uint16_t LoadSystemPreferences();
    void ApplySystemPreference(const std::string& name, const std::string& value);
    // The pool list of a business component, created when create is set; null otherwise.
    SqlObjList* FindPoolList(const std::string& busCompName, bool create);

    int m_pref0 = 1;
    int m_pref4 = 1;
    std::atomic<int> m_bPrefsLoaded{0};
    std::string m_localDbHint = "1";
    int m_passwordLength = 0;
    std::unique_ptr<COVLocale> m_pLocale;
    std::unique_ptr<COVDefStore> m_pDefStore;
    // The lists of values, of the session language and of every language (the latter for codes
    // the language's list lacks).
    std::unique_ptr<COVLovCache> m_pLovCache;
    std::unordered_map<std::string, std::unique_ptr<ov::CriticalSection>> m_mapBCLocks;
    std::unordered_map<std::string, std::unique_ptr<SqlObjList>> m_pool;
    uint16_t m_serverSqlStyle = 0;
    ov::CriticalSection m_loadLock;
    ov::CriticalSection m_bcLockMapLock;
    ov::CriticalSection m_poolLock;
    ov::CriticalSection m_sysPrefLock;
};
