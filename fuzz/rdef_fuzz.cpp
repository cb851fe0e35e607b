// Feeds arbitrary text to the repository source reader (tools/repoc) as a file of an empty
// scratch folder, so a binary object's File property can reach nothing outside it. A source that
// reads without errors is compiled into the scratch folder as repoc would: the compiled file must
// open and give back every object as the source gave it (each record's values in layout order,
// its children, every binary object's bytes), and when its tables make a schema, that schema must
// load into an empty SQLite database.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "datamgr/repository/cdf.h"
#include "datamgr/repository/repo_layout.h"
#include "fuzz/scratch_folder.h"
#include "platform/core/file.h"
#include "tools/repoc/ddl.h"
#include "tools/repoc/rdef.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// The record just opened (or the child just entered) holds what the source gave the object.
void ReadsAsWritten(COVCdf& cdf, const repoc::Object& obj) {
    for (size_t i = 0; i < obj.values.size(); ++i) {
        if (!repo::IsStored(obj.layout->props[i], kCdfFormatVersion)) continue;
        std::string value;
        Check(cdf.GetNextProp(value) == 0);
        if (value != obj.values[i]) {
            std::fprintf(stderr, "rdef_fuzz: %s \"%s\": %s reads back as \"%s\", not \"%s\"\n", obj.type.c_str(),
                         obj.name.c_str(), obj.layout->props[i].name, value.c_str(), obj.values[i].c_str());
            __builtin_trap();
        }
    }
    for (const auto& child : obj.children) {
        std::string type;
        Check(cdf.GetNextSubObj(type) == 0 && type == child->type);
        ReadsAsWritten(cdf, *child);
    }
    Check(cdf.GetObjMarker() == 1);
}

void SchemaLoads(const std::string& sql) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(":memory:", &db) == SQLITE_OK);
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "rdef_fuzz: the schema does not load: %s\n%s\n", message ? message : "", sql.c_str());
        __builtin_trap();
    }
    sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string source = ov::JoinPath(ovfuzz::ScratchFolder(), "fuzz.rdef");
    static const std::string compiled = ov::JoinPath(ovfuzz::ScratchFolder(), "fuzz.rep");
    // The last input's compiled file goes first, so a File property cannot read it.
    std::remove(compiled.c_str());
    repoc::Source s;
    s.Parse(source, std::string_view(reinterpret_cast<const char*>(data), size));
    if (!s.Errors().empty() || s.Objects().empty()) return 0;

    std::string error;
    if (!s.Write(compiled, repoc::CompileOptions{"1.0", "", 0}, error)) return 0;
    {
        COVCdf cdf;
        Check(cdf.OpenRead(compiled) == 0);
        for (const auto& obj : s.Objects()) {
            if (!obj->layout) {
                std::string bytes;
                Check(cdf.LoadBLOB(obj->name, obj->type, bytes) == 0 && bytes == obj->bytes);
                continue;
            }
            Check(cdf.OpenObj(obj->name, obj->type) == 0);
            ReadsAsWritten(cdf, *obj);
        }
        Check(cdf.Close() == 0);
    }
    std::string sql;
    if (repoc::WriteSqliteDdl(compiled, sql, error)) SchemaLoads(sql);
    return 0;
}
