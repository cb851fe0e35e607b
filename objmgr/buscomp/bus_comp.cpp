// Creation, lifetime, relations, definition access and observers of a business component.
#include "objmgr/buscomp/bus_comp.h"

#include <algorithm>

#include "common/string_utils.h"
#include "common/udf_applet.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/cached_upd.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/special/assoc_list.h"
#include "objmgr/buscomp/bc_state.h"
#include "objmgr/buscomp/bus_comp_notify.h"
#include "objmgr/busobj/bus_obj.h"
#include "extlang/el_mech_inst.h"
#include "extlang/el_mechanism.h"
#include "objmgr/scripting/el_impl.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "objmgr/buscomp/undo.h"

// Builds a business component from its repository definition, answers questions about that
// definition, and takes the component apart when its last reference goes. SqlCreate does the
// building: it obtains the SQL object, wraps its fields in COVField objects, then sets up view
// mode, script and the rules held in user properties. The definition lookups read m_pSqlBCDef and
// m_pModel, so SqlCreate has to come first. Field walks take their order from m_arrFieldNames and
// the objects from m_mapFields. The destructor keeps a strict order, because undo, observers and
// groups still need what later steps free.
OV_IMPLEMENT_DYNCREATE(COVBusComp, COVObject)

namespace {

constexpr const char* kFieldReadOnlyPrefix = "Field Read Only Field:";
// Matched as a prefix, so one definition can hold several such properties with different endings;
// each value names one field.
constexpr const char* kPickAssocPrefix = "Pick Assoc Field";

// With start position 0, rfind can only match at the very beginning, so the rest of the text is
// not searched.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Steps through a map by index kept as text in position (restart with first).
template <typename Map>
typename Map::const_iterator StepMap(const Map& map, int first, std::string& position) {
    // The position is the index of the next entry, not an iterator, so it survives between calls;
    // an entry added or removed in between shifts what the next call returns. With two entries the
    // calls use index 0 (leaving "1"), then 1 (leaving "2"), then 2, which is the end and leaves
    // the position alone. A non-empty position must be a number, or std::stoul throws.
    size_t index = first || position.empty() ? 0 : std::stoul(position);
    if (index >= map.size()) return map.end();
    position = std::to_string(index + 1);
    return std::next(map.begin(), static_cast<long>(index));
}

}  // namespace

// A component is its own master until it is made a group, which is why GetBaseBusComp compares
// m_pMaster with this. The reference count starts at 1, held by the creator.
COVBusComp::COVBusComp() : m_pMaster(this), m_pUndo(std::make_unique<COVUndo>()) {}

