#include "bench/objmgr_pairs.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string_view>

#include "bench/cheap_read.h"
#include "bench/digest.h"
#include "bench/engine_fixture.h"
#include "bench/engine_pairs.h"
#include "common/udf_app.h"
#include "common/udf_applet.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "objmgr/objmgr.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/client_root.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "tools/repoc/rdef.h"

namespace bench {
namespace {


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

// The checksum of the fields' columns of every row of the walk's statement, from a pass of stmt;
// bytes (when given) receives the bytes of every column.
std::string WalkDigest(sqlite3_stmt* stmt, long long* bytes) {
    const WalkReference& ref = TheWalkReference();
    Digest digest;
    if (bytes) *bytes = 0;
    sqlite3_reset(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; bytes && c < sqlite3_column_count(stmt); ++c) *bytes += sqlite3_column_bytes(stmt, c);
        for (int c : ref.columns) {
            const unsigned char* text = sqlite3_column_text(stmt, c);
            digest.Add(text ? std::string_view(reinterpret_cast<const char*>(text),
                                               static_cast<size_t>(sqlite3_column_bytes(stmt, c)))
                            : std::string_view());
        }
        digest.EndRow();
    }
    sqlite3_reset(stmt);
    return digest.Text();
}

// The walk's checksum from a statement of its own on a plain connection.
class WalkDigestReader {
public:
    ~WalkDigestReader() { sqlite3_finalize(m_stmt); }
    std::string Read(std::string& digest) {
        if (!m_raw.Error().empty()) return m_raw.Error();
        if (!m_stmt && sqlite3_prepare_v2(m_raw.Db(), TheWalkReference().sql.c_str(), -1, &m_stmt, nullptr) != SQLITE_OK)
            return std::string("prepare: ") + sqlite3_errmsg(m_raw.Db());
        digest = WalkDigest(m_stmt, nullptr);
        return {};
    }

private:
    RawConnection m_raw;
    sqlite3_stmt* m_stmt = nullptr;
};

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
        return {};
    }

    // The checksum of the fields' columns and the bytes of every column, from a pass of its own
    // on the data as the run will read it.
    std::string Prepare() override {
        m_digest = WalkDigest(m_stmt, &m_bytes);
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
    // The database's folder is the client root; the repository is read where the build left it.
    m_config->m_cdfName = BenchFile("bench.rep");
    m_model = std::make_unique<COVModel>();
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
    return OpenComponent(m_bo, m_bc);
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
    m_runs.clear();
    for (int i = 0; i < iterations; ++i) {
        long long rows = 0;
        long long bytes = 0;
        watch.Start();
        const std::string error = Walk(nullptr, rows, bytes);
        watch.Stop();
        if (!error.empty()) return error;
        m_runs.emplace_back(rows, bytes);
    }
    return {};
}

// Outside the timed run, a walk of the data as it is now: its checksum of every value, and the
// records and bytes each of the run's walks must have read.
std::string WalkEngine::Check(std::string& digest) {
    Digest d;
    long long rows = 0;
    long long bytes = 0;
    if (std::string e = Walk(&d, rows, bytes); !e.empty()) return e;
    digest = d.Text();
    for (const auto& [runRows, runBytes] : m_runs)
        if (runRows != rows || runBytes != bytes)
            return std::to_string(runRows) + " records of " + std::to_string(runBytes) + " bytes read, not " +
                   std::to_string(rows) + " of " + std::to_string(bytes);
    return {};
}

// --- the generated repository ---------------------------------------------------------------------

