// COVToolBar: a row of command buttons made from a repository toolbar definition, a bar the main
// window docks at its top. Each button names a repository command and carries its command id,
// the picture of the command's bitmap (category "Command Icons") and its texts; a click posts the
// command to the frame. So far the bar lays its buttons out, draws them (raised, pressed while the
// mouse holds them) and sends their commands; customising, tips and the query box come later.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog_bar.h"

class COVDIB;
class COVFrameMgr;
class COVToolBar;

// One button; a separator has command id 0.
class COVToolBarBtn {
public:
    std::string m_strCommand;
    uint32_t m_nID = 0;
    std::string m_strBitmap;
    std::string m_strCaption;
    std::string m_strToolTip;
    std::string m_strText;
    uint32_t m_nFlags = 0;
    int m_nIndex = 0;  // its position in its toolbar
    COVToolBar* m_pToolBar = nullptr;
    std::unique_ptr<COVDIB> m_pPicture;  // the bitmap at the bar's zoom factor; null without one

    COVToolBarBtn();
    ~COVToolBarBtn();
    int IsSeparator() const { return m_nID == 0; }
};

class COVToolBar : public ovui::DialogBar {
public:
    // The dialog-bar template toolbars are made from.
    static constexpr uint16_t kTemplate = 11471;
    // The bitmap category of the commands' pictures.
    static constexpr const char* kIconCategory = "Command Icons";

    // name: the repository definition's name (also the key of its saved layout). frameMgr gives
    // the pictures from its model; without one buttons have no pictures.
    COVToolBar(const char* name, COVFrameMgr* frameMgr);
    ~COVToolBar() override;

    // Made as a dialog bar of the template, docked at the frame's top; false when it cannot be.
    bool CreateBar(ovui::Window* frame, uint32_t id);

    // Appends a button: needs a bitmap name or a caption (0 otherwise); 1 when appended.
    int AddButton(const char* command, uint32_t id, const char* bitmap, const char* caption, const char* toolTip,
                  const char* text, uint32_t flags);
    // Before index (appended when it is out of range).
    int InsertButton(int index, const char* command, uint32_t id, const char* bitmap, const char* caption,
                     const char* toolTip, const char* text, uint32_t flags);
    int AddSeparator();
    int InsertSeparator(int index);
    int RemoveButton(int index);
    void ClearButtons();
    int GetButtonCount() const { return int(m_buttons.size()); }
    // Null when out of range.
    COVToolBarBtn* GetButton(int index) const;

    const std::string& GetName() const { return m_strName; }
    const std::string& GetDisplayName() const { return m_strDisplayName; }
    void SetDisplayName(const std::string& name) { m_strDisplayName = name; }
    // 1 to 10 (other factors refused with 0); the pictures are made again at that size.
    int SetZoomFactor(int factor);
    int GetZoomFactor() const { return m_nZoom; }
    void SetBarHeight(int height) { m_nHeight = height; }
    int GetBarHeight() const { return m_nHeight; }
    void SetTileBitmap(uint16_t id) { m_nTileBitmap = id; }
    // Lays the buttons out and repaints when the window exists and is visible, or force is 1.
    void LayoutAll(int force);

    // The button's rectangle in client coordinates; empty for a separator or out of range.
    ovui::Rect GetButtonRect(int index) const;
    // The button size at zoom 1 (the picture and its margin) and a separator's width.
    static constexpr int kButtonWidth = 23, kButtonHeight = 22, kSeparatorWidth = 8, kLeftMargin = 4,
                         kCaptionMargin = 4;

    ovui::Size calcFixedLayout(bool stretch, bool horizontal) override;

protected:
    void onPaint(ovui::Painter& painter) override;
    bool onEraseBkgnd(ovui::Painter& painter) override;
    void onLButtonDown(uint32_t flags, ovui::Point point) override;
    void onLButtonUp(uint32_t flags, ovui::Point point) override;

private:
    COVToolBarBtn* MakeButton(const char* command, uint32_t id, const char* bitmap, const char* caption,
                              const char* toolTip, const char* text, uint32_t flags);
    void Insert(int index, std::unique_ptr<COVToolBarBtn> button);
    void LoadPicture(COVToolBarBtn& button);
    int ButtonAt(ovui::Point point) const;
    ovui::Size ButtonSize() const;
    int ButtonWidth(const COVToolBarBtn& button) const;

    std::string m_strName;
    std::string m_strDisplayName;
    COVFrameMgr* m_pFrameMgr;
    std::vector<std::unique_ptr<COVToolBarBtn>> m_buttons;
    int m_nZoom = 1;
    int m_nHeight = 28;
    uint16_t m_nTileBitmap = 0;
    int m_nPressed = -1;
};
