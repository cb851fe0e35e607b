// The applet's looks: background, control colours, the frame and the owner-drawn title and labels.
#include <algorithm>

#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "platform/ui/button.h"
#include "platform/ui/tool_tip.h"
#include "platform/ui/owner_draw.h"
#include "platform/ui/painter.h"
#include "platform/ui/system.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/controls/dib.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"

namespace {

// The button type for a group box; onCtlColor compares it with the low four bits of a child's
// style.
constexpr uint32_t kGroupBoxKind = 7;
// Ids handed to GetLocalString; CheckFrameTextSize compares the resulting names with a child's
// window class, ignoring case.
constexpr uint16_t kButtonClass = 23371, kStaticClass = 23382;
// Style bit read by DrawLabelText: set means the text starts at the left, clear means it is
// centred.
constexpr uint32_t kLeftAlignedLabel = 0x20;
constexpr uint32_t kOneLinePlain = ovui::DT_SINGLELINE | ovui::DT_VCENTER | ovui::DT_NOPREFIX;

// The getter is passed as a member pointer and called with 0. A null manager, or one without
// preferences, gives the fallback, so callers can pass m_pFrameMgr unchecked.
ovui::Color PrefColor(COVFrameMgr* mgr, COLORREF (COVPrfVelmor::*get)(int), ovui::Color fallback) {
    COVPrfVelmor* prefs = mgr ? mgr->GetPrefs() : nullptr;
    return prefs ? ovui::Color{(prefs->*get)(0)} : fallback;
}

// The pen is two pixels wide, so callers run their lines one pixel inside the edge to keep the
// whole stroke visible. Miter joins fill the corners, and the square caps reach one pixel beyond
// the end points.
ovui::Pen FramePen(ovui::Color color) {
    return ovui::Pen{color, 2, ovui::PenStyle::Solid, ovui::PenJoin::Miter, ovui::PenCap::Square};
}

}  // namespace

// The colour is filled first because a picture may leave part of the client area uncovered.
// Returning true reports the background as erased, so no default erase paints over it.
bool COVFrame::onEraseBkgnd(ovui::Painter& painter) {
    const ovui::Rect client = clientRect();
    painter.fillRect(client, m_bkColor);
    if (!m_pBkPicture) return true;
    const int w = m_pBkPicture->GetWidth(), h = m_pBkPicture->GetHeight();
    switch (m_nBkMode) {
    case 1:  // centred, clipped when larger
        // For a client 100 wide and a picture 140 wide, x is -20, which cuts 20 pixels from each
        // side.
        m_pBkPicture->Draw(painter, (client.right - w) / 2, (client.bottom - h) / 2);
        break;
    case 2:
        m_pBkPicture->Tile(this, painter, client);
        break;
    case 3:
        // This mode also passes a target size: the client rectangle starts at 0,0, so right and
        // bottom are its width and height.
        m_pBkPicture->Draw(painter, 0, 0, client.right, client.bottom);
        break;
    case 4:
        m_pBkPicture->Draw(painter, 0, 0);
        break;
    default:
        break;
    }
    return true;
}

// Only the dialog surface and static controls get the applet's colours; other control types keep
// the base class's choice.
ovui::ColorSpec COVFrame::onCtlColor(ovui::Window* child, int ctlType) {
    if (ctlType != ovui::CTLCOLOR_DLG && ctlType != ovui::CTLCOLOR_STATIC) return ovui::FormView::onCtlColor(child, ctlType);
    // The brush is made on first use and kept. It holds the m_bkColor of that moment, so a later
    // colour change reaches it only once m_bHasCtlBrush is cleared.
    if (!m_bHasCtlBrush) {
        m_ctlBrush = ovui::Brush::solid(m_bkColor);
        m_bHasCtlBrush = true;
    }
    ovui::ColorSpec spec;
    spec.bk = m_bkColor;
    if (ctlType == ovui::CTLCOLOR_DLG) {
        spec.text = ovui::System::sysColor(ovui::COLOR_BTNTEXT);
        spec.brush = m_ctlBrush;
        return spec;
    }
    spec.text = PrefColor(m_pFrameMgr, &COVPrfVelmor::GetFrameLabelTextColor, ovui::System::sysColor(ovui::COLOR_BTNTEXT));
    // A group box paints its caption on an opaque background, which keeps the border line from
    // running through the letters. Other statics get a hollow brush and transparent text, so the
    // picture drawn by onEraseBkgnd stays visible behind them.
    if (child && (child->style() & 0xF) == kGroupBoxKind) {
        spec.bkMode = ovui::OPAQUE;
        spec.brush = m_ctlBrush;
    } else {
        spec.bkMode = ovui::TRANSPARENT;
        spec.brush = ovui::Brush::hollow();
    }
    return spec;
}

