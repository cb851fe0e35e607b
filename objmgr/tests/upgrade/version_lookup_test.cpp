// Version texts ordered, tested against ranges and looked up by locate and version methods.
#include "objmgr/upgrade/version_lookup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "datamgr/repository/cdf.h"
#include "platform/core/file.h"
#include "platform/core/registry.h"
#include "platform/core/tests/fifo.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

namespace {

// For two texts that are not empty, 1 means that the second is the higher version and -1 that the
// first is. "1.2" against "1.10" gives 1, because 10 is more than 2 when segments are compared as
// numbers.
TEST(VersionCompareTest, OrdersDottedVersions) {
    struct Case { const char* first; const char* second; int want; };
    const Case cases[] = {
        {"5.0", "5.0.0", 1},            // the text that runs out of segments first is lower
        {"5.0.0", "5.0", -1},
        {" 5.0\n", "5.0", 0},           // blanks and line feeds around do not count
        {"\t5.0 ", " 5.0\n", 0},
        {"2a\r", "2a", -1},             // a carriage return is not trimmed: it lengthens the suffix
        {"1.2", "1.10", 1},             // segments compare as numbers
        {"1.10", "1.2", -1},
        {"2b", "2a", -1},               // suffixes at the same place
        {"2a", "2b", 1},
        {"2a", "2", 0},                 // a suffix on one side only does not count
        {"b3", "a9", 1},                // the numbers decide before the suffixes
        {"1.2.9", "1.2", -1},           // ends with the pass where the shorter text ran out
        {"1.2", "1.2.9", 1},
        {"", "1.0", 1},                 // an empty text is never the higher one
        {"1.0", "", 1},
        {"", "", 0},
        {nullptr, nullptr, 0},
        {"3.1", "3.1", 0},
        {"99999999999999999999999.1", "99999999999999999999999.2", 1},  // numbers of any length
        {"9223372036854775808", "9223372036854775809", 1},  // past 2^63
        {"18446744073709551617", "18446744073709551616", -1},
        {"100000000000000000000", "99999999999999999999", -1},
        {"007.1", "7.1", 0},            // leading zeros do not count
        {"a-20000000000000000000", "a-10000000000000000000", 1},  // a sign after a leading suffix
        {"a-1", "a1", 1},
        {"a-0", "a0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first ? c.first : "(null)") + " vs " + (c.second ? c.second : "(null)"));
        // No case expects 7, so a call that returned without setting the outcome would be caught.
        int outcome = 7;
        EXPECT_EQ(CompareVersions(c.first, c.second, &outcome), 1);
        EXPECT_EQ(outcome, c.want);
    }
    // The outcome pointer may be null; the call still reports success.
    EXPECT_EQ(CompareVersions("1", "2", nullptr), 1);
}

// Here the sign tells where the version lies: -1 below the minimum, 0 inside, 1 above the maximum.
// Both bounds belong to the range, so 5.0 and 6.0 pass for 5.0 to 6.0, while 6.0.1 is above it.
TEST(VersionCompareTest, TestsAVersionAgainstItsRange) {
    struct Case { const char* minimum; const char* maximum; const char* version; int want; };
    const Case cases[] = {
        {"5.0", "", "", -1},            // no version with a lower bound is below
        {"", "", "", 0},                // no bounds: even an empty version is inside
        {nullptr, nullptr, "7", 0},
        {"5.0", "6.0", "6.0.1", 1},
        {"5.0", "6.0", "5.0", 0},
        {"5.0", "6.0", "6.0", 0},
        {"5.0", "6.0", "4.9", -1},
        {"5.0", "", "12.0", 0},         // no upper bound
        {"", "6.0", "1.0", 0},          // no lower bound
        {"", "6.0", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.minimum ? c.minimum : "-") + " .. " + (c.maximum ? c.maximum : "-") + ": " +
                     c.version);
        int outcome = 7;
        EXPECT_EQ(CheckVersionInRange(c.minimum, c.maximum, c.version, outcome), 1);
        EXPECT_EQ(outcome, c.want);
    }
}

// A client root with a configuration, a piece's own profile and the sample repository in its
// OBJECTS folder, a registry file and environment variables of its own.
class VersionLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = ov::test::FreshTestFolder();
        std::filesystem::create_directories(m_root + "/OBJECTS");
        // The repository goes into OBJECTS because the configuration gives just its file name,
        // which is looked up in that folder.
        std::filesystem::copy_file(ov::test::SampleRepository(), m_root + "/OBJECTS/orvane.rep");
        m_cfg = m_root + "/client.cfg";
        // Each key under [Orvane] feeds one QMF case: a plain name, a path that goes up, a device,
        // a named pipe, a full path and a file that does not exist. [Pieces] Home gives the client
        // root for the CFG locate method.
        std::ofstream(m_cfg) << "[Orvane]\nClientRootDir = " << m_root << "\nRepositoryFile = orvane.rep\n"
                             << "UpRepository = ..\\sample\\OBJECTS\\orvane.rep\nDeviceRepository = /dev/zero\n"
                             << "PipeRepository = pipe.rep\nElsewhere = " << m_root
                             << "\\OBJECTS\\orvane.rep\nMissingRepository = none.rep\n"
                             << "[Pieces]\nHome = " << m_root << "\n";
        std::ofstream(m_root + "/piece.ini") << "[Piece]\nVersion = 4.2\n";
        // Files a start-up row must not make the logon read: a device, named pipes in the
        // client root, a profile outside the client's folders.
        ASSERT_TRUE(ov::test::MakeFifo(m_root + "/pipe.ini"));
        ASSERT_TRUE(ov::test::MakeFifo(m_root + "/OBJECTS/pipe.rep"));
        // This folder lies beside the client root, and its path begins with the same characters. A
        // comparison of leading characters alone would take it for a folder inside the root.
        const std::string outside = m_root + "-outside";
        // The folder is not within the fresh test folder, so leftovers from an earlier run are
        // removed here.
        std::filesystem::remove_all(outside);
        std::filesystem::create_directories(outside);
        // The contents equal those of the profile inside the root, so a refusal can only be due to
        // the place.
        std::ofstream(outside + "/piece.ini") << "[Piece]\nVersion = 4.2\n";
        setenv("OVTEST_OUTSIDE_PIECE", (outside + "/piece.ini").c_str(), 1);
        setenv("OVTEST_DEVICE", "/dev/zero", 1);
        const std::string registry = m_root + "/registry.reg";
        // One value under each of two roots is a plain version, the second being a key's default
        // value written as @. "Long" has 80 characters and is there to be refused for its length,
        // "Home" names a folder outside the client's.
        std::ofstream(registry) << "[HKEY_LOCAL_MACHINE\\Software\\Orvane Test]\n\"Version\"=\"2.5\"\n"
                                << "\"Home\"=\"no-such-folder\"\n\"Long\"=\"" << std::string(80, '9') << "\"\n"
                                << "[HKEY_CURRENT_USER\\Software\\Orvane Test]\n@=\"3.0\"\n";
        if (const char* old = std::getenv("ORVANE_REGISTRY")) m_oldRegistry = old;
        setenv("ORVANE_REGISTRY", registry.c_str(), 1);
        std::string error;
        // The registry is reopened after the variable has been changed, so that the lookups see
        // this file.
        ASSERT_TRUE(ov::ReopenTheRegistry(error)) << error;
        setenv("OVTEST_BIN", (ov::test::BinDir() + "/").c_str(), 1);
        // The blank and the line feed stay in the version that is reported and are ignored only
        // when it is compared with 1.5.
        setenv("OVTEST_PIECE_VERSION", " 1.5\n", 1);
        unsetenv("OVTEST_UNSET");
        if (const char* old = std::getenv("ORVANE_HOME")) m_oldHome = old;
        setenv("ORVANE_HOME", ov::test::BinDir().c_str(), 1);
    }
    void TearDown() override {
        // An empty saved value stands for a variable that was not set, and then it is removed
        // again. The registry is reopened last, so that later tests do not go on reading this
        // test's file.
        if (m_oldRegistry.empty()) unsetenv("ORVANE_REGISTRY");
        else setenv("ORVANE_REGISTRY", m_oldRegistry.c_str(), 1);
        if (m_oldHome.empty()) unsetenv("ORVANE_HOME");
        else setenv("ORVANE_HOME", m_oldHome.c_str(), 1);
        std::string error;
        (void)ov::ReopenTheRegistry(error);
    }

    std::string m_root, m_cfg, m_oldRegistry, m_oldHome;
};