// Virtual calls made from here reach this class's versions, since the derived part is already
// gone.
COVBusComp::~COVBusComp() {
    // Dropped before the undo below, so nothing run from here on reaches the business object
    // through this pointer.
    if (m_nType == 1) m_pBusObj = nullptr;
    // A deferred delete is carried out and a pending change given up, as undoing them would,
    // while the component is whole: a new record takes the association and visibility rows
    // written for it along. Nothing is queried or written again for the children meanwhile. (A
    // group's pending change is its master's, settled by the master's undo.)
    if (m_pDeferDelRecord || (m_bCommitPending && m_nType != 2)) {
        m_bDestroying = 1;
        UndoRecord(0);
    }
    // The script peer hears of it first: an engine may call back while it lets go.
    if (COVELBusCompImpl* peer = m_pELImpl) {
        peer->AboutToRelease();
        peer->ClearBusComp();
        // Cleared before Release, so DeliverEvent finds no peer and answers 0 if an event is
        // raised while the peer lets go.
        m_pELImpl = nullptr;
        peer->Release();
    }
    m_bDestroying = 1;
    // The observers are told while their registrations still exist; these are deleted a few lines
    // further down.
    NotifyDestroy();
    // Only type 0 components are taken out of the parent's child map and the business object. A
    // group is held by its master's m_mapMvgBusComps, which the master empties itself.
    if (m_nType == 0 && m_pParent) m_pParent->RemoveChild(this);
    // Children are not owned: they live on without a parent. One that has since been given another
    // parent keeps it.
    for (auto& [name, child] : m_mapChildren)
        if (child->m_pParent == this) child->m_pParent = nullptr;
    // The registrations belong to the component, the observers they point to do not.
    for (COVNotifyInfo* info : m_arrNotifyInfo) delete info;
    m_arrNotifyInfo.clear();
    m_mapChildren.clear();
    if (m_nType == 0 && m_pBusObj) m_pBusObj->RemoveBusComp(this);
    // With the registrations gone, emptying the cache has no observer left to call.
    EmptyWorkSet();
    delete m_pSpareRecord;
    m_pSpareRecord = nullptr;
    delete m_pDeferDelRecord;
    m_pDeferDelRecord = nullptr;
    // Cached updates end before the array is deleted, so the SQL object is not left collecting
    // into freed memory.
    if (m_pSqlObj && m_bCachedUpdMode) m_pSqlObj->EndCachedUpdates();
    delete m_pCachedUpdArray;
    m_pCachedUpdArray = nullptr;
    for (auto& [name, field] : m_mapFields) delete field;
    m_mapFields.clear();
    // The groups and the association list use SQL objects that this one's owns.
    if (m_pAssocList) m_pAssocList->Release();
    m_pAssocList = nullptr;
    // Groups are deleted outright, whatever their reference count, so a pointer to a group must
    // not be kept beyond its master.
    for (auto& [name, group] : m_mapMvgBusComps) delete group;
    m_mapMvgBusComps.clear();
    for (COVPickMapDef* map : m_arrPickMaps) delete map;
    m_arrPickMaps.clear();
    if (m_pSqlObj && m_bOwnsSqlObj)
        m_pSqlObj->Release();
    else if (m_pSqlObj && m_pCachedUpdArray)
        m_pSqlObj->EndCachedUpdates();  // it outlives the array it collects into
    m_pSqlObj = nullptr;
    for (COVSqlObj* aux : m_arrAuxSqlObjs) aux->Release();
    m_arrAuxSqlObjs.clear();
    delete m_pCachedUpdArray;
    m_pCachedUpdArray = nullptr;
    delete m_pStateSnapshot;
    m_pStateSnapshot = nullptr;
    // The owner's map is searched by pointer, as the key is not at hand. The loop stops right
    // after the erase, which invalidates the iterator.
    if (m_pAggregateOwner) {
        auto& owned = m_pAggregateOwner->m_mapAggregates;
        for (auto it = owned.begin(); it != owned.end(); ++it)
            if (it->second == this) {
                owned.erase(it);
                break;
            }
    }
    // Aggregates are not released here; they only forget their owner, so that their own
    // destructors do not search a map that is gone.
    for (auto& [name, aggregate] : m_mapAggregates) aggregate->m_pAggregateOwner = nullptr;
    m_mapAggregates.clear();
}

void COVBusComp::Release() {
    // The component may be gone after this line, so a caller must not touch it after giving up its
    // reference.
    if (--m_nRefCount <= 0) delete this;
}

