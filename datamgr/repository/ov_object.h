// COVObject, the base class of nearly every class above the common library, with message
// formatting into a string.
#pragma once
#include <cstdint>
#include <string>

#include "common/object_base.h"

class COVObject : public COVObjectBase {
    OV_DECLARE_DYNCREATE(COVObject)
public:
    COVObject();
    ~COVObject() override;

    // Formats message number with all the parameters (no upper limit) into text; returns its length.
    static int ovwsprintf(uint16_t number, const CStringArray& parameters, std::string& text);
    // The same with one parameter; a null parameter counts as empty.
    static int ovwsprintf(uint16_t number, const char* parameter, std::string& text);
};
