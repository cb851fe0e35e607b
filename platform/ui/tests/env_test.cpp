/*
 * Pins the screen size and caption height that system() reports under an Env.
 */
#include "platform/ui/testing/env.h"

#include <gtest/gtest.h>

namespace ovui::test {
namespace {

TEST(UiEnv, StartsOnTheFakeScreen) {
    Env env;
    EXPECT_EQ(system().screenSize(), (Size{1280, 1024}));
    EXPECT_EQ(system().metric(SM_CYCAPTION), 18);
}

}  // namespace
}  // namespace ovui::test
