// COVToolBarCombo, the main toolbar ("Main"): a toolbar whose area after the split grip holds a
// label and the drop-down list of the current business object's named queries, which the frame
// manager fills (BuildQueryList). Choosing an entry runs that query (ExecNamedQuery). The grip
// starts at 77 percent of the bar (23 in right-to-left layout); the list hides when the area
// leaves it 49 pixels or less.
#pragma once
#include <memory>
#include <string>

#include "uiframe/shell/toolbar.h"

class COVBitmapCombo;

class COVToolBarCombo : public COVToolBar {
public:
    static constexpr uint32_t kListId = 11737;
    static constexpr uint16_t kListBitmap = 11431, kLabelText = 22691;
    static constexpr int kGripPercent = 77, kGripPercentRightToLeft = 23;
    static constexpr int kDroppedRows = 10;
    // The list is shown only when it is wider than this.
    static constexpr int kHideWidth = 49;

    explicit COVToolBarCombo(COVFrameMgr* frameMgr);
    ~COVToolBarCombo() override;

    void SetQueryLabel(const char* label);
    const std::string& GetQueryLabel() const { return m_strLabel; }
    COVBitmapCombo* GetComboBox() const { return m_pList.get(); }
    int OpenQueries();
    const ovui::Rect& GetQueryRect() const { return m_rectQuery; }

    void SetFont(const ovui::Font* font) override;
    void SetCustomizing(ovui::Window* customizeWnd) override;
    void LayoutBar() override;
    void AdjustGripX(int& x) override;
    void DoPaint(ovui::Painter& painter) override;
    int GetMinHeight() override;
    int OnCreate() override;

protected:
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;

private:
    void OnSelectQuery();

    std::unique_ptr<COVBitmapCombo> m_pList;
    std::string m_strLabel;
    int m_nLabelWidth = 0, m_nLabelHeight = 0;
    ovui::Rect m_rectQuery;
};
