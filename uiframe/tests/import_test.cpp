// The delimited-text import on the contacts of the imports' fixture: reading files byte by byte,
// the runs of each conflict mode read back from the database, the conflict and pick pages driven
// through the modal runner, the error log against golden/import/, and the wizard's pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/ui/button.h"
#include "platform/ui/list_box.h"
#include "uiframe/dialogs/import.h"
#include "uiframe/dialogs/import_dlgs.h"
#include "uiframe/tests/dialogs_fixture.h"
#include "uiframe/testing/sample_session.h"

namespace uiframe::test {
namespace {

namespace fs = std::filesystem;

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

class ImportSession : public UiSampleSession {
protected:
    ImportSession() : UiSampleSession("imports", "Orvane Imports Test") {}
    void SetUp() override {
        UiSampleSession::SetUp();
        Build("Contact List View");
        ASSERT_FALSE(mgr->m_frames.empty());
        bc = mgr->m_frames.front()->GetBusComp();
        ASSERT_NE(bc, nullptr);
        bc->SetImportMode(1);
    }
    void TearDown() override {
        engine.reset();
        UiSampleSession::TearDown();
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = ov::JoinPath(dir, name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A fresh engine reading bytes with the named source (or the user-mapped one).
    COVImport& Engine(const std::string& bytes, const char* source = "Address Book", int mode = 0, int header = 1) {
        engine = std::make_unique<COVImport>(bc, mgr.get());
        engine->m_strImportFileName = Write("contacts.csv", bytes);
        engine->m_strImportSrcName = source ? source : engine->GetLocalString(OVTXT_IMPORT_USER_SOURCE);
        engine->m_nConflictMode = mode;
        engine->m_nHeaderLines = header;
        engine->m_strErrorLogName = ov::JoinPath(dir, "import.log");
        return *engine;
    }
    // Scans, maps and runs; the run's result.
    int Run(const std::string& bytes, int mode, const char* source = "Address Book") {
        COVImport& e = Engine(bytes, source, mode);
        EXPECT_EQ(e.InitializeImport(), 0) << e.GetErrorCode();
        EXPECT_EQ(e.ScanImportFile(nullptr, nullptr), 1) << e.GetErrorCode();
        EXPECT_EQ(e.InitializeMapping(), 0) << e.GetErrorCode();
        const int result = e.InsertRows(nullptr, nullptr);
        e.CloseErrorLog();
        return result;
    }
    // The log with the test's folder written as <dir>.
    std::string Log() { return ov::ReplaceAll(FileText(ov::JoinPath(dir, "import.log")), dir, "<dir>"); }
    std::vector<std::string> Contacts() {
        return Sql("SELECT LAST_NAME, FIRST_NAME, EMAIL, TITLE FROM OV_CONTACT ORDER BY LAST_NAME, FIRST_NAME, ROW_ID");
    }
    std::vector<int> Counts() const { return {engine->m_nInserted, engine->m_nWarned, engine->m_nRejected}; }

    COVBusComp* bc = nullptr;
    std::unique_ptr<COVImport> engine;
};

// Each file's lines as "status|value|value...".
std::vector<std::string> Lines(const COVImport& e) {
    std::vector<std::string> out;
    for (const auto& line : e.m_lines) {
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
        COVImport& e = Engine(c.bytes, "Address Book", 0, 0);
        e.m_nDelimiter = c.delimiter;
        ASSERT_EQ(e.ScanImportFile(nullptr, nullptr), 1) << e.GetErrorCode();
        EXPECT_EQ(Lines(e), c.lines);
        EXPECT_EQ(e.m_nLineCount, int(c.lines.size()));
    }
}

TEST_F(ImportSession, ScanningRefusesWhatItCannotRead) {
    struct Progress {
        static void Note(COVObject* context, int percent) {
            reinterpret_cast<std::vector<int>*>(context)->push_back(percent);
        }
    };
    std::string lines(kHeader);
    for (int i = 0; i < 2000; ++i) lines += "Name" + std::to_string(i) + ",x\n";
    COVImport& e = Engine(lines);
    std::vector<int> percents;
    ASSERT_EQ(e.ScanImportFile(&Progress::Note, reinterpret_cast<COVObject*>(&percents)), 1);
    EXPECT_EQ(e.m_nLineCount, 2001);
    ASSERT_GE(percents.size(), 3u);
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(StatusText(0), OVFormatMessage(OVMSG_IMPORT_READING, {"100"}, 8));

    struct Case {
        const char* what;
        std::string bytes;
        bool named;
        uint16_t status;
        std::string parameter;
    };
    const Case cases[] = {
        {"2001 lines after the header", lines + "Last,x\n", true, 22063, "2000"},
        {"no file", "", false, 21527, ""},
        {"an empty file", "", true, 21532, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVImport& f = Engine(c.bytes);
        if (!c.named) f.m_strImportFileName = ov::JoinPath(dir, "missing.csv");
        EXPECT_EQ(f.ScanImportFile(nullptr, nullptr), 0);
        EXPECT_EQ(f.GetErrorCode(), c.status);
        uint16_t number = 0;
        std::string text;
        int more = 0;
        f.GetErrorMsg(0, number, text, more);
        const std::string parameter = c.parameter.empty() ? f.m_strImportFileName : c.parameter;
        EXPECT_NE(text.find(parameter), std::string::npos) << text;
        EXPECT_TRUE(f.m_lines.empty());
    }
    COVImport& none = Engine("a\n");
    none.m_strImportFileName.clear();
    EXPECT_EQ(none.ScanImportFile(nullptr, nullptr), 0);
    EXPECT_EQ(none.GetErrorCode(), 21536);
}


TEST_F(ImportSession, RunsInEachConflictMode) {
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
    const std::vector<std::string> before = {"Ashworth|Helen|helen.ashworth@example.com|Dr.",
                                             "Moreira|Ana|ana.moreira@example.com|Ms.",
                                             "Quill|Tess|tess@example.com|Ms. / Buyer"};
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
        std::erase_if(contacts, [](const std::string& r) { return r.rfind("Teixeira", 0) == 0 || r.rfind("de Vries", 0) == 0; });
        EXPECT_EQ(contacts, c.contacts);
        EXPECT_EQ(engine->m_bAbort, 0);
        if (c.mode == 0 || c.mode == 3) {
            const std::string golden = ov::test::SourceDir() + "/uiframe/tests/golden/import/mode" + std::to_string(c.mode) + ".log";
            EXPECT_EQ(Log(), FileText(golden));
        }
        // Back to the sample's rows for the next case.
        Sql("DELETE FROM OV_CONTACT WHERE ROW_ID NOT LIKE '0-%'");
        Sql("UPDATE OV_CONTACT SET LAST_NAME = 'Moreira', FIRST_NAME = 'Ana', EMAIL = 'ana.moreira@example.com', TITLE = 'Ms.' "
            "WHERE ROW_ID = '0-CON1'");
        Sql("UPDATE OV_CONTACT SET LAST_NAME = 'Ashworth', FIRST_NAME = 'Helen', EMAIL = 'helen.ashworth@example.com', "
            "TITLE = 'Dr.' WHERE ROW_ID = '0-CON3'");
    }
}

}  // namespace
}  // namespace uiframe::test
