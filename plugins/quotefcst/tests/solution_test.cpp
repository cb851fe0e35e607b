// The quote solution: "Configure" through a configurator library whose link answers from the
// model file (tests/plugins/test_configurator.cpp), the items written back and read with SQLite;
// the check alone; the model file kept inside its folder; copy and delete with the items.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/method_args.h"
#include "datamgr/model/product_config.h"
#include "objmgr/configurator/model_config.h"
#include "plugins/quotefcst/bc_quote_solution.h"
#include "plugins/quotefcst/quote_strings.h"
#include "plugins/quotefcst/tests/quote_fixture.h"
#include "platform/core/file.h"

namespace {

// The sample's configured solution of quote 0-QTE2 with items 0-QTI5 (line 1, chair), 0-QTI6
// (line 2, lamp) and 0-QTI7 (line 3, care plan); the fixture's solution without a model.
constexpr const char* kBundle = "0-QSL1";
constexpr const char* kBundleQuote = "0-QTE2";
constexpr const char* kModel = "desk-bundle.ovm";
constexpr const char* kLoose = "0-TSS1";
constexpr const char* kLooseQuote = "0-TSQ1";

class SolutionTest : public qttest::QuoteTest {
protected:
    void SetUp() override {
        QuoteTest::SetUp();
        if (HasFatalFailure()) return;
        m_config->m_configuratorDLLName = "qttestconfigurator.so";
        m_config->m_configuratorModelDir = m_dir;
    }
    // The solution of that id in a "Quote" business object of its own, its quote current.
    COVBCQuoteSolution* Solution(const std::string& quoteId, const std::string& id) {
        COVBusObj* bo = BusObj("Quote");
        m_quoteBO = bo;
        if (!bo) return nullptr;
        COVBusComp* quote = BusComp(bo, "Quote");
        EXPECT_EQ(quote->SetSearchSpec("Id", quoteId, 1, 0), 0) << storetest::FirstMessage(*quote);
        EXPECT_EQ(quote->Execute(0, 0, 0), 0) << storetest::FirstMessage(*quote);
        EXPECT_EQ(quote->Home(), 0) << storetest::FirstMessage(*quote);
        auto* solution = dynamic_cast<COVBCQuoteSolution*>(BusComp(bo, "Quote Solution"));
        EXPECT_TRUE(solution) << "Quote Solution is not made as COVBCQuoteSolution";
        if (!solution) return nullptr;
        EXPECT_EQ(solution->Execute(0, 0, 0), 0) << storetest::FirstMessage(*solution);
        EXPECT_EQ(solution->PositionById(id, 0), 0) << storetest::FirstMessage(*solution);
        return solution;
    }
    void Script(const std::string& text, const std::string& name = kModel) {
        std::ofstream(ov::JoinPath(m_dir, name)) << text;
    }
    // What the link was sent: "start" or "verify", then a line per item sent.
    std::vector<std::string> Sent(const std::string& name = kModel) const {
        std::vector<std::string> lines;
        std::ifstream in(ov::JoinPath(m_dir, name) + ".sent");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The solution's items, "row id|line|product id|quantity|configuration" in line order.
    std::vector<std::string> Items(const std::string& solutionId) const {
        return Sql("SELECT ROW_ID, LINE_NUM, PRODUCT_ID, QTY, CFG_INFO FROM OV_QUOTE_ITEM WHERE SOLN_ID = '" +
                   solutionId + "' ORDER BY LINE_NUM");
    }
    static std::vector<std::string> Unpacked(const std::string& packed) {
        CStringArray values;
        COVInvokeMethodUtility::StringToArray(packed.c_str(), values);
        return values;
    }
};

TEST_F(SolutionTest, WithoutAModelNothingIsSent) {
    COVBCQuoteSolution* solution = Solution(kLooseQuote, kLoose);
    ASSERT_TRUE(solution);
    EXPECT_EQ(solution->CanConfigure(), 0);
    CStringArray messages{"left from before"};
    EXPECT_EQ(solution->Configure(1, messages), OVMSG_QS_NO_MODEL);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Invoke(solution, "Configure", {"TRUE"}), "status 27277");
    EXPECT_FALSE(std::filesystem::exists(ov::JoinPath(m_dir, kModel) + ".sent"));
}

// The configurator drops the care plan, changes the lamps and adds a chair: the item is deleted,
// updated, and a new one follows the last line, all read back.
TEST_F(SolutionTest, ConfiguringWritesBackWhatTheConfiguratorChanged) {
    Script("change 0-QTI6 quantity=3;config=arm twin\n"
           "drop 0-QTI7\n"
           "new product=Fjord Task Chair;quantity=1;config=spare\n");
    COVBCQuoteSolution* solution = Solution(kBundleQuote, kBundle);
    ASSERT_TRUE(solution);
    EXPECT_EQ(solution->CanConfigure(), 1);
    COVBusComp* shown = Sibling("Quote Item");
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->Execute(0, 0, 0), 0) << storetest::FirstMessage(*shown);
    EXPECT_EQ(Invoke(solution, "Configure", {"TRUE"}), "");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"start", "0-QTI5|1|Fjord Task Chair|2|base",
                                                "0-QTI6|2|Lumen Desk Lamp|2|arm", "0-QTI7|3|Care Plan|1|care"}));
    const std::vector<std::string> items = Items(kBundle);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], "0-QTI5|1|0-QPR2|2|base");
    EXPECT_EQ(items[1], "0-QTI6|2|0-QPR1|3|arm twin");
    EXPECT_EQ(items[2].substr(items[2].find('|')), "|4|0-QPR2|1|spare");
    EXPECT_EQ(Column("OV_QUOTE_ITEM", "QUOTE_ID", items[2].substr(0, items[2].find('|'))), kBundleQuote);
    EXPECT_EQ(Sql("SELECT ROW_ID FROM OV_QUOTE_ITEM WHERE ROW_ID = '0-QTI7'").size(), 0u);
    // The quote's item list was queried again: the new item is in it, the dropped one is not.
    std::vector<std::string> listed;
    for (uint16_t s = shown->Home(); !s; s = shown->NextRecord()) {
        std::string id;
        ASSERT_EQ(shown->GetIdValue(id), 0);
        listed.push_back(id);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"0-QTI5", "0-QTI6", items[2].substr(0, items[2].find('|'))}));
}

