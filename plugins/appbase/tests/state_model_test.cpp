// State models on the second fixture: a governed status takes only the values an allowed
// transition leads to (public, or open to the user's current position, with a rule that must be
// true), its pick list offers exactly those, and the model records keep themselves consistent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/appbase/tests/states_fixture.h"

namespace {

using abtest::StatesTest;
using omtest::Rows;
using omtest::Value;
using Lines = std::vector<std::string>;

class StateModelTest : public StatesTest {
protected:
    COVBusComp* Visit(const char* id, const char* busComp = "ST Visit") { return OpenOn("ST Visit", busComp, id); }
    // The values the field's pick list offers.
    static Lines Offered(COVBusComp* bc, const char* field, const char* pickField) {
        COVBusComp* pick = nullptr;
        EXPECT_EQ(bc->GetPickList(field, pick), 0) << storetest::FirstMessage(*bc);
        if (!pick) return {};
        EXPECT_EQ(pick->Execute(0, 0, 0), 0) << storetest::FirstMessage(*pick);
        return Rows(pick, pickField);
    }
};

TEST_F(StateModelTest, AStatusTakesOnlyWhatATransitionAllows) {
    struct Case {
        const char* visit;
        const char* value;
        uint16_t status;
    };
    const Case cases[] = {
        {"1-SV1", "Planned", 0},        // the starting state of the model that governs (read last)
        {"1-SV1", "Draft", 25129},      // the other active model's start does not count
        {"1-SV1", "Confirmed", 25129},  // no transition from the empty state
        {"1-SV2", "Confirmed", 0},      // public
        {"1-SV2", "Cancelled", 0},      // open to the user's current position
        {"1-SV2", "Done", 25129},       // open to another position only
        {"1-SV3", "Done", 25130},       // the rule needs a cost
        {"1-SV3", "Cancelled", 25130},  // the rule gives a number
        {"1-SV4", "Planned", 25129},    // nothing leads out of done
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.visit) + " to " + c.value);
        COVBusComp* visit = Visit(c.visit);
        ASSERT_TRUE(visit);
        const std::string before = Value(visit, "Status");
        EXPECT_EQ(visit->SetFieldValue("Status", c.value, 0, 0), c.status) << storetest::FirstMessage(*visit);
        EXPECT_EQ(Value(visit, "Status"), c.status ? before : c.value);
        visit->UndoRecord(0);
    }
}

TEST_F(StateModelTest, ARuleIsEvaluatedOnTheRecord) {
    COVBusComp* visit = Visit("1-SV3");
    ASSERT_TRUE(visit);
    ASSERT_EQ(visit->SetFieldValue("Cost", "12", 0, 0), 0);
    ASSERT_EQ(visit->SetFieldValue("Status", "Done", 0, 0), 0) << storetest::FirstMessage(*visit);
    ASSERT_EQ(visit->WriteRecord(), 0) << storetest::FirstMessage(*visit);
    EXPECT_EQ(Column("OV_ST_VISIT", "STATUS", "1-SV3"), "Done");
}

// A transition with both rules: the simple one is checked first, then the full one, and either
// one false refuses with its own expression.
TEST_F(StateModelTest, BothRulesOfATransitionAreChecked) {
    Sql("INSERT INTO OV_ST_TRANSITION (ROW_ID, MODEL_ID, FROM_STATE, TO_STATE, PUBLIC_FLG, RULE_SIMPLE, RULE_EXPR) "
        "VALUES ('1-ST9', '1-SM1', 'Confirmed', 'Invoiced', 'Y', '[Cost] > 0', '[Cost] > 100')");
    struct Case {
        const char* cost;
        uint16_t status;
        const char* rule;
    };
    const Case cases[] = {
        {"12", 25130, "[Cost] > 100"},  // the simple rule holds, the full one does not
        {"0", 25130, "[Cost] > 0"},     // the simple rule does not
        {"150", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("cost ") + c.cost);
        COVBusComp* visit = Visit("1-SV3");
        ASSERT_TRUE(visit);
        ASSERT_EQ(visit->SetFieldValue("Cost", c.cost, 0, 0), 0) << storetest::FirstMessage(*visit);
        EXPECT_EQ(visit->SetFieldValue("Status", "Invoiced", 0, 0), c.status);
        if (c.rule) {
            const std::string message = storetest::FirstMessage(*visit);
            EXPECT_NE(message.find(std::string("The rule ") + c.rule + " "), std::string::npos) << message;
            EXPECT_EQ(Value(visit, "Status"), "Confirmed");
        } else {
            EXPECT_EQ(Value(visit, "Status"), "Invoiced");
        }
        visit->UndoRecord(0);
    }
}

