// COVTestMethodBusComp, a component class of the repository fixture that records the methods it
// is asked to run; "Burn" fails with kBurnRefused.
#pragma once
#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"

class COVTestMethodBusComp : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVTestMethodBusComp)

public:
    static constexpr uint16_t kBurnRefused = 27203;
    static inline std::vector<std::string> s_invoked;

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
};
