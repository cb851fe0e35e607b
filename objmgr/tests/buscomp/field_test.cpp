// Fields of a business component: the field's own rules, reading and setting values of the
// current record, the read-only rules and the permission rules, on the fields fixture served
// by the recording connector.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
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
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "objmgr/objmgr.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/session_fixture.h"

namespace {

// A component made by the test itself; the test reaches its session values and record buffers,
// and makes it the pick list of a target component.
class RowBusComp : public COVBusComp {
public:
    using COVBusComp::FindWorkSet;
    using COVBusComp::GetLoginId;
    using COVBusComp::GetPositionId;
    using COVBusComp::IsErrorStackEmpty;
    // Sets the master pointer directly, with no AddChild call and no link specification. The
    // component therefore has a pick target but is not linked under it the way Under links an item
    // to its folder.
    void ServePickTarget(COVBusComp* target) { m_pMaster = target; }
};

// A parent that may veto the updates of its children.
class FolderBusComp : public RowBusComp {
public:
    // The argument is ignored, so a veto covers whatever the caller names. The value is read at
    // each call, and a change of m_veto takes effect without rebuilding the folder.
    int IsChildUpdateDisabled(const char*) override { return m_veto; }
    int m_veto = 0;
};

using Values = std::map<std::string, std::string>;

// Builds components on the "Desk" object or on a linked business object, feeds them scripted rows
// and owns them through m_bc and m_parent. A case that builds several components in a loop must
// call Drop before each new one, because the makers overwrite these pointers without releasing
// what they held.
class FieldTest : public omtest::SessionTest {
protected:
    std::string Repository() const override { return "fields"; }
    void SetUp() override {
        omtest::SessionTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the check here
        // keeps the next line from using a model that may not have been opened.
        if (HasFatalFailure()) return;
        ASSERT_EQ(m_model->GetBusObj("Desk", m_bo), 0);
    }
    void TearDown() override {
        // The components go before the session is torn down, since they were built from its model
        // and connector.
        Drop();
        omtest::SessionTest::TearDown();
    }
    // Releases the components of a case, the child before its parent.
    void Drop() {
        if (m_bc) m_bc->Release();
        if (m_parent) m_parent->Release();
        // Clearing both pointers lets Drop run any number of times: the case loops call it at the
        // top of each pass and TearDown calls it once more.
        m_bc = nullptr;
        m_parent = nullptr;
    }
    // Returns a component that is created but not yet executed; the caller must release it,
    // usually by storing it in m_bc or m_parent. Comp picks the class, for instance FolderBusComp
    // where a veto is needed. Failures are recorded without stopping, so a pointer comes back even
    // when SqlCreate reports an error.
    template <typename Comp = RowBusComp>
    Comp* Made(const char* name, COVBusObj* bo, uint16_t kind = 0) {
        COVSqlBCDef* def = nullptr;
        EXPECT_EQ(m_model->GetSqlBCDef(name, def, 1, 0), 0) << storetest::FirstMessage(*m_model);
        auto* bc = new Comp;
        EXPECT_EQ(bc->SqlCreate(def, bo, kind, nullptr), 0) << storetest::FirstMessage(*bc);
        return bc;
    }
    // Replaces m_bc without releasing the old component, so a case that already has one must call
    // Drop first.
    RowBusComp* Item() { return m_bc = Made("Item", m_bo); }

