// COVFrameList, the list applet: an applet whose fields are the columns of a grid control. Each
// grid row shows one row of the applet's work set (its window onto the business component's
// cached rows), the current record's row header carries the marker, and one floating field
// editor sits over the active cell. A vertical record scroll bar stands at the grid's right edge
// and an alphabet tab bar may sit below it. frame_list.cpp makes the columns, the record buffers
// and the grid's set-up and paints the check-box cells; frame_list_rows.cpp keeps the rows in
// step with the component's notifications; frame_list_edit.cpp answers the grid's notices: cell
// editing, clicks, keys and row changes. Plug-in lists derive from it, so the virtual operations
// it adds keep their order.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "uiframe/applets/frame.h"

namespace ovui {
class CDataTbl;
class ScrollBar;
struct GridPaintContext;
}  // namespace ovui

class COVFLColStateArray;

class COVFrameList : public COVFrame {
    OV_DECLARE_DYNCREATE(COVFrameList)

public:
    // The grid row of no record, and the work-set statuses that end a walk quietly.
    static constexpr uint16_t kNoRow = 0xFFFF;
    // Query-mode text lengths of a bound and an unbound column.
    static constexpr int kQueryLength = 512, kUnboundQueryLength = 32, kMaxLength = 16382;
    // The width in characters a column has when nothing gives one.
    static constexpr int kDefaultChars = 10, kDefaultPixels = 100;
    // The tab bar's height below the grid.
    static constexpr int kTabBarHeight = 24;
    // Grid column codes.
    static constexpr int kRowHeaderColumn = 0xFFFB;

    COVFrameList();
    ~COVFrameList() override;

    // --- Virtual operations added, in slot order ------------------------------------------------
    // Shows the columns of these captions in that order and hides the rest; an empty array
    // restores the definition's layout (frame_list_columns.cpp).
    virtual void RearrangeColumns(CStringArray& captions);
    // The business component's active fields.
    virtual void GetDefaultFields(CStringArray& names);
    virtual void OnActionsMergeRecords();
    virtual int OnClick();
    virtual int OnColResized();
    virtual int OnColumnDrag();
    virtual int OnDoubleClick();
    virtual int OnRightClick();
    virtual int OnRightDoubleClick() { return 0; }
    virtual int SetLastEditableControlFocus();
    // Opens the cell (and its editor with withEditor): 1 done, 0 refused (the cursor stays).
    virtual int SetCellActive(uint16_t column, uint32_t row, int withEditor);
    virtual int CanRearrangeCols();
    virtual int CanUseHiddenCols() { return 1; }
    virtual void SetHyperLinks(int on);
    // Appends one state per column in column order / applies the states in their order.
    virtual int GetColumnProfile(COVFLColStateArray* states);
    virtual int SetColumnProfile(COVFLColStateArray* states);
    // The component and the Id of the row under a grid point: 0, -1 without a row or an Id, or
    // the component's status.
    virtual int GetDropPointDetails(ovui::Point point, COVBusComp*& busComp, std::string& id);
    // The record buffer filled from the current record (0) or the work set's current row (1).
    virtual void BuildDataTableRecord(int fromWorkSet);
    virtual int CanDblClick() { return 0; }
    virtual int OnBeginDragDrop();

    // --- COVFrame's operations ---------------------------------------------------------------------
    void NotifyBeginQuery() override;
    void NotifyDeleteRecord(int announce, int fromEnd) override;
    void NotifyEndQuery() override;
    void NotifyNewData(COVFieldItem* column) override;
    void NotifyNewData(const char* field) override;
    void NotifyNewData() override;
    void NotifyNewFieldList() override;
    void NotifyNewActiveField(const char* field, const char* text) override;
    void NotifyNewActiveField(COVFieldItem* item, const char* text) override;
    void NotifyNewActiveRow() override;
    void NotifyNewQuerySpec(COVFieldItem* column) override;
    void NotifyNewQuerySpec(const char* field) override;
    void NotifyNewQuerySpec() override;
    void NotifyNewRecord(int before) override;
    void NotifyNewRecordData() override;
    void NotifyNoData() override;
    void NotifyPickRequired(const char* field) override;
    void NotifyScrollData(int down) override;
    int DeclareFrame(COVUdfFrame* def) override;
    int InitializeFrame() override;
    void OnActionsDeleteitem() override;
    void OnActionsSave() override;
    void OnActionsUpdate() override;
    int CheckDialogMessage(ovui::Message* msg) override;
    void SizeToFit(ovui::Size& size, int keep, int toDefinition) override;
    int PostChangesToBC(int commit) override;
    void ClearFrame() override;
    int SetFrameActive(int active, COVFrame* other) override;
    int SetFieldActive(COVFieldItem* item) override;
    int StoreFieldData(COVFieldItem* item) override;
    void ProcessError() override;
    int SetFirstEditableControlFocus() override;
    int IsMultiRecSelected() override;
    void CalculateAndSetWorkSetSize() override;
    void NotifyExecute() override;
    void NotifyChangeSelection() override;
    void NotifyNewSelection(int selected) override;
    void NotifySelModeChange(int multi) override;
    void OnActionsCalculateTotal() override;
    void OnActionsSortOne(int ascending) override;
    void OnActionsSortDlg() override;
    void CanCalculateTotal(int& enable, int& check) override;
    int CanSort() override;
    void SaveFramePreference() override;
    void PrepareContextMenu(ovui::Menu& menu) override;
    int CanInvokeMethod(const char* name) override;

