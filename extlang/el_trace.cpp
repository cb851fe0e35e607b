#include "extlang/el_trace.h"

#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/sql_trace.h"
#include "datamgr/sql/bind_var.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/text.h"
#include "utils/verinfo/verinfo.h"

// One object recorded for a script and not yet released.
struct COVELTraceAlloc {
    uint32_t id = 0;
    std::string typeName;
    std::string objectName;
    ELMechType kind = ELMechNone;
};

// The open trace.
struct COVELTraceFile {
    std::string path;      // the name it was opened with
    std::string fullPath;  // where the file is
    std::FILE* file = nullptr;
    int32_t basic = 0;
    int32_t ole = 0;
    std::map<uint32_t, COVELTraceAlloc> allocations;

    bool Records(ELMechType kind) const { return (kind == ELMechBasic && basic) || (kind == ELMechOle && ole); }
};

// The receiver of the data manager's statements; it writes only while a trace is open.
class COVELTraceSqlLog : public COVExternalSqlLog {
public:
    uint16_t LogStmt(const std::string& text, COVBindVarArray* binds, const std::string& label) override;
    uint16_t LogExecuteTime(long milliseconds) override;

private:
    int32_t m_nStmtCount = 0;  // statements written, over every trace of the process
};

namespace {

// The trace is the process's: interfaces of several threads' applications may come and go at once.
std::recursive_mutex g_lock;
std::unique_ptr<COVELTraceFile> g_trace;
std::time_t (*g_clock)() = nullptr;
// The next allocation id, over every trace of the process: an id is never given twice, so the
// release of an object recorded by an earlier trace cannot be taken for a newer object's.
uint32_t g_nextId = 1;

COVELTraceSqlLog& TheSink() {
    static COVELTraceSqlLog sink;
    return sink;
}

std::string Field(std::string_view text) {
    if (text.find_first_of("\",\r\n") == std::string_view::npos) return std::string(text);
    return "\"" + ov::ReplaceAll(text, "\"", "\"\"") + "\"";
}

// One record: the local date and time, then the fields. The file is written as a text file is,
// so every line feed, also one inside a field, goes out as CR LF.
bool WriteRecord(COVELTraceFile& trace, std::initializer_list<std::string_view> fields) {
    const std::time_t now = g_clock ? g_clock() : std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    std::string line = ov::Format("%02d/%02d/%02d,%02d:%02d:%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100,
                                  t.tm_hour, t.tm_min, t.tm_sec);
    for (std::string_view field : fields) {
        line += ',';
        line += Field(field);
    }
    line += '\n';
    line = ov::ReplaceAll(line, "\n", "\r\n");
    const bool written = std::fwrite(line.data(), 1, line.size(), trace.file) == line.size();
    return std::fflush(trace.file) == 0 && written;
}

const char* MechName(ELMechType kind) { return kind == ELMechBasic ? "Basic" : "OLE"; }

}  // namespace

uint16_t COVELTraceSqlLog::LogStmt(const std::string& text, COVBindVarArray* binds, const std::string& label) {
    std::lock_guard guard(g_lock);
    if (!g_trace) return 0;
    const std::string number = std::to_string(++m_nStmtCount);
    WriteRecord(*g_trace, {"SQLSTMT", number, label, text});
    if (binds) {
        int position = 0;
        COVBindVar* bind = nullptr;
        // A value bound as secret is written masked.
        for (int more = binds->EnumBindVars(1, bind); more; more = binds->EnumBindVars(0, bind))
            WriteRecord(*g_trace, {"SQLBIND", number, std::to_string(++position), bind->GetTraceValue()});
    }
    return 0;
}

uint16_t COVELTraceSqlLog::LogExecuteTime(long milliseconds) {
    std::lock_guard guard(g_lock);
    if (g_trace) WriteRecord(*g_trace, {"SQLTIME", std::to_string(m_nStmtCount), std::to_string(milliseconds)});
    return 0;
}

int ELTraceOn(const char* file, ELTraceType type, ELMechType kind, COVModelPhysDef* physDef) {
    std::lock_guard guard(g_lock);
    if (file && *file) {
        if (!g_trace || g_trace->path != file) {
            // Only a plain file name, placed in the user's temporary folder.
            if (!ov::IsPlainFileName(file)) return 0;
            const std::string fullPath = ov::JoinPath(ov::UserTempFolder(), file);
            std::string error;
            std::FILE* f = ov::CreatePrivateFile(fullPath, error);
            if (!f) return 0;
            if (g_trace) {
                std::fclose(g_trace->file);
            } else {
                g_trace = std::make_unique<COVELTraceFile>();
            }
            g_trace->path = file;
            g_trace->fullPath = fullPath;
            g_trace->file = f;
            const char* version = VersionString(nullptr);
            WriteRecord(*g_trace, {"START", version ? version : ""});
        }
    } else if (!g_trace) {
        return 0;
    }
    switch (type) {
        case ELTraceAllocation:
            if (kind != ELMechOle) g_trace->basic = 1;
            if (kind != ELMechBasic) g_trace->ole = 1;
            return 1;
        case ELTraceSql:
            if (physDef) physDef->SetExternalSqlLog(&TheSink());
            return 1;
    }
    return 0;
}

int ELTraceOff() {
    std::lock_guard guard(g_lock);
    if (g_trace) {
        WriteRecord(*g_trace, {"STOP"});
        std::fclose(g_trace->file);
        g_trace.reset();
    }
    return 1;
}

int ELTraceComment(const char* text) {
    std::lock_guard guard(g_lock);
    if (!g_trace || !text) return 0;
    return WriteRecord(*g_trace, {"COMMENT", text}) ? 1 : 0;
}

uint32_t ELTraceRecordAllocation(ELMechType kind, const char* typeName, const std::string& objectName) {
    std::lock_guard guard(g_lock);
    if (!g_trace || !g_trace->Records(kind)) return 0;
    const uint32_t id = g_nextId++;
    if (g_nextId == 0) g_nextId = 1;  // 0 means "not recorded"
    COVELTraceAlloc& alloc = g_trace->allocations[id];
    alloc = {id, typeName ? typeName : "", objectName, kind};
    WriteRecord(*g_trace, {"ALLOC", std::to_string(id), alloc.typeName, alloc.objectName, MechName(kind)});
    return id;
}

void ELTraceRecordRelease(uint32_t id) {
    std::lock_guard guard(g_lock);
    if (!g_trace) return;
    auto it = g_trace->allocations.find(id);
    if (it == g_trace->allocations.end()) return;
    if (g_trace->Records(it->second.kind)) WriteRecord(*g_trace, {"RELEASE", std::to_string(id)});
    g_trace->allocations.erase(it);
}

std::string ELTraceFilePath() {
    std::lock_guard guard(g_lock);
    return g_trace ? g_trace->fullPath : std::string();
}

void ELTraceSetClock(std::time_t (*clock)()) {
    std::lock_guard guard(g_lock);
    g_clock = clock;
}
