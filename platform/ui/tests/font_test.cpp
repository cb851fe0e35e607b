/*
 * Checks how point sizes become pixel heights, what metrics and text extents the default face
 * gives, and how substituted and overlong face names are reported. The expected pixel numbers
 * depend on the installed DejaVu Sans, which stands in for the default face. The tests that create
 * a Font make an Env first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/font.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/env.h"

namespace ovui::test {
namespace {

TEST(Font, PointTenthsFollowTheNinetySixDotRule) {
    struct Case {
        int tenths, height;
    };
    // Pixels are tenths times 96 / 720, rounded: 100 gives 13.33 and so 13, 80 gives 10.67 and so
    // 11. The minus sign marks a character height, without the internal leading.
    const Case cases[] = {{100, -13}, {80, -11}, {90, -12}, {120, -16}, {240, -32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tenths);
        EXPECT_EQ(FontSpec::fromPointTenths(kDefaultFace, c.tenths).height, c.height);
    }
}

TEST(Font, DefaultFaceAtTenPointsIsThirteenPixelsAndAyFifteenHigh) {
    Env env;
    const Font f(FontSpec::fromPointTenths(kDefaultFace, 100));
    EXPECT_EQ(f.spec().height, -13);
    EXPECT_EQ(f.textExtent("Ay").cy, 15);
    const FontMetrics m = f.metrics();
    EXPECT_EQ(m.height, 15);
    // Ties the two height conventions together: a cell of 15 less a leading of 2 is the 13 that
    // was asked for.
    EXPECT_EQ(m.internalLeading, 2);
    EXPECT_EQ(m.ascent + m.descent, m.height);
    EXPECT_GT(m.avgCharWidth, 0);
    EXPECT_GE(m.maxCharWidth, m.avgCharWidth);
    // The 100 pixels offered do not widen the result; the rectangle shrinks to the text's own
    // extent.
    EXPECT_EQ(f.calcRect("Ay", 100, DT_SINGLELINE), (Rect{0, 0, f.textExtent("Ay").cx, 15}));
}

TEST(Font, SubstitutedFaceReportsTheFamilyReallyGiven) {
    Env env;
    const Font f(FontSpec::fromPointTenths(kDefaultFace, 100, FW_BOLD));
    EXPECT_EQ(f.actualFace(), "DejaVu Sans");
    EXPECT_NE(f.actualFace(), f.spec().face);
    // A bold font is wider than the regular one.
    const Font regular(FontSpec::fromPointTenths(kDefaultFace, 100));
    EXPECT_GT(f.textExtent("Bold text").cx, regular.textExtent("Bold text").cx);
}

TEST(Font, CellHeightAndLongFaces) {
    Env env;
    FontSpec cell;
    cell.face = kDefaultFace;
    cell.height = 15;  // positive: the cell
    EXPECT_EQ(Font(cell).metrics().height, 15);
    FontSpec longFace;
    longFace.face = std::string(40, 'x');
    // The spec a font reports holds the shortened name, so a long face does not come back
    // unchanged.
    EXPECT_EQ(Font(longFace).spec().face.size(), kMaxFaceChars);
}

TEST(Font, FamiliesHoldTheDefaultFaceAndWindowsDrawWithTheDefaultFont) {
    Env env;
    const std::vector<std::string> families = fontFamilies();
    EXPECT_NE(std::find(families.begin(), families.end(), kDefaultFace), families.end());
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
    // Windows draw at 8 points, not at the 10 points used above; a default-constructed Font takes
    // this same spec.
    EXPECT_EQ(System::defaultFont().spec(), FontSpec::fromPointTenths(kDefaultFace, 80));
    EXPECT_EQ(Font().spec(), System::defaultFont().spec());
    EXPECT_EQ(System::menuFont().actualFace(), "DejaVu Sans");
}

}  // namespace
}  // namespace ovui::test
