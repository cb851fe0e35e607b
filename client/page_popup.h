// The send-page popup: COVPagePopup, the MDI child that hosts the page applet, and the applet,
// COVFramePopupPage, with the pager data, the message and the port; its send queues a pager job
// or writes a server request.
#pragma once
#include <optional>
#include <string>

#include "uiframe/applets/popup.h"
#include "uiframe/applets/popup_applet.h"

class COVBusObj;
class COVMainWindow;

class COVFramePopupPage : public COVFramePopup {
    OV_DECLARE_DYNCREATE(COVFramePopupPage)

public:
    COVFramePopupPage();
    explicit COVFramePopupPage(COVPopup* host);
    ~COVFramePopupPage() override;

    void RemoveBusComp(int undoQuery) override;
    // A plain applet's: Enter does not send. The numeric pager's message takes digits, hyphens
    // and backspace only.
    int CheckDialogMessage(ovui::Message* msg) override;
    int CanUpdate(COVFieldItem* item) override;
    int OnEditCommand(COVFieldItem* item, ovui::Window* control, uint32_t code) override;
    int OnMleCommand(COVFieldItem* item, ovui::Window* control, uint32_t code) override;
    int OnPickListCommand(COVFieldItem* item, ovui::Window* control, uint32_t code) override;
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    int Create(COVBusComp* busComp, ovui::Window* parent, std::string& appletName, COVFrameMgr* frameMgr) override;
    void OnOK() override;
    virtual int InitPageSettings();

    void ApplyPagerType(int force);
    void UpdateSendButton();
    void EnableSend(int enable);
    void SetPortDependentFields(const std::string& port);

    COVBusComp* GetPageBusComp() const { return m_pPageBusComp; }
    int IsSendEnabled() const { return m_bSendEnabled; }
    // The text of an item's control; empty when the control is missing.
    std::string ItemText(const char* item) const;
    void SetItemText(const char* item, const std::string& text);

    // 0 none chosen, 1 numeric, 2 alphanumeric.
    static int PagerType();

private:
    void ReleasePageBusObj();

    COVBusObj* m_pPageBusObj = nullptr;
    COVBusComp* m_pPageBusComp = nullptr;
    int m_bSendEnabled = 0;
};

class COVPagePopup : public COVPopup {
public:
    struct Presets {
        std::optional<std::string> pagerPhone, pagerPin, loginName, alphaTemplate, numericTemplate;
    };
    COVPagePopup(COVFrame* owner, const ovui::Rect& rect, const std::string& appletName, const Presets& presets,
                 int& created);
    ~COVPagePopup() override;

    void DestroyPopup() override;
    COVFrame* GetHostedFrame() const override { return GetFrame(); }
    COVFramePopupPage* GetFrame() const;

    // The open page popup, or null.
    static COVPagePopup* GetOpen();

protected:
    bool onCreate() override;
    void onDestroy() override;

private:
    std::string m_strAppletName;
    ovui::WindowId m_nAppletId = 0;
};

// The send-page command: the popup for the active applet's record.
void ShowPagePopup(COVMainWindow* main);