    // --- Totals, sorting, the columns and the selection (frame_list_totals.cpp,
    // frame_list_columns.cpp) ---------------------------------------------------------------------
    // Every total (null) or one column's.
    void CalculateTotal(COVFieldItem* column);
    // The totals after an insert (1068), a delete (1069, the record buffer holding the row) or a
    // cell change (1078).
    void ReCalculateTotal(uint16_t op, COVFieldItem* column);
    void ResetTotalStyle();
    int IsTotalRowShown() const { return m_bTotalRowShown; }
    int AreTotalsShown() const { return m_bTotalsShown; }
    void OnSortOrder();
    int CanUpdateSortOrder();
    void OnColsDisplayed();
    int CanUpdateColsDisplayed();
    void HideSelection();
    void ShowSelection();
    // A double click on a column title: locks up to it, or unlocks every column.
    void LockColumns(int column);
    int AllowBeginDrag();
    // The row under a drag is highlighted while the applet highlights drop rows.
    uint32_t OnDragOver(uint32_t keyState, ovui::Point point) override;
    void OnDragLeave() override;
    // The session's key of this applet's column layout in the current view.
    std::string ColumnProfileKey() const;
    // The captions of the visible columns, in column order.
    CStringArray VisibleCaptions() const;
    // A column's current width in pixels, read from the grid.
    int ColumnPixels(const COVFieldItem* column) const;

    // --- Columns ---------------------------------------------------------------------------------
    void AddColumn(COVUdfField* def) { InsertColumnAt(static_cast<unsigned>(m_columns.size()), def); }
    void InsertColumnAt(unsigned index, COVUdfField* def);
    void RemoveColumnAt(unsigned index, unsigned count);
    void RemoveColumnAll();
    COVFieldItem* GetColumn(unsigned index) const { return index < m_columns.size() ? m_columns[index] : nullptr; }
    COVFieldItem* GetColumn(const char* field) const;
    unsigned GetNumColumns() const { return static_cast<unsigned>(m_columns.size()); }
    // The item of a grid column: the row header's, a column's, or the spare one beyond them.
    COVFieldItem* GetNotifyColumn(uint16_t column) const;
    void RemapColumn(COVFieldItem* column, const char* field);
    // Sets the grid up again from the preferences and the columns.
    void ReInitializeFrame();
    int GetHyperLinks() const { return m_bHyperLinks; }
    // The answer to the grid's notice being handled, while the applet is visible.
    void NotifyResult(int answer);
    // Ends the grid's own edit, keeping its text.
    void EndEdit();
    void FloatingEditorClosed() override;
    // Step 16 of a bookmark's return: the focused applet and its active field.
    void RestoreBookmarkFocus(int wasActive, COVFieldItem* activeItem);
    // Only a bookmark of the active applet: the applet takes the focus, then its remembered
    // control the keyboard focus, or its remembered column opens on the cursor row.
    void GotoBookmark(COVFrameBookmark* bookmark) override;

