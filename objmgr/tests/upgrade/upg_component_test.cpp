// The token text form and the upgrade component set: compiled records, flags, checks and the
// upgrade message.
#include "objmgr/upgrade/upg_component.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A token is the length, a star and the text. AddString appends, which the leading "x" shows: it
// must still be there afterwards.
TEST(UpgTokenTest, WritesTokens) {
    struct Case { const char* value; const char* want; };
    const Case cases[] = {
        {nullptr, "0*"},
        {"", "0*"},
        {"abc", "3*abc"},
        {"a*b", "3*a*b"},  // the length delimits, no escaping
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        std::string text = "x";
        AddString(text, c.value);
        EXPECT_EQ(text, std::string("x") + c.want);
    }
}

// The result is the position after the token, or -1 if none can be read. In "3*abc0*" the first
// token takes positions 0 to 4 and gives 5; the second, "0*", takes 5 and 6 and gives 7. The
// output is emptied on failure too, so "old" never survives.
TEST(UpgTokenTest, ReadsTokens) {
    struct Case { std::string text; int start; int want; const char* out; };
    const Case cases[] = {
        {"3*abc0*", 0, 5, "abc"},
        {"3*abc0*", 5, 7, ""},
        {"3*a*b", 0, 5, "a*b"},                // a value holding "*"
        {"abc", 0, -1, ""},                    // no "*"
        {"3*abc", 5, -1, ""},                  // at the end
        {"3*abc", 9, -1, ""},                  // past the end
        {"9*abc", 0, 5, "abc"},                // a length past the end: what is left, at the end
        {"99999999999999999999*x", 0, 22, "x"},  // an overflowing length is clamped
        {"x2*ab", 0, 3, ""},                   // non-digits give 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " at " + std::to_string(c.start));
        std::string out = "old";
        EXPECT_EQ(ReadString(c.text, c.start, out), c.want);
        EXPECT_EQ(out, c.out);
    }
    std::string out;
    // The inner call gives 5, the length of the text, and that is then the start of the outer
    // call. A loop that feeds each result into the next call therefore ends even on a length that
    // is too large.
    EXPECT_EQ(ReadString("9*abc", ReadString("9*abc", 0, out), out), -1);  // the next call finds no token
}

TEST(UpgTokenTest, SetsAndReplaces) {
    std::string text = "old";
    SetString(text, nullptr);
    EXPECT_EQ(text, "");
    SetString(text, "new");
    EXPECT_EQ(text, "new");
    SetString(text, "");
    EXPECT_EQ(text, "");

    // The result says whether anything was replaced, not how often: two occurrences still give 1.
    // A null replacement counts as empty text, and a null target gives 0.
    struct Case { const char* text; const char* token; const char* with; int want; const char* result; };
    const Case cases[] = {
        {"%1 and %1", "%1", "x", 1, "x and x"},
        {"%1 and %1", "%1", "a%1b", 1, "a%1b and a%1b"},  // a replacement holding its token: once
        {"none", "%1", "x", 0, "none"},
        {"%1%1", "%1", nullptr, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string s = c.text;
        EXPECT_EQ(ReplaceToken(&s, c.token, c.with), c.want);
        EXPECT_EQ(s, c.result);
    }
    EXPECT_EQ(ReplaceToken(nullptr, "%1", "x"), 0);
}

// With the default method "Database" the found version is the database version that the test
// passes to CheckVersions, so no file or variable is needed.
VerComponentInfo Component(const std::string& name, const std::string& flag, const std::string& min = "",
                           const std::string& max = "", const std::string& method = "Database") {
    VerComponentInfo c;
    c.m_name = name;
    c.m_startupFlag = flag;
    c.m_minVersion = min;
    c.m_maxVersion = max;
    c.m_versionMethod = method;
    return c;
}

// Adding a name twice keeps one record. Equal flags stay as they are, and flags that differ in any
// way become "Y".
TEST(UpgComponentTest, MergesStartupFlagsOfTheSameName) {
    struct Case { const char* present; const char* added; const char* want; };
    const Case cases[] = {
        {"Y", "N", "Y"},
        {"", "Y", "Y"},
        {"N", "", "Y"},  // any difference gives "Y"
        {"N", "N", "N"},
        {"Y", "Y", "Y"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.present) + " + " + c.added);
        COVUpgComponent set;
        EXPECT_EQ(set.AddComponent(Component("Client", c.present, "1.0")), 1);
        // Gives 1 as well, although only the flag is merged: the minimum 9.0 of this second record
        // is dropped and 1.0 stays.
        EXPECT_EQ(set.AddComponent(Component("Client", c.added, "9.0")), 1);
        VerComponentInfo* info = nullptr;
        set.GetFirstComponent(&info);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->m_startupFlag, c.want);
        EXPECT_EQ(info->m_minVersion, "1.0");  // the present record stays
        // With a single record the next step is already the end, which gives -1 and a null
        // pointer. The null is what ends the iterating loop in the next test.
        EXPECT_EQ(set.GetNextComponent(&info), -1);
        EXPECT_EQ(info, nullptr);
    }
}

