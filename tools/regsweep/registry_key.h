// A key of the registry file named by its full path, and the values read from it, as the clean-up
// walks them. The registry file holds HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE;
// a key under any other root (HKEY_USERS and the rest) opens nothing.
#pragma once
#include <string>
#include <vector>

namespace ov {
class Registry;
}

class CRegistryValue {
public:
    static constexpr int kString = 1;  // the registry file holds text values only

    std::string m_name;
    int m_type = kString;
    std::string m_data;
    size_t m_size = 0;  // bytes of data
};

class CRegistryKey {
public:
    // From a full path, "HKEY_LOCAL_MACHINE\SOFTWARE\ODBC\odbc.ini": the text up to the first
    // backslash names the root; an empty path is HKEY_LOCAL_MACHINE.
    CRegistryKey(ov::Registry& registry, const std::string& fullPath);
    // A subkey (or a path of subkeys) of an open or closed key.
    CRegistryKey(const CRegistryKey& parent, const std::string& name);

    // The key exists under a root the registry file holds.
    bool IsOpen() const { return m_open; }
    const std::string& FullPath() const { return m_fullPath; }
    const std::string& Root() const { return m_root; }
    const std::string& Path() const { return m_path; }

    // In order of increasing index; nothing for a key that is not open.
    std::vector<std::string> SubKeyNames() const;
    std::vector<CRegistryValue> Values() const;
    // The default value's text; empty when it has none.
    std::string DefaultValue() const;

    // Deletes the key's subkeys (each with its own), then the key, printing "Failed, error = N"
    // through out when a deletion fails; a subkey that cannot be deleted ends the deletion of the
    // keys above it. A key that is not open is left alone. False when something was not deleted.
    template <typename Output>
    bool DeleteRecursive(Output& out);

    bool DeleteValue(const std::string& name, int& errorNumber);

private:
    void Open();
    bool DeleteThis(int& errorNumber);

    ov::Registry& m_registry;
    std::string m_fullPath, m_root, m_path;
    bool m_open = false;
};

template <typename Output>
bool CRegistryKey::DeleteRecursive(Output& out) {
    if (!m_open) return true;
    for (std::vector<std::string> names = SubKeyNames(); !names.empty(); names = SubKeyNames()) {
        CRegistryKey first(*this, names.front());
        if (!first.m_open || !first.DeleteRecursive(out)) return false;
    }
    int errorNumber = 0;
    if (!DeleteThis(errorNumber)) {
        out("Failed, error = " + std::to_string(errorNumber) + "\n");
        return false;
    }
    return true;
}
