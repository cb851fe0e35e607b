/*
 * Evaluates the expression stored in a record and answers computed fields that describe it. A read
 * of such a field goes through SqlFieldValue to Reset, which parses when the expression text
 * differs from the last one and evaluates on a parse, on a change of the result's class, or when
 * fields the expression reads differ from the values kept at parsing. The state belongs to the
 * component and not to a record, so Reset must run for the right record before a computed field is
 * answered. Writes are checked in SqlSetFieldValue, and OnSetFieldValue then announces the
 * computed fields they affect.
 */
#include "objmgr/special/bc_expr_test.h"

#include "common/commonlib.h"
#include "common/datum.h"
#include "datamgr/model/lov_cache.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/om_messages.h"

OV_IMPLEMENT_DYNCREATE(COVBCExprTest, COVBusComp)

namespace {
constexpr uint16_t kNoValueClass = 27467;

constexpr const char* kExpression = "Expression";
constexpr const char* kType = "Type";
constexpr const char* kIsNull = "IsNull";
constexpr const char* kResult = "Result";
constexpr const char* kTestType = "Test Type";
constexpr const char* kTestDependencies = "Test Dependencies";
constexpr const char* kTestLogExpr = "Test Log Expr";
constexpr const char* kTestPhysExpr = "Test Phys Expr";
constexpr const char* kTestIsNull = "Test IsNull";
constexpr const char* kTestResult = "Test Result";
constexpr const char* kSuccess = "Success";
// The computed fields, in the order their changes are told.
constexpr const char* kComputed[] = {kTestType, kTestDependencies, kTestLogExpr, kTestPhysExpr,
                                     kTestIsNull, kTestResult, kSuccess};

bool IsComputed(const std::string& field) {
    for (const char* name : kComputed)
        if (field == name) return true;
    return false;
}

// The messages on the object's stack, joined by " >> ".
std::string JoinedMessages(COVObjectBase& object) {
    std::string joined;
    uint16_t number = 0;
    std::string text;
    int more = 1;
    // The flag more is tested before the next call, so the message that sets it to 0 is still
    // joined. Messages A and B give "A >> B".
    for (uint16_t i = 0; more && object.GetErrorMsg(i, number, text, more); ++i) {
        // An entry with neither number nor text would leave a bare separator in the result.
        if (!number && text.empty()) continue;
        if (!joined.empty()) joined += " >> ";
        joined += text;
    }
    return joined;
}
}  // namespace

COVBCExprTest::COVBCExprTest() = default;
COVBCExprTest::~COVBCExprTest() = default;

// Has to run before Parse, for the kept query as well as for the temporary one in
// SqlSetFieldValue, so that both resolve fields in the same way.
void COVBCExprTest::Bind(COVQuery& query) {
    query.SetFieldResolver(m_pSqlObj);
    query.SetRecordSource(m_pSqlObj->GetRecordSource());
    query.SetLovSource(COVDataMgrLovSource::ThreadSource());
}

// Goes to the base directly. Reset reads the fields of an expression through this method, and with
// the override an expression that names a computed field would enter Reset again.
uint16_t COVBCExprTest::StoredValue(COVRecord* record, const char* field, std::string& value) {
    return COVBusComp::SqlFieldValue(record, field, value);
}

uint16_t COVBCExprTest::ValueClass(const std::string& name, const ov::RuntimeClass*& cls) {
    cls = QRXGetRuntimeClass(name.c_str());
    // A class of another kind would be made as a value below.
    if (!cls || !QRXClassIsKindOf(cls, OV_RUNTIME_CLASS(COVDatum))) {
        // Cleared so that a caller passing its own member, as Reset does with m_pTypeClass, is not
        // left with a class of the wrong kind.
        cls = nullptr;
        return Fail(kNoValueClass, {name});
    }
    return 0;
}

// The value comes from the query, and Reset clones or copies it without deleting it. On failure
// the joined messages become the text shown as "Test Result", and null is returned.
COVDatum* COVBCExprTest::Evaluate(COVRecord* record, int& changed) {
    COVDatum* value = nullptr;
    if (m_query.Evaluate(value, record, nullptr, 0)) {
        m_strEvalError = JoinedMessages(m_query);
        value = nullptr;
    }
    // Set after a failure too, because the error text is also something new to show.
    changed = 1;
    m_pEvalClass = value ? value->GetRuntimeClass() : nullptr;
    return value;
}

