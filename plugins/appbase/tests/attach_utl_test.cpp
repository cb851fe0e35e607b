// The text, file and message utilities of the attachments.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "plugins/appbase/attach_utl_err.h"
#include "plugins/appbase/attach_utl_file.h"
#include "plugins/appbase/attach_utl_text.h"

namespace {

// Checks the error reports, the text functions and the file functions of the attachment utilities.
// The error tests hand a struct to UTLErrInit as user data; the callback fills it through
// info->user and counts its calls, so a test sees what arrived and whether it arrived. The text
// tests use small local buffers whose sizes force cuts. The file tests each take a folder of their
// own and judge a result by what is left on disk as well as by the returned code.
struct UtlReport {
    int level = 0;
    long number = 0;
    std::string text;
    int calls = 0;
};

// Needs info->user to point at a UtlReport, as the cast is unchecked. The 7 differs from the -1 of
// a refused report, so a test that gets 7 knows the callback's own result was passed on.
int RecordUtlReport(UTLErrInfo* info, int level, long number, const char* text) {
    auto* report = static_cast<UtlReport*>(info->user);
    report->level = level;
    report->number = number;
    report->text = text;
    ++report->calls;
    return 7;
}

// ASSERT_TRUE leaves only this helper: after a failed write the calling test goes on, marked as
// failed.
void WriteUtlFile(const std::string& path, const std::string& bytes) {
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(path, bytes, error)) << error;
}

// The marker tells a file that cannot be read from an empty one and shows up in the failure text.
std::string ReadUtlFile(const std::string& path) {
    std::string error;
    return ov::ReadFileBytes(path, error).value_or("<none>");
}

TEST(AttachUtlErr, NameIsCutAndReportsReachTheCallbackFilled) {
    UtlReport report;
    UTLErrInfo info;
    UTLErrInit(&info, std::string(40, 'n').c_str(), RecordUtlReport, &report);
    EXPECT_EQ(std::strlen(info.name), 31u);
    EXPECT_EQ(UTLErrReport(&info, 1151, {"x"}), 7);
    EXPECT_EQ(report.level, 1);
    EXPECT_EQ(report.number, 1151);
    EXPECT_EQ(report.text, "Unable to open compressed file (x).");
    // The same callback gets level 3 from this function and level 1 from UTLErrReport. Arguments
    // fill the placeholders in order, here a text and then a number.
    EXPECT_EQ(UTLErrReport3(&info, 1212, {"open", 2}), 7);
    EXPECT_EQ(report.level, 3);
    EXPECT_EQ(report.text, "Error calling function open() (err=2)");
    EXPECT_EQ(UTLErrTableSize(), 111);
}

TEST(AttachUtlErr, ArgumentsMustFitThePlaceholders) {
    UtlReport report;
    UTLErrInfo info;
    UTLErrInit(&info, "t", RecordUtlReport, &report);
    // A number where a text belongs, a missing and a surplus argument: nothing is reported.
    EXPECT_EQ(UTLErrReport(&info, 1151, {12345}), -1);
    EXPECT_EQ(UTLErrReport(&info, 1044, {"key"}), -1);
    EXPECT_EQ(UTLErrReport(&info, 1151, {"a", "b"}), -1);
    EXPECT_EQ(report.calls, 0);
    // A number the table lacks reaches no callback either; its line's length is the result.
    EXPECT_EQ(UTLErrReport(&info, 4242, {}), static_cast<int>(std::strlen("Unable to find error # 4242.\n")));
    EXPECT_EQ(report.calls, 0);
    // Without an info there is no callback to answer 7, so the result is the length of the text,
    // counted without a line break, unlike the line for an unknown number.
    EXPECT_EQ(UTLErrReport(nullptr, 1151, {"abc"}), static_cast<int>(std::strlen("Unable to open compressed file (abc).")));
    EXPECT_EQ(UTLErrReportText(&info, 1, "label", "text"), 7);
    EXPECT_EQ(report.number, 5);
    EXPECT_EQ(report.text, "label: text");
}

