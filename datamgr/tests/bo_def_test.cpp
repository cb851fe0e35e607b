/*
 * Reads link, business object and string map definitions from repository fixtures through
 * COVDefStore and compares the values, defaults, status codes and error texts that come back. The
 * store tests share one fixture class, which loads the common library once per suite and opens the
 * repository anew for each test, so a test may change a definition it was handed. The word parser
 * test loads that library for itself, while the join, MV link and in-memory string map tests build
 * their objects directly and need no store. The enumerations follow one protocol: the first call
 * passes 1, later calls pass 0 with the same position object.
 */
#include "datamgr/repository/bo_def.h"

#include <gtest/gtest.h>

#include "common/commonlib.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/db_name.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/string_map_def.h"
#include "datamgr/tests/store_test_util.h"

namespace {

// googletest constructs a new fixture object for each test, so m_store starts fresh each time. The
// suite set-up runs before the first SetUp, which means the library is loaded before any
// repository is opened.
class BusObjTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError(); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }
    void SetUp() override { ASSERT_EQ(m_store.OpenRepository(storetest::Fixture("data_business")), 0); }

    // Returns the text at index 0 of the store's error. The number and the more value are filled
    // in and dropped, because callers already compare the number through the returned status.
    std::string ErrorText() {
        uint16_t number = 0;
        std::string text;
        int more = 0;
        m_store.GetErrorMsg(0, number, text, more);
        return text;
    }
    // Produces the expected text by setting the same number and parameters on an unrelated
    // COVObject and reading it back. A comparison with ErrorText() therefore checks the parameters
    // and their order without repeating the message wording in the tests.
    static std::string Formatted(uint16_t number, const CStringArray& parameters) {
        COVObject probe;
        probe.SetErrorMsg(number, parameters);
        uint16_t n = 0;
        std::string text;
        int more = 0;
        probe.GetErrorMsg(0, n, text, more);
        return text;
    }

    COVDefStore m_store;
};

