// The report export's statements and values: the create and insert statements of a table's fields
// (golden texts beside the test), the parameters they bind, the column names, and the values a
// record sends, on fields made by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "common/datum.h"
#include "common/number_value.h"
#include "datamgr/repository/report_def.h"
#include "objmgr/export/export.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/objmgr.h"
#include "objmgr/tests/export_probe.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

namespace {

// The SQL type codes as ODBC defines them: 12 is SQL_VARCHAR and -1 is SQL_LONGVARCHAR. The tests
// compare them with the sqlType of the bound parameters.
constexpr short kVarChar = 12;
constexpr short kLongVarChar = -1;

using omtest::TestExport;

// Reads a whole golden file and drops the newlines at its end, so an editor's final newline makes
// no difference. A file that can't be opened gives an empty string, which then fails the
// comparison with the statement built.
std::string Golden(const std::string& name) {
    std::ifstream in(ov::test::SourceDir() + "/objmgr/tests/golden/" + name);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    while (!all.empty() && all.back() == '\n') all.pop_back();
    return all;
}

// Gives the tests an initialized object manager and an export tied to a report definition that
// they can alter. Fields, columns and values are put straight into m_export, and null handles are
// passed for the connection and statement, so no database is needed.
class ExportStmtTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QRXObjMgrDLLInit("ENU"), 0);
        // Names keep their spaces and case unless a test turns the one-word form on.
        m_report.m_bOneWordNames = 0;
        m_export.m_pReportDef = &m_report;
        // A driver that takes every row, so that the values of a row can be looked at.
        m_export.m_odbc.Execute = [](void*) -> short { return 0; };
    }
    void TearDown() override {
        QRXObjMgrDLLExit();
        // SetIntl sets this variable for the whole process, so it is removed here, or the
        // separators of one test would reach the tests after it.
        unsetenv("ORVANE_INTL");
    }

    // The shapes of the golden statements: a currency, an ID of 250, a note of 300, a text of 255.
    void AddShapes() {
        // Id and Created are added as fields but left out of the column list below. They reach a
        // statement only through the system column names that a test passes.
        m_export.Add("Id", DTYPE_ID, 15);
        m_export.Add("Created", DTYPE_DATETIME);
        m_export.Add("Amount", DTYPE_CURRENCY);
        m_export.Add("Partner Id", DTYPE_ID, 250);
        m_export.Add("Remarks", DTYPE_NOTE, 300);
        m_export.Add("Summary", DTYPE_TEXT, 255);
        m_export.Add("Head Count", DTYPE_INTEGER);
        m_export.Add("Rating", DTYPE_NUMBER);
        m_export.Columns("Deal Sheet", {"Amount", "Partner Id", "Remarks", "Summary", "Head Count", "Rating"});
    }

    // m_export holds the address of m_report. Members are destroyed in reverse order, so the
    // report must stay declared first to outlive the export that points to it.
    COVReportDef m_report;
    TestExport m_export;
};

TEST_F(ExportStmtTest, CreateAndInsertStatementsOfEachFieldShape) {
    AddShapes();
    m_report.m_bSystemColumns = 1;
    const CStringArray sys{"Id", "Created", "Updated"};  // "Updated" is not a field here: no column
    std::string create, insert;
    // The last argument asks for the row number column. It has to be the same in the create and
    // the insert statement, or the values would not match the table's columns.
    EXPECT_EQ(m_export.BuildCreateTblStmt(nullptr, sys, "Deal Sheet", create, nullptr, 0, 1), 0);
    EXPECT_EQ(create, Golden("export_shapes_create.sql"));
    COVExportParams params;
    EXPECT_EQ(m_export.BuildInsertStmt(nullptr, sys, "Deal Sheet", insert, params, 0, 1), 0);
    EXPECT_EQ(insert, Golden("export_shapes_insert.sql"));

    // Each parameter's SQL type and size, in the statement's order.
    struct Want { short sqlType; int size; size_t buffer; };
    const Want want[] = {
        {kVarChar, 15, 16},       // row number
        {kVarChar, 30, 31},       // Id: its 15 and 15 for an ID
        {kVarChar, 100, 101},     // Created
        {kVarChar, 100, 101},     // Amount
        {kVarChar, 10, 11},       // its currency code
        {kVarChar, 100, 101},     // its functional amount
        {kVarChar, 10, 11},       // its functional currency code
        {kLongVarChar, 265, 266}, // an ID of 250
        {kLongVarChar, 300, 301}, // a note of 300
        {kLongVarChar, 255, 256}, // a text of 255: declared 255 but bound long
        {kVarChar, 100, 101},     // integer
        {kVarChar, 100, 101},     // number
    };
    ASSERT_EQ(params.size(), std::size(want));
    for (size_t i = 0; i < params.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(params[i].sqlType, want[i].sqlType);
        EXPECT_EQ(params[i].size, want[i].size);
        EXPECT_EQ(params[i].buffer.size(), want[i].buffer);
    }
}

