// The frame manager's view bookmarks, its hooks into the navigation history and the session.
#include <memory>

#include "common/property_set.h"
#include "common/udf_app.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bookmark.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/core/text.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/frame_bookmark.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/history.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/session.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/shell/view_bookmark.h"

namespace {

// Captures the current view as a bookmark, feeds such bookmarks to the navigation history, and
// loads and saves the session. A view bookmark combines the business object's bookmark with one
// from each frame that supplies it. GetThreadInfo adds the thread field's text, and both
// UpdateHistory and the titled CreateViewBookmark build on it. SetThreadInfo chooses the applet
// and field that this text comes from. OpenViewBookmark goes the other way, passing a bookmark to
// BuildView.
constexpr const char* kSessionName = "Session";

// Empties the link of every component bookmark, nested ones too, of another component than keep.
void ClearOtherLinks(COVBCBookmark& bookmark, const std::string& keep) {
    // The name comparison ignores case, and the component named by keep retains its link.
    if (!ov::EqualsNoCase(bookmark.m_strBusCompName, keep)) {
        bookmark.m_strLinkName.clear();
        bookmark.m_strLinkSpec.clear();
        bookmark.m_mapLinkFieldVals.clear();
    }
    // The recursion runs for a kept component too, so children with other names still lose their
    // links.
    for (auto& [name, child] : bookmark.m_mapChildBookmarks) ClearOtherLinks(*child, keep);
}

}  // namespace

int COVFrameMgr::CanCreateViewBookmark() const {
    return m_pBusObj && m_pModel && m_pThreadFrame && m_pThreadFrame->GetBusComp() && !m_strThreadField.empty() ? 1 : 0;
}

// The result is assembled in a local and moved out at the end, so on failure the caller holds
// null, not a partial bookmark.
int COVFrameMgr::CreateViewBookmark(std::unique_ptr<COVViewBookmark>& bookmark, COVFrame* applet, int ignoreContext) {
    // 1.
    bookmark.reset();
    if (!m_pBusObj || m_strViewName.empty()) return 0;
    // 2.
    if (!applet) applet = m_pActiveFrame;
    // 3.
    auto made = std::make_unique<COVViewBookmark>();
    made->m_bAdmin = m_pBusObj->GetAdminMode();
    made->m_bIgnoreContext = ignoreContext;
    made->m_strViewName = m_strViewName;
    // 4.
    COVBOBookmark* boBookmark = nullptr;
    const uint16_t status = m_pBusObj->CreateBookmark(boBookmark, ignoreContext);
    // Ownership is taken before the status check, so a bookmark returned along with an error is
    // still freed.
    made->m_pBOBookmark.reset(boBookmark);
    if (status != 0 || !boBookmark) return 0;
    // 5.
    for (COVFrame* frame : m_frames) {
        if (!frame) continue;
        std::unique_ptr<COVFrameBookmark> frameBookmark;
        frame->CreateBookmark(frameBookmark);
        if (!frameBookmark) continue;
        // Marks the chosen applet's frame as active and the others as inactive. With neither an
        // applet nor an active frame, each frame bookmark keeps the flag it was created with.
        if (applet) frameBookmark->m_bIsActive = frame == applet ? 1 : 0;
        made->m_frameBookmarks.push_back(std::move(frameBookmark));
    }
    bookmark = std::move(made);
    return 1;
}

int COVFrameMgr::CreateViewBookmark(std::unique_ptr<COVViewBookmark>& bookmark, std::string& title, int ignoreContext,
                                    int clearOtherLinks) {
    bookmark.reset();
    // 1.
    COVUdfView* def = nullptr;
    if (!CanCreateViewBookmark() || m_pModel->GetViewDef(m_strViewName, def, 1) || !def) return 0;
    // 2.
    std::string text;
    // Passing null for the applet makes the active frame the one marked in the bookmark.
    if (!GetThreadInfo(text, bookmark, nullptr, ignoreContext)) return 0;
    // 3.
    title = def->m_title + " " + text;
    // 4.
    if (clearOtherLinks && bookmark->m_pBOBookmark) {
        // Links survive only on the thread applet's component; CanCreateViewBookmark has already
        // ensured that this component exists.
        const std::string keep = m_pThreadFrame->GetBusComp()->GetName();
        auto& components = bookmark->m_pBOBookmark->m_arrBCBookmarks;
        for (auto it = components.rbegin(); it != components.rend(); ++it) ClearOtherLinks(**it, keep);
    }
    return 1;
}

