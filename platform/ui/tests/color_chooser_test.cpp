// The common colour chooser: answered by the fake runner, and the platform's dialog itself.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/color_chooser.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/canvas.h"

namespace ovui::test {
namespace {

// Sixteen different colours, so a swapped or lost place shows: place 0 is (0, 255, 40) and place
// 15 is (240, 15, 40).
ColorChooser::CustomColors Customs() {
    ColorChooser::CustomColors c;
    for (int i = 0; i < 16; ++i) c[size_t(i)] = Color::rgb(i * 16, 255 - i * 16, 40);
    return c;
}

// The fake runner makes the same changes in both turns and differs only in its answer, so any
// difference in the result comes from OK or Cancel.
TEST(ColorChooser, TheRunnersAnswerIsKeptOnlyForOk) {
    Env env;
    Canvas owner;
    ASSERT_TRUE(owner.make({0, 0, 200, 100}));
    const Color start = Color::rgb(10, 20, 30), chosen = Color::rgb(200, 100, 50), custom = Color::rgb(1, 2, 3);
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        ColorChooser chooser(start, Customs());
        // Starts as true, the opposite of what is expected, so the check after run also fails if
        // the runner was never called.
        bool ownerEnabled = true;
        env.modal.answer(ModalKind::Dialog, ColorChooser::kModalKey, [&](ModalRequest& r) -> intptr_t {
            EXPECT_EQ(r.owner, &owner);
            ownerEnabled = owner.isEnabled();
            // The runner gets at the chooser through running(), which is set only while run is
            // under way and is null again afterwards.
            ColorChooser* c = ColorChooser::running();
            EXPECT_EQ(c, &chooser);
            EXPECT_EQ(c->color(), start);
            c->setColor(chosen);
            c->setCustomColor(4, custom);
            // Valid places are 0 to 15; 16 must be ignored, and the comparison of all sixteen
            // colours below shows that nothing else changed.
            c->setCustomColor(16, custom);  // no such place
            return answer;
        });
        const bool ok = chooser.run(&owner);
        EXPECT_EQ(ok, answer == IDOK);
        EXPECT_FALSE(ownerEnabled);
        EXPECT_TRUE(owner.isEnabled());
        EXPECT_EQ(ColorChooser::running(), nullptr);
        ColorChooser::CustomColors want = Customs();
        // After Cancel both the colour and the custom colours must be as they were before the run,
        // although the runner set them.
        if (ok) want[4] = custom;
        EXPECT_EQ(chooser.color(), ok ? chosen : start);
        EXPECT_EQ(chooser.customColors(), want);
    }
    ASSERT_EQ(env.modal.requests.size(), 2u);
    EXPECT_EQ(env.modal.requests[0].key, "ChooseColor");
}

// The production run: the platform's dialog opens on the colour and the custom colours, and
// what its user picks and edits comes back on OK.
TEST(ColorChooser, ThePlatformsDialogShowsAndGivesBackTheColours) {
    Env env;
    // Takes away the fake runner that Env provides, so run opens the real dialog.
    ModalRunner::install(nullptr);
    Canvas owner;
    ASSERT_TRUE(owner.make({0, 0, 200, 100}));
    owner.activate();
    const Color start = Color::rgb(0, 153, 255), picked = Color::rgb(51, 102, 204), edited = Color::rgb(9, 99, 199);
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        ColorChooser chooser(start, Customs());
        bool open = false, stuck = false;
        Env::ColorDialogView shown;
        // Queued before run, because run does not return until the dialog is closed; the callback
        // works from inside the dialog's loop.
        Env::whenLoopRuns([&] {
            open = Env::colorDialogOpen(&shown);
            if (open) Env::answerColorDialog(picked, 2, edited, accept);
        });
        // Runs after the answer and closes any window still open, so an unanswered dialog fails
        // the test through stuck instead of hanging it.
        Env::whenLoopRuns([&stuck] { stuck = Env::dismissPlatformWindows(); });
        EXPECT_EQ(chooser.run(&owner), accept);
        EXPECT_TRUE(open);
        EXPECT_FALSE(stuck);
        EXPECT_EQ(shown.current, start);
        const ColorChooser::CustomColors given = Customs();
        // The dialog must be given the custom colours in their places; the edit at place 2 comes
        // after this snapshot.
        EXPECT_EQ(shown.custom, std::vector<Color>(given.begin(), given.end()));
        ColorChooser::CustomColors want = Customs();
        if (accept) want[2] = edited;
        EXPECT_EQ(chooser.color(), accept ? picked : start);
        EXPECT_EQ(chooser.customColors(), want);
        EXPECT_TRUE(owner.isEnabled());
    }
}

}  // namespace
}  // namespace ovui::test