TEST(AttachUtlText, CharactersAreWholeUtf8Sequences) {
    EXPECT_EQ(SIStrCharLen(nullptr, 1), 0);
    EXPECT_EQ(SIStrCharLen("a", 0), 0);
    EXPECT_EQ(SIStrCharLen("", 1), 0);
    // The second argument counts characters and the result counts bytes, so one character can give
    // 2 or 3.
    EXPECT_EQ(SIStrCharLen("\xC3\xA9", 1), 2);
    EXPECT_EQ(SIStrCharLen("\xC3", 1), 1);  // a lead byte at the end
    EXPECT_EQ(SIStrCharLen("\xE2\x82\xAC", 1), 3);
    // A single-byte character and two two-byte ones into 4 bytes: "a" and the first.
    char four[4];
    // 1 byte for "a", 2 for the next character and 1 for the terminator fill the buffer; half a
    // character is never written.
    EXPECT_STREQ(SIStrCopyChars(four, "a\xC3\xA9\xC3\xA8", sizeof four), "a\xC3\xA9");
    EXPECT_EQ(SIStrCopyChars(four, nullptr, 4), nullptr);
    char eight[8] = "ab  ";
    // The result is the length before trimming, 4, not the 2 characters that remain.
    EXPECT_EQ(SIStrTrimRight(eight), 4u);
    EXPECT_STREQ(eight, "ab");
    EXPECT_EQ(SIStrUpper(eight), 2u);
    EXPECT_STREQ(eight, "AB");
    char small[4];
    EXPECT_STREQ(SIStrCopy(small, "abcdef", sizeof small), "abc");
    char cat[6] = "ab";
    // The size is that of the whole buffer, not of the room left: 6 bytes hold "ab", three more
    // characters and the terminator.
    EXPECT_STREQ(SIStrCat(cat, "cdefg", sizeof cat), "abcde");
    // The second byte of a two-byte character is never taken for the character looked for.
    EXPECT_EQ(SIStrChr("\xC3\xA9x", '\xA9'), nullptr);
    const char* text = "\xC3\xA9x";
    EXPECT_EQ(SIStrChr(text, 'x'), text + 2);
}

