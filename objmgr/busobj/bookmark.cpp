/*
 * Copies, compares, stores and restores two kinds of bookmark: one for a single business
 * component, which can hold aggregate and child bookmarks of its own kind, and one that holds a
 * list of these. Each has two forms, archive bytes and a property set, and every form recurses
 * into the nested bookmarks. ToBytes writes one object through Serialize; FromBytes takes such
 * bytes or an archived property set, which goes through SetAsPropertySet. Writers and readers have
 * to agree on field order in the archive and on key texts in the property set. Restored modes are
 * settled and checked before a bookmark is accepted, and nesting is limited to kMaxDepth.
 */
#include "objmgr/busobj/bookmark.h"

#include <algorithm>
#include <charconv>

#include "common/property_set.h"
#include "platform/core/archive.h"

OV_IMPLEMENT_SERIAL(COVBCBookmark, ov::Object, 2)
OV_IMPLEMENT_SERIAL(COVBOBookmark, ov::Object, 1)

namespace {

// Both the writing and the reading of property sets use these texts. After a change of spelling,
// sets written earlier would still load, but the value would count as absent and raise no error.
constexpr const char* kBusCompName = "busCompName";
constexpr const char* kFillMode = "fillMode";
constexpr const char* kId = "id";
constexpr const char* kLinkName = "linkName";
constexpr const char* kLinkSpec = "linkSpec";
constexpr const char* kSearchSpec = "searchSpec";
constexpr const char* kSortSpec = "sortSpec";
constexpr const char* kViewMode = "viewMode";
constexpr const char* kAggMap = "aggBookmarkMap";
constexpr const char* kChildMap = "childBookmarkMap";
constexpr const char* kExtraInfo = "extraInfo";
constexpr const char* kSize = "size";
constexpr const char* kLinkFieldValMap = "linkFieldValMap";
constexpr const char* kNamedSearchMap = "namedSearchMap";
constexpr const char* kAdmin = "bAdmin";
constexpr const char* kIgnoreContext = "bIgnoreContext";
constexpr const char* kQueryName = "queryName";
constexpr const char* kBCArray = "bcBookmarkArray";

void WriteTextMap(ov::Archive& ar, const COVBCBookmark::TextMap& map) {
    ar.WriteCount(map.size());
    for (const auto& [key, value] : map) {
        ar.WriteString(key);
        ar.WriteString(value);
    }
}

// Adds to what the map already holds, so the caller clears it first. When a key comes twice, the
// later value wins.
void ReadTextMap(ov::Archive& ar, COVBCBookmark::TextMap& map) {
    size_t count = ar.ReadBoundedCount(2);
    for (size_t i = 0; i < count && ar.ok(); ++i) {
        // The key is read in a statement of its own because an assignment evaluates its right side
        // first: with both reads in one assignment, the value would be taken from the archive
        // before the key.
        std::string key = ar.ReadString();
        map[key] = ar.ReadString();
    }
}

void WriteBookmarkMap(ov::Archive& ar, const COVBCBookmark::BookmarkMap& map) {
    ar.WriteCount(map.size());
    for (const auto& [key, bookmark] : map) {
        ar.WriteString(key);
        ar.WriteObject(bookmark.get());
    }
}

void ReadBookmarkMap(ov::Archive& ar, COVBCBookmark::BookmarkMap& map) {
    size_t count = ar.ReadBoundedCount(3);
    for (size_t i = 0; i < count && ar.ok(); ++i) {
        std::string key = ar.ReadString();
        std::unique_ptr<ov::Object> read(ar.ReadNewObject(OV_RUNTIME_CLASS(COVBCBookmark)));
        // The entry is made only after a good read. Indexing the map earlier would leave a null
        // bookmark behind on failure, and copying, comparing and Depth all dereference the entries
        // without a test.
        if (ar.ok()) map[key].reset(static_cast<COVBCBookmark*>(read.release()));
    }
}

// A deep copy: each map owns its bookmarks, so the target gets new ones. The target is emptied
// first, which is why the two must not be the same map.
void CopyMap(const COVBCBookmark::BookmarkMap& from, COVBCBookmark::BookmarkMap& to) {
    to.clear();
    for (const auto& [key, bookmark] : from) to[key] = std::make_unique<COVBCBookmark>(*bookmark);
}

bool SameMap(const COVBCBookmark::BookmarkMap& a, const COVBCBookmark::BookmarkMap& b) {
    // Equal sizes let the loop test only one iterator against its end. Entries are then paired by
    // their position in the iteration, and both key and bookmark must match.
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !(*i->second == *j->second)) return false;
    return true;
}

