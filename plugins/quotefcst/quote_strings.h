// Text and message numbers of the quotes and forecasts library, and the names of the components,
// fields, lists of values and searches it reaches by name. The texts of the numbers are in
// resources/appbase/quotefcst.ENU.str unless the common table holds them.
#pragma once
#include <cstdint>

// Fields of a quote item named by their texts.
inline constexpr uint16_t OVSTR_QI_BASE_PRICE = 26511;
inline constexpr uint16_t OVSTR_QI_CONFIG_INFO = 26512;
inline constexpr uint16_t OVSTR_QI_ITEM_PRICE = 26515;
inline constexpr uint16_t OVSTR_QI_LINE_NUMBER = 26516;
inline constexpr uint16_t OVSTR_QI_EXTENDED_PRICE = 26517;
inline constexpr uint16_t OVSTR_QI_PRODUCT = 26520;
inline constexpr uint16_t OVSTR_QI_PRODUCT_ID = 26521;
inline constexpr uint16_t OVSTR_QI_QUANTITY = 26522;
inline constexpr uint16_t OVSTR_QI_PRODUCT_TYPE = 26523;
inline constexpr uint16_t OVSTR_QI_SOLUTION = 26524;
inline constexpr uint16_t OVSTR_QI_PRICE_LIST_ID = 26554;
// The price of a price-list item.
inline constexpr uint16_t OVSTR_QI_LIST_PRICE = 26518;
// The quote solution component and its name field.
inline constexpr uint16_t OVSTR_QI_SOLUTION_BC = 26528;
inline constexpr uint16_t OVSTR_QI_SOLUTION_NAME = 25935;
// The forecast reads: the two keys of the row filter, the dates, the quantity and its bounds.
inline constexpr uint16_t OVSTR_QI_FCST_KEY1 = 26545;
inline constexpr uint16_t OVSTR_QI_FCST_KEY2 = 26560;
inline constexpr uint16_t OVSTR_QI_FCST_END_DATE = 25875;
inline constexpr uint16_t OVSTR_QI_FCST_START_DATE = 26019;
inline constexpr uint16_t OVSTR_QI_FCST_QUANTITY = 25988;
inline constexpr uint16_t OVSTR_QI_FCST_MIN_QTY = 25933;
inline constexpr uint16_t OVSTR_QI_FCST_MAX_QTY = 25926;

// Messages: the upsell texts (%1 the quantity still needed, %2 the tier's discount percent) and
// the forecast check's findings.
inline constexpr uint16_t OVMSG_QI_UPSELL_PER_TIER = 26831;
inline constexpr uint16_t OVMSG_QI_UPSELL_TIERED = 26832;
inline constexpr uint16_t OVMSG_QI_FCST_UNDATED = 27274;
inline constexpr uint16_t OVMSG_QI_FCST_NOT_QUOTED = 27275;

// A quote solution: its model file, the attributes the configurator is given (with its name),
// the multi-value field of its items and its quote's id; the quote item component by name and
// an item's solution.
inline constexpr uint16_t OVSTR_QS_MODEL_FILE = 26529;
inline constexpr uint16_t OVSTR_QS_QUOTE_NUMBER = 26545;
inline constexpr uint16_t OVSTR_QS_QUOTE_NAME = 26546;
inline constexpr uint16_t OVSTR_QS_MODEL_PRODUCT = 26530;
inline constexpr uint16_t OVSTR_QS_ITEMS = 26539;
inline constexpr uint16_t OVSTR_QS_QUOTE_ID = 26543;
inline constexpr uint16_t OVSTR_QS_ITEM_BC = 26510;
inline constexpr uint16_t OVSTR_QS_ITEM_SOLUTION_ID = 26525;
// The solution has no model; one line rejected or not written (%1 line, %2 product, %3 error);
// a component (the item component, or the items of a multi-value field) not to be had.
inline constexpr uint16_t OVMSG_QS_NO_MODEL = 27277;
inline constexpr uint16_t OVMSG_QS_LINE = 27280;
inline constexpr uint16_t OVMSG_QS_NOT_MADE = 27138;
// A returned line names a product that is not there (%1 its name).
inline constexpr uint16_t OVMSG_QS_NO_PRODUCT = 27278;
// Line numbers in messages.
inline constexpr const char* kQSLineNumberFormat = "###,###,##0.##########";

