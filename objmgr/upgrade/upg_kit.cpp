/*
 * Holds a catalogue of upgrade kits and finds the shortest sequence of them that lifts the
 * start-up components out of the "below range" state. UnCompile or AddComponentToKit fills the
 * catalogue, and AddComponentToAllList tells how to look up components outside the checked set.
 * SelectUpgKits takes the checked versions as the first state, drops kits that are out of date and
 * searches from state to state, with ApplyKit making each step. The resulting path is kept in
 * m_kitPaths; FetchKitStart picks it and FetchKitNext then hands out one kit per call.
 */
#include "objmgr/upgrade/upg_kit.h"

#include <algorithm>

#include "objmgr/upgrade/version_lookup.h"

namespace {

// The callers here read -1 as below the range, 0 as inside it and 1 as above it.
int InRange(const std::string& minimum, const std::string& maximum, const std::string& version) {
    int outcome = 0;
    CheckVersionInRange(minimum.c_str(), maximum.c_str(), version.c_str(), outcome);
    return outcome;
}

// True when first is lower than second.
bool Lower(const std::string& first, const std::string& second) {
    int outcome = 0;
    CompareVersions(first.c_str(), second.c_str(), &outcome);
    return outcome == 1;
}

}  // namespace

COVUpgKit::COVUpgKit() = default;

COVUpgKit::~COVUpgKit() = default;

int COVUpgKit::AddComponentToAllList(const std::string& name, const std::string& locateMethod,
                                     const std::string& locateInfo, const std::string& versionMethod,
                                     const std::string& versionInfo) {
    AllComponentInfo info;
    info.m_locateMethod = locateMethod;
    info.m_locateInfo = locateInfo;
    info.m_versionMethod = versionMethod;
    info.m_versionInfo = versionInfo;
    // The first description of a name stays; a second one is ignored and gives 0.
    return m_allComponents.try_emplace(name, std::move(info)).second ? 1 : 0;
}

AllComponentInfo* COVUpgKit::FindInAllList(const std::string& name) {
    auto it = m_allComponents.find(name);
    return it == m_allComponents.end() ? nullptr : &it->second;
}

int COVUpgKit::AddComponentToKit(UpgComponentInfo info) {
    UpgKitInfo& kit = m_catalogue[info.m_kitName];
    // Copied beforehand so that the key does not depend on a record that is being moved from.
    const std::string name = info.m_componentName;
    return kit.m_components.try_emplace(name, std::move(info)).second ? 1 : 0;
}

void COVUpgKit::GenerateComponent(const UpgComponentInfo* info, std::string& out) const {
    if (!info) return;
    std::string content;
    AddString(content, "1");
    for (const std::string* field : {&info->m_componentName, &info->m_kitName, &info->m_minVersion,
                                     &info->m_maxVersion, &info->m_newVersion})
        AddString(content, *field);
    AddString(out, content);
}

// Nests three layers: field tokens in an entry, entry tokens in one string, and that string as a
// single outer token. Revision, size and row id are not part of the text, so UnCompile takes them
// as arguments. An unknown kit gives an empty text.
void COVUpgKit::Compile(const std::string& kitName, std::string& out) const {
    out.clear();
    auto it = m_catalogue.find(kitName);
    if (it == m_catalogue.end()) return;
    std::string entries;
    for (const auto& [name, entry] : it->second.m_components) GenerateComponent(&entry, entries);
    AddString(out, entries);
}

int COVUpgKit::Read(UpgComponentInfo* info, const std::string& content) const {
    if (!info) return 0;
    std::string* const fields[] = {&info->m_recordVersion, &info->m_componentName, &info->m_kitName,
                                   &info->m_minVersion,    &info->m_maxVersion,    &info->m_newVersion};
    return ReadTokens(content, fields, std::size(fields), std::size(fields) - 1);
}

