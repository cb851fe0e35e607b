/*
 * Loads business component definitions from repositories and checks what the store makes of them:
 * fields, types, lengths, joins, links, data source settings and the errors of records that do not
 * complete. Most tests share a fixture that starts the common library once per suite and installs
 * a finder through which definitions get their data sources; the finder has to be in place before
 * a component is requested and is removed after each test. A derived fixture adds a repository
 * with looping links. The tests without a fixture start and end the library themselves.
 */
#include "datamgr/repository/bc_def.h"

#include <gtest/gtest.h>

#include "common/commonlib.h"
#include "common/datum.h"
#include "common/number_value.h"
#include "common/string_value.h"
#include "datamgr/model/data_source.h"
#include "datamgr/repository/cdf.h"
#include "datamgr/repository/db_name.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/tests/store_test_util.h"
#include "platform/core/file.h"

namespace {

// Data sources by name: "Narrow" (SQL style 1), "Wide" (style 2) and the session's (no style).
class BusCompTest : public ::testing::Test {
protected:
    // Runs once for each suite and not for each test. BusCompCycleTest inherits the pair and so
    // starts and ends the library for its own suite.
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError(); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }

    void SetUp() override {
        m_narrow.m_sqlStyle = 1;
        m_narrow.m_tableOwner = "ORV";
        m_narrow.m_maxCursorSize = 500;
        m_narrow.m_reverseFillThreshold = 80;
        m_wide.m_sqlStyle = 2;
        // A table owner that carries a whole statement. The "Bad Owner" row below expects it to be
        // refused as a database name before a component can use it.
        m_badOwner.m_tableOwner = "ORV; DROP TABLE T_ACCOUNT";
        // The finder belongs to the class and not to one definition, so every store in the process
        // uses it. It returns pointers to the fixture's own members, which lets a test change a
        // source later and have the next lookup see the change.
        COVSqlBCDef::SetDataSourceFinder([this](const std::string& name) -> const COVDataSource* {
            if (name.empty()) return &m_session;
            if (name == "Narrow") return &m_narrow;
            if (name == "Wide") return &m_wide;
            if (name == "BadOwner") return &m_badOwner;
            // An unknown name gives null, which the component has to turn into status 27340 with
            // that name, as the "Unknown Source" row expects.
            return nullptr;
        });
        ASSERT_EQ(m_store.OpenRepository(storetest::Fixture("data_business")), 0);
    }
    // The finder holds this fixture's address. Left installed, it would read a destroyed object as
    // soon as a later test asks for a data source.
    void TearDown() override { COVSqlBCDef::SetDataSourceFinder(nullptr); }

    // Returns null when the component does not complete. The failure is recorded with the store's
    // message but does not end the test, so callers check the pointer themselves.
    COVSqlBCDef* BusComp(const char* name) {
        COVSqlBCDef* def = nullptr;
        EXPECT_EQ(m_store.GetSqlBCDef(name, def, 1, 0), 0) << name << ": " << ErrorText();
        return def;
    }
    // Accepts a null component: the test of bc comes first and the lookup is then skipped. This
    // lets calls be nested as Field(BusComp(name), field), with one null check on the result.
    COVSqlFieldDef* Field(COVSqlBCDef* bc, const char* name) {
        COVSqlFieldDef* f = nullptr;
        EXPECT_TRUE(bc && bc->GetSqlFieldDef(name, f)) << name;
        return f;
    }
    // Fetches the message at index 0 and drops its number and the mark for further messages, since
    // the tests compare the text only.
    std::string ErrorText() {
        uint16_t number = 0;
        std::string text;
        int more = 0;
        m_store.GetErrorMsg(0, number, text, more);
        return text;
    }

    // Members are destroyed in reverse order, so the store and its definitions go before the data
    // sources those definitions were bound to. Keep the sources declared first.
    COVDataSource m_session, m_narrow, m_wide, m_badOwner;
    COVDefStore m_store;
};

