/*
 * Builds in-memory definitions of business objects, joins, multi value links and links from
 * records in a COVCdf stream. Each reader fills a repo::Record from a named layout, copies values
 * out by position, consumes the children or closing symbol that follow, and then hands the
 * finished object over. Stream reads must keep that order, because each one continues where the
 * last stopped. A non-zero status ends a reader at once, and the half-built object dies with its
 * local unique_ptr. The join methods at the top follow and guard the chain formed by
 * m_pRefJoinDef.
 */
#include "datamgr/repository/bo_def.h"

#include <set>

#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/cdf.h"
#include "datamgr/repository/db_name.h"
#include "datamgr/repository/def_reading.h"
#include "platform/core/text.h"

using defread::kBadChild;

// Returns false and leaves code untouched when no name matches, so a caller's preset value
// survives. Case is ignored: "delete" gives OVCASCADE_DELETE.
bool ParseCascadeDelete(const std::string& text, int16_t& code) {
    struct Name { const char* text; int16_t code; };
    constexpr Name kNames[] = {{"Delete", OVCASCADE_DELETE}, {"None", OVCASCADE_NONE}, {"Clear", OVCASCADE_CLEAR}};
    for (const Name& n : kNames) {
        if (ov::EqualsNoCase(text, n.text)) {
            code = n.code;
            return true;
        }
    }
    return false;
}

// ReadLinkDef calls this only for non-empty text, so a missing rule keeps the member's initial
// value instead of raising an error.
bool ParseVisRuleApplied(const std::string& text, int16_t& code) {
    constexpr defread::WordCode<int16_t> kWords[] = {{26759, 0}, {26819, 1}, {26760, 2}, {26765, 3}};
    return defread::ParseWord(text, kWords, code);
}

bool ParseAutoPrimary(const std::string& text, int16_t& code) {
    constexpr defread::WordCode<int16_t> kWords[] = {{26820, 0}, {26823, 1}, {26763, 2}};
    return defread::ParseWord(text, kWords, code);
}

// --- COVJoinDef -------------------------------------------------------------------------------

void COVJoinDef::Init(const std::string& sourceTable, const std::string& tableName, const CStringArray& sourceFields,
                      const CStringArray& destColumns, const std::string& alias, int outerJoin, COVMVLinkDef* mvLink,
                      int visibilityJoin) {
    m_sourceTable = sourceTable;
    m_tableName = tableName;
    m_alias = alias;
    m_bOuterJoin = outerJoin;
    m_pMVLinkDef = mvLink;
    m_bVisibilityJoin = visibilityJoin;
    // The source fields set the length of both lists. With three source fields and two destination
    // columns, the third column is stored as an empty string; surplus destination columns are
    // dropped. Entries are appended, so a second call would add to the lists, not replace them.
    for (size_t i = 0; i < sourceFields.size(); ++i) {
        m_sourceFields.push_back(sourceFields[i]);
        m_destColumns.push_back(i < destColumns.size() ? destColumns[i] : std::string());
    }
}

// Finds the last join of the reference chain, which supplies the intersection table name and flag
// for the joins before it. A join without a reference is its own end.
const COVJoinDef* COVJoinDef::RefEnd() const {
    // Two walkers at different speeds meet only when the chain is a cycle.
    const COVJoinDef* slow = this;
    const COVJoinDef* fast = this;
    // Both links are tested before the double step, so fast never becomes null. For A to B to C to
    // D, fast goes from A to C and stops, since D has no successor.
    while (fast->m_pRefJoinDef && fast->m_pRefJoinDef->m_pRefJoinDef) {
        slow = slow->m_pRefJoinDef;
        fast = fast->m_pRefJoinDef->m_pRefJoinDef;
        // On a cycle there is no last join, so the starting join answers for itself and the walk
        // still ends.
        if (slow == fast) return this;
    }
    // fast may stop on the last join or one short of it. In a four-join chain it stops on the
    // third, and this takes the final step.
    return fast->m_pRefJoinDef ? fast->m_pRefJoinDef : fast;
}

const std::string& COVJoinDef::GetInterTableName() const { return RefEnd()->m_interTableName; }

int COVJoinDef::IsInterOnly() const { return RefEnd()->m_bInterOnly; }

// Links this join to ref, or clears the link when ref is null. Only the pointer is stored, so the
// target must outlive its use here. On a cycle the previous link stays in place.
uint16_t COVJoinDef::SetRefJoinDef(COVJoinDef* ref) {
    std::set<const COVJoinDef*> seen;
    for (const COVJoinDef* j = ref; j; j = j->m_pRefJoinDef) {
        // Two loops are caught: one that would come back to this join, and one already present
        // further along ref's chain. Without the set, the second kind would keep this walk going
        // forever.
        if (j == this || !seen.insert(j).second) return OVMSG_DEFINITION_CYCLE;
    }
    m_pRefJoinDef = ref;
    return 0;
}

// --- COVMVLinkDef -----------------------------------------------------------------------------

