// The delimited-text import on the contacts of the imports' fixture: reading files byte by byte,
// the runs of each conflict mode read back from the database, the conflict and pick pages driven
// through the modal runner, the error log against golden/import/, and the wizard's pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <thread>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/core/tests/file_wait.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/list_box.h"
#include "platform/ui/font.h"
#include "platform/ui/system.h"
#include "uiframe/exchange/import.h"
#include "uiframe/dialogs/import_dlgs.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/tests/dialogs_fixture.h"
#include "uiframe/testing/list_test_classes.h"
#include "uiframe/testing/sample_session.h"

namespace uiframe::test {
namespace {

namespace fs = std::filesystem;

// The order of these eleven columns is the order in which Contact::Line() writes its values, so
// the two must change together. The text ends with its line break, so data lines can be appended
// directly, and some tests write it alone as a file with no data.
const char* const kHeader = "Surname,Given Name,Mail,Salutation,Role,Country,Phone,Company,Partner,Partner City,Full\n";

// A line of the address book's columns: surname, given name, mail, then the others by name.
struct Contact {
    std::string surname, given, mail;
    std::string salutation = {}, role = {}, country = {}, phone = {}, company = {}, partner = {}, city = {}, full = {};
    std::string Line() const {
        return surname + "," + given + "," + mail + "," + salutation + "," + role + "," + country + "," + phone + "," +
               company + "," + partner + "," + city + "," + full + "\n";
    }
};

std::string File(const std::vector<Contact>& contacts) {
    std::string out = kHeader;
    for (const Contact& c : contacts) out += c.Line();
    return out;
}

// Holds the component of the view's first frame and at most one engine on it. A test calls
// Engine() and takes the steps itself when it needs to look or interfere between them, or calls
// Run() for the whole sequence, and then reads the outcome with Counts(), Contacts() and Log().
class ImportSession : public UiSampleSession {
protected:
    ImportSession() : UiSampleSession("imports", "Orvane Imports Test") {}
    void SetUp() override {
        UiSampleSession::SetUp();
        Build("Contact List View");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use bc
        // without checking it again.
        ASSERT_FALSE(mgr->m_frames.empty());
        bc = mgr->m_frames.front()->GetBusComp();
        ASSERT_NE(bc, nullptr);
        bc->SetImportMode(1);
    }
    void TearDown() override {
        // The engine was built on bc and the frame manager, which belong to the session, so it has
        // to go before the base class takes the session down.
        engine.reset();
        UiSampleSession::TearDown();
    }
    // The temporary stream is closed at the end of its statement, so the bytes are in the file
    // before the path is returned. Binary mode keeps the line ends exactly as the test spelled
    // them. A second call with the same name replaces the content.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = ov::JoinPath(dir, name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A fresh engine reading bytes with the named source (or the user-mapped one).
    COVImport& Engine(const std::string& bytes, const char* source = "Address Book", int mode = 0, int header = 1) {
        // The assignment destroys the engine of an earlier call, so a reference returned by that
        // call must not be used any more. All engines made here share contacts.csv and import.log
        // in the test's folder, and the file of the new one overwrites that of the old one.
        engine = std::make_unique<COVImport>(bc, mgr.get());
        engine->m_strImportFileName = Write("contacts.csv", bytes);
        // A null source is turned into the localized name of the user-mapped one, so the tests
        // don't spell that name when they build an engine.
        engine->m_strImportSrcName = source ? source : engine->GetLocalString(OVTXT_IMPORT_USER_SOURCE);
        engine->m_nConflictMode = mode;
        engine->m_nHeaderLines = header;
        engine->m_strErrorLogName = ov::JoinPath(dir, "import.log");
        return *engine;
    }
    // Scans, maps and runs; the run's result.
    int Run(const std::string& bytes, int mode, const char* source = "Address Book") {
        // The order is fixed: the mapping step comes after the scan, and the rows are written
        // last. Two conventions meet here: the Initialize steps return a status with 0 for
        // success, while ScanImportFile and InsertRows return 1. The checks are EXPECT ones
        // because a function with a return value cannot use ASSERT, so a failed step does not stop
        // the ones after it.
        COVImport& e = Engine(bytes, source, mode);
        EXPECT_EQ(e.InitializeImport(), 0) << e.GetErrorCode();
        EXPECT_EQ(e.ScanImportFile(nullptr, nullptr), 1) << e.GetErrorCode();
        EXPECT_EQ(e.InitializeMapping(), 0) << e.GetErrorCode();
        const int result = e.InsertRows(nullptr, nullptr);
        // The log is closed before the result is returned, so that what is still buffered reaches
        // the file and a following Log() reads the complete text.
        e.CloseErrorLog();
        return result;
    }
    // The log with the test's folder written as <dir>.
    std::string Log() { return ov::ReplaceAll(FileText(ov::JoinPath(dir, "import.log")), dir, "<dir>"); }
    std::vector<std::string> Contacts() {
        // The expected lists place "ashworth" before "Moreira", so they rest on an order that
        // ignores case. ROW_ID comes last to settle ties such as Ashworth|Helen and
        // ashworth|HELEN, where the sample's row is expected ahead of the imported one.
        return Sql("SELECT LAST_NAME, FIRST_NAME, EMAIL, TITLE FROM OV_CONTACT ORDER BY LAST_NAME, FIRST_NAME, ROW_ID");
    }
    // The order is inserted, warned, rejected. Updated records count as inserted, warned lines are
    // stored all the same, and skipped lines count as rejected. So {1, 2, 1} stands for four lines
    // of which three reached the database.
    std::vector<int> Counts() const { return {engine->m_nInserted, engine->m_nWarned, engine->m_nRejected}; }

