/*
 * Writes compound files with COVCdf, reads them back and checks both the values and the bytes on
 * disk. A record is a run of 16-bit symbol numbers into a shared table of texts, and it is stored
 * in a stream named by its object's number inside a storage named by its type. Damaged input is
 * made by reading a good file into a map of streams with ReadStreams, changing some of them and
 * saving the result with WriteStreams. Reading takes OpenRead, OpenObj and then the values in
 * order; writing takes Create or an update open, the objects with their values, and then Close,
 * which puts the file on disk. The tests work with relative file names in the current directory,
 * and several reuse a name after writing it anew.
 */
#include "datamgr/repository/cdf.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "common/commonlib.h"
#include "common/tests/test_messages.h"
#include "datamgr/tests/store_test_util.h"
#include "datamgr/repository/repo_layout.h"
#include "platform/core/compound_file.h"
#include "platform/core/file.h"
#include "platform/core/library.h"

namespace {

// Every stream of a compound file by path ("Symbols", "Applet/3").
using Streams = std::map<std::string, std::string>;

// Walks the storages from the root and joins their names with "/", so "3" inside "Applet" becomes
// "Applet/3". Storages themselves get no entry, so one without streams is lost when the map is
// written back.
Streams ReadStreams(const std::string& path) {
    std::string error;
    auto file = ov::CompoundFile::Open(path, error);
    // This cannot be an ASSERT, which returns without a value and so does not compile in a
    // function that returns one. The caller gets an empty map if the file does not open.
    EXPECT_TRUE(file) << error;
    Streams out;
    if (!file) return out;
    // A std::function, because the lambda has to call itself by name for nested storages.
    std::function<void(uint32_t, const std::string&)> walk = [&](uint32_t id, const std::string& prefix) {
        for (const auto& e : file->Children(id)) {
            if (e.isStorage) {
                walk(e.id, prefix + e.name + "/");
            } else {
                // Indexing the map creates the entry before the read, so a stream of zero bytes
                // still appears in the result.
                EXPECT_TRUE(file->ReadStream(e.id, out[prefix + e.name], error)) << error;
            }
        }
    };
    walk(file->Root(), "");
    return out;
}

// The reverse of ReadStreams for at most one level of storages: the name is split at its first
// "/". An ASSERT that fails in here ends only this helper, and the calling test continues.
void WriteStreams(const std::string& path, const Streams& streams) {
    ov::CompoundFileWriter w;
    // Remembers the id of each storage added so far, so that "T/0" and "T/1" end up in one storage
    // "T" and not in two of the same name.
    std::map<std::string, uint32_t> storages;
    std::string error;
    for (const auto& [name, bytes] : streams) {
        uint32_t parent = w.Root();
        size_t slash = name.find('/');
        if (slash != std::string::npos) {
            std::string storage = name.substr(0, slash);
            auto it = storages.find(storage);
            if (it == storages.end()) {
                auto id = w.AddStorage(w.Root(), storage, error);
                ASSERT_TRUE(id) << error;
                it = storages.emplace(storage, *id).first;
            }
            parent = it->second;
        }
        ASSERT_TRUE(w.AddStream(parent, name.substr(slash == std::string::npos ? 0 : slash + 1), bytes, error))
            << error;
    }
    ASSERT_TRUE(w.Save(path, error)) << error;
}

// Low byte first: 264, which is 0x108, becomes 08 01 00 00.
std::string U32(uint32_t v) {
    std::string b;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    return b;
}

// Low byte first, so 0x8001 becomes 01 80. Word builds the same bytes and only marks places where
// the number is a count, a length or a tag and not a symbol.
std::string Symbol(uint16_t n) { return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)}; }
std::string Word(uint16_t n) { return Symbol(n); }
// An archive string of fewer than 255 bytes.
std::string Str(const std::string& s) { return static_cast<char>(s.size()) + s; }
// Introduces a class in an archive at its first use: the tag 0xFFFF, schema 0, the length of the
// name and the name without a terminator. "CMapStringToOb" has 14 characters, so its length is
// written as 0E 00.
std::string NewClass(const std::string& name) { return Word(0xFFFF) + Word(0) + Word(static_cast<uint16_t>(name.size())) + name; }

// An "ObjectNames" stream of count names "Object 0", "Object 1"..., which go to names too.
std::string NumberedNames(int count, std::vector<std::string>& names) {
    // Written as one 16-bit word, 1200 becoming B0 04. This form holds for counts below 0xFFFF;
    // that value itself announces a 32-bit count, which is how the huge ObjectNames case further
    // down is built.
    std::string stream = Word(static_cast<uint16_t>(count));
    for (int n = 0; n < count; ++n) {
        // A name's position in the vector equals its object number only if the vector was empty at
        // the call.
        names.push_back("Object " + std::to_string(n));
        stream += Str(names.back());
    }
    return stream;
}

// A "Types" stream of one type, T, mapping each key to the null object (the key at valuedAt to
// another value).
std::string TypesOfT(const std::vector<std::string>& keys, int valuedAt = -1) {
    // For the keys "0" and "1" the stream is 01 00, 01 "T", the class tag with its name, 02 00,
    // then 01 "0" 00 00 and 01 "1" 00 00. Keys are written as given, neither sorted nor checked,
    // so bad and repeated ones can be tested.
    std::string stream = Word(1) + Str("T") + NewClass("CMapStringToOb") + Word(static_cast<uint16_t>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) stream += Str(keys[i]) + Word(static_cast<int>(i) == valuedAt ? 1 : 0);
    return stream;
}

// Reads four bytes with the lowest first by starting at the highest and shifting. The cast to
// uint8_t keeps a byte such as 0xF0 from being sign-extended into the upper bits. The caller must
// make sure that at + 3 lies inside the string.
uint32_t GetU32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

// Loads the common library for the whole suite. WriteSmall gives most tests their starting file,
// and its object and symbol numbers are relied on by the tests that patch single streams.
class CdfTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError(); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }

    // A small file: an applet with a child, a table, an object name shared by two types.
    static void WriteSmall(const std::string& path, bool withCompile = true) {
        COVCdf cdf;
        COVCdfCompileInfo compile;
        compile.m_recordSize = 0;  // the writer fills it in
        compile.m_compileTime = 1234567;
        std::strcpy(compile.m_text1, "one");
        std::strcpy(compile.m_text6, "six");
        // Numbers are given in order of first use. "Account List Applet" becomes object 0 and
        // "Account" object 1; among the symbols "NULL" is 0, "Account" 1, "Y" 2, the empty text 3
        // and "42" 4. Changing the order of these calls changes the streams that other tests name,
        // such as "Business Component/1".
        ASSERT_EQ(cdf.Create(path, withCompile ? &compile : nullptr, "1.0", "Sample"), 0);
        ASSERT_EQ(cdf.CreateObj("Account List Applet", "Applet"), 0);
        for (const char* v : {"Account", "Y", "", "42"}) ASSERT_EQ(cdf.WriteProp(v), 0);
        // The child goes into the applet's own record: its type is written as a value and its
        // properties follow. Of the two "NULL" values after it, the first ends the control and the
        // second the applet; the objects without children below need only one.
        ASSERT_EQ(cdf.CreateSubObj("Control"), 0);
        ASSERT_EQ(cdf.WriteProp("Name"), 0);
        ASSERT_EQ(cdf.WriteProp("NULL"), 0);
        ASSERT_EQ(cdf.WriteProp("NULL"), 0);
        ASSERT_EQ(cdf.CreateObj("Account", "Business Component"), 0);
        ASSERT_EQ(cdf.WriteProp("OV_ACCOUNT"), 0);
        ASSERT_EQ(cdf.WriteProp("NULL"), 0);
        ASSERT_EQ(cdf.CreateObj("Account", "Business Object"), 0);
        ASSERT_EQ(cdf.WriteProp("Account"), 0);
        ASSERT_EQ(cdf.WriteProp("NULL"), 0);
        cdf.AddDenormTable("OV_ACCOUNT");
        cdf.AddExtensionTable("OV_ACCOUNT", "OV_ACCOUNT_EXTRA");
        cdf.AddExtensionTable("OV_ACCOUNT", "OV_ACCOUNT_MORE");
        // Close has to be reached, because a writer that is destroyed without it leaves no file
        // behind.
        ASSERT_EQ(cdf.Close(), 0) << cdf.GetDetail();
    }

    static std::string FirstMessage(COVCdf& cdf) { return FirstMessageText(cdf); }

    // Collects values up to the end of the record or the first failure. A failure is not reported
    // here; it shows as a list shorter than the caller expects.
    static std::vector<std::string> ReadAll(COVCdf& cdf) {
        std::vector<std::string> values;
        while (!cdf.AtObjEnd()) {
            std::string v;
            if (cdf.GetNextProp(v)) break;
            values.push_back(v);
        }
        return values;
    }
};