TEST(AttachUtlText, LikeAndUnquotedAndReplace) {
    struct Case {
        const char* text;
        const char* pattern;
        int matches;
    };
    // "_" takes one whole character, so it covers both bytes of a two-byte one, and it needs one
    // to be there. "%b" does not match "abab": the first b satisfies it and the rest is left over.
    const Case cases[] = {
        {"abc", "a%c", 1}, {"abc", "a_c", 1}, {"abab", "%b", 0}, {"ab", "a_", 1},
        {"a", "a_", 0},    {"abc", "a%", 1},  {"\xC3\xA9t", "_t", 1}, {"abc", "abd", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SIStrLike(c.text, c.pattern), c.matches) << c.text << " " << c.pattern;
    const char* quoted = "'a=b' and a=c";
    // The "a=" at offset 1 lies inside quotes and is passed over; the next one is at 10. A quote
    // that is never closed, as below, covers the rest of the text.
    EXPECT_EQ(SIStrStrUnquoted(quoted, "a="), quoted + 10);
    EXPECT_EQ(SIStrStrUnquoted("\"a=", "a="), nullptr);
    char buffer[8];
    // The full result would take 13 characters, and 7 fit beside the terminator. The second
    // replacement is cut after two of its three characters but still counts; the third is not
    // reached.
    EXPECT_EQ(SIStrReplace(buffer, sizeof buffer, "a-b-c-d", "-", "+++"), 2);
    EXPECT_STREQ(buffer, "a+++b++");
    char chars[] = "a.b.c";
    EXPECT_STREQ(SIStrReplaceChar(chars, '.', '/'), "a/b/c");
    EXPECT_EQ(SIStrReplaceChar(nullptr, '.', '/'), nullptr);
}

TEST(AttachUtlFile, CopyOntoItselfIsRefusedAndCaseMakesOtherFiles) {
    const std::string dir = ov::test::FreshTestFolder();
    const std::string a = ov::JoinPath(dir, "report.txt");
    WriteUtlFile(a, "original");
    EXPECT_EQ(UTLFileCopy(a.c_str(), a.c_str()), 36);
    // Another spelling of the path and a hard link both lead to the same file, so comparing the
    // path texts would not be enough to refuse the copy.
    const std::string viaDot = ov::JoinPath(dir, "./report.txt");
    EXPECT_EQ(UTLFileCopy(a.c_str(), viaDot.c_str()), 36);
    const std::string link = ov::JoinPath(dir, "link.txt");
    std::filesystem::create_hard_link(a, link);
    EXPECT_EQ(UTLFileCopy(a.c_str(), link.c_str()), 36);
    EXPECT_EQ(ReadUtlFile(a), "original");
    // Needs a file system that tells upper from lower case; elsewhere this would name the source
    // itself.
    const std::string upper = ov::JoinPath(dir, "REPORT.TXT");
    EXPECT_EQ(UTLFileCopy(a.c_str(), upper.c_str()), 0);
    EXPECT_EQ(ReadUtlFile(upper), "original");
    EXPECT_EQ(UTLFileCopy(nullptr, upper.c_str()), 2);
}

// A result of 0 stops the copy. The counter behind user goes 0 to 1 on the first call, which
// continues, and to 2 on the second, which stops.
int StopAtSecondCall(void* user, const char*, long, long, long, long, long, long) {
    return ++*static_cast<int*>(user) < 2;
}

TEST(AttachUtlFile, AStoppedCopyLeavesTheDestinationAsItWas) {
    const std::string dir = ov::test::FreshTestFolder();
    const std::string source = ov::JoinPath(dir, "big.bin");
    // Large enough for the progress function to be called a second time; a copy finished earlier
    // would not be stopped.
    WriteUtlFile(source, std::string(200000, 'x'));
    const std::string target = ov::JoinPath(dir, "target.bin");
    WriteUtlFile(target, "kept");
    int calls = 0;
    EXPECT_EQ(UTLFileCopyEx(source.c_str(), target.c_str(), StopAtSecondCall, &calls), 4);
    EXPECT_EQ(ReadUtlFile(target), "kept");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    EXPECT_EQ(names.size(), 2u) << "no temporary file is left";
}

TEST(AttachUtlFile, DeleteByPatternAndLiterally) {
    const std::string dir = ov::test::FreshTestFolder();
    for (const char* name : {"T_1_a.kmz", "T_1_b.kmz", "T_12_a.kmz", "T_1_*.kmz", "other.txt"})
        WriteUtlFile(ov::JoinPath(dir, name), "x");
    std::filesystem::permissions(ov::JoinPath(dir, "T_1_b.kmz"), std::filesystem::perms::owner_read);
    // A pattern without a match also gives 1, so the result is no count of deleted files.
    EXPECT_EQ(UTLFileDelete(ov::JoinPath(dir, "nothing*").c_str(), 0), 1);
    // Literal: "*" in the prefix is a character, so only the file of that very name goes.
    EXPECT_EQ(UTLFileDeleteMatching(dir, "T_1_*", ".kmz", 1), 1);
    EXPECT_FALSE(ov::FileExists(ov::JoinPath(dir, "T_1_*.kmz")));
    EXPECT_TRUE(ov::FileExists(ov::JoinPath(dir, "T_1_a.kmz")));
    // The prefix ends in "_", which keeps T_12_a.kmz out, while the read-only T_1_b.kmz has to go.
    // T_1_a.kmz fits as well, yet the result is 1.
    EXPECT_EQ(UTLFileDeleteMatching(dir, "T_1_", ".kmz", 1), 1);
    EXPECT_FALSE(ov::FileExists(ov::JoinPath(dir, "T_1_b.kmz")));
    EXPECT_TRUE(ov::FileExists(ov::JoinPath(dir, "T_12_a.kmz")));
    EXPECT_EQ(UTLFileDelete(ov::JoinPath(dir, "*.txt").c_str(), 0), 1);
    EXPECT_FALSE(ov::FileExists(ov::JoinPath(dir, "other.txt")));
}

TEST(AttachUtlFile, InsideAFolderWithLinksResolved) {
    const std::string dir = ov::test::FreshTestFolder();
    const std::string store = ov::JoinPath(dir, "store");
    std::filesystem::create_directories(store);
    // The link inside the store leads to the store's parent, so "up/a.kmz" looks inside by its
    // text but resolves to a file beside the store.
    std::filesystem::create_directory_symlink(dir, ov::JoinPath(store, "up"));
    EXPECT_TRUE(UTLFileIsInside(ov::JoinPath(store, "a.kmz"), store));
    EXPECT_FALSE(UTLFileIsInside(ov::JoinPath(store, "../a.kmz"), store));
    EXPECT_FALSE(UTLFileIsInside(ov::JoinPath(store, "up/a.kmz"), store));
    // "storeroom" begins with the text "store": the comparison has to end at a folder boundary.
    EXPECT_FALSE(UTLFileIsInside(ov::JoinPath(dir, "storeroom/a"), store));
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a\x01"}) EXPECT_FALSE(UTLFileIsPlainComponent(bad)) << bad;
    EXPECT_TRUE(UTLFileIsPlainComponent("a..b"));
}

}  // namespace
