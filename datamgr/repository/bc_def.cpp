/*
 * Builds the in-memory definition of a business component and answers lookups on it. The readers
 * take values and children from the repository in a fixed order, and each field, join or link read
 * enters through the Add methods, which index it by name. Other methods add system, join and link
 * fields without the repository. SetupDataSource later merges in the data source's settings, and
 * may then replace numeric defaults chosen while reading. Fields work out their text length on
 * demand, going through their owner to its store. Two recursive locks guard changes, the link lock
 * taken before the field lock.
 */
#include "datamgr/repository/bc_def.h"

#include <algorithm>

#include "common/bool_value.h"
#include "common/date_value.h"
#include "common/datum.h"
#include "common/number_value.h"
#include "common/string_value.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/cdf.h"
#include "datamgr/repository/db_name.h"
#include "datamgr/repository/def_reading.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/table_def.h"

namespace {

using defread::kBadChild;

// Message 26707: the word that switches a text-valued property on.
constexpr uint16_t kWordOn = 26707;
// Multi-value links followed at most this deep for a length (a longer chain is taken as a cycle).
constexpr size_t kMaxChain = 64;

// Guards the process-wide finder below; hold it for every call of Finder() and for as long as the
// returned reference is used.
std::mutex g_finderLock;
// The function-local static is built on first use, so a finder can be installed from another
// file's static initialiser without depending on initialisation order.
COVSqlBCDef::DataSourceFinder& Finder() {
    static COVSqlBCDef::DataSourceFinder finder;
    return finder;
}

// One row per known data type: the value class to create and the fixed length, if the type has
// one.
struct FieldKind {
    uint16_t code;
    const ov::RuntimeClass* cls;
    int maxLength;  // 0: from the column or the declared length
};

// Null for an unknown code. Callers turn that into a default of their own: the plain COVDatum
// class or the declared length.
const FieldKind* KindOf(uint16_t code) {
    static const FieldKind kKinds[] = {
        {DTYPE_TEXT, OV_RUNTIME_CLASS(COVString), 0},      {DTYPE_NOTE, OV_RUNTIME_CLASS(COVString), 16383},
        {DTYPE_PHONE, OV_RUNTIME_CLASS(COVPhone), 40},     {DTYPE_MLTEXT, OV_RUNTIME_CLASS(COVString), 0},
        {DTYPE_ID, OV_RUNTIME_CLASS(COVString), 15},       {DTYPE_NUMBER, OV_RUNTIME_CLASS(COVNumber), 16},
        {DTYPE_CURRENCY, OV_RUNTIME_CLASS(COVCurrency), 25}, {DTYPE_BOOL, OV_RUNTIME_CLASS(COVBool), 1},
        {DTYPE_INTEGER, OV_RUNTIME_CLASS(COVInteger), 16}, {DTYPE_DATE, OV_RUNTIME_CLASS(COVDate), 32},
        {DTYPE_TIME, OV_RUNTIME_CLASS(COVTime), 32},       {DTYPE_DATETIME, OV_RUNTIME_CLASS(COVDateTime), 32},
    };
    for (const FieldKind& k : kKinds)
        if (k.code == code) return &k;
    return nullptr;
}

// Reads a user-property child (name, value, end marker) into props; without the end marker,
// kBadChild with badEnd.
uint16_t ReadUserProp(COVCdf& cdf, COVObjectBase& errors, const CStringArray& badEnd,
                      std::map<std::string, std::string>& props) {
    std::string name;
    std::string value;
    uint16_t status = defread::ReadSymbol(cdf, errors, name);
    if (!status) status = defread::ReadSymbol(cdf, errors, value);
    if (!status) status = defread::ReadEndMarker(cdf, errors, kBadChild, badEnd);
    // The pair is stored only once the end marker has been read, so a broken child leaves props
    // unchanged. A repeated name keeps the later value.
    if (!status) props[name] = value;
    return status;
}

}  // namespace

// On failure code is left untouched, so a caller may pass a member that already holds its default.
bool ParseDataTypeName(const std::string& text, uint16_t& code) {
    struct Name { const char* text; uint16_t code; };
    static const Name kNames[] = {
        {"DTYPE_TEXT", DTYPE_TEXT},         {"DTYPE_ID", DTYPE_ID},         {"DTYPE_BOOL", DTYPE_BOOL},
        {"DTYPE_DATE", DTYPE_DATE},         {"DTYPE_NUMBER", DTYPE_NUMBER}, {"DTYPE_CURRENCY", DTYPE_CURRENCY},
        {"DTYPE_INTEGER", DTYPE_INTEGER},   {"DTYPE_PHONE", DTYPE_PHONE},   {"DTYPE_DATETIME", DTYPE_DATETIME},
        {"DTYPE_TIME", DTYPE_TIME},         {"DTYPE_MLTEXT", DTYPE_MLTEXT}, {"DTYPE_NOTE", DTYPE_NOTE},
    };
    for (const Name& n : kNames) {
        if (text == n.text) {
            code = n.code;
            return true;
        }
    }
    return false;
}

// --- COVSqlFieldDef ---------------------------------------------------------------------------

COVSqlFieldDef::COVSqlFieldDef(COVSqlBCDef* owner) : m_pBCDef(owner) {}
COVSqlFieldDef::~COVSqlFieldDef() = default;

