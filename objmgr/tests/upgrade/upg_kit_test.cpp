// The upgrade kit catalogue: compiled kit information read and written, and the choice of the
// shortest kit path that brings the start-up components into range.
#include "objmgr/upgrade/upg_kit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One component of a kit: the kit applies while the installed version lies between min and max,
// and it raises the component to next. An empty bound is open.
struct Entry { const char* kit; const char* component; const char* min; const char* max; const char* next; };
// A component as installed: its present version, the range it is required to have, and the
// start-up flag that decides whether it must be raised into that range.
struct Installed { const char* name; const char* version; const char* min; const char* max; const char* flag; };

UpgComponentInfo KitEntry(const Entry& e) {
    UpgComponentInfo info;
    info.m_recordVersion = "1";
    info.m_kitName = e.kit;
    info.m_componentName = e.component;
    info.m_minVersion = e.min;
    info.m_maxVersion = e.max;
    info.m_newVersion = e.next;
    return info;
}

// Each component's version is the environment variable OVKIT_<name>.
VerComponentInfo Piece(const Installed& i) {
    const std::string variable = std::string("OVKIT_") + i.name;
    // The 1 overwrites a value left by an earlier case. The cases reuse names such as X, and the
    // variables stay set for the whole process.
    setenv(variable.c_str(), i.version, 1);
    VerComponentInfo c;
    c.m_name = i.name;
    c.m_versionMethod = "Environment";
    c.m_versionInfo = variable;
    c.m_minVersion = i.min;
    c.m_maxVersion = i.max;
    c.m_startupFlag = i.flag;
    return c;
}

// Gives an empty list both when no path was chosen and when the chosen path has no kits. The tests
// therefore check the result of SelectUpgKits as well.
std::vector<std::string> ChosenPath(COVUpgKit& kits) {
    std::vector<std::string> path;
    if (!kits.FetchKitStart()) return path;
    std::string name, revision, size, rowId;
    while (kits.FetchKitNext(name, revision, size, rowId)) path.push_back(name);
    return path;
}

