// The message bar: the service's answer fields, the markup's segments, the ticker's geometry,
// speed and pause on the virtual clock, broadcasting through the recording service (its timers,
// alerts and errors), the arrow panes and the picture of two coloured segments.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/painter.h"
#include "uiframe/shell/message_bar.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/ui_clock.h"
#include "uiframe/testing/message_bar_service.h"
#include "uiframe/testing/session.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

using ovui::Color;
using ovui::Point;
using ovui::Rect;
using Service = COVMessageBarService;

// --- The answers -----------------------------------------------------------------------------------

TEST(MessageBarAnswers, FieldsAreReadByTheirLengthWithTheEndChecked) {
    struct Case {
        const char* answer;
        int ok;
        const char* field;
        size_t pos;
    };
    const Case cases[] = {
        {"*3*abc", 1, "abc", 6},
        {"*3*abcdef", 1, "abc", 6},
        {"*0*", 1, "", 3},
        {"*9*abc", 1, "abc", 6},             // past the end: the rest, and the end
        {"*x*abc", 0, "", 0},                // no digits
        {"3*abc", 0, "", 0},                 // no star
        {"*3abc", 0, "", 0},                 // no second star
        {"*99999999999999*abc", 0, "", 0},   // more digits than a length can have
        {"*9999999999999999999999999*abc", 0, "", 0},
        {"", 0, "", 0},
    };
    for (const Case& c : cases) {
        size_t pos = 0;
        std::string field = "old";
        EXPECT_EQ(COVMessageBar::ReadField(c.answer, pos, field), c.ok) << c.answer;
        EXPECT_EQ(field, c.field) << c.answer;
        EXPECT_EQ(pos, c.pos) << c.answer;
    }
    using Answer = COVMessageBar::Answer;
    std::vector<COVMessageBar::Record> records;
    EXPECT_EQ(COVMessageBar::ReadQuery("Error", records), Answer::Error);
    EXPECT_EQ(COVMessageBar::ReadQuery("End", records), Answer::End);
    const std::string two = Service::Record("m1", "Ovens hot", "High", "", "03/02/2026 18:00:00") +
                            Service::Record("m2", "Flour low", "Low");
    EXPECT_EQ(COVMessageBar::ReadQuery(two, records), Answer::Records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "Ovens hot");
    EXPECT_EQ(records[0].priority, "High");
    EXPECT_EQ(records[0].end, "03/02/2026 18:00:00");
    EXPECT_EQ(records[1].id, "m2");
    // Reading stops at a position without "Msg" and at a malformed record.
    EXPECT_EQ(COVMessageBar::ReadQuery(Service::Record("m1", "a", "Low") + "Xyz" + Service::Record("m2", "b", "Low"), records),
              Answer::Records);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(COVMessageBar::ReadQuery(Service::Record("m1", "a", "Low") + "Msg*2*m2*x*b", records), Answer::Records);
    EXPECT_EQ(records.size(), 1u);
}

struct Segment {
    int colour;
    std::string text;
    friend bool operator==(const Segment&, const Segment&) = default;
};