TEST_F(BusCompTest, TheStandardSystemFieldsComeFirst) {
    COVSqlBCDef* bc = BusComp("Note Order");
    ASSERT_NE(bc, nullptr);
    struct Case { const char* field; const char* column; uint16_t type; const char* preDefault; int linkSpec; };
    // The rows are in the order of the fields themselves: row i must be entry i of m_fieldNames. A
    // new system field therefore has to be added at its place here.
    const Case cases[] = {
        {"Id", "ROW_ID", DTYPE_ID, "", 1},
        {"Mod Id", "MODIFICATION_NUM", DTYPE_INTEGER, "0", 1},
        {"Created By", "CREATED_BY", DTYPE_ID, "System: CreatorId", 1},
        {"Updated By", "LAST_UPD_BY", DTYPE_ID, "System: CreatorId", 1},
        {"Created", "CREATED", DTYPE_DATETIME, "System: Timestamp", 1},
        {"Updated", "LAST_UPD", DTYPE_DATETIME, "System: Timestamp", 1},
        {"Conflict Id", "CONFLICT_ID", DTYPE_ID, "0", 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.field);
        EXPECT_EQ(bc->m_fieldNames[i], c.field);
        COVSqlFieldDef* f = Field(bc, c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->m_colName, c.column);
        EXPECT_EQ(f->m_tableName, "T_ACCOUNT");
        EXPECT_EQ(f->m_dataType, c.type);
        EXPECT_EQ(f->m_preDefaultExpr, c.preDefault);
        EXPECT_EQ(f->m_bLinkSpec, c.linkSpec);
        EXPECT_EQ(f->m_bSystemField, 1);
        EXPECT_EQ(f->m_bSystemCol, 1);
        EXPECT_EQ(f->m_bHidden, 1);
        EXPECT_EQ(f->m_bReadOnly, 1);
        EXPECT_EQ(f->m_bRequired, 1);
    }
    EXPECT_EQ(Field(bc, "Mod Id")->m_precision, 16);
    // Checked apart from the table because it differs in kind: it is calculated and has no column
    // of its own to compare, and it is the one system field here that is not read-only.
    COVSqlFieldDef* primary = Field(bc, "QRX Primary Field");
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->m_dataType, DTYPE_BOOL);
    EXPECT_EQ(primary->m_bCalculated, 1);
    EXPECT_EQ(primary->m_calcExpr, "IsPrimary ()");
    EXPECT_EQ(primary->m_bHidden, 1);
    EXPECT_EQ(primary->m_bReadOnly, 0);  // setting it makes the record its parent's primary
}

TEST_F(BusCompTest, NoteFieldsArePlacedAfterAllOthers) {
    COVSqlBCDef* bc = BusComp("Note Order");
    ASSERT_NE(bc, nullptr);
    // Takes the last five names only, so the test does not depend on how many system fields come
    // before them.
    CStringArray tail(bc->m_fieldNames.end() - 5, bc->m_fieldNames.end());
    EXPECT_EQ(tail, (CStringArray{"A", "B", "C", "N1", "N2"}));
    // The index of the first note field: with two note fields at the end it is the size less 2,
    // the place of "N1".
    EXPECT_EQ(bc->m_firstNoteIndex, static_cast<int>(bc->m_fieldNames.size()) - 2);
    // A field added later still goes before the note fields.
    ASSERT_NE(bc->AddField("Late", "LATE", DTYPE_TEXT, 0, 0, 0, "", ""), nullptr);
    // The tail is now "A", "B", "C", "Late", "N1", "N2", which puts the new field third from the
    // end.
    EXPECT_EQ(bc->m_fieldNames[bc->m_fieldNames.size() - 3], "Late");
    EXPECT_EQ(bc->m_fieldNames.back(), "N2");
    EXPECT_EQ(Field(bc, "Late")->m_tableName, "T_ACCOUNT");  // a field without table gets the base table
    // A name already in use is refused with null, even though the column given differs from the
    // first call's.
    EXPECT_EQ(bc->AddField("Late", "", DTYPE_TEXT, 0, 0, 0, "", ""), nullptr);
}

