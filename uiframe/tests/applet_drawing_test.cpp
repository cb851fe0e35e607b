#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/tests/test_paths.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/colors.h"
#include "platform/ui/painter.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/workspace.h"
#include "common/udf_applet.h"
#include "datamgr/model/product_config.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/tip_wnd.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/testing/session.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

class AppletDrawing : public UiSession {};

// An applet kept off screen whose drawing operations a test calls on a surface of its own.
class DrawingFrame : public COVFrame {
public:
    DrawingFrame(COVFrameMgr* frameMgr, int active, ovui::Color background) {
        m_pFrameMgr = frameMgr;
        m_bActive = active;
        m_bkColor = background;
    }
    using COVFrame::onToolTipText;
    using COVFrame::OnDrawItemBevel;
    using COVFrame::OnDrawItemInverse;
};

ovui::Color Ref(COLORREF value) { return ovui::Color{value}; }

// The columns of a surface holding a colour other than the fill, from the first to the last.
int InkSpan(const ovui::Bitmap& bits, ovui::Color fill, int y0, int y1) {
    int first = -1, last = -1;
    for (int x = 3; x < bits.width() - 3; ++x)
        for (int y = y0; y < y1; ++y)
            if (!(bits.pixel(x, y) == fill)) {
                if (first < 0) first = x;
                last = x;
            }
    return first < 0 ? 0 : last - first + 1;
}

