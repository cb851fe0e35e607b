// COVSqlObj: the SELECT statement and its parts in the object's SQL style: the select list, the
// FROM list with aliases and joins, the join conditions, named searches, search specification
// and parent link of the WHERE clause, the ORDER BY with its index prefix, the value and key
// fragments, bind variables, and the sort specification they are built from.
#include <algorithm>
#include <cstdio>
#include <set>

#include "common/datum.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/table_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sort_spec.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_style.h"
#include "platform/core/text.h"

namespace {

using Style = COVSqlStyle;


// The pattern ("T%d" after a prefix) with its number.
std::string FormatAlias(const std::string& pattern, int number) {
    // Without a "%d" the number goes at the end. With a prefix S, "ST%d" and 3 give "ST3".
    const size_t at = pattern.find("%d");
    if (at == std::string::npos) return pattern + std::to_string(number);
    return pattern.substr(0, at) + std::to_string(number) + pattern.substr(at + 2);
}

// The lowest value of a data type, for the sort-support restriction.
const char* LowestValue(uint16_t type) {
    // These are constants of the search language. AddSortEntry puts one after ">=" to form a
    // restriction on the sort column, so a type without its own case is compared as text with 'A'.
    switch (type) {
        case DTYPE_NUMBER:
        case DTYPE_INTEGER:
        case DTYPE_CURRENCY: return "0";
        case DTYPE_DATE: return "'01/01/1980'";
        case DTYPE_TIME: return "'00:00:00'";
        case DTYPE_DATETIME: return "'01/01/1980 00:00:00'";
        default: return "'A'";
    }
}

}  // namespace

// --- Aliases and names -------------------------------------------------------------------------

void COVSqlObj::GetTablePhysAlias(const std::string& table, std::string& alias, const std::string& pattern) {
    // A table that already has an alias keeps it. A new one takes the map's size plus one, so the
    // first is T1 and the second T2. Numbers stay unique because entries leave the map only when
    // BldSqlTableList clears it as a whole.
    if (UseTablePhysAlias(table, alias)) return;
    alias = FormatAlias(pattern, static_cast<int>(m_mapTableAlias.size()) + 1);
    m_mapTableAlias[table] = alias;
}

// Only looks up, where GetTablePhysAlias also assigns. Callers that write column names rely on
// BldSqlTableList having given the table its alias first.
int COVSqlObj::UseTablePhysAlias(const std::string& table, std::string& alias) const {
    auto it = m_mapTableAlias.find(table);
    if (it == m_mapTableAlias.end()) {
        alias.clear();
        return 0;
    }
    alias = it->second;
    return 1;
}

// The pointer leads into m_mapAliasTable itself, so it must not be kept across a call that adds to
// or resets the map. The search is linear because the entries keep the order in which they were
// added, which the comma form of the FROM list follows.
const std::string* COVSqlObj::FindAliasTable(const std::string& alias) const {
    for (const auto& [name, table] : m_mapAliasTable)
        if (name == alias) return &table;
    return nullptr;
}

// An alias occurs once. With replace at 0 an existing entry keeps its table, and with 1 the table
// changes while the entry's position stays.
void COVSqlObj::AddAliasTable(const std::string& alias, const std::string& table, int replace) {
    for (auto& entry : m_mapAliasTable) {
        if (entry.first != alias) continue;
        if (replace) entry.second = table;
        return;
    }
    m_mapAliasTable.emplace_back(alias, table);
}

// A name that is no alias is taken to be the physical table already and comes back unchanged.
void COVSqlObj::PhysNameFromAlias(const std::string& alias, std::string& table) const {
    const std::string* found = FindAliasTable(alias);
    table = found ? *found : alias;
}

// The caller holds the cursor in position, so several enumerations can run side by side. Adding
// tables in between is harmless to it, but a reset of the map is not.
int COVSqlObj::EnumTables(int restart, std::string& physicalName, std::string& name, size_t& position) const {
    if (restart) position = 0;
    if (position >= m_mapAliasTable.size()) return 0;
    name = m_mapAliasTable[position].first;
    physicalName = m_mapAliasTable[position].second;
    ++position;
    return 1;
}

// Fills the map that the comma form of the FROM list and the name lookups read. Joins are entered
// with replace, while source tables and the intersection table are not, so a plain table name
// never overwrites the physical table of a join alias that is spelled the same.
void COVSqlObj::ResetLogTableMap() {
    m_mapAliasTable.clear();
    if (!m_pBCDef) return;
    const std::string& base = m_pBCDef->m_tableName;
    AddAliasTable(base, base, 1);
    COVLinkDef* link = nullptr;
    const std::string interTable = GetCurLinkDef(link) ? link->m_interTable : std::string();
    for (const auto& join : m_pBCDef->m_joinDefs) {
        // A join meant only for an intersection table counts just while the current link runs
        // through that same table.
        if (join->IsInterOnly() && (interTable.empty() || join->GetInterTableName() != interTable)) continue;
        AddAliasTable(join->m_alias, join->m_tableName, 1);
        if (!join->m_sourceTable.empty()) AddAliasTable(join->m_sourceTable, join->m_sourceTable, 0);
    }
    if (!interTable.empty()) AddAliasTable(interTable, interTable, 0);
}

// The blanks on both sides let callers append the alias directly: owner OWN and table TAB give "
// OWN.TAB ".
void COVSqlObj::AddQualTableName(const std::string& table, int usePhysicalName, std::string& text) const {
    std::string name = table;
    if (usePhysicalName) PhysNameFromAlias(table, name);
    text += ' ';
    // Without an owner the bare table name: a leading "." would not be SQL.
    if (!GetTableOwner().empty()) {
        text += GetTableOwner();
        text += '.';
    }
    text += name;
    text += ' ';
}

