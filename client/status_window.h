// COVStatusWindow: the diagnostic status window of option /M, a plain top-level window. It
// shows nothing of its own yet; its refresh period is kept for what comes to show in it.
#pragma once
#include <cstdint>

#include "platform/ui/window.h"

class COVStatusWindow : public ovui::Window {
public:
    // A small window at the screen's top left, shown.
    bool Create();
    void SetInterval(uint16_t milliseconds) { m_nInterval = milliseconds; }
    uint16_t GetInterval() const { return m_nInterval; }

private:
    uint16_t m_nInterval = 0;
};
