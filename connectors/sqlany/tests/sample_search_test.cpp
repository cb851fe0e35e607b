// Search conditions of a logged-on session on a copy of the sample database: named values
// and look-ups in the SQL text come from the session, and conditions on multi-value fields
// evaluated in memory keep the rows that their IN sub-queries select.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/bool_value.h"
#include "connectors/sqlany/tests/conn_test_util.h"
#include "connectors/sqlany/tests/sample_session_test_util.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/query_eval.h"
#include "datamgr/sql/record.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

namespace {

using Names = std::vector<std::string>;

using conntest::PooledObj;

// The sample's user logged on through the logon callback, so that the session knows its
// employee and positions.
class SampleSearchTest : public conntest::SampleSessionTest {
protected:
    void SetUp() override {
        conntest::SampleSessionTest::SetUp();
        if (!HasFatalFailure()) LogOn();
    }

    // An object of a component made here, on the session's data source.
    std::unique_ptr<COVSqlObj> Adhoc(COVSqlBCDef& def) {
        COVSqlObj* obj = nullptr;
        EXPECT_EQ(m_source->CreateSqlObj(&def, m_model.get(), obj), 0) << conntest::AllText(*m_source);
        return std::unique_ptr<COVSqlObj>(obj);
    }

    // The values of field in the rows the object selects with search, sorted.
    static Names Selected(COVSqlObj& obj, const std::string& search, const std::string& field) {
        Names names;
        EXPECT_EQ(obj.SetSearchSpec(search), 0) << conntest::AllText(obj);
        EXPECT_EQ(obj.Execute(0, 0, 0), 0) << conntest::AllText(obj);
        COVRecord record;
        for (uint16_t at = obj.Home(&record); at == 0; at = obj.NextRecord(&record)) {
            std::string value;
            EXPECT_EQ(obj.FieldValue(&record, field, value), 0) << conntest::AllText(obj);
            names.push_back(value);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Named values of the session and list-of-values look-ups written into the SQL text: the SQL
// object's session computes them before the statement and binds them; the query itself was
// given no record source.
TEST_F(SampleSearchTest, NamedValuesAndLookUpsOfTheSqlTextComeFromTheSession) {
    // Two accounts owned by the logged-on employee, one by another.
    auto accounts = conntest::Def(
        {{"Id", "ROW_ID", DTYPE_ID, 15}, {"Name", "NAME", DTYPE_TEXT, 100}, {"Owner Id", "CREATED_BY", DTYPE_ID, 15},
         {"Type", "ACCOUNT_TYPE"}},
        "OV_ACCOUNT");
    {
        auto writer = Adhoc(*accounts);
        const std::string update = "UPDATE ORVSALES.OV_ACCOUNT SET CREATED_BY = ? WHERE ROW_ID = ?";
        for (const auto& [owner, row] : {std::pair{"0-EMP1", "0-ACC1"}, {"0-EMP1", "0-ACC3"}, {"0-EMP7", "0-ACC2"}})
            ASSERT_EQ(conntest::Write(*writer, update, {{"Owner Id", owner}, {nullptr, row}}).status, 0)
                << conntest::AllText(*writer);
        ASSERT_EQ(writer->FinishWriteRecord(0), 0);
    }
    auto positions = conntest::Def({{"Name", "NAME", DTYPE_TEXT, 75},
                                    {"Id", "ROW_ID", DTYPE_ID, 15},
                                    {"Division Id", "DIVISION_ID", DTYPE_ID, 15},
                                    {"Organization Id", "ORG_ID", DTYPE_ID, 15}},
                                   "OV_POSITION");
    auto employees = conntest::Def(
        {{"Login", "LOGIN_NAME", DTYPE_TEXT, 50}, {"Last Name", "LAST_NAME", DTYPE_TEXT, 50}, {"Id", "ROW_ID", DTYPE_ID, 15}},
        "OV_EMPLOYEE");

    struct Case {
        COVSqlBCDef* def;
        const char* search;
        const char* field;
        Names names;
        const char* bound;  // the value the statement binds for the named value or look-up
    };
    const Case cases[] = {
        {accounts.get(), "[Owner Id] = LoginId ()", "Name", {"Blue Fern Studio", "Harbour Supplies"}, "0-EMP1"},
        {accounts.get(), "[Owner Id] <> LoginId () AND [Name] LIKE \"K*\"", "Name", {"Kettleby Mills"}, "0-EMP1"},
        {positions.get(), "[Id] = PositionId ()", "Name", {"Northern Accounts Manager"}, "0-POS2"},
        {positions.get(), "[Name] = PositionName ()", "Id", {"0-POS2"}, "Northern Accounts Manager"},
        {positions.get(), "[Division Id] = DivisionId () OR [Id] = \"0-POS3\"", "Name",
         {"Northern Accounts Manager", "Sales Director"}, "0-DIV2"},
        {positions.get(), "[Organization Id] = OrganizationId ()", "Name",
         {"Lisbon Sales Lead", "Northern Accounts Manager", "Sales Director"}, "0-ORG1"},
        {employees.get(), "[Id] = LoginId () AND [Last Name] = LastName ()", "Login", {"ORVDEMO"}, "Lindqvist"},
        {employees.get(), "[Login] = LoginName ()", "Last Name", {"Lindqvist"}, "ORVDEMO"},
        {accounts.get(), "[Type] = LookupValue (\"ACCOUNT_TYPE\", \"partner\")", "Name", {"Kettleby Mills"}, "Partner"},
        {accounts.get(), "[Type] = LookupName (\"ACCOUNT_TYPE\", \"Customer\") AND [Owner Id] = LoginId ()", "Name",
         {"Blue Fern Studio", "Harbour Supplies"}, "Customer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        auto obj = Adhoc(*c.def);
        ASSERT_EQ(obj->m_query.GetRecordSource(), nullptr);
        EXPECT_EQ(Selected(*obj, c.search, c.field), c.names) << obj->GetSqlText();
        // The value is a bind variable of the statement, never text of it.
        const std::string& sql = obj->GetSqlText();
        EXPECT_EQ(sql.find(c.bound), std::string::npos) << sql;
        Names bound;
        for (int i = 0; obj->GetBindVars() && i < obj->GetBindVars()->GetNumBindVars(); ++i)
            bound.push_back(obj->GetBindVars()->GetBindVar(i)->m_strValue);
        EXPECT_NE(std::find(bound.begin(), bound.end(), c.bound), bound.end()) << sql;

        // In memory, on every row of the table, the same values keep the same rows.
        auto all = Adhoc(*c.def);
        ASSERT_EQ(all->Execute(0, 0, 0), 0) << conntest::AllText(*all);
        obj->m_query.SetRecordSource(all->GetRecordSource());
        Names kept;
        COVRecord record;
        for (uint16_t at = all->Home(&record); at == 0; at = all->NextRecord(&record)) {
            COVDatum* result = nullptr;
            ASSERT_EQ(obj->m_query.Evaluate(result, &record, nullptr, 0), 0) << conntest::AllText(obj->m_query);
            auto* truth = dynamic_cast<COVBool*>(result);
            ASSERT_TRUE(truth);
            std::string value;
            ASSERT_EQ(all->FieldValue(&record, c.field, value), 0);
            if (!truth->IsNull() && static_cast<int>(*truth)) kept.push_back(value);
        }
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, c.names);
        obj->m_query.SetRecordSource(nullptr);
    }

    // A named value no session knows parses, and fails only when the statement computes it.
    auto obj = Adhoc(*accounts);
    ASSERT_EQ(obj->SetSearchSpec("[Owner Id] = NoSuchValue ()"), 0) << conntest::AllText(*obj);
    EXPECT_EQ(obj->Execute(0, 0, 0), 27378);
    EXPECT_NE(conntest::AllText(*obj).find("NoSuchValue"), std::string::npos) << conntest::AllText(*obj);
    // The row number belongs to a row: the row filter keeps the first row the database returns
    // (this component has no sort), numbered 1, and no other.
    EXPECT_EQ(Selected(*obj, "[Name] = \"x\" OR RowNumber () = 1", "Name").size(), 1u);
    EXPECT_TRUE(obj->m_query.IsSearchEvalNeeded());
    // The object is usable again with another search.
    EXPECT_EQ(Selected(*obj, "[Owner Id] = LoginId () AND [Name] LIKE \"H*\"", "Name"), (Names{"Harbour Supplies"}));
}

// EXISTS over a multi-value field, evaluated in memory on each account by walking its groups,
// keeps exactly the accounts that the IN sub-query of the SQL text selects, one and two levels
// deep (the accounts that the account's contacts work with).
TEST_F(SampleSearchTest, ExistsInMemoryKeepsTheRowsOfTheSubQuery) {
    const char* const searches[] = {
        "EXISTS ([Contact Last Name] = \"Moreira\")",
        "EXISTS ([Contact Last Name] LIKE \"*e*\")",
        "EXISTS ([Contact Last Name] ~= \"ASHWORTH\") OR [Location] = \"Utrecht\"",
        "EXISTS ([Contact Last Name] = \"Nobody\")",
        "NOT EXISTS ([Contact Last Name] = \"Teixeira\")",
        "EXISTS ([Contact Related Account Name] = \"Blue Fern Studio\")",
        "EXISTS ([Contact Related Account Name] = \"Kettleby Mills\")",
        "EXISTS ([Contact Related Account Name] LIKE \"*s\") AND [Location] <> \"Leeds\"",
        "EXISTS ([Contact Related Account Name] = \"Nobody\")",
    };
    PooledObj all = BusComp("Account");
    ASSERT_TRUE(all);
    ASSERT_EQ(Selected(*all, "", "Name"), (Names{"Blue Fern Studio", "Harbour Supplies", "Kettleby Mills"}));
    for (const char* search : searches) {
        SCOPED_TRACE(search);
        PooledObj obj = BusComp("Account");
        const Names selected = Selected(*obj, search, "Name");
        ASSERT_FALSE(obj->m_query.IsSearchEvalNeeded());
        EXPECT_NE(obj->GetSqlText().find(" IN ("), std::string::npos) << obj->GetSqlText();

        // The same text on every account, in memory.
        COVQuery query;
        query.SetFieldResolver(all.get());
        query.SetRecordSource(all->GetRecordSource());
        ASSERT_EQ(query.Parse(search), 0) << conntest::AllText(query);
        ASSERT_EQ(query.ActivateFields(), 0) << conntest::AllText(query);
        ASSERT_EQ(all->Execute(0, 0, 0), 0) << conntest::AllText(*all);
        Names kept;
        COVRecord record;
        for (uint16_t at = all->Home(&record); at == 0; at = all->NextRecord(&record)) {
            COVDatum* result = nullptr;
            ASSERT_EQ(query.Evaluate(result, &record, nullptr, 0), 0) << conntest::AllText(query);
            auto* truth = dynamic_cast<COVBool*>(result);
            ASSERT_TRUE(truth);
            std::string name;
            ASSERT_EQ(all->FieldValue(&record, "Name", name), 0);
            if (!truth->IsNull() && static_cast<int>(*truth)) kept.push_back(name);
        }
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, selected) << obj->GetSqlText();

        // Joined by OR with a condition only memory can evaluate, the whole text is the row
        // filter's: the object fetches every account and keeps the same ones.
        PooledObj filtered = BusComp("Account");
        const std::string whole = std::string("(") + search + ") OR IIf([Name] = \"\", \"Y\", \"N\") = \"Y\"";
        EXPECT_EQ(Selected(*filtered, whole, "Name"), selected) << whole;
        EXPECT_TRUE(filtered->m_query.IsSearchEvalNeeded());
        EXPECT_EQ(filtered->GetSqlText().find(" IN ("), std::string::npos) << filtered->GetSqlText();
    }
}

// A group condition or aggregate over a field of one value has no group to walk: the statement
// is refused, and in memory too, where it would otherwise be false or null.
TEST_F(SampleSearchTest, AGroupOfASingleValuedFieldIsRefusedInSqlAndInMemory) {
    constexpr uint16_t kNotMultiValued = 27500;
    const char* const searches[] = {
        "EXISTS ([Name] = \"Harbour Supplies\")",
        "NOT EXISTS ([Location] = \"Lisbon\")",
        "Sum ([Employees]) > 1",
        "Max ([Employees]) > 1",
        "Min ([Name]) = \"Harbour Supplies\"",
    };
    PooledObj all = BusComp("Account");
    ASSERT_TRUE(all);
    ASSERT_EQ(all->Execute(0, 0, 0), 0) << conntest::AllText(*all);
    COVRecord record;
    ASSERT_EQ(all->Home(&record), 0) << conntest::AllText(*all);
    for (const char* search : searches) {
        SCOPED_TRACE(search);
        PooledObj obj = BusComp("Account");
        ASSERT_EQ(obj->SetSearchSpec(search), 0) << conntest::AllText(*obj);
        COVRecord first;
        uint16_t status = obj->Execute(0, 0, 0);
        if (!status) status = obj->Home(&first);
        EXPECT_EQ(status, kNotMultiValued) << conntest::AllText(*obj);

        COVQuery query;
        query.SetFieldResolver(all.get());
        query.SetRecordSource(all->GetRecordSource());
        ASSERT_EQ(query.Parse(search), 0) << conntest::AllText(query);
        ASSERT_EQ(query.ActivateFields(), 0) << conntest::AllText(query);
        COVDatum* result = nullptr;
        EXPECT_EQ(query.Evaluate(result, &record, nullptr, 0), kNotMultiValued);
        EXPECT_NE(conntest::AllText(query).find("has one value only"), std::string::npos) << conntest::AllText(query);
    }
}

}  // namespace