// How deeply bookmarks nest below this one (1 for a bookmark without children or aggregates).
int Depth(const COVBCBookmark& bookmark) {
    // The deepest nested bookmark counts, not their number: a bookmark with five children and
    // nothing below them gives 2, and one whose child has an aggregate gives 3.
    int deepest = 0;
    for (const auto* map : {&bookmark.m_mapAggBookmarks, &bookmark.m_mapChildBookmarks})
        for (const auto& entry : *map) deepest = std::max(deepest, Depth(*entry.second));
    return deepest + 1;
}

// Lenient, unlike ReadMode: "12x" gives 12, while text without a leading number, or with one too
// large for an int, gives 0.
int ToInt(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// An absent property leaves the member as it was, so the caller's earlier value serves as the
// default.
void ReadInt(const COVPropertySet& set, const char* key, int& member) {
    std::string text;
    if (set.GetProperty(key, text)) member = ToInt(text);
}

// A mode's decimal text, when present; false for any other text.
bool ReadMode(const COVPropertySet& set, const char* key, int& member) {
    std::string text;
    if (!set.GetProperty(key, text)) return true;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: the error catches empty, non-numeric and overflowing text, the end
    // position catches a tail, as in "1x". The range is left to HasKnownModes.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    member = value;
    return true;
}

// A fill mode of 0 is what bookmarks made before held: forward fill.
void SettleFillMode(COVBCBookmark& bookmark) {
    if (bookmark.m_nFillMode == 0) bookmark.m_nFillMode = COVBCBookmark::kForwardFill;
}

// Absent and empty differ here: an absent property keeps the member, an empty one clears it.
void ReadText(const COVPropertySet& set, const char* key, std::string& member) {
    std::string text;
    if (set.GetProperty(key, text)) member = std::move(text);
}

// Index of an extra-information key: plain decimal digits, else -1.
long IndexOf(const std::string& key) {
    // from_chars accepts a minus sign, so the first character is tested too; otherwise "-0" would
    // pass as index 0. Leading zeros are accepted: "007" gives 7.
    long index = -1;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
    return error == std::errc() && end == key.data() + key.size() && !key.empty() && key[0] != '-' ? index : -1;
}

// A null set adds nothing. Entries already in the map stay unless the set has the same key.
void CopyProperties(const COVPropertySet* set, COVBCBookmark::TextMap& map) {
    if (!set) return;
    std::string key, value;
    for (auto pos = set->GetPropertyStartPosition(); set->GetNextProperty(pos, key, value);) map[key] = value;
}

std::unique_ptr<COVPropertySet> TextMapSet(const char* type, const COVBCBookmark::TextMap& map) {
    auto set = std::make_unique<COVPropertySet>(type);
    for (const auto& [key, value] : map) set->AddProperty(key.c_str(), value.c_str());
    return set;
}

// The one class-tagged object of bytes: of class own, or a property set read into a new
// bookmark by its SetAsPropertySet. Trailing bytes and every other class are refused.
template <typename Bookmark>
std::unique_ptr<Bookmark> ReadBookmarkBytes(std::string_view bytes, std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return std::unique_ptr<Bookmark>();
    };
    const ov::RuntimeClass* own = OV_RUNTIME_CLASS(Bookmark);
    const ov::RuntimeClass* set = OV_RUNTIME_CLASS(COVPropertySet);
    // The probe reads only the class tag to learn which of the two classes follows. The object is
    // then read by a second archive from the first byte, because ReadNewObject needs the tag as
    // well.
    ov::Archive probe(bytes);
    const ov::RuntimeClass* cls = probe.ReadClass();
    if (!probe.ok()) return refuse(probe.error());
    if (cls != own && cls != set) return refuse(std::string("not a bookmark: ") + cls->className);
    ov::Archive ar(bytes);
    std::unique_ptr<ov::Object> read(ar.ReadNewObject(cls));
    // Leftover bytes are looked at only after a good read, so an earlier error keeps its own
    // message.
    if (ar.ok() && ar.remaining()) ar.Fail("bytes after the bookmark");
    if (!ar.ok()) return refuse(ar.error());
    if (cls == own) return std::unique_ptr<Bookmark>(static_cast<Bookmark*>(read.release()));
    // Starts from a new bookmark, so whatever the set leaves out keeps the default of a new
    // object.
    auto bookmark = std::make_unique<Bookmark>();
    if (!bookmark->SetAsPropertySet(static_cast<COVPropertySet*>(read.get()))) return refuse("bad bookmark set");
    return bookmark;
}

