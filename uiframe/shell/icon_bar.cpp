// The screen and view bars: items, categories, layout, hit testing, sizing, the popup of a
// retractable bar, clicks, auto-scroll, hover and the resize edge. Drawing is icon_bar_paint.cpp.
#include "uiframe/shell/icon_bar.h"

#include <algorithm>

#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "platform/ui/feedback_line.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/painter.h"
#include "platform/ui/system.h"
#include "uiframe/controls/dib.h"
#include "uiframe/controls/frame_owner.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"

using ovui::Point;
using ovui::Rect;

namespace {

// Shown in the bar's own window text, set in OnCreate. The popup has its own text, so the two
// windows can be told apart while both exist.
constexpr const char* kBarText = "(icon bar)";
constexpr const char* kPopupText = "(icon bar popup)";
constexpr ovui::Color kResizeLineColor = ovui::Color::rgb(192, 192, 192);

int Metric(ovui::SystemMetric which) { return ovui::system().metric(which); }

}  // namespace

COVIconBarItem::COVIconBarItem() = default;
COVIconBarItem::~COVIconBarItem() = default;

// The popup of a retractable bar: a child of the main frame over the workspace and the bars,
// painted by the bar. Input that reaches it without the bar's capture is the bar's too.
class COVIconBar::Popup : public ovui::Window {
public:
    explicit Popup(COVIconBar& bar) : m_bar(bar) {}

protected:
    bool onEraseBkgnd(ovui::Painter& painter) override {
        painter.fillRect(clientRect(), m_bar.m_barBkBrush);
        return true;
    }
    // A layout put off while the bar was hidden is done before anything is drawn, since DoPaint
    // works from the item rectangles. The bar does the drawing itself; the popup only lends its
    // surface, and m_rectBar is kept in the popup's coordinates for this.
    void onPaint(ovui::Painter& painter) override {
        m_bar.LayOutIfPending();
        painter.fillRect(clientRect(), m_bar.m_barBkBrush);
        m_bar.DoPaint(painter);
    }
    ovui::ColorSpec onCtlColor(ovui::Window* child, int ctlType) override {
        ovui::ColorSpec spec = Window::onCtlColor(child, ctlType);
        m_bar.ctlColor(ctlType, spec);
        return spec;
    }
    void onMouseMove(uint32_t flags, Point point) override { Forward(ovui::WM_MOUSEMOVE, flags, point); }
    void onLButtonDown(uint32_t flags, Point point) override { Forward(ovui::WM_LBUTTONDOWN, flags, point); }
    void onLButtonUp(uint32_t flags, Point point) override { Forward(ovui::WM_LBUTTONUP, flags, point); }
    void onLButtonDblClk(uint32_t flags, Point point) override { Forward(ovui::WM_LBUTTONDBLCLK, flags, point); }
    void onContextMenu(ovui::Window*, Point screenPoint) override {
        m_bar.sendMessage(ovui::WM_CONTEXTMENU, uintptr_t(m_bar.id()), ovui::makeLParam(screenPoint.x, screenPoint.y));
    }

private:
    // The point is mapped into the bar's client coordinates because the bar's mouse handlers
    // expect that and map it back with ToBarRect. Sending the popup's own point straight on would
    // shift it twice.
    void Forward(uint32_t message, uint32_t flags, Point point) {
        Window::mapPoints(this, &m_bar, &point, 1);
        m_bar.sendMessage(message, flags, ovui::makeLParam(point.x, point.y));
    }
    // A plain reference, so the popup must not outlive its bar. The bar owns the popup and
    // destroys it in onDestroy or, at the latest, in its destructor.
    COVIconBar& m_bar;
};

// --- Construction and set-up -------------------------------------------------------------------

COVIconBar::COVIconBar(COVFrameMgr* frameMgr, IconBarOrient orient, IconBarStyle style, int retractable,
                       int resizeEdge)
    : m_pFrameMgr(frameMgr),
      m_nOrient(orient == IconBarHorizontal ? IconBarHorizontal : IconBarVertical),
      m_nIconStyle(style),
      m_bRetractable(retractable),
      m_bResizeEdge(resizeEdge),
      m_barBk(ovui::System::sysColor(ovui::COLOR_INACTIVECAPTION).value),
      m_captionText(ovui::System::sysColor(ovui::COLOR_CAPTIONTEXT).value),
      m_selectBk(ovui::System::sysColor(ovui::COLOR_ACTIVECAPTION).value),
      m_selectText(ovui::System::sysColor(ovui::COLOR_CAPTIONTEXT).value),
      m_arrows(ovui::System::sysColor(ovui::COLOR_BTNTEXT).value),
      m_highlight(ovui::System::sysColor(ovui::COLOR_ACTIVECAPTION).value) {}

// The frame manager's two pointers are cleared first, so it can't reach a bar that is half gone.
// The popup goes before the bar's own window because it paints through the bar's members. When
// destroy() then runs onDestroy, m_pPopup is already null and is passed over.
COVIconBar::~COVIconBar() {
    if (m_nScrollTimer && id()) killTimer(m_nScrollTimer);
    if (m_pFrameMgr) {
        if (m_pFrameMgr->m_pScreenBar == this) m_pFrameMgr->m_pScreenBar = nullptr;
        if (m_pFrameMgr->m_pViewBar == this) m_pFrameMgr->m_pViewBar = nullptr;
    }
    m_pResizeLine.reset();
    if (m_pPopup && m_pPopup->id()) m_pPopup->destroy();
    m_pPopup.reset();
    if (id()) destroy();
}

bool COVIconBar::Create(ovui::Window* parentFrame, ovui::DockSide side, uint32_t id) {
    return create(parentFrame, kTemplateId, side, id);
}

// Cuts the link in both directions: the idle registration and the frame manager's bar pointers go,
// then the bar's own pointer. After this the bar still works as a window, with left-to-right
// layout, no hover and no navigation, because each use of m_pFrameMgr in those paths tests for
// null. A second call does nothing.
void COVIconBar::DetachFrameMgr() {
    if (!m_pFrameMgr) return;
    m_pFrameMgr->UnregisterForIdle(this);
    if (m_pFrameMgr->m_pScreenBar == this) m_pFrameMgr->m_pScreenBar = nullptr;
    if (m_pFrameMgr->m_pViewBar == this) m_pFrameMgr->m_pViewBar = nullptr;
    m_pFrameMgr = nullptr;
}

bool COVIconBar::onCreate() { return OnCreate() != -1; }

// Returns -1 to refuse creation, as when a retractable bar has no parent or its popup can't be
// made. Registration for idle calls comes last, so a refused bar is never left registered. A
// retractable bar takes m_rectBar from ResizePopup, a fixed one from its own client area.
int COVIconBar::OnCreate() {
    if (!DialogBar::onCreate()) return -1;
    setText(kBarText);
    if (m_bRetractable) {
        m_pPopup = std::make_unique<Popup>(*this);
        ovui::CreateParams p;
        p.text = kPopupText;
        p.style = ovui::WS_CHILD | ovui::WS_CLIPSIBLINGS;
        p.parent = parent();
        p.background = ovui::Color{m_barBk};
        if (!p.parent || !m_pPopup->create(p)) {
            m_pPopup.reset();
            return -1;
        }
        ResizePopup();
    } else {
        m_rectBar = clientRect();
    }
    // SetColors may run before the window exists and has then made the brushes already.
    if (!m_bBrushes) MakeBrushes();
    if (m_pFrameMgr) m_pFrameMgr->RegisterForIdle(this);
    return 0;
}

void COVIconBar::onDestroy() {
    StopAutoScroll();
    if (m_pFrameMgr) m_pFrameMgr->UnregisterForIdle(this);
    if (m_pPopup && m_pPopup->id()) m_pPopup->destroy();
    DialogBar::onDestroy();
}

