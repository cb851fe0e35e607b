/*
 * Copies and serializes the saved state of a tree applet: the base applet bookmark, a tree mode
 * and a list of node bookmarks, each with a row id, a node name, an expanded flag and an optional
 * component bookmark. Writing and reading use the same field order, so a change to one side needs
 * the same change on the other. Loading collects the values in locals and stores them only once
 * the archive reports no error.
 */
#include "uiframe/applets/frame_tree_bookmark.h"

#include "objmgr/busobj/bookmark.h"
#include "platform/core/archive.h"
#include "uiframe/shell/stored_sets.h"

OV_IMPLEMENT_SERIAL(COVTreeNodeBookmark, ov::Object, 0)
OV_IMPLEMENT_SERIAL(COVFrameTreeBookmark, COVFrameBookmark, 0)

namespace {
constexpr uint16_t kSchema = 0;
}  // namespace

COVTreeNodeBookmark::COVTreeNodeBookmark() = default;
COVTreeNodeBookmark::~COVTreeNodeBookmark() = default;

COVTreeNodeBookmark& COVTreeNodeBookmark::operator=(const COVTreeNodeBookmark& other) {
    if (this == &other) return *this;
    m_bExpanded = other.m_bExpanded;
    m_strNodeName = other.m_strNodeName;
    m_strRowId = other.m_strRowId;
    // The component bookmark is duplicated, so the two objects never share one; a null source
    // drops the one held here.
    m_pBCBookmark = other.m_pBCBookmark ? std::make_unique<COVBCBookmark>(*other.m_pBCBookmark) : nullptr;
    return *this;
}

void COVTreeNodeBookmark::Serialize(ov::Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteWord(kSchema);
        ar.WriteString(m_strRowId);
        ar.WriteString(m_strNodeName);
        ar.WriteInt32(m_bExpanded);
        ar.WriteObject(m_pBCBookmark.get());
        return;
    }
    // The schema word is read to keep the position in the archive, and its value is not used.
    ar.ReadWord();
    std::string rowId = ar.ReadString();
    std::string nodeName = ar.ReadString();
    const int expanded = ar.ReadInt32();
    std::unique_ptr<ov::Object> read(ar.ReadNewObjectOrNull(OV_RUNTIME_CLASS(COVBCBookmark)));
    // One check covers all the reads above. On failure the object keeps its old values, and the
    // unique_ptr frees whatever was read.
    if (!ar.ok()) return;
    m_strRowId = std::move(rowId);
    m_strNodeName = std::move(nodeName);
    m_bExpanded = expanded;
    m_pBCBookmark.reset(static_cast<COVBCBookmark*>(read.release()));
}

COVFrameTreeBookmark::COVFrameTreeBookmark() = default;
COVFrameTreeBookmark::~COVFrameTreeBookmark() = default;

void COVFrameTreeBookmark::Serialize(ov::Archive& ar) {
    if (ar.IsStoring()) {
        COVFrameBookmark::Serialize(ar);
        ar.WriteWord(kSchema);
        ar.WriteInt16(m_nTreeMode);
        OVWriteObjects(ar, m_nodeBookmarks);
        return;
    }
    // The base's members are read into a copy: a refused archive changes nothing.
    COVFrameBookmark base;
    base.Serialize(ar);
    ar.ReadWord();
    const int16_t mode = ar.ReadInt16();
    auto nodes = OVReadObjects<COVTreeNodeBookmark>(ar);
    if (!ar.ok()) return;
    COVFrameBookmark::operator=(base);
    m_nTreeMode = mode;
    m_nodeBookmarks = std::move(nodes);
}

std::unique_ptr<COVFrameBookmark> COVFrameTreeBookmark::Clone() const {
    auto copy = std::make_unique<COVFrameTreeBookmark>();
    static_cast<COVFrameBookmark&>(*copy) = *this;
    return copy;
}

COVFrameBookmark& COVFrameTreeBookmark::operator=(const COVFrameBookmark& other) {
    // Needed because the node list is cleared before it is copied: assigning an object to itself
    // would lose its nodes.
    if (this == &other) return *this;
    COVFrameBookmark::operator=(other);
    const auto* tree = dynamic_cast<const COVFrameTreeBookmark*>(&other);
    // From a bookmark of another kind only the base part is taken; the tree mode and nodes here
    // stay as they were.
    if (!tree) return *this;
    m_nTreeMode = tree->m_nTreeMode;
    m_nodeBookmarks.clear();
    for (const auto& node : tree->m_nodeBookmarks) {
        auto copy = std::make_unique<COVTreeNodeBookmark>();
        *copy = *node;
        m_nodeBookmarks.push_back(std::move(copy));
    }
    return *this;
}

// Equality is identity: a copy with the same contents compares unequal.
int COVFrameTreeBookmark::operator==(const COVFrameBookmark& other) const { return this == &other ? 1 : 0; }
