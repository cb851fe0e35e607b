// Business-component definitions as the repository holds them: COVSqlFieldDef, the SQL-mapped
// definition of one field (column, table or join, data type and length, case, defaults,
// calculation, pick maps, user properties), and COVSqlBCDef, the definition of one business
// component with its fields (system fields first, note fields always last), joins, multi-value
// links and user properties. The definitions store owns one COVSqlBCDef per name.
//
// ReadBusCompValues and ReadBusCompChildren fill a definition from the repository reader
// positioned in a "Business Component" object; a failure is set on errors and returned.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/udf_applet.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/ov_object.h"

class COVCdf;
class COVDataSource;
class COVDatum;
class COVDbConn;
class COVModelPhysDef;
class COVSqlObj;
class COVDefStore;

// What a data-type code makes: the value class (COVDatum for an unknown code) and whether its
// values are texts, numbers or dates.
const ov::RuntimeClass* OVDataTypeDatumClass(uint16_t dataType);
int OVIsTextDataType(uint16_t dataType);
int OVIsNumberDataType(uint16_t dataType);
int OVIsDateDataType(uint16_t dataType);
class COVSqlBCDef;
namespace ov {
struct RuntimeClass;
}

class COVSqlFieldDef : public ov::Object {
public:
    explicit COVSqlFieldDef(COVSqlBCDef* owner);
    ~COVSqlFieldDef() override;
    COVSqlFieldDef(const COVSqlFieldDef&) = delete;
    COVSqlFieldDef& operator=(const COVSqlFieldDef&) = delete;

    // The maximum text length, computed on first use (SetupTextLength).
    int GetTextLength();
    int IsTextBased() const;
    int IsNumberBased() const;
    int IsDateBased() const;
    // The value class of the data type (COVDatum for an unknown code).
    const ov::RuntimeClass* GetDatumClass() const;
    // Initialises datum for this field (case of text, scale of numbers); returns datum.
    COVDatum* InitDatum(COVDatum* datum) const;
    // A new value of the field's class, initialised; null when it cannot be made.
    std::unique_ptr<COVDatum> GetDatum() const;
    // Computes m_maxTextLength. A multi-valued field takes the length of its destination field,
    // following further multi-value links; a chain that comes back to a field fails with
    // OVMSG_DEFINITION_CYCLE on the owner's error stack and leaves the length unset (GetTextLength
    // then answers with the declared length).
    uint16_t SetupTextLength();
    // first != 0 sets index 0, otherwise index + 1; 1 while def is not null.
    int EnumPickMapDefs(int first, COVPickMapDef*& def, int& index) const;

    int m_bCalculated = 0;
    int m_bExtensionField = 0;
    int m_bForceActive = 0;
    int m_bCaseResolved = 0;
    int m_bHidden = 0;
    int m_bLinkSpec = 0;
    int m_bMultiValued = 0;
    int m_bNoCopy = 0;
    int m_bReadOnly = 0;
    int m_bRequired = 0;
    int m_bSystemCol = 0;
    int m_bSystemField = 0;
    int m_bTransPickList = 0;
    int m_bSwitch26 = 1;
    // Its values are secret: traces show their bind values masked.
    int m_bSecret = 0;
    std::string m_calcExpr;
    std::string m_precisionText;
    std::string m_scaleText;
    std::string m_colName;          // for a multi-valued field the destination field
    std::string m_currCodeField;
    uint16_t m_dataType = 1;
    std::string m_displayFormat;
    std::string m_exchDateField;
    std::string m_fieldName;
    uint16_t m_textCase = 0;
    int m_textLength = 255;
    std::string m_sequenceName;
    std::string m_parentName;
    std::string m_pickListName;
    COVPickMapDefArray m_pickMapDefs;
    std::string m_postDefaultExpr;
    int m_precision = 0;
    std::string m_preDefaultExpr;
    COVSqlBCDef* m_pBCDef;
    int m_scale = 0;
    std::string m_surrogateName;
    std::string m_tableName;        // base table, join alias, or multi-value link
    std::string m_transTableName;
    std::string m_transType;
    std::map<std::string, std::string> m_userProps;
    std::string m_validationSpec;
    // The link for whose intersection table the field was added (empty for other fields).
    std::string m_linkName;
    int m_bTextLengthSet = 0;
    int m_maxTextLength = 255;

private:
    uint16_t ResolveTextLength(int& length);
    int FallbackLength() const { return m_textLength ? m_textLength : 255; }
};

