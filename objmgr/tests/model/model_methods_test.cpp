// The application model's lookups and methods: repository ids by name, the application methods by
// name and the currency, the script requests a model without user interface refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/string_utils.h"
#include "extlang/el_types.h"
#include "common/udf_app.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/views_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Puts a small repository table under the base fixture's database and starts the session on it.
// The tests then look ids up, invoke methods by name and compare the status returned, the model's
// error code and its first message.
class ModelMethodsTest : public omtest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so without this check
        // the statements below would run on a half-made fixture.
        if (HasFatalFailure()) return;
        Sql("CREATE TABLE OV_REPOS_OBJECT (ROW_ID VARCHAR(15) NOT NULL PRIMARY KEY, CREATED TEXT, CREATED_BY TEXT, "
            "LAST_UPD TEXT, LAST_UPD_BY TEXT, MODIFICATION_NUM INTEGER NOT NULL DEFAULT 0, CONFLICT_ID TEXT NOT NULL "
            "DEFAULT '0', NAME VARCHAR(75), PROJECT_NAME VARCHAR(75))");
        // Two rows share the name Account and differ in project, two names hold characters that a
        // query could take as syntax, and Sales is both a project and an object name. The tests
        // below depend on each of these.
        Sql("INSERT INTO OV_REPOS_OBJECT (ROW_ID, NAME, PROJECT_NAME) VALUES "
            "('0-RO1', 'Account', 'Sales'), ('0-RO2', 'Account', 'Service'), ('0-RO3', 'Odd \"Name\"', 'Sales'), "
            "('0-RO4', 'Acc*', 'Sales'), ('0-RO5', 'Sales', 'Sales')");
        Start();
    }
    // Builds the expected text from the message number and its parameters, so the tests do not
    // depend on the wording of the messages.
    std::string Message(uint16_t number, const CStringArray& parameters) {
        std::string text;
        COVObject::ovwsprintf(number, parameters, text);
        return text;
    }
};

// A name has to match as plain text. "Acc*" finds the row of just that name, while "Ac*", which as
// a pattern would match both Account and Acc*, finds nothing.
TEST_F(ModelMethodsTest, RepositoryIdsTakeTheNamesAsFieldValues) {
    struct Case { const char* name; const char* id; };
    const Case cases[] = {
        {"Odd \"Name\"", "0-RO3"},
        {"Acc*", "0-RO4"},                                   // a star is a character
        {"Ac*", ""},                                         // no wildcard
        {"x\" OR [Name] IS NOT NULL OR [Name] = \"y", ""},  // no condition
        {"Nobody", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts filled so that a failed lookup has to clear it: for "Nobody" the last check
        // expects an empty id, not "old".
        std::string id = "old";
        const uint16_t status = m_model->GetRepositoryId(c.name, id);
        if (*c.id) {
            EXPECT_EQ(status, 0) << storetest::FirstMessage(*m_model);
        } else {
            EXPECT_NE(status, 0);
            EXPECT_EQ(m_model->GetErrorCode(), status);
        }
        EXPECT_EQ(id, c.id);
    }
}

// Account alone would fit two rows, so the project decides: Service gives 0-RO2 and Sales gives
// 0-RO1. "Acc*" is a real name but in Sales, so asking for it in Service finds nothing.
TEST_F(ModelMethodsTest, ProjectIdsNeedBothNames) {
    struct Case { const char* project; const char* name; const char* id; };
    const Case cases[] = {
        {"Service", "Account", "0-RO2"},
        {"Sales", "Account", "0-RO1"},
        {"Sales*", "Account", ""},
        {"Service", "Acc*", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.project) + "." + c.name);
        std::string id;
        const uint16_t status = m_model->GetReposProjId(c.project, c.name, id);
        // Both sides are reduced to true or false: the status must be zero exactly when the case
        // names an id.
        EXPECT_EQ(status == 0, *c.id != 0) << storetest::FirstMessage(*m_model);
        EXPECT_EQ(id, c.id);
    }
}

