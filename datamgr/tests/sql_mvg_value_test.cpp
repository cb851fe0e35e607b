// Values of multi-value fields read through the group's child object on the recording
// connector: the primary row's value, the first row when the primary is missing (repaired only
// where the object may write), a recorded active row, and the group operations of the record
// source; the parent's values that the group's moves empty, the parent's values a group reads,
// and the group's columns that the parent's activation selects.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/bool_value.h"
#include "common/datum.h"
#include "common/tests/test_messages.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/query_eval.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/tests/query_eval_test_util.h"
#include "datamgr/tests/scripted_session_test_util.h"
#include "datamgr/tests/sql_obj_test_util.h"

namespace {

using sqlobjtest::SqlObjPtr;

const std::vector<std::map<std::string, std::string>> kContactRows = {
    {{"Id", "C1"}, {"Last Name", "Adams"}}, {{"Id", "C9"}, {"Last Name", "Baker"}}, {{"Id", "C4"}, {"Last Name", "Clark"}}};

class MvgValueTest : public sqlobjtest::ScriptedSessionTest {
protected:
    MvgValueTest() : ScriptedSessionTest("deletes") {}

    // A client on its registered record, whose contacts group answers kContactRows (C9 is the
    // primary).
    SqlObjPtr RegisteredClient(COVRecord& client, COVSqlObj*& contacts) {
        SqlObjPtr clients = Queried("Client", {{{"Id", "A1"}, {"Name", "Acme"}, {"Primary Contact Id", "C9"}}});
        contacts = nullptr;
        EXPECT_EQ(clients->Home(&client), 0);
        EXPECT_EQ(clients->RegisterRecord(&client), 0);
        EXPECT_EQ(clients->GetMvgSqlObj("Contact", contacts, 0), 0);
        if (contacts) Answer(*contacts, kContactRows);
        return clients;
    }
    // An account with that primary on its record, whose contacts group (last names selected)
    // answers rows.
    SqlObjPtr AccountOnItsRecord(COVRecord& account, const std::string& primaryId, COVSqlObj*& contacts,
                                 const std::vector<std::map<std::string, std::string>>& rows) {
        SqlObjPtr accounts =
            Queried("Account", {{{"Id", "A1"}, {"Mod Id", "1"}, {"Name", "Acme"}, {"Primary Contact Id", primaryId}}});
        contacts = nullptr;
        EXPECT_EQ(accounts->Home(&account), 0);
        EXPECT_EQ(accounts->GetMvgSqlObj("Contact", contacts, 0), 0);
        if (!contacts) return accounts;
        EXPECT_EQ(contacts->ActivateField("Last Name", 0), 0);
        Answer(*contacts, rows);
        return accounts;
    }
};

// A missing primary is repaired (the first row becomes the primary and is written) only where
// the object may write: never in a read-only session or for a component without updates.
TEST_F(MvgValueTest, TheValueIsThePrimarysAndAMissingPrimaryIsRepairedOnlyWhereWritable) {
    enum Mode { kWritable, kReadOnlySession, kNoUpdate };
    struct Case {
        const char* primaryId;
        Mode mode;
        const char* value;
        int missing;
        const char* primaryAfter;
    } cases[] = {
        {"C9", kWritable, "Baker", 0, "C9"},  // the primary row
        {"C7", kReadOnlySession, "Adams", 1, "C7"},
        {"C7", kNoUpdate, "Adams", 1, "C7"},
        {"", kReadOnlySession, "Adams", 1, ""},
        {"C7", kWritable, "Adams", 0, "C1"},  // repaired: the first row is the primary
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.primaryId) + " mode " + std::to_string(c.mode));
        if (&c != cases) {  // a fresh script: the connector answers a text with its first rows
            TearDown();
            SetUp();
        }
        Def("Account").m_bNoUpdate = c.mode == kNoUpdate;
        // The objects take the session's flag when they are made.
        m_session->Model().SetReadOnlySession(c.mode == kReadOnlySession);
        SqlObjPtr accounts = Queried(
            "Account", {{{"Id", "A1"}, {"Mod Id", "1"}, {"Name", "Acme"}, {"Primary Contact Id", c.primaryId}}});
        COVRecord account;
        ASSERT_EQ(accounts->Home(&account), 0);
        COVSqlObj* contacts = nullptr;
        ASSERT_EQ(accounts->GetMvgSqlObj("Contact", contacts, 0), 0);
        ASSERT_EQ(contacts->ActivateField("Last Name", 0), 0);
        Answer(*contacts, {{{"Id", "C1"}, {"Last Name", "Adams"}}, {{"Id", "C9"}, {"Last Name", "Baker"}}});
        std::string value;
        ASSERT_EQ(accounts->FieldValue(&account, "Contact Last Name", value), 0) << FirstMessageText(*accounts);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(accounts->m_bMvgPrimaryMissing, c.missing);
        std::string primary;
        accounts->GetRecordValue(&account, "Primary Contact Id", primary, 1);
        EXPECT_EQ(primary, c.primaryAfter);
        EXPECT_EQ(accounts->m_nWriteState, 0);
        bool wrote = false;
        for (const std::string& call : Script().TakeCalls()) wrote = wrote || call.find("UPDATE") != std::string::npos;
        EXPECT_EQ(wrote, std::string(c.primaryAfter) != c.primaryId);

