// The drag-drop manager without a session: the connection identity, the bookmark file's and the
// drag object's bytes against golden files, hostile files refused, the data source's formats, the
// questions on dropped data, the open handlers' order and a bookmark file handed over by a second
// program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/process.h"
#include "platform/core/temp_file.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/testing/env.h"
#include "uiframe/shell/conn_info.h"
#include "uiframe/shell/ddm.h"
#include "uiframe/shell/drag_data.h"
#include "uiframe/shell/view_bookmark.h"
#include "uiframe/tests/golden_bytes.h"

namespace uiframe::test {
namespace {

// The text comes to 25 + 29 * 8 + 9 = 266 characters, more than a one-byte length can count. This
// is what puts a 16-bit string length into the golden header; shortening it would break the golden
// comparison and the hostile case that patches that length.
const std::string kLongConnect = [] {
    std::string s = "UID=ANNA;DBF=/srv/orvane/";
    for (int i = 0; i < 29; ++i) s += "ledgers/";
    return s + "bakery.db";
}();

// Cases that pass one argument, or change one field afterwards, differ from the default identity
// in just that field, so a failed comparison points to it. The default connect string holds no
// password; tests about passwords pass their own.
COVConnectionInfo Identity(const char* owner = "ORVTEST", const char* connect = "UID=ANNA;DBF=bakery.db") {
    COVConnectionInfo info;
    info.m_nSqlStyle = 3;
    info.m_strConnectString = connect;
    info.m_strTableOwner = owner;
    info.m_strSchemaVersion = "7.5.3.0";
    return info;
}


// The sample drag object of the golden file.
std::unique_ptr<COVInternalDragData> TwoCrates() {
    // ToBytes frees the parents once they are stored, so an object can be written in full only
    // once. Tests call this function again for a new one. The record count is set by hand and has
    // to match the two row ids.
    auto data = std::make_unique<COVInternalDragData>();
    data->m_nRecordCount = 2;
    data->m_strViewName = "Bakery Single View";
    data->m_strAppletName = "Crate List Applet";
    data->m_strBusObjName = "Bakery";
    data->m_strBusCompName = "Crate";
    data->m_rowIds = {"1-A7Q", "1-A7R"};
    data->m_strDescription = "Two crates in";
    data->m_parents.push_back(std::make_unique<COVParentInfo>("Shelf", "1-S02"));
    data->m_parents.push_back(std::make_unique<COVParentInfo>("Store", "1-T01"));
    return data;
}

// The extension is given without its dot and comes back from GetExtension as ".QVT". The slash in
// the display name can't stand in a file name, so GetDisplayName answers "Orvane Bookmark". The
// type name is the one the own clipboard format is registered under.
DDM_TYPEINFO TypeInfo() {
    DDM_TYPEINFO type;
    type.extension = "QVT";
    type.typeName = "OrvaneData";
    type.displayName = "Orvane/Bookmark";
    type.iconFile = "/opt/orvane/bin/orvane";
    return type;
}

// A manager of no frame manager: no dispatcher is served, nothing is registered.
struct Manager {
    Manager() {
        // The navigator is set before Initialize runs, and its socket path lies in a folder that
        // does not exist, so no running program can be reached through it.
        ddm.SetShellNavigator(std::make_unique<COVChannelShellNavigator>("/nonexistent/folder/open.sock"));
        const DDM_TYPEINFO type = TypeInfo();
        // EXPECT and not ASSERT: a fatal assertion returns from the function, which a constructor
        // does not allow.
        EXPECT_EQ(ddm.Initialize(nullptr, &type, 0), 1);
    }
    // The order of the members matters: the environment is made first, then the application, then
    // the manager, and they are destroyed in reverse, so the manager lives only while the other
    // two do.
    ovui::test::Env env;
    ovui::Application app;
    COVDDM ddm;
};

// A data object of a data source filled with the two crates.
struct Filled : Manager {
    // The base and the members below are made before this body runs, so the manager is already
    // initialized when CreateDataSource is called and the source exists when it is filled.
    explicit Filled(const char* name = "Crate 17", int fileDrop = 1) {
        objectBytes = TwoCrates()->ToBytes();
        // This file ends with the constructor, while the tests render the formats later. What the
        // source hands out must therefore not depend on it.
        COVBytesFile object(objectBytes);
        EXPECT_EQ(ddm.FillDataSource(source.get(), "OrvaneDragObject.Bookmark", &object, name, "two crates", 0,
                                     fileDrop),
                  1);
        data = ovui::DataObject::fromSource(*source);
    }
    std::unique_ptr<COVDDMDataSource> source = ddm.CreateDataSource();
    // Kept so that tests can compare the object part of the contents with exactly what was put in.
    std::string objectBytes;
    std::unique_ptr<ovui::DataObject> data;
};

// A failure is recorded, but the test goes on with /tmp, since a function that returns a value
// can't use ASSERT. Repeated calls are expected to give the same folder: the temporary file test
// looks there for the file the data source writes.
std::string TempFolder() {
    std::string error;
    auto folder = ov::PrivateTempFolder(error);
    EXPECT_TRUE(folder) << error;
    return folder.value_or("/tmp");
}

// An unreadable file fails the test and gives an empty string, so a comparison that follows fails
// too and does not crash.
std::string ReadAll(const std::string& path) {
    std::string error;
    auto bytes = ov::ReadFileBytes(path, error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or("");
}

// --- The connection identity ---------------------------------------------------------------------

TEST(ConnectionIdentity, ComparesStyleAndTextsWithCaseButNotTheFrameManager) {
    struct Case {
        const char* what;
        COVConnectionInfo other;
        int equal;
    };
    COVConnectionInfo otherStyle = Identity();
    otherStyle.m_nSqlStyle = 4;
    COVConnectionInfo otherSchema = Identity();
    otherSchema.m_strSchemaVersion = "7.5.3.1";
    COVConnectionInfo otherManager = Identity();
    // Any non-null address will do here, as the pointer is only compared and copied. It points to
    // no real frame manager, so neither Compare nor Copy may follow it.
    otherManager.m_pFrameMgr = reinterpret_cast<COVFrameMgr*>(&otherStyle);
    const Case cases[] = {
        {"the same", Identity(), 1},
        {"the table owner in another case", Identity("orvtest"), 0},
        {"another connect string", Identity("ORVTEST", "UID=ANNA;DBF=other.db"), 0},
        {"another style", otherStyle, 0},
        {"another schema", otherSchema, 0},
        {"another frame manager", otherManager, 1},
    };
    const COVConnectionInfo own = Identity();
    for (const Case& c : cases) EXPECT_EQ(own.Compare(&c.other), c.equal) << c.what;
    EXPECT_EQ(own.Compare(nullptr), 0);
    COVConnectionInfo copy;
    // Copy takes the frame manager pointer along although Compare leaves it out, so the pointer
    // needs the check of its own below.
    copy.Copy(otherManager);
    EXPECT_EQ(copy.Compare(&own), 1);
    EXPECT_EQ(copy.m_pFrameMgr, otherManager.m_pFrameMgr);
}

TEST(ConnectionIdentity, ReadsBackEqualAndNeverCarriesAPassword) {
    // Two passwords under different keys, one in lower case with blanks around its equals sign.
    // Both begin with "Zq9", so a single search of the bytes finds either of them.
    COVConnectionInfo written = Identity("ORVTEST", "UID=ANNA;PWD=Zq9secret;DBF=bakery.db;password = Zq9other");
    std::vector<uint8_t> out;
    {
        // The scope ends the archive before its output is read.
        ov::Archive ar(out);
        written.Serialize(ar);
    }
    const std::string bytes(out.begin(), out.end());
    EXPECT_EQ(bytes.find("Zq9"), std::string::npos);
    COVConnectionInfo read;
    ov::Archive in(bytes);
    read.Serialize(in);
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(read.m_strConnectString, "UID=ANNA;DBF=bakery.db");
    EXPECT_EQ(read.Compare(&written), 0);  // the written one still holds its password
    written.m_strConnectString = OVConnStringWithoutPassword(written.m_strConnectString);
    EXPECT_EQ(read.Compare(&written), 1);
    // A short read leaves the identity as it was.
    COVConnectionInfo kept = Identity("KEPT");
    // The cut is made on a view, not on the string: substr on the string would make a temporary
    // whose bytes end with this statement, while the archive is still read on the next line.
    ov::Archive cut(std::string_view(bytes).substr(0, bytes.size() - 3));
    kept.Serialize(cut);
    EXPECT_FALSE(cut.ok());
    EXPECT_EQ(kept.m_strTableOwner, "KEPT");
}

// --- Golden bytes --------------------------------------------------------------------------------

TEST(BookmarkFile, TheHeaderIsWrittenAsTheGoldenFileAndReadsBackEqual) {
    COVViewBookmark bookmark;
    bookmark.m_strViewName = "Bakery Single View";
    // The block is made first and WithLength then puts its length in front. The identity goes in
    // with a password, while the golden bytes hold none, so the comparison also shows that the
    // writer strips it.
    const std::string file = COVDDM::WithLength(
        COVDDM::WriteHeaderBlock(0, "Crate 17 Ledger.QVT", "OrvaneDragObject.Bookmark",
                                 Identity("ORVTEST", (kLongConnect + ";PWD=Zq9secret").c_str()), &bookmark));
    EXPECT_EQ(file, Golden("qvt-header.hex"));
    EXPECT_EQ(file.find("Zq9"), std::string::npos);

    COVBytesFile read(Golden("qvt-header.hex"));
    COVDDMHeader header;
    uint64_t offset = 0;
    ASSERT_TRUE(COVDDM::ReadFileHeader(read, &offset, header, true));
    // No object data follows this header, so the offset after it is the end of the file. With
    // object data, it would be where the object begins.
    EXPECT_EQ(offset, read.GetLength());
    EXPECT_EQ(header.bHasBookmark, 1);
    EXPECT_EQ(header.bHasObjectData, 0);
    EXPECT_EQ(header.fileName, "Crate 17 Ledger.QVT");
    EXPECT_EQ(header.type, "OrvaneDragObject.Bookmark");
    const COVConnectionInfo stamped = Identity("ORVTEST", kLongConnect.c_str());
    EXPECT_EQ(header.identity.Compare(&stamped), 1);
    ASSERT_NE(header.bookmark, nullptr);
    EXPECT_EQ(header.bookmark->m_strViewName, "Bakery Single View");
    EXPECT_EQ(header.bookmark->m_pBOBookmark, nullptr);
    // Without the bookmark asked for, none is made.
    COVDDMHeader plain;
    // The same file is read again without being rewound, and a null offset is allowed. The flag
    // still reports the bookmark in the file, even though no bookmark object is made.
    ASSERT_TRUE(COVDDM::ReadFileHeader(read, nullptr, plain, false));
    EXPECT_EQ(plain.bookmark, nullptr);
    EXPECT_EQ(plain.bHasBookmark, 1);
}

TEST(DragObject, TwoParentsAreWrittenAsTheGoldenFileAndReadBackEqual) {
    auto data = TwoCrates();
    EXPECT_EQ(data->ToBytes(), Golden("drag-object.hex"));
    EXPECT_TRUE(data->m_parents.empty());  // freed once stored

    COVInternalDragData read;
    size_t used = 0;
    ASSERT_TRUE(read.FromBytes(Golden("drag-object.hex"), &used));
    EXPECT_EQ(used, Golden("drag-object.hex").size());
    EXPECT_EQ(read.m_nVersion, 1);
    EXPECT_EQ(read.m_nRecordCount, 2);
    EXPECT_EQ(read.m_strViewName, "Bakery Single View");
    EXPECT_EQ(read.m_strAppletName, "Crate List Applet");
    EXPECT_EQ(read.m_strBusObjName, "Bakery");
    EXPECT_EQ(read.m_strBusCompName, "Crate");
    EXPECT_EQ(read.m_rowIds, (std::vector<std::string>{"1-A7Q", "1-A7R"}));
    EXPECT_EQ(read.m_strDescription, "Two crates in");
    EXPECT_EQ(read.m_bHasParents, 1);
    ASSERT_EQ(read.m_parents.size(), 2u);
    EXPECT_EQ(read.m_parents[0]->m_strBusComp, "Shelf");
    EXPECT_EQ(read.m_parents[0]->m_strRowId, "1-S02");
    EXPECT_EQ(read.m_parents[1]->m_strBusComp, "Store");
    EXPECT_EQ(read.m_parents[1]->m_strRowId, "1-T01");
    // Written again, the same bytes.
    EXPECT_EQ(read.ToBytes(), Golden("drag-object.hex"));
}

TEST(DragObject, SchemaZeroHasNoParentListAndKeepsTheFlag) {
    const std::string golden = Golden("drag-object.hex");
    // The six bytes are the parent flag, 1 in four bytes, and the parent count, 2 in two bytes.
    // Their position is where the part that schema 0 lacks begins. The explicit length is needed
    // because the literal holds zero bytes, which would otherwise end it early.
    const size_t parents = golden.find(std::string("\x01\x00\x00\x00\x02\x00", 6));
    ASSERT_NE(parents, std::string::npos);
    // Bytes 0 and 1 hold the version. They are replaced by 0, and everything from the parent flag
    // on is cut away.
    const std::string zero = std::string("\x00\x00", 2) + golden.substr(2, parents - 2);
    COVInternalDragData read;
    // 7 is a value the format itself doesn't use for the flag, so finding it afterwards shows that
    // the read left the field alone.
    read.m_bHasParents = 7;
    ASSERT_TRUE(read.FromBytes(zero));
    EXPECT_EQ(read.m_nVersion, 0);
    EXPECT_EQ(read.m_bHasParents, 7);
    EXPECT_TRUE(read.m_parents.empty());
    EXPECT_EQ(read.m_rowIds.size(), 2u);
}

// --- Hostile files -------------------------------------------------------------------------------

int g_handled = 0, g_objectsRead = 0;

// Tries to read the object the way a real handler would, and checks that a refused object leaves
// no row ids behind. The file arrives positioned after the header, so FromFile begins at the
// object data.
int ReadingHandler(const char*, const char*, ov::FileObject* file, long) {
    ++g_handled;
    COVInternalDragData object;
    if (object.FromFile(*file)) ++g_objectsRead;
    EXPECT_TRUE(object.m_rowIds.empty() || g_objectsRead);
    return 0;
}

TEST(BookmarkFile, HostileFilesAreRefusedAndADoubleClickDoesNothing) {
    Manager m;
    const std::string header = Golden("qvt-header.hex");
    const std::string object = Golden("drag-object.hex");
    // A header with object data after it.
    const std::string withData =
        COVDDM::WithLength(COVDDM::WriteHeaderBlock(1, "Crate 17.QVT", "OrvaneDragObject.Bookmark", Identity(),
                                                    nullptr));
    // Works on its own copy and overwrites as many bytes as the replacement has, so the length of
    // the file stays the same and the later offsets stay valid.
    auto patched = [](std::string bytes, size_t at, std::string with) { return bytes.replace(at, with.size(), with); };
    // Finds the row-id list: the count 2 in two bytes, then 5, the length of "1-A7Q". One case
    // cuts the object here and puts a count of 0xFFFF in its place.
    const size_t ids = object.find(std::string("\x02\x00\x05", 3));
    const size_t tag = object.find("COVParentInfo");
    struct Case {
        const char* what;
        std::string bytes;
        bool headerRefused;  // else the header reads and the object is refused
    };
    // Offsets count from the start of the file: the length N at 0, the magic at 4, the version at
    // 8, a flag at 12. The low byte comes first, so \x73\x01 makes N 371, more than the file
    // holds, and \x14\x00 makes it 20, too few for the texts inside the block.
    const Case cases[] = {
        {"fewer than 4 bytes", header.substr(0, 3), true},
        {"version 1", patched(header, 8, std::string("\x01", 1)), true},
        {"another magic", patched(header, 4, std::string("\x48", 1)), true},
        {"N past the end", patched(header, 0, std::string("\x73\x01", 2)), true},
        {"a string length past the header block", patched(header, 0, std::string("\x14\x00", 2)), true},
        {"a 16-bit string length past the end", patched(header, 63, std::string("\xff\xfe", 2)), true},
        {"a flag that is not 0 or 1", patched(header, 12, std::string("\x02", 1)), true},
        {"a wrong class tag", withData + patched(object, tag, "COVViewBookmar"), false},
        {"a row-id count of 0xFFFF with nothing behind it",
         withData + object.substr(0, ids) + std::string("\xff\xff\x00\x00", 4), false},
    };
    m.ddm.RegisterShellOpenHandler(&ReadingHandler, 0, 0);
    const std::string folder = TempFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBytesFile file(c.bytes);
        COVDDMHeader read;
        // A refused header must leave the caller's structure as it was, so a name is put in that
        // no case contains.
        read.fileName = "untouched";
        EXPECT_EQ(COVDDM::ReadFileHeader(file, nullptr, read, true), !c.headerRefused);
        if (c.headerRefused) {
            EXPECT_EQ(read.fileName, "untouched");
        }
        // Dropped as a file, the header decides what is answered.
        const std::string path = ov::JoinPath(folder, "Hostile.QVT");
        std::string error;
        ASSERT_TRUE(ov::WriteFileBytes(path, c.bytes, error)) << error;
        auto dropped = ovui::DataObject::fromPaths({path});
        std::string type;
        // Only the header is read for these two answers. A file with a sound header and a broken
        // object is therefore still reported as a bookmark file, and the damage shows only when
        // the object is read.
        EXPECT_EQ(m.ddm.GetFileObjectType(dropped.get(), 0, type), c.headerRefused ? 0 : 1);
        EXPECT_EQ(m.ddm.HasBookmarkData(dropped.get(), 0), c.headerRefused ? 0 : 1);
        // A double-click: a handler is offered only what has a header, and reads no object.
        g_handled = g_objectsRead = 0;
        // The result is 0 in both groups: either no handler was offered the file, or the handler
        // was called and returned 0. The counters tell the two apart.
        EXPECT_EQ(m.ddm.OnShellOpen(path.c_str()), 0);
        EXPECT_EQ(g_handled, c.headerRefused ? 0 : 1);
        EXPECT_EQ(g_objectsRead, 0);
        std::filesystem::remove(path);
    }
    // The object refused is emptied and used for nothing.
    COVInternalDragData object2 = COVInternalDragData();
    // Filled beforehand to show that a failed read also clears what the object held earlier. The
    // view name goes back to "Undefined", not to an empty text.
    object2.m_strBusObjName = "Bakery";
    EXPECT_FALSE(object2.FromBytes(patched(object, tag, "COVViewBookmar")));
    EXPECT_TRUE(object2.m_rowIds.empty());
    EXPECT_EQ(object2.m_strBusObjName, "");
    EXPECT_EQ(object2.m_strViewName, "Undefined");
}

// --- Data sources --------------------------------------------------------------------------------

TEST(DragDataSource, NothingToCarryFillsNothing) {
    Manager m;
    auto source = m.ddm.CreateDataSource();
    // A text and a file drop are asked for, but without an object file not even the text is
    // offered.
    EXPECT_EQ(m.ddm.FillDataSource(source.get(), "OrvaneDragObject.Bookmark", nullptr, "Crate", "text", 1, 1), 0);
    EXPECT_TRUE(source->formats().empty());
}

TEST(DragDataSource, NamesAreSanitisedAndTakeTheExtension) {
    struct Case {
        const char* given;
        const char* name;
    };
    // Forbidden characters become blanks and the ends are trimmed: "A/B:C" gives "A B C". A name
    // of forbidden characters alone trims to nothing and falls back to the display name. In the
    // fourth case the leading dots and dash go, and the two control characters and the blank leave
    // a single blank.
    const Case cases[] = {
        {"A/B:C", "A B C.QVT"},
        {"", "Orvane Bookmark.QVT"},  // the sanitised display name
        {"\\/:*?\"<>|", "Orvane Bookmark.QVT"},
        {"..-Crate\x01\x1f 17", "Crate 17.QVT"},
        {"  Crate  ", "Crate.QVT"},
    };
    Manager m;
    EXPECT_EQ(m.ddm.GetDisplayName(), "Orvane Bookmark");
    EXPECT_EQ(m.ddm.GetExtension(), ".QVT");
    for (const Case& c : cases) {
        auto source = m.ddm.CreateDataSource();
        // One byte is enough: the content doesn't matter here, but a null file would be refused.
        COVBytesFile object("x");
        ASSERT_EQ(m.ddm.FillDataSource(source.get(), "T", &object, c.given, "", 0, 0), 1);
        EXPECT_EQ(source->GetFileName(), c.name) << c.given;
    }
}

TEST(DragDataSource, OffersTextFileDropGroupOwnFormatAndContents) {
    Filled f;
    const uint16_t own = ovui::Clipboard::registerFormat("OrvaneData");
    EXPECT_EQ(f.ddm.GetClipboardFormat(), own);
    EXPECT_EQ(f.source->formats(), (std::vector<uint16_t>{ovui::CF_TEXT, ovui::CF_HDROP, OVFormatFileGroupDescriptor(),
                                                          own, OVFormatFileContents()}));
    EXPECT_EQ(f.source->render(ovui::CF_TEXT).value_or(""), "two crates");
    // The group: one item, its flags, its size and its name in 336 bytes.
    const std::string group = f.source->render(OVFormatFileGroupDescriptor()).value_or("");
    // 4 bytes of item count, then one descriptor of 332 bytes. Within the descriptor the size is
    // at 68 and the name at 72, which leaves 260 bytes for the name.
    ASSERT_EQ(group.size(), 336u);
    const std::string contents = f.source->render(OVFormatFileContents()).value_or("");
    EXPECT_EQ(group.substr(0, 8), std::string("\x01\x00\x00\x00\x40\x80\x00\x00", 8));
    // Only the low two bytes of the size are put together, which holds for contents below 65536
    // bytes. The casts keep a byte above 0x7F from turning negative before it is shifted.
    EXPECT_EQ(static_cast<unsigned char>(group[4 + 68]) | static_cast<unsigned char>(group[4 + 69]) << 8,
              static_cast<int>(contents.size()));
    // 12 characters and the terminating zero, which the explicit length brings into the
    // comparison.
    EXPECT_EQ(group.substr(4 + 72, 13), std::string("Crate 17.QVT\0", 13));
    // The own format is the header only; the contents are header and object, as CreateQvtFile writes.
    const std::string head = f.source->render(own).value_or("");
    EXPECT_EQ(contents, head + f.objectBytes);
    const std::string path = ov::JoinPath(TempFolder(), "created.QVT");
    ASSERT_EQ(f.ddm.CreateQvtFile(path, f.source.get()), 1);
    EXPECT_EQ(ReadAll(path), contents);
    std::filesystem::remove(path);
    EXPECT_EQ(f.ddm.CreateQvtFile("/nonexistent/folder/x.QVT", f.source.get()), 0);
}

TEST(DragDataSource, TheFileDropsTemporaryFileTakesTheNextFreeNumber) {
    const std::string folder = TempFolder();
    const std::string taken = ov::JoinPath(folder, "A B C.QVT");
    std::string error;
    // The plain name has to be taken before the paths are asked for, or the source would use it
    // without a number.
    ASSERT_TRUE(ov::WriteFileBytes(taken, "someone else's", error)) << error;
    std::string temp;
    {
        // The inner scope ends the source while the test still runs. The path is kept outside it
        // so that the removal of the file can be checked.
        Filled f("A/B:C");
        auto paths = f.data->filePaths();
        ASSERT_EQ(paths.size(), 1u);
        temp = paths[0];
        EXPECT_EQ(temp, ov::JoinPath(folder, "A B C (2).QVT"));
        EXPECT_EQ(ReadAll(temp), f.source->FileBytes());
        EXPECT_EQ(ReadAll(taken), "someone else's");
        // Written once per source.
        EXPECT_EQ(f.data->filePaths(), paths);
    }
    EXPECT_FALSE(std::filesystem::exists(temp));  // the source's end takes it along
    std::filesystem::remove(taken);
}

TEST(DroppedData, TheQuestionsOnDroppedDataAreAnsweredFromTheHeader) {
    Filled f;
    EXPECT_EQ(f.ddm.GetFileCount(f.data.get()), 1);
    std::string name, type;
    EXPECT_EQ(f.ddm.GetFileName(f.data.get(), 0, name), 1);
    EXPECT_EQ(name, "Crate 17.QVT");
    EXPECT_EQ(f.ddm.GetFileName(f.data.get(), 1, name), 0);
    EXPECT_EQ(f.ddm.GetFileObjectType(f.data.get(), 0, type), 1);
    EXPECT_EQ(type, "OrvaneDragObject.Bookmark");
    EXPECT_EQ(f.ddm.HasBookmarkData(f.data.get(), 0), 1);
    // The object data comes from the contents, positioned after the header.
    auto file = f.ddm.GetFileData(f.data.get(), 0, 0);
    ASSERT_NE(file, nullptr);
    // The position is just after the header, so length minus position is the size of the object
    // data.
    std::string rest(file->GetLength() - file->GetPosition(), '\0');
    file->Read(rest.data(), rest.size());
    EXPECT_EQ(rest, f.objectBytes);
    // Ownership goes back to the manager; the pointer is empty after the move and must not be used
    // again.
    f.ddm.ReleaseFile(std::move(file));
    // Raw: the whole file.
    auto raw = f.ddm.GetFileData(f.data.get(), 0, 1);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->GetPosition(), 0u);
    EXPECT_EQ(raw->GetLength(), f.source->FileBytes().size());
    // Another manager's identity differs: the drop's identity is read into the given one.
    COVConnectionInfo read = Identity("KEPT");
    EXPECT_EQ(f.ddm.CompareDragObjVersion(read, f.data.get(), 0), 0);  // no frame manager
}

TEST(DroppedData, FileDropsAreCountedAndReadByTheirExtensionInAnyCase) {
    Filled f;
    const std::string folder = TempFolder();
    const std::string qvt = ov::JoinPath(folder, "Mixed.qVt"), txt = ov::JoinPath(folder, "Mixed.txt");
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(qvt, f.source->FileBytes(), error)) << error;
    // Both files hold the same bytes, so a difference in the answers can come only from their
    // extensions.
    ASSERT_TRUE(ov::WriteFileBytes(txt, f.source->FileBytes(), error)) << error;
    // "FileName" beside a file drop of two paths: the drop's count.
    ovui::DataSource both;
    // The path is captured by value, as the function may be called later than this statement, when
    // the data is rendered.
    both.offer(OVFormatFileName(), 0, [qvt] { return qvt; });
    both.offerPaths({qvt, txt});
    auto data = ovui::DataObject::fromSource(both);
    EXPECT_EQ(f.ddm.GetFileCount(data.get()), 2);
    std::string type, name;
    EXPECT_EQ(f.ddm.GetFileObjectType(data.get(), 0, type), 1);
    EXPECT_EQ(f.ddm.GetFileObjectType(data.get(), 1, type), 0);  // not a bookmark file by its name
    EXPECT_NE(f.ddm.GetFileData(data.get(), 1, 1), nullptr);     // unless asked raw
    EXPECT_EQ(f.ddm.GetFileName(data.get(), 1, name), 1);
    // For a file drop the name is the full path, whereas the file group of a filled source gives
    // the bare name, such as "Crate 17.QVT".
    EXPECT_EQ(name, txt);
    // "FileName" alone counts one.
    ovui::DataSource single;
    single.offer(OVFormatFileName(), 0, [qvt] { return qvt; });
    auto one = ovui::DataObject::fromSource(single);
    EXPECT_EQ(f.ddm.GetFileCount(one.get()), 1);
    EXPECT_EQ(f.ddm.HasBookmarkData(one.get(), 0), 1);
    // A data object made of a file drop.
    const std::vector<std::string> paths = {qvt};
    auto fromDrop = f.ddm.CreateOleDataFromHDROP(&paths);
    ASSERT_NE(fromDrop, nullptr);
    EXPECT_EQ(f.ddm.GetFileCount(fromDrop.get()), 1);
    EXPECT_EQ(f.ddm.CreateOleDataFromHDROP(nullptr), nullptr);
    // File names for a drop.
    ovui::DataSource named;
    ASSERT_EQ(f.ddm.FillDataSourceWithFileNames(&named, {qvt, txt}), 1);
    EXPECT_EQ(ovui::DataObject::fromSource(named)->filePaths(), (std::vector<std::string>{qvt, txt}));
    std::filesystem::remove(qvt);
    std::filesystem::remove(txt);
}

