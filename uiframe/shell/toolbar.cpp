// The toolbar's list of toolbars, its buttons and their pictures, its settings and its layout.
// Painting is toolbar_paint.cpp; the mouse, the idle pass, customising, tips and the command
// states are toolbar_input.cpp.
#include "uiframe/shell/toolbar.h"

#include <algorithm>

#include "common/local_strings.h"
#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "platform/ui/feedback_line.h"
#include "platform/ui/font.h"
#include "platform/ui/system.h"
#include "platform/ui/tool_tip.h"
#include "uiframe/controls/dib.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"

using ovui::Point;
using ovui::Rect;

namespace {

constexpr const char* kToolBarText = "(tool bar)";

// Built on first use, so a bar constructed during static initialisation finds the list ready. The
// pointers are not owned: the constructor adds a bar, the destructor takes it out.
std::vector<COVToolBar*>& Toolbars() {
    static std::vector<COVToolBar*> toolbars;
    return toolbars;
}


// Needs the caption width LayoutBar has measured. With a 16-pixel picture and a 40-pixel caption:
// picture alone 16 + 6 = 22, caption alone 40 + 10 = 50, both 16 + 50 + 5 = 71.
int ButtonWidth(const COVToolBarBtn& b) {
    if (b.IsSeparator()) return 4;
    const bool caption = !b.m_strCaption.empty(), image = b.HasImage();
    return b.m_nImageWidth + (caption ? b.m_nCaptionWidth + 10 : 6) + (caption && image ? 5 : 0);
}

}  // namespace

// Defined here, where dib.h is included: the header only declares COVDIB, and the unique_ptr
// members need the complete type to delete it.
COVToolBarBtn::COVToolBarBtn() = default;
COVToolBarBtn::~COVToolBarBtn() = default;

// --- The list of toolbars ------------------------------------------------------------------------

COVToolBar::COVToolBar(const char* name, COVFrameMgr* frameMgr)
    : m_strName(name ? name : ""), m_strDisplayName(m_strName), m_pFrameMgr(frameMgr),
      m_pFont(&ovui::System::menuFont()) {
    // Listed before it has a window, so a search that uses the window must test id() first.
    Toolbars().push_back(this);
}

COVToolBar::~COVToolBar() {
    // Off the list first, so no search finds a bar that is being taken down. The window goes
    // before the drag line because onDestroy still hides that line.
    std::erase(Toolbars(), this);
    if (id()) destroy();
    m_pDragLine.reset();
    m_pToolTip.reset();
}

// One position serves all callers: finish one enumeration before starting another, and add or
// delete no toolbar in between, since a removal shifts the later entries.
int COVToolBar::EnumToolbars(int first, COVToolBar*& toolbar) {
    static size_t position = 0;
    if (first) position = 0;
    const std::vector<COVToolBar*>& all = Toolbars();
    toolbar = position < all.size() ? all[position++] : nullptr;
    return toolbar ? 1 : 0;
}

int COVToolBar::GetToolbarAt(Point screen, COVToolBar*& toolbar) {
    toolbar = nullptr;
    for (COVToolBar* bar : Toolbars()) {
        if (bar->id() && bar->windowRect().contains(screen)) {
            toolbar = bar;
            return 1;
        }
    }
    return 0;
}

// Compares addresses only and never looks into window, so a caller can ask about a window whose
// type it does not know.
int COVToolBar::GetToolbarFor(const ovui::Window* window, COVToolBar*& toolbar) {
    toolbar = nullptr;
    for (COVToolBar* bar : Toolbars()) {
        if (window && bar == window) {
            toolbar = bar;
            return 1;
        }
    }
    return 0;
}

// Searches the fixed name, not the display name. Duplicates are not refused at construction; the
// oldest bar wins.
int COVToolBar::GetToolbarName(const char* name, COVToolBar*& toolbar) {
    toolbar = nullptr;
    if (!name || !*name) return 0;
    for (COVToolBar* bar : Toolbars()) {
        if (ov::EqualsNoCase(bar->m_strName, name)) {
            toolbar = bar;
            return 1;
        }
    }
    return 0;
}

// --- Window and settings -------------------------------------------------------------------------

bool COVToolBar::Create(ovui::Window* parentFrame, uint32_t id) {
    if (!create(parentFrame, kTemplate, ovui::DockSide::Top, id)) return false;
    // The dialog bar gives its window the template's font once it is made: the bar's own again.
    setFont(m_pFont, false);
    return true;
}

// Turns the -1 convention of the virtual OnCreate, which subclasses override, into the bool the
// window class expects.
bool COVToolBar::onCreate() { return OnCreate() != -1; }

