// COVSqlObj: construction, binding to the session, fields and their activation, search
// specifications and named searches, the parent link, records and the trace.
#include "datamgr/sql/sql_obj.h"

#include <algorithm>
#include <atomic>

#include "common/datum.h"
#include "common/string_utils.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/lov_cache.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/mt_lock.h"
#include "datamgr/model/sql_trace.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/table_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/query_eval.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sort_spec.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_stmt.h"
#include "datamgr/sql/sql_style.h"
#include "datamgr/sql/sql_obj_shared.h"
#include "platform/core/short_copy.h"

namespace {

using dmsqlobj::kMsgNoMVLink;
// Raised with two arguments, the field's name and the name of the component searched: by
// GetSqlField for this object, and by a strict AddAssocFields for the candidates' object.
constexpr uint16_t kMsgNotBCField = 27366;
using dmsqlobj::kTransValJoinSuffix;
using dmsqlobj::kTransValCalcSuffix;

// The definition's field names; the definition is shared, and its set-up may add fields.
CStringArray FieldNamesOf(const COVSqlBCDef& def) {
    // The list is copied while the lock is held. Callers walk their own copy, so a call such as
    // ValidateSqlFieldDef made during the walk cannot invalidate the iteration. The lock itself is
    // released before they look at the first name.
    std::lock_guard<std::recursive_mutex> lock(def.m_bcLock);
    return def.m_fieldNames;
}

}  // namespace

// Construction runs in three steps that build on one another: Init has the model set up the
// definition and finds the connection, Construct builds the fields from that definition, and
// InitOwnerSearch needs those fields. The first non-zero status stops the chain and leaves a
// partly built object, so the creator must test status before using it. Without a model Init
// succeeds with no data source or connection, and the fields are still built.
COVSqlObj::COVSqlObj(COVSqlBCDef* def, COVModelPhysDef* model, uint16_t& status)
    : m_pSortSpec(std::make_unique<COVSortSpec>(this)), m_pBCDef(def) {
    // The definition is never emptied once an object may point into it.
    if (m_pBCDef) m_pBCDef->m_bSqlObjsMade = 1;
    // Field names in a search text are resolved through this object, by FindField and the
    // four-argument ActivateField further down. NewQuery gives each named search the same wiring.
    m_query.SetFieldResolver(this);
    m_query.SetLovSource(COVDataMgrLovSource::ThreadSource());
    status = Init(model);
    if (status) return;
    status = Construct();
    if (status) return;
    status = InitOwnerSearch();
}

// Registered records are not deleted here, only cut loose: each loses its back pointer and its
// registered id, so a record that outlives this object does not point at freed memory.
COVSqlObj::~COVSqlObj() {
    for (size_t i = 0; i < m_regRecords.Size(); ++i) {
        COVRecord* record = m_regRecords.At(i).record;
        record->m_pSqlObj = nullptr;
        record->m_strRegisteredId.clear();
    }
    m_regRecords.Clear();
    // The multi-value children and the associate object belong to this object.
    for (auto& [name, child] : m_mapMvgSqlObjs) delete child;
    m_mapMvgSqlObjs.clear();
    delete m_pAssocSqlObj;
    m_pAssocSqlObj = nullptr;
    // The connection may be gone already (sessions end before the pool is emptied): the cursors
    // are deleted here, not handed back.
    m_pDataList = nullptr;
}

// Makes the queries behind the named searches. They resolve names through this object just as
// m_query does, so they must not outlive it; m_mapNamedSearches owns them.
std::unique_ptr<COVQuery> COVSqlObj::NewQuery() {
    auto query = std::make_unique<COVQuery>();
    query->SetFieldResolver(this);
    query->SetLovSource(COVDataMgrLovSource::ThreadSource());
    return query;
}

// Works in passes over the fields, because each pass relies on the one before. All fields must
// exist before any expression or search is parsed, since a text may name a field that comes later
// in the definition; the dependency links are made last, once the calculated expressions have been
// parsed.
uint16_t COVSqlObj::Construct() {
    COVSqlBCDef* def = m_pBCDef;
    if (!def) return 0;
    for (const std::string& name : FieldNamesOf(*def)) {
        COVSqlFieldDef* fieldDef = nullptr;
        if (def->GetSqlFieldDef(name, fieldDef) && fieldDef) AddSqlField(fieldDef, 0, 0);
    }
    ResetLogTableMap();
    const std::string& base = def->m_tableName;
    COVSqlField* field = nullptr;
    int position = 0;
    for (int more = EnumAllSqlFields(1, 0, field, position); more; more = EnumAllSqlFields(0, 0, field, position)) {
        if (field->IsMultiValued() || field->IsExtensionField()) continue;
        const std::string alias = field->GetTableName();
        COVJoinDef* join = nullptr;
        const int hasJoin = def->GetJoinDef(alias, join);
        // Three cases put a field outside: its alias is not found, its join serves only an
        // intersection table, or it has no join and is not on the base table. Outside is lasting,
        // while unavailable can change: SetLinkSpec makes some of these fields available for the
        // current link and ClearLinkSpec takes them back.
        if (!FindAliasTable(alias) || (hasJoin && join->IsInterOnly()) || (!hasJoin && alias != base)) {
            field->m_bOutside = 1;
            field->m_bUnavailable = 1;
        }
        // Joined columns can be read but not written, unless a pick list fills them. Those of an
        // on-demand join also start inactive, until ActivateField asks for one. Release repeats
        // these two rules after it resets the flags, so a change here belongs there too.
        if (alias != base) {
            if (!field->m_bOutside && !field->HasPickList()) field->m_bReadOnly = 1;
            if (hasJoin && join->m_bOnDemand) field->m_bInactive = 1;
        }
    }
    for (const auto& join : def->m_joinDefs) {
        // An on-demand join is only noted as deferred; ActivateTable applies its search
        // specification when the table is first needed. The other joins take theirs now, which
        // also activates the fields the specification uses.
        if (join->m_bOnDemand) {
            m_mapDeferredJoins[join->m_alias] = join.get();
        } else if (uint16_t status = SetJoinSearchSpec(join.get(), 1)) {
            return status;
        }
    }
    if (!def->m_searchSpec.empty()) {
        if (uint16_t status = SetNamedSearch(OVSTR_SQLOBJ_BCDEF_SEARCH, def->m_searchSpec, 1)) return status;
    }
    // A single position-dependent expression marks the whole object. The calculated fields are
    // kept in the definition's field order.
    for (int more = EnumAllSqlFields(1, 0, field, position); more; more = EnumAllSqlFields(0, 0, field, position)) {
        if (field->GetCalcExpr().empty()) continue;
        if (uint16_t status = field->ParseCalcExpr()) {
            SetErrorMsg(status, nullptr, field);
            return status;
        }
        if (field->GetCalcQuery()->IsPositionDependent()) m_bPositionDependent = 1;
        m_arrCalcFields.push_back(field);
    }
    for (int more = EnumAllSqlFields(1, 0, field, position); more; more = EnumAllSqlFields(0, 0, field, position)) {
        std::string name;
        COVSqlField* source = nullptr;
        // The sources are gathered first and linked afterwards, so no dependency is added while an
        // enumeration is under way. If field C is computed from A and B, sources becomes {A, B},
        // and A and B each receive C as a forward dependant.
        std::vector<COVSqlField*> sources;
        for (int dep = field->EnumBackwardDeps(1, name, source); dep; dep = field->EnumBackwardDeps(0, name, source))
            sources.push_back(source);
        for (COVSqlField* s : sources) {
            if (uint16_t status = s->AddForwardDep(field, 1)) {
                SetErrorMsg(status, nullptr, s);
                return status;
            }
        }
    }
    return 0;
}

int COVSqlObj::UseIntDateTimeFmt() { return 0; }

const COVSqlStyle& COVSqlObj::GetStyle() const { return OVGetSqlStyle(GetSqlStyle()); }

