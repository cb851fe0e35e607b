/*
 * Holds the behaviour shared by embedded controls and the process-wide table of control classes. A
 * control makes its window through the derived class's makeWindow, then loads its state, and
 * passes events and property changes to one sink. The base versions of the optional calls refuse,
 * so a derived class overrides those it supports. The table is a vector behind a mutex: add,
 * remove, list and find lock it, and create looks a class up there before running its maker.
 */
#include "platform/ui/embedded_control.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/core/text.h"
#include "platform/ui/window.h"

namespace ovui {

// id is written after the whole text has passed, so a malformed text leaves the caller's value as
// it was.
bool ParseClassId(const std::string& text, ClassId& id) {
    std::string hex;
    std::string s = text;
    // Braces come off as a pair. A text with one brace has 37 characters and fails the length test
    // below.
    if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // One comparison refuses both a missing dash at these four places and a dash anywhere
        // else.
        if (dash != (s[i] == '-')) return false;
        if (dash) continue;
        const char c = s[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
        hex.push_back(c);
    }
    uint8_t b[16];
    // The checks above leave exactly 32 hex digits, so stoul has valid input for all 16 pairs and
    // does not throw.
    for (int i = 0; i < 16; ++i) b[i] = uint8_t(std::stoul(hex.substr(size_t(i) * 2, 2), nullptr, 16));
    // Data1, Data2 and Data3 are little-endian in memory; Data4 is as written.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    // A text starting 01020304 gives b[0..3] = 01 02 03 04 and is stored as 04 03 02 01, since
    // order starts 3, 2, 1, 0.
    for (int i = 0; i < 16; ++i) id[size_t(i)] = b[order[i]];
    return true;
}

std::string ClassIdText(const ClassId& id) {
    char out[40];
    // The index order mirrors the one in ParseClassId, so the text parses back to the same id. The
    // result is 38 characters, which fits the buffer with its terminator.
    std::snprintf(out, sizeof out, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id[3],
                  id[2], id[1], id[0], id[5], id[4], id[7], id[6], id[8], id[9], id[10], id[11], id[12], id[13],
                  id[14], id[15]);
    return out;
}

// --- EmbeddedControl ----------------------------------------------------------------------------

EmbeddedControl::EmbeddedControl(const ClassId& classId, std::string progId)
    : m_classId(classId), m_progId(std::move(progId)) {}

// The derived class's members are already destroyed when this runs, so a window that still uses
// them must be taken down earlier with destroyWindow.
EmbeddedControl::~EmbeddedControl() { destroyWindow(); }

bool EmbeddedControl::create(Window* host, const Rect& rect, uint32_t controlId, const ov::CompoundFile* storage) {
    // The old window goes first, even when the call then fails for want of a host.
    destroyWindow();
    if (!host) return false;
    m_window = makeWindow(host, rect, controlId);
    if (!m_window) return false;
    // m_window is set by now, so an override of load can reach the new window through window().
    if (storage && !load(*storage)) {
        destroyWindow();
        return false;
    }
    return true;
}

void EmbeddedControl::destroyWindow() {
    if (!m_window) return;
    // The pointer is moved out before destroy runs, so window() is already null during it and a
    // nested destroyWindow returns at once.
    std::unique_ptr<Window> window = std::move(m_window);
    window->destroy();
}

int32_t EmbeddedControl::invoke(long, InvokeKind, const std::vector<ov::Variant>&, ov::Variant*, unsigned&) {
    return DISP_E_MEMBERNOTFOUND;
}

bool EmbeddedControl::load(const ov::CompoundFile&) { return false; }
bool EmbeddedControl::save(ov::CompoundFileWriter&) { return false; }

bool EmbeddedControl::predefinedStrings(long, std::vector<std::string>& names, std::vector<uint32_t>& cookies) {
    names.clear();
    cookies.clear();
    return false;
}

bool EmbeddedControl::predefinedValue(long, uint32_t, ov::Variant&) { return false; }
bool EmbeddedControl::showPropertyPages(Window*, const std::string&) { return false; }
bool EmbeddedControl::doPropertiesVerb(Window*, const Rect&) { return false; }

bool EmbeddedControl::fireEvent(long dispId, const std::vector<ov::Variant>& args) {
    // The sink is a plain pointer the control does not own: it must outlive the control or be
    // reset with setSink(nullptr).
    return m_sink && m_sink->controlEvent(dispId, args);
}

bool EmbeddedControl::firePropChanged(long dispId) { return m_sink && m_sink->controlPropChanged(dispId); }

// --- ControlRegistry ----------------------------------------------------------------------------

namespace {

struct Registered {
    std::mutex mutex;
    std::vector<ControlRegistry::Entry> entries;
};

// Built at first use, so a Registration at static scope can add its class whatever the
// initialisation order. It is complete before that Registration is, and is therefore destroyed
// after it.
Registered& Classes() {
    static Registered classes;
    return classes;
}

}  // namespace

bool ControlRegistry::add(Entry entry) {
    Registered& r = Classes();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const Entry& e : r.entries)
        if (e.classId == entry.classId) return false;
    r.entries.push_back(std::move(entry));
    return true;
}

bool ControlRegistry::remove(const ClassId& classId) {
    Registered& r = Classes();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = std::find_if(r.entries.begin(), r.entries.end(), [&](const Entry& e) { return e.classId == classId; });
    if (it == r.entries.end()) return false;
    r.entries.erase(it);
    return true;
}

std::vector<ControlRegistry::Entry> ControlRegistry::list(const std::string& category) {
    Registered& r = Classes();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<Entry> out;
    for (const Entry& e : r.entries)
        for (const std::string& c : e.categories)
            if (ov::EqualsNoCase(c, category)) {
                out.push_back(e);
                // An entry that names the category twice is still listed once.
                break;
            }
    return out;
}

bool ControlRegistry::find(const ClassId& classId, Entry& entry) {
    Registered& r = Classes();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const Entry& e : r.entries)
        if (e.classId == classId) {
            entry = e;
            return true;
        }
    return false;
}

std::unique_ptr<EmbeddedControl> ControlRegistry::create(const ClassId& classId) {
    Entry entry;
    // find copies the entry and releases the lock before the maker runs. The mutex is not
    // recursive, so a maker that uses the registry would otherwise deadlock.
    if (!find(classId, entry) || !entry.make) return nullptr;
    return entry.make();
}

// m_classId is declared before m_added and so initialised first; swapping them would read the id
// from an entry already moved away.
ControlRegistry::Registration::Registration(Entry entry) : m_classId(entry.classId), m_added(add(std::move(entry))) {}

ControlRegistry::Registration::~Registration() {
    // When add refused a duplicate, the class in the table belongs to someone else and must stay.
    if (m_added) remove(m_classId);
}

}  // namespace ovui
