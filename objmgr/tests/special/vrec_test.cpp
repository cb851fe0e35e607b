// The in-memory record component through a test subclass whose hooks hand out the rows of a
// small table, counting how often each hook is asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamgr/sql/sql_field.h"
#include "objmgr/special/bc_vrec.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/session_fixture.h"

namespace {

// The table the test subclass reads, and what its hooks were asked.
struct FigureSource {
    // Each map is one record, keyed by field name. A field missing from a map is simply not
    // supplied, which is how a test leaves out "Id" or "Amount".
    std::vector<CMapStringToString> rows;
    // Index of the row Deliver hands out next. It equals rows.size() once the rows are used up,
    // and only VBCExecute and VBCHome set it back to 0.
    size_t next = 0;
    int homeCalls = 0;
    int nextCalls = 0;
    int inserts = 0;
    int updates = 0;
    int deletes = 0;
};
// The tests get their components by name through Make and cannot pass them a table, so the hooks
// reach it through this pointer. VRecTest sets it for the length of one test. The hooks use it
// without a null check, so no component may run outside that span.
FigureSource* g_source = nullptr;

}  // namespace

// Every hook answers from g_source, so a test can steer the rows and read the counters from
// outside. SqlHome is opened to the tests because its return code differs from that of Home on an
// empty source.
class COVTestFigures : public COVBCVRec {
    OV_DECLARE_DYNCREATE(COVTestFigures)
public:
    using COVBCVRec::SqlHome;
    // The value the edited record or the current record holds in the field's slot.
    std::string SlotValue(const std::string& field) {
        // Goes through GetRecValue rather than FieldValue, so a calculated field is seen as it is
        // stored, without being computed by the look itself.
        std::string value;
        GetRecValue(field, value);
        return value;
    }

protected:
    int VBCCanDelete() override { return 1; }
    int VBCCanInsert(int) override { return 1; }
    int VBCCanQuery() override { return 1; }
    int VBCCanUpdate(const char*) override { return 1; }
    int VBCCanUpdate(int) override { return 1; }
    // Only rewinds the table. No row is handed out until VBCHome or VBCNextRecord is asked.
    uint16_t VBCExecute() override {
        g_source->next = 0;
        return 0;
    }
    // Rewinds before delivering, so a repeated call starts again at the first row wherever the
    // reading had got to.
    uint16_t VBCHome(CMapStringToString& values, int& done) override {
        ++g_source->homeCalls;
        g_source->next = 0;
        return Deliver(values, done);
    }
    uint16_t VBCNextRecord(CMapStringToString& values, int& done) override {
        ++g_source->nextCalls;
        return Deliver(values, done);
    }
    // The comma operator counts the call and then returns 0 for success. The record is not added
    // to the source's rows, so a written value that shows up later comes from the component's own
    // array. The update and delete hooks work the same way.
    uint16_t VBCInsertRecord(COVRecord*) override { return ++g_source->inserts, 0; }
    uint16_t VBCUpdateRecord(COVRecord*) override { return ++g_source->updates, 0; }
    uint16_t VBCDeleteRecord(COVRecord*) override { return ++g_source->deletes, 0; }

private:
    // Sets done to 1 and leaves values untouched when no row is left; otherwise copies the row and
    // moves on. With two rows, the calls at next 0 and 1 deliver them and the call at next 2
    // reports done. Further calls keep reporting done, since next no longer moves.
    uint16_t Deliver(CMapStringToString& values, int& done) {
        done = g_source->next >= g_source->rows.size();
        if (!done) values = g_source->rows[g_source->next++];
        return 0;
    }
};
OV_IMPLEMENT_DYNCREATE(COVTestFigures, COVBCVRec)

// A subclass that supplies no hook.
class COVTestBareFigures : public COVBCVRec {
    OV_DECLARE_DYNCREATE(COVTestBareFigures)
};
OV_IMPLEMENT_DYNCREATE(COVTestBareFigures, COVBCVRec)

