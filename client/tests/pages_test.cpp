// Pages through the pager program: the dial string and the server's packed text as tables; the
// queue with the stand-in program (its log read back): one run at a time, the results' boxes,
// Retry and Cancel, a program that cannot start, the close with a queued page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "client/mail_parts.h"
#include "client/message_sent.h"
#include "client/page_popup.h"
#include "client/page_queue.h"
#include "client/tests/client_fixture.h"
#include "common/object_base.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/tests/sample_fixture.h"
#include "uiframe/applets/frame.h"
#include "platform/core/file.h"
#include "platform/core/process.h"
#include "platform/core/profile.h"
#include "platform/core/resource.h"
#include "platform/core/run_loop.h"
#include "platform/ui/message_box.h"
#include "platform/ui/start.h"

namespace client::test {
namespace {

// The last argument, "1", is the country code. Row two begins with its area code 415, so the three
// digits go and "5551234" stays. Row three has 415 only from its fourth digit on, so it keeps all
// its digits and gets the "1". An empty area code must not count as a match at the front, or the
// first row would lose its country code.
TEST(PageDialString, FromPhoneAreaCodeAndPrefix) {
    struct Case {
        const char *phone, *area, *prefix, *expected;
    } cases[] = {
        {"5551234", "", "", "15551234"},            // no area code: the country code in front
        {"4155551234", "415", "", "5551234"},       // begins with the area code: it goes, no country code
        {"5554151234", "415", "", "15554151234"},   // contains it later: the country code in front
        {"5551234;", "", "", "15551234;"},          // a numeric pager's semicolon stays
        {"4155551234", "415", "9,", "9,5551234"},   // the dial prefix first
        {"5551234", "", "9,", "9,15551234"},
    };
    // The message on failure shows the phone and the area code but not the prefix. Rows one and
    // six, and rows two and five, therefore read alike there and are told apart by the expected
    // string.
    for (const Case& c : cases)
        EXPECT_EQ(OVPageDialString(c.phone, c.area, c.prefix, "1"), c.expected) << c.phone << " / " << c.area;
}

// Each item is its length, an asterisk and then its text, with nothing between items. "6*555-12",
// "2*AB", "1*1" for the flag and "2*hi" join to "6*555-122*AB1*12*hi". Empty texts still take
// their place as "0*", so the reader can count on four items. An asterisk inside a text needs no
// escape because the length says where the text ends: the two bytes of the accented letter and the
// asterisk make 3.
TEST(PagePackedParameter, LengthsAndItems) {
    EXPECT_EQ(OVPackPageParameter("555-12", "AB", true, "hi"), "6*555-122*AB1*12*hi");
    EXPECT_EQ(OVPackPageParameter("", "", false, ""), "0*0*1*00*");
    // Lengths are in bytes.
    EXPECT_EQ(OVPackPageParameter("1", "P", true, "\xc3\xa9*"), "1*11*P1*13*\xc3\xa9*");
}

class Pages : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        UsePagingSample();
        // A failed ASSERT inside a helper returns from that helper only, so SetUp has to look for
        // the failure itself before it goes on.
        if (HasFatalFailure()) return;
        m_config = ov::JoinPath(m_dir, "config");
        std::filesystem::create_directories(m_config);
        // The variable has to be set before StartLoggedOn so that the client finds it from its
        // start. TearDown unsets it again because the environment belongs to the whole test
        // process.
        setenv("ORVANE_REGISTRY", ov::JoinPath(m_config, "registry.reg").c_str(), 1);
        ASSERT_EQ(StartLoggedOn(), 1);
        // The results' activities are not what these tests look at.
        Mgr()->GetPrefs()->SetMsgActType(2);
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT can leave jobs queued. They are dropped first,
        // while the client they were queued in still exists.
        DeleteAllPageJobs();
        ClientTest::TearDown();
        unsetenv("ORVANE_REGISTRY");
    }
    // The stand-in's result (and delay) for its next runs.
    void PagerAnswers(int result, int delayMs = 0) {
        std::string error;
        // Both values are written on each call, so a delay from an earlier call does not linger:
        // PagerAnswers(7) also sets DelayMs back to 0. A failed ASSERT here ends only this helper,
        // not the test that called it.
        auto profile = ov::Profile::Open(ov::JoinPath(m_config, "OVPAGE.INI"), error);
        ASSERT_TRUE(profile) << error;
        ASSERT_TRUE(profile->Set("StandIn", "Result", std::to_string(result)));
        ASSERT_TRUE(profile->Set("StandIn", "DelayMs", std::to_string(delayMs)));
        ASSERT_TRUE(profile->Save(error)) << error;
    }
    // Serves the loop (the programs' ends, posted calls) until done holds; false when it does
    // not within a generous number of rounds. A short program's end marks each round.
    bool ServeUntil(const std::function<bool()>& done) {
        // The condition is tested before the round limit, so one that already holds returns true
        // without waiting. Rounds 0 to 400 may run, each waiting on a sleep of 0.05 seconds, which
        // gives a job about 20 seconds before the test gives up.
        for (int round = 0; !done(); ++round) {
            if (round > 400) return false;
            std::string error;
            // The wait needs something that is certain to end, or a round would block for good
            // when no pager program is running. The list's first entry is the program's own name,
            // its argument zero.
            auto tick = ov::ChildProcess::Start("/bin/sleep", {"sleep", "0.05"}, error);
            if (!tick) return false;
            ovui::waitInLoop({tick->descriptor()});
            ov::RunPostedCalls();
            env.pump();
        }
        return true;
    }
    // The stand-in's log: one line per run, its arguments.
    std::vector<std::vector<std::string>> Log() const {
        std::vector<std::vector<std::string>> runs;
        std::ifstream in(ov::JoinPath(m_config, "ovpage.log"));
        for (std::string line; std::getline(in, line);) {
            // Starts with one empty argument, so that the first character has a place to go. Each
            // bare tab opens another, which also keeps empty arguments: a line that ends in a tab
            // ends in an empty one.
            std::vector<std::string> args(1);
            for (size_t i = 0; i < line.size(); ++i) {
                if (line[i] == '\t') args.emplace_back();
                else if (line[i] == '\\' && i + 1 < line.size()) {
                    // A backslash takes the next character with it: t stands for a tab, n for a
                    // line feed, and any other character for itself, so a doubled backslash gives
                    // one. This keeps a message with a line feed on one log line. A lone backslash
                    // at the line's end is kept as it is.
                    const char c = line[++i];
                    args.back() += c == 't' ? '\t' : c == 'n' ? '\n' : c;
                } else args.back() += line[i];
            }
            runs.push_back(args);
        }
        return runs;
    }
    static std::string Text(uint16_t id) {
        std::string text;
        ov::LoadString(id, text);
        return text;
    }
    // Builds the expected box text from the same string resources as the client, so the tests do
    // not depend on their wording. For "call me" to "PG7" it is string 21642, the quoted message,
    // string 21650, the quoted pager and a full stop, then a blank line and the reason.
    static std::string FailureText(const std::string& message, const std::string& pager, uint16_t reason) {
        return Text(21642) + " \"" + message + "\" " + Text(21650) + " \"" + pager + "\".\n\n" + Text(reason);
    }
    // A job stays in the queue while its program runs and while its Retry or Cancel box is open,
    // so an empty queue means that each page was sent, dropped or cancelled.
    bool Idle() const { return OVPageJobs().empty(); }
    std::string Db() const { return ov::JoinPath(m_root, "orvane.db"); }
    std::vector<std::string> Rows(const std::string& sql) const { return omtest::SqlRows(Db(), sql); }
    // The sample's accounts shown, their list applet active, and activities made again.
    void AccountsActive() {
        env.pump();
        ASSERT_EQ(Mgr()->BuildView("Account List View", BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr), 1);
        env.pump();
        ASSERT_NE(Mgr()->GetActiveFrame(), nullptr);
        // SetUp chose 2, under which no activity is written. Tests that look at OV_PG_ACTIVITY
        // need it changed, and under 0 the row's AUTO_FLG is "N".
        Mgr()->GetPrefs()->SetMsgActType(0);
    }
    std::string m_config;
};

