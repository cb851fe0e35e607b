/*
 * Builds a row or a stack of tabs from letter and label strings, paints them itself and turns
 * mouse clicks into commands for the parent. CreateTabs makes the tab list first, then the window,
 * then the rectangles that painting and hit testing share. A press takes the mouse capture and
 * sets m_pPressed; a release over the same tab makes it active and sends its id. m_pActive and
 * m_pPressed point into m_tabs, so a rebuild of the list resets them.
 */
#include "uiframe/controls/alpha_tab_bar.h"

#include <algorithm>

#include "common/object_base.h"
#include "platform/core/text.h"
#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/painter.h"
#include "platform/ui/system.h"
#include "uiframe/controls/control_env.h"
#include "uiframe/controls/frame_button.h"

using ovui::Color;
using ovui::Rect;

namespace {

// Used both to measure and to draw, so a label takes the room it was measured for; DT_NOPREFIX
// keeps an "&" as a plain character.
constexpr uint32_t kLabelFormat = ovui::DT_CENTER | ovui::DT_VCENTER | ovui::DT_SINGLELINE | ovui::DT_NOPREFIX;

Color SysColor(int index) { return ovui::System::sysColor(index); }

const std::string& LocalString(COVControlEnv* env, unsigned id) {
    static const COVObjectBase strings;
    return env ? env->ControlString(uint16_t(id)) : strings.GetLocalString(uint16_t(id));
}

// The whole UTF-8 characters of text, in order.
std::vector<std::string> Characters(std::string_view text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); i = ov::NextChar(text, i)) out.emplace_back(text.substr(i, ov::CharLength(text, i)));
    return out;
}

// The trimmed parts between the bars, after leading white space and a leading bar are dropped.
std::vector<std::string> BarParts(std::string_view text) {
    // Dropping one leading bar lets a text hold a single set: "|ABC" is one part, while "ABC" has
    // no bar and is split into characters by BuildTabs.
    text = ov::TrimLeft(text);
    if (!text.empty() && text.front() == '|') text.remove_prefix(1);
    std::vector<std::string> out;
    for (const std::string& part : ov::Split(text, '|')) out.emplace_back(ov::Trim(part));
    return out;
}

}  // namespace

COVAlphaTabBar::COVAlphaTabBar(COVControlEnv* env, const ovui::Color* frameBackground, int firstTabId, int lastTabId, int allTabId)
    : m_pEnv(env),
      m_nFirstTabId(firstTabId),
      m_nLastTabId(lastTabId),
      m_nAllTabId(allTabId),
      m_background(SysColor(ovui::COLOR_BTNFACE)),
      m_face(SysColor(ovui::COLOR_BTNFACE)),
      m_text(SysColor(ovui::COLOR_BTNTEXT)),
      m_focus(SysColor(ovui::COLOR_BTNTEXT)) {
    // Unless env, background and a look are all there, the system colours above and the 3-D look
    // stay.
    if (COVControlEnv::ButtonLook look; env && frameBackground && env->ControlButtonLook(look)) {
        m_b3D = look.threeD;
        m_background = *frameBackground;
        m_face = Color{look.face};
        m_text = Color{look.text};
        m_focus = Color{look.focus};
    }
    if (env) m_pFont = env->ControlFont(1, true);
}

COVAlphaTabBar::~COVAlphaTabBar() = default;

// ---- the tabs

int COVAlphaTabBar::CreateTabs(unsigned lettersId, unsigned labelsId, uint32_t style, const Rect& rect,
                               ovui::Window* parent, unsigned controlId) {
    const std::string& letters = LocalString(m_pEnv, lettersId);
    if (letters.empty()) return 0;
    std::string labels;
    if (labelsId) {
        labels = LocalString(m_pEnv, labelsId);
        if (labels.empty()) return 0;
    }
    // Trimmed here, so labels of white space only count as none and the tabs show their letters.
    BuildTabs(letters, std::string(ov::TrimLeft(labels)));
    // The low word is the bar's own and is kept from the button: 0x50000001 stacks the tabs and
    // passes on 0x50000000 with BS_OWNERDRAW.
    m_bVertical = style & 1;
    if (!Button::create(kWindowText, (style & 0xFFFF0000) | ovui::BS_OWNERDRAW, rect, parent, controlId)) return 0;
    // The layout needs the window's client size, so it comes after creation.
    RecalcLayout();
    return 1;
}

