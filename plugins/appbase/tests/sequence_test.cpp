// Sequence numbers: a new step between its neighbours (or outside them in first/last mode), the
// default or first number of an empty set, the highest plus one, renumbering read back from the
// database, and a write refused for a duplicate number retried once with the highest plus one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/appbase/tests/appbase_fixture.h"

namespace {

using abtest::AppBaseTest;
using omtest::Rows;
using omtest::Value;

class SequenceTest : public AppBaseTest {
protected:
    // Steps of the inland survey with these lines and names (loose steps may share a line).
    void AddSteps(const std::vector<std::pair<std::string, std::string>>& steps, const char* table = "OV_AB_STEP") {
        int n = 0;
        for (const auto& [line, name] : steps)
            Sql(std::string("INSERT INTO ") + table + " (ROW_ID, PROJECT_ID, LINE_NUM, NAME) VALUES ('1-ABS" +
                std::to_string(++n) + "', '1-ABP2', " + line + ", '" + name + "')");
    }
    // The steps of the inland survey as the database holds them: name, line, conflict field and
    // whether the row was written since it was loaded.
    std::vector<std::string> StoredSteps(const char* table = "OV_AB_LOOSE_STEP") const {
        return Sql(std::string("SELECT NAME, LINE_NUM, CONFLICT_ID, MODIFICATION_NUM > 0 FROM ") + table +
                   " WHERE PROJECT_ID = '1-ABP2' ORDER BY NAME");
    }
};

// The line a new step gets when it is added before or after the step on the line current.
TEST_F(SequenceTest, ANewStepGoesBetweenItsNeighbours) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> steps;
        const char* current;
        int before;
        bool firstLast;
        const char* want;
    };
    const Case cases[] = {
        {{{"3", "a"}, {"4", "b"}}, "3", 0, false, "3.1"},
        {{{"3", "a"}, {"3.1", "b"}}, "3", 0, false, "3.01"},
        {{{"2.5", "a"}}, "2.5", 0, false, "3"},              // no next step
        {{{"4", "a"}, {"5", "b"}}, "5", 1, false, "4.9"},
        {{{"5", "a"}}, "5", 1, false, "4"},                  // no prior step
        {{{"1", "a"}, {"2", "b"}, {"9", "c"}}, "2", 1, false, "1.9"},
        {{{"7.25", "a"}, {"7.5", "b"}}, "7.25", 0, true, "8"},  // first/last: past the neighbour
        {{{"7.25", "a"}, {"7.5", "b"}}, "7.25", 1, true, "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + (c.before ? " before" : " after") + (c.firstLast ? " first/last" : ""));
        Sql("DELETE FROM OV_AB_STEP");
        AddSteps(c.steps);
        COVBusComp* step = UnderProject("AB Step", "1-ABP2");
        ASSERT_TRUE(step);
        while (step->CheckActiveRow() == 0 && Value(step, "Line") != c.current) step->NextRecord();
        ASSERT_EQ(Value(step, "Line"), c.current);
        if (c.firstLast) {
            EXPECT_EQ(Invoke(step, "SetInsertFirstLast"), "");
        }
        ASSERT_EQ(step->NewRecord(c.before), 0) << storetest::FirstMessage(*step);
        EXPECT_EQ(Value(step, "Line"), c.want);
        step->UndoRecord(0);
    }
}

// An empty set starts at the line's default, else at the first number (text 25694).
TEST_F(SequenceTest, AnEmptySetStartsAtTheDefaultOrTheFirstNumber) {
    struct Case {
        const char* busComp;
        const char* want;
    };
    for (const Case& c : {Case{"AB Step", "10"}, Case{"AB Bare Step", "1"}}) {
        SCOPED_TRACE(c.busComp);
        COVBusComp* step = UnderProject(c.busComp, "1-ABP3");
        ASSERT_TRUE(step);
        ASSERT_NE(step->CheckActiveRow(), 0);
        step->ClearErrorMsg();
        ASSERT_EQ(step->NewRecord(0), 0) << storetest::FirstMessage(*step);
        EXPECT_EQ(Value(step, "Line"), c.want);
    }
}

