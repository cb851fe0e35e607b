/*
 * Supplies regional formats, day and month names, currencies, exchange rates and phone formats,
 * each read when first needed and then kept. Regional settings come from the remote profile of the
 * thread's model when it has them, otherwise from the platform; currencies, rates and phone
 * formats are read from business components through OVReadBusCompRows. m_formatLock covers the
 * formats and names, m_lock the currency, rate and phone tables. Composite formats are built by
 * asking GetDefaultFormat for their parts, and Reload empties the tables so that the next use
 * reads them again.
 */
#include "datamgr/model/datamgr_locale.h"

#include <cstdlib>

#include "common/date_value.h"
#include "common/local_strings.h"
#include "common/number_value.h"
#include "common/property_set.h"
#include "common/string_utils.h"
#include "datamgr/model/bc_reader.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/mt_lock.h"
#include "datamgr/sql/sql_obj.h"
#include "platform/core/intl.h"
#include "platform/core/text.h"

namespace {

constexpr uint16_t kCurrencyBC = 25643;
constexpr uint16_t kCurrencyCode = 25645;
constexpr uint16_t kCurrencyExtScale = 25646;
constexpr uint16_t kCurrencyMinUnit = 25647;
constexpr uint16_t kCurrencyStdScale = 25648;
constexpr uint16_t kCurrencySymbol = 25649;
constexpr uint16_t kRateBC = 25772;
constexpr uint16_t kRateDate = 25773;
constexpr uint16_t kRateFrom = 25774;
constexpr uint16_t kRateValue = 25775;
constexpr uint16_t kRateTo = 25776;
constexpr uint16_t kRateType = 25777;
constexpr uint16_t kRateTypeDaily = 25778;
constexpr uint16_t kPhoneIntlPrefixText = 26261;
constexpr uint16_t kPhoneExtensionText = 26262;
// Key of the placeholder entry that stands in the currency or phone table when a load found no
// rows. GetCurrencyInfo and GetCurrencyData treat it as absent.
constexpr const char* kNoMatch = "No Match";
constexpr size_t kTextChars = 49;

std::string Text(uint16_t id) {
    return g_pLocalStringManager ? g_pLocalStringManager->GetLocalString(id) : std::string();
}

COVModelPhysDef* ThreadModel() { return COVModelPhysDef::GetThreadModel(); }

}  // namespace

COVDataMgrLocale::COVDataMgrLocale() {
    // Sized for every kind at once, because GetDefaultFormat hands out references into the vector
    // and growing it later would break them.
    m_astrDefaultFormats.assign(OVFMT_KINDS, std::string());
    // These kinds are computed now for their side effects too: ComputeFormat also stores the
    // separators, the AM and PM texts, the decimals and the country code in members of their own.
    for (uint16_t kind : {OVFMT_DECIMAL_SEP, OVFMT_DECIMALS, OVFMT_THOUSAND_SEP, OVFMT_DATE_SEP, OVFMT_TIME_SEP,
                          OVFMT_AM, OVFMT_PM, OVFMT_COUNTRY})
        GetDefaultFormat(kind);
}

COVDataMgrLocale::~COVDataMgrLocale() = default;

int COVDataMgrLocale::GetMTErrorObj(COVObjectBase*& target) {
    COVModelPhysDef* model = OVIsMultiThreaded() ? ThreadModel() : nullptr;
    if (!model) return 0;
    target = model->GetLocaleErrorObj();
    return 1;
}

// --- Regional settings -----------------------------------------------------------------------------

std::string COVDataMgrLocale::ReadText(const char* key, const char* def) {
    std::string value;
    COVModelPhysDef* model = ThreadModel();
    const COVPropertySet* remote = model ? model->GetRemoteProfileInfo() : nullptr;
    // The remote profile uses prefixed names, so "sDate" is looked up as "Intl sDate". A property
    // that is found wins even if its text is empty; the platform is asked only when there is none.
    if (remote && remote->GetProperty((std::string("Intl ") + key).c_str(), value)) {
        if (value.size() > kTextChars) value.resize(kTextChars);
        return value;
    }
    value = ov::Intl::GetText(key, def);
    if (value.size() > kTextChars) value.resize(kTextChars);
    return value;
}

