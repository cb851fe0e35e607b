// A component of class COVBCBase without any of the user properties behaves as the plain
// component on the same table in every operation the class overrides: the same answers and
// statuses, and the same rows in the database afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/appbase/tests/appbase_fixture.h"

namespace {

using abtest::AppBaseTest;
using omtest::Value;

// Each run plays one fixed script of calls and turns every answer into a line of text, so
// comparing two components is comparing two vectors, and the first differing line names the
// operation. Statuses are recorded, not asserted: a refusal is fine as long as both components
// give it.
class PlainTest : public AppBaseTest {
protected:
    // The answers of the overridden operations, one a line, and the table's rows afterwards.
    std::vector<std::string> Run(const char* name) {
        // Both runs share this table, so it is seeded afresh; rows left by the first run would
        // otherwise show up as differences in the second.
        Sql("DELETE FROM OV_AB_PLAIN");
        Sql("INSERT INTO OV_AB_PLAIN (ROW_ID, NAME, STATUS) VALUES ('0-ABL1', 'Anchor', 'Open'), "
            "('1-ABL2', 'Buoy', 'Closed')");
        std::vector<std::string> trace;
        auto note = [&](const std::string& what, long value) { trace.push_back(what + " " + std::to_string(value)); };
        COVBusComp* bc = Open(name, name);
        if (!bc) return trace;
        COVBusComp* pick = nullptr;
        note("CanDelete", bc->CanDelete());
        note("CanUpdate(Name)", bc->CanUpdate("Name"));
        note("CanUpdate(Nowhere)", bc->CanUpdate("Nowhere"));
        note("CanUpdate(1)", bc->CanUpdate(1));
        note("CanSetPrimary", bc->CanSetPrimary("Anything"));
        note("IsChildUpdateDisabled", bc->IsChildUpdateDisabled("Anything"));
        note("CanInvokeMethod(IsExecuted)", bc->CanInvokeMethod("IsExecuted"));
        note("CanInvokeMethod(NoSuchMethod)", bc->CanInvokeMethod("NoSuchMethod"));
        trace.push_back("IsExecuted " + Invoke(bc, "IsExecuted"));
        trace.push_back("NoSuchMethod " + Invoke(bc, "NoSuchMethod"));
        note("GetPickList", bc->GetPickList("Name", pick));
        // Only whether a list was set is noted, since the pointer itself could differ between
        // runs.
        note("pick list", pick != nullptr);
        note("SetFieldValue(Status, empty)", bc->SetFieldValue("Status", "", 0, 0));
        note("SetFieldValue(Name)", bc->SetFieldValue("Name", "Anchor chain", 0, 0));
        note("UndoRecord", bc->UndoRecord(1));
        trace.push_back("after undo " + Value(bc, "Name"));
        note("RedoRecord", bc->RedoRecord());
        trace.push_back("after redo " + Value(bc, "Name"));
        note("WriteRecord", bc->WriteRecord());
        note("NewRecord", bc->NewRecord(0));
        note("WriteRecord without a name", bc->WriteRecord());
        note("SetFieldValue(Name)", bc->SetFieldValue("Name", "Cleat", 0, 0));
        note("WriteRecord", bc->WriteRecord());
        note("CopyRecord", bc->CopyRecord(1));
        trace.push_back("copy " + Value(bc, "Name") + " " + Value(bc, "Status"));
        note("WriteRecord", bc->WriteRecord());
        note("DeleteRecord", bc->DeleteRecord(0));
        // Row ids are left out because those of new rows may differ between runs; IFNULL gives a
        // null status as empty text.
        for (const std::string& row : Sql("SELECT NAME, IFNULL(STATUS, '') FROM OV_AB_PLAIN ORDER BY NAME"))
            trace.push_back("row " + row);
        return trace;
    }
};

TEST_F(PlainTest, AComponentWithoutThePropertiesBehavesAsThePlainComponent) {
    const std::vector<std::string> plain = Run("AB Plain Base");
    const std::vector<std::string> based = Run("AB Plain");
    // Makes sure the second trace came from a COVBCBase, or the comparison would prove nothing
    // about that class.
    ASSERT_TRUE(Base(BusComp(BusObj("AB Plain"), "AB Plain")));
    // A component that fails to open returns an empty trace, and two empty traces would compare
    // equal. A full run notes 27 lines before the table's rows.
    ASSERT_GT(plain.size(), 20u);
    EXPECT_EQ(based, plain);
}

}  // namespace
