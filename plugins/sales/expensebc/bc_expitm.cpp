/*
 * Adds expense item rules to COVBusComp: when amounts may be edited, how an item is split into
 * days and joined again, how a generated item releases its activity, and how attendee names become
 * one text. Commands arrive by name through DoInvokeMethod, while the Sql overrides act when a
 * field is set or read and when a row is written, undone or deleted. Many of these paths depend on
 * m_settings, so SetExpitmTypeLov has to succeed before they read it. After a change, the refresh
 * methods run the affected hotel or parent queries again.
 */
#include "plugins/sales/expensebc/bc_expitm.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/date_value.h"
#include "common/string_utils.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/bc_state.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "plugins/sales/expensebc/exp_lov.h"
#include "plugins/sales/expensebc/exp_names.h"

OV_IMPLEMENT_DYNCREATE(COVBCExpitm, COVBusComp)

namespace {

// CanInvokeMethod and DoInvokeMethod compare these names with exact case; a name in another case
// falls through to the base class.
constexpr const char* kMethodSpread = "SpreadRecord";
constexpr const char* kMethodSpreadHide = "SpreadHideRecord";
constexpr const char* kMethodSpreadShow = "SpreadShowRecord";
constexpr const char* kMethodUnspread = "UnspreadRecord";
constexpr const char* kMethodCanDeleteAutogen = "CanDeleteAutogenExpitm";
constexpr const char* kMethodDeleteAutogen = "DeleteAutogenExpitm";
constexpr const char* kMethodCanNavigate = "CanNavigateExpenseType";
constexpr const char* kMethodHasActiveRow = "HasActiveRow";
constexpr const char* kMethodNextDay = "AddNextDayRecord";
constexpr const char* kMethodDeleteMenu = "GetDeleteAutogenCmdMenu";
constexpr const char* kMethodUpdateAmount = "UpdateExpitmAmount";

// A spread covers at most this many days.
constexpr int kMaxSpreadDays = 31;

// The four attendee lists: the list field, the last-name field whose group it joins, the entry
// field, and the pair an entry is made of when the entry field cannot be read.
struct AttendeeList {
    const char* field;
    const char* group;
    const char* entry;
    const char* fallback;  // null: none
};
// The three contact lists share one group and differ in their entry field, so a group alone does
// not identify a list. SqlConcatMvgFLName relies on this when it remembers which entry fields it
// has activated.
constexpr AttendeeList kAttendeeLists[] = {
    {"Employee List", "Employee Last Name", "Full Name", nullptr},
    {"Contact List", "Contact Last Name", "Full Name", nullptr},
    {"Contact Title List", "Contact Last Name", "Full Name Title", "Job Title"},
    {"Contact Account List", "Contact Last Name", "Full Name Account", "Account"},
};
// Null means an ordinary field, which is how SqlFieldValue decides to leave the base value alone.
// The pointer refers to the constant table, so callers need not free it.
const AttendeeList* FindAttendeeList(std::string_view field) {
    for (const AttendeeList& list : kAttendeeLists)
        if (field == list.field) return &list;
    return nullptr;
}

// A decimal text in hundredths (an empty or unreadable text is 0).
long long ToCents(const std::string& text) { return std::llround(std::strtod(text.c_str(), nullptr) * 100.0); }
// Writes two decimals in every case: 3334 gives "33.34" and 5 gives "0.05".
std::string FromCents(long long cents) {
    char text[40];
    std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(cents) / 100.0);
    return text;
}

// A date field's canonical text and back; false for an empty or unreadable one.
bool ReadDate(const std::string& text, COVDate& date) { return !text.empty() && date.SetAsString(text.c_str()) == 0; }
std::string DateText(const COVDate& date) {
    std::string text;
    date.GetAsString(text);
    return text;
}

// The longest start of text of at most length bytes that ends on a whole UTF-8 character.
void CutToLength(std::string& text, int length) {
    if (length <= 0 || text.size() <= static_cast<size_t>(length)) return;
    // The size check above guarantees that text[end] exists. Stepping back over continuation bytes
    // drops a split character whole: "abcé" is five bytes, and a length of 4 lands on the second
    // byte of "é", so the cut moves to 3 and leaves "abc".
    size_t end = static_cast<size_t>(length);
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}

}  // namespace

// These members hold field names, not values; they are passed to FieldValue and SetFieldValue to
// reach the current record.
COVBCExpitm::COVBCExpitm()
    : m_strStartDate(kExpItemStartDate),
      m_strEndDate(kExpItemEndDate),
      m_strExpenseId("Expense Id"),
      m_strParentItemId(kExpItemParentId),
      m_strActivityId(kExpItemActivityId),
      m_strItemType(kExpItemType),
      m_strAmount(kExpItemAmount),
      m_strRoomAmount(kExpItemRoomAmount),
      m_strRoomTax(kExpItemRoomTax),
      m_strRoomOtherTax(kExpItemRoomOtherTax),
      m_strExchangeRate(kExpItemExchangeRate),
      m_strSpread(kExpItemSpread),
      m_strMileageRate(kExpItemMileageRate),
      m_strMileageDistance(kExpItemMileageDistance),
      m_strCurrency(kExpItemCurrency) {}

// --- Settings --------------------------------------------------------------------------------------

