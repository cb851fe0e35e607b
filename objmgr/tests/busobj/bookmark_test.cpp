// Bookmarks in their two stored forms, their copies, and the readers of outside input.
#include "objmgr/busobj/bookmark.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "common/property_set.h"
#include "platform/core/archive.h"
#include "platform/core/tests/test_paths.h"

namespace {

// A bookmark with every member set; name tells the levels apart.
std::unique_ptr<COVBCBookmark> Filled(const std::string& name) {
    // The child and aggregate maps stay empty; callers add to them. Fill mode 2 and view mode 1
    // both differ from what a new bookmark holds (1 and 4), so a form that loses either mode fails
    // the comparison instead of matching by default.
    auto bm = std::make_unique<COVBCBookmark>();
    bm->m_strBusCompName = name;
    bm->m_nFillMode = 2;
    bm->m_strId = "0-" + name;
    bm->m_strLinkName = name + " Parent";
    bm->m_strLinkSpec = "0-P1";
    bm->m_strSearchSpec = "[Name] LIKE \"A*\"";
    bm->m_strSortSpec = "Name (DESCENDING)";
    bm->m_nViewMode = 1;
    bm->m_mapLinkFieldVals = {{"Parent Id", "0-P1"}};
    bm->m_mapNamedSearches = {{"Status Search", "[Status] = \"Open\""}};
    bm->m_arrExtraInfo = {"first", "second"};
    return bm;
}

// Levels deep, each level with one child and one aggregate.
std::unique_ptr<COVBCBookmark> Tree(int levels, const std::string& name = "L") {
    // Recursion follows the child side only: each aggregate is a leaf from Filled. Tree(3) gives L
    // with child LC and aggregate LA, and LC with child LCC and aggregate LCA, five bookmarks with
    // five different names, so a level put in the wrong place shows up in a comparison.
    auto bm = Filled(name);
    if (levels > 1) {
        bm->m_mapChildBookmarks[name + "C"] = Tree(levels - 1, name + "C");
        bm->m_mapAggBookmarks[name + "A"] = Filled(name + "A");
    }
    return bm;
}

// The bytes of a hex file: pairs of hex digits; "#" starts a comment to the end of the line.
std::string ReadHex(const std::string& path) {
    // A file that cannot be opened yields no lines and so an empty string, which the caller has to
    // check for.
    std::ifstream in(path);
    std::string bytes, line;
    while (std::getline(in, line)) {
        // Without a "#", find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::string digits;
        for (char c : line)
            if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
        // Digits are paired within one line only, so a pair must not be split across lines; an odd
        // last digit is dropped.
        for (size_t i = 0; i + 1 < digits.size(); i += 2)
            bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

std::string Bytes(const std::vector<uint8_t>& out) { return std::string(out.begin(), out.end()); }

// The archive head of a component bookmark up to its maps (schema 2): its class tag is new when
// tagNew, else a reference to the class first read.
void WriteHead(ov::Archive& ar, bool tagNew, const std::string& name) {
    // A new class is spelled out: the marker 0xFFFF, the schema, the length of the name and its 13
    // characters. Later objects of the class write only 0x8001, the high bit plus index 1, which
    // holds as long as this class was the first thing numbered in the archive.
    if (tagNew) {
        ar.WriteWord(0xFFFF);
        ar.WriteWord(2);
        ar.WriteWord(13);
        ar.WriteBytes("COVBCBookmark", 13);
    } else {
        ar.WriteWord(0x8001);
    }
    // From here on the layout is the same for both kinds of tag. The modes written, 1 and 4, are
    // those of a new bookmark, so a refusal in the cases below does not come from them.
    ar.WriteWord(2);
    ar.WriteString(name);
    ar.WriteWord(1);
    for (int i = 0; i < 5; ++i) ar.WriteString("");
    ar.WriteWord(4);
}

// Agg map empty, child map empty, both text maps, extra information: one empty bookmark's tail.
void WriteEmptyTail(ov::Archive& ar) {
    // Cases that write the aggregate and child maps by hand finish with three zero counts instead,
    // for the two text maps and the extra information.
    for (int i = 0; i < 5; ++i) ar.WriteCount(0);
}

}  // namespace

// Pins the stored layout itself. A round trip alone would still pass if writer and reader changed
// together, while bookmarks already stored could no longer be read.
TEST(BookmarkTest, ComponentBookmarkWithOneChildWritesTheGoldenBytes) {
    auto bm = Filled("Account");
    bm->m_mapChildBookmarks["Contact"] = Filled("Contact");
    const std::string golden = ReadHex(ov::test::SourceDir() + "/objmgr/tests/golden/bc_bookmark_one_child.hex");
    // Catches a missing or empty golden file here, before it shows up as a confusing difference in
    // bytes.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(bm->ToBytes(), golden);
    std::string error;
    auto back = COVBCBookmark::FromBytes(golden, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(*back == *bm);
}

TEST(BookmarkTest, ThreeLevelsRoundTripInBothForms) {
    auto bm = Tree(3);
    // Makes sure the tree really has its third level; otherwise the round trips below would prove
    // less than they claim.
    ASSERT_EQ(bm->m_mapChildBookmarks.at("LC")->m_mapChildBookmarks.size(), 1u);
    std::string error;
    auto fromArchive = COVBCBookmark::FromBytes(bm->ToBytes(), &error);
    ASSERT_TRUE(fromArchive) << error;
    EXPECT_TRUE(*fromArchive == *bm);

    COVBCBookmark fromSet;
    ASSERT_TRUE(fromSet.SetAsPropertySet(bm->GetAsPropertySet("").get()));
    EXPECT_TRUE(fromSet == *bm);

    // The set form, itself written as a class-tagged property set, is read the same way.
    std::vector<uint8_t> out;
    // WriteObject puts the property set's own class tag in front, so FromBytes has to tell from
    // the tag which of the two forms follows.
    ov::Archive ar(out);
    ar.WriteObject(bm->GetAsPropertySet("").get());
    auto fromTaggedSet = COVBCBookmark::FromBytes(Bytes(out), &error);
    ASSERT_TRUE(fromTaggedSet) << error;
    EXPECT_TRUE(*fromTaggedSet == *bm);

    // Two top bookmarks, one deep and one flat, so that the order of the array and the nesting
    // below it are both compared.
    COVBOBookmark bo;
    bo.m_bAdmin = 1;
    bo.m_bIgnoreContext = 1;
    bo.m_strQueryName = "My Accounts";
    bo.m_arrBCBookmarks.push_back(Tree(3));
    bo.m_arrBCBookmarks.push_back(Filled("Opportunity"));
    auto boBack = COVBOBookmark::FromBytes(bo.ToBytes(), &error);
    ASSERT_TRUE(boBack) << error;
    EXPECT_TRUE(*boBack == bo);
    COVBOBookmark boFromSet;
    ASSERT_TRUE(boFromSet.SetAsPropertySet(bo.GetAsPropertySet("boBookmark").get()));
    EXPECT_TRUE(boFromSet == bo);
}

TEST(BookmarkTest, PropertySetFormKeepsOrderCountsAndDefaults) {
    COVBCBookmark bm;
    // Twelve items are needed to reach two-digit keys: sorted as text, "10" and "11" would come
    // between "1" and "2", and the list would return in another order.
    for (int i = 0; i < 12; ++i) bm.m_arrExtraInfo.push_back("item " + std::to_string(i));
    COVBCBookmark back;
    ASSERT_TRUE(back.SetAsPropertySet(bm.GetAsPropertySet("").get()));
    EXPECT_EQ(back.m_arrExtraInfo, bm.m_arrExtraInfo);  // "10" and "11" after "9"

    // Leaves out viewMode and all the maps. A property that is absent keeps the value of a new
    // bookmark, here view mode 4, and is no reason to refuse the set.
    COVPropertySet noViewMode;
    noViewMode.AddProperty("busCompName", "Account");
    noViewMode.AddProperty("fillMode", "2");
    COVBCBookmark fresh;
    ASSERT_TRUE(fresh.SetAsPropertySet(&noViewMode));
    EXPECT_EQ(fresh.m_nViewMode, 4);
    EXPECT_EQ(fresh.m_nFillMode, 2);
    EXPECT_EQ(fresh.m_strBusCompName, "Account");

    COVBOBookmark bo;
    for (int i = 0; i < 3; ++i) bo.m_arrBCBookmarks.push_back(Filled("B" + std::to_string(i)));
    COVBOBookmark boBack;
    auto set = bo.GetAsPropertySet("boBookmark");
    COVPropertySet* array = nullptr;
    ASSERT_TRUE(set->GetSubset("bcBookmarkArray", array));
    ASSERT_TRUE(boBack.SetAsPropertySet(set.get()));
    EXPECT_EQ(boBack.m_arrBCBookmarks.size(), array->GetSubsetCount());
}

TEST(BookmarkTest, ACopySurvivesDeletingItsSource) {
    auto source = Tree(3);
    COVBCBookmark copy;
    // A child the source does not have: assignment has to replace the map, not merge into it.
    copy.m_mapChildBookmarks["Old"] = Filled("Old");
    copy = *source;
    // Built separately, because the source is gone by the time of the comparison. A copy that
    // shared children with its source would then point at freed bookmarks.
    auto expected = Tree(3);
    source.reset();
    EXPECT_TRUE(copy == *expected);
    EXPECT_FALSE(copy.m_mapChildBookmarks.count("Old"));

    auto boSource = std::make_unique<COVBOBookmark>();
    boSource->m_strQueryName = "Q";
    boSource->m_arrBCBookmarks.push_back(Tree(2));
    COVBOBookmark boCopy;
    boCopy = *boSource;
    boSource.reset();
    ASSERT_EQ(boCopy.m_arrBCBookmarks.size(), 1u);
    EXPECT_TRUE(*boCopy.m_arrBCBookmarks[0] == *Tree(2));
}

TEST(BookmarkTest, HostileArchiveBytesAreRefused) {
    const std::string good = Filled("Account")->ToBytes();
    // Runs a writer on a fresh archive, so class and object numbers start over in every case.
    auto build = [](auto write) {
        std::vector<uint8_t> out;
        ov::Archive ar(out);
        write(ar);
        return Bytes(out);
    };
    struct Case { const char* what; std::string bytes; };
    const Case cases[] = {
        {"empty", ""},
        {"unknown class tag", build([](ov::Archive& ar) {
             // Same length and schema as the real class, so that only the name can cause the
             // refusal.
             ar.WriteWord(0xFFFF);
             ar.WriteWord(2);
             ar.WriteWord(13);
             ar.WriteBytes("COVXXBookmark", 13);
         })},
        {"the other bookmark class", COVBOBookmark().ToBytes()},
        {"10 000 nested levels", build([](ov::Archive& ar) {
             // Each round opens a bookmark and leaves it unfinished inside the child map of the
             // one before. Only the first spells out the class. A reader that recursed without a
             // limit would go 10001 levels deep, counting the innermost bookmark written after the
             // loop.
             for (int i = 0; i < 10000; ++i) {
                 WriteHead(ar, i == 0, "N");
                 ar.WriteCount(0);  // aggregates
                 ar.WriteCount(1);  // one child
                 ar.WriteString("N");
             }
             WriteHead(ar, false, "N");
             for (int i = 0; i <= 10000; ++i) WriteEmptyTail(ar);
         })},
        {"child count past the end", build([](ov::Archive& ar) {
             WriteHead(ar, true, "A");
             ar.WriteCount(0);
             // Nearly 4.3 billion children announced with no byte behind the count. The reader
             // must not reserve memory on the strength of the count alone.
             ar.WriteCount(0xFFFFFFF0u);
         })},
        {"extra-information count past the end", build([](ov::Archive& ar) {
             WriteHead(ar, true, "A");
             // Four zero counts pass the two bookmark maps and the two text maps, so the next
             // count is that of the extra information.
             for (int i = 0; i < 4; ++i) ar.WriteCount(0);
             ar.WriteCount(1000000);
         })},
        {"text length past the end", build([](ov::Archive& ar) {
             WriteHead(ar, true, "A");
             for (int i = 0; i < 4; ++i) ar.WriteCount(0);
             ar.WriteCount(1);
             // The length is written in its longest form: byte 0xFF leads on to a word, and word
             // 0xFFFF to a double word, here 100000, with no text after it.
             ar.WriteByte(0xFF);
             ar.WriteWord(0xFFFF);
             ar.WriteDWord(100000);
         })},
        {"a child read twice", build([](ov::Archive& ar) {
             // Classes and objects share one numbering: the class is 1, A is 2 and B is 3. Child C
             // names number 3 again, which would give one bookmark two owners, and it would be
             // deleted twice.
             WriteHead(ar, true, "A");
             ar.WriteCount(0);
             ar.WriteCount(2);
             ar.WriteString("B");
             WriteHead(ar, false, "B");
             WriteEmptyTail(ar);
             ar.WriteString("C");
             ar.WriteWord(3);  // the object B again
             for (int i = 0; i < 3; ++i) ar.WriteCount(0);
         })},
        {"itself as its child", build([](ov::Archive& ar) {
             // By the same numbering A is 2, so this child would make A own itself.
             WriteHead(ar, true, "A");
             ar.WriteCount(0);
             ar.WriteCount(1);
             ar.WriteString("A");
             ar.WriteWord(2);  // the object being read
             for (int i = 0; i < 3; ++i) ar.WriteCount(0);
         })},
        {"a null child", build([](ov::Archive& ar) {
             WriteHead(ar, true, "A");
             ar.WriteCount(0);
             ar.WriteCount(1);
             ar.WriteString("B");
             // Tag 0 stands for no object. A null entry in the map would break code that follows
             // the children without checking.
             ar.WriteWord(0);
             for (int i = 0; i < 3; ++i) ar.WriteCount(0);
         })},
        {"trailing bytes", good + "x"},
        {"cut short", good.substr(0, good.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(COVBCBookmark::FromBytes(c.bytes, &error));
        EXPECT_FALSE(error.empty());
        // An object bookmark is refused above as the wrong class but is valid input for its own
        // reader, so that case is left out here.
        if (c.bytes != COVBOBookmark().ToBytes()) {
            EXPECT_FALSE(COVBOBookmark::FromBytes(c.bytes, &error));
        }
    }
    // The counterpart to the cases: the unaltered bytes are accepted, so the refusals of the
    // altered copies come from the alteration. The error argument may be left out.
    EXPECT_TRUE(COVBCBookmark::FromBytes(good));
    EXPECT_FALSE(COVBOBookmark::FromBytes(good));  // the other class for the object's reader
    EXPECT_TRUE(COVBOBookmark::FromBytes(COVBOBookmark().ToBytes()));
}

TEST(BookmarkTest, HostilePropertySetsLeaveTheBookmarkAsItWas) {
    // The changed component name comes before the faulty part, so a reader that stored values as
    // it went would leave "Changed" behind after a refusal.
    auto withExtra = [](const char* size, std::vector<std::pair<const char*, const char*>> items) {
        auto set = std::make_unique<COVPropertySet>("");
        set->AddProperty("busCompName", "Changed");
        auto extra = std::make_unique<COVPropertySet>("extraInfo");
        extra->AddProperty("size", size);
        for (auto [key, value] : items) extra->AddProperty(key, value);
        set->AddSubset(std::move(extra));
        return set;
    };
    // Adds the given number of levels below the top one, each as a map holding one child. The top
    // counts as a level too: kMaxDepth - 1 levels below it are accepted, kMaxDepth are refused.
    auto nested = [](int levels) {
        auto top = std::make_unique<COVPropertySet>("");
        COVPropertySet* at = top.get();
        for (int i = 0; i < levels; ++i) {
            auto map = std::make_unique<COVPropertySet>("childBookmarkMap");
            auto child = std::make_unique<COVPropertySet>("N");
            // Taken before the move, as child is null afterwards; the next level is hung on the
            // set that now belongs to the map.
            COVPropertySet* next = child.get();
            map->AddSubset(std::move(child));
            at->AddSubset(std::move(map));
            at = next;
        }
        top->AddProperty("busCompName", "Changed");
        return top;
    };
    struct Case { const char* what; std::unique_ptr<COVPropertySet> set; bool accepted; };
    // The size says how many numbered items must exist: 3 with only "0" and "1" is refused, while
    // 2 is accepted and the extra key "x" is passed over.
    Case cases[] = {
        {"size 1000000000", withExtra("1000000000", {{"0", "a"}}), false},
        {"size past the items", withExtra("3", {{"0", "a"}, {"1", "b"}}), false},
        {"size not a number", withExtra("two", {{"0", "a"}}), false},
        {"negative size", withExtra("-1", {}), false},
        {"nested past the limit", nested(COVBCBookmark::kMaxDepth), false},
        {"size within the items", withExtra("2", {{"0", "a"}, {"1", "b"}, {"x", "ignored"}}), true},
        {"nested to the limit", nested(COVBCBookmark::kMaxDepth - 1), true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bm = Filled("Account");
        const COVBCBookmark before = *bm;
        EXPECT_EQ(bm->SetAsPropertySet(c.set.get()), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(bm->m_strBusCompName, "Changed");
        } else {
            EXPECT_TRUE(*bm == before);
        }
        // The same set, now inside an object bookmark. One refused component bookmark refuses the
        // whole, and the query name stays. The wrapper does not count towards the nesting limit,
        // as the set nested to the limit is still accepted.
        COVBOBookmark bo;
        bo.m_strQueryName = "Kept";
        auto boSet = std::make_unique<COVPropertySet>("boBookmark");
        boSet->AddProperty("queryName", "Changed");
        auto array = std::make_unique<COVPropertySet>("bcBookmarkArray");
        auto moved = std::make_unique<COVPropertySet>(*c.set);
        moved->SetType("0");
        array->AddSubset(std::move(moved));
        boSet->AddSubset(std::move(array));
        EXPECT_EQ(bo.SetAsPropertySet(boSet.get()), c.accepted);
        EXPECT_EQ(bo.m_strQueryName, c.accepted ? "Changed" : "Kept");
    }
}

// A new bookmark fills forward. Read from outside, a fill mode other than forward or reverse and a
// view mode outside 0-4 are refused, at any depth and in either form; a fill mode of 0, which
// bookmarks made before held, reads as forward.
TEST(BookmarkTest, ANewBookmarkFillsForwardAndReadersRefuseUnknownModes) {
    EXPECT_EQ(COVBCBookmark().m_nFillMode, COVBCBookmark::kForwardFill);
    EXPECT_EQ(COVBCBookmark().m_nViewMode, 4);
    // readFill is compared for accepted cases only, so the 0 in refused ones has no meaning. It
    // differs from fillMode just where 0 is read as forward.
    struct Case { const char* what; int fillMode; int viewMode; bool inChild; bool accepted; int readFill; };
    const Case cases[] = {
        {"forward", 1, 0, false, true, 1},
        {"reverse, view mode 4", 2, 4, false, true, 2},
        {"fill mode 0 reads as forward", 0, 3, false, true, 1},
        {"fill mode 3", 3, 0, false, false, 0},
        {"fill mode 65535", 65535, 0, false, false, 0},
        {"view mode 5", 1, 5, false, false, 0},
        {"view mode 65535", 1, 65535, false, false, 0},
        {"a child's fill mode 3", 3, 0, true, false, 0},
        {"a child's view mode 9", 1, 9, true, false, 0},
        {"a child's fill mode 0", 0, 1, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bm = Filled("Account");
        bm->m_mapChildBookmarks["Contact"] = Filled("Contact");
        // A reference into the tree, so the modes set below change the bookmark that is written,
        // at the top or one level down.
        COVBCBookmark& marked = c.inChild ? *bm->m_mapChildBookmarks["Contact"] : *bm;
        marked.m_nFillMode = c.fillMode;
        marked.m_nViewMode = c.viewMode;
        std::string error;
        auto fromArchive = COVBCBookmark::FromBytes(bm->ToBytes(), &error);
        EXPECT_EQ(fromArchive != nullptr, c.accepted) << error;
        if (!c.accepted) {
            EXPECT_FALSE(error.empty());
        }
        COVBCBookmark fromSet;
        const COVBCBookmark before = fromSet;
        EXPECT_EQ(fromSet.SetAsPropertySet(bm->GetAsPropertySet("").get()), c.accepted);
        COVBOBookmark bo;
        bo.m_arrBCBookmarks.push_back(std::make_unique<COVBCBookmark>(*bm));
        EXPECT_EQ(COVBOBookmark::FromBytes(bo.ToBytes()) != nullptr, c.accepted);
        if (!c.accepted) {
            // Also holds when the bad mode sits in the child: nothing of the valid top level may
            // have been stored before the child was refused.
            EXPECT_TRUE(fromSet == before);
            continue;
        }
        for (const COVBCBookmark* read : {fromArchive.get(), &fromSet}) {
            const COVBCBookmark& got = c.inChild ? *read->m_mapChildBookmarks.at("Contact") : *read;
            EXPECT_EQ(got.m_nFillMode, c.readFill);
            EXPECT_EQ(got.m_nViewMode, c.viewMode);
        }
    }
    // A mode that is no decimal number is refused in the set form.
    for (const char* key : {"fillMode", "viewMode"}) {
        // "1x" would pass as 1 if parsing stopped at the first character that is no digit. An
        // empty text is refused as well, unlike a property that is absent.
        for (const char* text : {"abc", "1x", ""}) {
            SCOPED_TRACE(std::string(key) + " \"" + text + "\"");
            COVPropertySet set;
            set.AddProperty(key, text);
            COVBCBookmark bm;
            EXPECT_FALSE(bm.SetAsPropertySet(&set));
        }
    }
}
