// The engine registry: registration by construction, lookup by kind, the shared enumeration,
// reference counts, the base engine's refusals, and engines started from their libraries.
#include <gtest/gtest.h>

#include <cstdlib>

#include "extlang/tests/el_test_util.h"

namespace {

using eltest::Engine;

// An engine of the tests' own, of any kind.
class LocalEngine : public COVELMechanism {
public:
    // The name is kept as a pointer and not copied, so it has to outlive the engine; the tests
    // pass literals or null. The base constructor runs before m_type is set, so the kind can be
    // asked for only once construction is complete.
    explicit LocalEngine(ELMechType type, const char* name = nullptr) : m_type(type), m_name(name) {}
    ~LocalEngine() override = default;
    ELMechType GetType() const override { return m_type; }
    // Without a name the answer is the base class's, which lets one test cover both named and
    // unnamed engines.
    const char* GetTypeName() const override { return m_name ? m_name : COVELMechanism::GetTypeName(); }
    COVELMechInst* CreateMechInst(COVELIface*) override { return nullptr; }

private:
    ELMechType m_type;
    const char* m_name;
};

// Message texts are loaded once for the whole suite, but engines belong to a single test. The
// registry is shared by the process, so whatever one test leaves in it would be found by the next.
class MechanismTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }
    // Also ends engines a test does not release itself, such as second and other in the first test
    // below.
    void TearDown() override { Engine::StopAll(); }
};

TEST_F(MechanismTest, TheFirstEngineOfAKindIsFound) {
    auto* first = new LocalEngine(ELMechVBA);
    auto* second = new LocalEngine(ELMechVBA);
    auto* other = new LocalEngine(ELMechOle);
    EXPECT_EQ(COVELMechanism::GetMechanism(ELMechVBA), first);
    EXPECT_EQ(COVELMechanism::GetMechanism(ELMechOle), other);
    EXPECT_EQ(COVELMechanism::GetMechanism(ELMechBasic), nullptr);
    // Drops the only reference, so first leaves the registry and must not be used again; the next
    // engine of the kind takes its place in lookups.
    first->Release();
    EXPECT_EQ(COVELMechanism::GetMechanism(ELMechVBA), second);

    // The interface forwards to the registry.
    eltest::TestApplication app;
    EXPECT_EQ(app.GetMechanism(ELMechOle), other);
    COVELMechanism* mech = nullptr;
    // The enumeration goes by registration order, so with first gone it begins at second and not
    // at other.
    ASSERT_TRUE(app.EnumMechanisms(1, mech));
    EXPECT_EQ(mech, second);
}

TEST_F(MechanismTest, AnEnumerationEndsWhenAnEngineGoes) {
    auto* a = new LocalEngine(ELMechVBA);
    auto* b = new LocalEngine(ELMechOle);
    COVELMechanism* mech = nullptr;
    ASSERT_TRUE(COVELMechanism::EnumMechanisms(1, mech));
    EXPECT_EQ(mech, a);
    // b was the next engine due, and the enumeration already stands behind a. The step that
    // follows must end cleanly and not hand out the deleted b.
    b->Release();
    EXPECT_FALSE(COVELMechanism::EnumMechanisms(0, mech));
    EXPECT_EQ(mech, nullptr);
    // A restart sees what is left; at the end it stays at the end.
    ASSERT_TRUE(COVELMechanism::EnumMechanisms(1, mech));
    EXPECT_EQ(mech, a);
    EXPECT_FALSE(COVELMechanism::EnumMechanisms(0, mech));
    auto* c = new LocalEngine(ELMechOle);
    // An engine registered after the end was reached does not revive the enumeration. Only a
    // restart with 1 would show c.
    EXPECT_FALSE(COVELMechanism::EnumMechanisms(0, mech));
    c->Release();
    a->Release();
}

