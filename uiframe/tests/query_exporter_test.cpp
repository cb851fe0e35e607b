// The list export on the crates of the lists' fixture: the methods by name and their argument
// rules, the files of each format against the golden files in golden/export/, the failures of a
// run (no current record, no rows, Cancel in the progress dialog) and the interactive export
// through its options dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <unistd.h>
#include <thread>

#include "objmgr/buscomp/bus_comp_notify.h"
#include "objmgr/model/model.h"
#include "platform/core/file.h"
#include "platform/core/temp_file.h"
#include "platform/core/tests/file_wait.h"
#include "platform/core/text.h"
#include "platform/core/process.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/file_chooser.h"
#include "uiframe/dialogs/export_dlgs.h"
#include "uiframe/exchange/query_exporter.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/tests/dialogs_fixture.h"
#include "uiframe/tests/list_fixture.h"

namespace uiframe::test {
namespace {

namespace fs = std::filesystem;

// Runs the list export service on a small table of crates and compares the files it writes with
// exact texts. The fixture gets the service from the model by name and points the configuration at
// a temporary folder of its own. Most tests narrow the business component, hand it to the service,
// call its Set methods by name, run Export and read the file back. The service keeps its settings
// from one call to the next, so the order of calls within a test matters. A derived fixture goes
// through Start instead and acts inside the options dialog, where the active list supplies the
// columns.
class ExportTest : public ListSession {
protected:
    void SetUp() override {
        // The base fixture comes first because dir, config and mgr used below are its members. The
        // folder has to exist and be in the configuration before a test exports, since Export
        // refuses file names outside it.
        ListSession::SetUp();
        temp = ov::JoinPath(dir, "TEMP");
        fs::create_directories(temp);
        config->m_tempDir = temp;
        COVService* service = nullptr;
        ASSERT_EQ(mgr->m_pModel->GetService("COVQueryExporter", service), 0);
        exporter = dynamic_cast<COVQueryExporter*>(service);
        ASSERT_NE(exporter, nullptr);
    }
    // Runs a method; its status, the result in result.
    uint16_t Call(const char* method, CStringArray args = {}) {
        // Emptied first, so a method that fails or returns no text leaves an empty result and not
        // the text of the previous call.
        result.clear();
        return exporter->InvokeMethod(method, args, result);
    }
    // A failed call is reported here but does not stop the test. The text is returned as a copy,
    // because the next Call clears result.
    std::string Get(const char* method) {
        EXPECT_EQ(Call(method), 0) << method;
        return result;
    }
    // The crates named B*: Birch with a comma, quotes and a line break in its port, Bronze with a
    // tab and a line feed.
    void TwoCrates() {
        // The comma, the quotes and the line break are the characters a CSV cell has to protect,
        // and the tab and the markup characters in the next row do the same job for the tab and
        // HTML formats. A failed ASSERT in this helper leaves only the helper, and the calling
        // test goes on.
        Sql("UPDATE OV_LIST_CRATE SET PORT = 'Lis, \"bon\"' || char(13) || char(10) || 'quay' WHERE ROW_ID = '1-CRT2'");
        Sql("UPDATE OV_LIST_CRATE SET PORT = 'Le' || char(9) || 'eds' || char(10) || 'dock', LABEL = '<b>&' "
            "WHERE ROW_ID = '1-CRT3'");
        ASSERT_NE(List("Crate List View"), nullptr);
        // The specification takes effect with Execute, so the two go together. "B*" leaves Birch
        // and Bronze, the two rows that the callers expect in this order.
        ASSERT_EQ(bc->SetSearchSpec("Name", "B*", 0, 1), 0);
        ASSERT_EQ(bc->Execute(0, 0, 0), 0);
        exporter->SetBusComp(bc);
    }
    // Read from the source tree, so an intended change of a format needs its golden file changed
    // there as well.
    std::string Golden(const std::string& name) { return FileText(ov::test::SourceDir() + "/uiframe/tests/golden/export/" + name); }

