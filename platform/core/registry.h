// A file-backed key tree standing in for the platform registry: file types and extension keys
// under HKEY_CLASSES_ROOT, outside components' settings, the clean-up tool. Keys are paths of
// backslash-separated names under HKEY_CLASSES_ROOT, HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE,
// compared without regard to case; each key holds named string values and a default value
// (name "" or "@"). The tree is kept in one text file a person can read:
//     [HKEY_CLASSES_ROOT\.ovb]
//     @="Orvane.Bookmark"
//     "Name"="a \"quoted\" C:\\path"
// with \" and \\ (and \r, \n) escaped inside quotes. A key line ending in " read-only"
// ("[HKEY_LOCAL_MACHINE\SOFTWARE\Kept] read-only") marks a key its users may not change: it cannot
// be deleted (nor a key above it with it) and its values cannot be set or deleted. Every
// operation locks the registry's own recursive mutex; hold Mutex() to make several operations
// one step.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/lock.h"

namespace ov {

class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // $ORVANE_REGISTRY, else $XDG_CONFIG_HOME/orvane/registry.reg, else
    // ~/.config/orvane/registry.reg.
    static std::string DefaultPath();

    // Replaces the tree by the file's and binds the registry to path; a missing file is an empty
    // tree. False with error when the file exists but cannot be read: the tree is then empty and
    // Save refuses to overwrite the file. Lines that are not a key, a string value, a comment or
    // blank are ignored.
    [[nodiscard]] bool Load(const std::string& path, std::string& error);
    // Replaces the tree by the one text describes, bound to no file.
    void LoadText(std::string_view text);

    bool KeyExists(std::string_view keyPath) const;
    // Creates the key and any missing parents; false for a path that is not valid.
    [[nodiscard]] bool CreateKey(std::string_view keyPath);
    // Deletes the key with everything under it; false when it does not exist, is a root or is or
    // holds a read-only key, with the system's error number for that in errorNumber when given
    // (ENOENT, EINVAL, EACCES).
    bool DeleteKey(std::string_view keyPath, int* errorNumber = nullptr);
    // Names of the key's direct subkeys, sorted without regard to case.
    std::vector<std::string> SubKeys(std::string_view keyPath) const;
    // Names of the key's values, sorted without regard to case; the default value, when set, is "".
    std::vector<std::string> ValueNames(std::string_view keyPath) const;

    // False (out unchanged) when the key or the value does not exist.
    bool GetValue(std::string_view keyPath, std::string_view name, std::string& out) const;
    // Creates the key when needed; false for a path that is not valid or a read-only key.
    [[nodiscard]] bool SetValue(std::string_view keyPath, std::string_view name, std::string_view value);
    // False when the key or the value does not exist or the key is read-only, with the error
    // number as DeleteKey gives it.
    bool DeleteValue(std::string_view keyPath, std::string_view name, int* errorNumber = nullptr);

    bool IsReadOnly(std::string_view keyPath) const;
    // False when the key does not exist or is a root (roots are never read-only).
    [[nodiscard]] bool SetReadOnly(std::string_view keyPath, bool readOnly);

    // Writes the tree to its file through a temporary file and a rename, creating the folder.
    [[nodiscard]] bool Save(std::string& error) const;
    // The file text for the current tree.
    std::string Text() const;
    std::string Path() const;

    CriticalSection& Mutex() const { return m_lock; }

private:
    struct Node;

    // The key's node, created with its parents when create is set; null when the path is not valid
    // or (without create) the key does not exist. Call with m_lock held.
    Node* Find(std::string_view keyPath, bool create) const;
    static void Write(std::string& out, const std::string& path, const Node& node, bool isRoot);
    static bool HoldsReadOnly(const Node& node);

    mutable CriticalSection m_lock;
    std::unique_ptr<Node> m_top;  // its children are the three roots
    std::string m_path;
    std::string m_loadError;      // set when the bound file could not be read
};

// The process-wide registry, loaded from Registry::DefaultPath() on first use.
Registry& TheRegistry();
// Loads the process-wide registry again from Registry::DefaultPath() (after the environment changed).
[[nodiscard]] bool ReopenTheRegistry(std::string& error);

}  // namespace ov