void COVIconBar::MakeBrushes() {
    m_titleBkBrush = ovui::Brush(ovui::Color{m_titleBk});
    m_barBkBrush = ovui::Brush(ovui::Color{m_barBk});
    m_selectBkBrush = ovui::Brush(ovui::Color{m_selectBk});
    m_bBrushes = true;
}

ovui::Window* COVIconBar::GetPopup() const { return m_pPopup.get(); }

int COVIconBar::RightToLeft() const { return m_pFrameMgr ? m_pFrameMgr->m_bRightToLeft : 0; }

// Resets the bitmap and its size first, so a style without bitmaps or a failed load leaves a size
// of 0 by 0. Both layout methods read that as no icon and reserve no room for one.
void COVIconBar::LoadItemBitmap(COVIconBarItem& item) {
    item.m_pBitmap.reset();
    item.m_nBitmapWidth = item.m_nBitmapHeight = 0;
    item.m_transparent = m_barBk;
    if (m_nIconStyle != IconBarBitmaps && m_nIconStyle != IconBarHotBitmaps) return;
    auto dib = std::make_unique<COVDIB>();
    if (!dib->Load(m_nIconStyle == IconBarBitmaps ? kBitmapStyle1 : kBitmapStyle2)) return;
    item.m_nBitmapWidth = dib->GetWidth();
    item.m_nBitmapHeight = dib->GetHeight();
    item.m_pBitmap = std::move(dib);
}

void COVIconBar::SetIconStyle(IconBarStyle style) {
    m_nIconStyle = style;
    for (auto& item : m_items) LoadItemBitmap(*item);
    LayoutItems(false);
}

// The fonts are kept as pointers and not owned, so they must outlive the bar or be replaced by
// another call. A missing selected font falls back to the normal one and a missing title font to
// the selected one. If all are null, the getters below end at the system's default font.
void COVIconBar::SetFonts(const ovui::Font* normal, const ovui::Font* selected, const ovui::Font* title) {
    m_pNormalFont = normal;
    m_pSelectedFont = selected ? selected : normal;
    m_pTitleFont = title ? title : m_pSelectedFont;
    LayoutItems(false);
}

const ovui::Font& COVIconBar::NormalFont() const { return m_pNormalFont ? *m_pNormalFont : ovui::System::defaultFont(); }
const ovui::Font& COVIconBar::SelectedFont() const { return m_pSelectedFont ? *m_pSelectedFont : NormalFont(); }
const ovui::Font& COVIconBar::TitleFont() const { return m_pTitleFont ? *m_pTitleFont : SelectedFont(); }

void COVIconBar::SetColors(int style3D, COLORREF titleBk, COLORREF titleText, COLORREF barBk, COLORREF captionText,
                           COLORREF selectBk, COLORREF selectText, COLORREF arrows, COLORREF highlight) {
    m_b3DStyle = style3D;
    m_titleBk = titleBk;
    m_titleText = titleText;
    m_barBk = barBk;
    m_captionText = captionText;
    m_selectBk = selectBk;
    m_selectText = selectText;
    m_arrows = arrows;
    m_highlight = highlight;
    MakeBrushes();
    LayoutItems(false);
}

int COVIconBar::SetLogoBitmap(COVBitmapDef* def) {
    m_pLogo = OVBarImage(m_pFrameMgr, def);
    m_bLogoTransparent = m_pLogo && def->m_hasTransparentColor ? 1 : 0;
    m_logoTransparent = def ? def->m_transparentColor : 0;
    LayoutItems(false);
    return 1;
}

// The old logo is removed before the lookup, so a category whose "Logo" can't be found returns 0
// and leaves the bar with no logo. A null or empty category is the way to remove the logo and
// counts as success.
int COVIconBar::SetLogoBitmap(const char* category) {
    SetLogoBitmap(static_cast<COVBitmapDef*>(nullptr));
    if (!category || !*category) return 1;
    COVBitmapDef* def = nullptr;
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    if (!model || !model->GetBitmapDef(category, "Logo", def) || !def) return 0;
    return SetLogoBitmap(def);
}

int COVIconBar::SetTitleBitmap(COVBitmapDef* def) {
    m_pTitleBitmap = OVBarImage(m_pFrameMgr, def);
    LayoutItems(false);
    return 1;
}

// A repaint is enough here, with no new layout, because the layout methods take no measurement
// from this bitmap.
int COVIconBar::SetSelectBitmap(COVBitmapDef* def) {
    m_pSelectBitmap = OVBarImage(m_pFrameMgr, def);
    RepaintItem(m_pActive);
    return 1;
}

int COVIconBar::SetSubSelectBitmap(COVBitmapDef* def) {
    m_pSubSelectBitmap = OVBarImage(m_pFrameMgr, def);
    RepaintItem(m_pActive);
    return 1;
}

int COVIconBar::SetUnSelectBitmap(COVBitmapDef* def) {
    m_pUnSelectBitmap = OVBarImage(m_pFrameMgr, def);
    RepaintItem(m_pActive);
    return 1;
}

void COVIconBar::SetTitleText(const char* text) { m_strTitleText = ov::Trim(text ? text : ""); }

// --- Items ------------------------------------------------------------------------------------

int COVIconBar::AddScreenItem(const char* caption, const char* text2, const char* text3, const char* screen,
                              unsigned helpId) {
    // Returns the new item's index, or -1 for an empty caption. The item is appended without
    // laying out or grouping; Rebuild does both once the items are in. Indexes returned before
    // Rebuild may therefore no longer fit afterwards, since grouping reorders the items.
    if (!caption || !*caption) return -1;
    auto item = std::make_unique<COVIconBarItem>();
    item->m_nType = COVIconBarItem::Screen;
    item->m_strCaption = caption;
    item->m_strText2 = text2 ? text2 : "";
    item->m_strText3 = text3 ? text3 : "";
    item->m_strObject = screen ? screen : "";
    item->m_nHelpId = helpId;
    item->m_nIndex = GetCount();
    LoadItemBitmap(*item);
    m_items.push_back(std::move(item));
    return GetCount() - 1;
}

int COVIconBar::AddViewItem(const char* caption, const char* text2, const char* text3, const char* view,
                            const char* category, unsigned helpId) {
    // Builds on AddScreenItem, which appends at the end, so m_items.back() is the new item. The
    // view's name lands in m_strObject, where ActivateItem, HideViewItems and SetActiveItemObject
    // look for it.
    const int index = AddScreenItem(caption, text2, text3, view, helpId);
    if (index < 0) return -1;
    m_items.back()->m_nType = COVIconBarItem::View;
    m_items.back()->m_strCategory = category ? category : "";
    return index;
}

const COVIconBarItem* COVIconBar::GetItem(int index) const {
    return index >= 0 && index < GetCount() ? m_items[size_t(index)].get() : nullptr;
}

// The map is the full list of hidden objects: an item whose object isn't a key is shown again.
// Only the keys count, the mapped values are not read. The bar is laid out again just when some
// item's state changed.
void COVIconBar::HideViewItems(const std::map<std::string, std::string>& hidden) {
    bool changed = false;
    for (auto& item : m_items) {
        const int hide = hidden.count(item->m_strObject) ? 1 : 0;
        if (item->m_bHidden != hide) changed = true;
        item->m_bHidden = hide;
    }
    if (changed) LayoutItems(false);
}

void COVIconBar::RenumberItems() {
    for (size_t i = 0; i < m_items.size(); ++i) m_items[i]->m_nIndex = int(i);
}

