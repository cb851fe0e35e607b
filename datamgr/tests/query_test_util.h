// Shared by the search-language tests: a fixture with the common library started and a small
// business component's fields, and a compact picture of a tree's shape.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "common/commonlib.h"
#include "common/datum.h"
#include "common/locale.h"
#include "datamgr/sql/query.h"

class QueryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError(); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }

    QueryTest() {
        for (const char* name : {"A", "B", "D", "Account Name", "a]b"}) fields.Add(name, DTYPE_TEXT);
        fields.Add("N", DTYPE_NUMBER);
        fields.Add("I", DTYPE_INTEGER);
        fields.Add("Dt", DTYPE_DATE);
        fields.Add("Ts", DTYPE_DATETIME);
        fields.Add("Tm", DTYPE_TIME);
        fields.Add("Flag", DTYPE_BOOL);
        fields.Add("F", DTYPE_TEXT).m_bCaseInsensitive = 1;
        fields.Add("Upper", DTYPE_TEXT).m_nCaseRule = COVQueryPlainField::kUpper;
        fields.Add("Title", DTYPE_TEXT).m_nCaseRule = COVQueryPlainField::kFirstUpper;
        query.SetFieldResolver(&fields);
    }
    void SetUp() override { g_pLocale = nullptr; }

    // The field of the fixture named name.
    COVQueryPlainField& Field(const char* name) { return *static_cast<COVQueryPlainField*>(fields.FindField(name)); }

    // Parses text as name's per-field query-by-example value.
    uint16_t AddValue(const char* name, const std::string& text) {
        Field(name).m_strQbeSpec = text;
        return query.AddSearchSpec(&Field(name));
    }

    std::string QueryText() {
        std::string text;
        EXPECT_EQ(query.GetQueryText(text), 0);
        return text;
    }

    COVQueryFieldTable fields{"Contact"};
    COVQuery query;
};

// piece count times over.
inline std::string Repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// The tree as nested lists: (op left right), constants as type:text (s text, n number, dt
// date-time, d date, t time, v named value), fields as [name]; "~" marks a case-insensitive
// comparison, "=text" a folded constant join. typed false leaves the constant types out.
inline std::string Shape(const COVQueryNode* node, bool typed = true) {
    if (!node) return "null";
    if (auto* c = dynamic_cast<const COVConstNode*>(node)) {
        static const char* const kTypes[] = {"s:", "n:", "dt:", "d:", "t:", "v:"};
        return (typed ? kTypes[c->GetConstType()] : "") + c->GetConstText();
    }
    if (auto* f = dynamic_cast<const COVFieldNode*>(node)) return "[" + f->GetName() + "]";
    if (auto* w = dynamic_cast<const COVNameNode*>(node)) return "word:" + w->GetWord();
    if (auto* b = dynamic_cast<const COVBinOpNode*>(node)) {
        std::string text = std::string("(") + (b->IsCaseInsensitive() ? "~" : "") + OVOperatorName(b->GetOp()) + " " +
                           Shape(b->GetLeft(), typed) + " " + Shape(b->GetRight(), typed);
        if (b->GetSubstitute()) text += " =" + b->GetSubstitute()->GetConstText();
        return text + ")";
    }
    if (auto* u = dynamic_cast<const COVUnOpNode*>(node))
        return std::string("(") + OVOperatorName(u->GetOp()) + " " + Shape(u->GetOperand(), typed) + ")";
    if (auto* fn = dynamic_cast<const COVFuncNode*>(node)) {
        std::string text = fn->GetFuncName() + "(";
        for (size_t i = 0; i < fn->GetArgs()->GetCount(); ++i)
            text += (i ? " " : "") + Shape(fn->GetArgs()->GetItem(i), typed);
        return text + ")";
    }
    return "?";
}