TEST_F(BusCompTest, NumberTypesTakeTheirDefaultsBySqlStyle) {
    struct Case { const char* bc; const char* field; int precision; int scale; };
    // Defaults depend on both type and style. "Amount" goes from 30 and 6 in style 1 to 22 and 7
    // in style 2, "Price" from 18 and 2 to the same 22 and 7, and "Count" stays at 16 and 0 in
    // both.
    const Case cases[] = {
        {"Account", "Amount", 30, 6},       // style 1
        {"Account", "Price", 18, 2},
        {"Account", "Count", 16, 0},
        {"Account", "Given", 10, 3},        // given precision and scale are kept
        {"Wide Numbers", "Amount", 22, 7},  // style 2 is wide
        {"Wide Numbers", "Price", 22, 7},
        {"Wide Numbers", "Count", 16, 0},
        {"Account", "Plain", 0, 0},         // other types keep 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bc) + "." + c.field);
        // The component is requested again for every row; the store hands back the definition it
        // already holds.
        COVSqlFieldDef* f = Field(BusComp(c.bc), c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->m_precision, c.precision);
        EXPECT_EQ(f->m_scale, c.scale);
    }
    // Confirms that the component really is bound to the style 2 source; without this the rows
    // above could pass or fail for the wrong reason.
    EXPECT_EQ(BusComp("Wide Numbers")->m_sqlStyle, 2);
}