class COVSqlBCDef : public COVObject {
public:
    COVSqlBCDef();
    ~COVSqlBCDef() override;

    // Takes ownership. 0 (field deleted) when a field of that name exists; a field without a
    // table gets the base table; note fields stay after every other field. 1 when added.
    int AddSqlFieldDef(std::unique_ptr<COVSqlFieldDef> field);
    // 27439 (name, business component) when a link of that name exists (the link is deleted).
    uint16_t AddMVLinkDef(std::unique_ptr<COVMVLinkDef> link);
    // Appends the join; the alias map takes the later of two joins of one alias.
    void AddJoinDef(std::unique_ptr<COVJoinDef> join);
    // The standard fields on the base table ("Id", "Mod Id", "Created By", "Updated By",
    // "Created", "Updated", "Conflict Id") and the calculated "QRX Primary Field".
    void AddSystemFields();
    // A field added by the system; null when the name exists.
    COVSqlFieldDef* AddField(const std::string& name, const std::string& column, uint16_t dataType, int hidden,
                             int required, int readOnly, const std::string& table, const std::string& preDefault);
    COVSqlFieldDef* AddSystemField(const std::string& name, const std::string& column, uint16_t dataType,
                                   const std::string& table, const std::string& preDefault, int linkSpec);

    // The join's id field (alias + ".Id" on ROW_ID), and for an extension-table join its other
    // system fields and "Extension Parent Id"; sets the join's m_idFieldName.
    void AddJoinSystemFields(COVJoinDef* join);

    // Removes the fields, joins, multi-value links, links, user properties and the script mark,
    // and clears m_bLoaded and the set-up: the state before the children are read.
    void ClearChildren();

    // The link in which this business component is the child: known links first, else from the
    // store (27444 with link and business component when its child is another one). The link's
    // intersection fields are added on first use (AddLink).
    uint16_t GetLinkDef(const std::string& name, COVLinkDef*& link);
    // Enters the link (once); for a link through an intersection table adds, each named link
    // name + "." + suffix and owned by the link, the system fields, the intersection columns,
    // "Child Id", "Parent Id" and the copies the intersection table keeps of base-table columns.
    void AddLink(COVLinkDef* link);

    int GetSqlFieldDef(const std::string& name, COVSqlFieldDef*& def) const;
    int GetJoinDef(const std::string& alias, COVJoinDef*& def) const;
    int GetMVLinkDef(const std::string& name, COVMVLinkDef*& def) const;

    // Takes the data source's settings (SQL style, table owner, limits) with the repository's
    // overrides; once, until the store resets it. Numeric defaults: precision and scale of
    // number, currency and integer fields without their own. 27363 (text) for an unknown
    // extension type; OVMSG_BAD_DB_NAME for a table owner that is not a valid name; 27340 when
    // the data-source finder knows no data source of that name.
    uint16_t SetupDataSource(int numericDefaults);
    void ResetDataSource();
    // The data source comes from the calling thread's session (its configuration's data source
    // of that name, 27340 when there is none). Without a session the finder is asked, when one
    // is installed (tools and tests without a session); without either the set-up takes no
    // data-source settings.
    using DataSourceFinder = std::function<const COVDataSource*(const std::string& name)>;
    static void SetDataSourceFinder(DataSourceFinder finder);
    // Installs finder unless one is installed already.
    static void SetDataSourceFinderIfNone(DataSourceFinder finder);

