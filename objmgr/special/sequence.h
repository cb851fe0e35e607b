// COVSequence hands out the next number of a sequence kept in a table: the greatest number its
// rows hold, compared by value whatever the text sort puts first, plus one, or the sequence
// field's default when there is no row. The number is only proposed, not reserved: a unique index on the column
// makes the second of two writers of one number fail rather than duplicate it.
#pragma once
#include <cstdint>
#include <string>

#include "objmgr/buscomp/bus_comp.h"

class COVSequence : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVSequence)

public:
    virtual uint16_t GetNextSequence(std::string& next);

    // The text's decimal integer value plus one, in decimal, of any length; text that is not an
    // integer counts as 0.
    static void IncrementSequence(std::string& number);
};
