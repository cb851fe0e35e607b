// The MDI client and its child frames, with the window system's MDI activation order: the old
// child hears it is deactivated, then the new one that it is activated, each telling its active
// view, then the focus moves into the new child. show() never activates a child; a press or a
// focus change into an inactive child activates it first; when the active child is destroyed or
// hidden, the next visible child in z-order takes over.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
#include "platform/ui/window.h"

namespace ovui {

class ChildFrame;
class Document;
class View;

inline constexpr uint32_t WM_MDIACTIVATE = 0x0222;
// The workspace's control id in its frame.
inline constexpr uint32_t kWorkspaceId = 0xE900;

class Workspace : public Window {
public:
    bool create(Window* parent, const Rect& rect, uint32_t id = kWorkspaceId);

    ChildFrame* activeChild() const;
    // Does nothing for the active child; nullptr deactivates the active one.
    void mdiActivate(ChildFrame* child);
    // The child frames from the top of the z-order.
    std::vector<ChildFrame*> childFrames() const;

    bool paintsWholeArea() const override { return true; }

protected:
    intptr_t onMessage(const Message& msg) override;

private:
    friend class ChildFrame;
    // child is going or hidden: the next visible child becomes active, or none.
    void handOver(ChildFrame* child);
    WindowId m_active = 0;
};

class ChildFrame : public Window {
public:
    // The default style has no caption and no border; rect nullptr: (0, 0) and the workspace's
    // client size.
    bool create(Workspace* workspace, const std::string& title, uint32_t style = WS_CHILD | WS_VISIBLE,
                const Rect* rect = nullptr, uint32_t exStyle = 0);
    bool isFrame() const override { return true; }
    bool paintsWholeArea() const override { return true; }
    Workspace* workspace() const;
    bool isMdiActive() const;

    View* activeView() const;
    void setActiveView(View* view, bool notify = true);
    Document* document() const;  // the active view's
    // Shown at the left of the caption, scaled to the caption's height less 2 pixels; an empty
    // bitmap removes it.
    void setIcon(const Bitmap& icon);
    const Bitmap& icon() const { return m_icon; }
    // Where the icon is drawn, in client coordinates (empty without caption or icon).
    Rect captionIconRect() const;
    // The accelerator table translated before the main frame's (none by default).
    const class AccelTable* accelTable() const { return m_accel; }
    void setAccelTable(const class AccelTable* table) { m_accel = table; }

    // Routing: the active view (and its document), then the frame's own handlers.
    bool onCmdMsg(uint32_t id, uint32_t code, CmdUI* cmdUI) override;
    bool preTranslateMessage(Message& msg) override;
    // The default tells the active view.
    virtual void onMdiActivate(bool activate, ChildFrame* other);

    // The caption's close box, in client coordinates (empty without a caption and system menu).
    Rect closeBoxRect() const;

protected:
    virtual bool handleCmdMsg(uint32_t, uint32_t, CmdUI*) { return false; }
    Size minimumSize() const override;
    void onChildActivate() override;
    void onShowWindow(bool show) override;
    void onDestroy() override;
    void onNcPaint(Painter& painter) override;
    void onLButtonDown(uint32_t flags, Point point) override;
    void onLButtonUp(uint32_t flags, Point point) override;
    void onMouseMove(uint32_t flags, Point point) override;
    void onCaptureChanged(Window* next) override;
    void onSetFocus(Window* old) override;

private:
    friend class Workspace;
    WindowId m_view = 0;
    Bitmap m_icon;
    const class AccelTable* m_accel = nullptr;
    // A sizing drag: the edges it moves and where it started.
    int m_dragEdges = 0;
    Point m_dragStart;
    Rect m_dragRect;
    bool m_closePressed = false;
};

}  // namespace ovui