int COVMVLinkDef::EnumParentFieldNames(int first, std::string& parentField, std::string& childField,
                                       FieldPosition& position) const {
    // A non-zero first sets the position, so an enumeration must start that way; later calls pass
    // zero and the same position.
    if (first) position = m_parentChildFields.begin();
    if (position == m_parentChildFields.end()) {
        childField.clear();
        return 0;
    }
    parentField = position->first;
    childField = position->second;
    ++position;
    // Zero is returned for a pair with an empty child name as well as at the end, though here the
    // position has already moved on and parentField is set.
    return childField.empty() ? 0 : 1;
}

// --- Readers ----------------------------------------------------------------------------------

uint16_t ReadBusObjCompDef(COVCdf& cdf, COVObjectBase& errors, COVBODef& boDef) {
    repo::Record r(defread::Layout("Business Object Component"));
    if (uint16_t status = defread::ReadValues(cdf, errors, r)) return status;
    auto member = std::make_unique<COVBCDef>();
    member->m_busCompName = r.At(0);
    member->m_linkName = r.At(1);
    if (uint16_t status =
            defread::ReadEndMarker(cdf, errors, kBadChild, {"Business Object Component", member->m_busCompName}))
        return status;
    std::string key = member->m_busCompName;
    boDef.m_busCompDefs[key] = std::move(member);  // a later member of the same name wins
    return 0;
}

// def is reset first and assigned only after the components are read, so on failure the caller
// holds null. The name argument serves only as error context; the stored name comes from the
// record.
uint16_t ReadBusObjDef(COVCdf& cdf, COVObjectBase& errors, const std::string& name, std::unique_ptr<COVBODef>& def) {
    def.reset();
    repo::Record r(defread::Layout("Business Object"));
    if (uint16_t status = defread::ReadValues(cdf, errors, r)) return status;
    auto bo = std::make_unique<COVBODef>();
    bo->m_name = r.At(0);
    bo->m_primaryBusComp = r.At(1);
    bo->m_queryListBusComp = r.At(2);
    if (uint16_t status = defread::ReadChildren(cdf, errors, "Business Object Component", kBadChild,
                                                {"Business Object", name},
                                                [&] { return ReadBusObjCompDef(cdf, errors, *bo); }))
        return status;
    def = std::move(bo);
    return 0;
}

uint16_t ReadJoinDef(COVCdf& cdf, COVObjectBase& errors, COVSqlBCDef& bcDef) {
    repo::Record r(defread::Layout("Join"));
    if (uint16_t status = defread::ReadValues(cdf, errors, r)) return status;
    auto join = std::make_unique<COVJoinDef>();
    join->m_alias = r.At(0);
    if (repo::FlagValue(r.At(1), 0)) join->m_bOuterJoin = 1;
    join->m_tableName = r.At(2);
    // The specification children come before the defaults and checks below, so their error context
    // carries the alias as read, which may be empty.
    if (uint16_t status = defread::ReadChildren(cdf, errors, "Join Specification", kBadChild, {"Join", join->m_alias},
                                                [&]() -> uint16_t {
            repo::Record spec(defread::Layout("Join Specification"));
            if (uint16_t status = defread::ReadValues(cdf, errors, spec)) return status;
            if (uint16_t status =
                    defread::ReadEndMarker(cdf, errors, kBadChild, {"Join Specification", join->m_alias}))
                return status;
            if (!spec.At(0).empty()) join->m_destColumns.push_back(spec.At(0));
            if (!spec.At(2).empty()) join->m_sourceFields.push_back(spec.At(2));
            return 0;
        }))
        return status;
    // A join that names no source field or no destination column falls back to "Id" matched with
    // "ROW_ID".
    if (join->m_sourceFields.empty()) join->m_sourceFields.push_back("Id");
    if (join->m_destColumns.empty()) join->m_destColumns.push_back("ROW_ID");
    // Must precede the name checks, so that the fallback is what gets checked. Table "T_ACCT" with
    // no alias yields alias "T_ACCT".
    if (join->m_alias.empty()) join->m_alias = join->m_tableName;
    // Table, alias and destination columns are written into SQL text.
    if (uint16_t status = CheckDbName(errors, join->m_tableName, "Table", join->m_alias)) return status;
    if (uint16_t status = CheckDbName(errors, join->m_alias, "Join", bcDef.m_name)) return status;
    for (const std::string& column : join->m_destColumns)
        if (uint16_t status = CheckDbName(errors, column, "Column", join->m_alias)) return status;
    bcDef.AddJoinDef(std::move(join));
    return 0;
}

