/*
 * Enters two resource tables into a shared chain and checks which one answers a lookup by id or by
 * name. Results are compared as addresses inside the tables, so the chain refers to the caller's
 * tables and these must outlive their entry. Both are removed again, leaving the chain empty for
 * other tests.
 */
#include <gtest/gtest.h>

#include "platform/core/resource.h"

namespace ov {
namespace {

ResourceTable Table(const char* module, const char* caption, const char* bitmapName) {
    ResourceTable t;
    t.moduleName = module;
    // One bitmap has a name and id 0, the other id 7 and no name, so each can be found in one way
    // only.
    t.bitmaps.push_back({0, bitmapName, nullptr, 0, 0, 0});
    t.bitmaps.push_back({7, "", nullptr, 0, 0, 0});
    DialogTemplate d;
    d.id = 500;
    d.caption = caption;
    t.dialogs.push_back(d);
    t.accelerators.push_back({0, "DOC_KEYS", {{1, 0x73, 100}}});
    return t;
}

TEST(ResourceChain, TablesAreSearchedInTheOrderTheyWereEnteredAndNamesIgnoreCase) {
    const ResourceTable first = Table("first", "First", "Arrow"), second = Table("second", "Second", "Other");
    EnterResourceTable(&first);
    EnterResourceTable(&second);
    EnterResourceTable(&first);  // entered once
    ASSERT_NE(FindDialogTemplate(500), nullptr);
    EXPECT_EQ(FindDialogTemplate(500)->caption, "First");
    // Both tables hold id 7; the address shows that the first one answered.
    EXPECT_EQ(FindBitmapResource(7), &first.bitmaps[1]);
    EXPECT_EQ(FindBitmapResource("ARROW"), &first.bitmaps[0]);
    EXPECT_EQ(FindBitmapResource("other"), &second.bitmaps[0]);
    EXPECT_EQ(FindAccelTemplate("doc_keys"), &first.accelerators[0]);
    // Names are resource names only; ids do not find named entries.
    struct Case {
        const char* name;
    };
    for (const Case& c : {Case{"x/Arrow"}, Case{"..\\Arrow"}, Case{""}, Case{"Arro"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindBitmapResource(std::string_view(c.name)), nullptr);
    }
    EXPECT_EQ(FindBitmapResource(uint16_t(0)), nullptr);
    // The second EnterResourceTable(&first) added nothing, so one removal is enough to let the
    // second table answer.
    RemoveResourceTable(&first);
    EXPECT_EQ(FindDialogTemplate(500)->caption, "Second");
    RemoveResourceTable(&second);
    EXPECT_EQ(FindDialogTemplate(500), nullptr);
    EXPECT_EQ(FindCursorResource(7), nullptr);
}

}  // namespace
}  // namespace ov
