// COVBCSkill and COVBCSkillItem: a skill names an assignment item type of the repository, and its
// skill items hold the values of the item type's attributes in generic fields ("Low Char 1",
// "High Char 1", "Low Number 2" ...), so the fields a skill item shows change with its skill's
// item type. The skill item answers the methods by name its applet builds its controls with.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "plugins/appbase/bc_base.h"

class COVAssignAttrDef;
class COVAssignItemAttrDef;
class COVAssignItemTypeDef;

class COVBCSkill : public COVBCBase {
    OV_DECLARE_DYNCREATE(COVBCSkill)

public:
    COVBCSkill() = default;
    ~COVBCSkill() override;

    int CanUpdate(const char* field) override;
    int CanUpdate(int strict) override { return COVBCBase::CanUpdate(strict); }

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    uint16_t SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) override;
    uint16_t SqlSetFieldValue(const char* field, const char* value) override;

private:
    // The item type's internal name for its display name.
    uint16_t FindItemTypeName(const std::string& displayName, std::string& name);

    COVBusObj* m_pItemTypeBusObj = nullptr;
    COVBusComp* m_pItemTypeBC = nullptr;
    int m_bRawName = 0;
};

// One generic field of an item type: its item attribute, its attribute and its display text.
struct ItemAttributeInfo {
    COVAssignItemAttrDef* itemAttr = nullptr;
    COVAssignAttrDef* attr = nullptr;
    std::string display;
};

class COVBCSkillItem : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCSkillItem)

public:
    COVBCSkillItem() = default;

    int CanSort(const char* field) override;
    // An attribute field's pick list is the attribute's (none when it names none).
    uint16_t GetPickList(const char* field, COVBusComp*& pick) override;
    uint16_t OnActiveRowChanged() override;
    // The attribute's pick list stores the picked record's Id in the field; pick: that list.
    int HasIdBasedPickList(const std::string& field, COVBusComp*& pick);

    // 'X' without attribute, 'P' for an attribute with a pick list, else the data type's first
    // character.
    char GetDataType(const std::string& field);
    int GetDynDisplaySequence(const std::string& field);
    std::string GetDynDisplayStr(const std::string& field);
    std::string GetDynPickFrameName(const std::string& field);
    // The parent's item type, when loaded, has the use-expertise-code flag.
    int UseExpertiseCd();

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    uint16_t SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) override;
    uint16_t SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) override;
    uint16_t SqlSetFieldValue(const char* field, const char* value) override;
    uint16_t SqlWriteRecord() override;

private:
    struct ItemType {
        std::map<std::string, ItemAttributeInfo> fields;
        COVAssignItemTypeDef* def = nullptr;
    };

    // 1 with the info when the field belongs to an attribute of the parent's loaded item type.
    int GetFieldAttributes(const std::string& field, ItemAttributeInfo& info);
    // The fields of an item type, made once per name.
    uint16_t LoadNewItem(const std::string& name);
    // The parent's item type ("GetItemType" on the parent); empty without a parent.
    uint16_t ParentItemType(std::string& type);
    // The picked record of an Id shown by its user-key values.
    uint16_t DisplayOfId(COVBusComp* pick, const std::string& id, std::string& display);

    // A stored Id and the text it is shown as; emptied at every query.
    std::map<std::string, std::string> m_mapDisplayCache;

    std::map<std::string, ItemType> m_mapItemTypes;
    std::string m_strCurrentItemType;
    int m_bRawMode = 0;
    bool HasActiveRecord() const { return m_nActiveRow >= 0 && m_nActiveRow < GetNumCachedRows(); }
};
