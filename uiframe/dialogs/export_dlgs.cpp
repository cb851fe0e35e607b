/*
 * Holds the two dialogs of an export: one that collects its options and one that shows its
 * progress. The options travel in public members: onInitDialog copies them into the controls, and
 * onOK checks the controls, copies them back and ends the dialog with IDOK once the checks pass.
 * The progress dialog works alongside the running export, which calls ShowCount; that call pumps
 * messages, so a click on Cancel is handled and shows up in IsCancelled.
 */
#include "uiframe/dialogs/export_dlgs.h"

#include "datamgr/model/product_config.h"
#include "platform/core/file.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame_list.h"
#include "uiframe/exchange/query_exporter.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/ov_message_box.h"

COVExportOptionsDlg::COVExportOptionsDlg(COVFrameList* applet, COVFrameMgr* frameMgr, ovui::Window* parent)
    : ovui::Dialog(OVDLG_EXPORT_OPTIONS, parent), m_pApplet(applet), m_pFrameMgr(frameMgr) {}

COVExportOptionsDlg::~COVExportOptionsDlg() = default;

// A missing control, or one that is not a button, counts as not checked.
bool COVExportOptionsDlg::IsChecked(uint32_t id) const {
    auto* b = dynamic_cast<ovui::Button*>(getDlgItem(id));
    return b && b->getCheck() == 1;
}

void COVExportOptionsDlg::SetChecked(uint32_t id, bool on) {
    if (auto* b = dynamic_cast<ovui::Button*>(getDlgItem(id))) b->setCheck(on ? 1 : 0);
}

void COVExportOptionsDlg::Warn(uint16_t number, const CStringArray& parameters) {
    OVMessageBox(OVFormatMessage(number, parameters, 8).c_str(), ovui::MB_OK | ovui::MB_ICONWARNING, nullptr);
}

bool COVExportOptionsDlg::onInitDialog() {
    // A row choice other than 1 means all rows. Both radio buttons are set, so exactly one is on.
    const uint32_t rows = m_nRowChoice == 1 ? OVIDC_EXPORT_CURRENT_ROW : OVIDC_EXPORT_ALL_ROWS;
    SetChecked(rows, true);
    SetChecked(rows == OVIDC_EXPORT_CURRENT_ROW ? OVIDC_EXPORT_ALL_ROWS : OVIDC_EXPORT_CURRENT_ROW, false);
    bool someHidden = false;
    // Without columns from the caller, the visible ones are taken. For columns A, B and C with B
    // hidden, the list is A and C and the chosen-columns button is checked; with nothing hidden,
    // the all-columns button is.
    if (m_pApplet && m_arrChosenColumns.empty()) {
        for (unsigned i = 0; i < m_pApplet->GetNumColumns(); ++i) {
            COVFieldItem* column = m_pApplet->GetColumn(i);
            if (!column) continue;
            if (column->m_bHidden) someHidden = true;
            else m_arrChosenColumns.push_back(column->m_strFieldName);
        }
    }
    SetChecked(OVIDC_EXPORT_CHOSEN_COLUMNS, someHidden);
    SetChecked(OVIDC_EXPORT_ALL_COLUMNS, !someHidden);
    // Disabling leaves the checks set above in place, and onOK still reads them.
    if (!m_pApplet || !m_pApplet->CanUseHiddenCols()) {
        for (uint32_t id : {OVIDC_EXPORT_CHOSEN_COLUMNS, OVIDC_EXPORT_ALL_COLUMNS, OVIDC_EXPORT_CHOOSE_COLUMNS})
            if (ovui::Window* w = getDlgItem(id)) w->enable(false);
    }
    // The order must follow the numbering of m_nFormatChoice, since entry i stands for choice i +
    // 1.
    const uint32_t formats[] = {OVIDC_EXPORT_HTML, OVIDC_EXPORT_TAB, OVIDC_EXPORT_CSV, OVIDC_EXPORT_DELIMITER};
    for (int i = 0; i < 4; ++i) SetChecked(formats[i], m_nFormatChoice == i + 1);
    // Needs the format buttons set first, because it reads the delimiter's check.
    EnableSeparator();
    if (ovui::Window* w = getDlgItem(OVIDC_EXPORT_SEPARATOR)) w->setText(m_strSeparator);
    SetChecked(OVIDC_EXPORT_OPEN, m_bOpenAfterExport != 0);
    std::string file = m_strFileName;
    // A name from the caller counts as chosen and is kept as given. The default name set below
    // does not, so onOK may add an extension to it.
    m_bFileChosen = !file.empty();
    if (file.empty()) {
        const COVProductConfig* config = m_pFrameMgr ? m_pFrameMgr->m_pProductConfig : nullptr;
        file = ov::JoinPath(COVQueryExporter::TempFolder(config), "output");
    }
    if (ovui::Window* w = getDlgItem(OVIDC_EXPORT_FILE)) w->setText(file);
    centerWindow();
    return true;
}

