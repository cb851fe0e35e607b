// The preferences facade over the model's store, and the frame manager's preference file.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <memory>

#include "common/property_set.h"
#include "platform/ui/colors.h"
#include "platform/ui/system.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/testing/session.h"

namespace uiframe::test {
namespace {

// Writes preferences through the typed facade and reads the raw text from the model's store, or
// the other way round, so conversions are checked from both ends. Prefs() is the facade the frame
// manager holds, and Stored() goes past it to the model. Plain values sit under a section and key,
// while toolbars and saved colour schemes are subsets of the same store. The dirty flags tell
// whether a setter really changed something, so tests reset them just before the call they
// examine.
class Preferences : public UiSession {
protected:
    COVPrfVelmor& Prefs() { return *mgr->GetPrefs(); }
    std::string Stored(const char* section, const char* key) {
        std::string value = "<absent>";
        // The marker tells a missing key from one stored as empty text. It is set again on failure
        // so that the answer does not depend on what the failed call left in value.
        if (!mgr->m_pModel->GetPreference(section, key, value)) value = "<absent>";
        return value;
    }
};

TEST_F(Preferences, DefaultsReadBackTyped) {
    EXPECT_EQ(Prefs().GetMaxThreads(), 25);
    EXPECT_EQ(Prefs().GetAppletGutter(), 4);
    EXPECT_EQ(Prefs().GetNavStyle(), 2u);
    EXPECT_EQ(Prefs().GetSchSyncPartialSyncBits(), static_cast<unsigned>(-1));
    EXPECT_EQ(Prefs().GetMsgBarNormalColor(), 65280u);
    EXPECT_EQ(Prefs().GetQuorixShowTree(), 1);
    // These getters answer through a reference; starting from 0 shows that the default was really
    // written.
    long start = 0;
    Prefs().GetCalendarStartDayOnSec(start);
    EXPECT_EQ(start, 28800);
    int choice = 0;
    Prefs().GetCfgQAChoice(choice);
    EXPECT_EQ(choice, 1);
    std::string text;
    Prefs().GetCalendarDefView(text);
    EXPECT_EQ(text, "Monthly");
    Prefs().GetStartupView(text);
    EXPECT_EQ(text, "");
    // A setter writes decimal text under its own section and key; any stored non-zero integer
    // reads 1 through the player's flags.
    Prefs().SetQuorixShowTree(5);
    EXPECT_EQ(Stored("Quorix", "ShowTree"), "5");
    EXPECT_EQ(Prefs().GetQuorixShowTree(), 1);
    Prefs().SetListFontSizeIndex(2);
    EXPECT_EQ(Stored("List", "FontSizeIndex"), "2");
    Prefs().SetConflictResolution("Newest");
    EXPECT_EQ(Stored("Configurator", "QAConflictResolutionScheme"), "Newest");
}

TEST_F(Preferences, SettersClampAndTheDirtyFlagsFollowChanges) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and can sit in
        // the table.
        void (*set)(COVPrfVelmor&);
        const char* section;
        const char* key;
        const char* stored;
    };
    // Negative threads are raised to 0, but a bad time falls back to a fixed one: -1 gives 28800
    // for the start. Zero is a valid start but not a valid end, where it gives 68400, and 1 is the
    // least end kept.
    const Case cases[] = {
        {"threads -5", [](COVPrfVelmor& p) { p.SetMaxThreads(-5); }, "General", "MaxThreads", "0"},
        {"threads 9", [](COVPrfVelmor& p) { p.SetMaxThreads(9); }, "General", "MaxThreads", "9"},
        {"start -1", [](COVPrfVelmor& p) { p.SetCalendarStartDayOnSec(-1); }, "Calendar", "StartDayOnSecond", "28800"},
        {"start 0", [](COVPrfVelmor& p) { p.SetCalendarStartDayOnSec(0); }, "Calendar", "StartDayOnSecond", "0"},
        {"end 0", [](COVPrfVelmor& p) { p.SetCalendarEndDayOnSec(0); }, "Calendar", "EndDayOnSecond", "68400"},
        {"end -3", [](COVPrfVelmor& p) { p.SetCalendarEndDayOnSec(-3); }, "Calendar", "EndDayOnSecond", "68400"},
        {"end 1", [](COVPrfVelmor& p) { p.SetCalendarEndDayOnSec(1); }, "Calendar", "EndDayOnSecond", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(Prefs());
        EXPECT_EQ(Stored(c.section, c.key), c.stored);
    }
    // The cases above changed values, so the flag is cleared first. The 9 set next equals what the
    // table's second case left in the store.
    Prefs().SetDirty(0);
    Prefs().SetMaxThreads(9);  // unchanged: not dirty
    EXPECT_EQ(Prefs().IsDirty(), 0);
    Prefs().SetMaxThreads(10);
    EXPECT_EQ(Prefs().IsDirty(), 1);
    EXPECT_EQ(Prefs().IsUserDirty(), 1);
    // The two flags are separate when cleared: dropping the user flag leaves the general one up.
    Prefs().SetUserDirty(0);
    EXPECT_EQ(Prefs().IsDirty(), 1);
    // SetDirty returns the flag as it was before the call, hence 1 here and 0 on the next line.
    // The user flag cleared above is up again after these calls.
    EXPECT_EQ(Prefs().SetDirty(0), 1);
    EXPECT_EQ(Prefs().SetDirty(1), 0);
    EXPECT_EQ(Prefs().IsUserDirty(), 1);
}

TEST_F(Preferences, IntegerTextsReadTheirLeadingNumberAndOverflowReadsZero) {
    struct Case {
        const char* text;
        int value;
    };
    // Reading stops at the first character that is not a digit, so 12a gives 12, and a leading
    // blank gives 0 because it is not skipped. One past either limit gives 0: 2147483648 is
    // neither held at INT_MAX nor wrapped to INT_MIN.
    const Case cases[] = {
        {"12", 12},          {"12a", 12},         {"a12", 0},          {"", 0},
        {"-", 0},            {"-7", -7},          {"+7", 7},           {" 7", 0},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"2147483648", 0}, {"4294967296", 0},
        {"-2147483649", 0},  {"99999999999999999999999", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Written through the model, because the facade's setter takes an integer and could not
        // store texts such as 12a.
        mgr->m_pModel->SetPreference("View", "AppletGutter", c.text);
        EXPECT_EQ(Prefs().GetAppletGutter(), c.value);
    }
}

TEST_F(Preferences, NamedPropertiesAndTheQueryMap) {
    struct Case {
        const char* text;
        int boolFound, boolValue, intFound, intValue;
    };
    // Any stored text counts as found for the Boolean getter, even an empty one, but only Yes, ON
    // and 1 read as true here. The integer getter needs a digit or a sign first, so a lone minus
    // is found with value 0 while a12 is not found.
    const Case cases[] = {
        {"12", 1, 0, 1, 12}, {"12a", 1, 0, 1, 12}, {"a12", 1, 0, 0, 0}, {"", 1, 0, 0, 0},
        {"-", 1, 0, 1, 0},   {"Yes", 1, 1, 0, 0},  {"ON", 1, 1, 0, 0},  {"1", 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Prefs().SetNamedProperty("Oven Mode", c.text);
        // Starting from -1 shows that the getters write 0 even when they report nothing found.
        int value = -1;
        EXPECT_EQ(Prefs().GetNamedBooleanProp("Oven Mode", value), c.boolFound);
        EXPECT_EQ(value, c.boolValue);
        value = -1;
        EXPECT_EQ(Prefs().GetNamedIntegerProp("Oven Mode", value), c.intFound);
        EXPECT_EQ(value, c.intValue);
    }
    int value = -1;
    EXPECT_EQ(Prefs().GetNamedBooleanProp("Never Written", value), 0);
    EXPECT_EQ(value, 0);
    // Any non-zero value is stored as Y, not as its number.
    Prefs().SetNamedBooleanProp("Crust", 3);
    EXPECT_EQ(Stored("NamedProps", "Crust"), "Y");
    Prefs().SetNamedIntegerProp("Loaves", -40);
    EXPECT_EQ(Stored("NamedProps", "Loaves"), "-40");
    // An empty name stores nothing, and reading it back also clears the caller's text.
    Prefs().SetNamedProperty("", "lost");
    std::string text = "x";
    EXPECT_EQ(Prefs().GetNamedProperty("", text), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(Prefs().GetNamedProperty(nullptr, text), 0);
    Prefs().SetDefaultQuery("Bakery Home View", "Open Bakeries");
    Prefs().GetDefaultQuery("Bakery Home View", text);
    EXPECT_EQ(text, "Open Bakeries");
    EXPECT_EQ(Stored("QueryMap", "Bakery Home View"), "Open Bakeries");
}

TEST_F(Preferences, ToolbarLayoutsEndAtTheFirstMissingCommand) {
    COVPropertySet* bars = mgr->m_pModel->GetPrefSubset("Toolbars");
    auto layout = std::make_unique<COVPropertySet>("Ovens");
    layout->AddProperty("Show", "1");
    layout->AddProperty("Command1", "Bake");
    layout->AddProperty("Command2", "Cool");
    // Command3 is left out on purpose: the reader counts up from 1 and stops at the gap, so Sell
    // is never reached.
    layout->AddProperty("Command4", "Sell");
    bars->AddSubset(std::move(layout));
    // A pointer that is not null, so that a lookup that fails must be seen to set it to null
    // itself. It is never dereferenced.
    COVPrfToolbar* read = reinterpret_cast<COVPrfToolbar*>(1);
    ASSERT_EQ(Prefs().GetToolbarByName("Ovens", read), 1);
    // The caller owns the toolbar a lookup returns; later lookups hand theirs to the same holder,
    // which frees the one before.
    std::unique_ptr<COVPrfToolbar> owned(read);
    EXPECT_EQ(read->m_strName, "Ovens");
    EXPECT_EQ(read->m_bShown, 1);
    EXPECT_EQ(read->m_commands, (std::vector<std::string>{"Bake", "Cool"}));
    read = reinterpret_cast<COVPrfToolbar*>(1);
    EXPECT_EQ(Prefs().GetToolbarByName("Nowhere", read), 0);
    EXPECT_EQ(read, nullptr);
    // A present name is left as it is; a new one is written and marks the store changed.
    COVPrfToolbar bar;
    bar.m_strName = "Ovens";
    bar.m_commands = {"Other"};
    Prefs().SetDirty(0);
    // The result is 1 whether the toolbar was written or was there already, so only the dirty flag
    // and the stored commands tell the two apart.
    EXPECT_EQ(Prefs().AddToolbar(&bar), 1);
    EXPECT_EQ(Prefs().IsDirty(), 0);
    ASSERT_EQ(Prefs().GetToolbarByName("Ovens", read), 1);
    owned.reset(read);
    EXPECT_EQ(read->m_commands, (std::vector<std::string>{"Bake", "Cool"}));
    bar.m_strName = "Shelves";
    bar.m_commands = {"Stack", "Count"};
    EXPECT_EQ(Prefs().AddToolbar(&bar), 1);
    EXPECT_EQ(Prefs().IsDirty(), 1);
    EXPECT_EQ(Stored("Toolbars", "Shelves"), "<absent>");  // a subset, not a key
    ASSERT_EQ(Prefs().GetToolbarByName("Shelves", read), 1);
    owned.reset(read);
    EXPECT_EQ(read->m_bShown, 0);
    EXPECT_EQ(read->m_commands, (std::vector<std::string>{"Stack", "Count"}));
    EXPECT_EQ(Prefs().AddToolbar(nullptr), 0);
    Prefs().ResetToolbars();
    EXPECT_EQ(Prefs().GetToolbarByName("Shelves", read), 0);
}

TEST_F(Preferences, AFreshStoreHasTheSecondTableCurrentAndThreeSchemes) {
    COVPrfVelmor& prefs = Prefs();
    std::string name;
    EXPECT_EQ(mgr->m_pModel->GetPreference("CurrentScheme", "Name", name), true);
    EXPECT_EQ(name, mgr->GetLocalString(OVSTR_SCHEME_CLASSIC));
    EXPECT_EQ(mgr->m_pModel->GetPrefSubset("Schemes")->GetSubsetCount(), 3u);
    // A separate scheme filled from the built-in table gives the expected colours, so the test
    // holds no colour numbers of its own.
    COVDisplayScheme classic;
    classic.ResetDefaultColors(1);
    EXPECT_EQ(prefs.GetFrameGuttersColor(1), classic.m_colors[21]);
    EXPECT_EQ(prefs.GetNavBarHighlightColor(1), classic.m_colors[33]);
    EXPECT_EQ(prefs.GetSystemColors(), 0);
    // A second facade over the same store finds a scheme in force and keeps it.
    prefs.SetCurrentScheme(nullptr, 0);
    COVPrfVelmor again(mgr.get());
    // The name is empty and not absent: a key with empty text is enough to keep the new facade
    // from applying its first scheme again.
    EXPECT_EQ(Stored("CurrentScheme", "Name"), "");
}

TEST_F(Preferences, ChangingOneSchemeValueClearsTheSchemeName) {
    COVPrfVelmor& prefs = Prefs();
    const std::string classic = mgr->GetLocalString(OVSTR_SCHEME_CLASSIC);
    const COLORREF gutters = prefs.GetFrameGuttersColor(1);
    prefs.SetFrameGuttersColor(gutters);  // unchanged: the name stays
    EXPECT_EQ(Stored("CurrentScheme", "Name"), classic);
    // The smallest possible change, one step in one colour, is enough to drop the name.
    prefs.SetFrameGuttersColor(gutters + 1);
    EXPECT_EQ(Stored("CurrentScheme", "Name"), "");
    // Applying a scheme writes every value and its name last.
    COVDisplayScheme scheme;
    ASSERT_EQ(prefs.GetScheme(classic.c_str(), &scheme), 1);
    // The name is put on the scheme before it is applied, since that is the name written to the
    // store.
    scheme.m_strName = classic;
    prefs.SetCurrentScheme(&scheme, 0);
    EXPECT_EQ(Stored("CurrentScheme", "Name"), classic);
    // The original colour is back, which shows that applying the scheme undid the step of one
    // above.
    EXPECT_EQ(prefs.GetFrameGuttersColor(1), gutters);
    COVDisplayScheme copy;
    ASSERT_EQ(prefs.CopyToScheme(&copy), 1);
    EXPECT_EQ(copy.m_strName, classic);
    for (int i = 0; i < COVDisplayScheme::kColorCount; ++i) EXPECT_EQ(copy.m_colors[i], scheme.m_colors[i]) << i;
    EXPECT_EQ(prefs.CopyToScheme(nullptr), 0);
    // Removing the current scheme's saved copy clears the name.
    prefs.DestroyScheme(&scheme);
    EXPECT_EQ(mgr->m_pModel->GetPrefSubset("Schemes")->GetSubsetCount(), 2u);
    EXPECT_EQ(Stored("CurrentScheme", "Name"), "");
}

TEST_F(Preferences, SystemColoursStandInUnlessRaw) {
    COVPrfVelmor& prefs = Prefs();
    prefs.SetFrameGuttersColor(0x123456);
    prefs.SetListBackColor(0x654321);
    struct Case {
        int systemColors, raw;
        COLORREF gutters;
    };
    const COLORREF face = ovui::System::sysColor(ovui::COLOR_BTNFACE).value;
    // Only the last case, system colours on and raw off, gives the button face colour; a raw read
    // returns the stored value in either mode.
    const Case cases[] = {{0, 0, 0x123456}, {0, 1, 0x123456}, {1, 1, 0x123456}, {1, 0, face}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "system " << c.systemColors << " raw " << c.raw);
        prefs.SetSystemColors(c.systemColors);
        EXPECT_EQ(prefs.GetFrameGuttersColor(c.raw), c.gutters);
        EXPECT_EQ(prefs.GetListBackColor(c.raw), 0x654321u);  // the list colours have no stand-in
    }
    COLORREF custom[16];
    for (int i = 0; i < 16; ++i) custom[i] = static_cast<COLORREF>(i * 1000);
    prefs.SetCustomColors(custom);
    // The keys count from 1 and the array from 0, so entry 15, with 15 * 1000, is stored under
    // CustomColor16.
    EXPECT_EQ(Stored("Appearance", "CustomColor16"), "15000");
    COLORREF back[16] = {};
    EXPECT_EQ(prefs.GetCustomColors(back), 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back[i], custom[i]) << i;
}

TEST_F(Preferences, AFacadeWithoutAModelAnswersNothing) {
    // Built without a frame manager, so there is no store: setters do nothing, and getters still
    // overwrite the caller's variable with 0 or empty text.
    COVPrfVelmor none;
    none.SetMaxThreads(3);
    EXPECT_EQ(none.GetMaxThreads(), 0);
    std::string text = "x";
    none.GetStartupView(text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(none.SetDirty(1), 0);
    int value = 5;
    EXPECT_EQ(none.GetNamedIntegerProp("x", value), 0);
    EXPECT_EQ(value, 0);
}

TEST_F(Preferences, TheFileLoadsOverTheDefaultsAndAnUnreadableOneShows21487) {
    std::string file;
    // Called for the file's path only; the file is then removed, so the next load finds none and
    // must still succeed.
    mgr->m_pModel->LoadPreferences(&file);
    std::remove(file.c_str());
    EXPECT_EQ(mgr->LoadPreferences(), 1);
    Prefs().SetMaxThreads(7);
    mgr->SavePreferences();
    EXPECT_EQ(Prefs().GetSearchPropsArchived(), 1);
    // Changed after the save, so the 7 read below can only have come from the file.
    mgr->m_pModel->SetPreference("General", "MaxThreads", "30");
    ASSERT_EQ(mgr->m_pModel->LoadPreferences(&file), 1);
    EXPECT_EQ(Prefs().GetMaxThreads(), 7);
    mgr->ClearShownErrors();
    // The temporary stream is destroyed at the end of this statement, which writes and closes the
    // file before it is loaded.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a preference set";
    EXPECT_EQ(mgr->LoadPreferences(), 0);
    ASSERT_EQ(ShownNumbers(), (std::vector<int>{21487}));
    EXPECT_NE(mgr->GetShownErrors()[0].find(file), std::string::npos);
    EXPECT_NE(mgr->GetPrefs(), nullptr);  // the facade stays
    // Removed so that later tests do not start from the broken file.
    std::remove(file.c_str());
}

}  // namespace
}  // namespace uiframe::test