    // Executes bc with a query that answers these rows (field -> value), on its first row; the
    // observer's window keeps every row in the cache.
    void Answer(COVBusComp* bc, const std::vector<Values>& rows, COVRecordingObserver& observer) {
        COVSqlObj* obj = nullptr;
        bc->GetSqlObj(obj);
        // Activation comes before the first Execute because the active fields decide the
        // statement's text and columns. A field named in several rows is simply activated again,
        // which must also return 0.
        for (const Values& row : rows)
            for (const auto& [field, value] : row) EXPECT_EQ(bc->ActivateField(field, "", ""), 0) << field;
        // This first Execute settles the statement so that its text and column numbers can be read
        // below. The scripted answer is keyed by that text, and the second Execute then runs the
        // statement with the rows in place.
        EXPECT_EQ(bc->Execute(0, 1, 0), 0) << storetest::FirstMessage(*bc);
        std::vector<RecConnScript::Row> answer;
        COVSqlField* id = nullptr;
        EXPECT_EQ(obj->GetSqlField("Id", id), 0);
        for (const Values& row : rows) {
            // A row has 40 cells, and at() throws if a field's column lies beyond them instead of
            // writing out of bounds.
            RecConnScript::Row line(40);
            // The id counts the rows already answered: the first row gets "1-1", the second "1-2".
            // A row that names "Id" itself overrides this, because its own fields are written
            // afterwards.
            if (id) line.at(static_cast<size_t>(id->m_nColumn)) = "1-" + std::to_string(answer.size() + 1);
            for (const auto& [field, value] : row) {
                COVSqlField* sqlField = nullptr;
                EXPECT_EQ(obj->GetSqlField(field, sqlField), 0) << field;
                // A negative column means the field has no place in the result row, so its value
                // is left out of the answer.
                if (sqlField && sqlField->m_nColumn >= 0) line.at(static_cast<size_t>(sqlField->m_nColumn)) = value;
            }
            answer.push_back(line);
        }
        m_conn->AddRows(obj->GetSqlText(), answer);
        const int reg = bc->RegNotifyObj(&observer);
        // The window is as large as the row set. With two rows both stay buffered after
        // NextRecord, which the currency test needs when it reads the first row's buffer while the
        // second is current.
        EXPECT_EQ(bc->SetWorkSetSize(static_cast<uint16_t>(reg), static_cast<uint16_t>(rows.size()), 1), 0);
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
    }

    // An executed Item answering these rows.
    RowBusComp* Items(const std::vector<Values>& rows) {
        m_conn->Reset();  // no answer of an earlier case
        RowBusComp* bc = Item();
        Answer(bc, rows, m_observer);
        return bc;
    }

    // An executed Item with one row under a folder with one row, wired as the business object
    // busObj links them; the folder vetoes its children's updates when veto is set.
    RowBusComp* Under(const char* busObj, const Values& folder, const Values& item, int veto = 0) {
        m_conn->Reset();
        COVBusObj* bo = nullptr;
        EXPECT_EQ(m_model->GetBusObj(busObj, bo), 0) << storetest::FirstMessage(*m_model);
        // Kept in a local of the derived type because m_parent is a RowBusComp pointer, which does
        // not give access to m_veto.
        auto* parent = Made<FolderBusComp>("Folder", bo);
        m_parent = parent;
        parent->m_veto = veto;
        // The folder is executed and standing on its row before the item is made and linked, so
        // the item's query has a current parent record to work from.
        Answer(parent, {folder}, m_parentObserver);
        m_bc = Made("Item", bo);
        std::string link;
        EXPECT_TRUE(bo->GetBCLinkName("Item", link));
        // The tie is made in both directions and the link is set before Answer runs. Answer takes
        // the statement text from the item as it then stands, so linking later would leave the
        // scripted rows filed under the text of an unlinked query.
        parent->AddChild(m_bc);
        m_bc->SetParentBusComp(parent);
        EXPECT_EQ(m_bc->SqlSetLinkSpec(link.c_str(), "", nullptr, 0), 0) << storetest::FirstMessage(*m_bc);
        Answer(m_bc, {item}, m_observer);
        return m_bc;
    }

    // An executed Item with one row as the pick list of a folder, which is in query state when
    // asked.
    RowBusComp* PickList(int targetInQuery) {
        m_conn->Reset();
        m_parent = Made<FolderBusComp>("Folder", m_bo);
        // The folder is never executed here; it is either just created or put in query state,
        // which is the one difference between the two pick list cases.
        if (targetInQuery) {
            EXPECT_EQ(m_parent->BeginQuery(), 0) << storetest::FirstMessage(*m_parent);
        }
        // The pick list is created with kind 1, whereas the other helpers leave the kind at 0.
        m_bc = Made("Item", m_bo, 1);
        m_bc->ServePickTarget(m_parent);
        Answer(m_bc, {{{"Name", "One"}}}, m_observer);
        return m_bc;
    }