TEST(UpgKitTest, SelectsTheShortestKitPath) {
    struct Case {
        const char* what;
        std::vector<Entry> kits;
        std::vector<Installed> installed;
        // 1 if every start-up component can be brought into range, which includes the case where
        // nothing has to be raised and the path is empty.
        int selected;
        std::vector<std::string> path;
        // Kits that the selection takes out of the catalogue, as opposed to kits that merely do
        // not apply.
        std::vector<std::string> dropped;
    };
    // Take X at 1.0 with a minimum of 2.0. A1 applies at 1.0 and gives 1.5, which is the only
    // version A2 applies at, and A2 then gives 2.0: the path is A1, A2. With B leading straight
    // from 1.0 to 2.0 the path is B alone, although the longer one comes first in the catalogue. A
    // kit that would take X to 5.0 is refused if its required maximum is 3.0.
    const Case cases[] = {
        {"no kits", {}, {{"X", "1.0", "2.0", "", "Y"}}, 0, {}, {}},
        {"no components", {{"A", "X", "1.0", "1.0", "2.0"}}, {}, 0, {}, {}},
        {"all in range: no path", {{"A", "X", "", "", "3.0"}}, {{"X", "2.0", "2.0", "", "Y"}}, 1, {}, {}},
        {"a non-start-up component is not raised", {{"A", "X", "1.0", "1.0", "2.0"}},
         {{"X", "1.0", "2.0", "", "N"}}, 1, {}, {}},
        {"one kit", {{"A", "X", "1.0", "1.0", "2.0"}}, {{"X", "1.0", "2.0", "", "Y"}}, 1, {"A"}, {}},
        {"lengths 2 and 1 in that order: the shorter",
         {{"A1", "X", "1.0", "1.0", "1.5"}, {"A2", "X", "1.5", "1.5", "2.0"}, {"B", "X", "1.0", "1.0", "2.0"}},
         {{"X", "1.0", "2.0", "", "Y"}}, 1, {"B"}, {}},
        {"a kit first raising a component into another's range",
         {{"A1", "X", "1.0", "1.0", "1.5"}, {"A2", "X", "1.5", "1.5", "2.0"}},
         {{"X", "1.0", "2.0", "", "Y"}}, 1, {"A1", "A2"}, {}},
        {"equal lengths: the first found",
         {{"K1", "X", "1.0", "1.0", "2.0"}, {"K2", "X", "", "1.0", "2.0"}}, {{"X", "1.0", "2.0", "", "Y"}}, 1,
         {"K1"}, {}},
        {"two components, one kit each",
         {{"A", "X", "1.0", "1.0", "2.0"}, {"B", "Y", "3.0", "3.0", "4.0"}},
         {{"X", "1.0", "2.0", "", "Y"}, {"Y", "3.0", "4.0", "", "Y"}}, 1, {"A", "B"}, {}},
        {"a kit raising nothing is never used",
         {{"A", "X", "1.0", "1.0", "2.0"}, {"A", "Y", "3.0", "3.0", "3.0"}},
         {{"X", "1.0", "2.0", "", "Y"}, {"Y", "3.0", "", "", "N"}}, 0, {}, {}},
        {"... but another kit is",
         {{"A", "X", "1.0", "1.0", "2.0"}, {"A", "Y", "3.0", "3.0", "3.0"}, {"B", "X", "1.0", "1.0", "2.0"}},
         {{"X", "1.0", "2.0", "", "Y"}, {"Y", "3.0", "", "", "N"}}, 1, {"B"}, {}},
        {"a kit beyond the required maximum is not used", {{"A", "X", "1.0", "1.0", "5.0"}},
         {{"X", "1.0", "2.0", "3.0", "Y"}}, 0, {}, {}},
        {"a maximum below the installed version drops the kit",
         {{"A", "X", "", "0.5", "2.0"}, {"B", "X", "1.0", "1.0", "2.0"}}, {{"X", "1.0", "2.0", "", "Y"}}, 1,
         {"B"}, {"A"}},
        {"a new version below the installed one drops the kit",
         {{"A", "X", "", "", "0.9"}}, {{"X", "1.0", "2.0", "", "Y"}}, 0, {}, {"A"}},
        {"an installed version outside the kit's range",
         {{"A", "X", "1.2", "1.4", "2.0"}}, {{"X", "1.0", "2.0", "", "Y"}}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        COVUpgKit kits;
        // Entries with the same kit name are gathered into one kit, so a case can give a kit
        // several components.
        for (const Entry& e : c.kits) EXPECT_EQ(kits.AddComponentToKit(KitEntry(e)), 1);
        COVUpgComponent components;
        for (const Installed& i : c.installed) components.AddComponent(Piece(i));
        int required = 0;
        // Reads the installed versions from the environment variables that Piece has set, before
        // the selection compares them with the kits.
        components.CheckVersions(required, "ENU", "", "", 0);
        EXPECT_EQ(kits.SelectUpgKits(&components), c.selected);
        EXPECT_EQ(ChosenPath(kits), c.path);
        for (const std::string& kit : c.dropped) EXPECT_EQ(kits.Catalogue().count(kit), 0u) << kit;
    }
}

// The cost of a search is the number of version states it visits, whatever the order of kits:
// 40 kits that each raise the component a little but never into its range visit each reachable
// version once, where trying every order of them would take 2^40 paths; 40 kits over 40
// components whose runs never complete stop at the bound with no path.
TEST(UpgKitTest, ASearchWithoutACompletePathVisitsEachStateOnce) {
    COVUpgKit chain;
    std::vector<std::string> versions;
    // Gives 1.101 to 1.140. All of them lie within the kits' range of 1.0 to 1.199, so each kit
    // can follow any lower one, and all stay below the required 2.0, so no path is ever complete.
    for (int i = 1; i <= 40; ++i) versions.push_back("1." + std::to_string(100 + i));
    for (int i = 0; i < 40; ++i) {
        const std::string kit = "K" + std::to_string(100 + i);
        UpgComponentInfo info = KitEntry({kit.c_str(), "X", "1.0", "1.199", versions[static_cast<size_t>(i)].c_str()});
        chain.AddComponentToKit(info);
    }
    COVUpgComponent one;
    one.AddComponent(Piece({"X", "1.0", "2.0", "", "Y"}));
    int required = 0;
    one.CheckVersions(required, "ENU", "", "", 0);
    EXPECT_EQ(chain.SelectUpgKits(&one), 0);
    EXPECT_EQ(ChosenPath(chain), std::vector<std::string>{});
    // The starting version 1.0 and the 40 versions the kits lead to. More than 41 would mean that
    // a version was visited again on another route.
    EXPECT_LE(chain.SearchedStates(), 41u);

    // Independent components: each kit raises one of them short of its range, so every subset of
    // kits is a state of its own; the search stops at its bound.
    COVUpgKit wide;
    COVUpgComponent many;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "C" + std::to_string(100 + i);
        const std::string kit = "W" + std::to_string(100 + i);
        // Each kit applies at 1.0 only and leads to 1.5, short of the required 2.0. It can be used
        // once, and its use is independent of all the others.
        wide.AddComponentToKit(KitEntry({kit.c_str(), name.c_str(), "1.0", "1.0", "1.5"}));
        many.AddComponent(Piece({name.c_str(), "1.0", "2.0", "", "Y"}));
    }
    many.CheckVersions(required, "ENU", "", "", 0);
    EXPECT_EQ(wide.SelectUpgKits(&many), 0);
    // The count stands one above the bound, which tells a search that was cut off from one that
    // ran out of states.
    EXPECT_EQ(wide.SearchedStates(), COVUpgKit::kMaxSearchedStates + 1);
    EXPECT_EQ(ChosenPath(wide), std::vector<std::string>{});
}

