/*
 * Times the engine's "UpdatePriceAll" against a hand-written pricing of the same quote that sends
 * the same SQL straight to SQLite. Both sides work on one temporary copy of the sample, which a
 * shared session creates on first use and fills with products, price-list items and a quote. The
 * baseline's Setup records one engine run, prepares the recorded statements on its own connection
 * and accepts itself when its own run sends the same texts in the same order. Each timed run
 * starts from emptied prices, with the emptying outside the stopwatch. Afterwards each side's
 * stored prices are digested and its writes counted, so that the two can be compared.
 */
#include "bench/quote_pairs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/digest.h"
#include "bench/engine_fixture.h"
#include "bench/sample_root.h"
#include "bench/statement_log.h"
#include "common/number_value.h"
#include "common/string_value.h"
#include "datamgr/model/product_config.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/objmgr.h"
#include "platform/core/file.h"
#include "platform/core/resource.h"
#include "platform/core/text.h"
#include "plugins/quotefcst/quote_strings.h"

namespace bench {
namespace {

// Number of items in the generated quote. Generate writes this many rows, and CountWrites later
// demands exactly this many, so the value has to stay the same once the session exists.
int g_items = kDefaultQuoteItems;

// The sample's table owner, its price list and the generated quote.
constexpr const char* kOwnerName = "ORVSALES";
constexpr const char* kPriceList = "0-QPL1";
constexpr const char* kQuote = "9-BQT1";
constexpr int kProducts = 20;
// The sample's discounts: tiers 1-10, 11-20 and 21 up, at 0, 10 and 20 %.
constexpr const char* kTieredDiscount = "0-QVD1";
constexpr const char* kPerTierDiscount = "0-QVD2";

// The item columns that pricing writes, emptied before every run.
enum Col { kBase, kUnit, kPercent, kAmount, kServiceAmount, kServicePercent, kServiceMethod, kDiscount, kTier,
           kUpsellTier, kUpsellMessage, kCols };
// Indexed by Col, so both lists must keep the same order. BASE_PRICE has to stay first as well:
// CheckPrices takes column 1 of its query, right after ROW_ID, as the base price.
constexpr const char* kColNames[kCols] = {"BASE_PRICE",       "UNIT_PRICE",        "DISCNT_PCT",    "DISCNT_AMT",
                                          "SRVC_PRICE_AMT",   "SRVC_PRICE_PCT",    "SRVC_PRICE_METHOD",
                                          "VOL_DISCNT_ID",    "VOL_DISCNT_ITEM_ID", "VOL_UPSELL_ITEM_ID",
                                          "VOL_UPSELL_MSG"};

// Statements on a RawConnection name their tables with the owner in front. Generate opens the file
// directly and uses the bare names instead.
std::string Table(const char* name) { return std::string(kOwnerName) + "." + name; }

std::string ProductId(int k) { return ov::Format("9-BPR%02d", k); }
std::string ServiceId(int k) { return ov::Format("9-BPRS%d", k); }
std::string ItemId(int n) { return ov::Format("9-BQI%04d", n); }
// From 20 for product 0 up to 162.5 for product 19.
double ListPrice(int k) { return 20 + 7.5 * k; }
// Consecutive items never share a product, so the price-list item is looked up for each.
int ProductOf(int n) { return n * 7 % kProducts; }
// Items 9, 19, 29 and so on. A service is therefore never the first item, and the item before it
// is always a product, which Generate relies on when it fills in the covered item n - 1.
bool IsService(int n) { return n % 10 == 9; }

// A NULL column comes back as an empty string, so callers can't tell it from an empty text. The
// byte count is asked for after the text, when it refers to the UTF-8 form just returned.
std::string TextOf(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

// SQLite's message with its extended code.
std::string SqlError(sqlite3* db) {
    return std::string(sqlite3_errmsg(db)) + " (" + std::to_string(sqlite3_extended_errcode(db)) + ")";
}

// Returns an empty string on success, like the other helpers here that return an error text. The
// message is allocated by SQLite and has to go back through sqlite3_free once it is copied.
std::string Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string error = message ? message : "sqlite3_exec failed";
    sqlite3_free(message);
    return error + " (" + std::to_string(sqlite3_extended_errcode(db)) + ")";
}

// Runs a statement of literal values once per row that make gives (false: no more rows).
std::string InsertRows(sqlite3* db, const std::string& sql, int columns,
                       const std::function<bool(int, std::vector<std::string>&)>& make) {
    // One prepared statement serves all the rows. make receives the row number from 0 and must set
    // every value, since the vector still holds the row before; an empty value is stored as NULL.
    // The first failing row ends the run with its error.
    Statement insert;
    if (std::string e = insert.Prepare(db, sql); !e.empty()) return e;
    std::vector<std::string> values(static_cast<size_t>(columns));
    for (int n = 0; make(n, values); ++n) {
        // SQLite refuses to bind to a statement that has been stepped and not reset.
        sqlite3_reset(insert.get());
        for (int c = 0; c < columns; ++c) {
            const std::string& v = values[static_cast<size_t>(c)];
            if (v.empty())
                sqlite3_bind_null(insert.get(), c + 1);
            else
                BindValue(insert.get(), c + 1, v, true);
        }
        if (sqlite3_step(insert.get()) != SQLITE_DONE) return SqlError(db);
    }
    return {};
}

// The products, their price-list items and the quote with its items, in the sample copy's file.
std::string Generate(const std::string& file) {
    // The inserts form one transaction, and each step runs only while error is still empty. After
    // a failure COMMIT is left out, and closing the connection rolls everything back, so the file
    // never holds half a quote.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite can hand out a connection even when opening fails, so it is closed here too;
        // closing a null one does nothing.
        sqlite3_close(db);
        return file + ": cannot be opened";
    }
    std::string error = Exec(db, "BEGIN");
    if (error.empty())
        error = InsertRows(db,
                           "INSERT INTO OV_PRODUCT (ROW_ID, NAME, PROD_TYPE, SALES_PROD_FLG, SALES_SRVC_FLG, ORDERABLE_FLG) "
                           "VALUES (?1, ?2, ?3, 'Y', ?4, 'Y')",
                           4, [](int k, std::vector<std::string>& v) {
                               // Rows 0 to 19 are the products; rows 20 and 21 are services 0 and
                               // 1.
                               if (k >= kProducts + 2) return false;
                               const bool service = k >= kProducts;
                               v = {service ? ServiceId(k - kProducts) : ProductId(k),
                                    service ? ov::Format("Bench Care %d", k - kProducts) : ov::Format("Bench Product %02d", k),
                                    service ? "Service" : "Bench", service ? "Y" : "N"};
                               return true;
                           });
    // Two services: one priced from the covered item's price, one from its base price.
    if (error.empty())
        error = InsertRows(db,
                           "INSERT INTO OV_PRICE_LIST_ITEM (ROW_ID, PRICE_LIST_ID, PRODUCT_ID, LIST_PRICE, SRVC_PCT, "
                           "PRICING_METHOD, VOL_DISCNT_ID) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                           7, [](int k, std::vector<std::string>& v) {
                               if (k >= kProducts + 2) return false;
                               if (k >= kProducts) {
                                   const int s = k - kProducts;
                                   // Both services add an amount of 5 to a percentage: 10 for
                                   // service 0, 15 for service 1. Neither has a volume discount,
                                   // so their items skip VolumeDiscount.
                                   v = {ov::Format("9-BPIS%d", s), kPriceList, ServiceId(s), "5", s ? "15" : "10",
                                        s ? "List Price" : "Net Price", ""};
                               } else {
                                   // Odd products take the per-tier discount and even ones the
                                   // tiered one, so both branches of VolumeDiscount are exercised.
                                   v = {ov::Format("9-BPI%02d", k), kPriceList, ProductId(k), OVDecimalText(ListPrice(k), 15, 0),
                                        "", "", k % 2 ? kPerTierDiscount : kTieredDiscount};
                               }
                               return true;
                           });
    if (error.empty())
        // The quote belongs to the user's current position, whose quotes the user sees.
        error = Exec(db, std::string("INSERT INTO OV_QUOTE (ROW_ID, NAME, QUOTE_NUM, REV_NUM, PRICE_LIST_ID, CURCY_CD, "
                                     "START_DT, END_DT, STATUS, POSTN_ID) VALUES ('") +
                             kQuote + "', 'Bench Quote', 'B-0001', 1, '" + kPriceList +
                             "', 'EUR', '2025-02-03', '2025-03-31', 'In Progress', '0-POS2')");
    // Quantities 0 to 30 (every tier, below the first and the upsell to each); a service covers
    // the item before it at that item's list price, as picked before pricing.
    if (error.empty())
        error = InsertRows(db,
                           "INSERT INTO OV_QUOTE_ITEM (ROW_ID, QUOTE_ID, LINE_NUM, PRODUCT_ID, QTY, QTY_REQ, SRVC_FLG, "
                           "COVERED_ITEM_ID, COVERED_PROD_ID, COVERED_PROD, COVERED_LINE_NUM, COVERED_BASE_PRICE, "
                           "COVERED_ITEM_PRICE, WRITE_IN_FLG, NOTE_FLG) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 'N', 'N')",
                           12, [](int n, std::vector<std::string>& v) {
                               if (n >= g_items) return false;
                               const std::string line = std::to_string(n + 1);
                               if (!IsService(n)) {
                                   // 13 and 31 share no factor, so the quantities 0, 13, 26, 8, 21
                                   // and so on run through all of 0 to 30 before they repeat.
                                   v = {ItemId(n), kQuote, line, ProductId(ProductOf(n)), std::to_string(n * 13 % 31), "N",
                                        "", "", "", "", "", ""};
                                   return true;
                               }
                               // Item 19, for example, covers item 18, which has product 18 * 7 %
                               // 20 = 6 at a list price of 65.
                               const int covered = ProductOf(n - 1);
                               const std::string price = OVDecimalText(ListPrice(covered), 15, 0);
                               // Line numbers start at 1, so the covered item n - 1 stands on line
                               // n. The last two values are the covered base price and the covered
                               // item price, the latter at 90 % of the list price: 65 and 58.5 for
                               // item 19. They differ so that the two pricing methods give
                               // different results.
                               v = {ItemId(n), kQuote, line, ServiceId(n / 10 % 2), "1", "Y", ItemId(n - 1),
                                    ProductId(covered), ov::Format("Bench Product %02d", covered), std::to_string(n), price,
                                    OVDecimalText(ListPrice(covered) * 0.9, 15, 0)};
                               return true;
                           });
    if (error.empty()) error = Exec(db, "COMMIT");
    sqlite3_close(db);
    return error;
}