// Raw pointers to the item are dropped before it is freed: the active item, the hover item and the
// parent link of its children, which become items without a category. No layout is done here, so
// the caller must follow with Rebuild or another call that lays out.
void COVIconBar::RemoveItem(int index) {
    if (index < 0 || index >= GetCount()) return;
    COVIconBarItem* item = m_items[size_t(index)].get();
    if (m_pActive == item) m_pActive = nullptr;
    if (m_pHover == item) m_pHover = nullptr;
    for (auto& other : m_items)
        if (other->m_pParent == item) other->m_pParent = nullptr;
    m_items.erase(m_items.begin() + index);
    RenumberItems();
    m_nFirstItem = std::min(m_nFirstItem, std::max(0, GetCount() - 1));
}

void COVIconBar::RemoveAll() {
    m_items.clear();
    m_nFirstItem = 0;
    m_pActive = m_pHover = nullptr;
}

// Regroups the items in four steps: old category headings are dropped, new ones are made from the
// items' category names, the list is put in display order and the bar is laid out. The active item
// and the hover are lost, so the caller has to set the active item again.
void COVIconBar::Rebuild() {
    // 1.
    m_pActive = m_pHover = nullptr;
    // Until the loop below clears m_pParent, items may still point to the headings freed here, so
    // nothing may follow those links in between.
    std::erase_if(m_items, [](const auto& item) { return item->m_nType == COVIconBarItem::Category; });
    // 2.
    std::vector<COVIconBarItem*> categories;
    bool any = false;
    std::vector<std::unique_ptr<COVIconBarItem>> made;
    // One heading is made for each name, compared without regard to case; the first spelling met
    // becomes its caption. The headings wait in made, because appending to m_items inside this
    // loop would invalidate its iterators. The raw pointers in categories stay good, since moving
    // a unique_ptr doesn't move the object it owns.
    for (auto& item : m_items) {
        item->m_pParent = nullptr;
        if (item->m_strCategory.empty()) continue;
        any = true;
        auto found = std::find_if(categories.begin(), categories.end(), [&](COVIconBarItem* c) {
            return ov::EqualsNoCase(c->m_strCaption, item->m_strCategory);
        });
        if (found == categories.end()) {
            auto category = std::make_unique<COVIconBarItem>();
            category->m_nType = COVIconBarItem::Category;
            category->m_strCaption = item->m_strCategory;
            categories.push_back(category.get());
            made.push_back(std::move(category));
            // push_back may have moved the vector's storage, so the iterator has to be taken anew.
            found = categories.end() - 1;
        }
        item->m_pParent = *found;
    }
    for (auto& category : made) {
        LoadItemBitmap(*category);
        m_items.push_back(std::move(category));
    }
    // 3.
    if (any) {
        // Items without a category come first, then each heading followed by its children, in
        // their former order within each group. For example A, B (Sales), C, D (Service), E
        // (sales) becomes A, C, Sales, B, E, Service, D. Moved-out entries stay in m_items as null
        // pointers, which is why the later loops test for null. The indexes are renumbered because
        // positions changed.
        std::vector<std::unique_ptr<COVIconBarItem>> ordered;
        std::vector<std::unique_ptr<COVIconBarItem>*> children;
        for (auto& item : m_items)
            if (item->m_nType != COVIconBarItem::Category && !item->m_pParent) ordered.push_back(std::move(item));
        for (auto& category : m_items) {
            if (!category || category->m_nType != COVIconBarItem::Category) continue;
            COVIconBarItem* c = category.get();
            ordered.push_back(std::move(category));
            for (auto& child : m_items)
                if (child && child->m_pParent == c) ordered.push_back(std::move(child));
        }
        m_items = std::move(ordered);
        RenumberItems();
    }
    // 4.
    LayoutItems(false);
}

// Returns the entry's position in the item's menu, or -1 when there is no such item. The command
// id is what onContextMenu gives the menu for this entry. The menu belongs to the item and goes
// with it.
int COVIconBar::AddViewMenu(int item, const char* caption, unsigned commandId, const char* text1, const char* text2) {
    if (item < 0 || item >= GetCount()) return -1;
    auto& menu = m_items[size_t(item)]->m_menu;
    auto entry = std::make_unique<COVIconBarMenuEntry>();
    entry->m_nIndex = int(menu.size());
    entry->m_strCaption = caption ? caption : "";
    entry->m_nCommandId = commandId;
    entry->m_strText1 = text1 ? text1 : "";
    entry->m_strText2 = text2 ? text2 : "";
    menu.push_back(std::move(entry));
    return int(menu.size()) - 1;
}

void COVIconBar::RemoveViewMenu(int item, int entry) {
    if (item < 0 || item >= GetCount()) return;
    auto& menu = m_items[size_t(item)]->m_menu;
    if (entry < 0 || entry >= int(menu.size())) return;
    menu.erase(menu.begin() + entry);
    for (size_t i = 0; i < menu.size(); ++i) menu[i]->m_nIndex = int(i);
}

void COVIconBar::RemoveMenuAll(int item) {
    if (item >= 0 && item < GetCount()) m_items[size_t(item)]->m_menu.clear();
}

int COVIconBar::ExposedCount() const {
    return int(std::count_if(m_items.begin(), m_items.end(), [](const auto& item) { return item->IsExposed(); }));
}

int COVIconBar::GetActiveItem() const { return m_pActive ? m_pActive->m_nIndex : -1; }

void COVIconBar::SetFirstItem(int first) {
    first = GetCount() == 0 ? 0 : std::clamp(first, 0, GetCount() - 1);
    if (first == m_nFirstItem) return;
    m_nFirstItem = first;
    LayoutItems(false);
}

// --- Categories and the active item ---------------------------------------------------------------

void COVIconBar::ExpandCategory(COVIconBarItem* category) {
    // At most one category is open at a time: the one given is expanded and the others are closed.
    // With null, all are closed, which SetActiveItem uses for an item without a category.
    bool changed = false;
    for (auto& item : m_items) {
        if (item->m_nType != COVIconBarItem::Category) continue;
        const int expanded = item.get() == category ? 1 : 0;
        if (item->m_bExpanded != expanded) changed = true;
        item->m_bExpanded = expanded;
    }
    if (changed) LayoutItems(false);
}

void COVIconBar::ScrollCategoryIntoView(COVIconBarItem* category) {
    // Brings the category's children into view, as seen from its last child. The bar scrolls
    // forward one item at a time, laying out anew, until that child is placed with its caption
    // inside the item area or has itself become the first item. The test reads bottom edges.
    COVIconBarItem* last = nullptr;
    for (auto it = m_items.rbegin(); it != m_items.rend() && !last; ++it)
        if ((*it)->m_pParent == category) last = it->get();
    if (last) {
        while ((!last->m_bPlaced || last->m_rectCaption.bottom > m_rectItems.bottom) && m_nFirstItem < last->m_nIndex) {
            ++m_nFirstItem;
            LayoutItems(true);
        }
    }
    // The heading has priority over its children: if scrolling went past it, the bar goes back to
    // start at the heading. A category at index 2 whose last child needs a start at 4 is shown
    // from 2, with its end cut off.
    if (category->m_nIndex < m_nFirstItem) {
        m_nFirstItem = category->m_nIndex;
        LayoutItems(false);
    }
}

// Unlike ExpandCategory, this flips the given category, so a second click on an open heading
// closes it. Scrolling follows the layout because it needs the children's new rectangles, and is
// left out on closing.
void COVIconBar::ToggleCategory(COVIconBarItem* category) {
    if (!category) return;
    for (auto& item : m_items)
        if (item->m_nType == COVIconBarItem::Category && item.get() != category) item->m_bExpanded = 0;
    category->m_bExpanded = !category->m_bExpanded;
    LayoutItems(false);
    if (category->m_bExpanded) ScrollCategoryIntoView(category);
}