namespace {

// Units of five objects each: table, component, applet, view, business object.
int g_units = kDefaultUnits;
int ViewUnit() { return g_units / 2; }
constexpr const char* kGeneratedApp = "Orvane Generated";
const char* const kUnitFields[] = {"Name", "Code", "Status", "City", "Phone", "Amount", "Quantity", "Opened"};
const char* const kUnitColumns[] = {"NAME", "CODE", "STATUS", "CITY", "PHONE", "AMOUNT", "QUANTITY", "OPENED_DT"};

std::string UnitName(int unit) { return "Generated " + std::to_string(unit); }
std::string UnitApplet(int unit) { return UnitName(unit) + " List Applet"; }
std::string UnitView(int unit) { return UnitName(unit) + " View"; }

// The source of the generated repository: the application and kUnits units.
std::string GeneratedSource() {
    std::string src = std::string("Application \"") + kGeneratedApp + "\"\n\n";
    for (int u = 0; u < g_units; ++u) {
        const std::string table = "OV_GEN_" + std::to_string(u);
        src += "Table \"" + table + "\"\n";
        for (const char* column : kUnitColumns) src += std::string("  Column \"") + column + "\"\n    Physical Type = V\n";
        src += "Business Component \"" + UnitName(u) + "\"\n  Table = " + table + "\n";
        for (size_t f = 0; f < std::size(kUnitFields); ++f)
            src += std::string("  Field \"") + kUnitFields[f] + "\"\n    Column = " + kUnitColumns[f] + "\n";
        src += "Applet \"" + UnitApplet(u) + "\"\n  Business Component = \"" + UnitName(u) + "\"\n  List\n";
        for (size_t f = 0; f < std::size(kUnitFields); ++f)
            src += std::string("    List Column \"") + kUnitFields[f] + "\"\n      Field = \"" + kUnitFields[f] +
                   "\"\n      Sequence = " + std::to_string(f + 1) + "\n";
        src += "Business Object \"" + UnitName(u) + "\"\n  Primary Business Component = \"" + UnitName(u) +
               "\"\n  Business Object Component \"" + UnitName(u) + "\"\n";
        src += "View \"" + UnitView(u) + "\"\n  Business Object = \"" + UnitName(u) + "\"\n  Sector 0 = \"" +
               UnitApplet(u) + "\"\n\n";
    }
    return src;
}

// What a view's definitions hold: its applets, each with its component and the component's
// fields that the applet shows, in order.
std::string ViewDescription(const std::string& view, const std::vector<std::string>& applets,
                            const std::vector<std::string>& components, const std::vector<std::string>& fields) {
    std::string text = view + ":";
    for (size_t i = 0; i < applets.size(); ++i) text += " " + applets[i] + " on " + components[i];
    text += "; fields";
    for (const std::string& f : fields) text += " " + f;
    return text;
}

// A client root with the generated repository compiled into its OBJECTS folder and a
// configuration naming it.
struct Generated {
    std::string root;
    std::string repository;
    std::string config;
    long long bytes = 0;
    std::string error;
    ~Generated() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
};

const Generated& TheGenerated() {
    static const Generated generated = [] {
        Generated g;
        g.root = NewTempFolder("orvane-bench-repository-", g.error);
        if (g.root.empty()) return g;
        omtest::MakeClientRoot(g.root);
        g.repository = ov::JoinPath(ov::JoinPath(g.root, "OBJECTS"), "generated.rep");
        g.config = ov::JoinPath(g.root, "GENERATED.CFG");
        repoc::Source source;
        source.Parse("generated.rdef", GeneratedSource());
        if (!source.Errors().empty()) {
            g.error = source.Errors().front().Text();
            return g;
        }
        repoc::CompileOptions options;
        options.versionText = "1.0";
        if (!source.Write(g.repository, options, g.error)) return g;
        const std::string config = std::string("[Orvane]\nApplicationName = ") + kGeneratedApp +
                                   "\nRepositoryFile = generated.rep\nComponentName = none\nDataSource = Bench\n"
                                   "[DataSources]\nBench = Bench Database\n[Bench]\nDLL = sqlanyconn.dll\n"
                                   "ConnectString = bench.db\n";
        if (!ov::WriteFileBytes(g.config, config, g.error)) return g;
        std::error_code ec;
        g.bytes = static_cast<long long>(std::filesystem::file_size(g.repository, ec));
        if (ec) g.error = g.repository + ": " + ec.message();
        return g;
    }();
    return generated;
}

// The baseline: the whole repository file read once.
class ReadWholeFile : public Side {
public:
    std::string Setup() override {
        const Generated& g = TheGenerated();
        if (!g.error.empty()) return g.error;
        std::vector<std::string> fields(std::begin(kUnitFields), std::end(kUnitFields));
        m_digest = ViewDescription(UnitView(ViewUnit()), {UnitApplet(ViewUnit())}, {UnitName(ViewUnit())}, fields);
        return {};
    }

    std::string Run(int iterations, Stopwatch& watch) override {
        const Generated& g = TheGenerated();
        m_wrong.clear();
        for (int i = 0; i < iterations; ++i) {
            std::string error;
            watch.Start();
            const bool read = ov::ReadFileWhole(g.repository, m_bytes, error);
            watch.Stop();
            if (!read) return error;
            if (static_cast<long long>(m_bytes.size()) != g.bytes)
                m_wrong = std::to_string(m_bytes.size()) + " bytes read of " + std::to_string(g.bytes);
        }
        return {};
    }

    std::string Check(std::string& digest) override {
        digest = m_digest;
        return m_wrong;
    }

private:
    std::string m_digest;
    std::string m_wrong;
    std::vector<char> m_bytes;  // its room kept from read to read
};

}  // namespace

void SetGeneratedUnits(int units) { g_units = units; }

// --- LoadEngine ---------------------------------------------------------------------------------------