// The base class paints first so that the applet's frame ends up on top.
void COVFrame::onPaint(ovui::Painter& painter) {
    ovui::FormView::onPaint(painter);
    DoPaint(painter);
}

ovui::Window* COVFrame::GetTitleWnd() const { return m_pTitleItem ? GetFieldItemWnd(m_pTitleItem) : nullptr; }

// Draws the border that shows whether the applet is active. Nothing is drawn unless the manager's
// highlight setting and m_bDrawActiveFrame are both on; the same test guarantees a non-null
// m_pFrameMgr for the rest of the method.
void COVFrame::DoPaint(ovui::Painter& painter) {
    if (!m_pFrameMgr || !m_pFrameMgr->GetHighlightActiveFrame() || !m_bDrawActiveFrame) return;
    const ovui::Color color = m_bActive ? PrefColor(m_pFrameMgr, &COVPrfVelmor::GetFrameHighlightColor, ovui::Color::rgb(0, 0, 128))
                                        : PrefColor(m_pFrameMgr, &COVPrfVelmor::GetFrameUnhighlightColor, ovui::Color::rgb(128, 128, 128));
    const ovui::Rect client = clientRect();
    const int l = 1, t = 1, r = client.right - 1, b = client.bottom - 1;
    // The default outline is a closed rectangle; the first point is repeated because a polyline
    // does not close itself.
    std::vector<ovui::Point> points{{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
    ovui::Window* title = GetTitleWnd();
    if (title && title->isVisible()) {
        const ovui::Color titleColor =
            m_bActive ? PrefColor(m_pFrameMgr, &COVPrfVelmor::GetFrameActiveTitleColor, ovui::Color::rgb(0, 0, 128))
                      : PrefColor(m_pFrameMgr, &COVPrfVelmor::GetFrameInactiveTitleColor, ovui::Color::rgb(128, 128, 128));
        // A title filled with the background colour has no visible bar, so the closed rectangle
        // stays. A title in another colour forms part of the border itself, and the outline is
        // opened around it.
        if (!(titleColor == m_bkColor)) {
            const ovui::Rect tr = screenToClient(title->windowRect());
            const bool rtl = m_pFrameMgr->m_bRightToLeft != 0;
            if (rtl || tr.right < client.right - 2) {
                // Open from the title's far edge round to just below it.
                const int startX = rtl ? tr.left - 3 : tr.right + 3;
                // Example: client 400 wide, title from 0 to 120 with its bottom at 20. The line
                // starts at (123,1), runs right, down and back along the bottom, and ends at
                // (1,23). The three pixels leave room for the pen's square cap.
                const int belowY = tr.bottom + 3;
                if (rtl)
                    points = {{startX, t}, {l, t}, {l, b}, {r, b}, {r, belowY}};
                else
                    points = {{startX, t}, {r, t}, {r, b}, {l, b}, {l, belowY}};
            } else {
                // The title fills the whole width, so no top line is needed. The sides start two
                // pixels below it: at y 22 for a title that ends at 20.
                const int y = tr.bottom + 2;
                points = {{r, y}, {r, b}, {l, b}, {l, y}};
            }
        }
    }
    const ovui::Pen old = painter.selectPen(FramePen(color));
    painter.polyline(points);
    painter.selectPen(old);
}

// The first character of a button's text selects its look and is removed before drawing: '~' for
// the title, '+' for a bevel, '@' for a white field. Other text, empty text and requests that are
// not a full redraw go to the base class.
void COVFrame::onDrawItem(uint32_t controlId, ovui::DrawItem& item) {
    if (item.ctlType != ovui::ODT_BUTTON || !(item.action & ovui::ODA_DRAWENTIRE) || !item.item) {
        ovui::FormView::onDrawItem(controlId, item);
        return;
    }
    const std::string text = item.item->text();
    const char kind = text.empty() ? '\0' : text[0];
    if (kind != '~' && kind != '+' && kind != '@') {
        ovui::FormView::onDrawItem(controlId, item);
        return;
    }
    ovui::WaitCursor wait;
    const std::string plain = text.substr(1);
    if (kind == '~')
        OnDrawItemInverse(item.item, item.painter, item.rc, plain);
    else if (kind == '+')
        OnDrawItemBevel(item.item, item.painter, item.rc, plain);
    else
        OnDrawItemWhite(item.item, item.painter, item.rc, plain);
}

// Draws the title bar: fill, optional decoration, then the centred text. If the applet draws no
// active frame, the active colours are used all the time, since there is no inactive look to tell
// apart.
void COVFrame::OnDrawItemInverse(ovui::Window*, ovui::Painter& dc, const ovui::Rect& rect, const std::string& text) {
    const bool useActive = m_bActive || !m_bDrawActiveFrame;
    const ovui::Color fill = useActive ? PrefColor(m_pFrameMgr, &COVPrfVelmor::GetFrameActiveTitleColor, ovui::Color::rgb(0, 0, 128))
                                       : PrefColor(m_pFrameMgr, &COVPrfVelmor::GetFrameInactiveTitleColor, ovui::Color::rgb(128, 128, 128));
    const ovui::Color ink = useActive ? PrefColor(m_pFrameMgr, &COVPrfVelmor::GetFrameActiveTitleTextColor, ovui::Color::rgb(255, 255, 255))
                                      : PrefColor(m_pFrameMgr, &COVPrfVelmor::GetFrameInactiveTitleTextColor, ovui::Color::rgb(0, 0, 0));
    const ovui::Color highlight = PrefColor(m_pFrameMgr, &COVPrfVelmor::GetFrameHighlightColor, ovui::Color::rgb(0, 0, 128));
    const bool rtl = m_pFrameMgr && m_pFrameMgr->m_bRightToLeft;
    dc.fillRect(rect, fill);
    const int height = rect.bottom - rect.top, width = rect.right - rect.left;
    // The title blends into the background here, so it continues the closed outline from DoPaint
    // with its own left and top edges; the title window would otherwise cover that part of the
    // border.
    if (fill == m_bkColor) {
        const ovui::Pen old = dc.selectPen(FramePen(highlight));
        dc.polyline({{rect.left + 1, rect.bottom}, {rect.left + 1, rect.top + 1}, {rect.right, rect.top + 1}});
        dc.selectPen(old);
    } else if (COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr; prefs && prefs->GetFancyFrameTitles()) {
        const ovui::Color gutters = PrefColor(m_pFrameMgr, &COVPrfVelmor::GetFrameGuttersColor, ovui::System::sysColor(ovui::COLOR_BTNFACE));
        // Size of the corner cut off in the gutters colour: three tenths of the height, at least
        // 2. A title 20 high loses a triangle with sides of 6.
        const int c = std::max(2, height * 3 / 10);
        const ovui::Pen oldPen = dc.selectPen(ovui::Pen{gutters});
        const ovui::Brush oldBrush = dc.selectBrush(ovui::Brush::solid(gutters));
        if (rtl)
            dc.polygon({{rect.right - 1, rect.top}, {rect.right - 1 - c, rect.top}, {rect.right - 1, rect.top + c}});
        else
            dc.polygon({{rect.left, rect.top}, {rect.left + c, rect.top}, {rect.left, rect.top + c}});
        if (useActive) {
            // The active mark is a dot near the leading edge. For a height of 20, e is 4, top is 8
            // and left is 6, so it covers 6 to 10 across and 8 to 12 down. Right to left in a
            // width of 200, left becomes 190.
            const int e = std::max(2, height / 5);
            const int top = (height - e + 1) / 2;
            int left = top - e / 2;
            if (rtl) left = width - left - e;
            const ovui::Rect dot{rect.left + left, rect.top + top, rect.left + left + e, rect.top + top + e};
            // Below a height of 15 the dot is only 2 pixels across, so a filled square stands in
            // for the ellipse.
            if (e < 3) {
                dc.fillRect(dot, ink);
            } else {
                dc.selectPen(ovui::Pen{ink});
                dc.selectBrush(ovui::Brush::solid(ink));
                dc.ellipse(dot);
            }
        }
        // The first pen and brush go back, whether the gutters or the ink pair is selected at this
        // point.
        dc.selectPen(oldPen);
        dc.selectBrush(oldBrush);
    }
    // Ten pixels on the leading side are kept for the dot, then one pixel on every side. The text
    // is centred in what remains, not in the whole bar.
    ovui::Rect box = rect;
    if (rtl)
        box.right -= 10;
    else
        box.left += 10;
    box = {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    if (const ovui::Font* font = m_pFrameMgr ? m_pFrameMgr->GetTitleFont() : nullptr) dc.selectFont(*font);
    dc.setTextColor(ink);
    dc.setBkColor(fill);
    dc.setBkMode(ovui::TRANSPARENT);
    dc.drawText(text, box, kOneLinePlain | ovui::DT_CENTER);
}

// Shared by the bevel and white looks. The caller sets text colour and font beforehand; this sets
// only the transparent background and the alignment. A null window gives centred text.
void COVFrame::DrawLabelText(ovui::Window* window, ovui::Painter& dc, const ovui::Rect& rect, const std::string& text) {
    ovui::Rect box{rect.left + 3, rect.top + 1, rect.right - 1, rect.bottom - 1};
    const bool left = window && (window->style() & kLeftAlignedLabel);
    dc.setBkMode(ovui::TRANSPARENT);
    dc.drawText(text, box, kOneLinePlain | (left ? ovui::DT_LEFT : ovui::DT_CENTER));
}

void COVFrame::OnDrawItemBevel(ovui::Window* window, ovui::Painter& dc, const ovui::Rect& rect, const std::string& text) {
    dc.fillRect(rect, ovui::System::sysColor(ovui::COLOR_BTNFACE));
    const ovui::Color light = ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT);
    const ovui::Color shadow = ovui::System::sysColor(ovui::COLOR_BTNSHADOW);
    dc.fillRect({rect.left, rect.top, rect.right, rect.top + 1}, light);
    dc.fillRect({rect.left, rect.top, rect.left + 1, rect.bottom}, light);
    // The two-pixel shadow comes after the one-pixel light lines, so it wins in the corners where
    // they overlap.
    dc.fillRect({rect.left, rect.bottom - 2, rect.right, rect.bottom}, shadow);
    dc.fillRect({rect.right - 2, rect.top, rect.right, rect.bottom}, shadow);
    dc.setTextColor(ovui::System::sysColor(ovui::COLOR_BTNTEXT));
    DrawLabelText(window, dc, rect, text);
}

void COVFrame::OnDrawItemWhite(ovui::Window* window, ovui::Painter& dc, const ovui::Rect& rect, const std::string& text) {
    dc.fillRect(rect, ovui::System::sysColor(ovui::COLOR_WINDOW));
    dc.setTextColor(ovui::System::sysColor(ovui::COLOR_WINDOWTEXT));
    if (m_pFrameMgr)
        if (const ovui::Font* font = m_pFrameMgr->GetFont(1, m_pFrameMgr->IsBoldControls())) dc.selectFont(*font);
    DrawLabelText(window, dc, rect, text);
}

// Right-aligned variant with its wider margin of three pixels on the right. Text colour and font
// stay as the painter already has them.
void COVFrame::OnDrawItemLabel(ovui::Window*, ovui::Painter& dc, const ovui::Rect& rect, const std::string& text) {
    dc.fillRect(rect, ovui::System::sysColor(ovui::COLOR_BTNFACE));
    ovui::Rect box{rect.left + 1, rect.top + 1, rect.right - 3, rect.bottom - 1};
    dc.setBkMode(ovui::TRANSPARENT);
    dc.drawText(text, box, kOneLinePlain | ovui::DT_RIGHT);
}

// The '~' in front makes onDrawItem draw the text as a title bar. A null title leaves just the
// marker, and so an empty bar.
void COVFrame::SetFrameTitle(const char* title) {
    if (ovui::Window* window = GetTitleWnd()) window->setText(std::string("~") + (title ? title : ""));
}

// Reverses SetFrameTitle by dropping the marker character. Without a title window, or with an
// empty text, the result is empty.
void COVFrame::GetFrameTitle(std::string& title) {
    ovui::Window* window = GetTitleWnd();
    const std::string text = window ? window->text() : std::string();
    title = text.empty() ? std::string() : text.substr(1);
}

// Shortens the text to at most kTipTextMax bytes without splitting a character. If the limit were
// 5 and each character took 3 bytes, the second would end at 6, so the cut falls at 3.
std::string COVFrame::CutTipText(const std::string& text) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = ov::NextChar(text, end);
        if (next > kTipTextMax) break;
        end = next;
    }
    return text.substr(0, end);
}

