// A class library with a business component of its own, made by the model by class name.
#include <cstdint>

#include "objmgr/buscomp/bus_comp.h"

class COVTestPluggedBusComp : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVTestPluggedBusComp)
};
OV_IMPLEMENT_DYNCREATE(COVTestPluggedBusComp, COVBusComp)

extern "C" int16_t QRXDLLInit(const char*) { return 0; }
extern "C" void QRXDLLExit() {}