// Completes a freshly constructed component. A non-zero status leaves it partly set up, and what
// was attached so far is freed by the destructor. A given sqlObj is borrowed, otherwise one is
// created and owned.
uint16_t COVBusComp::SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) {
    m_pSqlBCDef = def;
    m_strName = def->m_name;
    m_nType = kind;
    m_pBusObj = busObj;
    if (busObj) m_pModel = busObj->GetModel();
    if (sqlObj) {
        m_pSqlObj = sqlObj;
        // Keeps the destructor from releasing an SQL object that belongs to another component.
        m_bOwnsSqlObj = 0;
    } else {
        if (uint16_t status = def->CreateSqlObj(m_pModel, m_pSqlObj)) return SetStatus(status, def);
        std::string link;
        if (kind == 0 && busObj && busObj->GetBCLinkName(m_strName, link)) {
            // Checks the link's system fields and installs its search once.
            uint16_t status = m_pSqlObj->SetLinkSpec(link, "", nullptr, 0);
            // The link is removed before the status is looked at, so the trial leaves no link
            // behind whether it succeeded or failed.
            m_pSqlObj->ClearLinkSpec();
            if (status) return SetStatus(status, m_pSqlObj);
        }
    }
    COVSqlField* sqlField = nullptr;
    int position = 0;
    // The fields must exist before the user properties are read below, since the pick rule looks
    // its field up with GetFieldDef.
    for (int more = m_pSqlObj->EnumAllSqlFields(1, 0, sqlField, position); more;
         more = m_pSqlObj->EnumAllSqlFields(0, 0, sqlField, position))
        AddField(new COVField(sqlField->GetDef()->m_fieldName, this, sqlField));
    // A hook for derived classes, called once the SQL fields are in the list.
    RegInternalFields();
    if (kind >= 1 && kind <= 3) {
        // With child visibility the mode is 2 when no visibility link is named and 0 when one is;
        // without child visibility it is 3. The second argument 0 sets the mode without running a
        // query.
        const uint16_t mode = def->m_bChildVisibility ? (def->m_visMVLink.empty() ? 2 : 0) : 3;
        if (uint16_t status = SetViewMode(mode, 0)) return SetStatus(status, this);
    }
    if (def->m_bHasScript)
        if (uint16_t status = SetupScript()) return status;
    for (const auto& [name, value] : def->m_userProps) {
        if (StartsWith(name, kFieldReadOnlyPrefix)) {
            std::string field = name.substr(std::string(kFieldReadOnlyPrefix).size());
            // "Field Read Only Field: Status" leaves " Status" after the prefix and "Status" after
            // the blanks are cut. When only blanks follow, the key becomes empty.
            field.erase(0, field.find_first_not_of(' '));
            m_mapReadOnlyFlagFields[field] = value;
        } else if (StartsWith(name, kPickAssocPrefix)) {
            // The field name is recorded even when the component has no such field; the link set
            // below takes only multi-valued fields backed by an SQL field. IsSetPrimaryRestricted
            // answers 0 for the links in that set.
            m_setPickAssocFields.insert(value);
            COVField* field = nullptr;
            if (GetFieldDef(value, field) && field->GetSqlField() && field->IsMultiValued())
                m_setPickAssocMVLinks.insert(field->GetSqlField()->GetDef()->m_tableName);
        }
    }
    // Messages left by steps that succeeded in the end are dropped, so success comes with an empty
    // error stack.
    ClearErrorMsg();
    return 0;
}

uint16_t COVBusComp::SetupScript() {
    COVProductConfig* config = m_pModel ? m_pModel->GetProductConfig() : nullptr;
    if (!config || !config->m_bEnableBasic) return 0;
    if (uint16_t status = m_pModel->InitELBasic()) return status;
    // The new object is not stored here because its constructor sets m_pELImpl, which the next
    // lines use without a check.
    if (!m_pELImpl) (new COVELBusCompImpl(this))->SetTempLoaded(1);  // it attaches itself
    const auto kind = static_cast<ELMechType>(m_pModel->GetScriptMechtype());
    COVELMechInst* inst = m_pELImpl->GetMechInst(kind);
    // An instance of the configured kind is reused, so calling this again loads the script into
    // the same one.
    if (!inst) {
        COVELMechanism* mech = COVELMechanism::GetMechanism(kind);
        inst = mech ? mech->CreateMechInst(m_pELImpl) : nullptr;
        if (!inst) return OVSTAT_NOT_SUPPORTED;
    }
    std::string script;
    if (uint16_t status = m_pModel->LoadBLOB(m_strName, "Business Component Script", script)) return status;
    // The size is passed along because compiled data may contain zero bytes and cannot be measured
    // as a C string.
    return inst->SetCompiledData(reinterpret_cast<unsigned char*>(script.data()), static_cast<int>(script.size()));
}

