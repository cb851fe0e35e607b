// The forecast lists that follow the master forecast: their search on the current master
// forecast, the searches that position it, the methods by name and the re-query on its moves.
// The sample's forecasts 0-PF1 to 0-PF3 are "Spring Outlook 2025"'s, 0-PF4 to 0-PF6 "Summer
// Outlook 2025"'s.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objmgr/tests/recording_observer.h"
#include "plugins/quotefcst/forecast_strings.h"
#include "plugins/quotefcst/tests/forecast_fixture.h"

namespace {

constexpr const char* kSpring = "[Name] = \"Spring Outlook 2025\"";
constexpr const char* kSummer = "[Name] = \"Summer Outlook 2025\"";

class MstrFcstChildTest : public fctest::ForecastTest {
protected:
    static std::string Search(COVBusComp* bc, const char* name = kMFNameSearch) {
        std::string spec;
        bc->GetNamedSearch(name, spec);
        return spec;
    }
    // The ids of the rows of the query and the current one after "@".
    static std::string Rows(COVBusComp* bc) {
        std::string current;
        if (bc->CheckActiveRow() == 0) bc->FieldValue("Id", current);
        bc->ClearErrorMsg();
        std::string rows;
        long count = 0;
        bc->GetNumRows(count);
        return std::to_string(count) + "@" + current;
    }
    // A recording observer on a component for the scope, so that a failed assertion does not
    // leave it registered.
    class Watched {
    public:
        explicit Watched(COVBusComp* bc) : m_bc(bc), m_registration(bc->RegNotifyObj(&observer)) {}
        ~Watched() { m_bc->UnRegNotifyObj(m_registration); }
        Watched(const Watched&) = delete;
        Watched& operator=(const Watched&) = delete;
        COVRecordingObserver observer;

