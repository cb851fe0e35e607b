// Values of multi-value fields read through the group's child object on the recording
// connector: the primary row's value, the first row when the primary is missing (repaired only
// where the object may write), a recorded active row, and the group operations of the record
// source.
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
#include "datamgr/tests/scripted_session_test_util.h"
#include "datamgr/tests/sql_obj_test_util.h"

namespace {

using sqlobjtest::SqlObjPtr;

class MvgValueTest : public sqlobjtest::ScriptedSessionTest {
protected:
    MvgValueTest() : ScriptedSessionTest("deletes") {}
};

// A missing primary is repaired (the first row becomes the primary and is written) only where
// the object may write: never in a read-only session or for a component without updates.
TEST_F(MvgValueTest, TheValueIsThePrimarysAndAMissingPrimaryIsRepairedOnlyWhereWritable) {
    enum Mode { kWritable, kReadOnlySession, kNoUpdate };
    struct Case {
        const char* primaryId;
        Mode mode;
        const char* value;
        int missing;
        const char* primaryAfter;
    } cases[] = {
        {"C9", kWritable, "Baker", 0, "C9"},  // the primary row
        {"C7", kReadOnlySession, "Adams", 1, "C7"},
        {"C7", kNoUpdate, "Adams", 1, "C7"},
        {"", kReadOnlySession, "Adams", 1, ""},
        {"C7", kWritable, "Adams", 0, "C1"},  // repaired: the first row is the primary
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.primaryId) + " mode " + std::to_string(c.mode));
        if (&c != cases) {  // a fresh script: the connector answers a text with its first rows
            TearDown();
            SetUp();
        }
        Def("Account").m_bNoUpdate = c.mode == kNoUpdate;
        SqlObjPtr accounts = Queried(
            "Account", {{{"Id", "A1"}, {"Mod Id", "1"}, {"Name", "Acme"}, {"Primary Contact Id", c.primaryId}}});
        accounts->m_bReadOnlySession = c.mode == kReadOnlySession;
        COVRecord account;
        ASSERT_EQ(accounts->Home(&account), 0);
        COVSqlObj* contacts = nullptr;
        ASSERT_EQ(accounts->GetMvgSqlObj("Contact", contacts, 0), 0);
        ASSERT_EQ(contacts->ActivateField("Last Name", 0), 0);
        Answer(*contacts, {{{"Id", "C1"}, {"Last Name", "Adams"}}, {{"Id", "C9"}, {"Last Name", "Baker"}}});
        std::string value;
        ASSERT_EQ(accounts->FieldValue(&account, "Contact Last Name", value), 0) << FirstMessageText(*accounts);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(accounts->m_bMvgPrimaryMissing, c.missing);
        std::string primary;
        accounts->GetRecordValue(&account, "Primary Contact Id", primary, 1);
        EXPECT_EQ(primary, c.primaryAfter);
        EXPECT_EQ(accounts->m_nWriteState, 0);
        bool wrote = false;
        for (const std::string& call : Script().TakeCalls()) wrote = wrote || call.find("UPDATE") != std::string::npos;
        EXPECT_EQ(wrote, std::string(c.primaryAfter) != c.primaryId);

        // A recorded active row is read instead of the primary.
        ASSERT_EQ(accounts->SetMvgActive(&account, "Contact", "C1"), 0);
        ASSERT_EQ(accounts->FieldValue(&account, "Contact Last Name", value), 0);
        EXPECT_EQ(value, "Adams");
        Def("Account").m_bNoUpdate = 0;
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