    // Obtained from the model in SetUp and not released by Drop, unlike the components below.
    COVBusObj* m_bo = nullptr;
    RowBusComp* m_bc = nullptr;
    RowBusComp* m_parent = nullptr;
    // The observers are fixture members, so they are still alive when TearDown releases the
    // components registered with them. The folder has its own, which keeps its registration apart
    // from the item's.
    COVRecordingObserver m_observer;
    COVRecordingObserver m_parentObserver;
};

// Passing a null SQL field leaves the field with nothing but its defaults, so each expectation
// below is a default of COVField itself and not of the repository.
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
    // At most one of the three kind flags is set in a row. Booleans count as text and currencies
    // as numbers, while type 13 falls back to the base COVDatum class and belongs to no kind.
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
        // GetDatum returns a new object that the caller owns, hence the unique_ptr. Its runtime
        // class must be the one that GetDatumClass announces.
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
    // An empty display name does not count as set: the field goes on answering with its own name,
    // and the next non-empty name is still accepted. After "Item Name" has been taken, the later
    // "Other" is ignored.
    name->SetDisplayName("");
    EXPECT_EQ(name->GetDisplayName(), "Name");
    name->SetDisplayName("Item Name");
    EXPECT_EQ(name->GetDisplayName(), "Item Name");
    EXPECT_EQ(name->GetErrorName(), "Item Name");
    name->SetDisplayName("Other");
    EXPECT_EQ(name->GetDisplayName(), "Item Name");
    // The first format wins in the same way as the first display name, and it is also passed on to
    // the SQL field beneath.
    name->SetDisplayFormat("first");
    name->SetDisplayFormat("second");
    EXPECT_EQ(name->GetDisplayFormat(), "first");
    EXPECT_EQ(name->GetSqlField()->GetDisplayFormat(), "first");
}

TEST_F(FieldTest, AnAppletActivatesTheFieldsItShows) {
    struct Case { const char* what; int readOnlySession; const char* control; std::vector<std::string> active; };
    const std::vector<std::string> form = {"Name", "Location", "Private Note", "Count", "Rate Date", "Frozen"};
    // "Amount" is expected only when the session can insert; the read-only case expects the plain
    // form list.
    std::vector<std::string> withNew = form;
    withNew.push_back("Amount");
    // Activating the control "Where" must bring in the same fields as the whole applet, through
    // its detail applet, while the control "Name" brings in itself and nothing else.
    const Case cases[] = {
        {"the whole applet", 0, nullptr, withNew},
        {"the whole applet, which cannot insert", 1, nullptr, form},
        {"one control and its detail applet", 0, "Where", {"Location", "Private Note", "Name", "Count", "Rate Date",
                                                           "Frozen", "Amount"}},
        {"one control", 0, "Name", {"Name"}},
    };
    const std::vector<std::string> shown = {"Name", "Location", "Private Note", "Count", "Rate Date", "Frozen", "Amount"};
    COVUdfFrame* applet = nullptr;
    ASSERT_EQ(m_model->GetFrameDef("Item Form", applet), 0) << storetest::FirstMessage(*m_model);
    ASSERT_TRUE(applet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drop();
        // The session flag is set before the component is created and before the applet is
        // applied, so both happen under the same setting.
        m_model->SetReadOnlySession(c.readOnlySession);
        RowBusComp* bc = Item();
        // Starts from no active field, so whatever is active later was activated by the applet or
        // the control. The loop below confirms this before the call under test.
        ASSERT_EQ(bc->DeactivateFields(), 0);
        // A field counts as active when it is found, has a SQL field and that SQL field is not
        // inactive. An unknown name therefore reads as inactive and does not raise an error.
        auto active = [bc](const std::string& name) {
            COVField* field = nullptr;
            return bc->GetFieldDef(name, field) && field->GetSqlField() && !field->GetSqlField()->IsInactive(4);
        };
        for (const std::string& name : shown) EXPECT_FALSE(active(name)) << name << " before";
        if (c.control) {
            COVUdfField* control = nullptr;
            for (const auto& each : applet->m_controls)
                if (each->m_name == c.control) control = each.get();
            ASSERT_TRUE(control);
            bc->ActivateField(control);
        } else {
            bc->ActivateFields(applet);
        }
        for (const std::string& name : shown) {
            const bool expected = std::find(c.active.begin(), c.active.end(), name) != c.active.end();
            EXPECT_EQ(active(name), expected) << name;
        }
        COVField* name = nullptr;
        ASSERT_TRUE(bc->GetFieldDef("Name", name));
        // Activating through an applet also gives the field the caption shown there, so a field in
        // the active list answers "Item Name" in place of its own name.
        EXPECT_EQ(name->GetDisplayName(), std::find(c.active.begin(), c.active.end(), "Name") != c.active.end()
                                              ? "Item Name" : "Name");
    }
    m_model->SetReadOnlySession(0);
    COVField* name = nullptr;
    // m_bc is still the component of the last case, where the single control "Name" was activated.
    // The format checked here thus arrived by way of that control and not through the whole
    // applet.
    ASSERT_TRUE(m_bc->GetFieldDef("Name", name));
    EXPECT_EQ(name->GetDisplayFormat(), "name form");
}

