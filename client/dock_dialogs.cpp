/*
 * Two dialogs that end themselves. The wait dialog starts a timer when it opens, and each tick
 * asks the main window for its session until there is none left to wait for. The initialisation
 * dialog passes its four strings through one exchange routine in both directions: into the
 * controls at opening, and back when the accept button is clicked. The accepted strings are then
 * trimmed, checked and upper-cased, in that order, and a failed check leaves the dialog open.
 */
#include "client/dock_dialogs.h"

#include <algorithm>
#include <cctype>

#include "client/client_messages.h"
#include "client/main_window.h"
#include "outside/dockui/dockui.h"
#include "platform/core/text.h"
#include "platform/ui/button.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"

namespace {

constexpr uint16_t kMsgNoUserName = 21232, kMsgNoLoginName = 21247, kMsgNoPassword = 21240, kMsgNoRepeat = 21233,
                   kMsgRepeatDiffers = 21241;

void TrimRight(std::string& text) { text = std::string(ov::TrimRight(text)); }

void Upper(std::string& text) {
    // The parameter is unsigned char because toupper is undefined for negative values, which a
    // byte above 127 has where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
}

}  // namespace

// ---- the wait for a stopping session

COVSyncWaitDlg::COVSyncWaitDlg(COVMainWindow* mainWindow, ovui::Window* parent)
    : ovui::Dialog(kTemplate, parent), m_pMainWindow(mainWindow) {}

bool COVSyncWaitDlg::onInitDialog() {
    const bool result = ovui::Dialog::onInitDialog();
    centerWindow();
    m_nTimer = setTimer(kTimerId, kPeriod);
    return result;
}

void COVSyncWaitDlg::onTimer(uintptr_t id) {
    if (id != kTimerId) {
        ovui::Dialog::onTimer(id);
        return;
    }
    DCKDockUI* session = m_pMainWindow ? m_pMainWindow->GetSyncObject() : nullptr;
    // A missing main window or session counts as ended, so the dialog cannot wait for something
    // that no longer exists.
    if (!session || session->HasEnded()) {
        // The timer stops before the dialog ends, so no later tick can end it a second time.
        killTimer(kTimerId);
        m_nTimer = 0;
        endDialog(ovui::IDOK);
    }
}

// ---- the first initialisation's names and password

COVDockInitDlg::COVDockInitDlg(int confirmMode, ovui::Window* parent)
    : ovui::Dialog(kTemplate, parent), m_nConfirmMode(confirmMode) {}

bool COVDockInitDlg::onInitDialog() {
    const bool result = ovui::Dialog::onInitDialog();
    updateData(false);
    if (!m_nConfirmMode) {
        for (uint32_t id : {kRepeatId, kRepeatLabelId})
            if (ovui::Window* control = getDlgItem(id)) control->show(ovui::SW_HIDE);
    }
    return result;
}

void COVDockInitDlg::doDataExchange(ovui::DataExchange& dx) {
    ovui::ddxText(dx, kUserNameId, m_strUserName);
    ovui::ddvMaxChars(dx, m_strUserName, 50);
    ovui::ddxText(dx, kLoginNameId, m_strLoginName);
    ovui::ddvMaxChars(dx, m_strLoginName, 50);
    ovui::ddxText(dx, kPasswordId, m_strPassword);
    ovui::ddvMaxChars(dx, m_strPassword, 30);
    ovui::ddxText(dx, kRepeatId, m_strRepeat);
    ovui::ddvMaxChars(dx, m_strRepeat, 30);
}

bool COVDockInitDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (id == kOkId && code == ovui::BN_CLICKED) {
        OnAccept();
        return true;
    }
    return ovui::Dialog::onCommand(id, code, control);
}

void COVDockInitDlg::OnAccept() {
    if (!updateData(true)) return;
    // Trimming comes before the checks, so an entry of blanks only is reported as missing.
    TrimRight(m_strLoginName);
    TrimRight(m_strUserName);
    TrimRight(m_strPassword);
    const uint32_t warn = ovui::MB_OK | ovui::MB_ICONWARNING | ovui::MB_TASKMODAL;
    if (m_strUserName.empty()) {
        OVShowMessage(kMsgNoUserName, {}, warn, this);
        return;
    }
    if (m_strLoginName.empty()) {
        OVShowMessage(kMsgNoLoginName, {}, warn, this);
        return;
    }
    if (m_strPassword.empty()) {
        OVShowMessage(kMsgNoPassword, {}, warn, this);
        return;
    }
    if (m_nConfirmMode) {
        TrimRight(m_strRepeat);
        if (m_strRepeat.empty()) {
            OVShowMessage(kMsgNoRepeat, {}, warn, this);
            return;
        }
        // Both are upper-cased on the way out, so case does not count here.
        if (!ov::EqualsNoCase(m_strRepeat, m_strPassword)) {
            OVShowMessage(kMsgRepeatDiffers, {}, warn, this);
            // Both password fields start again from empty; the exchange also writes the names
            // back, trimmed but not yet upper-cased.
            m_strPassword.clear();
            m_strRepeat.clear();
            updateData(false);
            return;
        }
    }
    // Reached only after the checks have passed; the repetition has served its purpose and stays
    // as typed.
    Upper(m_strLoginName);
    Upper(m_strUserName);
    Upper(m_strPassword);
    endDialog(ovui::IDOK);
}
