/*
 * Creates, measures and paints two owner-drawn combo boxes. The shared create step lets the
 * subclass adjust the style, makes the window, then asks the subclass for one height that serves
 * the rows and the closed field alike. Painting runs from the erase through the frame and button
 * to DrawSelection, which sends the current item through the same drawItem that draws the list
 * rows. The toolbar box adds a raised state driven by mouse moves and idle messages, and a
 * suspended state that silences its own painting. Reading direction and focus are asked of the
 * control environment at each use, so they are not cached here.
 */
#include "uiframe/controls/combo_boxes.h"

#include <algorithm>
#include <string>

#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/painter.h"
#include "platform/ui/system.h"
#include "uiframe/controls/control_env.h"

using ovui::Color;
using ovui::Rect;

namespace {

constexpr unsigned kArrowId = 11428;
constexpr int kMinRowHeight = 16;

Color Sys(int index) { return ovui::System::sysColor(index); }

}  // namespace

// ---- what both share

bool COVOwnerCombo::create(uint32_t style, const Rect& rect, ovui::Window* parent, uint32_t controlId) {
    // The parameters go through PreCreateWindow first so that a subclass can change them or
    // refuse. ComboBox::create takes no extended style, which is why that part is applied to the
    // finished window.
    ovui::CreateParams cs;
    cs.style = style;
    cs.rect = rect;
    cs.parent = parent;
    cs.controlId = controlId;
    if (!PreCreateWindow(cs)) return false;
    if (!ComboBox::create(cs.style, cs.rect, cs.parent, cs.controlId)) return false;
    if (cs.exStyle) modifyStyleEx(0, cs.exStyle);
    // The box measures its own rows and its closed field.
    ovui::MeasureItem mi{ovui::ODT_COMBOBOX, controlId, 0, 0, 0, 0};
    // MeasureItem is virtual and uses the picture size, so a picture should be loaded before this
    // call: LoadBitmap does not set the heights again. Index -1 is the closed field and gets the
    // same height as the rows.
    MeasureItem(mi);
    setItemHeight(0, mi.itemHeight);
    setItemHeight(-1, mi.itemHeight);
    return true;
}

bool COVOwnerCombo::PreCreateWindow(ovui::CreateParams& cs) {
    // CBS_HASSTRINGS makes an owner-drawn box keep its item text, which both drawItem methods read
    // back with getLBText.
    cs.style |= ovui::CBS_OWNERDRAWFIXED | ovui::CBS_HASSTRINGS;
    if (RightToLeft()) cs.exStyle |= kRightToLeftStyles;
    return true;
}

bool COVOwnerCombo::RightToLeft() const { return m_pEnv && m_pEnv->ControlsRightToLeft(); }

const ovui::Font& COVOwnerCombo::BoxFont() const { return font() ? *font() : ovui::System::defaultFont(); }

int COVOwnerCombo::TextHeight() const { return BoxFont().textExtent("Ay").cy; }

void COVOwnerCombo::RepaintNow() {
    // State setters end here, so a box whose id() is still zero must pass through quietly.
    // Otherwise the repaint is forced at once instead of waiting for the next paint message.
    if (!id()) return;
    invalidate();
    updateWindow();
}

void COVOwnerCombo::DrawSelection(ovui::Painter& p, const Rect& rect, uint32_t state) {
    // With nothing selected the field keeps the background that the erase left. The painter's
    // earlier font is put back afterwards because the painter belongs to the caller.
    const int sel = getCurSel();
    if (sel < 0) return;
    const ovui::Font before = p.selectFont(BoxFont());
    ovui::DrawItem item{ovui::ODT_COMBOBOX, controlId(), uint32_t(sel), ovui::ODA_DRAWENTIRE, state, this, p, rect,
                        getItemData(sel)};
    drawItem(item);
    p.selectFont(before);
}

// ---- the toolbars' box

COVBitmapCombo::COVBitmapCombo(COVControlEnv* env) : COVOwnerCombo(env) {}
COVBitmapCombo::~COVBitmapCombo() = default;

int COVBitmapCombo::LoadBitmap(unsigned id, Color transparent) {
    // The old picture is dropped before the new one is tried, so a missing resource leaves the box
    // without a picture, not with the previous one. Zero sizes also take the picture out of the
    // height and indent sums.
    m_picture = COVBitmap();
    m_nPictureWidth = m_nPictureHeight = 0;
    m_transparent = Color{};
    if (id == 0) return 1;
    if (!m_picture.LoadBitmap(id)) return 0;
    m_transparent = transparent;
    m_nPictureWidth = m_picture.GetWidth();
    m_nPictureHeight = m_picture.GetHeight();
    return 1;
}