// The component keeps ownership through m_arrAuxSqlObjs and releases the object in its destructor;
// the caller must not release it. sqlObj is null when the definition cannot be found.
uint16_t COVBusComp::RegAuxSqlObj(const std::string& name, COVSqlObj*& sqlObj) {
    sqlObj = nullptr;
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = m_pModel->GetSqlBCDef(name, def, 1, 0)) return SetStatus(status, m_pModel);
    if (uint16_t status = def->CreateSqlObj(m_pModel, sqlObj)) return SetStatus(status, def);
    m_arrAuxSqlObjs.push_back(sqlObj);
    ClearErrorMsg();
    return 0;
}

void COVBusComp::RegInternalFields() {}

// --- Relations and definition ----------------------------------------------------------------------

void COVBusComp::AddChild(COVBusComp* child) { m_mapChildren[child->GetName()] = child; }

// Erases by name, the same key AddChild uses, where a second child of the same name replaces the
// first.
void COVBusComp::RemoveChild(const COVBusComp* child) { m_mapChildren.erase(child->GetName()); }

// Children are always called with set 1, so (active, 0, 1) changes all descendants but leaves this
// component as it is.
void COVBusComp::SetActiveState(int active, int set, int recurse) {
    if (set) m_bActive = active;
    if (recurse)
        for (auto& [name, child] : m_mapChildren) child->SetActiveState(active, 1, 1);
}

void COVBusComp::GetSqlObj(COVSqlObj*& sqlObj) { sqlObj = m_pSqlObj; }
void COVBusComp::GetParentBusComp(COVBusComp*& parent) { parent = m_pParent; }
void COVBusComp::GetMasterBusComp(COVBusComp*& master) { master = m_pMaster; }

// Climbs from group to master until it meets a component that is not a group or is its own master,
// so a group inside a group ends at the outermost one.
void COVBusComp::GetBaseBusComp(COVBusComp*& base) {
    if (m_nType == 2 && m_pMaster && m_pMaster != this)
        m_pMaster->GetBaseBusComp(base);
    else
        base = this;
}

void COVBusComp::GetLinkDef(COVLinkDef*& link) {
    // The component's own link wins; a group without one answers with its multi-value link's
    // destination link, and null means there is neither.
    link = m_pLinkDef ? m_pLinkDef : (m_pMVLinkDef ? m_pMVLinkDef->m_pDestLinkDef : nullptr);
}

// An empty source field in the definition means the row id, hence "Id". The result is therefore 0
// only when there is no link at all.
int COVBusComp::GetLinkSrcFieldName(std::string& name) {
    name.clear();
    if (m_pLinkDef)
        name = m_pLinkDef->m_sourceField.empty() ? "Id" : m_pLinkDef->m_sourceField;
    else if (m_pMVLinkDef)
        name = m_pMVLinkDef->m_sourceField.empty() ? "Id" : m_pMVLinkDef->m_sourceField;
    return name.empty() ? 0 : 1;
}

void COVBusComp::GetEnclosureId(std::string& text) const { text = m_pSqlBCDef->m_enclosureIdField; }
void COVBusComp::GetRecipientId(std::string& text) const { text = m_pSqlBCDef->m_recipientIdField; }
const std::string& COVBusComp::GetTransLangFieldName() const { return m_pSqlBCDef->m_transLangField; }
const std::string& COVBusComp::GetLoginId() const { return m_pModel->GetLoginId(); }
const std::string& COVBusComp::GetLoginName() const { return m_pModel->GetLoginName(); }
const std::string& COVBusComp::GetPositionId() const { return m_pModel->GetPositionId(); }
const std::string& COVBusComp::GetPositionName() const { return m_pModel->GetPositionName(); }

