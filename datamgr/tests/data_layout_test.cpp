#include "datamgr/repository/repo_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The stored order of the data-side types that the readers take by position.
TEST(DataLayoutTest, KeepsTheStoredOrderOfTheDataSideTypes) {
    using K = repo::PropKind;
    struct Case { const char* type; size_t count; int index; const char* prop; K kind; const char* name; bool object; };
    const Case cases[] = {
        {"Type", 7, 3, "Name", K::Text, "Name", true},
        {"Type", 7, 5, "Parent Type", K::Text, "Name", true},
        {"Type", 7, 4, "Switch 5", K::YesNo, "Name", true},
        {"Attribute", 5, 2, "Name", K::Text, "Name", false},
        {"Attribute", 5, 4, "Switch 5", K::YesNo, "Name", false},
        {"Link", 19, 0, "Cascade Delete", K::Text, "Name", true},
        {"Link", 19, 4, "Inter Child Delete", K::YesNo, "Name", true},
        {"Link", 19, 7, "Name", K::Text, "Name", true},
        {"Link", 19, 13, "Parent Business Component", K::Text, "Name", true},
        {"Link", 19, 18, "Visibility Rule Applied", K::Text, "Name", true},
        {"String Map", 1, 0, "Name", K::Text, "Name", true},
        {"String", 3, 1, "Key", K::Text, "Key", false},
        {"String", 3, 2, "Text", K::Text, "Key", false},
        {"Multi Value Link", 16, 0, "Auto Primary", K::Text, "Name", false},
        {"Column", 14, 13, "User Key Sequence", K::Number, "Name", false},
        {"Business Component", 34, 8, "Handover Records", K::YesNo, "Name", true},
        {"Business Component", 34, 12, "Misc Flag", K::YesNo, "Name", true},
        {"Business Component", 34, 16, "No Merge", K::YesNo, "Name", true},
        {"Business Component", 34, 21, "Owner Only Field", K::Text, "Name", true},
        {"Business Component", 34, 33, "Visibility MV Link", K::Text, "Name", true},
        {"Field", 28, 26, "Validation", K::Text, "Name", false},
        {"Field", 28, 27, "Secret", K::YesNo, "Name", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.prop);
        const repo::TypeLayout* t = repo::FindType(c.type);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->props.size(), c.count);
        EXPECT_EQ(repo::FindProp(*t, c.prop), c.index);
        EXPECT_EQ(t->props[static_cast<size_t>(c.index)].kind, c.kind);
        ASSERT_GE(t->nameProp, 0);
        EXPECT_STREQ(t->props[static_cast<size_t>(t->nameProp)].name, c.name);
        EXPECT_EQ(t->repositoryObject, c.object);
    }
    EXPECT_TRUE(repo::AcceptsChild(*repo::FindType("Type"), "Attribute"));
    EXPECT_TRUE(repo::AcceptsChild(*repo::FindType("String Map"), "String"));
    EXPECT_TRUE(repo::FindType("Link")->children.empty());
}

}  // namespace
