// The session on its own thread (the thread of outside/dockui/session.cpp), driven from its
// sources with scripts written per test.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "outside/dockui/session.h"
#include "platform/core/tests/test_folder.h"

namespace {

// The callback's posts, drained by the test as the client's window drains its messages.
struct PostQueue {
    // Guards posts, which the session's thread fills and the test thread empties.
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::thread::id> posts;
    // The context is the queue given to NewSession. The id of the calling thread is kept, so a
    // test can tell which thread made the call.
    static void Post(void* context) {
        auto* q = static_cast<PostQueue*>(context);
        {
            std::lock_guard lock(q->mutex);
            q->posts.push_back(std::this_thread::get_id());
        }
        // The inner block has already released the mutex, so a woken waiter does not block on it
        // at once.
        q->posted.notify_one();
    }
};

struct SessionFixture : ::testing::Test {
    PostQueue queue;
    DCKDockUI* session = nullptr;
    std::string folder;

    // The temporary stream closes at the end of its statement, so the script is on disk before
    // LoadScript reads it.
    void Open(const std::string& script) {
        folder = ov::test::FreshTestFolder();
        std::ofstream(folder + "/dockui.ini") << script;
        session = dockui::NewSession(dockui::LoadScript(folder), &PostQueue::Post, &queue);
    }
    // Runs before the fixture's members are destroyed: the callback writes to queue, so the
    // session's thread has to be gone first.
    void TearDown() override {
        if (session) dockui::DeleteSession(session);
    }
    // The order of the Add calls is the order of the run.
    DCKAction* Add(int kind) {
        DCKAction* action = nullptr;
        EXPECT_EQ(session->CreateAction(kind, &action), 0);
        EXPECT_EQ(session->AddAction(action), 0);
        return action;
    }
    // StepSession returns after the callback, so the state can be checked right after it without
    // waiting.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) dockui::StepSession(session);
    }
};

TEST_F(SessionFixture, HundredQuickStepsPostFromTheSessionThreadOnly) {
    Open("[Session]\nPeriod=1\n[Kind 3]\nSteps=100\n");
    Add(3);
    ASSERT_EQ(session->Start(), 0);
    size_t drained = 0;
    // HasEnded is called below with the queue locked, while Post takes the same mutex on the
    // session's thread. The session therefore must not hold its own lock during the callback, or
    // the two threads could wait for each other.
    std::unique_lock lock(queue.mutex);
    while (!session->HasEnded()) {
        queue.posted.wait(lock, [&] { return !queue.posts.empty(); });
        while (!queue.posts.empty()) {
            EXPECT_NE(queue.posts.front(), std::this_thread::get_id());
            queue.posts.pop_front();
            ++drained;
        }
    }
    lock.unlock();
    EXPECT_EQ(session->GetState(), 'F');
    EXPECT_FALSE(session->IsRunning());
    // A lower bound: the hundred steps post at least once apiece, and other changes of state may
    // add posts.
    EXPECT_GE(drained, 100u);
}

TEST_F(SessionFixture, WithoutScriptEveryActionTakesOneStep) {
    Open("[Session]\nPeriod=0\n");
    Add(1);
    Add(2);
    session->Start();
    EXPECT_EQ(session->GetState(), 'R');
    Step();
    // With two actions in the list, the one after the first is the second, so a single step has
    // finished the first action.
    EXPECT_EQ(session->GetCurrentAction(), session->NextAction(0, session->FirstAction(0)));
    Step();
    EXPECT_EQ(session->GetState(), 'F');
    EXPECT_TRUE(session->HasEnded());
    // A restart runs the same list again.
    session->Start();
    EXPECT_FALSE(session->HasEnded());
    Step(2);
    EXPECT_EQ(session->GetState(), 'F');
}

TEST_F(SessionFixture, PausesQuestionsAndMessagesWaitForTheirAnswer) {
    Open("[Session]\nPeriod=0\n[Kind 17]\nQuestion=I\n[Kind 5]\nMessage=Dial now\n");
    // Kind 9 has no section in the script and still waits: the pause comes from the kind itself.
    DCKAction* pause = Add(9);
    DCKAction* disabledPause = Add(9);
    disabledPause->SetEnabled(0);
    DCKAction* question = Add(17);
    DCKAction* connection = Add(5);
    session->Start();
    // More steps than the pause needs, to show that stepping does not get past an action that
    // waits for its answer.
    Step(3);
    EXPECT_EQ(session->GetState(), 'I');
    EXPECT_EQ(session->GetCurrentAction(), pause);
    pause->Confirm(1);
    Step(3);
    EXPECT_EQ(session->GetCurrentAction(), question) << "the disabled pause is passed over";
    EXPECT_EQ(session->GetState(), 'I');
    EXPECT_EQ(question->GetQuestionState(), 'I');
    question->AnswerInput(1, 1);
    Step(2);
    EXPECT_EQ(session->GetCurrentAction(), connection);
    EXPECT_EQ(session->GetState(), 'I');
    char text[100];
    EXPECT_EQ(connection->GetMessage(text, sizeof text), 0);
    EXPECT_STREQ(text, "Dial now");
    connection->Acknowledge(1);
    Step();
    EXPECT_EQ(session->GetState(), 'F');
}