// The all tab uses up no number: with a first id of 100, "A|*|B" gives A 100, the all tab
// m_nAllTabId and B 101. Each tab is allocated by itself, so pointers to it hold while the vector
// grows.
void COVAlphaTabBar::AddTab(std::string letters, TabKind kind, unsigned& nextId) {
    auto tab = std::make_unique<Tab>();
    tab->kind = kind;
    tab->id = kind == AllTab ? unsigned(m_nAllTabId) : nextId++;
    tab->letters = std::move(letters);
    m_tabs.push_back(std::move(tab));
}

void COVAlphaTabBar::BuildTabs(const std::string& letters, const std::string& labels) {
    // The tabs are freed here, so the pointers to them must go too.
    m_tabs.clear();
    m_pActive = m_pPressed = nullptr;
    m_bInside = false;
    unsigned nextId = unsigned(m_nFirstTabId);
    // Without a bar each character is a tab of its own and a dash makes no range: "A-C" gives
    // three prefix tabs.
    if (letters.find('|') == std::string::npos) {
        for (std::string& c : Characters(letters)) {
            const TabKind kind = c == "*" ? AllTab : PrefixTab;
            AddTab(std::move(c), kind, nextId);
        }
    } else {
        for (std::string& part : BarParts(letters)) {
            if (part.empty()) continue;
            const std::vector<std::string> chars = Characters(part);
            // Counted in characters, not bytes, so "É" is a prefix although it takes two bytes.
            // "B-D" is a range; "BD" and "BCD" are sets.
            TabKind kind = SetTab;
            if (chars.size() == 1) kind = part == "*" ? AllTab : PrefixTab;
            else if (chars.size() == 3 && chars[1] == "-") kind = RangeTab;
            AddTab(std::move(part), kind, nextId);
        }
    }

    // Labels: the letters, or one character of the labels each, or one part each.
    if (labels.empty()) {
        for (auto& tab : m_tabs) tab->label = tab->letters;
    } else {
        const std::vector<std::string> each =
            labels.find('|') == std::string::npos ? Characters(labels) : BarParts(labels);
        // Labels go by tab, and empty letter parts made no tab: for "A||B" the second label
        // belongs to B. Surplus labels are ignored.
        for (size_t i = 0; i < m_tabs.size() && i < each.size(); ++i) m_tabs[i]->label = each[i];
    }
    // A tab whose label is missing or blank still shows something.
    for (auto& tab : m_tabs)
        // One character assigned, not a literal: g++ 12 warns wrongly of an overlapping copy there.
        if (tab->label.empty()) tab->label.assign(1, tab->kind == AllTab ? '*' : '?');
}

COVAlphaTabBar::Tab* COVAlphaTabBar::FindTab(unsigned id) const {
    for (const auto& tab : m_tabs)
        if (tab->id == id) return tab.get();
    return nullptr;
}

int COVAlphaTabBar::IsKind(unsigned id, TabKind kind) const {
    const Tab* tab = FindTab(id);
    return tab && tab->kind == kind ? 1 : 0;
}

unsigned COVAlphaTabBar::FindTabId(const char* text) const {
    if (!text || !*text) return 0;
    for (const auto& tab : m_tabs)
        if (tab->letters == text) return tab->id;
    return 0;
}

const char* COVAlphaTabBar::GetTabText(unsigned id) const {
    const Tab* tab = FindTab(id);
    return tab ? tab->letters.c_str() : nullptr;
}

unsigned COVAlphaTabBar::GetAllTabId() const {
    for (const auto& tab : m_tabs)
        if (tab->kind == AllTab) return tab->id;
    return 0;
}

unsigned COVAlphaTabBar::GetActiveTab() const { return m_pActive ? m_pActive->id : 0; }