TEST(UpgComponentTest, CompilesAndReadsRecordsBack) {
    COVUpgComponent set;
    VerComponentInfo c = Component("Client*Program", "Y", "1.0", "", "FileVersion");
    c.m_locateMethod = "Orvane Home";
    c.m_versionInfo = "verrespack.ENU";
    c.m_foundVersion = "not compiled";
    std::string one;
    set.CompileComponent(c, one);
    // The outer 77 is the length of all nine tokens of the record: 3 + 17 + 5 + 2 + 14 + 2 + 14 +
    // 17 + 3. The name holds a star and needs no escaping because its length 14 delimits it. An
    // empty field still takes its "0*", as the fields are told apart by position only.
    EXPECT_EQ(one, "77*1*114*Client*Program3*1.00*11*Orvane Home0*11*FileVersion14*verrespack.ENU1*Y");
    VerComponentInfo* info = nullptr;
    set.GetFirstComponent(&info);
    EXPECT_EQ(info, nullptr);  // compiling empties the set

    std::string two;
    set.AddComponent(Component("Zeta", "N"));
    set.CompileComponent(Component("Alpha", ""), two);  // with the set's records, in name order
    COVUpgComponent back;
    // The last piece is a well-formed outer token, but its content "3*abc" holds one token where a
    // record needs eight. The records read before it stay in the set.
    back.UnCompileComponent(one + two + "5*3*abc", nullptr);  // stops at the record it cannot read
    std::vector<std::string> names;
    for (back.GetFirstComponent(&info); info; back.GetNextComponent(&info)) names.push_back(info->m_name);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Client*Program", "Zeta"}));
    back.GetFirstComponent(&info);
    back.GetNextComponent(&info);
    EXPECT_EQ(info->m_recordVersion, "1");
    EXPECT_EQ(info->m_locateMethod, "Orvane Home");
    EXPECT_EQ(info->m_versionInfo, "verrespack.ENU");
    // The found version is not part of the compiled text, so it comes back empty and has to be
    // determined by a new check.
    EXPECT_EQ(info->m_foundVersion, "");

    VerComponentInfo target;
    // Given a target, the call reads the records into it one after the other, so it ends up with
    // the last one.
    back.UnCompileComponent(one + two, &target);
    EXPECT_EQ(target.m_name, "Zeta");  // the last record read, and the set emptied
    COVUpgComponent empty;
    empty.UnCompileComponent(two, &target);
    empty.GetFirstComponent(&info);
    EXPECT_EQ(info, nullptr);

    // Eight tokens read, the ninth (the flag) missing: accepted with an empty flag.
    VerComponentInfo r;
    EXPECT_EQ(set.Read(&r, "1*12*Nm0*0*0*0*0*0*"), 1);
    EXPECT_EQ(r.m_name, "Nm");
    EXPECT_EQ(r.m_startupFlag, "");
    EXPECT_EQ(set.Read(&r, "1*12*Xy0*0*"), 0);  // the first eight are needed
    // The fields are filled while the tokens are read, so a failed Read leaves the record partly
    // changed. A caller must go by the result and not by the content.
    EXPECT_EQ(r.m_name, "Xy");
}

// The found version of the "Database" components is 7.0. Schema needs at least 8.0 and is too low;
// Client has no minimum and is in range, but its maximum 9.5 makes a newer version known.
TEST(UpgComponentTest, ChecksStartupComponentsAndBuildsTheMessage) {
    COVUpgComponent set;
    set.AddComponent(Component("Schema", "Y", "8.0", "9.0"));    // below: 7.0
    set.AddComponent(Component("Client", "Y", "", "9.5"));       // inside, newer available
    set.AddComponent(Component("Lower", "y", "8.0"));            // "y" is not checked at start-up
    VerComponentInfo empty = Component("Blank", "Y", "", "", "Environment");
    empty.m_versionInfo = "OVTEST_NO_SUCH_VARIABLE";
    empty.m_minVersion = "1.0";
    set.AddComponent(empty);                                      // below: not found
    // An odd starting value shows that CheckVersions sets the result itself and does not depend on
    // what the caller left in it.
    int required = 7;
    set.CheckVersions(required, nullptr, "7.0", "client.cfg", 0);
    EXPECT_EQ(required, 1);
    EXPECT_EQ(set.GetLanguage(), "ENU");
    EXPECT_EQ(set.GetDbVersion(), "7.0");
    EXPECT_EQ(set.GetCfgFile(), "client.cfg");
    // Placeholders 1 to 4 stand for the name and the found, minimum and maximum versions, and the
    // second argument replaces an empty maximum. Only components that need an upgrade get a line,
    // in name order, so Client and Lower do not appear.
    EXPECT_STREQ(set.GetUpgradeMessage("%1 is %2, needs %3 to %4.", "any"),
                 "Blank is 0.0, needs 1.0 to any.\nSchema is 7.0, needs 8.0 to 9.0.\n");
    // Without a format the four values are joined by blanks, and an empty text for a missing
    // maximum falls back to "Any Version".
    EXPECT_STREQ(set.GetUpgradeMessage(nullptr, ""), "Blank 0.0 1.0 Any Version\nSchema 7.0 8.0 9.0\n");
    VerComponentInfo* info = set.ForceReqAtStartup("Client");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_newerVersion, 1);
    EXPECT_EQ(info->m_upgradeRequired, 0);
    EXPECT_EQ(set.ForceReqAtStartup("Nothing"), nullptr);

    // All components with the stored texts: "Lower" is checked now; the flags stay.
    VerComponentMap* all = set.GetVerComponentList();
    EXPECT_EQ(all->at("Lower").m_upgradeRequired, 1);
    EXPECT_EQ(all->at("Lower").m_foundVersion, "7.0");
    set.CheckVersions(required, "DEU", "8.5", nullptr, 0);  // a null configuration file keeps the stored one
    EXPECT_EQ(required, 1);                                 // "Blank" is still below
    EXPECT_EQ(set.GetCfgFile(), "client.cfg");
    EXPECT_EQ(all->at("Schema").m_upgradeRequired, 1);      // a check never clears a flag

    // Affects the components whose version comes from the database: Schema loses its start-up
    // flag, while Blank, which is read from the environment, keeps it.
    set.MakeDbNotRequired();
    EXPECT_EQ(all->at("Schema").m_startupFlag, "N");
    EXPECT_EQ(all->at("Blank").m_startupFlag, "Y");

    COVUpgComponent none;
    none.AddComponent(Component("Fine", "Y"));
    // A component without bounds is in range whatever its version, so the result left at 1 by the
    // earlier checks goes back to 0.
    none.CheckVersions(required, "ENU", "1.0", "", 0);
    EXPECT_EQ(required, 0);
    EXPECT_STREQ(none.GetUpgradeMessage(nullptr, nullptr), "");
}

