// The session's logon: the logon loop with its callback, the user's employee record and positions
// read after it, disconnection, the definitions gateway, and the readers that reach the database
// through the calling thread's session (the definitions' data sources, the system preferences).
#include <algorithm>
#include <memory>

#include "common/locale.h"
#include "common/string_utils.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_msgs.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/mt_lock.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/cdf.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "platform/core/console.h"
#include "platform/core/text.h"

namespace {

constexpr uint16_t kMsgNoEmployee = 27166;
constexpr uint16_t kMsgLogonCancelled = 27329;
// The one status for which LogonDataSource asks the callback again. Other failures end its loop at
// once.
constexpr uint16_t kMsgLogonRefused = 27422;
constexpr uint16_t kMsgNoLogonCallback = 27435;
// Returned by DisConnect as a bare status, with no message set on the model.
constexpr uint16_t kMsgMultiThreaded = 0xFFFF;
// Counts the first try as well. With a login name already stored the callback is asked at most
// twice, without one at most three times.
constexpr int kLogonAttempts = 3;

// Names of the business components and fields of the logon.
constexpr uint16_t kStrIdBusComp = 25369;
// These numbers are resolved through GetLocalString where they are used, so the code compares and
// searches with the localized names and holds no copy of them.
constexpr uint16_t kStrLoginBusComp = 25391;
constexpr uint16_t kStrEmployeeBusComp = 25364;
constexpr uint16_t kStrCurrencyField = 25645;
constexpr uint16_t kStrEmployeeIdField = 25874;
constexpr uint16_t kStrPrimaryPositionField = 25892;
constexpr uint16_t kStrLoginNameField = 25924;
constexpr uint16_t kStrPositionField = 25965;
constexpr uint16_t kStrPositionIdField = 25966;
constexpr uint16_t kStrCurrentPositionField = 25974;
// The languages by code, and the operator of the look-up.
constexpr uint16_t kStrLanguageBusComp = 25373;
constexpr uint16_t kStrLanguageCodeField = 25896;
// Put in front of the language literal to form the search text in GetLanguageId.
constexpr uint16_t kStrLanguageMatch = 26231;
constexpr uint16_t kMsgNoLanguage = 27402;
// The repositories by name.
constexpr uint16_t kStrRepositoryBusComp = 25412;
constexpr uint16_t kStrRepositoryNameField = 25935;
constexpr uint16_t kMsgNoRepository = 27496;  // %1 repository name
// The system-preference table and its fields.
constexpr uint16_t kStrSysPrefBusComp = 25723;
// The same string number as kStrRepositoryNameField: both components call this field by one name.
constexpr uint16_t kStrSysPrefName = 25935;
constexpr uint16_t kStrSysPrefValue = 26033;

// Gives an SQL object back when the scope ends.
struct SqlObjHolder {
    // Passed by reference to CreateSqlObj, which fills it. It stays null when the creation fails,
    // and the destructor then has nothing to give back.
    COVSqlObj* obj = nullptr;
    SqlObjHolder() = default;
    // A copy would release the same object a second time.
    SqlObjHolder(const SqlObjHolder&) = delete;
    SqlObjHolder& operator=(const SqlObjHolder&) = delete;
    ~SqlObjHolder() {
        if (obj) obj->Release();
    }
};

// The rows of an executed SQL object, fetched completely into its row cache.
class Rows {
public:
    // Fetch has to succeed before Value is called, as Value uses the row list without checking
    // that it exists. Count can be asked earlier and gives 0.
    explicit Rows(COVSqlObj& obj) : m_obj(obj) {}
    uint16_t Fetch() {
        int complete = 0;
        return m_obj.FillList(-1, complete);
    }
    int Count() const { return m_obj.m_pDataList ? m_obj.m_pDataList->GetNumRows() : 0; }
    // The field's value in the row (counted from 0).
    uint16_t Value(int row, const std::string& fieldName, std::string& value) {
        value.clear();
        COVSqlField* field = nullptr;
        if (uint16_t status = m_obj.GetSqlField(fieldName, field)) return status;
        COVDataList* list = m_obj.m_pDataList;
        // The list has one current row, which each call moves, so values can be read in any order
        // of rows and fields.
        if (uint16_t status = list->SetCurrentRowIndex(row)) {
            // The list's messages are moved up to the SQL object, because the callers of this
            // class report failures from that object.
            m_obj.SetErrorMsg(status, nullptr, list);
            return status;
        }
        if (uint16_t status = list->GetDataValue(field->m_nColumn, value)) {
            m_obj.SetErrorMsg(status, nullptr, list);
            return status;
        }
        return 0;
    }

private:
    COVSqlObj& m_obj;
};

// Null until the process state exists. Callers turn this into OVMSG_DATAMGR_NOT_STARTED or into a
// plain "not found".
COVDefStore* Store() {
    COVDataMgrState* state = COVDataMgrState::GetState();
    return state ? state->GetDefStore() : nullptr;
}

// The system-preference rows through the calling thread's session.
uint16_t ReadSystemPreferences(COVModelPhysDef* model, const COVDataMgrState::SystemPreferenceRow& row,
                               COVObjectBase*& failing) {
    // Tells the caller which object holds the messages. It stays null without a session, when the
    // status is all there is, and is the model for any later failure.
    failing = nullptr;
    if (!model) return OVMSG_NO_SYSPREF_READER;
    failing = model;
    COVSqlBCDef* def = nullptr;
    // Asking for the definition also logs on to its data source when needed, so reading the
    // preferences can lead to a logon.
    if (uint16_t status = model->GetSqlBCDef(model->GetLocalString(kStrSysPrefBusComp), def, 1, 0)) return status;
    SqlObjHolder holder;
    if (uint16_t status = model->CreateSqlObj(def, holder.obj)) return status;
    COVSqlObj& obj = *holder.obj;
    const std::string name = model->GetLocalString(kStrSysPrefName);
    const std::string value = model->GetLocalString(kStrSysPrefValue);
    // All fields are switched off and just the two needed ones switched on again, so the query
    // does not fetch columns that nobody reads.
    obj.DeactivateFields(0);
    // From here each step runs only while status is 0, so the first failure skips the rest and
    // reaches the copying of messages at the end.
    uint16_t status = obj.ActivateField(name, 0);
    if (!status) status = obj.ActivateField(value, 0);
    if (!status) status = obj.Execute(0, 0, 1);
    Rows rows(obj);
    if (!status) status = rows.Fetch();
    for (int i = 0; !status && i < rows.Count(); ++i) {
        std::string n;
        std::string v;
        status = rows.Value(i, name, n);
        if (!status) status = rows.Value(i, value, v);
        // Rows are handed on one at a time. If a later row fails, the caller has already received
        // the earlier ones.
        if (!status) row(n, v);
    }
    // The object goes back to the pool before the caller reads the messages.
    if (status) model->SetErrorMsg(status, nullptr, &obj);
    return status;
}

}  // namespace

