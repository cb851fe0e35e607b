// The product configurator's object: its methods over the running configurator session, and a
// configurator run on a copy of the sample that starts ovconfigurator, which drives the object
// on the session bus.
#include "client/product_configurator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/automation_server.h"
#include "client/tests/client_fixture.h"
#include "objmgr/configurator/cio.h"
#include "objmgr/configurator/model_config.h"
#include "objmgr/objmgr.h"
#include "platform/core/library.h"
#include "platform/core/process.h"
#include "platform/ui/application.h"
#include "platform/ui/start.h"

namespace {

// The arguments run row id, product, quantity, config, while SetOrvaneLineItem and
// GetOrvaneInitialLineItem take product, config, quantity, row id. Mind the swap when a line here
// is compared with what the object returns.
COVModelLine ConfiguratorLine(const char* rowId, const char* product, const char* quantity, const char* config) {
    COVModelLine line;
    line.SetRowId(rowId);
    line.SetProductName(product);
    line.SetProductQuantity(quantity);
    line.SetProductConfigInfo(config);
    return line;
}

// Row id and status of each returned line, "id:status" joined by blanks.
std::string ReturnedLines(COVModelConfig& run) {
    std::string out;
    COVModelLine* line = nullptr;
    // Passing 1 starts the walk at the first returned line and 0 moves it on; a result of 0 ends
    // it. A line without a row id shows as ":103", with nothing before the colon.
    for (int more = run.EnumNewModelLines(1, line); more; more = run.EnumNewModelLines(0, line))
        out += (out.empty() ? "" : " ") + line->GetRowId() + ":" + std::to_string(line->GetLineStatus());
    return out;
}

// A file that cannot be opened gives an empty text rather than an error, so a missing transcript
// shows up as a failed comparison in the caller.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A run with the sample's three lines and two attributes whose link exists: its program was
// refused a start, so the lines an object hands over stay with the link.
class ProductConfiguratorObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QRXObjMgrDLLInit("ENU"), 0);
        // No program of this name is there to start, so StartConfigurator below answers
        // OVMSG_CFG_LAUNCH. The link is made all the same, which lets the tests call the object
        // directly without a second process.
        m_config.m_configuratorExeFileName = "no_such_configurator";
        m_run = std::make_unique<COVModelConfig>(nullptr, &m_config);
        COVModelInfo info;
        info.SetConfigModelFileName("pump.mdl");
        // Plant is set before Currency, yet the context walk gives Currency first: the tests rely
        // on the order of the walk, not on the order of these calls.
        info.SetAttribute("Plant", "North");
        info.SetAttribute("Currency", "EUR");
        m_run->AddModelInfo(info);
        for (auto line : {ConfiguratorLine("1-QL1", "Pump", "2", "blue"), ConfiguratorLine("1-QL2", "Valve", "1", ""),
                          ConfiguratorLine("1-QL3", "Hose", "5", "3 m")})
            m_run->AddModelLine(line);
        EXPECT_EQ(m_run->StartConfigurator(), OVMSG_CFG_LAUNCH);
        ASSERT_TRUE(m_run->GetCIO());
    }
    void TearDown() override {
        // The run goes first, while the object manager is still initialised; the exit call comes
        // after it.
        m_run.reset();
        QRXObjMgrDLLExit();
    }

    // Declared before m_run, which is given its address: members are destroyed in reverse order,
    // so the configuration outlives the run even if TearDown did not reset it.
    COVProductConfig m_config;
    std::unique_ptr<COVModelConfig> m_run;
};

