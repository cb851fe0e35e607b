/*
 * Puts our own callbacks between SQLite and its default page cache, and tracks every connection
 * opened after installation. The cache callbacks record the size each file cache last asked for,
 * so that HoldPages can raise all of them and later give the asked sizes back. Opened and Closed
 * keep the set of connections that TakeStatementSteps and ReadThroughEveryConnection walk. The
 * caches and the connections each have a mutex of their own.
 */
#include "bench/sqlite_probe.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace bench {
namespace {

// --- the page cache ----------------------------------------------------------------------------

// SQLite's own page cache, behind ours.
sqlite3_pcache_methods2 g_real{};
// Guards g_caches and g_held.
std::mutex g_cacheMutex;
// The open caches and the pages each connection asked for.
std::map<sqlite3_pcache*, int> g_caches;
int g_held = 0;

// Call with g_cacheMutex held, as it reads g_held. With 500 held, a request for 100 gives 500 and
// one for 2000 stays 2000.
int Effective(int asked) { return std::max(asked, g_held); }

sqlite3_pcache* CacheCreate(int pageSize, int extra, int purgeable) {
    sqlite3_pcache* cache = g_real.xCreate(pageSize, extra, purgeable);
    // Only a purgeable cache (of a file) has a size to hold.
    if (cache && purgeable) {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        g_caches[cache] = 0;
    }
    return cache;
}

// Records the asked size, not the raised one, so that lowering the held count later can return to
// it. A cache missing from the map is not purgeable and passes through unchanged.
void CacheSize(sqlite3_pcache* cache, int pages) {
    std::unique_lock<std::mutex> lock(g_cacheMutex);
    auto it = g_caches.find(cache);
    if (it == g_caches.end()) {
        lock.unlock();
        g_real.xCachesize(cache, pages);
        return;
    }
    it->second = pages;
    const int effective = Effective(pages);
    lock.unlock();
    g_real.xCachesize(cache, effective);
}

void CacheDestroy(sqlite3_pcache* cache) {
    {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        // Erased before the destruction: once xDestroy returns, a new cache may get the same
        // address, and a late erase would drop the newcomer's entry.
        g_caches.erase(cache);
    }
    g_real.xDestroy(cache);
}

bool InstallPageCache() {
    if (sqlite3_config(SQLITE_CONFIG_GETPCACHE2, &g_real) != SQLITE_OK || !g_real.xCreate) return false;
    static sqlite3_pcache_methods2 ours;
    // Only three methods are replaced; the others work directly on the handles, which remain the
    // real cache's own.
    ours = g_real;
    ours.xCreate = CacheCreate;
    ours.xCachesize = CacheSize;
    ours.xDestroy = CacheDestroy;
    return sqlite3_config(SQLITE_CONFIG_PCACHE2, &ours) == SQLITE_OK;
}

// --- the connections ---------------------------------------------------------------------------

std::mutex g_connectionMutex;
std::set<sqlite3*> g_connections;

// A function every connection gets, never called: its end tells that the connection closes.
void Unused(sqlite3_context*, int, sqlite3_value**) {}
// SQLite calls this as the function's destructor, also when registering the function fails, so a
// connection that could not be watched leaves the set as well.
void Closed(void* db) {
    std::lock_guard<std::mutex> lock(g_connectionMutex);
    g_connections.erase(static_cast<sqlite3*>(db));
}

int Opened(sqlite3* db, const char**, const sqlite3_api_routines*) {
    {
        // The lock must end before the registration below: if that fails, Closed runs at once and
        // takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(g_connectionMutex);
        g_connections.insert(db);
    }
    return sqlite3_create_function_v2(db, "bench_probe_connection", 0, SQLITE_UTF8, db, Unused, nullptr, nullptr,
                                      Closed);
}

bool InstallConnectionWatch() {
    using Entry = void (*)();
    return sqlite3_auto_extension(reinterpret_cast<Entry>(&Opened)) == SQLITE_OK;
}

}  // namespace

bool InstallSqliteProbe() {
    // The order matters: sqlite3_auto_extension initializes SQLite, after which sqlite3_config is
    // refused. Later calls answer the first call's outcome.
    static const bool installed = InstallPageCache() && InstallConnectionWatch();
    return installed;
}

void HoldPages(int pages) {
    std::vector<std::pair<sqlite3_pcache*, int>> caches;
    {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        g_held = std::max(pages, 0);
        for (const auto& [cache, asked] : g_caches) caches.emplace_back(cache, Effective(asked));
    }
    // A cache made smaller lets go of the pages above its size.
    for (const auto& [cache, effective] : caches) g_real.xCachesize(cache, effective);
}

int HeldPages() {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    return g_held;
}

int PagesToHold(const std::string& path) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    if (ec) return 0;
    // SQLite's default page size, a quarter more for the log's newer pages and the indexes' growth.
    const auto pages = static_cast<long long>(bytes / 4096);
    // A file of 4,096,000 bytes has 1000 pages and gives 1000 + 250 + 256 = 1506.
    return static_cast<int>(std::min<long long>(pages + pages / 4 + 256, 1 << 30));
}

long long TakeStatementSteps(const std::vector<std::string>& texts) {
    std::lock_guard<std::mutex> lock(g_connectionMutex);
    long long steps = 0;
    for (sqlite3* db : g_connections)
        for (sqlite3_stmt* stmt = sqlite3_next_stmt(db, nullptr); stmt; stmt = sqlite3_next_stmt(db, stmt)) {
            const char* sql = sqlite3_sql(stmt);
            if (!sql || std::find(texts.begin(), texts.end(), sql) == texts.end()) continue;
            // The last argument resets the counter. Statements already finalized are no longer
            // listed, so their steps are not in the sum.
            steps += sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
        }
    return steps;
}

int ReadThroughEveryConnection(const std::vector<std::string>& texts) {
    std::lock_guard<std::mutex> lock(g_connectionMutex);
    int read = 0;
    for (sqlite3* db : g_connections) {
        bool any = false;
        for (const std::string& text : texts) {
            sqlite3_stmt* stmt = nullptr;
            // A text this connection cannot prepare (a table of another database) reads nothing.
            if (sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &stmt, nullptr) != SQLITE_OK ||
                !stmt) {
                sqlite3_finalize(stmt);
                continue;
            }
            if (sqlite3_bind_parameter_count(stmt) == 0 && sqlite3_stmt_readonly(stmt)) {
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                }
                any = true;
            }
            sqlite3_finalize(stmt);
        }
        // A connection counts once, however many of the texts it ran.
        read += any ? 1 : 0;
    }
    return read;
}

}  // namespace bench
