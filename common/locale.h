// The locale interface through which the value types format and parse numbers, currencies,
// dates, times and phone numbers by the user's regional settings. The data manager implements it
// and publishes the one instance as g_pLocale; the members are filled by the implementation.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "common/object_base.h"
#include "common/string_value.h"

class COVDate;

// One cached exchange rate, valid from startDay to endDay (day numbers of COVDate).
struct COVExchangeRateEntry {
    int32_t startDay = 0;
    int32_t endDay = 0;
    double rate = 1.0;
};

// A known currency, made and filled by the locale implementation.
struct COVCurrencyInfo {
    std::string m_strSymbol;
    int32_t m_nStdScale = 0;       // decimals shown
    int32_t m_nExtScale = 0;       // decimals kept
    double m_dMinAcctUnit = 0.01;  // smallest unit
    int m_bEuro = 0;               // a national currency of the euro area
    // Target currency code to the cached rates, in the implementation's order.
    std::map<std::string, std::list<COVExchangeRateEntry>> m_mapRates;
};

// Kinds of GetDefaultFormat.
inline constexpr uint16_t OVFMT_NUMBER = 0;
inline constexpr uint16_t OVFMT_INTEGER = 1;
inline constexpr uint16_t OVFMT_DATETIME = 2;
inline constexpr uint16_t OVFMT_DATE = 3;
inline constexpr uint16_t OVFMT_TIME = 4;
inline constexpr uint16_t OVFMT_TIME_NOSEC = 5;
inline constexpr uint16_t OVFMT_CURRENCY = 6;
inline constexpr uint16_t OVFMT_PHONE = 7;
inline constexpr uint16_t OVFMT_PHONE_INTL = 8;       // international prefix template, "+" = code
inline constexpr uint16_t OVFMT_PHONE_EXTENSION = 9;  // extension marker
inline constexpr uint16_t OVFMT_DECIMALS = 10;
inline constexpr uint16_t OVFMT_THOUSAND_SEP = 11;
inline constexpr uint16_t OVFMT_DECIMAL_SEP = 12;
inline constexpr uint16_t OVFMT_LOCAL_CURRENCY = 13;
inline constexpr uint16_t OVFMT_DATE_SEP = 14;
inline constexpr uint16_t OVFMT_TIME_SEP = 15;
inline constexpr uint16_t OVFMT_AM = 16;
inline constexpr uint16_t OVFMT_PM = 17;
inline constexpr uint16_t OVFMT_COUNTRY = 18;         // "+" and the default calling code
inline constexpr uint16_t OVFMT_KINDS = 19;

// Text numbers of the localized day names (Sunday first) and month names (January first).
inline constexpr uint16_t kOVAbbrDayNameIds[7] = {25672, 25670, 25674, 25675, 25673, 25669, 25671};
inline constexpr uint16_t kOVDayNameIds[7] = {25653, 25651, 25655, 25656, 25654, 25650, 25652};
inline constexpr uint16_t kOVAbbrMonthNameIds[12] = {25676, 25680, 25681, 25682, 25683, 25684,
                                                     25685, 25686, 25687, 25677, 25678, 25679};
inline constexpr uint16_t kOVMonthNameIds[12] = {25657, 25661, 25662, 25663, 25664, 25665,
                                                 25666, 25667, 25668, 25658, 25659, 25660};

class COVLocale : public COVObjectBase {
public:
    COVLocale();
    ~COVLocale() override;

    // Null for an unknown code.
    virtual COVCurrencyInfo* GetCurrencyInfo(const char* code) = 0;
    // weekday 0 = Sunday to 6; abbreviated non-zero gives the short form.
    virtual std::string GetDayName(int weekday, int abbreviated) = 0;
    virtual const char* GetDateSeparator() = 0;
    virtual COVString* GetDecimalSeparator() = 0;
    virtual int GetDefaultDecimals() = 0;
    virtual COVString* GetThousandSeparator() = 0;
    virtual COVString* GetAMDesignator() = 0;
    virtual COVString* GetPMDesignator() = 0;
    virtual const char* GetTimeSeparator() = 0;
    // The factor turning an amount in from into to on date; 1 when either code is empty or both
    // are equal without regard to case.
    virtual double GetExchangeRate(const char* from, const char* to, const COVDate& date) = 0;
    // The session's functional currency, empty when there is none.
    virtual void GetFunctionalCurrency(std::string& code) = 0;
    // month 1 = January to 12.
    virtual std::string GetMonthName(int month, int abbreviated) = 0;
    virtual int GetCountryCode() = 0;
    // phone without its country prefix; countryCode ("+" and digits) and format (the country's
    // standard mask) are empty when no format applies.
    virtual std::string GetPhoneFormat(const std::string& phone, std::string& countryCode,
                                       std::string& format) = 0;
    // The default format of kind (OVFMT_...), computed on first use.
    virtual std::string& GetDefaultFormat(uint16_t kind) = 0;
    // Drops cached currencies, rates and phone formats so they are read again.
    virtual void Reload() = 0;

protected:
    std::map<std::string, std::unique_ptr<COVCurrencyInfo>> m_mapCurrencies;
    std::string m_strLocalCurrency;
    std::string m_strDateSeparator;
    COVString m_strDecimalSeparator;
    COVString m_strThousandSeparator;
    COVString m_strAMDesignator;
    COVString m_strPMDesignator;
    std::string m_strTimeSeparator;
    int32_t m_nCountryCode = 0;
    int32_t m_nPhonePrefixBound = 0;  // longest phone-format key plus 1; 0 while not loaded
    std::map<std::string, std::string> m_mapPhoneFormats;  // "+" and calling code to mask
    CStringArray m_astrDefaultFormats;                     // by kind
    int32_t m_nDefaultDecimals = 0;
    CStringArray m_astrAbbrDayNames;    // 7, Sunday first
    CStringArray m_astrAbbrMonthNames;  // 12, January first
    CStringArray m_astrDayNames;
    CStringArray m_astrMonthNames;
};

// The process-wide locale; null until the data manager publishes its regional settings.
extern COVLocale* g_pLocale;
