/*
 * Feeds small .rdef texts to repoc::Source and checks the objects it builds, the exact wording of
 * its errors and the repository file it writes. Parse may be called several times on one Source;
 * objects and errors add up across the calls, and Write then compiles what was gathered. The
 * written files are opened again through COVCdf and, for records, repo::Record, so these tests tie
 * the writer to the reader and to the layout table both rely on. The common library is started
 * once for the whole suite, while each test makes its own Source. Output goes to relative paths,
 * so the working folder must be writable.
 */
#include "tools/repoc/rdef.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/commonlib.h"
#include "datamgr/repository/cdf.h"
#include "platform/core/file.h"

namespace {

class RdefTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError(); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }

    // Joins the error texts one per line, so that a failed assertion prints the whole list and not
    // just a count.
    static std::string Errors(const repoc::Source& s) {
        std::string all;
        for (const auto& e : s.Errors()) all += e.Text() + "\n";
        return all;
    }
};

const char kScreen[] =
    "# comment lines and blank lines are skipped\n"
    "\n"
    "Screen \"Accounts Screen\"\r\n"  // CRLF line ends read like LF
    "  Title = \"Say \\\"hi\\\" \\\\ there\"\n"
    "  Help Id = 42\n"
    "  Show All Views = N\n"
    "  Screen View \"Account List View\"\n"
    "      Show In Four Rows = Y\n"
    "      Menu Text = \"All Accounts\"\n"
    "  Default View = \"Account List View\"\n";  // back at the screen's level after a child

TEST_F(RdefTest, ParsesObjectsValuesAndChildren) {
    repoc::Source s;
    s.Parse("a.rdef", kScreen);
    // Fatal on purpose of order: the lines below index Objects() and children, which is valid only
    // once the parse and the counts are known to be right.
    ASSERT_TRUE(s.Errors().empty()) << Errors(s);
    ASSERT_EQ(s.Objects().size(), 1u);
    const repoc::Object& screen = *s.Objects()[0];
    const repo::TypeLayout& layout = *screen.layout;
    // Values are stored by position in the type's layout, so a property is looked up by turning
    // its name into an index. The index is used as it comes, so prop must be a name the object's
    // layout has.
    auto value = [](const repoc::Object& o, const char* prop) {
        return o.values[static_cast<size_t>(repo::FindProp(*o.layout, prop))];
    };
    EXPECT_EQ(screen.type, "Screen");
    EXPECT_EQ(value(screen, "Name"), "Accounts Screen");  // the header fills the name property
    EXPECT_EQ(value(screen, "Title"), "Say \"hi\" \\ there");
    EXPECT_EQ(value(screen, "Help Id"), "42");
    EXPECT_EQ(value(screen, "Show All Views"), "N");
    EXPECT_EQ(value(screen, "Default View"), "Account List View");
    // The source never sets this property. It still has a slot, holding an empty text, because
    // values has one entry for each property of the layout, as the size check below confirms.
    EXPECT_EQ(value(screen, "Bitmap Category"), "");
    EXPECT_EQ(screen.values.size(), layout.props.size());
    ASSERT_EQ(screen.children.size(), 1u);
    const repoc::Object& view = *screen.children[0];
    // The name property differs by type: a Screen keeps its header text in Name, a Screen View
    // keeps it in View.
    EXPECT_EQ(value(view, "View"), "Account List View");
    EXPECT_EQ(value(view, "Show In Four Rows"), "Y");
    EXPECT_EQ(value(view, "Menu Text"), "All Accounts");
}