// The parent heading is painted too. Rectangles are those of the last layout, so this suits
// changes of look and not changes of size or place.
void COVIconBar::RepaintItem(const COVIconBarItem* item) {
    if (!item) return;
    InvalidateRect(&item->m_rectItem, 0);
    if (item->m_pParent) InvalidateRect(&item->m_pParent->m_rectItem, 0);
}

// Marks the item and scrolls it into view, but does not navigate; that is ActivateItem's part. An
// index out of range clears the mark and leaves categories and scrolling as they are. Setting the
// item that is already active does nothing, so the user's own scrolling isn't undone.
void COVIconBar::SetActiveItem(int index) {
    COVIconBarItem* item = index >= 0 && index < GetCount() ? m_items[size_t(index)].get() : nullptr;
    if (item == m_pActive) return;
    RepaintItem(m_pActive);
    m_pActive = item;
    if (!item) return;
    if (COVIconBarItem* parent = item->m_pParent) {
        // The parent has to be open before anything is measured, because an item that isn't
        // exposed gets no rectangle in the layout.
        ExpandCategory(parent);
        ScrollCategoryIntoView(parent);
        if (m_nFirstItem > parent->m_nIndex) m_nFirstItem = parent->m_nIndex;
        LayoutItems(false);
    } else {
        ExpandCategory(nullptr);
    }
    if (item->m_nIndex < m_nFirstItem) {
        m_nFirstItem = item->m_nIndex;
        LayoutItems(false);
    }
    // Fully visible along the bar's direction: right edges count in a horizontal bar and bottom
    // edges in a vertical one. The lambda reads the members afresh, so each call sees the latest
    // layout.
    const auto inside = [&] {
        const int end = m_nOrient == IconBarHorizontal ? item->m_rectCaption.right : item->m_rectCaption.bottom;
        const int limit = m_nOrient == IconBarHorizontal ? m_rectItems.right : m_rectItems.bottom;
        return item->m_bPlaced && end <= limit;
    };
    if (inside()) {
        RepaintItem(item);
        return;
    }
    // Each step needs a layout of its own, since captions and icons differ in size and the
    // position can't be computed ahead. The argument true keeps the first item where this loop put
    // it. The loop ends at the latest when the item is itself the first one.
    while (!inside() && m_nFirstItem < item->m_nIndex) {
        ++m_nFirstItem;
        LayoutItems(true);
    }
}

void COVIconBar::SetActiveItemCaption(const char* caption) {
    const std::string text = caption ? caption : "";
    // The first exact match wins, case included. An empty or unknown caption gives -1, which
    // clears the active item.
    int found = -1;
    for (size_t i = 0; i < m_items.size() && found < 0 && !text.empty(); ++i)
        if (m_items[i]->m_strCaption == text) found = int(i);
    SetActiveItem(found);
}

void COVIconBar::SetActiveItemObject(const char* object) {
    const std::string text = object ? object : "";
    int found = -1;
    for (size_t i = 0; i < m_items.size() && found < 0 && !text.empty(); ++i)
        if (m_items[i]->m_strObject == text) found = int(i);
    SetActiveItem(found);
}

bool COVIconBar::IsSelected(const COVIconBarItem& item) const {
    // An open category counts as selected along with the active item, so two entries can be marked
    // at once.
    if (item.m_nType == COVIconBarItem::Category) return item.m_bExpanded;
    return &item == m_pActive;
}

// --- Layout -------------------------------------------------------------------------------------

void COVIconBar::LayoutItems(bool keep) {
    // Works out all rectangles of the bar from m_rectBar, from the outside in: strip, logo, title,
    // arrows, then items in what is left. Without a visible window nothing is measured; the
    // pending flag makes the next paint do it through LayOutIfPending. With keep true, the first
    // item is taken as it stands, for the callers that scroll in a loop.
    if (!id() || !isVisible()) {
        m_rectLogo = m_rectTitle = m_rectItems = {};
        m_bLayoutPending = id() != 0;
        return;
    }
    m_bLayoutPending = false;
    const bool horizontal = m_nOrient == IconBarHorizontal;
    // 1.
    const int g = horizontal ? 0 : 1;
    int x = m_rectBar.left + g, y = m_rectBar.top + g;
    const int right = m_rectBar.right - g, bottom = m_rectBar.bottom - g;
    // 2.
    if (!keep) {
        const int exposed = ExposedCount();
        if (m_nFirstItem > 0 && m_nFirstItem >= exposed) m_nFirstItem = exposed - 1;
        if (m_nFirstItem < 0) m_nFirstItem = 0;
    }
    // 3.
    m_rectRetract = {};
    if (m_bRetractable) {
        const int strip = Metric(ovui::SM_CXVSCROLL);
        if (horizontal) {
            m_rectRetract = {m_rectBar.left, m_rectBar.top, m_rectBar.right, m_rectBar.top + strip};
            y = m_rectRetract.bottom;
        } else {
            m_rectRetract = {m_rectBar.left, m_rectBar.top, m_rectBar.left + strip, m_rectBar.bottom};
            x = m_rectRetract.right;
        }
    }
    // 4.
    m_rectLogo = {};
    if (m_pLogo) {
        if (horizontal) {
            m_rectLogo = {x, y, std::min(x + m_pLogo->GetWidth(), right), bottom};
            x = m_rectLogo.right;
        } else {
            m_rectLogo = {x, y, right, std::min(y + m_pLogo->GetHeight(), bottom)};
            y = m_rectLogo.bottom;
        }
    }
    // 5.
    m_rectTitle = {};
    m_bTitleWraps = 0;
    // In a vertical bar a title too wide for one line gets room for two, however long it is. With
    // 100 pixels free and a text of 140 by 13, the height is 2 * 13 + 1 = 27 and the items start
    // 30 below the title's top.
    if (!m_strTitleText.empty()) {
        const ovui::Size extent = TitleFont().textExtent(m_strTitleText);
        if (horizontal) {
            m_rectTitle = {x, y, x + extent.cx + 1, bottom};
            x += extent.cx + 4;
        } else {
            if (extent.cx <= right - x) {
                m_rectTitle = {x, y, right, y + extent.cy + 1};
            } else {
                m_rectTitle = {x, y, right, y + 2 * extent.cy + 1};
                m_bTitleWraps = 1;
            }
            y += m_rectTitle.height() + 3;
        }
    }
    // 6.
    m_rectItems = {x, y, right, bottom};
    const int t = Metric(ovui::SM_CXHTHUMB);
    // 7.
    const Rect& a = m_rectItems;
    if (m_b3DStyle && horizontal) {
        m_rectBack = {a.left + 2, a.bottom - 2 - t, a.left + 2 + t, a.bottom - 2};
        m_rectForward = {a.left + t + 4, a.bottom - 2 - t, a.left + 2 * t + 4, a.bottom - 2};
    } else if (m_b3DStyle) {
        m_rectBack = {a.right - 2 - t, a.top + 2, a.right - 2, a.top + 2 + t};
        m_rectForward = {a.right - 2 - t, a.bottom - 2 - t, a.right - 2, a.bottom - 2};
    } else if (horizontal) {
        m_rectBack = {a.right - 2 * t, a.top, a.right - t, a.bottom};
        m_rectForward = {a.right - t, a.top, a.right, a.bottom};
    } else {
        const int mid = a.left + (a.right - a.left) / 2;
        m_rectBack = {a.left, a.bottom - t, mid, a.bottom};
        m_rectForward = {mid + 1, a.bottom - t, a.right, a.bottom};
    }
    // 8.
    m_bCanScrollBack = m_nFirstItem > 0 ? 1 : 0;
    m_bMoreItems = 0;
    // Shortens the item area to end two pixels before the arrows. It sets the edge from m_rectBack
    // and doesn't subtract, so calling it twice in one layout does no harm. It must run before the
    // right-to-left step, which moves m_rectBack.
    const auto cutBeforeArrows = [&] {
        if (horizontal)
            m_rectItems.right = m_rectBack.left - 2;
        else
            m_rectItems.bottom = m_rectBack.top - 2;
    };
    // Whether one can scroll back is known already, so the items are laid out in the shorter area
    // at once. Whether more items follow comes out of the item layout itself, hence the second cut
    // after it.
    if (!m_b3DStyle && m_bCanScrollBack) cutBeforeArrows();
    // 9.
    for (auto& item : m_items) {
        // Items that the layout skips or doesn't reach must not keep an old place, or GetItemPtrAt
        // would still find them there.
        item->m_bPlaced = 0;
        item->m_rectIcon = item->m_rectCaption = item->m_rectItem = {};
    }
    // 10, 11.
    if (horizontal)
        LayoutHorizontal(nullptr);
    else
        LayoutVertical(nullptr);
    // 12.
    if (!m_b3DStyle && (m_bCanScrollBack || m_bMoreItems)) cutBeforeArrows();
    // 13.
    if (RightToLeft()) {
        // All measuring above is done left to right, and the finished rectangles are converted in
        // one pass. In a horizontal bar Back and Forward are then exchanged, so that Back stays
        // the left one of the pair.
        const Rect& r = m_rectBar;
        for (Rect* rect : {&m_rectLogo, &m_rectTitle, &m_rectItems, &m_rectRetract, &m_rectBack, &m_rectForward})
            *rect = OVMirrorRect(*rect, r);
        for (auto& item : m_items)
            for (Rect* rect : {&item->m_rectIcon, &item->m_rectCaption, &item->m_rectItem})
                *rect = OVMirrorRect(*rect, r);
        if (horizontal) std::swap(m_rectBack, m_rectForward);
    }
    // 14.
    Invalidate(0);
}