// The base goes first because the grip needs a client area to measure. The tips are set up before
// LayoutAll, which updates them.
int COVToolBar::OnCreate() {
    if (!DialogBar::onCreate()) return -1;
    setText(kToolBarText);
    setFont(m_pFont, false);
    if (m_nGripPercent >= 1) ComputeGripX();
    if (m_pFrameMgr) m_pFrameMgr->RegisterForIdle(this);
    SetupToolTips();
    LayoutAll(0);
    return 0;
}

void COVToolBar::onDestroy() {
    // The frame manager may be gone already (it goes before the main window's children); the idle
    // pass drops a window that is gone by itself.
    if (m_pDragLine) m_pDragLine->hide();
    // No drag or tracking state may outlive the window it belonged to.
    m_bCapture = m_bGripDrag = m_bTracking = 0;
    DialogBar::onDestroy();
}

void COVToolBar::SetDisplayName(const char* name) { m_strDisplayName = name && *name ? name : m_strName; }

std::string COVToolBar::LocalText(uint16_t id) {
    return g_pLocalStringManager ? g_pLocalStringManager->GetLocalString(id) : std::string();
}

int COVToolBar::RightToLeft() const { return m_pFrameMgr ? m_pFrameMgr->m_bRightToLeft : 0; }

// Applying it twice gives the rectangle back; LayoutButtons relies on that to return to
// left-to-right coordinates. In a client area 0 to 200, 1 to 51 becomes 149 to 199.
Rect COVToolBar::Mirrored(const Rect& rect) const {
    return RightToLeft() ? OVMirrorRect(rect, clientRect()) : rect;
}

int COVToolBar::TextHeight() const { return BarFont().textExtent("Ay").cy; }

// Only the pointer is kept, so the font must live until the bar is gone or gets another. Null
// selects the system menu font, which keeps BarFont's dereference valid.
void COVToolBar::SetFont(const ovui::Font* font) {
    m_pFont = font ? font : &ovui::System::menuFont();
    if (id()) setFont(m_pFont, true);
    LayoutAll(0);
}

// Stored only; it takes effect when calcFixedLayout is next asked. 0 or less leaves the height to
// the base class.
void COVToolBar::SetHeight(int height) { m_nHeight = height; }
void COVToolBar::SetShowToolTips(int show) { m_bShowToolTips = show; }
void COVToolBar::SetShowKBAccel(int show) { m_bShowKBAccel = show; }

int COVToolBar::SetZoomFactor(int factor) {
    if (factor < 1 || factor > kMaxZoom) return 0;
    if (factor == m_nZoom) return 1;
    m_nZoom = factor;
    // Each picture is made again from the repository, not scaled from the present one, so going
    // from zoom 2 to 3 gives three times the original size, not six.
    for (auto& button : m_buttons)
        if (!button->m_strBitmap.empty()) MakeImages(*button);
    LayoutAll(0);
    return 1;
}

int COVToolBar::SetTileBitmap(unsigned resourceId) {
    // The old tile goes before the new one is tried, so a failed load leaves the bar without a
    // tile.
    m_pTile.reset();
    if (resourceId != 0) {
        auto tile = std::make_unique<COVDIB>();
        if (!tile->Load(resourceId)) return 0;
        m_pTile = std::move(tile);
    }
    if (id()) invalidate();
    return 1;
}

// A bare literal 0 matches both overloads equally and does not compile; pass 0u or a typed null
// pointer.
int COVToolBar::SetTileBitmap(COVBitmapDef* def) {
    m_pTile = def ? OVBarImage(m_pFrameMgr, def) : nullptr;
    if (id()) invalidate();
    return 1;
}

// --- Buttons ---------------------------------------------------------------------------------------

int COVToolBar::MakeImages(COVToolBarBtn& button) {
    // Everything is cleared first and set only at the end, so after any failure the button has no
    // picture and zero sizes, never a mixture.
    button.m_pImage.reset();
    button.m_pBnWImage.reset();
    button.m_pGrayImage.reset();
    button.m_nImageWidth = button.m_nImageHeight = 0;
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    if (!model) return 0;
    COVBitmapDef* def = nullptr;
    // A command without a picture is the caller's failure, not an error of the model's.
    model->LockErrorMsg();
    model->GetBitmapDef(kIconCategory, button.m_strBitmap, def);
    model->UnLockErrorMsg();
    std::unique_ptr<COVDIB> image = OVBarImage(m_pFrameMgr, def);
    // Zoomed before the copies are taken, so all three pictures have the same size.
    if (!image || (m_nZoom > 1 && !image->ZoomBitmap(m_nZoom))) return 0;
    auto bnw = std::make_unique<COVDIB>(*image);
    auto gray = std::make_unique<COVDIB>(*image);
    if (!bnw->ConvertToBnW(kPictureTransparent) || !gray->ConvertToGray(kPictureTransparent)) return 0;
    button.m_nImageWidth = image->GetWidth();
    button.m_nImageHeight = image->GetHeight();
    button.m_pImage = std::move(image);
    button.m_pBnWImage = std::move(bnw);
    button.m_pGrayImage = std::move(gray);
    return 1;
}

