/*
 * Keeps the records of a node hierarchy, with extra steps when the component is named "Client -
 * Mobile". The first query finds out whether the installation is local and reads the Id of the HQ
 * record, which later becomes the parent of mobile clients. A password set on a record waits in
 * memory until the write turns it into a hash; a query, a new record, a delete or an undo discards
 * it. Writes and deletes hand the base class operation to OVRelTableChange as a callback, so the
 * relation rows and the record go through one place. A changed employee alters the group at once,
 * before any write, which is why undo has to turn it back.
 */
#include "plugins/appbase/bc_node.h"

#include <string>

#include "common/string_utils.h"
#include "datamgr/model/bc_reader.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/special/assoc_list.h"
#include "plugins/appbase/appbase_messages.h"
#include "plugins/appbase/rel_table.h"
#include "utils/pwcrypt/password.h"
#include "utils/pwcrypt/pwhash.h"

OV_IMPLEMENT_DYNCREATE(COVBCNode, COVBusComp)
OV_IMPLEMENT_DYNCREATE(COVBCPage, COVBusComp)

namespace {

using omguard::ErrorLock;

constexpr const char* kMobileClients = "Client - Mobile";
constexpr const char* kHQ = "HQ";
constexpr const char* kClientName = "Client Name";
constexpr const char* kClientPassword = "Client Password";
constexpr const char* kClientEncryptPassword = "Client Encrypt Password";
constexpr const char* kParentNodeId = "Parent Node Id";
constexpr const char* kEmployeeId = "Employee Id";
constexpr const char* kEmployeeGroup = "Login NameX";
constexpr const char* kNoMatchRowId = "No Match Row Id";

// A static inside the function is built at first use, so a handler can be installed even while
// other statics are still being set up. All nodes share it, and an empty one tests as false.
COVBCNode::MessageBoxHandler& MessageBox() {
    static COVBCNode::MessageBoxHandler handler;
    return handler;
}

// Overwrites the bytes before the text is emptied, so no copy of a password stays behind.
void WipeText(std::string& text) {
    // The volatile pointer forces the zeros to be written. Plain stores just before clear() could
    // be dropped as having no effect.
    volatile char* bytes = text.data();
    for (size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
    text.clear();
}

// Fixed ASCII ranges, so the answer does not change with the locale as isalnum's can.
bool IsAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The same set of names goes to the change of a single record and to the full rebuild in
// GenNodeRelTable, so both work on the same components and fields. A name changed here changes
// both.
OVRelTableNames NodeNames(const COVBusComp& bc) {
    OVRelTableNames names;
    names.hierarchyBC = bc.GetLocalString(OVSTR_APP_NODE_BC);
    names.firstField = bc.GetLocalString(OVSTR_APP_NODE_FIELD);
    names.parentField = bc.GetLocalString(OVSTR_APP_NODE_PARENT);
    names.relationBC = bc.GetLocalString(OVSTR_APP_NODE_RELATION_BC);
    names.updFirst = names.firstField;
    names.updSecond = names.parentField;
    names.updSearch1 = bc.GetLocalString(OVSTR_APP_NODE_SEARCH1);
    names.updSearch2 = bc.GetLocalString(OVSTR_APP_NODE_SEARCH2);
    names.updSearch3 = bc.GetLocalString(OVSTR_APP_NODE_SEARCH3);
    names.updRelationBC = names.relationBC;
    names.updHierarchyBC = names.hierarchyBC;
    names.selfRecords = 1;
    names.parentFieldOfRecord = names.parentField;
    return names;
}

}  // namespace

// The handler belongs to the process, not to a component: a later call replaces the earlier
// handler for every node.
void COVBCNode::SetMessageBoxHandler(MessageBoxHandler handler) { MessageBox() = std::move(handler); }

COVBCNode::~COVBCNode() { DropPendingPassword(); }

void COVBCNode::DropPendingPassword() { WipeText(m_strPendingPassword); }

// Decided by the component's name, since the class also serves components that need none of the
// employee and HQ handling.
bool COVBCNode::IsMobileClients() const { return m_strName == kMobileClients; }

uint16_t COVBCNode::SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) {
    if (uint16_t status = COVBusComp::SqlCreate(def, busObj, kind, sqlObj)) return status;
    COVField* field = nullptr;
    // Must follow the base call, which has to succeed before the field can be looked up. Setting
    // the password is allowed because SqlSetFieldValue catches the value; a component without the
    // field is left as it is.
    if (GetFieldDef(kClientPassword, field)) field->SetReadOnly(0);
    return 0;
}