template <typename Bookmark>
std::string WriteBookmarkBytes(const Bookmark& bookmark) {
    std::vector<uint8_t> out;
    ov::Archive ar(out);
    ar.WriteObject(&bookmark);
    return std::string(out.begin(), out.end());
}

}  // namespace

COVBCBookmark::~COVBCBookmark() = default;

// A fill mode of 0 is not known here, so readers call SettleFillMode before this check.
bool COVBCBookmark::HasKnownModes() const {
    return (m_nFillMode == kForwardFill || m_nFillMode == kReverseFill) && m_nViewMode >= 0 && m_nViewMode <= 4;
}

COVBCBookmark& COVBCBookmark::operator=(const COVBCBookmark& other) {
    // CopyMap empties its target before copying, so assigning a bookmark to itself would lose its
    // nested bookmarks without this test.
    if (this == &other) return *this;
    CopyMap(other.m_mapAggBookmarks, m_mapAggBookmarks);
    CopyMap(other.m_mapChildBookmarks, m_mapChildBookmarks);
    // Members are copied by name. A new one has to be added here and in operator==, Serialize,
    // ReadArchive, GetAsPropertySet, SetAsPropertySet and ReadSet, or it is silently lost on one
    // of these ways.
    m_strBusCompName = other.m_strBusCompName;
    m_arrExtraInfo = other.m_arrExtraInfo;
    m_nFillMode = other.m_nFillMode;
    m_strId = other.m_strId;
    m_strLinkName = other.m_strLinkName;
    m_strLinkSpec = other.m_strLinkSpec;
    m_mapLinkFieldVals = other.m_mapLinkFieldVals;
    m_mapNamedSearches = other.m_mapNamedSearches;
    m_strSearchSpec = other.m_strSearchSpec;
    m_strSortSpec = other.m_strSortSpec;
    m_nViewMode = other.m_nViewMode;
    return *this;
}

// Nested bookmarks are compared by content, not by pointer: SameMap comes back to this operator
// for each pair, down to the innermost level.
bool COVBCBookmark::operator==(const COVBCBookmark& o) const {
    return m_strBusCompName == o.m_strBusCompName && m_arrExtraInfo == o.m_arrExtraInfo &&
           m_nFillMode == o.m_nFillMode && m_strId == o.m_strId && m_strLinkName == o.m_strLinkName &&
           m_strLinkSpec == o.m_strLinkSpec && m_mapLinkFieldVals == o.m_mapLinkFieldVals &&
           m_mapNamedSearches == o.m_mapNamedSearches && m_strSearchSpec == o.m_strSearchSpec &&
           m_strSortSpec == o.m_strSortSpec && m_nViewMode == o.m_nViewMode &&
           SameMap(m_mapAggBookmarks, o.m_mapAggBookmarks) && SameMap(m_mapChildBookmarks, o.m_mapChildBookmarks);
}

void COVBCBookmark::Serialize(ov::Archive& ar) {
    if (ar.IsLoading()) {
        ReadArchive(ar);
        return;
    }
    // The same number as in OV_IMPLEMENT_SERIAL for this class. ReadArchive reads the word and
    // drops it, but it must be there to keep the following fields in step.
    ar.WriteWord(2);
    ar.WriteString(m_strBusCompName);
    ar.WriteWord(static_cast<uint16_t>(m_nFillMode));
    // These five strings carry no names in the archive; only their order tells them apart, so the
    // list must stay the same as in ReadArchive.
    for (const std::string* text : {&m_strId, &m_strLinkName, &m_strLinkSpec, &m_strSearchSpec, &m_strSortSpec})
        ar.WriteString(*text);
    ar.WriteWord(static_cast<uint16_t>(m_nViewMode));
    WriteBookmarkMap(ar, m_mapAggBookmarks);
    WriteBookmarkMap(ar, m_mapChildBookmarks);
    WriteTextMap(ar, m_mapLinkFieldVals);
    WriteTextMap(ar, m_mapNamedSearches);
    ar.WriteCount(m_arrExtraInfo.size());
    for (const std::string& text : m_arrExtraInfo) ar.WriteString(text);
}