// Yields the column as the statement under construction must name it. A null field gives an empty
// name and no error, so the caller has to test the name if that matters.
uint16_t COVSqlObj::GetQualName(COVSqlField* field, std::string& name) {
    name.clear();
    if (!field) return 0;
    if (field->IsMultiValued()) {
        // Inside a sub-query: the destination field's column in the sub-query's own object.
        auto sub = m_mapSubQuerySqlObjs.find(field->GetTableName());
        // For a multi-valued field GetTableName is the key of the sub-query's object and
        // GetColName a field name there. That object then resolves the name with its own aliases.
        if (sub == m_mapSubQuerySqlObjs.end() || !sub->second) return Fail(OVMSG_QUERY_CANNOT_COMPUTE);
        COVSqlField* dest = nullptr;
        if (uint16_t status = sub->second->GetSqlField(field->GetColName(), dest)) {
            SetErrorMsg(status, nullptr, sub->second);
            return status;
        }
        return sub->second->GetQualName(dest, name);
    }
    // The field's table read in place: the name is built once, into the caller's string.
    const std::string& table = field->GetDef()->m_tableName;
    // Once BldSqlTableList has run, the result is of the form T2.COL. A table without an alias
    // falls back to its physical name with the owner in front, such as OWN.TAB.COL, so the order
    // of the calls decides which form a statement gets.
    if (auto alias = m_mapTableAlias.find(table); alias != m_mapTableAlias.end()) {
        name = alias->second;
    } else {
        const std::string* physical = FindAliasTable(table);
        if (!GetTableOwner().empty()) {
            name = GetTableOwner();
            name += '.';
        }
        name += physical ? *physical : table;
    }
    name += '.';
    name += field->GetColName();
    return 0;
}

// --- Joins --------------------------------------------------------------------------------

int COVSqlObj::IsJoinSkipped(COVJoinDef* join, int subQueryForm) {
    // Returns 1 to leave the join out. The FROM list, the join conditions, the select list and the
    // ORDER BY all depend on this answer, directly or through IsTableJoinSkipped, and they must
    // agree, or a column would name a table the statement does not hold.
    const int visibility = UseVisibilityRule();
    if (join->m_bVisibilityJoin && (subQueryForm || !visibility)) return 1;
    if (join->IsInterOnly()) {
        COVLinkDef* link = nullptr;
        if (!GetCurLinkDef(link) || link->m_interTable.empty() || join->GetInterTableName() != link->m_interTable)
            return 1;
    }
    // A deferred join comes back only as a visibility join, with the rule in force and a
    // visibility id to restrict by.
    if (m_mapDeferredJoins.count(join->m_alias))
        return join->m_bVisibilityJoin && visibility && !m_strMvgVisibilityId.empty() ? 0 : 1;
    return 0;
}

// An alias that belongs to no join, such as the base table, is not skipped.
int COVSqlObj::IsTableJoinSkipped(const std::string& alias) {
    COVJoinDef* join = nullptr;
    return m_pBCDef && m_pBCDef->GetJoinDef(alias, join) && IsJoinSkipped(join, 0) ? 1 : 0;
}

// Only the first column pair of a visibility join is replaced by the comparison with the
// visibility id. The remaining pairs are written as ordinary join conditions.
int COVSqlObj::IsVisibilityFormUsed(COVJoinDef* join, size_t specIndex) {
    return join->m_bVisibilityJoin && specIndex == 0 && !m_strMvgVisibilityId.empty() && UseVisibilityRule();
}

// Finds whether an outer join can stay outer: 0 is inner and 1 is left outer. It follows the chain
// of paired joins, and the first one that is inner or whose table a restriction uses makes the
// result inner.
uint16_t COVSqlObj::GetAdjJoinType(COVJoinDef* join, int& type) {
    type = 0;
    if (!join) return 0;
    // The pair of a multi-value link's joins refer to each other; each is followed once.
    std::set<const COVJoinDef*> visited;
    for (COVJoinDef* current = join; current && visited.insert(current).second; current = current->m_pPairJoinDef) {
        type = current->m_bOuterJoin ? 1 : 0;
        if (!type) return 0;
        std::string tested = current->m_alias;
        if (type == 2 && !current->m_sourceFields.empty()) {
            COVSqlField* source = nullptr;
            if (uint16_t status = GetSqlField(current->m_sourceFields[0], source)) return status;
            tested = source->GetTableName();
        }
        // A condition on the optional table keeps only rows that have one: the join is inner.
        for (COVQuery* query : ActiveNamedSearches()) {
            if (query->UsesTable(tested)) {
                type = 0;
                return 0;
            }
        }
        // The object's own query counts only in modes 1 and 2, the same modes in which
        // AddSqlWhereClause writes it.
        if ((m_nQueryMode == 1 || m_nQueryMode == 2) && m_query.UsesTable(tested)) {
            type = 0;
            return 0;
        }
        if (!current->m_pPairJoinDef) return 0;
    }
    return 0;
}

// An empty value means that no estimate is written. That is the outcome without a session state
// and for a preference that is not usable, neither of which is an error.
uint16_t COVSqlObj::GetEstimateValue(std::string& value) {
    value.clear();
    COVDataMgrState* state = COVDataMgrState::GetState();
    if (!state) return 0;
    std::string hint;
    if (uint16_t status = state->GetSystemPreference(kSysPrefLocalDbHint, hint)) {
        SetErrorMsg(status, nullptr, state);
        return status;
    }
    // Written into the statement as it is: only a whole number from 1 to 100 is.
    const std::string_view text = ov::Trim(hint);
    // Three digits at most keep stoi within range. "007" becomes "7", while "0", "101" and "5%"
    // leave the value empty.
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), ov::IsAsciiDigit)) return 0;
    const int number = std::stoi(std::string(text));
    if (number >= 1 && number <= 100) value = std::to_string(number);
    return 0;
}

