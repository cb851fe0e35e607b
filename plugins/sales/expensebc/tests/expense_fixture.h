// The fixture of the expense report component's tests: a copy of the sample with
// tests/exprpt/exprpt.rdef and exprpt.sql added, the model loaded and the sample's user (ORVDEMO,
// employee 0-EMP1) logged on; the components are made by the object manager from the library
// their repository class names. Values are read back with SQLite.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/date_value.h"
#include "objmgr/tests/bc_rows.h"
#include "objmgr/tests/sample_fixture.h"
#include "plugins/sales/expensebc/bc_exprpt.h"
#include "plugins/sales/expensebc/exp_lov.h"

namespace exptest {

inline constexpr const char* kUserLogin = "ORVDEMO";
inline constexpr const char* kUserId = "0-EMP1";
inline constexpr uint16_t kMsgValueRefused = 27531;  // %1 value, %2 field, %3 expression

// One look-up of a list of values: code and type.
using LovCall = std::pair<std::string, std::string>;

class ExpenseTest : public omtest::SampleTest {
protected:
    void TearDown() override {
        if (m_bo) m_bo->Release();
        m_bo = nullptr;
        OVExpenseSetLovLookup(nullptr);
        omtest::SampleTest::TearDown();
    }
    std::string Fixture() const override { return "exprpt"; }
    std::string FixtureFolder() const override { return "plugins/sales/expensebc/fixtures"; }

    // The component of a business object, executed and on the record of that id (the first record
    // when empty). The business object is held until the test ends or the next Open.
    COVBCExprpt* Open(const char* busObj, const char* busComp, const std::string& id = "") {
        if (m_bo) m_bo->Release();
        m_bo = BusObj(busObj);
        if (!m_bo) return nullptr;
        COVBusComp* bc = BusComp(m_bo, busComp);
        if (!bc) return nullptr;
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        bc->Home();
        if (!id.empty()) {
            EXPECT_EQ(bc->PositionById(id, 0), 0) << id << ": " << storetest::FirstMessage(*bc);
        }
        bc->ClearErrorMsg();
        auto* report = dynamic_cast<COVBCExprpt*>(bc);
        EXPECT_TRUE(report) << busComp << " is a " << bc->GetRuntimeClass()->className;
        return report;
    }
    // The fixture's "Expense Report" (with the items' group) and "Strict Expense Report".
    COVBCExprpt* Report(const std::string& id = "") { return Open("Expense", "Expense Report", id); }
    COVBCExprpt* Strict(const std::string& id = "") { return Open("Strict Expense", "Strict Expense Report", id); }

    // Columns of one report as the database holds them, joined by "|".
    std::string Stored(const std::string& columns, const std::string& rowId) const {
        const auto rows = Sql("SELECT " + columns + " FROM OV_EXP_RPT WHERE ROW_ID = '" + rowId + "'");
        return rows.empty() ? "<no row>" : rows.front();
    }
    // Runs a method by name with at most one argument.
    static uint16_t Invoke(COVBusComp* bc, const char* method, std::vector<std::string> args, std::string& result) {
        return bc->InvokeMethod(method, args, result);
    }
    static uint16_t Invoke(COVBusComp* bc, const char* method, std::vector<std::string> args = {}) {
        std::string result;
        return Invoke(bc, method, std::move(args), result);
    }
    // Every later look-up recorded in calls; the third answered with failure (0: none fails).
    void RecordLookups(std::vector<LovCall>& calls, uint16_t thirdFails = 0) {
        OVExpenseSetLovLookup([&calls, thirdFails](COVModelPhysDef& model, const std::string& code,
                                                   const std::string& type, std::string& display) -> uint16_t {
            calls.emplace_back(code, type);
            if (thirdFails && calls.size() == 3) {
                model.SetErrorMsg(thirdFails, type.c_str());
                return thirdFails;
            }
            return model.GetLovNameVal(code, type, display);
        });
    }
    // Local now in the database's form.
    static std::string StoredNow() {
        COVDateTime now;
        now.SetToNow();
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.GetYear(), now.GetMonth(), now.GetDay(),
                      now.GetHour(), now.GetMinute(), now.GetSecond());
        return text;
    }

    COVBusObj* m_bo = nullptr;
};

}  // namespace exptest
