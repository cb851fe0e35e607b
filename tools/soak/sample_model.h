// What the soak knows of the sample application: the fields its operations set, each with its
// table and column, the kind of value it takes and its length, so that the worker makes values
// for them and the checker finds them in the database and in the transaction log.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace soak {

enum class FieldKind { text, phone, integer, date, note };

struct FieldInfo {
    const char* component;  // "Account" or "Contact"
    const char* field;
    const char* table;
    const char* column;
    FieldKind kind;
    int length;       // characters the column takes; 0: no limit
    bool extension;   // on the extension table, whose row is found by PAR_ROW_ID
    bool settable = true;  // false: only read back (set by the link)
};

// Every field the operations set or read back.
const std::vector<FieldInfo>& Fields();
// The fields of a component the operations set.
std::vector<const FieldInfo*> FieldsOf(const std::string& component);
const FieldInfo* FindField(const std::string& component, const std::string& field);
// The base table of a component.
const char* BaseTable(const std::string& component);
// Whether the component's write refuses the field empty (the repository's Required flag).
bool IsRequired(const std::string& component, const std::string& field);
// The fields whose values are the extension row's id and modification number, as the component
// reads them (accounts only; the id is empty without an extension row).
inline const char* const kExtensionIdField = "OV_ACCOUNT_EXTRA.Id";
inline const char* const kExtensionModField = "OV_ACCOUNT_EXTRA.Mod Id";

// The tables of the sample that the soak changes, whose rows the checker and the replay compare.
inline const char* const kTables[] = {"OV_ACCOUNT", "OV_ACCOUNT_EXTRA", "OV_CONTACT", "OV_CONTACT_ACCOUNT"};

// The extension tables of each base table: their rows go with the base row's delete, which the
// transaction log does not tell.
inline std::map<std::string, std::vector<std::string>> ExtensionTables() { return {{"OV_ACCOUNT", {"OV_ACCOUNT_EXTRA"}}}; }

// The ids the seed data gives the accounts and contacts.
inline const char* const kSeedAccounts[] = {"0-ACC1", "0-ACC2", "0-ACC3"};
inline const char* const kSeedContacts[] = {"0-CON1", "0-CON2", "0-CON3", "0-CON4"};

}  // namespace soak
