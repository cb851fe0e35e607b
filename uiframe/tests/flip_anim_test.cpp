// The flip animation window on the virtual clock: the frames it shows, the sets it refuses, the
// frame manager's timer table, the double click and the parent's tips.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/testing/memory_resources.h"
#include "uiframe/controls/flip_anim.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

using ovui::Color;
using ovui::Point;
using ovui::Rect;

constexpr uint16_t kFailed = COVWndFlipAnim::kFailed;
// The animation window's background. Wherever a pixel has this colour, the frame's bitmap does not
// cover the window or has the same grey itself.
constexpr Color kGrey = Color::rgb(192, 192, 192);
// The frames' colours, by bitmap id.
const std::map<unsigned, Color> kFrames = {{41201, Color::rgb(255, 0, 0)},
                                           {41202, Color::rgb(0, 160, 0)},
                                           {41203, Color::rgb(0, 0, 255)},
                                           {41204, Color::rgb(255, 255, 0)}};

// A status pane of a kind: one tool over its whole client area, with a text of its own.
class Pane : public ovui::Window {
public:
    static constexpr uint32_t kTool = 15381;
    bool make() {
        ovui::CreateParams p;
        p.rect = {0, 0, 200, 60};
        p.style = ovui::WS_VISIBLE;
        return create(p);
    }

protected:
    // Points outside the client area get an empty hit, so a tip belongs to the pane's tool only
    // while the mouse is over it.
    ovui::ToolHit onToolHitTest(Point point) override {
        if (!clientRect().contains(point)) return {};
        return {kTool, this, clientRect()};
    }
    // An unknown tool gets an empty text and the result false, which means there is no tip to
    // show.
    bool onToolTipText(const ovui::ToolHit& hit, std::string& text) override {
        text = hit.id == kTool ? "Synchronize with the server" : "";
        return !text.empty();
    }
};

class FlipAnim : public DialogsTest {
protected:
    void SetUp() override {
        // The bitmaps are 12 by 12 while Make() creates windows of 20 by 20, so a strip of
        // background stays visible to the right and below.
        for (const auto& [id, colour] : kFrames)
            res.addBitmap(uint16_t(id), "", ovui::test::pngBytes(ovui::Bitmap(12, 12, colour)));
        res.enter();
        ASSERT_TRUE(pane.make());
        pane.activate();
    }
    // The ids live only as long as this call, while Start() comes later, so the window must have
    // taken what it needs from them before Make() returns.
    std::unique_ptr<COVWndFlipAnim> Make(std::vector<unsigned> ids, int animations, int interval = 500,
                                         unsigned command = 15358, COVFrameMgr* frameMgr = nullptr, int x = 10) {
        // A null frameMgr selects the fixture's manager, so a window that really has none must be
        // constructed directly, as one of the tests does.
        auto w = std::make_unique<COVWndFlipAnim>(&ids, interval, frameMgr ? frameMgr : &mgr, animations, command);
        ovui::CreateParams p;
        p.text = "foo1";
        p.style = ovui::WS_CHILD;
        p.rect = {x, 10, x + 20, 30};
        p.parent = &pane;
        p.controlId = 2;
        EXPECT_TRUE(w->create(p));
        return w;
    }
    // The index in kFrames of the frame shown, -1 for none.
    int Shown(const COVWndFlipAnim& w) {
        // Pending messages are handled first, so that the picture shows the current frame. The
        // pixel three in from the window's corner lies well inside the bitmap.
        env.pump();
        const ovui::test::Picture p = ovui::test::Env::render(pane);
        const Rect r = pane.screenToClient(w.windowRect());
        const Color c = p.pixel(r.left + 3, r.top + 3);
        int i = 0;
        // The map is ordered by id, so the index counts the frames as kFour lists them: 41201 is 0
        // and 41204 is 3.
        for (const auto& [id, colour] : kFrames) {
            if (colour == c) return i;
            ++i;
        }
        return -1;
    }

    // Members are destroyed in reverse order, so the pane goes first, then the frame manager with
    // its timers, and the bitmaps last.
    ovui::test::MemoryResources res;
    COVFrameMgr mgr;
    Pane pane;
};

const std::vector<unsigned> kFour = {41201, 41202, 41203, 41204};

