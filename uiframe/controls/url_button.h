// COVURLButton, an owner-drawn button that looks like a hyperlink: its label underlined, bright
// blue while the pointer is over it or it has the focus, dark blue otherwise; after the pointer
// rests on it for a second its address shows in a tip box below the pointer (a small child of
// the parent, since a window draws only inside itself). A press or Enter opens the address
// through the common library's OVShellExecute instead of clicking, unless auto-launch is off.
// Only documents and http, https and mailto addresses are opened. The cursor over it is the
// pack's hand (11699).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/resources.h"

class COVURLButton : public ovui::Button {
public:
    static constexpr uintptr_t kHoverTimer = 339;
    static constexpr uint32_t kHoverDelay = 1000;
    static constexpr uint16_t kHandCursor = 11699;
    static constexpr ovui::Color kLinkColor = ovui::Color::rgb(0, 0, 128), kHotColor = ovui::Color::rgb(0, 0, 255);

    COVURLButton();
    ~COVURLButton() override;

    // The owner-drawn button window.
    bool Create(const std::string& text, uint32_t style, const ovui::Rect& rect, ovui::Window* parent, uint32_t id);
    // Takes the place of the dialog's control of that id (its rectangle, text, style and id) and
    // deletes itself with its window; false when the dialog has no such control.
    bool SubclassDlgItem(uint32_t id, ovui::Window* parent);

    void SetLabel(const char* label) { m_strLabel = label ? label : ""; }
    void SetURL(const char* url) { m_strURL = url ? url : ""; }
    // The stored text, or the window text when it is empty.
    std::string GetLabel() const;
    std::string GetURL() const;
    int GetAutoLaunch() const { return m_bAutoLaunch; }
    void SetAutoLaunch(int on) { m_bAutoLaunch = on; }
    // Opens the address: 1 when the shell took it, 0 without an address, for one that is neither
    // a document nor an http, https or mailto address, or when the shell failed (not shown).
    int Launch();
    // Whether Launch may hand the address on.
    static bool IsLaunchable(const std::string& address);

    int IsHighlighted() const { return m_bHighlighted; }
    // The tip box while it is shown, in the parent's client coordinates; empty otherwise.
    ovui::Rect GetTipRect() const;

    void DrawItem(ovui::DrawItem& item);
    void drawItem(ovui::DrawItem& item) override { DrawItem(item); }
    intptr_t windowProc(ovui::Message& msg) override;

    // The shared hand cursor (loaded on first use; null when the pack has none).
    static const ovui::CursorImage& HandCursor();

protected:
    bool onSetCursor(ovui::Window* over, uint32_t hitTest, uint32_t message) override;
    void onMouseMove(uint32_t flags, ovui::Point point) override;
    void onTimer(uintptr_t id) override;
    void onCaptureChanged(ovui::Window* newCapture) override;
    void onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
    void onLButtonDown(uint32_t flags, ovui::Point point) override;
    void onLButtonDblClk(uint32_t flags, ovui::Point point) override;
    void onClose() override;

private:
    class Tip;
    void ShowTip();
    void HideTip();
    void SetHighlight(int on);
    void KillHoverTimer();
    const ovui::Font& BaseFont() const;

    std::string m_strLabel, m_strURL;
    std::unique_ptr<ovui::Font> m_pFont;
    int m_bHighlighted = 0;
    int m_bMouseCaptured = 0;
    ovui::Point m_lastMouse;
    uintptr_t m_nTimer = 0;
    int m_bTipShown = 0;
    ovui::Rect m_rectTip;  // button coordinates
    std::unique_ptr<Tip> m_pTip;
    int m_bAutoLaunch = 1;
    static std::unique_ptr<ovui::CursorImage> m_hCursor;
};
