// The set-up of business components for querying, on the bc_setup fixture, in a session on the
// recording connector: translated codes, the extension table, visibility, multi-value links,
// drilldown hot fields, the pool of SQL objects, and set-ups that fail.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/udf_applet.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/db_name.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/table_def.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/engine_test_util.h"
#include "platform/core/library.h"

namespace {

// Fixture for set-ups read from the bc_setup definitions. The helpers that return a reference
// first record a test failure and then throw, since a missing definition, field or join leaves
// nothing to refer to; the throw ends that test instead of letting it go on with a null pointer.
class BCSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No data-source finder: the definitions find theirs through the session.
        m_session = std::make_unique<enginetest::Session>("TableOwner = ORV\n", "bc_setup");
    }
    void TearDown() override { m_session.reset(); }

    // Asks the global state on each call and keeps nothing, so a test that replaces m_session does
    // not go on with a store obtained earlier. A session must exist when it is called.
    COVDefStore& Store() { return *COVDataMgrState::GetState()->GetDefStore(); }
    // The definition, loaded and set up.
    COVSqlBCDef& Def(const std::string& name) {
        // Starts as null so that a lookup that hands back nothing can be told from one that fails
        // but still sets the pointer. A non-zero status alone is recorded with the store's message
        // and does not throw.
        COVSqlBCDef* def = nullptr;
        EXPECT_EQ(Store().GetSqlBCDef(name, def, 1, 1), 0) << storetest::FirstMessage(Store());
        if (!def) throw std::runtime_error("no definition " + name);
        EXPECT_TRUE(def->m_bSetUp);
        return *def;
    }
    // The lookups on a definition return non-zero when they find something, the opposite of the
    // store's Get calls, where 0 is success. Mixing the two up would turn the check round.
    static COVSqlFieldDef& Field(COVSqlBCDef& def, const std::string& name) {
        COVSqlFieldDef* field = nullptr;
        EXPECT_TRUE(def.GetSqlFieldDef(name, field)) << name;
        if (!field) throw std::runtime_error("no field " + name);
        return *field;
    }
    static COVJoinDef& Join(COVSqlBCDef& def, const std::string& alias) {
        COVJoinDef* join = nullptr;
        EXPECT_TRUE(def.GetJoinDef(alias, join)) << alias;
        if (!join) throw std::runtime_error("no join " + alias);
        return *join;
    }
    // Records no failure when the alias is missing, so a test can use it to expect absence, where
    // Join would fail and throw.
    static bool HasJoin(COVSqlBCDef& def, const std::string& alias) {
        COVJoinDef* join = nullptr;
        return def.GetJoinDef(alias, join) != 0;
    }

    std::unique_ptr<enginetest::Session> m_session;
};

// The field's column and table (or join alias).
void ExpectOn(const COVSqlFieldDef& field, const std::string& column, const std::string& table) {
    // A mismatch is reported at these lines and not at the caller's, so the field's name goes into
    // the message to show which of many calls failed.
    EXPECT_EQ(field.m_colName, column) << field.m_fieldName;
    EXPECT_EQ(field.m_tableName, table) << field.m_fieldName;
}

// Sources and columns pair up by position: {"Primary Contact Id", "Id"} with {"CONTACT_ID",
// "TICKET_ID"} means the first source matches CONTACT_ID and the second TICKET_ID. The order is
// therefore part of what is compared. An outer value of 1 expects an outer join, 0 an inner one.
void ExpectJoin(const COVJoinDef& join, const std::string& table, const CStringArray& sources,
                const CStringArray& columns, int outer) {
    EXPECT_EQ(join.m_tableName, table) << join.m_alias;
    EXPECT_EQ(join.m_sourceFields, sources) << join.m_alias;
    EXPECT_EQ(join.m_destColumns, columns) << join.m_alias;
    EXPECT_EQ(join.m_bOuterJoin, outer) << join.m_alias;
}

