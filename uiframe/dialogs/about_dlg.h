// The about box (application title, product version, the maker's web address, the legal terms)
// and the legal terms, which the client also shows once at its first start; and the hyperlink
// button the about box shows the address with.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/process.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"

class COVFrameMgr;

inline constexpr uint16_t OVDLG_ABOUT = 11437, OVDLG_LEGAL_TERMS = 11461;
inline constexpr uint32_t OVIDC_ABOUT_VERSION = 11525, OVIDC_ABOUT_TITLE = 11587, OVIDC_ABOUT_LOGO = 11720,
                          OVIDC_ABOUT_URL = 11721, OVIDC_ABOUT_LEGAL_TERMS = 11674, OVIDC_LEGAL_AGREE = 11755;
inline constexpr uint16_t OVBMP_ABOUT_LOGO = 11434, OVSTR_ABOUT_URL = 22603;

// A button drawn as a link: its text underlined in the link colour. With auto-launch on (as made)
// a click or Enter opens its address on the desktop; off, it acts as a plain button.
class COVURLButton : public ovui::Button {
public:
    COVURLButton() = default;
    // Takes the place of the dialog's control of that id: its rectangle, text and id, drawn by
    // this button; false when the dialog has no such control.
    bool SubclassDlgItem(uint32_t id, ovui::Dialog* parent);
    void SetURL(const std::string& url) { m_strURL = url; }
    const std::string& GetURL() const { return m_strURL; }
    int GetAutoLaunch() const { return m_bAutoLaunch; }
    void SetAutoLaunch(int on) { m_bAutoLaunch = on ? 1 : 0; }
    // Opens the address when auto-launch is on: 1 when the desktop took it.
    int Launch();

    // How addresses reach the desktop; tests put their own here.
    using Opener = ov::OpenResult (*)(const std::string& target);
    static inline Opener s_pfnOpen = &ov::OpenWithDesktop;

    void drawItem(ovui::DrawItem& item) override;

protected:
    void onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;

private:
    std::string m_strURL;
    int m_bAutoLaunch = 1;
};

// Modal; the title, the application title and the version come from the frame manager's
// configuration and language, so it may be null (then they stay as the template has them).
class COVAboutDlg : public ovui::Dialog {
public:
    COVAboutDlg(ovui::Window* parent, COVFrameMgr* frameMgr);

    std::string m_strVersion;  // the text of control 11525
    COVURLButton* m_pURLButton = nullptr;  // deletes itself with its window

protected:
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onInitDialog() override;
    void onPaint(ovui::Painter& painter) override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void OnViewLegalTerms();

    COVFrameMgr* m_pFrameMgr;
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
