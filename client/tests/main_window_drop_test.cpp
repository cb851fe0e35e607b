// What another program drops on the main window: a bookmark file of a navigation object opens its
// view on its record through the window's drop target.
#include <gtest/gtest.h>

#include <string>

#include "client/tests/client_fixture.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/file.h"
#include "platform/ui/data_transfer.h"
#include "platform/ui/testing/fake_drag.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/ddm.h"
#include "uiframe/shell/drag_data.h"
#include "uiframe/shell/drop_source.h"

namespace client::test {
namespace {

class MainWindowDrop : public ClientTest {
protected:
    // A bookmark file of the session's identity holding a drag object of that type on the
    // account list's record id.
    std::string BookmarkFile(const std::string& name, const char* type, const std::string& id) {
        COVInternalDragData data;
        data.m_strViewName = "Account List View";
        data.m_strAppletName = "Account List Applet";
        data.m_rowIds = {id};
        const std::string file = ov::JoinPath(m_root, name);
        const std::string block =
            COVDDM::WriteHeaderBlock(1, name, type, *Mgr()->GetDDM()->GetConnectionInfo(), nullptr);
        std::string error;
        EXPECT_TRUE(ov::WriteFileBytes(file, COVDDM::WithLength(block) + data.ToBytes(), error)) << error;
        return file;
    }
    std::string CurrentId() const {
        COVFrame* applet = Mgr()->GetActiveFrame();
        std::string id;
        if (applet && applet->GetBusComp()) applet->GetBusComp()->GetIdValue(id);
        return id;
    }
};

TEST_F(MainWindowDrop, ANavigationBookmarkDroppedOnTheWindowOpensItsViewOnItsRecord) {
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    ASSERT_NE(dynamic_cast<COVOleDropTarget*>(ovui::dropTargetOf(*Main())), nullptr);
    struct Case {
        const char* what;
        std::string data;  // text/uri-list
        uint32_t effect;
        const char* view;  // the view afterwards
        const char* id;    // its current record
    };
    const std::string kettleby = BookmarkFile("Kettleby.QVT", "OrvaneNavigationData", "0-ACC2");
    const std::string zephyr = BookmarkFile("Zephyr.QVT", "OrvaneNavigationData", "0-ACCX");
    const Case cases[] = {
        {"a navigation object", "file://" + kettleby + "\r\n", ovui::DROPEFFECT_COPY, "Account List View", "0-ACC2"},
        {"another record", "file://" + zephyr + "\r\n", ovui::DROPEFFECT_COPY, "Account List View", "0-ACCX"},
        {"a file that is no bookmark", "file://" + ov::JoinPath(m_root, "orvane.db") + "\r\n", ovui::DROPEFFECT_NONE,
         "Desk One View", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Mgr()->BuildView("Desk One View", BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr), 1);
        const std::string before = CurrentId();
        EXPECT_EQ(ovui::test::platformDrop(*Main(), {200, 200}, {{"text/uri-list", c.data}}), c.effect);
        EXPECT_EQ(Mgr()->m_strViewName, c.view);
        EXPECT_EQ(CurrentId(), *c.id ? std::string(c.id) : before);
    }
    EXPECT_TRUE(errors.empty()) << errors[0];
}

}  // namespace
}  // namespace client::test
