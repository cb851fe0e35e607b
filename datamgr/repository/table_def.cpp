#include "datamgr/repository/table_def.h"

#include <algorithm>
#include <set>

#include "datamgr/repository/cdf.h"
#include "datamgr/repository/db_name.h"
#include "datamgr/repository/def_reading.h"

namespace {

using defread::kBadChild;
using defread::kNoMessage;

constexpr const char* kSystemColumns[] = {
    "CONFLICT_ID", "CREATED", "CREATED_BY", "MODIFICATION_NUM", "ROW_ID", "LAST_UPD", "LAST_UPD_BY",
};

// Walks the enumerations of index-based lists: first != 0 starts at 0, otherwise at index + 1.
int StepIndex(int first, int& index) { return index = first ? 0 : index + 1; }

}  // namespace

bool ParseTextCase(const std::string& text, uint16_t& textCase) {
    constexpr defread::WordCode<uint16_t> kWords[] = {
        {26820, OVCASE_NONE}, {26830, OVCASE_UPPER}, {26803, OVCASE_LOWER}, {26802, OVCASE_FIRSTUPPER}};
    return defread::ParseWord(text, kWords, textCase);
}

bool IsSystemColumnName(const std::string& name) {
    for (const char* c : kSystemColumns)
        if (name == c) return true;
    return false;
}

// --- COVIndexDef ------------------------------------------------------------------------------

int COVIndexDef::EnumColumns(int first, std::string& column, int& index) const {
    StepIndex(first, index);
    column = index >= 0 && static_cast<size_t>(index) < m_columns.size() ? m_columns[static_cast<size_t>(index)]
                                                                          : std::string();
    return column.empty() ? 0 : 1;
}

int COVIndexDef::GetColumnPos(const std::string& name) const {
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == name) return static_cast<int>(i) + 1;
    return 0;
}

int COVIndexDef::GetNumColumns(int) const {
    int n = static_cast<int>(m_columns.size());
    if (m_bUnique && n > 0 && m_columns.back() == "CONFLICT_ID") --n;
    return n;
}

// --- COVTableDef ------------------------------------------------------------------------------

COVTableDef::COVTableDef() = default;
COVTableDef::~COVTableDef() = default;

int COVTableDef::GetColumnDef(const std::string& name, COVColumnDef*& def) const {
    auto it = m_columnsByName.find(name);
    def = it == m_columnsByName.end() ? nullptr : it->second;
    return def ? 1 : 0;
}

int COVTableDef::GetIndexDef(const std::string& name, COVIndexDef*& def) const {
    auto it = m_indexDefs.find(name);
    def = it == m_indexDefs.end() ? nullptr : it->second.get();
    return def ? 1 : 0;
}

int COVTableDef::AddColumnDef(std::unique_ptr<COVColumnDef> def) {
    if (!def || m_columnsByName.count(def->m_name)) return 0;
    COVColumnDef* column = def.get();
    m_columnsByName.emplace(column->m_name, column);
    m_columnDefs.push_back(std::move(def));
    if (column->m_userKeySeq > 0) {
        auto slot = static_cast<size_t>(column->m_userKeySeq - 1);
        if (m_userKeyCols.size() <= slot) m_userKeyCols.resize(slot + 1, nullptr);
        m_userKeyCols[slot] = column;
    }
    return 1;
}

int COVTableDef::AddIndexDef(std::unique_ptr<COVIndexDef> def) {
    if (!def || m_indexDefs.count(def->m_name)) return 0;
    std::string name = def->m_name;
    m_indexDefs.emplace(std::move(name), std::move(def));
    return 1;
}

int COVTableDef::EnumColumnDefs(int first, COVColumnDef*& def, size_t& position) const {
    if (first) position = 0;
    def = position < m_columnDefs.size() ? m_columnDefs[position++].get() : nullptr;
    return def ? 1 : 0;
}

int COVTableDef::EnumIndexDefs(int first, COVIndexDef*& def, size_t& position) const {
    if (first) position = 0;
    def = nullptr;
    if (position < m_indexDefs.size()) {
        def = std::next(m_indexDefs.begin(), static_cast<std::ptrdiff_t>(position))->second.get();
        ++position;
    }
    return def ? 1 : 0;
}

int COVTableDef::EnumUserPrimaryKeyCols(int first, std::string& name, int& index) const {
    name.clear();
    for (StepIndex(first, index); index >= 0 && static_cast<size_t>(index) < m_userKeyCols.size(); ++index) {
        if (const COVColumnDef* c = m_userKeyCols[static_cast<size_t>(index)]) {
            name = c->m_name;
            return 1;
        }
    }
    return 0;
}

