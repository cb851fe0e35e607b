/*
 * Builds a tabbed sheet from the pages added to it and runs it, modal or not. Pages are added
 * first; create then measures their templates and captions, makes the window, the hidden pages and
 * the buttons, and shows the first page that was asked for. The tabs are not windows: onPaint
 * draws them and onLButtonDown tests clicks, both through tabRect. A click leads to setActivePage,
 * which lets both pages object before m_active changes. OK, Cancel and closing end in endModalLoop
 * by default, which stores the code that runModalLoop returns.
 */
#include "platform/ui/property_sheet.h"

#include <QEventLoop>

#include <algorithm>

#include "platform/core/resource.h"
#include "platform/ui/button.h"
#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/painter.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "platform/ui/ui_internal.h"

namespace ovui {

PropertyPage::PropertyPage(uint16_t templateId, std::string caption)
    : Dialog(templateId), m_caption(std::move(caption)) {}

void PropertyPage::cancelToClose() {
    if (m_sheet) m_sheet->cancelToClose();
}

PropertySheet::PropertySheet(std::string caption, int firstPage)
    : m_caption(std::move(caption)), m_firstPage(firstPage) {}

PropertySheet::~PropertySheet() {
    // Destroying the window here, while this class's members still exist, lets handlers that run
    // during destroy use them.
    if (id()) destroy();
}

void PropertySheet::addPage(PropertyPage* page) {
    if (!page) return;
    page->m_sheet = this;
    // The sheet keeps a bare pointer, so the page must stay alive while the sheet uses it. The
    // order of adding is the order of the tabs.
    m_pages.push_back(page);
}

PropertyPage* PropertySheet::getPage(int index) const {
    return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)] : nullptr;
}

Rect PropertySheet::tabRect(int index) const {
    if (index < 0 || index >= int(m_tabWidths.size())) return {};
    int left = kMargin;
    // Tabs sit side by side from the margin: with widths 50 and 60, tab 1 spans 57 to 117. The
    // widths are filled in by create, so before it the result is empty.
    for (int i = 0; i < index; ++i) left += m_tabWidths[size_t(i)];
    return {left, kMargin, left + m_tabWidths[size_t(index)], kMargin + kTabHeight};
}

Rect PropertySheet::pageRect() const {
    const int top = kMargin + kTabHeight + 1;
    return {kMargin + 1, top, kMargin + 1 + m_pageSize.cx, top + m_pageSize.cy};
}

bool PropertySheet::create(Window* owner, uint32_t style, uint32_t exStyle) {
    // The pages' size: the largest template.
    m_pageSize = {};
    // Runs before any window is made, so a missing template fails with nothing to undo.
    for (PropertyPage* page : m_pages) {
        const ov::DialogTemplate* t = Resources::findDialogTemplate(page->templateId());
        if (!t) return false;
        m_pageSize.cx = std::max(m_pageSize.cx, t->cx);
        m_pageSize.cy = std::max(m_pageSize.cy, t->cy);
    }
    const Font& font = System::defaultFont();
    m_tabWidths.clear();
    for (PropertyPage* page : m_pages) m_tabWidths.push_back(font.textExtent(page->caption()).cx + 2 * kTabPadding);
    int tabs = 0;
    for (int w : m_tabWidths) tabs += w;
    // The extra 2 is the one-pixel frame on each side of the page. A page 200 wide under narrower
    // tabs gives 202 + 14 = 216; the height is the page's plus 66.
    const int cx = std::max(m_pageSize.cx + 2, tabs) + 2 * kMargin;
    const int cy = kMargin + kTabHeight + 1 + m_pageSize.cy + 1 + kMargin + kButtonHeight + kMargin;
    CreateParams p;
    p.text = m_caption;
    p.style = (style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
    p.exStyle = exStyle;
    p.background = System::sysColor(COLOR_BTNFACE);
    Window* over = owner ? owner->topLevel() : nullptr;
    const Size screen = system().screenSize();
    const Rect area = over ? over->windowRect() : Rect{0, 0, screen.cx, screen.cy};
    const int left = area.left + (area.width() - cx) / 2, top = area.top + (area.height() - cy) / 2;
    p.rect = {left, top, left + cx, top + cy};
    if (!Window::create(p)) return false;
    setTransientOwner(*this, owner);
    // The size asked for is the client area's.
    const Rect outer = windowRect(), inner = clientRect();
    // Grows the window by what its frame took: asked for 300 wide with a client of 284, it becomes
    // 316 and the client gets its 300.
    moveWindow({outer.left, outer.top, outer.left + cx + outer.width() - inner.width(),
                outer.top + cy + outer.height() - inner.height()},
               false);
    const Rect place = pageRect();
    // The pages are all made now, hidden and on the same spot, so switching only shows and hides.
    // Each keeps its own size. One failure takes down the whole sheet.
    for (PropertyPage* page : m_pages) {
        if (!page->createModeless(this)) {
            destroy();
            return false;
        }
        page->show(SW_HIDE);
        page->moveWindow({place.left, place.top, place.left + page->windowRect().width(),
                          place.top + page->windowRect().height()},
                         false);
    }
    const int buttonTop = cy - kMargin - kButtonHeight;
    int buttonLeft = cx - kMargin - kButtonWidth;
    auto cancel = std::make_unique<Button>();
    // Once created, the button is released from the unique_ptr and left to delete itself with its
    // window; if creation fails, the unique_ptr frees it and the sheet goes on without it.
    if (cancel->create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                       {buttonLeft, buttonTop, buttonLeft + kButtonWidth, buttonTop + kButtonHeight}, this,
                       uint32_t(IDCANCEL)))
        cancel.release()->setAutoDelete(true);
    buttonLeft -= kMargin + kButtonWidth;
    auto ok = std::make_unique<Button>();
    if (ok->create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                   {buttonLeft, buttonTop, buttonLeft + kButtonWidth, buttonTop + kButtonHeight}, this,
                   uint32_t(IDOK)))
        ok.release()->setAutoDelete(true);
    const int first = getPage(m_firstPage) ? m_firstPage : 0;
    // If the page refuses, or there are no pages, the sheet still opens, with no page shown and
    // m_active at -1.
    if (PropertyPage* page = getPage(first); page && page->onSetActive()) {
        m_active = first;
        page->show(SW_SHOW);
    }
    setWindowPos(InsertAfter::Top, {}, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    show(SW_SHOW);
    activate();
    onInitSheet();
    return true;
}

