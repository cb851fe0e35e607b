/*
 * Decides which status actions an expense report allows, applies them, and derives from the status
 * what may be edited or deleted. Two constant tables drive this: one gives the source statuses and
 * the new status of an action, the other the fields stamped with it. The statuses' display texts
 * are loaded on first need and shared by the checks, which load them before comparing. A call by
 * name enters through DoInvokeMethod; a status change goes on to SetExprptStatus, which asks
 * CanSetExprptStatus and then writes the fields as a group. The update and delete checks reach the
 * base class only once the status permits.
 */
#include "plugins/sales/expensebc/bc_exprpt.h"

#include <iterator>

#include "common/date_value.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "plugins/sales/expensebc/exp_lov.h"
#include "plugins/sales/expensebc/exp_names.h"

OV_IMPLEMENT_DYNCREATE(COVBCExprpt, COVBusComp)

namespace {

using Status = COVBCExprpt::Status;

// The codes of the nine statuses, in their order.
constexpr const char* kStatusCodes[COVBCExprpt::kStatusCount] = {
    "In Progress", "Submitted", "Cancelled", "Approved", "Accepted", "Rejected", "Rejected", "Part Paid", "Paid"};
// The order their display values are looked up in.
constexpr Status kLoadOrder[] = {COVBCExprpt::kInProgress, COVBCExprpt::kSubmitted, COVBCExprpt::kApproved,
                                 COVBCExprpt::kAccepted,   COVBCExprpt::kRevoked,   COVBCExprpt::kRejected,
                                 COVBCExprpt::kCancelled,  COVBCExprpt::kPartPaid,  COVBCExprpt::kPaid};

// A set of statuses: a bit per status, and one for the empty "Status".
constexpr unsigned Bit(Status status) { return 1u << status; }
// The statuses take bits 0 to 8, so the empty status gets bit 9 (512) and cannot collide with
// them.
constexpr unsigned kEmptyBit = 1u << COVBCExprpt::kStatusCount;
constexpr unsigned kEitherRejected = Bit(COVBCExprpt::kRejected) | Bit(COVBCExprpt::kRevoked);

// A row applies when the report's status shares at least one bit with from.
struct Transition {
    const char* action;
    unsigned from;
    Status to;
    bool approving;  // the approving side's: never on the user's own report
};
// An action's name need not be the status it leads to: "Authorized" sets Accepted, and "Revoked"
// sets kRevoked, whose code is "Rejected". FindTransition takes the first row with a name, so
// names must stay unique.
constexpr Transition kTransitions[] = {
    {"Submitted", kEmptyBit | Bit(COVBCExprpt::kInProgress) | Bit(COVBCExprpt::kCancelled) | kEitherRejected,
     COVBCExprpt::kSubmitted, false},
    {"Cancelled", kEitherRejected | Bit(COVBCExprpt::kInProgress) | Bit(COVBCExprpt::kSubmitted),
     COVBCExprpt::kCancelled, false},
    {"In Progress", kEmptyBit | Bit(COVBCExprpt::kCancelled), COVBCExprpt::kInProgress, false},
    {"Approved", Bit(COVBCExprpt::kSubmitted), COVBCExprpt::kApproved, true},
    {"Rejected", Bit(COVBCExprpt::kSubmitted), COVBCExprpt::kRejected, true},
    {"Authorized", Bit(COVBCExprpt::kApproved), COVBCExprpt::kAccepted, true},
    {"Revoked", Bit(COVBCExprpt::kApproved), COVBCExprpt::kRevoked, true},
    {"Part Paid", Bit(COVBCExprpt::kAccepted), COVBCExprpt::kPartPaid, true},
    {"Paid", Bit(COVBCExprpt::kAccepted) | Bit(COVBCExprpt::kPartPaid), COVBCExprpt::kPaid, true},
};

// A null action becomes the empty name, which no row has, so it ends in nullptr just as an unknown
// one does. The result points into the constant table and is not to be freed.
const Transition* FindTransition(const char* action) {
    const std::string name = action ? action : "";
    for (const Transition& t : kTransitions)
        if (name == t.action) return &t;
    return nullptr;
}

// The stamps an action writes after the new status: date, who (id and login name), flag.
struct Stamps {
    const char* action;
    const char* date;
    const char* by;
    const char* byLogin;
    const char* flag;
};
// An action without a row here, such as "Paid", writes the status alone. A null by skips byLogin
// too, so the two are given or left out together.
constexpr Stamps kStamps[] = {
    {"Submitted", kExpSubmittedDate, nullptr, nullptr, kExpSubmittedFlag},
    {"Approved", kExpApprovedDate, kExpApprovedBy, kExpApprovedByLogin, kExpApprovedFlag},
    {"Authorized", kExpAcceptedDate, kExpAcceptedBy, kExpAcceptedByLogin, kExpAcceptedFlag},
};

// The methods by name.
constexpr const char* kMethodCanSetStatus = "CanSetExprptStatus";
constexpr const char* kMethodSetStatus = "SetExprptStatus";
constexpr const char* kMethodRefreshTotal = "RefreshExprptTotal";
constexpr const char* kMethodAutogenSpec = "SetAutogenSearchSpec";
constexpr const char* kMethodAutogenType = "GetAutogenExptype";
constexpr const char* kMethodItemType = "GetExptype";
constexpr const char* kMethodBeginLongOp = "NotifyBeginLongOp";
constexpr const char* kMethodEndLongOp = "NotifyEndLongOp";

}  // namespace

