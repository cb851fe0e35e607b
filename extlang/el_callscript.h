// The call-script interfaces: the running call script, its pages and its questions, implemented
// by the outside call-script component, which also raises their events. Their scripted
// operations belong to that component.
#pragma once
#include <string>

#include "extlang/el_iface.h"

class COVELSScriptIface : public COVELIface {
public:
    ELIfaceType GetType() override { return ELIfaceQuorix; }
    const char* GetTypeName() override { return "Quorix"; }

    ELEventState OnOpen();
    ELEventState OnCancel();
    ELEventState OnPreFinish();
    ELEventState OnFinish();
    ELEventState OnSave();

    // What the client asks of the running script; the component answers. Without it they fail
    // with 27029 (external).
    static constexpr int kPlayPaused = 2;  // a paused script that can be resumed
    virtual uint16_t GetPlayState(int& state);
    virtual uint16_t GetScriptName(std::string& name);
    virtual uint16_t Cancel();

protected:
    COVELSScriptIface() = default;
};

class COVELOVPageIface : public COVELIface {
public:
    ELIfaceType GetType() override { return ELIfaceQuorixPage; }
    const char* GetTypeName() override { return "QuorixPage"; }

protected:
    COVELOVPageIface() = default;
};

class COVELOVQuestionIface : public COVELIface {
public:
    ELIfaceType GetType() override { return ELIfaceQuorixQuestion; }
    const char* GetTypeName() override { return "QuorixQuestion"; }

    ELEventState OnEnter();
    ELEventState OnPreLeave();
    // A script may redirect the branch: the argument's text comes back in branch, whatever the
    // result.
    ELEventState OnPreBranch(std::string& branch);
    ELEventState OnLeave();

protected:
    COVELOVQuestionIface() = default;
};
