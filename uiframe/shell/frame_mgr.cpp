/*
 * Carries the frame manager from construction to teardown, with the applet lookups, the start-up
 * view, the closing of a view and the status bar in between. The constructor settles language,
 * screen and sector counts, Init adds fonts, method menu and drag and drop, and FinishInit opens
 * the first view. m_frames holds the live applets and m_toggleGroups, at the same index, the
 * applets sharing that place; both may hold nulls. Clear empties the two together, and the
 * destructor runs it while the model and the business object are still held.
 */
#include "uiframe/shell/frame_mgr.h"

#include <algorithm>
#include <iostream>
#include <set>

#include "common/bool_value.h"
#include "common/date_value.h"
#include "common/number_value.h"
#include "common/string_value.h"
#include "datamgr/model/product_config.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/core/console.h"
#include "platform/core/text.h"
#include "platform/ui/font.h"
#include "platform/ui/grid.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "platform/ui/workspace.h"
#include "uiframe/applets/frame.h"
#include "uiframe/controls/frame_owner.h"
#include "uiframe/exchange/report.h"
#include "uiframe/shell/alarm_mgr.h"
#include "uiframe/shell/ddm.h"
#include "uiframe/shell/drag_data.h"
#include "uiframe/shell/drop_source.h"
#include "uiframe/shell/documents.h"
#include "uiframe/shell/history.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/session.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/shell/view_bookmark.h"

namespace {

constexpr int kArabic = 1, kHebrew = 13, kFarsi = 41;
constexpr const char* kRtlCodes[] = {"AR", "HE", "IW", "PE", "FA", "UR", "PS"};
constexpr uint16_t kMethodMenuTitle = 20526;
constexpr unsigned kMethodMenuFirstId = 18000;

// Both the user's system language and the program's language code must be right to left. "heb" is
// cut to "HE" and matches when the system language is 13, but not when it is 9. An empty code
// matches nothing.
bool IsRightToLeftLanguage(const std::string& code) {
    const int primary = ovui::system().userPrimaryLanguage();
    if (primary != kArabic && primary != kHebrew && primary != kFarsi) return false;
    const std::string two = ov::ToUpper(code.substr(0, 2));
    return std::any_of(std::begin(kRtlCodes), std::end(kRtlCodes), [&](const char* c) { return two == c; });
}

}  // namespace

// Makes no scratch values, so GetDatum answers null for every type on such a manager.
COVFrameMgr::COVFrameMgr() = default;

COVFrameMgr::COVFrameMgr(COVProductConfig* config, const char* language, const char* resourceLanguage, int reportMenuPos)
    : m_pProductConfig(config),
      m_strLanguage(language ? language : ""),
      m_strResLanguage(resourceLanguage ? resourceLanguage : ""),
      m_nReportMenuPos(reportMenuPos) {
    const ovui::Size screen = ovui::system().screenSize();
    m_nScreenWidth = screen.cx;
    m_nScreenHeight = screen.cy;
    if (IsRightToLeftLanguage(m_strLanguage)) {
        m_bRightToLeft = 1;
        ovui::SetupDataTblRTL(1);
    }
    // Either side being short is enough: 1024 by 768 is not small and gets 4 rows, 1024 by 600 is
    // and gets 3. With 2 columns that makes 8 or 6 sectors.
    m_bSmallScreen = m_nScreenWidth < 1024 || m_nScreenHeight < 768 ? 1 : 0;
    m_nRows = m_bSmallScreen ? 3 : 4;
    m_nSectors = m_nColumns * m_nRows;
    // The configuration is given the same row count, so the two agree on the height of the layout.
    if (m_pProductConfig) m_pProductConfig->m_maxYSectors = m_nRows;
    m_scratch[DTYPE_BOOL] = std::make_unique<COVBool>();
    m_scratch[DTYPE_CURRENCY] = std::make_unique<COVCurrency>();
    m_scratch[DTYPE_DATE] = std::make_unique<COVDate>();
    m_scratch[DTYPE_DATETIME] = std::make_unique<COVDateTime>();
    m_scratch[DTYPE_INTEGER] = std::make_unique<COVInteger>();
    m_scratch[DTYPE_NUMBER] = std::make_unique<COVNumber>();
    m_scratch[DTYPE_PHONE] = std::make_unique<COVPhone>();
    m_scratch[DTYPE_TEXT] = std::make_unique<COVString>();
    m_scratch[DTYPE_TIME] = std::make_unique<COVTime>();
}

