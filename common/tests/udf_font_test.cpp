// Font specifications: face, size and style parsed from their text form, the default font, and
// the description a screen font is made from.
#include "common/udf_font.h"

#include <gtest/gtest.h>

#include "common/commonlib.h"

namespace {

// The installed families, as the user interface would list them.
void TestFamilies(const COVFontSpec::FamilyVisitor& visit) {
    for (const char* family : {"Arial", "MS Sans Serif", "Times New Roman", "A Face Name Of Forty Characters 1234567"})
        if (visit(family)) return;
}

class FontSpecTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError();
        COVFontSpec::SetFamilySource(TestFamilies);
    }
    static void TearDownTestSuite() {
        COVFontSpec::SetFamilySource(nullptr);
        QRXCommonDLLExit();
    }
};

TEST_F(FontSpecTest, ParsesTheTextForm) {
    struct Case {
        const char* spec;
        uint16_t status;
        int points, weight, italic, underline;
    };
    const Case cases[] = {
        {"Arial-10", 0, 10, 400, 0, 0},
        {"Arial-10-normal", 0, 10, 400, 0, 0},
        {"Arial-10-NORMAL", 0, 10, 400, 0, 0},
        {"Arial-10-Bold Italic Underline", 0, 10, 700, 1, 1},
        {" Arial - 8 - bold  italic ", 0, 8, 700, 1, 0},
        {"Arial-10-bold-", 0, 10, 700, 0, 0},                // a trailing hyphen
        {"Arial-10-bold--", 0, 10, 700, 0, 0},               // "-" alone is left
        {"Arial-12-light bold", 0, 12, 700, 0, 0},           // a later weight replaces an earlier
        {"Arial-9-extralight", 0, 9, 200, 0, 0},
        {"Arial-9-ultralight", 0, 9, 200, 0, 0},
        {"Arial-9-light", 0, 9, 300, 0, 0},
        {"Arial-9-regular", 0, 9, 400, 0, 0},
        {"Arial-9-medium", 0, 9, 500, 0, 0},
        {"Arial-9-semibold", 0, 9, 600, 0, 0},
        {"Arial-9-demibold", 0, 9, 600, 0, 0},
        {"Arial-9-extrabold", 0, 9, 800, 0, 0},
        {"Arial-9-ultrabold", 0, 9, 800, 0, 0},
        {"Arial-9-heavy", 0, 9, 900, 0, 0},
        {"Arial-9-black oblique underlined", 0, 9, 900, 1, 1},
        {"Arial-14pt", 0, 14, 400, 0, 0},                    // the size's leading number
        {"Arial-10-bold-x", 27104, 10, 700, 0, 0},
        {"Arial", 27105, 10, 400, 0, 0},                     // no size: the size stays as it was
        {"Arial-0-bold", 27105, 0, 400, 0, 0},               // the size is set before it fails
        {"Arial-x10", 27105, 10, 400, 0, 0},
        {"Arial-10-bold slanted", 27102, 10, 700, 0, 0},
        {"arial-10", 27103, 10, 400, 0, 0},                  // only in another letter case
        {"Wingdings-10", 27103, 10, 400, 0, 0},
        {"", 27104, 10, 400, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        COVFontSpec font;
        EXPECT_EQ(font.ParseSpec(c.spec), c.status);
        EXPECT_EQ(font.GetErrorCode(), c.status);
        EXPECT_EQ(font.m_isDefault, 0);
        EXPECT_EQ(font.m_pointSize, c.points);
        EXPECT_EQ(font.m_weight, c.weight);
        EXPECT_EQ(font.m_italic, c.italic);
        EXPECT_EQ(font.m_underline, c.underline);
    }
    COVFontSpec font;
    EXPECT_EQ(font.ParseSpec(nullptr), 27104);
    ASSERT_EQ(font.ParseSpec(" Times New Roman -11"), 0);
    EXPECT_EQ(font.m_faceName, "Times New Roman");
}

TEST_F(FontSpecTest, MessagesNameWhatWasWrong) {
    struct Case {
        const char* spec;
        const char* named;
    };
    const Case cases[] = {
        {"Arial-10-bold slanted", "slanted"}, {"Wingdings-10", "Wingdings"},
        {"Arial-x10", "x10"},                 {"Arial-10-bold-x", "Arial-10-bold-x"},
    };
    for (const auto& c : cases) {
        COVFontSpec font;
        font.ParseSpec(c.spec);
        uint16_t number = 0;
        std::string text;
        int more = 0;
        ASSERT_TRUE(font.GetErrorMsg(0, number, text, more));
        EXPECT_NE(text.find(c.named), std::string::npos) << text;
    }
}

TEST_F(FontSpecTest, AssignmentFallsBackToTheDefault) {
    COVFontSpec font;
    EXPECT_EQ(font.m_faceName, "MS Sans Serif");
    EXPECT_EQ(font.m_isDefault, 1);
    font = "Arial-8-bold italic";
    EXPECT_EQ(font.m_faceName, "Arial");
    EXPECT_EQ(font.m_isDefault, 0);
    font = "Arial-8-bold-x";
    EXPECT_EQ(font.m_faceName, "MS Sans Serif");
    EXPECT_EQ(font.m_pointSize, 10);
    EXPECT_EQ(font.m_weight, 400);
    EXPECT_EQ(font.m_italic, 0);
    EXPECT_EQ(font.m_isDefault, 1);
    font = "";
    EXPECT_EQ(font.m_isDefault, 1);

    COVFontSpec other;
    other = "Times New Roman-12-underline";
    font = other;
    EXPECT_EQ(font.m_faceName, "Times New Roman");
    EXPECT_EQ(font.m_pointSize, 12);
    EXPECT_EQ(font.m_underline, 1);
    EXPECT_EQ(font.m_isDefault, 0);
}

TEST_F(FontSpecTest, TheDescriptionOfTheScreenFont) {
    COVFontSpec font;
    ASSERT_EQ(font.ParseSpec("A Face Name Of Forty Characters 1234567-9-semibold underline"), 0);
    OVFontDescription desc;
    ASSERT_TRUE(font.CreateFont(&desc));
    EXPECT_EQ(desc.m_height, 90);  // tenths of a point
    EXPECT_EQ(desc.m_weight, 600);
    EXPECT_EQ(desc.m_italic, 0);
    EXPECT_EQ(desc.m_underline, 1);
    EXPECT_EQ(desc.m_charSet, 1);
    EXPECT_EQ(desc.m_faceName, "A Face Name Of Forty Characters");  // 31 characters
    EXPECT_FALSE(font.CreateFont(nullptr));
}

TEST(FontSpecNoSourceTest, WithoutAFamilySourceEveryFaceIsTaken) {
    COVFontSpec font;
    EXPECT_EQ(font.ParseSpec("Any Face-10"), 0);
    EXPECT_EQ(font.m_faceName, "Any Face");
}

}  // namespace
