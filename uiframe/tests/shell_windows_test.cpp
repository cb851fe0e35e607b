// The splash window's layout strings and picture, the shell's message boxes through the fake
// prompt, and the hyperlink button's tip, highlight and launch through the common library's
// hand-off window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/commonlib.h"
#include "platform/ui/message_box.h"
#include "platform/ui/painter.h"
#include "platform/ui/resources.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/ov_message_box.h"
#include "uiframe/shell/splash_wnd.h"
#include "uiframe/controls/url_button.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

using ovui::Color;
using ovui::Point;
using ovui::Rect;

// --- The splash window --------------------------------------------------------------------------

using SplashWindow = DialogsTest;

// The readers are called without a splash window. Text they cannot read gives a default instead of
// a failure: the whole bitmap, black, or 10 points.
TEST_F(SplashWindow, TheLayoutStringsReadAsTheirFormsAllow) {
    const ovui::Size bitmap{480, 240};
    const Rect whole{0, 0, 480, 240}, given{16, 160, 464, 200};
    struct RectCase {
        const char* text;
        Rect want;
    };
    // Four numbers are read with a comma between each pair or between none, and extra blanks do
    // not matter. Mixing the two forms, as in "16, 160 464, 200", gives the whole bitmap, as do
    // three numbers or a semicolon.
    const RectCase rects[] = {{"16 160 464 200", given},     {"16, 160, 464, 200", given}, {"16,160,464,200", given},
                              {"  16   160 464   200", given}, {"16;160", whole},          {"16, 160, 464", whole},
                              {"", whole},                   {"sixteen", whole},           {"16, 160 464, 200", whole}};
    for (const RectCase& c : rects) EXPECT_EQ(COVSplashWnd::ReadTextRect(c.text, bitmap), c.want) << c.text;

    struct ColorCase {
        const char* text;
        Color want;
    };
    const Color orange = Color::rgb(255, 128, 0), black = Color::rgb(0, 0, 0);
    // Either six hex digits after the sign, in upper or lower case, or three decimal numbers: FF,
    // 80 and 00 are 255, 128 and 0. A colour name or a short form gives black.
    const ColorCase colors[] = {{"#FF8000", orange}, {"#ff8000", orange},  {"255 128 0", orange}, {"255, 128, 0", orange},
                                {"orange", black},   {"#FF80", black},    {"255 128", black},    {"", black}};
    for (const ColorCase& c : colors) EXPECT_EQ(COVSplashWnd::ReadColor(c.text), c.want) << c.text;

    struct SizeCase {
        const char* text;
        int want;
    };
    // Zero and negative sizes are numbers but no usable height, so they get the same 10 as text
    // that is no number.
    const SizeCase sizes[] = {{"12", 12}, {" 9 ", 9}, {"", 10}, {"0", 10}, {"-4", 10}, {"big", 10}};
    for (const SizeCase& c : sizes) EXPECT_EQ(COVSplashWnd::ReadPointSize(c.text), c.want) << c.text;

    // Trimmed names in order, the empty entry left out; the first the system really gives wins.
    const std::vector<std::string> faces = COVSplashWnd::ReadFaces(" Nowhere Sans , , DejaVu Sans ,");
    EXPECT_EQ(faces, (std::vector<std::string>{"Nowhere Sans", "DejaVu Sans"}));
    // ChooseFont records here each face it tries, so the list shows both the order and where the
    // search ended. Both names appear because the first was not to be had.
    std::vector<std::string> tried;
    std::unique_ptr<ovui::Font> font = COVSplashWnd::ChooseFont(faces, 14, &tried);
    EXPECT_EQ(tried, faces);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->actualFace(), "DejaVu Sans");
    // The size goes in as whole points and reaches the font in tenths: 14 becomes 140.
    EXPECT_EQ(font->spec(), ovui::FontSpec::fromPointTenths("DejaVu Sans", 140));
    tried.clear();
    // When no listed face is available the result is null, not a substitute font, so a caller has
    // to be ready for null.
    EXPECT_EQ(COVSplashWnd::ChooseFont({"Nowhere Sans"}, 10, &tried), nullptr);
    EXPECT_EQ(tried.size(), 1u);
}