// A round trip through the small file: records, enumerations, table lists and the version and
// compile records. OpenObj is called again without CloseObj in between, so opening an object also
// leaves the one before it.
TEST_F(CdfTest, ReadsWhatTheWriterWrote) {
    WriteSmall("small.rep");
    COVCdf cdf;
    ASSERT_EQ(cdf.OpenRead("small.rep"), 0) << cdf.GetDetail();
    EXPECT_TRUE(cdf.IsOpen());
    EXPECT_EQ(cdf.GetSymbol(0), "NULL");  // the writer enters it first

    ASSERT_EQ(cdf.OpenObj("Account List Applet", "Applet"), 0);
    EXPECT_EQ(ReadAll(cdf), (std::vector<std::string>{"Account", "Y", "", "42", "Control", "Name", "NULL", "NULL"}));
    ASSERT_EQ(cdf.OpenObj("Account", "Business Component"), 0);
    EXPECT_EQ(ReadAll(cdf), (std::vector<std::string>{"OV_ACCOUNT", "NULL"}));
    ASSERT_EQ(cdf.OpenObj("Account", "Business Object"), 0);
    EXPECT_EQ(ReadAll(cdf), (std::vector<std::string>{"Account", "NULL"}));
    EXPECT_EQ(cdf.CloseObj(), 0);

    std::vector<std::string> types;
    std::string name;
    // Passing 1 starts the enumeration and passing 0 continues it; a return of 0 ends the loop.
    for (int first = 1; cdf.EnumTypes(first, name); first = 0) types.push_back(name);
    EXPECT_EQ(types, (std::vector<std::string>{"Applet", "Business Component", "Business Object"}));
    std::vector<std::string> objects;
    for (int first = 1; cdf.EnumObjects(first, "Business Object", name); first = 0) objects.push_back(name);
    EXPECT_EQ(objects, std::vector<std::string>{"Account"});
    EXPECT_EQ(cdf.EnumObjects(1, "View", name), 0);  // an unknown type yields none

    // The stale entry must be gone afterwards, as GetDenormTables replaces what the array held.
    // GetExtensionTables differs: it adds to the map it is given, so "OTHER" survives.
    CStringArray denorm{"stale"};
    cdf.GetDenormTables(denorm);
    EXPECT_EQ(denorm, CStringArray{"OV_ACCOUNT"});
    std::map<std::string, CStringArray> ext{{"OTHER", {"KEPT"}}};
    cdf.GetExtensionTables(ext);
    EXPECT_EQ(ext["OV_ACCOUNT"], (CStringArray{"OV_ACCOUNT_EXTRA", "OV_ACCOUNT_MORE"}));
    EXPECT_EQ(ext["OTHER"], CStringArray{"KEPT"});

    const COVCdfVersionInfo* v = nullptr;
    ASSERT_TRUE(cdf.GetVersionInfo(v));
    EXPECT_EQ(v->m_recordSize, 264u);
    EXPECT_STREQ(v->m_versionText, "1.0");
    EXPECT_STREQ(v->m_firstText, "Sample");
    EXPECT_EQ(v->m_formatVersion, 12u);
    const COVCdfCompileInfo* c = nullptr;
    ASSERT_TRUE(cdf.GetFullCompileInfo(c));
    // WriteSmall passed a record size of 0, so the 364 was put there by the writer.
    EXPECT_EQ(c->m_recordSize, 364u);
    EXPECT_EQ(c->m_compileTime, 1234567u);
    EXPECT_STREQ(c->m_text1, "one");
    EXPECT_STREQ(c->m_text6, "six");
    const COVCdfCompileInfo* last = nullptr;
    EXPECT_TRUE(cdf.GetLastCompileInfo(last));
    // With no incremental record in the file, the last compile is the full one, and both calls
    // return the same pointer.
    EXPECT_EQ(last, c);
    std::string file;
    EXPECT_EQ(cdf.GetFileName(file), 1);
    EXPECT_EQ(file, "small.rep");

    // Close frees the tables; the version and compile records stay with the reader.
    EXPECT_EQ(cdf.Close(), 0);
    EXPECT_FALSE(cdf.IsOpen());
    // The type list is gone after Close, so the enumeration yields nothing and does not fail. A
    // second Close has nothing to do and still returns 0.
    EXPECT_EQ(cdf.EnumTypes(1, name), 0);
    EXPECT_TRUE(cdf.GetVersionInfo(v));
    EXPECT_EQ(cdf.Close(), 0);
}

// Pins the bytes, so a change in the writer that its own reader would accept still shows here.
// String lengths are given explicitly because the data holds zero bytes, and literals are split
// where a following letter would be taken as part of a hex escape, as in "\x06" "Applet".
TEST_F(CdfTest, LaysTheFileOutAsReadersExpect) {
    WriteSmall("layout.rep");
    Streams s = ReadStreams("layout.rep");
    // Object numbers follow first use; names shared by two types share the number.
    EXPECT_EQ(s["ObjectNames"], std::string("\x02\x00\x13" "Account List Applet\x07" "Account", 30));
    EXPECT_TRUE(s.count("Applet/0"));
    EXPECT_TRUE(s.count("Business Component/1"));
    EXPECT_TRUE(s.count("Business Object/1"));
    EXPECT_EQ(s["Business Object/1"], Symbol(1) + Symbol(0));  // "Account" was the first text after "NULL"
    const std::string types = s["Types"];
    // Count 3; "Applet" -> new class CMapStringToOb (schema 0) with one entry "0" -> null.
    EXPECT_EQ(types.substr(0, 2), std::string("\x03\x00", 2));
    // The offsets follow from the layout: a count of 2 bytes, then 1 + 6 for "Applet" up to 9,
    // then 6 + 14 for the class up to 29, then 6 bytes for the map's count and its single entry.
    EXPECT_EQ(types.substr(2, 7), std::string("\x06" "Applet"));
    EXPECT_EQ(types.substr(9, 20), std::string("\xFF\xFF\x00\x00\x0E\x00" "CMapStringToOb", 20));
    EXPECT_EQ(types.substr(29, 6), std::string("\x01\x00\x01" "0\x00\x00", 6));
    // The second map reuses the class by number: 0x8001.
    EXPECT_NE(types.find(std::string("\x12" "Business Component\x01\x80", 21)), std::string::npos);
    // Fifteen bytes: the count 1, the length 10, the ten letters of the name, and a null object.
    EXPECT_EQ(s["DenormTables"], std::string("\x01\x00\x0AOV_ACCOUNT\x00\x00", 15));
    EXPECT_NE(s["ExtensionTables"].find(std::string("\xFF\xFF\x00\x00\x0C\x00" "CStringArray\x02\x00", 20)),
              std::string::npos);
    const std::string symbols = s["Symbols"];
    // Four bytes of text size and the five of "NULL" with its terminator. Without this guard
    // substr would throw on a shorter stream.
    ASSERT_GE(symbols.size(), 9u);
    EXPECT_EQ(symbols.substr(4, 5), std::string("NULL\0", 5));
    EXPECT_EQ(s["Version"].size(), 264u);
    EXPECT_EQ(s["Version"].substr(0, 4), U32(264));
    // The record begins with its own size and ends with the format version, which takes the last
    // four of the 264 bytes.
    EXPECT_EQ(s["Version"].substr(260, 4), U32(12));
    EXPECT_EQ(s["Full Compile"].size(), 364u);
    // Looks the name up with count, because indexing the map would add the stream it is meant to
    // miss.
    EXPECT_FALSE(s.count("Last Incr. Compile"));
}

// Follows the order a loader uses: Record::Read takes the object's own values, and GetNextSubObj
// then yields the type of its first child, whose values are read in the same way.
TEST_F(CdfTest, ReadsTheCompiledFixture) {
    COVCdf cdf;
    ASSERT_EQ(cdf.OpenRead(storetest::Fixture("tiny")), 0) << cdf.GetDetail();
    ASSERT_EQ(cdf.OpenObj("Account", "Business Component"), 0);
    repo::Record bc(*repo::FindType("Business Component"));
    ASSERT_EQ(bc.Read(cdf, cdf.GetFormatVersion()), 0);
    EXPECT_EQ(bc.Name(), "Account");
    EXPECT_EQ(bc.Text("Table"), "OV_ACCOUNT");
    EXPECT_EQ(bc.Flag("Dirty Reads", 1), 0);
    EXPECT_EQ(bc.Flag("Log Changes", 1), 1);  // unset: the default stays
    std::string child;
    ASSERT_EQ(cdf.GetNextSubObj(child), 0);
    ASSERT_EQ(child, "Field");
    repo::Record field(*repo::FindType("Field"));
    ASSERT_EQ(field.Read(cdf, cdf.GetFormatVersion()), 0);
    EXPECT_EQ(field.Name(), "Name");
    EXPECT_EQ(field.Number("Text Length", 255), 100);
    EXPECT_EQ(field.Flag("Required", 0), 1);
    // The field has no children, so its end marker comes next. It has to be consumed before
    // GetNextSubObj can return the next child of the business component.
    EXPECT_EQ(cdf.GetObjMarker(), 1);
    ASSERT_EQ(cdf.GetNextSubObj(child), 0);
    EXPECT_EQ(child, "Business Component User Prop");

    // A table record stores Switch 1 in this format version, so the name is the second value.
    ASSERT_EQ(cdf.OpenObj("OV_ACCOUNT", "Table"), 0);
    repo::Record table(*repo::FindType("Table"));
    ASSERT_EQ(table.Read(cdf, cdf.GetFormatVersion()), 0);
    EXPECT_EQ(table.Name(), "OV_ACCOUNT");
    ASSERT_EQ(cdf.OpenObj("Account", "Table"), 0);  // same name as the business component
    // The same Record object is read a second time, and its name must then be that of the new
    // record.
    ASSERT_EQ(table.Read(cdf, cdf.GetFormatVersion()), 0);
    EXPECT_EQ(table.Name(), "Account");
}

