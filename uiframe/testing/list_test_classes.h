// Classes of the list fixture (fixtures/lists.rdef): a component class that refuses writes, fails
// a move to the end and asks before a delete while the tests switch it to, a list applet whose
// new-record position a test sets and that records its row notifications, and one that keeps a
// total row after its data rows.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "uiframe/applets/frame_list.h"

class COVTestGuardedBusComp : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVTestGuardedBusComp)

public:
    static constexpr uint16_t kRefusedWrite = 27200, kFailedEnd = 27160, kAskDelete = 27191;
    static inline int s_refuseWrites = 0, s_failEnd = 0, s_askOnDelete = 0, s_refuseNew = 0;
    // Every switch off again.
    static void Reset() { s_refuseWrites = s_failEnd = s_askOnDelete = s_refuseNew = 0; }
    // While refusing new records, none may be inserted.
    int CanInsert(int strict) override;
    // While asking, the refusal carries the ask flag: the applet asks the user with its text.
    uint16_t VerifyCanDelete(int& can) override;

protected:
    uint16_t SqlWriteRecord() override;
    uint16_t SqlEnd(COVRecord* record) override;
};

// Records the notifications that change its rows ("NotifyNewData" for a refill,
// "NotifyScrollData 1", "NotifyNewRecord 0", "NotifyDeleteRecord 0 1"), in order.
class COVTestListFrame : public COVFrameList {
    OV_DECLARE_DYNCREATE(COVTestListFrame)

public:
    void SetNewRecordPosition(int16_t position) { m_nNewRecordPosition = position; }
    void NotifyNewData() override;
    using COVFrameList::NotifyNewData;
    void NotifyScrollData(int down) override;
    void NotifyNewRecord(int before) override;
    void NotifyDeleteRecord(int announce, int fromEnd) override;
    std::vector<std::string> told;
};

// A component that aggregates: its aggregate is a component of the class below, made from the
// definition "Crate Groups".
class COVTestCrateBaseBusComp : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVTestCrateBaseBusComp)

public:
    int CanAggregate() override { return 1; }

protected:
    uint16_t SqlGetAggregateBC(const char* name, COVBusComp*& busComp) override;
};

// Groups its rows in memory by the fields of its aggregate specification (sorted by them): a row
// whose values in all of them came before since the first row is skipped.
class COVTestCrateGroupsBusComp : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVTestCrateGroupsBusComp)

protected:
    uint16_t SqlGetAggregateSpec(CStringArray& spec) override;
    uint16_t SqlSetAggregateSpec(const char* spec) override;
    uint16_t SqlHome(COVRecord* record) override;
    uint16_t SqlNextRecord(COVRecord* record) override;

private:
    // The group's values of a record; false when one cannot be read.
    bool GroupOf(COVRecord* record, CStringArray& values);
    uint16_t SkipSameGroup(COVRecord* record, uint16_t status);
    CStringArray m_spec;
    std::set<CStringArray> m_seenGroups;
};

// Appends "Total" after each refill, marked as the total row.
class COVTestTotalRowList : public COVFrameList {
    OV_DECLARE_DYNCREATE(COVTestTotalRowList)

public:
    void NotifyNewData() override;
    using COVFrameList::NotifyNewData;
};
