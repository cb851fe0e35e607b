// A drag without the platform: the steps a test scripts are delivered at once, in order, to the
// drop targets of the windows named, and recorded.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/data_transfer.h"
#include "platform/ui/geometry.h"
#include "platform/ui/window.h"

namespace ovui::test {

class FakeDragRunner : public DragRunner {
public:
    // The pointer over window at a client point; a window without a target takes none of it.
    void moveTo(Window& window, Point client);
    // How the drag ends: released over the last window, or cancelled (Escape).
    void endWithDrop(uint32_t keyState = 0) { m_drop = true, m_dropKeys = keyState; }
    void endWithCancel() { m_drop = false; }

    uint32_t run(const DataSource& source, uint32_t allowedEffects) override;

    // What the targets were called with: "enter 12,5", "over 14,6", "leave", "drop 14,6"; each
    // prefixed with the window's text.
    std::vector<std::string> calls;
    struct Run {
        std::vector<uint16_t> formats;
        uint32_t allowed = 0;
        uint32_t effect = 0;
    };
    std::vector<Run> runs;

private:
    struct Step {
        WindowId window;
        Point point;
    };
    std::vector<Step> m_steps;
    bool m_drop = true;
    uint32_t m_dropKeys = 0;
};

// The platform's drag events from another program, as the window system delivers them: an enter at
// the client point carrying data by MIME type, then the drop there. The effect the window's
// widget accepted (DROPEFFECT_NONE when it ignored them).
uint32_t platformDrop(Window& window, Point client, const std::map<std::string, std::string>& data);

}  // namespace ovui::test
