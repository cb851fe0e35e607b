/*
 * Runs the resource lookups against the built packs and against tables a test makes itself. A pack
 * or a MemoryResources object puts its tables within reach of the global lookups while it lives,
 * and its destruction takes them out again. The tests therefore use inner scopes and ask for the
 * same ids inside and after them. A miss is an ordinary result, such as a null pointer or a null
 * image, and not an error.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/tests/pack_tables.h"
#include "platform/core/tests/test_paths.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/testing/memory_resources.h"

namespace ovui::test {
namespace {

std::string Text(uint16_t id) {
    std::string t;
    return ov::LoadString(id, t) ? t : "<none>";
}

TEST(ResourcePack, LoadedByPlainNameAndItsExitRemovesBothTables) {
    Env env;
    std::string error;
    // A name with a slash is refused with a null pack and a message, since a pack is asked for by
    // name and not by path.
    EXPECT_EQ(ResourcePack::load("E/N", error), nullptr);
    EXPECT_FALSE(error.empty());
    {
        auto pack = ResourcePack::load("enu", error);
        ASSERT_NE(pack, nullptr) << error;
        EXPECT_EQ(ov::DirName(pack->path()), ov::ProgramFolder());
        EXPECT_EQ(Text(23371), "Button");
        EXPECT_EQ(Text(22170), "CopyRecord");
        EXPECT_EQ(Text(25021), "QVT");
        const ov::DialogTemplate* form = Resources::findDialogTemplate(11450);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->items.empty());
        const ov::DialogTemplate* sort = Resources::findDialogTemplate(11452);
        ASSERT_NE(sort, nullptr);
        int radios = 0;
        // The low four bits of a button's style are its type and 9 is BS_AUTORADIOBUTTON; each
        // match adds 1 to the count.
        for (const ov::DialogItemTemplate& i : sort->items) radios += i.className == "Button" && (i.style & 0xF) == 9;
        EXPECT_EQ(radios, 6);
        const Bitmap glyphs = Resources::loadBitmap(11428);
        EXPECT_FALSE(glyphs.isNull());
        EXPECT_EQ(glyphs.height(), 13);
        EXPECT_FALSE(Resources::loadBitmap(11480).colorTable().empty());  // the splash is indexed
        const CursorImage hand = Resources::loadCursor(11699);
        EXPECT_FALSE(hand.isNull());
        EXPECT_EQ(hand.hotSpot, (Point{8, 1}));
        EXPECT_FALSE(Resources::loadIcon(128).isNull());
        const ov::AccelTemplate* accel = Resources::findAccelTable("veldoc_accel_tbl");
        ASSERT_NE(accel, nullptr);
        ASSERT_EQ(accel->entries.size(), 3u);
        EXPECT_EQ(accel->entries[0].cmd, 15300);
        // Names are resource names, without case, never paths.
        EXPECT_FALSE(Resources::loadBitmap("arrowup").isNull());
        EXPECT_TRUE(Resources::loadBitmap("uiframe/ARROWUP").isNull());
        EXPECT_TRUE(Resources::loadBitmap("..\\ARROWUP").isNull());
    }
    // The pack has gone with its scope: ids that were found inside it are now misses, for a
    // string, a dialog and a bitmap alike.
    EXPECT_EQ(Text(23371), "<none>");
    EXPECT_EQ(Resources::findDialogTemplate(11450), nullptr);
    EXPECT_TRUE(Resources::loadBitmap(11428).isNull());
}

// Every listed id is in one of the two packs, and their string ids do not overlap.
TEST(ResourcePack, RequiredIdsAreFoundAndStringIdsDoNotOverlap) {
    Env env;
    std::string error;
    auto ui = ResourcePack::load("ENU", error);
    ASSERT_NE(ui, nullptr) << error;
    // Both packs are entered at the same time, so a required id may come from either.
    ov::test::EnteredPack common("cmnrespack.ENU");
    ASSERT_TRUE(common.ok()) << common.error();

    int checked = 0;
    for (const auto& [key, kind, line] : ov::test::ReadRequiredIds(ov::test::SourceDir() + "/resources/uiframe/required-ids.txt")) {
        SCOPED_TRACE(line);
        // A key made of digits is an id, anything else a resource name. The check has to come
        // before stoul, which throws on text without a leading number; a name leaves id at 0.
        const bool numeric = key.find_first_not_of("0123456789") == std::string::npos;
        const uint16_t id = numeric ? uint16_t(std::stoul(key)) : 0;
        // Only bitmaps are looked up by number or by name. Accelerator tables go by name and the
        // other kinds by number, so those must be listed that way.
        if (kind == "string") EXPECT_NE(Text(id), "<none>");
        else if (kind == "bitmap") EXPECT_FALSE((numeric ? Resources::loadBitmap(id) : Resources::loadBitmap(key)).isNull());
        else if (kind == "cursor") EXPECT_FALSE(Resources::loadCursor(id).isNull());
        else if (kind == "icon") EXPECT_FALSE(Resources::loadIcon(id).isNull());
        else if (kind == "dialog") EXPECT_NE(Resources::findDialogTemplate(id), nullptr);
        else if (kind == "accelerators") EXPECT_NE(Resources::findAccelTable(key), nullptr);
        else ADD_FAILURE() << "unknown kind " << kind;
        ++checked;
    }
    // Without this a list that was read as empty or cut short would pass, as the loop would have
    // checked little or nothing.
    EXPECT_GT(checked, 200);

    ov::test::EnteredPack uiTable("uirespack.ENU", false);  // entered above
    ASSERT_TRUE(uiTable.ok()) << uiTable.error();
    const std::set<uint16_t> commonIds = common.StringIds();
    // Strings are looked up by id alone, so an id present in both packs could give only one of its
    // two texts.
    for (uint16_t id : uiTable.StringIds()) EXPECT_EQ(commonIds.count(id), 0u) << id;
}

TEST(MemoryResources, TablesOfATestLastForItsDuration) {
    Env env;
    {
        MemoryResources res;
        res.addString(40001, "Only here");
        EXPECT_EQ(Text(40001), "Only here");
        res.addBitmap(0, "BROKEN", "not an image");
        EXPECT_TRUE(Resources::loadBitmap("broken").isNull());  // bytes that do not decode
    }
    EXPECT_EQ(Text(40001), "<none>");
    EXPECT_TRUE(Bitmap::fromFile(ov::test::SourceDir()).isNull());  // a folder is no image file
    // An image inside the same tree does load, so the null above comes from the path being a
    // folder.
    EXPECT_FALSE(Bitmap::fromFile(ov::test::SourceDir() + "/resources/uiframe/hand.png").isNull());
}

}  // namespace
}  // namespace ovui::test
