// The configurator run and its link: the paths from the model file entry, the launch with an
// argument vector, the nested wait with the automation calls posted to the loop, the
// classification of the returned lines, the export question and the configurator library.
#include "objmgr/configurator/model_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datamgr/model/product_config.h"
#include "objmgr/configurator/cio.h"
#include "objmgr/objmgr.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/run_loop.h"
#include "platform/core/tests/fifo.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

namespace {

// Drives configurator runs against a small program that logs its arguments and can be held on a
// FIFO. The fixture points the product configuration at that program, and MakeRun turns a model
// entry into a run. StartConfigurator launches the program and waits in a nested loop, where
// functions posted beforehand play the automation client: they fetch the current run, add returned
// lines and stop it. So a case must set the configuration before MakeRun and post its function
// before the start. Outcomes are read from the status, the error stack, the line lists and the
// log.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    // A file that cannot be opened gives an empty string, so a log never written counts as no
    // launch and a missing export as nothing exported.
    text << in.rdbuf();
    return text.str();
}

struct Stack {
    std::vector<uint16_t> numbers;
    std::vector<std::string> texts;
};

Stack ErrorStack(COVModelConfig& run) {
    Stack stack;
    int more = 1;
    // Index 0 is the outermost error, with its causes after it. The walk ends when the run says
    // there are no more, when it has no entry at that index, or at a number 0.
    for (uint16_t k = 0; more; ++k) {
        uint16_t number = 0;
        std::string text;
        if (!run.GetErrorMsg(k, number, text, more) || number == 0) break;
        stack.numbers.push_back(number);
        stack.texts.push_back(text);
    }
    return stack;
}

// Unclassified is the default because a returned line that already carries a class changes the
// outcome: the lines of that run are then not classified.
COVModelLine Line(const char* rowId, const char* product, const char* quantity, const char* config,
                  uint16_t status = OVCFG_LINE_UNCLASSIFIED) {
    COVModelLine line;
    line.SetRowId(rowId);
    line.SetProductName(product);
    line.SetProductQuantity(quantity);
    line.SetProductConfigInfo(config);
    line.SetLineStatus(status);
    return line;
}

// Row id and status of each line, "id:status" joined by blanks.
std::string ConfigLines(COVModelConfig& run, bool returned) {
    std::string out;
    COVModelLine* line = nullptr;
    // 1 starts the enumeration and 0 goes on with it. The position is kept in the run, so calling
    // this moves any enumeration of the same list that was under way. A line without row id
    // appears as ":103".
    for (int more = returned ? run.EnumNewModelLines(1, line) : run.EnumOldModelLines(1, line); more;
         more = returned ? run.EnumNewModelLines(0, line) : run.EnumOldModelLines(0, line))
        out += (out.empty() ? "" : " ") + line->GetRowId() + ":" + std::to_string(line->GetLineStatus());
    return out;
}

// The members are public because the automation functions reach MakeRun and Release through a
// ModelConfigTest reference, which protected access would not allow even from a derived test.
class ModelConfigTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_EQ(QRXObjMgrDLLInit("ENU"), 0);
        m_dir = ov::test::FreshTestFolder();
        m_log = m_dir + "/args.txt";
        // The launched program inherits the environment and finds its log file there; without the
        // variable it would log nothing and every launch count would be 0.
        setenv("OV_FAKE_CONFIGURATOR_LOG", m_log.c_str(), 1);
        m_config.m_configuratorExeDir = ov::test::BinDir();
        m_config.m_configuratorExeFileName = "fake_configurator";
        m_config.m_configuratorModelDir = m_dir;
    }
    void TearDown() override {
        // The question callback is static and would outlive the test, while the one set by the
        // export test refers to that test's local variables.
        COVModelConfig::SetQuestion(nullptr);
        unsetenv("OV_FAKE_CONFIGURATOR_LOG");
        QRXObjMgrDLLExit();
    }

    // AddModelInfo derives both paths here, so m_config must be complete before the call. Its
    // status is not passed on; a refused entry shows up as a failed start.
    std::unique_ptr<COVModelConfig> MakeRun(const std::string& entry) {
        auto run = std::make_unique<COVModelConfig>(nullptr, &m_config);
        COVModelInfo info;
        info.SetConfigModelFileName(entry);
        run->AddModelInfo(info);
        return run;
    }
    // A model file the fake configurator holds on to until Release.
    std::string HoldingModel() {
        EXPECT_TRUE(ov::test::MakeFifo(m_dir + "/hold.fifo"));
        m_holding = true;
        return "hold.fifo";
    }
    void Release() {
        // Opening a FIFO for writing waits until someone reads it, so without a holding program
        // this could block. The flag also makes a second call harmless, as when an automation
        // function has already released the program.
        if (!m_holding) return;
        m_holding = false;
        // The stream is a temporary and closes at the end of the statement; that end of file is
        // what lets the program finish.
        std::ofstream(m_dir + "/hold.fifo") << "done\n";
    }
    size_t Launches() const {
        std::string log = ReadAll(m_log);
        size_t n = 0;
        // The program appends its arguments, one a line, and the first of them is DummyArg, so
        // each launch adds exactly one such line.
        for (size_t at = log.find("DummyArg\n"); at != std::string::npos; at = log.find("DummyArg\n", at + 1)) ++n;
        return n;
    }

    COVProductConfig m_config;
    std::string m_dir;
    std::string m_log;
    bool m_holding = false;
};

