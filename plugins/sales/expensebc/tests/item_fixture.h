// The fixture of the expense item component's tests: a copy of the sample with tests/expitm/
// expitm.rdef and expitm.sql added (items of 1 to 3 March 2031 on the report in progress
// 0-XRP1, one of them refused by a trigger on its third day), the sample's user logged on, the
// items reached below their report in "Expense Report Detail". Values are read back with SQLite.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "objmgr/tests/bc_rows.h"
#include "plugins/sales/expensebc/bc_expitm.h"
#include "plugins/sales/expensebc/tests/expense_fixture.h"

namespace exptest {

class ItemTest : public ExpenseTest {
protected:
    std::string Fixture() const override { return "expitm"; }

    // "Expense Item" below report 0-XRP1, on the item of that id (the first when empty).
    COVBCExpitm* Item(const std::string& id = "", const char* busComp = "Expense Item") {
        if (m_bo) m_bo->Release();
        m_bo = BusObj("Expense Report Detail");
        if (!m_bo) return nullptr;
        m_report = BusComp(m_bo, "Expense Report");
        if (!m_report) return nullptr;
        EXPECT_EQ(m_report->Execute(0, 0, 0), 0) << storetest::FirstMessage(*m_report);
        m_report->Home();
        EXPECT_EQ(m_report->PositionById("0-XRP1", 0), 0) << storetest::FirstMessage(*m_report);
        COVBusComp* bc = BusComp(m_bo, busComp);
        if (!bc) return nullptr;
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        bc->Home();
        if (!id.empty()) {
            EXPECT_EQ(bc->PositionById(id, 0), 0) << id << ": " << storetest::FirstMessage(*bc);
        }
        bc->ClearErrorMsg();
        auto* item = dynamic_cast<COVBCExpitm*>(bc);
        EXPECT_TRUE(item) << busComp << " is a " << bc->GetRuntimeClass()->className;
        return item;
    }
    // Columns of the items as the database holds them (joined by "|"), in date and amount order.
    std::vector<std::string> Items(const std::string& columns, const std::string& where) const {
        return Sql("SELECT " + columns + " FROM OV_EXP_ITEM WHERE " + where + " ORDER BY START_DT, ifnull(PARENT_ITEM_ID, ''), ROW_ID");
    }
    // Every look-up answered from values (code -> display), recorded in calls; absent codes
    // answer with an empty text.
    void AnswerLookups(std::vector<LovCall>& calls, std::map<std::string, std::string> values) {
        OVExpenseSetLovLookup([&calls, values](COVModelPhysDef&, const std::string& code, const std::string& type,
                                               std::string& display) {
            calls.emplace_back(code, type);
            auto it = values.find(code);
            display = it == values.end() ? "" : it->second;
            return uint16_t{0};
        });
    }

    COVBusComp* m_report = nullptr;
};

}  // namespace exptest