// Binds the object to a session, or to none when model is null, which counts as success. Errors
// are copied from the model, as the caller reads them from this object. Release undoes the
// binding, so Init has to run again before a pooled object is used.
uint16_t COVSqlObj::Init(COVModelPhysDef* model) {
    m_pModel = model;
    m_pDataSource = nullptr;
    m_pDbConn = nullptr;
    m_bReadOnlySession = model ? model->IsReadOnlySession() : 0;
    if (!model) return 0;
    m_strMvgVisibilityId = model->GetPositionId();
    if (uint16_t status = model->SetupBC(m_pBCDef)) {
        SetErrorMsg(status, nullptr, model);
        return status;
    }
    if (uint16_t status = model->GetDataSource(m_pBCDef ? m_pBCDef->m_dataSourceName : std::string(), m_pDataSource)) {
        SetErrorMsg(status, nullptr, model);
        return status;
    }
    // A data source that is not SQL has no connection: the session's serves its components.
    if (m_pDataSource->m_bNonSQL) {
        if (uint16_t status = model->GetDataSource(std::string(), m_pDataSource)) {
            SetErrorMsg(status, nullptr, model);
            return status;
        }
    }
    // The result is not examined, so Init can succeed with no connection. Code that uses m_pDbConn
    // has to test it, as Release does before handing cursors back.
    model->IsLoggedOn(m_pDataSource->GetName(), m_pDbConn);
    // The change log is taken only when the definition asks for it; for other components the
    // pointer is null.
    m_pSqlLog = m_pBCDef && m_pBCDef->m_bLogChanges ? model->GetSqlLog() : nullptr;
    ClearErrorMsg();
    return 0;
}

uint16_t COVSqlObj::InitOwnerSearch() {
    if (!m_pBCDef || m_pBCDef->m_ownerField.empty()) return 0;
    COVSqlField* field = nullptr;
    // The field pointer is not used: the lookup only makes construction fail with a proper message
    // when the definition names an owner field that does not exist. Without a model there is no
    // login id to restrict by, and no owner search is set.
    if (uint16_t status = GetSqlField(m_pBCDef->m_ownerField, field)) return status;
    return m_pModel ? SetOwnerSearch(m_pModel->GetLoginId()) : 0;
}

// Ends one use of the object and gives it to the thread's pool, or deletes it when there is no
// state. The caller must not touch the pointer afterwards. The order matters: cursors go back
// while m_pDbConn is still set, the link is cleared while its name is still known, and the session
// pointers are dropped last.
void COVSqlObj::Release() {
    EndCachedUpdates();
    // Each child goes through its own Release and so ends in the pool or is deleted. Either way
    // the pointers in the map are no longer this object's to use, and the map is emptied at once.
    for (auto& [name, child] : m_mapMvgSqlObjs)
        if (child) child->Release();
    m_mapMvgSqlObjs.clear();
    // Records of this use no longer point here.
    ++m_nRegChanges;
    for (size_t i = 0; i < m_regRecords.Size(); ++i) {
        COVRecord* record = m_regRecords.At(i).record;
        record->m_pSqlObj = nullptr;
        record->m_strRegisteredId.clear();
    }
    m_regRecords.Clear();
    if (m_pAssocSqlObj) m_pAssocSqlObj->Release();
    m_pAssocSqlObj = nullptr;
    m_bFillSlotsStale = 1;
    // Has to come before m_pDbConn is cleared near the end, as the cursor goes to the caches from
    // here.
    if (m_pCursor) CacheSqlCursor(nullptr);
    // A cursor the caches refused is deleted with the use it belonged to.
    m_pCursor.reset();
    m_pDataList = nullptr;
    // Calling release() on the entry passes ownership of the cursor to the connection. Without a
    // connection the entries keep their cursors, and clearing the map destroys them.
    for (auto& [table, cursor] : m_mapExtTableCursors)
        if (m_pDbConn) m_pDbConn->CacheSqlCursor(cursor.release());
    m_mapExtTableCursors.clear();
    m_mapExtTableKeys.clear();
    // ClearLinkSpec may be called only while a link is set, because it also removes the last bind
    // value, which it takes to be the link's.
    if (!m_strLinkName.empty()) ClearLinkSpec();
    // Leaving mode 1 or 2 also empties the search specification of each field. When the mode is
    // already 0 the call returns at once and changes nothing.
    SetQueryMode(0);
    m_query.Empty();
    m_strSearchSpec.clear();
    m_pSortSpec->Empty();
    m_strUserSortSpec.clear();
    m_strSystemSortSpec.clear();
    m_strParsedSystemSortSpec.clear();
    m_bSortParsed = 0;
    // The engine's standing searches stay; the searches of this use go.
    const std::string kept[] = {GetLocalString(OVSTR_SQLOBJ_BCDEF_SEARCH), GetLocalString(OVSTR_SQLOBJ_OWNER_SEARCH),
                                GetLocalString(OVSTR_SQLOBJ_POSITION_SEARCH)};
    // Join searches are not among the kept names, so they are erased here, and the loop over the
    // join definitions below sets those of the joins that are not on demand again. That loop must
    // therefore stay after this one. The kept searches remain in the map but are invalidated.
    for (auto it = m_mapNamedSearches.begin(); it != m_mapNamedSearches.end();) {
        if (std::find(std::begin(kept), std::end(kept), it->first) != std::end(kept)) {
            it->second.query->Invalidate();
            ++it;
        } else {
            it = m_mapNamedSearches.erase(it);
        }
    }
    // The flags go back to what the definition says, undoing activations and read-only changes of
    // this use. The walk over the joined fields below then applies the rules from Construct on
    // top, so it has to follow this loop.
    for (auto& [name, field] : m_mapFields) {
        field->m_bReferenced = 0;
        field->m_bInactive = 0;
        field->m_bReadOnly = field->GetDef()->m_bReadOnly ? 1 : 0;
        // A name a group's parent gave the field.
        field->m_strErrorName.clear();
    }
    m_mapDeferredJoins.clear();
    if (m_pBCDef) {
        COVSqlField* field = nullptr;
        int position = 0;
        const std::string& base = m_pBCDef->m_tableName;
        for (int more = EnumAllSqlFields(1, 0, field, position); more;
             more = EnumAllSqlFields(0, 0, field, position)) {
            const std::string alias = field->GetTableName();
            COVJoinDef* join = nullptr;
            if (field->IsMultiValued() || field->IsExtensionField() || alias == base) continue;
            if (!field->m_bOutside && !field->HasPickList()) field->m_bReadOnly = 1;
            if (m_pBCDef->GetJoinDef(alias, join) && join->m_bOnDemand) field->m_bInactive = 1;
        }
        for (const auto& join : m_pBCDef->m_joinDefs) {
            if (join->m_bOnDemand) {
                m_mapDeferredJoins[join->m_alias] = join.get();
            } else {
                SetJoinSearchSpec(join.get(), 1);
            }
        }
    }
    m_mapLocateSpec.clear();
    m_mapMvgRecords.clear();
    m_mapActiveMvgs.clear();
    m_mapPutIds.clear();
    m_mapTableUpdate.clear();
    m_pEditRecord = nullptr;
    m_arrCopiedGroupRows.clear();
    m_pRedoRecord = nullptr;
    m_nRedoMode = 0;
    m_nUpdateState = 0;
    m_nWriteState = 0;
    m_nPendingWrite = 0;
    m_nInsertMode = 0;
    m_bExecuted = 0;
    m_bNoQuery = 0;
    m_bForceUpdate = 0;
    m_bForwardOnly = 0;
    m_bMovedForward = 0;
    m_bNoBCDefSortSpec = 0;
    m_bOwnerSearchOff = 0;
    m_bMVGVisibilityOff = 0;
    m_bMaxCursorSizeIgnored = 0;
    m_nFillMode = 1;
    m_nVisibilityMode = 0;
    // Makes the next use build its statement anew; SetSearchSpec also tests this flag before it
    // skips a text equal to the last one.
    m_bCursorInvalid = 1;
    m_strMvgState.clear();
    m_strSqlText.clear();
    if (m_pBindVars) m_pBindVars->Empty();
    m_mapDeleteLinks.clear();
    m_mapRedoTableUpdate.clear();
    m_mapLinkFieldValues.clear();
    m_strDeleteRowId.clear();
    m_strMvgParentValue.clear();
    m_strFromList.clear();
    m_pMVLinkDef = nullptr;
    m_pParentSqlObj = nullptr;
    m_bExecuting = 0;
    m_bWriting = 0;
    m_bNewRecordPending = 0;
    m_bNewRecordWritten = 0;
    m_bInParentFieldValue = 0;
    m_bRebuildQueryFromFields = 0;
    m_nDefaultFetchSize = -1;
    m_nQueryMode = 0;
    ResetLogTableMap();
    // Read while m_pModel is still set, as it is cleared just below. This drops a visibility id
    // that was particular to this use in favour of the session's position.
    m_strMvgVisibilityId = m_pModel ? m_pModel->GetPositionId() : std::string();
    // A pooled object may outlive its session: nothing of the session stays with it. Init binds
    // the next one.
    m_pModel = nullptr;
    m_pDbConn = nullptr;
    m_pSqlLog = nullptr;
    m_pSqlId = nullptr;
    ClearErrorMsg();
    // Must remain the last step. After PoolSqlObj or the delete, no member may be read or written,
    // since another use may already own the object or it may be gone.
    if (COVDataMgrState* state = COVDataMgrState::GetState()) {
        state->PoolSqlObj(this);
    } else {
        delete this;
    }
}