TEST_F(BCSetupTest, TranslatedCodesGetCompanionsAndJoinsNumberedFromZero) {
    COVSqlBCDef& ticket = Def("Ticket");
    // The data source came from the session's configuration.
    EXPECT_EQ(ticket.m_tableOwner, "ORV");
    struct Case {
        const char* field;
        const char* type;
        const char* alias;
        int transPickList;
    };
    // The two rows differ in the pick-list flag as well as in type and number, so the flag is
    // shown to follow the field and not to be a constant.
    const Case cases[] = {
        {"Status", "TICKET_STATUS", "(Trans Code Join 0) - O_LST_OF_VAL", 0},
        {"Priority", "TICKET_PRIORITY", "(Trans Code Join 1) - O_LST_OF_VAL", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string n = c.field;
        COVSqlFieldDef& field = Field(ticket, n);
        EXPECT_EQ(field.m_transTableName, "O_LST_OF_VAL");
        EXPECT_EQ(field.m_transType, c.type);
        EXPECT_EQ(field.m_bTransPickList, c.transPickList);
        COVSqlFieldDef& code = Field(ticket, n + ".TransCode");
        // The code companion reads the same base-table column as the field itself, which gives the
        // untranslated value to join on and to look up.
        ExpectOn(code, field.m_colName, "O_TICKET");
        EXPECT_TRUE(code.m_bNoCopy);
        COVSqlFieldDef& calc = Field(ticket, n + ".TransValCalc");
        EXPECT_TRUE(calc.m_bCalculated);
        // For Status the whole expression is "LookupTransValue ([Status.TransCode], O_LST_OF_VAL,
        // TICKET_STATUS)". It is compared as text, so spacing and argument order count.
        EXPECT_EQ(calc.m_calcExpr, "LookupTransValue ([" + n + ".TransCode], O_LST_OF_VAL, " + c.type + ")");
        // The list-of-values table holds its values itself: the code join is the value join.
        COVJoinDef& join = Join(ticket, c.alias);
        // Outer, so a ticket whose code has no matching list row is still returned.
        ExpectJoin(join, "O_LST_OF_VAL", {n + ".TransCode"}, {"NAME"}, 1);
        // Only list rows of the field's own type: a code may mean something else in another.
        using Constants = std::vector<std::pair<std::string, std::string>>;
        EXPECT_EQ(join.m_destConstants, (Constants{{"TYPE", c.type}}));
        EXPECT_EQ(join.m_sourceTable, "O_TICKET");
        // The IS NULL half accepts a null language, which is also what the outer join yields when
        // it finds no list row. With the first half alone such rows would not satisfy the
        // condition.
        EXPECT_EQ(join.m_searchSpec, "[" + n + ".TransLang] = LOVLanguage () OR [" + n + ".TransLang] IS NULL");
        ExpectOn(Field(ticket, n + ".TransValJoin"), "VAL", c.alias);
        ExpectOn(Field(ticket, n + ".TransLang"), "LANG_ID", c.alias);
    }
    // Two translated fields take the numbers 0 and 1, so a join numbered 2 would mean that one had
    // been made twice or for a field without translation.
    EXPECT_FALSE(HasJoin(ticket, "(Trans Code Join 2) - O_LST_OF_VAL"));
    // Counts the translation joins alone: the same component also has joins named "(Mvg Join 0)"
    // to "(Mvg Join 2)", which run on a numbering of their own.
    EXPECT_EQ(ticket.m_generatedJoinCount, 2);

    // A component on the list-of-values table gets its language and active-flag fields.
    COVSqlBCDef& lov = Def("List Of Values");
    EXPECT_EQ(lov.m_transLangField, "Translation Language Field");
    ExpectOn(Field(lov, "Translation Language Field"), "LANG_ID", "O_LST_OF_VAL");
    EXPECT_EQ(lov.m_activeFlagField, "Active Entry Flag Field");
    ExpectOn(Field(lov, "Active Entry Flag Field"), "ACTIVE_FLG", "O_LST_OF_VAL");
}

TEST_F(BCSetupTest, TheExtensionTableIsJoinedWithItsSystemFields) {
    COVSqlBCDef& ticket = Def("Ticket");
    // The extension join takes the table's own name as its alias, with no generated number, and
    // the system fields below use that alias as their prefix.
    COVJoinDef& join = Join(ticket, "O_TICKET_X");
    EXPECT_TRUE(join.m_bExtensionJoin);
    // The extension row points back at its parent, so the base Id is matched to PAR_ROW_ID and not
    // to the extension's ROW_ID. Being outer, the join keeps tickets that have no extension row.
    ExpectJoin(join, "O_TICKET_X", {"Id"}, {"PAR_ROW_ID"}, 1);
    EXPECT_EQ(join.m_sourceTable, "O_TICKET");
    // Suffix and column of each system field: "Id" stands for the field "O_TICKET_X.Id" on ROW_ID.
    // "Extension Parent Id" reads the very column the join matches on.
    const std::pair<const char*, const char*> fields[] = {
        {"Id", "ROW_ID"},           {"Mod Id", "MODIFICATION_NUM"}, {"Created By", "CREATED_BY"},
        {"Updated By", "LAST_UPD_BY"}, {"Created", "CREATED"},      {"Updated", "LAST_UPD"},
        {"Conflict Id", "CONFLICT_ID"}, {"Extension Parent Id", "PAR_ROW_ID"},
    };
    for (const auto& [suffix, column] : fields) {
        COVSqlFieldDef& field = Field(ticket, std::string("O_TICKET_X.") + suffix);
        ExpectOn(field, column, "O_TICKET_X");
        EXPECT_TRUE(field.m_bSystemField) << suffix;
    }
    // One field of each kind, so a flag set on all fields alike would be caught.
    EXPECT_TRUE(Field(ticket, "Region").m_bExtensionField);
    EXPECT_FALSE(Field(ticket, "Title").m_bExtensionField);
}

TEST_F(BCSetupTest, EachFormOfVisibilityMakesItsFieldsAndJoins) {
    const std::string position = "Visibility Position Id";
    const std::string manager = "Visibility Manager Position Id";
    const std::string reporting = "Visibility Reporting Join";
    struct Case {
        const char* busComp;
        const char* positionColumn;  // empty: no position field
        const char* positionTable;
        bool reportingJoin;
    };
    // The position is reached in three ways: through the owner's own join, straight from the base
    // table, and through the team's intersection table. The fourth component has no position field
    // and so no reporting join, which would have nothing to start from.
    const Case cases[] = {
        {"Ticket", "PR_POSTN_ID", "Visibility Owner Join", true},
        {"Positioned Ticket", "POSTN_ID", "O_TICKET", true},
        {"Sales Ticket", "POSTN_ID", "Visibility Mvg Intersection Table Alias", true},
        {"Team Ticket", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busComp);
        COVSqlBCDef& def = Def(c.busComp);
        // Serves as the out parameter where the position field is expected to be absent; Field
        // cannot be used there, as it fails on a missing field.
        COVSqlFieldDef* field = nullptr;
        if (*c.positionColumn) {
            ExpectOn(Field(def, position), c.positionColumn, c.positionTable);
        } else {
            EXPECT_FALSE(def.GetSqlFieldDef(position, field));
        }
        EXPECT_EQ(HasJoin(def, reporting), c.reportingJoin);
        // The manager field is checked here just for the components with a reporting join. Team
        // Ticket has a field of the same name on something else, checked at the end of the test.
        if (c.reportingJoin) {
            COVJoinDef& join = Join(def, reporting);
            // Whatever the path to the position, the reporting join has the same shape: it starts
            // from the position field and matches POSITION_ID, and the manager field then reads
            // PAR_POSITION_ID from it.
            ExpectJoin(join, "O_POSTN_RPT", {position}, {"POSITION_ID"}, 0);
            EXPECT_TRUE(join.m_bOnDemand);
            ExpectOn(Field(def, manager), "PAR_POSITION_ID", reporting);
        }
    }

    // The owner path reaches the employee's position through a join of its own.
    COVJoinDef& owner = Join(Def("Ticket"), "Visibility Owner Join");
    ExpectJoin(owner, "O_EMP", {"Owner Id"}, {"ROW_ID"}, 0);
    EXPECT_TRUE(owner.m_bOnDemand);

    // Through the intersection: the parent and the position of each team member.
    COVSqlBCDef& sales = Def("Sales Ticket");
    ExpectOn(Field(sales, "Visibility Parent Id"), "TICKET_ID", "Visibility Mvg Intersection Table Alias");
    COVJoinDef& primary = Join(sales, "Visibility Mvg Alias");
    // Leads from the ticket's primary position to its row in O_POSTN. The intersection join below
    // is its pair and shares its first source field.
    ExpectJoin(primary, "O_POSTN", {"Primary Position Id"}, {"ROW_ID"}, 0);
    EXPECT_TRUE(primary.m_bVisibilityJoin);
    COVJoinDef& inter = Join(sales, "Visibility Mvg Intersection Table Alias");
    // Both halves are needed: the position alone would match that position's rows for other
    // tickets, and the ticket's Id alone would match all of its team members.
    ExpectJoin(inter, "O_TICKET_POSTN", {"Primary Position Id", "Id"}, {"POSTN_ID", "TICKET_ID"}, 0);
    // Compared by address: the pair must be this component's own join object, not another with
    // equal contents.
    EXPECT_EQ(inter.m_pPairJoinDef, &primary);
    ExpectOn(Field(sales, "Team.Child Id"), "POSTN_ID", "Visibility Mvg Intersection Table Alias");
    // The person's surrogate defaults to the person.
    EXPECT_EQ(Field(sales, "Visibility Mvg Alias.Team Position").m_preDefaultExpr, "System: LoginName");
    // The intersection component, registered with its link from the component.
    EXPECT_EQ(sales.m_visIntersectionBC, "Sales Ticket - Visibility Intersection");
    // The name is taken from the definition just checked, so this also shows that the generated
    // component can be fetched from the store like a declared one.
    COVSqlBCDef& visBC = Def(sales.m_visIntersectionBC);
    ExpectOn(Field(visBC, "Parent Id"), "TICKET_ID", "O_TICKET_POSTN");
    ExpectOn(Field(visBC, "Child Id"), "POSTN_ID", "O_TICKET_POSTN");
    ExpectOn(Field(visBC, "Role"), "ROLE", "O_TICKET_POSTN");
    EXPECT_EQ(Field(visBC, "Role").m_preDefaultExpr, "Member");
    COVLinkDef* link = nullptr;
    // The link's name is the parent component's name, a slash and the child's. Asserted, because
    // the pointer is dereferenced straight after.
    ASSERT_EQ(Store().GetLinkDef("Sales Ticket/Sales Ticket - Visibility Intersection", link), 0);
    EXPECT_EQ(link->m_childBusComp, visBC.m_name);
    EXPECT_EQ(link->m_destField, "Parent Id");

    // Team mode: the manager field is the team's, multi-valued.
    COVSqlFieldDef& team = Field(Def("Team Ticket"), manager);
    EXPECT_TRUE(team.m_bMultiValued);
    EXPECT_TRUE(team.m_bNoCopy);
    // The field has the name used by the reporting form, but sits on "Team" instead of the
    // "Visibility Reporting Join" alias.
    ExpectOn(team, "Sales Team Reports To", "Team");
}

TEST_F(BCSetupTest, MultiValueLinksGetPrimaryAndIntersectionJoinsWithSurrogates) {
    COVSqlBCDef& ticket = Def("Ticket");
    COVMVLinkDef* link = nullptr;
    // Asserted, because the link is dereferenced below and its address is compared with pointers
    // held by the joins.
    ASSERT_EQ(ticket.RequireMVLinkDef("Contacts", link), 0);
    // One numbering runs through the joins made for the link: the primary is 0, the intersection
    // 1, and a join belonging to the contact component 2. The first two names end in a table name,
    // the third in the alias the join has in the contact component: "Account", although its table
    // is O_ACCOUNT.
    const std::string primaryAlias = "(Mvg Join 0) - O_CONTACT";
    const std::string interAlias = "(Mvg Join 1) - O_TICKET_CON";
    const std::string accountAlias = "(Mvg Join 2) - Account";
    EXPECT_EQ(link->m_primaryJoinAlias, primaryAlias);
    EXPECT_EQ(link->m_interJoinAlias, interAlias);
    ASSERT_NE(link->m_pDestLinkDef, nullptr);
    EXPECT_EQ(link->m_pDestLinkDef->m_name, "Ticket/Contact");

    COVJoinDef& primary = Join(ticket, primaryAlias);
    ExpectJoin(primary, "O_CONTACT", {"Primary Contact Id"}, {"ROW_ID"}, 1);
    EXPECT_EQ(primary.m_pMVLinkDef, link);
    COVJoinDef& inter = Join(ticket, interAlias);
    // Matches the primary contact and the ticket together, which picks out the intersection row
    // that ties that contact to this ticket. "Contact Role" is read from that row.
    ExpectJoin(inter, "O_TICKET_CON", {"Primary Contact Id", "Id"}, {"CONTACT_ID", "TICKET_ID"}, 1);
    // The pairing is checked from both ends, as either join may be the one code starts from.
    EXPECT_EQ(inter.m_pPairJoinDef, &primary);
    EXPECT_EQ(primary.m_pPairJoinDef, &inter);
    // The contact's own join, reached from the primary contact.
    const std::string accountSource = accountAlias + " Source Account Id";
    // The account join starts from a column of the contact, which the ticket has no field for.
    // Set-up therefore adds one, named after the alias plus " Source Account Id", that reads
    // ACCOUNT_ID through the primary join.
    ExpectOn(Field(ticket, accountSource), "ACCOUNT_ID", primaryAlias);
    COVJoinDef& account = Join(ticket, accountAlias);
    ExpectJoin(account, "O_ACCOUNT", {accountSource}, {"ROW_ID"}, 1);
    // The source is the primary join's alias and not its table name, and the reference pointer
    // leads to that same join. The account join thus depends on the primary one being in the
    // query.
    EXPECT_EQ(account.m_sourceTable, primaryAlias);
    EXPECT_EQ(account.m_pRefJoinDef, &primary);

    struct Case {
        const char* field;
        std::string surrogate;
        const char* column;
        std::string alias;
    };
    // The surrogate's name is the alias it is read through, a dot and the field's name, so the
    // prefix shows which of the three joins supplies the value. "Contact Full Name" is calculated
    // and has no column, yet still carries the primary alias.
    const Case cases[] = {
        {"Contact Last Name", primaryAlias + ".Contact Last Name", "LAST_NAME", primaryAlias},
        {"Contact Full Name", primaryAlias + ".Contact Full Name", "", primaryAlias},
        {"Contact Role", interAlias + ".Contact Role", "ROLE", interAlias},
        {"Contact Account", accountAlias + ".Contact Account", "NAME", accountAlias},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        COVSqlFieldDef& field = Field(ticket, c.field);
        EXPECT_EQ(field.m_surrogateName, c.surrogate);
        COVSqlFieldDef& surrogate = Field(ticket, c.surrogate);
        ExpectOn(surrogate, c.column, c.alias);
        EXPECT_TRUE(surrogate.m_bSystemField);
        EXPECT_TRUE(surrogate.m_bHidden);
        // The surrogate names its field as parent, so field and surrogate can be followed in both
        // directions by name.
        EXPECT_EQ(surrogate.m_parentName, c.field);
    }
    // The calculated value is parsed again and written with this component's names of the
    // contact's fields.
    COVSqlFieldDef& full = Field(ticket, primaryAlias + ".Contact Full Name");
    EXPECT_TRUE(full.m_bCalculated);
    EXPECT_EQ(full.m_calcExpr, "[Contact First Name] + \" \" + [Contact Last Name]");

    COVSqlFieldDef& primaryId = Field(ticket, "Primary Contact Id");
    EXPECT_EQ(primaryId.m_preDefaultExpr, "No Match Row Id");
    EXPECT_TRUE(primaryId.m_bLinkSpec);
    // Indexing a map inserts a null entry when the key is missing, so an unindexed link shows up
    // as a failed comparison below and not as an exception.
    COVMVLinkDef* indexed = ticket.m_mvLinksByPrimaryId["Primary Contact Id"];
    EXPECT_EQ(indexed, link);
}

// Here the links form cycles: a component linked to itself, and two linked to each other. That Def
// returns at all is part of the test, as a set-up that followed the links without end would never
// reach the checks.
TEST_F(BCSetupTest, MultiValueLinksBackToTheComponentOrThroughEachOtherComplete) {
    // The child organisations: the parent's name comes through a join of the component's own.
    COVSqlBCDef& org = Def("Organization");
    const std::string primaryAlias = "(Mvg Join 0) - O_ORG";
    const std::string parentAlias = "(Mvg Join 1) - Parent";
    ExpectJoin(Join(org, primaryAlias), "O_ORG", {"Primary Child Id"}, {"ROW_ID"}, 1);
    // The alias and then the source field's name in the child component, built the same way as for
    // the contact's account.
    const std::string parentSource = parentAlias + " Source Parent Org Id";
    ExpectOn(Field(org, parentSource), "PAR_ORG_ID", primaryAlias);
    COVJoinDef& parent = Join(org, parentAlias);
    ExpectJoin(parent, "O_ORG", {parentSource}, {"ROW_ID"}, 1);
    // Both sides are addresses within the same definition; the parent's name is read relative to
    // the child organisation's row and not to the organisation being queried.
    EXPECT_EQ(parent.m_pRefJoinDef, &Join(org, primaryAlias));
    EXPECT_EQ(Field(org, "Child Name").m_surrogateName, primaryAlias + ".Child Name");
    EXPECT_EQ(Field(org, "Child Parent Name").m_surrogateName, parentAlias + ".Child Parent Name");
    ExpectOn(Field(org, parentAlias + ".Child Parent Name"), "NAME", parentAlias);

    // Each of two components reads a joined field of the other.
    struct Case { const char* busComp; const char* field; };
    const Case cases[] = {{"Loop A", "B Login"}, {"Loop B", "A Login"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busComp);
        COVSqlBCDef& def = Def(c.busComp);
        const std::string alias = "(Mvg Join 1) - Owner";
        // Inner here, where the joins copied for Account and Parent above are outer: a join taken
        // over from the child component is not made outer in every case.
        ExpectJoin(Join(def, alias), "O_EMP", {alias + " Source Owner Id"}, {"ROW_ID"}, 0);
        EXPECT_EQ(Field(def, c.field).m_surrogateName, alias + "." + c.field);
    }
}

TEST_F(BCSetupTest, DefaultHotFieldsComeFromTheBusinessComponent) {
    COVUdfFrame* applet = nullptr;
    ASSERT_EQ(Store().GetFrameDef("Ticket List Applet", applet), 0) << storetest::FirstMessage(Store());
    // Collected by name and compared as a whole map, so an extra or missing drilldown fails the
    // test as well as a wrong hot field.
    std::map<std::string, std::string> hot;
    for (const auto& drilldown : applet->m_drilldowns) hot[drilldown->m_name] = drilldown->m_hotField;
    const std::map<std::string, std::string> expected = {
        {"By Owner", "Owner Login"},  // the list column on the join the source field starts
        {"By Key", "Title"},          // the first user-key field
        {"By Id", "Title"},
        {"By Status", "Default Hot Field"},  // starts no join
        {"Given", "Title"},
    };
    EXPECT_EQ(hot, expected);
}

// The recording connector's count of SQL objects it made.
int ConnectorCreates() {
    // The count is read through the library's own exported function. The library object lives
    // until the function returns, so the entry point is called while it is loaded. A failed load
    // gives -1 after recording the failure. Nothing here resets the count, so callers compare it
    // with a value taken earlier.
    std::string error;
    std::unique_ptr<ov::Library> lib = ov::Library::Load("dmtestconn.dll", error);
    EXPECT_TRUE(lib) << error;
    return lib ? lib->EntryAs<int (*)()>("TestConnCreates")() : -1;
}

TEST_F(BCSetupTest, ASecondSqlObjectAfterAReleaseIsThePooledOne) {
    COVSqlBCDef* def = nullptr;
    // Without the two extra arguments the definition comes back not yet set up, which leaves the
    // set-up to CreateSqlObj; the flag is checked before and after to show it.
    ASSERT_EQ(Store().GetSqlBCDef("Ticket", def), 0);
    EXPECT_FALSE(def->m_bSetUp);
    COVSqlObj* first = nullptr;
    // Taken just before the first creation, so objects made earlier in the process do not matter.
    const int before = ConnectorCreates();
    ASSERT_EQ(def->CreateSqlObj(&m_session->Model(), first), 0) << storetest::FirstMessage(*def);
    EXPECT_TRUE(def->m_bSetUp);
    EXPECT_EQ(ConnectorCreates(), before + 1);
    EXPECT_EQ(first->GetDbConn(), &m_session->Conn());
    // The release puts the object into the pool kept under the component's name. From here on the
    // pointer serves just for comparison with the second one.
    first->Release();
    EXPECT_EQ(COVDataMgrState::GetState()->GetNumPooled("Ticket"), 1u);

    COVSqlObj* second = nullptr;
    ASSERT_EQ(def->CreateSqlObj(&m_session->Model(), second), 0) << storetest::FirstMessage(*def);
    // The same address alone could be a new object in reused memory; the unchanged connector count
    // rules that out.
    EXPECT_EQ(second, first);
    EXPECT_EQ(ConnectorCreates(), before + 1);
    // The object must belong to a model again once it has left the pool, and leaving it takes the
    // pool's count from 1 back to 0.
    EXPECT_EQ(second->GetModel(), &m_session->Model());
    EXPECT_EQ(COVDataMgrState::GetState()->GetNumPooled("Ticket"), 0u);
    second->Release();
}

TEST_F(BCSetupTest, AComponentOfANonSqlDataSourceGetsItsObjectsFromTheSessionsDataSource) {
    // Ends the first session before the second is built. The assignment alone would construct the
    // new session while the old one still existed, as its right-hand side is evaluated first.
    m_session.reset();
    m_session = std::make_unique<enginetest::Session>(
        "TableOwner = ORV\n[DataSources]\nFiles = Flat Files\n[Files]\nNonSQL = TRUE\n", "bc_setup");
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(Store().GetSqlBCDef("Filed Ticket", def), 0) << storetest::FirstMessage(Store());
    COVSqlObj* obj = nullptr;
    ASSERT_EQ(def->CreateSqlObj(&m_session->Model(), obj), 0) << storetest::FirstMessage(*def);
    // The data source declared NonSQL supplies no object of its own here: both the data source and
    // the connection are the session's.
    EXPECT_EQ(obj->GetDataSource(), &m_session->DataSource());
    EXPECT_EQ(obj->GetDbConn(), &m_session->Conn());
    obj->Release();
}

TEST_F(BCSetupTest, DeleteLinksAreTheLinksOnTheBaseTableOfKnownComponents) {
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(Store().GetSqlBCDef("Ticket", def), 0);
    std::set<std::string> names;
    COVLinkDef* link = nullptr;
    // The caller holds the enumeration's place in index: a first argument of 1 starts it, 0 goes
    // on from there, and a return of 0 ends it.
    int index = 0;
    for (int more = def->EnumDeleteLinkDefs(1, link, index); more; more = def->EnumDeleteLinkDefs(0, link, index))
        names.insert(link->m_name);
    // Two of these links have Ticket at neither end, so the selection does not go by component
    // name. A set is used because the order of enumeration is not part of the test.
    const std::set<std::string> expected = {"Ticket/Contact", "Ticket/Position", "Loop A/Loop B", "Loop B/Loop A"};
    EXPECT_EQ(names, expected);
    // The link from an unknown component is left out of the store's enumerations from now on.
    COVLinkDef* ghost = nullptr;
    // Exclusion affects enumeration and not lookup: the link is still found by name, which gives
    // the pointer to look for below. This has to follow the enumeration above, which is what marks
    // the link.
    ASSERT_EQ(Store().GetLinkDef("Ghost/Ticket", ghost), 0);
    EXPECT_TRUE(ghost->m_bExcludedFromEnum);
    COVDefPos pos = 0;
    for (int more = Store().EnumLinkDefs(1, link, pos); more; more = Store().EnumLinkDefs(0, link, pos))
        EXPECT_NE(link, ghost);
}

TEST_F(BCSetupTest, AFailingSetUpIsReportedEachTimeAndLeavesTheDefinitionNotSetUp) {
    struct Case {
        const char* busComp;
        uint16_t status;
        const char* named;  // a name the message gives
    };
    // The statuses and names differ from case to case, so the message is shown to give the cause
    // of that particular failure.
    const Case cases[] = {
        // Each join is reached through a field of the other.
        {"Join Loop", OVMSG_DEFINITION_CYCLE, "First"},
        // A calculated destination field naming a field this component has no name for.
        {"Partial Ticket", OVMSG_QUERY_UNKNOWN_FIELD, "First Name"},
        {"Gadget", 27517, "O_GADGET_LOV"},
        // The language field cannot be added: the language would go unapplied.
        {"Named Values", 27348, "Translation Language Field"},
    };
    for (const Case& c : cases) {
        // The second attempt must fail exactly like the first. A definition left half built could
        // otherwise be taken for a finished one and returned with status 0.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(std::string(c.busComp) + " attempt " + std::to_string(attempt));
            COVSqlBCDef* def = nullptr;
            EXPECT_EQ(Store().GetSqlBCDef(c.busComp, def, 1, 1), c.status);
            EXPECT_NE(storetest::FirstMessage(Store()).find(c.named), std::string::npos) << storetest::FirstMessage(Store());
            // The pointer is set even though the call failed, so a caller must go by the status
            // and not by the pointer. The fields added before the failure are gone again, hence
            // the count of 0.
            ASSERT_NE(def, nullptr);
            EXPECT_FALSE(def->m_bSetUp);
            EXPECT_FALSE(def->m_bLoaded);
            EXPECT_EQ(def->GetNumSqlFieldDefs(), 0);
        }
    }
}