int COVDataMgrLocale::ReadInt(const char* key, int def) {
    COVModelPhysDef* model = ThreadModel();
    const COVPropertySet* remote = model ? model->GetRemoteProfileInfo() : nullptr;
    std::string value;
    // def applies only when the setting is absent: remote text without leading digits reads as 0.
    if (remote && remote->GetProperty((std::string("Intl ") + key).c_str(), value)) return std::atoi(value.c_str());
    return ov::Intl::GetInt(key, def);
}

std::string& COVDataMgrLocale::GetDefaultFormat(uint16_t kind) {
    // What a kind without an entry of its own hands out.
    static thread_local std::string none;
    // A reference to none holds its text only until this thread's next call that falls back to it,
    // so the text has to be copied if it is to last.
    if (kind >= OVFMT_KINDS) {
        none.clear();
        return none;
    }
    std::string& entry = m_astrDefaultFormats[kind];
    // The acquire load pairs with the release store below: a thread that sees the flag also sees
    // the finished text and needs no lock. Once the flag is set the entry is not written again
    // here.
    if (m_abFormatDone[kind].load(std::memory_order_acquire)) return entry;
    // The lock must allow the same thread to enter twice, since ComputeFormat calls back into
    // GetDefaultFormat: the date-time format, for example, asks for the date and the time while
    // this lock is held. The flag is tested again because another thread may have filled the entry
    // during the wait.
    COVMTLock lock(m_formatLock);
    if (m_abFormatDone[kind].load(std::memory_order_relaxed)) return entry;
    std::string value = ComputeFormat(kind);
    // The user's country's phone format and the local currency come from what a session reads:
    // until they are found each call looks again, and gets a copy of its own.
    if (value.empty() && (kind == OVFMT_PHONE || kind == OVFMT_LOCAL_CURRENCY)) {
        none.clear();
        return none;
    }
    entry = std::move(value);
    m_abFormatDone[kind].store(true, std::memory_order_release);
    return entry;
}

