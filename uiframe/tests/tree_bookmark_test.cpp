// The tree applet's bookmark: the path it stores, its restoring (with the retry by the tree's
// own row Id), its archive form and the inputs it refuses.
#include <gtest/gtest.h>

#include "objmgr/busobj/bookmark.h"
#include "uiframe/applets/frame_tree_bookmark.h"
#include "uiframe/shell/stored_sets.h"
#include "uiframe/shell/view_bookmark.h"
#include "uiframe/tests/tree_fixture.h"

namespace uiframe::test {
namespace {

// These tests check that a tree bookmark leads back to the item it was taken from, and that its
// archive form survives a round trip and rejects malformed bytes. The session tests select an
// item, take a bookmark, move the selection away and hand the bookmark to GotoBookmark. They then
// compare the tree's selection, and mostly the component's current record too, since the two must
// agree. The form tests need no session: they build a two-level bookmark by hand, write it through
// an archive and read it back. In both groups the levels run from the selected item outwards, so
// index 0 is the innermost.
class TreeBookmarks : public TreeSession {
protected:
    // The applet hands the new bookmark over through the pointer, so the caller owns it and can
    // alter it or restore from it after the selection has moved.
    std::unique_ptr<COVFrameBookmark> Take() {
        std::unique_ptr<COVFrameBookmark> bookmark;
        applet->CreateBookmark(bookmark);
        return bookmark;
    }
    // The cast is to a reference, so a bookmark of another class throws instead of giving a null
    // to check. The pointer must hold an object.
    static COVFrameTreeBookmark& AsTree(std::unique_ptr<COVFrameBookmark>& bookmark) {
        return dynamic_cast<COVFrameTreeBookmark&>(*bookmark);
    }
    // Each level as "node|row Id|expanded|with a component bookmark".
    static std::vector<std::string> Levels(const COVFrameTreeBookmark& bookmark) {
        std::vector<std::string> out;
        // Levels come out in stored order, innermost first: Mill selected under North gives
        // "Places|1-PLC4|0|-" and then "Places|1-PLC1|1|bc".
        for (const auto& level : bookmark.m_nodeBookmarks)
            out.push_back(level->m_strNodeName + "|" + level->m_strRowId + "|" + std::to_string(level->m_bExpanded) + "|" +
                          (level->m_pBCBookmark ? "bc" : "-"));
        return out;
    }
    // The result of FieldValue is ignored, so a failed read shows up as a name that does not
    // match. The component must not be null.
    std::string Current(COVBusComp* bc) const {
        std::string name;
        bc->FieldValue("Name", name);
        return name;
    }
};

TEST_F(TreeBookmarks, AGroupItemSelectedStoresAnEmptyRowIdAndIsRestored) {
    ASSERT_NE(Tree(), nullptr);
    tree->SelectItem(Find("Depots"), 1);
    auto bookmark = Take();
    // A group item stands for a node and not for a record, hence the empty part between the bars.
    // The 0 says that it was not expanded.
    EXPECT_EQ(Levels(AsTree(bookmark)), (std::vector<std::string>{"Depots||0|bc"}));
    EXPECT_EQ(bookmark->m_strFrameName, "Depot Tree Applet");
    // South belongs to the other node, so the restore has to change the node as well as the item.
    tree->SelectItem(Find("South"), 1);
    applet->GotoBookmark(bookmark.get());
    EXPECT_EQ(Selected(), "Depots");
    EXPECT_EQ(tree->GetNodeAppletName(), "Depot Form Applet");
}

TEST_F(TreeBookmarks, APathOfRecordsAndACollapsedChildlessRecord) {
    ASSERT_NE(Tree(), nullptr);
    // Mill has no item until North's children are listed, so the expansion must come before the
    // selection.
    tree->ExpandItem(Find("North"), 1, 1, 1);
    tree->SelectItem(Find("Mill"), 1);
    auto bookmark = Take();
    // The record without children is closed; the outer record open; only the root level
    // keeps its component's bookmark (the levels below share its component).
    EXPECT_EQ(Levels(AsTree(bookmark)), (std::vector<std::string>{"Places|1-PLC4|0|-", "Places|1-PLC1|1|bc"}));
    // Collapsing North removes its child items, so the restore cannot just select an existing
    // Mill: it has to expand North and list the children again.
    tree->ExpandItem(Find("North"), 0, 1, 1);
    tree->SelectItem(Find("South"), 1);
    ASSERT_EQ(Find("Mill"), 0);
    applet->GotoBookmark(bookmark.get());
    EXPECT_EQ(Selected(), "Mill");
    EXPECT_EQ(Current(CurrentBusComp()), "Mill");
    EXPECT_NE(tree->itemState(Find("North"), ovui::TVIS_EXPANDED), 0u);
    EXPECT_EQ(tree->itemState(Find("Mill"), ovui::TVIS_EXPANDED), 0u);
}

TEST_F(TreeBookmarks, AComponentBookmarkOfAGoneRecordIsRetriedWithTheTreesRowId) {
    ASSERT_NE(Tree(), nullptr);
    tree->ExpandItem(Find("Depots"), 1, 1, 1);
    tree->SelectItem(Find("Brill"), 1);
    auto bookmark = Take();
    ASSERT_EQ(Levels(AsTree(bookmark)), (std::vector<std::string>{"Depots|1-DEP2|0|bc"}));
    // This pointer looks into the bookmark, which keeps ownership. Changes made through it alter
    // what the next GotoBookmark reads.
    COVBCBookmark* bc = AsTree(bookmark).m_nodeBookmarks[0]->m_pBCBookmark.get();
    ASSERT_EQ(bc->m_strId, "1-DEP2");
    // The component's bookmark names a record deleted since.
    ASSERT_TRUE(Sql("DELETE FROM OV_TREE_DEPOT WHERE ROW_ID = '1-DEP5'").empty());
    // Only the component's Id changes. The level's own row Id is still 1-DEP2, which is what
    // brings the restore to Brill.
    bc->m_strId = "1-DEP5";
    tree->SelectItem(Find("Ashby"), 1);
    applet->GotoBookmark(bookmark.get());
    EXPECT_EQ(Selected(), "Brill");
    EXPECT_EQ(Current(CurrentBusComp()), "Brill");
    // Neither Id there: the restore stops at that level, the tree showing where the component
    // went (its first record), never the bookmarked one.
    bc->m_strId = "1-DEP5";
    AsTree(bookmark).m_nodeBookmarks[0]->m_strRowId = "1-DEP5";
    // Starting from Brill makes the result telling: Ashby can only be selected afterwards if the
    // restore moved the component.
    tree->SelectItem(Find("Brill"), 1);
    applet->GotoBookmark(bookmark.get());
    EXPECT_EQ(Selected(), "Ashby");
    EXPECT_EQ(Current(CurrentBusComp()), "Ashby");
    // A bookmark of another applet kind restores nothing.
    COVFrameBookmark plain;
    // The name matches the applet, so the bookmark's class is the only thing left to make the
    // restore do nothing.
    plain.m_strFrameName = "Depot Tree Applet";
    tree->SelectItem(Find("North"), 1);
    applet->GotoBookmark(&plain);
    EXPECT_EQ(Selected(), "North");
}

// A tree bookmark of two levels, the outer one with a component bookmark.
std::unique_ptr<COVFrameTreeBookmark> Sample() {
    auto bookmark = std::make_unique<COVFrameTreeBookmark>();
    bookmark->m_strFrameName = "Depot Tree Applet";
    bookmark->m_bIsActive = 1;
    auto inner = std::make_unique<COVTreeNodeBookmark>();
    inner->m_strNodeName = "Bins";
    inner->m_strRowId = "1-BIN3";
    inner->m_bExpanded = 0;
    auto outer = std::make_unique<COVTreeNodeBookmark>();
    outer->m_strNodeName = "Depots";
    outer->m_strRowId = "1-DEP2";
    // Only one level gets a component bookmark, so the archive tests cover both a present and a
    // null one.
    outer->m_pBCBookmark = std::make_unique<COVBCBookmark>();
    outer->m_pBCBookmark->m_strBusCompName = "Depot";
    outer->m_pBCBookmark->m_strId = "1-DEP2";
    // The inner level goes in first, as in a bookmark taken from the tree; the checks by index
    // below depend on this order.
    bookmark->m_nodeBookmarks.push_back(std::move(inner));
    bookmark->m_nodeBookmarks.push_back(std::move(outer));
    return bookmark;
}

// Returns just what the callback writes. Serialize called this way puts out the fields without the
// class that OVObjectToBytes records, so the result can be compared or cut at known places.
std::string Body(const std::function<void(ov::Archive&)>& write) {
    std::vector<uint8_t> out;
    ov::Archive ar(out);
    write(ar);
    return std::string(out.begin(), out.end());
}

TEST(TreeBookmarkForms, ArchiveBytesRoundTripAndCopiesAreDeep) {
    auto bookmark = Sample();
    const std::string bytes = OVObjectToBytes(*bookmark);
    std::string error;
    // Read through the base type, so the cast that follows shows that the class came from the
    // bytes.
    auto read = OVObjectFromBytes<COVFrameBookmark>(bytes, &error);
    ASSERT_NE(read, nullptr) << error;
    auto* tree = dynamic_cast<COVFrameTreeBookmark*>(read.get());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->m_strFrameName, "Depot Tree Applet");
    EXPECT_EQ(tree->m_bIsActive, 1);
    ASSERT_EQ(tree->m_nodeBookmarks.size(), 2u);
    EXPECT_EQ(tree->m_nodeBookmarks[0]->m_strRowId, "1-BIN3");
    EXPECT_EQ(tree->m_nodeBookmarks[0]->m_bExpanded, 0);
    EXPECT_EQ(tree->m_nodeBookmarks[0]->m_pBCBookmark, nullptr);
    ASSERT_NE(tree->m_nodeBookmarks[1]->m_pBCBookmark, nullptr);
    EXPECT_EQ(tree->m_nodeBookmarks[1]->m_pBCBookmark->m_strId, "1-DEP2");
    EXPECT_EQ(OVObjectToBytes(*tree), bytes);
    // The layout after the base's form: the schema, the mode, the count of levels.
    const std::string base = Body([&](ov::Archive& ar) { static_cast<COVFrameBookmark&>(*bookmark).COVFrameBookmark::Serialize(ar); });
    const std::string body = Body([&](ov::Archive& ar) { bookmark->Serialize(ar); });
    ASSERT_GT(body.size(), base.size() + 6);
    EXPECT_EQ(body.compare(0, base.size(), base), 0);
    // The length is given because the literal starts with a zero byte and would otherwise make an
    // empty string. Four zero bytes are the schema and the mode, two each; the 2 begins the count
    // of levels.
    EXPECT_EQ(body.substr(base.size(), 5), std::string("\0\0\0\0\2", 5));
    // Inside a view bookmark's archive form too.
    COVViewBookmark view;
    view.m_strViewName = "Depot Tree View";
    view.m_pBOBookmark = std::make_unique<COVBOBookmark>();
    // The view owns its frame bookmarks, so it gets a clone and the original stays usable for the
    // checks below.
    view.m_frameBookmarks.push_back(bookmark->Clone());
    auto viewRead = OVObjectFromBytes<COVViewBookmark>(OVObjectToBytes(view), &error);
    ASSERT_NE(viewRead, nullptr) << error;
    ASSERT_EQ(viewRead->m_frameBookmarks.size(), 1u);
    EXPECT_NE(dynamic_cast<COVFrameTreeBookmark*>(viewRead->m_frameBookmarks[0].get()), nullptr);
    // A clone copies every level and its component bookmark; equality is identity.
    auto clone = bookmark->Clone();
    auto& copy = dynamic_cast<COVFrameTreeBookmark&>(*clone);
    ASSERT_EQ(copy.m_nodeBookmarks.size(), 2u);
    // Different addresses here and equal bytes on the next check together show a deep copy.
    EXPECT_NE(copy.m_nodeBookmarks[1]->m_pBCBookmark.get(), bookmark->m_nodeBookmarks[1]->m_pBCBookmark.get());
    EXPECT_EQ(OVObjectToBytes(copy), bytes);
    const COVFrameBookmark& original = *bookmark;
    EXPECT_EQ(clone->operator==(original), 0);
    EXPECT_EQ(bookmark->operator==(original), 1);
}

TEST(TreeBookmarkForms, HostileInputsAreRefusedAndRestoreNothing) {
    auto bookmark = Sample();
    const std::string good = Body([&](ov::Archive& ar) { bookmark->Serialize(ar); });
    COVFrameBookmark plain;
    COVTreeNodeBookmark level;
    // Writes a valid beginning, with the count chosen by the caller and not tied to the levels
    // that follow. Each case built on it therefore fails at the levels and not earlier.
    auto head = [&](ov::Archive& ar, size_t count) {
        bookmark->COVFrameBookmark::Serialize(ar);
        ar.WriteWord(0);
        ar.WriteInt16(0);
        ar.WriteCount(count);
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() - 3)},
        {"a count of levels past the end", Body([&](ov::Archive& ar) { head(ar, 1000000); })},
        {"a level of another class", Body([&](ov::Archive& ar) {
             head(ar, 1);
             ar.WriteObject(&plain);
         })},
        {"a null level", Body([&](ov::Archive& ar) {
             head(ar, 1);
             // A level's component bookmark may be null, but a level itself may not.
             ar.WriteObject(nullptr);
         })},
        {"a component bookmark of another class", Body([&](ov::Archive& ar) {
             head(ar, 1);
             // The level is written field by field to reach its last one: a word, the row Id, the
             // node name, the expanded flag, and then a level where the component bookmark
             // belongs.
             ar.WriteClass(OV_RUNTIME_CLASS(COVTreeNodeBookmark));
             ar.WriteWord(0);
             ar.WriteString("1-BIN1");
             ar.WriteString("Bins");
             ar.WriteInt32(1);
             ar.WriteObject(&level);
         })},
        {"a row Id longer than the bytes", Body([&](ov::Archive& ar) {
             head(ar, 1);
             ar.WriteClass(OV_RUNTIME_CLASS(COVTreeNodeBookmark));
             ar.WriteWord(0);
             ar.WriteByte(0xFE);
             // Announces 0x7000, or 28672, characters with none behind it.
             ar.WriteWord(0x7000);
         })},
    };
    for (const Case& c : cases) {
        auto target = Sample();
        // The bytes carry the name "Depot Tree Applet" in the base's part, which comes first.
        // Finding "Kept" afterwards shows that a failed read applies nothing, not even the part
        // that was read before the error.
        target->m_strFrameName = "Kept";
        ov::Archive ar(c.bytes);
        target->Serialize(ar);
        EXPECT_FALSE(ar.ok()) << c.what;
        EXPECT_EQ(target->m_strFrameName, "Kept") << c.what;
        ASSERT_EQ(target->m_nodeBookmarks.size(), 2u) << c.what;
        EXPECT_EQ(target->m_nodeBookmarks[0]->m_strRowId, "1-BIN3") << c.what;
    }
    // The good bytes read.
    auto target = std::make_unique<COVFrameTreeBookmark>();
    // Without this read, the cases above would also pass if Serialize refused all input.
    ov::Archive ar(good);
    target->Serialize(ar);
    EXPECT_TRUE(ar.ok()) << ar.error();
    EXPECT_EQ(target->m_nodeBookmarks.size(), 2u);
    // Reading must use up exactly what was written, because in a view bookmark's archive other
    // data can follow.
    EXPECT_EQ(ar.remaining(), 0u);
}

}  // namespace
}  // namespace uiframe::test
