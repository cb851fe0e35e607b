// The product forecast's reads of quoted products: over the rows of the current query, read
// through the SQL object so that the component's current record and its observers stay as they
// are. Of consecutive rows that share the first key only those with the second key of the first
// of them count (so of the revisions of one quote only the first listed).
#include "plugins/quotefcst/bc_quote_item.h"

#include "common/date_value.h"
#include "common/number_value.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/om_messages.h"
#include "plugins/quotefcst/quote_strings.h"

namespace {

// The day of a date text; false for an empty or unreadable one.
bool DayOf(const std::string& text, int32_t& day) {
    if (text.empty()) return false;
    COVDate date;
    if (date.SetAsString(text.c_str()) || date.IsNull()) return false;
    day = date.GetDayNumber();
    return true;
}

}  // namespace

// Calls visit with the SQL object standing on a row that counts; visitors read from it and must
// not move it. A visitor returns 0 to go on, sets stop to end the walk early, or returns an error
// status that ends it too.
template <class Visit>
uint16_t COVBCQuoteItem::WalkForecastRows(Visit visit) {
    if (!IsExecuted())
        if (uint16_t status = Execute(0, 0, 1)) return status;
    const std::string key1Field = GetLocalString(OVSTR_QI_FCST_KEY1);
    const std::string key2Field = GetLocalString(OVSTR_QI_FCST_KEY2);
    std::string key1, key2;
    // A failing move is the SQL object's; a failing read is on the stack already.
    uint16_t moved = m_pSqlObj->Home(nullptr);
    uint16_t status = 0;
    while (!moved && !status) {
        std::string rowKey1, rowKey2;
        status = SqlValue(key1Field, rowKey1);
        if (!status) status = SqlValue(key2Field, rowKey2);
        if (status) break;
        // key1 and key2 hold the first row of the current group, and skipped rows do not change
        // them. With rows (A,1), (A,1), (A,2), (B,5) the first two are visited, the third is
        // skipped because 2 differs from 1, and B starts a new group.
        if (rowKey1 != key1 || rowKey2 == key2) {
            key1 = rowKey1;
            key2 = rowKey2;
            bool stop = false;
            status = visit(stop);
            if (status || stop) break;
        }
        moved = m_pSqlObj->NextRecord(nullptr);
    }
    // Running out of rows is the normal end, and an empty query is a success without visits.
    if (moved == OVMSG_NO_ROWS || moved == OVMSG_NO_NEXT_ROW) moved = 0;
    // The walk has moved the SQL object off the active row, so it is put back here, after errors
    // as well. That is why the loop leaves by break and not by return. The status of this move is
    // dropped.
    if (HasRecord()) {
        LockErrorMsg();
        SqlPositionOnRec(m_arrRowCache[static_cast<size_t>(m_nActiveRow)]);
        UnLockErrorMsg();
    }
    if (status) return status;
    return moved ? SetStatus(moved, m_pSqlObj) : 0;
}

uint16_t COVBCQuoteItem::CheckForecast(const std::string& productId) {
    const std::string productField = GetLocalString(OVSTR_QI_PRODUCT_ID);
    const std::string endField = GetLocalString(OVSTR_QI_FCST_END_DATE);
    bool found = false, dated = false;
    const uint16_t status = WalkForecastRows([&](bool& stop) -> uint16_t {
        std::string product, end;
        if (uint16_t read = SqlValue(productField, product)) return read;
        if (product != productId) return 0;
        found = true;
        if (uint16_t read = SqlValue(endField, end)) return read;
        stop = dated = !end.empty();
        return 0;
    });
    if (status) return status;
    if (dated) return SetStatus(0, nullptr);
    return Fail(found ? OVMSG_QI_FCST_UNDATED : OVMSG_QI_FCST_NOT_QUOTED);
}

