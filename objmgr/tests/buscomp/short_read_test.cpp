// Reads of values by field name on the sample with tests/buscomp/reads.rdef. A component of the
// class itself reads a stored field of its current record the short way once the reads before
// kept the field's name; every read gives what the whole way gives in the same state: the value,
// the status and the error stack, for stored, joined, translated, calculated, multi-valued,
// unavailable and primary-flag fields and unknown names, on edited and new records, with errors
// left before a read, and without a current record. A derived class that reads its own way is
// read its way.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "common/object_base.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/tests/store_test_util.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/sample_fixture.h"

namespace {

// What a read gave: its status and value, and the error stack after it.
struct Outcome {
    uint16_t status = 0;
    std::string value;
    uint16_t error = 0;
    std::string message;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "status " << o.status << ", value \"" << o.value << "\", error " << o.error << " \"" << o.message << "\"";
}

// A component's whole way of a read, reached from outside: SqlFieldValue on its current record
// with an error on the stack before it, which the short way leaves to the whole way.
class Reach : public COVBusComp {
public:
    static uint16_t Whole(COVBusComp& bc, const std::string& name, std::string& value) {
        const std::vector<COVRecord*>& rows = bc.*(&Reach::m_arrRowCache);
        const int row = bc.*(&Reach::m_nActiveRow);
        COVRecord* record = row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : nullptr;
        bc.SetErrorMsg(OVMSG_NO_REGISTRATION, "left before the read");
        return (bc.*(&Reach::SqlFieldValue))(record, name, value);
    }
};

// A class of its own reads: every value with a mark before it.
class OwnReads : public COVBusComp {
protected:
    uint16_t SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) override {
        const uint16_t status = COVBusComp::SqlFieldValue(record, field, value);
        if (!status) value.insert(0, "own:");
        return status;
    }
};

Outcome Read(COVBusComp& bc, const std::string& name, std::string& value, bool whole) {
    Outcome o;
    o.status = whole ? Reach::Whole(bc, name, value) : bc.FieldValue(name, value);
    o.value = value;
    o.error = bc.GetErrorCode();
    uint16_t number = 0;
    int more = 0;
    if (o.error) bc.GetErrorMsg(0, number, o.message, more);
    return o;
}

class ShortReadTest : public omtest::SampleTest {
protected:
    std::string Fixture() const override { return "reads"; }
    void TearDown() override {
        for (COVBusComp* bc : m_made) bc->Release();
        for (COVBusObj* bo : m_bos) bo->Release();
        omtest::SampleTest::TearDown();
    }
    COVBusComp* Component(const char* busObj, const char* name) {
        m_bos.push_back(BusObj(busObj));
        return m_bos.back() ? BusComp(m_bos.back(), name) : nullptr;
    }
    // A component of the definition made by the test, of class Comp, alone in the business object.
    template <typename Comp>
    COVBusComp* Made(const char* busObj, const char* name) {
        m_bos.push_back(BusObj(busObj));
        COVSqlBCDef* def = nullptr;
        EXPECT_EQ(m_model->GetSqlBCDef(name, def, 1, 0), 0) << storetest::FirstMessage(*m_model);
        auto* bc = new Comp;
        m_made.push_back(bc);
        EXPECT_EQ(bc->SqlCreate(def, m_bos.back(), 0, nullptr), 0) << storetest::FirstMessage(*bc);
        return bc;
    }
    static void Query(COVBusComp* bc, const std::string& search) {
        ASSERT_TRUE(bc);
        ASSERT_EQ(bc->SetSearchSpec(search), 0) << storetest::FirstMessage(*bc);
        ASSERT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
    }
    // The component of the business object queried by search, on its first record.
    COVBusComp* First(const char* busObj, const char* name, const std::string& search) {
        COVBusComp* bc = Component(busObj, name);
        Query(bc, search);
        EXPECT_EQ(bc ? bc->Home() : 0, 0) << storetest::FirstMessage(*bc);
        return bc;
    }
    // The boxes of the shelf Top under the business object's link, on the first one.
    COVBusComp* BoxesOfTop(const char* busObj) {
        First(busObj, "Read Shelf", "[Name] = 'Top'");
        COVBusComp* box = BusComp(m_bos.back(), "Read Box");
        EXPECT_EQ(box->Execute(0, 0, 0), 0) << storetest::FirstMessage(*box);
        EXPECT_EQ(box->Home(), 0) << storetest::FirstMessage(*box);
        return box;
    }

