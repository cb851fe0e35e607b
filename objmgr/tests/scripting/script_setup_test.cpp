// A business component's own script: loaded into the configured Basic engine through the
// component's script peer when the component is made, on the recording connector.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/tests/test_messages.h"
#include "extlang/el_mech_inst.h"
#include "extlang/el_mechanism.h"
#include "objmgr/scripting/el_impl.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/session_fixture.h"

namespace {

// Makes components of the "scripted" repository and follows what becomes of a script that belongs
// to the component itself. Make creates the business object on first use and keeps it in m_bo, so
// the engine settings have to be in the configuration before the call: the script is loaded while
// the component is being made. TearDown releases whatever object is still held.
class ScriptSetupTest : public omtest::SessionTest {
protected:
    std::string Repository() const override { return "scripted"; }
    void TearDown() override {
        if (m_bo) m_bo->Release();
        omtest::SessionTest::TearDown();
    }
    uint16_t Make(const char* name, COVBusComp*& bc) {
        if (!m_bo) m_bo = BusObj("Mailing");
        bc = nullptr;
        // Any value but 0 counts as a failure, so 1 stands for the missing business object.
        return m_bo ? m_bo->GetBusComp(name, bc) : 1;
    }
    COVBusObj* m_bo = nullptr;
};

TEST_F(ScriptSetupTest, AComponentsScriptGoesToTheBasicEngine) {
    m_config->m_bEnableBasic = 1;
    m_config->m_basicDLL = "basicmech.dll";
    COVBusComp* prospect = nullptr;
    ASSERT_EQ(Make("Prospect", prospect), 0) << storetest::FirstMessage(*m_bo);
    COVELBusCompImpl* peer = prospect->GetELImpl();
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->GetTempLoaded(), 1);  // made by the component, not by a script
    EXPECT_EQ(peer->GetWasLoaded(), 0);
    COVELMechInst* inst = peer->GetMechInst(ELMechBasic);
    ASSERT_NE(inst, nullptr);
    EXPECT_TRUE(inst->HasScript());
    EXPECT_EQ(prospect->Execute(0, 0, 0), OVMSG_SCRIPT_REFUSED);  // its script refuses every query

    COVBusComp* plain = nullptr;
    ASSERT_EQ(Make("Correspondence", plain), 0);
    EXPECT_EQ(plain->GetELImpl(), nullptr);  // no script, no peer

    // A script asking the business object for the component takes the peer over.
    auto* boPeer = new COVELBusObjImpl(m_bo);
    COVELBusCompIface* got = nullptr;
    ASSERT_EQ(boPeer->GetBusComp("Prospect", got, ELMechBasic), 0);
    EXPECT_EQ(got, peer);
    // The mark was 1 when the component made the peer for itself; the same peer, once handed to a
    // script, is no longer temporary.
    EXPECT_EQ(peer->GetTempLoaded(), 0);
}

TEST_F(ScriptSetupTest, WithoutTheEngineTheComponentIsNotMade) {
    // A reason of 0 means that no particular cause is looked for.
    struct Case { const char* what; int enable; const char* library; bool made; uint16_t reason; };
    const Case cases[] = {
        {"scripting off: made without its script", 0, "basicmech.dll", true, 0},
        {"no library named", 1, "", false, 27176},
        {"a library of no known kind", 1, "eltestmech.dll", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_config->m_bEnableBasic = c.enable;
        m_config->m_basicDLL = c.library;
        COVBusComp* prospect = nullptr;
        EXPECT_EQ(Make("Prospect", prospect) == 0, c.made);
        if (c.made) {
            ASSERT_NE(prospect, nullptr);
            EXPECT_EQ(prospect->GetELImpl(), nullptr);
        } else {
            EXPECT_EQ(m_bo->GetErrorCode(), OVMSG_BC_NOT_CREATED);
            if (c.reason) {
                const std::vector<uint16_t> numbers = MessageNumbers(*m_bo);
                // The error code names the outcome, OVMSG_BC_NOT_CREATED; the cause, such as
                // 27176, is looked for anywhere among the object's messages.
                EXPECT_NE(std::find(numbers.begin(), numbers.end(), c.reason), numbers.end());
            }
        }
        if (m_bo) m_bo->Release();
        // Cleared so that the next row's Make starts with a new object under its own settings, and
        // TearDown does not release this one twice.
        m_bo = nullptr;
    }
}

}  // namespace
