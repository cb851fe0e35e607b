// The frame manager's idle pass, timers, posted commands, error display and queued methods.
#include <algorithm>
#include <iostream>

#include "uiframe/dialogs/error_dlg.h"
#include "common/date_value.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/ui/data_transfer.h"
#include "platform/ui/message.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "uiframe/applets/frame.h"
#include "uiframe/controls/frame_owner.h"
#include "uiframe/shell/alarm_mgr.h"
#include "uiframe/shell/icon_bar.h"
#include "uiframe/shell/ui_clock.h"
#include "uiframe/shell/frame_mgr.h"

namespace {

// ProcessError(object) returns at once for an error with this code: it is neither shown nor
// logged.
constexpr uint16_t kMsgNotShown = 27052;
constexpr size_t kMaxTimers = 7;
constexpr const char* kPlayerView = "Quorix Player View";
constexpr const char* kPlayerApplet = "Quorix Player Applet";
// Bus objects go to the player applet as text. StartQuorix joins the prefix and a number, as in
// "(COVBusObj*)12", and ResolveBusObjHandle turns the text back into a pointer. The number is a
// key of m_busObjHandles and not an address, so an outdated text finds no entry instead of a
// released object.
constexpr const char* kBusObjPrefix = "(COVBusObj*)";
constexpr const char* kBusCompPrefix = "(COVBusComp*)";

// The handle number of a text "<prefix><number>", or 0.
uint64_t HandleNumber(const std::string& text, const char* prefix) {
    const std::string p = prefix;
    // At most 19 digits are taken: the largest such number, 9999999999999999999, is still below
    // 2^64, so the sum built below cannot overflow. The prefix is compared first, which keeps the
    // size subtraction from going below zero.
    if (text.compare(0, p.size(), p) != 0 || text.size() == p.size() || text.size() - p.size() > 19) return 0;
    uint64_t n = 0;
    for (size_t i = p.size(); i < text.size(); ++i) {
        // One character that is no digit voids the whole text: "(COVBusObj*)12x" gives 0, not 12.
        // The resolvers look 0 up like any other number, so no object may be filed under 0.
        if (text[i] < '0' || text[i] > '9') return 0;
        n = n * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    return n;
}

}  // namespace

// --- Error display ---------------------------------------------------------------------------

void COVFrameMgr::ProcessError(COVObjectBase* object) {
    // 1.
    if (!object || !object->HasErrorMsg() || object->GetErrorCode() == kMsgNotShown || m_bInProcessError) return;
    // 2.
    m_bInProcessError = 1;
    // The handler and the dialog are given this manager, not the failing object, so the object's
    // messages must be copied here first. The flag set just above makes an error raised during the
    // display return at the guard instead of opening a second display.
    if (object != this) CopyErrorMsg(object);
    if (m_pfnErrorHandler) {
        // 3.
        m_pfnErrorHandler(this, m_pErrorHandlerData);
    } else {
        // 4. The shown messages are kept and logged as well.
        uint16_t number = 0;
        std::string text;
        int more = 0;
        // GetErrorMsg is asked by index until it fails or reports through "more" that no message
        // follows, so a chain of several messages is logged line by line.
        for (uint16_t i = 0; GetErrorMsg(i, number, text, more); ++i) {
            m_shownErrors.push_back(std::to_string(number) + ": " + text);
            std::clog << "uiframe: " << m_shownErrors.back() << "\n";
            if (!more) break;
        }
        COVErrorDlg dialog(nullptr, this);
        dialog.ProcessError(this);
        // The messages go only after the dialog has used them. With an installed handler this
        // branch is not taken, and the messages stay in the manager when this overload returns.
        ClearErrorMsg();
    }
    // 5.
    m_bInProcessError = 0;
}

// Shows the manager's own messages and then drops them. The second clear matters where the call
// leaves them in place: with an installed handler, or for the code kMsgNotShown.
void COVFrameMgr::ProcessError() {
    ProcessError(this);
    ClearErrorMsg();
}

void COVFrameMgr::ShowFrameError(uint16_t number, const CStringArray& parameters) {
    SetErrorMsg(number, parameters);
    ProcessError();
}

// A handler replaces the dialog and also the entries in m_shownErrors and the log. A null handler
// brings the dialog back. The user data is only stored and passed on, so it must stay valid while
// the handler is installed.
void COVFrameMgr::SetErrorHandler(ErrorHandler handler, void* userData) {
    m_pfnErrorHandler = handler;
    m_pErrorHandlerData = userData;
}

int COVFrameMgr::GetErrorHandler(ErrorHandler& handler, void*& userData) const {
    handler = m_pfnErrorHandler;
    userData = m_pErrorHandlerData;
    return 1;
}

// --- Posted commands ---------------------------------------------------------------------------

namespace {
void PostCommand(uint32_t id) {
    // The command is handled later from the message queue, after the caller has returned. Without
    // a main window it is dropped and the caller is not told.
    if (ovui::Window* main = OVFrameMainWindow()) main->postMessage(ovui::WM_COMMAND, id, 0);
}
}  // namespace

void COVFrameMgr::CreateRecordAsync() { PostCommand(kCmdCreateRecord); }
void COVFrameMgr::NewRecordAsync() { PostCommand(kCmdNewRecord); }
void COVFrameMgr::ShowViewMenuAsync() { PostCommand(kCmdShowViewMenu); }

void COVFrameMgr::ProcessErrorAsync(COVFrame* frame) {
    // The frame is stored before the command is posted, and there is one slot: a second call
    // replaces the first frame. FrameHasFocus also reads this field and does not give the focus
    // back while it is set.
    m_pAsyncErrorFrame = frame;
    PostCommand(kCmdProcessError);
}

void COVFrameMgr::ActivateFrameAsync(COVFrame* frame) {
    m_pAsyncActivateFrame = frame;
    PostCommand(kCmdActivateFrame);
}

void COVFrameMgr::BuildViewAsync(const char* view, BUILDSCREEN mode, COVBusObj* busObj, COVDrilldownDef* drilldown) {
    // The four fields hold a single request. A second call before the command is handled
    // overwrites the first, so both posted commands then find the later view. A null view name is
    // stored as an empty string.
    m_strAsyncView = view ? view : "";
    m_nAsyncMode = mode;
    m_pAsyncBusObj = busObj;
    m_pAsyncDrilldown = drilldown;
    PostCommand(kCmdBuildView);
}

void COVFrameMgr::NotifyDragDrop() {
    // The focus window is read now and sent along by id, 0 if there is none, because the focus may
    // have moved by the time the posted message is handled.
    ovui::Window* focus = ovui::Window::focus();
    if (ovui::Window* main = GetMainWnd())
        main->postMessage(kMsgDragDrop, static_cast<uintptr_t>(focus ? focus->id() : 0),
                          static_cast<intptr_t>(ovui::system().messageTime()));
}

// --- Idle pass -------------------------------------------------------------------------------

int COVFrameMgr::RegisterForIdle(ovui::Window* window) {
    if (!window || !ovui::Window::isWindow(window->id())) return 0;
    // The list keeps window ids and not pointers, so DispatchIdle can find out that a window is
    // gone without touching it. Registering twice leaves one entry and still answers 1.
    const uint64_t id = static_cast<uint64_t>(window->id());
    if (std::find(m_idleWindows.begin(), m_idleWindows.end(), id) == m_idleWindows.end()) m_idleWindows.push_back(id);
    return 1;
}

void COVFrameMgr::UnregisterForIdle(ovui::Window* window) {
    if (!window) return;
    const uint64_t id = static_cast<uint64_t>(window->id());
    m_idleWindows.erase(std::remove(m_idleWindows.begin(), m_idleWindows.end(), id), m_idleWindows.end());
}

// Runs the manager's own idle work first and then sends kMsgIdle to the registered windows. The
// result is the number of windows that answered with something other than 0: three windows
// answering 0, 1 and 5 give 2.
int COVFrameMgr::DispatchIdle(long count) {
    SynchronizeFrames();
    if (!m_hideViewRules.empty()) HideViews();
    if (m_pAlarmMgr) m_pAlarmMgr->CheckAlarms();
    int busy = 0;
    // The loop goes by index and rereads the size, so a window that registers another one from its
    // idle message does not leave an invalid iterator behind. The index moves on only when the
    // entry was kept, as an erase brings the next entry to the same place.
    for (size_t i = 0; i < m_idleWindows.size();) {
        const auto id = static_cast<ovui::WindowId>(m_idleWindows[i]);
        ovui::Window* window = ovui::Window::isWindow(id) ? ovui::Window::fromId(id) : nullptr;
        if (!window) {
            m_idleWindows.erase(m_idleWindows.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (window->sendMessage(kMsgIdle, static_cast<uintptr_t>(count), count) != 0) ++busy;
        ++i;
    }
    return busy;
}

void COVFrameMgr::SynchronizeFrames() {
    COVFrame* host = m_pAttachedFrame;
    if (!host || !ovui::Window::isWindow(host->id())) return;
    std::string name, value;
    size_t position = 0;
    // A first argument of 1 starts the enumeration and 0 continues it from "position". Several
    // properties named "Attached Applet" are all followed, one frame for each.
    for (int more = host->EnumUserProps(1, name, value, position); more;
         more = host->EnumUserProps(0, name, value, position)) {
        if (name != "Attached Applet") continue;
        if (COVFrame* attached = GetFrame(value.c_str())) {
            // The attached frame is synchronized to the host before the host is synchronized to
            // it, so the host's state is passed on first.
            attached->Synchronize(host, 1);
            host->Synchronize(attached, 1);
        }
    }
}

// --- Hidden views ----------------------------------------------------------------------------

void COVFrameMgr::SetHiddenViews(const std::map<std::string, HideViewRule>& rules) {
    m_hideViewRules.clear();
    for (const auto& [view, rule] : rules) {
        m_hideViewRules.push_back(rule);
        // The field is activated here because GetHiddenViews later reads its value with FieldValue
        // on idle passes.
        if (rule.busComp) rule.busComp->ActivateField(rule.field, "", "");
    }
}

void COVFrameMgr::GetHiddenViews(std::map<std::string, std::string>& hidden) {
    for (const HideViewRule& rule : m_hideViewRules) {
        if (!rule.busComp) continue;
        std::string text;
        // A rule whose field cannot be read hides nothing, so its view stays in the bar.
        if (rule.busComp->FieldValue(rule.field, text) != 0) continue;
        // The view now shown is left out even if its rule matches, so its own item does not vanish
        // from the bar. A rule with value "N" hides its view while the field reads exactly "N".
        // Entries are added to the map without clearing it first.
        if (rule.view != m_strViewName && text == rule.value) hidden[rule.view] = "";
    }
}

void COVFrameMgr::HideViews() {
    // Reading the fields on every idle pass would be too slow.
    const uint32_t now = ovui::system().tickCount();
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFFB to 5 it
    // gives 10. The flag lets the first check run at once, whatever the tick count is.
    if (m_bHideViewChecked && now - m_nLastHideViewCheck < kHideViewInterval) return;
    std::map<std::string, std::string> hidden;
    GetHiddenViews(hidden);
    if (m_pViewBar) m_pViewBar->HideViewItems(hidden);
    m_lastHiddenViews = std::move(hidden);
    m_nLastHideViewCheck = now;
    m_bHideViewChecked = true;
}

// --- Timers ----------------------------------------------------------------------------------

uintptr_t COVFrameMgr::SetTimer(ovui::Window* window, uint32_t interval) {
    // 1.
    if (!window || m_timers.size() >= kMaxTimers || interval == 0) return 0;
    // 2.
    for (TimerEntry& entry : m_timers) {
        // A window has at most one entry. A second request restarts its timer under the same id
        // with the new interval instead of using another place in the table.
        if (entry.window != window) continue;
        window->killTimer(entry.id);
        entry.interval = interval;
        return window->setTimer(entry.id, interval);
    }
    // 3.
    auto oneOrTwo = [](const TimerEntry& e) { return e.id == 1 || e.id == 2; };
    // Ids may repeat in the table, since each entry belongs to a different window and timers are
    // stopped through their window. If setTimer returns the id it is given, seven windows in a row
    // get 1, 1, 2, 3, 2, 2 and 2: the third id is the table size 2, the fourth is 3, and from then
    // on not all ids are 1 or 2.
    uintptr_t id = 2;
    if (m_timers.empty() || !oneOrTwo(m_timers.front()))
        id = 1;
    else if (std::all_of(m_timers.begin(), m_timers.end(), oneOrTwo))
        id = m_timers.size();
    // 4.
    const uintptr_t started = window->setTimer(id, interval);
    // The id that setTimer returned is kept, not the one asked for, because KillTimer needs the
    // real one. A failed start leaves no entry and returns 0.
    if (started) m_timers.push_back({window, static_cast<uint64_t>(window->id()), started, interval});
    return started;
}

uintptr_t COVFrameMgr::KillTimer(ovui::Window* window) {
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->window != window) continue;
        const uintptr_t id = it->id;
        // The stored window id is tested before the pointer is used, so the entry of a destroyed
        // window can still be removed. The timer's id is returned, or 0 if the window had none.
        if (ovui::Window::isWindow(it->windowId)) window->killTimer(id);
        m_timers.erase(it);
        return id;
    }
    return 0;
}

uint32_t COVFrameMgr::GetTimerInterval(ovui::Window* window) const {
    for (const TimerEntry& entry : m_timers)
        if (entry.window == window) return entry.interval;
    return 0;
}

// --- Queued methods and the player ---------------------------------------------------------------

void COVFrameMgr::QueueMethod(const char* applet, const char* method, const CStringArray& arguments) {
    m_queuedMethods.push_back({applet ? applet : "", method ? method : "", arguments});
}

// Gives back the reference that StartQuorix took on each object, then empties the maps so that no
// handle leads to a released object.
void COVFrameMgr::ReleaseHandles() {
    for (auto& [n, bo] : m_busObjHandles) bo->Release();
    for (auto& [n, bc] : m_busCompHandles) bc->Release();
    m_busObjHandles.clear();
    m_busCompHandles.clear();
}

int COVFrameMgr::StartQuorix(const std::map<std::string, std::string>& cfgParameters,
                             const std::map<std::string, std::string>& ctiParameters, COVBusObj* busObj,
                             const std::vector<COVBusComp*>& busComps) {
    // 1.
    auto view = cfgParameters.find("ViewName");
    m_strPlayerView = view != cfgParameters.end() && !view->second.empty() ? view->second : kPlayerView;
    // 2. The objects of an earlier start are let go: their handles resolve to nothing.
    ReleaseHandles();
    // The play mode is queued before the parameters and objects, and the view is requested last,
    // when the calls for its applet are already waiting.
    QueueMethod(kPlayerApplet, "SetPlayMode", {"start"});
    CStringArray texts;
    for (const auto& [key, value] : cfgParameters) texts.push_back(key + "=" + value);
    QueueMethod(kPlayerApplet, "SetCFGParameters", texts);
    texts.clear();
    for (const auto& [key, value] : ctiParameters) texts.push_back(key + "=" + value);
    QueueMethod(kPlayerApplet, "SetCTIParameters", texts);
    if (busObj) {
        busObj->AddRef();
        // The reference taken above keeps the object alive while the handle can be resolved. The
        // number goes up with each object and is not reset by ReleaseHandles, so a handle from an
        // earlier start does not match a new object.
        m_busObjHandles[m_nNextHandle] = busObj;
        QueueMethod(kPlayerApplet, "SetBusObj", {kBusObjPrefix + std::to_string(m_nNextHandle++)});
    }
    if (!busComps.empty()) {
        texts.clear();
        for (COVBusComp* bc : busComps) {
            // Null entries are skipped without using up a number, so the texts passed on stand
            // only for real components.
            if (!bc) continue;
            bc->AddRef();
            m_busCompHandles[m_nNextHandle] = bc;
            texts.push_back(kBusCompPrefix + std::to_string(m_nNextHandle++));
        }
        QueueMethod(kPlayerApplet, "SetBusComps", texts);
    }
    // 3.
    BuildViewAsync(m_strPlayerView.c_str(), BUILDSCREEN_NAVIGATE, nullptr, nullptr);
    return 1;
}

int COVFrameMgr::StartQuorix(const char* scriptName, const char* scriptId, const char* languageCode,
                             const char* currencyCode, const char* viewName) {
    m_strPlayerView = viewName && *viewName ? viewName : kPlayerView;
    ReleaseHandles();
    QueueMethod(kPlayerApplet, "SetPlayMode", {"start"});
    // The script's id wins over its name: with both given only the id is queued, and with neither
    // the player gets no script call.
    if (scriptId && *scriptId)
        QueueMethod(kPlayerApplet, "SetScriptId", {scriptId});
    else if (scriptName && *scriptName)
        QueueMethod(kPlayerApplet, "SetScriptName", {scriptName});
    if (languageCode && *languageCode) QueueMethod(kPlayerApplet, "SetLanguageCode", {languageCode});
    if (currencyCode && *currencyCode) QueueMethod(kPlayerApplet, "SetCurrencyCode", {currencyCode});
    BuildViewAsync(m_strPlayerView.c_str(), BUILDSCREEN_NAVIGATE, nullptr, nullptr);
    return 1;
}

int COVFrameMgr::ResumeQuorix() {
    // The view of the last start is used again. Unlike a start, a resume keeps the handles, so
    // those given out before still resolve.
    if (m_strPlayerView.empty()) m_strPlayerView = kPlayerView;
    QueueMethod(kPlayerApplet, "SetPlayMode", {"resume"});
    BuildViewAsync(m_strPlayerView.c_str(), BUILDSCREEN_NAVIGATE, nullptr, nullptr);
    return 1;
}

COVBusObj* COVFrameMgr::ResolveBusObjHandle(const std::string& handle) const {
    auto it = m_busObjHandles.find(HandleNumber(handle, kBusObjPrefix));
    return it == m_busObjHandles.end() ? nullptr : it->second;
}

COVBusComp* COVFrameMgr::ResolveBusCompHandle(const std::string& handle) const {
    auto it = m_busCompHandles.find(HandleNumber(handle, kBusCompPrefix));
    return it == m_busCompHandles.end() ? nullptr : it->second;
}

void COVFrameMgr::InitAlarmMgr(const char* date) {
    COVDate day;
    if (date && *date)
        day = date;
    else
        day = OVUiToday();
    day.GetAsString(m_strAlarmDate);
    // The alarm manager is made on the first call and kept. A later call only runs Init again with
    // the new day. DispatchIdle checks no alarms until this has happened.
    if (!m_pAlarmMgr) m_pAlarmMgr = std::make_unique<COVAlarmMgr>(this);
    m_pAlarmMgr->Init(day);
}
