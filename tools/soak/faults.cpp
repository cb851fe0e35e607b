#include "tools/soak/faults.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "outside/sqlany/esql.h"
#include "platform/core/library.h"
#include "platform/core/text.h"

namespace soak {

namespace {

struct State {
    const EsqlApi* real = nullptr;
    EsqlApi table{};
    std::optional<FaultPlan> plan;
    bool fired = false;
    int counts[5] = {0, 0, 0, 0, 0};
    std::function<void(const FaultPlan&)> onFired;
    // The areas whose last call failed by plan, whose error text is ours.
    std::map<const EsqlArea*, bool> injected;
    // The statements that change rows, by area and number, and the areas with such a change run.
    std::map<std::pair<const EsqlArea*, int32_t>, bool> writes;
    std::map<const EsqlArea*, bool> writing;
    bool killArmed = false;
    bool killAtCommit = true;
    std::function<void()> stop;
    std::unique_ptr<ov::Library> connector;
};

State& S() {
    static State state;
    return state;
}

const char kInjected[] = "soak: a failure injected into the embedded-SQL layer";

// Whether the call is the one planned to fail; counts it.
bool Fails(LayerCall call, EsqlArea* area) {
    State& s = S();
    const int n = ++s.counts[static_cast<int>(call)];
    s.injected.erase(area);
    if (!s.plan || s.fired || s.plan->call != call || s.plan->nth != n) return false;
    s.fired = true;
    s.injected[area] = true;
    std::memset(area->arg, 0, sizeof area->arg);
    area->argLength = 0;
    area->diag[2] = 0;
    area->code = call == LayerCall::commit ? ESQL_BUSY : ESQL_ERROR;
    if (s.onFired) s.onFired(*s.plan);
    return true;
}

bool IsChange(const char* sql) {
    while (*sql == ' ' || *sql == '\n' || *sql == '\t' || *sql == '(') ++sql;
    for (const char* word : {"INSERT", "UPDATE", "DELETE"})
        if (ov::StartsWithNoCase(sql, word)) return true;
    return false;
}

void Stop() {
    State& s = S();
    s.killArmed = false;
    if (s.stop) s.stop();
}

void Prepare(EsqlArea* area, const char* sql, int32_t* statement) {
    if (Fails(LayerCall::prepare, area)) return;
    S().real->prepare(area, sql, statement);
    if (area->code == ESQL_OK && statement) S().writes[{area, *statement}] = IsChange(sql);
}

void Execute(EsqlArea* area, int32_t statement, const EsqlDescriptor* binds) {
    if (Fails(LayerCall::execute, area)) return;
    State& s = S();
    s.real->execute(area, statement, binds);
    auto it = s.writes.find({area, statement});
    if (it != s.writes.end() && it->second && (area->code == ESQL_OK || area->code == ESQL_NO_ROW)) {
        s.writing[area] = true;
        if (s.killArmed && !s.killAtCommit && area->code == ESQL_OK) Stop();
    }
}

void Drop(EsqlArea* area, int32_t statement) {
    S().writes.erase({area, statement});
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
    if (writing && s.killArmed && s.killAtCommit) Stop();
    // A commit that fails leaves the transaction open, as the database's own refusal does.
    if (Fails(LayerCall::commit, area)) return;
    s.real->commit(area);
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
    for (auto it = s.writes.begin(); it != s.writes.end();) it = it->first.first == area ? s.writes.erase(it) : ++it;
    s.real->disconnect(area);
}

void ErrorText(const EsqlArea* area, char* buffer, int32_t size) {
    if (S().injected.count(area) && size > 0) {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", kInjected);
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

}  // namespace soak
