// Reports: the report's values and fields, sub-report trees built from their sequence keys, and
// the keys the reader rejects.
#include <gtest/gtest.h>

#include "datamgr/repository/def_store.h"
#include "datamgr/tests/store_test_util.h"

namespace {

class ReportLoaderTest : public storetest::StoreTest {
protected:
    void SetUp() override {
        ASSERT_EQ(m_store.Load(*storetest::Config("No Application"), nullptr, storetest::Fixture("ui_reports")), 26973);
        ASSERT_NE(m_store.GetCdf(), nullptr);  // open, its string maps loaded
    }
    COVDefStore m_store;
};

// The tree as text: business components, children in brackets.
std::string TreeText(const std::vector<std::unique_ptr<COVSubReportDef>>& subs) {
    std::string text;
    for (const auto& sub : subs) {
        if (!text.empty()) text += " ";
        text += sub ? sub->m_busComp : "(empty)";
        if (sub && !sub->m_subReports.empty()) text += " [" + TreeText(sub->m_subReports) + "]";
    }
    return text;
}

TEST_F(ReportLoaderTest, AReportReadsItsValuesAndFields) {
    COVReportDef* report = nullptr;
    ASSERT_EQ(m_store.GetReport("Tree Report", report), 0);
    EXPECT_EQ(report->m_name, "Tree Report");
    EXPECT_EQ(report->m_busComp, "Account");
    EXPECT_EQ(report->m_busObj, "Account");
    EXPECT_EQ(report->m_className, "Report Engine");
    EXPECT_EQ(report->m_bCurrentRecordOnly, 1);
    EXPECT_EQ(report->m_bCurrentQuery, 0);
    EXPECT_EQ(report->m_bSwitch8, 1);  // not given: its initial value
    EXPECT_EQ(report->m_bOneWordNames, 0);
    EXPECT_EQ(report->m_number10, 42);
    EXPECT_EQ(report->m_statusText, "Printing accounts");
    EXPECT_EQ(report->m_visibility, 1);
    EXPECT_EQ(report->m_fields, (CStringArray{"Name", "Location"}));  // the empty one left out
    EXPECT_TRUE(report->m_readSubReports.empty());
    EXPECT_TRUE(report->m_subReportMap.empty());

    // The "StatusText" string map's entry replaces the report's own text.
    COVReportDef* gap = nullptr;
    ASSERT_EQ(m_store.GetReport("Gap Report", gap), 0);
    EXPECT_EQ(gap->m_statusText, "Printing the gaps");

    COVReportDef* lower = nullptr;
    ASSERT_EQ(m_store.GetReport("Lower Case Report", lower), 0);
    EXPECT_EQ(lower->m_visibility, 4);  // "manager"
}

TEST_F(ReportLoaderTest, SequenceKeysBuildTheSubReportTree) {
    struct Case {
        const char* report;
        const char* tree;
    };
    const Case cases[] = {
        // Keys 2, 1, 1.1 and none: key order whatever the reading order, the unkeyed one last.
        {"Tree Report", "Opportunity [Activity] Contact Note"},
        {"Gap Report", "One Three"},  // keys 1 and 3: no gap
    };
    for (const auto& c : cases) {
        COVReportDef* report = nullptr;
        ASSERT_EQ(m_store.GetReport(c.report, report), 0) << c.report;
        EXPECT_EQ(TreeText(report->m_subReports), c.tree) << c.report;
    }
    COVReportDef* report = nullptr;
    ASSERT_EQ(m_store.GetReport("Tree Report", report), 0);
    const COVSubReportDef& opportunity = *report->m_subReports[0];
    EXPECT_EQ(opportunity.m_parentBusComp, "Account");
    EXPECT_EQ(opportunity.m_subReports[0]->m_parentBusComp, "Opportunity");
    EXPECT_EQ(opportunity.m_tableName, "two");
    EXPECT_EQ(opportunity.m_interTableName, "four");
    EXPECT_EQ(opportunity.m_number5, 5);
    const COVSubReportDef& contact = *report->m_subReports[1];
    EXPECT_EQ(contact.m_tableName, "Contact");  // the business component when empty
    EXPECT_EQ(contact.m_interTableName, "three");    // text 3 when empty
    EXPECT_EQ(contact.m_fields, (CStringArray{"Last Name"}));
    EXPECT_EQ(report->m_subReports[2]->m_parentBusComp, "Account");
}

TEST_F(ReportLoaderTest, BadKeysAreRejected) {
    struct Case {
        const char* report;
        uint16_t status;
    };
    const Case cases[] = {
        {"Orphan Report", 27239},  // 4.1 without 4
        {"Twice Report", 27238},   // two at 1, the last slot of the array
        {"Zero Report", 27239},    // a slot below 1
        {"Huge Report", 27239},    // beyond any sane slot
    };
    for (const auto& c : cases) {
        COVReportDef* report = nullptr;
        EXPECT_EQ(m_store.GetReport(c.report, report), c.status) << c.report;
        EXPECT_EQ(report, nullptr);
        EXPECT_EQ(m_store.GetErrorCode(), c.status);
    }
}

TEST(SubReportTest, CompactingRemovesEmptySlotsAtEveryLevel) {
    COVSubReportDef root;
    root.m_subReports.resize(3);
    root.m_subReports[2] = std::make_unique<COVSubReportDef>();
    root.m_subReports[2]->m_busComp = "B";
    root.m_subReports[2]->m_subReports.resize(2);
    root.m_subReports[2]->m_subReports[1] = std::make_unique<COVSubReportDef>();
    root.m_subReports[2]->m_subReports[1]->m_busComp = "C";
    root.CompactSubReportArray();
    EXPECT_EQ(TreeText(root.m_subReports), "B [C]");
}

}  // namespace
