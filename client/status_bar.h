// The main window's status bar and its workspace. COVStatusBar carries, besides the message and
// keyboard-lock panes, a progress control in pane 15359 and a flip animation in pane 15381 (made
// hidden at the first size that finds both panes), gives every pane a tip and turns a
// double-click on a pane into that pane's command for the main window. COVMDIClientWnd paints
// the workspace behind the applets in the user's frame gutters colour.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/progress_ctrl.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/workspace.h"

class COVWndFlipAnim;

// Shows the tip of the status bar pane under it.
class COVProgressCtrl : public ovui::ProgressCtrl {
protected:
    ovui::ToolHit onToolHitTest(ovui::Point point) override;
    bool onToolTipText(const ovui::ToolHit& hit, std::string& text) override;
};

class COVStatusBar : public ovui::StatusBar {
public:
    static constexpr uint32_t kProgressPane = 15359, kSyncPane = 15381;
    static constexpr uint32_t kProgressId = 1, kFlipAnimId = 2;
    // The tip of pane 15381 without a session's status; also what the animation's double-click posts.
    static constexpr uint16_t kSyncTip = 15358;

    COVStatusBar();
    ~COVStatusBar() override;

    // The children the main window shows, moves and drives; null until the first size.
    COVProgressCtrl* m_pProgressCtrl = nullptr;
    COVWndFlipAnim* m_pFlipAnim = nullptr;

protected:
    void onSize(int cx, int cy) override;
    void onLButtonDblClk(uint32_t flags, ovui::Point point) override;
    // A pane command goes on to the frame that holds the bar.
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    ovui::ToolHit onToolHitTest(ovui::Point point) override;
    bool onToolTipText(const ovui::ToolHit& hit, std::string& text) override;

private:
    // The first pane containing the point, -1 for none.
    int PaneAt(ovui::Point point) const;
    std::unique_ptr<COVProgressCtrl> m_progress;
    std::unique_ptr<COVWndFlipAnim> m_flipAnim;
};

class COVMDIClientWnd : public ovui::Workspace {
public:
    // Equal to the stored colour: nothing; else stored, explicit from now on, and the brush made
    // again at the next erase. The caller invalidates the window.
    void SetColor(uint32_t color);
    uint32_t GetColor() const { return m_color; }
    // Whether the brush is made (it is dropped when the colour changes).
    bool HasBrush() const { return m_bHasBrush; }
    bool IsExplicitColor() const { return m_bExplicitColor != 0; }

protected:
    // The clip box filled in the background colour, fetched from the preferences on the first
    // erase unless set; nothing for an empty clip. Always erased.
    bool onEraseBkgnd(ovui::Painter& painter) override;

private:
    uint32_t m_color = 0;  // 0x00BBGGRR
    bool m_bHasBrush = false;
    int m_bExplicitColor = 0;
};