TEST_F(SessionFixture, FailureGivesErrorLinesThenContinueOrRetry) {
    // Fail=2 makes the first two runs of the connection fail. An error line is key, flag and text,
    // so "7,1,second" gives key 7 and flag 1. The script counts lines from 1 and GetErrorLine from
    // 0, hence Error2 at index 1.
    Open("[Session]\nPeriod=0\n[Kind 5]\nFail=2\nErrorCode=1700227\nError1=7,0,first\nError2=7,1,second\n");
    DCKAction* connection = Add(5);
    Add(6);
    session->Start();
    Step();
    ASSERT_EQ(session->GetState(), 'E');
    EXPECT_EQ(session->GetLastErrorCode(), 1700227);
    char line[500];
    int key = 0, flag = 0;
    ASSERT_TRUE(session->GetErrorLine(1, line, sizeof line, &key, &flag));
    EXPECT_STREQ(line, "second");
    EXPECT_EQ(key, 7);
    EXPECT_EQ(flag, 1);
    EXPECT_FALSE(session->GetErrorLine(2, line, sizeof line, &key, &flag));
    // Retry runs the connection again: its second failure.
    session->Continue();
    connection->Retry();
    Step();
    EXPECT_EQ(session->GetState(), 'E');
    EXPECT_EQ(session->GetCurrentAction(), connection);
    // Continue alone passes over it.
    session->Continue();
    Step();
    EXPECT_NE(session->GetCurrentAction(), connection);
    Step();
    EXPECT_EQ(session->GetState(), 'F');
}

TEST_F(SessionFixture, StopEndsTheRunAtTheNextStep) {
    Open("[Session]\nPeriod=0\n[Kind 3]\nSteps=10\n");
    Add(3);
    session->Start();
    Step();
    // Stop is just a request: the state turns to 'X' in the next step, and until then the run
    // counts as stopping but not ended.
    session->Stop(1);
    EXPECT_TRUE(session->IsStopping());
    EXPECT_FALSE(session->HasEnded());
    Step();
    EXPECT_EQ(session->GetState(), 'X');
    EXPECT_TRUE(session->HasEnded());
    EXPECT_FALSE(session->IsStopping());
    EXPECT_FALSE(session->IsRunning());
}

TEST_F(SessionFixture, SetUpAndAddFailuresGiveSetupLines) {
    Open("[Session]\nPeriod=0\nFailAddAction=2\n");
    const char* values[DCKDockUI::kSetupValues] = {"Remote", "MOBILE", "MOBILE", "s3cret-Word"};
    EXPECT_EQ(session->Initialize(values), 0);
    char text[500];
    ASSERT_EQ(session->GetSettings(text, sizeof text, nullptr, 0), 0);
    EXPECT_STREQ(text, "Remote");
    DCKAction* first = nullptr;
    DCKAction* second = nullptr;
    session->CreateAction(1, &first);
    session->CreateAction(2, &second);
    EXPECT_EQ(session->AddAction(first), 0);
    EXPECT_NE(session->AddAction(second), 0);
    EXPECT_TRUE(session->GetSetupErrorLine(0, text, sizeof text, nullptr, nullptr));
    EXPECT_FALSE(session->GetSetupErrorLine(1, text, sizeof text, nullptr, nullptr));

    // Open overwrites the pointer, so the first session is deleted here; the null keeps TearDown
    // from deleting it twice should Open not get as far as a new one.
    dockui::DeleteSession(session);
    session = nullptr;
    Open("[Session]\nSetupError1=No route to the server\nSetupError2=Check the connection\n");
    EXPECT_NE(session->Initialize(values), 0);
    ASSERT_TRUE(session->GetSetupErrorLine(1, text, sizeof text, nullptr, nullptr));
    EXPECT_STREQ(text, "Check the connection");
}

TEST_F(SessionFixture, EstimatesFollowTheSteps) {
    Open("[Session]\nPeriod=0\n[Kind 6]\nEstimate=100\nSteps=4\n[Kind 7]\nEstimateFails=1\n");
    DCKAction* send = Add(6);
    DCKAction* receive = Add(7);
    Add(8);
    session->Start();
    Step();
    long total = 0, remaining = 0;
    ASSERT_EQ(send->GetTimeEstimate(&total, &remaining), 0);
    // One of four steps is done, so 100 * 3 / 4 = 75 remain.
    EXPECT_EQ(total, 100);
    EXPECT_EQ(remaining, 75);
    EXPECT_NE(receive->GetTimeEstimate(&total, &remaining), 0);
    ASSERT_EQ(session->NextAction(0, receive)->GetTimeEstimate(&total, &remaining), 0);
    // Kind 8 has no estimate in the script: the call succeeds and a total of -1 says that none is
    // known.
    EXPECT_EQ(total, -1);
}

}  // namespace
