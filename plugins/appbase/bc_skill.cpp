/*
 * Lets skills and their items take their shape from assignment item types. A skill stores the
 * internal name of its type but shows and accepts the display name. A skill item asks its parent
 * for that internal name, loads the type's definition once, and keeps a map from generic columns
 * such as "Low Char 3" to the attributes they hold. Labels, data types, sorting, pick lists and
 * the check before a write all read this map, so they find nothing until the type has been loaded.
 * Fields whose pick list stores an Id are shown as the picked record's key values, cached until
 * the next query.
 */
#include "plugins/appbase/bc_skill.h"

#include <cstdio>

#include "common/udf_applet.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/side_defs.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/field.h"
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
const std::string& AttrPickField(const COVAssignAttrDef& def) { return def.m_text4; }
constexpr const char* kIdField = "Id";
// Key fields of this data type are left out of the text that DisplayOfId builds.
constexpr uint16_t kNotUserKeyType = 5;

// Tells GetPickList and HasIdBasedPickList whether a field's current mapping still suits the
// attribute. Null entries are skipped.
bool MapsPickField(const COVSqlFieldDef& def, const std::string& pickField) {
    for (const auto& map : def.m_pickMapDefs)
        if (map && map->m_pickField == pickField) return true;
    return false;
}

// Whether a pick component stores the picked record's Id in its target component.
bool StoresPickedId(COVBusComp& pick) {
    COVPickMapDef* map = nullptr;
    int index = 0;
    // The first argument starts the enumeration with 1 and continues it with 0. Constraint entries
    // are passed over, as they do not store a picked value.
    for (int more = pick.EnumPickMapDefs(1, map, index); more; more = pick.EnumPickMapDefs(0, map, index))
        if (!map->m_constrain && map->m_pickField == kIdField) return true;
    return false;
}

// Fills in a form that must hold exactly one %d: "Low Char %d" with 3 gives "Low Char 3". A longer
// result would be cut to the buffer, not overrun it.
std::string Numbered(const char* form, int column) {
    char text[64];
    std::snprintf(text, sizeof text, form, column);
    return text;
}

}  // namespace

// --- Skills ---------------------------------------------------------------------------------------

COVBCSkill::~COVBCSkill() {
    // The component was obtained from the held business object, so the pointer is dropped before
    // that object is released.
    m_pItemTypeBC = nullptr;
    ReleaseHeldBusObj(m_pItemTypeBusObj);
}

int COVBCSkill::CanUpdate(const char* field) {
    if (!COVBCBase::CanUpdate(field)) return 0;
    if (!field || std::string(field) != kItemTypeName) return 1;
    // An item type is chosen once.
    std::string value;
    // Only an empty type may be set, and a failed read counts as not allowed. The lock covers the
    // read because this method answers a question and has no status to return.
    ErrorLock lock(*this);
    return FieldValue(kItemTypeName, value) == 0 && value.empty() ? 1 : 0;
}

// Skill items reach this through InvokeMethod on their parent. They need the internal name,
// because definitions are looked up by it, so m_bRawName makes SqlFieldValue leave out the display
// name.
uint16_t COVBCSkill::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    if (!name || std::string(name) != kGetItemType) return COVBCBase::DoInvokeMethod(name, args, result);
    result.clear();
    m_bRawName = 1;
    const uint16_t status = FieldValue(kItemTypeName, result);
    if (!status) m_bRawName = 0;
    return status;
}

// Turns the stored internal name into the display name on reading. A type without a definition or
// with an empty display name shows its internal name.
uint16_t COVBCSkill::SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) {
    if (uint16_t status = COVBCBase::SqlFieldValue(record, field, value)) return status;
    if (m_bRawName || field != kItemTypeName || value.empty()) return 0;
    COVAssignItemTypeDef* def = nullptr;
    if (uint16_t status = m_pModel->GetAssignItemTypeDef(value, def)) return SetStatus(status, m_pModel);
    if (def && !ItemTypeDisplayName(*def).empty()) value = ItemTypeDisplayName(*def);
    return 0;
}

