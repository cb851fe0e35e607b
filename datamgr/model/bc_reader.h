// Reads the rows of a business component for the data manager's own caches (lists of values,
// currencies, exchange rates, phone formats, positions): an SQL object of the session's data
// source for the definition, the named fields active, a full query, every row handed over as the
// texts of those fields in their order.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/object_base.h"

class COVModelPhysDef;
class COVSqlBCDef;
class COVSqlObj;

// Restricts and sorts the query after the fields were activated; a non-zero status ends the read.
using OVBCReadPrepare = std::function<uint16_t(COVSqlObj& obj)>;
// One row's values, in the order of the fields asked for.
using OVBCReadRow = std::function<void(const CStringArray& values)>;

// 0 after the last row (a query without rows included). A failure is copied onto errors with the
// messages of the object that failed. forwardOnly and ignoreMax are Execute's flags.
uint16_t OVReadBusCompRows(COVModelPhysDef* model, COVSqlBCDef* def, const CStringArray& fields,
                           const OVBCReadPrepare& prepare, const OVBCReadRow& row, COVObjectBase& errors,
                           int forwardOnly = 0, int ignoreMax = 1);
// The same for the business component of that name in the process's definitions store.
uint16_t OVReadBusCompRows(COVModelPhysDef* model, const std::string& busCompName, const CStringArray& fields,
                           const OVBCReadPrepare& prepare, const OVBCReadRow& row, COVObjectBase& errors,
                           int forwardOnly = 0, int ignoreMax = 1);
// One search text of conditions "[field] op value" joined by AND, each value made a literal by
// the one quoting helper (so nothing in a value changes the search); conditions in order. False
// when the helper refuses a value (FieldDataToSearch).
struct OVSearchTerm {
    std::string field;
    std::string op;
    std::string value;
};
[[nodiscard]] bool OVSearchText(const std::vector<OVSearchTerm>& terms, std::string& text);
// Sets obj's search specification to the terms' text; 27976 on obj for a value the helper refuses.
uint16_t OVSetSearchTerms(COVSqlObj& obj, const std::vector<OVSearchTerm>& terms);

// A new or pooled SQL object of def for the session; the caller releases it.
uint16_t OVNewSqlObj(COVModelPhysDef* model, COVSqlBCDef* def, COVSqlObj*& obj, COVObjectBase& errors);
