/*
 * Steps through an object's error messages by index in a modal dialog. ProcessError loads message
 * 0 before the window exists, and onInitDialog then fills the text box and sets up the buttons
 * from the members. Next and Previous ask FetchError for the neighbouring message and refresh the
 * box only when it succeeds. FetchError changes the text, the index and the more flag together, so
 * the buttons can be set from them afterwards.
 */
#include "uiframe/dialogs/error_dlg.h"

#include "common/object_base.h"
#include "objmgr/model/model.h"
#include "platform/ui/button.h"
#include "platform/ui/data_exchange.h"
#include "uiframe/controls/frame_services.h"
#include "uiframe/shell/splash_wnd.h"

COVErrorDlg::COVErrorDlg(ovui::Window* parent, COVFrameServices* frameMgr)
    : ovui::Dialog(OVDLG_ERROR, parent), m_pFrameMgr(frameMgr) {}

COVErrorDlg::~COVErrorDlg() = default;

void COVErrorDlg::ProcessError(COVObjectBase* object) {
    m_nIndex = 0;
    m_pErrorObj = object;
    // The fetch must precede doModal, because onInitDialog reads m_bMore to decide about the
    // buttons.
    if (m_pErrorObj) FetchError(0);
    // The splash picture would hide the dialog at start-up.
    HideSplashScreen();
    doModal();
}

void COVErrorDlg::ReplaceErrorMsg(std::string& text) {
    if (!m_pFrameMgr || text.empty() || !m_pFrameMgr->GetModel() || m_pFrameMgr->GetModel()->GetDirMgr().IsDocked()) return;
    const std::string& by = m_pFrameMgr->ControlString(OVSTR_ERRWORD_SERVER);
    for (uint16_t id : {OVSTR_ERRWORD_LOCAL, OVSTR_ERRWORD_LOCAL2}) {
        const std::string& word = m_pFrameMgr->ControlString(id);
        // An empty word would be found at every position and the loop below would not end.
        if (word.empty()) continue;
        // The search goes on behind the inserted text, so a replacement that itself contains the
        // word cannot be replaced without end.
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
            text.replace(at, word.size(), by);
    }
}

bool COVErrorDlg::FetchError(int index) {
    if (!m_pErrorObj || index < 0) return false;
    uint16_t number = 0;
    std::string text;
    // The object writes into locals, which reach the members only after success.
    int more = m_bMore;
    if (!m_pErrorObj->GetErrorMsg(uint16_t(index), number, text, more)) return false;
    ReplaceErrorMsg(text);
    // The multi-line box breaks lines at CR LF: every LF gets a CR before it.
    std::string shown;
    shown.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') shown += '\r';
        shown += c;
    }
    m_strMsgText = std::move(shown);
    m_bMore = more;
    m_nIndex = int16_t(index);
    return true;
}

void COVErrorDlg::doDataExchange(ovui::DataExchange& dx) { ovui::ddxText(dx, OVIDC_ERROR_TEXT, m_strMsgText); }

void COVErrorDlg::EnableItem(uint32_t id, bool on) {
    if (ovui::Window* item = getDlgItem(id)) item->enable(on);
}

bool COVErrorDlg::onInitDialog() {
    updateData(false);
    centerWindow();
    // At message 0 the flag tells whether there is anything to step to; a single message hides
    // both buttons.
    if (m_bMore) {
        EnableItem(OVIDC_ERROR_PREVIOUS, false);
        EnableItem(OVIDC_ERROR_NEXT, true);
    } else {
        for (uint32_t id : {OVIDC_ERROR_NEXT, OVIDC_ERROR_PREVIOUS})
            if (ovui::Window* item = getDlgItem(id)) item->show(ovui::SW_HIDE);
    }
    ovui::Window* ok = getDlgItem(uint32_t(ovui::IDOK));
    if (!ok) return true;
    gotoDlgCtrl(ok);
    // False goes with a focus set here, true leaves the focus to the dialog's default.
    return false;
}

bool COVErrorDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (code == ovui::BN_CLICKED && id == OVIDC_ERROR_NEXT) return OnNextError(), true;
    if (code == ovui::BN_CLICKED && id == OVIDC_ERROR_PREVIOUS) return OnPreviousError(), true;
    return ovui::Dialog::onCommand(id, code, control);
}

void COVErrorDlg::OnNextError() {
    if (!m_pErrorObj || !FetchError(m_nIndex + 1)) return;
    EnableItem(OVIDC_ERROR_PREVIOUS, true);
    if (!m_bMore) EnableItem(OVIDC_ERROR_NEXT, false);
    updateData(false);
}

void COVErrorDlg::OnPreviousError() {
    // At index 0 this asks for -1, which FetchError refuses, so the first message stays.
    if (!m_pErrorObj || !FetchError(m_nIndex - 1)) return;
    EnableItem(OVIDC_ERROR_NEXT, true);
    if (m_nIndex == 0) EnableItem(OVIDC_ERROR_PREVIOUS, false);
    updateData(false);
}
