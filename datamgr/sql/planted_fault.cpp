/*
 * One process-wide atomic slot holds the planted fault, so planting another replaces the first and
 * none clears it.
 */
#include "datamgr/sql/planted_fault.h"

#include <atomic>

namespace {
std::atomic<OVPlantedFault> g_planted{OVPlantedFault::none};
}  // namespace

void OVPlantFault(OVPlantedFault fault) { g_planted.store(fault, std::memory_order_relaxed); }

bool OVIsFaultPlanted(OVPlantedFault fault) {
    return fault != OVPlantedFault::none && g_planted.load(std::memory_order_relaxed) == fault;
}
