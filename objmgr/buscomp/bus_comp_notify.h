// COVBusCompNotify, the observer of a business component: an applet or anything else that follows
// a component's rows, current record, fields, query and selection registers one and hears of
// every change through these operations. All are empty here, so an observer overrides only what
// it needs. The order of the operations is fixed.
#pragma once
#include <cstdint>

#include "common/object_base.h"

class COVRecord;

class COVBusCompNotify : public ov::Object {
public:
    COVBusCompNotify() = default;
    ~COVBusCompNotify() override;
    COVBusCompNotify(const COVBusCompNotify&) = delete;
    COVBusCompNotify& operator=(const COVBusCompNotify&) = delete;

    virtual void NotifyBeginLongOp() {}
    virtual void NotifyBeginNotifys() {}
    virtual void NotifyBeginQuery() {}
    virtual void NotifyChangeSelection() {}
    virtual void NotifyDeleteRecord(int /*phase*/, int /*rowsKept*/) {}
    virtual void NotifyDeleteWorkSet(uint16_t /*row*/, COVRecord* /*record*/) {}
    virtual void NotifyDestroy() {}
    virtual void NotifyEndLongOp() {}
    virtual void NotifyEndNotifys() {}
    virtual void NotifyEndQuery() {}
    virtual void NotifyExecute() {}
    virtual void NotifyGeneric(const char* /*name*/, const CStringArray& /*args*/) {}
    virtual void NotifyInfo() {}
    virtual void NotifyInsertWorkSet(uint16_t /*row*/, COVRecord* /*record*/) {}
    virtual void NotifyLongOpProgress(const char* /*text*/) {}
    virtual void NotifyNewActiveField(const char* /*field*/) {}
    virtual void NotifyNewActiveRow() {}
    virtual void NotifyNewData(const char* /*field*/) {}
    virtual void NotifyNewData() {}
    virtual void NotifyNewDataWS(const char* /*field*/) {}
    virtual void NotifyNewFieldList() {}
    virtual void NotifyNewPrimary() {}
    virtual void NotifyNewRecord(int /*before*/) {}
    virtual void NotifyNewRecordData() {}
    virtual void NotifyNewRecordDataWS() {}
    virtual void NotifyNewQuerySpec(const char* /*field*/) {}
    virtual void NotifyNewQuerySpec() {}
    virtual void NotifyNewSelection(int /*selected*/) {}
    virtual void NotifyNewSelIds(CStringArray& /*ids*/) {}
    virtual void NotifyScrollData(int /*forward*/) {}
    virtual void NotifySelModeChange(int /*multiSelect*/) {}
    virtual void NotifyStateChanged(const char* /*name*/, int /*value*/) {}
};