// The copy of the sample with the quote, and the session on it: the object manager started,
// the model loaded on the copy's repository and the sample's user logged on.
struct QuoteSession {
    // Stays empty when the session is usable. The constructor stops at the first failing step and
    // leaves its reason here, so users test it before they touch model or file.
    std::string error;
    std::string folder, file;
    bool started = false;
    std::unique_ptr<COVProductConfig> config;
    std::unique_ptr<COVModel> model;

    // The steps depend on each other: the quote is generated before the engine opens the file, the
    // object manager is started before a configuration or model is created, and the model is
    // loaded, given its data source and logged on in that order. The engine's calls used here
    // return a nonzero value on failure, so the || chain stops at the first one that fails.
    QuoteSession() {
        folder = NewTempFolder("ov-bench-quote-", error);
        if (folder.empty()) return;
        std::string password;
        file = CopySampleRoot(folder, password, error);
        if (file.empty()) return;
        if (std::string e = Generate(file); !e.empty()) {
            error = "the quote: " + e;
            return;
        }
        // Set before the object manager starts, and for the whole process. The lock folder lies
        // inside the temporary folder and disappears with it.
        setenv("ORVANE_LOCK_DIR", ov::JoinPath(folder, "locks").c_str(), 1);
        started = QRXObjMgrDLLInit("ENU") == 0;
        if (!started) {
            error = "the object manager did not start";
            return;
        }
        config = std::make_unique<COVProductConfig>();
        if (config->ReadFile(ov::JoinPath(folder, "ORVANE.CFG").c_str()) != 1) {
            error = "cannot read the configuration in " + folder;
            return;
        }
        model = std::make_unique<COVModel>();
        if (model->Load(config.get()) || model->SetupDataSource() || model->Login(storetest::SampleLogon(password), nullptr))
            error = "the session: " + FirstMessage(*model);
    }
    // Teardown runs backwards: the model goes before the configuration it was loaded with, both
    // before the object manager is shut down, and the folder last, when the engine has let go of
    // its files. The error code overload of remove_all keeps a failed removal from throwing out of
    // the destructor.
    ~QuoteSession() {
        model.reset();
        config.reset();
        if (started) QRXObjMgrDLLExit();
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
};

// A plain pointer, so that EndQuoteSession decides when the session ends and not the order in
// which static objects are destroyed.
QuoteSession* g_session = nullptr;

// Both sides reach the session through here, so whichever Setup comes first pays for creating it.
// A session that failed is kept too: later callers get the same error without a second attempt.
QuoteSession& TheQuoteSession() {
    if (!g_session) g_session = new QuoteSession;
    return *g_session;
}

}  // namespace

// The quote's items in a "Quote" business object of their own, the quote component on the quote.
struct QuoteItems {
    COVBusObj* bo = nullptr;
    COVBusComp* quote = nullptr;
    COVBusComp* items = nullptr;

