// The operations of the user-interface definition records: field types and justification, view
// applet enumeration, bitmap lookup and enumeration, tree compaction, pick map copies.
#include <gtest/gtest.h>

#include "common/udf_app.h"
#include "common/udf_applet.h"

namespace {

TEST(UdfFieldTest, TypesAndJustificationsComeFromTheirWords) {
    struct Case {
        const char* text;
        int type;
    };
    const Case types[] = {
        {"TextBox", 10},     {"textbox", 10},        {"Label", 13},      {"ListControl", 6},
        {"PushButton", 2},   {"CheckBox", 3},        {"ComboBox", 4},    {"Group", 11},
        {"TreeControl", 25}, {"ImageControl", 12},   {"ActiveXControl", 0}, {"Button", 17},
        {"", 17},
    };
    for (const auto& c : types) {
        COVUdfField field;
        field.SetFieldType(c.text);
        EXPECT_EQ(field.m_type, c.type) << c.text;
    }
    const Case justifications[] = {{"Left", 0}, {"center", 1}, {"right", 2}, {"Middle", 0}, {"", 0}};
    for (const auto& c : justifications) {
        COVUdfField field;
        field.m_justification = 5;
        field.SetJustification(c.text);
        EXPECT_EQ(field.m_justification, c.type) << c.text;
    }
    COVUdfField fresh;
    EXPECT_EQ(fresh.m_type, 10);
    EXPECT_EQ(fresh.m_style, 0x40000000u);
}

TEST(UdfViewTest, EnumFramesWalksTheAppletsAndStopsAtTheEnd) {
    COVUdfView view;
    std::string name = "unchanged";
    OVRect rect{9, 9, 9, 9};
    int position = 0;
    EXPECT_FALSE(view.EnumFrames(1, name, rect, position));
    view.m_appletNames = {"A", "B"};
    view.m_appletRects.push_back(std::make_unique<OVRect>(OVRect{0, 0, 0, 1}));
    view.m_appletRects.push_back(std::make_unique<OVRect>(OVRect{1, 0, 1, 3}));
    ASSERT_TRUE(view.EnumFrames(1, name, rect, position));
    EXPECT_EQ(name, "A");
    EXPECT_EQ(rect.bottom, 1);
    ASSERT_TRUE(view.EnumFrames(0, name, rect, position));
    EXPECT_EQ(name, "B");
    EXPECT_EQ(rect.left, 1);
    EXPECT_FALSE(view.EnumFrames(0, name, rect, position));
    EXPECT_EQ(name, "B");  // left as it was
    EXPECT_EQ(rect.bottom, 3);
}

TEST(UdfBitmapTest, LookupAndEnumeration) {
    COVBitmapCategoryDef category;
    COVBitmapDef* bitmap = nullptr;
    size_t position = 0;
    EXPECT_FALSE(category.EnumBitmapDefs(1, bitmap, position));
    auto logo = std::make_unique<COVBitmapDef>();
    logo->m_name = "Logo";
    category.m_bitmaps["Logo"] = std::move(logo);
    category.m_bitmaps["Empty"] = nullptr;
    EXPECT_FALSE(category.GetBitmapDef("", bitmap));
    EXPECT_FALSE(category.GetBitmapDef("Empty", bitmap));  // mapped to no record
    EXPECT_FALSE(category.GetBitmapDef("logo", bitmap));   // names compare exactly
    ASSERT_TRUE(category.GetBitmapDef("Logo", bitmap));
    EXPECT_EQ(bitmap->m_name, "Logo");
    // Map order: "Empty" comes first and has no record.
    EXPECT_FALSE(category.EnumBitmapDefs(1, bitmap, position));
    ASSERT_TRUE(category.EnumBitmapDefs(0, bitmap, position));
    EXPECT_EQ(bitmap->m_name, "Logo");
    EXPECT_FALSE(category.EnumBitmapDefs(0, bitmap, position));
}

TEST(UdfTreeTest, CompactRemovesEmptySlots) {
    COVTreeNodeDef root;
    auto node = [](const char* name) {
        auto n = std::make_unique<COVTreeNodeDef>();
        n->m_name = name;
        return n;
    };
    root.m_children.push_back(node("A"));
    root.m_children.emplace_back();
    root.m_children.emplace_back();
    root.m_children.push_back(node("B"));
    root.m_children[3]->m_children.emplace_back();
    root.m_children[3]->m_children.push_back(node("C"));
    EXPECT_EQ(root.GetChildCount(), 4);
    COVTreeNodeDef* child = nullptr;
    int position = 0;
    ASSERT_TRUE(root.EnumChildren(1, child, position));
    ASSERT_TRUE(root.EnumChildren(0, child, position));
    EXPECT_EQ(child, nullptr);  // an empty slot before compaction
    root.Compact();
    ASSERT_EQ(root.GetChildCount(), 2);
    EXPECT_EQ(root.m_children[0]->m_name, "A");
    EXPECT_EQ(root.m_children[1]->m_name, "B");
    ASSERT_EQ(root.m_children[1]->GetChildCount(), 1);
    EXPECT_EQ(root.m_children[1]->m_children[0]->m_name, "C");
    child = root.m_children[0].get();
    position = 1;
    EXPECT_FALSE(root.EnumChildren(0, child, position));
    EXPECT_EQ(child, root.m_children[0].get());  // left as it was
}

TEST(UdfPickMapTest, ACopyHasSequenceZero) {
    COVPickMapDef map;
    map.m_constrain = 1;
    map.m_pmFlag4 = 0;
    map.m_field = "Account";
    map.m_pickField = "Name";
    map.m_sequence = 7;
    map.m_updOnlyIfNull = {"Location"};
    COVPickMapDef copy(&map);
    EXPECT_EQ(copy.m_constrain, 1);
    EXPECT_EQ(copy.m_pmFlag4, 0);
    EXPECT_EQ(copy.m_field, "Account");
    EXPECT_EQ(copy.m_pickField, "Name");
    EXPECT_EQ(copy.m_updOnlyIfNull, (CStringArray{"Location"}));
    EXPECT_EQ(copy.m_sequence, 0);
}

TEST(UdfFrameTest, TheDefaultsOfAnApplet) {
    COVUdfFrame applet;
    EXPECT_EQ(applet.m_height, 12);
    EXPECT_EQ(applet.m_showTotals, 1);
    EXPECT_EQ(applet.m_treeRoot.m_selectedImage, 1);
    EXPECT_EQ(applet.m_treeRoot.m_sourceField, "Id");
    COVPickListDef pick;
    EXPECT_EQ(pick.m_noDelete + pick.m_noInsert + pick.m_noMerge + pick.m_noUpdate, 4);
    COVUdfMenu menu;
    EXPECT_EQ(menu.m_firstCommandId, 1);
    EXPECT_EQ(menu.m_lastCommandId, 0);
}

}  // namespace
