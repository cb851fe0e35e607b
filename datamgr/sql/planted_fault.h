// Faults a test plants into the engine to show that a check of its own finds them (the soak's
// planted-fault test): a refused change kept for a later write, a child left on its old parent's
// rows when the parent moves. Nothing is planted unless a test asks; the engine asks at the one
// place each fault stands in for.
#pragma once

enum class OVPlantedFault { none, refusedChangeKept, childOnOldParent };

// Plants the fault for the rest of the process (none: no fault).
void OVPlantFault(OVPlantedFault fault);
// Whether that fault is planted.
bool OVIsFaultPlanted(OVPlantedFault fault);
