/*
 * Fills a dialog with the version record, file name and one of two compile records of a repository
 * file. The records come from the caller or from the frame manager's model, and the dialog keeps
 * plain pointers to them, so they must outlive it. onInitDialog turns the version record into
 * strings, sends them to the controls and shows the full compile record if there is one. After
 * that the two radio buttons switch between the records through ShowCompile.
 */
#include "uiframe/dialogs/about_cdf_dlg.h"

#include <cstring>
#include <ctime>

#include "datamgr/repository/cdf.h"
#include "objmgr/model/model.h"
#include "platform/ui/button.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/edit.h"
#include "uiframe/controls/frame_services.h"

namespace {

// A fixed text field of the record, up to its first zero.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    // The length is capped at N, so a field filled to its last character without a zero is not
    // read past its end.
    return std::string(field, strnlen(field, N));
}

// The compile time in the locale's date-and-time form.
std::string CompileTime(uint32_t seconds) {
    // The seconds count from the start of 1970 in UTC and are shown in local time. A failed
    // conversion, or a text that does not fit the buffer, gives an empty string.
    const std::time_t when = std::time_t(seconds);
    std::tm local{};
    if (!localtime_r(&when, &local)) return {};
    char text[128] = {};
    return std::strftime(text, sizeof(text), "%c", &local) ? std::string(text) : std::string();
}

}  // namespace

COVAboutCDFDlg::COVAboutCDFDlg(ovui::Window* parent, const COVCdfVersionInfo* version, const COVCdfCompileInfo* full,
                               const COVCdfCompileInfo* incremental, std::string fileName, int editable)
    : ovui::Dialog(OVDLG_ABOUT_CDF, parent),
      m_strFileName(std::move(fileName)),
      m_pVersion(version),
      m_pFull(full),
      m_pIncremental(incremental),
      m_bEditable(editable) {}

COVAboutCDFDlg::COVAboutCDFDlg(ovui::Window* parent, COVFrameServices* frameMgr, int editable)
    : ovui::Dialog(OVDLG_ABOUT_CDF, parent), m_bEditable(editable) {
    COVModel* model = frameMgr ? frameMgr->GetModel() : nullptr;
    // The pointer is set back to null even when the call fails, because onInitDialog takes
    // non-null as a usable record. Returning here also leaves the compile records null and the
    // file name empty.
    if (!model || !model->GetCdfVersionInfo(m_pVersion) || !m_pVersion) {
        m_pVersion = nullptr;
        if (frameMgr) {
            // The message must be on the stack before ProcessError, which shows nothing for an
            // empty one.
            frameMgr->ErrorStack().SetErrorMsg(OV_MSG_NO_CDF_VERSION);
            frameMgr->ProcessError(&frameMgr->ErrorStack());
        }
        return;
    }
    model->GetCdfCompileInfo(m_pFull, m_pIncremental);
    model->GetCdfName(m_strFileName);
}

// Runs in both directions. Text read back from the controls reaches only the string members, as
// the records are const.
void COVAboutCDFDlg::doDataExchange(ovui::DataExchange& dx) {
    ovui::ddxText(dx, OVIDC_CDF_VERSION_NUMBER, m_strVersionNumber);
    ovui::ddxText(dx, OVIDC_CDF_VERSION_TEXT, m_strVersionText);
    ovui::ddxText(dx, OVIDC_CDF_FILE, m_strFileName);
    for (int i = 0; i < 7; ++i) ovui::ddxText(dx, OVIDC_CDF_COMPILE[i], m_strCompile[i]);
}

bool COVAboutCDFDlg::onInitDialog() {
    if (m_pVersion) {
        m_strVersionNumber = std::to_string(m_pVersion->m_formatVersion);
        m_strVersionText = FieldText(m_pVersion->m_versionText);
    }
    // Must come after the version strings are set, since it copies the members into the controls.
    updateData(false);
    if (ovui::Window* full = getDlgItem(OVIDC_CDF_FULL)) full->enable(m_pFull != nullptr);
    if (ovui::Window* incremental = getDlgItem(OVIDC_CDF_INCREMENTAL)) incremental->enable(m_pIncremental != nullptr);
    // Without a full record no radio button is preselected and the compile boxes stay empty until
    // the incremental one is clicked.
    if (m_pFull) {
        checkRadioButton(OVIDC_CDF_FULL, OVIDC_CDF_INCREMENTAL, OVIDC_CDF_FULL);
        OnFull();
    }
    if (auto* text = dynamic_cast<ovui::Edit*>(getDlgItem(OVIDC_CDF_VERSION_TEXT))) text->setReadOnly(!m_bEditable);
    if (ovui::Window* cancel = getDlgItem(ovui::IDCANCEL)) cancel->show(m_bEditable ? ovui::SW_SHOW : ovui::SW_HIDE);
    centerWindow();
    return true;
}

bool COVAboutCDFDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (code == ovui::BN_CLICKED && id == OVIDC_CDF_FULL) return OnFull(), true;
    if (code == ovui::BN_CLICKED && id == OVIDC_CDF_INCREMENTAL) return OnIncremental(), true;
    return ovui::Dialog::onCommand(id, code, control);
}

void COVAboutCDFDlg::OnFull() { ShowCompile(m_pFull); }

void COVAboutCDFDlg::OnIncremental() { ShowCompile(m_pIncremental); }

// A null record empties all seven strings, so nothing of the record shown before remains.
void COVAboutCDFDlg::ShowCompile(const COVCdfCompileInfo* record) {
    if (record) {
        m_strCompile[0] = CompileTime(record->m_compileTime);
        m_strCompile[1] = FieldText(record->m_text1);
        m_strCompile[2] = FieldText(record->m_text2);
        m_strCompile[3] = FieldText(record->m_text3);
        m_strCompile[4] = FieldText(record->m_text4);
        m_strCompile[5] = FieldText(record->m_text5);
        m_strCompile[6] = FieldText(record->m_text6);
    } else {
        for (std::string& text : m_strCompile) text.clear();
    }
    // Only the compile boxes are written; updateData(false) would also put the stored version text
    // back over one typed by the user.
    for (int i = 0; i < 7; ++i)
        if (ovui::Window* box = getDlgItem(OVIDC_CDF_COMPILE[i])) box->setText(m_strCompile[i]);
}
