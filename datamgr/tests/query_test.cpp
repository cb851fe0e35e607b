// COVQuery beyond reading texts: per-field values added and taken back, the fields and links a
// tree names, the tables it needs, simple equality tests, caching and the parse lock.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/tests/test_locale.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/query_parser.h"
#include "datamgr/tests/query_test_util.h"

namespace {

TEST_F(QueryTest, AddSearchSpecAndsFieldValuesAndAFailureEmptiesAll) {
    ASSERT_EQ(AddValue("A", "abc*"), 0);
    ASSERT_EQ(AddValue("N", "> 5"), 0);
    EXPECT_EQ(QueryText(), "[A] LIKE \"abc*\" AND [N] > 5");
    EXPECT_EQ(Shape(query.GetRoot()), "(AND (LIKE [A] s:abc*) (> [N] n:5))");

    // "x =" ends in an operator with no value. The conditions on A and N accepted earlier go with
    // it, so the caller is not left with part of a query.
    EXPECT_EQ(AddValue("B", "x ="), OVMSG_QUERY_FIELD_SPEC_SYNTAX);
    EXPECT_EQ(query.IsEmpty(), 1);
    EXPECT_EQ(query.GetRoot(), nullptr);
    EXPECT_EQ(QueryText(), "");
    std::string name;
    COVQueryField* field = nullptr;
    int insideExistsOnly = 0;
    // The first argument 1 asks for the first field, and the result 0 says that the emptied query
    // has none.
    EXPECT_EQ(query.EnumSqlFields(1, name, field, insideExistsOnly), 0);
}

TEST_F(QueryTest, AddSearchSpecReadsTheExpressionFormInLocaleMode) {
    COVTestLocale locale;
    g_pLocale = &locale;
    // The comma groups digits here, so the value read is 1000.5, and the query text below writes
    // it without the comma.
    Field("N").m_strExprSpec = "> 1,000.5";
    ASSERT_EQ(query.AddSearchSpec(&Field("N")), 0);
    // The query-by-example form comes first when the field has both.
    Field("A").m_strQbeSpec = "x*";
    Field("A").m_strExprSpec = "'ignored'";
    ASSERT_EQ(query.AddSearchSpec(&Field("A")), 0);
    EXPECT_EQ(QueryText(), "[N] > 1000.5 AND [A] LIKE \"x*\"");

    // Without locale mode the same text is a syntax error.
    COVQuery plain;
    plain.SetFieldResolver(&fields);
    // g_pLocale is still set at this point, so a locale alone does not make the comma acceptable.
    // AddSearchSpec reads m_strExprSpec in locale mode, while this direct call reads the canonical
    // form.
    EXPECT_EQ(plain.ParseFieldExpr(&Field("N"), "> 1,000.5"), OVMSG_QUERY_FIELD_EXPR_SYNTAX);
    g_pLocale = nullptr;
}

TEST_F(QueryTest, GeneratesPerFieldValues) {
    struct Case {
        const char* text;
        uint16_t error;
        std::vector<std::pair<const char*, const char*>> values;  // field, the value it was handed
    };
    // The tree is split at its ANDs, and each part goes to the one field it tests. An OR is
    // accepted if both sides test the same field. A part that mixes fields, or has its field on
    // the right as in 1 = [A], makes the whole query unfit. Two parts on one field give it two
    // values, in the order of the text.
    const Case cases[] = {
        {"[A] = 1 AND [B] = 'x'", 0, {{"A", "[A] = \"1\""}, {"B", "[B] = \"x\""}}},
        {"[A] = 1 OR [A] = 2", 0, {{"A", "[A] = \"1\" OR [A] = \"2\""}}},
        {"[A] IS NULL AND NOT [B] LIKE 'x*'", 0, {{"A", "[A] IS NULL"}, {"B", "NOT ([B] LIKE \"x*\")"}}},
        {"[N] > 1 AND [N] < 5", 0, {{"N", "[N] > 1"}, {"N", "[N] < 5"}}},
        {"[A] = 1 OR [B] = 2", OVMSG_QUERY_NOT_QBE, {}},
        {"1 = [A]", OVMSG_QUERY_NOT_QBE, {}},
        {"[A] = 1 AND ([A] = 2 OR [B] = 3)", OVMSG_QUERY_NOT_QBE, {}},
        {"NOT 5", OVMSG_QUERY_UNKNOWN_FIELD, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new table for each case, so that m_astrQbe starts empty and holds nothing from the
        // case before.
        COVQueryFieldTable table("Contact");
        for (const char* name : {"A", "B"}) table.Add(name, DTYPE_TEXT);
        table.Add("N", DTYPE_NUMBER);
        COVQuery q;
        q.SetFieldResolver(&table);
        ASSERT_EQ(q.Parse(c.text), 0);
        // CanBeQBE judges the form alone: for NOT 5 it says 1, and GenerateQBE then fails because
        // there is no field to hand the value to.
        EXPECT_EQ(q.CanBeQBE(), c.error == OVMSG_QUERY_NOT_QBE ? 0 : 1);
        EXPECT_EQ(q.GenerateQBE(0), c.error);
        std::vector<std::pair<std::string, std::string>> got;
        // Values are gathered field by field, not in the order of the text, so the expected lists
        // must name A before B before N. For the failing cases the list must be empty, even where
        // the first part alone, such as [A] = 1, would have fitted.
        for (const char* name : {"A", "B", "N"})
            for (const auto& value : static_cast<COVQueryPlainField*>(table.FindField(name))->m_astrQbe)
                got.emplace_back(name, value);
        // Copies the expected pairs into strings, so that the comparison goes by content and not
        // by pointer.
        std::vector<std::pair<std::string, std::string>> want(c.values.begin(), c.values.end());
        EXPECT_EQ(got, want);
    }
}

TEST_F(QueryTest, PerFieldValuesOfTheExpressionFormUseTheDisplayFormat) {
    COVTestLocale locale;
    locale.SetFormat(OVFMT_DATE, "DD.MM.YYYY");
    g_pLocale = &locale;
    // The field's own format wins over the date format of the locale: 01/02/1998, month first, is
    // handed out as 1998-01-02 and not as 02.01.1998.
    Field("Dt").m_strFormat = "YYYY-MM-DD";
    ASSERT_EQ(query.Parse("[N] > 1000.5 AND [I] = 7 AND [Dt] = '01/02/1998' AND [Ts] < '01/02/1998 13:00:00'"), 0);
    // The argument 1 asks for the expression form, which groups digits (1000.5 becomes 1,000.5)
    // and turns 13:00:00 into 1:00:00 PM. The test above passes 0 for the canonical form.
    ASSERT_EQ(query.GenerateQBE(1), 0);
    EXPECT_EQ(Field("N").m_astrQbe, CStringArray{"[N] > 1,000.5"});
    EXPECT_EQ(Field("I").m_astrQbe, CStringArray{"[I] = 7"});
    EXPECT_EQ(Field("Dt").m_astrQbe, CStringArray{"[Dt] = \"1998-01-02\""});
    EXPECT_EQ(Field("Ts").m_astrQbe, CStringArray{"[Ts] < \"01/02/1998 1:00:00 PM\""});
    // The query's own text stays canonical.
    query.Invalidate();
    // The text was invalidated just before, so it is written anew here and would show a display
    // format left switched on by GenerateQBE.
    EXPECT_EQ(QueryText(), "[N] > 1000.5 AND [I] = 7 AND [Dt] = \"01/02/1998\" AND [Ts] < \"01/02/1998 13:00:00\"");
    g_pLocale = nullptr;
}

TEST_F(QueryTest, EnumeratesFieldsAndActivatesThem) {
    ASSERT_EQ(query.Parse("[A] = 1 AND EXISTS ([B] = 2 AND [D] = 3) AND [D] = 4"), 0);
    std::vector<std::pair<std::string, int>> seen;
    std::string name;
    COVQueryField* field = nullptr;
    int insideExistsOnly = 0;
    // The query keeps the position between calls: 1 starts over, 0 goes on, and a result of 0 ends
    // the loop before name and field are used.
    for (int more = query.EnumSqlFields(1, name, field, insideExistsOnly); more;
         more = query.EnumSqlFields(0, name, field, insideExistsOnly)) {
        EXPECT_EQ(field, fields.FindField(name));
        seen.emplace_back(name, insideExistsOnly);
    }
    // D stands both inside and outside EXISTS, so it is listed once with 0. B occurs inside alone
    // and gets 1.
    const std::vector<std::pair<std::string, int>> want = {{"A", 0}, {"B", 1}, {"D", 0}};
    EXPECT_EQ(seen, want);

    ASSERT_EQ(query.ActivateFields(), 0);
    // Activation hands the resolver the same fields, flags and order as the enumeration.
    EXPECT_EQ(fields.m_activated, want);

    fields.m_activated.clear();
    fields.m_failActivation["B"] = OVMSG_QUERY_UNKNOWN_FIELD;
    EXPECT_EQ(query.ActivateFields(), OVMSG_QUERY_UNKNOWN_FIELD);
    EXPECT_EQ(query.GetErrorCode(), OVMSG_QUERY_UNKNOWN_FIELD);
    // Activation stops at the first failure: A was activated before it, and D, which comes after
    // B, is not reached.
    EXPECT_EQ(fields.m_activated, (std::vector<std::pair<std::string, int>>{{"A", 0}}));
}

TEST_F(QueryTest, CollectsTheLinksFunctionsAggregateOver) {
    Field("N").m_strMvLink = "Orders";
    // Count names its link directly as a text, while Sum and Max reach theirs through m_strMvLink
    // of the field. Both lead to Orders, which is listed once.
    ASSERT_EQ(query.Parse("Count ('Addresses') > 0 AND Sum ([N]) > 1 AND Max ([N]) < 9"), 0);
    std::vector<std::string> links;
    std::string name;
    for (int more = query.EnumMvgNames(1, name); more; more = query.EnumMvgNames(0, name)) links.push_back(name);
    EXPECT_EQ(links, (std::vector<std::string>{"Addresses", "Orders"}));

    // Without a resolver the field is not looked up.
    COVQuery q;
    // The rename map makes X a known name, so the text parses without a resolver, but there is no
    // field object to ask for a link.
    const std::map<std::string, std::string> renames = {{"X", "X"}};
    q.SetRenameMap(&renames);
    ASSERT_EQ(q.Parse("Sum ([X]) > 1"), 0);
    EXPECT_EQ(q.EnumMvgNames(1, name), 0);
    // With one, a field only the rename map knows is not a field of the component.
    q.SetFieldResolver(&fields);
    EXPECT_EQ(q.Parse("Sum ([X]) > 1"), OVMSG_QUERY_NOT_BC_FIELD);
}

TEST_F(QueryTest, TellsWhichTablesEveryMatchingRowNeeds) {
    COVQueryFieldTable table("Contact");
    table.Add("Base", DTYPE_TEXT).m_strTable = "OV_CONTACT";
    table.Add("Joined", DTYPE_TEXT).m_strTable = "OV_ADDRESS";
    // Later entries keep the address of this one while more fields are added, so the table must
    // not move its fields as it grows.
    auto& surrogate = table.Add("Shown", DTYPE_TEXT);
    surrogate.m_strTable = "OV_ADDRESS";
    table.Add("Via", DTYPE_TEXT).m_pSurrogate = &surrogate;
    auto& translated = table.Add("Translated", DTYPE_TEXT);
    translated.m_strTable = "OV_CONTACT";
    translated.m_pTransJoin = &table.Add("TransJoin", DTYPE_TEXT);
    static_cast<COVQueryPlainField*>(table.FindField("TransJoin"))->m_strTable = "OV_LANGUAGE";
    auto& multi = table.Add("Multi", DTYPE_TEXT);
    multi.m_strMvLink = "Addresses";
    multi.m_strMvLinkSourceTable = "OV_CONTACT";

    struct Case {
        const char* text;
        const char* table;
        int want;
    };
    // A plain comparison gives 2 for its table, and an AND with a part on another table lowers
    // that to 1. An OR gives 0 as soon as one side can match without the table. IS NULL gives 0
    // because a row with no joined record matches it too. IIf counts its condition, or both
    // results together, but not one result alone. EXISTS answers for the source table of the link,
    // not for the field's other tables.
    const Case cases[] = {
        {"[Base] = 1", "OV_CONTACT", 2},
        {"[Joined] = 1", "OV_CONTACT", 0},
        {"[Via] = 1", "OV_ADDRESS", 2},
        {"[Translated] = 1", "OV_LANGUAGE", 2},
        {"[Base] = 1 AND [Joined] = 1", "OV_ADDRESS", 1},
        {"[Base] = 1 AND [Joined] = 1", "OV_CONTACT", 1},
        {"[Base] = 1 OR [Joined] = 1", "OV_ADDRESS", 0},
        {"[Joined] = 1 OR [Joined] = 2", "OV_ADDRESS", 2},
        {"([Joined] = 1 AND [Base] = 1) OR ([Joined] = 2 AND [Base] = 1)", "OV_ADDRESS", 1},
        {"NOT [Joined] = 1", "OV_ADDRESS", 2},
        {"[Joined] IS NULL", "OV_ADDRESS", 0},
        {"[Joined] IS NOT NULL", "OV_ADDRESS", 3},
        {"EXISTS ([Multi] = 1)", "OV_CONTACT", 3},
        {"EXISTS ([Multi] = 1)", "OV_ADDRESS", 0},
        // A null replacement needs the table when both its value and its replacement do.
        {"IfNull ([Joined], [Joined]) = 'y'", "OV_ADDRESS", 2},
        {"IfNull ([Joined], 'x') = 'y'", "OV_ADDRESS", 0},
        {"IfNull ([Base], [Joined]) = 'y'", "OV_ADDRESS", 0},
        {"Format ([Joined]) = 'y'", "OV_ADDRESS", 2},
        {"IIf ([Joined] = 1, [Base], [Joined]) = 1", "OV_ADDRESS", 2},
        {"IIf ([Base] = 1, [Base], [Joined]) = 1", "OV_ADDRESS", 0},
        {"IIf (1 = 1, [Joined], [Joined]) = 1", "OV_ADDRESS", 2},
        {"Len ([Joined]) = 1", "OV_ADDRESS", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.table);
        COVQuery q;
        q.SetFieldResolver(&table);
        ASSERT_EQ(q.Parse(c.text), 0);
        EXPECT_EQ(q.GetRoot()->UsesTable(c.table), c.want);
        // The query reduces the graded answer of its root to yes or no, so 1, 2 and 3 all become
        // 1.
        EXPECT_EQ(q.UsesTable(c.table), c.want ? 1 : 0);
    }
}

TEST_F(QueryTest, ListsTheFieldsTestedForEqualityUnderAnd) {
    auto& surrogate = fields.Add("Shown", DTYPE_TEXT);
    fields.Add("Via", DTYPE_TEXT).m_pSurrogate = &surrogate;
    fields.Add("Multi", DTYPE_TEXT).m_strMvLink = "Addresses";
    auto& denorm = fields.Add("Copy", DTYPE_TEXT);
    fields.Add("Denorm", DTYPE_TEXT).m_pDenorm = &denorm;
    auto& join = fields.Add("TransJoin", DTYPE_TEXT);
    fields.Add("Translated", DTYPE_TEXT).m_pTransJoin = &join;
    // The first five conditions fit the pattern of a field equal to a constant, and Multi drops
    // out because it has a link. The rest fail on the operator, the OR, the constant on the left,
    // or a field on both sides.
    ASSERT_EQ(query.Parse("[A] = 1 AND [Via] = 2 AND [Multi] = 3 AND [Denorm] = 4 AND [Translated] = 5 AND "
                          "[B] > 1 AND ([D] = 1 OR [D] = 2) AND 1 = [N] AND [I] = [N]"),
              0);
    // The old entry shows that the call replaces the list instead of adding to it.
    CStringArray names = {"stale"};
    ASSERT_EQ(query.GetSimpleSearchFields(names), 0);
    // Via, Denorm and Translated are reported under the fields they point to: Shown, Copy and
    // TransJoin.
    EXPECT_EQ(names, (CStringArray{"A", "Shown", "Copy", "TransJoin"}));
}

TEST_F(QueryTest, NotesNamedValuesThatDependOnThePosition) {
    struct Case {
        const char* text;
        int want;
    };
    // The mark is found at any depth tried here: directly in a comparison, under OR, and inside an
    // argument of IfNull.
    const Case cases[] = {
        {"[A] = PositionName ()", 1},
        {"[A] = PositionId ()", 1},
        {"[A] = Language () OR [A] = 1", 1},
        {"IfNull ([A], FunctionalCurrency ()) = 'x'", 1},
        {"[A] = BusCompName ()", 0},
        {"[A] = 1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same query object is parsed again for each case, so the 0 expected for BusCompName
        // also shows that a parse clears the mark of the one before.
        ASSERT_EQ(query.Parse(c.text), 0);
        EXPECT_EQ(query.IsPositionDependent(), c.want);
    }
    query.Empty();
    EXPECT_EQ(query.IsPositionDependent(), 0);
}

TEST_F(QueryTest, KeepsTheQueryTextUntilInvalidated) {
    COVTestLocale locale;
    g_pLocale = &locale;
    ASSERT_EQ(query.Parse("[N] = 1234.5"), 0);
    EXPECT_EQ(QueryText(), "[N] = 1234.5");
    // Changing the format does not drop the text already built, so a caller that wants the new
    // format must call Invalidate as well.
    query.SetQueryTextFormatRequired(1);
    EXPECT_EQ(QueryText(), "[N] = 1234.5");
    query.Invalidate();
    EXPECT_EQ(QueryText(), "[N] = 1,234.5");
    g_pLocale = nullptr;
}

TEST_F(QueryTest, LimitsTheDepthOfTrees) {
    // Builds a sum of the given number of ones, so 3 gives "1 + 1 + 1". Each further term makes
    // the tree one level deeper.
    auto chain = [](int terms) {
        std::string text = "1";
        for (int i = 1; i < terms; ++i) text += " + 1";
        return text;
    };
    ASSERT_EQ(query.Parse(chain(kQueryTreeDepthLimit)), 0);
    // Writing the text has to manage the full depth too, not just the parse.
    EXPECT_EQ(QueryText(), chain(kQueryTreeDepthLimit));
    // One term more is refused with the ordinary syntax message, and the tree parsed before it is
    // gone as well.
    EXPECT_EQ(query.Parse(chain(kQueryTreeDepthLimit + 1)), OVMSG_QUERY_SYNTAX);
    EXPECT_EQ(query.IsEmpty(), 1);
}

TEST_F(QueryTest, ParsesInSeveralThreadsAtOnce) {
    // Each thread parses its own texts; every result must be its own.
    std::vector<std::thread> threads;
    // One counter per thread. Each thread writes to its own element and the vector keeps its size,
    // so no lock is needed.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs. The
        // field table is reached through this and shared by the four threads.
        threads.emplace_back([this, t, &wrong] {
            const std::string value = std::to_string(t);
            for (int i = 0; i < 200; ++i) {
                COVQuery q;
                q.SetFieldResolver(&fields);
                std::string text;
                // A failed parse or a failed write counts as wrong without looking at the text.
                // Thread 2 in round 17 must get back exactly "[N] = 2 + 17", so a mix-up with
                // another thread would show.
                if (q.Parse("[N] = " + value + " + " + std::to_string(i)) || q.GetQueryText(text) ||
                    text != "[N] = " + value + " + " + std::to_string(i))
                    ++wrong[t];
            }
        });
    }
    // The counters may be read once the threads have ended, and destroying a thread that was not
    // joined would terminate the program.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
