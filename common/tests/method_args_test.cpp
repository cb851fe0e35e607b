#include "common/method_args.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/variant.h"

namespace {

TEST(CountedStringListTest, RoundTrips) {
    const CStringArray arrays[] = {
        {},
        {"ab", ""},
        {"#", "2#x", "12#"},              // the lengths govern the split, not the "#"
        {std::string(123, 'z'), "\xC3\xA9t\xC3\xA9"},
        {"", "", ""},
    };
    for (auto array : arrays) {
        std::string text;
        COVInvokeMethodUtility::ArrayToString(array, text);
        SCOPED_TRACE(text);
        CStringArray back{"left over"};
        EXPECT_EQ(COVInvokeMethodUtility::StringToArray(text.c_str(), back), 1);
        EXPECT_EQ(back, array);
    }
    CStringArray two{"ab", ""};
    std::string text;
    COVInvokeMethodUtility::ArrayToString(two, text);
    EXPECT_EQ(text, "2#2#ab0#");
    CStringArray none;
    COVInvokeMethodUtility::ArrayToString(none, text);
    EXPECT_EQ(text, "");
}

TEST(CountedStringListTest, DamagedTexts) {
    struct Case { const char* text; int ok; CStringArray want; };
    const Case cases[] = {
        {"1#3#abcdef", 1, {"abc"}},              // characters behind the last element are ignored
        {"0#", 0, {}},
        {"-1#", 0, {}},
        {"1#5#abc", 0, {""}},                    // the element runs past the end
        {"2#1#a", 0, {"a", ""}},                 // elements read so far, empty strings for the rest
        {"2#1#a1", 0, {"a", ""}},
        {"2#1#a-1#", 0, {"a", ""}},
        {"1x1#a", 0, {}},                        // "#" must follow the count's digits
        {" 1#1#a", 0, {}},
        {"01#1#a", 0, {}},
        {"999999999#1#a", 0, {}},                // more elements than the text can hold
        {"99999999999999999999#", 0, {}},
        {"1#99999999999999999999#a", 0, {""}},
        {"abc", 0, {}},
        {"", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CStringArray array{"old"};
        EXPECT_EQ(COVInvokeMethodUtility::StringToArray(c.text, array), c.ok);
        EXPECT_EQ(array, c.want);
    }
    CStringArray array{"old"};
    EXPECT_EQ(COVInvokeMethodUtility::StringToArray(nullptr, array), 1);
    EXPECT_TRUE(array.empty());
}

TEST(CopyFromSafeArrayTest, StringsAndArraysByValueAndByReference) {
    CStringArray array{"first"};
    EXPECT_EQ(QRXCopyFromSafeArray(array, ov::Variant::FromString(u"h\u00e9llo")), 0);
    EXPECT_EQ(array, (CStringArray{"first", "h\xC3\xA9llo"}));

    std::u16string referenced = u"ref";
    ov::Variant byRef;
    byRef.vt = ov::VT_BSTR | ov::VT_BYREF;
    byRef.pbstrVal = &referenced;
    array.clear();
    EXPECT_EQ(QRXCopyFromSafeArray(array, byRef), 0);
    EXPECT_EQ(array, CStringArray{"ref"});

    array.clear();
    EXPECT_EQ(QRXCopyFromSafeArray(array, ov::Variant::FromArray(ov::SafeArray::OneDimensional({u"a", u"", u"c"}, 1))), 0);
    EXPECT_EQ(array, (CStringArray{"a", "", "c"}));

    auto shared = std::make_shared<ov::SafeArray>(ov::SafeArray::OneDimensional({u"x", u"\U0001F600"}));
    ov::Variant arrayRef;
    arrayRef.vt = ov::VT_ARRAY | ov::VT_BSTR | ov::VT_BYREF;
    arrayRef.pparray = &shared;
    array.clear();
    EXPECT_EQ(QRXCopyFromSafeArray(array, arrayRef), 0);
    EXPECT_EQ(array, (CStringArray{"x", "\xF0\x9F\x98\x80"}));

    array.clear();
    EXPECT_EQ(QRXCopyFromSafeArray(array, ov::Variant::FromArray(ov::SafeArray::OneDimensional({}))), 0);
    EXPECT_TRUE(array.empty());
}

TEST(CopyFromSafeArrayTest, WrongShapesAndUnreadableElements) {
    ov::Variant number;
    number.vt = ov::VT_I4;
    number.lVal = 5;
    ov::Variant numbers;
    numbers.vt = ov::VT_ARRAY | ov::VT_I4;
    ov::Variant nullRef;
    nullRef.vt = ov::VT_BSTR | ov::VT_BYREF;
    struct Case { const char* what; ov::Variant value; uint16_t status; CStringArray want; };
    const Case cases[] = {
        {"empty", ov::Variant(), OVMSG_ARGS_BAD_VARIANT, {}},
        {"number", number, OVMSG_ARGS_BAD_VARIANT, {}},
        {"array of numbers", numbers, OVMSG_ARGS_BAD_VARIANT, {}},
        {"null reference", nullRef, OVMSG_ARGS_BAD_VARIANT, {}},
        {"two dimensions", ov::Variant::FromArray(ov::SafeArray({{0, 1}, {0, 1}}, {u"a"})), OVMSG_ARGS_BAD_VARIANT, {}},
        {"element missing", ov::Variant::FromArray(ov::SafeArray({{0, 3}}, {u"a", u"b"})), OVMSG_ARGS_BAD_ELEMENT,
         {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CStringArray array;
        EXPECT_EQ(QRXCopyFromSafeArray(array, c.value), c.status);
        EXPECT_EQ(array, c.want);
    }
}

}  // namespace