TEST_F(BusCompTest, FieldsReadTheirTypesFlagsAndCase) {
    COVSqlBCDef* bc = BusComp("Account");
    ASSERT_NE(bc, nullptr);
    struct Case { const char* field; uint16_t type; int hidden; int calculated; int readOnly; int forceActive;
                  uint16_t textCase; int caseResolved; };
    // textCase alone cannot tell a field without a case from one with an unknown word, as both
    // hold 0. caseResolved does: "Plain" has 0 and 0, "Odd Case" has 0 and 1.
    const Case cases[] = {
        {"Plain", DTYPE_TEXT, 0, 0, 0, 0, 0, 0},               // an empty type gives text
        {"Primary Contact Id", DTYPE_ID, 1, 0, 0, 0, 0, 0},    // an id without Hidden is hidden
        {"Hidden Id", DTYPE_ID, 1, 0, 0, 0, 0, 0},
        {"Shown Id", DTYPE_ID, 0, 0, 0, 0, 0, 0},
        {"Full", DTYPE_TEXT, 0, 1, 1, 0, 0, 0},                // a calculated value makes it calculated
        {"Linked", DTYPE_TEXT, 0, 0, 0, 1, 0, 0},              // link specification forces it active
        {"Upper Name", DTYPE_TEXT, 0, 0, 0, 0, 1, 1},
        {"Odd Case", DTYPE_TEXT, 0, 0, 0, 0, 0, 1},            // an unknown case word settles on none
        {"Phone", DTYPE_PHONE, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        COVSqlFieldDef* f = Field(bc, c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->m_dataType, c.type);
        EXPECT_EQ(f->m_bHidden, c.hidden);
        EXPECT_EQ(f->m_bCalculated, c.calculated);
        EXPECT_EQ(f->m_bReadOnly, c.readOnly);
        EXPECT_EQ(f->m_bForceActive, c.forceActive);
        EXPECT_EQ(f->m_textCase, c.textCase);
        EXPECT_EQ(f->m_bCaseResolved, c.caseResolved);
        EXPECT_EQ(f->m_bSystemField, 0);
    }
    // Compares the whole map, so a property too many fails as well.
    EXPECT_EQ(Field(bc, "With Props")->m_userProps, (std::map<std::string, std::string>{{"Colour", "Blue"}}));
    // For a multi-valued field the table and column members are used differently: they name a link
    // and a field of its destination, not anything in the database. Code that reads them has to
    // look at m_bMultiValued first.
    COVSqlFieldDef* mv = Field(bc, "Contact Last Name");
    EXPECT_EQ(mv->m_bMultiValued, 1);
    EXPECT_EQ(mv->m_tableName, "Contact");  // the multi-value link
    EXPECT_EQ(mv->m_colName, "Last Name");  // the destination field
    // A field behind a join holds the join's alias here, not the name of the table that is joined.
    EXPECT_EQ(Field(bc, "Contact Last Name Via Join")->m_tableName, "ContactJoin");
}

TEST_F(BusCompTest, TextLengthsComeFromTypesColumnsAndDestinations) {
    COVSqlBCDef* bc = BusComp("Account");
    ASSERT_NE(bc, nullptr);
    struct Case { const char* field; int length; };
    // The length is looked up behind the field where possible, and the declared one is used only
    // when that finds nothing. "Contact Account Name" needs two steps: its destination is itself
    // multi-valued, and the column at the end gives 100.
    const Case cases[] = {
        {"Name", 100},                        // the column's length
        {"Long Text", 16383},                 // a text field on a long text column
        {"Description", 16383},               // note
        {"Phone", 40},
        {"Primary Contact Id", 15},
        {"Amount", 16},
        {"Location", 255},                    // no such column: the declared length
        {"Nowhere", 77},                      // no such table: the declared length
        {"Zero", 255},                        // ... or 255 when that is 0
        {"Full", 255},                        // calculated
        {"Contact Last Name Via Join", 50},   // through the join's table
        {"Contact Last Name", 50},            // multi-valued: the destination field's length
        {"Contact Account Name", 100},        // through two multi-value links
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        COVSqlFieldDef* f = Field(bc, c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetTextLength(), c.length);
        // Read after GetTextLength on purpose: by then the length has to be settled, so the flag
        // must be set.
        EXPECT_EQ(f->m_bTextLengthSet, 1);
    }
}

TEST_F(BusCompTest, TheDefinitionHoldsItsPropertiesJoinsLinksAndUserProperties) {
    COVSqlBCDef* account = BusComp("Account");
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->m_className, "COVBusComp");  // empty class
    EXPECT_EQ(BusComp("Contact")->m_className, "COVContactBusComp");
    EXPECT_EQ(account->m_bLoaded, 1);
    EXPECT_EQ(account->m_bHasScript, 1);
    EXPECT_EQ(account->m_userProps, (std::map<std::string, std::string>{{"Deep Copy", "Contact, Activity"}}));

    COVJoinDef* join = nullptr;
    ASSERT_TRUE(account->GetJoinDef("ContactJoin", join));
    EXPECT_EQ(join->m_bOuterJoin, 1);
    EXPECT_EQ(join->m_sourceFields, (CStringArray{"Primary Contact Id"}));
    EXPECT_EQ(join->m_destColumns, (CStringArray{"ROW_ID"}));
    // The same lookup serves both keys, so a join without an alias and a joined table cannot share
    // a name without one hiding the other.
    ASSERT_TRUE(account->GetJoinDef("T_CONTACT", join));  // no alias: found by its table
    EXPECT_EQ(join->m_bOuterJoin, 0);
    EXPECT_EQ(join->m_sourceFields, (CStringArray{"Id"}));  // no specification: Id to ROW_ID
    EXPECT_EQ(join->m_destColumns, (CStringArray{"ROW_ID"}));
    // Both joins found above and nothing else: the lookup by table name must not have added an
    // entry.
    EXPECT_EQ(account->m_joinDefs.size(), 2u);

    COVMVLinkDef* link = nullptr;
    ASSERT_TRUE(account->GetMVLinkDef("Contact", link));
    EXPECT_EQ(link->m_autoPrimary, 1);
    EXPECT_EQ(link->m_sourceField, "Id");
    EXPECT_EQ(link->m_bUsePrimaryJoin, 1);
    ASSERT_TRUE(account->GetMVLinkDef("Other", link));  // no name: the destination's
    EXPECT_EQ(link->m_autoPrimary, 2);
}

