/*
 * Shows a picture, with an optional line of text over it, in a centred popup during start-up. Make
 * loads the bitmap, takes the text's place, font and colour from string resources and creates the
 * window; onPaint then draws from the values kept. The resource strings are parsed leniently: one
 * that cannot be read gives a default instead of an error. A static pointer to the latest splash
 * lets HideSplashScreen reach it, and both the timer and the destructor end in
 * DestroySplashScreen.
 */
#include "uiframe/shell/splash_wnd.h"

#include <cctype>
#include <cstdlib>

#include "platform/core/resource.h"
#include "platform/core/text.h"
#include "platform/ui/painter.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "uiframe/controls/frame_owner.h"

namespace {

constexpr const char* kCaption = "Orvane";
constexpr size_t kFaceCompare = 32;

// If nothing is loaded the text stays empty, and the readers below answer an empty text with their
// defaults.
std::string SplashText(uint16_t id) {
    std::string text;
    ov::LoadString(id, text);
    return text;
}

// Reads count numbers from text: each after optional blanks, the separators between them being
// sep followed by optional blanks (sep 0: one blank or more). False when they are not all there.
bool ReadNumbers(const std::string& text, char sep, int count, long* out, long min, long max) {
    size_t i = 0;
    // The number of blanks skipped matters only when blanks are the separator, where at least one
    // is required.
    const auto blanks = [&] {
        size_t n = 0;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i, ++n;
        return n;
    };
    for (int k = 0; k < count; ++k) {
        if (k > 0) {
            if (sep) {
                // The separator must follow the digits directly: with a comma "10, 20" is read,
                // but "10 ,20" is refused.
                if (i >= text.size() || text[i] != sep) return false;
                ++i;
            } else if (blanks() == 0) {
                return false;
            }
        }
        blanks();
        const size_t start = i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        const size_t digits = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - digits < 9) ++i;
        if (i == digits) return false;
        // At most nine digits were taken, so the value fits even a 32-bit long. A tenth digit is
        // left in the text, where the next separator is expected.
        const long value = std::strtol(text.substr(start, i - start).c_str(), nullptr, 10);
        if (value < min || value > max) return false;
        // Numbers are stored as they are read, so after a false answer out may be partly filled.
        // Text after the last number is ignored.
        out[k] = value;
    }
    return true;
}

}  // namespace

COVSplashWnd* COVSplashWnd::s_pCurrent = nullptr;

// The other constructors delegate to this one, so the splash is the current one before Make runs,
// even if no window comes of it.
COVSplashWnd::COVSplashWnd() { s_pCurrent = this; }

COVSplashWnd::COVSplashWnd(ovui::Window* parent, unsigned bitmapId) : COVSplashWnd() { Make(parent, bitmapId, ""); }

COVSplashWnd::COVSplashWnd(ovui::Window* parent, const char* text) : COVSplashWnd() {
    Make(parent, kDefaultBitmap, text ? text : "");
}

COVSplashWnd::~COVSplashWnd() {
    // An older splash that goes after a newer one was made must not clear the newer one's pointer.
    if (s_pCurrent == this) s_pCurrent = nullptr;
    DestroySplashScreen();
    m_pFont.reset();
}

ovui::Rect COVSplashWnd::ReadTextRect(const std::string& text, ovui::Size bitmap) {
    long v[4] = {};
    // Commas are tried first, then blanks. The numbers are edges, not sizes: "10,20,200,40" ends
    // at x 200 and y 40. Otherwise the text gets the whole picture.
    if (ReadNumbers(text, ',', 4, v, -32768, 32767) || ReadNumbers(text, 0, 4, v, -32768, 32767))
        return {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    return {0, 0, bitmap.cx, bitmap.cy};
}

int COVSplashWnd::ReadPointSize(const std::string& text) {
    long v = 0;
    const std::string rest(ov::Trim(text));
    size_t end = 0;
    while (end < rest.size() && std::isdigit(static_cast<unsigned char>(rest[end]))) ++end;
    // Only the leading digits count: "12pt" gives 12, while "0", "-5" and "12345" give the
    // default.
    if (end == 0 || end > 4) return kDefaultPointSize;
    v = std::strtol(rest.substr(0, end).c_str(), nullptr, 10);
    return v > 0 ? int(v) : kDefaultPointSize;
}

std::vector<std::string> COVSplashWnd::ReadFaces(const std::string& text) {
    std::vector<std::string> faces;
    size_t start = 0;
    // The <= lets the loop end by itself: the last piece sets start to one past the size. Empty
    // pieces are dropped, so "A, ,B" gives two faces.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string face(ov::Trim(text.substr(start, comma - start)));
        if (!face.empty()) faces.push_back(face);
        start = comma + 1;
    }
    return faces;
}

ovui::Color COVSplashWnd::ReadColor(const std::string& text) {
    if (!text.empty() && text[0] == '#') {
        size_t i = 1;
        while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])) && i < 7) ++i;
        // Six hex digits are needed and later characters are ignored: "#FF8000" gives 255, 128, 0.
        // A text starting with # is never tried as decimal numbers; a short one is black.
        if (i == 7) {
            const unsigned long rgb = std::strtoul(text.substr(1, 6).c_str(), nullptr, 16);
            return ovui::Color::rgb(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
        }
        return ovui::Color::rgb(0, 0, 0);
    }
    long v[3] = {};
    if (ReadNumbers(text, ',', 3, v, 0, 255) || ReadNumbers(text, 0, 3, v, 0, 255))
        return ovui::Color::rgb(int(v[0]), int(v[1]), int(v[2]));
    return ovui::Color::rgb(0, 0, 0);
}

