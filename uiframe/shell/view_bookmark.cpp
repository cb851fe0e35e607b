/*
 * Keeps what is needed to return to a view, and the column states of a list, in two stored forms:
 * a property set with named values and a binary archive read strictly in order. Each container
 * passes the work on to its parts, so a view bookmark stores its business object bookmark and its
 * frame bookmarks through their own methods. The containers own their parts and copy them deeply.
 * Archive loading reads into locals first and replaces the members only when the whole read
 * succeeded, so a failed load leaves the object as it was.
 */
#include "uiframe/shell/view_bookmark.h"

#include "common/property_set.h"
#include "platform/core/archive.h"
#include "uiframe/applets/frame_bookmark.h"
#include "uiframe/shell/stored_sets.h"

OV_IMPLEMENT_SERIAL(COVViewBookmark, ov::Object, 2)
OV_IMPLEMENT_SERIAL(COVFLColState, ov::Object, 0)
OV_IMPLEMENT_SERIAL(COVFLColStateArray, ov::Object, 0)

namespace {

// Written as the first word of a stored view bookmark and equal to the number in its serial macro.
// The column state's word below is compared on loading.
constexpr uint16_t kViewBookmarkSchema = 2;
constexpr uint16_t kColStateSchema = 0;
// These names are the keys of the stored property sets: writing and reading share them, and
// changing one makes sets already stored unreadable for that value.
constexpr const char* kAdmin = "bAdmin";
constexpr const char* kIgnoreContext = "bIgnoreContext";
constexpr const char* kViewName = "viewName";
constexpr const char* kBOBookmark = "boBookmark";
constexpr const char* kFrameBookmarks = "frameBookmarkArray";
constexpr const char* kHidden = "bHidden";
constexpr const char* kColName = "colName";
constexpr const char* kWidth = "width";
}  // namespace

// --- COVViewBookmark -------------------------------------------------------------------------

COVViewBookmark::COVViewBookmark() = default;

// Starts from default members and lets the assignment make the deep copies, so the copying rules
// stand in one place.
COVViewBookmark::COVViewBookmark(const COVViewBookmark& other) : ov::Object() { *this = other; }

COVViewBookmark::~COVViewBookmark() = default;

// Drops only the owned parts. The view name and the flags stay, so callers set those themselves
// afterwards.
void COVViewBookmark::Empty() {
    m_pBOBookmark.reset();
    m_frameBookmarks.clear();
}

COVViewBookmark& COVViewBookmark::operator=(const COVViewBookmark& other) {
    // Needed because Empty would otherwise destroy the very parts about to be copied.
    if (this == &other) return *this;
    Empty();
    m_bAdmin = other.m_bAdmin;
    m_bIgnoreContext = other.m_bIgnoreContext;
    m_strViewName = other.m_strViewName;
    if (other.m_pBOBookmark) m_pBOBookmark = std::make_unique<COVBOBookmark>(*other.m_pBOBookmark);
    // Each entry is cloned, so neither bookmark shares a frame bookmark with the other.
    for (const auto& bookmark : other.m_frameBookmarks) m_frameBookmarks.push_back(bookmark->Clone());
    return *this;
}

bool COVViewBookmark::operator==(const COVViewBookmark& other) const {
    if (!m_pBOBookmark || !other.m_pBOBookmark || m_strViewName != other.m_strViewName ||
        m_frameBookmarks.size() != other.m_frameBookmarks.size())
        return false;
    for (size_t i = 0; i < m_frameBookmarks.size(); ++i)
        if (m_frameBookmarks[i] != other.m_frameBookmarks[i]) return false;
    return true;
}

std::unique_ptr<COVPropertySet> COVViewBookmark::GetAsPropertySet(const char* name) const {
    auto set = std::make_unique<COVPropertySet>(name);
    OVAddDecimal(*set, kAdmin, m_bAdmin);
    OVAddDecimal(*set, kIgnoreContext, m_bIgnoreContext);
    set->AddProperty(kViewName, m_strViewName.c_str());
    // The subset is left out when there is no business object bookmark; its absence is how loading
    // knows to leave the pointer null.
    if (m_pBOBookmark) set->AddSubset(m_pBOBookmark->GetAsPropertySet(kBOBookmark));
    auto array = OVIndexedArray(kFrameBookmarks, m_frameBookmarks.size());
    // The entries are named by position: two frame bookmarks become subsets "0" and "1", which
    // keeps their order.
    for (size_t i = 0; i < m_frameBookmarks.size(); ++i)
        array->AddSubset(m_frameBookmarks[i]->GetAsPropertySet(std::to_string(i).c_str()));
    set->AddSubset(std::move(array));
    return set;
}

// Builds the parts in locals before touching the members. A null set or an unreadable business
// object bookmark returns false with the present content intact. A missing subset is no error:
// that part is simply empty after the load.
bool COVViewBookmark::SetAsPropertySet(const COVPropertySet* set) {
    if (!set) return false;
    std::unique_ptr<COVBOBookmark> boBookmark;
    COVPropertySet* subset = nullptr;
    if (set->GetSubset(kBOBookmark, subset)) {
        boBookmark = std::make_unique<COVBOBookmark>();
        if (!boBookmark->SetAsPropertySet(subset)) return false;
    }
    std::vector<std::unique_ptr<COVFrameBookmark>> frameBookmarks;
    if (set->GetSubset(kFrameBookmarks, subset)) {
        for (const COVPropertySet* entry : OVIndexedSubsets(*subset)) {
            auto bookmark = std::make_unique<COVFrameBookmark>();
            bookmark->SetAsPropertySet(entry);
            frameBookmarks.push_back(std::move(bookmark));
        }
    }
    Empty();
    m_bAdmin = OVSetDecimal(*set, kAdmin);
    m_bIgnoreContext = OVSetDecimal(*set, kIgnoreContext);
    m_strViewName = OVSetText(*set, kViewName);
    m_pBOBookmark = std::move(boBookmark);
    m_frameBookmarks = std::move(frameBookmarks);
    return true;
}