std::string COVDataMgrLocale::ComputeFormat(uint16_t kind) {
    switch (kind) {
        case OVFMT_NUMBER: {
            std::string format = "###,###,###,###,##";
            // With iLzero at 1 and five decimals the result is "###,###,###,###,##0.#####"; with
            // iLzero at 0 the digit before the point becomes "#".
            format += ReadInt("iLzero", 1) ? "0." : "#.";
            // Called for its side effect: it makes sure that m_nDefaultDecimals has been read.
            GetDefaultFormat(OVFMT_DECIMALS);
            format.append(static_cast<size_t>(m_nDefaultDecimals > 0 ? m_nDefaultDecimals : 0), '#');
            return format;
        }
        case OVFMT_INTEGER: return "###,###,###,###,##0";
        case OVFMT_DATETIME: return GetDefaultFormat(OVFMT_DATE) + " " + GetDefaultFormat(OVFMT_TIME);
        case OVFMT_DATE: {
            std::string format = ReadText("sShortDate", "MM/DD/YY");
            // Only the three lower-case pattern letters change, so "d/M/yyyy" becomes "D/M/YYYY"
            // and the separators stay as they are.
            for (char& c : format)
                if (c == 'd' || c == 'm' || c == 'y') c = ov::ToUpperAscii(c);
            return format;
        }
        case OVFMT_TIME:
        case OVFMT_TIME_NOSEC: {
            const int twelveHour = ReadInt("iTime", 0) == 0;
            std::string format = twelveHour ? "h" : "H";
            if (ReadInt("iTLZero", 0)) format += format;
            format += ":mm";
            if (kind == OVFMT_TIME) format += ":ss";
            if (twelveHour) format += " p";
            return format;
        }
        case OVFMT_CURRENCY: {
            std::string prefix, suffix;
            // The currency sign is placed first and the negative marks are then worked into or
            // around it, so the two switches cannot be exchanged. iCurrency 0 with iNegCurr 0
            // gives "($###,###,###,###,##0.)"; 1 with 6 gives "###,###,###,###,##0.-$".
            switch (ReadInt("iCurrency", 0)) {
                case 0: prefix = "$"; break;
                case 1: suffix = "$"; break;
                case 2: prefix = "$ "; break;
                case 3: suffix = " $"; break;
                default: break;
            }
            switch (ReadInt("iNegCurr", 0)) {
                case 0: case 4: prefix = "(" + prefix; suffix += ")"; break;
                case 2: prefix += "-"; break;
                case 3: case 7: case 10: suffix += "-"; break;
                case 6: suffix = "-" + suffix; break;
                case 1: case 5: case 8: case 9: prefix = "-" + prefix; break;
                default: break;
            }
            return prefix + "###,###,###,###,##0." + suffix;
        }
        case OVFMT_PHONE: {
            std::string code, format;
            // The country text starts with "+", so GetPhoneFormat looks it up as a prefix. An
            // empty code means that the table has no such country; the empty result then keeps
            // GetDefaultFormat from storing it.
            GetPhoneFormat(GetDefaultFormat(OVFMT_COUNTRY), code, format);
            return code.empty() ? std::string() : format;
        }
        case OVFMT_PHONE_INTL: return Text(kPhoneIntlPrefixText);
        case OVFMT_PHONE_EXTENSION: return Text(kPhoneExtensionText);
        // The answer is the number in the member. The text stays empty, yet the kind still counts
        // as done.
        case OVFMT_DECIMALS: m_nDefaultDecimals = ReadInt("iDigits", 5); return {};
        case OVFMT_THOUSAND_SEP: m_strThousandSeparator = ReadText("sThousand", ","); return m_strThousandSeparator;
        case OVFMT_DECIMAL_SEP: m_strDecimalSeparator = ReadText("sDecimal", "."); return m_strDecimalSeparator;
        case OVFMT_LOCAL_CURRENCY: {
            // LoadCurrencies takes m_lock by itself and releases it; the lock is taken again only
            // to copy the text. m_formatLock is already held by GetDefaultFormat, which gives the
            // order format lock, then locale lock.
            LoadCurrencies();
            COVMTLock lock(m_lock);
            return m_strLocalCurrency;
        }
        case OVFMT_DATE_SEP: m_strDateSeparator = ReadText("sDate", "/"); return m_strDateSeparator;
        case OVFMT_TIME_SEP: m_strTimeSeparator = ReadText("sTime", ":"); return m_strTimeSeparator;
        case OVFMT_AM: m_strAMDesignator = ReadText("s1159", "AM"); return m_strAMDesignator;
        case OVFMT_PM: m_strPMDesignator = ReadText("s2359", "PM"); return m_strPMDesignator;
        case OVFMT_COUNTRY: {
            int country = ReadInt("iCountry", 1);
            // Setting 2 is folded into 1, so both give "+1".
            if (country == 2) country = 1;
            m_nCountryCode = country;
            return "+" + std::to_string(country);
        }
        default: return {};
    }
}

// --- Names -----------------------------------------------------------------------------------------

void COVDataMgrLocale::LoadNames(int months) {
    // The getters test the loaded flag without the lock, so it is tested again here. Each flag is
    // set after the last name of its set, and a non-zero months selects the month names, 0 the day
    // names.
    COVMTLock lock(m_formatLock);
    if (months) {
        if (m_bMonthNamesLoaded) return;
        m_astrAbbrMonthNames.clear();
        m_astrMonthNames.clear();
        for (int i = 0; i < 12; ++i) {
            m_astrAbbrMonthNames.push_back(Text(kOVAbbrMonthNameIds[i]));
            m_astrMonthNames.push_back(Text(kOVMonthNameIds[i]));
        }
        m_bMonthNamesLoaded = 1;
        return;
    }
    if (m_bDayNamesLoaded) return;
    m_astrAbbrDayNames.clear();
    m_astrDayNames.clear();
    for (int i = 0; i < 7; ++i) {
        m_astrAbbrDayNames.push_back(Text(kOVAbbrDayNameIds[i]));
        m_astrDayNames.push_back(Text(kOVDayNameIds[i]));
    }
    m_bDayNamesLoaded = 1;
}

std::string COVDataMgrLocale::GetDayName(int weekday, int abbreviated) {
    // Weekdays count from 0 and months from 1, so month 12 is entry 11 of its array. A number
    // outside the range gives an empty text instead of an access beyond the names.
    if (weekday < 0 || weekday > 6) return {};
    if (!m_bDayNamesLoaded) LoadNames(0);
    return abbreviated ? m_astrAbbrDayNames[weekday] : m_astrDayNames[weekday];
}

