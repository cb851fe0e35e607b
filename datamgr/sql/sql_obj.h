// COVSqlObj, the SQL engine object of one business component in one session. It holds a run-time
// field (COVSqlField) per field of the definition with their activation, the search, named
// searches, link and sort of the next query, and turns them into one SELECT in the SQL style of
// its connector (the style record of sql_style.h): the select list, the FROM list with its
// joins and aliases T1..Tn, the WHERE clause (join conditions, named searches, the search
// specification, the parent link last) and the ORDER BY. Execute runs that statement on a cursor
// of the connection, taken from its caches where it can.
//
// Every connector library derives its own class from it and implements the connector interface,
// the pure virtual operations below; its create entry hands new objects out, and the object goes
// back to the data manager's pool of idle objects through Release.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "datamgr/repository/ov_object.h"
#include "datamgr/sql/field_index.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/query_field.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/reg_records.h"

class COVBindVarArray;
class COVCachedUpdArray;
class COVCachedUpdDesc;
class COVDataList;
class COVDatum;
class COVQueryRecordSource;
class COVDataSource;
class COVDbConn;
class COVJoinDef;
class COVLinkDef;
class COVMVLinkDef;
class COVModelPhysDef;
class COVRecord;
class COVSortField;
class COVSortSpec;
class COVSqlBCDef;
class COVSqlCursor;
class COVSqlField;
class COVSqlFieldDef;
class COVSqlId;
class COVSqlLog;
class COVSqlStmt;
class COVSqlStmtArray;
class COVTableDef;
struct COVSqlStyle;

// Messages of the SQL object.
inline constexpr uint16_t OVMSG_SQLOBJ_NOT_SORTABLE_CALC = 27506;    // %1 field
inline constexpr uint16_t OVMSG_SQLOBJ_NOT_SORTABLE_MV = 27508;      // %1 field
inline constexpr uint16_t OVMSG_SQLOBJ_VALUE_TOO_LONG = 27323;       // %1 field
inline constexpr uint16_t OVMSG_SQLOBJ_FREE_VALUE_TOO_LONG = 27324;
inline constexpr uint16_t OVMSG_SQLOBJ_NOT_QUERIED = 27466;
inline constexpr uint16_t OVMSG_SQLOBJ_NO_QUERY_MODE = 27361;
inline constexpr uint16_t OVMSG_SQLOBJ_FORWARD_ONLY = 27374;
inline constexpr uint16_t OVMSG_SQLOBJ_NO_ORDER_BY = 27357;
inline constexpr uint16_t OVMSG_SQLOBJ_NOT_CONDITION = 27311;
inline constexpr uint16_t OVMSG_SQLOBJ_NOTE_SEARCH = 27367;          // %1 field
inline constexpr uint16_t OVMSG_SQLOBJ_NAMED_SEARCH = 27443;         // %1 text, %2 name
inline constexpr uint16_t OVMSG_SQLOBJ_KEY_MISSING = 27498;
inline constexpr uint16_t OVMSG_SQLOBJ_WRITE_PENDING = 27526;
// A statement that must change a row changed none (the row was changed by someone else).
inline constexpr uint16_t OVMSG_ROW_NOT_UPDATED = 27535;

// Messages and local texts of the row list and field values.
inline constexpr uint16_t OVMSG_ROWS_AT_END = 27356;
inline constexpr uint16_t OVMSG_ROWS_AT_START = 27321;
inline constexpr uint16_t OVMSG_ROWS_NONE = 27459;
inline constexpr uint16_t OVMSG_ROWS_PAST_MAX = 27499;
inline constexpr uint16_t OVMSG_ROWS_BEYOND_END = 27365;
inline constexpr uint16_t OVMSG_ROWS_DIRECT_NOT_FOUND = 27494;
// 27366 (an unknown field) is OVMSG_QUERY_NOT_BC_FIELD.
inline constexpr uint16_t OVMSG_FIELD_NO_SLOT = 27403;          // %1 field
inline constexpr uint16_t OVMSG_FIELD_NO_ROWS = 27447;
inline constexpr uint16_t OVMSG_FIELD_EXPR_FAILED = 27359;      // %1 expression, %2 field, %3 business component
inline constexpr uint16_t OVSTR_ROWS_ID_FIELD = 26723;
inline constexpr uint16_t OVSTR_ROWS_TEAM_SEARCH = 26174;
inline constexpr uint16_t OVSTR_ROWS_PRIMARY_UNSET = 26178;
inline constexpr uint16_t OVSTR_EXPR_FORM = 25689;
inline constexpr uint16_t OVSTR_EXPR_FIELD_FORM = 25690;
inline constexpr uint16_t OVSTR_EXPR_PARENT_FORM = 25691;
inline constexpr uint16_t OVSTR_EXPR_SYSTEM_FORM = 25692;
inline constexpr uint16_t OVSTR_EXPR_ELSE = 26139;
inline constexpr uint16_t OVSTR_SYS_LOGIN_NAME = 26730;
inline constexpr uint16_t OVSTR_SYS_LOGIN_ID = 26731;
inline constexpr uint16_t OVSTR_SYS_FUNCTIONAL_CURRENCY = 26732;
inline constexpr uint16_t OVSTR_SYS_LOCAL_CURRENCY = 26733;
inline constexpr uint16_t OVSTR_SYS_POSITION_NAME = 26734;
inline constexpr uint16_t OVSTR_SYS_POSITION_ID = 26735;
inline constexpr uint16_t OVSTR_SYS_NOW = 26736;
inline constexpr uint16_t OVSTR_SYS_TODAY = 26737;

// Local texts: names of the engine's named searches and the trace label of SELECT statements.
inline constexpr uint16_t OVSTR_SQLOBJ_BCDEF_SEARCH = 26210;
inline constexpr uint16_t OVSTR_SQLOBJ_SORT_SEARCH = 26175;
inline constexpr uint16_t OVSTR_SQLOBJ_POSITION_SEARCH = 26418;
inline constexpr uint16_t OVSTR_SQLOBJ_OWNER_SEARCH = 26419;
inline constexpr uint16_t OVSTR_SQLOBJ_SELECT_LABEL = 26690;

// Names of the engine's own named searches that are not local texts.
inline constexpr const char* kJoinSearchPrefix = "System Join Search: ";
inline constexpr const char* kLinkSearchName = "Link Search Spec Named Search";
inline constexpr const char* kTypeFieldSearchName = "MVG Type Field Named Search";
inline constexpr const char* kRowReadSearchName = "System Row Read Search";
// The object manager's own named searches: the view mode's (text 26174), a pick list's
// constraint (text 26189), a bookmark's record, a pick list's language and active flag.
inline constexpr uint16_t OVSTR_PICK_CONSTRAINT_SEARCH = 26189;
inline constexpr const char* kBookmarkIdSearchName = "Bookmark Id Named Search";
inline constexpr const char* kPickLanguageSearchName = "Translatable Pick List Language Search";
inline constexpr const char* kPickActiveSearchName = "Pick List Active Field Flag Search";

// Whether name is one of the system's own named searches above, the engine's or the object
// manager's (compared without regard to case). Named searches from outside (bookmarks, scripts)
// never set or remove these.
bool IsReservedNamedSearch(const std::string& name);

// Filter bits of EnumAllSqlFields.
inline constexpr int kSkipMultiValued = 0x01;
inline constexpr int kSkipInactive = 0x02;
inline constexpr int kSkipCalculated = 0x04;
inline constexpr int kSkipSystem = 0x08;
inline constexpr int kSkipNotBaseTable = 0x10;
inline constexpr int kSkipTransCode = 0x20;
// The fields of the select list: not multi-valued, not inactive, not calculated, no translation.
inline constexpr int kSelectListFilter = 39;

// Used by the field-value and lock-update steps of the writes.
class COVCurrency;
class COVTableDef;

class COVSqlObj : public COVObject, public COVQueryFieldResolver {
    friend class COVSqlField;
    friend struct SqlObjTestAccess;

public:
    // status receives 0 or the failure of construction (binding to the session, a calculated
    // expression that does not parse, a dependency cycle, the owner search); the object is
    // constructed either way, and the caller destroys a failed one.
    COVSqlObj(COVSqlBCDef* def, COVModelPhysDef* model, uint16_t& status);
    // Clears the back pointer of every registered record, gives the cursors back and deletes
    // the fields, searches and bind variables.
    ~COVSqlObj() override;
    COVSqlObj(const COVSqlObj&) = delete;
    COVSqlObj& operator=(const COVSqlObj&) = delete;

