// Navigation to dropped and opened objects on copies of the sample: the navigation handler, drops
// on the main window through the fake drag runner, and a bookmark file handed over by a second
// program.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/process.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/fake_drag.h"
#include "platform/ui/window.h"
#include "uiframe/shell/ddm.h"
#include "uiframe/shell/drag_data.h"
#include "uiframe/shell/drop_source.h"
#include "uiframe/tests/trail_fixture.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

constexpr const char* kAccountTrail = "Account Trail View";
constexpr const char* kContactTrail = "Contact Trail View";
constexpr const char* kRegionTrail = "Region Trail View";
constexpr const char* kAccountApplet = "Account Trail Applet";

// Starts every test from the region view on Blue Fern Studio with the id of Harbour Supplies
// already known. A navigation that works therefore has to change both the view and the record, and
// a leftover state cannot pass for success.
class DdmTrail : public TrailSession {
protected:
    void SetUp() override {
        TrailSession::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so without this
        // check the lines below would go on to use a session that failed to start.
        if (HasFatalFailure()) return;
        mgr->InitDragDrop();
        ASSERT_NE(mgr->GetDDM(), nullptr);
        Show(kAccountTrail, "Harbour Supplies");
        // The id is read from the record Show has just moved to, so this must come after the
        // account trail is on Harbour Supplies and before the region view replaces it.
        ASSERT_EQ(mgr->GetFrame(kAccountApplet)->GetBusComp()->GetIdValue(harbourId), 0);
        Show(kRegionTrail, "Blue Fern Studio");
    }
    // Builds the view and moves its account applet to the named account. It returns nothing
    // because the fatal assertions need a void function; a failure ends Show but not its caller.
    // The view must contain the account applet, since the record is looked up there.
    void Show(const char* view, const char* account) {
        ASSERT_EQ(mgr->BuildView(view, BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr), 1)
            << testing::PrintToString(mgr->GetShownErrors());
        ASSERT_TRUE(MoveTo(mgr->GetFrame(kAccountApplet), "Name", account));
    }
    // Gives an empty string when the view has no account applet or the applet has no business
    // component, so a comparison with an account name fails instead of following a null pointer.
    std::string Name() {
        std::string value;
        COVFrame* frame = mgr->GetFrame(kAccountApplet);
        if (frame && frame->GetBusComp()) frame->GetBusComp()->FieldValue("Name", value);
        return value;
    }
    // A navigation object of the account applet on the view.
    static std::string Object(const char* view, const std::string& id, const char* busObj = "") {
        COVInternalDragData data;
        data.m_strViewName = view;
        data.m_strAppletName = kAccountApplet;
        data.m_strBusObjName = busObj;
        data.m_strBusCompName = "Account";
        data.m_rowIds = {id};
        return data.ToBytes();
    }
    // Calls the handler directly, without a drop. The frame manager travels as an integer in the
    // last argument, and the object's bytes are offered as a file that lives only for this call.
    int Navigate(const char* type, const std::string& bytes) {
        COVBytesFile file(bytes);
        return OVNavigationHandler(nullptr, type, &file, reinterpret_cast<intptr_t>(mgr.get()));
    }
    // Looks for a shown message that begins with the given number. The search starts and ends at
    // position 0, so the digits further inside a text do not count.
    bool Shown(const char* number) {
        for (const std::string& line : mgr->GetShownErrors())
            if (line.rfind(number, 0) == 0) return true;
        return false;
    }
    std::string harbourId;
};