TEST_F(VersionLookupTest, LocatesAndReadsVersionsByMethod) {
    // The buffer is one byte longer than the ten that are requested and starts as zeros, so the
    // text stays terminated even when all ten are filled.
    char qmf[11] = {};
    ASSERT_EQ(GetQMFInfo((ov::test::SampleRepository()).c_str(), qmf, 10), 10);
    // An empty version in the repository is expected to be reported as "0".
    const std::string repoVersion = *qmf ? std::string(qmf, strnlen(qmf, 10)) : "0";
    const std::string product = OV_PROJECT_VERSION;  // the version block carries it widened

    // A result of 0 means that no version could be obtained; the outcome is then -1 and the found
    // text stays as it was. An empty version is different: the result is 1, and the text is
    // compared as usual.
    struct Case {
        const char* what;
        const char* locateMethod; const char* locateInfo; const char* versionMethod; std::string versionInfo;
        const char* minimum; const char* maximum; bool withCfg;
        int result; int outcome; std::string found;  // found "*P": begins with the product version
    };
    // In the sub-path case "Pieces,Home,piece.ini" reads the client root from client.cfg and adds
    // piece.ini, then "Piece,Version" reads 4.2 there, inside 4.0 to 5.0. An unknown method such
    // as "database" in lower case counts as success with outcome 0 and leaves the found text
    // untouched.
    const Case cases[] = {
        {"home from the configuration", "Orvane Home", "", "QMF", "Orvane,RepositoryFile", "", "", true,
         1, 0, repoVersion},
        {"home from ORVANE_HOME without configuration", "Orvane Home", "", "FileVersion", "verrespack.ENU", "",
         "", false, 1, 0, "*P"},
        {"file version in the program folder", "", "", "FileVersion", "verrespack.ENU", "", "", false, 1, 0, "*P"},
        {"file version above its maximum", "Environment", "OVTEST_BIN", "FileVersion", "verrespack.ENU", "",
         "0.0.1", false, 1, 1, "*P"},
        {"file version outside the program folder", "CFG", "Pieces,Home", "FileVersion", "piece.ini", "", "",
         true, 0, -1, "keep"},
        {"file without a version block", "", "", "FileVersion", "cmnrespack.ENU", "", "", false, 0, -1, "keep"},
        {"CFG with a sub-path", "CFG", "Pieces,Home,piece.ini", "CFG", "Piece,Version", "4.0", "5.0", true,
         1, 0, "4.2"},
        {"CFG key missing", "CFG", "Pieces,Home,piece.ini", "CFG", "Piece,Nothing", "4.0", "", true, 1, -1, ""},
        {"the configuration file itself", "File Name", "", "CFG", "Pieces,Home", "", "", true, 1, 0, m_root},
        {"an unset variable is empty, no failure", "", "", "Environment", "OVTEST_UNSET", "", "", false,
         1, 0, ""},
        {"an unset variable below a minimum", "Environment", "OVTEST_UNSET", "Environment", "OVTEST_UNSET",
         "1.0", "", false, 1, -1, ""},
        {"a variable's version, trimmed when compared", "", "", "Environment", "OVTEST_PIECE_VERSION", "1.5",
         "1.5", false, 1, 0, " 1.5\n"},
        {"registry version", "", "", "Registry", "HKEY_LOCAL_MACHINE,Software\\Orvane Test,Version", "2.0",
         "3.0", false, 1, 0, "2.5"},
        {"registry default value", "", "", "Registry", "HKEY_CURRENT_USER,Software\\Orvane Test,", "", "",
         false, 1, 0, "3.0"},
        {"registry value of 80 characters", "", "", "Registry", "HKEY_LOCAL_MACHINE,Software\\Orvane Test,Long",
         "", "", false, 0, -1, "keep"},
        {"registry value missing", "", "", "Registry", "HKEY_LOCAL_MACHINE,Software\\Orvane Test,None", "", "",
         false, 0, -1, "keep"},
        {"registry locate of a name outside the client's folders", "Registry",
         "HKEY_LOCAL_MACHINE,Software\\Orvane Test,Home", "CFG", "Piece,Version", "", "", false, 0, -1, "keep"},
        {"CFG of a profile outside the client's folders", "Environment", "OVTEST_OUTSIDE_PIECE", "CFG",
         "Piece,Version", "", "", true, 0, -1, "keep"},
        {"CFG of a device", "Environment", "OVTEST_DEVICE", "CFG", "Piece,Version", "", "", true, 0, -1, "keep"},
        {"CFG of a named pipe is read as no profile", "CFG", "Pieces,Home,pipe.ini", "CFG", "Piece,Version", "",
         "", true, 1, 0, ""},
        {"a bad registry root", "Registry", "HKEY_SOMEWHERE,Software\\Orvane Test,Home", "Database", "", "",
         "", false, 0, -1, "keep"},
        {"HKEY_USERS never opens", "", "", "Registry", "HKEY_USERS,Software\\Orvane Test,Version", "", "",
         false, 0, -1, "keep"},
        {"a root in lower case", "", "", "Registry", "hkey_local_machine,Software\\Orvane Test,Version", "",
         "", false, 0, -1, "keep"},
        {"database version", "", "", "Database", "", "7.0", "", false, 1, 0, "7.0.1.0"},
        {"method names compare exactly", "", "", "database", "", "", "", false, 1, 0, "keep"},
        {"QMF with a name going up out of the client's folders", "Environment", "OVTEST_BIN", "QMF",
         "Orvane,UpRepository", "", "", true, 0, -1, "keep"},
        {"QMF of a device", "Orvane Home", "", "QMF", "Orvane,DeviceRepository", "", "", true, 0, -1, "keep"},
        {"QMF of a named pipe", "Orvane Home", "", "QMF", "Orvane,PipeRepository", "", "", true, 0, -1, "keep"},
        {"QMF with a full path", "", "", "QMF", "Orvane,Elsewhere", "", "", true, 1, 0, repoVersion},
        {"QMF of a missing file", "Orvane Home", "", "QMF", "Orvane,MissingRepository", "", "", true, 0, -1,
         "keep"},
        {"DLL version entry", "", "", "DLL", "libverinfo.so,VersionOnlyString", "", "", false, 1, 0, "*P"},
        {"DLL in the program folder", "Environment", "OVTEST_BIN", "DLL", "libverinfo.so,_VersionOnlyString@4",
         "", "", false, 1, 0, "*P"},
        {"DLL with a folder part", "", "", "DLL", "../bin/libverinfo.so,VersionOnlyString", "", "", false,
         0, -1, "keep"},
        {"DLL in another folder", "CFG", "Pieces,Home", "DLL", "libverinfo.so,VersionOnlyString", "", "", true,
         0, -1, "keep"},
        {"DLL with another entry", "", "", "DLL", "libverinfo.so,ReadVersionText", "", "", false, 0, -1, "keep"},
        {"DLL missing", "", "", "DLL", "nothing.so,VersionString", "", "", false, 0, -1, "keep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The starting text shows whether the call wrote a version, which an empty string could
        // not, since an empty version is a valid answer.
        std::string found = "keep";
        int outcome = 7;
        const int result = CheckVersionByMethod(c.locateMethod, c.locateInfo, c.versionMethod, c.versionInfo.c_str(),
                                                c.minimum, c.maximum, found, outcome, "ENU", "7.0.1.0",
                                                c.withCfg ? m_cfg.c_str() : nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(outcome, c.outcome);
        // For "*P" only the beginning is compared, because the version found may carry more text
        // after the product version.
        if (c.found == "*P")
            EXPECT_EQ(found.rfind(product, 0), 0u) << found;
        else
            EXPECT_EQ(found, c.found);
    }
}

}  // namespace