// Both readers are registered for the whole process and hold no session. The finder looks up the
// thread's model when it is called, and the preference reader is given its model, so it does not
// matter which session registered them.
void COVModelPhysDef::InstallSessionReaders() {
    COVDataMgrState::SetSystemPreferenceReaderIfNone(ReadSystemPreferences);
    COVSqlBCDef::SetDataSourceFinderIfNone([](const std::string& name) -> const COVDataSource* {
        COVModelPhysDef* model = GetThreadModel();
        COVDataSource* source = nullptr;
        // Null stands both for a thread without a session and for a source that could not be
        // found.
        if (!model || model->GetDataSource(name, source)) return nullptr;
        return source;
    });
}

// Takes the data source's name from the product configuration. Without a configuration the name is
// empty and the same "no data source" message is given.
uint16_t COVModelPhysDef::SetupDataSource() {
    COVDataSource* source = nullptr;
    const std::string name = m_pProductConfig ? m_pProductConfig->m_dataSourceName : std::string();
    if (!m_pProductConfig || !m_pProductConfig->LookupDataSource(name.c_str(), source))
        return Fail(kMsgNoDataSource, {name});
    // Set before Init runs, so after a failed Init the member still points at the source. Go by
    // the status and not by the pointer.
    m_pDataSource = source;
    if (uint16_t status = source->Init()) {
        SetErrorMsg(status, nullptr, source);
        return status;
    }
    ClearErrorMsg();
    return 0;
}

// LogonDataSource calls this before it wipes or replaces m_strPassword, so that connections
// already open do not depend on the session's copy of the password.
void COVModelPhysDef::PasswordLeavesConnections() {
    for (const std::unique_ptr<COVDbConn>& conn : m_arrConnections) conn->KeepOwnPassword();
}

// Brings the session to a connection on the given source. An existing connection ends the call at
// once, without asking the callback. Otherwise stored credentials are tried first and the callback
// supplies new ones after a refusal. Whatever the outcome, the local copies of user and password
// are wiped before returning.
uint16_t COVModelPhysDef::LogonDataSource(COVDataSource* dataSource) {
    if (!dataSource) return Fail(kMsgNoDataSource, {std::string()});
    if (uint16_t status = dataSource->Init()) {
        SetErrorMsg(status, nullptr, dataSource);
        return status;
    }
    COVDbConn* conn = nullptr;
    if (IsLoggedOn(dataSource->GetName(), conn)) return 0;
    // Checked before the loop, so a callback is required even when stored credentials would have
    // been enough.
    if (!m_logonCallback) return Fail(kMsgNoLogonCallback);
    // What the callback answered, offered to it again at the next attempt.
    std::string user;
    std::string password;
    uint16_t status = 0;
    for (int attempt = 0; attempt < kLogonAttempts; ++attempt) {
        // The first round uses the stored login name if there is one. Every later round follows a
        // refusal, so it has to ask for new credentials.
        if (attempt > 0 || m_strLoginName.empty()) {
            const std::string other;
            // A zero answer means the user gave up. The loop is left by break and not by return,
            // so that the wiping below still takes place.
            if (!m_logonCallback(user, password, 0, dataSource->m_connectString, other, m_nCredentialsFlag,
                                 m_strLogonText)) {
                status = Fail(kMsgLogonCancelled);
                break;
            }
            m_strLoginName = user;
            // The order counts: open connections are told first, then the old password is wiped,
            // and only then is the new one stored.
            PasswordLeavesConnections();
            ov::WipeSecret(m_strPassword);
            m_strPassword = password;
        }
        status = Logon(dataSource, m_strLoginName, m_strPassword, conn);
        // Success and every failure other than a refusal end the loop, since new credentials would
        // not change them. After a third refusal the loop runs out with the refusal still in
        // status.
        if (status != kMsgLogonRefused) break;
    }
    ov::WipeSecret(user);
    ov::WipeSecret(password);
    if (status) {
        // Credentials that were refused or not confirmed are not offered to the next logon.
        PasswordLeavesConnections();
        ov::WipeSecret(m_strPassword);
        // The name is kept while the session still has connections and is forgotten only when
        // there are none. An empty name makes the next logon start with the callback.
        if (m_mapConnections.empty()) m_strLoginName.clear();
    }
    return status;
}