// Only the exact argument "TRUE" configures; "true", none, and "Verify" check, changing nothing.
TEST_F(SolutionTest, AnyOtherArgumentOnlyChecks) {
    Script("change 0-QTI6 quantity=9\n"
           "new product=Fjord Task Chair;quantity=1\n");
    const std::vector<std::string> before = Items(kBundle);
    const struct {
        const char* method;
        CStringArray args;
    } cases[] = {{"Configure", {"true"}}, {"Configure", {}}, {"configure", {"FALSE", "TRUE"}}, {"Verify", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + std::string(c.args.empty() ? "" : " " + c.args[0]));
        std::filesystem::remove(ov::JoinPath(m_dir, kModel) + ".sent");
        COVBCQuoteSolution* solution = Solution(kBundleQuote, kBundle);
        ASSERT_TRUE(solution);
        EXPECT_EQ(Invoke(solution, c.method, c.args), "");
        const std::vector<std::string> sent = Sent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), "verify");
        EXPECT_EQ(Items(kBundle), before);
    }
}

// One message per invalid line: the error alone for a line without product, "---" for a line
// without line item.
TEST_F(SolutionTest, TheCheckReportsEachInvalidLine) {
    Script("change 0-QTI5 valid=0;error=Too wide for the desk\n"
           "change 0-QTI6 product=;valid=0;error=The bundle needs a lamp\n"
           "change 0-QTI7 line=;valid=0;error=Not with this chair\n");
    COVBCQuoteSolution* solution = Solution(kBundleQuote, kBundle);
    ASSERT_TRUE(solution);
    CStringArray messages{"left from before"};
    ASSERT_EQ(solution->Configure(0, messages), 0) << storetest::FirstMessage(*solution);
    EXPECT_EQ(messages, (CStringArray{Message(OVMSG_QS_LINE, {"1", "Fjord Task Chair", "Too wide for the desk"}),
                                      "The bundle needs a lamp",
                                      Message(OVMSG_QS_LINE, {"---", "Care Plan", "Not with this chair"})}));
    EXPECT_EQ(Message(OVMSG_QS_LINE, {"---", "Care Plan", "Not with this chair"}),
              "Line ---, Care Plan: Not with this chair");
    EXPECT_EQ(Unpacked(Invoke(solution, "Verify")), std::vector<std::string>(messages.begin(), messages.end()));
}

