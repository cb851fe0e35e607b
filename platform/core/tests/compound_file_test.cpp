/*
 * Exercises the compound file writer and reader against each other, against hand-damaged bytes and
 * against the gsf program. Most tests describe the wanted content as a Tree, turn it into bytes
 * with Write, open those bytes from memory or from a file on disk, and compare what ReadAll
 * collects with the Tree. The damage and reordering tests first patch the writer's output through
 * the little-endian helpers, using header and directory offsets of the on-disk format. Those
 * patches depend on the layout the writer gives small files: consecutive sectors, one directory
 * run, and FAT entries within the first FAT sector.
 */
#include "platform/core/compound_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "platform/core/file.h"
#include "platform/core/process.h"
#include "platform/core/tests/fifo.h"

namespace {

// Bytes that differ from stream to stream and from offset to offset.
std::string Pattern(size_t size, unsigned seed) {
    // The same size and seed give the same bytes in every run, so tests call this again for the
    // expected content instead of storing it. A shorter result is a prefix of a longer one with
    // the same seed.
    std::string out(size, '\0');
    // Unsigned arithmetic wraps, so any seed is usable; seed 0 simply starts the generator at 1.
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : out) {
        x = x * 1103515245u + 12345u;
        // The top byte is taken because the low bits of a generator modulo 2^32 repeat after very
        // short periods, which would make sectors look alike and hide a misplaced one.
        c = static_cast<char>(x >> 24);
    }
    return out;
}

// path -> bytes of every stream; storages map to nullopt.
using Tree = std::map<std::string, std::optional<std::string>>;

// A tree with one of each awkward shape: empty streams, an empty storage, nested storages, a name
// with spaces, a name outside ASCII, and a storage with 150 children whose sibling tree and
// directory span many sectors.
Tree SampleTree() {
    Tree t;
    t["Symbols"] = Pattern(700, 1);
    t["Version"] = Pattern(264, 2);
    t["Empty"] = std::string();
    t["Applet"] = std::nullopt;
    // The sizes sit on both sides of the two limits that matter: 64 bytes, one mini sector, and
    // 4096 bytes, from which a stream gets regular sectors instead of mini ones.
    const size_t sizes[] = {0, 1, 63, 64, 4095, 4096, 4097, 100000};
    for (size_t i = 0; i < std::size(sizes); ++i) t["Applet/" + std::to_string(i)] = Pattern(sizes[i], 10 + unsigned(i));
    t["Business Component"] = std::nullopt;
    // Sizes run from 0 to 149 * 7 = 1043, so all of these are mini streams, and the names 1000 to
    // 1149 share one length, so their order is decided by characters alone.
    for (int i = 0; i < 150; ++i) t["Business Component/" + std::to_string(1000 + i)] = Pattern(size_t(i) * 7, unsigned(i));
    t["Nested"] = std::nullopt;
    t["Nested/Inner"] = std::nullopt;
    t["Nested/Inner/Größe"] = Pattern(5000, 3);
    t["Nested/Inner/deep"] = Pattern(10, 4);
    t["Nothing Inside"] = std::nullopt;
    return t;
}

// Builds the file; parents come before their children in the map's order.
std::string Write(const Tree& tree) {
    // A parent's path is a prefix of its children's paths and therefore sorts first in the map, so
    // its id is recorded before a child asks for it. A tree that lacks a parent storage makes at()
    // throw.
    ov::CompoundFileWriter w;
    std::map<std::string, uint32_t> storages{{"", w.Root()}};
    std::string error;
    for (const auto& [path, bytes] : tree) {
        // Only the last slash splits the path: "Nested/Inner/deep" gives parent "Nested/Inner" and
        // name "deep", while "Symbols" gives the empty parent, which is the root.
        size_t slash = path.rfind('/');
        std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (bytes) {
            EXPECT_TRUE(w.AddStream(storages.at(parent), name, *bytes, error)) << error;
        } else {
            auto id = w.AddStorage(storages.at(parent), name, error);
            EXPECT_TRUE(id) << error;
            // A failed add still records an id, so the expectation above reports the failure and
            // the children's lookups do not throw.
            storages[path] = id.value_or(0);
        }
    }
    std::string out;
    EXPECT_TRUE(w.ToBytes(out, error)) << error;
    return out;
}

// Reads everything back, walking Children and checking Find agrees.
Tree ReadAll(const ov::CompoundFile& f) {
    // The result has the same form as the input of Write, with nullopt for a storage, so one map
    // comparison covers names, nesting, kinds and bytes.
    Tree out;
    // The lambda is held in a std::function because it calls itself by name, which a lambda
    // declared with auto could not do.
    std::function<void(uint32_t, const std::string&)> walk = [&](uint32_t storage, const std::string& prefix) {
        std::vector<ov::CompoundFile::Entry> children = f.Children(storage);
        for (size_t i = 0; i < children.size(); ++i) {
            const auto& c = children[i];
            if (i > 0) {
                // Strictly less, so two siblings with equal names fail here as well as siblings
                // out of order.
                EXPECT_LT(ov::CompareCompoundNames(children[i - 1].name, c.name), 0) << c.name;
            }
            ov::CompoundFile::Entry found;
            // Find and Children are separate ways into the directory; matching ids show that both
            // reach the same entry, not just one with the same name.
            EXPECT_TRUE(f.Find(storage, c.name, found)) << c.name;
            EXPECT_EQ(found.id, c.id);
            std::string path = prefix + c.name;
            if (c.isStorage) {
                out[path] = std::nullopt;
                walk(c.id, path + "/");
            } else {
                std::string bytes, error;
                EXPECT_TRUE(f.ReadStream(c.id, bytes, error)) << error;
                EXPECT_EQ(bytes.size(), c.size);
                out[path] = bytes;
            }
        }
    };
    walk(f.Root(), "");
    return out;
}