int COVTableDef::IsUserPrimaryKeyCol(const std::string& name) const {
    COVColumnDef* column = nullptr;
    return GetColumnDef(name, column) ? column->m_userKeySeq : 0;
}

int COVTableDef::IsColInUniqueIndex(const std::string& name) const {
    for (const auto& [indexName, index] : m_indexDefs)
        if (index->m_bUnique && index->GetColumnPos(name)) return 1;
    return 0;
}

int COVTableDef::EnumExtTables(int first, std::string& name, int& index) const {
    StepIndex(first, index);
    name = index >= 0 && static_cast<size_t>(index) < m_extTables.size() ? m_extTables[static_cast<size_t>(index)]
                                                                         : std::string();
    return name.empty() ? 0 : 1;
}

void COVTableDef::RegDenormCol(const std::string& sourceColumn, const std::string& copyColumn,
                               const std::string& copyTable) {
    m_denormCols[sourceColumn][copyTable].push_back(copyColumn);
}

int COVTableDef::HasDenormCol(const std::string& sourceColumn, const std::string& sourceTable,
                              std::string& column) const {
    for (const auto& c : m_columnDefs) {
        if (c->m_denormSourceTable == sourceTable && c->m_denormSourceCol == sourceColumn) {
            column = c->m_name;
            return 1;
        }
    }
    return 0;
}

// --- COVTypeDef -------------------------------------------------------------------------------

COVTypeDef::COVTypeDef() = default;
COVTypeDef::~COVTypeDef() = default;

int COVTypeDef::AddAttributeDef(std::unique_ptr<COVAttributeDef> def) {
    COVAttributeDef* existing = nullptr;
    if (!def || GetAttributeDef(def->m_name, existing)) return 0;
    m_attributeDefs.push_back(std::move(def));
    return 1;
}

int COVTypeDef::GetAttributeDef(const std::string& name, COVAttributeDef*& def) const {
    for (const auto& a : m_attributeDefs) {
        if (a->m_name == name) {
            def = a.get();
            return 1;
        }
    }
    def = nullptr;
    return 0;
}

int COVTypeDef::EnumAttributeDefs(int first, COVAttributeDef*& def, int& index) const {
    if (first) index = 0;
    def = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= m_attributeDefs.size()) return 0;
    def = m_attributeDefs[static_cast<size_t>(index)].get();
    ++index;
    return 1;
}

bool COVTypeDef::Reaches(const COVTypeDef* type) const {
    // Iterative, with a visited set: the walk ends even on a graph that is not a tree.
    std::vector<const COVTypeDef*> pending{this};
    std::set<const COVTypeDef*> seen;
    while (!pending.empty()) {
        const COVTypeDef* t = pending.back();
        pending.pop_back();
        if (t == type) return true;
        if (!seen.insert(t).second) continue;
        for (const auto& [name, child] : t->m_childTypeDefs) pending.push_back(child);
    }
    return false;
}

int COVTypeDef::AddChildTypeDef(COVTypeDef* child) {
    if (!child || child == this || m_childTypeDefs.count(child->m_name)) return 0;
    if (child->Reaches(this)) return 0;
    m_childTypeDefs.emplace(child->m_name, child);
    child->m_pParent = this;
    return 1;
}

int COVTypeDef::EnumChildTypeDefs(int first, COVTypeDef*& def, ChildPosition& position) const {
    if (first) position = m_childTypeDefs.begin();
    def = nullptr;
    if (position == m_childTypeDefs.end()) return 0;
    def = position->second;
    ++position;
    return 1;
}

int COVTypeDef::GetChildTypeDef(const std::string& name, COVTypeDef*& def) const {
    auto it = m_childTypeDefs.find(name);
    def = it == m_childTypeDefs.end() ? nullptr : it->second;
    return def ? 1 : 0;
}

int COVTypeDef::GetChildTypeLevels() const {
    // AddChildTypeDef keeps the children acyclic, so the recursion ends.
    int levels = 0;
    for (const auto& [name, child] : m_childTypeDefs) levels = std::max(levels, 1 + child->GetChildTypeLevels());
    return levels;
}

// --- Readers ----------------------------------------------------------------------------------