// The code here reads or sets these three fields itself, whether or not a caller has asked for
// them: the parent for new clients, the name for the older password form, and the hash.
void COVBCNode::RegInternalFields() {
    COVBusComp::RegInternalFields();
    for (const char* name : {kParentNodeId, kClientName, kClientEncryptPassword}) RegInternalField(name);
}

// --- Queries --------------------------------------------------------------------------------------

uint16_t COVBCNode::ReadFirstQueryState() {
    {
        // Whether this installation is a local node; a failure to tell leaves it central.
        COVObject ignored;
        const std::string field = GetLocalString(OVSTR_APP_LOCAL_NODE_FIELD);
        bool first = true;
        OVReadBusCompRows(
            m_pModel, GetLocalString(OVSTR_APP_LOCAL_NODE_BC), {field}, nullptr,
            [&](const CStringArray& values) {
                // Only the first row counts: a filled field there marks a local node, and first is
                // cleared on each row so that later rows cannot.
                if (first && !values.empty() && !values[0].empty()) m_bLocalNode = 1;
                first = false;
            },
            ignored);
    }
    // Only mobile clients need the HQ Id. The test also ends the chain: if the HQ component is of
    // this class too, its own first query stops here instead of looking up HQ again.
    if (!IsMobileClients() || !m_pBusObj) return 0;
    COVBusComp* hq = nullptr;
    if (uint16_t status = m_pBusObj->GetBusComp(kHQ, hq)) return SetStatus(status, m_pBusObj);
    // Each step runs only if the one before it succeeded. A failure, including Home finding no HQ
    // row, is returned and makes the caller's query fail.
    uint16_t status = hq->SetSearchSpec("Name", kHQ, 1, 0);
    if (!status) status = hq->Execute(0, 0, 0);
    if (!status) status = hq->Home();
    if (!status) status = hq->GetIdValue(m_strHQNodeId);
    return status ? SetStatus(status, hq) : 0;
}

uint16_t COVBCNode::SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) {
    // The password set for the record shown so far belongs to it alone.
    DropPendingPassword();
    // The flag is cleared only after success, so a failed lookup is tried again by the next query
    // rather than leaving the HQ Id empty for good.
    if (m_bFirstQueryPending) {
        if (uint16_t status = ReadFirstQueryState()) return status;
        m_bFirstQueryPending = 0;
    }
    return COVBusComp::SqlExecute(noQuery, forwardOnly, ignoreMaxCursorSize);
}

// --- Fields ----------------------------------------------------------------------------------------

uint16_t COVBCNode::CheckClientName(const std::string& name) {
    // Taken as unsigned char so that bytes of 0x80 and above compare as such and get their own
    // message. An empty name passes the loop and is accepted here.
    for (unsigned char c : name) {
        if (c >= 0x80) return Fail(OVMSG_APP_CLIENT_NAME_MULTIBYTE, {name});
        if (!IsAsciiAlnum(c) && c != '_' && c != '-') return Fail(OVMSG_APP_CLIENT_NAME_CHAR, {name});
    }
    // TXNPROC is refused as a prefix, the other two only as whole names: "TXNPROC1" fails,
    // "INBOX2" passes.
    if (name.rfind("TXNPROC", 0) == 0 || name == "OUTBOX" || name == "INBOX")
        return Fail(OVMSG_APP_CLIENT_NAME_RESERVED, {name});
    return 0;
}

// Runs the checks and side effects of three fields before the base stores the value, so a refusal
// leaves the field as it was.
uint16_t COVBCNode::SqlSetFieldValue(const char* field, const char* value) {
    const std::string name = field ? field : "";
    const std::string text = value ? value : "";
    if (name == kClientName) {
        if (uint16_t status = CheckClientName(text)) return status;
    } else if (name == kClientPassword) {
        // The password never reaches the base class, so the record itself does not hold the typed
        // text. Setting an empty value only discards a pending password; the next write then
        // leaves the stored hash alone.
        WipeText(m_strPendingPassword);
        m_strPendingPassword = text;
        return SetStatus(0, nullptr);
    } else if (name == kEmployeeId && IsMobileClients()) {
        std::string current;
        // The present employee has to be read before the base overwrites it, because AlignEmpMvg
        // needs it to know which group member to remove.
        if (uint16_t status = FieldValue(kEmployeeId, current)) return status;
        if (uint16_t status = AlignEmpMvg(current, text)) return status;
        if (uint16_t status = SetFieldValue(kParentNodeId, m_strHQNodeId.c_str(), 0, 1)) return status;
    }
    return COVBusComp::SqlSetFieldValue(field, value);
}