// The picture of a view: the applets draw a two-pixel frame one pixel inside their client area,
// the active one in the highlight colour with its title's corner left open, the others in the
// unhighlight colour; the gutters between them show the workspace; the first applet has a
// transparent label and an opaque group box on its tiled backdrop, the second centres a picture
// larger than itself, and a tip shows over the third one's button. Read back from the file.
TEST_F(AppletDrawing, AppletsDrawTheirFrameInTheActiveAndInactiveColours) {
    const int gutter = 4;
    mgr->GetPrefs()->SetAppletGutter(gutter);
    ASSERT_EQ(mgr->BuildView("Frames Picture View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1);
    env.pump();
    ASSERT_EQ(mgr->m_frames.size(), 3u);
    COVFrame* keys = mgr->m_frames[2];
    env.move(*keys->GetFieldItemWnd("Bake"), {20, 12});
    mgr->DispatchIdle(1);
    env.advance(COVFrame::kToolTipDelay);
    ASSERT_NE(keys->GetToolTipWnd(), nullptr);
    env.pump();
    SavePicture(ovui::test::Env::render(main), "applet-frames");
    const ovui::Bitmap picture = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/applet-frames.png");
    ASSERT_FALSE(picture.isNull());
    const ovui::Rect frameOnScreen = main.windowRect();
    auto atScreen = [&](ovui::Point p) { return picture.pixel(p.x - frameOnScreen.left, p.y - frameOnScreen.top); };
    auto in = [&](const ovui::Window* window, int x, int y) { return atScreen(window->clientToScreen(ovui::Point{x, y})); };
    COVPrfVelmor& prefs = *mgr->GetPrefs();
    const ovui::Color highlight = Ref(prefs.GetFrameHighlightColor(0));
    const ovui::Color unhighlight = Ref(prefs.GetFrameUnhighlightColor(0));
    ASSERT_NE(highlight, unhighlight);
    ASSERT_EQ(mgr->GetActiveFrame(), mgr->m_frames[0]);
    struct Case {
        size_t frame;
        ovui::Color color;
    };
    for (const Case& c : {Case{0, highlight}, Case{1, unhighlight}, Case{2, unhighlight}}) {
        SCOPED_TRACE(c.frame);
        COVFrame* frame = mgr->m_frames[c.frame];
        const ovui::Rect client = frame->clientRect();
        const int w = client.right, h = client.bottom;
        // The pen is two pixels wide on the line one pixel in: the outermost two pixels.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(in(frame, i, h / 2), c.color) << "left side";
            EXPECT_EQ(in(frame, w - 1 - i, h / 2), c.color) << "right side";
            EXPECT_EQ(in(frame, w * 3 / 4, i), c.color) << "top";
            EXPECT_EQ(in(frame, w / 2, h - 1 - i), c.color) << "bottom";
        }
        EXPECT_NE(in(frame, 2, h / 2), c.color) << "inside the frame";
        EXPECT_NE(in(frame, w - 3, h / 2), c.color) << "inside the frame";
        EXPECT_NE(in(frame, w * 3 / 4, 2), c.color) << "inside the frame";
        EXPECT_NE(in(frame, w / 2, h - 3), c.color) << "inside the frame";
    }
    // The active applet's title corner is open: the top line starts 3 pixels right of the title,
    // the left side ends 3 pixels below it (the square ends reach one pixel further).
    COVFrame* first = mgr->m_frames[0];
    ovui::Window* title = first->GetFieldItemWnd("AppletTitle");
    ASSERT_NE(title, nullptr);
    std::string text;
    first->GetFrameTitle(text);
    EXPECT_EQ(text, "Title and labels");  // the definition's title, set on the title control
    EXPECT_EQ(title->text(), "~Title and labels");
    const ovui::Rect tr = first->screenToClient(title->windowRect());
    const ovui::Color activeTitle = Ref(prefs.GetFrameActiveTitleColor(0));
    ASSERT_LT(tr.right, first->clientRect().right - 2);
    EXPECT_EQ(in(first, tr.right - 3, tr.bottom / 2), activeTitle);
    EXPECT_NE(in(first, tr.right, 0), highlight);
    EXPECT_EQ(in(first, tr.right + 5, 0), highlight);
    EXPECT_NE(in(first, 0, tr.bottom), highlight);
    EXPECT_EQ(in(first, 0, tr.bottom + 5), highlight);
    // The label is transparent: the backdrop's stripe of its row shows beside its text; the group
    // box is filled with the applet's background colour.
    const ovui::Color background = first->GetBackgroundColor();
    ovui::Window* label = first->GetFieldItemWnd("Crust Label");
    ovui::Window* group = first->GetFieldItemWnd("Oven Group");
    ASSERT_TRUE(label && group);
    const ovui::Rect lr = first->screenToClient(label->windowRect()), gr = first->screenToClient(group->windowRect());
    for (int y : {lr.top + 2, lr.top + lr.height() / 2, lr.bottom - 2}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(in(first, lr.right - 4, y), in(first, lr.right + 4, y));
        EXPECT_NE(in(first, lr.right - 4, y), background);
    }
    for (int y : {gr.top + gr.height() / 2, gr.bottom - 6}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(in(first, gr.left + gr.width() / 2, y), background);
        EXPECT_NE(in(first, gr.left - 4, y), background);
    }
    // The centred picture, 600 x 300 in four quadrants, larger than the applet: its middle at the
    // client area's, both offsets negative.
    COVFrame* centred = mgr->m_frames[1];
    ASSERT_EQ(centred->GetBackgroundMode(), 1);
    const ovui::Rect cc = centred->clientRect();
    ASSERT_LT(cc.right, 600);
    ASSERT_LT(cc.bottom, 300);
    const int x0 = (cc.right - 600) / 2 + 300, y0 = (cc.bottom - 300) / 2 + 150;
    EXPECT_EQ(in(centred, x0 - 3, y0 - 3), ovui::Color::rgb(176, 40, 40));
    EXPECT_EQ(in(centred, x0 + 2, y0 - 3), ovui::Color::rgb(40, 140, 40));
    EXPECT_EQ(in(centred, x0 - 3, y0 + 2), ovui::Color::rgb(20, 130, 150));
    EXPECT_EQ(in(centred, x0 + 2, y0 + 2), ovui::Color::rgb(230, 140, 20));
    // The gutters: 2g from the workspace's edge and between the rows, the workspace shows.
    ovui::Workspace& ws = *main.clientArea();
    const ovui::Color workspace = ovui::Color::rgb(128, 128, 128);
    const int rowHeight = (mgr->m_rectSectors.bottom - mgr->m_rectSectors.top - 2 * gutter) / mgr->m_nRows;
    EXPECT_EQ(in(&ws, gutter, rowHeight / 2), workspace);
    EXPECT_EQ(in(&ws, ws.clientRect().right / 4, gutter + rowHeight), workspace);
    EXPECT_NE(in(&ws, 2 * gutter + 2, rowHeight / 2), workspace);
    // The tip: framed in the tip text colour, filled with the tip colour, over the applets.
    const ovui::Rect tip = keys->GetToolTipWnd()->windowRect();
    const ovui::Color tipInk = ovui::System::sysColor(ovui::COLOR_INFOTEXT), tipBack = ovui::System::sysColor(ovui::COLOR_INFOBK);
    EXPECT_EQ(atScreen({tip.left, tip.top + tip.height() / 2}), tipInk);
    EXPECT_EQ(atScreen({tip.right - 1, tip.top + tip.height() / 2}), tipInk);
    EXPECT_EQ(atScreen({tip.left + 2, tip.top + 2}), tipBack);
    EXPECT_EQ(atScreen({tip.right - 3, tip.bottom - 3}), tipBack);
    EXPECT_EQ(tip.left, env.system.cursorPos().x);
}

// Titles and labels are drawn as plain text: an ampersand is a character, never a prefix.
TEST_F(AppletDrawing, OwnerDrawnTitlesAndLabelsDrawAmpersandsAsText) {
    COVPrfVelmor& prefs = *mgr->GetPrefs();
    prefs.SetFancyFrameTitles(0);
    const ovui::Color background = ovui::Color::rgb(250, 250, 240);
    DrawingFrame frame(mgr.get(), 1, background);
    const ovui::Color title = Ref(prefs.GetFrameActiveTitleColor(0));
    const ovui::Color face = ovui::System::sysColor(ovui::COLOR_BTNFACE);
    struct Case {
        const char* text;
        const char* plain;
    };
    for (const Case& c : {Case{"&&", "&"}, Case{"&x", "x"}, Case{"A&&B", "A&B"}}) {
        SCOPED_TRACE(c.text);
        for (int bevel = 0; bevel < 2; ++bevel) {
            SCOPED_TRACE(bevel);
            auto draw = [&](const char* text) {
                ovui::Surface surface(160, 24);
                if (bevel)
                    frame.OnDrawItemBevel(nullptr, surface.painter(), {0, 0, 160, 24}, text);
                else
                    frame.OnDrawItemInverse(nullptr, surface.painter(), {0, 0, 160, 24}, text);
                return surface.toBitmap();
            };
            const ovui::Bitmap with = draw(c.text), without = draw(c.plain);
            const ovui::Color fill = bevel ? face : title;
            EXPECT_EQ(with.pixel(150, 20), fill);
            // Between the bevel's edges only the text differs.
            EXPECT_GT(InkSpan(with, fill, 3, 20), InkSpan(without, fill, 3, 20));
        }
    }
}

// A fancy title: the top-left corner in the gutters colour, c = 0.3 of the height along both
// legs; the dot of the title text colour with e = 0.2 of the height, centred at the computed box.
TEST_F(AppletDrawing, FancyTitlesHaveTheGuttersCornerAndTheDot) {
    COVPrfVelmor& prefs = *mgr->GetPrefs();
    prefs.SetFancyFrameTitles(1);
    const ovui::Color background = ovui::Color::rgb(250, 250, 240);
    const ovui::Color gutters = Ref(prefs.GetFrameGuttersColor(0));
    const ovui::Color ink = Ref(prefs.GetFrameActiveTitleTextColor(0));
    const ovui::Color title = Ref(prefs.GetFrameActiveTitleColor(0));
    ASSERT_NE(gutters, title);
    struct Case {
        int height;
    };
    for (const Case& c : {Case{20}, Case{31}}) {
        SCOPED_TRACE(c.height);
        DrawingFrame frame(mgr.get(), 1, background);
        ovui::Surface surface(200, c.height);
        frame.OnDrawItemInverse(nullptr, surface.painter(), {0, 0, 200, c.height}, "");
        const ovui::Bitmap bits = surface.toBitmap();
        const int corner = c.height * 3 / 10;
        EXPECT_EQ(bits.pixel(0, 0), gutters);
        EXPECT_EQ(bits.pixel(corner / 2 - 1, 0), gutters);
        EXPECT_EQ(bits.pixel(corner + 2, 0), title);
        EXPECT_EQ(bits.pixel(0, corner + 2), title);
        const int e = c.height / 5, top = (c.height - e + 1) / 2, left = top - e / 2;
        EXPECT_EQ(bits.pixel(left + e / 2, top + e / 2), ink);
        EXPECT_EQ(bits.pixel(left + e + 2, top + e / 2), title);
        // The inactive title has no dot.
        DrawingFrame inactive(mgr.get(), 0, background);
        ovui::Surface other(200, c.height);
        inactive.OnDrawItemInverse(nullptr, other.painter(), {0, 0, 200, c.height}, "");
        const ovui::Color inactiveTitle = Ref(prefs.GetFrameInactiveTitleColor(0));
        EXPECT_EQ(other.toBitmap().pixel(left + e / 2, top + e / 2), inactiveTitle);
        EXPECT_EQ(other.toBitmap().pixel(0, 0), gutters);
    }
}

// A title whose colour is the background's gets a highlight line up its left and along its top.
TEST_F(AppletDrawing, ATitleInTheBackgroundColourIsLinedInTheHighlightColour) {
    COVPrfVelmor& prefs = *mgr->GetPrefs();
    const ovui::Color title = Ref(prefs.GetFrameActiveTitleColor(0));
    const ovui::Color highlight = Ref(prefs.GetFrameHighlightColor(0));
    prefs.SetFrameHighlightColor(0x00102030);
    const ovui::Color line = ovui::Color{0x00102030};
    ASSERT_NE(line, title);
    (void)highlight;
    DrawingFrame frame(mgr.get(), 1, title);
    ovui::Surface surface(100, 20);
    frame.OnDrawItemInverse(nullptr, surface.painter(), {0, 0, 100, 20}, "");
    const ovui::Bitmap bits = surface.toBitmap();
    EXPECT_EQ(bits.pixel(1, 10), line);
    EXPECT_EQ(bits.pixel(50, 1), line);
    EXPECT_EQ(bits.pixel(50, 10), title);
}

// Without a title control the applet's title is empty and setting it changes nothing.
TEST_F(AppletDrawing, AnAppletWithoutATitleControlHasAnEmptyTitle) {
    ASSERT_EQ(mgr->BuildView("Bakery Home View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1);
    COVFrame* frame = mgr->m_frames[0];
    const std::string caption = frame->GetChildFrame()->text();
    std::string title = "x";
    frame->GetFrameTitle(title);
    EXPECT_EQ(title, "");
    frame->SetFrameTitle("Ovens");
    frame->GetFrameTitle(title);
    EXPECT_EQ(title, "");
    EXPECT_EQ(frame->GetChildFrame()->text(), caption);
}

// Tip texts are cut to 79 bytes at a character boundary, so a character is never split.
TEST(AppletTips, TipTextsAreCutWithoutSplittingACharacter) {
    const std::string a77(77, 'a'), a78(78, 'a'), a79(79, 'a');
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {"", ""},
        {"Bake", "Bake"},
        {a79, a79},
        {a79 + "b", a79},
        {a77 + "\xC3\xA9", a77 + "\xC3\xA9"},          // a two-byte letter ending at 79
        {a78 + "\xC3\xA9", a78},                         // it would end at 80
        {a77 + "\xE2\x82\xAC", a77},                     // a three-byte sign would end at 80
        {a77 + "\xF0\x9F\x8D\x9E" + "x", a77},            // a four-byte one
        {std::string(40, 'x') + std::string(20, '\0') + a79, std::string(40, 'x') + std::string(20, '\0') + a79.substr(0, 19)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        const std::string cut = COVFrame::CutTipText(c.text);
        EXPECT_EQ(cut, c.expected);
        EXPECT_LE(cut.size(), COVFrame::kTipTextMax);
    }
}

// A push button's tip is its tool-tip text; any other control answers with its status text;
// a control with neither has no tip.
TEST_F(AppletDrawing, TipTextsComeFromTheButtonTipOrTheStatusText) {
    DrawingFrame frame(mgr.get(), 0, ovui::Color::rgb(255, 255, 255));
    COVUdfField button, box, bare;
    button.m_type = OV_FIELD_PUSHBUTTON;
    box.m_type = OV_FIELD_TEXTBOX;
    bare.m_type = OV_FIELD_TEXTBOX;
    frame.AddField(&button);
    frame.AddField(&box);
    frame.AddField(&bare);
    const auto& items = frame.GetFieldItems();
    ASSERT_EQ(items.size(), 3u);
    for (size_t i = 0; i < items.size(); ++i) items[i]->m_nControlId = 6000 + unsigned(i);
    items[0]->m_strToolTip = "Bake a batch";
    items[0]->m_strStatusText = "unused";
    items[1]->m_strStatusText = "Loaves " + std::string(80, 'l');
    struct Case {
        unsigned id;
        bool found;
        std::string expected;
    };
    const Case cases[] = {
        {6000, true, "Bake a batch"},
        {6001, true, "Loaves " + std::string(72, 'l')},
        {6002, false, ""},
        {6100, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string text;
        EXPECT_EQ(frame.onToolTipText(ovui::ToolHit{c.id, nullptr, {}}, text), c.found);
        EXPECT_EQ(text, c.expected);
        EXPECT_LE(text.size(), COVFrame::kTipTextMax);
    }
}

// Only texts wider than their window reach the label check log; the toggle marker never does.
TEST_F(AppletDrawing, OnlyClippedLabelsReachTheLabelCheckLog) {
    ASSERT_EQ(mgr->BuildView("Controls View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1);
    COVFrame* frame = mgr->m_frames[0];
    ASSERT_NE(frame, nullptr);
    ovui::Window* kind = frame->GetFieldItemWnd("Kind Label");
    ovui::Window* open = frame->GetFieldItemWnd("Open");
    ovui::Window* bake = frame->GetFieldItemWnd("Bake");
    ASSERT_TRUE(kind && open && bake);
    kind->setText("Kinds of bread baked in the stone oven");
    open->setText("~Open on every day of the week");
    bake->moveWindow({0, 0, 4, 20}, false);
    bake->setText("TOGGLE");
    const std::string logName = "applet-label-check.log";
    std::remove((mgr->m_pModel->GetLogFolder() + "/" + logName).c_str());
    ASSERT_EQ(mgr->m_pModel->SetLabelQALog(logName), 0);
    frame->CheckFrameTextSize("Controls View");
    std::ifstream in(mgr->m_pModel->GetLogFolder() + "/" + logName);
    std::stringstream log;
    log << in.rdbuf();
    const std::string text = log.str();
    EXPECT_NE(text.find("Label:        Kinds of bread baked in the stone oven"), std::string::npos) << text;
    EXPECT_NE(text.find("CtrlIdName:   Kind Label"), std::string::npos);
    EXPECT_NE(text.find("Label:        Open on every day of the week"), std::string::npos);
    EXPECT_EQ(text.find("~Open"), std::string::npos);
    EXPECT_EQ(text.find("TOGGLE"), std::string::npos);
    EXPECT_EQ(text.find("Label:        Controls"), std::string::npos);
    EXPECT_NE(text.find("FRAME: Controls Applet"), std::string::npos);
    std::remove((mgr->m_pModel->GetLogFolder() + "/" + logName).c_str());
}

// The check over every view: each view built in turn, each applet (a hidden toggle partner too)
// examined once however many views show it; a log that cannot be opened builds nothing.
TEST_F(AppletDrawing, TheLabelCheckBuildsEveryViewAndExaminesEachAppletOnce) {
    const std::string logName = "views-label-check.log";
    const std::string path = mgr->m_pModel->GetLogFolder() + "/" + logName;
    std::remove(path.c_str());
    // The store knows the views it loaded (a logged-on client: its screens' views).
    for (const char* view : {"Bakery Toggle View", "Controls View"}) {
        COVUdfView* def = nullptr;
        ASSERT_EQ(mgr->m_pModel->GetViewDef(view, def, 1), 0) << view;
    }
    mgr->m_pProductConfig->m_labelQAFile = "../outside/" + logName;
    mgr->CheckViewTextSize();
    EXPECT_EQ(mgr->m_strViewName, "");
    mgr->m_pProductConfig->m_labelQAFile = logName;
    mgr->CheckViewTextSize();
    EXPECT_FALSE(mgr->m_strViewName.empty());
    std::ifstream in(path);
    std::stringstream log;
    log << in.rdbuf();
    const std::string text = log.str();
    const size_t frame = text.find("FRAME: Bakery Alternate Applet");
    ASSERT_NE(frame, std::string::npos) << text;
    EXPECT_EQ(text.find("FRAME: Bakery Alternate Applet", frame + 1), std::string::npos) << text;
    EXPECT_NE(text.find("Label:        Loaves baked before dawn"), std::string::npos);
    EXPECT_NE(text.find("CtrlIdName:   Dawn Label"), std::string::npos);
    EXPECT_NE(text.find("VIEW:  Bakery Toggle View"), std::string::npos) << text;
    // The labels that fit are not there.
    EXPECT_EQ(text.find("Label:        Kind\n"), std::string::npos) << text;
    std::remove(path.c_str());
}

// The title line: a title that fits moves nothing, a longer one pushes the windows on its rows,
// and when the line is full the gaps shrink in proportion; right to left mirrors it.
TEST(AppletTitleLine, TheTitlePushesTheWindowsOnItsRows) {
    const std::vector<ovui::Rect> windows{{110, 0, 150, 20}, {160, 2, 200, 20}, {0, 30, 50, 50}};
    struct Case {
        const char* what;
        int needed, width;
        std::vector<int> moves;
        ovui::Rect title;
    };
    const Case cases[] = {
        {"no growth", 100, 400, {0, 0, 0}, {0, 0, 100, 20}},
        {"push", 150, 400, {50, 50, 0}, {0, 0, 150, 20}},
        // Free 30 and gaps 10 and 10: total 50; growth 40: the running sum takes 8, then 16.
        {"shrinking gaps", 140, 230, {32, 24, 0}, {0, 0, 140, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ovui::Rect title;
        EXPECT_EQ(COVFrame::FitTitleLine({0, 0, 100, 20}, c.needed, windows, c.width, false, title), c.moves);
        EXPECT_EQ(title, c.title);
    }
    ovui::Rect title;
    // A window on the title's rows by exactly 2 pixels is on its line; by 1 it is not.
    EXPECT_EQ(COVFrame::FitTitleLine({0, 0, 100, 20}, 150, {{110, 18, 150, 40}, {110, 19, 150, 40}}, 400, false, title),
              (std::vector<int>{50, 0}));
    EXPECT_EQ(COVFrame::FitTitleLine({300, 0, 400, 20}, 150, {{250, 0, 290, 20}, {200, 0, 240, 20}}, 400, true, title),
              (std::vector<int>{-50, -50}));
    EXPECT_EQ(title, (ovui::Rect{250, 0, 400, 20}));
    // Nothing on the title's rows: nothing moves, the title neither.
    EXPECT_EQ(COVFrame::FitTitleLine({0, 0, 100, 20}, 150, {{0, 30, 50, 50}}, 400, false, title), (std::vector<int>{0}));
    EXPECT_EQ(title, (ovui::Rect{0, 0, 100, 20}));
}

}  // namespace
}  // namespace uiframe::test