    // Leaves the quote component on the one generated quote and the items component fetched but
    // not yet queried. Query, or the engine side's Run, does that after the prices are emptied. A
    // call may report success and still give no object, hence the tests for null.
    std::string Open() {
        QuoteSession& s = TheQuoteSession();
        if (!s.error.empty()) return s.error;
        if (s.model->GetBusObj("Quote", bo) || !bo) return "business object Quote: " + FirstMessage(*s.model);
        if (bo->GetBusComp("Quote", quote) || !quote) return "the quote component: " + FirstMessage(*bo);
        if (quote->SetSearchSpec("Id", kQuote, 1, 0) || quote->Execute(0, 0, 0) || quote->Home())
            return "the quote: " + FirstMessage(*quote);
        if (bo->GetBusComp("Quote Item", items) || !items) return "the quote items: " + FirstMessage(*bo);
        return {};
    }
    // The items queried again, on the first (not timed: the user's list is queried already).
    std::string Query() {
        if (items->Execute(0, 0, 0) || items->Home()) return "the quote items: " + FirstMessage(*items);
        return {};
    }
    // Released in the reverse of the order in which Open got them. After an Open that stopped
    // halfway, the pointers it did not reach are still null and are skipped.
    ~QuoteItems() {
        if (items) items->Release();
        if (quote) quote->Release();
        if (bo) bo->Release();
    }
};

namespace {

// Failure can show in two ways: a nonzero return from InvokeMethod, or a result text other than
// "SUCCESS". Both become an error text, so a run that priced nothing is not timed as a good one.
std::string RunPriceAll(COVBusComp& items) {
    CStringArray args;
    std::string result;
    if (items.InvokeMethod("UpdatePriceAll", args, result)) return "UpdatePriceAll: " + FirstMessage(items);
    return result == "SUCCESS" ? std::string() : "UpdatePriceAll gave " + result + ": " + FirstMessage(items);
}

// --- before and after a run, not timed ----------------------------------------------------------

std::string ResetPrices(sqlite3* db) {
    // Leaves MODIFICATION_NUM alone on purpose of the count: the emptying goes straight to the
    // table, so CountWrites sees the pricing's writes and not this one.
    std::string sql = "UPDATE " + Table("OV_QUOTE_ITEM") + " SET ";
    for (int c = 0; c < kCols; ++c) sql += std::string(c ? ", " : "") + kColNames[c] + " = NULL";
    sql += std::string(" WHERE QUOTE_ID = '") + kQuote + "'";
    const std::string error = Exec(db, sql);
    return error.empty() ? error : "emptying the prices: " + error;
}

// The writes of the quote's items so far: the sum of their modification numbers.
std::string CountWrites(sqlite3* db, long long& writes) {
    // Works because a pricing write raises the item's MODIFICATION_NUM by one, so the difference
    // of two sums is the number of writes between them. The number of rows is checked at the same
    // time, since a missing or extra item would falsify the sum.
    Statement sum;
    if (std::string e = sum.Prepare(db, "SELECT sum(MODIFICATION_NUM), count(*) FROM " + Table("OV_QUOTE_ITEM") +
                                            " WHERE QUOTE_ID = '" + kQuote + "'");
        !e.empty())
        return e;
    if (sqlite3_step(sum.get()) != SQLITE_ROW) return "counting the writes: " + SqlError(db);
    writes = sqlite3_column_int64(sum.get(), 0);
    if (sqlite3_column_int(sum.get(), 1) != g_items)
        return "the quote has " + std::to_string(sqlite3_column_int(sum.get(), 1)) + " items";
    return {};
}

// The digest of every item's price fields as stored (each value with its storage class), and
// every item written once an iteration since writesBefore.
std::string CheckPrices(sqlite3* db, long long writesBefore, int iterations, std::string& digest) {
    // typeof is digested next to each value, so that 10 stored as a number and '10' stored as text
    // give different digests. The fixed order by line makes the digests of the two sides
    // comparable.
    std::string sql = "SELECT ROW_ID";
    for (const char* column : kColNames) sql += std::string(", ") + column + ", typeof(" + column + ")";
    sql += " FROM " + Table("OV_QUOTE_ITEM") + " WHERE QUOTE_ID = '" + kQuote + "' ORDER BY LINE_NUM";
    Statement rows;
    if (std::string e = rows.Prepare(db, sql); !e.empty()) return e;
    Digest d;
    int unpriced = 0;
    while (sqlite3_step(rows.get()) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(rows.get()); ++c) d.Add(TextOf(rows.get(), c));
        d.EndRow();
        // Column 1 is BASE_PRICE. Each item of the quote has a price-list item, so an empty base
        // price means that the pricing missed it.
        unpriced += sqlite3_column_type(rows.get(), 1) == SQLITE_NULL;
    }
    digest = d.Text();
    long long writes = 0;
    if (std::string e = CountWrites(db, writes); !e.empty()) return e;
    // With 100 items and 3 iterations the sum must have grown by 300. This holds when Check
    // follows the side's own Run with no writes of the other side in between.
    if (writes - writesBefore != static_cast<long long>(iterations) * g_items)
        return std::to_string(writes - writesBefore) + " writes of " + std::to_string(g_items) + " items in " +
               std::to_string(iterations) + " iterations";
    return unpriced ? std::to_string(unpriced) + " items without a base price" : std::string();
}

// --- the baseline ----------------------------------------------------------------------------------

// A number as the engine's fields give it as text.
std::string NumberText(double v) { return OVDecimalText(v, 15, 0); }
// Keeps an empty field apart from a zero, which the pricing treats differently: an empty upper
// bound means no limit, an empty percentage means no service calculation.
std::optional<double> NumberOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return OVReadDouble(text.c_str());
}
// Reads the column as a double and formats it again, so the text has the same form however the
// number is stored. NULL becomes an empty string.
std::string ColumnNumber(sqlite3_stmt* stmt, int column) {
    return sqlite3_column_type(stmt, column) == SQLITE_NULL ? std::string() : NumberText(sqlite3_column_double(stmt, column));
}
std::optional<double> ColumnOptional(sqlite3_stmt* stmt, int column) {
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_double(stmt, column);
}

// One of the engine's statements, prepared on the baseline's connection: its text as the engine
// sent it, which of its values are numbers, and the position of each of its selected columns.
struct EngineStatement {
    // The text stays as the engine sent it, for comparing and logging; the statement that is
    // prepared comes from SqliteText's version of it.
    std::string text;
    std::vector<bool> numbers;
    Statement stmt;
    std::vector<std::string> columns;  // "T1.ROW_ID" ..., or the UPDATE's set columns

    // Positions count from 0, as sqlite3_column_* does. The result is -1 when the statement lacks
    // the column, which ReadItems tests before it reads a price column.
    int Column(const std::string& name) const {
        const auto at = std::find(columns.begin(), columns.end(), name);
        return at == columns.end() ? -1 : static_cast<int>(at - columns.begin());
    }
    // Reset and bound with values, each as the engine binds it.
    sqlite3_stmt* Bind(const std::vector<std::string>& values) {
        sqlite3_stmt* s = stmt.get();
        // The reset has to come before binding. Clearing the bindings sets the parameters to NULL,
        // so that no value of the previous call survives if fewer are given now.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        for (size_t i = 0; i < values.size(); ++i) {
            // An empty text stands for NULL throughout the baseline. Parameters count from 1, the
            // vector from 0, and a value beyond the end of numbers is bound as not a number.
            if (values[i].empty())
                sqlite3_bind_null(s, static_cast<int>(i) + 1);
            else
                BindValue(s, static_cast<int>(i) + 1, values[i], i < numbers.size() && numbers[i]);
        }
        return s;
    }
};