    // --- Connector interface ---------------------------------------------------------------
    // Ends the write transaction of the connection: commit, or roll back when rollback is set.
    virtual uint16_t FinishWriteRecord(int rollback) = 0;
    // The SQL style (1 to 5, 0 when none) of the connector's database.
    virtual uint16_t GetSqlStyle() const = 0;
    // Gives the cursors back to the connection, resets the state of one use and hands the object
    // to the data manager's pool; the caller must not use the pointer afterwards.
    virtual void Release();
    // Runs DoWriteRecord for each statement in order and stops at the first failure; a statement
    // that must change a row and changed none fails with 27535. A duplicate key (27346) is
    // returned as the connector gave it.
    virtual uint16_t WriteRecordArray(COVSqlStmtArray& batch);
    // A new connector cursor for the statement on this object's connection, owned by the
    // caller; null when none can be made.
    virtual void CreateSqlCursor(const char* sql, COVSqlCursor*& cursor) = 0;

protected:
    // The connector's placeholder for bind variable number (counted from 1).
    virtual void GetBindVarString(std::string& text, int number) = 0;
    // Executes one write statement with its bind variables; rows receives the rows changed.
    virtual uint16_t DoWriteRecord(COVSqlStmt& stmt, unsigned long& rows) = 0;
    // Non-zero when the connector's style-3 date values need no text conversion.
    virtual int UseIntDateTimeFmt();

public:
    // --- Session ------------------------------------------------------------------------------
    // Binds the object to the calling session: the model, the definition's set-up, the data
    // source the definition names (27340 when the session has none of that name) and the
    // session's connection to it.
    uint16_t Init(COVModelPhysDef* model);
    // The owner restriction of the session's login id (SetOwnerSearch); 27366 (field, business
    // component) when the object has no field of the definition's owner field name.
    uint16_t InitOwnerSearch();
    // The record of the connector's style.
    const COVSqlStyle& GetStyle() const;

    // --- Fields -------------------------------------------------------------------------------
    // The SQL field of that name; 27366 (field, business component) when unknown.
    uint16_t GetSqlField(std::string_view name, COVSqlField*& field);
    uint16_t GetSqlField(uint16_t nameId, COVSqlField*& field);
    int IsSqlField(std::string_view name, COVSqlField*& field) const;
    uint16_t GetIdField(COVSqlField*& field) { return GetSqlField("Id", field); }
    int GetNumSqlFields() const { return static_cast<int>(m_mapFields.size()); }
    // Steps through the fields in the definition's order, skipping those of the filter bits
    // (kSkip...); non-zero while one is returned. position is the field's index.
    int EnumAllSqlFields(int restart, int filter, COVSqlField*& field, int& position);
    // The fields EnumAllSqlFields steps through, unfiltered (null for a name without a field),
    // for a walk that tests the filter itself (dmsqlobj::SkipsField).
    const std::vector<COVSqlField*>& SqlFieldsInOrder();
    int EnumSqlFields(int restart, COVSqlField*& field, int& position) {
        return EnumAllSqlFields(restart, 0, field, position);
    }
    // The fields registered for one table alias, in name order.
    int EnumTableSqlFields(int restart, const std::string& alias, COVSqlField*& field, std::string& position);
    // --- User key fields and registered records ---
    // The fields holding the user primary-key columns of the table (empty: the base table), in
    // key order, without those inactive in kind 2 when activeOnly is set; the walk ends at a key
    // name without a field (27366 on the error stack).
    int EnumPrimeKeyFields(int first, const std::string& table, int activeOnly, COVSqlField*& field);
    // The registered records with their row ids.
    int EnumRegRecords(int first, std::string& rowId, COVRecord*& record, size_t& position);
    size_t m_nPrimeKeyPosition = 0;
    // Puts the field into the next statement's select list, or with referenced only makes it
    // usable in WHERE and ORDER BY; with what the field needs (its table, companion fields,
    // the fields it depends on). An unknown or unavailable field is left alone (0).
    uint16_t ActivateField(const std::string& name, int referenced, int noSurrogate = 0);
    uint16_t ActivateField(uint16_t nameId, int referenced) { return ActivateField(GetLocalString(nameId), referenced, 0); }
    // Marks every field inactive and every join deferred for the next Execute; with keepNeeded
    // 0 the fields the component always needs are activated again.
    void DeactivateFields(int keepNeeded);
    // Numbers the available fields into record slots and the selected columns into row columns.
    void ResetFieldIndexes();
    // 1 for fields of the base table, 2 for those read by statements of their own (see
    // COVSqlStyle::m_nDefaultExtensionType): the definition's type when it names one.
    uint16_t GetExtensionType() const;

    // --- Search specification and named searches ----------------------------------------------
    // One text in the search language (query mode 2); an empty text clears it.
    uint16_t SetSearchSpec(const std::string& text);
    // One field's search value (query mode 1), made an exact-match literal first with asLiteral.
    uint16_t SetSearchSpec(const std::string& fieldName, const std::string& text, int asLiteral, int exprForm);
    // The search specification in the normal text form.
    uint16_t GetSearchSpec(std::string& text);
    void ClearSearchSpecs();
    // 0 none, 1 per-field values, 2 one text.
    void SetQueryMode(uint16_t mode);
    uint16_t GetQueryMode() const { return m_nQueryMode; }
    // An empty text removes the named search; a text that does not parse gives 27443.
    uint16_t SetNamedSearch(const std::string& name, const std::string& text, int system);
    uint16_t SetNamedSearch(uint16_t nameId, const std::string& text, int system) {
        return SetNamedSearch(GetLocalString(nameId), text, system);
    }
    // The normal text of the named search, empty when there is none.
    void GetNamedSearch(const std::string& name, std::string& text);
    int GetNamedSearch(const std::string& name, COVQuery*& query);
    // Steps through the named searches in name order; activeOnly skips the owner and position
    // searches unless the visibility rule applies, and the sort-support search without a
    // visibility id.
    int EnumNamedSearches(int restart, std::string& name, COVQuery*& query, std::string& position, int activeOnly);
    // Switches the join's search specification on (with its fields) or off.
    uint16_t SetJoinSearchSpec(COVJoinDef* join, int on);
    // The position restriction, rebuilt when the session's position changed.
    uint16_t CheckPositionSearch();
    int IsQBEAvailable();
    // Search-side operations (sql_obj_search.cpp). The owner restriction of the session's login
    // id: "[owner field] = id", inside EXISTS for a multi-value owner field, or'ed with
    // "[exception field] = 'N'" when the definition names one; the id goes in as a search
    // literal. SetOwnerSearchMode(0) stops applying the owner and position restrictions (they
    // stay registered). ConvertToQBE hands a whole-text search to the fields as per-field values.
    uint16_t SetOwnerSearch(const std::string& loginId);
    void SetOwnerSearchMode(int on);
    int HasNamedSearches(int activeOnly);
    // EnumNamedSearches with each search's normal text and its system flag.
    int EnumNamedSearches(int restart, std::string& name, std::string& text, int& system, std::string& position,
                          int activeOnly);
    uint16_t ConvertToQBE();
    // One field's per-field search value, the whole-text search distributed first.
    uint16_t GetSearchSpec(const std::string& fieldName, std::string& text, int exprForm);
    // Sub-queries (sql_obj_subquery.cpp): the condition node on the multi-value field written as
    // "parent column IN (SELECT child column FROM ... WHERE ...)" over an object of the
    // multi-value link's destination, nested once more for each multi-value level of the
    // destination field; the tables of level n are aliased "SQn_T1" ... 27500 for a field that
    // is not multi-valued.
    uint16_t GetMvgSubQuery(const std::string& fieldName, BindVarsPtr& binds, COVQueryNode* node, std::string& out);

    // --- Link -----------------------------------------------------------------------------------
    // Whether a new record's write checks that its link parent's row is still there (the
    // object manager asks it for a child of a parent record read from the database).
    void SetGuardLinkParent(int guard) { m_bGuardLinkParent = guard ? 1 : 0; }
    // Sets the parent link and its parent value; changing only the value swaps the last bind
    // variable of the statement, so the next Execute runs the same statement again.
    uint16_t SetLinkSpec(const std::string& linkName, const std::string& parentValue,
                         const std::map<std::string, std::string>* fieldValues, int visibilityMode);
    void ClearLinkSpec();
    void GetLinkSpec(std::string& linkName, std::string& parentValue, std::map<std::string, std::string>& values) const;
    // Non-zero with the definition of the current link.
    int GetCurLinkDef(COVLinkDef*& link);
    uint16_t SetLinkFldVals(const std::map<std::string, std::string>* values);
    // Whether the visibility rule restricts this object's rows.
    int UseVisibilityRule();
    // The visibility multi-value link in force, or null.
    uint16_t GetMvgVisMVLinkDef(COVMVLinkDef*& link);

