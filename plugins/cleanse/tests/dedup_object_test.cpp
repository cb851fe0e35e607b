// The de-duplication object over our address, name and match engines.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plugins/cleanse/dedup_object.h"
#include "plugins/cleanse/engine_binding.h"
#include "plugins/cleanse/tests/cleanse_env.h"

namespace {

using cleansetest::ConfigRoot;
using cleansetest::TestConfig;
using cleansetest::Text;

using Fields = std::vector<std::pair<const char*, const char*>>;

// Runs the required order for one record: begin, set each field, end. It stops with 0 at the first
// step that fails and then skips the end call; the next description of that record starts again
// with its begin call. Any record number other than 1 means record 2.
int Describe(COVDeDupObject& object, int record, const Fields& fields) {
    if (!(record == 1 ? object.BeginSetValue1() : object.BeginSetValue2())) return 0;
    for (const auto& [field, value] : fields)
        if (!(record == 1 ? object.SetValue1(field, value) : object.SetValue2(field, value))) return 0;
    return record == 1 ? object.EndSetValue1() : object.EndSetValue2();
}

// The same firm as kFirmB in another spelling: "Ltd" against "LIMITED" and "Road" against "rd."
// agree only once the engines have standardised them.
const Fields kFirmA = {{"Firm Name", "Kestrel Tools Ltd"}, {"Street Address", "12 Harbour Road"}, {"City", "Millbrook"},
                       {"Zip10", "40521"}};
const Fields kFirmB = {{"Firm Name", "KESTREL TOOLS LIMITED"}, {"Street Address", "12 harbour rd."}, {"City", "Millbrook"},
                       {"Zip10", "40521"}};
// Shares only the city and the postcode with kFirmA, so a comparison of the two scores above zero
// without being a duplicate.
const Fields kFirmC = {{"Firm Name", "Osprey Paints Inc"}, {"Street Address", "9 Quarry Lane"}, {"City", "Millbrook"},
                       {"Zip10", "40521"}};

// The postcode fields look like address data, yet setting them leaves the address engine unbound.
// The use count of 1 is this object's own hold on the name engine.
TEST(DeDupObject, ZipAndZip4GoToTheNameEngine) {
    COVDeDupObject object;
    ASSERT_EQ(object.Init("firmindv.cfg", ConfigRoot().c_str(), nullptr), 1) << Text(object.GetError());
    EXPECT_EQ(Describe(object, 1, {{"Zip", "40521"}, {"Zip4", "1234"}}), 1) << Text(object.GetError());
    EXPECT_EQ(NameEngineBinding().GetUseCount(), 1);
    EXPECT_FALSE(AddressEngineBinding().IsBound());
}

// Init does not bind the address engine; that waits until a field needs it. Names that differ only
// in case still score 100.
TEST(DeDupObject, NameFieldsOnlyNeverMakeTheAddressEngine) {
    COVDeDupObject object;
    ASSERT_EQ(object.Init("firmindv.cfg", ConfigRoot().c_str(), nullptr), 1);
    ASSERT_EQ(Describe(object, 1, {{"First Name", "Anna"}, {"Last Name", "Lindqvist"}}), 1) << Text(object.GetError());
    ASSERT_EQ(Describe(object, 2, {{"First Name", "ANNA"}, {"Last Name", "lindqvist"}}), 1) << Text(object.GetError());
    EXPECT_FALSE(AddressEngineBinding().IsBound());
    EXPECT_EQ(object.IsDuplicate(), 1);
    EXPECT_EQ(Text(object.GetScore()), "100");
}

TEST(DeDupObject, TheRuleSessionScoresAndTheAutomaticOneGivesZero) {
    COVDeDupObject rule;
    ASSERT_EQ(rule.Init("firmindv.cfg", ConfigRoot().c_str(), nullptr), 1);
    // Before any comparison the score reads "0", not null.
    EXPECT_EQ(Text(rule.GetScore()), "0");
    ASSERT_EQ(Describe(rule, 1, kFirmA), 1) << Text(rule.GetError());
    ASSERT_EQ(Describe(rule, 2, kFirmB), 1) << Text(rule.GetError());
    EXPECT_EQ(rule.IsDuplicate(), 1) << Text(rule.GetError());
    EXPECT_EQ(Text(rule.GetScore()), "100");
    // One line for each compared field, then the total, each ended by CR LF, the last one too.
    EXPECT_EQ(Text(rule.GetInfo()), "Firm 100\r\nStreet 100\r\nCity 100\r\nZip 100\r\nTotal 100\r\n");
    // Record 1 stays described while another record 2 is compared.
    ASSERT_EQ(Describe(rule, 2, kFirmC), 1);
    EXPECT_EQ(rule.IsDuplicate(), 0);
    // Firm and street have nothing in common, so the 22 comes from the equal city and postcode
    // alone.
    EXPECT_EQ(Text(rule.GetScore()), "22");

    // The first object is still alive, so two match sessions with different configurations exist
    // side by side over the same engine bindings.
    COVDeDupObject automatic;
    ASSERT_EQ(automatic.Init(TestConfig("auto.cfg").c_str(), ConfigRoot().c_str(), nullptr), 1) << Text(automatic.GetError());
    ASSERT_EQ(Describe(automatic, 1, kFirmA), 1);
    ASSERT_EQ(Describe(automatic, 2, kFirmB), 1);
    EXPECT_EQ(automatic.IsDuplicate(), 1);
    // The automatic session gives a verdict but no score, so a "0" here does not mean that the
    // records differ.
    EXPECT_EQ(Text(automatic.GetScore()), "0");
}

// "1234" cannot be split into a name, so describing record 2 fails with the name engine's text.
// Describing it again clears that error, and record 1, described before the failure, still takes
// part in the comparison.
TEST(DeDupObject, AFailedComparisonLeavesTheNextOneClean) {
    COVDeDupObject object;
    ASSERT_EQ(object.Init("firmindv.cfg", ConfigRoot().c_str(), nullptr), 1);
    ASSERT_EQ(Describe(object, 1, {{"Last Name", "Sam Okafor"}}), 1);
    EXPECT_EQ(Describe(object, 2, {{"Last Name", "1234"}}), 0);
    EXPECT_EQ(Text(object.GetError()), "TRUENAME OUTPUT WARNING. All output lines built as EXTRA lines.");
    ASSERT_EQ(Describe(object, 2, {{"Last Name", "sam okafor"}}), 1);
    EXPECT_EQ(object.GetError(), nullptr);
    EXPECT_EQ(object.IsDuplicate(), 1);
    EXPECT_EQ(object.GetError(), nullptr);
}

TEST(DeDupObject, AMissingMatchConfigurationFailsInit) {
    COVDeDupObject object;
    EXPECT_EQ(object.Init("absent.cfg", ConfigRoot().c_str(), nullptr), 0);
    EXPECT_EQ(Text(object.GetError()), "Configuration file not found. " + ConfigRoot() + "/IdCentric/absent.cfg");
    // An object without a session answers 0, the same as for records that differ, so the return
    // value alone does not tell the two apart.
    EXPECT_EQ(object.IsDuplicate(), 0);
}

// Init succeeds because the address engine is not needed yet; the missing entry shows only when
// City is set. The second address field fails as well, so one failure does not let later sets
// pass, while a name field is still accepted because it goes to the other engine.
TEST(DeDupObject, AnUnusableAddressEngineFailsEverySetOfItsFields) {
    COVDeDupObject object;
    const std::string lacking = ov::test::BuildDir() + "/outside/cleanse/lacking";
    ASSERT_EQ(object.Init("firmindv.cfg", ConfigRoot().c_str(), lacking.c_str()), 1) << Text(object.GetError());
    ASSERT_EQ(object.BeginSetValue1(), 1);
    EXPECT_EQ(object.SetValue1("City", "Millbrook"), 0);
    EXPECT_NE(Text(object.GetError()).find("lacks the entry ace_ll_show"), std::string::npos) << Text(object.GetError());
    EXPECT_EQ(object.SetValue1("Street Address", "1 Main St"), 0);
    EXPECT_NE(object.GetError(), nullptr);
    EXPECT_EQ(object.SetValue1("Last Name", "Okafor"), 1);
}

}  // namespace