// Works in stages: parse if the text is new, find the expected class, make a result object of the
// right class, look for changed inputs, and fill the result if needed. The stages share dirty,
// which says that the result needs a new value, and obtained, the value evaluated in this call.
uint16_t COVBCExprTest::Reset(int& changed, COVRecord* record) {
    changed = 0;
    if (!record) {
        if (uint16_t status = CheckActiveRow()) return status;
        record = GetRowCache()[static_cast<size_t>(m_nActiveRow)];
    }
    std::string expression;
    if (uint16_t status = StoredValue(record, kExpression, expression)) return status;
    bool dirty = false;
    COVDatum* obtained = nullptr;
    if (expression != m_strLastExpr) {
        // What was derived from the previous expression is cleared before the new one is parsed,
        // so a failure on the way leaves none of it behind.
        m_strLastExpr.clear();
        m_strLogText.clear();
        m_strPhysText.clear();
        m_strEvalError.clear();
        // Stays 0 until this block has run through, which keeps the last stage from evaluating an
        // expression that did not parse.
        m_bExprCurrent = 0;
        m_pEvalClass = nullptr;
        m_query.Empty();
        m_mapDepValues.clear();
        dirty = true;
        if (!expression.empty()) {
            Bind(m_query);
            m_strLastExpr = expression;
            if (uint16_t status = m_query.Parse(expression)) return SetStatus(status, &m_query);
            // If the text cannot be produced, the messages take its place, so the tester sees the
            // reason in the field itself. The physical text below works the same way.
            if (m_query.GetQueryText(m_strLogText)) m_strLogText = JoinedMessages(m_query);
            BindVarsPtr binds;
            if (m_query.GetPhysText(m_strPhysText, binds, 0)) m_strPhysText = JoinedMessages(m_query);
            std::string name;
            COVQueryField* field = nullptr;
            int insideExists = 0;
            // Remembers the values of the fields the expression reads; later calls compare the
            // record with them to notice a change of input.
            for (int more = m_query.EnumSqlFields(1, name, field, insideExists); more;
                 more = m_query.EnumSqlFields(0, name, field, insideExists)) {
                std::string value;
                if (uint16_t status = StoredValue(record, name.c_str(), value)) return status;
                m_mapDepValues[name] = value;
            }
            obtained = Evaluate(record, changed);
        }
        m_bExprCurrent = 1;
    }

    std::string type;
    if (uint16_t status = StoredValue(record, kType, type)) return status;
    // Without an expected class the result keeps the class that the evaluation gave.
    if (type.empty()) {
        m_pTypeClass = nullptr;
    } else if (!m_pTypeClass || type != m_pTypeClass->className) {
        m_pTypeClass = nullptr;
        if (uint16_t status = ValueClass(type, m_pTypeClass)) return status;
    }

    // The class named by the record wins over the evaluated one. Both can be null, when no class
    // is named and the evaluation gave no value; then there is no result object.
    const ov::RuntimeClass* wanted = m_pTypeClass ? m_pTypeClass : m_pEvalClass;
    bool resultIsObtained = false;
    if (!m_pResult || m_pResult->GetRuntimeClass() != wanted) {
        dirty = true;
        m_pResult.reset();
        // If the fresh value already has the wanted class, a clone is the finished result.
        // Otherwise an object of the wanted class is created, and the copy at the end fills it
        // from the value of the other class.
        if (obtained && obtained->GetRuntimeClass() == wanted) {
            obtained->Clone(m_pResult);
            resultIsObtained = true;
        } else if (wanted) {
            m_pResult.reset(static_cast<COVDatum*>(wanted->CreateObject()));
        }
    }

    // The inputs need comparing only if nothing has called for a new result yet; one difference is
    // enough.
    if (!dirty) {
        for (const auto& [name, stored] : m_mapDepValues) {
            std::string value;
            if (uint16_t status = StoredValue(record, name.c_str(), value)) return status;
            if (value != stored) {
                dirty = true;
                break;
            }
        }
    }

    if (dirty && m_pResult && !resultIsObtained && m_bExprCurrent) {
        // After a parse in this call the value is already there. Otherwise the expression is
        // evaluated now, with the old error cleared first because Evaluate writes the error text
        // only on failure.
        if (!obtained) {
            m_strEvalError.clear();
            obtained = Evaluate(record, changed);
        }
        if (obtained)
            if (uint16_t status = m_pResult->Copy(*obtained)) return SetStatus(status, m_pResult.get());
    }
    return SetStatus(0, nullptr);
}

