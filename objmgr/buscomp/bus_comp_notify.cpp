/*
 * Defines the observer's destructor, the one member not defined in the class itself.
 */
#include "objmgr/buscomp/bus_comp_notify.h"

COVBusCompNotify::~COVBusCompNotify() = default;