// Appends the conditions of one join, either for the ON part of a FROM list or, with inFromList at
// 0, for the WHERE clause, where the style's own marks express an outer join. The join and the
// tables it refers to need their aliases beforehand. On failure text is unchanged, but binds may
// already have grown.
uint16_t COVSqlObj::BldJoinConditions(COVJoinDef* join, int type, int inFromList, BindVarsPtr& binds,
                                      std::string& text) {
    const Style& style = GetStyle();
    std::string joinAlias;
    UseTablePhysAlias(join->m_alias, joinAlias);
    const bool estimates = inFromList && style.m_bEstimates && join->m_bVisibilityJoin;
    std::string estimate;
    if (estimates) {
        if (uint16_t status = GetEstimateValue(estimate)) return status;
    }
    const size_t destCount = join->m_destColumns.size();
    std::string conditions;
    for (size_t i = 0; i < join->m_sourceFields.size(); ++i) {
        if (i) conditions += Style::kAnd;
        const std::string dest = i < destCount ? join->m_destColumns[i] : std::string();
        std::string condition;
        // The visibility form replaces the source field of the first pair, so the join picks the
        // rows of the current visibility id instead of following that field.
        if (IsVisibilityFormUsed(join, i)) {
            condition = joinAlias + "." + (destCount ? join->m_destColumns[0] : std::string()) + Style::kEquals;
            COVJoinDef* related = join->m_pPairJoinDef;
            // With one destination column and a paired join, the id is not bound here: the column
            // is tied to the pair's first column. The pair must therefore be in the statement
            // before this join.
            if (destCount == 1 && related) {
                std::string relatedAlias;
                UseTablePhysAlias(related->m_alias, relatedAlias);
                condition += relatedAlias + "." + (related->m_destColumns.empty() ? std::string() : related->m_destColumns[0]);
            } else {
                // The marker is numbered before the value is added, so that it matches the value's
                // place: with two values bound already, this one is number 3. AddBindVarValue has
                // to follow at once.
                const std::string marker = BindVarString((binds ? binds->GetNumBindVars() : 0) + 1);
                if (uint16_t status = AddBindVarValue(m_strMvgVisibilityId, binds, nullptr, marker, 1)) return status;
                condition += marker;
            }
        } else {
            COVSqlField* source = nullptr;
            if (uint16_t status = GetSqlField(join->m_sourceFields[i], source)) return status;
            std::string sourceName;
            if (uint16_t status = GetQualName(source, sourceName)) return status;
            const std::string column = joinAlias + "." + dest;
            if (inFromList) {
                condition = sourceName + Style::kEquals + column;
            } else {
                // The type picks the style's operator and suffix, which is how an outer join is
                // marked when the conditions stand in the WHERE clause.
                condition = sourceName + style.m_apszJoinEquals[type] + column + style.m_apszJoinSuffix[type];
            }
            // With two or more destination columns only the first condition carries the estimate:
            // "10" turns a = b into (a = b, 10). Under a parent link the figure is 100 instead. A
            // join with a single destination column is wrapped as a whole at the end.
            if (estimates && destCount >= 2 && i == 0 && !estimate.empty())
                condition = "(" + condition + ", " + (m_strLinkName.empty() ? estimate : std::string("100")) + ")";
        }
        conditions += condition;
    }
    // A constant is bound; it stands where a source column stands, on the side that keeps its rows.
    for (const auto& [column, value] : join->m_destConstants) {
        if (!conditions.empty()) conditions += Style::kAnd;
        const std::string marker = BindVarString((binds ? binds->GetNumBindVars() : 0) + 1);
        if (uint16_t status = AddBindVarValue(value, binds, nullptr, marker, 1)) return status;
        const std::string joined = joinAlias + "." + column;
        conditions += inFromList ? marker + Style::kEquals + joined
                                 : marker + style.m_apszJoinEquals[type] + joined + style.m_apszJoinSuffix[type];
    }
    // This wrapping comes after the constants were added, so the estimate covers them too.
    if (estimates && destCount == 1 && !estimate.empty()) conditions = "(" + conditions + ", " + estimate + ")";
    text += conditions;
    return 0;
}

// Builds m_strFromList and gives every table in it an alias, so it must run before anything that
// writes column names. Styles with joins in the FROM list get one chain with ON conditions, which
// may already bind values. Other styles get a comma list, and BldSqlJoinSpecs supplies the
// conditions.
uint16_t COVSqlObj::BldSqlTableList(const std::string& aliasPrefix, BindVarsPtr& binds, int subQueryForm) {
    m_strFromList.clear();
    m_mapTableAlias.clear();
    // Cleared first so that a return with an error leaves no stale answer. Sub-query calls leave
    // the flag of the main statement alone.
    if (!subQueryForm) m_bOneTableList = 0;
    if (!m_pBCDef) return 0;
    const Style& style = GetStyle();
    // The prefix keeps the aliases of a sub-query apart from those around it: an empty prefix
    // gives T1, a prefix S gives ST1.
    const std::string pattern = aliasPrefix + "T%d";
    const std::string& base = m_pBCDef->m_tableName;
    const std::string lineBreak = subQueryForm ? std::string() : std::string(Style::kItemLine);
    std::string& text = m_strFromList;
    text = lineBreak;
    std::string alias;
    COVLinkDef* link = nullptr;
    const std::string interTable = GetCurLinkDef(link) ? link->m_interTable : std::string();

    if (style.m_bJoinsInFrom) {
        // One chain of joins: every table and alias once, each join after the table it starts from.
        const std::string separator = subQueryForm ? std::string(" ") : lineBreak;
        std::set<std::string> written;
        // With an intersection table the chain starts there, as T1, and the base table joins it as
        // T2 through the child column and the id.
        if (!interTable.empty()) {
            AddQualTableName(interTable, 0, text);
            GetTablePhysAlias(interTable, alias, pattern);
            // The copy is needed because the next GetTablePhysAlias call overwrites alias.
            const std::string interAlias = alias;
            text += alias + separator + Style::kJoin;
            AddQualTableName(base, 0, text);
            GetTablePhysAlias(base, alias, pattern);
            COVSqlField* id = nullptr;
            std::string idName;
            // The id's name is asked for only after the base table has its alias, otherwise it
            // would come out with the physical table name.
            if (uint16_t status = GetIdField(id)) return status;
            if (uint16_t status = GetQualName(id, idName)) return status;
            text += alias + Style::kOn + interAlias + "." + link->m_interChildCol + Style::kEquals + idName;
            written.insert(interTable);
        } else {
            AddQualTableName(base, 0, text);
            GetTablePhysAlias(base, alias, pattern);
            text += alias;
        }
        written.insert(base);
        std::vector<COVJoinDef*> pending;
        for (const auto& join : m_pBCDef->m_joinDefs)
            if (!IsJoinSkipped(join.get(), subQueryForm)) pending.push_back(join.get());
        // Names the table a join needs written before it. In the visibility form with a pair that
        // is the pair's alias, since the condition from BldJoinConditions refers to it, and not
        // the join's source table.
        auto startTable = [&](COVJoinDef* join) -> std::string {
            if (IsVisibilityFormUsed(join, 0) && join->m_destColumns.size() == 1 && join->m_pPairJoinDef)
                return join->m_pPairJoinDef->m_alias;
            return join->m_sourceTable.empty() ? base : join->m_sourceTable;
        };
        auto writeJoin = [&](COVJoinDef* join) -> uint16_t {
            int type = 0;
            // Joins in a sub-query stay inner, so the restrictions are not examined for them.
            if (!subQueryForm) {
                if (uint16_t status = GetAdjJoinType(join, type)) return status;
            }
            text += separator;
            text += type == 1 ? Style::kLeftOuterJoin : type == 2 ? Style::kRightOuterJoin : Style::kJoin;
            AddQualTableName(join->m_tableName, 0, text);
            // The alias is assigned before the conditions are built, because BldJoinConditions
            // only looks it up.
            GetTablePhysAlias(join->m_alias, alias, pattern);
            text += alias + Style::kOn;
            if (uint16_t status = BldJoinConditions(join, type, 1, binds, text)) return status;
            written.insert(join->m_alias);
            return 0;
        };
        // Decided here, while pending still holds the joins to be written. The loop below empties
        // it.
        if (!subQueryForm) m_bOneTableList = interTable.empty() && pending.empty();
        // Passes are repeated until one writes nothing. If A starts from B, B starts from the base
        // table and A is defined first, the first pass writes B and the second writes A. A circle
        // of joins ends the loop as well, as no pass can make progress on it.
        for (bool progress = true; progress && !pending.empty();) {
            progress = false;
            for (auto it = pending.begin(); it != pending.end();) {
                if (!written.count(startTable(*it))) {
                    ++it;
                    continue;
                }
                if (uint16_t status = writeJoin(*it)) return status;
                it = pending.erase(it);
                progress = true;
            }
        }
        // Joins from a table the statement does not hold: written last, for the database to refuse.
        for (COVJoinDef* join : pending)
            if (uint16_t status = writeJoin(join)) return status;
        return 0;
    }

    int items = 0;
    const std::string separator = std::string(",") + lineBreak;
    // The comma form takes its tables from m_mapAliasTable, so ResetLogTableMap must have filled
    // it. The base table is held back and written last.
    for (const auto& [name, physical] : m_mapAliasTable) {
        if (name == base) continue;
        COVJoinDef* join = nullptr;
        int type = 0;
        // Names that are no joins, such as source tables, skip these tests and are listed without
        // an outer mark.
        if (m_pBCDef->GetJoinDef(name, join)) {
            if (IsJoinSkipped(join, subQueryForm)) continue;
            if (!subQueryForm) {
                if (uint16_t status = GetAdjJoinType(join, type)) return status;
            }
        }
        if (items++) text += separator;
        if (type == 1) text += style.m_pszOuterTableMark;
        AddQualTableName(physical, 0, text);
        GetTablePhysAlias(name, alias, pattern);
        text += alias;
    }
    // If the loop has listed the intersection table it has an alias by now. Otherwise it is added
    // here, as the link conditions look that alias up.
    if (!interTable.empty() && !UseTablePhysAlias(interTable, alias)) {
        if (items++) text += separator;
        AddQualTableName(interTable, 0, text);
        GetTablePhysAlias(interTable, alias, pattern);
        text += alias;
    }
    // The base table is not counted in items, so zero means it stands alone.
    if (!subQueryForm) m_bOneTableList = items == 0;
    if (items) text += separator;
    AddQualTableName(base, 0, text);
    GetTablePhysAlias(base, alias, pattern);
    text += alias;
    return 0;
}