// An unknown code still gives a class, so callers need no null check on the result.
const ov::RuntimeClass* OVDataTypeDatumClass(uint16_t dataType) {
    const FieldKind* kind = KindOf(dataType);
    return kind ? kind->cls : OV_RUNTIME_CLASS(COVDatum);
}

// The range test relies on the text codes being numbered without a gap from DTYPE_TEXT to
// DTYPE_ID. Booleans lie outside that range but count as text too, hence the extra test.
int OVIsTextDataType(uint16_t dataType) {
    return (dataType >= DTYPE_TEXT && dataType <= DTYPE_ID) || dataType == DTYPE_BOOL;
}

int OVIsNumberDataType(uint16_t dataType) {
    return dataType == DTYPE_NUMBER || dataType == DTYPE_CURRENCY || dataType == DTYPE_INTEGER;
}

// Relies on the date, time and date-time codes lying together, with DTYPE_DATE lowest and
// DTYPE_DATETIME highest.
int OVIsDateDataType(uint16_t dataType) { return dataType >= DTYPE_DATE && dataType <= DTYPE_DATETIME; }

int COVSqlFieldDef::IsTextBased() const { return OVIsTextDataType(m_dataType); }
int COVSqlFieldDef::IsNumberBased() const { return OVIsNumberDataType(m_dataType); }
int COVSqlFieldDef::IsDateBased() const { return OVIsDateDataType(m_dataType); }
const ov::RuntimeClass* COVSqlFieldDef::GetDatumClass() const { return OVDataTypeDatumClass(m_dataType); }

// Null is passed through. The datum need not be of the field's own class: the casts below skip a
// case or scale that the given object cannot take.
COVDatum* COVSqlFieldDef::InitDatum(COVDatum* datum) const {
    if (!datum) return nullptr;
    // Initialised first, so that the case or scale set below is applied to an already initialised
    // value.
    datum->Init(0);
    if (m_dataType == DTYPE_TEXT || m_dataType == DTYPE_MLTEXT) {
        if (auto* s = dynamic_cast<COVString*>(datum)) {
            // Any code other than 1, 2 or 3 leaves the text's case alone, including the field's
            // default of 0.
            switch (m_textCase) {
                case 1: s->SetUpperCase(); break;
                case 2: s->SetLowerCase(); break;
                case 3: s->SetFirstUpperCase(); break;
                default: break;
            }
        }
    } else if (m_dataType == DTYPE_NUMBER) {
        // Only DTYPE_NUMBER passes its scale on here; currency and integer values keep what their
        // own class sets.
        if (auto* n = dynamic_cast<COVNumber*>(datum)) n->SetScale(m_scale);
    }
    return datum;
}

std::unique_ptr<COVDatum> COVSqlFieldDef::GetDatum() const {
    std::unique_ptr<ov::Object> object(GetDatumClass()->CreateObject());
    // The class is only known at run time, so the cast checks that it really made a datum. Until
    // then the first pointer owns the object and deletes it when the cast fails.
    auto* datum = dynamic_cast<COVDatum*>(object.get());
    if (!datum) return nullptr;
    // Ownership is given up only after the cast has succeeded, so exactly one smart pointer owns
    // the object at the end.
    object.release();
    std::unique_ptr<COVDatum> owned(datum);
    InitDatum(owned.get());
    return owned;
}

int COVSqlFieldDef::GetTextLength() {
    // A failed computation is not remembered: the caller gets the declared length (255 when that
    // is 0), and the next call tries again.
    if (!m_bTextLengthSet && SetupTextLength()) return FallbackLength();
    return m_maxTextLength;
}

// Works on a local length and stores it with its mark only on success, so m_bTextLengthSet means
// that m_maxTextLength is final. Nothing here recomputes it later, even if the column or link
// changes.
uint16_t COVSqlFieldDef::SetupTextLength() {
    int length = 0;
    uint16_t status = ResolveTextLength(length);
    if (status) return status;
    m_maxTextLength = length;
    m_bTextLengthSet = 1;
    return 0;
}

