// The picture of a form applet on the sample's copy: a focused editor the user may not change
// (light grey), editors with their glyph buttons and a checked box, read back from the file.
#include <gtest/gtest.h>

#include "platform/core/tests/test_paths.h"
#include "platform/ui/bitmap.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/controls/frame_button.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/testing/sample_session.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

class FormPicture : public UiSampleSession {};

TEST_F(FormPicture, AFocusedReadOnlyEditorGlyphButtonsAndACheckBox) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    COVUIField* closes = Editor(frame, "Closes At");
    env.click(*closes->GetSubEdit(), {4, 4});
    ASSERT_EQ(closes->IsFocused(), 1);
    env.pump();
    SavePicture(ovui::test::Env::render(*frame), "form-applet");
    const ovui::Bitmap picture = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/form-applet.png");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), frame->clientRect().right);
    auto at = [&](ovui::Window& window, ovui::Point p) {
        const ovui::Point in = frame->screenToClient(window.clientToScreen(p));
        return picture.pixel(in.x, in.y);
    };
    const ovui::Color white = ovui::Color::rgb(255, 255, 255), grey = ovui::Color::rgb(192, 192, 192);
    COVSubEdit* edit = closes->GetSubEdit();
    const ovui::Rect inside = edit->clientRect();
    EXPECT_EQ(at(*edit, {inside.right - 3, inside.bottom / 2}), grey);
    COVUIField* name = Editor(frame, "Name");
    EXPECT_EQ(at(*name->GetSubEdit(), {name->GetSubEdit()->clientRect().right - 3, 4}), white);
    // The editors' sunken border: shadow above, highlight below.
    EXPECT_EQ(at(*name, {10, 0}), ovui::System::sysColor(ovui::COLOR_3DDKSHADOW));
    EXPECT_EQ(at(*name, {10, name->clientRect().bottom - 1}), ovui::System::sysColor(ovui::COLOR_3DLIGHT));
    // The glyph button: its face round the arrow, the arrow black in its middle column.
    COVFrameButton* glyph = Editor(frame, "Opened")->GetGlyph();
    ASSERT_NE(glyph, nullptr);
    const ovui::Rect g = glyph->clientRect();
    const ovui::Color face{mgr->GetPrefs()->GetFrameButtonFaceColor(0)};
    EXPECT_EQ(at(*glyph, {2, 2}), face);
    EXPECT_EQ(at(*glyph, {g.right - 3, g.bottom - 3}), face);
    int arrow = 0;
    for (int y = 0; y < g.bottom; ++y) arrow += at(*glyph, {g.right / 2, y}) == ovui::Color::rgb(0, 0, 0);
    EXPECT_GT(arrow, 0);
    // The checked box has its mark inside the white box; the same box unchecked has none.
    auto* box = dynamic_cast<COVFrameButton*>(frame->GetFieldItemWnd("Open"));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->getCheck(), 1);
    const int middle = box->clientRect().bottom / 2;
    auto marks = [&](auto pixel) {
        int n = 0;
        for (int y = middle - 3; y <= middle + 3; ++y)
            for (int x = 3; x <= 9; ++x) n += pixel(x, y) == ovui::Color::rgb(0, 0, 0);
        return n;
    };
    EXPECT_GT(marks([&](int x, int y) { return at(*box, {x, y}); }), 0);
    box->setCheck(0);
    const ovui::test::Picture unchecked = ovui::test::Env::render(*box);
    EXPECT_EQ(marks([&](int x, int y) { return unchecked.pixel(x, y); }), 0);
    EXPECT_EQ(unchecked.pixel(5, middle), white);
}

}  // namespace
}  // namespace uiframe::test
