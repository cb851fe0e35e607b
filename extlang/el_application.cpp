/*
 * Keeps one application object registered per thread, releases interfaces whose deletion was put
 * off, raises the application events and resolves naming specs to interfaces. The registry is
 * shared by all threads and guarded by its mutex, while the deletion list belongs to the single
 * object. Deferred interfaces wait on that list until IdleCleanup finds them deletable, and
 * FinalCleanup runs the same pass before it shuts the engines down. LocateObject has
 * ParseNamingSpec split the text into segments, then walks them from last to first, asking each
 * resolved interface for the next child.
 */
#include "extlang/el_application.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include "extlang/el_mechanism.h"
#include "platform/core/text.h"

namespace {

struct ThreadMap {
    std::mutex lock;
    std::map<std::thread::id, COVELApplicationIface*> map;
};

// The static is built on the first call, so the map is ready even for an application object
// constructed during static initialisation.
ThreadMap& TheThreadMap() {
    static ThreadMap threads;
    return threads;
}

}  // namespace

COVELApplicationIface::COVELApplicationIface() {
    ThreadMap& threads = TheThreadMap();
    std::lock_guard guard(threads.lock);
    threads.map[std::this_thread::get_id()] = this;
}

// The lookup goes by the thread running the destructor, so the object must be destroyed on the
// thread that constructed it for its entry to go.
COVELApplicationIface::~COVELApplicationIface() {
    ThreadMap& threads = TheThreadMap();
    std::lock_guard guard(threads.lock);
    // An object that a later one replaced leaves the later one registered.
    auto it = threads.map.find(std::this_thread::get_id());
    if (it != threads.map.end() && it->second == this) threads.map.erase(it);
}

COVELApplicationIface* COVELApplicationIface::GetThreadApplicationIface() {
    ThreadMap& threads = TheThreadMap();
    std::lock_guard guard(threads.lock);
    auto it = threads.map.find(std::this_thread::get_id());
    return it == threads.map.end() ? nullptr : it->second;
}

void COVELApplicationIface::AddDeletionItem(COVELIface* iface) { m_deletionList.push_back(iface); }

void COVELApplicationIface::RemoveDeletionItem(COVELIface* iface) {
    auto it = std::find(m_deletionList.begin(), m_deletionList.end(), iface);
    if (it != m_deletionList.end()) m_deletionList.erase(it);
}

void COVELApplicationIface::IdleCleanup() {
    // Each round searches from the start again, because the erase, and a Release that alters the
    // list, invalidate iterators.
    for (;;) {
        auto it = std::find_if(m_deletionList.begin(), m_deletionList.end(),
                               [](COVELIface* iface) { return iface->CanDelete() != 0; });
        if (it == m_deletionList.end()) break;
        COVELIface* iface = *it;
        // All occurrences go before Release, so the list keeps no pointer to an interface that may
        // be gone: [A, B, A] with A deletable becomes [B], and A is released once.
        m_deletionList.erase(std::remove(m_deletionList.begin(), m_deletionList.end(), iface), m_deletionList.end());
        iface->Release();
    }
    COVELMechanism::IdleCleanupAll();
}

void COVELApplicationIface::FinalCleanup() {
    IdleCleanup();
    // Interfaces that still refuse deletion are dropped here without a Release.
    m_deletionList.clear();
    COVELIfaceHandle::InvalidateAll();
    COVELMechanism::FinalCleanupAll();
    COVELMechanism::ReleaseAll();
}

ELEventState COVELApplicationIface::OnStart(const std::string& text) {
    CStringArray args{text};
    return ForwardEvent("Application_Start", args);
}

ELEventState COVELApplicationIface::OnPreClose() { return ForwardEvent("Application_PreClose"); }

ELEventState COVELApplicationIface::OnClose() { return ForwardEvent("Application_Close"); }

ELEventState COVELApplicationIface::OnPreInvoke(const std::string& method, CStringArray& args) {
    return ForwardInvokeEvent("Application_PreInvokeMethod", method, args);
}

ELEventState COVELApplicationIface::OnInvoke(const std::string& method, CStringArray& args) {
    return ForwardInvokeEvent("Application_InvokeMethod", method, args);
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A cursor over a naming spec.
struct SpecReader {
    // Held by reference, so the string has to outlive the reader.
    const std::string& text;
    size_t pos = 0;

    bool AtEnd() const { return pos >= text.size(); }
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(text[pos])) ++pos;
    }
    std::string Word() {
        const size_t start = pos;
        while (!AtEnd() && !IsBlank(text[pos])) ++pos;
        return text.substr(start, pos - start);
    }
    std::string Rest() const { return AtEnd() ? std::string() : text.substr(pos); }
    // A name or id: bracketed, quoted or a plain run. False when a bracket or quote is not closed
    // or the result is empty; read holds what was read either way.
    bool Name(std::string& read) {
        // Callers check AtEnd first; at the end of the text the plain branch would report an empty
        // word as a success.
        const char open = text[pos];
        if (open == '[' || open == '"') {
            const char close = open == '[' ? ']' : '"';
            // The first closing mark ends the name, so a bracketed name can hold blanks and quotes
            // but no closing bracket.
            const size_t end = text.find(close, pos + 1);
            if (end == std::string::npos) {
                read = text.substr(pos + 1);
                pos = text.size();
                return false;
            }
            read = text.substr(pos + 1, end - pos - 1);
            pos = end + 1;
            return !read.empty();
        }
        read = Word();
        return true;
    }
    // "id" in any case followed by a blank or the end of the text.
    bool AtIdKeyword() const {
        // The length test comes first because substr throws for a start past the end. "Id 7"
        // matches; "Identity" does not, as its third character is no blank.
        return pos + 2 <= text.size() && ov::EqualsNoCase(std::string_view(text).substr(pos, 2), "id") &&
               (pos + 2 == text.size() || IsBlank(text[pos + 2]));
    }
};

