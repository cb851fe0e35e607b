// Cleansing and de-duplication of business components, end to end: a copy of the sample with
// tests/dedup/dedup.rdef and its rows, both features switched on in the copy's configuration, our
// own engines loaded by name from the program folder, read back from the database.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/profile.h"
#include "plugins/appbase/tests/appbase_fixture.h"

namespace {

// Edits accounts, addresses and contacts, writes them, and checks the returned status, the
// components and the tables. An armed account with a changed watched field is refused with 25024
// and its matches are recorded in OV_DD_RESULT; writing again or choosing a match ends that state.
// Except in the last test, the components come from one business object kept for the test, so a
// child shows the rows of the account positioned before it: Account() has to run before Child().
constexpr const char* kAccountBC = "DD Account Überblick";
constexpr const char* kResultsBC = "DeDuplication Results (Account)";
// Sorted by the duplicate's id, so the tests can rely on 1-DDA2 coming before 1-DDA3.
constexpr const char* kResultsQuery =
    "SELECT REQUEST_ID, OBJECT_NAME, OBJECT_ID, DUP_OBJECT_ID, TOTAL_SCORE FROM OV_DD_RESULT ORDER BY DUP_OBJECT_ID";

class DeDupTest : public abtest::AppBaseTest {
protected:
    std::string Fixture() const override { return "dedup"; }

