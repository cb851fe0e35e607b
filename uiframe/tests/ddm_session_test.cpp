// The drag-drop manager on a session: the logged-on identity and the file type's registration, the
// drags that start (or do not) from an applet through the fake drag runner, drops that stop at an
// object of another connection, and the files a file-attachment applet drags.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/model/data_source.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/registry.h"
#include "platform/core/temp_file.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/shell_integration.h"
#include "platform/ui/testing/fake_drag.h"
#include "platform/ui/testing/fake_shell.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/conn_info.h"
#include "uiframe/shell/ddm.h"
#include "uiframe/shell/drag_data.h"
#include "uiframe/shell/drop_source.h"
#include "uiframe/testing/session.h"

namespace uiframe::test {
namespace {

// SetUp caches this version in the model before drag and drop is initialised, so an identity read
// later can be compared with it.
constexpr const char* kSchema = "7.5.3.0";

// An applet that takes every drag object anywhere and pastes by recording the dragged ids; for
// the file methods it answers from the current record ("1-2" has no file).
class DropFrame : public COVFrame {
public:
    // The applet is never built by a view, so its manager and business component are set by hand.
    // Both are borrowed from the session.
    DropFrame(COVFrameMgr* mgr, COVBusComp* bc) {
        m_pFrameMgr = mgr;
        m_pBusComp = bc;
    }
    int AcceptDragObject(const char* type, int, ovui::DataObject*, ovui::Point) override {
        return IsDragObject(type, "Bookmark");
    }
    int AcceptDropHere(ovui::Point, ovui::DataObject*) override { return 1; }
    // An entry is the item's index, a colon and the first dragged id: "1:1-8" is the second item
    // of a drop, carrying record 1-8. An object without ids leaves the part after the colon empty.
    // With the 0 returned here, a drop goes on to its next item.
    uint16_t DoPasteItem(ov::FileObject*, COVInternalDragData* data, ovui::Point, ovui::DataObject*,
                         int index) override {
        pasted.push_back(std::to_string(index) + ":" + (data->m_rowIds.empty() ? "" : data->m_rowIds.front()));
        return 0;
    }
    // This body runs before the base destructor, which therefore finds null pointers instead of
    // the session's component and manager, still in use by the fixture.
    ~DropFrame() override {
        m_pBusComp = nullptr;
        m_pFrameMgr = nullptr;
    }
    // The answer depends on the component's current record, so the caller must move to a record
    // before asking about it. Calls are logged as method, id and first argument; a method other
    // than the two file ones leaves result untouched.
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override {
        std::string id;
        m_pBusComp->GetIdValue(id);
        calls.push_back(std::string(name) + " " + id + " " + (args.empty() ? "" : args.front()));
        if (std::string(name) == "DoesOrvaneFileExist") result = id == "1-2" ? "NotExists" : "Exists";
        if (std::string(name) == "GetFile") result = "Success,/srv/attachments/" + id + ".pdf";
        return 0;
    }
    std::vector<std::string> pasted, calls;
};

// Builds a one-applet view over a data source with known identity values and swaps the drag loop
// for a fake that records its runs. A test usually loads records, presses in the applet and moves
// the pointer, then reads the runner, the manager's drag data or the errors shown.
class DdmSession : public UiSession {
protected:
    void SetUp() override {
        UiSession::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the lines below would go on with a session that was not set up.
        if (HasFatalFailure()) return;
        mgr->m_pModel->SetCachedSchemaVersion(kSchema);
        COVDataSource* source = nullptr;
        ASSERT_EQ(mgr->m_pModel->GetDataSource("", source), 0);
        // The connect string holds a password part on purpose: the identity test checks that it is
        // gone from the identity and from the bytes of a drag.
        source->m_connectString = "DBF=rec.db;PWD=Zq9secret";
        source->m_tableOwner = "BAKER";
        mgr->InitDragDrop();
        ASSERT_NE(mgr->GetDDM(), nullptr);
        ASSERT_EQ(mgr->BuildView("Bakery Single View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1);
        frame = mgr->m_frames.front();
        bc = frame->GetBusComp();
        ASSERT_NE(bc, nullptr);
        // The runner is installed globally but is a member of this fixture, so TearDown has to
        // take it out before the fixture is destroyed.
        ovui::DragRunner::install(&runner);
    }
    void TearDown() override {
        ovui::DragRunner::install(nullptr);
        UiSession::TearDown();
    }
    // n records "1-1" .. "1-n", the first current; all selected when select is set.
    void Records(int n, bool select) {
        std::vector<std::map<std::string, std::string>> rows;
        for (int i = 1; i <= n; ++i) rows.push_back({{"Id", "1-" + std::to_string(i)}});
        // The rows must be scripted before Execute, which fetches them. Home then makes "1-1" the
        // current record, also when everything is selected afterwards.
        ScriptRows(bc, rows);
        ASSERT_EQ(bc->Execute(0, 0, 0), 0);
        ASSERT_EQ(bc->Home(), 0);
        if (select) {
            ASSERT_EQ(bc->SelectAll(), 0);
        }
    }
    // A press in the applet that the drop source watches; the drag's effect, or -1 for none.
    void Press(ovui::Point at) {
        env.press(*frame, at);
        // The 1 says that the press is being watched, not that a drag ran. The test decides what
        // follows: a far move starts the drag, a release or Escape ends the watch.
        ASSERT_EQ(mgr->DoDragDrop(frame, at), 1);
    }
    // A bookmark file of the applet's drag object stamped with identity.
    std::string BookmarkFile(const std::string& name, const COVConnectionInfo& identity, const char* id) {
        COVInternalDragData data;
        data.m_strAppletName = "Bakery Form Applet";
        data.m_rowIds = {id};
        const std::string file = ov::JoinPath(Temp(), name);
        // The identity goes into the header block, and the drag object's own bytes follow it. Two
        // files can thus carry the same kind of object and differ only in the connection they
        // claim to come from.
        std::string block = COVDDM::WriteHeaderBlock(1, name, "OrvaneDragObject.Bookmark", identity, nullptr);
        std::string error;
        EXPECT_TRUE(ov::WriteFileBytes(file, COVDDM::WithLength(block) + data.ToBytes(), error)) << error;
        made.push_back(file);
        return file;
    }
    static std::string Temp() {
        std::string error;
        return ov::PrivateTempFolder(error).value_or("/tmp");
    }
    // Runs after TearDown. A file already gone is no error for remove, which then just returns
    // false.
    ~DdmSession() override {
        for (const std::string& file : made) std::filesystem::remove(file);
    }

    COVFrame* frame = nullptr;
    COVBusComp* bc = nullptr;
    ovui::test::FakeDragRunner runner;
    std::vector<std::string> made;
};

TEST_F(DdmSession, TheIdentityIsTheLoggedOnSourcesWithoutItsPassword) {
    const COVConnectionInfo* own = mgr->GetDDM()->GetConnectionInfo();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->m_strConnectString, "DBF=rec.db");
    EXPECT_EQ(own->m_strTableOwner, "BAKER");
    EXPECT_EQ(own->m_strSchemaVersion, kSchema);
    // What leaves the client carries no password.
    Records(1, false);
    auto source = mgr->GetDDM()->CreateDataSource();
    COVBytesFile object("object");
    // The source is filled directly, without a drag, so the bytes searched below are those a drop
    // target would receive as the file.
    ASSERT_EQ(mgr->GetDDM()->FillDataSource(source.get(), "T", &object, "Oven", "", 0, 0), 1);
    EXPECT_EQ(source->FileBytes().find("Zq9secret"), std::string::npos);
    EXPECT_NE(source->FileBytes().find("DBF=rec.db"), std::string::npos);
    // Another identity of the same values but the owner's case differs.
    COVConnectionInfo other(mgr.get());
    other.Copy(*own);
    other.m_strTableOwner = "baker";
    EXPECT_EQ(own->Compare(&other), 0);
}

TEST_F(DdmSession, RegistrationWritesTheFileTypeToTheRegistryAndTheDesktop) {
    DDM_TYPEINFO type;
    type.extension = "QVT";
    type.typeName = "OrvaneData";
    type.displayName = "Orvane Bookmark";
    type.iconFile = "/opt/orvane/bin/orvane";
    // Without the bridge's program nothing is written; the identity is made.
    ov::TheRegistry().DeleteKey("HKEY_CLASSES_ROOT\\.QVT");
    ov::TheRegistry().DeleteKey("HKEY_CLASSES_ROOT\\OrvaneData");
    // Only the path is made here. The file is created further down, so the same path serves first
    // as a missing program and then as a present one.
    const std::string program = ov::JoinPath(Temp(), "shellbridge");
    {
        COVDDM bare;
        bare.SetShellNavigator(std::make_unique<COVChannelShellNavigator>("/nonexistent/folder/open.sock", program));
        // The 0 reports that the registration did not happen, yet the identity is still made: the
        // two results are independent.
        EXPECT_EQ(bare.Initialize(mgr.get(), &type, 1), 0);
        std::string none;
        EXPECT_FALSE(ov::TheRegistry().GetValue("HKEY_CLASSES_ROOT\\.QVT", "", none));
        EXPECT_FALSE(ov::TheRegistry().KeyExists("HKEY_CLASSES_ROOT\\OrvaneData"));
        ASSERT_NE(bare.GetConnectionInfo(), nullptr);
        EXPECT_EQ(bare.GetConnectionInfo()->m_strSchemaVersion, kSchema);
    }
    // With the bridge's program there.
    std::string error;
    // An empty file is enough, since Initialize registers the program's path and the test never
    // runs it.
    ASSERT_TRUE(ov::WriteFileBytes(program, "", error)) << error;
    made.push_back(program);
    ovui::test::FakeShellIntegration shell;
    ovui::ShellIntegration::install(&shell);
    COVDDM ddm;
    ddm.SetShellNavigator(std::make_unique<COVChannelShellNavigator>("/nonexistent/folder/open.sock", program));
    ddm.SetDesktopRegistration(1);
    EXPECT_EQ(ddm.Initialize(mgr.get(), &type, 1), 1);
    // The fake is needed only during Initialize. It is taken out before the checks, and its record
    // of the registration stays readable in the local object.
    ovui::ShellIntegration::install(nullptr);
    // An empty name stands for the key's default value.
    const struct {
        const char* key;
        const char* name;
        std::string data;
    } values[] = {
        {"HKEY_CLASSES_ROOT\\.QVT", "", "OrvaneData"},
        {"HKEY_CLASSES_ROOT\\.QVT", "OpenError", mgr->GetLocalString(COVDDM::kStrOpenError)},
        {"HKEY_CLASSES_ROOT\\OrvaneData", "", "Orvane Bookmark"},
        {"HKEY_CLASSES_ROOT\\OrvaneData", "IsShortcut", ""},
        {"HKEY_CLASSES_ROOT\\OrvaneData", "NeverShowExt", ""},
        {"HKEY_CLASSES_ROOT\\OrvaneData\\DefaultIcon", "", "/opt/orvane/bin/orvane,0"},
        {"HKEY_CLASSES_ROOT\\OrvaneData\\shell\\open\\command", "", "\"" + program + "\" \"%1\""},
    };
    // The OpenError row takes its expected text from the same lookup, so a missing string would
    // compare equal to an empty value; this rules that out.
    EXPECT_FALSE(mgr->GetLocalString(COVDDM::kStrOpenError).empty());
    for (const auto& v : values) {
        // The marker tells a value that is absent from one that is present but empty, as
        // IsShortcut and NeverShowExt are.
        std::string data = "(none)";
        EXPECT_TRUE(ov::TheRegistry().GetValue(v.key, v.name, data)) << v.key << " " << v.name;
        EXPECT_EQ(data, v.data) << v.key << " " << v.name;
    }
    ASSERT_EQ(shell.registered.size(), 1u);
    // The type was given as "QVT"; the desktop gets the extension in lower case, while the
    // registry key keeps the capitals.
    EXPECT_EQ(shell.registered[0].extension, "qvt");
    EXPECT_EQ(shell.registered[0].mimeType, "application/x-orvane-data");
    EXPECT_EQ(shell.registered[0].displayName, "Orvane Bookmark");
    EXPECT_EQ(shell.registered[0].openArgv, (std::vector<std::string>{program}));
    // Without registration nothing is written and no identity made.
    COVDDM quiet;
    quiet.SetShellNavigator(std::make_unique<COVChannelShellNavigator>("/nonexistent/folder/open.sock"));
    EXPECT_EQ(quiet.Initialize(mgr.get(), &type, 0), 1);
    EXPECT_EQ(quiet.GetConnectionInfo(), nullptr);
}

TEST_F(DdmSession, AHundredSelectedRecordsDrag) {
    // One hundred is the largest selection that still drags; the next test takes one more.
    Records(100, true);
    runner.moveTo(main, {300, 300});
    Press({20, 20});
    env.move(*frame, {80, 80});  // out of the drag rectangle: the drag starts
    // The fake runs the whole drag inside the move, so the flag is already back to 0 here although
    // one run was recorded. The drag data outlasts the run and can still be read.
    EXPECT_EQ(mgr->InternalDragInProgress(), 0);
    ASSERT_EQ(runner.runs.size(), 1u);
    EXPECT_EQ(runner.runs[0].allowed, ovui::DROPEFFECT_COPY);
    const COVInternalDragData* data = mgr->GetDragData();
    EXPECT_EQ(data->m_nRecordCount, 100);
    EXPECT_EQ(data->m_rowIds.front(), "1-1");
    EXPECT_EQ(data->m_rowIds.back(), "1-100");
    EXPECT_EQ(data->m_strAppletName, frame->GetName());
    EXPECT_EQ(data->m_strViewName, "Bakery Single View");
    EXPECT_EQ(data->m_strBusObjName, "Bakery");
    EXPECT_EQ(data->m_strBusCompName, bc->GetName());
    EXPECT_TRUE(ShownNumbers().empty());
}

TEST_F(DdmSession, AHundredAndOneSelectedRecordsAreRefused) {
    Records(101, true);
    runner.moveTo(main, {300, 300});
    Press({20, 20});
    env.move(*frame, {80, 80});
    // The refusal comes before the runner is called: no run is recorded, and the error shown names
    // the limit of 100.
    EXPECT_TRUE(runner.runs.empty());
    EXPECT_EQ(ShownNumbers(), (std::vector<int>{21713}));
    EXPECT_NE(mgr->GetShownErrors().back().find("100"), std::string::npos);
    EXPECT_EQ(mgr->InternalDragInProgress(), 0);
}

TEST_F(DdmSession, TheDragCarriesTheObjectAndTheMainWindowIgnoresTheClientsOwnDrag) {
    Records(1, false);
    frame->SetDragDescription("Oven one");
    COVOleDropTarget target(mgr.get());
    // With the main window registered as a target, the fake drag ends over a window that could
    // take it. The effect NONE below is then the target's own refusal, not the lack of one.
    ASSERT_TRUE(ovui::registerDropTarget(main, &target));
    runner.moveTo(main, {300, 300});
    Press({20, 20});
    env.move(*frame, {80, 80});
    ASSERT_EQ(runner.runs.size(), 1u);
    const uint16_t own = mgr->GetDDM()->GetClipboardFormat();
    const std::vector<uint16_t> formats = {ovui::CF_TEXT, ovui::CF_HDROP, OVFormatFileGroupDescriptor(), own,
                                           OVFormatFileContents()};
    // Vectors compare element by element, so the order in which the formats are offered is checked
    // as well as the set.
    EXPECT_EQ(runner.runs[0].formats, formats);
    EXPECT_EQ(runner.runs[0].effect, ovui::DROPEFFECT_NONE);  // the client's own drag is not taken
    COVDDMDataSource* source = mgr->GetDragDataSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->render(ovui::CF_TEXT).value_or(""), "Oven one");
    // The name is message 22529 over the view's thread title and value, both empty here.
    EXPECT_EQ(source->GetFileName(), "Thread.QVT");
    // The object data reads back as the drag object.
    auto data = ovui::DataObject::fromSource(*source);
    auto file = mgr->GetDDM()->GetFileData(data.get(), 0, 0);
    ASSERT_NE(file, nullptr);
    // The file comes back positioned behind its header, so length minus position is the size of
    // the drag object alone.
    std::string rest(file->GetLength() - file->GetPosition(), '\0');
    file->Read(rest.data(), rest.size());
    COVInternalDragData read;
    ASSERT_TRUE(read.FromBytes(rest));
    EXPECT_EQ(read.m_rowIds, (std::vector<std::string>{"1-1"}));
    EXPECT_EQ(read.m_strDescription, "Oven one");
    // The target is a local object, so it is unregistered before it goes out of scope.
    ovui::revokeDropTarget(main);
}

TEST_F(DdmSession, AReleaseInsideTheRectangleStartsNoDrag) {
    Records(1, false);
    runner.moveTo(main, {300, 300});
    Press({20, 20});
    // Two pixels across and one down from the press stays within the drag rectangle; the other
    // tests move 60 each way to leave it.
    env.move(*frame, {22, 21});
    env.release(*frame, {22, 21});
    EXPECT_TRUE(runner.runs.empty());
    EXPECT_EQ(mgr->GetDropSource()->IsDetecting(), 0);
    EXPECT_EQ(mgr->InternalDragInProgress(), 0);
    // Escape neither.
    Press({20, 20});
    env.key(ovui::VK_ESCAPE);
    EXPECT_TRUE(runner.runs.empty());
}

TEST_F(DdmSession, ADropFromAnotherIdentityShowsItAndStopsAfterTheEarlierItems) {
    const COVConnectionInfo* own = mgr->GetDDM()->GetConnectionInfo();
    COVConnectionInfo other;
    other.Copy(*own);
    other.m_strSchemaVersion = "8.0.0.0";
    const std::string first = BookmarkFile("First.QVT", *own, "1-7");
    const std::string foreign = BookmarkFile("Foreign.QVT", other, "9-9");
    const std::string last = BookmarkFile("Last.QVT", *own, "1-8");
    DropFrame target(mgr.get(), bc);
    auto data = ovui::DataObject::fromPaths({first, foreign, last});
    // Entering is accepted although the second file is foreign; the identity stops the drop only
    // when that item's turn comes.
    EXPECT_EQ(target.OnDragEnter(data.get(), 0, {5, 5}), ovui::DROPEFFECT_COPY);
    EXPECT_EQ(target.OnDrop(data.get(), 0, {5, 5}), ovui::DROPEFFECT_COPY);
    // The first item stays pasted and the third is never reached, even though its identity
    // matches.
    EXPECT_EQ(target.pasted, (std::vector<std::string>{"0:1-7"}));
    ASSERT_FALSE(ShownNumbers().empty());
    EXPECT_EQ(ShownNumbers().back(), 25741);
    EXPECT_NE(mgr->GetShownErrors().back().find("8.0.0.0"), std::string::npos);
    // All of one identity are pasted in order.
    target.pasted.clear();
    auto ours = ovui::DataObject::fromPaths({first, last});
    target.OnDragEnter(ours.get(), 0, {5, 5});
    target.OnDrop(ours.get(), 0, {5, 5});
    EXPECT_EQ(target.pasted, (std::vector<std::string>{"0:1-7", "1:1-8"}));
}

TEST_F(DdmSession, AFileAttachmentDragOffersTheFilesThereAreAndKeepsTheCurrentRecord) {
    Records(3, true);
    // The current record is put on the last row, so a walk over the selection that did not restore
    // it would be noticed at the end.
    ASSERT_EQ(bc->PositionById("1-3", 0), 0);
    DropFrame files(mgr.get(), bc);
    // The drop source asks the active applet for its files. The pointer refers to a local object
    // and is cleared at the end of the test.
    mgr->m_pActiveFrame = &files;
    COVOleDropSource source(mgr.get());
    auto data = mgr->GetDDM()->CreateDataSource();
    source.m_pDataSource = data.get();
    source.m_bFileAppletDrag = 1;
    // These arguments are handed on to the applet's file methods, which is why "Attachment" ends
    // the logged call below.
    source.m_methodArgs = {"Attachment"};
    EXPECT_EQ(source.OnBeginDrag(), 1);
    // Record 1-2 answers "NotExists" and is left out. For the others the path is what follows
    // "Success," in the GetFile answer, so 1-1 gives /srv/attachments/1-1.pdf.
    EXPECT_EQ(source.m_filePaths,
              (std::vector<std::string>{"/srv/attachments/1-1.pdf", "/srv/attachments/1-3.pdf"}));
    EXPECT_EQ(ovui::DataObject::fromSource(*data)->filePaths(), source.m_filePaths);
    EXPECT_EQ(files.calls.front(), "DoesOrvaneFileExist 1-1 Attachment");
    std::string current;
    ASSERT_EQ(bc->GetIdValue(current), 0);
    EXPECT_EQ(current, "1-3");
    mgr->m_pActiveFrame = nullptr;
}

}  // namespace
}  // namespace uiframe::test