TEST_F(SplashWindow, ThePictureWithItsTextCentredOnTheScreenAndHiddenForAnError) {
    ovui::Application app;
    // Loaded apart from the window, as the reference for the palette and the pixel comparisons
    // below.
    const ovui::Bitmap picture = ovui::Resources::loadBitmap(COVSplashWnd::kDefaultBitmap);
    ASSERT_FALSE(picture.isNull());
    {
        // A bitmap the pack does not hold makes no window.
        COVSplashWnd missing(nullptr, 41999u);
        EXPECT_FALSE(missing.IsCreated());
        // Showing a splash that was never created has to do nothing; the id stays 0, so no window
        // came into being late.
        missing.ShowSplashScreen(1);
        EXPECT_EQ(missing.id(), ovui::WindowId(0));
    }
    // The failed splash must not stay behind as the current one once it is gone.
    EXPECT_EQ(COVSplashWnd::GetCurrent(), nullptr);
    COVSplashWnd splash(nullptr, "Starting Orvane");
    ASSERT_TRUE(splash.IsCreated());
    EXPECT_EQ(COVSplashWnd::GetCurrent(), &splash);
    EXPECT_EQ(splash.GetPalette(), picture.colorTable());
    EXPECT_FALSE(splash.GetPalette().empty());
    // The window text is the product's name, not the string passed to the constructor.
    EXPECT_EQ(splash.text(), "Orvane");
    EXPECT_FALSE(splash.isEnabled());
    // The bitmap fills the client area inside the border; the whole is centred.
    const Rect r = splash.windowRect();
    EXPECT_EQ(splash.clientRect(), (Rect{0, 0, 480, 240}));
    // A centred window of width w runs from (1280 - w) / 2 to (1280 + w) / 2. The two add up to
    // 1280 whatever the border adds to w, so the border's size need not be known here.
    EXPECT_EQ(r.left + r.right, 1280);
    EXPECT_EQ(r.top + r.bottom, 1024);
    const Point origin = splash.clientToScreen(Point{0, 0});
    // The rendered picture starts at the window's corner, border included, while the bitmap starts
    // at the client area. This offset turns a bitmap position into a picture position.
    const Point in{origin.x - r.left, origin.y - r.top};
    // The pack's layout: the rectangle, the colour and a face the system gives.
    const Rect text{16, 160, 464, 200};
    EXPECT_EQ(splash.GetTextRect(), text);
    EXPECT_EQ(splash.GetTextColor(), Color::rgb(0, 0, 128));
    ASSERT_NE(splash.GetTextFont(), nullptr);
    EXPECT_EQ(splash.GetTextFont()->actualFace(), "DejaVu Sans");
    splash.ShowSplashScreen(1);
    env.pump();
    const ovui::test::Picture p = ovui::test::Env::render(splash);
    // The bitmap at the corner, its pixels kept outside the text; the text in its colour inside
    // the text rectangle only.
    for (Point at : {Point{5, 5}, Point{5, 235}, Point{60, 100}, Point{470, 150}})
        EXPECT_EQ(p.pixel(in.x + at.x, in.y + at.y), picture.pixel(at.x, at.y)) << at.x << "," << at.y;
    int inside = 0, outside = 0, other = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 480; ++x) {
            const Color c = p.pixel(in.x + x, in.y + y);
            // A pixel equal to the bitmap's was not visibly painted over, so what remains is the
            // text. Each remaining pixel must have exactly the text colour; a blended glyph edge
            // would be counted in other.
            if (c == picture.pixel(x, y)) continue;
            if (!(c == Color::rgb(0, 0, 128))) ++other;
            (text.contains({x, y}) ? inside : outside) += 1;
        }
    EXPECT_EQ(other, 0);
    // A low bound proves that text was drawn without tying the test to the shapes of the glyphs.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    SaveAndReadBack(p, "splash");

    // The error dialog hides the splash before it shows.
    bool hiddenFirst = false;
    // This answer runs at the moment the dialog would show, so it samples the splash's visibility
    // then. A check after ProcessError could not tell whether the splash was hidden before the
    // dialog or after it.
    env.modal.answer(ovui::ModalKind::Dialog, "11448", [&](ovui::ModalRequest&) -> intptr_t {
        hiddenFirst = !splash.isVisible();
        return 1;
    });
    // Nothing hands the splash to this frame manager; the error path has to find it by itself.
    COVFrameMgr mgr;
    mgr.SetErrorMsg(27009);
    mgr.ProcessError();
    EXPECT_TRUE(hiddenFirst);
}

