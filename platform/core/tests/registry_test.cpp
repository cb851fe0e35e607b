/*
 * Exercises the Registry, a tree of keys and named string values under fixed roots that is kept as
 * readable text. Most tests build a tree in memory with SetValue or LoadText and compare lookups,
 * name lists or Text() with literals. Others bind it to a file through Load, Save and the
 * process-wide TheRegistry, whose path comes from environment variables; ScopedEnv changes those
 * and restores them. Names ignore case, and a key marked read-only refuses changes until the mark
 * is taken off.
 */
#include "platform/core/registry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/file.h"

namespace {

using RegistryNames = std::vector<std::string>;

// Sets or clears an environment variable for the life of the object, then puts it back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        // Read before the change below and copied into a string, since the pointer getenv returns
        // may not stay valid once the variable is set again.
        if (const char* old = std::getenv(name)) m_old = old;
        // A null value clears the variable, while an empty string sets it to empty; the path test
        // needs both.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // No saved value means the variable was not set before, so it is removed again and not
        // left empty.
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    // A copy would put the old value back a second time, possibly while the first object is still
    // in use.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    // Optional, so a variable that was set to an empty string is told from one that was unset.
    std::optional<std::string> m_old;
};

std::string Value(const ov::Registry& reg, const char* key, const char* name) {
    // The result of GetValue is ignored: when nothing is found the marker stays in out. An empty
    // value comes back as "" and so stays distinct from a missing one.
    std::string out = "<none>";
    reg.GetValue(key, name, out);
    return out;
}

TEST(RegistryTest, SetsGetsAndDeletes) {
    ov::Registry reg;
    // An empty name addresses the key's default value, and "@" in the next call means the same.
    ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\.ovb", "", "Orvane.Bookmark"));
    ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\Orvane.Bookmark\\shell\\open\\command", "@", "orvane \"%1\""));
    ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\Orvane.Bookmark", "Name", "first"));
    ASSERT_TRUE(reg.SetValue("hkey_classes_root\\orvane.bookmark", "NAME", "second"));  // same key and value
    ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\Orvane.Bookmark", "Alpha", "a"));

    struct Case { const char* key; const char* name; const char* want; };
    const Case cases[] = {
        {"HKEY_CLASSES_ROOT\\.ovb", "", "Orvane.Bookmark"},
        {"HKEY_CLASSES_ROOT\\.OVB", "@", "Orvane.Bookmark"},  // "@" is the default value too
        {"HKEY_CLASSES_ROOT\\Orvane.Bookmark\\shell\\open\\command", "", "orvane \"%1\""},
        {"HKEY_CLASSES_ROOT\\Orvane.Bookmark\\", "name", "second"},  // a trailing backslash is allowed
        {"HKEY_CLASSES_ROOT\\Orvane.Bookmark", "", "<none>"},        // no default value set
        {"HKEY_CLASSES_ROOT\\Orvane.Bookmark\\shell", "Name", "<none>"},
        {"HKEY_CURRENT_USER\\.ovb", "", "<none>"},                    // roots are separate trees
        {"HKEY_NOWHERE\\.ovb", "", "<none>"},
    };
    // Reads only, so the rows are independent of one another and of their order.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.name);
        EXPECT_EQ(Value(reg, c.key, c.name), c.want);
    }

    // Lists carry the spelling used first: the lower-case SetValue above changed the data of Name
    // but renamed neither the key nor the value.
    EXPECT_EQ(reg.SubKeys("HKEY_CLASSES_ROOT"), (RegistryNames{".ovb", "Orvane.Bookmark"}));
    // Alpha was set after Name but is listed first, so the order is by name and not by time of
    // creation.
    EXPECT_EQ(reg.ValueNames("HKEY_CLASSES_ROOT\\Orvane.Bookmark"), (RegistryNames{"Alpha", "Name"}));
    // The default value appears in the list as an empty name.
    EXPECT_EQ(reg.ValueNames("HKEY_CLASSES_ROOT\\.ovb"), (RegistryNames{""}));
    EXPECT_TRUE(reg.KeyExists("HKEY_CLASSES_ROOT\\orvane.bookmark\\SHELL"));  // parents were created
    // Roots exist without anything having been created under them.
    EXPECT_TRUE(reg.KeyExists("HKEY_LOCAL_MACHINE"));

    EXPECT_TRUE(reg.DeleteValue("HKEY_CLASSES_ROOT\\Orvane.Bookmark", "alpha"));
    // Deleting the same value again reports false, because nothing was there to delete.
    EXPECT_FALSE(reg.DeleteValue("HKEY_CLASSES_ROOT\\Orvane.Bookmark", "alpha"));
    EXPECT_EQ(reg.ValueNames("HKEY_CLASSES_ROOT\\Orvane.Bookmark"), (RegistryNames{"Name"}));

    EXPECT_TRUE(reg.DeleteKey("HKEY_CLASSES_ROOT\\ORVANE.BOOKMARK"));  // with everything under it
    // The whole branch goes with its top key, so a path four levels down must be gone as well.
    EXPECT_FALSE(reg.KeyExists("HKEY_CLASSES_ROOT\\Orvane.Bookmark\\shell\\open\\command"));
    EXPECT_FALSE(reg.DeleteKey("HKEY_CLASSES_ROOT\\Orvane.Bookmark"));
    EXPECT_FALSE(reg.DeleteKey("HKEY_CLASSES_ROOT"));  // roots stay
    EXPECT_EQ(reg.SubKeys("HKEY_CLASSES_ROOT"), (RegistryNames{".ovb"}));

    // CreateKey also makes the missing parents, here Software, and gives the new key no values.
    ASSERT_TRUE(reg.CreateKey("HKEY_CURRENT_USER\\Software\\Orvane"));
    EXPECT_EQ(reg.SubKeys("HKEY_CURRENT_USER\\Software"), (RegistryNames{"Orvane"}));
    EXPECT_EQ(reg.ValueNames("HKEY_CURRENT_USER\\Software\\Orvane"), RegistryNames{});
}