// A line that cannot be written becomes a message and the next line still follows.
TEST_F(SolutionTest, ALineThatCannotBeWrittenIsReportedAndTheWalkGoesOn) {
    Script("change 0-QTI5 product=No Such Product\n"
           "new product=Lumen Desk Lamp;quantity=5;config=extra\n");
    COVBCQuoteSolution* solution = Solution(kBundleQuote, kBundle);
    ASSERT_TRUE(solution);
    CStringArray messages;
    ASSERT_EQ(solution->Configure(1, messages), 0) << storetest::FirstMessage(*solution);
    ASSERT_EQ(messages.size(), 1u);
    const std::string head = Message(OVMSG_QS_LINE, {"1", "No Such Product", ""});
    EXPECT_EQ(messages[0].substr(0, head.size()), head);
    EXPECT_GT(messages[0].size(), head.size()) << "the item's error text follows";
    const std::vector<std::string> items = Items(kBundle);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], "0-QTI5|1|0-QPR2|2|base") << "the failed line left as it was";
    EXPECT_EQ(items[3].substr(items[3].find('|')), "|4|0-QPR1|5|extra");
}

// The model file is record data: only a plain file name inside the model folder is used.
TEST_F(SolutionTest, AModelFileOutsideTheModelFolderIsRefused) {
    for (const char* model : {"../x.ovm", "/x.ovm", "sub/x.ovm"}) {
        SCOPED_TRACE(model);
        COVBCQuoteSolution* solution = Solution(kBundleQuote, kBundle);
        ASSERT_TRUE(solution);
        ASSERT_EQ(solution->SetFieldValue("Model File", model, 0, 0), 0) << storetest::FirstMessage(*solution);
        CStringArray messages;
        EXPECT_EQ(solution->Configure(1, messages), OVMSG_CFG_PATH_REFUSED);
        EXPECT_TRUE(messages.empty());
        ASSERT_EQ(solution->UndoRecord(0), 0);
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir))
        EXPECT_NE(entry.path().extension(), ".sent") << entry.path();
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(m_dir).parent_path()))
        EXPECT_NE(entry.path().filename(), "x.ovm.sent");
}

// A configured solution is copied with its items, each pointing at the copy; a solution without
// a model is copied alone.
TEST_F(SolutionTest, ACopyTakesTheItemsOfAConfiguredSolution) {
    const struct {
        const char* quote;
        const char* solution;
        size_t items;
    } cases[] = {{kBundleQuote, kBundle, 3}, {kLooseQuote, kLoose, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.solution);
        const size_t quoteItems = Sql(std::string("SELECT ROW_ID FROM OV_QUOTE_ITEM WHERE QUOTE_ID = '") + c.quote + "'").size();
        COVBCQuoteSolution* solution = Solution(c.quote, c.solution);
        ASSERT_TRUE(solution);
        ASSERT_EQ(solution->CopyRecord(0), 0) << storetest::FirstMessage(*solution);
        ASSERT_EQ(solution->WriteRecord(), 0) << storetest::FirstMessage(*solution);
        std::string copyId;
        ASSERT_EQ(solution->GetIdValue(copyId), 0);
        ASSERT_NE(copyId, c.solution);
        const std::vector<std::string> copies = Items(copyId);
        EXPECT_EQ(copies.size(), c.items);
        EXPECT_EQ(Items(c.solution).size(), c.items == 0 ? 1u : c.items) << "the original keeps its items";
        EXPECT_EQ(Sql(std::string("SELECT ROW_ID FROM OV_QUOTE_ITEM WHERE QUOTE_ID = '") + c.quote + "'").size(),
                  quoteItems + c.items);
        // Copies are numbered after the quote's highest line.
        for (size_t k = 0; k < copies.size(); ++k) {
            const std::string rest = copies[k].substr(copies[k].find('|') + 1);
            EXPECT_EQ(rest.substr(0, rest.find('|')), std::to_string(4 + k));
        }
    }
}

