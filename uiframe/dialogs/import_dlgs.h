// The pages of one delimited-text import: the setup (file, source, header line, delimiter,
// conflict mode), the field mapping of the file's columns, the status with the counts and the
// error log, and the two pages the engine shows while inserting: the conflict resolution of a
// line that matches records and the pick page of a value missing from its pick list. Each reads
// and writes the engine (COVImport) directly.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "uiframe/exchange/import.h"

class COVFrameServices;
namespace ovui {
class Font;
class ListBox;
}

inline constexpr uint16_t OVDLG_IMPORT_MAP = 11455, OVDLG_IMPORT_PICK = 11456, OVDLG_IMPORT_CONFLICT = 11457,
                          OVDLG_IMPORT_SETUP = 11458, OVDLG_IMPORT_STATUS = 11459;
inline constexpr uint32_t OVIDC_IMPORT_FILE = 11651, OVIDC_IMPORT_BROWSE = 11650, OVIDC_IMPORT_SOURCE = 11638,
                          OVIDC_IMPORT_SOURCE_TEXT = 11663, OVIDC_IMPORT_HEADER = 11637, OVIDC_IMPORT_COMMA = 11657,
                          OVIDC_IMPORT_TAB = 11658, OVIDC_IMPORT_REPORT = 11659, OVIDC_IMPORT_UPDATE = 11660,
                          OVIDC_IMPORT_INSERT = 11661;
inline constexpr uint32_t OVIDC_IMPORT_MAP_FILE = 11649, OVIDC_IMPORT_MAP_PROMPT = 11662,
                          OVIDC_IMPORT_MAP_SOURCE = 11648, OVIDC_IMPORT_MAP_DEST = 11645, OVIDC_IMPORT_MAP_PREV = 11647,
                          OVIDC_IMPORT_MAP_NEXT = 11646, OVIDC_IMPORT_MAP_LINE = 11665;
inline constexpr uint32_t OVIDC_IMPORT_STATUS_HEADING = 11669, OVIDC_IMPORT_STATUS_LINES = 11670,
                          OVIDC_IMPORT_STATUS_INSERTED = 11667, OVIDC_IMPORT_STATUS_WARNED = 11668,
                          OVIDC_IMPORT_STATUS_REJECTED = 11666, OVIDC_IMPORT_STATUS_LOG = 11653;
inline constexpr uint32_t OVIDC_IMPORT_VALUES = 11644, OVIDC_IMPORT_CONFLICT_ROWS = 11639,
                          OVIDC_IMPORT_CONFLICT_SKIP = 11640, OVIDC_IMPORT_CONFLICT_SKIP_ALL = 11641,
                          OVIDC_IMPORT_CONFLICT_NEW = 11642, OVIDC_IMPORT_CONFLICT_UPDATE = 11643,
                          OVIDC_IMPORT_CONFLICT_ABORT = 11636, OVIDC_IMPORT_PICK_ROWS = 11656,
                          OVIDC_IMPORT_PICK_PROMPT = 11664, OVIDC_IMPORT_PICK_NEW = 11654, OVIDC_IMPORT_PICK_PICK = 11655;
inline constexpr uint16_t OVTXT_IMPORT_ELLIPSIS = 21262;

class COVImportSetupDlg : public ovui::Dialog {
public:
    COVImportSetupDlg(COVImport* engine, COVFrameServices* frameMgr, ovui::Window* parent = nullptr);

    virtual void OnSelectImportSrc();

    int m_nDelimiterChoice = 0;
    int m_nConflictModeChoice = 0;

protected:
    bool onInitDialog() override;
    void onOK() override;
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void OnBrowse();

    COVImport* m_pEngine;
    COVFrameServices* m_pFrameMgr;
};

class COVImportMapFieldDlg : public ovui::Dialog {
public:
    COVImportMapFieldDlg(COVImport* engine, COVFrameServices* frameMgr, ovui::Window* parent = nullptr);

    void OnSelSource();
    void OnSelDest();
    void OnPrev();
    void OnNext();
    void RebuildSource();
    void RebuildDest();
    void ReplaceDestName(int index, const std::string& name);
    void UpdateRecordNo();
    // Whether the chosen named source maps the column (or the field) itself.
    int IsSourceFieldMapped(unsigned column) const;
    int IsDestFieldMapped(const std::string& field) const;

protected:
    bool onInitDialog() override;
    void onOK() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    ovui::ListBox* Source() const;
    ovui::ListBox* Dest() const;

    COVImport* m_pEngine;
    COVFrameServices* m_pFrameMgr;
    int m_nTabPosition = 0;
};

class COVImportStatusDlg : public ovui::Dialog {
public:
    COVImportStatusDlg(COVImport* engine, COVFrameServices* frameMgr, ovui::Window* parent = nullptr);

    virtual void OnMore();

protected:
    bool onInitDialog() override;
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;

    COVImport* m_pEngine;
    COVFrameServices* m_pFrameMgr;
    int m_nDataLines = 0;
};

class COVImportConfResDlg : public ovui::Dialog {
public:
    COVImportConfResDlg(const CStringArray& keyValues, const CStringArray& auxValues, const COVImportRows& rows,
                        COVImport* engine, COVFrameServices* frameMgr, ovui::Window* parent = nullptr);

    virtual void OnAbort();

protected:
    bool onInitDialog() override;
    void onOK() override;
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;

    CStringArray m_arrKeyValues, m_arrAuxValues;
    const COVImportRows& m_rows;
    COVImport* m_pEngine;
    COVFrameServices* m_pFrameMgr;
    int m_nChoice = 0;
};

class COVImportPickDlg : public ovui::Dialog {
public:
    COVImportPickDlg(const CStringArray& values, const COVImportRows& rows, COVImport* engine, const std::string& field,
                     COVFrameServices* frameMgr, ovui::Window* parent = nullptr);

    virtual void OnNew();
    virtual void OnPick();

protected:
    bool onInitDialog() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;

    CStringArray m_arrValues;
    const COVImportRows& m_rows;
    COVImport* m_pEngine;
    std::string m_strField;
    COVFrameServices* m_pFrameMgr;
};

// The rows of candidate records as list entries: each value followed by the separator, the row id
// (the last element) left out.
void OVFillCandidateList(ovui::ListBox& list, const COVImportRows& rows, const std::string& separator);
// A source value shortened to fit width pixels in font: its longest prefix of at most 25 bytes
// (never splitting a character) narrower than width, and the ellipsis.
std::string OVShortenImportValue(const std::string& value, int width, const std::string& ellipsis,
                                 const ovui::Font& font);
// A text that fits width pixels in font on one line: as it is, else its start and its end around
// the ellipsis (whole characters, the end as long as the start or one longer), so a path keeps
// its folder's beginning and its file's name.
std::string OVElideMiddle(const std::string& text, int width, const std::string& ellipsis, const ovui::Font& font);