void COVIconBar::LayoutHorizontal(ovui::Painter*) {
    // Places the items along the bar from the first one on; p is the right end of what is placed
    // so far. From p = 0, an icon 16 wide and a caption 40 wide give an item from 3 to 67, with
    // the icon at 6 to 22 and the caption at 24 to 64. The next item then starts at 70.
    const Rect& items = m_rectItems;
    int p = m_b3DStyle && m_bCanScrollBack ? m_rectBack.right : items.left;
    for (int i = std::max(0, m_nFirstItem); i < GetCount(); ++i) {
        COVIconBarItem& item = *m_items[size_t(i)];
        if (item.m_bHidden || !item.IsExposed()) continue;
        // 1.
        if (p + 8 >= items.right) {
            m_bMoreItems = 1;
            break;
        }
        // 2.
        Rect& r = item.m_rectItem;
        r.left = p + 3;
        r.top = items.top + 2;
        r.bottom = items.bottom - 2;
        p += 6;
        // 3.
        if (item.m_nBitmapWidth > 0 && item.m_nBitmapHeight > 0) {
            const int top = std::max(r.top, r.top + (r.height() - item.m_nBitmapHeight) / 2);
            item.m_rectIcon = {p, top, p + item.m_nBitmapWidth, top + item.m_nBitmapHeight};
            p += item.m_nBitmapWidth;
        }
        // 4.
        if (!item.m_strCaption.empty()) {
            p += 2;
            const ovui::Size a = NormalFont().textExtent(item.m_strCaption);
            const ovui::Size b = SelectedFont().textExtent(item.m_strCaption);
            // The larger of the two fonts' sizes is reserved, so an item that becomes active or
            // stops being so keeps its place and needs a repaint only. LayoutVertical does the
            // same.
            const int w = std::max(a.cx, b.cx), h = std::max(a.cy, b.cy);
            const int c = std::max(r.top, r.top + (r.height() - h) / 2);
            item.m_rectCaption = {p, c, p + w, std::min(c + h + 1, r.bottom)};
            item.m_bCaptionWraps = 0;
            p += w;
        }
        // 5.
        item.m_bPlaced = 1;
        r.right = p + 3;
        if (r.right + 3 > items.right) m_bMoreItems = 1;
        p = r.right;
    }
}

void COVIconBar::LayoutVertical(ovui::Painter*) {
    // Stacks the items downwards; p is the lower end of what is placed so far. From p = 0, an item
    // without an icon and with a one-line caption 13 high runs from 5 to 22, its caption from 7 to
    // 21, and the next item starts at 27.
    const Rect& items = m_rectItems;
    const int margin = m_pUnSelectBitmap ? 6 : 2;
    int p = items.top;
    for (int i = std::max(0, m_nFirstItem); i < GetCount(); ++i) {
        COVIconBarItem& item = *m_items[size_t(i)];
        if (item.m_bHidden || !item.IsExposed()) continue;
        // 1.
        if (p + 7 >= items.bottom) {
            m_bMoreItems = 1;
            break;
        }
        // 2.
        p += 5;
        Rect& r = item.m_rectItem;
        r.top = p;
        // Children of a category are indented by 10 pixels on the left; the right edge is the same
        // for all items.
        r.left = items.left + margin + (item.m_pParent ? 10 : 0);
        r.right = items.right - margin;
        // 3.
        if (item.m_nBitmapWidth > 0 && item.m_nBitmapHeight > 0) {
            const int left = std::max(r.left, r.left + (r.width() - item.m_nBitmapWidth) / 2);
            item.m_rectIcon = {left, p, left + item.m_nBitmapWidth, p + item.m_nBitmapHeight};
            p += item.m_nBitmapHeight;
        }
        // 4.
        p += 2;
        const ovui::Size a = NormalFont().textExtent(item.m_strCaption);
        const ovui::Size b = SelectedFont().textExtent(item.m_strCaption);
        const int w = std::max(a.cx, b.cx), h = std::max(a.cy, b.cy);
        Rect& c = item.m_rectCaption;
        c.top = p;
        // A caption is centred on one line if the bar shows bitmaps and the text leaves 10 pixels
        // spare. Otherwise it starts 8 pixels in and is broken into lines, with its height
        // measured at the width left over. A category heading keeps 10 pixels free on the right in
        // place of 2.
        if (m_nIconStyle != IconBarNoBitmaps && w <= r.width() - 10) {
            c.left = std::max(r.left + (r.width() - w) / 2 + 1, r.left + 8);
            c.right = std::min(c.left + w + 1, r.right - 2);
            c.bottom = p + h + 1;
            item.m_bCaptionWraps = 0;
        } else {
            c.left = r.left + 8;
            c.right = r.right - (item.m_nType == COVIconBarItem::Category ? 10 : 2);
            const uint32_t wrap = ovui::DT_WORDBREAK | ovui::DT_NOPREFIX;
            const int width = std::max(0, c.width());
            const int wrapped = std::max(NormalFont().calcRect(item.m_strCaption, width, wrap).height(),
                                         SelectedFont().calcRect(item.m_strCaption, width, wrap).height());
            c.bottom = p + wrapped + 1;
            item.m_bCaptionWraps = 1;
        }
        p = c.bottom;
        // 5.
        item.m_bPlaced = 1;
        r.bottom = p + 1;
        if (r.bottom + 5 > items.bottom) m_bMoreItems = 1;
        p = r.bottom;
    }
    // 6.
    if (!m_b3DStyle && p > m_rectBack.top - 2) m_bMoreItems = 1;
}

