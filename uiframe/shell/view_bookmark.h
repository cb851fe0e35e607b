// COVViewBookmark: where the user is in a view: the view, the business object's bookmark (its
// position and query context) and one bookmark per applet. The history keeps one per step, the
// session one for the next start, bookmark files and drag objects carry one. Its admin flag is
// kept but never switches admin mode on: that comes from the business object or the view
// definition.
//
// COVFLColState is the saved state of one list column; COVFLColStateArray a list applet's columns
// in order, as the session keeps them.
//
// All of them come back from files and drag objects: the readers take only their own classes by
// class tag, bound every count by the bytes or subsets present and, when they refuse an input,
// leave the object as it was (empty when it was just made).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "objmgr/busobj/bookmark.h"
#include "platform/core/object.h"

class COVFrameBookmark;
class COVPropertySet;

class COVViewBookmark : public ov::Object {
    OV_DECLARE_SERIAL(COVViewBookmark)
public:
    COVViewBookmark();
    COVViewBookmark(const COVViewBookmark& other);
    // Deep: a copy of the business object's bookmark and a clone of every applet bookmark.
    COVViewBookmark& operator=(const COVViewBookmark& other);
    ~COVViewBookmark() override;

    // Both have a business object's bookmark, the same view and the same applet-bookmark objects
    // (identity, so two bookmarks made apart differ once they hold applet bookmarks).
    bool operator==(const COVViewBookmark& other) const;

    std::unique_ptr<COVPropertySet> GetAsPropertySet(const char* name) const;
    // False, the bookmark unchanged, when the business object's set is refused.
    bool SetAsPropertySet(const COVPropertySet* set);
    // The archive form carries no admin flag.
    void Serialize(ov::Archive& archive) override;
    // The class-tagged archive form, and its reader for outside bytes (this class only, nothing
    // after it).
    std::string ToBytes() const;
    static std::unique_ptr<COVViewBookmark> FromBytes(std::string_view bytes, std::string* error = nullptr);

    int m_bAdmin = 0;
    int m_bIgnoreContext = 0;
    std::vector<std::unique_ptr<COVFrameBookmark>> m_frameBookmarks;  // in sector order
    std::unique_ptr<COVBOBookmark> m_pBOBookmark;
    std::string m_strViewName;

private:
    void Empty();
};

class COVFLColState : public ov::Object {
    OV_DECLARE_SERIAL(COVFLColState)
public:
    COVFLColState();
    ~COVFLColState() override;

    std::unique_ptr<COVPropertySet> GetAsPropertySet(const char* name) const;
    void SetAsPropertySet(const COVPropertySet* set);
    // A schema word other than this class's fails the archive and changes nothing.
    void Serialize(ov::Archive& archive) override;

    int m_bHidden = 0;
    std::string m_strColName;
    int m_nWidth = 0;
};

class COVFLColStateArray : public ov::Object {
    OV_DECLARE_SERIAL(COVFLColStateArray)
public:
    COVFLColStateArray();
    ~COVFLColStateArray() override;

    // An indexed array set: "size" and one subset per column named by its position.
    std::unique_ptr<COVPropertySet> GetAsPropertySet(const char* name) const;
    void SetAsPropertySet(const COVPropertySet* set);
    // The count, then each column state as a class-tagged object.
    void Serialize(ov::Archive& archive) override;

    std::vector<std::unique_ptr<COVFLColState>> m_states;
};