// Nothing is looked up here; the status texts stay empty until SetExprptStatusLov first runs.
COVBCExprpt::COVBCExprpt()
    : m_strCommentsField(kExpCommentsField),
      m_strPaidAmountField(kExpPaidAmountField),
      m_strStatusField(kExpStatusField),
      m_strStatusLovType(kExpStatusLov) {}

// --- Statuses --------------------------------------------------------------------------------------

uint16_t COVBCExprpt::LookupLov(const std::string& code, const std::string& type, std::string& display) {
    const uint16_t status = OVExpenseLovNameVal(*m_pModel, code, type, display);
    return SetStatus(status, status ? m_pModel : nullptr);
}

uint16_t COVBCExprpt::SetExprptStatusLov() {
    if (!m_bStatusLovPending) return m_nStatusLovFailure ? Fail(m_nStatusLovFailure) : 0;
    // Lowered before the look-ups, because the loop can return early and a failed load must not be
    // tried again.
    m_bStatusLovPending = false;
    for (Status member : kLoadOrder)
        if (uint16_t status = LookupLov(kStatusCodes[member], m_strStatusLovType, m_statusText[member])) {
            m_nStatusLovFailure = status;
            return status;
        }
    // Reached only when every look-up succeeded, so an empty text here means a code the list
    // lacks. If "Part Paid" is missing, the report stores and compares "Part Paid" itself.
    for (int member = 0; member < kStatusCount; ++member)
        if (m_statusText[member].empty()) m_statusText[member] = kStatusCodes[member];
    return SetStatus(0, nullptr);
}

int COVBCExprpt::CanSetExprptStatus(const char* action, const char* status) {
    omguard::ErrorLock keep(*this);
    if (SetExprptStatusLov()) return 0;
    const Transition* transition = FindTransition(action);
    if (!transition) return 0;
    const std::string current = status ? status : "";
    unsigned is = current.empty() ? kEmptyBit : 0;
    // The loop does not stop at a match, since both rejections share one text. "Rejected" sets
    // bits 5 and 6, 32 + 64 = 96; the mask of "Submitted" is 512 + 1 + 4 + 96 = 613, and 96 & 613
    // is not 0, so the action is allowed. A text that matches no status leaves 0 and is refused
    // whatever the action.
    for (int member = 0; member < kStatusCount; ++member)
        if (!current.empty() && current == m_statusText[member]) is |= 1u << member;
    if (!(is & transition->from)) return 0;
    // The owner is read from the current record, not from an argument, and only for approving
    // actions; the others never depend on it.
    return transition->approving && IsOwnReport() ? 0 : 1;
}

bool COVBCExprpt::IsOwnReport() {
    std::string owner;
    if (FieldValue(kExpOwnerLoginField, owner)) return true;
    // Case is ignored, so a login stored in other letter case still counts as the user's own.
    return ov::EqualsNoCase(owner, GetLoginName());
}