bool PropertySheet::setActivePage(int index) {
    PropertyPage* next = getPage(index);
    if (!next) return false;
    if (index == m_active) return true;
    PropertyPage* current = getActivePage();
    // The current page is asked first, and the next one may still refuse afterwards, so
    // onKillActive must leave its page fit to stay shown.
    if (current && !current->onKillActive()) return false;
    if (!next->onSetActive()) return false;
    if (current) current->show(SW_HIDE);
    m_active = index;
    next->show(SW_SHOW);
    // The tabs are painted according to m_active, so they need redrawing.
    invalidate();
    return true;
}

intptr_t PropertySheet::runModalLoop() {
    m_bEnded = false;
    m_result = 0;
    ModalRequest request;
    request.kind = ModalKind::Dialog;
    request.key = "PropertySheet";
    request.window = this;
    request.run = [this]() -> intptr_t {
        // endModalLoop may be called after the reset above but before this runs; starting the loop
        // then would leave nothing to quit it.
        if (!m_bEnded) {
            QEventLoop loop;
            m_quit = [&loop] { loop.quit(); };
            loop.exec();
            // The function refers to the local loop, so it must not outlive it.
            m_quit = nullptr;
        }
        return m_result;
    };
    m_bInLoop = true;
    const intptr_t answer = runModal(std::move(request));
    m_bInLoop = false;
    // A code given to endModalLoop wins; otherwise the answer is whatever runModal returned.
    return m_bEnded ? m_result : answer;
}

// Only records the code and stops a running loop; hiding or destroying the sheet is left to the
// caller.
void PropertySheet::endModalLoop(int code) {
    m_result = code;
    m_bEnded = true;
    if (m_quit) m_quit();
}

void PropertySheet::cancelToClose() {
    if (Window* cancel = getDlgItem(uint32_t(IDCANCEL))) {
        cancel->show(SW_HIDE);
        cancel->enable(false);
    }
    // Only the text changes: the button still sends IDOK. Closing the window still goes to
    // onCancel.
    if (Window* ok = getDlgItem(uint32_t(IDOK))) ok->setText(kCloseText);
}

bool PropertySheet::onCommand(uint32_t id, uint32_t code, Window* control) {
    // Code 0 is a button click (BN_CLICKED); other notifications go on to Window.
    if (code == 0) {
        if (id == uint32_t(IDOK)) return onOK(), true;
        if (id == uint32_t(IDCANCEL)) return onCancel(), true;
    }
    return Window::onCommand(id, code, control);
}

bool PropertySheet::onEraseBkgnd(Painter& painter) {
    painter.fillRect(clientRect(), System::sysColor(COLOR_BTNFACE));
    return true;
}

void PropertySheet::onPaint(Painter& painter) {
    const Rect page = pageRect();
    // Drawn before the tabs: the active tab reaches down over row 27, the frame's top line, and
    // its fill wipes the line there so that tab and page join.
    painter.drawEdge({page.left - 1, page.top - 1, page.right + 1, page.bottom + 1}, EDGE_RAISED, BF_RECT);
    const Font font = painter.selectFont(System::defaultFont());
    painter.setBkMode(TRANSPARENT);
    painter.setTextColor(System::sysColor(COLOR_BTNTEXT));
    for (int i = 0; i < getPageCount(); ++i) {
        Rect tab = tabRect(i);
        // The active tab stands out above the others and joins its page.
        if (i != m_active) tab.top += 2;
        else tab.bottom += 1;
        painter.fillRect(tab, System::sysColor(COLOR_BTNFACE));
        painter.drawEdge(tab, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        painter.drawText(m_pages[size_t(i)]->caption(), tab, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    painter.selectFont(font);
}

void PropertySheet::onLButtonDown(uint32_t flags, Point point) {
    for (int i = 0; i < getPageCount(); ++i)
        if (tabRect(i).contains(point)) {
            setActivePage(i);
            return;
        }
    Window::onLButtonDown(flags, point);
}

}  // namespace ovui