TEST_F(BusCompTest, DefinitionsThatDoNotCompleteAreRejected) {
    struct Case { const char* bc; uint16_t status; CStringArray parameters; };
    // The parameters are listed in the order in which the message takes them. For
    // OVMSG_BAD_DB_NAME that is the kind of name, the refused text and where it was found.
    const Case cases[] = {
        {"Lower Type", 27371, {"dtype_text", "Name", "Lower Type"}},
        {"Calculated Column", 27448, {"NAME", "Sum", "Calculated Column"}},
        {"Two Fields", 27348, {"Name", "Two Fields"}},
        {"MV Without Field", 27426, {"Field", "Values", "MV Without Field"}},
        {"MV Without Link", 27426, {"BusComp", "Values", "MV Without Link"}},
        {"No Destination Link", 27449, {}},
        {"Bad Auto Primary", 27404, {"Sometimes", "Bad Auto Primary"}},
        {"Two Links", 27439, {"Contact", "Two Links"}},
        {"Bad Column", OVMSG_BAD_DB_NAME, {"Column", "NAME, (SELECT 1)", "Name"}},
        {"Bad Alias", OVMSG_BAD_DB_NAME, {"Join", "Primary Contact", "Bad Alias"}},
        {"Bad Table", OVMSG_BAD_DB_NAME, {"Table", "T_ACCOUNT A", "Bad Table"}},
        {"Unknown Source", 27340, {"Nowhere"}},
        {"Bad Extension", 27363, {"Sideways"}},
        {"Bad Owner", OVMSG_BAD_DB_NAME, {"Table Owner", "ORV; DROP TABLE T_ACCOUNT", "Bad Owner"}},
        {"No Such Component", 27319, {"No Such Component"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bc);
        for (int attempt = 0; attempt < 2; ++attempt) {  // the second attempt meets the same failure
            // Starts from null in each attempt, so a pointer left by the first one cannot hide
            // what the second returns.
            COVSqlBCDef* def = nullptr;
            EXPECT_EQ(m_store.GetSqlBCDef(c.bc, def, 1, 0), c.status);
            EXPECT_EQ(def, nullptr);
            // An empty definition serves only to format the expected message from the same status
            // and parameters. The test thus needs no copy of the texts, yet still notices a
            // missing or exchanged parameter.
            COVSqlBCDef probe;
            std::string want;
            probe.SetErrorMsg(c.status, c.parameters);
            uint16_t number = 0;
            int more = 0;
            probe.GetErrorMsg(0, number, want, more);
            EXPECT_EQ(ErrorText(), want);
        }
    }
    // What was read of a component that did not complete has no fields.
    COVSqlBCDef* partial = nullptr;
    // The component itself stays known to the store after the failure, so finding it is no proof
    // that it loaded; m_bLoaded is what tells.
    ASSERT_TRUE(m_store.FindSqlBCDef("Two Fields", partial));
    EXPECT_EQ(partial->m_bLoaded, 0);
    EXPECT_TRUE(partial->m_fieldDefs.empty());
}

TEST_F(BusCompTest, TheDataSourceGivesSettingsThatTheComponentMayOverride) {
    COVSqlBCDef* plain = BusComp("Account");
    COVSqlBCDef* overrides = BusComp("Overrides");
    ASSERT_TRUE(plain && overrides);
    struct Case { const char* what; int plain; int overridden; int wantPlain; int wantOverridden; };
    // The numbers are copied when the table is built. The threshold is 80 in both because
    // "Overrides" gives none of its own, and a prefetch size that neither side gives stays at -1.
    const Case cases[] = {
        {"SQL style", plain->m_sqlStyle, overrides->m_sqlStyle, 1, 1},
        {"max cursor size", plain->m_maxCursorSize, overrides->m_maxCursorSize, 500, 50},
        {"prefetch size", plain->m_prefetchSize, overrides->m_prefetchSize, -1, 20},
        {"reverse fill threshold", plain->m_reverseFillThreshold, overrides->m_reverseFillThreshold, 80, 80},
        {"insert and update all columns", plain->m_bInsUpdAllCols, overrides->m_bInsUpdAllCols, 0, 1},
        {"extension type", plain->m_extensionType, overrides->m_extensionType, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.plain, c.wantPlain);
        EXPECT_EQ(c.overridden, c.wantOverridden);
    }
    EXPECT_EQ(overrides->m_tableOwner, "ORV");
    EXPECT_EQ(overrides->m_bDataSourceSetUp, 1);
    // Once the session disconnects, the next request binds the data source again.
    m_narrow.m_maxCursorSize = 700;
    // The definitions hold copies of the settings, so the 700 set above reaches them only after
    // this call has cleared m_bDataSourceSetUp and a new request has asked the finder again.
    m_store.ResetSqlBCDefDataSources();
    EXPECT_EQ(plain->m_bDataSourceSetUp, 0);
    EXPECT_EQ(BusComp("Account")->m_maxCursorSize, 700);
}

TEST_F(BusCompTest, TheComponentsSwitchesAreReadByName) {
    COVSqlBCDef* plain = BusComp("Account");
    COVSqlBCDef* set = BusComp("Overrides");
    ASSERT_TRUE(plain && set);
    struct Case { const char* what; int plain; int set; };
    // Every switch is looked at in both components, so one that is on by default fails just as one
    // that is never read.
    const Case cases[] = {
        {"handover records", plain->m_bHandoverRecords, set->m_bHandoverRecords},
        {"misc flag", plain->m_bMiscFlag, set->m_bMiscFlag},
        {"no merge", plain->m_bNoMerge, set->m_bNoMerge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.plain, 0);
        EXPECT_EQ(c.set, 1);
    }
    // The owner-only field is stored but not kept: the values behind it are read as before.
    EXPECT_EQ(set->m_bChildVisibility, 0);
    EXPECT_TRUE(set->m_positionField.empty());
}

TEST_F(BusCompTest, PickMapsAreOrderedBySequence) {
    COVSqlFieldDef* f = Field(BusComp("Account"), "Account Type");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_pickListName, "Account Type Picklist");
    CStringArray fields;
    COVPickMapDef* map = nullptr;
    int index = 0;
    // The first call passes 1 to start the walk and the later ones 0 to continue it, with index
    // keeping the place between calls. The call that finds no more maps returns false and leaves
    // map null, which the last check relies on.
    for (int first = 1; f->EnumPickMapDefs(first, map, index); first = 0) fields.push_back(map->m_field);
    EXPECT_EQ(fields, (CStringArray{"Name", "Account Type"}));
    EXPECT_EQ(map, nullptr);
}

