// The about box (application title, product version, the maker's web address, the legal terms)
// and the legal terms, which the client also shows once at its first start.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "uiframe/controls/url_button.h"

class COVFrameServices;

inline constexpr uint16_t OVDLG_ABOUT = 11437, OVDLG_LEGAL_TERMS = 11461;
inline constexpr uint32_t OVIDC_ABOUT_VERSION = 11525, OVIDC_ABOUT_TITLE = 11587, OVIDC_ABOUT_LOGO = 11720,
                          OVIDC_ABOUT_URL = 11721, OVIDC_ABOUT_LEGAL_TERMS = 11674, OVIDC_LEGAL_AGREE = 11755;
inline constexpr uint16_t OVBMP_ABOUT_LOGO = 11434, OVSTR_ABOUT_URL = 22603;

// Modal; the title, the application title and the version come from the frame manager's
// configuration and language, so it may be null (then they stay as the template has them).
class COVAboutDlg : public ovui::Dialog {
public:
    COVAboutDlg(ovui::Window* parent, COVFrameServices* frameMgr);

    std::string m_strVersion;  // the text of control 11525
    COVURLButton* m_pURLButton = nullptr;  // deletes itself with its window

protected:
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onInitDialog() override;
    void onPaint(ovui::Painter& painter) override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void OnViewLegalTerms();

    COVFrameServices* m_pFrameMgr;
    ovui::Rect m_rectLogo;
};

// Mode 1 (with a parent, from the about box): OK only. Mode 2 (no parent, the first start): the
// agreeing button 11755, which ends the dialog with IDOK, and Cancel.
class COVLegalTermsDlg : public ovui::Dialog {
public:
    explicit COVLegalTermsDlg(ovui::Window* parent = nullptr);
    int GetMode() const { return m_nMode; }

protected:
    bool onInitDialog() override;
    void onPaint(ovui::Painter& painter) override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;

    int m_nMode;
    ovui::Rect m_rectLogo;
};

// Where the dialog's control 11720 marks the logo's place (the control is hidden); empty without it.
ovui::Rect OVTakeLogoPlace(ovui::Dialog& dialog);
// The logo bitmap 11434 at the place, top-left aligned, white left out.
void OVDrawDialogLogo(ovui::Painter& painter, const ovui::Rect& place);
