// The tree applet's bookmark: the path to its selected item, one node bookmark per level (the
// selected item's level first), each with its node definition's name, the record's Id (empty for
// a group item), whether the level is expanded and the component's own bookmark.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uiframe/applets/frame_bookmark.h"

class COVBCBookmark;

class COVTreeNodeBookmark : public ov::Object {
    OV_DECLARE_SERIAL(COVTreeNodeBookmark)
public:
    COVTreeNodeBookmark();
    ~COVTreeNodeBookmark() override;
    COVTreeNodeBookmark(const COVTreeNodeBookmark&) = delete;
    COVTreeNodeBookmark& operator=(const COVTreeNodeBookmark& other);
    // A refused archive leaves the bookmark as it was.
    void Serialize(ov::Archive& archive) override;

    int m_bExpanded = 1;
    std::string m_strNodeName;
    std::unique_ptr<COVBCBookmark> m_pBCBookmark;
    std::string m_strRowId;
};

class COVFrameTreeBookmark : public COVFrameBookmark {
    OV_DECLARE_SERIAL(COVFrameTreeBookmark)
public:
    COVFrameTreeBookmark();
    ~COVFrameTreeBookmark() override;
    COVFrameTreeBookmark(const COVFrameTreeBookmark&) = delete;
    using COVFrameBookmark::operator=;

    void Serialize(ov::Archive& archive) override;
    std::unique_ptr<COVFrameBookmark> Clone() const override;
    COVFrameBookmark& operator=(const COVFrameBookmark& other) override;
    // Only the same object.
    int operator==(const COVFrameBookmark& other) const override;

    std::vector<std::unique_ptr<COVTreeNodeBookmark>> m_nodeBookmarks;
    int16_t m_nTreeMode = 0;
};