TEST(UpgKitTest, LooksListOnlyComponentsUpOnce) {
    COVUpgKit kits;
    kits.AddComponentToKit(KitEntry({"A", "X", "1.0", "1.0", "2.0"}));
    // L is part of the kit but not one of the components handed to SelectUpgKits, so its version
    // has to come from the list of all components.
    kits.AddComponentToKit(KitEntry({"A", "L", "1.0", "", "1.1"}));
    EXPECT_EQ(kits.AddComponentToAllList("L", "", "", "Environment", "OVKIT_L"), 1);
    EXPECT_EQ(kits.AddComponentToAllList("L", "", "", "Database", ""), 0);  // the first entry stays
    // Adding to the list looks nothing up; the version stays at this text until a selection needs
    // it.
    EXPECT_EQ(kits.AllComponents().at("L").m_foundVersion, "Not Found");
    COVUpgComponent components;
    components.AddComponent(Piece({"X", "1.0", "2.0", "", "Y"}));
    // Set only after L was listed, which shows that the variable is read during the selection. At
    // 1.0 the kit raises L to 1.1 and can be used.
    setenv("OVKIT_L", "1.0", 1);
    int required = 0;
    components.CheckVersions(required, "ENU", "", "", 0);
    EXPECT_EQ(kits.SelectUpgKits(&components), 1);
    EXPECT_EQ(ChosenPath(kits), std::vector<std::string>{"A"});
    EXPECT_EQ(kits.AllComponents().at("L").m_foundVersion, "1.0");
    setenv("OVKIT_L", "7.0", 1);  // the kit would not raise it, but the version is not read again
    EXPECT_EQ(kits.SelectUpgKits(&components), 1);
    EXPECT_EQ(ChosenPath(kits), std::vector<std::string>{"A"});

    // A lookup that fails excludes every kit naming the component.
    COVUpgKit failing;
    failing.AddComponentToKit(KitEntry({"A", "X", "1.0", "1.0", "2.0"}));
    failing.AddComponentToKit(KitEntry({"A", "R", "", "", ""}));
    failing.AddComponentToKit(KitEntry({"B", "X", "1.0", "1.0", "2.0"}));
    failing.AddComponentToKit(KitEntry({"B", "R", "", "", ""}));
    // Both kits would bring X from 1.0 to 2.0, but both name R as well. Its failed lookup rules
    // them out, so no path is left.
    failing.AddComponentToAllList("R", "Registry", "HKEY_NOWHERE,Key,Value", "Database", "");
    EXPECT_EQ(failing.SelectUpgKits(&components), 0);
    EXPECT_EQ(failing.AllComponents().at("R").m_lookupFailed, 1);
    EXPECT_EQ(failing.SelectUpgKits(nullptr), 0);
}