// Hands out a definition and makes sure the session is logged on to its data source, which is how
// the first call in Login leads to the logon. def can be set although a later step failed, for
// example when the logon was refused, so callers must go by the status.
uint16_t COVModelPhysDef::GetSqlBCDef(const std::string& name, COVSqlBCDef*& def, int complete, int setup) {
    def = nullptr;
    COVDefStore* store = Store();
    if (!store) return Fail(OVMSG_DATAMGR_NOT_STARTED);
    if (uint16_t status = store->GetSqlBCDef(name, def, complete, setup)) {
        SetErrorMsg(status, nullptr, store);
        // Reset so that nothing the store may have set before failing reaches the caller.
        def = nullptr;
        return status;
    }
    COVDataSource* source = nullptr;
    if (uint16_t status = GetDataSource(def->m_dataSourceName, source)) return status;
    COVDbConn* conn = nullptr;
    // The usual case after the first use of a source: the connection exists and no logon is
    // needed.
    if (IsLoggedOn(source->GetName(), conn)) return 0;
    return LogonDataSource(source);
}

// Only looks the definition up and, unlike GetSqlBCDef, neither logs on nor sets a message. 0
// means not found or no store.
int COVModelPhysDef::IsSqlBCDef(const std::string& name, COVSqlBCDef*& def) {
    def = nullptr;
    COVDefStore* store = Store();
    return store ? store->FindSqlBCDef(name, def) : 0;
}

uint16_t COVModelPhysDef::CreateSqlObj(COVSqlBCDef* def, COVSqlObj*& sqlObj) {
    sqlObj = nullptr;
    if (!def) return Fail(OVMSG_DATAMGR_NOT_STARTED);
    // The definition sets itself up, logs on and hands out a pooled or new object.
    if (uint16_t status = def->CreateSqlObj(this, sqlObj)) {
        // The messages are copied to the model, where callers of this class look for them.
        SetErrorMsg(status, nullptr, def);
        return status;
    }
    return 0;
}

// The steps build on each other: the first definition brings the logon and with it the login name,
// the name finds the employee, and the log needs the row id generator. A failure returns at once
// and leaves what was done before in place, including an open connection.
uint16_t COVModelPhysDef::Login(LogonCallback logonCallback, OVSqlTextCallback traceCallback) {
    m_logonCallback = std::move(logonCallback);
    SetSqlTextCallback(traceCallback);
    InstallSessionReaders();
    // The first definition asked for logs on to its data source.
    COVSqlBCDef* idDef = nullptr;
    if (uint16_t status = GetSqlBCDef(GetLocalString(kStrIdBusComp), idDef, 1, 0)) return status;
    // Read only after the logon, because the callback may have supplied or changed the name. This
    // copy keeps the spelling as entered.
    m_strEnteredLoginName = m_strLoginName;
    const uint16_t style = m_pDataSource ? m_pDataSource->m_sqlStyle : 0;
    // Has to happen before ReadUserContext, which searches the employee by this name. With a style
    // other than 2 and 5, or with no data source set, "user1" becomes "USER1". With those two
    // styles it stays as entered.
    if (style != 2 && style != 5) m_strLoginName = ov::ToUpper(m_strLoginName);
    if (uint16_t status = ReadUserContext()) return status;
    // Built in a local pointer and moved to the member only after Create succeeded, so a failure
    // does not leave the session with an unfinished generator. The messages are copied before the
    // local one is destroyed.
    auto ids = std::make_unique<COVSqlId>();
    if (uint16_t status = ids->Create(idDef, this)) {
        SetErrorMsg(status, nullptr, ids.get());
        return status;
    }
    m_pSqlId = std::move(ids);
    // Comes last because the log takes its row ids from the generator set just above.
    if (uint16_t status = CreateSqlLog()) return status;
    ClearErrorMsg();
    return 0;
}

