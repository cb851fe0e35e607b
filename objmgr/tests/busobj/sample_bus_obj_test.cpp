// The business object's query text, its activation block and its execution on a copy of the
// sample database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/string_utils.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/sample_fixture.h"

namespace {

// Checks a business object on a copy of the sample database, mostly through the components it
// hands out. The helpers read a component's record id, search and sort, or build one clause of
// query text; BusObj, BusComp and Sql come from the base fixture. A case usually takes the object,
// loads components by name, changes or executes one side and looks at the other. What was loaded
// before a call matters in many cases, since the object treats loaded components and later ones
// differently. Each component taken is released before its business object.
class SampleBusObjTest : public omtest::SampleTest {
protected:
    static std::string Id(COVBusComp* bc) {
        std::string id;
        // A failed read is reported with the component's own message but does not stop the test;
        // the caller then compares whatever the call left in the string, which started empty.
        EXPECT_EQ(bc->GetIdValue(id), 0) << storetest::FirstMessage(*bc);
        return id;
    }
    static std::string Search(COVBusComp* bc) {
        std::string spec;
        bc->GetSearchSpec(spec);
        return spec;
    }
    static std::string Sort(COVBusComp* bc) {
        std::string spec;
        bc->GetSortSpec(spec);
        return spec;
    }
    // A clause as the query text writes it.
    static std::string Clause(const std::string& busComp, const std::string& kind, std::string value) {
        // The value is taken by copy because AddQuotes changes it in place. Account, SortSpec and
        // Location give 'Account' Source SortSpec = "Location" with a line feed, so clauses can be
        // joined with a plain +.
        AddQuotes(value, '"');
        return "'" + busComp + "' Source " + kind + " = " + value + "\n";
    }
};

TEST(BusObjQueryTokens, TokensOfTheQueryText) {
    struct Case { const char* text; std::vector<std::string> tokens; };
    // Tokens are the raw text: the quotes stay on, and a doubled quote neither ends the token nor
    // is reduced, so 'it''s' is one token. A full stop splits a name it directly follows, and a
    // missing closing quote lets the token run to the end of the text.
    const Case cases[] = {
        {"'Account' Source SearchSpec = \"x\"", {"'Account'", "Source", "SearchSpec", "=", "\"x\""}},
        {"Account.Name", {"Account", ".", "Name"}},
        {"  \t\r\nword", {"word"}},
        {"\"a \"\"b\"\" c\" rest", {"\"a \"\"b\"\" c\"", "rest"}},
        {"'it''s' x", {"'it''s'", "x"}},
        {"\"open to the end", {"\"open to the end"}},
        {"name .", {"name"}},  // a full stop after a blank gives an empty token
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tokens;
        // The cursor has to move on with each call or the loop would not end. An empty token stops
        // it, at the end of the text or earlier, which is why "name ." yields one token.
        const char* cursor = c.text;
        std::string token;
        while (!COVBusObj::GetNextToken(token, cursor).empty()) tokens.push_back(token);
        EXPECT_EQ(tokens, c.tokens) << c.text;
    }
}

TEST_F(SampleBusObjTest, TheQueryTextRoundTripsWithDoubleQuotes) {
    COVBusObj* bo = BusObj();
    ASSERT_TRUE(bo);
    COVBusComp* account = BusComp(bo, "Account");
    COVBusComp* contact = BusComp(bo, "Contact");
    ASSERT_EQ(account->SetSearchSpec("[Name] = \"Harbour Supplies\" OR [Location] = 'Leeds'"), 0);
    ASSERT_EQ(account->SetSortSpec("Name (DESC)", 0), 0);
    ASSERT_EQ(contact->SetSearchSpec("[Last Name] LIKE \"T*\""), 0);
    // The components keep their specifications in the normal form, with double quotes.
    const std::vector<std::string> before{Search(account), Sort(account), Search(contact), Sort(contact)};
    // The search must hold double quotes of its own here, otherwise the round trip would not show
    // that they survive inside the quotes of the clause.
    ASSERT_NE(before[0].find("\"Harbour Supplies\""), std::string::npos) << before[0];
    std::string text;
    ASSERT_EQ(bo->GetQuerySpec(text), 0);
    // The clause holds the normal form quoted once more. Only the first line of the text is
    // compared, so the account's search has to come before its sort and before the contact's
    // clauses.
    std::string written = before[0];
    AddQuotes(written, '"');
    EXPECT_EQ(text.substr(0, text.find('\n')), "'Account' Source SearchSpec = " + written);

    // Cleared first, so that the specifications compared below can only have come from the text
    // and not from what the components still held.
    bo->ClearQuerySpec();
    EXPECT_EQ(Search(account), "");
    EXPECT_EQ(Sort(account), "");
    ASSERT_EQ(bo->SetQuerySpec(text), 0) << storetest::FirstMessage(*bo);
    EXPECT_EQ((std::vector<std::string>{Search(account), Sort(account), Search(contact), Sort(contact)}), before);
    EXPECT_EQ(Sort(account), "Name (DESC)");
    ASSERT_EQ(bo->Execute(1), 0) << storetest::FirstMessage(*bo);
    EXPECT_EQ(Id(account), "0-ACC2");  // Kettleby Mills before Harbour Supplies
    account->Release();
    contact->Release();
    bo->Release();
}

TEST_F(SampleBusObjTest, AClauseForAComponentLoadedLaterIsAppliedWhenItComes) {
    COVBusObj* bo = BusObj();
    ASSERT_TRUE(bo);
    COVBusComp* account = BusComp(bo, "Account");
    // Only Account is loaded at this point. The clauses for Contact wait inside the business
    // object, and the one for Account is applied at once although it comes last. The Remark clause
    // neither fails this call nor keeps Contact from loading later.
    ASSERT_EQ(bo->SetQuerySpec(Clause("Contact", "SearchSpec", "[First Name] = \"Rui\"") +
                               Clause("Contact", "Remark", "kept for its reader") +
                               Clause("Account", "SortSpec", "Location")),
              0)
        << storetest::FirstMessage(*bo);
    EXPECT_EQ(Sort(account), "Location");
    COVBusComp* contact = BusComp(bo, "Contact");
    ASSERT_TRUE(contact);
    EXPECT_EQ(Search(contact), "[First Name] = \"Rui\"");
    // The waiting clause was applied when Contact was loaded, so this runs with both
    // specifications in place. By location Leeds comes before Lisbon and Utrecht, which puts
    // Account on 0-ACC2.
    ASSERT_EQ(bo->Execute(0), 0) << storetest::FirstMessage(*bo);
    EXPECT_EQ(Id(account), "0-ACC2");  // Leeds
    account->Release();
    contact->Release();
    bo->Release();
}

TEST_F(SampleBusObjTest, AMalformedOrRefusedClauseFails) {
    struct Case { std::string text; uint16_t status; };
    // Two failures are told apart: text that does not read as component, Source, kind, equals sign
    // and value is malformed, while a well-formed clause that a loaded component does not take is
    // refused. An empty text has no clauses and succeeds.
    const Case cases[] = {
        {"'Account' From SearchSpec = \"x\"", OVMSG_QUERY_TEXT_MALFORMED},    // separator
        {"'Account' Source SearchSpec : \"x\"", OVMSG_QUERY_TEXT_MALFORMED},  // equals
        {"'Account' Source SearchSpec =", OVMSG_QUERY_TEXT_MALFORMED},        // no value
        {"'Account' Source", OVMSG_QUERY_TEXT_MALFORMED},
        {Clause("Account", "ColourSpec", "red"), OVMSG_QUERY_CLAUSE_REFUSED},  // unknown kind
        {Clause("Account", "SortSpec", "No Such Field"), OVMSG_QUERY_CLAUSE_REFUSED},
        {Clause("Opportunity", "ColourSpec", "red"), 0},  // not loaded: only its syntax counts
        {"", 0},
    };
    COVBusObj* bo = BusObj();
    ASSERT_TRUE(bo);
    // Account has to be loaded for the refusals: the same unknown kind given for Opportunity,
    // which is not loaded, returns 0.
    COVBusComp* account = BusComp(bo, "Account");
    // One business object serves all the cases, so a status must not depend on the failures that
    // came before it.
    for (const Case& c : cases) EXPECT_EQ(bo->SetQuerySpec(c.text), c.status) << c.text;
    account->Release();
    bo->Release();
}

TEST_F(SampleBusObjTest, AComponentLoadedUnderAMalformedQueryTextGets27132) {
    COVBusObj* bo = BusObj();
    ASSERT_TRUE(bo);
    // The text stays with the business object although the call failed. Loading a component reads
    // it again for that component's clauses, so the same status comes back from GetBusComp below.
    ASSERT_EQ(bo->SetQuerySpec("'Account' From SearchSpec = \"x\""), OVMSG_QUERY_TEXT_MALFORMED);
    COVBusComp* account = nullptr;
    EXPECT_EQ(bo->GetBusComp("Account", account), OVMSG_QUERY_TEXT_MALFORMED);
    bo->Release();
}

TEST_F(SampleBusObjTest, EndActivationBlockRequeriesOnTheRecordOrTheFirstRow) {
    struct Case { const char* deletedMeanwhile; const char* id; const char* location; };
    // The order matters: both passes work on the same database, and the second one deletes the
    // record to which the first one returns.
    const Case cases[] = {
        {nullptr, "0-ACC1", "Lisbon"},   // back on its record
        {"0-ACC1", "0-ACC3", "Utrecht"}, // that gone, the first row (Blue Fern Studio)
    };
    for (const Case& c : cases) {
        COVBusObj* bo = BusObj();
        ASSERT_TRUE(bo);
        // The block opens before Account is loaded, and the test then activates the fields it
        // wants one by one. A component loaded outside a block comes with its fields active, as
        // Contact shows at the end of the pass.
        bo->BeginActivationBlock();
        COVBusComp* account = BusComp(bo, "Account");
        ASSERT_EQ(account->ActivateField("Name", "", ""), 0);
        ASSERT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
        ASSERT_EQ(account->PositionById("0-ACC1", 0), 0) << storetest::FirstMessage(*account);
        // Activated after Execute, Location is not part of the rows already read; CheckActivation
        // therefore reports that a new query is needed.
        ASSERT_EQ(account->ActivateField("Location", "", ""), 0);
        int needed = 0;
        account->CheckActivation(needed);
        ASSERT_EQ(needed, 1);
        // The delete goes straight to the database behind the component's back, so the record is
        // found missing only when the block's end queries again.
        if (c.deletedMeanwhile) Sql(std::string("DELETE FROM OV_ACCOUNT WHERE ROW_ID = '") + c.deletedMeanwhile + "'");
        bo->EndActivationBlock();
        EXPECT_EQ(Id(account), c.id);
        std::string location;
        // A value here shows that the rows were read again, as Location was not active at the
        // first Execute.
        EXPECT_EQ(account->FieldValue("Location", location), 0) << storetest::FirstMessage(*account);
        EXPECT_EQ(location, c.location);
        // Out of the block, a new component keeps its fields.
        COVBusComp* contact = BusComp(bo, "Contact");
        EXPECT_TRUE(contact->IsFieldActive("Email"));
        account->Release();
        contact->Release();
        bo->Release();
    }
}

TEST_F(SampleBusObjTest, ExecuteHomesTheTopLevelComponentsAndResetLeavesThemInactive) {
    COVBusObj* bo = BusObj();
    ASSERT_TRUE(bo);
    COVBusComp* account = BusComp(bo, "Account");
    COVBusComp* contact = BusComp(bo, "Contact");
    EXPECT_EQ(bo->IsExecuted(), 0);
    // Account is queried and placed on its first row, and Contact follows through the link to that
    // row without being moved by the test.
    ASSERT_EQ(bo->Execute(1), 0) << storetest::FirstMessage(*bo);
    EXPECT_EQ(bo->IsExecuted(), 1);
    EXPECT_EQ(Id(account), "0-ACC3");
    EXPECT_EQ(Id(contact), "0-CON4");  // Blue Fern Studio's contact, through the link
    // Moves from 0-ACC3 to 0-ACC1, so that a ResetPosition that went back to the first row would
    // be noticed.
    ASSERT_EQ(account->NextRecord(), 0);
    EXPECT_EQ(bo->ResetPosition(), 0) << storetest::FirstMessage(*bo);
    EXPECT_EQ(Id(account), "0-ACC1");  // not position dependent: left where it is

    // The children go inactive, so that moving their parents does not query them again.
    bo->Reset();
    EXPECT_EQ(contact->IsActivated(), 0);
    EXPECT_EQ(account->IsActivated(), 1);
    EXPECT_EQ(Id(contact), "0-CON1");  // Harbour Supplies' first contact
    ASSERT_EQ(account->NextRecord(), 0);
    EXPECT_EQ(Id(contact), "0-CON1");  // not queried again for Kettleby Mills
    // The same instance is handed out with one more reference, so again and contact are both
    // released below.
    COVBusComp* again = BusComp(bo, "Contact");
    EXPECT_EQ(again, contact);
    EXPECT_EQ(contact->IsActivated(), 1);  // handed out again, active again
    again->Release();
    account->Release();
    contact->Release();
    bo->Release();
}

// The business object keeps the mode itself besides passing it on, so it can give it to components
// that are loaded afterwards. Setting it back to 0 reaches the early and the late component alike.
TEST_F(SampleBusObjTest, SetAdminModeReachesEveryLoadedComponent) {
    COVBusObj* bo = BusObj();
    ASSERT_TRUE(bo);
    COVBusComp* account = BusComp(bo, "Account");
    ASSERT_EQ(bo->SetAdminMode(1), 0) << storetest::FirstMessage(*bo);
    EXPECT_EQ(bo->GetAdminMode(), 1);
    EXPECT_EQ(account->GetAdminMode(), 1);
    COVBusComp* contact = BusComp(bo, "Contact");
    EXPECT_EQ(contact->GetAdminMode(), 1);  // a component loaded later too
    ASSERT_EQ(bo->SetAdminMode(0), 0);
    EXPECT_EQ(account->GetAdminMode(), 0);
    EXPECT_EQ(contact->GetAdminMode(), 0);
    account->Release();
    contact->Release();
    bo->Release();
}

TEST_F(SampleBusObjTest, DrillDownByFieldPositionsOnTheMatch) {
    struct Case { const char* field; const char* value; uint16_t status; const char* id; const char* search; };
    // The value is quoted for the search, with its own quotes doubled: Say "Leeds" becomes "Say
    // ""Leeds""". That pattern matches no record but must still be well formed, so the status is
    // no record found and not a syntax error.
    const Case cases[] = {
        {"Location", "Leeds", 0, "0-ACC2", "[Location] = \"Leeds\""},
        // The field in brackets, whatever its name holds.
        {"Main Phone", "+31 30 000 0303", 0, "0-ACC3", "[Main Phone] = \"+31 30 000 0303\""},
        {"Location", "Say \"Leeds\"", OVMSG_NO_RECORD_FOUND, nullptr, "[Location] = \"Say \"\"Leeds\"\"\""},
        {"Location", "Nowhere", OVMSG_NO_RECORD_FOUND, nullptr, "[Location] = \"Nowhere\""},
    };
    // The drill-down leaves its condition in a named search whose name is a localized string, so
    // the name is looked up and not spelled out here.
    const std::string searchName = COVObject().GetLocalString(OVSTR_DRILL_DOWN_SEARCH);
    for (const Case& c : cases) {
        COVBusObj* bo = BusObj();
        ASSERT_TRUE(bo);
        COVBusComp* account = BusComp(bo, "Account");
        // The drill-down works on this same component; the count taken now shows that it gives
        // back each reference it takes, also when no record is found.
        const int count = account->GetRefCount();
        EXPECT_EQ(bo->DrillDownByField("Account", c.field, c.value, "Account List View", 0), c.status) << c.value;
        EXPECT_EQ(account->GetRefCount(), count);
        EXPECT_EQ(account->GetViewMode(), 0);
        if (c.id) {
            EXPECT_EQ(Id(account), c.id);
        }
        if (c.status) {
            EXPECT_EQ(bo->GetErrorCode(), c.status);
        }
        // The named search is still set after the call, whether or not a record matched.
        std::string search;
        account->GetNamedSearch(searchName, search);
        EXPECT_EQ(search, c.search);
        account->Release();
        bo->Release();
    }
}

TEST_F(SampleBusObjTest, DrillDownByFieldInViewMode4KeepsTheMode) {
    COVBusObj* bo = BusObj();
    ASSERT_TRUE(bo);
    COVBusComp* account = BusComp(bo, "Account");
    // A mode the component already has wins over the one passed to the drill-down: 1 stays
    // although 4 is asked for.
    ASSERT_EQ(account->SetViewMode(1, 0), 0) << storetest::FirstMessage(*account);
    ASSERT_EQ(bo->DrillDownByField("Account", "Name", "Kettleby Mills", "Account List View", 4), 0)
        << storetest::FirstMessage(*bo);
    EXPECT_EQ(account->GetViewMode(), 1);
    EXPECT_EQ(Id(account), "0-ACC2");
    // With the mode set, the view is not looked up; without, it is.
    EXPECT_EQ(bo->DrillDownByField("Account", "Name", "Kettleby Mills", "No Such View", 4), 0);
    account->Release();
    bo->Release();
    // A new business object is needed, as the old component would still have its mode. Here the 4
    // is taken and stays set even though the call then fails on the view.
    bo = BusObj();
    account = BusComp(bo, "Account");
    EXPECT_NE(bo->DrillDownByField("Account", "Name", "Kettleby Mills", "No Such View", 4), 0);
    EXPECT_EQ(account->GetViewMode(), 4);
    account->Release();
    bo->Release();
}

TEST_F(SampleBusObjTest, TheBaseComponentAnswersItsMethodsByNameInAnyCase) {
    COVBusObj* bo = BusObj();
    ASSERT_TRUE(bo);
    COVBusComp* account = BusComp(bo, "Account");
    struct Case { const char* name; CStringArray args; uint16_t status; const char* result; };
    const Case before[] = {
        {"IsExecuted", {}, 0, "N"},
        {"isexecuted", {}, 0, "N"},
        {"ISFIELDACTIVE", {"Name"}, 0, "Y"},
        {"IsFieldActive", {}, 0, ""},            // the wrong number of arguments does nothing
        {"IsFieldActive", {"Name", "Type"}, 0, ""},
        {"ReExecuteReport", {}, 0, account->GetMaxCursorSize() > 0 ? "Y" : "N"},
        {"UpdateLinks", {}, 0, ""},
        {"EnableNotify", {}, 0, ""},
        {"addqueryspec", {"x"}, OVMSG_METHOD_UNKNOWN, ""},  // the query list's, not the base's
        {"No Such Method", {}, OVMSG_METHOD_UNKNOWN, ""},
    };
    for (const Case& c : before) {
        // InvokeMethod takes its arguments by a reference it may write through, so it gets a copy
        // of the constant case.
        CStringArray args = c.args;
        // The old text must be gone after the call, also when the method is unknown or was given
        // the wrong number of arguments.
        std::string result = "left over";
        EXPECT_EQ(account->InvokeMethod(c.name, args, result), c.status) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        // A known name counts as invocable whatever its arguments: IsFieldActive without any does
        // nothing, yet the answer is 1.
        EXPECT_EQ(account->CanInvokeMethod(c.name), c.status ? 0 : 1) << c.name;
    }
    EXPECT_NE(storetest::FirstMessage(*account).find("No Such Method"), std::string::npos);

    struct Ignore { CStringArray args; int ignore; };
    // Either case of the letter is taken. The empty list follows a Y, so its 0 shows that a
    // missing argument turns the flag off and does not just leave it.
    const Ignore ignores[] = {{{"y"}, 1}, {{"N"}, 0}, {{"Y"}, 1}, {{}, 0}};
    for (const Ignore& c : ignores) {
        CStringArray args = c.args;
        std::string result;
        EXPECT_EQ(account->InvokeMethod("SetIgnoreMaxCursorSize", args, result), 0);
        EXPECT_EQ(account->IsIgnoreMaxCursorSize(), c.ignore);
    }
    ASSERT_EQ(account->Execute(0, 0, 0), 0);
    CStringArray none;
    std::string result;
    EXPECT_EQ(account->InvokeMethod("IsExecuted", none, result), 0);
    EXPECT_EQ(result, "Y");
    EXPECT_EQ(account->InvokeMethod("SetForwardOnly"), 0);
    EXPECT_EQ(account->IsForwardOnly(), 1);

    // The count must match exactly: with 1 expected, one argument passes, while two and none both
    // fail.
    EXPECT_EQ(account->CheckNumMethodParms("Pick", {"a"}, 1), 0);
    EXPECT_EQ(account->CheckNumMethodParms("Pick", {"a", "b"}, 1), OVMSG_METHOD_ARG_COUNT);
    EXPECT_EQ(storetest::FirstMessage(*account), "The method Pick was given 2 arguments; it takes 1.");
    EXPECT_EQ(account->CheckNumMethodParms("Pick", {}, 1), OVMSG_METHOD_ARG_COUNT);
    account->Release();
    bo->Release();
}

}  // namespace