    int m_bCacheCursors = 0;
    int m_bDataSourceSetUp = 0;
    int m_bDistinct = 0;
    int m_bAllFieldsActive = 0;
    int m_bHandoverRecords = 0;     // a change of the visibility primary is recorded
    int m_bHasScript = 0;
    int m_bInsUpdAllCols = 0;
    int m_bLogChanges = 1;
    int m_bMiscFlag = 0;
    int m_bNoDelete = 0;
    int m_bNoInsert = 0;
    int m_bNoMerge = 0;
    int m_bNoUpdate = 0;
    int m_bOwnerDelete = 1;
    int m_bChildVisibility = 0;
    int m_bLoaded = 0;              // fields, joins and multi-value links read (complete)
    int m_bSetUp = 0;               // the set-up for querying has started
    int m_bJoinsDone = 0;           // set-up step: join fields
    std::string m_name;
    std::string m_className;
    std::string m_dataSourceName;
    std::string m_enclosureIdField;
    uint16_t m_extensionType = 0;
    int m_firstNoteIndex = -1;
    std::string m_personField;
    std::string m_visMVLink;
    std::string m_ownerField;
    std::string m_ownerOnlyField;   // only the owner (owner field = login) may change it
    std::string m_positionField;
    std::string m_ownerExceptionField;
    std::string m_recipientIdField;
    std::string m_sortSpec;
    int m_sqlStyle = 0;
    std::string m_searchSpec;
    std::string m_rowStatusField;
    std::string m_synonymField;
    std::string m_tableName;
    std::string m_tableOwner;
    std::map<std::string, std::string> m_userProps;
    int m_bDirtyReads = 1;
    std::string m_extTypeText;
    std::string m_insUpdAllColsText;
    std::string m_maxCursorSizeText;
    std::string m_prefetchSizeText;
    std::string m_reverseFillText;
    std::map<std::string, std::unique_ptr<COVSqlFieldDef>> m_fieldDefs;
    CStringArray m_fieldNames;      // every non-note field in the order added, then the note fields
    std::vector<std::unique_ptr<COVJoinDef>> m_joinDefs;
    std::map<std::string, COVJoinDef*> m_joinsByAlias;
    int m_maxCursorSize = -1;
    std::map<std::string, std::unique_ptr<COVMVLinkDef>> m_mvLinkDefs;
    int m_prefetchSize = -1;
    int m_reverseFillThreshold = 100;
    std::map<std::string, COVLinkDef*> m_linkDefs;   // links of the store, by name
    mutable std::recursive_mutex m_bcLock;
    mutable std::recursive_mutex m_linkLock;

    // The store that owns the definition: fields reach their destination business components
    // and tables through it.
    COVDefStore* m_pDefStore = nullptr;

