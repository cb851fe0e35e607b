// Interfaces that outside components implement: the telephony data and service, the
// configurator item and solution. Their scripted operations belong to those components; this
// system fixes the kinds, the type names and the configurator item's events.
#pragma once
#include "extlang/el_iface.h"

class COVELCTIDataIface : public COVELIface {
public:
    COVELCTIDataIface() = default;
    ELIfaceType GetType() override { return ELIfaceCTIData; }
    const char* GetTypeName() override { return "CTIData"; }
};

class COVELCTIServiceIface : public COVELIface {
public:
    COVELCTIServiceIface() = default;
    ELIfaceType GetType() override { return ELIfaceCTIService; }
    const char* GetTypeName() override { return "CTIService"; }
};

class COVELCfgItemIface : public COVELIface {
public:
    ELIfaceType GetType() override { return ELIfaceCfgItem; }
    const char* GetTypeName() override { return "CfgItem"; }

    ELEventState OnInitSolution();
    ELEventState PostProcessSelected();
    ELEventState PostProcess();
    // The engines get the quantity with six decimals.
    ELEventState PostQtyChanged(double quantity);
    ELEventState OnPreSaveSelected();

protected:
    COVELCfgItemIface() = default;
};

class COVELCfgSolutionIface : public COVELIface {
public:
    ELIfaceType GetType() override { return ELIfaceCfgSolution; }
    const char* GetTypeName() override { return "CfgSolution"; }

protected:
    COVELCfgSolutionIface() = default;
};