std::unique_ptr<ovui::Font> COVSplashWnd::ChooseFont(const std::vector<std::string>& faces, int pointSize,
                                                     std::vector<std::string>* tried) {
    for (const std::string& face : faces) {
        if (tried) tried->push_back(face);
        auto font = std::make_unique<ovui::Font>(ovui::FontSpec::fromPointTenths(face, pointSize * 10));
        // The system may supply another face for one it lacks, so the font is asked what it really
        // got. If no face matches, the result is null and onPaint keeps the painter's own font.
        if (ov::EqualsNoCase(font->actualFace().substr(0, kFaceCompare), face.substr(0, kFaceCompare))) return font;
    }
    return nullptr;
}

void COVSplashWnd::Make(ovui::Window* parent, unsigned bitmapId, const std::string& text) {
    (void)parent;  // the layer's popups have no owner: the splash is a top-level window of its own
    // 1.
    m_nBitmapId = bitmapId;
    m_bitmap = ovui::Resources::loadBitmap(uint16_t(bitmapId));
    // Without a picture no window is made. The bitmap must be loaded before create, because
    // onCreate takes the window's size from it.
    if (m_bitmap.isNull()) return;
    m_palette = m_bitmap.colorTable();
    // 2.
    m_strText = text;
    if (!m_strText.empty()) {
        m_rectText = ReadTextRect(SplashText(kTextRectString), m_bitmap.size());
        m_pFont = ChooseFont(ReadFaces(SplashText(kFacesString)), ReadPointSize(SplashText(kPointSizeString)));
        m_textColor = ReadColor(SplashText(kColorString));
    }
    // 3.
    ovui::CreateParams p;
    p.text = kCaption;
    // Disabled, the window takes no mouse or keyboard input; visible, it needs no separate call to
    // show it.
    p.style = ovui::WS_POPUP | ovui::WS_BORDER | ovui::WS_DISABLED | ovui::WS_VISIBLE;
    p.rect = {0, 0, m_bitmap.width(), m_bitmap.height()};
    p.cursor = ovui::Cursor::Arrow;
    m_bCreated = create(p) ? 1 : 0;
}

bool COVSplashWnd::onCreate() {
    // The client area is the bitmap's size, inside the border; the window is centred on the screen.
    const ovui::Size screen = ovui::system().screenSize();
    const ovui::Rect outer = windowRect(), inner = clientRect();
    // The border's share is outer minus client size. A 400 by 300 picture in a window with a 398
    // by 298 client area needs 402 by 302; on a 1024 by 768 screen its corner is then at 311, 233.
    const int cx = m_bitmap.width() + outer.width() - inner.width();
    const int cy = m_bitmap.height() + outer.height() - inner.height();
    const int left = (screen.cx - cx) / 2, top = (screen.cy - cy) / 2;
    moveWindow({left, top, left + cx, top + cy}, false);
    return Window::onCreate();
}

void COVSplashWnd::onPaint(ovui::Painter& painter) {
    // DestroySplashScreen releases the bitmap before the window, so a paint in between has nothing
    // to draw.
    if (m_bitmap.isNull()) return;
    painter.drawBitmap(m_bitmap, 0, 0);
    if (m_strText.empty()) return;
    if (m_pFont) painter.selectFont(*m_pFont);
    painter.setTextColor(m_textColor);
    painter.setBkMode(ovui::TRANSPARENT);
    // Vertical centring works only together with the single-line flag; without the no-prefix flag
    // an ampersand would underline the next letter.
    painter.drawText(m_strText, m_rectText,
                     ovui::DT_CENTER | ovui::DT_VCENTER | ovui::DT_SINGLELINE | ovui::DT_NOPREFIX);
}

void COVSplashWnd::onActivate(uint32_t state, ovui::Window* other) {
    Window::onActivate(state, other);
    if (state == ovui::WA_INACTIVE) return;
    // Dialogs opened during start-up stay above the picture.
    for (ovui::Window* w : Window::topLevels()) {
        // Only visible popups are raised, so an ordinary main window stays below. They are neither
        // moved nor activated, which leaves the focus where it is.
        if (w == this || !w->isVisible() || !(w->style() & ovui::WS_POPUP)) continue;
        w->setWindowPos(ovui::InsertAfter::Top, {}, ovui::SWP_NOMOVE | ovui::SWP_NOSIZE | ovui::SWP_NOACTIVATE);
    }
}

void COVSplashWnd::onTimer(uintptr_t) { DestroySplashScreen(); }

void COVSplashWnd::ShowSplashScreen(int show) {
    // m_bCreated is not reset when the window is destroyed, so the id is tested as well.
    if (!m_bCreated || !id()) return;
    if (show) {
        invalidate();
        // Paints at once instead of waiting for the message loop, which may not be running yet.
        // This branch only repaints; it does not bring back a hidden window.
        updateWindow();
    } else {
        Window::show(ovui::SW_HIDE);
    }
}

void COVSplashWnd::DestroySplashScreen() {
    m_bitmap = ovui::Bitmap();
    m_palette.clear();
    // A repeated call, such as the destructor's after the timer's, stops here.
    if (!id()) return;
    destroy();
    // The area the splash covered is repainted straight away.
    if (ovui::Window* main = OVFrameMainWindow()) {
        main->invalidate();
        main->updateWindow();
    }
}

void HideSplashScreen() {
    COVSplashWnd* splash = COVSplashWnd::GetCurrent();
    // Only hides the window; its picture is kept until DestroySplashScreen runs.
    if (splash && splash->id() && ovui::Window::isWindow(splash->id())) splash->show(ovui::SW_HIDE);
}