std::vector<std::string> Trimmed(const std::vector<std::string>& parts) {
    std::vector<std::string> out;
    for (const std::string& p : parts) out.emplace_back(ov::Trim(p));
    return out;
}

// The selected columns of a SELECT, in order.
std::vector<std::string> SelectList(const std::string& text) {
    // "SELECT T1.ROW_ID, T2.PRICE_LIST_ID FROM ..." gives "T1.ROW_ID" and "T2.PRICE_LIST_ID". The
    // list is split at each comma, so it works for plain columns and not for expressions that
    // contain commas.
    const size_t select = text.find("SELECT");
    const size_t from = text.find("FROM");
    if (select == std::string::npos || from == std::string::npos) return {};
    return Trimmed(ov::Split(text.substr(select + 6, from - select - 6), ','));
}

// The columns an UPDATE sets, in order.
std::vector<std::string> SetList(const std::string& text) {
    // The text is cut at WHERE, so the key columns of the condition are not taken for set columns.
    // "SET UNIT_PRICE = ?, LAST_UPD = ? WHERE ROW_ID = ?" gives UNIT_PRICE and LAST_UPD. The order
    // matters: Write binds its values by it, and TakeStatements finds the user's value by it.
    std::vector<std::string> columns;
    const std::string set = text.substr(0, text.find("WHERE"));
    static const std::regex marker("([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*\\?");
    for (auto it = std::sregex_iterator(set.begin(), set.end(), marker); it != std::sregex_iterator(); ++it)
        columns.push_back((*it)[1]);
    return columns;
}

// The key of an UPDATE: the priced columns it sets, sorted.
std::string UpdateKey(std::vector<std::string> columns) {
    // The bookkeeping columns go with the write itself and say nothing about what was priced, so
    // they are dropped. Sorting lets Write, which lists the columns in Col order, find an UPDATE
    // whose columns the engine put in another order: UNIT_PRICE, LAST_UPD, BASE_PRICE gives
    // "BASE_PRICE,UNIT_PRICE,".
    columns.erase(std::remove_if(columns.begin(), columns.end(),
                                 [](const std::string& c) {
                                     return c == "MODIFICATION_NUM" || c == "LAST_UPD" || c == "LAST_UPD_BY";
                                 }),
                  columns.end());
    std::sort(columns.begin(), columns.end());
    std::string key;
    for (const std::string& c : columns) key += c + ",";
    return key;
}

