// The popup applets: COVFramePopup, a form applet made to live in a popup (dynamically creatable
// by class name), and COVPopupApplet, the popup that hosts one by its definition's name. Return
// in the hosted applet confirms (its changes posted when the host commits); leaving it for an
// applet other than the owner deactivates the owner too; the host closes once the hosted applet
// lets go.
#pragma once
#include <cstdint>
#include <string>

#include "uiframe/applets/frame.h"
#include "uiframe/applets/popup.h"

class COVBusComp;

class COVFramePopup : public COVFrame {
    OV_DECLARE_DYNCREATE(COVFramePopup)

public:
    COVFramePopup();
    explicit COVFramePopup(COVPopup* host);
    ~COVFramePopup() override;

    using COVFrame::Create;
    // --- In slot order ------------------------------------------------------------------------
    // The applet of the named definition on the given component, sized to fit at (0, 0) of its
    // parent; 0 for an empty name or a missing definition (the model's error shown).
    virtual int Create(COVBusComp* busComp, ovui::Window* parent, std::string& appletName, COVFrameMgr* frameMgr);
    virtual void OnCancel();
    virtual void OnOK();

    // Return confirms.
    int CheckDialogMessage(ovui::Message* msg) override;
    int SetFrameActive(int active, COVFrame* other) override;

    COVPopup* GetHost() const;
    void SetHost(COVPopup* host) { m_nHostId = host ? host->id() : 0; }
    const std::string& GetDefinitionTitle() const { return m_strDefTitle; }

protected:
    void onDestroy() override;

private:
    ovui::WindowId m_nHostId = 0;
    std::string m_strDefTitle;
};

class COVPopupApplet : public COVPopup {
public:
    static constexpr uint16_t kMsgNoDefinition = 21510, kMsgWrongBase = 21555, kMsgNoClass = 21759;
    static constexpr const char* kRequiredBase = "COVFramePopup";

    // appletName null: the source item's detail popup applet.
    COVPopupApplet(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created, const char* appletName);
    ~COVPopupApplet() override;

    COVFrame* GetHostedFrame() const override;
    void DestroyPopup() override;
    const std::string& GetAppletName() const { return m_strAppletName; }

protected:
    bool onCreate() override;

private:
    // The hosted applet made by its definition's class; null with the failure shown.
    COVFramePopup* MakeApplet();
    void Fail(uint16_t message, const CStringArray& parameters);

    std::string m_strAppletName;
    ovui::WindowId m_nAppletId = 0;
};