TEST_F(FlipAnim, TwoAnimationsOfTwoFramesFlipEvery500Milliseconds) {
    // Four ids split into two animations give two frames each: 41201 and 41202 form animation 0,
    // 41203 and 41204 animation 1.
    auto w = Make(kFour, 2);
    EXPECT_EQ(w->GetCurrAnim(), -1);
    ASSERT_EQ(w->Start(), 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(mgr.GetTimerInterval(w.get()), 500u);
    std::vector<int> frames{Shown(*w)};
    for (int i = 0; i < 3; ++i) {
        // One millisecond short of the interval nothing may change; the next one brings the flip.
        // This pins the interval from both sides.
        env.advance(499);
        EXPECT_EQ(Shown(*w), frames.back());  // not yet
        env.advance(1);
        frames.push_back(Shown(*w));
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(w->GetCurrAnim(), 0);
    // Changing the animation shows its first frame at once, index 2, and the timer then alternates
    // within that pair only.
    ASSERT_EQ(w->GotoNthAnim(1), 0);
    frames = {Shown(*w)};
    for (int i = 0; i < 2; ++i) {
        env.advance(500);
        frames.push_back(Shown(*w));
    }
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 2}));
    EXPECT_EQ(w->GetCurrAnim(), 1);
    // The bitmap at (0, 0), the rest of the window light grey.
    env.pump();
    const ovui::test::Picture p = ovui::test::Env::render(pane);
    // The window starts at (10, 10) in the pane. Offset 11 is the last pixel of the 12 wide bitmap
    // and offset 12 the first one beyond it. The frame is 41203 because the run above ended on
    // index 2.
    EXPECT_EQ(p.pixel(10 + 11, 10 + 11), kFrames.at(41203));
    EXPECT_EQ(p.pixel(10 + 12, 10 + 12), kGrey);
    EXPECT_EQ(p.pixel(10 + 19, 10 + 5), kGrey);

    // With two animations only 0 and 1 are valid. The refused calls change nothing, as the flip
    // from index 2 to 3 below shows.
    EXPECT_EQ(w->GotoNthAnim(2), kFailed);
    EXPECT_EQ(w->GotoNthAnim(-1), kFailed);
    EXPECT_EQ(w->FlipToNextBm(), 0);
    EXPECT_EQ(Shown(*w), 3);
    EXPECT_EQ(w->Start(), kFailed);  // already running
    // Finish() hides the window, forgets the current animation and gives the timer back. Calling
    // it again succeeds too, whereas a set that never loaded gets kFailed.
    EXPECT_EQ(w->Finish(), 0);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->GetCurrAnim(), -1);
    EXPECT_EQ(mgr.GetTimerInterval(w.get()), 0u);
    EXPECT_EQ(w->Finish(), 0);
}

TEST_F(FlipAnim, SetsThatAreNotWholeAnimationsOfSeveralFramesLoadNothing) {
    struct Case {
        const char* what;
        std::vector<unsigned> ids;
        int animations, interval;
    };
    // The ids must divide evenly into the animations with at least two frames for each, and the
    // interval must not be zero. Four in four divides evenly but gives single frames; three in two
    // and six in four leave a remainder.
    const Case cases[] = {
        {"four in four", kFour, 4, 500},       {"three in two", {41201, 41202, 41203}, 2, 500},
        {"none", {}, 1, 500},                  {"no animations", kFour, 0, 500},
        {"negative animations", kFour, -2, 500}, {"no interval", kFour, 2, 0},
        {"six in four", {41201, 41202, 41203, 41204, 41201, 41202}, 4, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = Make(c.ids, c.animations, c.interval);
        EXPECT_EQ(w->Start(), kFailed);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->Finish(), kFailed);
        EXPECT_EQ(w->GotoNthAnim(0), kFailed);
        EXPECT_EQ(w->FlipToNextBm(), kFailed);
        EXPECT_EQ(w->GetCurrAnim(), -1);
        EXPECT_EQ(w->toolTips(), nullptr);
    }
    COVWndFlipAnim none(nullptr, 500, &mgr, 1, 0);
    EXPECT_EQ(none.Start(), kFailed);
    // Without a frame manager there is no timer to take.
    auto alone = std::make_unique<COVWndFlipAnim>(&kFour, 500, nullptr, 2, 0);
    EXPECT_EQ(alone->Start(), kFailed);
    // The set itself is valid and was loaded, so Finish() succeeds even though Start() could not
    // get a timer; the refused sets above fail in both.
    EXPECT_EQ(alone->Finish(), 0);
}

