// Methods by name: the names the base component answers; subclasses answer theirs and pass the
// others on to their base.
#include <string>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/om_messages.h"
#include "platform/core/text.h"

namespace {

// None stands for a name that is not in the table; CanInvokeMethod and DoInvokeMethod both depend
// on it.
enum class Method { EnableNotify, IsExecuted, IsFieldActive, ReExecuteReport, SetForwardOnly, SetIgnoreMaxCursorSize, UpdateLinks, None };

// Letter case does not matter, so "isexecuted" finds IsExecuted. The null test stands before the
// comparison, which makes a null name give None.
Method FindMethod(const char* name) {
    static constexpr struct {
        const char* name;
        Method method;
    } kMethods[] = {{"EnableNotify", Method::EnableNotify},       {"IsExecuted", Method::IsExecuted},
                    {"IsFieldActive", Method::IsFieldActive},     {"ReExecuteReport", Method::ReExecuteReport},
                    {"SetForwardOnly", Method::SetForwardOnly},   {"SetIgnoreMaxCursorSize", Method::SetIgnoreMaxCursorSize},
                    {"UpdateLinks", Method::UpdateLinks}};
    for (const auto& entry : kMethods)
        if (name && ov::EqualsNoCase(name, entry.name)) return entry.method;
    return Method::None;
}

const char* Flag(bool on) { return on ? "Y" : "N"; }

}  // namespace

int COVBusComp::CanInvokeMethod(const char* name) { return FindMethod(name) != Method::None ? 1 : 0; }

// EventPreInvoke can stop the call before anything is done; EventInvoke runs only after success.
// If the latter fails, the caller gets its status although the method has already taken effect.
uint16_t COVBusComp::InvokeMethod(const char* name, CStringArray& args, std::string& result) {
    result.clear();
    ClearErrorMsg();
    // The events take a string, which cannot be built from a null pointer, so a null name reaches
    // them as an empty one.
    const std::string method = name ? name : "";
    if (uint16_t status = EventPreInvoke(method, args)) return status;
    if (uint16_t status = DoInvokeMethod(name, args, result)) return status;
    if (uint16_t status = EventInvoke(method, args)) return status;
    ClearErrorMsg();
    return 0;
}

uint16_t COVBusComp::InvokeMethod(const char* name) {
    CStringArray args;
    std::string result;
    return InvokeMethod(name, args, result);
}

// The count must match exactly; the message carries the name, the number given and the number
// wanted.
uint16_t COVBusComp::CheckNumMethodParms(const char* name, const CStringArray& args, int count) {
    if (static_cast<long>(args.size()) == count) return 0;
    return Fail(OVMSG_METHOD_ARG_COUNT, {name ? name : "", std::to_string(args.size()), std::to_string(count)});
}

uint16_t COVBusComp::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    uint16_t status = 0;
    switch (FindMethod(name)) {
    case Method::EnableNotify:
        EnableNotify();
        break;
    case Method::IsExecuted:
        result = Flag(IsExecuted());
        break;
    case Method::IsFieldActive:
        // With any other number of arguments the result stays empty and the status is still 0.
        if (args.size() == 1) result = Flag(IsFieldActive(args[0]));
        break;
    case Method::ReExecuteReport:
        // Runs no query: the answer is Y when the maximum cursor size is above zero.
        result = Flag(GetMaxCursorSize() > 0);
        break;
    case Method::SetForwardOnly:
        status = SetForwardOnlyMode();
        break;
    case Method::SetIgnoreMaxCursorSize:
        // Anything but a first argument of "Y" or "y" switches the setting off, a missing argument
        // included: "Yes" gives 0.
        SetIgnoreMaxCursorSize(!args.empty() && ov::EqualsNoCase(args[0], "Y") ? 1 : 0);
        break;
    case Method::UpdateLinks:
        UpdateLinks(0);
        break;
    case Method::None:
        return Fail(OVMSG_METHOD_UNKNOWN, {name ? name : ""});
    }
    return status;
}
