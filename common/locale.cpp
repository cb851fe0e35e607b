#include "common/locale.h"

#include "common/date_value.h"
#include "common/local_strings.h"
#include "platform/core/text.h"

COVLocale* g_pLocale = nullptr;

COVLocale::COVLocale() = default;
COVLocale::~COVLocale() = default;

namespace {

constexpr const uint16_t* kAbbrDayIds = kOVAbbrDayNameIds;
constexpr const uint16_t* kDayIds = kOVDayNameIds;
constexpr const uint16_t* kAbbrMonthIds = kOVAbbrMonthNameIds;
constexpr const uint16_t* kMonthIds = kOVMonthNameIds;
constexpr uint16_t kPhoneIntlPrefixText = 26261;
constexpr uint16_t kPhoneExtensionText = 26262;

std::string LocalText(uint16_t id) {
    return g_pLocalStringManager ? g_pLocalStringManager->GetLocalString(id) : std::string();
}

// Stands in while no regional settings are published (tools, start-up): the settings' defaults,
// no currencies and no phone formats, so values never reach through a null locale.
class COVNeutralLocale : public COVLocale {
public:
    COVNeutralLocale() {
        m_strDateSeparator = "/";
        m_strTimeSeparator = ":";
        m_strDecimalSeparator = ".";
        m_strThousandSeparator = ",";
        m_strAMDesignator = "AM";
        m_strPMDesignator = "PM";
        m_nCountryCode = 1;
        m_nDefaultDecimals = 5;
        m_astrDefaultFormats.assign(OVFMT_KINDS, std::string());
        m_astrDefaultFormats[OVFMT_NUMBER] = "###,###,###,###,##0.#####";
        m_astrDefaultFormats[OVFMT_INTEGER] = "###,###,###,###,##0";
        m_astrDefaultFormats[OVFMT_DATE] = "MM/DD/YY";
        m_astrDefaultFormats[OVFMT_TIME] = "h:mm:ss p";
        m_astrDefaultFormats[OVFMT_TIME_NOSEC] = "h:mm p";
        m_astrDefaultFormats[OVFMT_DATETIME] = "MM/DD/YY h:mm:ss p";
        m_astrDefaultFormats[OVFMT_CURRENCY] = "($###,###,###,###,##0.)";
        m_astrDefaultFormats[OVFMT_THOUSAND_SEP] = ",";
        m_astrDefaultFormats[OVFMT_DECIMAL_SEP] = ".";
        m_astrDefaultFormats[OVFMT_DATE_SEP] = "/";
        m_astrDefaultFormats[OVFMT_TIME_SEP] = ":";
        m_astrDefaultFormats[OVFMT_AM] = "AM";
        m_astrDefaultFormats[OVFMT_PM] = "PM";
        m_astrDefaultFormats[OVFMT_COUNTRY] = "+1";
    }

    COVCurrencyInfo* GetCurrencyInfo(const char*) override { return nullptr; }
    std::string GetDayName(int weekday, int abbreviated) override {
        if (weekday < 0 || weekday > 6) return {};
        return LocalText(abbreviated ? kAbbrDayIds[weekday] : kDayIds[weekday]);
    }
    const char* GetDateSeparator() override { return m_strDateSeparator.c_str(); }
    COVString* GetDecimalSeparator() override { return &m_strDecimalSeparator; }
    int GetDefaultDecimals() override { return m_nDefaultDecimals; }
    COVString* GetThousandSeparator() override { return &m_strThousandSeparator; }
    COVString* GetAMDesignator() override { return &m_strAMDesignator; }
    COVString* GetPMDesignator() override { return &m_strPMDesignator; }
    const char* GetTimeSeparator() override { return m_strTimeSeparator.c_str(); }
    double GetExchangeRate(const char*, const char*, const COVDate&) override { return 1.0; }
    void GetFunctionalCurrency(std::string& code) override { code.clear(); }
    std::string GetMonthName(int month, int abbreviated) override {
        if (month < 1 || month > 12) return {};
        return LocalText(abbreviated ? kAbbrMonthIds[month - 1] : kMonthIds[month - 1]);
    }
    int GetCountryCode() override { return m_nCountryCode; }
    std::string GetPhoneFormat(const std::string& phone, std::string& countryCode,
                               std::string& format) override {
        countryCode.clear();
        format.clear();
        return phone;
    }
    std::string& GetDefaultFormat(uint16_t kind) override {
        static thread_local std::string scratch;
        if (kind == OVFMT_PHONE_INTL || kind == OVFMT_PHONE_EXTENSION) {
            scratch = LocalText(kind == OVFMT_PHONE_INTL ? kPhoneIntlPrefixText : kPhoneExtensionText);
            return scratch;
        }
        if (kind >= OVFMT_KINDS) {
            scratch.clear();
            return scratch;
        }
        return m_astrDefaultFormats[kind];
    }
    void Reload() override {}
};

}  // namespace

COVLocale* COVDatum::GetLocale() {
    if (g_pLocale) return g_pLocale;
    static COVNeutralLocale neutral;
    return &neutral;
}
