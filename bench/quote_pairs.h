// The quote pricing pair, on a copy of the built sample with a generated quote added (its items
// of twenty products on the price list "Standard EUR", alternately under the sample's tiered and
// per-tier volume discounts, every tenth item a service of the item before it):
//   Price: "UpdatePriceAll" of the quote's items (COVBCQuoteItem, the library quotefcst loaded by
//          its repository class) on the executed items, against a baseline on a plain SQLite
//          connection that runs the statements the engine runs, recorded from the engine once,
//          with the same values bound (the price-list item looked up when the pair of list and
//          product changes, the discount's method, its tiers, the applied tier), prices the items
//          with the same arithmetic in plain code and writes each item with the engine's UPDATE
//          for the columns it changed, in a transaction of its own. Before every run the prices
//          are emptied (not timed); after it, both are checked by a digest of every item's price
//          fields read back and by every item having been written once.
#pragma once
#include <memory>
#include <string>

#include "bench/harness.h"

class COVBusComp;

namespace bench {

struct QuoteItems;

inline constexpr int kDefaultQuoteItems = 1000;
// The generated quote's items; set before the pair is first used (the tests price a small quote).
void SetQuoteItems(int items);
// Ends the session and removes the copy; before the program ends, while the libraries the session
// loaded are still there (the pair's sides destroyed first).
void EndQuoteSession();

// The engine's side.
class QuotePriceEngine : public Side {
public:
    QuotePriceEngine();
    ~QuotePriceEngine() override;
    std::string Setup() override;
    std::string Run(int iterations, Stopwatch& watch) override;
    std::string Check(std::string& digest) override;

protected:
    // The pricing of every item of the executed items; timed.
    virtual std::string Price(COVBusComp& items);

private:
    std::unique_ptr<QuoteItems> m_quote;
    COVBusComp* m_items = nullptr;
    long long m_writesBefore = 0;
    int m_iterations = 0;
};

Pair QuotePricePair(std::unique_ptr<Side> engine = nullptr);

}  // namespace bench