// Every string holds characters a shell would split at, expand or run: blanks, quotes, semicolons,
// backticks, a dollar sign and a line feed. The log must show exactly six arguments, each equal to
// what was queued, so a command line joined into one string would fail here.
TEST_F(Pages, ArgumentsArriveWholeWithoutAShell) {
    PagerAnswers(0);
    const std::string message = "say \"hi\"; echo $(x) `id` & done\nline two";
    const std::string port = "ttyS0 --evil", dial = "9,1555;rm -rf x", pager = "P1 \"two\"";
    ASSERT_EQ(EnqueuePage(port, dial, pager, message, {}, {}), 1);
    ASSERT_EQ(OVPageJobs().size(), 1u);
    // The id is taken while the job is still queued, since after the run there is no job left to
    // ask.
    const std::string id = std::to_string(OVPageJobs().front()->GetId());
    ASSERT_TRUE(ServeUntil([&] { return Idle(); }));
    const auto runs = Log();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{port, dial, pager, message, id, app->m_strLanguage}));
    EXPECT_TRUE(env.prompt.boxes.empty());
    // Owner-only log.
    const auto perms = std::filesystem::status(ov::JoinPath(m_config, "ovpage.log")).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

// The delay of 300 ms keeps the first program running while both jobs are queued and looked at.
// With no delay the order could not be seen reliably.
TEST_F(Pages, ASecondPageWaitsForTheFirstResult) {
    PagerAnswers(0, 300);
    ASSERT_EQ(EnqueuePage("ttyS0", "1555", "A", "first", {}, {}), 1);
    ASSERT_EQ(EnqueuePage("ttyS0", "1555", "B", "second", {}, {}), 1);
    // The second is not started while the first runs.
    EXPECT_TRUE(OVPageJobs().front()->IsRunning());
    EXPECT_FALSE(OVPageJobs().back()->IsRunning());
    // The ids are copied now because the first job leaves the queue when its result arrives. The
    // second then has to be at the front and already running.
    const int32_t first = OVPageJobs().front()->GetId(), second = OVPageJobs().back()->GetId();
    EXPECT_NE(first, second);
    ASSERT_TRUE(ServeUntil([&] { return OVPageJobs().size() == 1; }));
    EXPECT_EQ(OVPageJobs().front()->GetId(), second);
    EXPECT_TRUE(OVPageJobs().front()->IsRunning());
    ASSERT_TRUE(ServeUntil([&] { return Idle(); }));
    const auto runs = Log();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0][3], "first");
    EXPECT_EQ(runs[1][3], "second");
}

