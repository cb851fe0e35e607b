/*
 * Checks that clipboard text comes back unchanged, and that registered format names map to stable
 * numbers, back to their names, and on to MIME types.
 */
#include <gtest/gtest.h>

#include "platform/ui/clipboard.h"
#include "platform/ui/testing/env.h"

namespace ovui::test {
namespace {

TEST(Clipboard, TextRoundTripInUtf8) {
    Env env;
    Clipboard::setText("Grüße, two\nlines");
    EXPECT_EQ(Clipboard::getText(), "Grüße, two\nlines");
}

TEST(Clipboard, OneFormatNumberPerNameWhateverItsCase) {
    const uint16_t a = Clipboard::registerFormat("OrvaneData");
    // Registered formats have numbers from 0xC000 up, clear of the predefined ones such as
    // CF_TEXT.
    EXPECT_GE(a, 0xC000);
    EXPECT_EQ(Clipboard::registerFormat("orvanedata"), a);
    // An empty name gets 0, meaning no format.
    EXPECT_EQ(Clipboard::registerFormat(""), 0);
    const uint16_t b = Clipboard::registerFormat("Account Record");
    EXPECT_NE(b, a);
    // The spelling of the first registration is kept, although "orvanedata" was registered later.
    EXPECT_EQ(Clipboard::formatName(a), "OrvaneData");
    EXPECT_EQ(Clipboard::formatName(CF_TEXT), "");
    EXPECT_EQ(Clipboard::mimeType(a), "application/x-orvane-data");
    EXPECT_EQ(Clipboard::mimeType(b), "application/x-account record");
    EXPECT_EQ(Clipboard::mimeType(CF_HDROP), "");
}

}  // namespace
}  // namespace ovui::test
