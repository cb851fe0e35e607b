// Scripting on a copy of the sample: the sample's session, an application interface for the
// thread and the test engine (its peers answer events from a script of results and write what
// they were asked to a journal).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "extlang/tests/el_test_util.h"
#include "objmgr/scripting/el_impl.h"
#include "objmgr/tests/sample_fixture.h"

namespace omtest {

class ScriptSampleTest : public SampleTest {
protected:
    void SetUp() override {
        SampleTest::SetUp();
        if (HasFatalFailure()) return;
        m_app = std::make_unique<eltest::TestApplication>();
        ASSERT_NE(eltest::Engine::Start(), nullptr);
        eltest::Engine::ClearJournal();
    }
    void TearDown() override {
        if (m_bo) m_bo->Release();
        m_bo = nullptr;
        m_model.reset();
        eltest::Engine::StopAll();
        m_app.reset();
        SampleTest::TearDown();
    }
    // The Account component of a new Account object, queried and on its first record; with a
    // script, then given its script peer with a test engine peer holding script.
    COVBusComp* Account(const char* script) {
        m_bo = BusObj("Account");
        if (!m_bo) return nullptr;
        COVBusComp* bc = BusComp(m_bo, "Account");
        if (!bc) return nullptr;
        EXPECT_EQ(bc->SetSortSpec("Name", 0), 0);
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
        if (script) {
            m_peer = new COVELBusCompImpl(bc);
            eltest::Engine::Peer(m_peer, script);
        }
        eltest::Engine::ClearJournal();
        return bc;
    }
    // How often the journal shows event since it was last cleared.
    static int Deliveries(const std::string& event) {
        const std::string journal = eltest::Engine::Journal();
        int count = 0;
        for (size_t at = journal.find(event + "("); at != std::string::npos; at = journal.find(event + "(", at + 1))
            ++count;
        return count;
    }

    std::unique_ptr<eltest::TestApplication> m_app;
    COVBusObj* m_bo = nullptr;
    COVELBusCompImpl* m_peer = nullptr;
};

}  // namespace omtest
