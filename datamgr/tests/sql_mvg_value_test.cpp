// Values of multi-value fields read through the group's child object on the recording
// connector: the primary row's value, the first row when the primary is missing (left as it is:
// reading never writes), a recorded active row, and the group operations of the record source.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/bool_value.h"
#include "common/datum.h"
#include "common/tests/test_messages.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/query_eval.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/tests/query_eval_test_util.h"
#include "datamgr/tests/sql_obj_test_util.h"

namespace {

using sqlobjtest::SqlObjPtr;

class MvgValueTest : public ::testing::Test {
protected:
    void SetUp() override {
        COVDataMgrState::SetSystemPreferenceReader(
            [](COVModelPhysDef*, const COVDataMgrState::SystemPreferenceRow&, COVObjectBase*&) -> uint16_t { return 0; });
        m_session = std::make_unique<enginetest::Session>("TableOwner = ORV\n", "deletes");
        COVSqlBCDef::SetDataSourceFinder(
            [this](const std::string&) -> const COVDataSource* { return &m_session->DataSource(); });
        g_pLocale = &m_locale;
    }
    void TearDown() override {
        g_pLocale = nullptr;
        COVSqlBCDef::SetDataSourceFinder(nullptr);
        m_session.reset();
        COVDataMgrState::SetSystemPreferenceReader(nullptr);
    }

    RecConnScript& Script() { return m_session->Script(); }