LoadEngine::LoadEngine() = default;
LoadEngine::~LoadEngine() { Finish(); }

std::string LoadEngine::Setup() { return TheGenerated().error; }

std::string LoadEngine::Prepare() {
    Finish();
    m_started = QRXObjMgrDLLInit("ENU") == 0;
    if (!m_started) return "the object manager did not start";
    m_config = std::make_unique<COVProductConfig>();
    if (m_config->ReadFile(TheGenerated().config.c_str()) != 1) return "cannot read " + TheGenerated().config;
    m_model = std::make_unique<COVModel>();
    return {};
}

void LoadEngine::Finish() {
    m_model.reset();
    m_config.reset();
    if (m_started) QRXObjMgrDLLExit();
    m_started = false;
}

std::string LoadEngine::Load(COVModel& model, COVProductConfig& config) {
    if (model.Load(&config)) return "load: " + FirstMessage(model);
    return {};
}

std::string LoadEngine::ReadView(COVModel& model, std::string& description) {
    const std::string view = UnitView(ViewUnit());
    COVUdfView* def = nullptr;
    if (model.GetViewDef(view, def) || !def) return "view: " + FirstMessage(model);
    std::vector<std::string> applets, components, fields;
    std::string name;
    OVRect rect;
    int position = 0;
    for (int first = 1; def->EnumFrames(first, name, rect, position); first = 0) {
        COVUdfFrame* applet = nullptr;
        if (model.GetFrameDef(name, applet) || !applet) return "applet " + name + ": " + FirstMessage(model);
        // The component's definition from the store: the model's would log on to its data source.
        COVDefStore* store = COVDataMgrState::GetState()->GetDefStore();
        COVSqlBCDef* bc = nullptr;
        if (store->GetSqlBCDef(applet->m_busCompName, bc, 1, 0) || !bc)
            return "component " + applet->m_busCompName + ": " + FirstMessage(*store);
        applets.push_back(name);
        components.push_back(applet->m_busCompName);
        for (const auto& column : applet->m_listColumns) {
            COVSqlFieldDef* field = nullptr;
            if (bc->GetSqlFieldDef(column->m_fieldName, field) && field) fields.push_back(column->m_fieldName);
        }
    }
    description = ViewDescription(view, applets, components, fields);
    return {};
}

std::string LoadEngine::Run(int iterations, Stopwatch& watch) {
    for (int i = 0; i < iterations; ++i) {
        if (i > 0)
            if (std::string e = Prepare(); !e.empty()) return e;
        watch.Start();
        std::string error = Load(*m_model, *m_config);
        if (error.empty()) error = ReadView(*m_model, m_description);
        watch.Stop();
        if (!error.empty()) return error;
    }
    return {};
}

std::string LoadEngine::Check(std::string& digest) {
    digest = m_description;
    Finish();
    return {};
}

// --- the pairs ---------------------------------------------------------------------------------------

Pair WalkPair(std::unique_ptr<Side> engine) {
    Pair p;
    p.name = "Walk";
    p.what = "component execute + walk, " + std::to_string(Rows()) + " rows";
    p.goal = {"<= 1.2x", 1.2, false};
    p.repetitions = 15;
    p.seconds = 0;
    p.engine = engine ? std::move(engine) : std::make_unique<WalkEngine>();
    p.baseline = std::make_unique<WalkRaw>();
    p.limit = std::make_unique<CheapRead>(
        [](std::string& sql, CheapRead::Position&) {
            sql = TheWalkReference().sql;
            return TheWalkReference().error;
        },
        [raw = std::make_shared<WalkDigestReader>()](std::string& digest) { return raw->Read(digest); });
    p.counted = [] { return std::vector<std::string>{TheWalkReference().sql}; };
    // A row a third of the way in: its city, a field the walk reads.
    p.change = CityChange([] { return RowId(Rows() / 3); });
    p.defaultCacheToo = true;
    return p;
}

// Each iteration loads a new model.
Pair LoadPair(std::unique_ptr<Side> engine) {
    Pair p;
    p.name = "Load";
    p.what = "load + one view's definitions, " + std::to_string(g_units * 5) + " objects";
    p.goal = {"< 0.3x", 0.3, true};
    p.repetitions = 15;
    p.seconds = 0.2;
    p.engine = engine ? std::move(engine) : std::make_unique<LoadEngine>();
    p.baseline = std::make_unique<ReadWholeFile>();
    return p;
}

// The load first: a model of its own in a process where no other is loaded.
std::vector<Pair> ObjMgrPairs() {
    std::vector<Pair> pairs;
    pairs.push_back(LoadPair());
    pairs.push_back(WalkPair());
    return pairs;
}

}  // namespace bench