TEST_F(SplashWindow, AnActiveSplashKeepsTheOtherPopupsAboveIt) {
    ovui::Application app;
    COVSplashWnd splash(nullptr, 11480u);
    ASSERT_TRUE(splash.IsCreated());
    ovui::Window popup;
    ovui::CreateParams p;
    p.style = ovui::WS_POPUP | ovui::WS_VISIBLE;
    p.rect = {10, 10, 200, 100};
    ASSERT_TRUE(popup.create(p));
    // Raised without activation, because activating is the step under test and would reorder the
    // windows too early.
    splash.setWindowPos(ovui::InsertAfter::Top, {}, ovui::SWP_NOMOVE | ovui::SWP_NOSIZE | ovui::SWP_NOACTIVATE);
    // A smaller index is nearer the top: the splash starts above the popup, and activating it must
    // put the popup back above.
    ASSERT_LT(splash.zIndex(), popup.zIndex());
    splash.activate();
    EXPECT_LT(popup.zIndex(), splash.zIndex());
    HideSplashScreen();
    EXPECT_FALSE(splash.isVisible());
}

// --- Message boxes ----------------------------------------------------------------------------------

using ShellMessageBox = DialogsTest;

TEST_F(ShellMessageBox, TheCaptionAndIconFollowTheTypeAndTheBoxIsTaskModal) {
    using namespace ovui;
    struct Case {
        unsigned type;
        const char* caption;
        const char* wantCaption;
        unsigned wantType;
    };
    // The caption follows the icon the caller passed, not the one added by default. MB_OK alone
    // gets an exclamation icon under "Orvane", while MB_OK with that same icon passed in is
    // captioned "Orvane Error". A caption given by the caller wins over both, and an empty one
    // counts as none.
    const Case cases[] = {
        {MB_YESNO, nullptr, "Orvane", MB_YESNO | MB_ICONQUESTION},
        {MB_YESNOCANCEL, "", "Orvane", MB_YESNOCANCEL | MB_ICONQUESTION},
        {MB_OK, nullptr, "Orvane", MB_OK | MB_ICONEXCLAMATION},
        {MB_OKCANCEL, "Bakery", "Bakery", MB_OKCANCEL | MB_ICONEXCLAMATION},
        {MB_RETRYCANCEL, nullptr, "Orvane", MB_RETRYCANCEL},
        {MB_OK | MB_ICONHAND, nullptr, "Orvane Error", MB_OK | MB_ICONHAND},
        {MB_OK | MB_ICONEXCLAMATION, nullptr, "Orvane Error", MB_OK | MB_ICONEXCLAMATION},
        {MB_OK | MB_ICONASTERISK, nullptr, "Orvane Information", MB_OK | MB_ICONASTERISK},
        {MB_YESNO | MB_ICONASTERISK, "Ovens", "Ovens", MB_YESNO | MB_ICONASTERISK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wantCaption);
        env.prompt.boxes.clear();
        // IDNO is scripted even for boxes without a No button, so the value returned can only be
        // the prompt's own answer.
        env.prompt.script(IDNO);
        EXPECT_EQ(OVMessageBox("Bake again?", c.type, c.caption), IDNO);
        ASSERT_EQ(env.prompt.boxes.size(), 1u);
        EXPECT_EQ(env.prompt.boxes[0].text, "Bake again?");
        EXPECT_EQ(env.prompt.boxes[0].caption, c.wantCaption);
        EXPECT_EQ(env.prompt.boxes[0].type, c.wantType | MB_TASKMODAL);
    }
    // By string ids: a caption id that is missing, or none, leaves the caption to the type.
    struct IdCase {
        unsigned captionId;
        const char* wantCaption;
    };
    // The type is a bare MB_OK, which by itself gives "Orvane"; the last caption can therefore
    // only come from the string with that id.
    for (const IdCase& c : {IdCase{kOVNoCaption, "Orvane"}, IdCase{41998, "Orvane"}, IdCase{22206, "Orvane Information"}}) {
        env.prompt.boxes.clear();
        env.prompt.script(IDOK);
        EXPECT_EQ(OVMessageBox(22210u, MB_OK, c.captionId), IDOK);
        ASSERT_EQ(env.prompt.boxes.size(), 1u);
        EXPECT_EQ(env.prompt.boxes[0].text, "No messages could be received.");
        EXPECT_EQ(env.prompt.boxes[0].caption, c.wantCaption);
    }
}

