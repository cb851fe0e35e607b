// The fields a component's reads found last: whatever the order of the reads, and however the
// index changes between them, each read finds what the index itself finds for the name, also
// where a read looks at the slot due next or the kept slots alone first, and the slot due next
// gives only a field of its mark.
#include "objmgr/buscomp/field_reads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Fields the index holds by address only.
class FakeFields {
public:
    COVSqlField* New() {
        m_cells.push_back(std::make_unique<int>(0));
        return reinterpret_cast<COVSqlField*>(m_cells.back().get());
    }

private:
    std::vector<std::unique_ptr<int>> m_cells;
};

// A step of a case: read a name, or put a name with a new field in an index.
struct Step {
    enum Kind { kRead, kPut } kind;
    int index;  // which of the case's two indexes
    std::string name;
};

// Runs the steps on one COVFieldReads and checks every read against the index's own Find, with
// the name read from a buffer of its own (so no answer comes from the address of the name).
void RunCase(const std::string& label, const std::vector<std::string>& names, const std::vector<Step>& steps) {
    FakeFields fields;
    COVFieldIndex indexes[2];
    // The names the indexes view live as long as the case.
    std::vector<std::unique_ptr<std::string>> held;
    for (COVFieldIndex& index : indexes)
        for (const std::string& name : names) {
            held.push_back(std::make_unique<std::string>(name));
            index.Put(*held.back(), fields.New());
        }
    // Names of an even length are marked.
    const auto mark = [](const COVSqlField*, std::string_view name) { return name.size() % 2 == 0; };
    COVFieldReads reads;
    // Read as the component's short way reads: the slot due next for a marked field first, then
    // the kept slots, the whole Find after a miss.
    COVFieldReads keptFirst;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        COVFieldIndex& index = indexes[step.index];
        if (step.kind == Step::kPut) {
            held.push_back(std::make_unique<std::string>(step.name));
            index.Put(*held.back(), fields.New());
            continue;
        }
        const std::string asked = step.name;
        ASSERT_EQ(reads.Find(index, asked, mark), index.Find(asked)) << label << ", step " << i << ": " << asked;
        if (COVSqlField* due = keptFirst.DueMarked(index, asked)) {
            ASSERT_EQ(due, index.Find(asked)) << label << ", due at step " << i << ": " << asked;
            ASSERT_TRUE(mark(due, asked)) << label << ", due unmarked at step " << i << ": " << asked;
        } else if (COVSqlField* kept = keptFirst.Kept(index, asked)) {
            ASSERT_EQ(kept, index.Find(asked)) << label << ", kept at step " << i << ": " << asked;
        } else {
            ASSERT_EQ(keptFirst.Find(index, asked, mark), index.Find(asked)) << label << ", after a miss at step " << i;
        }
    }
}

std::vector<Step> Walk(const std::vector<std::string>& names, int rounds, int index = 0) {
    std::vector<Step> steps;
    for (int r = 0; r < rounds; ++r)
        for (const std::string& name : names) steps.push_back({Step::kRead, index, name});
    return steps;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> Numbered(const std::string& stem, int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(stem + std::to_string(i));
    return names;
}

TEST(FieldReadsTest, EveryReadFindsWhatTheIndexFinds) {
    // Names of one length a byte apart, short and long, where the slot due next holds a name of
    // the same length.
    const std::vector<std::string> fields = {"Name",           "Code",           "Status",         "City",
                                             "Amount Due 0001", "Amount Due 0002", "Amount Due 1001",
                                             "A",              "B",              "Primary Contact Full Name 1",
                                             "Primary Contact Full Name 2"};
    const std::vector<std::string> many = Numbered("Column ", 300);
    const std::vector<std::string> few = {"Name", "Code", "City"};
    struct Case {
        const char* label;
        std::vector<std::string> names;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the same names in turn", fields, Walk(fields, 4)},
        {"a shorter run after a longer one", fields, Walk(fields, 2) + Walk(few, 3) + Walk(fields, 2)},
        {"names the index does not hold, between known ones",
         fields,
         Walk(fields, 1) + Walk({"Name", "Nope", "Code", "", "name", "Amount Due 0003", "Status"}, 3) + Walk(fields, 2)},
        {"a name put again with another field, between two walks",
         fields,
         Walk(fields, 2) + std::vector<Step>{{Step::kPut, 0, "Code"}} + Walk(fields, 2)},
        {"a name put anew in the middle of a walk",
         fields,
         Walk(fields, 1) + Walk({"Name", "Code"}, 1) + std::vector<Step>{{Step::kPut, 0, "Status"}} +
             Walk({"Status", "City", "Name", "Status"}, 2)},
        {"the same names in another index, in turn with the first",
         fields,
         Walk(fields, 2, 0) + Walk(fields, 2, 1) + Walk(few, 1, 0) + Walk(few, 1, 1) + Walk(fields, 1, 0)},
        {"a run longer than the slots kept", many, Walk(many, 3)},
        {"reads in reverse order and back", fields,
         Walk(std::vector<std::string>(fields.rbegin(), fields.rend()), 2) + Walk(fields, 2)},
        {"one name read again and again", fields, Walk({"City"}, 5) + Walk({"City", "City", "Name"}, 3)},
    };
    for (const Case& c : cases) RunCase(c.label, c.names, c.steps);
}

// The index's stamp: new at every put, never 0 after one, never shared by two indexes.
TEST(FieldReadsTest, AnIndexStampIsNewAtEveryPut) {
    FakeFields fields;
    COVFieldIndex a;
    COVFieldIndex b;
    EXPECT_EQ(a.Stamp(), 0u);
    std::vector<uint64_t> seen;
    for (int i = 0; i < 40; ++i) {
        a.Put(i % 2 ? "Name" : "Code", fields.New());
        seen.push_back(a.Stamp());
        b.Put("Name", fields.New());
        seen.push_back(b.Stamp());
    }
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_NE(seen[i], 0u);
        for (size_t j = i + 1; j < seen.size(); ++j) ASSERT_NE(seen[i], seen[j]) << i << " " << j;
    }
}

}  // namespace
