/*
 * Gives the clean-up one registry key at a time, as path text plus a flag for whether the key
 * existed when the object was made. Both constructors work out the paths and then look the key up.
 * Contents are not cached, so each read asks the registry again; with the flag off, reads come
 * back empty and a value deletion fails.
 */
#include "tools/regsweep/registry_key.h"

#include "platform/core/registry.h"

namespace {

// The roots the registry file holds; the others (HKEY_USERS, HKEY_PERFORMANCE_DATA,
// HKEY_CURRENT_CONFIG, HKEY_DYN_DATA) and any other text open nothing.
bool IsHeldRoot(const std::string& name) {
    // The comparison is exact, so a root written in small letters opens nothing.
    return name == "HKEY_CURRENT_USER" || name == "HKEY_LOCAL_MACHINE" || name == "HKEY_CLASSES_ROOT";
}

}  // namespace

CRegistryKey::CRegistryKey(ov::Registry& registry, const std::string& fullPath) : m_registry(registry) {
    const std::string path = fullPath.empty() ? std::string("HKEY_LOCAL_MACHINE") : fullPath;
    const size_t slash = path.find('\\');
    m_root = path.substr(0, slash);
    m_path = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    m_fullPath = path;
    Open();
}

CRegistryKey::CRegistryKey(const CRegistryKey& parent, const std::string& name)
    : m_registry(parent.m_registry), m_root(parent.m_root) {
    m_fullPath = parent.m_fullPath + "\\" + name;
    m_path = parent.m_path.empty() ? name : parent.m_path + "\\" + name;
    Open();
}

void CRegistryKey::Open() {
    m_open = IsHeldRoot(m_root) && m_registry.KeyExists(m_fullPath);
}

std::vector<std::string> CRegistryKey::SubKeyNames() const {
    return m_open ? m_registry.SubKeys(m_fullPath) : std::vector<std::string>();
}

std::vector<CRegistryValue> CRegistryKey::Values() const {
    std::vector<CRegistryValue> values;
    if (!m_open) return values;
    for (const std::string& name : m_registry.ValueNames(m_fullPath)) {
        CRegistryValue value;
        value.m_name = name;
        // A value that cannot be read is left out of the list.
        if (!m_registry.GetValue(m_fullPath, name, value.m_data)) continue;
        value.m_size = value.m_data.size();
        values.push_back(std::move(value));
    }
    return values;
}

std::string CRegistryKey::DefaultValue() const {
    std::string value;
    if (m_open) m_registry.GetValue(m_fullPath, "", value);
    return value;
}

bool CRegistryKey::DeleteThis(int& errorNumber) {
    if (!m_registry.DeleteKey(m_fullPath, &errorNumber)) return false;
    // Cleared only after a successful deletion, so a key that could not be deleted still counts as
    // open.
    m_open = false;
    return true;
}

bool CRegistryKey::DeleteValue(const std::string& name, int& errorNumber) {
    return m_open && m_registry.DeleteValue(m_fullPath, name, &errorNumber);
}
