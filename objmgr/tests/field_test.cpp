// Fields of a business component: the field's own rules, reading and setting values of the
// current record, the read-only rules and the permission rules, on the fields fixture served
// by the recording connector.
#include <gtest/gtest.h>

#include <fstream>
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
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/session_fixture.h"

namespace {

// A component made by the test itself.
class RowBusComp : public COVBusComp {};

class FieldTest : public omtest::SessionTest {
protected:
    std::string Repository() const override { return "fields"; }
    void SetUp() override {
        omtest::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(m_model->GetBusObj("Desk", m_bo), 0);
    }
    void TearDown() override {
        if (m_bc) m_bc->Release();
        omtest::SessionTest::TearDown();
    }
    RowBusComp* Item() {
        COVSqlBCDef* def = nullptr;
        EXPECT_EQ(m_model->GetSqlBCDef("Item", def, 1, 0), 0) << storetest::FirstMessage(*m_model);
        m_bc = new RowBusComp;
        EXPECT_EQ(m_bc->SqlCreate(def, m_bo, 0, nullptr), 0) << storetest::FirstMessage(*m_bc);
        return m_bc;
    }

    COVBusObj* m_bo = nullptr;
    RowBusComp* m_bc = nullptr;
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
    name->SetDisplayName("");
    EXPECT_EQ(name->GetDisplayName(), "Name");
    name->SetDisplayName("Item Name");
    EXPECT_EQ(name->GetDisplayName(), "Item Name");
    EXPECT_EQ(name->GetErrorName(), "Item Name");
    name->SetDisplayName("Other");
    EXPECT_EQ(name->GetDisplayName(), "Item Name");
    name->SetDisplayFormat("first");
    name->SetDisplayFormat("second");
    EXPECT_EQ(name->GetDisplayFormat(), "first");
    EXPECT_EQ(name->GetSqlField()->GetDisplayFormat(), "first");
}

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

}  // namespace