    // --- Read by the tests and the later parts -----------------------------------------------------
    ovui::CDataTbl* GetGrid() const { return m_pGrid; }
    uint16_t GetCurrentRecordRow() const { return m_nCurrentRecordRow; }
    // Whether the grid's cursor is on the row of the component's current record (true while
    // there is none, or in query state): the row the next edit goes to is the record shown.
    bool CursorOnCurrentRecord() const;
    int GetRecordLength() const { return m_nRecordLength; }
    // The slot texts of the record buffer, each up to its NUL.
    std::vector<std::string> GetRecordTexts() const;
    void SetNewRecordOnTab(int on) { m_bNewRecordOnTab = on; }
    int IsDefaultColumns() const { return m_bDefaultColumns; }
    // The floating editor's rectangle for a cell rectangle in grid coordinates.
    static ovui::Rect EditorRect(const ovui::Rect& cell, int clipRight, int textHeight, bool multiLine);
    // text cut to a slot of slot bytes (its NUL included), never inside a character.
    static std::string CutToSlot(const std::string& text, int slot);
    // The row spacing of a spacing index for a text height.
    static int RowSpacing(int spacingIndex, int textHeight);

protected:
    // Grid codes to handlers, the floating editor's notices, then the applet's.
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    intptr_t onMessage(const ovui::Message& msg) override;
    // The grid and the tab bar go before the applet's own end, which may still be told of the
    // component's last notifications.
    void onDestroy() override;
    void onSetFocus(ovui::Window* old) override;
    void onKillFocus(ovui::Window* next) override;
    // Painted cells: the check-box columns' cells (answer 1) and their titles' bitmaps.
    int OnPaintCell();
    int OnPaintLate();
    void PaintCellGlyph(ovui::Painter& painter, const ovui::Rect& rect, COVFieldItem* column);
    int OnPositionChange();
    int OnKeyDown();
    int OnPreHScroll();
    int NextColumn(int backwards);
    void ToggleCheckField(COVFieldItem* column);
    void ConfigureColumn(COVFieldItem* column);
    void ChangeCurrentRecord(uint16_t row);
    int SetRowHeight(int row);
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    // The context menu's columns-displayed (11356) and sort-order (11357) commands.
    bool handleCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) override;
    // The saved layout of the session applied while the grid is set up.
    void ApplySavedProfile();

    // Members in their order.
    ovui::CDataTbl* m_pGrid = nullptr;
    unsigned m_nGridId = 0;
    std::vector<COVFieldItem*> m_columns;
    std::unordered_map<std::string, COVFieldItem*> m_columnMap;
    int m_bTotalsShown = 1;
    int m_bHyperLinks = 1;
    int m_bCaretAtStart = 0;
    int m_bColumnsChanged = 0;
    int m_bGridReady = 0;
    int m_bTotalsStale = 0;
    int m_bDefaultColumns = 0;
    int m_bLiveColumns = 0;
    int m_bNewRecordOnTab = 0;
    int m_bTotalsAvailable = 0;
    int m_bTotalRowShown = 0;
    int m_bMultiLineRows = 0;
    uint16_t m_nCurrentRecordRow = kNoRow;
    // A cell's text refused as too long for its field: the editor opens with it again.
    COVFieldItem* m_pRefusedItem = nullptr;
    std::string m_strRefusedText;
    std::vector<char> m_recordBuffer, m_totalBuffer, m_cellBuffer;
    int m_nRecordLength = 3;
    int m_nLargestSlot = 0;
    COVFieldItem* m_pRowHeaderItem = nullptr;
    COVFieldItem* m_pSpareItem = nullptr;
    int m_nPressedColumn = -1;
    uint16_t m_nPrevDropRow = kNoRow, m_nDropRow = kNoRow;
    // The texts of the total row, shown again after a refill.
    std::vector<std::string> m_totalTexts;

private:
    // The slot of each column in the record buffer.
    struct Slot {
        int offset = 0, size = 0;
    };
    int SlotLength(const COVFieldItem& column) const;
    void ResetBuffers();
    void AllocateBuffers();
    void PutInSlot(size_t column, const std::string& text);
    std::vector<std::string> BufferTexts(const std::vector<char>& buffer) const;
    // The default columns of the active fields; chars > 0 gives that width in characters.
    void AddDefaultColumns(int chars, bool editorByField);
    // Where the grid, its scroll bar and the tab bar go inside the grid item's full rectangle.
    void LayoutGridParts(const ovui::Rect& full);
    void FitColumns();
    void PlaceGrid();
    int DataRows() const;
    void EmptyGrid();
    void AppendRecord(const std::vector<std::string>& texts, int at);
    // After a refill: the stale totals computed again, else the kept total row shown again.
    void ShowTotalRow();
    // The applet's own part of a row change: the track text, read-only states and the field.
    void FrameRowChanged();
    // The floating editor over a cell, or placed again after a scroll.
    int OpenEditor(COVFieldItem* column, int row);
    void PlaceEditor();
    void OpenCursorCell(int withEditor);
    bool IsOnColumn(const COVFieldItem* item) const;
    std::string CellText(int column, int row) const;
    ovui::ScrollBar* ScrollBarWindow() const;
    int TextHeight() const;

    std::vector<Slot> m_slots;
    std::vector<std::unique_ptr<COVUdfField>> m_defaultDefs;  // the default columns' definitions
    ovui::Rect m_gridFull;  // the grid item's rectangle before the scroll bar and tab bar take theirs
    ovui::Rect m_gridPlaced;
    // The columns have their query look (lengths, editable, no links) between the query's begin
    // and end, whichever order the component sets its state in.
    int m_bQueryColumns = 0;
};
