// The catalogue of upgrade kits and the choice among them. A kit moves components from version
// ranges to new versions; it applies only while the installed versions lie in its ranges, so one
// kit may first have to raise a component into another's range. SelectUpgKits finds the shortest
// sequence of kits that brings every start-up component into its range (of equal ones, the first
// in the kits' order); each state of the components' versions is searched once, and the search
// gives up after a bounded number of states. Compiled kit information uses the token form of the
// upgrade components.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "objmgr/upgrade/upg_component.h"

struct UpgComponentInfo {
    std::string m_recordVersion;
    std::string m_componentName;
    std::string m_kitName;
    std::string m_minVersion;  // lowest installed version the kit applies to; empty: no bound
    std::string m_maxVersion;
    std::string m_newVersion;  // after the kit; empty: unchanged
};

struct AllComponentInfo {
    static constexpr const char* kNotFound = "Not Found";
    std::string m_locateMethod;
    std::string m_locateInfo;
    std::string m_versionMethod;
    std::string m_versionInfo;
    std::string m_foundVersion = kNotFound;  // "Not Found" until looked up
    int m_lookupFailed = 0;                  // looked up, and the lookup failed
};

struct UpgKitInfo {
    std::string m_revision;
    std::string m_size;
    std::string m_rowId;
    std::map<std::string, UpgComponentInfo> m_components;  // by component name
};

class COVUpgKit {
public:
    COVUpgKit();
    ~COVUpgKit();
    COVUpgKit(const COVUpgKit&) = default;
    COVUpgKit& operator=(const COVUpgKit&) = default;

    // 1 when added, 0 when the name is listed already (the old entry stays).
    int AddComponentToAllList(const std::string& name, const std::string& locateMethod, const std::string& locateInfo,
                              const std::string& versionMethod, const std::string& versionInfo);
    // Adds the entry to its kit, making the kit when needed; 0 when the kit has that component.
    int AddComponentToKit(UpgComponentInfo info);
    // One token holding the kit's compiled entries; empty for a kit not in the catalogue.
    void Compile(const std::string& kitName, std::string& out) const;
    // Enters the kits of compiled information; the last kit read gets revision, size and row id.
    // Stops at the first entry it cannot read or add (0; then nothing of those is set), else 1.
    int UnCompile(const std::string& text, const std::string& revision, const std::string& size,
                  const std::string& rowId);
    // The six tokens of an entry's content; 0 when one of the first five is missing.
    int Read(UpgComponentInfo* info, const std::string& content) const;
    // Checks every component of the set and searches: 1 when a complete path was found or
    // nothing needs an upgrade, else 0 (also when the search reached its bound). Kits that can no
    // longer apply leave the catalogue.
    int SelectUpgKits(COVUpgComponent* components);
    // The states of the components' versions the last selection searched.
    size_t SearchedStates() const { return m_searchedStates; }
    static constexpr size_t kMaxSearchedStates = 2000;
    // Chooses the first shortest path; 0 when there is none.
    int FetchKitStart();
    // The next kit of the chosen path: 1 with its revision, size and row id; 0 at the end or for
    // a kit no longer in the catalogue.
    int FetchKitNext(std::string& kitName, std::string& revision, std::string& size, std::string& rowId);

    const std::map<std::string, UpgKitInfo>& Catalogue() const { return m_catalogue; }
    const std::map<std::string, AllComponentInfo>& AllComponents() const { return m_allComponents; }

private:
    AllComponentInfo* FindInAllList(const std::string& name);
    void GenerateComponent(const UpgComponentInfo* info, std::string& out) const;
    // What the search keeps of a component: its version and range, and whether start-up checks it.
    struct SearchComponent {
        std::string found;
        std::string minimum;
        std::string maximum;
        bool startup = false;
    };
    using SearchState = std::map<std::string, SearchComponent>;  // by component name
    struct SearchStep {
        size_t length;     // kits still to apply; kNoBest: no run completes from here
        std::string kit;   // the first of them
        std::string next;  // the state it leads to
    };
    void ClearUpgKitArray();
    static bool NeedsUpgrade(const SearchState& state);
    static std::string StateKey(const SearchState& state);
    size_t ShortestFrom(const SearchState& state, const std::string& key, std::map<std::string, SearchStep>& steps,
                        bool& cut);
    // The state after kit, in next; false when the kit does not apply to state.
    bool ApplyKit(const SearchState& state, const UpgKitInfo& kit, SearchState& next);
    int FindBestKitPath();

    std::map<std::string, UpgKitInfo> m_catalogue;
    std::vector<std::vector<std::string>> m_kitPaths;  // the last is the working path
    int m_bestPath = -1;
    size_t m_fetchPos = 0;
    size_t m_searchedStates = 0;
    std::map<std::string, AllComponentInfo> m_allComponents;
    std::string m_dbVersion;
    std::string m_cfgFile;
    std::string m_language;

    static constexpr size_t kNoBest = 64000;
};
