// The regional settings from injected [Intl] values (a profile named by ORVANE_INTL, and the
// session's remote profile settings), shown through the typed values' display texts; currencies,
// exchange rates and phone formats from the session's business components.
#include "datamgr/model/datamgr_locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "common/date_value.h"
#include "common/number_value.h"
#include "common/property_set.h"
#include "datamgr/model/bc_reader.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/tests/session_test_util.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"

namespace {

using sessiontest::TableRow;
using Settings = std::map<std::string, std::string>;

// ORVANE_INTL names a profile with these [Intl] settings while the object lives; the POSIX
// locale is the plain one, so what the profile does not give takes its default.
class IntlProfile {
public:
    explicit IntlProfile(const Settings& settings) {
        const char* lcAll = std::getenv("LC_ALL");
        // The value is copied because the setenv call below may invalidate the pointer that getenv
        // returned.
        if (lcAll) m_lcAll = lcAll;
        // Kept apart from the text, so that a variable that was set but empty is later restored as
        // empty rather than removed.
        m_hadLcAll = lcAll != nullptr;
        // With no settings the file holds just the section heading, which is how a test asks for
        // the defaults.
        std::string text = "[Intl]\n";
        for (const auto& [key, value] : settings) text += key + "=" + value + "\n";
        m_file = ov::JoinPath(ov::test::FreshTestFolder(), "intl.ini");
        std::string error;
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(ov::WriteFileBytes(m_file, text, error)) << error;
        setenv("ORVANE_INTL", m_file.c_str(), 1);
        setenv("LC_ALL", "C", 1);
    }
    // LC_ALL gets back the value it had at construction, while ORVANE_INTL is simply removed.
    // Nested profiles therefore have to end in reverse order: the inner one puts back the "C" it
    // found, the outer one the value from before both.
    ~IntlProfile() {
        unsetenv("ORVANE_INTL");
        if (m_hadLcAll) {
            setenv("LC_ALL", m_lcAll.c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }
    // A copy would undo the environment a second time, possibly while another profile is in force.
    IntlProfile(const IntlProfile&) = delete;
    IntlProfile& operator=(const IntlProfile&) = delete;

private:
    std::string m_file;
    std::string m_lcAll;
    bool m_hadLcAll = false;
};

// A locale of its own made from the settings, installed as g_pLocale while it lives.
class InstalledLocale {
public:
    // The profile is initialised first, so the environment is ready before the body constructs the
    // locale. The old g_pLocale is noted here, before the body replaces it.
    explicit InstalledLocale(const Settings& settings) : m_profile(settings), m_previous(g_pLocale) {
        m_locale = std::make_unique<COVDataMgrLocale>();
        g_pLocale = m_locale.get();
    }
    // The pointer goes back before the members are destroyed, so g_pLocale does not point at a
    // freed locale.
    ~InstalledLocale() { g_pLocale = m_previous; }
    COVDataMgrLocale& operator*() { return *m_locale; }
    COVDataMgrLocale* operator->() { return m_locale.get(); }

private:
    // Keep this member first: members are destroyed in reverse order, so the locale goes before
    // the environment it was made in is undone.
    IntlProfile m_profile;
    // Borrowed, not owned: whoever installed the earlier locale must keep it alive longer than
    // this object.
    COVLocale* m_previous;
    std::unique_ptr<COVDataMgrLocale> m_locale;
};

class DataMgrLocaleTest : public sessiontest::SessionTest {
protected:
    // Builds the SQL text from the component's stored definition. Tests script rows under this
    // text, so fields, search and sort must match what the locale itself asks for. If the
    // definition is not found, the expectation fails and the result is empty, which avoids a null
    // dereference.
    std::string Statement(const std::string& busComp, const CStringArray& fields, const std::string& search,
                          const std::string& sort) {
        COVSqlBCDef* def = nullptr;
        EXPECT_EQ(State().GetDefStore()->GetSqlBCDef(busComp, def, 1, 0), 0);
        return def ? sessiontest::StatementOf(*m_session, *def, fields, search, sort) : std::string();
    }
    std::string CurrencyStatement() {
        // The scripted currency rows give their seven values in this order: for DEM, symbol DM,
        // scale 2, extended scale 4, unit 0.05, country Germany, euro flag Y.
        return Statement("Currency",
                         {"Position Currency", "Symbol", "Scale", "Extended Scale", "Minimum Accountable Unit",
                          "Issuing Country", "Euro Flag"},
                         "", "");
    }
};

TEST_F(DataMgrLocaleTest, TheStatePublishesItsLocale) {
    // Fatal, since two null pointers would pass the equality check that follows.
    ASSERT_NE(State().GetLocale(), nullptr);
    EXPECT_EQ(g_pLocale, State().GetLocale());
    EXPECT_NE(dynamic_cast<COVDataMgrLocale*>(g_pLocale), nullptr);
}

TEST_F(DataMgrLocaleTest, SettingsShowThroughTheValuesDisplayTexts) {
    struct Case {
        const char* about;
        Settings settings;
        double amount;
        const char* currency;  // display text of the amount in dollars
        const char* number;    // display text of 1234.5 as a number
        const char* time;      // display text of 09:05:07
        const char* date;      // display text of 03/04/2021
    };
    // In the last case 03/04/2021 is 4 March, hence 04.03.2021. Its separators swap roles, so
    // 1234.5 reads 1.234,5, and the negative amount keeps the default parentheses as ($7,00).
    // iLzero 0 leaves no trace here, because these numbers have a nonzero digit before the decimal
    // sign.
    const Case cases[] = {
        {"defaults", {}, -1234.5, "($1,234.50)", "1,234.5", "9:05:07 AM", "03/04/21"},
        {"symbol after with a blank, minus after the prefix",
         {{"iCurrency", "3"}, {"iNegCurr", "8"}},
         -1234.5,
         "-1,234.50 $",
         "1,234.5",
         "9:05:07 AM",
         "03/04/21"},
        {"symbol after, minus after the suffix",
         {{"iCurrency", "1"}, {"iNegCurr", "3"}},
         -7,
         "7.00$-",
         "1,234.5",
         "9:05:07 AM",
         "03/04/21"},
        {"symbol before with a blank, minus after the prefix",
         {{"iCurrency", "2"}, {"iNegCurr", "2"}},
         -7,
         "$ -7.00",
         "1,234.5",
         "9:05:07 AM",
         "03/04/21"},
        {"24-hour clock with leading zero, day first, other separators",
         {{"iTime", "1"},
          {"iTLZero", "1"},
          {"sShortDate", "dd.mm.yyyy"},
          {"sDate", "."},
          {"sDecimal", ","},
          {"sThousand", "."},
          {"iLzero", "0"},
          {"iDigits", "2"}},
         -7,
         "($7,00)",
         "1.234,5",
         "09:05:07",
         "04.03.2021"},
    };
    // The loop adds no rows of its own, so this one currency row is scripted before the first of
    // the five locales exists.
    Script().AddRows(CurrencyStatement(), {TableRow({"USD", "$", "2", "2", "0.01", "USA", "N"})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.about);
        // The values below are given no locale; they find this one through g_pLocale. It is
        // declared inside the loop so that the previous one is back before the next case starts.
        InstalledLocale locale(c.settings);
        COVCurrency amount(c.amount);
        amount.SetCurrency("USD");
        EXPECT_EQ(amount.GetFormattedString(), c.currency);
        EXPECT_EQ(COVNumber(1234.5).GetFormattedString(), c.number);
        EXPECT_EQ(COVTime(9, 5, 7).GetFormattedString(), c.time);
        EXPECT_EQ(COVDate(2021, 3, 4).GetFormattedString(), c.date);
    }
}

TEST_F(DataMgrLocaleTest, DefaultFormatsByKind) {
    struct Case {
        Settings settings;
        uint16_t kind;
        const char* want;
    };
    // The currency patterns show where sign and symbol go: iNegCurr 6 puts the minus between
    // number and symbol, while 9 with 11 leaves bare digits. iLzero 0 turns the last 0 before the
    // point into #, and iDigits 3 gives three # after it. Date letters become capitals, but quoted
    // text such as 'x' stays as written. OVFMT_KINDS lies one past the last kind and yields an
    // empty text.
    const Case cases[] = {
        {{{"iCountry", "2"}}, OVFMT_COUNTRY, "+1"},
        {{{"iCountry", "44"}}, OVFMT_COUNTRY, "+44"},
        {{{"iCurrency", "3"}, {"iNegCurr", "8"}}, OVFMT_CURRENCY, "-###,###,###,###,##0. $"},
        {{{"iCurrency", "0"}, {"iNegCurr", "0"}}, OVFMT_CURRENCY, "($###,###,###,###,##0.)"},
        {{{"iCurrency", "1"}, {"iNegCurr", "6"}}, OVFMT_CURRENCY, "###,###,###,###,##0.-$"},
        {{{"iCurrency", "9"}, {"iNegCurr", "11"}}, OVFMT_CURRENCY, "###,###,###,###,##0."},
        {{{"sShortDate", "dd/MM/yyyy"}}, OVFMT_DATE, "DD/MM/YYYY"},
        {{{"sShortDate", "d-m-y 'x'"}}, OVFMT_DATE, "D-M-Y 'x'"},
        {{{"iTime", "1"}, {"iTLZero", "1"}}, OVFMT_TIME, "HH:mm:ss"},
        {{{"iTime", "1"}, {"iTLZero", "1"}}, OVFMT_TIME_NOSEC, "HH:mm"},
        {{{"iTime", "0"}, {"iTLZero", "0"}}, OVFMT_TIME, "h:mm:ss p"},
        {{{"iTime", "0"}, {"iTLZero", "0"}}, OVFMT_TIME_NOSEC, "h:mm p"},
        {{{"iLzero", "0"}, {"iDigits", "3"}}, OVFMT_NUMBER, "###,###,###,###,###.###"},
        {{}, OVFMT_NUMBER, "###,###,###,###,##0.#####"},
        {{{"s1159", "vorm."}}, OVFMT_AM, "vorm."},
        {{}, OVFMT_DATETIME, "MM/DD/YY h:mm:ss p"},
        {{}, OVFMT_PHONE_INTL, "+ "},
        {{}, OVFMT_KINDS, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.want);
        InstalledLocale locale(c.settings);
        EXPECT_EQ(locale->GetDefaultFormat(c.kind), c.want);
    }
    // The numeric code follows the same rule as the "+1" text above: a setting of 2 is reported as
    // 1.
    InstalledLocale country(Settings{{"iCountry", "2"}});
    EXPECT_EQ(country->GetCountryCode(), 1);
    // Installed on top of the country locale and destroyed before it, so g_pLocale and LC_ALL
    // unwind in the right order.
    InstalledLocale names(Settings{});
    // Days count from 0 for Sunday and months from 1 for January; a second argument of 1 picks the
    // short name. Month 13 is out of range and gives an empty text.
    EXPECT_EQ(names->GetDayName(0, 0), "Sunday");
    EXPECT_EQ(names->GetDayName(6, 1), "Sat");
    EXPECT_EQ(names->GetMonthName(1, 0), "January");
    EXPECT_EQ(names->GetMonthName(12, 1), "Dec");
    EXPECT_EQ(names->GetMonthName(13, 1), "");
}

TEST_F(DataMgrLocaleTest, TheSessionsRemoteSettingsComeFirst) {
    // The comma competes with a remote value and must lose; the country 49 has no remote rival and
    // must still come through.
    IntlProfile profile({{"sDecimal", ","}, {"iCountry", "49"}});
    auto remote = std::make_unique<COVPropertySet>();
    // A remote property is named by section and key with a blank between them.
    remote->AddProperty("Intl sDecimal", "'");
    remote->AddProperty("Intl sThousand", std::string(60, '_').c_str());
    // The release gives up ownership here, and it comes before the locale is constructed so that
    // the settings are there to be found.
    Model().SetRemoteProfileInfo(remote.release());
    COVDataMgrLocale locale;
    EXPECT_EQ(std::string(*locale.GetDecimalSeparator()), "'");
    EXPECT_EQ(std::string(*locale.GetThousandSeparator()), std::string(49, '_'));  // cut to 49 characters
    EXPECT_EQ(locale.GetCountryCode(), 49);
}

TEST_F(DataMgrLocaleTest, CurrenciesAreReadOnceAndTheLocalOneFound) {
    // Both values differ in letter case from the EUR row below, "portugal" and "E", and that row
    // must still be found as the local currency.
    IntlProfile profile({{"sCountry", "Portugal"}, {"sCurrency", "e"}});
    const std::string sql = CurrencyStatement();
    Script().AddRows(sql, {TableRow({"USD", "$", "2", "4", "0.01", "USA", "N"}),
                           TableRow({"EUR", "E", "2", "4", "0.01", "portugal", "Y"}),
                           TableRow({"DEM", "DM", "2", "4", "0.05", "Germany", "Y"})});
    COVDataMgrLocale locale;
    COVCurrencyInfo* euro = locale.GetCurrencyInfo("EUR");
    ASSERT_NE(euro, nullptr);
    EXPECT_EQ(euro->m_bEuro, 0);  // the euro itself is no member currency
    COVCurrencyInfo* mark = locale.GetCurrencyInfo("DEM");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->m_bEuro, 1);
    EXPECT_DOUBLE_EQ(mark->m_dMinAcctUnit, 0.05);
    EXPECT_EQ(mark->m_nExtScale, 4);
    EXPECT_EQ(locale.GetCurrencyInfo("XXX"), nullptr);
    EXPECT_EQ(locale.GetDefaultFormat(OVFMT_LOCAL_CURRENCY), "EUR");
    COVPropertySet data;
    locale.GetCurrencyData(data);
    std::string value;
    EXPECT_TRUE(data.GetProperty("currency", value));
    EXPECT_EQ(value, "EUR");
    // Values come back as text under the currency's code: the unit as "0.05", the euro flag as "1"
    // rather than the "Y" of the row.
    EXPECT_TRUE(data.GetSubProperty("DEM", "minAcctUnit", value));
    EXPECT_EQ(value, "0.05");
    EXPECT_TRUE(data.GetSubProperty("DEM", "bEuro", value));
    EXPECT_EQ(value, "1");
    int executions = 0;
    // Finding the text at position 0 makes this a prefix test, so whatever the log adds after the
    // statement does not matter.
    for (const std::string& call : Script().TakeCalls())
        if (call.rfind("execute " + sql, 0) == 0) ++executions;
    // One execution has to cover the lookups, the unknown code XXX, the local currency and the
    // exported data.
    EXPECT_EQ(executions, 1);

    // The display of an amount in a known currency takes its symbol.
    g_pLocale = &locale;
    COVCurrency amount(-5);
    amount.SetCurrency("USD");
    EXPECT_EQ(amount.GetFormattedString(), "($5.00)");
    // The locale is a local variable, so the global pointer must leave it before the test returns.
    // The check above is an EXPECT, which does not skip this line on failure.
    g_pLocale = State().GetLocale();
}

TEST_F(DataMgrLocaleTest, AnEmptyCurrencyTableIsNotQueriedAgainUntilReload) {
    const std::string sql = CurrencyStatement();
    COVDataMgrLocale locale;
    EXPECT_EQ(locale.GetCurrencyInfo("USD"), nullptr);
    EXPECT_EQ(locale.GetCurrencyInfo("No Match"), nullptr);
    EXPECT_EQ(locale.GetCurrencyInfo("EUR"), nullptr);
    // Three lookups, one prepared statement: the empty result is remembered as well.
    EXPECT_EQ(Prepared().size(), 1u);
    locale.Reload();
    // The row is added after Reload, so the next lookup has to be what reads the table again.
    Script().AddRows(sql, {TableRow({"USD", "$", "2", "2", "0.01", "USA", "N"})});
    EXPECT_NE(locale.GetCurrencyInfo("USD"), nullptr);
}

TEST_F(DataMgrLocaleTest, ExchangeRatesAreCachedAndQueriedAgainOutsideTheirDays) {
    Script().AddRows(CurrencyStatement(), {TableRow({"USD", "$", "2", "2", "0.01", "USA", "N"}),
                                           TableRow({"EUR", "E", "2", "2", "0.01", "", "N"})});
    // The search takes rates dated on or before the wanted day and sorts the newest first, so the
    // first row is the rate in force that day.
    auto rateSql = [&](const std::string& date) {
        return Statement("Exchange Rate", {"Exchange Date", "Rate"},
                         sessiontest::SearchText({{"Exchange Type", "=", "Daily"},
                                       {"From Currency", "=", "USD"},
                                       {"To Currency", "=", "EUR"},
                                       {"Exchange Date", "<=", date}}),
                         "Exchange Date (DESCENDING)");
    };
    const std::string sql = rateSql("06/15/2021");
    // The four values follow the order of the four search conditions, the date with a midnight
    // time. The rate of 06/01 answers for 06/15, which makes 06/01 to 06/15 the cached days.
    Script().AddRows(sql, {"Daily", "USD", "EUR", "06/15/2021 00:00:00"}, {TableRow({"06/01/2021", "0.8"})});
    COVDataMgrLocale locale;
    // TakeCalls empties the log, so each count starts where the last one ended. The table name
    // keeps the currency query out of it.
    auto rateQueries = [&] {
        int count = 0;
        for (const std::string& call : Script().TakeCalls())
            if (call.rfind("execute ", 0) == 0 && call.find("O_EXCH_RATE") != std::string::npos) ++count;
        return count;
    };
    EXPECT_DOUBLE_EQ(locale.GetExchangeRate("USD", "EUR", COVDate(2021, 6, 15)), 0.8);
    EXPECT_EQ(rateQueries(), 1);
    // Inside the cached days: no query.
    EXPECT_DOUBLE_EQ(locale.GetExchangeRate("USD", "EUR", COVDate(2021, 6, 10)), 0.8);
    // Equal codes, an empty code and an unknown currency give 1 without a rate query, as the count
    // below confirms.
    EXPECT_DOUBLE_EQ(locale.GetExchangeRate("usd", "usd", COVDate(2021, 6, 10)), 1.0);
    EXPECT_DOUBLE_EQ(locale.GetExchangeRate("USD", "", COVDate(2021, 6, 10)), 1.0);
    EXPECT_DOUBLE_EQ(locale.GetExchangeRate("XXX", "EUR", COVDate(2021, 6, 10)), 1.0);
    EXPECT_EQ(rateQueries(), 0);
    // After the cached end: queried again; a failed query gives 1 and caches nothing.
    Script().FailCall("execute", 27390);
    EXPECT_DOUBLE_EQ(locale.GetExchangeRate("USD", "EUR", COVDate(2021, 7, 1)), 1.0);
    // A code of 0 lifts the scripted failure. Getting 0.9 afterwards shows that the 1 from the
    // failed query was not kept.
    Script().FailCall("execute", 0);
    Script().AddRows(rateSql("07/01/2021"), {"Daily", "USD", "EUR", "07/01/2021 00:00:00"}, {TableRow({"06/30/2021", "0.9"})});
    EXPECT_DOUBLE_EQ(locale.GetExchangeRate("USD", "EUR", COVDate(2021, 7, 1)), 0.9);
    // The older range survives beside the new one: 06/12 still gives 0.8.
    EXPECT_DOUBLE_EQ(locale.GetExchangeRate("USD", "EUR", COVDate(2021, 6, 12)), 0.8);
    // Drops the calls logged so far, so the final count covers just the lookup of 06/30, the first
    // day of the new range.
    Script().TakeCalls();
    EXPECT_DOUBLE_EQ(locale.GetExchangeRate("USD", "EUR", COVDate(2021, 6, 30)), 0.9);
    EXPECT_EQ(rateQueries(), 0);
}

TEST_F(DataMgrLocaleTest, PhoneFormatsTakeTheShortestPrefix) {
    const std::string sql = Statement("List Of Values", {"Order By", "Value"},
                                      sessiontest::SearchText({{"Type", "=", "PHONE_FORMAT"}}), "");
    // Columns in the definition's order: the value, then the order.
    Script().AddRows(sql, {TableRow({"0000 000", "4"}), TableRow({"00 0000 0000", "44"}),
                           TableRow({"(000) 000-0000", "1"})});
    // Country 1 supplies the code for a number typed without a plus sign.
    IntlProfile profile(Settings{{"iCountry", "1"}});
    COVDataMgrLocale locale;
    struct Case {
        const char* phone;
        const char* rest;
        const char* code;
        const char* format;
    };
    // For +4420795555 both 4 and 44 would fit; the shorter wins, leaving 420795555. No row fits
    // +99123, so it comes back whole with empty code and format. An empty number does not get the
    // country's code.
    const Case cases[] = {
        {"+4420795555", "420795555", "+4", "0000 000"},
        {"+449", "49", "+4", "0000 000"},
        {"+99123", "+99123", "", ""},
        {"6505550100", "6505550100", "+1", "(000) 000-0000"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone);
        // Both start as "x" so that an output left unwritten shows up where an empty text is
        // expected.
        std::string code = "x", format = "x";
        EXPECT_EQ(locale.GetPhoneFormat(c.phone, code, format), c.rest);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(format, c.format);
    }
    EXPECT_EQ(locale.GetDefaultFormat(OVFMT_PHONE), "(000) 000-0000");
    // The lookups and the default phone format share a single prepared statement, so the list is
    // not read again for each number.
    EXPECT_EQ(Prepared().size(), 1u);
}

}  // namespace