// --- Fields ----------------------------------------------------------------------------------

uint64_t COVFieldIndex::NextStamp() {
    // Shared by all threads and counted up by one, so the first stamp handed out is 1 and no two
    // calls get the same value. Relaxed order is enough because only the number's uniqueness
    // matters, not the order of other memory accesses.
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Keeps three indexes in step: m_mapFields owns the field, while m_mapTableFields (alias, then
// name) and m_fieldsByName hold plain pointers to it. Anything derived from the field set is
// marked stale or cleared at the end, so new code must add fields through here and not by writing
// to one of the maps.
void COVSqlObj::AddSqlField(COVSqlFieldDef* def, int outside, int unavailable) {
    auto field = std::make_unique<COVSqlField>(def, this);
    field->m_bOutside = outside;
    field->m_bUnavailable = unavailable;
    if (def->m_bLinkSpec) m_bHasLinkSpecFields = 1;
    // A field that replaces one of the same name leaves the table maps with it.
    if (auto old = m_mapFields.find(def->m_fieldName); old != m_mapFields.end())
        m_mapTableFields[old->second->GetTableName()].erase(def->m_fieldName);
    m_mapTableFields[def->m_tableName][def->m_fieldName] = field.get();
    auto& held = m_mapFields[def->m_fieldName];
    held = std::move(field);
    // The key passed is the one stored in m_mapFields, which lives as long as the entry does.
    m_fieldsByName.Put(m_mapFields.find(def->m_fieldName)->first, held.get());
    m_bFieldNamesStale = 1;
    m_bFillSlotsStale = 1;
    m_updTexts.clear();
}

// The lookup for callers that require the field: an unknown name gives a null pointer and an error
// naming the field and the component. IsSqlField does the same search without touching the error
// state, for callers that only want to know.
uint16_t COVSqlObj::GetSqlField(std::string_view name, COVSqlField*& field) {
    field = m_fieldsByName.Find(name);
    if (!field) return Fail(kMsgNotBCField, {std::string(name), GetBusCompName()});
    return 0;
}

uint16_t COVSqlObj::GetSqlField(uint16_t nameId, COVSqlField*& field) { return GetSqlField(GetLocalString(nameId), field); }

int COVSqlObj::IsSqlField(std::string_view name, COVSqlField*& field) const {
    field = m_fieldsByName.Find(name);
    return field ? 1 : 0;
}

// The order is the definition's, not the alphabetical order of the map. A name without a field
// here leaves a null entry, which EnumAllSqlFields steps over. The list is rebuilt only after
// AddSqlField marks it stale, so names that another object adds to the shared definition do not
// appear until then. The returned reference shows the new contents after such a rebuild.
const std::vector<COVSqlField*>& COVSqlObj::SqlFieldsInOrder() {
    if (m_bFieldNamesStale) {
        if (m_pBCDef) {
            m_arrFieldNames = FieldNamesOf(*m_pBCDef);
            m_bFieldNamesStale = 0;
        }
        // Each name's field looked up once: fields change only with the names made stale.
        m_arrFieldsInOrder.clear();
        for (const std::string& name : m_arrFieldNames) {
            auto it = m_mapFields.find(name);
            m_arrFieldsInOrder.push_back(it == m_mapFields.end() ? nullptr : it->second.get());
        }
    }
    return m_arrFieldsInOrder;
}

// A resumable walk: position is the index of the field last returned, and the caller passes it
// back unchanged with restart 0. With entries A, null, C and nothing filtered, the calls return A
// at position 0, then C at position 2, then 0 with a null field. Nothing is kept in the object, so
// walks may be nested as long as each has its own position.
int COVSqlObj::EnumAllSqlFields(int restart, int filter, COVSqlField*& field, int& position) {
    const std::vector<COVSqlField*>& fields = SqlFieldsInOrder();
    if (restart) position = -1;
    while (++position < static_cast<int>(fields.size())) {
        COVSqlField* f = fields[static_cast<size_t>(position)];
        if (!f || dmsqlobj::SkipsField(*this, *f, filter)) continue;
        field = f;
        return 1;
    }
    field = nullptr;
    return 0;
}

int COVSqlObj::EnumTableSqlFields(int restart, const std::string& alias, COVSqlField*& field, std::string& position) {
    field = nullptr;
    auto table = m_mapTableFields.find(alias);
    if (table == m_mapTableFields.end()) return 0;
    // The walk continues after the last name and not from an iterator, so fields may be added or
    // removed between calls. Names come in the table map's order, not the definition's.
    auto it = restart ? table->second.begin() : table->second.upper_bound(position);
    if (it == table->second.end()) return 0;
    position = it->first;
    field = it->second;
    return 1;
}

// A non-zero type in the definition wins; zero means the definition leaves the choice to the SQL
// style.
uint16_t COVSqlObj::GetExtensionType() const {
    if (m_pBCDef && m_pBCDef->m_extensionType) return m_pBCDef->m_extensionType;
    return GetStyle().m_nDefaultExtensionType;
}

// With referenced 0 the field is to be selected: it becomes active and the cursor is invalidated.
// With referenced 1 it is only marked as used by a condition, and its inactive flag is left alone.
// Both then do the same, with the same mode, for what the field depends on: its table, link fields
// and sources. Unknown or unavailable names return 0 without an error, so a caller that needs the
// field must check with GetSqlField.
uint16_t COVSqlObj::ActivateField(const std::string& name, int referenced, int noSurrogate) {
    COVSqlField* field = nullptr;
    if (!IsSqlField(name, field) || field->m_bUnavailable) return 0;
    const int extensionRead = field->IsExtensionField() && GetExtensionType() != 1;
    // Done before the test for an already active field, so the companion is activated in either
    // case. A condition uses the companion with the join suffix, a selected value the one with the
    // calculation suffix.
    if (field->IsTransCodeField()) {
        const std::string companion = name + (referenced ? kTransValJoinSuffix : kTransValCalcSuffix);
        if (uint16_t status = ActivateField(companion, referenced, noSurrogate)) return status;
    }
    // An active field has normally had its dependencies activated, so the walk ends here, which
    // also stops the recursion in select mode. Two cases go further: a multi-valued field used in
    // a condition still needs its surrogate referenced, and an extension field of a type other
    // than 1 runs through all the steps below again.
    if (!field->m_bInactive) {
        if (referenced && !noSurrogate && field->IsMultiValued() && field->HasSurrogateField()) {
            if (uint16_t status = ActivateField(field->GetSurrogateName(), 1, 0)) return status;
        }
        if (!extensionRead) return 0;
    }
    if (referenced) {
        field->m_bReferenced = 1;
    } else {
        InvalidateSqlCursor();
        field->m_bInactive = 0;
    }
    if (field->IsMultiValued()) {
        COVMVLinkDef* link = nullptr;
        if (!m_pBCDef->GetMVLinkDef(field->GetTableName(), link))
            return Fail(kMsgNoMVLink, {field->GetTableName(), GetBusCompName()});
        // The group's child rows are found through the link's source field, and the primary
        // through its id field, so both must be available in the parent's row. A link without a
        // primary has an empty name there, which is passed over.
        for (const std::string* needed : {&link->m_sourceField, &link->m_primaryIdField}) {
            if (needed->empty()) continue;
            if (uint16_t status = ActivateField(*needed, referenced, 0)) return status;
        }
        if (field->HasSurrogateField()) {
            if (uint16_t status = ActivateField(field->GetSurrogateName(), referenced, 0)) return status;
            if (uint16_t status = ActivateField(field->GetTableName() + ".Id", referenced, 0)) return status;
        }
        // For a multi-valued field the table name is the link's name and the column name is a
        // field of the child object. The child's field is activated for selection even when the
        // parent's is only referenced. If the child does not exist yet, ActivateNeededFields makes
        // up for it when the child activates its own fields.
        if (auto child = m_mapMvgSqlObjs.find(field->GetTableName()); child != m_mapMvgSqlObjs.end() && child->second) {
            if (uint16_t status = child->second->ActivateField(field->GetColName(), 0, 0)) {
                SetErrorMsg(status, nullptr, child->second);
                return status;
            }
        }
    } else if (!(field->IsExtensionField() && GetExtensionType() == 2 && !referenced)) {
        // A selected extension field of type 2 brings in no table here; ResetFieldIndexes likewise
        // gives it no column in the main statement. When a condition refers to it, its table is
        // needed after all.
        if (uint16_t status = ActivateTable(field->GetTableName(), referenced)) return status;
    }
    std::string depName;
    COVSqlField* dep = nullptr;
    // The names are collected before the first activation, so the recursion cannot disturb the
    // enumeration of this field's dependencies.
    std::vector<std::string> deps;
    for (int more = field->EnumBackwardDeps(1, depName, dep); more; more = field->EnumBackwardDeps(0, depName, dep))
        deps.push_back(dep->GetFieldName());
    for (const std::string& d : deps) {
        if (uint16_t status = ActivateField(d, referenced, 0)) return status;
    }
    if (field->IsExtensionField()) {
        COVSqlField* sibling = nullptr;
        std::string position;
        for (int more = EnumTableSqlFields(1, field->GetTableName(), sibling, position); more;
             more = EnumTableSqlFields(0, field->GetTableName(), sibling, position))
            if (sibling->IsSystemField()) sibling->m_bInactive = 0;
    }
    ClearErrorMsg();
    return 0;
}

// An alias without a join, such as the base table's, needs nothing beyond the invalidated cursor.
uint16_t COVSqlObj::ActivateTable(const std::string& alias, int referenced) {
    if (!referenced) InvalidateSqlCursor();
    COVJoinDef* join = nullptr;
    if (!m_pBCDef || !m_pBCDef->GetJoinDef(alias, join)) return 0;
    auto activateJoin = [&](COVJoinDef* j) -> uint16_t {
        // The erase is both the test and the mark. A join that is not deferred has been applied
        // already and returns 0; one that is deferred leaves the map before its source fields are
        // activated, so a source field that leads back to the same join does not start it a second
        // time.
        if (!m_mapDeferredJoins.erase(j->m_alias)) return 0;
        for (const std::string& source : j->m_sourceFields)
            if (uint16_t status = ActivateField(source, referenced, 0)) return status;
        return SetJoinSearchSpec(j, 1);
    };
    if (uint16_t status = activateJoin(join)) return status;
    // A join may be one half of a pair, and then the other half has to be present too. The id
    // fields of the pair are always selected, even when the table is only referenced, and they are
    // activated before the second join is applied.
    if (COVJoinDef* pair = join->m_pPairJoinDef) {
        if (uint16_t status = ActivateField(pair->m_idFieldName, 0, 0)) return status;
        if (pair->m_pPairJoinDef) {
            if (uint16_t status = ActivateField(pair->m_pPairJoinDef->m_idFieldName, 0, 0)) return status;
        }
        if (!referenced) {
            COVSqlField* field = nullptr;
            std::string position;
            for (int more = EnumTableSqlFields(1, pair->m_alias, field, position); more;
                 more = EnumTableSqlFields(0, pair->m_alias, field, position))
                if (field->IsSystemField()) field->m_bInactive = 0;
        }
        if (uint16_t status = activateJoin(pair)) return status;
    }
    return 0;
}

uint16_t COVSqlObj::ActivateSearchFields() {
    // Walks a copied list because activating fields can apply deferred joins, and each of those
    // adds its own named search to the map. Such late searches are not in the list and need not
    // be: SetJoinSearchSpec activates their fields itself.
    for (COVQuery* query : ActiveNamedSearches()) {
        if (uint16_t status = query->ActivateFields()) {
            SetErrorMsg(status, nullptr, query);
            return status;
        }
    }
    // In mode 1 the query is put together from the fields' specifications, in mode 2 it was parsed
    // from one text. In mode 0 there is no user search and m_query has nothing to activate.
    if (m_nQueryMode == 1 || m_nQueryMode == 2) {
        if (uint16_t status = m_query.ActivateFields()) {
            SetErrorMsg(status, nullptr, &m_query);
            return status;
        }
    }
    // When the style selects its sort columns the sort fields must be active, hence 0; otherwise
    // being referenced is enough. An entry that has no field attached yet is activated by its
    // stored name.
    const int referenced = GetStyle().m_bSelectSortColumns ? 0 : 1;
    std::vector<std::string> sortNames;
    COVSortField* entry = nullptr;
    for (int more = m_pSortSpec->EnumSortFields(1, entry); more; more = m_pSortSpec->EnumSortFields(0, entry))
        sortNames.push_back(entry->m_pField ? entry->m_pField->GetFieldName() : entry->m_strFieldName);
    for (const std::string& sortName : sortNames)
        if (uint16_t status = ActivateField(sortName, referenced, 0)) return status;
    COVLinkDef* link = nullptr;
    // Without an intersection table the link condition tests a field of this component directly,
    // so that field must be referenced. With one, the condition does not rest on the destination
    // field and nothing more is needed.
    if (GetCurLinkDef(link) && link->m_interTable.empty() && !link->m_destField.empty())
        return ActivateField(link->m_destField, 1, 0);
    return 0;
}

// Collects the fields that must be selected whatever the user asked for: those that constrain a
// pick list, those the definition forces active, the owner field, and the keys of the multi-value
// links. The names are gathered first and activated only after the walks are done. Names that are
// unknown or unavailable drop out in ActivateField.
void COVSqlObj::ActivateNeededFields() {
    if (!m_pBCDef) return;
    COVSqlField* field = nullptr;
    int position = 0;
    std::vector<std::string> needed;
    for (int more = EnumAllSqlFields(1, 0, field, position); more; more = EnumAllSqlFields(0, 0, field, position)) {
        COVPickMapDef* map = nullptr;
        int index = 0;
        for (int m = field->GetDef()->EnumPickMapDefs(1, map, index); m; m = field->GetDef()->EnumPickMapDefs(0, map, index))
            if (map && map->m_constrain && !map->m_field.empty()) needed.push_back(map->m_field);
        if (field->GetDef()->m_bForceActive) needed.push_back(field->GetFieldName());
    }
    if (!m_pBCDef->m_ownerField.empty()) needed.push_back(m_pBCDef->m_ownerField);
    for (const auto& [name, link] : m_pBCDef->m_mvLinkDefs) {
        needed.push_back(link->m_sourceField);
        // The primary's id is read with the parent's row when it is a column of the base table.
        COVSqlField* primaryId = nullptr;
        if (!link->m_primaryIdField.empty() && IsSqlField(link->m_primaryIdField, primaryId) &&
            primaryId->GetTableName() == GetBaseTable())
            needed.push_back(link->m_primaryIdField);
    }
    for (const std::string& name : needed) ActivateField(name, 0, 0);
    // A group's child selects the destination fields of the parent's activated multi-value
    // fields, and names them as the parent does in its messages.
    if (m_pMVLinkDef && m_pParentSqlObj) {
        std::string destination;
        std::string parentName;
        COVMVLinkDef::FieldPosition pos;
        for (int more = m_pMVLinkDef->EnumParentFieldNames(1, destination, parentName, pos); more;
             more = m_pMVLinkDef->EnumParentFieldNames(0, destination, parentName, pos)) {
            COVSqlField* parentField = nullptr;
            COVSqlField* childField = nullptr;
            // A destination field is selected only if its parent field is active, so the child
            // reads no columns that the parent does not show.
            if (!m_pParentSqlObj->IsSqlField(parentName, parentField) || parentField->IsInactive(4)) continue;
            if (!IsSqlField(destination, childField)) continue;
            ActivateField(destination, 0, 0);
            childField->SetErrorName(parentField->GetErrorName());
        }
    }
}

// With keepNeeded 0, a definition whose fields are all active is left as it is; for others the
// needed fields are activated again at the end. With a non-zero value, fields are switched off
// even for such a definition and nothing is activated again, so the caller has to activate what it
// wants.
void COVSqlObj::DeactivateFields(int keepNeeded) {
    if (m_pBCDef && m_pBCDef->m_bAllFieldsActive && !keepNeeded) return;
    // The fields of the executed query, which CheckActivation compares with the next activation.
    m_arrLastActiveFields.clear();
    // Must be recorded before the flags are changed below. If no query has been executed the list
    // stays empty. Multi-valued fields are left out.
    if (m_bExecuted) {
        COVSqlField* active = nullptr;
        int position = 0;
        for (int more = EnumAllSqlFields(1, 0, active, position); more; more = EnumAllSqlFields(0, 0, active, position))
            if (!active->IsMultiValued() && !active->IsInactive(4)) m_arrLastActiveFields.push_back(active);
    }
    for (auto& [name, field] : m_mapFields) {
        // System fields of tables that no join brings stay selected (the base table's).
        COVJoinDef* join = nullptr;
        if (field->IsSystemField() && !(m_pBCDef && m_pBCDef->GetJoinDef(field->GetTableName(), join))) continue;
        field->m_bInactive = 1;
    }
    // All joins are deferred here, on demand or not, and passing 0 removes their named searches. A
    // join comes back only when ActivateTable is reached from one of its fields, so the next
    // statement contains just the tables it uses.
    if (m_pBCDef) {
        for (const auto& join : m_pBCDef->m_joinDefs) {
            m_mapDeferredJoins[join->m_alias] = join.get();
            SetJoinSearchSpec(join.get(), 0);
        }
    }
    InvalidateSqlCursor();
    if (!keepNeeded) ActivateNeededFields();
}

void COVSqlObj::ResetFieldIndexes() {
    m_bFillSlotsStale = 1;
    int16_t slot = 0;
    int16_t column = 0;
    const int separateExtension = GetExtensionType() == 2;
    COVSqlField* field = nullptr;
    int position = 0;
    for (int more = EnumAllSqlFields(1, 0, field, position); more; more = EnumAllSqlFields(0, 0, field, position)) {
        if (field->IsInactive(3)) {
            field->m_nSlot = -1;
            field->m_nColumn = -1;
            continue;
        }
        field->m_nSlot = slot++;
        const bool selected = !field->IsMultiValued() && !field->IsCalculated() && !field->IsTransCodeField() &&
                              !field->IsInactive(4) && !(field->IsExtensionField() && separateExtension) &&
                              !IsTableJoinSkipped(field->GetTableName());
        field->m_nColumn = selected ? column++ : -1;
    }
}

// --- Search specification and named searches ------------------------------------------------

void COVSqlObj::SetQueryMode(uint16_t mode) {
    // Setting the same mode again does nothing, which lets several field specifications be given
    // one after another in mode 1. A real change of mode discards the specifications of all
    // fields, so a search by text and a search by fields never mix.
    if (mode == m_nQueryMode) return;
    m_bRebuildQueryFromFields = 1;
    m_nQueryMode = mode;
    ClearSearchSpecs();
    InvalidateSqlCursor();
}

// Takes the whole condition as one text. The text counts as unchanged only while the cursor is
// still valid; after an invalidation it is parsed again even if equal. A text that fails to parse,
// or that gives a value and not a condition, puts the mode back to 0, so the query is no longer
// applied.
uint16_t COVSqlObj::SetSearchSpec(const std::string& text) {
    SetQueryMode(2);
    if (!m_bCursorInvalid && text == m_strSearchSpec) return 0;
    if (text.empty()) {
        m_query.Empty();
    } else {
        if (uint16_t status = m_query.Parse(text)) {
            m_nQueryMode = 0;
            SetErrorMsg(status, nullptr, &m_query);
            return status;
        }
        if (m_query.IsExprOnly()) {
            m_query.Empty();
            m_nQueryMode = 0;
            return Fail(OVMSG_SQLOBJ_NOT_CONDITION);
        }
    }
    m_strSearchSpec = text;
    InvalidateSqlCursor();
    ClearErrorMsg();
    return 0;
}

// Sets the condition of one field. The checks for an unknown field, an unsearchable note and a
// value that cannot be written as a constant all come before the change of mode, so a refused call
// leaves the earlier search intact. With asLiteral, FieldDataToSearch rewrites value in place, so
// the data is searched for as it is and not read as search syntax.
uint16_t COVSqlObj::SetSearchSpec(const std::string& fieldName, const std::string& text, int asLiteral, int exprForm) {
    COVSqlField* field = nullptr;
    if (uint16_t status = GetSqlField(fieldName, field)) return status;
    if (!text.empty() && field->GetDataType() == DTYPE_NOTE && !GetStyle().m_bNoteSearch)
        return Fail(OVMSG_SQLOBJ_NOTE_SEARCH, {field->GetErrorName()});
    std::string value = text;
    if (asLiteral && !value.empty() && !FieldDataToSearch(value)) return Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE);
    SetQueryMode(1);
    // The field invalidates the cursor when its specification changes.
    field->SetSearchSpec(value, exprForm);
    ClearErrorMsg();
    return 0;
}

// In mode 1 the query may lag behind the fields' specifications, so it is brought up to date
// before its text is read.
uint16_t COVSqlObj::GetSearchSpec(std::string& text) {
    text.clear();
    if (uint16_t status = MakeQueryObjValid()) return status;
    if (uint16_t status = m_query.GetQueryText(text)) {
        SetErrorMsg(status, nullptr, &m_query);
        return status;
    }
    return 0;
}

void COVSqlObj::ClearSearchSpecs() {
    for (auto& [name, field] : m_mapFields) field->SetSearchSpec("", 0);
}

// Rebuilds m_query from the fields, and only in mode 1; in the other modes the query does not come
// from the fields and just the flags are cleared. When a field's specification is refused the
// flags stay set, so the next call tries again and does not use a half-built query.
uint16_t COVSqlObj::MakeQueryObjValid() {
    if ((m_bRebuildQueryFromFields || m_bFieldSpecsChanged) && m_nQueryMode == 1) {
        m_query.Empty();
        COVSqlField* field = nullptr;
        int position = 0;
        for (int more = EnumAllSqlFields(1, 0, field, position); more; more = EnumAllSqlFields(0, 0, field, position)) {
            if (uint16_t status = m_query.AddSearchSpec(field)) {
                SetErrorMsg(status, nullptr, &m_query);
                return status;
            }
        }
    }
    m_bRebuildQueryFromFields = 0;
    m_bFieldSpecsChanged = 0;
    return 0;
}

// Only a search given as text can be too general to show field by field, so only mode 2 has to ask
// the query.
int COVSqlObj::IsQBEAvailable() { return m_nQueryMode == 2 ? m_query.CanBeQBE() : 1; }

std::map<std::string, COVSqlObj::NamedSearch>::iterator COVSqlObj::FindNamedSearch(const std::string& name) {
    return m_mapNamedSearches.find(name);
}

// An empty text removes the search; removing one that does not exist leaves the cursor valid. The
// system flag is stored only when the entry is created, so a later call with another value does
// not change it. A parse error is reported as one message carrying the text and the search's name,
// with the query's own error attached.
uint16_t COVSqlObj::SetNamedSearch(const std::string& name, const std::string& text, int system) {
    auto it = FindNamedSearch(name);
    if (it == m_mapNamedSearches.end()) {
        if (text.empty()) return 0;
        it = m_mapNamedSearches.emplace(name, NamedSearch{NewQuery(), system}).first;
    }
    if (text.empty()) {
        m_mapNamedSearches.erase(it);
    } else if (it->second.query->Parse(text)) {
        SetErrorMsg(OVMSG_SQLOBJ_NAMED_SEARCH, {text, name}, it->second.query.get());
        return OVMSG_SQLOBJ_NAMED_SEARCH;
    }
    InvalidateSqlCursor();
    ClearErrorMsg();
    return 0;
}

void COVSqlObj::GetNamedSearch(const std::string& name, std::string& text) {
    text.clear();
    auto it = FindNamedSearch(name);
    if (it != m_mapNamedSearches.end()) it->second.query->GetQueryText(text);
}

// The query still belongs to the map: the pointer is good only until the search is removed by an
// empty text or by Release.
int COVSqlObj::GetNamedSearch(const std::string& name, COVQuery*& query) {
    auto it = FindNamedSearch(name);
    query = it == m_mapNamedSearches.end() ? nullptr : it->second.query.get();
    return query ? 1 : 0;
}

// A filtered search is one left out of the statement though it remains in the map. The owner and
// position searches apply only while the visibility rule is in force and the owner search is not
// switched off; the sort search needs a visibility id. Other searches always apply.
int COVSqlObj::IsNamedSearchFiltered(const std::string& name) {
    if (name == GetLocalString(OVSTR_SQLOBJ_OWNER_SEARCH) || name == GetLocalString(OVSTR_SQLOBJ_POSITION_SEARCH))
        return !UseVisibilityRule() || m_bOwnerSearchOff;
    if (name == GetLocalString(OVSTR_SQLOBJ_SORT_SEARCH)) return m_strMvgVisibilityId.empty() ? 1 : 0;
    return 0;
}

int COVSqlObj::EnumNamedSearches(int restart, std::string& name, COVQuery*& query, std::string& position,
                                 int activeOnly) {
    // Resumes after the last name returned, so the search just visited may be removed before the
    // next call. With activeOnly set, filtered searches are skipped without ending the walk.
    auto it = restart ? m_mapNamedSearches.begin() : m_mapNamedSearches.upper_bound(position);
    for (; it != m_mapNamedSearches.end(); ++it) {
        if (activeOnly && IsNamedSearchFiltered(it->first)) continue;
        position = name = it->first;
        query = it->second.query.get();
        return 1;
    }
    name.clear();
    query = nullptr;
    return 0;
}

std::vector<COVQuery*> COVSqlObj::ActiveNamedSearches() {
    std::vector<COVQuery*> searches;
    std::string name;
    std::string position;
    COVQuery* query = nullptr;
    for (int more = EnumNamedSearches(1, name, query, position, 1); more;
         more = EnumNamedSearches(0, name, query, position, 1))
        searches.push_back(query);
    return searches;
}

// A join's condition lives among the named searches under a prefix plus the alias, so each alias
// has at most one. Switching it on also activates the fields it uses, which can lead through
// ActivateTable to further joins; switching it off passes an empty text, which removes the search.
uint16_t COVSqlObj::SetJoinSearchSpec(COVJoinDef* join, int on) {
    if (!join || join->m_searchSpec.empty()) return 0;
    const std::string name = kJoinSearchPrefix + join->m_alias;
    if (uint16_t status = SetNamedSearch(name, on ? join->m_searchSpec : std::string(), 1)) return status;
    COVQuery* query = nullptr;
    if (on && GetNamedSearch(name, query)) {
        if (uint16_t status = query->ActivateFields()) {
            SetErrorMsg(status, nullptr, query);
            return status;
        }
    }
    return 0;
}

uint16_t COVSqlObj::CheckPositionSearch() {
    if (!m_pBCDef || m_pBCDef->m_positionField.empty() || m_bOwnerSearchOff || !UseVisibilityRule()) return 0;
    // The session's position; a multi-value-group child restricted by its own visibility id
    // keeps that one.
    const std::string& positionId =
        m_pModel && m_strMvgVisibilityId.empty() ? m_pModel->GetPositionId() : m_strMvgVisibilityId;
    // m_strVisibilityKey holds the position for which the search was last written, so the text is
    // parsed again only when the position changes. Release keeps both the key and the position
    // search, and code that drops one of them must drop the other.
    if (m_strVisibilityKey == positionId) return 0;
    COVSqlField* field = nullptr;
    if (uint16_t status = GetSqlField(m_pBCDef->m_positionField, field)) return status;
    // The id becomes a constant of the search language and from there a bind variable.
    std::string id = positionId;
    if (!FieldDataToSearch(id)) return Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE);
    m_strVisibilityKey = positionId;
    std::string text = SearchFieldRef(m_pBCDef->m_positionField) + " = " + id;
    // A multi-valued position field holds one value per child row, so the condition becomes a test
    // for at least one row with this position. For a single-valued field the plain comparison is
    // enough.
    if (field->IsMultiValued()) text = "EXISTS (" + text + ")";
    return SetNamedSearch(OVSTR_SQLOBJ_POSITION_SEARCH, text, 1);
}

