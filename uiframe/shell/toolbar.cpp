#include "uiframe/shell/toolbar.h"

#include <algorithm>

#include "common/udf_app.h"
#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/painter.h"
#include "platform/ui/resources.h"
#include "uiframe/dialogs/dib.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"

COVToolBarBtn::COVToolBarBtn() = default;
COVToolBarBtn::~COVToolBarBtn() = default;

COVToolBar::COVToolBar(const char* name, COVFrameMgr* frameMgr)
    : m_strName(name ? name : ""), m_strDisplayName(m_strName), m_pFrameMgr(frameMgr) {}

COVToolBar::~COVToolBar() = default;

bool COVToolBar::CreateBar(ovui::Window* frame, uint32_t id) {
    return create(frame, kTemplate, ovui::DockSide::Top, id);
}

COVToolBarBtn* COVToolBar::MakeButton(const char* command, uint32_t id, const char* bitmap, const char* caption,
                                      const char* toolTip, const char* text, uint32_t flags) {
    auto button = std::make_unique<COVToolBarBtn>();
    button->m_strCommand = command ? command : "";
    button->m_nID = id;
    button->m_strBitmap = bitmap ? bitmap : "";
    button->m_strCaption = caption ? caption : "";
    button->m_strToolTip = toolTip ? toolTip : "";
    button->m_strText = text ? text : "";
    button->m_nFlags = flags;
    return button.release();
}

int COVToolBar::AddButton(const char* command, uint32_t id, const char* bitmap, const char* caption,
                          const char* toolTip, const char* text, uint32_t flags) {
    return InsertButton(GetButtonCount(), command, id, bitmap, caption, toolTip, text, flags);
}

int COVToolBar::InsertButton(int index, const char* command, uint32_t id, const char* bitmap, const char* caption,
                             const char* toolTip, const char* text, uint32_t flags) {
    const bool hasBitmap = bitmap && *bitmap, hasCaption = caption && *caption;
    if (id == 0 || (!hasBitmap && !hasCaption)) return 0;
    std::unique_ptr<COVToolBarBtn> button(MakeButton(command, id, bitmap, caption, toolTip, text, flags));
    LoadPicture(*button);
    Insert(index, std::move(button));
    return 1;
}

int COVToolBar::AddSeparator() { return InsertSeparator(GetButtonCount()); }

int COVToolBar::InsertSeparator(int index) {
    Insert(index, std::unique_ptr<COVToolBarBtn>(MakeButton("", 0, "", "", "", "", 0)));
    return 1;
}

void COVToolBar::Insert(int index, std::unique_ptr<COVToolBarBtn> button) {
    button->m_pToolBar = this;
    if (index < 0 || index > GetButtonCount()) index = GetButtonCount();
    m_buttons.insert(m_buttons.begin() + index, std::move(button));
    for (int i = 0; i < GetButtonCount(); ++i) m_buttons[size_t(i)]->m_nIndex = i;
    LayoutAll(0);
}

int COVToolBar::RemoveButton(int index) {
    if (index < 0 || index >= GetButtonCount()) return 0;
    m_buttons.erase(m_buttons.begin() + index);
    for (int i = 0; i < GetButtonCount(); ++i) m_buttons[size_t(i)]->m_nIndex = i;
    m_nPressed = -1;
    LayoutAll(0);
    return 1;
}

void COVToolBar::ClearButtons() {
    m_buttons.clear();
    m_nPressed = -1;
    LayoutAll(0);
}

COVToolBarBtn* COVToolBar::GetButton(int index) const {
    return index < 0 || index >= GetButtonCount() ? nullptr : m_buttons[size_t(index)].get();
}

void COVToolBar::LoadPicture(COVToolBarBtn& button) {
    button.m_pPicture.reset();
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    if (!model || button.m_strBitmap.empty()) return;
    // A command without a picture is no error of the model's.
    model->LockErrorMsg();
    COVBitmapCategoryDef* category = nullptr;
    COVBitmapDef* def = nullptr;
    void* data = nullptr;
    int size = 0;
    auto dib = std::make_unique<COVDIB>();
    const bool loaded = model->GetBitmapCategoryDef(kIconCategory, category) == 0 && category &&
                        category->GetBitmapDef(button.m_strBitmap, def) && model->GetBitmapData(def, data, size) &&
                        dib->Load(data, size) && (m_nZoom == 1 || dib->ZoomBitmap(m_nZoom));
    model->UnLockErrorMsg();
    if (loaded) button.m_pPicture = std::move(dib);
}

int COVToolBar::SetZoomFactor(int factor) {
    if (factor < 1 || factor > 10) return 0;
    m_nZoom = factor;
    for (auto& button : m_buttons)
        if (!button->IsSeparator()) LoadPicture(*button);
    LayoutAll(0);
    return 1;
}

