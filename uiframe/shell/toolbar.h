// COVToolBar, the owner-drawn, customisable toolbar of the main window. It draws its buttons
// itself (a caption, a picture of the repository's bitmap category "Command Icons", or both),
// tracks the mouse on the frame manager's idle passes, shows tips, sends a pressed button's command
// to the application's main window, can be split by a draggable grip into the button area and an
// area its subclasses use (the query list of the main toolbar, the step buttons of the history
// bar), and takes part in the customise dialog, which finds toolbars through the process-wide list
// and moves buttons with the operations below. Buttons are added before the window exists; the
// window comes from the dialog template 11471 (Create) and finishes its set-up in OnCreate.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/colors.h"
#include "uiframe/shell/dialog_bar.h"

class COVBitmapDef;
class COVDIB;
class COVFrameMgr;
class COVToolBar;

namespace ovui {
class FeedbackLine;
class Font;
class ToolTipCtl;
}  // namespace ovui

// One button or separator, made and owned by its toolbar.
class COVToolBarBtn : public ov::Object {
public:
    COVToolBarBtn();
    ~COVToolBarBtn() override;
    COVToolBarBtn(const COVToolBarBtn&) = delete;
    COVToolBarBtn& operator=(const COVToolBarBtn&) = delete;

    int IsSeparator() const { return m_bSeparator; }
    int HasImage() const { return m_pImage != nullptr; }

    COVToolBar* m_pToolBar = nullptr;
    int m_nIndex = 0;  // renumbered after every insertion and removal
    std::string m_strCommand;
    int m_bSeparator = 0;
    uint32_t m_nID = 0;  // 0 for a separator
    std::string m_strBitmap, m_strCaption, m_strToolTip;
    // Kept for the client program; the toolbar never draws it.
    std::string m_strShortcut;
    int m_bEnabled = 0;  // from the command-update pass
    int m_bHidden = 0;   // 1 while it does not fit in the button area
    int m_bPressed = 0;
    // Colour, black-and-white and grey copies of the picture, at the bar's zoom.
    std::unique_ptr<COVDIB> m_pImage, m_pBnWImage, m_pGrayImage;
    int m_nImageWidth = 0, m_nImageHeight = 0;
    int m_nCaptionWidth = 0, m_nCaptionHeight = 0;  // measured at layout
    ovui::Rect m_rect;
    ovui::Point m_ptImage;
    uint32_t m_nHelpID = 0;
    // A control that drops down under the button (the history bar's list), not owned.
    ovui::Window* m_pControl = nullptr;
};

class COVToolBar : public COVDialogBar {
public:
    static constexpr uint16_t kTemplate = 11471;
    static constexpr uint16_t kTileBitmap = 15013;
    static constexpr const char* kIconCategory = "Command Icons";
    // To the customise window: a press on a button (lParam the button) or on none.
    static constexpr uint32_t kMsgCustomizeButton = ovui::WM_USER + 501, kMsgCustomizeNone = ovui::WM_USER + 502;
    // The help context of a point on no button.
    static constexpr uint32_t kNoButtonHelp = 65536;
    static constexpr size_t kMaxTipChars = 80;
    static constexpr int kMaxZoom = 10;

    COVToolBar(const char* name, COVFrameMgr* frameMgr);
    ~COVToolBar() override;

    // The window from template 11471 in the main frame, docked at its top; false when it cannot
    // be made.
    bool Create(ovui::Window* parentFrame, uint32_t id);

    const std::string& GetName() const { return m_strName; }
    const std::string& GetDisplayName() const { return m_strDisplayName; }
    // Empty or null: the name.
    void SetDisplayName(const char* name);
    const ovui::Font* GetFont() const { return m_pFont; }
    int GetZoomFactor() const { return m_nZoom; }
    int GetShowToolTips() const { return m_bShowToolTips; }
    int GetShowKBAccel() const { return m_bShowKBAccel; }
    int IsCustomizing() const { return m_pCustomizeWnd != nullptr; }
    int IsTruncated() const { return m_bTruncated; }

    // 0 outside 1 to 10; the pictures are made again at the new size.
    int SetZoomFactor(int factor);
    int SetNormalZoom() { return SetZoomFactor(1); }
    // The tiled background from a bitmap resource (0 removes it); 0 when it cannot be loaded.
    int SetTileBitmap(unsigned id);
    // From a repository bitmap; none for null.
    int SetTileBitmap(COVBitmapDef* def);

