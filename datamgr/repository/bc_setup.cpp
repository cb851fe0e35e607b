// The set-up of a business-component definition for querying (COVDefStore::SetupBC) and the
// hand-out of its SQL objects. The set-up completes what the repository names by column, join or
// multi-value link: the companions and joins of translated fields, the extension-table joins,
// the columns other tables copy, the visibility intersection component, the joins and
// surrogates of multi-value links, the visibility fields and joins, the join fields, and the
// index of multi-value links by primary-id field. A definition counts as set up only when every
// step succeeded; a failure empties it, so the next request loads and sets it up again.
#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "common/datum.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/db_name.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/table_def.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_obj_shared.h"

namespace {

using dmsqlobj::kMsgNoMVLink;
constexpr uint16_t kMsgFieldTwice = 27348;  // a field the set-up adds has a namesake
constexpr uint16_t kMsgNoField = 27366;
constexpr uint16_t kMsgTransFieldRefused = 27411;
constexpr uint16_t kMsgNotMapped = 27423;
constexpr uint16_t kMsgWrongDestChild = 27429;
constexpr uint16_t kMsgNoDestLink = 27431;
constexpr uint16_t kMsgTwoSourceTables = 27440;
constexpr uint16_t kMsgNoDestBusComp = 27454;
constexpr uint16_t kMsgPrimaryIsSystem = 27490;
constexpr uint16_t kMsgNoTable = 27517;

// Local texts.
constexpr uint16_t kStrPersonPreDefault = 25692;
constexpr uint16_t kStrVisParentField = 25930;
constexpr uint16_t kStrVisPositionField = 25931;
constexpr uint16_t kStrVisManagerField = 25932;
constexpr uint16_t kStrSourceFieldInfix = 26148;
constexpr uint16_t kStrOwnerJoinAlias = 26172;
constexpr uint16_t kStrReportingJoinAlias = 26173;
constexpr uint16_t kStrVisIntersectionBC = 26176;
constexpr uint16_t kStrPrimaryPreDefault = 26178;
constexpr uint16_t kStrMvgJoinAlias = 26209;
constexpr uint16_t kStrPersonPreDefaultArg = 26730;

// Both aliases are fixed where other multi-value joins get a number. MVLink gives them to the
// joins of the visibility link, and Visibility places its parent and position fields on the second
// by the same constant, so the two steps must keep using one spelling.
constexpr const char* kVisMvgAlias = "Visibility Mvg Alias";
constexpr const char* kVisMvgInterAlias = "Visibility Mvg Intersection Table Alias";

// The definitions being set up on this thread. A set-up that comes back to one of them (a
// multi-value link to the component itself, or to one whose links lead back) takes it as far as
// it is: what the others read of it (its fields and the joins the repository gives it) is there.
thread_local std::vector<const COVSqlBCDef*> t_inSetup;

// Registers the definition for the length of a scope. The destructor pops the last entry, not the
// one it pushed, so guards must end in the reverse order of their creation, as nested scopes do.
// It cannot be copied, since a copy would pop a second entry.
struct SetupGuard {
    explicit SetupGuard(const COVSqlBCDef* def) { t_inSetup.push_back(def); }
    ~SetupGuard() { t_inSetup.pop_back(); }
    SetupGuard(const SetupGuard&) = delete;
    SetupGuard& operator=(const SetupGuard&) = delete;
};

// Compares addresses and looks at this thread's list alone, so a set-up of the same definition on
// another thread does not show here; SetupBC asks while holding its locks.
bool InSetup(const COVSqlBCDef* def) { return std::find(t_inSetup.begin(), t_inSetup.end(), def) != t_inSetup.end(); }

// The text of message id with %1 replaced by n.
std::string WithNumber(const COVObjectBase& texts, uint16_t id, int n) {
    std::string text = texts.GetLocalString(id);
    const size_t at = text.find("%1");
    // Only the first %1 is replaced. A text without it comes back unchanged, so aliases built from
    // it would no longer differ by their number.
    if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return text;
}

// The pattern must contain "%d": without it, find returns npos and replace throws.
// Numbered("(Trans Code Join %d)", 0) gives "(Trans Code Join 0)".
std::string Numbered(const char* pattern, int n) {
    std::string text = pattern;
    text.replace(text.find("%d"), 2, std::to_string(n));
    return text;
}

// The case, switch and number shape of a field taken from the field it stands for.
void CopyShape(const COVSqlFieldDef& from, COVSqlFieldDef& to) {
    to.m_bSwitch26 = from.m_bSwitch26;
    to.m_textCase = from.m_textCase;
    to.m_precision = from.m_precision;
    to.m_scale = from.m_scale;
}

// The extension tables of the definition's base table.
std::set<std::string> ExtTables(const COVSqlBCDef& def) {
    std::set<std::string> tables;
    std::string table;
    int index = 0;
    // The enumeration protocol used throughout: 1 restarts, 0 goes on from index, and a result of
    // 0 ends the loop. For a base table the store does not know, the set stays empty.
    for (int more = def.EnumExtTables(1, table, index); more; more = def.EnumExtTables(0, table, index))
        tables.insert(table);
    return tables;
}

// The source fields and destination columns belong together by position: the first field is
// matched with the first column, and so on. The join takes effect only once it is given to
// AddJoin.
std::unique_ptr<COVJoinDef> NewJoin(const std::string& sourceTable, const std::string& table,
                                    const CStringArray& sourceFields, const CStringArray& destColumns,
                                    const std::string& alias, int outer) {
    auto join = std::make_unique<COVJoinDef>();
    join->Init(sourceTable, table, sourceFields, destColumns, alias, outer, nullptr, 0);
    return join;
}

// One run of the set-up steps of a definition; failures are set on the store.
class Setup {
public:
    Setup(COVDefStore& store, COVSqlBCDef& def) : m_store(store), m_def(def) {}

    // The order matters. MVLinks needs the name that VisIntersection leaves for
    // VisIntersectionFields, Visibility puts fields on the alias MVLinks gives the intersection
    // join, JoinFields resolves the source fields of joins the earlier steps made, and ExtFields
    // marks fields those steps added. The first failing step ends the run, and its status is
    // returned.
    uint16_t Run() {
        uint16_t status = 0;
        if (!status) status = TransFields();
        if (!status) ExtJoins();
        if (!status) DenormCols();
        if (!status) status = VisIntersection();
        if (!status) status = MVLinks();
        if (!status) status = Visibility();
        if (!status) status = JoinFields();
        if (!status) ExtFields();
        if (!status) MVLinkIndex();
        return status;
    }

    // Public because ValidateSqlFieldDef runs this step alone, on a definition that may not be set
    // up otherwise.
    uint16_t TransFields();

private:
    uint16_t Fail(uint16_t status, const CStringArray& parameters = {}) { return m_store.Fail(status, parameters); }
    // A failure set on another object, taken over by the store.
    uint16_t From(uint16_t status, COVObjectBase* source) {
        m_store.SetErrorMsg(status, nullptr, source);
        return status;
    }
    // A lookup that is allowed to miss: an empty or unknown name gives null. It clears the store's
    // error message either way, so it must not be called between setting a failure and returning
    // it.
    COVTableDef* Table(const std::string& name) {
        COVTableDef* table = nullptr;
        if (name.empty() || !m_store.GetTableDef(name, table)) table = nullptr;
        m_store.ClearErrorMsg();
        return table;
    }
    COVSqlFieldDef* Field(const std::string& name) {
        COVSqlFieldDef* field = nullptr;
        return m_def.GetSqlFieldDef(name, field) ? field : nullptr;
    }
    // A definition of the store, loaded completely.
    uint16_t Loaded(const std::string& name, COVSqlBCDef*& def) { return m_store.GetSqlBCDef(name, def, 1, 0); }
    // The raw pointer is taken before the move empties the unique_ptr. Callers use it to finish
    // the join (flags, constants, search specification) after the definition owns it.
    COVJoinDef* AddJoin(std::unique_ptr<COVJoinDef> join) {
        COVJoinDef* raw = join.get();
        m_def.AddJoinDef(std::move(join));
        return raw;
    }
    // A hidden, read-only field that the system adds; an existing field of that name is kept.
    COVSqlFieldDef* Hidden(const std::string& name, const std::string& column, uint16_t type, const std::string& table) {
        // Null means that no field was added. Translated treats that as a refusal, Surrogate uses
        // the field already there, and VisIntersectionFields ignores it.
        COVSqlFieldDef* field = m_def.AddField(name, column, type, 1, 0, 1, table, "");
        if (field) field->m_bSystemField = 1;
        return field;
    }