uint16_t ReadMVLinkDef(COVCdf& cdf, COVObjectBase& errors, COVSqlBCDef& bcDef) {
    repo::Record r(defread::Layout("Multi Value Link"));
    if (uint16_t status = defread::ReadValues(cdf, errors, r)) return status;
    auto link = std::make_unique<COVMVLinkDef>();
    COVMVLinkDef& l = *link;
    const std::string& autoPrimary = r.At(0);
    // The link's own name is not read yet, so a bad value is reported against the owning
    // component. Empty text leaves the initial setting.
    if (!autoPrimary.empty() && !ParseAutoPrimary(autoPrimary, l.m_autoPrimary))
        return errors.Fail(27404, {autoPrimary, bcDef.m_name});
    auto flag = [&](size_t i, int& member) { member = repo::FlagValue(r.At(i), member); };
    flag(1, l.m_bSwitch2);
    l.m_destBusComp = r.At(2);
    l.m_destLink = r.At(3);
    l.m_name = r.At(4);
    flag(5, l.m_bSwitch6);
    flag(6, l.m_bSwitch7);
    flag(7, l.m_bSwitch8);
    flag(8, l.m_bSwitch9);
    flag(9, l.m_bSwitch10);
    flag(10, l.m_bSwitch11);
    l.m_primaryIdField = r.At(11);
    l.m_sourceField = r.At(12);
    l.m_text14 = r.At(13);
    l.m_text15 = r.At(14);
    flag(15, l.m_bUsePrimaryJoin);
    if (uint16_t status = defread::ReadEndMarker(cdf, errors, kBadChild, {"MVLink", l.m_name})) return status;
    // The destination link is the one value with no fallback; the source field and name are filled
    // in below when empty.
    if (l.m_destLink.empty()) return errors.Fail(27449);
    if (l.m_sourceField.empty()) l.m_sourceField = "Id";
    if (l.m_name.empty()) l.m_name = l.m_destBusComp;
    if (uint16_t status = bcDef.AddMVLinkDef(std::move(link))) {
        // AddMVLinkDef leaves its message on bcDef, while callers look at errors, so it is copied
        // across.
        errors.CopyErrorMsg(&bcDef);
        return status;
    }
    return 0;
}

uint16_t ReadLinkDef(COVCdf& cdf, COVObjectBase& errors, std::unique_ptr<COVLinkDef>& def) {
    def.reset();
    repo::Record r(defread::Layout("Link"));
    if (uint16_t status = defread::ReadValues(cdf, errors, r)) return status;
    auto link = std::make_unique<COVLinkDef>();
    COVLinkDef& l = *link;
    auto flag = [&](size_t i, int& member) { member = repo::FlagValue(r.At(i), member); };
    // Read ahead of the other values so that the error messages below can name the link.
    l.m_name = r.At(7);
    const std::string& cascade = r.At(0);
    if (!cascade.empty() && !ParseCascadeDelete(cascade, l.m_cascadeDelete))
        return errors.Fail(27420, {"CascadeDelete", cascade, l.m_name});
    l.m_childBusComp = r.At(1);
    l.m_destField = r.At(2);
    l.m_interChildCol = r.At(3);
    flag(4, l.m_bInterChildDelete);
    l.m_interParentCol = r.At(5);
    l.m_interTable = r.At(6);
    flag(8, l.m_bNoAssociate);
    flag(9, l.m_bNoDelete);
    flag(10, l.m_bNoInsert);
    flag(11, l.m_bSwitch12);
    flag(12, l.m_bNoUpdate);
    l.m_parentBusComp = r.At(13);
    l.m_primaryIdField = r.At(14);
    l.m_searchSpec = r.At(15);
    l.m_sortSpec = r.At(16);
    l.m_sourceField = r.At(17);
    const std::string& visRule = r.At(18);
    if (!visRule.empty() && !ParseVisRuleApplied(visRule, l.m_visRuleApplied))
        return errors.Fail(27420, {"VisRuleApplied", visRule, l.m_name});
    // Still has to be read, since it stands in the stream after the link's values.
    std::string childList;  // the link's empty child list, not checked
    if (uint16_t status = defread::ReadSymbol(cdf, errors, childList)) return status;

    if (l.m_sourceField.empty()) l.m_sourceField = "Id";
    // With an intersection table, cascade must be OVCASCADE_NONE and both column names must be
    // present. For example, a table combined with "Delete" fails with 27330. Without a table,
    // asking for intersection child deletion is rejected.
    if (!l.m_interTable.empty()) {
        if (l.m_cascadeDelete != OVCASCADE_NONE) return errors.Fail(27330, {l.m_name});
        if (l.m_interParentCol.empty()) return errors.Fail(27389, {"InterParentCol", l.m_name});
        if (l.m_interChildCol.empty()) return errors.Fail(27389, {"InterChildCol", l.m_name});
    } else if (l.m_bInterChildDelete) {
        return errors.Fail(27388, {l.m_name});
    }
    // The intersection table and its columns are written into SQL text.
    if (uint16_t status = CheckDbName(errors, l.m_interTable, "Table", l.m_name, true)) return status;
    if (uint16_t status = CheckDbName(errors, l.m_interParentCol, "Column", l.m_name, true)) return status;
    if (uint16_t status = CheckDbName(errors, l.m_interChildCol, "Column", l.m_name, true)) return status;
    def = std::move(link);
    return 0;
}