// Recursive part of the length computation. It stores nothing on this field itself;
// SetupTextLength does that for the starting field, and the multi-value branch does it for each
// destination it passes through.
uint16_t COVSqlFieldDef::ResolveTextLength(int& length) {
    if (m_bTextLengthSet) {
        length = m_maxTextLength;
        return 0;
    }
    if (m_bMultiValued) {
        // The fields this thread is following: meeting one again means the links form a cycle.
        thread_local std::vector<const COVSqlFieldDef*> chain;
        // With 64 fields already on the chain, the next multi-valued one fails even if it is new.
        // For A linking to B and B back to A, the chain is A, B when A is met again, and the cycle
        // is reported on A's owner.
        if (std::find(chain.begin(), chain.end(), this) != chain.end() || chain.size() >= kMaxChain) {
            std::string owner = m_pBCDef ? m_pBCDef->m_name : std::string();
            if (m_pBCDef) m_pBCDef->SetErrorMsg(OVMSG_DEFINITION_CYCLE, {"Multi Value Link", m_tableName, owner});
            return OVMSG_DEFINITION_CYCLE;
        }
        chain.push_back(this);
        // Takes the field off the chain on every way out. An entry left behind would make the next
        // computation on this thread report a cycle that is not there.
        struct Pop {
            std::vector<const COVSqlFieldDef*>& c;
            ~Pop() { c.pop_back(); }
        } pop{chain};

        COVMVLinkDef* link = nullptr;
        COVSqlBCDef* dest = nullptr;
        COVSqlFieldDef* destField = nullptr;
        // For a multi-valued field m_tableName holds the link's name and m_colName the destination
        // field's name. All steps must succeed in turn: the link, its destination component from
        // the store, then the field in it.
        if (m_pBCDef && m_pBCDef->GetMVLinkDef(m_tableName, link) && m_pBCDef->m_pDefStore &&
            m_pBCDef->m_pDefStore->GetSqlBCDef(link->m_destBusComp, dest, 1, 0) == 0 && dest &&
            dest->GetSqlFieldDef(m_colName, destField)) {
            uint16_t status = destField->ResolveTextLength(length);
            // The message was set on the destination's definition, while the caller looks at this
            // one, so it is copied back one link at a time. Within the same definition it is
            // already in place.
            if (status && m_pBCDef && dest != m_pBCDef) m_pBCDef->CopyErrorMsg(dest);
            // The destination keeps the result too, so other fields that link to it need not
            // follow the rest of the chain again.
            if (!status && !destField->m_bTextLengthSet) {
                destField->m_maxTextLength = length;
                destField->m_bTextLengthSet = 1;
            }
            return status;
        }
        // A link, component or field that cannot be found is no error here: the declared length is
        // used, and SetupTextLength then keeps it as final.
        length = FallbackLength();
        return 0;
    }
    const FieldKind* kind = KindOf(m_dataType);
    // The order matters: a fixed length wins over the calculated mark. A calculated phone field
    // gets 40 and a calculated note 16383, while a calculated DTYPE_TEXT field has no fixed length
    // and gets 255.
    if (!kind) {
        length = FallbackLength();
    } else if (kind->maxLength) {
        length = kind->maxLength;
    } else if (m_bCalculated) {
        length = 255;
    } else {
        // Set beforehand, so it remains the answer when the table or column below is not found.
        length = FallbackLength();
        std::string table = m_tableName;
        COVJoinDef* join = nullptr;
        // The field may name a join alias instead of a table; the column has to be looked up in
        // the table behind the alias. A name that is no alias is taken as the table itself.
        if (m_pBCDef && m_pBCDef->GetJoinDef(m_tableName, join)) table = join->m_tableName;
        COVTableDef* tableDef = nullptr;
        COVColumnDef* column = nullptr;
        if (m_pBCDef && m_pBCDef->m_pDefStore && m_pBCDef->m_pDefStore->GetTableDef(table, tableDef) && tableDef &&
            tableDef->GetColumnDef(m_colName, column))
            length = column->m_physType == 'X' ? 16383 : column->m_length;
    }
    return 0;
}

int COVSqlFieldDef::EnumPickMapDefs(int first, COVPickMapDef*& def, int& index) const {
    // The caller's index is the whole state of the enumeration, so it must be kept between calls.
    // Starting with index -1 and first 0 also begins at the first entry.
    index = first ? 0 : index + 1;
    auto i = static_cast<size_t>(index);
    def = index >= 0 && i < m_pickMapDefs.size() ? m_pickMapDefs[i].get() : nullptr;
    return def ? 1 : 0;
}

// --- COVSqlBCDef ------------------------------------------------------------------------------

COVSqlBCDef::COVSqlBCDef() = default;
COVSqlBCDef::~COVSqlBCDef() = default;

// Name list and map change together under the lock, so each name in m_fieldNames has its entry in
// m_fieldDefs.
int COVSqlBCDef::AddSqlFieldDef(std::unique_ptr<COVSqlFieldDef> field) {
    std::lock_guard<std::recursive_mutex> lock(m_bcLock);
    if (!field || m_fieldDefs.count(field->m_fieldName)) return 0;
    if (field->m_tableName.empty()) field->m_tableName = m_tableName;
    const std::string& name = field->m_fieldName;
    if (field->m_dataType == DTYPE_NOTE) {
        if (m_firstNoteIndex < 0) m_firstNoteIndex = static_cast<int>(m_fieldNames.size());
        m_fieldNames.push_back(name);
    } else if (m_firstNoteIndex >= 0) {
        // Goes in front of the first note, and the mark moves with it. With names A, N (N a note)
        // the mark is 1; adding B gives A, B, N and the mark becomes 2.
        m_fieldNames.insert(m_fieldNames.begin() + m_firstNoteIndex, name);
        ++m_firstNoteIndex;
    } else {
        m_fieldNames.push_back(name);
    }
    // The key is a copy because the field, which holds the original name, is moved into the map in
    // the same call.
    std::string key = name;
    m_fieldDefs.emplace(std::move(key), std::move(field));
    return 1;
}

// A null link is ignored and counts as success.
uint16_t COVSqlBCDef::AddMVLinkDef(std::unique_ptr<COVMVLinkDef> link) {
    if (!link) return 0;
    if (m_mvLinkDefs.count(link->m_name)) return Fail(27439, {link->m_name, m_name});
    std::string key = link->m_name;
    m_mvLinkDefs.emplace(std::move(key), std::move(link));
    return 0;
}