// --- COVQueryFieldResolver --------------------------------------------------------------------

COVQueryField* COVSqlObj::FindField(const std::string& name) {
    // An unknown name gives a null pointer and sets no error here; the query that asked decides
    // what to report.
    COVSqlField* field = nullptr;
    return IsSqlField(name, field) ? field : nullptr;
}

std::string COVSqlObj::GetBusCompName() const { return m_pBCDef ? m_pBCDef->m_name : std::string(); }

// The resolver's form of ActivateField: forQuery is passed on as referenced, and the unnamed
// argument is ignored. An error is copied to the object the query supplies, because that is where
// its caller looks.
uint16_t COVSqlObj::ActivateField(const std::string& name, int forQuery, int, COVObjectBase& errors) {
    if (uint16_t status = ActivateField(name, forQuery, 0)) {
        errors.SetErrorMsg(status, nullptr, this);
        return status;
    }
    return 0;
}

// --- Link -------------------------------------------------------------------------------------

int COVSqlObj::GetCurLinkDef(COVLinkDef*& link) {
    link = nullptr;
    if (m_strLinkName.empty() || !m_pBCDef) return 0;
    // GetLinkDef returns a status, so non-zero means failure, the reverse of GetJoinDef and
    // GetMVLinkDef, where non-zero means found.
    if (m_pBCDef->GetLinkDef(m_strLinkName, link)) link = nullptr;
    return link ? 1 : 0;
}

