#include "common/object_base.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/tests/test_strings.h"

namespace {

using Messages = std::vector<std::pair<uint16_t, std::string>>;

Messages Stack(COVObjectBase& o) {
    Messages out;
    uint16_t n = 0;
    std::string text;
    int more = 0;
    for (uint16_t i = 0; o.GetErrorMsg(i, n, text, more); ++i) out.emplace_back(n, text);
    return out;
}

struct Case {
    const char* what;
    std::function<void(COVObjectBase&)> act;
    Messages want;
};

TEST(ErrorStackTest, SettingAddingCopyingAndLocking) {
    testing_strings::Scope strings;
    const Case cases[] = {
        {"plain message",
         [](COVObjectBase& o) { o.SetErrorMsg(20001); },
         {{20001, "Plain message"}}},
        {"same number twice without parameters keeps the old text",
         [](COVObjectBase& o) {
             o.SetErrorMsg(20002, CStringArray{"a", "b"});
             o.SetErrorMsg(20002);
         },
         {{20002, "Value a of b"}}},
        {"parameters replace the whole stack even for the current number",
         [](COVObjectBase& o) {
             o.SetErrorMsg(20001);
             o.AddErrorMsg(20005, "x", nullptr, 1);
             o.SetErrorMsg(20001, CStringArray{"p"});
         },
         {{20001, "Plain message"}}},
        {"a source with the same first number is copied, not added to",
         [](COVObjectBase& o) {
             COVObjectBase src;
             src.SetErrorMsg(20002, CStringArray{"1", "2"});
             src.AddErrorMsg(20001, "tail", 1);
             o.SetErrorMsg(20002, CStringArray{"9", "9"}, &src);
         },
         {{20002, "Value 1 of 2"}, {20001, "tail"}}},
        {"a source with another number: own message first, then the source's",
         [](COVObjectBase& o) {
             COVObjectBase src;
             src.SetErrorMsg(20005, "inner");
             o.SetErrorMsg(20001, nullptr, &src);
         },
         {{20001, "Plain message"}, {20005, "Name: inner"}}},
        {"number 0 with a source only copies",
         [](COVObjectBase& o) {
             COVObjectBase src;
             src.SetErrorMsg(20005, "s");
             o.SetErrorMsg(20001);
             o.SetErrorMsg(0, nullptr, &src);
         },
         {{20005, "Name: s"}}},
        {"number 0 without a source clears",
         [](COVObjectBase& o) {
             o.SetErrorMsg(20001);
             o.SetErrorMsg(0);
         },
         {}},
        {"missing text: fallback with one line per parameter",
         [](COVObjectBase& o) { o.SetErrorMsg(0x6001, CStringArray{"a", "b", "c"}); },
         {{0x6001, "Unable to load message 0x6001\nParameter 1 = a\nParameter 2 = b\nParameter 3 = c"}}},
        {"missing text with an empty single parameter still gets its line",
         [](COVObjectBase& o) { o.SetErrorMsg(0x6002, ""); },
         {{0x6002, "Unable to load message 0x6002\nParameter 1 = "}}},
        {"missing text, no parameter",
         [](COVObjectBase& o) { o.SetErrorMsg(0x6003); },
         {{0x6003, "Unable to load message 0x6003"}}},
        {"fallback stops at eight parameter lines",
         [](COVObjectBase& o) { o.SetErrorMsg(0x6004, CStringArray{"1", "2", "3", "4", "5", "6", "7", "8", "9"}); },
         {{0x6004, "Unable to load message 0x6004\nParameter 1 = 1\nParameter 2 = 2\nParameter 3 = 3\n"
                   "Parameter 4 = 4\nParameter 5 = 5\nParameter 6 = 6\nParameter 7 = 7\nParameter 8 = 8"}}},
        {"%1 twice",
         [](COVObjectBase& o) { o.SetErrorMsg(20003, "x"); },
         {{20003, "x and x again"}}},
        {"nine parameters: only %1 to %8 substituted",
         [](COVObjectBase& o) { o.SetErrorMsg(20004, CStringArray{"a", "b", "c", "d", "e", "f", "g", "h", "i"}); },
         {{20004, "a|b|c|d|e|f|g|h|%9"}}},
        {"%10 is %1 followed by 0",
         [](COVObjectBase& o) { o.SetErrorMsg(20006, CStringArray{"v"}); },
         {{20006, "Tenth: v0"}}},
        {"a parameter holding a later placeholder is replaced in the later pass",
         [](COVObjectBase& o) { o.SetErrorMsg(20002, CStringArray{"%2", "B"}); },
         {{20002, "Value B of B"}}},
        {"a null single parameter leaves the placeholder",
         [](COVObjectBase& o) { o.SetErrorMsg(20005); },
         {{20005, "Name: %1"}}},
        {"AddErrorMsg first on an empty stack",
         [](COVObjectBase& o) { o.AddErrorMsg(20001, "first", 0); },
         {{20001, "first"}}},
        {"AddErrorMsg first moves the old first message second",
         [](COVObjectBase& o) {
             o.SetErrorMsg(20001);
             o.AddErrorMsg(20005, "one", nullptr, 1);
             o.AddErrorMsg(20003, "new", 0);
         },
         {{20003, "new"}, {20001, "Plain message"}, {20005, "Name: one"}}},
        {"AddErrorMsg with a source takes only the formatted first message",
         [](COVObjectBase& o) {
             COVObjectBase src;
             src.SetErrorMsg(20001);
             src.AddErrorMsg(20005, "x", nullptr, 1);
             o.AddErrorMsg(20002, CStringArray{"u", "v"}, &src, 1);
         },
         {{20002, "Value u of v"}}},
        {"empty slots are skipped",
         [](COVObjectBase& o) {
             o.AddErrorMsg(0, "", 1);
             o.AddErrorMsg(20001, "kept", 1);
         },
         {{20001, "kept"}}},
        {"locked: clear and set change nothing; nested locks need as many unlocks",
         [](COVObjectBase& o) {
             o.SetErrorMsg(20001);
             o.LockErrorMsg();
             o.LockErrorMsg();
             o.ClearErrorMsg();
             o.UnLockErrorMsg();
             o.SetErrorMsg(20005, "z");
             o.AddErrorMsg(20003, "q", 1);
         },
         {{20001, "Plain message"}}},
        {"unlocked again: set works; an extra unlock stays at zero",
         [](COVObjectBase& o) {
             o.LockErrorMsg();
             o.UnLockErrorMsg();
             o.UnLockErrorMsg();
             o.SetErrorMsg(20001);
             o.ClearErrorMsg();
             o.SetErrorMsg(20005, "w");
         },
         {{20005, "Name: w"}}},
        {"copy replaces the stack with all the source's messages",
         [](COVObjectBase& o) {
             COVObjectBase src;
             src.SetErrorMsg(20001);
             src.AddErrorMsg(20005, "b", nullptr, 1);
             o.SetErrorMsg(20003, "old");
             o.CopyErrorMsg(&src);
         },
         {{20001, "Plain message"}, {20005, "Name: b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        COVObjectBase o;
        c.act(o);
        EXPECT_EQ(Stack(o), c.want);
        EXPECT_EQ(o.GetErrorCode(), c.want.empty() ? 0 : c.want.front().first);
    }
}

TEST(ErrorStackTest, MoreFlagAndHasErrorMsg) {
    COVObjectBase o;
    o.AddErrorMsg(20001, "a", 1);
    o.AddErrorMsg(20002, "", 1);  // a number without text counts for GetErrorMsg only
    uint16_t n = 0;
    std::string text;
    int more = 1;
    ASSERT_TRUE(o.GetErrorMsg(0, n, text, more));
    EXPECT_EQ(more, 0);  // the entry behind has no text
    ASSERT_TRUE(o.GetErrorMsg(1, n, text, more));
    EXPECT_EQ(n, 20002);
    EXPECT_FALSE(o.GetErrorMsg(2, n, text, more));
    EXPECT_EQ(n, 20002);  // outputs unchanged
    EXPECT_TRUE(o.HasErrorMsg());
    COVObjectBase numberOnly;
    numberOnly.AddErrorMsg(20002, "", 1);
    EXPECT_FALSE(numberOnly.HasErrorMsg());
}

TEST(ErrorStackTest, EntriesAreReusedAfterClearing) {
    COVObjectBase o;
    for (int round = 0; round < 50; ++round) {
        o.SetErrorMsg(20001);
        for (int i = 0; i < 5; ++i) o.AddErrorMsg(20005, "x", nullptr, 1);
        EXPECT_EQ(Stack(o).size(), 6u);
        o.ClearErrorMsg();
        EXPECT_EQ(o.GetErrorCode(), 0);
    }
}

// Thousands of messages: an append or a copy that searched the stack for each message would
// take minutes here.
TEST(ErrorStackTest, ThousandsOfMessagesAppendAndCopy) {
    constexpr size_t kCount = 6000;
    COVObjectBase o;
    for (size_t i = 0; i < kCount; ++i) o.AddErrorMsg(static_cast<uint16_t>(20000 + i % 7), std::to_string(i).c_str(), 1);
    o.AddErrorMsg(20009, "first", 0);
    COVObjectBase copy;
    copy.CopyErrorMsg(&o);
    for (COVObjectBase* stack : {&o, &copy}) {
        Messages got = Stack(*stack);
        ASSERT_EQ(got.size(), kCount + 1);
        EXPECT_EQ(got.front(), (std::pair<uint16_t, std::string>{20009, "first"}));
        EXPECT_EQ(got[1], (std::pair<uint16_t, std::string>{20000, "0"}));
        EXPECT_EQ(got.back(), (std::pair<uint16_t, std::string>{20000 + (kCount - 1) % 7, std::to_string(kCount - 1)}));
    }
    copy.ClearErrorMsg();
    for (size_t i = 0; i < kCount; ++i) copy.AddErrorMsg(20001, "again", i % 2);  // entries come back
    EXPECT_EQ(Stack(copy).size(), kCount);
    EXPECT_EQ(copy.GetErrorCode(), 20001);
}

TEST(ErrorStackTest, SuppressedRoutineOutcomes) {
    COVObjectBase o;
    for (uint16_t n : {27125, 27145, 27146, 27321, 27322, 27356, 27394, 27459}) EXPECT_EQ(o.SuppressErrorOutput(n), 1) << n;
    for (uint16_t n : {27355, 27357, 20001, 0}) EXPECT_EQ(o.SuppressErrorOutput(n), 0) << n;
    o.SetErrorMsg(27356);
    EXPECT_EQ(o.GetErrorCode(), 27356);
}

// Errors of a shared object can go to a per-thread object instead.
class Redirected : public COVObjectBase {
public:
    COVObjectBase* target = nullptr;
    int GetMTErrorObj(COVObjectBase*& t) override {
        t = target;
        return target != nullptr;
    }
};

TEST(ErrorStackTest, ForwardsToTheRedirectTarget) {
    testing_strings::Scope strings;
    COVObjectBase perThread;
    Redirected shared;
    shared.target = &perThread;
    shared.SetErrorMsg(20001);
    EXPECT_EQ(perThread.GetErrorCode(), 20001);
    EXPECT_EQ(shared.GetErrorCode(), 20001);  // read through the target too
    shared.target = nullptr;
    EXPECT_EQ(shared.GetErrorCode(), 0);
}

TEST(ErrorStackTest, LocalStrings) {
    testing_strings::Scope strings;
    COVObjectBase o;
    EXPECT_EQ(o.GetLocalString(20007), "AND");
    EXPECT_TRUE(o.IsLocalString("and", 20007));
    EXPECT_FALSE(o.IsLocalString("or", 20007));
    EXPECT_FALSE(o.IsLocalString(nullptr, 20007));
}

}  // namespace