TEST_F(FlipAnim, TheFrameManagersTimerTableDecides) {
    std::vector<std::unique_ptr<ovui::Window>> holders;
    // Seven windows fill the manager's timer table, so the animation, the eighth to ask, is
    // refused.
    for (int i = 0; i < 7; ++i) {
        auto h = std::make_unique<ovui::Window>();
        ovui::CreateParams p;
        p.style = ovui::WS_CHILD;
        p.parent = &pane;
        ASSERT_TRUE(h->create(p));
        ASSERT_NE(mgr.SetTimer(h.get(), 1000), 0u);
        holders.push_back(std::move(h));
    }
    auto w = Make(kFour, 2);
    EXPECT_EQ(w->Start(), kFailed);
    EXPECT_FALSE(w->isVisible());
    mgr.KillTimer(holders[3].get());
    // The failed attempt has not spoilt the window: with one place free again the same object
    // starts.
    EXPECT_EQ(w->Start(), 0);
    EXPECT_TRUE(w->isVisible());
    // A running window gone with its object gives its timer back.
    w.reset();
    // Six holders and the animation had filled the table. This timer can only be granted if
    // destroying the window, without a call of Finish(), freed its place.
    EXPECT_NE(mgr.SetTimer(holders[3].get(), 1000), 0u);
}

TEST_F(FlipAnim, ADoubleClickPostsTheCommandAndTheTipIsTheParents) {
    auto w = Make(kFour, 2);
    // Command 0 means that a double click posts nothing. This window stands at x 50, clear of the
    // first one, so each click reaches its own target.
    auto silent = Make(kFour, 2, 500, 0, nullptr, 50);
    ASSERT_EQ(w->Start(), 0);
    ASSERT_EQ(silent->Start(), 0);
    auto posted = [&] {
        std::vector<uintptr_t> out;
        // Counts only commands posted to the pane with a zero lParam, so other messages in the log
        // do not matter.
        for (const auto& e : env.log().entries())
            if (e.kind == ovui::test::Log::Entry::Posted && e.message == ovui::WM_COMMAND && e.hwnd == pane.id() && e.lParam == 0)
                out.push_back(e.wParam);
        return out;
    };
    env.log().clear();
    env.dblClick(*w, {5, 5});
    env.advance(1000);
    env.dblClick(*silent, {5, 5});
    env.pump();
    EXPECT_EQ(posted(), std::vector<uintptr_t>{15358});

    // The mouse first rests on the bare pane and then enters the animation, so the tip must come
    // up for the child window even though its text belongs to the pane.
    env.move(pane, {150, 50});
    env.move(*w, {5, 5});
    env.advance(500);
    ASSERT_NE(w->toolTips(), nullptr);
    EXPECT_EQ(w->toolTips()->shownText(), "Synchronize with the server");
    // The tool id is the pane's, which is how the pane finds the text, but the window and the
    // rectangle are the animation's own, 20 by 20 from its corner.
    ovui::ToolHit hit = w->toolHitTest({5, 5});
    EXPECT_EQ(hit.id, Pane::kTool);
    EXPECT_EQ(hit.window, w.get());
    EXPECT_EQ(hit.rect, (Rect{0, 0, 20, 20}));
}

// The pack's animation of the synchronisation pane, each of its frames.
TEST_F(FlipAnim, PictureOfThePacksFrames) {
    const std::vector<unsigned> pack = {15005, 15006, 15003, 15004};
    std::vector<std::unique_ptr<COVWndFlipAnim>> shown;
    // One window per frame, 28 pixels apart: i / 2 chooses the animation and i % 2 its frame, so
    // window 3 shows the second frame of animation 1. The clock is not advanced after the start,
    // so the frames stay as set.
    for (int i = 0; i < 4; ++i) {
        auto w = Make(pack, 2, 500, 15358, nullptr, 10 + i * 28);
        ASSERT_EQ(w->Start(), 0);
        ASSERT_EQ(w->GotoNthAnim(i / 2), 0);
        if (i % 2) {
            ASSERT_EQ(w->FlipToNextBm(), 0);
        }
        shown.push_back(std::move(w));
    }
    env.pump();
    const ovui::test::Picture p = ovui::test::Env::render(pane);
    SaveAndReadBack(p, "flip-animation");
    // Counts the pixels that differ from the background in the 16 by 16 area at each window's
    // corner. More than ten are required, so a bitmap that failed to load or draw is noticed.
    for (int i = 0; i < 4; ++i) {
        int ink = 0;
        for (int y = 10; y < 26; ++y)
            for (int x = 10 + i * 28; x < 26 + i * 28; ++x) ink += !(p.pixel(x, y) == kGrey);
        EXPECT_GT(ink, 10) << i;
    }
    // Each frame differs from the other of its animation.
    auto frame = [&](int i) {
        // Collects the same area of window i row by row, so that two frames can be compared pixel
        // for pixel.
        std::vector<Color> px;
        for (int y = 10; y < 26; ++y)
            for (int x = 10 + i * 28; x < 26 + i * 28; ++x) px.push_back(p.pixel(x, y));
        return px;
    };
    EXPECT_NE(frame(0), frame(1));
    EXPECT_NE(frame(2), frame(3));
}

}  // namespace
}  // namespace uiframe::test