// Reading the password succeeds without touching value, so a typed password cannot be read back,
// not even while it is pending.
uint16_t COVBCNode::SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) {
    if (field == kClientPassword) return 0;
    return COVBusComp::SqlFieldValue(record, field, value);
}

// --- Records -----------------------------------------------------------------------------------------

uint16_t COVBCNode::SqlNewRecord(COVRecord* record, int before, const char* id) {
    DropPendingPassword();
    if (uint16_t status = COVBusComp::SqlNewRecord(record, before, id)) return status;
    if (!IsMobileClients()) return 0;
    // Set after the base has made the row. The Id is the one read by the first query, so it is
    // still empty if no query has run.
    return SetStatus(m_pSqlObj->SetFieldValue(kParentNodeId, m_strHQNodeId), m_pSqlObj);
}

// Puts the hash into the record first, so that it is saved by the same write as the other fields.
// Without an active row there is no record to relate, and the base alone answers.
uint16_t COVBCNode::SqlWriteRecord() {
    if (!HasActiveRecord()) return COVBusComp::SqlWriteRecord();
    if (!m_strPendingPassword.empty()) {
        std::string hash;
        if (!OVHashPassword(m_strPendingPassword, hash)) return Fail(OVMSG_APP_CLIENT_PASSWORD_HASH, {});
        const uint16_t status = SetFieldValue(kClientEncryptPassword, hash.c_str(), 0, 1);
        WipeText(hash);
        // Returning before the drop keeps the password pending when the hash could not be set, so
        // a second attempt still has it. Once the hash is in the record, the typed text is no
        // longer needed, even if the write below fails.
        if (status) return status;
        DropPendingPassword();
    }
    COVRecord* record = GetRowCache()[static_cast<size_t>(m_nActiveRow)];
    // The number names the kind of change: 0 for a new record, 1 for an update, 2 for a delete.
    return OVRelTableChange(*this, m_pModel, m_pSqlObj, record, m_bNewRecordPending ? 0 : 1, NodeNames(*this),
                            [this] { return COVBusComp::SqlWriteRecord(); });
}

// A wrong password is not an error: the status is 0 and accepted stays 0. A caller has to look at
// both.
uint16_t COVBCNode::CheckClientPassword(const std::string& password, int& accepted) {
    accepted = 0;
    if (!HasActiveRecord()) return 0;
    std::string stored;
    if (uint16_t status = FieldValue(kClientEncryptPassword, stored)) return status;
    if (stored.empty()) return 0;
    if (OVIsPasswordHash(stored)) {
        accepted = OVCheckPasswordHash(stored, password) ? 1 : 0;
        return 0;
    }
    // The one-way scrambled form written before: checked as it was, then replaced by a hash.
    std::string clientName;
    if (uint16_t status = FieldValue(kClientName, clientName)) return status;
    CPassword typed(clientName.c_str());
    typed.m_text = password;
    typed.Encrypt(1);
    // The typed text has gone through the same one-way form under the client name, so two
    // scrambled texts are compared. The constant-time comparison does not reveal by its duration
    // how many characters agree.
    const bool match = OVEqualInConstantTime(typed.m_text, stored);
    WipeText(typed.m_text);
    if (!match) return 0;
    accepted = 1;
    // A change of the record pending would be written with the rewrite: left for a later logon.
    if (IsCommitPending() || m_bNewRecordPending) return 0;
    std::string hash;
    if (!OVHashPassword(password, hash)) return Fail(OVMSG_APP_CLIENT_PASSWORD_HASH, {});
    uint16_t status = SetFieldValue(kClientEncryptPassword, hash.c_str(), 0, 1);
    WipeText(hash);
    if (!status) status = WriteRecord();
    // Takes the unsaved hash back out of the record, so it does not linger as a pending change.
    // The result of the undo is dropped; the caller gets the status of the failed step.
    if (status) {
        ErrorLock lock(*this);
        UndoRecord(0);
    }
    return status;
}

uint16_t COVBCNode::SqlDeleteRecord(COVRecord* record) {
    DropPendingPassword();
    return OVRelTableChange(*this, m_pModel, m_pSqlObj, record, 2, NodeNames(*this),
                            [this, record] { return COVBusComp::SqlDeleteRecord(record); });
}