uint16_t COVBCExpitm::SetExpitmTypeLov() {
    // Loads the settings on first use and returns at once afterwards. Callers run it before they
    // touch m_settings.
    if (!m_bLoadPending) return 0;
    // Collected in a local object and moved into m_settings at the end. A lookup that fails
    // halfway leaves the old settings in place and the load still pending, so the next call tries
    // again.
    Settings s;
    std::string refreshReport;
    std::string refreshHotel;
    std::string toEndDate;
    struct Lookup {
        const char* code;
        std::string type;
        std::string* into;
    };
    const std::string hotelCode = GetLocalString(OVSTR_EXP_HOTEL_CODE);
    const Lookup types[] = {{"Mileage", kExpItemTypeLov, &s.mileageType}, {"Hotel", kExpItemTypeLov, &s.hotelType}};
    const Lookup modes[] = {{"DeleteAutogenCmdType", kExpAutogenLov, &s.deleteCmdMode},
                            {"DeleteAutogenDftType", kExpAutogenLov, &s.deleteDftMode},
                            {"DeleteAutogenCmdMenu", kExpAutogenLov, &s.deleteCmdMenu}};
    const Lookup rest[] = {{hotelCode.c_str(), GetLocalString(OVSTR_EXP_ITEM_TYPE_LOV), &s.hotelParentType},
                           {"RefreshExpitmParent", kExpAutoRefreshLov, &refreshReport},
                           {"RefreshExphtlParent", kExpAutoRefreshLov, &refreshHotel},
                           {"Delimiter", kExpConcatLov, &s.delimiter},
                           {"DelimiterSp", kExpConcatLov, &s.delimiterSpacing},
                           {"ToEndDate", kExpSpreadLov, &toEndDate}};
    // Stops at the first lookup that fails and returns its status. An empty answer is no failure;
    // the defaults below fill in for it.
    auto run = [&](const auto& lookups) -> uint16_t {
        for (const Lookup& l : lookups) {
            const uint16_t status = OVExpenseLovNameVal(*m_pModel, l.code, l.type, *l.into);
            if (status) return SetStatus(status, m_pModel);
        }
        return 0;
    };
    if (uint16_t status = run(types)) return status;
    if (s.mileageType.empty()) s.mileageType = "Mileage";
    if (s.hotelType.empty()) s.hotelType = "Hotel";
    if (uint16_t status = run(modes)) return status;
    // The two modes have different defaults: deleting by command takes the activity out of
    // expenses for good, while an ordinary delete only detaches it. ReleaseActivity acts on the
    // difference.
    if (s.deleteCmdMode.empty()) s.deleteCmdMode = kExpDeleteNoMore;
    if (s.deleteDftMode.empty()) s.deleteDftMode = kExpDeleteRedo;
    if (uint16_t status = run(rest)) return status;
    if (s.hotelParentType.empty()) s.hotelParentType = "Hotel";
    s.refreshParentReport = refreshReport == kExpFlagYes;
    s.refreshParentHotel = refreshHotel == kExpFlagYes;
    if (s.delimiter.empty()) s.delimiter = ";";
    // An empty value and "Space" both give one blank, and "NoSpace" gives nothing. Another text is
    // kept as it stands and follows the delimiter, so the defaults join two names as "A; B".
    if (s.delimiterSpacing.empty() || s.delimiterSpacing == "Space") {
        s.delimiterSpacing = " ";
    } else if (s.delimiterSpacing == "NoSpace") {
        s.delimiterSpacing.clear();
    }
    s.spreadToEndDate = toEndDate == kExpFlagYes;
    m_settings = std::move(s);
    m_bLoadPending = false;
    return 0;
}

// --- Methods by name -------------------------------------------------------------------------------

int COVBCExpitm::CanInvokeMethod(const char* name) {
    // The question methods answer for the current record. The action methods answer 1 whatever the
    // record is, because SpreadExpitmRecord, UnspreadExpitmRecord and DeleteAutogenExpitm test the
    // record again themselves and end with status 0 when it does not qualify.
    const std::string method = name ? name : "";
    if (method == kMethodSpread) return CanSpreadExpitmRecord();
    if (method == kMethodUnspread) return CanUnspreadExpitmRecord();
    if (method == kMethodCanDeleteAutogen) return CanDeleteAutogenExpitm();
    if (method == kMethodCanNavigate) return CanNavigateExpenseType();
    if (method == kMethodHasActiveRow) return CheckActiveRow() == 0 ? 1 : 0;
    if (method == kMethodSpreadHide || method == kMethodSpreadShow || method == kMethodDeleteAutogen ||
        method == kMethodNextDay || method == kMethodDeleteMenu || method == kMethodUpdateAmount)
        return 1;  // known here, as the base answers for the methods it knows
    return COVBusComp::CanInvokeMethod(name);
}

// Among the names handled here, the menu query alone fills result; the rest report through their
// status. Unspreading without an argument passes an empty mode, which leaves the child items
// untouched.
uint16_t COVBCExpitm::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    const std::string method = name ? name : "";
    if (method == kMethodSpreadHide) return SpreadExpitmRecord(1);
    if (method == kMethodSpreadShow) return SpreadExpitmRecord(0);
    if (method == kMethodUnspread) return UnspreadExpitmRecord(args.empty() ? std::string() : args[0]);
    if (method == kMethodDeleteAutogen) return DeleteAutogenExpitm();
    if (method == kMethodNextDay) return AddNextDayRecord();
    if (method == kMethodUpdateAmount) return UpdateExpitmAmount();
    if (method == kMethodDeleteMenu) {
        const uint16_t status = SetExpitmTypeLov();
        // A failed load gives an empty text, so the caller does not see a menu from settings that
        // were not loaded.
        result = status ? std::string() : m_settings.deleteCmdMenu;
        return status;
    }
    // The questions have nothing to do beyond their answer.
    if (method == kMethodSpread || method == kMethodCanDeleteAutogen || method == kMethodCanNavigate ||
        method == kMethodHasActiveRow)
        return SetStatus(0, nullptr);
    return COVBusComp::DoInvokeMethod(name, args, result);
}

