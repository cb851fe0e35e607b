// Upgrade components: the pieces of an installation with the version range the enterprise
// requires of each and how to find and read the installed version, kept in a compact text form
// of length-prefixed tokens ("3*abc"; a null or empty value is "0*"; no escaping, the length
// delimits). COVUpgComponent holds a set of them by name, checks their installed versions and
// builds the upgrade message the user sees.
#pragma once
#include <map>
#include <string>

// Appends the token of value; null appends "0*".
void AddString(std::string& text, const char* value);
inline void AddString(std::string& text, const std::string& value) { AddString(text, value.c_str()); }
// Reads the token at start into out: -1 (out empty) when no "*" follows, else the position after
// the token. A stated length beyond the text is cut at its end, so the position never passes it.
int ReadString(const std::string& text, int start, std::string& out);
// Reads the tokens of content into fields in order (a missing one left empty); 0 when one of the
// first required is missing, else 1.
int ReadTokens(const std::string& content, std::string* const* fields, size_t count, size_t required);
// Sets text to value; null or empty makes it empty.
void SetString(std::string& text, const char* value);
// Replaces every token from left to right, resuming after each replacement (so a replacement
// holding the token is inserted once); 1 when anything was replaced.
int ReplaceToken(std::string* text, const std::string& token, const char* replacement);

struct VerComponentInfo {
    std::string m_recordVersion;
    std::string m_name;
    std::string m_foundVersion;   // set by the last check, not compiled
    std::string m_minVersion;     // empty: no lower bound
    std::string m_maxVersion;     // empty: no upper bound
    std::string m_locateMethod;
    std::string m_locateInfo;
    std::string m_versionMethod;
    std::string m_versionInfo;
    std::string m_startupFlag;    // "Y": checked at start-up
    int m_upgradeRequired = 0;    // the last check found it below its range
    int m_newerVersion = 0;       // the found version is lower than the maximum
};

using VerComponentMap = std::map<std::string, VerComponentInfo>;  // byte order of names

class COVUpgComponent {
public:
    COVUpgComponent();
    ~COVUpgComponent();
    // The copy iterates afresh (GetFirstComponent).
    COVUpgComponent(const COVUpgComponent& other);
    COVUpgComponent& operator=(const COVUpgComponent& other);

    // Adds the record under its name; a present one stays, but takes the start-up flag "Y" when
    // the flags differ. 1.
    int AddComponent(VerComponentInfo info);
    // Checks the start-up components ("Y" exactly), or all of them with useStored 1 (then with
    // the texts stored by the last check that was given them); upgradeRequired is 1 when one of
    // them is below its range. A check never clears a component's flags.
    void CheckVersions(int& upgradeRequired, const char* language, const char* dbVersion, const char* cfgFile,
                       int useStored);
    void ClearMap();
    // The compiled record of info together with the set's (the set is emptied).
    void CompileComponent(VerComponentInfo info, std::string& out);
    // Adds every record of text up to the first it cannot read; with a target, that holds the last
    // record read and the set is emptied.
    void UnCompileComponent(const std::string& text, VerComponentInfo* target);
    void GenerateComponent(const VerComponentInfo* info, std::string& out) const;
    // The nine tokens of a record's content; 0 when one of the first eight is missing.
    int Read(VerComponentInfo* info, const std::string& content) const;
    VerComponentInfo* ForceReqAtStartup(const std::string& name);
    // Database components are no longer checked at start-up.
    void MakeDbNotRequired();
    // Checks every component with the stored texts.
    VerComponentMap* GetVerComponentList();
    void GetFirstComponent(VerComponentInfo** info);
    // 1, or -1 (null) at the end.
    int GetNextComponent(VerComponentInfo** info);
    // "name = version" of the start-up components, CR LF between, into size characters (NUL
    // filled, unterminated when exactly full); the length, or size + 1 when an entry did not fit.
    int GetComponentVersions(char* buffer, int size);
    // One line of lineTemplate (%1 name, %2 found, %3 minimum, %4 maximum) per component that
    // requires an upgrade; the text lives until the next call.
    const char* GetUpgradeMessage(const char* lineTemplate, const char* openText);

    const std::string& GetDbVersion() const { return m_dbVersion; }
    const std::string& GetCfgFile() const { return m_cfgFile; }
    const std::string& GetLanguage() const { return m_language; }

private:
    std::string m_dbVersion;
    std::string m_cfgFile;
    std::string m_language;
    VerComponentMap m_components;
    VerComponentMap::iterator m_pos;
    std::string m_upgradeMessage;
};
