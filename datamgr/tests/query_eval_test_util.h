// Shared by the evaluation tests: a record source over record buffers and multi-value groups
// held in memory, a list-of-values source that counts its reads, and a fixture with both, a
// test locale and the fields of a small business component.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/bool_value.h"
#include "common/number_value.h"
#include "common/string_value.h"
#include "common/tests/test_locale.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/record.h"
#include "datamgr/tests/query_test_util.h"
#include "platform/core/text.h"

// Records are COVRecord buffers with one slot per field name; a multi-value group is a list of
// rows per record and link, each row a map from destination field to its text. A currency text
// is "amount|code|exchange date".
class FakeRecordSource : public COVQueryRecordSource {
public:
    // Only a reference is kept, so the field table must outlive this object. Types and link names
    // are looked up in it at each read, which lets fields be added after construction.
    explicit FakeRecordSource(COVQueryFieldTable& fields) : m_fields(fields) {}

    // A record holding the given field texts.
    COVRecord& AddRecord(const std::map<std::string, std::string>& values) {
        auto record = std::make_unique<COVRecord>();
        for (const auto& [name, text] : values) record->SetFieldData(Slot(name), &text);
        // The buffer lives on the heap, so the reference returned stays valid when the vector
        // grows. Its address is also the key for groups, active rows and primary marks.
        m_records.push_back(std::move(record));
        return *m_records.back();
    }
    void AddRow(const COVRecord& record, const std::string& link, std::map<std::string, std::string> row) {
        // The first row creates the group. Rows keep the order in which they are added, and
        // m_active holds an index into that order.
        m_groups[{&record, link}].push_back(std::move(row));
    }

    uint16_t FieldValue(COVRecord* record, const std::string& name, COVDatum& value, COVObjectBase& errors) override {
        // Counted before any check, so a refused read counts too; a test that expects 0 shows that
        // the source was not asked at all.
        ++m_reads;
        if (name == m_failField) return errors.Fail(OVMSG_QUERY_NOT_BC_FIELD, {name, "Contact"});
        COVQueryField* field = m_fields.FindField(name);
        if (!field) return errors.Fail(OVMSG_QUERY_NOT_BC_FIELD, {name, "Contact"});
        // A null record stands for m_current. If that is null as well, a single-valued field reads
        // as empty text.
        if (!record) record = m_current;
        std::string text;
        if (field->IsMultiValued()) {
            // A multi-valued field shows the record's active row of its group.
            const auto& rows = m_groups[{record, field->GetMvLinkName()}];
            // A pair never set gives 0, so the first row is active by default.
            const size_t active = m_active[{record, field->GetMvLinkName()}];
            // The index may lie beyond the rows, as for a record without any; the text then stays
            // empty.
            if (active < rows.size()) {
                auto found = rows[active].find(name);
                if (found != rows[active].end()) text = found->second;
            }
        } else if (record) {
            const std::string* slot = nullptr;
            record->GetFieldData(Slot(name), slot);
            if (slot) text = *slot;
        }
        return SetValue(value, text, errors);
    }
    // Leaves both names as the caller passed them when the field has no entry in m_currencyFields.
    void GetCurrencyFields(COVQueryField& field, std::string& codeField, std::string& dateField) override {
        auto found = m_currencyFields.find(field.GetName());
        if (found == m_currencyFields.end()) return;
        codeField = found->second.first;
        dateField = found->second.second;
    }
    uint16_t GetMvgRowCount(COVRecord* record, const std::string& link, int32_t& count,
                            COVObjectBase& errors) override {
        if (link == m_failLink) return errors.Fail(OVMSG_QUERY_UNKNOWN_FIELD, {link});
        count = static_cast<int32_t>(m_groups[{record, link}].size());
        return 0;
    }
    // Visits the rows in order until the visitor sets stop or a status other than 0 turns up, and
    // returns that status. Unlike GetMvgRowCount it does not look at m_failLink.
    uint16_t WalkMvgRows(COVRecord* record, COVQueryField& field, int activate, const MvgVisitor& visit,
                         COVObjectBase& errors) override {
        const std::pair<const COVRecord*, std::string> key{record, field.GetMvLinkName()};
        // The reference stays valid even if the visitor reads other groups and so adds entries,
        // because inserting into a std::map does not move its elements.
        const auto& rows = m_groups[key];
        const size_t before = m_active[key];
        uint16_t status = 0;
        for (size_t i = 0; i < rows.size() && !status; ++i) {
            // Makes fields of the same link read inside the visitor come from row i, since
            // FieldValue goes by the active row.
            if (activate) m_active[key] = i;
            // Made anew for each row and destroyed at the end of the round, so the visitor must
            // not keep its address.
            std::unique_ptr<COVDatum> value = NewFieldValue(field);
            auto found = rows[i].find(field.GetName());
            status = SetValue(*value, found == rows[i].end() ? std::string() : found->second, errors);
            int stop = 0;
            if (!status) status = visit(*value, stop);
            if (stop) break;
        }
        // Reached on every way out of the loop, a stop or a failure included. With rows ann, Bob,
        // cy and row 2 active, a search for Bob stops at row 1 and the active row goes back to 2.
        m_active[key] = before;
        return status;
    }
    uint16_t IsRecordPrimary(COVRecord* record, COVBool& primary, COVObjectBase&) override {
        // Presence in the map decides, not the number stored: an entry holding 0 also makes the
        // record primary.
        primary = m_primary.count(record) ? 1 : 0;
        return 0;
    }
    uint16_t GetRowNum(COVRecord* record, int32_t& number, COVObjectBase&) override {
        // The record counts from 0 and the result from 1, so 4 gives 5. Without a record the
        // result is 0.
        number = record ? record->m_nRowNumber + 1 : 0;
        return 0;
    }
    std::string GetParentBusCompName() override { return m_parent; }
    // Succeeds even when nothing is found: the caller must look at found, as value is then left
    // unchanged. The record is ignored, so there is one set of parent values for the whole source.
    uint16_t GetParentFieldValue(COVRecord*, const std::string& parentBusComp, const std::string& field,
                                 std::string& value, int& found, COVObjectBase&) override {
        auto entry = m_parentFields.find(field);
        found = parentBusComp == m_parent && entry != m_parentFields.end() ? 1 : 0;
        if (found) value = entry->second;
        return 0;
    }
    uint16_t GetSessionValue(SessionValue which, std::string& text, COVObjectBase& errors) override {
        auto found = m_session.find(which);
        // A session value that a test did not set is refused, not returned as empty.
        if (found == m_session.end()) return errors.Fail(OVMSG_QUERY_CANNOT_COMPUTE);
        text = found->second;
        return 0;
    }
    int GetPreference(const std::string& section, const std::string& key, std::string& value) override {
        auto found = m_preferences.find({section, key});
        if (found == m_preferences.end()) return 0;
        value = found->second;
        return 1;
    }