int COVAlphaTabBar::SetActiveTab(unsigned id) {
    if (m_pActive && m_pActive->id != id) {
        // Only invalidated: an immediate paint here would still find the tab in m_pActive and draw
        // it down.
        RepaintTab(m_pActive, false);
        m_pActive = nullptr;
    }
    if (id == 0) return 1;
    Tab* tab = FindTab(id);
    if (!tab) return 0;
    if (tab != m_pActive) {
        m_pActive = tab;
        RepaintTab(tab, false);
    }
    return 1;
}

COVAlphaTabBar::Tab* COVAlphaTabBar::HitTest(ovui::Point point) const {
    for (const auto& tab : m_tabs)
        if (tab->rect.contains(point)) return tab.get();
    return nullptr;
}

// ---- font, colours, layout

void COVAlphaTabBar::SetFont(const ovui::Font* font) {
    m_pFont = font;
    RecalcLayout();
    if (id()) invalidate();
}

void COVAlphaTabBar::SetColors(int threeD, Color background, Color face, Color text, Color focus) {
    m_b3D = threeD != 0;
    m_background = background;
    m_face = face;
    m_text = text;
    m_focus = focus;
    // The pattern was made from the old face colour; Paint makes a new one when it needs it.
    m_pattern = ovui::Bitmap();
}

// The font given to SetFont wins, then the window's own, then the system default. Layout and Paint
// both ask here, so the sizes fit the drawn text.
const ovui::Font& COVAlphaTabBar::MeasureFont() const {
    if (m_pFont) return *m_pFont;
    return font() ? *font() : ovui::System::defaultFont();
}

void COVAlphaTabBar::RecalcLayout() {
    if (!id() || m_tabs.empty()) return;
    const Rect r = clientRect();
    const ovui::Font& f = MeasureFont();
    int w = 0, h = 0;
    for (auto& tab : m_tabs) {
        const Rect need = f.calcRect(tab->label, 0, kLabelFormat);
        tab->labelWidth = need.width();
        tab->labelHeight = need.height();
        w = std::max(w, tab->labelWidth);
        h = std::max(h, tab->labelHeight);
    }
    const int count = int(m_tabs.size());
    // Each tab is h + 4 high with one pixel between: for h = 13 they run from 1 to 18, 19 to 36
    // and so on, whatever the window's height.
    if (m_bVertical) {
        for (int i = 0; i < count; ++i) {
            const int top = 1 + i * (h + 5);
            m_tabs[size_t(i)]->rect = {r.left + 1, top, r.right - 1, top + h + 4};
        }
        return;
    }
    // Each tab should get one and a half times the widest label, plus a pixel before each tab and
    // after the last. With 26 tabs and w = 10 that is 26 * 15 + 27 = 417; a width of 300 leaves
    // (300 - 27) / 26 = 10 for each.
    int n = w * 3 / 2;
    if (r.width() < count * n + count + 1) n = (r.width() - count - 1) / count;
    const bool rtl = m_pEnv && m_pEnv->ControlsRightToLeft();
    for (int i = 0; i < count; ++i) {
        // Right to left, the first tab of that example starts at 300 - 10 - 1 = 289 and the second
        // at 278.
        const int left = rtl ? r.width() - n - 1 - i * (n + 1) : 1 + i * (n + 1);
        m_tabs[size_t(i)]->rect = {left, r.top + 1, left + n, r.bottom - 1};
    }
}

void COVAlphaTabBar::onSize(int cx, int cy) {
    Button::onSize(cx, cy);
    RecalcLayout();
}

// ---- painting

void COVAlphaTabBar::RepaintTab(const Tab* tab, bool now) {
    // A null tab is allowed, as onLButtonUp passes one when nothing was pressed. With now the tab
    // is painted before the return, so a press shows at once.
    if (!tab || !id()) return;
    invalidate(&tab->rect);
    if (now) updateWindow();
}

bool COVAlphaTabBar::onEraseBkgnd(ovui::Painter& painter) {
    painter.setBkColor(m_face);
    painter.setTextColor(m_text);
    // This colour shows in the gaps, since Paint fills only the tabs themselves.
    painter.fillRect(clientRect(), m_background);
    return true;
}

