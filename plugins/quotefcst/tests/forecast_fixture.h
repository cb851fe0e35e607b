// The fixture of the master forecast tests: a copy of the sample, changed by the test's SQL before
// the session starts, the model loaded and the sample's user logged on. The components are made by
// the object manager from the "Forecast" business object, their classes from the library the
// repository names.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "datamgr/repository/string_map_def.h"
#include "objmgr/tests/sample_fixture.h"
#include "plugins/quotefcst/bc_master_forecast.h"
#include "plugins/quotefcst/bc_mstr_fcst_child.h"

namespace fctest {

// The sample's month period at position p (January 2025 is 0, December 2027 35) and its name.
inline std::string Month(int p) {
    char id[32];
    std::snprintf(id, sizeof id, "0-PM%02d%02d", 25 + p / 12, p % 12 + 1);
    return id;
}
inline std::string MonthName(int p) {
    static const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    return std::string(names[p % 12]) + " " + std::to_string(2025 + p / 12);
}

class ForecastTest : public omtest::SampleTest {
protected:
    void SetUp() override {
        Prepare();
        if (HasFatalFailure()) return;
        for (const std::string& statement : SetupSql()) Exec(statement);
        Start();
    }
    // Statements run on the copy before the session starts.
    virtual std::vector<std::string> SetupSql() const { return {}; }

    void Exec(const std::string& statement) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(ov::JoinPath(m_dir, "orvane.db").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    COVBusObj* Forecast() {
        if (!m_bo) m_bo = BusObj("Forecast");
        return m_bo;
    }
    COVBusComp* Get(const char* name) { return Forecast() ? BusComp(Forecast(), name) : nullptr; }
    COVBCMasterForecast* Masters() {
        auto* bc = dynamic_cast<COVBCMasterForecast*>(Get("Master Forecast"));
        EXPECT_TRUE(bc) << "Master Forecast is not made as COVBCMasterForecast";
        return bc;
    }
    COVBCMstrFcstChild* Forecasts(const char* name = "Person Forecast") {
        auto* bc = dynamic_cast<COVBCMstrFcstChild*>(Get(name));
        EXPECT_TRUE(bc) << name << " is not made as COVBCMstrFcstChild";
        return bc;
    }
    // The master forecasts queried, on the record of that id.
    COVBCMasterForecast* MastersOn(const std::string& id = "0-MF1") {
        COVBCMasterForecast* bc = Masters();
        if (!bc) return nullptr;
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->PositionById(id, 0), 0) << storetest::FirstMessage(*bc);
        return bc;
    }
    // A setting of the string map "Master Forecast" as the session reads it.
    void Setting(const char* key, const char* text) {
        COVStringMapDef* map = nullptr;
        ASSERT_TRUE(m_model->GetStringMapDef("Master Forecast", map));
        map->ReplaceString(key, text);
    }

    static std::string Value(COVBusComp* bc, const std::string& field) {
        std::string value;
        EXPECT_EQ(bc->FieldValue(field, value), 0) << field << ": " << storetest::FirstMessage(*bc);
        return value;
    }
    static std::string Set(COVBusComp* bc, const std::string& field, const std::string& value) {
        if (uint16_t status = bc->SetFieldValue(field.c_str(), value.c_str(), 0, 0))
            return "status " + std::to_string(status) + ": " + storetest::FirstMessage(*bc);
        return "";
    }
    static std::string Message(uint16_t number, const CStringArray& parameters) {
        return OVFormatMessage(number, parameters, 8);
    }
    static std::string Failed(uint16_t number, const CStringArray& parameters) {
        return "status " + std::to_string(number) + ": " + Message(number, parameters);
    }
    std::string Column(const std::string& table, const std::string& columns, const std::string& rowId) const {
        const auto rows = Sql("SELECT " + columns + " FROM " + table + " WHERE ROW_ID = '" + rowId + "'");
        return rows.empty() ? "<no row>" : rows.front();
    }

    COVBusObj* m_bo = nullptr;
};

}  // namespace fctest
