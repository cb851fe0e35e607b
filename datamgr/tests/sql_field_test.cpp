// The SQL fields of the SQL object: values turned into SQL text by style, search values
// (phone searches normalised, per-field forms), dependencies, activation states, and the
// association copy of a candidate's values.
#include "datamgr/sql/sql_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/tests/test_messages.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/field_index.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/sql_obj_test_util.h"

namespace {

using sqlobjtest::SqlObjPtr;
using sqlobjtest::SqlObjTest;

// The index by name through its growth: every name put finds its field, a name put again takes
// the new field, names not put (a prefix, a longer name, another case, empty) find none.
TEST(FieldIndexTest, NamesFindTheirFieldsThroughGrowthAndReplacement) {
    COVFieldIndex index;
    EXPECT_EQ(index.Find("Name"), nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("Field " + std::to_string(i));
    std::vector<int> fields(names.size() + 1);
    auto fieldAt = [&](size_t i) { return reinterpret_cast<COVSqlField*>(&fields[i]); };
    for (size_t i = 0; i < names.size(); ++i) {
        index.Put(names[i], fieldAt(i));
        ASSERT_EQ(index.Find(names[0]), fieldAt(0)) << i;
        ASSERT_EQ(index.Find(names[i]), fieldAt(i)) << i;
    }
    index.Put(names[7], fieldAt(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(index.Find(names[i]), i == 7 ? fieldAt(names.size()) : fieldAt(i)) << names[i];
    for (const char* missing : {"Field", "Field 3000", "field 1", "", "Field 1 "}) EXPECT_EQ(index.Find(missing), nullptr) << missing;
}

// Names of every length up to five words, each also with one byte changed at every position:
// each finds its own field, read within its own bytes (a name is its buffer's exact size).
TEST(FieldIndexTest, NamesOfEveryLengthAndOneByteApartFindTheirFields) {
    std::vector<std::vector<char>> buffers;
    for (size_t length = 0; length <= 40; ++length) {
        std::vector<char> name(length);
        for (size_t i = 0; i < length; ++i) name[i] = static_cast<char>('a' + i % 26);
        buffers.push_back(name);
        for (size_t at = 0; at < length; ++at) {
            std::vector<char> other = name;
            other[at] = 'Z';
            buffers.push_back(other);
        }
    }
    auto view = [](const std::vector<char>& b) { return std::string_view(b.data(), b.size()); };
    std::vector<int> fields(buffers.size());
    COVFieldIndex index;
    for (size_t i = 0; i < buffers.size(); ++i) index.Put(view(buffers[i]), reinterpret_cast<COVSqlField*>(&fields[i]));
    for (size_t i = 0; i < buffers.size(); ++i) {
        const std::vector<char> copy = buffers[i];
        EXPECT_EQ(index.Find(view(copy)), reinterpret_cast<COVSqlField*>(&fields[i])) << view(copy);
        EXPECT_EQ(COVFieldIndex::Hash(view(copy)), COVFieldIndex::Hash(view(buffers[i])));
    }
    const std::vector<char> longer(41, 'a');
    EXPECT_EQ(index.Find(view(longer)), nullptr);
    // The comparison by itself: a name is the same as its copy and differs from every name one
    // byte or one length apart.
    for (size_t i = 0; i < buffers.size(); ++i) {
        const std::vector<char> copy = buffers[i];
        EXPECT_TRUE(COVFieldIndex::SameName(view(copy), view(buffers[i]))) << view(copy);
        for (size_t j = i + 1; j < buffers.size(); ++j)
            ASSERT_FALSE(COVFieldIndex::SameName(view(buffers[i]), view(buffers[j]))) << view(buffers[i]) << " ~ " << view(buffers[j]);
    }
}

TEST(PhoneSearchTest, PlainNumbersAndQuotedTokensGetTheCountryPrefix) {
    struct Case { const char* text; const char* prefix; const char* want; };
    const Case cases[] = {
        {"555*", "+44", "+44555* "},
        {"555", "+44", "+44555* "},             // the wildcard is added
        {"555*", "+1", "555* "},                // no prefix for "+1"
        {"+1415", "+1", "415* "},               // "+1" is dropped
        {"+1415", "+44", "415* "},
        {"+44207", "+1", "+44207* "},           // another country stays as typed
        {"> '555'", "+44", "> '+44555*' "},     // only the quoted token is rewritten
        {"'\\?555'", "+44", "'555*' "},         // "\?" asks for no prefix
        {"555 666", "+44", "555 666 "},         // not a plain number: tokens as they are
        {"  555  ", "+44", "555 "},             // blanks make it no plain number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OVNormalisePhoneSearch(c.text, c.prefix), c.want);
    }
}

class SqlFieldTest : public SqlObjTest {
protected:
    COVSqlField& Field(COVSqlObj& obj, const char* name) {
        COVSqlField* field = nullptr;
        EXPECT_EQ(obj.GetSqlField(name, field), 0);
        return *field;
    }
};

TEST_F(SqlFieldTest, ValuesBecomeBindVariablesOrCanonicalLiterals) {
    struct Case {
        uint16_t style;
        const char* field;
        const char* value;
        int queryValue;
        int bind;
        const char* text;   // the SQL text written
        const char* bound;  // the bind value, or null for none
        uint16_t status;
    };
    const Case cases[] = {
        {1, "Name", "O'Brien", 0, 1, ":1", "O'Brien", 0},
        {1, "Name", "O'Brien", 0, 0, "'O''Brien'", nullptr, 0},
        {1, "Name", "", 1, 1, "NULL", nullptr, 0},           // an empty search value
        {1, "Name", "", 0, 0, "NULL", nullptr, 0},
        {1, "Name", "", 0, 1, ":1", "", 0},                  // an empty value to write
        {1, "Ordered", "01/02/2020", 0, 1, ":1", "01/02/2020 00:00:00", 0},
        {3, "Ordered", "01/02/2020", 0, 1, "TO_DATE(:1,'MM/DD/YYYY HH24:MI:SS')", "01/02/2020 00:00:00", 0},
        {3, "Ordered", "1/2/2020", 1, 0, "TO_DATE('01/02/2020 00:00:00','MM/DD/YYYY HH24:MI:SS')", nullptr, 0},
        {1, "Placed", "01/02/2020", 0, 1, ":1", "01/02/2020 00:00:00", 0},
        {1, "Placed", "01/02/2020 10:11:12", 0, 1, ":1", "01/02/2020 10:11:12", 0},
        {2, "Number", "0042", 0, 1, ":1", "42", 0},           // styles 2 and 5: canonical integers
        {2, "Number", "0042", 1, 1, ":1", "0042", 0},         // but not search values
        {1, "Number", "0042", 0, 1, ":1", "0042", 0},
        {1, "Amount", "12.50", 0, 0, "12.5", nullptr, 0},
        {1, "Amount", "12 OR 1 = 1", 0, 0, "", nullptr, OVMSG_DATUM_BAD_VALUE},
        {1, "Ordered", "2020-01-02", 0, 0, "", nullptr, OVMSG_DATUM_BAD_DATETIME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value + " style " + std::to_string(c.style));
        Script().SetSqlStyle(c.style);
        SqlObjPtr obj = NewObj("Order");
        BindVarsPtr binds;
        std::string text = c.value;
        const uint16_t status = Field(*obj, c.field).ValueToPhys(text, binds, c.queryValue, c.bind);
        ASSERT_EQ(status, c.status);
        if (status) continue;
        EXPECT_EQ(text, c.text);
        if (c.bound) {
            ASSERT_TRUE(binds);
            ASSERT_EQ(binds->GetNumBindVars(), 1);
            EXPECT_EQ(binds->GetBindVar(0)->m_strValue, c.bound);
        } else {
            EXPECT_TRUE(!binds || binds->GetNumBindVars() == 0);
        }
    }
}

TEST_F(SqlFieldTest, TheSameSearchValueTwiceDoesNotInvalidateTheCursor) {
    SqlObjPtr obj = NewObj("Order");
    ASSERT_EQ(obj->SetSearchSpec("Name", "Big*", 0, 0), 0);
    ASSERT_EQ(obj->Execute(1, 0, 0), 0);
    EXPECT_EQ(obj->m_bCursorInvalid, 0);
    ASSERT_EQ(obj->SetSearchSpec("Name", "Big*", 0, 0), 0);
    EXPECT_EQ(obj->m_bCursorInvalid, 0);
    ASSERT_EQ(obj->SetSearchSpec("Name", "Small*", 0, 0), 0);
    EXPECT_EQ(obj->m_bCursorInvalid, 1);
    // A phone value is kept normalised in both forms.
    ASSERT_EQ(obj->SetSearchSpec("Phone", "555", 0, 1), 0);
    EXPECT_EQ(Field(*obj, "Phone").GetSearchSpec(0, 0), "+44555* ");
    EXPECT_EQ(Field(*obj, "Phone").GetSearchSpec(1, 0), "+44555* ");
    // Notes take no per-field value outside style 1.
    Script().SetSqlStyle(2);
    SqlObjPtr wide = NewObj("Order");
    EXPECT_EQ(wide->SetSearchSpec("Notes", "long*", 0, 0), OVMSG_SQLOBJ_NOTE_SEARCH);
}

TEST_F(SqlFieldTest, DerivedSearchFormsWriteTheOperatorsAsTheSystemDoes) {
    auto def = enginetest::BusComp("Flags", "O_ORDER", {{"Name", "NAME"}});
    def->AddField("Urgent", "URGENT_FLG", DTYPE_BOOL, 0, 0, 0, "O_ORDER", "");
    def->AddField("Count", "ORDER_NUM", DTYPE_INTEGER, 0, 0, 0, "O_ORDER", "");
    SqlObjPtr obj(m_session->NewSqlObj(*def));
    ASSERT_TRUE(obj);
    struct Case { const char* field; const char* qbe; const char* derived; };
    const Case cases[] = {
        {"Count", ">= 5", " >=5"},      // ">=" is written without a blank after it
        {"Count", "> 5", " > 5"},
        {"Count", "<> 5", " <> 5"},
        {"Urgent", "Y", "Y"},           // a yes or no value alone
        {"Name", "abc* OR xyz", " LIKE abc* OR  = xyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qbe);
        COVSqlField& field = Field(*obj, c.field);
        field.SetSearchSpec(c.qbe, 0);
        EXPECT_EQ(field.GetSearchSpec(1, 1), c.derived);
    }
}

TEST_F(SqlFieldTest, DependenciesAndActivationStates) {
    SqlObjPtr obj = NewObj("Order");
    COVSqlField& amount = Field(*obj, "Amount");
    COVSqlField* dependent = nullptr;
    int position = 0;
    ASSERT_TRUE(amount.EnumForwardDeps(1, 1, dependent, position));
    EXPECT_EQ(dependent->GetFieldName(), "Double Amount");
    EXPECT_FALSE(amount.EnumForwardDeps(0, 1, dependent, position));

    COVSqlField& name = Field(*obj, "Name");
    EXPECT_EQ(name.IsInactive(7), 7);
    EXPECT_EQ(obj->ActivateField("No Such Field", 0), 0);
    obj->DeactivateFields(1);
    EXPECT_EQ(name.IsInactive(4), 1);
    ASSERT_EQ(obj->ActivateField("Name", 1), 0);  // referenced: usable, not selected
    EXPECT_EQ(name.m_bReferenced, 1);
    EXPECT_EQ(name.IsInactive(4), 1);
    ASSERT_EQ(obj->ActivateField("Name", 0), 0);
    ASSERT_EQ(obj->ActivateField("Name", 0), 0);  // twice is harmless
    EXPECT_EQ(name.IsInactive(2), 0);
    // A calculated field brings the fields it is computed from.
    ASSERT_EQ(obj->ActivateField("Double Amount", 0), 0);
    EXPECT_EQ(amount.IsInactive(4), 0);
    ASSERT_EQ(obj->Execute(1, 0, 0), 0);
    EXPECT_LT(Field(*obj, "Double Amount").m_nColumn, 0);
    EXPECT_GE(Field(*obj, "Double Amount").m_nSlot, 0);
    // An inactive field keeps its record slot but has no column.
    EXPECT_GE(Field(*obj, "Status").m_nSlot, 0);
    EXPECT_LT(Field(*obj, "Status").m_nColumn, 0);
}

TEST_F(SqlFieldTest, AnAssociationTakesTheCandidatesValues) {
    SqlObjPtr obj = NewObj("Order");
    SqlObjPtr candidates = NewObj("Order");
    SqlObjPtr accounts = NewObj("Account");
    for (COVSqlObj* o : {obj.get(), candidates.get(), accounts.get()}) ASSERT_EQ(o->Execute(1, 0, 0), 0);
    auto slot = [](COVSqlObj& o, const char* name) {
        COVSqlField* field = nullptr;
        EXPECT_EQ(o.GetSqlField(name, field), 0);
        return field ? field->m_nSlot : int16_t(-1);
    };
    const std::string id = "1-CAND";
    const std::string title = "Big";
    COVRecord candidate;
    candidate.SetFieldData(slot(*candidates, "Id"), &id);
    candidate.SetFieldData(slot(*candidates, "Name"), &title);
    COVRecord created;
    ASSERT_EQ(obj->AddAssocFields(&created, candidates.get(), &candidate, 1), 0);
    const std::string* value = nullptr;
    created.GetFieldData(slot(*obj, "Name"), value);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, "Big");
    created.GetNewFieldData(slot(*obj, "Id"), value);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, "1-CAND");  // same base table: the system fields come along

    COVRecord account;
    account.SetFieldData(slot(*accounts, "Id"), &id);
    account.SetFieldData(slot(*accounts, "Name"), &title);
    COVRecord fromAccount;
    ASSERT_EQ(obj->AddAssocFields(&fromAccount, accounts.get(), &account, 0), 0);
    fromAccount.GetFieldData(slot(*obj, "Name"), value);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, "Big");
    fromAccount.GetFieldData(slot(*obj, "Id"), value);
    EXPECT_EQ(value, nullptr);  // another base table: its system fields are not this one's
    EXPECT_EQ(obj->AddAssocFields(&fromAccount, accounts.get(), &account, 1), 27366);
}

}  // namespace
