// The smaller definitions: search engines, import objects, pager and system-activity objects,
// assignment attributes and item types.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "datamgr/repository/def_store.h"
#include "datamgr/tests/store_test_util.h"

namespace {

class SideDefsTest : public storetest::StoreTest {
protected:
    void SetUp() override {
        ASSERT_EQ(m_store.Load(*storetest::Config("No Application"), nullptr, storetest::Fixture("ui_side")), 26973);
        ASSERT_NE(m_store.GetCdf(), nullptr);  // open, its string maps loaded
    }
    COVDefStore m_store;
};

TEST_F(SideDefsTest, ASearchEngineReadsItsViewsTablesAndFields) {
    COVExtSrchEngDef* engine = nullptr;
    ASSERT_EQ(m_store.GetExtSrchEngDef("Engine", engine), 0);
    EXPECT_EQ(engine->m_number1, 1);
    EXPECT_EQ(engine->m_number2, 2);
    EXPECT_EQ(engine->m_text4, "four");
    ASSERT_EQ(engine->m_pickViewDefs.count("K1"), 1u);
    EXPECT_EQ(engine->m_pickViewDefs.at("K1")->m_text1, "one");
    EXPECT_EQ(engine->m_tableNames, (CStringArray{"Accounts"}));
    const COVSrchEngTableDef& table = *engine->m_tableDefs.at("Accounts");
    EXPECT_EQ(table.m_bSwitch1, 1);
    EXPECT_EQ(table.m_number7, 7);
    EXPECT_EQ(table.m_fieldNames, (CStringArray{"Name", "Location"}));
    const COVSrchEngFieldDef& name = *table.m_fieldDefs.at("Name");
    EXPECT_DOUBLE_EQ(name.m_real5, 2.5);
    EXPECT_EQ(name.m_number6, 6);
    EXPECT_EQ(name.m_bSwitch10, 1);
    EXPECT_EQ(name.m_number12, 12);
    EXPECT_DOUBLE_EQ(table.m_fieldDefs.at("Location")->m_real5, 0);
    COVExtSrchEngDef* again = nullptr;
    ASSERT_EQ(m_store.GetExtSrchEngDef("Engine", again), 0);
    EXPECT_EQ(again, engine);
}

TEST_F(SideDefsTest, AnImportObjectReadsItsSourcesAndFields) {
    COVImportObjDef* object = nullptr;
    ASSERT_EQ(m_store.GetImportObjDef("Account Import", object), 0);
    EXPECT_EQ(object->m_text2, "Accounts");
    EXPECT_EQ(object->m_srcNames, (CStringArray{"Text File", "Spreadsheet"}));
    EXPECT_EQ(object->m_auxFields, (CStringArray{"Row Id"}));
    EXPECT_EQ(object->m_keyFields, (CStringArray{"Name"}));
    EXPECT_EQ(object->m_fieldNames, (CStringArray{"Name", "Location"}));
    // The "DisplayName" entry of the display name key (text 3 when it is empty), or the key itself.
    EXPECT_EQ(object->m_fieldDisplayNames, (CStringArray{"Name of the account", "Site", "Blank"}));

    COVImportSrcDef* source = nullptr;
    ASSERT_EQ(object->GetImportSrcDef("TEXT file", source), 0);  // any letter case
    ASSERT_EQ(source->m_fieldMaps.size(), 3u);
    const COVImportFieldDef& nameMap = *source->m_fieldMapsByName.at("Name Map");
    EXPECT_EQ(nameMap.m_firstColumn, "Col 1");
    EXPECT_EQ(nameMap.m_columns, (CStringArray{"Col 1", "Col 2"}));
    EXPECT_EQ(nameMap.m_bSwitch5, 1);
    struct Case {
        const char* map;
        const char* separator;
    };
    const Case cases[] = {{"Name Map", "\r\n"}, {"Tab Map", "\t"}, {"Bar Map", "|"}};
    for (const auto& c : cases) EXPECT_EQ(source->m_fieldMapsByName.at(c.map)->m_separator, c.separator) << c.map;
    EXPECT_EQ(object->GetImportSrcDef("Paper", source), 27182);
    EXPECT_EQ(source, nullptr);
}

TEST_F(SideDefsTest, PagerAndActivityObjectsAreKeyedByBusinessComponent) {
    COVPagerObjDef* pager = nullptr;
    ASSERT_EQ(m_store.GetPagerObjDef("Account", pager), 0);
    EXPECT_EQ(pager->m_busComp, "Account");
    EXPECT_EQ(pager->m_text1, "one");
    EXPECT_EQ(pager->m_field3, "Name");
    EXPECT_EQ(pager->m_field6, "Phone");
    EXPECT_EQ(pager->m_field7, "Pager");
    COVSysActObjDef* activity = nullptr;
    ASSERT_EQ(m_store.GetSysActObjDef("Account", activity), 0);
    EXPECT_EQ(activity->m_field1, "Name");
    EXPECT_EQ(activity->m_field8, "Owner");
    // The activity lookup leaves the error stack alone, also when it fails.
    m_store.SetErrorMsg(27182, "marker");
    EXPECT_EQ(m_store.GetSysActObjDef("Contact", activity), 26973);
    EXPECT_EQ(m_store.GetErrorCode(), 27182);
}

TEST_F(SideDefsTest, AssignmentDefinitions) {
    COVAssignAttrDef* attr = nullptr;
    ASSERT_EQ(m_store.GetAssignAttrDef("Region", attr), 0);
    EXPECT_EQ(attr->m_bSwitch1, 1);
    EXPECT_EQ(attr->m_text2, "two");
    EXPECT_EQ(attr->m_bSwitch6, 1);

    // The first enumeration loads every item type.
    CStringArray names;
    COVAssignItemTypeDef* type = nullptr;
    COVDefPos pos = 0;
    for (int more = m_store.EnumAssignItemTypeDefs(1, type, pos); more; more = m_store.EnumAssignItemTypeDefs(0, type, pos))
        names.push_back(type->m_name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (CStringArray{"Accounts", "Contacts"}));

    ASSERT_EQ(m_store.GetAssignItemTypeDef("Accounts", type), 0);
    EXPECT_EQ(type->m_text1, "one");
    EXPECT_EQ(type->m_bSwitch4, 1);
    COVAssignItemAttrDef* item = nullptr;
    int index = 0;
    CStringArray attrs;
    for (int more = type->EnumItemAttributes(1, item, index); more; more = type->EnumItemAttributes(0, item, index))
        attrs.push_back(item->m_text1);
    EXPECT_EQ(attrs, (CStringArray{"a", "b"}));
    EXPECT_EQ(type->m_attrDefs[0]->m_number3, 3);
    EXPECT_EQ(type->m_attrDefs[0]->m_number6, 6);
}

TEST_F(SideDefsTest, ImportRecordsTheSourceFormCannotWrite) {
    const std::string path = (std::filesystem::current_path() / "hand_side.rep").string();
    storetest::WriteRepository(path, [](COVCdf& cdf) {
        // An unknown child with an empty record is skipped; one with values fails.
        storetest::WriteObject(cdf, "Import Object", "Skips", {"Skips", "t", ">Import Future", "NULL", "NULL"});
        storetest::WriteObject(cdf, "Import Object", "Fails", {"Fails", "t2", ">Import Future", "x", "NULL", "NULL"});
        // A pager object whose record names another component.
        storetest::WriteObject(cdf, "Pager Object", "Asked", {"", "Recorded", "", "", "", "", ""});
    });
    COVDefStore store;
    ASSERT_EQ(store.OpenRepository(path), 0);
    COVImportObjDef* object = nullptr;
    EXPECT_EQ(store.GetImportObjDef("Skips", object), 0);
    EXPECT_EQ(store.GetImportObjDef("Fails", object), 27407);
    EXPECT_NE(storetest::FirstMessage(store).find("t2"), std::string::npos);
    COVPagerObjDef* pager = nullptr;
    ASSERT_EQ(store.GetPagerObjDef("Asked", pager), 0);
    COVPagerObjDef* again = nullptr;
    ASSERT_EQ(store.GetPagerObjDef("Asked", again), 0);
    EXPECT_EQ(again, pager);
    EXPECT_EQ(store.GetLoadNotices().size(), 1u);
}

}  // namespace