    COVSqlBCDef& Def(const std::string& name) {
        COVSqlBCDef* def = nullptr;
        COVDefStore* store = COVDataMgrState::GetState()->GetDefStore();
        EXPECT_EQ(store->GetSqlBCDef(name, def, 1, 0), 0) << storetest::FirstMessage(*store);
        return *def;
    }
    // The rows a query of obj answers, each given as field to value.
    void Answer(COVSqlObj& obj, const std::vector<std::map<std::string, std::string>>& rows) {
        EXPECT_EQ(obj.Execute(1, obj.m_bForwardOnly, 0), 0) << FirstMessageText(obj);
        std::vector<RecConnScript::Row> answer;
        for (const auto& values : rows) {
            RecConnScript::Row row;
            for (const auto& [field, value] : values) {
                COVSqlField* f = nullptr;
                EXPECT_EQ(obj.GetSqlField(field, f), 0) << field;
                if (!f || f->m_nColumn < 0) {
                    ADD_FAILURE() << field << " is not selected";
                    continue;
                }
                if (static_cast<int>(row.size()) <= f->m_nColumn) row.resize(f->m_nColumn + 1);
                row[f->m_nColumn] = value;
            }
            answer.push_back(row);
        }
        Script().AddRows(obj.GetSqlText(), answer);
    }
    SqlObjPtr Queried(const std::string& name, const std::vector<std::map<std::string, std::string>>& rows) {
        SqlObjPtr obj(m_session->NewSqlObj(Def(name)));
        Answer(*obj, rows);
        EXPECT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
        return obj;
    }
    std::unique_ptr<enginetest::Session> m_session;
    COVTestLocale m_locale;
};

TEST_F(MvgValueTest, TheValueIsThePrimarysAndAMissingPrimaryIsOnlyRead) {
    struct Case {
        const char* primaryId;
        const char* value;
        int missing;
    } cases[] = {
        {"C9", "Baker", 0},  // the primary row
        {"C7", "Adams", 1},  // the primary is not in the group: the first row, nothing repaired
        {"", "Adams", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.primaryId);
        if (&c != cases) {  // a fresh script: the connector answers a text with its first rows
            TearDown();
            SetUp();
        }
        SqlObjPtr accounts =
            Queried("Account", {{{"Id", "A1"}, {"Name", "Acme"}, {"Primary Contact Id", c.primaryId}}});
        COVRecord account;
        ASSERT_EQ(accounts->Home(&account), 0);
        COVSqlObj* contacts = nullptr;
        ASSERT_EQ(accounts->GetMvgSqlObj("Contact", contacts, 0), 0);
        ASSERT_EQ(contacts->ActivateField("Last Name", 0), 0);
        ASSERT_EQ(contacts->ActivateField("Last Name", 0), 0);
    Answer(*contacts, {{{"Id", "C1"}, {"Last Name", "Adams"}}, {{"Id", "C9"}, {"Last Name", "Baker"}}});
        std::string value;
        ASSERT_EQ(accounts->FieldValue(&account, "Contact Last Name", value), 0) << FirstMessageText(*accounts);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(accounts->m_bMvgPrimaryMissing, c.missing);
        std::string primary;
        accounts->FieldValue(&account, "Primary Contact Id", primary);
        EXPECT_EQ(primary, c.primaryId);
        EXPECT_EQ(accounts->m_nWriteState, 0);

        // A recorded active row is read instead of the primary.
        ASSERT_EQ(accounts->SetMvgActive(&account, "Contact", "C1"), 0);
        ASSERT_EQ(accounts->FieldValue(&account, "Contact Last Name", value), 0);
        EXPECT_EQ(value, "Adams");
    }
}

TEST_F(MvgValueTest, TheRecordSourceCountsWalksAndTellsThePrimary) {
    SqlObjPtr accounts = Queried("Account", {{{"Id", "A1"}, {"Name", "Acme"}, {"Primary Contact Id", "C9"}}});
    COVRecord account;
    ASSERT_EQ(accounts->Home(&account), 0);
    COVSqlObj* contacts = nullptr;
    ASSERT_EQ(accounts->GetMvgSqlObj("Contact", contacts, 0), 0);
    ASSERT_EQ(contacts->ActivateField("Last Name", 0), 0);
    Answer(*contacts, {{{"Id", "C1"}, {"Last Name", "Adams"}},
                       {{"Id", "C9"}, {"Last Name", "Baker"}},
                       {{"Id", "C4"}, {"Last Name", "Clark"}}});
    COVQueryRecordSource* source = accounts->GetRecordSource();
    int32_t count = 0;
    ASSERT_EQ(source->GetMvgRowCount(&account, "Contact", count, *accounts), 0) << FirstMessageText(*accounts);
    EXPECT_EQ(count, 3);

    COVSqlField* field = nullptr;
    ASSERT_EQ(accounts->GetSqlField("Contact Last Name", field), 0);
    std::vector<std::string> seen;
    std::vector<std::string> active;
    ASSERT_EQ(source->WalkMvgRows(&account, *field, 1,
                                  [&](const COVDatum& value, int& stop) -> uint16_t {
                                      std::string text;
                                      value.GetAsString(text);
                                      seen.push_back(text);
                                      std::string read;
                                      accounts->FieldValue(&account, "Contact Last Name", read);
                                      active.push_back(read);
                                      stop = text == "Baker";
                                      return 0;
                                  },
                                  *accounts),
              0);
    EXPECT_EQ(seen, (std::vector<std::string>{"Adams", "Baker"}));
    EXPECT_EQ(active, seen);
    // Afterwards nothing is recorded as active: the primary is read again.
    std::string value;
    ASSERT_EQ(accounts->FieldValue(&account, "Contact Last Name", value), 0);
    EXPECT_EQ(value, "Baker");

    COVBool primary;
    int moved = 0;
    ASSERT_EQ(contacts->PositionById("C9", nullptr, moved, 0), 0);
    ASSERT_EQ(contacts->GetRecordSource()->IsRecordPrimary(nullptr, primary, *contacts), 0);
    EXPECT_TRUE(static_cast<int>(primary));
    ASSERT_EQ(contacts->PositionById("C4", nullptr, moved, 0), 0);
    ASSERT_EQ(contacts->GetRecordSource()->IsRecordPrimary(nullptr, primary, *contacts), 0);
    EXPECT_FALSE(static_cast<int>(primary));
}

}  // namespace