// The file is read back once from memory and once from disk, because OpenBytes and Open are
// separate entry points that have to give the same tree.
TEST(CompoundFileTest, RoundTripsATree) {
    Tree tree = SampleTree();
    std::string bytes = Write(tree);
    std::string error;
    auto f = ov::CompoundFile::OpenBytes(bytes, error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(ReadAll(*f), tree);

    ASSERT_TRUE(ov::WriteFileBytes("cfb_tree.cfb", bytes, error)) << error;
    auto fromDisk = ov::CompoundFile::Open("cfb_tree.cfb", error);
    ASSERT_TRUE(fromDisk) << error;
    EXPECT_EQ(ReadAll(*fromDisk), tree);
}

// Lookup is stricter than the rule for siblings: "applet" misses "Applet" here, although the
// writer treats two names that differ only in case as the same one.
TEST(CompoundFileTest, FindTakesExactNamesOnly) {
    std::string error;
    auto f = ov::CompoundFile::OpenBytes(Write(SampleTree()), error);
    ASSERT_TRUE(f) << error;
    ov::CompoundFile::Entry applet, e;
    ASSERT_TRUE(f->Find(f->Root(), "Applet", applet));
    EXPECT_TRUE(applet.isStorage);
    struct Case { bool inApplet; const char* name; };
    const Case missing[] = {
        {false, "applet"},                  // names compare with case
        {false, "Applet "},
        {false, "1000"},                    // a grandchild, not a child
        {true, "Symbols"},                  // a sibling of the storage, not a child
        {false, "\xff"},                    // not UTF-8
        {false, ""},
        {false, "a name much longer than thirty-one units"},
    };
    for (const auto& c : missing) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(f->Find(c.inApplet ? applet.id : f->Root(), c.name, e));
    }
    ASSERT_TRUE(f->Find(f->Root(), "Symbols", e));
    EXPECT_FALSE(f->Find(e.id, "x", e)) << "a stream has no children";
    // This also needs the failed lookup above to leave e.id off the root, whose list of children
    // is not empty.
    EXPECT_TRUE(f->Children(e.id).empty());
    // The sample tree has fewer than two hundred entries, so 99999 is past the end of the
    // directory.
    EXPECT_TRUE(f->Children(99999).empty());
    std::string bytes;
    EXPECT_FALSE(f->ReadStream(applet.id, bytes, error)) << "a storage is not a stream";
    EXPECT_FALSE(f->ReadStream(99999, bytes, error));
}

TEST(CompoundFileTest, ReadsRangesOfStreams) {
    struct Case { size_t size; uint64_t offset; size_t count; };
    // Worked ranges: {100, 90, 50} yields the 10 bytes left. {4096, 500, 30} covers bytes 500 to
    // 529 and so crosses 512. {100000, 511, 70000} starts on the last byte of the stream's first
    // sector and ends at byte 70510, in its sector 137 counting from 0.
    const Case cases[] = {
        {100, 0, 100},          // mini stream, whole
        {100, 60, 10},          // across a mini sector boundary
        {100, 90, 50},          // clipped at the end
        {100, 100, 5},          // at the end: nothing
        {100, 5000, 5},         // past it: nothing
        {4095, 1000, 2000},     // largest mini stream
        {4096, 500, 30},        // smallest regular stream, across a sector boundary
        {100000, 511, 70000},   // many sectors
        {0, 0, 10},             // empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        SCOPED_TRACE(c.offset);
        std::string content = Pattern(c.size, 7);
        Tree tree{{"S", content}, {"T", Pattern(3000, 8)}};  // T puts S's mini sectors apart from 0
        std::string error, got;
        auto f = ov::CompoundFile::OpenBytes(Write(tree), error);
        ASSERT_TRUE(f) << error;
        ov::CompoundFile::Entry e;
        ASSERT_TRUE(f->Find(f->Root(), "S", e));
        ASSERT_TRUE(f->ReadStream(e.id, c.offset, c.count, got, error)) << error;
        // substr clips the count by itself but throws when the offset is greater than the size,
        // hence the test for ranges that start past the end.
        std::string want = c.offset < c.size ? content.substr(c.offset, c.count) : std::string();
        EXPECT_EQ(got, want);
    }
}

// The output must depend on the content alone, so the same streams added in opposite orders have
// to give identical files, byte for byte.
TEST(CompoundFileTest, WriterIsDeterministicWhateverTheOrderOfAdding) {
    auto build = [](bool reversed) {
        ov::CompoundFileWriter w;
        std::string error, out;
        std::vector<std::string> names = {"b", "A", "ccc", "Dd", "e", "10", "9"};
        if (reversed) std::reverse(names.begin(), names.end());
        // One-letter names get 3000 bytes and the longer ones 6000 or 9000, so the comparison
        // covers the placing of both mini and regular streams.
        for (const auto& n : names) EXPECT_TRUE(w.AddStream(w.Root(), n, Pattern(n.size() * 3000, 1), error));
        EXPECT_TRUE(w.ToBytes(out, error));
        return out;
    };
    std::string first = build(false);
    EXPECT_EQ(first, build(false));
    EXPECT_EQ(first, build(true));
}

