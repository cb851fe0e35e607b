// COVTipWnd, a one-line text label that pops up 16 pixels below a point: a child of the outermost
// window of the window it is for, in the tool-tip colours, kept inside that window's client area.
// The caller shows it, destroys its window and deletes it.
#pragma once
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/window.h"

class COVTipWnd : public ovui::Window {
public:
    static constexpr int kBelowPoint = 16;

    COVTipWnd() = default;
    // The tip for (x, y) in window's client coordinates, made hidden and 1 x 1; 0 without a
    // window or when the tip's window cannot be made.
    int Create(const char* text, int x, int y, ovui::Window* window);
    const std::string& GetText() const { return m_strText; }
    ovui::Size GetTextSize() const { return {m_nTextWidth, m_nTextHeight}; }

protected:
    // Measured and moved inside the parent's client area whenever it is shown.
    void onShowWindow(bool show) override;
    void onPaint(ovui::Painter& painter) override;
    bool onEraseBkgnd(ovui::Painter& painter) override;

private:
    const ovui::Font& DrawingFont() const;

    std::string m_strText;
    ovui::Font m_font;
    bool m_bHasFont = false;
    int m_nTextWidth = 0, m_nTextHeight = 0;
};