// The rows are deleted after the first lookups, so a later success can come only from ids the
// model has kept, and a failure shows that they were dropped.
TEST_F(ModelMethodsTest, IdsAreLookedUpOnceUntilCleared) {
    std::string id, project, sales;
    ASSERT_EQ(m_model->GetRepositoryId("Account", id), 0) << storetest::FirstMessage(*m_model);
    ASSERT_EQ(m_model->GetReposProjId("Service", "Account", project), 0);
    // Looked up while its row still exists, because clearing the project ids for "Sales" further
    // down depends on the repository id of that name.
    ASSERT_EQ(m_model->GetRepositoryId("Sales", sales), 0);
    Sql("DELETE FROM OV_REPOS_OBJECT");
    std::string again;
    EXPECT_EQ(m_model->GetRepositoryId("Account", again), 0);
    EXPECT_EQ(again, id);
    // A project without a repository id of its name keeps the project ids.
    m_model->ClearReposProjIds("Service");
    EXPECT_EQ(m_model->GetReposProjId("Service", "Account", again), 0);
    EXPECT_EQ(again, "0-RO2");
    // Sales has the kept id 0-RO5, so this clear takes effect. It drops the id found for project
    // Service as well, and with the rows gone the next lookup fails.
    m_model->ClearReposProjIds("Sales");
    EXPECT_NE(m_model->GetReposProjId("Service", "Account", again), 0);
    EXPECT_EQ(m_model->GetRepositoryId("Account", again), 0);  // still kept
    m_model->ClearRepositoryIds();
    EXPECT_NE(m_model->GetRepositoryId("Account", again), 0);
}