// Finds the employee by login name, opens the positions behind the position field, and marks the
// first one as primary within an edit of the employee's record. ReadUserContext calls it at most
// once per logon and then reads the employee again to see the result.
uint16_t COVModelPhysDef::RepairPrimaryPosition() {
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = GetSqlBCDef(GetLocalString(kStrEmployeeBusComp), def, 1, 0)) return status;
    SqlObjHolder holder;
    if (uint16_t status = CreateSqlObj(def, holder.obj)) return status;
    COVSqlObj& obj = *holder.obj;
    COVSqlObj* positions = nullptr;
    // Two objects take part, and the messages are with the one whose call failed. This pointer is
    // switched before each change of object so that the right one is copied at the end.
    COVObjectBase* failing = &obj;
    const std::string positionField = GetLocalString(kStrPositionField);
    obj.DeactivateFields(0);
    COVRecord employee;
    COVRecord first;
    COVSqlField* field = nullptr;
    uint16_t status = obj.ActivateField(positionField, 0);
    if (!status) status = obj.SetSearchSpec(GetLocalString(kStrLoginNameField), m_strLoginName, 1, 0);
    if (!status) status = obj.Execute(0, 0, 0);
    // A non-zero answer from Home means there is no record to stand on: no employee has this login
    // name.
    if (!status && obj.Home(&employee)) {
        obj.UnRegisterRecord(&employee);
        return Fail(kMsgNoEmployee);
    }
    if (!status) status = obj.GetSqlField(positionField, field);
    // The link is taken from the field's definition, so the positions object is the one that
    // belongs to the employee found above.
    if (!status) status = obj.GetMvgSqlObj(field->GetMvLinkName(), positions, 0);
    if (!status) {
        failing = positions;
        status = positions->ValidateMvgState();
    }
    // An employee without any position cannot be repaired and is reported like a missing one.
    if (!status && positions->Home(&first)) status = Fail(kMsgNoEmployee);
    if (!status) {
        failing = &obj;
        // The employee's record is opened for update before the primary is changed and written
        // afterwards. The new primary is part of this edit, so the three steps have to stay in
        // this order.
        status = obj.UpdateRecord(&employee);
    }
    if (!status) {
        failing = positions;
        status = positions->MakeRecPrimary(&first, 1, nullptr);
    }
    if (!status) {
        failing = &obj;
        status = obj.WriteRecord(nullptr, 1);
    }
    // kMsgNoEmployee is left out because Fail has already put its message on the model, and it
    // arises before the update has begun. Copying from failing would replace that message.
    if (status && status != kMsgNoEmployee) {
        // The messages are locked during the undo so that the original failure is still there to
        // be copied afterwards.
        obj.LockErrorMsg();
        obj.UndoRecord();
        obj.UnLockErrorMsg();
        SetErrorMsg(status, nullptr, failing);
    }
    // Both records are local variables registered with the SQL objects. They have to be
    // unregistered before they go out of scope and before the holder gives the employee object
    // back.
    if (positions) positions->UnRegisterRecord(&first);
    obj.UnRegisterRecord(&employee);
    return status;
}

// Makes at most two reads. If the first finds no stored primary position, the repair runs and the
// second read has to find one.
uint16_t COVModelPhysDef::ReadUserContext() {
    // An employee without a primary position has its first one made primary, once; a session
    // that may only read takes it as primary without writing it.
    for (int repaired = 0;; repaired = 1) {
        std::string primary;
        if (uint16_t status = ReadEmployeeRows(primary)) return status;
        // Tests what the database holds and not m_strPrimaryPositionId, which ReadEmployeeRows may
        // already have filled with the current position.
        if (!primary.empty() || IsReadOnlySession()) return 0;
        // The repair reported success and the primary is still missing, so another round would not
        // help. Without this return the loop would not end.
        if (repaired) return Fail(kMsgNoEmployee);
        if (uint16_t status = RepairPrimaryPosition()) return status;
    }
}

// Loads the employee and all positions with one query that gives a row per position. Row 0
// supplies the personal data, and every row adds an entry to the position arrays. storedPrimary
// returns the primary position as the database has it, before the fallbacks further down.
uint16_t COVModelPhysDef::ReadEmployeeRows(std::string& storedPrimary) {
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = GetSqlBCDef(GetLocalString(kStrLoginBusComp), def, 1, 0)) return status;
    SqlObjHolder holder;
    if (uint16_t status = CreateSqlObj(def, holder.obj)) return status;
    COVSqlObj& obj = *holder.obj;
    // Copies the messages while the holder still owns the object. It is used only for failures of
    // obj or of the rows fetched through it.
    auto failed = [&](uint16_t status) {
        SetErrorMsg(status, nullptr, &obj);
        return status;
    };
    obj.DeactivateFields(0);
    const std::string employeeId = GetLocalString(kStrEmployeeIdField);
    const std::string currentPosition = GetLocalString(kStrCurrentPositionField);
    const std::string positionName = GetLocalString(kStrPositionField);
    const std::string positionId = GetLocalString(kStrPositionIdField);
    const std::string currency = GetLocalString(kStrCurrencyField);
    const std::string primaryPosition = GetLocalString(kStrPrimaryPositionField);
    // The entries 5 to 12 are used by index below, from "Last Name" at 5 to "Organization" at 12.
    // New fields belong at the end, or those indexes must be changed too.
    const std::string fields[] = {employeeId,  currentPosition, positionName,      positionId,   currency,
                                  "Last Name", "First Name",    "Job Title",       "Configuration Id",
                                  "Division Id", "Division",    "Organization Id", "Organization",
                                  primaryPosition};
    for (const std::string& field : fields)
        if (uint16_t status = obj.ActivateField(field, 0)) return failed(status);
    if (uint16_t status = obj.SetSearchSpec(GetLocalString(kStrLoginNameField), m_strLoginName, 1, 0))
        return failed(status);
    if (uint16_t status = obj.Execute(0, 0, 1)) return failed(status);
    Rows rows(obj);
    if (uint16_t status = rows.Fetch()) return failed(status);
    // Checked before any member is changed, and it also guarantees the row 0 that the code below
    // relies on.
    if (rows.Count() == 0) return Fail(kMsgNoEmployee);

    // Holds references to the field names and members, so the table is only of use inside this
    // call.
    struct Target {
        const std::string& field;
        std::string& member;
    };
    // fields[6] is the first name and fields[5] the last name, followed by job title and
    // configuration id at 7 and 8.
    const Target employee[] = {{employeeId, m_strLoginId},
                               {fields[6], m_strFirstName},
                               {fields[5], m_strLastName},
                               {fields[7], m_strJobTitle},
                               {fields[8], m_strConfigurationId},
                               {currentPosition, m_strPositionId},
                               {primaryPosition, m_strPrimaryPositionId}};
    for (const Target& t : employee)
        if (uint16_t status = rows.Value(0, t.field, t.member)) return failed(status);
    // Has to be taken here. Further down an empty primary is replaced by the current position, and
    // ReadUserContext could no longer tell that a repair is needed.
    storedPrimary = m_strPrimaryPositionId;

    // The arrays are appended to below. Without emptying them, the second read after a repair
    // would add every position twice.
    EmptyUserContext();
    // Connects a field with the array that takes it for every position and, through current, with
    // the member that takes it for the current one.
    struct PerPosition {
        const std::string& field;
        CStringArray& values;
        std::string* current;
    };
    // The position id has no current member here, because m_strPositionId is what decides which
    // row is current and is set separately.
    const PerPosition perPosition[] = {{positionName, m_arrPositionNames, &m_strPositionName},
                                       {positionId, m_arrPositionIds, nullptr},
                                       {currency, m_arrPositionCurrencies, &m_strCurrencyCode},
                                       {fields[9], m_arrPositionDivisionIds, &m_strDivisionId},
                                       {fields[10], m_arrPositionDivisions, &m_strDivision},
                                       {fields[11], m_arrPositionOrganizationIds, &m_strOrganizationId},
                                       {fields[12], m_arrPositionOrganizations, &m_strOrganization}};
    // Stays -1 until a row matches the current position.
    int currentRow = -1;
    for (int row = 0; row < rows.Count(); ++row) {
        // Each row adds one value to every array, so the same index means the same position in all
        // of them. Leaving out a value would shift one array against the others.
        for (const PerPosition& p : perPosition) {
            std::string value;
            if (uint16_t status = rows.Value(row, p.field, value)) return failed(status);
            p.values.push_back(value);
        }
        // back() is the id just added for this row. With the ids A, B, C and B as current
        // position, currentRow becomes 1. The first match is kept if an id appears twice.
        if (currentRow < 0 && !m_strPositionId.empty() && m_arrPositionIds.back() == m_strPositionId) currentRow = row;
    }
    if (currentRow < 0) {
        // No current position (or one the employee no longer holds): the first one is current.
        currentRow = 0;
        m_strPositionId = m_arrPositionIds[0];
        if (m_strPrimaryPositionId.empty()) m_strPrimaryPositionId = m_strPositionId;
    }
    // An employee without a primary position logs on with the current one as primary.
    if (m_strPrimaryPositionId.empty()) m_strPrimaryPositionId = m_strPositionId;
    // Runs after the current row is settled, so name, currency, division and organization all come
    // from the same position.
    for (const PerPosition& p : perPosition)
        if (p.current) *p.current = p.values[static_cast<size_t>(currentRow)];
    return 0;
}

