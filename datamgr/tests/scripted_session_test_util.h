// A session on the recording connector over one fixture repository, for tests of the SQL
// object's writes, deletes and groups: the test locale, no system preferences, the session's data
// source for every definition, and queries answered by rows given as field to value.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/tests/test_messages.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/query_eval_test_util.h"
#include "datamgr/tests/sql_obj_test_util.h"

namespace sqlobjtest {

class ScriptedSessionTest : public ::testing::Test {
protected:
    explicit ScriptedSessionTest(std::string fixture) : m_fixture(std::move(fixture)) {}

    void SetUp() override {
        COVDataMgrState::SetSystemPreferenceReader(
            [](COVModelPhysDef*, const COVDataMgrState::SystemPreferenceRow&, COVObjectBase*&) -> uint16_t { return 0; });
        m_session = std::make_unique<enginetest::Session>("TableOwner = ORV\n", m_fixture);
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
    // An executed object of the business component whose query answers rows.
    SqlObjPtr Queried(const std::string& name, const std::vector<std::map<std::string, std::string>>& rows) {
        SqlObjPtr obj(m_session->NewSqlObj(Def(name)));
        Answer(*obj, rows);
        EXPECT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
        return obj;
    }

    std::string m_fixture;
    std::unique_ptr<enginetest::Session> m_session;
    COVTestLocale m_locale;
};

}  // namespace sqlobjtest