// Looks the item up by control id first and by window second. False means there is no tip to show:
// no item was found or its text is empty.
bool COVFrame::onToolTipText(const ovui::ToolHit& hit, std::string& text) {
    COVFieldItem* item = hit.id ? GetFieldItem(unsigned(hit.id)) : nullptr;
    if (!item && hit.window) item = GetFieldItem(hit.window);
    if (!item) return false;
    // A push button prefers its own tip text; without one, and for other item types, the status
    // text is shown.
    const std::string& source = item->m_nItemType == OV_FIELD_PUSHBUTTON && !item->m_strToolTip.empty() ? item->m_strToolTip : item->m_strStatusText;
    if (source.empty()) return false;
    text = CutTipText(source);
    return true;
}

// Logs each button or static child whose text is wider than its client area; nothing on screen
// changes. It needs both a model to log to and a font to measure with.
void COVFrame::CheckFrameTextSize(const char* logName) {
    COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
    const ovui::Font* font = m_pFrameMgr ? m_pFrameMgr->GetFont(1, 0) : nullptr;
    if (!model || !font) return;
    for (ovui::Window* child : children()) {
        const std::string& cls = child->className();
        if (!ov::EqualsNoCase(cls, GetLocalString(kButtonClass)) && !ov::EqualsNoCase(cls, GetLocalString(kStaticClass))) continue;
        std::string text = child->text();
        if (text.empty() || text == "TOGGLE" || text == "CHMINZ" || text == "CHMAXZ") continue;
        // The title marker is never drawn, so it must not count towards the width.
        if (text[0] == '~') text.erase(0, 1);
        const int width = font->textExtent(text).cx;
        const int clientWidth = child->clientRect().right;
        if (width <= clientWidth) continue;
        const COVFieldItem* item = GetFieldItem(child);
        model->LogLabelQAEntry(logName ? logName : "", m_strName, "", item ? item->m_strControlName.c_str() : nullptr, text, width,
                               clientWidth);
    }
}