COVFrameMgr::~COVFrameMgr() {
    // The bars are the client program's: they are forgotten first.
    m_pThreadBar = nullptr;
    // The history outlives this step, so it must let go of the bar before it is deleted further
    // down.
    if (m_pThreadArray) m_pThreadArray->SetThreadBar(nullptr);
    m_pReport.reset();
    ClearReconnect();
    // The applets save their preferences and are killed here, ahead of the release of the business
    // object and the model.
    Clear();
    m_pSession.reset();
    m_pThreadArray.reset();
    ReleaseHandles();
    // The window is looked up by its id first, because the stored pointer may belong to a window
    // that is already gone.
    for (const TimerEntry& timer : m_timers)
        if (ovui::Window::isWindow(timer.windowId)) timer.window->killTimer(timer.id);
    m_timers.clear();
    if (m_pBusObj) m_pBusObj->Release();
    m_pBusObj = nullptr;
    if (m_pModel) m_pModel->Release();
    m_pModel = nullptr;
}

void COVFrameMgr::SetReconnectPassword(const std::string& password) {
    // Wiped before the assignment, since a shorter password would overwrite only the start of the
    // old one, and a longer one could free the old buffer with its text still in it.
    ov::WipeSecret(m_strReconnectPassword);
    m_strReconnectPassword = password;
}

std::string COVFrameMgr::TakeReconnectPassword() {
    // Copied rather than moved, so that the stored buffer stays here to be wiped. The returned
    // copy is the caller's to wipe.
    std::string password = m_strReconnectPassword;
    ov::WipeSecret(m_strReconnectPassword);
    // The view spans the capacity, not the length, so that bytes left behind the end of the string
    // show up too.
    if (s_pfnReconnectWipedHook)
        s_pfnReconnectWipedHook(std::string_view(m_strReconnectPassword.data(), m_strReconnectPassword.capacity()));
    return password;
}

void COVFrameMgr::ClearReconnect() {
    m_strReconnectSource.clear();
    m_strReconnectUser.clear();
    ov::WipeSecret(m_strReconnectPassword);
}

// The object stays owned by this manager and is shared by all callers asking for the type, so a
// value put into it lasts only until the next one uses it.
COVDatum* COVFrameMgr::GetDatum(int dataType) const {
    auto it = m_scratch.find(dataType);
    if (it != m_scratch.end()) return it->second.get();
    auto text = m_scratch.find(DTYPE_TEXT);
    return text != m_scratch.end() ? text->second.get() : nullptr;
}

void COVFrameMgr::Init() {
    CreateFonts(m_bUniformFont);
    COVUdfMenu* menu = nullptr;
    // The model has to be set before Init; without it there is no method menu, while fonts and
    // drag and drop are still made.
    if (m_pModel) m_pModel->GetMethodMenu(menu);
    if (menu) {
        m_pMethodMenu = OVMenuFromTree(menu->BuildMenu(kMethodMenuFirstId).get());
        m_strMethodMenuTitle = menu->m_name.empty() ? GetLocalString(kMethodMenuTitle) : menu->m_name;
    }
    InitDragDrop();
}

ovui::Window* COVFrameMgr::GetMainWnd() const { return OVFrameMainWindow(); }

COVModel* COVFrameMgr::GetModel() const { return m_pModel; }

