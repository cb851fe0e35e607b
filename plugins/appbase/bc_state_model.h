// The components through which administrators keep the state models: COVBCStateModel (the
// models: a write is refused while another model of the same component field is active in an
// overlapping time), COVBCStateModelState (the states of a model: the state names of a governed
// field with a list of values are picked from that list) and COVBCStateTransition (the
// transitions: a rule's field, operator and value kept consistent).
#pragma once
#include <cstdint>
#include <string>

#include "objmgr/buscomp/bus_comp.h"

class COVBCStateModel : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCStateModel)

protected:
    COVBCStateModel() = default;
    uint16_t SqlWriteRecord() override;

private:
    virtual uint16_t ValidateOverlappedActiveStateModel();
};

class COVBCStateModelState : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCStateModelState)

protected:
    COVBCStateModelState() = default;

public:
    uint16_t GetPickList(const char* field, COVBusComp*& pick) override;
    int HasPickList(const char* field) override;

private:
    std::string m_strLovType;
};

class COVBCStateTransition : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCStateTransition)

protected:
    COVBCStateTransition() = default;

public:
    int CanUpdate(const char* field) override;
    int CanUpdate(int strict) override { return COVBusComp::CanUpdate(strict); }

protected:
    uint16_t SqlSetFieldValue(const char* field, const char* value) override;
    uint16_t SqlWriteRecord() override;
};
