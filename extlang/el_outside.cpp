/*
 * Delivers configurator item events by passing a fixed event name to ForwardEvent and returning
 * its state; the quantity change alone also carries an argument.
 */
#include "extlang/el_outside.h"

#include "platform/core/text.h"

ELEventState COVELCfgItemIface::OnInitSolution() { return ForwardEvent("Item_InitSolution"); }
ELEventState COVELCfgItemIface::PostProcessSelected() { return ForwardEvent("Item_Selected"); }
ELEventState COVELCfgItemIface::PostProcess() { return ForwardEvent("Item_PostProcess"); }

ELEventState COVELCfgItemIface::PostQtyChanged(double quantity) {
    // %f turns 2.5 into "2.500000".
    CStringArray args{ov::Format("%f", quantity)};
    return ForwardEvent("Item_QtyChanged", args);
}

ELEventState COVELCfgItemIface::OnPreSaveSelected() { return ForwardEvent("Item_PreSaveSelected"); }
