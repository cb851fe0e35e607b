#include "datamgr/repository/table_def.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/commonlib.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/db_name.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/tests/store_test_util.h"

namespace {

class TableDefTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError(); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }
    void SetUp() override { ASSERT_EQ(m_store.OpenRepository(storetest::Fixture("data_tables")), 0); }

    COVTableDef* Table(const char* name) {
        COVTableDef* def = nullptr;
        EXPECT_TRUE(m_store.GetTableDef(name, def)) << name;
        return def;
    }

    COVDefStore m_store;
};

TEST_F(TableDefTest, ColumnsKeepTheirValuesAndTheUserKeyHasGaps) {
    COVTableDef* t = Table("T_KEYS");
    ASSERT_NE(t, nullptr);
    struct Case { const char* column; char physType; uint16_t textCase; int keySeq; };
    const Case cases[] = {
        {"CODE", 'V', OVCASE_UPPER, 3},
        {"REGION", 'V', OVCASE_FIRSTUPPER, 1},  // case words compare without regard to case
        {"NOTES", 'X', OVCASE_NONE, 0},
        {"ODD", '\0', OVCASE_NONE, 0},          // no physical type: code 0; unknown case word: none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        COVColumnDef* column = nullptr;
        ASSERT_TRUE(t->GetColumnDef(c.column, column));
        EXPECT_EQ(column->m_physType, c.physType);
        EXPECT_EQ(column->m_textCase, c.textCase);
        EXPECT_EQ(t->IsUserPrimaryKeyCol(c.column), c.keySeq);
    }
    // Sequences 1 and 3: the slot of 2 stays empty and the enumeration steps over it.
    ASSERT_EQ(t->m_userKeyCols.size(), 3u);
    EXPECT_EQ(t->m_userKeyCols[1], nullptr);
    std::vector<std::string> key;
    std::string name;
    int index = 0;
    for (int first = 1; t->EnumUserPrimaryKeyCols(first, name, index); first = 0) key.push_back(name);
    EXPECT_EQ(key, (std::vector<std::string>{"REGION", "CODE"}));
    EXPECT_TRUE(name.empty());
    // Columns come back in reading order.
    std::vector<std::string> columns;
    COVColumnDef* column = nullptr;
    size_t pos = 0;
    for (int first = 1; t->EnumColumnDefs(first, column, pos); first = 0) columns.push_back(column->m_name);
    EXPECT_EQ(columns, (std::vector<std::string>{"CODE", "REGION", "NOTES", "ODD", "PARENT_ID", "PARENT_NAME"}));
}

TEST_F(TableDefTest, IndexesCountTheirColumns) {
    COVTableDef* t = Table("T_KEYS");
    ASSERT_NE(t, nullptr);
    COVIndexDef* unique = nullptr;
    COVIndexDef* plain = nullptr;
    ASSERT_TRUE(t->GetIndexDef("T_KEYS_UNIQUE", unique));
    ASSERT_TRUE(t->GetIndexDef("T_KEYS_PLAIN", plain));
    EXPECT_EQ(unique->GetNumColumns(), 1);  // a unique index's trailing CONFLICT_ID is not counted
    EXPECT_EQ(plain->GetNumColumns(), 2);
    EXPECT_EQ(unique->GetColumnPos("ROW_ID"), 1);
    EXPECT_EQ(unique->GetColumnPos("CONFLICT_ID"), 2);
    EXPECT_EQ(unique->GetColumnPos("row_id"), 0);
    EXPECT_EQ(unique->GetColumnPos("CODE"), 0);
    EXPECT_TRUE(t->IsColInUniqueIndex("CONFLICT_ID"));
    EXPECT_FALSE(t->IsColInUniqueIndex("CODE"));
    std::string column;
    int index = 0;
    ASSERT_TRUE(plain->EnumColumns(1, column, index));
    EXPECT_EQ(column, "ROW_ID");
    ASSERT_TRUE(plain->EnumColumns(0, column, index));
    EXPECT_EQ(column, "CONFLICT_ID");
    EXPECT_FALSE(plain->EnumColumns(0, column, index));
    EXPECT_TRUE(column.empty());
}

TEST_F(TableDefTest, TheListOfValuesTableKnowsItsColumnsAndExtensionTablesAreListed) {
    COVTableDef* lov = Table("O_LST_OF_VAL");
    ASSERT_NE(lov, nullptr);
    EXPECT_TRUE(lov->m_columnDefs.empty());
    EXPECT_EQ(lov->m_lovActiveCol, "ACTIVE_FLG");
    EXPECT_EQ(lov->m_lovNameCol, "NAME");
    EXPECT_EQ(lov->m_lovLangCol, "LANG_ID");
    EXPECT_EQ(lov->m_lovTypeCol, "TYPE");
    EXPECT_EQ(lov->m_lovValueCol, "VAL");
    EXPECT_EQ(lov->m_lovTableName, "O_LST_OF_VAL");
    EXPECT_TRUE(lov->m_lovText140.empty());
    EXPECT_TRUE(Table("T_PARENT")->m_lovTableName.empty());

    std::string ext;
    int index = 0;
    ASSERT_TRUE(Table("T_KEYS")->EnumExtTables(1, ext, index));
    EXPECT_EQ(ext, "T_KEYS_EXTRA");
    EXPECT_FALSE(Table("T_KEYS")->EnumExtTables(0, ext, index));
    EXPECT_FALSE(Table("T_PARENT")->EnumExtTables(1, ext, index));
}