// --- The hyperlink button ----------------------------------------------------------------------------

class URLButton : public DialogsTest {
protected:
    // The order matters: the button needs the form as its parent, and the hand-off window must
    // exist before its id is registered with the common library.
    void SetUp() override {
        ASSERT_TRUE(form.make({0, 0, 320, 240}));
        form.activate();
        ASSERT_TRUE(handOff.make());
        QRXShellExecuteInit(uintptr_t(handOff.id()), "");
        ASSERT_TRUE(button.Create("Orvane home", ovui::WS_VISIBLE, {20, 20, 140, 40}, &form, 11721));
        button.setFont(&linkFont, false);
        button.SetURL("https://orvane.invalid/start");
    }
    // The registration lives in the library and would outlast the test, so it is withdrawn while
    // the fixture's window still exists.
    void TearDown() override { QRXShellExecuteInit(0, ""); }
    // Pending paints are pumped first, then the pixels of exactly this colour are counted within
    // the button's rectangle in the form.
    int CountColor(Color color) {
        env.pump();
        const ovui::test::Picture p = ovui::test::Env::render(form);
        int n = 0;
        for (int y = 20; y < 40; ++y)
            for (int x = 20; x < 140; ++x) n += p.pixel(x, y) == color;
        return n;
    }

    // Members are destroyed in reverse order, so the font and the parent form outlive the button
    // that uses them.
    ovui::Font linkFont{ovui::FontSpec::fromPointTenths("DejaVu Sans", 90)};
    Form form;
    HandOffWindow handOff;
    COVURLButton button;
};