// Returns the join conditions for the WHERE clause, or nothing for styles that wrote them in the
// FROM list. BldSqlTableList must have run for the same statement, and the same subQueryForm must
// be passed, or conditions and tables would not match.
uint16_t COVSqlObj::BldSqlJoinSpecs(BindVarsPtr& binds, int subQueryForm, std::string& text) {
    text.clear();
    if (!m_pBCDef || GetStyle().m_bJoinsInFrom) return 0;
    for (const auto& owned : m_pBCDef->m_joinDefs) {
        COVJoinDef* join = owned.get();
        if (IsJoinSkipped(join, subQueryForm)) continue;
        int type = 0;
        if (!subQueryForm) {
            if (uint16_t status = GetAdjJoinType(join, type)) return status;
        }
        if (!text.empty()) text += Style::kAndLine;
        if (uint16_t status = BldJoinConditions(join, type, 0, binds, text)) return status;
    }
    COVLinkDef* link = nullptr;
    // The tie between the intersection table and the base table, which the other style writes as
    // the ON condition of its chain.
    if (GetCurLinkDef(link) && !link->m_interTable.empty()) {
        std::string interAlias;
        UseTablePhysAlias(link->m_interTable, interAlias);
        COVSqlField* id = nullptr;
        std::string idName;
        if (uint16_t status = GetIdField(id)) return status;
        if (uint16_t status = GetQualName(id, idName)) return status;
        if (!text.empty()) text += Style::kAnd;
        text += interAlias + "." + link->m_interChildCol + Style::kEquals + idName;
    }
    return 0;
}

// Restricts the rows to those of the parent record. Without a current link m_strLinkSql stays
// empty, and AddSqlWhereClause then writes no condition for it.
uint16_t COVSqlObj::BldSqlLinkSpec(BindVarsPtr& binds) {
    m_strLinkSql.clear();
    COVLinkDef* link = nullptr;
    if (!GetCurLinkDef(link)) return 0;
    COVSqlField* dest = nullptr;
    std::string column;
    // Through an intersection table the parent's value is compared with a column there and dest
    // stays null. The value is then measured against the general limit for free values and not
    // against a field's length.
    if (!link->m_interTable.empty()) {
        std::string interAlias;
        UseTablePhysAlias(link->m_interTable, interAlias);
        column = interAlias + "." + link->m_interParentCol;
    } else {
        if (uint16_t status = GetSqlField(link->m_destField, dest)) return status;
        if (uint16_t status = GetQualName(dest, column)) return status;
    }
    const std::string marker = BindVarString((binds ? binds->GetNumBindVars() : 0) + 1);
    // The length check is on, so a parent value longer than the destination field fails here
    // instead of reaching the database.
    if (uint16_t status = AddBindVarValue(m_strLinkValue, binds, dest, marker, 0)) return status;
    m_strLinkSql = column + Style::kEquals + marker;
    return 0;
}

// --- Value fragments and bind variables ----------------------------------------------------------

uint16_t COVSqlObj::AddBindVarValue(const std::string& value, BindVarsPtr& binds, COVSqlField* field,
                                    const std::string& placeholder, int noLengthCheck) {
    if (!noLengthCheck && !value.empty()) {
        // A field's length is in bytes, as its column holds the text (a longer one would not be
        // read back); a value without a field is counted in characters, which are no more than
        // its bytes.
        if (field) {
            // Note fields have no limit here. A negative declared length is raised to 0 first,
            // because the cast to size_t would turn it into a huge limit.
            if (field->GetDataType() != DTYPE_NOTE &&
                value.size() > static_cast<size_t>(std::max(0, field->GetDef()->GetTextLength())))
                return Fail(OVMSG_SQLOBJ_VALUE_TOO_LONG, {field->GetErrorName()});
        } else if (const auto limit = static_cast<size_t>(Style::kMaxFreeBindLength);
                   value.size() > limit && ov::CharCount(value) > limit) {
            return Fail(OVMSG_SQLOBJ_FREE_VALUE_TOO_LONG);
        }
    }
    // The array is created with the first value, so callers may pass an empty pointer, and it
    // stays empty for a statement that binds nothing.
    if (!binds) binds = std::make_unique<COVBindVarArray>();
    binds->AddBindVar(value, field, placeholder, field && field->IsSecret());
    return 0;
}