TEST_F(ProductConfiguratorObjectTest, WithoutARunEveryMethodAnswersFalseWithStatusMinusOne) {
    m_run.reset();
    ASSERT_EQ(COVModelConfig::GetConfiguratorObject(), nullptr);
    // Taken before the object is made, so that the comparison below shows that an object finding
    // no session leaves the lock count as it was.
    const int locks = OVAppLockCount();
    COVOleProductConfiguratorInterface object;
    EXPECT_FALSE(object.IsAutomationEnabled());
    EXPECT_EQ(OVAppLockCount(), locks);
    // The texts start as "x" so that any method writing to them, even an empty text, would break
    // the "xxxx" comparison at the end. The status is put back to 7 before the calls for the same
    // reason: a -1 must come from the call just made.
    std::string a = "x", b = "x", c = "x", d = "x";
    int16_t status = 7;
    EXPECT_EQ(object.GetModelName(a, status), 0);
    EXPECT_EQ(status, -1);
    status = 7;
    EXPECT_EQ(object.GetOrvaneContextInfo(1, a, b, status), 0);
    EXPECT_EQ(status, -1);
    status = 7;
    EXPECT_EQ(object.GetOrvaneInitialLineItem(1, a, b, c, d, status), 0);
    EXPECT_EQ(status, -1);
    status = 7;
    EXPECT_EQ(object.SetOrvaneLineItem(1, 104, "P", "", "1", "1-X", "", status), 0);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(object.GetOrvaneInitialLineItemCount(), 0);
    EXPECT_EQ(object.IsVerifyMode(), 0);
    EXPECT_EQ(object.ConfigurationDone(1), 0);
    EXPECT_EQ(a + b + c + d, "xxxx");  // nothing handed out
}

TEST_F(ProductConfiguratorObjectTest, LineStatusesAreStoredOrRefusedAndEveryLineIsHandedOn) {
    // The status passed in, the method's answer, and the status the stored line then reports. For
    // example 104 is answered with 1 and kept as 104, while 106 is answered with 0 and the line
    // reports 105.
    struct Case { int16_t lineStatus; int result; uint16_t stored; };
    const Case cases[] = {
        {101, 1, 101}, {102, 1, 102}, {103, 1, 103}, {104, 1, 104},
        {105, 1, 105},  // accepted, not stored: the line stays unclassified
        {106, 0, 105},  // refused, handed on all the same
        {100, 0, 105}, {-1, 0, 105},
    };
    COVOleProductConfiguratorInterface object;
    ASSERT_TRUE(object.IsAutomationEnabled());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lineStatus);
        int16_t status = 7;
        // A row id of its own for each case, such as "1-R106", lets the walk below find this
        // case's line among those left by earlier cases, since the run keeps them all.
        const std::string rowId = "1-R" + std::to_string(c.lineStatus);
        EXPECT_EQ(object.SetOrvaneLineItem(1, c.lineStatus, "Pump", "red", "4", rowId, "Check the size", status), c.result);
        EXPECT_EQ(status, -1);  // stays -1 whatever the result
        COVModelLine* line = nullptr;
        for (int more = m_run->EnumNewModelLines(1, line); more && line->GetRowId() != rowId;)
            more = m_run->EnumNewModelLines(0, line);
        // The loop stops at a match but also at the end of the walk, where the pointer may still
        // be on another line, so the row id is compared again.
        ASSERT_TRUE(line && line->GetRowId() == rowId);
        EXPECT_EQ(line->GetLineStatus(), c.stored);
        EXPECT_EQ(line->GetProductName() + "|" + line->GetProductConfigInfo() + "|" + line->GetProductQuantity() +
                      "|" + line->GetErrorText(),
                  "Pump|red|4|Check the size");
        // The first argument of SetOrvaneLineItem comes back here: 1 was passed in the loop, and
        // the call with 0 further down gives a line whose IsLineValid is 0.
        EXPECT_EQ(line->IsLineValid(), 1);
    }
    // Eight calls give eight lines, the three answered with 0 among them: a refused status does
    // not keep the line from the run.
    EXPECT_EQ(m_run->GetNewLinesCount(), std::size(cases));
    // Empty texts set nothing.
    int16_t status = 0;
    EXPECT_EQ(object.SetOrvaneLineItem(0, 103, "", "", "", "", "", status), 1);
    COVModelLine* last = nullptr;
    // While last is null, !last is 1 and starts the walk; from then on it is 0 and the walk moves
    // on. When it ends, last is the line handed over most recently, because returned lines keep
    // their order.
    for (COVModelLine* line = nullptr; m_run->EnumNewModelLines(!last, line);) last = line;
    ASSERT_TRUE(last);
    EXPECT_EQ(last->GetProductName() + last->GetProductConfigInfo() + last->GetProductQuantity() + last->GetRowId(), "");
    EXPECT_EQ(last->IsLineValid(), 0);
}