// Each pair is a result of the program and the string that explains it. All of them must offer
// Retry and Cancel, and a retry must run the same job under the same id rather than queue another.
TEST_F(Pages, FailureResultsShowTheirReasonsRetryAndCancel) {
    const std::pair<int, uint16_t> reasons[] = {{1, 21647}, {2, 21645}, {3, 21646}, {4, 21643},
                                                {5, 21644}, {6, 21649}, {9, 21651}};
    for (const auto& [result, reason] : reasons) {
        SCOPED_TRACE(result);
        PagerAnswers(result);
        env.prompt.boxes.clear();
        // The log grows over all the cases, so each one counts from where it began. Every case
        // adds two runs: the third starts with before at 4 and looks at runs 4 and 5.
        const size_t before = Log().size();
        // Retry once: the same job runs again; then Cancel drops it.
        env.prompt.script(ovui::IDRETRY);
        env.prompt.script(ovui::IDCANCEL);
        ASSERT_EQ(EnqueuePage("ttyS1", "1555", "PG7", "call me", {}, {}), 1);
        const int32_t id = OVPageJobs().front()->GetId();
        ASSERT_TRUE(ServeUntil([&] { return Idle(); }));
        ASSERT_EQ(env.prompt.boxes.size(), 2u);
        for (const auto& box : env.prompt.boxes) {
            EXPECT_EQ(box.text, FailureText("call me", "PG7", reason));
            // The low four bits of a box's type hold its set of buttons; the mask leaves out the
            // icon and other flags.
            EXPECT_EQ(box.type & 0xF, ovui::MB_RETRYCANCEL);
        }
        const auto runs = Log();
        ASSERT_EQ(runs.size(), before + 2);
        EXPECT_EQ(runs[before][4], std::to_string(id));
        EXPECT_EQ(runs[before + 1][4], std::to_string(id));
    }
}

TEST_F(Pages, CancelStartsTheNextAndSevenDropsSilently) {
    // The stand-in reads its result after its delay: the second run ends with 7.
    PagerAnswers(3, 1500);
    env.prompt.script(ovui::IDCANCEL);
    ASSERT_EQ(EnqueuePage("ttyS1", "1555", "A", "one", {}, {}), 1);
    ASSERT_EQ(EnqueuePage("ttyS1", "1555", "B", "two", {}, {}), 1);
    ASSERT_TRUE(ServeUntil([&] { return OVPageJobs().size() == 1; }));
    ASSERT_EQ(env.prompt.boxes.size(), 1u);
    // This has to be written within the second run's delay of 1500 ms, which starts once the first
    // job is cancelled. Written later, the second run would read 3 as well and open a box for
    // which no answer is scripted.
    PagerAnswers(7);
    ASSERT_TRUE(ServeUntil([&] { return Idle(); }));
    EXPECT_EQ(env.prompt.boxes.size(), 1u);
    const auto runs = Log();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1][3], "two");
}

