// COVBCNode, the nodes of the mobile-client hierarchy (the central "HQ" node and the mobile
// clients under it): client names are checked, the client password is stored only as a salted
// Argon2id hash (utils/pwcrypt/pwhash.h), each mobile client keeps its employee in its "Login NameX" group, and
// every write and delete keeps the node relation table in step in the same transaction.
//
// COVBCPage, a component whose field sets only store the value in the current record.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "objmgr/buscomp/bus_comp.h"

class COVBCNode : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCNode)

protected:
    COVBCNode() = default;
    ~COVBCNode() override;

public:
    uint16_t SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) override;
    // Rebuilds the node relation table; on a local node the message box of 22241 instead.
    uint16_t GenNodeRelTable();
    int IsLocalNode() const { return m_bLocalNode; }
    // Whether password is the client password stored in the active record (accepted 1, else 0;
    // nothing stored accepts nothing). A row still holding the one-way form scrambled under the
    // client name, as stored before, is checked that way once and, when it matches, rewritten as a
    // hash, unless a change of the record is pending (then at a later check).
    uint16_t CheckClientPassword(const std::string& password, int& accepted);
    // Shows a message box with an OK button; the user interface installs it (null: none shown).
    using MessageBoxHandler = std::function<void(const std::string& text)>;
    static void SetMessageBoxHandler(MessageBoxHandler handler);

protected:
    void RegInternalFields() override;
    uint16_t SqlDeleteRecord(COVRecord* record) override;
    uint16_t SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) override;
    uint16_t SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) override;
    uint16_t SqlNewRecord(COVRecord* record, int before, const char* id) override;
    uint16_t SqlRedoRecord() override;
    uint16_t SqlSetFieldValue(const char* field, const char* value) override;
    uint16_t SqlUndoRecord() override;
    uint16_t SqlWriteRecord() override;
    // Keeps "Login NameX" in line with a change of "Employee Id" from oldId to newId.
    uint16_t AlignEmpMvg(const std::string& oldId, const std::string& newId);

private:
    bool HasActiveRecord() const { return m_nActiveRow >= 0 && m_nActiveRow < GetNumCachedRows(); }
    uint16_t CheckClientName(const std::string& name);
    uint16_t ReadFirstQueryState();
    bool IsMobileClients() const;
    // The pending password overwritten and emptied.
    void DropPendingPassword();

    int m_bLocalNode = 0;
    int m_bFirstQueryPending = 1;
    std::string m_strHQNodeId;
    std::string m_strPendingPassword;
};

class COVBCPage : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCPage)

protected:
    COVBCPage() = default;
    uint16_t SqlSetFieldValue(const char* field, const char* value) override;
};
