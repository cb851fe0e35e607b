/*
 * Keeps the state that outlives a run of the client and converts it to and from two forms, a
 * property set and an archive. Both ways of reading collect their results in a Loaded and pass it
 * to Apply only once everything has been accepted. The archive goes by position: schema word,
 * bookmark, threads, then the counted column layouts, so the storing half of Serialize and
 * ReadArchive must keep the same order. The property set goes by name, and a part that is absent
 * from it is not an error.
 */
#include "uiframe/shell/session.h"

#include <vector>

#include "common/property_set.h"
#include "platform/core/archive.h"
#include "uiframe/shell/history.h"
#include "uiframe/shell/stored_sets.h"
#include "uiframe/shell/view_bookmark.h"

OV_IMPLEMENT_SERIAL(COVSession, ov::Object, 14)

namespace {

// Written first and compared on reading; changing it makes archives stored with the old number
// unreadable.
constexpr uint16_t kSessionSchema = 14;
// These names are part of the stored form: after a rename, a set saved earlier is read as if it
// lacked that part.
constexpr const char* kSessionHistory = "pThreadArray";
constexpr const char* kStartupBookmark = "pViewBookmark";
constexpr const char* kColStateMap = "flColStateArrayMap";
// A map entry: a key of at least its length byte and a class reference.
constexpr size_t kMinEntryBytes = 3;

}  // namespace

COVSession::COVSession() = default;

COVSession::COVSession(COVFrameMgr* frameMgr, COVThreadArray* history)
    : m_pFrameMgr(frameMgr), m_pThreadArray(history) {}

// Defined here because the header only declares the classes its unique_ptr members hold, and
// deleting them needs the full definitions.
COVSession::~COVSession() = default;

void COVSession::Empty() {
    m_colStates.clear();
    m_pViewBookmark.reset();
}

void COVSession::SetViewBookmark(std::unique_ptr<COVViewBookmark> bookmark) { m_pViewBookmark = std::move(bookmark); }

// A null name counts as the empty one. The array stays the session's and is valid only until that
// name is replaced or forgotten, or a read is applied.
void COVSession::GetFLColStateArray(const char* appletName, COVFLColStateArray*& array) const {
    auto it = m_colStates.find(appletName ? appletName : "");
    array = it != m_colStates.end() ? it->second.get() : nullptr;
}

void COVSession::SetFLColStateArray(const char* appletName, std::unique_ptr<COVFLColStateArray> array) {
    const std::string name = appletName ? appletName : "";
    if (array) {
        m_colStates[name] = std::move(array);
    } else {
        m_colStates.erase(name);
    }
}

std::unique_ptr<COVPropertySet> COVSession::GetAsPropertySet(const char* name) const {
    auto set = std::make_unique<COVPropertySet>(name);
    if (m_pThreadArray) set->AddSubset(m_pThreadArray->GetAsPropertySet(kSessionHistory));
    if (m_pViewBookmark) set->AddSubset(m_pViewBookmark->GetAsPropertySet(kStartupBookmark));
    // The map is added even when empty, while history and bookmark appear only when present. Each
    // layout is a subset named after its applet.
    auto map = std::make_unique<COVPropertySet>(kColStateMap);
    for (const auto& [applet, states] : m_colStates) map->AddSubset(states->GetAsPropertySet(applet.c_str()));
    set->AddSubset(std::move(map));
    return set;
}

struct COVSession::Loaded {
    std::unique_ptr<COVViewBookmark> bookmark;
    bool hasThreads = false;
    COVThreadArray::Threads threads;
    ColStateMap colStates;
};

void COVSession::Apply(Loaded& loaded) {
    Empty();
    // The history is replaced only if threads were read. The bookmark and the layouts are always
    // replaced, so a set without a bookmark clears the present one.
    if (loaded.hasThreads && m_pThreadArray) m_pThreadArray->AdoptSavedThreads(std::move(loaded.threads));
    m_pViewBookmark = std::move(loaded.bookmark);
    m_colStates = std::move(loaded.colStates);
}

