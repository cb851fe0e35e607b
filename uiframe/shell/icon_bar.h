// COVIconBar, the navigation bar of the main window: the screen bar (horizontal, one item per
// page tab) and the view bar (vertical, the current screen's views grouped under category items,
// with the screen's title and logo). Items lay out from the first item on, arrow boxes scroll them
// with auto-repeat, a retractable bar is docked as a thin strip whose click pops the full bar up
// in a child window of the main frame above the workspace and the bars, and the view bar has an
// edge the user drags to change its width. Clicks open a page tab's screen (GotoPageTab), post the
// build of a view (BuildViewAsync, same screen) or expand a category. The creator makes the window
// from the dialog template 11454 (Create) and docks it.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "uiframe/controls/display_scheme.h"
#include "uiframe/shell/dialog_bar.h"

class COVBitmapDef;
class COVDIB;
class COVFrameMgr;
class COVIconBar;

namespace ovui {
class FeedbackLine;
}

enum IconBarOrient : int { IconBarVertical = 0, IconBarHorizontal = 1 };
enum IconBarStyle : int { IconBarNoBitmaps = 0, IconBarBitmaps = 1, IconBarHotBitmaps = 2 };

// One entry of an item's context menu.
class COVIconBarMenuEntry {
public:
    int m_nIndex = 0;
    std::string m_strCaption;
    unsigned m_nCommandId = 0;
    std::string m_strText1, m_strText2;
};

class COVIconBarItem : public ov::Object {
public:
    enum Type : int { Screen = 1, View = 2, Category = 3 };

    COVIconBarItem();
    ~COVIconBarItem() override;
    COVIconBarItem(const COVIconBarItem&) = delete;
    COVIconBarItem& operator=(const COVIconBarItem&) = delete;

    // Shown by layout when it has no category or its category is expanded.
    bool IsExposed() const { return !m_pParent || m_pParent->m_bExpanded; }

    int m_nType = Screen;
    int m_nIndex = 0;
    std::string m_strCategory;
    COVIconBarItem* m_pParent = nullptr;
    std::string m_strCaption, m_strText2, m_strText3;
    // The screen of a screen item, the view of a view item; empty for a category.
    std::string m_strObject;
    std::vector<std::unique_ptr<COVIconBarMenuEntry>> m_menu;
    std::unique_ptr<COVDIB> m_pBitmap;
    int m_nBitmapWidth = 0, m_nBitmapHeight = 0;
    COLORREF m_transparent = 0;
    ovui::Rect m_rectIcon, m_rectCaption, m_rectItem;
    int m_bHidden = 0, m_bPlaced = 0, m_bCaptionWraps = 0, m_bExpanded = 0;
    unsigned m_nHelpId = 0;
};

class COVIconBar : public COVDialogBar {
public:
    static constexpr uint16_t kTemplateId = 11454;
    static constexpr uint16_t kBitmapStyle1 = 11426, kBitmapStyle2 = 11427;
    static constexpr uintptr_t kScrollTimer = 211;
    static constexpr uint32_t kScrollFirstDelay = 300, kScrollRepeat = 25;
    // The help context of a point on no item.
    static constexpr uint32_t kNoItemHelp = 0x20000;
    // The resize edge's width and the line's.
    static constexpr int kResizeBand = 4;

    COVIconBar(COVFrameMgr* frameMgr, IconBarOrient orient, IconBarStyle style, int retractable, int resizeEdge);
    ~COVIconBar() override;

    // The window from template 11454, docked on side in a main frame; false when it cannot be made.
    bool Create(ovui::Window* parentFrame, ovui::DockSide side, uint32_t id);
    // The frame manager goes before the bar's window at the main window's end: from here on the
    // bar no longer reaches it.
    void DetachFrameMgr();

    void SetIconStyle(IconBarStyle style);
    void SetFonts(const ovui::Font* normal, const ovui::Font* selected, const ovui::Font* title);
    void SetColors(int style3D, COLORREF titleBk, COLORREF titleText, COLORREF barBk, COLORREF captionText,
                   COLORREF selectBk, COLORREF selectText, COLORREF arrows, COLORREF highlight);
    int SetLogoBitmap(COVBitmapDef* def);
    // The "Logo" of the bitmap category; 0 when it has none (the logo stays cleared).
    int SetLogoBitmap(const char* category);
    int SetTitleBitmap(COVBitmapDef* def);
    int SetSelectBitmap(COVBitmapDef* def);
    int SetSubSelectBitmap(COVBitmapDef* def);
    int SetUnSelectBitmap(COVBitmapDef* def);

    int IsRetracted() const;
    int IsPoppedUp() const;
    int SetRetracted(int retract);