// --- Open handlers and the dispatcher ------------------------------------------------------------

std::vector<long> g_calls;

// Records the user value given at registration, which tells the three registrations of this one
// function apart. It returns 0, and the later handlers still run, so one double-click shows the
// whole order.
int Recording(const char*, const char*, ov::FileObject*, long user) {
    g_calls.push_back(user);
    return 0;
}

TEST(ShellOpenHandlers, HigherPrioritiesRunFirstAndEqualOnesInRegistrationOrder) {
    Manager m;
    const std::string path = ov::JoinPath(TempFolder(), "Handlers.QVT");
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(
        path,
        COVDDM::WithLength(COVDDM::WriteHeaderBlock(1, "H.QVT", "OrvaneDragObject.Bookmark", Identity(), nullptr)) + "x",
        error));
    // The second argument is the user value, the third the priority. 2 has priority 5 and runs
    // first; 1 and 3 share priority 0 and keep the order they were registered in, which gives 2,
    // 1, 3.
    m.ddm.RegisterShellOpenHandler(&Recording, 1, 0);
    m.ddm.RegisterShellOpenHandler(&Recording, 2, 5);
    const int third = m.ddm.RegisterShellOpenHandler(&Recording, 3, 0);
    g_calls.clear();
    m.ddm.OnShellOpen(path.c_str());
    EXPECT_EQ(g_calls, (std::vector<long>{2, 1, 3}));
    // Revoking goes by the number that registration returned, not by the function: all three share
    // one function, and the other two must stay.
    m.ddm.RevokeShellOpenHandler(third);
    // The handler only appends, so the list is emptied before each double-click.
    g_calls.clear();
    m.ddm.OnShellOpen(path.c_str());
    EXPECT_EQ(g_calls, (std::vector<long>{2, 1}));
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace uiframe::test