TEST_F(CdfTest, FailsToOpenBadHeaders) {
    WriteSmall("good.rep");
    const Streams good = ReadStreams("good.rep");
    // Patches a good Version record: the size at offset 0 and the format at 260. The length
    // argument then cuts the stream, which separates a record that is too short from one that
    // states a wrong size.
    auto version = [&](uint32_t size, uint32_t format, size_t length = 264) {
        std::string v = good.at("Version");
        v.replace(0, 4, U32(size));
        v.replace(260, 4, U32(format));
        return v.substr(0, length);
    };
    std::string symbols = good.at("Symbols");
    std::string offsetOutside = symbols;
    // The stream ends with the table of symbol offsets, so its last four bytes are the offset of
    // the last symbol.
    offsetOutside.replace(offsetOutside.size() - 4, 4, U32(100000));
    std::string unterminated = symbols;
    // The texts start after the 4-byte size, so this index is the last byte of the text area, the
    // terminator of the last text. Overwritten, that text no longer ends inside the area.
    unterminated[4 + GetU32(symbols, 0) - 1] = 'x';

    struct Case { const char* what; std::function<void(Streams&)> change; uint16_t want; };
    // The status tells which stage refused the file: 26974 for a wrong or missing version, 26969
    // for a compile record of another size, 26972 for a version or compile stream that is cut
    // short, and 26971 for each of the five tables, whether absent or malformed.
    const Case cases[] = {
        {"format version 11", [&](Streams& s) { s["Version"] = version(264, 11); }, 26974},
        {"version size 263", [&](Streams& s) { s["Version"] = version(263, 12); }, 26974},
        {"no version", [&](Streams& s) { s.erase("Version"); }, 26974},
        {"short version", [&](Streams& s) { s["Version"] = version(264, 12, 100); }, 26972},
        {"compile size 300", [&](Streams& s) { s["Full Compile"].replace(0, 4, U32(300)); }, 26969},
        {"short compile", [&](Streams& s) { s["Full Compile"].resize(200); }, 26972},
        {"incr. compile size 300", [&](Streams& s) { s["Last Incr. Compile"] = U32(300) + std::string(360, '\0'); }, 26969},
        {"no Symbols", [&](Streams& s) { s.erase("Symbols"); }, 26971},
        {"no ObjectNames", [&](Streams& s) { s.erase("ObjectNames"); }, 26971},
        {"no Types", [&](Streams& s) { s.erase("Types"); }, 26971},
        {"no DenormTables", [&](Streams& s) { s.erase("DenormTables"); }, 26971},
        {"no ExtensionTables", [&](Streams& s) { s.erase("ExtensionTables"); }, 26971},
        {"truncated Symbols", [&](Streams& s) { s["Symbols"].resize(s["Symbols"].size() - 3); }, 26971},
        {"Symbols text size too large", [&](Streams& s) { s["Symbols"].replace(0, 4, U32(0xFFFFFFF0)); }, 26971},
        {"symbol offset outside the texts", [&](Streams& s) { s["Symbols"] = offsetOutside; }, 26971},
        {"unterminated symbol text", [&](Streams& s) { s["Symbols"] = unterminated; }, 26971},
        {"truncated ObjectNames", [&](Streams& s) { s["ObjectNames"].resize(10); }, 26971},
        {"huge ObjectNames count", [&](Streams& s) { s["ObjectNames"] = std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6); }, 26971},
        {"Types number beyond the names", [&](Streams& s) {
             // The small file has two names, numbered 0 and 1, so the key "9" refers to none.
             s["Types"] = Word(1) + Str("T") + NewClass("CMapStringToOb") + Word(1) + Str("9") + Word(0);
         }, 26971},
        {"Types of an unknown class", [&](Streams& s) {
             s["Types"] = Word(1) + Str("T") + NewClass("CFoo") + Word(0);
         }, 26971},
        {"Types sharing one map", [&](Streams& s) {
             // The second entry refers back to the first entry's map (object number 2).
             s["Types"] = Word(2) + Str("T") + NewClass("CMapStringToOb") + Word(0) + Str("U") + Word(2);
         }, 26971},
        {"DenormTables with a value", [&](Streams& s) { s["DenormTables"] = Word(1) + Str("T") + Word(1); }, 26971},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from its own copy of the good streams, so changes do not add up.
        Streams s = good;
        c.change(s);
        WriteStreams("bad.rep", s);
        // Both ways of opening must refuse the file with the same status and leave the object
        // closed, with the code still available from GetErrorCode.
        for (int readOnly : {1, 0}) {
            COVCdf cdf;
            EXPECT_EQ(cdf.Open("bad.rep", readOnly), c.want) << cdf.GetDetail();
            EXPECT_EQ(cdf.GetErrorCode(), c.want);
            EXPECT_FALSE(cdf.IsOpen());
            if (c.want == 26971) {
                EXPECT_NE(FirstMessage(cdf).find("bad.rep"), std::string::npos) << FirstMessage(cdf);
            }
            EXPECT_EQ(cdf.Close(), 0);  // nothing to close
        }
    }
}

// Every key of "Types" is checked at the open, wherever it stands among the others: the first
// that is not a decimal number of one of the names fails the open, named in the detail.
TEST_F(CdfTest, EveryTypeKeyIsCheckedAtTheOpen) {
    WriteSmall("keys.rep");
    const Streams good = ReadStreams("keys.rep");
    std::vector<std::string> all;
    // The names are numbered 0 to 1199, which makes "1199" the last valid key and "1200" the first
    // one outside.
    const std::string names = NumberedNames(1200, all);
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        const char* bad;     // the key the detail names; nullptr: the open succeeds
        int valuedAt = -1;   // this key's value is not the null object
        size_t cut = 0;      // bytes cut off the end of the stream
    };
    // The order of bad keys matters: of "1200" and "x" the one that comes first is reported.
    // "4294967296" is 2 to the power of 32 and would turn into the valid number 0 if it were
    // accumulated in 32 bits without a check.
    const Case cases[] = {
        {"one to eight digits", {"0", "7", "10", "999", "1199"}, nullptr},
        {"eight digits beyond the names", {"1", "12345678", "2", "3"}, "12345678"},
        {"a leading zero", {"1", "07", "8", "9"}, "07"},
        {"a letter", {"1", "1a", "2", "3"}, "1a"},
        {"an empty key", {"1", "", "2", "3"}, ""},
        {"ten digits past 32 bits", {"1", "4294967296", "2", "3"}, "4294967296"},
        {"eleven digits", {"1", "12345678901", "2", "3"}, "12345678901"},
        {"beyond the names before a letter", {"1", "1200", "x", "3"}, "1200"},
        {"a letter before beyond the names", {"1", "x", "1200", "3"}, "x"},
        {"the last key beyond the names", {"1", "2", "3", "1200"}, "1200"},
        {"the last key with a leading zero", {"1", "2", "3", "01"}, "01"},
        {"a key with a value", {"1", "2", "3", "4"}, "", 1},
        {"a key longer than the rest of the stream", {"1", "2", std::string(200, '9'), "3"}, "", -1, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Streams s = good;
        s["ObjectNames"] = names;
        s["Types"] = TypesOfT(c.keys, c.valuedAt);
        // Only the last case cuts bytes. Its final two entries take 203 and 4 bytes; removing 150
        // leaves 57, which is the length byte 200 and 56 of the nines, so the key claims more than
        // the stream holds.
        s["Types"].resize(s["Types"].size() - c.cut);
        WriteStreams("keys-changed.rep", s);
        COVCdf cdf;
        const uint16_t status = cdf.OpenRead("keys-changed.rep");
        if (!c.bad) {
            ASSERT_EQ(status, 0) << cdf.GetDetail();
            std::vector<std::string> objects, want;
            std::string name;
            for (int first = 1; cdf.EnumObjects(first, "T", name); first = 0) objects.push_back(name);
            // The keys of the succeeding case are already in ascending order, so the names they
            // refer to can be compared directly with the enumeration.
            for (const std::string& key : c.keys) want.push_back(all[std::stoul(key)]);
            EXPECT_EQ(objects, want);
            continue;
        }
        EXPECT_EQ(status, 26971);
        EXPECT_FALSE(cdf.IsOpen());
        // The three expected details depend on how the stream was damaged. The type name T and the
        // offending key appear only when the key itself is at fault.
        const std::string detail = c.cut ? "unexpected end"
                                   : c.valuedAt >= 0
                                       ? "object map holds a value"
                                       : "object number " + std::string(c.bad) + " of type T names no object";
        EXPECT_NE(cdf.GetDetail().find(detail), std::string::npos) << cdf.GetDetail();
    }
}