    COVRecord* m_current = nullptr;
    std::string m_failField;
    std::string m_failLink;
    std::map<std::string, std::pair<std::string, std::string>> m_currencyFields;
    std::map<std::pair<const COVRecord*, std::string>, size_t> m_active;
    std::map<const COVRecord*, int> m_primary;
    std::string m_parent;
    std::map<std::string, std::string> m_parentFields;
    std::map<SessionValue, std::string> m_session;
    std::map<std::pair<std::string, std::string>, std::string> m_preferences;
    int m_reads = 0;

private:
    int16_t Slot(const std::string& name) {
        auto [entry, added] = m_slots.emplace(name, static_cast<int16_t>(m_slots.size()));
        return entry->second;
    }
    static uint16_t SetValue(COVDatum& value, const std::string& text, COVObjectBase& errors) {
        uint16_t status = 0;
        if (auto* currency = dynamic_cast<COVCurrency*>(&value)) {
            // "12.5|USD" has two parts, so the code becomes USD and the exchange date is set from
            // empty text. The amount is set last, and its status is the one returned.
            const std::vector<std::string> parts = ov::Split(text, '|');
            currency->SetAsString("");
            currency->SetCurrency(parts.size() > 1 ? parts[1].c_str() : "");
            currency->SetExchangeDate(COVDate(parts.size() > 2 ? parts[2].c_str() : ""));
            status = currency->SetAsString(parts.empty() ? "" : parts[0].c_str());
        } else {
            status = value.SetAsString(text.c_str());
        }
        // The message is on the value, so it is copied to the object the caller passed for errors.
        if (status) errors.CopyErrorMsg(&value);
        return status;
    }

    COVQueryFieldTable& m_fields;
    std::map<std::string, int16_t> m_slots;
    std::vector<std::unique_ptr<COVRecord>> m_records;
    std::map<std::pair<const COVRecord*, std::string>, std::vector<std::map<std::string, std::string>>> m_groups;
};

