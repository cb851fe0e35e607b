// COVBCMasterForecast, the component of master forecasts: it keeps a record's period fields in
// order while they are edited (the end period follows the start period by the forecast length,
// the history periods move with the start period, a date selects the start period), advances a
// copy's date by the forecast interval and warns before a master forecast that forecasts use is
// deleted. Only month periods of the business object's "Period" component take part; they are
// read once, at the first query that finds them. COVBCPeriod warns before a period that a master
// forecast or a forecast detail refers to is deleted.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

#include "objmgr/buscomp/bus_comp.h"

class COVBCMasterForecast : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCMasterForecast)

public:
    COVBCMasterForecast() = default;

    uint16_t SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) override;
    // 27078 (a warning) when forecasts of the master forecast exist, 27079 when one is submitted.
    uint16_t VerifyCanDelete(int& can) override;

    // The month periods read, in the period component's order (empty before the first query).
    const CStringArray& GetPeriodIds() const { return m_arrPeriodIds; }
    const CStringArray& GetPeriodNames() const { return m_arrPeriodNames; }
    // The position of a period id, -1 for one that is not a month period of the lists.
    int FindPeriod(const std::string& id) const;
    int IsPeriodsPending() const { return m_bPeriodsPending; }

protected:
    ~COVBCMasterForecast() override = default;

    uint16_t SqlCopyRecord(COVRecord* from, COVRecord* to, int before) override;
    // The periods set up first while they are pending; then always a full query.
    uint16_t SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) override;
    uint16_t SqlSetFieldValue(const char* field, const char* value) override;

    // Reads the month periods of the period component (27125 without a period, 27081 without a
    // month); the component's query and position are put back.
    uint16_t SetupPeriods();

private:
    // A field of the record being edited (the copy while SqlCopyRecord runs).
    uint16_t Current(const char* field, std::string& value);
    // Fails with the message and the current values of the fields as its parameters.
    uint16_t FailNaming(uint16_t message, std::initializer_list<const char*> fields);
    // The position of id; 27076 with the id when it is not a month period.
    uint16_t LookUp(const std::string& id, int& position);
    // As LookUp, an empty id giving -1.
    uint16_t LookUpOrNone(const char* field, int& position);
    // Sets a field through the SQL object (no validation, no undo) and tells the observers.
    uint16_t SetThrough(const char* field, const std::string& value);
    // Sets an id field and its name field to the period at position.
    uint16_t SetPeriod(const char* idField, const char* nameField, int position);
    uint16_t SetStartPeriod(const char* value);
    uint16_t SetEndPeriod(const char* value);
    uint16_t SetHistoryStartPeriod(const char* value);
    uint16_t SetHistoryEditPeriod(const char* value);
    uint16_t SetDate(const char* value);
    uint16_t CopyAndAdvance(COVRecord* from, COVRecord* to, int before);

    COVBusComp* m_pPeriodBC = nullptr;
    CStringArray m_arrPeriodIds;
    CStringArray m_arrPeriodNames;
    CStringArray m_arrPeriodStartDates;
    CStringArray m_arrPeriodEndDates;
    std::map<std::string, int> m_mapPeriodIndex;
    int m_bPeriodsPending = 1;
    COVRecord* m_pCopyRecord = nullptr;
};

class COVBCPeriod : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCPeriod)

public:
    COVBCPeriod() = default;

    // 27086 (a warning) when a master forecast or a forecast detail refers to the period.
    uint16_t VerifyCanDelete(int& can) override;

protected:
    ~COVBCPeriod() override = default;
};