// Success depends on the bookmark alone: a missing thread applet, component or field, or a failed
// read, gives empty text and still returns 1.
int COVFrameMgr::GetThreadInfo(std::string& text, std::unique_ptr<COVViewBookmark>& bookmark, COVFrame* applet,
                               int ignoreContext) {
    text.clear();
    if (!CreateViewBookmark(bookmark, applet, ignoreContext)) return 0;
    if (m_pThreadFrame && !m_strThreadField.empty())
        if (COVBusComp* bc = m_pThreadFrame->GetBusComp())
            if (bc->FieldValue(m_strThreadField, text) != 0) text.clear();
    return 1;
}

// The pointer is kept for later calls, so it must be replaced before the applet is destroyed. A
// null field name empties the thread field, and CanCreateViewBookmark then returns 0.
void COVFrameMgr::SetThreadInfo(COVFrame* applet, const char* fieldName) {
    m_pThreadFrame = applet;
    m_strThreadField = fieldName ? fieldName : "";
}

// Called with the old applet so that the view being left is recorded before the new one is added.
// With a thread in progress, newThread 0 updates it and adds a step, while nonzero ends it and
// starts another. With no thread in progress, one is started whatever newThread says. An empty
// thread title adds no step and starts no thread.
int COVFrameMgr::UpdateHistory(int newThread, int addStep, COVFrame* oldApplet, const COVUdfView* view) {
    // 1.
    COVThreadArray* history = m_pThreadArray.get();
    if (!history) return 0;
    const std::string title = view ? view->m_threadTitle : "";
    const std::string longTitle = view ? view->m_title : "";
    std::string text;
    std::unique_ptr<COVViewBookmark> bookmark;
    if (history->IsThreadInProgress()) {
        GetThreadInfo(text, bookmark, oldApplet, 0);
        if (newThread) {
            // 2.
            history->EndThread(text, std::move(bookmark));
        } else {
            // 3.
            history->UpdateThread(text, std::move(bookmark));
            if (!title.empty()) history->AddStepToThread(title, longTitle, "", addStep, nullptr);
            return 1;
        }
    }
    if (!title.empty()) history->StartThread(title, longTitle, "", nullptr);
    // 4.
    return 1;
}

int COVFrameMgr::OpenViewBookmark(COVViewBookmark* bookmark) {
    if (!bookmark || !m_pModel || !m_pModel->IsViewAccessible(bookmark->m_strViewName)) return 0;
    return BuildView(bookmark->m_strViewName.c_str(), BUILDSCREEN_BOOKMARK, bookmark, 1, nullptr, nullptr);
}

// With no session loaded yet, the new object is kept even if reading fails, so m_pSession is set
// afterwards in either case.
int COVFrameMgr::LoadSession() {
    auto session = std::make_unique<COVSession>(this, m_pThreadArray.get());
    COVPropertySet set(kSessionName);
    const bool read = m_pModel && m_pModel->GetSession(&set) && session->SetAsPropertySet(&set);
    // A file that cannot be read, or is refused, leaves the session as it was loaded before.
    if (read || !m_pSession) m_pSession = std::move(session);
    return 1;
}

void COVFrameMgr::DropSession() { m_pSession.reset(); }

int COVFrameMgr::SaveSession() {
    if (!m_pSession || !m_pModel) return 0;
    // 1.
    m_pSession->SetViewBookmark(nullptr);
    // 2.
    std::string startup;
    if (COVPrfVelmor* prefs = GetPrefs()) prefs->GetStartupView(startup);
    // Only this preference stores the current view; if no bookmark can be made, null is set and
    // the rest of the session is still saved.
    if (IsLocalString(startup.c_str(), kLastViewText)) {
        std::unique_ptr<COVViewBookmark> bookmark;
        CreateViewBookmark(bookmark, nullptr, 0);
        m_pSession->SetViewBookmark(std::move(bookmark));
    }
    // 3.
    std::unique_ptr<COVPropertySet> set = m_pSession->GetAsPropertySet(kSessionName);
    return m_pModel->PutSession(set.get());
}