int COVBCExpitm::CanNavigateExpenseType() {
    omguard::ErrorLock keep(*this);
    std::string type;
    // A missing row, failed settings or an unreadable type all count as "no".
    if (CheckActiveRow() || SetExpitmTypeLov() || FieldValue(m_strItemType, type)) return 0;
    return IsType(type, m_settings.hotelType) ? 1 : 0;
}

// --- Amounts and update rules ----------------------------------------------------------------------

uint16_t COVBCExpitm::SqlSetFieldValue(const char* field, const char* value) {
    // The base takes the value first, so when the type itself is being set, the type read below is
    // already the new one.
    if (uint16_t status = COVBusComp::SqlSetFieldValue(field, value)) return status;
    const std::string name = field ? field : "";
    if (name == m_strMileageRate || name == m_strMileageDistance || name == m_strItemType) {
        if (uint16_t status = SetExpitmTypeLov()) return status;
        std::string type;
        if (uint16_t status = FieldValue(m_strItemType, type)) return status;
        // An item that is not mileage keeps the amount it has, including one whose type has just
        // changed away from mileage.
        if (!IsType(type, m_settings.mileageType)) return 0;
        std::string mileage;
        if (uint16_t status = FieldValue(kExpItemMileageAmount, mileage)) return status;
        // Goes straight to the base class, so filling in the amount does not run this override
        // again.
        return COVBusComp::SqlSetFieldValue(m_strAmount.c_str(), mileage.c_str());
    }
    // Hotel rows shown below the item are queried again after a currency change.
    if (name == m_strCurrency) return RefreshChildExpenseHotelItem();
    return 0;
}

// Locks the fields whose value is determined elsewhere: the amount of a mileage or spread item,
// the exchange rate of a spread item, and the type of an item that is spread or has hotel rows. If
// the settings, type or spread flag cannot be read, the base class decides alone.
int COVBCExpitm::CanUpdate(const char* field) {
    const std::string name = field ? field : "";
    if (name == m_strAmount || name == m_strItemType || name == m_strExchangeRate) {
        omguard::ErrorLock keep(*this);
        std::string type;
        std::string spread;
        if (!SetExpitmTypeLov() && !FieldValue(m_strItemType, type) && !FieldValue(m_strSpread, spread)) {
            const bool spreadRecord = spread == kExpFlagYes;
            if (name == m_strAmount && (IsType(type, m_settings.mileageType) || spreadRecord)) return 0;
            if (name == m_strExchangeRate && spreadRecord) return 0;
            if (name == m_strItemType) {
                if (IsType(type, m_settings.hotelType)) {
                    std::string count;
                    if (FieldValue(kExpItemHotelCount, count)) return COVBusComp::CanUpdate(field);
                    // An empty count and "0" both mean that there are no hotel rows yet, so the
                    // type may still change.
                    if (!count.empty() && count != "0") return 0;
                }
                if (spreadRecord) return 0;
            }
        }
    }
    return COVBusComp::CanUpdate(field);
}

// The start date stands for the whole record here. CanUpdate has no special rule for it, so the
// answer is the base class's own, and child rows are closed when the item itself is.
int COVBCExpitm::IsChildUpdateDisabled(const char* childName) {
    if (!CanUpdate(m_strStartDate.c_str())) return 1;
    return COVBusComp::IsChildUpdateDisabled(childName);
}

uint16_t COVBCExpitm::OnNewRecord(int before) {
    if (uint16_t status = COVBusComp::OnNewRecord(before)) return status;
    // Hotel rows take no mileage rate or payment type from the user's preferences.
    if (GetName() == kExpHotelItemBusComp) return 0;
    // The payment type has no member holding its field name, so null marks it and the loop uses
    // the constant instead.
    const std::pair<const char*, const std::string*> defaults[] = {{kExpPrefMileageRate, &m_strMileageRate},
                                                                   {kExpPrefPaymentType, nullptr}};
    for (const auto& [key, field] : defaults) {
        std::string value;
        m_pModel->GetPreference(kExpPrefSection, key, value);
        // An unset preference leaves the field as the base class made it instead of blanking it.
        if (value.empty()) continue;
        const char* name = field ? field->c_str() : kExpItemPaymentType;
        if (uint16_t status = SetFieldValue(name, value.c_str(), 0, 0)) return status;
    }
    return SetStatus(0, nullptr);
}