// Lists of values by type; GetLovOrders counts its reads of each type.
class FakeLovSource : public COVQueryLovSource {
public:
    uint16_t GetLovNameVal(const std::string& code, const std::string& type, std::string& value,
                           COVObjectBase&) override {
        // An unknown code gives empty text and status 0, not a failure.
        value = Find(m_values, type, code);
        return 0;
    }
    uint16_t GetLovValName(const std::string& value, const std::string& type, std::string& code,
                           COVObjectBase&) override {
        // Searches backwards through the whole map without stopping, so if several codes share a
        // display value the last in key order wins. With no match, code is left unchanged.
        for (const auto& [key, display] : m_values)
            if (key.first == type && display == value) code = key.second;
        return 0;
    }
    uint16_t GetTransValue(const std::string& code, const std::string& table, const std::string& type,
                           std::string& value, COVObjectBase&) override {
        // Translations share m_values with the plain lists under a joined type: table T and type X
        // are found under "T.X".
        value = Find(m_values, table + "." + type, code);
        return 0;
    }
    uint16_t GetTransCode(const std::string& value, const std::string& table, const std::string& type,
                          std::string& code, COVObjectBase& errors) override {
        return GetLovValName(value, table + "." + type, code, errors);
    }
    uint16_t GetLovOrders(const std::string& type, std::vector<std::pair<std::string, std::string>>& rows,
                          COVObjectBase& errors) override {
        // Counts before the failure check, so failed reads are included, and a test can tell a
        // repeated read from a kept result.
        ++m_reads[type];
        if (type == m_failType) return errors.Fail(OVMSG_QUERY_CANNOT_COMPUTE);
        auto found = m_orders.find(type);
        if (found != m_orders.end()) rows = found->second;
        return 0;
    }

    std::map<std::pair<std::string, std::string>, std::string> m_values;  // (type, code) -> value
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> m_orders;
    std::map<std::string, int> m_reads;
    std::string m_failType;

private:
    static std::string Find(const std::map<std::pair<std::string, std::string>, std::string>& map,
                            const std::string& type, const std::string& code) {
        auto found = map.find({type, code});
        return found == map.end() ? std::string() : found->second;
    }
};

// Joins the two sources to the query and field table that the tests use. The constructor does the
// wiring before SetUp installs the locale, so nothing in it may rely on g_pLocale.
class EvalTest : public QueryTest {
protected:
    EvalTest() {
        fields.Add("Amount", DTYPE_CURRENCY);
        fields.Add("Currency Code", DTYPE_TEXT);
        fields.Add("Exchange Date", DTYPE_DATE);
        fields.Add("Note", DTYPE_NOTE);
        // Multi-valued fields of the link "Lines".
        for (auto [name, type] : {std::pair{"Line Amount", DTYPE_CURRENCY}, std::pair{"Line Qty", DTYPE_NUMBER},
                                  std::pair{"Line Name", DTYPE_TEXT}, std::pair{"Line Note", DTYPE_NOTE}})
            fields.Add(name, type).m_strMvLink = "Lines";
        // The flag does not make = ignore case in memory: the EXISTS test expects 'bob' not to
        // equal 'Bob', and needs ~= for that match.
        Field("Line Name").m_bCaseInsensitive = 1;
        source.m_currencyFields["Line Amount"] = {"Currency Code", "Exchange Date"};
        query.SetRecordSource(&source);
        query.SetLovSource(&lov);
    }
    void SetUp() override { g_pLocale = &locale; }
    // The global points at a member of this fixture, so it is cleared before the fixture is
    // destroyed.
    void TearDown() override { g_pLocale = nullptr; }

    // The value of text on record with values, as "null" or its canonical text; a failure
    // gives "error <number>".
    std::string Eval(const std::string& text, COVRecord* record = nullptr, const COVQueryValueMap* values = nullptr,
                     int searchMode = 0) {
        // The separate wording keeps a parse failure from passing as an expected evaluation
        // failure, which reads "error" and the number.
        if (uint16_t status = query.Parse(text)) return "parse error " + std::to_string(status);
        return EvalParsed(record, values, searchMode);
    }
    // Evaluates the query as last parsed. Tests that mark nodes with m_bEvalInMemory, or try one
    // query on several records, need this one, because Eval parses the text again.
    std::string EvalParsed(COVRecord* record = nullptr, const COVQueryValueMap* values = nullptr, int searchMode = 0) {
        COVDatum* value = nullptr;
        if (uint16_t status = query.Evaluate(value, record, values, searchMode))
            return "error " + std::to_string(status);
        // Success without a value is kept apart from a value that is null.
        if (!value) return "no value";
        return value->IsNull() ? "null" : value->GetString();
    }

    COVTestLocale locale;
    FakeRecordSource source{fields};
    FakeLovSource lov;
};