        // A recorded active row is read instead of the primary.
        ASSERT_EQ(accounts->SetMvgActive(&account, "Contact", "C1"), 0);
        ASSERT_EQ(accounts->FieldValue(&account, "Contact Last Name", value), 0);
        EXPECT_EQ(value, "Adams");
        Def("Account").m_bNoUpdate = 0;
    }
}

// A repair whose write meets a row changed by someone else (no row updated) still reads.
TEST_F(MvgValueTest, AConflictWhileRepairingThePrimaryDoesNotFailTheRead) {
    COVRecord account;
    COVSqlObj* contacts = nullptr;
    SqlObjPtr accounts = AccountOnItsRecord(account, "C7", contacts, {{{"Id", "C1"}, {"Last Name", "Adams"}}});
    ASSERT_TRUE(contacts);
    Script().SetWriteRows(0);
    std::string value;
    ASSERT_EQ(accounts->FieldValue(&account, "Contact Last Name", value), 0) << FirstMessageText(*accounts);
    EXPECT_EQ(value, "Adams");
    EXPECT_EQ(accounts->m_nWriteState, 0);
    bool wrote = false;
    for (const std::string& call : Script().TakeCalls()) wrote = wrote || call.find("UPDATE") != std::string::npos;
    EXPECT_TRUE(wrote);
}

TEST_F(MvgValueTest, TheRecordSourceCountsWalksAndTellsThePrimary) {
    COVRecord account;
    COVSqlObj* contacts = nullptr;
    SqlObjPtr accounts = AccountOnItsRecord(account, "C9", contacts, kContactRows);
    ASSERT_TRUE(contacts);
    COVQueryRecordSource* source = accounts->GetRecordSource();
    int32_t count = 0;
    ASSERT_EQ(source->GetMvgRowCount(&account, "Contact", count, *accounts), 0) << FirstMessageText(*accounts);
    EXPECT_EQ(count, 3);

    COVSqlField* field = nullptr;
    ASSERT_EQ(accounts->GetSqlField("Contact Last Name", field), 0);
    std::vector<std::string> seen;
    std::vector<std::string> active;
    ASSERT_EQ(source->WalkMvgRows(&account, *field, 1,
                                  [&](const COVDatum& value, int& stop) -> uint16_t {
                                      std::string text;
                                      value.GetAsString(text);
                                      seen.push_back(text);
                                      std::string read;
                                      accounts->FieldValue(&account, "Contact Last Name", read);
                                      active.push_back(read);
                                      stop = text == "Baker";
                                      return 0;
                                  },
                                  *accounts),
              0);
    EXPECT_EQ(seen, (std::vector<std::string>{"Adams", "Baker"}));
    EXPECT_EQ(active, seen);
    // Afterwards nothing is recorded as active: the primary is read again.
    std::string value;
    ASSERT_EQ(accounts->FieldValue(&account, "Contact Last Name", value), 0);
    EXPECT_EQ(value, "Baker");

    COVBool primary;
    int moved = 0;
    ASSERT_EQ(contacts->PositionById("C9", nullptr, moved, 0), 0);
    ASSERT_EQ(contacts->GetRecordSource()->IsRecordPrimary(nullptr, primary, *contacts), 0);
    EXPECT_TRUE(static_cast<int>(primary));
    ASSERT_EQ(contacts->PositionById("C4", nullptr, moved, 0), 0);
    ASSERT_EQ(contacts->GetRecordSource()->IsRecordPrimary(nullptr, primary, *contacts), 0);
    EXPECT_FALSE(static_cast<int>(primary));
}

