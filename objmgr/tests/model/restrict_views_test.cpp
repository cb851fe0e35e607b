// The views a user may open, on the sample's database with the application of tests/model/views.rdef: the
// grants of "View Access For User", the screen menu, docking, and all records only where a view
// of all records is granted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datamgr/model/data_source.h"
#include "objmgr/busobj/bookmark.h"
#include "objmgr/tests/views_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Begins with an empty grant table and leaves it to the tests to add rows, start the session and
// call RestrictViews, in that order. The helpers write grants, renew the session and list the
// views that open.
class RestrictViewsTest : public omtest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // A fatal failure in the base SetUp ends only that function, so it is checked before the
        // database is used.
        if (HasFatalFailure()) return;
        Sql("DELETE FROM OV_VIEW_ACCESS");
    }
    // A row of "View Access For User".
    void Grant(const std::string& view, const char* local = "Y", const char* script = "",
               const char* employee = "0-EMP1") {
        // The counter makes the row ids unique, from 0-TVA1 upwards. It is not reset when
        // NewSession empties the table.
        const std::string id = "0-TVA" + std::to_string(++m_rows);
        // An empty script is stored as NULL, so the row has no call script at all.
        const std::string quorix = *script ? "'" + std::string(script) + "'" : "NULL";
        Sql("INSERT INTO OV_VIEW_ACCESS (ROW_ID, EMP_ID, VIEW_NAME, LOCAL_ACCESS_FLG, QUORIX_ID) VALUES ('" + id +
            "', '" + employee + "', '" + view + "', '" + local + "', " + quorix + ")");
    }
    // A new session whose user is granted the two list views and the given views.
    void NewSession(const Lines& granted) {
        // The old model is released before the library shuts down. The grants are written before
        // the new model exists, so RestrictViews at the end finds the complete table.
        m_model.reset();
        QRXObjMgrDLLExit();
        ASSERT_EQ(QRXObjMgrDLLInit("ENU"), 0);
        Sql("DELETE FROM OV_VIEW_ACCESS");
        for (const char* view : {"Test Account List View", "Test Contact List View"}) Grant(view);
        for (const std::string& view : granted) Grant(view);
        m_model = std::make_unique<COVModel>();
        Start();
        // A fatal failure inside Start returns only from Start. Callers of this function repeat
        // the check for the same reason.
        if (HasFatalFailure()) return;
        ASSERT_EQ(m_model->RestrictViews(), 0) << storetest::FirstMessage(*m_model);
    }
    Lines Accessible() {
        Lines views;
        std::string view;
        size_t position = 0;
        // The first call passes 1 to begin and later calls pass 0 to go on, with the position
        // carrying the place between them. A return of 0 ends the list.
        for (int first = 1; m_model->EnumAccessibleViews(first, view, position); first = 0) views.push_back(view);
        return views;
    }

    int m_rows = 0;
};

