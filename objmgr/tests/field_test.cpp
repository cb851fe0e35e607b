// Fields of a business component: the field's own rules, reading and setting values of the
// current record, the read-only rules and the permission rules, on the fields fixture served
// by the recording connector.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <vector>
#include <memory>
#include <string>

#include "common/bool_value.h"
#include "common/date_value.h"
#include "common/number_value.h"
#include "common/string_value.h"
#include "common/udf_applet.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/engine_test_util.h"
#include "objmgr/bus_comp.h"
#include "objmgr/bus_obj.h"
#include "objmgr/field.h"
#include "objmgr/model.h"
#include "objmgr/objmgr.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/session_fixture.h"

namespace {

// A component made by the test itself; the test reaches its session values and record buffers.
class RowBusComp : public COVBusComp {
public:
    using COVBusComp::FindWorkSet;
    using COVBusComp::GetLoginId;
    using COVBusComp::GetPositionId;
};

using Values = std::map<std::string, std::string>;

// Fixture on the "Desk" business object. Item() and Items() make a component and leave it in m_bc,
// which TearDown releases; a test that asks for a second one has to release the first itself, as
// the loops over cases do.
class FieldTest : public omtest::SessionTest {
protected:
    std::string Repository() const override { return "fields"; }
    void SetUp() override {
        omtest::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(m_model->GetBusObj("Desk", m_bo), 0);
    }
    void TearDown() override {
        // The component goes before the session and the business object it was made on.
        if (m_bc) m_bc->Release();
        omtest::SessionTest::TearDown();
    }
    // Makes the component directly from its definition instead of through the business object, so
    // that it is a RowBusComp and the caller has its reference. No query has run yet.
    RowBusComp* Item() {
        COVSqlBCDef* def = nullptr;
        EXPECT_EQ(m_model->GetSqlBCDef("Item", def, 1, 0), 0) << storetest::FirstMessage(*m_model);
        m_bc = new RowBusComp;
        EXPECT_EQ(m_bc->SqlCreate(def, m_bo, 0, nullptr), 0) << storetest::FirstMessage(*m_bc);
        return m_bc;
    }

    // An executed Item whose query answers these rows (field -> value), on its first row; the
    // observer's window keeps every row in the cache.
    RowBusComp* Items(const std::vector<Values>& rows) {
        m_conn->Reset();  // no answer of an earlier case
        RowBusComp* bc = Item();
        COVSqlObj* obj = nullptr;
        // The SQL object is needed twice below: for the column a field has in the answer, and for
        // the statement text the answer is stored under.
        bc->GetSqlObj(obj);
        for (const Values& row : rows)
            for (const auto& [field, value] : row) EXPECT_EQ(bc->ActivateField(field, "", ""), 0) << field;
        // This first Execute is there for the statement. The fields had to be activated before it,
        // and the column numbers and the text it leaves are what the scripted answer is built
        // from.
        EXPECT_EQ(bc->Execute(0, 1, 0), 0) << storetest::FirstMessage(*bc);
        std::vector<RecConnScript::Row> answer;
        COVSqlField* id = nullptr;
        EXPECT_EQ(obj->GetSqlField("Id", id), 0);
        for (const Values& row : rows) {
            // A line with 40 columns, more than the statement needs; at() would throw on a column
            // beyond them instead of writing past the end.
            RecConnScript::Row line(40);
            // Row ids are made from the position: "1-1" for the first row, "1-2" for the second.
            if (id) line.at(static_cast<size_t>(id->m_nColumn)) = "1-" + std::to_string(answer.size() + 1);
            for (const auto& [field, value] : row) {
                COVSqlField* sqlField = nullptr;
                EXPECT_EQ(obj->GetSqlField(field, sqlField), 0) << field;
                // A field with a negative column has no place in the answer, so its value is left
                // out.
                if (sqlField && sqlField->m_nColumn >= 0) line.at(static_cast<size_t>(sqlField->m_nColumn)) = value;
            }
            answer.push_back(line);
        }
        // The connector finds an answer by the statement's text, so the second Execute has to
        // produce the same text as the first; nothing that alters the query may come between the
        // two.
        m_conn->AddRows(obj->GetSqlText(), answer);
        const int reg = bc->RegNotifyObj(&m_observer);
        EXPECT_EQ(bc->SetWorkSetSize(static_cast<uint16_t>(reg), static_cast<uint16_t>(rows.size()), 1), 0);
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
        return bc;
    }

