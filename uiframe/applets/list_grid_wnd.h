// COVListGridWnd, the grid window of the transposed list: a grid whose column 0 shows the row
// captions and whose columns 1..N show one record each. It keeps the display settings and colours
// it is given by name, lays the grid out for a number of record columns (or the two columns of the
// query layout) and does the pixel arithmetic: equal record columns, rows fitted to whole heights
// and the number of record columns after the user resized one. The grid's style words (window,
// grid and column) are read through one table of named flags each.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/grid.h"

namespace ovui {
class Font;
}

class COVListGridWnd : public ovui::CDataTbl {
public:
    // The window style: clip siblings, vertical scroll bar, tab stop and the grid bits 14FC.
    static constexpr uint32_t kWindowStyle = 0x042114FC;
    // Grid style bits (the grid's own part of the window style).
    static constexpr uint32_t kGridMultiLine = 0x0004, kGridTitles = 0x0008, kGridColumnDrag = 0x0010,
                              kGridRowHeader = 0x0020, kGridHorzLines = 0x0040, kGridVertLines = 0x0080,
                              kGridSingleColumnMark = 0x0400, kGridFlat = 0x0800, kGrid3d = 0x1000,
                              kGridActiveCells = 0x4000;
    // Column style bits.
    static constexpr uint32_t kColHeaderArrow = 0x0002, kColEditable = 0x0004, kColReadOnly = 0x0008,
                              kColHeaderSizable = 0x0100, kColHeaderMovable = 0x0200, kColRecord = 0x0400,
                              kColLocked = 0x2000;
    static constexpr uint32_t kRecordColumnStyle = kColRecord | kColReadOnly, kCaptionColumnStyle = kColLocked | kColReadOnly;
    static constexpr uint32_t kTitleStyle = 135;
    static constexpr int kDataLength = 1024, kMaxCellChars = 1024;
    static constexpr int kCaptionWidth = 120;

    COVListGridWnd();
    ~COVListGridWnd() override;

    // A child of parent with the window style above.
    bool Create(const ovui::Rect& rect, ovui::Window* parent, uint32_t controlId);

    // The named flags of a style word and back, through the one table per kind.
    static ovui::GridStyle GridStyleOf(uint32_t word, const ovui::GridStyle& base = {});
    static uint32_t GridWordOf(const ovui::GridStyle& style);
    static uint32_t WindowStyleOf(uint32_t word);  // the WS_ part
    // A column's style word: kept as given, its editable, read-only and locked bits also in the
    // column's state.
    uint32_t GetColumnStyle(int column) const;
    int SetColumnStyle(int column, uint32_t word);

    // Colours and settings by name; a name never set reads 0, a null or empty name is ignored.
    void SetColor(const char* name, ovui::Color value);
    ovui::Color GetColor(const char* name) const;
    void SetSetting(const char* name, int value);
    int GetSetting(const char* name) const;
    void SetGridFont(const ovui::Font* font, int caption);

    int ApplySettings();
    // requested: record columns + 1; columns: records shown + 1, negative for the query layout;
    // rows: the row items.
    void SetDimensions(int requested, int columns, int rows);
    void SetupColumn(int requested, int column);
    void SetRowAttribute(int row, uint32_t bits, int on);
    void SetRowLink(int row, int on);
    void DeleteAllRows();
    int GetCellText(int column, int row, std::string& text);
    // At most kMaxCellChars characters.
    int SetCellText(int column, int row, const std::string& text);
    int SetColumnTexts(int column, const std::vector<std::string>& texts);
    // The window rectangle unchanged and the fitted one that shows whole rows.
    void FitRows(ovui::Rect& windowRect, ovui::Rect& fitted);
    // The record columns that fit after a resize, 0 when no width changed.
    int ComputeRecordColumns();
    int IsSettingUp() const { return m_nSettingUp != 0; }

    // Read by the applet and the tests.
    int GetCaptionWidth() const { return m_nCaptionWidth; }
    int GetRecordWidth() const { return m_nRecordWidth; }
    int GetLastColumns() const { return m_nLastColumns; }
    const ovui::Rect& GetLastClient() const { return m_lastClient; }
    // How many times SetDimensions laid the grid out (not when nothing changed).
    int GetLayoutCount() const { return m_nLayouts; }
    // The client area less the vertical scroll bar's strip.
    ovui::Rect GridClient() const;
    static const ovui::GridCursor& IBeamCursor();
    static const ovui::GridCursor& LinkCursor();

private:
    struct Counter {
        int& n;
        explicit Counter(int& c) : n(c) { ++n; }
        ~Counter() { --n; }
    };
    ovui::ColorSet NamedSet(const char* a, const char* b, const char* c, const char* d, const char* e) const;

    int m_nSettingUp = 0;
    int m_nLastColumns = 0;
    int m_nLastRows = 0;
    int m_nLastRequested = 0;
    const ovui::Font* m_pRecordFont = nullptr;
    const ovui::Font* m_pCaptionFont = nullptr;
    ovui::Rect m_lastClient;
    int m_nCaptionWidth = kCaptionWidth;
    int m_nRecordWidth = 0;
    std::map<std::string, ovui::Color> m_colors;
    std::map<std::string, int> m_settings;
    int m_nLayouts = 0;
    uint32_t m_nRowHeaderStyle = 0;
};