// Both branches must name the fields in the same order, as the archive has no keys: schema word,
// view name, business object bookmark, context flag, frame bookmarks. The admin flag is not among
// them, so loading keeps its current value.
void COVViewBookmark::Serialize(ov::Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteWord(kViewBookmarkSchema);
        ar.WriteString(m_strViewName);
        // May write a null pointer, which is why the reading side uses the call that accepts null.
        ar.WriteObject(m_pBOBookmark.get());
        ar.WriteWord(static_cast<uint16_t>(m_bIgnoreContext));
        OVWriteObjects(ar, m_frameBookmarks);
        return;
    }
    ar.ReadWord();  // the class tag carries the schema
    std::string viewName = ar.ReadString();
    // Held by a unique_ptr at once, so the object is freed if a later read fails and the method
    // returns early.
    std::unique_ptr<ov::Object> boBookmark(ar.ReadNewObjectOrNull(OV_RUNTIME_CLASS(COVBOBookmark)));
    const int ignoreContext = ar.ReadWord();
    auto frameBookmarks = OVReadObjects<COVFrameBookmark>(ar);
    if (!ar.ok()) return;
    Empty();
    m_strViewName = std::move(viewName);
    // The downcast relies on the runtime class given to the read above. Ownership passes from the
    // local pointer to the member.
    m_pBOBookmark.reset(static_cast<COVBOBookmark*>(boBookmark.release()));
    m_bIgnoreContext = ignoreContext;
    m_frameBookmarks = std::move(frameBookmarks);
}

std::string COVViewBookmark::ToBytes() const { return OVObjectToBytes(*this); }

std::unique_ptr<COVViewBookmark> COVViewBookmark::FromBytes(std::string_view bytes, std::string* error) {
    return OVObjectFromBytes<COVViewBookmark>(bytes, error);
}

// --- COVFLColState -------------------------------------------------------------------------------

COVFLColState::COVFLColState() = default;
COVFLColState::~COVFLColState() = default;

std::unique_ptr<COVPropertySet> COVFLColState::GetAsPropertySet(const char* name) const {
    auto set = std::make_unique<COVPropertySet>(name);
    OVAddDecimal(*set, kHidden, m_bHidden);
    set->AddProperty(kColName, m_strColName.c_str());
    OVAddDecimal(*set, kWidth, m_nWidth);
    return set;
}

// A null set leaves the state unchanged; otherwise all three values are replaced.
void COVFLColState::SetAsPropertySet(const COVPropertySet* set) {
    if (!set) return;
    m_bHidden = OVSetDecimal(*set, kHidden);
    m_strColName = OVSetText(*set, kColName);
    m_nWidth = OVSetDecimal(*set, kWidth);
}

void COVFLColState::Serialize(ov::Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteWord(kColStateSchema);
        ar.WriteInt32(m_bHidden);
        ar.WriteString(m_strColName);
        ar.WriteInt32(m_nWidth);
        return;
    }
    // Unlike the view bookmark, the column state tests its schema word and marks the archive as
    // failed, so the readers further out see ok() false and keep their old content.
    if (ar.ReadWord() != kColStateSchema) {
        // What follows has an unknown form: nothing after it can be read either.
        ar.Fail("column state of another schema");
        return;
    }
    const int hidden = ar.ReadInt32();
    std::string name = ar.ReadString();
    const int width = ar.ReadInt32();
    // Tested once after the last read: with any of the three failed, none of them is taken over.
    if (!ar.ok()) return;
    m_bHidden = hidden;
    m_strColName = std::move(name);
    m_nWidth = width;
}

// --- COVFLColStateArray ------------------------------------------------------------------------------

COVFLColStateArray::COVFLColStateArray() = default;
COVFLColStateArray::~COVFLColStateArray() = default;

std::unique_ptr<COVPropertySet> COVFLColStateArray::GetAsPropertySet(const char* name) const {
    auto set = OVIndexedArray(name, m_states.size());
    for (size_t i = 0; i < m_states.size(); ++i)
        set->AddSubset(m_states[i]->GetAsPropertySet(std::to_string(i).c_str()));
    return set;
}

void COVFLColStateArray::SetAsPropertySet(const COVPropertySet* set) {
    if (!set) return;
    // The old states go first, so a set without entries leaves an empty array, while a null set
    // changes nothing.
    m_states.clear();
    for (const COVPropertySet* entry : OVIndexedSubsets(*set)) {
        auto state = std::make_unique<COVFLColState>();
        state->SetAsPropertySet(entry);
        m_states.push_back(std::move(state));
    }
}

// The array writes no schema word of its own; each column state carries one. One state of another
// schema therefore fails the whole array, and the present states remain.
void COVFLColStateArray::Serialize(ov::Archive& ar) {
    if (ar.IsStoring()) {
        OVWriteObjects(ar, m_states);
        return;
    }
    auto states = OVReadObjects<COVFLColState>(ar);
    if (ar.ok()) m_states = std::move(states);
}