    COVQueryExporter* exporter = nullptr;
    std::string temp, result;
};

TEST_F(ExportTest, MethodsFollowTheirArgumentRules) {
    struct Case {
        const char* what;
        const char* method;
        CStringArray args;
        uint16_t status;
        const char* getter;  // read back after a success
        std::string stored;
    };
    // The rows run in order on one exporter and build on each other. TAB first makes the separator
    // a tab, SetSeparator then stores " ; ", and the delimiter row reads that same " ; " back.
    // Moving a row, or adding a successful Set between two that belong together, changes what
    // later rows and the checks after the loop find.
    const Case cases[] = {
        {"fields as one list", "SetFields", {" Name , Port"}, 0, "GetFields", "Name,Port"},
        {"fields one per argument", "SetFields", {"Name", " Weight "}, 0, "GetFields", "Name,Weight"},
        {"an empty field", "SetFields", {"Name,,Port"}, 21297, nullptr, ""},
        {"a list method without arguments", "SetFields", {}, 21636, nullptr, ""},
        {"one header and a trailing comma", "SetHeaders", {"A,"}, 0, "GetHeaders", "A"},
        {"empty headers between commas", "SetHeaders", {",B,,D"}, 0, "GetHeaders", ",B,,D"},
        {"one empty argument empties the list", "SetHeaders", {""}, 0, "GetHeaders", ""},
        {"alignments in any case, empty is left", "SetAlignments", {"Left,,RIGHT,center"}, 0, "GetAlignments",
         "left,left,right,center"},
        {"an unknown alignment", "SetAlignments", {"middle"}, 21295, nullptr, ""},
        {"widths", "SetWidths", {"10, 200,65535"}, 0, "GetWidths", "10,200,65535"},
        {"widths read by their leading digits", "SetWidths", {"40px"}, 0, "GetWidths", "40"},
        {"a width of 0", "SetWidths", {"0"}, 21306, nullptr, ""},
        {"a width of 70000", "SetWidths", {"70000"}, 21306, nullptr, ""},
        {"an empty width", "SetWidths", {"10,,20"}, 21306, nullptr, ""},
        {"the format in any case", "SetFileFormat", {"html"}, 0, "GetFileFormat", "HTML"},
        {"an unknown format", "SetFileFormat", {"xml"}, 21298, nullptr, ""},
        {"a format with two arguments", "SetFileFormat", {"CSV", "tab"}, 21636, nullptr, ""},
        {"tab sets its separator", "SetFileFormat", {"TAB"}, 0, "GetSeparator", "\t"},
        {"an empty separator", "SetSeparator", {""}, 21304, nullptr, ""},
        {"a separator as given", "SetSeparator", {" ; "}, 0, "GetSeparator", " ; "},
        {"delimiter keeps a separator", "SetFileFormat", {"Delimiter"}, 0, "GetSeparator", " ; "},
        {"an empty file name", "SetFileName", {""}, 21298, nullptr, ""},
        {"the row specification stored as spelled", "SetRowSpec", {"CURRENTROW"}, 0, "GetRowSpec", "currentRow"},
        {"an unknown row specification", "SetRowSpec", {"some"}, 21303, nullptr, ""},
        {"yes", "SetListStyle", {"yes"}, 0, "GetListStyle", "Y"},
        {"TRUE", "SetRawValues", {"TRUE"}, 0, "GetRawValues", "Y"},
        {"empty is off", "SetUseBorder", {""}, 0, "GetUseBorder", "N"},
        {"0 is off", "SetPageTags", {"0"}, 0, "GetPageTags", "N"},
        {"not a boolean: list style", "SetListStyle", {"maybe"}, 21300, nullptr, ""},
        {"not a boolean: page tags", "SetPageTags", {"2"}, 21301, nullptr, ""},
        {"not a boolean: raw values", "SetRawValues", {"on"}, 21302, nullptr, ""},
        {"not a boolean: border", "SetUseBorder", {"x"}, 21305, nullptr, ""},
        {"table options joined by blanks", "SetTableTagOpts", {"ID=t", "CLASS=c"}, 0, "GetTableTagOpts",
         "ID=t CLASS=c"},
        {"a row prefix is the header prefix too", "SetRowPrefix", {"> "}, 0, "GetHeaderPrefix", "> "},
        {"a Get with an argument", "GetFields", {"x"}, 21623, nullptr, ""},
        {"Export with an argument", "Export", {"x"}, 21636, nullptr, ""},
        {"an unknown method", "Transmogrify", {}, 27245, nullptr, ""},
    };
    // The status a call returns and the error code kept by the exporter must agree, after a
    // success too, where both are 0. The code is read before the getter runs, because the getter
    // is itself a call through InvokeMethod.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call(c.method, c.args), c.status);
        EXPECT_EQ(exporter->GetErrorCode(), c.status);
        if (c.getter) {
            EXPECT_EQ(Get(c.getter), c.stored);
        }
    }
    // A failed Set leaves what was stored.
    EXPECT_EQ(Get("GetWidths"), "40");
    // "middle" was refused after "Left,,RIGHT,center" had been stored, so the earlier list must
    // still be there in its stored form: lower case, with the empty second entry read as left.
    EXPECT_EQ(Get("GetAlignments"), "left,left,right,center");
}

TEST_F(ExportTest, CopiesTheListColumnsOfAnApplet) {
    EXPECT_EQ(Call("CopyListCols", {"No Such Applet"}), 21296);
    // No fields are set yet, so the applet supplies them: its columns give the fields, headers,
    // alignments and widths in the applet's own order.
    ASSERT_EQ(Call("CopyListCols", {"Crate List Applet"}), 0);
    EXPECT_EQ(Get("GetFields"), "Name,Port,Weight,Sealed,Label");
    EXPECT_EQ(Get("GetHeaders"), "Name,Port,Weight,Sealed,Label");
    EXPECT_EQ(Get("GetAlignments"), "left,left,right,left,left");
    // Pixels from the definition's widths; none gives the least, 25.
    EXPECT_EQ(Get("GetWidths"), "1440,1080,25,540,720");
    // With fields already set the copy follows them and not the applet: Weight comes before Name
    // in the headers although the applet lists Name first.
    ASSERT_EQ(Call("SetFields", {"Weight,Name"}), 0);
    ASSERT_EQ(Call("CopyListCols", {"Crate List Applet"}), 0);
    EXPECT_EQ(Get("GetHeaders"), "Weight,Name");
    ASSERT_EQ(Call("SetFields", {"Name,Colour"}), 0);
    // Name has a column in the applet and Colour has none. The copy fails at the second field, yet
    // the header found for the first is already stored, so GetHeaders gives "Name" and not the
    // earlier "Weight,Name".
    EXPECT_EQ(Call("CopyListCols", {"Crate List Applet"}), 21461);
    EXPECT_EQ(Get("GetHeaders"), "Name");
}

TEST_F(ExportTest, WritesEachFormatAsItsGoldenFile) {
    TwoCrates();
    struct Case {
        const char* golden;
        std::vector<std::pair<const char*, CStringArray>> calls;
    };
    // The calls of a case are made in the order given. In the bare HTML case SetHeaderPrefix must
    // follow SetRowPrefix, because setting the row prefix sets the header prefix too; the other
    // way round the empty header prefix would be overwritten. The tab case depends on that same
    // rule to get "# " in front of its header row.
    const std::vector<Case> cases = {
        {"crates.csv", {{"SetFileFormat", {"CSV"}}}},
        {"crates-raw.csv", {{"SetFileFormat", {"CSV"}}, {"SetRawValues", {"Y"}}, {"SetHeaders", {""}}}},
        {"crates.tab", {{"SetFileFormat", {"tab"}}, {"SetRowPrefix", {"# "}}}},
        {"crates-semicolon.txt", {{"SetFileFormat", {"delimiter"}}, {"SetSeparator", {";"}}}},
        {"crates.html",
         {{"SetFileFormat", {"HTML"}},
          {"SetCaption", {"Crates <B>"}},
          {"SetWidths", {"120,90"}},
          {"SetAlignments", {"left,right"}},
          {"SetListStyle", {"Y"}}}},
        {"crates-bare.html",
         {{"SetFileFormat", {"HTML"}},
          {"SetPageTags", {"N"}},
          {"SetUseBorder", {"N"}},
          {"SetHeaders", {"Name,,Weight"}},
          {"SetTableTagOpts", {"CLASS=\"crates\""}},
          {"SetRowPrefix", {"<!-- row -->"}},
          {"SetHeaderPrefix", {""}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // Set anew for every case, because a case may replace them: the raw CSV case empties the
        // headers, and the next one would otherwise be written without a header row.
        ASSERT_EQ(Call("SetFields", {"Name,Port,Weight,Sealed,Label"}), 0);
        ASSERT_EQ(Call("SetHeaders", {"Name,Port,Weight,Sealed,Label"}), 0);
        for (const auto& [method, args] : c.calls) ASSERT_EQ(Call(method, args), 0) << method;
        const std::string file = ov::JoinPath(temp, c.golden);
        ASSERT_EQ(Call("SetFileName", {file}), 0);
        ASSERT_EQ(Call("Export"), 0) << exporter->GetErrorCode();
        // Two is the number of crates, Birch and Bronze; the header row is not counted.
        EXPECT_EQ(Get("GetRowCount"), "2");
        EXPECT_EQ(FileText(file), Golden(c.golden));
        // Back to the service's first settings for the next case.
        for (const auto& [method, arg] : std::vector<std::pair<const char*, const char*>>{
                 {"SetRawValues", "N"}, {"SetPageTags", "Y"}, {"SetUseBorder", "Y"}, {"SetListStyle", "N"},
                 {"SetCaption", ""}, {"SetRowPrefix", ""}, {"SetTableTagOpts", ""}})
            Call(method, {arg});
        // Widths and alignments are lists, which one empty argument empties; without this those of
        // the captioned HTML case would reach the bare one. The header prefix needs no line of its
        // own, since setting the row prefix to empty clears it as well.
        Call("SetWidths", {""});
        Call("SetAlignments", {""});
    }
}

TEST_F(ExportTest, WithoutFieldsTakesTheActiveOnesAndEmptyValuesKeepTheirSeparators) {
    ASSERT_NE(List("Crate List View"), nullptr);
    ASSERT_EQ(bc->SetSearchSpec("Name", "Bronze", 0, 1), 0);
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    exporter->SetBusComp(bc);
    const std::string file = ov::JoinPath(temp, "active.csv");
    ASSERT_EQ(Call("SetFileName", {file}), 0);
    // SetFields has not been called, so the export falls back on the active fields of the
    // component. It also stores them, which is why GetFields returns the same names after the run.
    ASSERT_EQ(Call("Export"), 0);
    CStringArray active;
    ASSERT_EQ(bc->GetActiveFieldArray(active), 0);
    std::string joined;
    // Builds the comma-separated form that GetFields returns: the first name goes in alone, each
    // later one with a comma in front.
    for (const std::string& f : active) joined += (joined.empty() ? "" : ",") + f;
    EXPECT_EQ(Get("GetFields"), joined);
    ASSERT_EQ(Call("SetFields", {"Name,Label,Port"}), 0);
    ASSERT_EQ(Call("SetFileFormat", {"HTML"}), 0);
    ASSERT_EQ(Call("SetPageTags", {"N"}), 0);
    ASSERT_EQ(Call("SetUseBorder", {"N"}), 0);
    ASSERT_EQ(Call("Export"), 0);
    // Bronze has no label here. HTML fills the empty cell with a non-breaking space, and no
    // headers were set, so the table starts directly with the data row.
    EXPECT_EQ(FileText(file), "<TABLE>\r\n<TR>\r\n <TD>Bronze</TD>\r\n <TD>&nbsp;</TD>\r\n <TD>Leeds</TD>\r\n</TR>\r\n"
                             "</TABLE>\r\n");
    ASSERT_EQ(Call("SetFileFormat", {"CSV"}), 0);
    ASSERT_EQ(Call("Export"), 0);
    // The same record in CSV: the empty label leaves two separators side by side, so Leeds stays
    // in the third column. The file name was not set again, and the new export replaces the HTML
    // text entirely.
    EXPECT_EQ(FileText(file), "Bronze,,Leeds\r\n");
}

// Clicks Cancel in the progress dialog once it shows the first row exported.
class CancelOnSecondRow : public COVBusCompNotify {
public:
    explicit CancelOnSecondRow(ovui::test::Env& env) : m_env(env) {}
    void NotifyNewActiveRow() override { Check(); }
    void NotifyNewData() override { Check(); }
    void NotifyChangeSelection() override { Check(); }
    // Called for each of the three notifications above, which the component sends while the export
    // moves through the rows. The progress dialog is looked up among the top-level windows each
    // time, as the test has no pointer to it. A dialog still without text has counted no row yet
    // and is passed over.
    void Check() {
        for (ovui::Window* w : ovui::Window::topLevels()) {
            auto* dlg = dynamic_cast<COVExportProgressDlg*>(w);
            if (!dlg || !dlg->isVisible()) continue;
            const std::string shown = dlg->getDlgItem(OVIDC_EXPORT_PROGRESS_TEXT)->text();
            if (shown.empty()) continue;
            seen.push_back(shown);
            // Read before the click, so that the click itself cannot be what gave the Cancel
            // button the mouse capture. Once true it stays true.
            capturing = capturing || ovui::Window::capture() == dlg->getDlgItem(ovui::IDCANCEL);
            // The text was added just above, so a size of 1 means the first one seen. Later
            // notifications would still be recorded but not click again, and the test uses the
            // recorded texts to prove that the run stopped in time.
            if (seen.size() == 1) m_env.click(*dlg->getDlgItem(ovui::IDCANCEL), {4, 4});
        }
    }
    std::vector<std::string> seen;
    bool capturing = false;

private:
    ovui::test::Env& m_env;
};

TEST_F(ExportTest, RunsStopWithTheirFailures) {
    TwoCrates();
    const std::string file = ov::JoinPath(temp, "stopped.csv");
    ASSERT_EQ(Call("SetFields", {"Name,Weight"}), 0);
    ASSERT_EQ(Call("SetHeaders", {"Name,Weight"}), 0);
    ASSERT_EQ(Call("SetFileName", {file}), 0);

    // No current record: the header row is written first.
    ASSERT_EQ(Call("SetRowSpec", {"currentRow"}), 0);
    // No crate has this name, so the component is left without a current record, which
    // "currentRow" needs.
    ASSERT_EQ(bc->SetSearchSpec("Name", "Nobody", 0, 1), 0);
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    EXPECT_EQ(Call("Export"), 21455);
    EXPECT_EQ(FileText(file), "Name,Weight\r\n");
    ASSERT_EQ(Call("SetRowSpec", {"all"}), 0);
    // Over all rows an empty result is a failure of its own, 21456 instead of 21455. The header
    // row is again in the file by then, as the next check shows.
    EXPECT_EQ(Call("Export"), 21456);
    EXPECT_EQ(FileText(file), "Name,Weight\r\n");

    // Cancel after two rows.
    ASSERT_EQ(bc->SetSearchSpec("Name", "", 0, 1), 0);
    // The empty specification brings all crates back. No Execute follows it here; the test relies
    // on the run over all rows to put it into effect, as the Amber and Birch lines below show.
    CancelOnSecondRow watcher(env);
    uint16_t registration = 0;
    ASSERT_EQ(bc->RegNotifyObj(&watcher, registration), 0);
    // Amber is written and the dialog says "1 records exported". The move to Birch notifies the
    // watcher, which clicks Cancel; Birch is still written, and the run ends with 21458 before a
    // third row. One recorded text and two lines in the file therefore belong together.
    EXPECT_EQ(Call("Export"), 21458);
    // The component was given a pointer to a local object, so the registration has to end before
    // the watcher does.
    bc->UnRegNotifyObj(registration);
    EXPECT_EQ(FileText(file), "Name,Weight\r\nAmber,120\r\nBirch,80\r\n");
    EXPECT_EQ(watcher.seen, std::vector<std::string>{"1 records exported"});
    EXPECT_TRUE(watcher.capturing);
    // The dialog is gone with the run.
    for (ovui::Window* w : ovui::Window::topLevels()) EXPECT_EQ(dynamic_cast<COVExportProgressDlg*>(w), nullptr);

    // The current record alone, without a progress dialog.
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    // Puts the component on its first record, Amber, the one row that the export of the current
    // record must write.
    ASSERT_EQ(bc->Home(), 0);
    ASSERT_EQ(Call("SetRowSpec", {"CurrentRow"}), 0);
    ASSERT_EQ(Call("Export"), 0);
    EXPECT_EQ(FileText(file), "Name,Weight\r\nAmber,120\r\n");
}

TEST_F(ExportTest, ProgrammaticCallersWriteOnlyInTheTemporaryFolder) {
    TwoCrates();
    ASSERT_EQ(Call("SetFields", {"Name"}), 0);
    const std::string outside = ov::JoinPath(dir, "outside.csv");
    // Four ways to miss the folder: a full path beside it, a path that leaves it through "..", the
    // folder itself and a name without a folder. The second resolves to the same file as the
    // first, so one check after the loop covers both.
    for (const std::string& name : {outside, temp + "/../outside.csv", temp, std::string("relative.csv")}) {
        SCOPED_TRACE(name);
        // The name is accepted here whatever it is; the folder rule is applied by Export, so that
        // is where the failure has to be looked for.
        ASSERT_EQ(Call("SetFileName", {name}), 0);
        EXPECT_EQ(Call("Export"), 21299);
        uint16_t number = 0;
        std::string text;
        int more = 0;
        // The message has to contain the name as it was given, so that the caller can tell which
        // path was refused.
        exporter->GetErrorMsg(0, number, text, more);
        EXPECT_NE(text.find(name), std::string::npos) << text;
    }
    EXPECT_FALSE(ov::PathExists(outside));
    // The folder has to exist for "sub/.." to lead anywhere. The path then comes back to the
    // temporary folder, so ".." alone is no reason to refuse a name.
    fs::create_directories(temp + "/sub");
    ASSERT_EQ(Call("SetFileName", {temp + "/sub/../inside.csv"}), 0);
    EXPECT_EQ(Call("Export"), 0);
    EXPECT_EQ(FileText(temp + "/inside.csv"), "Birch\r\nBronze\r\n");
}

// A path is judged where it leads: a link in the folder to a folder outside, a link at the
// target's name and "../" are refused; a link planted at a working name is never written
// through; the file outside keeps its bytes.
TEST_F(ExportTest, LinksNeverLeadAProgrammaticExportOutOfItsFolder) {
    TwoCrates();
    ASSERT_EQ(Call("SetFields", {"Name"}), 0);
    const std::string away = ov::JoinPath(dir, "away");
    fs::create_directories(away);
    const std::string victim = ov::JoinPath(away, "victim.csv");
    // The stream is a temporary object: it is destroyed at the end of the statement, which writes
    // and closes the file before the next line reads it.
    std::ofstream(victim) << "precious";
    const std::string kept = FileText(victim);
    fs::create_symlink(away, temp + "/away");
    fs::create_symlink(victim, temp + "/planted.csv");
    // A working name that could be foreseen, the target's name with ".part" and the process id. An
    // export that opened this name would write into the file outside.
    fs::create_symlink(victim, temp + "/parted.csv.part" + std::to_string(getpid()));
    std::ofstream(temp + "/real.csv") << "real";
    fs::create_symlink(temp + "/real.csv", temp + "/inner.csv");
    struct Case {
        const char* what;
        std::string name;
        uint16_t status;
    };
    // What counts is where the name leads. The first four end up outside and are refused, even
    // planted.csv, which itself lies in the folder. A link to a file inside is allowed, but it is
    // replaced and not followed: inner.csv becomes a plain file and real.csv keeps its text.
    const Case cases[] = {
        {"a link to a folder outside", temp + "/away/victim.csv", 21299},
        {"a new name behind that link", temp + "/away/new.csv", 21299},
        {"a link at the target's name", temp + "/planted.csv", 21299},
        {"../", temp + "/../away/victim.csv", 21299},
        {"a planted working name", temp + "/parted.csv", 0},
        {"a link at the name to a file inside: the link is replaced", temp + "/inner.csv", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Call("SetFileName", {c.name}), 0);
        EXPECT_EQ(Call("Export"), c.status);
        if (c.status == 0) {
            // Looks at the entry itself and not at what it points to. Reading the text alone would
            // not tell a replaced link from one that was written through.
            EXPECT_FALSE(fs::is_symlink(c.name));
            EXPECT_EQ(FileText(c.name), "Birch\r\nBronze\r\n");
        }
    }
    EXPECT_EQ(FileText(victim), kept);
    EXPECT_EQ(FileText(temp + "/real.csv"), "real");
    std::vector<std::string> outside;
    // Lists the outside folder completely, so a new.csv or a forgotten working file there would
    // fail the test as surely as a changed victim.csv.
    for (const auto& entry : fs::directory_iterator(away)) outside.push_back(entry.path().filename().string());
    EXPECT_EQ(outside, std::vector<std::string>{"victim.csv"});
    // No working file is left behind.
    for (const auto& entry : fs::directory_iterator(temp))
        EXPECT_TRUE(entry.path().filename().string().find(".part") == std::string::npos ||
                    entry.path().filename() == "parted.csv.part" + std::to_string(getpid()))
            << entry.path();
}

// Without a TempDir the exports' folder is the user's private temporary folder, never the shared
// one.
TEST_F(ExportTest, WithoutTempDirTheFolderIsTheUsersPrivateOne) {
    TwoCrates();
    // The service was fetched in SetUp while the folder was still set, so this also requires the
    // exporter to look at the configuration when it runs and not to keep an earlier answer.
    config->m_tempDir.clear();
    std::string error;
    const std::optional<std::string> own = ov::PrivateTempFolder(error);
    ASSERT_TRUE(own) << error;
    EXPECT_EQ(COVQueryExporter::TempFolder(config.get()), *own);
    EXPECT_TRUE(ov::IsPrivateFolder(*own));
    ASSERT_EQ(Call("SetFields", {"Name"}), 0);
    const std::string inside = ov::JoinPath(*own, "crates.csv");
    ASSERT_EQ(Call("SetFileName", {inside}), 0);
    EXPECT_EQ(Call("Export"), 0);
    EXPECT_EQ(FileText(inside), "Birch\r\nBronze\r\n");
    // This folder belongs to the user and not to the test, so the file is removed by hand.
    fs::remove(inside);
    // The process id keeps the name apart from those of other runs, so a file found here at the
    // end can only come from this export.
    const std::string shared = ov::JoinPath(ov::UserTempFolder(), "ovexport-" + std::to_string(getpid()) + ".csv");
    ASSERT_EQ(Call("SetFileName", {shared}), 0);
    EXPECT_EQ(Call("Export"), 21299);
    EXPECT_FALSE(ov::PathExists(shared));
}

// A separator of several bytes is cut out only whole, and characters only whole: the file is
// UTF-8, and nothing but the separators, carriage returns and line feeds is lost.
TEST_F(ExportTest, OnlyWholeSeparatorsAreTakenOutOfValues) {
    ASSERT_NE(List("Crate List View"), nullptr);
    // "₂" and "°" share their first bytes with "€" and "§".
    Sql("UPDATE OV_LIST_CRATE SET PORT = '1|2||3§4€5' || char(9) || '6' || char(13) || char(10) || '7 ₂°', "
        "LABEL = 'a€b' WHERE ROW_ID = '1-CRT3'");
    ASSERT_EQ(bc->SetSearchSpec("Name", "Bronze", 0, 1), 0);
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    exporter->SetBusComp(bc);
    struct Case {
        const char* format;
        const char* separator;
        std::string line;
    };
    // Worked through for Port, where the carriage return and line feed become one blank in each
    // case. With "|" all three bars go and 1, 2, 3 close up to "123". With "||" only the pair is
    // cut: "1|23". With "€" the label "a€b" becomes "ab". The tab format loses the tab between 5
    // and 6, which the others keep. In UTF-8 "€" is E2 82 AC and "₂" is E2 82 82, so cutting
    // single bytes would break the subscript.
    const Case cases[] = {
        {"delimiter", "|", "Bronze|123§4€5\t6 7 ₂°|a€b"},
        {"delimiter", "||", "Bronze||1|23§4€5\t6 7 ₂°||a€b"},
        {"delimiter", "§", "Bronze§1|2||34€5\t6 7 ₂°§a€b"},
        {"delimiter", "€", "Bronze€1|2||3§45\t6 7 ₂°€ab"},
        {"tab", nullptr, "Bronze\t1|2||3§4€56 7 ₂°\ta€b"},
    };
    const std::string file = ov::JoinPath(temp, "separated.txt");
    ASSERT_EQ(Call("SetFields", {"Name,Port,Label"}), 0);
    ASSERT_EQ(Call("SetHeaders", {""}), 0);
    ASSERT_EQ(Call("SetFileName", {file}), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.separator ? c.separator : "tab");
        // The format goes first, because choosing tab sets the separator. The tab case therefore
        // has none of its own, while "delimiter" keeps whatever was stored and needs its separator
        // set each time.
        ASSERT_EQ(Call("SetFileFormat", {c.format}), 0);
        if (c.separator) ASSERT_EQ(Call("SetSeparator", {c.separator}), 0);
        ASSERT_EQ(Call("Export"), 0);
        const std::string text = FileText(file);
        EXPECT_TRUE(ov::IsValidUtf8(text));
        EXPECT_EQ(text, c.line + "\r\n");
    }
}

}  // namespace
}  // namespace uiframe::test

namespace uiframe::test {
namespace {

// The interactive export of the crates' list through the options dialog.
class InteractiveExport : public ExportTest {
protected:
    // Runs Start with drive acting in the options dialog; Start's status.
    uint16_t Run(const std::function<void(COVExportOptionsDlg&)>& drive) {
        // The answer is registered before Start, since Start opens the dialog and returns only
        // when it is done. The callback stands in for the user, and what drive clicks decides how
        // the dialog ends.
        env.modal.answer(ovui::ModalKind::Dialog, "11449", [&](ovui::ModalRequest& r) -> intptr_t {
            auto* dlg = dynamic_cast<COVExportOptionsDlg*>(r.window);
            EXPECT_NE(dlg, nullptr);
            if (dlg) drive(*dlg);
            return 0;
        });
        // The status tells whether the dialog was carried through, not whether the export worked:
        // 0xFFFF after Cancel or without a list, but 0 even for a failed run, whose error is shown
        // to the user instead.
        return exporter->Start("");
    }
    // A push button at its middle, a radio button or check box on its mark.
    void Click(COVExportOptionsDlg& d, uint32_t id) {
        ovui::Window* w = d.getDlgItem(id);
        ASSERT_NE(w, nullptr);
        const ovui::Rect r = w->clientRect();
        const uint32_t kind = w->style() & 0xF;
        // The low four bits of the style give the kind of button. Kinds 0x3 and 0x9 are clicked 6
        // from the left edge, where their mark is; the others in the middle. For a control of 80
        // by 14 that is {6, 7} against {40, 7}.
        env.click(*w, {kind == 0x3 || kind == 0x9 ? 6 : r.width() / 2, r.height() / 2});
    }
    void TypeInto(COVExportOptionsDlg& d, uint32_t id, const std::string& text) {
        auto* edit = dynamic_cast<ovui::Edit*>(d.getDlgItem(id));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // Selects the whole text, so that typing replaces it. Typing an empty text would send no
        // key and leave the old one, hence the Delete key for that case.
        edit->setSel(0, -1);
        if (text.empty()) env.key(ovui::VK_DELETE);
        else env.type(text);
    }
    static std::string State(const ovui::Dialog& dlg, uint32_t id) {
        const ovui::Window* w = dlg.getDlgItem(id);
        // Tested in this order, so a hidden control is reported as hidden whether or not it is
        // enabled.
        return !w ? "missing" : !w->isVisible() ? "hidden" : w->isEnabled() ? "enabled" : "disabled";
    }
    bool Checked(COVExportOptionsDlg& d, uint32_t id) {
        return dynamic_cast<ovui::Button*>(d.getDlgItem(id))->getCheck() == 1;
    }
    void SetUp() override {
        ExportTest::SetUp();
        ASSERT_NE(List("Crate List View"), nullptr);
        // Start takes its columns from the active frame, so the crates' list must be that frame
        // before a test opens the dialog.
        ASSERT_EQ(mgr->GetActiveFrame(), list);
    }
};

TEST_F(InteractiveExport, ExportsTheChosenColumnsInTheChosenFormat) {
    const std::string base = ov::JoinPath(temp, "crates");
    const uint16_t status = Run([&](COVExportOptionsDlg& d) {
        // All rows, all columns, CSV, the separator only for "delimiter".
        EXPECT_TRUE(Checked(d, OVIDC_EXPORT_ALL_ROWS));
        EXPECT_TRUE(Checked(d, OVIDC_EXPORT_ALL_COLUMNS));
        EXPECT_TRUE(Checked(d, OVIDC_EXPORT_CSV));
        EXPECT_EQ(State(d, OVIDC_EXPORT_SEPARATOR), "disabled");
        EXPECT_EQ(d.getDlgItem(OVIDC_EXPORT_FILE)->text(), ov::JoinPath(temp, "output"));
        Click(d, OVIDC_EXPORT_DELIMITER);
        EXPECT_EQ(State(d, OVIDC_EXPORT_SEPARATOR), "enabled");
        Click(d, OVIDC_EXPORT_TAB);
        EXPECT_EQ(State(d, OVIDC_EXPORT_SEPARATOR), "disabled");
        Click(d, OVIDC_EXPORT_DELIMITER);
        // An empty separator, then an empty file name, keep the dialog.
        TypeInto(d, OVIDC_EXPORT_SEPARATOR, "");
        // The reply to the message box has to be ready before OK is clicked, because the box opens
        // and closes within that click.
        env.prompt.script(ovui::IDOK);
        Click(d, ovui::IDOK);
        EXPECT_FALSE(d.ended());
        TypeInto(d, OVIDC_EXPORT_SEPARATOR, "|");
        TypeInto(d, OVIDC_EXPORT_FILE, "");
        env.prompt.script(ovui::IDOK);
        Click(d, ovui::IDOK);
        EXPECT_FALSE(d.ended());
        // The chooser is not there yet: a beep.
        Click(d, OVIDC_EXPORT_CHOOSE_COLUMNS);
        EXPECT_EQ(env.prompt.beeps, std::vector<uint32_t>{ovui::MB_ICONWARNING});
        Click(d, OVIDC_EXPORT_CURRENT_ROW);
        TypeInto(d, OVIDC_EXPORT_FILE, base);
        SaveAndReadBack(ovui::test::Env::render(d), "export-options");
        // The Return key must do what a click on OK does. By now the separator and the file name
        // are filled in again, so the dialog may end.
        env.key(ovui::VK_RETURN);
        EXPECT_TRUE(d.ended());
    });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(env.prompt.boxes.size(), 2u);
    EXPECT_EQ(env.prompt.boxes[0].text, OVFormatMessage(21304, {""}, 8));
    EXPECT_EQ(env.prompt.boxes[1].text, OVFormatMessage(21630, {}, 8));
    // The name without a dot gets the format's extension; the current row only.
    EXPECT_EQ(FileText(base + ".txt"), "Name|Port|Weight|Sealed|Label\r\nAmber|Porto|120|Y|A€€\r\n");
    EXPECT_FALSE(ov::PathExists(base));
    // No file is left beside it.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(temp)) files += entry.is_regular_file();
    // Only the export itself may remain in the folder; a working file left behind would make it 2.
    EXPECT_EQ(files, 1);
}

TEST_F(InteractiveExport, TheChooserNamesTheFileAndTheHiddenColumnsAreOffered) {
    // A hidden column of no width: its width is the default one.
    list->GetColumn(2u)->m_bHidden = 1;
    // Columns count from 0, so this is Weight. The width of 0 has to come out as the default of
    // 100 in the HTML heading looked for below.
    list->GetColumn(2u)->m_nWidth = 0;
    const std::string chosen = ov::JoinPath(temp, "picked");
    // The chooser opens from inside the options dialog, while drive is still running, and has a
    // key of its own. Its answer must therefore be registered before Run.
    env.modal.answer(ovui::ModalKind::Dialog, ovui::FileChooser::kModalKey, [&](ovui::ModalRequest&) -> intptr_t {
        ovui::FileChooser* chooser = ovui::FileChooser::running();
        EXPECT_NE(chooser, nullptr);
        if (!chooser) return ovui::IDCANCEL;
        EXPECT_EQ(chooser->mode(), ovui::FileChooser::Mode::Save);
        EXPECT_EQ(chooser->extension(), "html");
        EXPECT_EQ(chooser->start(), ov::JoinPath(temp, "output"));
        EXPECT_EQ(chooser->filters().size(), 2u);
        chooser->choose(chosen);
        return ovui::IDOK;
    });
    const uint16_t status = Run([&](COVExportOptionsDlg& d) {
        // One hidden column is enough to make the dialog start with the chosen columns, that is
        // the visible ones. Clicking all columns below brings Weight back into the file.
        EXPECT_TRUE(Checked(d, OVIDC_EXPORT_CHOSEN_COLUMNS));
        EXPECT_FALSE(Checked(d, OVIDC_EXPORT_ALL_COLUMNS));
        Click(d, OVIDC_EXPORT_HTML);
        Click(d, OVIDC_EXPORT_ALL_COLUMNS);
        Click(d, OVIDC_EXPORT_BROWSE);
        EXPECT_EQ(d.getDlgItem(OVIDC_EXPORT_FILE)->text(), chosen + ".html");
        Click(d, ovui::IDOK);
    });
    EXPECT_EQ(status, 0) << ::testing::PrintToString(ShownNumbers());
    const std::string html = FileText(chosen + ".html");
    EXPECT_NE(html.find("<TH WIDTH=\"100\" ALIGN=right>"), std::string::npos) << html;
    EXPECT_NE(html.find("<CAPTION ALIGN=TOP><B>Crates</B></CAPTION>"), std::string::npos);
    EXPECT_EQ(std::count(html.begin(), html.end(), '\n'), 82) << html;

    // Only the visible columns, nine rows.
    const uint16_t again = Run([&](COVExportOptionsDlg& d) {
        TypeInto(d, OVIDC_EXPORT_FILE, ov::JoinPath(temp, "visible.csv"));
        Click(d, ovui::IDOK);
    });
    EXPECT_EQ(again, 0);
    const std::string csv = FileText(ov::JoinPath(temp, "visible.csv"));
    EXPECT_EQ(csv.substr(0, csv.find('\r')), "Name,Port,Sealed,Label");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 10);