void COVBCBookmark::ReadArchive(ov::Archive& ar) {
    ar.ReadWord();  // the schema, checked with the class tag
    m_strBusCompName = ar.ReadString();
    m_nFillMode = ar.ReadWord();
    for (std::string* text : {&m_strId, &m_strLinkName, &m_strLinkSpec, &m_strSearchSpec, &m_strSortSpec})
        *text = ar.ReadString();
    m_nViewMode = ar.ReadWord();
    // Has to come before the check below, which would otherwise refuse a stored fill mode of 0.
    SettleFillMode(*this);
    if (ar.ok() && !HasKnownModes()) ar.Fail("unknown fill or view mode");
    // The map readers and the loop at the end only add, so loading into a bookmark already in use
    // would mix old and new entries without these clears.
    m_mapAggBookmarks.clear();
    m_mapChildBookmarks.clear();
    m_mapLinkFieldVals.clear();
    m_mapNamedSearches.clear();
    m_arrExtraInfo.clear();
    ReadBookmarkMap(ar, m_mapAggBookmarks);
    ReadBookmarkMap(ar, m_mapChildBookmarks);
    ReadTextMap(ar, m_mapLinkFieldVals);
    ReadTextMap(ar, m_mapNamedSearches);
    size_t count = ar.ReadBoundedCount(1);
    for (size_t i = 0; i < count && ar.ok(); ++i) m_arrExtraInfo.push_back(ar.ReadString());
    // Depth walks the nested bookmarks, so the check can come only after both maps are read.
    if (ar.ok() && Depth(*this) > kMaxDepth) ar.Fail("bookmarks nested too deeply");
}

std::string COVBCBookmark::ToBytes() const { return WriteBookmarkBytes(*this); }

std::unique_ptr<COVBCBookmark> COVBCBookmark::FromBytes(std::string_view bytes, std::string* error) {
    return ReadBookmarkBytes<COVBCBookmark>(bytes, error);
}

std::unique_ptr<COVPropertySet> COVBCBookmark::GetAsPropertySet(const char* type) const {
    auto set = std::make_unique<COVPropertySet>(type);
    set->AddProperty(kBusCompName, m_strBusCompName.c_str());
    set->AddProperty(kFillMode, std::to_string(m_nFillMode).c_str());
    set->AddProperty(kId, m_strId.c_str());
    set->AddProperty(kLinkName, m_strLinkName.c_str());
    set->AddProperty(kLinkSpec, m_strLinkSpec.c_str());
    set->AddProperty(kSearchSpec, m_strSearchSpec.c_str());
    set->AddProperty(kSortSpec, m_strSortSpec.c_str());
    set->AddProperty(kViewMode, std::to_string(m_nViewMode).c_str());
    for (auto [name, map] : {std::pair{kAggMap, &m_mapAggBookmarks}, std::pair{kChildMap, &m_mapChildBookmarks}}) {
        auto subset = std::make_unique<COVPropertySet>(name);
        // The map key travels as the type of the nested set, and ReadSet takes it back from there.
        for (const auto& [key, bookmark] : *map) subset->AddSubset(bookmark->GetAsPropertySet(key.c_str()));
        set->AddSubset(std::move(subset));
    }
    auto extra = std::make_unique<COVPropertySet>(kExtraInfo);
    // The size stands beside the elements, which use their index as key: the texts "a" and "b"
    // give size=2, 0=a, 1=b.
    extra->AddProperty(kSize, std::to_string(m_arrExtraInfo.size()).c_str());
    for (size_t i = 0; i < m_arrExtraInfo.size(); ++i)
        extra->AddProperty(std::to_string(i).c_str(), m_arrExtraInfo[i].c_str());
    set->AddSubset(std::move(extra));
    set->AddSubset(TextMapSet(kLinkFieldValMap, m_mapLinkFieldVals));
    set->AddSubset(TextMapSet(kNamedSearchMap, m_mapNamedSearches));
    return set;
}