COVIconBarItem* COVIconBar::GetItemPtrAt(Point point) {
    // The arrows are tested before the items because they can lie over them, but only while they
    // are in use. After that just the bar's own direction counts: a point beside an indented or
    // narrow item still hits it. The point must be in m_rectBar's coordinates, as ToBarRect
    // returns them.
    if (!m_rectItems.contains(point)) return nullptr;
    if (m_bCanScrollBack && m_rectBack.contains(point)) return nullptr;
    if (m_bMoreItems && m_rectForward.contains(point)) return nullptr;
    for (auto& item : m_items) {
        if (!item->m_bPlaced) continue;
        const Rect& r = item->m_rectItem;
        if (m_nOrient == IconBarHorizontal ? point.x >= r.left && point.x < r.right
                                           : point.y >= r.top && point.y < r.bottom)
            return item.get();
    }
    return nullptr;
}

int COVIconBar::GetItemAt(const Point& point) {
    COVIconBarItem* item = GetItemPtrAt(point);
    return item ? item->m_nIndex : -1;
}

// --- Sizes ---------------------------------------------------------------------------------------

int COVIconBar::GetMinWidth() const {
    // At least 40 pixels, or the widest icon plus 2, then the allowances. Icons 48 wide in a flat
    // bar with a resize edge give 50 + 2 + 5 = 57, plus the strip if the bar is retractable.
    int widest = 0;
    for (const auto& item : m_items) widest = std::max(widest, item->m_nBitmapWidth);
    return std::max(40, widest + 2) + (m_b3DStyle ? 6 : 2) + (m_bResizeEdge ? 5 : 0) +
           (m_bRetractable ? Metric(ovui::SM_CXVSCROLL) : 0);
}

int COVIconBar::GetMinHeight() const {
    // Before the window exists no text is measured, and twice the frame manager's font size stands
    // in for the line height, or 0 without a frame manager.
    int height = 0;
    if (id())
        height = SelectedFont().textExtent("Ay").cy + 1;
    else
        height = m_pFrameMgr ? 2 * m_pFrameMgr->GetFontSize() : 0;
    int tallest = 0;
    for (const auto& item : m_items) tallest = std::max(tallest, item->m_nBitmapHeight);
    height = std::max(height, tallest + 2);
    return height + (m_b3DStyle ? 4 : 0) + (m_bResizeEdge ? 5 : 0);
}

ovui::Size COVIconBar::calcFixedLayout(bool stretch, bool horizontal) {
    // A retractable bar takes up just the strip in the frame, and the thickness it would have had
    // is kept for ResizePopup. For a fixed bar the thickness set by the user wins over the
    // dialog's own, which is raised to the minimum if needed.
    ovui::Size size = DialogBar::calcFixedLayout(stretch, horizontal);
    const bool across = m_nOrient == IconBarHorizontal;
    const int strip = Metric(ovui::SM_CXVSCROLL);
    int& thickness = across ? size.cy : size.cx;
    m_nNaturalThickness = thickness + (m_bRetractable ? strip : 0);
    if (m_bRetractable)
        thickness = strip;
    else if (m_nUserThickness > 0)
        thickness = m_nUserThickness;
    else
        thickness = std::max(thickness, across ? GetMinHeight() : GetMinWidth());
    return size;
}

void COVIconBar::RecalcDockingLayout() {
    if (auto* frame = dynamic_cast<ovui::MainFrame*>(parent())) frame->recalcLayout();
}

// For a retractable bar the thickness given excludes the strip, which is added here. The minimum
// holds in each case. With a popup the frame needs no new layout, because the docked part stays as
// wide as the strip.
void COVIconBar::SetWidth(int thickness) {
    if (m_bRetractable) thickness += Metric(ovui::SM_CXVSCROLL);
    thickness = std::max(thickness, m_nOrient == IconBarHorizontal ? GetMinHeight() : GetMinWidth());
    m_nUserThickness = thickness;
    if (m_bRetractable)
        ResizePopup();
    else if (id())
        RecalcDockingLayout();
}

void COVIconBar::ResizePopup() {
    // The popup starts from the docked strip's place in the parent and grows away from the docked
    // edge, to the left for a bar docked at the right. A strip from 0 to 17 with a wanted
    // thickness of 150 gives a popup from 0 to 151. m_rectBar then starts at 0, 0, because item
    // rectangles now count in the popup's client area.
    if (!m_pPopup || !m_pPopup->id() || !parent()) return;
    Rect r = parent()->screenToClient(windowRect());
    const bool across = m_nOrient == IconBarHorizontal;
    const int wanted = m_nUserThickness > 0 ? m_nUserThickness : m_nNaturalThickness;
    const int extent = std::max(wanted, across ? r.height() : r.width()) + 1;
    if (across)
        r.bottom = r.top + extent;
    else if (dockSide() == ovui::DockSide::Right)
        r.left = r.right - extent;
    else
        r.right = r.left + extent;
    m_pPopup->setWindowPos(ovui::InsertAfter::Top, r, ovui::SWP_NOACTIVATE);
    m_rectBar = {0, 0, r.width(), r.height()};
}

void COVIconBar::onSize(int cx, int cy) {
    DialogBar::onSize(cx, cy);
    if (!m_bRetractable) {
        m_rectBar = clientRect();
    } else {
        // Sets the length of m_rectBar even when there is no popup yet; ResizePopup returns early
        // then. Once the popup exists, ResizePopup sets the whole rectangle.
        if (m_nOrient == IconBarHorizontal)
            m_rectBar.right = m_rectBar.left + cx;
        else
            m_rectBar.bottom = m_rectBar.top + cy;
        ResizePopup();
    }
    LayoutItems(false);
}

// --- Retracting ---------------------------------------------------------------------------------

int COVIconBar::IsRetracted() const { return m_bRetractable && (!m_pPopup || !m_pPopup->isVisible()) ? 1 : 0; }

int COVIconBar::IsPoppedUp() const { return m_bRetractable && m_pPopup && m_pPopup->isVisible() ? 1 : 0; }

int COVIconBar::SetRetracted(int retract) {
    // Opens the popup (0) or closes it (1). Returns 0 if the bar isn't retractable or a window is
    // missing.
    if (!m_bRetractable || !id() || !m_pPopup || !m_pPopup->id()) return 0;
    if (!retract) {
        ResizePopup();
        // The popup is shown before the layout so that the repaint asked for there goes to the
        // popup; DrawTarget picks it only while it is visible. The capture then brings clicks
        // outside the popup to onLButtonDown, which closes it.
        m_pPopup->show(ovui::SW_SHOWNA);
        LayoutItems(false);
        setCapture();
        m_bMouseCaptured = 1;
        setFocus();
    } else {
        // The hover is cleared while the popup is still visible, since its rectangle is in the
        // popup's coordinates.
        SetHover(nullptr);
        m_pPopup->show(ovui::SW_HIDE);
        // m_bMouseCaptured is cleared before the capture is released. onCaptureChanged then sees
        // that the loss is intended and doesn't call SetRetracted again.
        const bool held = m_bMouseCaptured && capture() == this;
        m_bMouseCaptured = 0;
        if (held) releaseCapture();
        Window::invalidate(nullptr, false);
    }
    return 1;
}

void COVIconBar::onCaptureChanged(ovui::Window* newCapture) {
    // Two separate cases of losing the capture. A resize under way is abandoned without changing
    // the thickness. An open popup is closed, because without the capture it would no longer learn
    // of clicks elsewhere.
    if (m_bResizing && newCapture != this) {
        m_bResizing = 0;
        if (m_pResizeLine) m_pResizeLine->hide();
    }
    if (newCapture == this || !m_bMouseCaptured) return;
    m_bMouseCaptured = 0;
    if (IsPoppedUp()) SetRetracted(1);
}

// --- Drawing targets -------------------------------------------------------------------------------

ovui::Window* COVIconBar::DrawTarget() {
    // While the popup is visible, painting requests go to it, and their rectangles are in its
    // coordinates. This choice must agree with ToBarRect, which maps mouse points on the same
    // condition.
    if (m_pPopup && m_pPopup->id() && m_pPopup->isVisible()) return m_pPopup.get();
    return this;
}