uint16_t COVSqlObj::SetLinkFldVals(const std::map<std::string, std::string>* values) {
    if (values) {
        m_mapLinkFieldValues = *values;
    } else {
        m_mapLinkFieldValues.clear();
    }
    return 0;
}

void COVSqlObj::GetLinkSpec(std::string& linkName, std::string& parentValue,
                            std::map<std::string, std::string>& values) const {
    linkName = m_strLinkName;
    parentValue = m_strLinkValue;
    values = m_mapLinkFieldValues;
}

// Works in two ways. Another link name changes the structure: the old link is cleared, fields are
// made available and the link's search is set. The same name only replaces the parent's value, and
// the statement can be kept, which makes moving from one parent row to the next cheap. An empty
// name ends the link.
uint16_t COVSqlObj::SetLinkSpec(const std::string& linkName, const std::string& parentValue,
                                const std::map<std::string, std::string>* fieldValues, int visibilityMode) {
    COVSqlField* linkField = nullptr;
    if (linkName != m_strLinkName) {
        if (!m_strLinkName.empty()) ClearLinkSpec();
        InvalidateSqlCursor();
        if (!linkName.empty()) {
            COVLinkDef* link = nullptr;
            if (uint16_t status = m_pBCDef->GetLinkDef(linkName, link)) {
                SetErrorMsg(status, nullptr, m_pBCDef);
                return status;
            }
            // Must precede the loop below: the fields it adds start as unavailable, and it is the
            // loop that opens those of this link.
            if (uint16_t status = CheckLinkSystemFields(link)) return status;
            for (auto& [name, field] : m_mapFields) {
                if (!field->m_bOutside) continue;
                const std::string table = field->GetTableName();
                COVJoinDef* join = nullptr;
                // Through an intersection table, the fields of that table become available, unless
                // they belong to another link, and so do those of joins that start from it.
                // Without one, only the link's destination field is opened.
                if (!link->m_interTable.empty()) {
                    const std::string& owner = field->GetDef()->m_linkName;
                    if (table == link->m_interTable && (owner.empty() || owner == linkName)) {
                        field->m_bUnavailable = 0;
                    } else if (m_pBCDef->GetJoinDef(table, join) && join->IsInterOnly() &&
                               join->GetInterTableName() == link->m_interTable) {
                        field->m_bUnavailable = 0;
                    }
                } else if (name == link->m_destField) {
                    field->m_bUnavailable = 0;
                }
            }
            if (uint16_t status = SetNamedSearch(kLinkSearchName, link->m_searchSpec, 1)) return status;
            for (auto& [name, search] : m_mapNamedSearches) search.query->Invalidate();
            // The name is stored only after the steps that can fail. After an early return
            // m_strLinkName is empty, so the next call with the same name goes through the full
            // set-up again.
            m_strLinkName = linkName;
            ResetLogTableMap();
        }
    } else if (!m_strLinkName.empty()) {
        if (m_bCachedUpdates) {
            InvalidateSqlCursor();
        } else if (m_pBindVars && m_pBindVars->GetNumBindVars() > 0) {
            // The field is read before its bind variable is removed, because it is needed below to
            // bind the new value in the same way.
            linkField = m_pBindVars->GetBindVar(m_pBindVars->GetNumBindVars() - 1)->m_pField;
            m_pBindVars->RemoveBindVar(m_pBindVars->GetNumBindVars() - 1);
        }
    }
    m_nVisibilityMode = visibilityMode;
    m_strLinkValue = parentValue;
    SetLinkFldVals(fieldValues);
    // The link condition is the statement's last: a new parent value is its last bind value,
    // bound by the link's field as the statement bound the first. A statement still to be
    // built checks the value itself.
    if (!m_bCachedUpdates && m_pBindVars && !m_strLinkName.empty()) {
        // With three bind values, the last, at index 2, is the link's and was removed above. Two
        // remain, so the marker is made for 2 + 1 = 3 and the new parent value takes the third
        // place again. Any condition added after the link's in the statement would break this.
        const std::string marker = BindVarString(m_pBindVars->GetNumBindVars() + 1);
        if (uint16_t status = AddBindVarValue(parentValue, m_pBindVars, linkField, marker, m_bCursorInvalid)) {
            // The statement lacks its last value: the next Execute builds it and refuses the same.
            InvalidateSqlCursor();
            return status;
        }
    }
    ClearErrorMsg();
    return 0;
}