bool COVBCBookmark::SetAsPropertySet(const COVPropertySet* set) {
    if (!set) return false;
    // Everything is read into a second bookmark, so a refused set leaves this one unchanged. Texts
    // and modes are carried over first and survive when the set lacks them; maps and extra
    // information are not, so those missing from the set end up empty.
    COVBCBookmark read;
    read.m_strBusCompName = m_strBusCompName;
    read.m_nFillMode = m_nFillMode;
    read.m_strId = m_strId;
    read.m_strLinkName = m_strLinkName;
    read.m_strLinkSpec = m_strLinkSpec;
    read.m_strSearchSpec = m_strSearchSpec;
    read.m_strSortSpec = m_strSortSpec;
    read.m_nViewMode = m_nViewMode;
    if (!read.ReadSet(*set, 1)) return false;
    *this = std::move(read);
    return true;
}

// The outermost bookmark has depth 1. On false the members may be partly filled, so callers must
// discard the object, as SetAsPropertySet and the nested loop below do.
bool COVBCBookmark::ReadSet(const COVPropertySet& set, int depth) {
    if (depth > kMaxDepth) return false;
    ReadText(set, kBusCompName, m_strBusCompName);
    if (!ReadMode(set, kFillMode, m_nFillMode)) return false;
    ReadText(set, kId, m_strId);
    ReadText(set, kLinkName, m_strLinkName);
    ReadText(set, kLinkSpec, m_strLinkSpec);
    ReadText(set, kSearchSpec, m_strSearchSpec);
    ReadText(set, kSortSpec, m_strSortSpec);
    if (!ReadMode(set, kViewMode, m_nViewMode)) return false;
    SettleFillMode(*this);
    if (!HasKnownModes()) return false;
    for (auto [name, map] : {std::pair{kAggMap, &m_mapAggBookmarks}, std::pair{kChildMap, &m_mapChildBookmarks}}) {
        COVPropertySet* subsets = nullptr;
        // A missing subset is no error; its map just stays empty.
        if (!set.GetSubset(name, subsets)) continue;
        std::string type;
        COVPropertySet* subset = nullptr;
        for (auto pos = subsets->GetSubsetStartPosition(); subsets->GetNextSubset(pos, type, subset);) {
            auto bookmark = std::make_unique<COVBCBookmark>();
            if (!bookmark->ReadSet(*subset, depth + 1)) return false;
            (*map)[type] = std::move(bookmark);
        }
    }
    COVPropertySet* extra = nullptr;
    std::string sizeText;
    if (set.GetSubset(kExtraInfo, extra) && extra->GetProperty(kSize, sizeText)) {
        // Every element is a property of its own: a larger size cannot be real.
        long size = IndexOf(sizeText);
        // One is taken off for the size property itself, which was just found, so the count is at
        // least 1. With the properties size, 0 and 1 the count is 3: a size of 2 passes, 3 is
        // refused. The test comes before the assign, so the allocation is bounded by what the set
        // really holds.
        if (size < 0 || static_cast<size_t>(size) > extra->GetPropertyCount() - 1) return false;
        m_arrExtraInfo.assign(static_cast<size_t>(size), std::string());
        std::string key, value;
        for (auto pos = extra->GetPropertyStartPosition(); extra->GetNextProperty(pos, key, value);) {
            long index = IndexOf(key);
            // The size key has no index and gives -1, so it is skipped here, as are indices past
            // the end. An element without a property stays an empty string.
            if (index >= 0 && index < size) m_arrExtraInfo[static_cast<size_t>(index)] = value;
        }
    }
    COVPropertySet* texts = nullptr;
    CopyProperties(set.GetSubset(kLinkFieldValMap, texts) ? texts : nullptr, m_mapLinkFieldVals);
    CopyProperties(set.GetSubset(kNamedSearchMap, texts) ? texts : nullptr, m_mapNamedSearches);
    return true;
}

COVBOBookmark::~COVBOBookmark() = default;

COVBOBookmark& COVBOBookmark::operator=(const COVBOBookmark& other) {
    // The list is cleared before the other's is copied, so self-assignment would empty it without
    // this test.
    if (this == &other) return *this;
    m_arrBCBookmarks.clear();
    m_bAdmin = other.m_bAdmin;
    m_bIgnoreContext = other.m_bIgnoreContext;
    m_strQueryName = other.m_strQueryName;
    for (const auto& bookmark : other.m_arrBCBookmarks) m_arrBCBookmarks.push_back(std::make_unique<COVBCBookmark>(*bookmark));
    return *this;
}