    COVBusComp* bc = nullptr;
    // Empty until the first call of Engine() or Run(), so Counts() can be used only after one of
    // them.
    std::unique_ptr<COVImport> engine;
};

// Each file's lines as "status|value|value...".
std::vector<std::string> FileLines(const COVImport& e) {
    std::vector<std::string> out;
    for (const auto& line : e.m_lines) {
        // A status of 0 is a line read without complaint. Each value brings its own bar, so an
        // empty last value stays visible: "a,b," gives "0|a|b|", while a blank line has no values
        // and gives its number alone, "22062".
        std::string text = std::to_string(line->m_nStatus);
        for (const std::string& v : line->m_arrValues) text += "|" + v;
        out.push_back(text);
    }
    return out;
}

TEST_F(ImportSession, ReadsLinesByteByByte) {
    struct Case {
        const char* what;
        std::string bytes;
        int delimiter;
        std::vector<std::string> lines;
    };
    // A line's problem is recorded in its status and the values read so far are kept. With
    // "a,b,c", "d,e" and "f,g,h,i" the first line sets the expected count at three: the second has
    // two and gets 22069, the third has four and stays at 0 with all of them. A line break inside
    // quotes does not end the line, and a bare line feed there is stored as carriage return and
    // line feed.
    const Case cases[] = {
        {"a quoted delimiter", "a,\"b,c\",d\n", ',', {"0|a|b,c|d"}},
        {"a quoted line break gets its carriage return", "\"x\ny\",\"p\r\nq\"\n", ',', {"0|x\r\ny|p\r\nq"}},
        {"doubled quotes", "\"say \"\"hi\"\"\",q\n", ',', {"0|say \"hi\"|q"}},
        {"text after the closing quote", "\"ab\"cd,e\n", ',', {"0|ab|e"}},
        {"a trailing delimiter", "a,b,\r\n", ',', {"0|a|b|"}},
        {"leading and trailing blanks, tabs kept", "  a  ,b\t\r\n", ',', {"0|a|b\t"}},
        {"a line of blanks", "a\n \t \nb\n", ',', {"0|a", "22062", "0|b"}},
        {"no line end at the end", "a,b\nc,d", ',', {"0|a|b", "22072|c|d"}},
        {"a quote open at the end", "a,b\n\"c,d\ne", ',', {"0|a|b", "22074|c,d\r\ne"}},
        {"fewer values than the first line, more kept", "a,b,c\nd,e\nf,g,h,i\n", ',', {"0|a|b|c", "22069|d|e", "0|f|g|h|i"}},
        {"tabs: two in a row, blanks skipped", "a\t\tb\nc\t  d\te\n", '\t', {"0|a||b", "0|c|d|e"}},
        {"characters above 127 as they are", "\"\xE2\x82\xAC,x\",\xC3\xBC;\n", ',', {"0|\xE2\x82\xAC,x|\xC3\xBC;"}},
        {"blank lines at the end", "a\n\n  \n", ',', {"0|a", "22062", "22062"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With no header lines the first line of each case is data like the others. The delimiter
        // is set on the engine afterwards but before the scan, which is when it is used.
        COVImport& e = Engine(c.bytes, "Address Book", 0, 0);
        e.m_nDelimiter = c.delimiter;
        // The scan succeeds even where single lines carry a status; just a problem with the file
        // as a whole makes it return 0, as the next test shows.
        ASSERT_EQ(e.ScanImportFile(nullptr, nullptr), 1) << e.GetErrorCode();
        EXPECT_EQ(FileLines(e), c.lines);
        EXPECT_EQ(e.m_nLineCount, int(c.lines.size()));
    }
}

TEST_F(ImportSession, ScanningRefusesWhatItCannotRead) {
    struct Progress {
        static void Note(COVObject* context, int percent) {
            // The callback's type asks for a COVObject pointer, but what is passed is a vector in
            // disguise. This works as long as the pointer is handed back untouched, because it
            // must be cast back to the very type it came from before it is used.
            reinterpret_cast<std::vector<int>*>(context)->push_back(percent);
        }
    };
    std::string lines(kHeader);
    // This makes 2000 data lines, 2001 with the header, which is the largest file the scan
    // accepts: the limit leaves the header out. The same text with one more line is the first
    // refused case below.
    for (int i = 0; i < 2000; ++i) lines += "Name" + std::to_string(i) + ",x\n";
    COVImport& e = Engine(lines);
    std::vector<int> percents;
    ASSERT_EQ(e.ScanImportFile(&Progress::Note, reinterpret_cast<COVObject*>(&percents)), 1);
    EXPECT_EQ(e.m_nLineCount, 2001);
    ASSERT_GE(percents.size(), 3u);
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
    // The reports may repeat a percentage but must not go back, and they have to begin at 0 and
    // end at 100.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(StatusText(0), OVFormatMessage(OVMSG_IMPORT_READING, {"100"}, 8));

    struct Case {
        const char* what;
        std::string bytes;
        bool named;
        uint16_t status;
        std::string parameter;
    };
    // Where no parameter is given, the message must contain the file's path instead; for the file
    // with too many lines it must contain the limit, 2000.
    const Case cases[] = {
        {"2001 lines after the header", lines + "Last,x\n", true, 22063, "2000"},
        {"no file", "", false, 21527, ""},
        {"an empty file", "", true, 21532, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVImport& f = Engine(c.bytes);
        // Engine() has already written contacts.csv, so a missing file is made by pointing the
        // engine at a name that was not written.
        if (!c.named) f.m_strImportFileName = ov::JoinPath(dir, "missing.csv");
        EXPECT_EQ(f.ScanImportFile(nullptr, nullptr), 0);
        EXPECT_EQ(f.GetErrorCode(), c.status);
        uint16_t number = 0;
        std::string text;
        int more = 0;
        f.GetErrorMsg(0, number, text, more);
        const std::string parameter = c.parameter.empty() ? f.m_strImportFileName : c.parameter;
        EXPECT_NE(text.find(parameter), std::string::npos) << text;
        // A refused scan leaves nothing behind, even when the file was merely one line too long.
        EXPECT_TRUE(f.m_lines.empty());
    }
    COVImport& none = Engine("a\n");
    none.m_strImportFileName.clear();
    EXPECT_EQ(none.ScanImportFile(nullptr, nullptr), 0);
    EXPECT_EQ(none.GetErrorCode(), 21536);
}


TEST_F(ImportSession, RunsInEachConflictMode) {
    // The first line matches Ana Moreira by both names and brings a new address, the second is a
    // new contact, and the third matches Helen Ashworth if case is ignored. So each mode meets two
    // conflicts and one plain insert.
    const std::vector<Contact> lines = {
        {"Moreira", "Ana", "ana.new@example.com"},
        {"Quill", "Tess", "tess@example.com", "Ms.", "Buyer"},
        {"ashworth", "HELEN", "helen.new@example.com"},
    };
    struct Case {
        int mode;
        std::vector<Contact> extra;
        std::vector<int> counts;
        std::vector<std::string> contacts;
    };
    // The state expected when both conflicts are turned away: the sample's two records unchanged,
    // and Quill added. Quill's title is joined from the salutation and the role, "Ms." and "Buyer"
    // giving "Ms. / Buyer".
    const std::vector<std::string> before = {"Ashworth|Helen|helen.ashworth@example.com|Dr.",
                                             "Moreira|Ana|ana.moreira@example.com|Ms.",
                                             "Quill|Tess|tess@example.com|Ms. / Buyer"};
    // An update leaves alone what the line has empty: Ashworth takes the new spelling and address
    // but stays "Dr.", since the line has no salutation. When every line is inserted, the new
    // ashworth has an empty title instead.
    const Case cases[] = {
        // Report: the exact matches are rejected with 27346.
        {0, {}, {1, 0, 2}, before},
        // Update: the exact matches are updated (the key compared without case).
        {1, {}, {3, 0, 0}, {"ashworth|HELEN|helen.new@example.com|Dr.", "Moreira|Ana|ana.new@example.com|Ms.",
                             "Quill|Tess|tess@example.com|Ms. / Buyer"}},
        // Insert every line.
        {2, {}, {3, 0, 0}, {"Ashworth|Helen|helen.ashworth@example.com|Dr.", "ashworth|HELEN|helen.new@example.com|",
                             "Moreira|Ana|ana.moreira@example.com|Ms.", "Moreira|Ana|ana.new@example.com|",
                             "Quill|Tess|tess@example.com|Ms. / Buyer"}},
        // Skip: also a line matching a record only by its key is skipped, without the page.
        {3, {{"Moreira", "Anabela", "anabela@example.com"}}, {1, 0, 3}, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<Contact> file = lines;
        file.insert(file.end(), c.extra.begin(), c.extra.end());
        ASSERT_EQ(Run(File(file), c.mode), 1) << engine->GetErrorCode();
        EXPECT_EQ(Counts(), c.counts);
        std::vector<std::string> contacts = Contacts();
        // Contacts that none of the lines match are taken out, so the expected lists name just the
        // records the modes act on. rfind at position 0 tests whether the row starts with the
        // surname.
        std::erase_if(contacts, [](const std::string& r) { return r.rfind("Teixeira", 0) == 0 || r.rfind("de Vries", 0) == 0; });
        EXPECT_EQ(contacts, c.contacts);
        EXPECT_EQ(engine->m_bAbort, 0);
        if (c.mode == 0 || c.mode == 3) {
            // The logs are compared whole for the two modes that turn lines away. Log() has
            // replaced the test's folder by <dir>, so the stored text does not depend on where the
            // test runs.
            const std::string golden = ov::test::SourceDir() + "/uiframe/tests/golden/import/mode" + std::to_string(c.mode) + ".log";
            EXPECT_EQ(Log(), FileText(golden));
        }
        // Back to the sample's rows for the next case.
        Sql("DELETE FROM OV_CONTACT WHERE ROW_ID NOT LIKE '0-%'");
        // Rows of the sample have ids starting with "0-", so the delete above removes just what
        // the run added. The updates put back the two records that update mode changes; a later
        // case would otherwise start from different data.
        Sql("UPDATE OV_CONTACT SET LAST_NAME = 'Moreira', FIRST_NAME = 'Ana', EMAIL = 'ana.moreira@example.com', TITLE = 'Ms.' "
            "WHERE ROW_ID = '0-CON1'");
        Sql("UPDATE OV_CONTACT SET LAST_NAME = 'Ashworth', FIRST_NAME = 'Helen', EMAIL = 'helen.ashworth@example.com', "
            "TITLE = 'Dr.' WHERE ROW_ID = '0-CON3'");
    }
}

// Clicks a push button at its middle, a radio button on its mark.
void ClickIn(ovui::test::Env& env, ovui::Dialog& d, uint32_t id) {
    ovui::Window* w = d.getDlgItem(id);
    ASSERT_NE(w, nullptr) << id;
    const ovui::Rect r = w->clientRect();
    // The low four bits of the style tell the kind of button. Kinds 0x3 and 0x9 are clicked 6
    // units from the left edge, where their mark is, and the others in the middle: a button 80
    // wide and 20 high is clicked at (40, 10).
    const uint32_t kind = w->style() & 0xF;
    env.click(*w, {kind == 0x3 || kind == 0x9 ? 6 : r.width() / 2, r.height() / 2});
}

// A key the search language cannot carry (a tab; a line feed of a quoted value) refuses its line
// in the modes that search: its condition left out, the query would find every contact. No
// other contact is offered or changed; a plain key is imported as usual.
TEST_F(ImportSession, AKeyThatCannotBeSearchedForRefusesItsLineAndTouchesNoOtherContact) {
    const std::string file = std::string(kHeader) + "Van\tDyke,Tess,tab@example.com,,,,,,,,\n" +
                             "\"Van\nDyke\",Tess,lf@example.com,,,,,,,,\n" + "VanDyke,Tess,plain@example.com,,,,,,,,\n";
    const std::string sample = "SELECT ROW_ID, LAST_NAME, FIRST_NAME, EMAIL, TITLE FROM OV_CONTACT ORDER BY ROW_ID";
    const std::vector<std::string> before = Sql(sample);
    struct Case {
        int mode;
        std::vector<int> counts;
        std::vector<std::string> added;  // e-mail addresses of the new contacts
    };
    // Mode 2 inserts without searching, so it takes all three lines. The other modes have to look
    // for the surname first, so they reject the two unsearchable ones and import the plain one.
    const Case cases[] = {
        {0, {1, 0, 2}, {"plain@example.com"}},
        {1, {1, 0, 2}, {"plain@example.com"}},
        {2, {3, 0, 0}, {"lf@example.com", "plain@example.com", "tab@example.com"}},
        {3, {1, 0, 2}, {"plain@example.com"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        int pages = 0;
        // The conflict page should not open here at all. If it did, this answer would update the
        // selected contact, and the mistake would show twice: in the page count and in the
        // comparison of the sample's rows.
        env.modal.answer(ovui::ModalKind::Dialog, "11457", [&](ovui::ModalRequest& r) -> intptr_t {
            ++pages;
            ClickIn(env, *dynamic_cast<ovui::Dialog*>(r.window), OVIDC_IMPORT_CONFLICT_UPDATE);
            ClickIn(env, *dynamic_cast<ovui::Dialog*>(r.window), ovui::IDOK);
            return 0;
        });
        ASSERT_EQ(Run(file, c.mode), 1) << engine->GetErrorCode();
        EXPECT_EQ(pages, 0);
        EXPECT_EQ(Counts(), c.counts);
        std::vector<std::string> now = Sql(sample);
        // ROW_ID is the first column of this query, so the prefix test keeps the sample's rows and
        // drops the imported ones before the comparison with the state before the run.
        std::erase_if(now, [](const std::string& row) { return row.rfind("0-", 0) != 0; });
        EXPECT_EQ(now, before);
        EXPECT_EQ(Sql("SELECT EMAIL FROM OV_CONTACT WHERE ROW_ID NOT LIKE '0-%' ORDER BY EMAIL"), c.added);
        if (c.mode != 2) {
            const std::string refused = OVFormatMessage(OVMSG_IMPORT_KEY_UNSEARCHABLE, {"Surname"}, 8);
            EXPECT_NE(Log().find("Line 2:\n" + refused + "\nLine 3:\n" + refused + "\n"), std::string::npos) << Log();
        }
        Sql("DELETE FROM OV_CONTACT WHERE ROW_ID NOT LIKE '0-%'");
    }
}

// A NUL (which would cut the value) or bytes that are not UTF-8 refuse their line, the message
// naming the line and the column; the other lines are imported.
TEST_F(ImportSession, ANulOrInvalidTextRefusesItsLineByLineAndColumn) {
    // The length of 36 is given because the text has a NUL inside; built from the bare literal,
    // the string would end after "Nul". Further on, "\xFF" and "a" are separate literals because
    // the escape would otherwise take the "a" as another hexadecimal digit.
    const std::string file = std::string(kHeader) + std::string("Nul\0ler,Ana,nul@example.com,,,,,,,,\n", 36) +
                             "Marsh,Id\xFF" "a,bad@example.com,,,,,,,,\n" + "\"Lund\",\"Eva\",eva@example.com,,,,,,,,\n" +
                             "Quill,Tess,\"t\xC3\" \",,,,,,,,\n";
    COVImport& e = Engine(file, "Address Book", 2);
    ASSERT_EQ(e.ScanImportFile(nullptr, nullptr), 1);
    const std::vector<std::pair<uint16_t, unsigned>> statuses = {
        {0, 0}, {OVMSG_IMPORT_NUL_VALUE, 1}, {OVMSG_IMPORT_NOT_UTF8, 2}, {0, 0}, {OVMSG_IMPORT_NOT_UTF8, 3}};
    ASSERT_EQ(e.m_lines.size(), statuses.size());
    for (size_t i = 0; i < statuses.size(); ++i) {
        EXPECT_EQ(e.m_lines[i]->m_nStatus, statuses[i].first) << i;
        EXPECT_EQ(e.m_lines[i]->m_nBadColumn, statuses[i].second) << i;
    }
    // Run() scans the same bytes again with a new engine, so e is not used after this point. Mode
    // 2 spares the search, and a line can be refused here for its text alone.
    ASSERT_EQ(Run(file, 2), 1) << engine->GetErrorCode();
    EXPECT_EQ(Counts(), (std::vector<int>{1, 0, 3}));
    EXPECT_EQ(Sql("SELECT LAST_NAME, FIRST_NAME FROM OV_CONTACT WHERE ROW_ID NOT LIKE '0-%'"), std::vector<std::string>{"Lund|Eva"});
    const std::string log = Log();
    EXPECT_NE(log.find("Line 2:\n" + OVFormatMessage(OVMSG_IMPORT_NUL_VALUE, {"2", "1"}, 8) + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Line 3:\n" + OVFormatMessage(OVMSG_IMPORT_NOT_UTF8, {"3", "2"}, 8) + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Line 5:\n" + OVFormatMessage(OVMSG_IMPORT_NOT_UTF8, {"5", "3"}, 8) + "\n"), std::string::npos) << log;
    Sql("DELETE FROM OV_CONTACT WHERE ROW_ID NOT LIKE '0-%'");
}

// A long file name on the mapping page loses its middle to fit its one line; the file's own name
// stays whole at its end.
TEST_F(ImportSession, TheMappingPageShowsALongFileNameOnOneLine) {
    // Two folder names of 60 characters each make the path too wide for the label, so that the
    // page has to shorten it.
    const std::string folder = ov::JoinPath(dir, std::string(60, 'd') + "/" + std::string(60, 'e'));
    fs::create_directories(folder);
    COVImport& e = Engine(std::string(kHeader) + Contact{"Quill", "Tess", "t@example.com"}.Line(), nullptr);
    e.m_strImportFileName = ov::JoinPath(folder, "contacts-of-the-harbour.csv");
    // Engine() wrote its bytes to contacts.csv, but the name now points into the deep folder, so
    // that file has to be written as well. The header alone is enough for the page.
    std::ofstream(e.m_strImportFileName) << kHeader;
    ASSERT_EQ(e.InitializeImport(), 0);
    ASSERT_EQ(e.ScanImportFile(nullptr, nullptr), 1);
    ASSERT_EQ(e.InitializeMapping(), 0);
    env.modal.answer(ovui::ModalKind::Dialog, "11455", [&](ovui::ModalRequest& r) -> intptr_t {
        auto* d = dynamic_cast<COVImportMapFieldDlg*>(r.window);
        ovui::Window* label = d->getDlgItem(OVIDC_IMPORT_MAP_FILE);
        // The width is measured with the font the label uses, its own or else the default one;
        // another font could give a different answer on whether the text fits.
        const ovui::Font& font = label->font() ? *label->font() : ovui::System::defaultFont();
        const std::string shown = label->text();
        EXPECT_LE(font.textExtent(shown).cx, label->clientRect().width()) << shown;
        EXPECT_EQ(shown.substr(0, 8), e.m_strImportFileName.substr(0, 8)) << shown;
        EXPECT_NE(shown.find("..."), std::string::npos) << shown;
        // The last 28 characters are the slash and the 27 of "contacts-of-the-harbour.csv", so the
        // name must have survived whole.
        EXPECT_EQ(shown.substr(shown.size() - 28), "/contacts-of-the-harbour.csv") << shown;
        // Nothing has been mapped, so OK would be refused and the page would stay open; Cancel
        // closes it.
        ClickIn(env, *d, ovui::IDCANCEL);
        return 0;
    });
    COVImportMapFieldDlg page(&e, mgr.get(), &main);
    page.doModal();
    // The shortening itself: whole characters only, and a text that fits as it is.
    const ovui::Font& font = ovui::System::defaultFont();
    EXPECT_EQ(OVElideMiddle("short.csv", 400, "...", font), "short.csv");
    // The umlauts take two bytes each in UTF-8 and stand near both ends of the text. A cut made by
    // bytes could split one of them, which the validity check would show.
    const std::string wide = "/häfen/" + std::string(40, 'x') + "/müll/ärger.csv";
    const std::string cut = OVElideMiddle(wide, font.textExtent(wide).cx / 2, "...", font);
    EXPECT_TRUE(ov::IsValidUtf8(cut)) << cut;
    EXPECT_LE(font.textExtent(cut).cx, font.textExtent(wide).cx / 2);
    EXPECT_EQ(cut.rfind("ärger.csv"), cut.size() - std::string("ärger.csv").size()) << cut;
    EXPECT_EQ(cut.rfind("/häf", 0), 0u) << cut;
}

TEST_F(ImportSession, TheConflictPageDecidesALineThatMatchesByItsKeyOnly) {
    // Moreira matches by the last name only; Teixeira likewise, after it.
    const std::string file = File({{"Moreira", "Anabela", "anabela@example.com"}, {"Teixeira", "Rosa", "rosa@example.com"}});
    struct Case {
        const char* what;
        uint32_t button;  // a radio button, 0 for none, or Cancel or Abort
        std::vector<int> counts;
        int pages;
        std::vector<std::string> moreira;
        int aborted;
    };
    // Both lines match a record by surname alone, so each would open the page. Skipping all later
    // conflicts answers the second line in advance: one page, two rejected. Abort stops at the
    // first line, which is then in none of the counts, while Cancel treats just its own line as
    // skipped and the second page still opens.
    const Case cases[] = {
        {"skip", OVIDC_IMPORT_CONFLICT_SKIP, {0, 0, 2}, 2, {"Moreira|Ana|ana.moreira@example.com|Ms."}, 0},
        {"skip every later conflict", OVIDC_IMPORT_CONFLICT_SKIP_ALL, {0, 0, 2}, 1, {"Moreira|Ana|ana.moreira@example.com|Ms."}, 0},
        {"a new record", OVIDC_IMPORT_CONFLICT_NEW, {2, 0, 0}, 2,
         {"Moreira|Ana|ana.moreira@example.com|Ms.", "Moreira|Anabela|anabela@example.com|"}, 0},
        {"update the selected one", OVIDC_IMPORT_CONFLICT_UPDATE, {2, 0, 0}, 2, {"Moreira|Anabela|anabela@example.com|Ms."}, 0},
        {"Cancel skips", ovui::IDCANCEL, {0, 0, 2}, 2, {"Moreira|Ana|ana.moreira@example.com|Ms."}, 0},
        {"Abort stops at the line", OVIDC_IMPORT_CONFLICT_ABORT, {0, 0, 0}, 1, {"Moreira|Ana|ana.moreira@example.com|Ms."}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int pages = 0;
        env.modal.answer(ovui::ModalKind::Dialog, "11457", [&](ovui::ModalRequest& r) -> intptr_t {
            auto* d = dynamic_cast<ovui::Dialog*>(r.window);
            EXPECT_NE(d, nullptr);
            if (!d) return ovui::IDCANCEL;
            // The contents are checked on the first page alone, which belongs to the Moreira line;
            // a second page shows Teixeira. The one candidate is already selected, so choosing
            // update needs no click in the list.
            if (++pages == 1) {
                EXPECT_EQ(d->getDlgItem(OVIDC_IMPORT_VALUES)->text(), "Moreira; Anabela; ");
                auto* rows = dynamic_cast<ovui::ListBox*>(d->getDlgItem(OVIDC_IMPORT_CONFLICT_ROWS));
                EXPECT_EQ(rows->getCount(), 1);
                EXPECT_EQ(rows->getText(0), "Moreira; Ana; ");
                EXPECT_EQ(rows->getCurSel(), 0);
                if (c.button == OVIDC_IMPORT_CONFLICT_UPDATE) SaveAndReadBack(ovui::test::Env::render(*d), "import-conflict");
            }
            // The range test relies on the ids of the radio buttons being consecutive from SKIP to
            // UPDATE. A radio button merely makes the choice and OK must follow, whereas Cancel
            // and Abort close the page themselves.
            const bool radio = c.button >= OVIDC_IMPORT_CONFLICT_SKIP && c.button <= OVIDC_IMPORT_CONFLICT_UPDATE;
            ClickIn(env, *d, c.button);
            if (radio) ClickIn(env, *d, ovui::IDOK);
            EXPECT_TRUE(d->ended());
            return 0;
        });
        ASSERT_EQ(Run(file, 0), 1) << engine->GetErrorCode();
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(Counts(), c.counts);
        EXPECT_EQ(engine->m_bAbort, c.aborted);
        EXPECT_EQ(Sql("SELECT LAST_NAME, FIRST_NAME, EMAIL, TITLE FROM OV_CONTACT WHERE LAST_NAME = 'Moreira' ORDER BY ROW_ID"),
                  c.moreira);
        // The summary is written also after an abort.
        EXPECT_NE(Log().find(OVFormatMessage(OVMSG_IMPORT_SUMMARY, {"2", std::to_string(c.counts[0]), "0",
                                                                    std::to_string(c.counts[2])}, 8)),
                  std::string::npos) << Log();
        Sql("DELETE FROM OV_CONTACT WHERE ROW_ID NOT LIKE '0-%'");
        // The titles need no restoring, because the lines have no salutation or role and an update
        // leaves the stored title alone.
        Sql("UPDATE OV_CONTACT SET FIRST_NAME = 'Ana', EMAIL = 'ana.moreira@example.com' WHERE ROW_ID = '0-CON1'");
        Sql("UPDATE OV_CONTACT SET FIRST_NAME = 'Rui', EMAIL = 'rui.teixeira@example.com' WHERE ROW_ID = '0-CON2'");
    }
}

TEST_F(ImportSession, AKeyLeftEmptyKeepsNoConditionOfTheLineBefore) {
    // The second line has no surname: it must not find the first line's record.
    const std::string file = File({{"Quill", "Tess", "tess@example.com"}, {"", "Tess", "other@example.com"}});
    int pages = 0;
    env.modal.answer(ovui::ModalKind::Dialog, "11457", [&](ovui::ModalRequest& r) -> intptr_t {
        ++pages;
        auto* d = dynamic_cast<ovui::Dialog*>(r.window);
        // Every contact is a candidate now.
        EXPECT_EQ(dynamic_cast<ovui::ListBox*>(d->getDlgItem(OVIDC_IMPORT_CONFLICT_ROWS))->getCount(), 5);
        ClickIn(env, *d, ovui::IDCANCEL);
        return 0;
    });
    ASSERT_EQ(Run(file, 1), 1);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(Sql("SELECT EMAIL FROM OV_CONTACT WHERE LAST_NAME = 'Quill'"), std::vector<std::string>{"tess@example.com"});
}


TEST_F(ImportSession, APickValueOfSeveralRecordsIsMatchedOrChosen) {
    // "Harbour Supplies" names two accounts: Lisbon's with a phone, Porto's without.
    struct Case {
        const char* what;
        std::string phone;
        int mode;
        uint32_t button;  // on the pick page; 0: no page
        std::string account;  // the new contact's account, "new" for a new one
    };
    // An empty phone agrees with Porto's account, 1-ACI1, so no question is asked. The given
    // number fits neither account, so the page opens, except in mode 2, which makes a new account
    // without asking.
    const Case cases[] = {
        {"every pick field matches Porto's", "", 0, 0, "1-ACI1"},
        {"chosen on the pick page", "+44 20 7946 0000", 0, OVIDC_IMPORT_PICK_PICK, "1-ACI1"},
        {"a new one from the pick page", "+44 20 7946 0000", 0, OVIDC_IMPORT_PICK_NEW, "new"},
        {"Cancel makes a new one", "+44 20 7946 0000", 0, ovui::IDCANCEL, "new"},
        {"inserting every line makes a new one", "+44 20 7946 0000", 2, 0, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int pages = 0;
        env.modal.answer(ovui::ModalKind::Dialog, "11456", [&](ovui::ModalRequest& r) -> intptr_t {
            ++pages;
            auto* d = dynamic_cast<ovui::Dialog*>(r.window);
            EXPECT_EQ(d->text(), OVFormatMessage(OVTXT_IMPORT_PICK_TITLE, {"Account Name"}, 8));
            auto* rows = dynamic_cast<ovui::ListBox*>(d->getDlgItem(OVIDC_IMPORT_PICK_ROWS));
            EXPECT_EQ(rows->getCount(), 2);
            if (c.button == OVIDC_IMPORT_PICK_PICK) {
                SaveAndReadBack(ovui::test::Env::render(*d), "import-pick");
                // The second row is Porto's account. It has to be selected before the button is
                // pressed, since the button takes the row selected at that moment.
                rows->setCurSel(1);
            }
            // In the cases without a button the page is not expected. If it opened, nothing would
            // be clicked and the check below would fail.
            if (c.button) ClickIn(env, *d, c.button);
            EXPECT_TRUE(d->ended());
            return 0;
        });
        Contact line{"Quill", "Tess", "tess@example.com"};
        line.phone = c.phone;
        line.company = "Harbour Supplies";
        ASSERT_EQ(Run(File({line}), c.mode), 1) << engine->GetErrorCode();
        EXPECT_EQ(pages, c.button ? 1 : 0);
        EXPECT_EQ(Counts(), (std::vector<int>{1, 0, 0})) << Log();
        const std::vector<std::string> account = Sql("SELECT ACCOUNT_ID FROM OV_CONTACT WHERE LAST_NAME = 'Quill'");
        ASSERT_EQ(account.size(), 1u);
        const std::vector<std::string> accounts = Sql("SELECT ROW_ID FROM OV_ACCOUNT WHERE NAME = 'Harbour Supplies' ORDER BY ROW_ID");
        // The id of a new account cannot be known in advance. It is enough that three accounts now
        // have the name, and that the contact points to the one that is neither of the first two.
        if (c.account == "new") {
            ASSERT_EQ(accounts.size(), 3u);
            EXPECT_NE(account[0], "0-ACC1");
            EXPECT_NE(account[0], "1-ACI1");
            EXPECT_NE(std::find(accounts.begin(), accounts.end(), account[0]), accounts.end());
        } else {
            EXPECT_EQ(accounts.size(), 2u);
            EXPECT_EQ(account[0], c.account);
        }
        Sql("DELETE FROM OV_CONTACT WHERE ROW_ID NOT LIKE '0-%'");
        // Porto's account was there before the run although its id does not start with "0-", so it
        // is spared by its full id.
        Sql("DELETE FROM OV_ACCOUNT WHERE ROW_ID NOT LIKE '0-%' AND ROW_ID <> '1-ACI1'");
    }
}

TEST_F(ImportSession, GroupsRefusedFieldsAndRefusedWrites) {
    // The four lines cover one outcome each: Quill's partner group is refused but the contact is
    // stored, Marsh goes in completely, Lund is stored without the refused full name, and the line
    // without a surname is rejected. That makes one inserted, two warned and one rejected.
    Contact grouped{"Quill", "Tess", "tess@example.com"};
    grouped.partner = "Blue Fern Studio";
    grouped.city = "Utrecht";
    Contact fresh{"Marsh", "Ida", "ida@example.com"};
    fresh.partner = "Gull Point Trading";
    fresh.city = "Faro";
    Contact refused{"Lund", "Eva", "eva@example.com"};
    refused.full = "Eve Lindqvist";
    // No surname: the write refuses, and the account and partner it made go with it.
    Contact unwritten{"", "Nobody", "nobody@example.com"};
    unwritten.company = "Brand New Trading";
    unwritten.partner = "Brand New Partner";
    unwritten.city = "Braga";
    ASSERT_EQ(Run(File({grouped, fresh, refused, unwritten}), 2), 1) << engine->GetErrorCode();
    // Blue Fern Studio of Utrecht is there already: the group cannot make it again.
    EXPECT_EQ(Counts(), (std::vector<int>{1, 2, 1}));
    // Marsh alone gains a link to a partner account. Quill's refused group leaves no link behind,
    // although the contact itself is there.
    EXPECT_EQ(Sql("SELECT c.LAST_NAME, a.NAME, a.LOCATION FROM OV_CONTACT_ACCOUNT x JOIN OV_CONTACT c ON c.ROW_ID = "
                  "x.CONTACT_ID JOIN OV_ACCOUNT a ON a.ROW_ID = x.ACCOUNT_ID WHERE x.ROW_ID NOT LIKE '0-%'"),
              std::vector<std::string>{"Marsh|Gull Point Trading|Faro"});
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_CONTACT WHERE LAST_NAME IN ('Quill', 'Marsh', 'Lund')"), std::vector<std::string>{"3"});
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_CONTACT WHERE FIRST_NAME = 'Nobody'"), std::vector<std::string>{"0"});
    // Both the company and the partner of the rejected line start with "Brand New", so one count
    // shows that neither outlived the failed write of the contact.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_ACCOUNT WHERE NAME LIKE 'Brand New%'"), std::vector<std::string>{"0"});
    const std::string log = Log();
    EXPECT_NE(log.find("Line 2:\n" + OVFormatMessage(OVMSG_IMPORT_GROUP_REFUSED, {"Account"}, 8)), std::string::npos) << log;
    EXPECT_NE(log.find("Line 4:\n" + OVFormatMessage(OVMSG_IMPORT_FIELD_REFUSED, {"Eve Lindqvist", "Full Name"}, 8)),
              std::string::npos) << log;
    EXPECT_NE(log.find("Line 5:\n"), std::string::npos) << log;
    // The summary takes the number of data lines, then inserted, warned and rejected; the header
    // is not among the four.
    EXPECT_NE(log.find(OVFormatMessage(OVMSG_IMPORT_SUMMARY, {"4", "1", "2", "1"}, 8)), std::string::npos);
    // The component shows the stored rows again: no record of the rejected line is left in it.
    EXPECT_EQ(bc->Execute(0, 0, 0), 0);
    ASSERT_EQ(bc->SetSearchSpec("First Name", "Nobody", 0, 0), 0);
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    uint16_t row = 0;
    bc->GetActiveRow(row);
    // 0xFFFF is the active row of a query that found nothing.
    EXPECT_EQ(row, 0xFFFF);
}

// Presses Pause when the run reports its second line done.
struct PauseAt {
    ovui::test::Env* env;
    int reports = 0;
    static void Note(COVObject* context, int percent) {
        auto* self = reinterpret_cast<PauseAt*>(context);
        // Reports of 0 and 100 percent are left out, so the key is pressed at the second report in
        // between. The context is cast back to the type it had when it was passed to InsertRows.
        if (percent > 0 && percent < 100 && ++self->reports == 2) self->env->key(ovui::VK_PAUSE);
    }
};

TEST_F(ImportSession, PauseAndAFailingLogStopTheRun) {
    std::vector<Contact> lines;
    for (const char* name : {"Abel", "Baird", "Crane", "Doyle", "Eames"}) lines.push_back({name, "Kit", "kit@example.com"});
    COVImport& e = Engine(File(lines), "Address Book", 2);
    ASSERT_EQ(e.InitializeImport(), 0);
    ASSERT_EQ(e.ScanImportFile(nullptr, nullptr), 1);
    ASSERT_EQ(e.InitializeMapping(), 0);
    // A Pause pressed before the run does not count.
    env.key(ovui::VK_PAUSE);
    PauseAt pause{&env};
    EXPECT_EQ(e.InsertRows(&PauseAt::Note, reinterpret_cast<COVObject*>(&pause)), 1);
    e.CloseErrorLog();
    EXPECT_EQ(e.m_bAbort, 1);
    // The key pressed at the second report still lets a third line through: Abel, Baird and Crane
    // are stored, Doyle and Eames are not. A pause counts as an abort, yet the run returns 1,
    // unlike the failure below.
    EXPECT_EQ(Counts(), (std::vector<int>{3, 0, 0}));
    EXPECT_EQ(Sql("SELECT LAST_NAME FROM OV_CONTACT WHERE FIRST_NAME = 'Kit' ORDER BY LAST_NAME"),
              (std::vector<std::string>{"Abel", "Baird", "Crane"}));
    EXPECT_NE(Log().find(OVFormatMessage(OVMSG_IMPORT_SUMMARY, {"5", "3", "0", "0"}, 8)), std::string::npos) << Log();

    // A log that refuses its entries stops the run at the first one, reported as stopped.
    COVImport& f = Engine(File({{"Moreira", "Ana", "x@example.com"}, {"Quill", "Tess", "t@example.com"}}));
    ASSERT_EQ(f.InitializeImport(), 0);
    ASSERT_EQ(f.ScanImportFile(nullptr, nullptr), 1);
    ASSERT_EQ(f.InitializeMapping(), 0);
    f.CloseErrorLog();
    // On Linux, /dev/full opens like any file but fails writes as if the disk were full. The
    // engine's own log is closed first, because its handle is overwritten here.
    f.m_pErrorLog = std::fopen("/dev/full", "w");
    ASSERT_NE(f.m_pErrorLog, nullptr);
    EXPECT_EQ(f.InsertRows(nullptr, nullptr), 0);
    EXPECT_EQ(f.GetErrorCode(), 21505);
    EXPECT_EQ(f.m_bAbort, 1);
    // The Moreira line is an exact match and is rejected in mode 0, which needs a log entry. That
    // entry fails, so the run ends before it reaches Quill.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_CONTACT WHERE LAST_NAME = 'Quill'"), std::vector<std::string>{"0"});
}


// Gives one word, so that a failed check prints something readable. The order matters: a hidden
// control is reported as hidden whether or not it is enabled.
std::string StateOf(const ovui::Dialog& d, uint32_t id) {
    const ovui::Window* w = d.getDlgItem(id);
    return !w ? "missing" : !w->isVisible() ? "hidden" : w->isEnabled() ? "enabled" : "disabled";
}

// The id must belong to a button of the page, because the result of the cast is used directly.
int CheckOf(const ovui::Dialog& d, uint32_t id) { return dynamic_cast<ovui::Button*>(d.getDlgItem(id))->getCheck(); }

TEST_F(ImportSession, TheSetupPageLocksTheHeaderLineForANamedSource) {
    COVImport& e = Engine("");
    // The name set by Engine() is removed so that the first OK finds no file and is refused.
    e.m_strImportFileName.clear();
    const std::string chosen = Write("picked.csv", kHeader);
    // This answers the file chooser, which opens from inside the answer for the setup page when
    // Browse is clicked. Both answers must therefore be in place before doModal.
    env.modal.answer(ovui::ModalKind::Dialog, ovui::FileChooser::kModalKey, [&](ovui::ModalRequest&) -> intptr_t {
        ovui::FileChooser* chooser = ovui::FileChooser::running();
        EXPECT_EQ(chooser->mode(), ovui::FileChooser::Mode::Open);
        EXPECT_EQ(chooser->extension(), "txt");
        EXPECT_EQ(chooser->filters().size(), 2u);
        chooser->choose(chosen);
        return ovui::IDOK;
    });
    env.modal.answer(ovui::ModalKind::Dialog, "11458", [&](ovui::ModalRequest& r) -> intptr_t {
        auto* d = dynamic_cast<COVImportSetupDlg*>(r.window);
        auto* sources = dynamic_cast<ovui::ComboBox*>(d->getDlgItem(OVIDC_IMPORT_SOURCE));
        EXPECT_EQ(sources->getCount(), 3);
        EXPECT_EQ(sources->getLBText(2), "User-defined mapping");
        // A named source: the first line holds the names, locked.
        EXPECT_EQ(CheckOf(*d, OVIDC_IMPORT_HEADER), 1);
        EXPECT_EQ(StateOf(*d, OVIDC_IMPORT_HEADER), "disabled");
        EXPECT_EQ(d->getDlgItem(OVIDC_IMPORT_SOURCE_TEXT)->text(), OVFormatMessage(22096, {"Address Book"}, 8));
        // The user-mapped source frees it.
        sources->setFocus();
        // Two steps down lead from the first source to the third, the user-mapped one.
        env.key(ovui::VK_DOWN);
        env.key(ovui::VK_DOWN);
        EXPECT_EQ(sources->getCurSel(), 2);
        EXPECT_EQ(CheckOf(*d, OVIDC_IMPORT_HEADER), 0);
        EXPECT_EQ(StateOf(*d, OVIDC_IMPORT_HEADER), "enabled");
        EXPECT_EQ(d->getDlgItem(OVIDC_IMPORT_SOURCE_TEXT)->text(), e.GetLocalString(22097));
        // Changing the source has cleared the header mark, so it is set again here. These three
        // clicks are what the checks after the page expect: one header line, the tab as delimiter,
        // and conflict mode 2.
        ClickIn(env, *d, OVIDC_IMPORT_HEADER);
        ClickIn(env, *d, OVIDC_IMPORT_TAB);
        ClickIn(env, *d, OVIDC_IMPORT_INSERT);
        // No file yet: 21536 and the page stays.
        ClickIn(env, *d, ovui::IDOK);
        EXPECT_FALSE(d->ended());
        ClickIn(env, *d, OVIDC_IMPORT_BROWSE);
        EXPECT_EQ(d->getDlgItem(OVIDC_IMPORT_FILE)->text(), chosen);
        SaveAndReadBack(ovui::test::Env::render(*d), "import-setup");
        ClickIn(env, *d, ovui::IDOK);
        EXPECT_TRUE(d->ended());
        return 0;
    });
    COVImportSetupDlg page(&e, mgr.get(), &main);
    EXPECT_EQ(page.doModal(), ovui::IDOK);
    EXPECT_EQ(ShownNumbers(), std::vector<int>{21536});
    EXPECT_EQ(e.m_strImportFileName, chosen);
    EXPECT_TRUE(e.IsUserMapped());
    EXPECT_EQ(e.m_nDelimiter, '\t');
    EXPECT_EQ(e.m_nConflictMode, 2);
    EXPECT_EQ(e.m_nHeaderLines, 1);
    // An empty ClientRootDir is the configuration's folder, as the model resolved it.
    ASSERT_EQ(config->m_clientRootDir, "");
    ASSERT_FALSE(mgr->m_pModel->GetDirMgr().GetClientRoot().empty());
    EXPECT_EQ(e.m_strErrorLogName, mgr->m_pModel->GetDirMgr().GetClientRoot() + "/import.log");
}

TEST_F(ImportSession, TheMappingPageMapsColumnsToFields) {
    COVImport& e = Engine(std::string(kHeader) + Contact{"Quill", "Tess", "a-rather-long-address-of-tess@example.com"}.Line() +
                          Contact{"Marsh", "Ida", "ida@example.com"}.Line(), nullptr);
    ASSERT_EQ(e.InitializeImport(), 0);
    ASSERT_EQ(e.ScanImportFile(nullptr, nullptr), 1);
    ASSERT_EQ(e.InitializeMapping(), 0);
    auto clickRow = [&](ovui::ListBox& list, int row) {
        const ovui::Rect r = list.getItemRect(row);
        // Clicks 8 units in from the row's left edge, at half its height. A row from 20 to 36 is
        // clicked at 28.
        env.click(list, {r.left + 8, (r.top + r.bottom) / 2});
    };
    // Gives the columns that feed a field, counted from 0. The engine knows fields by their own
    // names while the page lists their captions, so the row "Surname" is looked up here as "Last
    // Name".
    auto fieldMaps = [&](const char* field) {
        std::vector<unsigned> columns;
        for (COVImportMap* m : e.m_mapFieldColumns[field]) columns.push_back(m->m_nColumn);
        return columns;
    };
    env.modal.answer(ovui::ModalKind::Dialog, "11455", [&](ovui::ModalRequest& r) -> intptr_t {
        auto* d = dynamic_cast<COVImportMapFieldDlg*>(r.window);
        auto* source = dynamic_cast<ovui::ListBox*>(d->getDlgItem(OVIDC_IMPORT_MAP_SOURCE));
        auto* dest = dynamic_cast<ovui::ListBox*>(d->getDlgItem(OVIDC_IMPORT_MAP_DEST));
        EXPECT_EQ(source->getCount(), 11);
        // A row holds the column's value in the line being shown, a tab, and the caption of the
        // field it is mapped to. On the header line the value is the column's name.
        EXPECT_EQ(source->getText(0), "Surname\t(no field)");
        EXPECT_EQ(dest->getCount(), 10);
        EXPECT_EQ(dest->getText(1), "Surname");
        EXPECT_EQ(d->getDlgItem(OVIDC_IMPORT_MAP_PROMPT)->text(), OVFormatMessage(22079, {"the header line"}, 8));
        EXPECT_EQ(d->getDlgItem(OVIDC_IMPORT_MAP_LINE)->text(), "Line 1 of 3");
        EXPECT_EQ(StateOf(*d, OVIDC_IMPORT_MAP_PREV), "disabled");
        // Nothing mapped: 21538, the page stays.
        ClickIn(env, *d, ovui::IDOK);
        EXPECT_FALSE(d->ended());
        // Two columns on one field, then the no-field entry for the second.
        clickRow(*source, 0);
        clickRow(*dest, 1);
        EXPECT_EQ(source->getText(0), "Surname\tSurname");
        EXPECT_EQ(source->getCurSel(), 0);
        clickRow(*source, 1);
        // The selection on the field side follows the chosen column; the second column has no
        // field yet, so nothing is selected.
        EXPECT_EQ(dest->getCurSel(), -1);
        clickRow(*dest, 1);
        EXPECT_EQ(fieldMaps("Last Name"), (std::vector<unsigned>{0, 1}));
        clickRow(*dest, 0);
        EXPECT_EQ(fieldMaps("Last Name"), std::vector<unsigned>{0});
        EXPECT_EQ(source->getText(1), "Given Name\t(no field)");
        // The mail column to the e-mail, then moved to the title: the first field loses it.
        clickRow(*source, 2);
        clickRow(*dest, 3);
        // A column feeds one field at a time, so choosing another field moves the mapping. The
        // reverse is allowed: above, two columns shared the field "Last Name".
        clickRow(*dest, 4);
        EXPECT_TRUE(fieldMaps("Email").empty());
        EXPECT_EQ(fieldMaps("Title"), std::vector<unsigned>{2});
        ClickIn(env, *d, OVIDC_IMPORT_MAP_NEXT);
        EXPECT_EQ(d->getDlgItem(OVIDC_IMPORT_MAP_PROMPT)->text(), OVFormatMessage(22079, {"the current line"}, 8));
        EXPECT_EQ(d->getDlgItem(OVIDC_IMPORT_MAP_LINE)->text(), "Line 2 of 3");
        // A long value is shortened whole characters at a time, the field's name kept.
        const std::string mail = source->getText(2);
        EXPECT_EQ(mail.substr(mail.find('\t')), "\tTitle");
        // The position of the tab is the length of the value as shown. It must be shorter than the
        // full address, and the three characters before the tab are the dots.
        EXPECT_LT(mail.find('\t'), std::string("a-rather-long-address-of-tess@example.com").size());
        EXPECT_EQ(mail.substr(mail.find('\t') - 3, 3), "...");
        SaveAndReadBack(ovui::test::Env::render(*d), "import-mapping");
        ClickIn(env, *d, OVIDC_IMPORT_MAP_NEXT);
        EXPECT_EQ(StateOf(*d, OVIDC_IMPORT_MAP_NEXT), "disabled");
        ClickIn(env, *d, ovui::IDOK);
        EXPECT_TRUE(d->ended());
        return 0;
    });
    COVImportMapFieldDlg page(&e, mgr.get(), &main);
    EXPECT_EQ(page.doModal(), ovui::IDOK);
    EXPECT_EQ(ShownNumbers(), std::vector<int>{21538});

    // A named source: its fields are not offered, its columns are locked.
    COVImport& named = Engine(std::string(kHeader) + Contact{"Quill", "Tess", "t@example.com"}.Line());
    ASSERT_EQ(named.InitializeImport(), 0);
    ASSERT_EQ(named.ScanImportFile(nullptr, nullptr), 1);
    ASSERT_EQ(named.InitializeMapping(), 0);
    env.modal.answer(ovui::ModalKind::Dialog, "11455", [&](ovui::ModalRequest& r) -> intptr_t {
        auto* d = dynamic_cast<COVImportMapFieldDlg*>(r.window);
        EXPECT_EQ(dynamic_cast<ovui::ListBox*>(d->getDlgItem(OVIDC_IMPORT_MAP_DEST))->getCount(), 1);
        EXPECT_EQ(StateOf(*d, OVIDC_IMPORT_MAP_DEST), "disabled");
        EXPECT_EQ(dynamic_cast<ovui::ListBox*>(d->getDlgItem(OVIDC_IMPORT_MAP_SOURCE))->getText(0), "Surname\tSurname");
        ClickIn(env, *d, ovui::IDOK);
        return 0;
    });
    COVImportMapFieldDlg again(&named, mgr.get(), &main);
    EXPECT_EQ(again.doModal(), ovui::IDOK);
}

TEST_F(ImportSession, TheStatusPageCountsAndShowsTheLog) {
    const std::string bin = ov::JoinPath(dir, "bin");
    fs::create_directories(bin);
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"" << bin << "/args.txt\"\n";
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    ASSERT_EQ(Run(File({{"Moreira", "Ana", "a@example.com"}, {"Quill", "Tess", "t@example.com"}}), 0), 1);
    // The blank and the semicolon would break a name that went through a shell unquoted. The log
    // has been written by now, so the new name affects just the page's button.
    engine->m_strErrorLogName = ov::JoinPath(dir, "the import; log.txt");
    // Copied into a string, because setenv may make the pointer from getenv invalid.
    const std::string path = std::getenv("PATH");
    for (const bool aborted : {false, true}) {
        SCOPED_TRACE(aborted);
        // The flag is set by hand, so one finished run serves for both headings.
        engine->m_bAbort = aborted;
        env.modal.answer(ovui::ModalKind::Dialog, "11459", [&](ovui::ModalRequest& r) -> intptr_t {
            auto* d = dynamic_cast<COVImportStatusDlg*>(r.window);
            EXPECT_EQ(d->getDlgItem(OVIDC_IMPORT_STATUS_LINES)->text(), "2");
            EXPECT_EQ(d->getDlgItem(OVIDC_IMPORT_STATUS_INSERTED)->text(), "1");
            EXPECT_EQ(d->getDlgItem(OVIDC_IMPORT_STATUS_WARNED)->text(), "0");
            EXPECT_EQ(d->getDlgItem(OVIDC_IMPORT_STATUS_REJECTED)->text(), "1");
            EXPECT_EQ(d->getDlgItem(OVIDC_IMPORT_STATUS_HEADING)->text() == engine->GetLocalString(22100), aborted);
            if (!aborted) {
                // The folder goes in front of the old PATH, so the script is found before an
                // installed opener. PATH is put back right after the click and nothing later picks
                // up the script.
                setenv("PATH", (bin + ":" + path).c_str(), 1);
                ClickIn(env, *d, OVIDC_IMPORT_STATUS_LOG);
                setenv("PATH", path.c_str(), 1);
                SaveAndReadBack(ovui::test::Env::render(*d), "import-status");
            } else {
                // No viewer to start: 22066 with the command line, the page stays.
                setenv("PATH", (bin + "/none").c_str(), 1);
                ClickIn(env, *d, OVIDC_IMPORT_STATUS_LOG);
                setenv("PATH", path.c_str(), 1);
                EXPECT_FALSE(d->ended());
            }
            ClickIn(env, *d, ovui::IDOK);
            return 0;
        });
        COVImportStatusDlg page(engine.get(), mgr.get(), &main);
        EXPECT_EQ(page.doModal(), ovui::IDOK);
    }
    std::string args;
    // The opener runs as a process of its own and may still be busy when the page has closed. The
    // shell creates args.txt before it writes the first line, so the wait is for content and not
    // just for the file.
    ov::test::WaitInFolder(bin, [&] {
        args = ov::PathExists(bin + "/args.txt") ? FileText(bin + "/args.txt") : "";
        return !args.empty();
    });
    EXPECT_EQ(args, "[" + engine->m_strErrorLogName + "]\n");
    EXPECT_EQ(ShownNumbers(), std::vector<int>{22066});
}


TEST_F(ImportSession, ARefusedNewRecordStopsAnInsertEveryLineRun) {
    COVBusObj* bo = nullptr;
    COVBusComp* guarded = nullptr;
    ASSERT_EQ(mgr->m_pModel->GetBusObj("Guarded Contact", bo), 0);
    ASSERT_EQ(bo->GetBusComp("Guarded Contact", guarded), 0);
    // This engine is local to the test and sits on another component; the fixture's own stays
    // empty. Its log gets the name import.log in the test's folder, because that is where Log()
    // looks.
    COVImport e(guarded, mgr.get());
    e.m_strImportFileName = Write("names.csv", "Surname,Given Name\nQuill,Tess\nMarsh,Ida\n");
    e.m_strImportSrcName = "Names";
    e.m_nConflictMode = 2;
    e.m_strErrorLogName = ov::JoinPath(dir, "import.log");
    ASSERT_EQ(e.InitializeImport(), 0);
    ASSERT_EQ(e.ScanImportFile(nullptr, nullptr), 1);
    ASSERT_EQ(e.InitializeMapping(), 0);
    // The flag is static and would reach other tests, so it is set right before the run and
    // cleared right after it. The check in between is an EXPECT, which does not leave the test
    // before the reset.
    COVTestGuardedBusComp::s_refuseNew = 1;
    EXPECT_EQ(e.InsertRows(nullptr, nullptr), 0);
    COVTestGuardedBusComp::Reset();
    e.CloseErrorLog();
    EXPECT_NE(e.GetErrorCode(), 0);
    EXPECT_EQ(e.m_bAbort, 1);
    // The run stops at the first line, so neither line is counted, but the summary is still
    // written and gives the two lines found.
    EXPECT_EQ(e.m_nInserted + e.m_nWarned + e.m_nRejected, 0);
    EXPECT_NE(Log().find(OVFormatMessage(OVMSG_IMPORT_SUMMARY, {"2", "0", "0", "0"}, 8)), std::string::npos) << Log();
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_CONTACT WHERE LAST_NAME IN ('Quill', 'Marsh')"), std::vector<std::string>{"0"});
    // The status page says the run stopped.
    env.modal.answer(ovui::ModalKind::Dialog, "11459", [&](ovui::ModalRequest& r) -> intptr_t {
        auto* d = dynamic_cast<COVImportStatusDlg*>(r.window);
        EXPECT_EQ(d->getDlgItem(OVIDC_IMPORT_STATUS_HEADING)->text(), e.GetLocalString(22100));
        ClickIn(env, *d, ovui::IDOK);
        return 0;
    });
    COVImportStatusDlg page(&e, mgr.get(), &main);
    EXPECT_EQ(page.doModal(), ovui::IDOK);
}


TEST_F(ImportSession, ValuesOfSeveralColumnsAreJoined) {
    // The country code and the number stand in separate columns that make up one phone field, as
    // salutation and role make up the title. One contact has the foreign code 44, the other the
    // home code 1.
    Contact foreign{"Quill", "Tess", "t@example.com", "Dr.", "", "44", "20 7946 0000"};
    Contact home{"Marsh", "Ida", "i@example.com", "Ms.", "Buyer", "1", "555 0100"};
    COVImport& e = Engine(File({foreign, home}));
    ASSERT_EQ(e.InitializeImport(), 0);
    ASSERT_EQ(e.ScanImportFile(nullptr, nullptr), 1);
    ASSERT_EQ(e.InitializeMapping(), 0);
    std::string title, phone;
    // The scan leaves the engine ahead of the data, so the first step goes to the line after the
    // header, and GetImportValue reads from the line reached last.
    ASSERT_EQ(e.GotoNextLine(), 1);
    ASSERT_EQ(e.GetImportValue("Title", title), 0);
    EXPECT_EQ(title, "Dr.");  // an empty second value adds nothing
    ASSERT_EQ(e.GetImportValue("Work Phone", phone), 0);
    // A code other than the home one marks the number as foreign.
    EXPECT_EQ(phone.rfind("+44", 0), 0u) << phone;
    // The digits are found without blanks, so "20 7946 0000" has lost its spacing on the way.
    EXPECT_NE(phone.find("2079460000"), std::string::npos) << phone;
    ASSERT_EQ(e.GotoNextLine(), 1);
    ASSERT_EQ(e.GetImportValue("Title", title), 0);
    EXPECT_EQ(title, "Ms. / Buyer");
    ASSERT_EQ(e.GetImportValue("Work Phone", phone), 0);
    // The home code is dropped: the number alone.
    EXPECT_EQ(phone.find('+'), std::string::npos) << phone;
    EXPECT_EQ(phone.rfind("555", 0), 0u) << phone;
    // The user-mapped source joins with a blank.
    COVImport& user = Engine(File({home}), nullptr);
    ASSERT_EQ(user.InitializeImport(), 0);
    ASSERT_EQ(user.ScanImportFile(nullptr, nullptr), 1);
    ASSERT_EQ(user.InitializeMapping(), 0);
    EXPECT_EQ(user.CountMaps(), 0);
    // A user-mapped source starts without maps, and the test builds them: AddMap ties a column to
    // a field and AddFieldMap adds it to that field's list. Columns 0 and 1 hold the surname and
    // the given name, hence "Marsh Ida" as the title.
    for (unsigned column : {0u, 1u}) user.AddFieldMap("Title", user.AddMap(column, "Title"));
    // The file has eleven columns and the component has no field "Colour"; both calls return null
    // and the title below is unaffected.
    EXPECT_EQ(user.AddMap(99, "Title"), nullptr);
    EXPECT_EQ(user.AddMap(2, "Colour"), nullptr);
    ASSERT_EQ(user.GotoNextLine(), 1);
    ASSERT_EQ(user.GetImportValue("Title", title), 0);
    EXPECT_EQ(title, "Marsh Ida");
}

}  // namespace
}  // namespace uiframe::test
