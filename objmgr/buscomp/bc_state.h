// Saved states of a business component. COVTCBusCompState is the component's own snapshot of
// what its observers were last told, so that SaveBusCompStates reports only changes.
// COVBCState saves a component's query and position, lets the caller query with another search
// specification for a while, and brings the component back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "datamgr/repository/ov_object.h"

class COVBusComp;

class COVTCBusCompState : public COVObject {
public:
    int m_bCanAssociate = 0;
    int m_bCanDelete = 0;
    int m_bCanInsert = 0;
    int m_bCanInsertDynamic = 0;
    int m_bCanQuery = 0;
    int m_bCanUpdate = 0;
    int m_bCanUpdateDynamic = 0;
    int m_bHasAssocList = 0;
    int m_bNumRowsKnown = 0;
    int m_bNumSelectedKnown = 0;
    long m_nCurRowNum = -1;
    std::vector<uint16_t> m_arrFieldCanUpdate;
    std::vector<uint16_t> m_arrFieldCanSort;
    long m_nNumRows = 0;
    long m_nNumSelected = 0;
    CStringArray m_arrSelectedIds;
    uint16_t m_nViewMode = 4;
};

class COVBCState : public COVObject {
public:
    COVBCState() = default;
    ~COVBCState() override;
    COVBCState(const COVBCState&) = delete;
    COVBCState& operator=(const COVBCState&) = delete;

    // Saves the query and position and switches the component's notification off until the
    // restore; with newSearchSpec (another one than the component's) queries with it.
    uint16_t SaveBCState(COVBusComp* busComp, const char* newSearchSpec);
    // Back to the saved query, the saved current record, else the saved first row, else the
    // first row; notification as it was.
    uint16_t RestoreBCState(COVBusComp* busComp);

private:
    uint16_t Done(uint16_t status, COVBusComp* busComp);

    int m_bNotifyWasOn = 0;
    int m_nSavedRow = -1;
    std::string m_strFirstRowId;
    std::string m_strCurrentId;
    std::string m_strSearchSpec;
};