TEST(CompoundFileTest, WriterRefusesBadNamesAndParents) {
    ov::CompoundFileWriter w;
    std::string error;
    auto storage = w.AddStorage(w.Root(), "Storage", error);
    ASSERT_TRUE(storage) << error;
    ASSERT_TRUE(w.AddStream(w.Root(), "Stream", "x", error)) << error;
    // The name is a std::string, not a C string, so that the case with a null character inside
    // keeps all three of its bytes.
    struct Case { uint32_t parent; std::string name; };
    const Case cases[] = {
        {w.Root(), "storage"},                 // same name under the format's rule
        {w.Root(), "STREAM"},
        {w.Root(), ""},
        {w.Root(), std::string(32, 'x')},      // 32 units
        {w.Root(), "a/b"},
        {w.Root(), "a\\b"},
        {w.Root(), "a:b"},
        {w.Root(), "a!b"},
        {w.Root(), std::string("a\0b", 3)},
        {w.Root(), "\xc3"},                    // cut UTF-8
        {w.Root(), "\xed\xa0\x80"},            // encoded surrogate
        {2, "child"},                          // 2 is the stream
        {77, "child"},                         // no such item
    };
    // Each case goes through both AddStream and AddStorage, since streams and storages share one
    // set of names and the same rules for parents.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        error.clear();
        EXPECT_FALSE(w.AddStream(c.parent, c.name, "y", error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(w.AddStorage(c.parent, c.name, error));
    }
    // The adds from here on succeed after all the refusals above, so a refused add must leave the
    // writer usable.
    EXPECT_TRUE(w.AddStream(*storage, "Stream", "z", error)) << "the same name in another storage";
    // 31 units is the longest name: the format's 64-byte name field holds 32 UTF-16 units, one of
    // them the terminating null. The table above has the refused length, 32.
    EXPECT_TRUE(w.AddStream(w.Root(), std::string(31, 'x'), "", error));
    EXPECT_TRUE(w.AddStream(w.Root(), "\xf0\x9f\x98\x80", "", error)) << "a surrogate pair";
}

// Length comes first, so "Z" sorts before "AA"; only names of equal length are compared by
// character, with case folded, also outside ASCII.
TEST(CompoundFileTest, NamesOrderByLengthThenWithoutCase) {
    struct Case { const char* a; const char* b; int want; };
    const Case cases[] = {
        {"Z", "AA", -1},
        {"abc", "ABD", -1},
        {"abc", "ABC", 0},
        {"\xc3\xa9", "\xc3\x89", 0},   // é and É
        {"B", "a", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        int got = ov::CompareCompoundNames(c.a, c.b);
        // Only the sign of the result is meaningful, so it is reduced to -1, 0 or 1 before
        // comparing.
        EXPECT_EQ((got > 0) - (got < 0), c.want);
    }
}

// Reads from the highest byte down: bytes 01 02 00 00 give 0x0201, or 513. The cast to uint8_t
// keeps a char of 0x80 or more from being sign-extended over the bytes already read. The caller
// must make sure that four bytes exist at the offset.
uint32_t Le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + size_t(i)]);
    return v;
}
// Overwrites four bytes in place and does not grow the string, so tests that link a new sector
// append its bytes separately.
void SetLe32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = static_cast<char>(v >> (8 * i));
}
void SetLe16(std::string& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v);
    b[at + 1] = static_cast<char>(v >> 8);
}
// Where our writer puts things: the directory is one run of sectors.
size_t EntryAt(const std::string& b, uint32_t id) { return 512 + size_t(Le32(b, 48)) * 512 + id * 128; }
// Sector n starts at 512 + n * 512, after the header. Offset 76 holds the number of the first FAT
// sector, whose 128 four-byte entries cover sectors 0 to 127, so this is right only for sectors
// below 128. The files patched through it are small enough for that.
size_t FatAt(const std::string& b, uint32_t sector) { return 512 + size_t(Le32(b, 76)) * 512 + sector * 4; }

// Checks the raw directory entries instead of going through the reader, for every sibling count
// from 1 to 40, so that each shape the writer gives a small tree is covered.
TEST(CompoundFileTest, SiblingTreesAreRedBlackSearchTrees) {
    for (int k = 1; k <= 40; ++k) {
        SCOPED_TRACE(k);
        ov::CompoundFileWriter w;
        std::string error, b;
        // 101 is prime, so i * 37 % 101 differs for each i below 40 and the names are distinct,
        // yet they come unsorted: s0, s37, s74, s10 and so on.
        for (int i = 0; i < k; ++i) ASSERT_TRUE(w.AddStream(w.Root(), "s" + std::to_string(i * 37 % 101), "", error));
        ASSERT_TRUE(w.ToBytes(b, error));
        // Names are stored as UTF-16 and these are plain ASCII, so the low byte of each unit is
        // the character and the first zero low byte is the end.
        auto name = [&](uint32_t id) {
            std::string n;
            for (size_t at = EntryAt(b, id); b[at] != 0; at += 2) n += b[at];
            return n;
        };
        // Returns the black height, checking order within (lo, hi) and no red child of a red node.
        std::function<int(uint32_t, const std::string*, const std::string*, bool)> check =
            [&](uint32_t id, const std::string* lo, const std::string* hi, bool parentRed) -> int {
            // 0xFFFFFFFF means no child. Such a missing child counts as a black leaf of height 1.
            if (id == 0xFFFFFFFF) return 1;
            size_t at = EntryAt(b, id);
            // In a directory entry, byte 67 is the colour (0 red, 1 black), and the ids of the
            // left sibling, right sibling and child are at 68, 72 and 76.
            bool red = b[at + 67] == 0;
            EXPECT_FALSE(red && parentRed);
            std::string n = name(id);
            EXPECT_TRUE(!lo || ov::CompareCompoundNames(*lo, n) < 0) << n;
            EXPECT_TRUE(!hi || ov::CompareCompoundNames(n, *hi) < 0) << n;
            // Each side narrows the open interval with this node's name, so a name is checked
            // against all its ancestors and not just its parent. The pointer to n stays valid
            // because n lives until both calls return.
            int left = check(Le32(b, at + 68), lo, &n, red);
            int right = check(Le32(b, at + 72), &n, hi, red);
            EXPECT_EQ(left, right);
            // Only black nodes add to the height: a red node without children returns 1, a black
            // one 2. Equal heights on both sides at every node are what keeps the tree balanced.
            return left + (red ? 0 : 1);
        };
        // Entry 0 is the root storage, and its child field leads to the top of the sibling tree.
        // With at least one stream added, that field always holds a real id.
        uint32_t top = Le32(b, EntryAt(b, 0) + 76);
        EXPECT_EQ(b[EntryAt(b, top) + 67], 1) << "the root is black";
        check(top, nullptr, nullptr, false);
    }
}