// A missing definition is an ordinary answer here: it is told by null alone, and the message is
// wiped from the model's error stack so that no later failure shows it.
void COVBusComp::GetImportObjDef(COVImportObjDef*& def) {
    if (m_pModel->GetImportObjDef(m_strName, def)) {
        def = nullptr;
        m_pModel->ClearErrorMsg();
    }
}
void COVBusComp::GetPagerObjDef(COVPagerObjDef*& def) {
    if (m_pModel->GetPagerObjDef(m_strName, def)) {
        def = nullptr;
        m_pModel->ClearErrorMsg();
    }
}
void COVBusComp::GetSysActObjDef(COVSysActObjDef*& def) {
    if (m_pModel->GetSysActObjDef(m_strName, def)) {
        def = nullptr;
        m_pModel->ClearErrorMsg();
    }
}

// -1 stands for no limit to report: either there is no SQL object or it ignores the maximum.
int COVBusComp::GetMaxCursorSize() {
    if (!m_pSqlObj || m_pSqlObj->MaxCursorSizeIgnored()) return -1;
    return m_pSqlBCDef->m_maxCursorSize;
}

int COVBusComp::HasDiscardedResults() { return m_pSqlObj ? m_pSqlObj->HasDiscardedResults() : 0; }
int COVBusComp::IsPositionDependent() { return SqlIsPositionDependent(0); }

int COVBusComp::GetUserProperty(const std::string& name, std::string& value) const {
    auto it = m_pSqlBCDef->m_userProps.find(name);
    value = it == m_pSqlBCDef->m_userProps.end() ? std::string() : it->second;
    return it == m_pSqlBCDef->m_userProps.end() ? 0 : 1;
}

// At the end the position stays where it was, so further calls keep answering 0 until first is set
// again.
int COVBusComp::EnumUserProps(int first, std::string& name, std::string& value, std::string& position) const {
    auto it = StepMap(m_pSqlBCDef->m_userProps, first, position);
    if (it == m_pSqlBCDef->m_userProps.end()) {
        name.clear();
        value.clear();
        return 0;
    }
    name = it->first;
    value = it->second;
    return 1;
}

int COVBusComp::GetFieldUserProperty(const std::string& field, const std::string& name, std::string& value) const {
    value.clear();
    COVSqlFieldDef* def = nullptr;
    // GetSqlFieldDef answers non-zero when it finds the field, unlike the status-returning calls,
    // where non-zero is a failure.
    if (!m_pSqlBCDef->GetSqlFieldDef(field, def) || !def) return 0;
    auto it = def->m_userProps.find(name);
    if (it == def->m_userProps.end()) return 0;
    value = it->second;
    return 1;
}

int COVBusComp::EnumFieldUserProps(int first, const std::string& field, std::string& name, std::string& value,
                                   std::string& position) const {
    name.clear();
    value.clear();
    COVSqlFieldDef* def = nullptr;
    if (!m_pSqlBCDef->GetSqlFieldDef(field, def) || !def) return 0;
    auto it = StepMap(def->m_userProps, first, position);
    if (it == def->m_userProps.end()) return 0;
    name = it->first;
    value = it->second;
    return 1;
}

// Reads the map SqlCreate filled, so a property with blanks after the colon is found by the bare
// field name.
int COVBusComp::GetFieldReadOnlyField(const std::string& field, std::string& flagField) const {
    auto it = m_mapReadOnlyFlagFields.find(field);
    flagField = it == m_mapReadOnlyFlagFields.end() ? std::string() : it->second;
    return it == m_mapReadOnlyFlagFields.end() ? 0 : 1;
}

// --- Fields ----------------------------------------------------------------------------------------

void COVBusComp::AddField(COVField* field) {
    // Takes ownership of field. A field of the same name is deleted and replaced but keeps its
    // place in m_arrFieldNames, so the order stays and no name is listed twice. Pointers to the
    // old field become invalid.
    auto [it, added] = m_mapFields.emplace(field->GetName(), field);
    if (!added) {
        delete it->second;
        it->second = field;
    } else {
        m_arrFieldNames.push_back(field->GetName());
    }
    // Raised on replacement too, because the count alone would not show that a field object
    // changed.
    ++m_nFieldListChanges;
}

void COVBusComp::EmptyFieldList() {
    for (auto& [name, field] : m_mapFields) delete field;
    m_mapFields.clear();
    m_arrFieldNames.clear();
    ++m_nFieldListChanges;
}