void COVExportOptionsDlg::EnableSeparator() {
    if (ovui::Window* w = getDlgItem(OVIDC_EXPORT_SEPARATOR)) w->enable(IsChecked(OVIDC_EXPORT_DELIMITER));
}

bool COVExportOptionsDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    switch (id) {
        case OVIDC_EXPORT_HTML:
        case OVIDC_EXPORT_TAB:
        case OVIDC_EXPORT_CSV:
        case OVIDC_EXPORT_DELIMITER:
            if (code == ovui::BN_CLICKED) EnableSeparator();
            return true;
        case OVIDC_EXPORT_CHOSEN_COLUMNS:
        case OVIDC_EXPORT_ALL_COLUMNS:
            if (code == ovui::BN_CLICKED) OnColumnsRadio();
            return true;
        case OVIDC_EXPORT_CHOOSE_COLUMNS:
            if (code == ovui::BN_CLICKED) OnChooseColumns();
            return true;
        case OVIDC_EXPORT_BROWSE:
            if (code == ovui::BN_CLICKED) OnBrowse();
            return true;
        default:
            return ovui::Dialog::onCommand(id, code, control);
    }
}

void COVExportOptionsDlg::OnColumnsRadio() {
    if (IsChecked(OVIDC_EXPORT_CHOSEN_COLUMNS) && m_arrChosenColumns.empty() && m_pApplet) OnChooseColumns();
}

void COVExportOptionsDlg::OnChooseColumns() {
    // The columns-displayed chooser of the list applets is not part of this client yet: the
    // button answers with a warning beep, as it does without an applet.
    ovui::Prompt::instance().beep(ovui::MB_ICONWARNING);
}

void COVExportOptionsDlg::OnBrowse() {
    const bool html = IsChecked(OVIDC_EXPORT_HTML), csv = IsChecked(OVIDC_EXPORT_CSV);
    const char* extension = html ? "html" : csv ? "csv" : "txt";
    // Each filter is a pair of description and patterns separated by bars, and two bars end the
    // list.
    const char* filters = html  ? "HTML Files (*.html)|*.html;*.htm|All Files (*.*)|*.*||"
                          : csv ? "CSV Files (*.csv)|*.csv|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"
                                : "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
    ovui::Window* edit = getDlgItem(OVIDC_EXPORT_FILE);
    ovui::FileChooser chooser(ovui::FileChooser::Mode::Save, edit ? edit->text() : "", extension, filters);
    // A cancelled chooser leaves both the file box and m_bFileChosen as they were.
    if (!chooser.run(this)) return;
    if (edit) edit->setText(chooser.path());
    // From now on onOK adds no extension, even if another format is picked afterwards.
    m_bFileChosen = 1;
}