// Reads the height of row 0, which create made equal to that of the closed field. An 18-pixel row
// gives 24.
int COVBitmapCombo::GetRowHeight() const { return getItemHeight(0) + 6; }

int COVBitmapCombo::SetDeferRedraw(int on) {
    m_bHotTrack = on != 0;
    // Turning tracking off must lower the border here, since the idle handler ignores a box that
    // is not tracking. A suspended box just changes the flag and shows it when painting resumes.
    if (!m_bHotTrack && m_bRaised) {
        m_bRaised = false;
        if (!m_bSuspended) RepaintNow();
    }
    return 1;
}

int COVBitmapCombo::SetNoRedraw(int on) {
    m_bSuspended = on != 0;
    if (!m_bSuspended) RepaintNow();
    return 1;
}

void COVBitmapCombo::SetRaised(bool raised) {
    if (raised == m_bRaised) return;
    m_bRaised = raised;
    RepaintNow();
}

// 3 pixels inside the top, bottom and right (left, right to left), a scroll bar wide.
Rect COVBitmapCombo::ButtonRect() const {
    // In a client area 100 wide with a 17-pixel scroll bar the button spans 80 to 97, or 3 to 20
    // right to left.
    const Rect r = clientRect();
    const int w = ovui::system().metric(ovui::SM_CXVSCROLL);
    const int left = RightToLeft() ? r.left + 3 : r.right - 3 - w;
    return {left, r.top + 3, left + w, r.bottom - 3};
}

bool COVBitmapCombo::onEraseBkgnd(ovui::Painter& p) {
    if (m_bSuspended) return false;
    const Rect r = clientRect();
    p.fillRect(r, Sys(ovui::COLOR_WINDOW));
    // A two-pixel band in the face colour forms the flat border. onPaint draws no frame for a
    // lowered box, so this band is what replaces the 3-D edge.
    const Color face = Sys(ovui::COLOR_BTNFACE);
    p.fillRect({r.left, r.top, r.right, r.top + 2}, face);
    p.fillRect({r.left, r.bottom - 2, r.right, r.bottom}, face);
    p.fillRect({r.left, r.top, r.left + 2, r.bottom}, face);
    p.fillRect({r.right - 2, r.top, r.right, r.bottom}, face);
    return true;
}

void COVBitmapCombo::onPaint(ovui::Painter& p) {
    if (m_bSuspended) return;
    const Rect r = clientRect();
    const Rect b = ButtonRect();
    p.fillRect(b, Sys(ovui::COLOR_BTNFACE));
    // A downward triangle, a wide (half the button made even) and a / 2 high, centred.
    int a = b.width() / 2;
    // An even width lets the triangle lose one pixel on each side per row and end in a two-pixel
    // tip. A 17-pixel button gives a = 8 and rows of 8, 6, 4 and 2 pixels.
    if (a % 2) ++a;
    const int left = b.left + (b.width() - a) / 2, top = b.top + (b.height() - a / 2) / 2;
    for (int i = 0; i < a / 2; ++i) p.fillRect({left + i, top + i, left + a - i, top + i + 1}, Sys(ovui::COLOR_BTNTEXT));
    const bool rtl = RightToLeft();
    if (m_bRaised || getDroppedState()) {
        // A sunken box round a raised button, and a separator line beside the button.
        p.draw3dRect(r, Sys(ovui::COLOR_BTNSHADOW), Sys(ovui::COLOR_BTNHIGHLIGHT));
        p.draw3dRect({b.left - 1, b.top - 1, b.right + 1, b.bottom + 1}, Sys(ovui::COLOR_BTNHIGHLIGHT), Sys(ovui::COLOR_BTNSHADOW));
        // The separator lies one pixel outside the button's raised edge, and the field stops just
        // short of it. With the button at 80 to 97 the edge begins at 79, the line is at 78 and
        // the field runs from 3 up to 78.
        const int x = rtl ? b.right + 1 : b.left - 2;
        p.fillRect({x, b.top - 1, x + 1, b.bottom + 1}, Sys(ovui::COLOR_BTNFACE));
    }
    const Rect field = rtl ? Rect{b.right + 2, r.top + 2, r.right - 3, r.bottom - 2} : Rect{r.left + 3, r.top + 2, b.left - 2, r.bottom - 2};
    DrawSelection(p, field, ovui::ODS_COMBOBOXEDIT);
}