bool COVBOBookmark::operator==(const COVBOBookmark& o) const {
    if (m_bAdmin != o.m_bAdmin || m_bIgnoreContext != o.m_bIgnoreContext || m_strQueryName != o.m_strQueryName ||
        m_arrBCBookmarks.size() != o.m_arrBCBookmarks.size())
        return false;
    // The sizes are known to be equal here, so one index serves both lists. Order counts: the same
    // bookmarks in another order are not equal.
    for (size_t i = 0; i < m_arrBCBookmarks.size(); ++i)
        if (!(*m_arrBCBookmarks[i] == *o.m_arrBCBookmarks[i])) return false;
    return true;
}

void COVBOBookmark::Serialize(ov::Archive& ar) {
    if (ar.IsStoring()) {
        // The number given to OV_IMPLEMENT_SERIAL for this class; loading reads past it.
        ar.WriteWord(1);
        ar.WriteWord(static_cast<uint16_t>(m_bAdmin));
        ar.WriteString(m_strQueryName);
        ar.WriteWord(static_cast<uint16_t>(m_bIgnoreContext));
        ar.WriteCount(m_arrBCBookmarks.size());
        for (const auto& bookmark : m_arrBCBookmarks) ar.WriteObject(bookmark.get());
        return;
    }
    ar.ReadWord();
    m_bAdmin = ar.ReadWord();
    // The query name lies between the two flags, as in the storing branch; the property set names
    // its values and does not depend on this order.
    m_strQueryName = ar.ReadString();
    m_bIgnoreContext = ar.ReadWord();
    m_arrBCBookmarks.clear();
    size_t count = ar.ReadBoundedCount(2);
    for (size_t i = 0; i < count && ar.ok(); ++i) {
        std::unique_ptr<ov::Object> read(ar.ReadNewObject(OV_RUNTIME_CLASS(COVBCBookmark)));
        // A failed read adds nothing, so the list never gets a null element here; comparing and
        // storing as a property set dereference each one.
        if (ar.ok()) m_arrBCBookmarks.emplace_back(static_cast<COVBCBookmark*>(read.release()));
    }
}

std::string COVBOBookmark::ToBytes() const { return WriteBookmarkBytes(*this); }

std::unique_ptr<COVBOBookmark> COVBOBookmark::FromBytes(std::string_view bytes, std::string* error) {
    return ReadBookmarkBytes<COVBOBookmark>(bytes, error);
}

std::unique_ptr<COVPropertySet> COVBOBookmark::GetAsPropertySet(const char* type) const {
    auto set = std::make_unique<COVPropertySet>(type);
    set->AddProperty(kAdmin, std::to_string(m_bAdmin).c_str());
    set->AddProperty(kIgnoreContext, std::to_string(m_bIgnoreContext).c_str());
    set->AddProperty(kQueryName, m_strQueryName.c_str());
    auto array = std::make_unique<COVPropertySet>(kBCArray);
    // The index is only the type of each nested set. SetAsPropertySet ignores it and takes the
    // bookmarks in the order in which the subsets are enumerated.
    for (size_t i = 0; i < m_arrBCBookmarks.size(); ++i)
        array->AddSubset(m_arrBCBookmarks[i]->GetAsPropertySet(std::to_string(i).c_str()));
    set->AddSubset(std::move(array));
    return set;
}

bool COVBOBookmark::SetAsPropertySet(const COVPropertySet* set) {
    if (!set) return false;
    // The nested bookmarks are the only part that can be refused, so they are read into a local
    // list before any member changes; a false return leaves this object as it was.
    std::vector<std::unique_ptr<COVBCBookmark>> bookmarks;
    COVPropertySet* array = nullptr;
    if (set->GetSubset(kBCArray, array)) {
        std::string type;
        COVPropertySet* subset = nullptr;
        for (auto pos = array->GetSubsetStartPosition(); array->GetNextSubset(pos, type, subset);) {
            auto bookmark = std::make_unique<COVBCBookmark>();
            if (!bookmark->SetAsPropertySet(subset)) return false;
            bookmarks.push_back(std::move(bookmark));
        }
    }
    ReadInt(*set, kAdmin, m_bAdmin);
    ReadInt(*set, kIgnoreContext, m_bIgnoreContext);
    ReadText(*set, kQueryName, m_strQueryName);
    // Replaces the whole list, also when the set had no array: the list is then empty, while
    // absent flags and an absent query name keep their values.
    m_arrBCBookmarks = std::move(bookmarks);
    return true;
}