    // --- Sort -----------------------------------------------------------------------------------
    // The system sort, ", " and text, parsed into the sort entries: "Field (DESC)" sorts down.
    uint16_t SetSortSpec(const std::string& text, int strict = 0, int force = 0);
    uint16_t SetSystemSortSpec(const std::string& text);
    void GetSortSpec(std::string& text) const;
    // The sort entries whose field is available.
    int EnumSortFields(int restart, COVSortField*& entry);
    void EnableBCDefSortSpec(int on) { m_bNoBCDefSortSpec = on ? 0 : 1; }
    // A change rebuilds the next statement, with the sort parsed for the visibility it then has.
    void EnableMVGVisibility(int on) {
        if (m_bMVGVisibilityOff == (on ? 0 : 1)) return;
        m_bMVGVisibilityOff = on ? 0 : 1;
        m_bCursorInvalid = 1;
    }
    uint16_t GetDescIndexHint(std::string& text);

    // --- Statement parts -------------------------------------------------------------------------
    // The table's alias in this statement; a table without one gets the pattern ("T%d" after a
    // prefix) with the number of aliases so far plus 1.
    void GetTablePhysAlias(const std::string& table, std::string& alias, const std::string& pattern);
    int UseTablePhysAlias(const std::string& table, std::string& alias) const;
    void SetTablePhysAlias(const std::string& table, const std::string& alias) { m_mapTableAlias[table] = alias; }
    // The physical table of a join alias, or the alias itself.
    void PhysNameFromAlias(const std::string& alias, std::string& table) const;
    // Steps through the alias-to-table map in its order.
    int EnumTables(int restart, std::string& physicalName, std::string& name, size_t& position) const;
    // The alias (or owner and table) and the column of a field.
    uint16_t GetQualName(COVSqlField* field, std::string& name);
    // The FROM list and the table aliases (prefix + "T" + number); subQueryForm writes no line
    // breaks, no outer joins and no visibility joins.
    uint16_t BldSqlTableList(const std::string& aliasPrefix, BindVarsPtr& binds, int subQueryForm);
    // The join conditions of the WHERE clause (empty when joins are written in the FROM list).
    uint16_t BldSqlJoinSpecs(BindVarsPtr& binds, int subQueryForm, std::string& text);
    // The restriction of the current parent link, with the parent value as a new bind variable.
    uint16_t BldSqlLinkSpec(BindVarsPtr& binds);
    // The join type as this object writes it: an outer join whose table a search uses is inner.
    uint16_t GetAdjJoinType(COVJoinDef* join, int& type);
    // column = value for one value; IN lists of at most 254 values joined by OR, in parentheses
    // from 255 values on.
    uint16_t AddSqlValuesFrag(std::string& text, const std::string& column, const CStringArray& values,
                              COVSqlField* field, BindVarsPtr& binds);
    // column = the field's value in the record; 27498 when it has none.
    uint16_t AddTableKeySpec(COVSqlField* field, COVRecord* record, std::string& text, BindVarsPtr& binds);
    // The key's value in the record bound under placeholder (null: the next one, as ValueToPhys
    // names it); value takes what goes into the text. 27498 when the record has none.
    uint16_t BindTableKey(COVSqlField* field, COVRecord* record, BindVarsPtr& binds, const std::string* placeholder,
                          std::string& value);
    // Appends a bind variable; 27323 for a value longer than the field, 27324 for a value of
    // more than 15 characters without a field, unless noLengthCheck.
    uint16_t AddBindVarValue(const std::string& value, BindVarsPtr& binds, COVSqlField* field,
                             const std::string& placeholder, int noLengthCheck);
    // The connector's placeholder for bind variable number.
    std::string BindVarString(int number) {
        std::string text;
        GetBindVarString(text, number);
        return text;
    }

    // --- Query execution ------------------------------------------------------------------------
    // Builds the SELECT when the object changed since the last one, takes a cached or new cursor,
    // executes it (noQuery: prepares nothing and runs nothing) and traces it. A connection lost
    // during the call is retried once.
    uint16_t Execute(int noQuery, int forwardOnly, int ignoreMaxCursorSize);
    uint16_t CheckConnection();
    uint16_t MakeQueryObjValid();
    // Takes a cached cursor for the statement (the data-set cache first where the definition
    // caches data); non-zero when one was found, which becomes the current cursor.
    int GetSqlCursor(const std::string& sql, int& fromDataSet);
    // Gives a cursor (null: the current one) back to the connection's caches.
    uint16_t CacheSqlCursor(COVSqlCursor* cursor);
    // Prepares and executes the current cursor again where needed; 27466 before any Execute.
    uint16_t ValidateSqlCursor();
    uint16_t SetForwardOnlyMode();
    // 1 fills from the first row, 2 from the last (reversed ORDER BY); an executed object runs
    // its query again.
    uint16_t SetFillMode(uint16_t mode);
    // Back to the search and sort of the last successful Execute.
    uint16_t UndoQuery();
    int HasDiscardedResults() const;
    // The next Execute builds the statement; a group queries again for its parent's row.
    void InvalidateSqlCursor() {
        m_bCursorInvalid = 1;
        m_bFillSlotsStale = 1;
        m_strMvgState.clear();
        m_strMvgParentValue.clear();
    }
    void InvalidateMvgState() { m_strMvgState.clear(); }
    // The statement of the last build.
    const std::string& GetSqlText() const { return m_strSqlText; }
    // The query field map: whether there is one, and the text that stands for a field.
    int HasQueryFieldMap() const { return m_mapQueryFields.empty() ? 0 : 1; }
    int GetQueryFieldText(const std::string& fieldName, std::string& text) const {
        auto it = m_mapQueryFields.find(fieldName);
        text = it == m_mapQueryFields.end() ? std::string() : it->second;
        return it == m_mapQueryFields.end() ? 0 : 1;
    }
    COVBindVarArray* GetBindVars() const { return m_pBindVars.get(); }
    COVSqlCursor* GetCursor() const { return m_pCursor.get(); }

    // --- Rows -----------------------------------------------------------------------------------
    // Fetches until one row is kept in the row cache or the cursor ends.
    uint16_t AddListRow(COVRecord* record, int& added);
    // Puts the record's row into the row cache at the current position.
    void AddNewListRow(COVRecord* record);
    // Puts the record's row at a position counted from the first row (> 0) or from the end.
    uint16_t AddRecListRow(COVRecord* record, int position);
    // Fetches until the cache holds count rows (count < 0: all); complete tells that it holds
    // the whole result.
    uint16_t FillList(int count, int& complete);

    // --- Row list, navigation and positions (sql_obj_rows.cpp) -----------------------------------
    // Each move fills record (when given) with the new current row's values.
    uint16_t Home(COVRecord* record);
    uint16_t End(COVRecord* record);
    uint16_t NextRecord(COVRecord* record);
    uint16_t PriorRecord(COVRecord* record);
    uint16_t CurrentRecord(COVRecord* record);
    // By the id index first; else a search from the start (200 rows when searchLimited, after
    // which the row is read directly by its id).
    uint16_t PositionById(const std::string& rowId, COVRecord* record, int& moved, int searchLimited);
    // The first row from the start whose field value equals value exactly; maxRows counts the
    // rows compared (-1: no limit).
    uint16_t PositionByFldValue(const std::string& value, const std::string& fieldName, COVRecord* record,
                                int& moved, int maxRows);
    uint16_t PositionByLinkId(const std::string& linkRowId, COVRecord* record, int& moved);
    // 1-based; in reverse fill counted from the end of the result.
    uint16_t PositionByRowNum(long rowNumber, COVRecord* record);
    uint16_t PositionOnRec(COVRecord* record, int& moved);
    // rows: the rows fetched (with those dropped in forward-only mode); 1 when that is the whole
    // result.
    int GetNumRows(long& rows);
    // 1-based in forward fill; negative in reverse fill (-1 the result's last row).
    uint16_t GetRowNum(COVRecord* record, long& rowNumber);
    // Writes the record being written into the current row: editedOnly 1 its edited values only,
    // 0 every value as edited, 2 every value as stored.
    uint16_t UpdateListRow(int editedOnly);
    int IsPositionDependent(int calculatedFieldsOnly);
    // Locate specifications: the values a located row must have.
    uint16_t SetLocateSpec(const std::string& fieldName, const std::string& value, int removeWhenEmpty);
    uint16_t Locate(COVRecord* record);
    uint16_t LocateNext(COVRecord* record);
    uint16_t DoLocate(COVRecord* record);
    uint16_t CheckLocateMatch(COVRecord* record, int& matches);

