// The built-in functions and the named values of the search language, evaluated in memory.
#include "datamgr/sql/query.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/bool_value.h"
#include "common/date_value.h"
#include "common/locale.h"
#include "common/number_value.h"
#include "common/string_value.h"
#include "datamgr/sql/query_eval.h"
#include "platform/core/text.h"

namespace {

// Function ids beside those COVFuncNode names (the function table of query_nodes.cpp).
constexpr int kLovOrder = 3;
constexpr int kLovClass = 4;
constexpr int kCount = 5;
constexpr int kFieldValue = 8;
constexpr int kLookupValue = 9;
constexpr int kSum = 11;
constexpr int kLookupName = 12;
constexpr int kLen = 13;
constexpr int kLeft = 14;
constexpr int kRight = 15;
constexpr int kMid = 16;
constexpr int kInStr = 17;
constexpr int kLookupTransValue = 18;
constexpr int kLookupTransCode = 19;
constexpr int kPreference = 20;
constexpr int kJulianDay = 21;
constexpr int kJulianMonth = 22;
constexpr int kJulianQtr = 23;
constexpr int kJulianWeek = 24;
constexpr int kJulianYear = 25;
constexpr int kMin = 26;
constexpr int kMax = 27;
constexpr int kFindOneOf = 28;
constexpr int kFindNoneOf = 29;

// Julian years count from 4713 BC.
constexpr int kJulianYearBase = 4713;

// Character positions of the matches of part in text, left to right, none overlapping.
std::vector<int> CharMatches(const std::string& text, const std::string& part) {
    std::vector<int> matches;
    size_t chars = 0;
    size_t counted = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        chars += ov::CharCount(std::string_view(text).substr(counted, at - counted));
        counted = at;
        matches.push_back(static_cast<int>(chars));
    }
    return matches;
}

// The named values, in the order their names are compared.
enum class Named { kBusComp, kSession, kFunctionalCurrency, kPrimary, kLocalCurrency, kParentBusComp, kNow, kToday, kRow };
enum class NamedClass { kText, kDateTime, kBool, kDate, kInteger };

struct NamedValue {
    uint16_t nameId;   // a local text, or 0 for the fixed name
    const char* name;  // compared without regard to case
    Named kind;
    NamedClass cls;
    COVQueryRecordSource::SessionValue session;  // for Named::kSession
};

using RS = COVQueryRecordSource;
constexpr NamedValue kNamedValues[] = {
    {OVSTR_QUERY_BUSCOMP_NAME, nullptr, Named::kBusComp, NamedClass::kText, RS::kLanguage},
    {OVSTR_QUERY_SESSION_DATETIME, nullptr, Named::kSession, NamedClass::kDateTime, RS::kSessionDateTime},
    {OVSTR_QUERY_FUNCTIONAL_CURRENCY, nullptr, Named::kFunctionalCurrency, NamedClass::kText, RS::kLanguage},
    {OVSTR_QUERY_IS_PRIMARY, nullptr, Named::kPrimary, NamedClass::kBool, RS::kLanguage},
    {OVSTR_QUERY_LANGUAGE, nullptr, Named::kSession, NamedClass::kText, RS::kLanguage},
    {0, "LOVLanguage", Named::kSession, NamedClass::kText, RS::kLovLanguage},
    {OVSTR_QUERY_LOCAL_CURRENCY, nullptr, Named::kLocalCurrency, NamedClass::kText, RS::kLanguage},
    {OVSTR_QUERY_LOGIN_ID, nullptr, Named::kSession, NamedClass::kText, RS::kLoginId},
    {OVSTR_QUERY_LOGIN_NAME, nullptr, Named::kSession, NamedClass::kText, RS::kLoginName},
    {0, "LastName", Named::kSession, NamedClass::kText, RS::kLastName},
    {0, "FirstName", Named::kSession, NamedClass::kText, RS::kFirstName},
    {0, "JobTitle", Named::kSession, NamedClass::kText, RS::kJobTitle},
    {OVSTR_QUERY_PARENT_BUSCOMP_NAME, nullptr, Named::kParentBusComp, NamedClass::kText, RS::kLanguage},
    {OVSTR_QUERY_POSITION_ID, nullptr, Named::kSession, NamedClass::kText, RS::kPositionId},
    {OVSTR_QUERY_POSITION_NAME, nullptr, Named::kSession, NamedClass::kText, RS::kPositionName},
    {0, "DivisionId", Named::kSession, NamedClass::kText, RS::kDivisionId},
    {0, "DivisionName", Named::kSession, NamedClass::kText, RS::kDivisionName},
    {0, "OrganizationId", Named::kSession, NamedClass::kText, RS::kOrganizationId},
    {0, "OrganizationName", Named::kSession, NamedClass::kText, RS::kOrganizationName},
    {0, "RepositoryId", Named::kSession, NamedClass::kText, RS::kRepositoryId},
    {0, "RepositoryName", Named::kSession, NamedClass::kText, RS::kRepositoryName},
    {OVSTR_QUERY_NOW, nullptr, Named::kNow, NamedClass::kDateTime, RS::kLanguage},
    {OVSTR_QUERY_TODAY, nullptr, Named::kToday, NamedClass::kDate, RS::kLanguage},
    {OVSTR_QUERY_ROW_NUMBER, nullptr, Named::kRow, NamedClass::kInteger, RS::kLanguage},
    {0, "IsDocked", Named::kSession, NamedClass::kBool, RS::kDocked},
};

