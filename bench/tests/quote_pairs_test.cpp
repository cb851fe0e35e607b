// The quote pricing pair on a quote of 40 items: it passes its checks, and an engine side that
// does less than the baseline (prices one item only, or works in its first run only) fails its
// check instead of giving a ratio.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bench/harness.h"
#include "bench/quote_pairs.h"
#include "bench/tests/first_run_only.h"
#include "bench/tests/pair_cases.h"
#include "objmgr/buscomp/bus_comp.h"

namespace {

// Prices the first item only.
class FirstItemOnly : public bench::QuotePriceEngine {
protected:
    std::string Price(COVBusComp& items) override {
        CStringArray args;
        std::string result;
        if (items.InvokeMethod("UpdatePrice", args, result) || result != "SUCCESS") return "UpdatePrice failed";
        return items.WriteRecord() ? "the write failed" : std::string();
    }
};

TEST(QuotePairsTest, ThePairPassesItsChecksAndAnEngineThatDoesLessFails) {
    bench::SetQuoteItems(40);
    benchtest::ExpectPairCases({
        {"the pair", [] { return bench::QuotePricePair(); }, true},
        {"an engine that prices the first item only", [] { return bench::QuotePricePair(std::make_unique<FirstItemOnly>()); },
         false},
        {"an engine that works in its first run only",
         [] { return bench::QuotePricePair(std::make_unique<benchtest::FirstRunOnly<bench::QuotePriceEngine>>()); }, false},
    });
    bench::EndQuoteSession();
}

}  // namespace
