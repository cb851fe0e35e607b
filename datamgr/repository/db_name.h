// Names that the repository and the configuration give to database objects (table owners,
// tables, columns, indexes, sequences, join aliases) are written into SQL text as they stand, so
// each is checked when it is loaded: ASCII letters, digits, "_", "$" and "#", beginning with a
// letter or "_", at most kMaxDbNameLength characters.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/object_base.h"

inline constexpr size_t kMaxDbNameLength = 64;

// Messages of the data-side definitions that the system itself does not number.
inline constexpr uint16_t OVMSG_BAD_DB_NAME = 27950;      // %1 what, %2 the name, %3 whose
inline constexpr uint16_t OVMSG_DEFINITION_CYCLE = 27951; // %1 type, %2 name, %3 what it follows

bool IsValidDbName(std::string_view name);

// 0 when name is valid (or empty and allowEmpty); else sets OVMSG_BAD_DB_NAME with the
// parameters what, name and owner on errors and returns it.
uint16_t CheckDbName(COVObjectBase& errors, std::string_view name, const char* what, std::string_view owner,
                     bool allowEmpty = false);