// Damage done to a small file: Big is a 5000-byte stream in ten regular sectors, Small a 100-byte
// stream in two mini sectors, Sub a storage holding X.
std::string SmallFile() {
    // Every test that calls this gets the same bytes, so offsets computed from one copy hold in
    // another.
    return Write(Tree{{"Big", Pattern(5000, 1)}, {"Small", Pattern(100, 2)}, {"Sub", std::nullopt}, {"Sub/X", "x"}});
}

// Each case changes one thing in a good file and names the step that has to notice it: the open,
// the walk of the directory, or the reading of one stream. The message is checked too, so that a
// case cannot pass by failing for another reason.
TEST(CompoundFileTest, DamagedFilesGiveErrors) {
    const std::string good = SmallFile();
    std::string error;
    auto f = ov::CompoundFile::OpenBytes(good, error);
    ASSERT_TRUE(f) << error;
    ov::CompoundFile::Entry big, small, sub;
    ASSERT_TRUE(f->Find(0, "Big", big) && f->Find(0, "Small", small) && f->Find(0, "Sub", sub));
    // In a directory entry the starting sector is at byte 116 and the size at 120. For a stream
    // below 4096 bytes that start is a mini sector number instead.
    uint32_t bigStart = Le32(good, EntryAt(good, big.id) + 116);
    uint32_t top = Le32(good, EntryAt(good, 0) + 76);

    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* stream;  // nullptr: Open fails; kTree: a walk of the root's children fails; else reading this stream fails
        const char* message;
    };
    // The loop below compares this by address, not by text, so the table has to use this very
    // array.
    static const char kTree[] = "(the root's children)";
    // Sizes are picked to reach one check each. 6600 bytes need 13 sectors where Big's chain has
    // 10, or 5120 bytes, but are still less than the file. 2000 exceeds the mini stream yet stays
    // under 4096, so Small is still read as a mini stream. Mini sector 9 lies outside the root
    // chain's single sector, which holds mini sectors 0 to 7.
    const Case cases[] = {
        {"truncated header", [](std::string& b) { b.resize(300); }, nullptr, "header"},
        {"bad signature", [](std::string& b) { b[3] = 'x'; }, nullptr, "signature"},
        {"version 4", [](std::string& b) { SetLe16(b, 26, 4); }, nullptr, "version"},
        {"wrong sector shift", [](std::string& b) { SetLe16(b, 30, 12); }, nullptr, "sector shift"},
        {"wrong mini sector shift", [](std::string& b) { SetLe16(b, 32, 7); }, nullptr, "mini sector shift"},
        {"file cut short", [](std::string& b) { b.resize(b.size() - 512); }, nullptr, "out of range"},
        {"FAT sector beyond the file", [](std::string& b) { SetLe32(b, 76, 5000); }, nullptr, "out of range"},
        {"directory start beyond the file", [](std::string& b) { SetLe32(b, 48, 5000); }, nullptr, "out of range"},
        {"directory chain cycle", [](std::string& b) { SetLe32(b, FatAt(b, Le32(b, 48)), Le32(b, 48)); }, nullptr,
         "cycle"},
        {"child id out of range", [](std::string& b) { SetLe32(b, EntryAt(b, 0) + 76, 1000); }, kTree, "out of range"},
        {"sibling cycle", [&](std::string& b) { SetLe32(b, EntryAt(b, top) + 68, top); }, kTree, "twice"},
        {"unallocated entry in the tree", [&](std::string& b) { b[EntryAt(b, sub.id) + 66] = 0; }, kTree, "type"},
        {"root chain shorter than the mini stream", [](std::string& b) { SetLe32(b, EntryAt(b, 0) + 120, 5000); },
         nullptr, "mini stream"},
        {"FAT chain cycle", [&](std::string& b) { SetLe32(b, FatAt(b, bigStart + 5), bigStart + 2); }, "Big", "cycle"},
        {"sector number beyond the file", [&](std::string& b) { SetLe32(b, FatAt(b, bigStart + 3), 100000); }, "Big",
         "out of range"},
        {"stream size larger than its chain", [&](std::string& b) { SetLe32(b, EntryAt(b, big.id) + 120, 6600); },
         "Big", "ends before"},
        {"stream size larger than the file", [&](std::string& b) { SetLe32(b, EntryAt(b, big.id) + 120, 0x7FFFFFFF); },
         "Big", "larger than the file"},
        {"mini stream size larger than the mini stream",
         [&](std::string& b) { SetLe32(b, EntryAt(b, small.id) + 120, 2000); }, "Small", "larger than the mini stream"},
        {"mini sector beyond the root chain", [&](std::string& b) { SetLe32(b, EntryAt(b, small.id) + 116, 9); },
         "Small", "out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Damage is done to a fresh copy, so cases do not add up and the offsets taken from the
        // good file stay right.
        std::string bytes = good;
        c.damage(bytes);
        error.clear();
        auto damaged = ov::CompoundFile::OpenBytes(bytes, error);
        if (!c.stream) {
            EXPECT_FALSE(damaged);
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
            continue;
        }
        // Damage inside the directory tree or a stream's chain does not stop the open; it shows
        // once something reaches it.
        ASSERT_TRUE(damaged) << error;
        if (c.stream == kTree) {
            // The directory is read as lookups reach it: the walk and a lookup past the damage fail.
            std::vector<ov::CompoundFile::Entry> children;
            EXPECT_FALSE(damaged->Children(0, children, error));
            // A failed walk hands back nothing, not the entries it met before the damage.
            EXPECT_TRUE(children.empty());
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
            ov::CompoundFile::Entry e;
            error.clear();
            // Which of the three lookups meets the damage depends on where it lies in the tree.
            // The && stops at the first that fails, so error holds that lookup's message.
            EXPECT_FALSE(damaged->Find(0, "Big", e, error) && damaged->Find(0, "Sub", e, error) &&
                         damaged->Find(0, "Small", e, error));
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
            continue;
        }
        ov::CompoundFile::Entry e;
        // The entry itself is found even when its chain or size is damaged, because a lookup does
        // not follow the stream's sectors.
        ASSERT_TRUE(damaged->Find(0, c.stream, e));
        std::string got;
        EXPECT_FALSE(damaged->ReadStream(e.id, got, error));
        EXPECT_TRUE(got.empty());
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// A stream read in place (a file held in memory or mapped) gives what a stream read by copy
// gives, bytes or error: in order, out of order, damaged, and ending past the end of the file.
TEST(CompoundFileTest, AStreamReadInPlaceIsTheStreamReadByCopy) {
    const std::string good = SmallFile();
    std::string error;
    auto f = ov::CompoundFile::OpenBytes(good, error);
    ASSERT_TRUE(f) << error;
    ov::CompoundFile::Entry big;
    ASSERT_TRUE(f->Find(0, "Big", big));
    const uint32_t bigStart = Le32(good, EntryAt(good, big.id) + 116);
    const uint32_t extra = static_cast<uint32_t>((good.size() - 512) / 512);  // a sector after the last
    auto sector = [](const std::string& b, uint32_t s) { return b.substr(512 + size_t(s) * 512, 512); };

    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* message;  // nullptr: "Big" reads
        bool inPlace;         // its bytes are shown where they are in the file
    };
    const Case cases[] = {
        {"sectors in order", [](std::string&) {}, nullptr, true},
        {"second and third sectors swapped",
         [&](std::string& b) {
             // Relinks the chain as start, +2, +1, +3 while the sectors stay where they are, so
             // the file remains valid but the stream now holds its second and third 512 bytes
             // exchanged.
             SetLe32(b, FatAt(b, bigStart), bigStart + 2);
             SetLe32(b, FatAt(b, bigStart + 2), bigStart + 1);
             SetLe32(b, FatAt(b, bigStart + 1), bigStart + 3);
         },
         nullptr, false},
        {"chain cycle", [&](std::string& b) { SetLe32(b, FatAt(b, bigStart + 5), bigStart + 2); }, "cycle", false},
        {"last sector past the end of the file",
         [&](std::string& b) {
             b.append(100, 'z');  // a sector cut short
             // Big becomes eleven sectors long with 5320 bytes, so 200 bytes are needed from the
             // last sector, of which the file holds only 100. Link, end mark and size all agree,
             // which leaves the short sector as the only thing to object to.
             SetLe32(b, FatAt(b, bigStart + 9), extra);
             SetLe32(b, FatAt(b, extra), 0xFFFFFFFE);
             SetLe32(b, EntryAt(b, big.id) + 120, 10 * 512 + 200);
         },
         "truncated", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes);
        ASSERT_TRUE(ov::WriteFileBytes("cfb_in_place.cfb", bytes, error)) << error;
        // Both ways of opening are tried because the reader can have the bytes in memory it owns
        // or in a mapping of the file, and the results must not differ.
        for (bool mapped : {false, true}) {
            SCOPED_TRACE(mapped ? "opened from its path" : "opened from its bytes");
            auto file = mapped ? ov::CompoundFile::Open("cfb_in_place.cfb", error)
                               : ov::CompoundFile::OpenBytes(bytes, error);
            ASSERT_TRUE(file) << error;
            ov::CompoundFile::Entry e;
            ASSERT_TRUE(file->Find(0, "Big", e));
            // The view and its error start out as "stale" so that a failed read that leaves them
            // untouched is caught by the checks below.
            std::string copy, copyError, holder, viewError = "stale";
            std::string_view view = "stale";
            const bool copied = file->ReadStream(e.id, copy, copyError);
            // The view owns nothing: it shows bytes of the open file or of holder, so both have to
            // outlive its use.
            const bool viewed = file->ReadStream(e.id, view, holder, viewError);
            EXPECT_EQ(viewed, copied);
            if (c.message) {
                EXPECT_FALSE(viewed);
                EXPECT_TRUE(view.empty());
                EXPECT_EQ(viewError, copyError);
                EXPECT_NE(viewError.find(c.message), std::string::npos) << viewError;
                continue;
            }
            ASSERT_TRUE(viewed) << viewError;
            EXPECT_EQ(view, copy);
            EXPECT_EQ(holder.empty(), c.inPlace) << "copied only when not in place";
        }
    }
    // Out of order, the bytes come in the chain's order.
    std::string swapped = good;
    // Takes the swapped case by its position in the table, so it must stay second there.
    cases[1].damage(swapped);
    auto file = ov::CompoundFile::OpenBytes(swapped, error);
    ASSERT_TRUE(file) << error;
    std::string holder;
    std::string_view view;
    ov::CompoundFile::Entry swappedBig;
    ASSERT_TRUE(file->Find(0, "Big", swappedBig));
    ASSERT_TRUE(file->ReadStream(swappedBig.id, view, holder, error)) << error;
    // The expected bytes are built from the good file's sectors in the order of the new links: 0,
    // 2, 1, then 3 to 9.
    std::string want = sector(good, bigStart) + sector(good, bigStart + 2) + sector(good, bigStart + 1);
    for (uint32_t s = 3; s < 10; ++s) want += sector(good, bigStart + s);
    // Ten sectors make 5120 bytes; the last 120 are padding beyond the stream's size.
    EXPECT_EQ(view, want.substr(0, 5000));
}

// The directory's chain is followed to its end eight sectors at a time while they follow one
// another, then one by one: directories of one to seventeen sectors read the same in order and
// with one of their sectors moved to the end of the file.
TEST(CompoundFileTest, DirectoriesOfAnyLengthReadTheSameInOrderOrNot) {
    struct Case { uint32_t sectors; int moved; };  // moved: that sector of the chain, -1 none
    // The lengths lie around multiples of eight, and the moved sector is put first, last or in the
    // middle of a run, to break a group of eight at its edges as well as inside it.
    const Case cases[] = {{1, -1}, {1, 0}, {7, -1}, {7, 6}, {8, -1}, {8, 0}, {8, 7}, {9, -1}, {9, 8},
                          {16, -1}, {16, 8}, {17, -1}, {17, 16}, {17, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sectors) + " sectors, moved " + std::to_string(c.moved));
        Tree tree;  // the root and 4 * sectors - 1 streams: the directory's sectors, all used
        // A directory entry takes 128 bytes, four to a sector. One sector therefore gives three
        // streams beside the root, and seventeen give 67.
        for (uint32_t i = 0; i + 1 < 4 * c.sectors; ++i) tree["S" + std::to_string(i)] = Pattern(i % 5 * 10, i);
        std::string bytes = Write(tree);
        const uint32_t first = Le32(bytes, 48);
        // The patching below computes sector numbers by adding to the first, which holds only if
        // the directory is consecutive. An end-of-chain mark, 0xFFFFFFFE, at the last expected
        // sector confirms the length.
        ASSERT_EQ(Le32(bytes, FatAt(bytes, first + c.sectors - 1)), 0xFFFFFFFEu) << "one run of sectors";
        if (c.moved >= 0) {
            const uint32_t moved = first + static_cast<uint32_t>(c.moved);
            // The file is the header plus whole sectors, so this is the number that the sector
            // appended next will have.
            const auto extra = static_cast<uint32_t>((bytes.size() - 512) / 512);
            bytes += bytes.substr(512 + size_t(moved) * 512, 512);
            // The old place is filled with junk so that a reader which assumes consecutive sectors
            // gets wrong entries instead of passing by luck.
            bytes.replace(512 + size_t(moved) * 512, 512, std::string(512, '\xEE'));
            // The first sector of the chain is named by the header, any other by the FAT entry of
            // the one before it.
            if (moved == first)
                SetLe32(bytes, 48, extra);
            else
                SetLe32(bytes, FatAt(bytes, moved - 1), extra);
            // The new sector takes over the old one's link, which has to be read before the next
            // line marks the old sector free with 0xFFFFFFFF. Moving sector 3 of 17 gives first,
            // +1, +2, extra, +4 and onwards.
            SetLe32(bytes, FatAt(bytes, extra), Le32(bytes, FatAt(bytes, moved)));
            SetLe32(bytes, FatAt(bytes, moved), 0xFFFFFFFF);
        }
        std::string error;
        auto file = ov::CompoundFile::OpenBytes(bytes, error);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(ReadAll(*file), tree);
    }
}

