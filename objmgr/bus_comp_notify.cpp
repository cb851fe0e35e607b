/*
 * Holds the out-of-line definition of the notification class's defaulted destructor.
 */
#include "objmgr/bus_comp_notify.h"

COVBusCompNotify::~COVBusCompNotify() = default;