    private:
        COVBusComp* m_bc;
        int m_registration;
    };
    // "Person Forecast" queried once.
    COVBCMstrFcstChild* Queried() {
        COVBCMstrFcstChild* forecasts = Forecasts();
        if (forecasts) {
            EXPECT_EQ(forecasts->Execute(0, 0, 0), 0) << storetest::FirstMessage(*forecasts);
        }
        return forecasts;
    }
};

TEST_F(MstrFcstChildTest, TheFirstQueryFollowsTheFirstMasterForecast) {
    COVBCMstrFcstChild* forecasts = Forecasts();
    ASSERT_TRUE(forecasts);
    ASSERT_EQ(forecasts->Execute(0, 0, 0), 0) << storetest::FirstMessage(*forecasts);
    COVBusComp* masters = forecasts->GetMstrFcstBusComp();
    ASSERT_TRUE(masters);
    EXPECT_EQ(masters->IsExecuted(), 1);
    EXPECT_EQ(Value(masters, "Id"), "0-MF1");
    EXPECT_EQ(Search(forecasts), kSpring);
    forecasts->Home();
    EXPECT_EQ(Value(forecasts, "Id"), "0-PF1");
}

TEST_F(MstrFcstChildTest, SetFalseFirstExecuteLeavesTheMasterForecastUnqueried) {
    COVBCMstrFcstChild* forecasts = Forecasts();
    ASSERT_TRUE(forecasts);
    CStringArray args;
    std::string result = "kept";
    ASSERT_EQ(forecasts->InvokeMethod("SetFalseFirstExecuteMstrFcst", args, result), 0);
    EXPECT_EQ(forecasts->IsFirstExecuteMstrFcst(), 0);
    ASSERT_EQ(forecasts->Execute(0, 0, 0), 0);
    EXPECT_EQ(forecasts->GetMstrFcstBusComp()->IsExecuted(), 0);
    // The names are exact: another spelling goes to the base, which knows no such method.
    EXPECT_EQ(forecasts->InvokeMethod("notifychangedmstrfcst", args, result), 27244);
    EXPECT_EQ(forecasts->InvokeMethod("NotifyChangedMstrFcst", args, result), 0);
}

TEST_F(MstrFcstChildTest, TheSearchesPositionTheMasterForecast) {
    COVBCMstrFcstChild* forecasts = Queried();
    ASSERT_TRUE(forecasts);
    COVBusComp* masters = forecasts->GetMstrFcstBusComp();
    Watched watch(masters);

    // The current master forecast named: set without a move.
    EXPECT_EQ(forecasts->SetNamedSearch(kMFNameSearch, kSpring, 0), 0);
    EXPECT_TRUE(watch.observer.Take("NotifyNewActiveRow").empty());

    // Another one named: the master forecast moves to it.
    EXPECT_EQ(forecasts->SetNamedSearch(kMFNameSearch, kSummer, 0), 0) << storetest::FirstMessage(*forecasts);
    EXPECT_EQ(Value(masters, "Id"), "0-MF2");
    EXPECT_EQ(Search(forecasts), kSummer);

    // A preference after the master forecast's query: stored as it is, nothing moved.
    EXPECT_EQ(forecasts->SetNamedSearch(kMFPreferenceSearch, kSpring, 0), 0);
    EXPECT_EQ(Search(forecasts, kMFPreferenceSearch), kSpring);
    EXPECT_EQ(Value(masters, "Id"), "0-MF2");

    // A missing name: 27467, the master forecast back on its record, the search unchanged.
    EXPECT_EQ(forecasts->SetNamedSearch(kMFNameSearch, "[Name] = \"No Such Outlook\"", 0), OVMSG_MF_NOT_FOUND);
    EXPECT_EQ(Value(masters, "Id"), "0-MF2");
    EXPECT_EQ(Search(forecasts), kSummer);
}

TEST_F(MstrFcstChildTest, APreferenceBeforeTheMasterForecastsQueryPositionsIt) {
    COVBCMstrFcstChild* forecasts = Forecasts();
    ASSERT_TRUE(forecasts);
    ASSERT_EQ(forecasts->SetNamedSearch(kMFPreferenceSearch, kSummer, 0), 0) << storetest::FirstMessage(*forecasts);
    COVBusComp* masters = forecasts->GetMstrFcstBusComp();
    EXPECT_EQ(masters->IsExecuted(), 1);
    EXPECT_EQ(Value(masters, "Id"), "0-MF2");
    EXPECT_EQ(Search(forecasts), kSummer);
    EXPECT_EQ(Search(forecasts, kMFPreferenceSearch), "");
    // A missing name after a query made here: the master forecast is marked unqueried again.
    COVBCMstrFcstChild* managed = Forecasts("Managed Person Forecast");
    ASSERT_TRUE(managed);
    masters->SetExecuted(0);
    EXPECT_EQ(managed->SetNamedSearch(kMFPreferenceSearch, "[Name] = \"No Such Outlook\"", 0), OVMSG_MF_NOT_FOUND);
    EXPECT_EQ(masters->IsExecuted(), 0);
}

TEST_F(MstrFcstChildTest, WithoutAMasterForecastTheNameIsEmpty) {
    COVBCMstrFcstChild* forecasts = Forecasts();
    ASSERT_TRUE(forecasts);
    COVBusComp* masters = forecasts->GetMstrFcstBusComp();
    ASSERT_EQ(masters->SetSearchSpec("[Name] = \"No Such Outlook\""), 0);
    ASSERT_EQ(masters->Execute(0, 0, 0), 0);
    forecasts->NotifyChangedMstrFcst();
    // The empty quoted name, which the search layer keeps as the test for an empty field.
    EXPECT_EQ(Search(forecasts), "[Name] IS NULL");
    ASSERT_EQ(forecasts->Execute(0, 0, 0), 0);
    EXPECT_EQ(Rows(forecasts), "0@");
}

TEST_F(MstrFcstChildTest, TheForecastsFollowTheMasterForecast) {
    COVBCMstrFcstChild* forecasts = Queried();
    ASSERT_TRUE(forecasts);
    COVBusComp* masters = forecasts->GetMstrFcstBusComp();
    Watched watch(forecasts);

    // A move: the list of the other master forecast, on its latest forecast.
    ASSERT_EQ(masters->NextRecord(), 0);
    EXPECT_EQ(watch.observer.Take("NotifyExecute").size(), 1u);
    EXPECT_EQ(Rows(forecasts), "3@0-PF6");
    // A new record: nothing of the new name.
    ASSERT_EQ(masters->NewRecord(0), 0);
    EXPECT_EQ(watch.observer.Take("NotifyExecute").size(), 1u);
    EXPECT_EQ(Rows(forecasts), "0@");
    ASSERT_EQ(masters->UndoRecord(0), 0);
    ASSERT_EQ(masters->PositionById("0-MF2", 0), 0);
    EXPECT_EQ(Rows(forecasts), "3@0-PF6");
    watch.observer.Take();
    // A change of data: the renamed master forecast has no forecasts yet.
    ASSERT_EQ(masters->SetFieldValue("Name", "Summer Outlook 2025 b", 0, 0), 0);
    masters->NotifyNewData();
    EXPECT_EQ(watch.observer.Take("NotifyExecute").size(), 1u);
    EXPECT_EQ(Rows(forecasts), "0@");
    ASSERT_EQ(masters->UndoRecord(0), 0);
    // A delete: the master forecast left goes on, and its forecasts with it.
    ASSERT_EQ(masters->PositionById("0-MF2", 0), 0);
    watch.observer.Take();
    ASSERT_EQ(masters->DeleteRecord(0), 0) << storetest::FirstMessage(*masters);
    EXPECT_FALSE(watch.observer.Take("NotifyExecute").empty());
    EXPECT_EQ(Value(masters, "Id"), "0-MF1");
    EXPECT_EQ(Rows(forecasts), "3@0-PF3");
}

TEST_F(MstrFcstChildTest, AForgottenMasterForecastIsNoLongerFollowed) {
    COVBCMstrFcstChild* forecasts = Queried();
    ASSERT_TRUE(forecasts);
    COVBusComp* masters = forecasts->GetMstrFcstBusComp();
    forecasts->NotifyDestroyMstrFcst();
    EXPECT_EQ(forecasts->GetMstrFcstBusComp(), nullptr);
    ASSERT_EQ(masters->NextRecord(), 0);
    EXPECT_EQ(Search(forecasts), kSpring);
    // The business object goes with both; neither calls the other any more.
    m_bo->Release();
    m_bo = nullptr;
}

}  // namespace