// The store changes first, and the session's members follow only if it succeeded, so a failure
// leaves the session's language as it was. The list-of-values language is set to the same
// language.
uint16_t COVModelPhysDef::SetLanguage(const std::string& language, const char* localeLanguage) {
    COVDefStore* store = Store();
    if (!store) return Fail(OVMSG_DATAMGR_NOT_STARTED);
    if (uint16_t status = store->SetLanguage(language, localeLanguage ? localeLanguage : std::string())) {
        SetErrorMsg(status, nullptr, store);
        return status;
    }
    // Without a locale language the session uses the language itself, while the store is given an
    // empty text.
    m_strLocaleLanguage = localeLanguage ? localeLanguage : language;
    // The cached id belongs to the old language. The comparison has to come before m_strLanguage
    // is overwritten, and setting the same language again keeps the id.
    if (language != m_strLanguage) m_strLanguageId.clear();
    m_strLanguage = language;
    m_strLovLanguage = language;
    ClearErrorMsg();
    return 0;
}

// Queries once and answers from m_strLanguageId until SetLanguage changes the language.
uint16_t COVModelPhysDef::GetLanguageId(std::string& id) {
    if (!m_strLanguageId.empty()) {
        id = m_strLanguageId;
        return 0;
    }
    id.clear();
    if (m_strLanguage.empty()) return Fail(kMsgNoLanguage);
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = GetSqlBCDef(GetLocalString(kStrLanguageBusComp), def, 1, 0)) return status;
    SqlObjHolder holder;
    if (uint16_t status = CreateSqlObj(def, holder.obj)) return status;
    COVSqlObj& obj = *holder.obj;
    // A copy, because FieldDataToSearch turns its argument into search text in place and
    // m_strLanguage has to keep the plain code.
    std::string literal = m_strLanguage;
    if (!FieldDataToSearch(literal)) return Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE);
    // Operator and literal are joined into one search text here, unlike the other look-ups of this
    // logon code, which pass the value by itself.
    uint16_t status = obj.SetSearchSpec(GetLocalString(kStrLanguageCodeField), GetLocalString(kStrLanguageMatch) + literal, 0, 0);
    if (!status) status = obj.Execute(0, 0, 0);
    Rows rows(obj);
    if (!status) status = rows.Fetch();
    if (status) {
        SetErrorMsg(status, nullptr, &obj);
        return status;
    }
    // An unknown language has no row to read the id from.
    if (rows.Count() == 0) return Fail(OVMSG_DATALIST_NO_ROW, {m_strLanguage});
    // Written straight to the member, which serves as the cache for later calls.
    if ((status = rows.Value(0, "Id", m_strLanguageId))) {
        SetErrorMsg(status, {m_strLanguage}, &obj);
        return status;
    }
    id = m_strLanguageId;
    return 0;
}