// Appends "column = value" for one value and IN lists for several. No values add nothing and are
// no error, so the caller must decide what an empty set means. On failure text is unchanged,
// though binds may hold values converted before.
uint16_t COVSqlObj::AddSqlValuesFrag(std::string& text, const std::string& column, const CStringArray& values,
                                     COVSqlField* field, BindVarsPtr& binds) {
    if (values.empty()) return 0;
    // Every value is converted by the field it is compared with.
    if (!field) return Fail(OVMSG_QUERY_CANNOT_COMPUTE);
    // ValueToPhys rewrites its argument, so each value is copied and the caller's array stays as
    // it was.
    auto converted = [&](const std::string& value, std::string& out) -> uint16_t {
        out = value;
        if (uint16_t status = field->ValueToPhys(out, binds, 1, 1)) {
            SetErrorMsg(status, nullptr, field);
            return status;
        }
        return 0;
    };
    std::string value;
    if (values.size() == 1) {
        if (uint16_t status = converted(values[0], value)) return status;
        text += column + Style::kEquals + value;
        return 0;
    }
    const size_t chunk = Style::kMaxInListValues;
    // Several lists are joined by OR and need parentheses, or an AND next to them would bind
    // tighter. With a limit of 2, five values would give three lists of 2, 2 and 1 values.
    const bool wrapped = values.size() > chunk;
    std::string fragment;
    for (size_t start = 0; start < values.size(); start += chunk) {
        if (start) fragment += Style::kOr;
        fragment += column + Style::kIn;
        for (size_t i = start; i < std::min(values.size(), start + chunk); ++i) {
            if (i > start) fragment += Style::kListSeparator;
            if (uint16_t status = converted(values[i], value)) return status;
            fragment += value;
        }
        fragment += ')';
    }
    text += wrapped ? "(" + fragment + ")" : fragment;
    return 0;
}

// The column is written without table or alias, so the result suits only a statement in which the
// bare name is clear.
uint16_t COVSqlObj::AddTableKeySpec(COVSqlField* field, COVRecord* record, std::string& text, BindVarsPtr& binds) {
    std::string value;
    if (uint16_t status = BindTableKey(field, record, binds, nullptr, value)) return status;
    text += field->GetColName() + Style::kEquals + value;
    return 0;
}

// Takes the key from the record's slot for the field. With a placeholder the value is bound under
// the caller's own marker, without one ValueToPhys supplies the text to write.
uint16_t COVSqlObj::BindTableKey(COVSqlField* field, COVRecord* record, BindVarsPtr& binds,
                                 const std::string* placeholder, std::string& value) {
    const std::string* current = nullptr;
    if (field && record) record->GetFieldData(field->m_nSlot, current);
    // A null field, a null record, an absent value and an empty one all end here, so no statement
    // is built that looks for a row without a key.
    if (!field || !current || current->empty()) return Fail(OVMSG_SQLOBJ_KEY_MISSING);
    // The conversion below rewrites the string it is given, so it works on a copy and not on the
    // record's data.
    value = *current;
    const uint16_t status =
        placeholder ? field->BindValue(value, binds, 0, *placeholder) : field->ValueToPhys(value, binds, 0, 1);
    if (status) SetErrorMsg(status, nullptr, field);
    return status;
}

// --- The SELECT ----------------------------------------------------------------------------------

uint16_t COVSqlObj::GetDescIndexHint(std::string&) { return 0; }

// Puts the whole statement together and replaces what the string held. An array passed in is
// emptied and used again, so markers start at 1.
uint16_t COVSqlObj::AddSqlParts(std::string& statement, BindVarsPtr& binds) {
    statement = Style::kSelect;
    if (binds) binds->Empty();
    if (m_pBCDef && m_pBCDef->m_bDistinct) statement += Style::kDistinct;
    std::string hint;
    GetDescIndexHint(hint);
    statement += hint;
    // The table list is built before the select list although its text comes later, since the
    // column names need the aliases. The text waits in m_strFromList.
    if (uint16_t status = BldSqlTableList("", binds, 0)) return status;
    if (uint16_t status = AddSqlFieldList(statement)) return status;
    AddSqlFromList(statement);
    if (uint16_t status = AddSqlWhereClause(statement, binds)) return status;
    return AddSqlOrderByClause(statement);
}

uint16_t COVSqlObj::AddSqlFieldList(std::string& statement) {
    const int separateExtension = GetExtensionType() == 2;
    COVSqlField* field = nullptr;
    int position = 0;
    bool first = true;
    for (int more = EnumAllSqlFields(1, kSelectListFilter, field, position); more;
         more = EnumAllSqlFields(0, kSelectListFilter, field, position)) {
        // A field whose join is skipped has no table in the FROM list, so selecting it would make
        // the statement invalid. Extension fields are left out when the extension type is 2.
        if ((separateExtension && field->IsExtensionField()) || IsTableJoinSkipped(field->GetTableName())) continue;
        // The flag tells the first written field, which position cannot do, since the fields
        // passed over above advance the enumeration too.
        statement += first ? Style::kFieldListStart : Style::kFieldSeparator;
        first = false;
        if (uint16_t status = field->AddSelectColName(statement, 1)) {
            SetErrorMsg(status, nullptr, field);
            return status;
        }
    }
    return 0;
}

void COVSqlObj::AddSqlFromList(std::string& statement) {
    statement += Style::kFrom;
    statement += m_strFromList;
}

// The flag goes in and out: it says whether an AND is needed in front, and it is set once
// something has been written.
uint16_t COVSqlObj::AddSqlJoinSpecs(std::string& statement, BindVarsPtr& binds, int& conditionWritten) {
    std::string joins;
    if (uint16_t status = BldSqlJoinSpecs(binds, 0, joins)) return status;
    if (joins.empty()) return 0;
    if (conditionWritten) statement += Style::kAndLine;
    statement += joins;
    conditionWritten = 1;
    return 0;
}

