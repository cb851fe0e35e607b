// The export's dialogs: the options of one interactive export over a list applet
// (COVExportOptionsDlg: rows, columns, format, separator, file, open afterwards) and the modeless
// progress of an export of all rows (COVExportProgressDlg, whose Cancel only raises a flag the
// export reads after each row; it keeps the mouse capture so that clicks reach Cancel).
#pragma once
#include <cstdint>
#include <string>

#include "common/object_base.h"
#include "platform/ui/dialog.h"

class COVFrameList;
class COVFrameMgr;

inline constexpr uint16_t OVDLG_EXPORT_OPTIONS = 11449, OVDLG_EXPORT_PROGRESS = 11478;
inline constexpr uint32_t OVIDC_EXPORT_CURRENT_ROW = 11605, OVIDC_EXPORT_ALL_ROWS = 11534,
                          OVIDC_EXPORT_ALL_COLUMNS = 11533, OVIDC_EXPORT_CHOSEN_COLUMNS = 11586,
                          OVIDC_EXPORT_CHOOSE_COLUMNS = 11585, OVIDC_EXPORT_HTML = 11635, OVIDC_EXPORT_TAB = 11751,
                          OVIDC_EXPORT_CSV = 11597, OVIDC_EXPORT_DELIMITER = 11748, OVIDC_EXPORT_SEPARATOR = 11749,
                          OVIDC_EXPORT_OPEN = 11752, OVIDC_EXPORT_FILE = 11608, OVIDC_EXPORT_BROWSE = 11536,
                          OVIDC_EXPORT_PROGRESS_TEXT = 11753;

class COVExportOptionsDlg : public ovui::Dialog {
public:
    COVExportOptionsDlg(COVFrameList* applet, COVFrameMgr* frameMgr, ovui::Window* parent = nullptr);
    ~COVExportOptionsDlg() override;

    // 1 current row, 2 all rows.
    int m_nRowChoice = 2;
    CStringArray m_arrChosenColumns;
    // 1 HTML, 2 tab, 3 CSV, 4 delimiter.
    int m_nFormatChoice = 3;
    std::string m_strFileName;
    std::string m_strSeparator = ",";
    int m_bOpenAfterExport = 0;

protected:
    bool onInitDialog() override;
    void onOK() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;

    void OnColumnsRadio();
    void OnChooseColumns();
    void OnBrowse();
    void EnableSeparator();
    std::string Checked(uint32_t id) const;
    bool IsChecked(uint32_t id) const;
    void SetChecked(uint32_t id, bool on);
    void Warn(uint16_t number, const CStringArray& parameters = {});

    COVFrameList* m_pApplet;
    COVFrameMgr* m_pFrameMgr;
    int m_bFileChosen = 0;
};

class COVExportProgressDlg : public ovui::Dialog {
public:
    explicit COVExportProgressDlg(ovui::Window* parent);
    ~COVExportProgressDlg() override;

    // The row count in the text, then every pending message; nothing before the window exists.
    void ShowCount(int rows);
    bool IsCancelled() const { return m_bCancel; }
    bool IsCapturing() const { return m_bCapturing; }

protected:
    bool onInitDialog() override;
    void onCancel() override;
    void onClose() override;

    ovui::Window* m_pParent;
    bool m_bCancel = false;
    bool m_bCapturing = false;
    int m_nShown = -1;
};