TEST_F(MechanismTest, ReferencesPairOneStartWithOneRelease) {
    // extra is compared only while the engine is still registered, so its 0 in the rows that end
    // without an engine has no meaning.
    struct Case { const char* what; int starts; bool releaseAll; int releases; bool registered; int extra; };
    // The first start creates the engine with no extra reference and each further start adds one.
    // Three starts give 2 extra, and one release leaves 1. Two starts give 1; the first release
    // takes it to 0 with the engine still registered, and the second removes it. ReleaseAll on two
    // starts likewise goes from 1 to 0.
    const Case cases[] = {
        {"one start, one release", 1, false, 1, false, 0},
        {"two starts: the first release only counts down", 2, false, 1, true, 0},
        {"two starts, two releases", 2, false, 2, false, 0},
        {"ReleaseAll after two starts keeps the engine with no extra reference", 2, true, 0, true, 0},
        {"three starts", 3, false, 1, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::StopAll();
        Engine::ClearJournal();
        COVELMechanism* mech = nullptr;
        // Every start answers the same object, so the last pointer stands for all of them.
        for (int i = 0; i < c.starts; ++i) mech = Engine::Start();
        ASSERT_NE(mech, nullptr);
        EXPECT_EQ(Engine::Journal(), "engine created\n");  // one engine object per library
        EXPECT_EQ(mech->GetExtraRefs(), c.starts - 1);
        if (c.releaseAll) COVELMechanism::ReleaseAll();
        for (int i = 0; i < c.releases; ++i) mech->Release();
        // Looked up afresh because mech may have been deleted by the releases above.
        COVELMechanism* now = COVELMechanism::GetMechanism(ELMechBasic);
        EXPECT_EQ(now != nullptr, c.registered);
        if (now) {
            EXPECT_EQ(now->GetExtraRefs(), c.extra);
        }
    }
}

TEST_F(MechanismTest, TheBaseEngineRefusesWhatItCannotDo) {
    struct Case { const char* what; const char* name; std::string want; };
    const Case cases[] = {{"named", "Widget", "Widget"}, {"unnamed", nullptr, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* mech = new LocalEngine(ELMechVBA, c.name);
        // data and length start with values that are neither null nor 0, so the checks below prove
        // that the refusal itself reset them. The pointer is never read through.
        unsigned char* data = reinterpret_cast<unsigned char*>(mech);
        int length = 5;
        // The calls run while the array is being built, in the order written, so GetCompiledData
        // is the last to set an error.
        const struct {
            const char* op;
            uint16_t status;
        } refusals[] = {
            {"InitCompile", mech->InitCompile(ELIfaceBusComp, "Account")},
            {"SetProcSource", mech->SetProcSource("Go", "Sub Go\nEnd Sub")},
            {"CompileScript", mech->CompileScript()},
            {"GetCompiledData", mech->GetCompiledData(data, length)},
        };
        for (const auto& r : refusals) EXPECT_EQ(r.status, 27045) << r.op;
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(length, 0);
        // Four refusals leave a single message: each replaces the one before instead of adding to
        // it.
        EXPECT_EQ(MessageNumbers(*mech), std::vector<uint16_t>{27045});
        EXPECT_NE(FirstMessageText(*mech).find(c.want), std::string::npos);

        EXPECT_EQ(mech->EnableMechanism(1), 27042);
        EXPECT_NE(FirstMessageText(*mech).find("EnableMechanism"), std::string::npos);
        // The refused call changes nothing; the engine still counts as enabled.
        EXPECT_EQ(mech->IsMechEnabled(), 1);

        // Starting values that differ from the expected ones, "" and -1, show that both outputs
        // are written even though the answer is false.
        std::string text = "old";
        int line = 0;
        EXPECT_FALSE(mech->GetErrorContext(text, line));
        EXPECT_EQ(text, "");
        EXPECT_EQ(line, -1);
        mech->Release();
    }
}

TEST_F(MechanismTest, APeerOfAnEngineWithoutCompilerRefusesCompiledData) {
    // This peer has an engine but no interface, so the name in the refusal can only be reached
    // through GetMechanism.
    struct Peer : COVELMechInst {
        explicit Peer(COVELMechanism* mech) : COVELMechInst(nullptr), m_mech(mech) {}
        COVELMechanism* GetMechanism() override { return m_mech; }
        COVELMechanism* m_mech;
    };
    auto* mech = new LocalEngine(ELMechVBA, "Widget");
    Peer peer(mech);
    // A real byte with length 1 rules out null or empty data as the cause of the refusal.
    unsigned char byte = 0;
    EXPECT_EQ(peer.SetCompiledData(&byte, 1), 27045);
    EXPECT_NE(FirstMessageText(peer).find("Widget"), std::string::npos);
    mech->Release();
}

TEST_F(MechanismTest, EngineLibrariesStartByPlainName) {
    struct Case {
        const char* what;
        const char* library;
        ELEngineLibrary family;
        const char* initStatus;  // what the engine's start answers, when set
        uint16_t want;
        std::vector<uint16_t> messages;
    };
    // Each family has its own pair of numbers: one for an empty name (27176 Basic, 27178 Ole,
    // 27177 Corba) and one for a library that cannot be started (27135, 27137, 27136). The second
    // covers a missing file, a missing InitMechanism and a name with a folder alike. In the last
    // row InitMechanism returns 27045 before it touches the model or creates an engine, so the
    // message on the model is added by the loader.
    const Case cases[] = {
        {"started", "eltestmech.dll", ELEngineLibrary::Basic, nullptr, 0, {}},
        {"no Basic library named", "", ELEngineLibrary::Basic, nullptr, 27176, {27176}},
        {"no automation library named", "", ELEngineLibrary::Ole, nullptr, 27178, {27178}},
        {"no CORBA library named", "", ELEngineLibrary::Corba, nullptr, 27177, {27177}},
        {"a Basic library without InitMechanism", "eltestmech_noinit.dll", ELEngineLibrary::Basic, nullptr, 27135, {27135}},
        {"an automation library without InitMechanism", "eltestmech_noinit.dll", ELEngineLibrary::Ole, nullptr, 27137, {27137}},
        {"a CORBA library without InitMechanism", "eltestmech_noinit.dll", ELEngineLibrary::Corba, nullptr, 27136, {27136}},
        {"no such library", "elnosuchengine.dll", ELEngineLibrary::Basic, nullptr, 27135, {27135}},
        {"a name with a folder", "../bin/eltestmech.dll", ELEngineLibrary::Ole, nullptr, 27137, {27137}},
        {"the engine's own failure", "eltestmech.dll", ELEngineLibrary::Basic, "27045", 27045, {27045}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.initStatus) setenv("OV_TEST_MECH_INIT_STATUS", c.initStatus, 1);
        COVObject model;
        model.SetErrorMsg(27046);  // a start clears what the model had
        EXPECT_EQ(COVELMechanism::LoadMechanismLibrary(c.library, c.family, &model), c.want);
        // Unset at once, or every later start of the test engine in this process would fail with
        // the same status.
        unsetenv("OV_TEST_MECH_INIT_STATUS");
        EXPECT_EQ(MessageNumbers(model), c.messages);
        // Only these three messages are expected to name the library.
        if (c.want == 27135 || c.want == 27136 || c.want == 27137) {
            EXPECT_NE(FirstMessageText(model).find(c.library), std::string::npos) << FirstMessageText(model);
        }
        // An engine may be registered only after a successful start; a failed one must leave
        // nothing behind.
        EXPECT_EQ(COVELMechanism::GetMechanism(ELMechBasic) != nullptr, c.want == 0);
        // The first case leaves a running engine, which would make this lookup succeed in all the
        // failing cases after it.
        Engine::StopAll();
    }
    // Without a model the status alone tells.
    EXPECT_EQ(COVELMechanism::LoadMechanismLibrary("", ELEngineLibrary::Ole, nullptr), 27178);
}

}  // namespace