uint16_t COVBCExprTest::SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) {
    value.clear();
    const std::string name(field);
    // Stored fields go straight to the base and do not cause a parse or an evaluation.
    if (!IsComputed(name)) return COVBusComp::SqlFieldValue(record, field, value);
    int changed = 0;
    if (uint16_t status = Reset(changed, record)) return status;
    const std::string& yes = GetLocalString(OVSTR_FLAG_YES);
    const std::string& no = GetLocalString(OVSTR_FLAG_NO);
    if (name == kTestIsNull) {
        // Without a result the field stays empty, which differs from a "no".
        if (m_pResult) value = m_pResult->IsNull() ? yes : no;
    } else if (name == kTestResult) {
        // An evaluation error is shown ahead of any result object.
        if (!m_strEvalError.empty())
            value = m_strEvalError;
        else if (m_pResult)
            m_pResult->GetAsString(value);
    } else if (name == kTestType) {
        // Shows the class the expression itself gave, not the one asked for in "Type".
        if (m_pEvalClass) value = m_pEvalClass->className;
    } else if (name == kTestLogExpr) {
        value = m_strLogText;
    } else if (name == kTestPhysExpr) {
        value = m_strPhysText;
    } else if (name == kTestDependencies) {
        std::string used;
        COVQueryField* queryField = nullptr;
        int insideExists = 0;
        // Lists the fields the parsed query reads, for example "[Name], [City]".
        for (int more = m_query.EnumSqlFields(1, used, queryField, insideExists); more;
             more = m_query.EnumSqlFields(0, used, queryField, insideExists))
            value += (value.empty() ? "[" : ", [") + used + "]";
    } else {
        std::string isNull, result;
        if (uint16_t status = StoredValue(record, kIsNull, isNull)) return status;
        if (uint16_t status = StoredValue(record, kResult, result)) return status;
        // An expected "no" for null together with an empty expected result counts as a success
        // without a look at the actual value.
        if (isNull == no && result.empty()) {
            value = yes;
        } else if (m_pResult) {
            std::string text;
            m_pResult->GetAsString(text);
            // Both the null flag and the text must agree. Expecting not null and "5", a value with
            // the text "5" gives yes and one with "6" gives no.
            value = isNull == (m_pResult->IsNull() ? yes : no) && result == text ? yes : no;
        }
    }
    return SetStatus(0, nullptr);
}

uint16_t COVBCExprTest::SqlSetFieldValue(const char* field, const char* value) {
    const std::string name = field ? field : "";
    // Empty values skip the checks, so an expression or a type can be taken out again.
    if (value && *value) {
        if (name == kExpression) {
            // The new text is tried on a temporary query, so a rejected expression leaves the kept
            // query and its results as they were.
            COVQuery check;
            Bind(check);
            if (uint16_t status = check.Parse(value)) return SetStatus(status, &check);
        } else if (name == kType) {
            const ov::RuntimeClass* cls = nullptr;
            if (uint16_t status = ValueClass(value, cls)) return status;
        }
    }
    return COVBusComp::SqlSetFieldValue(field, value);
}

uint16_t COVBCExprTest::OnSetFieldValue(const std::string& field) {
    int changed = 0;
    if (uint16_t status = Reset(changed, nullptr)) return status;
    // After a new evaluation any computed field may differ, so the whole list is announced.
    if (changed) {
        for (const char* name : kComputed) NotifyNewData(name);
        return 0;
    }
    // The expected null flag and result are not inputs of the evaluation; they affect just the
    // comparison.
    if (field == kIsNull || field == kResult) {
        NotifyNewData(kSuccess);
        return 0;
    }
    return COVBusComp::OnSetFieldValue(field);
}