TEST_F(ExportStmtTest, WithoutSystemColumnsOrRowNumberTheTableHasOnlyItsFields) {
    AddShapes();
    std::string create, insert;
    COVExportParams params;
    EXPECT_EQ(m_export.BuildCreateTblStmt(nullptr, {"Id"}, "Deal Sheet", create, nullptr, 0, 0), 0);
    EXPECT_EQ(m_export.BuildInsertStmt(nullptr, {"Id"}, "Deal Sheet", insert, params, 0, 0), 0);
    EXPECT_EQ(create.find("Row Number"), std::string::npos);
    // rfind with position 0 can match only at the start, so this checks how the statement begins
    // and leaves the rest open.
    EXPECT_EQ(create.rfind("CREATE TABLE \"Deal Sheet\" ( \"Id\" VARCHAR(30), \"Amount\" NUMERIC,", 0), 0u) << create;
    // One for Id, four for the currency Amount and one for each of the other five columns.
    EXPECT_EQ(params.size(), 10u);
}

TEST_F(ExportStmtTest, ColumnNames) {
    // A maxLength of 0 means no limit. In the one-word form a leading digit becomes X, a space,
    // slash, hyphen or dot becomes an underscore, and signs are spelled out: # as NUM, % as PCT, $
    // as DLR and ? as Q. The name is put in capitals and ends in _F.
    struct Case {
        const char* field;
        int oneWord;
        int maxLength;
        const char* column;
    };
    const Case cases[] = {
        {"3rd Party Name", 1, 30, "\"XRD_PARTY_NAME_F\""},
        {"3rd Party Name", 0, 30, "\"3rd Party Name\""},
        {"Cost #/Unit % $?", 1, 0, "\"COST_NUM_UNIT_PCT_DLRQ_F\""},
        {"Sales-Rep.Name", 1, 0, "\"SALES_REP_NAME_F\""},
        // Cut to its right-most characters, the quotes included in the length.
        {"Primary Account Name", 0, 10, "\"unt Name\""},
        {"Primary Account Name", 1, 10, "\"T_NAME_F\""},
        {"A very long name", 0, 0, "\"A very long name\""},
        // A quote inside is doubled and counts twice.
        {"Say \"Hi\"", 0, 0, "\"Say \"\"Hi\"\"\""},
        {"Say \"Hi\"", 0, 6, "\"Hi\"\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        m_report.m_bOneWordNames = c.oneWord;
        m_export.m_nMaxNameLen = c.maxLength;
        std::string name = c.field;
        // The conversion comes first because PatchFieldName adds the quotes and cuts from the
        // left. With a limit of 10, PRIMARY_ACCOUNT_NAME_F keeps its last 8 characters, T_NAME_F,
        // and the two quotes make up the 10.
        if (c.oneWord) m_export.ConvertFieldNameToOneWord(name);
        m_export.PatchFieldName(name);
        EXPECT_EQ(name, c.column);
    }
}

TEST_F(ExportStmtTest, NamesEqualAfterCuttingGiveTwoColumns) {
    m_export.Add("Billing Address Line", DTYPE_TEXT, 50);
    m_export.Add("Shipping Address Line", DTYPE_TEXT, 50);
    m_export.Columns("Sheet", {"Billing Address Line", "Shipping Address Line"});
    // 14 less the two quotes leaves 12 characters, and both names end in the same 12, "Address
    // Line". The second gets the number 2 and loses one more character on its left to stay within
    // the limit: "ddress Line2".
    m_export.m_nMaxNameLen = 14;
    for (int oneWord : {0, 1}) {
        SCOPED_TRACE(oneWord);
        m_report.m_bOneWordNames = oneWord;
        std::string create, insert;
        COVExportParams params;
        EXPECT_EQ(m_export.BuildCreateTblStmt(nullptr, {}, "Sheet", create, nullptr, 0, 0), 0);
        // The insert has to arrive at the same names as the create statement. The numbering
        // therefore starts afresh for each statement: the first column stays without a number
        // here, although the create statement has just used that name.
        EXPECT_EQ(m_export.BuildInsertStmt(nullptr, {}, "Sheet", insert, params, 0, 0), 0);
        EXPECT_EQ(create, oneWord ? "CREATE TABLE \"Sheet\" ( \"DRESS_LINE_F\" VARCHAR(50), \"RESS_LINE_F2\" VARCHAR(50))"
                                  : "CREATE TABLE \"Sheet\" ( \"Address Line\" VARCHAR(50), \"ddress Line2\" VARCHAR(50))");
        EXPECT_NE(insert.find(oneWord ? "(\"DRESS_LINE_F\",\"RESS_LINE_F2\")" : "(\"Address Line\",\"ddress Line2\")"),
                  std::string::npos)
            << insert;
    }
}

TEST_F(ExportStmtTest, ANameWithAControlCharacterIsRefused) {
    m_export.Add("Bad\tName", DTYPE_TEXT, 10);
    m_export.Add("Good", DTYPE_TEXT, 10);
    struct Case { const char* table; CStringArray columns; const char* named; };
    // The faulty column stands second, so a check of the first column alone would miss it. The
    // other case has a good column and a faulty table name.
    const Case cases[] = {
        {"Sheet", {"Good", "Bad\tName"}, "Bad\tName"},
        {"Line\nSheet", {"Good"}, "Line\nSheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        m_export.Columns(c.table, c.columns);
        std::string stmt;
        COVExportParams params;
        EXPECT_EQ(m_export.BuildCreateTblStmt(nullptr, {}, c.table, stmt, nullptr, 0, 0), 27221);
        uint16_t number = 0;
        std::string text;
        int more = 0;
        // Entry 0 must name the culprit of the current case, even though the case before it has
        // already failed on the same export.
        ASSERT_TRUE(m_export.GetErrorMsg(0, number, text, more));
        EXPECT_NE(text.find(c.named), std::string::npos) << text;
        EXPECT_EQ(m_export.BuildInsertStmt(nullptr, {}, c.table, stmt, params, 0, 0), 27221);
    }
}

TEST_F(ExportStmtTest, AStatementBindsAtMost199Parameters) {
    struct Case { int textFields; int currencyFields; uint16_t status; };
    // The cases sit on both sides of the limit, with plain fields alone and with a currency, so
    // that parameters are counted and not columns.
    const Case cases[] = {
        {199, 0, 0},
        {200, 0, 27299},
        {195, 1, 0},      // 195 + 4 = 199
        {196, 1, 27299},  // the currency's four places reach 200
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textFields);
        CStringArray names;
        for (int i = 0; i < c.textFields; ++i) {
            names.push_back("F" + std::to_string(i));
            m_export.Add(names.back(), DTYPE_TEXT, 20);
        }
        for (int i = 0; i < c.currencyFields; ++i) {
            names.push_back("C" + std::to_string(i));
            m_export.Add(names.back(), DTYPE_CURRENCY);
        }
        m_export.Columns("Wide", names);
        std::string stmt;
        COVExportParams params;
        // No system columns and no row number are asked for, so the fields alone make up the
        // count.
        EXPECT_EQ(m_export.BuildInsertStmt(nullptr, {}, "Wide", stmt, params, 0, 0), c.status);
        if (!c.status) {
            // Both accepted cases fill the limit exactly: 199 texts, or 195 texts and the four of
            // a currency.
            EXPECT_EQ(params.size(), 199u);
        }
    }
}

TEST_F(ExportStmtTest, TheValuesARowSends) {
    m_export.Add("Id", DTYPE_ID, 15);
    m_export.Add("Created", DTYPE_DATETIME);
    m_export.Add("Name", DTYPE_TEXT, 50);
    m_export.Add("Region", DTYPE_TEXT, 20);
    m_export.Add("Employees", DTYPE_INTEGER);
    m_export.Columns("Sheet", {"Name", "Region", "Employees"});
    m_report.m_bSystemColumns = 1;
    std::string stmt;
    COVExportParams params;
    // This must come before InsertRecords, which writes the values into the buffers that are set
    // up here.
    ASSERT_EQ(m_export.BuildInsertStmt(nullptr, {"Id", "Created"}, "Sheet", stmt, params, 0, 1), 0);
    m_export.m_values = {{"Id", "0-ACC1"}, {"Created", ""}, {"Name", "Harbour"}, {"Region", ""}, {"Employees", "120"}};
    // The 7 is the row number and goes into the first parameter, ahead of the system columns and
    // the report's columns.
    ASSERT_EQ(m_export.InsertRecords(nullptr, nullptr, params, 7), 0);
    // The lengths are ODBC indicators: -3 is SQL_NTS, a text that ends at its null, and -1 is
    // SQL_NULL_DATA. The buffer is empty for both kinds of empty value, so only the indicator
    // tells an empty text from NULL.
    struct Want { const char* value; long length; };
    const Want want[] = {
        {"7", -3}, {"0-ACC1", -3},
        {"", -3},   // an empty system value goes as an empty text
        {"Harbour", -3},
        {"", -1},   // an empty column value goes as NULL
        {"120", -3},
    };
    ASSERT_EQ(params.size(), std::size(want));
    for (size_t i = 0; i < params.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(params[i].buffer.data(), want[i].value);
        EXPECT_EQ(m_export.m_lengths[i], want[i].length);
    }
}

TEST_F(ExportStmtTest, AValueLongerThanItsParameterIsRefused) {
    m_export.Add("Rating", DTYPE_NUMBER);
    m_export.Columns("Sheet", {"Rating"});
    std::string stmt;
    COVExportParams params;
    ASSERT_EQ(m_export.BuildInsertStmt(nullptr, {}, "Sheet", stmt, params, 0, 0), 0);
    // A 1 and 100 zeros make 101 characters, one more than the 100 that a number's parameter
    // holds.
    m_export.m_values["Rating"] = "1" + std::string(100, '0');
    // The text that would be sent: 101 characters.
    COVNumber number101;
    ASSERT_EQ(number101.SetAsString(m_export.m_values["Rating"].c_str()), 0);
    std::string sent;
    number101.GetAsString(sent);
    // Makes sure that the number class writes the value out in full. A shorter form would fit the
    // parameter, and the refusal below would not be put to the test.
    ASSERT_EQ(sent.size(), 101u);
    EXPECT_EQ(m_export.InsertRecords(nullptr, nullptr, params, 0), 27219);
    uint16_t number = 0;
    std::string text;
    int more = 0;
    ASSERT_TRUE(m_export.GetErrorMsg(0, number, text, more));
    EXPECT_EQ(number, 27219);
    EXPECT_NE(text.find(sent), std::string::npos) << text;
    EXPECT_NE(text.find("Rating"), std::string::npos);
    // The spaces matter: the value itself begins with 100, so a search for the bare digits would
    // succeed even if the message left out the limit.
    EXPECT_NE(text.find(" 100 "), std::string::npos);
}

// The regional settings of the test, as the profile ORVANE_INTL names.
void SetIntl(const std::string& folder, const std::string& lines) {
    const std::string file = ov::JoinPath(folder, "intl.ini");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the variable points to it. A second call with the same folder overwrites the file.
    std::ofstream(file) << "[Intl]\n" << lines;
    setenv("ORVANE_INTL", file.c_str(), 1);
}

TEST_F(ExportStmtTest, NumbersGoInTheirCanonicalFormWhateverTheSeparators) {
    const std::string folder = ov::test::FreshTestFolder();
    // The separators are the reverse of the canonical ones. A value formatted by these settings
    // would go out as 1.234.567,5, which the check at the end would catch.
    SetIntl(folder, "sDecimal=,\nsThousand=.\n");
    COVField* rating = m_export.Add("Rating", DTYPE_NUMBER);
    rating->SetScale(1);
    m_export.Columns("Sheet", {"Rating"});
    std::string stmt;
    COVExportParams params;
    ASSERT_EQ(m_export.BuildInsertStmt(nullptr, {}, "Sheet", stmt, params, 0, 0), 0);
    m_export.m_values["Rating"] = "1234567.5";
    ASSERT_EQ(m_export.InsertRecords(nullptr, nullptr, params, 0), 0);
    EXPECT_STREQ(params[0].buffer.data(), "1234567.5");
}

TEST_F(ExportStmtTest, StripThousandSepRemovesTheRegionalSeparator) {
    const std::string folder = ov::test::FreshTestFolder();
    struct Case { const char* intl; const char* text; const char* want; };
    // An empty separator leaves the text as it is. In the last case only the dots go and the
    // decimal comma stays, so the result still follows the region and is not a canonical number.
    const Case cases[] = {
        {"sThousand=,\n", "1,234,567.50", "1234567.50"},
        {"sThousand=\n", "1,234,567.50", "1,234,567.50"},
        {"sThousand=.\n", "1.234.567,50", "1234567,50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intl);
        // The path is the same for the three cases and only the content changes, so the separator
        // has to be read anew for each call.
        SetIntl(folder, c.intl);
        std::string text = c.text;
        StripThousandSep(text);
        EXPECT_EQ(text, c.want);
    }
}

// What the driver's message buffer receives in the next test.
std::string g_driverText;

TEST_F(ExportStmtTest, DriverTextsAreCutToWholeCharacters) {
    // Stands in for the driver's error function. The lambda captures nothing and takes its text
    // from g_driverText, which the loop sets before each call.
    m_export.m_odbc.Error = [](void*, void*, void*, unsigned char* state, int*, unsigned char* text, short size,
                               short* length) -> short {
        std::memcpy(state, "HY000", 6);
        const size_t n = std::min(g_driverText.size(), static_cast<size_t>(size - 1));
        std::memcpy(text, g_driverText.data(), n);
        text[n] = 0;
        // Reports the full length of the text even when less was copied, as ODBC drivers do. For
        // the 300 characters this is 300 with only 255 in the buffer, so the caller can't take it
        // as the number of bytes received.
        if (length) *length = static_cast<short>(g_driverText.size());
        return 0;
    };
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    struct Case { std::string text; std::string want; };
    // The expected texts show room for 255 bytes. After 253 x's only two of the euro sign's three
    // bytes fit, so both are dropped; after 252 it fits exactly and stays. In the last case one
    // byte of a two-byte character fits and is dropped.
    const Case cases[] = {
        {"no such table: Sheet", "no such table: Sheet"},
        {std::string(300, 'x'), std::string(255, 'x')},
        // The buffer ends inside the euro sign: it goes.
        {std::string(253, 'x') + euro + "yz", std::string(253, 'x')},
        {std::string(252, 'x') + euro + "yz", std::string(252, 'x') + euro},
        {std::string(254, 'x') + "\xC3\xA9", std::string(254, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        g_driverText = c.text;
        EXPECT_EQ(m_export.DriverText(nullptr), c.want);
    }
}

}  // namespace