void COVAlphaTabBar::onPaint(ovui::Painter& painter) { Paint(painter); }

void COVAlphaTabBar::drawItem(ovui::DrawItem& item) { Paint(item.painter); }

void COVAlphaTabBar::Paint(ovui::Painter& p) {
    const Rect clip = p.clipBox();
    if (clip.isEmpty()) return;
    p.selectFont(MeasureFont());
    p.setTextColor(m_text);
    p.setBkColor(m_face);
    p.setBkMode(ovui::TRANSPARENT);
    const Color light = SysColor(ovui::COLOR_BTNHIGHLIGHT), dark = SysColor(ovui::COLOR_BTNSHADOW);
    // Made at the first need and only for the flat look, then reused until SetColors drops it.
    if (!m_b3D && (m_pActive || (m_pPressed && m_bInside)) && m_pattern.isNull()) m_pattern = OVMakePressedPattern(m_face);
    for (const auto& tab : m_tabs) {
        const Rect& rc = tab->rect;
        if (rc.intersect(clip).isEmpty()) continue;
        // A pressed tab that the pointer has left is no longer drawn down but keeps its focus
        // mark; the active tab is drawn down in either case.
        const bool pressed = tab.get() == m_pPressed;
        const bool down = tab.get() == m_pActive || (pressed && m_bInside);
        if (m_b3D) {
            p.fillRect(rc, m_face);
            p.draw3dRect(rc, down ? dark : light, down ? light : dark);
        } else {
            if (down && !m_pattern.isNull()) p.tileBitmap(m_pattern, rc);
            else p.fillRect(rc, m_face);
            if (pressed) p.frameRect(rc, ovui::Brush(m_focus));
        }
        const Rect inner{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
        p.drawText(tab->label, inner, kLabelFormat);
        if (m_b3D && pressed) p.drawFocusRect(inner);
    }
}

// ---- the mouse

void COVAlphaTabBar::onLButtonDown(uint32_t, ovui::Point point) {
    m_pPressed = HitTest(point);
    if (!m_pPressed) return;
    m_bInside = true;
    RepaintTab(m_pPressed, true);
    // The capture brings the moves and the release here even when the pointer leaves the window.
    if (ovui::Window::capture() != this) setCapture();
    m_bCaptured = true;
}

// A second click of a double click is a press like the first; the button's own double-click
// notification is not the bar's.
void COVAlphaTabBar::onLButtonDblClk(uint32_t flags, ovui::Point point) { onLButtonDown(flags, point); }

void COVAlphaTabBar::onMouseMove(uint32_t flags, ovui::Point point) {
    if (m_pPressed) {
        const bool inside = m_pPressed->rect.contains(point);
        // Repaints only when the pointer crosses the edge of the pressed tab, not on each move.
        if (inside != m_bInside) {
            m_bInside = inside;
            RepaintTab(m_pPressed, true);
        }
    }
    Button::onMouseMove(flags, point);
}

void COVAlphaTabBar::onLButtonUp(uint32_t, ovui::Point point) {
    Tab* tab = m_pPressed;
    const bool click = tab && HitTest(point) == tab;
    m_pPressed = nullptr;
    m_bInside = false;
    // Cleared first, so the capture change this release causes finds nothing pressed.
    m_bCaptured = false;
    if (ovui::Window::capture() == this) releaseCapture();
    RepaintTab(tab, true);
    if (!click) return;
    // The id is copied first and no tab is read after sendMessage, so the parent's handler may
    // change the tabs. A click on the tab that is already active sends the command too.
    const unsigned tabId = tab->id;
    SetActiveTab(tabId);
    if (ovui::Window* p = parent()) p->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(tabId, 0), 0);
}

void COVAlphaTabBar::onCaptureChanged(ovui::Window* newCapture) {
    // Losing the capture to another window ends the press without a click: no tab becomes active
    // and no command is sent.
    if (newCapture != this) {
        m_bCaptured = false;
        if (Tab* tab = m_pPressed) {
            m_pPressed = nullptr;
            m_bInside = false;
            RepaintTab(tab, true);
        }
    }
    Button::onCaptureChanged(newCapture);
}