TEST_F(StateModelTest, UndoAndRedoAreNotChecked) {
    COVBusComp* visit = Visit("1-SV2");
    ASSERT_TRUE(visit);
    ASSERT_EQ(visit->SetFieldValue("Status", "Confirmed", 0, 0), 0);
    // Back from confirmed to planned has no transition.
    ASSERT_EQ(visit->Undo(), 0) << storetest::FirstMessage(*visit);
    EXPECT_EQ(Value(visit, "Status"), "Planned");
    ASSERT_EQ(visit->Redo(), 0) << storetest::FirstMessage(*visit);
    EXPECT_EQ(Value(visit, "Status"), "Confirmed");
}

TEST_F(StateModelTest, AListOfValuesStatusGoesByTheValuesNames) {
    struct Case {
        const char* visit;
        const char* value;
        uint16_t status;
    };
    for (const Case& c : {Case{"1-SV1", "Planned visit", 0}, Case{"1-SV1", "Confirmed visit", 25129},
                          Case{"1-SV2", "Confirmed visit", 0}, Case{"1-SV2", "Visit done", 25129}}) {
        SCOPED_TRACE(std::string(c.visit) + " to " + c.value);
        COVBusComp* visit = Visit(c.visit, "ST Lov Visit");
        ASSERT_TRUE(visit);
        EXPECT_EQ(visit->SetFieldValue("Lov Status", c.value, 0, 0), c.status) << storetest::FirstMessage(*visit);
        visit->UndoRecord(0);
    }
}

TEST_F(StateModelTest, APickListOffersTheReachableStates) {
    struct Case {
        const char* visit;
        Lines offered;
    };
    const Case cases[] = {
        {"1-SV1", {"Planned"}},
        {"1-SV2", {"Cancelled", "Confirmed"}},
        {"1-SV3", {"Cancelled", "Done"}},
        {"1-SV4", {}},  // no transition: the junk row id
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visit);
        COVBusComp* visit = Visit(c.visit);
        ASSERT_TRUE(visit);
        EXPECT_EQ(Offered(visit, "Status", "State Name"), c.offered);
    }
    COVBusComp* visit = Visit("1-SV2", "ST Lov Visit");
    ASSERT_TRUE(visit);
    EXPECT_EQ(Offered(visit, "Lov Status", "Value"), Lines{"Confirmed visit"});
}

TEST_F(StateModelTest, InQueryStateThePickListOffersEveryState) {
    COVBusComp* visit = Visit("1-SV4");
    ASSERT_TRUE(visit);
    ASSERT_EQ(visit->BeginQuery(), 0) << storetest::FirstMessage(*visit);
    COVBusComp* pick = nullptr;
    ASSERT_EQ(visit->GetPickList("Status", pick), 0) << storetest::FirstMessage(*visit);
    ASSERT_TRUE(pick);
    ASSERT_EQ(pick->Execute(0, 0, 0), 0) << storetest::FirstMessage(*pick);
    EXPECT_EQ(Rows(pick, "State Name"), (Lines{"Cancelled", "Confirmed", "Done", "Draft", "Planned"}));
}

// An expired model governs nothing.
TEST_F(StateModelTest, AnExpiredModelGovernsNothing) {
    COVBusComp* visit = Visit("1-SV2");
    ASSERT_TRUE(visit);
    EXPECT_EQ(visit->SetFieldValue("Name", "Mill revisit", 0, 0), 0) << storetest::FirstMessage(*visit);
}

class StateModelRecordTest : public StatesTest {
protected:
    COVBusComp* Models() { return Open("State Model - Engine", "State Model"); }
    uint16_t NewModel(COVBusComp* models, const char* name, const char* field, const char* activation,
                      const char* expiration) {
        EXPECT_EQ(models->NewRecord(0), 0) << storetest::FirstMessage(*models);
        EXPECT_EQ(models->SetFieldValue("Name", name, 0, 0), 0);
        EXPECT_EQ(models->SetFieldValue("BusComp Name", "ST Visit", 0, 0), 0);
        EXPECT_EQ(models->SetFieldValue("Field Name", field, 0, 0), 0);
        EXPECT_EQ(models->SetFieldValue("Activation Date/Time", activation, 0, 0), 0) << storetest::FirstMessage(*models);
        if (expiration) {
            EXPECT_EQ(models->SetFieldValue("Expiration Date/Time", expiration, 0, 0), 0) << storetest::FirstMessage(*models);
        }
        return models->WriteRecord();
    }
};

