// COVDataMgrLocale, the data manager's regional settings and the process's one locale (published
// as g_pLocale by the process state): separators, designators, the country and the default
// display formats from the user's [Intl] settings (ov::Intl, or the session's remote profile
// settings "Intl <key>" when the calling thread's session has them), day and month names from
// the language texts, and currencies, exchange rates and phone formats from business components
// of the calling thread's session, read on first use and kept until Reload.
//
// In multi-thread mode every access to the cached currencies, rates and phone formats takes the
// locale's lock. Each default format is computed once (under the format lock) and only read
// after, the entries that stay empty too, so that a reference handed out never changes.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "common/locale.h"
#include "platform/core/lock.h"

class COVPropertySet;

class COVDataMgrLocale : public COVLocale {
public:
    COVDataMgrLocale();
    ~COVDataMgrLocale() override;

    int GetMTErrorObj(COVObjectBase*& target) override;

    COVCurrencyInfo* GetCurrencyInfo(const char* code) override;
    std::string GetDayName(int weekday, int abbreviated) override;
    const char* GetDateSeparator() override { return m_strDateSeparator.c_str(); }
    COVString* GetDecimalSeparator() override { return &m_strDecimalSeparator; }
    int GetDefaultDecimals() override { return m_nDefaultDecimals; }
    COVString* GetThousandSeparator() override { return &m_strThousandSeparator; }
    COVString* GetAMDesignator() override { return &m_strAMDesignator; }
    COVString* GetPMDesignator() override { return &m_strPMDesignator; }
    const char* GetTimeSeparator() override { return m_strTimeSeparator.c_str(); }
    double GetExchangeRate(const char* from, const char* to, const COVDate& date) override;
    void GetFunctionalCurrency(std::string& code) override;
    std::string GetMonthName(int month, int abbreviated) override;
    int GetCountryCode() override { return m_nCountryCode; }
    std::string GetPhoneFormat(const std::string& phone, std::string& countryCode, std::string& format) override;
    std::string& GetDefaultFormat(uint16_t kind) override;
    void Reload() override;

    // The currencies as a property set: "currency" the local currency, one subset per currency.
    void GetCurrencyData(COVPropertySet& set);
    // "date1" the date's canonical text, "rate" the rate from from to to on date.
    void GetExchangeRateData(const char* from, const char* to, const COVDate& date, COVPropertySet& set);
    // Every phone format under its key ("+" and the country code).
    void GetPhoneFormats(COVPropertySet& set);

    // A regional setting: the calling thread's session's remote profile property "Intl <key>",
    // else ov::Intl, else def.
    static std::string ReadText(const char* key, const char* def);
    static int ReadInt(const char* key, int def);

private:
    void LoadCurrencies();
    void LoadPhoneFormats();
    void LoadNames(int months);
    std::string ComputeFormat(uint16_t kind);
    // The rate from the exchange-rate business component, or 1 with nothing cached on failure.
    double QueryRate(COVCurrencyInfo& info, const std::string& to, const COVDate& date, int insertAt);

    std::atomic<int> m_bCurrenciesLoaded{0};
    std::atomic<int> m_bPhoneFormatsLoaded{0};
    ov::CriticalSection m_lock;
    std::atomic<int> m_bDayNamesLoaded{0};
    std::atomic<int> m_bMonthNamesLoaded{0};
    ov::CriticalSection m_formatLock;
    // Per kind: its entry is final and is only read from then on.
    std::array<std::atomic<bool>, OVFMT_KINDS> m_abFormatDone{};
};