    // --- Field values and calculated fields (sql_obj_values.cpp) --------------------------------
    // The value of a field for record (null: the current row, or the record being written when
    // it is that row).
    uint16_t FieldValue(COVRecord* record, std::string_view name, std::string& value);
    uint16_t FieldValue(COVRecord* record, const std::string& name, COVDatum& value);
    // FieldValue by the rules of the field's kind, without the stored field's short way.
    uint16_t FieldValueByKind(COVRecord* record, std::string_view name, std::string& value);
    // text holds the expression on entry and its value on return.
    uint16_t EvalFieldExpr(COVRecord* record, COVSqlField* field, std::string& text);
    uint16_t EvalCurrExpr(COVRecord* record, const COVSqlField* field, std::string& text);
    uint16_t GetParentFieldValue(COVRecord* record, const std::string& busComp, const std::string& field,
                                 std::string& value, int& found);
    std::string GetParentBusCompName();
    // Clear the cached calculated values that depend on a changed field.
    uint16_t InvalCalcs(COVSqlField* changed, COVRecord* record);
    uint16_t InvalMvfCalcs(COVSqlObj* child, const std::string& parentField);
    uint16_t InvalMvgCalcs(COVSqlObj* child, int skipDependants);
    // needed: the executed query must run again for the fields activated since DeactivateFields.
    void CheckActivation(int& needed);
    // The evaluation side of this object: field values of records and rows, the session's values.
    COVQueryRecordSource* GetRecordSource();
    // Where the session's values come from (login, employee, position, division, organization;
    // which is a COVQueryRecordSource::SessionValue): non-zero with text set when known. Without
    // one they are the session's logon values (tests install their own).
    using SessionValueReader = std::function<int(COVModelPhysDef* model, int which, std::string& text)>;
    static void SetSessionValueReader(SessionValueReader reader);

    // --- Associations ---------------------------------------------------------------------------
    // Copies the values of the candidate record of candidates into the new record.
    uint16_t AddAssocFields(COVRecord* newRecord, COVSqlObj* candidates, COVRecord* candidateRecord, int strict);

    // --- Records --------------------------------------------------------------------------------
    // Removes the record's registration when it is registered under its id with this object,
    // and clears its back pointer and registered id.
    void UnRegisterRecord(COVRecord* record);
    int FindRegRecord(const std::string& id, COVRecord*& record) const;
    // Holds record under id among the registered records, in place of any record held there.
    void PutRegRecord(const std::string& id, COVRecord* record);
    // Records for the pending write that the table gets an INSERT (insert) or an UPDATE.
    void SetTableUpdate(const std::string& alias, int insert);
    void SetTableUpdate(COVSqlField* field, int insert);

    // --- Cached updates and the transaction log (sql_obj_cached.cpp) ----------------------------
    // Starts collecting write requests in list (owned by the caller); 27309 (business component)
    // when collecting already.
    uint16_t BeginCachedUpdates(COVCachedUpdArray* list);
    // Stops collecting and gives the cursors kept meanwhile back to the connection.
    void EndCachedUpdates();
    int IsCachingUpdates() const { return m_bCachedUpdates; }
    COVCachedUpdArray* GetCachedUpdArray() const { return m_pCachedUpdArray; }
    // Rebuilds the statements of the list in its order, runs them in batches of 100 and, when
    // any ran, writes the transaction log and commits once; the list is emptied. On a failure
    // everything is rolled back and the list kept.
    uint16_t WriteCachedUpdArray(COVCachedUpdArray* list);
    // The statement of one request, added to batch and described to the transaction log.
    uint16_t BldCachedUpdStmt(COVSqlStmtArray& batch, COVCachedUpdDesc* desc);
    // One column of a write statement: its field with the old and the new value (canonical).
    struct WrittenColumn {
        COVSqlField* field;
        std::string oldValue;
        std::string newValue;
    };
    // Tells a statement built by the write path (kind of kCachedUpd...) to whom it concerns: while
    // collecting it becomes a request of the list, else its change is given to the transaction
    // log (inserts and updates; lock updates are not logged).
    uint16_t DescribeWrite(uint16_t kind, const std::string& table, const std::string& rowId, int modificationNum,
                           const std::vector<WrittenColumn>& columns);
    // The transaction-log writer this object's writes are described to (not owned).
    void SetSqlLog(COVSqlLog* log) { m_pSqlLog = log; }
    // Whether this object's writes are described to the transaction log.
    int IsChangeLogged() const;
    // " owner.table " as the write statements name a table.
    std::string QualTableName(const std::string& table) const {
        std::string text;
        AddQualTableName(table, 0, text);
        return text;
    }

    // --- Trace ----------------------------------------------------------------------------------
    void LogSqlStmt(const std::string& sql, COVBindVarArray* binds, const std::string& label, int reused);
    // The first text of this object's error stack to the SQL trace, when there is one.
    void LogSqlError(COVObjectBase* source = nullptr);
    void LogSqlExecuteTime(long milliseconds, int reused);

    // --- From the definition and the session ----------------------------------------------------
    const std::string& GetTableOwner() const;
    const std::string& GetBaseTable() const;
    int GetPreFetchSize() const;
    // -1 while the last Execute ignored it.
    int GetMaxCursorSize() const;
    int MaxCursorSizeIgnored() const { return m_bMaxCursorSizeIgnored; }
    COVSqlBCDef* GetBCDef() const { return m_pBCDef; }
    COVModelPhysDef* GetModel() const { return m_pModel; }
    COVDbConn* GetDbConn() const { return m_pDbConn; }
    COVDataSource* GetDataSource() const { return m_pDataSource; }
    uint16_t GetFillMode() const { return m_nFillMode; }
    // At most size rows a fetch of the connector (-1: as many as its buffers take); forward-only
    // mode is not capped.
    void SetDefaultFetchSize(int size) { m_nDefaultFetchSize = size; }
    int GetDefaultFetchSize() const { return m_nDefaultFetchSize; }
    int IsForwardOnly() const { return m_bForwardOnly; }
    COVSortSpec* GetSortSpec() const { return m_pSortSpec.get(); }
    const std::string& GetMvgVisibilityId() const { return m_strMvgVisibilityId; }
    const std::string& GetFromList() const { return m_strFromList; }
    int IsExecuted() const { return m_bExecuted; }
    int HasNoOrderBy() const { return m_bNoOrderBy; }
    void SetInsertMode(uint16_t mode) { m_nInsertMode = static_cast<int16_t>(mode); }
    void ClearLocateSpec() { m_mapLocateSpec.clear(); }

