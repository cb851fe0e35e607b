// The broadcast stand-in's messages file and its answers in the fields the message bar reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/broadcast/broadcast_messages.h"

namespace {

using ovbroadcast::Message;

TEST(BroadcastMessages, TheFilesLinesAsMessagesAndTheMalformedOnesLeftOut) {
    const std::string file =
        "# the sample's messages\n"
        "welcome | Normal | Welcome to the sample\n"
        "\n"
        "tip|Low|Names drill down: click one|2026-01-01 08:00:00|\r\n"
        "no-text|High|\n"
        "|Urgent|no id\n"
        "odd|Loud|an unknown priority\n"
        "many|Low|a|b|c|d\n"
        "last|Urgent|Closing at noon|2026-01-01 08:00:00|2026-01-01 12:00:00";
    const std::vector<Message> messages = ovbroadcast::ReadMessages(file);
    // Nine lines go in and three come out. Besides the comment and the blank line, the misses are
    // an empty text, an empty id, the word "Loud" and a line of six parts. The assertion stops the
    // test before the indexing below could run past the end.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].id, "welcome");
    // Priority and text are checked apart because their order in the file differs from their order
    // in Message.
    EXPECT_EQ(messages[0].priority, "Normal");
    EXPECT_EQ(messages[0].text, "Welcome to the sample");
    EXPECT_EQ(messages[0].start, "");
    EXPECT_EQ(messages[1].text, "Names drill down: click one");
    EXPECT_EQ(messages[1].start, "2026-01-01 08:00:00");
    // The closing bar yields an empty fifth part, and the "\r" before the newline does not end up
    // in it.
    EXPECT_EQ(messages[1].end, "");
    // The last line has no newline and must still be read.
    EXPECT_EQ(messages[2].end, "2026-01-01 12:00:00");
    EXPECT_TRUE(ovbroadcast::ReadMessages("").empty());
}

TEST(BroadcastMessages, TheAnswersInLengthCountedFields) {
    EXPECT_EQ(ovbroadcast::InitAnswer(), "*4*TRUE*5*FALSE*3*Low*6*Normal*4*High*6*Urgent");
    EXPECT_EQ(ovbroadcast::QueryAnswer({}), "End");
    // A field's length counts bytes, so text with "*" or non-ASCII letters stays one field.
    EXPECT_EQ(ovbroadcast::QueryAnswer({{"a", "Café *open*", "High", "", ""}, {"b", "x", "Low", "s", "e"}}),
              "Msg*1*a*12*Café *open**4*High*0**0*"
              "Msg*1*b*1*x*3*Low*1*s*1*e");
}

}  // namespace
