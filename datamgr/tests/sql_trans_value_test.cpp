// Translated field values read through a record: the value shown for the stored code is kept in
// the record until the session's list-of-values language differs from the record's.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/tests/test_messages.h"
#include "datamgr/sql/query_eval.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/tests/engine_test_util.h"
#include "datamgr/tests/scripted_session_test_util.h"
#include "datamgr/tests/sql_obj_test_util.h"

namespace {

using sqlobjtest::SqlObjPtr;

class TransValueTest : public sqlobjtest::ScriptedSessionTest {
protected:
    TransValueTest() : ScriptedSessionTest("writes") {}
    void TearDown() override {
        COVSqlObj::SetSessionValueReader(nullptr);
        ScriptedSessionTest::TearDown();
    }
};

TEST_F(TransValueTest, ANewListLanguageClearsTheRecordsTranslatedValues) {
    auto def = enginetest::TranslatedLead();
    // The value shown for the code (here made from it without a look-up).
    COVSqlFieldDef* shown = def->AddField("Priority.TransValCalc", "", DTYPE_TEXT, 1, 0, 1, "W_LEAD", "");
    ASSERT_TRUE(shown);
    shown->m_bCalculated = 1;
    shown->m_calcExpr = "[Priority.TransCode] + ' shown'";
    SqlObjPtr obj(m_session->NewSqlObj(*def));
    std::string language = "ENU";
    COVSqlObj::SetSessionValueReader([&](COVModelPhysDef*, int which, std::string& text) {
        if (which != COVQueryRecordSource::kLovLanguage) return 0;
        text = language;
        return 1;
    });
    Answer(*obj, {{{"Id", "1-L"}, {"Subject", "Roof"}, {"Priority.TransCode", "2-HIGH"}}});
    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
    COVRecord record;
    ASSERT_EQ(obj->Home(&record), 0);
    auto read = [&] {
        std::string value;
        EXPECT_EQ(obj->FieldValue(&record, "Priority", value), 0) << FirstMessageText(*obj);
        return value;
    };
    EXPECT_EQ(read(), "2-HIGH shown");
    EXPECT_EQ(record.m_strValueLanguage, "ENU");
    // The value is kept in the record's slot of the shown value.
    COVSqlField* shownField = nullptr;
    ASSERT_EQ(obj->GetSqlField("Priority.TransValCalc", shownField), 0);
    const std::string kept = "kept";
    record.SetFieldData(shownField->m_nSlot, &kept);
    EXPECT_EQ(read(), "kept");
    language = "FRA";
    EXPECT_EQ(read(), "2-HIGH shown");
    EXPECT_EQ(record.m_strValueLanguage, "FRA");
}

}  // namespace