// A message text with its %1 and %2 replaced.
std::string Fill(const std::string& pattern, const std::string& first, const std::string& second) {
    // Done in one pass, so a "%1" or "%2" inside an inserted text is not replaced again. A percent
    // sign followed by anything else is copied: "%1 more for %2%" with 3 and 10 gives "3 more for
    // 10%".
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            out += pattern[++i] == '1' ? first : second;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Repeats the engine's pricing rules in plain C++ with statements learnt from a recorded engine
// run. The gap in time between the sides is then the cost of the engine's layers and not of
// different SQL. If the engine starts to send other statements, Setup fails instead of comparing
// unequal work.
class QuotePriceBaseline : public Side {
public:
    // The connection comes first because the recorded statements are prepared on it, and the
    // labels come before the trial run because Price compares with them. The trial is this
    // object's first pricing, with an empty price-list cache; a filled one could spare a lookup
    // that the recorded engine run made.
    std::string Setup() override {
        QuoteSession& s = TheQuoteSession();
        if (!s.error.empty()) return s.error;
        m_raw = std::make_unique<RawConnection>(s.file, kOwnerName);
        if (!m_raw->Error().empty()) return m_raw->Error();
        std::vector<Recorder::Entry> entries;
        if (std::string e = RecordEngine(entries); !e.empty()) return "the engine's run: " + e;
        if (std::string e = TakeStatements(entries); !e.empty()) return e;
        if (std::string e = ReadLabels(); !e.empty()) return e;
        for (const char* m : {"BEGIN IMMEDIATE", "COMMIT"})
            if (std::string e = (m[0] == 'B' ? m_begin : m_commit).Prepare(m_raw->Db(), m); !e.empty()) return e;
        // A run of its own, its statements logged: the engine's, in the engine's order.
        if (std::string e = ResetPrices(m_raw->Db()); !e.empty()) return e;
        std::vector<const std::string*> log;
        // log holds pointers to texts owned by the prepared statements, so logging copies nothing.
        // The pointer is taken back right after the run, before anything can return, since log is
        // local to this method.
        m_log = &log;
        const std::string error = Price();
        m_log = nullptr;
        if (!error.empty()) return error;
        // Equal lengths are established first, so the loop below can index both lists.
        if (log.size() != m_engineOrder.size())
            return "the baseline ran " + std::to_string(log.size()) + " statements, the engine " +
                   std::to_string(m_engineOrder.size());
        for (size_t i = 0; i < log.size(); ++i)
            if (*log[i] != m_engineOrder[i])
                return "statement " + std::to_string(i + 1) + " differs from the engine's:\n" + *log[i] + "\nthe engine's:\n" +
                       m_engineOrder[i];
        return {};
    }

    std::string Run(int iterations, Stopwatch& watch) override {
        m_iterations = iterations;
        if (std::string e = CountWrites(m_raw->Db(), m_writesBefore); !e.empty()) return e;
        for (int i = 0; i < iterations; ++i) {
            // Without the emptying, an item could come out just as it is stored, and Write would
            // then send nothing. Each iteration has to do the full work.
            if (std::string e = ResetPrices(m_raw->Db()); !e.empty()) return e;
            watch.Start();
            const std::string error = Price();
            watch.Stop();
            if (!error.empty()) return error;
        }
        return {};
    }

    std::string Check(std::string& digest) override { return CheckPrices(m_raw->Db(), m_writesBefore, m_iterations, digest); }

private:
    // One item as the items' statement gives it.
    struct Item {
        // Numbers are kept as text in the form the engine's fields give, with empty for NULL.
        std::string id, product, listId, quantity, serviceFlag, coveredBase, coveredPrice;
        long long modification = 0;
        // The price columns as read. PriceItem works on a copy, and Write compares that copy with
        // these to find what changed.
        std::string values[kCols];
    };
    // The price-list item found for the last pair of list and product.
    struct ListItem {
        // Tells a missing price-list item from one whose price is empty.
        bool found = false;
        std::string price, percent, method, discount;
    };
    struct Tier {
        std::string id, percent;
        double min = 0;
        // No value means that the tier has no upper end.
        std::optional<double> max;
        double fraction = 0;
    };

    // The engine's statements of a run of "UpdatePriceAll" on the quote's items.
    static std::string RecordEngine(std::vector<Recorder::Entry>& entries) {
        QuoteItems q;
        if (std::string e = q.Open(); !e.empty()) return e;
        // The connection is a temporary that is gone at the end of this statement, before the
        // engine queries the items again.
        if (std::string e = ResetPrices(RawConnection(TheQuoteSession().file, kOwnerName).Db()); !e.empty()) return e;
        if (std::string e = q.Query(); !e.empty()) return e;
        // The log is attached after Query, so the entries are the statements of "UpdatePriceAll"
        // alone. It is detached before the method returns, because the recorder is a local object.
        Recorder recorder;
        TheQuoteSession().model->SetExternalSqlLog(&recorder);
        const std::string error = RunPriceAll(*q.items);
        TheQuoteSession().model->SetExternalSqlLog(nullptr);
        entries = std::move(recorder.entries);
        return error;
    }

    // Each statement the engine ran for the items, taken once; the session's own reads (lists of
    // values, system preferences) are cached by it after their first use and left out.
    std::string TakeStatements(const std::vector<Recorder::Entry>& entries) {
        // Captures the table with the alias T1, the one the statement is mainly about, without its
        // owner; joined tables have other aliases and don't match.
        static const std::regex from("FROM\\s+" + std::string(kOwnerName) + "\\.(\\w+)\\s+T1");
        for (const Recorder::Entry& entry : entries) {
            EngineStatement* taken = nullptr;
            std::smatch m;
            if (entry.text.find("UPDATE") != std::string::npos && entry.text.find(Table("OV_QUOTE_ITEM")) != std::string::npos) {
                std::vector<std::string> columns = SetList(entry.text);
                // One slot for each set of priced columns, since the write names just the columns
                // that changed. A service and a discounted product, for example, set different
                // columns.
                auto& slot = m_updates[UpdateKey(columns)];
                if (!slot) {
                    slot = std::make_unique<EngineStatement>();
                    slot->columns = columns;
                }
                taken = slot.get();
                const int by = taken->Column("LAST_UPD_BY");
                // The SET parameters come first in an UPDATE, so a set column's position is also
                // the position of its value. The user recorded here is the one Write stores in
                // LAST_UPD_BY.
                if (by >= 0 && static_cast<size_t>(by) < entry.values.size()) m_login = entry.values[static_cast<size_t>(by)];
            } else if (std::regex_search(entry.text, m, from)) {
                const std::string table = m[1];
                if (table == "O_LST_OF_VAL" || table == "OV_SYSTEM_PREF") continue;
                if (table == "OV_QUOTE_ITEM") {
                    taken = &m_itemsQuery;
                } else if (table == "OV_PRICE_LIST_ITEM") {
                    taken = &m_listItem;
                } else if (table == "OV_VOL_DISCNT") {
                    taken = &m_discount;
                } else if (table == "OV_VOL_DISCNT_ITEM") {
                    // Tiers are read in three ways: one tier by its id, all tiers of a discount
                    // (the discount's id is the single value), and those picked by quantity (the
                    // id plus the quantity three times). VolumeDiscount and ApplyTier bind their
                    // values to match.
                    taken = entry.text.find("T1.ROW_ID = ?") != std::string::npos ? &m_tierById
                            : entry.values.size() == 1                            ? &m_tiersAll
                                                                                  : &m_tiersHolding;
                }
            }
            // An unknown statement is an error and not skipped, as the baseline would otherwise do
            // less work than the engine and the ratio would mislead.
            if (!taken) return "the engine ran a statement the baseline does not make:\n" + entry.text;
            // First sight of the statement. An UPDATE has its columns from SetList already; a
            // SELECT gets them here.
            if (taken->text.empty()) {
                taken->text = entry.text;
                taken->numbers = entry.numbers;
                if (taken->columns.empty()) taken->columns = SelectList(entry.text);
                std::string error;
                const std::string sql = SqliteText(entry.text, error);
                if (!error.empty()) return error;
                if (std::string e = taken->stmt.Prepare(m_raw->Db(), sql); !e.empty()) return e;
            } else if (taken->text != entry.text) {
                return "the engine ran two forms of one statement:\n" + taken->text + "\n" + entry.text;
            }
            // Repeats are recorded as well: this list is the full sequence that the trial run in
            // Setup must reproduce.
            m_engineOrder.push_back(entry.text);
        }
        // The quote has to be varied enough to reach all six reads. A quote of item 0 alone would
        // not do: its quantity is 0 and its discount tiered, so no tier is applied and no tier is
        // looked up by quantity.
        for (const EngineStatement* s : {&m_itemsQuery, &m_listItem, &m_discount, &m_tiersAll, &m_tiersHolding, &m_tierById})
            if (s->text.empty()) return "the engine's run lacks a statement the quote needs";
        // Checked once here, so that ReadItems can use these positions without testing for -1.
        for (const char* column : {"T1.ROW_ID", "T1.MODIFICATION_NUM", "T1.PRODUCT_ID", "T1.QTY", "T1.SRVC_FLG",
                                   "T1.COVERED_BASE_PRICE", "T1.COVERED_ITEM_PRICE", "T2.PRICE_LIST_ID"})
            if (m_itemsQuery.Column(column) < 0) return std::string("the items' statement has no ") + column;
        return m_login.empty() ? "the engine's writes name no user" : std::string();
    }

    // The labels the pricing compares with and the upsell messages, read once as the session does.
    std::string ReadLabels() {
        Statement label;
        if (std::string e = label.Prepare(m_raw->Db(), "SELECT VAL FROM " + Table("O_LST_OF_VAL") +
                                                             " WHERE TYPE = ?1 AND NAME = ?2 AND LANG_ID = 'ENU'");
            !e.empty())
            return e;
        for (auto [type, code, out] : {std::tuple{kQIPricingMethodType, kQINetPriceCode, &m_netPrice},
                                       std::tuple{kQIDiscountMethodType, kQITieredCode, &m_tiered}}) {
            // The statement serves both labels, so it is reset before the second pair is bound. A
            // missing row is an error, since an empty label would send the pricing down the wrong
            // branch.
            sqlite3_reset(label.get());
            BindText(label.get(), 1, type);
            BindText(label.get(), 2, code);
            if (sqlite3_step(label.get()) != SQLITE_ROW) return std::string("no list-of-values row ") + code;
            *out = TextOf(label.get(), 0);
        }
        if (!ov::LoadString(OVMSG_QI_UPSELL_PER_TIER, m_upsellPerTier) || !ov::LoadString(OVMSG_QI_UPSELL_TIERED, m_upsellTiered))
            return "the upsell messages are not loaded";
        return {};
    }

    // Does nothing outside the trial run, so a timed run pays for one pointer test per statement.
    // Callers log a statement where they execute it, which keeps the log in execution order. BEGIN
    // and COMMIT are not logged.
    void Logged(const EngineStatement& s) {
        if (m_log) m_log->push_back(&s.text);
    }

    // --- a run -------------------------------------------------------------------------------

    std::string Price() {
        // Reads all items into memory before the first write, so no read is open while the items
        // are written one by one. An error stops the loop, and the items before it stay written.
        std::vector<Item> items;
        if (std::string e = ReadItems(items); !e.empty()) return e;
        for (Item& item : items)
            if (std::string e = PriceItem(item); !e.empty()) return item.id + ": " + e;
        return {};
    }

    std::string ReadItems(std::vector<Item>& items) {
        EngineStatement& q = m_itemsQuery;
        sqlite3_stmt* s = q.Bind({kQuote});
        Logged(q);
        // Positions are looked up once, before the loop, because Column searches by name and would
        // cost time for each row.
        const int id = q.Column("T1.ROW_ID"), mod = q.Column("T1.MODIFICATION_NUM"), product = q.Column("T1.PRODUCT_ID"),
                  quantity = q.Column("T1.QTY"), flag = q.Column("T1.SRVC_FLG"), base = q.Column("T1.COVERED_BASE_PRICE"),
                  price = q.Column("T1.COVERED_ITEM_PRICE"), list = q.Column("T2.PRICE_LIST_ID");
        int cols[kCols];
        for (int c = 0; c < kCols; ++c) cols[c] = q.Column(std::string("T1.") + kColNames[c]);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            Item item;
            item.id = TextOf(s, id);
            item.modification = sqlite3_column_int64(s, mod);
            item.product = TextOf(s, product);
            item.quantity = ColumnNumber(s, quantity);
            item.serviceFlag = TextOf(s, flag);
            item.coveredBase = ColumnNumber(s, base);
            item.coveredPrice = ColumnNumber(s, price);
            item.listId = TextOf(s, list);
            // A price column that the statement doesn't select counts as empty.
            for (int c = 0; c < kCols; ++c) item.values[c] = cols[c] < 0 ? std::string() : TextOf(s, cols[c]);
            items.push_back(std::move(item));
        }
        // Every statement is reset once read, so that no read of an older state outlives it.
        sqlite3_reset(s);
        return rc == SQLITE_DONE ? std::string() : "reading the items: " + SqlError(m_raw->Db());
    }

    // The engine's pricing of one item, then its write.
    std::string PriceItem(Item& item) {
        // v holds the new values under their Col index and starts as a copy of the stored ones, so
        // a column that the pricing leaves alone is not seen as changed.
        std::string v[kCols];
        std::copy(std::begin(item.values), std::end(item.values), v);
        // Everything the item was priced with before is emptied.
        v[kBase] = v[kServiceAmount] = v[kServicePercent] = v[kServiceMethod] = "";
        // Percentage, amount and unit price are emptied only if a tier had been applied, so values
        // that came from elsewhere are kept. The test must stand before the next line, which
        // empties the tier.
        if (!v[kTier].empty()) v[kPercent] = v[kAmount] = v[kUnit] = "";
        v[kTier] = v[kUpsellTier] = v[kDiscount] = "";
        // The bounds belong to the item priced before; left in place, they could make
        // VolumeDiscount think that this item's tier is still valid.
        m_tierMin.clear();
        m_tierMax.clear();

        if (std::string e = FindListItem(item); !e.empty()) return e;
        if (m_found.found) {
            v[kBase] = m_found.price;
            if (item.serviceFlag == "Y") {
                // ServicePrice reads these three from v, so they are set before the call. It then
                // replaces the base price set above.
                v[kServiceAmount] = m_found.price;
                v[kServicePercent] = m_found.percent;
                v[kServiceMethod] = m_found.method;
                ServicePrice(item, v);
            }
            v[kDiscount] = m_found.discount;
            if (!v[kDiscount].empty())
                if (std::string e = VolumeDiscount(item, v); !e.empty()) return e;
        }
        return Write(item, v);
    }

    std::string FindListItem(const Item& item) {
        if (item.listId.empty() || item.product.empty()) {
            m_found = ListItem();
            return {};
        }
        if (item.listId == m_cachedList && item.product == m_cachedProduct) return {};
        // The key is emptied before the query and set again after it succeeded, so a failed read
        // never leaves a pair that points to a wrong result. A pair without a price-list item is
        // remembered too, as not found.
        m_cachedList.clear();
        m_cachedProduct.clear();
        EngineStatement& q = m_listItem;
        sqlite3_stmt* s = q.Bind({item.listId, item.product});
        Logged(q);
        m_found = ListItem();
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            m_found.found = true;
            m_found.price = ColumnNumber(s, q.Column("T1.LIST_PRICE"));
            m_found.percent = ColumnNumber(s, q.Column("T1.SRVC_PCT"));
            m_found.method = TextOf(s, q.Column("T1.PRICING_METHOD"));
            m_found.discount = TextOf(s, q.Column("T1.VOL_DISCNT_ID"));
        }
        sqlite3_reset(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return SqlError(m_raw->Db());
        m_cachedList = item.listId;
        m_cachedProduct = item.product;
        return {};
    }

    // A percentage of the covered item's price (net price) or base price, plus the amount.
    void ServicePrice(const Item& item, std::string (&v)[kCols]) {
        // Item 19 covers an item with a list price of 65 and has 15 % plus 5, so it gets 65 * 0.15
        // + 5 = 14.75. Without a method or percentage the base price stays the list price of the
        // service. Without a covered price the amount alone counts, and with neither the base
        // price becomes empty.
        const std::optional<double> amount = NumberOf(v[kServiceAmount]);
        const std::optional<double> percent = NumberOf(v[kServicePercent]);
        if (v[kServiceMethod].empty() || !percent) return;
        std::optional<double> price = NumberOf(v[kServiceMethod] == m_netPrice ? item.coveredPrice : item.coveredBase);
        if (price) *price *= *percent / 100;
        if (amount) price = price.value_or(0) + *amount;
        v[kBase] = price ? NumberText(*price) : std::string();
    }

    std::string VolumeDiscount(const Item& item, std::string (&v)[kCols]) {
        // The discount's method, as its join reads it when the id is set.
        sqlite3_stmt* d = m_discount.Bind({v[kDiscount]});
        Logged(m_discount);
        std::string method;
        if (sqlite3_step(d) == SQLITE_ROW) method = TextOf(d, m_discount.Column("T1.METHOD"));
        sqlite3_reset(d);
        const bool tiered = method == m_tiered;
        const std::string quantityText(ov::Trim(item.quantity));
        // An empty quantity, or one that is not a decimal number, counts as 0.
        const double q = !quantityText.empty() && OVIsDecimalText(quantityText) ? OVReadDouble(quantityText.c_str()) : 0;
        if (!tiered) {
            const std::optional<double> low = NumberOf(m_tierMin), high = NumberOf(m_tierMax);
            if (low && *low <= q && (!high || *high >= q)) return {};
        }
        if (!v[kTier].empty()) v[kPercent] = v[kAmount] = v[kUnit] = "";
        v[kTier] = v[kUpsellTier] = "";
        m_tierMin.clear();
        m_tierMax.clear();

        EngineStatement& t = tiered ? m_tiersAll : m_tiersHolding;
        // The quantity is bound three times, as in the engine's statement, and in the engine's
        // number form.
        const std::string n = NumberText(q);
        sqlite3_stmt* s = tiered ? t.Bind({v[kDiscount]}) : t.Bind({v[kDiscount], n, n, n});
        Logged(t);
        std::vector<Tier> tiers;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            Tier tier;
            tier.id = TextOf(s, t.Column("T1.ROW_ID"));
            tier.min = ColumnOptional(s, t.Column("T1.MIN_QTY")).value_or(0);
            tier.max = ColumnOptional(s, t.Column("T1.MAX_QTY"));
            tier.percent = ColumnNumber(s, t.Column("T1.DISCNT_PCT"));
            tier.fraction = ColumnOptional(s, t.Column("T1.DISCNT_PCT")).value_or(0) / 100;
            tiers.push_back(std::move(tier));
        }
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) return SqlError(m_raw->Db());
        if (tiers.empty()) return {};
        const size_t last = tiers.size() - 1;

        double covered = 0;
        // Quantity 0 gets no discount, just the message about the first tier. Leaving here also
        // keeps the average further down from dividing by zero.
        if (q == 0) return Upsell(tiers, 0, covered, q, tiered, v);
        if (!tiered) {
            const Tier& tier = tiers[0];
            // The quantity lies below the first tier returned, so nothing is discounted and that
            // tier becomes the upsell.
            if (tier.min > q) return Upsell(tiers, 0, covered, q, tiered, v);
            if (std::string e = ApplyTier(tier.id, v); !e.empty()) return e;
            // Per tier, the whole quantity gets the percentage of one tier: 13 pieces fall in tier
            // 11-20 and get 10 % each. The amount and unit price are emptied, as the percentage
            // replaces them.
            v[kPercent] = tier.percent;
            v[kAmount] = v[kUnit] = "";
            if (!tier.max) return {};
            covered = *tier.max;
            // The second tier returned is the candidate. If there is just one, it is passed
            // itself, and Upsell skips it because it ends at covered.
            return Upsell(tiers, std::min<size_t>(1, last), covered, q, tiered, v);
        }

        // Tiered: each tier below q discounts its own units; a gap takes the tier below it.
        const double price = NumberOf(v[kBase]).value_or(0);
        // Empty until a tier contributes. That differs from a total of 0: a quantity of 8 in the
        // first tier, at 0 %, still has that tier applied, with an amount of 0.
        std::optional<double> total;
        auto add = [&total](double amount) { total = total.value_or(0) + amount; };
        double previous = 0;
        size_t at = 0;
        Tier tier;
        // covered is the number of units dealt with so far. Item 2 has quantity 26 at a price of
        // 125: tier 1-10 adds 0, tier 11-20 adds 125 * 0.1 * 10 = 125, and tier 21 up adds 125 *
        // 0.2 * 6 = 150. The total of 275 over 26 units gives an amount of about 10.58 per unit.
        for (;;) {
            tier = tiers[at];
            if (covered > 0 && tier.min > covered + 1) {
                // The quantity ends inside the gap. With tiers 1-10 and 15-20 and a quantity of
                // 12, units 11 and 12 take the first tier's fraction. at steps back so that the
                // lower tier is the one applied, and it can't fall below 0, because covered is
                // above 0 only after an earlier tier.
                if (tier.min > q) {
                    add(price * (previous * (q - covered)));
                    --at;
                    tier.min = tiers[at].min;
                    tier.max = tiers[at].max;
                    break;
                }
                // The quantity reaches past the gap: with the same tiers and a quantity of 16, the
                // 15 - 10 - 1 = 4 units from 11 to 14 take the lower fraction, and the tier from
                // 15 on is then handled normally.
                add(price * (previous * (tier.min - covered - 1)));
                covered = tier.min - 1;
            }
            bool skip = false;
            // Overlapping tiers must not discount a unit twice. A tier that ends within the
            // covered units is skipped, and one that starts within them is cut: with 10 covered,
            // tier 8-20 starts at 11.
            if (covered > 0 && tier.min <= covered + 1) {
                if (tier.max && *tier.max <= covered)
                    skip = true;
                else if (tier.min <= covered)
                    tier.min = covered + 1;
            }
            if (!skip) {
                if (tier.min > q) break;
                // The tier that holds the quantity takes the units that are left and ends the
                // loop.
                if (!tier.max || *tier.max >= q) {
                    add(price * (tier.fraction * (q - covered)));
                    break;
                }
                add(price * (tier.fraction * (*tier.max - covered)));
                covered = *tier.max;
            }
            previous = tier.fraction;
            // Leaves at on a valid tier. If the last tier has an upper end below the quantity, the
            // units above it get no discount, though the average below still divides by the full
            // quantity.
            if (at == last) break;
            ++at;
        }
        // Nothing was added because the quantity lies below the first tier, so there is only an
        // upsell to it.
        if (!total) return Upsell(tiers, at, covered, q, tiered, v);
        if (std::string e = ApplyTier(tiers[at].id, v); !e.empty()) return e;
        // The item stores an amount per unit, so the sum over the tiers is spread evenly over the
        // quantity.
        v[kAmount] = NumberText(*total / q);
        v[kPercent] = v[kUnit] = "";
        if (!tier.max) return {};
        covered = *tier.max;
        return Upsell(tiers, std::min(at + 1, last), covered, q, tiered, v);
    }

    // The applied tier, its bounds read by its join.
    std::string ApplyTier(const std::string& id, std::string (&v)[kCols]) {
        // Reads a tier whose bounds are already in memory once more, because the engine does so as
        // well; without this read the trial run in Setup would find a statement missing.
        v[kTier] = id;
        sqlite3_stmt* s = m_tierById.Bind({id});
        Logged(m_tierById);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            m_tierMin = ColumnNumber(s, m_tierById.Column("T1.MIN_QTY"));
            m_tierMax = ColumnNumber(s, m_tierById.Column("T1.MAX_QTY"));
        }
        sqlite3_reset(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return SqlError(m_raw->Db());
        return {};
    }

    // The next tier above covered, from the tier at on. The quantities are whole numbers below a
    // thousand, whose display form is their digits.
    std::string Upsell(const std::vector<Tier>& tiers, size_t at, double covered, double q, bool tiered,
                       std::string (&v)[kCols]) {
        // Takes the first tier that reaches above covered. With a quantity of 13 in tier 11-20,
        // covered is 20 and tier 21 up is found: the message names 21 - 13 = 8 more pieces and 20
        // %. If no tier is left, v stays as it is.
        for (; at < tiers.size(); ++at) {
            const Tier& tier = tiers[at];
            if (tier.max && *tier.max <= covered) continue;
            const double min = tier.min <= covered ? covered + 1 : tier.min;
            v[kUpsellTier] = tier.id;
            v[kUpsellMessage] = Fill(tiered ? m_upsellTiered : m_upsellPerTier, NumberText(min - q), tier.percent);
            return {};
        }
        return {};
    }

    // The engine's UPDATE of the columns that changed, in a transaction of its own.
    std::string Write(const Item& item, const std::string (&v)[kCols]) {
        // The comparison is between texts, so a new value must have the form in which ReadItems
        // read the old one. An unchanged item gets no UPDATE and no transaction.
        std::vector<std::string> changed;
        for (int c = 0; c < kCols; ++c)
            if (v[c] != item.values[c]) changed.emplace_back(kColNames[c]);
        if (changed.empty()) return {};
        const auto found = m_updates.find(UpdateKey(changed));
        if (found == m_updates.end()) return "the engine wrote no UPDATE of " + UpdateKey(changed);
        EngineStatement& u = *found->second;
        std::vector<std::string> values;
        for (const std::string& column : u.columns) {
            if (column == "MODIFICATION_NUM") {
                // Raises the number by one, as the engine's write does; CountWrites depends on it.
                values.push_back(std::to_string(item.modification + 1));
            } else if (column == "LAST_UPD") {
                // The time differs from run to run, which does no harm: CheckPrices leaves
                // LAST_UPD out of the digest.
                values.push_back(StoredNow());
            } else if (column == "LAST_UPD_BY") {
                values.push_back(m_login);
            } else {
                const auto at = std::find_if(std::begin(kColNames), std::end(kColNames),
                                             [&](const char* name) { return column == name; });
                if (at == std::end(kColNames)) return "the engine's UPDATE sets a column the baseline does not know: " + column;
                // The place of the name in kColNames is the Col index of its value.
                values.push_back(v[at - std::begin(kColNames)]);
            }
        }
        // WHERE ROW_ID = ? AND MODIFICATION_NUM = ?
        values.push_back(item.id);
        // The number as read, not the raised one: if the row was changed since, no row matches and
        // the test for one changed row reports it.
        values.push_back(std::to_string(item.modification));
        sqlite3_stmt* s = u.Bind(values);
        Logged(u);
        // Both statements were stepped for the item before and have to be reset to run again.
        sqlite3_reset(m_begin.get());
        sqlite3_reset(m_commit.get());
        bool ok = sqlite3_step(m_begin.get()) == SQLITE_DONE;
        ok = ok && sqlite3_step(s) == SQLITE_DONE && sqlite3_changes(m_raw->Db()) == 1;
        sqlite3_reset(s);
        // COMMIT is stepped even when the UPDATE failed, so that no transaction stays open for the
        // next BEGIN. The earlier failure still counts through ok.
        ok = sqlite3_step(m_commit.get()) == SQLITE_DONE && ok;
        return ok ? std::string() : std::string("write: ") + SqlError(m_raw->Db());
    }

    // Declared before the statements, so it is destroyed after them: they have to be finalized
    // before their connection closes.
    std::unique_ptr<RawConnection> m_raw;
    EngineStatement m_itemsQuery, m_listItem, m_discount, m_tiersAll, m_tiersHolding, m_tierById;
    std::map<std::string, std::unique_ptr<EngineStatement>> m_updates;
    Statement m_begin, m_commit;
    std::vector<std::string> m_engineOrder;
    std::vector<const std::string*>* m_log = nullptr;
    std::string m_login, m_netPrice, m_tiered, m_upsellPerTier, m_upsellTiered;
    // The last pair looked up and its price-list item, kept across runs as the component keeps it.
    std::string m_cachedList, m_cachedProduct;
    // Holds the result for the item being priced, and with it the cached one.
    ListItem m_found;
    // The applied tier's bounds, as the item's join fields hold them.
    std::string m_tierMin, m_tierMax;
    long long m_writesBefore = 0;
    int m_iterations = 0;
};

}  // namespace