TEST_F(DdmTrail, ANavigationObjectOpensItsViewOnItsRecordAndOtherTypesAreDeclined) {
    struct Case {
        const char* what;
        const char* type;
        std::string bytes;
        int navigated;
        const char* shown;  // the message shown, or none
    };
    // The type decides before the content does: the same bytes give 1 as OrvaneNavigationData and
    // 0 as OrvaneDragObject. Cutting an object to 30 bytes makes it unreadable, which is declined
    // without a message, while a view or record that cannot be opened is reported with 21712.
    const Case cases[] = {
        {"a navigation object without a business object", "OrvaneNavigationData", Object(kContactTrail, harbourId), 1,
         nullptr},
        {"a drag object of the same content", "OrvaneDragObject", Object(kContactTrail, harbourId), 0, nullptr},
        {"a drag object that names its business object", "OrvaneDragObject",
         Object(kContactTrail, harbourId, "Account"), 0, nullptr},
        {"an object that cannot be read", "OrvaneNavigationData", Object(kContactTrail, harbourId).substr(0, 30), 0,
         nullptr},
        {"a view the user may not open", "OrvaneNavigationData", Object("Ungranted Trail View", harbourId), 0, "21712"},
        {"an id that is only searched as data", "OrvaneNavigationData",
         Object(kContactTrail, "x' OR Name LIKE '*"), 0, "21712"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case begins again on the region view, because an earlier case may have navigated
        // away. The message count is taken after this, so that messages from building the view are
        // not charged to the handler.
        Show(kRegionTrail, "Blue Fern Studio");
        const size_t before = mgr->GetShownErrors().size();
        EXPECT_EQ(Navigate(c.type, c.bytes), c.navigated) << testing::PrintToString(mgr->GetShownErrors());
        if (c.navigated) {
            EXPECT_EQ(mgr->m_strViewName, kContactTrail);
            EXPECT_EQ(Name(), "Harbour Supplies");
            EXPECT_EQ(mgr->GetActiveFrame(), mgr->GetFrame(kAccountApplet));
        } else if (!c.shown) {
            // A quiet refusal must leave the region view standing. Cases that show a message are
            // checked by that message alone.
            EXPECT_EQ(mgr->m_strViewName, kRegionTrail);
        }
        if (c.shown) {
            EXPECT_TRUE(Shown(c.shown)) << testing::PrintToString(mgr->GetShownErrors());
        } else {
            EXPECT_EQ(mgr->GetShownErrors().size(), before);
        }
    }
}

// Both rounds drop an object that names the contact trail, and only the type differs. The
// navigation type opens the view named in the object, while the bookmark type opens the account
// trail, which was on show when the data source was filled.
TEST_F(DdmTrail, ADropOnTheMainWindowNavigatesOrOpensTheViewBookmark) {
    COVOleDropTarget target(mgr.get());
    ASSERT_TRUE(ovui::registerDropTarget(main, &target));
    ovui::test::FakeDragRunner runner;
    ovui::DragRunner::install(&runner);
    struct Case {
        const char* type;
        const char* view;  // of the object
        const char* opened;
    };
    // The bookmark is the account trail's on Harbour Supplies; the object names the contact trail.
    const Case cases[] = {{"OrvaneNavigationData", kContactTrail, kContactTrail},
                          {"OrvaneDragObject.Bookmark", kContactTrail, kAccountTrail}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Show(kAccountTrail, "Harbour Supplies");
        auto source = mgr->GetDDM()->CreateDataSource();
        COVBytesFile object(Object(c.view, harbourId));
        // The bookmark is taken from the view open at this moment, so filling has to happen before
        // the region view is shown. That later change also proves that the drop brought the view
        // back.
        ASSERT_EQ(mgr->GetDDM()->FillDataSource(source.get(), c.type, &object, "", "", 1, 0), 1);
        Show(kRegionTrail, "Blue Fern Studio");
        // Assigning a fresh runner clears the moves of the previous round but keeps the object's
        // address, so the pointer given to install stays valid.
        runner = ovui::test::FakeDragRunner();
        runner.moveTo(main, {200, 200});
        EXPECT_EQ(ovui::doDragDrop(*source, ovui::DROPEFFECT_COPY), ovui::DROPEFFECT_COPY);
        EXPECT_EQ(mgr->m_strViewName, c.opened);
        EXPECT_EQ(Name(), "Harbour Supplies");
    }
    // An object without object data is not taken.
    Show(kAccountTrail, "Harbour Supplies");
    auto bare = mgr->GetDDM()->CreateDataSource();
    ASSERT_EQ(mgr->GetDDM()->FillDataSource(bare.get(), "OrvaneDragObject.Bookmark", nullptr, "", "", 1, 0), 1);
    runner = ovui::test::FakeDragRunner();
    runner.moveTo(main, {200, 200});
    EXPECT_EQ(ovui::doDragDrop(*bare, ovui::DROPEFFECT_COPY), ovui::DROPEFFECT_NONE);
    // The runner and the target are locals that the drag code knows by pointer, so both are
    // unhooked before they go out of scope.
    ovui::DragRunner::install(nullptr);
    ovui::revokeDropTarget(main);
}

TEST_F(DdmTrail, ASecondProgramHandsOverABookmarkFileAndOnlyTheAllowedMessagesReachTheMainWindow) {
    // A socket's path has room for 107 bytes only: a short folder of its own.
    std::string folder = ov::JoinPath(ov::UserTempFolder(), "ovddm.XXXXXX");
    // The call replaces the six X characters in the string itself, so from here on folder holds
    // the name of the directory that was really made.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string socket = ov::JoinPath(folder, "open.sock");
    COVDDM ddm;
    ddm.SetShellNavigator(std::make_unique<COVChannelShellNavigator>(socket));
    DDM_TYPEINFO type;
    type.extension = ".QVT";
    type.typeName = "OrvaneData";
    type.displayName = "Orvane Bookmark";
    ASSERT_EQ(ddm.Initialize(mgr.get(), &type, 0), 1);
    ASSERT_NE(ddm.GetDispatcherWindow(), nullptr);
    EXPECT_EQ(ddm.GetDispatcherWindow()->text(), COVDDM::kDispatcherTitle);
    // The file: the account trail's bookmark on Harbour Supplies, no object data.
    Show(kAccountTrail, "Harbour Supplies");
    auto source = ddm.CreateDataSource();
    ASSERT_EQ(ddm.FillDataSource(source.get(), "OrvaneDragObject.Bookmark", nullptr, "Harbour", "", 1, 0), 1);
    const std::string file = ov::JoinPath(folder, "Harbour.QVT");
    ASSERT_EQ(ddm.CreateQvtFile(file, source.get()), 1);
    Show(kRegionTrail, "Blue Fern Studio");

    // Runs the client program with the socket path followed by message number, wParam, lParam and
    // data. It waits for the client to end and then drains the posted messages, so the effects of
    // the request can be checked on return. A client that did not start gives -1, after the
    // expectation has reported it.
    auto send = [&](const std::vector<std::string>& args) {
        const std::string program = ov::JoinPath(ov::ProgramFolder(), "ov_ui_open_client");
        std::vector<std::string> argv = {program, "send", socket};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string error;
        auto child = ov::ChildProcess::Start(program, argv, error);
        EXPECT_TRUE(child) << error;
        const int code = child ? child->Wait() : -1;
        ovui::drainPostedMessages();
        return code;
    };
    EXPECT_EQ(send({"1024", "0", "0", file}), 0);
    EXPECT_EQ(mgr->m_strViewName, kAccountTrail);
    EXPECT_EQ(Name(), "Harbour Supplies");

    // The PIM requests go on to the main window with their number (the sender's lParam is
    // nothing here); outside components' messages go to the handler with their data; any other
    // number is refused at the socket and reaches nobody.
    MessageWindow probe({COVDDM::kMsgPimSync, COVDDM::kMsgPimOpen, 1029, 1126, 1500, 16});
    // The probe also listens for 1029, 1126, 1500 and 16, which must be refused. If one of them
    // got through, probe.got would hold more than the two expected messages.
    ASSERT_TRUE(probe.make());
    std::vector<std::string> components;
    ddm.SetComponentHandler([&](uint32_t message, uintptr_t number, const std::string& data) -> intptr_t {
        components.push_back(std::to_string(message) + ":" + std::to_string(number) + ":" + data);
        return 0;
    });
    ovui::Application::instance().setMainWindow(&probe);
    EXPECT_EQ(send({"1124", "7", "-3", ""}), 0);
    EXPECT_EQ(send({"1125", "0", "0", ""}), 0);
    EXPECT_EQ(send({"1025", "4", "0", "ignored"}), 0);
    EXPECT_EQ(send({"74", "9", "0", "parcel"}), 0);
    // The list includes the direct neighbours of accepted numbers: 1023 and 1026 lie on either
    // side of 1024 and 1025, and 1126 follows 1125. A check by range that is off by one would show
    // here.
    for (const char* refused : {"1029", "1126", "1500", "16", "1", "1023", "1026"})
        EXPECT_NE(send({refused, "7", "0", ""}), 0) << refused;
    // The real main window is put back before the assertions, because a failing one leaves the
    // test at once and the probe is a local.
    ovui::Application::instance().setMainWindow(&main);
    ASSERT_EQ(probe.got.size(), 2u);
    EXPECT_EQ(probe.got[0].message, 1124u);
    EXPECT_EQ(probe.got[0].wParam, 7u);
    EXPECT_EQ(probe.got[0].lParam, 0);
    EXPECT_EQ(probe.got[1].message, 1125u);
    EXPECT_EQ(components, (std::vector<std::string>{"1025:4:ignored", "74:9:parcel"}));
    ASSERT_NE(ddm.GetDispatcherWindow(), nullptr);
    EXPECT_TRUE(ddm.GetDispatcherWindow()->id());
    // A path of a file that is no bookmark file does nothing.
    const std::string junk = ov::JoinPath(folder, "Junk.QVT");
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(junk, "no header", error));
    Show(kRegionTrail, "Blue Fern Studio");
    const size_t shown = mgr->GetShownErrors().size();
    // Exit code 0 says that the request was accepted at the socket, not that anything was opened.
    // The unchanged view and message count show that the file was ignored.
    EXPECT_EQ(send({"1024", "0", "0", junk}), 0);
    EXPECT_EQ(mgr->m_strViewName, kRegionTrail);
    EXPECT_EQ(mgr->GetShownErrors().size(), shown);
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace uiframe::test
