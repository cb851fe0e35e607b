// Our three engines, reached by name through their wrappers: addresses, names and pairs of
// records with their outputs and scores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/cleanse/dedup_object.h"
#include "plugins/cleanse/engine_wrappers.h"
#include "plugins/cleanse/tests/cleanse_env.h"

namespace {

using cleansetest::ConfigRoot;
using cleansetest::TestConfig;
using cleansetest::Shown;
using cleansetest::Text;

// Outputs are compared in the form Text gives them, so an expected empty output has to pass
// through Shown to become "<null>". The suite is folded into the one street line, and Zip10 joins
// the two postcode parts: "98101" and "2204" give "98101-2204". Nine digits in Zip alone are
// split, "100231234" into "10023" and "1234".
TEST(AddressEngine, CleansesStreetsCitiesStatesAndPostcodes) {
    struct Case {
        const char* street;
        const char* city;
        const char* state;
        const char* zip;
        const char* zip4;
        std::string outStreet, outCity, outState, outZip, outZip4, outZip10;
    } cases[] = {
        {"12 north harbour road", "millbrook", "Oregon", "40521", "", "12 N HARBOUR RD", "MILLBROOK", "OR", "40521", "",
         "40521"},
        {"700 West Elm Avenue, Suite 5", "Port Lyle", "wa", "98101", "2204", "700 W ELM AVE STE 5", "PORT LYLE", "WA",
         "98101", "2204", "98101-2204"},
        {"3 Linden Court", "Fairholt", "New York", "100231234", "", "3 LINDEN CT", "FAIRHOLT", "NY", "10023", "1234",
         "10023-1234"},
        // A pattern of the configuration file.
        {"88 Birch Place", "Loweston", "", "k1a 0b1", "", "88 BIRCH PL", "LOWESTON", "", "K1A 0B1", "", "K1A 0B1"},
    };
    // One engine serves all cases, as opening it reads the configuration.
    COVAddressEngine engine;
    ASSERT_EQ(engine.Open("ace.cfg", ConfigRoot().c_str(), nullptr), 1) << Text(engine.GetErrorText());
    for (const Case& c : cases) {
        // Without this the fields of the case before could remain; the loop also sets all five
        // fields, the empty ones included.
        ASSERT_EQ(engine.ClearInput(), 1);
        ASSERT_EQ(engine.SetField("Street Address", c.street), 1);
        ASSERT_EQ(engine.SetField("City", c.city), 1);
        ASSERT_EQ(engine.SetField("State", c.state), 1);
        ASSERT_EQ(engine.SetField("Zip", c.zip), 1);
        ASSERT_EQ(engine.SetField("Zip4", c.zip4), 1);
        ASSERT_EQ(engine.Cleanse(), 1) << c.street << ": " << Text(engine.GetErrorText());
        EXPECT_EQ(Text(engine.GetField("Street Address")), Shown(c.outStreet));
        EXPECT_EQ(Text(engine.GetField("City")), Shown(c.outCity));
        EXPECT_EQ(Text(engine.GetField("State")), Shown(c.outState)) << c.street;
        EXPECT_EQ(Text(engine.GetField("Zip")), Shown(c.outZip)) << c.street;
        EXPECT_EQ(Text(engine.GetField("Zip4")), Shown(c.outZip4)) << c.street;
        EXPECT_EQ(Text(engine.GetField("Zip10")), Shown(c.outZip10)) << c.street;
    }
}

TEST(AddressEngine, AnUnknownPostcodeIsAnErrorWithNumberMessageAndInformation) {
    COVAddressEngine engine;
    ASSERT_EQ(engine.Open("ace.cfg", ConfigRoot().c_str(), nullptr), 1);
    // Too few digits, too many digits, letters only, and an extension of two digits instead of
    // four. There is no clearing in between: setting Zip again replaces the value, and a failed
    // cleansing does not block the next one.
    for (const char* zip : {"1234", "123456", "ABCDE", "12345-12"}) {
        ASSERT_EQ(engine.SetField("Zip", zip), 1);
        EXPECT_EQ(engine.Cleanse(), 0) << zip;
        EXPECT_EQ(engine.GetErrorCode(), 301) << zip;
        EXPECT_EQ(Text(engine.GetErrorText()), "Postcode not recognised. \"" + std::string(zip) + "\" has none of the postcode forms");
    }
}

// A full name given as the last name is taken apart: "dr. john q. public jr." yields the title
// "Dr.", "John", "Q." and "Public Jr.", with the suffix kept in the last name. Titles gain their
// full stop ("Mr" becomes "Mr."), but a bare initial does not ("j" becomes "J"), and firm forms
// are shortened ("limited" to "Ltd").
TEST(NameEngine, SplitsAndCapitalisesPersonsAndFirms) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> in;
        std::string first, middle, last, title, firm;
        int warning;
    } cases[] = {
        {{{"Last Name", "dr. john q. public jr."}}, "John", "Q.", "Public Jr.", "Dr.", "", 0},
        {{{"First Name", "MARIA"}, {"Last Name", "van der berg"}}, "Maria", "", "Van Der Berg", "", "", 0},
        {{{"First Name", "Mr peter"}, {"Middle Name", "j"}, {"Last Name", "okafor phd"}}, "Peter", "J", "Okafor PhD", "Mr.",
         "", 0},
        {{{"Firm Name", "kestrel tools limited"}}, "", "", "", "", "Kestrel Tools Ltd", 0},
        {{{"Firm Name", "OSPREY PAINTS INCORPORATED"}}, "", "", "", "", "Osprey Paints Inc", 0},
        // A given name the configuration does not list is only a warning.
        {{{"First Name", "zebulon"}, {"Last Name", "marsh"}}, "Zebulon", "", "Marsh", "", "", kNameEngineWarning},
    };
    COVNameEngine engine;
    ASSERT_EQ(engine.Open("tn.cfg", ConfigRoot().c_str(), nullptr), 1) << Text(engine.GetErrorText());
    for (const Case& c : cases) {
        ASSERT_EQ(engine.ClearInput(), 1);
        for (const auto& [field, value] : c.in) ASSERT_EQ(engine.SetField(field, value), 1);
        // Parse returns 1 for the warning case too; only the error code checked next tells it from
        // a clean parse.
        ASSERT_EQ(engine.Parse(), 1) << c.in[0].second << ": " << Text(engine.GetErrorText());
        EXPECT_EQ(engine.GetErrorCode(), c.warning) << c.in[0].second;
        EXPECT_EQ(Text(engine.GetField("First Name")), Shown(c.first)) << c.in[0].second;
        EXPECT_EQ(Text(engine.GetField("Middle Name")), Shown(c.middle)) << c.in[0].second;
        EXPECT_EQ(Text(engine.GetField("Last Name")), Shown(c.last)) << c.in[0].second;
        EXPECT_EQ(Text(engine.GetField("Professional Title")), Shown(c.title)) << c.in[0].second;
        EXPECT_EQ(Text(engine.GetField("Firm Name")), Shown(c.firm)) << c.in[0].second;
    }
    // A field outside the table reads as null without asking the engine.
    EXPECT_EQ(engine.GetField("Nickname"), nullptr);
    // The last case parsed with kNameEngineWarning, so the 0 shows that the warning does not
    // outlast the reads after it.
    EXPECT_EQ(engine.GetErrorCode(), 0);
}