// The inverse of the translation in SqlFieldValue: finds the type by its display name and returns
// the internal one.
uint16_t COVBCSkill::FindItemTypeName(const std::string& displayName, std::string& name) {
    if (!m_pItemTypeBC) {
        COVBusObj* bo = nullptr;
        if (uint16_t status = m_pModel->GetBusObj(kItemTypeBO, bo)) return SetStatus(status, m_pModel);
        m_pItemTypeBusObj = bo;
        COVBusComp* bc = nullptr;
        if (uint16_t status = bo->GetBusComp(kItemTypeBC, bc)) return SetStatus(status, bo);
        uint16_t status = bc->Execute(0, 0, 0);
        if (!status) status = bc->Home();
        // An empty list of types is no failure at this stage; the component is still usable for
        // the search below.
        if (status && !COVBusComp::IsEndOfRows(status)) return SetStatus(status, bc);
        // Kept only once the opening query has gone through, so a component that failed to open is
        // not reused by later calls.
        m_pItemTypeBC = bc;
    }
    // The typed display name is field data, never search syntax.
    uint16_t status = m_pItemTypeBC->SetSearchSpec("Display Name", displayName, 1, 0);
    if (!status) status = m_pItemTypeBC->Execute(0, 0, 0);
    // A display name that matches no type ends here with a status, and the set that asked for it
    // is refused.
    if (!status) status = m_pItemTypeBC->Home();
    if (!status) status = m_pItemTypeBC->FieldValue("Name", name);
    return status ? SetStatus(status, m_pItemTypeBC) : 0;
}

uint16_t COVBCSkill::SqlSetFieldValue(const char* field, const char* value) {
    // An empty or null value has no type to look up, so it goes to the base as it is, like any
    // other field.
    if (!field || std::string(field) != kItemTypeName || !value || !*value)
        return COVBCBase::SqlSetFieldValue(field, value);
    std::string name;
    if (uint16_t status = FindItemTypeName(value, name)) return status;
    return COVBCBase::SqlSetFieldValue(field, name.c_str());
}

// --- Skill items ------------------------------------------------------------------------------------

uint16_t COVBCSkillItem::ParentItemType(std::string& type) {
    // No parent gives an empty type with status 0, so callers have to test for empty text as well
    // as for failure.
    type.clear();
    COVBusComp* parent = nullptr;
    GetParentBusComp(parent);
    if (!parent) return 0;
    CStringArray args;
    if (uint16_t status = parent->InvokeMethod(kGetItemType, args, type)) return SetStatus(status, parent);
    return 0;
}

