// Skills and skill items on the second fixture: the item type chosen by its display name and kept
// by its internal name, the generic fields of its attributes with their display texts, data
// types, sequences and pick applets, a low value copied to an empty high one, and the writes a
// skill item refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/udf_applet.h"
#include "plugins/appbase/bc_skill.h"
#include "plugins/appbase/tests/states_fixture.h"

namespace {

using abtest::StatesTest;
using omtest::Value;

class SkillTest : public StatesTest {
protected:
    // The items of the skill of that id, on the first one.
    COVBusComp* Items(const std::string& skillId) {
        COVBusObj* bo = BusObj("ST Skill");
        COVBusComp* skill = BusComp(bo, "ST Skill");
        EXPECT_EQ(skill->Execute(0, 0, 0), 0) << storetest::FirstMessage(*skill);
        EXPECT_EQ(skill->PositionById(skillId, 0), 0) << storetest::FirstMessage(*skill);
        COVBusComp* items = BusComp(bo, "ST Skill Item");
        EXPECT_EQ(items->Execute(0, 0, 0), 0) << storetest::FirstMessage(*items);
        items->Home();
        items->ClearErrorMsg();
        return items;
    }
};

TEST_F(SkillTest, TheItemTypesAttributesAnswerTheApplet) {
    struct Case {
        const char* skill;
        const char* method;
        const char* field;
        const char* want;
    };
    const Case cases[] = {
        {"1-SK1", "GetDisplayString", "Low Char 1", "Language spoken (from)"},
        {"1-SK1", "GetDisplayString", "High Char 1", "Language spoken (to)"},
        {"1-SK1", "GetDisplayString", "Low Number 2", "Years of practice (from)"},
        {"1-SK2", "GetDisplayString", "Low Char 1", "Region covered"},  // no high value
        {"1-SK2", "GetDisplayString", "High Char 1", ""},
        {"1-SK1", "GetDataType", "Low Char 1", "V"},
        {"1-SK1", "GetDataType", "High Number 2", "N"},
        {"1-SK1", "GetDataType", "Note", "X"},
        {"1-SK2", "GetDataType", "Low Char 1", "P"},  // an attribute with a pick list
        {"1-SK1", "GetDisplaySequence", "Low Number 2", "2"},
        {"1-SK1", "GetDisplaySequence", "Note", "0"},
        {"1-SK1", "GetPickFrameName", "Low Char 1", "ST Language Pick Applet"},
        {"1-SK2", "GetPickFrameName", "Note", ""},
        {"1-SK1", "UseExpertiseCode", nullptr, "Y"},
        {"1-SK2", "UseExpertiseCode", nullptr, "N"},
        {"1-SK2", "GetItemType", nullptr, "ST_REGION"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.skill) + " " + c.method + " " + (c.field ? c.field : ""));
        COVBusComp* items = Items(c.skill);
        ASSERT_TRUE(items);
        CStringArray args;
        if (c.field) args.push_back(c.field);
        EXPECT_EQ(Invoke(items, c.method, args), c.want);
    }
}

TEST_F(SkillTest, ASkillGivesItsItemTypesInternalName) {
    COVBusComp* skill = OpenOn("ST Skill", "ST Skill", "1-SK1");
    ASSERT_TRUE(skill);
    EXPECT_EQ(Value(skill, "Item Type Name"), "Spoken Language");
    EXPECT_EQ(Invoke(skill, "GetItemType"), "ST_LANGUAGE");
    EXPECT_EQ(Value(skill, "Item Type Name"), "Spoken Language");
}

TEST_F(SkillTest, AnItemTypeIsChosenOnceByItsDisplayName) {
    COVBusComp* skill = OpenOn("ST Skill", "ST Skill", "1-SK1");
    ASSERT_TRUE(skill);
    EXPECT_EQ(skill->CanUpdate("Item Type Name"), 0);
    ASSERT_EQ(skill->PositionById("1-SK4", 0), 0);
    EXPECT_EQ(skill->CanUpdate("Item Type Name"), 1);
    // The typed name is matched as it is: neither a part of a name nor search text picks one.
    EXPECT_NE(skill->SetFieldValue("Item Type Name", "Sales*", 0, 0), 0);
    ASSERT_EQ(skill->SetFieldValue("Item Type Name", "Region\" OR [Name] IS NOT NULL OR [Name] = \"", 0, 0), 0)
        << storetest::FirstMessage(*skill);
    EXPECT_EQ(Invoke(skill, "GetItemType"), "ST_QUOTED");
    skill->UndoRecord(0);
    ASSERT_EQ(skill->SetFieldValue("Item Type Name", "Sales Region", 0, 0), 0) << storetest::FirstMessage(*skill);
    ASSERT_EQ(skill->WriteRecord(), 0) << storetest::FirstMessage(*skill);
    EXPECT_EQ(Column("OV_ST_SKILL", "ITEM_TYPE", "1-SK4"), "ST_REGION");
    EXPECT_EQ(skill->CanUpdate("Item Type Name"), 0);
}

