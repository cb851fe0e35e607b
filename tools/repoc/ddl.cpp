/*
 * Turns the table definitions of a repository file into one SQL script that creates the same
 * tables and indexes in SQLite. It first reads every table and then the extension lists, so that a
 * reference or a name clash can be checked against the complete set of tables before any SQL is
 * written. Each table is then put together from the standard columns, the link to a base table,
 * the repository's own columns and the list-of-values columns, followed by its indexes. The first
 * problem met ends the work with a message. Names go into the SQL unquoted, which is why they are
 * checked against what SQLite accepts.
 */
#include "tools/repoc/ddl.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "datamgr/repository/cdf.h"
#include "datamgr/repository/table_def.h"
#include "platform/core/text.h"

namespace repoc {

namespace {

// The outer parentheses are needed: SQLite takes an expression as a column default only inside
// them. The result is local time as text in year-to-second order, so it sorts by time.
constexpr const char* kNow = "(strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))";

struct StandardColumn {
    const char* name;
    std::string type;
};

// The list is built at the first call and kept. Its order is the order of the leading columns in
// every table, and ROW_ID must stay in it because extension tables refer to it.
const std::vector<StandardColumn>& StandardColumns() {
    static const std::vector<StandardColumn> columns = {
        {"ROW_ID", "VARCHAR(15) NOT NULL PRIMARY KEY COLLATE NOCASE"},
        {"CREATED", std::string("TEXT NOT NULL DEFAULT ") + kNow},
        {"CREATED_BY", "VARCHAR(15) COLLATE NOCASE"},
        {"LAST_UPD", std::string("TEXT NOT NULL DEFAULT ") + kNow},
        {"LAST_UPD_BY", "VARCHAR(15) COLLATE NOCASE"},
        {"MODIFICATION_NUM", "INTEGER NOT NULL DEFAULT 0"},
        {"CONFLICT_ID", "VARCHAR(15) NOT NULL DEFAULT '0' COLLATE NOCASE"},
    };
    return columns;
}

// Columns the list-of-values table has whether or not the repository lists them.
struct LovColumn {
    // Points to the field of the table definition that holds the column's name, since each
    // list-of-values table may name these columns differently.
    std::string COVTableDef::*member;
    const char* type;
};
constexpr LovColumn kLovColumns[] = {
    {&COVTableDef::m_lovTypeCol, "VARCHAR(30) NOT NULL COLLATE NOCASE"},
    {&COVTableDef::m_lovNameCol, "VARCHAR(30) NOT NULL COLLATE NOCASE"},
    {&COVTableDef::m_lovValueCol, "VARCHAR(100) COLLATE NOCASE"},
    {&COVTableDef::m_lovLangCol, "VARCHAR(15) COLLATE NOCASE"},
    {&COVTableDef::m_lovActiveCol, "CHAR(1) NOT NULL DEFAULT 'Y' COLLATE NOCASE"},
};

// Gives the first message of the object's errors. Without a message, or with an empty one, the
// number stands in for it, as in "error 7", so the caller never reports an empty reason.
std::string Describe(COVObjectBase& errors) {
    uint16_t number = 0;
    std::string text;
    int more = 0;
    if (!errors.GetErrorMsg(0, number, text, more) || text.empty()) text = "error " + std::to_string(number);
    return text;
}

// The column's SQLite type; false for a physical type no field type stands for.
bool ColumnType(const COVColumnDef& c, std::string& type) {
    // A 'V' column of length 40 becomes "VARCHAR(40) COLLATE NOCASE"; a length of 0 gives VARCHAR
    // without a limit. The lengths of the other types are not used. On false, type is left as it
    // was.
    switch (c.m_physType) {
        case 'V':
            type = c.m_length > 0 ? "VARCHAR(" + std::to_string(c.m_length) + ")" : "VARCHAR";
            type += " COLLATE NOCASE";
            return true;
        case 'X': type = "TEXT COLLATE NOCASE"; return true;
        case 'C': type = "CHAR(1) COLLATE NOCASE"; return true;
        case 'N': type = "NUMERIC"; return true;
        case 'D':  // ISO 8601 text: dates, date-times and times sort and compare as text
        case 'S':
        case 'T': type = "TEXT"; return true;
        default: return false;
    }
}

// The keywords SQLite does not take as a name of a table, column or index in every place the
// schema and the engine's statements put one (the other keywords it takes as names).
constexpr std::string_view kSqliteReservedWords[] = {
    "ADD",       "ALL",        "ALTER",        "AND",          "AS",                "AUTOINCREMENT", "BETWEEN",
    "CASE",      "CAST",       "CHECK",        "COLLATE",      "COMMIT",            "CONSTRAINT",    "CREATE",
    "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "DEFAULT", "DEFERRABLE",   "DELETE",        "DISTINCT",
    "DROP",      "ELSE",       "ESCAPE",       "EXCEPT",       "EXISTS",            "FOREIGN",       "FROM",
    "GROUP",     "HAVING",     "IF",           "IN",           "INDEX",             "INSERT",        "INTERSECT",
    "INTO",      "IS",         "ISNULL",       "JOIN",         "LIMIT",             "NOT",           "NOTHING",
    "NOTNULL",   "NULL",       "ON",           "OR",           "ORDER",             "PRIMARY",       "RAISE",
    "REFERENCES", "RETURNING", "SELECT",       "SET",          "TABLE",             "THEN",          "TO",
    "TRANSACTION", "UNION",    "UNIQUE",       "UPDATE",       "USING",             "VALUES",        "WHEN",
    "WHERE",
};

// Why SQLite would refuse name, or empty. schemaObject: a table or index name (a column may
// begin with sqlite_).
std::string SqliteNameProblem(const std::string& name, bool schemaObject) {
    // As the names are not quoted, a table called ORDER would make its CREATE statement a syntax
    // error. The comparison ignores case, as SQLite does with keywords.
    for (std::string_view word : kSqliteReservedWords)
        if (ov::EqualsNoCase(name, word)) return name + " is a word SQLite reserves";
    if (name.find('#') != std::string::npos) return "SQLite takes no \"#\" in a name";
    if (schemaObject && ov::StartsWithNoCase(name, "sqlite_")) return "names beginning with sqlite_ are SQLite's own";
    return {};
}

// Names that SQLite compares without regard to case, each with the first spelling met.
using NoCaseNames = std::map<std::string, std::string, ov::NoCaseLess>;

// Enters name (the object's description what, e.g. "column X of table T") into names; false
// with error set when SQLite would refuse the name or another differs from it only in case.
bool EnterName(NoCaseNames& names, const std::string& name, const std::string& what, const char* kind,
               bool schemaObject, std::string& error) {
    if (std::string problem = SqliteNameProblem(name, schemaObject); !problem.empty()) {
        error = what + ": " + problem;
        return false;
    }
    // The map's order ignores case, so "Name" finds an earlier "NAME" and is refused. The same
    // spelling met again returns true; a caller for whom that is an error has to test for it
    // first, as the index loop does.
    auto [it, added] = names.emplace(name, name);
    if (!added && it->second != name) {
        error = what + " differs from " + kind + " " + it->second + " only in case, which the database does not tell apart";
        return false;
    }
    return true;
}

// A null character would otherwise end up inside the message.
std::string PhysTypeText(char t) { return t ? std::string("\"") + t + "\"" : std::string("none"); }

}  // namespace

// Returns true with the whole script in sql, or false with error set. A failure in the loop over
// the tables leaves the part written so far in sql, so it may be used only after true.
bool WriteSqliteDdl(const std::string& repositoryFile, std::string& sql, std::string& error) {
    sql.clear();
    COVCdf cdf;
    // OpenRead, OpenObj and ReadTableDef return non-zero on failure, the reverse of this
    // function's own result.
    if (cdf.OpenRead(repositoryFile)) {
        error = Describe(cdf);
        return false;
    }
    std::vector<std::string> names;
    std::string name;
    // A first of 1 starts the enumeration and 0 continues it.
    for (int first = 1; cdf.EnumObjects(first, "Table", name); first = 0) names.push_back(name);
    // With the names in order, the first problem reported does not depend on how the file lists
    // its tables.
    std::sort(names.begin(), names.end());

    std::map<std::string, std::unique_ptr<COVTableDef>> tables;
    NoCaseNames tableNames;
    for (const std::string& n : names) {
        if (!EnterName(tableNames, n, "table " + n, "table", true, error)) return false;
        // OpenObj leaves its errors in cdf and ReadTableDef in this object, so each failure has to
        // be described from its own source.
        COVObject errors;
        std::unique_ptr<COVTableDef> table;
        if (cdf.OpenObj(n, "Table")) {
            error = Describe(cdf);
            return false;
        }
        if (ReadTableDef(cdf, errors, table)) {
            error = "table " + n + ": " + Describe(errors);
            return false;
        }
        tables.emplace(n, std::move(table));
    }

    // Extension table -> its base table.
    std::map<std::string, CStringArray> extensions;
    cdf.GetExtensionTables(extensions);
    std::map<std::string, std::string> baseOf;
    for (const auto& [base, exts] : extensions) {
        // Both ends of the relation must be defined, or the script would refer to a table that it
        // does not create.
        if (!tables.count(base)) {
            error = "the extension tables of " + base + " are listed, but " + base + " is not defined";
            return false;
        }
        for (const std::string& ext : exts) {
            if (!tables.count(ext)) {
                error = "the extension table " + ext + " of " + base + " is not defined";
                return false;
            }
            // The same pair listed twice does no harm. Two different bases are refused, because a
            // table gets one PAR_ROW_ID, which can refer to one base.
            auto [it, added] = baseOf.emplace(ext, base);
            if (!added && it->second != base) {
                error = "the extension table " + ext + " is listed for " + it->second + " and for " + base;
                return false;
            }
        }
    }

    // The journal mode has to come before BEGIN, since SQLite cannot switch to the write-ahead log
    // inside a transaction. The transaction makes the schema appear whole or not at all.
    sql = "-- The schema of the repository's tables, written by repoc. Text columns compare without\n"
          "-- regard to case; dates and times are ISO 8601 text. A database made from it keeps the\n"
          "-- write-ahead log, so that its readers never hold up a writer.\n"
          "PRAGMA journal_mode = WAL;\n"
          "BEGIN TRANSACTION;\n";
    // Declared outside the loop because index names are shared by the whole database, while column
    // names start afresh with each table.
    NoCaseNames indexNames;
    // The map gives the tables in the order of their names, so an extension table may come before
    // its base. SQLite accepts a REFERENCES to a table that is created later.
    for (const auto& [tableName, table] : tables) {
        std::vector<std::pair<std::string, std::string>> columns;  // name, type
        // known holds exact spellings and answers whether a column is already there; columnNames
        // ignores case and finds clashes. addColumn has to feed both.
        std::set<std::string> known;
        NoCaseNames columnNames;
        auto addColumn = [&](const std::string& name, std::string type) {
            columns.emplace_back(name, std::move(type));
            known.insert(name);
            columnNames.emplace(name, name);
        };
        for (const StandardColumn& s : StandardColumns()) addColumn(s.name, s.type);
        auto base = baseOf.find(tableName);
        // NOT NULL ties each extension row to a base row, and UNIQUE allows a base row one
        // extension row at most in this table.
        if (base != baseOf.end())
            addColumn("PAR_ROW_ID", "VARCHAR(15) NOT NULL UNIQUE COLLATE NOCASE REFERENCES " + base->second + " (ROW_ID)");
        // tableName is a structured binding, which a C++17 lambda cannot capture directly; owner
        // is a reference to it under a name of its own.
        const auto checkColumn = [&, &owner = tableName](const std::string& name) {
            return EnterName(columnNames, name, "column " + name + " of table " + owner, "column", false, error);
        };
        for (const auto& column : table->m_columnDefs) {
            // The match is by exact spelling. A repository column "Row_Id" is not skipped here but
            // refused by checkColumn, as it differs from ROW_ID only in case. A PAR_ROW_ID listed
            // for an extension table is skipped too.
            if (known.count(column->m_name)) continue;  // a standard column keeps its standard form
            if (!checkColumn(column->m_name)) return false;
            std::string type;
            if (!ColumnType(*column, type)) {
                error = "column " + column->m_name + " of table " + tableName + " has the physical type " +
                        PhysTypeText(column->m_physType) + ", which is none of C, D, N, S, T, V and X";
                return false;
            }
            addColumn(column->m_name, type);
        }
        if (!table->m_lovTableName.empty()) {
            for (const LovColumn& lov : kLovColumns) {
                const std::string& column = (*table).*lov.member;
                // A column the repository lists keeps the type it got there; the types of
                // kLovColumns serve those it leaves out.
                if (known.count(column)) continue;
                if (!checkColumn(column)) return false;
                addColumn(column, lov.type);
            }
        }

        sql += "\nCREATE TABLE " + tableName + " (\n";
        // The last column gets no comma, which SQLite would refuse before the closing parenthesis.
        for (size_t i = 0; i < columns.size(); ++i)
            sql += "  " + columns[i].first + " " + columns[i].second + (i + 1 < columns.size() ? ",\n" : "\n");
        sql += ");\n";

        for (const auto& [indexName, index] : table->m_indexDefs) {
            // Has to come before EnterName, which accepts a name met again in the same spelling.
            if (auto seen = indexNames.find(indexName); seen != indexNames.end() && seen->second == indexName) {
                error = "the index name " + indexName + " is used twice (a database has one set of index names)";
                return false;
            }
            const std::string what = "index " + indexName + " of table " + tableName;
            if (!EnterName(indexNames, indexName, what, "index", true, error)) return false;
            // tableNames was completed before this loop, so a clash with a table that is written
            // further down is found as well.
            if (auto same = tableNames.find(indexName); same != tableNames.end()) {
                error = what + " has the name of table " + same->second + " (tables and indexes share one set of names)";
                return false;
            }
            if (index->m_columns.empty()) {
                error = "the index " + indexName + " of table " + tableName + " has no columns";
                return false;
            }
            std::string list;
            for (const std::string& column : index->m_columns) {
                // Also an exact comparison: an index must spell the column as the table does,
                // though SQLite itself would not mind the case.
                if (!known.count(column)) {
                    error = "the index " + indexName + " names the column " + column + ", which table " + tableName +
                            " does not have";
                    return false;
                }
                list += (list.empty() ? "" : ", ") + column;
            }
            sql += std::string("CREATE ") + (index->m_bUnique ? "UNIQUE " : "") + "INDEX " + indexName + " ON " +
                   tableName + " (" + list + ");\n";
        }
    }
    sql += "\nCOMMIT;\n";
    return true;
}

}  // namespace repoc
