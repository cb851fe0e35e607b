// The list applet's two modal dialogs: COVFrListColsDisplayedDlg chooses the displayed columns
// and their order (an available and a displayed list, arrow buttons, the status text of the
// chosen column and a reset to the definition's layout); COVFrListSortOrderDlg chooses up to
// three sort columns, each ascending or descending, from and back to a sort text.
// Columns are named to the user by their captions, the sort text by their fields.
#pragma once
#include <cstdint>
#include <string>

#include "common/object_base.h"
#include "platform/ui/dialog.h"

class COVFrameList;
class COVFieldItem;

namespace ovui {
class Button;
class ComboBox;
class ListBox;
}  // namespace ovui

inline constexpr uint16_t OVDLG_COLS_DISPLAYED = 11451, OVDLG_SORT_ORDER = 11452;
inline constexpr uint32_t OVIDC_COLS_ADD = 11610, OVIDC_COLS_ADD_ALL = 11611, OVIDC_COLS_AVAILABLE = 11612,
                          OVIDC_COLS_DESCRIPTION = 11613, OVIDC_COLS_DISPLAYED = 11614, OVIDC_COLS_DOWN = 11615,
                          OVIDC_COLS_UP = 11616, OVIDC_COLS_REMOVE = 11617, OVIDC_COLS_REMOVE_ALL = 11618,
                          OVIDC_COLS_RESET = 11619, OVIDC_COLS_LABEL = 11754;
// Row r (1 to 3) of the sort dialog: its label, column list and direction buttons.
inline constexpr uint32_t OVIDC_SORT_ASCENDING = 11619, OVIDC_SORT_COLUMN = 11622, OVIDC_SORT_DESCENDING = 11625,
                          OVIDC_SORT_LABEL = 11628;

class COVFrListColsDisplayedDlg : public ovui::Dialog {
public:
    COVFrListColsDisplayedDlg(ovui::Window* parent, COVFrameList* list);
    ~COVFrListColsDisplayedDlg() override;

    void SetChosenLabel(const char* label) { m_strChosenLabel = label ? label : ""; }
    void SetDisplayedCols(const CStringArray& captions) { m_arrCaptions = captions; }
    int GetDisplayedCols(CStringArray& captions) const;

protected:
    bool onInitDialog() override;
    void onOK() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void OnSelectAvail();
    void OnSelectUsed();
    void OnAdd();
    void OnAddAll();
    void OnRemove();
    void OnRemoveAll();
    void OnMoveUp();
    void OnMoveDown();
    void OnReset();

private:
    void UpdateButtons();
    void SelectionChanged(ovui::ListBox* list, ovui::ListBox* other);
    // The selected items of from, from the first, moved to the end of to, selected.
    void Move(ovui::ListBox* from, ovui::ListBox* to, bool all);
    void MoveBy(int step);

    COVFrameList* m_pList;
    std::string m_strChosenLabel;
    CStringArray m_arrCaptions;
    ovui::ListBox* m_pAvailable = nullptr;
    ovui::ListBox* m_pDisplayed = nullptr;
};

class COVFrListSortOrderDlg : public ovui::Dialog {
public:
    COVFrListSortOrderDlg(ovui::Window* parent, COVFrameList* list);
    ~COVFrListSortOrderDlg() override;

    // 0 when the parsing stopped at an empty element, else 1.
    int SetSortSpec(const std::string& spec);
    int GetSortSpec(std::string& spec) const;
    // "A" or "D" and the column's caption, one per sort column in priority order.
    const CStringArray& GetSortEntries() const { return m_arrEntries; }

protected:
    bool onInitDialog() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void onPaint(ovui::Painter& painter) override;
    void OnSelectCol1() { RowChanged(1); }
    void OnSelectCol2() { RowChanged(2); }
    void OnSelectCol3() { RowChanged(3); }

private:
    void RowChanged(int row);
    void ShowRows();
    ovui::ComboBox* Column(int row) const;
    ovui::Button* Direction(int row, bool descending) const;

    COVFrameList* m_pList;
    int m_bBusy = 0;
    CStringArray m_arrEntries;
    std::string m_strNone;
};