// Adds the fields that give access to the intersection table's own columns, named after the link:
// for a link L these are "L.Id", "L.Created" and so on. The presence of "L.Id" shows that an
// earlier call has done the work. A link without an intersection table has none of them.
uint16_t COVSqlObj::CheckLinkSystemFields(COVLinkDef* link) {
    COVSqlField* known = nullptr;
    if (!link || link->m_interTable.empty() || !m_pBCDef || IsSqlField(link->m_name + ".Id", known)) return 0;
    CStringArray suffixes = {"Id",         "Mod Id",  "Created By",  "Updated By",
                             "Created",    "Updated", "Conflict Id", link->m_interParentCol,
                             link->m_interChildCol, "Child Id", "Parent Id"};
    // The copies the intersection table keeps of base-table columns.
    COVTableDef* inter = nullptr;
    COVDefStore* store = m_pBCDef->m_pDefStore;
    if (!store && COVDataMgrState::GetState()) store = COVDataMgrState::GetState()->GetDefStore();
    if (store) store->GetTableDef(link->m_interTable, inter);
    if (inter) {
        // Only single-valued columns of the base table are asked about, and HasDenormCol supplies
        // the name of the copy. If the table definition cannot be found, the link simply gets no
        // such fields.
        for (const std::string& name : FieldNamesOf(*m_pBCDef)) {
            COVSqlFieldDef* def = nullptr;
            std::string copy;
            if (m_pBCDef->GetSqlFieldDef(name, def) && def->m_tableName == m_pBCDef->m_tableName &&
                !def->m_bMultiValued && inter->HasDenormCol(def->m_colName, m_pBCDef->m_tableName, copy))
                suffixes.push_back(copy);
        }
    }
    for (const std::string& suffix : suffixes) {
        const std::string name = link->m_name + "." + suffix;
        // Also catches a suffix that occurs twice in the list, for example when a copied column is
        // already named as a link column: the second one finds the field the first has added.
        if (IsSqlField(name, known)) continue;
        COVSqlFieldDef* def = nullptr;
        if (uint16_t status = m_pBCDef->ValidateSqlFieldDef(name, def)) {
            SetErrorMsg(status, nullptr, m_pBCDef);
            return status;
        }
        // Added as outside and unavailable, so the fields count only while a link opens them.
        AddSqlField(def, 1, 1);
    }
    return 0;
}

