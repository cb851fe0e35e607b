// A script's all-records view mode on the application of tests/model/views.rdef: granted only where the
// user may open a view of all records on the component, on a screen of the screen menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "extlang/tests/el_test_util.h"
#include "objmgr/scripting/el_impl.h"
#include "objmgr/tests/views_fixture.h"

namespace {

class ScriptViewModeTest : public omtest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        if (HasFatalFailure()) return;
        m_app = std::make_unique<eltest::TestApplication>();
        ASSERT_NE(eltest::Engine::Start(), nullptr);
    }
    void TearDown() override {
        m_model.reset();
        eltest::Engine::StopAll();
        m_app.reset();
        ViewsTest::TearDown();
    }
    // A new session whose user may open the list views and the views given.
    void NewSession(const std::vector<std::string>& granted) {
        m_model.reset();
        QRXObjMgrDLLExit();
        ASSERT_EQ(QRXObjMgrDLLInit("ENU"), 0);
        Sql("DELETE FROM OV_VIEW_ACCESS");
        std::vector<std::string> views{"Test Account List View", "Test Contact List View"};
        views.insert(views.end(), granted.begin(), granted.end());
        for (size_t i = 0; i < views.size(); ++i)
            Sql("INSERT INTO OV_VIEW_ACCESS (ROW_ID, EMP_ID, VIEW_NAME, LOCAL_ACCESS_FLG) VALUES ('0-SVA" +
                std::to_string(i) + "', '0-EMP1', '" + views[i] + "', 'Y')");
        m_model = std::make_unique<COVModel>();
        Start();
        if (HasFatalFailure()) return;
        ASSERT_EQ(m_model->RestrictViews(), 0) << storetest::FirstMessage(*m_model);
    }

    std::unique_ptr<eltest::TestApplication> m_app;
};

TEST_F(ScriptViewModeTest, AllRecordsOnlyWhereAViewOfAllIsGranted) {
    struct Case {
        const char* what;
        const char* granted;  // besides the list views
        uint16_t status;      // external; refused: the component's mode is kept
    };
    const Case cases[] = {
        {"granted on a screen of the menu", "All Accounts View", 0},
        {"no view of all records", "", 4100},
        {"granted for another component", "All Contacts View", 4100},
        {"granted on a screen off the menu", "Hidden Accounts View", 4100},
        {"granted on no screen", "Orphan Accounts View", 4100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewSession(*c.granted ? std::vector<std::string>{c.granted} : std::vector<std::string>{});
        if (HasFatalFailure()) return;
        COVBusObj* bo = BusObj("Account");
        ASSERT_TRUE(bo);
        COVBusComp* bc = BusComp(bo, "Account");
        ASSERT_TRUE(bc);
        const int before = bc->GetViewMode();
        ASSERT_NE(before, 3);
        auto* peer = new COVELBusCompImpl(bc);
        EXPECT_EQ(peer->SetViewMode(3), c.status) << storetest::FirstMessage(*peer);
        EXPECT_EQ(peer->GetErrorCode(), c.status ? ELMSG_BAD_VIEW_MODE : 0);
        EXPECT_EQ(bc->GetViewMode(), c.status ? before : 3);
        bo->Release();  // the component goes, and its peer with it
    }
}

}  // namespace
