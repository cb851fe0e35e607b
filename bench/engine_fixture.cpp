/*
 * Builds the generated database in a temporary folder and opens it in two ways: through the data
 * manager's model and logon, and as a plain SQLite connection. Both ways start from TheDatabase,
 * which makes the files at its first call and removes them when the program ends, so the row count
 * has to be set before that. Failures are kept as error texts rather than thrown: an empty text
 * means success, and the later steps are skipped once one is set.
 */
#include "bench/engine_fixture.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "datamgr/model/data_source.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/sql_obj.h"
#include "outside/sqlany/dialect.h"
#include "outside/sqlany/users.h"
#include "platform/core/file.h"
#include "platform/core/library.h"

namespace bench {
namespace {

// The layer's wait for another connection's hold on the file.
constexpr int kBusyWaitMs = 5000;

// build/bench: the compiled repository and its schema, beside the program folder build/bin.
std::string BuildFile(const std::string& name) {
    return ov::JoinPath(ov::JoinPath(ov::DirName(ov::ProgramFolder()), "bench"), name);
}

// Runs one or more statements and drops any rows they give. The error text is written only on
// failure, and SQLite's own message is copied before it is freed.
bool Exec(sqlite3* db, const std::string& sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// The rows: fixed seed, raw generator words only, so every run and every library makes the same
// values.
bool FillRows(sqlite3* db, std::string& error) {
    static const char* const first[] = {"Harbour", "Larch",  "Quarry", "Meadow", "Copper", "Falcon", "Granite", "Willow",
                                        "Amber",   "Bramble", "Cinder", "Delta",  "Ember",  "Fjord",  "Heron",   "Juniper"};
    static const char* const second[] = {"Supplies", "Yard", "Works", "Traders", "Foods", "Logistics", "Partners", "Mills"};
    static const char* const statuses[] = {"Open", "Pending", "Closed", "Won", "Lost"};
    static const char* const cities[] = {"Lisbon", "Ghent",  "Porto", "Leeds",   "Turin", "Bergen", "Krakow", "Lyon",
                                         "Malmo",  "Aarhus", "Cork",  "Seville", "Graz",  "Utrecht", "Tartu", "Basel"};
    // Parameter ?2 appears twice, so CREATED and LAST_UPD get the same time, and 14 parameters
    // fill 19 columns.
    const std::string insert = std::string("INSERT INTO ") + kTable +
                               " (ROW_ID, CREATED, CREATED_BY, LAST_UPD, LAST_UPD_BY, MODIFICATION_NUM, CONFLICT_ID,"
                               " NAME, CODE, STATUS, CITY, PHONE, AMOUNT, QUANTITY, RATE, OPENED_DT, CHANGED_TS,"
                               " ACTIVE_FLG, OWNER_ID) VALUES (?1, ?2, '0-1', ?2, '0-1', 0, '0', ?3, ?4, ?5, ?6, ?7,"
                               " ?8, ?9, ?10, ?11, ?12, ?13, ?14)";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, insert.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    // One transaction holds all the inserts; without it each row would be a commit of its own.
    if (!Exec(db, "BEGIN", error)) return false;
    std::mt19937 rng(20240611);
    char text[64];
    bool ok = true;
    for (int n = 0; n < Rows() && ok; ++n) {
        // SQLITE_TRANSIENT makes SQLite copy the value, which is needed because text is
        // overwritten by the next column and temporary strings end with the call.
        auto bind = [&](int index, const std::string& value) {
            sqlite3_bind_text(stmt, index, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        };
        // Each value drawn in its own statement: the order of a call's arguments is not fixed.
        std::vector<unsigned> v;
        // The position in this list is the index into v used below, so a range put in the middle
        // shifts every later column and all later random values. The ranges 16, 8, 5 and 16 at
        // v[3], v[4], v[7] and v[8] are the lengths of the four word arrays and must stay within
        // them. Days are drawn from 28, so that each date exists in every month.
        for (unsigned range : {12u, 28u, 60u, 16u, 8u, 100000u, 1000000u, 5u, 16u, 100u, 10000u, 10000000u, 500u,
                               1000u, 10u, 12u, 28u, 10u, 12u, 28u, 24u, 60u, 60u, 4u, 50u})
            v.push_back(static_cast<unsigned>(rng() % range));
        bind(1, RowId(n));
        // With v[0] = 1, v[1] = 27 and v[2] = 5 this gives 2024-02-28 09:05:00.
        std::snprintf(text, sizeof text, "2024-%02u-%02u 09:%02u:00", 1 + v[0], 1 + v[1], v[2]);
        bind(2, text);
        std::snprintf(text, sizeof text, "%s %s %05u", first[v[3]], second[v[4]], v[5]);
        bind(3, text);
        std::snprintf(text, sizeof text, "C%06u", v[6]);
        bind(4, text);
        bind(5, statuses[v[7]]);
        bind(6, cities[v[8]]);
        std::snprintf(text, sizeof text, "+44 20 79%02u %04u", v[9], v[10]);
        bind(7, text);
        // The draw counts hundredths: 1234567 becomes 12345.67, and the largest amount is
        // 99999.99.
        sqlite3_bind_double(stmt, 8, static_cast<double>(v[11]) / 100.0);
        sqlite3_bind_int(stmt, 9, static_cast<int>(1 + v[12]));
        sqlite3_bind_double(stmt, 10, static_cast<double>(v[13]) / 1000.0);
        std::snprintf(text, sizeof text, "%04u-%02u-%02u", 2015 + v[14], 1 + v[15], 1 + v[16]);
        bind(11, text);
        std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 2015 + v[17], 1 + v[18], 1 + v[19], v[20],
                      v[21], v[22]);
        bind(12, text);
        // Only a draw of 0 out of 0 to 3 gives N, so about three rows in four are active.
        bind(13, v[23] ? "Y" : "N");
        std::snprintf(text, sizeof text, "0-%u", 1 + v[24]);
        bind(14, text);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        // The message is taken before the reset, while the connection still describes the failed
        // step.
        if (!ok) error = sqlite3_errmsg(db);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    // After a failed row nothing is committed, and closing the connection rolls the open
    // transaction back.
    return ok && Exec(db, "COMMIT", error);
}

// Returns at the first failure with error set. The folder is filled in before anything is written
// to it, so that its owner can remove it after a failure too.
Database MakeDatabase() {
    Database d;
    d.folder = NewTempFolder("orvane-bench-", d.error);
    if (d.folder.empty()) return d;
    d.file = ov::JoinPath(d.folder, "bench.db");
    d.config = ov::JoinPath(d.folder, "BENCH.CFG");
    auto schema = ov::ReadFileBytes(BuildFile("bench.sql"), d.error);
    if (!schema) return d;
    sqlite3* db = nullptr;
    if (sqlite3_open(d.file.c_str(), &db) != SQLITE_OK) {
        d.error = "cannot make " + d.file;
        // SQLite usually gives a handle even when the open fails, and it has to be closed all the
        // same.
        sqlite3_close(db);
        return d;
    }
    bool ok = Exec(db, *schema, d.error) && FillRows(db, d.error);
    sqlite3_close(db);
    if (!ok) return d;
    if (!esql::SetUserPassword(d.file, kUser, kPassword, esql::HashCost::minimal, d.error)) return d;
    const std::string config = std::string("[Orvane]\nApplicationName = Orvane Bench\nDataSource = Bench\n") +
                               "[DataSources]\nBench = Bench Database\n"
                               "[Bench]\nDLL = sqlanyconn.dll\nSqlStyle = ANSI\nConnectString = bench.db\n"
                               "TableOwner = " + kOwner + "\n";
    if (!ov::WriteFileBytes(d.config, config, d.error)) return d;
    // The configuration's folder is the client root the object manager's model loads from.
    for (const char* sub : {"BIN", "HELP", "MSGTEMPL", "OBJECTS", "REPORTS/ENU", "TEMP"}) {
        std::error_code ec;
        std::filesystem::create_directories(ov::JoinPath(d.folder, sub), ec);
    }
    // The connector's throttle locks stay inside the run's folder.
    setenv("ORVANE_LOCK_DIR", ov::JoinPath(d.folder, "locks").c_str(), 1);
    // Callers take any text here as a failure, so whatever an earlier step left is dropped on
    // success.
    d.error.clear();
    return d;
}

int g_rows = kDefaultRows;

// Ties the folder's life to the static in TheDatabase. The removal takes an error code, so a file
// that cannot be deleted does not throw out of the destructor.
struct Owned {
    Database db = MakeDatabase();
    ~Owned() {
        if (db.folder.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(db.folder, ec);
    }
};

}  // namespace

std::string NewTempFolder(const std::string& prefix, std::string& error) {
    std::random_device seed;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::string folder = ov::JoinPath(ov::UserTempFolder(), prefix + std::to_string(seed()));
        std::error_code ec;
        // create_directory gives false for a folder that already exists, so another run's folder
        // is never taken over; the next attempt draws a new name.
        if (std::filesystem::create_directory(folder, ec)) return folder;
    }
    error = "no temporary folder could be made under " + ov::UserTempFolder();
    return {};
}

std::string FirstMessage(COVObjectBase& o) {
    uint16_t number = 0;
    std::string text;
    int more = 0;
    return o.GetErrorMsg(0, number, text, more) ? std::to_string(number) + ": " + text : std::string("no message");
}

// Has effect on the data only before the first call of TheDatabase. Later it changes what Rows
// returns but not the rows in the file.
void SetRows(int rows) { g_rows = rows; }
int Rows() { return g_rows; }

// The number is not padded, so ids do not sort as their numbers do: 1-B10 comes before 1-B2 as
// text.
std::string RowId(int n) { return "1-B" + std::to_string(n); }

const Database& TheDatabase() {
    static Owned owned;
    return owned.db;
}

// Each step needs the one before it: start the data manager, read the configuration, load the
// model, get and prepare the data source, log on, then fetch the definition. The first failure
// ends the chain with its text in m_error. Most of these calls report failure by a value other
// than zero, but ReadFile reports success by 1.
Session::Session() {
    const Database& db = TheDatabase();
    if (!db.error.empty()) {
        m_error = db.error;
        return;
    }
    m_started = QRXUtilDLLInit("ENU") == 0;
    if (!m_started) {
        m_error = "the data manager did not start";
        return;
    }
    m_config = std::make_unique<COVProductConfig>();
    if (m_config->ReadFile(db.config.c_str()) != 1) {
        m_error = "cannot read " + db.config;
        return;
    }
    m_model = std::make_unique<COVModelPhysDef>(0, 0);
    m_model->SetRepositoryFileName(BuildFile("bench.rep"));
    if (m_model->Load(m_config.get())) {
        m_error = "load: " + FirstMessage(*m_model);
        return;
    }
    if (m_model->GetDataSource("", m_source) || !m_source) {
        m_error = "no data source: " + FirstMessage(*m_model);
        return;
    }
    if (m_source->Init()) {
        m_error = "data source: " + FirstMessage(*m_source);
        return;
    }
    if (m_model->Logon(m_source, kUser, kPassword, m_conn)) {
        m_error = "logon: " + FirstMessage(*m_model);
        return;
    }
    COVDefStore* store = COVDataMgrState::GetState()->GetDefStore();
    if (store->GetSqlBCDef(kBusComp, m_def, 1, 0) || !m_def) m_error = "definition: " + FirstMessage(*store);
}

Session::~Session() {
    // Connector objects go before the data source frees the connector library.
    m_model.reset();
    m_config.reset();
    // Only a start that succeeded is paired with an exit.
    if (m_started) QRXUtilDLLExit();
}

void Session::Releaser::operator()(COVSqlObj* obj) const {
    if (obj) obj->Release();
}

// A failure here is stored in the session's error, so every later call returns an empty pointer as
// well without trying again.
Session::SqlObjPtr Session::NewSqlObj() {
    COVSqlObj* obj = nullptr;
    if (!m_error.empty()) return SqlObjPtr();
    if (m_source->CreateSqlObj(m_def, m_model.get(), obj) || !obj) {
        m_error = "SQL object: " + FirstMessage(*m_source);
        return SqlObjPtr();
    }
    return SqlObjPtr(obj);
}

Session& TheSession() {
    // The session's constructor calls TheDatabase, whose static is therefore finished first and
    // destroyed last. The session is closed before the folder is deleted.
    static Session session;
    return session;
}

RawConnection::RawConnection() {
    const Database& db = TheDatabase();
    if (!db.error.empty()) {
        m_error = db.error;
        return;
    }
    Open(db.file, kOwner);
}

RawConnection::RawConnection(const std::string& file, const std::string& owner) { Open(file, owner); }

// The connection's main database is an empty one in memory, and the file is attached under the
// owner's name, so that tables can be named with their owner as the schema.
void RawConnection::Open(const std::string& file, const std::string& owner) {
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        m_error = "cannot open SQLite";
        return;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_enable_load_extension(m_db, 0);
    sqlite3_busy_timeout(m_db, kBusyWaitMs);
    if (!esql::AddFunctions(m_db)) {
        m_error = "the layer's functions cannot be made";
        return;
    }
    sqlite3_stmt* stmt = nullptr;
    const std::string attach = "ATTACH DATABASE ?1 AS " + owner;
    // The path is bound as a parameter, so quotes in it need no escaping. The chain stops at the
    // first call that fails, and finalizing a null statement does nothing.
    bool ok = sqlite3_prepare_v2(m_db, attach.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
              sqlite3_bind_text(stmt, 1, file.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
              sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    std::string error;
    if (ok && !esql::UseWriteAheadLog(m_db, owner, kBusyWaitMs, error)) {
        m_error = error;
        return;
    }
    if (!ok) m_error = sqlite3_errmsg(m_db);
    // SQLite asks the authorizer while it prepares a statement, so setting it last keeps the
    // ATTACH above from being put to it.
    sqlite3_set_authorizer(m_db, esql::AuthorizeOwnerTables, nullptr);
}

// Statements prepared on this connection must be finalized before this, as sqlite3_close refuses
// to close while one is left.
RawConnection::~RawConnection() { sqlite3_close(m_db); }

// Gives the translated statement, or an empty text with error set. The callback answers false for
// every name it is asked about.
std::string SqliteText(const std::string& statement, std::string& error) {
    esql::Translation t;
    if (!esql::TranslateStatement(statement, [](std::string_view) { return false; }, t, error)) return {};
    return t.sql;
}

}  // namespace bench