namespace {

// Owns the table and at most one component at a time. Most tests get the component from Figures
// and then read through Value, RowNum and Loaded, which work on m_bc.
class VRecTest : public omtest::SessionTest {
protected:
    std::string Repository() const override { return "vrec"; }
    void SetUp() override {
        omtest::SessionTest::SetUp();
        g_source = &m_source;
    }
    // The component goes first, while the table behind its hooks and the session it was made in
    // still exist. A test that releases m_bc itself must set it to null, or it would be released
    // twice here.
    void TearDown() override {
        if (m_bc) m_bc->Release();
        g_source = nullptr;
        omtest::SessionTest::TearDown();
    }
    // The component on rows of names (and amounts), queried.
    COVTestFigures* Figures(std::vector<CMapStringToString> rows, const char* name = "Figures") {
        // The rows are put in place before the component is made and executed. m_bc is overwritten
        // without a release, so a test that calls this in a loop has to release the former
        // component first.
        m_source.rows = std::move(rows);
        m_bc = Make(name, 0);
        // Gives null if the component is missing or of another class, which is why the tests
        // assert the result before using it. m_bc still holds whatever was made, for TearDown.
        auto* figures = dynamic_cast<COVTestFigures*>(m_bc);
        if (figures) {
            EXPECT_EQ(figures->Execute(0, 0, 0), 0) << storetest::FirstMessage(*figures);
        }
        return figures;
    }
    // Rows with only a name, numbered from 0: Named(3) gives n0, n1 and n2. Row numbers count from
    // 1, so row 3 holds n2.
    static std::vector<CMapStringToString> Named(int count) {
        std::vector<CMapStringToString> rows;
        for (int i = 0; i < count; ++i) rows.push_back({{"Name", "n" + std::to_string(i)}});
        return rows;
    }
    std::string Value(const char* field) {
        std::string value;
        EXPECT_EQ(m_bc->FieldValue(field, value), 0) << field << ": " << storetest::FirstMessage(*m_bc);
        return value;
    }
    long RowNum() {
        // Starts at a value that no row has, so a call that leaves it unset cannot pass for a
        // valid row number.
        long row = -1;
        EXPECT_EQ(m_bc->GetRowNum(row), 0) << storetest::FirstMessage(*m_bc);
        return row;
    }
    // The return code is left unchecked on purpose: GetNumRows gives 0 while the count is not
    // final, and the number of rows loaded so far is still wanted then.
    long Loaded() {
        long rows = -1;
        m_bc->GetNumRows(rows);
        return rows;
    }

