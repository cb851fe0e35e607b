// The data manager's process-wide state: regional settings, definitions store, caches, the pool
// of idle SQL objects and the system preferences. Declared here: the parsing of SQL style names,
// which data sources and the system preferences share.
#pragma once
#include <cstdint>

#include "datamgr/repository/ov_object.h"

class COVDataMgrState : public COVObject {
public:
    // Sets style (1 to 5) when name is one of the localized SQL style names and returns true;
    // an unknown or empty name returns false and leaves style as it was.
    static int ParseSqlStyleName(const char* name, uint16_t& style);
};