    // Every column hidden: none chosen.
    for (unsigned i = 0; i < list->GetNumColumns(); ++i) list->GetColumn(i)->m_bHidden = 1;
    // With no column to write, OK shows a message and the dialog stays, so Cancel has to end it,
    // which gives 0xFFFF. The single box recorded also shows that the two runs before raised none.
    const uint16_t none = Run([&](COVExportOptionsDlg& d) {
        env.prompt.script(ovui::IDOK);
        Click(d, ovui::IDOK);
        EXPECT_FALSE(d.ended());
        Click(d, ovui::IDCANCEL);
    });
    EXPECT_EQ(none, 0xFFFF);
    ASSERT_EQ(env.prompt.boxes.size(), 1u);
    EXPECT_EQ(env.prompt.boxes[0].text, OVFormatMessage(21611, {}, 8));
}

TEST_F(InteractiveExport, AFailedExportKeepsTheEarlierFileAndADoneOneIsOpened) {
    const std::string file = ov::JoinPath(temp, "kept.csv");
    std::ofstream(file) << "earlier";
    ASSERT_EQ(bc->SetSearchSpec("Name", "Nobody", 0, 1), 0);
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    // Used for both runs. Each one clicks the check box for opening the file, so the box has to
    // start unchecked every time for the second run to open anything.
    auto drive = [&](COVExportOptionsDlg& d) {
        TypeInto(d, OVIDC_EXPORT_FILE, file);
        Click(d, OVIDC_EXPORT_OPEN);
        Click(d, ovui::IDOK);
    };
    EXPECT_EQ(Run(drive), 0);
    EXPECT_EQ(ShownNumbers(), std::vector<int>{21456});
    // The interactive export replaces the file only when the run has succeeded. This differs from
    // the service's Export, which leaves its header row in the file after the same failure.
    EXPECT_EQ(FileText(file), "earlier");

    // A recording opener first in PATH.
    const std::string bin = ov::JoinPath(dir, "bin");
    fs::create_directories(bin);
    // Stands in for the desktop's opener and adds its arguments to a text file. It must be
    // executable and come first in PATH to be found before an installed one.
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho \"$@\" >> \"" << bin << "/opened.txt\"\n";
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    // Copied into a string at once, because setenv may make the pointer from getenv invalid. The
    // old value is put back after the run, since the environment is shared by the whole process.
    const std::string path = std::getenv("PATH");
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    ASSERT_EQ(bc->SetSearchSpec("Name", "Delta", 0, 1), 0);
    EXPECT_EQ(Run(drive), 0);
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(FileText(file), "Name,Port,Weight,Sealed,Label\r\nDelta,Porto,10,Y,\r\n");
    std::string opened;
    // The opener is a process of its own and may still be running when Run returns. The shell
    // creates the file before echo writes to it, so the wait goes on until there is text and not
    // just until the file exists.
    ov::test::WaitInFolder(bin, [&] {
        opened = ov::PathExists(bin + "/opened.txt") ? FileText(bin + "/opened.txt") : "";
        return !opened.empty();
    });
    EXPECT_EQ(opened, file + "\n");
    // The component was told again and is back on its first record.
    uint16_t row = 0;
    bc->GetActiveRow(row);
    EXPECT_EQ(row, 0);
}

// The working file is made anew under a name nobody can guess: a link planted at the name of an
// earlier run's working file, or at the chosen name itself, is never written through.
TEST_F(InteractiveExport, APlantedLinkIsNeverWrittenThrough) {
    const std::string victim = ov::JoinPath(dir, "victim.txt");
    std::ofstream(victim) << "precious";
    const std::string chosen = ov::JoinPath(temp, "chosen.csv"), linked = ov::JoinPath(temp, "linked.csv");
    fs::create_symlink(victim, chosen + ".part" + std::to_string(getpid()));
    // Here the user chose the name in the dialog, so a link leading out of the folder is not
    // refused with 21299 as for a programmatic caller. The run succeeds and a plain file takes the
    // link's place.
    fs::create_symlink(victim, linked);
    for (const std::string& file : {chosen, linked}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(bc->SetSearchSpec("Name", "Delta", 0, 1), 0);
        ASSERT_EQ(bc->Execute(0, 0, 0), 0);
        const uint16_t status = Run([&](COVExportOptionsDlg& d) {
            TypeInto(d, OVIDC_EXPORT_FILE, file);
            Click(d, ovui::IDOK);
        });
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(fs::is_symlink(file));
        EXPECT_EQ(FileText(file), "Name,Port,Weight,Sealed,Label\r\nDelta,Porto,10,Y,\r\n");
    }
    EXPECT_EQ(FileText(victim), "precious");
}

// Captions are cells: one holding a comma or a quote stays one header cell, in CSV (read back by
// Python's csv module) and in HTML (read back by its HTML parser).
TEST_F(InteractiveExport, CaptionsWithCommasAndQuotesStayTheirOwnHeaderCells) {
    // SetHeaders splits its single argument at commas, so a caption like this would turn into two
    // headers if the captions were passed on as one joined list.
    list->GetColumn(1u)->m_strCaption = "Port, city";
    list->GetColumn(3u)->m_strCaption = "Say \"hi\"";
    const std::vector<std::string> captions = {"Name", "Port, city", "Weight", "Say \"hi\"", "Label"};
    const std::string script = ov::JoinPath(dir, "header_cells.py");
    // Independent parsers do the reading, so the test does not repeat the exporter's own quoting
    // rules. The HTML parser turns character references back into characters and may deliver a
    // text in pieces, hence the adding up. The cells are written one per line, so no caption here
    // may contain a line break.
    std::ofstream(script) << "import csv, sys\n"
                             "from html.parser import HTMLParser\n"
                             "kind, source, target = sys.argv[1:4]\n"
                             "if kind == 'csv':\n"
                             "    with open(source, newline='', encoding='utf-8') as f:\n"
                             "        cells = next(csv.reader(f))\n"
                             "else:\n"
                             "    class Headings(HTMLParser):\n"
                             "        cells, inside = [], False\n"
                             "        def handle_starttag(self, tag, attrs):\n"
                             "            if tag == 'th': self.inside = True; self.cells.append('')\n"
                             "        def handle_endtag(self, tag):\n"
                             "            if tag == 'th': self.inside = False\n"
                             "        def handle_data(self, data):\n"
                             "            if self.inside: self.cells[-1] += data\n"
                             "    p = Headings()\n"
                             "    with open(source, encoding='utf-8') as f:\n"
                             "        p.feed(f.read())\n"
                             "    cells = p.cells\n"
                             "with open(target, 'w', encoding='utf-8') as f:\n"
                             "    f.write('\\n'.join(cells))\n";
    for (const bool html : {false, true}) {
        SCOPED_TRACE(html ? "HTML" : "CSV");
        const std::string file = ov::JoinPath(temp, html ? "captions.html" : "captions.csv");
        const uint16_t status = Run([&](COVExportOptionsDlg& d) {
            if (html) Click(d, OVIDC_EXPORT_HTML);
            TypeInto(d, OVIDC_EXPORT_FILE, file);
            Click(d, ovui::IDOK);
        });
        ASSERT_EQ(status, 0);
        const std::string cells = ov::JoinPath(dir, "cells.txt");
        const ov::ProcessResult r = ov::RunProcess({"python3", script, html ? "html" : "csv", file, cells});
        ASSERT_TRUE(r.started) << r.error;
        // The script ends with an error if there is no header row to read, and then there is no
        // point in comparing the cells.
        ASSERT_EQ(r.exitCode, 0);
        EXPECT_EQ(ov::Split(FileText(cells), '\n'), captions);
    }
}

TEST_F(InteractiveExport, NothingIsExportedWithoutAListOrAfterCancel) {
    EXPECT_EQ(Run([&](COVExportOptionsDlg& d) { Click(d, ovui::IDCANCEL); }), 0xFFFF);
    // Without an active frame there is no list to export: Start beeps and returns without opening
    // the dialog. The list of beeps holds exactly one, so Cancel in the run before made none.
    mgr->m_pActiveFrame = nullptr;
    EXPECT_EQ(exporter->Start(""), 0xFFFF);
    EXPECT_EQ(env.prompt.beeps, std::vector<uint32_t>{ovui::MB_ICONWARNING});
    int files = 0;
    for (const auto& entry : fs::directory_iterator(temp)) files += entry.is_regular_file();
    EXPECT_EQ(files, 0);
}

}  // namespace
}  // namespace uiframe::test