    // The order matters: Prepare makes the copy, EnableFeatures changes its configuration, and
    // Start runs with the result. A failed ASSERT leaves only the function it stands in, so each
    // step is followed by a check before the next one builds on it.
    void SetUp() override {
        Prepare();
        if (HasFatalFailure()) return;
        EnableFeatures();
        if (HasFatalFailure()) return;
        Start();
    }
    // The copy's configuration with both features on, read again; the engines' configuration
    // files in the copy's client root.
    void EnableFeatures() {
        const std::string file = ov::JoinPath(m_dir, "ORVANE.CFG");
        std::string error;
        std::optional<ov::Profile> profile = ov::Profile::Open(file, error);
        ASSERT_TRUE(profile) << error;
        ASSERT_TRUE(profile->Set("DataCleansing", "Enable", "TRUE"));
        ASSERT_TRUE(profile->Set("DeDuplication", "Enable", "TRUE"));
        // Has to come before ReadFile below, which reads the settings from the disk and not from
        // this profile.
        ASSERT_TRUE(profile->Save(error)) << error;
        std::filesystem::copy(ov::test::SampleDir() + "/IdCentric", ov::JoinPath(m_dir, "IdCentric"));
        // Kept aside because the configuration object is replaced by a new one, which would lose
        // the repository name set on the old one.
        const std::string repository = m_config->m_cdfName;
        m_config = std::make_unique<COVProductConfig>();
        ASSERT_EQ(m_config->ReadFile(file.c_str()), 1);
        m_config->m_cdfName = repository;
    }
    // The account of that id, with de-duplication armed as the applets arm it.
    COVBusObj* Bo() {
        // Created at first use and then shared, so that the account, its children and the results
        // component belong together.
        if (!m_bo) m_bo = BusObj("DD Account");
        return m_bo;
    }
    // Returns null only when the component cannot be had; a failed query or positioning is
    // recorded as a test failure and the component is still returned. With armed false the account
    // merely serves as the parent of a child component.
    COVBusComp* Account(const std::string& id, bool armed = true) {
        COVBusComp* account = BusComp(Bo(), kAccountBC);
        if (!account) return nullptr;
        EXPECT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
        EXPECT_EQ(account->PositionById(id, 0), 0) << storetest::FirstMessage(*account);
        if (armed) {
            EXPECT_EQ(Invoke(account, "Hello"), "");
        }
        return account;
    }
    COVBusComp* Child(const char* name) {
        COVBusComp* bc = BusComp(Bo(), name);
        if (bc) {
            EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
            // The status is ignored on purpose: an account may have no rows in this child, as
            // 1-DDA1 has no address at first.
            bc->Home();
        }
        return bc;
    }
    // A failed read becomes a text with its status, so it fails the comparison visibly instead of
    // passing for an empty field.
    static std::string Field(COVBusComp* bc, const char* field) {
        std::string value;
        if (uint16_t status = bc->FieldValue(field, value)) return "status " + std::to_string(status);
        return value;
    }
    // The ids the results component shows.
    std::vector<std::string> ShownResults() {
        COVBusComp* results = BusComp(Bo(), kResultsBC);
        std::vector<std::string> shown;
        for (uint16_t moved = results->Home(); moved == 0; moved = results->NextRecord())
            shown.push_back(Field(results, "Dup Object Id") + " " + Field(results, "Total Score"));
        // The loop ends on a status other than 0, and the message that may come with it must not
        // stay on the component for later checks.
        results->ClearErrorMsg();
        // Makes the comparison independent of the order in which the component shows its rows.
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    // A duplicate refused: the two alike accounts of the postcode recorded under one request.
    COVBusComp* RefusedChange() {
        COVBusComp* account = Account("1-DDA1");
        // Only the full stop is new, and that is enough to count as a change. The edit is still
        // pending when the account is returned, which the tests of the second write and of the
        // choice build on.
        EXPECT_EQ(account->SetFieldValue("Name", "Kestrel Tools Ltd.", 0, 0), 0) << storetest::FirstMessage(*account);
        EXPECT_EQ(account->WriteRecord(), 25024) << storetest::FirstMessage(*account);
        return account;
    }

    COVBusObj* m_bo = nullptr;
};

TEST_F(DeDupTest, AChangedWatchedFieldIsRefusedWithTheDuplicatesRecordedAndShown) {
    RefusedChange();
    const std::vector<std::string> rows = Sql(kResultsQuery);
    ASSERT_EQ(rows.size(), 2u);
    // The request id is generated, so it is taken from the first row; the second row must then
    // carry the same one.
    const std::string request = rows[0].substr(0, rows[0].find('|'));
    EXPECT_FALSE(request.empty());
    // Firm, street, city and postcode weighted 4, 3, 1, 1: the same firm and address score 100; the
    // firm without "Ltd" scores 80 on the name and 91 in all.
    // The component's name cut to 15 characters, not bytes.
    EXPECT_EQ(rows[0], request + "|DD Account Über|1-DDA1|1-DDA2|100");
    // The weights add up to 9: (4 * 80 + 3 * 100 + 100 + 100) / 9 is 91.1, stored as 91.
    EXPECT_EQ(rows[1], request + "|DD Account Über|1-DDA1|1-DDA3|91");
    EXPECT_EQ(ShownResults(), (std::vector<std::string>{"1-DDA2 100", "1-DDA3 91"}));
    // The stored name still lacks the full stop: the refused write did not reach the table.
    EXPECT_EQ(Column("OV_ACCOUNT", "NAME", "1-DDA1"), "Kestrel Tools Ltd");
}

TEST_F(DeDupTest, ATokenAndIdsThatCarrySearchSyntaxReachTheSearchesAsValues) {
    // The double quote delimits values in a search specification, so pasted in unescaped it would
    // end the value early. Both accounts get the same token, which keeps them candidates for each
    // other; 1-DDA3 is left out, so one row is expected instead of two.
    Sql("UPDATE OV_ACCOUNT_DD SET POSTCODE = 'K1A \"0B1', DEDUP_TOKEN = 'K1A \"0B1' WHERE PAR_ROW_ID IN ('1-DDA1', '1-DDA2')");
    COVBusComp* account = Account("1-DDA1");
    ASSERT_EQ(account->SetFieldValue("Name", "Kestrel Tools Ltd.", 0, 0), 0) << storetest::FirstMessage(*account);
    EXPECT_EQ(account->WriteRecord(), 25024) << storetest::FirstMessage(*account);
    const std::vector<std::string> rows = Sql(kResultsQuery);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("|1-DDA1|1-DDA2|"), std::string::npos) << rows[0];
    EXPECT_EQ(ShownResults().size(), 1u);
}

TEST_F(DeDupTest, WritingAgainWithoutAChangeGoesThrough) {
    COVBusComp* account = RefusedChange();
    // The first refusal serves as the warning. With no further change the same record is written,
    // and the count of result rows stays at 2 because no new comparison is recorded.
    EXPECT_EQ(account->WriteRecord(), 0) << storetest::FirstMessage(*account);
    EXPECT_EQ(Column("OV_ACCOUNT", "NAME", "1-DDA1"), "Kestrel Tools Ltd.");
    EXPECT_EQ(Sql(kResultsQuery).size(), 2u);
}

TEST_F(DeDupTest, ChoosingADuplicateUndoesThePendingRecordAndShowsTheMatch) {
    COVBusComp* account = RefusedChange();
    EXPECT_EQ(Invoke(account, "DoDeDuplicate", {"1-DDA2"}), "");
    EXPECT_EQ(Field(account, "Id"), "1-DDA2");
    EXPECT_EQ(Field(account, "Name"), "Kestrel Tools Limited");
    // Nothing is pending any more, so this write succeeds without storing the refused name, as the
    // next check shows.
    EXPECT_EQ(account->WriteRecord(), 0);
    EXPECT_EQ(Column("OV_ACCOUNT", "NAME", "1-DDA1"), "Kestrel Tools Ltd");
    // A record the user cannot see, and no record.
    EXPECT_EQ(Invoke(account, "DoDeDuplicate", {"1-NONE"}), "status 27231");
    EXPECT_EQ(Invoke(account, "DoDeDuplicate", {""}), "status 65535");
}

TEST_F(DeDupTest, ChoosingBeforeAnyComparisonIsRefused) {
    // Armed, but never written, so there is no comparison whose match could be chosen.
    COVBusComp* account = Account("1-DDA1");
    EXPECT_EQ(Invoke(account, "DoDeDuplicate", {"1-DDA2"}), "status 65535");
}

TEST_F(DeDupTest, MergingTwoSelectedAccountsMovesTheContactsToTheSurvivor) {
    COVBusComp* account = Account("1-DDA1");
    // Limits what SelectAll takes to the two accounts to be merged.
    ASSERT_EQ(account->SetSearchSpec("[Id] = \"1-DDA1\" OR [Id] = \"1-DDA2\""), 0);
    ASSERT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
    // The record positioned on here is the one that survives the merge; 1-DDA2 is gone afterwards.
    ASSERT_EQ(account->PositionById("1-DDA1", 0), 0);
    ASSERT_EQ(account->SelectAll(), 0) << storetest::FirstMessage(*account);
    ASSERT_EQ(account->MergeRecords(), 0) << storetest::FirstMessage(*account);
    EXPECT_EQ(Column("OV_ACCOUNT", "NAME", "1-DDA2"), "<no row>");
    EXPECT_EQ(Column("OV_CONTACT", "ACCOUNT_ID", "1-DDC2"), "1-DDA1");
    EXPECT_EQ(Column("OV_CONTACT", "ACCOUNT_ID", "1-DDC1"), "1-DDA1");
}

TEST_F(DeDupTest, AnAddressIsStoredCleansedAndAChangedPrimaryAddressChecksItsAccountAgain) {
    COVBusComp* account = Account("1-DDA1");
    COVBusComp* address = Child("DD Address");
    ASSERT_EQ(address->NewRecord(0), 0) << storetest::FirstMessage(*address);
    // Lower case and long forms, so that the cleansing shows: "north" becomes N, "road" RD,
    // "suite" STE and "oregon" OR. The line break in the street has to survive. The last value
    // makes the address the primary one, which is what sends the account to a new comparison.
    const std::pair<const char*, const char*> values[] = {{"Street", "12 north harbour road\r\nsuite 4"},
                                                          {"City", "millbrook"},
                                                          {"State", "oregon"},
                                                          {"Postcode", "40521-7003"},
                                                          {"QRX Primary Field", "Y"}};
    for (const auto& [field, value] : values)
        ASSERT_EQ(address->SetFieldValue(field, value, 0, 0), 0) << field << ": " << storetest::FirstMessage(*address);
    ASSERT_EQ(address->WriteRecord(), 0) << storetest::FirstMessage(*address);
    const std::vector<std::string> stored =
        Sql("SELECT ACCOUNT_ID, STREET, CITY, STATE, POSTCODE FROM OV_DD_ADDRESS WHERE ACCOUNT_ID = '1-DDA1'");
    EXPECT_EQ(stored, (std::vector<std::string>{"1-DDA1|12 N HARBOUR RD\r\nSTE 4|MILLBROOK|OR|40521-7003"}));
    // The account's watched fields did not change, yet its write now compares it again.
    EXPECT_EQ(account->WriteRecord(), 25024) << storetest::FirstMessage(*account);
    EXPECT_EQ(Sql(kResultsQuery).size(), 2u);
}

TEST_F(DeDupTest, AnUnknownPostcodeRefusesTheAddressWithTheEnginesText) {
    Account("1-DDA1");
    COVBusComp* address = Child("DD Address");
    ASSERT_EQ(address->NewRecord(0), 0) << storetest::FirstMessage(*address);
    // The second character is the letter O, not a zero.
    ASSERT_EQ(address->SetFieldValue("Postcode", "4O521", 0, 0), 0);
    EXPECT_EQ(address->WriteRecord(), 25046);
    EXPECT_NE(storetest::FirstMessage(*address).find("Postcode not recognised. \"4O521\" has none of the postcode forms"),
              std::string::npos)
        << storetest::FirstMessage(*address);
    EXPECT_TRUE(Sql("SELECT ROW_ID FROM OV_DD_ADDRESS WHERE ACCOUNT_ID = '1-DDA1'").empty());
}

TEST_F(DeDupTest, ContactNamesAreCleansedAndAnUnsplittableOneIsRefused) {
    // Cleansing a contact needs no armed account; this only sets the parent.
    Account("1-DDA4", false);
    COVBusComp* contact = Child("DD Contact");
    ASSERT_EQ(contact->PositionById("1-DDC4", 0), 0) << storetest::FirstMessage(*contact);
    // "zebulon" is no given name the engine knows: a warning, and the name is cleansed.
    ASSERT_EQ(contact->SetFieldValue("First Name", "zebulon", 0, 0), 0);
    ASSERT_EQ(contact->SetFieldValue("Last Name", "o'hara", 0, 0), 0);
    EXPECT_EQ(contact->WriteRecord(), 0) << storetest::FirstMessage(*contact);
    EXPECT_EQ(Column("OV_CONTACT", "FIRST_NAME || ' ' || LAST_NAME", "1-DDC4"), "Zebulon O'Hara");
    ASSERT_EQ(contact->SetFieldValue("Last Name", "4711", 0, 0), 0);
    EXPECT_EQ(contact->WriteRecord(), 25043);
    EXPECT_NE(storetest::FirstMessage(*contact).find("TRUENAME OUTPUT WARNING. All output lines built as EXTRA lines."),
              std::string::npos)
        << storetest::FirstMessage(*contact);
    // The name from the earlier, accepted write stays, so the refused one was not stored in part.
    EXPECT_EQ(Column("OV_CONTACT", "LAST_NAME", "1-DDC4"), "O'Hara");
}

TEST_F(DeDupTest, AChildIsPositionedOnItsParentsPrimary) {
    Account("1-DDA4", false);
    COVBusComp* address = Child("DD Address");
    // Starts on another address than the primary, so that PositionOnPrimary has to move to 1-DDD2.
    ASSERT_EQ(address->PositionById("1-DDD1", 0), 0) << storetest::FirstMessage(*address);
    EXPECT_EQ(Base(address)->PositionOnPrimary(), 0) << storetest::FirstMessage(*address);
    EXPECT_EQ(Field(address, "Id"), "1-DDD2");
    // Moves the shared parent to an account without addresses, where there is no primary to go to
    // and a status is returned instead.
    Account("1-DDA1", false);
    EXPECT_EQ(Base(Child("DD Address"))->PositionOnPrimary(), 27356);
}

TEST_F(DeDupTest, TheResultsComponentAcceptsItsTwoMethods) {
    COVBusComp* results = BusComp(Bo(), kResultsBC);
    for (const char* method : {"DeDuplicate", "Reset"}) {
        EXPECT_NE(results->CanInvokeMethod(method), 0) << method;
        EXPECT_EQ(Invoke(results, method), "") << method;
    }
    // A name outside the two is turned down, so the answers above are not given to just any
    // method.
    EXPECT_EQ(results->CanInvokeMethod("Assign"), 0);
}

TEST_F(DeDupTest, AComponentOfAnotherTypeHasNeitherFeature) {
    COVBusComp* person = Open("DD Person", "DD Person Account");
    ASSERT_TRUE(person);
    ASSERT_EQ(person->PositionById("1-DDA1", 0), 0);
    // The same call that arms the account component, so the missing comparison is not due to a
    // missing step.
    EXPECT_EQ(Invoke(person, "Hello"), "");
    ASSERT_EQ(person->SetFieldValue("Name", "kestrel tools ltd.", 0, 0), 0);
    // The postcode changes, yet the token checked below stays at 40521, and the lower-case name is
    // stored as typed: neither feature touched the record.
    ASSERT_EQ(person->SetFieldValue("Postcode", "40522", 0, 0), 0);
    EXPECT_EQ(person->WriteRecord(), 0) << storetest::FirstMessage(*person);
    EXPECT_EQ(Column("OV_ACCOUNT", "NAME", "1-DDA1"), "kestrel tools ltd.");
    EXPECT_EQ(Column("OV_ACCOUNT_DD", "DEDUP_TOKEN", "1-DDX1"), "40521");
    EXPECT_TRUE(Sql(kResultsQuery).empty());
}

}  // namespace
