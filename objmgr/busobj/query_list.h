// COVQueryList, the saved queries of one business object: records of the component its
// definition names, each a description and a search specification, limited to the object's
// name. The business object makes and keeps it (COVBusObj::GetQueryList); other parts use it
// through its methods by name, whose names are compared with regard to case.
#pragma once
#include <cstdint>
#include <string>

#include "objmgr/buscomp/bus_comp.h"

class COVQueryList : public COVBusComp {
    friend class COVBusObj;

public:
    // The descriptions of the saved queries in the list's order.
    uint16_t BuildQueryList(CStringArray& descriptions);

    int CanInvokeMethod(const char* name) override;

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    uint16_t SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) override;

    // 27346, naming the "Description" key field, when the description is taken.
    uint16_t AddQuerySpec(const std::string& description, const std::string& spec);
    uint16_t DeleteQuerySpec(const std::string& description);
    uint16_t GetQueryDesc(std::string& description);
    // 27159 when the description is unknown or its specification cannot be read.
    uint16_t GetQuerySpec(const std::string& description, std::string& spec);
    // 27227 when the query may not be deleted; a failed change is dropped.
    uint16_t UpdateQuerySpec(const std::string& description, const std::string& spec);

private:
    COVQueryList() = default;
    ~COVQueryList() override;
    uint16_t ExecuteIfNeeded();
    uint16_t PositionOnQuerySpec(const std::string& description);
};
