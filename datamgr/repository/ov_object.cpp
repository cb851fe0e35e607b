#include "datamgr/repository/ov_object.h"

#include <limits>

#include "platform/core/resource.h"
#include "platform/core/text.h"

OV_IMPLEMENT_DYNCREATE(COVObject, COVObjectBase)

COVObject::COVObject() = default;
COVObject::~COVObject() = default;

int COVObject::ovwsprintf(uint16_t number, const CStringArray& parameters, std::string& text) {
    text = OVFormatMessage(number, parameters, std::numeric_limits<size_t>::max());
    return static_cast<int>(text.size());
}

int COVObject::ovwsprintf(uint16_t number, const char* parameter, std::string& text) {
    std::string value = parameter ? parameter : "";
    std::string out;
    if (!ov::LoadString(number, out)) {
        out = ov::Format("Unable to load message 0x%x", number);
        if (!value.empty()) out += "\nParameter 1 = %1";
    }
    text = ov::ReplaceAll(out, "%1", value);
    return static_cast<int>(text.size());
}