void COVSqlBCDef::AddJoinDef(std::unique_ptr<COVJoinDef> join) {
    if (!join) return;
    // The map holds a plain pointer to the join, which stays valid as m_joinDefs grows because the
    // join itself does not move. When an alias comes twice the earlier join stays owned and in the
    // list, but is no longer found by alias.
    m_joinsByAlias[join->m_alias] = join.get();
    m_joinDefs.push_back(std::move(join));
}

// Builds the field in memory from its arguments; an empty table is replaced by the base table in
// AddSqlFieldDef.
COVSqlFieldDef* COVSqlBCDef::AddField(const std::string& name, const std::string& column, uint16_t dataType,
                                      int hidden, int required, int readOnly, const std::string& table,
                                      const std::string& preDefault) {
    auto field = std::make_unique<COVSqlFieldDef>(this);
    field->m_fieldName = name;
    field->m_colName = column;
    field->m_dataType = dataType;
    field->m_bHidden = hidden;
    field->m_bRequired = required;
    field->m_bReadOnly = readOnly;
    field->m_tableName = table;
    field->m_preDefaultExpr = preDefault;
    field->m_bSystemCol = IsSystemColumnName(column) ? 1 : 0;
    // Taken before the field is moved. It is returned only when the definition has taken the
    // field, since a refused field has been deleted by then.
    COVSqlFieldDef* raw = field.get();
    return AddSqlFieldDef(std::move(field)) ? raw : nullptr;
}

COVSqlFieldDef* COVSqlBCDef::AddSystemField(const std::string& name, const std::string& column, uint16_t dataType,
                                            const std::string& table, const std::string& preDefault, int linkSpec) {
    // System fields are hidden and read-only, and are required only on the base table: a joined or
    // intersection row may be absent, so its fields cannot be demanded.
    COVSqlFieldDef* field = AddField(name, column, dataType, 1, table == m_tableName ? 1 : 0, 1, table, preDefault);
    if (!field) return nullptr;
    field->m_bSystemField = 1;
    field->m_bLinkSpec = linkSpec;
    if (dataType == DTYPE_INTEGER) field->m_precision = 16;
    return field;
}

void COVSqlBCDef::AddSystemFields() {
    struct SystemField { const char* name; const char* column; uint16_t type; const char* preDefault; int linkSpec; };
    static const SystemField kFields[] = {
        {"Id", "ROW_ID", DTYPE_ID, "", 1},
        {"Mod Id", "MODIFICATION_NUM", DTYPE_INTEGER, "0", 1},
        {"Created By", "CREATED_BY", DTYPE_ID, "System: CreatorId", 1},
        {"Updated By", "LAST_UPD_BY", DTYPE_ID, "System: CreatorId", 1},
        {"Created", "CREATED", DTYPE_DATETIME, "System: Timestamp", 1},
        {"Updated", "LAST_UPD", DTYPE_DATETIME, "System: Timestamp", 1},
        {"Conflict Id", "CONFLICT_ID", DTYPE_ID, "0", 0},
    };
    // A name that is already present is skipped without an error and keeps its existing field.
    for (const SystemField& f : kFields)
        AddSystemField(f.name, f.column, f.type, m_tableName, f.preDefault, f.linkSpec);
    if (COVSqlFieldDef* primary = AddField("QRX Primary Field", "", DTYPE_BOOL, 1, 0, 0, m_tableName, "")) {
        primary->m_bCalculated = 1;
        primary->m_calcExpr = "IsPrimary ()";
        primary->m_bSystemField = 1;
    }
}

void COVSqlBCDef::AddJoinSystemFields(COVJoinDef* join) {
    if (!join) return;
    // The join's id field is named from its alias, for example "J.Id" for alias J. The name is set
    // on the join even when a field of that name already exists.
    join->m_idFieldName = join->m_alias + ".Id";
    AddSystemField(join->m_idFieldName, "ROW_ID", DTYPE_ID, join->m_alias, "", 0);
    // An ordinary join needs only its id field; the remaining system columns are added for
    // extension tables alone.
    if (!join->m_bExtensionJoin) return;
    struct SystemField { const char* suffix; const char* column; uint16_t type; const char* preDefault; };
    static const SystemField kFields[] = {
        {"Mod Id", "MODIFICATION_NUM", DTYPE_INTEGER, "0"},
        {"Created By", "CREATED_BY", DTYPE_ID, "System: CreatorId"},
        {"Updated By", "LAST_UPD_BY", DTYPE_ID, "System: CreatorId"},
        {"Created", "CREATED", DTYPE_DATETIME, "System: Timestamp"},
        {"Updated", "LAST_UPD", DTYPE_DATETIME, "System: Timestamp"},
        {"Conflict Id", "CONFLICT_ID", DTYPE_ID, "0"},
        {"Extension Parent Id", "PAR_ROW_ID", DTYPE_ID, ""},
    };
    for (const SystemField& f : kFields)
        AddSystemField(join->m_alias + "." + f.suffix, f.column, f.type, join->m_alias, f.preDefault, 0);
}

