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
