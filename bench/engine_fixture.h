// The data of the engine's benchmarks: a database file in a temporary folder of its own, made
// once per run from the schema that repoc writes for the bench repository and filled with
// generated rows (the same rows on every run); a session logged on to it through the data source
// and the connector, as the system does; and plain SQLite connections to the same file, opened
// with the layer's options, for the baselines and the checks. The folder is removed when the
// program ends.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class COVDataSource;
class COVObjectBase;
class COVDbConn;
class COVModelPhysDef;
class COVProductConfig;
class COVSqlBCDef;
class COVSqlObj;
struct sqlite3;

namespace bench {

inline constexpr int kDefaultRows = 100000;
inline constexpr const char* kOwner = "ORVBENCH";
inline constexpr const char* kTable = "OV_BENCH_ITEM";
inline constexpr const char* kBusComp = "Bench Item";
// The bench database's login (a throwaway database made by the benchmark itself).
inline constexpr const char* kUser = "BENCHER";
inline constexpr const char* kPassword = "kestrel-at-noon";

// The first message of the object's error stack, with its number.
std::string FirstMessage(COVObjectBase& object);

// A new folder of its own under the temporary folder, its name starting with prefix; empty with
// error when none can be made.
std::string NewTempFolder(const std::string& prefix, std::string& error);

// The number of generated rows; set before the database is first used (the harness's tests run
// on a small one).
void SetRows(int rows);
int Rows();

// The generated rows' ids: the row id of row number n (0 .. Rows()-1).
std::string RowId(int n);

// The database of this run, made on first use; empty error when it is ready.
struct Database {
    std::string folder;
    std::string file;
    std::string config;  // the client configuration naming the data source "Bench"
    std::string error;
};
const Database& TheDatabase();

// A session on the database: the data manager started, the configuration read, the model loaded
// with the bench repository, the data source's connector bound and logged on.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::string& Error() const { return m_error; }
    COVModelPhysDef& Model() { return *m_model; }
    COVDbConn* Conn() const { return m_conn; }
    // A new SQL object of the bench business component, released by the deleter.
    struct Releaser {
        void operator()(COVSqlObj* obj) const;
    };
    using SqlObjPtr = std::unique_ptr<COVSqlObj, Releaser>;
    SqlObjPtr NewSqlObj();

private:
    bool m_started = false;
    std::string m_error;
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModelPhysDef> m_model;
    COVDataSource* m_source = nullptr;
    COVSqlBCDef* m_def = nullptr;
    COVDbConn* m_conn = nullptr;
};

// The one session of the run, made on first use.
Session& TheSession();

// A plain SQLite connection opened as the connector's layer opens one: an in-memory main
// database without SQLite's per-call lock, extended result codes, extension loading off, the
// same busy timeout and the layer's functions, the file attached under the table owner's name
// in the write-ahead-log mode, and the layer's authorizer (tables only under the owner's name).
// Of the run's database, or of another file under its owner's name.
class RawConnection {
public:
    RawConnection();
    RawConnection(const std::string& file, const std::string& owner);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    sqlite3* Db() const { return m_db; }
    const std::string& Error() const { return m_error; }

private:
    void Open(const std::string& file, const std::string& owner);

    sqlite3* m_db = nullptr;
    std::string m_error;
};

// The text SQLite is given for a statement of the connector (markers numbered, the dialect's
// rewrites); empty with error when it cannot be rewritten.
std::string SqliteText(const std::string& statement, std::string& error);

}  // namespace bench
