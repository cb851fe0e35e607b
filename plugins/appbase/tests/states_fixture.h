// The fixture of the tests on the second fixture: the sample with tests/states/states.rdef and its
// rows states.sql added.
#pragma once
#include <string>

#include "plugins/appbase/tests/appbase_fixture.h"

namespace abtest {

class StatesTest : public AppBaseTest {
protected:
    std::string Fixture() const override { return "states"; }
    // The credentials flag the logon gives: set, the physical model refuses hierarchy maintenance.
    virtual int CredentialsFlag() const { return 1; }

    void SetUp() override {
        Prepare();
        if (HasFatalFailure()) return;
        ASSERT_EQ(m_model->Load(m_config.get()), 0) << storetest::FirstMessage(*m_model);
        ASSERT_EQ(m_model->SetupDataSource(), 0) << storetest::FirstMessage(*m_model);
        const int credentials = CredentialsFlag();
        auto logon = [this, credentials](std::string& user, std::string& entered, int, const std::string&,
                                         const std::string&, int& flag, std::string&) {
            user = "ORVDEMO";
            entered = m_secret;
            flag = credentials;
            return 1;
        };
        ASSERT_EQ(m_model->Login(logon, nullptr), 0) << storetest::FirstMessage(*m_model);
    }

    // The number of rows a query on the copy's database counts.
    int Count(const std::string& table, const std::string& where) const {
        const auto rows = Sql("SELECT COUNT(*) FROM " + table + " WHERE " + where);
        return rows.empty() ? -1 : std::stoi(rows.front());
    }
    // The component positioned on the record of that id.
    COVBusComp* OpenOn(const char* busObj, const char* busComp, const std::string& id) {
        COVBusComp* bc = Open(busObj, busComp);
        if (!bc) return nullptr;
        EXPECT_EQ(bc->PositionById(id, 0), 0) << storetest::FirstMessage(*bc);
        bc->ClearErrorMsg();
        return bc;
    }
    static std::string Id(COVBusComp* bc) {
        std::string id;
        EXPECT_EQ(bc->GetIdValue(id), 0) << storetest::FirstMessage(*bc);
        return id;
    }
};

}  // namespace abtest
