// The saved queries of a business object.
#include "objmgr/busobj/query_list.h"

#include <cstring>

#include "common/object_base.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/om_messages.h"

namespace {

constexpr const char* kDescription = "Description";
constexpr const char* kQuery = "Query";

// The methods by name, compared with regard to case, and the arguments each takes.
enum class Method { Add, Delete, GetDesc, GetSpec, Update, None };

// args is the exact number DoInvokeMethod has checked before it indexes the argument array.
struct MethodEntry {
    const char* name;
    Method method;
    int args;
};

constexpr MethodEntry kMethods[] = {
    {"AddQuerySpec", Method::Add, 2},    {"DeleteQuerySpec", Method::Delete, 1}, {"GetQueryDesc", Method::GetDesc, 0},
    {"GetQuerySpec", Method::GetSpec, 1}, {"UpdateQuerySpec", Method::Update, 2},
};

// A null name finds nothing, which sends the caller on to the base class.
const MethodEntry* FindMethod(const char* name) {
    for (const auto& entry : kMethods)
        if (name && std::strcmp(name, entry.name) == 0) return &entry;
    return nullptr;
}

}  // namespace

COVQueryList::~COVQueryList() { ClearBusObj(); }

int COVQueryList::CanInvokeMethod(const char* name) {
    return FindMethod(name) ? 1 : COVBusComp::CanInvokeMethod(name);
}

uint16_t COVQueryList::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    const MethodEntry* entry = FindMethod(name);
    if (!entry) return COVBusComp::DoInvokeMethod(name, args, result);
    // This check must stay ahead of the switch, whose cases read args[0] and args[1] without
    // looking at the size.
    if (uint16_t status = CheckNumMethodParms(name, args, entry->args)) return status;
    switch (entry->method) {
    case Method::Add:
        return AddQuerySpec(args[0], args[1]);
    case Method::Delete:
        return DeleteQuerySpec(args[0]);
    case Method::GetDesc:
        return GetQueryDesc(result);
    case Method::GetSpec:
        return GetQuerySpec(args[0], result);
    case Method::Update:
        return UpdateQuerySpec(args[0], args[1]);
    case Method::None:
        break;
    }
    return 0;
}

// Sets the search on the business object's name before each execution, so a search changed on that
// field can't widen the list to other objects' queries.
uint16_t COVQueryList::SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) {
    std::string name;
    if (COVBusObj* busObj = GetBusObj()) busObj->GetName(name);
    if (uint16_t status = SetSearchSpec(OVSTR_QUERY_LIST_BUSOBJ_FIELD, name, 1)) return status;
    return COVBusComp::SqlExecute(noQuery, forwardOnly, ignoreMaxCursorSize);
}

// Rows once fetched are used again; a method that needs fresh rows has to call Execute itself, as
// DeleteQuerySpec does.
uint16_t COVQueryList::ExecuteIfNeeded() { return IsExecuted() ? 0 : Execute(0, 0, 1); }

// Returns 0 when the record is found and is now current. Trailing blanks are cut first, so "Mine
// " finds "Mine". The locate specification stays set afterwards.
uint16_t COVQueryList::PositionOnQuerySpec(const std::string& description) {
    if (uint16_t status = ExecuteIfNeeded()) return status;
    // Searched as it is stored.
    std::string stored = description;
    CutTrailingBlanks(stored);
    if (uint16_t status = SetLocateSpec(kDescription, stored)) return status;
    return Locate();
}

// Here a successful lookup is the error, because the description is taken. Any other result leads
// on to the insert, where ExecuteIfNeeded runs again so that a list that can't be executed is
// reported instead of being taken for a free name.
uint16_t COVQueryList::AddQuerySpec(const std::string& description, const std::string& spec) {
    uint16_t status = 0;
    if (PositionOnQuerySpec(description) == 0) {
        status = Fail(OVMSG_SAVED_QUERY_EXISTS, {OVDuplicateKeyNames({kDescription})});
    } else if ((status = ExecuteIfNeeded()) == 0 && (status = NewRecord(1)) == 0) {
        std::string busObjName;
        if (COVBusObj* busObj = GetBusObj()) busObj->GetName(busObjName);
        // The new record carries the object's name, the field SqlExecute searches on; without it
        // the query would not show up in this list again.
        status = SetFieldValue(OVSTR_QUERY_LIST_BUSOBJ_FIELD, busObjName.c_str(), 0, 0);
        if (!status) status = SetFieldValue(kDescription, description.c_str(), 0, 0);
        if (!status) status = SetFieldValue(kQuery, spec.c_str(), 0, 0);
        if (!status) status = WriteRecord();
        // A value refused or a write refused (one stored meanwhile): nothing stays pending.
        if (status) {
            // Undoing the record may set or clear messages itself, so the message of the refused
            // value or write is locked until it is done.
            LockErrorMsg();
            UndoRecord(0);
            UnLockErrorMsg();
        }
    }
    // The same protection for clearing the locate specification, needed only when there is a
    // failure to report.
    if (status) LockErrorMsg();
    ClearLocateSpec();
    if (status) UnLockErrorMsg();
    return status;
}

uint16_t COVQueryList::DeleteQuerySpec(const std::string& description) {
    uint16_t status = PositionOnQuerySpec(description);
    if (!status) status = DeleteRecord(0);
    // The description search is emptied and the list executed again, so that the rows are read
    // anew without the deleted query.
    if (!status) status = SetSearchSpec(kDescription, "", 0, 0);
    if (!status) status = Execute(0, 0, 1);
    return status;
}

// Reads the current record and does no positioning, so the answer depends on which query was last
// located or moved to.
uint16_t COVQueryList::GetQueryDesc(std::string& description) {
    if (uint16_t status = ExecuteIfNeeded()) return status;
    return FieldValue(kDescription, description);
}

// An unknown description and an unreadable field give the same code, and the specification is
// empty in both cases.
uint16_t COVQueryList::GetQuerySpec(const std::string& description, std::string& spec) {
    spec.clear();
    if (PositionOnQuerySpec(description) || FieldValue(kQuery, spec)) {
        spec.clear();
        return Fail(OVMSG_SAVED_QUERY_UNKNOWN);
    }
    return 0;
}

uint16_t COVQueryList::UpdateQuerySpec(const std::string& description, const std::string& spec) {
    if (uint16_t status = PositionOnQuerySpec(description)) return status;
    // The right to delete the record also decides whether it may be changed.
    if (!CanDelete()) return Fail(OVMSG_SAVED_QUERY_LOCKED, {description});
    uint16_t status = SetFieldValue(kQuery, spec.c_str(), 0, 0);
    if (!status) status = WriteRecord();
    // The undo runs after a successful write as well as a failed one, so no edit stays pending;
    // the lock keeps the message of a failed write.
    LockErrorMsg();
    UndoRecord(0);
    UnLockErrorMsg();
    return status;
}

uint16_t COVQueryList::BuildQueryList(CStringArray& descriptions) {
    descriptions.clear();
    if (uint16_t status = ExecuteIfNeeded()) return status;
    Home();
    long row = -1;
    // No row number after Home means there is no record: an empty list is a success, so the
    // message is cleared.
    if (GetRowNum(row)) {
        ClearErrorMsg();
        return 0;
    }
    // Home has already made the first record current, so it is read before the first move. Any
    // nonzero result of NextRecord ends the list, and the message it may leave is cleared below.
    do {
        std::string description;
        if (uint16_t status = FieldValue(kDescription, description)) return status;
        descriptions.push_back(description);
    } while (NextRecord() == 0);
    ClearErrorMsg();
    return 0;
}