// Brings a hotel item's amount in line with its hotel rows. Other components and other types
// return 0 unchanged.
uint16_t COVBCExpitm::UpdateExpitmAmount() {
    if (GetName() != kExpItemBusComp) return SetStatus(0, nullptr);
    if (uint16_t status = SetExpitmTypeLov()) return status;
    std::string type;
    if (uint16_t status = FieldValue(m_strItemType, type)) return status;
    if (!IsType(type, m_settings.hotelType)) return SetStatus(0, nullptr);
    // The group must be queried again before the sum is read; otherwise the amount would be taken
    // from the rows as they were before the latest change.
    if (uint16_t status = RefreshExpitmHotelMvg()) return status;
    std::string sum;
    if (uint16_t status = FieldValue(kExpItemHotelSum, sum)) return status;
    return SetFieldValue(m_strAmount.c_str(), sum.c_str(), 0, 0);
}

uint16_t COVBCExpitm::RefreshExpitmHotelMvg() {
    if (GetName() != GetLocalString(OVSTR_EXP_ITEM_BC)) return 0;
    COVBusComp* group = nullptr;
    if (uint16_t status = GetMvgBusComp(kExpItemHotelDinner, group, 1)) return status;
    if (uint16_t status = group->Execute(0, 0, 0)) return SetStatus(status, group);
    // Running off the end just means the item has no hotel rows, which is a valid state.
    if (uint16_t status = group->Home(); status && !IsEndOfRows(status)) return SetStatus(status, group);
    return 0;
}

// --- Refreshes -------------------------------------------------------------------------------------

uint16_t COVBCExpitm::RefreshChildExpenseHotelItem() {
    // Without a parent the refresh goes on; with a parent other than the expense report it does
    // nothing.
    COVBusComp* parent = nullptr;
    GetParentBusComp(parent);
    if (parent && parent->GetName() != kExpReportBusComp) return 0;
    COVBusComp* hotel = nullptr;
    // The hotel component is refreshed only if it is already loaded and active, so this does not
    // create or open one.
    if (!m_pBusObj || !m_pBusObj->IsBusCompLoaded(kExpHotelItemBusComp, hotel) || !hotel || !hotel->IsActivated())
        return 0;
    // Executing the query loses the current row and query state, so they are saved first and put
    // back afterwards.
    COVBCState state;
    if (uint16_t status = state.SaveBCState(hotel, nullptr)) return SetStatus(status, hotel);
    uint16_t status = hotel->Execute(0, 0, 0);
    if (!status) status = hotel->Home();
    if (IsEndOfRows(status)) status = 0;
    // The state is restored even when the query failed, and the query's status takes precedence
    // over one from the restore.
    const uint16_t restored = state.RestoreBCState(hotel);
    if (!status) status = restored;
    if (status) return SetStatus(status, hotel);
    // Listeners are told after the restore, so what they read is the restored state and not the
    // first row of the query.
    hotel->NotifyExecute();
    hotel->NotifyNewData();
    return 0;
}

// Reads m_settings without loading it, so SetExpitmTypeLov must have succeeded first, as
// SqlWriteRecord and SqlDeleteRecord ensure. Hotel rows and expense items each have their own
// switch.
bool COVBCExpitm::ParentRefreshWanted() const {
    return (m_settings.refreshParentHotel && GetName() == kExpHotelItemBusComp) ||
           (m_settings.refreshParentReport && GetName() == kExpItemBusComp);
}

// Queries the parent's total group again. A report uses one group field; an expense item uses the
// hotel total, and only if itemType is the hotel type. With no parent or a different one there is
// nothing to refresh. The settings must already be loaded.
uint16_t COVBCExpitm::RefreshExpParentMvg(const std::string& itemType) {
    COVBusComp* parent = nullptr;
    GetParentBusComp(parent);
    if (!parent) return 0;
    std::string groupField;
    if (parent->GetName() == GetLocalString(OVSTR_EXP_REPORT_BC)) {
        groupField = kExpItemTotalField;
    } else if (parent->GetName() == GetLocalString(OVSTR_EXP_ITEM_BC) && IsType(itemType, m_settings.hotelParentType)) {
        groupField = GetLocalString(OVSTR_EXP_HOTEL_TOTAL_FIELD);
    } else {
        return 0;
    }
    COVBusComp* group = nullptr;
    if (uint16_t status = parent->GetMvgBusComp(groupField.c_str(), group, 1)) return SetStatus(status, parent);
    if (uint16_t status = group->Execute(0, 0, 0)) return SetStatus(status, group);
    if (uint16_t status = group->Home(); status && !IsEndOfRows(status)) return SetStatus(status, group);
    return 0;
}

uint16_t COVBCExpitm::SqlUndoRecord() {
    if (uint16_t status = COVBusComp::SqlUndoRecord()) return status;
    // Undo may bring back an earlier currency, so the hotel rows get the same refresh as after a
    // currency change.
    return RefreshChildExpenseHotelItem();
}

uint16_t COVBCExpitm::SqlWriteRecord() {
    std::string type;
    // The type is read before the write and handed to the parent refresh afterwards, so the
    // refresh does not depend on the record's state after writing.
    if (uint16_t status = FieldValue(m_strItemType, type)) return status;
    if (uint16_t status = COVBusComp::SqlWriteRecord()) return status;
    if (uint16_t status = SetExpitmTypeLov()) return status;
    return ParentRefreshWanted() ? RefreshExpParentMvg(type) : 0;
}

// --- Spreading -------------------------------------------------------------------------------------