// To be called before QuotePricePair, which puts the number in its description, and before the
// first Setup, which generates the quote.
void SetQuoteItems(int items) { g_items = items; }

// Harmless when no session was created, as deleting a null pointer does nothing. With the pointer
// reset, a later use would create a new session.
void EndQuoteSession() {
    delete g_session;
    g_session = nullptr;
}

// --- the engine ------------------------------------------------------------------------------------

QuotePriceEngine::QuotePriceEngine() = default;

// Defined here, where QuoteItems is a complete type, as deleting the object held by m_quote
// requires.
QuotePriceEngine::~QuotePriceEngine() = default;

// m_items is borrowed: m_quote holds the component and releases it.
std::string QuotePriceEngine::Setup() {
    m_quote = std::make_unique<QuoteItems>();
    if (std::string e = m_quote->Open(); !e.empty()) return e;
    m_items = m_quote->items;
    return {};
}

std::string QuotePriceEngine::Price(COVBusComp& items) { return RunPriceAll(items); }

std::string QuotePriceEngine::Run(int iterations, Stopwatch& watch) {
    m_iterations = iterations;
    // A connection apart from the engine's own, for emptying the prices and counting the writes.
    RawConnection raw(TheQuoteSession().file, kOwnerName);
    if (!raw.Error().empty()) return raw.Error();
    if (std::string e = CountWrites(raw.Db(), m_writesBefore); !e.empty()) return e;
    for (int i = 0; i < iterations; ++i) {
        if (std::string e = ResetPrices(raw.Db()); !e.empty()) return e;
        // The prices were emptied behind the engine's back, so the component has to read the rows
        // again; otherwise it would price from the values of the previous iteration.
        if (m_items->Execute(0, 0, 0) || m_items->Home()) return "the quote items: " + FirstMessage(*m_items);
        watch.Start();
        const std::string error = Price(*m_items);
        watch.Stop();
        if (!error.empty()) return error;
    }
    return {};
}

std::string QuotePriceEngine::Check(std::string& digest) {
    RawConnection raw(TheQuoteSession().file, kOwnerName);
    if (!raw.Error().empty()) return raw.Error();
    return CheckPrices(raw.Db(), m_writesBefore, m_iterations, digest);
}

// Callers may pass their own engine side; null means the standard one. Nothing is opened here, as
// the session is created in the first Setup.
Pair QuotePricePair(std::unique_ptr<Side> engine) {
    Pair pair;
    pair.name = "Price";
    pair.what = "UpdatePriceAll, " + std::to_string(g_items) + " quote items";
    pair.goal = {"<= 2.5x", 2.5, false};
    pair.repetitions = 7;
    // A first run of each side, untimed, warms the session's caches; then runs of about this long.
    pair.seconds = 0.5;
    pair.engine = engine ? std::move(engine) : std::make_unique<QuotePriceEngine>();
    pair.baseline = std::make_unique<QuotePriceBaseline>();
    return pair;
}

}  // namespace bench
