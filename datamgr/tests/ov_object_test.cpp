#include "datamgr/repository/ov_object.h"

#include <gtest/gtest.h>

#include "platform/core/resource.h"

namespace {

const ov::StringEntry kEntries[] = {{20101, "Hello %1"}, {20102, "%1-%2"}};
const ov::StringTable kTable = {"ovobject-tests", kEntries, 2, nullptr};

TEST(OvwsprintfTest, FormatsWithoutAParameterLimit) {
    ov::EnterStringTable(&kTable);
    struct Case { uint16_t number; CStringArray params; const char* want; };
    const Case cases[] = {
        {20101, {}, "Hello %1"},                        // no parameters: the text unchanged
        {20102, {"a", "b"}, "a-b"},
        {0x6010, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
         "Unable to load message 0x6010\nParameter 1 = 1\nParameter 2 = 2\nParameter 3 = 3\nParameter 4 = 4\n"
         "Parameter 5 = 5\nParameter 6 = 6\nParameter 7 = 7\nParameter 8 = 8\nParameter 9 = 9\n"
         "Parameter 10 = 10"},  // "%10" became "1" + "0" in the first pass
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        std::string text;
        int length = COVObject::ovwsprintf(c.number, c.params, text);
        EXPECT_EQ(length, static_cast<int>(text.size()));
        EXPECT_EQ(text, c.want);
    }
    std::string text;
    COVObject::ovwsprintf(20101, static_cast<const char*>(nullptr), text);
    EXPECT_EQ(text, "Hello ");  // a null parameter counts as empty
    COVObject::ovwsprintf(0x6011, "", text);
    EXPECT_EQ(text, "Unable to load message 0x6011");
    COVObject::ovwsprintf(0x6011, "p", text);
    EXPECT_EQ(text, "Unable to load message 0x6011\nParameter 1 = p");
    ov::RemoveStringTable(&kTable);
}

}  // namespace
