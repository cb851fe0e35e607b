/*
 * Raises the script events of an applet and of its controls. Focus and invoke events carry fixed
 * names, while a control's events are named at run time: ControlIdentifier turns the control's
 * name into an identifier, and the event is appended after an underscore. Each handler returns the
 * state that the forwarding call gives.
 */
#include "extlang/el_applet.h"

#include "platform/core/text.h"

ELEventState COVELAppletIface::OnGotFocus() { return ForwardEvent("Applet_GotFocus"); }
ELEventState COVELAppletIface::OnLostFocus() { return ForwardEvent("Applet_LostFocus"); }

ELEventState COVELAppletIface::OnPreInvoke(const std::string& method, CStringArray& args) {
    return ForwardInvokeEvent("Applet_PreInvokeMethod", method, args);
}

ELEventState COVELAppletIface::OnInvoke(const std::string& method, CStringArray& args) {
    return ForwardInvokeEvent("Applet_InvokeMethod", method, args);
}

ELEventState COVELAppletIface::OnControlClick(const std::string& control) {
    return ForwardEvent(ControlIdentifier(control) + "_Click");
}

ELEventState COVELAppletIface::OnActiveXEvent(const std::string& control, const std::string& event,
                                              CStringArray& args) {
    return ForwardEvent(ControlIdentifier(control) + "_" + event, args);
}

std::string COVELAppletIface::ControlIdentifier(const std::string& name) {
    const std::string_view rest = ov::TrimLeft(name);
    // Settled before rest[0] is read below, which needs at least one character.
    if (rest.empty()) return "Unnamed";
    std::string id;
    if (ov::IsAsciiDigit(rest[0])) id += '_';
    // Whole characters: a letter or digit of any script is copied with all its bytes, any other
    // character becomes one "_".
    for (size_t pos = 0, next = 0; pos < rest.size(); pos = next) {
        next = ov::NextChar(rest, pos);
        // White space vanishes instead of becoming an underscore, so "First Name" and "FirstName"
        // raise events under the same identifier.
        if (ov::IsAsciiSpace(rest[pos])) continue;
        if (ov::IsLetterOrDigitAt(rest, pos)) {
            id += rest.substr(pos, next - pos);
        } else {
            id += '_';
        }
    }
    return id;
}

COVELIface* COVELControlIface::GetNamingParent() {
    COVELAppletIface* applet = nullptr;
    if (Applet(applet) == 0) return applet;
    // A failed Applet call may leave a message, but here the null result alone tells the caller
    // there is no parent.
    ClearErrorMsg();
    return nullptr;
}