TEST(RegistryTest, RefusesPathsThatAreNotKeys) {
    // The rejected forms are an empty path, an unknown or missing root, a leading backslash, an
    // empty name between two backslashes and a line break inside a name. A single backslash at the
    // end is not among them.
    const char* paths[] = {"", "\\", "HKEY_NOWHERE\\x", "HKEY_CLASSES_ROOT\\\\x", "\\HKEY_CLASSES_ROOT\\x",
                           "HKEY_CLASSES_ROOT\\a\nb", "Software\\Orvane"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        ov::Registry reg;
        EXPECT_FALSE(reg.SetValue(path, "n", "v"));
        EXPECT_FALSE(reg.CreateKey(path));
        EXPECT_FALSE(reg.KeyExists(path));
        // A refused path must leave no trace, not even the parents in front of the bad part. The
        // registry is new for each path, so its text must be empty.
        EXPECT_EQ(reg.Text(), "");
    }
    ov::Registry reg;
    std::string deep = "HKEY_CURRENT_USER";
    for (int i = 0; i < 600; ++i) deep += "\\k";
    EXPECT_FALSE(reg.CreateKey(deep));  // deeper than the platform allows
    // The limit for one name is 255 characters: 256 is refused here and 255 accepted on the next
    // line.
    EXPECT_FALSE(reg.CreateKey("HKEY_CURRENT_USER\\" + std::string(256, 'n')));  // name too long
    EXPECT_TRUE(reg.CreateKey("HKEY_CURRENT_USER\\" + std::string(255, 'n')));
}

TEST(RegistryTest, WritesAFileAPersonCanRead) {
    ov::Registry reg;
    // Set in an order that differs from the expected text, which is sorted by name with each
    // parent ahead of its children.
    ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\Orvane.Bookmark\\shell\\open\\command", "", "orvane \"%1\""));
    ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\.ovb", "", "Orvane.Bookmark"));
    ASSERT_TRUE(reg.SetValue("HKEY_CURRENT_USER\\Software\\Orvane", "Folder", "C:\\Orvane\\"));
    EXPECT_EQ(reg.Text(),
              "[HKEY_CLASSES_ROOT\\.ovb]\n"
              "@=\"Orvane.Bookmark\"\n"
              "\n[HKEY_CLASSES_ROOT\\Orvane.Bookmark]\n"
              "\n[HKEY_CLASSES_ROOT\\Orvane.Bookmark\\shell]\n"
              "\n[HKEY_CLASSES_ROOT\\Orvane.Bookmark\\shell\\open]\n"
              "\n[HKEY_CLASSES_ROOT\\Orvane.Bookmark\\shell\\open\\command]\n"
              "@=\"orvane \\\"%1\\\"\"\n"
              "\n[HKEY_CURRENT_USER\\Software]\n"
              "\n[HKEY_CURRENT_USER\\Software\\Orvane]\n"
              "\"Folder\"=\"C:\\\\Orvane\\\\\"\n");
}