// Null strings count as empty. A named bitmap that cannot be made fails the button even if it has
// a caption. The index stays 0 until Insert renumbers.
std::unique_ptr<COVToolBarBtn> COVToolBar::MakeButton(const char* command, uint32_t id, const char* bitmap,
                                                      const char* caption, const char* toolTip, const char* shortcut,
                                                      uint32_t helpId) {
    auto button = std::make_unique<COVToolBarBtn>();
    button->m_pToolBar = this;
    button->m_strCommand = command ? command : "";
    button->m_nID = id;
    button->m_strBitmap = bitmap ? bitmap : "";
    button->m_strCaption = caption ? caption : "";
    button->m_strToolTip = toolTip ? toolTip : "";
    button->m_strShortcut = shortcut ? shortcut : "";
    button->m_nHelpID = helpId;
    if (button->m_strBitmap.empty() && button->m_strCaption.empty()) return nullptr;
    if (!button->m_strBitmap.empty() && !MakeImages(*button)) return nullptr;
    return button;
}

// Needed after an insertion or removal in the middle: RemoveButtonId trusts m_nIndex to find the
// button in the vector.
void COVToolBar::Renumber() {
    for (size_t i = 0; i < m_buttons.size(); ++i) m_buttons[i]->m_nIndex = int(i);
}

// index must lie within 0 to count, where count appends. The raw pointer stays good after the move
// because the vector holds pointers, not buttons. CreatedButton runs once the index is right and
// before the layout.
void COVToolBar::Insert(int index, std::unique_ptr<COVToolBarBtn> button) {
    COVToolBarBtn* made = button.get();
    m_buttons.insert(m_buttons.begin() + index, std::move(button));
    Renumber();
    CreatedButton(made);
    LayoutAll(0);
}

int COVToolBar::AddButton(const char* command, uint32_t id, const char* bitmap, const char* caption,
                          const char* toolTip, const char* shortcut, uint32_t helpId) {
    std::unique_ptr<COVToolBarBtn> button = MakeButton(command, id, bitmap, caption, toolTip, shortcut, helpId);
    if (!button) return 0;
    Insert(GetButtonCount(), std::move(button));
    return 1;
}

int COVToolBar::InsertButton(int index, const char* command, uint32_t id, const char* bitmap, const char* caption,
                             const char* toolTip, const char* shortcut, uint32_t helpId) {
    if (index < 0 || index >= GetButtonCount()) return AddButton(command, id, bitmap, caption, toolTip, shortcut, helpId);
    std::unique_ptr<COVToolBarBtn> button = MakeButton(command, id, bitmap, caption, toolTip, shortcut, helpId);
    if (!button) return 0;
    Insert(index, std::move(button));
    return 1;
}

// Appends directly, so CreatedButton is not called; InsertSeparator with an index inside the list
// goes through Insert, which does call it.
int COVToolBar::AddSeparator() {
    auto separator = std::make_unique<COVToolBarBtn>();
    separator->m_pToolBar = this;
    separator->m_bSeparator = 1;
    separator->m_nIndex = GetButtonCount();
    m_buttons.push_back(std::move(separator));
    LayoutAll(0);
    return 1;
}

int COVToolBar::InsertSeparator(int index) {
    if (index < 0 || index >= GetButtonCount()) return AddSeparator();
    auto separator = std::make_unique<COVToolBarBtn>();
    separator->m_pToolBar = this;
    separator->m_bSeparator = 1;
    Insert(index, std::move(separator));
    return 1;
}

// index must be valid. DeletingButton sees the button still alive and in the list, and the hot
// pointer is cleared before the erase frees it. Renumbering and layout are left to the caller.
void COVToolBar::Remove(size_t index) {
    COVToolBarBtn* button = m_buttons[index].get();
    DeletingButton(button);
    if (m_pHotBtn == button) m_pHotBtn = nullptr;
    m_buttons.erase(m_buttons.begin() + std::ptrdiff_t(index));
}

