// The cleansing object over our address and name engines.
#include <gtest/gtest.h>

#include <string>

#include "plugins/cleanse/clnse_object.h"
#include "plugins/cleanse/engine_binding.h"
#include "plugins/cleanse/tests/cleanse_env.h"

namespace {

using cleansetest::ConfigRoot;
using cleansetest::Text;

// gtest builds a new fixture for each test, so no input, output or error text of one test's object
// reaches the next.
class CleanseObjectTest : public ::testing::Test {
protected:
    // Returns void because gtest's fatal assertions need that. A failure here leaves InitAs, not
    // the test body that called it.
    void InitAs(const char* kind, const char* file) {
        ASSERT_EQ(m_object.Init(kind, file, ConfigRoot().c_str(), nullptr), 1) << Text(m_object.GetError());
        ASSERT_EQ(m_object.Clear(), 1);
    }
    COVClnseObject m_object;
};

TEST_F(CleanseObjectTest, AThreeLineStreetGoesInAsThreeLinesAndComesBackJoined) {
    InitAs("Address", "ace.cfg");
    ASSERT_EQ(m_object.SetValue("Street Address", "12 north harbour road\r\nsuite 4\r\nbuilding b"), 1);
    ASSERT_EQ(m_object.SetValue("Zip", "40521"), 1);
    ASSERT_EQ(m_object.DataCleanse(), 1) << Text(m_object.GetError());
    EXPECT_EQ(Text(m_object.GetValue("Street Address")), "12 N HARBOUR RD\r\nSTE 4\r\nBUILDING B");
    EXPECT_EQ(Text(m_object.GetValue("Address Line 2")), "STE 4");
    // An empty output reads as null.
    EXPECT_EQ(m_object.GetValue("Address Line 4"), nullptr);
    // Reading an empty output is no failure, so null from GetValue has to be told apart from an
    // error by GetError.
    EXPECT_EQ(m_object.GetError(), nullptr);
}

// Lines seven and eight are dropped silently: the cleansing still returns 1, so a caller gets no
// sign that the street was cut.
TEST_F(CleanseObjectTest, AnEightLineStreetKeepsItsFirstSixLines) {
    InitAs("Address", "ace.cfg");
    ASSERT_EQ(m_object.SetValue("Street Address", "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6\r\nl7\r\nl8"), 1);
    ASSERT_EQ(m_object.DataCleanse(), 1) << Text(m_object.GetError());
    EXPECT_EQ(Text(m_object.GetValue("Street Address")), "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6");
}

// Clear discards the outputs of the last cleansing along with the inputs. Reading them afterwards
// gives null without an error, and the object takes new values without another Init.
TEST_F(CleanseObjectTest, AfterClearTheStreetReadsAsNullUntilOneIsSetAgain) {
    InitAs("Address", "ace.cfg");
    ASSERT_EQ(m_object.SetValue("Street Address", "1 main street"), 1);
    ASSERT_EQ(m_object.DataCleanse(), 1);
    ASSERT_EQ(Text(m_object.GetValue("Street Address")), "1 MAIN ST");
    ASSERT_EQ(m_object.Clear(), 1);
    EXPECT_EQ(m_object.GetValue("Street Address"), nullptr);
    EXPECT_EQ(m_object.GetError(), nullptr);
    ASSERT_EQ(m_object.SetValue("Street Address", "2 west lane"), 1);
    ASSERT_EQ(m_object.DataCleanse(), 1);
    EXPECT_EQ(Text(m_object.GetValue("Street Address")), "2 W LN");
}

TEST_F(CleanseObjectTest, AnEmptyNameFieldReadsAsNullAndSoDoesANameItContains) {
    InitAs("Account", "tn.cfg");
    ASSERT_EQ(m_object.SetValue("Firm Name Discrete", ""), 1);
    // The whole name goes in as the last name; the engine splits it, so First Name has an output
    // although it was never set.
    ASSERT_EQ(m_object.SetValue("Last Name", "grace hopper"), 1);
    ASSERT_EQ(m_object.DataCleanse(), 1) << Text(m_object.GetError());
    EXPECT_EQ(m_object.GetValue("Firm Name Discrete"), nullptr);
    // "Firm Name" is a part of "Firm Name Discrete;".
    EXPECT_EQ(m_object.GetValue("Firm Name"), nullptr);
    EXPECT_EQ(m_object.GetError(), nullptr);
    EXPECT_EQ(Text(m_object.GetValue("Last Name")), "Hopper");
    EXPECT_EQ(Text(m_object.GetValue("First Name")), "Grace");
}

// Uses no fixture since nothing is initialised. Each operation fails with 0 or null but records no
// text, so a null GetError does not prove that the call before it worked.
TEST(CleanseObject, GetValueBeforeInitIsNull) {
    COVClnseObject object;
    EXPECT_EQ(object.GetValue("City"), nullptr);
    EXPECT_EQ(object.Clear(), 0);
    EXPECT_EQ(object.SetValue("City", "x"), 0);
    EXPECT_EQ(object.DataCleanse(), 0);
    EXPECT_EQ(object.GetError(), nullptr);
}

TEST_F(CleanseObjectTest, AnEngineErrorIsItsMessageAndInformation) {
    InitAs("Address", "ace.cfg");
    // The second character is the letter O, not a zero, so the value fits none of the postcode
    // forms.
    ASSERT_EQ(m_object.SetValue("Zip", "4O521"), 1);
    EXPECT_EQ(m_object.DataCleanse(), 0);
    // The text joins the engine's message and its information, which quotes the value as it was
    // entered.
    EXPECT_EQ(Text(m_object.GetError()), "Postcode not recognised. \"4O521\" has none of the postcode forms");
    // The next operation starts clean.
    EXPECT_EQ(m_object.Clear(), 1);
    EXPECT_EQ(m_object.GetError(), nullptr);
}

TEST_F(CleanseObjectTest, AMissingConfigurationFailsInitWithTheEnginesText) {
    // The fixture's own object stays uninitialised here, so whether the shared name binding is in
    // use depends on this object alone.
    COVClnseObject object;
    EXPECT_EQ(object.Init("Contact", "absent.cfg", ConfigRoot().c_str(), nullptr), 0);
    // The path shows how a configuration is found: the root, then the IdCentric folder, then the
    // given name.
    EXPECT_EQ(Text(object.GetError()), "Configuration file not found. " + ConfigRoot() + "/IdCentric/absent.cfg");
    // The failed wrapper gave its binding back.
    EXPECT_FALSE(NameEngineBinding().IsBound());
}

// An unlisted given name makes the engine report a warning, yet the object returns success and
// keeps the warning out of GetError. The outputs are complete: capitals also follow the
// apostrophe, the hyphen and the "Mc".
TEST_F(CleanseObjectTest, TheUnknownWordWarningIsNoFailure) {
    InitAs("Contact", "tn.cfg");
    ASSERT_EQ(m_object.SetValue("First Name", "zebulon"), 1);
    ASSERT_EQ(m_object.SetValue("Last Name", "o'hara-mcbride"), 1);
    EXPECT_EQ(m_object.DataCleanse(), 1);
    EXPECT_EQ(m_object.GetError(), nullptr);
    EXPECT_EQ(Text(m_object.GetValue("First Name")), "Zebulon");
    EXPECT_EQ(Text(m_object.GetValue("Last Name")), "O'Hara-McBride");
}

// Unlike the unknown word, this warning counts as a failure: digits alone yield no name parts, so
// there is no usable output to return.
TEST_F(CleanseObjectTest, ANameThatCannotBeSplitFailsWithTheOutputWarning) {
    InitAs("Contact", "tn.cfg");
    ASSERT_EQ(m_object.SetValue("Last Name", "4711"), 1);
    EXPECT_EQ(m_object.DataCleanse(), 0);
    EXPECT_EQ(Text(m_object.GetError()), "TRUENAME OUTPUT WARNING. All output lines built as EXTRA lines.");
}

}  // namespace
