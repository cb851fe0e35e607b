// The sequence component: counting up a number held as text, and the next number of a sequence
// table on the sample database with the special components' tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objmgr/special/sequence.h"
#include "objmgr/tests/sample_fixture.h"

namespace {

TEST(IncrementSequenceTest, CountsUpTheDecimalTextOfAnyLength) {
    struct Case {
        const char* number;
        const char* next;
    };
    const Case cases[] = {
        {"41", "42"},
        {"-1", "0"},
        {"-10", "-9"},
        {"-0", "1"},
        {"99", "100"},
        {"007", "8"},             // written as its value
        {" 5 ", "6"},             // blanks around the number
        {"abc", "1"},             // not a number: counts as 0
        {"12abc", "1"},
        {"", "1"},
        {"-", "1"},
        {"1234567890123456789012345", "1234567890123456789012346"},   // 25 digits: beyond 64 bits
        {"9999999999999999999999999", "10000000000000000000000000"},  // the carry adds a digit
        {"-10000000000000000000000000", "-9999999999999999999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        std::string number = c.number;
        COVSequence::IncrementSequence(number);
        EXPECT_EQ(number, c.next);
    }
}

class SequenceTest : public omtest::SampleTest {
protected:
    std::string Fixture() const override { return "special"; }
    COVSequence* Sequence(const char* name) {
        COVBusObj* bo = BusObj("Ticket");
        if (!bo) return nullptr;
        auto* sequence = dynamic_cast<COVSequence*>(BusComp(bo, name));
        EXPECT_TRUE(sequence) << name;
        return sequence;
    }
    std::string Next(const char* name) {
        COVSequence* sequence = Sequence(name);
        std::string next;
        if (sequence) {
            EXPECT_EQ(sequence->GetNextSequence(next), 0) << storetest::FirstMessage(*sequence);
        }
        return next;
    }
    void AddNumber(const std::string& number) {
        Sql("INSERT INTO OV_TICKET_SEQ (ROW_ID, SEQ_NUM) VALUES ('0-SEQ" + number + "', '" + number + "')");
    }
};

TEST_F(SequenceTest, TheNextNumberFollowsTheFirstRowOfTheSortOrder) {
    AddNumber("40");
    AddNumber("41");
    EXPECT_EQ(Next("Ticket Sequence"), "42");
}

// Numbers held as text are compared as numbers: 10 follows 9, and the number proposed is one
// that no row holds, so it can be written.
TEST_F(SequenceTest, TheNextNumberFollowsTheGreatestNumberHeldAsText) {
    struct Case { const char* what; std::vector<std::string> numbers; const char* next; };
    const Case cases[] = {
        {"one digit more", {"9", "10"}, "11"},
        {"in any order", {"100", "99", "7"}, "101"},
        {"beyond 64 bits", {"9", "123456789012345678901234567890"}, "123456789012345678901234567891"},
        {"a text that is no number counts as none", {"abc", "5"}, "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sql("DELETE FROM OV_TICKET_SEQ");
        for (size_t i = 0; i < c.numbers.size(); ++i)
            Sql("INSERT INTO OV_TICKET_SEQ (ROW_ID, SEQ_NUM) VALUES ('0-SQ" + std::to_string(i) + "', '" + c.numbers[i] +
                "')");
        COVSequence* sequence = Sequence("Ticket Sequence");
        ASSERT_TRUE(sequence);
        std::string next;
        ASSERT_EQ(sequence->GetNextSequence(next), 0) << storetest::FirstMessage(*sequence);
        EXPECT_EQ(next, c.next);
        ASSERT_EQ(sequence->NewRecord(0), 0) << storetest::FirstMessage(*sequence);
        ASSERT_EQ(sequence->SetFieldValue("Sequence", next.c_str(), 0, 0), 0) << storetest::FirstMessage(*sequence);
        EXPECT_EQ(sequence->WriteRecord(), 0) << storetest::FirstMessage(*sequence);
    }
}

TEST_F(SequenceTest, AnEmptyTableGivesTheFieldsDefaultOrTheFirstNumber) {
    EXPECT_EQ(Next("Counted Sequence"), "1000");
    EXPECT_EQ(Next("Plain Sequence"), "1");
}

// The number is proposed, not reserved: two writers get the same one, and the unique index
// refuses the second write.
TEST_F(SequenceTest, TwoWritersOfOneProposedNumberCannotBothWriteIt) {
    AddNumber("41");
    COVSequence* first = Sequence("Ticket Sequence");
    COVBusObj* other = BusObj("Ticket");
    ASSERT_TRUE(first && other);
    auto* second = dynamic_cast<COVSequence*>(BusComp(other, "Ticket Sequence"));
    ASSERT_TRUE(second);
    std::string mine, theirs;
    ASSERT_EQ(first->GetNextSequence(mine), 0) << storetest::FirstMessage(*first);
    ASSERT_EQ(second->GetNextSequence(theirs), 0) << storetest::FirstMessage(*second);
    EXPECT_EQ(mine, "42");
    EXPECT_EQ(theirs, "42");
    for (COVSequence* writer : {first, second}) {
        ASSERT_EQ(writer->NewRecord(0), 0) << storetest::FirstMessage(*writer);
        ASSERT_EQ(writer->SetFieldValue("Sequence", "42", 0, 0), 0) << storetest::FirstMessage(*writer);
    }
    EXPECT_EQ(first->WriteRecord(), 0) << storetest::FirstMessage(*first);
    EXPECT_EQ(second->WriteRecord(), 27347);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_TICKET_SEQ WHERE SEQ_NUM = '42'"), std::vector<std::string>{"1"});
}

}  // namespace
