/*
 * Keeps a tree of named keys in memory and converts it to and from quoted, line-based text.
 * SplitPath checks a whole path and puts its root in the fixed spelling; Find then walks the
 * nested maps from m_top, creating nodes when asked. LoadText parses text into fresh nodes, and
 * Write prints them in a form LoadText reads back. Changes stay in memory until Save. Public
 * methods call one another with m_lock held, so the lock has to be recursive.
 */
#include "platform/core/registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/core/file.h"
#include "platform/core/text.h"

namespace ov {

namespace {

// Lets the maps be searched with a string_view.
struct NameLess {
    using is_transparent = void;
    // Names that differ only in case are one map key, and the spelling stored first stays when the
    // value is set again.
    bool operator()(std::string_view a, std::string_view b) const { return CompareNoCase(a, b) < 0; }
};

}  // namespace

// One key of the tree. A node owns its subkeys, so erasing it from its parent's map frees
// everything below it, and a Node pointer from Find is good only until that or the next load.
struct Registry::Node {
    std::map<std::string, std::string, NameLess> values;  // "" is the default value
    std::map<std::string, std::unique_ptr<Node>, NameLess> children;
    // Covers this key's own values and its deletion. Subkeys don't inherit it, and new ones can
    // still be created below.
    bool readOnly = false;
};

namespace {

const char* const kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
constexpr std::string_view kReadOnlyMark = "read-only";

// The platform's own limits; they also keep a hostile file from nesting keys without end.
constexpr size_t kMaxNameLength = 255;
// Counts the root too. Write, HoldsReadOnly and the destruction of nested nodes recurse once per
// level, so this bounds their stack use.
constexpr size_t kMaxDepth = 512;

// The names of a key path, the root spelled as above; nullopt when the path is not valid.
std::optional<std::vector<std::string_view>> SplitPath(std::string_view path) {
    // One trailing backslash is forgiven; a second one leaves an empty name, which is refused
    // below.
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    // The views point into the caller's path, or for the root into kRoots, so they must not
    // outlive the path's characters.
    std::vector<std::string_view> names;
    size_t start = 0;
    for (;;) {
        size_t sep = path.find('\\', start);
        std::string_view name = path.substr(start, sep == std::string_view::npos ? sep : sep - start);
        // A line break in a name would split its key line in the saved text. An empty path also
        // fails here, so names[0] exists when the roots are compared.
        if (name.empty() || name.size() > kMaxNameLength || name.find_first_of("\r\n") != std::string_view::npos)
            return std::nullopt;
        names.push_back(name);
        if (names.size() > kMaxDepth) return std::nullopt;
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    for (const char* root : kRoots) {
        if (EqualsNoCase(names[0], root)) {
            names[0] = root;
            return names;
        }
    }
    return std::nullopt;
}

std::string_view ValueKey(std::string_view name) { return name == "@" ? std::string_view() : name; }

bool Fail(int* errorNumber, int number) {
    if (errorNumber) *errorNumber = number;
    return false;
}

// Line breaks must be escaped because LoadText cuts the text at '\n' before it looks at quotes.
// For example, a\b becomes "a\\b", quotes included.
std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    out += '"';
    return out;
}

// Reads a quoted string at the start of s; on success s is left after its closing quote.
std::optional<std::string> ReadQuoted(std::string_view& s) {
    if (s.empty() || s[0] != '"') return std::nullopt;
    std::string out;
    for (size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (c == '\\' && i + 1 < s.size()) {
            char e = s[++i];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case 'r': out += '\r'; break;
                case 'n': out += '\n'; break;
                default:  // a person's stray backslash: keep what was written
                    out += '\\';
                    out += e;
            }
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// A value line: @="v" or "name"="v". nullopt for anything else (other value types included).
std::optional<std::pair<std::string, std::string>> ParseValueLine(std::string_view line) {
    // Stays empty for '@'. The line itself must not be empty, since line[0] is read next; LoadText
    // skips blank lines first.
    std::string name;
    if (line[0] == '@') {
        line.remove_prefix(1);
    } else {
        std::optional<std::string> n = ReadQuoted(line);
        if (!n) return std::nullopt;
        name = std::move(*n);
    }
    line = TrimLeft(line);
    if (line.empty() || line[0] != '=') return std::nullopt;
    line = TrimLeft(line.substr(1));
    std::optional<std::string> value = ReadQuoted(line);
    // Text after the closing quote, even a ';' comment, makes the whole line invalid.
    if (!value || !Trim(line).empty()) return std::nullopt;
    return std::make_pair(std::move(name), std::move(*value));
}

}  // namespace

Registry::Registry() : m_top(std::make_unique<Node>()) {
    for (const char* root : kRoots) m_top->children.emplace(root, std::make_unique<Node>());
}

// Defined here because destroying m_top needs the complete Node, which the header only declares.
Registry::~Registry() = default;

std::string Registry::DefaultPath() {
    // An empty variable counts as unset. Without a config folder the path is empty: Load then
    // finds no file and Save refuses.
    if (const char* env = std::getenv("ORVANE_REGISTRY"); env && *env) return env;
    std::string folder = UserConfigFolder();
    return folder.empty() ? std::string() : JoinPath(folder, "registry.reg");
}

bool Registry::Load(const std::string& path, std::string& error) {
    Lock lock(m_lock);
    std::optional<std::string> bytes;
    struct stat st{};
    // Only ENOENT means a missing file. Other stat failures go on to the read, so that it can
    // report the error instead of the file passing as empty.
    if (stat(path.c_str(), &st) != 0 && errno == ENOENT)
        bytes.emplace();
    else
        bytes = ReadFileBytes(path, error);
    // LoadText clears m_path and m_loadError, so both are set after it. A failed read still binds
    // the path.
    LoadText(bytes ? std::string_view(*bytes) : std::string_view());
    m_path = path;
    if (!bytes) m_loadError = error;
    return bytes.has_value();
}

void Registry::LoadText(std::string_view text) {
    Lock lock(m_lock);
    m_top = std::make_unique<Node>();
    for (const char* root : kRoots) m_top->children.emplace(root, std::make_unique<Node>());
    m_path.clear();
    m_loadError.clear();

    Node* current = nullptr;  // values before a valid key line go nowhere
    for (std::string_view raw : Split(text, '\n')) {
        std::string_view line = Trim(raw);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // "[path]" or "[path] read-only"; anything else after the last "]" is no key line.
            current = nullptr;
            // The last bracket closes the path, so a name may itself contain one:
            // [HKEY_CURRENT_USER\a]b] gives the key a]b.
            const size_t close = line.rfind(']');
            if (close == std::string_view::npos || close == 0) continue;
            const std::string_view mark = Trim(line.substr(close + 1));
            const bool readOnly = EqualsNoCase(mark, kReadOnlyMark);
            if (!mark.empty() && !readOnly) continue;
            const std::string_view path = line.substr(1, close - 1);
            // Creates the key even if no values follow. A repeated key line returns to the same
            // node; an invalid path gives null, so the values after it are dropped.
            current = Find(path, true);
            if (current && readOnly && SplitPath(path)->size() > 1) current->readOnly = true;  // roots never are
            continue;
        }
        // Values go straight into the node, since SetValue would refuse them for a key just marked
        // read-only. When a name is repeated, the last value wins.
        if (!current) continue;
        // "@" names the default value here as it does for the callers, quoted or not.
        if (auto value = ParseValueLine(line))
            current->values.insert_or_assign(std::string(ValueKey(value->first)), std::move(value->second));
    }
}

// Checks the whole path before touching the tree, so an invalid one never leaves some of its
// parents behind. It ignores readOnly; the callers that change values or delete keys test it.
Registry::Node* Registry::Find(std::string_view keyPath, bool create) const {
    std::optional<std::vector<std::string_view>> names = SplitPath(keyPath);
    if (!names) return nullptr;
    Node* node = m_top.get();
    for (std::string_view name : *names) {
        auto it = node->children.find(name);
        if (it == node->children.end()) {
            if (!create) return nullptr;
            it = node->children.emplace(std::string(name), std::make_unique<Node>()).first;
        }
        node = it->second.get();
    }
    return node;
}

bool Registry::KeyExists(std::string_view keyPath) const {
    Lock lock(m_lock);
    return Find(keyPath, false) != nullptr;
}

bool Registry::CreateKey(std::string_view keyPath) {
    Lock lock(m_lock);
    return Find(keyPath, true) != nullptr;
}

bool Registry::HoldsReadOnly(const Node& node) {
    if (node.readOnly) return true;
    for (const auto& [name, child] : node.children)
        if (HoldsReadOnly(*child)) return true;
    return false;
}

// Errors are decided in order: a bad path or a root gives EINVAL, a missing key or parent ENOENT,
// a read-only key in the subtree EACCES.
bool Registry::DeleteKey(std::string_view keyPath, int* errorNumber) {
    Lock lock(m_lock);
    std::optional<std::vector<std::string_view>> names = SplitPath(keyPath);
    if (!names || names->size() < 2) return Fail(errorNumber, EINVAL);
    std::string_view last = names->back();
    names->pop_back();
    Node* parent = m_top.get();
    for (std::string_view name : *names) {
        auto it = parent->children.find(name);
        if (it == parent->children.end()) return Fail(errorNumber, ENOENT);
        parent = it->second.get();
    }
    auto it = parent->children.find(last);
    if (it == parent->children.end()) return Fail(errorNumber, ENOENT);
    // The whole subtree is checked before anything is erased, so a refusal leaves it intact.
    if (HoldsReadOnly(*it->second)) return Fail(errorNumber, EACCES);
    parent->children.erase(it);
    return true;
}

std::vector<std::string> Registry::SubKeys(std::string_view keyPath) const {
    Lock lock(m_lock);
    std::vector<std::string> out;
    if (const Node* node = Find(keyPath, false))
        for (const auto& [name, child] : node->children) out.push_back(name);
    return out;
}

std::vector<std::string> Registry::ValueNames(std::string_view keyPath) const {
    Lock lock(m_lock);
    std::vector<std::string> out;
    if (const Node* node = Find(keyPath, false))
        for (const auto& [name, value] : node->values) out.push_back(name);
    return out;
}

bool Registry::GetValue(std::string_view keyPath, std::string_view name, std::string& out) const {
    Lock lock(m_lock);
    const Node* node = Find(keyPath, false);
    if (!node) return false;
    auto it = node->values.find(ValueKey(name));
    if (it == node->values.end()) return false;
    out = it->second;
    return true;
}

bool Registry::SetValue(std::string_view keyPath, std::string_view name, std::string_view value) {
    Lock lock(m_lock);
    Node* node = Find(keyPath, true);
    // A key that Find has just created is never read-only, so a refusal here leaves no new key
    // behind.
    if (!node || node->readOnly) return false;
    std::string_view key = ValueKey(name);
    auto it = node->values.find(key);
    if (it == node->values.end())
        node->values.emplace(std::string(key), std::string(value));
    else
        it->second = value;
    return true;
}

bool Registry::DeleteValue(std::string_view keyPath, std::string_view name, int* errorNumber) {
    Lock lock(m_lock);
    Node* node = Find(keyPath, false);
    // Find returns null for both cases, so the path is split again to tell an invalid one from a
    // missing key.
    if (!node) return Fail(errorNumber, SplitPath(keyPath) ? ENOENT : EINVAL);
    auto it = node->values.find(ValueKey(name));
    if (it == node->values.end()) return Fail(errorNumber, ENOENT);
    // Tested after the lookup: a missing value in a read-only key reports ENOENT, not EACCES.
    if (node->readOnly) return Fail(errorNumber, EACCES);
    node->values.erase(it);
    return true;
}

bool Registry::IsReadOnly(std::string_view keyPath) const {
    Lock lock(m_lock);
    const Node* node = Find(keyPath, false);
    return node && node->readOnly;
}

bool Registry::SetReadOnly(std::string_view keyPath, bool readOnly) {
    Lock lock(m_lock);
    std::optional<std::vector<std::string_view>> names = SplitPath(keyPath);
    Node* node = names && names->size() > 1 ? Find(keyPath, false) : nullptr;
    if (!node) return false;
    node->readOnly = readOnly;
    return true;
}

// Prints a key before its subkeys, depth first, each under its full path. Subkeys without values
// still get a header, or they would vanish on the next load.
void Registry::Write(std::string& out, const std::string& path, const Node& node, bool isRoot) {
    // A root is always there, so it needs a section only for values of its own.
    if (!isRoot || !node.values.empty()) {
        if (!out.empty()) out += '\n';
        out += "[" + path + "]" + (node.readOnly ? " " + std::string(kReadOnlyMark) : std::string()) + "\n";
        for (const auto& [name, value] : node.values)
            out += (name.empty() ? std::string("@") : Quote(name)) + "=" + Quote(value) + "\n";
    }
    for (const auto& [name, child] : node.children) Write(out, path + "\\" + name, *child, false);
}

std::string Registry::Text() const {
    Lock lock(m_lock);
    std::string out;
    for (const auto& [name, root] : m_top->children) Write(out, name, *root, true);
    return out;
}

std::string Registry::Path() const {
    Lock lock(m_lock);
    return m_path;
}

bool Registry::Save(std::string& error) const {
    Lock lock(m_lock);
    if (m_path.empty()) {
        error = "the registry has no file";
        return false;
    }
    if (!m_loadError.empty()) {
        // Writing now would replace a file whose keys were never read.
        error = "not saving the registry: " + m_loadError;
        return false;
    }
    return MakeFolders(DirName(m_path), error) && WriteFileBytes(m_path, Text(), error);
}

Registry& TheRegistry() {
    // call_once makes other threads wait until the first load is done. A failed load is not
    // reported here, but the registry keeps its error for Save.
    static Registry registry;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        std::string error;
        (void)registry.Load(Registry::DefaultPath(), error);
    });
    return registry;
}

bool ReopenTheRegistry(std::string& error) {
    // The same object is loaded again, so references to it stay good while unsaved changes are
    // lost.
    Registry& registry = TheRegistry();
    return registry.Load(Registry::DefaultPath(), error);
}

}  // namespace ov
