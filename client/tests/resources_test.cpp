// The client's pack holds every resource the client names (resources/client/required-ids.txt),
// and its strings are in no other pack.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/core/tests/pack_tables.h"
#include "platform/core/resource.h"
#include "platform/core/tests/test_paths.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/env.h"

namespace client::test {
namespace {

// Looks up each listed resource through the loader for its kind, with the client's pack entered,
// then compares the pack's string ids with those of two other packs. Both parts use expectations
// that let their loops go on, so one run reports every id that is not found or is shared.
TEST(ClientPack, RequiredIdsAreFoundAndItsStringsAreTheClientsOwn) {
    ovui::test::Env env;
    ov::test::EnteredPack pack("shellrespack.ENU");
    ASSERT_TRUE(pack.ok()) << pack.error();
    const auto required = ov::test::ReadRequiredIds(ov::test::SourceDir() + "/resources/client/required-ids.txt");
    // An empty list would let the loop below pass without looking up anything.
    ASSERT_FALSE(required.empty());
    for (const auto& [key, kind, line] : required) {
        SCOPED_TRACE(line);
        const uint16_t id = uint16_t(std::stoul(key));
        std::string text;
        if (kind == "string") EXPECT_TRUE(ov::LoadString(id, text));
        else if (kind == "icon") EXPECT_FALSE(ovui::Resources::loadIcon(id).isNull());
        else if (kind == "menu") EXPECT_NE(ovui::Resources::loadMenu(id), nullptr);
        else if (kind == "accelerators") EXPECT_FALSE(ovui::Resources::loadAccelTable(id).empty());
        else if (kind == "dialog") EXPECT_NE(ovui::Resources::findDialogTemplate(id), nullptr);
        else ADD_FAILURE() << "unknown kind " << kind;
    }
    for (const char* other : {"cmnrespack.ENU", "uirespack.ENU"}) {
        ov::test::EnteredPack theirs(other, false);
        // Ends the test here, since a pack that did not open could offer no ids and so seem to
        // share none.
        ASSERT_TRUE(theirs.ok()) << theirs.error();
        const std::set<uint16_t> ids = theirs.StringIds();
        for (uint16_t id : pack.StringIds()) EXPECT_EQ(ids.count(id), 0u) << other << " " << id;
    }
}

}  // namespace
}  // namespace client::test