// The link returned belongs to the store and must not be deleted by the caller. On any failure
// link is null.
uint16_t COVSqlBCDef::GetLinkDef(const std::string& name, COVLinkDef*& link) {
    link = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_linkLock);
        if (auto it = m_linkDefs.find(name); it != m_linkDefs.end()) {
            link = it->second;
            return 0;
        }
    }
    if (!m_pDefStore) return Fail(defread::kNoObject, {"Link", name});
    // The store is asked without this definition's lock: its loads take the definition's locks
    // after their own.
    COVLinkDef* found = nullptr;
    if (uint16_t status = m_pDefStore->GetLinkDef(name, found)) {
        SetErrorMsg(status, nullptr, m_pDefStore);
        return status;
    }
    // Checked before the link is entered, so a link of another child component never reaches
    // m_linkDefs by this way and adds no fields here.
    if (found->m_childBusComp != m_name) return Fail(27444, {name, m_name});
    // Two threads may both get this far for the same link; AddLink enters it only once, and both
    // return the store's pointer.
    AddLink(found);
    link = found;
    return 0;
}

void COVSqlBCDef::AddLink(COVLinkDef* link) {
    if (!link) return;
    COVTableDef* table = nullptr;
    // Asked before the link lock is taken, to keep the order of store locks first. If the table is
    // not found, the link and its standard fields are still added, and only the copied columns are
    // left out.
    if (!link->m_interTable.empty() && m_pDefStore) m_pDefStore->GetTableDef(link->m_interTable, table);
    std::lock_guard<std::recursive_mutex> lock(m_linkLock);
    // A link entered before has its fields already.
    if (!m_linkDefs.emplace(link->m_name, link).second) return;
    if (link->m_interTable.empty()) return;
    const std::string& inter = link->m_interTable;
    // Each field is marked with its link's name. A field name already in use is skipped and its
    // existing field is not marked.
    auto add = [&](const std::string& suffix, const std::string& column, uint16_t type, const char* preDefault) {
        if (COVSqlFieldDef* field = AddSystemField(link->m_name + "." + suffix, column, type, inter, preDefault, 0))
            field->m_linkName = link->m_name;
    };
    add("Id", "ROW_ID", DTYPE_ID, "");
    add("Mod Id", "MODIFICATION_NUM", DTYPE_INTEGER, "0");
    add("Created By", "CREATED_BY", DTYPE_ID, "System: CreatorId");
    add("Updated By", "LAST_UPD_BY", DTYPE_ID, "System: CreatorId");
    add("Created", "CREATED", DTYPE_DATETIME, "System: Timestamp");
    add("Updated", "LAST_UPD", DTYPE_DATETIME, "System: Timestamp");
    add("Conflict Id", "CONFLICT_ID", DTYPE_ID, "0");
    add(link->m_interParentCol, link->m_interParentCol, DTYPE_ID, "");
    add(link->m_interChildCol, link->m_interChildCol, DTYPE_ID, "");
    // The intersection columns get a second name that is the same for every link: with link L and
    // child column C, both "L.C" and "L.Child Id" read column C.
    add("Child Id", link->m_interChildCol, DTYPE_ID, "");
    add("Parent Id", link->m_interParentCol, DTYPE_ID, "");
    if (!table) return;
    // Works on a copy, because add() inserts into m_fieldNames and would invalidate an iteration
    // over the list itself.
    CStringArray names;
    {
        std::lock_guard<std::recursive_mutex> fields(m_bcLock);
        names = m_fieldNames;
    }
    for (const std::string& name : names) {
        COVSqlFieldDef* field = nullptr;
        std::string copy;
        // Only single-valued fields on the base table can have a copy in the intersection table.
        // The copy's column name serves both as the suffix of the new field and as its column.
        if (GetSqlFieldDef(name, field) && field->m_tableName == m_tableName && !field->m_bMultiValued &&
            table->HasDenormCol(field->m_colName, m_tableName, copy))
            add(copy, copy, field->m_dataType, "");
    }
}

// Pointers to fields, joins and multi-value links obtained earlier are invalid afterwards, so no
// caller may still hold one.
void COVSqlBCDef::ClearChildren() {
    // The link lock before the field lock, as when a link adds its fields.
    std::lock_guard<std::recursive_mutex> linkLock(m_linkLock);
    std::lock_guard<std::recursive_mutex> lock(m_bcLock);
    // The links belong to the store, so only the entries go. They must go together with the
    // fields: a link still entered would make AddLink return early, and its fields would be
    // missing after a reload.
    m_linkDefs.clear();
    m_bSetUp = 0;
    m_bJoinsDone = 0;
    m_fieldDefs.clear();
    m_fieldNames.clear();
    // Must be reset with the list: with an old mark of 5, the first field added to the empty list
    // would be inserted beyond its end.
    m_firstNoteIndex = -1;
    m_joinsByAlias.clear();
    m_joinDefs.clear();
    m_mvLinkDefs.clear();
    m_userProps.clear();
    m_bHasScript = 0;
    m_bLoaded = 0;
}

int COVSqlBCDef::GetSqlFieldDef(const std::string& name, COVSqlFieldDef*& def) const {
    auto it = m_fieldDefs.find(name);
    def = it == m_fieldDefs.end() ? nullptr : it->second.get();
    return def ? 1 : 0;
}

int COVSqlBCDef::GetJoinDef(const std::string& alias, COVJoinDef*& def) const {
    auto it = m_joinsByAlias.find(alias);
    def = it == m_joinsByAlias.end() ? nullptr : it->second;
    return def ? 1 : 0;
}

