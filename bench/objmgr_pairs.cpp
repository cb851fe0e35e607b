#include "bench/objmgr_pairs.h"

#include <sqlite3.h>

#include <cstring>
#include <string_view>

#include "bench/digest.h"
#include "bench/engine_fixture.h"
#include "bench/engine_pairs.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/product_config.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/bus_comp.h"
#include "objmgr/bus_obj.h"
#include "objmgr/field.h"
#include "objmgr/model.h"
#include "objmgr/objmgr.h"
#include "objmgr/om_messages.h"
#include "platform/core/file.h"
#include "platform/core/library.h"

namespace bench {
namespace {

constexpr const char* kUser = "BENCHER";
constexpr const char* kPassword = "kestrel-at-noon";

std::string BenchFile(const std::string& name) {
    return ov::JoinPath(ov::JoinPath(ov::DirName(ov::ProgramFolder()), "bench"), name);
}

// A new business object of the bench component with the component from it.
std::string OpenComponent(COVBusObj*& bo, COVBusComp*& bc) {
    ModelSession& session = TheModelSession();
    if (!session.Error().empty()) return session.Error();
    if (session.Model().GetBusObj(kBusComp, bo) || !bo) return "business object: " + FirstMessage(session.Model());
    if (bo->GetBusComp(kBusComp, bc) || !bc) return "business component: " + FirstMessage(*bo);
    return {};
}

// The walk's statement and, for each field the walk reads, the statement's column that holds it.
struct WalkReference {
    std::string sql;
    std::vector<std::string> fields;
    std::vector<int> columns;
    std::string error;
};

const WalkReference& TheWalkReference() {
    static const WalkReference reference = [] {
        WalkReference r;
        COVBusObj* bo = nullptr;
        COVBusComp* bc = nullptr;
        r.error = OpenComponent(bo, bc);
        COVSqlObj* obj = nullptr;
        if (r.error.empty() && bc->Execute(0, 0, 0)) r.error = "execute: " + FirstMessage(*bc);
        if (r.error.empty() && (bc->GetSqlObj(obj), !obj)) r.error = "the component has no SQL object";
        if (r.error.empty()) r.sql = SqliteText(obj->GetSqlText(), r.error);
        RawConnection raw;
        if (r.error.empty()) r.error = raw.Error();
        sqlite3_stmt* stmt = nullptr;
        if (r.error.empty() && sqlite3_prepare_v2(raw.Db(), r.sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            r.error = std::string("prepare: ") + sqlite3_errmsg(raw.Db()) + " in " + r.sql;
        // Every field of a column of the component's table, matched with the column of its name.
        std::string name;
        COVField* field = nullptr;
        for (int first = 1; r.error.empty() && bc->EnumAllFields(first, name, field); first = 0) {
            COVSqlField* sqlField = field->GetSqlField();
            if (!sqlField || sqlField->IsCalculated() || sqlField->IsMultiValued()) continue;
            const std::string& column = sqlField->GetColName();
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                if (column == sqlite3_column_name(stmt, c)) {
                    r.fields.push_back(name);
                    r.columns.push_back(c);
                    break;
                }
        }
        sqlite3_finalize(stmt);
        if (r.error.empty() && r.fields.size() < 13)
            r.error = "only " + std::to_string(r.fields.size()) + " fields found in the columns of " + r.sql;
        if (bc) bc->Release();
        if (bo) bo->Release();
        return r;
    }();
    return reference;
}

// The baseline: the component's statement stepped through, every column read as text.
class WalkRaw : public Side {
public:
    ~WalkRaw() override { sqlite3_finalize(m_stmt); }

    std::string Setup() override {
        const WalkReference& ref = TheWalkReference();
        if (!ref.error.empty()) return ref.error;
        if (!m_raw.Error().empty()) return m_raw.Error();
        if (sqlite3_prepare_v2(m_raw.Db(), ref.sql.c_str(), -1, &m_stmt, nullptr) != SQLITE_OK)
            return std::string("prepare: ") + sqlite3_errmsg(m_raw.Db());
        // The checksum of the fields' columns, from one pass outside the timed runs.
        Digest digest;
        while (sqlite3_step(m_stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(m_stmt); ++c) m_bytes += sqlite3_column_bytes(m_stmt, c);
            for (int c : ref.columns) {
                const unsigned char* text = sqlite3_column_text(m_stmt, c);
                digest.Add(text ? std::string_view(reinterpret_cast<const char*>(text),
                                                   static_cast<size_t>(sqlite3_column_bytes(m_stmt, c)))
                                : std::string_view());
            }
            digest.EndRow();
        }
        sqlite3_reset(m_stmt);
        m_digest = digest.Text();
        return {};
    }

    std::string Run(int iterations, Stopwatch& watch) override {
        watch.Start();
        m_wrong = StepEveryColumn(m_stmt, iterations, m_bytes);
        watch.Stop();
        return {};
    }

    std::string Check(std::string& digest) override {
        digest = m_digest;
        return m_wrong;
    }

private:
    RawConnection m_raw;
    sqlite3_stmt* m_stmt = nullptr;
    long long m_bytes = 0;
    std::string m_digest;
    std::string m_wrong;
};

}  // namespace

// --- ModelSession -----------------------------------------------------------------------------------

ModelSession::ModelSession() {
    const Database& db = TheDatabase();
    if (!db.error.empty()) {
        m_error = db.error;
        return;
    }
    m_started = QRXObjMgrDLLInit("ENU") == 0;
    if (!m_started) {
        m_error = "the object manager did not start";
        return;
    }
    m_config = std::make_unique<COVProductConfig>();
    if (m_config->ReadFile(db.config.c_str()) != 1) {
        m_error = "cannot read " + db.config;
        return;
    }
    m_model = std::make_unique<COVModel>();
    m_config->m_cdfName = BenchFile("bench.rep");
    if (m_model->Load(m_config.get())) {
        m_error = "load: " + FirstMessage(*m_model);
        return;
    }
    // Logged on to the data source as the engine's session is, without the session's own
    // components (employee, positions), which the bench repository does not define.
    COVDataSource* source = nullptr;
    if (m_model->GetDataSource("", source) || !source) {
        m_error = "no data source: " + FirstMessage(*m_model);
        return;
    }
    if (source->Init()) {
        m_error = "data source: " + FirstMessage(*source);
        return;
    }
    COVDbConn* conn = nullptr;
    if (m_model->Logon(source, kUser, kPassword, conn)) m_error = "logon: " + FirstMessage(*m_model);
}

ModelSession::~ModelSession() {
    m_model.reset();
    m_config.reset();
    if (m_started) QRXObjMgrDLLExit();
}

ModelSession& TheModelSession() {
    static ModelSession session;
    return session;
}

// --- WalkEngine -------------------------------------------------------------------------------------

WalkEngine::WalkEngine() = default;

WalkEngine::~WalkEngine() {
    if (m_bc) m_bc->Release();
    if (m_bo) m_bo->Release();
}

std::vector<std::string> WalkEngine::Fields() { return TheWalkReference().fields; }

std::string WalkEngine::Setup() {
    const WalkReference& ref = TheWalkReference();
    if (!ref.error.empty()) return ref.error;
    m_fields = Fields();
    if (std::string e = OpenComponent(m_bo, m_bc); !e.empty()) return e;
    // The checksum of every value, from one pass outside the timed runs.
    Digest digest;
    if (std::string e = Walk(&digest, m_rows, m_bytes); !e.empty()) return e;
    m_digest = digest.Text();
    return {};
}

// The component executed and walked from the first record, every field read; with a digest each
// value is added to it.
std::string WalkEngine::Walk(Digest* digest, long long& rows, long long& bytes) {
    rows = 0;
    bytes = 0;
    std::string value;
    uint16_t status = m_bc->Execute(0, 0, 0);
    if (!status) status = m_bc->Home();
    if (!status) status = m_bc->CheckActiveRow();
    for (; status == 0; status = m_bc->NextRecord()) {
        for (const std::string& field : m_fields) {
            if (m_bc->FieldValue(field, value)) return field + ": " + FirstMessage(*m_bc);
            bytes += static_cast<long long>(value.size());
            if (digest) digest->Add(value);
        }
        if (digest) digest->EndRow();
        ++rows;
    }
    return status == OVMSG_NO_NEXT_ROW ? std::string() : FirstMessage(*m_bc);
}

std::string WalkEngine::Run(int iterations, Stopwatch& watch) {
    m_wrong.clear();
    for (int i = 0; i < iterations; ++i) {
        long long rows = 0;
        long long bytes = 0;
        watch.Start();
        const std::string error = Walk(nullptr, rows, bytes);
        watch.Stop();
        if (!error.empty()) return error;
        if (rows != Rows() || bytes != m_bytes)
            m_wrong = std::to_string(rows) + " records of " + std::to_string(bytes) + " bytes read, not " +
                      std::to_string(Rows()) + " of " + std::to_string(m_bytes);
    }
    return {};
}

std::string WalkEngine::Check(std::string& digest) {
    digest = m_digest;
    return m_wrong;
}

// --- the pairs ---------------------------------------------------------------------------------------

Pair WalkPair(std::unique_ptr<Side> engine) {
    Pair p;
    p.name = "Walk";
    p.what = "component execute + walk, " + std::to_string(Rows()) + " rows";
    p.goal = {"<= 1.4x", 1.4, false};
    p.repetitions = 9;
    p.seconds = 0;
    p.engine = engine ? std::move(engine) : std::make_unique<WalkEngine>();
    p.baseline = std::make_unique<WalkRaw>();
    return p;
}

std::vector<Pair> ObjMgrPairs() {
    std::vector<Pair> pairs;
    pairs.push_back(WalkPair());
    return pairs;
}

}  // namespace bench