TEST(MessageBarMarkup, TagsCutTheTextIntoColouredSegments) {
    COVMessageBar::s_tags[0] = "[b]";
    COVMessageBar::s_tags[1] = "[i]";
    COVMessageBar::s_tags[2] = "[u]";
    struct Case {
        const char* text;
        int priority;
        const char* parsed;
        std::vector<Segment> segments;
    };
    const Case cases[] = {
        {"plain", 2, "plain", {{2, "plain"}}},
        {"[b]bold", 3, "bold", {{3, ""}, {1, "bold"}}},           // a tag first: an empty segment
        {"a[i][u]b", 1, "ab", {{1, "a"}, {2, ""}, {3, "b"}}},      // two tags in a row
        {"x[B]y[U]", 4, "xy", {{4, "x"}, {1, "y"}}},                // any case; nothing after the last
        {"\xC3\xA9[u]\xC3\xBC", 1, "\xC3\xA9\xC3\xBC", {{1, "\xC3\xA9"}, {3, "\xC3\xBC"}}},
        {"<b>not a tag</b>", 1, "<b>not a tag</b>", {{1, "<b>not a tag</b>"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        COVMessageBarMsg msg;
        msg.m_nPriority = c.priority;
        msg.ParseNewMsg(c.text);
        EXPECT_EQ(msg.GetOriginalMsg(), c.text);
        EXPECT_EQ(msg.GetParsedMessage(), c.parsed);
        std::vector<Segment> got;
        int colour = 0;
        for (int i = 0; const char* run = msg.GetParsedMessage(i, colour); ++i) got.push_back({colour, run});
        EXPECT_EQ(got, c.segments);
    }
}

// --- The ticker's geometry ----------------------------------------------------------------------------

class Ticker : public ::testing::Test {
protected:
    void SetUp() override {
        COVMessageBar::s_tags[0] = COVMessageBar::s_tags[1] = COVMessageBar::s_tags[2] = "";
        msgs.NewVisibleWidth(kW);
    }
    COVMessageBarMsg& Add(const char* text) {
        auto m = std::make_unique<COVMessageBarMsg>();
        m->m_strId = text;
        m->m_strNewText = text;
        m->m_bHasNewText = true;
        m->m_nNewPriority = 1;
        COVMessageBarMsg* raw = m.get();
        msgs.Insert(std::move(m));
        return *raw;
    }
    std::vector<int> Xs() const {
        std::vector<int> out;
        for (int i = 0; i < msgs.GetCount(); ++i) out.push_back(msgs.Msg(i)->m_nX);
        return out;
    }
    static constexpr int kW = 400;
    ovui::test::Env env;
    COVMessageBarMsgs msgs;
};

TEST_F(Ticker, ResetLaysTheMessagesOutOnTheSideTheyComeFrom) {
    for (const char* text : {"Fresh rolls", "Ovens at 220 degrees", "Closing at six"}) Add(text);
    const int gap = msgs.GetGap();
    ASSERT_GT(gap, 0);
    EXPECT_EQ(msgs.GetVisibleWidth(), kW);
    msgs.Reset();
    EXPECT_EQ(msgs.GetCurrent(), 0);
    // Left: one after the other from the right edge, in the list's order.
    int x = kW;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(msgs.Msg(i)->m_nX, x) << i;
        x += msgs.Msg(i)->m_nWidth + gap;
    }
    // Right: the last ends at the left edge, each earlier one a gap before the next.
    msgs.SetDir(0);
    msgs.Reset();
    EXPECT_EQ(msgs.GetCurrent(), 2);
    EXPECT_EQ(msgs.Msg(2)->m_nX + msgs.Msg(2)->m_nWidth, 0);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(msgs.Msg(i)->m_nX + msgs.Msg(i)->m_nWidth, msgs.Msg(i + 1)->m_nX - gap) << i;
}

TEST_F(Ticker, AMessageThatLeavesIsQueuedBehindTheLastAndOneAloneReentersAtTheEdge) {
    COVMessageBarMsg& only = Add("Bread");
    msgs.Reset();
    EXPECT_EQ(only.m_nX, kW);
    // In view once it crossed the edge, still in view with its last pixel, then gone and back.
    EXPECT_FALSE(msgs.Scroll(kW + only.m_nWidth));
    EXPECT_EQ(only.m_nX, -only.m_nWidth);
    EXPECT_TRUE(msgs.IsFirstVisible());
    EXPECT_TRUE(msgs.Scroll(1));
    EXPECT_EQ(only.m_nX, kW);

    Add("Cakes");
    msgs.Reset();
    COVMessageBarMsg& first = *msgs.Msg(0);
    COVMessageBarMsg& second = *msgs.Msg(1);
    EXPECT_TRUE(msgs.Scroll(kW + first.m_nWidth + 1));
    // The first left: behind the second, never nearer than the edge; the second is current.
    EXPECT_EQ(msgs.GetCurrent(), 1);
    EXPECT_EQ(first.m_nX, std::max(kW, second.m_nX + second.m_nWidth + msgs.GetGap()));
    // A message marked to go is deleted as it leaves, and the current index stays in the list.
    second.m_nFlags |= COVMessageBarMsg::RemoveMark;
    EXPECT_TRUE(msgs.Scroll(second.m_nX + second.m_nWidth + 1));
    EXPECT_EQ(msgs.GetCount(), 1);
    EXPECT_EQ(msgs.GetCurrent(), 0);
    EXPECT_EQ(msgs.Msg(0), &first);
}

TEST_F(Ticker, InsertGoesBehindTheMessagesInViewAndSetDirTurnsTheQueue) {
    Add("One");
    Add("Two");
    msgs.Reset();
    COVMessageBarMsg& a = *msgs.Msg(0);
    COVMessageBarMsg& b = *msgs.Msg(1);
    // a and b in view: a new message queues behind b, and a stays current.
    msgs.Scroll(kW - 10);
    ASSERT_TRUE(msgs.Visible(a));
    ASSERT_TRUE(msgs.Visible(b));
    COVMessageBarMsg& c = Add("Three");
    EXPECT_EQ(msgs.Msg(msgs.GetCurrent()), &a);
    EXPECT_EQ(c.m_nX, std::max(kW, b.m_nX + b.m_nWidth + msgs.GetGap()));
    // With c waiting outside the view, the next one takes its place and pushes it back.
    const int waiting = c.m_nX;
    COVMessageBarMsg& d = Add("Four");
    EXPECT_EQ(d.m_nX, waiting);
    EXPECT_EQ(c.m_nX, waiting + d.m_nWidth + msgs.GetGap());
    EXPECT_EQ(msgs.Msg(msgs.GetCurrent()), &a);
    // The scroll order from the current one: a, b, d, c.
    std::vector<COVMessageBarMsg*> order;
    for (int k = 0, i = msgs.GetCurrent(); k < msgs.GetCount(); ++k, i = msgs.Next(i)) order.push_back(msgs.Msg(i));
    EXPECT_EQ(order, (std::vector<COVMessageBarMsg*>{&a, &b, &d, &c}));
    // The two in view are the ones painted, from the leftmost.
    int start = -1, count = 0;
    msgs.FindStartCount(0, kW, start, count);
    EXPECT_EQ(msgs.Msg(start), &a);
    EXPECT_EQ(count, 2);
    // Turned to the right, the current message is a visible one: the rightmost in view.
    msgs.SetDir(0);
    EXPECT_EQ(msgs.GetDir(), 0);
    EXPECT_EQ(msgs.Msg(msgs.GetCurrent()), &b);
}

TEST_F(Ticker, AMessageOutsideItsDateWindowIsMarkedToLeave) {
    env.clock.setNow(std::chrono::system_clock::from_time_t(1772440000));
    const COVDateTime now = OVUiNow();
    COVDateTime before = now, after = now;
    before.AddTime(0, -5, 0);
    after.AddTime(0, 5, 0);
    struct Case {
        const char* what;
        const COVDateTime* start;
        const COVDateTime* end;
        bool leaves;
    };
    const Case cases[] = {{"ended", nullptr, &before, true},
                          {"not started", &after, nullptr, true},
                          {"within", &before, &after, false},
                          {"no window", nullptr, nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVMessageBarMsg m;
        if (c.start) m.m_pStart = std::make_unique<COVDateTime>(*c.start);
        if (c.end) m.m_pEnd = std::make_unique<COVDateTime>(*c.end);
        EXPECT_EQ(msgs.UpdateMsg(m), 0);
        EXPECT_EQ((m.m_nFlags & COVMessageBarMsg::RemoveMark) != 0, c.leaves);
    }
}

// --- The bar on a session ---------------------------------------------------------------------------

class MessageBar : public UiSession {
protected:
    void SetUp() override {
        UiSession::SetUp();
        Service::ResetScript();
        env.clock.setNow(std::chrono::system_clock::from_time_t(1772440000));
        bar = std::make_unique<COVMessageBar>(mgr.get());
        ASSERT_TRUE(bar->Create(&main, 0xE802));
        main.dockControlBar(bar.get(), ovui::DockSide::Bottom);
        mgr->m_pMessageBar = bar.get();
        mgr->GetPrefs()->SetMsgBarVisible(1);
        env.pump();
    }
    void TearDown() override {
        bar.reset();
        UiSession::TearDown();
        EXPECT_EQ(Service::script().live, 0);
    }
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : Service::script().calls) n += c == call;
        return n;
    }
    std::unique_ptr<COVMessageBar> bar;
};

TEST_F(MessageBar, SpeedPauseAndFastStepsFollowTheSettings) {
    struct Case {
        int speed, fast, pause;
        uint32_t interval;
        int pixels, fastSteps, pauseTicks;
    };
    const Case cases[] = {{100, 50, 100, 5, 2, 10, 1}, {-1, 25, 0, 20, 1, 5, -1}, {50, 0, 50, 30, 1, 0, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        bar->SetSpeed(c.speed, c.fast, c.pause);
        EXPECT_EQ(bar->GetStepInterval(), c.interval);
        EXPECT_EQ(bar->GetStepPixels(), c.pixels);
        EXPECT_EQ(bar->GetFastSteps(), c.fastSteps);
        EXPECT_EQ(bar->GetPauseTicks(), c.pauseTicks);
    }
    // With a message the scroll timer runs at the step interval; its id is no user activity.
    bar->SetSpeed(50, 50, 0);
    bar->Set("m1", "Ovens hot", 1, 60);
    EXPECT_EQ(bar->GetTimer(), COVMessageBar::kScrollTimer);
    ovui::Message tick{bar->id(), ovui::WM_TIMER, COVMessageBar::kScrollTimer, 0, 0, {}};
    EXPECT_FALSE(ovui::Application::instance().isIdleMessage(tick));
    tick.wParam = COVMessageBar::kPollTimer;
    EXPECT_TRUE(ovui::Application::instance().isIdleMessage(tick));
    // Pause 0 stops the ticker while the pointer rests on it, and it moves on once it left.
    const COVMessageBarMsg& m = *bar->Msg(0);
    const int x0 = m.m_nX;
    env.advance(300);
    EXPECT_EQ(m.m_nX, x0 - 10);
    env.setCursorPos(bar->clientToScreen(Point{bar->GetTickerRect().left + 20, bar->GetTickerRect().top + 2}));
    env.advance(300);
    EXPECT_EQ(m.m_nX, x0 - 10);
    // Pause 100: one step every second tick.
    bar->SetSpeed(50, 50, 100);
    env.advance(300);
    EXPECT_EQ(m.m_nX, x0 - 15);
    env.setCursorPos({0, 0});
    env.advance(300);
    EXPECT_EQ(m.m_nX, x0 - 25);
}

TEST_F(MessageBar, BroadcastingAsksTheServiceAndMessagesLeaveWhenItStopsListingThem) {
    Service::script().queries = {Service::Record("m1", "Fresh\r\nrolls", "High") + Service::Record("m2", "Flour", "Low"),
                                 Service::Record("m1", "Fresh\r\nrolls", "High")};
    bar->InitBroadcast();
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(Service::script().calls, (std::vector<std::string>{"Init"}));
    EXPECT_EQ(COVMessageBar::s_priorityWords[1], "High");
    EXPECT_EQ(COVMessageBar::s_tags[0], "[b]");
    // Without messages the bar polls at the update interval.
    const uint32_t interval = uint32_t(bar->GetUpdateInterval()) * 1000;
    EXPECT_EQ(bar->GetTimer(), COVMessageBar::kPollTimer);
    env.advance(interval - 1);
    EXPECT_EQ(Count("Query"), 0);
    env.advance(1);
    EXPECT_EQ(Count("Query"), 1);
    ASSERT_EQ(bar->MessageCount(), 2);
    const COVMessageBarMsg& m1 = *bar->Msg(bar->Find("m1"));
    EXPECT_EQ(m1.GetParsedMessage(), "Fresh  rolls");
    EXPECT_EQ(m1.m_nPriority, 2);
    EXPECT_EQ(bar->Msg(bar->Find("m2"))->m_nPriority, 1);
    EXPECT_EQ(bar->GetTimer(), COVMessageBar::kScrollTimer);
    EXPECT_EQ(bar->getPaneText(3), std::to_string(bar->Messages().GetCurrent() + 1) + " of 2");
    // Held still under the pointer, the next query (after the interval) lists m1 only: m2 is
    // marked and leaves when it has scrolled out; m1, sent again unchanged, stays confirmed.
    bar->SetSpeed(50, 50, 0);
    env.setCursorPos(bar->clientToScreen(Point{bar->GetTickerRect().left + 20, bar->GetTickerRect().top + 2}));
    env.advance(interval + 100);
    EXPECT_EQ(Count("Query"), 2);
    const int m2 = bar->Find("m2");
    ASSERT_GE(m2, 0);
    EXPECT_TRUE(bar->Msg(m2)->m_nFlags & COVMessageBarMsg::RemoveMark);
    EXPECT_FALSE(m1.m_nFlags & COVMessageBarMsg::RemoveMark);
    for (int i = 0; i < 200 && bar->Find("m2") >= 0; ++i) bar->ScrollStep(10);
    EXPECT_EQ(bar->Find("m2"), -1);
    EXPECT_EQ(bar->MessageCount(), 1);
    // Hidden, a message the service stops listing goes at once.
    Service::script().queries = {"End"};
    bar->Show(0);
    env.advance(uint32_t(bar->GetUpdateInterval()) * 1000 + 100);
    EXPECT_EQ(bar->MessageCount(), 0);
    // Stopped: "Stop" sent and the service let go.
    bar->StopBroadcast();
    EXPECT_EQ(Service::script().calls.back(), "Stop");
}

TEST_F(MessageBar, AnInitThatIsNotTrueHidesTheBarAndLeavesNoTimer) {
    Service::script().init = Service::Field("FALSE") + Service::Field("TRUE");
    bar->InitBroadcast();
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->GetTimer(), 0u);
    env.advance(600000);
    EXPECT_EQ(Service::script().calls, (std::vector<std::string>{"Init"}));
}

TEST_F(MessageBar, AnUrgentMessageAlertsOnceAndAChangeToUrgentAlertsWhenApplied) {
    Service::script().queries = {Service::Record("m1", "Oven [i]fire", "Alarm") + Service::Record("m2", "Delivery", "Low")};
    bar->InitBroadcast();
    env.prompt.script(ovui::IDOK);
    env.advance(uint32_t(bar->GetUpdateInterval()) * 1000);
    ASSERT_EQ(env.prompt.boxes.size(), 1u);
    EXPECT_EQ(env.prompt.boxes[0].text, "Oven fire");
    EXPECT_EQ(env.prompt.boxes[0].caption, "Orvane");
    EXPECT_EQ(env.prompt.boxes[0].type, ovui::MB_OK | ovui::MB_ICONEXCLAMATION);
    // Wraps and the same record again raise nothing more.
    for (int i = 0; i < 300; ++i) bar->ScrollStep(10);
    env.advance(uint32_t(bar->GetUpdateInterval()) * 1000 + 100);
    EXPECT_EQ(env.prompt.boxes.size(), 1u);
    // m2 turned urgent: its box comes when the change is applied, as it re-enters.
    bar->Set("m2", "Delivery", 4, nullptr, nullptr, 1);
    EXPECT_EQ(env.prompt.boxes.size(), 1u);
    env.prompt.script(ovui::IDOK);
    for (int i = 0; i < 300 && env.prompt.boxes.size() == 1; ++i) bar->ScrollStep(10);
    ASSERT_EQ(env.prompt.boxes.size(), 2u);
    EXPECT_EQ(env.prompt.boxes[1].text, "Delivery");
}

TEST_F(MessageBar, FailuresBecomeTheBarsOwnMessageForThirtySeconds) {
    struct Case {
        const char* what;
        uint16_t status;
        const char* answer;
        const char* want;
    };
    const Case cases[] = {
        {"the call fails", 27009, "", "No messages could be received.  The operation failed."},
        {"the answer is Error", 0, "Error", "No messages could be received.  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Service::script().queryStatus = c.status;
        Service::script().queries = {c.answer};
        bar->InitBroadcast();
        env.advance(uint32_t(bar->GetUpdateInterval()) * 1000);
        const int own = bar->Find("No messages could be received.");
        ASSERT_GE(own, 0);
        const COVMessageBarMsg& m = *bar->Msg(own);
        EXPECT_EQ(m.m_nPriority, 2);
        EXPECT_EQ(m.GetParsedMessage().rfind(c.want, 0), 0u) << m.GetParsedMessage();
        ASSERT_NE(m.m_pEnd, nullptr);
        COVDateTime end = OVUiNow();
        end.AddTime(0, 0, 30);
        EXPECT_NEAR(double(OVDateTimeKey(*m.m_pEnd)), double(OVDateTimeKey(end)), 2.0);
        // The next start takes the bar's own message away.
        bar->Show(0);
        Service::script().queryStatus = 0;
        Service::script().queries = {"End"};
        bar->StopBroadcast();
    }
}

TEST_F(MessageBar, AnArrowPaneHeldTurnsAndSpeedsTheTickerUntilReleased) {
    bar->Set("m1", "Rye bread", 1, 60);
    const Rect right = bar->getItemRect(2);
    EXPECT_EQ(bar->GetDirection(), 1);
    env.press(*bar, {right.left + 2, right.top + 3});
    EXPECT_EQ(bar->GetDirection(), 2);
    EXPECT_EQ(bar->Messages().GetDir(), 0);
    EXPECT_EQ(bar->GetPressedArrow(), 2);
    EXPECT_EQ(bar->GetStepPixels(), 1);
    EXPECT_EQ(ovui::Window::capture(), bar.get());
    // Off the pane the press is let go, back on it taken again.
    env.move(*bar, {right.left - 40, right.top + 3});
    EXPECT_EQ(bar->GetPressedArrow(), 0);
    env.move(*bar, {right.left + 2, right.top + 3});
    EXPECT_EQ(bar->GetPressedArrow(), 2);
    env.release(*bar, {right.left + 2, right.top + 3});
    EXPECT_EQ(bar->GetPressedArrow(), 0);
    EXPECT_EQ(bar->GetDirection(), 2);
    EXPECT_EQ(ovui::Window::capture(), nullptr);
    // Tips for the arrows and the counter, none for the ticker.
    const auto tip = [&](const Rect& r) { return bar->toolHitTest({r.left + 2, r.top + 2}).id; };
    EXPECT_EQ(tip(bar->getItemRect(0)), COVMessageBar::kLeftArrow);
    EXPECT_EQ(tip(bar->getItemRect(1)), 0u);
    EXPECT_EQ(tip(bar->getItemRect(3)), COVMessageBar::kCounter);
}

TEST_F(MessageBar, ToggleStateFlipsThePreferenceAndStartsBroadcastingAgain) {
    bar->InitBroadcast();
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->ToggleState(), 0);
    EXPECT_EQ(mgr->GetPrefs()->GetMsgBarVisible(), 0);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(Service::script().calls, (std::vector<std::string>{"Init", "Stop", "Init"}));
    // The preferences are applied: the interval and the speed of the defaults.
    EXPECT_EQ(bar->GetUpdateInterval(), mgr->GetPrefs()->GetMsgBarUpdateInterval());
    EXPECT_EQ(bar->GetStepInterval(), uint32_t(55 - mgr->GetPrefs()->GetMsgBarScrollSpeed() / 2));
    EXPECT_EQ(bar->ToggleState(), 1);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(ShownNumbers().empty());
}

TEST_F(MessageBar, TwoColouredSegmentsInThePicture) {
    bar->SetColor(0x000000, 0x00FF00, 0x0000FF, 0xFF0000);
    bar->InitBroadcast();
    bar->Set("m1", "Ovens [i]hot", 1, 60);
    // Scrolled until the whole message is in view.
    const COVMessageBarMsg& m = *bar->Msg(bar->Find("m1"));
    while (m.m_nX > 20) bar->ScrollStep(5);
    env.pump();
    const ovui::test::Picture p = ovui::test::Env::render(*bar);
    const Rect ticker = bar->GetTickerRect();
    int firstGreen = -1, firstRed = -1, lastGreen = -1;
    for (int x = ticker.left; x < ticker.right; ++x)
        for (int y = ticker.top; y < ticker.bottom; ++y) {
            const Color c = p.pixel(x, y);
            if (c == Color::rgb(0, 255, 0)) {
                if (firstGreen < 0) firstGreen = x;
                lastGreen = x;
            }
            if (c == Color::rgb(255, 0, 0) && firstRed < 0) firstRed = x;
        }
    ASSERT_GE(firstGreen, ticker.left);
    ASSERT_GT(firstRed, 0);
    // "Ovens " in the normal colour, then "hot" in the high colour, on the background.
    EXPECT_LT(lastGreen, firstRed);
    EXPECT_EQ(p.pixel(ticker.right - 2, ticker.top + 1), Color::rgb(0, 0, 0));
    EXPECT_EQ(p.pixel(ticker.left + 1, ticker.top + 1), Color::rgb(0, 0, 0));
    SaveAndReadBack(p, "message-bar");
}

}  // namespace
}  // namespace uiframe::test