TEST(RegistryTest, EscapedTextRoundTrips) {
    // The endings matter most: a value ending in a backslash would, if written bare, escape its
    // own closing quote. The text with line breaks has to survive a format that is read line by
    // line.
    const char* texts[] = {"", "plain", "say \"hi\"", "C:\\dir\\", "\\\"", "\"", "\\", "two\nlines\r\n",
                           "caf\xC3\xA9", "  blanks  ", "=\"x\"="};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        ov::Registry reg;
        // The empty text used as a name addresses the default value, so that form of line is
        // covered too.
        ASSERT_TRUE(reg.SetValue("HKEY_CURRENT_USER\\K", t, t));  // as value name and as value
        ov::Registry back;
        back.LoadText(reg.Text());
        std::string got = "<none>";
        EXPECT_TRUE(back.GetValue("HKEY_CURRENT_USER\\K", t, got));
        EXPECT_EQ(got, t);
        // Loading and writing again must give the same text, so repeated saves do not add further
        // escapes.
        EXPECT_EQ(back.Text(), reg.Text());
    }
}

TEST(RegistryTest, IgnoresMalformedLines) {
    ov::Registry reg;
    // A line that cannot be read is skipped alone and reading goes on. A broken or unknown header
    // also ends the current key: InBroken and InUnknownRoot must not land in .ovb, the last good
    // key before them.
    reg.LoadText(
        "\"Orphan\"=\"before any key\"\r\n"
        "[HKEY_CLASSES_ROOT\\.ovb]\r\n"
        "  @ = \"Orvane.Bookmark\"  \r\n"  // blanks around the parts are allowed
        "; a comment\r\n"
        "\"Unterminated\"=\"abc\r\n"
        "\"Dword\"=dword:00000001\r\n"
        "\"NoEquals\" \"x\"\r\n"
        "\"Trailing\"=\"x\" junk\r\n"
        "Bare=\"x\"\r\n"
        "\"Stray\"=\"C:\\dir\"\r\n"        // an unknown escape keeps its backslash
        "garbage\r\n"
        "[HKEY_CLASSES_ROOT\\Broken\r\n"
        "\"InBroken\"=\"x\"\r\n"
        "[HKEY_NOWHERE\\x]\r\n"
        "\"InUnknownRoot\"=\"x\"\r\n"
        "[HKEY_CLASSES_ROOT\\.OVB]\r\n"
        "\"Later\"=\"merged\"\r\n"
        "\"@\"=\"quoted at\"\r\n"     // the default value, as "@" is for the callers
        "@=\"last wins\"\r\n"
        "[]\r\n[\\\\]\r\n\"x\"=\"y\"\r\n");
    EXPECT_EQ(reg.SubKeys("HKEY_CLASSES_ROOT"), (RegistryNames{".ovb"}));
    // Only three names survive. Later is here because the header in capitals reopens the same key
    // instead of starting a new one.
    EXPECT_EQ(reg.ValueNames("HKEY_CLASSES_ROOT\\.ovb"), (RegistryNames{"", "Later", "Stray"}));
    // The default value is assigned three times in the text and the last line counts, unlike in a
    // Profile, where the first duplicate does.
    EXPECT_EQ(Value(reg, "HKEY_CLASSES_ROOT\\.ovb", ""), "last wins");
    EXPECT_EQ(Value(reg, "HKEY_CLASSES_ROOT\\.ovb", "Stray"), "C:\\dir");
    EXPECT_EQ(reg.SubKeys("HKEY_CURRENT_USER"), RegistryNames{});
    EXPECT_EQ(reg.SubKeys("HKEY_LOCAL_MACHINE"), RegistryNames{});
}

