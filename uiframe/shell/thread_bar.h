// COVThreadBar, the history bar ("History"): a toolbar whose area after the split grip shows the
// navigation history's thread in progress as arrow-shaped step buttons (COVIndexButton), the last
// one pressed, and which owns the drop-down list of saved threads that opens under its "History
// List" button. The history drives it through COVThreadBarIface; a step button's click reaches the
// main window as the command base id + index, and a chosen list entry goes back to the history
// (SelectThread). Until the user drags the grip it sits just after the command buttons.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "uiframe/shell/history.h"
#include "uiframe/shell/toolbar.h"

class COVBitmapCombo;
class COVThreadBar;

// The owner-drawn button of one step: an arrow pointing on (left in right-to-left layout), or
// sunken while it is the current step.
class COVIndexButton : public ovui::Button {
public:
    COVIndexButton(COVFrameMgr* frameMgr, COVThreadBar* bar, int naturalWidth);

    int IsSelected() const { return m_bSelected; }
    // A change repaints the whole bar.
    void SetSelected(int selected);
    int GetNaturalWidth() const { return m_nNaturalWidth; }

    void drawItem(ovui::DrawItem& item) override;

protected:
    // The right button is the context menu's alone: the platform's push button never sees it.
    void onRButtonDown(uint32_t flags, ovui::Point point) override;
    void onRButtonUp(uint32_t flags, ovui::Point point) override;
    void onRButtonDblClk(uint32_t flags, ovui::Point point) override;
    void onContextMenu(ovui::Window* window, ovui::Point screenPoint) override;

private:
    int m_bSelected = 0;
    int m_nNaturalWidth;
    COVFrameMgr* m_pFrameMgr;
    COVThreadBar* m_pBar;
};

class COVThreadBar : public COVToolBar, public COVThreadBarIface {
public:
    static constexpr uint32_t kBaseId = 19500;
    static constexpr uint32_t kListId = 11735;
    static constexpr uint16_t kListBitmap = 11433, kLabelText = 22682;
    static constexpr const char* kHistoryListCommand = "History List";
    static constexpr int kMaxButtonWidth = 200, kMinShare = 20, kDroppedRows = 20;
    // The main window routes base id to base id + 99 to the history: no button is made past that.
    static constexpr int kMaxStepButtons = 100;

    COVThreadBar(COVFrameMgr* frameMgr, uint32_t baseId);
    ~COVThreadBar() override;

    void SetThreadsLabel(const char* label);
    const std::string& GetThreadsLabel() const { return m_strLabel; }

    // What the history asks of its bar.
    void AppendThreadBtn(const char* text) override;
    void RemoveLastThreadBtn() override;
    void ClearThreadBtns() override;
    // The steps told, with those past the last button the bar makes.
    int GetThreadBtnCount() const override;
    void RepaintNow() override;
    void ResetHistoryList() override;
    void AddHistoryEntry(const char* text) override;

    int GetThreadBtnIndex(const COVIndexButton* button) const;
    COVIndexButton* GetThreadBtn(int index) const;
    COVIndexButton* GetSelectedThreadBtn() const;
    // Drops the list of saved threads down under the "History List" button: 1, or 0 with a beep
    // when it is empty.
    int OpenHistory() override;
    COVBitmapCombo* GetHistoryList() const { return m_pList.get(); }
    COVToolBarBtn* GetHistoryListButton() const { return m_pHistoryListBtn; }
    const ovui::Rect& GetThreadRect() const { return m_rectThreads; }
    // Where the first step button starts: after the label in the thread area (the leading edge).
    int GetThreadStart() const;
    int IsShrunk() const { return m_bShrunk; }
    uint32_t GetBaseId() const { return m_nBaseId; }

    void SetFont(const ovui::Font* font) override;
    void SetCustomizing(ovui::Window* customizeWnd) override;
    void LayoutBar() override;
    void LayoutButtons() override;
    void AdjustGripX(int& x) override;
    void DoPaint(ovui::Painter& painter) override;
    void CreatedButton(COVToolBarBtn* button) override;
    void DeletingButton(COVToolBarBtn* button) override;
    void DoUpdateButton(COVToolBarBtn* button) override;
    int OnCreate() override;

protected:
    int GetComboWidth() const;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;

private:
    void AdjustButtons();
    void PlaceList();
    void OnSelectHistory();
    void OnCloseHistory();
    // A step button's rectangle in the bar, written left to right.
    ovui::Rect LogicalRect(const COVIndexButton& button) const;

    std::unique_ptr<COVBitmapCombo> m_pList;
    std::string m_strLabel;
    std::vector<std::unique_ptr<COVIndexButton>> m_threadBtns;
    uint32_t m_nBaseId;
    int m_nNextPos = 0;  // left to right
    int m_bShrunk = 0;
    // Steps told past the last button made; the last of them is the current one.
    int m_nUnshown = 0;
    COVToolBarBtn* m_pHistoryListBtn = nullptr;
    int m_nLabelWidth = 0, m_nLabelHeight = 0;
    ovui::Rect m_rectThreads, m_rectList;
};