std::string COVDataMgrLocale::GetMonthName(int month, int abbreviated) {
    if (month < 1 || month > 12) return {};
    if (!m_bMonthNamesLoaded) LoadNames(1);
    return abbreviated ? m_astrAbbrMonthNames[month - 1] : m_astrMonthNames[month - 1];
}

// --- Currencies --------------------------------------------------------------------------------------

void COVDataMgrLocale::LoadCurrencies() {
    if (m_bCurrenciesLoaded) return;
    // Held during the whole read, so other threads wait for the complete table and the row
    // callback can fill the map without locking.
    COVMTLock lock(m_lock);
    if (m_bCurrenciesLoaded) return;
    const std::string country = ReadText("sCountry", "");
    const std::string symbol = ReadText("sCurrency", "");
    if (COVModelPhysDef* model = ThreadModel()) {
        COVObject errors;
        // The order here fixes the indexes used in the callback: v[0] is the code, v[1] the
        // symbol, and so on to v[6], the "Euro Flag". A new field belongs at the end, or the
        // indexes must move with it.
        const CStringArray fields = {Text(kCurrencyCode),     Text(kCurrencySymbol),   Text(kCurrencyStdScale),
                                     Text(kCurrencyExtScale), Text(kCurrencyMinUnit), "Issuing Country",
                                     "Euro Flag"};
        // A business component that cannot be read leaves the "No Match" entry below.
        OVReadBusCompRows(model, Text(kCurrencyBC), fields, nullptr,
                          [&](const CStringArray& v) {
                              auto info = std::make_unique<COVCurrencyInfo>();
                              info->m_strSymbol = v[1];
                              info->m_nStdScale = std::atoi(v[2].c_str());
                              info->m_nExtScale = std::atoi(v[3].c_str());
                              info->m_dMinAcctUnit = std::atof(v[4].c_str());
                              // "EUR" itself does not get the flag, even if its row says "Y".
                              info->m_bEuro = v[0] != "EUR" && v[6] == "Y" ? 1 : 0;
                              // The local currency is the first row whose issuing country and
                              // symbol both match the regional settings; later matches do not
                              // replace it.
                              if (m_strLocalCurrency.empty() && ov::EqualsNoCase(v[5], country) &&
                                  ov::EqualsNoCase(v[1], symbol))
                                  m_strLocalCurrency = v[0];
                              m_mapCurrencies[v[0]] = std::move(info);
                          },
                          errors);
    }
    if (m_mapCurrencies.empty()) m_mapCurrencies[kNoMatch] = std::make_unique<COVCurrencyInfo>();
    m_bCurrenciesLoaded = 1;
}

COVCurrencyInfo* COVDataMgrLocale::GetCurrencyInfo(const char* code) {
    LoadCurrencies();
    if (!code) return nullptr;
    COVMTLock lock(m_lock);
    auto it = m_mapCurrencies.find(code);
    // The record stays owned by the map, so the pointer is good only until Reload clears the
    // table.
    return it == m_mapCurrencies.end() || it->first == kNoMatch ? nullptr : it->second.get();
}

double COVDataMgrLocale::GetExchangeRate(const char* from, const char* to, const COVDate& date) {
    // A rate of 1.0 leaves an amount unchanged, and it is the answer wherever no conversion is
    // possible: a missing code, equal codes, an unknown source currency or a failed query.
    if (!from || !to || !*from || !*to || ov::EqualsNoCase(from, to)) return 1.0;
    COVDate day(date);
    if (day.IsNull()) day.SetToToday();
    COVCurrencyInfo* info = GetCurrencyInfo(from);
    if (!info) return 1.0;
    COVMTLock lock(m_lock);
    std::list<COVExchangeRateEntry>& entries = info->m_mapRates[to];
    const int32_t dayNumber = day.GetDayNumber();
    int insertAt = 0;
    // Entries stand with the latest endDay first, and each covers the days from startDay to
    // endDay. With entries 110 to 120 and 90 to 100, day 105 passes the first, stops at the second
    // because 100 is less than 105, and leaves insertAt at 1, between the two.
    for (const COVExchangeRateEntry& entry : entries) {
        if (entry.endDay < dayNumber) break;
        if (entry.startDay <= dayNumber) return entry.rate;
        ++insertAt;
    }
    return QueryRate(*info, to, day, insertAt);
}