ELIfaceType KindOfWord(const std::string& word) {
    static const char* const kinds[] = {"Application", "Applet",  "Control",   "BusObject",
                                        "BusComp",     "CTIData", "CTIService"};
    // Table position plus one is the enum value, so the order here must follow ELIfaceType:
    // "Control" at index 2 gives 3.
    for (int i = 0; i < 7; ++i)
        if (ov::EqualsNoCase(word, kinds[i])) return static_cast<ELIfaceType>(i + 1);
    return static_cast<ELIfaceType>(0);
}

bool IsConnector(const std::string& word) {
    return ov::EqualsNoCase(word, "in") || ov::EqualsNoCase(word, "on") || ov::EqualsNoCase(word, "of");
}

}  // namespace

uint16_t COVELApplicationIface::ParseNamingSpec(const std::string& text, COVELObjectSpec* specs, int& count) {
    // count is both input and output, so the capacity is saved before count restarts at 0 as the
    // number of finished segments.
    const int capacity = count;
    for (int i = 0; i < capacity; ++i) {
        specs[i].m_type = static_cast<ELIfaceType>(0);
        specs[i].m_pIface = nullptr;
    }
    count = 0;
    if (text.empty()) return Fail(ELMSG_SPEC_INCOMPLETE);
    SpecReader in{text};
    if (capacity > 0) {
        for (;;) {
            in.SkipBlanks();
            if (in.AtEnd()) return Fail(ELMSG_SPEC_INCOMPLETE);
            const std::string word = in.Word();
            const ELIfaceType kind = KindOfWord(word);
            if (kind == 0) return Fail(ELMSG_SPEC_NO_KIND, {word});
            in.SkipBlanks();
            COVELObjectSpec segment;
            segment.m_type = kind;
            if (in.AtIdKeyword()) {
                in.pos += 2;
                in.SkipBlanks();
                // Only blanks after "id": the id is missing, whatever else a bare word would be.
                if (in.AtEnd()) return Fail(ELMSG_SPEC_ID_MISSING);
                if (!in.Name(segment.m_name)) return Fail(ELMSG_SPEC_BAD_ID, {segment.m_name});
                segment.m_bByName = 0;
            } else if (in.AtEnd()) {
                // Application alone may end the text without a name: "Applet A in Application"
                // parses, while "Control B in Applet" is incomplete.
                if (kind != ELIfaceApplication) return Fail(ELMSG_SPEC_INCOMPLETE);
                segment.m_bByName = 1;
            } else {
                if (!in.Name(segment.m_name)) return Fail(ELMSG_SPEC_BAD_NAME, {segment.m_name});
                segment.m_bByName = 1;
            }
            specs[count++] = segment;
            in.SkipBlanks();
            if (in.AtEnd()) {
                ClearErrorMsg();
                return 0;
            }
            const std::string connector = in.Word();
            if (!IsConnector(connector)) return Fail(ELMSG_SPEC_UNEXPECTED, {in.Rest()});
            // With the array full, further text is refused below: at capacity 1, "Control A in
            // Applet B" fails with "Applet B" as the unexpected part.
            if (count >= capacity) break;
        }
    }
    in.SkipBlanks();
    if (!in.AtEnd()) return Fail(ELMSG_SPEC_UNEXPECTED, {in.Rest()});
    ClearErrorMsg();
    return 0;
}

uint16_t COVELApplicationIface::LocateObject(const std::string& text, COVELIface*& object) {
    COVELObjectSpec specs[10];
    int count = 10;
    if (uint16_t status = ParseNamingSpec(text, specs, count)) return status;
    // The outermost segment is asked of the application itself. For Control [Last Name] in Applet
    // [Contact List], index 1 finds the applet among the application's children, then index 0
    // finds the control among the applet's.
    COVELIface* parent = this;
    for (int i = count - 1; i >= 0; --i) {
        COVELObjectSpec& segment = specs[i];
        if (segment.m_type == ELIfaceApplication) {
            segment.m_pIface = this;
        } else if (!segment.m_bByName) {
            // The parser accepts ids, but children are looked up by name alone, so an id on any
            // segment other than Application stops here.
            return Fail(ELMSG_SPEC_BY_ID, {segment.m_name});
        } else {
            segment.m_pIface = parent->GetChildByName(segment.m_type, segment.m_name, ELMechNone);
            if (!segment.m_pIface) {
                object = nullptr;
                if (parent == this) return Fail(ELMSG_SPEC_NO_APP_CHILD, {segment.m_name});
                return Fail(ELMSG_SPEC_NO_CHILD, {segment.m_name, parent->GetTypeName()});
            }
        }
        parent = segment.m_pIface;
    }
    // Index 0 is the innermost object, the one the text asks for. It is filled because a
    // successful parse with room for ten yields at least one segment.
    object = specs[0].m_pIface;
    ClearErrorMsg();
    return 0;
}