TEST_F(BusCompTest, ADefinitionReadWithoutChildrenIsCompletedInPlace) {
    COVSqlBCDef* first = nullptr;
    // FindSqlBCDef gives the component's own properties, such as its table, without reading its
    // children, so an empty field list here does not mean that the component has no fields.
    ASSERT_TRUE(m_store.FindSqlBCDef("Contact", first));
    EXPECT_EQ(first->m_bLoaded, 0);
    EXPECT_TRUE(first->m_fieldDefs.empty());
    EXPECT_EQ(first->m_tableName, "T_CONTACT");
    COVSqlBCDef* second = BusComp("Contact");
    // The fields are added to the object already handed out and not to a new one, so a pointer
    // taken before the load stays the right one afterwards.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->m_bLoaded, 1);
    EXPECT_NE(Field(second, "Last Name"), nullptr);
    EXPECT_EQ(BusComp("Contact"), first);
}

TEST_F(BusCompTest, TableComponentsExposeEveryColumn) {
    COVSqlBCDef* bc = nullptr;
    // Builds a component from a table and not from a record of its own. Its fields carry the
    // column names and take their types from the columns.
    ASSERT_EQ(m_store.GetTableBCDef("T_ACCOUNT", bc), 0) << ErrorText();
    ASSERT_NE(bc, nullptr);
    EXPECT_EQ(bc->m_name, "System Default BC - T_ACCOUNT");
    struct Case { const char* field; uint16_t type; };
    const Case cases[] = {
        {"NAME", DTYPE_TEXT}, {"NOTES", DTYPE_NOTE}, {"MAIN_CONTACT_ID", DTYPE_ID},
        {"OPENED", DTYPE_DATE}, {"EMPLOYEES", DTYPE_NUMBER}, {"ACTIVE", DTYPE_BOOL},
        {"Id", DTYPE_ID},  // and the system fields
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        COVSqlFieldDef* f = Field(bc, c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->m_dataType, c.type);
    }
    COVSqlBCDef* again = nullptr;
    ASSERT_EQ(m_store.GetTableBCDef("T_ACCOUNT", again), 0);
    // The component is built once and then handed out again, so callers can compare it by address.
    EXPECT_EQ(again, bc);
    // An unknown table has its own status and gives no empty component.
    EXPECT_EQ(m_store.GetTableBCDef("T_NONE", again), 27517);
}