TEST_F(ModelConfigTest, AddModelInfoDerivesThePaths) {
    struct Case {
        const char* exeDir; const char* exeFile; const char* modelDir; std::string entry;
        std::string program; std::string model; uint16_t status;
    };
    const std::string bin = ov::ProgramFolder();
    // Two words are program and model; a single word is the model, run by the configured program.
    // The first refused entry with conf.bin has no program folder, so its program word is not
    // accepted. 255 letters still make a file name, 256 are refused as a path and 512 already as a
    // word.
    const Case cases[] = {
        {"/opt/cfg", "", "/models", "run.bin   model.m", "/opt/cfg/run.bin", "/models/model.m", 0},  // several blanks
        {"/opt/cfg", "", "/models", "run.bin\nmodel.m", "/opt/cfg/run.bin", "/models/model.m", 0},    // a line feed
        {"/opt/cfg", "", "/models", "  run.bin model.m third ", "/opt/cfg/run.bin", "/models/model.m", 0},  // third word ignored
        {"/opt/cfg", "conf.bin", "/models", "model.m", "/opt/cfg/conf.bin", "/models/model.m", 0},   // one word
        {"/opt/cfg", "conf.bin", "/models", " ", "/opt/cfg/conf.bin", "/models/", 0},                // no word
        // Never a program relative to the current folder: an empty or relative folder is the program folder's.
        {"", "conf.bin", "", "model.m", bin + "/conf.bin", "model.m", 0},
        {"cfg/x", "conf.bin", "/models", "model.m", bin + "/cfg/x/conf.bin", "/models/model.m", 0},
        {"/opt/cfg/", "conf.bin", "/models/", "model.m", "/opt/cfg/conf.bin", "/models/model.m", 0},  // no second "/"
        {"/opt/cfg", "", "/models", std::string(255, 'm'), "/opt/cfg/", "/models/" + std::string(255, 'm'), 0},
        // Refused: a folder part, "..", a program word without program folder, a word too long.
        {"/opt/cfg", "", "/models", "../run.bin model.m", "", "", OVMSG_CFG_PATH_REFUSED},
        {"/opt/cfg", "", "/models", "run.bin sub/model.m", "", "", OVMSG_CFG_PATH_REFUSED},
        {"/opt/cfg", "", "/models", "run.bin ..", "", "", OVMSG_CFG_PATH_REFUSED},
        {"/opt/cfg", "", "/models", "/etc/passwd", "", "", OVMSG_CFG_PATH_REFUSED},
        {"", "conf.bin", "/models", "run.bin model.m", "", "", OVMSG_CFG_PATH_REFUSED},
        {"/opt/cfg", "", "/models", std::string(256, 'm'), "", "", OVMSG_CFG_PATH_REFUSED},  // no such file name
        {"/opt/cfg", "", "/models", std::string(512, 'm'), "", "", OVMSG_CFG_WORD_TOO_LONG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.substr(0, 40));
        m_config.m_configuratorExeDir = c.exeDir;
        m_config.m_configuratorExeFileName = c.exeFile;
        m_config.m_configuratorModelDir = c.modelDir;
        COVModelConfig run(nullptr, &m_config);
        COVModelInfo info;
        info.SetConfigModelFileName(c.entry);
        // The attribute checks that the rest of the information is kept as given, also when the
        // entry is refused.
        info.SetAttribute("Plant", "North");
        EXPECT_EQ(run.AddModelInfo(info), c.status);
        // Even a refused entry leaves a model information in the run; its two paths are then
        // empty.
        ASSERT_TRUE(run.GetModelInfo());
        EXPECT_EQ(run.GetModelInfo()->GetConfigExeFileName(), c.program);
        EXPECT_EQ(run.GetModelInfo()->GetConfigModelFileName(), c.model);
        std::string value;
        EXPECT_TRUE(run.GetModelInfo()->GetAttribute("Plant", value) && value == "North");
        std::string refusal;
        EXPECT_EQ(run.GetPathRefusal(refusal), c.status);
        if (c.status) {
            EXPECT_EQ(run.GetErrorCode(), c.status);
            EXPECT_FALSE(refusal.empty());
            // The start refuses it too, before anything is launched.
            EXPECT_EQ(run.StartConfigurator(), OVMSG_CFG_LAUNCH);
            // The launch error stands on top. The refusal is below it twice, since AddModelInfo
            // reported it before the start did so again.
            EXPECT_EQ(ErrorStack(run).numbers, (std::vector<uint16_t>{OVMSG_CFG_LAUNCH, c.status, c.status}));
        }
    }
    EXPECT_EQ(Launches(), 0u);
}

