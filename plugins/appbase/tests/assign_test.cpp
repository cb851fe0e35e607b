// The assignment request: the service by the docked state, the calls made on it, the result, and
// the results component searched for the request and located on the assignee.
#include <gtest/gtest.h>

#include <string>

#include "datamgr/model/product_config.h"
#include "objmgr/model/service.h"
#include "plugins/appbase/tests/appbase_fixture.h"

namespace {

using abtest::AppBaseTest;
using omtest::Rows;
using omtest::Value;

class AssignTest : public AppBaseTest {
protected:
    // The stand-in service of that name, its answers set.
    COVService* Service(const char* name, const std::string& submitted, const std::string& requestId) {
        COVService* service = nullptr;
        EXPECT_EQ(m_model->GetService(name, service), 0) << storetest::FirstMessage(*m_model);
        if (!service) return nullptr;
        for (const auto& [method, answer] : {std::pair<std::string, std::string>{"SubmitSynch", submitted},
                                             {"SubmitAsynch", submitted}, {"GetReqId", requestId}}) {
            CStringArray args{method, answer};
            std::string unused;
            EXPECT_EQ(service->InvokeMethod("TestAnswer", args, unused), 0);
        }
        return service;
    }
    static std::string Calls(COVService* service) {
        CStringArray none;
        std::string log;
        EXPECT_EQ(service->InvokeMethod("TestLog", none, log), 0);
        return log;
    }
};

TEST_F(AssignTest, ADockedClientAsksSynchronouslyAndLocatesTheAssignee) {
    m_config->m_bDocked = 1;
    COVService* service = Service("COVSrvrReqSyncService", "E:1-EMPB\nto the crane team", "RQ-7");
    ASSERT_TRUE(service);
    COVBusComp* task = UnderProject("AB Task", "0-ABP1", "1-ABT2");
    ASSERT_TRUE(task->CanInvokeMethod("Assign"));
    EXPECT_EQ(Invoke(task, "Assign"), "E:to the crane team");
    EXPECT_EQ(Calls(service),
              "SetAction(AsgnSrvr,Mode=Match,ObjName=AB Task Routing,ObjRowId=1-ABT2) of AB Task\n"
              "SetReqDeletion(0,NoReq) of AB Task\n"
              "SubmitSynch() of AB Task\n"
              "GetReqId() of AB Task");
    COVBusComp* results = nullptr;
    ASSERT_TRUE(task->GetBusObj()->IsBusCompLoaded("Assignment Results (Employee)", results));
    EXPECT_EQ(Value(results, "Employee Id"), "1-EMPB");
    EXPECT_EQ(Rows(results, "Request Id"), (std::vector<std::string>{"RQ-7", "RQ-7"}));
}

TEST_F(AssignTest, AConnectedClientSubmitsAsynchronously) {
    m_config->m_bDocked = 0;
    COVService* service = Service("COVSrvrReqAsyncService", "queued", "");
    ASSERT_TRUE(service);
    COVBusComp* task = UnderProject("AB Task", "0-ABP1", "1-ABT2");
    EXPECT_EQ(Invoke(task, "Assign"), "X");
    EXPECT_EQ(Calls(service),
              "SetAction(AsgnSrvr,Mode=MatchAssign,ObjName=AB Task Routing,ObjRowId=1-ABT2) of AB Task\n"
              "SetReqDeletion(0,ASAP) of AB Task\n"
              "SubmitAsynch() of AB Task");
}

// What the synchronous answer and the request id lead to: the results component by the answer's
// first letter, the request id searched as it is, the assignee located only when the answer's
// first newline lies past index 2.
TEST_F(AssignTest, TheAnswerChoosesTheResultsAndTheAssigneeRecord) {
    struct Case {
        const char* submitted;
        const char* requestId;
        const char* result;
        const char* busComp;
        const char* field;
        const char* current;
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {"P:0-POS3\nby position", "RQ-8", "P:by position", "Assignment Results (Position)", "Position Id", "0-POS3",
         {"RQ-8"}},
        {"E:\nnone", "RQ-7", "E:\nnone", "Assignment Results (Employee)", "Employee Id", "1-EMPA", {"RQ-7", "RQ-7"}},
        // A wildcard in the request id is a character of the id.
        {"E:1-EMPC\nfound", "RQ-*", "E:found", "Assignment Results (Employee)", "Employee Id", "1-EMPC", {"RQ-*"}},
        // So is a quote: the id is quoted, never pasted into the search.
        {"E:1-EMPD\nquoted", "RQ-\"9", "E:quoted", "Assignment Results (Employee)", "Employee Id", "1-EMPD", {"RQ-\"9"}},
    };
    m_config->m_bDocked = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.submitted);
        ASSERT_TRUE(Service("COVSrvrReqSyncService", c.submitted, c.requestId));
        COVBusComp* task = UnderProject("AB Task", "0-ABP1", "1-ABT2");
        EXPECT_EQ(Invoke(task, "Assign"), c.result);
        COVBusComp* results = nullptr;
        ASSERT_TRUE(task->GetBusObj()->IsBusCompLoaded(c.busComp, results));
        EXPECT_EQ(Value(results, c.field), c.current);
        EXPECT_EQ(Rows(results, "Request Id"), c.requests);
    }
}

TEST_F(AssignTest, AComponentWithoutAssignmentObjectDoesNotAssign) {
    m_config->m_bDocked = 1;
    COVService* service = Service("COVSrvrReqSyncService", "E:1-EMPB\nx", "RQ-7");
    COVBusComp* seed = Open("AB Seed", "AB Seed");
    EXPECT_FALSE(seed->CanInvokeMethod("Assign"));
    EXPECT_EQ(Invoke(seed, "Assign"), "");
    EXPECT_EQ(Calls(service), "");
}

}  // namespace