TEST_F(ProductConfiguratorObjectTest, TheWalksGiveTheSessionsValuesAndTheContextPositionIsShared) {
    COVOleProductConfiguratorInterface first, second;
    std::string name, key, value;
    int16_t status = 7;
    EXPECT_EQ(first.GetModelName(name, status), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(name, "pump.mdl");
    // Walked on by either object: one position. A walk never begun is at its end.
    EXPECT_EQ(second.GetOrvaneContextInfo(0, key, value, status), 0);
    EXPECT_EQ(status, -1);
    // The position passes from object to object: first starts at Currency, second moves on to
    // Plant, first then meets the end with status -1, and second starts again at Currency.
    EXPECT_EQ(first.GetOrvaneContextInfo(1, key, value, status), 1);
    EXPECT_EQ(key + "=" + value, "Currency=EUR");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(second.GetOrvaneContextInfo(0, key, value, status), 1);
    EXPECT_EQ(key + "=" + value, "Plant=North");
    EXPECT_EQ(first.GetOrvaneContextInfo(0, key, value, status), 0);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(second.GetOrvaneContextInfo(1, key, value, status), 1);  // restarts
    EXPECT_EQ(key, "Currency");

    EXPECT_EQ(first.GetOrvaneInitialLineItemCount(), 3);
    std::string lines;
    std::string product, config, quantity, rowId;
    // Lines come in the order they were added to the run. An empty config is handed out as an
    // empty text, which gives "Valve//1" in the joined result. The last call, which finds no line,
    // is the one that leaves status at -1.
    for (int more = first.GetOrvaneInitialLineItem(1, product, config, quantity, rowId, status); more;
         more = first.GetOrvaneInitialLineItem(0, product, config, quantity, rowId, status)) {
        EXPECT_EQ(status, 0);
        lines += rowId + ":" + product + "/" + config + "/" + quantity + " ";
    }
    EXPECT_EQ(status, -1);
    EXPECT_EQ(lines, "1-QL1:Pump/blue/2 1-QL2:Valve//1 1-QL3:Hose/3 m/5 ");
    EXPECT_EQ(first.IsVerifyMode(), 0);
}

TEST_F(ProductConfiguratorObjectTest, TheSessionEndsWithConfigurationDoneAnObjectsEndOrTheRunsEnd) {
    const int locks = OVAppLockCount();
    {
        COVOleProductConfiguratorInterface object;
        // An object that finds a running session takes one application lock as it is made; the
        // check after the block shows that it is given back by the time the object is gone.
        EXPECT_EQ(OVAppLockCount(), locks + 1);
        // No wait is under way: the link answers 0; the session is forgotten all the same.
        EXPECT_EQ(object.ConfigurationDone(1), 0);
        // The count drops to 0 because this object has let go of the session, not because the run
        // lost its lines: the next object made counts 3 again.
        EXPECT_EQ(object.GetOrvaneInitialLineItemCount(), 0);
    }
    EXPECT_EQ(OVAppLockCount(), locks);
    {
        // A new object takes the run again; another's end forgets it for both.
        COVOleProductConfiguratorInterface object;
        EXPECT_EQ(object.GetOrvaneInitialLineItemCount(), 3);
        { COVOleProductConfiguratorInterface other; }
        EXPECT_EQ(object.GetOrvaneInitialLineItemCount(), 0);
    }
    // This object is kept alive past the run on purpose. Its calls after the reset, and its
    // destruction at the end of the test, must cope with a run that no longer exists.
    COVOleProductConfiguratorInterface object;
    EXPECT_EQ(object.GetOrvaneInitialLineItemCount(), 3);
    // The run gone, its object reaches nothing.
    m_run.reset();
    std::string name;
    int16_t status = 7;
    EXPECT_EQ(object.GetModelName(name, status), 0);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(object.GetOrvaneInitialLineItemCount(), 0);
    EXPECT_EQ(object.SetOrvaneLineItem(1, 104, "P", "", "1", "1-X", "", status), 0);
}

// Each case must end with exit code 2. Neither the client nor a session bus is set up here, so the
// program has to give up on its arguments or model file alone.
TEST(ProductConfiguratorProgramTest, ARunItCannotReadEndsBeforeTheBus) {
    const std::string dir = ov::test::FreshTestFolder();
    // A null model means that no file is written, while "" writes an empty one. "MODEL" in argv is
    // replaced by the model file's path, which is known only once the test folder has been made.
    struct Case { const char* what; const char* model; std::vector<std::string> argv; };
    const Case cases[] = {
        {"a transcript outside the model's folder", "transcript ../told.txt\n", {"DummyArg", "MODEL"}},
        {"a directive it does not know", "accept yes\nrepaint all\n", {"DummyArg", "MODEL"}},
        {"no model file", nullptr, {"DummyArg", "MODEL"}},
        {"no model argument", "", {"DummyArg"}},
        {"an argument past the verify flag", "", {"DummyArg", "MODEL", "/Verify", "more"}},
        {"another flag", "", {"DummyArg", "MODEL", "/Other"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string model = ov::JoinPath(dir, "model.mdl");
        // All cases share one path, so the file of the case before has to go; otherwise "no model
        // file" would find it.
        std::filesystem::remove(model);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the program starts.
        if (c.model) std::ofstream(model) << c.model;
        std::vector<std::string> argv = c.argv;
        for (std::string& arg : argv)
            if (arg == "MODEL") arg = model;
        std::string error;
        auto program = ov::ChildProcess::Start(ov::ProgramFolder() + "/ovconfigurator", argv, error);
        ASSERT_TRUE(program) << error;
        EXPECT_EQ(program->Wait(), 2);
        // The first case's "../told.txt", taken from the model's folder, would land in the parent
        // of the test folder, so that is where the check looks.
        EXPECT_FALSE(std::filesystem::exists(ov::JoinPath(ov::DirName(dir), "told.txt")));
    }
}

// The client on a copy of the sample with automation on, serving the bus (a private one).
class ProductConfiguratorBusTest : public client::test::ClientTest {
protected:
    void SetUp() override {
        std::string error;
        // Checked before anything is set up: without a session bus these tests are skipped rather
        // than failed.
        if (!ovui::SessionBus::Connected(error)) GTEST_SKIP() << error;
        ClientTest::SetUp();
        std::filesystem::create_directories(m_models = ov::JoinPath(m_dir, "models"));
        auto profile = ov::Profile::Open(m_cfg, error);
        ASSERT_TRUE(profile) << error;
        ASSERT_TRUE(profile->Set("Orvane", "EnableOLEAutomation", "TRUE"));
        ASSERT_TRUE(profile->Set("Orvane", "OLEAutomationDLL", "olemech.dll"));
        // The program from the program folder: the folder is left empty.
        ASSERT_TRUE(profile->Set("ProductConfigurator", "ConfiguratorExeDir", ""));
        ASSERT_TRUE(profile->Set("ProductConfigurator", "ConfiguratorExeFileName", "ovconfigurator"));
        ASSERT_TRUE(profile->Set("ProductConfigurator", "ConfiguratorModelDir", m_models));
        // The settings have to be in the file before StartLoggedOn, since the start is what acts
        // on them by serving the automation objects.
        ASSERT_TRUE(profile->Save(error)) << error;
        ASSERT_EQ(StartLoggedOn(), 1);
        // With automation on, the start serves the configurator's factory too.
        ASSERT_TRUE(OVAutomationServerRunning());
        // The link's wait runs the window layer's nested loop, which serves the bus.
        ovui::connectRunLoop();
    }
    // Googletest calls this after a skipped or failed SetUp too, so both calls can meet a fixture
    // that was only partly set up. The run loop is disconnected before the client it serves is
    // taken down.
    void TearDown() override {
        ovui::disconnectRunLoop();
        ClientTest::TearDown();
    }

    // Serves the bus until the configurator's objects are gone (its Release, or its end).
    static void ServeUntilReleased() {
        // Gives up after 2000 rounds of 5 ms, about ten seconds, without reporting a failure; the
        // callers check OVHandedOutCount themselves afterwards.
        for (int k = 0; k < 2000 && OVHandedOutCount(); ++k) {
            ovui::Application::pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The model file written, ovconfigurator's transcript of it once it has run.
    std::string Transcript() const { return ReadText(ov::JoinPath(m_models, "told.txt")); }
    // Puts the transcript directive in front of the case's own directives and returns the full
    // path, which is expected again in the program's arguments. Any old transcript is removed, so
    // a program that writes none cannot pass on the text of an earlier case.
    std::string WriteModel(const std::string& text) const {
        const std::string model = ov::JoinPath(m_models, "pump.mdl");
        std::ofstream(model) << "# the sample's pump\ntranscript told.txt\n" << text;
        std::filesystem::remove(ov::JoinPath(m_models, "told.txt"));
        return model;
    }

    std::string m_models;
};

TEST_F(ProductConfiguratorBusTest, ARunStartsTheConfiguratorWhichHandsBackClassifiedLines) {
    // Here status is what the run's start or verify call answers, not a line status; the line
    // statuses are in returned, in the form ReturnedLines makes.
    struct Case {
        const char* what;
        bool verify;
        const char* model;
        uint16_t status;
        const char* returned;
        std::vector<std::string> told;  // lines the configurator's transcript holds
    };
    // The configurator hands its lines over with 105, and the run classifies them once the result
    // is accepted. In the first case 1-QL1 goes from quantity 2 to 3 and becomes 102, the
    // untouched 1-QL2 becomes 104, the line without a row id 103, and the dropped 1-QL3 is added
    // at the end as 101. A line sent with the refused 106 still reaches the run and ends as 104.
    // When the result is not accepted, all lines stay at 105.
    const Case cases[] = {
        {"changed, kept, new and dropped", false,
         "change 1-QL1 quantity=3\ndrop 1-QL3\nnew product=Seal kit; quantity=1; config=viton; error=Check the seal size\n",
         0, "1-QL1:102 1-QL2:104 :103 1-QL3:101",
         {"verify false", "count 3", "sent 1-QL1 product=Pump; config=blue; quantity=2",
          "sent 1-QL2 product=Valve; config=; quantity=1", "sent 1-QL3 product=Hose; config=3 m; quantity=5",
          "sent end status -1", "set 1-QL1 status 105 -> true status -1", "set 1-QL2 status 105 -> true status -1",
          "set (new) status 105 -> true status -1", "done accepted -> true"}},
        {"verified, a line status the object refuses", true, "change 1-QL2 status=106\n", 0,
         "1-QL1:104 1-QL2:104 1-QL3:104",
         {"verify true", "set 1-QL2 status 106 -> false status -1", "done accepted -> true"}},
        {"not accepted", false, "accept no\nchange 1-QL1 quantity=9\n", OVMSG_CFG_NOT_ACCEPTED,
         "1-QL1:105 1-QL2:105 1-QL3:105", {"done refused -> true"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string model = WriteModel(c.model);
        COVModelConfig run(Mgr()->m_pModel, config.get());
        COVModelInfo info;
        info.SetConfigModelFileName("pump.mdl");
        info.SetAttribute("Plant", "North");
        info.SetAttribute("Currency", "EUR");
        ASSERT_EQ(run.AddModelInfo(info), 0);
        for (auto line : {ConfiguratorLine("1-QL1", "Pump", "2", "blue"), ConfiguratorLine("1-QL2", "Valve", "1", ""),
                          ConfiguratorLine("1-QL3", "Hose", "5", "3 m")})
            run.AddModelLine(line);

        EXPECT_EQ(c.verify ? run.VerifyConfiguration() : run.StartConfigurator(), c.status);
        // The run's call can return before the configurator has released its object, so the bus is
        // served on until that has happened. Only then is the end of the process awaited, which
        // makes the transcript complete before it is read.
        ServeUntilReleased();
        run.GetCIO()->WaitUntilProcessTerminates();
        EXPECT_EQ(ReturnedLines(run), c.returned);
        const std::string told = Transcript();
        // Started by absolute path from the program folder, with the argument vector as it was made.
        EXPECT_NE(told.find("program " + ov::ProgramFolder() + "/ovconfigurator\n"), std::string::npos) << told;
        // The line break is part of the searched text, so an extra argument after the model or
        // after /Verify would make the check fail.
        EXPECT_NE(told.find("args DummyArg " + model + (c.verify ? " /Verify\n" : "\n")), std::string::npos) << told;
        // The run was given only "pump.mdl"; the object answers with the full path, made with the
        // ConfiguratorModelDir set in SetUp. In the object tests, where no folder is set, the bare
        // name comes back.
        EXPECT_NE(told.find("model true " + model + " status 0\n"), std::string::npos) << told;
        EXPECT_NE(told.find("context Currency=EUR\ncontext Plant=North\ncontext end status -1\ncount 3\n"), std::string::npos) << told;
        for (const std::string& line : c.told) EXPECT_NE(told.find(line + "\n"), std::string::npos) << line << "\n" << told;
        if (c.status == 0 && !c.verify) {
            COVModelLine* line = nullptr;
            ASSERT_EQ(run.EnumNewModelLines(1, line), 1);
            EXPECT_EQ(line->GetProductQuantity(), "3");
            // Two steps on from 1-QL1, past 1-QL2, to the new line, which is third in the returned
            // order.
            run.EnumNewModelLines(0, line);
            run.EnumNewModelLines(0, line);
            EXPECT_EQ(line->GetProductName() + "|" + line->GetErrorText(), "Seal kit|Check the seal size");
        }
        // The configurator released its object: the lock is given back.
        EXPECT_EQ(OVHandedOutCount(), 0u);
        EXPECT_EQ(OVAppLockCount(), 0);
    }
}

TEST_F(ProductConfiguratorBusTest, WithoutARunEveryMethodAnswersFalseOnTheBus) {
    // The configurator started by hand, no run waiting for it: it walks the object all the same.
    const std::string model = WriteModel("new product=Seal kit; quantity=1\n");
    std::string error;
    // This process serves the object the program calls, so the test must not block in Wait at
    // once: the calls would go unanswered. It waits in the loop first and fetches the exit code
    // afterwards.
    auto program = ov::ChildProcess::Start(ov::ProgramFolder() + "/ovconfigurator", {"DummyArg", model}, error);
    ASSERT_TRUE(program) << error;
    // The nested wait serves the bus until the program has ended.
    ASSERT_EQ(ovui::waitInLoop({program->descriptor()}), 0);
    // Answers of false are no error to the program: it walks through to the end and exits with 0,
    // unlike the 2 it gives for input it cannot read.
    EXPECT_EQ(program->Wait(), 0);
    // Cuts off the program and args lines, whose paths vary. If no such line is found, npos + 1
    // wraps to 0 and the whole transcript is compared, so the failure shows all of it. The two
    // blanks in "model false  status -1" surround the empty model name.
    EXPECT_EQ(Transcript().substr(Transcript().find("\nmodel") + 1),
              "model false  status -1\n"
              "verify false\n"
              "context end status -1\n"
              "count 0\n"
              "sent end status -1\n"
              "set (new) status 105 -> false status -1\n"
              "done accepted -> false\n");
    ServeUntilReleased();
    EXPECT_EQ(OVHandedOutCount(), 0u);
    EXPECT_EQ(OVAppLockCount(), 0);  // an object without a session never took the lock
}

}  // namespace
