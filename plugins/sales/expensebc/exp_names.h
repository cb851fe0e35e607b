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
