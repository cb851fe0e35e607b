// COVBCExprpt, the business component of expense reports. A report's "Status" holds one of nine
// statuses, the display values of the codes of the list of values "EXP_STATUS" in the user's
// language; the two rejections (by the approver, and of an approval revoked) share the code
// "Rejected" and so the same text. The status moves only by the status actions:
//
//   action        allowed from                                          new status
//   Submitted     empty, In Progress, Cancelled, either Rejected         Submitted
//   Cancelled     either Rejected, In Progress, Submitted                Cancelled
//   In Progress   empty, Cancelled                                       In Progress
//   Approved      Submitted                                              Approved
//   Rejected      Submitted                                              Rejected
//   Authorized    Approved                                               Accepted
//   Revoked       Approved                                               Rejected
//   Part Paid     Accepted                                               Part Paid
//   Paid          Accepted, Part Paid                                    Paid
//
// Nobody takes the approving side's actions (Approved to Paid) on a report whose "Owner Login" is
// the user's own login. "Submitted", "Approved" and "Authorized" stamp the date, the flag and (the
// latter two) who acted; an action that fails part way sets every field it changed back.
//
// A report in progress, cancelled or rejected can be changed and deleted; otherwise only
// "Comments" (not once paid) and "Paid Amount" (in view modes 0 and 2 only) may be, its child
// records are read-only, and it cannot be deleted. "Owner Login" is never changed in view mode 2.
// A new report takes "Charge Number" and "Cash Advance" from the user's preferences (Expense/
// ChargeNum, Expense/CashAdvance).
//
// Methods by name, matched exactly: "CanSetExprptStatus" (0 when the action is allowed, else
// 27125), "SetExprptStatus", "RefreshExprptTotal", "SetAutogenSearchSpec", "GetAutogenExptype",
// "GetExptype", "NotifyBeginLongOp", "NotifyEndLongOp".
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"

class COVBCExprpt : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCExprpt)

protected:
    COVBCExprpt();
    ~COVBCExprpt() override = default;

public:
    // The nine statuses, in this order; kRevoked is the second "Rejected".
    enum Status { kInProgress, kSubmitted, kCancelled, kApproved, kAccepted, kRejected, kRevoked, kPartPaid, kPaid };
    static constexpr int kStatusCount = kPaid + 1;

    // Looks up the statuses' display values once; a code the list lacks stands for itself. A
    // failed look-up is returned (with the model's messages) now and, without looking up again,
    // by every later call, so that no check compares with values that were never loaded.
    uint16_t SetExprptStatusLov();
    // 1 when the action may be applied to the current report with status (its "Status").
    int CanSetExprptStatus(const char* action, const char* status);
    // Applies an action to the current record: 27125 without one; 0, changing nothing, when the
    // action is not allowed.
    uint16_t SetExprptStatus(const char* action);
    // 1 when a report with this status may be changed and deleted.
    int CanIUDBasedOnStatus(std::string status);
    // Queries the item totals again (on the component named 24625) and sets "Per Diem" to a
    // made-up amount and back, so that what depends on it is worked out again. A set back that
    // fails undoes the pending change before its failure is returned.
    uint16_t RefreshExprptItemMvg();

    int CanDelete() override;
    using COVBusComp::CanUpdate;
    int CanUpdate(const char* field) override;
    int IsChildUpdateDisabled(const char* childName) override;
    uint16_t OnNewRecord(int before) override;

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;

private:
    // The search for the activities expense reports are generated from, in four parts.
    uint16_t SetAutogenSearchSpec(std::string& spec);
    // The display value of code in the list type, the model's messages behind a failure.
    uint16_t LookupLov(const std::string& code, const std::string& type, std::string& display);
    // Whether the current report's "Owner Login" is the user's; an unreadable owner counts as the
    // user's, so a failure grants no right.
    bool IsOwnReport();
    // Sets each field in turn; when one fails, those set before it get their values back.
    uint16_t SetFieldsOrNone(const std::vector<std::pair<std::string, std::string>>& values);

    std::string m_strCommentsField;
    std::string m_strPaidAmountField;
    std::string m_strStatusField;
    std::string m_strStatusLovType;
    std::array<std::string, kStatusCount> m_statusText;
    bool m_bStatusLovPending = true;
    uint16_t m_nStatusLovFailure = 0;
};
