// COVBCPosition, the positions of the organisation: every write and delete keeps the position
// reporting table in step in the same transaction, and structural changes are refused while the
// physical model does not allow hierarchy maintenance (the session's credentials flag).
#pragma once
#include <cstdint>

#include "objmgr/buscomp/bus_comp.h"

class COVBCPosition : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCPosition)

protected:
    COVBCPosition() = default;

public:
    int CanDelete() override;
    int CanInsert(int strict) override;
    int CanUpdate(const char* field) override;
    int CanUpdate(int strict) override { return COVBusComp::CanUpdate(strict); }
    // Rebuilds the reporting table from every position.
    uint16_t GenRptRelTable();

protected:
    uint16_t SqlDeleteRecord(COVRecord* record) override;
    uint16_t SqlSetFieldValue(const char* field, const char* value) override;
    uint16_t SqlWriteRecord() override;

private:
    bool HasActiveRecord() const { return m_nActiveRow >= 0 && m_nActiveRow < GetNumCachedRows(); }
    int IsHierarchyLocked() const;
    int IsReachedThroughInterTable();
};