// Adds up the positive quantities of the product's rows that end within the period and divides the
// summed amounts by them. Rows of 2 and 3 give a quantity of 5. Without such rows the price comes
// from the item prices.
uint16_t COVBCQuoteItem::CalculateForecast(const std::string& start, const std::string& end,
                                           const std::string& productId, double& quantity, COVCurrency& price) {
    COVCurrency positive(price), plain(price);
    quantity = 0;
    price = 0.0;
    long counted = 0;
    int32_t first = 0, last = 0;
    const bool period = DayOf(start, first) && DayOf(end, last);
    const std::string productField = GetLocalString(OVSTR_QI_PRODUCT_ID);
    const std::string endField = GetLocalString(OVSTR_QI_FCST_END_DATE);
    const uint16_t status = WalkForecastRows([&](bool&) -> uint16_t {
        std::string product, rowEnd, rowQuantity;
        if (uint16_t read = SqlValue(productField, product)) return read;
        if (product != productId) return 0;
        if (uint16_t read = SqlValue(endField, rowEnd)) return read;
        int32_t day = 0;
        // Both ends of the period count. If start or end could not be read as a date, period is
        // false and no row is taken, which leaves quantity and price at 0.
        if (!period || !DayOf(rowEnd, day) || day < first || day > last) return 0;
        if (uint16_t read = SqlValue(OVSTR_QI_FCST_QUANTITY, rowQuantity)) return read;
        const double v = OVReadDouble(rowQuantity.c_str());
        COVCurrency amount;
        if (v > 0) {
            if (uint16_t read = SqlCurrency(GetLocalString(OVSTR_QI_EXTENDED_PRICE), amount)) return read;
            quantity += v;
            positive += amount;
        } else if (quantity == 0) {
            // Reached only while no positive quantity has been seen. Amounts gathered here before
            // the first such row are dropped at the end, because a nonzero quantity decides the
            // price alone.
            if (uint16_t read = SqlCurrency(GetLocalString(OVSTR_QI_ITEM_PRICE), amount)) return read;
            ++counted;
            plain += amount;
        }
        return 0;
    });
    if (status) return status;
    if (quantity != 0)
        price = positive / quantity;
    else if (counted != 0)
        price = plain / static_cast<double>(counted);
    return SetStatus(0, nullptr);
}

// Finds the item price of the first row, in query order, whose product, dates and quantity range
// all fit. No match, like an unreadable start or end, is a success with price 0.
uint16_t COVBCQuoteItem::CalculateForecastPrice(const std::string& start, const std::string& end,
                                                const std::string& productId, double quantity, COVCurrency& price) {
    price = 0.0;
    int32_t first = 0, last = 0;
    if (!DayOf(start, first) || !DayOf(end, last)) return SetStatus(0, nullptr);
    const std::string productField = GetLocalString(OVSTR_QI_PRODUCT_ID);
    const uint16_t status = WalkForecastRows([&](bool& stop) -> uint16_t {
        std::string product, rowStart, rowEnd, min, max;
        if (uint16_t read = SqlValue(productField, product)) return read;
        if (product != productId) return 0;
        if (uint16_t read = SqlValue(OVSTR_QI_FCST_END_DATE, rowEnd)) return read;
        if (uint16_t read = SqlValue(OVSTR_QI_FCST_START_DATE, rowStart)) return read;
        int32_t from = 0, to = 0;
        if (!DayOf(rowEnd, to)) return 0;
        // A row without a start date covers just the day it ends.
        if (!DayOf(rowStart.empty() ? rowEnd : rowStart, from)) return 0;
        // An overlap is enough: for a period of days 100 to 130, a row of 90 to 100 fits and one
        // of 131 to 140 does not.
        if (to < first || from > last) return 0;
        if (uint16_t read = SqlValue(OVSTR_QI_FCST_MIN_QTY, min)) return read;
        if (uint16_t read = SqlValue(OVSTR_QI_FCST_MAX_QTY, max)) return read;
        // An empty limit is open and both limits are inclusive: with 10 and 20, a quantity of 20
        // fits and 21 does not.
        if (!min.empty() && OVReadDouble(min.c_str()) > quantity) return 0;
        if (!max.empty() && OVReadDouble(max.c_str()) < quantity) return 0;
        COVCurrency found;
        if (uint16_t read = SqlCurrency(GetLocalString(OVSTR_QI_ITEM_PRICE), found)) return read;
        price = found;
        stop = true;
        return 0;
    });
    return status ? status : SetStatus(0, nullptr);
}
