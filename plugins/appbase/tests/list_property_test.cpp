// The reader of list-valued user properties and the splitting of an entry into its values.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "plugins/appbase/list_property.h"

namespace {

using Properties = std::map<std::string, std::string>;

// Runs the reader with a map standing in for the user properties, so a test states its properties
// as plain name and value pairs. The result holds the values in the order the reader found them,
// not in the map's sorted order.
CStringArray Read(const Properties& properties, const std::string& name = "Deep Copy") {
    CStringArray values;
    OVReadListProperty(
        [&](const std::string& key, std::string& value) {
            auto it = properties.find(key);
            // An absent name answers false, while a name stored with empty text answers true with
            // an empty value; the cases below expect the reader to treat both as missing.
            if (it == properties.end()) return false;
            value = it->second;
            return true;
        },
        name, values);
    return values;
}

// Every name from the plain one to " <last>".
Properties Numbered(int last) {
    Properties properties{{"Deep Copy", "P"}};
    // Each value is its own number, so a result shows which names were read: Numbered(2) gives P,
    // 1 and 2.
    for (int n = 1; n <= last; ++n) properties["Deep Copy " + std::to_string(n)] = std::to_string(n);
    return properties;
}

TEST(ListPropertyTest, ReadsThePlainNameThenTheNumbersWithTheStopRules) {
    struct Case {
        const char* what;
        Properties properties;
        CStringArray want;
    };
    // With the plain name present, numbers 1 to 9 may be missing and 10 is still read, but with 1
    // to 10 missing, 11 is not reached. With both the plain name and 1 missing, the list is empty
    // whatever follows.
    const Case cases[] = {
        {"plain and 1 missing, 2 present: empty", {{"Deep Copy 2", "B"}}, {}},
        {"nine missing in a row are skipped", {{"Deep Copy", "A"}, {"Deep Copy 10", "B"}}, {"A", "B"}},
        {"the tenth missing ends the search", {{"Deep Copy", "A"}, {"Deep Copy 11", "B"}}, {"A"}},
        {"1 without the plain name", {{"Deep Copy 1", "A"}, {"Deep Copy 3", "C"}}, {"A", "C"}},
        {"an empty value counts as missing", {{"Deep Copy", ""}, {"Deep Copy 1", ""}, {"Deep Copy 2", "C"}}, {}},
        {"empty values within the gap", {{"Deep Copy", "A"}, {"Deep Copy 1", ""}, {"Deep Copy 5", "E"}}, {"A", "E"}},
        {"the order of the numbers", {{"Deep Copy 2", "B"}, {"Deep Copy", "A"}, {"Deep Copy 1", "1"}}, {"A", "1", "B"}},
        {"another property's names are not read", {{"Deep Delete", "X"}, {"Deep Copy1", "Y"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.properties), c.want);
    }
}

TEST(ListPropertyTest, ReadsUpToTheNumber99) {
    // The map holds 101 entries, P and 1 to 100; the reader returns P and 1 to 99, so the entry
    // for 100 is left out.
    const CStringArray values = Read(Numbered(100));
    // The size must hold before front() and back() are called, which are undefined on an empty
    // array.
    ASSERT_EQ(values.size(), 100u);
    EXPECT_EQ(values.front(), "P");
    EXPECT_EQ(values.back(), "99");
}

TEST(ListPropertyTest, SplitsAnEntryIntoItsQuotedValues) {
    struct Case {
        const char* entry;
        CStringArray want;
    };
    const Case cases[] = {
        {R"("Amount", "Total", "[Amount] * 2")", {"Amount", "Total", "[Amount] * 2"}},
        {R"("Label", "Note", '[Label] + "1"')", {"Label", "Note", R"([Label] + "1")"}},  // single quotes
        {R"("He said ""so""", "B")", {R"(He said "so")", "B"}},                         // a doubled quote
        {R"("A", "B", "")", {"A", "B", ""}},                                           // an empty value is there
        {R"("", "B")", {"", "B"}},
        {R"("A")", {"A"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        COVListEntry entry(c.entry);
        CStringArray values;
        // The loop ends on the result of Next, not on an empty value, since an empty quoted value
        // counts as one.
        for (std::string value; entry.Next(value);) values.push_back(value);
        EXPECT_EQ(values, c.want);
    }
}

// The third value of a set rule is read only when a comma follows the second one directly.
TEST(ListPropertyTest, TellsWhetherACommaFollowsAValueDirectly) {
    struct Case {
        const char* entry;
        bool comma;
    };
    // The second entry has a space before its second comma, which is enough for false; the third
    // has no comma there at all.
    const Case cases[] = {{R"("A", "B", "C")", true}, {R"("A", "B" , "C")", false}, {R"("A", "B")", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        COVListEntry entry(c.entry);
        std::string value;
        ASSERT_TRUE(entry.Next(value));
        // The answer depends on the reading position, so two values are taken first to stand right
        // behind "B".
        ASSERT_TRUE(entry.Next(value));
        EXPECT_EQ(entry.CommaFollows(), c.comma);
    }
}

}  // namespace
