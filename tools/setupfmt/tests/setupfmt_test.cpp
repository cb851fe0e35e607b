// The setup library's messages, tables, expansion and stopwatches, called as the scripts call
// them; the library file itself for its exports.
#include "tools/setupfmt/setupfmt.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tick_count.h"
#include "tools/setupfmt/setupfmt_internal.h"

namespace {

// These three fill a SetupArg in the order type, number, text. A string id travels in the number
// field, and the field a type does not use stays 0 or null.
SetupArg Number(int32_t n) { return {SETUP_ARG_NUMBER, n, nullptr}; }
SetupArg StringId(int32_t id) { return {SETUP_ARG_STRING_ID, id, nullptr}; }
SetupArg Text(const char* text) { return {SETUP_ARG_TEXT, 0, text}; }

// Every test starts with both tables empty, as a newly loaded library has them.
class SetupTest : public ::testing::Test {
protected:
    // The tables belong to the process, not to a test, so entries left by an earlier test would
    // change what a search by name finds.
    void SetUp() override { setupfmt::ClearTables(); }
    void TearDown() override { setupfmt::ClearTables(); }
};

// ---- messages

TEST_F(SetupTest, TheStringTableHoldsItsRowsFrom28672To29404) {
    struct Case { unsigned id; const char* want; };
    // An unused id within the range is not missing: it holds "-" and loads like the others.
    const Case cases[] = {
        {28672, "not used"},
        {28697, "The directory '%1' does not contain a valid Orvane installation (version %2 or higher is required)."},
        {28707, "Cleaning Registry"},
        {28712, "%1%2 = %3"},
        {28818, "%1%2 -> %3"},
        {28986, "Error = %1"},
        {28700, "-"},  // unused ids
        {29404, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        char buffer[SETUP_MAX_STRING + 1];
        // The result is the text's length without the final zero.
        EXPECT_EQ(GetResourceString(buffer, c.id), static_cast<int>(std::strlen(c.want)));
        EXPECT_STREQ(buffer, c.want);
    }
    int loaded = 0;
    // The range is 29404 - 28672 + 1 = 733 ids, and each of them must give a text that is not
    // empty.
    for (unsigned id = 28672; id <= 29404; ++id) {
        char buffer[SETUP_MAX_STRING + 1];
        loaded += GetResourceString(buffer, id) > 0;
    }
    EXPECT_EQ(loaded, 733);
    // 28671 and 29405 are the neighbours of the range. 70000 needs more than 16 bits and must
    // appear uncut in the message.
    for (unsigned id : {0u, 28671u, 29405u, 70000u}) {
        SCOPED_TRACE(id);
        char buffer[SETUP_MAX_STRING + 1];
        // The buffer is filled even when there is no string, so only the result 0 tells the
        // message from a table text.
        EXPECT_EQ(GetResourceString(buffer, id), 0);
        EXPECT_EQ(std::string(buffer), "Can't load a string (id = " + std::to_string(id) + ")");
    }
}

TEST_F(SetupTest, FormatPlacesItsArgumentsByOccurrence) {
    struct Case {
        const char* text;
        std::vector<SetupArg> args;
        const char* want;  // null: refused, out untouched
    };
    // Text() keeps just the pointer, so this string has to outlive the cases that use it.
    const std::string long255(255, 'l');
    // Two counts matter. The number of placeholders decides how many arguments are needed, while
    // the digit picks which of those is shown: "%1 %1" needs two and shows the first twice, and
    // "%3" alone takes one, so there is no third to show. Inserted text is not searched again,
    // which is why the "%1" and "%2" of string 0x7005 stay. The length limit counts the
    // placeholders too: 2 + 255 = 257 is refused.
    const Case cases[] = {
        {"%2 before %1", {Text("A"), Text("B")}, "B before A"},
        {"%1 %1", {Text("A"), Text("B")}, "A A"},  // each occurrence takes one, the digit says which shows
        {"[%1]", {Number(42)}, "[42]"},
        {"[%1]", {Number(-7)}, "[-7]"},
        {"[%1]", {Number(0)}, "[Bad format string]"},
        {"[%1]", {StringId(0x7005)}, "[Expanding '%1' into '%2']"},
        {"[%1]", {StringId(0)}, "[Bad format string]"},
        {"[%1]", {StringId(40000)}, "[Can't load a string (id = 40000)]"},
        {"[%1]", {Text("a text")}, "[a text]"},
        {"[%1]", {Text(nullptr)}, "[Bad format string]"},
        {"100% %0 %", {}, "100% %0 %"},  // only %1 to %9 are placeholders
        {"%1%2%3%4%5%6%7%8%9",
         {Number(1), Number(2), Number(3), Number(4), Number(5), Number(6), Number(7), Number(8), Number(9)},
         "123456789"},
        {"%1%2%3%4%5%6%7%8%9%1",
         {Number(1), Number(2), Number(3), Number(4), Number(5), Number(6), Number(7), Number(8), Number(9), Number(10)},
         nullptr},                                   // 10 occurrences
        {"%1 %2", {Text("A")}, nullptr},             // fewer arguments than occurrences
        {"%3", {Text("A"), Text("B"), Text("C")}, nullptr},  // no third occurrence
        {"%1", {Text(long255.c_str())}, nullptr},    // the template's 2 + 255 > 256
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The starting text shows whether a refused call wrote anything into the buffer.
        char out[257] = "untouched";
        const int n = setupfmt::FormatTemplate(c.text, out, sizeof out, static_cast<int>(c.args.size()), c.args.data());
        // A refusal gives 0 and leaves the buffer alone, while a success gives the length of the
        // text written.
        if (c.want) {
            EXPECT_STREQ(out, c.want);
            EXPECT_EQ(n, static_cast<int>(std::strlen(c.want)));
        } else {
            EXPECT_EQ(n, 0);
            EXPECT_STREQ(out, "untouched");
        }
    }
}

TEST_F(SetupTest, FormatLimitsItsResultTo256AndTheBuffersSize) {
    const std::string text254(254, 't');
    const SetupArg args[] = {Text(text254.c_str())};
    char out[257] = "untouched";
    // Template "%1" (2) + 254 = 256: allowed, the result is 254 characters.
    EXPECT_EQ(setupfmt::FormatTemplate("%1", out, sizeof out, 1, args), 254);
    EXPECT_EQ(std::string(out), text254);

    // The template's 12 characters and the arguments' 2 are far below 256, so here only the
    // buffer's size can refuse.
    const SetupArg small[] = {Text("A"), Text("B")};
    char tight[10] = "untouched";  // "B before A" needs 11 bytes
    EXPECT_EQ(setupfmt::FormatTemplate("%2 before %1", tight, sizeof tight, 2, small), 0);
    EXPECT_STREQ(tight, "untouched");
    // Exactly the 10 characters and the final zero.
    char fits[11];
    EXPECT_EQ(setupfmt::FormatTemplate("%2 before %1", fits, sizeof fits, 2, small), 10);
}

TEST_F(SetupTest, FormatTakesItsTemplateFromTheTable) {
    char out[257] = "kept";
    const SetupArg args[] = {Text("/opt/a"), Text("BIN/orvane")};
    const char* want = "Could not copy 'BIN/orvane' into '/opt/a'.";  // %2 stands first
    // Arguments go by their number and not by their place in the sentence: args[0] is shown last,
    // because the template names %2 first.
    EXPECT_EQ(Format(out, sizeof out, 28680, 2, args), static_cast<int>(std::strlen(want)));
    EXPECT_STREQ(out, want);
    // One argument of each type. The string id puts in the template text of 28677 with its own
    // placeholders unfilled, then come 7 and x.
    const SetupArg mixed[] = {StringId(0x7005), Number(7), Text("x")};
    want = "Expanding '%1' into '%2'7 = x";  // "%1%2 = %3"
    EXPECT_EQ(Format(out, sizeof out, 28712, 3, mixed), static_cast<int>(std::strlen(want)));
    EXPECT_STREQ(out, want);
    std::strcpy(out, "kept");
    // The template has three placeholders and the count says two, so the call is refused although
    // the array holds a third argument.
    EXPECT_EQ(Format(out, sizeof out, 28712, 2, mixed), 0);  // a third argument is missing
    EXPECT_STREQ(out, "kept");
}

TEST_F(SetupTest, FormatOfNoStringKeepsTheBuffer) {
    for (unsigned id : {0u, 40000u}) {
        SCOPED_TRACE(id);
        char out[257] = "as it was";
        // 9 is the length of "as it was", the text still in the buffer. This differs from a
        // missing argument, which gives 0.
        EXPECT_EQ(Format(out, sizeof out, id, 0, nullptr), 9);
        EXPECT_STREQ(out, "as it was");
    }
}

// ---- tables

TEST_F(SetupTest, KeysAreFoundByTheBeginningOfTheirName) {
    // The order of these two calls matters: a search takes the first match, and "$(TARGETDIR)" has
    // to be the one that the empty name finds.
    ASSERT_EQ(SetExpansionKey("$(TARGETDIR)", "/opt/orvane"), 0);
    ASSERT_EQ(SetExpansionKey("$(VERSION)", "0.1.0"), 0);
    struct Case { const char* name; const char* want; };
    // The name asked for may be shorter than the stored one but not longer: "$(TARGET" is the
    // beginning of "$(TARGETDIR)", and "$(TARGETDIR)X" is not.
    const Case cases[] = {
        {"$(TARGETDIR)", "/opt/orvane"},
        {"$(TARGET", "/opt/orvane"},  // a shortened stored name
        {"", "/opt/orvane"},          // the empty name: the first key
        {"$(VERSION)", "0.1.0"},
        {"$(TARGETDIR)X", ""},        // longer than the stored name
        {"$(targetdir)", ""},         // byte by byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old content shows that an unknown name empties the buffer and does not leave it as
        // it was.
        char out[64] = "garbage";
        EXPECT_EQ(GetExpansionKey(c.name, out, sizeof out), 0);
        EXPECT_STREQ(out, c.want);
    }
    // Setting by a shortened name changes the key it finds.
    ASSERT_EQ(SetExpansionKey("$(V", "0.2.0"), 0);
    // "$(V" is not the beginning of "$(TARGETDIR)", so the call above changed the second key,
    // which keeps its full name.
    char out[8];
    EXPECT_EQ(GetExpansionKey("$(VERSION)", out, sizeof out), 0);
    EXPECT_STREQ(out, "0.2.0");
    // A value larger than the buffer is not copied.
    char tiny[4] = "xyz";
    // The value has 11 characters and needs 12 bytes. The buffer is emptied and not left at "xyz",
    // and no shortened value is given.
    EXPECT_EQ(GetExpansionKey("$(TARGETDIR)", tiny, sizeof tiny), 1);
    EXPECT_STREQ(tiny, "");
}

TEST_F(SetupTest, FullTablesRefuseEveryName) {
    struct Case { int (*set)(const char*, const char*); int (*get)(const char*, char*, size_t); int limit; };
    // Both pairs of functions share one implementation and differ in their table and its limit, so
    // the same steps run for each.
    const Case cases[] = {{&SetExpansionKey, &GetExpansionKey, 100}, {&SetAssoc, &GetAssoc, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        // Every name is new, so each call adds an entry and the loop ends with the table exactly
        // full.
        for (int i = 0; i < c.limit; ++i)
            ASSERT_EQ(c.set(("$(K" + std::to_string(i) + ")").c_str(), "v"), 0);
        EXPECT_EQ(c.set("$(NEW)", "v"), 1);
        // The limit is checked before the name is looked up, so even a change that needs no room
        // is refused. The next lines check that the old value is still there.
        EXPECT_EQ(c.set("$(K7)", "changed"), 1);  // also a name already there
        char out[16];
        EXPECT_EQ(c.get("$(K7)", out, sizeof out), 0);
        EXPECT_STREQ(out, "v");
        EXPECT_EQ(c.get("$(NEW)", out, sizeof out), 0);
        EXPECT_STREQ(out, "");
    }
}

TEST_F(SetupTest, ListingsWriteOneLinePerEntry) {
    const std::string folder = ov::test::FreshTestFolder();
    const std::string keys = folder + "/keys.txt", assocs = folder + "/assocs.txt";
    ASSERT_EQ(SetExpansionKey("$(TARGETDIR)", "/opt/my orvane"), 0);
    // An empty value is a value too: its line ends in "= " and the line feed.
    ASSERT_EQ(SetExpansionKey("$(VERSION)", ""), 0);
    ASSERT_EQ(SetAssoc("Sample", "Sample Database"), 0);
    EXPECT_EQ(PrintKeys(keys.c_str()), 0);
    // The number is padded to four places and starts at 1.
    EXPECT_EQ(ov::test::ReadTestFile(keys), "   1. $(TARGETDIR) = /opt/my orvane\n   2. $(VERSION) = \n");
    EXPECT_EQ(PrintAssocs(assocs.c_str()), 0);
    EXPECT_EQ(ov::test::ReadTestFile(assocs), "   1. Sample = Sample Database\n");

    setupfmt::ClearTables();
    // Old content, so that the empty file read below can only come from the truncation.
    ov::test::WriteTestFile(keys, "old text");
    EXPECT_EQ(PrintKeys(keys.c_str()), 0);  // truncated, nothing written
    EXPECT_EQ(ov::test::ReadTestFile(keys), "");
    // Opening the file does not create missing folders, and the error of the failed open is the
    // result.
    EXPECT_EQ(PrintKeys((folder + "/no/such/folder/keys.txt").c_str()), ENOENT);
}

// ---- expansion

TEST_F(SetupTest, ExpandStringReplacesTokensAsTheScriptsWriteThem) {
    ASSERT_EQ(SetExpansionKey("$(DIR)", "a\\b"), 0);
    ASSERT_EQ(SetExpansionKey("$(ROOT)", "$(DIR)\\root"), 0);  // values are expanded too
    ASSERT_EQ(SetExpansionKey("$(B)", "x"), 0);
    ASSERT_EQ(SetExpansionKey("$(Ax)", "outer"), 0);
    // The bytes c3 a9 are one accented letter in UTF-8. The case that uses this key has doubling
    // on, to show that such bytes pass unchanged.
    ASSERT_EQ(SetExpansionKey("$(Name)", "Orvane \xc3\xa9t\xc3\xa9"), 0);
    struct Case { const char* text; int doubling; const char* want; };
    // "$(ROOT)" with doubling goes in two steps. Its value is inserted as "$(DIR)", two
    // backslashes and "root"; then the value of "$(DIR)" is inserted with its one backslash
    // doubled as well. Backslashes inserted earlier are not doubled again. An unknown inner token
    // keeps the outer one from being looked up, and a "$(" without a ")" is plain text.
    const Case cases[] = {
        {"$(DIR)\\bin", 1, "a\\\\b\\bin"},           // only the inserted backslashes double
        {"$(DIR)\\bin", 0, "a\\b\\bin"},
        {"$(NONE) then $(DIR)", 0, "$(NONE) then a\\b"},  // an unknown token stays, the next is replaced
        {"$(DIR) then $(NONE) then $(B)", 0, "a\\b then $(NONE) then x"},
        {"$(A$(B))", 0, "outer"},                      // the inner token first, then the one it makes
        {"$(A$(C))", 0, "$(A$(C))"},
        {"$(ROOT)", 1, "a\\\\b\\\\root"},
        {"$(Name)!", 1, "Orvane \xc3\xa9t\xc3\xa9!"},
        {"no tokens $( here", 0, "no tokens $( here"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // As large as the work area, so the caller's buffer is not what limits these cases.
        char text[1024];
        std::strcpy(text, c.text);
        EXPECT_EQ(ExpandString(text, sizeof text, c.doubling), 0);
        EXPECT_STREQ(text, c.want);
    }
}

TEST_F(SetupTest, ExpandStringRefusesWhatWouldNotEnd) {
    // Each replacement adds one byte. "start $(A) end" has 14, so after 1000 replacements it has
    // 1014, still below 1024, and the count is what ends it.
    ASSERT_EQ(SetExpansionKey("$(A)", "x$(A)"), 0);  // holds its own token
    ASSERT_EQ(SetExpansionKey("$(BIG)", std::string(1100, 'y').c_str()), 0);
    ASSERT_EQ(SetExpansionKey("$(HALF)", std::string(600, 'h').c_str()), 0);
    // These two call each other. Every second replacement adds four bytes, so the text reaches the
    // size limit before the count of 1000.
    ASSERT_EQ(SetExpansionKey("$(P)", "$(Q)$(Q)"), 0);
    ASSERT_EQ(SetExpansionKey("$(Q)", "$(P)"), 0);
    struct Case { const char* text; size_t size; };
    // The first "$(HALF)" leaves 608 bytes, and the second would make 600 + 1 + 600 = 1201. In the
    // last case the expansion itself succeeds, but 601 bytes do not go into 300.
    const Case cases[] = {
        {"start $(A) end", 1024},
        {"$(BIG)", 1024},           // a 1100-byte result
        {"$(HALF) $(HALF)", 1024},  // each fits, the two do not
        {"$(P)", 1024},
        {"$(HALF)", 300},           // fits the work area, not the caller's buffer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<char> text(c.size, '\0');
        std::strcpy(text.data(), c.text);
        EXPECT_EQ(ExpandString(text.data(), text.size(), 0), 1);
        // A refused text has to come back whole, with no part of it replaced.
        EXPECT_STREQ(text.data(), c.text);
    }
    // No zero byte within the given size, so the call cannot tell where the text ends and refuses
    // it.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(ExpandString(unterminated, sizeof unterminated, 0), 1);
}

TEST_F(SetupTest, ExpandFileExpandsEveryLine) {
    const std::string folder = ov::test::FreshTestFolder();
    const std::string in = folder + "/ORVANE.CFG.in", out = folder + "/ORVANE.CFG";
    ASSERT_EQ(SetExpansionKey("$(TARGETDIR)", "/opt/my orvane"), 0);
    ASSERT_EQ(SetExpansionKey("$(WIN)", "C:\\orv"), 0);
    // Covers a carriage return before the line feed, an empty line and a last line without a line
    // feed; all three must come out as they went in. Doubling applies to the value of "$(WIN)"
    // only, so the backslash before the x stays single.
    ov::test::WriteTestFile(in, "[Orvane]\r\nClientRootDir = $(TARGETDIR)\n\nDos = $(WIN)\\x\nlast $(TARGETDIR)/TEMP");
    EXPECT_EQ(ExpandFile2(in.c_str(), out.c_str(), 1), 0);
    EXPECT_EQ(ov::test::ReadTestFile(out),
              "[Orvane]\r\nClientRootDir = /opt/my orvane\n\nDos = C:\\\\orv\\x\nlast /opt/my orvane/TEMP");

    // A template of bytes of every value, and one of exactly a work area's lines.
    std::string bytes;
    // In this order "$" is followed by "%", so no token arises and the output must equal the input
    // byte for byte.
    for (int i = 1; i < 256; ++i) bytes += static_cast<char>(i);
    ov::test::WriteTestFile(in, bytes);
    EXPECT_EQ(ExpandFile2(in.c_str(), out.c_str(), 0), 0);
    EXPECT_EQ(ov::test::ReadTestFile(out), bytes);
    // 1022 + 1 = 1023 bytes is the longest line allowed. The second copy starts in one 1024-byte
    // read and ends in the next, so it also checks that a line is carried over.
    const std::string longest = std::string(1022, 'l') + "\n";
    ov::test::WriteTestFile(in, longest + longest);
    EXPECT_EQ(ExpandFile2(in.c_str(), out.c_str(), 0), 0);
    EXPECT_EQ(ov::test::ReadTestFile(out), longest + longest);
}

TEST_F(SetupTest, ExpandFileRemovesWhatItCouldNotFinish) {
    const std::string folder = ov::test::FreshTestFolder();
    const std::string in = folder + "/t.in", out = folder + "/t.out";
    ASSERT_EQ(SetExpansionKey("$(A)", "x$(A)"), 0);
    struct Case { std::string text; };
    // In the first two cases a good line has been handled before the refusal, so there is output
    // to discard. 1023 characters and a line feed make 1024, one byte too many. The last case has
    // no line feed and is refused before its end is reached.
    const Case cases[] = {
        {"first line\nthen $(A)\nlast\n"},
        {"first line\n" + std::string(1023, 'l') + "\n"},  // a line over the work area
        {std::string(3000, 'l')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        ov::test::WriteTestFile(in, c.text);
        // Earlier output does not survive a failed expansion: it is truncated when the file is
        // opened and the file is then removed.
        ov::test::WriteTestFile(out, "earlier output");
        EXPECT_EQ(ExpandFile2(in.c_str(), out.c_str(), 0), 1);
        EXPECT_FALSE(ov::PathExists(out));
    }
    EXPECT_EQ(ExpandFile2((folder + "/missing.in").c_str(), out.c_str(), 0), ENOENT);
    // The template exists this time, so ENOENT can only come from opening the output.
    ov::test::WriteTestFile(in, "x\n");
    EXPECT_EQ(ExpandFile2(in.c_str(), (folder + "/no/such/out").c_str(), 0), ENOENT);
    EXPECT_EQ(ov::test::ReadTestFile(in), "x\n");
}

// ---- stopwatches

uint32_t g_ticks = 0;
// A clock that moves only when a test sets g_ticks, which makes the elapsed times exact.
uint32_t TestTicks() { return g_ticks; }

class StopwatchTest : public ::testing::Test {
protected:
    // The tick source is shared by the process, so TearDown has to take the test's clock out again
    // for the tests that follow.
    void SetUp() override { ov::SetTickSource(&TestTicks); }
    void TearDown() override { ov::SetTickSource(nullptr); }
};

TEST_F(StopwatchTest, AccumulatesOnThePlatformsTickCount) {
    // Starts with values other than zero, so the zeros below must come from TimerClear.
    SetupTimer timer{1, 2, 3};
    EXPECT_EQ(TimerClear(&timer), &timer);
    EXPECT_EQ(timer.start, 0u);
    EXPECT_EQ(timer.running, 0u);
    // 3 is the result for stopping a timer that is not running, and 2 below the one for starting a
    // timer that is.
    EXPECT_EQ(TimerStop(&timer), 3);  // not running
    g_ticks = 100;
    EXPECT_EQ(TimerStart(&timer), 0);
    EXPECT_EQ(TimerStart(&timer), 2);  // started twice
    g_ticks = 150;
    EXPECT_EQ(TimerStop(&timer), 0);
    // 150 - 100 = 50. The stop after this is refused and must not add to the sum.
    EXPECT_EQ(TimerElapsed(&timer), 50);
    EXPECT_EQ(TimerStop(&timer), 3);
    // Sixteen ticks before the 32-bit count returns to 0. Up to 0x10 that makes 16 + 16 = 0x20
    // ticks, which the unsigned difference gives in spite of the wrap. They add to the 50 from
    // before, as a new start does not clear the sum.
    g_ticks = 0xFFFFFFF0u;
    EXPECT_EQ(TimerStart(&timer), 0);
    g_ticks = 0x10;  // the tick count wrapped
    EXPECT_EQ(TimerStop(&timer), 0);
    EXPECT_EQ(TimerElapsed(&timer), 50 + 0x20);
}

TEST(SetupLibraryTest, ABreakpointWithoutADebuggerGoesOn) { EXPECT_EQ(InvokeMsdev(), 0); }

TEST(SetupLibraryTest, TheLibraryExportsItsPlainNamesOnly) {
    std::string error;
    // The tests above call the functions directly; this one loads the built library and finds them
    // by name, as another program would.
    auto library = ov::Library::Load("setupfmt.so", error);
    ASSERT_TRUE(library) << error;
    // A lookup by plain name succeeds only for functions exported with C linkage, so a lost extern
    // "C" would show here.
    for (const char* name : {"GetResourceString", "Format", "LaunchProcess", "LaunchProc", "LaunchAndGetOutPut",
                             "SetExpansionKey", "GetExpansionKey", "SetAssoc", "GetAssoc", "ShowKeys", "ShowAssocs",
                             "PrintKeys", "PrintAssocs", "ExpandString", "ExpandFile2", "TimerClear", "TimerStart",
                             "TimerStop", "TimerElapsed", "InvokeMsdev"})
        EXPECT_NE(library->Entry(name), nullptr) << name;
    // Names that must stay out of the library's exports.
    for (const char* name : {"OVResourceTable", "ResourceDLLInit", "ResourceDLLExit"})
        EXPECT_EQ(library->Entry(name), nullptr) << name;
    // Its string table is its own.
    auto get = library->EntryAs<int (*)(char*, unsigned)>("GetResourceString");
    // A call through a null pointer would end the whole test program, so the test stops here if
    // the entry is missing.
    ASSERT_NE(get, nullptr);
    char buffer[SETUP_MAX_STRING + 1];
    // 17 is the length of "Cleaning Registry".
    EXPECT_EQ(get(buffer, 28707), 17);
    EXPECT_STREQ(buffer, "Cleaning Registry");
}

}  // namespace
