#include "plugins/appbase/bc_skill.h"

#include <cstdio>

#include "datamgr/repository/side_defs.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "plugins/appbase/appbase_messages.h"

OV_IMPLEMENT_DYNCREATE(COVBCSkill, COVBCBase)
OV_IMPLEMENT_DYNCREATE(COVBCSkillItem, COVBusComp)

namespace {

using omguard::ErrorLock;

constexpr const char* kItemTypeName = "Item Type Name";
constexpr const char* kItemTypeBO = "Assignment Item Type";
constexpr const char* kItemTypeBC = "QMF Assignment Item Type";
constexpr const char* kGetItemType = "GetItemType";
constexpr const char* kVarchar = "Varchar";

// The roles of the assignment definitions' members.
const std::string& ItemTypeDisplayName(const COVAssignItemTypeDef& def) { return def.m_text1; }
int UsesExpertiseCode(const COVAssignItemTypeDef& def) { return def.m_bSwitch2; }
const std::string& AttributeName(const COVAssignItemAttrDef& def) { return def.m_text1; }
const std::string& AttributeDisplayName(const COVAssignItemAttrDef& def) { return def.m_text2; }
int DisplaySequence(const COVAssignItemAttrDef& def) { return def.m_number3; }
const std::string& PickAppletName(const COVAssignItemAttrDef& def) { return def.m_text5; }
int ColumnNumber(const COVAssignItemAttrDef& def) { return def.m_number6; }
int HasHighValue(const COVAssignAttrDef& def) { return def.m_bSwitch6; }
const std::string& DataType(const COVAssignAttrDef& def) { return def.m_text2; }
const std::string& AttrPickList(const COVAssignAttrDef& def) { return def.m_text5; }

std::string Numbered(const char* form, int column) {
    char text[64];
    std::snprintf(text, sizeof text, form, column);
    return text;
}

}  // namespace

// --- Skills ---------------------------------------------------------------------------------------

COVBCSkill::~COVBCSkill() {
    m_pItemTypeBC = nullptr;
    ReleaseHeldBusObj(m_pItemTypeBusObj);
}

int COVBCSkill::CanUpdate(const char* field) {
    if (!COVBCBase::CanUpdate(field)) return 0;
    if (!field || std::string(field) != kItemTypeName) return 1;
    // An item type is chosen once.
    std::string value;
    ErrorLock lock(*this);
    return FieldValue(kItemTypeName, value) == 0 && value.empty() ? 1 : 0;
}

uint16_t COVBCSkill::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    if (!name || std::string(name) != kGetItemType) return COVBCBase::DoInvokeMethod(name, args, result);
    result.clear();
    m_bRawName = 1;
    const uint16_t status = FieldValue(kItemTypeName, result);
    if (!status) m_bRawName = 0;
    return status;
}

uint16_t COVBCSkill::SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) {
    if (uint16_t status = COVBCBase::SqlFieldValue(record, field, value)) return status;
    if (m_bRawName || field != kItemTypeName || value.empty()) return 0;
    COVAssignItemTypeDef* def = nullptr;
    if (uint16_t status = m_pModel->GetAssignItemTypeDef(value, def)) return SetStatus(status, m_pModel);
    if (def && !ItemTypeDisplayName(*def).empty()) value = ItemTypeDisplayName(*def);
    return 0;
}

uint16_t COVBCSkill::FindItemTypeName(const std::string& displayName, std::string& name) {
    if (!m_pItemTypeBC) {
        COVBusObj* bo = nullptr;
        if (uint16_t status = m_pModel->GetBusObj(kItemTypeBO, bo)) return SetStatus(status, m_pModel);
        m_pItemTypeBusObj = bo;
        COVBusComp* bc = nullptr;
        if (uint16_t status = bo->GetBusComp(kItemTypeBC, bc)) return SetStatus(status, bo);
        uint16_t status = bc->Execute(0, 0, 0);
        if (!status) status = bc->Home();
        if (status && !COVBusComp::IsEndOfRows(status)) return SetStatus(status, bc);
        m_pItemTypeBC = bc;
    }
    // The typed display name is field data, never search syntax.
    uint16_t status = m_pItemTypeBC->SetSearchSpec("Display Name", displayName, 1, 0);
    if (!status) status = m_pItemTypeBC->Execute(0, 0, 0);
    if (!status) status = m_pItemTypeBC->Home();
    if (!status) status = m_pItemTypeBC->FieldValue("Name", name);
    return status ? SetStatus(status, m_pItemTypeBC) : 0;
}