void COVIconBar::Invalidate(int erase) {
    if (id()) DrawTarget()->invalidate(nullptr, erase != 0);
}

void COVIconBar::InvalidateRect(const Rect* rect, int erase) {
    if (id()) DrawTarget()->invalidate(rect, erase != 0);
}

void COVIconBar::UpdateWindow() {
    if (id()) DrawTarget()->updateWindow();
}

bool COVIconBar::onEraseBkgnd(ovui::Painter& painter) {
    painter.fillRect(clientRect(), m_barBkBrush);
    return true;
}

// A bar filled while it or its frame was hidden lays out when it first paints.
void COVIconBar::LayOutIfPending() {
    if (m_bLayoutPending && id() && isVisible()) LayoutItems(false);
}

void COVIconBar::onPaint(ovui::Painter& painter) {
    LayOutIfPending();
    painter.fillRect(clientRect(), m_barBkBrush);
    DoPaint(painter);
}

bool COVIconBar::ctlColor(int ctlType, ovui::ColorSpec& spec) {
    spec.bkMode = ovui::TRANSPARENT;
    if (ctlType == ovui::CTLCOLOR_DLG) spec.brush = m_barBkBrush;
    return true;
}

// --- Mouse ---------------------------------------------------------------------------------------

namespace {
// A point of the bar's client area in the coordinates of its bar rectangle (the popup's while it
// is shown).
Point ToBarRect(ovui::Window& bar, ovui::Window* popup, Point point) {
    if (popup && popup->id() && popup->isVisible()) ovui::Window::mapPoints(&bar, popup, &point, 1);
    return point;
}
}  // namespace

void COVIconBar::SetHover(COVIconBarItem* item) {
    if (item == m_pHover) return;
    COVIconBarItem* old = m_pHover;
    m_pHover = item;
    // The frame is drawn by the bar's painting; only the two items' places are painted again.
    if (old) InvalidateRect(&old->m_rectItem, 0);
    if (item) InvalidateRect(&item->m_rectItem, 0);
    // Painted at once, so the highlight keeps up with the mouse and doesn't wait for the next
    // paint.
    UpdateWindow();
}

void COVIconBar::onMouseMove(uint32_t, Point point) {
    const Point q = ToBarRect(*this, m_pPopup.get(), point);
    // During a resize only the line follows the mouse; the bar itself keeps its size until
    // EndResize, and the hover is left alone.
    if (m_bResizing) {
        m_lastMouse = q;
        Point from, to;
        ResizeLine(q, from, to);
        if (m_pResizeLine) m_pResizeLine->move(from, to);
        return;
    }
    m_lastMouse = q;
    COVIconBarItem* hover = m_pFrameMgr && m_pFrameMgr->IsFocusedWindow() ? GetItemPtrAt(q) : nullptr;
    SetHover(hover);
}

// The resize band lies on the side facing the workspace: the bottom of a horizontal bar, the right
// side of a vertical one, or the left side when the frame runs right to left.
bool COVIconBar::IsOnResizeEdge(Point point) const {
    if (!m_bResizeEdge) return false;
    const Rect& r = m_rectBar;
    if (m_nOrient == IconBarHorizontal) return point.y >= r.bottom - kResizeBand && point.y < r.bottom;
    if (RightToLeft()) return point.x >= r.left && point.x < r.left + kResizeBand;
    return point.x >= r.right - kResizeBand && point.x < r.right;
}

bool COVIconBar::onSetCursor(ovui::Window* over, uint32_t hitTest, uint32_t message) {
    Point point = screenToClient(ovui::system().cursorPos());
    point = ToBarRect(*this, m_pPopup.get(), point);
    if (m_bResizing || IsOnResizeEdge(point)) {
        ovui::system().setCursor(m_nOrient == IconBarHorizontal ? ovui::Cursor::SizeNS : ovui::Cursor::SizeWE);
        return true;
    }
    return DialogBar::onSetCursor(over, hitTest, message);
}

// Changes m_nFirstItem and nothing else, as StepForward does too. The callers lay out afterwards,
// which also brings m_bCanScrollBack and m_bMoreItems up to date for the next step.
void COVIconBar::StepBack() {
    const int exposed = ExposedCount();
    m_nFirstItem = std::min(m_nFirstItem, exposed - 1);
    do {
        --m_nFirstItem;
    } while (m_nFirstItem > 0 && !m_items[size_t(m_nFirstItem)]->IsExposed());
    m_nFirstItem = std::max(0, m_nFirstItem);
}

// False means that the first item was left as it was; the callers then skip the layout, and the
// timer stops.
bool COVIconBar::StepForward() {
    const int exposed = ExposedCount();
    if (m_nFirstItem + 1 >= exposed) return false;
    do {
        ++m_nFirstItem;
    } while (m_nFirstItem < GetCount() && !m_items[size_t(m_nFirstItem)]->IsExposed() && m_nFirstItem + 1 < exposed);
    return true;
}

// Direction 1 scrolls back and 2 forward. The first interval is kScrollFirstDelay; the first tick
// sets the same timer again with kScrollRepeat for the rest.
void COVIconBar::StartAutoScroll(int direction) {
    m_nScrollDirection = direction;
    m_bFirstTick = 1;
    m_nScrollTimer = setTimer(kScrollTimer, kScrollFirstDelay);
}

void COVIconBar::StopAutoScroll() {
    if (m_nScrollTimer && id()) killTimer(m_nScrollTimer);
    m_nScrollTimer = 0;
    m_nScrollDirection = 0;
}

void COVIconBar::onTimer(uintptr_t timer) {
    if (timer != kScrollTimer) return DialogBar::onTimer(timer);
    if (m_bFirstTick) {
        m_bFirstTick = 0;
        m_nScrollTimer = setTimer(kScrollTimer, kScrollRepeat);
    }
    bool stepped = false;
    // The conditions are tested at each tick because the layout after the previous one may have
    // reached an end of the list. When no step is possible, the timer stops itself even if the
    // button is still down.
    if (m_nScrollDirection == 1 && m_bCanScrollBack && m_nFirstItem > 0) {
        StepBack();
        stepped = true;
    } else if (m_nScrollDirection == 2 && m_bMoreItems && StepForward()) {
        stepped = true;
    }
    if (!stepped) {
        StopAutoScroll();
        return;
    }
    LayoutItems(false);
}

void COVIconBar::onLButtonDown(uint32_t, Point point) {
    const Point q = ToBarRect(*this, m_pPopup.get(), point);
    m_lastMouse = q;
    // 1.
    StopAutoScroll();
    // 2.
    if (IsRetracted()) {
        SetRetracted(0);
        return;
    }
    if (IsPoppedUp() && (m_rectRetract.contains(q) || !m_rectBar.contains(q))) {
        SetRetracted(1);
        return;
    }
    // 3.
    if (COVIconBarItem* item = GetItemPtrAt(q)) {
        ActivateItem(item->m_nIndex);
        return;
    }
    // 4.
    if (m_bCanScrollBack && m_rectBack.contains(q)) {
        if (m_nFirstItem == 0) return;
        StepBack();
        LayoutItems(false);
        if (m_nFirstItem > 0) StartAutoScroll(1);
        return;
    }
    // 5.
    if (m_bMoreItems && m_rectForward.contains(q)) {
        if (StepForward()) {
            LayoutItems(false);
            if (m_nFirstItem + 1 < ExposedCount()) StartAutoScroll(2);
        }
        return;
    }
    // 6.
    if (IsOnResizeEdge(m_lastMouse)) {
        m_bResizing = 1;
        setCapture();
        ovui::Window* main = OVFrameMainWindow();
        if (!main) main = parent();
        m_pResizeLine = std::make_unique<ovui::FeedbackLine>(main);
        Point from, to;
        ResizeLine(q, from, to);
        m_pResizeLine->show(from, to, kResizeBand, kResizeLineColor);
    }
}

