// The status bar: a row of panes along the bottom of a frame (docked there, it is the bottom-most
// bar) or of any window that places it. Each pane has a command id, a style, a width and a text;
// the text starts as the string resource of its id (up to a line break; the rest is the pane's
// tip). A stretch pane takes what the others leave;
// owner-drawn panes are drawn by the bar's drawItem, reached through the parent's reflection.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/control_bar.h"

namespace ovui {

inline constexpr uint32_t SBPS_NORMAL = 0x0000, SBPS_NOBORDERS = 0x0100, SBPS_POPOUT = 0x0200,
                          SBPS_OWNERDRAW = 0x1000, SBPS_DISABLED = 0x04000000, SBPS_STRETCH = 0x08000000;
inline constexpr uint32_t ID_SEPARATOR = 0;
// The status bar's control id in its frame.
inline constexpr uint32_t kStatusBarId = 0xE801;

class StatusBar : public ControlBar {
public:
    // Below the font's height: the bar's top border and each pane's edge and margin.
    static constexpr int kTopBorder = 2, kPaneEdge = 2, kPaneGap = 2, kTextMargin = 2;

    bool create(Window* parent, uint32_t style = WS_CHILD | WS_VISIBLE, uint32_t id = kStatusBarId);
    // One pane per id; a separator's pane (id 0) is a quarter of the screen wide and, first, stretches
    // without borders; another's is as wide as its text.
    void setIndicators(const std::vector<uint32_t>& ids);
    int paneCount() const { return int(m_panes.size()); }
    bool setPaneInfo(int index, uint32_t id, uint32_t style, int width);
    bool getPaneInfo(int index, uint32_t& id, uint32_t& style, int& width) const;
    uint32_t getPaneStyle(int index) const;
    void setPaneStyle(int index, uint32_t style);
    // update: the pane is repainted.
    bool setPaneText(int index, const std::string& text, bool update = true);
    std::string getPaneText(int index) const;
    // The pane's rectangle in client coordinates, its edges included; empty for no pane.
    Rect getItemRect(int index) const;
    // -1 for an id no pane has.
    int commandToIndex(uint32_t id) const;

    // The font's height, the top border and the panes' edges.
    Size calcFixedLayout(bool stretch, bool horizontal) override;

protected:
    void onPaint(Painter& painter) override;
    bool onEraseBkgnd(Painter& painter) override;
    void onSize(int cx, int cy) override;
    // The pane under the point: its id, its rectangle.
    ToolHit onToolHitTest(Point point) override;

private:
    struct Pane {
        uint32_t id = 0;
        uint32_t style = SBPS_NORMAL;
        int width = 0;
        std::string text;
    };
    const Font& paneFont() const;
    std::vector<Rect> layout() const;
    std::vector<Pane> m_panes;
};

}  // namespace ovui