TEST_F(BusCompTest, ValuesOfAFieldFollowItsType) {
    COVSqlBCDef* bc = BusComp("Account");
    ASSERT_NE(bc, nullptr);
    auto upper = Field(bc, "Upper Name")->GetDatum();
    ASSERT_NE(upper, nullptr);
    // The cast gives null when the value is of another class, so the check below tests the class
    // before the text is used. The object stays owned by upper, and text is valid only as long as
    // that is.
    auto* text = dynamic_cast<COVString*>(upper.get());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsUpperCase());
    auto amount = Field(bc, "Amount")->GetDatum();
    auto* number = dynamic_cast<COVNumber*>(amount.get());
    ASSERT_NE(number, nullptr);
    // The 6 is the scale that "Amount" takes by default in style 1, here passed on to the value.
    EXPECT_EQ(number->GetScale(), 6);
    COVSqlFieldDef odd(bc);
    // 77 lies outside the type codes 1 to 12. Such a field falls back to the base class COVDatum
    // and a length of 255, and gets no value from InitDatum.
    odd.m_dataType = 77;
    EXPECT_EQ(odd.GetDatumClass(), OV_RUNTIME_CLASS(COVDatum));
    EXPECT_EQ(odd.GetTextLength(), 255);
    EXPECT_EQ(odd.InitDatum(nullptr), nullptr);
}

TEST(DataTypeNameTest, OnlyTheExactNamesAreTypes) {
    struct Case { const char* text; bool known; uint16_t code; };
    const Case cases[] = {
        {"DTYPE_TEXT", true, 1},  {"DTYPE_NOTE", true, 2},     {"DTYPE_PHONE", true, 3},
        {"DTYPE_MLTEXT", true, 4}, {"DTYPE_ID", true, 5},      {"DTYPE_NUMBER", true, 6},
        {"DTYPE_CURRENCY", true, 7}, {"DTYPE_BOOL", true, 8},  {"DTYPE_INTEGER", true, 9},
        {"DTYPE_DATE", true, 10}, {"DTYPE_TIME", true, 11},    {"DTYPE_DATETIME", true, 12},
        {"dtype_text", false, 99}, {"DTYPE_TEXT ", false, 99}, {"", false, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at a number that is no type code. The refused rows expect 99 again, which shows
        // that a failed parse leaves the caller's variable alone.
        uint16_t code = 99;
        EXPECT_EQ(ParseDataTypeName(c.text, code), c.known);
        EXPECT_EQ(code, c.code);
    }
}

// A record written by hand: the compiler always gives a business component its name.
TEST(BusCompRecordTest, AComponentWithoutNameIsRejected) {
    // A plain TEST has no fixture that starts the library, so this one starts it and ends it at
    // the bottom. The block in between destroys the writer and the store before the library goes.
    ASSERT_EQ(QRXCommonDLLInit("ENU"), 0);
    {
        const std::string path = "nameless.rep";
        COVCdf writer;
        ASSERT_EQ(writer.Create(path, nullptr, "1.0", ""), 0);
        ASSERT_EQ(writer.CreateObj("Nameless", "Business Component"), 0);
        // The object is found under "Nameless", but all 34 of its properties are empty, the name
        // among them. The "NULL" after them ends the record, so nothing but the missing name can
        // fail.
        for (int i = 0; i < 34; ++i) ASSERT_EQ(writer.WriteProp(""), 0);
        ASSERT_EQ(writer.WriteProp("NULL"), 0);
        // The file has to be closed before the store opens the same path.
        ASSERT_EQ(writer.Close(), 0);

        COVDefStore store;
        ASSERT_EQ(store.OpenRepository(path), 0);
        COVSqlBCDef* def = nullptr;
        // Differs from 27319, the status of a component that does not exist: this record is found
        // and then refused.
        EXPECT_EQ(store.GetSqlBCDef("Nameless", def, 1, 0), 27320);
        EXPECT_EQ(def, nullptr);
        // Nothing is kept under the name, in contrast to "Two Fields" above, which stays known
        // although it did not complete.
        EXPECT_FALSE(store.FindSqlBCDef("Nameless", def));
    }
    QRXCommonDLLExit();
}

// Adds a second store for the looping links to all that BusCompTest sets up. Both stores get their
// data sources from the same finder.
class BusCompCycleTest : public BusCompTest {
protected:
    void SetUp() override {
        // Has to run first, since it installs the finder that components of the second store need
        // as well.
        BusCompTest::SetUp();
        ASSERT_EQ(m_cycles.OpenRepository(storetest::Fixture("data_cycle")), 0);
    }
    COVDefStore m_cycles;
};

TEST_F(BusCompCycleTest, MultiValueLinksThatLoopAreReportedNotFollowedForever) {
    struct Case { const char* bc; const char* field; };
    const Case cases[] = {{"Cycle A", "Back"}, {"Cycle B", "Forth"}, {"Cycle Self", "Me"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bc);
        COVSqlBCDef* bc = nullptr;
        // Loading succeeds: the loop lies in the links between components and is met only when a
        // text length is followed through them.
        ASSERT_EQ(m_cycles.GetSqlBCDef(c.bc, bc, 1, 0), 0);
        COVSqlFieldDef* f = nullptr;
        ASSERT_TRUE(bc->GetSqlFieldDef(c.field, f));
        // The second round shows that the first left no mark behind that would make the field look
        // settled or in progress.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // SetupTextLength reports the loop as a status and on the component, while
            // GetTextLength has no way to report and answers with a usable length.
            EXPECT_EQ(f->SetupTextLength(), OVMSG_DEFINITION_CYCLE);
            EXPECT_EQ(bc->GetErrorCode(), OVMSG_DEFINITION_CYCLE);
            EXPECT_EQ(f->m_bTextLengthSet, 0);     // never taken as settled
            EXPECT_EQ(f->GetTextLength(), 255);   // the declared length meanwhile
        }
    }
}

}  // namespace