bool COVSession::SetAsPropertySet(const COVPropertySet* set) {
    if (!set) return false;
    Loaded loaded;
    COVPropertySet* subset = nullptr;
    // Without a history to fill, the saved threads are not even looked at, so they cannot cause a
    // refusal.
    if (m_pThreadArray && set->GetSubset(kSessionHistory, subset) &&
        !COVThreadArray::ReadSavedThreads(*subset, loaded.threads, loaded.hasThreads))
        return false;
    if (set->GetSubset(kStartupBookmark, subset)) {
        loaded.bookmark = std::make_unique<COVViewBookmark>();
        if (!loaded.bookmark->SetAsPropertySet(subset)) return false;
    }
    if (set->GetSubset(kColStateMap, subset)) {
        std::string applet;
        COVPropertySet* columns = nullptr;
        for (auto pos = subset->GetSubsetStartPosition(); subset->GetNextSubset(pos, applet, columns);) {
            auto states = std::make_unique<COVFLColStateArray>();
            states->SetAsPropertySet(columns);
            loaded.colStates[applet] = std::move(states);
        }
    }
    Apply(loaded);
    return true;
}

void COVSession::ReadArchive(ov::Archive& ar, Loaded& loaded) {
    if (ar.ReadWord() != kSessionSchema) {
        // The form after it is unknown: nothing after it can be read either.
        ar.Fail("session of another schema");
        return;
    }
    // Serialize writes the bookmark even when it is null, so null is a valid result here.
    loaded.bookmark.reset(static_cast<COVViewBookmark*>(ar.ReadNewObjectOrNull(OV_RUNTIME_CLASS(COVViewBookmark))));
    loaded.threads = COVThreadArray::ReadSavedThreads(ar);
    loaded.hasThreads = true;
    // The count comes from the data, so it is read against the least size an entry can have; the
    // loop also stops at the first failed read.
    const size_t count = ar.ReadBoundedCount(kMinEntryBytes);
    for (size_t i = 0; i < count && ar.ok(); ++i) {
        std::string applet = ar.ReadString();
        std::unique_ptr<ov::Object> states(ar.ReadNewObject(OV_RUNTIME_CLASS(COVFLColStateArray)));
        // Until the archive is known to be good the local owns the object and frees it. A name
        // that occurs twice keeps the later layout.
        if (ar.ok()) loaded.colStates[applet].reset(static_cast<COVFLColStateArray*>(states.release()));
    }
}

void COVSession::Serialize(ov::Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteWord(kSessionSchema);
        ar.WriteObject(m_pViewBookmark.get());
        // Without a history its form is still there, empty, so that the map can be found.
        COVThreadArray none;
        (m_pThreadArray ? *m_pThreadArray : none).Serialize(ar);
        ar.WriteCount(m_colStates.size());
        for (const auto& [applet, states] : m_colStates) {
            ar.WriteString(applet);
            ar.WriteObject(states.get());
        }
        return;
    }
    Loaded loaded;
    ReadArchive(ar, loaded);
    // On failure the session is unchanged and the error stays in the archive for the caller to
    // see.
    if (ar.ok()) Apply(loaded);
}

std::string COVSession::ToBytes() {
    std::vector<uint8_t> out;
    ov::Archive ar(out);
    Serialize(ar);
    return std::string(out.begin(), out.end());
}

bool COVSession::FromBytes(std::string_view bytes, std::string* error) {
    ov::Archive ar(bytes);
    Loaded loaded;
    ReadArchive(ar, loaded);
    // Checked here and not in ReadArchive, because in Serialize other data may follow the session
    // in the same archive.
    if (ar.ok() && ar.remaining()) ar.Fail("bytes after the session");
    if (!ar.ok()) {
        if (error) *error = ar.error();
        return false;
    }
    Apply(loaded);
    return true;
}
