// The SELECT statements of the SQL object, compared with the golden files of
// datamgr/tests/golden/select/ under every SQL style: the fixture component "Order" with its join,
// outer join, extension table, link and sort, and one change to it per case. Then the fragments
// and failures of statement building.
#include "datamgr/sql/sql_obj.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "common/tests/test_messages.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/sort_spec.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/tests/sql_obj_test_util.h"

namespace {

using sqlobjtest::SqlObjPtr;
using sqlobjtest::SqlObjTest;

// Both tests that run under every style loop over this list. A style added here adds a section to
// the output of each select case, so their golden files change with it.
constexpr int kSelectStyles[] = {0, 1, 2, 3, 4, 5};

// One golden file of the select group: how to change the definition, how to ready the object, and
// the text that goes with the result. One case runs once per style, each time on a new object, so
// prepare must not count on anything an earlier style left behind.
struct SelectCase {
    // Also the file name of the golden file after "select/", and the trace shown on a failure, so
    // it has to be unique and usable in a path. Renaming a case means renaming its file.
    const char* name;
    // Handed to ExpectGolden together with the statements, as the description of the case.
    const char* about;
    // Sets (set) or undoes a change of the definition that the set-up would make; may be empty.
    std::function<void(COVSqlBCDef&, bool set)> definition;
    // Readies the object for its query; 0 expected.
    std::function<uint16_t(COVSqlObj&)> prepare;
};

// Undoing writes 0 and not a remembered value, so this fits only as long as the fixture's Contact
// join starts without the flag.
void OnDemandContact(COVSqlBCDef& def, bool set) {
    COVJoinDef* join = nullptr;
    ASSERT_TRUE(def.GetJoinDef("Contact", join));
    join->m_bOnDemand = set ? 1 : 0;
}

// The Account join made a visibility join that the set-up does not defer.
void VisibilityAccount(COVSqlBCDef& def, bool set) {
    COVJoinDef* join = nullptr;
    ASSERT_TRUE(def.GetJoinDef("Account", join));
    // Only the visibility flag is touched. The on-demand flag stays as the fixture has it, unlike
    // in the visibility test at the end, which sets both; that is how this case gets a join that
    // is present until visibility is switched off.
    join->m_bVisibilityJoin = set ? 1 : 0;
}

// An empty definition (nullptr) is tested for before the call, but prepare is called without a
// test and must be given even when it has nothing to do: calling an empty std::function throws.
// Where prepare makes several calls, it returns the first status that is not 0, so the test stops
// at the call that failed and prints its message.
const SelectCase kSelectCases[] = {
    {"order",
     "The fixture component as it is: its fields in definition order (note fields last), an inner\n"
     "join, an outer join, the outer join to its extension table, and the definition's sort\n"
     "\"Name, Ordered (DESC)\". Style 1 writes one join chain; the others a table list with the base\n"
     "table last and the join conditions in the WHERE clause.",
     nullptr, [](COVSqlObj&) -> uint16_t { return 0; }},
    {"distinct", "A definition that asks for distinct rows.", [](COVSqlBCDef& def, bool set) { def.m_bDistinct = set; },
     [](COVSqlObj&) -> uint16_t { return 0; }},
    {"deactivated",
     "All fields deactivated, then Name and Account Name activated: the joins that no selected\n"
     "field needs are left out; the sort fields are referenced (selected under style 4).",
     nullptr,
     [](COVSqlObj& obj) -> uint16_t {
         // Has to come first: it clears every field, so an activation made before it would be
         // lost.
         obj.DeactivateFields(1);
         if (uint16_t status = obj.ActivateField("Name", 0)) return status;
         return obj.ActivateField("Account Name", 0);
     }},
    {"on_demand_join", "The Contact join made on demand (as the visibility set-up does): left out with its fields.",
     OnDemandContact, [](COVSqlObj&) -> uint16_t { return 0; }},
    {"on_demand_join_activated", "The on-demand Contact join comes in when one of its fields is activated.",
     OnDemandContact, [](COVSqlObj& obj) -> uint16_t { return obj.ActivateField("Contact Last Name", 0); }},
    {"visibility_join_left_out",
     "The Account join a visibility join, sorted on first, then visibility switched off: the join is\n"
     "left out, and its field is neither selected nor sorted on.",
     VisibilityAccount,
     [](COVSqlObj& obj) -> uint16_t {
         // The sort is set while visibility is still on, so that switching it off afterwards has
         // to drop an entry already accepted: of "Account Name, Name" only Name is left to sort
         // on.
         if (uint16_t status = obj.SetSortSpec("Account Name, Name")) return status;
         obj.EnableMVGVisibility(0);
         return 0;
     }},
    {"named_searches", "Two named searches: each in parentheses, the two grouped in one more pair.", nullptr,
     [](COVSqlObj& obj) -> uint16_t {
         // The two searches go in under different names, and both are expected in the statement:
         // the second call adds to the first and does not replace it.
         if (uint16_t status = obj.SetNamedSearch("Big Orders", "[Amount] > 1000", 0)) return status;
         return obj.SetNamedSearch("Open Orders", "[Status] = 'Open'", 0);
     }},
    {"no_order_by", "The definition's sort switched off: no ORDER BY.", nullptr,
     [](COVSqlObj& obj) -> uint16_t {
         obj.EnableBCDefSortSpec(0);
         return 0;
     }},
    {"sort_desc", "A sort \"Amount (DESC), Name (ascending)\": DESC after the first column only.", nullptr,
     [](COVSqlObj& obj) -> uint16_t { return obj.SetSortSpec("Amount (DESC), Name (ascending)"); }},
    {"reverse_fill", "Fill mode 2 reverses every direction of the definition's sort.", nullptr,
     [](COVSqlObj& obj) -> uint16_t { return obj.SetFillMode(2); }},
    {"outer_join_demoted",
     "A search on the outer-joined Contact table: the join becomes inner in every style.", nullptr,
     [](COVSqlObj& obj) -> uint16_t { return obj.SetSearchSpec("[Contact Last Name] = 'Smith'"); }},
    {"outer_join_kept", "A search that rows without a contact can satisfy keeps the outer join.", nullptr,
     [](COVSqlObj& obj) -> uint16_t { return obj.SetSearchSpec("[Contact Last Name] = 'Smith' OR [Name] = 'Big'"); }},
    {"link_bind_last",
     "A search and the parent link \"Account/Order\": the link condition comes last in the WHERE\n"
     "clause and its parent value is the last bind variable.",
     nullptr,
     [](COVSqlObj& obj) -> uint16_t {
         if (uint16_t status = obj.SetSearchSpec("[Status] = 'Open'")) return status;
         return obj.SetLinkSpec("Account/Order", "1-ACC", nullptr, 0);
     }},
    {"intersection_link",
     "The parent link \"Contact/Order\" through the intersection table O_ORDER_CON: style 1 starts its\n"
     "chain with the intersection table; the others join it in the WHERE clause.",
     nullptr, [](COVSqlObj& obj) -> uint16_t { return obj.SetLinkSpec("Contact/Order", "1-CON", nullptr, 0); }},
    {"phone_search",
     "A phone search 555* with the country prefix +44: the value gets the prefix, the wildcard\n"
     "becomes a LIKE pattern and goes in as a bind variable.",
     nullptr, [](COVSqlObj& obj) -> uint16_t { return obj.SetSearchSpec("Phone", "555*", 0, 0); }},
    {"per_field_search", "Per-field search values: a pattern on a text field and a comparison on a number.",
     nullptr,
     [](COVSqlObj& obj) -> uint16_t {
         // Values for different fields add up: the call for Amount leaves the pattern on Name in
         // place, and the statement has to hold both conditions.
         if (uint16_t status = obj.SetSearchSpec("Name", "Big*", 0, 0)) return status;
         return obj.SetSearchSpec("Amount", "> 1000", 0, 0);
     }},
    {"hostile_values",
     "Search values holding quotes, \"--\", \";\" and \")\" compared with a text, a number and a date\n"
     "field: the statement keeps its shape and the values travel as bind variables; only the LIKE\n"
     "pattern of styles 2 and 5, which those styles write as a literal, is quoted in the text.",
     nullptr,
     [](COVSqlObj& obj) -> uint16_t {
         // Inside a quoted value of the search language a doubled quote stands for one quote, so
         // the first value is O'Brien'); -- and the last is a'b; --) followed by the wildcard. The
         // number and date values are not readable as such, yet the query is expected to run,
         // because here they are bound; with a query field map the same kind of value is refused,
         // as a later test shows.
         return obj.SetSearchSpec(
             "[Name] = 'O''Brien''); --' AND [Number] = '7); DELETE FROM O_ORDER; --' AND "
             "[Ordered] = '1) OR (1 = 1' AND [Status] LIKE 'a''b; --)*'");
     }},
    {"query_field_map",
     "With a query field map the fields are written as its texts (as given, whatever the style's\n"
     "aliases) and the values as literals: numbers and dates read again and written canonically,\n"
     "texts quoted by the one quoting function.",
     nullptr,
     [](COVSqlObj& obj) -> uint16_t {
         // The mapped texts replace the column references as they stand, so a text may be an
         // expression, as UPPER(T1.NAME) is, and not just a column.
         SqlObjTestAccess::SetQueryFieldMap(
             obj, {{"Amount", "T1.AMOUNT"}, {"Ordered", "T1.ORDER_DT"}, {"Name", "UPPER(T1.NAME)"}});
         return obj.SetSearchSpec("[Amount] > 1000.50 AND [Ordered] = '1/2/2020' AND [Name] = 'O''Brien'");
     }},
    {"index_prefix",
     "A named search fixes Account Id and the sort is by Name: the index (ACCOUNT_ID, NAME) puts\n"
     "ACCOUNT_ID in front of the ORDER BY.",
     nullptr,
     [](COVSqlObj& obj) -> uint16_t {
         // The search holds ACCOUNT_ID at a single value, so sorting on it first cannot change the
         // order of the rows; it only lets the ORDER BY follow the columns of the index.
         if (uint16_t status = obj.SetNamedSearch("Account", "[Account Id] = '1-ACC'", 0)) return status;
         return obj.SetSortSpec("Name");
     }},
};

TEST_F(SqlObjTest, SelectStatementsMatchTheGoldenFiles) {
    for (const SelectCase& c : kSelectCases) {
        SCOPED_TRACE(c.name);
        // Keyed by style, so the sections reach the golden file in ascending style order whatever
        // the order of the loop.
        std::map<int, std::string> sections;
        COVSqlBCDef& def = Def("Order");
        // Must be done before NewObj, so that the object is built from the changed definition. The
        // change stays for all the styles of the case.
        if (c.definition) c.definition(def, true);
        for (int style : kSelectStyles) {
            SCOPED_TRACE(style);
            // Set before the object is created, so that both its construction and its statement
            // see the style under test.
            Script().SetSqlStyle(static_cast<uint16_t>(style));
            SqlObjPtr obj = NewObj("Order");
            ASSERT_TRUE(obj);
            ASSERT_EQ(c.prepare(*obj), 0) << FirstMessageText(*obj);
            ASSERT_EQ(obj->Execute(1, 0, 0), 0) << FirstMessageText(*obj);
            sections[style] = sqlobjtest::Rendered(obj->GetSqlText(), obj->GetBindVars());
        }
        // The definition is used again by the next case, so the change is taken back once the last
        // style has run. The comparison below works on the collected texts only and no longer
        // needs it.
        if (c.definition) c.definition(def, false);
        sqlobjtest::ExpectGolden(std::string("select/") + c.name, c.about, sections);
    }
}

// --- Fragments and failures of statement building ------------------------------------------

TEST_F(SqlObjTest, ValueListsSplitIntoInListsOf254) {
    SqlObjPtr obj = NewObj("Order");
    COVSqlField* id = nullptr;
    ASSERT_EQ(obj->GetIdField(id), 0);
    // The smallest list, one that exactly fills an IN list, and the first that needs a second: 255
    // ids become a list of 254 and a list of 1.
    for (int count : {1, 254, 255}) {
        SCOPED_TRACE(count);
        CStringArray ids;
        for (int i = 1; i <= count; ++i) ids.push_back("1-" + std::to_string(i));
        // Starts out null; the call has to create the collection itself.
        BindVarsPtr binds;
        std::string text;
        ASSERT_EQ(obj->AddSqlValuesFrag(text, "T1.ROW_ID", ids, id, binds), 0);
        ASSERT_TRUE(binds);
        // Splitting the text must not split or restart the bind variables: 255 ids give 255
        // variables in one collection, the last at index 254 with the value "1-255".
        EXPECT_EQ(binds->GetNumBindVars(), count);
        EXPECT_EQ(binds->GetBindVar(count - 1)->m_strValue, "1-" + std::to_string(count));
        // Rendered without bind variables, since those are checked above; the file holds just the
        // text of the fragment. The section number 1 is only a key here, as the test sets no
        // style.
        sqlobjtest::ExpectGolden("fragments/in_list_" + std::to_string(count),
                                 std::to_string(count) + (count == 1 ? " id" : " ids") +
                                     ": at most 254 values per IN list, lists joined by OR, and the\n"
                                     "whole in parentheses from 255 values on.",
                                 {{1, sqlobjtest::Rendered(text, nullptr)}});
    }
}

TEST_F(SqlObjTest, BindValuesAreCheckedAgainstTheFieldLength) {
    SqlObjPtr obj = NewObj("Order");
    COVSqlField* status = nullptr;
    COVSqlField* notes = nullptr;
    ASSERT_EQ(obj->GetSqlField("Status", status), 0);  // text length 30
    ASSERT_EQ(obj->GetSqlField("Notes", notes), 0);
    // A field's length is in bytes, as its column holds the text (and a longer one could not be
    // read back): two-byte characters fill it with half as many. A value without a field is
    // counted in characters.
    struct Case { COVSqlField* field; size_t length; int noCheck; uint16_t want; const char* unit = "x"; };
    // The length counts repetitions of unit, not bytes. Each limit is tried from both sides: for
    // Status 15 two-byte characters make 30 bytes and pass, 16 make 32 and fail; 10 three-byte
    // characters make 30, 11 make 33. Without a field the same 15 two-byte characters pass
    // although they also take 30 bytes, because there the limit is 15 characters.
    const Case cases[] = {
        {nullptr, 15, 0, 0},
        {nullptr, 16, 0, OVMSG_SQLOBJ_FREE_VALUE_TOO_LONG},
        {nullptr, 16, 1, 0},                             // not checked when asked
        {status, 30, 0, 0},
        {status, 31, 0, OVMSG_SQLOBJ_VALUE_TOO_LONG},
        {notes, 20000, 0, 0},                            // note fields are never checked
        {nullptr, 15, 0, 0, "\xc3\xa9"},
        {nullptr, 16, 0, OVMSG_SQLOBJ_FREE_VALUE_TOO_LONG, "\xc3\xa9"},
        {status, 15, 0, 0, "\xc3\xa9"},                 // 30 bytes
        {status, 16, 0, OVMSG_SQLOBJ_VALUE_TOO_LONG, "\xc3\xa9"},
        {status, 30, 0, OVMSG_SQLOBJ_VALUE_TOO_LONG, "\xc3\xa9"},
        {status, 10, 0, 0, "\xe2\x82\xac"},           // 30 bytes
        {status, 11, 0, OVMSG_SQLOBJ_VALUE_TOO_LONG, "\xe2\x82\xac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " of " + c.unit);
        std::string value;
        for (size_t i = 0; i < c.length; ++i) value += c.unit;
        BindVarsPtr binds;
        EXPECT_EQ(obj->AddBindVarValue(value, binds, c.field, ":1", c.noCheck), c.want);
        // Only this message belongs to a field, so only here must the text name it; the one for a
        // free value has no field to name.
        if (c.want == OVMSG_SQLOBJ_VALUE_TOO_LONG) {
            EXPECT_NE(FirstMessageText(*obj).find("Status"), std::string::npos);
        }
    }
    // Through a statement: the parent value of a link is checked against its destination field
    // ("Account Id", an id of 15 characters), or without one (an intersection) against 15; so is
    // a new value of the same link, which is bound again without a new statement, by the same
    // field. Refused there, the statement is built again and refuses it too.
    struct LinkCase { const char* link; bool executedBefore; uint16_t want; };
    for (const LinkCase& c : {LinkCase{"Account/Order", false, OVMSG_SQLOBJ_VALUE_TOO_LONG},
                              LinkCase{"Contact/Order", false, OVMSG_SQLOBJ_FREE_VALUE_TOO_LONG},
                              LinkCase{"Account/Order", true, OVMSG_SQLOBJ_VALUE_TOO_LONG},
                              LinkCase{"Contact/Order", true, OVMSG_SQLOBJ_FREE_VALUE_TOO_LONG}}) {
        SCOPED_TRACE(std::string(c.link) + (c.executedBefore ? " again" : ""));
        SqlObjPtr linked = NewObj("Order");
        if (c.executedBefore) {
            // A first, valid value gets the statement built and executed, so that the next
            // SetLinkSpec has bind variables to put its value into.
            ASSERT_EQ(linked->SetLinkSpec(c.link, "1-0123", nullptr, 0), 0);
            ASSERT_EQ(linked->Execute(0, 0, 0), 0);
            // Fetches the collection anew on each call, so it also sees a value bound after the
            // lambda was made. The last variable is the right one because the link condition ends
            // the WHERE clause.
            auto last = [&] { return linked->GetBindVars()->GetBindVar(linked->GetBindVars()->GetNumBindVars() - 1); };
            COVSqlField* const boundBy = last()->m_pField;
            ASSERT_EQ(linked->SetLinkSpec(c.link, "1-4567", nullptr, 0), 0);
            // There is no Execute in between: SetLinkSpec itself has to have replaced the value,
            // and the variable must keep its field, since the length check of the next value
            // depends on it.
            EXPECT_EQ(last()->m_strValue, "1-4567");
            EXPECT_EQ(last()->m_pField, boundBy);
        }
        // The value has 16 characters, one more than allowed. With no statement yet, SetLinkSpec
        // just stores it and returns 0, and the refusal comes from Execute; after an earlier
        // execution the value is bound at once and SetLinkSpec already refuses it.
        EXPECT_EQ(linked->SetLinkSpec(c.link, "1-0123456789ABCD", nullptr, 0), c.executedBefore ? c.want : 0);
        // Discards the calls recorded so far, among them those of the first execution, so that the
        // loop below sees only what the refused Execute did. rfind with position 0 tests for a
        // prefix: no recorded call may start with "execute".
        Script().TakeCalls();
        EXPECT_EQ(linked->Execute(0, 0, 0), c.want);
        for (const std::string& call : Script().TakeCalls()) EXPECT_NE(call.rfind("execute", 0), 0u) << call;
    }
}

TEST_F(SqlObjTest, FieldsThatDependOnThemselvesFailConstruction) {
    struct Case { const char* busComp; const char* message; };
    // A message gives the field and the one through which it comes back to itself, which is the
    // field itself when it refers to itself directly. In the third case the report is about B and
    // not A.
    const Case cases[] = {
        {"Self Cycle", "The value of the field A depends on itself through A."},
        {"Two Cycle", "The value of the field A depends on itself through B."},
        {"Reached Cycle", "The value of the field B depends on itself through C."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busComp);
        COVSqlObj* obj = nullptr;
        EXPECT_EQ(m_session->DataSource().CreateSqlObj(&Def(c.busComp), &m_session->Model(), obj),
                  OVMSG_FIELD_DEPENDENCY_CYCLE);
        // A failed construction still hands back the object, because the messages are in it. The
        // caller owns it then too and has to delete it, after the text has been read.
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(FirstMessageText(*obj), c.message);
        delete obj;
    }
}

TEST_F(SqlObjTest, SortSpecificationsAreParsedAndChecked) {
    SqlObjPtr obj = NewObj("Order");
    struct Case { const char* spec; uint16_t want; const char* entries; };
    // The entries are written as the field name with + for ascending and - for descending. Blanks
    // around names, commas and the direction do not matter, nor does the case of the direction,
    // and a name without a direction sorts ascending.
    const Case cases[] = {
        {"Name (desc), Amount", 0, "Name-, Amount+"},
        {"  Name  ,  Amount ( DESCENDING ) ", 0, "Name+, Amount-"},
        {"Name (ascending)", 0, "Name+"},
        {"Double Amount", OVMSG_SQLOBJ_NOT_SORTABLE_CALC, ""},
        {"Name, Nowhere", 27366, ""},
    };
    // One object takes all the specifications in turn, so each must replace the one before. A
    // refused one leaves no entries at all: neither "Name+" from the preceding case, nor the valid
    // Name in front of the unknown Nowhere.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        EXPECT_EQ(obj->SetSortSpec(c.spec, 0, 1), c.want);
        std::string entries;
        COVSortField* entry = nullptr;
        // The argument 1 starts the enumeration and 0 continues it; the result is 0 when there is
        // no further entry.
        for (int more = obj->EnumSortFields(1, entry); more; more = obj->EnumSortFields(0, entry))
            entries += (entries.empty() ? "" : ", ") + entry->m_strFieldName + (entry->m_bDescending ? "-" : "+");
        EXPECT_EQ(entries, c.entries);
    }
}

TEST_F(SqlObjTest, NullTestsBehindOuterRowIdJoinsAreRefusedWhereTheStyleCannotWriteThem) {
    for (int style : kSelectStyles) {
        SCOPED_TRACE(style);
        Script().SetSqlStyle(static_cast<uint16_t>(style));
        SqlObjPtr obj = NewObj("Order");
        // Accepted under every style: whether the condition can be written is only found when
        // Execute builds the statement.
        ASSERT_EQ(obj->SetSearchSpec("[Contact Last Name] IS NULL"), 0);
        const uint16_t want = style == 2 || style == 5 ? 27339 : 0;
        EXPECT_EQ(obj->Execute(1, 0, 0), want);
        if (!want) {
            EXPECT_NE(obj->GetSqlText().find("LAST_NAME IS NULL"), std::string::npos);
        }
    }
}

TEST_F(SqlObjTest, LiteralsThatAreNoNumbersOrDatesAreRefused) {
    struct Case { const char* search; bool refused; };
    // The field map makes the values literals in the text, so a number or date has to be readable
    // as one. Quotes in the search do not decide it: '12.5' passes for Amount, because its content
    // is a number.
    const Case cases[] = {
        {"[Amount] > '1 OR 1 = 1'", true},
        {"[Ordered] = '1) OR (1 = 1'", true},
        {"[Amount] > '12.5'", false},
        {"[Name] = 'x'' OR ''1'' = ''1'", false},  // a text: quoted as a whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        SqlObjPtr obj = NewObj("Order");
        SqlObjTestAccess::SetQueryFieldMap(*obj, {{"Amount", "T1.AMOUNT"}, {"Ordered", "T1.ORDER_DT"}, {"Name", "T1.NAME"}});
        ASSERT_EQ(obj->SetSearchSpec(c.search), 0);
        EXPECT_EQ(obj->Execute(1, 0, 0) != 0, c.refused) << obj->GetSqlText();
        if (!c.refused) {
            // Shows that the value really went into the text, which is the path this test is
            // about.
            EXPECT_EQ(obj->GetBindVars()->GetNumBindVars(), 0);
        }
    }
    SqlObjPtr obj = NewObj("Order");
    SqlObjTestAccess::SetQueryFieldMap(*obj, {{"Name", "T1.NAME"}});
    ASSERT_EQ(obj->SetSearchSpec("[Name] = 'x'' OR ''1'' = ''1'"), 0);
    ASSERT_EQ(obj->Execute(1, 0, 0), 0);
    // The value read from the search is x' OR '1' = '1. Written back with its quotes doubled it is
    // one text literal again, so the OR stays inside the quotes and the condition remains a single
    // comparison.
    EXPECT_NE(obj->GetSqlText().find("(T1.NAME = 'x'' OR ''1'' = ''1')"), std::string::npos) << obj->GetSqlText();
}

TEST_F(SqlObjTest, TheLocalDbHintIsWrittenOnlyAsAWholeNumberFrom1To100) {
    // Read in this order by one session: the preference keeps the integer reading of a value
    // from 1 to 100, "0" empties it, any other value leaves it as it was; the estimate is that
    // number or nothing.
    struct Case { const char* hint; const char* want; };
    // The order is part of the test: "101" gives nothing only because "0" has emptied the
    // preference before it, and "-5" and "" give 5 only because "5.5" left that number. A new case
    // has to be worked out from the one before it.
    const Case cases[] = {
        {"50", "50"}, {"100", "100"}, {"007", "7"}, {"0", ""}, {"101", ""}, {"30", "30"},
        {"50); DROP TABLE O_ORDER; --", "50"}, {"5.5", "5"}, {"-5", "5"}, {"", "5"},
    };
    SqlObjPtr obj = NewObj("Order");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        sqlobjtest::Preferences() = {{"Local DB Hint Value", c.hint}};
        // Without the reset the changed preference would not be read again. The object was created
        // before the loop, so the estimate has to come from the current state at each call.
        COVDataMgrState::GetState()->ResetSystemPreferences();
        // A starting value that no case expects, so the cases that want an empty text prove that
        // the call clears it.
        std::string value = "?";
        ASSERT_EQ(SqlObjTestAccess::EstimateValue(*obj, value), 0);
        EXPECT_EQ(value, c.want);
    }
}

