// A component of the tests that refuses to write or delete a record whose field named by the user
// property "Refuse Field" holds the value of "Refuse Value": a child that fails in the middle of
// its parent's work.
#include <cstdint>
#include <string>

#include "objmgr/buscomp/bus_comp.h"

class COVTestRefusingBC : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVTestRefusingBC)

protected:
    uint16_t SqlWriteRecord() override {
        if (Refuses(nullptr)) return Fail(kRefused);
        return COVBusComp::SqlWriteRecord();
    }
    uint16_t SqlDeleteRecord(COVRecord* record) override {
        if (Refuses(record)) return Fail(kRefused);
        return COVBusComp::SqlDeleteRecord(record);
    }

private:
    static constexpr uint16_t kRefused = 27200;

    bool Refuses(COVRecord* record) {
        std::string field, refused, value;
        if (!GetUserProperty("Refuse Field", field) || !GetUserProperty("Refuse Value", refused)) return false;
        const uint16_t status = record ? SqlFieldValue(record, field, value) : FieldValue(field, value);
        return status == 0 && value == refused;
    }
};

OV_IMPLEMENT_DYNCREATE(COVTestRefusingBC, COVBusComp)