int COVBCExpitm::CanSpreadExpitmRecord() {
    // Tells whether the item can be split; a failed read counts as "no". It must not be spread
    // already, must have an amount and two readable dates, and must not be a hotel item, whose
    // cost is kept in its own rows.
    omguard::ErrorLock keep(*this);
    std::string spread, start, end, amount, type;
    if (CheckActiveRow() || FieldValue(m_strSpread, spread) || FieldValue(m_strStartDate, start) ||
        FieldValue(m_strEndDate, end) || FieldValue(m_strAmount, amount) || FieldValue(m_strItemType, type) ||
        SetExpitmTypeLov())
        return 0;
    if (spread == kExpFlagYes || amount.empty() || !COVBusComp::CanUpdate(m_strStartDate.c_str())) return 0;
    COVDate from, to;
    if (!ReadDate(start, from) || !ReadDate(end, to)) return 0;
    const int32_t days = to.GetDayNumber() - from.GetDayNumber();
    // The difference must be 2 to 31, or 1 to 31 when the end date counts as a day. From the 1st
    // to the 2nd the difference is 1: without the end date that is a single day with nothing to
    // split, with it there are two.
    if (days > kMaxSpreadDays || days <= (m_settings.spreadToEndDate ? 0 : 1)) return 0;
    return !type.empty() && type != m_settings.hotelType ? 1 : 0;
}

// Splits the item into one record per day. With hide set, the original keeps its full amount, is
// flagged as spread, and every day becomes a child pointing at it. Otherwise the original itself
// becomes the first day and copies are made for the others.
uint16_t COVBCExpitm::SpreadExpitmRecord(int hide) {
    NotifyBeginLongOp();
    // The destructor ends the long operation on every return path, including the early ones below.
    struct EndLongOp {
        COVBusComp& bc;
        ~EndLongOp() { bc.NotifyEndLongOp(); }
    } endLongOp{*this};

    if (uint16_t status = SetExpitmTypeLov()) return status;
    if (!CanSpreadExpitmRecord()) return SetStatus(0, nullptr);
    std::string start, end, amount, type, distance, reportId, id;
    for (auto [field, value] : {std::pair{&m_strStartDate, &start}, std::pair{&m_strEndDate, &end},
                                std::pair{&m_strAmount, &amount}, std::pair{&m_strItemType, &type},
                                std::pair{&m_strMileageDistance, &distance}, std::pair{&m_strExpenseId, &reportId}})
        if (uint16_t status = FieldValue(*field, *value)) return status;
    if (uint16_t status = GetIdValue(id)) return status;

    COVDate from, spanEnd;
    // Both results can be ignored because CanSpreadExpitmRecord has just read the same two dates
    // successfully.
    ReadDate(start, from);
    ReadDate(end, spanEnd);
    // From here on spanEnd is the first day not covered. For the 1st to the 3rd this gives two
    // days, or three when the end date counts.
    if (m_settings.spreadToEndDate) spanEnd.AddDays(1);
    const int days = spanEnd.GetDayNumber() - from.GetDayNumber();
    // Cents per day, the last day taking what the others leave, so that the days add up.
    const long long amountCents = ToCents(amount);
    // An empty distance becomes 0; the distance shares are used for mileage items only.
    const long long distanceCents = ToCents(distance);
    const long long dayAmount = std::llround(static_cast<double>(amountCents) / days);
    const long long dayDistance = std::llround(static_cast<double>(distanceCents) / days);
    const bool mileage = IsType(type, m_settings.mileageType);
    auto share = [&](long long total, long long perDay, int day) {
        // For 100.00 over three days, 10000 / 3 rounds to 3333. Days 0 and 1 get 33.33 and the
        // last gets 10000 - 6666 = 3334, so 33.34. Rounding each day on its own would lose a cent.
        return FromCents(day == days - 1 ? total - perDay * (days - 1) : perDay);
    };

    // All days or none: a write that fails takes back the record and every copy written before.
    COVSqlObj* sqlObj = nullptr;
    GetSqlObj(sqlObj);
    bool owned = false;
    // If the model already has a transaction connection, that transaction is used and left open,
    // and committing or rolling back stays with its owner.
    if (!m_pModel->GetTrxDbConn()) {
        if (uint16_t status = m_pModel->BeginTransaction(sqlObj)) return SetStatus(status, m_pModel);
        owned = true;
    }
    // Shared way out on failure: undo the pending record, roll back if the transaction was begun
    // here, and return to the original item. The statuses of these steps are dropped so that the
    // caller gets the one that caused the failure.
    auto fail = [&](uint16_t status) {
        omguard::ErrorLock keep(*this);
        if (IsCommitPending()) UndoRecord(0);
        if (owned) m_pModel->EndTransaction(1);
        Reposition(id);
        return status;
    };

    int day = 0;
    if (hide) {
        if (uint16_t status = SetFieldValue(m_strSpread.c_str(), kExpFlagYes, 1, 0)) return fail(status);
    } else {
        if (uint16_t status = SetFieldValue(m_strEndDate.c_str(), "", 1, 0)) return fail(status);
        // CanUpdate closes the amount of a mileage item, so its share goes in through the
        // distance; other types set the amount directly.
        if (!mileage)
            if (uint16_t status = SetFieldValue(m_strAmount.c_str(), share(amountCents, dayAmount, 0).c_str(), 1, 0))
                return fail(status);
        if (mileage)
            if (uint16_t status = SetFieldValue(m_strMileageDistance.c_str(),
                                                share(distanceCents, dayDistance, 0).c_str(), 1, 0))
                return fail(status);
        // The original has taken day 0, so the copies start at day 1. With hide set they start at
        // day 0.
        day = 1;
    }
    if (uint16_t status = WriteRecord()) return fail(status);

    // The localized text chooses where copies go; anything other than "After" passes 0 to
    // CopyRecord.
    const int after = GetLocalString(OVSTR_EXP_COPY_AFTER) == "After" ? 1 : 0;
    COVDate date = from;
    date.AddDays(day);
    // The date and the day index advance together. The index has to reach days - 1 on the last
    // date, because that is how share knows which day takes the remainder.
    for (; date.GetDayNumber() < spanEnd.GetDayNumber(); date.AddDays(1), ++day) {
        if (uint16_t status = CopyRecord(after)) return fail(status);
        // A mileage item's amount follows its distance.
        std::vector<std::pair<std::string, std::string>> values{{m_strEndDate, ""}, {m_strStartDate, DateText(date)}};
        if (mileage) {
            values.emplace_back(m_strMileageDistance, share(distanceCents, dayDistance, day));
        } else {
            values.emplace_back(m_strAmount, share(amountCents, dayAmount, day));
        }
        if (hide) {
            // A child must not carry the spread flag copied from the original, or it could be
            // unspread in its own right. The parent id ties it to the original.
            values.emplace_back(m_strSpread, kExpFlagNo);
            values.emplace_back(m_strParentItemId, id);
        }
        for (const auto& [field, value] : values)
            if (uint16_t status = SetFieldValue(field.c_str(), value.c_str(), 1, 0)) return fail(status);
        if (uint16_t status = WriteRecord()) return fail(status);
    }
    if (owned)
        if (uint16_t status = m_pModel->EndTransaction(0)) return fail(SetStatus(status, m_pModel));
    // The hidden form returns to the original item. The other form stays on the record last
    // written.
    if (hide)
        if (uint16_t status = Reposition(id)) return status;
    return SetStatus(0, nullptr);
}

