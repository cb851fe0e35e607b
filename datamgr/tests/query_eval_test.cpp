// Evaluating search specifications and expressions in memory: null propagation, the
// conditional, search mode, EXISTS over multi-value groups, class-only evaluation, the values
// handed in by name, named values and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "common/tests/test_messages.h"
#include "datamgr/tests/query_eval_test_util.h"

namespace {

TEST_F(EvalTest, NullsPropagateThroughOperatorsAndFunctions) {
    struct Case {
        const char* text;
        const char* want;
    };
    // N, A and Dt are null on the record; I is 2.
    const Case cases[] = {
        {"[N] + 1", "null"},
        {"[N] * 2 - 1", "null"},
        {"[N] = 1", "null"},
        {"[N] <> 1", "null"},
        {"[A] = 'x'", "null"},
        {"[I] = ''", "N"},                    // a field against the empty text: the null test, as in SQL
        {"[B] LIKE ''", "N"},
        {"[A] = ''", "Y"},
        {"[B] <> ''", "Y"},
        {"[B] = [A]", "null"},               // the empty text is null, so is the comparison
        {"[B] LIKE [A]", "null"},
        {"NOT ([N] = 1)", "null"},
        {"[N] > 1 AND [I] = 2", "null"},
        {"[N] > 1 AND [I] = 3", "N"},         // false whatever the null side is
        {"[N] > 1 OR [I] = 2", "Y"},
        {"[N] > 1 OR [I] = 3", "null"},
        {"[N] IS NULL", "Y"},
        {"[I] IS NULL", "N"},
        {"[N] IS NOT NULL", "N"},
        {"IfNull([N], 5) + 1", "6"},
        {"IfNull([I], 5)", "2"},
        {"[A] + 'x'", "x"},                   // joining texts reads null as empty
        {"Len([A])", "null"},
        {"Left([A], 2)", "null"},
        {"Mid([A], 2)", "null"},
        {"Mid('abc', [N])", "null"},
        {"Mid('abc', 1, [N])", "null"},
        {"Left('abc', [N])", "null"},
        {"InStr([A], 'b')", "null"},
        {"InStr('abc', [A])", "null"},
        {"InStr('abcabc', 'bc', [N])", "null"},
        {"InStr('abcabc', 'bc', 1, [N])", "null"},
        {"JulianDay([Dt])", "null"},
        {"JulianYear([A])", "null"},
    };
    COVRecord& record = source.AddRecord({{"I", "2"}, {"B", "abc"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Eval(c.text, &record), c.want);
    }
}

TEST_F(EvalTest, TheConditionalTakesOnlyTheChosenBranch) {
    struct Case {
        const char* text;
        const char* n;
        const char* want;
    };
    const Case cases[] = {
        {"IIf([N] > 1, 'big', 'small')", "5", "big"},
        {"IIf([N] > 1, 'big', 'small')", "0", "small"},
        {"IIf([N] > 1, 'big', 'small')", "", "small"},  // a null condition gives the third
        {"IIf([N] = 0, 0, 10 / [N])", "0", "0"},        // the division is not computed
        {"IIf([N] = 0, 0, 10 / [N])", "4", "2"},        // integer division, as 10 is an integer
        {"IIf([N] = 0, 0.0, 10.0 / [N])", "4", "2.5"},
        {"IIf([N], 'y', 'n')", "3", "y"},               // a number counts as true when not 0
        {"IIf([N] > 1, [N] * 2, 1)", "2", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " N=" + c.n);
        COVRecord& record = source.AddRecord({{"N", c.n}});
        EXPECT_EQ(Eval(c.text, &record), c.want);
    }
    // A zero divisor that is evaluated still fails.
    COVRecord& zero = source.AddRecord({{"N", "0"}});
    EXPECT_EQ(Eval("10 / [N]", &zero), "error 27343");
}

TEST_F(EvalTest, OneQueryGivesEachRecordItsOwnResult) {
    ASSERT_EQ(query.Parse("InStr([A], 'b') + Len([B])"), 0);
    COVRecord& first = source.AddRecord({{"A", "abc"}, {"B", "xy"}});
    COVRecord& second = source.AddRecord({{"A", "b"}, {"B", "wxyz"}});
    COVRecord& third = source.AddRecord({{"A", "zzz"}});
    EXPECT_EQ(EvalParsed(&first), "4");
    EXPECT_EQ(EvalParsed(&second), "5");
    EXPECT_EQ(EvalParsed(&third), "null");
    EXPECT_EQ(EvalParsed(&first), "4");
}

TEST_F(EvalTest, SearchModeEvaluatesOnlyTheMarkedConditions) {
    ASSERT_EQ(query.Parse("[A] = 'x' AND IIf([N] > 1, 'Y', 'N') = 'Y'"), 0);
    auto* root = static_cast<COVBinOpNode*>(query.GetRoot());
    COVRecord& notX = source.AddRecord({{"A", "other"}, {"N", "5"}});
    COVRecord& small = source.AddRecord({{"A", "x"}, {"N", "0"}});
    COVRecord& nullN = source.AddRecord({{"A", "x"}});

    // Nothing marked: the database applied all of it.
    EXPECT_EQ(EvalParsed(&small, nullptr, 1), "Y");
    // The AND and its second side marked: the first side is taken as applied.
    root->m_bEvalInMemory = 1;
    root->GetRight()->m_bEvalInMemory = 1;
    EXPECT_EQ(EvalParsed(&notX, nullptr, 1), "Y");
    EXPECT_EQ(EvalParsed(&small, nullptr, 1), "N");
    EXPECT_EQ(EvalParsed(&nullN, nullptr, 1), "N");
    // Outside search mode every side counts.
    EXPECT_EQ(EvalParsed(&notX), "N");

    // A marked OR evaluates both sides fully; a null comparison keeps no row.
    ASSERT_EQ(query.Parse("[N] = 1 OR [A] = 'y'"), 0);
    query.GetRoot()->m_bEvalInMemory = 1;
    EXPECT_EQ(EvalParsed(&nullN, nullptr, 1), "null");
    EXPECT_EQ(EvalParsed(&notX, nullptr, 1), "N");
    ASSERT_EQ(query.Parse("[N] = 1"), 0);
    query.GetRoot()->m_bEvalInMemory = 1;
    EXPECT_EQ(EvalParsed(&nullN, nullptr, 1), "null");
    // A marked NOT negates its operand evaluated fully.
    ASSERT_EQ(query.Parse("NOT ([A] = 'x')"), 0);
    query.GetRoot()->m_bEvalInMemory = 1;
    EXPECT_EQ(EvalParsed(&notX, nullptr, 1), "Y");
}

TEST_F(EvalTest, ExistsLooksForOneRowOfTheGroupAndRestoresTheActiveRow) {
    COVRecord& record = source.AddRecord({});
    for (const char* name : {"ann", "Bob", "cy"}) source.AddRow(record, "Lines", {{"Line Name", name}});
    COVRecord& empty = source.AddRecord({});
    source.m_active[{&record, "Lines"}] = 2;
    struct Case {
        const char* text;
        COVRecord* record;
        const char* want;
    };
    const Case cases[] = {
        {"EXISTS ([Line Name] = 'Bob')", &record, "Y"},
        {"EXISTS ([Line Name] = 'bob')", &record, "N"},
        {"EXISTS ([Line Name] ~= 'BOB')", &record, "Y"},
        {"EXISTS ([Line Name] LIKE 'c*')", &record, "Y"},
        {"NOT EXISTS ([Line Name] = 'dan')", &record, "Y"},
        {"EXISTS ([Line Name] = 'Bob')", &empty, "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Eval(c.text, c.record), c.want);
        EXPECT_EQ((source.m_active[{&record, "Lines"}]), 2u);
    }
    // Outside EXISTS the field shows the active row.
    EXPECT_EQ(Eval("[Line Name]", &record), "cy");
}

TEST_F(EvalTest, ClassOnlyEvaluationReadsNoData) {
    struct Case {
        const char* text;
        uint16_t type;
    };
    const Case cases[] = {
        {"[N] / 0", DTYPE_NUMBER},  // a division by zero gives 0 instead of failing
        {"[I] + 1", DTYPE_INTEGER},
        // A number without a point is an integer where it is one, a number beyond them.
        {"12", DTYPE_INTEGER},
        {"-2147483647", DTYPE_INTEGER},
        {"3000000000", DTYPE_NUMBER},
        {"-1000000000000 + [N]", DTYPE_NUMBER},
        {"[A] = 'x'", DTYPE_BOOL},
        {"[Dt] IS NULL", DTYPE_BOOL},
        {"IfNull([Ts], [Dt])", DTYPE_DATETIME},
        {"IIf([N] > 1, [Dt], [Ts])", DTYPE_DATE},
        {"Len([A])", DTYPE_INTEGER},
        {"Mid([A], 2)", DTYPE_TEXT},
        {"Sum([Line Amount])", DTYPE_CURRENCY},
        {"Sum([Line Qty])", DTYPE_NUMBER},
        {"Max([Line Name])", DTYPE_TEXT},
        {"Today ()", DTYPE_DATE},
        {"RowNumber ()", DTYPE_INTEGER},
    };
    COVRecord& record = source.AddRecord({{"N", "3"}, {"I", "1"}});
    source.m_current = &record;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(query.Parse(c.text), 0);
        COVDatum* value = nullptr;
        ASSERT_EQ(query.GetRoot()->Evaluate(value, 1, 0), 0);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetDataType(), c.type);
        EXPECT_EQ(source.m_reads, 0);
    }
}

TEST_F(EvalTest, ValuesHandedInStandForTheFieldsTheyName) {
    // A validation: "**Value**" is the value being written.
    COVQueryPlainField& n = Field("N");
    ASSERT_EQ(query.ParseFieldExpr(&n, "[**Value**] > 10 AND [**Value**] < [I]"), 0);
    COVRecord& record = source.AddRecord({{"N", "1"}, {"I", "50"}});
    COVNumber written(20);
    const COVQueryValueMap values = {{kQueryValueName, &written}};
    EXPECT_EQ(EvalParsed(&record, &values), "Y");
    written = 60;
    EXPECT_EQ(EvalParsed(&record, &values), "N");
    // Not handed in, "**Value**" reads the field itself from the record.
    EXPECT_EQ(EvalParsed(&record), "N");
    COVRecord& bigger = source.AddRecord({{"N", "20"}, {"I", "50"}});
    EXPECT_EQ(EvalParsed(&bigger), "Y");
    // A comparison without a left side names the field itself.
    ASSERT_EQ(query.ParseFieldExpr(&n, "> 10"), 0);
    EXPECT_EQ(EvalParsed(&record, &values), "N");
    const COVQueryValueMap byName = {{"N", &written}};
    EXPECT_EQ(EvalParsed(&record, &byName), "Y");

    // FieldValue takes the handed value before the record's.
    ASSERT_EQ(query.Parse("FieldValue('A') + FieldValue('**Value**')"), 0);
    COVRecord& texts = source.AddRecord({{"A", "a"}});
    COVString handed("b");
    const COVQueryValueMap more = {{kQueryValueName, &handed}};
    EXPECT_EQ(EvalParsed(&texts, &more), "ab");
}

TEST_F(EvalTest, NamedValuesAreComputedAtEveryEvaluation) {
    source.m_session = {{COVQueryRecordSource::kLoginId, "U-7"},
                        {COVQueryRecordSource::kLoginName, "WMOSS"},
                        {COVQueryRecordSource::kLastName, "Moss"},
                        {COVQueryRecordSource::kLanguage, "ENU"},
                        {COVQueryRecordSource::kLovLanguage, "DEU"},
                        {COVQueryRecordSource::kPositionName, "Field Rep"},
                        {COVQueryRecordSource::kSessionDateTime, "03/04/2025 10:11:12"},
                        {COVQueryRecordSource::kDocked, "Y"}};
    source.m_parent = "Account";
    locale.SetFunctionalCurrency("GBP");
    locale.SetFormat(OVFMT_LOCAL_CURRENCY, "USD");
    COVRecord& record = source.AddRecord({});
    record.m_nRowNumber = 4;
    source.m_primary[&record] = 1;
    COVRecord& other = source.AddRecord({});
    COVDate today;
    today.SetToToday();

    struct Case {
        const char* text;
        COVRecord* record;
        std::string want;
    };
    const Case cases[] = {
        {"BusCompName ()", &record, "Contact"},
        {"LoginId ()", &record, "U-7"},
        {"loginname ()", &record, "WMOSS"},
        {"LastName ()", &record, "Moss"},
        {"Language ()", &record, "ENU"},
        {"LOVLanguage ()", &record, "DEU"},
        {"PositionName ()", &record, "Field Rep"},
        {"SessionDateTime ()", &record, "03/04/2025 10:11:12"},
        {"IsDocked ()", &record, "Y"},
        {"FunctionalCurrency ()", &record, "GBP"},
        {"LocalCurrency ()", &record, "USD"},
        {"ParentBusCompName ()", &record, "Account"},
        {"IsPrimary ()", &record, "Y"},
        {"IsPrimary ()", &other, "N"},
        {"RowNumber ()", &record, "5"},
        {"Today ()", &record, today.GetString()},
        {"JulianDay (Today ()) = JulianDay (Now ())", &record, "Y"},
        // Known to the session only when it holds the value.
        {"JobTitle ()", &record, "error 27467"},
        // An unknown name parses and fails here.
        {"NoSuchValue ()", &record, "error 27378"},
        {"IIf([N] > 1, NoSuchValue (), 'x')", &record, "error 27378"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Eval(c.text, c.record), c.want);
    }
    EXPECT_EQ(MessageNumbers(query), std::vector<uint16_t>{OVMSG_QUERY_UNKNOWN_FUNC});
    EXPECT_EQ(FirstMessageText(query), "NoSuchValue is not a known function or value.");

    // Today against a date-time is the whole day, as the SQL text writes it.
    COVRecord& stamped = source.AddRecord({{"Ts", today.GetString() + " 10:30:00"}});
    const Case days[] = {
        {"[Ts] = Today ()", &stamped, "Y"},
        {"[Ts] <> Today ()", &stamped, "N"},
        {"[Ts] <= Today ()", &stamped, "Y"},
        {"[Ts] > Today ()", &stamped, "N"},
        {"[Ts] >= Today ()", &stamped, "Y"},
        {"[Ts] < Today ()", &stamped, "N"},
        {"[Ts] < Now () + 1", &stamped, "Y"},
        {"[Ts] = Today ()", &other, "null"},
    };
    for (const Case& c : days) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Eval(c.text, c.record), c.want);
    }

    // The same node follows the session.
    ASSERT_EQ(query.Parse("LoginName ()"), 0);
    EXPECT_EQ(EvalParsed(), "WMOSS");
    source.m_session[COVQueryRecordSource::kLoginName] = "RBELL";
    EXPECT_EQ(EvalParsed(), "RBELL");
}

