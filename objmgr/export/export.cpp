// The report export's course: the driver manager and its connections, the tables of the report
// and its sub-reports, and the rows of every exported record.
#include "objmgr/export/export.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <type_traits>

#include "common/datum.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/report_def.h"
#include "datamgr/sql/sql_field.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/export/export_texts.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "platform/core/library.h"
#include "platform/core/text.h"

using namespace ovexp;

// The entries keep the driver manager's own signatures.
static_assert(std::is_same_v<decltype(COVOdbcEntries::SetParam), decltype(&::SQLSetParam)>);
static_assert(std::is_same_v<decltype(COVOdbcEntries::Error), decltype(&::SQLError)>);
static_assert(std::is_same_v<decltype(COVOdbcEntries::Connect), decltype(&::SQLConnect)>);
static_assert(std::is_same_v<decltype(COVOdbcEntries::GetInfo), decltype(&::SQLGetInfo)>);
static_assert(std::is_same_v<decltype(COVOdbcEntries::ExecDirect), decltype(&::SQLExecDirect)>);
static_assert(std::is_same_v<decltype(COVOdbcEntries::Prepare), decltype(&::SQLPrepare)>);
static_assert(std::is_same_v<decltype(COVOdbcEntries::Transact), decltype(&::SQLTransact)>);
static_assert(std::is_same_v<decltype(COVOdbcEntries::FreeStmt), decltype(&::SQLFreeStmt)>);
static_assert(std::is_same_v<decltype(COVOdbcEntries::AllocStmt), decltype(&::SQLAllocStmt)>);
static_assert(std::is_same_v<decltype(COVOdbcEntries::SetConnectOption), decltype(&::SQLSetConnectOption)>);