TEST_F(BCSetupTest, AFailedStepLeavesTheDefinitionForTheNextRequest) {
    COVSqlBCDef* def = nullptr;
    EXPECT_EQ(Store().GetSqlBCDef("Gadget", def, 1, 1), 27517);
    ASSERT_NE(def, nullptr);

    // Once the translation table is known, the next request loads and sets it up anew.
    auto table = std::make_unique<COVTableDef>();
    table->m_name = "O_GADGET_LOV";
    // These settings name the table's code, value and language columns. The join checked below
    // matches CODE, where the one on O_LST_OF_VAL matches NAME, so the column comes from the table
    // definition and is not fixed.
    table->m_lovNameCol = "CODE";
    table->m_lovValueCol = "LABEL";
    table->m_lovLangCol = "LANG";
    // The unique_ptr gives up ownership to the store's pointer type here, so table is null
    // afterwards and must not be used again.
    ASSERT_EQ(Store().AddTableDef(COVDefStore::DataDefPtr<COVTableDef>(table.release())), 0);
    ASSERT_EQ(Store().GetSqlBCDef("Gadget", def, 1, 1), 0) << storetest::FirstMessage(Store());
    EXPECT_TRUE(def->m_bSetUp);
    // Its data-source settings are taken again with it.
    EXPECT_TRUE(def->m_bDataSourceSetUp);
    EXPECT_EQ(def->m_extensionType, 2);
    // The numbering starts again from 0.
    ExpectJoin(Join(*def, "(Trans Code Join 0) - O_GADGET_LOV"), "O_GADGET_LOV", {"Kind.TransCode"}, {"CODE"}, 1);
    // One translated field, one join: had the failed attempt left anything counted, this would be
    // higher.
    EXPECT_EQ(def->m_generatedJoinCount, 1);
    COVSqlFieldDef* kind = nullptr;
    EXPECT_TRUE(def->GetSqlFieldDef("Kind", kind));
}

}  // namespace