// Finds the attribute a column holds under the parent's present type. It answers 0 when there is
// no parent, no active parent row, no type, or a type not yet loaded. It does not load definitions
// itself, so LoadNewItem must have run before, through a row change, GetItemType or a write.
int COVBCSkillItem::GetFieldAttributes(const std::string& field, ItemAttributeInfo& info) {
    COVBusComp* parent = nullptr;
    GetParentBusComp(parent);
    if (!parent) return 0;
    {
        // The active row is tested first, under a lock on the parent, because having no row is an
        // ordinary case here and not an error to report.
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
    // A type is loaded once and then kept for the life of the component.
    if (m_mapItemTypes.count(name)) return 0;
    COVAssignItemTypeDef* def = nullptr;
    if (uint16_t status = m_pModel->GetAssignItemTypeDef(name, def)) return SetStatus(status, m_pModel);
    // The entry is made even when the model knows no such type. It then has a null definition and
    // no fields, which stops repeated lookups and makes SqlWriteRecord refuse the record.
    ItemType& entry = m_mapItemTypes[name];
    entry.def = def;
    if (!def) return 0;
    COVAssignItemAttrDef* itemAttr = nullptr;
    int index = 0;
    for (int more = def->EnumItemAttributes(1, itemAttr, index); more; more = def->EnumItemAttributes(0, itemAttr, index)) {
        COVAssignAttrDef* attr = nullptr;
        if (uint16_t status = m_pModel->GetAssignAttrDef(AttributeName(*itemAttr), attr)) return SetStatus(status, m_pModel);
        if (!attr) continue;
        // The data type and the column number together choose the fields: a Varchar attribute in
        // column 3 uses "Low Char 3" and "High Char 3", any other type "Low Number 3" and "High
        // Number 3".
        const bool text = DataType(*attr) == kVarchar;
        const int column = ColumnNumber(*itemAttr);
        const std::string low = Numbered(text ? "Low Char %d" : "Low Number %d", column);
        const std::string high = Numbered(text ? "High Char %d" : "High Number %d", column);
        const std::string& display = AttributeDisplayName(*itemAttr);
        entry.fields[low] = {itemAttr, attr, display};
        COVField* highField = nullptr;
        // The high field is mapped only if the attribute has a high value and the component
        // defines such a field. Only then are the two labels marked as low and high; a single
        // value keeps the plain display name.
        if (HasHighValue(*attr) && GetFieldDef(high, highField)) {
            entry.fields[high] = {itemAttr, attr, OVFormatMessage(OVSTR_APP_SKILL_HIGH, {display}, 8)};
            entry.fields[low].display = OVFormatMessage(OVSTR_APP_SKILL_LOW, {display}, 8);
        }
    }
    return 0;
}

// Follows the parent's type: when it differs from the last one, the definition is loaded and the
// field list announced anew, before the base handles the row change.
uint16_t COVBCSkillItem::OnActiveRowChanged() {
    COVBusComp* parent = nullptr;
    GetParentBusComp(parent);
    if (parent) {
        std::string type;
        if (uint16_t status = ParentItemType(type)) {
            // Forgetting the current type makes the next row change differ from it, so loading is
            // tried again.
            m_strCurrentItemType.clear();
            return status;
        }
        if (type != m_strCurrentItemType) {
            if (uint16_t status = LoadNewItem(type)) {
                m_strCurrentItemType.clear();
                return status;
            }
            m_strCurrentItemType = type;
            // The new field list has to be announced even while notifications are switched off.
            // They are switched on for this one call and then put back as they were.
            const int enabled = IsNotifyEnabled();
            if (!enabled) EnableNotify();
            NotifyNewFieldList();
            if (!enabled) DisableNotify();
        }
    }
    return COVBusComp::OnActiveRowChanged();
}

// Besides two fixed fields, only columns the present type uses can be sorted; an unused column
// would have no label to sort by.
int COVBCSkillItem::CanSort(const char* field) {
    const std::string name = field ? field : "";
    ItemAttributeInfo info;
    if (name == "Expertise Code" || name == "Rule Item Score" || GetFieldAttributes(name, info))
        return COVBusComp::CanSort(field);
    return 0;
}

// A pick list takes precedence and gives 'P'. Otherwise the first letter of the data type is
// returned, 'V' for "Varchar", and 'X' when the column is unused or its type is empty.
char COVBCSkillItem::GetDataType(const std::string& field) {
    ItemAttributeInfo info;
    if (!GetFieldAttributes(field, info)) return 'X';
    if (!AttrPickList(*info.attr).empty()) return 'P';
    return DataType(*info.attr).empty() ? 'X' : DataType(*info.attr)[0];
}

// An unused column gives 0, which cannot be told apart from an attribute whose sequence is 0.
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

// Answers no when the type cannot be read, is not loaded yet or has no definition.
int COVBCSkillItem::UseExpertiseCd() {
    std::string type;
    {
        ErrorLock lock(*this);
        if (ParentItemType(type)) return 0;
    }
    auto loaded = m_mapItemTypes.find(type);
    return loaded != m_mapItemTypes.end() && loaded->second.def && UsesExpertiseCode(*loaded->second.def) ? 1 : 0;
}

// Offers the lookups above by name and returns each answer as text; the first argument, if there
// is one, is the field. Names not handled here go to the base class.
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
        // Asking for the type also loads it, so a caller that does this first gets real answers
        // from the other methods even before a row change has been seen.
        if (!result.empty() && result != m_strCurrentItemType)
            if (uint16_t status = LoadNewItem(result)) return status;
    } else {
        return COVBusComp::DoInvokeMethod(name, args, result);
    }
    return 0;
}

// One column may need a different pick list for each item type, so the field's definition is
// rewritten to suit the present attribute before the base class opens the list. Columns without an
// attribute go straight to the base.
uint16_t COVBCSkillItem::GetPickList(const char* field, COVBusComp*& pick) {
    pick = nullptr;
    const std::string name = field ? field : "";
    ItemAttributeInfo info;
    if (!GetFieldAttributes(name, info)) return COVBusComp::GetPickList(field, pick);
    COVField* fieldDef = nullptr;
    if (uint16_t status = ValidateFieldDef(name, fieldDef)) return status;
    COVSqlFieldDef* def = nullptr;
    if (uint16_t status = m_pSqlBCDef->ValidateSqlFieldDef(name, def)) return SetStatus(status, m_pSqlBCDef);
    const std::string& list = AttrPickList(*info.attr);
    const std::string& pickField = AttrPickField(*info.attr);
    // Detaches the pick component from the field before releasing it, so the field does not keep a
    // pointer to a component it no longer owns.
    auto releaseCached = [&] {
        COVBusComp* cached = nullptr;
        if (!fieldDef->GetPickListBusComp(cached)) return;
        fieldDef->SetPickListBusComp(nullptr);
        cached->Release();
    };
    if (!list.empty()) {
        // Rebuilt only when the list or the mapped field differs, so repeated calls for the same
        // type keep the open component. A list kept across a change would offer the previous
        // type's records.
        if (def->m_pickListName != list || !MapsPickField(*def, pickField)) {
            releaseCached();
            def->m_pickListName = list;
            def->m_pickMapDefs.clear();
            auto map = std::make_unique<COVPickMapDef>();
            map->m_field = name;
            map->m_pickField = pickField;
            def->m_pickMapDefs.push_back(std::move(map));
        }
    } else {
        // An attribute without a list also has to clear what an earlier type left in the
        // definition, or the column would still offer that list.
        releaseCached();
        def->m_pickListName.clear();
        def->m_bTransPickList = 0;
        def->m_pickMapDefs.clear();
    }
    return COVBusComp::GetPickList(field, pick);
}

