/*
 * Reads the settings of one data source, binds its connector library and obtains SQL objects and
 * the logon entry from it. Load has to come before Init, which takes the library name and the
 * non-SQL switch from the settings, and CreateSqlObj and GetSqlObjLogonEntry need the library that
 * Init bound. The result of the connector's init entry is kept in m_initStatus and
 * m_initParameters, so later calls repeat a failure without entering the connector again.
 */
#include "datamgr/model/data_source.h"

#include <optional>
#include <type_traits>

#include "common/commonlib.h"
#include "datamgr/model/cfg_values.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_msgs.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/sql/sql_obj.h"
#include "platform/core/library.h"
#include "platform/core/profile.h"
#include "platform/core/text.h"

namespace {

constexpr uint16_t kMsgNotSql = 27337;
constexpr uint16_t kMsgNoSection = 27340;

}  // namespace

COVDataSource::COVDataSource() = default;

COVDataSource::~COVDataSource() {
    // Idle objects may need the connector's code for their destruction, so the pool is emptied
    // while the library is still loaded.
    if (COVDataMgrState* state = COVDataMgrState::GetState()) state->EmptyPool();
    if (!m_hLibrary) return;
    if (auto exitEntry = m_hLibrary->EntryAs<QRXSqlDLLExitProc>(kQRXSqlDLLExitEntry)) exitEntry();
    m_hLibrary.reset();
}

int COVDataSource::GetMTErrorObj(COVObjectBase*& target) {
    // In multi-thread mode the messages go to an object of the calling thread's own model, so
    // threads sharing this data source do not overwrite each other's. On 0 target is left as it
    // was.
    if (!OVIsMultiThreaded()) return 0;
    COVModelPhysDef* model = COVModelPhysDef::GetThreadModel();
    if (!model) return 0;
    target = model->GetDataSourceErrorObj(m_name);
    return 1;
}

uint16_t COVDataSource::Load(const char* section, const char* fileName) {
    std::string error;
    std::optional<ov::Profile> profile = ov::Profile::Open(fileName ? fileName : "", error);
    if (!profile) {
        // Set here as well, because the overload that otherwise sets the name is not reached.
        m_name = section ? section : "";
        return Fail(kMsgCfgUnreadable, {fileName ? fileName : ""});
    }
    return Load(section, *profile);
}

uint16_t COVDataSource::Load(const char* section, const ov::Profile& profile) {
    m_name = section ? section : "";
    if (profile.Keys(m_name).empty()) return Fail(kMsgNoSection, {m_name});

    auto get = [&](const char* key) { return profile.Get(m_name, key, {}, kValueChars); };
    // "when not empty" settings keep their initial value for an absent or empty key.
    auto switchIfSet = [&](const char* key, int& member) {
        std::string v = get(key);
        // Any text other than the localized word switches off, whatever the initial value:
        // CaseInsensitive starts at 1 and becomes 0 for a value that is not that word.
        if (!v.empty()) member = OVCfgIsWord(v, kMsgTrue) ? 1 : 0;
    };
    auto intIfSet = [&](const char* key, auto& member) {
        std::string v = get(key);
        // The cast follows the member's own type, so one lambda serves the int and the int16_t
        // settings. A non-empty value without leading digits gives 0, not the initial value.
        if (!v.empty()) member = static_cast<std::remove_reference_t<decltype(member)>>(OVCfgAtoi(v));
    };

    switchIfSet("CaseInsensitive", m_bCaseInsensitive);
    // Unlike the switches read with switchIfSet, this one is assigned in every case, so an absent
    // key means 0.
    m_bDocked = OVCfgIsWord(get("Docked"), kMsgTrue) ? 1 : 0;
    switchIfSet("Hidden", m_bHidden);
    switchIfSet("InsUpdAllCols", m_bInsUpdAllCols);
    m_bIntegratedSecurity = OVCfgIsWord(get("IntegratedSecurity"), kMsgTrue) ? 1 : 0;
    switchIfSet("NonSQL", m_bNonSQL);
    intIfSet("InsensitivityFactor", m_insensitivityFactor);
    if (std::string v = get("Caption"); !v.empty()) m_caption = v;
    m_connectString = get("ConnectString");
    m_dockedDBFilename = get("DockedDBFilename");
    m_dllName = get("DLL");
    intIfSet("DockTxnsPerCommit", m_dockTxnsPerCommit);
    m_enterpriseServer = get("EnterpriseServer");
    m_primaryEnterprise = get("PrimaryEnterprise");
    m_extensionType = get("ExtensionType");
    m_gatewayAddress = get("GatewayAddress");
    m_internetConnectString = get("InternetConnectString");
    intIfSet("MaxCachedCursors", m_maxCachedCursors);
    intIfSet("MaxCachedDataSets", m_maxCachedDataSets);
    intIfSet("MaxConnections", m_maxConnections);
    intIfSet("MaxCursorSize", m_maxCursorSize);
    intIfSet("MaxFetchArraySize", m_maxFetchArraySize);
    intIfSet("NetworkPacketSize", m_networkPacketSize);
    m_olapDLL = get("OLAPDLL");
    m_olapServer = get("OLAPServer");
    intIfSet("PrefetchSize", m_prefetchSize);
    intIfSet("ReverseFillThreshold", m_reverseFillThreshold);
    m_requestServer = get("RequestServer");
    m_requestComponent = get("RequestComponent");
    m_dockConnString = get("DockConnString");
    m_fileSystem = get("FileSystem");
    // The style must be known before TableOwner is read, as it decides the case of the owner name
    // below.
    COVDataMgrState::ParseSqlStyleName(get("SqlStyle").c_str(), m_sqlStyle);
    m_searchStyle = get("SearchStyle");
    m_searchConnectString = get("SearchConnectString");
    m_searchDLL = get("SearchDLL");
    m_searchDefName = get("SearchDefName");
    m_searchCheckStatus = get("SearchCheckStatus");
    m_searchCharacterSet = get("SearchCharacterSet");
    m_searchTermGenerator = get("SearchTermGenerator");
    m_searchThesaurus = get("SearchThesaurus");
    m_searchDisableViewer = get("SearchDisableViewer");
    m_tableOwner = get("TableOwner");
    // The databases of these styles keep unquoted owner names in one case.
    if (m_sqlStyle == 3) m_tableOwner = ov::ToUpper(m_tableOwner);
    if (m_sqlStyle == 4) m_tableOwner = ov::ToLower(m_tableOwner);

    // Done after both switches were read, so that NonSQL wins over a Hidden key that says
    // otherwise.
    if (m_bNonSQL) m_bHidden = 1;
    return 0;
}

