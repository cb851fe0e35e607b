// The WHERE texts of search specifications under every SQL style, compared with the golden files
// of datamgr/tests/golden/where/: one file per case of one table. Then the limits the text keeps
// whatever the configuration says, and values put through the search-literal helper.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/bool_value.h"
#include "common/date_value.h"
#include "common/string_utils.h"
#include "common/string_value.h"
#include "common/tests/test_messages.h"
#include "datamgr/model/data_source.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/query_eval.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_style.h"
#include "datamgr/tests/sql_obj_test_util.h"

namespace {

using sqlobjtest::SqlObjPtr;
using sqlobjtest::SqlObjTest;

constexpr int kStyles[] = {0, 1, 2, 3, 4, 5};

struct WhereCase {
    const char* name;
    const char* about;
    const char* search;
};

const WhereCase kWhereCases[] = {
    {"insensitive_equal",
     "A case-insensitive = with factor 2: the LIKE prefixes ab%, Ab%, aB%, AB% in that order, then\n"
     "the upper-case comparison.",
     "[Name] ~= \"ab\""},
    {"insensitive_like_short",
     "A case-insensitive LIKE a*: both characters are the prefix, so two patterns a%% and A%% and no\n"
     "upper-case comparison.",
     "[Name] ~LIKE \"a*\""},
    {"insensitive_like_long", "A case-insensitive LIKE abc*: four prefixes and the upper-case LIKE abc%.",
     "[Name] ~LIKE \"abc*\""},
    {"insensitive_digits", "A prefix without letters gives one LIKE line.", "[Name] ~= \"12x\""},
    {"insensitive_like_exact",
     "A case-insensitive LIKE ab, no wildcard at its end: the prefixes ab%, Ab%, aB%, AB% take longer\n"
     "texts too, so the upper-case LIKE follows.",
     "[Name] ~LIKE \"ab\""},
    {"insensitive_long_text",
     "A case-insensitive = written as LIKE on a long text (style 2): the star of the value is a\n"
     "character, in the prefixes and in the upper-case comparison.",
     "[Description] ~= \"a*\""},
    {"percent_pattern",
     "The pattern 50%*: a literal 50[%]% in styles 2 and 5; elsewhere 5, 0, a backslash, % and %, bound,\n"
     "with the ESCAPE clause.",
     "[Name] LIKE \"50%*\""},
    {"escaped_character",
     "In a pattern a backslash before any other character than *, ? or a backslash stands for that\n"
     "character alone, as memory matches it: a\\b\\%* is ab, a literal % and any text.",
     "[Name] LIKE \"a\\b\\%*\""},
    {"date_on_datetime", "A date compared with a date-time field: the range of the whole day.",
     "[Placed] = \"01/02/2020\""},
    {"date_not_on_datetime", "<> a date on a date-time field: below the start or above the end of the day.",
     "[Placed] <> \"01/02/2020\""},
    {"date_after_datetime", "> a date compares with the end of the day, >= with its start.",
     "[Placed] > \"01/02/2020\" AND [Placed] >= \"03/04/2021\""},
    {"empty_text", "= an empty text is IS NULL, <> an empty text IS NOT NULL, with no value.",
     "[Name] = \"\" AND [Description] <> \"\""},
    {"and_conditional", "An AND of a comparison and the conditional function writes only the comparison.",
     "[Amount] > 10 AND IIf([Amount] > 100, \"Y\", \"N\") = \"Y\""},
    {"long_text_like", "= on a text longer than 255 characters is LIKE in style 2 (limit 8000 in style 5).",
     "[Description] = \"abc\""},
    {"calculated_field", "A calculated field writes its expression in place of a column.", "[Double Amount] > 100"},
    {"operand_parentheses",
     "An operand that is itself arithmetic keeps its parentheses on the right of an operator, and a\n"
     "calculated field's expression is in parentheses as an operand of one.",
     "[Amount] - ([Amount] + 1) < 2 AND [Amount] / ([Amount] / 4) > 3 AND [Amount Plus] * 2 > 10"},
    {"date_offset",
     "Days taken from a date-time: DATEADD in styles 2 and 5, seconds units in style 4, plain\n"
     "arithmetic elsewhere.",
     "[Placed] - 1 < \"01/02/2020 10:00:00\""},
    {"text_join", "Two texts joined: + in styles 2 and 5, || elsewhere.", "[Name] + \"x\" = \"abx\""},
    {"null_replacement", "The null-replacement function in each style's form.",
     "IfNull([Name], \"none\") = \"none\""},
};

// Conditions on multi-value fields, written as sub-queries of the "Sub Account" component.
const WhereCase kSubQueryCases[] = {
    {"subquery_one_level", "A condition on the contacts of an account: the account's id IN the contacts' account ids.",
     "EXISTS ([Contact Last Name] = \"Smith\")"},
    {"subquery_two_levels",
     "A condition on the phone numbers of an account's contacts: an IN sub-query inside another,\n"
     "the outer one's tables aliased SQ1_, the inner one's SQ2_.",
     "EXISTS ([Contact Phone] LIKE \"555*\")"},
};

class WhereTest : public SqlObjTest {
protected:
    // The WHERE text of the search specification in the current style, with its bind variables.
    std::string WhereOf(const std::string& search, int factor = 2, const std::string& component = "Search Order") {
        SqlObjPtr obj = NewObj(component);
        EXPECT_TRUE(obj);
        if (!obj) return {};
        obj->GetDataSource()->m_insensitivityFactor = factor;
        EXPECT_EQ(obj->SetSearchSpec(search), 0) << FirstMessageText(*obj);
        EXPECT_EQ(obj->Execute(1, 0, 0), 0) << FirstMessageText(*obj);
        std::string text;
        BindVarsPtr binds = std::make_unique<COVBindVarArray>();
        obj->m_query.Invalidate();
        EXPECT_EQ(obj->m_query.GetPhysText(text, binds, 0), 0) << FirstMessageText(obj->m_query);
        return sqlobjtest::Rendered(text, binds.get());
    }
};

TEST_F(WhereTest, WhereTextsMatchTheGoldenFiles) {
    for (const WhereCase& c : kWhereCases) {
        SCOPED_TRACE(c.name);
        std::map<int, std::string> sections;
        for (int style : kStyles) {
            SCOPED_TRACE(style);
            Script().SetSqlStyle(static_cast<uint16_t>(style));
            sections[style] = WhereOf(c.search);
        }
        sqlobjtest::ExpectGolden(std::string("where/") + c.name, std::string(c.search) + "\n" + c.about, sections);
    }
}

TEST_F(WhereTest, MultiValueConditionsAreSubQueries) {
    for (const WhereCase& c : kSubQueryCases) {
        SCOPED_TRACE(c.name);
        std::map<int, std::string> sections;
        for (int style : kStyles) {
            SCOPED_TRACE(style);
            Script().SetSqlStyle(static_cast<uint16_t>(style));
            sections[style] = WhereOf(c.search, 2, "Sub Account");
        }
        sqlobjtest::ExpectGolden(std::string("where/") + c.name, std::string(c.search) + "\n" + c.about, sections);
    }
    // Outside EXISTS a multi-value field without a surrogate cannot be written.
    SqlObjPtr obj = NewObj("Sub Account");
    ASSERT_EQ(obj->SetSearchSpec("[Contact Last Name] = \"Smith\""), 0);
    EXPECT_EQ(obj->Execute(1, 0, 0), 27432);
    COVSqlField* name = nullptr;
    ASSERT_EQ(obj->GetSqlField("Name", name), 0);
    std::string out;
    BindVarsPtr binds = std::make_unique<COVBindVarArray>();
    EXPECT_EQ(obj->GetMvgSubQuery("Name", binds, nullptr, out), 27500);
    EXPECT_EQ(FirstMessageText(*obj), "The field Name has one value only, so there is no sub-query over its values.");
    // A link whose destination field the destination component lacks cannot be followed.
    COVLinkDef* link = nullptr;
    ASSERT_EQ(COVDataMgrState::GetState()->GetDefStore()->GetLinkDef("Sub Account/Sub Contact", link), 0);
    const std::string destField = link->m_destField;
    link->m_destField = "Nowhere";
    SqlObjPtr broken = NewObj("Sub Account");
    ASSERT_EQ(broken->SetSearchSpec("EXISTS ([Contact Last Name] = \"Smith\")"), 0);
    EXPECT_EQ(broken->Execute(1, 0, 0), 27417);
    EXPECT_EQ(FirstMessageText(*broken), "The link Sub Account/Sub Contact names the field Nowhere, which is not a field of Sub Contact.");
    link->m_destField = destField;
}

TEST_F(WhereTest, AnOrWithTheConditionalLeavesEveryRowToTheFilter) {
    for (int style : kStyles) {
        Script().SetSqlStyle(static_cast<uint16_t>(style));
        EXPECT_EQ(WhereOf("[Amount] > 10 OR IIf([Amount] > 100, \"Y\", \"N\") = \"Y\""), "\n") << style;
        SqlObjPtr obj = NewObj("Search Order");
        ASSERT_EQ(obj->SetSearchSpec("[Amount] > 10 OR IIf([Amount] > 100, \"Y\", \"N\") = \"Y\""), 0);
        ASSERT_EQ(obj->Execute(1, 0, 0), 0) << FirstMessageText(*obj);
        EXPECT_TRUE(obj->m_query.IsSearchEvalNeeded());
        EXPECT_EQ(obj->GetSqlText().find("AMOUNT >"), std::string::npos) << obj->GetSqlText();
    }
}

// A constant on the left of a comparison is written as the field on its right reads values (a
// date in the column's form, a number canonically), as the mirrored comparison writes it.
TEST_F(WhereTest, AConstantOnTheLeftIsWrittenAsTheMirroredComparison) {
    const std::pair<const char*, const char*> cases[] = {
        {"\"01/02/2020\" = [Ordered]", "[Ordered] = \"01/02/2020\""},
        {"\"01/02/2020\" < [Ordered]", "[Ordered] > \"01/02/2020\""},
        {"\"01/02/2020\" >= [Ordered]", "[Ordered] <= \"01/02/2020\""},
        {"10 <> [Amount] AND 2 > [Double Amount]", "[Amount] <> 10 AND [Double Amount] < 2"},
    };
    for (int style : kStyles) {
        Script().SetSqlStyle(static_cast<uint16_t>(style));
        for (const auto& [left, mirrored] : cases) EXPECT_EQ(WhereOf(left), WhereOf(mirrored)) << style << ": " << left;
    }
}

// What only memory can evaluate is left out of the SQL text: an AND keeps its other side, every
// other node over a marked part writes nothing.
TEST_F(WhereTest, MarkedPartsAreLeftToTheRowFilter) {
    Script().SetSqlStyle(0);
    const std::string iif = "IIf([Amount] > 100, \"Y\", \"N\") = \"Y\"";
    struct Case { std::string search; const char* where; bool filtered; };
    const Case cases[] = {
        {"[Amount] > 1 AND " + iif, "T2.AMOUNT > :1", true},
        {iif + " AND [Amount] > 1", "T2.AMOUNT > :1", true},
        {"NOT ([Amount] > 1 AND " + iif + ")", "", true},
        {"[Amount] > 1 AND ([Name] = \"a\" OR " + iif + ")", "T2.AMOUNT > :1", true},
        {"[Amount] > 1 AND " + iif + " AND [Name] = \"a\"", "T2.AMOUNT > :1 AND T2.NAME = :2", true},
        {"IfNull([Name], IIf([Amount] > 1, \"a\", \"b\")) = \"a\"", "", true},
        {"IfNull([Name], \"b\") = \"a\"", "{fn IfNull (T2.NAME, :1)} = :2", false},
        {"[Double Amount] > 1 AND [Name] IS NULL", "T2.AMOUNT * :1 > :2 AND T2.NAME IS NULL", false},
        // Values of the fetched row: its number and whether it is its group's primary.
        {"[Amount] > 1 AND RowNumber () > 2", "T2.AMOUNT > :1", true},
        {"RowNumber () <= 2 OR [Amount] > 1", "", true},
        {"IsPrimary () AND [Name] = \"a\"", "T2.NAME = :1", true},
        {"NOT IsPrimary ()", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        const std::string where = WhereOf(c.search);
        EXPECT_EQ(where.substr(0, where.find('\n')), c.where);
        SqlObjPtr obj = NewObj("Search Order");
        ASSERT_EQ(obj->SetSearchSpec(c.search), 0);
        ASSERT_EQ(obj->Execute(1, 0, 0), 0) << FirstMessageText(*obj);
        EXPECT_EQ(obj->m_query.IsSearchEvalNeeded() != 0, c.filtered);
    }
}

// A component without a base table marks nothing for memory: a function that SQL cannot write
// is then refused, naming the function.
TEST_F(WhereTest, WithoutABaseTableAFunctionSqlCannotWriteIsRefused) {
    SqlObjPtr obj = NewObj("Search Order");
    ASSERT_EQ(obj->SetSearchSpec("[Amount] > 1 AND IIf([Amount] > 100, \"Y\", \"N\") = \"Y\""), 0);
    COVSqlBCDef& def = Def("Search Order");
    const std::string table = def.m_tableName;
    def.m_tableName.clear();
    std::string text;
    BindVarsPtr binds = std::make_unique<COVBindVarArray>();
    obj->m_query.Invalidate();
    EXPECT_EQ(obj->m_query.GetPhysText(text, binds, 0), 27376);
    EXPECT_FALSE(obj->m_query.IsSearchEvalNeeded());
    def.m_tableName = table;
    obj->m_query.Invalidate();
    EXPECT_EQ(obj->m_query.GetPhysText(text, binds, 0), 0) << FirstMessageText(obj->m_query);
    EXPECT_TRUE(obj->m_query.IsSearchEvalNeeded());
}

TEST_F(WhereTest, TheCaseExpansionIsCappedWhateverTheConfigurationSays) {
    Script().SetSqlStyle(3);
    struct Case { int factor; size_t patterns; };
    // 2^n prefixes for n letters, n at most 4.
    for (const Case& c : {Case{1, 2}, Case{3, 8}, Case{4, 16}, Case{9, 16}, Case{1000, 16}}) {
        const std::string where = WhereOf("[Name] ~= \"abcdefgh\"", c.factor);
        size_t likes = 0;
        for (size_t at = where.find(" LIKE "); at != std::string::npos; at = where.find(" LIKE ", at + 1)) ++likes;
        EXPECT_EQ(likes, c.patterns) << c.factor << ": " << where;
        EXPECT_NE(where.find("UPPER(T2.NAME) = UPPER("), std::string::npos) << where;
    }
    // Factor 0 switches the expansion off: the upper-case comparison alone.
    EXPECT_EQ(WhereOf("[Name] ~= \"ab\"", 0).find(" LIKE "), std::string::npos);
}

TEST_F(WhereTest, TheCaseVariantsCountUpFromAllLowerToAllUpper) {
    std::string prefix = "a1b";
    std::vector<std::string> seen{prefix};
    while (COVBinOpNode::NextCaseVariant(prefix)) seen.push_back(prefix);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1b", "A1b", "a1B", "A1B"}));
    std::string digits = "12";
    EXPECT_EQ(COVBinOpNode::NextCaseVariant(digits), 0);
    EXPECT_EQ(digits, "12");
}

TEST_F(WhereTest, TheNamedValueTodayIsTheDatabasesWordInStyle1AndABoundDateElsewhere) {
    Script().SetSqlStyle(1);
    EXPECT_EQ(WhereOf("[Ordered] = Today ()"), "T1.ORDER_DT = TODAY ()\n");
    Script().SetSqlStyle(3);
    const std::string where = WhereOf("[Ordered] = Today ()");
    EXPECT_EQ(where.find("TODAY"), std::string::npos) << where;
    EXPECT_NE(where.find("-- bind"), std::string::npos) << where;
}

// Today against a date-time field is the range of the day, computed before the statement, in
// every style.
TEST_F(WhereTest, TodayAgainstADateTimeIsTheWholeDay) {
    COVDate today;
    today.SetToToday();
    const std::string day = today.GetString();
    Script().SetSqlStyle(1);
    EXPECT_EQ(WhereOf("[Placed] = Today ()"), "(T1.PLACED_TS >= :1 AND T1.PLACED_TS <= :2)\n-- bind :1 [" + day +
                                                 " 00:00:00]\n-- bind :2 [" + day + " 23:59:59]\n");
    Script().SetSqlStyle(0);
    EXPECT_EQ(WhereOf("[Placed] > Today ()"), "T2.PLACED_TS > :1\n-- bind :1 [" + day + " 23:59:59]\n");
}

// Named values of the session in a search that has no record source of its own: the SQL
// object's session gives them and they are bound, quotes and wildcards included; a name nobody
// knows fails only when the statement is written; what belongs to a row is left to the row filter.
TEST_F(WhereTest, NamedValuesOfTheSessionAreComputedAndBound) {
    COVSqlObj::SetSessionValueReader([](COVModelPhysDef*, int which, std::string& text) {
        const std::map<int, std::string> values = {{COVQueryRecordSource::kLoginId, "1-'O\"*_%"},
                                                   {COVQueryRecordSource::kPositionId, "1-POS"}};
        auto it = values.find(which);
        if (it == values.end()) return 0;
        text = it->second;
        return 1;
    });
    for (int style : {0, 2, 3}) {
        SCOPED_TRACE(style);
        Script().SetSqlStyle(static_cast<uint16_t>(style));
        EXPECT_EQ(WhereOf("[Name] = LoginId ()"), "T2.NAME = :1\n-- bind :1 [1-'O\"*_%]\n");
        // Where = on a long text is written as LIKE, the value is a pattern matching only itself.
        EXPECT_EQ(WhereOf("[Name] = PositionId () OR [Description] = LoginId ()"),
                  style == 2 ? "T2.NAME = :1 OR T2.DESCR LIKE '1-''O\"*[_][%]'\n-- bind :1 [1-POS]\n"
                             : "T2.NAME = :1 OR T2.DESCR = :2\n-- bind :1 [1-POS]\n-- bind :2 [1-'O\"*_%]\n");
        // As the pattern of a LIKE the value's wildcards are the language's, as in memory.
        EXPECT_EQ(WhereOf("[Name] LIKE LoginId ()"),
                  style == 2 ? "T2.NAME LIKE '1-''O\"%[_][%]'\n"
                             : "T2.NAME LIKE :1 ESCAPE '\\'\n-- bind :1 [1-'O\"%\\_\\%]\n");
    }
    Script().SetSqlStyle(0);
    struct Case { const char* search; uint16_t status; };
    const Case cases[] = {
        {"[Name] = NoSuchValue ()", 27378},
        {"[Amount] = RowNumber ()", 0},
        {"[Name] = \"a\" AND IsPrimary ()", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        SqlObjPtr obj = NewObj("Search Order");
        ASSERT_EQ(obj->SetSearchSpec(c.search), 0) << FirstMessageText(*obj);
        EXPECT_EQ(obj->Execute(1, 0, 0), c.status);
    }
    COVSqlObj::SetSessionValueReader(nullptr);
}

// The session's values in a search: its date-time, the repository's name, its row id read
// once by that name (matched as a value) from the repository component, and the docked flag. A
// name without a row fails the statement and is looked up again the next time.
TEST_F(WhereTest, TheRepositoryAndTheDockedFlagComeFromTheSession) {
    Script().SetSqlStyle(3);
    m_session->Model().SetMainRepositoryName("Main 'Line' *");
    EXPECT_EQ(WhereOf("[Name] = RepositoryName ()"), "T2.NAME = :1\n-- bind :1 [Main 'Line' *]\n");
    EXPECT_EQ(WhereOf("[Name] = IsDocked ()"), "T2.NAME = :1\n-- bind :1 [N]\n");
    // The session's date-time is the session's, null until the application sets it.
    EXPECT_EQ(WhereOf("[Placed] < SessionDateTime ()"), "T2.PLACED_TS < NULL\n");
    m_session->Model().SetSessionDateTime("03/04/2025 10:11:12");
    EXPECT_EQ(WhereOf("[Placed] < SessionDateTime ()"),
              "T2.PLACED_TS < TO_DATE(:1,'MM/DD/YYYY HH24:MI:SS')\n-- bind :1 [03/04/2025 10:11:12]\n");

    Script().TakeCalls();
    SqlObjPtr unknown = NewObj("Search Order");
    ASSERT_EQ(unknown->SetSearchSpec("[Name] = RepositoryId ()"), 0);
    EXPECT_EQ(unknown->Execute(1, 0, 0), 27496);
    EXPECT_EQ(FirstMessageText(*unknown), "No repository is named Main 'Line' *, so its row id cannot be read.");
    std::string lookup;
    for (const std::string& call : Script().TakeCalls())
        if (call.rfind("prepare ", 0) == 0 && call.find("O_REPOSITORY") != std::string::npos) lookup = call.substr(8);
    ASSERT_NE(lookup.find("NAME = :1"), std::string::npos) << lookup;
    Script().AddRows(lookup, {"Main 'Line' *"}, {{"R-9", "0", "U", "U", "", "", "0", "Main 'Line' *"}});
    EXPECT_EQ(WhereOf("[Name] = RepositoryId ()"), "T2.NAME = :1\n-- bind :1 [R-9]\n");
    EXPECT_EQ(WhereOf("[Name] = RepositoryId ()"), "T2.NAME = :1\n-- bind :1 [R-9]\n");
    int lookups = 0;
    for (const std::string& call : Script().TakeCalls())
        if (call.rfind("execute ", 0) == 0 && call.find("O_REPOSITORY") != std::string::npos) ++lookups;
    EXPECT_EQ(lookups, 1);
}

// A value made a search literal by the one helper compares equal to itself, as a bind variable
// holding exactly the value, whatever quotes, brackets, wildcards and backslashes it carries.
TEST_F(WhereTest, SearchLiteralsCarryTheirValueUnchanged) {
    const char* values[] = {"O\"Brien", "it's", "a]b", "50*", "C:\\temp\\*", "\\*?", "x\\\\y", "[%_]"};
    for (int style : {0, 2, 3}) {
        Script().SetSqlStyle(static_cast<uint16_t>(style));
        for (const char* value : values) {
            SCOPED_TRACE(value);
            std::string literal = value;
            ASSERT_TRUE(FieldDataToSearch(literal));
            EXPECT_EQ(WhereOf("[Name] = " + literal), std::string("T2.NAME = :1\n-- bind :1 [") + value + "]\n")
                << style;
            // Compared with a text longer than 255 characters style 2 writes LIKE with a literal
            // pattern: the value with "%", "_" and "[" bracketed, nothing else changed.
            if (style == 2) {
                std::string pattern;
                for (const char* c = value; *c; ++c)
                    pattern += *c == '%' || *c == '_' ? std::string("[") + *c + "]" : *c == '[' ? "[[]" : std::string(1, *c);
                std::string quoted = pattern;
                OVSqlQuoteLiteral(quoted);
                EXPECT_EQ(WhereOf("[Description] = " + literal), "T2.DESCR LIKE " + quoted + "\n");
            }
            // In memory too the literal stands for the value and nothing else.
            SqlObjPtr obj = NewObj("Search Order");
            ASSERT_EQ(obj->SetSearchSpec("[Name] = " + literal), 0) << FirstMessageText(*obj);
            for (const std::string& candidate : {std::string(value), std::string(value) + "z", "z" + std::string(value)}) {
                COVString name(candidate.c_str());
                const COVQueryValueMap values{{"Name", &name}};
                COVDatum* result = nullptr;
                ASSERT_EQ(obj->m_query.Evaluate(result, nullptr, &values, 0), 0) << FirstMessageText(obj->m_query);
                auto* truth = dynamic_cast<COVBool*>(result);
                ASSERT_TRUE(truth);
                EXPECT_EQ(static_cast<int>(*truth), candidate == value ? 1 : 0) << candidate;
            }
        }
    }
}

// A multi-value link's type restriction names its type field and matches the type value exactly,
// quotes, wildcards and backslashes included: a bind variable holding the value.
TEST_F(WhereTest, AGroupsTypeRestrictionMatchesItsTypeValueExactly) {
    Script().SetSqlStyle(3);
    COVMVLinkDef* link = nullptr;
    ASSERT_TRUE(Def("Sub Account").GetMVLinkDef("Contacts", link));
    link->m_text14 = "Last Name";
    for (const char* value : {"Smith", "O'Hara \"B\"", "50*", "a\\b*", "[x]"}) {
        SCOPED_TRACE(value);
        link->m_text15 = value;
        SqlObjPtr accounts = NewObj("Sub Account");
        COVSqlObj* contacts = nullptr;
        ASSERT_EQ(accounts->GetMvgSqlObj("Contacts", contacts, 1), 0) << FirstMessageText(*accounts);
        COVQuery* type = nullptr;
        ASSERT_TRUE(contacts->GetNamedSearch("MVG Type Field Named Search", type)) << FirstMessageText(*contacts);
        std::string text;
        BindVarsPtr binds = std::make_unique<COVBindVarArray>();
        ASSERT_EQ(type->GetPhysText(text, binds, 0), 0) << FirstMessageText(*type);
        const std::string where = sqlobjtest::Rendered(text, binds.get());
        EXPECT_EQ(where.substr(where.find('.') + 1), std::string("O_CONTACT.LAST_NAME = :1\n-- bind :1 [") + value + "]\n");
        contacts->Release();
    }
}

}  // namespace