TEST(RegistryTest, DefaultPathFollowsTheEnvironment) {
    struct Case { const char* registry; const char* xdg; const char* home; const char* want; };
    // Sources in order of precedence: ORVANE_REGISTRY is taken as the complete path, then
    // XDG_CONFIG_HOME if it is absolute, then .config under HOME. The fixed tail is joined without
    // doubling a slash, as the "/xdg/" row shows.
    const Case cases[] = {
        {"/data/reg.reg", "/xdg", "/home/u", "/data/reg.reg"},
        {nullptr, "/xdg", "/home/u", "/xdg/orvane/registry.reg"},
        {"", "/xdg/", "/home/u", "/xdg/orvane/registry.reg"},          // empty counts as unset
        {nullptr, "relative", "/home/u", "/home/u/.config/orvane/registry.reg"},  // must be absolute
        {nullptr, nullptr, "/home/u", "/home/u/.config/orvane/registry.reg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        // All three variables are set or cleared for each row, so the environment the tests run in
        // cannot leak into the result. They are put back at the end of each pass.
        ScopedEnv r("ORVANE_REGISTRY", c.registry), x("XDG_CONFIG_HOME", c.xdg), h("HOME", c.home);
        EXPECT_EQ(ov::Registry::DefaultPath(), c.want);
    }
}

TEST(RegistryTest, SavesAndReopensTheProcessRegistry) {
    // Built from the current directory, so the path in the variable is absolute.
    const std::string folder = ov::JoinPath(ov::CurrentDirectory(), "registry_home");
    const std::string path = ov::JoinPath(folder, "sub/registry.reg");
    std::filesystem::remove_all(folder);
    // Must come before ReopenTheRegistry, which takes its path from this variable.
    ScopedEnv env("ORVANE_REGISTRY", path.c_str());
    std::string error;

    ASSERT_TRUE(ov::ReopenTheRegistry(error)) << error;  // a missing file is an empty tree
    ov::Registry& reg = ov::TheRegistry();
    EXPECT_EQ(reg.Path(), path);
    EXPECT_EQ(reg.Text(), "");
    {
        // The calls in this block run while their own thread holds the mutex, so SetValue and Save
        // must not wait for it. The braces release it before the file is read back.
        ov::Lock hold(reg.Mutex());  // several steps as one
        ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\.ovb", "", "Orvane.Bookmark"));
        ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\.ovb", "Content Type", "text/x-\"ovb\""));
        ASSERT_TRUE(reg.Save(error)) << error;  // creates the folders
    }
    std::optional<std::string> bytes = ov::ReadFileBytes(path, error);
    ASSERT_TRUE(bytes) << error;
    // Compares raw bytes, which also fixes the order: the default value comes ahead of the named
    // one.
    EXPECT_EQ(*bytes, "[HKEY_CLASSES_ROOT\\.ovb]\n@=\"Orvane.Bookmark\"\n\"Content Type\"=\"text/x-\\\"ovb\\\"\"\n");

    ASSERT_TRUE(reg.DeleteKey("HKEY_CLASSES_ROOT\\.ovb"));  // unsaved: reopening brings it back
    ASSERT_TRUE(ov::ReopenTheRegistry(error)) << error;
    // Asks TheRegistry() again after the reopening, and the value name in lower case still finds
    // "Content Type".
    EXPECT_EQ(Value(ov::TheRegistry(), "HKEY_CLASSES_ROOT\\.ovb", "content type"), "text/x-\"ovb\"");
    std::filesystem::remove_all(folder);
}

TEST(RegistryTest, NeverOverwritesAFileItCouldNotRead) {
    const std::string path = "registry_unreadable.reg";
    // A directory stands in for a file that exists but fails to read. A missing file would not do,
    // since that counts as an empty tree.
    std::filesystem::create_directories(path);  // exists, but is no readable file
    ov::Registry reg;
    std::string error;
    EXPECT_FALSE(reg.Load(path, error));
    EXPECT_FALSE(error.empty());
    // The tree can still be changed in memory after the failed Load; only writing it back is
    // refused, because that would replace content never read.
    ASSERT_TRUE(reg.SetValue("HKEY_CURRENT_USER\\K", "n", "v"));
    error.clear();
    EXPECT_FALSE(reg.Save(error));
    EXPECT_FALSE(error.empty());

    // A registry that was never loaded from a path has nowhere to save to.
    ov::Registry unbound;
    EXPECT_FALSE(unbound.Save(error));
    std::filesystem::remove_all(path);
}