TEST_F(URLButton, TheAddressShowsBelowThePointerAfterASecondAndGoesWhenItLeaves) {
    EXPECT_GT(CountColor(COVURLButton::kLinkColor), 0);
    EXPECT_EQ(CountColor(COVURLButton::kHotColor), 0);
    // The position is relative to the button, which makes it (50, 28) in the form.
    env.move(button, {30, 8});
    EXPECT_TRUE(button.IsHighlighted());
    EXPECT_EQ(ovui::Window::capture(), &button);
    EXPECT_EQ(env.system.imageCursor().id, COVURLButton::kHandCursor);
    EXPECT_GT(CountColor(COVURLButton::kHotColor), 0);
    // The two steps pin the delay: no tip after 999 milliseconds, a tip at the thousandth.
    env.advance(999);
    EXPECT_TRUE(button.GetTipRect().isEmpty());
    env.advance(1);
    const Rect tip = button.GetTipRect();
    ASSERT_FALSE(tip.isEmpty());
    // One pixel left of the pointer, 23 below it, in the parent's coordinates.
    EXPECT_EQ(tip.left, 20 + 30 - 1);
    // With the button at (20, 20) and the pointer at (30, 8) in it, the tip's corner is (49, 51).
    EXPECT_EQ(tip.top, 20 + 8 + 23);
    const ovui::Size extent = linkFont.textExtent("https://orvane.invalid/start");
    EXPECT_EQ(tip.width(), extent.cx + 3);
    EXPECT_EQ(tip.height(), extent.cy + 2);
    env.pump();
    const ovui::test::Picture p = ovui::test::Env::render(form);
    EXPECT_EQ(p.pixel(tip.left + 1, tip.top + 1), ovui::System::sysColor(ovui::COLOR_INFOBK));
    // Near the parent's right edge the tip moves left to stay inside.
    button.SetURL("https://orvane.invalid/bakeries/northern/ovens");
    // The tip for the longer address must still fit the form's width of 320, or it could not be
    // moved fully inside.
    ASSERT_LT(linkFont.textExtent("https://orvane.invalid/bakeries/northern/ovens").cx + 3, 320);
    env.move(button, {118, 8});
    env.advance(1000);
    EXPECT_EQ(button.GetTipRect().right, 320);
    // The button holds the mouse capture, so it can notice the pointer moving onto the form; it
    // must then drop the tip, the highlight and the capture together.
    env.move(form, {200, 150});
    EXPECT_TRUE(button.GetTipRect().isEmpty());
    EXPECT_FALSE(button.IsHighlighted());
    EXPECT_EQ(ovui::Window::capture(), nullptr);
}

TEST_F(URLButton, AClickAndEnterHandTheAddressToTheShellAndGiveTheParentNoClick) {
    env.click(button, {30, 8});
    button.setFocus();
    env.key(ovui::VK_RETURN);
    env.pump();
    // One entry from the click and one from Enter.
    EXPECT_EQ(handOff.urls, (std::vector<std::string>{"https://orvane.invalid/start", "https://orvane.invalid/start"}));
    EXPECT_TRUE(form.commands.empty());
    // Without an address of its own the window text is the address.
    struct Case {
        const char* url;
        const char* windowText;
        int launched;
        const char* handed;
    };
    // The window text stands in only when the address is empty. Of the schemes tried here mailto
    // goes out, while ftp, javascript and file are refused, whether they come from the address or
    // from the window text.
    const Case cases[] = {
        {"", "mailto:baker@orvane.invalid", 1, "mailto:baker@orvane.invalid"},
        {"ftp://orvane.invalid/flour", "", 0, nullptr},
        {"", "javascript:alert(1)", 0, nullptr},
        {"", "file:///etc/passwd", 0, nullptr},
        {"", "", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowText);
        handOff.urls.clear();
        button.SetURL(c.url);
        button.setText(c.windowText);
        EXPECT_EQ(button.Launch(), c.launched);
        env.pump();
        if (c.handed) {
            EXPECT_EQ(handOff.urls, (std::vector<std::string>{c.handed}));
        } else {
            EXPECT_TRUE(handOff.urls.empty());
        }
    }
    // With auto-launch off it is a plain button.
    handOff.urls.clear();
    // A launchable address is set again, so only the switched-off auto-launch can keep it from
    // being handed over.
    button.SetURL("https://orvane.invalid/start");
    button.SetAutoLaunch(0);
    env.advance(1000);
    env.click(button, {30, 8});
    env.pump();
    EXPECT_TRUE(handOff.urls.empty());
    // The parent now gets the ordinary click notification, exactly once, which it does not get
    // when the button launches.
    EXPECT_EQ(form.codes(11721), (std::vector<uint32_t>{ovui::BN_CLICKED}));
}

}  // namespace
}  // namespace uiframe::test