int COVSqlBCDef::GetMVLinkDef(const std::string& name, COVMVLinkDef*& def) const {
    auto it = m_mvLinkDefs.find(name);
    def = it == m_mvLinkDefs.end() ? nullptr : it->second.get();
    return def ? 1 : 0;
}

// Replaces whatever is installed; an empty function removes the finder.
void COVSqlBCDef::SetDataSourceFinder(DataSourceFinder finder) {
    std::lock_guard<std::mutex> lock(g_finderLock);
    Finder() = std::move(finder);
}

void COVSqlBCDef::SetDataSourceFinderIfNone(DataSourceFinder finder) {
    std::lock_guard<std::mutex> lock(g_finderLock);
    // Test and installation happen under one lock, so of two threads calling at once only the
    // first installs its finder.
    if (!Finder()) Finder() = std::move(finder);
}

// Makes the next SetupDataSource run in full. Style, owner and limits keep their values until
// then, and serve as the fallback if that run finds no data source.
void COVSqlBCDef::ResetDataSource() {
    m_bDataSourceSetUp = 0;
    m_extensionType = 0;
}

uint16_t COVSqlBCDef::SetupDataSource(int numericDefaults) {
    // The mark is set only at the very end, so after a failure the next call starts over.
    if (m_bDataSourceSetUp) return 0;
    const COVDataSource* ds = nullptr;
    if (COVModelPhysDef* model = COVModelPhysDef::GetThreadModel(); model && model->GetProductConfig()) {
        // The calling thread's session knows the data sources of its configuration.
        COVDataSource* found = nullptr;
        if (uint16_t status = model->GetDataSource(m_dataSourceName, found)) {
            SetErrorMsg(status, nullptr, model);
            return status;
        }
        ds = found;
    } else {
        DataSourceFinder finder;
        {
            std::lock_guard<std::mutex> lock(g_finderLock);
            // The finder is copied and called without the lock, so a slow finder blocks nobody and
            // it may itself use the setters above.
            finder = Finder();
        }
        if (finder) {
            ds = finder(m_dataSourceName);
            // An installed finder that knows no such name is an error, whereas having neither
            // session nor finder leaves ds null and the set-up goes on with the definition's own
            // values.
            if (!ds) return Fail(27340, {m_dataSourceName});
        }
    }
    // The definition's own text wins whenever it is not empty: any text other than the on word
    // switches this off, even if the data source has it on.
    m_bInsUpdAllCols = !m_insUpdAllColsText.empty() ? (defread::IsWord(m_insUpdAllColsText, kWordOn) ? 1 : 0)
                                                    : (ds ? ds->m_bInsUpdAllCols : 0);
    m_maxCursorSize = repo::NumberValue(m_maxCursorSizeText, ds ? ds->m_maxCursorSize : m_maxCursorSize);
    m_prefetchSize = repo::NumberValue(m_prefetchSizeText, ds ? ds->m_prefetchSize : m_prefetchSize);
    m_reverseFillThreshold =
        repo::NumberValue(m_reverseFillText, ds ? ds->m_reverseFillThreshold : m_reverseFillThreshold);
    if (ds) {
        // The style has to be taken over before the numeric defaults below, which depend on it.
        m_sqlStyle = ds->m_sqlStyle;
        m_tableOwner = ds->m_tableOwner;
    }
    // Runs without a data source too, and then checks the owner name the definition already has.
    if (uint16_t status = CheckDbName(*this, m_tableOwner, "Table Owner", m_name, true)) return status;
    std::string extType = !m_extTypeText.empty() ? m_extTypeText : (ds ? ds->m_extensionType : std::string());
    m_extensionType = 0;
    if (!extType.empty()) {
        m_extensionType = static_cast<uint16_t>(defread::ExtensionTypeCode(extType));
        // Code 0 stands for an unknown type, so a text that yields 0 is refused rather than
        // treated as no extension type.
        if (!m_extensionType) return Fail(27363, {extType});
    }
    if (numericDefaults) {
        bool wide = m_sqlStyle == 2 || m_sqlStyle == 5;
        for (const std::string& name : m_fieldNames) {
            auto it = m_fieldDefs.find(name);
            if (it == m_fieldDefs.end()) continue;
            COVSqlFieldDef* f = it->second.get();
            if (f->m_dataType == DTYPE_NUMBER || f->m_dataType == DTYPE_CURRENCY) {
                bool number = f->m_dataType == DTYPE_NUMBER;
                // Repeats the choice made while reading, now with the data source's style. A
                // currency field without texts, read under style 0, has precision 18 and scale 2;
                // if the data source brings style 2 they become 22 and 7. Values given as text are
                // kept.
                if (f->m_precisionText.empty()) f->m_precision = wide ? 22 : (number ? 30 : 18);
                if (f->m_scaleText.empty()) f->m_scale = wide ? 7 : (number ? 6 : 2);
            } else if (f->m_dataType == DTYPE_INTEGER) {
                f->m_precision = repo::NumberValue(f->m_precisionText, 16);
            }
        }
    }
    m_bDataSourceSetUp = 1;
    return 0;
}

// --- Readers ----------------------------------------------------------------------------------

