/*
 * Parses small INI texts into a Profile, reads and edits them, and compares both the answers and
 * the full text with literal expectations. Sections and keys match without regard to case, and
 * where a key occurs twice the first one answers. Edits through Set and Remove have to leave
 * unrelated lines byte for byte as they were, so edit tests compare Text() as a whole. The last
 * tests bind a profile to a file with Open and Save, working in the current directory and clearing
 * up the names they use.
 */
#include "platform/core/profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

TEST(ProfileTest, ReadsValuesAsThePlatformDoes) {
    struct Case { const char* text; const char* section; const char* key; const char* want; };
    // One reading rule per row, so a failure points at the rule. When adding rows, note that a hex
    // escape swallows any hex digits that follow it: \xA9 directly before a letter such as b would
    // form a different character.
    const Case cases[] = {
        {"[A]\nk = v \n", "A", "k", "v"},                      // trimmed
        {"[A]\nk=\t  two words\t\n", "A", "k", "two words"},   // inner blanks kept
        {"[a]\nK=\"quoted\"\n", "A", "k", "quoted"},           // case-insensitive, quotes removed
        {"[A]\nk='single'\n", "A", "k", "single"},             // single quotes too
        {"[A]\nk=\" padded \"\n", "A", "k", " padded "},       // blanks inside quotes kept
        {"[A]\nk=\"\"twice\"\"\n", "A", "k", "\"twice\""},     // only one pair removed
        {"[A]\nk=\"open'\n", "A", "k", "\"open'"},             // unmatched quotes kept
        {"[A]\nk=\"\n", "A", "k", "\""},                       // a lone quote is a value
        {"[ Sec Name ]\nkey=1\n", "sec name", "KEY", "1"},     // header name trimmed
        {"[A]\nk=1\nk=2\n", "A", "k", "1"},                    // first of duplicates wins
        {"[A]\nx=1\n[B]\n[A]\nk=2\n", "A", "k", "2"},          // a section written twice is one
        {"[A]\nk=1\n[a]\nk=2\n", "A", "k", "1"},               // ... and its first key counts
        {"[A]\n;k=1\n", "A", "k", "def"},                      // comment
        {"[A]\n  ; k=1\n", "A", "k", "def"},                   // indented comment
        {"[A]\n#k=1\n", "A", "#k", "1"},                       // '#' starts no comment
        {"[A]\r\nk=v\r\n", "A", "k", "v"},                     // CRLF
        {"k=early\n[A]\nk=v\n", "A", "k", "v"},                // key before any section ignored
        {"k=early\n", "", "k", "def"},                         // ... even for an empty section name
        {"[A]\nk=v\n", "B", "k", "def"},                       // missing section
        {"[A]\nother=v\n", "A", "k", "def"},                   // missing key
        {"[A]\nk\nk=v\n", "A", "k", "v"},                      // a line without '=' is no key
        {"[A]\nk=\n", "A", "k", ""},                           // empty value is not missing
        {"[A]\nk=a=b\n", "A", "k", "a=b"},                     // first '=' separates
        {"[A]\n k =x\n", "A", "k", "x"},                       // key trimmed
        {"[A]\nk=caf\xC3\xA9 \xE2\x82\xAC\n", "A", "k", "caf\xC3\xA9 \xE2\x82\xAC"},  // UTF-8 bytes kept
        {"\xEF\xBB\xBF[A]\nk=v\n", "A", "k", "v"},            // byte-order mark skipped
        {"[A\nk=v\n", "A", "k", "v"},                          // header missing its ']'
        {"[A]\nk=v", "A", "k", "v"},                           // no final line break
    };
    for (const auto& c : cases) {
        // The traced text is the row's only label in the failure output, since the rows carry no
        // names.
        SCOPED_TRACE(c.text);
        ov::Profile p = ov::Profile::Parse(c.text);
        EXPECT_EQ(p.Get(c.section, c.key, "def"), c.want);
        // The default "def" doubles as the mark for a missing key, so no row may use it as a real
        // value. For "k=" the wanted text is empty, which differs from "def", so Has must be true;
        // for ";k=1" it is "def" and Has must be false.
        EXPECT_EQ(p.Has(c.section, c.key), std::string(c.want) != "def");
    }
}

