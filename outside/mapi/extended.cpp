// The extended entries: one process-wide store (Outbox, Sent Items) in memory, the personal
// address book in a file of its own, the profile table from mapi.ini and a form manager that
// opens the forms the program registers. An attachment's data is kept in a file of its own
// without a name, written and read in pieces, and the files of one message may take at most the
// configured limit together. A submitted message goes as MIME to the profile's SMTP server and is
// then filed in Sent Items.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include <unistd.h>

#include "outside/mapi/mapix.h"
#include "outside/mapi/settings.h"
#include "outside/mapi/submit.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/temp_file.h"
#include "platform/core/text.h"

namespace ovmapi {

namespace {

// Gives an interface its reference count and QueryInterface. An object starts with one reference,
// which belongs to whoever created it, and deletes itself when the last is released, so it must be
// made with new. Own is the one interface id answered besides Unknown.
template <class I, Iid Own>
class Obj : public I {
public:
    HResult QueryInterface(Iid iid, void** out) override {
        if (!out) return kEInvalidArg;
        *out = nullptr;
        // A class declared with Iid::Unknown as Own, such as AttachImpl, answers to nothing else.
        if (iid != Iid::Unknown && iid != Own) return kENoInterface;
        this->AddRef();
        *out = static_cast<I*>(this);
        return kOk;
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override {
        // The count is kept in a local because m_refs is gone once the object has deleted itself.
        uint32_t n = --m_refs;
        if (n == 0) delete this;
        return n;
    }

private:
    // Starts at 1, so the result of new can be handed out without an AddRef; a second holder needs
    // one of its own.
    std::atomic<uint32_t> m_refs{1};
};

// A property set by tag.
class Bag {
public:
    // Gives one value per tag in the order asked, so callers can index the result. A missing
    // property becomes an error-typed value holding kENotFound, and the result is then the warning
    // kWErrorsReturned: a caller that needs real values has to compare with kOk.
    HResult Get(const std::vector<uint32_t>& tags, std::vector<PropValue>& out) const {
        out.clear();
        HResult hr = kOk;
        for (uint32_t tag : tags) {
            auto it = m_props.find(tag);
            if (it != m_props.end()) {
                out.push_back(it->second);
            } else {
                out.push_back(PropValue{ChangeType(tag, kPtError), kENotFound, 0, {}});
                hr = kWErrorsReturned;
            }
        }
        return hr;
    }
    // The key is the whole tag with its type, so the same property under another type is a
    // separate entry.
    void Set(const PropValue& v) { m_props[v.tag] = v; }
    const PropValue* Find(uint32_t tag) const {
        auto it = m_props.find(tag);
        return it == m_props.end() ? nullptr : &it->second;
    }
    // A missing property and an empty text look the same here; use Find to tell them apart.
    std::string Text(uint32_t tag) const {
        const PropValue* v = Find(tag);
        return v ? v->s : std::string();
    }
    Row All() const {
        Row row;
        for (const auto& [tag, v] : m_props) row.push_back(v);
        return row;
    }

private:
    std::map<uint32_t, PropValue> m_props;
};

// A read-only stream over its own copy of the bytes, so later changes to the property do not reach
// it.
class MemStream : public Obj<Stream, Iid::Stream> {
public:
    explicit MemStream(std::string bytes) : m_bytes(std::move(bytes)) {}
    HResult Stat(uint64_t* size) override {
        if (!size) return kEInvalidArg;
        *size = m_bytes.size();
        return kOk;
    }
    HResult Read(void* buffer, uint32_t count, uint32_t* read) override {
        // m_at never passes the size, so the subtraction cannot wrap. With 10 bytes, position 8
        // and a count of 5, n is 2; at the end n is 0 and the result is still kOk, which is how a
        // reader sees the end.
        size_t n = std::min<size_t>(count, m_bytes.size() - m_at);
        if (n) std::memcpy(buffer, m_bytes.data() + m_at, n);
        m_at += n;
        if (read) *read = static_cast<uint32_t>(n);
        return kOk;
    }
    HResult Write(const void*, uint32_t, uint32_t* written) override {
        if (written) *written = 0;
        return kENoSupport;
    }

private:
    std::string m_bytes;
    size_t m_at = 0;
};

// A table over a copy of the rows taken when it is made; later changes to the folder or message
// need a new table.
class MemTable : public Obj<Table, Iid::Table> {
public:
    explicit MemTable(RowSet rows) : m_rows(std::move(rows)) {}
    HResult SetColumns(const std::vector<uint32_t>& tags) override {
        m_columns = tags;
        return kOk;
    }
    HResult QueryRows(int32_t count, uint32_t, RowSet** rows) override {
        if (!rows) return kEInvalidArg;
        // The caller owns the set and gives it back through FreeProws. The cursor m_at stays
        // between calls, so the next call goes on where this one stopped, and past the last row
        // the set is empty with kOk. A count of 0 or less takes all remaining rows.
        auto* out = new RowSet;
        for (; m_at < m_rows.size() && (count <= 0 || out->size() < size_t(count)); ++m_at) {
            if (m_columns.empty()) {
                out->push_back(m_rows[m_at]);
                continue;
            }
            // One cell per column in the order of SetColumns; a missing property gets an
            // error-typed cell, so the positions hold for every row.
            Row row;
            for (uint32_t tag : m_columns) {
                const PropValue* v = FindProp(m_rows[m_at], tag);
                row.push_back(v ? *v : PropValue{ChangeType(tag, kPtError), kENotFound, 0, {}});
            }
            out->push_back(std::move(row));
        }
        *rows = out;
        return kOk;
    }

private:
    RowSet m_rows;
    std::vector<uint32_t> m_columns;
    size_t m_at = 0;
};

// Adds a property bag to Obj. SetProps takes effect at once, so SaveChanges has nothing to do
// here; PabEntry overrides it to write its file.
template <class I, Iid Own>
class PropObj : public Obj<I, Own> {
public:
    HResult GetProps(const std::vector<uint32_t>& tags, std::vector<PropValue>& out) override {
        return m_bag.Get(tags, out);
    }
    HResult SetProps(const std::vector<PropValue>& values) override {
        for (const PropValue& v : values) m_bag.Set(v);
        return kOk;
    }
    HResult SaveChanges(uint32_t) override { return kOk; }
    HResult OpenProperty(uint32_t tag, Iid iid, uint32_t, Unknown** out) override {
        if (!out) return kEInvalidArg;
        *out = nullptr;
        const PropValue* v = m_bag.Find(tag);
        if (iid != Iid::Stream || !v) return kENotFound;
        *out = new MemStream(v->s);
        return kOk;
    }
    // Public because the other classes here fill and read it directly, past the virtual SetProps
    // and GetProps.
    Bag m_bag;
};

// ---- The personal address book: a file "pab.txt" beside mapi.ini, a line per property:
// entry id, tag in hex and value, tab separated, with \\, \t, \n and \r escaped.

std::string Escape(const std::string& s) {
    // With tabs and line breaks replaced, a raw tab in the file always separates fields and a raw
    // line feed always ends a property; LoadPab splits on exactly these.
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        // Any character other than t, n and r stands for itself, which also turns a doubled
        // backslash back into one.
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

using Entries = std::map<std::string, Row>;

std::string PabPath() {
    std::string folder = ov::UserConfigFolder();
    return folder.empty() ? std::string() : ov::JoinPath(folder, "pab.txt");
}

Entries LoadPab() {
    Entries entries;
    std::string error;
    std::optional<std::string> text = ov::ReadFileBytes(PabPath(), error);
    // No file yet, or one that cannot be read, counts as an empty address book.
    if (!text) return entries;
    for (const std::string& line : ov::Split(*text, '\n')) {
        // a and b are the first two tabs; a line without both is skipped. With a two-letter id and
        // a tag of eight digits, a is 2 and b is 11, so the tag is the 8 characters from 3 on.
        size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) continue;
        PropValue v;
        v.tag = static_cast<uint32_t>(std::strtoul(std::string(line.substr(a + 1, b - a - 1)).c_str(), nullptr, 16));
        std::string value = Unescape(std::string_view(line).substr(b + 1));
        // The type in the tag decides which field takes the value; the choice has to match the one
        // in SavePab.
        uint32_t type = PropType(v.tag);
        if (type == kPtString8 || type == kPtBinary) v.s = value;
        else if (type == kPtR4 || type == kPtR8) v.d = std::strtod(value.c_str(), nullptr);
        else v.l = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
        // The id is escaped as the value is: read back, it is the id written.
        entries[Unescape(std::string_view(line).substr(0, a))].push_back(std::move(v));
    }
    return entries;
}

// Writes the whole book anew, one line per property. An entry without properties leaves no line
// and so is gone at the next load.
bool SavePab(const Entries& entries) {
    std::string text;
    for (const auto& [id, row] : entries) {
        for (const PropValue& v : row) {
            uint32_t type = PropType(v.tag);
            std::string value = type == kPtString8 || type == kPtBinary ? v.s
                                : type == kPtR4 || type == kPtR8        ? std::to_string(v.d)
                                                                        : std::to_string(v.l);
            char tag[16];
            std::snprintf(tag, sizeof tag, "%08X", v.tag);
            text += Escape(id) + "\t" + tag + "\t" + Escape(value) + "\n";
        }
    }
    std::string path = PabPath(), error;
    // An empty path means there is no configuration folder; callers turn the false into kEFail.
    if (path.empty() || !ov::WriteFileBytes(path, text, error)) return false;
    std::error_code ec;
    // ec keeps a failed change of permissions from throwing; the save has succeeded once the bytes
    // are written.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    return true;
}

// The entry ids the address book knows: the container's fixed one, and for templates the prefix
// with the template's name, such as "OVT:Fax".
const char* const kPabId = "OVP:pab";
const char* const kTemplatePrefix = "OVT:";

// The one-off templates: [Templates] of mapi.ini (name = address type) when there is one, else a
// fax template and the generic one (no address type).
RowSet Templates() {
    std::vector<std::pair<std::string, std::string>> list;
    Settings settings = Settings::Load();
    // The section's presence decides, not its content: an empty [Templates] gives no templates at
    // all, not the two defaults.
    if (settings.Ini().HasSection("Templates")) {
        for (const std::string& key : settings.Ini().Keys("Templates"))
            list.emplace_back(key, settings.Ini().Get("Templates", key));
    } else {
        list = {{"Fax", "FAX"}, {"Other Address", ""}};
    }
    RowSet rows;
    for (const auto& [name, type] : list)
        rows.push_back({PropValue{kPrSelectable, 1, 0, {}}, PropValue{kPrDisplayType, 0, 0, {}},
                        PropValue{kPrDisplayName, 0, 0, name}, PropValue{kPrAddrType, 0, 0, type},
                        PropValue{kPrEntryId, 0, 0, kTemplatePrefix + name}});
    return rows;
}

// A new entry lives in its bag alone until SaveChanges; released before that, it leaves nothing in
// the file.
class PabEntry : public PropObj<Prop, Iid::Unknown> {
public:
    HResult SaveChanges(uint32_t) override {
        // The book is read again at each save, so entries written since this object was made are
        // kept; just the row under this id is replaced.
        Entries entries = LoadPab();
        std::string id = m_bag.Text(kPrEntryId);
        if (id.empty()) {
            // Takes the lowest free number: with entry-1 and entry-3 in the book the new one is
            // entry-2.
            int n = 1;
            while (entries.count("OVP:entry-" + std::to_string(n))) ++n;
            id = "OVP:entry-" + std::to_string(n);
            // Set before All() is taken, so the id is saved as a property too, and a second save
            // of this object replaces the same entry.
            m_bag.Set(PropValue{kPrEntryId, 0, 0, id});
        }
        entries[id] = m_bag.All();
        return SavePab(entries) ? kOk : kEFail;
    }
};

class PabContainer : public PropObj<Container, Iid::Container> {
public:
    PabContainer() { m_bag.Set(PropValue{kPrDisplayName, 0, 0, "Personal Address Book"}); }
    HResult OpenProperty(uint32_t tag, Iid iid, uint32_t, Unknown** out) override {
        if (!out) return kEInvalidArg;
        *out = nullptr;
        // The table of templates is all that can be opened here; a caller picks a row and passes
        // its entry id to CreateEntry.
        if (tag != kPrCreateTemplates || iid != Iid::Table) return kENoSupport;
        *out = new MemTable(Templates());
        return kOk;
    }
    HResult CreateEntry(const std::string& templateId, uint32_t, Prop** out) override {
        if (!out) return kEInvalidArg;
        *out = nullptr;
        for (const Row& row : Templates()) {
            const PropValue* id = FindProp(row, kPrEntryId);
            if (!id || id->s != templateId) continue;
            auto* entry = new PabEntry;
            // Templates puts an address type in every row, so the result of FindProp is not null.
            // The type may be empty, which Resolve later treats as SMTP.
            entry->m_bag.Set(PropValue{kPrAddrType, 0, 0, FindProp(row, kPrAddrType)->s});
            *out = entry;
            return kOk;
        }
        return kENotFound;
    }
    HResult DeleteEntries(const std::vector<std::string>& entryIds, uint32_t) override {
        Entries entries = LoadPab();
        // An id that is not in the book is passed over without an error.
        for (const std::string& id : entryIds) entries.erase(id);
        return SavePab(entries) ? kOk : kEFail;
    }
};

class AddrBookImpl : public Obj<AddrBook, Iid::Unknown> {
public:
    HResult GetPAB(std::string& entryId) override {
        entryId = kPabId;
        return kOk;
    }
    HResult OpenEntry(const std::string& entryId, Iid, uint32_t, uint32_t* objType, Unknown** out) override {
        if (!out) return kEInvalidArg;
        *out = nullptr;
        if (entryId != kPabId) return kENotFound;
        if (objType) *objType = kObjAbContainer;
        *out = new PabContainer;
        return kOk;
    }
};

// ---- The submit library (GMime and libcurl), loaded at the first need.

using SubmitMailFn = bool (*)(const ProfileSettings*, const OutgoingMail*, std::string*);
using BareAddressFn = void (*)(const std::string*, std::string*);

const ov::Library* SubmitLibrary(std::string& error) {
    // Loaded at the first call and kept until the process ends. A failed load leaves the pointer
    // empty, so the next call tries again and reports its own error.
    static std::unique_ptr<ov::Library> library;
    if (!library) {
        // The folder of the module that holds this very function, so the library is looked for
        // beside it, whatever the working directory is.
        const std::string folder = ov::ModuleFolderOf(reinterpret_cast<const void*>(&SubmitLibrary));
        library = ov::Library::LoadFrom(folder, "ovmapisubmit.so", error);
    }
    return library.get();
}

bool SubmitThrough(const ProfileSettings& profile, const OutgoingMail& mail, std::string& error) {
    const ov::Library* library = SubmitLibrary(error);
    // The entry is found by name and cast, so the compiler cannot check it: SubmitMailFn and the
    // library's function have to be changed together.
    auto submit = library ? library->EntryAs<SubmitMailFn>("OVMapiSubmitMail") : nullptr;
    if (!submit) {
        if (error.empty()) error = "the submit library has no submit entry";
        return false;
    }
    return submit(&profile, &mail, &error);
}

// Gives an empty string both when the text holds no address and when the library cannot be loaded;
// the loader's error is dropped, and Resolve reports "no address for" in either case.
std::string AddressOf(const std::string& text) {
    std::string error, address;
    const ov::Library* library = SubmitLibrary(error);
    if (auto bare = library ? library->EntryAs<BareAddressFn>("OVMapiBareAddress") : nullptr) bare(&text, &address);
    return address;
}

// ---- Recipients: how a row becomes an address the server takes.

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Quotes and backslashes in the name are escaped so that they cannot end the quoted part early:
// the name Ann "Lee" with address x gives "Ann \"Lee\"" <x>. A name that is empty or equal to the
// address adds nothing and is left out.
std::string Quoted(const std::string& name, const std::string& address) {
    if (name.empty() || name == address) return address;
    std::string q = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\" <" + address + ">";
}

// Tries the sources from the most to the least exact: the address book by entry id, the row's own
// address, the form "Name[TYPE:address]", the book by display name, and last the name itself as a
// written address. The type found then decides between the address itself and the gateway.
bool Resolve(const Row& row, const ProfileSettings& profile, std::string& address, std::string& error) {
    const PropValue* nameProp = FindProp(row, kPrDisplayName);
    std::string name = nameProp ? nameProp->s : std::string(), type, email;
    bool known = false;
    // Takes type and address from a row, from the book or the recipient list alike. The name
    // already known stays when the row has none, so error texts can still name the recipient.
    auto take = [&](const Row& entry) {
        const PropValue* t = FindProp(entry, kPrAddrType);
        const PropValue* e = FindProp(entry, kPrEmailAddress);
        const PropValue* n = FindProp(entry, kPrDisplayName);
        type = t ? t->s : "";
        email = e ? e->s : "";
        if (n && !n->s.empty()) name = n->s;
        known = true;
    };
    // Read when first needed and at most once per call; a recipient with its own address and no
    // entry id never touches the file.
    Entries pab;
    bool pabRead = false;
    auto readPab = [&] {
        if (!pabRead) pab = LoadPab();
        pabRead = true;
    };
    if (const PropValue* id = FindProp(row, kPrEntryId)) {
        readPab();
        if (auto it = pab.find(id->s); it != pab.end()) take(it->second);
    }
    if (!known && FindProp(row, kPrEmailAddress)) take(row);
    // The colon is searched from the bracket on, so one earlier in the name does not count. In
    // "Ann[FAX:123]" the bracket is at 3 and the colon at 7 of 12 characters: the type is the 3
    // characters from 4, the address the 12 - 7 - 2 = 3 from 8, and "Ann" remains.
    size_t open = name.find('['), colon = name.find(':', open == std::string::npos ? 0 : open);
    if (!known && open != std::string::npos && colon != std::string::npos && name.size() > colon + 1 &&
        name.back() == ']') {
        // A one-off form: "Name[TYPE:address]".
        type = name.substr(open + 1, colon - open - 1);
        email = name.substr(colon + 1, name.size() - colon - 2);
        name.erase(open);
        known = true;
    }
    if (!known) {
        readPab();
        // The map is ordered by entry id, so of several entries with the same name the one with
        // the lowest id is taken.
        for (const auto& [id, entry] : pab) {
            const PropValue* n = FindProp(entry, kPrDisplayName);
            if (n && ov::EqualsNoCase(n->s, name)) {
                take(entry);
                break;
            }
        }
    }
    // Checked before an address is built, whichever source the parts came from: a line break would
    // end the mail's header line and let the rest pass for another header.
    if (HasLineBreak(name) || HasLineBreak(type) || HasLineBreak(email)) {
        error = "a recipient holds a line break";
        return false;
    }
    if (!known) {
        // An address as written ("Name <address>" or a bare one).
        if (AddressOf(name).empty()) {
            error = "no address for " + name;
            return false;
        }
        // AddressOf only tests that there is an address; the text goes on as written, with its
        // name.
        address = name;
        return true;
    }
    if (type.empty() || ov::EqualsNoCase(type, "SMTP")) {
        if (email.empty()) {
            error = "no address for " + name;
            return false;
        }
        address = Quoted(name, email);
        return true;
    }
    // Every other address type goes through the profile's gateway: %1 is the number.
    if (profile.faxGateway.empty() || profile.faxGateway.find("%1") == std::string::npos) {
        error = "no gateway for the address type " + type;
        return false;
    }
    std::string number;
    // Drops spaces, brackets and dashes: "+49 (30) 12-34" becomes "+49301234".
    for (char c : email)
        if ((c >= '0' && c <= '9') || c == '+') number += c;
    if (number.empty()) {
        error = "no number for " + name;
        return false;
    }
    std::string gateway = profile.faxGateway;
    // The first %1 alone is replaced: the gateway "%1.fax" with the number 123 gives "123.fax".
    // The check above made sure that there is one.
    gateway.replace(gateway.find("%1"), 2, number);
    address = Quoted(name, gateway);
    return true;
}

// ---- The store.

class FolderImpl;
class MessageImpl;

// The state shared by all sessions of the process. The two folders exist while inits is above 0,
// and each pointer stands for the one reference that MAPIUninitialize releases.
struct World {
    int inits = 0;
    std::string profile;
    // Set by a failed SubmitMessage; a later success does not clear it, so it means something only
    // right after a failure.
    std::string lastError;
    // Not reset when the folders are freed, so a message id is not used twice in one process.
    int nextMessage = 0;
    FolderImpl* outbox = nullptr;
    FolderImpl* sent = nullptr;
};
World& TheWorld() {
    static World world;
    return world;
}

// An attachment: its data in a file of its own without a name (made on the first write), so that
// no attachment is ever held whole in memory; its message says how much room the data may take.
class AttachImpl : public PropObj<Attach, Iid::Unknown> {
public:
    // The message is held without a reference: it owns the attachment, and a reference back would
    // keep both alive for good. Detach clears the pointer when the message lets go.
    AttachImpl(MessageImpl* message, uint32_t number) : m_message(message), m_number(number) {}
    ~AttachImpl() override {
        // The file has no name, so closing its last descriptor also frees its space.
        if (m_fd >= 0) close(m_fd);
    }
    // The data property goes to the file and replaces what was there; all others go to the bag.
    // Values set before a failing one stay set.
    HResult SetProps(const std::vector<PropValue>& values) override {
        for (const PropValue& v : values) {
            if (v.tag != kPrAttachDataBin) {
                m_bag.Set(v);
                continue;
            }
            if (HResult hr = Reset(); hr < 0) return hr;
            if (HResult hr = Append(v.s.data(), v.s.size()); hr < 0) return hr;
        }
        return kOk;
    }
    HResult OpenProperty(uint32_t tag, Iid iid, uint32_t flags, Unknown** out) override;