uint16_t ReadBusCompValues(COVCdf& cdf, COVObjectBase& errors, COVSqlBCDef& d) {
    repo::Record r(defread::Layout("Business Component"));
    // All values are read before any is assigned, so a failed read leaves d as it was. The indexes
    // below follow the order of the layout and must change with it.
    if (uint16_t status = defread::ReadValues(cdf, errors, r)) return status;
    auto flag = [&](size_t i, int& member) { member = repo::FlagValue(r.At(i), member); };
    flag(0, d.m_bCacheCursors);
    d.m_className = r.At(1);
    d.m_dataSourceName = r.At(2);
    flag(3, d.m_bDirtyReads);
    flag(4, d.m_bDistinct);
    d.m_enclosureIdField = r.At(5);
    d.m_extTypeText = r.At(6);
    flag(7, d.m_bAllFieldsActive);
    flag(8, d.m_bHandoverRecords);
    d.m_insUpdAllColsText = r.At(9);
    flag(10, d.m_bLogChanges);
    d.m_maxCursorSizeText = r.At(11);
    flag(12, d.m_bMiscFlag);
    d.m_name = r.At(13);
    flag(14, d.m_bNoDelete);
    flag(15, d.m_bNoInsert);
    flag(16, d.m_bNoMerge);
    flag(17, d.m_bNoUpdate);
    flag(18, d.m_bOwnerDelete);
    d.m_ownerExceptionField = r.At(19);
    d.m_ownerField = r.At(20);
    d.m_ownerOnlyField = r.At(21);
    flag(22, d.m_bChildVisibility);
    d.m_positionField = r.At(23);
    d.m_prefetchSizeText = r.At(24);
    d.m_recipientIdField = r.At(25);
    d.m_reverseFillText = r.At(26);
    d.m_searchSpec = r.At(27);
    d.m_sortSpec = r.At(28);
    d.m_rowStatusField = r.At(29);
    d.m_synonymField = r.At(30);
    d.m_tableName = r.At(31);
    d.m_personField = r.At(32);
    d.m_visMVLink = r.At(33);
    // From here on d is already filled, so after a failure it holds the values that were read.
    if (d.m_name.empty()) return errors.Fail(27320, {"Name", d.m_name});
    if (d.m_className.empty()) d.m_className = "COVBusComp";
    if (uint16_t status = CheckDbName(errors, d.m_tableName, "Table", d.m_name, true)) return status;
    return 0;
}

// Expects the reader at the start of the child list, after ReadBusCompValues. Each branch must
// read its child through to the end marker, or the next symbol would be taken for a child's type.
uint16_t ReadBusCompChildren(COVCdf& cdf, COVObjectBase& errors, COVSqlBCDef& def, const PickMapReader& pickMaps) {
    for (;;) {
        std::string child;
        if (uint16_t status = defread::ReadSymbol(cdf, errors, child)) return status;
        // The word NULL ends the list; it is the only regular way out of the loop.
        if (child == "NULL") break;
        uint16_t status = 0;
        if (child == "Field") {
            status = ReadFieldDef(cdf, errors, def, pickMaps);
        } else if (child == "Join") {
            status = ReadJoinDef(cdf, errors, def);
        } else if (child == "Multi Value Link") {
            status = ReadMVLinkDef(cdf, errors, def);
        } else if (child == "Business Component Script") {
            // One value (the script's name; its text is a binary object of its own) and the
            // end marker of the child's list, which the compiler writes for every child.
            std::string name;
            status = defread::ReadSymbol(cdf, errors, name);
            if (!status) status = defread::ReadEndMarker(cdf, errors, kBadChild, {"Business Component", def.m_name});
            // Only the presence of a script is recorded; its name is read to move the reader on
            // and is then dropped.
            if (!status) def.m_bHasScript = 1;
        } else if (child == "Business Component User Prop") {
            status = ReadUserProp(cdf, errors, {"Business Component", def.m_name}, def.m_userProps);
        } else {
            status = errors.Fail(kBadChild, {"Business Component", def.m_name});
        }
        if (status) return status;
    }
    // Reached only when the list was read to its end, so a definition that failed half-way is not
    // marked complete, although the children read before the failure stay in it.
    def.m_bLoaded = 1;
    return 0;
}

