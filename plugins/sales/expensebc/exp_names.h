// Names of the expense components: the fields, lists of values, preferences, status codes and
// actions the repository and the users' data give literally, and the numbers of the library's
// texts (resources/expense/) and of the common table's messages it answers with.
#pragma once
#include <cstdint>

// The name of the component whose item totals "RefreshExprptTotal" queries first.
inline constexpr uint16_t OVSTR_EXP_REPORT_BC = 24625;
// No current record, and a status action that is not allowed.
inline constexpr uint16_t OVMSG_EXP_NO_RECORD = 27125;

// Fields of a report.
inline constexpr const char* kExpCommentsField = "Comments";
inline constexpr const char* kExpPaidAmountField = "Paid Amount";
inline constexpr const char* kExpStatusField = "Status";
inline constexpr const char* kExpOwnerLoginField = "Owner Login";
inline constexpr const char* kExpChargeNumberField = "Charge Number";
inline constexpr const char* kExpCashAdvanceField = "Cash Advance";
inline constexpr const char* kExpPerDiemField = "Per Diem";
inline constexpr const char* kExpItemTotalField = "Item Converted Amount";  // multi-value
inline constexpr const char* kExpSubmittedDate = "Submitted Date";
inline constexpr const char* kExpSubmittedFlag = "Submitted Flag";
inline constexpr const char* kExpApprovedDate = "Approved Date";
inline constexpr const char* kExpApprovedBy = "Approved By";
inline constexpr const char* kExpApprovedByLogin = "Approved By Login";
inline constexpr const char* kExpApprovedFlag = "Approved Flag";
inline constexpr const char* kExpAcceptedDate = "Accepted Date";
inline constexpr const char* kExpAcceptedBy = "Accepted By";
inline constexpr const char* kExpAcceptedByLogin = "Accepted By Login";
inline constexpr const char* kExpAcceptedFlag = "Accepted Flag";
inline constexpr const char* kExpFlagYes = "Y";

// Lists of values and their codes.
inline constexpr const char* kExpStatusLov = "EXP_STATUS";
inline constexpr const char* kExpAutogenLov = "EXPRPT_AUTOGEN";
inline constexpr const char* kExpAutogenTypeCode = "EXPRPT_AUTOGEN_EXPTYPE";
inline constexpr const char* kExpAutogenSpecCodes[] = {
    "EXPRPT_AUTOGEN_ACT_SRCHSPEC1", "EXPRPT_AUTOGEN_ACT_SRCHSPEC2", "EXPRPT_AUTOGEN_ACT_SRCHSPEC3",
    "EXPRPT_AUTOGEN_ACT_SRCHSPEC4"};
inline constexpr const char* kExpItemTypeLov = "EXP_ITEM_TYPE";

// The user's preferences of a new report.
inline constexpr const char* kExpPrefSection = "Expense";
inline constexpr const char* kExpPrefChargeNum = "ChargeNum";
inline constexpr const char* kExpPrefCashAdvance = "CashAdvance";

// The value "Per Diem" is set to and back from, so that what follows from it is worked out again.
inline constexpr const char* kExpRefreshAmount = "123.45";

// --- Expense items -----------------------------------------------------------------------------

// The library's texts the item component reads (resources/expense/).
inline constexpr uint16_t OVSTR_EXP_ACTION_BC = 24599;        // the activities' component
inline constexpr uint16_t OVSTR_EXP_ITEM_BC = 24610;          // the items' component
inline constexpr uint16_t OVSTR_EXP_REPORT_ID_FIELD = 24619;  // an item's report id
inline constexpr uint16_t OVSTR_EXP_SPREAD_ITEM_BC = 24633;   // a spread record's children
inline constexpr uint16_t OVSTR_EXP_ITEM_TYPE_LOV = 26079;
inline constexpr uint16_t OVSTR_EXP_HOTEL_CODE = 26783;
inline constexpr uint16_t OVSTR_EXP_HOTEL_TOTAL_FIELD = 26784;  // an item's hotel itemization group
inline constexpr uint16_t OVSTR_EXP_COPY_AFTER = 26785;         // "After": copies go behind the record
// An attendee list on a field that is not one of the four, or one without a multi-value group.
inline constexpr uint16_t OVMSG_EXP_UNKNOWN_LIST = 25118;
inline constexpr uint16_t OVMSG_EXP_NO_GROUP = 25119;
// A multi-value group without rows, and the ends of rows.
inline constexpr uint16_t OVMSG_EXP_GROUP_EMPTY = 27459;
inline constexpr uint16_t OVMSG_EXP_END_OF_ROWS = 27356;

// Fields of an item.
inline constexpr const char* kExpItemStartDate = "Start Date";
inline constexpr const char* kExpItemEndDate = "End Date";
inline constexpr const char* kExpItemParentId = "Parent Item Id";
inline constexpr const char* kExpItemActivityId = "Activity Id";
inline constexpr const char* kExpItemType = "Expense Item Type";
inline constexpr const char* kExpItemAmount = "Amount";
inline constexpr const char* kExpItemRoomAmount = "Room Amount";
inline constexpr const char* kExpItemRoomTax = "Room Tax Amount";
inline constexpr const char* kExpItemRoomOtherTax = "Room Other Tax Amount";
inline constexpr const char* kExpItemExchangeRate = "Exchange Rate";
inline constexpr const char* kExpItemSpread = "Spread";
inline constexpr const char* kExpItemMileageRate = "Mileage Rate";
inline constexpr const char* kExpItemMileageDistance = "Mileage Distance";
inline constexpr const char* kExpItemCurrency = "Currency Code";
inline constexpr const char* kExpItemMileageAmount = "Mileage Amount";  // calculated
inline constexpr const char* kExpItemPaymentType = "Payment Type";
inline constexpr const char* kExpItemHotelCount = "Hotel Item Count";   // calculated
inline constexpr const char* kExpItemHotelSum = "Sum Hotel Total Reimbursable Amount";
inline constexpr const char* kExpItemHotelDinner = "Hotel Dinner Amount";  // multi-value
inline constexpr const char* kExpFlagNo = "N";

// The components and business objects the item component names literally.
inline constexpr const char* kExpReportBusComp = "Expense";  // a parent that is the report itself
inline constexpr const char* kExpItemBusComp = "Expense Item";
inline constexpr const char* kExpHotelItemBusComp = "Expense Hotel Item";
inline constexpr const char* kExpActionBusObj = "Action";
inline constexpr const char* kExpActionSearch = "Expense Item";
inline constexpr const char* kExpActionReportId = "Expense Report Id";
inline constexpr const char* kExpActionRelated = "Expense Related Flag";

// Lists of values of the item settings.
inline constexpr const char* kExpAutoRefreshLov = "EXP_ITEM_AUTOREFRESH";
inline constexpr const char* kExpConcatLov = "EXP_ITEM_CONCAT";
inline constexpr const char* kExpSpreadLov = "EXP_ITEM_SPREAD";
inline constexpr const char* kExpDeleteNoMore = "Nomore Autogen";
inline constexpr const char* kExpDeleteRedo = "Redo Autogen";

// The user's preferences of a new item (section "Expense").
inline constexpr const char* kExpPrefMileageRate = "MileageRate";
inline constexpr const char* kExpPrefPaymentType = "PaymentType";