// Whether record holds a value in the field's slot.
bool Holds(COVSqlObj& obj, COVRecord& record, const std::string& name) {
    COVSqlField* field = nullptr;
    EXPECT_EQ(obj.GetSqlField(name, field), 0) << name;
    const std::string* held = nullptr;
    if (field) record.GetFieldData(field->m_nSlot, held);
    return held != nullptr;
}

std::string Read(COVSqlObj& obj, COVRecord* record, const std::string& name) {
    std::string value;
    EXPECT_EQ(obj.FieldValue(record, name, value), 0) << name << ": " << FirstMessageText(obj);
    return value;
}

// A move of the group by id empties the parent's values made from the group's fields; any other
// move empties also those that aggregate over the group, and what is made from them.
TEST_F(MvgValueTest, TheGroupsMovesEmptyTheParentsValuesThatDependOnIt) {
    COVRecord client;
    COVSqlObj* contacts = nullptr;
    SqlObjPtr clients = RegisteredClient(client, contacts);
    ASSERT_TRUE(contacts);
    const char* const kDerived[] = {"Contact Label", "Contact Count", "Contact Count Plus"};
    auto readAll = [&] {
        EXPECT_EQ(Read(*clients, &client, "Contact Label"), "Baker!");
        EXPECT_EQ(Read(*clients, &client, "Contact Count"), "3");
        EXPECT_EQ(Read(*clients, &client, "Contact Count Plus"), "4");
        for (const char* name : kDerived) EXPECT_TRUE(Holds(*clients, client, name)) << name;
    };
    readAll();

    int moved = 0;
    ASSERT_EQ(contacts->PositionById("C1", nullptr, moved, 0), 0);
    ASSERT_EQ(moved, 1);
    EXPECT_FALSE(Holds(*clients, client, "Contact Label"));
    EXPECT_TRUE(Holds(*clients, client, "Contact Count"));
    EXPECT_TRUE(Holds(*clients, client, "Contact Count Plus"));

    readAll();
    ASSERT_EQ(contacts->NextRecord(nullptr), 0);
    for (const char* name : kDerived) EXPECT_FALSE(Holds(*clients, client, name)) << name;

}

// Counting the group fetches all of it and leaves it on the row it was on; a group that was on no
// row is left on one, and the parent's values made from the group are emptied as after a move.
TEST_F(MvgValueTest, CountingTheGroupKeepsItsRowOrTellsTheParentOfTheMove) {
    COVRecord client;
    COVSqlObj* contacts = nullptr;
    SqlObjPtr clients = RegisteredClient(client, contacts);
    ASSERT_TRUE(contacts);
    EXPECT_EQ(Read(*clients, &client, "Contact Label"), "Baker!");
    EXPECT_EQ(Read(*clients, &client, "Contact Count"), "3");
    EXPECT_EQ(Read(*contacts, nullptr, "Id"), "C9");
    EXPECT_TRUE(Holds(*clients, client, "Contact Label"));
    EXPECT_EQ(Read(*clients, &client, "Contact Label"), "Baker!");

    // The group queried again is on no row; a value made from it that the record still holds
    // goes when the count moves the group.
    Answer(*contacts, kContactRows);
    ASSERT_EQ(contacts->Execute(0, 0, 0), 0);
    ASSERT_LT(contacts->m_pDataList->GetCurrentRowIndex(), 0);
    COVSqlField* label = nullptr;
    ASSERT_EQ(clients->GetSqlField("Contact Label", label), 0);
    const std::string stale = "Stale!";
    client.SetFieldData(label->m_nSlot, &stale);
    int32_t count = 0;
    ASSERT_EQ(clients->GetRecordSource()->GetMvgRowCount(&client, "Contact", count, *clients), 0);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(Holds(*clients, client, "Contact Label"));

    // A walk over the rows likewise.
    ASSERT_EQ(contacts->Execute(0, 0, 0), 0);
    client.SetFieldData(label->m_nSlot, &stale);
    COVSqlField* lastName = nullptr;
    ASSERT_EQ(clients->GetSqlField("Contact Last Name", lastName), 0);
    int visited = 0;
    ASSERT_EQ(clients->GetRecordSource()->WalkMvgRows(&client, *lastName, 0,
                                                      [&](const COVDatum&, int&) -> uint16_t {
                                                          ++visited;
                                                          return 0;
                                                      },
                                                      *clients),
              0);
    EXPECT_EQ(visited, 3);
    EXPECT_FALSE(Holds(*clients, client, "Contact Label"));
}

