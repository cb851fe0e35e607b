/*
 * Fills and paints two dialogs, the about box and the legal terms, which share their logo
 * handling. Each onInitDialog takes the logo's rectangle from a placeholder control and stores it,
 * and each onPaint draws at that stored rectangle. The about box also gathers its title, version
 * and web address during initialisation, before updateData puts the version on screen. Its legal
 * terms button opens the second dialog with the box as parent, and that parent decides which
 * buttons the terms show.
 */
#include "uiframe/dialogs/about_dlg.h"

#include "datamgr/model/product_config.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog_nav.h"
#include "platform/ui/font.h"
#include "platform/ui/painter.h"
#include "platform/ui/resources.h"
#include "uiframe/controls/dib.h"
#include "uiframe/controls/frame_services.h"
#include "utils/verinfo/verinfo.h"

namespace {

constexpr ovui::Color kLogoTransparent = ovui::Color::rgb(255, 255, 255);

}  // namespace

// --- The logo --------------------------------------------------------------------------------------

ovui::Rect OVTakeLogoPlace(ovui::Dialog& dialog) {
    ovui::Window* place = dialog.getDlgItem(OVIDC_ABOUT_LOGO);
    if (!place) return {};
    // The window rectangle is in screen coordinates, while the painter draws in client
    // coordinates.
    const ovui::Rect rect = dialog.screenToClient(place->windowRect());
    place->show(ovui::SW_HIDE);
    return rect;
}

void OVDrawDialogLogo(ovui::Painter& painter, const ovui::Rect& place) {
    // A template without the placeholder yields an empty rectangle, so nothing is loaded or drawn.
    // Beyond this test only left and top count: the bitmap is not scaled to the place.
    if (place.isEmpty()) return;
    const COVBitmap logo(ovui::Resources::loadBitmap(OVBMP_ABOUT_LOGO));
    logo.DrawTransparent(painter, place.left, place.top, kLogoTransparent);
}

// --- The about box -----------------------------------------------------------------------------------

COVAboutDlg::COVAboutDlg(ovui::Window* parent, COVFrameServices* frameMgr)
    : ovui::Dialog(OVDLG_ABOUT, parent), m_pFrameMgr(frameMgr) {}

void COVAboutDlg::doDataExchange(ovui::DataExchange& dx) { ovui::ddxText(dx, OVIDC_ABOUT_VERSION, m_strVersion); }

bool COVAboutDlg::onInitDialog() {
    COVProductConfig* config = m_pFrameMgr ? m_pFrameMgr->GetProductConfig() : nullptr;
    if (config) setText(config->m_clientName);
    // The control's template text serves as the prefix: with "Version " there and "1.2" from the
    // version call, the member becomes "Version 1.2". Starting from an empty string would make
    // updateData below overwrite the label.
    if (ovui::Window* version = getDlgItem(OVIDC_ABOUT_VERSION)) m_strVersion = version->text();
    const std::string language = m_pFrameMgr ? m_pFrameMgr->GetLanguage() : std::string();
    m_strVersion += VersionOnlyString(language.c_str());
    if (ovui::Window* title = getDlgItem(OVIDC_ABOUT_TITLE); title && config) title->setText(config->m_clientName);
    // The unique_ptr owns the button until subclassing succeeds; then the window's end deletes it,
    // so ownership is released. On failure the button is freed here and m_pURLButton stays null.
    auto url = std::make_unique<COVURLButton>();
    if (url->SubclassDlgItem(OVIDC_ABOUT_URL, this)) {
        m_pURLButton = url.release();
        std::string address;
        ov::LoadString(OVSTR_ABOUT_URL, address);
        m_pURLButton->SetURL(address.c_str());
    }
    m_rectLogo = OVTakeLogoPlace(*this);
    updateData(false);
    centerWindow();
    return true;
}

void COVAboutDlg::onPaint(ovui::Painter& painter) {
    // The base class paints first, so that the logo lands on top of its output.
    ovui::Dialog::onPaint(painter);
    OVDrawDialogLogo(painter, m_rectLogo);
}

bool COVAboutDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (code == ovui::BN_CLICKED && id == OVIDC_ABOUT_LEGAL_TERMS) return OnViewLegalTerms(), true;
    return ovui::Dialog::onCommand(id, code, control);
}

void COVAboutDlg::OnViewLegalTerms() {
    COVLegalTermsDlg terms(this);
    terms.doModal();
}

// --- The legal terms -------------------------------------------------------------------------------

COVLegalTermsDlg::COVLegalTermsDlg(ovui::Window* parent)
    : ovui::Dialog(OVDLG_LEGAL_TERMS, parent), m_nMode(parent ? 1 : 2) {}

bool COVLegalTermsDlg::onInitDialog() {
    auto hide = [this](uint32_t id) {
        if (ovui::Window* item = getDlgItem(id)) item->show(ovui::SW_HIDE);
    };
    // The constructor chose the mode from the parent. The default button and the focus go to the
    // button that stays visible, so Enter does not act on a hidden one.
    if (m_nMode == 1) {
        hide(OVIDC_LEGAL_AGREE);
        hide(uint32_t(ovui::IDCANCEL));
        setDefID(uint32_t(ovui::IDOK));
        if (ovui::Window* ok = getDlgItem(uint32_t(ovui::IDOK))) gotoDlgCtrl(ok);
    } else {
        hide(uint32_t(ovui::IDOK));
        setDefID(OVIDC_LEGAL_AGREE);
        if (ovui::Window* agree = getDlgItem(OVIDC_LEGAL_AGREE)) gotoDlgCtrl(agree);
    }
    m_rectLogo = OVTakeLogoPlace(*this);
    centerWindow();
    // False tells the dialog manager that the focus is already set; true would let it move the
    // focus to its own first choice.
    return false;
}

void COVLegalTermsDlg::onPaint(ovui::Painter& painter) {
    ovui::Dialog::onPaint(painter);
    OVDrawDialogLogo(painter, m_rectLogo);
}

bool COVLegalTermsDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (code == ovui::BN_CLICKED && id == OVIDC_LEGAL_AGREE) {
        // The agreeing button has its own id, so it is mapped to IDOK here and callers get one
        // result for acceptance in both modes.
        endDialog(ovui::IDOK);
        return true;
    }
    return ovui::Dialog::onCommand(id, code, control);
}