TEST(UpgComponentTest, ListsStartupVersionsIntoABuffer) {
    COVUpgComponent set;
    set.AddComponent(Component("Alpha", "Y"));
    set.AddComponent(Component("Beta", "Y"));
    set.AddComponent(Component("Gamma", "N"));
    int required = 0;
    set.CheckVersions(required, "ENU", "2.1", "", 0);
    // 11 characters, 2 for the line break and 10 more make 23. A buffer of 15 takes the first
    // entry only and gives 16, one more than its size, which tells the caller that entries were
    // left out. A buffer of 5 takes none and gives 6.
    const std::string both = "Alpha = 2.1\r\nBeta = 2.1";
    struct Case { int size; int want; std::string text; };
    const Case cases[] = {
        {40, static_cast<int>(both.size()), both},
        {static_cast<int>(both.size()), static_cast<int>(both.size()), both},  // exactly full: unterminated
        {15, 16, "Alpha = 2.1"},  // the second entry does not fit
        {5, 6, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // One byte more than the size that is passed on, holding a marker that must survive the
        // call.
        std::vector<char> buffer(static_cast<size_t>(c.size) + 1, 'z');
        EXPECT_EQ(set.GetComponentVersions(buffer.data(), c.size), c.want);
        // The length is bounded because a buffer that is exactly full has no terminator.
        EXPECT_EQ(std::string(buffer.data(), strnlen(buffer.data(), static_cast<size_t>(c.size))), c.text);
        // The rest of the buffer up to its size is filled with zeros, not just the byte after the
        // text.
        for (int i = static_cast<int>(c.text.size()); i < c.size; ++i) EXPECT_EQ(buffer[static_cast<size_t>(i)], '\0');
        EXPECT_EQ(buffer.back(), 'z');  // nothing written past size
    }
    COVUpgComponent unchecked;
    unchecked.AddComponent(Component("Never", "Y"));
    char small[20];
    // A component that was never checked is listed with the version 0.0.
    EXPECT_EQ(unchecked.GetComponentVersions(small, sizeof small), 11);
    EXPECT_STREQ(small, "Never = 0.0");
}

TEST(UpgComponentTest, CopiesKeepTheirOwnSet) {
    COVUpgComponent set;
    set.AddComponent(Component("Alpha", "Y", "9.0"));
    int required = 0;
    set.CheckVersions(required, "ENU", "1.0", "a.cfg", 0);
    set.GetUpgradeMessage(nullptr, nullptr);
    VerComponentInfo* info = nullptr;
    set.GetFirstComponent(&info);
    COVUpgComponent copy(set);
    EXPECT_EQ(copy.GetNextComponent(&info), -1);  // the copy iterates afresh
    copy.GetFirstComponent(&info);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_foundVersion, "1.0");
    EXPECT_EQ(copy.GetCfgFile(), "a.cfg");
    // Empties the copy only; the assignment from the original and the last step below rely on the
    // original still having its component.
    copy.ClearMap();
    COVUpgComponent assigned;
    assigned = set;
    EXPECT_STREQ(assigned.GetUpgradeMessage(nullptr, nullptr), "Alpha 1.0 9.0 Any Version\n");
    set.GetFirstComponent(&info);
    EXPECT_NE(info, nullptr);  // the original kept its set
}

}  // namespace