TEST_F(Pages, OnlyTheStartedProgramReportsItsJob) {
    PagerAnswers(0, 300);
    ASSERT_EQ(EnqueuePage("ttyS0", "1555", "A", "one", {}, {}), 1);
    const int32_t id = OVPageJobs().front()->GetId();
    // A result from anywhere else, for a job that runs or for one that is unknown, changes nothing.
    OnPageNotify(0, id);
    // Neither a direct call with the running job's id, nor one with an unknown id, nor the
    // registered window message may finish the job. The 300 ms delay keeps the real program
    // running meanwhile, and only its own end empties the queue.
    OnPageNotify(0, id + 1000);
    Main()->sendMessage(ovui::registerWindowMessage("OVWM_PAGENOTIFY"), 0, id);
    EXPECT_EQ(OVPageJobs().size(), 1u);
    ASSERT_TRUE(ServeUntil([&] { return Idle(); }));
}

TEST_F(Pages, AProgramThatCannotStartAsksRetryOrCancel) {
    // A folder without the program: the shared program folder stays as other test runs use it.
    const std::string empty = ov::JoinPath(m_root, "no-pager");
    std::filesystem::create_directories(empty);
    OVSetPagerFolderForTests(empty);
    env.prompt.script(ovui::IDRETRY);
    env.prompt.script(ovui::IDCANCEL);
    // Both boxes open inside this call: the first start fails and is answered with Retry, the
    // second fails and is answered with Cancel. The result is then 0 and no job stays behind.
    const int started = EnqueuePage("ttyS0", "1555", "A", "one", {}, {});
    // Set back before the checks, so that a failed one cannot leave the later tests without a
    // pager program.
    OVSetPagerFolderForTests("");
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(Idle());
    ASSERT_EQ(env.prompt.boxes.size(), 2u);
    EXPECT_EQ(env.prompt.boxes[0].text, OVFormatMessage(21648, {"ovpage"}, 8));
    EXPECT_EQ(env.prompt.boxes[1].type & 0xF, ovui::MB_RETRYCANCEL);
}

TEST_F(Pages, TheCloseAsksWhilePagesAreQueued) {
    // The long delay keeps the page queued through both close messages; if it ended sooner the
    // client would have nothing to ask about.
    PagerAnswers(0, 2000);
    ASSERT_EQ(EnqueuePage("ttyS0", "1555", "A", "one", {}, {}), 1);
    // No: the client stays open and nothing else is asked.
    env.prompt.script(ovui::IDNO);
    Main()->sendMessage(ovui::WM_CLOSE, 0, 0);
    ASSERT_NE(Main(), nullptr);
    ASSERT_EQ(env.prompt.boxes.size(), 1u);
    EXPECT_EQ(env.prompt.boxes[0].text, OVFormatMessage(22344, {}, 8));
    EXPECT_EQ(env.prompt.boxes[0].type & 0xF, ovui::MB_YESNO);
    // Yes: the window closes and the queue is emptied with it.
    env.prompt.script(ovui::IDYES);
    Main()->sendMessage(ovui::WM_CLOSE, 0, 0);
    env.pump();
    Stop();
    EXPECT_TRUE(Idle());
}

// A name between percent signs is replaced by that field of the active record, and one that is no
// field, such as %Nobody%, stays as written. With splitting on, the first line becomes the subject
// and its line end belongs to neither part.
TEST_F(Pages, TemplatesComeFromTheTemplateFolderWithTheRecordsFields) {
    AccountsActive();
    std::string name;
    ASSERT_EQ(Mgr()->GetActiveFrame()->GetBusComp()->FieldValue("Name", name), 0);
    ASSERT_FALSE(name.empty());
    const std::string folder = ov::JoinPath(m_root, "MSGTEMPL");
    std::filesystem::create_directories(folder);
    // The stream is a temporary that ends with this statement, so the file is written out and
    // closed before it is read.
    std::ofstream(ov::JoinPath(folder, "visit.txt")) << "Visit at %Name%\r\nCall %Name% about %Nobody%";
    std::string text, subject;
    ASSERT_EQ(ReadMessageTemplate("visit.txt", 1, text, subject), 1);
    EXPECT_EQ(subject, "Visit at " + name);
    EXPECT_EQ(text, "Call " + name + " about %Nobody%");
    // Unsplit, the whole file is the text.
    subject.clear();
    ASSERT_EQ(ReadMessageTemplate("visit.txt", 0, text, subject), 1);
    EXPECT_EQ(text, "Visit at " + name + "\r\nCall " + name + " about %Nobody%");
    // The subject was cleared before the call, so this shows that an unsplit read puts nothing
    // into it.
    EXPECT_EQ(subject, "");
    EXPECT_EQ(ReadMessageTemplate("missing.txt", 1, text, subject), 0);
}

