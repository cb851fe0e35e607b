// Records a component makes in other components, on a copy of the sample with follow-up and
// mailing tables added: generated activities with their texts cut to the field, and a
// correspondence with its recipient and enclosure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/sample_fixture.h"

namespace {

// Generates activities and correspondences from sample components and reads the outcome back from
// the tables, so that what was stored is checked and not just what a component reports. Component
// opens a new business object each time and keeps it in m_objects; Campaign builds on it to write
// a source record. CreateCorrespondence leaves its letter unwritten, so a test writes the letter
// first and then looks up its recipients and enclosures by the letter's id.
class ActivitySampleTest : public omtest::SampleTest {
protected:
    std::string Fixture() const override { return "activity"; }
    void TearDown() override {
        // The objects go before the base teardown, because they were got through that fixture.
        for (COVBusObj* bo : m_objects) bo->Release();
        m_objects.clear();
        omtest::SampleTest::TearDown();
    }
    // A component of a new business object, released with the test.
    COVBusComp* Component(const char* bo, const char* name) {
        COVBusObj* obj = BusObj(bo);
        if (!obj) return nullptr;
        // Kept before the component is looked up, so the object is released even when the lookup
        // fails.
        m_objects.push_back(obj);
        return BusComp(obj, name);
    }
    // The campaign written with these values, current in its component.
    COVBusComp* Campaign(const char* name, const char* contact, const char* leaflet) {
        COVBusComp* campaign = Component("AT Mailing", "AT Campaign");
        if (!campaign) return nullptr;
        EXPECT_EQ(campaign->Execute(0, 0, 0), 0) << storetest::FirstMessage(*campaign);
        EXPECT_EQ(campaign->NewRecord(1), 0) << storetest::FirstMessage(*campaign);
        // An empty contact or leaflet is set like any other value; that is how a case gets a
        // campaign that names none.
        for (const auto& [field, value] : {std::pair{"Name", name}, std::pair{"Contact Id", contact},
                                           std::pair{"Leaflet Id", leaflet}})
            EXPECT_EQ(campaign->SetFieldValue(field, value, 0, 0), 0) << field << storetest::FirstMessage(*campaign);
        EXPECT_EQ(campaign->WriteRecord(), 0) << storetest::FirstMessage(*campaign);
        return campaign;
    }

    // In the order they were opened: the tests take back() as the object of the component they
    // just got.
    std::vector<COVBusObj*> m_objects;
};

// Of the twelve bytes, nine are left before the dots. "Call Ana now!" has thirteen bytes and keeps
// "Call Ana ". In "Call Moxéndo" the accented letter takes bytes nine and ten, so the cut falls
// back to eight; in "Call Joé today" it ends on byte nine and stays. Four three-byte characters
// make exactly twelve and are not cut.
TEST_F(ActivitySampleTest, GeneratedActivitiesKeepWhatFitsTheField) {
    struct Case {
        const char* what;
        std::string text;
        int truncate;
        std::string stored;  // empty: refused, nothing made
        // What GenerateActivities must return; the cases that store a text leave it zero.
        uint16_t status = 0;
    };
    // The summary's column keeps twelve bytes.
    const Case cases[] = {
        {"exactly the text length", "Call Ana now", 1, "Call Ana now"},
        {"one byte more", "Call Ana now!", 1, "Call Ana ..."},
        {"a two-byte character across the cut", "Call Mox\xc3\xa9ndo", 1, "Call Mox..."},
        {"a two-byte character before the cut", "Call Jo\xc3\xa9 today", 1, "Call Jo\xc3\xa9..."},
        {"a three-byte character across the cut", "Pay 1234\xe2\x82\xac now", 1, "Pay 1234..."},
        {"a multibyte text that fits", "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", 1,
         "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"},
        {"too long without truncate", "Call Ana now, and again", 0, "", OVMSG_SQLOBJ_VALUE_TOO_LONG},
    };
    COVBusComp* account = Component("Account", "Account");
    ASSERT_TRUE(account);
    CStringArray fields{"Summary"};
    // The table is not emptied between cases, so the expected count is the running total of
    // activities made.
    size_t made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CStringArray> rows{{c.text}};
        ASSERT_EQ(account->GenerateActivities("AT Follow Up", "AT Follow Up", fields, rows, 1, c.truncate), c.status)
            << storetest::FirstMessage(*account);
        // A refused text must leave the count where it was, which shows that no partial activity
        // was stored.
        if (!c.status) ++made;
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_AT_FOLLOWUP"), std::vector<std::string>{std::to_string(made)});
        if (!c.status) {
            // The stored texts differ from case to case, so exactly one row may match.
            EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_AT_FOLLOWUP WHERE SUMMARY = '" + c.stored + "'"),
                      std::vector<std::string>{"1"});
        }
    }
    // Each is the user's to do, planned for a day.
    EXPECT_EQ(Sql("SELECT DISTINCT OWNER_ID, KIND, DUE_DATE <> '' FROM OV_AT_FOLLOWUP"),
              std::vector<std::string>{"0-EMP1|To Do|1"});
}