uint16_t ReadColumnDef(COVCdf& cdf, COVObjectBase& errors, COVTableDef& table) {
    repo::Record r(defread::Layout("Column"));
    if (uint16_t status = defread::ReadValues(cdf, errors, r)) return status;
    auto column = std::make_unique<COVColumnDef>();
    COVColumnDef& c = *column;
    c.m_denormPath = r.At(0);
    ParseTextCase(r.At(1), c.m_textCase);
    c.m_foreignKeyTable = r.At(2);
    c.m_text4 = r.At(3);
    c.m_name = r.At(4);
    c.m_bSwitch6 = repo::FlagValue(r.At(5), c.m_bSwitch6);
    c.m_physType = r.At(6).empty() ? '\0' : r.At(6)[0];
    c.m_bSwitch8 = repo::FlagValue(r.At(7), c.m_bSwitch8);
    c.m_bSwitch9 = repo::FlagValue(r.At(8), c.m_bSwitch9);
    c.m_bSwitch10 = repo::FlagValue(r.At(9), c.m_bSwitch10);
    c.m_length = repo::NumberValue(r.At(10), c.m_length);
    c.m_transTable = r.At(11);
    c.m_bSwitch13 = repo::FlagValue(r.At(12), c.m_bSwitch13);
    c.m_userKeySeq = repo::NumberValue(r.At(13), c.m_userKeySeq);

    if (uint16_t status = defread::ReadEndMarker(cdf, errors, kBadChild, {"Column", c.m_name})) return status;
    if (uint16_t status = CheckDbName(errors, c.m_name, "Column", table.m_name)) return status;
    if (uint16_t status = CheckDbName(errors, c.m_foreignKeyTable, "Foreign Key Table", c.m_name, true)) return status;
    if (uint16_t status = CheckDbName(errors, c.m_transTable, "Translation Table", c.m_name, true)) return status;
    // The sequence sizes the user key array: one outside any real key is taken as no key.
    if (c.m_userKeySeq < 0 || c.m_userKeySeq > kMaxUserKeyColumns) c.m_userKeySeq = 0;
    std::string name = c.m_name;
    if (!table.AddColumnDef(std::move(column))) return errors.Fail(27345, {name, table.m_name});
    return 0;
}

uint16_t ReadIndexDef(COVCdf& cdf, COVObjectBase& errors, COVTableDef& table) {
    repo::Record r(defread::Layout("Index"));
    if (uint16_t status = defread::ReadValues(cdf, errors, r)) return status;
    auto index = std::make_unique<COVIndexDef>();
    index->m_name = r.At(0);
    index->m_bUnique = repo::FlagValue(r.At(1), index->m_bUnique);
    if (uint16_t status = defread::ReadChildren(cdf, errors, "Index Column", kBadChild, {"Index", index->m_name},
                                                [&]() -> uint16_t {
            std::string column;
            if (uint16_t status = defread::ReadSymbol(cdf, errors, column)) return status;
            if (uint16_t status = defread::ReadEndMarker(cdf, errors, kNoMessage)) return status;
            if (column.empty()) return 0;
            if (uint16_t status = CheckDbName(errors, column, "Index Column", index->m_name)) return status;
            index->m_columns.push_back(column);
            return 0;
        }))
        return status;
    if (uint16_t status = CheckDbName(errors, index->m_name, "Index", table.m_name)) return status;
    std::string name = index->m_name;
    if (!table.AddIndexDef(std::move(index))) return errors.Fail(27349, {name, table.m_name});
    return 0;
}

uint16_t ReadTableDef(COVCdf& cdf, COVObjectBase& errors, std::unique_ptr<COVTableDef>& def) {
    def.reset();
    repo::Record r(defread::Layout("Table"));
    if (uint16_t status = defread::ReadValues(cdf, errors, r)) return status;
    auto table = std::make_unique<COVTableDef>();
    table->m_bSwitch1 = repo::FlagValue(r.At(0), table->m_bSwitch1);
    table->m_name = r.At(1);
    if (uint16_t status = CheckDbName(errors, table->m_name, "Table", table->m_name)) return status;
    if (table->m_name == kLovTableName) {
        table->m_lovActiveCol = "ACTIVE_FLG";
        table->m_lovNameCol = "NAME";
        table->m_lovLangCol = "LANG_ID";
        table->m_lovTypeCol = "TYPE";
        table->m_lovValueCol = "VAL";
        table->m_lovTableName = kLovTableName;
    }
    for (;;) {
        std::string child;
        if (uint16_t status = defread::ReadSymbol(cdf, errors, child)) return status;
        if (child == "NULL") break;
        uint16_t status = 0;
        if (child == "Column")
            status = ReadColumnDef(cdf, errors, *table);
        else if (child == "Index")
            status = ReadIndexDef(cdf, errors, *table);
        else
            status = errors.Fail(kNoMessage);
        if (status) return status;
    }
    def = std::move(table);
    return 0;
}