uint16_t COVBCNode::SqlUndoRecord() {
    DropPendingPassword();
    if (IsMobileClients() && HasActiveRecord() && m_pSqlObj) {
        COVRecord* record = GetRowCache()[static_cast<size_t>(m_nActiveRow)];
        std::string recordId;
        std::string currentId;
        COVSqlField* idField = nullptr;
        COVSqlField* employee = nullptr;
        {
            ErrorLock lock(*this);
            if (SqlGetIdValue(record, recordId)) recordId.clear();
            if (m_pSqlObj->FieldValue(nullptr, "Id", currentId)) currentId.clear();
            m_pSqlObj->GetSqlField("Id", idField);
            m_pSqlObj->GetSqlField(kEmployeeId, employee);
        }
        // The group is touched only if the active cached row is also the SQL object's current row
        // and is being edited. Any Id that could not be read was emptied above and so fails the
        // test.
        if (!recordId.empty() && recordId == currentId && employee && record->m_bEditing) {
            const std::string* stored = nullptr;
            const std::string* edited = nullptr;
            record->GetFieldData(employee->m_nSlot, stored);
            record->GetNewFieldData(employee->m_nSlot, edited);
            // Reverses what setting the field did. With stored "E1" and edited "E2", the set
            // removed E1 from the group and added E2, so this call removes E2 and adds E1. It has
            // to come before the base undo, while the edited value can still be read.
            if (stored && edited)
                if (uint16_t status = AlignEmpMvg(*edited, *stored)) return status;
        }
    }
    return COVBusComp::SqlUndoRecord();
}

uint16_t COVBCNode::SqlRedoRecord() { return Fail(OVMSG_APP_NO_REDO); }

// Removes the old member, then adds the new one. An empty Id and "No Match Row Id" both mean no
// employee: from "E1" to empty only deletes, from empty to "E2" only adds.
uint16_t COVBCNode::AlignEmpMvg(const std::string& oldId, const std::string& newId) {
    if (oldId == newId || (oldId.empty() && newId.empty())) return 0;
    COVBusComp* group = nullptr;
    if (uint16_t status = GetMvgBusComp(kEmployeeGroup, group, 1)) return status;
    if (!group) return 0;
    if (!oldId.empty() && oldId != kNoMatchRowId) {
        // If the old employee cannot be found or deleted, the method stops here and the new one is
        // not added.
        uint16_t status = group->PositionById(oldId, 0);
        if (!status) status = group->DeleteRecord(0);
        if (status) return SetStatus(status, group);
    }
    if (newId.empty() || newId == kNoMatchRowId) return 0;
    COVAssocList* list = nullptr;
    if (uint16_t status = group->GetAssocList(list, 1)) return SetStatus(status, group);
    // A member is added by finding the employee in the association list by Id and associating that
    // row; the write completes it. An Id that is not in the list ends at Home with its status.
    uint16_t status = list->SetSearchSpec("Id", newId, 1, 0);
    if (!status) status = list->Execute(0, 0, 0);
    if (!status) status = list->Home();
    if (!status) status = list->AssocCurrentRow(0);
    if (!status) status = list->WriteRecord();
    return status ? SetStatus(status, list) : 0;
}

uint16_t COVBCNode::GenNodeRelTable() {
    // A local node skips the rebuild but still reports success, so the status alone does not show
    // that the table was rebuilt.
    if (m_bLocalNode) {
        if (MessageBox()) MessageBox()(OVFormatMessage(OVMSG_APP_LOCAL_NODE, {}, 8));
        return 0;
    }
    const OVRelTableNames names = NodeNames(*this);
    if (uint16_t status = m_pModel->GenPosRptRelTable(names.hierarchyBC, names.firstField, names.parentField,
                                                     names.relationBC, names.selfRecords))
        return SetStatus(status, m_pModel);
    return SetStatus(0, nullptr);
}

// --- Pages -----------------------------------------------------------------------------------------------

uint16_t COVBCPage::SqlSetFieldValue(const char* field, const char* value) {
    // Stores straight into the slot of the cached record without calling the base class, so
    // nothing the base does on a set happens here. The field and the active row are checked first,
    // since both are used unchecked below; a null value is stored as empty text.
    COVSqlField* sqlField = nullptr;
    if (uint16_t status = m_pSqlObj->GetSqlField(field ? field : "", sqlField)) return SetStatus(status, m_pSqlObj);
    if (uint16_t status = CheckActiveRow()) return status;
    const std::string text = value ? value : "";
    GetRowCache()[static_cast<size_t>(m_nActiveRow)]->SetNewFieldData(sqlField->m_nSlot, &text);
    return 0;
}
