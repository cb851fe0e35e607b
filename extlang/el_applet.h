// The applet and control interfaces: what scripts call on the user interface's applets and
// their controls (which implement these), and the applet's events, among them the events of its
// controls, named by the control identifier.
#pragma once
#include <string>

#include "extlang/el_iface.h"

class COVELBusCompIface;
class COVELBusObjIface;
class COVELControlIface;

class COVELAppletIface : public COVELIface {
public:
    ELIfaceType GetType() override { return ELIfaceApplet; }
    const char* GetTypeName() override { return "Applet"; }
    // Every applet finds its controls by name and lists them.
    COVELIface* GetChildByName(ELIfaceType type, const std::string& name, ELMechType mech) override = 0;
    int GetChildrenList(COVELIfaceList& list) override = 0;

    virtual uint16_t ActiveControl(COVELControlIface*& control) = 0;
    virtual uint16_t FindControl(const std::string& name, COVELControlIface*& control) = 0;
    // The automation dispatch pointer of an embedded control.
    virtual uint16_t FindActiveXControl(const std::string& name, void*& dispatch) = 0;
    virtual uint16_t Controls(COVELIfaceList& controls) = 0;
    virtual uint16_t BusObject(COVELBusObjIface*& busObj) = 0;
    virtual uint16_t BusComp(COVELBusCompIface*& busComp) = 0;
    virtual uint16_t Drilldown(const std::string& name, int mode) = 0;
    virtual uint16_t GotoControl(COVELControlIface* control) = 0;
    // Commits the applet's pending edits.
    virtual uint16_t PostChanges(int& result) = 0;
    virtual uint16_t InvokeMethod(const std::string& method, CStringArray& args, std::string& result) = 0;

    ELEventState OnGotFocus();
    ELEventState OnLostFocus();
    ELEventState OnPreInvoke(const std::string& method, CStringArray& args);
    ELEventState OnInvoke(const std::string& method, CStringArray& args);
    // <control identifier>_Click.
    ELEventState OnControlClick(const std::string& control);
    // <control identifier>_<event>, with the caller's arguments, which the engines may change.
    ELEventState OnActiveXEvent(const std::string& control, const std::string& event, CStringArray& args);

    // The name under which a control's events are raised: "Unnamed" for a blank name; else the
    // name without white space, other characters than letters and digits made "_", and "_" in
    // front of a leading digit (2nd Address/Line gives _2ndAddress_Line).
    static std::string ControlIdentifier(const std::string& name);

protected:
    COVELAppletIface() = default;
};

class COVELControlIface : public COVELIface {
public:
    ELIfaceType GetType() override { return ELIfaceControl; }
    const char* GetTypeName() override { return "Control"; }
    // Every control names its parent; the body here gives the applet, or null with an empty
    // error stack when Applet fails.
    COVELIface* GetNamingParent() override = 0;

    virtual uint16_t Applet(COVELAppletIface*& applet) = 0;
    virtual uint16_t BusObject(COVELBusObjIface*& busObj) = 0;
    virtual uint16_t BusComp(COVELBusCompIface*& busComp) = 0;
    virtual uint16_t GetValue(std::string& value) = 0;
    virtual uint16_t SetValue(const std::string& value) = 0;

protected:
    COVELControlIface() = default;
};
