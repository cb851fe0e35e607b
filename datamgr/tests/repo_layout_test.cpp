/*
 * Checks the repository layout table that describes each object type's properties, naming property
 * and permitted children. One test walks the whole table for internal consistency, and another
 * pins property positions, kinds and counts for chosen types. The rest cover the child and binary
 * type lookups and the conversion of stored text to flags and numbers. The tests share no state,
 * so they can run in any order.
 */
#include "datamgr/repository/repo_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(RepoLayoutTest, TheTableIsConsistent) {
    std::set<std::string> names;
    for (const repo::TypeLayout* type : repo::AllTypes()) {
        SCOPED_TRACE(type->typeName);
        EXPECT_TRUE(names.insert(type->typeName).second) << "type listed twice";
        // Compares pointers, so a lookup by name has to return this very table entry, not an equal
        // one.
        EXPECT_EQ(repo::FindType(type->typeName), type);
        EXPECT_FALSE(type->props.empty());
        // The cast keeps the comparison signed. Against an unsigned size, a nameProp of -1,
        // meaning no naming property, would turn into a huge number and fail.
        EXPECT_LT(type->nameProp, static_cast<int>(type->props.size()));
        EXPECT_GE(type->nameProp, -1);
        // Starts empty for each type: property names must be unique within a type, but different
        // types may share one, such as "Name".
        std::set<std::string> props;
        for (const repo::PropLayout& p : type->props) EXPECT_TRUE(props.insert(p.name).second) << p.name;
        for (const char* child : type->children) {
            const repo::TypeLayout* layout = repo::FindType(child);
            // Must stop the test, because the next check dereferences the layout.
            ASSERT_NE(layout, nullptr) << child << " has no layout";
            EXPECT_FALSE(layout->repositoryObject) << child;
        }
    }
    EXPECT_EQ(repo::FindType("No Such Type"), nullptr);
}

TEST(RepoLayoutTest, KeepsTheStoredOrderOfTheSampleTypes) {
    // count is the type's total number of properties, and index is where prop must stand. name is
    // the property that nameProp must point at, or nullptr when nameProp must be -1. The index
    // also subscripts props, so it has to stay below count.
    struct Case { const char* type; size_t count; int index; const char* prop; repo::PropKind kind; const char* name; };
    using K = repo::PropKind;
    const Case cases[] = {
        {"Application", 1, 0, "Unused 1", K::Text, nullptr},
        {"Screen", 6, 3, "Name", K::Text, "Name"},
        {"Screen", 6, 2, "Help Id", K::Number, "Name"},
        {"Screen View", 14, 10, "View", K::Text, "View"},
        {"Screen View", 14, 13, "In View Menu", K::YesNo, "View"},
        {"View", 23, 7, "Sector 0", K::Text, "Name"},
        {"View", 23, 22, "Visibility", K::Text, "Name"},
        {"Applet", 22, 11, "Name", K::Text, "Name"},
        {"Applet", 22, 15, "No Update", K::YesNo, "Name"},
        {"List Column", 20, 13, "Sequence", K::Number, "Name"},
        {"Control", 35, 16, "Name", K::Text, "Name"},
        {"Business Component", 34, 13, "Name", K::Text, "Name"},
        {"Business Component", 34, 31, "Table", K::Text, "Name"},
        {"Field", 28, 24, "Type", K::Text, "Name"},
        {"Field", 28, 23, "Text Length", K::Number, "Name"},
        {"Table", 2, 1, "Name", K::Text, "Name"},
        {"Column", 14, 10, "Length", K::Number, "Name"},
        {"Business Object", 3, 1, "Primary Business Component", K::Text, "Name"},
        {"Business Object", 3, 2, "Query List Business Component", K::Text, "Name"},
        {"Business Object Component", 3, 0, "Business Component", K::Text, "Business Component"},
        {"Join", 3, 1, "Outer Join", K::YesNo, "Alias"},
        {"Multi Value Link", 16, 15, "Use Primary Join", K::YesNo, "Name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.prop);
        const repo::TypeLayout* t = repo::FindType(c.type);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->props.size(), c.count);
        EXPECT_EQ(repo::FindProp(*t, c.prop), c.index);
        EXPECT_EQ(t->props[static_cast<size_t>(c.index)].kind, c.kind);
        if (c.name) {
            // Guards the subscript below, where -1 cast to size_t would lie far outside the array.
            ASSERT_GE(t->nameProp, 0);
            EXPECT_STREQ(t->props[static_cast<size_t>(t->nameProp)].name, c.name);
        } else {
            EXPECT_EQ(t->nameProp, -1);
        }
    }
    // The table's first value is stored only from format version 2 on.
    const repo::TypeLayout& table = *repo::FindType("Table");
    EXPECT_FALSE(repo::IsStored(table.props[0], 1));
    EXPECT_TRUE(repo::IsStored(table.props[0], 12));
    // At version 1 "Name" is therefore the only stored value of a table, although its index is 1.
    EXPECT_TRUE(repo::IsStored(table.props[1], 1));
}

TEST(RepoLayoutTest, AcceptsOnlyListedChildren) {
    const repo::TypeLayout& bc = *repo::FindType("Business Component");
    EXPECT_TRUE(repo::AcceptsChild(bc, "Field"));
    EXPECT_TRUE(repo::AcceptsChild(bc, "Join"));
    // "Column" has a layout of its own, so being a known type is not enough: the parent must list
    // it.
    EXPECT_FALSE(repo::AcceptsChild(bc, "Column"));
    EXPECT_FALSE(repo::AcceptsChild(bc, "field"));  // exact comparison
    EXPECT_TRUE(repo::IsBinaryType("Applet Script"));
    EXPECT_FALSE(repo::IsBinaryType("Applet"));
}

TEST(RepoLayoutTest, ReadsValuesAsTheLoadersDo) {
    // def goes to both conversions; flag and number are their expected results. Only empty text
    // yields the default: "N" with default 1 gives number 0, not 1.
    struct Case { const char* text; int def; int flag; int number; };
    const Case cases[] = {
        {"", 7, 7, 7},        // empty: the default stays
        {"Y", 0, 1, 0},
        {"yes", 0, 1, 0},     // any text beginning with y
        {"N", 1, 0, 0},
        {"12ab", 1, 0, 12},   // leading digits
        {" -3", 1, 0, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(repo::FlagValue(c.text, c.def), c.flag);
        EXPECT_EQ(repo::NumberValue(c.text, c.def), c.number);
    }
}

}  // namespace
