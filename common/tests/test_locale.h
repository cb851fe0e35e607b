// A small locale for the value tests: US separators and formats, English names, a few
// currencies with fixed test exchange rates and three phone formats. Tests change its members
// through the setters, and ValuesTest installs a fresh one as g_pLocale for every test.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/commonlib.h"
#include "common/date_value.h"
#include "common/locale.h"
#include "common/tests/test_messages.h"
#include "platform/core/text.h"

class COVTestLocale : public COVLocale {
public:
    COVTestLocale() {
        SetSeparators(".", ",");
        m_strDateSeparator = "/";
        m_strTimeSeparator = ":";
        m_strAMDesignator = "AM";
        m_strPMDesignator = "PM";
        m_nCountryCode = 1;
        m_nDefaultDecimals = 2;
        m_astrDefaultFormats.assign(OVFMT_KINDS, std::string());
        SetFormat(OVFMT_NUMBER, "###,###,###,###,##0.##");
        SetFormat(OVFMT_INTEGER, "###,###,###,###,##0");
        SetFormat(OVFMT_DATE, "MM/DD/YYYY");
        SetFormat(OVFMT_TIME, "h:mm:ss p");
        SetFormat(OVFMT_TIME_NOSEC, "h:mm p");
        SetFormat(OVFMT_DATETIME, "MM/DD/YYYY h:mm:ss p");
        SetFormat(OVFMT_CURRENCY, "($###,###,###,###,##0.)");
        SetFormat(OVFMT_PHONE_INTL, "+ ");
        SetFormat(OVFMT_PHONE_EXTENSION, " x");
        SetFormat(OVFMT_AM, "AM");
        SetFormat(OVFMT_PM, "PM");
        SetFormat(OVFMT_TIME_SEP, ":");
        SetFormat(OVFMT_COUNTRY, "+1");
        m_astrDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        m_astrAbbrDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        m_astrMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
        m_astrAbbrMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        AddCurrency("USD", "$", 2, 2, 0.01, 0);
        AddCurrency("GBP", "L", 2, 2, 0.01, 0);
        AddCurrency("EUR", "E", 2, 2, 0.01, 0);
        AddCurrency("DEM", "DM", 2, 4, 0.01, 1);
        AddCurrency("FRF", "F", 2, 4, 0.05, 1);
        SetRate("USD", "GBP", 0.5);
        SetRate("GBP", "USD", 2.0);
        SetRate("EUR", "DEM", 2.0);
        SetRate("EUR", "FRF", 6.0);
        SetRate("USD", "EUR", 0.8);
        SetRate("EUR", "USD", 1.25);
        SetPhoneFormat("+1", "(000) 000-0000");
        SetPhoneFormat("+44", "00 0000 0000");
    }

    void SetSeparators(const char* decimal, const char* thousand) {
        m_strDecimalSeparator = decimal;
        m_strThousandSeparator = thousand;
    }
    void SetFormat(uint16_t kind, const char* format) { m_astrDefaultFormats[kind] = format; }
    void SetDefaultDecimals(int decimals) { m_nDefaultDecimals = decimals; }
    void AddCurrency(const char* code, const char* symbol, int stdScale, int extScale, double unit, int euro) {
        auto info = std::make_unique<COVCurrencyInfo>();
        info->m_strSymbol = symbol;
        info->m_nStdScale = stdScale;
        info->m_nExtScale = extScale;
        info->m_dMinAcctUnit = unit;
        info->m_bEuro = euro;
        m_mapCurrencies[code] = std::move(info);
    }
    // The rate from from to to for dates from firstDay on (a day number; 0 for always).
    void SetRate(const char* from, const char* to, double rate, int32_t firstDay = 0) {
        m_rates[{from, to}].emplace_back(firstDay, rate);
    }
    void SetFunctionalCurrency(const char* code) { m_functionalCurrency = code; }
    void SetPhoneFormat(const std::string& key, const char* mask) {
        m_mapPhoneFormats[key] = mask;
        m_nPhonePrefixBound = std::max<int32_t>(m_nPhonePrefixBound, static_cast<int32_t>(key.size()) + 1);
    }

    COVCurrencyInfo* GetCurrencyInfo(const char* code) override {
        auto found = m_mapCurrencies.find(code ? code : "");
        return found == m_mapCurrencies.end() ? nullptr : found->second.get();
    }
    std::string GetDayName(int weekday, int abbreviated) override {
        return (abbreviated ? m_astrAbbrDayNames : m_astrDayNames).at(static_cast<size_t>(weekday));
    }
    const char* GetDateSeparator() override { return m_strDateSeparator.c_str(); }
    COVString* GetDecimalSeparator() override { return &m_strDecimalSeparator; }
    int GetDefaultDecimals() override { return m_nDefaultDecimals; }
    COVString* GetThousandSeparator() override { return &m_strThousandSeparator; }
    COVString* GetAMDesignator() override { return &m_strAMDesignator; }
    COVString* GetPMDesignator() override { return &m_strPMDesignator; }
    const char* GetTimeSeparator() override { return m_strTimeSeparator.c_str(); }
    double GetExchangeRate(const char* from, const char* to, const COVDate& date) override {
        if (!from || !*from || !to || !*to || ov::EqualsNoCase(from, to)) return 1;
        auto found = m_rates.find({from, to});
        if (found == m_rates.end()) return 1;
        COVDate when(date);
        if (when.IsNull()) when.SetToToday();
        double rate = 1;
        int32_t best = INT32_MIN;
        for (const auto& [firstDay, value] : found->second) {
            if (firstDay <= static_cast<int32_t>(when) && firstDay >= best) {
                best = firstDay;
                rate = value;
            }
        }
        return rate;
    }
    void GetFunctionalCurrency(std::string& code) override { code = m_functionalCurrency; }
    std::string GetMonthName(int month, int abbreviated) override {
        return (abbreviated ? m_astrAbbrMonthNames : m_astrMonthNames).at(static_cast<size_t>(month - 1));
    }
    int GetCountryCode() override { return m_nCountryCode; }
    // Shortest known "+code" prefix for international numbers; the default country otherwise.
    std::string GetPhoneFormat(const std::string& phone, std::string& countryCode, std::string& format) override {
        countryCode.clear();
        format.clear();
        if (phone.empty()) return {};
        if (phone[0] == '+') {
            size_t longest = std::min(phone.size(), static_cast<size_t>(m_nPhonePrefixBound));
            for (size_t length = 2; length <= longest; ++length) {
                auto found = m_mapPhoneFormats.find(phone.substr(0, length));
                if (found != m_mapPhoneFormats.end()) {
                    countryCode = found->first;
                    format = found->second;
                    return phone.substr(length);
                }
            }
            return phone;
        }
        auto found = m_mapPhoneFormats.find(GetDefaultFormat(OVFMT_COUNTRY));
        if (found != m_mapPhoneFormats.end()) {
            countryCode = found->first;
            format = found->second;
        }
        return phone;
    }
    std::string& GetDefaultFormat(uint16_t kind) override { return m_astrDefaultFormats.at(kind); }
    void Reload() override {}

private:
    std::map<std::pair<std::string, std::string>, std::vector<std::pair<int32_t, double>>> m_rates;
    std::string m_functionalCurrency;
};

// Starts the common library for the message texts and gives every test a fresh test locale.
class ValuesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError(); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }
    void SetUp() override { g_pLocale = &locale; }
    void TearDown() override { g_pLocale = nullptr; }

    COVTestLocale locale;
};