// At this level the warning stays visible to the caller as code 103 with its text, although Parse
// reports success. The text quotes the capitalised "Quill", not the input "quill".
TEST(NameEngine, TheUnknownWordWarningIsRecordedWhileParsingSucceeds) {
    COVNameEngine engine;
    ASSERT_EQ(engine.Open("tn.cfg", ConfigRoot().c_str(), nullptr), 1);
    ASSERT_EQ(engine.ClearInput(), 1);
    ASSERT_EQ(engine.SetField("First Name", "quill"), 1);
    EXPECT_EQ(engine.Parse(), 1);
    EXPECT_EQ(engine.GetErrorCode(), 103);
    EXPECT_EQ(Text(engine.GetErrorText()), "Unknown word. \"Quill\" is not a known given name");
}

// Only fields present in the records weigh in. Equal last names with different first names give
// (2*0 + 4*100) / 6 = 66.7, shown as 66, since the fraction is cut off; equal first names alone
// give 200 / 6, shown as 33. For the firm without "Ltd", two shared tokens among three and two
// make an overlap of 4/5, and (4*80 + 3*100) / 7 = 88.6 reads as 88. The first pair reaches 100
// because "anna lindqvist" is split before it is compared.
TEST(MatchEngine, PairsOfRecordsWithTheirVerdictsAndScores) {
    using Fields = std::vector<std::pair<const char*, const char*>>;
    // Score: the weighted mean of the fields' token overlaps (firmindv.cfg: first 2, last 4, firm 4,
    // street 3); a duplicate from 80 (strict.cfg: firm and street alone, from 95).
    struct Case {
        std::string config;
        Fields one, two;
        int duplicate;
        std::string score;
    } cases[] = {
        {"firmindv.cfg", {{"First Name", "Anna"}, {"Last Name", "Lindqvist"}}, {{"Last Name", "anna lindqvist"}}, 1, "100"},
        {"firmindv.cfg", {{"First Name", "Anna"}, {"Last Name", "Lindqvist"}}, {{"First Name", "Ben"}, {"Last Name", "Lindqvist"}},
         0, "66"},
        {"firmindv.cfg", {{"First Name", "Anna"}, {"Last Name", "Lindqvist"}}, {{"First Name", "Anna"}, {"Last Name", "Berg"}},
         0, "33"},
        {"firmindv.cfg", {{"Firm Name", "Kestrel Tools Ltd"}, {"Street Address", "12 Harbour Road"}},
         {{"Firm Name", "Kestrel Tools"}, {"Street Address", "12 Harbour Rd"}}, 1, "88"},
        {TestConfig("strict.cfg"), {{"Firm Name", "Kestrel Tools Ltd"}, {"Street Address", "12 Harbour Road"}},
         {{"Firm Name", "Kestrel Tools Ltd"}, {"Street Address", "12 harbour rd"}}, 1, "100"},
    };
    for (const Case& c : cases) {
        // A new object for each case, because the configuration is fixed by Init and differs
        // between the cases.
        COVDeDupObject object;
        ASSERT_EQ(object.Init(c.config.c_str(), ConfigRoot().c_str(), nullptr), 1) << Text(object.GetError());
        // Both records have to be completed by their end calls before IsDuplicate can compare
        // them.
        for (int record : {1, 2}) {
            ASSERT_EQ(record == 1 ? object.BeginSetValue1() : object.BeginSetValue2(), 1);
            for (const auto& [field, value] : record == 1 ? c.one : c.two)
                ASSERT_EQ(record == 1 ? object.SetValue1(field, value) : object.SetValue2(field, value), 1);
            ASSERT_EQ(record == 1 ? object.EndSetValue1() : object.EndSetValue2(), 1) << Text(object.GetError());
        }
        EXPECT_EQ(object.IsDuplicate(), c.duplicate) << c.one[0].second << " / " << c.two[0].second;
        // The score is read after the verdict, as it belongs to the comparison that IsDuplicate
        // has just made.
        EXPECT_EQ(Text(object.GetScore()), c.score) << c.one[0].second << " / " << c.two[0].second;
    }
}

}  // namespace