void COVBitmapCombo::drawItem(ovui::DrawItem& item) {
    // The edit state marks the closed field, which stays blank while suspended. List rows arrive
    // without it and are still drawn.
    if ((item.state & ovui::ODS_COMBOBOXEDIT) && m_bSuspended) return;
    ovui::Painter& p = item.painter;
    const Rect rc = item.rc;
    p.fillRect(rc, Sys(ovui::COLOR_WINDOW));
    // An item id of 0xFFFFFFFF turns back into -1, meaning no item, and leaves just the cleared
    // background.
    const int index = int(int32_t(item.itemId));
    if (index < 0) return;
    std::string text = getLBText(index);
    // A leading tab indents the item by the picture's width and 4.
    int indent = 0;
    if (!text.empty() && text[0] == '\t') {
        text.erase(0, 1);
        // With a 16-pixel picture a tabbed item is indented by 20, so its picture starts at 22 and
        // its text at 42; without the tab these are 2 and 22.
        indent = m_nPictureWidth + 4;
    }
    const bool rtl = RightToLeft();
    const bool picture = !m_picture.IsNull();
    if (picture) {
        const int x = rtl ? rc.right - indent - m_nPictureWidth - 2 : rc.left + indent + 2;
        const int y = rc.top + std::max(0, (rc.height() - m_nPictureHeight) / 2);
        m_picture.DrawTransparent(p, x, y, m_transparent);
    }
    // Tested after the picture is drawn, so an item with no text, or with a tab alone, still shows
    // its picture.
    if (text.empty()) return;
    const int pictureRoom = picture ? m_nPictureWidth + 4 : 0;
    const Rect t = rtl ? Rect{rc.left + 2, rc.top + 1, rc.right - indent - 2 - pictureRoom, rc.bottom - 1}
                       : Rect{rc.left + indent + 2 + pictureRoom, rc.top + 1, rc.right - 2, rc.bottom - 1};
    const bool selected = item.state & ovui::ODS_SELECTED;
    p.setBkColor(Sys(selected ? ovui::COLOR_HIGHLIGHT : ovui::COLOR_WINDOW));
    p.setTextColor(Sys(selected ? ovui::COLOR_HIGHLIGHTTEXT : ovui::COLOR_BTNTEXT));
    p.setBkMode(ovui::OPAQUE);
    uint32_t format = ovui::DT_SINGLELINE | ovui::DT_VCENTER | ovui::DT_NOPREFIX;
    if (rtl) format |= ovui::DT_RIGHT | ovui::DT_RTLREADING;
    p.drawText(text, t, format);
}

void COVBitmapCombo::MeasureItem(ovui::MeasureItem& item) {
    item.itemWidth = clientRect().width() - 6;
    // The largest need wins: a 16-pixel picture asks for 18, text 13 high asks for 15, and the
    // minimum is 16, so the row is 18.
    item.itemHeight = std::max({kMinRowHeight, m_nPictureHeight ? m_nPictureHeight + 2 : 0, TextHeight() + 2});
}

bool COVBitmapCombo::ctlColor(int, ovui::ColorSpec& spec) {
    // While suspended, the hollow brush and transparent mode keep the default colouring from
    // filling the background that onEraseBkgnd has left alone.
    if (!m_bSuspended) return false;
    spec.text = Sys(ovui::COLOR_BTNTEXT);
    spec.bkMode = ovui::TRANSPARENT;
    spec.brush = ovui::Brush::hollow();
    return true;
}

void COVBitmapCombo::onMouseMove(uint32_t flags, ovui::Point point) {
    if (!m_bSuspended && !getDroppedState()) {
        const bool focused = m_pEnv && m_pEnv->ControlsFocused();
        // Hovering raises the box just while tracking is on and the frame has the focus. An open
        // list skips this test, so moving over it cannot lower the border.
        SetRaised(m_bHotTrack && focused && clientRect().contains(point));
    }
    COVOwnerCombo::onMouseMove(flags, point);
}

intptr_t COVBitmapCombo::onMessage(const ovui::Message& msg) {
    if (msg.message != kIdleMessage) return COVOwnerCombo::onMessage(msg);
    // A pointer that leaves the window sends it no more mouse moves, so the idle message does the
    // lowering, by comparing the screen position of the cursor with the window. It also raises a
    // box whose list was opened without hovering, and leaves an open raised one alone.
    if (m_bHotTrack && !m_bSuspended) {
        const bool focused = m_pEnv && m_pEnv->ControlsFocused();
        const bool dropped = getDroppedState();
        if (!m_bRaised && dropped) {
            if (focused) SetRaised(true);
        } else if (m_bRaised && !dropped) {
            const bool over = windowRect().contains(ovui::system().cursorPos());
            if (!(focused && over)) SetRaised(false);
        }
    }
    return 0;
}