TEST_F(BusObjTest, LinksAreCheckedAsTheyAreRead) {
    // The parameters stand in the order in which they fill the message. For "Bad Cascade" that is
    // the property, the value that was refused, then the link's name; the two rows with status 0
    // have none.
    struct Case { const char* link; uint16_t status; CStringArray parameters; };
    const Case cases[] = {
        {"Account/Contact", 0, {}},
        {"Contact/Account", 0, {}},
        {"Clear Through Table", 27330, {"Clear Through Table"}},  // "clear" in any case
        {"Delete Without Table", 27388, {"Delete Without Table"}},
        {"Bad Cascade", 27420, {"CascadeDelete", "Sometimes", "Bad Cascade"}},
        {"Bad Visibility", 27420, {"VisRuleApplied", "Maybe", "Bad Visibility"}},
        {"No Parent Column", 27389, {"InterParentCol", "No Parent Column"}},
        {"No Child Column", 27389, {"InterChildCol", "No Child Column"}},
        {"Bad Inter Table", OVMSG_BAD_DB_NAME, {"Table", "T_CON_ACC;", "Bad Inter Table"}},
        {"No Such Link", 26973, {"Link", "No Such Link"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // Reset for each row, so a definition from an earlier link cannot satisfy the check below:
        // the pointer must be set exactly when the status is 0.
        COVLinkDef* def = nullptr;
        EXPECT_EQ(m_store.GetLinkDef(c.link, def), c.status);
        EXPECT_EQ(def != nullptr, c.status == 0);
        if (c.status) {
            EXPECT_EQ(ErrorText(), Formatted(c.status, c.parameters));
        }
    }
}

TEST_F(BusObjTest, LinksKeepTheirValuesAndDefaults) {
    COVLinkDef* byField = nullptr;
    COVLinkDef* byTable = nullptr;
    ASSERT_EQ(m_store.GetLinkDef("Account/Contact", byField), 0);
    ASSERT_EQ(m_store.GetLinkDef("Contact/Account", byTable), 0);
    // These values come from two fixture links of different kinds: the first is joined through
    // fields, the second through the columns of an intersection table, T_CON_ACC.
    EXPECT_EQ(byField->m_cascadeDelete, OVCASCADE_CLEAR);
    EXPECT_EQ(byField->m_sourceField, "Id");  // empty source field
    EXPECT_EQ(byField->m_destField, "Account Id");
    EXPECT_EQ(byField->m_parentBusComp, "Account");
    EXPECT_EQ(byField->m_childBusComp, "Contact");
    EXPECT_EQ(byField->m_visRuleApplied, 3);
    EXPECT_EQ(byTable->m_interTable, "T_CON_ACC");
    EXPECT_EQ(byTable->m_interParentCol, "CON_ID");
    EXPECT_EQ(byTable->m_interChildCol, "ACC_ID");
    EXPECT_EQ(byTable->m_visRuleApplied, 1);

    // A link registered under a name that is taken gives way to the registered one.
    auto duplicate = std::make_unique<COVLinkDef>();
    duplicate->m_name = "Account/Contact";
    // release() hands the duplicate over to the DataDefPtr passed in, so the test must not touch
    // it afterwards. The returned pointer is the definition to go on using, here the one already
    // registered as byField.
    EXPECT_EQ(m_store.AddLinkDef(COVDefStore::DataDefPtr<COVLinkDef>(duplicate.release())), byField);

    // The enumeration reads every link once and leaves out those that fail or are excluded.
    byTable->m_bExcludedFromEnum = 1;
    // Of the fixture's links only the two good ones can be read, and byTable has just been
    // excluded, so a single name is left. The failing links are passed over without ending the
    // loop.
    CStringArray names;
    COVLinkDef* def = nullptr;
    COVDefPos pos = 0;
    for (int first = 1; m_store.EnumLinkDefs(first, def, pos); first = 0) names.push_back(def->m_name);
    EXPECT_EQ(names, (CStringArray{"Account/Contact"}));
}

TEST_F(BusObjTest, ABusinessObjectKeepsTheLaterOfTwoMembers) {
    COVBODef* bo = nullptr;
    ASSERT_EQ(m_store.GetBusObjDef("Account", bo), 0);
    EXPECT_EQ(bo->m_primaryBusComp, "Account");
    EXPECT_EQ(bo->m_queryListBusComp, "Saved Query");
    // Two entries remain, keyed by business component name. The one for "Contact" carries its
    // link's name, and the one for "Account", the primary component, has an empty link name.
    ASSERT_EQ(bo->m_busCompDefs.size(), 2u);
    EXPECT_EQ(bo->m_busCompDefs.at("Account")->m_linkName, "");
    EXPECT_EQ(bo->m_busCompDefs.at("Contact")->m_linkName, "Account/Contact");
    // A second request must return the same pointer, so callers may hold a definition and compare
    // it by address while the store lives.
    COVBODef* again = nullptr;
    ASSERT_EQ(m_store.GetBusObjDef("Account", again), 0);
    EXPECT_EQ(again, bo);
    EXPECT_EQ(m_store.GetBusObjDef("Nothing", again), 26973);
}

// Uses plain TEST, not the fixture, so it has to load and release the common library itself.
TEST(WordParserTest, CodesFollowTheirWords) {
    ASSERT_EQ(QRXCommonDLLInit("ENU"), 0);
    // The same word can mean different things to different parsers: "Always" gives 0 for
    // ParseVisRuleApplied and is unknown to ParseAutoPrimary. "none" and "CLEAR" show that case
    // does not matter.
    struct Case { const char* text; bool (*parse)(const std::string&, int16_t&); bool known; int16_t code; };
    const Case cases[] = {
        {"Delete", ParseCascadeDelete, true, 2}, {"none", ParseCascadeDelete, true, 0},
        {"CLEAR", ParseCascadeDelete, true, 1},  {"Remove", ParseCascadeDelete, false, -1},
        {"Always", ParseVisRuleApplied, true, 0}, {"never", ParseVisRuleApplied, true, 1},
        {"Off", ParseVisRuleApplied, true, 2},   {"On", ParseVisRuleApplied, true, 3},
        {"", ParseVisRuleApplied, false, -1},    {"None", ParseAutoPrimary, true, 0},
        {"Selected", ParseAutoPrimary, true, 1}, {"Default", ParseAutoPrimary, true, 2},
        {"Always", ParseAutoPrimary, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // -1 is none of the valid codes, so finding it again after a failed parse proves that the
        // parser leaves its output alone when the word is unknown.
        int16_t code = -1;
        EXPECT_EQ(c.parse(c.text, code), c.known);
        EXPECT_EQ(code, c.code);
    }
    QRXCommonDLLExit();
}

// The two lists run in parallel: "Id" pairs with "ROW_ID" and "Code" with "CODE". The link is kept
// by address, so it has to outlive the join's use of it.
TEST(JoinDefTest, InitTakesOnePairPerSourceField) {
    COVJoinDef join;
    COVMVLinkDef link;
    join.Init("T_BASE", "T_OTHER", {"Id", "Code"}, {"ROW_ID", "CODE"}, "Other", 1, &link, 1);
    EXPECT_EQ(join.m_sourceTable, "T_BASE");
    EXPECT_EQ(join.m_tableName, "T_OTHER");
    EXPECT_EQ(join.m_alias, "Other");
    EXPECT_EQ(join.m_sourceFields, (CStringArray{"Id", "Code"}));
    EXPECT_EQ(join.m_destColumns, (CStringArray{"ROW_ID", "CODE"}));
    EXPECT_EQ(join.m_pMVLinkDef, &link);
    EXPECT_EQ(join.m_bOuterJoin, 1);
    EXPECT_EQ(join.m_bVisibilityJoin, 1);
}

// Builds the chain a to b to c, where only the last join's answers count. Closing it with c to a
// is refused and leaves c's reference null, and so is a join that refers to itself.
TEST(JoinDefTest, ReferencedJoinsAnswerForTheJoinWithoutLooping) {
    COVJoinDef a, b, c;
    a.m_interTableName = "T_A";
    b.m_interTableName = "T_B";
    c.m_interTableName = "T_C";
    c.m_bInterOnly = 1;
    EXPECT_EQ(a.GetInterTableName(), "T_A");
    ASSERT_EQ(a.SetRefJoinDef(&b), 0);
    ASSERT_EQ(b.SetRefJoinDef(&c), 0);
    EXPECT_EQ(a.GetInterTableName(), "T_C");  // references are followed to their end
    EXPECT_EQ(a.IsInterOnly(), 1);
    EXPECT_EQ(c.SetRefJoinDef(&a), OVMSG_DEFINITION_CYCLE);
    EXPECT_EQ(c.m_pRefJoinDef, nullptr);
    EXPECT_EQ(a.SetRefJoinDef(&a), OVMSG_DEFINITION_CYCLE);
    // A loop made by hand still ends: the join answers for itself.
    c.m_pRefJoinDef = &a;
    // All three joins now lie on the loop, so no end exists to answer for them. Each falls back to
    // its own values, which for c includes the m_bInterOnly set above.
    EXPECT_EQ(a.GetInterTableName(), "T_A");
    EXPECT_EQ(b.GetInterTableName(), "T_B");
    EXPECT_EQ(c.IsInterOnly(), 1);
}

TEST(MVLinkDefTest, EnumeratesItsFieldPairs) {
    COVMVLinkDef link;
    link.m_parentChildFields = {{"Account Id", "Id"}, {"Name", "Account Name"}};
    std::string parent, child;
    // The caller holds the position, so the link itself keeps no state between calls. Passing 1
    // starts at the first pair; after the second pair the call returns false and clears child.
    COVMVLinkDef::FieldPosition pos;
    ASSERT_TRUE(link.EnumParentFieldNames(1, parent, child, pos));
    EXPECT_EQ(parent + "=" + child, "Account Id=Id");
    ASSERT_TRUE(link.EnumParentFieldNames(0, parent, child, pos));
    EXPECT_EQ(parent + "=" + child, "Name=Account Name");
    EXPECT_FALSE(link.EnumParentFieldNames(0, parent, child, pos));
    EXPECT_TRUE(child.empty());
}

TEST(StringMapDefTest, AddKeepsAndReplaceOverwrites) {
    COVStringMapDef map;
    // AddString returns 1 when it enters a key and 0 when the key is there already, in which case
    // the first value stays. ReplaceString overwrites the value or enters a missing key, as "L"
    // shows.
    EXPECT_EQ(map.AddString("K", "one"), 1);
    EXPECT_EQ(map.AddString("K", "two"), 0);
    std::string value;
    ASSERT_TRUE(map.GetString("K", value));
    EXPECT_EQ(value, "one");
    map.ReplaceString("K", "three");
    map.ReplaceString("L", "four");
    ASSERT_TRUE(map.GetString("K", value));
    EXPECT_EQ(value, "three");
    EXPECT_FALSE(map.GetString("M", value));
    std::string key;
    COVStringMapDef::StringPosition pos;
    CStringArray pairs;
    for (int first = 1; map.EnumStrings(first, key, value, pos); first = 0) pairs.push_back(key + "=" + value);
    EXPECT_EQ(pairs, (CStringArray{"K=three", "L=four"}));
    // The call that ends the loop clears both outputs, so a caller does not go on with the last
    // pair by mistake.
    EXPECT_TRUE(key.empty());
    EXPECT_TRUE(value.empty());
}

// Inherits the library set-up and Formatted() from BusObjTest. The tests load files into a local
// store and leave the inherited m_store unused.
class StringMapLoadTest : public BusObjTest {
protected:
    uint16_t Load(COVDefStore& store, const char* file) {
        COVProductConfig config;
        config.m_applicationName = "Data Test";
        return store.Load(config, nullptr, storetest::FixtureDir() + "/" + file);
    }
};

TEST_F(StringMapLoadTest, StringsAreFoundBySubKeyFirst) {
    COVDefStore store;
    ASSERT_EQ(Load(store, "data_business.rep"), 0);
    struct Case { const char* key; const char* subKey; bool found; const char* text; };
    const Case cases[] = {
        {"Hello", "Formal", true, "Good day"},
        {"Hello", "Casual", true, "Hi"},     // no entry with the sub key: the key's own
        {"Hello", nullptr, true, "Hi"},
        {"Bye", nullptr, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The preset text shows what a miss does: "Bye" returns false and empties the string,
        // whereas the call without a key further down returns true and leaves it as it was.
        std::string text = "untouched";
        EXPECT_EQ(store.GetString("Greetings", c.key, c.subKey, text), c.found);
        EXPECT_EQ(text, c.text);
    }
    std::string text = "untouched";
    EXPECT_TRUE(store.GetString("Greetings", nullptr, nullptr, text));  // no key: true, text as it was
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(store.GetString("No Map", "Hello", nullptr, text));
    COVStringMapDef* map = nullptr;
    ASSERT_TRUE(store.GetStringMapDef("Greetings", map));
    EXPECT_EQ(map->m_strings.size(), 2u);
}

TEST_F(StringMapLoadTest, AKeyGivenTwiceStopsTheLoad) {
    COVDefStore store;
    // The error names the key and then the map. The load stops as a whole: the map is not
    // registered and the store does not count as loaded.
    EXPECT_EQ(Load(store, "data_badmap.rep"), 27350);
    uint16_t number = 0;
    std::string text;
    int more = 0;
    store.GetErrorMsg(0, number, text, more);
    EXPECT_EQ(text, Formatted(27350, {"K", "Twice"}));
    COVStringMapDef* map = nullptr;
    EXPECT_FALSE(store.GetStringMapDef("Twice", map));
    EXPECT_FALSE(store.IsLoaded());
}

}  // namespace
