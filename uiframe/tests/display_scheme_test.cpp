// Display schemes on a model's preference store: the built-in colours against the golden file,
// writing and reading the current and saved schemes, numbers that do not read, built-in names.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "common/property_set.h"
#include "objmgr/model/model.h"
#include "platform/core/tests/test_paths.h"
#include "uiframe/controls/display_scheme.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

// Checks how a display scheme gets its colours and how it travels to and from a model's
// preferences. The fixture gives each test its own model with initialised preferences. Tests fill
// a scheme by a reset or by hand, pass it through SetPhysDefPrefs or GetPhysDefPrefs, and compare
// the result. Pref and Store go to the property sets directly, so the stored text is checked apart
// from the scheme's own reading and writing code. A null scheme name stands for the current
// scheme, any other name for an entry under "Schemes".
class DisplayScheme : public DialogsTest {
protected:
    void SetUp() override {
        m_model.InitPreferences();
        // Initialising must leave the preferences unmarked, or a later dirty flag would say
        // nothing about a scheme having been written.
        ASSERT_EQ(m_model.IsPrefsDirty(), 0);
    }
    // A property of the preferences: section "CurrentScheme", or a saved scheme of "Schemes".
    std::string Pref(const char* scheme, const char* key) {
        // The two failure texts keep a missing set, a missing key and a stored empty text apart;
        // the "Name" case that expects "" depends on this.
        COVPropertySet* set = nullptr;
        COVPropertySet* container = scheme ? m_model.GetPrefSubset("Schemes") : m_model.GetPrefSubset(nullptr);
        std::string value;
        if (!container->GetSubset(scheme ? scheme : "CurrentScheme", set) || !set) return "<no set>";
        return set->GetProperty(key, value) ? value : "<none>";
    }
    // A saved scheme stored by hand.
    void Store(const char* name, std::initializer_list<std::pair<const char*, const char*>> properties) {
        auto set = std::make_unique<COVPropertySet>(name);
        for (const auto& [k, v] : properties) set->AddProperty(k, v);
        // The container takes ownership of the set, so nothing here may use it after the move.
        m_model.GetPrefSubset("Schemes")->AddSubset(std::move(set));
    }
    static bool SameColors(const COVDisplayScheme& a, const COVDisplayScheme& b) {
        // The three-iterator form does not check the second length; both sides are the same member
        // array, so the lengths agree.
        return std::equal(std::begin(a.m_colors), std::end(a.m_colors), std::begin(b.m_colors));
    }
    COVModel m_model;
};

TEST_F(DisplayScheme, TheBuiltInColoursMatchTheGoldenFile) {
    COVDisplayScheme normal, palette, system;
    normal.ResetDefaultColors(1);
    palette.ResetDefaultColors(0);
    system.ResetSystemColors();
    std::ostringstream out;
    // Every row lists its values in the order non-palette, palette, system, and the golden file
    // must keep that column order.
    out << "SystemColors " << normal.m_bSystemColors << " " << palette.m_bSystemColors << " " << system.m_bSystemColors
        << "\n3DControls " << normal.m_b3DControls << " " << palette.m_b3DControls << " " << system.m_b3DControls << "\n";
    for (int i = 0; i < COVDisplayScheme::kColorCount; ++i) {
        char line[160];
        // Six hex digits are a minimum width, so a colour with high bits set would print longer
        // and fail the comparison.
        std::snprintf(line, sizeof line, "%s 0x%06X 0x%06X 0x%06X\n", COVDisplayScheme::ColorKey(i), normal.m_colors[i],
                      palette.m_colors[i], system.m_colors[i]);
        out << line;
    }
    std::ifstream file(ov::test::SourceDir() + "/uiframe/tests/golden/display-schemes.txt");
    ASSERT_TRUE(file.good());
    std::string golden;
    for (std::string line; std::getline(file, line);)
        if (line.empty() || line[0] != '#') golden += line + "\n";
    EXPECT_EQ(out.str(), golden);
    // The reset keeps the name and its id.
    normal.m_strName = "Mine";
    normal.m_nNameId = 7;
    normal.ResetSystemColors();
    EXPECT_EQ(normal.m_strName, "Mine");
    EXPECT_EQ(normal.m_nNameId, 7);
}

