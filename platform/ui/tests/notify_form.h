// A top-level form that records what its controls tell it: commands, scroll codes and the kinds
// of their colour requests.
#pragma once
#include <vector>

#include "platform/ui/window.h"

namespace ovui::test {

class NotifyForm : public Window {
public:
    struct Scroll {
        uint32_t code;
        int pos;
        friend bool operator==(const Scroll&, const Scroll&) = default;
    };
    std::vector<uint32_t> codes;  // notification codes, in order
    std::vector<Scroll> scrolls;
    std::vector<int> colorAsks;

    bool make(Rect rect = {0, 0, 300, 300}) {
        CreateParams p;
        p.rect = rect;
        p.style = WS_VISIBLE;
        return create(p);
    }

protected:
    bool onCommand(uint32_t, uint32_t code, Window*) override {
        codes.push_back(code);
        return true;
    }
    void onVScroll(uint32_t code, int pos, Window*) override { scrolls.push_back({code, pos}); }
    ColorSpec onCtlColor(Window* child, int type) override {
        colorAsks.push_back(type);
        return Window::onCtlColor(child, type);
    }
};

}  // namespace ovui::test