uint16_t COVBCExprpt::SetExprptStatus(const char* action) {
    if (uint16_t status = CheckActiveRow()) return status;
    // Statuses that cannot be read are a failure, not an action refused.
    if (uint16_t status = SetExprptStatusLov()) return status;
    std::string current;
    if (uint16_t status = FieldValue(m_strStatusField, current)) return status;
    // A refusal returns 0 just as a success does, so the return value alone does not tell a caller
    // that the status moved.
    if (!CanSetExprptStatus(action, current.c_str())) return SetStatus(0, nullptr);
    // Cannot be null here: CanSetExprptStatus gives 1 only for an action it found in the table.
    const Transition& transition = *FindTransition(action);
    COVDateTime now;
    now.SetToNow();
    std::string stamp;
    now.GetAsString(stamp);
    // The status goes first and the stamps follow. "Authorized" makes five writes (status, date,
    // id, login, flag), "Submitted" three, "Part Paid" one.
    std::vector<std::pair<std::string, std::string>> values{{m_strStatusField, m_statusText[transition.to]}};
    for (const Stamps& stamps : kStamps) {
        // One side is made a string so that the texts are compared, not the pointers.
        if (std::string(stamps.action) != transition.action) continue;
        values.emplace_back(stamps.date, stamp);
        if (stamps.by) {
            values.emplace_back(stamps.by, GetLoginId());
            values.emplace_back(stamps.byLogin, GetLoginName());
        }
        values.emplace_back(stamps.flag, kExpFlagYes);
    }
    return SetFieldsOrNone(values);
}

uint16_t COVBCExprpt::SetFieldsOrNone(const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<std::pair<std::string, std::string>> before;
    for (const auto& [field, value] : values) {
        std::string old;
        uint16_t status = FieldValue(field, old);
        if (!status) status = SetFieldValue(field.c_str(), value.c_str(), 1, 0);
        if (!status) {
            // Recorded only after the write succeeded, so the list holds just the fields that need
            // setting back, not the one that failed.
            before.emplace_back(field, old);
            continue;
        }
        // A half-applied action would leave, say, an approval without its approver to be written.
        omguard::ErrorLock keep(*this);
        bool restored = true;
        // Newest first: if "Approved By Login" fails, "Approved By", "Approved Date" and "Status"
        // are set back in that order.
        for (auto it = before.rbegin(); it != before.rend(); ++it)
            if (SetFieldValue(it->first.c_str(), it->second.c_str(), 1, 0)) restored = false;
        // Last resort when a field refuses its old value. The caller still gets the status of the
        // first failure, not that of the restore.
        if (!restored) UndoRecord(0);
        return status;
    }
    return SetStatus(0, nullptr);
}

int COVBCExprpt::CanIUDBasedOnStatus(std::string status) {
    omguard::ErrorLock keep(*this);
    if (SetExprptStatusLov() || status.empty()) return 0;
    // kRevoked needs no test of its own, as its text equals that of kRejected. An empty status was
    // already answered with 0 above.
    return status == m_statusText[kInProgress] || status == m_statusText[kCancelled] ||
                   status == m_statusText[kRejected]
               ? 1
               : 0;
}

// --- Locks -----------------------------------------------------------------------------------------

int COVBCExprpt::CanUpdate(const char* field) {
    const std::string name = field ? field : "";
    {
        // The block ends this lock before the base class is asked.
        omguard::ErrorLock keep(*this);
        std::string status;
        if (FieldValue(m_strStatusField, status) || SetExprptStatusLov()) return 0;
        if (name == m_strCommentsField) {
            if (status == m_statusText[kPaid]) return 0;
        } else if (name == m_strPaidAmountField) {
            // The status plays no part for this field; the view mode alone decides here.
            const int16_t mode = GetViewMode();
            if (mode != 0 && mode != 2) return 0;
        } else if (!CanIUDBasedOnStatus(status)) {
            return 0;
        }
        if (name == kExpOwnerLoginField && GetViewMode() == 2) return 0;
    }
    // The base class has the last word, so the rules above can only narrow what it allows.
    return COVBusComp::CanUpdate(field);
}

int COVBCExprpt::CanDelete() {
    {
        omguard::ErrorLock keep(*this);
        std::string status;
        if (FieldValue(m_strStatusField, status) || !CanIUDBasedOnStatus(status)) return 0;
    }
    return COVBusComp::CanDelete();
}

int COVBCExprpt::IsChildUpdateDisabled(const char* childName) {
    // "Status" is neither of the two exempt fields, so this asks for an editable status and also
    // for the base class's consent to change that field. When either is lacking, children are
    // read-only whatever childName is.
    if (!CanUpdate(m_strStatusField.c_str())) return 1;
    return COVBusComp::IsChildUpdateDisabled(childName);
}