TEST_F(Pages, TheSentMessagesActivityFollowsThePreference) {
    AccountsActive();
    // The preference and the AUTO_FLG it must lead to; the null pointer means that no row may be
    // written. The value 5 has to act like 0.
    const std::pair<int, const char*> types[] = {{0, "N"}, {1, "Y"}, {2, nullptr}, {5, "N"}};
    for (const auto& [type, flag] : types) {
        SCOPED_TRACE(type);
        Mgr()->GetPrefs()->SetMsgActType(type);
        // A kind of its own for each case keeps the rows of earlier cases out of this one's query.
        const std::string kind = "kind " + std::to_string(type);
        CStringArray names{"Activity Kind"}, values{kind};
        OnMessageSent({}, {}, names, values);
        const auto rows = Rows("SELECT AUTO_FLG FROM OV_PG_ACTIVITY WHERE KIND = '" + kind + "'");
        if (flag) EXPECT_EQ(rows, (std::vector<std::string>{flag}));
        else EXPECT_TRUE(rows.empty());
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Pages, ALongRecipientsTextIsCutToItsField) {
    AccountsActive();
    const std::string recipients(60, 'r');
    CStringArray names, values;
    OnMessageSent("the note", recipients, names, values);
    // Keeps 47 characters and adds three dots, which makes 50. The sixty recipients alone are
    // longer than that, so the cut happens whatever text the message puts around them. With no
    // field names given, the note itself lands in KIND.
    const std::string stored = OVFormatMessage(25284, {recipients}, 1).substr(0, 47) + "...";
    EXPECT_EQ(Rows("SELECT DESCR, KIND FROM OV_PG_ACTIVITY"), (std::vector<std::string>{stored + "|the note"}));
}

TEST_F(Pages, ASentPageLeavesAnActivity) {
    AccountsActive();
    PagerAnswers(0);
    ASSERT_EQ(EnqueuePage("ttyS0", "1555", "A", "one", {"Activity Kind"}, {"a page"}), 1);
    ASSERT_TRUE(ServeUntil([&] { return Idle(); }));
    EXPECT_TRUE(errors.empty());
    // The owner and the planned time differ from run to run, so the query only asks whether they
    // are filled; each comparison answers 1 when they are.
    EXPECT_EQ(Rows("SELECT OWNER_ID <> '', TYPE, PLANNED <> '', KIND, AUTO_FLG FROM OV_PG_ACTIVITY"),
              (std::vector<std::string>{"1|To Do|1|a page|N"}));
    // A failure that is cancelled and a dropped page leave none.
    PagerAnswers(7);
    ASSERT_EQ(EnqueuePage("ttyS0", "1555", "A", "two", {"Activity Kind"}, {"dropped"}), 1);
    ASSERT_TRUE(ServeUntil([&] { return Idle(); }));
    PagerAnswers(2);
    env.prompt.script(ovui::IDCANCEL);
    ASSERT_EQ(EnqueuePage("ttyS0", "1555", "A", "three", {"Activity Kind"}, {"cancelled"}), 1);
    ASSERT_TRUE(ServeUntil([&] { return Idle(); }));
    // The count stays at 1, the row of the page that was sent. Neither result 7 nor the cancelled
    // failure may add one.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM OV_PG_ACTIVITY"), (std::vector<std::string>{"1"}));
}

TEST_F(Pages, TheServerRequestHoldsThePackedText) {
    AccountsActive();
    Mgr()->GetPrefs()->SetMsgActType(1);
    env.prompt.script(ovui::IDOK);
    // The last argument becomes the flag in the packed text: true gives "1*1" here, false gives
    // "1*0" in the request below. The confirmation box opens inside the call, so its answer is
    // scripted first.
    EXPECT_EQ(SubmitServerRequest("555-12", "AB", "hi", {"Activity Kind"}, {"by server"}, true), 1);
    ASSERT_EQ(env.prompt.boxes.size(), 1u);
    EXPECT_EQ(env.prompt.boxes[0].text, OVFormatMessage(22341, {}, 8));
    EXPECT_EQ(Rows("SELECT TYPE, STATUS, PRIORITY, PARAM, COMP_ID FROM OV_PG_REQUEST"),
              (std::vector<std::string>{"SERVER|QUEUED|50|6*555-122*AB1*12*hi|11"}));
    EXPECT_EQ(Rows("SELECT KIND, AUTO_FLG FROM OV_PG_ACTIVITY"), (std::vector<std::string>{"by server|Y"}));
    // A numeric pager's flag.
    env.prompt.script(ovui::IDOK);
    EXPECT_EQ(SubmitServerRequest("555", "", "12-3", {}, {}, false), 1);
    // With an empty pager id the parts are "3*555", "0*", "1*0" and "4*12-3". Sorting by PARAM
    // fixes the order of the two rows, as "3" comes before "6".
    EXPECT_EQ(Rows("SELECT PARAM FROM OV_PG_REQUEST ORDER BY PARAM"),
              (std::vector<std::string>{"3*5550*1*04*12-3", "6*555-122*AB1*12*hi"}));
}

class PagePopup : public Pages {
protected:
    // Returns null when no popup opened, and callers have to check for that. A fatal ASSERT works
    // only in a function that returns nothing, so the check here is an EXPECT that prints the
    // collected errors.
    COVFramePopupPage* Open() {
        AccountsActive();
        Command(15375);
        env.pump();
        COVPagePopup* popup = COVPagePopup::GetOpen();
        EXPECT_NE(popup, nullptr) << testing::PrintToString(errors);
        return popup ? popup->GetFrame() : nullptr;
    }
    // A pick in the pager type's list.
    static void PickType(COVFramePopupPage* page, const std::string& type) {
        // The text goes in first, since the handler called next stands for the list's report of a
        // pick and has to find the new type in the item.
        page->SetItemText("TextPagerType", type);
        page->OnPickListCommand(page->GetFieldItem("TextPagerType"), page->GetFieldItemWnd("TextPagerType"), 256);
    }
};

TEST_F(PagePopup, OpensOnThePagerEntry) {
    COVFramePopupPage* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ItemText("TextPagerType"), "");
    EXPECT_EQ(page->ItemText("ComboPort"), "Server");
    EXPECT_EQ(page->ItemText("TextDelay1"), "12");
    EXPECT_EQ(page->ItemText("TextDelay2"), "4");
    EXPECT_EQ(COVFramePopupPage::PagerType(), 0);
    EXPECT_EQ(page->IsSendEnabled(), 0);
}

