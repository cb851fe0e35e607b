/*
 * Shows a small modal prompt. The constructor stores the texts and position, onInitDialog copies
 * them into the controls, and onOK or onCancel sets m_strEntered before ending the dialog, so the
 * caller reads GetEntered afterwards.
 */
#include "uiframe/dialogs/input_box_dlg.h"

#include "platform/ui/data_exchange.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_control.h"

COVInputBoxDlg::COVInputBoxDlg(const std::string& prompt, const std::string& title, const std::string& defaultText,
                               int x, int y, ovui::Window* parent)
    : ovui::Dialog(OVDLG_INPUTBOX, parent), m_strPrompt(prompt), m_strTitle(title), m_strDefault(defaultText),
      m_nX(x), m_nY(y) {}

COVInputBoxDlg::~COVInputBoxDlg() = default;

void COVInputBoxDlg::doDataExchange(ovui::DataExchange& dx) {
    // Binds the two controls.
    m_ctlPrompt = dynamic_cast<ovui::Static*>(dx.prepareControl(OVIDC_INPUTBOX_PROMPT));
    m_ctlEdit = dynamic_cast<ovui::Edit*>(dx.prepareControl(OVIDC_INPUTBOX_EDIT));
}

bool COVInputBoxDlg::onInitDialog() {
    // Has to run first: the exchange binds m_ctlPrompt and m_ctlEdit, which the lines below use. A
    // control that is absent or of another type leaves its pointer null and is skipped.
    updateData(false);
    setText(m_strTitle);
    if (m_ctlPrompt) m_ctlPrompt->setText(m_strPrompt);
    if (m_ctlEdit) m_ctlEdit->setText(m_strDefault);
    m_strEntered.clear();
    if (m_ctlEdit) m_ctlEdit->setFocus();
    if (m_nX > 0 && m_nY > 0) {
        const ovui::Rect r = windowRect();
        setWindowPos(ovui::InsertAfter::Top, {m_nX, m_nY, m_nX + r.width(), m_nY + r.height()},
                     ovui::SWP_NOSIZE | ovui::SWP_NOZORDER);
    }
    return false;
}

void COVInputBoxDlg::onOK() {
    // Without an edit control the answer is empty, yet the result is still IDOK.
    m_strEntered = m_ctlEdit ? m_ctlEdit->text() : std::string();
    endDialog(ovui::IDOK);
}

void COVInputBoxDlg::onCancel() {
    m_strEntered.clear();
    endDialog(ovui::IDCANCEL);
}