    void SetScreenName(const char* name) { m_strScreenName = name ? name : ""; }
    void SetBusObjName(const char* name) { m_strBusObjName = name ? name : ""; }
    const std::string& GetScreenName() const { return m_strScreenName; }
    const std::string& GetBusObjName() const { return m_strBusObjName; }
    void SetTitleText(const char* text);
    const std::string& GetTitleText() const { return m_strTitleText; }

    int AddScreenItem(const char* caption, const char* text2, const char* text3, const char* screen, unsigned helpId);
    int AddViewItem(const char* caption, const char* text2, const char* text3, const char* view, const char* category,
                    unsigned helpId);
    // Items whose object is a key of hidden are hidden, the others shown.
    void HideViewItems(const std::map<std::string, std::string>& hidden);
    void RemoveItem(int index);
    void RemoveAll();
    void Rebuild();
    int AddViewMenu(int item, const char* caption, unsigned commandId, const char* text1, const char* text2);
    void RemoveViewMenu(int item, int entry);
    void RemoveMenuAll(int item);

    int GetItemAt(const ovui::Point& point);
    int GetActiveItem() const;
    int GetCount() const { return int(m_items.size()); }
    int GetFirstItem() const { return m_nFirstItem; }
    void SetFirstItem(int first);
    void SetWidth(int thickness);
    void SetActiveItem(int index);
    void SetActiveItemCaption(const char* caption);
    void SetActiveItemObject(const char* object);
    const COVIconBarItem* GetItem(int index) const;

    // On the popup while it is shown, else on the bar.
    void Invalidate(int erase);
    void InvalidateRect(const ovui::Rect* rect, int erase);
    void UpdateWindow();

    int Get3DStyle() const { return m_b3DStyle; }
    IconBarOrient GetIconOrient() const { return m_nOrient; }
    IconBarStyle GetIconStyle() const { return m_nIconStyle; }
    int GetRetracts() const { return m_bRetractable; }
    COLORREF GetTitleBkColor() const { return m_titleBk; }
    COLORREF GetTitleTextColor() const { return m_titleText; }
    COLORREF GetBarBkColor() const { return m_barBk; }
    COLORREF GetCaptionTextColor() const { return m_captionText; }
    COLORREF GetSelectBkColor() const { return m_selectBk; }
    COLORREF GetSelectTextColor() const { return m_selectText; }
    COLORREF GetScrollArrowsColor() const { return m_arrows; }
    COLORREF GetHighlightColor() const { return m_highlight; }
    const ovui::Brush& GetTitleBkBrush() const { return m_titleBkBrush; }
    const ovui::Brush& GetBarBkBrush() const { return m_barBkBrush; }
    const ovui::Brush& GetSelectBkBrush() const { return m_selectBkBrush; }

    // Layout's results, for the bar's drawing and its callers.
    const ovui::Rect& GetBarRect() const { return m_rectBar; }
    const ovui::Rect& GetItemsRect() const { return m_rectItems; }
    const ovui::Rect& GetRetractRect() const { return m_rectRetract; }
    const ovui::Rect& GetLogoRect() const { return m_rectLogo; }
    const ovui::Rect& GetTitleRect() const { return m_rectTitle; }
    const ovui::Rect& GetBackRect() const { return m_rectBack; }
    const ovui::Rect& GetForwardRect() const { return m_rectForward; }
    int CanScrollBack() const { return m_bCanScrollBack; }
    int HasMoreItems() const { return m_bMoreItems; }
    int GetHoverItem() const { return m_pHover ? m_pHover->m_nIndex : -1; }
    int GetMinWidth() const;
    int GetMinHeight() const;
    int GetUserThickness() const { return m_nUserThickness; }
    // The popup of a retractable bar (null for another).
    ovui::Window* GetPopup() const;
    const ovui::FeedbackLine* GetResizeLine() const { return m_pResizeLine.get(); }

    ovui::Size calcFixedLayout(bool stretch, bool horizontal) override;
    void OnIdle() override;
    // WM_CREATE; -1 fails the creation.
    virtual int OnCreate();

