// The search specifications of the proposal components: clauses that say a field equals a value,
// joined by the conjunction. The field is written as a field reference and the value as a search
// literal (quotes doubled), so record data never changes what a clause says; a value the
// language cannot carry (a tab, a line feed, byte 0 or 127) refuses the whole specification.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class COVBusComp;
class COVObjectBase;

// One clause: the field and the value it equals.
using OVPpslTerm = std::pair<std::string, std::string>;

// The specification of the terms in their order, its texts from texts' resource chain; 0, or
// 27976 (OVMSG_QUERY_UNSEARCHABLE_VALUE) with spec unchanged.
uint16_t OVPpslEqualitySpec(const COVObjectBase& texts, const std::vector<OVPpslTerm>& terms, std::string& spec);
// The specification set as bc's search specification; a refused value puts 27976 on bc's stack
// and sets nothing.
uint16_t OVPpslSetEqualitySearch(COVBusComp& bc, const std::vector<OVPpslTerm>& terms);
