// COVFrameVertList, the transposed list applet: the records of its work set side by side in a
// grid, one record per grid column (1..N), one list column of the definition per grid row and the
// captions in column 0. A record scroll bar runs below the grid and an alphabet tab bar may sit
// below that. frame_vert_list.cpp declares and sets it up, shows records and query criteria,
// answers the grid's codes, clicks and resizes, keeps an attached list in step and makes its
// bookmark; frame_vert_list_edit.cpp edits cells, walks rows with the keys and paints the
// check-box cells.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "uiframe/applets/frame.h"
#include "uiframe/applets/frame_bookmark.h"

namespace ovui {
class Bitmap;
class Painter;
class ScrollBar;
}  // namespace ovui

class COVFLColStateArray;
class COVListGridWnd;

class COVFrameVertList : public COVFrame {
    OV_DECLARE_DYNCREATE(COVFrameVertList)

public:
    static constexpr uint32_t kDefaultRecordColumns = 3, kMaxRecordColumns = 12;
    static constexpr uint16_t kNoRecord = 0xFFFF;
    // Grid row codes: the applets' "no cursor" and a row no item has.
    static constexpr int kNoCursorRow = -3, kNoItemRow = -5;
    static constexpr int kTabBarHeight = 24;
    // Row style bits.
    static constexpr uint32_t kRowCheckBox = 0x800, kRowShown = 0x20, kRowText = 0x40, kRowLink = 0x80;

    COVFrameVertList();
    ~COVFrameVertList() override;

    // The record columns of a "Number Of Columns" value: its leading number, 0 giving 1, more than
    // 12 (a negative or huge number included) giving 12.
    static uint32_t ParseRecordColumns(std::string_view text);

    // --- Virtual operations added, in slot order ------------------------------------------------
    virtual void NotifyResult(int answer);
    virtual int CanRearrangeCols();
    virtual int OnColResized();
    virtual void OnColsDisplayed() {}
    virtual int OnPositionChange();
    virtual void OnSortOrder();

protected:
    virtual int CanDblClick() { return 0; }

public:
    // --- COVFrame's operations ---------------------------------------------------------------------
    void NotifyBeginQuery() override;
    void NotifyChangeSelection() override;
    void NotifyDeleteRecord(int announce, int fromEnd) override;
    void NotifyNewData(COVFieldItem* item) override;
    void NotifyNewData(const char* field) override;
    void NotifyNewData() override;
    void NotifyNewFieldList() override;
    void NotifyNewActiveField(const char* field, const char* text) override;
    void NotifyNewActiveField(COVFieldItem* item, const char* text) override;
    void NotifyNewActiveRow() override;
    void NotifyNewQuerySpec(COVFieldItem* item) override;
    void NotifyNewQuerySpec(const char* field) override;
    void NotifyNewQuerySpec() override;
    void NotifyNewRecord(int before) override;
    void NotifyPickRequired(const char* field) override;
    void NotifyScrollData(int down) override;
    int DeclareFrame(COVUdfFrame* def) override;
    int InitializeFrame() override;
    void OnActionsSortDlg() override {}
    int CheckDialogMessage(ovui::Message* msg) override;
    void SizeToFit(ovui::Size& size, int keep, int toDefinition) override;
    int PostChangesToBC(int commit) override;
    void ClearFrame() override;
    int CanSort() override;
    void CreateBookmark(std::unique_ptr<COVFrameBookmark>& bookmark) override;
    void GotoBookmark(COVFrameBookmark* bookmark) override;
    int SetFrameActive(int active, COVFrame* other) override;
    int StoreFieldData(COVFieldItem* item) override;
    void ProcessError() override;
    int Synchronize(COVFrame* other, int both) override;
    int SetFirstEditableControlFocus() override;