uint16_t ReadAttributeDef(COVCdf& cdf, COVObjectBase& errors, COVTypeDef& type) {
    repo::Record r(defread::Layout("Attribute"));
    if (uint16_t status = defread::ReadValues(cdf, errors, r)) return status;
    auto attribute = std::make_unique<COVAttributeDef>();
    attribute->m_text1 = r.At(0);
    attribute->m_text2 = r.At(1);
    attribute->m_name = r.At(2);
    attribute->m_bSwitch4 = repo::FlagValue(r.At(3), attribute->m_bSwitch4);
    attribute->m_bSwitch5 = repo::FlagValue(r.At(4), attribute->m_bSwitch5);
    if (uint16_t status = defread::ReadEndMarker(cdf, errors, kBadChild, {"Attribute", attribute->m_name}))
        return status;
    std::string name = attribute->m_name;
    if (!type.AddAttributeDef(std::move(attribute))) return errors.Fail(27344, {name, type.m_name});
    return 0;
}

uint16_t ReadTypeDef(COVCdf& cdf, COVObjectBase& errors, std::unique_ptr<COVTypeDef>& def) {
    def.reset();
    repo::Record r(defread::Layout("Type"));
    if (uint16_t status = defread::ReadValues(cdf, errors, r)) return status;
    auto type = std::make_unique<COVTypeDef>();
    type->m_text1 = r.At(0);
    type->m_text2 = r.At(1);
    type->m_name = r.At(3);
    type->m_bSwitch5 = repo::FlagValue(r.At(4), type->m_bSwitch5);
    type->m_parentName = r.At(5);
    type->m_text7 = r.At(6);
    if (uint16_t status = defread::ReadChildren(cdf, errors, "Attribute", kNoMessage, {},
                                                [&] { return ReadAttributeDef(cdf, errors, *type); }))
        return status;
    def = std::move(type);
    return 0;
}

uint16_t LinkTypeDefs(const std::vector<COVTypeDef*>& types, COVObjectBase& errors) {
    std::map<std::string, COVTypeDef*> byName;
    for (COVTypeDef* t : types) byName.emplace(t->m_name, t);
    auto unlinkAll = [&] {
        for (COVTypeDef* t : types) {
            t->m_childTypeDefs.clear();
            t->m_pParent = nullptr;
        }
    };
    unlinkAll();
    for (COVTypeDef* t : types) {
        auto parent = byName.find(t->m_parentName);
        if (parent == byName.end() || parent->second == t) continue;
        if (t->Reaches(parent->second)) {
            unlinkAll();
            return errors.Fail(OVMSG_DEFINITION_CYCLE, {"Type", t->m_name, t->m_parentName});
        }
        parent->second->AddChildTypeDef(t);
    }
    return 0;
}

uint16_t ResolveDenormPaths(COVTableDef& table, const FindTableFn& findTable, COVObjectBase& errors) {
    for (const auto& column : table.m_columnDefs) {
        const std::string& path = column->m_denormPath;
        if (path.empty() || !column->m_denormSourceCol.empty()) continue;  // none, or resolved before
        // "[A].[B]": A a column of this table, B the column it leads to in the foreign table.
        size_t dot = path.find('.');
        std::string a = dot == std::string::npos || dot < 2 ? std::string() : path.substr(1, dot - 2);
        std::string b = dot == std::string::npos || path.size() < dot + 3 ? std::string()
                                                                          : path.substr(dot + 2, path.size() - dot - 3);
        COVColumnDef* key = nullptr;
        if (!table.GetColumnDef(a, key)) return errors.Fail(defread::kNoMessage);
        if (uint16_t status = CheckDbName(errors, b, "Denormalization Path", column->m_name)) return status;
        column->m_denormSourceTable = key->m_foreignKeyTable;
        column->m_denormSourceCol = b;
        COVTableDef* source = findTable ? findTable(key->m_foreignKeyTable) : nullptr;
        if (!source) return errors.Fail(27342, {key->m_foreignKeyTable, column->m_name, table.m_name});
        source->RegDenormCol(b, column->m_name, table.m_name);
    }
    return 0;
}
