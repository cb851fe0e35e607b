// What evaluating a search specification or expression in memory reads beyond its own tree. The
// record source stands for the SQL object of the query's owner: the field values of a record,
// the record's multi-value groups, its place among the rows, its parent, and the values of the
// session. The list-of-values source answers list-of-values and translation look-ups (the
// list-of-values cache implements it). Every operation puts its failure on errors (the query
// being evaluated) and returns the message number.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class COVBool;
class COVDatum;
class COVObjectBase;
class COVQueryField;
class COVRecord;

// Messages of evaluation.
inline constexpr uint16_t OVMSG_QUERY_MINMAX_FIELD_TYPE = 27405;  // %1 field
inline constexpr uint16_t OVMSG_QUERY_SUM_FIELD_TYPE = 27410;     // %1 field
inline constexpr uint16_t OVMSG_QUERY_NOT_A_DATE = 27414;         // %1 function
inline constexpr uint16_t OVMSG_QUERY_NO_PARENT = 27452;
inline constexpr uint16_t OVMSG_QUERY_NO_PARENT_FIELD = 27457;    // %1 parent business component, %2 field
inline constexpr uint16_t OVMSG_QUERY_NO_PREFERENCE = 27488;      // %1 section, %2 key
// InStr with an occurrence below 1 fails with the value types' 27343.

// Names of the named values that only evaluation knows.
inline constexpr uint16_t OVSTR_QUERY_SESSION_DATETIME = 26039;
inline constexpr uint16_t OVSTR_QUERY_IS_PRIMARY = 26041;
inline constexpr uint16_t OVSTR_QUERY_LOGIN_ID = 26168;
inline constexpr uint16_t OVSTR_QUERY_LOGIN_NAME = 26169;
inline constexpr uint16_t OVSTR_QUERY_TODAY = 26213;
inline constexpr uint16_t OVSTR_QUERY_ROW_NUMBER = 26506;
inline constexpr uint16_t OVSTR_QUERY_LOCAL_CURRENCY = 26733;
inline constexpr uint16_t OVSTR_QUERY_NOW = 26736;

// Values an evaluation is handed by name ("**Value**" for the value being written); not owned.
using COVQueryValueMap = std::map<std::string, const COVDatum*>;

class COVQueryRecordSource {
public:
    virtual ~COVQueryRecordSource();

    // A new null value of the field's class, initialised as the field's definition asks. The
    // default gives the value class of the field's data type with the field's text case; the
    // source gives it for a field of none of its definitions (the scratch "**Value**" field of
    // the list-of-values class function).
    virtual std::unique_ptr<COVDatum> NewFieldValue(COVQueryField& field);
    // The value of the field called name in record: the record being edited when record is
    // null, and for a multi-valued field with no record the current record of its group.
    virtual uint16_t FieldValue(COVRecord* record, const std::string& name, COVDatum& value,
                                COVObjectBase& errors) = 0;
    // The fields that hold a currency field's currency code and exchange date; empty when the
    // definition names none.
    virtual void GetCurrencyFields(COVQueryField& field, std::string& codeField, std::string& dateField) = 0;

    // The rows of the multi-value link's group for record (the source positioned on record
    // first when one is given, the group brought up to date, rows fetched until the count is
    // known).
    virtual uint16_t GetMvgRowCount(COVRecord* record, const std::string& link, int32_t& count,
                                    COVObjectBase& errors) = 0;
    // Called for each row of a group with the row's value of the multi-valued field's
    // destination field; setting stop ends the walk, a non-zero status ends it and is returned.
    using MvgVisitor = std::function<uint16_t(const COVDatum& value, int& stop)>;
    // Walks the group of the multi-valued field for record from its first row. With activate
    // set, each row is the record's active row of the group while it is visited, so FieldValue
    // of the record reads that row. Afterwards the group's current and active rows are those of
    // before.
    virtual uint16_t WalkMvgRows(COVRecord* record, COVQueryField& field, int activate, const MvgVisitor& visit,
                                 COVObjectBase& errors) = 0;

    // Whether record is the primary row of the multi-value group it belongs to.
    virtual uint16_t IsRecordPrimary(COVRecord* record, COVBool& primary, COVObjectBase& errors) = 0;
    // The record's one-based row number among the fetched rows.
    virtual uint16_t GetRowNum(COVRecord* record, int32_t& number, COVObjectBase& errors) = 0;
    // The business component of the multi-value parent, else of the current link's parent, else
    // empty.
    virtual std::string GetParentBusCompName() = 0;
    // The value of a field of the parent record; found 0 when the parent or its field cannot be
    // reached.
    virtual uint16_t GetParentFieldValue(COVRecord* record, const std::string& parentBusComp, const std::string& field,
                                         std::string& value, int& found, COVObjectBase& errors) = 0;

    // Values of the session.
    enum SessionValue {
        kSessionDateTime,  // the session's date-time value
        kLanguage,
        kLovLanguage,
        kLoginId,
        kLoginName,
        kLastName,
        kFirstName,
        kJobTitle,
        kPositionId,
        kPositionName,
        kDivisionId,
        kDivisionName,
        kOrganizationId,
        kOrganizationName,
        kRepositoryId,  // looked up once by the repository's name when the session has only that
        kRepositoryName,
        kDocked,  // the data source's docked flag
    };
    // The value's canonical text: a date-time for kSessionDateTime, "Y" or "N" for kDocked.
    virtual uint16_t GetSessionValue(SessionValue which, std::string& text, COVObjectBase& errors) = 0;
    // A user preference; 0 when the section has no such key.
    virtual int GetPreference(const std::string& section, const std::string& key, std::string& value) = 0;
};

class COVQueryLovSource {
public:
    virtual ~COVQueryLovSource();

    // The display value of a code in the list of values of type; empty when the list has none.
    virtual uint16_t GetLovNameVal(const std::string& code, const std::string& type, std::string& value,
                                   COVObjectBase& errors) = 0;
    // The code of a display value; empty when the list has none.
    virtual uint16_t GetLovValName(const std::string& value, const std::string& type, std::string& code,
                                   COVObjectBase& errors) = 0;
    // The same through the list of a translation table.
    virtual uint16_t GetTransValue(const std::string& code, const std::string& table, const std::string& type,
                                   std::string& value, COVObjectBase& errors) = 0;
    virtual uint16_t GetTransCode(const std::string& value, const std::string& table, const std::string& type,
                                  std::string& code, COVObjectBase& errors) = 0;
    // Each value of the list of type with its order, in the list's order; none for a type
    // without rows. Read from the generic pick list's rows whose [Type] is the type.
    virtual uint16_t GetLovOrders(const std::string& type, std::vector<std::pair<std::string, std::string>>& rows,
                                  COVObjectBase& errors) = 0;
};