uint16_t COVBCSkill::SqlSetFieldValue(const char* field, const char* value) {
    if (!field || std::string(field) != kItemTypeName || !value || !*value)
        return COVBCBase::SqlSetFieldValue(field, value);
    std::string name;
    if (uint16_t status = FindItemTypeName(value, name)) return status;
    return COVBCBase::SqlSetFieldValue(field, name.c_str());
}

// --- Skill items ------------------------------------------------------------------------------------

uint16_t COVBCSkillItem::ParentItemType(std::string& type) {
    type.clear();
    COVBusComp* parent = nullptr;
    GetParentBusComp(parent);
    if (!parent) return 0;
    CStringArray args;
    if (uint16_t status = parent->InvokeMethod(kGetItemType, args, type)) return SetStatus(status, parent);
    return 0;
}

int COVBCSkillItem::GetFieldAttributes(const std::string& field, ItemAttributeInfo& info) {
    COVBusComp* parent = nullptr;
    GetParentBusComp(parent);
    if (!parent) return 0;
    {
        ErrorLock lock(*parent);
        if (parent->CheckActiveRow()) return 0;
    }
    std::string type;
    {
        ErrorLock lock(*this);
        if (ParentItemType(type) || type.empty()) return 0;
    }
    auto loaded = m_mapItemTypes.find(type);
    if (loaded == m_mapItemTypes.end()) return 0;
    auto found = loaded->second.fields.find(field);
    if (found == loaded->second.fields.end()) return 0;
    info = found->second;
    return 1;
}

uint16_t COVBCSkillItem::LoadNewItem(const std::string& name) {
    if (m_mapItemTypes.count(name)) return 0;
    COVAssignItemTypeDef* def = nullptr;
    if (uint16_t status = m_pModel->GetAssignItemTypeDef(name, def)) return SetStatus(status, m_pModel);
    ItemType& entry = m_mapItemTypes[name];
    entry.def = def;
    if (!def) return 0;
    COVAssignItemAttrDef* itemAttr = nullptr;
    int index = 0;
    for (int more = def->EnumItemAttributes(1, itemAttr, index); more; more = def->EnumItemAttributes(0, itemAttr, index)) {
        COVAssignAttrDef* attr = nullptr;
        if (uint16_t status = m_pModel->GetAssignAttrDef(AttributeName(*itemAttr), attr)) return SetStatus(status, m_pModel);
        if (!attr) continue;
        const bool text = DataType(*attr) == kVarchar;
        const int column = ColumnNumber(*itemAttr);
        const std::string low = Numbered(text ? "Low Char %d" : "Low Number %d", column);
        const std::string high = Numbered(text ? "High Char %d" : "High Number %d", column);
        const std::string& display = AttributeDisplayName(*itemAttr);
        entry.fields[low] = {itemAttr, attr, display};
        COVField* highField = nullptr;
        if (HasHighValue(*attr) && GetFieldDef(high, highField)) {
            entry.fields[high] = {itemAttr, attr, OVFormatMessage(OVSTR_APP_SKILL_HIGH, {display}, 8)};
            entry.fields[low].display = OVFormatMessage(OVSTR_APP_SKILL_LOW, {display}, 8);
        }
    }
    return 0;
}

uint16_t COVBCSkillItem::OnActiveRowChanged() {
    COVBusComp* parent = nullptr;
    GetParentBusComp(parent);
    if (parent) {
        std::string type;
        if (uint16_t status = ParentItemType(type)) {
            m_strCurrentItemType.clear();
            return status;
        }
        if (type != m_strCurrentItemType) {
            if (uint16_t status = LoadNewItem(type)) {
                m_strCurrentItemType.clear();
                return status;
            }
            m_strCurrentItemType = type;
            const int enabled = IsNotifyEnabled();
            if (!enabled) EnableNotify();
            NotifyNewFieldList();
            if (!enabled) DisableNotify();
        }
    }
    return COVBusComp::OnActiveRowChanged();
}