ovui::Size COVToolBar::ButtonSize() const { return {kButtonWidth + 16 * (m_nZoom - 1), kButtonHeight + 16 * (m_nZoom - 1)}; }

int COVToolBar::ButtonWidth(const COVToolBarBtn& button) const {
    if (button.IsSeparator()) return kSeparatorWidth;
    const int width = ButtonSize().cx;
    if (button.m_pPicture || button.m_strCaption.empty()) return width;
    // A caption without a picture gets the room of its text.
    const ovui::Font& font = this->font() ? *this->font() : ovui::System::defaultFont();
    return std::max(width, font.textExtent(button.m_strCaption).cx + 2 * kCaptionMargin);
}

ovui::Rect COVToolBar::GetButtonRect(int index) const {
    if (index < 0 || index >= GetButtonCount()) return {};
    const ovui::Size size = ButtonSize();
    const int top = std::max(0, (m_nHeight - size.cy) / 2);
    int x = kLeftMargin;
    for (int i = 0; i < index; ++i) x += ButtonWidth(*m_buttons[size_t(i)]);
    const COVToolBarBtn& button = *m_buttons[size_t(index)];
    if (button.IsSeparator()) return {};
    return {x, top, x + ButtonWidth(button), top + size.cy};
}

int COVToolBar::ButtonAt(ovui::Point point) const {
    for (int i = 0; i < GetButtonCount(); ++i)
        if (GetButtonRect(i).contains(point)) return i;
    return -1;
}

void COVToolBar::LayoutAll(int force) {
    if (!id() || (!force && !isVisible())) return;
    invalidate();
}

ovui::Size COVToolBar::calcFixedLayout(bool stretch, bool horizontal) {
    if (!horizontal) return ovui::DialogBar::calcFixedLayout(stretch, horizontal);
    return {stretch ? 32767 : templateSize().cx, m_nHeight};
}

bool COVToolBar::onEraseBkgnd(ovui::Painter& painter) {
    const ovui::Rect client = clientRect();
    painter.fillRect(client, ovui::System::sysColor(ovui::COLOR_BTNFACE));
    if (m_nTileBitmap) {
        const ovui::Bitmap tile = ovui::Resources::loadBitmap(m_nTileBitmap);
        if (!tile.isNull()) painter.tileBitmap(tile, client);
    }
    return true;
}

void COVToolBar::onPaint(ovui::Painter& painter) {
    const ovui::Color light = ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT);
    const ovui::Color dark = ovui::System::sysColor(ovui::COLOR_BTNSHADOW);
    for (int i = 0; i < GetButtonCount(); ++i) {
        const COVToolBarBtn& button = *m_buttons[size_t(i)];
        if (button.IsSeparator()) continue;
        const ovui::Rect r = GetButtonRect(i);
        const bool pressed = i == m_nPressed;
        painter.fillRect(r, ovui::System::sysColor(ovui::COLOR_BTNFACE));
        painter.draw3dRect(r, pressed ? dark : light, pressed ? light : dark);
        const int shift = pressed ? 1 : 0;
        if (button.m_pPicture) {
            COVDIB& picture = *button.m_pPicture;
            const int x = r.left + (r.width() - picture.GetWidth()) / 2 + shift;
            const int y = r.top + (r.height() - picture.GetHeight()) / 2 + shift;
            picture.DrawTransparent(painter, x, y, kPictureTransparent);
        } else {
            ovui::Rect text = r;
            text.left += shift;
            text.top += shift;
            painter.setBkMode(ovui::TRANSPARENT);
            painter.setTextColor(ovui::System::sysColor(ovui::COLOR_BTNTEXT));
            painter.drawText(button.m_strCaption, text,
                             ovui::DT_CENTER | ovui::DT_VCENTER | ovui::DT_SINGLELINE | ovui::DT_NOPREFIX);
        }
    }
}

void COVToolBar::onLButtonDown(uint32_t, ovui::Point point) {
    m_nPressed = ButtonAt(point);
    if (m_nPressed < 0) return;
    setCapture();
    invalidate();
}

void COVToolBar::onLButtonUp(uint32_t, ovui::Point point) {
    const int pressed = m_nPressed;
    m_nPressed = -1;
    if (pressed < 0) return;
    if (ovui::Window::capture() == this) ovui::Window::releaseCapture();
    invalidate();
    if (ButtonAt(point) != pressed) return;
    if (ovui::Window* frame = parentFrame())
        frame->postMessage(ovui::WM_COMMAND, ovui::makeWParam(m_buttons[size_t(pressed)]->m_nID, 0), 0);
}