// Answers from the cached id when there is one, otherwise looks the repository up by
// m_strMainRepositoryName. The cached id is forgotten by DisConnect.
uint16_t COVModelPhysDef::GetMainRepositoryId(std::string& id) {
    id = m_strRepositoryId;
    if (!id.empty()) return 0;
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = GetSqlBCDef(GetLocalString(kStrRepositoryBusComp), def, 1, 0)) return status;
    SqlObjHolder holder;
    if (uint16_t status = CreateSqlObj(def, holder.obj)) return status;
    COVSqlObj& obj = *holder.obj;
    obj.DeactivateFields(0);
    // The name is matched as a value, whatever it holds.
    uint16_t status = obj.SetSearchSpec(GetLocalString(kStrRepositoryNameField), m_strMainRepositoryName, 1, 0);
    if (!status) status = obj.Execute(0, 0, 0);
    Rows rows(obj);
    if (!status) status = rows.Fetch();
    // Without a row the member stays empty, and the check further down reports the missing
    // repository by name.
    if (!status && rows.Count() > 0) status = rows.Value(0, "Id", m_strRepositoryId);
    if (status) {
        // Whatever a failed read left here must not be taken for a cached id by the next call.
        m_strRepositoryId.clear();
        SetErrorMsg(status, nullptr, &obj);
        return status;
    }
    if (m_strRepositoryId.empty()) return Fail(kMsgNoRepository, {m_strMainRepositoryName});
    id = m_strRepositoryId;
    return 0;
}

// Empties just the arrays with one entry per position, and all of them together so that their
// indexes stay in step. The single values of the current position are left to the caller.
void COVModelPhysDef::EmptyUserContext() {
    for (CStringArray* a : {&m_arrPositionIds, &m_arrPositionNames, &m_arrPositionCurrencies, &m_arrPositionDivisionIds,
                            &m_arrPositionDivisions, &m_arrPositionOrganizationIds, &m_arrPositionOrganizations})
        a->clear();
}

// Takes the session back to the state before Login, so another user can log on. The order follows
// what depends on what: log, generator, pooled objects, connections, and the password last of
// these.
uint16_t COVModelPhysDef::DisConnect() {
    // Refused before anything is touched, since the lists, preferences and pool cleared below
    // belong to the process and may be in use by other sessions.
    if (IsMultiThreaded()) return kMsgMultiThreaded;
    COVDataMgrState* state = COVDataMgrState::GetState();
    // The log draws its row ids from the generator: it goes first.
    ReleaseSqlLog();
    m_pSqlId.reset();
    if (state) {
        state->FlushLovMaps();
        state->ResetSystemPreferences();
        // Pooled objects hold cursors of the connections: they go first.
        state->EmptyPool();
    }
    m_mapConnections.clear();
    // This array owns the connections, so clearing it is what destroys them.
    m_arrConnections.clear();
    if (COVDefStore* store = Store()) store->ResetSqlBCDefDataSources();
    if (state && state->GetLocale()) state->GetLocale()->Reload();
    // The connections are gone by now, so unlike in LogonDataSource none has to be told before the
    // password is wiped.
    ov::WipeSecret(m_strPassword);
    // Everything that describes the user is emptied, along with the repository id. The language
    // members are not in the list and stay as they are for the next logon.
    for (std::string* text : {&m_strLoginName, &m_strLoginId, &m_strRepositoryId, &m_strEnteredLoginName,
                              &m_strPrimaryPositionId, &m_strPositionId, &m_strPositionName, &m_strFirstName,
                              &m_strLastName, &m_strJobTitle, &m_strConfigurationId, &m_strCurrencyCode,
                              &m_strDivisionId, &m_strDivision, &m_strOrganizationId, &m_strOrganization})
        text->clear();
    EmptyUserContext();
    // Whom positions manage is read again for the next user.
    m_mapManagerPositions.clear();
    ClearErrorMsg();
    return 0;
}

// --- Definitions gateway ------------------------------------------------------------------------

namespace {

// The store's status, its messages copied onto the model on failure.
template <typename Call>
uint16_t FromStore(COVModelPhysDef& model, Call call) {
    // The call runs only if there is a store, so the lambdas passed in can use it without a check.
    // Without one the model gets the "not started" message.
    COVDefStore* store = Store();
    if (!store) return model.Fail(OVMSG_DATAMGR_NOT_STARTED);
    if (uint16_t status = call(*store)) {
        model.SetErrorMsg(status, nullptr, store);
        return status;
    }
    return 0;
}

// For look-ups that answer yes or no. 0 means not found or no store, and no message is set in
// either case.
template <typename Call>
int FoundInStore(Call call) {
    COVDefStore* store = Store();
    return store ? call(*store) : 0;
}

}  // namespace