// Undoes the layers of Compile: the outer loop takes a kit's token, the inner one its entries. An
// unreadable entry, or a component the kit already has, ends it with 0; entries added before that
// stay in the catalogue, and the revision, size and row id are then not set. An empty text adds
// nothing and gives 1.
int COVUpgKit::UnCompile(const std::string& text, const std::string& revision, const std::string& size,
                         const std::string& rowId) {
    std::string outer, content;
    std::string lastKit;
    for (int pos = ReadString(text, 0, outer); pos >= 0; pos = ReadString(text, pos, outer)) {
        for (int inner = ReadString(outer, 0, content); inner >= 0; inner = ReadString(outer, inner, content)) {
            UpgComponentInfo entry;
            if (!Read(&entry, content)) return 0;
            // Taken before the entry is moved away; the revision, size and row id go to the kit of
            // the last entry read.
            lastKit = entry.m_kitName;
            if (!AddComponentToKit(std::move(entry))) return 0;
        }
    }
    if (!lastKit.empty()) {
        UpgKitInfo& kit = m_catalogue[lastKit];
        kit.m_revision = revision;
        kit.m_size = size;
        kit.m_rowId = rowId;
    }
    return 1;
}

// Forgets the search result only, the catalogue stays. With m_bestPath at -1, FetchKitNext gives 0
// until a path is picked again.
void COVUpgKit::ClearUpgKitArray() {
    m_kitPaths.clear();
    m_bestPath = -1;
    m_fetchPos = 0;
}

int COVUpgKit::SelectUpgKits(COVUpgComponent* components) {
    ClearUpgKitArray();
    m_searchedStates = 0;
    if (!components) return 0;
    // Kept for the lookups ApplyKit makes itself, so that they use the same texts as the check of
    // the components.
    m_dbVersion = components->GetDbVersion();
    m_cfgFile = components->GetCfgFile();
    m_language = components->GetLanguage();
    const VerComponentMap* checked = components->GetVerComponentList();
    // Kits that would lower a component, or that end below its installed version, can no longer apply.
    for (auto kit = m_catalogue.begin(); kit != m_catalogue.end();) {
        const bool drop = std::any_of(kit->second.m_components.begin(), kit->second.m_components.end(),
                                      [checked](const auto& item) {
                                          const UpgComponentInfo& e = item.second;
                                          auto c = checked->find(e.m_componentName);
                                          // A component that is not in the set, or whose version
                                          // was not found, gives no ground to drop a kit.
                                          if (c == checked->end() || c->second.m_foundVersion.empty()) return false;
                                          const std::string& found = c->second.m_foundVersion;
                                          // With 2.0 installed, a kit that accepts at most 1.5 is
                                          // dropped, and so is one that installs 1.8. An empty
                                          // maximum or new version is not compared.
                                          return (!e.m_maxVersion.empty() && Lower(e.m_maxVersion, found)) ||
                                                 (!e.m_newVersion.empty() && Lower(e.m_newVersion, found));
                                      });
        // erase returns the next kit, so the loop header has no step of its own. The kit leaves
        // the catalogue itself, and a later selection no longer sees it unless it is added again.
        kit = drop ? m_catalogue.erase(kit) : std::next(kit);
    }
    if (!checked || checked->empty() || m_catalogue.empty()) return 0;
    SearchState state;
    for (const auto& [name, c] : *checked)
        state[name] = SearchComponent{c.m_foundVersion, c.m_minVersion, c.m_maxVersion, c.m_startupFlag == "Y"};
    // Nothing to do counts as success, but no path is stored, so FetchKitStart still gives 0.
    if (!NeedsUpgrade(state)) return 1;
    std::map<std::string, SearchStep> steps;
    bool cut = false;
    const std::string top = StateKey(state);
    if (ShortestFrom(state, top, steps, cut) == kNoBest || cut) return 0;
    // The chosen path: at each state the first kit of the shortest remaining run.
    std::vector<std::string> path;
    // Follows the stored steps to the state that needs no upgrade, whose step has an empty kit. If
    // the first state names kit A and the next one kit B, the path is A, B.
    for (auto step = steps.find(top); step != steps.end() && !step->second.kit.empty();
         step = steps.find(step->second.next))
        path.push_back(step->second.kit);
    m_kitPaths.push_back(std::move(path));
    return 1;
}