// With "Sequence Use Max" (the default) a new task and a copy get the highest line plus one.
TEST_F(SequenceTest, NewAndCopiedRecordsGetTheHighestPlusOne) {
    COVBusComp* task = UnderProject("AB Task", "0-ABP1", "1-ABT2");
    ASSERT_EQ(task->NewRecord(1), 0) << storetest::FirstMessage(*task);
    EXPECT_EQ(Value(task, "Line"), "4");
    ASSERT_EQ(task->SetFieldValue("Name", "Buoy count", 0, 0), 0);
    ASSERT_EQ(task->SetFieldValue("Status", "Open", 0, 0), 0);
    ASSERT_EQ(task->WriteRecord(), 0) << storetest::FirstMessage(*task);
    const std::string written = Value(task, "Id");
    ASSERT_EQ(task->CopyRecord(0), 0) << storetest::FirstMessage(*task);
    EXPECT_EQ(Value(task, "Line"), "5");
    EXPECT_EQ(Value(task, "Source Id"), written) << "the copy names the record it was copied from";
    ASSERT_EQ(task->WriteRecord(), 0) << storetest::FirstMessage(*task);
    EXPECT_EQ(Column("OV_AB_TASK", "LINE_NUM || '|' || SOURCE_ID", Value(task, "Id")), "5|" + written);
}

// Renumbering writes only the steps whose line changes, then sets their conflict field back.
TEST_F(SequenceTest, RenumberingWritesOnlyTheStepsThatChange) {
    AddSteps({{"1", "a"}, {"2", "b"}, {"2", "c"}, {"7", "d"}}, "OV_AB_LOOSE_STEP");
    COVBusComp* step = UnderProject("AB Bare Step", "1-ABP2");
    ASSERT_TRUE(step->CanInvokeMethod("Sequence"));
    EXPECT_EQ(Invoke(step, "Sequence"), "");
    const std::vector<std::string> stored = StoredSteps();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0], "a|1|0|0");
    EXPECT_EQ(stored[3], "d|4|0|1");
    // One of the two steps on line 2 keeps it, the other becomes 3 and is written.
    const bool bFirst = stored[1] == "b|2|0|0" && stored[2] == "c|3|0|1";
    const bool cFirst = stored[1] == "b|3|0|1" && stored[2] == "c|2|0|0";
    EXPECT_TRUE(bFirst || cFirst) << stored[1] << ", " << stored[2];
    EXPECT_EQ(Rows(step, "Line"), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_F(SequenceTest, RenumberingANumberedSetWritesNothing) {
    AddSteps({{"1", "a"}, {"2", "b"}, {"3", "c"}}, "OV_AB_LOOSE_STEP");
    COVBusComp* step = UnderProject("AB Bare Step", "1-ABP2");
    EXPECT_EQ(Invoke(step, "Sequence"), "");
    EXPECT_EQ(StoredSteps(), (std::vector<std::string>{"a|1|0|0", "b|2|0|0", "c|3|0|0"}));
}

// From the line's default 10 the step on 9 takes the line of the next one, which still holds it:
// the conflict field set to the row's own id keeps the unique index satisfied meanwhile.
TEST_F(SequenceTest, RenumberingPassesThroughNumbersTakenByLaterSteps) {
    AddSteps({{"9", "a"}, {"10", "b"}});
    COVBusComp* step = UnderProject("AB Step", "1-ABP2");
    EXPECT_EQ(Invoke(step, "Sequence"), "");
    EXPECT_EQ(StoredSteps("OV_AB_STEP"), (std::vector<std::string>{"a|10|0|1", "b|11|0|1"}));
}

// Another writer took the number between the neighbours meanwhile: the write is refused for the
// duplicate key and made once more with the highest number plus one.
TEST_F(SequenceTest, ADuplicateNumberIsRetriedOnceWithTheHighestPlusOne) {
    AddSteps({{"3", "a"}, {"4", "b"}});
    COVBusComp* step = UnderProject("AB Step", "1-ABP2");
    ASSERT_EQ(Value(step, "Line"), "3");
    ASSERT_EQ(step->NewRecord(0), 0) << storetest::FirstMessage(*step);
    ASSERT_EQ(Value(step, "Line"), "3.1");
    ASSERT_EQ(step->SetFieldValue("Name", "mine", 0, 0), 0);
    Sql("INSERT INTO OV_AB_STEP (ROW_ID, PROJECT_ID, LINE_NUM, NAME) VALUES ('1-ABSX', '1-ABP2', 3.1, 'theirs')");
    ASSERT_EQ(step->WriteRecord(), 0) << storetest::FirstMessage(*step);
    EXPECT_EQ(Value(step, "Line"), "5");
    EXPECT_EQ(Sql("SELECT NAME, LINE_NUM FROM OV_AB_STEP WHERE PROJECT_ID = '1-ABP2' ORDER BY LINE_NUM"),
              (std::vector<std::string>{"a|3", "theirs|3.1", "b|4", "mine|5"}));
}

}  // namespace