    // Empties the data.
    HResult Reset() {
        // The first call makes the file and later ones cut it to nothing. Append needs an open
        // file, so Reset has to come first; afterwards the attachment has data, though of length
        // 0.
        if (m_fd < 0) {
            std::string error;
            m_fd = ov::CreateAnonymousFile(error);
            if (m_fd < 0) return kEFail;
        } else if (ftruncate(m_fd, 0) != 0) {
            return kEFail;
        }
        m_size = 0;
        m_bag.Set(PropValue{kPrAttachSize, 0, 0, {}});
        return kOk;
    }
    // Adds bytes at the data's end; kETooBig, nothing written, past the message's room.
    HResult Append(const void* bytes, size_t count);
    // Reads at a given position without moving a shared one, so several streams over the same
    // attachment do not disturb each other.
    HResult ReadAt(uint64_t at, void* buffer, size_t count, size_t& got) const {
        got = 0;
        if (m_fd < 0 || at >= m_size) return kOk;
        // Cut to what is there: with a size of 10, position 8 and a count of 5, 2 bytes are read.
        count = size_t(std::min<uint64_t>(count, m_size - at));
        while (got < count) {
            // pread may give fewer bytes than asked, so the loop goes on until the count is
            // reached or the file ends.
            const ssize_t n = pread(m_fd, static_cast<char*>(buffer) + got, count - got, off_t(at + got));
            if (n <= 0) return n == 0 ? kOk : kEFail;
            got += size_t(n);
        }
        return kOk;
    }
    uint64_t Size() const { return m_size; }
    int Data() const { return m_fd; }
    uint32_t Number() const { return m_number; }
    // After this Append finds no room and refuses further data, while what is already written can
    // still be read.
    void Detach() { m_message = nullptr; }

private:
    MessageImpl* m_message;
    uint32_t m_number;
    int m_fd = -1;
    uint64_t m_size = 0;
};

// A stream over an attachment's data: from its start for reading, or appending for writing.
class DataStream : public Obj<Stream, Iid::Stream> {
public:
    // The reference keeps the attachment and its file alive while the stream is in use, even after
    // the caller or the message has let go of it.
    DataStream(AttachImpl* attach, bool writing) : m_attach(attach), m_writing(writing) { m_attach->AddRef(); }
    ~DataStream() override { m_attach->Release(); }
    HResult Stat(uint64_t* size) override {
        if (!size) return kEInvalidArg;
        *size = m_attach->Size();
        return kOk;
    }
    HResult Read(void* buffer, uint32_t count, uint32_t* read) override {
        size_t got = 0;
        const HResult hr = m_attach->ReadAt(m_at, buffer, count, got);
        // Moves by what was really read, so the position stays right after a short or failed read.
        m_at += got;
        if (read) *read = static_cast<uint32_t>(got);
        return hr;
    }
    HResult Write(const void* buffer, uint32_t count, uint32_t* written) override {
        if (written) *written = 0;
        if (!m_writing) return kENoSupport;
        // Always adds at the end of the data; m_at serves reading alone. The count reported is
        // either all of the bytes or 0.
        const HResult hr = m_attach->Append(buffer, count);
        if (hr >= 0 && written) *written = count;
        return hr;
    }

private:
    AttachImpl* m_attach;
    bool m_writing;
    uint64_t m_at = 0;
};

HResult AttachImpl::OpenProperty(uint32_t tag, Iid iid, uint32_t flags, Unknown** out) {
    if (tag != kPrAttachDataBin || iid != Iid::Stream) return PropObj::OpenProperty(tag, iid, flags, out);
    if (!out) return kEInvalidArg;
    *out = nullptr;
    // With kMapiCreate the old data is emptied before the stream is handed out, and that stream
    // may write. Without it the data has to exist already and the stream just reads.
    const bool create = (flags & kMapiCreate) != 0;
    if (create) {
        if (HResult hr = Reset(); hr < 0) return hr;
    } else if (m_fd < 0) {
        return kENotFound;
    }
    *out = new DataStream(this, create);
    return kOk;
}

class MessageImpl : public PropObj<Message, Iid::Message> {
public:
    // The limit is read when the message is made, so a later change in the settings applies to new
    // messages.
    explicit MessageImpl(FolderImpl* folder) : m_folder(folder), m_limit(Settings::Load().AttachmentLimit()) {}
    ~MessageImpl() override {
        for (AttachImpl* a : m_attachments) {
            // Detached first: a caller or a stream may still hold the attachment after this
            // message is gone.
            a->Detach();
            a->Release();
        }
    }
    HResult CreateAttach(Iid, uint32_t, uint32_t* number, Attach** out) override {
        if (!out) return kEInvalidArg;
        // The reference from new belongs to m_attachments, the AddRef below is the caller's.
        // Numbers are not reused: after 0 and 1, with 0 deleted, the next is 2, so an old number
        // cannot hit a newer attachment.
        auto* a = new AttachImpl(this, m_nextAttach++);
        m_attachments.push_back(a);
        if (number) *number = a->Number();
        a->AddRef();
        *out = a;
        return kOk;
    }
    HResult DeleteAttach(uint32_t number, uint32_t) override {
        for (auto it = m_attachments.begin(); it != m_attachments.end(); ++it) {
            if ((*it)->Number() != number) continue;
            (*it)->Detach();
            (*it)->Release();
            m_attachments.erase(it);
            return kOk;
        }
        return kENotFound;
    }
    // What the data of attachment may take: the limit less what the others take.
    uint64_t Room(const AttachImpl* attachment) const {
        uint64_t others = 0;
        for (const AttachImpl* a : m_attachments)
            if (a != attachment) others += a->Size();
        // The test keeps the unsigned subtraction from wrapping. With a limit of 10 and others of
        // 4 and 3, the room is 3; the attachment's own size is not taken off, Append does that.
        return others >= m_limit ? 0 : m_limit - others;
    }
    uint64_t AttachedBytes() const {
        uint64_t total = 0;
        for (const AttachImpl* a : m_attachments) total += a->Size();
        return total;
    }
    HResult GetAttachmentTable(uint32_t, Table** out) override {
        if (!out) return kEInvalidArg;
        RowSet rows;
        // The rows hold the properties, size included, but not the data, which is read through
        // OpenProperty.
        for (AttachImpl* a : m_attachments) rows.push_back(a->m_bag.All());
        *out = new MemTable(std::move(rows));
        return kOk;
    }
    HResult ModifyRecipients(uint32_t flags, const AdrList* list) override {
        if (!list) return kEInvalidArg;
        // Without kModRecipAdd the list replaces the recipients instead of adding to them. The
        // rows are copied, so the list stays the caller's to free.
        if (!(flags & kModRecipAdd)) m_recipients.clear();
        for (const Row& row : list->entries) m_recipients.push_back(row);
        return kOk;
    }
    HResult GetRecipientTable(uint32_t, Table** out) override {
        if (!out) return kEInvalidArg;
        *out = new MemTable(m_recipients);
        return kOk;
    }
    HResult SubmitMessage(uint32_t) override;