// A relative model folder is the configuration file's neighbour, not the current folder's; an
// absolute one, or none, stays as given.
TEST_F(ModelConfigTest, ARelativeModelFolderLiesBesideTheConfigurationFile) {
    // A trailing slash on the folder makes no difference to the result. Without a configuration
    // file name there is nothing to put the folder beside, so it stays relative.
    const struct {
        const char* cfgFile;
        const char* modelDir;
        const char* model;
    } cases[] = {{"/srv/orvane/ORVANE.CFG", "models", "/srv/orvane/models/desk.ovm"},
                 {"/srv/orvane/ORVANE.CFG", "models/", "/srv/orvane/models/desk.ovm"},
                 {"/srv/orvane/ORVANE.CFG", "/opt/models", "/opt/models/desk.ovm"},
                 {"/srv/orvane/ORVANE.CFG", "", "desk.ovm"},
                 {"", "models", "models/desk.ovm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cfgFile) + " " + c.modelDir);
        m_config.m_cfgFileName = c.cfgFile;
        m_config.m_configuratorExeDir = "/opt/cfg";
        m_config.m_configuratorModelDir = c.modelDir;
        COVModelConfig run(nullptr, &m_config);
        COVModelInfo info;
        info.SetConfigModelFileName("desk.ovm");
        ASSERT_EQ(run.AddModelInfo(info), 0);
        EXPECT_EQ(run.GetModelInfo()->GetConfigModelFileName(), c.model);
    }
}

TEST_F(ModelConfigTest, ModelClassesKeepTheirValues) {
    COVModelInfo info;
    EXPECT_EQ(info.SetAttribute("b", "2"), 0);
    info.SetAttribute("a", "1");
    // Setting a key again replaces its value: the enumeration below has b once, with 3.
    info.SetAttribute("b", "3");
    info.SetConfigStateFileName("state");
    std::string key, value, pairs;
    COVModelInfo::Position at;
    // The position belongs to the caller, unlike that of the line lists, which the run keeps. The
    // pairs come in key order, so a is first although b was set earlier.
    for (int more = info.EnumModelInfo(1, key, value, at); more; more = info.EnumModelInfo(0, key, value, at))
        pairs += key + "=" + value + ";";
    EXPECT_EQ(pairs, "a=1;b=3;");
    EXPECT_FALSE(info.GetAttribute("A", value));  // keys compare case-sensitively
    // The copy has its own attributes and file names, which clearing the original must not touch.
    COVModelInfo copy(info);
    info.ClearItems();
    EXPECT_EQ(info.GetNumAttributes(), 0u);
    EXPECT_EQ(copy.GetNumAttributes(), 2u);
    EXPECT_EQ(copy.GetConfigStateFileName(), "state");

    COVModelLine line = Line("1-A", "Pump", "2", "blue");
    line.SetValidityState(1);
    // Not yet classified counts as modified; the line stops being so once its status is unchanged.
    EXPECT_TRUE(line.IsLineModified());
    line.SetLineStatus(OVCFG_LINE_UNCHANGED);
    EXPECT_FALSE(line.IsLineModified());
    COVModelLine copied(line);
    // Clearing resets the class and the validity together with the texts, so the object can be
    // used for another line.
    line.ClearItems();
    EXPECT_EQ(line.GetLineStatus(), OVCFG_LINE_UNCLASSIFIED);
    EXPECT_EQ(line.IsLineValid(), 0);
    EXPECT_EQ(line.GetRowId(), "");
    EXPECT_EQ(copied.GetRowId(), "1-A");
    EXPECT_EQ(copied.IsLineValid(), 1);

    COVModelConfig run;
    COVModelLine* given = nullptr;
    EXPECT_EQ(run.EnumOldModelLines(1, given), 0);
    // Removal takes the line the enumeration last handed out. Before there is one, nothing is
    // removed.
    EXPECT_FALSE(run.RemoveOldModelLineItem());
    for (const char* id : {"1", "2", "3"}) {
        COVModelLine sent = Line(id, "P", "1", "");
        run.AddModelLine(sent);
    }
    ASSERT_EQ(run.EnumOldModelLines(1, given), 1);
    ASSERT_EQ(run.EnumOldModelLines(0, given), 1);
    // The line enumerated last is 2. It leaves the run and is handed to the caller, which can
    // still read it.
    auto removed = run.RemoveOldModelLineItem();
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->GetRowId(), "2");
    // A second removal has no current line until the enumeration goes on. That then continues with
    // 3, so removing inside a loop skips nothing.
    EXPECT_FALSE(run.RemoveOldModelLineItem());
    ASSERT_EQ(run.EnumOldModelLines(0, given), 1);
    EXPECT_EQ(given->GetRowId(), "3");
    EXPECT_EQ(run.EnumOldModelLines(0, given), 0);
    EXPECT_EQ(run.GetOldLinesCount(), 2u);
    // Without link: no returned lines, nothing to stop.
    COVModelLine back = Line("9", "P", "1", "");
    run.AddNewModelLine(back);
    EXPECT_EQ(run.GetNewLinesCount(), 0u);
    EXPECT_EQ(run.StopConfigurator(1), 0);
    EXPECT_EQ(run.OLEAutomationInProgress(), 0);
}

