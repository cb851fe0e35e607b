// The string buffer and the dynamic array: their edge cases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/cleanse/dynarr.h"
#include "plugins/cleanse/utlstr.h"

namespace {

// A null result becomes "<null>": std::string must not be built from a null pointer, and null
// stays distinct from an empty text in the comparisons.
std::string Text(const UTLString* s) {
    const char* text = UTLStrGetText(s, 0);
    return text ? text : "<null>";
}

// Lets unique_ptr free the buffer on each way out of a test, also when an ASSERT returns early.
struct StringDeleter {
    void operator()(UTLString* s) const { UTLStrDestroy(s); }
};
using StringPtr = std::unique_ptr<UTLString, StringDeleter>;

// An empty buffer has two states. UTLStrSet with "" writes a zero byte but leaves the count at 0,
// so index 0 is out of range and the text is null. Appending "" then takes AppendChars' branch for
// a count of 0, which counts a terminator: count 1, length 0, text "".
TEST(StringBuffer, SetEmptyGivesNullTextAndAppendingEmptyThenGivesEmptyText) {
    StringPtr s(UTLStrCreate("abc", 4));
    ASSERT_TRUE(s);
    EXPECT_EQ(UTLStrSet(s.get(), ""), 1);
    EXPECT_EQ(UTLStrGetText(s.get(), 0), nullptr);
    EXPECT_EQ(UTLStrLength(s.get()), 0);
    EXPECT_EQ(UTLStrIsEmpty(s.get()), 1);
    EXPECT_EQ(UTLStrAppend(s.get(), ""), 1);
    ASSERT_NE(UTLStrGetText(s.get(), 0), nullptr);
    EXPECT_EQ(Text(s.get()), "");
    EXPECT_EQ(UTLStrLength(s.get()), 0);
    EXPECT_EQ(DYNArrGetCount(s.get()), 1u);
}

// The first append sets the size to 3 + 1. The second inserts in front of the terminator, at index
// 3, which gives a count of 7 and a length of 6.
TEST(StringBuffer, AppendsJoinAndCountTheTerminator) {
    StringPtr s(UTLStrCreate(nullptr, 10));
    EXPECT_EQ(UTLStrAppend(s.get(), "abc"), 1);
    EXPECT_EQ(UTLStrAppend(s.get(), "def"), 1);
    EXPECT_EQ(Text(s.get()), "abcdef");
    EXPECT_EQ(UTLStrLength(s.get()), 6);
    EXPECT_EQ(DYNArrGetCount(s.get()), 7u);
    EXPECT_EQ(UTLStrAppendChar(s.get(), 'g'), 1);
    EXPECT_EQ(Text(s.get()), "abcdefg");
}

// An initial length of 0 is raised to 1. 25 characters and the terminator need 26 bytes, which
// leads to a capacity of 40, not to 1 + 20 or to exactly 26.
TEST(StringBuffer, GrowsInStepsOfTwentyFromACapacityOfOne) {
    StringPtr s(UTLStrCreate(nullptr, 0));
    EXPECT_EQ(UTLStrCapacity(s.get()), 1);
    EXPECT_EQ(UTLStrAppend(s.get(), std::string(25, 'x').c_str()), 1);
    EXPECT_EQ(UTLStrCapacity(s.get()), 40);
    // A need of 19, 20 and 21 elements.
    for (const auto& [need, capacity] : std::vector<std::pair<int, int>>{{19, 20}, {20, 40}, {21, 40}}) {
        // One-byte elements, an initial capacity of 1 and a step of 20, as UTLStrCreate asks for.
        // A need of exactly 20 already moves on to 40.
        DYNArray* a = DYNArrCreate(1, 1, 20);
        EXPECT_EQ(DYNArrSetSize(a, need, 0), need);
        EXPECT_EQ(a->capacity, capacity) << need;
        DYNArrDestroy(a);
    }
}

TEST(StringBuffer, FindsAndReplaces) {
    StringPtr empty(UTLStrCreate(nullptr, 1));
    EXPECT_EQ(UTLStrFind(empty.get(), 0, "a"), -1);
    StringPtr s(UTLStrCreate("aaa", 1));
    // The search resumes behind each inserted "aa", at 2, 4 and then 6, so the replacement's own
    // letters are not replaced again and the loop ends after three.
    EXPECT_EQ(UTLStrReplaceAll(s.get(), "a", "aa"), 3);
    EXPECT_EQ(Text(s.get()), "aaaaaa");
    // An empty pattern would match everywhere, so it is refused before any search and counts as no
    // replacement.
    EXPECT_EQ(UTLStrReplaceAll(s.get(), "", "b"), 0);
    StringPtr q(UTLStrCreate("x \"; y\" ; 'z;' ;", 1));
    EXPECT_EQ(UTLStrFind(q.get(), 0, ";"), 3);
    EXPECT_EQ(UTLStrFindUnquoted(q.get(), 0, ";"), 8);
    // From 9 the semicolon at 12 has one single quote before it and is skipped; the one at 15 has
    // two and is found. Quotes are counted from the start position, so that must itself lie
    // outside quotes.
    EXPECT_EQ(UTLStrFindUnquoted(q.get(), 9, ";"), 15);
}

TEST(StringBuffer, InsertsAndDeletesWithinTheText) {
    StringPtr s(UTLStrCreate("held", 1));
    EXPECT_EQ(UTLStrInsert(s.get(), 2, "xx"), 1);
    EXPECT_EQ(Text(s.get()), "hexxld");
    // The length is 6, so 6 would still be accepted, as the place before the terminator, while 7
    // is refused and leaves the text as it was.
    EXPECT_EQ(UTLStrInsert(s.get(), 7, "y"), 0);
    EXPECT_EQ(UTLStrDelete(s.get(), 2, 2), 1);
    EXPECT_EQ(Text(s.get()), "held");
    // A negative number of characters deletes up to the end; the terminator stays, hence the count
    // of 2 below.
    EXPECT_EQ(UTLStrDelete(s.get(), 1, -1), 1);
    EXPECT_EQ(Text(s.get()), "h");
    EXPECT_EQ(DYNArrGetCount(s.get()), 2u);
}

struct Resolver {
    int calls = 0;
};

// Puts the running call number into the value, so the expanded text itself shows whether a
// reference was resolved afresh or served from memory. The name "missing" stands for a failed
// lookup.
int Resolve(void* user, const char* name, char* value, int size) {
    auto* r = static_cast<Resolver*>(user);
    ++r->calls;
    if (std::strcmp(name, "missing") == 0) return 0;
    std::snprintf(value, static_cast<size_t>(size), "<%s%d>", name, r->calls);
    return 1;
}

TEST(StringBuffer, ExpandsVariablesRememberingThoseMarkedTwice) {
    // Names and values pair up by index. UTLStrExpand appends heap copies of its own to both, so
    // the test has to release the pointers as well as the arrays.
    DYNArray* names = DYNArrCreate(sizeof(char*), 4, 4);
    DYNArray* values = DYNArrCreate(sizeof(char*), 4, 4);
    StringPtr out(UTLStrCreate(nullptr, 8));
    Resolver r;
    const char* text = "a &&who b &who c \\&who";
    EXPECT_EQ(UTLStrExpand(out.get(), text, names, values, Resolve, &r), 1);
    // The remembered value serves the later references; a backslash escapes nothing.
    EXPECT_EQ(Text(out.get()), "a <who1> b <who1> c \\<who1>");
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(std::string(text), "a &&who b &who c \\&who");
    EXPECT_EQ(UTLStrExpand(out.get(), "&missing", names, values, Resolve, &r), 0);
    // Without a resolver a name that is not remembered fails the whole expansion.
    EXPECT_EQ(UTLStrExpand(out.get(), "&x", names, values, nullptr, nullptr), 0);
    DYNArrDestroyPointers(names);
    DYNArrDestroyPointers(values);
}

// The sort expects codes, not the signs of qsort: 1 for equal, 2 for less, 3 for greater.
// Comparing 3 with 5 gives 2.
int CompareInts(const void* a, const void* b, void*) {
    const int x = *static_cast<const int*>(a);
    const int y = *static_cast<const int*>(b);
    return x == y ? 1 : x < y ? 2 : 3;
}

TEST(DynamicArray, AFixedArrayRemovesOnlyItsLastElementAndNeverGrows) {
    DYNArray* a = DYNArrCreate(sizeof(int), 3, 2);
    const int values[] = {1, 2, 3};
    ASSERT_TRUE(DYNArrAppend(a, values, 3));
    DYNArrFreeze(a);
    EXPECT_EQ(DYNArrIsFrozen(a), 1);
    EXPECT_EQ(DYNArrRemove(a, 0, 1), 0);
    EXPECT_EQ(DYNArrInsert(a, 0, values, 1), nullptr);
    // A refused resize answers -1, since a successful one returns the new size.
    EXPECT_EQ(DYNArrSetSize(a, 4, 3), -1);
    EXPECT_EQ(DYNArrRemove(a, 2, 1), 1);
    EXPECT_EQ(DYNArrGetCount(a), 2u);
    // The freed slot is zero again.
    EXPECT_EQ(reinterpret_cast<int*>(a->data)[2], 0);
    DYNArrDestroy(a);
}

TEST(DynamicArray, SortsARangeStablyAndRefusesOnePastTheEnd) {
    DYNArray* a = DYNArrCreate(sizeof(int), 4, 4);
    const int values[] = {5, 3, 9, 1, 3, 7};
    ASSERT_TRUE(DYNArrAppend(a, values, 6));
    // Both bounds are inclusive: six elements are sorted with 0 and 5, and 6 is already out of
    // range.
    EXPECT_EQ(DYNArrSort(a, 0, 6, CompareInts, nullptr), 0);
    EXPECT_EQ(DYNArrSort(a, 0, 5, CompareInts, nullptr), 1);
    std::vector<int> sorted(reinterpret_cast<int*>(a->data), reinterpret_cast<int*>(a->data) + 6);
    EXPECT_EQ(sorted, (std::vector<int>{1, 3, 3, 5, 7, 9}));
    EXPECT_EQ(DYNArrSwap(a, 0, 6), 0);
    DYNArrDestroy(a);
}

int g_made = 0;
int g_released = 0;
// The callback gets the address of the slot, not the stored pointer, hence the cast to a pointer
// to a pointer.
int MakeElement(void* element, void*) {
    *static_cast<void**>(element) = std::malloc(4);
    ++g_made;
    return 1;
}
int ReleaseElement(void* element, void*) {
    std::free(*static_cast<void**>(element));
    *static_cast<void**>(element) = nullptr;
    ++g_released;
    return 1;
}

// Two appends fill the capacity of 2, and the insertion grows it to 4, making a third element and
// moving the old second one to index 2 with its pointer unchanged. The removal releases one slot
// and the destruction four, so releases outnumber the elements made; ReleaseElement copes because
// freeing null does nothing.
TEST(DynamicArray, AManagedArrayInitialisesInsertedAndReleasesEverySlot) {
    g_made = g_released = 0;
    DYNManagedArray* a = DYNArrCreateManaged(2, 2, MakeElement, nullptr, ReleaseElement, nullptr, nullptr, nullptr);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->elementSize, static_cast<int>(sizeof(void*)));
    EXPECT_EQ(DYNArrAppendNew(a), 1);
    EXPECT_EQ(DYNArrAppendNew(a), 1);
    void* second = *static_cast<void**>(DYNArrGetAt(a, 1));
    EXPECT_EQ(DYNArrInsertNew(a, 1), 1);
    EXPECT_EQ(*static_cast<void**>(DYNArrGetAt(a, 2)), second);
    EXPECT_EQ(DYNArrRemoveManaged(a, 0, 1), 1);
    EXPECT_EQ(g_released, 1);
    // Every slot of the capacity, also those beyond the count.
    EXPECT_EQ(DYNArrDestroyManaged(a), 1);
    EXPECT_EQ(g_made, 3);
    EXPECT_EQ(g_released, 1 + 4);
}

}  // namespace