bool COVUpgKit::NeedsUpgrade(const SearchState& state) {
    return std::any_of(state.begin(), state.end(), [](const auto& item) {
        const SearchComponent& c = item.second;
        // Only start-up components below their range count: one above its range, or one ApplyKit
        // added along the way, does not keep the search going.
        return c.startup && InRange(c.minimum, c.maximum, c.found) == -1;
    });
}

std::string COVUpgKit::StateKey(const SearchState& state) {
    std::string key;
    for (const auto& [name, c] : state) {
        for (const std::string* part : {&name, &c.found, &c.minimum, &c.maximum}) {
            // The length before each part keeps different states apart: "ab" then "c" gives
            // "2:ab1:c", while "a" then "bc" gives "1:a2:bc".
            key += std::to_string(part->size());
            key += ':';
            key += *part;
        }
        key += c.startup ? 'Y' : 'N';
    }
    return key;
}

// Versions only rise along a path and components are only added, so the state reached says all
// that is left to choose: each state is searched once, its shortest remaining run kept. A kit that
// leaves the state as it is never shortens a run and is passed over.
size_t COVUpgKit::ShortestFrom(const SearchState& state, const std::string& key, std::map<std::string, SearchStep>& steps,
                               bool& cut) {
    if (auto known = steps.find(key); known != steps.end()) return known->second.length;
    if (!NeedsUpgrade(state)) {
        steps[key] = SearchStep{0, {}, {}};
        return 0;
    }
    // Counts the states that are expanded, not those already known or already satisfied. Once cut
    // is set, each level returns without storing a step, and SelectUpgKits gives 0 rather than a
    // path that may not be the shortest.
    if (cut || ++m_searchedStates > kMaxSearchedStates) {
        cut = true;
        return kNoBest;
    }
    SearchStep best{kNoBest, {}, {}};
    for (const auto& [kitName, kit] : m_catalogue) {
        SearchState next;
        if (!ApplyKit(state, kit, next)) continue;
        std::string nextKey = StateKey(next);
        if (nextKey == key) continue;
        const size_t rest = ShortestFrom(next, nextKey, steps, cut);
        if (cut) return kNoBest;
        // kNoBest marks a dead end and must stay out of the sum. The strict comparison keeps the
        // first kit in catalogue order when two runs are equally long.
        if (rest != kNoBest && rest + 1 < best.length) best = SearchStep{rest + 1, kitName, std::move(nextKey)};
    }
    // Dead ends are stored too, so they are not searched again. The step is stored only after the
    // recursion, so a state leading back to itself would recurse up to the limit; the rising
    // versions ApplyKit demands prevent that.
    steps[key] = best;
    return best.length;
}

