#include "datamgr/repository/db_name.h"

#include <string>

#include "platform/core/text.h"

bool IsValidDbName(std::string_view name) {
    if (name.empty() || name.size() > kMaxDbNameLength) return false;
    if (!ov::IsAsciiAlpha(name[0]) && name[0] != '_') return false;
    for (char c : name)
        if (!ov::IsAsciiAlpha(c) && !ov::IsAsciiDigit(c) && c != '_' && c != '$' && c != '#') return false;
    return true;
}

uint16_t CheckDbName(COVObjectBase& errors, std::string_view name, const char* what, std::string_view owner,
                     bool allowEmpty) {
    if ((allowEmpty && name.empty()) || IsValidDbName(name)) return 0;
    return errors.Fail(OVMSG_BAD_DB_NAME, {what, std::string(name), std::string(owner)});
}