// def is set to null first because FromStore may return without calling the store, and the
// caller's old pointer would then survive. The other definition getters do the same.
uint16_t COVModelPhysDef::GetBusObjDef(const std::string& name, COVBODef*& def) {
    def = nullptr;
    return FromStore(*this, [&](COVDefStore& s) { return s.GetBusObjDef(name, def); });
}
uint16_t COVModelPhysDef::GetLinkDef(const std::string& name, COVLinkDef*& def) {
    def = nullptr;
    return FromStore(*this, [&](COVDefStore& s) { return s.GetLinkDef(name, def); });
}
// The int result has the opposite sense of the uint16_t getters: here 0 means there is no
// definition, while for those 0 means success.
int COVModelPhysDef::GetTableDef(const std::string& name, COVTableDef*& def) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.GetTableDef(name, def); });
}
int COVModelPhysDef::GetTypeDef(const std::string& name, COVTypeDef*& def) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.GetTypeDef(name, def); });
}
int COVModelPhysDef::GetStringMapDef(const std::string& name, COVStringMapDef*& def) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.GetStringMapDef(name, def); });
}
// text is not emptied first, so without a store it keeps its old content. Use it only if the
// result is not 0.
int COVModelPhysDef::GetString(const std::string& mapName, const std::string& key, const std::string& subKey,
                               std::string& text) {
    return FoundInStore([&](COVDefStore& s) { return s.GetString(mapName.c_str(), key.c_str(), subKey.c_str(), text); });
}
uint16_t COVModelPhysDef::GetFrameDef(const std::string& name, COVUdfFrame*& def) {
    def = nullptr;
    return FromStore(*this, [&](COVDefStore& s) { return s.GetFrameDef(name, def); });
}
uint16_t COVModelPhysDef::GetScreenDef(const std::string& name, COVUdfScreen*& def) {
    def = nullptr;
    return FromStore(*this, [&](COVDefStore& s) { return s.GetScreenDef(name, def); });
}
uint16_t COVModelPhysDef::GetViewDef(const std::string& name, COVUdfView*& def, int complete) {
    def = nullptr;
    return FromStore(*this, [&](COVDefStore& s) { return s.GetViewDef(name, def, complete); });
}
uint16_t COVModelPhysDef::GetCommandDef(const std::string& name, COVCommandDef*& def) {
    def = nullptr;
    return FromStore(*this, [&](COVDefStore& s) { return s.GetCommandDef(name, def); });
}
uint16_t COVModelPhysDef::GetToolbarDef(const std::string& name, COVToolbarDef*& def) {
    def = nullptr;
    return FromStore(*this, [&](COVDefStore& s) { return s.GetToolbarDef(name, def); });
}
int COVModelPhysDef::GetFindDef(const std::string& name, COVFindDef*& def) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.GetFindDef(name, def); });
}
int COVModelPhysDef::GetPickListDef(const std::string& name, COVPickListDef*& def) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.GetPickListDef(name, def); });
}
// names is emptied before the store is asked, so names from an earlier call do not remain when
// there is no store.
uint16_t COVModelPhysDef::GetObjectNames(const std::string& typeName, CStringArray& names) {
    names.clear();
    return FromStore(*this, [&](COVDefStore& s) { return s.GetObjectNames(typeName, names); });
}
uint16_t COVModelPhysDef::LoadBLOB(const std::string& objName, const std::string& typeName, std::string& bytes) {
    bytes.clear();
    return FromStore(*this, [&](COVDefStore& s) { return s.LoadBLOB(objName, typeName, bytes); });
}
// name is passed on without being emptied, so the result has to be checked before it is used.
int COVModelPhysDef::GetCdfName(std::string& name) {
    return FoundInStore([&](COVDefStore& s) { return s.GetCdfName(name); });
}
// A missing store also answers 0, which callers cannot tell from a view that is not accessible.
int COVModelPhysDef::IsViewTCAccessible(const std::string& viewName) {
    return FoundInStore([&](COVDefStore& s) { return s.IsViewTCAccessible(viewName); });
}

// The position is kept in the model, so a session can run one enumeration of links at a time.
// Starting a second one inside the first would move the first one's position.
int COVModelPhysDef::EnumLinkDefs(int restart, COVLinkDef*& def) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.EnumLinkDefs(restart, def, m_linkEnumPos); });
}
// Has a position member of its own, so it can run alongside an enumeration of links.
int COVModelPhysDef::EnumStringMapDefs(int restart, COVStringMapDef*& def) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.EnumStringMapDefs(restart, def, m_stringMapEnumPos); });
}
// Here the caller owns the position, so several enumerations can run side by side. The same
// variable has to be passed to each call of one enumeration.
int COVModelPhysDef::EnumCommandDefs(int restart, COVCommandDef*& def, size_t& position) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.EnumCommandDefs(restart, def, position); });
}
int COVModelPhysDef::EnumUdfScreens(int restart, COVUdfScreen*& def, size_t& position) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.EnumUdfScreens(restart, def, position); });
}
int COVModelPhysDef::EnumUdfViews(int restart, COVUdfView*& def, size_t& position) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.EnumUdfViews(restart, def, position); });
}
int COVModelPhysDef::EnumTypeDefs(int restart, COVTypeDef*& def, size_t& position) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.EnumTypeDefs(restart, def, position); });
}
int COVModelPhysDef::EnumToolbarDefs(int restart, COVToolbarDef*& def, int& position) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.EnumToolbarDefs(restart, def, position); });
}
int COVModelPhysDef::EnumFindDefs(int restart, COVFindDef*& def, int& position) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.EnumFindDefs(restart, def, position); });
}
// There is no pointer to reset, and screenName is not emptied, so it counts only when the result
// is not 0.
int COVModelPhysDef::EnumMenuScreens(int restart, std::string& screenName, int& position) {
    return FoundInStore([&](COVDefStore& s) { return s.EnumMenuScreens(restart, screenName, position); });
}
int COVModelPhysDef::EnumDenormTables(int restart, std::string& table, int& position) {
    return FoundInStore([&](COVDefStore& s) { return s.EnumDenormTables(restart, table, position); });
}