TEST_F(StateModelRecordTest, AnOverlappingActiveModelIsRefused) {
    COVBusComp* models = Models();
    ASSERT_TRUE(models);
    EXPECT_EQ(NewModel(models, "Visit new flow", "Status", "03/01/2022 00:00:00", nullptr), 25122);
    const std::string text = storetest::FirstMessage(*models);
    EXPECT_NE(text.find("\t'Visit draft flow'\n\t'Visit flow'"), std::string::npos) << text;
    EXPECT_EQ(Count("OV_ST_MODEL", "NAME = 'Visit new flow'"), 0);
    models->UndoRecord(0);
    // Ending before it begins, the model overlaps no other: the search runs with both dates.
    EXPECT_EQ(NewModel(models, "Visit odd flow", "Status", "06/01/2019 00:00:00", "01/01/2019 00:00:00"), 0)
        << storetest::FirstMessage(*models);
    EXPECT_EQ(Count("OV_ST_MODEL", "NAME = 'Visit odd flow'"), 1);
    // Another field of the same component overlaps nothing either.
    EXPECT_EQ(NewModel(models, "Visit cost flow", "Cost", "03/01/2022 00:00:00", nullptr), 0)
        << storetest::FirstMessage(*models);
}

TEST_F(StateModelRecordTest, ARulesOperatorAndValueStayConsistent) {
    COVBusComp* transitions = OpenOn("State Model - Engine", "State Model - Transition", "1-ST1");
    ASSERT_TRUE(transitions);
    EXPECT_EQ(transitions->CanUpdate("Rule Operator"), 0);
    ASSERT_EQ(transitions->SetFieldValue("Rule Field Name", "Cost", 0, 0), 0);
    EXPECT_EQ(transitions->CanUpdate("Rule Operator"), 1);
    EXPECT_EQ(transitions->CanUpdate("Rule Value"), 0);
    EXPECT_EQ(transitions->WriteRecord(), 27497);
    EXPECT_NE(storetest::FirstMessage(*transitions).find("Rule Operator"), std::string::npos);
    ASSERT_EQ(transitions->SetFieldValue("Rule Operator", ">", 0, 0), 0);
    EXPECT_EQ(transitions->CanUpdate("Rule Value"), 1);
    EXPECT_EQ(transitions->WriteRecord(), 27497);
    EXPECT_NE(storetest::FirstMessage(*transitions).find("Rule Value"), std::string::npos);
    ASSERT_EQ(transitions->SetFieldValue("Rule Value", "10", 0, 0), 0);
    // An operator without a value clears it; clearing the field clears both.
    ASSERT_EQ(transitions->SetFieldValue("Rule Operator", "IS NULL", 0, 0), 0);
    EXPECT_EQ(Value(transitions, "Rule Value"), "");
    ASSERT_EQ(transitions->WriteRecord(), 0) << storetest::FirstMessage(*transitions);
    EXPECT_EQ(Sql("SELECT RULE_FIELD, RULE_OPERATOR, IFNULL(RULE_VALUE, '') FROM OV_ST_TRANSITION WHERE ROW_ID = '1-ST1'"),
              Lines{"Cost|IS NULL|"});
    ASSERT_EQ(transitions->SetFieldValue("Rule Field Name", "", 0, 0), 0);
    EXPECT_EQ(Value(transitions, "Rule Operator"), "");
    ASSERT_EQ(transitions->WriteRecord(), 0) << storetest::FirstMessage(*transitions);
}

TEST_F(StateModelRecordTest, AStatesNamesComeFromTheGovernedFieldsListOfValues) {
    struct Case {
        const char* model;
        int hasPick;
        Lines offered;
    };
    // The type of the kinds holds a quote: quoted with its quote doubled, it finds its own values.
    for (const Case& c : {Case{"1-SM2", 1, {"CONFIRMED", "DONE", "PLANNED"}}, Case{"1-SM4", 1, {"CALL", "TRIP"}},
                          Case{"1-SM1", 0, {}}}) {
        SCOPED_TRACE(c.model);
        COVBusObj* bo = BusObj("State Model - Engine");
        COVBusComp* models = BusComp(bo, "State Model");
        ASSERT_EQ(models->Execute(0, 0, 0), 0);
        ASSERT_EQ(models->PositionById(c.model, 0), 0) << storetest::FirstMessage(*models);
        COVBusComp* states = BusComp(bo, "ST Model State");
        ASSERT_EQ(states->Execute(0, 0, 0), 0) << storetest::FirstMessage(*states);
        EXPECT_EQ(states->HasPickList("State Name"), c.hasPick);
        if (!c.hasPick) continue;
        COVBusComp* pick = nullptr;
        ASSERT_EQ(states->GetPickList("State Name", pick), 0) << storetest::FirstMessage(*states);
        ASSERT_TRUE(pick);
        ASSERT_EQ(pick->Execute(0, 0, 0), 0) << storetest::FirstMessage(*pick);
        Lines names = Rows(pick, "Name");
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.offered);
    }
}

}  // namespace