    FigureSource m_source;
    COVBusComp* m_bc = nullptr;
};

// The third row brings its own "Id" and keeps it, while the first two get numbers counted from 0.
// The system fields are filled for all three.
TEST_F(VRecTest, RecordsGetGeneratedIdsUnlessTheyBringTheirOwnAndTheSystemFields) {
    COVTestFigures* bc = Figures({{{"Name", "a"}}, {{"Name", "b"}}, {{"Name", "c"}, {"Id", "own-7"}}});
    ASSERT_TRUE(bc);
    ASSERT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
    const char* ids[] = {"VRId-0", "VRId-1", "own-7"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Home already stands on the first record, so only the second and third turns move on.
        if (i) {
            ASSERT_EQ(bc->NextRecord(), 0) << storetest::FirstMessage(*bc);
        }
        EXPECT_EQ(Value("Id"), ids[i]);
        EXPECT_EQ(Value("Mod Id"), "0");
        EXPECT_EQ(Value("Created By"), m_model->GetLoginId());
        EXPECT_FALSE(Value("Created").empty());
    }
}

TEST_F(VRecTest, HomeOnAnEmptySourceFindsNoRecord) {
    COVTestFigures* bc = Figures({});
    ASSERT_TRUE(bc);
    COVRecord buffer;
    // Asked directly, the lower call reports that there are no rows; Home below turns the same
    // situation into success without an active row.
    EXPECT_EQ(bc->SqlHome(&buffer), OVMSG_NO_ROWS);
    EXPECT_EQ(Loaded(), 0);
    EXPECT_EQ(m_source.homeCalls, 1);
    EXPECT_EQ(bc->Home(), 0);  // the component treats it as the end of the rows
    EXPECT_EQ(bc->CheckActiveRow(), OVMSG_NO_ACTIVE_ROW);
}

TEST_F(VRecTest, MovingPastTheLastRecordAsksTheSourceAgain) {
    COVTestFigures* bc = Figures(Named(2));
    ASSERT_TRUE(bc);
    ASSERT_EQ(bc->Home(), 0);
    ASSERT_EQ(bc->NextRecord(), 0);
    EXPECT_EQ(bc->NextRecord(), OVMSG_NO_NEXT_ROW);
    // Taken after the first failed move. The second one must raise the count, which shows that the
    // component does not remember the end of the rows but asks VBCNextRecord again.
    const int asked = m_source.nextCalls;
    EXPECT_EQ(bc->NextRecord(), OVMSG_NO_NEXT_ROW);
    EXPECT_GT(m_source.nextCalls, asked);
    EXPECT_EQ(Value("Name"), "n1");  // stays on the last record
}

TEST_F(VRecTest, EndThenNextStaysOnTheLastRecord) {
    // End has to reach the last record both from an unpositioned component and from one already on
    // its first record.
    for (bool homeFirst : {false, true}) {
        SCOPED_TRACE(homeFirst);
        COVTestFigures* bc = Figures(Named(3));
        ASSERT_TRUE(bc);
        if (homeFirst) {
            ASSERT_EQ(bc->Home(), 0);
        }
        ASSERT_EQ(bc->End(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->NextRecord(), OVMSG_NO_NEXT_ROW);
        EXPECT_EQ(Value("Name"), "n2");
        // Released and cleared so that the next turn can make a fresh component and TearDown does
        // not release this one again.
        m_bc->Release();
        m_bc = nullptr;
    }
}

TEST_F(VRecTest, PositionByRowNumberLoadsOnlyTheRowsUpToIt) {
    COVTestFigures* bc = Figures(Named(5));
    ASSERT_TRUE(bc);
    // Row 3 of five is n2. The two rows behind it stay unread, so Loaded gives 3 and not 5.
    ASSERT_EQ(bc->PositionByRowNum(3), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Value("Name"), "n2");
    EXPECT_EQ(Loaded(), 3);
    long rows = 0;
    EXPECT_EQ(bc->GetNumRows(rows), 0);  // the count is not final
}

TEST_F(VRecTest, ACalculatedFieldIsComputedOnceAndThenKeptInItsSlot) {
    COVTestFigures* bc = Figures({{{"Name", "a"}, {"Amount", "21"}}});
    ASSERT_TRUE(bc);
    ASSERT_EQ(bc->Home(), 0);
    // The slot is still empty after Home, because a calculated field is not computed when its
    // record is loaded. The read through Value turns the amount 21 into 42 and leaves it in the
    // slot.
    EXPECT_EQ(bc->SlotValue("Double"), "");
    EXPECT_EQ(Value("Double"), "42");
    EXPECT_EQ(bc->SlotValue("Double"), "42");
}

// The field's dependencies are checked when the component is made, so reading it cannot recurse.
TEST_F(VRecTest, ACalculatedFieldNamingItselfFailsWithTheCycleError) {
    // No component comes back to carry the error, so the code is read from m_scratch.
    EXPECT_EQ(Make("Self Figures", 0), nullptr);
    EXPECT_EQ(m_scratch->GetErrorCode(), OVMSG_FIELD_DEPENDENCY_CYCLE);
}

TEST_F(VRecTest, ANewRecordGoesBeforeOrAfterTheCurrentOneOrFirst) {
    struct Case {
        bool positioned;  // on the second of three records
        int before;
        long row;
    };
    const Case cases[] = {
        {true, 1, 2},   // takes the current index
        {true, 0, 3},   // after the current one
        {false, 0, 1},  // no current record: the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.positioned << " " << c.before);
        COVTestFigures* bc = Figures(Named(3));
        ASSERT_TRUE(bc);
        if (c.positioned) {
            ASSERT_EQ(bc->PositionByRowNum(2), 0) << storetest::FirstMessage(*bc);
        }
        ASSERT_EQ(bc->NewRecord(c.before), 0) << storetest::FirstMessage(*bc);
        // Rows count from 1. From row 2, a record put before takes row 2 and pushes the old one
        // down, and a record put after takes row 3.
        EXPECT_EQ(RowNum(), c.row);
        // rfind with position 0 matches only at the very start, so this tests for the prefix and
        // leaves the number open.
        EXPECT_EQ(Value("Id").rfind("VRId-", 0), 0u);
        m_bc->Release();
        m_bc = nullptr;
    }
}

TEST_F(VRecTest, WritingANewOrChangedRecordGoesToTheSource) {
    COVTestFigures* bc = Figures(Named(2));
    ASSERT_TRUE(bc);
    ASSERT_EQ(bc->Home(), 0);
    // Home stands on n0 and the new record goes after it, so it becomes row 2 of three. That is
    // why Home followed by one NextRecord finds it again at the end of the test.
    ASSERT_EQ(bc->NewRecord(0), 0) << storetest::FirstMessage(*bc);
    ASSERT_EQ(bc->SetFieldValue("Name", "fresh", 0, 0), 0) << storetest::FirstMessage(*bc);
    ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(m_source.inserts, 1);
    EXPECT_EQ(Value("Name"), "fresh");
    ASSERT_EQ(bc->UpdateRecord(), 0) << storetest::FirstMessage(*bc);
    ASSERT_EQ(bc->SetFieldValue("Name", "changed", 0, 0), 0) << storetest::FirstMessage(*bc);
    ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(m_source.updates, 1);
    ASSERT_EQ(bc->Home(), 0);
    ASSERT_EQ(bc->NextRecord(), 0);
    EXPECT_EQ(Value("Name"), "changed");  // the array keeps the written values
}

TEST_F(VRecTest, UndoRemovesANewRecordAndDropsTheValuesOfAnUpdate) {
    COVTestFigures* bc = Figures(Named(2));
    ASSERT_TRUE(bc);
    // End loads both rows first, so the counts that follow change only through NewRecord and
    // UndoRecord.
    ASSERT_EQ(bc->End(), 0);
    ASSERT_EQ(Loaded(), 2);
    ASSERT_EQ(bc->NewRecord(0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Loaded(), 3);
    ASSERT_EQ(bc->UndoRecord(0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Loaded(), 2);
    EXPECT_EQ(m_source.inserts, 0);

    ASSERT_EQ(bc->Home(), 0);
    ASSERT_EQ(bc->UpdateRecord(), 0) << storetest::FirstMessage(*bc);
    ASSERT_EQ(bc->SetFieldValue("Name", "dropped", 0, 0), 0) << storetest::FirstMessage(*bc);
    // The edited value is visible before it is written; undoing brings back n0 without a call to
    // the update hook.
    EXPECT_EQ(Value("Name"), "dropped");
    ASSERT_EQ(bc->UndoRecord(0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Value("Name"), "n0");
    EXPECT_EQ(Loaded(), 2);
    EXPECT_EQ(m_source.updates, 0);
}

TEST_F(VRecTest, ACopyGetsANewIdAndADeleteGoesToTheSource) {
    COVTestFigures* bc = Figures(Named(3));
    ASSERT_TRUE(bc);
    ASSERT_EQ(bc->Home(), 0);
    // Kept to show that the copy takes over the name but not the id of its original.
    const std::string original = Value("Id");
    ASSERT_EQ(bc->CopyRecord(0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Value("Name"), "n0");
    EXPECT_NE(Value("Id"), original);
    EXPECT_EQ(Value("Id").rfind("VRId-", 0), 0u);
    ASSERT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(m_source.inserts, 1);

    ASSERT_EQ(bc->End(), 0) << storetest::FirstMessage(*bc);
    // Three rows from the source plus the written copy, which lives only in the component's array.
    ASSERT_EQ(Loaded(), 4);
    ASSERT_EQ(bc->DeleteRecord(0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(m_source.deletes, 1);
    EXPECT_EQ(Loaded(), 3);
}

TEST_F(VRecTest, LocateFindsTheFirstRecordWithTheValues) {
    COVTestFigures* bc = Figures({{{"Name", "a"}, {"Amount", "1"}},
                                  {{"Name", "b"}, {"Amount", "2"}},
                                  {{"Name", "b"}, {"Amount", "3"}}});
    ASSERT_TRUE(bc);
    ASSERT_EQ(bc->SetLocateSpec("Name", "b"), 0) << storetest::FirstMessage(*bc);
    ASSERT_EQ(bc->Locate(), 0) << storetest::FirstMessage(*bc);
    // Two records are named b. The amount tells them apart and shows that the first of them was
    // found.
    EXPECT_EQ(Value("Amount"), "2");
    ASSERT_EQ(bc->SetLocateSpec("Amount", "3"), 0) << storetest::FirstMessage(*bc);
    ASSERT_EQ(bc->Locate(), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Value("Amount"), "3");
    ASSERT_EQ(bc->SetLocateSpec("Name", "z"), 0);
    EXPECT_NE(bc->Locate(), 0);
}

TEST_F(VRecTest, ASubclassWithoutHooksCannotBeQueried) {
    // Made directly, since Figures expects Execute to succeed and casts to the class with the
    // hooks.
    m_bc = Make("Bare Figures", 0);
    ASSERT_TRUE(m_bc);
    EXPECT_EQ(m_bc->CanQuery(), 0);
    EXPECT_EQ(m_bc->CanInsert(1), 0);
    EXPECT_EQ(m_bc->Execute(0, 0, 0), OVSTAT_NOT_SUPPORTED);
}

TEST_F(VRecTest, ALinkValueGoesIntoNewRecordsAndALinkThroughAnIntersectionTableIsRefused) {
    COVTestFigures* bc = Figures(Named(1));
    ASSERT_TRUE(bc);
    // The refusal is an error code and not a failed assertion, so the same component can then take
    // the plain link, whose value P1 fills "Parent Name" in the new record.
    EXPECT_EQ(bc->SqlSetLinkSpec("Figure Parent/Figures Shared", "P1", nullptr, 0), OVSTAT_NOT_SUPPORTED);
    ASSERT_EQ(bc->SqlSetLinkSpec("Figure Parent/Figures", "P1", nullptr, 0), 0) << storetest::FirstMessage(*bc);
    ASSERT_EQ(bc->NewRecord(0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Value("Parent Name"), "P1");
}

}  // namespace