TEST_F(EvalTest, WhatCannotBeComputedHereIsRefused) {
    // An empty query.
    COVDatum* value = nullptr;
    EXPECT_EQ(query.Evaluate(value, nullptr, nullptr, 0), OVMSG_QUERY_CANNOT_COMPUTE);
    EXPECT_EQ(value, nullptr);

    // Without a record source, a field not handed in and the values of the session.
    query.SetRecordSource(nullptr);
    query.SetLovSource(nullptr);
    for (const char* text : {"[A] = 'x'", "LoginId ()", "Count('Lines')", "LookupValue('T', 'c')",
                             "LOVOrder('T', 'c')", "EXISTS ([Line Name] = 'x')", "RowNumber ()"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Eval(text), "error 27467");
    }
    EXPECT_EQ(Eval("Mid('abcdef', 2, 3) + Today ()").substr(0, 3), "bcd");

    // A failure of the source is returned with its message.
    query.SetRecordSource(&source);
    source.m_failField = "B";
    EXPECT_EQ(Eval("[A] = 'x' OR [B] = 'y'"), "error 27366");
    EXPECT_EQ(FirstMessageText(query), "The field B is not a field of the business component Contact.");
    // A failure of a value type comes back with the value's message.
    EXPECT_EQ(Eval("'abc' AND [I] = 1"), "error 27477");
}

}  // namespace