// Tells whether a column stores the Id of a picked record, and hands back the pick component so
// the caller can look that record up. A failure counts as no, so the value is then shown as
// stored.
int COVBCSkillItem::HasIdBasedPickList(const std::string& field, COVBusComp*& pick) {
    pick = nullptr;
    ItemAttributeInfo info;
    if (!GetFieldAttributes(field, info) || AttrPickList(*info.attr).empty()) return 0;
    COVSqlFieldDef* def = nullptr;
    COVField* fieldDef = nullptr;
    if (m_pSqlBCDef->ValidateSqlFieldDef(field, def) || !def || !GetFieldDef(field, fieldDef)) {
        m_pSqlBCDef->ClearErrorMsg();
        return 0;
    }
    ErrorLock lock(*this);
    COVBusComp* cached = nullptr;
    // The component already open is used if it still fits the attribute; otherwise GetPickList
    // adjusts the definition and opens the right one.
    if (def->m_pickListName == AttrPickList(*info.attr) && fieldDef->GetPickListBusComp(cached) &&
        MapsPickField(*def, AttrPickField(*info.attr)))
        pick = cached;
    else if (GetPickList(field.c_str(), pick))
        pick = nullptr;
    return pick && StoresPickedId(*pick) ? 1 : 0;
}

// Reads the picked record by its Id and joins the values of its user key fields as the text to
// show. If no record is found, the text stays empty with status 0 and is not cached.
uint16_t COVBCSkillItem::DisplayOfId(COVBusComp* pick, const std::string& id, std::string& display) {
    display.clear();
    COVSqlObj* pickSql = nullptr;
    pick->GetSqlObj(pickSql);
    if (!pickSql) return 0;
    CStringArray keys;
    COVSqlField* key = nullptr;
    for (int more = pickSql->EnumPrimeKeyFields(1, "", 0, key); more; more = pickSql->EnumPrimeKeyFields(0, "", 0, key))
        if (key && key->GetDataType() != kNotUserKeyType) keys.push_back(key->GetName());
    pickSql->ClearErrorMsg();
    // Only the key fields are activated, as nothing else is read from the picked record.
    uint16_t status = pick->DeactivateFields();
    for (const std::string& name : keys)
        if (!status) status = pick->ActivateField(name, "", "");
    // The pick list's own constraints may read this component's fields: they read nothing meanwhile.
    m_bRawMode = 1;
    if (!status) status = pick->SetSearchSpec(kIdField, id, 1, 0);
    if (!status) status = pick->Execute(0, 0, 1);
    if (!status && pick->Home() == 0 && pick->CheckActiveRow() == 0) {
        for (const std::string& name : keys) {
            std::string value;
            // Empty and unreadable key values are left out along with their separator: "A", "" and
            // "B" give "A, B".
            if (pick->FieldValue(name, value) == 0 && !value.empty()) display += (display.empty() ? "" : ", ") + value;
        }
        m_mapDisplayCache[id] = display;
    }
    m_bRawMode = 0;
    pick->ClearErrorMsg();
    // The search for the one Id has to be removed, or the next user of this shared pick component
    // would see only that record. This runs after a failure too, whose status is returned first.
    const uint16_t reset = pick->SetSearchSpec("");
    if (status) return SetStatus(status, pick);
    return reset ? SetStatus(reset, pick) : 0;
}

uint16_t COVBCSkillItem::SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) {
    // A new query drops the cached texts, so changes made to the picked records since then are
    // seen.
    m_mapDisplayCache.clear();
    return COVBusComp::SqlExecute(noQuery, forwardOnly, ignoreMaxCursorSize);
}

