// Methods by name of the base and the refreshes derived components call: what each answers where
// it cannot run, a record read again from the database, a field without a multi-value group
// refused with the library's own text.
#include <gtest/gtest.h>

#include <string>

#include "plugins/appbase/appbase_messages.h"
#include "plugins/appbase/tests/appbase_fixture.h"

namespace {

using abtest::AppBaseTest;
using omtest::Value;

class MethodsTest : public AppBaseTest {};

TEST_F(MethodsTest, EachMethodCanBeInvokedWhereItsPropertiesAllowIt) {
    COVBusComp* task = UnderProject("AB Task", "0-ABP1", "1-ABT2");
    COVBusComp* seed = Open("AB Seed", "AB Seed");
    struct Case {
        const char* method;
        bool task;
        bool seed;
    };
    const Case cases[] = {
        {"Assign", true, false},        {"Revise", true, false},         {"Sequence", true, false},
        {"RefreshRecord", true, true},  {"Hello", true, true},           {"DoDeDuplicate", true, true},
        {"SetInsertFirstLast", true, true}, {"UpdateCurrencyAll", true, true}, {"refreshrecord", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(task->CanInvokeMethod(c.method) != 0, c.task);
        EXPECT_EQ(seed->CanInvokeMethod(c.method) != 0, c.seed);
    }
    // Arming de-duplication answers 0; choosing a duplicate before any comparison is refused
    // with 65535. Neither changes the record.
    EXPECT_EQ(Invoke(task, "Hello"), "");
    EXPECT_EQ(Invoke(task, "DoDeDuplicate", {"1-ABT2"}), "status 65535");
    EXPECT_FALSE(task->IsCommitPending());
}

// With another number of arguments than it takes, a method does nothing and answers 0.
TEST_F(MethodsTest, AMethodGivenTheWrongNumberOfArgumentsDoesNothing) {
    COVBusComp* task = UnderProject("AB Task", "0-ABP1", "1-ABT2");
    ASSERT_TRUE(task);
    struct Case {
        const char* method;
        CStringArray args;
    };
    const Case cases[] = {
        {"DoDeDuplicate", {}},
        {"DoDeDuplicate", {"1-ABT2", "1-ABT3"}},
        {"UpdateCurrencyAll", {"Currency Code"}},
        {"UpdateCurrencyAll", {"Currency Code", "EUR", "GBP", "USD"}},
    };
    EXPECT_EQ(Invoke(task, "Hello"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " with " + std::to_string(c.args.size()));
        std::string result;
        CStringArray args = c.args;
        EXPECT_EQ(task->InvokeMethod(c.method, args, result), 0) << storetest::FirstMessage(*task);
        EXPECT_FALSE(task->IsCommitPending());
        EXPECT_EQ(Value(task, "Id"), "1-ABT2");
    }
}

TEST_F(MethodsTest, RefreshRecordReadsTheRecordAgain) {
    COVBusComp* task = UnderProject("AB Task", "0-ABP1", "1-ABT2");
    Sql("UPDATE OV_AB_TASK SET NOTE = 'Changed meanwhile' WHERE ROW_ID = '1-ABT2'");
    EXPECT_EQ(Value(task, "Note"), "Weekly");
    EXPECT_EQ(Invoke(task, "RefreshRecord"), "");
    EXPECT_EQ(Value(task, "Note"), "Changed meanwhile");
}

TEST_F(MethodsTest, AFieldWithoutAGroupIsRefusedWithTheLibrarysText) {
    COVBusComp* task = UnderProject("AB Task", "0-ABP1", "1-ABT2");
    COVBCBase* base = Base(task);
    ASSERT_TRUE(base);
    EXPECT_EQ(base->UpdateMvgField("Name"), OVMSG_APP_NO_MVG);
    EXPECT_EQ(storetest::FirstMessage(*task), "The field Name has no multi-value group.");
}

// A component the business object holds is queried again; one it does not hold is not made.
TEST_F(MethodsTest, UpdateBusCompRefreshesOnlyALoadedComponent) {
    COVBusComp* task = UnderProject("AB Task", "0-ABP1", "1-ABT2");
    COVBCBase* base = Base(task);
    ASSERT_TRUE(base);
    COVBusComp* loaded = nullptr;
    base->UpdateBusComp("AB Step");
    EXPECT_FALSE(task->GetBusObj()->IsBusCompLoaded("AB Step", loaded));
    COVBusComp* project = nullptr;
    ASSERT_TRUE(task->GetBusObj()->IsBusCompLoaded("AB Project", project));
    Sql("UPDATE OV_AB_PROJECT SET NAME = 'Harbour Works II' WHERE ROW_ID = '0-ABP1'");
    base->UpdateBusComp("AB Project");
    EXPECT_EQ(Value(project, "Name"), "Harbour Works II");
    EXPECT_EQ(Value(project, "Id"), "0-ABP1");
}

}  // namespace