    uint16_t Translated(COVSqlFieldDef* field);
    void ExtJoins();
    void DenormCols();
    uint16_t VisIntersection();
    uint16_t MVLinks();
    uint16_t MVLink(COVMVLinkDef* link, int& counter);
    uint16_t Surrogate(COVMVLinkDef* link, COVSqlFieldDef* field, COVSqlFieldDef* dest, const std::string& alias,
                       const std::map<std::string, std::string>& names);
    uint16_t VisIntersectionFields();
    uint16_t Visibility();
    uint16_t ReportingJoin();
    uint16_t JoinFields();
    void ExtFields();
    void MVLinkIndex();

    COVDefStore& m_store;
    COVSqlBCDef& m_def;
};

// --- Step 1: translation fields ----------------------------------------------------------------

uint16_t Setup::TransFields() {
    // The step can be reached twice, first through ValidateSqlFieldDef and later through Run. The
    // flag keeps the companions from being added a second time.
    if (m_def.m_bTransFieldsDone) return 0;
    const std::string& base = m_def.m_tableName;
    COVTableDef* t = Table(base);
    if (!t) {
        // A base table that cannot be found has no columns to translate, so the step counts as
        // done and is not a failure.
        m_def.m_bTransFieldsDone = 1;
        return 0;
    }
    // True when the base table holds its translated values itself, which is so when it names no
    // value table or names itself. Otherwise the language column is reached through a join to the
    // value table.
    const bool lovOwnTable = t->m_lovTableName.empty() || t->m_lovTableName == base;
    std::string transJoin;
    std::vector<COVSqlFieldDef*> collected;
    CStringArray names;
    m_def.GetFieldNameArray(names);
    for (const std::string& name : names) {
        COVSqlFieldDef* f = Field(name);
        // A multi-valued field carries the name of its link where others carry a table, so there
        // is no column to look up. MVLink gives it its properties from the destination field.
        if (!f || f->m_bMultiValued) continue;
        COVColumnDef* column = nullptr;
        COVJoinDef* join = nullptr;
        // The table of a field can be the base table, the alias of a join or a plain table name,
        // and is tried in that order. An alias has to be resolved to the join's real table before
        // the column can be looked up.
        if (f->m_tableName == base) {
            if (!t->m_lovNameCol.empty() && lovOwnTable && f->m_colName == t->m_lovLangCol) m_def.m_transLangField = name;
            if (!t->m_lovActiveCol.empty() && f->m_colName == t->m_lovActiveCol) m_def.m_activeFlagField = name;
            t->GetColumnDef(f->m_colName, column);
        } else if (m_def.GetJoinDef(f->m_tableName, join)) {
            if (!t->m_lovTableName.empty() && t->m_lovTableName == join->m_tableName) {
                if (f->m_colName == t->m_lovLangCol) {
                    m_def.m_transLangField = name;
                } else if (transJoin.empty() || join->m_alias == join->m_tableName) {
                    // The first join to the value table is taken, but one whose alias equals its
                    // table name replaces it. With aliases "A", then "T" on table T, then "B", the
                    // choice goes from A to T and stays there.
                    transJoin = join->m_alias;
                }
            }
            if (COVTableDef* jt = Table(join->m_tableName)) jt->GetColumnDef(f->m_colName, column);
        } else if (COVTableDef* other = Table(f->m_tableName)) {
            other->GetColumnDef(f->m_colName, column);
        }
        if (!column) continue;
        // The letter case comes from the column once; a field whose case is already resolved keeps
        // it.
        if (!f->m_bCaseResolved) {
            f->m_textCase = column->m_textCase;
            f->m_bCaseResolved = 1;
        }
        if (!column->m_transTable.empty()) {
            f->m_transTableName = column->m_transTable;
            f->m_transType = column->m_text4;
            collected.push_back(f);
            if (!f->m_pickListName.empty()) f->m_bTransPickList = 1;
        }
    }
    // Translated adds fields and joins, so it runs after the scan. The language field and the join
    // to the value table are thus chosen from the definition as it stood before the companions
    // came in.
    for (COVSqlFieldDef* f : collected)
        if (uint16_t status = Translated(f)) return status;
    // A field of the name the step would add, on another column, would leave the language or
    // the active flag unapplied: that is refused as a field defined twice.
    if (!t->m_lovLangCol.empty() && m_def.m_transLangField.empty()) {
        // When the values live in another table and no scanned field pointed to a join that
        // reaches it, the name is empty and no language field is added.
        const std::string table = lovOwnTable ? base : transJoin;
        if (!table.empty()) {
            const std::string name = "Translation Language Field";
            if (!m_def.AddField(name, t->m_lovLangCol, DTYPE_TEXT, 1, 0, 1, table, ""))
                return Fail(kMsgFieldTwice, {name, m_def.m_name});
            m_def.m_transLangField = name;
        }
    }
    if (!t->m_lovActiveCol.empty() && m_def.m_activeFlagField.empty()) {
        const std::string name = "Active Entry Flag Field";
        if (!m_def.AddField(name, t->m_lovActiveCol, DTYPE_BOOL, 1, 0, 1, base, ""))
            return Fail(kMsgFieldTwice, {name, m_def.m_name});
        m_def.m_activeFlagField = name;
    }
    m_def.m_bTransFieldsDone = 1;
    return 0;
}

// The companions of a field whose codes a translation table translates: the code, the looked-up
// value, the code join and (for a table whose values live in a parent table) the value join,
// restricted to the language of the values or none.
uint16_t Setup::Translated(COVSqlFieldDef* f) {
    // For a field "Status" the companions are "Status.TransCode", "Status.TransValCalc",
    // "Status.TransValJoin" and "Status.TransLang". The first two read and translate the code; the
    // last two lie on the join that leads to the value.
    const std::string name = f->m_fieldName;
    const std::string column = f->m_colName;
    const std::string source = f->m_tableName;
    const std::string transTable = f->m_transTableName;
    COVJoinDef* through = nullptr;
    // The source may be a join alias. The column is checked against the real table behind it,
    // while the new code field and the code join keep the alias, so that they read the same joined
    // row as the field.
    const std::string table = m_def.GetJoinDef(source, through) ? through->m_tableName : source;
    COVTableDef* t = Table(table);
    COVColumnDef* columnDef = nullptr;
    // An unknown table or column leaves the field without companions and lets the set-up go on.
    if (!t || !t->GetColumnDef(column, columnDef)) return 0;
    auto refused = [&](const std::string& field) { return Fail(kMsgTransFieldRefused, {field, m_def.m_name, column, table}); };

    const std::string codeName = name + ".TransCode";
    COVSqlFieldDef* code = m_def.AddField(codeName, column, f->m_dataType, 1, 0, 0, source, "");
    if (!code) return refused(codeName);
    code->m_bSwitch26 = f->m_bSwitch26;
    code->m_bExtensionField = f->m_bExtensionField;
    code->m_textLength = f->m_textLength;
    code->m_bNoCopy = 1;
    code->m_bSystemField = 1;

    const std::string calcName = name + ".TransValCalc";
    COVSqlFieldDef* calc = m_def.AddField(calcName, "", f->m_dataType, 1, 0, 1, m_def.m_tableName, "");
    if (!calc) return refused(calcName);
    calc->m_bCalculated = 1;
    calc->m_bSystemField = 1;
    // The expression names the code field, not the field itself. For "Status" with table T and
    // type X it reads: LookupTransValue ([Status.TransCode], T, X).
    calc->m_calcExpr = "LookupTransValue ([" + codeName + "], " + transTable + ", " + f->m_transType + ")";

    COVTableDef* tt = Table(transTable);
    if (!tt) return Fail(kMsgNoTable, {transTable});
    // The counter belongs to the definition because Translated is called again from Surrogate, and
    // its aliases must not repeat those of the first step.
    const std::string codeAlias = Numbered("(Trans Code Join %d)", m_def.m_generatedJoinCount++) + " - " + transTable;
    COVJoinDef* valueJoin = AddJoin(NewJoin(source, transTable, {codeName}, {tt->m_lovNameCol}, codeAlias, 1));
    // A code is one of its list type: the same code of another type means something else.
    if (!tt->m_lovTypeCol.empty() && !f->m_transType.empty())
        valueJoin->m_destConstants.emplace_back(tt->m_lovTypeCol, f->m_transType);
    // Here the value lies one table further on. The value join starts at the Id of the code join's
    // row, so the path has two hops, and valueJoin then points to the second. Its number is the
    // counter after the increment: the first pair is "(Trans Code Join 0)" and "(Trans Value Join
    // 1)".
    if (!tt->m_lovTableName.empty() && tt->m_lovTableName != tt->m_name) {
        valueJoin->m_bOuterJoin = 0;
        const std::string valueAlias =
            Numbered("(Trans Value Join %d)", m_def.m_generatedJoinCount) + " - " + tt->m_lovTableName;
        valueJoin = AddJoin(NewJoin(codeAlias, tt->m_lovTableName, {codeAlias + ".Id"}, {tt->m_lovText140}, valueAlias, 1));
    }
    const std::string valueName = name + ".TransValJoin";
    const std::string langName = name + ".TransLang";
    // Both fields go on whichever join valueJoin points to now: the code join when the translation
    // table holds its own values, the value join otherwise. The language field must exist because
    // the search specification below names it.
    if (!Hidden(valueName, tt->m_lovValueCol, f->m_dataType, valueJoin->m_alias)) return refused(valueName);
    if (!Hidden(langName, tt->m_lovLangCol, DTYPE_TEXT, valueJoin->m_alias)) return refused(langName);
    valueJoin->m_searchSpec = "[" + langName + "] = LOVLanguage () OR [" + langName + "] IS NULL";
    return 0;
}

// --- Steps 2 and 3: extension tables and copied columns ----------------------------------------

void Setup::ExtJoins() {
    if (m_def.m_bExtJoinsDone) return;
    std::string table;
    int index = 0;
    for (int more = m_def.EnumExtTables(1, table, index); more; more = m_def.EnumExtTables(0, table, index)) {
        COVJoinDef* existing = nullptr;
        // A join the repository gives the extension table itself is kept as it is.
        if (m_def.GetJoinDef(table, existing)) continue;
        // The alias is the table name itself, so fields that give the extension table as their
        // table find this join by it. It is an outer join: a base row without an extension row is
        // still returned.
        COVJoinDef* join = AddJoin(NewJoin(m_def.m_tableName, table, {"Id"}, {"PAR_ROW_ID"}, table, 1));
        join->m_bExtensionJoin = 1;
    }
    m_def.m_bExtJoinsDone = 1;
}

void Setup::DenormCols() {
    if (m_def.m_bDenormDone) return;
    if (COVTableDef* t = Table(m_def.m_tableName)) {
        CStringArray names;
        m_def.GetFieldNameArray(names);
        for (const std::string& name : names) {
            COVSqlFieldDef* f = Field(name);
            // Only single-valued fields on the base table itself count, and only those whose
            // column the table definition lists as copied elsewhere.
            if (!f || f->m_bMultiValued || f->m_tableName != m_def.m_tableName || !t->m_denormCols.count(f->m_colName))
                continue;
            // The map is keyed by column, so when two fields show the same column the later one in
            // the name list is the one recorded. Both still get the flags below.
            m_def.m_denormCols[f->m_colName] = name;
            f->m_bForceActive = 1;
            f->m_bLinkSpec = 1;
        }
    }
    m_def.m_bDenormDone = 1;
}

// --- Step 4: the visibility intersection business component -------------------------------------

uint16_t Setup::VisIntersection() {
    if (m_def.m_bVisIntersectionDone || m_def.m_visMVLink.empty()) {
        m_def.m_bVisIntersectionDone = 1;
        return 0;
    }
    COVMVLinkDef* l = nullptr;
    // RequireMVLinkDef sets its failure on the definition, so it has to be carried over to the
    // store, where the caller of the set-up looks for it.
    if (uint16_t status = m_def.RequireMVLinkDef(m_def.m_visMVLink, l)) return From(status, &m_def);
    COVLinkDef* dest = nullptr;
    if (m_store.GetLinkDef(l->m_destLink, dest)) return Fail(kMsgNoDestLink, {l->m_destLink, l->m_name, m_def.m_name});
    // The destination link must end at the component the multi-value link names. Otherwise the
    // intersection columns read from it would relate records of another component.
    if (dest->m_childBusComp != l->m_destBusComp)
        return Fail(kMsgWrongDestChild, {l->m_destLink, l->m_name, m_def.m_name, l->m_destBusComp});
    l->m_pDestLinkDef = dest;
    l->m_bVisibilityLink = 1;

    // The name is derived from the component's own name, so a later set-up finds the component
    // registered by an earlier one and does not build a second.
    const std::string name = m_def.m_name + " - " + m_def.GetLocalString(kStrVisIntersectionBC);
    COVSqlBCDef* known = nullptr;
    if (!m_store.FindSqlBCDef(name, known)) {
        m_store.ClearErrorMsg();
        auto v = std::make_unique<COVSqlBCDef>();
        v->m_pDefStore = &m_store;
        v->m_name = name;
        v->m_className = "COVBusComp";
        v->m_tableName = dest->m_interTable;
        v->m_tableOwner = m_def.m_tableOwner;
        // The component is built complete right here, so it is marked as loaded and each set-up
        // step as done. Without the flags a request for it would try to load a definition by this
        // name and to run the steps on it.
        v->m_bLoaded = v->m_bSetUp = v->m_bTransFieldsDone = v->m_bExtJoinsDone = v->m_bDenormDone = 1;
        v->m_bVisIntersectionDone = v->m_bMVLinksDone = v->m_bVisibilityDone = v->m_bJoinsDone = 1;
        v->m_bExtFieldsDone = v->m_bMVLinkIndexDone = 1;
        v->AddSystemFields();
        v->AddField("Parent Id", dest->m_interParentCol, DTYPE_ID, 0, 0, 0, dest->m_interTable, "");
        v->AddField("Child Id", dest->m_interChildCol, DTYPE_ID, 0, 0, 0, dest->m_interTable, "");
        COVSqlBCDef* d = nullptr;
        if (uint16_t status = Loaded(l->m_destBusComp, d)) return status;
        CStringArray names;
        d->GetFieldNameArray(names);
        for (const std::string& fieldName : names) {
            COVSqlFieldDef* df = nullptr;
            // Of the destination's fields, only those on the intersection table that have a
            // pre-default are copied. VisIntersectionFields later hands these expressions on to
            // the surrogates.
            if (!d->GetSqlFieldDef(fieldName, df) || df->m_tableName != dest->m_interTable || df->m_preDefaultExpr.empty())
                continue;
            if (COVSqlFieldDef* copy = v->AddField(fieldName, df->m_colName, df->m_dataType, 0, 0, 0, df->m_tableName,
                                                   df->m_preDefaultExpr))
                CopyShape(*df, *copy);
        }
        // Links a record of the defined component to its intersection rows through "Parent Id",
        // the field added above on the link's parent column.
        auto link = std::make_unique<COVLinkDef>();
        link->m_name = m_def.m_name + "/" + name;
        link->m_parentBusComp = m_def.m_name;
        link->m_childBusComp = name;
        link->m_destField = "Parent Id";
        // Ownership passes to the store with release, so from here on the pointer the store
        // returns is the one to use; the local unique_ptr is empty.
        COVLinkDef* registered = m_store.AddLinkDef(COVDefStore::DataDefPtr<COVLinkDef>(link.release()));
        v->AddLink(registered);
        // A component registered meanwhile under that name is used in place of this one.
        if (m_store.AddSqlBCDef(COVDefStore::DataDefPtr<COVSqlBCDef>(v.release()))) m_store.ClearErrorMsg();
    }
    // The name is kept, not a pointer, and VisIntersectionFields asks the store for the component
    // again. That also works when the component was already registered.
    m_def.m_visIntersectionBC = name;
    m_def.m_bVisIntersectionDone = 1;
    return 0;
}

// --- Step 5: multi-value links -----------------------------------------------------------------

uint16_t Setup::MVLinks() {
    if (m_def.m_bMVLinksDone) return 0;
    // One counter runs through the links of the definition, so two links that lead to the same
    // table still get different join aliases.
    int counter = 0;
    std::vector<COVMVLinkDef*> links;
    for (const auto& [name, link] : m_def.m_mvLinkDefs) links.push_back(link.get());
    for (COVMVLinkDef* link : links)
        if (uint16_t status = MVLink(link, counter)) return status;
    // Must follow the loop: it reads the intersection alias that MVLink stores on the visibility
    // link and the surrogate names of its fields.
    if (!m_def.m_visMVLink.empty())
        if (uint16_t status = VisIntersectionFields()) return status;
    m_def.m_bMVLinksDone = 1;
    return 0;
}

uint16_t Setup::MVLink(COVMVLinkDef* l, int& counter) {
    const std::string& base = m_def.m_tableName;
    const bool visibility = l->m_name == m_def.m_visMVLink;
    CStringArray names;
    m_def.GetFieldNameArray(names);
    std::vector<COVSqlFieldDef*> fields;
    std::map<std::string, std::string> mapping;
    for (const std::string& name : names) {
        // Each field first stands for itself, so that a destination name without a counterpart on
        // this link can still match a field of the same name here.
        mapping[name] = name;
        COVSqlFieldDef* f = Field(name);
        if (f && f->m_bMultiValued && f->m_tableName == l->m_name) fields.push_back(f);
    }
    // A second pass, because the link's own fields must win over the identity entries. If the
    // destination's "Currency" is shown here as "Deal Currency", the entry for "Currency" becomes
    // "Deal Currency", even when this component has a "Currency" of its own.
    for (COVSqlFieldDef* f : fields) mapping[f->m_colName] = f->m_fieldName;

    COVSqlBCDef* d = nullptr;
    std::map<COVSqlFieldDef*, COVSqlFieldDef*> destOf;
    for (COVSqlFieldDef* f : fields) {
        l->m_parentChildFields[f->m_colName] = f->m_fieldName;
        // Looked up once, with the first field. A link without fields skips this and gets its
        // destination from the Loaded call further down, if it has a primary join.
        if (!d && !m_store.FindSqlBCDef(l->m_destBusComp, d)) return Fail(kMsgNoDestBusComp, {l->m_name, m_def.m_name});
        COVSqlFieldDef* df = nullptr;
        // This runs the destination's translation step first if needed, since the text case and
        // translation table read below are filled in there. It does not ask for a full set-up, so
        // links that lead back to this component do not recurse here.
        if (uint16_t status = d->ValidateSqlFieldDef(f->m_colName, df)) return From(status, d);
        destOf[f] = df;
        f->m_bRequired = df->m_bRequired;
        f->m_dataType = df->m_dataType;
        CopyShape(*df, *f);
        // The destination can only add the restriction: a field that is read-only here stays so
        // when the destination field is writable.
        if (df->m_bReadOnly) f->m_bReadOnly = 1;
        if (!f->m_pickListName.empty() && !df->m_transTableName.empty()) f->m_bTransPickList = 1;
        // Translates the destination's name of a currency or exchange date field into this
        // component's name for it. An empty name leaves the target alone; a name without a field
        // here fails the set-up, because the amount could not be tied to its currency.
        auto mapped = [&](const std::string& destName, std::string& target) -> uint16_t {
            if (destName.empty()) return 0;
            auto it = mapping.find(destName);
            if (it == mapping.end() || !Field(it->second))
                return Fail(kMsgNotMapped, {f->m_fieldName, l->m_name, m_def.m_name, destName});
            target = it->second;
            return 0;
        };
        if (uint16_t status = mapped(df->m_currCodeField, f->m_currCodeField)) return status;
        if (uint16_t status = mapped(df->m_exchDateField, f->m_exchDateField)) return status;
    }

    COVLinkDef* dest = nullptr;
    if (m_store.GetLinkDef(l->m_destLink, dest)) return Fail(kMsgNoDestLink, {l->m_destLink, l->m_name, m_def.m_name});
    if (dest->m_childBusComp != l->m_destBusComp)
        return Fail(kMsgWrongDestChild, {l->m_destLink, l->m_name, m_def.m_name, l->m_destBusComp});
    l->m_pDestLinkDef = dest;

    // Without a primary id there is no single row to join to. The link is complete with its fields
    // and destination link, and its fields get no surrogates.
    if (l->m_primaryIdField.empty()) return 0;
    COVSqlFieldDef* p = Field(l->m_primaryIdField);
    if (!p) return Fail(kMsgNoField, {l->m_primaryIdField, m_def.m_name});
    if (p->m_bSystemField) return Fail(kMsgPrimaryIsSystem, {l->m_name, m_def.m_name});
    if (!l->m_bSwitch2) {
        // The default goes into the first free place: the pre-default, or the post-default when a
        // pre-default is given. When both are filled, neither is touched.
        if (p->m_preDefaultExpr.empty()) {
            p->m_preDefaultExpr = m_def.GetLocalString(kStrPrimaryPreDefault);
        } else if (p->m_postDefaultExpr.empty()) {
            p->m_postDefaultExpr = m_def.GetLocalString(kStrPrimaryPreDefault);
        }
    }
    p->m_bLinkSpec = 1;
    if (!l->m_bUsePrimaryJoin) return 0;

    if (uint16_t status = Loaded(l->m_destBusComp, d)) return status;
    // The number is used up only for links other than the visibility link, whose fixed alias does
    // not depend on the order of the links.
    const std::string primaryAlias =
        visibility ? std::string(kVisMvgAlias) : WithNumber(m_def, kStrMvgJoinAlias, counter++) + d->m_tableName;
    // Leads from the primary id to the destination row. It is an outer join, so a record without a
    // primary is still read, except for the visibility link, where the inner join leaves such
    // records out.
    COVJoinDef* primary = AddJoin(NewJoin(base, d->m_tableName, {p->m_fieldName}, {"ROW_ID"}, primaryAlias, visibility ? 0 : 1));
    primary->m_bVisibilityJoin = visibility ? 1 : 0;
    primary->m_pMVLinkDef = l;
    l->m_primaryJoinAlias = primaryAlias;

    const std::string sourceName = l->m_sourceField.empty() ? std::string("Id") : l->m_sourceField;
    COVSqlFieldDef* sourceField = Field(sourceName);
    if (!sourceField) return Fail(kMsgNoField, {sourceName, m_def.m_name});

    const std::string& inter = dest->m_interTable;
    COVJoinDef* interJoin = nullptr;
    // The intersection row is found by parent and child together, and the parent side needs a
    // single value, so a multi-valued source field rules the join out.
    if (!inter.empty() && !sourceField->m_bMultiValued) {
        // The join is made only if something uses it: the link's switch, visibility, or at least
        // one single-valued field that lies on the intersection table.
        bool wanted = l->m_bSwitch2 || visibility;
        for (const auto& [f, df] : destOf)
            if (!df->m_bMultiValued && df->m_tableName == inter) wanted = true;
        if (wanted) {
            std::string from;
            std::string primaryName;
            if (uint16_t status = m_def.GetMVLinkJoinSources(l, from, primaryName)) return From(status, &m_def);
            const std::string alias =
                visibility ? std::string(kVisMvgInterAlias) : WithNumber(m_def, kStrMvgJoinAlias, counter++) + inter;
            // By position, the primary id meets the child column and the source field meets the
            // parent column. Swapping either list alone would match the wrong ids. The two joins
            // then point to each other as a pair.
            interJoin = AddJoin(NewJoin(base, inter, {primaryName, from}, {dest->m_interChildCol, dest->m_interParentCol},
                                        alias, visibility ? 0 : 1));
            interJoin->m_pPairJoinDef = primary;
            interJoin->m_bVisibilityJoin = visibility ? 1 : 0;
            primary->m_pPairJoinDef = interJoin;
            l->m_interJoinAlias = alias;
        }
    }

    const bool wideStyle = m_def.m_sqlStyle == 2 || m_def.m_sqlStyle == 5;
    // Destination fields that share a join there share one here too. An entry is made only after
    // the join has been added, so a join found in this map can serve as a source for later ones.
    std::map<std::string, std::string> joinsByTable;  // D's join alias -> the join made for it here
    for (COVSqlFieldDef* f : fields) {
        COVSqlFieldDef* df = destOf[f];
        // A field that is multi-valued in the destination as well has no single value on the
        // primary row, so it gets no surrogate.
        if (df->m_bMultiValued) continue;
        std::string alias;
        if (df->m_tableName == d->m_tableName) {
            alias = primaryAlias;
        } else if (df->m_tableName == inter) {
            if (!interJoin) continue;
            alias = interJoin->m_alias;
        } else {
            if (wideStyle && !visibility) continue;
            // The destination's joins are needed now, among them those its own set-up adds for
            // extension tables. If it is already being set up on this thread, the call returns at
            // once and its joins are used as far as they exist.
            if (uint16_t status = m_store.SetupBC(d)) return status;
            // D may still be in set-up here (before its extension fields are marked).
            if (d->m_extensionType == 2 && (df->m_bExtensionField || ExtTables(*d).count(df->m_tableName))) continue;
            COVJoinDef* dj = nullptr;
            if (!d->GetJoinDef(df->m_tableName, dj)) continue;
            auto made = joinsByTable.find(df->m_tableName);
            if (made != joinsByTable.end()) {
                alias = made->second;
            } else {
                // The number is taken before it is known whether the join can be built, so the
                // numbers of the aliases may have gaps.
                alias = WithNumber(m_def, kStrMvgJoinAlias, counter++) + df->m_tableName;
                CStringArray sources;
                std::string sourceTable;
                bool reachable = true;
                // Each source field of the destination's join must be readable from here: on the
                // primary row, on the intersection row, or on a join already made for an earlier
                // field. If one is not, no join is made and the field goes without a surrogate.
                for (const std::string& sf : dj->m_sourceFields) {
                    COVSqlFieldDef* sfd = nullptr;
                    if (!d->GetSqlFieldDef(sf, sfd)) return Fail(kMsgNoField, {sf, d->m_name});
                    std::string via;
                    if (sfd->m_tableName == d->m_tableName) {
                        via = primaryAlias;
                    } else if (sfd->m_tableName == inter && interJoin) {
                        via = interJoin->m_alias;
                    } else if (auto j = joinsByTable.find(sfd->m_tableName); j != joinsByTable.end()) {
                        via = j->second;
                    } else {
                        reachable = false;
                        break;
                    }
                    const std::string hidden = alias + m_def.GetLocalString(kStrSourceFieldInfix) + sf;
                    COVSqlFieldDef* h = Hidden(hidden, sfd->m_colName, sfd->m_dataType, via);
                    // Null is acceptable when a field of that name is there already; only a name
                    // that still cannot be found is a failure.
                    if (!h && !Field(hidden)) return Fail(kMsgTransFieldRefused, {hidden, m_def.m_name, sfd->m_colName, via});
                    if (h) CopyShape(*sfd, *h);
                    sources.push_back(hidden);
                    // The first source field decides the source table. JoinFields later refuses a
                    // join whose source fields lie on different tables.
                    if (sourceTable.empty()) sourceTable = via;
                }
                if (!reachable) continue;
                AddJoin(NewJoin(sourceTable, dj->m_tableName, sources, dj->m_destColumns, alias, dj->m_bOuterJoin));
                joinsByTable[df->m_tableName] = alias;
            }
        }
        if (uint16_t status = Surrogate(l, f, df, alias, mapping)) return status;
    }
    return 0;
}

// The hidden field through which a multi-valued field's primary value is read with the record.
// A calculated destination field is calculated here too, its value written with the names this
// component gives the destination's fields (names).
uint16_t Setup::Surrogate(COVMVLinkDef* l, COVSqlFieldDef* f, COVSqlFieldDef* df, const std::string& alias,
                          const std::map<std::string, std::string>& names) {
    // The alias makes the name unique for each join: "Visibility Mvg Alias.Sales Rep" is the
    // surrogate of "Sales Rep" on the visibility join.
    const std::string name = alias + "." + f->m_fieldName;
    COVSqlFieldDef* s = Hidden(name, df->m_colName, df->m_dataType, alias);
    // The name is taken, so that field serves as the surrogate and is left as it is.
    if (!s) {
        f->m_surrogateName = name;
        return 0;
    }
    s->m_bCalculated = df->m_bCalculated;
    if (!df->m_calcExpr.empty()) {
        COVQuery query;
        // The expression was written with the destination's field names. With "Last" shown here as
        // "Contact Last", a reference to [Last] has to become [Contact Last], or it would be
        // looked up among this component's fields.
        query.SetRenameMap(&names);
        std::string text;
        uint16_t status = query.Parse(df->m_calcExpr);
        if (!status) status = query.GetQueryText(text);
        if (status) return From(status, &query);
        s->m_calcExpr = text;
    }
    s->m_parentName = f->m_fieldName;
    CopyShape(*df, *s);
    s->m_transTableName = df->m_transTableName;
    s->m_transType = df->m_transType;
    // The translation step of this definition is already over and will not see this field, so its
    // companions are made here. They start from the join alias, which Translated resolves to the
    // real table.
    if (!s->m_transTableName.empty())
        if (uint16_t status = Translated(s)) return status;
    if (l->m_name == m_def.m_visMVLink && f->m_fieldName == m_def.m_personField)
        s->m_preDefaultExpr =
            m_def.GetLocalString(kStrPersonPreDefault) + " " + m_def.GetLocalString(kStrPersonPreDefaultArg);
    f->m_surrogateName = name;
    return 0;
}

uint16_t Setup::VisIntersectionFields() {
    COVMVLinkDef* l = nullptr;
    if (uint16_t status = m_def.RequireMVLinkDef(m_def.m_visMVLink, l)) return From(status, &m_def);
    COVSqlBCDef* v = nullptr;
    if (uint16_t status = Loaded(m_def.m_visIntersectionBC, v)) return status;
    // There is no intersection join when the link has no primary join or its conditions were not
    // met; then there is nothing to put fields on.
    if (l->m_interJoinAlias.empty() || !l->m_pDestLinkDef) return 0;
    const COVLinkDef* dest = l->m_pDestLinkDef;
    const std::string& alias = l->m_interJoinAlias;
    CStringArray names;
    m_def.GetFieldNameArray(names);
    // Finds columns of the base table that the intersection table keeps a copy of, and adds a
    // hidden field for each copy on the intersection join. HasDenormCol fills copy with the
    // column's name there.
    if (COVTableDef* inter = Table(dest->m_interTable)) {
        for (const std::string& name : names) {
            COVSqlFieldDef* f = Field(name);
            std::string copy;
            if (f && !f->m_bMultiValued && f->m_tableName == m_def.m_tableName &&
                inter->HasDenormCol(f->m_colName, m_def.m_tableName, copy))
                Hidden(l->m_name + "." + copy, copy, f->m_dataType, alias);
        }
    }
    // Passes pre-defaults from the intersection component to the surrogates. The match goes by the
    // destination field name, which a multi-valued field holds as its column. It replaces an
    // expression Surrogate may have set, the one for the person field included.
    for (const std::string& name : names) {
        COVSqlFieldDef* f = Field(name);
        COVSqlFieldDef* s = nullptr;
        COVSqlFieldDef* vf = nullptr;
        if (!f || !f->m_bMultiValued || f->m_tableName != l->m_name || f->m_surrogateName.empty()) continue;
        if (!m_def.GetSqlFieldDef(f->m_surrogateName, s) || !v->GetSqlFieldDef(f->m_colName, vf)) continue;
        if (!vf->m_preDefaultExpr.empty()) s->m_preDefaultExpr = vf->m_preDefaultExpr;
    }
    Hidden(l->m_name + ".Child Id", dest->m_interChildCol, DTYPE_ID, alias);
    return 0;
}

// --- Step 6: visibility ------------------------------------------------------------------------

uint16_t Setup::Visibility() {
    if (m_def.m_bVisibilityDone) return 0;
    const std::string positionField = m_def.GetLocalString(kStrVisPositionField);
    uint16_t status = 0;
    if (m_def.m_visMVLink.empty()) {
        if (!m_def.m_ownerField.empty()) {
            COVSqlBCDef* employee = nullptr;
            if ((status = Loaded("Employee", employee))) return status;
            const std::string alias = m_def.GetLocalString(kStrOwnerJoinAlias);
            // An inner join from the owner field to the employee's row, from which the position is
            // read: record, owner, employee, primary position.
            COVJoinDef* join = AddJoin(NewJoin(m_def.m_tableName, employee->m_tableName, {m_def.m_ownerField}, {"ROW_ID"}, alias, 0));
            join->m_bOnDemand = 1;
            COVSqlFieldDef* position = nullptr;
            if (!employee->GetSqlFieldDef("Primary Position Id", position))
                return Fail(kMsgNoField, {"Primary Position Id", employee->m_name});
            m_def.AddField(positionField, position->m_colName, DTYPE_ID, 1, 0, 1, alias, "");
            // Must come after the position field is added, because the reporting join uses that
            // field as its source.
            status = ReportingJoin();
        } else if (!m_def.m_positionField.empty()) {
            // The record's own position: the field takes the position field's column where that
            // field lies.
            COVSqlFieldDef* position = Field(m_def.m_positionField);
            if (!position) return Fail(kMsgNoField, {m_def.m_positionField, m_def.m_name});
            m_def.AddField(positionField, position->m_colName, DTYPE_ID, 1, 0, 1, position->m_tableName, "");
            status = ReportingJoin();
        }
    } else {
        std::string mode;
        if (auto it = m_def.m_userProps.find("Manager List Mode"); it != m_def.m_userProps.end()) mode = it->second;
        // The mode is compared without regard to case. The parameter is an unsigned char because
        // tolower is undefined for negative values other than EOF.
        std::transform(mode.begin(), mode.end(), mode.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (mode == "team") {
            const std::string name = m_def.GetLocalString(kStrVisManagerField);
            // In team mode the manager is read through the visibility link itself: the field's
            // table is the link name, and its column is the name of a field of the destination. No
            // reporting join is made.
            COVSqlFieldDef* f = m_def.AddField(name, "Sales Team Reports To", DTYPE_ID, 1, 0, 1, m_def.m_visMVLink, "");
            if (!f) return Fail(kMsgFieldTwice, {name, m_def.m_name});
            f->m_bMultiValued = 1;
            f->m_bNoCopy = 1;
        } else {
            COVMVLinkDef* l = nullptr;
            if ((status = m_def.RequireMVLinkDef(m_def.m_visMVLink, l))) return From(status, &m_def);
            if (!l->m_primaryIdField.empty()) {
                COVLinkDef* dest = nullptr;
                if (m_store.GetLinkDef(l->m_destLink, dest))
                    return Fail(kMsgNoDestLink, {l->m_destLink, l->m_name, m_def.m_name});
                if (dest->m_childBusComp != l->m_destBusComp)
                    return Fail(kMsgWrongDestChild, {l->m_destLink, l->m_name, m_def.m_name, l->m_destBusComp});
                // Both fields lie on the alias MVLink gives the intersection join of the
                // visibility link. The position comes from the child column, the parent id from
                // the parent column.
                m_def.AddField(m_def.GetLocalString(kStrVisParentField), dest->m_interParentCol, DTYPE_ID, 1, 0, 1,
                               kVisMvgInterAlias, "");
                m_def.AddField(positionField, dest->m_interChildCol, DTYPE_ID, 1, 0, 1, kVisMvgInterAlias, "");
                status = ReportingJoin();
            }
        }
    }
    if (status) return status;
    m_def.m_bVisibilityDone = 1;
    return 0;
}

// Adds the way from a record's position to the positions above it. The join matches the visibility
// position field with "Position Id", and the manager field reads "Parent Position Id" from the
// joined row. The caller must have added the position field, or JoinFields fails when it looks up
// the join's source.
uint16_t Setup::ReportingJoin() {
    COVSqlBCDef* reporting = nullptr;
    if (uint16_t status = Loaded("Position Reporting Relationship", reporting)) return status;
    COVSqlFieldDef* position = nullptr;
    if (!reporting->GetSqlFieldDef("Position Id", position)) return Fail(kMsgNoField, {"Position Id", reporting->m_name});
    const std::string alias = m_def.GetLocalString(kStrReportingJoinAlias);
    COVJoinDef* join = AddJoin(NewJoin(m_def.m_tableName, reporting->m_tableName,
                                       {m_def.GetLocalString(kStrVisPositionField)}, {position->m_colName}, alias, 0));
    join->m_bOnDemand = 1;
    COVSqlFieldDef* parent = nullptr;
    if (!reporting->GetSqlFieldDef("Parent Position Id", parent))
        return Fail(kMsgNoField, {"Parent Position Id", reporting->m_name});
    m_def.AddField(m_def.GetLocalString(kStrVisManagerField), parent->m_colName, DTYPE_ID, 1, 0, 1, alias, "");
    return 0;
}

// --- Steps 7 to 9 ------------------------------------------------------------------------------

uint16_t Setup::JoinFields() {
    if (m_def.m_bJoinsDone) return 0;
    std::vector<COVJoinDef*> joins;
    // The pointers are gathered first, so the loop does not depend on the join list while
    // AddJoinSystemFields works on the definition.
    for (const auto& owned : m_def.m_joinDefs) joins.push_back(owned.get());
    for (COVJoinDef* join : joins) {
        m_def.AddJoinSystemFields(join);
        for (size_t i = 0; i < join->m_sourceFields.size(); ++i) {
            COVSqlFieldDef* source = Field(join->m_sourceFields[i]);
            if (!source) return Fail(kMsgNoField, {join->m_sourceFields[i], m_def.m_name});
            const std::string& table = source->m_tableName;
            // The first source field sets the source table, replacing the one given when the join
            // was made; the others must lie on the same table, since a join starts from one place.
            if (i == 0) {
                join->m_sourceTable = table;
            } else if (table != join->m_sourceTable) {
                return Fail(kMsgTwoSourceTables, {m_def.m_name, join->m_sourceTable, table});
            }
            COVJoinDef* from = nullptr;
            // When the source field lies on another join, this join refers to that one, which has
            // to come first in a statement. With B's source on alias A, B refers to A.
            if (m_def.GetJoinDef(table, from) && from != join) {
                if (uint16_t status = join->SetRefJoinDef(from)) return Fail(status, {"Join", join->m_alias, from->m_alias});
            } else if (table != m_def.m_tableName) {
                // The source lies neither on the base table nor on another join, so its table is
                // recorded as an intersection table.
                join->m_bInterOnly = 1;
                join->m_interTableName = table;
            }
        }
    }
    m_def.m_bJoinsDone = 1;
    return 0;
}

void Setup::ExtFields() {
    if (m_def.m_bExtFieldsDone) return;
    // Collected once before the loop, so the table definition is not enumerated again for each
    // field.
    const std::set<std::string> extTables = ExtTables(m_def);
    for (auto& [name, field] : m_def.m_fieldDefs)
        if (extTables.count(field->m_tableName)) field->m_bExtensionField = 1;
    m_def.m_bExtFieldsDone = 1;
}

void Setup::MVLinkIndex() {
    if (m_def.m_bMVLinkIndexDone) return;
    // If two links use the same primary id field, the one visited later holds the entry. The map
    // points to links the definition owns, so it has to be cleared whenever they are.
    for (const auto& [name, link] : m_def.m_mvLinkDefs)
        if (!link->m_primaryIdField.empty()) m_def.m_mvLinksByPrimaryId[link->m_primaryIdField] = link.get();
    m_def.m_bMVLinkIndexDone = 1;
}

}  // namespace

// --- The store's set-up --------------------------------------------------------------------------

uint16_t COVDefStore::SetupBC(COVSqlBCDef* def) {
    if (!def) return 0;
    // The repository lock is taken before the component lock, and other code that needs both must
    // keep this order to avoid a deadlock. MVLink can come back here on the same thread for a
    // destination, so both locks have to allow being taken again.
    COVMTLock fileLock(m_repositoryLock);
    COVMTLock lock(m_sqlBCLock);
    // For a definition in set-up on this thread, success is returned although it is not finished.
    // Without this, two components whose links lead to each other would recurse without end.
    if (def->m_bSetUp || InSetup(def)) return 0;
    if (!def->m_bLoaded && def->m_pDefStore == this) {
        COVSqlBCDef* loaded = nullptr;
        if (uint16_t status = GetSqlBCDef(def->m_name, loaded, 1)) return status;
    }
    uint16_t status = 0;
    {
        // The guard's scope ends before the failure branch, so the definition is off the list by
        // the time UnSetup empties it.
        SetupGuard guard(def);
        status = Setup(*this, *def).Run();
    }
    if (status) {
        // The next request loads the definition and sets it up from the start.
        if (def->m_pDefStore == this) def->UnSetup();
        return status;
    }
    // Set last, so the flag stands for a run without failure. The message is cleared because
    // optional lookups in the steps may have left one behind.
    def->m_bSetUp = 1;
    ClearErrorMsg();
    return 0;
}

// --- The definition's side -----------------------------------------------------------------------

uint16_t COVSqlBCDef::CreateSqlObj(COVModelPhysDef* model, COVSqlObj*& sqlObj) {
    // Nulled first, so the caller has no stale pointer on any of the failure paths. The order is
    // set-up, logon, pool, then a new object from the data source.
    sqlObj = nullptr;
    if (!model) return Fail(OVMSG_DATAMGR_NOT_STARTED);
    if (uint16_t status = model->SetupBC(this)) {
        SetErrorMsg(status, nullptr, model);
        return status;
    }
    if (uint16_t status = Logon(model)) return status;
    COVDataMgrState* state = COVDataMgrState::GetState();
    if (!state) return Fail(OVMSG_DATAMGR_NOT_STARTED);
    uint16_t status = 0;
    COVSqlObj* pooled = nullptr;
    if (state->TakePooledSqlObj(m_name, pooled, model, status)) {
        // The pool can hand out an object together with a failure. The error is taken over first,
        // as it is held by the object that is then deleted.
        if (status) {
            SetErrorMsg(status, nullptr, pooled);
            delete pooled;
            return status;
        }
        sqlObj = pooled;
        ClearErrorMsg();
        return 0;
    }
    COVDataSource* source = nullptr;
    if ((status = model->GetDataSource(m_dataSourceName, source))) {
        SetErrorMsg(status, nullptr, model);
        return status;
    }
    // The same replacement as in Logon, so the object is created on the data source the session
    // was logged on to.
    if (source->m_bNonSQL && (status = model->GetDataSource("", source))) {
        SetErrorMsg(status, nullptr, model);
        return status;
    }
    if ((status = source->CreateSqlObj(this, model, sqlObj))) {
        SetErrorMsg(status, nullptr, source);
        // A connector may hand back the object it could not complete: it is the caller's.
        delete sqlObj;
        // The caller must not see the pointer just deleted.
        sqlObj = nullptr;
        return status;
    }
    ClearErrorMsg();
    return 0;
}

uint16_t COVSqlBCDef::Logon(COVModelPhysDef* model) {
    COVDataSource* source = nullptr;
    if (uint16_t status = model->GetDataSource(m_dataSourceName, source)) {
        SetErrorMsg(status, nullptr, model);
        return status;
    }
    if (source->m_bNonSQL) {
        if (uint16_t status = model->GetDataSource("", source)) {
            SetErrorMsg(status, nullptr, model);
            return status;
        }
    }
    // The session's logon loop, with the callback its login keeps.
    if (uint16_t status = model->LogonDataSource(source)) {
        SetErrorMsg(status, nullptr, model);
        return status;
    }
    return 0;
}

uint16_t COVSqlBCDef::GetNewDbConn(COVModelPhysDef* model, COVDbConn*& conn) {
    conn = nullptr;
    if (!model) return Fail(OVMSG_DATAMGR_NOT_STARTED);
    COVDataSource* source = nullptr;
    uint16_t status = model->GetDataSource(m_dataSourceName, source);
    if (!status) status = model->LogonAgain(source, conn);
    // One check serves both calls: the logon is skipped when the data source was not found, and
    // either failure is set on the model.
    if (status) {
        SetErrorMsg(status, nullptr, model);
        return status;
    }
    return 0;
}

void COVSqlBCDef::UnSetup() {
    // Once SQL objects were made from the definition, it is left untouched, since they may still
    // use its fields and joins.
    if (m_bSqlObjsMade.load()) return;
    ClearChildren();
    m_bTransFieldsDone = m_bExtJoinsDone = m_bDenormDone = m_bVisIntersectionDone = 0;
    m_bMVLinksDone = m_bVisibilityDone = m_bExtFieldsDone = m_bMVLinkIndexDone = 0;
    // Starts the numbering of the translation joins afresh, so that a repeated set-up gives the
    // same aliases as the first.
    m_generatedJoinCount = 0;
    m_activeFlagField.clear();
    m_transLangField.clear();
    m_visIntersectionBC.clear();
    m_denormCols.clear();
    // The index holds plain pointers to the links, so it must not outlive the children cleared
    // above.
    m_mvLinksByPrimaryId.clear();
    // The data-source set-up runs again with the next load, so that the extension type comes
    // back with it.
    ResetDataSource();
}

// Finds a field with its translation properties filled in. It loads the definition if needed and
// runs the translation step alone, which lets MVLink read a destination that is not set up, or is
// in set-up itself. Failures from the store are repeated on this definition, where the caller
// reads them.
uint16_t COVSqlBCDef::ValidateSqlFieldDef(const std::string& name, COVSqlFieldDef*& def) {
    def = nullptr;
    if (!m_bLoaded && m_pDefStore) {
        COVSqlBCDef* loaded = nullptr;
        if (uint16_t status = m_pDefStore->GetSqlBCDef(m_name, loaded, 1)) {
            SetErrorMsg(status, nullptr, m_pDefStore);
            return status;
        }
    }
    if (!m_bTransFieldsDone && m_pDefStore) {
        COVMTLock fileLock(m_pDefStore->RepositoryLock());
        if (uint16_t status = Setup(*m_pDefStore, *this).TransFields()) {
            SetErrorMsg(status, nullptr, m_pDefStore);
            return status;
        }
    }
    if (!GetSqlFieldDef(name, def)) return Fail(kMsgNoField, {name, m_name});
    return 0;
}

int COVSqlBCDef::GetNumSqlFieldDefs() const {
    std::lock_guard<std::recursive_mutex> lock(m_bcLock);
    return static_cast<int>(m_fieldDefs.size());
}

void COVSqlBCDef::GetFieldNameArray(CStringArray& names) const {
    std::lock_guard<std::recursive_mutex> lock(m_bcLock);
    // A copy made under the lock, so the caller can walk the names while it adds fields to the
    // definition.
    names = m_fieldNames;
}

// Turns a missing link into a failure with a message. It is set on this definition, so the set-up
// has to carry it over to the store.
uint16_t COVSqlBCDef::RequireMVLinkDef(const std::string& name, COVMVLinkDef*& def) {
    if (!GetMVLinkDef(name, def)) return Fail(kMsgNoMVLink, {name, m_name});
    return 0;
}

uint16_t COVSqlBCDef::GetMVLinkJoinSources(COVMVLinkDef* link, std::string& source, std::string& primary) {
    const std::string sourceName = link->m_sourceField.empty() ? std::string("Id") : link->m_sourceField;
    COVSqlFieldDef* sourceField = nullptr;
    COVSqlFieldDef* primaryField = nullptr;
    if (uint16_t status = ValidateSqlFieldDef(sourceName, sourceField)) return status;
    if (uint16_t status = ValidateSqlFieldDef(link->m_primaryIdField, primaryField)) return status;
    source = sourceField->m_fieldName;
    primary = primaryField->m_fieldName;
    COVJoinDef* join = nullptr;
    // The intersection join needs both source fields on one table, or JoinFields refuses it. If
    // the primary id lies on join X and X hangs on the source field alone, the join's own Id takes
    // its place: source "Id" becomes "X.Id".
    if (sourceField->m_tableName != primaryField->m_tableName && GetJoinDef(primaryField->m_tableName, join) &&
        join->m_sourceFields.size() == 1 && join->m_sourceFields[0] == source)
        source = join->m_alias + ".Id";
    return 0;
}

void COVSqlBCDef::GetPrimeKeyFieldNames(const char* indexName, CStringArray& names) {
    names.clear();
    if (!m_pDefStore) return;
    // Key fields of the table (or join alias) through the user key of table tableDef.
    auto keyOf = [&](const std::string& table, COVTableDef* tableDef, const char* index, int depth, auto& self) -> void {
        // The depth limit ends the recursion when joins lead back to a table already visited; the
        // base table is depth 0. The lambda receives itself as an argument because it cannot name
        // itself.
        if (!tableDef || depth > 8) return;
        CStringArray columns;
        COVIndexDef* indexDef = nullptr;
        // The named index is used for the base table if it exists; otherwise, and for joined
        // tables, the user primary key decides.
        if (index && tableDef->GetIndexDef(index, indexDef)) {
            std::string column;
            int at = 0;
            for (int more = indexDef->EnumColumns(1, column, at); more; more = indexDef->EnumColumns(0, column, at))
                columns.push_back(column);
        } else {
            std::string column;
            int at = 0;
            for (int more = tableDef->EnumUserPrimaryKeyCols(1, column, at); more;
                 more = tableDef->EnumUserPrimaryKeyCols(0, column, at))
                columns.push_back(column);
        }
        CStringArray fieldNames;
        GetFieldNameArray(fieldNames);
        // The outer loop runs over the columns, so the names come out in key order. A column that
        // no single-valued field shows adds nothing.
        for (const std::string& column : columns) {
            for (const std::string& name : fieldNames) {
                COVSqlFieldDef* f = nullptr;
                if (!GetSqlFieldDef(name, f) || f->m_bMultiValued || f->m_tableName != table || f->m_colName != column)
                    continue;
                // A system field ends the search for this column without adding a name.
                if (f->m_bSystemField) break;
                if (f->m_dataType != DTYPE_ID) {
                    names.push_back(name);
                    break;
                }
                // An id says little to a user, so it is replaced by the key of the row it leads
                // to, through the first join that has it as its sole source. With key columns A
                // (text) and B (id, joined to a table whose key is C), the result is the fields of
                // A and C. An id without such a join adds nothing.
                for (const auto& join : m_joinDefs) {
                    if (join->m_sourceFields.size() != 1 || join->m_sourceFields[0] != name) continue;
                    COVTableDef* joined = nullptr;
                    if (m_pDefStore->GetTableDef(join->m_tableName, joined))
                        self(join->m_alias, joined, nullptr, depth + 1, self);
                    break;
                }
                break;
            }
        }
    };
    COVTableDef* base = nullptr;
    if (m_pDefStore->GetTableDef(m_tableName, base)) keyOf(m_tableName, base, indexName, 0, keyOf);
    m_pDefStore->ClearErrorMsg();
}

// The index is the position last returned, so the caller must pass it back unchanged: a restart
// gives 0, the next call 1. Past the end, def is null and the result 0.
int COVSqlBCDef::EnumJoinDefs(int restart, COVJoinDef*& def, int& index) const {
    index = restart ? 0 : index + 1;
    def = index >= 0 && static_cast<size_t>(index) < m_joinDefs.size() ? m_joinDefs[index].get() : nullptr;
    return def ? 1 : 0;
}

// The position points to the entry to be returned next and is advanced before returning. The first
// call must restart, since a fresh iterator may not be compared, and clearing the map, as UnSetup
// does, makes a position invalid.
int COVSqlBCDef::EnumDenormCols(int restart, std::string& column, std::string& fieldName,
                                std::map<std::string, std::string>::const_iterator& position) const {
    if (restart) position = m_denormCols.begin();
    if (position == m_denormCols.end()) return 0;
    column = position->first;
    fieldName = position->second;
    ++position;
    return 1;
}

int COVSqlBCDef::EnumExtTables(int restart, std::string& table, int& index) const {
    table.clear();
    COVTableDef* def = nullptr;
    if (!m_pDefStore || !m_pDefStore->GetTableDef(m_tableName, def)) return 0;
    return def->EnumExtTables(restart, table, index);
}

int COVSqlBCDef::EnumDeleteLinkDefs(int restart, COVLinkDef*& def, int& index) {
    def = nullptr;
    if (!m_bDeleteLinksBuilt && m_pDefStore) {
        // The store's enumeration loads links and definitions under its own locks, taken before
        // this definition's: the list is made first and entered under the link lock.
        std::vector<COVLinkDef*> links;
        COVLinkDef* link = nullptr;
        COVDefPos pos = 0;
        for (int more = m_pDefStore->EnumLinkDefs(1, link, pos); more; more = m_pDefStore->EnumLinkDefs(0, link, pos)) {
            COVSqlBCDef* parent = nullptr;
            COVSqlBCDef* child = nullptr;
            if (!m_pDefStore->FindSqlBCDef(link->m_parentBusComp, parent) ||
                !m_pDefStore->FindSqlBCDef(link->m_childBusComp, child)) {
                // A link with an end that cannot be found is marked and passed over.
                link->m_bExcludedFromEnum = 1;
                continue;
            }
            // Links are matched by table, not by component name, so components on the same table
            // get the same links, whether the table is on the parent or the child side.
            if (!parent->m_tableName.empty() && !child->m_tableName.empty() &&
                (parent->m_tableName == m_tableName || child->m_tableName == m_tableName))
                links.push_back(link);
        }
        m_pDefStore->ClearErrorMsg();
        std::lock_guard<std::recursive_mutex> lock(m_linkLock);
        // Checked again under the lock, because another thread may have finished its list
        // meanwhile. The first list stays, so the index of an enumeration already running still
        // fits.
        if (!m_bDeleteLinksBuilt) {
            m_deleteLinks = std::move(links);
            m_bDeleteLinksBuilt = 1;
        }
    }
    std::lock_guard<std::recursive_mutex> lock(m_linkLock);
    index = restart ? 0 : index + 1;
    if (index < 0 || static_cast<size_t>(index) >= m_deleteLinks.size()) return 0;
    def = m_deleteLinks[index];
    return 1;
}

// Gives the error object that the calling thread's model keeps for this component, so threads that
// share the definition do not share one message. A result of 0, with target left as it was, means
// that the program has one thread or this thread has no model.
int COVSqlBCDef::GetMTErrorObj(COVObjectBase*& target) {
    if (!OVIsMultiThreaded()) return 0;
    COVModelPhysDef* model = COVModelPhysDef::GetThreadModel();
    if (!model) return 0;
    target = model->GetBCErrorObj(m_name);
    return 1;
}
