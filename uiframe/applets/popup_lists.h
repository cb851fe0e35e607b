// The popups that host list applets: COVPopupPick (a pick list's rows to pick from), COVPopupMvg
// (a field's multi-value group) and COVPopupListGeneric (a list-of-values applet by name). Each
// commits its applet's changes and closes as any popup.
#pragma once
#include <cstdint>
#include <string>

#include "common/object_base.h"
#include "uiframe/applets/popup.h"

class COVBusComp;
class COVUdfFrame;
class COVFrameListPopup;

class COVPopupList : public COVPopup {
public:
    static constexpr uint16_t kMsgMvgFrame = 21474, kMsgPickFrame = 21478, kMsgNoListBusComp = 21484,
                              kMsgNoDefinition = 21510, kMsgWrongBase = 21555, kMsgNoClass = 21759;

    COVFrame* GetHostedFrame() const override;
    void DestroyPopup() override;
    COVFrameListPopup* GetList() const;

protected:
    using COVPopup::COVPopup;
    // The applet shown in this popup under caption (else the source's caption or field name).
    void ShowList(COVFrameListPopup* list, const std::string& caption);
    void Fail(uint16_t message, const CStringArray& parameters);

    ovui::WindowId m_nListId = 0;
};

class COVPopupPick : public COVPopupList {
public:
    static constexpr const char* kDefaultPickApplet = "Default Pick Applet";
    COVPopupPick(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created, COVBusComp* pick);
    ~COVPopupPick() override;

protected:
    bool onCreate() override;

private:
    COVBusComp* m_pPick;
    std::string m_strAppletName;
};

class COVPopupAssoc : public COVPopupList {
public:
    static constexpr uint16_t kMsgNoAssocApplet = 21590;
    // source may be null (opened by the applet); association is handed to the list.
    COVPopupAssoc(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created, int association);
    ~COVPopupAssoc() override;

protected:
    bool onCreate() override;

private:
    int m_nAssociation;
};

class COVPopupListGeneric : public COVPopupList {
public:
    static constexpr const char* kRequiredBase = "COVFrameListPopup";
    // appletName null: the source item's pick applet.
    COVPopupListGeneric(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created, const char* appletName);
    ~COVPopupListGeneric() override;

protected:
    bool onCreate() override;

private:
    // The applet made by its definition's class; null with the failure shown.
    COVFrameListPopup* MakeApplet(COVUdfFrame*& def);
    std::string m_strAppletName;
};

class COVPopupMvg : public COVPopupList {
public:
    COVPopupMvg(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created);
    ~COVPopupMvg() override;

protected:
    bool onCreate() override;
};