    COVBusObj* m_bo = nullptr;
    RowBusComp* m_bc = nullptr;
    // A member and not a local of Items(), since the component keeps it registered after Items()
    // has returned.
    COVRecordingObserver m_observer;
};

TEST_F(FieldTest, AFieldWithoutSqlFieldIsCalculatedTextOf250) {
    RowBusComp* bc = Item();
    COVField field("Made", bc, nullptr);
    EXPECT_TRUE(field.IsCalculated());
    EXPECT_EQ(field.GetDataType(), DTYPE_TEXT);
    EXPECT_EQ(field.GetTextLength(), 250);
    EXPECT_FALSE(field.IsHidden());
    EXPECT_FALSE(field.IsRequired());
    EXPECT_FALSE(field.IsReadOnly());
    EXPECT_EQ(field.GetErrorName(), "Made");
}

// Pairs each data type with the class of its values and with at most one of the three kinds. A
// bool counts as text, and a type without a class of its own falls back to the plain COVDatum,
// which is of no kind.
TEST_F(FieldTest, EachDataTypeMakesItsValueClassAndKind) {
    struct Case { uint16_t type; const ov::RuntimeClass* cls; int text, number, date; };
    const Case cases[] = {
        {DTYPE_TEXT, OV_RUNTIME_CLASS(COVString), 1, 0, 0},   {DTYPE_NOTE, OV_RUNTIME_CLASS(COVString), 1, 0, 0},
        {DTYPE_PHONE, OV_RUNTIME_CLASS(COVPhone), 1, 0, 0},   {DTYPE_MLTEXT, OV_RUNTIME_CLASS(COVString), 1, 0, 0},
        {DTYPE_ID, OV_RUNTIME_CLASS(COVString), 1, 0, 0},     {DTYPE_NUMBER, OV_RUNTIME_CLASS(COVNumber), 0, 1, 0},
        {DTYPE_CURRENCY, OV_RUNTIME_CLASS(COVCurrency), 0, 1, 0}, {DTYPE_BOOL, OV_RUNTIME_CLASS(COVBool), 1, 0, 0},
        {DTYPE_INTEGER, OV_RUNTIME_CLASS(COVInteger), 0, 1, 0}, {DTYPE_DATE, OV_RUNTIME_CLASS(COVDate), 0, 0, 1},
        {DTYPE_TIME, OV_RUNTIME_CLASS(COVTime), 0, 0, 1},     {DTYPE_DATETIME, OV_RUNTIME_CLASS(COVDateTime), 0, 0, 1},
        {13, OV_RUNTIME_CLASS(COVDatum), 0, 0, 0},
    };
    RowBusComp* bc = Item();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        COVField field("F", bc, nullptr);
        field.SetDataType(c.type);
        EXPECT_EQ(field.GetDatumClass(), c.cls);
        // GetDatum makes a new object that belongs to the caller.
        std::unique_ptr<COVDatum> datum(field.GetDatum());
        ASSERT_TRUE(datum);
        EXPECT_EQ(datum->GetRuntimeClass(), c.cls);
        EXPECT_EQ(field.IsTextBased(), c.text);
        EXPECT_EQ(field.IsNumberBased(), c.number);
        EXPECT_EQ(field.IsDateBased(), c.date);
    }
}

TEST_F(FieldTest, OwnFlagsDisplayNameAndFormat) {
    RowBusComp* bc = Item();
    COVField* label = nullptr;
    ASSERT_TRUE(bc->GetFieldDef("Label", label));
    EXPECT_TRUE(label->IsCalculated());     // the definition's until set
    label->SetCalculated(0);
    EXPECT_FALSE(label->IsCalculated());
    COVField* frozen = nullptr;
    ASSERT_TRUE(bc->GetFieldDef("Frozen", frozen));
    EXPECT_FALSE(frozen->IsReadOnly());     // a pick-assoc field, though its SQL field is read-only
    COVField* sealed = nullptr;
    ASSERT_TRUE(bc->GetFieldDef("Sealed", sealed));
    EXPECT_TRUE(sealed->IsReadOnly());
    COVField* name = nullptr;
    ASSERT_TRUE(bc->GetFieldDef("Name", name));
    // An empty display name does not count as set: the field goes on showing its own name, and the
    // next name can still take its place.
    name->SetDisplayName("");
    EXPECT_EQ(name->GetDisplayName(), "Name");
    name->SetDisplayName("Item Name");
    EXPECT_EQ(name->GetDisplayName(), "Item Name");
    EXPECT_EQ(name->GetErrorName(), "Item Name");
    // The first name set stays. A later one is ignored without an error, and the display format
    // below follows the same rule.
    name->SetDisplayName("Other");
    EXPECT_EQ(name->GetDisplayName(), "Item Name");
    name->SetDisplayFormat("first");
    name->SetDisplayFormat("second");
    EXPECT_EQ(name->GetDisplayFormat(), "first");
    // The format is handed on to the SQL field too, so both give the same one.
    EXPECT_EQ(name->GetSqlField()->GetDisplayFormat(), "first");
}