TEST_F(PagePopup, TheRecordsPagerDataAndTemplateArePreset) {
    const std::string folder = ov::JoinPath(m_root, "MSGTEMPL");
    std::filesystem::create_directories(folder);
    // The template has to exist before the command opens the popup, because the message is preset
    // at that moment. Its line feed must survive, so the file is taken unsplit.
    std::ofstream(ov::JoinPath(folder, "account page.txt")) << "Call %Name%\nsoon";
    AccountsActive();
    std::string name, phone;
    COVBusComp* accounts = Mgr()->GetActiveFrame()->GetBusComp();
    ASSERT_EQ(accounts->FieldValue("Name", name), 0);
    ASSERT_EQ(accounts->FieldValue("Main Phone", phone), 0);
    Command(15375);
    env.pump();
    ASSERT_NE(COVPagePopup::GetOpen(), nullptr) << testing::PrintToString(errors);
    COVFramePopupPage* page = COVPagePopup::GetOpen()->GetFrame();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ItemText("TextPhoneNumber"), phone);
    EXPECT_EQ(page->ItemText("TextPagerID"), "");  // no PIN field: an empty preset
    EXPECT_EQ(page->ItemText("TextEmployee"), "");
    EXPECT_EQ(page->ItemText("TextMessage"), "Call " + name + "\nsoon");  // the whole file
    // A second command while it is open does nothing.
    COVPagePopup* open = COVPagePopup::GetOpen();
    Command(15375);
    env.pump();
    EXPECT_EQ(COVPagePopup::GetOpen(), open);
}

TEST_F(PagePopup, SwitchingTheTypeKeepsEachTypesMessageAndItsFields) {
    COVFramePopupPage* page = Open();
    ASSERT_NE(page, nullptr);
    auto shown = [&](const char* item) { return page->GetFieldItemWnd(item)->isVisible(); };
    PickType(page, "Text Pager");
    EXPECT_EQ(COVFramePopupPage::PagerType(), 2);
    EXPECT_TRUE(shown("TextPhoneNumber"));
    EXPECT_TRUE(shown("TextPagerCompany"));
    EXPECT_FALSE(shown("TextPhoneNumber2"));
    EXPECT_FALSE(shown("TextDelay1"));
    page->SetItemText("TextMessage", "call the depot");
    // Messages are kept per type: the numeric one starts empty because none was entered yet, "call
    // the depot" comes back with the text pager and "555-01" with the numeric one.
    PickType(page, "numeric pager");  // the list's display value, in any case
    EXPECT_EQ(COVFramePopupPage::PagerType(), 1);
    EXPECT_FALSE(shown("TextPhoneNumber"));
    EXPECT_TRUE(shown("TextPhoneNumber2"));
    EXPECT_TRUE(shown("TextDelay2"));
    EXPECT_EQ(page->ItemText("TextMessage"), "");
    page->SetItemText("TextMessage", "555-01");
    PickType(page, "Text Pager");
    EXPECT_EQ(page->ItemText("TextMessage"), "call the depot");
    PickType(page, "Numeric Pager");
    EXPECT_EQ(page->ItemText("TextMessage"), "555-01");
    // Which items may change follows the type.
    EXPECT_EQ(page->CanUpdate(page->GetFieldItem("TextPhoneNumber2")), 1);
    // The item is looked up in lower case and must still be found. Under the numeric type this
    // phone field is the hidden one, so it may not be changed.
    EXPECT_EQ(page->CanUpdate(page->GetFieldItem("textphonenumber")), 0);
    EXPECT_EQ(page->CanUpdate(page->GetFieldItem("TextPagerID")), 1);
}