// ---- the form applets' box

COVFrameCombo::COVFrameCombo(COVControlEnv* env)
    : COVOwnerCombo(env), m_face(Sys(ovui::COLOR_BTNFACE)), m_focus(Sys(ovui::COLOR_BTNTEXT)), m_text(Sys(ovui::COLOR_BTNTEXT)) {
    // When the arrow is missing its width stays 0, which onPaint takes as the sign to draw a bare
    // button.
    if (m_arrow.LoadBitmap(kArrowId)) {
        m_nArrowWidth = m_arrow.GetWidth();
        m_nArrowHeight = m_arrow.GetHeight();
    }
    // The object frees itself, so it must be allocated with new and must not be deleted again by
    // its creator once the window exists.
    setAutoDelete(true);
}

COVFrameCombo::~COVFrameCombo() = default;

void COVFrameCombo::SetColors(int threeD, Color face, Color focus, Color text) {
    m_b3D = threeD != 0;
    m_face = face;
    m_focus = focus;
    m_text = text;
}

// 2 pixels inside the top, bottom and right (left, right to left), a scroll bar wide.
Rect COVFrameCombo::ButtonRect() const {
    const Rect r = clientRect();
    const int w = ovui::system().metric(ovui::SM_CXVSCROLL);
    const int left = RightToLeft() ? r.left + 2 : r.right - 2 - w;
    return {left, r.top + 2, left + w, r.bottom - 2};
}

bool COVFrameCombo::onEraseBkgnd(ovui::Painter& p) {
    p.fillRect(clientRect(), Sys(ovui::COLOR_WINDOW));
    p.setBkColor(Sys(ovui::COLOR_WINDOW));
    return true;
}

void COVFrameCombo::onPaint(ovui::Painter& p) {
    const Rect r = clientRect();
    if (m_b3D) p.draw3dRect(r, Sys(ovui::COLOR_BTNSHADOW), Sys(ovui::COLOR_BTNHIGHLIGHT));
    else p.frameRect(r, ovui::Brush(m_text));
    const Rect b = ButtonRect();
    p.fillRect(b, m_face);
    if (m_b3D) p.draw3dRect(b, Sys(ovui::COLOR_BTNHIGHLIGHT), Sys(ovui::COLOR_BTNSHADOW));
    if (m_nArrowWidth > 0)
        m_arrow.DrawTransparent(p, b.left + (b.width() - m_nArrowWidth) / 2, b.top + (b.height() - m_nArrowHeight) / 2, kPictureTransparent);
    const Rect field = RightToLeft() ? Rect{b.right + 2, r.top + 1, r.right - 2, r.bottom - 1}
                                     : Rect{r.left + 2, r.top + 1, b.left - 2, r.bottom - 1};
    // State 0 draws the closed field in the unselected colours, even when the box has the focus.
    DrawSelection(p, field, 0);
}

void COVFrameCombo::drawItem(ovui::DrawItem& item) {
    ovui::Painter& p = item.painter;
    const Rect rc = item.rc;
    p.fillRect(rc, Sys(ovui::COLOR_WINDOW));
    const int index = int(int32_t(item.itemId));
    if (index < 0) return;
    const std::string text = getLBText(index);
    if (text.empty()) return;
    const bool selected = item.state & ovui::ODS_SELECTED;
    p.setBkColor(Sys(selected ? ovui::COLOR_HIGHLIGHT : ovui::COLOR_WINDOW));
    p.setTextColor(Sys(selected ? ovui::COLOR_HIGHLIGHTTEXT : ovui::COLOR_BTNTEXT));
    // The row was filled with the window colour, so the opaque mode puts the highlight behind the
    // characters and not across the full row.
    p.setBkMode(ovui::OPAQUE);
    uint32_t format = ovui::DT_SINGLELINE | ovui::DT_VCENTER | ovui::DT_NOPREFIX;
    if (RightToLeft()) format |= ovui::DT_RIGHT;
    p.drawText(text, Rect{rc.left + 1, rc.top, rc.right - 1, rc.bottom}, format);
}

void COVFrameCombo::MeasureItem(ovui::MeasureItem& item) {
    item.itemWidth = clientRect().width() - 2;
    item.itemHeight = std::max(kMinRowHeight, TextHeight() + 2);
}
