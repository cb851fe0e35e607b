// The main frame: the top-level window with the menu bar, the docked control bars and the MDI
// workspace in what the bars leave. It is the root of command routing (the active child frame,
// its view and document first, then the frame, then the application) and translates keys with
// the active document's accelerator table, else its own.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control_bar.h"
#include "platform/ui/window.h"

namespace ovui {

class AccelTable;
class Bitmap;
class ChildFrame;
class Menu;
class Workspace;

inline constexpr uint32_t ID_CONTEXT_HELP = 0xE145, ID_HELP = 0xE146;
// The string the status bar's first pane shows while no prompt is up.
inline constexpr uint32_t IDS_IDLEMESSAGE = 0xE001;

class MainFrame : public Window {
public:
    MainFrame();
    ~MainFrame() override;
    // A top-level window at rect (on the screen) with its workspace (a plain one unless the frame
    // brings one of its own class); it becomes the application's main window.
    bool create(const std::string& title, const Rect& rect, uint32_t style = 0,
                std::unique_ptr<Workspace> workspace = nullptr);
    bool isFrame() const override { return true; }

    Workspace* clientArea() const;
    ChildFrame* activeChild() const;

    // The menu bar, rendered from the model by drawMenuBar (setMenu draws it too).
    void setMenu(std::shared_ptr<Menu> menu);
    std::shared_ptr<Menu> menu() const { return m_menu; }
    void drawMenuBar();

    // The top-level window's icon (the window system shows it in the caption and the task list).
    void setIcon(const Bitmap& icon);

    // The frame's own table; the active document's comes first, a key it does not hold goes on
    // to the frame's. The frame's menus show each command's key from the frame's table.
    void setAccelTable(const AccelTable* table) { m_accel = table; }
    const AccelTable* accelTable() const { return m_accel; }
    const AccelTable* defaultAccelerator() const;

    // Bars: one per row (top, bottom) or column (left, right), rows in docking order from the edge.
    void dockControlBar(ControlBar* bar, DockSide side);
    // Without delay the layout changes at once, with delay at the next idle.
    void showControlBar(ControlBar* bar, bool show, bool delay);
    void recalcLayout();
    std::vector<ControlBar*> controlBars() const;

    bool onCmdMsg(uint32_t id, uint32_t code, CmdUI* cmdUI) override;
    bool preTranslateMessage(Message& msg) override;

    // The first pane of the frame's status bar shows id's prompt: the idle text for
    // IDS_IDLEMESSAGE, nothing for 0. The id becomes the tracked one.
    void setMessageString(uint32_t id);
    // The same with a text of the caller's.
    void setMessageText(const std::string& text, uint32_t trackedId);
    // The id whose prompt is up (IDS_IDLEMESSAGE at rest, 0 for a popup).
    uint32_t trackedId() const { return m_trackedId; }

    struct Impl;

protected:
    // The frame's own command handlers, after the active child's and before the application's.
    virtual bool handleCmdMsg(uint32_t, uint32_t, CmdUI*) { return false; }
    // At each idle update, after the bars: the frame's title may follow what it shows
    // (addToTitle: the frame's title names its document); the layer's frame keeps its title.
    virtual void onUpdateFrameTitle(bool /*addToTitle*/) {}
    void onIdleUpdateCmdUI() override;
    void onShowWindow(bool show) override;
    void onSize(int cx, int cy) override;
    void onDestroy() override;
    // SC_KEYMENU: opens the menu with the mnemonic (Alt and a letter), or the first one (Alt or
    // F10 alone), its first item highlighted. WM_MENUSELECT and WM_SETMESSAGESTRING: below.
    intptr_t onMessage(const Message& msg) override;
    // The highlighted item's prompt; nothing for a popup or a separator; the idle text once the
    // menu closed (flags kMenuClosed, no menu).
    virtual void onMenuSelect(uint32_t id, uint32_t flags, intptr_t menu);
    // A command's status-bar prompt: its string resource up to a line break.
    virtual void getMessageString(uint32_t id, std::string& text) const;

private:
    void updateBars();
    void keyMenu(uint32_t ch);
    std::unique_ptr<Impl> m_frame;
    std::shared_ptr<Menu> m_menu;
    const AccelTable* m_accel = nullptr;
    uint32_t m_trackedId = IDS_IDLEMESSAGE;
};

}  // namespace ovui