TEST_F(DisplayScheme, WritingTheCurrentSchemeStoresSignedDecimalTextsAndMarksThePreferencesDirty) {
    struct Case {
        const char* what;
        int reset;  // 1, 0: ResetDefaultColors; -1 ResetSystemColors
        const char* key;
        const char* value;
    };
    // The texts are decimal forms of the colour: 10040064 is 0x993300 and 8388608 is 0x800000. A
    // value of 0xFFFFFFFF is written as the signed number -1.
    const Case cases[] = {
        {"non-palette table", 1, "ListTitleColor", "10040064"},
        {"non-palette table", 1, "SystemColors", "0"},
        {"non-palette table", 1, "3DControls", "1"},
        {"non-palette table", 1, "Name", ""},
        {"palette table", 0, "ListTitleColor", "8388608"},
        {"system colours", -1, "SystemColors", "1"},
        {"system colours", -1, "FrameActiveTitleTextColor", "8388608"},
        {"a colour beyond 24 bits", 2, "ListTextColor", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.key);
        // Cleared in every round, so that the flag found afterwards comes from this write and not
        // from the previous case.
        m_model.SetPrefsDirty(0);
        COVDisplayScheme s;
        if (c.reset == -1) s.ResetSystemColors();
        else s.ResetDefaultColors(c.reset);
        // Index 9 is the colour stored under "ListTextColor"; all 32 bits are set to force a
        // negative text.
        if (c.reset == 2) s.m_colors[9] = 0xFFFFFFFF;
        s.SetPhysDefPrefs(&m_model, nullptr);
        EXPECT_EQ(Pref(nullptr, c.key), c.value);
        EXPECT_EQ(m_model.IsPrefsDirty(), 1);
        // Read back into a new scheme: the same colours and switches.
        COVDisplayScheme back;
        back.GetPhysDefPrefs(&m_model, nullptr);
        EXPECT_TRUE(SameColors(back, s));
        EXPECT_EQ(back.m_bSystemColors, s.m_bSystemColors);
    }
    // Without a model nothing happens.
    COVDisplayScheme s;
    s.SetPhysDefPrefs(nullptr, nullptr);
    s.GetPhysDefPrefs(nullptr, "Any");
    // Expects a newly constructed scheme to have system colours switched on, and both calls to
    // leave that alone.
    EXPECT_EQ(s.m_bSystemColors, 1);
}