    // --- Set-up for querying and the hand-out of SQL objects (bc_setup.cpp) -------------------
    // Sets the definition up (through the model), logs the session on to its data source, then
    // hands out a pooled SQL object of this business component, else a new one made by the
    // data source's connector (the session's data source for a "NonSQL" one).
    uint16_t CreateSqlObj(COVModelPhysDef* model, COVSqlObj*& sqlObj);
    // Logs the session on to the definition's data source (the session's for a "NonSQL" one)
    // unless it is logged on already, through the session's logon loop and its kept callback:
    // 27435 without a callback, 27329 when the user cancels, 27422 after three refusals.
    uint16_t Logon(COVModelPhysDef* model);
    // One more connection to the definition's data source with the session's login name and
    // password, kept in the session's connection list (the row-id generator's, apart from the
    // transaction's).
    uint16_t GetNewDbConn(COVModelPhysDef* model, COVDbConn*& conn);
    // After a failed set-up: empties the definition and clears its set-up, so that the next
    // request loads and sets it up again. Left as it is once SQL objects (live or pooled) of
    // this definition have been made, since they point into its fields and joins.
    void UnSetup();
    // Loads the definition completely when it is not, runs the translation step, then looks the
    // field up: 27366 (field, business component) when there is none.
    uint16_t ValidateSqlFieldDef(const std::string& name, COVSqlFieldDef*& def);
    int GetNumSqlFieldDefs() const;
    void GetFieldNameArray(CStringArray& names) const;
    int GetTableJoinDef(const std::string& alias, COVJoinDef*& def) const { return GetJoinDef(alias, def); }
    // The multi-value link of that name; 27455 (link, business component) when there is none.
    uint16_t RequireMVLinkDef(const std::string& name, COVMVLinkDef*& def);
    uint16_t RequireMVLinkDef(uint16_t nameId, COVMVLinkDef*& def) { return RequireMVLinkDef(GetLocalString(nameId), def); }
    // The names an intersection join of the link starts from: its source field (or, when the
    // primary-id field lies on a join started by the source field alone, that join's id field)
    // and its primary-id field. 27366 when either is not a field.
    uint16_t GetMVLinkJoinSources(COVMVLinkDef* link, std::string& source, std::string& primary);
    // The fields of the base table's user key (or of the named index), following id fields
    // through the join they start.
    void GetPrimeKeyFieldNames(const char* indexName, CStringArray& names);
    int GetDirtyReads() const { return m_bDirtyReads; }
    int EnumJoinDefs(int restart, COVJoinDef*& def, int& index) const;
    int EnumDenormCols(int restart, std::string& column, std::string& fieldName,
                       std::map<std::string, std::string>::const_iterator& position) const;
    int EnumExtTables(int restart, std::string& table, int& index) const;
    // The links whose parent or child lies on this component's base table (both components
    // known, both with a base table), built once from the store's links; a link naming a
    // component the store does not know is left out of the store's later enumerations.
    int EnumDeleteLinkDefs(int restart, COVLinkDef*& def, int& index);
    // In multi-thread mode the messages of a shared definition go to the calling thread's
    // session, to its error object for this business component.
    int GetMTErrorObj(COVObjectBase*& target) override;

    int m_bTransFieldsDone = 0;     // set-up steps
    int m_bExtJoinsDone = 0;
    int m_bDenormDone = 0;
    int m_bVisIntersectionDone = 0;
    int m_bMVLinksDone = 0;
    int m_bVisibilityDone = 0;
    int m_bExtFieldsDone = 0;
    int m_bMVLinkIndexDone = 0;
    int m_generatedJoinCount = 0;   // numbers the aliases of the joins the set-up makes
    std::string m_activeFlagField;
    std::string m_transLangField;
    std::string m_visIntersectionBC;
    std::map<std::string, std::string> m_denormCols;           // copied column -> field
    std::map<std::string, COVMVLinkDef*> m_mvLinksByPrimaryId; // primary-id field -> link
    std::vector<COVLinkDef*> m_deleteLinks;                     // not owned; under m_linkLock
    std::atomic<int> m_bDeleteLinksBuilt{0};
    // Set when the first SQL object of this definition is made: from then on live and pooled
    // objects may point into its fields and joins, and it is never emptied.
    std::atomic<int> m_bSqlObjsMade{0};
};

// --- Readers ----------------------------------------------------------------------------------

// Reads a "Pick Map" child into a field's pick maps (the store's pick-map reader).
using PickMapReader = std::function<uint16_t(COVPickMapDefArray& pickMapDefs)>;

// The 34 values of the open "Business Component" object, into def (a definition read before
// is read again). 27320 ("Name", the name) for a business component without name.
uint16_t ReadBusCompValues(COVCdf& cdf, COVObjectBase& errors, COVSqlBCDef& def);
// The child list: fields, joins, multi-value links, scripts and user properties; sets m_bLoaded.
uint16_t ReadBusCompChildren(COVCdf& cdf, COVObjectBase& errors, COVSqlBCDef& def, const PickMapReader& pickMaps);
// One "Field" child into a new field of bcDef.
uint16_t ReadFieldDef(COVCdf& cdf, COVObjectBase& errors, COVSqlBCDef& bcDef, const PickMapReader& pickMaps);

// The code of one of the twelve data-type names (exact, case-sensitive); false otherwise.
bool ParseDataTypeName(const std::string& text, uint16_t& code);