int COVBCSkillItem::CanSort(const char* field) {
    const std::string name = field ? field : "";
    ItemAttributeInfo info;
    if (name == "Expertise Code" || name == "Rule Item Score" || GetFieldAttributes(name, info))
        return COVBusComp::CanSort(field);
    return 0;
}

char COVBCSkillItem::GetDataType(const std::string& field) {
    ItemAttributeInfo info;
    if (!GetFieldAttributes(field, info)) return 'X';
    if (!AttrPickList(*info.attr).empty()) return 'P';
    return DataType(*info.attr).empty() ? 'X' : DataType(*info.attr)[0];
}

int COVBCSkillItem::GetDynDisplaySequence(const std::string& field) {
    ItemAttributeInfo info;
    return GetFieldAttributes(field, info) ? DisplaySequence(*info.itemAttr) : 0;
}

std::string COVBCSkillItem::GetDynDisplayStr(const std::string& field) {
    ItemAttributeInfo info;
    return GetFieldAttributes(field, info) ? info.display : std::string();
}

std::string COVBCSkillItem::GetDynPickFrameName(const std::string& field) {
    ItemAttributeInfo info;
    return GetFieldAttributes(field, info) ? PickAppletName(*info.itemAttr) : std::string();
}

int COVBCSkillItem::UseExpertiseCd() {
    std::string type;
    {
        ErrorLock lock(*this);
        if (ParentItemType(type)) return 0;
    }
    auto loaded = m_mapItemTypes.find(type);
    return loaded != m_mapItemTypes.end() && loaded->second.def && UsesExpertiseCode(*loaded->second.def) ? 1 : 0;
}

uint16_t COVBCSkillItem::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    const std::string method = name ? name : "";
    const std::string field = args.empty() ? std::string() : args[0];
    result.clear();
    if (method == "GetDisplayString") {
        result = GetDynDisplayStr(field);
    } else if (method == "GetDisplaySequence") {
        result = std::to_string(GetDynDisplaySequence(field));
    } else if (method == "UseExpertiseCode") {
        result = UseExpertiseCd() ? kAppFlagYes : kAppFlagNo;
    } else if (method == "GetPickFrameName") {
        result = GetDynPickFrameName(field);
    } else if (method == "GetDataType") {
        result = std::string(1, GetDataType(field));
    } else if (method == kGetItemType) {
        if (uint16_t status = ParentItemType(result)) return status;
        if (!result.empty() && result != m_strCurrentItemType)
            if (uint16_t status = LoadNewItem(result)) return status;
    } else {
        return COVBusComp::DoInvokeMethod(name, args, result);
    }
    return 0;
}

uint16_t COVBCSkillItem::SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) {
    if (m_bRawMode) return 0;
    return COVBusComp::SqlFieldValue(record, field, value);
}

uint16_t COVBCSkillItem::SqlSetFieldValue(const char* field, const char* value) {
    if (uint16_t status = COVBusComp::SqlSetFieldValue(field, value)) return status;
    const std::string name = field ? field : "";
    if (name.rfind("Low", 0) != 0) return 0;
    const std::string high = "High" + name.substr(3);
    ItemAttributeInfo info;
    if (!GetFieldAttributes(high, info)) return 0;
    std::string current;
    if (uint16_t status = FieldValue(high, current)) return status;
    if (!current.empty()) return 0;
    return SetFieldValue(high.c_str(), value, 0, 1);
}

uint16_t COVBCSkillItem::SqlWriteRecord() {
    COVBusComp* parent = nullptr;
    GetParentBusComp(parent);
    if (!parent) return COVBusComp::SqlWriteRecord();
    std::string type;
    if (uint16_t status = ParentItemType(type)) return status;
    auto loaded = m_mapItemTypes.find(type);
    if (type.empty() || loaded == m_mapItemTypes.end()) return 0;
    if (loaded->second.fields.empty()) return Fail(OVMSG_APP_SKILL_NO_FIELDS, {type});
    bool anyValue = false;
    for (const auto& [fieldName, info] : loaded->second.fields) {
        std::string value;
        if (uint16_t status = FieldValue(fieldName, value)) return status;
        if (!value.empty()) anyValue = true;
    }
    if (!anyValue) return Fail(OVMSG_APP_SKILL_EMPTY);
    return COVBusComp::SqlWriteRecord();
}
