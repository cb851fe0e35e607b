/*
 * Keeps a set of components by name, looks up their installed versions, compares these with the
 * required ranges and reports what falls below. GenerateComponent packs a record's fields as
 * tokens into one content string and wraps that as a single token; UnCompileComponent and Read
 * undo the two layers. CheckVersions writes its findings into the stored records, and
 * GetComponentVersions and GetUpgradeMessage only read them, so a check has to come first.
 * GetFirstComponent and GetNextComponent share one position in the set.
 */
#include "objmgr/upgrade/upg_component.h"

#include <climits>
#include <cstring>

#include "objmgr/upgrade/version_lookup.h"

void AddString(std::string& text, const char* value) {
    const size_t size = value ? std::strlen(value) : 0;
    text += std::to_string(size);
    text += '*';
    if (size) text.append(value, size);
}

// With "3*abc2*de", start 0 gives "abc" and 5, start 5 gives "de" and 9, and start 9 finds no star
// and gives -1, which ends the callers' loops. A position returned lies beyond start, so those
// loops advance.
int ReadString(const std::string& text, int start, std::string& out) {
    out.clear();
    if (start < 0 || static_cast<size_t>(start) > text.size()) return -1;
    const size_t star = text.find('*', static_cast<size_t>(start));
    if (star == std::string::npos) return -1;
    // The stated length, cut to the bytes left so that no sum overflows.
    const size_t left = text.size() - star - 1;
    size_t length = 0;
    // Digits count up to the first other character; with none the length is 0. In "12*abc" the
    // value 12 exceeds the 3 bytes left and is cut to 3. Stopping there also keeps a long run of
    // digits from overflowing.
    for (size_t i = static_cast<size_t>(start); i < star && text[i] >= '0' && text[i] <= '9'; ++i) {
        length = length * 10 + static_cast<size_t>(text[i] - '0');
        if (length > left) {
            length = left;
            break;
        }
    }
    out.assign(text, star + 1, length);
    return static_cast<int>(star + 1 + length);
}

int ReadTokens(const std::string& content, std::string* const* fields, size_t count, size_t required) {
    int pos = 0;
    for (size_t i = 0; i < count; ++i) {
        if (pos >= 0) pos = ReadString(content, pos, *fields[i]);
        else fields[i]->clear();
        // On this return the fields after the missing one are left untouched; past the required
        // ones a missing token only empties its field.
        if (pos < 0 && i < required) return 0;
    }
    return 1;
}

void SetString(std::string& text, const char* value) {
    if (value) text = value;
    else text.clear();
}

int ReplaceToken(std::string* text, const std::string& token, const char* replacement) {
    if (!text || token.empty()) return 0;
    const std::string with = replacement ? replacement : "";
    int replaced = 0;
    for (size_t at = text->find(token); at != std::string::npos; at = text->find(token, at)) {
        text->replace(at, token.size(), with);
        // Stepping over the inserted text lets the loop end even when the replacement holds the
        // token: "%1-%1" with "a%1" for "%1" becomes "a%1-a%1".
        at += with.size();
        replaced = 1;
    }
    return replaced;
}

COVUpgComponent::COVUpgComponent() : m_pos(m_components.end()) {}

COVUpgComponent::~COVUpgComponent() = default;

// m_pos must point into this object's own map, not the other's, and its initialiser relies on
// m_components being declared before it.
COVUpgComponent::COVUpgComponent(const COVUpgComponent& other)
    : m_dbVersion(other.m_dbVersion),
      m_cfgFile(other.m_cfgFile),
      m_language(other.m_language),
      m_components(other.m_components),
      m_pos(m_components.end()),
      m_upgradeMessage(other.m_upgradeMessage) {}

COVUpgComponent& COVUpgComponent::operator=(const COVUpgComponent& other) {
    if (this != &other) {
        m_dbVersion = other.m_dbVersion;
        m_cfgFile = other.m_cfgFile;
        m_language = other.m_language;
        m_components = other.m_components;
        m_pos = m_components.end();
        m_upgradeMessage = other.m_upgradeMessage;
    }
    return *this;
}

int COVUpgComponent::AddComponent(VerComponentInfo info) {
    auto [it, added] = m_components.try_emplace(info.m_name, info);
    // A present record keeps its range and methods; "N" meeting "Y", in either order, ends as "Y".
    if (!added && it->second.m_startupFlag != info.m_startupFlag) it->second.m_startupFlag = "Y";
    return 1;
}

void COVUpgComponent::CheckVersions(int& upgradeRequired, const char* language, const char* dbVersion,
                                    const char* cfgFile, int useStored) {
    upgradeRequired = 0;
    if (!useStored) {
        // A null version or file keeps the text of an earlier call, while a null language falls
        // back to "ENU".
        if (dbVersion) m_dbVersion = dbVersion;
        if (cfgFile) m_cfgFile = cfgFile;
        m_language = language ? language : "ENU";
    }
    for (auto& [name, c] : m_components) {
        // Only the value 1 widens the check to the whole set; another non-zero value uses the
        // stored texts but still skips components not marked "Y".
        if (useStored != 1 && c.m_startupFlag != "Y") continue;
        int outcome = 0;
        CheckVersionByMethod(c.m_locateMethod.c_str(), c.m_locateInfo.c_str(), c.m_versionMethod.c_str(),
                             c.m_versionInfo.c_str(), c.m_minVersion.c_str(), c.m_maxVersion.c_str(),
                             c.m_foundVersion, outcome, m_language.c_str(), m_dbVersion.c_str(), m_cfgFile.c_str());
        int newer = 0;
        CompareVersions(c.m_foundVersion.c_str(), c.m_maxVersion.c_str(), &newer);
        if (newer == 1) c.m_newerVersion = 1;
        if (outcome < 0) {
            c.m_upgradeRequired = 1;
            upgradeRequired = 1;
        }
    }
}