    // 0 when the button has neither bitmap name nor caption, or its pictures cannot be made.
    int AddButton(const char* command, uint32_t id, const char* bitmap, const char* caption, const char* toolTip,
                  const char* shortcut, uint32_t helpId);
    int AddSeparator();
    // An index outside 0 to count - 1 appends.
    int InsertButton(int index, const char* command, uint32_t id, const char* bitmap, const char* caption,
                     const char* toolTip, const char* shortcut, uint32_t helpId);
    int InsertSeparator(int index);
    void RemoveButton(int index);
    void RemoveButtonId(uint32_t id);
    // Without a layout.
    void ClearButtons();
    // Customise mode only (else 0): the black frame, and the drop marker before button index.
    int SetActiveButton(COVToolBarBtn* button);
    int SetActiveIndex(int index);

    // The bar forgets its frame manager, for an owner whose frame manager goes before the bar.
    void DetachFrameMgr() { m_pFrameMgr = nullptr; }

    // The list of all toolbars, oldest first: first = 1 restarts; 0 and null past the end.
    static int EnumToolbars(int first, COVToolBar*& toolbar);
    static int GetToolbarAt(ovui::Point screen, COVToolBar*& toolbar);
    static int GetToolbarFor(const ovui::Window* window, COVToolBar*& toolbar);
    // Without regard to case; 0 for an empty name.
    static int GetToolbarName(const char* name, COVToolBar*& toolbar);

    // Virtual operations in their slot order (subclasses in other libraries override by place).
    virtual void SetFont(const ovui::Font* font);
    virtual void SetHeight(int height);
    virtual void SetShowToolTips(int show);
    virtual void SetShowKBAccel(int show);
    virtual void SetCustomizing(ovui::Window* customizeWnd);
    virtual int GetButtonCount() const;
    virtual COVToolBarBtn* GetButton(int index) const;
    // The first button shown whose rectangle holds the client point (separators too).
    virtual COVToolBarBtn* GetButtonAt(ovui::Point point) const;
    virtual COVToolBarBtn* GetButtonMenu(uint32_t id) const;
    virtual void LayoutAll(int force);
    // -1 outside the button area, else the index a button dropped there takes.
    virtual int GetDropIndex(ovui::Point point) const;
    virtual void LayoutBar();
    virtual void LayoutButtons();
    virtual void AdjustGripX(int& x);
    virtual void DoPaint(ovui::Painter& painter);
    virtual void ActivateButton(COVToolBarBtn* button);
    virtual void CreatedButton(COVToolBarBtn* button);
    virtual void DeletingButton(COVToolBarBtn* button);
    virtual void DoUpdateButton(COVToolBarBtn* button);
    virtual int GetMinHeight();
    virtual int GetToolTip(COVToolBarBtn* button, std::string& text);
    virtual void SetupToolTips();
    virtual void UpdateToolTips();
    // WM_CREATE; -1 fails the creation.
    virtual int OnCreate();

    // What the last layout gave, client coordinates.
    const ovui::Rect& GetBarRect() const { return m_rectBar; }
    const ovui::Rect& GetGripperRect() const { return m_rectGripper; }
    const ovui::Rect& GetGripRect() const { return m_rectGrip; }
    const ovui::Rect& GetButtonsRect() const { return m_rectButtons; }
    const ovui::Rect& GetDropMarker() const { return m_rectDropMarker; }
    int GetTextTop() const { return m_nTextTop; }
    int GetTextBottom() const { return m_nTextBottom; }
    // The buttons' widths with their gaps, and the tallest button.
    int GetTotalWidth() const { return m_nTotalWidth; }
    int GetMaxHeight() const { return m_nMaxHeight; }
    int GetGripPercent() const { return m_nGripPercent; }
    int GetGripX() const { return m_nGripX; }
    int HasUserMovedGrip() const { return m_bGripMoved; }
    // The hot button, or in customise mode the active one.
    COVToolBarBtn* GetHotButton() const { return m_pHotBtn; }
    int GetDropIndexShown() const { return m_nDropIndex; }
    const ovui::ToolTipCtl* GetToolTipCtl() const { return m_pToolTip.get(); }
    const ovui::FeedbackLine* GetDragLine() const { return m_pDragLine.get(); }

    // The bar's background (its tile lined up on the screen, or the button face) in rect of
    // surface's client area: the bar itself, or a child that shows the bar behind it.
    void PaintBackground(ovui::Window* surface, ovui::Painter& painter, const ovui::Rect& rect);