uint16_t ReadFieldDef(COVCdf& cdf, COVObjectBase& errors, COVSqlBCDef& bc, const PickMapReader& pickMaps) {
    auto field = std::make_unique<COVSqlFieldDef>(&bc);
    COVSqlFieldDef& f = *field;
    f.m_tableName = bc.m_tableName;
    repo::Record r(defread::Layout("Field"));
    if (uint16_t status = defread::ReadValues(cdf, errors, r)) return status;
    auto flag = [&](size_t i, int& member) { member = repo::FlagValue(r.At(i), member); };
    flag(0, f.m_bCalculated);
    f.m_calcExpr = r.At(1);
    f.m_colName = r.At(2);
    f.m_currCodeField = r.At(3);
    // Kept aside, like the multi-value link's name, because its use depends on the multi-valued
    // mark that comes later in the record. The references stay valid as long as r does.
    const std::string& destField = r.At(4);
    f.m_exchDateField = r.At(5);
    f.m_bForceActive = defread::IsWord(r.At(6), kWordOn) ? 1 : 0;
    const std::string& forceCase = r.At(7);
    if (!forceCase.empty()) {
        ParseTextCase(forceCase, f.m_textCase);
        f.m_bCaseResolved = 1;
    }
    // The text is kept because an empty one differs from a plain off: only an empty one lets an id
    // field be hidden by default further down.
    const std::string& hidden = r.At(8);
    f.m_bHidden = defread::IsWord(hidden, kWordOn) ? 1 : 0;
    f.m_tableName = r.At(9);
    flag(10, f.m_bLinkSpec);
    const std::string& mvLink = r.At(11);
    flag(12, f.m_bMultiValued);
    f.m_fieldName = r.At(13);
    flag(14, f.m_bNoCopy);
    f.m_sequenceName = r.At(15);
    f.m_pickListName = r.At(16);
    f.m_postDefaultExpr = r.At(17);
    f.m_preDefaultExpr = r.At(18);
    f.m_precisionText = r.At(19);
    flag(20, f.m_bReadOnly);
    flag(21, f.m_bRequired);
    f.m_scaleText = r.At(22);
    f.m_textLength = repo::NumberValue(r.At(23), f.m_textLength);
    const std::string& type = r.At(24);
    flag(25, f.m_bSwitch26);
    f.m_validationSpec = r.At(26);
    flag(27, f.m_bSecret);
    // An empty type keeps the field's initial data type; a name that is not known fails the read.
    if (!type.empty() && !ParseDataTypeName(type, f.m_dataType))
        return errors.Fail(27371, {type, f.m_fieldName, bc.m_name});
    if (f.m_bMultiValued) {
        // From here on column and table hold the destination field and the link's name, which is
        // where the length computation looks for them.
        f.m_colName = destField;
        f.m_tableName = mvLink;
    }

    for (;;) {
        std::string child;
        if (uint16_t status = defread::ReadSymbol(cdf, errors, child)) return status;
        if (child == "NULL") break;
        if (child == "Field User Prop") {
            if (uint16_t status = ReadUserProp(cdf, errors, {"Field", f.m_fieldName, bc.m_name}, f.m_userProps))
                return status;
        } else if (child == "Pick Map") {
            // Without a pick-map reader the child cannot be read past, so it is treated as a bad
            // child.
            if (!pickMaps) return errors.Fail(kBadChild, {"Field", f.m_fieldName, bc.m_name});
            if (uint16_t status = pickMaps(f.m_pickMapDefs)) return status;
        } else {
            return errors.Fail(kBadChild, {"Field", f.m_fieldName, bc.m_name});
        }
    }

    // A field used for link specifications has to be active at all times, whatever its own setting
    // says.
    if (f.m_bLinkSpec) f.m_bForceActive = 1;
    if (f.m_bMultiValued) {
        // Names the first missing part, in the order field name, link, destination field. With a
        // name and a destination but no link, the message says "BusComp".
        const char* missing = f.m_fieldName.empty() ? "Name"
                              : mvLink.empty()      ? "BusComp"
                              : destField.empty()   ? "Field"
                                                    : nullptr;
        if (missing) return errors.Fail(27426, {missing, f.m_fieldName, bc.m_name});
    } else {
        // An expression alone makes the field calculated, even when its mark is off.
        if (!f.m_calcExpr.empty()) f.m_bCalculated = 1;
        if (f.m_fieldName.empty()) return errors.Fail(27370, {"Name", f.m_fieldName, bc.m_name});
        if (f.m_bCalculated) {
            f.m_bReadOnly = 1;
            // A calculated field has no column of its own, so one that names both is refused.
            if (!f.m_colName.empty()) return errors.Fail(27448, {f.m_colName, f.m_fieldName, bc.m_name});
        }
        // Uses the style the definition has at this moment. If the data source is set up later
        // with another style, SetupDataSource can replace the defaults chosen here.
        bool wide = bc.m_sqlStyle == 2 || bc.m_sqlStyle == 5;
        switch (f.m_dataType) {
            case DTYPE_NUMBER:
                f.m_precision = repo::NumberValue(f.m_precisionText, wide ? 22 : 30);
                f.m_scale = repo::NumberValue(f.m_scaleText, wide ? 7 : 6);
                break;
            case DTYPE_CURRENCY:
                f.m_precision = repo::NumberValue(f.m_precisionText, wide ? 22 : 18);
                f.m_scale = repo::NumberValue(f.m_scaleText, wide ? 7 : 2);
                break;
            case DTYPE_INTEGER:
                f.m_precision = repo::NumberValue(f.m_precisionText, 16);
                break;
            default:
                break;
        }
        if (f.m_dataType == DTYPE_ID && hidden.empty()) f.m_bHidden = 1;
        // Column, table or join alias and sequence are written into SQL text.
        if (uint16_t status = CheckDbName(errors, f.m_colName, "Column", f.m_fieldName, true)) return status;
        if (uint16_t status = CheckDbName(errors, f.m_tableName, "Join", f.m_fieldName, true)) return status;
        if (uint16_t status = CheckDbName(errors, f.m_sequenceName, "Sequence", f.m_fieldName, true)) return status;
    }
    f.m_bSystemCol = IsSystemColumnName(f.m_colName) ? 1 : 0;
    // Copied because the field is moved into the call below and is deleted there when its name is
    // taken; f must not be used after that call.
    std::string name = f.m_fieldName;
    if (!bc.AddSqlFieldDef(std::move(field))) return errors.Fail(27348, {name, bc.m_name});
    // A field read successfully leaves no messages behind on errors, including any set there
    // before this call.
    errors.ClearErrorMsg();
    return 0;
}