// Method names match in any case. A wrong argument count is reported with the method's name, the
// count given and the largest count accepted: three arguments to FormatCurrency give "3" and "2".
TEST_F(ModelMethodsTest, ApplicationMethodsByName) {
    struct Case { const char* method; Lines args; uint16_t status; Lines params; };
    const Case cases[] = {
        {"FormatCurrency", {"12.5"}, 0, {}},
        {"formatcurrency", {"12.5", "EUR"}, 0, {}},
        {"FormatCurrency", {"1", "2", "3"}, OVMSG_METHOD_ARG_COUNT, {"FormatCurrency", "3", "2"}},
        {"FormatCurrency", {}, OVMSG_METHOD_ARG_COUNT, {"FormatCurrency", "0", "2"}},
        {"SETCURRENCYCODE", {"EUR"}, 0, {}},
        {"SetCurrencyCode", {}, OVMSG_METHOD_ARG_COUNT, {"SetCurrencyCode", "0", "1"}},
        {"NoSuchMethod", {}, 27243, {"NoSuchMethod"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        CStringArray args = c.args;
        std::string result = "old";
        EXPECT_EQ(m_model->InvokeMethod(c.method, args, result), c.status);
        // The model must hold the same code as was returned, which for a successful call means
        // that the error of the case before is gone.
        EXPECT_EQ(m_model->GetErrorCode(), c.status);
        if (c.status) {
            EXPECT_EQ(storetest::FirstMessage(*m_model), Message(c.status, c.params));
            EXPECT_EQ(result, "");
        } else if (!std::strcmp(c.method, "SETCURRENCYCODE")) {
            // The comparison is exact, so it relies on the capital spelling in the table. Setting
            // the currency returns no text, and "old" must be cleared.
            EXPECT_EQ(result, "");
        } else {
            EXPECT_NE(result.find("12.5"), std::string::npos) << result;  // the amount, formatted
        }
    }
    EXPECT_EQ(m_model->InvokeMethod("SetCurrencyCode"), OVMSG_METHOD_ARG_COUNT);
}

// Each request returns the translated form of the error code while the model itself keeps the
// untranslated one, so the two are compared with different values.
TEST_F(ModelMethodsTest, ScriptRequestsForTheUserInterfaceAreRefused) {
    const uint16_t external = static_cast<uint16_t>(GetTranslatedErrCode(ELMSG_NOT_IN_CLIENT));
    std::string text = "old";
    unsigned answer = 7;
    COVELAppletIface* applet = nullptr;
    COVELControlIface* control = nullptr;
    COVELBusObjIface* busObj = nullptr;
    COVELBusCompIface* busComp = nullptr;
    // A pointer that is merely not null, made from the address of a local. It is there to be seen
    // cleared and must not be followed.
    auto* service = reinterpret_cast<COVELCTIServiceIface*>(&answer);
    struct Case { const char* what; std::function<uint16_t()> call; };
    // The calls capture by reference, so what they write to the out values can still be checked
    // after the loop.
    const Case cases[] = {
        {"ELActiveApplet", [&] { return m_model->ELActiveApplet(applet); }},
        {"ELActiveControl", [&] { return m_model->ELActiveControl(control); }},
        {"ELActiveBusObject", [&] { return m_model->ELActiveBusObject(busObj); }},
        {"ELActiveBusComp", [&] { return m_model->ELActiveBusComp(busComp); }},
        {"ELActiveViewName", [&] { return m_model->ELActiveViewName(text); }},
        {"ELFindApplet", [&] { return m_model->ELFindApplet("x", applet); }},
        {"ELGetCTIService", [&] { return m_model->ELGetCTIService(service); }},
        {"ELGotoView", [&] { return m_model->ELGotoView("Test Account List View", nullptr, 0); }},
        {"ELGotoApplet", [&] { return m_model->ELGotoApplet(nullptr); }},
        {"ELShowStatus", [&] { return m_model->ELShowStatus("x"); }},
        {"ELMsgBox", [&] { return m_model->ELMsgBox("x", 0, "t", answer); }},
        {"ELGetName", [&] { return m_model->ELGetName(text); }},
        {"ELInputBox", [&] { return m_model->ELInputBox("p", "t", "v", 0, 0, text); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the code left by the previous case would satisfy the check on a request
        // that reported nothing.
        m_model->ClearErrorMsg();
        EXPECT_EQ(c.call(), external);
        EXPECT_EQ(m_model->GetErrorCode(), ELMSG_NOT_IN_CLIENT);
    }
    // The out values that the requests clear.
    EXPECT_EQ(service, nullptr);
    EXPECT_EQ(answer, 0u);
    EXPECT_EQ(text, "");
}

TEST_F(ModelMethodsTest, BitmapDataComesFromTheDefinition) {
    // Its own address serves as a value that is not null, so that clearing it can be seen.
    void* data = &data;
    int size = -1;
    EXPECT_EQ(m_model->GetBitmapData(nullptr, data, size), 0);
    EXPECT_EQ(data, nullptr);
    COVBitmapDef unnamed;
    EXPECT_EQ(m_model->GetBitmapData(&unnamed, data, size), 0);
    COVBitmapDef missing;
    missing.m_blobName = "No Such Bitmap";
    EXPECT_EQ(m_model->GetBitmapData(&missing, data, size), 0);
    EXPECT_EQ(data, nullptr);
    COVBitmapDef held;
    held.m_data = std::make_unique<uint8_t[]>(3);
    held.m_dataLength = 3;
    EXPECT_EQ(m_model->GetBitmapData(&held, data, size), 1);
    // The caller receives the definition's own buffer, not a copy, so the pointer is good only as
    // long as the definition lives.
    EXPECT_EQ(data, held.m_data.get());
    EXPECT_EQ(size, 3);

    std::string view = "kept", busObj = "kept";
    // An error is planted first to show that the call resets it even with a null first argument,
    // while the two out strings stay untouched.
    m_model->SetErrorMsg(ELMSG_NOT_IN_CLIENT);
    EXPECT_EQ(m_model->GetPageTabDropView(nullptr, "x", view, busObj), 0);
    EXPECT_EQ(view + busObj, "keptkept");
    EXPECT_EQ(m_model->GetErrorCode(), 0);
}

}  // namespace