    // Everything the bar shows, into the bar's or the popup's painter.
    void DoPaint(ovui::Painter& painter);
    // The item opened by a click (GotoPageTab's result for a screen item).
    int ActivateItem(int index);
    void ExpandCategory(COVIconBarItem* category);
    void ToggleCategory(COVIconBarItem* category);

protected:
    void LayOutIfPending();
    bool onCreate() override;
    void onDestroy() override;
    void onSize(int cx, int cy) override;
    void onPaint(ovui::Painter& painter) override;
    bool onEraseBkgnd(ovui::Painter& painter) override;
    bool ctlColor(int ctlType, ovui::ColorSpec& spec) override;
    void onMouseMove(uint32_t flags, ovui::Point point) override;
    bool onSetCursor(ovui::Window* over, uint32_t hitTest, uint32_t message) override;
    void onLButtonDown(uint32_t flags, ovui::Point point) override;
    void onLButtonDblClk(uint32_t flags, ovui::Point point) override;
    void onLButtonUp(uint32_t flags, ovui::Point point) override;
    void onTimer(uintptr_t id) override;
    void onCaptureChanged(ovui::Window* newCapture) override;
    void onContextMenu(ovui::Window* window, ovui::Point screenPoint) override;
    intptr_t onMessage(const ovui::Message& msg) override;
    uint32_t onHelpHitTest(ovui::Point point) override;

private:
    class Popup;
    friend class Popup;

    void LayoutItems(bool keep);
    void LayoutHorizontal(ovui::Painter* measure);
    void LayoutVertical(ovui::Painter* measure);
    COVIconBarItem* GetItemPtrAt(ovui::Point point);
    int ExposedCount() const;
    void StepBack();
    bool StepForward();
    void StartAutoScroll(int direction);
    void StopAutoScroll();
    // The category's last child scrolled into view, then the category itself.
    void ScrollCategoryIntoView(COVIconBarItem* category);
    void ResizePopup();
    void RenumberItems();
    void LoadItemBitmap(COVIconBarItem& item);
    bool IsSelected(const COVIconBarItem& item) const;
    bool IsOnResizeEdge(ovui::Point point) const;
    void RepaintItem(const COVIconBarItem* item);
    void SetHover(COVIconBarItem* item);
    // The resize line's position and ends for a mouse point, in the main window's client area.
    void ResizeLine(ovui::Point mouse, ovui::Point& from, ovui::Point& to) const;
    void EndResize(ovui::Point mouse);
    ovui::Window* DrawTarget();
    const ovui::Font& NormalFont() const;
    const ovui::Font& SelectedFont() const;
    const ovui::Font& TitleFont() const;
    void MakeBrushes();
    void RecalcDockingLayout();
    int RightToLeft() const;
    void DrawBitmap(ovui::Painter& painter, COVDIB& bitmap, const ovui::Rect& rect, bool transparent,
                    COLORREF transparentColor);
    void DrawItem(ovui::Painter& painter, COVIconBarItem& item);
    void DrawArrows(ovui::Painter& painter);

    COVFrameMgr* m_pFrameMgr;
    IconBarOrient m_nOrient;
    IconBarStyle m_nIconStyle;
    int m_bRetractable;
    int m_bResizeEdge;
    const ovui::Font* m_pNormalFont = nullptr;
    const ovui::Font* m_pSelectedFont = nullptr;
    const ovui::Font* m_pTitleFont = nullptr;
    int m_b3DStyle = 1;
    COLORREF m_titleBk = 0, m_titleText = 0, m_barBk, m_captionText, m_selectBk, m_selectText, m_arrows, m_highlight;
    std::unique_ptr<Popup> m_pPopup;
    std::unique_ptr<COVDIB> m_pLogo;
    int m_bLogoTransparent = 0;
    COLORREF m_logoTransparent = 0;
    std::unique_ptr<COVDIB> m_pTitleBitmap, m_pSelectBitmap, m_pSubSelectBitmap, m_pUnSelectBitmap;
    std::string m_strTitleText;
    ovui::Rect m_rectTitle;
    int m_bTitleWraps = 0;
    std::vector<std::unique_ptr<COVIconBarItem>> m_items;
    std::string m_strScreenName, m_strBusObjName;
    int m_nFirstItem = 0;
    ovui::Rect m_rectBar, m_rectRetract, m_rectItems, m_rectLogo, m_rectBack, m_rectForward;
    int m_bCanScrollBack = 0, m_bMoreItems = 0;
    bool m_bLayoutPending = false;  // a layout skipped while the bar could not be seen
    int m_bMouseCaptured = 0, m_bResizing = 0;
    COVIconBarItem* m_pActive = nullptr;
    COVIconBarItem* m_pHover = nullptr;
    ovui::Point m_lastMouse;
    int m_nUserThickness = 0, m_nNaturalThickness = 0;
    ovui::Brush m_titleBkBrush, m_barBkBrush, m_selectBkBrush;
    bool m_bBrushes = false;
    uintptr_t m_nScrollTimer = 0;
    int m_nScrollDirection = 0;
    int m_bFirstTick = 0;
    std::unique_ptr<ovui::FeedbackLine> m_pResizeLine;
};
