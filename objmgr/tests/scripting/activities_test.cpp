// Records a component makes in other components: the texts of generated activities, and what
// the recording connector sees of a generation without rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/scripting/activity_text.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/tests/session_fixture.h"

namespace {

// Checks how texts are shortened and how activities are generated, against a connector that
// records statements and plays back scripted rows. A test gets its source component from Maker,
// clears or feeds m_conn, makes the call and then looks at the recorded inserts or at the arrays
// the call filled. The shortening test needs none of this and runs without a session.
class ActivitiesTest : public omtest::SessionTest {
protected:
    std::string Repository() const override { return "activities"; }
    void TearDown() override {
        // Released before the base teardown, because the object was got through that fixture's
        // session.
        if (m_bo) m_bo->Release();
        omtest::SessionTest::TearDown();
    }
    // A component of its own business object, to make records from.
    COVBusComp* Maker(const char* bo, const char* name) {
        // Call this once per test: m_bo holds a single object, and a second call would overwrite
        // it unreleased.
        m_bo = BusObj(bo);
        COVBusComp* bc = nullptr;
        if (m_bo) {
            EXPECT_EQ(m_bo->GetBusComp(name, bc), 0) << storetest::FirstMessage(*m_bo);
        }
        return bc;
    }
    // The statements run that insert into table, each with its binds.
    std::vector<std::string> Inserts(const std::string& table) {
        std::vector<std::string> inserts;
        // Taking the calls also uses them up, so a second Inserts sees just what ran in between.
        // The blank after the table name keeps a longer name with the same beginning from
        // matching.
        for (const std::string& call : m_conn->TakeCalls())
            if (call.rfind("execute ", 0) == 0 && call.find("INSERT INTO " + table + " ") != std::string::npos)
                inserts.push_back(call);
        return inserts;
    }

    COVBusObj* m_bo = nullptr;
};

TEST(ActivityTextTest, LongTextsAreCutOnACharacterBoundary) {
    struct Case {
        const char* what;
        std::string text;
        int length;
        std::string want;
    };
    // Lengths are bytes, and the three dots count towards them. With a limit of 10, seven bytes
    // may stay: "0123456789A" becomes "0123456...". Where byte seven is the first half of a
    // two-byte character, the cut moves back to six. A limit below three still gives all three
    // dots, and a negative one leaves the text alone.
    const Case cases[] = {
        {"exactly the length", "0123456789", 10, "0123456789"},
        {"one byte more", "0123456789A", 10, "0123456..."},
        {"a two-byte character across the cut", "012345\xc3\xa9" "89A", 10, "012345..."},
        {"a two-byte character before the cut", "01234\xc3\xa9" "789A", 10, "01234\xc3\xa9..."},
        {"a three-byte character across the cut", "01234\xe2\x82\xac" "9AB", 10, "01234..."},
        {"a multibyte text that fits", "\xe2\x82\xac\xe2\x82\xac", 6, "\xe2\x82\xac\xe2\x82\xac"},
        {"no room before the dots", "abcdef", 2, "..."},
        {"no limit", "abcdef", -1, "abcdef"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OVShortenText(c.text, c.length), c.want);
    }
}

TEST_F(ActivitiesTest, NoRowsMakeNoActivity) {
    COVBusComp* source = Maker("Activities", "Action");
    ASSERT_TRUE(source);
    CStringArray fields{"Description"};
    std::vector<CStringArray> rows;
    // Drops what opening the component ran, so that the inserts looked at below come from the
    // generation alone.
    m_conn->TakeCalls();
    EXPECT_EQ(source->GenerateActivities("Activities", "Action", fields, rows, 0, 1), 0);
    EXPECT_TRUE(Inserts("S_ACTION").empty());
    // Having no rows does not hide a wrong target: an unknown business object is still an error.
    EXPECT_NE(source->GenerateActivities("Nowhere", "Action", fields, rows, 0, 1), 0);
}

TEST_F(ActivitiesTest, AnActivityDescribesTheCurrentRecord) {
    COVBusComp* prospect = Maker("Mailing", "Prospect");
    ASSERT_TRUE(prospect);
    // This first Execute is needed for the SQL object, whose columns and statement text must be
    // known before a row can be scripted.
    ASSERT_EQ(prospect->Execute(0, 1, 0), 0) << storetest::FirstMessage(*prospect);
    COVSqlObj* obj = nullptr;
    prospect->GetSqlObj(obj);
    RecConnScript::Row row;
    for (const auto& [field, value] : {std::pair{"Id", "1-P"}, std::pair{"Contact Id", "1-C"}, std::pair{"Brochure Id", "1-B"}}) {
        COVSqlField* sqlField = nullptr;
        ASSERT_EQ(obj->GetSqlField(field, sqlField), 0) << field;
        const auto column = static_cast<size_t>(sqlField->m_nColumn);
        // The row grows to the highest column used; columns in between stay empty.
        if (row.size() <= column) row.resize(column + 1);
        row[column] = value;
    }
    // The row is tied to the statement's text, so the next Execute finds it by running the same
    // statement.
    m_conn->AddRows(obj->GetSqlText(), {row});
    ASSERT_EQ(prospect->Execute(0, 0, 0), 0) << storetest::FirstMessage(*prospect);
    ASSERT_EQ(prospect->Home(), 0);
    CStringArray names{"kept"}, values{"kept"};
    EXPECT_EQ(prospect->FillActivityInfo("first", "second", "third", names, values), 0);
    // Appended: second, first, the definition's fields 1, 3, 4, 6, 7, 8 (unnamed or unknown: empty), third.
    EXPECT_EQ(values, (CStringArray{"kept", "second", "first", "1-C", "1-B", "", "", "", "", "third"}));
    // One entry kept, the two leading texts, six fields of the definition and the closing text
    // make ten.
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[0], "kept");
    EXPECT_EQ(names[1], "Description");
    EXPECT_EQ(names[9], "Relationship Type");
    EXPECT_FALSE(prospect->HasErrorMsg());
}

}  // namespace