    ovui::Size calcFixedLayout(bool stretch, bool horizontal) override;
    void onUpdateCmdUI(ovui::CommandTarget* target, bool disableIfNoHandler) override;
    intptr_t windowProc(ovui::Message& msg) override;

protected:
    bool onCreate() override;
    void onDestroy() override;
    void onSize(int cx, int cy) override;
    bool onEraseBkgnd(ovui::Painter& painter) override;
    void onPaint(ovui::Painter& painter) override;
    void onMouseMove(uint32_t flags, ovui::Point point) override;
    bool onSetCursor(ovui::Window* over, uint32_t hitTest, uint32_t message) override;
    void onCaptureChanged(ovui::Window* newCapture) override;
    void onLButtonDown(uint32_t flags, ovui::Point point) override;
    void onLButtonUp(uint32_t flags, ovui::Point point) override;
    void onLButtonDblClk(uint32_t flags, ovui::Point point) override;
    intptr_t onMessage(const ovui::Message& msg) override;
    uint32_t onHelpHitTest(ovui::Point point) override;

    int RightToLeft() const;
    // A text of the language resources (empty when they have none).
    static std::string LocalText(uint16_t id);
    const ovui::Font& BarFont() const { return *m_pFont; }
    // The height of "Ay" in the bar's font.
    int TextHeight() const;
    // The rectangle as it is placed in right-to-left layout (itself otherwise).
    ovui::Rect Mirrored(const ovui::Rect& rect) const;
    // The button drawn again now.
    void RepaintButton(const COVToolBarBtn* button);
    // A subclass's label (plain text, the button-text colour) at the start of its area, on the
    // text row.
    void DrawLabel(ovui::Painter& painter, const std::string& label, const ovui::Rect& area);
    void StartGripDrag(ovui::Point point);
    void EndGripDrag(ovui::Point point);
    // The grip from the percentage of the client width, through AdjustGripX.
    void ComputeGripX();
    void SetGripPercent(int percent) { m_nGripPercent = percent; }

    std::string m_strName, m_strDisplayName;
    COVFrameMgr* m_pFrameMgr;
    const ovui::Font* m_pFont;
    std::vector<std::unique_ptr<COVToolBarBtn>> m_buttons;
    int m_nTotalWidth = 0, m_nMaxHeight = 0;
    int m_nHeight = 0;
    int m_nZoom = 1;
    std::unique_ptr<COVDIB> m_pTile;
    int m_bShowToolTips = 1, m_bShowKBAccel = 1;
    int m_nGripPercent = -1;  // -1: no split grip
    int m_nGripX = -1;
    ovui::Window* m_pCustomizeWnd = nullptr;
    int m_nTextTop = 0, m_nTextBottom = 0;
    ovui::Rect m_rectBar, m_rectGripper, m_rectGrip, m_rectButtons, m_rectDropMarker;
    std::unique_ptr<ovui::ToolTipCtl> m_pToolTip;
    int m_bTruncated = 0;
    int m_bLayoutPending = 0;  // asked while the window was hidden
    int m_bCapture = 0, m_bGripDrag = 0, m_bGripMoved = 0, m_bTracking = 0;
    COVToolBarBtn* m_pHotBtn = nullptr;
    int m_nDropIndex = -1;
    ovui::Point m_ptLastMouse{-1, -1};
    int m_bMouseMoved = 0;
    std::unique_ptr<ovui::FeedbackLine> m_pDragLine;

private:
    // The button AddButton and InsertButton make: null when it cannot be made.
    std::unique_ptr<COVToolBarBtn> MakeButton(const char* command, uint32_t id, const char* bitmap, const char* caption,
                                              const char* toolTip, const char* shortcut, uint32_t helpId);
    int MakeImages(COVToolBarBtn& button);
    void Insert(int index, std::unique_ptr<COVToolBarBtn> button);
    void Renumber();
    void Remove(size_t index);
    void PressButton(COVToolBarBtn* button);
    void Customize(uint32_t flags, ovui::Point point);
    void SetHot(COVToolBarBtn* button);
    // The drag line at the pointer's x (client), in the main window's client area.
    void DragLineAt(int x, ovui::Point& from, ovui::Point& to);
    void DrawButton(ovui::Painter& painter, COVToolBarBtn& button);
    std::string TipText(uint32_t id);
};