void COVIconBar::onLButtonDblClk(uint32_t, Point point) {
    // The second press of a quick pair arrives here and not in onLButtonDown. On an arrow it
    // counts as one more step, without repeating. On an item it does nothing, as the first press
    // has already activated it.
    const Point q = ToBarRect(*this, m_pPopup.get(), point);
    StopAutoScroll();
    if (IsPoppedUp() && !m_rectBar.contains(q)) {
        SetRetracted(1);
        return;
    }
    if (GetItemPtrAt(q)) return;
    if (m_bCanScrollBack && m_rectBack.contains(q)) {
        if (m_nFirstItem == 0) return;
        StepBack();
        LayoutItems(false);
        return;
    }
    if (m_bMoreItems && m_rectForward.contains(q)) {
        if (StepForward()) LayoutItems(false);
        return;
    }
    ovui::Prompt::instance().beep(ovui::MB_ICONEXCLAMATION);
}

void COVIconBar::onLButtonUp(uint32_t, Point point) {
    StopAutoScroll();
    if (m_bResizing) EndResize(ToBarRect(*this, m_pPopup.get(), point));
}

void COVIconBar::ResizeLine(Point mouse, Point& from, Point& to) const {
    // Gives the ends of the resize line in the main window's client coordinates, or leaves both
    // points unchanged if there is no window to measure against. It measures from the popup when
    // that is visible, else from the bar.
    ovui::Window* main = m_pFrameMgr ? m_pFrameMgr->GetMainWnd() : nullptr;
    if (!main) main = parent();
    if (!main) return;
    const Rect client = main->clientRect();
    const ovui::Window* surface = m_pPopup && m_pPopup->id() && m_pPopup->isVisible()
                                      ? static_cast<const ovui::Window*>(m_pPopup.get())
                                      : static_cast<const ovui::Window*>(this);
    const Rect bar = main->screenToClient(surface->windowRect());
    if (m_nOrient == IconBarHorizontal) {
        int y = bar.top + mouse.y;
        y = std::min({y, bar.top + client.height() * 15 / 100, client.bottom});
        y = std::max(y, bar.top + GetMinHeight());
        from = {bar.left + 1, y};
        to = {bar.right - 1, y};
    } else {
        int x = bar.left + mouse.x;
        if (RightToLeft()) {
            x = std::max({x, bar.right - client.width() * 25 / 100, client.left});
            x = std::min(x, bar.right - GetMinWidth());
        } else {
            // A bar may take up to a quarter of the main window's width. With a client 1000 wide
            // and the bar at 0, a mouse at 400 gives 250. The minimum is applied last and so wins:
            // with a minimum of 57, a mouse at 10 gives 57, and so does a client only 100 wide.
            x = std::min({x, bar.left + client.width() * 25 / 100, client.right});
            x = std::max(x, bar.left + GetMinWidth());
        }
        from = {x, bar.top + 1};
        to = {x, bar.bottom - 1};
    }
}

void COVIconBar::EndResize(Point mouse) {
    if (m_pResizeLine) m_pResizeLine->hide();
    m_pResizeLine.reset();
    // The flag is cleared before the capture is released, so onCaptureChanged doesn't take this
    // for an abandoned resize.
    m_bResizing = 0;
    if (capture() == this) releaseCapture();
    ovui::Window* frame = parent();
    const Rect client = frame ? frame->clientRect() : Rect{};
    int thickness = 0;
    if (m_nOrient == IconBarHorizontal) {
        thickness = std::min(mouse.y, client.height() * 15 / 100);
        thickness = std::max(thickness, GetMinHeight());
    } else {
        // Right to left, the thickness counts from the right edge: in a bar 200 wide, a mouse at
        // 50 means 150, and one at -30, outside the bar, means 230. The limits are the same
        // fractions as in ResizeLine, here as a size and not a position.
        thickness = RightToLeft() ? m_rectBar.width() - mouse.x : mouse.x;
        thickness = std::min(thickness, client.width() * 25 / 100);
        thickness = std::max(thickness, GetMinWidth());
    }
    m_nUserThickness = thickness;
    if (m_bRetractable) ResizePopup();
    RecalcDockingLayout();
}

// --- Activation ----------------------------------------------------------------------------------

int COVIconBar::ActivateItem(int index) {
    if (index < 0 || index >= GetCount()) return 0;
    COVIconBarItem* item = m_items[size_t(index)].get();
    ovui::WaitCursor wait;
    // The popup is closed before navigating, and the main window is painted straight away so that
    // the area it covered doesn't stay blank or stale while the view is built. A click on a
    // category leaves the popup open, so that its children can be chosen.
    if (IsPoppedUp() && item->m_nType != COVIconBarItem::Category) {
        SetRetracted(1);
        if (ovui::Window* main = OVFrameMainWindow()) {
            main->invalidate();
            main->updateWindow();
        }
    }
    switch (item->m_nType) {
    // A screen is found by the item's caption, a view by its object name. The result of
    // GotoPageTab is passed on, while a view returns 1 as soon as the build has been requested.
    // Neither marks the item as active here.
    case COVIconBarItem::Screen: return m_pFrameMgr ? m_pFrameMgr->GotoPageTab(item->m_strCaption.c_str()) : 0;
    case COVIconBarItem::View:
        if (m_pFrameMgr) m_pFrameMgr->BuildViewAsync(item->m_strObject.c_str(), BUILDSCREEN_SAME_SCREEN, nullptr, nullptr);
        return 1;
    default:
        ToggleCategory(item);
        return 1;
    }
}

// --- Idle, context menu, help ------------------------------------------------------------------------

void COVIconBar::OnIdle() { sendMessage(COVFrameMgr::kMsgIdle, 0, 0); }

intptr_t COVIconBar::onMessage(const ovui::Message& msg) {
    if (msg.message != COVFrameMgr::kMsgIdle) return DialogBar::onMessage(msg);
    // No mouse move arrives once the cursor has left the bar, so idle time is used to remove a
    // highlight left behind. It only clears; setting a hover is left to onMouseMove.
    if (m_pHover) {
        Point point = screenToClient(ovui::system().cursorPos());
        point = ToBarRect(*this, m_pPopup.get(), point);
        if (GetItemPtrAt(point) != m_pHover) SetHover(nullptr);
    }
    return 0;
}

void COVIconBar::onContextMenu(ovui::Window*, Point screenPoint) {
    // The point is turned into bar coordinates for the hit test alone; the menu is opened at the
    // original screen point. An item without entries gets no menu and no sound, while a menu that
    // can't be made gives a beep.
    Point point = ToBarRect(*this, m_pPopup.get(), screenToClient(screenPoint));
    COVIconBarItem* item = GetItemPtrAt(point);
    if (!item || item->m_menu.empty()) return;
    std::shared_ptr<ovui::Menu> menu = ovui::Menu::createPopupMenu();
    if (!menu) {
        ovui::Prompt::instance().beep(ovui::MB_ICONEXCLAMATION);
        return;
    }
    for (const auto& entry : item->m_menu) menu->appendMenu(ovui::MF_STRING, entry->m_nCommandId, entry->m_strCaption);
    ovui::MenuService::track(menu, screenPoint, OVFrameMainWindow(), ovui::TPM_RIGHTBUTTON);
}

uint32_t COVIconBar::onHelpHitTest(Point point) {
    // An item with help id 0 is treated like a place without an item, and both give kNoItemHelp.
    COVIconBarItem* item = GetItemPtrAt(ToBarRect(*this, m_pPopup.get(), point));
    return item && item->m_nHelpId ? item->m_nHelpId : kNoItemHelp;
}
