#include "utils/verinfo/verinfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/file.h"
#include "platform/core/library.h"

namespace {

// The ENU file's version text: the product version the build wrote, and one blank.
const std::string kEnu = std::string(OV_PRODUCT_VERSION) + " ";

TEST(VerInfoTest, ProductVersionIsTheProjectVersionInFourNumbers) {
    const std::string bare = VersionOnlyString(nullptr);
    EXPECT_EQ(bare, OV_PRODUCT_VERSION);
    int dots = 0;
    for (char c : bare) {
        if (c == '.') ++dots;
        else EXPECT_TRUE(c >= '0' && c <= '9') << bare;
    }
    EXPECT_EQ(dots, 3);
}

TEST(VerInfoTest, ReadsTheVersionOfEachLanguage) {
    struct Case { const char* language; std::string version, only, lang; };
    const Case cases[] = {
        {nullptr, kEnu, OV_PRODUCT_VERSION, kEnu},  // null is ENU
        {"", kEnu, OV_PRODUCT_VERSION, kEnu},
        {"enu", kEnu, OV_PRODUCT_VERSION, kEnu},    // upper-cased: only the ENU file is read
        // another language adds its text from the first blank on
        {"TST", kEnu + " Test ", OV_PRODUCT_VERSION, "9.8.7.6 Test "},
        {"tst", kEnu + " Test ", OV_PRODUCT_VERSION, "9.8.7.6 Test "},
        // no such file: the tail of its "Missing" text
        {"DEU", kEnu + " verrespack.DEU", OV_PRODUCT_VERSION, "Missing verrespack.DEU"},
        {"deu", kEnu + " verrespack.DEU", OV_PRODUCT_VERSION, "Missing verrespack.DEU"},
        // a file without a version block counts as missing
        {"NOV", kEnu + " verrespack.NOV", OV_PRODUCT_VERSION, "Missing verrespack.NOV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language ? c.language : "(null)");
        EXPECT_EQ(VersionString(c.language), c.version);
        EXPECT_EQ(VersionOnlyString(c.language), c.only);
        EXPECT_EQ(VersionStringLang(c.language), c.lang);
    }
}

TEST(VerInfoTest, BadLanguageCodesNeverNameAFile) {
    // verrespack.ENU exists, so a code that reached the file system as a path would find it.
    struct Case { const char* language; const char* lang; };
    const Case cases[] = {
        {"../bin/ENU", "Missing verrespack.../BIN/ENU"},
        {"EN/U", "Missing verrespack.EN/U"},
        {"E", "Missing verrespack.E"},                       // too short
        {"ENU1", "Missing verrespack.ENU1"},                 // letters only
        {"ENGLISHUK", "Missing verrespack.ENGLISHUK"},       // too long
        {"ENU ", "Missing verrespack.ENU "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(VersionStringLang(c.language), std::string(c.lang));
        const std::string tail = std::string(c.lang).substr(7);  // from the blank after "Missing"
        EXPECT_EQ(VersionString(c.language), kEnu + tail);
        EXPECT_EQ(VersionOnlyString(c.language), std::string(OV_PRODUCT_VERSION));
    }
}

TEST(VerInfoTest, AFileThatIsNotALibraryReadsAsMissing) {
    const std::string path = ov::ProgramFolder() + "/verrespack.BAD";
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(path, "not a library", error)) << error;
    EXPECT_EQ(VersionStringLang("BAD"), std::string("Missing verrespack.BAD"));
    EXPECT_EQ(VersionString("BAD"), kEnu + " verrespack.BAD");
    std::filesystem::remove(path);
}

TEST(VerInfoTest, LongVersionTextsAreCutToTheResults) {
    const std::string lang = VersionStringLang("LNG");
    EXPECT_EQ(lang.size(), 123u);
    EXPECT_EQ(lang.substr(0, 10), "7.7.7.7 xx");

    // The other language's text is cut to 99 characters ("7.7.7.7 " and 91 letters) before its
    // tail is appended.
    EXPECT_EQ(VersionString("LNG"), kEnu + " " + std::string(91, 'x'));
    EXPECT_EQ(VersionOnlyString("LNG"), std::string(OV_PRODUCT_VERSION));
}

}  // namespace
