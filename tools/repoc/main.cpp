// repoc: compiles readable repository source (.rdef) into a compiled repository file (.rep).
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "common/commonlib.h"
#include "platform/core/file.h"
#include "tools/repoc/ddl.h"
#include "tools/repoc/rdef.h"

namespace {

// Goes to stdout for -h and to stderr on bad arguments. The exit statuses in the last line are the
// ones main returns, so the two must change together.
const char kUsage[] =
    "usage: repoc [-o OUTPUT.rep] [--ddl SCHEMA.sql] [--version-text TEXT] [--first-text TEXT] [--time SECONDS]\n"
    "             [--replace FIXTURE.rdef]... SOURCE.rdef...\n"
    "Compiles the source files, merged into one repository, into OUTPUT.rep.\n"
    "  --replace FIXTURE.rdef  compiles the file after the sources; its objects take the place of\n"
    "                       those of the same type and name in them (a test fixture over a sample)\n"
    "  --ddl SCHEMA.sql     also writes the SQLite schema of the repository's tables, read back\n"
    "                       from the compiled file (at least one of -o and --ddl is needed)\n"
    "  --version-text TEXT  version text of the version record (default \"1.0\")\n"
    "  --first-text TEXT    first text of the version record (default empty)\n"
    "  --time SECONDS       compile time of the full-compile record, seconds since 1970\n"
    "                       (default: SOURCE_DATE_EPOCH when set, else now)\n"
    "Exit status: 0 compiled, 1 errors in the source, 2 bad arguments, 3 the file could not be written.\n";

// A number must fill the whole text: "12x" leaves end at the x and is refused. Empty text needs
// its own test, since strtoull then reads nothing and end already points at the terminator. The
// limit is the largest value a uint32_t holds, 4294967295; out is left alone on failure.
bool ParseSeconds(const char* text, uint32_t& out) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (!*text || *end || v > 0xFFFFFFFFull) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output;
    std::string ddl;
    repoc::CompileOptions options;
    options.versionText = "1.0";
    bool timeGiven = false;
    std::vector<std::string> sources;
    std::vector<std::string> replacing;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it: in "-o a.rep
        // x.rdef" i goes from 1 to 2 here and the loop continues at 3. An option standing last
        // ends the program with status 2.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "repoc: %s needs a value\n%s", arg.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "-o") {
            output = value();
        } else if (arg == "--ddl") {
            ddl = value();
        } else if (arg == "--replace") {
            replacing.push_back(value());
        } else if (arg == "--version-text") {
            options.versionText = value();
        } else if (arg == "--first-text") {
            options.firstText = value();
        } else if (arg == "--time") {
            if (!ParseSeconds(value(), options.compileTime)) {
                std::fprintf(stderr, "repoc: --time takes seconds since 1970\n");
                return 2;
            }
            timeGiven = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "repoc: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else {
            // A lone "-" also lands here and counts as a file name.
            sources.push_back(arg);
        }
    }
    // Files given with --replace do not count as sources, so a run with nothing else to compile
    // stops here.
    if ((output.empty() && ddl.empty()) || sources.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!timeGiven) {
        const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
        // An unreadable SOURCE_DATE_EPOCH is treated like a missing one, whereas a bad --time is
        // an error.
        if (!epoch || !ParseSeconds(epoch, options.compileTime))
            options.compileTime = static_cast<uint32_t>(std::time(nullptr));
    }

    // Replacing files come last wherever they stood on the command line, because they can take the
    // place of objects already parsed and of no others.
    repoc::Source source;
    for (const std::string& file : sources) source.ParseFile(file);
    for (const std::string& file : replacing) source.ParseFile(file, true);
    // The errors are looked at after the last file, so one run reports the mistakes of several
    // files and writes nothing.
    if (!source.Errors().empty()) {
        for (const repoc::Error& e : source.Errors()) std::fprintf(stderr, "%s\n", e.Text().c_str());
        std::fprintf(stderr, "repoc: %zu error(s); %s not written\n", source.Errors().size(), output.c_str());
        return 1;
    }

    // Without -o the compiled file is only a step on the way to the schema.
    const bool keep = !output.empty();
    // For "--ddl s.sql" this is "s.sql.rep.tmp", next to the schema.
    if (!keep) output = ddl + ".rep.tmp";

    // Message texts come from the common library's resource library; without it the numbers show.
    bool common = QRXCommonDLLInit("ENU") == 0;
    std::string error;
    int rc = 0;
    // From here on a failure sets rc instead of returning, so that the library is closed and the
    // temporary file removed below.
    if (!source.Write(output, options, error)) {
        std::fprintf(stderr, "repoc: cannot write %s: %s\n", output.c_str(), error.c_str());
        rc = 3;
    }
    std::string sql;
    if (rc == 0 && !ddl.empty()) {
        // Reads back the file just written, hence the test of rc above. A refused schema is a
        // fault of the source and gives 1; a schema file that cannot be written gives 3.
        if (!repoc::WriteSqliteDdl(output, sql, error)) {
            std::fprintf(stderr, "repoc: no schema for %s: %s\n", ddl.c_str(), error.c_str());
            rc = 1;
        } else if (!ov::WriteFileBytes(ddl, sql, error)) {
            std::fprintf(stderr, "repoc: cannot write %s: %s\n", ddl.c_str(), error.c_str());
            rc = 3;
        }
    }
    if (common) QRXCommonDLLExit();
    // Done whatever rc is; a file named with -o stays even when the schema failed.
    if (!keep) std::remove(output.c_str());
    return rc;
}