// Computes where the title and its neighbours go when the title needs a new width, without moving
// anything. The result has one horizontal shift per entry of windows, in the same order; windows
// that are not on the title's line keep 0.
std::vector<int> COVFrame::FitTitleLine(const ovui::Rect& title, int needed, const std::vector<ovui::Rect>& windows, int width,
                                        bool rtl, ovui::Rect& newTitle) {
    std::vector<int> moves(windows.size(), 0);
    newTitle = rtl ? ovui::Rect{width - needed, 0, width, title.bottom} : ovui::Rect{0, 0, title.left + needed, title.bottom};
    // A title from 0 to 100 that needs 140 gives a growth of 40; a title wider than needed gives a
    // negative growth.
    const int growth = title.left + needed - title.right;
    std::vector<size_t> line;
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i].bottom - 2 >= title.top && title.bottom >= windows[i].top + 2) line.push_back(i);
    if (line.empty()) {
        newTitle = title;
        return moves;
    }
    // Nearest the title's starting side first, so that back() is the window closest to the far
    // edge and the gaps can be taken in sequence.
    std::stable_sort(line.begin(), line.end(), [&](size_t a, size_t b) {
        return rtl ? windows[a].right > windows[b].right : windows[a].left < windows[b].left;
    });
    const int sign = rtl ? -1 : 1;
    const ovui::Rect& last = windows[line.back()];
    const int free = rtl ? last.left : width - last.right;
    // The space after the last window can absorb the growth, so the whole line shifts and its gaps
    // stay as they were.
    if (growth < free) {
        for (size_t i : line) moves[i] = sign * growth;
        return moves;
    }
    // The gap in front of each window, from the title on.
    std::vector<int> gaps;
    const ovui::Rect* before = &title;
    for (size_t i : line) {
        gaps.push_back(rtl ? before->left - windows[i].right : windows[i].left - before->right);
        before = &windows[i];
    }
    long long total = free;
    for (int gap : gaps) total += gap;
    long long taken = 0;
    for (size_t k = 0; k < line.size(); ++k) {
        // Each gap gives up a share of the growth in proportion to its size, and later windows
        // move less. With growth 40, free 30 and gaps 20 and 50, total is 100: the first gap gives
        // 8, so its window moves 32; the second gives 20, so its window moves 12. If total is not
        // positive, every window on the line moves the full growth.
        if (total > 0) taken += static_cast<long long>(gaps[k]) * growth / total;
        moves[line[k]] = sign * static_cast<int>(growth - taken);
    }
    return moves;
}