// Expects m_lock to be held by the caller: it walks m_mapCurrencies and changes the rate list
// without locking, and insertAt is right only while nobody else changes that list.
double COVDataMgrLocale::QueryRate(COVCurrencyInfo& info, const std::string& to, const COVDate& date, int insertAt) {
    COVModelPhysDef* model = ThreadModel();
    COVDataMgrState* state = COVDataMgrState::GetState();
    if (!model || !state) return 1.0;
    std::string from;
    // The record does not carry its code, so the code is found by the record's address.
    for (const auto& [code, record] : m_mapCurrencies)
        if (record.get() == &info) from = code;
    // Every value reaches the search as a literal.
    std::string type;
    const std::string daily = Text(kRateTypeDaily);
    // When the lookup fails or finds nothing, the localized text itself serves as the exchange
    // type.
    if (state->GetLovNameVal(model, daily, "EXCHANGE_TYPE", type) || type.empty()) type = daily;
    std::string dateText;
    date.GetAsString(dateText);
    auto prepare = [&](COVSqlObj& obj) -> uint16_t {
        if (uint16_t status = OVSetSearchTerms(obj, {{Text(kRateType), "=", type},
                                                     {Text(kRateFrom), "=", from},
                                                     {Text(kRateTo), "=", to},
                                                     {Text(kRateDate), "<=", dateText}}))
            return status;
        // Together with the "<=" condition, the descending order puts the latest rate on or before
        // the day asked for in the first row.
        return obj.SetSortSpec(Text(kRateDate) + " (DESCENDING)", 1, 0);
    };
    int found = 0;
    std::string exchangeDate, rateText;
    COVObject errors;
    const uint16_t status = OVReadBusCompRows(
        model, Text(kRateBC), {Text(kRateDate), Text(kRateValue)}, prepare,
        [&](const CStringArray& v) {
            // Only the first row counts; the rows after it are read and ignored.
            if (found++) return;
            exchangeDate = v[0];
            rateText = v[1];
        },
        errors, 0, 0);
    // A failed query is not cached, so the next call for that day tries again.
    if (status) return 1.0;
    COVExchangeRateEntry entry;
    // The entry ends at the day asked for, since a newer rate may apply afterwards. A rate dated
    // day 90 and asked for on day 105 is stored as 90 to 105: day 100 is then answered from the
    // list, while day 106 queries again.
    entry.endDay = date.GetDayNumber();
    if (found) {
        COVDate start(exchangeDate.c_str());
        COVNumber rate;
        rate.SetAsString(rateText.c_str());
        entry.startDay = start.GetDayNumber();
        entry.rate = static_cast<double>(rate);
    } else {
        // A search without rows is stored as well, with rate 1.0 and the day number of a default
        // COVDate as its start.
        entry.startDay = COVDate().GetDayNumber();
        entry.rate = 1.0;
    }
    std::list<COVExchangeRateEntry>& entries = info.m_mapRates[to];
    auto at = entries.begin();
    // Inserting at the position the caller counted out keeps the list in descending order of
    // endDay, on which its early stop relies.
    std::advance(at, insertAt);
    entries.insert(at, entry);
    return entry.rate;
}

void COVDataMgrLocale::GetFunctionalCurrency(std::string& code) {
    COVModelPhysDef* model = ThreadModel();
    code = model ? model->GetCurrencyCode() : std::string();
}

// --- Phone formats -----------------------------------------------------------------------------------

void COVDataMgrLocale::LoadPhoneFormats() {
    if (m_bPhoneFormatsLoaded) return;
    COVMTLock lock(m_lock);
    if (m_bPhoneFormatsLoaded) return;
    COVModelPhysDef* model = ThreadModel();
    // Returns without setting the loaded flag, so a later call from a thread with a model still
    // fills the table.
    if (!model) return;
    size_t longest = 0;
    COVObject errors;
    OVReadBusCompRows(
        model, "List Of Values", {"Order By", "Value"},
        [](COVSqlObj& obj) -> uint16_t { return OVSetSearchTerms(obj, {{"Type", "=", "PHONE_FORMAT"}}); },
        [&](const CStringArray& v) {
            // Going through a number normalizes the key: "044" and "44" both become "+44". A later
            // row with the same number replaces the earlier format.
            const std::string key = "+" + std::to_string(std::atoi(v[0].c_str()));
            m_mapPhoneFormats[key] = v[1];
            if (key.size() > longest) longest = key.size();
        },
        errors);
    if (m_mapPhoneFormats.empty()) m_mapPhoneFormats[kNoMatch] = std::string();
    // Limits the prefixes that GetPhoneFormat tries: with "+351" as the longest key the bound is
    // 5. For an empty table it is 1, so the loop there, which starts at length 2, does not run.
    m_nPhonePrefixBound = static_cast<int32_t>(longest + 1);
    m_bPhoneFormatsLoaded = 1;
}

