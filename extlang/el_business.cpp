/*
 * Holds a business component's user properties and raises its script events. The properties live
 * in a map that SetUserProperty fills and prunes and GetUserProperty reads. The event methods pack
 * their values into an argument array where they have any and forward it under a fixed BusComp
 * name; of the field events, OnPreGetFieldValue alone copies a value back to its caller.
 */
#include "extlang/el_business.h"

uint16_t COVELBusCompIface::SetUserProperty(const std::string& name, const std::string& value) {
    if (name.empty()) return Fail(ELMSG_EMPTY_PROPERTY_NAME);
    // No empty value is ever stored, so a property set to empty and one that was never set read
    // the same.
    if (value.empty()) {
        m_userProps.erase(name);
    } else {
        m_userProps[name] = value;
    }
    ClearErrorMsg();
    return 0;
}

uint16_t COVELBusCompIface::GetUserProperty(const std::string& name, std::string& value) {
    // Uses find because operator[] would insert an empty entry for an unknown name. A missing
    // property is a success with an empty value, not an error.
    auto it = m_userProps.find(name);
    value = it == m_userProps.end() ? std::string() : it->second;
    ClearErrorMsg();
    return 0;
}

ELEventState COVELBusCompIface::OnPreSetFieldValue(const std::string& field, const std::string& value) {
    // The array is local and not read back, so a script that alters the value here does not change
    // what the caller goes on to use.
    CStringArray args{field, value};
    return ForwardEvent("BusComp_PreSetFieldValue", args);
}

ELEventState COVELBusCompIface::OnSetFieldValue(const std::string& field) {
    CStringArray args{field};
    return ForwardEvent("BusComp_SetFieldValue", args);
}

ELEventState COVELBusCompIface::OnPreGetFieldValue(const std::string& field, std::string& value) {
    CStringArray args{field, value};
    const ELEventState state = ForwardEvent("BusComp_PreGetFieldValue", args);
    // The size is checked because the array may come back shorter; value then keeps the text it
    // came in with. The copy is made whatever state the event returned.
    if (args.size() > 1) value = args[1];
    return state;
}

ELEventState COVELBusCompIface::OnPreCopyRecord() { return ForwardEvent("BusComp_PreCopyRecord"); }
ELEventState COVELBusCompIface::OnCopyRecord() { return ForwardEvent("BusComp_CopyRecord"); }
ELEventState COVELBusCompIface::OnPreNewRecord() { return ForwardEvent("BusComp_PreNewRecord"); }
ELEventState COVELBusCompIface::OnNewRecord() { return ForwardEvent("BusComp_NewRecord"); }
ELEventState COVELBusCompIface::OnPreAssociate() { return ForwardEvent("BusComp_PreAssociate"); }
ELEventState COVELBusCompIface::OnAssociate() { return ForwardEvent("BusComp_Associate"); }
ELEventState COVELBusCompIface::OnPreDeleteRecord() { return ForwardEvent("BusComp_PreDeleteRecord"); }
ELEventState COVELBusCompIface::OnDeleteRecord() { return ForwardEvent("BusComp_DeleteRecord"); }
ELEventState COVELBusCompIface::OnPreWriteRecord() { return ForwardEvent("BusComp_PreWriteRecord"); }
ELEventState COVELBusCompIface::OnWriteRecord() { return ForwardEvent("BusComp_WriteRecord"); }
ELEventState COVELBusCompIface::OnChangeRecord() { return ForwardEvent("BusComp_ChangeRecord"); }
ELEventState COVELBusCompIface::OnPreQuery() { return ForwardEvent("BusComp_PreQuery"); }
ELEventState COVELBusCompIface::OnQuery() { return ForwardEvent("BusComp_Query"); }

ELEventState COVELBusCompIface::OnPreInvoke(const std::string& method, CStringArray& args) {
    return ForwardInvokeEvent("BusComp_PreInvokeMethod", method, args);
}

ELEventState COVELBusCompIface::OnInvoke(const std::string& method, CStringArray& args) {
    return ForwardInvokeEvent("BusComp_InvokeMethod", method, args);
}
