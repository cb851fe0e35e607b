// Bookmarks: the restorable state of a business component (COVBCBookmark: its query, link, view
// mode and row, with its children's and aggregates' bookmarks inside) and of a business object
// (COVBOBookmark: admin flag, ignore-context flag, named query and its top-level components'
// bookmarks). Both are stored data in two forms: the archive form (ov::Archive, class-tagged) and
// the property-set form.
//
// Bookmarks come back from files, drag objects, the clipboard and the session file, so the
// readers of outside bytes and sets check everything before they apply anything: FromBytes takes
// only its own class or a property set by class tag, refuses nesting beyond kMaxDepth, counts and
// lengths beyond the data and trailing bytes; SetAsPropertySet refuses a set nested too deeply or
// an extra-information size beyond the properties present, and then leaves the bookmark as it was.
// Both refuse a fill mode other than forward or reverse and a view mode outside 0-4; a fill mode
// of 0, which bookmarks made before held, is read as forward.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

class COVPropertySet;

class COVBCBookmark : public ov::Object {
    OV_DECLARE_SERIAL(COVBCBookmark)
public:
    using BookmarkMap = std::map<std::string, std::unique_ptr<COVBCBookmark>>;
    using TextMap = std::map<std::string, std::string>;

    // Nesting of component bookmarks a reader accepts.
    static constexpr int kMaxDepth = 64;
    // Fill modes: rows from the start of the result, or from its end.
    static constexpr int kForwardFill = 1;
    static constexpr int kReverseFill = 2;

    // A known fill mode and a view mode of 0-4 (this bookmark's own, not its nested ones).
    bool HasKnownModes() const;

    COVBCBookmark() = default;
    COVBCBookmark(const COVBCBookmark& other) : ov::Object() { *this = other; }
    // Deep copy: no nested bookmark is shared.
    COVBCBookmark& operator=(const COVBCBookmark& other);
    ~COVBCBookmark() override;

    void Serialize(ov::Archive& archive) override;
    // The class-tagged archive form, and reading it (or a property set's) from outside bytes.
    std::string ToBytes() const;
    static std::unique_ptr<COVBCBookmark> FromBytes(std::string_view bytes, std::string* error = nullptr);

    std::unique_ptr<COVPropertySet> GetAsPropertySet(const char* type) const;
    // False, the bookmark unchanged, for a set nested too deeply or with a bad "extraInfo".
    bool SetAsPropertySet(const COVPropertySet* set);

    // Equal texts, numbers and collections, nested bookmarks compared deeply.
    bool operator==(const COVBCBookmark& other) const;

    BookmarkMap m_mapAggBookmarks;
    std::string m_strBusCompName;
    BookmarkMap m_mapChildBookmarks;
    std::vector<std::string> m_arrExtraInfo;
    int m_nFillMode = kForwardFill;
    std::string m_strId;
    std::string m_strLinkName;
    std::string m_strLinkSpec;
    TextMap m_mapLinkFieldVals;
    TextMap m_mapNamedSearches;
    std::string m_strSearchSpec;
    std::string m_strSortSpec;
    int m_nViewMode = 4;

private:
    // Reads set into this fresh bookmark, which starts with the scalars of the one it replaces.
    bool ReadSet(const COVPropertySet& set, int depth);
    void ReadArchive(ov::Archive& archive);
};

class COVBOBookmark : public ov::Object {
    OV_DECLARE_SERIAL(COVBOBookmark)
public:
    COVBOBookmark() = default;
    COVBOBookmark(const COVBOBookmark& other) : ov::Object() { *this = other; }
    COVBOBookmark& operator=(const COVBOBookmark& other);
    ~COVBOBookmark() override;

    void Serialize(ov::Archive& archive) override;
    std::string ToBytes() const;
    static std::unique_ptr<COVBOBookmark> FromBytes(std::string_view bytes, std::string* error = nullptr);

    std::unique_ptr<COVPropertySet> GetAsPropertySet(const char* type) const;
    // False, the bookmark unchanged, when a component bookmark's set is refused.
    bool SetAsPropertySet(const COVPropertySet* set);

    bool operator==(const COVBOBookmark& other) const;

    int m_bAdmin = 0;
    std::vector<std::unique_ptr<COVBCBookmark>> m_arrBCBookmarks;
    int m_bIgnoreContext = 0;
    std::string m_strQueryName;
};
