/*
 * Carries out one deferred command of the frame manager, whose arguments wait in its m_pAsync,
 * m_strAsync and m_nAsync members. A handled command uses up its pointers and view name and
 * returns 1, even when nothing was waiting; an unknown id returns 0.
 */
#include "uiframe/shell/posted_commands.h"

#include <string>

#include "platform/ui/system.h"
#include "platform/ui/workspace.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"

int OVRunPostedFrameCommand(COVFrameMgr& mgr, ovui::Workspace* workspace, uint32_t id) {
    auto activate = [workspace](COVFrame* frame) {
        // An applet that a popup hosts is activated through the popup's frame.
        ovui::ChildFrame* child = frame->GetChildFrame();
        if (!child) child = dynamic_cast<ovui::ChildFrame*>(frame->parentFrame());
        if (child && workspace) workspace->mdiActivate(child);
    };
    switch (id) {
    case COVFrameMgr::kCmdProcessError:
        if (COVFrame* frame = mgr.m_pAsyncErrorFrame) {
            // Cleared before the calls below, so a frame stored while they run is not wiped.
            mgr.m_pAsyncErrorFrame = nullptr;
            activate(frame);
            frame->ProcessError();
        }
        return 1;
    case COVFrameMgr::kCmdActivateFrame:
        if (COVFrame* frame = mgr.m_pAsyncActivateFrame) activate(frame);
        mgr.m_pAsyncActivateFrame = nullptr;
        return 1;
    case COVFrameMgr::kCmdBuildView: {
        ovui::WaitCursor wait;
        if (!mgr.m_strAsyncView.empty()) {
            // The copy keeps the name valid during BuildView even if m_strAsyncView changes
            // meanwhile.
            const std::string view = mgr.m_strAsyncView;
            mgr.BuildView(view.c_str(), mgr.m_nAsyncMode, nullptr, 1, mgr.m_pAsyncBusObj, mgr.m_pAsyncDrilldown);
        }
        mgr.m_strAsyncView.clear();
        mgr.m_pAsyncBusObj = nullptr;
        mgr.m_pAsyncDrilldown = nullptr;
        return 1;
    }
    default:
        return 0;
    }
}