TEST(RegistryTest, ReadOnlyKeysStayAsTheyAre) {
    ov::Registry reg;
    // The mark stands after the closing bracket. Kept and Other receive it; Below shows that it is
    // not inherited.
    reg.LoadText(
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept] read-only\n"
        "\"Name\"=\"kept\"\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept\\Below]\n"
        "\"Free\"=\"x\"\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]  READ-ONLY  \n"   // blanks and case do not matter
        "[HKEY_LOCAL_MACHINE] read-only\n"                     // roots never are
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Odd] readonly\n"         // no key line
        "\"Lost\"=\"x\"\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\x] read-only]\n");     // a key named "x] read-only"
    EXPECT_TRUE(reg.IsReadOnly("HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept"));
    EXPECT_TRUE(reg.IsReadOnly("hkey_local_machine\\software\\other"));
    EXPECT_FALSE(reg.IsReadOnly("HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept\\Below"));
    EXPECT_FALSE(reg.IsReadOnly("HKEY_LOCAL_MACHINE"));
    EXPECT_FALSE(reg.KeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Odd"));
    // The last bracket closes the header here, so the words before it belong to the name and mark
    // nothing.
    EXPECT_FALSE(reg.IsReadOnly("HKEY_LOCAL_MACHINE\\SOFTWARE\\x] read-only"));
    EXPECT_TRUE(reg.KeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\x] read-only"));

    struct Case { const char* key; const char* value; bool ok; int error; };
    // EINVAL stands for a root or a path with no valid root, ENOENT for a missing key or value,
    // and EACCES for a read-only key or one with such a key below it. A missing value in a
    // read-only key gives ENOENT, not EACCES. Row order counts at the end: Free is deleted before
    // the key that holds it.
    const Case deletions[] = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept", nullptr, false, EACCES},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE", nullptr, false, EACCES},           // holds read-only keys
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept", "Name", false, EACCES},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept", "None", false, ENOENT},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Missing", nullptr, false, ENOENT},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Missing", "Name", false, ENOENT},
        {"HKEY_LOCAL_MACHINE", nullptr, false, EINVAL},
        {"HKEY_NOWHERE\\x", "Name", false, EINVAL},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept\\Below", "Free", true, 0},     // a key of its own
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept\\Below", nullptr, true, 0},
    };
    for (const auto& c : deletions) {
        SCOPED_TRACE(std::string(c.key) + " / " + (c.value ? c.value : "(key)"));
        int error = 0;
        // A null value selects the deletion of the key itself. The error starts at 0 and must
        // still be 0 after a success.
        EXPECT_EQ(c.value ? reg.DeleteValue(c.key, c.value, &error) : reg.DeleteKey(c.key, &error), c.ok);
        EXPECT_EQ(error, c.error);
    }
    EXPECT_FALSE(reg.SetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept", "Name", "changed"));
    EXPECT_EQ(Value(reg, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept", "Name"), "kept");
    // The mark protects the key and its values but does not prevent new keys below it.
    EXPECT_TRUE(reg.CreateKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept\\New"));

    // The mark is written back, and read again as written.
    const std::string text = reg.Text();
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept] read-only\n\"Name\"=\"kept\"\n"), std::string::npos) << text;
    ov::Registry back;
    back.LoadText(text);
    EXPECT_EQ(back.Text(), text);
    EXPECT_TRUE(back.IsReadOnly("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other"));

    // Roots cannot be marked, and marking a missing key fails instead of creating it.
    EXPECT_FALSE(reg.SetReadOnly("HKEY_LOCAL_MACHINE", true));
    EXPECT_FALSE(reg.SetReadOnly("HKEY_LOCAL_MACHINE\\SOFTWARE\\Missing", true));
    ASSERT_TRUE(reg.SetReadOnly("HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept", false));
    ASSERT_TRUE(reg.SetReadOnly("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", false));
    // Works only now that both marks below SOFTWARE are off; the same call was refused with EACCES
    // in the table above.
    EXPECT_TRUE(reg.DeleteKey("HKEY_LOCAL_MACHINE\\SOFTWARE"));
}

}  // namespace