std::unique_ptr<COVDatum> NewNamedValue(NamedClass cls) {
    switch (cls) {
        case NamedClass::kText: return std::make_unique<COVString>();
        case NamedClass::kDateTime: return std::make_unique<COVDateTime>();
        case NamedClass::kBool: return std::make_unique<COVBool>();
        case NamedClass::kDate: return std::make_unique<COVDate>();
        default: return std::make_unique<COVInteger>();
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Named values

uint16_t COVConstNode::EvaluateNamedValue(COVDatum*& value, int typeOnly) {
    const NamedValue* entry = FindQueryName(*this, kNamedValues, m_strText);
    // An unknown name is refused only here, so a text naming it parses.
    if (!entry) return m_pQuery->Fail(OVMSG_QUERY_UNKNOWN_FUNC, {m_strText});
    if (!m_pResult) m_pResult = NewNamedValue(entry->cls);
    if (typeOnly) {
        value = m_pResult.get();
        return 0;
    }

    COVQueryRecordSource* source = m_pQuery->GetRecordSource();
    COVRecord* record = m_pQuery->GetEvalRecord();
    std::string text;
    uint16_t status = 0;
    switch (entry->kind) {
        case Named::kBusComp: {
            COVQueryFieldResolver* resolver = m_pQuery->GetFieldResolver();
            if (!resolver) return RefuseForm();
            text = resolver->GetBusCompName();
            break;
        }
        case Named::kSession:
            if (!source) return RefuseForm();
            status = source->GetSessionValue(entry->session, text, *m_pQuery);
            break;
        case Named::kFunctionalCurrency:
        case Named::kLocalCurrency: {
            COVLocale* locale = COVDatum::GetLocale();
            if (!locale) return RefuseForm();
            if (entry->kind == Named::kFunctionalCurrency) {
                locale->GetFunctionalCurrency(text);
            } else {
                text = locale->GetDefaultFormat(OVFMT_LOCAL_CURRENCY);
            }
            break;
        }
        case Named::kPrimary: {
            if (!source) return RefuseForm();
            COVBool primary;
            status = source->IsRecordPrimary(record, primary, *m_pQuery);
            if (!status) status = TakeValue(primary);
            if (!status) value = m_pResult.get();
            return status;
        }
        case Named::kParentBusComp:
            if (!source) return RefuseForm();
            text = source->GetParentBusCompName();
            break;
        case Named::kNow: static_cast<COVDateTime&>(*m_pResult).SetToNow(); break;
        case Named::kToday: static_cast<COVDate&>(*m_pResult).SetToToday(); break;
        case Named::kRow: {
            if (!source) return RefuseForm();
            int32_t row = 0;
            status = source->GetRowNum(record, row, *m_pQuery);
            if (!status) static_cast<COVInteger&>(*m_pResult) = row;
            break;
        }
    }
    if (status) return status;
    if (entry->kind != Named::kNow && entry->kind != Named::kToday && entry->kind != Named::kRow) {
        if (uint16_t failed = m_pResult->SetAsString(text.c_str())) {
            m_pQuery->CopyErrorMsg(m_pResult.get());
            return failed;
        }
    }
    value = m_pResult.get();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Functions

// The evaluation steps of a function node.
class COVFuncEval {
public:
    explicit COVFuncEval(COVFuncNode& node) : m_node(node), m_query(*node.m_pQuery) {}

    uint16_t Evaluate(COVDatum*& value, int typeOnly) {
        if (!m_node.m_pResult)
            if (uint16_t status = MakeResult()) return status;
        if (!typeOnly)
            if (uint16_t status = Compute()) return status;
        value = m_node.m_pResult.get();
        return 0;
    }

private:
    COVDatum& Result() { return *m_node.m_pResult; }
    size_t ArgCount() const { return m_node.m_pArgs->GetCount(); }
    COVQueryNode& Arg(size_t index) const { return *m_node.m_pArgs->GetItem(index); }

    // The field an aggregate function takes as its argument.
    uint16_t ArgField(COVQueryField*& field) {
        auto* node = OVNodeAs<COVFieldNode>(&Arg(0));
        field = node ? node->GetSqlField() : nullptr;
        if (!field) return m_query.Fail(OVMSG_QUERY_UNKNOWN_FIELD, {node ? node->GetName() : m_node.GetFuncName()});
        return 0;
    }
    // The field of the group an aggregate walks; a field of one value has none.
    uint16_t GroupArgField(COVQueryField*& field) {
        if (uint16_t status = ArgField(field)) return status;
        if (!field->IsMultiValued()) return m_query.Fail(OVMSG_QUERY_NOT_MULTI_VALUED, {field->GetErrorName()});
        return 0;
    }

    // The result's class, made once.
    uint16_t MakeResult() {
        std::unique_ptr<COVDatum>& result = m_node.m_pResult;
        switch (m_node.GetFuncId()) {
            case COVFuncNode::kIfNull:
            case COVFuncNode::kIIf: {
                COVDatum* model = nullptr;
                const size_t index = m_node.GetFuncId() == COVFuncNode::kIIf ? 1 : 0;
                if (uint16_t status = Arg(index).Evaluate(model, 1, 0)) return status;
                model->Clone(result);
                break;
            }
            case kCount:
            case kLen:
            case kInStr:
            case kFindOneOf:
            case kFindNoneOf:
            case kJulianDay:
            case kJulianMonth:
            case kJulianQtr:
            case kJulianWeek:
            case kJulianYear: result = std::make_unique<COVInteger>(); break;
            case kMax:
            case kMin:
            case kSum: {
                COVQueryField* field = nullptr;
                if (uint16_t status = ArgField(field)) return status;
                const uint16_t type = field->GetDataType();
                if (m_node.GetFuncId() != kSum) {
                    if (type == DTYPE_NOTE || type == DTYPE_PHONE)
                        return m_query.Fail(OVMSG_QUERY_MINMAX_FIELD_TYPE, {field->GetErrorName()});
                    result = m_query.NewFieldValue(*field);
                } else if (type == DTYPE_CURRENCY) {
                    result = std::make_unique<COVCurrency>();
                } else if (type == DTYPE_NUMBER || type == DTYPE_INTEGER) {
                    result = std::make_unique<COVNumber>();
                } else {
                    return m_query.Fail(OVMSG_QUERY_SUM_FIELD_TYPE, {field->GetErrorName()});
                }
                break;
            }
            default: result = std::make_unique<COVString>(); break;
        }
        return result ? 0 : m_node.RefuseForm();
    }

    uint16_t Compute() {
        switch (m_node.GetFuncId()) {
            case COVFuncNode::kIfNull: return IfNull();
            case COVFuncNode::kIIf: return Conditional();
            case COVFuncNode::kFormat: return Format();
            case COVFuncNode::kParentFieldValue: return ParentFieldValue();
            case kLovOrder: return LovOrder();
            case kLovClass: return LovClass();
            case kLookupValue:
            case kLookupName:
            case kLookupTransValue:
            case kLookupTransCode: return Lookup();
            case kFieldValue: return FieldValue();
            case kPreference: return Preference();
            case kCount: return Count();
            case kSum: return Sum();
            case kMax:
            case kMin: return Extreme();
            case kLen:
            case kLeft:
            case kRight:
            case kMid:
            case kFindOneOf:
            case kFindNoneOf: return TextFunction();
            case kInStr: return InStr();
            case kJulianDay:
            case kJulianMonth:
            case kJulianQtr:
            case kJulianWeek:
            case kJulianYear: return Julian();
            default: return m_node.RefuseForm();
        }
    }

    // Argument values, evaluated fully; texts and integers converted by assignment.
    uint16_t ArgValue(size_t index, COVDatum*& value) { return Arg(index).Evaluate(value, 0, 0); }
    uint16_t ArgAs(size_t index, COVDatum& target) {
        COVDatum* value = nullptr;
        if (uint16_t status = ArgValue(index, value)) return status;
        return m_node.AssignValue(target, *value);
    }
    uint16_t ArgText(size_t index, std::string& text) {
        COVString value;
        if (uint16_t status = ArgAs(index, value)) return status;
        text = value.GetText();
        return 0;
    }

    uint16_t SetText(const std::string& text) {
        Result().SetAsString(text.c_str());
        return 0;
    }
    uint16_t SetNull() {
        Result().SetAsString("");
        return 0;
    }
    uint16_t SetInteger(int64_t number) {
        static_cast<COVInteger&>(Result()) =
            static_cast<int32_t>(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
        return 0;
    }

    COVQueryRecordSource* Source() const { return m_query.GetRecordSource(); }
    COVRecord* Record() const { return m_query.GetEvalRecord(); }

    uint16_t IfNull() {
        COVDatum* first = nullptr;
        if (uint16_t status = ArgValue(0, first)) return status;
        if (uint16_t status = m_node.TakeValue(*first)) return status;
        if (!Result().IsNull()) return 0;
        COVDatum* second = nullptr;
        if (uint16_t status = ArgValue(1, second)) return status;
        return m_node.TakeValue(*second);
    }

    // Only the chosen branch is evaluated, so the other may be one that cannot be computed
    // on this record (a division by zero).
    uint16_t Conditional() {
        COVDatum* condition = nullptr;
        if (uint16_t status = ArgValue(0, condition)) return status;
        int truth = 0;
        if (uint16_t status = m_node.IsTrue(*condition, truth)) return status;
        COVDatum* chosen = nullptr;
        if (uint16_t status = ArgValue(truth ? 1 : 2, chosen)) return status;
        return m_node.TakeValue(*chosen);
    }

    uint16_t Format() {
        COVDatum* value = nullptr;
        if (uint16_t status = ArgValue(0, value)) return status;
        std::string format;
        if (ArgCount() > 1)
            if (uint16_t status = ArgText(1, format)) return status;
        std::string text;
        value->GetAsFormattedString(text, format.empty() ? nullptr : format.c_str());
        return SetText(text);
    }

    uint16_t ParentFieldValue() {
        COVQueryRecordSource* source = Source();
        if (!source) return m_node.RefuseForm();
        const std::string parent = source->GetParentBusCompName();
        if (parent.empty()) return m_query.Fail(OVMSG_QUERY_NO_PARENT);
        std::string field;
        if (uint16_t status = ArgText(0, field)) return status;
        std::string text;
        int found = 0;
        if (uint16_t status = source->GetParentFieldValue(Record(), parent, field, text, found, m_query)) return status;
        if (!found) return m_query.Fail(OVMSG_QUERY_NO_PARENT_FIELD, {parent, field});
        return SetText(text);
    }

    uint16_t FieldValue() {
        std::string name;
        if (uint16_t status = ArgText(0, name)) return status;
        if (const COVDatum* given = m_query.FindEvalValue(name)) return m_node.TakeValue(*given);
        COVQueryRecordSource* source = Source();
        if (!source) return m_node.RefuseForm();
        return source->FieldValue(Record(), name, Result(), m_query);
    }

    uint16_t Preference() {
        COVQueryRecordSource* source = Source();
        if (!source) return m_node.RefuseForm();
        std::string section, key, text;
        if (uint16_t status = ArgText(0, section)) return status;
        if (uint16_t status = ArgText(1, key)) return status;
        if (!source->GetPreference(section, key, text)) return m_query.Fail(OVMSG_QUERY_NO_PREFERENCE, {section, key});
        return SetText(text);
    }

    uint16_t Lookup() {
        COVQueryLovSource* lov = m_query.GetLovSource();
        if (!lov) return m_node.RefuseForm();
        const int id = m_node.GetFuncId();
        const size_t count = id == kLookupValue || id == kLookupName ? 2 : 3;
        std::string args[3];
        for (size_t i = 0; i < count; ++i)
            if (uint16_t status = ArgText(i, args[i])) return status;
        std::string text;
        uint16_t status = 0;
        switch (id) {
            case kLookupValue: status = lov->GetLovNameVal(args[1], args[0], text, m_query); break;
            case kLookupName: status = lov->GetLovValName(args[1], args[0], text, m_query); break;
            case kLookupTransValue: status = lov->GetTransValue(args[0], args[1], args[2], text, m_query); break;
            default: status = lov->GetTransCode(args[0], args[1], args[2], text, m_query); break;
        }
        if (status) return status;
        // What the list does not know stands for itself.
        if (text.empty()) text = count == 2 ? args[1] : args[0];
        return SetText(text);
    }

    // The node's table of type, read once; a failed read is not kept.
    uint16_t LovTable(const std::string& type, const COVFuncNode::LovRows*& rows) {
        auto found = m_node.m_lovTables.find(type);
        if (found == m_node.m_lovTables.end()) {
            COVQueryLovSource* lov = m_query.GetLovSource();
            if (!lov) return m_node.RefuseForm();
            COVFuncNode::LovRows read;
            if (uint16_t status = lov->GetLovOrders(type, read, m_query)) return status;
            found = m_node.m_lovTables.emplace(type, std::move(read)).first;
        }
        rows = &found->second;
        return 0;
    }

    uint16_t LovOrder() {
        std::string type, value;
        if (uint16_t status = ArgText(0, type)) return status;
        if (uint16_t status = ArgText(1, value)) return status;
        if (value.empty()) return SetNull();
        const COVFuncNode::LovRows* rows = nullptr;
        if (uint16_t status = LovTable(type, rows)) return status;
        // As in a map of value to order, the last row of a value counts.
        for (auto row = rows->rbegin(); row != rows->rend(); ++row)
            if (row->first == value) return SetText(row->second);
        return SetNull();
    }

    // The order of the first row whose expression holds for the value.
    uint16_t LovClass() {
        std::string type;
        if (uint16_t status = ArgText(0, type)) return status;
        COVDatum* value = nullptr;
        if (uint16_t status = ArgValue(1, value)) return status;
        if (value->IsNull()) return SetNull();
        const COVFuncNode::LovRows* rows = nullptr;
        if (uint16_t status = LovTable(type, rows)) return status;
        COVQueryPlainField scratch(kQueryValueName, value->GetDataType());
        const COVQueryValueMap values = {{kQueryValueName, value}};
        for (const auto& [expression, order] : *rows) {
            COVQuery test;
            test.SetFieldResolver(m_query.GetFieldResolver());
            test.SetRecordSource(m_query.GetRecordSource());
            test.SetLovSource(m_query.GetLovSource());
            COVDatum* outcome = nullptr;
            uint16_t status = test.ParseFieldExpr(&scratch, expression);
            if (!status) status = test.Evaluate(outcome, Record(), &values, 0);
            if (status) {
                m_query.CopyErrorMsg(&test);
                return status;
            }
            int truth = 0;
            if (uint16_t failed = m_node.IsTrue(*outcome, truth)) return failed;
            if (truth) return SetText(order);
        }
        return SetNull();
    }

    uint16_t Count() {
        COVQueryRecordSource* source = Source();
        if (!source) return m_node.RefuseForm();
        std::string link;
        if (uint16_t status = ArgText(0, link)) return status;
        int32_t count = 0;
        if (uint16_t status = source->GetMvgRowCount(Record(), link, count, m_query)) return status;
        return SetInteger(count);
    }

    // The sum of the group's values; currency amounts are converted into the currency of the
    // record's own currency field (at their own exchange date, else the record's).
    uint16_t Sum() {
        COVQueryRecordSource* source = Source();
        if (!source) return m_node.RefuseForm();
        COVQueryField* field = nullptr;
        if (uint16_t status = GroupArgField(field)) return status;
        SetNull();
        auto* currency = dynamic_cast<COVCurrency*>(&Result());
        COVDate exchangeDate;
        if (currency) {
            std::string codeField, dateField;
            source->GetCurrencyFields(*field, codeField, dateField);
            COVString code;
            if (!codeField.empty())
                if (uint16_t status = source->FieldValue(Record(), codeField, code, m_query)) return status;
            if (!dateField.empty())
                if (uint16_t status = source->FieldValue(Record(), dateField, exchangeDate, m_query)) return status;
            currency->SetCurrency(code.GetText().c_str());
            currency->SetExchangeDate(exchangeDate);
        }
        auto& sum = static_cast<COVNumber&>(Result());
        return source->WalkMvgRows(
            Record(), *field, 0,
            [&](const COVDatum& row, int&) -> uint16_t {
                if (row.IsNull()) return 0;
                if (auto* amount = dynamic_cast<const COVCurrency*>(&row); amount && currency) {
                    COVCurrency converted;
                    converted.Copy(*amount);
                    COVDate rowDate;
                    converted.GetExchangeDate(rowDate);
                    if (rowDate.IsNull()) converted.SetExchangeDate(exchangeDate);
                    *currency += converted;
                    return 0;
                }
                COVNumber number;
                if (uint16_t status = m_node.AssignValue(number, row)) return status;
                sum += static_cast<double>(number);
                return 0;
            },
            m_query);
    }

    // The largest or smallest non-null value of the group.
    uint16_t Extreme() {
        COVQueryRecordSource* source = Source();
        if (!source) return m_node.RefuseForm();
        COVQueryField* field = nullptr;
        if (uint16_t status = GroupArgField(field)) return status;
        SetNull();
        const int largest = m_node.GetFuncId() == kMax;
        const int ignoreCase = field->IsCaseInsensitive();
        return source->WalkMvgRows(
            Record(), *field, 0,
            [&](const COVDatum& row, int&) -> uint16_t {
                if (row.IsNull()) return 0;
                if (!Result().IsNull()) {
                    const int order = Result().Compare(row, ignoreCase);
                    if (largest ? order >= 0 : order <= 0) return 0;
                }
                return m_node.TakeValue(row);
            },
            m_query);
    }

    // Len, Left, Right, Mid, FindOneOf and FindNoneOf; lengths and positions count characters.
    uint16_t TextFunction() {
        COVString text;
        if (uint16_t status = ArgAs(0, text)) return status;
        const int id = m_node.GetFuncId();
        if (id == kLen) return text.IsNull() ? SetNull() : SetInteger(text.CGetLength());
        if (id == kFindOneOf || id == kFindNoneOf) {
            COVString set;
            if (uint16_t status = ArgAs(1, set)) return status;
            const int at = id == kFindOneOf ? text.CFindOneOf(set) : text.CFindNoneOf(set);
            return SetInteger(int64_t{at} + 1);
        }
        COVInteger number;
        if (uint16_t status = ArgAs(1, number)) return status;
        if (number.IsNull()) return SetNull();
        const int n = number;
        if (id == kLeft) return SetText(text.CLeft(n).GetText());
        if (id == kRight) return SetText(text.CRight(n).GetText());
        // Mid: starts count from 1; below 0 from the end.
        int start = n;
        if (start < 0) {
            start = static_cast<int>(std::max<int64_t>(int64_t{start} + text.CGetLength(), 0));
        } else if (start > 0) {
            --start;
        }
        if (ArgCount() < 3) return SetText(text.CMid(start).GetText());
        COVInteger count;
        if (uint16_t status = ArgAs(2, count)) return status;
        if (count.IsNull()) return SetNull();
        return SetText(text.CMid(start, count).GetText());
    }

    // InStr (text, part [, start [, occurrence]]): the one-based character position of a match.
    uint16_t InStr() {
        COVString text, part;
        if (uint16_t status = ArgAs(0, text)) return status;
        if (uint16_t status = ArgAs(1, part)) return status;
        if (text.IsNull() || part.IsNull()) return SetNull();
        std::string searched = text.GetText();
        int offset = 0;
        int fromEnd = 0;
        if (ArgCount() > 2) {
            COVInteger start;
            if (uint16_t status = ArgAs(2, start)) return status;
            if (start.IsNull()) return SetNull();
            const int64_t s = static_cast<int32_t>(start);
            if (s < 0) {
                // Below 0 the text up to that character from the end is searched, backwards.
                const int64_t keep = std::max<int64_t>(s + text.CGetLength() + 1, 0);
                searched = text.CLeft(static_cast<int>(std::min<int64_t>(keep, INT32_MAX))).GetText();
                fromEnd = 1;
            } else if (s > 0) {
                offset = static_cast<int>(s - 1);
                searched = text.CMid(offset).GetText();
            }
        }
        int64_t occurrence = 1;
        if (ArgCount() > 3) {
            COVInteger wanted;
            if (uint16_t status = ArgAs(3, wanted)) return status;
            if (wanted.IsNull()) return SetNull();
            occurrence = static_cast<int32_t>(wanted);
            if (occurrence <= 0) return m_query.Fail(OVMSG_DATUM_DIVIDE_BY_ZERO);
        }
        const std::vector<int> matches = CharMatches(searched, part.GetText());
        const auto found = static_cast<int64_t>(matches.size());
        if (occurrence > found) return SetInteger(0);
        const int at = fromEnd ? matches[static_cast<size_t>(found - occurrence)]
                               : matches[static_cast<size_t>(occurrence - 1)];
        return SetInteger(int64_t{at} + offset + 1);
    }

    uint16_t Julian() {
        COVDatum* value = nullptr;
        if (uint16_t status = ArgValue(0, value)) return status;
        COVDateTime when;
        if (auto* dateTime = dynamic_cast<const COVDateTime*>(value)) {
            if (dateTime->IsNull()) return SetNull();
            when.Assign(*dateTime);
        } else if (dynamic_cast<const COVString*>(value)) {
            if (value->IsNull()) return SetNull();
            if (when.SetAsString(value->GetString().c_str()))
                return m_query.Fail(OVMSG_QUERY_NOT_A_DATE, {m_node.GetFuncName()});
        } else {
            return m_query.Fail(OVMSG_QUERY_NOT_A_DATE, {m_node.GetFuncName()});
        }
        COVDate date;
        date.Assign(when);
        const int64_t year = int64_t{date.GetYear()} + kJulianYearBase;
        const int month = date.GetMonth();
        switch (m_node.GetFuncId()) {
            case kJulianDay: return SetInteger(static_cast<int32_t>(date));
            case kJulianWeek: return SetInteger(static_cast<int32_t>(date) / 7);
            case kJulianYear: return SetInteger(year);
            case kJulianMonth: return SetInteger(year * 12 + month);
            default: return SetInteger(year * 4 + (month - 1) / 3 + 1);
        }
    }

    COVFuncNode& m_node;
    COVQuery& m_query;
};

uint16_t COVFuncNode::Evaluate(COVDatum*& value, int typeOnly, int) {
    value = nullptr;
    return COVFuncEval(*this).Evaluate(value, typeOnly);
}

int COVFuncNode::IsLookup() const {
    return m_nFuncId == kLookupValue || m_nFuncId == kLookupName || m_nFuncId == kLookupTransValue ||
           m_nFuncId == kLookupTransCode;
}

int COVFuncNode::IsJulian() const { return m_nFuncId >= kJulianDay && m_nFuncId <= kJulianYear; }