    // --- Writes: new records, field updates and the write statements ---------------------------
    // Starts a new record (write state 1 before the current row, 2 after it) with rowId as its
    // "Id", else the generator's next id; pre-defaults and the link's value filled in.
    uint16_t NewRecord(COVRecord* record, int beforeCurrent, const char* rowId);
    // Presets the row id of the next new record and of its intersection row (empty: the
    // generator's); the next NewRecord takes them and clears them.
    void SetNextRowId(const std::string& id, const std::string& interId) {
        m_strNextRowId = id;
        m_strNextInterRowId = interId;
    }
    // Starts editing the record of an existing row (write state 3).
    uint16_t UpdateRecord(COVRecord* record);
    // Puts value (canonical text) into the field's new value and marks its table for writing.
    uint16_t SetFieldValue(const std::string& field, const std::string& value);
    // The same for the field named by a local text.
    uint16_t SetFieldValue(uint16_t fieldNameId, const std::string& value) {
        return SetFieldValue(GetLocalString(fieldNameId), value);
    }
    // Marks the record updated: the next UPDATE is written even when no column changed. When
    // this call started the edit, the record is written at once.
    uint16_t SetUpdated(COVRecord* record);
    void GetUpdateState(COVRecord*& record, int16_t& state, std::map<std::string, std::string>& tables) const;
    // Restores what GetUpdateState gave: the record's row made current and written into the
    // list (a stored record's row as it is stored, so that a write rolled back after it reached
    // the list leaves no trace there), then the table entries added.
    uint16_t SetUpdateState(COVRecord* record, int16_t state, const std::map<std::string, std::string>& tables);
    // Pre-defaults (kind 1) or post-defaults (kind 0, empty fields only), for one table when given.
    uint16_t SetDefaultValues(int kind, const std::string& table);
    // Whether the table is marked, and whether for an INSERT.
    int GetTableUpdate(const std::string& table, int& insert) const;
    // Makes sure the record addresses its row of the extension table; isNew when it is to be
    // inserted.
    uint16_t SetupExtTableSysFields(const std::string& extTable, int& isNew);
    uint16_t RegisterRecord(COVRecord* record);
    void ResetInsertMode();
    void ResetRedoMode();
    // Cancels the edit: the record's new values are dropped; a new record leaves the row list.
    uint16_t UndoRecord();
    // Reads the record's row again from the database into its current values.
    uint16_t RefreshRecord(COVRecord* record);
    // Writes the record being edited. With a batch the statements are only added to it, and the
    // record stays pending until FinishTransaction; without commit the transaction stays open.
    uint16_t WriteRecord(COVSqlStmtArray* batch, int commit);
    // The statements of a record written into the caller's batch are the batch's now: the record
    // is complete at once (whoever runs the batch commits or rolls it back).
    void CompleteBatchedWrite();
    uint16_t DoFinishWriteRecord(int rollback);
    // Completes (commit) or cancels (rollback) a write that ran without commit.
    uint16_t FinishTransaction(int rollback);
    uint16_t BldInsStmt(COVSqlStmtArray& batch, const std::string& table, const std::string& prefix);
    uint16_t BldUpdStmt(COVSqlStmtArray& batch, const std::string& now, const std::string& table,
                        const std::string& prefix);
    // Keeps the UPDATE text just built for the columns of m_updColumns, bound as binds are.
    void KeepUpdText(const std::string& table, const std::string& prefix, const std::string& physical, uint16_t style,
                     int intDates, const COVSqlField* idField, const COVSqlField* modField, const COVBindVarArray& binds,
                     const std::string& sql);
    uint16_t BldLockUpdStmt(const std::string& table, const std::string& rowId, const std::string& modNum,
                            COVSqlStmtArray& batch);
    // A new record of a link names its parent's row: when the caller asked for it (a child of a
    // record read from the database), a lock-only update of that row, which must affect it, so
    // that a parent another session deleted since it was read refuses the write instead of
    // getting a child (or an association) that names nothing.
    uint16_t BldParentGuardStmt(COVSqlStmtArray& batch);
    // The lock-only update of the row of table with that id, which must affect it.
    uint16_t BldRowGuardStmt(COVSqlStmtArray& batch, const std::string& table, const std::string& id);
    uint16_t BldExtTableInsUpdStmts(COVSqlStmtArray& batch, const std::string& now);
    // Whether the write inserts a row of an extension table.
    bool InsertsExtensionRow();
    // Carries changed base-table columns into the intersection tables that keep copies of them.
    uint16_t BldDenormUpdStmts(COVSqlStmtArray& batch);
    // The key fields (display names joined by ", ") and business component of a duplicate key on
    // the base table; non-zero when there are any.
    int BldDupConflictErrParms(const std::string& table, const std::string& index, std::string& fields,
                               std::string& busComp);
    // --- Field-value context and lock-only updates of the writes ----------------------------------
    // A currency value takes its currency code and exchange date from the record's fields the
    // field names for them.
    uint16_t SetCurrencyContext(COVCurrency& currency, COVSqlField& field);
    // Whether the field takes part in the current sort order.
    int IsSortField(const COVSqlField* field);
    // Lock-only updates of the rows whose columns an intersection row copies (this record's and
    // the link parent's), so that the intersection row is written only when neither changed.
    uint16_t BldDenormLockUpdStmts(COVSqlStmtArray& batch, COVTableDef* interTable);
    // The field's value in the record: its new value while the record is edited and has one
    // (newValue), else its current value. 27366 for no such field.
    uint16_t GetRecordValue(COVRecord* record, const std::string& field, std::string& value, int newValue = 1);
    // The id written as "Updated By" and "Created By": the session's login id, else the
    // connection's user name.
    std::string GetLoginId() const;
    void SetLoginId(const std::string& id) { m_strLoginId = id; }
    // The generator new ids come from: the object's own (m_pSqlId), else the session's.
    COVSqlId* GetRowIdGenerator() const;
    COVRecord* GetEditRecord() const { return m_pEditRecord; }
    int16_t GetWriteState() const { return m_nUpdateState; }
    int16_t GetInsertMode() const { return m_nInsertMode; }
    int GetPendingWrite() const { return m_nPendingWrite; }
    const std::map<std::string, std::string>& GetTableUpdateMap() const { return m_mapTableUpdate; }

    // 1 a record write, 2 a delete, 3 an association ran without commit.
    int m_nPendingWrite = 0;
    int m_bCreating = 0;
    std::string m_strLoginId;
    // The fields SetFieldValue set during the current edit.
    std::map<std::string, int> m_mapChangedFields;
    // Where translated values find their codes (the session's list-of-values cache).
    COVQueryLovSource* m_pLovSource = nullptr;

    // --- Deletes, multi-value groups, copy, merge and redo --------------------------------------
    // (sql_obj_delete.cpp, sql_obj_mvg.cpp, sql_obj_copy.cpp, sql_obj_merge.cpp)
    // Tables and columns a delete has written its cascade for ("TABLE.COLUMN").
    using HandledTables = std::set<std::string>;
    // Deletes the record with its extension rows and cascades (in a link through an intersection
    // table only its association); without commit the transaction stays open (pending kind 2).
    uint16_t DeleteRecord(COVRecord* record, int commit);
    // The rows hanging off the record of that id (its associations, cascades and extension rows),
    // deleted and committed without the record's own row: for a record given up before it was
    // written. Collected like a delete in cached updates.
    uint16_t DeleteDependents(const std::string& id);
    // Every row of the base table, no cascade; 27530 while a record is edited.
    uint16_t DeleteAllRecords();
    // The statement of DeleteAllRecords into batch, told to the transaction log.
    uint16_t BldDeleteAllStmt(COVSqlStmtArray& batch);
    // The deleted row leaves the row list; a group whose primary it was picks another.
    uint16_t FinishDeleteRecord();
    // The one link cascades follow into the base table of busComp (an empty link: all again).
    uint16_t SetDeleteLink(const std::string& busComp, const std::string& link);
    uint16_t DoDeleteRecord(COVRecord* record, COVSqlStmtArray& batch, const char* survivor);
    // The statements that delete the rows of ids (survivor null) or merge them into survivor.
    uint16_t DoDeleteRecords(const CStringArray& ids, COVSqlStmtArray& batch, const char* survivor);
    uint16_t DoCascadeDeletes(const CStringArray& ids, COVSqlStmtArray& batch, COVLinkDef* link,
                              HandledTables& handled);
    uint16_t DoCascadeClears(const CStringArray& ids, COVSqlStmtArray& batch, COVLinkDef* link,
                             HandledTables& handled, const char* newValue);
    uint16_t DoCascadeDelDups(const CStringArray& ids, COVSqlStmtArray& batch, COVLinkDef* link,
                              HandledTables& handled, const char* survivor);
    uint16_t DoDeleteAssoc(COVRecord* record, COVSqlStmtArray& batch, COVLinkDef* link, int cascade,
                           HandledTables& handled);
    uint16_t DoDeleteAssocs(const CStringArray& ids, COVSqlStmtArray& batch, COVLinkDef* link, int cascade,
                            HandledTables& handled);
    uint16_t DoDelDupAssocs(const CStringArray& ids, COVSqlStmtArray& batch, COVLinkDef* link,
                            HandledTables& handled, const char* survivor);
    uint16_t DoMoveAssocs(const CStringArray& ids, COVSqlStmtArray& batch, COVLinkDef* link, HandledTables& handled,
                          const char* survivor);
    uint16_t DoDeleteExtTableRecords(const CStringArray& ids, const std::string& extTable, COVSqlStmtArray& batch);
    // The WHERE clause that picks the rows of ids that, re-pointed to survivor, would repeat a
    // row under a unique index of the table.
    uint16_t BldDelDupStmt(COVTableDef* table, const std::string& column, std::string& where, BindVarsPtr& binds,
                           const CStringArray& ids, const std::string& survivor);
    // A SET clause copying sourceColumns of the sourceTable row rowId into columns.
    uint16_t BldSelSetClause(const CStringArray& columns, const CStringArray& sourceColumns,
                             const std::string& sourceTable, const std::string& rowId, std::string& set,
                             BindVarsPtr& binds);
    // "DELETE FROM" the table where column is among ids (bound); where receives the WHERE text.
    uint16_t AddDeleteStmt(const std::string& table, const std::string& column, const CStringArray& ids,
                           COVSqlStmtArray& batch, std::string* where = nullptr);
    // The links whose parent or child business component is based on this base table.
    void EnumDeleteLinkDefs(std::vector<COVLinkDef*>& links);

    // Deletes told to the transaction log or collected as cached updates (sql_obj_delete.cpp).
    // The cascades, intersection rows and extension rows of a delete or merge of ids.
    uint16_t DoDeleteDependents(const CStringArray& ids, COVSqlStmtArray& batch, const char* survivor);
    // The transaction log when it records this object's changes now, else null.
    COVSqlLog* ActiveChangeLog();
    // The rows of ids of the base table as deletes: while collecting one delete request per id,
    // else each row's old id values to the log (saved at once when several or merged away).
    uint16_t DescribeDeletedRows(const CStringArray& ids, const char* survivor);
    // A statement on a set of rows (text: its WHERE, or SET and WHERE text): while collecting a
    // request of kind cachedKind (0: none); else to the log as cascade of the pending delete
    // when cascade is set and a delete is pending, otherwise as its text (operation 'E' or 'V';
    // 0: not logged).
    uint16_t DescribeRowSetStmt(uint16_t cachedKind, char operation, char cascade, const std::string& table,
                                const std::string& column, const std::string& text, const COVBindVarArray* binds);
    // When the link has an intersection table and this object lacks the link's ".Id" field, adds
    // the link's intersection fields from the definition; the first failure is returned.
    uint16_t CheckLinkSystemFields(COVLinkDef* link);