// Runs the query again and goes to the record with that id. An empty result is accepted by the
// first step, and an empty id stops at the first row.
uint16_t COVBCExpitm::Reposition(const std::string& id) {
    if (uint16_t status = Execute(0, 0, 0)) return status;
    if (uint16_t status = Home(); status && !IsEndOfRows(status)) return status;
    if (id.empty()) return 0;
    return PositionById(id, 0);
}

// Only the flag counts, and SpreadExpitmRecord sets it to yes in the hidden form alone, so items
// split the other way cannot be joined again.
int COVBCExpitm::CanUnspreadExpitmRecord() {
    omguard::ErrorLock keep(*this);
    std::string spread;
    if (CheckActiveRow() || FieldValue(m_strSpread, spread)) return 0;
    return spread == kExpFlagYes ? 1 : 0;
}

// Takes the spread flag off the current item. When mode equals kExpItemAmount, its child items are
// first put back on the report as items of their own; any other mode leaves them as they are.
uint16_t COVBCExpitm::UnspreadExpitmRecord(const std::string& mode) {
    if (!CanUnspreadExpitmRecord()) return SetStatus(0, nullptr);
    const std::string reportField = GetLocalString(OVSTR_EXP_REPORT_ID_FIELD);
    std::string reportId;
    if (uint16_t status = FieldValue(reportField, reportId)) return status;
    COVBusComp* children = nullptr;
    if (uint16_t status = m_pBusObj->GetBusComp(OVSTR_EXP_SPREAD_ITEM_BC, children)) return SetStatus(status, m_pBusObj);
    uint16_t status = children->Execute(0, 0, 0);
    if (!status) status = children->Home();
    // No children is not an error: the flag is still cleared below.
    if (IsEndOfRows(status)) {
        status = 0;
    } else if (!status && mode == kExpItemAmount) {
        // Each child back on the report and without a parent, until the last.
        for (; !status; status = children->NextRecord()) {
            status = children->SetFieldValue(reportField.c_str(), reportId.c_str(), 1, 0);
            if (!status) status = children->SetFieldValue(m_strParentItemId.c_str(), "", 1, 0);
            if (!status) status = children->WriteRecord();
            // Leaves before NextRecord runs, so the status of the failed step is not replaced by
            // that of the move.
            if (status) break;
        }
        if (IsEndOfRows(status)) status = 0;
    }
    if (status) return SetStatus(status, children);
    if (uint16_t set = SetFieldValue(m_strSpread.c_str(), kExpFlagNo, 1, 0)) return set;
    std::string id;
    // The id is read before the write because Reposition queries again and needs it to find the
    // item.
    if (uint16_t read = GetIdValue(id)) return read;
    if (uint16_t write = WriteRecord()) return write;
    return Reposition(id) ? GetErrorCode() : SetStatus(0, nullptr);
}

// --- Next day --------------------------------------------------------------------------------------