TEST_F(ModelConfigTest, TheArgumentVectorArrivesExactly) {
    struct Case { const char* word; bool verify; };
    const Case cases[] = {
        {"model.m", false},
        {"model.m", true},
        {"it's\"quoted\".m", false},
        {"a;b&&c|d.m", false},
        {"$(x)`y`.m", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // The program appends to the log, so it is deleted before each pass to let the whole
        // content be compared.
        std::filesystem::remove(m_log);
        auto run = MakeRun(c.word);
        EXPECT_EQ(c.verify ? run->VerifyConfiguration() : run->StartConfigurator(), 0);
        EXPECT_EQ(run->IsVerifyMode(), c.verify ? 1 : 0);
        // The path arrives as one argument with quotes, semicolons and dollar signs untouched, as
        // it would not if a shell read the line. Only a verification adds the second argument.
        EXPECT_EQ(ReadAll(m_log), "DummyArg\n" + m_dir + "/" + c.word + "\n" + (c.verify ? "/Verify\n" : ""));
        // Ended already: nothing to wait for.
        EXPECT_FALSE(run->GetCIO()->WaitUntilProcessTerminates());
    }
}

TEST_F(ModelConfigTest, ACommandLineOverItsRoomIsRefused) {
    // "DummyArg " and the model path: 259 characters fit, 260 do not.
    const size_t room = COVModelConfig::kMaxCommandLine - 9 - m_dir.size() - 1;
    for (size_t extra : {size_t{0}, size_t{1}}) {
        SCOPED_TRACE(extra);
        std::filesystem::remove(m_log);
        auto run = MakeRun(std::string(room + extra, 'm'));
        EXPECT_EQ(run->StartConfigurator(), extra ? OVMSG_CFG_LAUNCH : 0);
        EXPECT_EQ(Launches(), extra ? 0u : 1u);
        if (extra) {
            // The launch error is followed by its cause, and the log shows that the program was
            // not started.
            EXPECT_EQ(ErrorStack(*run).numbers, (std::vector<uint16_t>{OVMSG_CFG_LAUNCH, OVMSG_CFG_LINE_TOO_LONG}));
        }
    }
}

TEST_F(ModelConfigTest, OutcomesOfTheWait) {
    using Automation = std::function<void(COVModelConfig& run, ModelConfigTest& test)>;
    // Builds a function that returns the given lines and then stops the run. It owns its copy of
    // the lines and is mutable because AddNewModelLine takes them by a reference it may write
    // through.
    const auto deliver = [](std::vector<COVModelLine> lines, int accepted) {
        return [lines, accepted](COVModelConfig&, ModelConfigTest&) mutable {
            // Runs inside the nested loop of StartConfigurator, while the program is held, so the
            // waiting run is the one found here.
            COVModelConfig* current = COVModelConfig::GetConfiguratorObject();
            ASSERT_TRUE(current);
            EXPECT_EQ(current->OLEAutomationInProgress(), 1);
            for (auto& line : lines) current->AddNewModelLine(line);
            // The 1 says that there was a waiting run to signal; a run without link answers 0. The
            // argument decides whether the returned lines are accepted and classified.
            EXPECT_EQ(current->StopConfigurator(accepted), 1);
        };
    };
    struct Case {
        const char* what;
        bool hold;                 // the program keeps running until released
        const char* program;
        Automation automation;
        uint16_t status;
        const char* returned;
        const char* sentLeft;
        size_t launches;
    };
    // In the first case A matches the line sent and gets 104. B, C and D differ in quantity,
    // product and configuration and get 102, and the line without row id gets 103. Z was not sent
    // and the second A finds its counterpart used up, so both stay 105. E never came back and is
    // added with 101, which leaves no sent lines.
    const Case cases[] = {
        {"accepted: classified", true, "fake_configurator",
         deliver({Line("A", "Pump", "1", "blue"), Line("B", "Pump", "2", "blue"), Line("C", "Valve", "1", "blue"),
                  Line("D", "Pump", "1", "red"), Line("", "Hose", "1", ""), Line("Z", "Pump", "1", "blue"),
                  Line("A", "Pump", "1", "blue")}, 1),
         0, "A:104 B:102 C:102 D:102 :103 Z:105 A:105 E:101", "", 1},
        {"first line classified already", true, "fake_configurator",
         deliver({Line("A", "Pump", "9", "blue", OVCFG_LINE_UNCHANGED), Line("", "Hose", "1", "")}, 1),
         0, "A:104 :105", "A:105 B:105 C:105 D:105 E:105", 1},
        {"signalled without acceptance", true, "fake_configurator", deliver({Line("A", "Pump", "1", "blue")}, 0),
         OVMSG_CFG_NOT_ACCEPTED, "A:105", "A:105 B:105 C:105 D:105 E:105", 1},
        {"signalled, then ended before the wait looked", true, "fake_configurator",
         [](COVModelConfig& run, ModelConfigTest& test) {
             ASSERT_EQ(COVModelConfig::GetConfiguratorObject(), &run);
             // The signal comes first and the program ends before the wait looks again. The signal
             // counts, so the status is 0 and not the one for a program that ended early.
             EXPECT_EQ(run.StopConfigurator(1), 1);
             test.Release();
             EXPECT_TRUE(run.GetCIO()->WaitUntilProcessTerminates());
         },
         0, "", "A:105 B:105 C:105 D:105 E:105", 1},
        {"ended first, no automation client", false, "fake_configurator", nullptr, 0, "",
         "A:105 B:105 C:105 D:105 E:105", 1},
        {"ended first after an automation client", true, "fake_configurator",
         [](COVModelConfig&, ModelConfigTest& test) {
             // Fetching the current run makes the difference to the case before: once a client has
             // done so, a program that ends without a stop gives OVMSG_CFG_ENDED, whereas without
             // a client the same end gives 0.
             ASSERT_TRUE(COVModelConfig::GetConfiguratorObject());
             test.Release();
         },
         OVMSG_CFG_ENDED, "", "A:105 B:105 C:105 D:105 E:105", 1},
        {"program cannot start", false, "no_such_configurator", nullptr, OVMSG_CFG_LAUNCH, "",
         "A:105 B:105 C:105 D:105 E:105", 0},
        {"a second run meanwhile", true, "fake_configurator",
         [](COVModelConfig& first, ModelConfigTest& test) {
             {
                 // Refused, it never takes the waiting run's place for the automation calls.
                 auto second = test.MakeRun("other.m");
                 // A run normally becomes the current one when it is created, but not while
                 // another is waiting.
                 EXPECT_EQ(COVModelConfig::GetConfiguratorObject(), &first);
                 EXPECT_EQ(second->StartConfigurator(), OVMSG_CFG_BUSY);
                 EXPECT_EQ(COVModelConfig::GetConfiguratorObject(), &first);
             }
             // The refused run is destroyed by now, and that must not clear the place of the one
             // still waiting.
             EXPECT_EQ(COVModelConfig::GetConfiguratorObject(), &first);
             EXPECT_EQ(first.StopConfigurator(1), 1);
         },
         0, "", "A:105 B:105 C:105 D:105 E:105", 1},  // accepted, but no line returned: nothing to classify
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(m_log);
        // The FIFO of the pass before is removed, so that HoldingModel can make a new one under
        // the same name.
        std::filesystem::remove(m_dir + "/hold.fifo");
        m_config.m_configuratorExeFileName = c.program;
        auto run = MakeRun(c.hold ? HoldingModel() : "model.m");
        for (const char* id : {"A", "B", "C", "D", "E"}) {
            COVModelLine sent = Line(id, "Pump", "1", "blue");
            run->AddModelLine(sent);
        }
        // Posted before the start because StartConfigurator returns only after its wait; the
        // function runs within that call, while the run and the case it refers to still exist.
        if (c.automation) ov::PostToLoop([&c, &run, this] { c.automation(*run, *this); });
        EXPECT_EQ(run->StartConfigurator(), c.status);
        EXPECT_EQ(run->OLEAutomationInProgress(), 0);
        EXPECT_EQ(COVModelConfig::IsOLEClientUsingCIO(), 0);
        EXPECT_EQ(ConfigLines(*run, true), c.returned);
        EXPECT_EQ(ConfigLines(*run, false), c.sentLeft);
        // Several cases stop the wait while the program is still held. It is let go here and
        // waited for, so that its log is complete and it is gone before the next pass removes the
        // files.
        Release();
        run->GetCIO()->WaitUntilProcessTerminates();
        // The process has been waited for above, so a further wait has nothing left to do.
        EXPECT_FALSE(run->GetCIO()->WaitUntilProcessTerminates());
        EXPECT_EQ(Launches(), c.launches);
        if (c.status == OVMSG_CFG_ENDED || c.status == OVMSG_CFG_LAUNCH) {
            Stack stack = ErrorStack(*run);
            ASSERT_FALSE(stack.numbers.empty());
            EXPECT_EQ(stack.numbers[0], c.status);
            // The message names the program, which tells a wrong file name from other failures to
            // start.
            EXPECT_NE(stack.texts[0].find(c.program), std::string::npos) << stack.texts[0];
        }
    }
}

TEST_F(ModelConfigTest, ExportAsksBeforeReplacingAFile) {
    struct Case {
        const char* what; bool exists; int answer; bool programOk; bool verify;  // answer -1: no question callback
        bool asked; bool exported; uint16_t status;
    };
    // With a file in the way the answer decides, and no one to ask counts as No. The program's
    // start does not matter: after a failed start a Yes still exports, and the status remains
    // OVMSG_CFG_LAUNCH. A verification neither asks nor exports.
    const Case cases[] = {
        {"exists, No", true, 0, true, false, true, false, 0},
        {"exists, Yes", true, 1, true, false, true, true, 0},
        {"exists, no one to ask", true, -1, true, false, false, false, 0},
        {"new file", false, 0, true, false, false, true, 0},
        {"start failed, No", true, 0, false, false, true, false, OVMSG_CFG_LAUNCH},
        {"start failed, Yes", true, 1, false, false, true, true, OVMSG_CFG_LAUNCH},
        {"verification exports nothing", false, 1, true, true, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = m_dir + "/export.txt";
        std::filesystem::remove(file);
        // The old content has no "exported" line, so a file left alone can be told from one that
        // was replaced.
        if (c.exists) std::ofstream(file) << "old\n";
        std::string question;
        if (c.answer >= 0)
            COVModelConfig::SetQuestion([&](const std::string& text) {
                question = text;
                return c.answer == 1;
            });
        else
            COVModelConfig::SetQuestion(nullptr);
        m_config.m_configuratorDLLName = "omtestconfigurator.so";
        m_config.m_configuratorModelExportFileName = file;
        m_config.m_configuratorExeFileName = c.programOk ? "fake_configurator" : "no_such_configurator";
        auto run = MakeRun("model.m");
        EXPECT_EQ(c.verify ? run->VerifyConfiguration() : run->StartConfigurator(), c.status);
        // The text stays empty unless the callback ran, which makes it the sign that a question
        // was put.
        EXPECT_EQ(!question.empty(), c.asked);
        if (c.asked) {
            EXPECT_NE(question.find(file), std::string::npos) << question;
        }
        EXPECT_EQ(ReadAll(file).find("exported " + m_dir + "/model.m") != std::string::npos, c.exported);
    }
}

TEST_F(ModelConfigTest, TheConfiguratorLibrary) {
    struct Case { const char* library; uint16_t status; bool text; };
    // A library that loads but lacks the entry point gives its status without a message; one that
    // cannot be loaded leaves a message with its name. A name with a folder part is refused like
    // one that is not there.
    const Case cases[] = {
        {"omtestplugin.so", OVMSG_CFG_NO_INIT, false},            // no "InitConfigurator"
        {"no_such_configurator.so", OVMSG_CFG_DLL_LOAD, true},
        {"../omtestconfigurator.so", OVMSG_CFG_DLL_LOAD, true},   // names a folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        m_config.m_configuratorDLLName = c.library;
        auto run = MakeRun("model.m");
        // A failure is tried again by the next start or verification.
        EXPECT_EQ(run->StartConfigurator(), c.status);
        EXPECT_EQ(run->VerifyConfiguration(), c.status);
        // The library comes before the launch, so after its failure there is no link to a program.
        EXPECT_FALSE(run->GetCIO());
        Stack stack = ErrorStack(*run);
        if (c.text) {
            // One entry for each of the two attempts, which shows that the second call tried the
            // library again.
            EXPECT_EQ(stack.numbers, (std::vector<uint16_t>{c.status, c.status}));
            EXPECT_NE(stack.texts[0].find(c.library), std::string::npos);
        } else {
            EXPECT_TRUE(stack.numbers.empty());
        }
    }
    EXPECT_EQ(Launches(), 0u);
    // With a usable library the run goes through, so the earlier failures leave nothing behind
    // that affects a new run.
    m_config.m_configuratorDLLName = "omtestconfigurator.so";
    auto run = MakeRun("model.m");
    EXPECT_EQ(run->StartConfigurator(), 0);
    EXPECT_TRUE(run->GetCIO());
    EXPECT_EQ(Launches(), 1u);
}

TEST_F(ModelConfigTest, TheCurrentRun) {
    EXPECT_EQ(COVModelConfig::GetConfiguratorObject(), nullptr);
    // Without a run there is nothing for an automation client to use, and the answer is 1; it
    // turns 0 as soon as a run exists.
    EXPECT_EQ(COVModelConfig::IsOLEClientUsingCIO(), 1);
    {
        COVModelConfig run;
        EXPECT_EQ(COVModelConfig::IsOLEClientUsingCIO(), 0);
        EXPECT_EQ(COVModelConfig::GetConfiguratorObject(), &run);
        {
            // Neither run is waiting here, so the newer one takes the place. A waiting run would
            // keep it.
            COVModelConfig inner;
            EXPECT_EQ(COVModelConfig::GetConfiguratorObject(), &inner);
        }
        // Destroying the current run leaves none: the outer run still exists but does not get its
        // place back.
        EXPECT_EQ(COVModelConfig::GetConfiguratorObject(), nullptr);
    }
    EXPECT_EQ(COVModelConfig::GetConfiguratorObject(), nullptr);
}

}  // namespace