std::string COVDataMgrLocale::GetPhoneFormat(const std::string& phone, std::string& countryCode, std::string& format) {
    LoadPhoneFormats();
    countryCode.clear();
    format.clear();
    if (phone.empty()) return {};
    // The format lock is always taken before the locale lock.
    const std::string own = phone[0] == '+' ? std::string() : GetDefaultFormat(OVFMT_COUNTRY);
    COVMTLock lock(m_lock);
    if (phone[0] == '+') {
        const size_t bound = std::min(phone.size(), static_cast<size_t>(m_nPhonePrefixBound));
        // Prefixes are tried from the shortest, "+" and one digit, so a shorter key wins over a
        // longer one that begins with it. "+15551234" with key "+1" gives country code "+1" and
        // returns "5551234".
        for (size_t length = 2; length <= bound; ++length) {
            auto it = m_mapPhoneFormats.find(phone.substr(0, length));
            if (it == m_mapPhoneFormats.end()) continue;
            countryCode = it->first;
            format = it->second;
            return phone.substr(length);
        }
        // No known prefix: the number comes back whole, with country code and format empty.
        return phone;
    }
    // A number without "+" is taken as one of the default country. It is returned unchanged; only
    // the country code and format are filled in, if the table has them.
    auto it = m_mapPhoneFormats.find(own);
    if (it != m_mapPhoneFormats.end()) {
        countryCode = own;
        format = it->second;
    }
    return phone;
}

// --- Reload and property sets ---------------------------------------------------------------------

void COVDataMgrLocale::Reload() {
    COVMTLock lock(m_lock);
    // The cached exchange rates live inside the currency records, so they go with them.
    m_mapCurrencies.clear();
    m_mapPhoneFormats.clear();
    // Flags and tables change under the same lock, so a thread that waited for it finds the flag
    // cleared and loads again.
    m_bCurrenciesLoaded = 0;
    m_bPhoneFormatsLoaded = 0;
    m_nPhonePrefixBound = 0;
}

void COVDataMgrLocale::GetCurrencyData(COVPropertySet& set) {
    // Loaded before the lock below is taken, as the load does its own locking.
    LoadCurrencies();
    COVMTLock lock(m_lock);
    set.AddProperty("currency", m_strLocalCurrency.c_str());
    for (const auto& [code, info] : m_mapCurrencies) {
        if (code == kNoMatch) continue;
        auto subset = std::make_unique<COVPropertySet>(code.c_str());
        subset->AddProperty("code", code.c_str());
        subset->AddProperty("symbol", info->m_strSymbol.c_str());
        subset->AddProperty("stdScale", std::to_string(info->m_nStdScale).c_str());
        subset->AddProperty("extScale", std::to_string(info->m_nExtScale).c_str());
        std::string unit;
        COVNumber(info->m_dMinAcctUnit).GetAsString(unit);
        subset->AddProperty("minAcctUnit", unit.c_str());
        subset->AddProperty("bEuro", info->m_bEuro ? "1" : "0");
        set.AddSubset(std::move(subset));
    }
}

void COVDataMgrLocale::GetExchangeRateData(const char* from, const char* to, const COVDate& date,
                                           COVPropertySet& set) {
    std::string text;
    date.GetAsString(text);
    set.AddProperty("date1", text.c_str());
    std::string rate;
    // GetExchangeRate answers 1.0 when it finds no rate, so the property is set in every case.
    COVNumber(GetExchangeRate(from, to, date)).GetAsString(rate);
    set.AddProperty("rate", rate.c_str());
}

void COVDataMgrLocale::GetPhoneFormats(COVPropertySet& set) {
    LoadPhoneFormats();
    COVMTLock lock(m_lock);
    // Each property is named by its key, such as "+44", and holds that country's format.
    for (const auto& [key, format] : m_mapPhoneFormats) set.AddProperty(key.c_str(), format.c_str());
}