// Takes the choices over in order and stops at the first one that fails: the user gets a warning
// and the dialog stays open. Members taken over before that point keep their new values.
void COVExportOptionsDlg::onOK() {
    m_nRowChoice = IsChecked(OVIDC_EXPORT_CURRENT_ROW) ? 1 : 2;
    // All columns means the hidden ones too, so the list is built anew from the applet. Without an
    // applet the existing list has to do, and it must not be empty.
    if (IsChecked(OVIDC_EXPORT_ALL_COLUMNS) && m_pApplet) {
        m_arrChosenColumns.clear();
        for (unsigned i = 0; i < m_pApplet->GetNumColumns(); ++i)
            if (COVFieldItem* column = m_pApplet->GetColumn(i)) m_arrChosenColumns.push_back(column->m_strFieldName);
    } else if (m_arrChosenColumns.empty()) {
        Warn(OVMSG_EXPORT_NO_COLUMNS_CHOSEN);
        return;
    }
    // CSV, number 3, is also the result when none of the format buttons is checked.
    m_nFormatChoice = IsChecked(OVIDC_EXPORT_HTML) ? 1 : IsChecked(OVIDC_EXPORT_TAB) ? 2 : IsChecked(OVIDC_EXPORT_DELIMITER) ? 4 : 3;
    // The separator is read and checked for format 4 only; with another format m_strSeparator
    // keeps its value.
    if (m_nFormatChoice == 4) {
        ovui::Window* separator = getDlgItem(OVIDC_EXPORT_SEPARATOR);
        m_strSeparator = separator ? separator->text() : "";
        if (m_strSeparator.empty()) {
            Warn(OVMSG_EXPORT_EMPTY_SEPARATOR, {m_strSeparator});
            return;
        }
    }
    m_bOpenAfterExport = IsChecked(OVIDC_EXPORT_OPEN) ? 1 : 0;
    ovui::Window* file = getDlgItem(OVIDC_EXPORT_FILE);
    // A default path ending in "output" later becomes "output.csv" for format 3 and "output.txt"
    // for formats 2 and 4. A file name that has a dot stays as typed.
    m_strFileName = file ? file->text() : "";
    if (m_strFileName.empty()) {
        Warn(OVMSG_EXPORT_NO_FILE);
        return;
    }
    // The file's own name decides, not the dots of its folders.
    if (!m_bFileChosen && ov::BaseName(m_strFileName).find('.') == std::string::npos)
        m_strFileName += m_nFormatChoice == 1 ? ".html" : m_nFormatChoice == 3 ? ".csv" : ".txt";
    endDialog(ovui::IDOK);
}

// --- Progress -------------------------------------------------------------------------------------

COVExportProgressDlg::COVExportProgressDlg(ovui::Window* parent)
    : ovui::Dialog(OVDLG_EXPORT_PROGRESS, parent), m_pParent(parent) {}

COVExportProgressDlg::~COVExportProgressDlg() {
    // Released only while Cancel still holds the capture, so that a capture taken by another
    // window is left alone.
    if (m_bCapturing && ovui::Window::capture() == getDlgItem(ovui::IDCANCEL)) ovui::Window::releaseCapture();
    m_bCapturing = false;
}

bool COVExportProgressDlg::onInitDialog() {
    centerWindow();
    m_bCancel = false;
    // With the capture on Cancel, mouse input goes to that button while the export runs.
    if (ovui::Window* cancel = getDlgItem(ovui::IDCANCEL)) {
        m_bCapturing = true;
        cancel->setCapture();
    }
    return true;
}

// Does not end the dialog: the window stays until its owner has seen the flag and removes it.
void COVExportProgressDlg::onCancel() { m_bCancel = true; }

void COVExportProgressDlg::onClose() {
    // The flag is cleared before the release, as ShowCount would otherwise take the capture back
    // for Cancel.
    m_bCapturing = false;
    ovui::Window::releaseCapture();
}

void COVExportProgressDlg::ShowCount(int rows) {
    if (!id()) return;
    m_nShown = rows;
    // A window that took the capture meanwhile gives it back to Cancel.
    ovui::Window* cancel = getDlgItem(ovui::IDCANCEL);
    if (m_bCapturing && cancel && ovui::Window::capture() != cancel) cancel->setCapture();
    if (ovui::Window* text = getDlgItem(OVIDC_EXPORT_PROGRESS_TEXT))
        text->setText(OVFormatMessage(OVMSG_EXPORT_PROGRESS, {std::to_string(rows)}, 8));
    // Handlers run inside this call, Cancel's among them, so IsCancelled can have changed by the
    // time ShowCount returns.
    ovui::Application::pumpMessages();
}