TEST_F(FieldTest, ValuesAreEqualByTheFieldsType) {
    struct Case { uint16_t type; const char* a; const char* b; int equal; };
    // Numbers compare by value and text by characters: "10" equals "10.00" as a number but not as
    // text. The pair 9007199254740992 and 9007199254740993 is 2^53 and 2^53 + 1, which a double
    // cannot tell apart, so comparing through double would wrongly find them equal. An empty
    // number differs from zero, exponent notation is not accepted, and a leading space is.
    const Case cases[] = {
        {DTYPE_NUMBER, "", "0", 0},
        {DTYPE_NUMBER, "10", "10.00", 1},
        {DTYPE_NUMBER, "1.50", "1.5", 1},
        {DTYPE_NUMBER, "9007199254740992", "9007199254740993", 0},
        {DTYPE_NUMBER, "-0", "0.0", 1},
        {DTYPE_NUMBER, "120", "120.0", 1},
        {DTYPE_INTEGER, "007", "7", 1},
        // A text that only starts like a number is no number.
        {DTYPE_INTEGER, "120", "120abc", 0},
        {DTYPE_NUMBER, "120", "1.2e2", 0},
        {DTYPE_NUMBER, "0", "abc", 0},
        {DTYPE_NUMBER, "120", " 120", 1},
        {DTYPE_TEXT, "10", "10.00", 0},
        {DTYPE_TEXT, "abc", "ABC", 0},
        {DTYPE_TEXT, "", "", 1},
    };
    RowBusComp* bc = Item();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        // The field stands alone, with no SQL field and no record, so the outcome depends on the
        // data type and the two strings.
        COVField field("F", bc, nullptr);
        field.SetDataType(c.type);
        EXPECT_EQ(field.AreValuesEqual(c.a, c.b), c.equal);
    }
}