TEST_F(SqlObjTest, VisibilityJoinsCarryTheEstimateAndTheVisibilityId) {
    // The Account join made an on-demand visibility join of the component, as the set-up makes
    // the joins that restrict rows to the session's position.
    COVSqlBCDef& def = Def("Order");
    COVJoinDef* join = nullptr;
    ASSERT_TRUE(def.GetJoinDef("Account", join));
    join->m_bVisibilityJoin = 1;
    join->m_bOnDemand = 1;
    sqlobjtest::Preferences() = {{"Local DB Hint Value", "30"}};
    COVDataMgrState::GetState()->ResetSystemPreferences();
    // Created after the join flags and the preference are set, so that it is built with them. The
    // visibility id is given to the object itself, before Execute writes it into the statement.
    SqlObjPtr obj = NewObj("Order");
    obj->m_strMvgVisibilityId = "1-POS";
    ASSERT_EQ(obj->Execute(1, 0, 0), 0) << FirstMessageText(*obj);
    // The estimate stands in the text as the number 30, while the visibility id is only the
    // placeholder :1. That is why exactly one bind variable, holding "1-POS", is expected below.
    EXPECT_NE(obj->GetSqlText().find("JOIN ORV.O_ACCOUNT T2 ON (T2.ROW_ID = :1, 30)"), std::string::npos)
        << obj->GetSqlText();
    ASSERT_EQ(obj->GetBindVars()->GetNumBindVars(), 1);
    EXPECT_EQ(obj->GetBindVars()->GetBindVar(0)->m_strValue, "1-POS");
    // Without visibility the join is left out, and so it is without a visibility id.
    SqlObjPtr off = NewObj("Order");
    off->EnableMVGVisibility(0);
    ASSERT_EQ(off->Execute(1, 0, 0), 0);
    EXPECT_EQ(off->GetSqlText().find("O_ACCOUNT"), std::string::npos) << off->GetSqlText();
    // Visibility is left on here and only the id is missing, which has to be enough to keep the
    // on-demand join out.
    SqlObjPtr noId = NewObj("Order");
    ASSERT_EQ(noId->Execute(1, 0, 0), 0);
    EXPECT_EQ(noId->GetSqlText().find("O_ACCOUNT"), std::string::npos) << noId->GetSqlText();
    // Both flags go back to 0, so that the Order definition does not keep the visibility join
    // after this test.
    join->m_bVisibilityJoin = 0;
    join->m_bOnDemand = 0;
}

}  // namespace
