// The fixture of the application base's tests: a copy of the sample with tests/base/base.rdef
// and base.sql added, the model loaded and the sample's user logged on; the components are made
// by the object manager, COVBCBase from the library its repository class names.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "objmgr/tests/bc_rows.h"
#include "objmgr/tests/sample_fixture.h"
#include "plugins/appbase/bc_base.h"

namespace abtest {

class AppBaseTest : public omtest::SampleTest {
protected:
    std::string Fixture() const override { return "base"; }
    std::string FixtureFolder() const override { return "plugins/appbase/fixtures"; }

    // The component of a business object, executed and on its first record.
    COVBusComp* Open(const char* busObj, const char* busComp) {
        COVBusComp* bc = BusComp(BusObj(busObj), busComp);
        if (!bc) return nullptr;
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        bc->Home();
        bc->ClearErrorMsg();
        return bc;
    }
    // A child of "AB Project" under the project of that id, on the record of that id (the first
    // record when empty).
    COVBusComp* UnderProject(const char* child, const std::string& projectId, const std::string& recordId = "") {
        COVBusObj* bo = BusObj("AB Project");
        COVBusComp* project = BusComp(bo, "AB Project");
        if (!project) return nullptr;
        EXPECT_EQ(project->Execute(0, 0, 0), 0) << storetest::FirstMessage(*project);
        EXPECT_EQ(project->PositionById(projectId, 0), 0) << storetest::FirstMessage(*project);
        COVBusComp* bc = BusComp(bo, child);
        if (!bc) return nullptr;
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        bc->Home();
        if (!recordId.empty()) {
            EXPECT_EQ(bc->PositionById(recordId, 0), 0) << storetest::FirstMessage(*bc);
        }
        bc->ClearErrorMsg();
        return bc;
    }
    static COVBCBase* Base(COVBusComp* bc) {
        auto* base = dynamic_cast<COVBCBase*>(bc);
        EXPECT_TRUE(base) << (bc ? bc->GetName() : "no component") << " is not made as COVBCBase";
        return base;
    }
    // One column of one row of the copy's database.
    std::string Column(const std::string& table, const std::string& column, const std::string& rowId) const {
        const auto rows = Sql("SELECT " + column + " FROM " + table + " WHERE ROW_ID = '" + rowId + "'");
        return rows.empty() ? "<no row>" : rows.front();
    }
    // A method by name, its result or "status <n>".
    static std::string Invoke(COVBusComp* bc, const char* method, CStringArray args = {}) {
        std::string result;
        if (uint16_t status = bc->InvokeMethod(method, args, result)) return "status " + std::to_string(status);
        return result;
    }
};

}  // namespace abtest
