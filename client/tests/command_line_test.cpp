// The command line's two passes, and what start-up makes of them: the configuration file's
// folder, the language, the window size, options after an unknown one, and a password.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/command_line.h"
#include "client/tests/client_fixture.h"
#include "platform/ui/message_box.h"

namespace client::test {
namespace {

// Checks the command line at two levels. The parsing tests hand token arrays or texts straight to
// the readers and compare the returned values, and they also look at the token array afterwards,
// because the second pass and the screenshot option change it in place. The start-up tests run the
// application through the client fixture, with box and logon answers queued beforehand, and read
// the outcome from the boxes shown, the configuration and the main window. In both passes the
// reading can end early, so many rows put a /U or /C behind the stopping point to show that it is
// not taken.
TEST(CommandLine, TheFirstPassTakesTheConfigurationTheLanguageAndTheUpgradeSkip) {
    struct Case {
        CStringArray tokens;
        const char* config;  // "" when none is given
        const char* language;
        int skip;
    };
    // In the third row "deu" comes back as "DEU", so the language is upper-cased while a file name
    // keeps its case. In the fourth, /BC swallows 1, 2, 3, 4 and /C, which leaves /U to be read
    // next and the configuration absent.
    const Case cases[] = {
        {{"/c", "myconf.cfg"}, "myconf.cfg", "", 0},
        {{"/C", "\"my conf.cfg\""}, "my conf.cfg", "", 0},  // quotes removed
        {{"/L", "deu", "/U", "x"}, "", "DEU", 0},
        {{"/BC", "1", "2", "3", "4", "/C", "/U", "x"}, "", "", 1},  // five tokens passed over, /C among them
        {{"/U", "x", "", "/C", "late.cfg"}, "", "", 0},              // the pass ends at an empty token
    };
    for (const Case& c : cases) {
        // A row needs either no tokens or at least two, since the second token is read whenever
        // the row is not empty.
        SCOPED_TRACE(c.tokens.size() ? c.tokens[0] + " " + c.tokens[1] : "");
        const OVFirstPass pass = OVReadFirstPass(c.tokens);
        // An option that was not given and one given as an empty text look alike here; both
        // compare equal to "".
        EXPECT_EQ(pass.configFile.value_or(""), c.config);
        EXPECT_EQ(pass.language.value_or(""), c.language);
        EXPECT_EQ(pass.skipUpgradeCheck, c.skip);
    }
}

TEST(CommandLine, TheSecondPassSetsWhatItReadsUntilAnOptionItDoesNotKnow) {
    using Stop = OVSecondPass::Stop;
    struct Case {
        CStringArray tokens;
        const char* user;
        int sqlTrace;
        const char* sqlLog;
        Stop stop;
        const char* stopToken;
    };
    // In the fourth row the reading stops at /Frobnicate, so the later /S leaves the trace at 0
    // and "ann" is not replaced by "bob". In the fifth, /BC takes a to e and the /U behind them
    // still counts. The sixth shows /C and /L passed over with their arguments, and /u accepted
    // with its value's case kept.
    const Case cases[] = {
        {{"/S", "/U", "ORVDEMO"}, "ORVDEMO", 1, "", Stop::None, ""},       // /S before /U: no log name
        {{"/S", "trace.log", "/U", "ann"}, "ann", 1, "trace.log", Stop::None, ""},
        {{"/S", "-W"}, "", 1, "", Stop::None, ""},                          // "-" starts the next option
        {{"/U", "ann", "/Frobnicate", "/S", "/U", "bob"}, "ann", 0, "", Stop::UnknownOption, "/Frobnicate"},
        {{"/BC", "a", "b", "c", "d", "e", "/U", "ORVDEMO"}, "ORVDEMO", 0, "", Stop::None, ""},
        {{"/C", "x.cfg", "/L", "DEU", "/u", "low"}, "low", 0, "", Stop::None, ""},
        {{"-Embedding", "/U", "ann"}, "", 0, "", Stop::Refused, "-Embedding"},
        {{"/automation"}, "", 0, "", Stop::Refused, "/automation"},
    };
    for (const Case& c : cases) {
        // The second pass takes a modifiable array and may blank entries in it, so it works on a
        // copy of the constant row.
        CStringArray tokens = c.tokens;
        // The "/automation" row has a single token, hence the size check before the second is
        // read.
        SCOPED_TRACE(tokens[0] + " " + (tokens.size() > 1 ? tokens[1] : ""));
        const OVSecondPass pass = OVReadSecondPass(tokens);
        EXPECT_EQ(pass.user.value_or(""), c.user);
        EXPECT_EQ(pass.sqlTrace, c.sqlTrace);
        EXPECT_EQ(pass.sqlLogFile, c.sqlLog);
        EXPECT_EQ(pass.stop, c.stop);
        EXPECT_EQ(pass.stopToken, c.stopToken);
    }
}

TEST(CommandLine, OnlyADashGivesAPasswordAndAWrittenOneIsRefusedAndWiped) {
    CStringArray dash = {"/P", "-", "/U", "ann"};
    const OVSecondPass fromInput = OVReadSecondPass(dash);
    EXPECT_EQ(fromInput.password, OVSecondPass::Password::StandardInput);
    EXPECT_EQ(fromInput.user.value_or(""), "ann");

    // /D stands behind the password so that the checks below can tell whether reading went on
    // after the refusal.
    CStringArray written = {"/U", "ann", "/P", "Tulip-Secret-9", "/D", "Sample"};
    const OVSecondPass refused = OVReadSecondPass(written);
    EXPECT_EQ(refused.password, OVSecondPass::Password::None);
    EXPECT_EQ(refused.stop, OVSecondPass::Stop::UnknownOption);
    EXPECT_EQ(refused.stopToken, "/P");  // never the text
    EXPECT_FALSE(refused.dataSource);    // what follows is not in force
    // The text is blanked in the caller's own array and its slot stays, so index 3 is still valid
    // and now empty.
    EXPECT_EQ(written[3], "");
    EXPECT_EQ(refused.user.value_or(""), "ann");
}

// /P is never another option's argument: what follows it is refused and wiped wherever it stands,
// and the refusal names the option only.
TEST(CommandLine, AWrittenPasswordIsRefusedAndWipedWhateverComesBeforeIt) {
    struct Case {
        CStringArray tokens;
        size_t secret;     // where the password stands
        const char* user;  // what /U took
        bool userGiven;
    };
    // In the first row /U finds /P where its value should be and is left without one. In the last,
    // /BC would pass over five tokens, a and b and then /P and its text, yet /P is still
    // recognised and token 4 is wiped.
    const Case cases[] = {
        {{"/U", "/P", "Secret"}, 2, "", false},
        {{"/U", "ann", "/p", "Secret"}, 3, "ann", true},
        {{"/D", "/P", "Secret", "/U", "ann"}, 2, "", false},
        {{"/C", "/P", "Secret"}, 2, "", false},
        {{"/BC", "a", "b", "/P", "Secret"}, 4, "", false},
    };
    for (const Case& c : cases) {
        CStringArray tokens = c.tokens;
        SCOPED_TRACE(tokens[0] + " " + tokens[1]);
        const OVSecondPass pass = OVReadSecondPass(tokens);
        EXPECT_EQ(pass.stop, OVSecondPass::Stop::UnknownOption);
        // The stop token keeps the case in which the option was typed.
        EXPECT_TRUE(pass.stopToken == "/P" || pass.stopToken == "/p") << pass.stopToken;
        EXPECT_EQ(tokens[c.secret], "");
        // Checked apart from the value, because an absent user and an empty one would both read as
        // "" in the next line.
        EXPECT_EQ(pass.user.has_value(), c.userGiven);
        EXPECT_EQ(pass.user.value_or(""), c.user);
        EXPECT_FALSE(pass.dataSource);
        // Searching the whole array also finds a copy that was moved to another slot or joined to
        // other text.
        for (const std::string& token : tokens) EXPECT_EQ(token.find("Secret"), std::string::npos);
    }
}

TEST(CommandLine, AWindowSizeIsBoundedAndAnyOtherIsRefused) {
    struct Case {
        const char* size;
        bool taken;
        int width, height;
    };
    // Both bounds belong to the range: 200 and 16384 pass, 199 and 16385 do not. A sign, a missing
    // number and text after the height are refused too, and 99999999999, too large for a 32-bit
    // int, must not wrap into a valid width.
    const Case cases[] = {
        {"200x200", true, 200, 200},     {"16384x16384", true, 16384, 16384}, {"1024x700", true, 1024, 700},
        {"199x200", false, 0, 0},        {"200x16385", false, 0, 0},          {"0x0", false, 0, 0},
        {"-1x5", false, 0, 0},           {"60000x60000", false, 0, 0},        {"x", false, 0, 0},
        {"800x", false, 0, 0},           {"+800x600", false, 0, 0},           {"800x600x2", false, 0, 0},
        {"99999999999x300", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Refused rows expect 0 for both, so the 800 of "800x" must not be left behind in the
        // width.
        int width = 0, height = 0;
        EXPECT_EQ(OVParseWindowSize(c.size, width, height), c.taken);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        CStringArray tokens = {"/R", c.size, "/U", "ann"};
        const OVSecondPass pass = OVReadSecondPass(tokens);
        if (c.taken) {
            EXPECT_EQ(pass.stop, OVSecondPass::Stop::None);
            EXPECT_EQ(pass.windowSize.value_or(""), c.size);
            EXPECT_EQ(pass.user.value_or(""), "ann");
        } else {
            EXPECT_EQ(pass.stop, OVSecondPass::Stop::UnknownOption);
            // Unlike a refused password, a refused size is repeated in full after its option, for
            // example "/R 199x200".
            EXPECT_EQ(pass.stopToken, std::string("/R ") + c.size);
            EXPECT_FALSE(pass.windowSize);
            EXPECT_FALSE(pass.user);  // what follows is not in force
        }
    }
    // Without a lower-case x the size is no size at all: the window is maximised, nothing told.
    CStringArray upper = {"/R", "800X600"};
    EXPECT_EQ(OVReadSecondPass(upper).stop, OVSecondPass::Stop::None);
}

TEST(CommandLine, AnAbsoluteTraceFileInAnExistingFolderIsTheTraceFile) {
    const std::string folder = ov::test::FreshTestFolder();
    const std::string file = ov::JoinPath(folder, "trace.sql");
    struct Case {
        CStringArray tokens;
        const char* log;
        OVSecondPass::Stop stop;
    };
    // The expected log of the first row points into the string "file", which therefore has to
    // outlive the table. Only the folder has to exist; the test does not create trace.sql itself.
    const Case cases[] = {
        {{"/S", file, "/U", "ann"}, file.c_str(), OVSecondPass::Stop::None},
        {{"/S", "trace.sql", "/U", "ann"}, "trace.sql", OVSecondPass::Stop::None},
        {{"/S", "/U", "ann"}, "", OVSecondPass::Stop::None},  // the root's "file" is the next option
        {{"/S", folder + "/missing/trace.sql", "/U", "ann"}, "", OVSecondPass::Stop::UnknownOption},
        {{"/S", folder + "/", "/U", "ann"}, "", OVSecondPass::Stop::UnknownOption},  // a folder names no file
    };
    for (const Case& c : cases) {
        CStringArray tokens = c.tokens;
        SCOPED_TRACE(tokens[1]);
        const OVSecondPass pass = OVReadSecondPass(tokens);
        // Holds for the refused names too: /S has switched the trace on even when its file name
        // stops the reading.
        EXPECT_EQ(pass.sqlTrace, 1);
        EXPECT_EQ(pass.sqlLogFile, c.log);
        EXPECT_EQ(pass.stop, c.stop);
        if (c.stop == OVSecondPass::Stop::None) EXPECT_EQ(pass.user.value_or(""), "ann");
    }
}

TEST(CommandLine, TheScreenshotOptionIsTakenOutWhereverItStands) {
    struct Case {
        CStringArray tokens;
        bool ok;
        std::string file;
        CStringArray left;
    };
    // In the last row the option itself is removed but the empty token after it stays, so a failed
    // call still changes the array.
    const Case cases[] = {
        {{"/U", "ann", "--screenshot", "out.png", "/P", "-"}, true, "out.png", {"/U", "ann", "/P", "-"}},
        {{"--screenshot", "a b.png"}, true, "a b.png", {}},
        {{"/U", "ann"}, true, "", {"/U", "ann"}},
        {{"/U", "ann", "--screenshot"}, false, "", {"/U", "ann"}},
        {{"--screenshot", "", "/U", "ann"}, false, "", {"", "/U", "ann"}},
    };
    for (const Case& c : cases) {
        CStringArray tokens = c.tokens;
        // A value other than empty shows that the call clears the name when the option is absent
        // or has no file.
        std::string file = "before";
        EXPECT_EQ(OVTakeScreenshotOption(tokens, file), c.ok) << c.tokens.size();
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(tokens, c.left);
    }
}

TEST(CommandLine, AWindowSizeNeedsALowerCaseX) {
    struct Case {
        const char* text;
        bool parsed;
        int width, height;
    };
    const Case cases[] = {{"800x600", true, 800, 600}, {"800X600", false, 0, 0}, {"", false, 0, 0}};
    for (const Case& c : cases) {
        int width = 0, height = 0;
        EXPECT_EQ(OVParseWindowSize(c.text, width, height), c.parsed) << c.text;
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
    }
}

TEST(CommandLine, TheLanguageIsReadUpperCasedWithItsDefaults) {
    const std::string dir = ov::test::FreshTestFolder();
    struct Case {
        const char* text;  // null: no file
        const char* language;
        const char* resource;
    };
    // The first row writes no file and still expects success with the default ENU. The last shows
    // section and key names matched in any case, while a resource language that is not set stays
    // empty instead of taking a default.
    const Case cases[] = {
        {nullptr, "ENU", ""},
        {"[Orvane]\nDataSource = Sample\n", "ENU", ""},
        {"[Orvane]\nLanguage = deu\n", "DEU", ""},
        {"[orvane]\nlanguage = fra\nResourceLanguage = enu\n", "FRA", "ENU"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string file = ov::JoinPath(dir, "case" + std::to_string(n++) + ".cfg");
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before it is read back.
        if (c.text) std::ofstream(file) << c.text;
        std::string language, resource;
        // The last argument chooses the entry: 0 reads Language, 1 reads ResourceLanguage.
        EXPECT_EQ(COVVelmorApp::ReadLanguage(file, language, 0), 1);
        EXPECT_EQ(COVVelmorApp::ReadLanguage(file, resource, 1), 1);
        EXPECT_EQ(language, c.language) << file;
        EXPECT_EQ(resource, c.resource) << file;
    }
}

// Start-ups that stop early, for what the command line made of the file names and languages.
class CommandLineStart : public ClientTest {};

TEST_F(CommandLineStart, ANameWithoutAFolderIsTheProgramFoldersAndOneWithAFolderIsTakenAsItIs) {
    struct Case {
        CStringArray tokens;
        std::string shown;  // the file 21604 names
    };
    const Case cases[] = {
        {{"/c", "myconf.cfg"}, m_program + "/myconf.cfg"},
        {{"/C", "myconf.cfg"}, m_program + "/myconf.cfg"},
        {{"/C", "sub/myconf.cfg"}, "sub/myconf.cfg"},
        {{"/C", m_root + "/none.cfg"}, m_root + "/none.cfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tokens[1]);
        // Boxes from the previous row would otherwise add to the count, which must be exactly one
        // for this start.
        env.prompt.boxes.clear();
        AnswerBoxes(1);
        EXPECT_EQ(Start(c.tokens), 0);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_NE(Boxes()[0].find(c.shown), std::string::npos) << Boxes()[0];
        // A start that failed on its configuration file ends with 1; the window size test below
        // gets 0 after a start that succeeded.
        EXPECT_EQ(Stop(), 1);
    }
}

TEST_F(CommandLineStart, AGivenLanguageNamesThePackWhenTheConfigurationHasNoResourceLanguage) {
    AnswerBoxes(1);
    EXPECT_EQ(Start({"/L", "deu", "/C", m_cfg}), 0);
    EXPECT_EQ(app->m_strLanguage, "DEU");
    // With no ResourceLanguage configured, the language from /L serves for both, and the box then
    // names the pack by that ending.
    EXPECT_EQ(app->m_strResourceLanguage, "DEU");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("\"shellrespack.DEU\""), std::string::npos) << Boxes()[0];
}

TEST_F(CommandLineStart, AnUnknownOptionIsToldOnceAndTheOptionsBeforeItAreInForce) {
    AnswerLogons({});
    AnswerBoxes(1);
    // /S is followed by another option and so gets no log name, /Q takes "labels.log", and reading
    // stops at /Nonsense. The start still goes on to the logon dialog, and cancelling that gives
    // the 0.
    EXPECT_EQ(Start({"/C", m_cfg, "/S", "/Q", "labels.log", "/Nonsense", "/U", "ORVDEMO"}), 0);  // the dialog cancelled
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("/Nonsense"), std::string::npos) << Boxes()[0];
    EXPECT_EQ(config->m_bSqlTrace, 1);
    EXPECT_EQ(config->m_labelQAFile, "labels.log");
    EXPECT_EQ(config->m_userName, "");  // /U came after it: the logon dialog asked
    EXPECT_EQ(logons.size(), 1u);
}

// "/U /P Secret": the user is not "/P", the box names the option only, and no copy of the
// password is left in what the application keeps of its command line.
TEST_F(CommandLineStart, APasswordAfterAnOptionIsNeverShown) {
    AnswerLogons({});
    AnswerBoxes(1);
    EXPECT_EQ(Start({"/C", m_cfg, "/U", "/P", "Tulip-Secret-9"}), 0);  // the logon dialog cancelled
    ASSERT_EQ(Boxes().size(), 1u);
    // The whole text is compared, so anything beyond "/P" in the box would fail.
    EXPECT_EQ(Boxes()[0], OVFormatMessage(21757, {"/P"}, 8));
    EXPECT_NE(config->m_userName, "/P");
    EXPECT_EQ(config->m_password, "");
    for (const std::string& token : app->CommandLineTokens()) EXPECT_EQ(token.find("Tulip"), std::string::npos);
}

TEST_F(CommandLineStart, ARefusedWindowSizeIsToldAndTheWindowFillsTheScreen) {
    AnswerBoxes(1);
    // The refused size is reported but does not end the start, which returns 1.
    ASSERT_EQ(StartLoggedOn({"/R", "60000x60000"}), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], OVFormatMessage(21757, {"/R 60000x60000"}, 8));
    const ovui::Size screen = ovui::system().screenSize();
    EXPECT_EQ(Main()->windowRect(), (ovui::Rect{0, 0, screen.cx, screen.cy}));
}

TEST_F(CommandLineStart, EmbeddingEndsTheStartBeforeTheLogon) {
    AnswerLogons({});
    AnswerBoxes(1);
    EXPECT_EQ(Start({"/C", m_cfg, "-Embedding"}), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{OVFormatMessage(21339, {}, 8)}));
    // A refused option, unlike an unknown one, ends the start before the logon dialog can open.
    EXPECT_TRUE(logons.empty());
}

TEST_F(CommandLineStart, TheWindowSizeOfALowerCaseXPlacesTheWindowElseItFillsTheScreen) {
    struct Case {
        const char* size;
        ovui::Rect rect;
    };
    // The expected rectangle of the second row depends on the screen, so its size is asked for
    // instead of written down.
    const ovui::Size screen = ovui::system().screenSize();
    const Case cases[] = {{"800x600", {0, 0, 800, 600}}, {"800X600", {0, 0, screen.cx, screen.cy}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ASSERT_EQ(StartLoggedOn({"/R", c.size}), 1);
        ASSERT_NE(Main(), nullptr);
        EXPECT_EQ(Main()->windowRect(), c.rect);
        EXPECT_TRUE(Main()->isVisible());
        // Ends this run before the next row starts the application again with another size.
        EXPECT_EQ(Stop(), 0);
    }
}

}  // namespace
}  // namespace client::test