void COVUpgComponent::ClearMap() {
    m_components.clear();
    m_pos = m_components.end();
}

// When the name is already in the set, the stored record is the one written, with at most its
// start-up flag changed by the one passed in.
void COVUpgComponent::CompileComponent(VerComponentInfo info, std::string& out) {
    out.clear();
    if (AddComponent(std::move(info)) != 1) return;
    for (const auto& [name, c] : m_components) GenerateComponent(&c, out);
    ClearMap();
}

void COVUpgComponent::UnCompileComponent(const std::string& text, VerComponentInfo* target) {
    std::string token;
    for (int pos = ReadString(text, 0, token); pos >= 0; pos = ReadString(text, pos, token)) {
        VerComponentInfo fresh;
        // A given target is reused for each record, which is why it ends up with the last one;
        // Read does not touch its found version or its two check results.
        VerComponentInfo* info = target ? target : &fresh;
        if (!Read(info, token)) break;
        AddComponent(*info);
    }
    if (target) ClearMap();
}

void COVUpgComponent::GenerateComponent(const VerComponentInfo* info, std::string& out) const {
    if (!info) return;
    std::string content;
    // This leading token is what Read puts into m_recordVersion; the record's own value is not
    // written.
    AddString(content, "1");
    for (const std::string* field : {&info->m_name, &info->m_minVersion, &info->m_maxVersion, &info->m_locateMethod,
                                     &info->m_locateInfo, &info->m_versionMethod, &info->m_versionInfo,
                                     &info->m_startupFlag})
        AddString(content, *field);
    AddString(out, content);
}

int COVUpgComponent::Read(VerComponentInfo* info, const std::string& content) const {
    if (!info) return 0;
    std::string* const fields[] = {&info->m_recordVersion, &info->m_name,         &info->m_minVersion,
                                   &info->m_maxVersion,    &info->m_locateMethod, &info->m_locateInfo,
                                   &info->m_versionMethod, &info->m_versionInfo,  &info->m_startupFlag};
    // Only the last token, the start-up flag, may be missing; it is then empty, and start-up
    // checks pass the component over.
    return ReadTokens(content, fields, std::size(fields), std::size(fields) - 1);
}

VerComponentInfo* COVUpgComponent::ForceReqAtStartup(const std::string& name) {
    auto it = m_components.find(name);
    if (it == m_components.end()) return nullptr;
    it->second.m_startupFlag = "Y";
    return &it->second;
}

void COVUpgComponent::MakeDbNotRequired() {
    for (auto& [name, c] : m_components)
        if (c.m_startupFlag == "Y" && c.m_versionMethod == "Database") c.m_startupFlag = "N";
}

VerComponentMap* COVUpgComponent::GetVerComponentList() {
    int upgradeRequired = 0;
    CheckVersions(upgradeRequired, nullptr, nullptr, nullptr, 1);
    return &m_components;
}

void COVUpgComponent::GetFirstComponent(VerComponentInfo** info) {
    m_pos = m_components.begin();
    GetNextComponent(info);
}

int COVUpgComponent::GetNextComponent(VerComponentInfo** info) {
    // The position also stands at the end before the first GetFirstComponent, so a walk begun here
    // gives -1 at once.
    if (m_pos == m_components.end()) {
        if (info) *info = nullptr;
        return -1;
    }
    if (info) *info = &m_pos->second;
    ++m_pos;
    return 1;
}

int COVUpgComponent::GetComponentVersions(char* buffer, int size) {
    if (size < 0) return -1;
    const size_t limit = static_cast<size_t>(size);
    std::string text;
    bool cut = false;
    for (const auto& [name, c] : m_components) {
        if (c.m_startupFlag != "Y") continue;
        std::string entry = text.empty() ? "" : "\r\n";
        entry += name + " = " + (c.m_foundVersion.empty() ? "0.0" : c.m_foundVersion);
        // An entry goes in whole or not at all. With size 10, "A = 1.0" takes 7 bytes and a like
        // second entry needs 2 + 7 more, so the buffer holds the first alone and the result is 11.
        if (text.size() + entry.size() > limit) {
            cut = true;
            break;
        }
        text += entry;
    }
    if (buffer && size > 0) std::strncpy(buffer, text.c_str(), limit);
    return cut ? size + 1 : static_cast<int>(text.size());
}

const char* COVUpgComponent::GetUpgradeMessage(const char* lineTemplate, const char* openText) {
    const std::string line = lineTemplate && *lineTemplate ? lineTemplate : "%1 %2 %3 %4";
    const std::string open = openText && *openText ? openText : "Any Version";
    m_upgradeMessage.clear();
    for (const auto& [name, c] : m_components) {
        if (!c.m_upgradeRequired) continue;
        std::string text = line;
        ReplaceToken(&text, "%1", name.c_str());
        ReplaceToken(&text, "%2", c.m_foundVersion.empty() ? "0.0" : c.m_foundVersion.c_str());
        ReplaceToken(&text, "%3", c.m_minVersion.empty() ? open.c_str() : c.m_minVersion.c_str());
        ReplaceToken(&text, "%4", c.m_maxVersion.empty() ? open.c_str() : c.m_maxVersion.c_str());
        m_upgradeMessage += text + "\n";
    }
    return m_upgradeMessage.c_str();
}