uint16_t COVBCExpitm::AddNextDayRecord() {
    // Copies the current item for the following day. The copy is not written here, so the user can
    // still change or undo it.
    if (CheckActiveRow()) return Fail(OVMSG_EXP_NO_RECORD);
    std::string values[5];
    // The two dates must stay in the first two places, since the date loop below covers indexes 0
    // and 1 only.
    const std::string* fields[5] = {&m_strStartDate, &m_strEndDate, &m_strRoomAmount, &m_strRoomTax,
                                    &m_strRoomOtherTax};
    for (int i = 0; i < 5; ++i)
        if (uint16_t status = FieldValue(*fields[i], values[i])) return status;
    for (int i = 0; i < 2; ++i) {
        COVDate date;
        // An empty or unreadable date is carried over as it is. Otherwise the calendar does the
        // step, so 31 January becomes 1 February.
        if (!ReadDate(values[i], date)) continue;
        date.AddDays(1);
        values[i] = DateText(date);
    }
    if (uint16_t status = CopyRecord(1)) return status;
    // The values were read before CopyRecord because the copy is now the current record; setting
    // them all makes sure that the room charges come along whatever the copy itself kept.
    for (int i = 0; i < 5; ++i)
        if (uint16_t status = SetFieldValue(fields[i]->c_str(), values[i].c_str(), 0, 0)) return status;
    return SetStatus(0, nullptr);
}

// --- Generated items -------------------------------------------------------------------------------

uint16_t COVBCExpitm::SrchActionById(const std::string& activityId, COVBusObj*& bo, COVBusComp*& bc) {
    // Both outputs are cleared first so that callers can test them. Once bo is set the caller must
    // release it, even if a later step fails and an error is returned.
    bo = nullptr;
    bc = nullptr;
    if (uint16_t status = m_pModel->GetBusObj(kExpActionBusObj, bo)) return SetStatus(status, m_pModel);
    if (uint16_t status = bo->GetBusComp(OVSTR_EXP_ACTION_BC, bc)) return SetStatus(status, bo);
    // The id is field data: as a literal, never as search text of its own.
    std::string literal = activityId;
    if (!FieldDataToSearch(literal)) return Fail(OVMSG_EXP_NO_RECORD);
    // Only the two fields that ReleaseActivity changes are activated, which keeps the query small.
    uint16_t status = bc->DeactivateFields();
    if (!status) status = bc->ActivateField(kExpActionReportId, "", "");
    if (!status) status = bc->ActivateField(kExpActionRelated, "", "");
    if (!status) status = bc->SetNamedSearch(kExpActionSearch, "[Id] = " + literal, 0);
    if (!status) status = bc->Execute(0, 0, 0);
    if (!status) status = bc->Home();
    // Finding no row is reported as a missing record instead of an end-of-rows status, which
    // callers might take for a normal finish.
    if (IsEndOfRows(status)) return Fail(OVMSG_EXP_NO_RECORD);
    return status ? SetStatus(status, bc) : 0;
}

int COVBCExpitm::CanDeleteAutogenExpitm() {
    omguard::ErrorLock keep(*this);
    std::string activity;
    if (CheckActiveRow() || !COVBusComp::CanDelete() || FieldValue(m_strActivityId, activity)) return 0;
    // An activity id is what marks an item as generated; items entered by hand have none.
    return activity.empty() ? 0 : 1;
}

// Detaches the activity from its report. With kExpDeleteNoMore it also clears the related flag,
// while the other modes leave that flag alone. The changes are written at once, before the expense
// item is deleted.
uint16_t COVBCExpitm::ReleaseActivity(COVBusComp* action, const std::string& mode) {
    uint16_t status = 0;
    if (mode == kExpDeleteNoMore) status = action->SetFieldValue(kExpActionRelated, kExpFlagNo, 1, 0);
    if (!status) status = action->SetFieldValue(kExpActionReportId, "", 1, 0);
    if (!status) status = action->WriteRecord();
    return status ? SetStatus(status, action) : 0;
}

uint16_t COVBCExpitm::DeleteAutogenExpitm() {
    if (!CanDeleteAutogenExpitm()) return SetStatus(0, nullptr);
    std::string activity;
    if (uint16_t status = FieldValue(m_strActivityId, activity)) return status;
    COVBusObj* bo = nullptr;
    COVBusComp* action = nullptr;
    uint16_t status = SrchActionById(activity, bo, action);
    std::string foundId;
    if (!status) status = action->GetIdValue(foundId) ? SetStatus(action->GetErrorCode(), action) : 0;
    // The activity is changed only if the row found really has the requested id. Otherwise the
    // item is still deleted and that row is left alone.
    if (!status && foundId == activity) {
        status = SetExpitmTypeLov();
        if (!status) status = ReleaseActivity(action, m_settings.deleteCmdMode);
    }
    // Clearing the id before the delete keeps SqlDeleteRecord from releasing the activity a second
    // time with the default mode, which may differ from the command mode used here.
    if (!status) status = SetFieldValue(m_strActivityId.c_str(), "", 1, 0);
    if (!status) status = DeleteRecord(0);
    // Released last because action was obtained from bo.
    if (bo) bo->Release();
    return status;
}