TEST_F(ActivitySampleTest, SeveralRowsMakeOneActivityEach) {
    COVBusComp* account = Component("Account", "Account");
    ASSERT_TRUE(account);
    CStringArray fields{"Summary", "Type"};
    // The second row is shorter than the list of fields: it has a summary and no type. Its KIND
    // must come out empty, and not as the "To Do" that an activity gets when the type is not among
    // the fields.
    std::vector<CStringArray> rows{{"First call", "Call"}, {"Second call"}};
    ASSERT_EQ(account->GenerateActivities("AT Follow Up", "AT Follow Up", fields, rows, 1, 1), 0)
        << storetest::FirstMessage(*account);
    // A field the row gives no text for is emptied; a field of the row overrides the to do.
    EXPECT_EQ(Sql("SELECT IFNULL(SUMMARY, ''), IFNULL(KIND, '') FROM OV_AT_FOLLOWUP ORDER BY SUMMARY"),
              (std::vector<std::string>{"First call|Call", "Second call|"}));
}

TEST_F(ActivitySampleTest, ACorrespondenceGetsTheRecipientAndEnclosureItsSourceNames) {
    struct Case {
        const char* what;
        const char* contact;
        const char* leaflet;
        // The ids expected in the recipient and enclosure tables; an empty list means that no row
        // may be there for the letter.
        std::vector<std::string> recipients;
        std::vector<std::string> enclosures;
    };
    const Case cases[] = {
        {"both named", "0-CON1", "LF-7", {"0-CON1"}, {"LF-7"}},
        {"no recipient: nothing attached", "", "LF-8", {}, {}},
        {"no enclosure", "0-CON2", "", {"0-CON2"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* campaign = Campaign(c.what, c.contact, c.leaflet);
        ASSERT_TRUE(campaign);
        // Campaign opened its business object last, so back() is the campaign's own object, and
        // the letter is made beside its source.
        COVBusObj* mailing = m_objects.back();
        ASSERT_EQ(campaign->CreateCorrespondence(mailing), 0) << storetest::FirstMessage(*campaign);
        // A source that names no recipient or no enclosure is no error, so no message may be left
        // behind either.
        EXPECT_FALSE(campaign->HasErrorMsg());
        // The letter is left new in its component, written by its own write.
        COVBusComp* letter = BusComp(mailing, "Correspondence");
        ASSERT_TRUE(letter);
        // The new letter has its id before it is written. The id is taken now because it is the
        // key for reading all three tables afterwards.
        std::string id;
        ASSERT_EQ(letter->GetIdValue(id), 0);
        ASSERT_FALSE(id.empty());
        // Setting a field here shows that the letter can still be edited after its recipient and
        // enclosure were attached.
        ASSERT_EQ(letter->SetFieldValue("Subject", c.what, 0, 0), 0) << storetest::FirstMessage(*letter);
        ASSERT_EQ(letter->WriteRecord(), 0) << storetest::FirstMessage(*letter);
        EXPECT_EQ(Sql("SELECT SUBJECT FROM OV_AT_LETTER WHERE ROW_ID = '" + id + "'"), std::vector<std::string>{c.what});
        EXPECT_EQ(Sql("SELECT CONTACT_ID FROM OV_AT_LETTER_TO WHERE LETTER_ID = '" + id + "'"), c.recipients);
        EXPECT_EQ(Sql("SELECT LEAFLET_ID FROM OV_AT_LETTER_ENCL WHERE LETTER_ID = '" + id + "'"), c.enclosures);
    }
}

TEST_F(ActivitySampleTest, EachSelectedContactIsARecipientWhenTheSourceNamesItsId) {
    struct Case {
        const char* what;
        std::vector<uint16_t> toggled;  // rows toggled, the current record selected with the first
        std::vector<std::string> recipients;
    };
    // The addressees by last name: Ana Moreira (0-CON1), then Rui Teixeira (0-CON2).
    const Case cases[] = {
        {"no selection: the current record", {}, {"0-CON1"}},
        {"the second added to the current", {1}, {"0-CON1", "0-CON2"}},
        {"the current toggled out again", {1, 0}, {"0-CON2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* addressees = Component("AT Mailing", "AT Addressee");
        ASSERT_TRUE(addressees);
        COVBusObj* mailing = m_objects.back();
        // Limited to two contacts, so that the row numbers in the cases are known: row 0 is 0-CON1
        // and row 1 is 0-CON2.
        ASSERT_EQ(addressees->SetSearchSpec("[Id] = '0-CON1' OR [Id] = '0-CON2'"), 0);
        ASSERT_EQ(addressees->Execute(0, 0, 0), 0) << storetest::FirstMessage(*addressees);
        ASSERT_EQ(addressees->Home(), 0);
        std::string first;
        ASSERT_EQ(addressees->GetIdValue(first), 0);
        // The cases rest on this order; if the sort changed, the test stops here and not at a
        // puzzling list of recipients.
        ASSERT_EQ(first, "0-CON1");
        COVRecordingObserver observer;
        // The registration number is what SetWorkSetSize and SelectRow take to know whose rows are
        // meant.
        const int reg = addressees->RegNotifyObj(&observer);
        // Ten rows are room enough for both contacts, so neither toggle needs a scroll.
        ASSERT_EQ(addressees->SetWorkSetSize(static_cast<uint16_t>(reg), 10, 1), 0);
        // Traced for {1, 0}: toggling row 1 also selects the current row 0, giving both; toggling
        // row 0 then takes it out and leaves 0-CON2. With no toggles there is no selection, and
        // the current record is used.
        for (uint16_t row : c.toggled)
            ASSERT_EQ(addressees->SelectRow(static_cast<uint16_t>(reg), row, 1, 0, 0), 0)
                << storetest::FirstMessage(*addressees);
        ASSERT_EQ(addressees->CreateCorrespondence(mailing), 0) << storetest::FirstMessage(*addressees);
        COVBusComp* letter = BusComp(mailing, "Correspondence");
        ASSERT_TRUE(letter);
        std::string id;
        ASSERT_EQ(letter->GetIdValue(id), 0);
        ASSERT_EQ(letter->WriteRecord(), 0) << storetest::FirstMessage(*letter);
        // Sorted by id, since the expected lists are in that order and the table promises none.
        EXPECT_EQ(Sql("SELECT CONTACT_ID FROM OV_AT_LETTER_TO WHERE LETTER_ID = '" + id + "' ORDER BY CONTACT_ID"),
                  c.recipients);
        EXPECT_TRUE(Sql("SELECT LEAFLET_ID FROM OV_AT_LETTER_ENCL WHERE LETTER_ID = '" + id + "'").empty());
        // Unregistered while the observer still exists; it is a local of this round and ends with
        // it.
        addressees->UnRegNotifyObj(reg);
    }
}

}  // namespace