TEST_F(PagePopup, TheNumericMessageTakesDigitsHyphensAndBackspace) {
    COVFramePopupPage* page = Open();
    ASSERT_NE(page, nullptr);
    PickType(page, "Numeric Pager");
    page->GetFieldItemWnd("TextMessage")->setFocus();
    env.pump();
    // The letters and the semicolon are refused, which leaves "41-2". Backspace removes the 2 and
    // the 7 takes its place: "41-7".
    env.type("4a1-;b2");
    env.key(ovui::VK_BACK);
    env.type("7");
    EXPECT_EQ(page->ItemText("TextMessage"), "41-7");
    // An alphanumeric pager's message takes any character.
    PickType(page, "Text Pager");
    page->GetFieldItemWnd("TextMessage")->setFocus();
    env.pump();
    env.type("a; b");
    EXPECT_EQ(page->ItemText("TextMessage"), "a; b");
}

TEST_F(PagePopup, TheServerPortWritesARequestAndTheSettings) {
    // The port preference spells the server in its own case.
    Mgr()->GetPrefs()->SetPagePort("sERVER");
    COVFramePopupPage* page = Open();
    ASSERT_NE(page, nullptr);
    auto* port = dynamic_cast<ovui::ComboBox*>(page->GetFieldItemWnd("ComboPort"));
    ASSERT_NE(port, nullptr);
    // The preference's spelling is an entry of its own at index 1. Picking it must still lead to a
    // server request and not to a job for the pager program.
    ASSERT_EQ(port->getLBText(1), "sERVER");
    port->setCurSel(1);
    PickType(page, "Text Pager");
    page->SetItemText("TextPagerID", "AB");
    page->SetItemText("TextPhoneNumber", "555-12");
    page->SetItemText("TextMessage", "hi");
    page->SetItemText("TextDialPrefix", "9,");
    page->SetItemText("TextAreaCode", "415");
    page->UpdateSendButton();
    ASSERT_EQ(page->IsSendEnabled(), 1);
    // Enter in the message does not send.
    page->GetFieldItemWnd("TextMessage")->setFocus();
    env.pump();
    env.key(ovui::VK_RETURN);
    env.pump();
    // No request and a popup that is still open show that Enter stayed within the message; only
    // OnOK below sends.
    EXPECT_TRUE(Rows("SELECT PARAM FROM OV_PG_REQUEST").empty());
    ASSERT_NE(COVPagePopup::GetOpen(), nullptr);
    env.prompt.script(ovui::IDOK);
    page->OnOK();
    env.pump();
    ASSERT_EQ(env.prompt.boxes.size(), 1u);
    EXPECT_EQ(env.prompt.boxes[0].text, OVFormatMessage(22341, {}, 8));
    EXPECT_EQ(Rows("SELECT TYPE, STATUS, PRIORITY, PARAM, COMP_ID FROM OV_PG_REQUEST"),
              (std::vector<std::string>{"SERVER|QUEUED|50|6*555-122*AB1*12*hi|11"}));
    EXPECT_EQ(Rows("SELECT KIND, DESCR FROM OV_PG_ACTIVITY"),
              (std::vector<std::string>{"hi|" + OVFormatMessage(25284, {"AB" + Text(26128) + "555-12"}, 1)}));
    EXPECT_EQ(COVPagePopup::GetOpen(), nullptr);
    std::string error;
    auto profile = ov::Profile::Open(ov::JoinPath(m_config, "OVPAGE.INI"), error);
    ASSERT_TRUE(profile) << error;
    // The settings are read from the file itself, to show that sending saved them and that the
    // port keeps its spelling.
    EXPECT_EQ(profile->Get("Paging", "Port"), "sERVER");
    EXPECT_EQ(profile->Get("Paging", "DialPrefix"), "9,");
    EXPECT_EQ(profile->Get("Paging", "AreaCode"), "415");
    EXPECT_EQ(profile->Get("Paging", "Delay1"), "12");
    EXPECT_EQ(profile->Get("Paging", "Local"), "1");
    // The next popup reads them back.
    page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ItemText("TextDialPrefix"), "9,");
    EXPECT_EQ(page->ItemText("TextAreaCode"), "415");
}