// Fits the title window to its text and shifts its neighbours to match. Only the width in size is
// used. Without a title window, text or title font the layout stays as it is.
void COVFrame::SizeFrameTitle(ovui::Size& size) {
    ovui::Window* title = GetTitleWnd();
    const std::string text = title ? title->text() : std::string();
    const ovui::Font* font = m_pFrameMgr ? m_pFrameMgr->GetTitleFont() : nullptr;
    if (!title || text.empty() || !font) return;
    // The marker is left out, two letters add some air, and the 10 pixels match the indent that
    // OnDrawItemInverse takes from the text area.
    const int needed = font->textExtent(text.substr(1) + "mm").cx + 10;
    const ovui::Rect titleRect = title->windowRect();
    const ovui::Rect own = screenToClient(titleRect);
    std::vector<ovui::Window*> others;
    std::vector<ovui::Rect> rects;
    // others and rects are filled in step, so moves[i] from FitTitleLine belongs to others[i].
    // Positions are converted to client coordinates, the system FitTitleLine works in.
    for (ovui::Window* child : children())
        if (child != title) {
            others.push_back(child);
            rects.push_back(screenToClient(child->windowRect()));
        }
    ovui::Rect newTitle;
    const std::vector<int> moves = FitTitleLine(own, needed, rects, size.cx, m_pFrameMgr->m_bRightToLeft != 0, newTitle);
    for (size_t i = 0; i < others.size(); ++i)
        if (moves[i]) others[i]->moveWindow({rects[i].left + moves[i], rects[i].top, rects[i].right + moves[i], rects[i].bottom}, false);
    title->moveWindow(newTitle, true);
}
