/*
 * Puts the paused script's name into the dialog's message when the dialog opens; with an empty
 * name the template's own text stays.
 */
#include "client/script_paused_dlg.h"

#include "common/commonlib.h"

COVScriptPausedDlg::COVScriptPausedDlg(const std::string& scriptName, ovui::Window* parent)
    : ovui::Dialog(kTemplate, parent), m_strScriptName(scriptName) {}

bool COVScriptPausedDlg::onInitDialog() {
    const bool result = ovui::Dialog::onInitDialog();
    if (!m_strScriptName.empty())
        if (ovui::Window* text = getDlgItem(kTextId)) text->setText(OVFormatMessage(kMsgPaused, {m_strScriptName}, 8));
    return result;
}