    // On each of the component's records from the current one on (rows of them, or up to the
    // last), the names read in turn by the whole way (so that the reads after it find their names
    // kept), then by FieldValue into one string, then by the whole way again into another; the
    // two last must agree read for read. FieldValue's round is taken once from each string a
    // caller may start from (empty, short, long, with room to spare). The values FieldValue
    // read, record by record.
    static std::vector<std::vector<std::string>> Walk(const std::string& label, COVBusComp* bc,
                                                      const std::vector<std::string>& names, int rows = -1) {
        std::vector<std::vector<std::string>> values;
        for (int row = 0; rows < 0 || row < rows; ++row) {
            for (int start = 0; start < 4; ++start) {
                std::string value;
                if (start == 1) value = "ab";
                if (start == 2) value.assign(70, 'w');
                if (start == 3) value.reserve(100);
                std::string whole;
                for (const std::string& name : names) Read(*bc, name, whole, true);
                std::vector<Outcome> reads;
                for (const std::string& name : names) reads.push_back(Read(*bc, name, value, false));
                if (start == 0) values.emplace_back();
                for (size_t i = 0; i < names.size(); ++i) {
                    EXPECT_EQ(reads[i], Read(*bc, names[i], whole, true))
                        << label << ", record " << row << ", string " << start << ": " << names[i];
                    if (start == 0) values.back().push_back(reads[i].value);
                }
            }
            if (row + 1 == rows || bc->NextRecord()) break;
        }
        return values;
    }

    std::vector<COVBusObj*> m_bos;
    std::vector<COVBusComp*> m_made;
};

// The names a box is read by: stored ones between every other kind, and one read after a failed
// read (which leaves its error on the stack).
const std::vector<std::string> kBoxNames = {"Name",   "Note",      "Id",   "Status",   "Note",          "Shelf Name",
                                            "Label",  "Shelf Id",  "Slot", "Name",     "QRX Primary Field",
                                            "Id",     "No Such Field",     "Shelf Name", "Note"};

