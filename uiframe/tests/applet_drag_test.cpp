// The base applet's drag-and-drop hooks: drag objects recognised by name, the drop target
// registered once for a window and revoked, and nothing accepted, so a drag over the applet
// shows no drop effect and a drop pastes nothing.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/data_transfer.h"
#include "uiframe/applets/frame.h"
#include "uiframe/testing/session.h"

namespace uiframe::test {
namespace {

TEST(AppletDragObjects, ADragObjectIsKnownByItsNameOrByWhatFollowsItsFirstDot) {
    struct Case {
        const char* name;
        const char* wanted;
        int is;
    };
    const Case cases[] = {
        {"Bookmark", "Bookmark", 1},
        {"Anything", "OrvaneDragObject", 1},  // the main drag object takes every name
        {"OrvaneDragObject.Bookmark", "Bookmark", 1},
        {"Attachment.Bookmark", "Bookmark", 1},
        {"Attachment.Note.Bookmark", "Bookmark", 0},  // only what follows the first dot
        {"Attachment", "Bookmark", 0},                // no dot matches nothing else
        {"Bookmark.", "Bookmark", 0},
        {nullptr, "Bookmark", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COVFrame::IsDragObject(c.name, c.wanted), c.is) << (c.name ? c.name : "(null)") << " / " << c.wanted;
}

class AppletDragHooks : public UiSession {};

TEST_F(AppletDragHooks, TheBaseAppletAcceptsNothing) {
    ASSERT_EQ(mgr->BuildView("Bakery Single View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1);
    COVFrame* frame = mgr->m_frames.front();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->IsDragSource(), 1);  // on from construction
    EXPECT_EQ(frame->GetMainDragObjName(), "OrvaneDragObject");
    EXPECT_EQ(frame->GetSubDragObjName(), "Bookmark");
    // Registered once: a second call answers 1 and the window keeps the first target.
    ASSERT_EQ(frame->RegisterDropTarget(frame), 1);
    ovui::DropTarget* target = ovui::dropTargetOf(*frame);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(frame->RegisterDropTarget(&main), 1);
    EXPECT_EQ(ovui::dropTargetOf(main), nullptr);
    // A drag over it shows no effect, and a drop takes nothing.
    std::unique_ptr<ovui::DataObject> data = ovui::DataObject::fromPaths({"/tmp/ledger.txt"});
    EXPECT_EQ(target->onDragEnter(*data, 0, {10, 10}), ovui::DROPEFFECT_NONE);
    EXPECT_EQ(frame->IsDropAccepted(), 0);
    EXPECT_EQ(target->onDragOver(0, {12, 12}), ovui::DROPEFFECT_NONE);
    EXPECT_EQ(target->onDrop(*data, 0, {12, 12}), ovui::DROPEFFECT_NONE);
    // Revoked, the window has no target; the applet may register again.
    frame->RevokeDropTarget();
    EXPECT_EQ(frame->IsDropTargetRegistered(), 0);
    EXPECT_EQ(ovui::dropTargetOf(*frame), nullptr);
    EXPECT_EQ(frame->RegisterDropTarget(frame), 1);
    EXPECT_NE(ovui::dropTargetOf(*frame), nullptr);
    // The accessors keep what they are given.
    frame->SetMainDragObjName("Ledger");
    frame->SetSubDragObjName("Entry");
    frame->SetRawDragFile(1);
    frame->SetDragDescription("Two ledgers");
    EXPECT_EQ(frame->GetMainDragObjName(), "Ledger");
    EXPECT_EQ(frame->GetSubDragObjName(), "Entry");
    EXPECT_EQ(frame->IsRawDragFile(), 1);
    EXPECT_EQ(frame->GetDragDescription(), "Two ledgers");
    frame->RegisterDragSource(0);
    EXPECT_EQ(frame->IsDragSource(), 0);
}

}  // namespace
}  // namespace uiframe::test
