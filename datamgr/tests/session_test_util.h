// Helpers of the session services' tests: a session on the recording connector whose repository
// is the session_services fixture (lists of values, currencies, rates, phone formats), and the
// statements its business components run, found by the table they read.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/locale.h"
#include "datamgr/model/bc_reader.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/tests/engine_test_util.h"

namespace sessiontest {

using Rows = std::vector<RecConnScript::Row>;

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        COVDataMgrState::SetSystemPreferenceReader(
            [](COVModelPhysDef*, const COVDataMgrState::SystemPreferenceRow&, COVObjectBase*&) -> uint16_t {
                return 0;
            });
        m_session = std::make_unique<enginetest::Session>("TableOwner = ORV\n", "session_services");
        COVSqlBCDef::SetDataSourceFinder(
            [this](const std::string&) -> const COVDataSource* { return &m_session->DataSource(); });
    }
    void TearDown() override {
        COVSqlBCDef::SetDataSourceFinder(nullptr);
        m_session.reset();
        COVDataMgrState::SetSystemPreferenceReader(nullptr);
    }

    RecConnScript& Script() { return m_session->Script(); }
    COVModelPhysDef& Model() { return m_session->Model(); }
    COVDataMgrState& State() { return *COVDataMgrState::GetState(); }

    // The statements prepared since the last take (the calls are forgotten).
    std::vector<std::string> Prepared() {
        std::vector<std::string> out;
        for (const std::string& call : Script().TakeCalls())
            if (call.rfind("prepare ", 0) == 0) out.push_back(call.substr(8));
        return out;
    }

    std::unique_ptr<enginetest::Session> m_session;
};

}  // namespace sessiontest

namespace sessiontest {

// The statement an SQL object of def runs with that search and sort, from a scratch object that
// builds it without running it.
inline std::string StatementOf(enginetest::Session& session, COVSqlBCDef& def, const CStringArray& fields,
                               const std::string& search, const std::string& sort) {
    COVSqlObj* obj = session.NewSqlObj(def);
    if (!obj) return {};
    obj->DeactivateFields(0);
    for (const std::string& field : fields) obj->ActivateField(field, 0);
    if (!search.empty()) {
        EXPECT_EQ(obj->SetSearchSpec(search), 0);
    }
    if (!sort.empty()) {
        EXPECT_EQ(obj->SetSortSpec(sort, 1, 0), 0);
    }
    EXPECT_EQ(obj->Execute(1, 0, 0), 0);
    std::string sql = obj->GetSqlText();
    obj->Release();
    session.Script().TakeCalls();
    return sql;
}

// The search text of terms, which the quoting helper takes.
inline std::string SearchText(const std::vector<OVSearchTerm>& terms) {
    std::string text;
    EXPECT_TRUE(OVSearchText(terms, text));
    return text;
}

// A row of a table business component: the seven system columns (each row its own id), then the
// values.
inline RecConnScript::Row TableRow(const CStringArray& values) {
    static int next = 0;
    RecConnScript::Row row = {"1-R" + std::to_string(++next), "0", "U", "U", "", "", "0"};
    row.insert(row.end(), values.begin(), values.end());
    return row;
}

}  // namespace sessiontest