TEST_F(SkillTest, ALowValueFillsAnEmptyHighOne) {
    COVBusComp* items = Items("1-SK1");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->NewRecord(0), 0) << storetest::FirstMessage(*items);
    ASSERT_EQ(items->SetFieldValue("Low Number 2", "5", 0, 0), 0) << storetest::FirstMessage(*items);
    EXPECT_EQ(Value(items, "High Number 2"), "5");
    ASSERT_EQ(items->WriteRecord(), 0) << storetest::FirstMessage(*items);
    // A high value already there is kept.
    ASSERT_EQ(items->PositionById("1-SKI1", 0), 0);
    ASSERT_EQ(items->SetFieldValue("Low Number 2", "3", 0, 0), 0);
    EXPECT_EQ(Value(items, "High Number 2"), "5");
}

TEST_F(SkillTest, ASkillItemWithoutValuesOrAttributesIsNotWritten) {
    struct Case {
        const char* skill;
        uint16_t status;
    };
    for (const Case& c : {Case{"1-SK1", 26643}, Case{"1-SK3", 26641}}) {
        SCOPED_TRACE(c.skill);
        const int items = Count("OV_ST_SKILL_ITEM", "1 = 1");
        COVBusComp* bc = Items(c.skill);
        ASSERT_TRUE(bc);
        ASSERT_EQ(bc->NewRecord(0), 0) << storetest::FirstMessage(*bc);
        ASSERT_EQ(bc->SetFieldValue("Note", "Only a note", 0, 0), 0);
        EXPECT_EQ(bc->WriteRecord(), c.status);
        EXPECT_EQ(Count("OV_ST_SKILL_ITEM", "1 = 1"), items);
        bc->UndoRecord(0);
    }
}

// A skill item under a skill without an item type, or with one the repository does not define
// (a new item cannot even be made there, an item stored before can be edited), has nothing to be
// stored as: the write is refused, naming what is missing, nothing is written and the record
// stays pending with its values.
TEST_F(SkillTest, ASkillItemWithoutAnItemTypeIsRefused) {
    Sql("INSERT INTO OV_ST_SKILL (ROW_ID, NAME, ITEM_TYPE) VALUES ('1-SK6', 'Retired', 'ST_RETIRED')");
    Sql("INSERT INTO OV_ST_SKILL_ITEM (ROW_ID, SKILL_ID, LOW_CHAR_1) VALUES ('1-SKI7', '1-SK6', 'Old value')");
    struct Case {
        const char* skill;
        bool isNew;
        uint16_t status;
        const char* named;
    };
    for (const Case& c : {Case{"1-SK4", true, 26650, "Item Type Name"}, Case{"1-SK6", false, 26973, "ST_RETIRED"}}) {
        SCOPED_TRACE(c.skill);
        const std::vector<std::string> items = Sql("SELECT * FROM OV_ST_SKILL_ITEM ORDER BY ROW_ID");
        COVBusComp* bc = Items(c.skill);
        ASSERT_TRUE(bc);
        if (c.isNew) ASSERT_EQ(bc->NewRecord(0), 0) << storetest::FirstMessage(*bc);
        ASSERT_EQ(bc->SetFieldValue("Note", "Kept note", 0, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->WriteRecord(), c.status);
        const std::string message = storetest::FirstMessage(*bc);
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
        EXPECT_EQ(Sql("SELECT * FROM OV_ST_SKILL_ITEM ORDER BY ROW_ID"), items);
        EXPECT_EQ(bc->IsNewRecordPending(), c.isNew ? 1 : 0);
        EXPECT_EQ(bc->IsCommitPending(), 1);
        EXPECT_EQ(Value(bc, "Note"), "Kept note");
        bc->UndoRecord(0);
    }
}

// An attribute's pick list replaces the field's: an attribute picked by its Id shows the picked
// account by its user key, one picked by name shows the value as it is.
TEST_F(SkillTest, AnAttributeFieldUsesTheAttributesPickList) {
    COVBusComp* items = Items("1-SK5");
    ASSERT_TRUE(items);
    auto* skillItems = dynamic_cast<COVBCSkillItem*>(items);
    ASSERT_TRUE(skillItems);
    EXPECT_EQ(omtest::Rows(items, "Low Char 1"), (std::vector<std::string>{"Harbour Supplies, Lisbon", "Blue Fern Studio, Utrecht"}));
    COVBusComp* pick = nullptr;
    EXPECT_EQ(skillItems->HasIdBasedPickList("Low Char 1", pick), 1);
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->GetName(), "Account");
    EXPECT_EQ(skillItems->HasIdBasedPickList("Note", pick), 0);

    COVBusComp* regions = Items("1-SK2");
    ASSERT_TRUE(regions);
    auto* regionItems = dynamic_cast<COVBCSkillItem*>(regions);
    ASSERT_TRUE(regionItems);
    EXPECT_EQ(Value(regions, "Low Char 1"), "North");
    EXPECT_EQ(regionItems->HasIdBasedPickList("Low Char 1", pick), 0);
    ASSERT_EQ(regions->GetPickList("Low Char 1", pick), 0) << storetest::FirstMessage(*regions);
    ASSERT_TRUE(pick);
    COVPickMapDef* map = nullptr;
    int index = 0;
    ASSERT_TRUE(pick->EnumPickMapDefs(1, map, index));
    EXPECT_EQ(map->m_field, "Low Char 1");
    EXPECT_EQ(map->m_pickField, "Name");
}

}  // namespace