TEST_F(TableDefTest, ALookupThatFailsLeavesNothingAndFailsAgain) {
    struct Case { const char* table; uint16_t status; const char* firstParameter; };
    const Case cases[] = {
        {"T_DUP_COLUMN", 27345, nullptr},
        {"T_DUP_INDEX", 27349, nullptr},
        {"T_BAD_COLUMN", OVMSG_BAD_DB_NAME, "Column"},  // names are written into SQL
        {"T BAD", OVMSG_BAD_DB_NAME, "Table"},
        {"NO_SUCH_TABLE", 26973, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        for (int attempt = 0; attempt < 2; ++attempt) {
            COVTableDef sentinel;
            COVTableDef* def = &sentinel;
            EXPECT_FALSE(m_store.GetTableDef(c.table, def));
            EXPECT_EQ(def, nullptr);
            EXPECT_EQ(m_store.GetErrorCode(), c.status);
        }
    }
    uint16_t number = 0;
    std::string text;
    int more = 0;
    COVTableDef* def = nullptr;
    m_store.GetTableDef("T_BAD_COLUMN", def);
    ASSERT_TRUE(m_store.GetErrorMsg(0, number, text, more));
    EXPECT_NE(text.find("NAME; DROP TABLE T_KEYS"), std::string::npos) << text;
}

TEST_F(TableDefTest, DenormalisationPathsRegisterTheirCopiesOnce) {
    COVTableDef* keys = Table("T_KEYS");
    COVTableDef* parent = Table("T_PARENT");
    ASSERT_TRUE(keys && parent);
    auto find = [this](const std::string& name) {
        COVTableDef* def = nullptr;
        return m_store.GetTableDef(name, def) ? def : nullptr;
    };
    for (int pass = 0; pass < 2; ++pass) ASSERT_EQ(ResolveDenormPaths(*keys, find, m_store), 0);
    COVColumnDef* copy = nullptr;
    ASSERT_TRUE(keys->GetColumnDef("PARENT_NAME", copy));
    EXPECT_EQ(copy->m_denormSourceTable, "T_PARENT");
    EXPECT_EQ(copy->m_denormSourceCol, "NAME");
    EXPECT_EQ(parent->m_denormCols["NAME"]["T_KEYS"], (CStringArray{"PARENT_NAME"}));
    std::string column;
    EXPECT_TRUE(keys->HasDenormCol("NAME", "T_PARENT", column));
    EXPECT_EQ(column, "PARENT_NAME");
    EXPECT_FALSE(keys->HasDenormCol("NAME", "T_OTHER", column));
}

TEST_F(TableDefTest, LoadReadsTheDenormalisedTablesAtOnce) {
    COVDefStore store;
    COVProductConfig config;
    config.m_applicationName = "Data Test";
    ASSERT_EQ(store.Load(config, nullptr, storetest::Fixture("data_tables")), 0);
    COVTableDef* parent = nullptr;
    COVDefPos pos = 0;
    CStringArray loaded;
    for (int first = 1; store.EnumTableDefs(first, parent, pos); first = 0) loaded.push_back(parent->m_name);
    EXPECT_EQ(loaded, (CStringArray{"T_KEYS", "T_PARENT"}));  // the copying table and its source
    ASSERT_TRUE(store.GetTableDef("T_PARENT", parent));
    EXPECT_EQ(parent->m_denormCols["NAME"]["T_KEYS"], (CStringArray{"PARENT_NAME"}));
}

TEST_F(TableDefTest, DenormalisationPathsThatLeadNowhereFail) {
    struct Case { const char* path; const char* foreignTable; uint16_t status; };
    const Case cases[] = {
        {"[NO_KEY].[NAME]", "T_PARENT", 0xFFFF},  // the key is not a column of the table
        {"[KEY].[NAME]", "T_MISSING", 27342},     // the foreign table is not defined
        {"[KEY].[X Y]", "T_PARENT", OVMSG_BAD_DB_NAME},
        {"[KEY]", "T_PARENT", 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        COVTableDef table;
        table.m_name = "T_COPY";
        auto key = std::make_unique<COVColumnDef>();
        key->m_name = "KEY";
        key->m_foreignKeyTable = c.foreignTable;
        auto copy = std::make_unique<COVColumnDef>();
        copy->m_name = "COPY";
        copy->m_denormPath = c.path;
        table.AddColumnDef(std::move(key));
        table.AddColumnDef(std::move(copy));
        auto find = [this](const std::string& name) {
            COVTableDef* def = nullptr;
            return m_store.GetTableDef(name, def) ? def : nullptr;
        };
        EXPECT_EQ(ResolveDenormPaths(table, find, m_store), c.status);
    }
}

TEST_F(TableDefTest, TypesFormATreeByParentName) {
    COVTypeDef* root = nullptr;
    ASSERT_TRUE(m_store.GetTypeDef("Root", root));
    EXPECT_EQ(root->m_text1, "one");
    EXPECT_EQ(root->GetChildTypeLevels(), 2);  // Root - Middle - Leaf
    EXPECT_EQ(root->GetChildTypeCount(), 1);
    COVTypeDef* middle = nullptr;
    ASSERT_TRUE(root->GetChildTypeDef("Middle", middle));
    EXPECT_EQ(middle->m_pParent, root);
    EXPECT_EQ(middle->GetChildTypeLevels(), 1);
    COVTypeDef* self = nullptr;
    ASSERT_TRUE(m_store.GetTypeDef("Self", self));
    EXPECT_EQ(self->m_pParent, nullptr);  // not linked to itself
    EXPECT_EQ(self->GetChildTypeCount(), 0);

    struct Case { const char* name; int switch4; int switch5; };
    const Case cases[] = {{"Colour", 1, 1}, {"Size", 0, 0}};
    COVAttributeDef* attribute = nullptr;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(root->EnumAttributeDefs(&c == cases, attribute, index));
        EXPECT_EQ(attribute->m_name, c.name);
        EXPECT_EQ(attribute->m_bSwitch4, c.switch4);
        EXPECT_EQ(attribute->m_bSwitch5, c.switch5);
    }
    EXPECT_FALSE(root->EnumAttributeDefs(0, attribute, index));

    // A type's objects can be listed once the type is known.
    CStringArray names;
    ASSERT_EQ(m_store.GetObjectNames("Table", names), 0);
    EXPECT_NE(std::find(names.begin(), names.end(), "T_KEYS"), names.end());
    EXPECT_EQ(m_store.GetObjectNames("Business Component", names), 27463);
    EXPECT_TRUE(names.empty());
}

TEST_F(TableDefTest, AChildThatWouldCloseALoopIsRefused) {
    COVTypeDef a, b, c;
    a.m_name = "A";
    b.m_name = "B";
    c.m_name = "C";
    EXPECT_TRUE(a.AddChildTypeDef(&b));
    EXPECT_TRUE(b.AddChildTypeDef(&c));
    EXPECT_FALSE(c.AddChildTypeDef(&a));  // A is above C
    EXPECT_FALSE(a.AddChildTypeDef(&a));
    EXPECT_FALSE(a.AddChildTypeDef(&b));  // a child of that name exists
    EXPECT_EQ(a.GetChildTypeLevels(), 2);
}

TEST(TableDefCycleTest, TypesWhoseParentsLoopAreRejected) {
    ASSERT_EQ(QRXCommonDLLInit("ENU"), 0);
    {
        COVDefStore store;
        ASSERT_EQ(store.OpenRepository(storetest::Fixture("data_cycle")), 0);
        for (int attempt = 0; attempt < 2; ++attempt) {
            COVTypeDef* def = nullptr;
            EXPECT_FALSE(store.GetTypeDef("Outside", def));
            EXPECT_EQ(store.GetErrorCode(), OVMSG_DEFINITION_CYCLE);
            uint16_t number = 0;
            std::string text;
            int more = 0;
            ASSERT_TRUE(store.GetErrorMsg(0, number, text, more));
            EXPECT_NE(text.find("cycle"), std::string::npos) << text;
        }
        COVTypeDef* def = nullptr;
        COVDefPos pos = 0;
        EXPECT_FALSE(store.EnumTypeDefs(1, def, pos));
    }
    QRXCommonDLLExit();
}

TEST(DbNameTest, AcceptsOnlyPlainNames) {
    struct Case { std::string name; bool valid; };
    const Case cases[] = {
        {"OV_ORDER_EXT", true},
        {"_X$1#", true},
        {"a", true},
        {std::string(kMaxDbNameLength, 'A'), true},
        {std::string(kMaxDbNameLength + 1, 'A'), false},
        {"", false},
        {"1ST", false},          // begins with a digit
        {"T BAD", false},
        {"NAME;", false},
        {"NAME--", false},
        {"\"QUOTED\"", false},
        {"T.COL", false},        // qualified names are built by the engine, never taken whole
        {"N\xC3\xA4ME", false},  // letters outside ASCII
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidDbName(c.name), c.valid);
    }
}

}  // namespace