int COVBusComp::GetFieldDef(const std::string& name, COVField*& field) const {
    auto it = m_mapFields.find(name);
    field = it == m_mapFields.end() ? nullptr : it->second;
    return field ? 1 : 0;
}

uint16_t COVBusComp::ValidateFieldDef(const std::string& name, COVField*& field) {
    if (GetFieldDef(name, field)) return 0;
    return Fail(OVMSG_FIELD_NOT_IN_BC, {name, m_strName});
}

// The cursor is a member, so only one walk can run at a time. EnumFields, GetActiveFieldArray and
// GetNumActiveFields move the same cursor; calling one of them inside a walk disturbs it.
int COVBusComp::EnumAllFields(int first, std::string& name, COVField*& field) {
    if (first) m_nFieldEnumPos = 0;
    while (m_nFieldEnumPos < static_cast<int>(m_arrFieldNames.size())) {
        name = m_arrFieldNames[m_nFieldEnumPos++];
        if (GetFieldDef(name, field)) return 1;
    }
    name.clear();
    field = nullptr;
    return 0;
}

// Skips hidden and inactive fields. When the walk ends, name and field are already cleared by
// EnumAllFields.
int COVBusComp::EnumFields(int first, std::string& name, COVField*& field) {
    for (int more = EnumAllFields(first, name, field); more; more = EnumAllFields(0, name, field))
        if (!field->IsHidden() && !field->IsInactive(2)) return 1;
    return 0;
}

uint16_t COVBusComp::GetActiveFieldArray(CStringArray& names) {
    names.clear();
    std::string name;
    COVField* field = nullptr;
    for (int more = EnumFields(1, name, field); more; more = EnumFields(0, name, field)) names.push_back(name);
    return 0;
}

// Counts by a complete walk, so it costs as much as GetActiveFieldArray and leaves the shared
// cursor at the end.
uint16_t COVBusComp::GetNumActiveFields(int& count) {
    CStringArray names;
    GetActiveFieldArray(names);
    count = static_cast<int>(names.size());
    return 0;
}

int COVBusComp::IsFieldActive(const std::string& name) const {
    COVField* field = nullptr;
    return GetFieldDef(name, field) && !field->IsInactive(2) ? 1 : 0;
}

int COVBusComp::EnumChildBusComps(int first, std::string& name, COVBusComp*& child, std::string& position) {
    auto it = StepMap(m_mapChildren, first, position);
    name = it == m_mapChildren.end() ? std::string() : it->first;
    child = it == m_mapChildren.end() ? nullptr : it->second;
    return child ? 1 : 0;
}

int COVBusComp::EnumMvgBusComps(int first, std::string& name, COVBusComp*& group, std::string& position) {
    auto it = StepMap(m_mapMvgBusComps, first, position);
    name = it == m_mapMvgBusComps.end() ? std::string() : it->first;
    group = it == m_mapMvgBusComps.end() ? nullptr : it->second;
    return group ? 1 : 0;
}

// --- Current record ----------------------------------------------------------------------------------

uint16_t COVBusComp::CheckActiveRow() {
    // An active row of -1 means none. The upper bound matters as well: with 3 cached rows, only 0
    // to 2 count as current.
    if (m_nActiveRow >= 0 && m_nActiveRow < static_cast<int>(m_arrRowCache.size())) return 0;
    return Fail(OVMSG_NO_ACTIVE_ROW);
}

uint16_t COVBusComp::GetIdValue(std::string& id) {
    // Emptied first, so a caller that ignores the status does not go on with an earlier id.
    id.clear();
    if (uint16_t status = CheckActiveRow()) return status;
    return SqlGetIdValue(m_arrRowCache[m_nActiveRow], id);
}

uint16_t COVBusComp::GetLinkFldVals(CMapStringToString& values) {
    values.clear();
    if (uint16_t status = CheckActiveRow()) return status;
    return SqlGetLinkFldVals(m_arrRowCache[m_nActiveRow], values);
}