// Call it only while a link is set, as SetLinkSpec and Release do: the last bind value is removed
// on the assumption that it is the link's, and without a link it would belong to another
// condition.
void COVSqlObj::ClearLinkSpec() {
    m_strLinkValue.clear();
    m_strLinkSql.clear();
    for (auto& [name, field] : m_mapFields)
        if (field->m_bOutside) field->m_bUnavailable = 1;
    m_strLinkName.clear();
    // The link's own search goes with it.
    SetNamedSearch(kLinkSearchName, "", 1);
    if (m_pBindVars && m_pBindVars->GetNumBindVars() > 0) m_pBindVars->RemoveBindVar(m_pBindVars->GetNumBindVars() - 1);
    ResetLogTableMap();
}

// Decides whether the owner and position searches restrict this object. A multi-value child
// follows its definition's m_bChildVisibility, and an object without a link always applies the
// rule. With a link, the link decides: value 0 applies it, 2 only in visibility mode 0, 3 only in
// mode 1, any other value never. A link with value 2 opened in mode 1 is therefore not restricted.
int COVSqlObj::UseVisibilityRule() {
    if (m_bMVGVisibilityOff) return 0;
    if (m_pMVLinkDef && !(m_pBCDef && m_pBCDef->m_bChildVisibility)) return 0;
    COVLinkDef* link = nullptr;
    if (!GetCurLinkDef(link)) return 1;
    switch (link->m_visRuleApplied) {
        case 0: return 1;
        case 2: return m_nVisibilityMode == 0 ? 1 : 0;
        case 3: return m_nVisibilityMode == 1 ? 1 : 0;
        default: return 0;
    }
}