// Collects the parts in a fixed order: joins, named searches, the object's query, the parent link.
// Each part binds its values as it is written, so reordering them changes the marker numbers. The
// word WHERE is added only if a part was written.
uint16_t COVSqlObj::AddSqlWhereClause(std::string& statement, BindVarsPtr& binds) {
    std::string clause;
    int written = 0;
    auto addPart = [&](const std::string& part) {
        // AddSqlJoinSpecs sets the same counter, so the first part after the join conditions gets
        // its AND.
        if (written++) clause += Style::kAndLine;
        clause += part;
    };
    if (uint16_t status = AddSqlJoinSpecs(clause, binds, written)) return status;

    CStringArray searches;
    for (COVQuery* query : ActiveNamedSearches()) {
        // The text of a search holds this statement's aliases and markers, so text from an earlier
        // statement must not be used again.
        query->Invalidate();
        std::string text;
        if (uint16_t status = query->GetPhysText(text, binds, 0)) {
            SetErrorMsg(status, nullptr, query);
            return status;
        }
        // A search may contain an OR at its top level, as the owner search does when there is an
        // exception field. Without the parentheses it would loosen the restrictions beside it.
        if (!text.empty()) searches.push_back("(" + text + ")");
    }
    if (!searches.empty()) {
        std::string group;
        for (size_t i = 0; i < searches.size(); ++i) group += (i ? Style::kAndLine : "") + searches[i];
        // One search a gives (a), while two give ((a) AND (b)).
        addPart(searches.size() > 1 ? "(" + group + ")" : group);
    }
    if (m_nQueryMode == 1 || m_nQueryMode == 2) {
        std::string text;
        if (uint16_t status = m_query.GetPhysText(text, binds, 0)) {
            SetErrorMsg(status, nullptr, &m_query);
            return status;
        }
        if (!text.empty()) addPart("(" + text + ")");
    }
    if (uint16_t status = BldSqlLinkSpec(binds)) return status;
    if (!m_strLinkSql.empty()) addPart("(" + m_strLinkSql + ")");
    if (written) statement += Style::kWhere + clause;
    return 0;
}

// Looks for an index that can serve both the equality restrictions and the sort, and returns the
// columns to put before the sort. With an index on A, B, C, equality on A and B and a sort by C,
// the prefix is A, B. Those columns are the same in all the rows, so the order of the result does
// not change. sortColumns must not be empty.
uint16_t COVSqlObj::IndexPrefixColumns(const std::string& sortAlias, const CStringArray& sortColumns,
                                       CStringArray& prefix) {
    prefix.clear();
    // The fields compared for equality by every restriction in force.
    CStringArray names;
    for (COVQuery* query : ActiveNamedSearches()) {
        CStringArray found;
        if (uint16_t status = query->GetSimpleSearchFields(found)) {
            SetErrorMsg(status, nullptr, query);
            return status;
        }
        names.insert(names.end(), found.begin(), found.end());
    }
    if (m_nQueryMode == 1 || m_nQueryMode == 2) {
        CStringArray found;
        if (uint16_t status = m_query.GetSimpleSearchFields(found)) {
            SetErrorMsg(status, nullptr, &m_query);
            return status;
        }
        names.insert(names.end(), found.begin(), found.end());
    }
    std::set<std::string> equality;
    std::string equalityAlias;
    for (const std::string& fieldName : names) {
        COVSqlField* field = nullptr;
        if (!IsSqlField(fieldName, field)) continue;
        // The first field fixes the table. An equality on any other table gives up the prefix
        // altogether, without an error.
        if (equality.empty()) equalityAlias = field->GetTableName();
        if (field->GetTableName() != equalityAlias) return 0;
        equality.insert(field->GetColName());
    }
    if (equality.empty() || equalityAlias != sortAlias) return 0;
    // The index definitions belong to the physical table, so the alias is translated first.
    std::string tableName;
    PhysNameFromAlias(sortAlias, tableName);
    COVTableDef* table = nullptr;
    COVDefStore* store = m_pBCDef ? m_pBCDef->m_pDefStore : nullptr;
    if (!store || !store->GetTableDef(tableName, table)) return 0;
    size_t bestLength = 0;
    const COVIndexDef* best = nullptr;
    COVIndexDef* index = nullptr;
    size_t indexPos = 0;
    for (int more = table->EnumIndexDefs(1, index, indexPos); more; more = table->EnumIndexDefs(0, index, indexPos)) {
        const CStringArray& columns = index->m_columns;
        // Counts the leading index columns that are compared for equality. An index must beat the
        // best so far, so on a tie the one enumerated first stays, and an index with no such
        // column is not considered.
        size_t length = 0;
        while (length < columns.size() && equality.count(columns[length])) ++length;
        if (length <= bestLength) continue;
        // The first sort column within the prefix or right after it, the others in order.
        size_t at = 0;
        while (at < columns.size() && columns[at] != sortColumns[0]) ++at;
        // A position beyond length means that a column without an equality stands before the first
        // sort column, so the index would not deliver the rows in sort order.
        if (at >= columns.size() || at > length) continue;
        size_t next = at + 1;
        bool all = true;
        // The other sort columns may have index columns between them: with an index on A, B, C, D
        // and a sort by B, D the search passes over C. Any sort column that is not found rules the
        // index out.
        for (size_t s = 1; s < sortColumns.size() && all; ++s) {
            while (next < columns.size() && columns[next] != sortColumns[s]) ++next;
            if (next >= columns.size()) all = false;
            ++next;
        }
        if (!all) continue;
        best = index;
        bestLength = length;
    }
    if (!best) return 0;
    // The prefix ends before the first sort column, which the ORDER BY writes anyway. With
    // equality on A and B and a sort by B, only A is returned.
    for (size_t i = 0; i < bestLength; ++i) {
        if (best->m_columns[i] == sortColumns[0]) break;
        prefix.push_back(best->m_columns[i]);
    }
    return 0;
}