uint16_t COVBCExpitm::SqlDeleteRecord(COVRecord* record) {
    std::string activity;
    // Covers deletes that did not come through DeleteAutogenExpitm: an item still carrying an
    // activity id releases it with the default mode. Other components and items without an
    // activity skip this.
    if (GetName() == GetLocalString(OVSTR_EXP_ITEM_BC) &&
        GetRecFieldValue(record, m_strActivityId, activity, 0) == 0 && !activity.empty()) {
        COVBusObj* bo = nullptr;
        COVBusComp* action = nullptr;
        uint16_t status = SrchActionById(activity, bo, action);
        std::string foundId;
        if (!status) status = action->GetIdValue(foundId) ? SetStatus(action->GetErrorCode(), action) : 0;
        if (!status && foundId == activity) {
            status = SetExpitmTypeLov();
            if (!status) status = ReleaseActivity(action, m_settings.deleteDftMode);
        }
        if (bo) bo->Release();
        // If the activity cannot be found or released, the item is not deleted.
        if (status) return status;
    }
    std::string type;
    // Must be read now, since the record is gone after the delete and the parent refresh still
    // needs its type.
    if (uint16_t status = GetRecFieldValue(record, m_strItemType, type, 0)) return status;
    if (uint16_t status = COVBusComp::SqlDeleteRecord(record)) return status;
    if (uint16_t status = SetExpitmTypeLov()) return status;
    return ParentRefreshWanted() ? RefreshExpParentMvg(type) : 0;
}

// --- Attendee lists --------------------------------------------------------------------------------

uint16_t COVBCExpitm::SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) {
    // The base value is read first and stays in place when the attendee group turns out to be
    // empty.
    if (uint16_t status = COVBusComp::SqlFieldValue(record, field, value)) return status;
    if (!FindAttendeeList(field)) return 0;
    return SqlConcatMvgFLName(record, std::string(field), value);
}

uint16_t COVBCExpitm::SqlConcatMvgFLName(COVRecord* record, const std::string& field, std::string& value) {
    if (uint16_t status = SetExpitmTypeLov()) return status;
    const AttendeeList* list = FindAttendeeList(field);
    if (!list || !m_pSqlObj) return Fail(OVMSG_EXP_UNKNOWN_LIST, {field});
    COVSqlField* groupField = nullptr;
    if (m_pSqlObj->GetSqlField(list->group, groupField) || !groupField) return Fail(OVMSG_EXP_UNKNOWN_LIST, {field});
    if (!groupField->IsMultiValued() || groupField->GetMvLinkName().empty())
        return Fail(OVMSG_EXP_NO_GROUP, {list->group});
    // With a record given, the SQL object is moved to it first, so the group belongs to that
    // record; null uses the current position.
    int moved = 0;
    if (record)
        if (uint16_t status = m_pSqlObj->PositionOnRec(record, moved)) return SetStatus(status, m_pSqlObj);
    COVSqlObj* group = nullptr;
    if (uint16_t status = m_pSqlObj->GetMvgSqlObj(groupField->GetMvLinkName(), group, 0))
        return SetStatus(status, m_pSqlObj);
    // The group's query holds the fields its entries are made of.
    if (m_setEntryFieldsActive.insert(groupField->GetMvLinkName() + '|' + list->field).second) {
        for (const char* name : {"First Name", "Last Name", "Full Name", list->entry, list->fallback})
            if (name) group->ActivateField(name, 0, 0);
        group->ClearErrorMsg();
        group->InvalidateMvgState();
    }
    if (uint16_t status = group->ValidateMvgState()) return SetStatus(status, group);
    // The group is the one its field shows: it goes back to the row it was on.
    long before = 0;
    // If the row number cannot be read, 0 stands for "no position" and nothing is restored later.
    if (group->GetRowNum(nullptr, before)) before = 0;
    std::string joined;
    uint16_t status = group->Home(nullptr);
    // Kept apart from status, because the loop also ends in an end-of-rows status after a full
    // walk and the two cases are treated differently below.
    const bool empty = status == OVMSG_EXP_GROUP_EMPTY || (status && IsEndOfRows(status));
    for (int n = 0; !status; ++n, status = group->NextRecord(nullptr)) {
        std::string entry;
        if (group->FieldValue(nullptr, list->entry, entry)) {
            // The failed read may be recoverable, so its message is dropped before the fallback is
            // tried.
            group->ClearErrorMsg();
            if (!list->fallback) {
                // Without a fallback the read is repeated, so that its status and message are
                // there again for the error return below.
                status = group->FieldValue(nullptr, list->entry, entry);
                break;
            }
            std::string name, other;
            status = group->FieldValue(nullptr, "Full Name", name);
            if (!status) status = group->FieldValue(nullptr, list->fallback, other);
            if (status) break;
            // The two parts imitate the combined entry field, for example "A - Buyer" for a full
            // name and a job title.
            entry = name + " - " + other;
        }
        // The separator goes before every entry but the first, so the text neither starts nor ends
        // with one.
        if (n) joined += m_settings.delimiter + m_settings.delimiterSpacing;
        joined += entry;
    }
    // Reaching the end is how a successful walk finishes, so it must not be reported as an error.
    if (status == OVMSG_EXP_GROUP_EMPTY || IsEndOfRows(status)) status = 0;
    // Done before the error return, so the group goes back to its row whether or not the walk
    // succeeded.
    if (before > 0) group->PositionByRowNum(before, nullptr);
    group->ClearErrorMsg();
    if (status) return SetStatus(status, group);
    if (empty) return 0;
    COVSqlField* own = nullptr;
    if (!m_pSqlObj->GetSqlField(field, own) && own && own->GetDef()) {
        // A calculated field's length is the one its definition declares.
        COVSqlFieldDef* def = own->GetDef();
        // A calculated field with no declared length falls back to GetTextLength, like other
        // fields. CutToLength leaves the text whole when the length is 0 or less.
        CutToLength(joined, def->m_bCalculated && def->m_textLength ? def->m_textLength : def->GetTextLength());
    }
    value = joined;
    return 0;
}