// A quote: its number, revision, status, sales position, dates, price list, currency and
// opportunity; the multi-value fields of its items, its opportunity's products and its
// solutions; the field offering its price list's items and their key; an item's floor price.
inline constexpr uint16_t OVSTR_QT_NUMBER = 26545;
inline constexpr uint16_t OVSTR_QT_REVISION = 26560;
inline constexpr uint16_t OVSTR_QT_STATUS = 26531;
inline constexpr uint16_t OVSTR_QT_POSITION_ID = 26565;
inline constexpr uint16_t OVSTR_QT_START_DATE = 26019;
inline constexpr uint16_t OVSTR_QT_END_DATE = 25875;
inline constexpr uint16_t OVSTR_QT_PRICE_LIST = 26553;
inline constexpr uint16_t OVSTR_QT_CURRENCY = 25645;
inline constexpr uint16_t OVSTR_QT_OPPORTUNITY_ID = 25942;
inline constexpr uint16_t OVSTR_QT_ITEMS = 26540;
inline constexpr uint16_t OVSTR_QT_OPPTY_PRODUCTS = 26549;
inline constexpr uint16_t OVSTR_QT_SOLUTIONS = 26566;
inline constexpr uint16_t OVSTR_QT_OFFERED_ITEMS = 26539;
inline constexpr uint16_t OVSTR_QT_OFFERED_KEY = 26723;
inline constexpr uint16_t OVSTR_QT_FLOOR_PRICE = 26513;
// Progress of a check: the quote, a line (%1), a solution (%1).
inline constexpr uint16_t OVSTR_QT_PROGRESS = 26559;
inline constexpr uint16_t OVSTR_QT_PROGRESS_LINE = 26557;
inline constexpr uint16_t OVSTR_QT_PROGRESS_SOLUTION = 26558;
// The check's findings and its stop by the pause key.
inline constexpr uint16_t OVMSG_QT_STOPPED = 27247;
inline constexpr uint16_t OVMSG_QT_NO_END = 27292;
inline constexpr uint16_t OVMSG_QT_NO_PRICE_LIST = 27293;
inline constexpr uint16_t OVMSG_QT_NO_START = 27294;
inline constexpr uint16_t OVMSG_QT_LIST_UNKNOWN = 27281;    // %1 price list
inline constexpr uint16_t OVMSG_QT_LIST_EARLIER = 27282;    // %1 price list, %2 its end
inline constexpr uint16_t OVMSG_QT_LIST_LATER = 27283;      // %1 quote start, %2 price list, %3 its start
inline constexpr uint16_t OVMSG_QT_NOT_IN_LIST = 27284;     // %1 line, %2 product
inline constexpr uint16_t OVMSG_QT_ITEM_EARLIER = 27285;    // %1 line, %2 product, %3 end
inline constexpr uint16_t OVMSG_QT_PRICE_GONE = 27286;      // %1 line, %2 product, %3 price list
inline constexpr uint16_t OVMSG_QT_NO_PRICE_NOW = 27287;    // %1 line, %2 product, %3 price list
inline constexpr uint16_t OVMSG_QT_BELOW_FLOOR = 27288;     // %1 line, %2 product, %3 amount
inline constexpr uint16_t OVMSG_QT_REPRICED = 27289;        // %1 line, %2 old, %3 new
inline constexpr uint16_t OVMSG_QT_ITEM_LATER = 27290;      // %1 line, %2 product, %3 start

// Names the repository must define.
inline constexpr const char* kQIPriceListItemBC = "Price List Item";
inline constexpr const char* kQIVolDiscountItemBC = "Volume Discount Item";
inline constexpr const char* kQIInternalProduct = "Internal Product";
inline constexpr const char* kQIQuoteBO = "Quote";
inline constexpr const char* kQIQuoteBC = "Quote";
inline constexpr const char* kQIOrderableSearch = "Internal Orderable Service";
inline constexpr const char* kQICurrentQuoteSearch = "Current Quote";
inline constexpr const char* kQINetPriceCode = "NET_PRICE";
inline constexpr const char* kQIPricingMethodType = "SRVC_PRICING_METHOD";
inline constexpr const char* kQITieredCode = "TIERED";
inline constexpr const char* kQIDiscountMethodType = "VOL_DISCNT_METHOD";