// A mini stream is read in runs of mini sectors that follow one another in the file: ranges of
// it read the same with its mini sectors in order, two of them swapped, or the mini stream's
// second sector moved to the end of the file.
TEST(CompoundFileTest, MiniStreamRangesReadTheSameWhereverTheirSectorsLie) {
    const std::string content = Pattern(1000, 5);  // 16 mini sectors
    const std::string good = Write(Tree{{"A", Pattern(700, 6)}, {"Mini", content}});
    std::string error;
    auto f = ov::CompoundFile::OpenBytes(good, error);
    ASSERT_TRUE(f) << error;
    ov::CompoundFile::Entry mini;
    ASSERT_TRUE(f->Find(0, "Mini", mini));
    const uint32_t start = Le32(good, EntryAt(good, mini.id) + 116);
    const uint32_t rootStart = Le32(good, EntryAt(good, 0) + 116);
    const auto extra = static_cast<uint32_t>((good.size() - 512) / 512);
    // The mini FAT's first sector is named at header offset 60, and its entries are indexed by
    // mini sector. As with FatAt, only the first 128 are within reach.
    auto miniFatAt = [](const std::string& b, uint32_t sector) { return 512 + size_t(Le32(b, 60)) * 512 + sector * 4; };
    // The expected content of the swapped case. Bytes 128 to 191 are the stream's mini sector 2
    // and bytes 192 to 255 its mini sector 3, counting from 0.
    std::string swapped = content;  // its third and fourth 64 bytes in each other's place
    swapped.replace(128, 64, content.substr(192, 64));
    swapped.replace(192, 64, content.substr(128, 64));

    // want is a reference to content or swapped above, both of which outlive the table.
    struct Case { const char* what; std::function<void(std::string&)> change; const std::string& want; };
    const Case cases[] = {
        {"in order", [](std::string&) {}, content},
        {"two mini sectors swapped",
         [&](std::string& b) {
             // The chain runs start, +1, +3, +2, +4: the links change while the bytes stay, which
             // exchanges the two pieces in what is read.
             SetLe32(b, miniFatAt(b, start + 1), start + 3);
             SetLe32(b, miniFatAt(b, start + 3), start + 2);
             SetLe32(b, miniFatAt(b, start + 2), start + 4);
         },
         swapped},
        {"the mini stream's second sector at the end",
         [&](std::string& b) {
             // A and Mini take 11 + 16 = 27 mini sectors, or 1728 bytes, so the root chain has
             // four sectors and second + 1 below is a real next link.
             const uint32_t second = rootStart + 1;
             b += b.substr(512 + size_t(second) * 512, 512);
             b.replace(512 + size_t(second) * 512, 512, std::string(512, '\xEE'));
             SetLe32(b, FatAt(b, rootStart), extra);
             SetLe32(b, FatAt(b, extra), second + 1);
             SetLe32(b, FatAt(b, second), 0xFFFFFFFF);
         },
         content},
    };
    struct Range { uint64_t offset; size_t count; };
    // The ranges probe the places where runs break: {127, 2} reads one byte on each side of the
    // swap's first edge, {190, 70} covers both edges of the later swapped piece, and {500, 600}
    // asks for 100 bytes too many and gets 500.
    const Range ranges[] = {{0, 1000}, {0, 64}, {60, 200}, {127, 2}, {190, 70}, {500, 600}, {999, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.change(bytes);
        ASSERT_TRUE(ov::WriteFileBytes("cfb_mini_runs.cfb", bytes, error)) << error;
        for (bool mapped : {false, true}) {
            SCOPED_TRACE(mapped ? "opened from its path" : "opened from its bytes");
            auto file = mapped ? ov::CompoundFile::Open("cfb_mini_runs.cfb", error)
                               : ov::CompoundFile::OpenBytes(bytes, error);
            ASSERT_TRUE(file) << error;
            ov::CompoundFile::Entry e;
            ASSERT_TRUE(file->Find(0, "Mini", e));
            for (const Range& r : ranges) {
                SCOPED_TRACE(r.offset);
                std::string got;
                ASSERT_TRUE(file->ReadStream(e.id, r.offset, r.count, got, error)) << error;
                EXPECT_EQ(got, c.want.substr(r.offset, r.count));
            }
            // A shares the mini stream with Mini, so a moved sector that is mapped wrongly can
            // show up here too.
            EXPECT_EQ(ReadAll(*file)["A"], Pattern(700, 6));
        }
    }
}

// The mini FAT is read as chains reach it, but a mini FAT sector that the file does not hold
// whole still fails the open, from bytes or from a path.
TEST(CompoundFileTest, AMiniFatSectorCutShortFailsTheOpen) {
    const std::string good = SmallFile();
    const auto extra = static_cast<uint32_t>((good.size() - 512) / 512);
    struct Case { const char* what; size_t tail; const char* message; };
    // The whole sector is the control: it shows that moving the mini FAT is accepted, so the
    // failure of the other case comes from the missing bytes alone.
    const Case cases[] = {
        {"the sector whole", 512, nullptr},
        {"the sector cut short", 100, "mini FAT sector"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        // The mini FAT moved to a sector appended at the end (its entries: the old ones).
        bytes += good.substr(512 + size_t(Le32(good, 60)) * 512, 512).substr(0, c.tail);
        // The appended sector becomes a chain of one, and the next line points the header's mini
        // FAT start at it.
        SetLe32(bytes, FatAt(bytes, extra), 0xFFFFFFFE);
        SetLe32(bytes, 60, extra);
        std::string error;
        ASSERT_TRUE(ov::WriteFileBytes("cfb_mini_fat.cfb", bytes, error)) << error;
        for (bool mapped : {false, true}) {
            SCOPED_TRACE(mapped ? "opened from its path" : "opened from its bytes");
            error.clear();
            auto file = mapped ? ov::CompoundFile::Open("cfb_mini_fat.cfb", error)
                               : ov::CompoundFile::OpenBytes(bytes, error);
            if (c.message) {
                EXPECT_FALSE(file);
                EXPECT_NE(error.find(c.message), std::string::npos) << error;
                continue;
            }
            ASSERT_TRUE(file) << error;
            ov::CompoundFile::Entry small;
            std::string read;
            ASSERT_TRUE(file->Find(0, "Small", small));
            ASSERT_TRUE(file->ReadStream(small.id, read, error)) << error;
            EXPECT_EQ(read, Pattern(100, 2));
        }
    }
}

// A file of its header alone, whatever number of FAT sectors the header gives, fails the open
// with an error, from bytes or from a path.
TEST(CompoundFileTest, AFileOfItsHeaderAloneFailsTheOpen) {
    const std::string good = SmallFile();
    // Offset 44 holds the number of FAT sectors. No sector exists after the header, so even a
    // count of 1 cannot be met, and a huge count must end in the same error.
    for (uint32_t fatSectors : {1u, 3u, 0x8C882Bu}) {
        SCOPED_TRACE(fatSectors);
        std::string bytes = good.substr(0, 512);
        SetLe32(bytes, 44, fatSectors);
        std::string error;
        ASSERT_TRUE(ov::WriteFileBytes("cfb_header_alone.cfb", bytes, error)) << error;
        for (bool mapped : {false, true}) {
            SCOPED_TRACE(mapped ? "opened from its path" : "opened from its bytes");
            error.clear();
            auto file = mapped ? ov::CompoundFile::Open("cfb_header_alone.cfb", error)
                               : ov::CompoundFile::OpenBytes(bytes, error);
            EXPECT_FALSE(file);
            EXPECT_NE(error.find("out of range"), std::string::npos) << error;
        }
    }
}

// A mini FAT of two sectors, in order or with its second sector moved to the end of the file:
// read in place or sector by sector as chains reach it, every mini stream reads the same.
TEST(CompoundFileTest, AMiniFatOutOfOrderIsReadAsChainsReachIt) {
    Tree tree;
    // 4000 bytes take 63 mini sectors, so three streams need 189 entries. One mini FAT sector
    // holds 128, which puts the last 61 entries in a second sector.
    for (unsigned i = 0; i < 3; ++i) tree["Small " + std::to_string(i)] = Pattern(4000, 20 + i);
    const std::string good = Write(tree);
    ASSERT_EQ(Le32(good, 64), 2u) << "mini FAT sectors";
    const uint32_t first = Le32(good, 60);
    const auto extra = static_cast<uint32_t>((good.size() - 512) / 512);
    struct Case { const char* what; bool moved; };
    const Case cases[] = {{"in order", false}, {"second sector moved to the end", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        if (c.moved) {
            // Found through the FAT link and not as first + 1, so this step does not depend on the
            // two sectors being neighbours.
            const uint32_t second = Le32(good, FatAt(good, first));
            bytes += good.substr(512 + size_t(second) * 512, 512);
            bytes.replace(512 + size_t(second) * 512, 512, std::string(512, '\xEE'));  // its old place overwritten
            SetLe32(bytes, FatAt(bytes, first), extra);
            SetLe32(bytes, FatAt(bytes, extra), 0xFFFFFFFE);
            SetLe32(bytes, FatAt(bytes, second), 0xFFFFFFFF);
        }
        std::string error;
        ASSERT_TRUE(ov::WriteFileBytes("cfb_mini_order.cfb", bytes, error)) << error;
        for (bool mapped : {false, true}) {
            SCOPED_TRACE(mapped ? "opened from its path" : "opened from its bytes");
            auto file = mapped ? ov::CompoundFile::Open("cfb_mini_order.cfb", error)
                               : ov::CompoundFile::OpenBytes(bytes, error);
            ASSERT_TRUE(file) << error;
            EXPECT_EQ(ReadAll(*file), tree);
        }
    }
}

// 8 MiB is 16384 sectors, and at 128 entries each their FAT needs more than 128 sectors once the
// other sectors are counted. The header has room for the numbers of 109 of them, so the rest must
// be listed in DIFAT sectors.
TEST(CompoundFileTest, LargeFileUsesDifatSectors) {
    Tree tree{{"Huge", Pattern(8 << 20, 5)}, {"small", Pattern(10, 6)}, {"medium", Pattern(9000, 7)}};
    std::string bytes = Write(tree);
    EXPECT_GT(Le32(bytes, 44), 109u) << "FAT sectors";
    EXPECT_GT(Le32(bytes, 72), 0u) << "DIFAT sectors";
    std::string error;
    auto f = ov::CompoundFile::OpenBytes(bytes, error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(ReadAll(*f), tree);
}

// Runs a program with its standard output sent to a file, and returns that output.
std::string RunCapturing(const std::vector<std::string>& argv, int& exitCode) {
    const char* outPath = "cfb_gsf_output.txt";
    // Text still buffered in stdout would otherwise be written to the capture file after
    // descriptor 1 is redirected.
    std::fflush(stdout);
    int saved = dup(1);
    int fd = open(outPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (saved < 0 || fd < 0) {
        ADD_FAILURE() << "cannot redirect standard output";
        return {};
    }
    // The program inherits descriptor 1. The copy made by dup2 does not carry O_CLOEXEC, so it
    // stays open across exec while the original descriptor does not leak into the program.
    dup2(fd, 1);
    close(fd);
    ov::ProcessResult r = ov::RunProcess(argv, std::chrono::seconds(60));
    // Standard output is put back before anything is reported, so that failure messages go to the
    // test's own output and not into the capture file.
    dup2(saved, 1);
    close(saved);
    // 127 is the customary exit code for a command that could not be found or executed, so it is
    // reported as a missing program and not as a result of gsf.
    if (!r.started || r.exitCode == 127) {
        ADD_FAILURE() << "cannot run " << argv[0] << " (" << r.error
                      << "): install the package libgsf-bin (the project's scripts install it)";
        exitCode = -1;
        return {};
    }
    exitCode = r.exitCode;
    std::string error;
    return ov::ReadFileBytes(outPath, error).value_or("");
}

// Writer and reader could share the same misreading of the format and still agree with each other;
// a separate implementation would show it. The 8 MiB stream takes this check through DIFAT sectors
// as well.
TEST(CompoundFileTest, AnIndependentReaderSeesTheSameTree) {
    Tree tree = SampleTree();
    tree["Huge"] = Pattern(8 << 20, 9);
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes("cfb_gsf.cfb", Write(tree), error)) << error;

    int rc = 0;
    std::string listing = RunCapturing({"gsf", "list", "cfb_gsf.cfb"}, rc);
    ASSERT_EQ(rc, 0) << listing;
    // Lines are "<d|f> <size> <path>"; gsf shows a storage without children as an empty file.
    std::map<std::string, std::string> got, want;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, size, path;
        // Lines that do not start with d or f and a size, such as headings, are passed over.
        if (!(fields >> kind >> size) || (kind != "d" && kind != "f")) continue;
        // The rest of the line is taken whole because paths may contain spaces, as "Business
        // Component" does; std::ws drops the gap before it.
        std::getline(fields >> std::ws, path);
        if (path != "*root*") got[path] = kind + " " + size;
    }
    for (const auto& [path, bytes] : tree) {
        const std::string prefix = path + "/";
        // The slash in the prefix makes this match only paths inside the storage, not a sibling
        // whose name merely begins the same way.
        bool hasChildren = std::any_of(tree.begin(), tree.end(),
                                       [&](const auto& p) { return p.first.rfind(prefix, 0) == 0; });
        want[path] = bytes ? "f " + std::to_string(bytes->size()) : hasChildren ? "d 0" : "f 0";
    }
    EXPECT_EQ(got, want);

    // One stream of each kind: a mini stream, the smallest regular stream (index 5 is 4096 bytes),
    // a path outside ASCII, and the one that needs DIFAT sectors.
    for (const char* path : {"Symbols", "Applet/5", "Nested/Inner/Größe", "Huge"}) {
        SCOPED_TRACE(path);
        std::string content = RunCapturing({"gsf", "cat", "cfb_gsf.cfb", path}, rc);
        EXPECT_EQ(rc, 0);
        // Compared inside EXPECT_TRUE so that a mismatch prints a size and not megabytes of bytes.
        EXPECT_TRUE(content == *tree.at(path)) << "gsf cat gives " << content.size() << " bytes";
    }
}

}  // namespace

namespace {

// A named pipe or a device where a compound file should be is refused at once, not waited on.
TEST(CompoundFileTest, OnlyARegularFileOpens) {
    const std::string dir = ov::JoinPath(ov::CurrentDirectory(), "compound_special");
    // Clears what an earlier run left, so that the pipe is created afresh.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string pipe = ov::JoinPath(dir, "orvane.rep");
    ASSERT_TRUE(ov::test::MakeFifo(pipe));
    // Opening a pipe for reading normally blocks until a writer appears, and none does here;
    // /dev/zero never reaches an end. An open that did not check the kind of file first could hang
    // the test instead of failing it.
    for (const std::string& path : {pipe, std::string("/dev/zero"), dir}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_EQ(ov::CompoundFile::Open(path, error), nullptr);
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
}

}  // namespace
