// The built sample itself: the proposal templates' business object lists the default template
// with its five sections, and an account's proposals come with the account.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/docmill/bc/tests/proposal_fixture.h"

namespace {

// Takes Open and the clean-up from ProposalTest but not its "proposals" fixture, so the rows
// expected below are the sample's own, and a change to the sample's seed data must be matched
// here.
class ProposalSampleTest : public ppsltest::ProposalTest {
protected:
    std::string Fixture() const override { return ""; }
};

TEST_F(ProposalSampleTest, TheTemplateViewsObjectListsTheTemplateAndItsFiveSections) {
    COVBusComp* templates = Open("Proposal Admin", "Proposal Template");
    ASSERT_TRUE(templates);
    EXPECT_STREQ(templates->GetRuntimeClass()->className, "COVBCProposal");
    EXPECT_EQ(omtest::Rows(templates, "Name"), std::vector<std::string>{"Standard Offer"});
    // Rows has read through the records, so Home returns to the first one before Value reads the
    // current record.
    ASSERT_EQ(templates->Home(), 0);
    EXPECT_EQ(omtest::Value(templates, "Application Type"), "MSWord");
    EXPECT_EQ(omtest::Value(templates, "Default Template YesNo"), "Y");
    // Taken from the business object Open holds: a second Open would release it, and the sections
    // would no longer belong to this template.
    COVBusComp* sections = BusComp(m_bo, "Proposal Template Section");
    ASSERT_TRUE(sections);
    ASSERT_EQ(sections->Execute(0, 0, 0), 0) << storetest::FirstMessage(*sections);
    EXPECT_EQ(omtest::Rows(sections, "Name"), (std::vector<std::string>{"Cover Letter", "Price Table", "Order Volume",
                                                                        "Delivery Address", "Discount Terms"}));
    // These are display values; ReadSectionTree turns them into codes, such as "Fill Table" into
    // "Table".
    EXPECT_EQ(omtest::Rows(sections, "Section Type"),
              (std::vector<std::string>{"Insert File", "Fill Table", "Draw Chart", "Find Locator", "Insert File"}));
}

TEST_F(ProposalSampleTest, AnAccountsProposalsComeWithTheAccount) {
    COVBusComp* accounts = Open("Account", "Account", "0-ACC1");
    ASSERT_TRUE(accounts);
    COVBusComp* proposals = BusComp(m_bo, "Proposal");
    ASSERT_TRUE(proposals);
    ASSERT_EQ(proposals->Execute(0, 0, 0), 0) << storetest::FirstMessage(*proposals);
    EXPECT_EQ(omtest::Rows(proposals, "Name"), std::vector<std::string>{"Harbour Supplies Offer"});
    ASSERT_EQ(proposals->Home(), 0);
    EXPECT_EQ(omtest::Value(proposals, "Account Name"), "Harbour Supplies");
    EXPECT_EQ(omtest::Value(proposals, "Template Name"), "Standard Offer");
    // The proposals are executed again after the account moves. The first account had one, so an
    // empty list here shows that the query follows the account.
    ASSERT_EQ(accounts->PositionById("0-ACC2", 0), 0);
    ASSERT_EQ(proposals->Execute(0, 0, 0), 0) << storetest::FirstMessage(*proposals);
    EXPECT_TRUE(omtest::Rows(proposals, "Name").empty());
}

}  // namespace
