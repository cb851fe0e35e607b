// The quote component: a quote made from the sample's opportunity (products, then the service
// covering the first, the note left out, each item priced), undone and redone with its row id;
// the methods by name; the quotes each view mode shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/method_args.h"
#include "plugins/quotefcst/bc_quote.h"
#include "plugins/quotefcst/quote_strings.h"
#include "plugins/quotefcst/tests/quote_fixture.h"

namespace {

constexpr const char* kOpportunity = "0-OPT1";

// The component's own view-mode step, which the object manager never hands mode 4.
struct ViewModeStep : COVBCQuote {
    static uint16_t Run(COVBCQuote& quotes, uint16_t mode) { return (quotes.*(&ViewModeStep::SqlSetViewMode))(mode); }
};

class QuoteCompTest : public qttest::QuoteTest {
protected:
    // The opportunity's quotes in an "Opportunity" business object of their own.
    COVBCQuote* OpportunityQuotes(const std::string& opportunityId = kOpportunity) {
        COVBusObj* bo = BusObj("Opportunity");
        if (!bo) return nullptr;
        m_quoteBO = bo;
        COVBusComp* opportunity = BusComp(bo, "Opportunity");
        EXPECT_EQ(opportunity->SetSearchSpec("Id", opportunityId, 1, 0), 0) << storetest::FirstMessage(*opportunity);
        EXPECT_EQ(opportunity->Execute(0, 0, 0), 0) << storetest::FirstMessage(*opportunity);
        EXPECT_EQ(opportunity->Home(), 0) << storetest::FirstMessage(*opportunity);
        auto* quotes = dynamic_cast<COVBCQuote*>(BusComp(bo, "Quote"));
        EXPECT_TRUE(quotes) << "Quote is not made as COVBCQuote";
        if (!quotes) return nullptr;
        EXPECT_EQ(quotes->Execute(0, 0, 0), 0) << storetest::FirstMessage(*quotes);
        quotes->Home();
        return quotes;
    }
    // The quote's items: "product|service flag|covered item|opportunity product|base price".
    std::vector<std::string> QuoteItems(const std::string& quoteId) const {
        return Sql("SELECT PRODUCT_ID, SRVC_FLG, IFNULL(COVERED_ITEM_ID, ''), IFNULL(OPTY_PROD_ID, ''), "
                   "IFNULL(ROUND(BASE_PRICE, 2), '') FROM OV_QUOTE_ITEM WHERE QUOTE_ID = '" + quoteId + "' ORDER BY LINE_NUM");
    }
    std::vector<std::string> ItemIds(const std::string& quoteId) const {
        return Sql("SELECT ROW_ID FROM OV_QUOTE_ITEM WHERE QUOTE_ID = '" + quoteId + "' ORDER BY LINE_NUM");
    }
    std::vector<std::string> OpportunityQuoteIds() const {
        return Sql("SELECT ROW_ID FROM OV_QUOTE WHERE OPTY_ID = '0-OPT1' ORDER BY ROW_ID");
    }
};

// Products first in line order, then the service, which covers the lamp's new item; the note
// is left out; every item is quoted for the quantity wanted and priced from the price list the
// new quote starts on (the twelve lamps' last two a tenth off, so the care plan costs 5 plus a
// tenth of the lamps' 98.33).
TEST_F(QuoteCompTest, AQuoteTakesTheOpportunitysProductsThenItsServices) {
    COVBCQuote* quotes = OpportunityQuotes();
    ASSERT_TRUE(quotes);
    const std::vector<std::string> before = OpportunityQuoteIds();
    ASSERT_EQ(Invoke(quotes, "Quote"), "") << storetest::FirstMessage(*quotes);
    std::string quoteId;
    ASSERT_EQ(quotes->GetIdValue(quoteId), 0);
    std::vector<std::string> after = OpportunityQuoteIds();
    ASSERT_EQ(after.size(), before.size() + 1);
    // Named after the opportunity, on the price list a new quote starts on.
    EXPECT_EQ(Column("OV_QUOTE", "NAME || '|' || PRICE_LIST_ID || '|' || CURCY_CD", quoteId),
              "Harbour Supplies Second Floor|0-QPL1|EUR");
    EXPECT_EQ(Column("OV_QUOTE", "IFNULL(POSTN_ID, '')", quoteId), "0-POS2") << "the user's current position";
    const std::vector<std::string> ids = ItemIds(quoteId);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(QuoteItems(quoteId), (std::vector<std::string>{"0-QPR1|||0-OPP1|100.0", "0-QPR2|||0-OPP2|100.0",
                                                             "0-QPR3|Y|" + ids[0] + "|0-OPP3|14.83"}));
}

// Undo removes the made quote with its items; redo makes it again under the same row id.
TEST_F(QuoteCompTest, UndoRemovesTheQuoteAndRedoMakesItAgain) {
    COVBCQuote* quotes = OpportunityQuotes();
    ASSERT_TRUE(quotes);
    ASSERT_EQ(quotes->Quote(), 0) << storetest::FirstMessage(*quotes);
    std::string quoteId;
    ASSERT_EQ(quotes->GetIdValue(quoteId), 0);
    ASSERT_EQ(quotes->HasUndo(), 1);
    ASSERT_EQ(quotes->Undo(), 0) << storetest::FirstMessage(*quotes);
    EXPECT_EQ(Column("OV_QUOTE", "ROW_ID", quoteId), "<no row>");
    EXPECT_TRUE(ItemIds(quoteId).empty());
    ASSERT_EQ(quotes->HasRedo(), 1);
    ASSERT_EQ(quotes->Redo(), 0) << storetest::FirstMessage(*quotes);
    EXPECT_EQ(Column("OV_QUOTE", "OPTY_ID", quoteId), kOpportunity);
    EXPECT_EQ(ItemIds(quoteId).size(), 3u);
}

// Written back twice: the first run claims each product for the quote and prices it, the second
// finds every item through its product and changes nothing.
TEST_F(QuoteCompTest, WritingBackTwiceChangesNothingTheSecondTime) {
    COVBCQuote* quotes = OpportunityQuotes();
    ASSERT_TRUE(quotes);
    ASSERT_EQ(quotes->Quote(), 0) << storetest::FirstMessage(*quotes);
    std::string quoteId;
    ASSERT_EQ(quotes->GetIdValue(quoteId), 0);
    ASSERT_EQ(quotes->SetFieldValue("Quote Number", "Q-2001", 0, 0), 0);
    ASSERT_EQ(quotes->WriteRecord(), 0) << storetest::FirstMessage(*quotes);
    const std::string products = "SELECT IFNULL(PRODUCT_ID, '') || '|' || IFNULL(QTY, '') || '|' || IFNULL(ROUND(PRICE, 2), '') || '|' || "
                                 "IFNULL(QUOTE_NUM, '') || '|' || IFNULL(COVERED_OPTY_PROD_ID, '') FROM OV_OPTY_PROD "
                                 "WHERE OPTY_ID = '0-OPT1' ORDER BY LINE_NUM";
    ASSERT_EQ(Invoke(quotes, "UpdateOppty"), "") << storetest::FirstMessage(*quotes);
    const std::vector<std::string> first = Sql(products);
    EXPECT_EQ(first, (std::vector<std::string>{"0-QPR1|12|98.33|Q-2001|", "0-QPR2|6|100.0|Q-2001|",
                                               "0-QPR3|1|14.83|Q-2001|0-OPP1", "||||"}));
    const std::string links = "SELECT IFNULL(OPTY_PROD_ID, '') FROM OV_QUOTE_ITEM WHERE QUOTE_ID = '" + quoteId + "' ORDER BY LINE_NUM";
    EXPECT_EQ(Sql(links), (std::vector<std::string>{"0-OPP1", "0-OPP2", "0-OPP3"}));
    ASSERT_EQ(quotes->UpdateOppty(), 0) << storetest::FirstMessage(*quotes);
    EXPECT_EQ(Sql(products), first);
    EXPECT_EQ(Sql(links), (std::vector<std::string>{"0-OPP1", "0-OPP2", "0-OPP3"}));
    EXPECT_EQ(Sql("SELECT count(*) FROM OV_OPTY_PROD"), std::vector<std::string>{"4"});
}

// Written back after the quote changed behind the component's back (the rows changed with
// SQLite, then a fresh business object): the opportunity's products that follow.
TEST_F(QuoteCompTest, WritingBackFollowsTheQuotesItems) {
    const std::string products = "SELECT IFNULL(PRODUCT_ID, '') || '|' || IFNULL(QUOTE_NUM, '') FROM OV_OPTY_PROD "
                                 "WHERE OPTY_ID = '0-OPT1' ORDER BY LINE_NUM";
    const struct {
        const char* name;
        const char* change;  // %Q stands for the quote's row id
        std::vector<std::string> products;
    } cases[] = {
        // The chair's item is gone: its product, claimed by the quote, goes too.
        {"deleted item", "DELETE FROM OV_QUOTE_ITEM WHERE QUOTE_ID = '%Q' AND PRODUCT_ID = '0-QPR2'",
         {"0-QPR1|Q-2001", "0-QPR3|Q-2001", "|"}},
        // No item left: every claimed product goes and the run still succeeds.
        {"every item deleted", "DELETE FROM OV_QUOTE_ITEM WHERE QUOTE_ID = '%Q'", {"|"}},
        // A note among the items is passed over; the items after it still are written.
        {"note item", "UPDATE OV_QUOTE_ITEM SET NOTE_FLG = 'Y', PRODUCT_ID = NULL, OPTY_PROD_ID = NULL "
                      "WHERE QUOTE_ID = '%Q' AND PRODUCT_ID = '0-QPR1' AND SRVC_FLG IS NULL",
         {"0-QPR2|Q-2001", "0-QPR3|Q-2001", "|"}},
        // Nothing linked, the service first: each item is located by its own conditions, so the
        // lamp is found among the products no quote claims although the service before it named
        // a covered product.
        {"located, service first", "UPDATE OV_QUOTE_ITEM SET OPTY_PROD_ID = NULL, LINE_NUM = CASE WHEN SRVC_FLG = 'Y' "
                                   "THEN 0 ELSE LINE_NUM END WHERE QUOTE_ID = '%Q'; "
                                   "UPDATE OV_OPTY_PROD SET QUOTE_NUM = NULL",
         {"0-QPR1|Q-2001", "0-QPR2|Q-2001", "0-QPR3|Q-2001", "|"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        COVBCQuote* quotes = OpportunityQuotes();
        ASSERT_TRUE(quotes);
        ASSERT_EQ(quotes->Quote(), 0) << storetest::FirstMessage(*quotes);
        std::string quoteId;
        ASSERT_EQ(quotes->GetIdValue(quoteId), 0);
        ASSERT_EQ(quotes->SetFieldValue("Quote Number", "Q-2001", 0, 0), 0);
        ASSERT_EQ(quotes->WriteRecord(), 0) << storetest::FirstMessage(*quotes);
        ASSERT_EQ(quotes->UpdateOppty(), 0) << storetest::FirstMessage(*quotes);

        std::string change = c.change;
        for (size_t at; (at = change.find("%Q")) != std::string::npos;) change.replace(at, 2, quoteId);
        for (size_t start = 0; start < change.size();) {
            const size_t end = change.find("; ", start);
            Sql(change.substr(start, end == std::string::npos ? std::string::npos : end - start));
            start = end == std::string::npos ? change.size() : end + 2;
        }
        quotes = OpportunityQuotes();
        ASSERT_TRUE(quotes);
        ASSERT_EQ(quotes->PositionById(quoteId, 0), 0) << storetest::FirstMessage(*quotes);
        EXPECT_EQ(Invoke(quotes, "UpdateOppty"), "") << storetest::FirstMessage(*quotes);
        EXPECT_EQ(Sql(products), c.products);
        // Start the next case from the sample's products again.
        Sql("DELETE FROM OV_QUOTE_ITEM WHERE QUOTE_ID = '" + quoteId + "'");
        Sql("DELETE FROM OV_QUOTE WHERE ROW_ID = '" + quoteId + "'");
        Sql("DELETE FROM OV_OPTY_PROD");
        Sql("INSERT INTO OV_OPTY_PROD (ROW_ID, OPTY_ID, LINE_NUM, PRODUCT_ID, QTY, CURCY_CD, COVERED_OPTY_PROD_ID, "
            "COVERED_PROD_ID, SRVC_FLG, NOTE_FLG, COMMENTS) VALUES "
            "('0-OPP1', '0-OPT1', 1, '0-QPR1', 12, 'EUR', NULL, NULL, 'N', 'N', NULL), "
            "('0-OPP2', '0-OPT1', 2, '0-QPR2', 6, 'EUR', NULL, NULL, 'N', 'N', NULL), "
            "('0-OPP3', '0-OPT1', 3, '0-QPR3', 1, 'EUR', '0-OPP1', '0-QPR1', 'Y', 'N', NULL), "
            "('0-OPP4', '0-OPT1', 4, NULL, NULL, 'EUR', NULL, NULL, 'N', 'Y', 'Deliver after the refit')");
    }
}

// Only a quote with an opportunity can be written back; a quote is always made; a check needs
// an active record. A method that cannot be invoked does nothing with 0.
TEST_F(QuoteCompTest, TheMethodsCanBeInvokedByTheirRules) {
    COVBCQuote* quotes = OpportunityQuotes();
    ASSERT_TRUE(quotes);
    for (const char* method : {"Quote", "updateoppty", "Verify"}) EXPECT_EQ(quotes->CanInvokeMethod(method), 1) << method;
    COVBusObj* bo = BusObj("Quote");
    auto* plain = dynamic_cast<COVBCQuote*>(BusComp(bo, "Quote"));
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->SetSearchSpec("Id", qttest::kSampleQuote, 1, 0), 0);
    ASSERT_EQ(plain->Execute(0, 0, 0), 0) << storetest::FirstMessage(*plain);
    ASSERT_EQ(plain->Home(), 0);
    EXPECT_EQ(plain->CanInvokeMethod("UpdateOppty"), 0) << "no opportunity";
    EXPECT_EQ(Invoke(plain, "UpdateOppty"), "");
    ASSERT_EQ(plain->SetSearchSpec("Id", "0-NONE", 1, 0), 0);
    ASSERT_EQ(plain->Execute(0, 0, 0), 0) << storetest::FirstMessage(*plain);
    plain->Home();
    EXPECT_EQ(plain->CanInvokeMethod("Quote"), 1);
    for (const char* method : {"UpdateOppty", "Verify"}) {
        EXPECT_EQ(plain->CanInvokeMethod(method), 0) << method;
        EXPECT_EQ(Invoke(plain, method), "") << method;
    }
}

// The view modes of a top-level quote list: the user's position, the positions reporting to it,
// the quotes the user made for another position, all; administration mode and a list under
// its opportunity stay as they are.
TEST_F(QuoteCompTest, EachViewModeShowsItsQuotes) {
    // Q-1001 of the user's position, one of the Lisbon lead (reporting to it) made by the user,
    // one of the director made by someone else.
    Sql("INSERT INTO OV_QUOTE (ROW_ID, NAME, QUOTE_NUM, POSTN_ID, CREATED_BY) VALUES "
        "('0-VQ1', 'Lisbon Refit', 'Q-3001', '0-POS1', '0-EMP1'), ('0-VQ2', 'Board Room', 'Q-3002', '0-POS3', '0-XEM1')");
    const struct {
        uint16_t mode;
        std::vector<std::string> numbers;
    } cases[] = {{0, {"Q-1001", "Q-1002", "Q-9001", "Q-9002", "Q-9003", "Q-9005"}},
                 {1, {"Q-3001"}},
                 {2, {"Q-3001"}},
                 {3, {"Q-1001", "Q-1002", "Q-3001", "Q-3002"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto* quotes = dynamic_cast<COVBCQuote*>(BusComp(BusObj("Quote"), "Quote"));
        ASSERT_TRUE(quotes);
        ASSERT_EQ(quotes->SetViewMode(c.mode, 0), 0) << storetest::FirstMessage(*quotes);
        EXPECT_EQ(quotes->GetViewMode(), c.mode);
        ASSERT_EQ(quotes->Execute(0, 0, 0), 0) << storetest::FirstMessage(*quotes);
        std::vector<std::string> numbers;
        for (uint16_t s = quotes->Home(); !s; s = quotes->NextRecord()) numbers.push_back(Value(quotes, "Quote Number"));
        for (const std::string& want : c.numbers)
            EXPECT_NE(std::find(numbers.begin(), numbers.end(), want), numbers.end()) << want;
        if (c.mode == 1 || c.mode == 2) {
            EXPECT_EQ(numbers, c.numbers);
        }
    }
    // Mode 4 leaves the mode and its restriction as they were.
    {
        auto* quotes = dynamic_cast<COVBCQuote*>(BusComp(BusObj("Quote"), "Quote"));
        ASSERT_TRUE(quotes);
        ASSERT_EQ(quotes->SetViewMode(1, 0), 0) << storetest::FirstMessage(*quotes);
        EXPECT_EQ(ViewModeStep::Run(*quotes, 4), 0);
        EXPECT_EQ(quotes->GetViewMode(), 1);
        ASSERT_EQ(quotes->Execute(0, 0, 0), 0) << storetest::FirstMessage(*quotes);
        std::vector<std::string> numbers;
        for (uint16_t s = quotes->Home(); !s; s = quotes->NextRecord()) numbers.push_back(Value(quotes, "Quote Number"));
        EXPECT_EQ(numbers, std::vector<std::string>{"Q-3001"});
    }
    // Administration mode and a list under its opportunity install no restriction.
    auto* plain = dynamic_cast<COVBCQuote*>(BusComp(BusObj("Quote"), "Quote"));
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->SetAdminMode(1), 0) << storetest::FirstMessage(*plain);
    EXPECT_EQ(plain->IsPositionDependent(), 0);
    ASSERT_EQ(plain->SetViewMode(1, 0), 0) << storetest::FirstMessage(*plain);
    ASSERT_EQ(plain->Execute(0, 0, 0), 0) << storetest::FirstMessage(*plain);
    int shown = 0;
    for (uint16_t s = plain->Home(); !s; s = plain->NextRecord()) ++shown;
    EXPECT_EQ(shown, 12) << "no restriction in administration mode: the fixture's ten and the two above";
    COVBCQuote* child = OpportunityQuotes();
    ASSERT_TRUE(child);
    EXPECT_EQ(child->IsPositionDependent(), 1);
    ASSERT_EQ(child->SetViewMode(1, 0), 0) << storetest::FirstMessage(*child);
    ASSERT_EQ(child->Execute(0, 0, 0), 0) << storetest::FirstMessage(*child);
    ASSERT_EQ(child->Home(), 0) << "the opportunity's quote, though its position reports to nobody here";
    EXPECT_EQ(Value(child, "Quote Number"), "Q-1002");
}

}  // namespace

namespace {

// The check of the sample's quote Q-1001 (dates 2025-02-03 to 2025-03-31 on "Standard EUR", from
// 2025-01-01, open-ended) after the rows were changed with SQLite: errors, warnings and
// configuration messages as "Verify" packs them.
TEST_F(QuoteCompTest, TheCheckReportsTheQuotesFindings) {
    const struct {
        const char* name;
        const char* change;
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
        bool afterRead = false;  // the change made after the quote was read
    } cases[] = {
        {"no dates", "UPDATE OV_QUOTE SET START_DT = NULL, END_DT = NULL WHERE ROW_ID = '0-QTE1'",
         {"27294", "27292"}, {}},
        {"price list outside the quote's dates",
         "UPDATE OV_PRICE_LIST SET START_DT = '2025-03-01', END_DT = '2025-03-15' WHERE ROW_ID = '0-QPL1'",
         {"27283|02/03/2025|Standard EUR|03/01/2025", "27282|Standard EUR|03/15/2025"}, {}},
        {"an item not in the price list ends the walk",
         "DELETE FROM OV_PRICE_LIST_ITEM WHERE PRODUCT_ID = '0-QPR2'", {"27284|2|Fjord Task Chair"}, {}},
        {"a changed price", "UPDATE OV_PRICE_LIST_ITEM SET LIST_PRICE = 120 WHERE PRODUCT_ID = '0-QPR2'", {}, {"27289|2"}},
        {"an item's price outside the quote's dates",
         "UPDATE OV_PRICE_LIST_ITEM SET START_DT = '2025-03-01', END_DT = '2025-03-15' WHERE PRODUCT_ID = '0-QPR1'",
         {"27290|1|Lumen Desk Lamp|03/01/2025", "27285|1|Lumen Desk Lamp|03/15/2025",
          "27290|4|Lumen Desk Lamp|03/01/2025", "27285|4|Lumen Desk Lamp|03/15/2025"},
         {}},
        {"a price gone", "UPDATE OV_PRICE_LIST_ITEM SET LIST_PRICE = NULL WHERE PRODUCT_ID = '0-QPR2'",
         {"27286|2|Fjord Task Chair|Standard EUR"}, {}},
        // No price list: the list's checks and the repricing are skipped, and no product is offered.
        {"no price list", "UPDATE OV_QUOTE SET PRICE_LIST_ID = NULL WHERE ROW_ID = '0-QTE1'",
         {"27293", "27284|1|Lumen Desk Lamp"}, {}},
        // The list is deleted after the quote was read: it is not found, its dates are not checked
        // and nothing is repriced.
        {"price list gone after the quote was read", "DELETE FROM OV_PRICE_LIST WHERE ROW_ID = '0-QPL1'",
         {"27281|Standard EUR"}, {}, true},
        {"a base price below the item's floor", "UPDATE OV_QUOTE_ITEM SET FLOOR_PRICE = 150 WHERE ROW_ID = '0-QTI2'",
         {"27288|2|Fjord Task Chair|0.00000"}, {}},
    };
    auto sampleQuote = [&]() {
        auto* quotes = dynamic_cast<COVBCQuote*>(BusComp(BusObj("Quote"), "Quote"));
        EXPECT_TRUE(quotes);
        if (!quotes) return quotes;
        EXPECT_EQ(quotes->SetSearchSpec("Id", qttest::kSampleQuote, 1, 0), 0);
        EXPECT_EQ(quotes->Execute(0, 0, 0), 0) << storetest::FirstMessage(*quotes);
        EXPECT_EQ(quotes->Home(), 0);
        return quotes;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sample's items wait for their prices: a first check prices every one.
        {
            COVBCQuote* first = sampleQuote();
            ASSERT_TRUE(first);
            CStringArray errors, warnings, messages;
            ASSERT_EQ(first->Verify(errors, warnings, messages), 0) << storetest::FirstMessage(*first);
            EXPECT_EQ(warnings.size(), 4u);
        }
        if (!c.afterRead) Sql(c.change);
        COVBCQuote* quotes = sampleQuote();
        ASSERT_TRUE(quotes);
        if (c.afterRead) Sql(c.change);
        CStringArray errors{"old"}, warnings{"old"}, messages;
        ASSERT_EQ(quotes->Verify(errors, warnings, messages), 0) << storetest::FirstMessage(*quotes);
        auto expand = [](const std::vector<std::string>& findings) {
            CStringArray texts;
            for (const std::string& f : findings) {
                CStringArray parts;
                for (size_t start = 0;;) {
                    const size_t bar = f.find('|', start);
                    parts.push_back(f.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
                    if (bar == std::string::npos) break;
                    start = bar + 1;
                }
                const uint16_t number = static_cast<uint16_t>(std::stoi(parts.front()));
                texts.push_back(Message(number, CStringArray(parts.begin() + 1, parts.end())));
            }
            return texts;
        };
        EXPECT_EQ(errors, expand(c.errors));
        if (c.warnings.empty()) {
            EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? "" : warnings[0]);
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            const std::string head = Message(OVMSG_QT_REPRICED, {"2", "", ""});
            EXPECT_EQ(warnings[0].substr(0, 8), head.substr(0, 8)) << warnings[0];
            EXPECT_NE(warnings[0].find("100"), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find("120"), std::string::npos) << warnings[0];
            EXPECT_EQ(Column("OV_QUOTE_ITEM", "BASE_PRICE", "0-QTI2"), "120") << "the new price kept";
        }
        omtest::SampleTest::TearDown();
        SetUp();
    }
}

// "Verify" packs the three lists with their counts; with nothing found the result is left as
// the invocation began it.
TEST_F(QuoteCompTest, TheFindingsArePackedWithTheirCounts) {
    auto* quotes = dynamic_cast<COVBCQuote*>(BusComp(BusObj("Quote"), "Quote"));
    ASSERT_TRUE(quotes);
    ASSERT_EQ(quotes->SetSearchSpec("Id", qttest::kSampleQuote, 1, 0), 0);
    ASSERT_EQ(quotes->Execute(0, 0, 0), 0) << storetest::FirstMessage(*quotes);
    ASSERT_EQ(quotes->Home(), 0);
    CStringArray none;
    std::string result;
    ASSERT_EQ(quotes->InvokeMethod("Verify", none, result), 0) << storetest::FirstMessage(*quotes);
    CStringArray unpacked;
    COVInvokeMethodUtility::StringToArray(result.c_str(), unpacked);
    ASSERT_EQ(unpacked.size(), 7u) << result;  // 0 errors, 4 repriced items, no configuration message
    EXPECT_EQ(unpacked[0], "0");
    EXPECT_EQ(unpacked[1], "4");
    EXPECT_EQ(unpacked[6], "0");

    // The second check finds nothing: the result stays as the invocation began it, empty.
    ASSERT_EQ(quotes->InvokeMethod("verify", none, result), 0) << storetest::FirstMessage(*quotes);
    EXPECT_EQ(result, "");
}

// The pause key: pressed before the check starts it stops with 27247; pressed while the
// solutions are walked, the check ends with the stop noted among the configuration messages.
TEST_F(QuoteCompTest, ThePauseKeyStopsTheCheck) {
    int asked = 0;
    int pressedAt = 0;
    m_model->SetPauseCheck([&] { return ++asked == pressedAt; });
    std::string stopped;
    COVObject::ovwsprintf(OVMSG_QT_STOPPED, CStringArray{}, stopped);
    const struct {
        const char* quote;
        int pressedAt;  // the ask that finds the key pressed (the first one drops an earlier press)
        uint16_t status;
        CStringArray messages;
    } cases[] = {{qttest::kSampleQuote, 1, 0, {}},  // an earlier press does not count
                 {qttest::kSampleQuote, 2, OVMSG_QT_STOPPED, {}},
                 // Q-1002: two asks at the start, three items, then its solution.
                 {"0-QTE2", 6, 0, {"", stopped, ""}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressedAt);
        asked = 0;
        pressedAt = c.pressedAt;
        auto* quotes = dynamic_cast<COVBCQuote*>(BusComp(BusObj("Quote"), "Quote"));
        ASSERT_TRUE(quotes);
        ASSERT_EQ(quotes->SetSearchSpec("Id", c.quote, 1, 0), 0);
        ASSERT_EQ(quotes->Execute(0, 0, 0), 0) << storetest::FirstMessage(*quotes);
        ASSERT_EQ(quotes->Home(), 0);
        CStringArray errors, warnings, messages;
        EXPECT_EQ(quotes->Verify(errors, warnings, messages), c.status) << storetest::FirstMessage(*quotes);
        EXPECT_EQ(messages, c.messages);
    }
    EXPECT_EQ(stopped.find('\n'), std::string::npos);
}

}  // namespace