// Gathers the sort fields, looks for an index prefix and writes both. The flag m_bNoOrderBy is
// cleared only at the very end, so an error or an empty sort leaves it set.
uint16_t COVSqlObj::AddSqlOrderByClause(std::string& statement) {
    m_bNoOrderBy = 1;
    struct Entry {
        std::string text;
        int descending;
    };
    std::vector<Entry> entries;
    CStringArray columns;
    std::string sortAlias;
    bool indexCandidate = true;
    int firstDescending = 0;
    COVSortField* sort = nullptr;
    for (int more = EnumSortFields(1, sort); more; more = EnumSortFields(0, sort)) {
        COVSqlField* field = nullptr;
        if (uint16_t status = GetSqlField(sort->m_strFieldName, field)) return status;
        // A sort field on a skipped join is dropped, as its table is not in the statement.
        if (IsTableJoinSkipped(sort->m_strTableAlias)) continue;
        if (entries.empty()) {
            sortAlias = sort->m_strTableAlias;
            firstDescending = sort->m_bDescending;
        }
        columns.push_back(sort->m_strColumn);
        std::string text;
        auto replaced = m_mapQueryFields.find(sort->m_strFieldName);
        // Where the map holds a replacement for the field, its text is sorted by instead of the
        // column, and an index on the column is then of no use.
        if (replaced != m_mapQueryFields.end()) {
            text = replaced->second;
            indexCandidate = false;
        } else {
            std::string alias;
            UseTablePhysAlias(sort->m_strTableAlias, alias);
            text = alias + "." + sort->m_strColumn;
        }
        // One index covers one table, so sort columns from two tables rule the prefix out.
        if (sort->m_strTableAlias != sortAlias) indexCandidate = false;
        entries.push_back({text, sort->m_bDescending});
    }
    CStringArray prefix;
    if (!entries.empty() && indexCandidate) {
        if (uint16_t status = IndexPrefixColumns(sortAlias, columns, prefix)) return status;
    }
    std::string list;
    auto add = [&](const std::string& text, int descending) {
        if (!list.empty()) list += Style::kListSeparator;
        list += text;
        // In fill mode 1 the directions are as specified. In any other mode each is reversed: an
        // ascending field gets DESC and a descending one does not.
        if ((m_nFillMode == 1) == (descending != 0)) list += Style::kDesc;
    };
    std::string prefixAlias;
    UseTablePhysAlias(sortAlias, prefixAlias);
    // The prefix columns take the direction of the first sort field. They hold a single value
    // each, so this affects only how the index can be read, not the order of the rows.
    for (const std::string& column : prefix) add(prefixAlias + "." + column, firstDescending);
    for (const Entry& entry : entries) add(entry.text, entry.descending);
    if (list.empty()) return 0;
    statement += Style::kOrderBy;
    statement += list;
    m_bNoOrderBy = 0;
    return 0;
}

// --- Sort specification ----------------------------------------------------------------------

int COVSqlObj::EnumSortFields(int restart, COVSortField*& entry) {
    // Passes over inactive fields. The inner enumeration is restarted at most once, since further
    // steps are made with 0.
    for (int more = m_pSortSpec->EnumSortFields(restart, entry); more; more = m_pSortSpec->EnumSortFields(0, entry)) {
        COVSqlField* field = nullptr;
        // An entry whose name is no field is returned all the same, so that the caller's own
        // lookup reports the error.
        if (!IsSqlField(entry->m_strFieldName, field) || !field->IsInactive(3)) return 1;
    }
    entry = nullptr;
    return 0;
}

// Gives the sort without the system part that SetSortSpec puts in front. After BldSortSpec it may
// be the business component's default sort.
void COVSqlObj::GetSortSpec(std::string& text) const { text = m_strUserSortSpec; }

// Adds one item, but often under another field than the one named: a multi-valued field is
// replaced by its surrogate, a translated one by its join field, and a field with a copy on the
// intersection table by that copy.
uint16_t COVSqlObj::AddSortEntry(const std::string& name, int descending, int system, int firstUserItem,
                                 int& replacedEarlier, int strict) {
    COVSqlField* field = nullptr;
    if (uint16_t status = GetSqlField(name, field)) return status;
    if (field->IsCalculated()) return Fail(OVMSG_SQLOBJ_NOT_SORTABLE_CALC, {field->GetErrorName()});
    auto viaTranslation = [&](COVSqlField*& f) -> uint16_t {
        COVSqlField* join = nullptr;
        if (uint16_t status = f->GetTransValJoinField(join)) {
            SetErrorMsg(status, nullptr, f);
            return status;
        }
        if (join) f = join;
        return 0;
    };
    if (field->IsMultiValued()) {
        COVMVLinkDef* link = nullptr;
        if (!m_pBCDef->GetMVLinkDef(field->GetTableName(), link) || link->m_primaryIdField.empty() ||
            (!field->HasSurrogateField() && strict))
            return Fail(OVMSG_SQLOBJ_NOT_SORTABLE_MV, {field->GetErrorName()});
        // Without a surrogate a strict call has failed above, while a lenient one drops the item
        // and reports success.
        if (!field->HasSurrogateField()) return 0;
        COVSqlField* surrogate = nullptr;
        if (uint16_t status = field->GetSurrogateField(surrogate)) {
            SetErrorMsg(status, nullptr, field);
            return status;
        }
        if (surrogate->IsCalculated()) return Fail(OVMSG_SQLOBJ_NOT_SORTABLE_CALC, {surrogate->GetErrorName()});
        if (uint16_t status = viaTranslation(surrogate)) return status;
        // Only the first user item under the visibility link gets the supporting restriction. For
        // a text surrogate called Name it reads 'Name' >= 'A'. SetSortSpec removes the one from
        // the previous sort before it parses.
        if (firstUserItem && UseVisibilityRule() && link->m_name == m_pBCDef->m_visMVLink &&
            !m_strMvgVisibilityId.empty()) {
            const std::string restriction =
                "'" + surrogate->GetFieldName() + "' >= " + LowestValue(surrogate->GetDataType());
            if (uint16_t status = SetNamedSearch(OVSTR_SQLOBJ_SORT_SEARCH, restriction, 1)) return status;
        }
        field = surrogate;
    } else {
        if (uint16_t status = viaTranslation(field)) return status;
        // A later item is considered for replacement only after an earlier one was replaced, since
        // one index can serve the sort only if its leading column is on the intersection table.
        if (firstUserItem || replacedEarlier) {
            // Sorting by the copy on the link's intersection table lets one index serve both.
            COVLinkDef* link = nullptr;
            std::string linkName;
            std::string interTable;
            COVMVLinkDef* visLink = nullptr;
            // The current link is preferred, and the visibility link stands in only without one.
            // GetMvgVisMVLinkDef returns a status, so zero means success.
            if (GetCurLinkDef(link)) {
                linkName = link->m_name;
                interTable = link->m_interTable;
            } else if (!GetMvgVisMVLinkDef(visLink) && visLink && visLink->m_pDestLinkDef) {
                linkName = visLink->m_name;
                interTable = visLink->m_pDestLinkDef->m_interTable;
            }
            std::string copy;
            COVSqlField* copyField = nullptr;
            if (!interTable.empty() && field->HasDenormCol(interTable, copy) &&
                IsSqlField(linkName + "." + copy, copyField)) {
                field = copyField;
                replacedEarlier = 1;
            }
        }
    }
    if (uint16_t status = m_pSortSpec->SetSortField(field->GetFieldName(), descending, system)) {
        SetErrorMsg(status, nullptr, m_pSortSpec.get());
        return status;
    }
    return 0;
}