uint16_t COVDataSource::Init() {
    if (m_bNonSQL) return 0;
    if (m_hLibrary) return m_initStatus ? Fail(m_initStatus, m_initParameters) : 0;

    std::string why;
    // Loaded into a local first: after a failure m_hLibrary stays null, and a later Init tries to
    // load again.
    std::unique_ptr<ov::Library> library = QRXLoadLibrary(m_dllName.c_str(), &why);
    if (!library) return Fail(kMsgConnectorUnusable, {m_dllName, why});
    m_hLibrary = std::move(library);

    auto init = m_hLibrary->EntryAs<QRXSqlDLLInitProc>(kQRXSqlDLLInitEntry);
    // The library stays bound even without the entry, so the failure recorded here is what later
    // calls report.
    if (!init) {
        m_initStatus = kMsgConnectorUnusable;
        m_initParameters = {m_dllName, std::string("it has no entry ") + kQRXSqlDLLInitEntry};
    } else {
        // Only the low 16 bits count: a result of 0x10005 becomes status 5, and 0x10000 is a
        // success.
        m_initStatus = static_cast<uint16_t>(static_cast<unsigned>(init()) & 0xFFFFu);
        m_initParameters.clear();
    }
    return m_initStatus ? Fail(m_initStatus, m_initParameters) : 0;
}

uint16_t COVDataSource::CreateSqlObj(COVSqlBCDef* definition, COVModelPhysDef* model, COVSqlObj*& sqlObj) {
    // Cleared before the checks, so that an early failure does not leave the caller with an old
    // pointer.
    sqlObj = nullptr;
    if (m_bNonSQL) return Fail(kMsgNotSql);
    if (!m_hLibrary) return Fail(kMsgConnectorUnusable, {m_dllName, "it is not loaded"});
    // A connector that did not initialise is not asked for anything.
    if (m_initStatus) return Fail(m_initStatus, m_initParameters);
    auto create = m_hLibrary->EntryAs<QRXCreateSqlObjProc>(kQRXCreateSqlObjEntry);
    if (!create) return Fail(kMsgConnectorUnusable, {m_dllName, std::string("it has no entry ") + kQRXCreateSqlObjEntry});

    uint16_t status = create(definition, model, sqlObj);
    if (status == 0) return 0;
    // The connector's own messages explain its status; older messages of ours would not.
    ClearErrorMsg();
    SetErrorMsg(status, nullptr, sqlObj);
    return status;
}

QRXSqlObjLogonProc COVDataSource::GetSqlObjLogonEntry() const {
    // No message is set on this path; the null pointer is all that tells the caller.
    if (!m_hLibrary || m_initStatus) return nullptr;
    return m_hLibrary->EntryAs<QRXSqlObjLogonProc>(kQRXSqlObjLogonEntry);
}