    // Multi-value groups: the child object of a group (fresh: a new one, not kept).
    uint16_t GetMvgSqlObj(const std::string& mvLink, COVSqlObj*& child, int fresh);
    uint16_t GetMVLinkDef(const std::string& name, COVMVLinkDef*& link);
    // On a child: queries again when the parent's source value changed.
    uint16_t ValidateMvgState();
    // Queries the group of the current parent row again and lets it choose its primary.
    uint16_t RequeryMvgPrimary(const std::string& mvLink);
    void ResetActiveMvgs();
    // The key of a group for a row: the link name, the ancestors' ids, a blank and the row id.
    void BldMvgIdKey(const std::string& name, const std::string& rowId, std::string& key);
    uint16_t SetMvgActive(COVRecord* record, const std::string& mvLink, const char* status);
    uint16_t SetMvgActive(const std::string& rowId, const std::string& mvLink, const char* status);
    uint16_t GetMVGActiveStatus(COVRecord* record, const std::string& mvLink, int& found, std::string& status);
    void SetMvgRecord(const std::string& name, COVRecord* record);
    uint16_t SetMvgVisibilityId(const std::string& id);
    uint16_t GetAutoPrimaryMode();
    // On a child: makes record (null: the current row) the parent's primary when forced or when
    // the parent's primary is gone (deletedId) or unset.
    uint16_t MakeRecPrimary(COVRecord* record, int force, const char* deletedId);
    uint16_t IsRecordPrimary(COVRecord* record, int& result);
    // Multi-value field values through the group: on a child, positions on the parent's primary
    // (else on the first row); positioned 0 when the group is empty or the parent has no source.
    uint16_t PositionOnPrimary(int& positioned);
    // The value of a multi-value field read from its group's child object.
    uint16_t GetMvgFieldValue(COVRecord* record, COVSqlField* field, COVMVLinkDef* link, std::string& value);
    // Puts back what was recorded about a group for record before a walk activated its rows.
    void RestoreMvgActive(COVRecord* record, const std::string& mvLink, int found, const std::string& status);
    // Whether the last group value read found the parent's primary missing from its group.
    int m_bMvgPrimaryMissing = 0;
    // A session that may only read: a missing primary is then never repaired.
    int m_bReadOnlySession = 0;
    uint16_t SetReversePrimaries(COVRecord* record);
    uint16_t ClearReversePrimaries(COVRecord* record);
    // Groups of record whose source is a value of back (the group pointing at the parent) take
    // the parent's primary of the same destination; part of SetReversePrimaries.
    uint16_t CarryParentPrimaries(COVRecord* record, const COVMVLinkDef& back, const std::string& parentBusComp);
    // After the pre-defaults: the groups whose primary id or source value the new record holds
    // are recorded as active for it.
    void MarkDefaultedMvgsActive();
    uint16_t InitAssocIds(COVRecord* record, const std::string& childId);
    uint16_t NewAssocRecord(COVRecord* record, int beforeCurrent);
    uint16_t FinishAddAssociation(COVRecord* record);
    uint16_t GetAssocObj(int activateSame, COVSqlObj*& assoc);
    int CanAssociate();
    int GetMvgCopyMode(COVMVLinkDef* link) const;
    int EnumMvgSqlObjs(int first, std::string& name, COVSqlObj*& child, std::map<std::string, COVSqlObj*>::iterator& pos);
    // Fetches every remaining row; whether the row list holds the id.
    int HasIdValue(const std::string& rowId);
    // The parent's primary id (the served link's primary id field on the parent's current row).
    uint16_t GetParentPrimaryId(std::string& id);

    // Copy, merge, re-reading and redo.
    // A new record (being edited) with the source's values and copies of its groups, which are
    // written and committed at once.
    uint16_t CopyRecord(COVRecord* source, COVRecord* target, int beforeCurrent);
    uint16_t CopyMvgRecords(COVMVLinkDef* link, COVRecord* source, COVRecord* target);
    // On a copy child: a copy of sourceChild's current row, or its association, added to batch.
    uint16_t CopyCreateRecord(COVSqlObj* sourceChild, COVSqlStmtArray* batch, std::string& newId);
    uint16_t CopyAssocRecord(COVSqlObj* sourceChild, COVSqlStmtArray* batch);
    // The intersection row associating childId with the current parent, added to batch.
    uint16_t AddAssociationId(COVRecord* scratch, const std::string& childId,
                              const std::map<std::string, std::string>& values, COVSqlStmtArray* batch);
    // Associations written by the object itself.
    // Associates the existing row of associated with the current parent: record becomes the
    // association's record and only its intersection row is inserted.
    uint16_t AddAssociation(COVRecord* record, COVRecord* associated, int beforeCurrent, int commit);
    // The copied columns of a new intersection row, appended to its INSERT's lists.
    uint16_t AddInterDenormCols(COVTableDef* interTable, const std::string& written, std::string& columns,
                                std::string& values, BindVarsPtr& binds);
    // The intersection table's definition when the current link has one and it copies columns.
    COVTableDef* InterDenormTableDef(const std::string& table);
    // Once the intersection row is written, only later changes update it.
    void DropInterTableUpdate();
    int OnCurInterTable(COVSqlField* field);

    // New records in links and groups.
    // On a multi-value group child whose link names a type field and value: that value in the
    // record being written.
    uint16_t SetMvgTypeValue();
    // A new record in a link with an intersection table: its primaries back to the link's parent
    // are set, and its intersection row is written and committed at once (insert mode 3).
    uint16_t WriteNewInterRow(COVRecord* record);
    // The physical table that the link's parent value addresses.
    std::string GetLinkParentTable(const COVLinkDef& link);

    // Folds the rows of mergedIds into survivor in one transaction; a failure changes nothing.
    uint16_t MergeRecords(COVRecord* survivor, const CStringArray& mergedIds);
    uint16_t PutRecord(const std::string& rowId, COVRecord* record);
    // Gives back the update that UndoRecord cancelled; always 0.
    uint16_t RedoRecord();
    // Keeps the cancelled update as the redo state.
    void SaveRedoState();

    // State of deletes and groups.
    std::vector<COVSqlField*> m_arrMvgDependentFields;

    // --- Link field values for the children (sql_obj_values.cpp) ------------------------------
    // The link field values and, under business component + "." + field, the values for record
    // (null: the current row; given: positioned on first) of the source fields of this
    // component's multi-value links.
    uint16_t GetLinkFldVals(COVRecord* record, std::map<std::string, std::string>& values);

