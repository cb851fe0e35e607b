#include "datamgr/repository/text_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "datamgr/repository/diagnostics.h"
#include "platform/core/file.h"

namespace {

std::vector<std::string> ReadAll(const std::string& content) {
    const std::string path = "lines.txt";
    std::ofstream(path, std::ios::binary) << content;
    COVTextFile file;
    EXPECT_TRUE(file.Open(path.c_str()));
    std::vector<std::string> lines;
    while (const char* line = file.GetNextLine()) lines.emplace_back(line);
    return lines;
}

TEST(TextFileTest, ReadsLinesAsTheReaderDefines) {
    using Lines = std::vector<std::string>;
    struct Case { const char* what; std::string content; Lines want; };
    const Case cases[] = {
        {"CRLF", "one\r\ntwo\r\n", {"one", "two"}},
        {"LF", "one\ntwo\n", {"one", "two"}},
        {"CR alone", "one\rtwo", {"one", "two"}},
        {"blanks trimmed, blank and comment lines skipped", "  a b  \n\n   \n  // note\n/x\nc\t\n", {"a b", "c"}},
        {"last line without a line end", "x\nlast", {"x", "last"}},
        {"only blanks and line ends", "  \n\t\n\r\n   ", {}},
        {"empty file", "", {}},
        {"UTF-8 kept", "caf\xC3\xA9\n", {"caf\xC3\xA9"}},
        {"lines across the read buffer", std::string(2990, 'a') + "\n" + std::string(30, 'b') + "\n",
         {std::string(2990, 'a'), std::string(30, 'b')}},
        {"long line kept whole", std::string(450, 'z'), {std::string(450, 'z')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadAll(c.content), c.want);
    }
}

TEST(TextFileTest, UnGetLineAndOverlongLines) {
    std::ofstream("unget.txt") << "first\nsecond\n" << std::string(COVTextLine::kMaxLength + 10, 'q') << "\nend\n";
    COVTextFile file;
    ASSERT_TRUE(file.Open("unget.txt"));
    EXPECT_STREQ(file.GetNextLine(), "first");
    file.UnGetLine();
    EXPECT_STREQ(file.GetNextLine(), "first");
    EXPECT_STREQ(file.GetNextLine(), "second");
    EXPECT_EQ(std::string(file.GetNextLine()).size(), COVTextLine::kMaxLength);  // cut, not overflowed
    EXPECT_STREQ(file.GetNextLine(), "end");
    EXPECT_EQ(file.GetNextLine(), nullptr);
    EXPECT_FALSE(file.Open("no-such-file.txt"));
    EXPECT_EQ(file.GetNextLine(), nullptr);
}

TEST(TextFileTest, CodePointsAndLineBuffer) {
    std::ofstream("utf.txt", std::ios::binary) << "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    COVTextFile file;
    ASSERT_TRUE(file.Open("utf.txt"));
    std::vector<char32_t> got;
    char32_t c;
    while (file.GetNext(c)) got.push_back(c);
    EXPECT_EQ(got, (std::vector<char32_t>{U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}));

    COVTextLine line;
    for (char32_t cp : got) line += cp;
    EXPECT_STREQ(line.Finish(), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    COVTextLine keep(0, 0);
    for (unsigned char b : std::string("  x  ")) keep += b;
    EXPECT_STREQ(keep.Finish(), "  x  ");
}

TEST(DiagnosticsTest, NestedIntervalsAreIndentedAndCloseInnerFirst) {
    {
        COVInterval outer("outer %d", 1);
        { COVInterval inner("inner"); }
    }
    std::fflush(COVInterval::m_logFile);
    std::string error;
    std::string log = ov::ReadFileBytes("timing.txt", error).value_or("");
    size_t o1 = log.find("outer 1 "), i1 = log.find("  inner "), i2 = log.find("  inner ", i1 + 1),
           o2 = log.find("outer 1 ", o1 + 1);
    ASSERT_NE(o1, std::string::npos);
    ASSERT_NE(i2, std::string::npos);
    ASSERT_NE(o2, std::string::npos);
    EXPECT_LT(o1, i1);
    EXPECT_LT(i2, o2);  // the inner end line comes first
    EXPECT_NE(log.find(": enter"), std::string::npos);
    EXPECT_NE(log.find(" msec."), std::string::npos);
}

TEST(DiagnosticsTest, StackWalkerWritesFrameLines) {
    {
        COVStackWalker walker("walk.txt", "here", 1);
        EXPECT_TRUE(walker.isEnabled());
        EXPECT_TRUE(walker.walk());
        walker.enable();
        EXPECT_FALSE(walker.walk());  // enabled twice: not exactly once
        EXPECT_TRUE(walker.disable());
    }
    std::string error;
    std::string out = ov::ReadFileBytes("walk.txt", error).value_or("");
    EXPECT_NE(out.find("<nosymbols>(here),"), std::string::npos);
    COVStackWalker closed("", 5, 0);
    EXPECT_FALSE(closed.disable());
    EXPECT_FALSE(closed.walk());
}

}  // namespace
