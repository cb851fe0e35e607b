// COVAlphaTabBar, the row of letter tabs of a list applet's alphabetic quick query: one owner-drawn
// button window that paints every tab itself, 3-D or flat, in the display scheme's button colours.
// The letters and the labels come from local strings, so each language has its own alphabet; a
// tab is a prefix (one letter), a range ("A-E"), a set of letters or the all tab ("*"). A click on
// a tab makes it active and sends WM_COMMAND (tab id, code 0) to the parent. Letters are whole
// UTF-8 characters. The creator owns the object.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
#include "platform/ui/button.h"

class COVControlEnv;

namespace ovui {
class Font;
}

class COVAlphaTabBar : public ovui::Button {
public:
    enum TabKind { PrefixTab, RangeTab, SetTab, AllTab };
    // The text of the bar's window.
    static constexpr const char* kWindowText = "(alpha tab)";

    // Colours from the preferences and the applet when both are given, else the system's button
    // colours; the font is the frame manager's bold font of size index 1.
    COVAlphaTabBar(COVControlEnv* env, const ovui::Color* frameBackground, int firstTabId, int lastTabId, int allTabId);
    ~COVAlphaTabBar() override;

    // Builds the tabs from the local strings (labels id 0: each tab labelled with its letters) and
    // creates the window: the style's high word, owner-drawn; bit 0 stacks the tabs vertically.
    // 0 when a string asked for is empty or the window cannot be made.
    int CreateTabs(unsigned lettersId, unsigned labelsId, uint32_t style, const ovui::Rect& rect, ovui::Window* parent,
                   unsigned controlId);
    // Not owned; the tabs are laid out again.
    void SetFont(const ovui::Font* font);
    // No repaint.
    void SetColors(int threeD, ovui::Color background, ovui::Color face, ovui::Color text, ovui::Color focus);

    // The first tab whose letters equal text (case-sensitive); 0 for null, "" or no match.
    unsigned FindTabId(const char* text) const;
    // The letters of the tab; null when no tab has the id.
    const char* GetTabText(unsigned id) const;
    int IsPrefixTab(unsigned id) const { return IsKind(id, PrefixTab); }
    int IsRangeTab(unsigned id) const { return IsKind(id, RangeTab); }
    int IsSetTab(unsigned id) const { return IsKind(id, SetTab); }
    int IsAllTab(unsigned id) const { return IsKind(id, AllTab); }
    unsigned GetAllTabId() const;
    unsigned GetActiveTab() const;
    // Id 0 leaves no tab active (1); 0 when no tab has the id (the old one is no longer active).
    int SetActiveTab(unsigned id);

    void drawItem(ovui::DrawItem& item) override;

protected:
    struct Tab {
        unsigned id = 0;
        std::string letters;  // what the query uses
        std::string label;    // what the tab shows
        int labelWidth = 0, labelHeight = 0;
        TabKind kind = PrefixTab;
        ovui::Rect rect;
    };
    Tab* HitTest(ovui::Point point) const;
    const std::vector<std::unique_ptr<Tab>>& Tabs() const { return m_tabs; }

    bool onEraseBkgnd(ovui::Painter& painter) override;
    void onPaint(ovui::Painter& painter) override;
    void onSize(int cx, int cy) override;
    void onLButtonDown(uint32_t flags, ovui::Point point) override;
    void onLButtonDblClk(uint32_t flags, ovui::Point point) override;
    void onLButtonUp(uint32_t flags, ovui::Point point) override;
    void onMouseMove(uint32_t flags, ovui::Point point) override;
    void onCaptureChanged(ovui::Window* newCapture) override;

private:
    void BuildTabs(const std::string& letters, const std::string& labels);
    void AddTab(std::string letters, TabKind kind, unsigned& nextId);
    void RecalcLayout();
    void Paint(ovui::Painter& painter);
    void RepaintTab(const Tab* tab, bool now);
    Tab* FindTab(unsigned id) const;
    int IsKind(unsigned id, TabKind kind) const;
    const ovui::Font& MeasureFont() const;

    COVControlEnv* m_pEnv;
    int m_nFirstTabId;
    [[maybe_unused]] int m_nLastTabId;  // kept for the applet; the bar does not check it
    int m_nAllTabId;
    bool m_bVertical = false;
    bool m_b3D = true;
    ovui::Color m_background, m_face, m_text, m_focus;
    const ovui::Font* m_pFont = nullptr;
    std::vector<std::unique_ptr<Tab>> m_tabs;
    Tab* m_pActive = nullptr;
    Tab* m_pPressed = nullptr;
    bool m_bInside = false;
    bool m_bCaptured = false;
    ovui::Bitmap m_pattern;  // made on demand for the face colour
};
