// Pricing every item of the query: each item written, the position kept, the observers told of
// the new data once; a failure undoes the item it failed on and is reported as "FAILURE".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/sample_fixture.h"
#include "plugins/quotefcst/quote_strings.h"
#include "plugins/quotefcst/tests/quote_fixture.h"

namespace {

using qttest::kSampleQuote;

class PriceAllTest : public qttest::QuoteTest {};

TEST_F(PriceAllTest, EveryItemIsPricedAndWrittenThePositionKept) {
    COVBCQuoteItem* items = Items(kSampleQuote, "0-QTI3");
    ASSERT_TRUE(items);
    COVRecordingObserver observer;
    const int registration = items->RegNotifyObj(&observer);
    EXPECT_EQ(Invoke(items, "UpdatePriceAll"), "SUCCESS") << storetest::FirstMessage(*items);
    EXPECT_EQ(Value(items, "Id"), "0-QTI3");
    const std::vector<std::string> lines = observer.Take();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"NotifyExecute", "NotifyNewData"}));
    items->UnRegNotifyObj(registration);

    // Written without a further write: the lamps by their tiers, the chair by the tier holding
    // 15, the care plan from the covered lamps' price as it was picked (100).
    EXPECT_EQ(PriceRow("0-QTI1"), "100||8||0-QVT3||");
    EXPECT_EQ(PriceRow("0-QTI2"),
              "100|10|||0-QVT5|0-QVT6|" + Message(OVMSG_QI_UPSELL_PER_TIER, CStringArray{"6", "20"}));
    EXPECT_EQ(PriceRow("0-QTI3"), "15||||||");
    EXPECT_EQ(PriceRow("0-QTI4"),
              "100||0||0-QVT1|0-QVT2|" + Message(OVMSG_QI_UPSELL_TIERED, CStringArray{"7", "10"}));
}

// The first item fails: it is undone, nothing is written, the position is kept.
TEST_F(PriceAllTest, AFailureUndoesTheItemAndKeepsThePosition) {
    const std::vector<std::string> before =
        Sql("SELECT BASE_PRICE, DISCNT_PCT, DISCNT_AMT FROM OV_QUOTE_ITEM WHERE QUOTE_ID = '0-QTE1'");
    Sql("ALTER TABLE OV_VOL_DISCNT_ITEM RENAME COLUMN DISCNT_PCT TO DISCNT_PCT_GONE");
    COVBCQuoteItem* items = Items(kSampleQuote, "0-QTI2");
    ASSERT_TRUE(items);
    EXPECT_EQ(Invoke(items, "UpdatePriceAll"), "FAILURE");
    EXPECT_EQ(Value(items, "Id"), "0-QTI2");
    EXPECT_EQ(items->IsCommitPending(), 0);
    EXPECT_EQ(Sql("SELECT BASE_PRICE, DISCNT_PCT, DISCNT_AMT FROM OV_QUOTE_ITEM WHERE QUOTE_ID = '0-QTE1'"), before);
    EXPECT_EQ(items->UpdatePriceAll(), 27489);  // the tiers' statement could not be prepared
    EXPECT_EQ(items->GetErrorCode(), 27489) << storetest::FirstMessage(*items);
}

}  // namespace