bool COVUpgKit::ApplyKit(const SearchState& state, const UpgKitInfo& kit, SearchState& next) {
    bool useful = false;
    // First whether the kit applies, without copying anything.
    for (const auto& [componentName, entry] : kit.m_components) {
        const std::string* found = nullptr;
        const std::string* minimum = &entry.m_minVersion;
        const std::string* maximum = &entry.m_maxVersion;
        // The version reached so far on the path counts, not the installed one, and the limits are
        // those the component set requires, not the kit's.
        if (auto it = state.find(componentName); it != state.end()) {
            found = &it->second.found;
            minimum = &it->second.minimum;
            maximum = &it->second.maximum;
        } else if (AllComponentInfo* listed = FindInAllList(componentName)) {
            if (listed->m_lookupFailed) return false;
            // The version found stays in the list's record, so later kits naming this component
            // skip the lookup and are judged by the range test below.
            if (listed->m_foundVersion == AllComponentInfo::kNotFound) {
                int outcome = 0;
                if (!CheckVersionByMethod(listed->m_locateMethod.c_str(), listed->m_locateInfo.c_str(),
                                          listed->m_versionMethod.c_str(), listed->m_versionInfo.c_str(),
                                          entry.m_minVersion.c_str(), entry.m_maxVersion.c_str(),
                                          listed->m_foundVersion, outcome, m_language.c_str(),
                                          m_dbVersion.c_str(), m_cfgFile.c_str()))
                    listed->m_lookupFailed = 1;  // looked up once: it excludes every kit naming it
                if (outcome != 0) return false;
            }
            found = &listed->m_foundVersion;
        } else {
            // A component known to neither the state nor the list does not block the kit, but does
            // not make it useful either.
            continue;
        }
        // The current version must lie in the kit's range, and the new one must be higher without
        // passing the upper limit. With 1.0 present, a kit for 1.0 to 1.5 that installs 2.0
        // applies under a limit of 3.0 but not under 1.8.
        if (InRange(entry.m_minVersion, entry.m_maxVersion, *found) != 0 ||
            InRange(*minimum, *maximum, entry.m_newVersion) == 1 || !Lower(*found, entry.m_newVersion))
            return false;
        useful = true;
    }
    if (!useful) return false;
    next = state;
    for (const auto& [componentName, entry] : kit.m_components) {
        // Looked up in state and not in next, because the subscript below creates the record in
        // next and would hide that the component is new.
        auto it = state.find(componentName);
        const AllComponentInfo* listed = FindInAllList(componentName);
        if (it == state.end() && !listed) continue;
        SearchComponent& record = next[componentName];
        if (it == state.end()) {
            record.minimum = entry.m_minVersion;
            record.maximum = entry.m_maxVersion;
            // A component brought in by a kit is tracked for later kits, but must not become a
            // goal of the search.
            record.startup = false;
        }
        if (!entry.m_newVersion.empty())
            record.found = entry.m_newVersion;
        else if (it == state.end())
            record.found = listed->m_foundVersion != AllComponentInfo::kNotFound ? listed->m_foundVersion : std::string();
    }
    return true;
}

int COVUpgKit::FindBestKitPath() {
    m_bestPath = -1;
    size_t best = 0;
    for (size_t i = 0; i < m_kitPaths.size(); ++i) {
        const size_t length = m_kitPaths[i].size();
        // Empty paths are passed over, and the first of equal lengths wins: lengths 3, 2, 2 pick
        // index 1. The value of best means nothing while m_bestPath is still -1.
        if (length > 0 && (m_bestPath < 0 || length < best)) {
            m_bestPath = static_cast<int>(i);
            best = length;
        }
    }
    return m_bestPath < 0 ? 0 : 1;
}

int COVUpgKit::FetchKitStart() {
    if (!FindBestKitPath()) return 0;
    m_fetchPos = 0;
    return 1;
}

int COVUpgKit::FetchKitNext(std::string& kitName, std::string& revision, std::string& size, std::string& rowId) {
    // Emptied first, so the end of the path gives 0 with four empty texts.
    kitName.clear();
    revision.clear();
    size.clear();
    rowId.clear();
    if (m_bestPath < 0) return 0;
    const std::vector<std::string>& path = m_kitPaths[static_cast<size_t>(m_bestPath)];
    if (m_fetchPos >= path.size()) return 0;
    kitName = path[m_fetchPos++];
    auto it = m_catalogue.find(kitName);
    // The path holds names only, so the other details come from the catalogue. If the kit is no
    // longer there the result is 0, though kitName is set and the position has moved on.
    if (it == m_catalogue.end()) return 0;
    revision = it->second.m_revision;
    size = it->second.m_size;
    rowId = it->second.m_rowId;
    return 1;
}