    // Held without a reference, as the folder holds one on the message; MoveTo keeps it up to
    // date.
    FolderImpl* m_folder;
    std::vector<AttachImpl*> m_attachments;
    RowSet m_recipients;
    uint64_t m_limit;
    uint32_t m_nextAttach = 0;
};

// Defined after MessageImpl because Room needs the whole class.
HResult AttachImpl::Append(const void* bytes, size_t count) {
    if (m_fd < 0) return kEFail;
    const uint64_t room = m_message ? m_message->Room(this) : 0;
    // Two tests instead of adding the sizes, so that no sum can overflow. With a room of 10, 8
    // bytes present and 3 more, 8 > 10 - 3 and the write is refused before a byte goes out.
    if (count > room || m_size > room - count) return kETooBig;
    for (size_t done = 0; done < count;) {
        // pwrite may take fewer bytes than given, hence the loop. m_size grows after the last of
        // them, so ReadAt does not show a part of a failed write.
        const ssize_t n = pwrite(m_fd, static_cast<const char*>(bytes) + done, count - done, off_t(m_size + done));
        if (n <= 0) return kEFail;
        done += size_t(n);
    }
    m_size += count;
    // The property is a signed 32-bit number, so a larger size is shown as INT32_MAX; m_size keeps
    // the true one.
    m_bag.Set(PropValue{kPrAttachSize, int32_t(std::min<uint64_t>(m_size, INT32_MAX)), 0, {}});
    return kOk;
}

class FolderImpl : public PropObj<Folder, Iid::Folder> {
public:
    FolderImpl(const std::string& id, const std::string& name) {
        m_bag.Set(PropValue{kPrEntryId, 0, 0, id});
        m_bag.Set(PropValue{kPrDisplayName, 0, 0, name});
    }
    ~FolderImpl() override {
        for (MessageImpl* m : m_messages) m->Release();
    }
    // The new message is in the folder at once, with an id such as "OVM:1", before its
    // SaveChanges. Of its two references one is the folder's and one the caller's.
    HResult CreateMessage(Iid, uint32_t, Message** out) override {
        if (!out) return kEInvalidArg;
        auto* m = new MessageImpl(this);
        m->m_bag.Set(PropValue{kPrEntryId, 0, 0, "OVM:" + std::to_string(++TheWorld().nextMessage)});
        m->m_bag.Set(PropValue{kPrMessageFlags, 0, 0, {}});
        m_messages.push_back(m);
        m->AddRef();
        *out = m;
        return kOk;
    }
    HResult GetContentsTable(uint32_t, Table** out) override {
        if (!out) return kEInvalidArg;
        RowSet rows;
        for (MessageImpl* m : m_messages) {
            Row row;
            // A property the message lacks is left out of the row; once a caller has set columns,
            // QueryRows puts an error-typed cell in its place.
            for (uint32_t tag : {kPrEntryId, kPrSubject, kPrMessageClass})
                if (const PropValue* v = m->m_bag.Find(tag)) row.push_back(*v);
            rows.push_back(std::move(row));
        }
        *out = new MemTable(std::move(rows));
        return kOk;
    }
    // Moves message (held by this folder) to to.
    void MoveTo(MessageImpl* message, FolderImpl* to) {
        auto it = std::find(m_messages.begin(), m_messages.end(), message);
        if (it == m_messages.end() || to == this) return;
        // The folder's reference goes along with the pointer, so the count does not change. A
        // message that is not in this folder is left alone.
        m_messages.erase(it);
        to->m_messages.push_back(message);
        message->m_folder = to;
    }
    // Gives the pointer without a reference of its own; OpenEntry adds one before handing it out.
    MessageImpl* Find(const std::string& id) const {
        for (MessageImpl* m : m_messages)
            if (m->m_bag.Text(kPrEntryId) == id) return m;
        return nullptr;
    }

private:
    std::vector<MessageImpl*> m_messages;
};

// Builds the whole mail before anything is sent, so one recipient without an address or too much
// data stops the submit for all. On failure the reason goes to lastError and the message stays in
// its folder, where it can be submitted again.
HResult MessageImpl::SubmitMessage(uint32_t) {
    World& world = TheWorld();
    ProfileSettings profile = Settings::Load().Profile(world.profile);
    OutgoingMail mail;
    mail.from = profile.sender;
    mail.subject = m_bag.Text(kPrSubject);
    mail.body = m_bag.Text(kPrBody);
    std::string error;
    for (const Row& row : m_recipients) {
        std::string address;
        if (!Resolve(row, profile, address, error)) {
            world.lastError = error;
            return kEFail;
        }
        mail.to.push_back(address);
    }
    // The files of a message stay within the limit; nothing goes out when they do not.
    if (AttachedBytes() > m_limit) {
        // The shift turns bytes into whole megabytes, rounded down: 26214400 becomes 25.
        world.lastError = "the attachments take more than the " + std::to_string(m_limit >> 20) + " MB a message may carry";
        return kETooBig;
    }
    // Passes the descriptors, not the bytes; the attachments still own the files and keep them
    // open during the call. Data is -1 for an attachment that was never given data.
    for (AttachImpl* a : m_attachments) mail.attachments.push_back({a->m_bag.Text(kPrAttachFileName), a->Data()});
    if (!SubmitThrough(profile, mail, error)) {
        world.lastError = error;
        return kEFail;
    }
    // Sent: kept in the folder the message names, when it is Sent Items.
    if (m_folder && world.sent && m_bag.Text(kPrSentMailEntryId) == world.sent->m_bag.Text(kPrEntryId))
        m_folder->MoveTo(this, world.sent);
    // When the message names no folder, or another one, it stays where it is; the submit has
    // succeeded all the same.
    return kOk;
}

const char* const kStoreId = "OVS:default";

class StoreImpl : public PropObj<MsgStore, Iid::Unknown> {
public:
    StoreImpl() {
        m_bag.Set(PropValue{kPrEntryId, 0, 0, kStoreId});
        m_bag.Set(PropValue{kPrDisplayName, 0, 0, "Personal Folders"});
        // This id and the next have to match those MAPIInitialize gives the folders, since callers
        // read them here and pass them to OpenEntry.
        m_bag.Set(PropValue{kPrIpmOutboxEntryId, 0, 0, "OVF:outbox"});
        m_bag.Set(PropValue{kPrIpmSentMailEntryId, 0, 0, "OVF:sent"});
        // In kilobytes: what the attachments of one message may take together.
        m_bag.Set(PropValue{kPrMaxSubmitMessageSize, int32_t(std::min<uint64_t>(Settings::Load().AttachmentLimit() >> 10, INT32_MAX)), 0, {}});
    }
    HResult OpenEntry(const std::string& entryId, Iid, uint32_t, uint32_t* objType, Unknown** out) override {
        if (!out) return kEInvalidArg;
        *out = nullptr;
        World& world = TheWorld();
        Unknown* found = nullptr;
        uint32_t type = 0;
        // Looks at both folders and at the messages in them, so an id still opens after its
        // message has moved to Sent Items. The pointers are null after the last MAPIUninitialize.
        for (FolderImpl* f : {world.outbox, world.sent}) {
            if (!f) continue;
            if (f->m_bag.Text(kPrEntryId) == entryId) found = f, type = kObjFolder;
            else if (MessageImpl* m = f->Find(entryId)) found = m, type = kObjMessage;
        }
        if (!found) return kENotFound;
        found->AddRef();
        *out = found;
        if (objType) *objType = type;
        return kOk;
    }
    HResult StoreLogoff(uint32_t*) override { return kOk; }
};

// Holds no state: the profile is in World and the store's folders are shared, so the sessions and
// stores of one process see the same messages.
class SessionImpl : public Obj<Session, Iid::Unknown> {
public:
    HResult GetMsgStoresTable(uint32_t, Table** out) override {
        if (!out) return kEInvalidArg;
        *out = new MemTable({{PropValue{kPrDefaultStore, 1, 0, {}}, PropValue{kPrEntryId, 0, 0, kStoreId},
                              PropValue{kPrDisplayName, 0, 0, "Personal Folders"}}});
        return kOk;
    }
    HResult OpenMsgStore(uint64_t, const std::string& entryId, Iid, uint32_t, MsgStore** out) override {
        if (!out) return kEInvalidArg;
        *out = nullptr;
        if (entryId != kStoreId) return kENotFound;
        *out = new StoreImpl;
        return kOk;
    }
    HResult OpenAddressBook(uint64_t, Iid, uint32_t, AddrBook** out) override {
        if (!out) return kEInvalidArg;
        *out = new AddrBookImpl;
        return kOk;
    }
    HResult Logoff(uint64_t, uint32_t, uint32_t) override { return kOk; }
};

class ProfAdminImpl : public Obj<ProfAdmin, Iid::Unknown> {
public:
    HResult GetProfileTable(uint32_t, Table** out) override {
        if (!out) return kEInvalidArg;
        RowSet rows;
        Settings settings = Settings::Load();
        // Every section of mapi.ini counts as a profile except these two, so a new section with
        // another purpose has to be excluded here as well.
        for (const std::string& name : settings.Ini().Sections())
            if (!ov::EqualsNoCase(name, "MAIL") && !ov::EqualsNoCase(name, "Templates"))
                rows.push_back({PropValue{kPrDisplayName, 0, 0, name}});
        *out = new MemTable(std::move(rows));
        return kOk;
    }
};

// Compares names without regard to case, so "IPM.Note" and "ipm.note" are one message class.
std::map<std::string, FormFactory, ov::NoCaseLess>& Forms() {
    static std::map<std::string, FormFactory, ov::NoCaseLess> forms;
    return forms;
}

class FormMgrImpl : public Obj<FormMgr, Iid::Unknown> {
public:
    HResult LoadForm(uint64_t, uint32_t, const char* messageClass, uint32_t status, uint32_t messageFlags, Folder*,
                     MessageSite* site, Message* message, void*, Iid iid, void** out) override {
        if (!out || !message) return kEInvalidArg;
        *out = nullptr;
        std::string cls = messageClass ? messageClass : "";
        if (cls.empty()) {
            std::vector<PropValue> v;
            // Get gives a warning instead of kOk when the class is missing, so v[0] is taken just
            // when it is real. A class still empty matches no form, since RegisterForm refuses
            // empty names.
            if (message->GetProps({kPrMessageClass}, v) == kOk) cls = v[0].s;
        }
        auto it = Forms().find(cls);
        if (it == Forms().end()) return kENotFound;
        Unknown* form = nullptr;
        if (HResult hr = it->second(Iid::Unknown, reinterpret_cast<void**>(&form)); hr < 0 || !form)
            return hr < 0 ? hr : kEFail;
        PersistMessage* persist = nullptr;
        HResult hr = form->QueryInterface(Iid::PersistMessage, reinterpret_cast<void**>(&persist));
        if (hr >= 0) {
            // The message is loaded before the caller's interface is asked for, so a caller is not
            // handed a form whose Load failed.
            hr = persist->Load(site, message, status, messageFlags);
            persist->Release();
        }
        if (hr >= 0) hr = form->QueryInterface(iid, out);
        // Gives up the factory's reference. After a success the one taken for out keeps the form
        // alive; after a failure out holds none.
        form->Release();
        return hr;
    }
    HResult RegisterForm(const char* messageClass, FormFactory factory) override {
        if (!messageClass || !*messageClass) return kEInvalidArg;
        // A factory replaces an earlier one for the same class, and a null one removes it.
        if (factory) Forms()[messageClass] = factory;
        else Forms().erase(messageClass);
        return kOk;
    }
};

}  // namespace
}  // namespace ovmapi

using namespace ovmapi;

extern "C" {

HResult MAPIInitialize(void*) {
    World& world = TheWorld();
    // Calls are counted, and the first one makes the folders; each call needs its own
    // MAPIUninitialize.
    if (world.inits++ == 0) {
        world.outbox = new FolderImpl("OVF:outbox", "Outbox");
        world.sent = new FolderImpl("OVF:sent", "Sent Items");
    }
    return kOk;
}

void MAPIUninitialize() {
    World& world = TheWorld();
    // A call without a matching MAPIInitialize is ignored, so the count does not go below 0.
    if (world.inits == 0 || --world.inits > 0) return;
    // Freeing a folder releases its messages, so what was in Outbox and Sent Items does not
    // outlast the last call; both are in memory alone.
    world.outbox->Release();
    world.sent->Release();
    world.outbox = world.sent = nullptr;
}

HResult MAPILogonEx(uint64_t, const char* profile, const char*, uint32_t flags, Session** out) {
    if (!out) return kEInvalidArg;
    *out = nullptr;
    if (TheWorld().inits == 0) return kEFail;
    Settings settings = Settings::Load();
    std::string name = profile ? profile : "";
    if (name.empty() && (flags & kUseDefault)) name = settings.DefaultProfile();
    // A name that is given must exist, but an empty one is let through: without kUseDefault, or
    // with no default set, the logon succeeds with no profile chosen.
    if (!name.empty() && !settings.HasProfile(name)) return kELogonFailed;
    // Kept for the whole process, so SubmitMessage uses the profile of the latest logon.
    TheWorld().profile = name;
    *out = new SessionImpl;
    return kOk;
}

HResult MAPIAdminProfiles(uint32_t, ProfAdmin** out) {
    if (!out) return kEInvalidArg;
    *out = new ProfAdminImpl;
    return kOk;
}

HResult MAPIAllocateBuffer(uint32_t size, void** out) {
    if (!out) return kEInvalidArg;
    *out = std::malloc(size ? size : 1);
    // malloc(0) may return null, which would look like a lack of memory here; that is why at least
    // one byte is asked for.
    return *out ? kOk : Code(0x8007000E);
}

uint32_t MAPIFreeBuffer(void* buffer) {
    // Takes buffers from MAPIAllocateBuffer; row sets and recipient lists are made with new and
    // have their own functions below. Null does nothing.
    std::free(buffer);
    return 0;
}

HResult MAPIOpenFormMgr(Session* session, FormMgr** out) {
    if (!out || !session) return kEInvalidArg;
    *out = new FormMgrImpl;
    return kOk;
}

// Uses delete, so the list has to come from new and not from MAPIAllocateBuffer.
void FreePadrlist(AdrList* list) { delete list; }
// For the sets that QueryRows hands out; the rows and their values go with the set.
void FreeProws(RowSet* rows) { delete rows; }

// The reason of the last failed submit, for the form to show (never the password).
const char* OVMapiLastError() { return TheWorld().lastError.c_str(); }

}  // extern "C"