TEST_F(PagePopup, AModemPortQueuesTheJobWithItsDialString) {
    Mgr()->GetPrefs()->SetPagePort("ttyS3");
    std::string error;
    {
        // The block ends the profile's life before the popup opens and reads the same file. The
        // saved port "TTYS" differs from the preference "ttyS3", and the popup has to show the
        // latter in full.
        auto profile = ov::Profile::Open(ov::JoinPath(m_config, "OVPAGE.INI"), error);
        ASSERT_TRUE(profile) << error;
        ASSERT_TRUE(profile->Set("Paging", "Port", "TTYS"));
        ASSERT_TRUE(profile->Set("Paging", "AreaCode", "415"));
        ASSERT_TRUE(profile->Save(error)) << error;
    }
    PagerAnswers(0);
    COVFramePopupPage* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ItemText("ComboPort"), "ttyS3");
    PickType(page, "Numeric Pager");
    page->SetItemText("TextPhoneNumber2", "4155550199");
    page->SetItemText("TextPagerID", "PG-77");
    page->SetItemText("TextMessage", "555-0100");
    page->UpdateSendButton();
    ASSERT_EQ(page->IsSendEnabled(), 1);
    page->OnOK();
    // Checked before the loop is served: OnOK queues the job itself, and a quick program could
    // already have ended after a few rounds.
    ASSERT_EQ(OVPageJobs().size(), 1u);
    ASSERT_TRUE(ServeUntil([&] { return Idle(); }));
    const auto runs = Log();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0][0], "ttyS3");
    EXPECT_EQ(runs[0][1], "5550199;");  // the area code off, no country code, the semicolon kept
    EXPECT_EQ(runs[0][2], "PG-77");
    EXPECT_EQ(runs[0][3], "555-0100");
    EXPECT_EQ(Rows("SELECT KIND FROM OV_PG_ACTIVITY"), (std::vector<std::string>{"555-0100"}));
}

TEST_F(PagePopup, ClosesWithTheAppletThatAskedForIt) {
    // Only the opening matters here; the popup's page is not kept, since the change of view below
    // destroys it.
    ASSERT_NE(Open(), nullptr);
    // Another view: the account applet that asked for the page goes, and its popup with it, so
    // no send reaches the applet that is gone.
    ASSERT_EQ(Mgr()->BuildView("Contact List View", BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr), 1);
    env.pump();
    EXPECT_EQ(COVPagePopup::GetOpen(), nullptr);
    EXPECT_TRUE(Rows("SELECT PARAM FROM OV_PG_REQUEST").empty());
    // A new one opens on the contacts.
    Command(15375);
    env.pump();
    EXPECT_NE(COVPagePopup::GetOpen(), nullptr);
}

TEST_F(PagePopup, ThePictureShowsEachTypesFields) {
    for (const char* type : {"Numeric Pager", "Text Pager"}) {
        SCOPED_TRACE(type);
        // The second type reuses the popup left open by the first, because the command does
        // nothing while one is open.
        COVFramePopupPage* page = COVPagePopup::GetOpen() ? COVPagePopup::GetOpen()->GetFrame() : Open();
        ASSERT_NE(page, nullptr);
        PickType(page, type);
        env.pump();
        COVPagePopup* popup = COVPagePopup::GetOpen();
        const ovui::test::Picture picture = ovui::test::Env::render(*popup);
        const bool numeric = std::string(type) == "Numeric Pager";
        std::string error;
        ASSERT_TRUE(picture.savePng(ov::test::PicturesDir() + "/page-popup-" + (numeric ? "numeric" : "text") + ".png",
                                    error)) << error;
        // A shown box is white inside; a hidden one leaves the applet's background.
        auto white = [&](const char* item) {
            const ovui::Rect r = page->GetFieldItemWnd(item)->windowRect(), outer = popup->windowRect();
            // The picture starts at the popup's corner, so the popup's position is taken off the
            // box's. The point lies 4 pixels inside the left edge at half the height, past the
            // border: a box at 30 in a popup at 10 is probed at x 24.
            const ovui::Color c = picture.pixel(r.left - outer.left + 4, r.top - outer.top + r.height() / 2);
            return c == ovui::Color::rgb(255, 255, 255);
        };
        EXPECT_EQ(white("TextPhoneNumber2"), numeric);
        EXPECT_EQ(white("TextDelay1"), numeric);
        EXPECT_EQ(white("TextPhoneNumber"), !numeric);
        EXPECT_EQ(white("TextPagerCompany"), !numeric);
        EXPECT_TRUE(white("TextMessage"));
    }
}

}  // namespace
}  // namespace client::test