    // --- COVQueryFieldResolver ------------------------------------------------------------------
    COVQueryField* FindField(const std::string& name) override;
    std::string GetBusCompName() const override;
    uint16_t ActivateField(const std::string& name, int forQuery, int insideExistsOnly,
                           COVObjectBase& errors) override;
    COVSqlObj* GetSqlObj() override { return this; }

protected:
    // Assembles the SELECT: "SELECT" [DISTINCT], the select list, FROM, WHERE and ORDER BY; the
    // bind variables in statement order.
    uint16_t AddSqlParts(std::string& statement, BindVarsPtr& binds);

public:
    // --- State (the names the engine's Parts use) ------------------------------------------------
    int m_bExecuted = 0;
    int m_bNoQuery = 0;
    int m_bForceUpdate = 0;
    int m_bForwardOnly = 0;
    int m_bHasLinkSpecFields = 0;
    int m_bFieldSpecsChanged = 0;
    // The statement of the current cursor no longer matches the object.
    int m_bCursorInvalid = 1;
    int m_bMVGVisibilityOff = 0;
    std::string m_strLinkName;
    std::string m_strLinkValue;
    std::string m_strMvgState;
    COVDataSource* m_pDataSource = nullptr;
    std::map<std::string, std::unique_ptr<COVSqlField>> m_mapFields;
    // The same fields by name (names viewed in m_mapFields' keys), for the reads of values.
    COVFieldIndex m_fieldsByName;
    std::map<std::string, std::string> m_mapLocateSpec;
    // Join alias to physical table, in the order entered (the FROM list of the comma styles
    // follows it).
    std::vector<std::pair<std::string, std::string>> m_mapAliasTable;
    std::map<std::string, COVRecord*> m_mapMvgRecords;
    std::string m_strMvgVisibilityId;
    COVSqlObj* m_pAssocSqlObj = nullptr;
    COVDataList* m_pDataList = nullptr;        // the row cache of the current cursor
    COVDbConn* m_pDbConn = nullptr;
    // Table or join name to its alias in the current FROM list.
    std::map<std::string, std::string> m_mapTableAlias;
    COVModelPhysDef* m_pModel = nullptr;
    COVMVLinkDef* m_pMVLinkDef = nullptr;
    std::unique_ptr<COVSortSpec> m_pSortSpec;
    COVSqlBCDef* m_pBCDef = nullptr;
    std::unique_ptr<COVSqlCursor> m_pCursor;    // the current cursor
    COVSqlId* m_pSqlId = nullptr;
    COVSqlLog* m_pSqlLog = nullptr;
    COVQuery m_query;
    std::string m_strLinkSql;
    std::string m_strLastSearchSpec;
    std::string m_strLastSortSpec;
    COVRecord* m_pRedoRecord = nullptr;
    COVRecord* m_pEditRecord = nullptr;
    int16_t m_nRedoMode = 0;
    int16_t m_nUpdateState = 0;
    std::map<std::string, std::string> m_mapActiveMvgs;
    int m_bNewRecordWritten = 0;
    int m_bNoBCDefSortSpec = 0;
    int m_bPositionDependent = 0;
    int m_bOwnerSearchOff = 0;
    int m_nVisibilityMode = 0;
    int m_bFieldNamesStale = 1;
    int m_bMaxCursorSizeIgnored = 0;
    int m_bCachedUpdates = 0;
    int m_bInParentFieldValue = 0;
    // The fields whose calculated value is being computed, innermost last (sql_obj_values.cpp).
    std::vector<COVSqlField*> m_arrComputingFields;
    int m_bNewRecordPending = 0;
    int m_bWriting = 0;
    int m_bNoOrderBy = 0;
    int m_bMovedForward = 0;
    std::map<std::string, std::unique_ptr<COVSqlCursor>> m_mapCachedUpdCursors;
    std::vector<COVSqlField*> m_arrCalcFields;
    std::string m_strDeleteRowId;
    std::string m_strNextRowId;
    std::string m_strNextInterRowId;
    std::map<std::string, COVLinkDef*> m_mapDeleteLinks;
    CStringArray m_arrFieldNames;
    std::vector<COVSqlField*> m_arrFieldsInOrder;  // the field of each name, or null
    // UpdateListRow's columns and values, kept for their room.
    std::vector<int> m_arrListRowColumns;
    std::vector<std::string_view> m_arrListRowValues;
    std::map<std::string, std::unique_ptr<COVSqlCursor>> m_mapExtTableCursors;
    std::map<std::string, std::string> m_mapExtTableKeys;
    uint16_t m_nFillMode = 1;                   // 1 from the first row, 2 from the last
    std::map<std::string, int> m_mapPutIds;
    std::string m_strLastReadId;  // the id of the row read last from the cursor into the list
    std::map<std::string, COVJoinDef*> m_mapDeferredJoins;
    int16_t m_nInsertMode = 0;
    std::map<std::string, COVSqlObj*> m_mapMvgSqlObjs;
    std::map<std::string, std::string> m_mapLinkFieldValues;
    std::unique_ptr<COVBindVarArray> m_pBindVars;
    COVCachedUpdArray* m_pCachedUpdArray = nullptr;
    std::string m_strVisibilityKey;
    COVSqlObj* m_pParentSqlObj = nullptr;
    int m_bGuardLinkParent = 0;
    CStringArray m_arrPrimeKeyFields;
    uint16_t m_nQueryMode = 0;
    COVRegRecords m_regRecords;
    // Counts every change of the registrations (the map, a record's registered id or object).
    uint64_t m_nRegChanges = 0;
    // The record PositionOnRec last found registered on its row, with the row list, its id
    // index, the current row and the registrations as they were: while none changed and the
    // record's id is the one it is registered under, it is on its row still.
    struct OnRecord {
        const COVRecord* record = nullptr;
        const COVDataList* list = nullptr;
        uint64_t idStamp = 0;
        int row = -1;
        uint64_t regChanges = 0;
    } m_onRecord;
    std::string m_strRowsIdField;
    std::vector<COVSqlField*> m_arrLastActiveFields;
    std::string m_strSearchSpec;
    std::string m_strFromList;
    std::map<std::string, COVSqlObj*> m_mapSubQuerySqlObjs;
    std::string m_strSystemSortSpec;
    std::map<std::string, std::string> m_mapRedoTableUpdate;
    std::map<std::string, std::map<std::string, COVSqlField*>> m_mapTableFields;
    std::map<std::string, std::string> m_mapTableUpdate;
    int16_t m_nWriteState = 0;
    // The UPDATE texts of recent writes with all their text depends on: the table, its prefix
    // and physical name, the owner, the style and its date form, the key and number fields, the
    // columns set (by field, in order) and the placeholders of the binds. A write that sets the
    // same columns binds its values under the kept text. Emptied when a field is replaced.
    struct UpdText {
        std::string table;
        std::string prefix;
        std::string physical;
        std::string owner;
        uint16_t style = 0;
        int intDates = 0;
        const COVSqlField* idField = nullptr;
        const COVSqlField* modField = nullptr;
        std::vector<COVSqlField*> fields;
        std::vector<std::string> placeholders;
        std::string sql;
    };
    std::vector<UpdText> m_updTexts;
    size_t m_nNextUpdText = 0;
    // The system fields an UPDATE of a table of this prefix writes and keys on, found by their
    // names while the field index shows the stamp they were found under.
    struct UpdSysFields {
        std::string prefix;
        uint64_t stamp = 0;
        COVSqlField* mod = nullptr;
        COVSqlField* id = nullptr;
        COVSqlField* updatedBy = nullptr;
        COVSqlField* updated = nullptr;
    };
    UpdSysFields m_updSysFields;
    // The columns the UPDATE being built sets, with the values read and set (kept for the room).
    struct UpdColumn {
        COVSqlField* field;
        const std::string* current;
        const std::string* fresh;
    };
    std::vector<UpdColumn> m_updColumns;
    // Bind arrays of statements this object ran, emptied, with their entries kept for the next
    // UPDATE (SpareUpdBinds, KeepUpdBinds).
    std::vector<BindVarsPtr> m_spareUpdBinds;
    BindVarsPtr SpareUpdBinds();
    void KeepUpdBinds(COVSqlStmtArray& batch);

    // State of query execution.
    int m_bExecuting = 0;
    int m_bRebuildQueryFromFields = 0;
    int m_nDefaultFetchSize = -1;
    std::string m_strMvgParentValue;
    // The statement of the last build, which the current cursor runs.
    std::string m_strSqlText;

private:
    struct NamedSearch {
        std::unique_ptr<COVQuery> query;
        int system = 0;
    };

    // Construction step by step; the first failure ends it.
    uint16_t Construct();
    void AddSqlField(COVSqlFieldDef* def, int outside, int unavailable);
    // Rebuilds the alias-to-table map from the definition's joins and the current link.
    void ResetLogTableMap();
    const std::string* FindAliasTable(const std::string& alias) const;
    void AddAliasTable(const std::string& alias, const std::string& table, int replace);
    uint16_t ActivateTable(const std::string& alias, int referenced);
    uint16_t ActivateSearchFields();
    // The fields deactivation leaves active (pick-map sources, owner, multi-value sources).
    void ActivateNeededFields();
    // A new query bound to this object.
    std::unique_ptr<COVQuery> NewQuery();
    std::map<std::string, NamedSearch>::iterator FindNamedSearch(const std::string& name);
    // Whether a named search of that name is skipped while the filter of EnumNamedSearches
    // applies.
    int IsNamedSearchFiltered(const std::string& name);
    // The named searches in force (EnumNamedSearches with its filter), in name order.
    std::vector<COVQuery*> ActiveNamedSearches();

    // Statement parts.
    uint16_t AddSqlFieldList(std::string& statement);
    void AddSqlFromList(std::string& statement);
    uint16_t AddSqlJoinSpecs(std::string& statement, BindVarsPtr& binds, int& conditionWritten);
    uint16_t AddSqlWhereClause(std::string& statement, BindVarsPtr& binds);
    uint16_t AddSqlOrderByClause(std::string& statement);
    void AddQualTableName(const std::string& table, int usePhysicalName, std::string& text) const;
    // Whether a join is left out of the statement, and whether its visibility form applies.
    int IsJoinSkipped(COVJoinDef* join, int subQueryForm);
    // Whether the table of a field or sort entry is a join the statement leaves out: its
    // columns are neither selected nor sorted on.
    int IsTableJoinSkipped(const std::string& alias);
    int IsVisibilityFormUsed(COVJoinDef* join, size_t specIndex);
    // The conditions of one join (" AND " between them).
    uint16_t BldJoinConditions(COVJoinDef* join, int type, int inFromList, BindVarsPtr& binds, std::string& text);
    // "Local DB Hint Value" as an integer 1 to 100; empty when it is anything else.
    uint16_t GetEstimateValue(std::string& value);
    // The index columns that lead the ORDER BY (empty when no index serves it).
    uint16_t IndexPrefixColumns(const std::string& sortAlias, const CStringArray& sortColumns,
                                CStringArray& prefix);