// Each row but two fails for a reason of its own: no local access, a screen off the menu, no
// screen, or another employee. What remains are the two list views, one of them granted with a
// small "y".
TEST_F(RestrictViewsTest, OnlyGrantedViewsOfTheScreenMenuOpen) {
    Grant("Test Account List View");
    Grant("All Accounts View", "N", "0-QRX1");  // local access only, and the session is connected
    Grant("Hidden Accounts View");               // on a screen off the screen menu
    Grant("Orphan Accounts View", "Y", "0-QRX2");  // on no screen
    Grant("All Contacts View", "Y", "", "0-EMP9");  // another employee's
    Grant("Test Contact List View", "y");
    Start();
    ASSERT_EQ(m_model->RestrictViews(), 0) << storetest::FirstMessage(*m_model);
    struct Case { const char* view; int accessible; };
    const Case cases[] = {
        {"Test Account List View", 1}, {"All Accounts View", 0},    {"Hidden Accounts View", 0},
        {"Orphan Accounts View", 0},   {"All Contacts View", 0},    {"Test Contact List View", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        EXPECT_EQ(m_model->IsViewAccessible(c.view), c.accessible);
    }
    EXPECT_EQ(Accessible(), Lines({"Test Account List View", "Test Contact List View"}));
    CStringArray views;
    EXPECT_EQ(m_model->GetAccessibleViews("Test Accounts Screen", views), 1);
    EXPECT_EQ(views, Lines({"Test Account List View"}));
    // A screen whose views do not open and a screen that does not exist give the same answer, 0.
    EXPECT_EQ(m_model->GetAccessibleViews("Test Hidden Screen", views), 0);
    EXPECT_EQ(m_model->GetAccessibleViews("No Such Screen", views), 0);
    // The view of all accounts was refused for its local flag, so the screen has no open view of
    // all records.
    EXPECT_EQ(m_model->HasAllViewAccessible("Test Accounts Screen", "Account"), 0);

    // A row's call script is kept even when its view does not open; a skipped row has none.
    std::string script;
    EXPECT_EQ(m_model->GetViewQuorix("Orphan Accounts View", script), 1);
    EXPECT_EQ(script, "0-QRX2");
    // This row names 0-QRX1 but was skipped for its local flag, so its script is not found either.
    EXPECT_EQ(m_model->GetViewQuorix("All Accounts View", script), 0);
    EXPECT_EQ(m_model->GetViewQuorix("", script), 0);
    std::string view;
    size_t position = 0;
    // Exactly one script is listed, that of the orphan view, and the following call ends the list.
    ASSERT_EQ(m_model->EnumViewQuorixs(1, view, script, position), 1);
    EXPECT_EQ(view + "=" + script, "Orphan Accounts View=0-QRX2");
    EXPECT_EQ(m_model->EnumViewQuorixs(0, view, script, position), 0);

    // None after DisConnect, until RestrictViews runs again.
    EXPECT_EQ(m_model->DisConnect(), 0);
    EXPECT_EQ(m_model->IsViewAccessible("Test Account List View"), 0);
    EXPECT_EQ(Accessible(), Lines());
}

// The same "N" that keeps a view closed in a connected session has no effect once the data source
// is marked as docked.
TEST_F(RestrictViewsTest, ADockedDatabaseIgnoresLocalAccess) {
    Grant("All Accounts View", "N");
    Start();
    COVDataSource* source = nullptr;
    ASSERT_EQ(m_model->GetDataSource("", source), 0);
    // The mark is set after the start and taken back right after RestrictViews. The view stays
    // open below, so the decision was made during that call.
    source->m_bDocked = 1;
    EXPECT_EQ(m_model->RestrictViews(), 0) << storetest::FirstMessage(*m_model);
    source->m_bDocked = 0;
    EXPECT_EQ(m_model->IsViewAccessible("All Accounts View"), 1);
    // The granted view counts for its own screen and its own component together. Account on the
    // contacts screen and Contact on the accounts screen both give 0.
    struct Case { const char* screen; const char* busComp; int all; };
    const Case cases[] = {
        {"Test Accounts Screen", "Account", 1},
        {"Test Accounts Screen", "Contact", 0},
        {"Test Contacts Screen", "Account", 0},
        {"Test Hidden Screen", "Account", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.busComp);
        EXPECT_EQ(m_model->HasAllViewAccessible(c.screen, c.busComp), c.all);
    }
}

// Checks the mode a component ends up with after a bookmark asks for all records, both when a view
// is opened with it and when it is applied straight to a business object.
TEST_F(RestrictViewsTest, ABookmarkShowsAllRecordsOnlyWhereAViewOfAllIsGranted) {
    struct Case {
        const char* what;
        const char* granted;   // besides the list views
        const char* view;      // empty: outside a view
        const char* busObj;
        int viewMode;          // the component bookmark's
        int ignoreContext;
        int mode;              // the component's afterwards
    };
    // Asking for mode 3, or ignoring the context, ends in 3 with a fitting grant and in 0 without
    // one, even where the bookmark itself says 4. In a view the grant must be on that view's
    // screen, while outside a view a screen of the menu will do. Mode 1 needs no grant and stays.
    const Case cases[] = {
        {"mode 3 without a grant", "", "Test Account List View", "Account", 3, 0, 0},
        {"ignoring the context without a grant", "", "Test Account List View", "Account", 4, 1, 0},
        {"mode 3 granted on the view's screen", "All Accounts View", "Test Account List View", "Account", 3, 0, 3},
        {"ignoring the context, granted", "All Accounts View", "Test Account List View", "Account", 4, 1, 3},
        {"granted for another component", "All Contacts View", "Test Account List View", "Account", 3, 0, 0},
        {"granted on a screen off the menu", "Hidden Accounts View", "Test Account List View", "Account", 3, 0, 0},
        {"outside a view, granted on a screen", "All Accounts View", "", "Account", 3, 0, 3},
        {"outside a view, ignoring the context", "All Contacts View", "", "Contact", 4, 1, 3},
        {"outside a view without a grant", "", "", "Account", 3, 0, 0},
        {"a bookmark of the manager's mode stays", "", "Test Account List View", "Account", 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty grant becomes an empty list, since a list holding one empty name would write a
        // row for a view without a name.
        NewSession(*c.granted ? Lines{c.granted} : Lines{});
        if (HasFatalFailure()) return;
        COVBOBookmark bookmark;
        bookmark.m_bIgnoreContext = c.ignoreContext;
        auto component = std::make_unique<COVBCBookmark>();
        component->m_strBusCompName = c.busObj;
        component->m_nViewMode = c.viewMode;
        bookmark.m_arrBCBookmarks.push_back(std::move(component));
        COVBusObj* bo = nullptr;
        if (*c.view) {
            CStringArray names;
            // Opening takes two steps: this call supplies the business object and its component
            // names, and EndSetupView then applies the bookmark.
            ASSERT_EQ(m_model->BeginSetupView(c.view, bo, names, 1, 0), 0) << storetest::FirstMessage(*m_model);
            EXPECT_EQ(names, Lines({"Account"}));
            CStringArray queries;
            std::string current;
            int hasList = 0;
            ASSERT_EQ(m_model->EndSetupView(bo, c.view, &bookmark, nullptr, "", "", "", 4, 0, nullptr, queries, current,
                                            hasList),
                      0)
                << storetest::FirstMessage(*m_model);
        } else {
            bo = BusObj(c.busObj);
            ASSERT_TRUE(bo);
            ASSERT_EQ(bo->GotoBookmark(&bookmark), 0) << storetest::FirstMessage(*bo);
        }
        // Fetched after the bookmark has been applied, so the mode read below is the one the
        // bookmark left.
        COVBusComp* bc = BusComp(bo, c.busObj);
        ASSERT_TRUE(bc);
        EXPECT_EQ(bc->GetViewMode(), c.mode);
        // The component is released before the object it came from, and both before the next round
        // tears the model down.
        bc->Release();
        bo->Release();
    }
}

// The call succeeds with or without a grant, and only the mode differs: 3 when the view of all
// accounts is granted, else 0.
TEST_F(RestrictViewsTest, ADrillDownByIdShowsAllRecordsOnlyWithAGrant) {
    struct Case { const char* granted; int mode; };
    const Case cases[] = {
        {"", 0},
        {"All Accounts View", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.granted);
        NewSession(*c.granted ? Lines{c.granted} : Lines{});
        if (HasFatalFailure()) return;
        COVBusObj* bo = BusObj("Account");
        COVBusComp* bc = BusComp(bo, "Account");
        ASSERT_TRUE(bc);
        EXPECT_EQ(bc->SetDDownByIdViewMode("Test Account List View", "Account"), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->GetViewMode(), c.mode);
        bc->Release();
        bo->Release();
    }
}

// Opens a view on one record by component, field and value, then reads fields from the component
// without activating them here.
TEST_F(RestrictViewsTest, OpeningAViewActivatesItsAppletsFields) {
    NewSession({});
    if (HasFatalFailure()) return;
    COVBusObj* bo = nullptr;
    CStringArray names;
    ASSERT_EQ(m_model->BeginSetupView("Test Account List View", bo, names, 1, 0), 0)
        << storetest::FirstMessage(*m_model);
    ASSERT_TRUE(bo);
    EXPECT_EQ(names, Lines({"Account"}));  // two applets, one component
    CStringArray queries;
    std::string current;
    int hasList = 0;
    // The cast gives the null pointer a type, so that the call is resolved to the form taking a
    // business object bookmark.
    ASSERT_EQ(m_model->EndSetupView(bo, "Test Account List View", static_cast<COVBOBookmark*>(nullptr), nullptr,
                                    "Account", "Name", "Harbour Supplies", 4, 0, nullptr, queries, current, hasList),
              0)
        << storetest::FirstMessage(*m_model);
    COVBusComp* bc = BusComp(bo, "Account");
    ASSERT_TRUE(bc);
    std::string name;
    EXPECT_EQ(bc->FieldValue("Name", name), 0);
    EXPECT_EQ(name, "Harbour Supplies");
    std::string phone;
    // Nothing in this test asks for the phone field, so reading it works only because opening the
    // view activated the fields its applets show.
    EXPECT_EQ(bc->FieldValue("Main Phone", phone), 0) << storetest::FirstMessage(*bc);  // the list's column
    EXPECT_EQ(phone, "+351 21 000 0101");
    // A view that is not there.
    COVBusObj* none = nullptr;
    EXPECT_NE(m_model->BeginSetupView("No Such View", none, 1, 0), 0);
    // A failed opening must hand out no object, so there is nothing here to release.
    EXPECT_EQ(none, nullptr);
    bc->Release();
    bo->Release();
}

}  // namespace
