// COVBCVRec, a business component whose records are held in memory and supplied by a subclass
// through the VBC* hooks instead of being read from the database: a chart or summary computed
// from other components shows in any applet like an ordinary component. The Sql* operations of
// COVBusComp work on an array of record buffers; each field's slot is its place in the field
// list. Every capability needs the base rule and the hook, and the hooks default to "no", so a
// subclass opts in. Unsupported operations and hooks not supplied answer 65535.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"

class COVDataSource;

class COVBCVRec : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCVRec)

protected:
    COVBCVRec() = default;
    ~COVBCVRec() override;

public:
    int CanAssociate() override { return 0; }
    int CanDeferDelete() override { return 0; }
    int CanDelete() override;
    int CanInsert(int strict) override;
    int CanMergeRecords() override { return 0; }
    int CanQuery() override;
    int CanSearch(const char* field) override;
    int CanSort(const char* field) override;
    int CanUpdate(const char* field) override;
    int CanUpdate(int strict) override;
    uint16_t GetMVGName(const char* field, std::string& name) override;
    uint16_t GetMvgBusComp(const char* field, COVBusComp*& group, int position) override;
    uint16_t SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) override;
    uint16_t SqlSetLinkSpec(const char* linkName, const char* value, CMapStringToString* values, int flag) override;

protected:
    uint16_t SqlAddAssociation(COVRecord*, COVRecord*, int) override { return Fail(OVSTAT_NOT_SUPPORTED); }
    uint16_t SqlBeginCachedUpdates() override { return Fail(OVSTAT_NOT_SUPPORTED); }
    void SqlClearLocateSpec() override { m_mapLocateSpec.clear(); }
    uint16_t SqlCopyRecord(COVRecord* from, COVRecord* to, int before) override;
    uint16_t SqlCurrentRecord(COVRecord* record) override;
    uint16_t SqlDeleteRecord(COVRecord* record) override;
    uint16_t SqlEnd(COVRecord* record) override;
    int SqlEnumPrimeKeyFields(int, int, COVSqlField*& field) override;
    uint16_t SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) override;
    uint16_t SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) override;
    uint16_t SqlGetAssocObj(COVSqlObj*& assoc) override;
    uint16_t SqlGetIdValue(COVRecord* record, std::string& id) override;
    uint16_t SqlGetLinkFldVals(COVRecord* record, CMapStringToString& values) override;
    int SqlGetNumRows(long& rows) override;
    uint16_t SqlGetRowNum(COVRecord* record, long& rowNumber) override;
    uint16_t SqlHome(COVRecord* record) override;
    uint16_t SqlLocate(COVRecord* record) override;
    uint16_t SqlLocateNext(COVRecord* record) override;
    uint16_t SqlNewRecord(COVRecord* record, int before, const char* id) override;
    uint16_t SqlNextRecord(COVRecord* record) override;
    uint16_t SqlPositionById(std::string& id, COVRecord* record) override;
    uint16_t SqlPositionByRowNum(long rowNumber, COVRecord* record) override;
    uint16_t SqlPositionOnRec(COVRecord* record) override;
    uint16_t SqlPriorRecord(COVRecord* record) override;
    uint16_t SqlRedoRecord() override { return Fail(OVSTAT_NOT_SUPPORTED); }
    uint16_t SqlSetFieldValue(const char* field, const char* value) override;
    uint16_t SqlSetLocateSpec(const char* field, const char* value) override;
    uint16_t SqlUndoRecord() override;
    uint16_t SqlUpdateRecord(COVRecord* record) override;
    uint16_t SqlWriteRecord() override;

    // --- The subclass's hooks, in their fixed order -----------------------------------------------
    virtual int VBCCanDelete() { return 0; }
    virtual int VBCCanInsert(int) { return 0; }
    virtual int VBCCanQuery() { return 0; }
    virtual int VBCCanSearch(const char*) { return VBCCanQuery(); }
    virtual int VBCCanSort(const char*) { return VBCCanQuery(); }
    virtual int VBCCanUpdate(const char*) { return 0; }
    virtual int VBCCanUpdate(int) { return 0; }
    virtual uint16_t VBCCreate() { return 0; }
    // Removes the record from the source.
    virtual uint16_t VBCDeleteRecord(COVRecord*) { return OVSTAT_NOT_SUPPORTED; }
    // Prepares the source for a new pass.
    virtual uint16_t VBCExecute() { return OVSTAT_NOT_SUPPORTED; }
    // The first record as field name to value, or done when there is none.
    virtual uint16_t VBCHome(CMapStringToString&, int&) { return OVSTAT_NOT_SUPPORTED; }
    virtual uint16_t VBCInsertRecord(COVRecord*) { return OVSTAT_NOT_SUPPORTED; }
    // The next record, or done; asked again after done, it keeps answering done.
    virtual uint16_t VBCNextRecord(CMapStringToString&, int&) { return OVSTAT_NOT_SUPPORTED; }
    // The initial values of a new record.
    virtual uint16_t VBCNewRecord(CMapStringToString&) { return 0; }
    virtual uint16_t VBCUpdateRecord(COVRecord*) { return OVSTAT_NOT_SUPPORTED; }

    // --- For the subclass's hooks ----------------------------------------------------------------------
    // The edited record's new value while one is edited, else the current record's.
    uint16_t GetRecValue(const std::string& field, std::string& value);
    // edited is the new value when record is the edited record, else the current value again.
    uint16_t GetRecValues(COVRecord* record, const std::string& field, std::string& current, std::string& edited);
    // The edited record's new value (an empty value stores none); 27468 when none is edited.
    uint16_t SetRecValue(const std::string& field, const std::string& value);

private:
    // A new record of empty slots, the system fields and values as current values, appended.
    uint16_t AddVRecord(const CMapStringToString& values);
    void DeleteVRecord();
    uint16_t DoLocate(COVRecord* record);
    void EmptyVRecordArray();
    // A buffer becomes a copy of the current record.
    void InitRecord(COVRecord* record);
    uint16_t InitSysFields(COVRecord* record, int asNew);
    // A copy of the edited record with its new values as current values goes in at the current
    // index (before) or after it and becomes current.
    void InsertNewVRecord(int before);
    void UpdateVRecord(COVRecord* record);

    // The slot of a known field (ValidateFieldDef's status otherwise).
    uint16_t FieldSlot(const std::string& field, int16_t& slot, COVField*& def);
    // Marks the fetch started and adds the first-record hook's record unless it is done.
    uint16_t StartFetch();
    // Asks the next-record hook and adds its record unless it is done.
    uint16_t FetchNext(CMapStringToString& values);
    uint16_t ComputeCalculated(COVRecord* record, COVField* def, std::string& value);
    int RecordCount() const { return static_cast<int>(m_arrRecords.size()); }

    std::string m_strLinkValue;
    COVDataSource* m_pDataSource = nullptr;
    int m_bAllFetched = 0;
    int m_bFetchStarted = 0;
    int m_nCurIndex = -1;
    CMapStringToString m_mapLocateSpec;
    int m_nIdCounter = 0;
    COVRecord* m_pEditRecord = nullptr;
    std::vector<COVRecord*> m_arrRecords;
};
