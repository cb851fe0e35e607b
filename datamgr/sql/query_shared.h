// Small helpers shared by the search specification's source files.
#pragma once
#include <cstdint>

#include "common/datum.h"
#include "datamgr/sql/sql_field.h"

namespace dmquery {

inline int IsTextLike(uint16_t type) { return (type >= DTYPE_TEXT && type <= DTYPE_ID) || type == DTYPE_BOOL; }
inline int IsDateLike(uint16_t type) { return type >= DTYPE_DATE && type <= DTYPE_DATETIME; }
inline COVSqlField* SqlFieldOf(COVQueryField* field) { return dynamic_cast<COVSqlField*>(field); }

}  // namespace dmquery
