// The script objects of applets and controls: thin objects that scripts hold, each bound to one
// applet (COVFrame) or one control (COVFieldItem) and turning script calls into their operations.
// Each applet and control keeps at most one; it is made on first demand and registers itself.
// When the applet or control goes first it unbinds the object, whose every call then answers
// 27051. Every operation answers the external number, with the internal one and its text on the
// object's error stack (cleared by a success).
#pragma once
#include <cstdint>
#include <string>

#include "extlang/el_applet.h"

class COVFieldItem;
class COVFrame;

class COVELAppletImpl : public COVELAppletIface {
public:
    // Registers itself with the applet when it has none.
    explicit COVELAppletImpl(COVFrame* frame);

    // The applet's own object, made when it has none; null for null.
    static COVELAppletImpl* Of(COVFrame* frame);

    void ELMechChanged() override;
    // The applet's name, empty once it is gone; always 1.
    int GetObjectName(std::string& name) override;
    int IsValid() const override { return m_pFrame != nullptr; }
    // The control of that name (kind 0 or 3), null with an empty error stack otherwise.
    COVELIface* GetChildByName(ELIfaceType type, const std::string& name, ELMechType mech) override;
    int GetChildrenList(COVELIfaceList& list) override;

    uint16_t ActiveControl(COVELControlIface*& control) override;
    uint16_t FindControl(const std::string& name, COVELControlIface*& control) override;
    // Only a control hosted in an embedded-object container has a dispatch interface; the
    // framework has no such container, so every name answers 27055.
    uint16_t FindActiveXControl(const std::string& name, void*& dispatch) override;
    uint16_t Controls(COVELIfaceList& controls) override;
    uint16_t BusObject(COVELBusObjIface*& busObj) override;
    uint16_t BusComp(COVELBusCompIface*& busComp) override;
    // Only on the active applet. Followed at once, the errors of the drill-down come back to the
    // script, not to a dialog.
    uint16_t Drilldown(const std::string& name, int async) override;
    uint16_t GotoControl(COVELControlIface* control) override;
    uint16_t PostChanges(int& result) override;
    uint16_t InvokeMethod(const std::string& method, CStringArray& args, std::string& result) override;

    COVFrame* GetFrame() const { return m_pFrame; }
    // The applet is going: forgotten without telling it.
    void ClearFrame() { m_pFrame = nullptr; }

protected:
    ~COVELAppletImpl() override;

private:
    // 0 with the stack cleared while bound, else 27051.
    uint16_t Begin();

    COVFrame* m_pFrame;
};

class COVELControlImpl : public COVELControlIface {
public:
    // Registers itself with the control when it has none.
    explicit COVELControlImpl(COVFieldItem* item);

    static COVELControlImpl* Of(COVFieldItem* item);

    void ELMechChanged() override;
    int GetObjectName(std::string& name) override;
    int IsValid() const override { return m_pItem != nullptr; }
    // The applet's script object, made on demand; null when unbound or without an applet.
    COVELIface* GetNamingParent() override;

    uint16_t Applet(COVELAppletIface*& applet) override;
    uint16_t BusObject(COVELBusObjIface*& busObj) override;
    uint16_t BusComp(COVELBusCompIface*& busComp) override;
    // The value as the applet shows it.
    uint16_t GetValue(std::string& value) override;
    // Stored by the applet, which shows its own refusal; 0 whatever it reports.
    uint16_t SetValue(const std::string& value) override;

    COVFieldItem* GetFieldItem() const { return m_pItem; }
    void ClearFieldItem() { m_pItem = nullptr; }

protected:
    ~COVELControlImpl() override;

private:
    uint16_t Begin();
    COVFrame* Frame() const;

    COVFieldItem* m_pItem;
};

// The script objects a business object and a component already hold, else new ones.
COVELBusObjIface* OVScriptBusObj(class COVBusObj* busObj);
COVELBusCompIface* OVScriptBusComp(class COVBusComp* busComp);
