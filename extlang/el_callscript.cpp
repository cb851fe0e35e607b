/*
 * Raises the events of a call script and its questions, and supplies fallback answers for the
 * script operations that an implementing component overrides.
 */
#include "extlang/el_callscript.h"

ELEventState COVELSScriptIface::OnOpen() { return ForwardEvent("Script_Open"); }
ELEventState COVELSScriptIface::OnCancel() { return ForwardEvent("Script_Cancel"); }
ELEventState COVELSScriptIface::OnPreFinish() { return ForwardEvent("Script_PreFinish"); }
ELEventState COVELSScriptIface::OnFinish() { return ForwardEvent("Script_Finish"); }
ELEventState COVELSScriptIface::OnSave() { return ForwardEvent("Script_Save"); }

uint16_t COVELSScriptIface::GetPlayState(int& state) {
    // The output is reset even though the call fails, so a caller that ignores the status sees 0,
    // which differs from kPlayPaused, and not a stale state.
    state = 0;
    return ELMSG_NOT_IN_CLIENT;
}
uint16_t COVELSScriptIface::GetScriptName(std::string& name) {
    name.clear();
    return ELMSG_NOT_IN_CLIENT;
}
uint16_t COVELSScriptIface::Cancel() { return ELMSG_NOT_IN_CLIENT; }

ELEventState COVELOVQuestionIface::OnEnter() { return ForwardEvent("Question_Enter"); }
ELEventState COVELOVQuestionIface::OnPreLeave() { return ForwardEvent("Question_PreLeave"); }

ELEventState COVELOVQuestionIface::OnPreBranch(std::string& branch) {
    CStringArray args{branch};
    const ELEventState state = ForwardEvent("Question_PreBranch", args);
    // An array that comes back empty leaves branch as it was, and args[0] is not read.
    if (!args.empty()) branch = args[0];
    return state;
}

ELEventState COVELOVQuestionIface::OnLeave() { return ForwardEvent("Question_Leave"); }