int COVFrameMgr::IsFocusedWindow() const {
    ovui::Window* focus = ovui::Window::focus();
    ovui::Window* main = GetMainWnd();
    if (!focus || !main) return 0;
    ovui::Window* top = main->topLevel();
    return focus == top || focus->isChild(top) ? 1 : 0;
}

// A second applet entered under the same name replaces the first in the map.
void COVFrameMgr::EnterFrame(const std::string& name, COVFrame* frame) { m_frameMap[name] = frame; }

// The entry goes only if it still points to this applet. If A and then B entered as "X", A leaving
// does not remove B. The applet is then searched for by pointer, which also finds it under another
// name.
void COVFrameMgr::LeaveFrame(const std::string& name, COVFrame* frame) {
    auto it = m_frameMap.find(name);
    if (it != m_frameMap.end() && it->second == frame) {
        m_frameMap.erase(it);
        return;
    }
    for (it = m_frameMap.begin(); it != m_frameMap.end(); ++it) {
        if (it->second == frame) {
            m_frameMap.erase(it);
            return;
        }
    }
}

// --- Lookups ---------------------------------------------------------------------------------

COVFrame* COVFrameMgr::GetFrame(const char* appletName) const {
    // Only live applets are searched; a toggle partner that is not showing is not found.
    for (COVFrame* frame : m_frames)
        if (frame && appletName && frame->GetName() == appletName) return frame;
    return nullptr;
}

COVFrame* COVFrameMgr::GetNextFrame(COVFrame* frame, int backwards) const {
    if (m_frames.empty()) return nullptr;
    auto it = std::find(m_frames.begin(), m_frames.end(), frame);
    // An applet that is not in the list, null included, starts the walk at the last or the first
    // one.
    if (it == m_frames.end()) return backwards ? m_frames.back() : m_frames.front();
    const size_t n = m_frames.size();
    const size_t i = static_cast<size_t>(it - m_frames.begin());
    // Wraps at both ends. Of 3 applets, going back from index 0 gives (0 + 3 - 1) % 3 = 2 and
    // going on from 2 gives 0. Adding n first keeps the unsigned index from going below zero.
    return m_frames[backwards ? (i + n - 1) % n : (i + 1) % n];
}

void COVFrameMgr::Populate() {
    // An applet may add applets to the view as it populates (a tree's node applet).
    for (size_t i = 0; i < m_frames.size(); ++i)
        if (COVFrame* frame = m_frames[i]) frame->Populate();
}

void COVFrameMgr::FinishInit() {
    COVPrfVelmor* prefs = GetPrefs();
    if (!prefs || !m_pModel) return;
    std::string view;
    prefs->GetStartupView(view);
    COVViewBookmark* bookmark = nullptr;
    if (IsLocalString(view.c_str(), kLastViewText)) {
        // The last view: the session's start-up bookmark.
        bookmark = m_pSession ? m_pSession->GetViewBookmark() : nullptr;
        // Without a start-up bookmark the name becomes empty and no view is built.
        view = bookmark ? bookmark->m_strViewName : "";
    }
    // A view that is closed to the user or not defined is skipped without a message; only a failed
    // build shows an error.
    COVUdfView* def = nullptr;
    if (!view.empty() && m_pModel->IsViewAccessible(view) && m_pModel->GetViewDef(view, def, 1) == 0 && def &&
        !BuildView(view.c_str(), BUILDSCREEN_NAVIGATE, bookmark, 1, nullptr, nullptr))
        ProcessError();
    // Done whether or not a view was opened, but not when the preferences or the model are
    // missing.
    if (m_pThreadArray) m_pThreadArray->RestoreThreadButtons();
}

