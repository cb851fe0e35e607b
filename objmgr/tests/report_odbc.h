// The report export's ODBC set-up for tests on a copy of the sample: unixODBC with its SQLite
// driver, odbcinst.ini and odbc.ini written once for the whole run into one folder of the work
// folder (the driver manager keeps what it read of them), the report data sources "Orvane
// Reports" and "Other Reports" with their databases there, and the driver manager reached
// through the shim omtestodbcshim, which passes the calls on, counts them and fails the ones a
// test chooses. The driver manager's configuration library and the shim stay loaded to the end.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/commonlib.h"
#include "platform/core/file.h"
#include "platform/core/library.h"

namespace omtest {

inline constexpr const char* kReportDsn = "Orvane Reports";
inline constexpr const char* kSqliteOdbcDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

class ReportOdbc {
public:
    // Writes the configuration (once), empties the report databases, sets the driver manager's
    // variables and resets the shim. Failures are the test's.
    void SetUp() {
        static const std::string odbcDir = [] {
            const std::string dir = ov::JoinPath(ov::CurrentDirectory(), "ReportOdbc");
            std::filesystem::create_directories(dir);
            std::ofstream(ov::JoinPath(dir, "odbcinst.ini")) << "[OvSQLite]\nDriver = " << kSqliteOdbcDriver << "\n";
            std::ofstream(ov::JoinPath(dir, "odbc.ini"))
                << "[" << kReportDsn << "]\nDriver = OvSQLite\nDatabase = " << ov::JoinPath(dir, "reports.db") << "\n\n"
                << "[Other Reports]\nDriver = OvSQLite\nDatabase = " << ov::JoinPath(dir, "other.db") << "\n";
            return dir;
        }();
        dir = odbcDir;
        reportDb = ov::JoinPath(odbcDir, "reports.db");
        std::filesystem::remove(reportDb);
        std::filesystem::remove(ov::JoinPath(odbcDir, "other.db"));
        // What the configuration library's cache of odbc.ini keeps to the end is told by its
        // name (and left out by the leak check).
        std::string error;
        static const ov::Library* config = ov::Library::LoadSystem("libodbcinst.so.2", error).release();
        ASSERT_NE(config, nullptr) << error;
        setenv("ODBCSYSINI", odbcDir.c_str(), 1);
        setenv("ODBCINI", ov::JoinPath(odbcDir, "odbc.ini").c_str(), 1);
        // The shim keeps the driver manager it passes the calls on to.
        static const ov::Library* keptShim = QRXLoadLibrary("omtestodbcshim.so", &error).release();
        ASSERT_NE(keptShim, nullptr) << error;
        shim = QRXLoadLibrary("omtestodbcshim.so", &error);
        ASSERT_NE(shim, nullptr) << error;
        failCall = shim->EntryAs<void (*)(const char*, int)>("OvShimFailCall");
        calls = shim->EntryAs<int (*)(const char*)>("OvShimCalls");
        shim->EntryAs<void (*)()>("OvShimReset")();
    }
    void TearDown() {
        unsetenv("ODBCSYSINI");
        unsetenv("ODBCINI");
    }
    // The driver manager a model's export loads: the shim (the test keeps it loaded as well).
    static std::unique_ptr<ov::Library> DriverManager() { return QRXLoadLibrary("omtestodbcshim.so"); }

    std::string dir;
    std::string reportDb;
    std::unique_ptr<ov::Library> shim;
    // The count-th call of name from now on fails (0: every call passes again).
    void (*failCall)(const char*, int) = nullptr;
    // The calls of name since the reset.
    int (*calls)(const char*) = nullptr;
};

}  // namespace omtest