    // --- Rows ------------------------------------------------------------------------------------
    void AddColRow(COVUdfField* def);
    int BuildColumnArray(int fromWorkSet, CStringArray& texts);
    int BuildHeaderArray(CStringArray& texts);
    void ChangeCurrentRecord(uint16_t record);
    void EndEdit();
    void FloatingEditorClosed() override;
    COVFieldItem* GetColumn(unsigned row) const { return row < m_rows.size() ? m_rows[row] : nullptr; }
    COVFieldItem* GetColumn(const char* field) const;
    unsigned GetNumColumns() const { return static_cast<unsigned>(m_rows.size()); }
    COVFieldItem* GetNotifyColumn(int row) const;
    void ReInitializeFrame();
    void RemoveColumnAll();
    // Saved column states (COVFLColState objects) reorder and hide rows.
    void SetColumnProfile(const COVFLColStateArray* states);

    // --- Editing (frame_vert_list_edit.cpp) ---------------------------------------------------------
    int SetLastEditableControlFocus();
    void ToggleCheckField(COVFieldItem* item);

    // --- Read by the tests ---------------------------------------------------------------------------
    COVListGridWnd* GetGrid() const { return m_pGrid; }
    uint32_t GetRecordColumns() const { return m_nRecordColumns; }
    uint16_t GetCurrentRecord() const { return m_nCurrentRecord; }
    int GetSelectOnActivation() const { return m_bSelectOnActivation; }
    const std::unordered_map<std::string, COVFieldItem*>& GetRowMap() const { return m_rowMap; }
    // The editor's rectangle in grid coordinates for a cell and the data font's text height.
    static ovui::Rect EditorRect(const ovui::Rect& cell, int clipRight, int textHeight);

protected:
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void onHScroll(uint32_t code, int pos, ovui::Window* bar) override;
    void onDestroy() override;
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;

    int OnClick();
    int OnKeyDown();
    int OnPaintCell();
    int OnPaintLate();
    // The glyph centred in rect, its white pixels leaving the background.
    void PaintCellGlyph(ovui::Painter& painter, const ovui::Rect& rect, const ovui::Bitmap& glyph);

    // The cell (column c > 0: record c, row r: row item r); 1 when active or the grid cannot move
    // there, 0 when leaving the previous cell or record was refused.
    int SetCellActive(int column, int row, int withEditor);
    int NextColumn(int backward);
    // The first or last row that is shown and, with a new record pending, may be updated.
    int OpenEditableRow(bool last);
    // The row attributes of every row (check boxes, links).
    void SetRowAttributes();
    // The grid for the record columns and the rows; query: the two columns of the query layout.
    void LayoutGrid(int records, bool query);
    std::string CellText(int column, int row) const;
    int TextHeight() const;
    ovui::ScrollBar* ScrollBarWindow() const;
    void Renumber();

    // Members in their order.
    std::vector<COVFieldItem*> m_rows;
    std::unordered_map<std::string, COVFieldItem*> m_rowMap;
    COVListGridWnd* m_pGrid = nullptr;
    unsigned m_nGridId = 0;
    uint32_t m_nRecordColumns = kDefaultRecordColumns;
    uint16_t m_nCurrentRecord = kNoRecord;
    COVFieldItem* m_pSpareItem = nullptr;
    int m_bSelectOnActivation = 0;
    int m_bHyperLinks = 1;

private:
    std::unique_ptr<COVUdfField> m_spareDef;
    ovui::Rect m_gridRect;
};

// The bookmark of a transposed list: the applet's and the number of record columns. Its stored
// form holds the schema word, the column count and a reserved word only.
class COVFrameVertListBookmark : public COVFrameBookmark {
    OV_DECLARE_SERIAL(COVFrameVertListBookmark)
public:
    COVFrameVertListBookmark();
    ~COVFrameVertListBookmark() override;

    void Serialize(ov::Archive& archive) override;
    std::unique_ptr<COVFrameBookmark> Clone() const override;
    COVFrameBookmark& operator=(const COVFrameBookmark& other) override;

    uint32_t m_nRecordColumns = 0;
    uint32_t m_nReserved = 0;
};