// The group that carries the parent's visibility starts at the row of the visibility id, and at
// the primary when no id is set.
TEST_F(MvgValueTest, TheVisibilityGroupStartsAtTheVisibilityIdsRow) {
    SqlObjPtr clients = Queried("Client", {{{"Id", "A1"}, {"Name", "Acme"}, {"Primary Contact Id", "C9"}}});
    COVRecord client;
    ASSERT_EQ(clients->Home(&client), 0);
    COVSqlObj* contacts = nullptr;
    ASSERT_EQ(clients->GetMvgSqlObj("Contact", contacts, 0), 0);
    Def("Client").m_visMVLink = "Contact";
    for (const char* visibilityId : {"C4", ""}) {
        SCOPED_TRACE(visibilityId);
        clients->m_strMvgVisibilityId = visibilityId;
        Answer(*contacts, {{{"Id", "C1"}, {"Last Name", "Adams"}},
                           {{"Id", "C9"}, {"Last Name", "Baker"}},
                           {{"Id", "C4"}, {"Last Name", "Clark"}}});
        ASSERT_EQ(contacts->Execute(0, 0, 0), 0);
        int positioned = 0;
        ASSERT_EQ(contacts->PositionOnPrimary(positioned), 0) << FirstMessageText(*contacts);
        EXPECT_EQ(positioned, 1);
        EXPECT_EQ(Read(*contacts, nullptr, "Id"), *visibilityId ? "C4" : "C9");
    }
    Def("Client").m_visMVLink.clear();
}

// A primary read through the primary join shows only together with the parent's intersection row
// for it: a fetched row without that row holds no primary values, in the row list and the record.
TEST_F(MvgValueTest, APrimaryJoinedWithoutItsIntersectionRowReadsEmpty) {
    SqlObjPtr accounts(m_session->NewSqlObj(Def("Zoned Account")));
    COVMVLinkDef* link = nullptr;
    ASSERT_TRUE(Def("Zoned Account").GetMVLinkDef("Territory", link) && link);
    ASSERT_FALSE(link->m_primaryJoinAlias.empty());
    ASSERT_FALSE(link->m_interJoinAlias.empty());
    const std::string primaryId = link->m_primaryJoinAlias + ".Id";
    const std::string interId = link->m_interJoinAlias + ".Id";
    COVSqlField* name = nullptr;
    COVSqlField* joinedName = nullptr;
    ASSERT_EQ(accounts->GetSqlField("Territory Name", name), 0);
    ASSERT_EQ(name->GetSurrogateField(joinedName), 0);
    ASSERT_TRUE(joinedName);
    const std::string joined = joinedName->GetFieldName();
    Answer(*accounts, {{{"Id", "A1"}, {"Primary Territory Id", "T1"}, {primaryId, "T1"}, {joined, "North"}},
                       {{"Id", "A2"}, {"Primary Territory Id", "T2"}, {primaryId, "T2"}, {interId, "X2"},
                        {joined, "South"}},
                       {{"Id", "A3"}, {"Primary Territory Id", "No Match Row Id"}}});
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << FirstMessageText(*accounts);
    COVRecord record;
    ASSERT_EQ(accounts->Home(&record), 0);
    EXPECT_EQ(Read(*accounts, nullptr, joined), "");
    EXPECT_EQ(Read(*accounts, nullptr, primaryId), "");
    EXPECT_EQ(Read(*accounts, &record, joined), "");
    EXPECT_EQ(Read(*accounts, nullptr, "Primary Territory Id"), "T1");
    ASSERT_EQ(accounts->NextRecord(&record), 0);
    EXPECT_EQ(Read(*accounts, nullptr, joined), "South");
    EXPECT_EQ(Read(*accounts, &record, "Territory Name"), "South");

    // Without visibility, a link whose auto primary stops under a visibility id reads the
    // primary from its group, not through the join.
    COVSqlObj* territories = nullptr;
    ASSERT_EQ(accounts->GetMvgSqlObj("Territory", territories, 0), 0);
    ASSERT_EQ(territories->ActivateField("Name", 0), 0);
    Answer(*territories, {{{"Id", "T5"}, {"Name", "East"}}, {{"Id", "T2"}, {"Name", "Southern"}}});
    link->m_bSwitch9 = 1;
    accounts->EnableMVGVisibility(0);
    EXPECT_EQ(Read(*accounts, nullptr, "Territory Name"), "Southern");
    accounts->EnableMVGVisibility(1);
    EXPECT_EQ(Read(*accounts, nullptr, "Territory Name"), "South");
    link->m_bSwitch9 = 0;

    // A primary id of no row reads the joined (empty) value without querying the group.
    ASSERT_EQ(accounts->NextRecord(&record), 0);
    Script().TakeCalls();
    EXPECT_EQ(Read(*accounts, &record, "Territory Name"), "");
    EXPECT_EQ(Script().TakeCalls(), std::vector<std::string>{});

    // A field of a link the definition does not have.
    COVSqlField* stray = nullptr;
    ASSERT_EQ(accounts->GetSqlField("Territory Name", stray), 0);
    const std::string linkName = stray->GetTableName();
    auto& links = Def("Zoned Account").m_mvLinkDefs;
    std::unique_ptr<COVMVLinkDef> kept = std::move(links[linkName]);
    links.erase(linkName);
    std::string value;
    EXPECT_EQ(accounts->FieldValue(nullptr, "Territory Name", value), 27455);
    links[linkName] = std::move(kept);
}