// Every symbol offset is checked at the open, eight at a time and the rest one by one: one at the
// text area's size or past it fails the open wherever it stands; one just inside it opens, and
// every symbol reads back its text (the offsets need not be aligned in the file).
TEST_F(CdfTest, EverySymbolOffsetIsCheckedAtTheOpen) {
    WriteSmall("offsets.rep");
    const Streams good = ReadStreams("offsets.rep");
    struct Case { const char* what; int count; int at; int value; };  // value -1: the text area's size
    // The counts surround multiples of eight: 8 fills one group, 7 has only a remainder, 9 and 17
    // leave one over, and 40 makes five groups. The changed offset stands first or last in a
    // group, or in the remainder.
    const Case cases[] = {
        {"one symbol, outside", 1, 0, -1},
        {"one symbol, the last byte", 1, 0, -2},
        {"seven, the last outside", 7, 6, -1},
        {"eight, the first outside", 8, 0, -1},
        {"eight, the last far outside", 8, 7, 0x7FFFFFFF},
        {"nine, the ninth outside", 9, 8, -1},
        {"nine, the ninth the last byte", 9, 8, -2},
        {"seventeen, the sixteenth outside", 17, 15, -1},
        {"seventeen, the last outside", 17, 16, -1},
        {"forty, the twentieth at the top", 40, 19, -3},
        {"forty, none changed", 40, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Texts "s0", "s1"...: an odd-sized text area, so the table that follows is unaligned.
        std::string texts;
        std::vector<uint32_t> offsets;
        std::vector<std::string> want;
        for (int i = 0; i < c.count; ++i) {
            // The offset is taken before the text is appended, so it marks the text's start: "s0"
            // begins at 0, "s1" at 3 and "s2" at 6.
            offsets.push_back(static_cast<uint32_t>(texts.size()));
            want.push_back("s" + std::to_string(i));
            texts += want.back() + '\0';
        }
        // Eight symbols give 24 bytes and get one more; seven give 21 and stay. The extra zero
        // belongs to no symbol.
        if (texts.size() % 2 == 0) texts += '\0';
        const auto size = static_cast<uint32_t>(texts.size());
        if (c.at >= 0) {
            // With one symbol the area is "s0" and its terminator, so its size is 3. An offset of
            // 3 is the first outside and 2 the last inside. The value 0xFFFFFFFF would be -1 in a
            // signed comparison and pass as smaller than the size.
            offsets[static_cast<size_t>(c.at)] = c.value == -1   ? size
                                                 : c.value == -2 ? size - 1
                                                 : c.value == -3 ? 0xFFFFFFFF
                                                                 : static_cast<uint32_t>(c.value);
            // The last byte of the area is a zero, so a symbol pointing there reads as an empty
            // text.
            if (c.value == -2) want[static_cast<size_t>(c.at)] = "";
        }
        // The stream is the text size, the texts, the size of the offset table in bytes and the
        // offsets. Eight symbols thus have a table size of 32.
        std::string symbols = U32(size) + texts + U32(static_cast<uint32_t>(4 * offsets.size()));
        for (uint32_t o : offsets) symbols += U32(o);
        Streams streams = good;
        streams["Symbols"] = symbols;
        WriteStreams("offsets-changed.rep", streams);
        // Only a changed offset can fail the open, and the last byte is still inside.
        const bool outside = c.at >= 0 && c.value != -2;
        for (int readOnly : {1, 0}) {
            COVCdf cdf;
            const uint16_t status = cdf.Open("offsets-changed.rep", readOnly);
            if (outside) {
                EXPECT_EQ(status, 26971);
                EXPECT_NE(cdf.GetDetail().find("symbol offset outside the text area"), std::string::npos)
                    << cdf.GetDetail();
                continue;
            }
            ASSERT_EQ(status, 0) << cdf.GetDetail();
            ASSERT_EQ(cdf.GetSymbolCount(), c.count);
            for (int i = 0; i < c.count; ++i)
                EXPECT_EQ(cdf.GetSymbol(static_cast<uint16_t>(i)), want[static_cast<size_t>(i)]) << i;
        }
    }
}

// The names are indexed as they are read, short ones in one pass and the others (the long form,
// and the stream's last 255 bytes) one by one: of names of the same text, the later one is the
// object a lookup reaches, whatever form each has and wherever each stands.
TEST_F(CdfTest, ALookupReachesTheLaterOfTwoNamesOfOneText) {
    WriteSmall("twice.rep");
    const Streams good = ReadStreams("twice.rep");
    // The byte 0xFF announces a 16-bit length in place of a one-byte length. "Twice" becomes FF 05
    // 00 and its five letters.
    auto longForm = [](const std::string& text) {
        return std::string("\xFF") + Word(static_cast<uint16_t>(text.size())) + text;
    };
    const std::string wide(300, 'w');
    struct Case { const char* what; std::string first; std::string second; std::string name; int after; };
    // With after at 40 more than 255 bytes follow the second name, since forty names of 16 bytes
    // take 640. With 0 it is the last name and lies in the stream's final bytes, which are read in
    // the other way.
    const Case cases[] = {
        {"short twice", Str("Twice"), Str("Twice"), "Twice", 40},
        {"short twice, the later in the last bytes", Str("Twice"), Str("Twice"), "Twice", 0},
        {"long form, then short", longForm("Twice"), Str("Twice"), "Twice", 40},
        {"short, then long form", Str("Twice"), longForm("Twice"), "Twice", 40},
        {"300 bytes twice", longForm(wide), longForm(wide), wide, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first of the two, 40 others, the second, c.after others: the first's record says
        // "first", the second's "second", the others' "other".
        std::vector<std::string> written{c.first};
        for (int i = 0; i < 40 + c.after; ++i) written.push_back(Str("Other object " + std::to_string(i)));
        // The vector holds the first name at 0 and others from 1 on, so inserting at 41 leaves
        // exactly 40 between the two and makes 41 the object number of the second.
        written.insert(written.begin() + 41, c.second);
        Streams s = good;
        s["ObjectNames"] = Word(static_cast<uint16_t>(written.size()));
        std::vector<std::string> keys;
        for (size_t n = 0; n < written.size(); ++n) {
            s["ObjectNames"] += written[n];
            keys.push_back(std::to_string(n));
            // Each object's record is a single symbol, so the text read back tells which object
            // number a lookup reached.
            s["T/" + std::to_string(n)] = Symbol(n == 0 ? 0 : n == 41 ? 1 : 2);
        }
        s["Types"] = TypesOfT(keys);
        // The texts take 6, 7 and 6 bytes with their terminators, 19 in all, and start at 0, 6 and
        // 13. The 12 is the size of the three offsets in bytes.
        s["Symbols"] = U32(19) + std::string("first\0second\0other\0", 19) + U32(12) + U32(0) + U32(6) + U32(13);
        WriteStreams("twice-changed.rep", s);
        for (int readOnly : {1, 0}) {
            COVCdf cdf;
            ASSERT_EQ(cdf.Open("twice-changed.rep", readOnly), 0) << cdf.GetDetail();
            ASSERT_EQ(cdf.OpenObj(c.name, "T"), 0) << cdf.GetDetail();
            EXPECT_EQ(ReadAll(cdf), std::vector<std::string>{"second"});
            // A neighbour is opened as well, to show that the repeated name did not disturb the
            // lookup of the others.
            ASSERT_EQ(cdf.OpenObj("Other object 0", "T"), 0) << cdf.GetDetail();
            EXPECT_EQ(ReadAll(cdf), std::vector<std::string>{"other"});
        }
    }
}

// Names of 255 bytes or more, and short names written in the long form, are found and
// enumerated as the others.
TEST_F(CdfTest, NamesInTheLongFormAreFoundAsTheOthers) {
    WriteSmall("long.rep");
    const Streams good = ReadStreams("long.rep");
    auto longForm = [](const std::string& text) {
        return std::string("\xFF") + Word(static_cast<uint16_t>(text.size())) + text;
    };
    const std::string wide(300, 'w');
    struct Case { const char* what; std::string name; std::string written; };
    // 254 is the greatest length the one-byte form can state, because 0xFF is taken as the mark of
    // the long form. A longer name needs that form, and a short or empty one may use it.
    const Case cases[] = {
        {"254 bytes", std::string(254, 'a'), Str(std::string(254, 'a'))},
        {"255 bytes", std::string(255, 'b'), longForm(std::string(255, 'b'))},
        {"300 bytes", wide, longForm(wide)},
        {"a short name in the long form", "Short", longForm("Short")},
        {"an empty name in the long form", "", longForm("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Streams s = good;
        // Three names: the case's between two short ones; "T" holds all three.
        s["ObjectNames"] = Word(3) + Str("First") + c.written + Str("Last");
        s["Types"] = TypesOfT({"0", "1", "2"});
        // The lookup ends at a stream named by the object number, so each of the three numbers
        // needs one, here holding only the symbol 0.
        for (const char* number : {"0", "1", "2"}) s[std::string("T/") + number] = Symbol(0);
        WriteStreams("long-changed.rep", s);
        COVCdf cdf;
        ASSERT_EQ(cdf.OpenRead("long-changed.rep"), 0) << cdf.GetDetail();
        std::vector<std::string> objects;
        std::string name;
        for (int first = 1; cdf.EnumObjects(first, "T", name); first = 0) objects.push_back(name);
        EXPECT_EQ(objects, (std::vector<std::string>{"First", c.name, "Last"}));
        // A lookup by name reaches the object's stream (named by its number); a name the file
        // does not hold reaches none.
        EXPECT_EQ(cdf.OpenObj(c.name, "T"), 0) << cdf.GetDetail();
        EXPECT_EQ(cdf.OpenObj("Last", "T"), 0) << cdf.GetDetail();
        // The name differs from a stored one only by a letter at its end, so a comparison that
        // stopped at the stored length would find it wrongly.
        EXPECT_NE(cdf.OpenObj(c.name + "x", "T"), 0);
    }
}

// A type's object numbers are enumerated in ascending order, each once, whatever the order of
// their keys in "Types": the writer's order of texts ("10" before "9"), another, repeats.
TEST_F(CdfTest, EnumeratesAnyOrderOfTypeNumbersInAscendingOrder) {
    WriteSmall("numbers.rep");
    const Streams good = ReadStreams("numbers.rep");
    constexpr int kNames = 1200;
    std::vector<std::string> all;
    const std::string names = NumberedNames(kNames, all);
    std::vector<std::string> textOrder;
    // Sorting the numbers as texts gives "0", "1", "10", "100", "1000", "1001" and so on, which is
    // far from numeric order once there are 1200 of them.
    for (int n = 0; n < kNames; ++n) textOrder.push_back(std::to_string(n));
    std::sort(textOrder.begin(), textOrder.end());
    std::vector<std::string> reversed(textOrder.rbegin(), textOrder.rend());
    // Seven keys with two repeated: 7 and 1000 each stand twice, so five names are expected, in
    // the order 0, 7, 30, 299, 1000.
    std::vector<std::string> repeated = {"7", "1000", "7", "30", "1000", "0", "299"};
    struct Case { const char* what; std::vector<std::string> keys; std::vector<int> want; };
    std::vector<int> every(kNames);
    for (int n = 0; n < kNames; ++n) every[static_cast<size_t>(n)] = n;
    const Case cases[] = {
        {"the texts' order", textOrder, every},
        {"reversed", reversed, every},
        {"repeats out of order", repeated, {0, 7, 30, 299, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Streams s = good;
        s["ObjectNames"] = names;
        s["Types"] = TypesOfT(c.keys);
        WriteStreams("numbers-changed.rep", s);
        COVCdf cdf;
        ASSERT_EQ(cdf.OpenRead("numbers-changed.rep"), 0) << cdf.GetDetail();
        std::vector<std::string> objects;
        std::string name;
        for (int first = 1; cdf.EnumObjects(first, "T", name); first = 0) objects.push_back(name);
        std::vector<std::string> want;
        for (int n : c.want) want.push_back(all[static_cast<size_t>(n)]);
        EXPECT_EQ(objects, want);
    }
}

TEST_F(CdfTest, OpensWithoutCompileRecordsAndWithEmptyHeaderStreams) {
    WriteSmall("nocompile.rep", false);
    Streams s = ReadStreams("nocompile.rep");
    ASSERT_FALSE(s.count("Full Compile"));
    // Emptied, not removed: a stream of zero bytes is read as an empty table, while a missing one
    // fails the open with 26971.
    s["Types"].clear();
    s["DenormTables"].clear();
    s["ExtensionTables"].clear();
    WriteStreams("empty.rep", s);
    COVCdf cdf;
    ASSERT_EQ(cdf.OpenRead("empty.rep"), 0) << cdf.GetDetail();
    // Any address that is not null would do, and it is not followed. It shows that the call sets
    // the pointer to null when there is no record, instead of leaving it.
    const COVCdfCompileInfo* info = reinterpret_cast<const COVCdfCompileInfo*>(&cdf);
    EXPECT_FALSE(cdf.GetLastCompileInfo(info));
    EXPECT_EQ(info, nullptr);
    EXPECT_FALSE(cdf.GetFullCompileInfo(info));
    std::string name;
    EXPECT_EQ(cdf.EnumTypes(1, name), 0);
    EXPECT_EQ(cdf.EnumObjects(1, "Applet", name), 0);
    CStringArray denorm;
    cdf.GetDenormTables(denorm);
    EXPECT_TRUE(denorm.empty());
}

TEST_F(CdfTest, LastCompileInfoPrefersTheIncrementalRecord) {
    WriteSmall("incr.rep");
    COVCdf writer;
    COVCdfCompileInfo incr;
    incr.m_compileTime = 99;
    // OpenCompile adds the record to the existing file as its incremental compile, and Close
    // writes it out. The full compile record keeps its own time, as the last check shows.
    ASSERT_EQ(writer.OpenCompile("incr.rep", &incr), 0);
    ASSERT_EQ(writer.Close(), 0);
    COVCdf cdf;
    ASSERT_EQ(cdf.OpenRead("incr.rep"), 0);
    const COVCdfCompileInfo* last = nullptr;
    ASSERT_TRUE(cdf.GetLastCompileInfo(last));
    EXPECT_EQ(last->m_compileTime, 99u);
    const COVCdfCompileInfo* full = nullptr;
    ASSERT_TRUE(cdf.GetFullCompileInfo(full));
    EXPECT_EQ(full->m_compileTime, 1234567u);
}

TEST_F(CdfTest, AnUnknownObjectFailsWithTypeAndName) {
    WriteSmall("unknown.rep");
    COVCdf cdf;
    ASSERT_EQ(cdf.OpenRead("unknown.rep"), 0);
    struct Case { const char* name; const char* type; };
    // The three rows fail at different points of the lookup, yet all give the same status and a
    // message with both the type and the name.
    const Case cases[] = {
        {"No Such Applet", "Applet"},       // not in ObjectNames
        {"Account", "Applet"},              // a name of another type's object
        {"Account List Applet", "Screen"},  // no storage of that type
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cdf.OpenObj(c.name, c.type), 26973);
        EXPECT_EQ(cdf.GetErrorCode(), 26973);
        std::string text = FirstMessage(cdf);
        EXPECT_NE(text.find(c.type), std::string::npos) << text;
        EXPECT_NE(text.find(c.name), std::string::npos) << text;
        std::string v;
        // The failed OpenObj must not leave an earlier object current, or its values would be
        // taken for those of the object asked for.
        EXPECT_EQ(cdf.GetNextProp(v), 26973);  // no object is open
    }
    ASSERT_EQ(cdf.OpenObj("Account", "Business Component"), 0);  // the reader goes on
}

TEST_F(CdfTest, KeepsTheTypeStorageOpenWhileTheTypeStays) {
    COVCdf writer;
    ASSERT_EQ(writer.Create("types.rep", nullptr, "1", ""), 0);
    for (const char* n : {"A", "B"}) {
        ASSERT_EQ(writer.CreateObj(n, "Applet"), 0);
        ASSERT_EQ(writer.WriteProp("NULL"), 0);
    }
    ASSERT_EQ(writer.CreateObj("A", "View"), 0);
    ASSERT_EQ(writer.WriteProp("NULL"), 0);
    ASSERT_EQ(writer.Close(), 0);

    COVCdf cdf;
    ASSERT_EQ(cdf.OpenRead("types.rep"), 0);
    ASSERT_EQ(cdf.OpenObj("A", "Applet"), 0);
    ASSERT_EQ(cdf.OpenObj("B", "Applet"), 0);
    // Two objects of one type need one opening of the storage.
    EXPECT_EQ(cdf.GetTypeStorageOpenCount(), 1u);
    ASSERT_EQ(cdf.OpenObj("A", "View"), 0);
    ASSERT_EQ(cdf.OpenObj("B", "Applet"), 0);
    // Only one type storage is kept at a time: going to View is the second opening, and returning
    // to Applet the third, although Applet had been open before.
    EXPECT_EQ(cdf.GetTypeStorageOpenCount(), 3u);
}

TEST_F(CdfTest, FlushesAfterMoreThanTwentyObjectsAndFiveSeconds) {
    // A flush releases the type storage, so the next object of the same type opens it again.
    WriteSmall("flush.rep");
    COVCdf cdf;
    uint32_t now = 1000;
    // The lambda captures now by reference, so each assignment below moves the reader's clock
    // without waiting. It is installed before OpenRead, so the reader's times come from this clock
    // from the start.
    cdf.SetTickSource([&] { return now; });
    ASSERT_EQ(cdf.OpenRead("flush.rep"), 0);

    now = 100000;  // long after the last flush: only the count holds it back
    // A flush needs both conditions: more than 20 objects and more than 5000 milliseconds since
    // the last. Twenty openings meet only the second.
    for (int i = 1; i <= 20; ++i) ASSERT_EQ(cdf.OpenObj("Account", "Business Component"), 0);
    EXPECT_EQ(cdf.GetTypeStorageOpenCount(), 1u);
    ASSERT_EQ(cdf.OpenObj("Account", "Business Component"), 0);  // the 21st
    EXPECT_EQ(cdf.GetTypeStorageOpenCount(), 2u);
    std::string v;
    ASSERT_EQ(cdf.GetNextProp(v), 0);  // the object opened after the flush is readable
    EXPECT_EQ(v, "OV_ACCOUNT");

    // The count restarts at the flush; now time holds it back while the count grows.
    now += 5000;  // not more than 5000 milliseconds
    // Thirty openings meet the count, but exactly 5000 milliseconds have passed, which is not yet
    // enough.
    for (int i = 1; i <= 30; ++i) ASSERT_EQ(cdf.OpenObj("Account", "Business Component"), 0);
    EXPECT_EQ(cdf.GetTypeStorageOpenCount(), 2u);
    now += 1;
    ASSERT_EQ(cdf.OpenObj("Account", "Business Component"), 0);  // at once: the count is past 20
    EXPECT_EQ(cdf.GetTypeStorageOpenCount(), 3u);

    // The tick difference is unsigned: a wrapped clock still counts the elapsed time.
    now = 0xFFFFFFF0u;
    // The jump from 105001 is long enough by itself, so the flush comes as soon as the count
    // passes 20, at the last of these openings. It also sets the flush time just below the wrap.
    for (int i = 1; i <= 21; ++i) ASSERT_EQ(cdf.OpenObj("Account", "Business Component"), 0);
    EXPECT_EQ(cdf.GetTypeStorageOpenCount(), 4u);
    now = 5000;  // 5016 milliseconds later
    // 5000 minus 0xFFFFFFF0 in 32-bit unsigned arithmetic is 5000 + 16. A signed or widened
    // difference would be negative and hold the flush back.
    for (int i = 1; i <= 21; ++i) ASSERT_EQ(cdf.OpenObj("Account", "Business Component"), 0);
    EXPECT_EQ(cdf.GetTypeStorageOpenCount(), 5u);

    EXPECT_EQ(cdf.EnableFlushing(), 0);  // flushes at once
    ASSERT_EQ(cdf.OpenObj("Account", "Business Component"), 0);
    EXPECT_EQ(cdf.GetTypeStorageOpenCount(), 6u);
    // The file itself stays open throughout.
    EXPECT_EQ(cdf.GetRootOpenCount(), 1u);
}

TEST_F(CdfTest, KeepsReadingTheFileItOpenedWhenTheFileIsReplaced) {
    // The replacement numbers its objects and symbols otherwise: read with the first file's
    // headers, Account's record would give other texts.
    auto writeReplacement = [](const std::string& path) {
        // Here Account is object 1, as in the small file, but its record holds symbol 2, since
        // "OV_CONTACT_NEW" took 1. In the first file's symbols 2 is "Y", so mixing the two files
        // would give a wrong value and no error.
        COVCdf cdf;
        ASSERT_EQ(cdf.Create(path, nullptr, "2.0", "Rebuilt"), 0);
        for (const auto& [name, table] : {std::pair{"Contact", "OV_CONTACT_NEW"}, {"Account", "OV_ACCOUNT_NEW"}}) {
            ASSERT_EQ(cdf.CreateObj(name, "Business Component"), 0);
            ASSERT_EQ(cdf.WriteProp(table), 0);
            ASSERT_EQ(cdf.WriteProp("NULL"), 0);
        }
        ASSERT_EQ(cdf.Close(), 0) << cdf.GetDetail();
    };
    // Both ways to flush are tried, because a flush releases what the reader holds and is the
    // point at which it might go back to the path and meet the other file.
    struct Case {
        const char* flush;
        std::function<void(COVCdf&, uint32_t&)> run;
    };
    const Case cases[] = {
        {"EnableFlushing", [](COVCdf& cdf, uint32_t&) { EXPECT_EQ(cdf.EnableFlushing(), 0); }},
        {"periodic", [](COVCdf& cdf, uint32_t& now) {
             // Twenty-one openings at a much later time make sure that the periodic flush happens
             // before Account is read again.
             now = 100000;
             for (int i = 0; i < 21; ++i) ASSERT_EQ(cdf.OpenObj("Account List Applet", "Applet"), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flush);
        WriteSmall("replaced.rep");
        COVCdf cdf;
        uint32_t now = 1000;
        cdf.SetTickSource([&] { return now; });
        ASSERT_EQ(cdf.OpenRead("replaced.rep"), 0);
        ASSERT_EQ(cdf.OpenObj("Account", "Business Component"), 0);
        EXPECT_EQ(ReadAll(cdf), (std::vector<std::string>{"OV_ACCOUNT", "NULL"}));

        writeReplacement("replacement.rep");
        // The rename puts the new file under the old name. On POSIX systems a file that is already
        // open keeps its contents, so the first reader can go on with them.
        ASSERT_EQ(std::rename("replacement.rep", "replaced.rep"), 0);
        c.run(cdf, now);
        ASSERT_EQ(cdf.OpenObj("Account", "Business Component"), 0);
        EXPECT_EQ(ReadAll(cdf), (std::vector<std::string>{"OV_ACCOUNT", "NULL"}));
        // "Contact" exists only in the replacement, so finding it would mean that the reader had
        // changed files.
        EXPECT_EQ(cdf.OpenObj("Contact", "Business Component"), 26973);

        // A new reader reads the new file.
        COVCdf fresh;
        ASSERT_EQ(fresh.OpenRead("replaced.rep"), 0);
        ASSERT_EQ(fresh.OpenObj("Account", "Business Component"), 0);
        EXPECT_EQ(ReadAll(fresh), (std::vector<std::string>{"OV_ACCOUNT_NEW", "NULL"}));
    }
}

TEST_F(CdfTest, ReadsARecordLongerThanTheBuffer) {
    const int count = 40000;  // 80000 bytes: three buffer fills
    COVCdf writer;
    ASSERT_EQ(writer.Create("long.rep", nullptr, "1", ""), 0);
    ASSERT_EQ(writer.CreateObj("Long", "Applet"), 0);
    // From value 30000 on the texts start again at "v0" and reuse their numbers, so there are more
    // values in the record than texts in the table.
    for (int i = 0; i < count; ++i) ASSERT_EQ(writer.WriteProp("v" + std::to_string(i % 30000)), 0);
    ASSERT_EQ(writer.Close(), 0);
    // A value takes two bytes whatever the length of its text, and a repeated one is stored again
    // as its number.
    EXPECT_EQ(ReadStreams("long.rep")["Applet/0"].size(), 2u * count);

    COVCdf cdf;
    ASSERT_EQ(cdf.OpenRead("long.rep"), 0);
    ASSERT_EQ(cdf.OpenObj("Long", "Applet"), 0);
    for (int i = 0; i < count; ++i) {
        std::string v;
        ASSERT_EQ(cdf.GetNextProp(v), 0) << i;
        ASSERT_EQ(v, "v" + std::to_string(i % 30000)) << i;
    }
    EXPECT_TRUE(cdf.AtObjEnd());
    std::string v;
    EXPECT_EQ(cdf.GetNextProp(v), 26973);  // past the end
}

TEST_F(CdfTest, ReadsValuesAsFlagsAndNumbers) {
    COVCdf writer;
    ASSERT_EQ(writer.Create("values.rep", nullptr, "1", ""), 0);
    ASSERT_EQ(writer.CreateObj("V", "Applet"), 0);
    // The first four values are read as flags and the other four as numbers, in this order. Each
    // group starts with an empty value, which must leave the caller's variable as it is.
    for (const char* v : {"", "yes", "N", "Maybe", "", "  42abc", "-7", "x"}) ASSERT_EQ(writer.WriteProp(v), 0);
    ASSERT_EQ(writer.Close(), 0);

    COVCdf cdf;
    ASSERT_EQ(cdf.OpenRead("values.rep"), 0);
    ASSERT_EQ(cdf.OpenObj("V", "Applet"), 0);
    struct Flag { int before; int want; };
    // For a flag only a yes sets 1: "yes" changes 0 to 1, while "N" and "Maybe" both change 1 to
    // 0. Starting from the opposite value proves that the variable was written.
    for (const Flag f : {Flag{5, 5}, Flag{0, 1}, Flag{1, 0}, Flag{1, 0}}) {  // empty leaves it; y; N; other
        int flag = f.before;
        ASSERT_EQ(cdf.GetNextProp(flag), 0);
        EXPECT_EQ(flag, f.want);
    }
    // "  42abc" gives 42 after skipping the spaces and stopping at the letter. "x" has no digits
    // and gives 0, not the 3 from before, unlike the empty value, which keeps its 9.
    for (const Flag n : {Flag{9, 9}, Flag{0, 42}, Flag{0, -7}, Flag{3, 0}}) {  // empty; leading digits; sign; none
        int value = n.before;
        ASSERT_EQ(cdf.GetNextIntProp(value), 0);
        EXPECT_EQ(value, n.want);
    }
}

TEST_F(CdfTest, ADamagedRecordFailsAndKeepsFailing) {
    WriteSmall("records.rep");
    const Streams good = ReadStreams("records.rep");
    // goodValues is the number of values that can still be read before the damage is met.
    struct Case { const char* what; std::string record; int goodValues; };
    const Case cases[] = {
        {"symbol number beyond the table", Symbol(1) + Symbol(0xFFFF) + Symbol(0), 1},
        {"record ends inside its values", Symbol(1), 1},
        {"half a symbol number at the end", Symbol(1) + std::string(1, '\x01'), 1},
        {"empty record", std::string(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Streams s = good;
        // The stream of "Account", which is object 1 in the small file. The headers stay good, so
        // both the file and the object open and only reading the values fails.
        s["Business Component/1"] = c.record;
        WriteStreams("damaged.rep", s);
        COVCdf cdf;
        ASSERT_EQ(cdf.OpenRead("damaged.rep"), 0);
        ASSERT_EQ(cdf.OpenObj("Account", "Business Component"), 0);
        std::string v;
        for (int i = 0; i < c.goodValues; ++i) ASSERT_EQ(cdf.GetNextProp(v), 0);
        // A preset value shows that a failed read leaves the output untouched, so a caller has to
        // look at the status and not at the text.
        v = "stale";
        EXPECT_EQ(cdf.GetNextProp(v), 26973);
        EXPECT_EQ(v, "stale");
        std::string text = FirstMessage(cdf);
        EXPECT_NE(text.find("Business Component"), std::string::npos) << text;
        EXPECT_NE(text.find("Account"), std::string::npos) << text;
        EXPECT_EQ(cdf.GetNextSubObj(v), 26973);  // a loader's child loop ends instead of repeating
        EXPECT_EQ(cdf.GetObjMarker(), 0);
        ASSERT_EQ(cdf.OpenObj("Account", "Business Object"), 0);  // the next object reads again
        EXPECT_EQ(cdf.GetNextProp(v), 0);
        EXPECT_EQ(v, "Account");
    }
}

// Makes the sector chain of the file's largest regular stream point back at its own first sector.
void MakeChainCyclic(const std::string& path) {
    std::string error;
    auto bytes = ov::ReadFileBytes(path, error);
    ASSERT_TRUE(bytes) << error;
    std::string& b = *bytes;
    // The header takes the first 512 bytes and sector 0 follows it, so sector 3 starts at 2048.
    auto sector = [](uint32_t n) { return 512 + size_t(n) * 512; };
    uint32_t fat = GetU32(b, 0x4C);  // the first FAT sector; small files have one
    // Offset 0x30 of the header holds the first sector of the directory.
    uint32_t dir = GetU32(b, 0x30);
    uint32_t bestStart = 0, bestSize = 0;
    // Follows the directory from sector to sector through the FAT, where entry s holds the number
    // of the sector after s. Values from 0xFFFFFFFA up are not sectors to follow, and the end of a
    // chain is marked by one of them.
    for (uint32_t s = dir; s < 0xFFFFFFFA; s = GetU32(b, sector(fat) + 4 * s)) {
        // A 512-byte sector holds four directory entries of 128 bytes. Within an entry 0x42 is the
        // kind, 2 for a stream, 0x74 the first sector and 0x78 the size.
        for (int e = 0; e < 4; ++e) {
            size_t at = sector(s) + 128 * size_t(e);
            if (b[at + 0x42] == 2 && GetU32(b, at + 0x78) > bestSize) {
                bestSize = GetU32(b, at + 0x78);
                bestStart = GetU32(b, at + 0x74);
            }
        }
    }
    // Streams below 4096 bytes lie in the mini stream, and their start counts in small sectors, so
    // using it as an index into the FAT would damage some other chain.
    ASSERT_GE(bestSize, 4096u);  // a regular stream, not in the mini stream
    // The first sector now names itself as its successor. The size in the directory stays, so a
    // reader that follows the chain for that many bytes returns to the same sector again and
    // again.
    b.replace(sector(fat) + 4 * bestStart, 4, U32(bestStart));
    ASSERT_TRUE(ov::WriteFileBytes(path, b, error)) << error;
}

TEST_F(CdfTest, ACyclicSectorChainFailsCleanly) {
    COVCdf writer;
    ASSERT_EQ(writer.Create("cyclic.rep", nullptr, "1", ""), 0);
    ASSERT_EQ(writer.CreateObj("Big", "Applet"), 0);
    // 5000 values make a record of 10000 bytes, which is over the 4096 limit and larger than the
    // other streams, so MakeChainCyclic picks this one.
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(writer.WriteProp("x"), 0);
    ASSERT_EQ(writer.Close(), 0);
    MakeChainCyclic("cyclic.rep");

    // The header streams are intact; the damage shows when the record is read.
    COVCdf cdf;
    ASSERT_EQ(cdf.OpenRead("cyclic.rep"), 0) << cdf.GetDetail();
    ASSERT_EQ(cdf.OpenObj("Big", "Applet"), 0);
    uint16_t status = 0;
    std::string v;
    // Stops at the first failure. The status would still be 0 after all 5000 values if the reader
    // had accepted the repeated sector.
    for (int i = 0; status == 0 && i < 5000; ++i) status = cdf.GetNextProp(v);
    EXPECT_EQ(status, 26973);
    std::string bytes;
    // Loading the same stream as a whole must fail too and hand back no partial data.
    EXPECT_NE(cdf.LoadBLOB("Big", "Applet", bytes), 0);
    EXPECT_TRUE(bytes.empty());
}

// A type storage holding two streams of one name (the directory entry of "2" renamed "1"): the
// reader finds one of them; the writer, which would keep only one, does not open the file.
TEST_F(CdfTest, TwoStreamsOfOneNameAreNotOpenedForUpdate) {
    WriteSmall("twice.rep");
    Streams streams = ReadStreams("twice.rep");
    // WriteStreams takes its input from a map, which cannot hold one name twice. The second stream
    // is therefore written as "2" and renamed in the bytes of the file.
    streams["Business Component/2"] = Symbol(1) + Symbol(0);
    WriteStreams("twice.rep", streams);
    std::string error;
    auto bytes = ov::ReadFileBytes("twice.rep", error);
    ASSERT_TRUE(bytes) << error;
    std::string& b = *bytes;
    // Names in the directory are UTF-16 with the low byte first, so "2" with its terminator is the
    // four bytes 32 00 00 00.
    const std::string two("2\0\0\0", 4), one("1\0\0\0", 4);
    size_t renamed = 0;
    // Directory entries begin at multiples of 128 after the header, so stepping through the whole
    // file meets each of them. The name length of 4 bytes at 0x40 and the kind 2 at 0x42 keep
    // other data with the same first bytes from being changed.
    for (size_t at = 512; at + 128 <= b.size(); at += 128)
        if (b.compare(at, 4, two) == 0 && b[at + 0x40] == 4 && b[at + 0x42] == 2) {
            b.replace(at, 4, one);
            ++renamed;
        }
    // Anything but one match would mean that the wrong bytes were patched or none, and the checks
    // below would prove nothing.
    ASSERT_EQ(renamed, 1u);
    ASSERT_TRUE(ov::WriteFileBytes("twice.rep", b, error)) << error;

    COVCdf reader;
    ASSERT_EQ(reader.OpenRead("twice.rep"), 0) << reader.GetDetail();
    EXPECT_EQ(reader.OpenObj("Account", "Business Component"), 0);
    COVCdf writer;
    // The update open reports the doubled name in its detail and leaves the writer closed, while
    // the read-only open above goes through.
    EXPECT_EQ(writer.OpenUpdate("twice.rep", "2.0", ""), 26971);
    EXPECT_NE(writer.GetDetail().find("Business Component/1: two streams of that name"), std::string::npos)
        << writer.GetDetail();
    EXPECT_FALSE(writer.IsOpen());
}

TEST_F(CdfTest, GetQMFInfoReadsTheVersionText) {
    WriteSmall("qmf.rep");  // version text "1.0"
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    // Returns the length asked for, not the length of the text, and fills the rest of that length
    // with zeros.
    EXPECT_EQ(GetQMFInfo("qmf.rep", buffer, 10), 10);
    EXPECT_EQ(std::string(buffer, 10), std::string("1.0\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(buffer[10], 'x');  // nothing beyond length
    // Only "1." is written this time. The "0" seen in the next check is left over from the call
    // before and shows that neither a terminator nor a third byte was stored.
    EXPECT_EQ(GetQMFInfo("qmf.rep", buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 3), "1.0");  // not terminated when the text is that long
    EXPECT_EQ(GetQMFInfo("no-such-file.rep", buffer, 10), -1);
    EXPECT_EQ(GetQMFInfo(nullptr, buffer, 10), -1);
    EXPECT_EQ(GetQMFInfo("qmf.rep", buffer, -1), -1);

    std::string error;
    auto lib = ov::Library::Load("libdatamgr.so", error);
    ASSERT_TRUE(lib) << error;
    // Comparing the addresses proves that the library exports the function under its plain name.
    // It holds because loading the library again yields the copy this program already uses.
    EXPECT_EQ(lib->Entry("GetQMFInfo"), reinterpret_cast<void*>(&GetQMFInfo));  // exported by that name
}

TEST_F(CdfTest, UpdatesAFileInPlace) {
    WriteSmall("update.rep");
    {
        COVCdf cdf;
        // An update takes new version texts and keeps the remaining contents. Values written from
        // here on are added after the symbols already present, so the old records stay valid.
        ASSERT_EQ(cdf.OpenUpdate("update.rep", "2.0", "Updated"), 0) << cdf.GetDetail();
        // Reading works in update mode, and the old symbols keep their numbers.
        ASSERT_EQ(cdf.OpenObj("Account", "Business Component"), 0);
        std::string v;
        ASSERT_EQ(cdf.GetNextProp(v), 0);
        EXPECT_EQ(v, "OV_ACCOUNT");
        ASSERT_EQ(cdf.CreateObj("Contact", "Business Component"), 0);
        ASSERT_EQ(cdf.WriteProp("OV_CONTACT"), 0);
        ASSERT_EQ(cdf.WriteProp("NULL"), 0);
        // The length is passed explicitly because the first byte is zero.
        ASSERT_EQ(cdf.WriteBLOB("Logo", "Bitmap", std::string("\x00\x01\x02", 3)), 0);
        ASSERT_EQ(cdf.WriteBLOB("Old", "Bitmap", "old"), 0);
        ASSERT_EQ(cdf.DeleteBLOB("Old", "Bitmap"), 0);
        // The second deletion finds nothing and returns the status of an unknown object. "Old" is
        // also missing from the enumeration after the file is opened again.
        EXPECT_EQ(cdf.DeleteBLOB("Old", "Bitmap"), 26973);
        // The block ends the writer before the file is read again, and Close is what saves the
        // changes.
        ASSERT_EQ(cdf.Close(), 0) << cdf.GetDetail();
    }
    COVCdf cdf;
    ASSERT_EQ(cdf.OpenRead("update.rep"), 0) << cdf.GetDetail();
    const COVCdfVersionInfo* v = nullptr;
    ASSERT_TRUE(cdf.GetVersionInfo(v));
    EXPECT_STREQ(v->m_versionText, "2.0");
    EXPECT_STREQ(v->m_firstText, "Updated");
    ASSERT_EQ(cdf.OpenObj("Account List Applet", "Applet"), 0);
    EXPECT_EQ(ReadAll(cdf), (std::vector<std::string>{"Account", "Y", "", "42", "Control", "Name", "NULL", "NULL"}));
    ASSERT_EQ(cdf.OpenObj("Contact", "Business Component"), 0);
    EXPECT_EQ(ReadAll(cdf), (std::vector<std::string>{"OV_CONTACT", "NULL"}));
    std::string bytes;
    ASSERT_EQ(cdf.LoadBLOB("Logo", "Bitmap", bytes), 0);
    EXPECT_EQ(bytes, std::string("\x00\x01\x02", 3));
    std::vector<std::string> bitmaps;
    std::string name;
    for (int first = 1; cdf.EnumObjects(first, "Bitmap", name); first = 0) bitmaps.push_back(name);
    EXPECT_EQ(bitmaps, std::vector<std::string>{"Logo"});
    std::map<std::string, CStringArray> ext;
    cdf.GetExtensionTables(ext);
    EXPECT_EQ(ext["OV_ACCOUNT"].size(), 2u);  // the header streams were carried over
}

// Short names, many more than the name list first holds: each is found again when rewritten.
TEST_F(CdfTest, FindsEveryObjectAgainAsTheNameListGrows) {
    constexpr int kObjects = 300;
    {
        COVCdf cdf;
        ASSERT_EQ(cdf.Create("grow.rep", nullptr, "1.0", ""), 0) << cdf.GetDetail();
        // The second pass creates the same 300 names once more. A lookup that missed one after the
        // list had grown would give it a new number, and the count below would exceed 300.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < kObjects; ++i) {
                ASSERT_EQ(cdf.CreateObj("O" + std::to_string(i), "Table"), 0);
                ASSERT_EQ(cdf.WriteProp(std::to_string(pass) + "/" + std::to_string(i)), 0);
            }
        ASSERT_EQ(cdf.Close(), 0) << cdf.GetDetail();
    }
    COVCdf cdf;
    ASSERT_EQ(cdf.OpenRead("grow.rep"), 0) << cdf.GetDetail();
    int count = 0;
    std::string name;
    for (int first = 1; cdf.EnumObjects(first, "Table", name); first = 0) ++count;
    EXPECT_EQ(count, kObjects);
    // Takes a sample of nine objects, from 0 to 296 in steps of 37.
    for (int i = 0; i < kObjects; i += 37) {
        SCOPED_TRACE(i);
        ASSERT_EQ(cdf.OpenObj("O" + std::to_string(i), "Table"), 0);
        // The single value comes from the second pass: creating an object again replaces its
        // record and does not append to it.
        EXPECT_EQ(ReadAll(cdf), std::vector<std::string>{"1/" + std::to_string(i)});
    }
}

TEST_F(CdfTest, WriterRefusesWhatTheFileCannotHold) {
    COVCdfCompileInfo wrongSize;
    wrongSize.m_recordSize = 300;
    struct Case { const char* what; std::function<uint16_t(COVCdf&)> run; uint16_t want; };
    // The statuses of the preparing calls are ignored, and run returns only that of the call under
    // test. 26970 is a file that cannot be created, 26969 a compile record of the wrong size, and
    // 26972 the remaining refusals.
    const Case cases[] = {
        {"a folder that does not exist", [](COVCdf& c) { return c.Create("nowhere/x.rep", nullptr, "1", ""); }, 26970},
        {"compile record size 300", [&](COVCdf& c) { return c.Create("x.rep", &wrongSize, "1", ""); }, 26969},
        {"an object of a read-only file", [](COVCdf& c) {
             WriteSmall("ro.rep");
             c.OpenRead("ro.rep");
             return c.CreateObj("A", "Applet");
         }, 26972},
        {"a value with no object open", [](COVCdf& c) {
             c.Create("x.rep", nullptr, "1", "");
             return c.WriteProp("v");
         }, 26972},
        {"a text with a zero byte", [](COVCdf& c) {
             // Texts are stored with a terminating zero, so "a", zero, "b" would come back as "a".
             c.Create("x.rep", nullptr, "1", "");
             c.CreateObj("A", "Applet");
             return c.WriteProp(std::string("a\0b", 3));
         }, 26972},
        {"a type that cannot name a storage", [](COVCdf& c) {
             // A type becomes the name of a storage, and compound files do not allow "/" in such
             // names.
             c.Create("x.rep", nullptr, "1", "");
             return c.CreateObj("A", "A/B");
         }, 26972},
        {"a type named like a header stream", [](COVCdf& c) {
             // Types stand beside the header streams in the root, where names are compared without
             // regard to case, so "symbols" would collide with "Symbols".
             c.Create("x.rep", nullptr, "1", "");
             return c.CreateObj("A", "symbols");
         }, 26972},
        {"more texts than symbol numbers", [](COVCdf& c) {
             c.Create("x.rep", nullptr, "1", "");
             c.CreateObj("A", "Applet");
             // "NULL" has number 0 and these texts take 1 to 65535, which uses up the 16-bit
             // numbers; the next new text is the first to fail. A failure inside the loop returns
             // its status plus 1, so that an early 26972 does not pass for the expected one.
             for (int i = 1; i < 65536; ++i)
                 if (uint16_t s = c.WriteProp(std::to_string(i))) return uint16_t(s + 1);  // too early
             return c.WriteProp("one too many");
         }, 26972},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        COVCdf cdf;
        EXPECT_EQ(c.run(cdf), c.want);
        // The object must also keep the status, so that a caller who dropped the return value can
        // still ask for it.
        EXPECT_EQ(cdf.GetErrorCode(), c.want);
    }
}

// Create and CreateObj succeed without leaving anything on disk, so a build that stops halfway
// produces no partial file. The inner block destroys the writer before the check.
TEST_F(CdfTest, AWriterThatIsNotClosedWritesNothing) {
    {
        COVCdf cdf;
        ASSERT_EQ(cdf.Create("abandoned.rep", nullptr, "1", ""), 0);
        ASSERT_EQ(cdf.CreateObj("A", "Applet"), 0);
    }
    EXPECT_FALSE(ov::FileExists("abandoned.rep"));
}

}  // namespace