uint16_t COVModelPhysDef::GetAssignAttrDef(const std::string& name, COVAssignAttrDef*& def) {
    def = nullptr;
    return FromStore(*this, [&](COVDefStore& s) { return s.GetAssignAttrDef(name, def); });
}
uint16_t COVModelPhysDef::GetAssignItemTypeDef(const std::string& name, COVAssignItemTypeDef*& def) {
    def = nullptr;
    return FromStore(*this, [&](COVDefStore& s) { return s.GetAssignItemTypeDef(name, def); });
}
uint16_t COVModelPhysDef::GetBitmapCategoryDef(const std::string& name, COVBitmapCategoryDef*& def) {
    def = nullptr;
    return FromStore(*this, [&](COVDefStore& s) { return s.GetBitmapCategoryDef(name, def); });
}
// Takes two names, category and bitmap, and reports a miss by 0 without a message, whereas
// GetBitmapCategoryDef sets one.
int COVModelPhysDef::GetBitmapDef(const std::string& category, const std::string& bitmap, COVBitmapDef*& def) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.GetBitmapDef(category, bitmap, def); });
}
uint16_t COVModelPhysDef::GetClassDef(const std::string& name, COVClassDef*& def) {
    def = nullptr;
    return FromStore(*this, [&](COVDefStore& s) { return s.GetClassDef(name, def); });
}
uint16_t COVModelPhysDef::GetExtSrchEngDef(const std::string& name, COVExtSrchEngDef*& def) {
    def = nullptr;
    return FromStore(*this, [&](COVDefStore& s) { return s.GetExtSrchEngDef(name, def); });
}
uint16_t COVModelPhysDef::GetImportObjDef(const std::string& name, COVImportObjDef*& def) {
    def = nullptr;
    return FromStore(*this, [&](COVDefStore& s) { return s.GetImportObjDef(name, def); });
}
uint16_t COVModelPhysDef::GetPagerObjDef(const std::string& name, COVPagerObjDef*& def) {
    def = nullptr;
    return FromStore(*this, [&](COVDefStore& s) { return s.GetPagerObjDef(name, def); });
}
int COVModelPhysDef::GetPageTabDef(const std::string& tabText, COVPageTabDef*& def) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.GetPageTabDef(tabText, def); });
}
uint16_t COVModelPhysDef::GetReport(const std::string& name, COVReportDef*& def) {
    def = nullptr;
    return FromStore(*this, [&](COVDefStore& s) { return s.GetReport(name, def); });
}
int COVModelPhysDef::GetScreenMenuDef(const std::string& screenName, COVScreenMenuDef*& def) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.GetScreenMenuDef(screenName, def); });
}
uint16_t COVModelPhysDef::GetSysActObjDef(const std::string& name, COVSysActObjDef*& def) {
    def = nullptr;
    return FromStore(*this, [&](COVDefStore& s) { return s.GetSysActObjDef(name, def); });
}
// Hands back no definition, only the status, with the store's messages copied to the model on
// failure.
uint16_t COVModelPhysDef::LoadClassDll(const std::string& className, int flag) {
    return FromStore(*this, [&](COVDefStore& s) { return s.LoadClassDll(className, flag); });
}
int COVModelPhysDef::EnumAssignItemTypeDefs(int restart, COVAssignItemTypeDef*& def, size_t& position) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.EnumAssignItemTypeDefs(restart, def, position); });
}
int COVModelPhysDef::EnumPageTabDefs(int restart, COVPageTabDef*& def, int& position) {
    def = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.EnumPageTabDefs(restart, def, position); });
}
// The caller receives a pointer to const data and no ownership, so it must neither change nor
// delete what it points to.
int COVModelPhysDef::GetCdfVersionInfo(const COVCdfVersionInfo*& version) {
    version = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.GetCdfVersionInfo(version); });
}
// Both pointers are reset first, so without a store neither keeps an old value.
int COVModelPhysDef::GetCdfCompileInfo(const COVCdfCompileInfo*& full, const COVCdfCompileInfo*& incremental) {
    full = nullptr;
    incremental = nullptr;
    return FoundInStore([&](COVDefStore& s) { return s.GetCdfCompileInfo(full, incremental); });
}
// Does not go through FromStore, because the messages of a failure are with the cdf object and not
// with the store.
uint16_t COVModelPhysDef::EnableCdfFlushing() {
    COVDefStore* store = Store();
    COVCdf* cdf = store ? store->GetCdf() : nullptr;
    if (!cdf) return Fail(OVMSG_DATAMGR_NOT_STARTED);
    // The repository lock is held until the function returns, so it also covers the copying of the
    // messages.
    COVMTLock lock(store->RepositoryLock());
    if (uint16_t status = cdf->EnableFlushing()) {
        SetErrorMsg(status, nullptr, cdf);
        return status;
    }
    return 0;
}
// Returns no status: an empty name stands for a missing store as well as for no default.
void COVModelPhysDef::GetDefaultFindName(std::string& name) {
    name.clear();
    if (COVDefStore* store = Store()) store->GetDefaultFindName(name);
}
// As with the find name, a missing store shows only in the result, here a null menu.
void COVModelPhysDef::GetMethodMenu(COVUdfMenu*& menu) {
    menu = nullptr;
    if (COVDefStore* store = Store()) store->GetMethodMenu(menu);
}