void COVFrameMgr::CheckViewTextSize() {
    if (!m_pModel || !m_pProductConfig || m_pModel->SetLabelQALog(m_pProductConfig->m_labelQAFile)) return;
    // The views the store knows (the screens' views once logged on); the names first, as
    // building a view may load more definitions into the store being walked.
    CStringArray views;
    COVUdfView* def = nullptr;
    size_t position = 0;
    for (int more = m_pModel->EnumUdfViews(1, def, position); more; more = m_pModel->EnumUdfViews(0, def, position))
        if (def) views.push_back(def->m_name);
    // Shared by all views, so an applet used in several is measured only in the first one that
    // builds.
    std::set<std::string> seen;
    const auto check = [&](COVFrame* applet, const std::string& view) {
        if (applet && seen.insert(applet->GetName()).second) applet->CheckFrameTextSize(view.c_str());
    };
    for (const std::string& view : views) {
        if (!BuildView(view.c_str(), BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr)) continue;
        // The toggle partners are checked as well. The group may list the live applet again, which
        // the set of seen names filters out. The last view built stays open afterwards.
        for (size_t i = 0; i < m_frames.size(); ++i) {
            check(m_frames[i], view);
            if (i < m_toggleGroups.size() && m_toggleGroups[i])
                for (COVFrame* partner : *m_toggleGroups[i]) check(partner, view);
        }
    }
}

// --- Closing the view ------------------------------------------------------------------------

void COVFrameMgr::ActivateHostChild() {
    if (!m_pHostChild) return;
    if (ovui::Workspace* workspace = m_pHostChild->workspace()) workspace->mdiActivate(m_pHostChild);
}

void COVFrameMgr::Clear() {
    m_hideViewRules.clear();
    m_lastHiddenViews.clear();
    ActivateHostChild();
    // An empty view name means that no view is open, and then only the lists are emptied.
    if (!m_strViewName.empty()) {
        // The active applet is deactivated while all applets of the view still exist.
        if (m_pActiveFrame) m_pActiveFrame->SetFrameActive(0, nullptr);
        for (size_t i = 0; i < m_frames.size(); ++i) {
            COVFrame* live = m_frames[i];
            if (i < m_toggleGroups.size() && m_toggleGroups[i]) {
                // The partners are saved and killed before the live applet, which is skipped here
                // so that it is not killed twice.
                for (COVFrame* partner : *m_toggleGroups[i]) {
                    if (partner == live) continue;
                    partner->SaveFramePreference();
                    partner->KillFrame();
                }
                m_toggleGroups[i].reset();
            }
            if (live) {
                live->SaveFramePreference();
                live->KillFrame();
            }
        }
        // These refer to applets that have just been killed and must not outlast them.
        m_pThreadFrame = nullptr;
        m_strThreadField.clear();
        m_strViewName.clear();
        m_pActiveFrame = nullptr;
    }
    m_frames.clear();
    m_toggleGroups.clear();
    ActivateHostChild();
}

// --- The status bar --------------------------------------------------------------------------

ovui::StatusBar* COVFrameMgr::GetStatusBar() const {
    if (m_pStatusBar) return m_pStatusBar;
    ovui::Window* main = GetMainWnd();
    // The cast gives null when the control with that id is not a status bar.
    return main ? dynamic_cast<ovui::StatusBar*>(main->childFromControlId(ovui::kStatusBarId)) : nullptr;
}

void COVFrameMgr::SetStatusBarText(const char* text, int pane) {
    ovui::StatusBar* bar = GetStatusBar();
    // A pane outside the bar is ignored: with 2 panes only 0 and 1 are taken. Null text empties
    // the pane.
    if (!bar || pane < 0 || pane >= bar->paneCount()) return;
    bar->setPaneText(pane, text ? text : "", true);
    bar->updateWindow();
}

int COVFrameMgr::GetStatusBarText(std::string& text, int pane) const {
    // Emptied first, so a missing bar or a pane out of range leaves no old text with the caller.
    text.clear();
    ovui::StatusBar* bar = GetStatusBar();
    if (!bar || pane < 0 || pane >= bar->paneCount()) return 0;
    text = bar->getPaneText(pane);
    return 1;
}
