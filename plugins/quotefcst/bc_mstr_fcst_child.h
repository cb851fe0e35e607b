// COVBCMstrFcstChild, the base of the forecast components: a forecast component shows the
// forecasts of the master forecast current in the business object's "Master Forecast" component
// (those whose "Name" is its name). It follows that component through an observer, keeps a named
// search on "Name" that names the current master forecast, queries itself again when the master
// forecast moves, and answers the methods "SetFalseFirstExecuteMstrFcst" and
// "NotifyChangedMstrFcst" that other components invoke by name.
#pragma once
#include <cstdint>
#include <string>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/bus_comp_notify.h"

class COVBCMstrFcstChild;

// The observer of the master forecast component: every move, new record, delete, change of data
// and scroll re-applies the owner's search; the component's end makes the owner forget it.
class COVMstrFcstNotify : public COVBusCompNotify {
public:
    void SetOwner(COVBCMstrFcstChild* owner) { m_pOwner = owner; }

    void NotifyDeleteRecord(int phase, int rowsKept) override;
    void NotifyDestroy() override;
    void NotifyNewActiveRow() override;
    void NotifyNewData() override;
    void NotifyNewRecord(int before) override;
    void NotifyScrollData(int forward) override;

private:
    COVBCMstrFcstChild* m_pOwner = nullptr;
};

class COVBCMstrFcstChild : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCMstrFcstChild)

public:
    COVBCMstrFcstChild() = default;

protected:
    // Unregisters the observer from a master forecast component still known.
    ~COVBCMstrFcstChild() override;

public:
    // The base step, then the master forecast component taken and observed.
    uint16_t SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) override;

    // The search on "Name" made to name the current master forecast (an empty quoted name without
    // one), then, when it changed, the query run again (or marked stale when not active).
    void NotifyChangedMstrFcst();
    // The master forecast component goes away: the observer leaves it and it is forgotten.
    void NotifyDestroyMstrFcst();

    COVBusComp* GetMstrFcstBusComp() const { return m_pMstrFcstBC; }
    int IsFirstExecuteMstrFcst() const { return m_bFirstExecute; }

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    // Before the first query the master forecast component is brought up to date.
    uint16_t SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) override;
    // "Name/Name" and "Master Forecast Preference" position the master forecast component on the
    // master forecast they name first; 27467 when there is none of that name.
    uint16_t SqlSetNamedSearch(const char* name, const char* spec, int system) override;

private:
    uint16_t SetMstrFcstSearch(const std::string& name, const char* spec, int system);

    int m_bFirstExecute = 1;
    COVBusComp* m_pMstrFcstBC = nullptr;
    COVMstrFcstNotify m_notify;
    uint16_t m_nRegistration = 0;
};
