// COVBCExpitm, the business component of expense items and of the hotel itemization records.
//
// Settings come from lists of values, loaded once per instance (SetExpitmTypeLov): the mileage
// and hotel item types ("EXP_ITEM_TYPE"), the two delete modes and the delete command's menu text
// ("EXPRPT_AUTOGEN"), the hotel parent type, the two refresh switches ("EXP_ITEM_AUTOREFRESH"), the
// attendee lists' delimiter and its spacing ("EXP_ITEM_CONCAT") and whether a spread runs to the
// end date ("EXP_ITEM_SPREAD"). A failed look-up is returned and the next call tries again.
//
// Amounts: a mileage item's "Amount" follows its calculated "Mileage Amount" and cannot be typed;
// a hotel item's follows the sum of its itemization ("UpdateExpitmAmount"). A hotel item with
// itemization records keeps its type; a spread record ("Spread" "Y") keeps amount, type and
// exchange rate until it is unspread.
//
// Spreading an item over its days writes one record per day in one transaction: the per-day
// amount and distance are rounded to cents and the last day takes what is left, so the records
// add up to the item; a failed write rolls every record back. Shown, the item becomes the first
// day; hidden, it stays whole with "Spread" "Y" and the day records point to it through "Parent
// Item Id".
//
// An item generated from an activity ("Activity Id") gives the activity back when deleted: its
// "Expense Report Id" is emptied and, in the mode "Nomore Autogen", its "Expense Related Flag" set
// to "N". The calculated attendee lists join the names of a multi-value group.
//
// Methods by name, matched exactly: "SpreadRecord", "SpreadHideRecord", "SpreadShowRecord",
// "UnspreadRecord", "CanDeleteAutogenExpitm", "DeleteAutogenExpitm", "CanNavigateExpenseType",
// "HasActiveRow", "AddNextDayRecord", "GetDeleteAutogenCmdMenu", "UpdateExpitmAmount".
#pragma once
#include <cstdint>
#include <set>
#include <string>

#include "objmgr/buscomp/bus_comp.h"

class COVBusObj;

class COVBCExpitm : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCExpitm)

protected:
    COVBCExpitm();
    ~COVBCExpitm() override = default;

public:
    // The settings, once loaded.
    struct Settings {
        std::string mileageType;
        std::string hotelType;
        std::string deleteCmdMode;
        std::string deleteDftMode;
        std::string deleteCmdMenu;
        std::string hotelParentType;
        bool refreshParentReport = false;
        bool refreshParentHotel = false;
        std::string delimiter;
        std::string delimiterSpacing;
        bool spreadToEndDate = false;
    };

    // Loads the settings unless loaded; a failed look-up is returned (the model its source) and
    // the next call looks up again.
    uint16_t SetExpitmTypeLov();
    const Settings& GetSettings() const { return m_settings; }

    int CanSpreadExpitmRecord();
    // hide 1: the record stays whole, "Spread" "Y", the day records its children; 0: the record
    // becomes the first day.
    uint16_t SpreadExpitmRecord(int hide);
    int CanUnspreadExpitmRecord();
    // mode "Amount": the day records go back onto the report and lose their parent; any other
    // mode leaves them. The record's "Spread" becomes "N" either way.
    uint16_t UnspreadExpitmRecord(const std::string& mode);
    // A copy of the record one day later, not written; 27125 without a current row.
    uint16_t AddNextDayRecord();
    uint16_t UpdateExpitmAmount();
    uint16_t RefreshExpitmHotelMvg();
    uint16_t RefreshChildExpenseHotelItem();
    uint16_t RefreshExpParentMvg(const std::string& itemType);
    // The activity of that id in a new "Action" business object, which the caller releases
    // (also on failure when bo is set); 27125 when there is none.
    uint16_t SrchActionById(const std::string& activityId, COVBusObj*& bo, COVBusComp*& bc);
    int CanDeleteAutogenExpitm();
    uint16_t DeleteAutogenExpitm();
    int CanNavigateExpenseType();

    int CanInvokeMethod(const char* name) override;
    using COVBusComp::CanUpdate;
    int CanUpdate(const char* field) override;
    int IsChildUpdateDisabled(const char* childName) override;
    uint16_t OnNewRecord(int before) override;

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    uint16_t SqlDeleteRecord(COVRecord* record) override;
    uint16_t SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) override;
    uint16_t SqlSetFieldValue(const char* field, const char* value) override;
    uint16_t SqlUndoRecord() override;
    uint16_t SqlWriteRecord() override;

private:
    // The attendee list of field for record into value (left as it is when the group is empty).
    uint16_t SqlConcatMvgFLName(COVRecord* record, const std::string& field, std::string& value);
    // Gives the found activity back: its report id emptied, in the mode "Nomore Autogen" its
    // flag "N"; written.
    uint16_t ReleaseActivity(COVBusComp* action, const std::string& mode);
    bool IsType(const std::string& type, const std::string& wanted) const { return !type.empty() && type == wanted; }
    bool ParentRefreshWanted() const;
    // Executes the component again and puts it on the record of id.
    uint16_t Reposition(const std::string& id);

    std::string m_strStartDate;
    std::string m_strEndDate;
    std::string m_strExpenseId;
    std::string m_strParentItemId;
    std::string m_strActivityId;
    std::string m_strItemType;
    std::string m_strAmount;
    std::string m_strRoomAmount;
    std::string m_strRoomTax;
    std::string m_strRoomOtherTax;
    std::string m_strExchangeRate;
    std::string m_strSpread;
    std::string m_strMileageRate;
    std::string m_strMileageDistance;
    std::string m_strCurrency;

    Settings m_settings;
    // The groups (link and list) whose entry fields the group's query already holds.
    std::set<std::string> m_setEntryFieldsActive;
    bool m_bLoadPending = true;
};