TEST_F(FieldTest, FlagFieldsMakeTheRecordOrOneFieldReadOnly) {
    // With a folder row the item is read under that folder.
    struct Case { const char* what; Values folder; Values row; int admin; int record, name, location, count; };
    const Values clear = {{"Closed", "N"}, {"Locked", "N"}};
    // "Closed" at Y blocks the record and with it each field asked about. "Locked" at Y leaves the
    // record updatable but blocks Name and Location: with Closed N and Locked Y the expected
    // results are 1, 0, 0, 1. Only an upper-case Y counts as set.
    const Case cases[] = {
        {"no flag set", {}, clear, 0, 1, 1, 1, 1},
        {"the record's flag at Y", {}, {{"Closed", "Y"}, {"Locked", "N"}}, 0, 0, 0, 0, 0},
        {"the record's flag compares case-sensitively", {}, {{"Closed", "y"}, {"Locked", "N"}}, 0, 1, 1, 1, 1},
        {"the field flag of Name and Location", {}, {{"Closed", "N"}, {"Locked", "Y"}}, 0, 1, 0, 0, 1},
        {"admin mode lifts the field flag", {}, {{"Closed", "N"}, {"Locked", "Y"}}, 1, 1, 1, 1, 1},
        {"admin mode lifts the record's flag", {}, {{"Closed", "Y"}, {"Locked", "N"}}, 1, 1, 1, 1, 1},
        {"the parent's flag at N", {{"Archived", "N"}}, clear, 0, 1, 1, 1, 1},
        {"the parent's flag at Y", {{"Archived", "Y"}}, clear, 0, 0, 0, 0, 0},
        {"the parent's flag compares case-sensitively", {{"Archived", "y"}}, clear, 0, 1, 1, 1, 1},
        {"admin mode lifts the parent's flag", {{"Archived", "Y"}}, clear, 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drop();
        // An empty folder map means the item stands alone; otherwise it is read under a folder of
        // the "Cabinet" object, whose "Archived" flag then applies to it.
        RowBusComp* bc = c.folder.empty() ? Items({c.row}) : Under("Cabinet", c.folder, c.row);
        ASSERT_EQ(bc->SetAdminMode(c.admin), 0);
        EXPECT_EQ(bc->CanUpdate(1), c.record);
        EXPECT_EQ(bc->CanUpdate("Name"), c.name);
        EXPECT_EQ(bc->CanUpdate("Location"), c.location);
        EXPECT_EQ(bc->CanUpdate("Count"), c.count);
    }
}

TEST_F(FieldTest, TheOwnerOnlyFieldIsTheOwnersAndAnOwnerChangeMarksTheRow) {
    RowBusComp* probe = Item();
    // The login and position are copied into strings before the probe is released. The case table
    // keeps login.c_str(), so login must stay alive and unchanged while the cases run.
    const std::string login = probe->GetLoginId();
    const std::string position = probe->GetPositionId();
    probe->Release();
    // The pointer is cleared by hand because the probe was released directly; otherwise the next
    // Drop would release it a second time.
    m_bc = nullptr;
    struct Case { const char* what; const char* owner; int admin; uint16_t status; };
    const Case cases[] = {
        {"another login", "9-OTHER", 0, OVMSG_OWNER_ONLY_FIELD},
        {"another login in admin mode", "9-OTHER", 1, 0},
        {"the owner", login.c_str(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drop();
        RowBusComp* bc = Items({{{"Owner Login", c.owner}, {"Private Note", "old"}}});
        ASSERT_EQ(bc->SetAdminMode(c.admin), 0);
        // The write is refused for a foreign login, accepted in admin mode despite the same
        // foreign login, and accepted for the owner.
        EXPECT_EQ(bc->SetFieldValue("Private Note", "new", 0, 0), c.status) << storetest::FirstMessage(*bc);
    }
    struct Mark { const char* what; std::string position; const char* flag; };
    const Mark marks[] = {
        {"the position of someone else", "9-POS", "Y"},
        {"the session's own position", position, "N"},
    };
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.what);
        Drop();
        // "Changed Flag" starts at N, so a Y read back can only result from writing the owner
        // position. Writing the session's own position must leave it at N, even though that too
        // changes the stored "1-START".
        RowBusComp* bc = Items({{{"Owner Position", "1-START"}, {"Changed Flag", "N"}}});
        ASSERT_EQ(bc->SetFieldValue("Owner Position", m.position.c_str(), 0, 0), 0) << storetest::FirstMessage(*bc);
        std::string flag;
        EXPECT_EQ(bc->FieldValue("Changed Flag", flag), 0);
        EXPECT_EQ(flag, m.flag);
    }
}

TEST_F(FieldTest, ACurrencyValueCarriesItsCompanionsAndARecordIsReadFormatted) {
    // The currencies the session's locale reads when it first meets a code: the statement is
    // made the way the locale makes it, and answered with one row.
    const CStringArray currencyFields = {"Position Currency", "Symbol", "Scale", "Extended Scale",
                                         "Minimum Accountable Unit", "Issuing Country", "Euro Flag"};
    COVSqlBCDef* currencyDef = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("Currency", currencyDef, 1, 0), 0) << storetest::FirstMessage(*m_model);
    COVSqlObj* currencies = nullptr;
    ASSERT_EQ(currencyDef->CreateSqlObj(m_model.get(), currencies), 0) << storetest::FirstMessage(*currencyDef);
    // The default active fields are cleared first so that the statement selects just the listed
    // ones; any extra column would change the text under which the answer is filed.
    currencies->DeactivateFields(0);
    for (const std::string& name : currencyFields) EXPECT_EQ(currencies->ActivateField(name, 0), 0) << name;
    EXPECT_EQ(currencies->Execute(0, 0, 0), 0) << storetest::FirstMessage(*currencies);
    // Copied now because the SQL object is released before the answer is registered.
    const std::string currencySql = currencies->GetSqlText();
    const CStringArray euro = {"EUR", "E", "2", "4", "0.01", "Europe", "N"};
    RecConnScript::Row currencyRow(40);
    for (size_t i = 0; i < currencyFields.size(); ++i) {
        COVSqlField* field = nullptr;
        EXPECT_EQ(currencies->GetSqlField(currencyFields[i], field), 0);
        if (field && field->m_nColumn >= 0) currencyRow.at(static_cast<size_t>(field->m_nColumn)) = euro[i];
    }
    currencies->Release();
    RowBusComp* bc = Items({{{"Amount", "12.5"}, {"Currency", "EUR"}, {"Rate Date", "05/01/2024"}, {"Count", "7"}},
                            {{"Amount", "30"}, {"Currency", "GBP"}, {"Rate Date", "06/02/2024"}, {"Count", "1234.5"}}});
    // This must follow Items, which resets the connector and would discard an answer added
    // earlier. It must also precede the first read of "Amount", when the code EUR is looked up.
    m_conn->AddRows(currencySql, {currencyRow});
    COVCurrency amount;
    // Reading into a currency value fills more than the amount: the code comes from the row's
    // "Currency" field and the exchange date from its "Rate Date" field.
    ASSERT_EQ(bc->FieldValue("Amount", amount), 0) << storetest::FirstMessage(*bc);
    std::string text, code, date;
    amount.GetAsString(text);
    amount.GetCurrencyCode(code);
    COVDate exchange;
    amount.GetExchangeDate(exchange);
    exchange.GetAsString(date);
    EXPECT_EQ(text, "12.5");
    EXPECT_EQ(code, "EUR");
    EXPECT_EQ(date, "05/01/2024");

    // The first row's buffer, read while the second row is current.
    ASSERT_EQ(bc->NextRecord(), 0) << storetest::FirstMessage(*bc);
    COVRecord* first = nullptr;
    // Fetches the buffer of row 0 without moving the current record, which is already on the
    // second row.
    bc->FindWorkSet(0, first);
    ASSERT_TRUE(first);
    COVField* count = nullptr;
    ASSERT_TRUE(bc->GetFieldDef("Count", count));
    // The expected display text is produced by the field's own value class, so the test does not
    // depend on how the locale formats a number.
    std::unique_ptr<COVDatum> expected(count->GetDatum());
    ASSERT_EQ(expected->SetAsString("7"), 0);
    std::string display;
    expected->GetAsFormattedString(display, nullptr);
    std::string out;
    // The last argument selects the form of the result: 0 gives the plain value "7", 1 the
    // formatted text.
    ASSERT_EQ(bc->GetRecFieldValue(first, "Count", out, 0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(out, "7");
    ASSERT_EQ(bc->GetRecFieldValue(first, "Count", out, 1), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(out, display);
    ASSERT_EQ(bc->GetRecFieldValue(first, "Amount", out, 0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(out, "12.5");
    EXPECT_EQ(bc->GetRecFieldValue(first, "Nothing", out, 1), OVMSG_FIELD_NOT_IN_BC);
    std::string current;
    // Reading from the first row's buffer must not disturb the current record, so "Count" still
    // gives the second row's 1234.5.
    EXPECT_EQ(bc->FieldValue("Count", current), 0);
    EXPECT_EQ(current, "1234.5");
}

TEST_F(FieldTest, ThePermissionRulesRefuseByTheSessionTheParentTheLinkAndThePickTarget) {
    struct Case {
        const char* what;
        // A function and not a ready component, so that each case is built inside the loop, after
        // the previous one has been dropped and the session flag cleared.
        std::function<RowBusComp*()> make;
        int readOnlySession, admin;
        int insert, update, remove, associate;
    };
    const Values kOpen = {{"Archived", "N"}};
    const Values kItem = {{"Name", "One"}};
    constexpr uint16_t kQueryFails = 27561;
    // Admin mode does not override everything. The folder's veto and a link without updates still
    // hold, while a link without deletes gives way for "Shelf" but not for "Depot". Associating is
    // allowed only for items linked under a folder, and there it is still refused by a read-only
    // session, an archived folder or a veto.
    const Case cases[] = {
        {"a component of its own", [&] { return Items({kItem}); }, 0, 0, 1, 1, 1, 0},
        {"a read-only session set after the component exists", [&] { return Items({kItem}); }, 1, 0,
         0, 0, 0, 0},
        {"under a folder", [&] { return Under("Cabinet", kOpen, kItem); }, 0, 0, 1, 1, 1, 1},
        {"under a folder in a read-only session", [&] { return Under("Cabinet", kOpen, kItem); }, 1, 0,
         0, 0, 0, 0},
        {"under an archived folder", [&] { return Under("Cabinet", {{"Archived", "Y"}}, kItem); }, 0,
         0, 0, 0, 0, 0},
        {"under a folder that vetoes its children's updates",
         [&] { return Under("Cabinet", kOpen, kItem, 1); }, 0, 0, 0, 0, 0, 0},
        {"the veto holds in admin mode", [&] { return Under("Cabinet", kOpen, kItem, 1); }, 0, 1, 0, 0,
         0, 0},
        {"a link without updates", [&] { return Under("Archive", kOpen, kItem); }, 0, 0, 1, 0, 1, 1},
        {"a link without updates in admin mode", [&] { return Under("Archive", kOpen, kItem); }, 0, 1,
         1, 0, 1, 1},
        {"a link without deletes over an intersection table",
         [&] { return Under("Shelf", kOpen, kItem); }, 0, 0, 1, 1, 0, 1},
        {"in admin mode its delete removes the association only",
         [&] { return Under("Shelf", kOpen, kItem); }, 0, 1, 1, 1, 1, 1},
        {"a link without deletes that deletes the child as well, in admin mode",
         [&] { return Under("Depot", kOpen, kItem); }, 0, 1, 1, 1, 0, 1},
        {"a pick list", [&] { return PickList(0); }, 0, 0, 1, 1, 1, 0},
        {"a pick list whose target is in query state", [&] { return PickList(1); }, 0, 0, 0, 0, 0, 0},
        {"owner delete with an owner that cannot be read",
         [&] {
             m_conn->Reset();
             COVBusObj* drawer = nullptr;
             EXPECT_EQ(m_model->GetBusObj("Drawer", drawer), 0);
             m_bc = Made("Loose Item", drawer);
             Answer(m_bc, {kItem}, m_observer);
             // Armed after Answer, because Answer executes queries of its own that would otherwise
             // meet the failure. When the owner cannot be read, deletion is refused while insert
             // and update stay allowed.
             m_conn->FailCall("execute", kQueryFails);  // the query of the owner's group
             return m_bc;
         },
         0, 0, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag of the previous case is cleared first so that each component is created in a
        // writable session. The case's own flag is set further down, which proves that the rules
        // consult the session when asked and not just at creation.
        m_model->SetReadOnlySession(0);
        Drop();
        RowBusComp* bc = c.make();
        ASSERT_TRUE(bc);
        ASSERT_EQ(bc->SetAdminMode(c.admin), 0);
        m_model->SetReadOnlySession(c.readOnlySession);
        EXPECT_EQ(bc->CanInsert(1), c.insert);
        EXPECT_EQ(bc->CanUpdate(1), c.update);
        // No case row sets the "Locked" flag, so the answer for the field has to agree with the
        // answer for the whole record.
        EXPECT_EQ(bc->CanUpdate("Name"), c.update);
        EXPECT_EQ(bc->CanDelete(), c.remove);
        EXPECT_EQ(bc->CanAssociate(), c.associate);
        // DeleteRecord must enforce the rule itself and not rely on callers asking CanDelete
        // first. It is not called where deletion is allowed, so no case removes a row.
        if (!c.remove) {
            EXPECT_EQ(bc->DeleteRecord(0), OVMSG_CANNOT_DELETE);
        }
    }
    m_model->SetReadOnlySession(0);
    Drop();
    RowBusComp* bc = Items({kItem});
    EXPECT_EQ(bc->CanSort("Label"), 0);  // calculated
    EXPECT_EQ(bc->CanSort("Name"), 1);
}

// A read by name gives the same value, status and error stack whichever way it goes: a stored
// field's value in place or by assignment into the caller's string, with errors left before it, on
// an edited record, for a calculated or unknown field and for the primary flag.
TEST_F(FieldTest, AReadByNameGivesTheValueWhateverTheCallersStringAndTheStateBeforeIt) {
    // The values differ in length between the rows and the second note is empty, so a read that
    // failed to replace or shorten the caller's string would show leftover text.
    const std::vector<Values> rows = {{{"Name", "Ab"}, {"Private Note", "a longer note of row one"}},
                                      {{"Name", "A much longer name of row two"}, {"Private Note", ""}}};
    struct Read {
        const char* field;
        // The caller's string starts with this content, which must be gone after the read,
        // including when the read fails.
        std::string before;  // what the caller's string holds
        std::string value;
        uint16_t status;
    };
    struct Case {
        const char* label;
        std::function<void(RowBusComp*)> setup;
        std::vector<Read> reads;  // on the first row, then (after a read with a null field) the second
    };
    // Forty characters exceed the in-object buffer of the common standard libraries, so this
    // string starts out with heap storage while short ones like "Zz" do not.
    const std::string longer(40, 'x');
    // Failed reads must empty the caller's string: "stale" becomes "" along with the status. Known
    // fields are read before and after the unknown names to show that a failure does not affect
    // the next good read.
    const Case cases[] = {
        {"plain reads into strings of every length",
         nullptr,
         {{"Name", "", "Ab", 0},
          {"Name", longer, "Ab", 0},
          {"Name", "Zz", "Ab", 0},
          {"Private Note", "Ab", "a longer note of row one", 0},
          {"Name", "a longer note of row one", "Ab", 0},
          {nullptr, "", "", 0},
          {"Name", "Ab", "A much longer name of row two", 0},
          {"Private Note", "A much longer name of row two", "", 0},
          {"Name", "", "A much longer name of row two", 0}}},
        {"an error left on the stack after a read, before the next",
         [](RowBusComp* bc) {
             // Two good reads come first so that the error is left behind at a point where stored
             // fields have already been read by name on this record.
             std::string read;
             ASSERT_EQ(bc->FieldValue("Name", read), 0);
             ASSERT_EQ(bc->FieldValue("Private Note", read), 0);
             bc->SetErrorMsg(OVMSG_FIELD_NOT_IN_BC, "left");
             ASSERT_FALSE(bc->IsErrorStackEmpty());
         },
         {{"Name", "", "Ab", 0}, {"Private Note", "", "a longer note of row one", 0}}},
        {"an edited record reads its new value",
         [](RowBusComp* bc) { ASSERT_EQ(bc->SetFieldValue("Name", "Edited name", 0, 0), 0) << storetest::FirstMessage(*bc); },
         {{"Name", "", "Edited name", 0}, {"Name", longer, "Edited name", 0}, {"Private Note", "", "a longer note of row one", 0}}},
        {"other kinds and unknown names between stored ones",
         nullptr,
         {{"Name", "", "Ab", 0},
          {"No Such Field", "stale", "", OVMSG_FIELD_NOT_IN_BC},
          {"Name", "", "Ab", 0},
          {"QRX Primary Field", "stale", "", OVMSG_FIELD_NOT_IN_BC},
          {"Name", longer, "Ab", 0}}},
    };
    for (const Case& c : cases) {
        Drop();
        RowBusComp* bc = Items(rows);
        ASSERT_TRUE(bc);
        // The setup runs on the first row, before any listed read. Cases without one hold an empty
        // function, which would throw if called.
        if (c.setup) c.setup(bc);
        for (size_t i = 0; i < c.reads.size(); ++i) {
            const Read& r = c.reads[i];
            if (!r.field) {
                // A null field moves to the next record and checks nothing else; the step still
                // counts in the read number shown by failure messages.
                ASSERT_EQ(bc->NextRecord(), 0) << c.label << ": " << storetest::FirstMessage(*bc);
                continue;
            }
            std::string value = r.before;
            EXPECT_EQ(bc->FieldValue(r.field, value), r.status) << c.label << ", read " << i << ": " << r.field;
            EXPECT_EQ(value, r.value) << c.label << ", read " << i << ": " << r.field;
            // The error stack must match the status of this very read: empty after a success, even
            // if an error was there before, and not empty after a failure.
            EXPECT_EQ(bc->IsErrorStackEmpty(), r.status == 0) << c.label << ", read " << i << ": " << r.field;
        }
    }
}

}  // namespace