// Numbers are equal by value and text by its exact characters. An empty number is not zero. The
// pair around 9007199254740992 is 2^53 and the integer after it, which a double cannot tell apart,
// so a comparison through doubles would call them equal.
TEST_F(FieldTest, ValuesAreEqualByTheFieldsType) {
    struct Case { uint16_t type; const char* a; const char* b; int equal; };
    const Case cases[] = {
        {DTYPE_NUMBER, "", "0", 0},
        {DTYPE_NUMBER, "10", "10.00", 1},
        {DTYPE_NUMBER, "1.50", "1.5", 1},
        {DTYPE_NUMBER, "9007199254740992", "9007199254740993", 0},
        {DTYPE_NUMBER, "-0", "0.0", 1},
        {DTYPE_NUMBER, "120", "120.0", 1},
        {DTYPE_INTEGER, "007", "7", 1},
        {DTYPE_TEXT, "10", "10.00", 0},
        {DTYPE_TEXT, "abc", "ABC", 0},
        {DTYPE_TEXT, "", "", 1},
    };
    RowBusComp* bc = Item();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        COVField field("F", bc, nullptr);
        field.SetDataType(c.type);
        EXPECT_EQ(field.AreValuesEqual(c.a, c.b), c.equal);
    }
}

// "Closed" blocks the whole record, while "Locked" blocks only Name and Location and leaves Count
// open. The four numbers of a case are the expected answers for the record and for these three
// fields.
TEST_F(FieldTest, FlagFieldsMakeTheRecordOrOneFieldReadOnly) {
    struct Case { const char* what; Values row; int admin; int record, name, location, count; };
    const Case cases[] = {
        {"no flag set", {{"Closed", "N"}, {"Locked", "N"}}, 0, 1, 1, 1, 1},
        {"the record's flag at Y", {{"Closed", "Y"}, {"Locked", "N"}}, 0, 0, 0, 0, 0},
        {"the record's flag compares case-sensitively", {{"Closed", "y"}, {"Locked", "N"}}, 0, 1, 1, 1, 1},
        {"the field flag of Name and Location", {{"Closed", "N"}, {"Locked", "Y"}}, 0, 1, 0, 0, 1},
        {"admin mode lifts the field flag", {{"Closed", "N"}, {"Locked", "Y"}}, 1, 1, 1, 1, 1},
        {"admin mode lifts the record's flag", {{"Closed", "Y"}, {"Locked", "N"}}, 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Items() makes a new component for the case and overwrites m_bc, so the one before has to
        // be released here.
        if (m_bc) m_bc->Release();
        RowBusComp* bc = Items({c.row});
        ASSERT_EQ(bc->SetAdminMode(c.admin), 0);
        EXPECT_EQ(bc->CanUpdate(1), c.record);
        EXPECT_EQ(bc->CanUpdate("Name"), c.name);
        EXPECT_EQ(bc->CanUpdate("Location"), c.location);
        EXPECT_EQ(bc->CanUpdate("Count"), c.count);
    }
}

TEST_F(FieldTest, TheOwnerOnlyFieldIsTheOwnersAndAnOwnerChangeMarksTheRow) {
    // The session's login and position are only known at run time and are read from a component,
    // so this one is made for nothing else.
    RowBusComp* probe = Item();
    const std::string login = probe->GetLoginId();
    const std::string position = probe->GetPositionId();
    probe->Release();
    // The loop below releases m_bc when it is set; without this line it would release the probe a
    // second time.
    m_bc = nullptr;
    struct Case { const char* what; const char* owner; int admin; uint16_t status; };
    const Case cases[] = {
        {"another login", "9-OTHER", 0, OVMSG_OWNER_ONLY_FIELD},
        {"another login in admin mode", "9-OTHER", 1, 0},
        {"the owner", login.c_str(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (m_bc) m_bc->Release();
        // The current value of "Owner Login" decides who may write "Private Note"; admin mode
        // lifts that rule.
        RowBusComp* bc = Items({{{"Owner Login", c.owner}, {"Private Note", "old"}}});
        ASSERT_EQ(bc->SetAdminMode(c.admin), 0);
        EXPECT_EQ(bc->SetFieldValue("Private Note", "new", 0, 0), c.status) << storetest::FirstMessage(*bc);
    }
    struct Mark { const char* what; std::string position; const char* flag; };
    const Mark marks[] = {
        {"the position of someone else", "9-POS", "Y"},
        {"the session's own position", position, "N"},
    };
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.what);
        if (m_bc) m_bc->Release();
        // "1-START" is neither of the two positions set below, so both cases are real changes of
        // the owner. Only the change to a position other than the session's own turns the flag to
        // "Y".
        RowBusComp* bc = Items({{{"Owner Position", "1-START"}, {"Changed Flag", "N"}}});
        ASSERT_EQ(bc->SetFieldValue("Owner Position", m.position.c_str(), 0, 0), 0) << storetest::FirstMessage(*bc);
        std::string flag;
        EXPECT_EQ(bc->FieldValue("Changed Flag", flag), 0);
        EXPECT_EQ(flag, m.flag);
    }
}

TEST_F(FieldTest, ACurrencyValueCarriesItsCompanionsAndARecordIsReadFormatted) {
    RowBusComp* bc = Items({{{"Amount", "12.5"}, {"Currency", "EUR"}, {"Rate Date", "05/01/2024"}, {"Count", "7"}},
                            {{"Amount", "30"}, {"Currency", "GBP"}, {"Rate Date", "06/02/2024"}, {"Count", "1234.5"}}});
    // Reading into a currency object brings the exchange date along from the record's "Rate Date",
    // though only "Amount" is asked for.
    COVCurrency amount;
    ASSERT_EQ(bc->FieldValue("Amount", amount), 0) << storetest::FirstMessage(*bc);
    std::string text, code, date;
    amount.GetAsString(text);
    amount.GetCurrencyCode(code);
    COVDate exchange;
    amount.GetExchangeDate(exchange);
    exchange.GetAsString(date);
    EXPECT_EQ(text, "12.5");
    EXPECT_EQ(code, "");  // the test locale knows no currency, so it keeps no code
    EXPECT_EQ(date, "05/01/2024");

    // The first row's buffer, read while the second row is current.
    ASSERT_EQ(bc->NextRecord(), 0) << storetest::FirstMessage(*bc);
    COVRecord* first = nullptr;
    bc->FindWorkSet(0, first);
    ASSERT_TRUE(first);
    COVField* count = nullptr;
    ASSERT_TRUE(bc->GetFieldDef("Count", count));
    // The expected display text comes from the field's own datum, so the test does not depend on
    // how the locale writes numbers.
    std::unique_ptr<COVDatum> expected(count->GetDatum());
    ASSERT_EQ(expected->SetAsString("7"), 0);
    std::string display;
    expected->GetAsFormattedString(display, nullptr);
    std::string out;
    ASSERT_EQ(bc->GetRecFieldValue(first, "Count", out, 0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(out, "7");
    ASSERT_EQ(bc->GetRecFieldValue(first, "Count", out, 1), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(out, display);
    ASSERT_EQ(bc->GetRecFieldValue(first, "Amount", out, 0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(out, "12.5");
    EXPECT_EQ(bc->GetRecFieldValue(first, "Nothing", out, 1), OVMSG_FIELD_NOT_IN_BC);
    // Reading another row's buffer has not moved the component: its current record is still the
    // second.
    std::string current;
    EXPECT_EQ(bc->FieldValue("Count", current), 0);
    EXPECT_EQ(current, "1234.5");
}

TEST_F(FieldTest, AReadOnlySessionRefusesEveryChangeAtOnce) {
    RowBusComp* bc = Items({{{"Name", "One"}}});
    // Plain function pointers are enough, as the lambdas capture nothing and get the component as
    // an argument.
    struct Rule { const char* what; int (*can)(RowBusComp&); };
    const Rule rules[] = {
        {"insert", [](RowBusComp& c) { return c.CanInsert(1); }},
        {"update", [](RowBusComp& c) { return c.CanUpdate(1); }},
        {"update of a field", [](RowBusComp& c) { return c.CanUpdate("Name"); }},
        {"delete", [](RowBusComp& c) { return c.CanDelete(); }},
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.what);
        // The same component is asked before and after the switch, which shows that the session's
        // state is read at each question and not remembered from the time the component was made.
        m_model->SetReadOnlySession(0);
        EXPECT_EQ(r.can(*bc), 1);
        m_model->SetReadOnlySession(1);
        EXPECT_EQ(r.can(*bc), 0);
    }
    EXPECT_EQ(bc->CanAssociate(), 0);  // no link: never
    m_model->SetReadOnlySession(0);
    EXPECT_EQ(bc->CanSort("Label"), 0);  // calculated
    EXPECT_EQ(bc->CanSort("Name"), 1);
}

}  // namespace