TEST_F(RdefTest, ReportsErrorsWithFileAndLine) {
    struct Case { const char* source; const char* want; };
    // Each source must give exactly one error, so a mistake may not set off further messages on
    // the same or later lines. A new case needs a text with a single mistake in it.
    const Case cases[] = {
        {"Scren \"A\"\n", "x.rdef:1: unknown type \"Scren\""},
        {"Screen \"A\"\n  Titel = x\n", "x.rdef:2: unknown property \"Titel\" for type \"Screen\""},
        {"Screen \"A\"\n  Field \"F\"\n", "x.rdef:2: \"Field\" is not a child type of \"Screen\""},
        {"Screen \"A\"\n  Screen Vew \"F\"\n", "x.rdef:2: unknown type \"Screen Vew\""},
        {"Screen \"A\"\nScreen \"A\"\n", "x.rdef:2: duplicate Screen \"A\" (first defined at x.rdef:1)"},
        {"Field \"F\"\n", "x.rdef:1: \"Field\" is not a repository object type; indent it under its parent"},
        {"  Screen \"A\"\n", "x.rdef:1: bad indentation: a repository object starts at the beginning"},
        {"Screen \"A\"\n\tTitle = x\n", "x.rdef:2: bad indentation: indent with spaces, not tabs"},
        {"Screen \"A\"\n  Title = x\n    Help Id = 1\n",
         "x.rdef:3: bad indentation: the contents of Screen \"A\" are indented by 2 spaces, this line by 4"},
        {"Screen \"A\"\n    Title = x\n  Help Id = 1\n",
         "x.rdef:3: bad indentation: the contents of Screen \"A\" are indented by 4 spaces, this line by 2"},
        {"Screen \"A\"\n  Title = \"open\n", "x.rdef:2: unterminated text"},
        {"Screen \"A\n", "x.rdef:1: unterminated text"},
        {"Screen \"A\"\n  Title = \"a\\qb\"\n", "x.rdef:2: unknown escape \\q"},
        {"Screen \"A\"\n  Title = two words\n", "x.rdef:2: the value of Title holds spaces or quotes"},
        {"Screen \"A\"\n  Title =\n", "x.rdef:2: missing value of Title"},
        {"Screen \"A\"\n  Show All Views = Yes\n", "x.rdef:2: Show All Views is a yes/no value: write Y or N"},
        {"Screen \"A\"\n  Help Id = 4x\n", "x.rdef:2: Help Id is a number"},
        {"Screen \"A\"\n  Title = x\n  Title = y\n", "x.rdef:3: Title is set twice (first at line 2)"},
        {"Screen \"A\"\n  Name = B\n", "x.rdef:2: Name holds the name, and differs from the name \"A\""},
        {"Title = x\n", "x.rdef:1: a property outside any object"},
        {"Screen\n", "x.rdef:1: the repository object Screen needs a name"},
        {"Applet \"A\"\n  List \"L\"\n", "x.rdef:2: \"List\" has no name property"},
        {"Screen \"A\" x\n", "x.rdef:1: unexpected text after the name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // A fresh Source for each case; with a shared one, the many cases that define Screen "A"
        // would be reported as duplicates of each other.
        repoc::Source s;
        s.Parse("x.rdef", c.source);
        ASSERT_EQ(s.Errors().size(), 1u) << Errors(s);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: the message may go on after the wanted text, but file, line and opening
        // words must agree.
        EXPECT_EQ(s.Errors()[0].Text().rfind(c.want, 0), 0u) << s.Errors()[0].Text();
    }
}

TEST_F(RdefTest, SkipsTheContentsOfARejectedObject) {
    repoc::Source s;
    s.Parse("x.rdef", "Screen \"A\"\n  Nonsense \"B\"\n    Whatever = 1\n    Deeper \"C\"\n  Title = ok\n");
    ASSERT_EQ(s.Errors().size(), 1u) << Errors(s);
    EXPECT_EQ(s.Errors()[0].where.line, 2);
}

TEST_F(RdefTest, MergesFilesAndFindsDuplicatesAcrossThem) {
    repoc::Source s;
    s.Parse("one.rdef", "Table \"T1\"\n");
    s.Parse("two.rdef", "Table \"T2\"\n\nTable \"T1\"\n");
    ASSERT_EQ(s.Errors().size(), 1u);
    EXPECT_EQ(s.Errors()[0].Text(), "two.rdef:3: duplicate Table \"T1\" (first defined at one.rdef:1)");
    // T1 and T2 remain: the second T1 is reported but not added.
    EXPECT_EQ(s.Objects().size(), 2u);
}

// A fixture's file replaces the earlier files' objects of its types and names in their places;
// within the fixture, and between files that do not replace, a name is still unique.
TEST_F(RdefTest, AReplacingFileTakesThePlaceOfEarlierObjects) {
    repoc::Source s;
    s.Parse("sample.rdef", "Screen \"A\"\n  Title = old\nTable \"T1\"\nScreen \"B\"\n");
    s.Parse("fixture.rdef", "Table \"T2\"\nScreen \"A\"\n  Title = new\nScreen \"A\"\n", true);
    ASSERT_EQ(s.Errors().size(), 1u) << Errors(s);
    EXPECT_EQ(s.Errors()[0].Text(), "fixture.rdef:4: duplicate Screen \"A\" (first defined at fixture.rdef:2)");
    // Traces the order: the sample gives A, T1, B. The fixture's first A takes over slot 0, while
    // its T2 has no earlier object to replace and goes to the end, although it comes first in its
    // file.
    std::vector<std::string> order;
    for (const auto& obj : s.Objects()) order.push_back(obj->type + " " + obj->name + " " + obj->where.file);
    EXPECT_EQ(order, (std::vector<std::string>{"Screen A fixture.rdef", "Table T1 sample.rdef", "Screen B sample.rdef",
                                               "Table T2 fixture.rdef"}));
    const repoc::Object& screen = *s.Objects()[0];
    EXPECT_EQ(screen.values[static_cast<size_t>(repo::FindProp(*screen.layout, "Title"))], "new");
    // A file after the fixture that does not replace meets the fixture's object as a duplicate.
    s.Parse("later.rdef", "Screen \"A\"\n");
    // Two in all, because the error from the fixture is still in the list; the new one is at index
    // 1.
    ASSERT_EQ(s.Errors().size(), 2u) << Errors(s);
    EXPECT_EQ(s.Errors()[1].Text(), "later.rdef:1: duplicate Screen \"A\" (first defined at fixture.rdef:2)");
}

TEST_F(RdefTest, WritesRecordsInLayoutOrder) {
    std::string out = "records.rep";
    repoc::Source s;
    s.Parse("a.rdef",
            "Table \"OV_T\"\n"
            "  Column \"A\"\n"
            "    Length = 15\n"
            "    Denormalization Path = \"[B].[C]\"\n"
            "Extension Table \"OV_T_EXTRA\"\n"
            "  Base Table = OV_T\n");
    s.Parse("b.rdef", kScreen);
    ASSERT_TRUE(s.Errors().empty()) << Errors(s);
    // Version text, first text and compile time, in that order. A fixed time lets the value read
    // back be compared exactly.
    repoc::CompileOptions options{"2.5", "first", 1700000000};
    std::string error;
    ASSERT_TRUE(s.Write(out, options, error)) << error;

    COVCdf cdf;
    // The calls on cdf report success in two ways: OpenRead, OpenObj and GetNextProp give 0, while
    // the Get...Info calls give true.
    ASSERT_EQ(cdf.OpenRead(out), 0) << cdf.GetDetail();
    const COVCdfVersionInfo* v = nullptr;
    ASSERT_TRUE(cdf.GetVersionInfo(v));
    EXPECT_STREQ(v->m_versionText, "2.5");
    EXPECT_STREQ(v->m_firstText, "first");
    EXPECT_EQ(v->m_formatVersion, 12u);
    const COVCdfCompileInfo* c = nullptr;
    ASSERT_TRUE(cdf.GetFullCompileInfo(c));
    EXPECT_EQ(c->m_compileTime, 1700000000u);
    EXPECT_FALSE(cdf.GetIncrementalCompileInfo(c));

    CStringArray denorm;
    cdf.GetDenormTables(denorm);
    EXPECT_EQ(denorm, CStringArray{"OV_T"});  // it has a column with a denormalisation path
    std::map<std::string, CStringArray> ext;
    cdf.GetExtensionTables(ext);
    EXPECT_EQ(ext["OV_T"], CStringArray{"OV_T_EXTRA"});

    // Table: Switch 1, Name; then Column with its 14 values; then the end markers.
    ASSERT_EQ(cdf.OpenObj("OV_T", "Table"), 0);
    std::vector<std::string> symbols;
    while (!cdf.AtObjEnd()) {
        std::string text;
        ASSERT_EQ(cdf.GetNextProp(text), 0);
        symbols.push_back(text);
    }
    // The source sets Length before Denormalization Path, yet the path comes first here, since
    // values follow the layout and unset ones are written as empty texts. A child is announced by
    // its type name, and each child list ends in NULL: the first closes the column's list, the
    // second the table's.
    std::vector<std::string> want = {"", "OV_T", "Column", "[B].[C]", "", "", "", "A", "", "", "", "", "",
                                     "15", "", "", "", "NULL", "NULL"};
    EXPECT_EQ(symbols, want);

    ASSERT_EQ(cdf.OpenObj("Accounts Screen", "Screen"), 0);
    // Reading moves one position through the record, so the order is fixed: the screen's own
    // values, the child's type name, the child's values, then the end markers.
    repo::Record screen(*repo::FindType("Screen"));
    ASSERT_EQ(screen.Read(cdf, cdf.GetFormatVersion()), 0);
    EXPECT_EQ(screen.Text("Title"), "Say \"hi\" \\ there");
    EXPECT_EQ(screen.Number("Help Id", 0), 42);
    // The argument is 1 and the expected result 0, so a call that merely handed its argument back
    // would fail here.
    EXPECT_EQ(screen.Flag("Show All Views", 1), 0);
    std::string child;
    ASSERT_EQ(cdf.GetNextSubObj(child), 0);
    EXPECT_EQ(child, "Screen View");
    repo::Record view(*repo::FindType("Screen View"));
    ASSERT_EQ(view.Read(cdf, cdf.GetFormatVersion()), 0);
    EXPECT_EQ(view.Name(), "Account List View");
    EXPECT_EQ(view.Flag("Show In Three Rows", 0), 0);
    EXPECT_EQ(view.Flag("Show In Four Rows", 0), 1);
    EXPECT_EQ(cdf.GetObjMarker(), 1);  // the view's empty child list
    EXPECT_EQ(cdf.GetObjMarker(), 1);  // the screen's child list
    EXPECT_TRUE(cdf.AtObjEnd());
}

TEST_F(RdefTest, BinaryObjectsTakeATextOrAFileInsideTheSourceFolder) {
    std::string error;
    // The length is given because the bytes hold a zero, at which a plain C string would end.
    ASSERT_TRUE(ov::WriteFileBytes("picture.bmp", std::string("BM\0\x01", 4), error)) << error;
    repoc::Source s;
    // File = picture.bmp is looked up in the source's folder, so the source is given a full path
    // in the folder where the picture was just written.
    std::string here = ov::JoinPath(ov::CurrentDirectory(), "here.rdef");
    s.Parse(here,
            "Applet Script \"Account List Applet\"\n"
            "  Text = \"Sub Hello\\nEnd Sub\"\n"
            "Bitmap \"Logo\"\n"
            "  File = picture.bmp\n");
    ASSERT_TRUE(s.Errors().empty()) << Errors(s);
    ASSERT_TRUE(s.Write("binary.rep", {}, error)) << error;
    COVCdf cdf;
    ASSERT_EQ(cdf.OpenRead("binary.rep"), 0);
    std::string bytes;
    ASSERT_EQ(cdf.LoadBLOB("Account List Applet", "Applet Script", bytes), 0);
    EXPECT_EQ(bytes, "Sub Hello\nEnd Sub");
    ASSERT_EQ(cdf.LoadBLOB("Logo", "Bitmap", bytes), 0);
    EXPECT_EQ(bytes, std::string("BM\0\x01", 4));

}

TEST_F(RdefTest, BinaryFilesMustLieInsideTheSourceFolderOnceLinksAreFollowed) {
    // src/here.rdef names files beside it; secret.bin lies one folder up.
    namespace fs = std::filesystem;
    // Clears what an earlier run left behind; the link calls below throw when their name already
    // exists.
    fs::remove_all("src");
    fs::create_directory("src");
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes("secret.bin", "secret", error)) << error;
    ASSERT_TRUE(ov::WriteFileBytes("src/picture.bmp", "BM", error)) << error;
    // A link's target is resolved from the folder the link is in, so ../secret.bin means the file
    // beside src. In the same way src/up leads out of src, although the path up/secret.bin holds
    // no dot folder itself.
    fs::create_symlink("../secret.bin", "src/link.bmp");
    fs::create_symlink("picture.bmp", "src/inner.bmp");
    fs::create_directory_symlink("..", "src/up");
    const std::string here = ov::JoinPath(ov::CurrentDirectory(), "src/here.rdef");
    struct Case {
        const char* file;
        const char* error;  // nullptr when the file is read
    };
    const Case cases[] = {
        {"picture.bmp", nullptr},
        {"inner.bmp", nullptr},  // a link to a file inside
        {"\"../secret.bin\"", "lies outside the source file's folder"},
        {"link.bmp", "lies outside the source file's folder"},
        {"up/secret.bin", "lies outside the source file's folder"},
        {"missing.bmp", "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        repoc::Source s;
        // The file text goes in as it stands, which is why one row brings its own quotes. Write is
        // not called: these errors must already come from Parse.
        s.Parse(here, std::string("Bitmap \"Logo\"\n  File = ") + c.file + "\n");
        if (!c.error) {
            EXPECT_TRUE(s.Errors().empty()) << Errors(s);
            continue;
        }
        ASSERT_EQ(s.Errors().size(), 1u);
        EXPECT_NE(s.Errors()[0].message.find(c.error), std::string::npos) << s.Errors()[0].message;
    }
}

TEST_F(RdefTest, ReadsASourceThatStartsWithAByteOrderMark) {
    repoc::Source s;
    // Left in place, the three bytes would stand before the # of the first line, which would then
    // no longer start like a comment.
    s.Parse("bom.rdef", std::string("\xEF\xBB\xBF") + kScreen);
    ASSERT_TRUE(s.Errors().empty()) << Errors(s);
    ASSERT_EQ(s.Objects().size(), 1u);
    EXPECT_EQ(s.Objects()[0]->type, "Screen");
}

TEST_F(RdefTest, ReportsWhyTheFileCannotBeWritten) {
    repoc::Source s;
    s.Parse("a.rdef", "Table \"T\"\n");
    std::string error;
    // The source itself is valid, so the failure can come only from the missing folder. The error
    // must name the path.
    EXPECT_FALSE(s.Write("no-such-folder/out.rep", {}, error));
    EXPECT_NE(error.find("no-such-folder/out.rep"), std::string::npos) << error;
}

}  // namespace