    // Sort.
    uint16_t BldSortSpec();
    uint16_t AddSortEntry(const std::string& name, int descending, int system, int firstUserItem,
                          int& replacedEarlier, int strict);

    // Execution.
    uint16_t DoExecute(int noQuery, int forwardOnly, COVObjectBase*& failing, int& prepareFailed);
    uint16_t DoAddListRow(COVRecord* record, int& added);
    void FillRecord(COVRecord* record);
    // FillRecord from these texts of the current row's columns; the row's own texts unless they
    // reach the last column the record is filled from (none: always).
    void FillRecordFrom(COVRecord* record, std::span<const std::string_view> columns);

    // Rows and values.
    // The current row's text of a field's column (dates and times cut from a date-time text).
    uint16_t GetFieldValue(COVSqlField* field, std::string& value);
    // GetFieldValue compared with value (same), without copying it; GetFieldValue's failure.
    uint16_t FieldValueIs(COVSqlField* field, const std::string& value, bool& same);
    // The fetched row of cursor into the row list after (forward fill) or at the current row; the
    // texts it was made of, a view for each column up to the last one filled at least (valid until
    // the cursor's next fetch or the list's next change).
    // idsLater: IdsLater's answer for the row.
    std::span<const std::string_view> AddFetchedRow(COVSqlCursor* cursor, bool idsLater);
    // The failure of a fetch of cursor, put on this object's stack.
    uint16_t FetchFailure(COVSqlCursor* cursor, int repeated = 0);
    // Whether the fetched current row passes the searches evaluated in memory.
    uint16_t EvalRowInMemory(COVRecord* record, int& keep);
    // Whether some search is evaluated in memory (EvalRowInMemory keeps every row otherwise).
    bool RowEvalNeeded() const { return m_query.IsSearchEvalNeeded() || NamedEvalNeeded(); }
    // A fetched row appended at the end may leave its id for the row cache to index when it is
    // first used (COVDataList::AddIdLater): its statement's ids cannot repeat, and the rows are
    // kept as they come (no search in memory, none put by id beside them, not forward-only).
    // judged: RowEvalNeeded's answer.
    bool IdsLater(bool judged) const;
    bool NamedEvalNeeded() const;
    // Registers record under the current row's id.
    uint16_t RegisterRowRecord(COVRecord* record);
    // Whether the record, whose id is id, is still on the row PositionOnRec last found it
    // registered on: while neither the rows, their ids nor the registrations changed.
    inline bool OnItsRow(const COVRecord* record, std::string_view id) const;
    // PositionOnRec where the record is not known to be on its row; id is its id where its slot
    // holds it (else null: it is read by the rules of its field).
    [[gnu::noinline]] uint16_t PositionOnRecAnew(COVRecord* record, const std::string* id, int& moved);
    // The name of the rows' id field, read from the local strings once.
    const std::string& RowsIdField() {
        if (m_strRowsIdField.empty()) m_strRowsIdField = GetLocalString(OVSTR_ROWS_ID_FIELD);
        return m_strRowsIdField;
    }
    // The field of that name, as the index finds it: kept while the index keeps its stamp.
    COVSqlField* RowsIdSqlField() {
        const std::string& name = RowsIdField();
        if (m_rowsIdField.stamp != m_fieldsByName.Stamp() || name.empty())
            m_rowsIdField = {m_fieldsByName.Stamp(), m_fieldsByName.Find(name)};
        return m_rowsIdField.field;
    }
    struct {
        uint64_t stamp = 0;
        COVSqlField* field = nullptr;
    } m_rowsIdField;
    // Record's registration (here or with another object) undone.
    void LeaveRegistration(COVRecord* record);
    // The entry holding record under its registered id taken out (kept for the next
    // registration); the record's id and back pointer stay as they are.
    void DropRegEntry(COVRecord* record);
    // The parent's InvalMvgCalcs for a multi-value-group child.
    uint16_t InvalParentMvgCalcs(int skipDependants);
    // Reads the row of rowId by its own statement into the list and record.
    uint16_t ReadRowById(const std::string& rowId, COVRecord* record);
    uint16_t EvalSystemValue(const std::string& name, std::string& text, int& known);
    // Extension tables read by statements of their own: the values of one table's fields for
    // the record's id, and the table's cursor executed for parentId.
    uint16_t GetExtTableValues(const std::string& table, COVRecord* record);
    uint16_t GetExtTableSqlCursor(const std::string& table, const std::string& parentId, COVSqlCursor*& cursor,
                                  int& found);
    // The SELECT of a table's extension fields for one parent row id, bound as its one variable.
    uint16_t BldExtTableStmt(const std::string& table, const std::string& parentId, std::string& sql,
                             BindVarsPtr& binds);
    // The extension fields of a table in field order.
    std::vector<COVSqlField*> ExtTableFields(const std::string& table);
    std::unique_ptr<COVQueryRecordSource> m_pRecordSource;
    // The fetched row's column texts, and empty ones after them up to the last filled column,
    // where the connector's own views of the row do not serve.
    std::vector<std::string_view> m_arrFetchValues;
    // The hash of the fetched row's id, when it has one (the id index's look-up of it).
    std::optional<uint32_t> m_fetchedIdHash;
    // --- Row fill: the select list's record slots and row columns, built again when stale ---
    void BuildFillSlots();
    std::vector<COVFieldFill> m_arrFillSlots;  // the select list's fields with a slot and a column
    // The date and time fields among them, whose slots take only their part of a date-time.
    std::vector<std::pair<COVFieldFill, uint16_t>> m_arrFillDateParts;
    // m_arrFillSlots but the date parts, which are filled from m_arrFillPartViews by
    // m_arrFillPartSlots (the n-th part's column is n): each slot is filled once.
    std::vector<COVFieldFill> m_arrFillWhole;
    std::vector<COVFieldFill> m_arrFillPartSlots;
    std::vector<std::string_view> m_arrFillPartViews;
    std::vector<std::string_view> m_arrFillViews;  // the current row's columns up to the last filled
    std::vector<int16_t> m_arrFillEmptySlots;  // every other slot below the field count
    int m_nFillSlotCount = 0;
    int m_nFillIdColumn = -1;                  // the row id's column, or -1
    // The main statement's FROM list names its base table alone: the ids of its rows, the
    // table's keys, cannot repeat, and the row cache may index them as it is first used.
    int m_bOneTableList = 0;
    int m_bFillSlotsStale = 1;
    // One level of a sub-query for the multi-value field, numbered count.
    uint16_t BldSubQuery(COVSqlField* field, int count, BindVarsPtr& binds, COVQueryNode* node, std::string& out);
    // A group's type restriction on this object of the link's destination (sql_obj_mvg.cpp):
    // its type field equal to its type value, when the link names both.
    uint16_t SetMvgTypeSearch(const COVMVLinkDef& link);

    // Query field map: field name to the SQL text that stands for its column. Its texts are
    // written into statements as they are, so only the engine itself sets it.
    void SetQueryFieldMap(const std::map<std::string, std::string>& map) { m_mapQueryFields = map; }

    // --- Related joins ---
    // Empties in the current row the values of each active outer join whose related join's row
    // is missing from it (a primary is shown only with its intersection row). True when a value
    // was emptied.
    bool CheckRelatedJoins();

    std::map<std::string, NamedSearch> m_mapNamedSearches;
    std::map<std::string, std::string> m_mapQueryFields;
    std::string m_strUserSortSpec;
    std::string m_strParsedSystemSortSpec;
    int m_bSortParsed = 0;
    // What the parsed sort took from visibility (SortVisibilityState): a multi-value field's
    // surrogate, the sort's restriction, the intersection table's copy of a column.
    std::string m_strSortVisibility;
    std::string SortVisibilityState();
    std::string m_strLastQueryText;
    std::string m_strRememberedSystemSort;

    // --- Rows a copy committed for its groups ---
    struct CopiedGroupRow {
        std::string table;
        std::string column;
        std::string id;
    };
public:
    // Deletes, in a transaction of its own, the group rows a copy committed for the new record
    // being edited (a copied child by its row id, its extension rows by their parent's, an
    // association by the new record's id); they go when the copy fails or is undone, and stay
    // once the record is written.
    uint16_t DeleteCopiedGroupRows();
    // Runs batch and commits it; a failure rolls it back, its first message kept.
    uint16_t WriteAndCommit(COVSqlStmtArray& batch);
private:
    std::vector<CopiedGroupRow> m_arrCopiedGroupRows;
};
