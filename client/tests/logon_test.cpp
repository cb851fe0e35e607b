// The logon on the sample: the command line's credentials without a dialog, a refused password
// asked again without the data-source choice, three refusals; where the password goes and where
// it never goes; and the credentials adapted to the data source's Docked setting.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/tests/client_fixture.h"
#include "platform/core/console.h"
#include "utils/pwcrypt/password.h"

namespace client::test {
namespace {

class Logon : public ClientTest {
protected:
    // Every text the layer's message log holds: what windows were sent and posted.
    std::string LogText() {
        std::ostringstream out;
        for (const auto& e : env.log().entries())
            out << e.className << " " << e.message << " " << e.wParam << " " << e.lParam << "\n";
        return out.str();
    }
    static std::string FileText(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(Logon, TheCommandLineLogsOnWithoutADialogAndThePasswordGoesNowhereElse) {
    AnswerLogons({});
    ASSERT_EQ(StartLoggedOn({"/S", "trace.sql"}), 1) << (errors.empty() ? "" : errors[0]);
    EXPECT_TRUE(logons.empty());
    ASSERT_NE(Mgr(), nullptr);
    EXPECT_EQ(Mgr()->m_pModel->GetLoginName(), "ORVDEMO");
    // Taken by the login, the password is kept neither by the callback nor in the configuration.
    EXPECT_EQ(OVGetLogonState().password, "");
    EXPECT_EQ(config->m_password, "");
    EXPECT_EQ(config->m_userName, "ORVDEMO");
    const std::string trace = FileText(ov::JoinPath(Mgr()->m_pModel->GetLogFolder(), "trace.sql"));
    EXPECT_FALSE(trace.empty());
    EXPECT_EQ(trace.find(m_secret), std::string::npos);
    EXPECT_EQ(LogText().find(m_secret), std::string::npos);
}

TEST_F(Logon, AWrongThenTheRightPasswordAsksOnceMoreWithoutTheDataSourceChoice) {
    AnswerLogons({{"orvdemo", "Wrong-Guess-1"}, {"ORVDEMO", m_secret}});
    AnswerBoxes(1);
    ASSERT_EQ(Start({"/C", m_cfg}), 1) << (errors.empty() ? "" : errors[0]);
    ASSERT_EQ(logons.size(), 2u);
    EXPECT_TRUE(logons[0].dataSourceEnabled);
    EXPECT_FALSE(logons[1].dataSourceEnabled);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{OVFormatMessage(21570, {}, 8)}));
    EXPECT_EQ(Mgr()->m_pModel->GetLoginName(), "ORVDEMO");
    EXPECT_EQ(OVGetLogonState().password, "");
    EXPECT_EQ(config->m_password, "");
}

TEST_F(Logon, ThreeRefusalsEndTheStartWithTheRefusal) {
    AnswerLogons({{"ORVDEMO", "Wrong-1"}, {"ORVDEMO", "Wrong-2"}, {"ORVDEMO", "Wrong-3"}});
    AnswerBoxes(2);
    EXPECT_EQ(Start({"/C", m_cfg}), 0);
    // The first dialog's password is refused twice (as remembered, then as given back), each
    // later one once: three attempts.
    EXPECT_EQ(logons.size(), 3u);
    EXPECT_EQ(Boxes().size(), 2u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(OVFormatMessage(27422, {}, 8).substr(0, 20)), std::string::npos) << errors[0];
    EXPECT_EQ(Main(), nullptr);
    EXPECT_EQ(Stop(), 1);
}

TEST_F(Logon, ACancelledRetryShowsNoRefusalBeforeTheNextDialog) {
    ASSERT_EQ(QRXUIMgrDLLInit("ENU"), 0);  // the dialog's template
    OVResetLogonState();
    OVGetLogonState().phase = 2;
    OVGetLogonState().lastAnswer = 2;
    COVProductConfig cfg;
    ASSERT_EQ(cfg.ReadFile(m_cfg.c_str()), 1);
    OVSetLogonConfig(&cfg);
    AnswerLogons({});
    std::string user, password, root;
    int upper = -1;
    EXPECT_EQ(OVLogonCallback(user, password, 0, "", "", upper, root), 0);
    EXPECT_TRUE(env.prompt.boxes.empty());
    EXPECT_EQ(logons.size(), 1u);
    OVSetLogonConfig(nullptr);
    QRXUIMgrDLLExit();
}

TEST_F(Logon, DockedAndEncryptionDecideWhatTheDataSourceReceives) {
    const std::string key = "Kestrel-Key-0042";
    struct Case {
        const char* docked;
        const char* encrypt;
        bool scrambled;
        const char* user;
        int upperCased;
    };
    const Case cases[] = {
        {"FALSE", "TRUE", false, "MIXED.CASE", 1},   // not docked: the name upper-cased, the password as typed
        {"TRUE", "FALSE", false, "Mixed.Case", 0},   // docked: both as typed
        {"TRUE", "TRUE", true, "Mixed.Case", 0},     // docked and encrypted: scrambled under the key
    };
    CPassword expected(key.c_str());
    expected.m_text = "Pass-Word-7";
    ASSERT_EQ(expected.Encrypt(1), 1);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.docked) + "/" + c.encrypt);
        const std::string file = ov::JoinPath(m_dir, "docked" + std::to_string(n++) + ".cfg");
        std::ofstream(file) << "[Orvane]\nDataSource = Field\nEncryptPassword = " << c.encrypt
                            << "\nPasswordKey = " << key << "\n[DataSources]\nField = Field Office\n[Field]\n"
                            << "ConnectString = field.db\nDocked = " << c.docked << "\n";
        COVProductConfig cfg;
        ASSERT_EQ(cfg.ReadFile(file.c_str()), 1);
        cfg.m_userName = "Mixed.Case";
        cfg.m_password = "Pass-Word-7";
        cfg.m_clientRootDir = "/clients/field";
        OVSetLogonConfig(&cfg);
        OVResetLogonState();
        cfg.m_password = "Pass-Word-7";
        // The first call (the client's own) and the second (the data manager's): the same texts.
        for (int call = 0; call < 2; ++call) {
            SCOPED_TRACE(call);
            std::string user, password, root;
            int upper = -1;
            ASSERT_EQ(OVLogonCallback(user, password, 0, "field.db", "", upper, root), 1);
            EXPECT_EQ(user, c.user);
            EXPECT_EQ(password, c.scrambled ? expected.m_text : std::string("Pass-Word-7"));
            EXPECT_EQ(upper, c.upperCased);
            EXPECT_EQ(root, "/clients/field");
        }
        EXPECT_EQ(cfg.m_userName, "Mixed.Case");  // as given
        EXPECT_EQ(OVGetLogonState().password, "");
        OVSetLogonConfig(nullptr);
    }
    EXPECT_TRUE(logons.empty());
}

}  // namespace
}  // namespace client::test