TEST_F(DisplayScheme, ReadingChangesOnlyWhatTheSchemeHoldsAndWhatReadsAsANumber) {
    // Without colour keys: the name and the switches, nothing else.
    Store("Harbour Blue", {{"Name", "Harbour Blue"}, {"SystemColors", "1"}, {"3DControls", "0"}});
    // Both schemes start from the same table, so any colour touched by the read shows up as a
    // difference.
    COVDisplayScheme s, before;
    s.ResetDefaultColors(1);
    before.ResetDefaultColors(1);
    s.GetPhysDefPrefs(&m_model, "Harbour Blue");
    EXPECT_EQ(s.m_strName, "Harbour Blue");
    EXPECT_EQ(s.m_nNameId, 0);
    EXPECT_EQ(s.m_bBuiltIn, 0);
    EXPECT_EQ(s.m_bSystemColors, 1);
    EXPECT_EQ(s.m_b3DControls, 0);
    EXPECT_TRUE(SameColors(s, before));
    // A scheme that is not there changes nothing.
    s.GetPhysDefPrefs(&m_model, "Not Saved");
    EXPECT_EQ(s.m_strName, "Harbour Blue");

    struct Case {
        const char* text;
        COLORREF colour;  // from 0x123456 before
    };
    // 0x123456 marks the texts that must leave the colour alone. Leading blanks, a plus sign and
    // trailing letters are accepted, but at least one digit is needed. The limits are those of a
    // signed 32-bit number: 2147483647 reads, 2147483648 does not.
    const Case cases[] = {
        {"12a", 12},
        {"abc", 0x123456},
        {"99999999999", 0x123456},
        {"2147483648", 0x123456},
        {"", 0x123456},
        {"-", 0x123456},
        {" +77", 77},
        {"-1", 0xFFFFFFFF},
        {"-2147483648", 0x80000000},
        {"2147483647", 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every round stores under the same name, so the expectations hold only if the newest
        // entry is the one read.
        Store("Odd", {{"ListTitleColor", c.text}, {"3DControls", c.text}});
        COVDisplayScheme odd;
        odd.m_colors[0] = 0x123456;
        odd.m_b3DControls = 5;
        odd.GetPhysDefPrefs(&m_model, "Odd");
        EXPECT_EQ(odd.m_colors[0], c.colour);
        // The switch follows the same number rules and is not reduced to 0 or 1: "-1" gives -1,
        // "12a" gives 12, and "abc" keeps the 5.
        EXPECT_EQ(odd.m_b3DControls, c.colour == 0x123456 ? 5 : int(int32_t(c.colour)));
        EXPECT_EQ(odd.m_strName, "");  // no "Name": kept
    }
}

TEST_F(DisplayScheme, AStoredBuiltInNameInAnotherCaseReadsWithItsId) {
    struct Case {
        const char* stored;
        int id;
    };
    // The last entry shows that the whole name must match, since a built-in name with more text
    // after it gets id 0.
    const Case cases[] = {{"SYSTEM COLOURS", 22546}, {"orvane classic", 22544}, {"Orvane Original", 22543},
                          {"System Colours 2", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Store("Saved", {{"Name", c.stored}});
        COVDisplayScheme s;
        // A starting id that no case expects proves that reading replaces it, even with 0 for a
        // name that is not built in.
        s.m_nNameId = 99;
        s.GetPhysDefPrefs(&m_model, "Saved");
        EXPECT_EQ(s.m_strName, c.stored);
        EXPECT_EQ(s.m_nNameId, c.id);
        EXPECT_EQ(s.m_bBuiltIn, c.id != 0 ? 1 : 0);
    }
}

TEST_F(DisplayScheme, AssignmentKeepsTheNameAndASavedSchemeIsWrittenInPlace) {
    COVDisplayScheme target, source;
    target.m_strName = "Target";
    target.m_nNameId = 22545;
    target.m_bBuiltIn = 1;
    target.ResetDefaultColors(0);
    source.m_strName = "Source";
    source.ResetSystemColors();
    source.m_b3DControls = 0;
    COVDisplayScheme& same = (target = source);
    EXPECT_EQ(&same, &target);
    EXPECT_TRUE(SameColors(target, source));
    EXPECT_EQ(target.m_bSystemColors, 1);
    EXPECT_EQ(target.m_b3DControls, 0);
    EXPECT_EQ(target.m_strName, "Target");
    EXPECT_EQ(target.m_nNameId, 22545);
    EXPECT_EQ(target.m_bBuiltIn, 1);

    COVPropertySet* schemes = m_model.GetPrefSubset("Schemes");
    // Counted first, because the initialised preferences may already hold saved schemes.
    const size_t count = schemes->GetSubsetCount();
    COVDisplayScheme saved;
    saved.m_strName = "Harbour Blue";
    saved.ResetDefaultColors(1);
    saved.SetPhysDefPrefs(&m_model, "Harbour Blue");
    ASSERT_EQ(schemes->GetSubsetCount(), count + 1);
    COVPropertySet* entry = nullptr;
    ASSERT_TRUE(schemes->GetSubset("Harbour Blue", entry));
    EXPECT_EQ(Pref("Harbour Blue", "Name"), "Harbour Blue");
    EXPECT_EQ(Pref("Harbour Blue", "ListTitleColor"), "10040064");
    EXPECT_EQ(Pref(nullptr, "Name"), "<no set>");  // the current scheme is left alone
    saved.m_colors[0] = 0x010203;
    saved.SetPhysDefPrefs(&m_model, "Harbour Blue");
    EXPECT_EQ(schemes->GetSubsetCount(), count + 1);
    COVPropertySet* again = nullptr;
    ASSERT_TRUE(schemes->GetSubset("Harbour Blue", again));
    // The same address means the set was updated, not replaced, so a pointer obtained before the
    // second write still serves below.
    EXPECT_EQ(again, entry);  // overwritten in place
    // 0x010203 is 65536 + 512 + 3 = 66051.
    EXPECT_EQ(Pref("Harbour Blue", "ListTitleColor"), "66051");
    // Three properties for the name and the two switches, plus one for each colour; a second write
    // that appended its keys would give a larger count.
    EXPECT_EQ(entry->GetPropertyCount(), size_t(3 + COVDisplayScheme::kColorCount));
}

}  // namespace
}  // namespace uiframe::test