namespace {

// The sample application's repository, compiled by the build beside the program folder.
TEST(SampleRepositoryTest, ItsBusinessComponentsObjectsAndLinksLoad) {
    // Runs without the fixture and thus without a data source finder: the components have to load
    // without one.
    ASSERT_EQ(QRXCommonDLLInit("ENU"), 0);
    {
        COVDefStore store;
        ASSERT_EQ(store.OpenRepository(ov::test::SampleRepository()), 0);
        struct Case { const char* bc; const char* field; int length; const char* table; };
        // The last column is what m_tableName holds for each kind of field: a table, the alias of
        // a join as in "PrimaryContact", or the name of a multi-value link as in "Contact".
        const Case cases[] = {
            {"Account", "Name", 100, "OV_ACCOUNT"},
            {"Account", "Region", 30, "OV_ACCOUNT_EXTRA"},        // on the extension table
            {"Account", "Primary Contact Last Name", 50, "PrimaryContact"},
            {"Account", "Contact Last Name", 50, "Contact"},  // multi-valued, through Account/Contact
            {"Contact", "Related Account Name", 100, "Account"},
            {"Contact", "Comments", 16383, "OV_CONTACT"},
            {"Contact", "Full Name", 255, "OV_CONTACT"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.bc) + "." + c.field);
            COVSqlBCDef* bc = nullptr;
            ASSERT_EQ(store.GetSqlBCDef(c.bc, bc, 1, 0), 0);
            COVSqlFieldDef* f = nullptr;
            ASSERT_TRUE(bc->GetSqlFieldDef(c.field, f));
            EXPECT_EQ(f->GetTextLength(), c.length);
            EXPECT_EQ(f->m_tableName, c.table);
        }
        // Each of these names is used twice, for the business object and for its primary
        // component.
        for (const char* name : {"Account", "Contact"}) {
            SCOPED_TRACE(name);
            COVBODef* bo = nullptr;
            ASSERT_EQ(store.GetBusObjDef(name, bo), 0);
            EXPECT_EQ(bo->m_primaryBusComp, name);
            for (const auto& [member, def] : bo->m_busCompDefs) {
                // A member without a link name has nothing to look up, so it is passed over.
                if (def->m_linkName.empty()) continue;
                COVLinkDef* link = nullptr;
                // Does not end the test, so one run reports every link that fails to load, each by
                // its name.
                EXPECT_EQ(store.GetLinkDef(def->m_linkName, link), 0) << def->m_linkName;
            }
        }
    }
    QRXCommonDLLExit();
}

}  // namespace
