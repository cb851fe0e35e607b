// Tool tips: a plain-text tip in the info colours under the pointer, shown after the double-click
// time over a tool and hidden after ten times it, on the layer's timers. A ToolTipCtl has tools
// of its owner's client area; a window with enableToolTips answers hit tests and texts itself.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/message.h"

namespace ovui {

class Window;

struct ToolHit {
    uint32_t id = 0;  // 0: no tool
    Window* window = nullptr;
    Rect rect;  // in the asking window's client coordinates
};

class ToolTipCtl {
public:
    using TextSource = std::function<std::string(uint32_t id)>;
    explicit ToolTipCtl(Window* owner);
    ~ToolTipCtl();
    ToolTipCtl(const ToolTipCtl&) = delete;
    ToolTipCtl& operator=(const ToolTipCtl&) = delete;

    void addTool(uint32_t id, const Rect& rect, const std::string& text);
    void addTool(uint32_t id, const Rect& rect, TextSource source);
    void delTool(uint32_t id);
    void setToolRect(uint32_t id, const Rect& rect);
    void activate(bool on);
    // Shown even while the owner's top-level window is inactive.
    void setAlwaysTip(bool on);
    // A window's own tips: the tool and its text asked at each pointer move.
    using HitTest = std::function<bool(Point client, ToolHit& hit, std::string& text)>;
    void setHitTest(HitTest hitTest);

    // Mouse and key messages as the pre-translate walk sees them.
    void relayEvent(const Message& msg);
    bool isShown() const;
    std::string shownText() const;  // empty while no tip shows
    Rect tipRect() const;           // on the screen

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace ovui