// A null link together with status 0 means that no visibility link applies. Only a definition that
// names a link which does not exist is an error.
uint16_t COVSqlObj::GetMvgVisMVLinkDef(COVMVLinkDef*& link) {
    link = nullptr;
    if (!m_pBCDef || m_pBCDef->m_visMVLink.empty() || m_strMvgVisibilityId.empty() || !UseVisibilityRule()) return 0;
    if (!m_pBCDef->GetMVLinkDef(m_pBCDef->m_visMVLink, link)) return Fail(kMsgNoMVLink, {m_pBCDef->m_visMVLink, GetBusCompName()});
    return 0;
}

// --- Associations ----------------------------------------------------------------------------

uint16_t COVSqlObj::AddAssocFields(COVRecord* newRecord, COVSqlObj* candidates, COVRecord* candidateRecord, int strict) {
    // Copies the values of the candidate's row into a new record, matching fields by name. Missing
    // arguments mean nothing to copy and are not an error.
    if (!newRecord || !candidates || !candidateRecord) return 0;
    const std::string& base = GetBaseTable();
    const bool otherBase = candidates->GetBaseTable() != base;
    COVSqlField* field = nullptr;
    int position = 0;
    constexpr int kFilter = kSkipInactive | kSkipCalculated | kSkipTransCode;
    for (int more = EnumAllSqlFields(1, kFilter, field, position); more;
         more = EnumAllSqlFields(0, kFilter, field, position)) {
        if (field->m_bOutside) continue;
        // With different base tables the candidate's row id and other system values identify a row
        // of another table, so they must not end up in the new record.
        if (otherBase && field->IsSystemField() && field->GetTableName() == base) continue;
        COVSqlField* source = nullptr;
        // A field the candidates lack is an error only when strict is set; otherwise it keeps
        // whatever the new record holds.
        if (!candidates->IsSqlField(field->GetFieldName(), source)) {
            if (strict) return Fail(kMsgNotBCField, {field->GetFieldName(), candidates->GetBusCompName()});
            continue;
        }
        if (source->IsInactive(2)) continue;
        // A multi-valued value makes sense only if the new record can hold the link's keys, so it
        // is skipped when the source field or the primary id field is missing or outside.
        if (field->IsMultiValued()) {
            COVMVLinkDef* link = nullptr;
            if (!m_pBCDef->GetMVLinkDef(field->GetTableName(), link)) continue;
            COVSqlField* needed = nullptr;
            if (!IsSqlField(link->m_sourceField, needed) || needed->m_bOutside) continue;
            if (!link->m_primaryIdField.empty() && (!IsSqlField(link->m_primaryIdField, needed) || needed->m_bOutside))
                continue;
        }
        const std::string* value = nullptr;
        // Slots are numbered for each object separately, so the value is read at the source's slot
        // and written at this field's. It is stored both as the record's data and as new data.
        candidateRecord->GetFieldData(source->m_nSlot, value);
        newRecord->SetFieldData(field->m_nSlot, value);
        newRecord->SetNewFieldData(field->m_nSlot, value);
        COVSqlField* surrogate = nullptr;
        // GetSurrogateField returns a status, so zero is success. The surrogate takes the
        // candidate's own surrogate value if that field is active there, and otherwise the same
        // value as the field itself.
        if (field->HasSurrogateField() && !field->GetSurrogateField(surrogate) && surrogate &&
            !surrogate->IsInactive(2)) {
            COVSqlField* sourceSurrogate = nullptr;
            const std::string* surrogateValue = value;
            if (candidates->IsSqlField(surrogate->GetFieldName(), sourceSurrogate) && !sourceSurrogate->IsInactive(2))
                candidateRecord->GetFieldData(sourceSurrogate->m_nSlot, surrogateValue);
            newRecord->SetFieldData(surrogate->m_nSlot, surrogateValue);
            newRecord->SetNewFieldData(surrogate->m_nSlot, surrogateValue);
        }
    }
    ClearErrorMsg();
    return 0;
}

// --- Records ---------------------------------------------------------------------------------

void COVSqlObj::DropRegEntry(COVRecord* record) {
    ++m_nRegChanges;
    // The entry is found by the id held in the record, so the id must still be there.
    // UnRegisterRecord clears it only after this call.
    m_regRecords.Drop(record->m_strRegisteredId, record);
}

void COVSqlObj::UnRegisterRecord(COVRecord* record) {
    if (!record) return;
    DropRegEntry(record);
    record->m_pSqlObj = nullptr;
    record->m_strRegisteredId.clear();
}

// Only the register is changed. The record's m_strRegisteredId must be set to the same id by the
// caller, as DropRegEntry later looks the entry up by it.
void COVSqlObj::PutRegRecord(const std::string& id, COVRecord* record) {
    ++m_nRegChanges;
    m_regRecords.Put(id, record);
}

int COVSqlObj::FindRegRecord(const std::string& id, COVRecord*& record) const {
    record = m_regRecords.Find(id);
    return record ? 1 : 0;
}

void COVSqlObj::SetTableUpdate(const std::string& alias, int insert) {
    // emplace keeps an existing entry, so the first call for an alias wins: a table noted as
    // "INSERT INTO" remains an insert when a later field of the same table asks for an update.
    m_mapTableUpdate.emplace(alias, insert ? "INSERT INTO" : "UPDATE");
}

void COVSqlObj::SetTableUpdate(COVSqlField* field, int insert) {
    // A system column reached through an ordinary field does not by itself cause its table to be
    // written; only fields that are system fields in their own right, or ordinary columns, do.
    if (!field || (field->IsSystemCol() && !field->IsSystemField())) return;
    SetTableUpdate(field->GetTableName(), insert);
}

// --- Trace -----------------------------------------------------------------------------------

void COVSqlObj::LogSqlStmt(const std::string& sql, COVBindVarArray* binds, const std::string& label, int reused) {
    if (m_pModel) m_pModel->LogSqlStmt(sql, binds, label, reused);
}

void COVSqlObj::LogSqlExecuteTime(long milliseconds, int reused) {
    if (m_pModel) m_pModel->LogSqlExecuteTime(milliseconds, reused);
}

void COVSqlObj::LogSqlError(COVObjectBase*) { OVTraceSqlError(m_pModel, *this); }

// --- From the definition --------------------------------------------------------------------

const std::string& COVSqlObj::GetTableOwner() const {
    // The result is returned by reference, so the empty string for an object without a definition
    // must be static and not a temporary. GetBaseTable does the same.
    static const std::string kNone;
    return m_pBCDef ? m_pBCDef->m_tableOwner : kNone;
}

const std::string& COVSqlObj::GetBaseTable() const {
    static const std::string kNone;
    return m_pBCDef ? m_pBCDef->m_tableName : kNone;
}

int COVSqlObj::GetPreFetchSize() const { return m_pBCDef ? m_pBCDef->m_prefetchSize : -1; }

int COVSqlObj::GetMaxCursorSize() const {
    // Once the limit is ignored the answer is -1, the same as for an object without a definition.
    // Release clears the flag, so this lasts for one use only.
    if (m_bMaxCursorSizeIgnored) return -1;
    return m_pBCDef ? m_pBCDef->m_maxCursorSize : -1;
}