// Parses a comma-separated list in which parentheses after a name may hold the direction: "Name,
// Start (DESCENDING)" sorts Name upwards and Start downwards. With force the same text is parsed
// again, which is needed when visibility has changed and not the text.
uint16_t COVSqlObj::SetSortSpec(const std::string& text, int strict, int force) {
    if (!force && m_bSortParsed && text == m_strUserSortSpec && m_strSystemSortSpec == m_strParsedSystemSortSpec)
        return 0;
    std::string full = m_strSystemSortSpec;
    if (!full.empty() && !text.empty()) full += ", ";
    full += text;
    // Removes the restriction that the previous sort may have set. AddSortEntry sets it again if
    // the new sort calls for it.
    SetNamedSearch(OVSTR_SQLOBJ_SORT_SEARCH, "", 1);
    m_pSortSpec->Empty();
    const bool hasSystem = !m_strSystemSortSpec.empty();
    int replacedEarlier = 0;
    size_t index = 0;
    for (const std::string& raw : ov::Split(full, ',')) {
        const std::string_view item = ov::Trim(raw);
        // Without a parenthesis find gives npos, and the whole item is then the name.
        const size_t open = item.find('(');
        const std::string name(ov::Trim(item.substr(0, open)));
        const int descending =
            open != std::string_view::npos && ov::ToUpper(item.substr(open)).find("DESC") != std::string::npos;
        const size_t i = index++;
        if (name.empty()) continue;
        // With the system sort "Owner" and the text "Name" the list is "Owner, Name": item 0 is
        // the system's and item 1 the first of the user. This counts on the system sort being a
        // single item, as BldSortSpec sets it.
        const int firstUser = i == (hasSystem ? 1u : 0u);
        const int system = hasSystem && i == 0;
        if (uint16_t status = AddSortEntry(name, descending, system, firstUser, replacedEarlier, strict)) {
            m_pSortSpec->Empty();
            return status;
        }
    }
    // The texts are remembered only after every item was accepted, so after a failure GetSortSpec
    // still returns the former sort.
    m_strUserSortSpec = text;
    m_strParsedSystemSortSpec = m_strSystemSortSpec;
    m_bSortParsed = 1;
    // BldSortSpec compares this with the state at that time to find out whether the replacements
    // chosen here still hold.
    m_strSortVisibility = SortVisibilityState();
    m_pSortSpec->m_strSortSpec = text;
    m_pSortSpec->m_strSystemSortSpec = m_strSystemSortSpec;
    InvalidateSqlCursor();
    ClearErrorMsg();
    return 0;
}

// Before the first parse the text is only stored, and SetSortSpec picks it up later. Afterwards
// the sort is parsed again at once, leniently.
uint16_t COVSqlObj::SetSystemSortSpec(const std::string& text) {
    if (text == m_strSystemSortSpec) return 0;
    m_strSystemSortSpec = text;
    if (!m_bSortParsed) return 0;
    return SetSortSpec(m_strUserSortSpec, 0, 1);
}

// Packs what the choice of sort fields depends on into one string to compare: visibility not
// switched off, a visibility id in force and a link L give "01L".
std::string COVSqlObj::SortVisibilityState() {
    const int visible = UseVisibilityRule() && !m_strMvgVisibilityId.empty();
    return std::to_string(m_bMVGVisibilityOff) + std::to_string(visible) + m_strLinkName;
}

// Settles the sort: drop the system part, bring the user's sort up to date, fall back on the
// default, then choose a restricting column to lead it.
uint16_t COVSqlObj::BldSortSpec() {
    const std::string remembered = m_strSystemSortSpec;
    // The system part is removed first so that the first sort field found below is the user's own
    // and not the column chosen last time.
    if (uint16_t status = SetSystemSortSpec("")) return status;
    // The sort follows visibility as it is now, whether it changed before or after the sort was set.
    if (m_bSortParsed && m_strSortVisibility != SortVisibilityState()) {
        if (uint16_t status = SetSortSpec(m_strUserSortSpec, 0, 1)) return status;
    }
    // The default sort is stored as if the user had set it, so from then on GetSortSpec returns it
    // and this branch is not taken again.
    if (m_strUserSortSpec.empty() && !m_bNoBCDefSortSpec && m_pBCDef && !m_pBCDef->m_sortSpec.empty()) {
        if (uint16_t status = SetSortSpec(m_pBCDef->m_sortSpec, 0, 0)) return status;
    }
    std::string firstTable;
    COVSortField* first = nullptr;
    if (EnumSortFields(1, first)) firstTable = first->m_strTableAlias;
    std::string choice;
    bool keepRemembered = false;
    COVLinkDef* link = nullptr;
    COVMVLinkDef* visLink = nullptr;
    // The choice is the column the rows are restricted by: the link's destination field, or the
    // parent column of the intersection table written as link name, dot, column.
    if (GetCurLinkDef(link)) {
        choice = link->m_interTable.empty() ? link->m_destField : link->m_name + "." + link->m_interParentCol;
    } else if (!GetMvgVisMVLinkDef(visLink) && visLink) {
        choice = visLink->m_name + ".Child Id";
    } else if (m_pBCDef && UseVisibilityRule() && !m_bOwnerSearchOff && m_pBCDef->m_ownerExceptionField.empty()) {
        // The owner field comes before the position field. This branch needs an empty owner
        // exception field, since with one the restriction is an OR and no longer fixes a single
        // column.
        choice = !m_pBCDef->m_ownerField.empty() ? m_pBCDef->m_ownerField : m_pBCDef->m_positionField;
        if (choice.empty()) keepRemembered = true;
    } else {
        keepRemembered = true;
    }
    // With no restricting column to choose, the system sort cleared above is put back, which
    // parses the sort once more.
    if (keepRemembered) return remembered.empty() ? 0 : SetSystemSortSpec(remembered);
    COVSqlField* field = nullptr;
    // The restricting column leads the sort only on the table the sort starts with.
    if (!choice.empty() && IsSqlField(choice, field) && field->GetTableName() == firstTable)
        return SetSystemSortSpec(choice);
    // Here the chosen column is on another table than the sort or is no field, so the sort is left
    // without a system part.
    return 0;
}