TEST(UpgKitTest, ReadsAndWritesCompiledKitInformation) {
    COVUpgKit source;
    source.AddComponentToKit(KitEntry({"Kit 7", "Schema", "6.0", "6.9", "7.0"}));
    source.AddComponentToKit(KitEntry({"Kit 7", "Client", "", "6.9", "7.0"}));
    // The kit already has this component, so the entry is refused and the first one keeps its
    // versions, as the compiled text below shows.
    EXPECT_EQ(source.AddComponentToKit(KitEntry({"Kit 7", "Client", "1", "2", "3"})), 0);
    std::string compiled;
    source.Compile("Kit 7", compiled);
    // The outer 69 covers two entries with their own lengths: 3 + 30 for Client and 3 + 33 for
    // Schema. They stand in name order, not in the order they were added, and the empty minimum of
    // Client is written as "0*".
    EXPECT_EQ(compiled, "69*30*1*16*Client5*Kit 70*3*6.93*7.033*1*16*Schema5*Kit 73*6.03*6.93*7.0");
    std::string none = "old";
    // An unknown kit empties the output, so text from an earlier call cannot be taken for its
    // information.
    source.Compile("Kit 8", none);
    EXPECT_EQ(none, "");

    COVUpgKit kits;
    // The revision, size and row id are not part of the compiled text and are passed in beside it.
    EXPECT_EQ(kits.UnCompile(compiled, "12", "4096", "1-KIT7"), 1);
    ASSERT_EQ(kits.Catalogue().count("Kit 7"), 1u);
    const UpgKitInfo& kit = kits.Catalogue().at("Kit 7");
    EXPECT_EQ(kit.m_revision, "12");
    EXPECT_EQ(kit.m_size, "4096");
    EXPECT_EQ(kit.m_rowId, "1-KIT7");
    EXPECT_EQ(kit.m_components.at("Schema").m_minVersion, "6.0");
    EXPECT_EQ(kit.m_components.at("Client").m_newVersion, "7.0");

    // A second entry duplicating the first's component stops there: no revision, size or id.
    std::string entry, duplicate;
    COVUpgKit one;
    one.AddComponentToKit(KitEntry({"Kit 9", "Client", "", "", "9.0"}));
    one.Compile("Kit 9", entry);
    std::string inner;
    // Takes off the outer length, leaving the single entry. Written twice and wrapped again, it
    // makes a well-formed text that names the same component two times.
    ReadString(entry, 0, inner);
    AddString(duplicate, inner + inner);
    COVUpgKit dup;
    // The failure does not undo what was read before it: the kit stays in the catalogue, but
    // without the values that are set only at the end.
    EXPECT_EQ(dup.UnCompile(duplicate, "3", "10", "1-KIT9"), 0);
    EXPECT_EQ(dup.Catalogue().at("Kit 9").m_revision, "");
    EXPECT_EQ(dup.Catalogue().at("Kit 9").m_rowId, "");

    UpgComponentInfo read;
    // This text holds four tokens: the record version, the component, the kit and an empty
    // minimum. One more "0*" supplies the maximum and is enough.
    EXPECT_EQ(kits.Read(&read, "1*16*Client5*Kit 70*"), 0);        // five tokens needed
    EXPECT_EQ(kits.Read(&read, "1*16*Client5*Kit 70*0*"), 1);      // the new version may be missing
    EXPECT_EQ(read.m_newVersion, "");

    // Fetching needs a chosen path; a copy keeps its own catalogue.
    std::string name = "x", revision = "x", size = "x", rowId = "x";
    // Without a path the call gives 0 and empties all four outputs, so the "x" values do not
    // survive.
    EXPECT_EQ(kits.FetchKitNext(name, revision, size, rowId), 0);
    EXPECT_EQ(name + revision + size + rowId, "");
    EXPECT_EQ(kits.FetchKitStart(), 0);
    COVUpgKit copy(kits);
    // Adds a kit to the copy only. The two checks below would both find it if the copy shared its
    // catalogue with the original.
    copy.UnCompile(entry, "1", "1", "1-KIT9");
    EXPECT_EQ(kits.Catalogue().count("Kit 9"), 0u);
    EXPECT_EQ(copy.Catalogue().count("Kit 9"), 1u);
}

}  // namespace