// Deleting a configured solution deletes its items; one without a model leaves its items on the
// quote, outside any solution.
TEST_F(SolutionTest, DeletingAConfiguredSolutionDeletesItsItems) {
    COVBCQuoteSolution* solution = Solution(kBundleQuote, kBundle);
    ASSERT_TRUE(solution);
    ASSERT_EQ(solution->DeleteRecord(0), 0) << storetest::FirstMessage(*solution);
    EXPECT_EQ(Sql("SELECT ROW_ID FROM OV_QUOTE_ITEM WHERE ROW_ID IN ('0-QTI5', '0-QTI6', '0-QTI7')").size(), 0u);
    EXPECT_EQ(Sql("SELECT ROW_ID FROM OV_QUOTE_SOLN WHERE ROW_ID = '0-QSL1'").size(), 0u);

    solution = Solution(kLooseQuote, kLoose);
    ASSERT_TRUE(solution);
    ASSERT_EQ(solution->DeleteRecord(0), 0) << storetest::FirstMessage(*solution);
    EXPECT_EQ(Column("OV_QUOTE_ITEM", "IFNULL(SOLN_ID, 'none')", "0-TSI1"), "none");
}

// Both methods need a current, updatable solution; one that cannot be invoked does nothing.
TEST_F(SolutionTest, TheMethodsNeedACurrentUpdatableSolution) {
    Script("drop 0-QTI7\n");
    COVBCQuoteSolution* solution = Solution(kBundleQuote, kBundle);
    ASSERT_TRUE(solution);
    for (const char* method : {"Configure", "verify"}) EXPECT_EQ(solution->CanInvokeMethod(method), 1) << method;
    EXPECT_EQ(solution->CanInvokeMethod("SetInsertFirstLast"), 1);
    ASSERT_EQ(solution->SetSearchSpec("Name", "No Such Solution", 1, 0), 0);
    ASSERT_EQ(solution->Execute(0, 0, 0), 0) << storetest::FirstMessage(*solution);
    solution->Home();
    for (const char* method : {"Configure", "Verify"}) {
        EXPECT_EQ(solution->CanInvokeMethod(method), 0) << method;
        EXPECT_EQ(Invoke(solution, method, {"TRUE"}), "") << method;
    }
    CStringArray messages{"kept"};
    EXPECT_EQ(solution->Configure(1, messages), 0);
    EXPECT_EQ(messages, CStringArray{"kept"});
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Items(kBundle).size(), 3u);
}

// The fields always read, in their order.
TEST_F(SolutionTest, TheInternalFieldsAreRegisteredInOrder) {
    struct Probe : COVBCQuoteSolution {
        CStringArray Registered() {
            RegInternalFields();
            return m_arrInternalFields;
        }
    };
    ASSERT_TRUE(Solution(kBundleQuote, kBundle));  // the texts loaded
    auto* probe = new Probe;
    EXPECT_EQ(probe->Registered(), (CStringArray{"Quote Number", "Quote Name", "Model Product", "Model File", "Quote Id"}));
    probe->Release();
}

}  // namespace