void COVToolBar::RemoveButton(int index) {
    if (index >= 0 && index < GetButtonCount()) Remove(size_t(index));
    Renumber();
    LayoutAll(0);
}

// An unknown id becomes -1, which RemoveButton takes as nothing to remove.
void COVToolBar::RemoveButtonId(uint32_t id) {
    const COVToolBarBtn* button = GetButtonMenu(id);
    RemoveButton(button ? button->m_nIndex : -1);
}

// Taken from the end, so the indexes of the buttons still there stay right without Renumber while
// DeletingButton runs for each.
void COVToolBar::ClearButtons() {
    while (!m_buttons.empty()) Remove(m_buttons.size() - 1);
    m_pHotBtn = nullptr;
    m_nDropIndex = -1;
    m_rectDropMarker = {};
}

int COVToolBar::GetButtonCount() const { return int(m_buttons.size()); }

COVToolBarBtn* COVToolBar::GetButton(int index) const {
    return index < 0 || index >= GetButtonCount() ? nullptr : m_buttons[size_t(index)].get();
}

// Uses the rectangles of the last layout; the 3-pixel gaps between buttons belong to none.
COVToolBarBtn* COVToolBar::GetButtonAt(Point point) const {
    for (const auto& button : m_buttons)
        if (!button->m_bHidden && button->m_rect.contains(point)) return button.get();
    return nullptr;
}

COVToolBarBtn* COVToolBar::GetButtonMenu(uint32_t id) const {
    // Separators carry id 0, so without this test a search for 0 would return the first of them.
    if (id == 0) return nullptr;
    for (const auto& button : m_buttons)
        if (button->m_nID == id) return button.get();
    return nullptr;
}

// An empty hook. An override of DeletingButton, by contrast, must call the base, which removes the
// button's tip.
void COVToolBar::CreatedButton(COVToolBarBtn*) {}

void COVToolBar::DeletingButton(COVToolBarBtn* button) {
    if (m_pToolTip && button && button->m_nID) m_pToolTip->delTool(button->m_nID);
}

void COVToolBar::DoUpdateButton(COVToolBarBtn*) {}

// --- Layout ----------------------------------------------------------------------------------------

void COVToolBar::LayoutAll(int force) {
    // Buttons are added before the window exists; OnCreate asks for the layout they miss here.
    if (!id()) return;
    if (!force && !isVisible()) {
        // Laid out when it shows (the command-update pass catches it).
        m_bLayoutPending = 1;
        return;
    }
    m_bLayoutPending = 0;
    // This order matters: LayoutBar measures the captions and sets m_rectButtons, and
    // LayoutButtons uses both.
    LayoutBar();
    LayoutButtons();
    UpdateToolTips();
    invalidate();
}

// At 60 percent of an 800-pixel client area the grip lands at 480, before AdjustGripX limits it.
void COVToolBar::ComputeGripX() {
    m_nGripX = clientRect().width() * m_nGripPercent / 100;
    AdjustGripX(m_nGripX);
}

// In a client area 0 to 800 the range is 13 to 789, or 11 to 787 right to left, so 795 becomes
// 789. When the area is too narrow for both limits, the low one wins: at width 20, low 13 beats
// high 9.
void COVToolBar::AdjustGripX(int& x) {
    const Rect client = clientRect();
    const int low = client.left + (RightToLeft() ? 11 : 13), high = client.right - (RightToLeft() ? 13 : 11);
    x = std::max(low, std::min(x, high));
}