// Reads the stored value and, if it is the Id of a picked record, replaces it with the display
// text.
uint16_t COVBCSkillItem::SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) {
    if (m_bRawMode) return 0;
    if (uint16_t status = COVBusComp::SqlFieldValue(record, field, value)) return status;
    if (value.empty()) return 0;
    COVBusComp* pick = nullptr;
    // Finding the pick list may read fields of this same component and so come back into this
    // method. The flag makes such reads return at once without a value, which prevents endless
    // recursion.
    m_bRawMode = 1;
    const int idBased = HasIdBasedPickList(std::string(field), pick);
    m_bRawMode = 0;
    if (!idBased) return 0;
    auto cached = m_mapDisplayCache.find(value);
    if (cached != m_mapDisplayCache.end()) {
        value = cached->second;
        return 0;
    }
    // The copy is needed because DisplayOfId empties its output first; passing value for both
    // would erase the Id before the search.
    const std::string id = value;
    return DisplayOfId(pick, id, value);
}

uint16_t COVBCSkillItem::SqlSetFieldValue(const char* field, const char* value) {
    const std::string name = field ? field : "";
    COVBusComp* pick = nullptr;
    if (HasActiveRecord() && HasIdBasedPickList(name, pick)) {
        std::string stored;
        // The base method is called directly to get the stored Id, the key of the cache; this
        // class's own read would give the display text.
        if (COVBusComp::SqlFieldValue(GetRowCache()[static_cast<size_t>(m_nActiveRow)], name, stored) == 0)
            m_mapDisplayCache.erase(stored);
        // The lookup above serves only the cache, so errors it left behind must not be taken for a
        // failure of the set.
        ClearOwnErrors();
    }
    if (uint16_t status = COVBusComp::SqlSetFieldValue(field, value)) return status;
    if (name.rfind("Low", 0) != 0) return 0;
    // Carries a low value over to an empty high one: "Low Number 3" without its first three
    // characters is " Number 3", giving "High Number 3". A high value already entered is kept, and
    // columns whose attribute has no high field are left alone.
    const std::string high = "High" + name.substr(3);
    ItemAttributeInfo info;
    if (!GetFieldAttributes(high, info)) return 0;
    std::string current;
    if (uint16_t status = FieldValue(high, current)) return status;
    if (!current.empty()) return 0;
    return SetFieldValue(high.c_str(), value, 0, 1);
}

// Lets a record through only if its parent has a type, that type has fields, and at least one of
// them is filled. A failed check returns before the base write. Without a parent none of this
// applies.
uint16_t COVBCSkillItem::SqlWriteRecord() {
    COVBusComp* parent = nullptr;
    GetParentBusComp(parent);
    if (!parent) return COVBusComp::SqlWriteRecord();
    std::string type;
    if (uint16_t status = ParentItemType(type)) return status;
    // Without an item type the record has no attribute to be stored as: refused, kept pending.
    if (type.empty()) {
        std::string skill;
        {
            ErrorLock lock(*this);
            // The skill's name is wanted only for the message; if it cannot be read, the message
            // goes out with an empty name.
            if (parent->FieldValue("Name", skill)) skill.clear();
        }
        return Fail(OVMSG_APP_SKILL_NO_TYPE, {kItemTypeName, skill});
    }
    auto loaded = m_mapItemTypes.find(type);
    if (loaded == m_mapItemTypes.end()) {
        // The definition's failure names the type.
        if (uint16_t status = LoadNewItem(type)) return status;
        loaded = m_mapItemTypes.find(type);
        if (loaded == m_mapItemTypes.end()) return Fail(OVMSG_APP_SKILL_NO_FIELDS, {type});
    }
    // Catches both a type the model does not know and one with no usable attributes, since each
    // has an entry without fields.
    if (loaded->second.fields.empty()) return Fail(OVMSG_APP_SKILL_NO_FIELDS, {type});
    bool anyValue = false;
    // Only columns mapped by the type count. A record with nothing but an "Expertise Code", for
    // example, is refused as empty unless the type maps that field.
    for (const auto& [fieldName, info] : loaded->second.fields) {
        std::string value;
        if (uint16_t status = FieldValue(fieldName, value)) return status;
        if (!value.empty()) anyValue = true;
    }
    if (!anyValue) return Fail(OVMSG_APP_SKILL_EMPTY);
    return COVBusComp::SqlWriteRecord();
}