TEST(ProfileTest, CutsValuesToTheReadBuffer) {
    const std::string longValue(600, 'x');
    // The value is longer than the limit of 511 used below, and Utf holds three characters of two
    // bytes each, which tells a limit in characters from one in bytes.
    ov::Profile p = ov::Profile::Parse("[Orvane]\nRepositoryFile=" + longValue + "\nShort=abc\nUtf=\xC3\xA9\xC3\xA9\xC3\xA9\n");
    EXPECT_EQ(p.Get("Orvane", "RepositoryFile", "", 511), std::string(511, 'x'));
    // Without a limit all 600 characters come back, so the cut belongs to the single read and the
    // stored value stays whole.
    EXPECT_EQ(p.Get("Orvane", "RepositoryFile"), longValue);
    EXPECT_EQ(p.Get("Orvane", "Short", "", 511), "abc");
    EXPECT_EQ(p.Get("Orvane", "Missing", "defaultText", 7), "default");  // the default is cut too
    // The limit counts characters: 2 yields four bytes here, where a byte limit would yield one
    // character.
    EXPECT_EQ(p.Get("Orvane", "Utf", "", 2), "\xC3\xA9\xC3\xA9");           // whole characters
}

TEST(ProfileTest, ListsSectionsAndKeysInFileOrder) {
    // DataSources appears twice in different case. Its second part adds Sample to the list, while
    // "local=again" repeats Local and adds nothing. Server and Sample have empty values but still
    // count as keys; the comment and the line without '=' do not.
    ov::Profile p = ov::Profile::Parse(
        "top=ignored\n"
        "[DataSources]\nLocal=My Laptop\nServer=\n; Old=x\nnoequals\n"
        "[Local]\nDockConnString=x\n"
        "[datasources]\nSample=\nlocal=again\n");
    // The spelling reported is that of the first occurrence, whatever case the caller or later
    // headers use.
    EXPECT_EQ(p.Sections(), (Names{"DataSources", "Local"}));
    EXPECT_EQ(p.Keys("DATASOURCES"), (Names{"Local", "Server", "Sample"}));
    EXPECT_EQ(p.Keys("Missing"), Names{});
    EXPECT_TRUE(p.HasSection("local"));
    EXPECT_FALSE(p.HasSection("Preload"));
}

TEST(ProfileTest, LargeSectionsKeepTheFirstOfEveryNameInAnyCase) {
    // More keys and sections than a short sort handles alone, each name twice in other cases.
    std::string text;
    Names firstSections;
    for (int round = 0; round < 2; ++round) {
        // Counting down makes the file order Sec24 to Sec0, which no ascending sort of the names
        // would produce. A lookup that sorts internally must therefore still report names by
        // position.
        for (int s = 24; s >= 0; --s) {
            const std::string section = (round ? "SEC" : "Sec") + std::to_string(s);
            text += "[" + section + "]\n";
            // Only the first round supplies expected names, because the headers of the second
            // round repeat the same sections in capitals.
            if (!round) firstSections.push_back(section);
            // Five names over 21 keys: key0 from 60, 45, 30, 15 and 0, the first one counting.
            for (int k = 60; k >= 0; k -= 3) {
                // The digit is k % 5 and the case depends on whether k is even: 60 gives kEY0, 57
                // Key2, 54 kEY4, 51 Key1 and 48 kEY3. From 45 on the digits repeat, so these five
                // spellings, in this order, are what Keys must return.
                const std::string key = (round ? "KEY" : k % 2 ? "Key" : "kEY") + std::to_string(k % 5);
                // The value records where the line came from as round and k, so a wrong pick shows
                // which duplicate was taken.
                text += key + "=" + std::to_string(round) + "." + std::to_string(k) + "\n";
            }
        }
    }
    ov::Profile p = ov::Profile::Parse(text);
    EXPECT_EQ(p.Sections(), firstSections);
    EXPECT_EQ(p.Keys("sec0"), (Names{"kEY0", "Key2", "kEY4", "Key1", "kEY3"}));
    // Key0 is written at 60, 45, 30, 15 and 0 in both rounds, and the first of these ten lines is
    // round 0 with k = 60.
    EXPECT_EQ(p.Get("SEC7", "KEY0"), "0.60");
    EXPECT_EQ(p.Get("sec7", "key1"), "0.51");
    EXPECT_EQ(p.Get("Sec24", "kEy3"), "0.48");
}