// The rules are written left to right; in right-to-left layout every rectangle is mirrored inside
// the client area, and the grip's x is its leading (right) edge.
void COVToolBar::LayoutBar() {
    const Rect client = clientRect();
    const Rect bar{1, 2, client.right - 4, client.bottom};
    // Before the grip is placed: AdjustGripX keeps it inside this bar.
    m_rectBar = Mirrored(bar);
    const int t = TextHeight();
    // Centred in the bar: for a bar from 2 to 26 and text 13 high, (24 - 13) / 2 = 5 puts the top
    // at 7. Text taller than the bar starts at its top instead of above it.
    m_nTextTop = std::max(bar.top, bar.top + (bar.height() - t) / 2);
    m_nTextBottom = m_nTextTop + t;
    m_nTotalWidth = m_nMaxHeight = 0;
    for (auto& button : m_buttons) {
        COVToolBarBtn& b = *button;
        b.m_nCaptionWidth = b.m_nCaptionHeight = 0;
        if (!b.m_strCaption.empty()) {
            // Only the bar named "menu" treats & as a mnemonic mark; elsewhere it is measured as
            // an ordinary character.
            const uint32_t prefix = ov::EqualsNoCase(m_strName, "menu") ? 0 : ovui::DT_NOPREFIX;
            const Rect measured = BarFont().calcRect(b.m_strCaption, 32767, ovui::DT_SINGLELINE | prefix);
            b.m_nCaptionWidth = measured.width();
            b.m_nCaptionHeight = measured.height();
        }
        // Each button counts with the 3-pixel gap after it: widths 22 and 71 give 25 + 74 = 99.
        m_nTotalWidth += ButtonWidth(b) + 3;
        m_nMaxHeight = std::max({m_nMaxHeight, b.m_nImageHeight + 4, b.m_nCaptionHeight + 4});
    }
    // The gripper takes 1 to 7 and the buttons start at 13; with a total of 99 their area ends at
    // 112, unless the grip or the client edge cuts it short.
    const Rect gripper{bar.left, bar.top + 2, bar.left + 6, bar.bottom - 2};
    Rect area{gripper.right + 6, bar.top, gripper.right + 6 + m_nTotalWidth, bar.bottom};
    Rect grip;
    if (m_nGripPercent < 1) {
        area.right = std::min(area.right, client.right);
    } else {
        // m_nGripX is a real client x; this turns it into the left-to-right x the rules use, so in
        // 0 to 800 right to left, 320 reads as 480. The -1 set by onSize falls outside the bar
        // either way and makes ComputeGripX place the grip again.
        const auto logical = [&] { return RightToLeft() ? client.left + client.right - m_nGripX : m_nGripX; };
        if (!(logical() > bar.left && logical() < bar.right - 6)) ComputeGripX();
        // Read again, since ComputeGripX may just have changed it. At 480 the buttons end by 474
        // and the grip takes 480 to 486.
        const int x = logical();
        area.right = std::min(area.right, x - 6);
        grip = {x, bar.top + 2, x + 6, bar.bottom - 2};
    }
    m_rectGripper = Mirrored(gripper);
    m_rectButtons = Mirrored(area);
    m_rectGrip = Mirrored(grip);
}

void COVToolBar::LayoutButtons() {
    m_bTruncated = 0;
    const Rect area = Mirrored(m_rectButtons);
    int x = area.left + 1;
    for (auto& button : m_buttons) {
        COVToolBarBtn& b = *button;
        const int width = ButtonWidth(b);
        const Rect r{x, area.top + 1, x + width, area.bottom - 1};
        // x moves on past a button that does not fit, so those after it are hidden too and the
        // hidden ones form the tail of the bar.
        x += width + 3;
        // A picture alone is centred; beside a caption it sits 5 pixels in from the right edge, so
        // in a button from 39 to 110 a 16-pixel picture starts at 89.
        const int imageX = b.m_strCaption.empty() ? r.left + (width - b.m_nImageWidth) / 2 : r.right - b.m_nImageWidth - 5;
        const int imageY = r.top + (r.height() - b.m_nImageHeight) / 2;
        b.m_rect = Mirrored(r);
        // The picture's full width is mirrored, not just its x, because the mirrored left edge
        // comes from the original right edge.
        b.m_ptImage = {Mirrored({imageX, imageY, imageX + b.m_nImageWidth, imageY + 1}).left, imageY};
        b.m_bHidden = r.left < area.left || r.right > area.right;
        if (b.m_bHidden) m_bTruncated = 1;
    }
    invalidate(nullptr, false);
}

// Does not depend on a layout. Text 13 high and a 16-pixel picture give max(14, 20) + 2 = 22.
int COVToolBar::GetMinHeight() {
    if (!id()) return 16;
    int height = TextHeight() + 1;
    for (const auto& button : m_buttons)
        if (!button->IsSeparator()) height = std::max(height, button->m_nImageHeight + 4);
    return height + 2;
}

ovui::Size COVToolBar::calcFixedLayout(bool stretch, bool horizontal) {
    ovui::Size size = DialogBar::calcFixedLayout(stretch, horizontal);
    // The minimum beats a height from SetHeight: 18 asked with a minimum of 22 gives 22.
    size.cy = std::max(GetMinHeight(), m_nHeight > 0 ? m_nHeight : size.cy);
    if (id() && isVisible()) invalidate();
    return size;
}

void COVToolBar::onSize(int cx, int cy) {
    DialogBar::onSize(cx, cy);
    // The layout places the grip again from its percentage, in the bar of the new size.
    m_nGripX = -1;
    LayoutAll(0);
}
