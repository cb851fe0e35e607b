/*
 * Stands between the database connector and the embedded-SQL layer: Install hands the connector a
 * copy of the layer's call table in which ten calls lead here first. The replacements share one
 * static State, where prepare records what kind of statement each area and number holds, and
 * execute looks it up to plant a fault or note that a write transaction is open. Commit uses that
 * note for the kill point. BeginOp restarts the call counts for an operation, so a plan's nth is
 * counted from there. A failure made here is remembered by area, so that ErrorText can answer with
 * a text of its own.
 */
#include "tools/soak/faults.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "datamgr/sql/planted_fault.h"
#include "outside/sqlany/esql.h"
#include "platform/core/library.h"
#include "platform/core/text.h"

namespace soak {

namespace {

// A statement as the planted faults see it.
enum class Shape { other, logInsert, guardedAccountUpdate, update };

// guardAlwaysTrue works on the text at prepare, so it reaches only statements prepared after it
// was planted. The other three are decided at each execute, from the shape recorded at prepare.
enum class Planted { none, droppedLogRow, guardAlwaysTrue, falseConflict, writeOutage };

struct State {
    // Null until Install ran; the replacement calls pass on through it without a check.
    const EsqlApi* real = nullptr;
    EsqlApi table{};
    std::optional<FaultPlan> plan;
    bool fired = false;
    // Indexed by LayerCall's value, so a sixth call in that enum needs a sixth place here.
    int counts[5] = {0, 0, 0, 0, 0};
    std::function<void(const FaultPlan&)> onFired;
    // The areas whose last call failed by plan, whose error text is ours.
    std::map<const EsqlArea*, bool> injected;
    // The statements that change rows, by area and number, and the areas with such a change run.
    std::map<std::pair<const EsqlArea*, int32_t>, bool> writes;
    std::map<std::pair<const EsqlArea*, int32_t>, Shape> shapes;
    Planted planted = Planted::none;
    // BeginOp leaves this alone, so "every fourth" and "every tenth" run on across operations.
    int plantedSeen = 0;  // statements of the planted fault's shape run so far
    std::map<const EsqlArea*, bool> writing;
    bool killArmed = false;
    bool killAtCommit = true;
    std::function<void()> stop;
    std::unique_ptr<ov::Library> connector;
};

// Built at the first call and kept until the program ends, so the table and the connector library
// in it outlast the connector's use of them.
State& S() {
    static State state;
    return state;
}

const char kInjected[] = "soak: a failure injected into the embedded-SQL layer";
const char kOutage[] = "soak: a planted write outage";

// Whether the call is the one planned to fail; counts it.
bool Fails(LayerCall call, EsqlArea* area) {
    State& s = S();
    const int n = ++s.counts[static_cast<int>(call)];
    // Whatever this call's outcome, an earlier injected failure is over for the area; otherwise
    // ErrorText would give our text for a real error that follows.
    s.injected.erase(area);
    // The count starts at 1: with a plan of execute and nth 3, two executes pass and the third
    // fails. fired then lets the operation's later calls through.
    if (!s.plan || s.fired || s.plan->call != call || s.plan->nth != n) return false;
    s.fired = true;
    s.injected[area] = true;
    // Clears the message arguments and the row count, so that nothing of the area's previous call
    // is read as part of this failure.
    std::memset(area->arg, 0, sizeof area->arg);
    area->argLength = 0;
    area->diag[2] = 0;
    area->code = call == LayerCall::commit ? ESQL_BUSY : ESQL_ERROR;
    if (s.onFired) s.onFired(*s.plan);
    return true;
}

// Leading blanks and opening parentheses are skipped and case is ignored, so " (insert ..." counts
// as a change too.
bool IsChange(const char* sql) {
    while (*sql == ' ' || *sql == '\n' || *sql == '\t' || *sql == '(') ++sql;
    for (const char* word : {"INSERT", "UPDATE", "DELETE"})
        if (ov::StartsWithNoCase(sql, word)) return true;
    return false;
}

bool StartsWithWord(const char* sql, const char* word) {
    while (*sql == ' ' || *sql == '\n' || *sql == '\t' || *sql == '(') ++sql;
    return ov::StartsWithNoCase(sql, word);
}

Shape ShapeOf(const std::string& sql) {
    if (StartsWithWord(sql.c_str(), "INSERT") && sql.find("OV_TXN_LOG") != std::string::npos) return Shape::logInsert;
    if (!StartsWithWord(sql.c_str(), "UPDATE")) return Shape::other;
    // The blank required after the name keeps out longer table names that begin with OV_ACCOUNT.
    // An owner before the name and quotes around it are both optional.
    static const std::regex account("^\\s*UPDATE\\s+(\\S+\\.)?\"?OV_ACCOUNT\"?\\s");
    const size_t where = sql.find("WHERE");
    if (std::regex_search(sql, account) && where != std::string::npos &&
        sql.find("MODIFICATION_NUM", where) != std::string::npos)
        return Shape::guardedAccountUpdate;
    return Shape::update;
}

// An update whose modification-number guard always holds: "MODIFICATION_NUM = x" after WHERE
// becomes "(MODIFICATION_NUM = x OR 1 = 1)", its variables as they were. The id counter keeps
// its guard: without it two writers take the same ids, and the run fails on a repeated key
// before any update is lost.
std::string GuardAlwaysTrue(const std::string& sql) {
    const size_t where = sql.find("WHERE");
    if (where == std::string::npos || !StartsWithWord(sql.c_str(), "UPDATE")) return sql;
    if (sql.substr(0, where).find("OV_ID_GENERATOR") != std::string::npos) return sql;
    // Only the part from WHERE on is rewritten, since the same words in the SET list are an
    // assignment, which the added OR would spoil. The value ends at a blank or a closing
    // parenthesis, so a guard inside parentheses stays balanced.
    static const std::regex guard("MODIFICATION_NUM\\s*=\\s*([^\\s)]+)");
    return sql.substr(0, where) + std::regex_replace(sql.substr(where), guard, "(MODIFICATION_NUM = $1 OR 1 = 1)");
}

// Whether the planted fault takes this run of a statement.
bool PlantedTakes(Shape shape) {
    State& s = S();
    switch (s.planted) {
        // The shape is tested first, so only statements of that shape are counted: log inserts 4,
        // 8, 12 and so on are taken.
        case Planted::droppedLogRow: return shape == Shape::logInsert && ++s.plantedSeen % 4 == 0;
        case Planted::falseConflict: return shape == Shape::guardedAccountUpdate && ++s.plantedSeen % 10 == 0;
        case Planted::writeOutage: return shape == Shape::update || shape == Shape::guardedAccountUpdate;
        default: return false;
    }
}

void Stop() {
    State& s = S();
    // Disarmed before the hook runs, so KillArmed already answers false inside it.
    s.killArmed = false;
    if (s.stop) s.stop();
}

void Prepare(EsqlArea* area, const char* sql, int32_t* statement) {
    if (Fails(LayerCall::prepare, area)) return;
    State& s = S();
    const std::string text = sql ? sql : "";
    const std::string run = s.planted == Planted::guardAlwaysTrue ? GuardAlwaysTrue(text) : text;
    s.real->prepare(area, run.c_str(), statement);
    if (area->code == ESQL_OK && statement) {
        // Both records are made from the text as it came, not from the rewritten one, and only
        // when the prepare succeeded and gave a number.
        s.writes[{area, *statement}] = IsChange(text.c_str());
        s.shapes[{area, *statement}] = ShapeOf(text);
    }
}

void Execute(EsqlArea* area, int32_t statement, const EsqlDescriptor* binds) {
    if (Fails(LayerCall::execute, area)) return;
    State& s = S();
    auto shape = s.shapes.find({area, statement});
    // A statement taken here returns before writing is set, so a dropped log row alone doesn't
    // make its transaction count as a write for the kill point.
    if (shape != s.shapes.end() && PlantedTakes(shape->second)) {
        std::memset(area->arg, 0, sizeof area->arg);
        area->argLength = 0;
        if (s.planted == Planted::writeOutage) {
            s.injected[area] = true;
            area->diag[2] = 0;
            area->code = ESQL_ERROR;
            return;
        }
        // Answered as done without running: a log row not written, or an update of no row.
        area->diag[2] = s.planted == Planted::droppedLogRow ? 1 : 0;
        area->code = ESQL_OK;
        return;
    }
    s.real->execute(area, statement, binds);
    auto it = s.writes.find({area, statement});
    // A change that found no row still marks the transaction as writing, but the kill right after
    // a write waits for one that ended in ESQL_OK.
    if (it != s.writes.end() && it->second && (area->code == ESQL_OK || area->code == ESQL_NO_ROW)) {
        s.writing[area] = true;
        if (s.killArmed && !s.killAtCommit && area->code == ESQL_OK) Stop();
    }
}

void Drop(EsqlArea* area, int32_t statement) {
    // Both records go with the statement, so a later one with the same area and number can't
    // inherit its shape.
    S().writes.erase({area, statement});
    S().shapes.erase({area, statement});
    S().real->drop(area, statement);
}

void Open(EsqlArea* area, const char* cursor, const EsqlDescriptor* binds) {
    if (Fails(LayerCall::open, area)) return;
    S().real->open(area, cursor, binds);
}

void Fetch(EsqlArea* area, const char* cursor, EsqlDescriptor* into, int32_t rows) {
    if (Fails(LayerCall::fetch, area)) return;
    S().real->fetch(area, cursor, into, rows);
}

void FetchRows(EsqlArea* area, const char* cursor, const EsqlColumn* columns, int32_t count, int32_t rows,
               EsqlRowSink sink, void* context) {
    if (Fails(LayerCall::fetch, area)) return;
    S().real->fetchRows(area, cursor, columns, count, rows, sink, context);
}

void Commit(EsqlArea* area) {
    State& s = S();
    const bool writing = s.writing[area];
    // Comes before Fails, so an armed kill wins over a failure planned for the same commit, and
    // the real commit hasn't been called when the worker stops.
    if (writing && s.killArmed && s.killAtCommit) Stop();
    // A commit that fails leaves the transaction open, as the database's own refusal does.
    if (Fails(LayerCall::commit, area)) return;
    s.real->commit(area);
    // After a refused commit the mark stays, because the transaction is still open and its next
    // commit is again one of a write.
    if (area->code == ESQL_OK) s.writing.erase(area);
}

void Rollback(EsqlArea* area) {
    S().injected.erase(area);
    S().real->rollback(area);
    S().writing.erase(area);
}

void Disconnect(EsqlArea* area) {
    State& s = S();
    s.writing.erase(area);
    s.injected.erase(area);
    // The maps are keyed by the area's address; entries left behind would be taken for those of a
    // new connection using the same area. erase returns the next entry, which keeps the loop
    // valid.
    for (auto it = s.writes.begin(); it != s.writes.end();) it = it->first.first == area ? s.writes.erase(it) : ++it;
    for (auto it = s.shapes.begin(); it != s.shapes.end();) it = it->first.first == area ? s.shapes.erase(it) : ++it;
    s.real->disconnect(area);
}

void ErrorText(const EsqlArea* area, char* buffer, int32_t size) {
    // An entry's presence is what counts. With a size of 0 there is no room even for the closing
    // zero, so nothing is written here.
    if (S().injected.count(area) && size > 0) {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", S().planted == Planted::writeOutage ? kOutage : kInjected);
        return;
    }
    S().real->errorText(area, buffer, size);
}

}  // namespace

const char* CallName(LayerCall call) {
    switch (call) {
        case LayerCall::prepare: return "prepare";
        case LayerCall::execute: return "execute";
        case LayerCall::open: return "open";
        case LayerCall::fetch: return "fetch";
        case LayerCall::commit: return "commit";
    }
    return "?";
}

bool ParseCall(const std::string& name, LayerCall& call) {
    // Compares with CallName's own answers, so the names are kept in one place. call is left as it
    // was when none matches.
    for (LayerCall c : {LayerCall::prepare, LayerCall::execute, LayerCall::open, LayerCall::fetch, LayerCall::commit})
        if (name == CallName(c)) {
            call = c;
            return true;
        }
    return false;
}

bool FaultLayer::Install(std::string& error) {
    State& s = S();
    s.real = esql_api();
    // Starts from a full copy, so a call not replaced below goes straight to the real layer.
    s.table = *s.real;
    s.table.prepare = Prepare;
    s.table.execute = Execute;
    s.table.drop = Drop;
    s.table.open = Open;
    s.table.fetch = Fetch;
    s.table.fetchRows = FetchRows;
    s.table.commit = Commit;
    s.table.rollback = Rollback;
    s.table.disconnect = Disconnect;
    s.table.errorText = ErrorText;
    s.connector = ov::Library::Load("sqlanyconn.dll", error);
    if (!s.connector) return false;
    auto setApi = s.connector->EntryAs<void (*)(const EsqlApi*)>("SqlAnyConnSetEsqlApi");
    if (!setApi) {
        error = "the connector has no entry SqlAnyConnSetEsqlApi";
        return false;
    }
    setApi(&s.table);
    return true;
}

// Clears only what belongs to one operation: a planted fault, an armed kill and the records of
// prepared statements stay in force.
void FaultLayer::BeginOp(std::optional<FaultPlan> plan) {
    State& s = S();
    s.plan = plan;
    s.fired = false;
    for (int& count : s.counts) count = 0;
}

bool FaultLayer::Fired() { return S().fired; }

void FaultLayer::OnFired(std::function<void(const FaultPlan&)> hook) { S().onFired = std::move(hook); }

void FaultLayer::ArmKill(bool atCommit, std::function<void()> stop) {
    State& s = S();
    s.killArmed = true;
    s.killAtCommit = atCommit;
    s.stop = std::move(stop);
}

bool FaultLayer::KillArmed() { return S().killArmed; }

bool PlantFault(const std::string& name, std::string& error) {
    static const std::pair<const char*, Planted> kLayer[] = {{"dropped-log-row", Planted::droppedLogRow},
                                                             {"guard-always-true", Planted::guardAlwaysTrue},
                                                             {"false-conflict", Planted::falseConflict},
                                                             {"write-outage", Planted::writeOutage}};
    // The layer's faults share one field, so planting a second replaces the first. The two names
    // after the loop are handed to the engine instead and leave that field alone.
    for (const auto& [known, fault] : kLayer)
        if (name == known) {
            S().planted = fault;
            return true;
        }
    if (name == "refused-change-kept") {
        OVPlantFault(OVPlantedFault::refusedChangeKept);
        return true;
    }
    if (name == "child-on-old-parent") {
        OVPlantFault(OVPlantedFault::childOnOldParent);
        return true;
    }
    error = "no fault to plant is called " + name;
    return false;
}

}  // namespace soak