TEST(ProfileTest, CutsNameListsToTheBuffer) {
    // "Local\0Server\0Sample\0" and the closing NUL need 21 bytes.
    ov::Profile p = ov::Profile::Parse("[S]\nLocal=1\nServer=2\nSample=3\n[\xC3\xA9t\xC3\xA9]\n");
    // Two of the bytes go to the terminators, so bytes - 2 remain for names and separators. With
    // 10, eight bytes are left: "Local", its NUL and "Se". With 15, thirteen hold "Local",
    // "Server" and both separators, leaving nothing of Sample.
    struct Case { size_t bytes; Names want; };
    const Case cases[] = {
        {21, {"Local", "Server", "Sample"}},  // exactly enough
        {20, {"Local", "Server", "Sampl"}},   // the last name loses a character
        {15, {"Local", "Server"}},            // the cut falls on a separator
        {10, {"Local", "Se"}},
        {2, {}},                              // room only for the terminators
        {0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(p.Keys("S", c.bytes), c.want);
    }
    // "S\0" then a two-byte character cut after its first byte: that byte is dropped.
    EXPECT_EQ(p.Sections(5), (Names{"S"}));
    // Four bytes now hold S, its NUL and the whole two-byte character; the rest of the name is
    // cut.
    EXPECT_EQ(p.Sections(6), (Names{"S", "\xC3\xA9"}));
}

// Holds the kinds of line an edit must leave alone: comments, blanks around '=', trailing blanks,
// free text and an empty line. The empty line and comment above [Preload] count as part of what
// follows, which decides where a key appended to [Orvane] goes. The expected texts below repeat
// this one, so change them together.
const char kFixture[] =
    "; settings\n"
    "[Orvane]\n"
    "ApplicationName = Sales   \n"
    "; the file to load\n"
    "RepositoryFile=old.rep\n"
    "free text line\n"
    "\n"
    "; about preloads\n"
    "[Preload]\n"
    "View1=Accounts\n";

TEST(ProfileTest, WritesBackChangingOnlyWhatItMust) {
    struct Case { const char* what; const char* section; const char* key; const char* value; const char* want; };
    const Case cases[] = {
        {"replaced in place", "orvane", "repositoryfile", "new.rep",
         "; settings\n[Orvane]\nApplicationName = Sales   \n; the file to load\nRepositoryFile=new.rep\n"
         "free text line\n\n; about preloads\n[Preload]\nView1=Accounts\n"},
        {"key spelling and blanks around '=' kept", "Orvane", "APPLICATIONNAME", "Service",
         "; settings\n[Orvane]\nApplicationName = Service\n; the file to load\nRepositoryFile=old.rep\n"
         "free text line\n\n; about preloads\n[Preload]\nView1=Accounts\n"},
        {"appended after the section's last line, before what belongs to the next", "Orvane", "TempDir", "/tmp",
         "; settings\n[Orvane]\nApplicationName = Sales   \n; the file to load\nRepositoryFile=old.rep\n"
         "free text line\nTempDir=/tmp\n\n; about preloads\n[Preload]\nView1=Accounts\n"},
        {"appended to the last section", "Preload", "View2", "Contacts",
         "; settings\n[Orvane]\nApplicationName = Sales   \n; the file to load\nRepositoryFile=old.rep\n"
         "free text line\n\n; about preloads\n[Preload]\nView1=Accounts\nView2=Contacts\n"},
        {"new section at the end", "DataSources", "Local", "Local Database",
         "; settings\n[Orvane]\nApplicationName = Sales   \n; the file to load\nRepositoryFile=old.rep\n"
         "free text line\n\n; about preloads\n[Preload]\nView1=Accounts\n\n[DataSources]\nLocal=Local Database\n"},
        {"a value with outer blanks is quoted", "Preload", "View1", " padded ",
         "; settings\n[Orvane]\nApplicationName = Sales   \n; the file to load\nRepositoryFile=old.rep\n"
         "free text line\n\n; about preloads\n[Preload]\nView1=\" padded \"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from a fresh parse, so the rows do not build on one another.
        ov::Profile p = ov::Profile::Parse(kFixture);
        ASSERT_TRUE(p.Set(c.section, c.key, c.value));
        // Comparing the whole text catches stray changes to lines the edit had no business with,
        // which reading back the one key would not show.
        EXPECT_EQ(p.Text(), c.want);
        // The row with outer blanks reads back without its added quotes, so quoting stays
        // invisible to callers.
        EXPECT_EQ(p.Get(c.section, c.key), c.value);
    }
}

TEST(ProfileTest, ReplacesOnlyTheKeyThatCounts) {
    // Section A is split by B and holds k twice. Get answers from the first k, so Set has to
    // change that line; changing k=2 would leave the old answer in force.
    ov::Profile p = ov::Profile::Parse("[A]\nk=1\n[B]\nx=0\n[A]\nk=2\nj=3\n");
    ASSERT_TRUE(p.Set("A", "k", "9"));
    ASSERT_TRUE(p.Set("A", "new", "4"));  // at the end of the section's last occurrence
    EXPECT_EQ(p.Text(), "[A]\nk=9\n[B]\nx=0\n[A]\nk=2\nj=3\nnew=4\n");
}

TEST(ProfileTest, NewLinesFollowTheFilesLineEndings) {
    // A new section brings three line breaks with it: the empty line before the header, the
    // header's own and the key's. All of them must be CRLF here.
    ov::Profile crlf = ov::Profile::Parse("[A]\r\nk=1\r\n");
    ASSERT_TRUE(crlf.Set("A", "j", "2"));
    ASSERT_TRUE(crlf.Set("B", "m", "3"));
    EXPECT_EQ(crlf.Text(), "[A]\r\nk=1\r\nj=2\r\n\r\n[B]\r\nm=3\r\n");

    // The last line has no break, so one must be added before j=2 or the two would merge into
    // "k=1j=2".
    ov::Profile unfinished = ov::Profile::Parse("[A]\nk=1");
    ASSERT_TRUE(unfinished.Set("A", "j", "2"));
    EXPECT_EQ(unfinished.Text(), "[A]\nk=1\nj=2\n");

    // With no earlier text there is no empty line before the header, and the line ending falls
    // back to a plain newline.
    ov::Profile empty;
    ASSERT_TRUE(empty.Set("A", "k", "v"));
    EXPECT_EQ(empty.Text(), "[A]\nk=v\n");

    // The mark must stay the first three bytes of the text, and the header right behind it must
    // still be found, or Set would append a second [A].
    ov::Profile bom = ov::Profile::Parse("\xEF\xBB\xBF[A]\r\nk=1\r\n");
    ASSERT_TRUE(bom.Set("A", "k", "2"));
    EXPECT_EQ(bom.Text(), "\xEF\xBB\xBF[A]\r\nk=2\r\n");
}

TEST(ProfileTest, ValuesReadBackAsWritten) {
    // Reading strips one pair of outer quotes and outer blanks, so such values need an extra pair
    // when written. The value "quoted" with its quotes, written bare, would come back without
    // them.
    const char* values[] = {"", "plain", " lead", "trail ", "\"quoted\"", "'single'", "\"", "\"\"",
                            "a \"middle\" b", "x=y", "; not a comment", "caf\xC3\xA9"};
    for (const char* v : values) {
        SCOPED_TRACE(v);
        ov::Profile p;
        ASSERT_TRUE(p.Set("S", "k", v));
        // Goes through the text and a new parse instead of asking p, so that what was written is
        // tested and not what p remembers. The default "def" tells a lost key from the empty
        // value.
        EXPECT_EQ(ov::Profile::Parse(p.Text()).Get("S", "k", "def"), v);
    }
}

TEST(ProfileTest, RefusesWhatCannotBeWrittenAsOneLine) {
    struct Case { const char* section; const char* key; const char* value; };
    // Each entry would read back as something else. Key "k=x" with value "v" would become key k
    // with value "x=v", " k" would be trimmed to "k", ";k" would turn into a comment and "[k" into
    // a header.
    const Case cases[] = {
        {"A", "k", "two\nlines"},  // would add a line of its own: another key or section
        {"A", "k", "cr\rhere"},
        {"A", "k=x", "v"},
        {"A", "", "v"},
        {"A", " k", "v"},
        {"A", ";k", "v"},
        {"A", "[k", "v"},
        {"A", "k\n[B]", "v"},
        {"", "k", "v"},
        {"A]", "k", "v"},
        {"A\nk=v", "k", "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "/" + c.value);
        ov::Profile p = ov::Profile::Parse(kFixture);
        EXPECT_FALSE(p.Set(c.section, c.key, c.value));
        // A refused Set must change nothing, not even add the section or part of a line.
        EXPECT_EQ(p.Text(), kFixture);
    }
}

TEST(ProfileTest, RemovesEveryLineOfAKey) {
    // The key stands in both parts of A, in different case, and once in B, where it must survive.
    ov::Profile p = ov::Profile::Parse("[A]\n; keep\nk=1\nj=2\n[A]\nK=3\n[B]\nk=4\n");
    EXPECT_TRUE(p.Remove("a", "k"));
    // Headers stay even when their last key goes, as the second [A] shows, and so does the comment
    // above the removed line.
    EXPECT_EQ(p.Text(), "[A]\n; keep\nj=2\n[A]\n[B]\nk=4\n");
    EXPECT_FALSE(p.Has("A", "k"));  // the second occurrence does not surface
    EXPECT_FALSE(p.Remove("A", "k"));
    EXPECT_EQ(p.Get("B", "k"), "4");
}

// Every read of the edited profile answers as a fresh reading of its text does.
void ExpectReadsAsItsText(const ov::Profile& p) {
    // The parse of the text serves as the reference. If an edit left the positions p keeps for its
    // lines out of step with the text, the two would answer differently.
    const ov::Profile fresh = ov::Profile::Parse(p.Text());
    // ASSERT leaves only this function, so the calling test goes on with its next step after a
    // mismatch.
    ASSERT_EQ(p.Sections(), fresh.Sections());
    for (const std::string& s : fresh.Sections()) {
        ASSERT_EQ(p.Keys(s), fresh.Keys(s)) << s;
        for (const std::string& k : fresh.Keys(s)) EXPECT_EQ(p.Get(s, k, "def"), fresh.Get(s, k, "def")) << s << "/" << k;
    }
}

TEST(ProfileTest, EditsKeepEveryReadInStep) {
    // Mixes CRLF and plain line ends, splits A in two and ends without a line break, so the steps
    // meet several layouts in one text.
    ov::Profile p = ov::Profile::Parse("top=1\n[A]\r\nk = 1 \r\n; c\r\n[B]\nj=2\n\n[a]\nK=3\nfree text\n\n; tail\n[C]\nx=4");
    struct Step { const char* section; const char* key; const char* value; };  // null value: remove
    const Step steps[] = {
        {"A", "k", "a much longer value than before"},  // the lines after it move
        {"B", "new", "5"},                               // a line inserted before later sections
        {"a", "K", nullptr},                             // both occurrences go
        {"C", "y", "6"},                                 // after a last line without a line break
        {"D", "z", " 7 "},                               // a new section
        {"b", "J", ""},
        {"A", "k", "back"},                              // added again, to the last occurrence
        {"B", "new", nullptr},
        {"D", "z", "8"},
    };
    // The steps build on each other and their order matters: A/k is written, removed from both
    // places and then added again, and D/z exists only from the step that creates the section.
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.section) + "/" + s.key);
        if (s.value) {
            ASSERT_TRUE(p.Set(s.section, s.key, s.value));
            EXPECT_EQ(p.Get(s.section, s.key, "def"), s.value);
        } else {
            EXPECT_TRUE(p.Remove(s.section, s.key));
            EXPECT_FALSE(p.Has(s.section, s.key));
        }
        // Checked after each step, so a wrong position is reported at the edit that caused it and
        // not some steps later.
        ExpectReadsAsItsText(p);
    }
    // k comes back after "free text" and above the empty line, because what follows leads up to
    // [C]. x=4 has gained a line break for y=6 to follow, and z=8 is bare because its new value,
    // unlike " 7 ", has no outer blanks.
    EXPECT_EQ(p.Text(), "top=1\n[A]\r\n; c\r\n[B]\nj=\n\n[a]\nfree text\nk=back\n\n; tail\n[C]\nx=4\ny=6\n"
                        "\n[D]\nz=8\n");
}

