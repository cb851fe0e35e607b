// COVAssocList, the records that can be associated with a many-to-many group: the group's
// association rows (its master's association SQL object, not owned) with a flag field telling
// whether the group holds a row already. A search on the flag field filters in memory and never
// reaches the database. The group makes and keeps it (COVBusComp::GetAssocList).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "objmgr/buscomp/bus_comp.h"

class COVAssocList : public COVBusComp {
    friend class COVBusComp;

public:
    uint16_t AssocCurrentRow(int before) override;
    uint16_t AssocSelection(int before) override;
    int CanAssociate() override { return 0; }
    int CanDelete() override { return IsNewRecordPending(); }
    int CanInsert(int strict) override { return m_pAssocMaster ? m_pAssocMaster->CanInsert(strict) : 0; }
    int CanUpdate(int) override { return 0; }
    using COVBusComp::CanUpdate;
    void GetMasterBusComp(COVBusComp*& master) override { master = m_pAssocMaster; }
    uint16_t SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) override;
    // The flag field's name.
    std::string FlagFieldName() const;

protected:
    uint16_t SqlEnd(COVRecord* record) override;
    uint16_t SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) override;
    uint16_t SqlGetSearchSpec(const char* field, std::string& spec, int option) override;
    uint16_t SqlGetSearchSpec(std::string& spec) override;
    uint16_t SqlHome(COVRecord* record) override;
    uint16_t SqlNextRecord(COVRecord* record) override;
    uint16_t SqlPriorRecord(COVRecord* record) override;
    uint16_t SqlSetSearchSpec(const char* field, const char* spec, int option) override;
    uint16_t SqlSetSearchSpec(const char* spec) override;

private:
    explicit COVAssocList(COVBusComp* master) : m_pAssocMaster(master) {}
    ~COVAssocList() override;
    // The flag value of record: whether the master holds a row of its id.
    uint16_t FlagValue(COVRecord* record, std::string& value);
    // The filter from a search of the flag field (a literal or plain text); empty: none.
    void SetFlagFilter(std::string value);
    // Takes the flag's part from the front of a whole search, as SqlGetSearchSpec writes it,
    // into the filter; spec keeps the rest. False, nothing changed, when it has none.
    bool TakeFlagSearch(std::string& spec);
    // Moves on in one direction (base moves) until a row whose flag is the filter value.
    uint16_t SkipUnmatched(COVRecord* record, uint16_t status, bool forward);

    COVBusComp* m_pAssocMaster;
    int m_bAssocFilterSet = 0;
    std::string m_strAssocFilterValue;
};