// While the parent's record is being written, the group's moves empty its values before and
// after the edit, and a change of a group field empties the pending values made from it.
TEST_F(MvgValueTest, WhileTheParentIsEditedTheGroupEmptiesItsCurrentAndPendingValues) {
    SqlObjPtr clients = Queried("Client", {{{"Id", "A1"}, {"Name", "Acme"}, {"Primary Contact Id", "C9"}}});
    COVRecord client;
    ASSERT_EQ(clients->Home(&client), 0);
    COVSqlObj* contacts = nullptr;
    ASSERT_EQ(clients->GetMvgSqlObj("Contact", contacts, 0), 0);
    Answer(*contacts, {{{"Id", "C9"}, {"Last Name", "Baker"}}});
    EXPECT_EQ(Read(*clients, &client, "Contact Count"), "1");
    ASSERT_EQ(clients->UpdateRecord(&client), 0) << FirstMessageText(*clients);
    COVRecord contact;
    ASSERT_EQ(contacts->Home(&contact), 0);
    // The group's move empties the value read before the edit, which an undo would show again.
    EXPECT_FALSE(Holds(*clients, client, "Contact Count"));
    ASSERT_EQ(contacts->UpdateRecord(&contact), 0) << FirstMessageText(*contacts);
    EXPECT_EQ(Read(*clients, &client, "Contact Label"), "Baker!");
    COVSqlField* label = nullptr;
    ASSERT_EQ(clients->GetSqlField("Contact Label", label), 0);
    const std::string* pending = nullptr;
    client.GetNewFieldData(label->m_nSlot, pending);
    ASSERT_TRUE(pending);

    COVSqlField* lastName = nullptr;
    ASSERT_EQ(contacts->GetSqlField("Last Name", lastName), 0);
    ASSERT_EQ(contacts->InvalCalcs(lastName, &contact), 0) << FirstMessageText(*contacts);
    client.GetNewFieldData(label->m_nSlot, pending);
    EXPECT_FALSE(pending);
    ASSERT_EQ(contacts->UndoRecord(), 0);
    ASSERT_EQ(clients->UndoRecord(), 0);
}