TEST(ProfileTest, ReadsLargeFilesOnce) {
    // Megabytes of empty lines between many keys: each read must not go through the whole file.
    const int kKeys = 20000;
    std::string text = "[Big]\n";
    for (int i = 0; i < kKeys; ++i) {
        text += "Key" + std::to_string(i) + "=value " + std::to_string(i) + "\n";
        // 200 breaks for each of 20000 keys make 4,000,000 bytes of empty lines. The loop below
        // reads every key, so a scan from the start each time would pass over most of that again
        // and again.
        text.append(200, '\n');
    }
    // Repeats a key name of the large section, so a lookup by key name alone would be caught.
    text += "[Other]\nKey0=other\n";
    ov::Profile p = ov::Profile::Parse(text);
    EXPECT_EQ(p.Sections(), (Names{"Big", "Other"}));
    const Names keys = p.Keys("big");
    // Stops here if the count is wrong, since the loop indexes keys up to kKeys - 1.
    ASSERT_EQ(keys.size(), static_cast<size_t>(kKeys));
    for (int i = 0; i < kKeys; ++i) {
        // Written in lower case while the file has "Key", so the lookups cannot rely on an exact
        // match.
        const std::string key = "key" + std::to_string(i);
        ASSERT_EQ(keys[i], "Key" + std::to_string(i));
        ASSERT_EQ(p.Get("BIG", key), "value " + std::to_string(i));
        ASSERT_TRUE(p.Has("Big", key));
    }
    EXPECT_EQ(p.Get("Other", "Key0"), "other");
    EXPECT_FALSE(p.Has("Big", "Key" + std::to_string(kKeys)));

    // Rewrites stay in place: only the changed lines differ, the new key follows the last one.
    std::string want = text;
    for (int i = 0; i < kKeys; i += 1000) {
        const std::string key = "Key" + std::to_string(i);
        ASSERT_TRUE(p.Set("Big", key, "new"));
        // The breaks on both sides make this match one whole line. The replacement puts both back,
        // so the empty lines around it keep their number.
        const std::string line = "\n" + key + "=value " + std::to_string(i) + "\n";
        want.replace(want.find(line), line.size(), "\n" + key + "=new\n");
    }
    ASSERT_TRUE(p.Set("Big", "Added", "1"));
    const std::string last = "Key" + std::to_string(kKeys - 1) + "=value " + std::to_string(kKeys - 1) + "\n";
    // The added line belongs directly after Key19999, ahead of the 200 empty lines that separate
    // it from [Other].
    want.insert(want.find(last) + last.size(), "Added=1\n");
    EXPECT_EQ(p.Text(), want);
    EXPECT_EQ(p.Get("Big", "Key1000"), "new");
    // The neighbour of a rewritten key must still be found although the text before it has changed
    // length.
    EXPECT_EQ(p.Get("Big", "Key1001"), "value 1001");
    EXPECT_EQ(p.Get("Big", "Added"), "1");
}