TEST_F(ShortReadTest, EveryReadGivesWhatTheWholeWayGives) {
    struct Case {
        const char* label;
        std::function<COVBusComp*()> component;  // on its first record
        std::vector<std::string> names;
        // Values FieldValue read of the first record, by the names' order (checked where given).
        std::vector<std::string> first;
    };
    const std::string note = "A note long enough to grow the string it is read into";
    const Case cases[] = {
        {"boxes alone: the slot unavailable, no primary flag",
         [&] { return First("Read Box", "Read Box", ""); },
         kBoxNames,
         {"Alpha", note, "0-RBX1", "Opened", note, "Top", "Alpha on Top", "0-RSH1", "", "Alpha", "", "0-RBX1", "", "Top", note}},
        {"the boxes of a shelf: the primary flag",
         [&] { return BoxesOfTop("Read Shelf"); },
         kBoxNames,
         {"Alpha", note, "0-RBX1", "Opened", note, "Top", "Alpha on Top", "0-RSH1", "", "Alpha", "N", "0-RBX1", "", "Top", note}},
        {"the boxes a shelf stores: the slot available",
         [&] { return BoxesOfTop("Read Store"); },
         kBoxNames,
         {"Alpha", note, "0-RBX1", "Opened", note, "Top", "Alpha on Top", "0-RSH1", "A1"}},
        {"the boxes a shelf stores, the link let go after: the slot unavailable again",
         [&] {
             COVBusComp* box = BoxesOfTop("Read Store");
             std::string slot;
             EXPECT_EQ(box->FieldValue("Slot", slot), 0) << storetest::FirstMessage(*box);
             EXPECT_EQ(slot, "A1");
             EXPECT_EQ(box->SqlSetLinkSpec("", "", nullptr, 0), 0) << storetest::FirstMessage(*box);
             return box;
         },
         kBoxNames,
         {"Alpha", note, "0-RBX1", "Opened", note, "Top", "Alpha on Top", "0-RSH1", ""}},
        {"an edited box reads its new values",
         [&] {
             COVBusComp* box = First("Read Box", "Read Box", "[Name] = 'Beta'");
             EXPECT_EQ(box->SetFieldValue("Note", "A new note, longer than the one before", 0, 0), 0)
                 << storetest::FirstMessage(*box);
             EXPECT_EQ(box->SetFieldValue("Name", "B", 0, 0), 0) << storetest::FirstMessage(*box);
             return box;
         },
         kBoxNames,
         {"B", "A new note, longer than the one before", "0-RBX2", "Closed for good",
          "A new note, longer than the one before"}},
        {"a new box",
         [&] {
             COVBusComp* box = First("Read Box", "Read Box", "");
             EXPECT_EQ(box->NewRecord(0), 0) << storetest::FirstMessage(*box);
             EXPECT_EQ(box->SetFieldValue("Name", "Delta", 0, 0), 0) << storetest::FirstMessage(*box);
             return box;
         },
         kBoxNames,
         {"Delta", ""}},
        {"shelves: their box names through the multi-value link",
         [&] { return First("Read Shelf", "Read Shelf", ""); },
         {"Name", "Primary Box Id", "Box Name", "Name", "Id", "Box Name", "Primary Box Id"},
         // The whole way's reads before made the shelf's only box its primary.
         {"Bottom shelf by the window", "0-RBX3", "Gamma, the box with the longest name of all"}},
    };
    for (const Case& c : cases) {
        COVBusComp* bc = c.component();
        ASSERT_TRUE(bc) << c.label;
        ASSERT_EQ(typeid(*bc), typeid(COVBusComp)) << c.label << ": a component of the class itself";
        const auto values = Walk(c.label, bc, c.names);
        ASSERT_FALSE(values.empty()) << c.label;
        for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(values[0][i], c.first[i]) << c.label << ": " << c.names[i];
    }
}

TEST_F(ShortReadTest, WithoutACurrentRecordNothingIsRead) {
    COVBusComp* box = First("Read Box", "Read Box", "");
    ASSERT_TRUE(box);
    // The names kept by reads on a record, then the component without one.
    Walk("before", box, kBoxNames, 1);
    Query(box, "[Name] = 'Nobody'");
    for (const std::string& name : kBoxNames) {
        std::string value = "stale";
        EXPECT_EQ(box->FieldValue(name, value), OVMSG_NO_ACTIVE_ROW) << name;
        EXPECT_EQ(value, "") << name;
    }
}

TEST_F(ShortReadTest, AClassOfItsOwnReadsReadsItsWay) {
    COVBusComp* own = Made<OwnReads>("Read Box", "Read Box");
    COVBusComp* plain = Component("Read Box", "Read Box");
    for (COVBusComp* bc : {own, plain}) {
        Query(bc, "");
        ASSERT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
    }
    const std::vector<std::string> names = {"Name", "Note", "Id", "Name", "Note", "Id"};
    const auto ownValues = Walk("own reads", own, names);
    const auto plainValues = Walk("plain reads", plain, names);
    ASSERT_EQ(ownValues.size(), plainValues.size());
    ASSERT_EQ(ownValues.size(), 3u);
    for (size_t row = 0; row < ownValues.size(); ++row)
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(ownValues[row][i], "own:" + plainValues[row][i]) << "record " << row << ": " << names[i];
}

}  // namespace