// A group reads its parent's values with its record handed to the parent for the time of the
// outermost read; values of a component further up come from the parent's link field values.
TEST_F(MvgValueTest, AGroupReadsItsParentsValuesAndThoseFurtherUp) {
    SqlObjPtr clients = Queried("Client", {{{"Id", "A1"}, {"Name", "Acme"}, {"Primary Contact Id", "C9"}}});
    COVRecord client;
    ASSERT_EQ(clients->Home(&client), 0);
    COVSqlObj* contacts = nullptr;
    ASSERT_EQ(clients->GetMvgSqlObj("Contact", contacts, 0), 0);
    COVRecord contact;

    std::vector<COVRecord*> handed;
    auto handedNow = [&] {
        auto it = clients->m_mapMvgRecords.find("Contact");
        return it == clients->m_mapMvgRecords.end() ? nullptr : it->second;
    };
    struct ReaderReset {
        ~ReaderReset() { COVSqlObj::SetSessionValueReader(nullptr); }
    } reset;
    COVSqlObj::SetSessionValueReader([&](COVModelPhysDef*, int, std::string& text) {
        handed.push_back(handedNow());
        // A read inside the read keeps the record with the parent.
        std::string inner;
        int innerFound = 0;
        EXPECT_EQ(contacts->GetParentFieldValue(nullptr, "Client", "Name", inner, innerFound), 0);
        EXPECT_EQ(inner, "Acme");
        handed.push_back(handedNow());
        text = "TESTER";
        return 1;
    });
    std::string value;
    int found = 0;
    ASSERT_EQ(contacts->GetParentFieldValue(&contact, "Client", "Login", value, found), 0)
        << FirstMessageText(*contacts);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(value, "TESTER");
    EXPECT_EQ(handed, (std::vector<COVRecord*>{&contact, &contact}));
    EXPECT_EQ(handedNow(), nullptr);

    const std::map<std::string, std::string> above = {{"Holding.Code", "H7"}};
    ASSERT_EQ(clients->SetLinkFldVals(&above), 0);
    std::map<std::string, std::string> values;
    ASSERT_EQ(clients->GetLinkFldVals(nullptr, values), 0);
    EXPECT_EQ(values, (std::map<std::string, std::string>{{"Client.Id", "A1"}, {"Holding.Code", "H7"}}));
    struct Case {
        const char* busComp;
        const char* field;
        int found;
        const char* value;
    } cases[] = {
        {"Holding", "Code", 1, "H7"},
        {"Holding", "Other", 0, ""},
        {"Client", "Name", 1, "Acme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.busComp) + "." + c.field);
        ASSERT_EQ(contacts->GetParentFieldValue(&contact, c.busComp, c.field, value, found), 0);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(handedNow(), nullptr);
    }
}

// Activating a multi-value field selects its destination field in the group, and a group made
// while it is active selects it at once, named in messages as the parent names it.
TEST_F(MvgValueTest, TheParentsActivationSelectsTheDestinationFieldInTheGroup) {
    auto selectList = [](const std::string& sql) { return sql.substr(0, sql.find(" FROM ")); };
    {
        SqlObjPtr clients(m_session->NewSqlObj(Def("Client")));
        clients->DeactivateFields(0);
        COVSqlObj* contacts = nullptr;
        ASSERT_EQ(clients->GetMvgSqlObj("Contact", contacts, 0), 0);
        COVSqlField* lastName = nullptr;
        ASSERT_EQ(contacts->GetSqlField("Last Name", lastName), 0);
        EXPECT_TRUE(lastName->IsInactive(4));
        ASSERT_EQ(clients->ActivateField("Contact Last Name", 0), 0);
        EXPECT_FALSE(lastName->IsInactive(4));
        ASSERT_EQ(contacts->Execute(1, 0, 0), 0) << FirstMessageText(*contacts);
        EXPECT_NE(selectList(contacts->GetSqlText()).find("LAST_NAME"), std::string::npos) << contacts->GetSqlText();
    }
    SqlObjPtr clients(m_session->NewSqlObj(Def("Client")));
    COVSqlObj* contacts = nullptr;
    ASSERT_EQ(clients->GetMvgSqlObj("Contact", contacts, 0), 0);
    COVSqlField* lastName = nullptr;
    ASSERT_EQ(contacts->GetSqlField("Last Name", lastName), 0);
    EXPECT_FALSE(lastName->IsInactive(4));
    EXPECT_EQ(lastName->GetErrorName(), "Contact Last Name");
    ASSERT_EQ(contacts->Execute(1, 0, 0), 0) << FirstMessageText(*contacts);
    EXPECT_NE(selectList(contacts->GetSqlText()).find("LAST_NAME"), std::string::npos) << contacts->GetSqlText();
}

// Deactivating keeps what the object always needs: force-active fields (also the columns other
// tables copy) and the primary id of a multi-value link on the base table; a forced
// deactivation keeps none of them.
TEST_F(MvgValueTest, DeactivationKeepsForceActiveFieldsAndBaseTablePrimaries) {
    SqlObjPtr clients(m_session->NewSqlObj(Def("Client")));
    auto inactive = [&](const char* name) {
        COVSqlField* field = nullptr;
        EXPECT_EQ(clients->GetSqlField(name, field), 0) << name;
        return field && field->IsInactive(4);
    };
    clients->DeactivateFields(0);
    EXPECT_TRUE(inactive("Contact Label"));
    EXPECT_FALSE(inactive("Territory Id"));
    EXPECT_FALSE(inactive("Primary Contact Id"));
    EXPECT_FALSE(inactive("Name"));  // copied into the orders' rows, so always selected
    clients->DeactivateFields(1);
    for (const char* name : {"Territory Id", "Primary Contact Id", "Name"}) EXPECT_TRUE(inactive(name)) << name;

    // A definition that keeps its fields active keeps them, except for a sub-query's forced
    // deactivation.
    SqlObjPtr kept(m_session->NewSqlObj(Def("Client")));
    Def("Client").m_bAllFieldsActive = 1;
    clients = std::move(kept);
    clients->DeactivateFields(0);
    EXPECT_FALSE(inactive("Contact Label"));
    clients->DeactivateFields(1);
    EXPECT_TRUE(inactive("Contact Label"));
    Def("Client").m_bAllFieldsActive = 0;
}

// After a deactivation and a new activation the group is queried again for the same parent row.
TEST_F(MvgValueTest, AGroupDeactivatedAndActivatedAgainIsQueriedAgain) {
    COVRecord account;
    COVSqlObj* contacts = nullptr;
    SqlObjPtr accounts = AccountOnItsRecord(account, "C9", contacts, kContactRows);
    ASSERT_TRUE(contacts);
    EXPECT_EQ(Read(*accounts, nullptr, "Contact Last Name"), "Baker");

    contacts->DeactivateFields(0);
    ASSERT_EQ(contacts->ActivateField("Last Name", 0), 0);
    ASSERT_EQ(contacts->ActivateField("Account Id", 0), 0);
    Answer(*contacts, {{{"Id", "C1"}, {"Last Name", "Adams"}, {"Account Id", "A1"}},
                       {{"Id", "C9"}, {"Last Name", "Brown"}, {"Account Id", "A1"}}});
    EXPECT_EQ(Read(*accounts, nullptr, "Contact Last Name"), "Brown");
    EXPECT_EQ(Read(*contacts, nullptr, "Account Id"), "A1");
}

// A multi-value field activated after its group ran has the group queried again for the same
// parent row, now with the field's column.
TEST_F(MvgValueTest, AFieldActivatedAfterItsGroupRanHasTheGroupQueriedAgain) {
    // The group's statement with the last name selected answers the contacts.
    SqlObjPtr scratch(m_session->NewSqlObj(Def("Client")));
    COVSqlObj* selecting = nullptr;
    ASSERT_EQ(scratch->GetMvgSqlObj("Contact", selecting, 0), 0);
    Answer(*selecting, kContactRows);

    SqlObjPtr clients(m_session->NewSqlObj(Def("Client")));
    clients->DeactivateFields(0);
    Answer(*clients, {{{"Id", "A1"}, {"Name", "Acme"}, {"Primary Contact Id", "C9"}}});
    ASSERT_EQ(clients->Execute(0, 0, 0), 0) << FirstMessageText(*clients);
    COVRecord client;
    ASSERT_EQ(clients->Home(&client), 0);
    COVSqlObj* contacts = nullptr;
    ASSERT_EQ(clients->GetMvgSqlObj("Contact", contacts, 0), 0);
    Answer(*contacts, {{{"Id", "C1"}}, {{"Id", "C9"}}, {{"Id", "C4"}}});
    ASSERT_EQ(contacts->ValidateMvgState(), 0) << FirstMessageText(*contacts);
    ASSERT_NE(contacts->GetSqlText(), selecting->GetSqlText());

    ASSERT_EQ(clients->ActivateField("Contact Last Name", 0), 0);
    EXPECT_EQ(Read(*clients, &client, "Contact Last Name"), "Baker");
    EXPECT_EQ(contacts->GetSqlText(), selecting->GetSqlText());
}

}  // namespace