TEST(ProfileTest, RoundTripsThroughAFile) {
    const std::string path = "profile_roundtrip.ini";
    // A file left by an aborted run would make the first Open read old content instead of finding
    // nothing.
    std::remove(path.c_str());
    std::string error;

    std::optional<ov::Profile> p = ov::Profile::Open(path, error);
    ASSERT_TRUE(p) << error;  // a missing file reads as empty
    EXPECT_EQ(p->Text(), "");
    EXPECT_EQ(p->Get("Orvane", "DataSource", "Local"), "Local");
    // Open has bound the profile to the path even though no file existed, so Save can create it.
    ASSERT_TRUE(p->Set("Orvane", "DataSource", "Sample"));
    ASSERT_TRUE(p->Save(error)) << error;

    // Opened afresh, so the answers come from the disk and not from the profile that was saved.
    std::optional<ov::Profile> again = ov::Profile::Open(path, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->Text(), "[Orvane]\nDataSource=Sample\n");
    ASSERT_TRUE(again->Set("Orvane", "DataSource", "Server"));
    ASSERT_TRUE(again->Save(error)) << error;
    EXPECT_EQ(ov::Profile::Open(path, error)->Get("orvane", "datasource"), "Server");

    for (const auto& entry : std::filesystem::directory_iterator("."))  // no temporary file left
        EXPECT_EQ(entry.path().filename().string().find(path + ".tmp"), std::string::npos);
    std::remove(path.c_str());
}

TEST(ProfileTest, ReportsFilesItCannotUse) {
    std::string error;
    // A directory under that name exists but cannot be read as a file, unlike a missing file,
    // which opens as empty.
    std::filesystem::create_directories("profile_dir.ini");
    EXPECT_FALSE(ov::Profile::Open("profile_dir.ini", error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all("profile_dir.ini");

    // Cleared before each attempt, so a message found afterwards must come from that call.
    error.clear();
    ov::Profile parsed = ov::Profile::Parse("[A]\nk=v\n");
    EXPECT_FALSE(parsed.Save(error));  // bound to no file
    EXPECT_FALSE(error.empty());

    error.clear();
    // Open does not mind the missing folder and treats the file as absent; the failure comes only
    // when Save tries to write there.
    std::optional<ov::Profile> p = ov::Profile::Open("no_such_folder/x.ini", error);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->Set("A", "k", "v"));
    EXPECT_FALSE(p->Save(error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
