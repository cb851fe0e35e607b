// Lists of values for chart axes, made from a component of the view's business object: the
// session's language among the records, the axis filled in list order, and the component's
// search and sort specifications set back on every path.
#include <map>
#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/om_messages.h"
#include "plugins/charts/chart_cache.h"
#include "plugins/charts/chart_lov.h"
#include "plugins/charts/tests/chart_session.h"

namespace {

constexpr const char* kLanguageField = "Translation Language Field";
// Component, field, search and sort, separated by commas. The whole string is also the key under
// which the finished list is looked up.
constexpr const char* kSpec = "Stage Word,Value,[Type] = 'DEAL_STAGE',Value";

// Holds the business object and its component, which the tests also inspect after MakeLov to see
// what search and sort it left there.
class LovTest : public charttest::ChartSession {
protected:
    void SetUp() override {
        ChartSession::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(mgr->m_pModel->GetBusObj("Harbour Deals", bo), 0);
        ASSERT_EQ(bo->GetBusComp("Stage Word", words), 0);
        // Rows stores each language under this field name, so the component has to use the same
        // one.
        ASSERT_EQ(words->GetTransLangFieldName(), kLanguageField);
        // Lists are held statically and looked up by specification. As the tests share kSpec, one
        // left over would be found by the next test.
        Lov::NoMoreLov();
    }
    void TearDown() override {
        Lov::NoMoreLov();
        ChartSession::TearDown();
    }
    // The rows the list's own query is answered with; the component then carries the view's
    // search and sort again.
    void Rows(const std::vector<std::pair<std::string, std::string>>& valueAndLanguage, bool language = true) {
        // The order matters: the component first gets the search, sort and fields of the list's
        // own query, then the rows are scripted for it, and only then the view's specifications go
        // on.
        ASSERT_EQ(words->SetSearchSpec("[Type] = 'DEAL_STAGE'"), 0);
        ASSERT_EQ(words->SetSortSpec("Value", 0), 0);
        ASSERT_EQ(words->ActivateField("Value", "", ""), 0);
        // Left out for a session without a language, where the list's query does not ask for this
        // field.
        if (language) ASSERT_EQ(words->ActivateField(kLanguageField, "", ""), 0);
        std::vector<std::map<std::string, std::string>> rows;
        for (const auto& [value, lang] : valueAndLanguage) {
            // The row count before the push numbers the Ids, from 1-STG0 upwards.
            std::map<std::string, std::string> row{{"Id", "1-STG" + std::to_string(rows.size())}, {"Value", value}};
            if (language) row[kLanguageField] = lang;
            rows.push_back(row);
        }
        ScriptRows(words, rows);
        ASSERT_EQ(words->SetSearchSpec(kViewSearch), 0);
        ASSERT_EQ(words->SetSortSpec(kViewSort, 0), 0);
    }
    void ExpectViewSpecs() {
        std::string search, sort;
        words->GetSearchSpec(search);
        words->GetSortSpec(sort);
        EXPECT_EQ(search, kViewSearch);
        EXPECT_EQ(sort, kViewSort);
    }
    // Both differ from the search and sort in kSpec, so a list that failed to set them back would
    // be noticed.
    static constexpr const char* kViewSearch = "[Value] LIKE \"Q*\"";
    static constexpr const char* kViewSort = "Type";
    COVBusObj* bo = nullptr;
    COVBusComp* words = nullptr;
};

TEST_F(LovTest, OtherLanguagesSkippedAndTheSessionsLanguageWins) {
    Rows({{"Quay", "ENU"}, {"Kai", "DEU"}, {"Berth", "ENU"}, {"Liegeplatz", "DEU"}});
    // Quay is read first and its language is ENU, but it has to go once Kai brings the session's
    // DEU. Kai was record 1 and Liegeplatz record 3, and they keep those ordinals.
    ASSERT_EQ(Lov::MakeLov(kSpec, bo, "DEU", *mgr), 1);
    const Lov* lov = Lov::GetLov(kSpec);
    ASSERT_NE(lov, nullptr);
    EXPECT_EQ(lov->m_values, (std::vector<std::string>{"Kai", "Liegeplatz"}));
    // Ordinals count every record read.
    EXPECT_EQ(Lov::GetLovVal(kSpec, "Kai"), 1);
    EXPECT_EQ(Lov::GetLovVal(kSpec, "Liegeplatz"), 3);
    EXPECT_EQ(Lov::GetLovVal(kSpec, "Quay"), -1);
    std::string text;
    EXPECT_EQ(Lov::GetLovString(kSpec, 3, text), 1);
    EXPECT_EQ(text, "Liegeplatz");
    // Ordinal 0 was Quay, which is no longer in the list, so there is no text for it.
    EXPECT_EQ(Lov::GetLovString(kSpec, 0, text), 0);
    EXPECT_EQ(Lov::GetLovSize(kSpec), 2);
    // This is a position in m_values, not an ordinal: Liegeplatz is at position 1 although its
    // ordinal is 3.
    EXPECT_EQ(Lov::GetLovValLongestString(kSpec), 1);
    ExpectViewSpecs();
}

TEST_F(LovTest, FirstLanguageKeptWhenTheSessionsNeverComes) {
    Rows({{"Quay", "ENU"}, {"Kai", "DEU"}, {"Berth", "ENU"}});
    // No record is in FRA, so the language of the first record, ENU, decides and Kai is left out.
    ASSERT_EQ(Lov::MakeLov(kSpec, bo, "FRA", *mgr), 1);
    EXPECT_EQ(Lov::GetLov(kSpec)->m_values, (std::vector<std::string>{"Quay", "Berth"}));
    EXPECT_EQ(Lov::GetLovValLongestString(kSpec), 1);  // "Berth" is longer than "Quay"
}

TEST_F(LovTest, WithoutASessionLanguageEveryRecordCounts) {
    Rows({{"Open", ""}, {"Won", ""}, {"Lost", ""}}, false);
    ASSERT_EQ(Lov::MakeLov(kSpec, bo, "", *mgr), 1);
    EXPECT_EQ(Lov::GetLov(kSpec)->m_values, (std::vector<std::string>{"Open", "Won", "Lost"}));
    // The first of equal lengths.
    EXPECT_EQ(Lov::GetLovValLongestString(kSpec), 0);

    // The axis shows every value in list order, with or without data.
    COVChAxisInfo axis;
    // The axis starts as the data left it, with Won at position 0. Filling it from the list moves
    // Won to 1, so positions taken from the index earlier no longer hold.
    std::vector<std::string> keys{"Won"};
    std::map<std::string, int> index{{"Won", 0}};
    Lov::LovForeplay(axis, keys, index);
    EXPECT_EQ(keys, std::vector<std::string>{"Won"});  // not a list-of-values axis
    axis.m_bLov = 1;
    axis.m_strLovSpec = kSpec;
    Lov::LovForeplay(axis, keys, index);
    EXPECT_EQ(keys, (std::vector<std::string>{"Open", "Won", "Lost"}));
    EXPECT_EQ(index, (std::map<std::string, int>{{"Open", 0}, {"Won", 1}, {"Lost", 2}}));
}

TEST_F(LovTest, NoRecordFailsAndSetsTheViewsSpecificationsBack) {
    Rows({});
    mgr->ClearErrorMsg();
    EXPECT_EQ(Lov::MakeLov(kSpec, bo, "DEU", *mgr), 0);
    EXPECT_EQ(mgr->GetErrorCode(), OVMSG_NO_NEXT_ROW);
    EXPECT_EQ(Lov::GetLov(kSpec), nullptr);
    // -1 means that there is no list for the specification.
    EXPECT_EQ(Lov::GetLovSize(kSpec), -1);
    ExpectViewSpecs();
}

TEST_F(LovTest, AReadFailureSetsTheViewsSpecificationsBackToo) {
    Rows({{"Quay", "ENU"}, {"Kai", "ENU"}, {"Berth", "ENU"}});
    // The read breaks off partway, and the values read until then must not remain as a short list.
    conn->FailFetchAfter(1, 27357);
    mgr->ClearErrorMsg();
    EXPECT_EQ(Lov::MakeLov(kSpec, bo, "ENU", *mgr), 0);
    // Switched off before the checks, so that no later read fails.
    conn->FailFetchAfter(-1, 0);
    EXPECT_NE(mgr->GetErrorCode(), 0);
    EXPECT_EQ(Lov::GetLov(kSpec), nullptr);
    ExpectViewSpecs();
}

TEST_F(LovTest, BadSpecificationsAndTheirParts) {
    std::string name, field, search, sort;
    EXPECT_TRUE(Lov::SplitSpec("Stage Word,Value,[Type] = 'X',Value,Type", name, field, search, sort));
    EXPECT_EQ(name, "Stage Word");
    EXPECT_EQ(field, "Value");
    EXPECT_EQ(search, "[Type] = 'X'");
    // The sort takes all that follows the third comma, so it can name several fields.
    EXPECT_EQ(sort, "Value,Type");
    // Component and field are both required; search and sort may be left out, as in "No Such
    // Component,Value", which fails for its component instead.
    EXPECT_FALSE(Lov::SplitSpec("Stage Word", name, field, search, sort));
    EXPECT_FALSE(Lov::SplitSpec(",Value", name, field, search, sort));
    EXPECT_EQ(Lov::MakeLov("Stage Word", bo, "", *mgr), 0);
    EXPECT_EQ(Lov::MakeLov("No Such Component,Value", bo, "", *mgr), 0);
    // An unknown list gives 0, the same as a list whose first value is the longest; GetLovSize
    // tells the two apart.
    EXPECT_EQ(Lov::GetLovValLongestString("nothing"), 0);
}

}  // namespace