namespace {

// FreeStmt takes an unsigned short option; with SQL_DROP it frees the statement handle itself, not
// just its cursor or its bindings.
constexpr unsigned short kDrop = SQL_DROP;

// The driver text passed on: at most 255 bytes, ending with a whole character (the driver's
// buffer may have cut one).
std::string CutDriverText(const char* text) {
    std::string cut(text ? text : "");
    // The cut counts bytes, so it may fall inside a UTF-8 character; the steps below take off such
    // a remainder.
    if (cut.size() > 255) cut.resize(255);
    // lead moves back over continuation bytes (10xxxxxx) until cut[lead - 1] is the byte that
    // starts the last character. It reaches 0 for an empty text or one made of continuation bytes
    // alone, and the text is then returned as it is.
    size_t lead = cut.size();
    while (lead > 0 && (static_cast<unsigned char>(cut[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return cut;
    const unsigned char first = static_cast<unsigned char>(cut[lead - 1]);
    // The first byte tells how long the character should be. For a text ending in E2 82, want is 3
    // but just 2 bytes are there, so both are removed; for one ending in E2 82 AC all 3 are there
    // and the text stays whole.
    const size_t want = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (cut.size() - (lead - 1) < want) cut.resize(lead - 1);
    return cut;
}

// The driver manager takes texts it does not change through non-const pointers.
unsigned char* SqlText(const char* text) { return reinterpret_cast<unsigned char*>(const_cast<char*>(text)); }

}  // namespace

// Fills the entry table from the loaded library. The members are assigned after all 17 names have
// been found, so a false return leaves the table as it was.
bool COVOdbcEntries::LookUp(const ov::Library& library, const COVObjectBase& texts) {
    // Slots 0 to 15 follow the consecutive text ids from kFirstEntry, and slot 16 has an id of its
    // own. The numbers in the take calls below and in COVExportDataSource's destructor rely on
    // this order.
    void* found[17] = {};
    for (uint16_t i = 0; i < 16; ++i) {
        found[i] = library.Entry(texts.GetLocalString(static_cast<uint16_t>(kFirstEntry + i)));
        if (!found[i]) return false;
    }
    found[16] = library.Entry(texts.GetLocalString(kSetConnectOptionEntry));
    if (!found[16]) return false;
    // Casts the raw address to the member's own pointer type. The compiler can't check the slot
    // number, so a wrong one would call a function through another function's signature.
    auto take = [&](auto& entry, int i) { entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(found[i]); };
    take(AllocEnv, 0);
    take(AllocConnect, 1);
    take(AllocStmt, 2);
    Unused = found[3];
    take(Connect, 4);
    take(Disconnect, 5);
    take(Error, 6);
    take(ExecDirect, 7);
    take(Execute, 8);
    take(FreeConnect, 9);
    take(FreeEnv, 10);
    take(FreeStmt, 11);
    take(GetInfo, 12);
    take(Prepare, 13);
    take(SetParam, 14);
    take(Transact, 15);
    take(SetConnectOption, 16);
    return true;
}

// Takes over the environment and connection handles, which the destructor releases. The library is
// merely pointed to and must outlive this object.
COVExportDataSource::COVExportDataSource(const ov::Library* library, void* env, void* dbc, int connected,
                                         COVModelPhysDef* model)
    : m_pLibrary(library), m_hEnv(env), m_hDbc(dbc), m_bConnected(connected), m_pModel(model) {}

// Looks its three functions up again by name, because the entry table belongs to an exporter that
// lasts for one export while a connection may be kept much longer. ODBC requires this order:
// disconnect, free the connection, then free the environment.
COVExportDataSource::~COVExportDataSource() {
    if (!m_pLibrary) return;
    auto freeConnect = m_pLibrary->EntryAs<decltype(&::SQLFreeConnect)>(GetLocalString(kFirstEntry + 9));
    auto freeEnv = m_pLibrary->EntryAs<decltype(&::SQLFreeEnv)>(GetLocalString(kFirstEntry + 10));
    auto disconnect = m_pLibrary->EntryAs<decltype(&::SQLDisconnect)>(GetLocalString(kFirstEntry + 5));
    if (m_hDbc) {
        if (m_bConnected && disconnect) disconnect(m_hDbc);
        if (freeConnect) freeConnect(m_hDbc);
    }
    if (m_hEnv) {
        // Stays 1 without a model, so the environment is freed here. With a model the environment
        // is shared between connections, and ReleaseODBCHEnv decides through last whether it may
        // be freed now.
        int last = 1;
        if (m_pModel) m_pModel->ReleaseODBCHEnv(last);
        if (last && freeEnv) freeEnv(m_hEnv);
    }
}

COVModelExport::COVModelExport() = default;

COVModelExport::~COVModelExport() {
    // The connections call into the library.
    m_dataSources.clear();
}

COVExport::COVExport() = default;
COVExport::~COVExport() = default;

// Returns 1 only if the component reports the field and also hands out a pointer, so a caller that
// gets 1 needs no null check.
int COVExport::FindField(COVBusComp* busComp, const std::string& name, COVField*& field) {
    field = nullptr;
    return busComp->GetFieldDef(name, field) && field ? 1 : 0;
}

// On failure the component's messages move to the exporter's own stack, the one DoReportExport
// hands back to the caller at the end.
uint16_t COVExport::ReadText(COVBusComp* busComp, const std::string& name, std::string& value) {
    if (uint16_t status = busComp->FieldValue(name, value)) {
        CopyErrorMsg(busComp);
        return status;
    }
    return 0;
}

uint16_t COVExport::ReadDatum(COVBusComp* busComp, const std::string& name, COVDatum& value) {
    if (uint16_t status = busComp->FieldValue(name, value)) {
        CopyErrorMsg(busComp);
        return status;
    }
    return 0;
}

// Asks the driver for its last error text: on the statement, or on the connection when stmt is
// null. The buffers start zeroed, so a call that delivers nothing gives an empty text. The state
// buffer holds the five-character SQLSTATE and its terminator.
std::string COVExport::DriverText(void* stmt) {
    unsigned char state[6] = {};
    unsigned char text[256] = {};
    int native = 0;
    short length = 0;
    m_odbc.Error(m_hEnv, m_hDbc, stmt, state, &native, text, sizeof text, &length);
    text[255] = 0;
    return CutDriverText(reinterpret_cast<const char*>(text));
}

// Runs one statement on a handle of its own. The error text has to be read before FreeStmt, since
// the error goes with the handle. driverText may be null when the caller has no use for it.
bool COVExport::ExecDirect(const std::string& text, std::string* driverText) {
    void* stmt = nullptr;
    if (!SQL_SUCCEEDED(m_odbc.AllocStmt(m_hDbc, &stmt))) {
        if (driverText) *driverText = DriverText(nullptr);
        return false;
    }
    const bool ok = SQL_SUCCEEDED(m_odbc.ExecDirect(stmt, SqlText(text.c_str()), kNts));
    if (!ok && driverText) *driverText = DriverText(stmt);
    m_odbc.FreeStmt(stmt, kDrop);
    return ok;
}

// Auto-commit is switched off on connecting, so rows stay pending until this is called. A Rollback
// takes back what came after the last Commit; tables that MakeTable has committed remain.
void COVExport::Commit() { m_odbc.Transact(m_hEnv, m_hDbc, SQL_COMMIT); }
void COVExport::Rollback() { m_odbc.Transact(m_hEnv, m_hDbc, SQL_ROLLBACK); }

bool COVExport::Cancelled() { return m_pHooks && m_pHooks->m_cancel && m_pHooks->m_cancel(); }

// Switches notification on so that the text reaches the user interface, and leaves it on. The row
// loop switches it off again afterwards.
void COVExport::Progress(COVBusComp* busComp, const std::string& text) {
    busComp->EnableNotify();
    busComp->NotifyLongOpProgress(text.c_str());
    if (m_pHooks && m_pHooks->m_progress) m_pHooks->m_progress(text);
}

namespace {

// Statements allocated for one table, dropped when it goes.
class StmtHandle {
public:
    // A failed allocation leaves a null handle instead of reporting an error, so users test get()
    // before preparing a statement.
    StmtHandle(const COVOdbcEntries& odbc, void* dbc) : m_odbc(odbc) {
        if (!SQL_SUCCEEDED(m_odbc.AllocStmt(dbc, &m_stmt))) m_stmt = nullptr;
    }
    ~StmtHandle() {
        if (m_stmt) m_odbc.FreeStmt(m_stmt, kDrop);
    }
    StmtHandle(const StmtHandle&) = delete;
    StmtHandle& operator=(const StmtHandle&) = delete;
    void* get() const { return m_stmt; }

private:
    // A reference, so the handle must go before the entry table and the connection do. Handles
    // local to the run lambda meet this: they are dropped before the clean-up that may close the
    // connection.
    const COVOdbcEntries& m_odbc;
    void* m_stmt = nullptr;
};

}  // namespace

// Uses a new exporter for each export; what must last longer, such as the library and open
// connections, is kept in the model's export state. A missing component or report gives kNoRecords
// without a message.
uint16_t DoReportExport(COVBusComp* busComp, const char* recordId, COVReportDef* report, int requery,
                        COVSubReportBusComps* subReports) {
    if (!busComp || !report) return ovexp::kNoRecords;
    COVExport exporter;
    uint16_t status = exporter.DoReportExport(report, busComp, recordId, requery, subReports);
    if (status) busComp->CopyErrorMsg(&exporter);
    return status;
}

// The work is done in the run lambda, which may return at any step; the code after it then rolls
// back and cleans up on all those paths. A null or empty record id exports all rows of the
// component, any other id one record.
uint16_t COVExport::DoReportExport(COVReportDef* report, COVBusComp* busComp, const char* recordIdText, int requery,
                                   COVSubReportBusComps* subReports) {
    m_pReportDef = report;
    m_pSubReports = subReports;
    const std::string recordId = recordIdText ? recordIdText : "";
    COVBusObj* busObj = busComp->GetBusObj();
    if (!busObj) {
        SetErrorMsg(kNoBusObj, nullptr, busComp);
        return kNoBusObj;
    }
    COVModel* model = busObj->GetModel();
    COVModelExport ownState;
    // Without a model the local state stands in, but such an export gets no further than the data
    // source check, because the configuration comes from the model.
    COVModelExport& state = model ? model->GetExportState() : ownState;
    m_pHooks = &state;
    const std::string& dsn = report->m_exportDataSource;

    CStringArray mainSys, subSys;
    for (uint16_t id : kSystemFields) {
        if (report->m_bSystemColumns) mainSys.push_back(Text(id));
        // Tables of sub-reports get the row id column even when the report wants no system
        // columns, because CreateSubTable puts an index on it. The main table's index is made only
        // when the system columns are there.
        if (report->m_bSystemColumns || id == kRowIdField) subSys.push_back(Text(id));
    }

    // Set once the handles of an open connection are in use. Before that the driver entries may
    // not be looked up yet, so a failure must not reach Rollback.
    bool connectionUsed = false;
    void* insertStmt = nullptr;
    // Declared outside run so that the bound values outlive the insert statement, which is dropped
    // when run returns.
    COVExportParams params;
    auto run = [&]() -> uint16_t {
        if (recordId.empty()) {
            uint16_t status = busComp->Execute(1, 0, 1);
            if (!status) status = busComp->Home();
            if (status) {
                CopyErrorMsg(busComp);
                return status;
            }
        }
        Cancelled();  // a stop asked for before now does not count
        // Notification is on just long enough for the start message and then off for the bulk of
        // the work; the clean-up after run switches it on again whatever the outcome.
        busComp->EnableNotify();
        busComp->NotifyLongOpProgress(Text(kProgressStart).c_str());
        if (m_pHooks->m_progress) m_pHooks->m_progress(Text(kProgressStart));
        busComp->DisableNotify();
        if (Cancelled()) return Fail(kCancelled);

        // Only the data sources the configuration names for reports may have tables dropped.
        const COVProductConfig* config = model ? model->GetProductConfig() : nullptr;
        // An empty name is refused separately, since it would match a configured data source that
        // was left blank. This check has to come before MakeTable, which drops tables by name.
        if (!config || dsn.empty() ||
            !(ov::EqualsNoCase(dsn, config->m_reportsOdbcDataSource) || ov::EqualsNoCase(dsn, config->m_correspOdbcDataSource)))
            return Fail(kDataSourceFailed, {dsn});

        // The library is loaded once and stays in the export state for later exports. The entries
        // are looked up each time, because the table belongs to this exporter.
        if (!state.m_pLibrary) {
            std::string error;
            state.m_pLibrary = ov::Library::LoadSystem(Text(kLibraryFile), error);
            if (!state.m_pLibrary) return Fail(kLibraryFailed, {Text(kLibraryDisplayName)});
        }
        if (!m_odbc.LookUp(*state.m_pLibrary, *this)) return Fail(kEntryMissing);

        auto found = state.m_dataSources.find(dsn);
        if (found == state.m_dataSources.end()) {
            // Connecting is tried twice, the second time with a fresh connection handle: attempt 0
            // fails and loops, attempt 1 fails and returns kDataSourceFailed.
            for (int attempt = 0;; ++attempt) {
                void* env = nullptr;
                // Connections of one model share an ODBC environment. It is allocated and
                // registered with the model only when the model has none to give.
                if (!model || !model->GetODBCHEnv(env)) {
                    env = nullptr;
                    if (!SQL_SUCCEEDED(m_odbc.AllocEnv(&env))) env = nullptr;
                    if (env && model) model->RegisterODBCHEnv(env);
                }
                void* dbc = nullptr;
                if (env && !SQL_SUCCEEDED(m_odbc.AllocConnect(env, &dbc))) dbc = nullptr;
                // The handles are wrapped before the connect call, so that after a failure erasing
                // the entry releases them.
                auto source = std::make_unique<COVExportDataSource>(state.m_pLibrary.get(), env, dbc, 0, model);
                COVExportDataSource* held = source.get();
                state.m_dataSources[dsn] = std::move(source);
                unsigned char empty[] = "";
                const bool connected =
                    dbc && SQL_SUCCEEDED(m_odbc.Connect(dbc, SqlText(dsn.c_str()), kNts,
                                                        empty, kNts, empty, kNts));
                if (connected) {
                    // Until this is set the destructor frees the connection handle without
                    // disconnecting, which is what a failed attempt needs.
                    held->m_bConnected = 1;
                    // Explicit commits, so that a failed export can take its rows back.
                    m_odbc.SetConnectOption(dbc, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF);
                    found = state.m_dataSources.find(dsn);
                    break;
                }
                state.m_dataSources.erase(dsn);
                if (attempt == 1) return Fail(kDataSourceFailed, {dsn});
            }
        }
        m_hEnv = found->second->m_hEnv;
        m_hDbc = found->second->m_hDbc;
        connectionUsed = true;

        unsigned short maxName = 0;
        // When the driver gives no answer, m_nMaxNameLen keeps the value it had.
        if (SQL_SUCCEEDED(m_odbc.GetInfo(m_hDbc, SQL_MAX_COLUMN_NAME_LEN, &maxName, sizeof maxName, nullptr)))
            m_nMaxNameLen = maxName;

        // Chooses between tables named after components and the names set in the report.
        // CreateSubTable and InsertSubTableRecords make the same choice, and they must agree or
        // rows would go to a table that was not created.
        m_bCompNamedTables = ov::EqualsNoCase(report->m_reportType, Text(kComponentTablesType)) ? 1 : 0;
        const std::string mainTable = m_bCompNamedTables ? busComp->GetName() : report->m_exportTable;

        StmtHandle tableStmt(m_odbc, m_hDbc);
        StmtHandle insert(m_odbc, m_hDbc);
        insertStmt = insert.get();

        // The columns are filed under the table's name, as MakeTable and BuildInsertStmt are given
        // the name and not the list. The clean-up empties the whole collection.
        CStringArray& columns = m_tableColumns[mainTable];
        if (!report->m_fields.empty()) {
            for (const std::string& name : report->m_fields) {
                COVField* field = nullptr;
                // A listed field the component doesn't accept is left out, and the message it
                // caused is cleared below. CreateSubTable is stricter: there such a field ends the
                // export.
                if (!busComp->ValidateFieldDef(name, field)) columns.push_back(name);
            }
            busComp->ClearErrorMsg();
        } else {
            std::string name;
            COVField* field = nullptr;
            for (int first = 1; busComp->EnumFields(first, name, field); first = 0)
                if (field && IsExportedType(field->GetDataType())) columns.push_back(name);
        }
        if (Cancelled()) return Fail(kCancelled);

        // All tables are made before the first row is inserted. MakeTable commits, so making one
        // later would also commit rows that a failed export has to take back.
        if (uint16_t status = MakeTable(busComp, mainSys, mainTable, nullptr, 0, 1)) return status;
        if (report->m_bSystemColumns) CreateIndexOnRowId(mainTable);
        for (auto& sub : report->m_subReports)
            if (uint16_t status = CreateSubTable(busObj, busComp, sub.get(), subSys)) return status;
        if (Cancelled()) return Fail(kCancelled);

        std::string stmt;
        // The insert statement is prepared and bound once; InsertRecords then reuses it with the
        // same parameters for each record.
        if (uint16_t status = BuildInsertStmt(busComp, mainSys, mainTable, stmt, params, 0, 1)) return status;
        if (!insertStmt || !SQL_SUCCEEDED(m_odbc.Prepare(insertStmt, SqlText(stmt.c_str()), kNts)))
            return Fail(kPrepareFailed);
        if (uint16_t status = BindParameters(insertStmt, params)) return status;

        auto component = [&](uint16_t status) {
            CopyErrorMsg(busComp);
            return status;
        };
        const std::string& rowIdName = Text(kRowIdField);
        if (!recordId.empty()) {
            // Only a requery of 1 searches for the record. With other values the component must
            // already stand on it, because the current row is exported without comparing its id
            // with recordId.
            if (requery == 1) {
                uint16_t status = busComp->SetSearchSpec(rowIdName, recordId, 0, 0);
                if (!status) status = busComp->Execute(0, 0, 0);
                if (!status) status = busComp->Home();
                if (status) return component(status);
            }
            std::string rowId;
            if (uint16_t status = busComp->FieldValue(rowIdName, rowId)) return component(status);
            // No current row id means there is nothing to write: the export succeeds and leaves
            // the new tables empty.
            if (rowId.empty()) {
                Commit();
                return 0;
            }
            if (uint16_t status = InsertRecords(busComp, insertStmt, params, 1)) return status;
            for (auto& sub : report->m_subReports)
                if (uint16_t status = InsertSubTableRecords(busObj, busComp, sub.get(), subSys)) return status;
            Commit();
            return 0;
        }
        unsigned long count = 0;
        while (busComp->HasCurrentRecord()) {
            std::string rowId;
            if (uint16_t status = busComp->FieldValue(rowIdName, rowId)) return component(status);
            // A row without an id is passed over and not counted, so a component holding only such
            // rows ends as one without records.
            if (!rowId.empty()) {
                ++count;
                // Progress is shown and a stop asked for at rows 5, 10, 15 and so on, before that
                // row is written. A stop requested while row 6 is being written takes effect at
                // row 10.
                if (count % 5 == 0) {
                    std::string text;
                    ovwsprintf(kProgressRows, std::to_string(count).c_str(), text);
                    Progress(busComp, text);
                    const bool stop = Cancelled();
                    busComp->DisableNotify();
                    if (stop) return Fail(kCancelled);
                }
                if (uint16_t status = InsertRecords(busComp, insertStmt, params, count)) return status;
                for (auto& sub : report->m_subReports)
                    if (uint16_t status = InsertSubTableRecords(busObj, busComp, sub.get(), subSys)) return status;
            }
            bool more = false;
            if (uint16_t status = NextRow(busComp, more)) return component(status);
            if (!more) break;
        }
        if (count > 0) {
            Commit();
            return 0;
        }
        // Finding no rows counts as a failure, so the caller gets a status and one message, chosen
        // by whether the report uses the current query. The empty tables stay, as they were
        // committed when made.
        ClearErrorMsg();
        const uint16_t none = report->m_bCurrentQuery ? kNoCurrentRecord : kNoRecords;
        SetErrorMsg(none);
        return none;
    };
    uint16_t status = run();
    if (status) {
        // The error stack outlives the clean-up below.
        COVObject holder;
        holder.CopyErrorMsg(this);
        // Must come before the data source is erased below, as it still uses the connection's
        // handles.
        if (connectionUsed) Rollback();
        CopyErrorMsg(&holder);
    }
    params.clear();
    m_tableColumns.clear();
    m_lengths.clear();
    // The connection is kept for the next export only if the configuration says to hold it, and
    // not after a data source failure. Erasing a name that isn't there does nothing.
    if (model && (status == kDataSourceFailed || !model->GetProductConfig() ||
                  !model->GetProductConfig()->m_bHoldExportOdbcConnection))
        state.m_dataSources.erase(dsn);
    busComp->EnableNotify();
    if (!status) ClearErrorMsg();
    return status;
}

// Moves busComp to its next row: more tells whether there was one. Only the end of the rows ends
// a walk; any other failure (a row that cannot be fetched) is the status.
uint16_t COVExport::NextRow(COVBusComp* busComp, bool& more) {
    // Three outcomes: a row gives more true and 0, the end gives more false and 0, and another
    // failure gives more false and its status.
    const uint16_t status = busComp->NextRecord();
    more = status == 0;
    return status && !COVBusComp::IsEndOfRows(status) ? status : 0;
}

uint16_t COVExport::MakeTable(COVBusComp* busComp, const CStringArray& sysFields, const std::string& table,
                              COVSubReportDef* sub, int interMode, int rowNumber) {
    // Makes the table anew, so rows from an earlier export don't remain. The status of the drop is
    // kept, because its message matters only if the creation fails too: then the creation's
    // message is added to it instead of replacing it.
    const uint16_t dropStatus = DropTable(table);
    std::string stmt;
    if (uint16_t status = BuildCreateTblStmt(busComp, sysFields, table, stmt, sub, interMode, rowNumber)) return status;
    std::string driverText;
    if (!ExecDirect(stmt, &driverText)) {
        CStringArray params{table, driverText};
        if (dropStatus)
            AddErrorMsg(kTableFailed, params, nullptr, 0);
        else
            SetErrorMsg(kTableFailed, params);
        return kTableFailed;
    }
    // A missing table is the normal case.
    if (dropStatus) ClearErrorMsg();
    // From here on a Rollback takes back rows but not this table.
    Commit();
    return 0;
}

// Components come solely from the collection the caller passed in; a null entry counts as missing.
// busObj serves just to name the business object in the message.
uint16_t COVExport::SubBusComp(COVBusObj* busObj, COVSubReportDef* sub, COVBusComp*& busComp) {
    busComp = nullptr;
    if (m_pSubReports) {
        auto found = m_pSubReports->find(sub->m_busComp);
        if (found != m_pSubReports->end()) busComp = found->second;
    }
    if (busComp) return 0;
    std::string busObjName;
    if (busObj) busObj->GetName(busObjName);
    return Fail(OVMSG_BC_NOT_IN_BO, {sub->m_busComp, busObjName});
}

// Creates the sub-report's table, then the intersection table if its link has one, then calls
// itself for the nested sub-reports.
uint16_t COVExport::CreateSubTable(COVBusObj* busObj, COVBusComp* parent, COVSubReportDef* sub,
                                   const CStringArray& sysFields) {
    COVBusComp* busComp = nullptr;
    if (uint16_t status = SubBusComp(busObj, sub, busComp)) return status;
    COVLinkDef* link = nullptr;
    busComp->GetLinkDef(link);
    const bool interMode = link && !link->m_interTable.empty();
    // A component that has already run its query keeps its rows; otherwise it is executed here and
    // placed on its first row.
    if (!busComp->IsExecuted()) {
        uint16_t status = 0;
        if (m_pReportDef->m_bCurrentQuery && interMode) {
            status = busComp->Execute(0, 0, 1);
        } else {
            busComp->Home();
            status = busComp->Execute(1, 0, 1);
        }
        if (!status) status = busComp->Home();
        if (status) {
            CopyErrorMsg(busComp);
            return status;
        }
    }
    CStringArray columns, interColumns;
    if (interMode) {
        // The first two columns of the intersection table are its keys to the parent and to the
        // child, named from the link's name, the join text and the column.
        interColumns.push_back(link->m_name + Text(kLinkColumnJoin) + link->m_interParentCol);
        interColumns.push_back(link->m_name + Text(kLinkColumnJoin) + link->m_interChildCol);
    }
    std::string name;
    COVField* field = nullptr;
    for (int first = 1; busComp->EnumAllFields(first, name, field); first = 0) {
        if (!field || !IsExportedType(field->GetDataType())) continue;
        COVSqlField* sqlField = field->GetSqlField();
        // Fields stored in the intersection table go to that table's list and not to the
        // sub-report's own. Hidden, id and system fields and names already listed are left out
        // altogether.
        if (interMode && sqlField && sqlField->GetTableName() == link->m_interTable) {
            if (!field->IsHidden() && field->GetDataType() != DTYPE_ID && !field->IsSystemField() &&
                std::find(interColumns.begin(), interColumns.end(), name) == interColumns.end())
                interColumns.push_back(name);
            continue;
        }
        // Fields without an SQL field skip this test and are exported.
        if (sqlField && (field->IsInactive(2) || field->IsSystemField())) continue;
        columns.push_back(name);
    }
    // A field list in the report replaces the columns gathered above, but leaves the intersection
    // columns alone.
    if (!sub->m_fields.empty()) {
        columns.clear();
        for (const std::string& wanted : sub->m_fields) {
            COVField* valid = nullptr;
            if (uint16_t status = busComp->ValidateFieldDef(wanted, valid)) {
                CopyErrorMsg(busComp);
                return status;
            }
            columns.push_back(wanted);
        }
        // Without an intersection table the link's destination field is what ties a row to its
        // parent, so it is added when the list lacks it. The comparison ignores case to avoid
        // naming one column twice.
        if (link && !interMode) {
            bool held = false;
            for (const std::string& c : columns) held = held || ov::EqualsNoCase(c, link->m_destField);
            if (!held) columns.push_back(link->m_destField);
        }
    }
    const std::string table = m_bCompNamedTables ? sub->m_busComp : sub->m_tableName;
    m_tableColumns[table] = columns;
    if (uint16_t status = MakeTable(busComp, sysFields, table, sub, 0, 0)) return status;
    CreateIndexOnRowId(table);
    if (interMode) {
        const std::string interTable = m_bCompNamedTables ? sub->m_interName : sub->m_interTableName;
        m_tableColumns[interTable] = interColumns;
        if (uint16_t status = MakeTable(busComp, sysFields, interTable, sub, 1, 0)) return status;
        CreateIndexOnRowId(interTable);
    }
    for (auto& child : sub->m_subReports)
        if (uint16_t status = CreateSubTable(busObj, parent, child.get(), sysFields)) return status;
    return 0;
}

// Runs once for each exported parent record and writes the sub-report's current rows, with their
// nested rows, into the tables CreateSubTable made.
uint16_t COVExport::InsertSubTableRecords(COVBusObj* busObj, COVBusComp*, COVSubReportDef* sub,
                                          const CStringArray& sysFields) {
    COVBusComp* busComp = nullptr;
    if (uint16_t status = SubBusComp(busObj, sub, busComp)) return status;
    const std::string table = m_bCompNamedTables ? sub->m_busComp : sub->m_tableName;
    busComp->DisableNotify();
    // Every return after DisableNotify goes through done, so notification is on again whether the
    // rows were written or not.
    auto done = [&](uint16_t status) {
        busComp->EnableNotify();
        return status;
    };
    if (uint16_t status = busComp->Home()) {
        CopyErrorMsg(busComp);
        return done(status);
    }
    // A parent without sub-report rows is normal and not an error.
    if (!busComp->HasCurrentRecord()) return done(0);
    // Writes all rows of the component into one table. Only the pass over the sub-report's own
    // table descends into nested sub-reports; doing so in the intersection pass too would insert
    // their rows twice.
    auto fill = [&](const std::string& name, int interMode, bool children) -> uint16_t {
        StmtHandle stmt(m_odbc, m_hDbc);
        COVExportParams params;
        std::string text;
        if (uint16_t status = BuildInsertStmt(busComp, sysFields, name, text, params, interMode, 0)) return status;
        if (!stmt.get() || !SQL_SUCCEEDED(m_odbc.Prepare(stmt.get(), SqlText(text.c_str()), kNts)))
            return Fail(kPrepareFailed);
        if (uint16_t status = BindParameters(stmt.get(), params)) return status;
        if (busComp->Home()) return 0;
        while (busComp->HasCurrentRecord()) {
            if (uint16_t status = InsertRecords(busComp, stmt.get(), params, 0)) return status;
            // Nested rows are written while the component still stands on their parent row, before
            // NextRow moves it on.
            if (children)
                for (auto& child : sub->m_subReports)
                    if (uint16_t status = InsertSubTableRecords(busObj, busComp, child.get(), sysFields)) return status;
            bool more = false;
            if (uint16_t status = NextRow(busComp, more)) {
                CopyErrorMsg(busComp);
                return status;
            }
            if (!more) break;
        }
        return 0;
    };
    if (uint16_t status = fill(table, 0, true)) return done(status);
    COVLinkDef* link = nullptr;
    busComp->GetLinkDef(link);
    // The second pass walks the same rows again, this time for the intersection table's columns.
    if (link && !link->m_interTable.empty()) {
        const std::string interTable = m_bCompNamedTables ? sub->m_interName : sub->m_interTableName;
        if (uint16_t status = fill(interTable, 1, false)) return done(status);
    }
    return done(0);
}