// --- New records and the refresh -------------------------------------------------------------------

uint16_t COVBCExprpt::OnNewRecord(int before) {
    if (uint16_t status = COVBusComp::OnNewRecord(before)) return status;
    const std::pair<const char*, const char*> defaults[] = {{kExpPrefChargeNum, kExpChargeNumberField},
                                                            {kExpPrefCashAdvance, kExpCashAdvanceField}};
    for (const auto& [key, field] : defaults) {
        std::string value;
        m_pModel->GetPreference(kExpPrefSection, key, value);
        // Without a preference the field keeps what the base class gave it.
        if (value.empty()) continue;
        if (uint16_t status = SetFieldValue(field, value.c_str(), 0, 0)) return status;
    }
    return SetStatus(0, nullptr);
}

uint16_t COVBCExprpt::RefreshExprptItemMvg() {
    // A component of another name skips the query and only has "Per Diem" moved.
    if (GetName() == GetLocalString(OVSTR_EXP_REPORT_BC)) {
        COVBusComp* group = nullptr;
        if (uint16_t status = GetMvgBusComp(kExpItemTotalField, group, 1)) return status;
        if (uint16_t status = group->Execute(0, 0, 0)) return SetStatus(status, group);
        // A report without items ends the rows at once, which is no failure.
        if (uint16_t status = group->Home(); status && !IsEndOfRows(status)) return SetStatus(status, group);
    }
    std::string perDiem;
    if (uint16_t status = FieldValue(kExpPerDiemField, perDiem)) return status;
    // A "Per Diem" of 80 goes to 123.45 and back to 80. If this first set fails, there is nothing
    // to put back.
    if (uint16_t status = SetFieldValue(kExpPerDiemField, kExpRefreshAmount, 0, 0)) return status;
    if (uint16_t status = SetFieldValue(kExpPerDiemField, perDiem.c_str(), 0, 0)) {
        // The made-up amount must never be written.
        omguard::ErrorLock keep(*this);
        UndoRecord(0);
        return status;
    }
    return SetStatus(0, nullptr);
}

// --- Methods by name -------------------------------------------------------------------------------

uint16_t COVBCExprpt::SetAutogenSearchSpec(std::string& spec) {
    spec.clear();
    // All parts are looked up before any is joined, so a failure leaves spec empty rather than
    // half built.
    std::string parts[std::size(kExpAutogenSpecCodes)];
    for (size_t i = 0; i < std::size(kExpAutogenSpecCodes); ++i)
        if (uint16_t status = LookupLov(kExpAutogenSpecCodes[i], kExpAutogenLov, parts[i])) return status;
    for (size_t i = 0; i < std::size(parts); ++i) {
        spec += parts[i];
        // An empty part adds no blank: "A", "", "C", "D" give "A C D".
        if (i + 1 < std::size(parts) && !parts[i].empty()) spec += ' ';
    }
    return 0;
}

uint16_t COVBCExprpt::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    const std::string method = name ? name : "";
    // A missing argument counts as an empty one, which names no action: the check then answers
    // 27125 and the set changes nothing.
    const std::string first = args.empty() ? std::string() : args[0];
    if (method == kMethodCanSetStatus) {
        if (uint16_t status = CheckActiveRow()) return status;
        std::string current;
        if (uint16_t status = FieldValue(m_strStatusField, current)) return status;
        // CanSetExprptStatus gives 0 for a failed load of the statuses as well, so that also comes
        // out as 27125 here.
        return CanSetExprptStatus(first.c_str(), current.c_str()) ? SetStatus(0, nullptr) : Fail(OVMSG_EXP_NO_RECORD);
    }
    if (method == kMethodSetStatus) return SetExprptStatus(first.c_str());
    if (method == kMethodRefreshTotal) return RefreshExprptItemMvg();
    if (method == kMethodAutogenSpec) return SetAutogenSearchSpec(result);
    if (method == kMethodAutogenType) return LookupLov(kExpAutogenTypeCode, kExpAutogenLov, result);
    if (method == kMethodItemType) return LookupLov(first, kExpItemTypeLov, result);
    if (method == kMethodBeginLongOp || method == kMethodEndLongOp) {
        method == kMethodBeginLongOp ? NotifyBeginLongOp() : NotifyEndLongOp();
        return SetStatus(0, nullptr);
    }
    return COVBusComp::DoInvokeMethod(name, args, result);
}
