// The message bar's window: panes, broadcasting through the outside service, timers, the
// off-screen ticker and the arrow panes.
#include "uiframe/shell/message_bar.h"

#include <algorithm>

#include "common/object_base.h"
#include "objmgr/model/service.h"
#include "platform/core/resource.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/message_box.h"
#include "platform/ui/painter.h"
#include "platform/ui/system.h"
#include "uiframe/controls/frame_owner.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/shell/ui_clock.h"

using ovui::Point;
using ovui::Rect;

namespace {

constexpr const char* kAlertCaption = "Orvane";
constexpr const char* kErrorJoint = "   ***   ";
constexpr const char* kTrue = "TRUE";
// Nine digits stay below 2^32, so the stoul in ReadField cannot overflow and throw.
constexpr int kMaxFieldDigits = 9;
// The values are pane indexes and must keep the order that onCreate gives to setIndicators.
enum Pane { LeftPane = 0, TickerPane = 1, RightPane = 2, CounterPane = 3 };

std::string BarText(uint16_t id) {
    std::string text;
    ov::LoadString(id, text);
    return text;
}

}  // namespace

std::string COVMessageBar::s_tags[3];
// Static, so the bars share it. Entry p holds the service's word for priority p + 1; InitBroadcast
// fills it and UpdateBroadcastMsgs looks it up.
std::string COVMessageBar::s_priorityWords[4];

// --- Answers of the service -------------------------------------------------------------------------

int COVMessageBar::ReadField(const std::string& answer, size_t& pos, std::string& field) {
    // Reads one field of the form *length*text. From "*5*Hello" at position 0 it takes Hello and
    // moves pos to 8. When it returns 0, field is empty and pos has not moved.
    field.clear();
    size_t i = pos;
    if (i >= answer.size() || answer[i] != '*') return 0;
    ++i;
    const size_t digits = i;
    while (i < answer.size() && answer[i] >= '0' && answer[i] <= '9' && i - digits <= kMaxFieldDigits) ++i;
    // The loop may take a tenth digit; this test then refuses the field, as it does without digits
    // or a closing star.
    if (i == digits || i - digits > kMaxFieldDigits || i >= answer.size() || answer[i] != '*') return 0;
    const size_t length = std::stoul(answer.substr(digits, i - digits));
    ++i;
    // A length past the end takes the rest and ends the reading.
    const size_t take = std::min(length, answer.size() - i);
    field = answer.substr(i, take);
    pos = i + take;
    return 1;
}

// Splits the answer into records, each the word Msg and five fields. "Msg*1*7*2*Hi*1*2*0**0*"
// gives id 7, text Hi, priority 2 and empty start and end. Error and End count only as the whole
// answer; text of another form gives Records with an empty list.
COVMessageBar::Answer COVMessageBar::ReadQuery(const std::string& answer, std::vector<Record>& records) {
    records.clear();
    if (answer == "Error") return Answer::Error;
    if (answer == "End") return Answer::End;
    size_t pos = 0;
    while (answer.compare(pos, 3, "Msg") == 0) {
        pos += 3;
        Record r;
        std::string* fields[] = {&r.id, &r.text, &r.priority, &r.start, &r.end};
        bool whole = true;
        for (std::string* f : fields)
            if (whole) whole = ReadField(answer, pos, *f) == 1;
        // A record with an unreadable field is dropped and ends the reading; the ones before it
        // are kept.
        if (!whole) break;
        records.push_back(std::move(r));
    }
    return Answer::Records;
}

// --- Set-up ----------------------------------------------------------------------------------------

COVMessageBar::COVMessageBar(COVFrameMgr* frameMgr, int) : m_pFrameMgr(frameMgr) {
    m_msgs.m_pfnAlert = &COVMessageBar::Alert;
    m_msgs.m_pAlertOwner = this;
}

// The manager's pointer is cleared first, so it does not lead to a half-destroyed bar. The last
// StopBroadcast serves a bar that has no window; after an earlier run it finds no service left to
// stop.
COVMessageBar::~COVMessageBar() {
    if (m_pFrameMgr && m_pFrameMgr->m_pMessageBar == this) m_pFrameMgr->m_pMessageBar = nullptr;
    if (id()) destroy();
    StopBroadcast();
}

bool COVMessageBar::Create(ovui::Window* parent, uint32_t id, uint32_t style) { return create(parent, style, id); }

bool COVMessageBar::onCreate() {
    if (!StatusBar::onCreate()) return false;
    setFont(&m_font, false);
    m_msgs.SetFont(m_font);
    setIndicators({kLeftArrow, kMessagePane, kRightArrow, kCounter});
    m_nCharWidth = m_font.metrics().maxCharWidth;
    m_nCounterWidth = m_font.textExtent(OVFormatMessage(kCounterText, {"99", "99"}, 2)).cx;
    setPaneInfo(LeftPane, kLeftArrow, ovui::SBPS_OWNERDRAW | ovui::SBPS_POPOUT, m_nCharWidth);
    setPaneInfo(TickerPane, kMessagePane, ovui::SBPS_OWNERDRAW | ovui::SBPS_STRETCH, 0);
    setPaneInfo(RightPane, kRightArrow, ovui::SBPS_OWNERDRAW | ovui::SBPS_POPOUT, m_nCharWidth);
    setPaneInfo(CounterPane, kCounter, ovui::SBPS_NORMAL, m_nCounterWidth);
    setPaneText(CounterPane, "", false);
    m_nDirection = m_pFrameMgr && m_pFrameMgr->m_bRightToLeft ? 2 : 1;
    m_msgs.SetDir(m_nDirection == 1);
    // Set last: until then RebuildSurface, UpdateCounter, onSize and onTimer hold back, because
    // the panes they use are not ready.
    m_bCreated = 1;
    return true;
}

void COVMessageBar::onDestroy() {
    // StopBroadcast comes before the timer is killed, because its CheckTimer may start a new one.
    StopBroadcast();
    if (m_nTimer) killTimer(m_nTimer);
    m_nTimer = 0;
    m_pSurface.reset();
    StatusBar::onDestroy();
}

ovui::Rect COVMessageBar::GetTickerRect() const {
    const Rect r = getItemRect(TickerPane);
    if (r.isEmpty()) return r;
    return {r.left + kPaneEdge, r.top + kPaneEdge, r.right - kPaneEdge, r.bottom - kPaneEdge};
}

void COVMessageBar::RebuildSurface() {
    if (!m_bCreated) return;
    const Rect ticker = GetTickerRect();
    m_msgs.NewVisibleWidth(std::max(0, ticker.width()));
    const int w = m_msgs.GetVisibleWidth();
    // The surface is wider than the view so that ScrollStep can slide along it without drawing.
    // With a view of 400 and a gap of 50 it is 600 wide, which leaves 200 of slack. The 1 rules
    // out a width of zero.
    const int width = std::max({2 * m_msgs.GetGap(), w + w / 2, 1});
    m_pSurface = std::make_unique<ovui::Surface>(width, std::max(1, ticker.height()));
    UpdateMemDC();
}

ovui::Size COVMessageBar::calcFixedLayout(bool stretch, bool horizontal) {
    ovui::Size size = StatusBar::calcFixedLayout(stretch, horizontal);
    if (m_pSurface) size.cy += m_font.metrics().internalLeading;
    return size;
}

void COVMessageBar::onSize(int cx, int cy) {
    StatusBar::onSize(cx, cy);
    if (!m_bCreated) return;
    RebuildSurface();
    // Running text keeps its place through a resize, unless this is the first one or the first
    // message is out of view.
    if (m_nLastWidth < 0 || !m_msgs.IsFirstVisible()) Reset();
    m_nLastWidth = cx;
}

void COVMessageBar::SetFont(int sizeIndex, int) {
    const ovui::Font* font = m_pFrameMgr ? m_pFrameMgr->GetDataFont(sizeIndex) : nullptr;
    m_font = font ? *font : ovui::Font();
    m_msgs.SetFont(m_font);
    if (id()) setFont(&m_font, false);
    m_nCharWidth = m_font.metrics().maxCharWidth;
    m_nCounterWidth = m_font.textExtent(OVFormatMessage(kCounterText, {"99", "99"}, 2)).cx;
    if (m_bCreated) {
        setPaneInfo(LeftPane, kLeftArrow, getPaneStyle(LeftPane), m_nCharWidth);
        setPaneInfo(RightPane, kRightArrow, getPaneStyle(RightPane), m_nCharWidth);
        setPaneInfo(CounterPane, kCounter, getPaneStyle(CounterPane), m_nCounterWidth);
        RebuildSurface();
        UpdatePosition();
    }
    Reset();
}

void COVMessageBar::SetColor(COLORREF back, COLORREF normal, COLORREF high, COLORREF urgent) {
    m_back = back;
    m_normal = normal;
    m_high = high;
    m_urgent = urgent;
    RebuildSurface();
    Reset();
}

void COVMessageBar::SetSpeed(int speed, int fast, int pause) {
    // A shorter interval is faster: speed 0 gives 55 ms, 100 gives 5, and -1 picks a fixed 20.
    m_nStepInterval = speed == -1 ? 20u : uint32_t(std::max(1, 55 - speed / 2));
    m_nFastSteps = fast / 5;
    // Counts timer ticks for onTimer: 0 becomes -1, a full stop under the cursor, 50 becomes 6 and
    // 100 becomes 1. Larger settings therefore slow the text less.
    m_nPauseTicks = pause == 0 ? -1 : (100 - pause) / 10 + 1;
    CheckTimer();
}

// While an arrow is held the step is one pixel whatever the interval, since onTimer then repeats
// the step instead.
int COVMessageBar::GetStepPixels() const { return !m_bFast && m_nStepInterval <= 5 ? 2 : 1; }

void COVMessageBar::SetToUserPreference() {
    COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr;
    if (!prefs) return;
    SetFont(int(prefs->GetMsgBarFontIndex()));
    SetSpeed(prefs->GetMsgBarScrollSpeed(), prefs->GetMsgBarFastScrollSpeed(), prefs->GetMsgBarPause());
    m_nUpdateInterval = prefs->GetMsgBarUpdateInterval();
    SetColor(prefs->GetMsgBarBkColor(), prefs->GetMsgBarNormalColor(), prefs->GetMsgBarHighColor(),
             prefs->GetMsgBarUrgentColor());
}

// --- Visibility, place and timers ---------------------------------------------------------------------

void COVMessageBar::UpdatePosition() {
    ovui::Window* owner = parent();
    if (!owner) return;
    // A main frame lays out its bars itself; in another kind of parent the bar puts itself along
    // the bottom.
    if (auto* frame = dynamic_cast<ovui::MainFrame*>(owner))
        frame->recalcLayout();
    else
        Resize(owner);
}

void COVMessageBar::Resize(ovui::Window* window) {
    if (!window) return;
    const Rect client = window->clientRect();
    const int height = calcFixedLayout(false, true).cy;
    moveWindow({0, client.bottom - height, client.right, client.bottom});
}

void COVMessageBar::Show(int show) {
    m_bVisible = show ? 1 : 0;
    if (id()) {
        Window::show(show ? ovui::SW_SHOWNA : ovui::SW_HIDE);
        invalidate();
        UpdatePosition();
    }
    CheckTimer();
}

// Runs at most one timer: scrolling when a visible bar has messages, polling when it is empty or a
// hidden bar may poll. Setting it afresh restarts the interval. Call this after a change to the
// visibility, the message count or the step interval.
void COVMessageBar::CheckTimer() {
    if (m_nTimer && id()) killTimer(m_nTimer);
    m_nTimer = 0;
    if (!id()) return;
    if (m_bVisible && MessageCount() > 0)
        m_nTimer = setTimer(kScrollTimer, m_nStepInterval);
    else if (m_bVisible || m_bPollWhileHidden)
        m_nTimer = setTimer(kPollTimer, uint32_t(std::max(1, m_nUpdateInterval)) * 1000u);
}

int COVMessageBar::ToggleState() {
    if (COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr) {
        // Turns round just the preference. m_bVisible follows when InitBroadcast reads it back,
        // provided the service answers that the bar is on, so the result may still be the old
        // state.
        prefs->SetMsgBarVisible(!m_bVisible);
        m_pFrameMgr->SavePreferences();
    }
    SetToUserPreference();
    StopBroadcast();
    InitBroadcast();
    invalidate();
    return m_bVisible;
}

// --- Broadcasting ----------------------------------------------------------------------------------

void COVMessageBar::InitBroadcast() {
    // 1.
    Remove(BarText(kOwnError).c_str());
    // 2.
    s_tags[0] = BarText(kTag1);
    s_tags[1] = BarText(kTag2);
    s_tags[2] = BarText(kTag3);
    // The steps sit in a lambda so that a return on failure leaves just them and step 6 still
    // runs.
    [&] {
        // 3.
        if (!m_pService) {
            COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
            if (!model) return;
            COVService* service = nullptr;
            const uint16_t status = model->GetService(kServiceName, service);
            if (status || !service) {
                LogError(model, status);
                return;
            }
            // Held until StopBroadcast, whether the model made it now or had it.
            service->AddRef();
            m_pService = service;
        }
        // 4.
        CStringArray args;
        std::string answer;
        if (const uint16_t status = m_pService->InvokeMethod("Init", args, answer)) {
            LogError(m_pService, status);
            return;
        }
        // 5.
        std::string fields[6];
        // Field 0 says whether the bar is on, field 1 whether it polls while hidden, and 2 to 5
        // are the words for priorities 1 to 4. Missing fields stay empty, so an empty answer hides
        // the bar.
        size_t pos = 0;
        for (std::string& f : fields) ReadField(answer, pos, f);
        for (int i = 0; i < 4; ++i) s_priorityWords[i] = fields[2 + i];
        if (fields[0] != kTrue) {
            m_bPollWhileHidden = 0;
            Show(0);
        } else {
            m_bPollWhileHidden = fields[1] == kTrue ? 1 : 0;
            COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr;
            Show(prefs ? prefs->GetMsgBarVisible() : 1);
        }
    }();
    // 6.
    Reset();
    // Dated back so that the next query is due in about a second: with an interval of 60 the time
    // is now - 59000, and 60000 have passed 1000 ms later. Wrapping below zero does no harm,
    // because UpdateBroadcastMsgs subtracts unsigned values too.
    m_nLastUpdate = ovui::system().tickCount() - uint32_t(m_nUpdateInterval) * 1000u + 1000u;
    m_bUpdated = true;
}

// May be called repeatedly, since the pointer is cleared after the reference from InitBroadcast is
// given back. Stop has to come before Release, which may end the service's life.
void COVMessageBar::StopBroadcast() {
    m_msgs.Clear();
    if (m_bCreated && id()) Reset();
    if (m_pService) {
        m_pService->InvokeMethod("Stop");
        m_pService->Release();
        m_pService = nullptr;
    }
    m_bUpdated = false;
    CheckTimer();
}

void COVMessageBar::DetachFrameMgr() {
    // The service came from the manager's model, so it is released before the tie to the manager
    // is cut.
    StopBroadcast();
    if (m_pFrameMgr && m_pFrameMgr->m_pMessageBar == this) m_pFrameMgr->m_pMessageBar = nullptr;
    m_pFrameMgr = nullptr;
}

void COVMessageBar::UpdateBroadcastMsgs() {
    // 1.
    if (!m_pService) return;
    const uint32_t now = ovui::system().tickCount();
    // The scroll timer can fire many times within the interval, so a visible bar has to wait here.
    // A hidden one runs on the poll timer, whose period already is the interval. The unsigned
    // difference stays right when the tick count wraps.
    if (m_bVisible && m_bUpdated && now - m_nLastUpdate <= uint32_t(m_nUpdateInterval) * 1000u) return;
    // 2.
    m_nLastUpdate = now;
    m_bUpdated = true;
    // Mark and sweep: service messages lose Confirmed, Set gives it back to those in the answer,
    // and step 4 removes the rest. Messages without FromService, such as those from LogError, are
    // left alone.
    for (int i = 0; i < MessageCount(); ++i)
        if (Msg(i)->m_nFlags & COVMessageBarMsg::FromService) Msg(i)->m_nFlags &= ~COVMessageBarMsg::Confirmed;
    // 3.
    CStringArray args;
    std::string answer;
    if (const uint16_t status = m_pService->InvokeMethod("Query", args, answer)) {
        LogError(m_pService, status);
    } else {
        std::vector<Record> records;
        switch (ReadQuery(answer, records)) {
        case Answer::Error: LogError(nullptr, kQueryError); break;
        case Answer::End: break;
        case Answer::Records:
            for (const Record& r : records) {
                // A word that names no priority is a normal message.
                int priority = 1;
                // An empty word is skipped, so that it does not match a record whose priority is
                // empty too.
                for (int p = 0; p < 4; ++p)
                    if (!s_priorityWords[p].empty() && r.priority == s_priorityWords[p]) priority = p + 1;
                COVDateTime start(r.start.c_str()), end(r.end.c_str());
                Set(r.id.c_str(), r.text.c_str(), priority, r.start.empty() ? nullptr : &start,
                    r.end.empty() ? nullptr : &end, 1);
            }
            break;
        }
    }
    // 4.
    std::vector<std::string> gone;
    // Also reached after End, an error or a failed call; nothing was confirmed then, so the
    // service's messages go.
    for (int i = 0; i < MessageCount(); ++i) {
        const COVMessageBarMsg& m = *Msg(i);
        if ((m.m_nFlags & COVMessageBarMsg::FromService) && !(m.m_nFlags & COVMessageBarMsg::Confirmed))
            gone.push_back(m.m_strId);
    }
    // The ids are collected first because Remove deletes at once in a hidden bar, which would
    // shift the indexes of the loop above.
    for (const std::string& id : gone) Remove(id.c_str());
    CheckTimer();
}

// Shows a failure in the bar itself. The label is also the message's id, so a later error updates
// the earlier one and InitBroadcast can remove it. Without an error text from the object, the text
// for status is used.
void COVMessageBar::LogError(COVObjectBase* object, uint16_t status) {
    std::string text;
    if (object) {
        uint16_t number = 0;
        std::string message;
        int more = 0;
        for (uint16_t i = 0; object->GetErrorMsg(i, number, message, more); ++i) {
            if (!text.empty()) text += kErrorJoint;
            text += message;
            if (!more) break;
        }
    }
    if (text.empty()) text = BarText(status);
    const std::string label = BarText(kOwnError);
    Set(label.c_str(), (label + "  " + text).c_str(), 2, kErrorSeconds);
}

// --- Messages ---------------------------------------------------------------------------------------

int COVMessageBar::Find(const char* id) const {
    const std::string key = id ? id : "";
    for (int i = 0; i < MessageCount(); ++i)
        if (Msg(i)->m_strId == key) return i;
    return -1;
}

// Adds a message or updates the one with this id. New text and priority are stored beside the
// current ones; for an existing message a hidden bar takes them over at once, a visible one does
// not do so here. A null start or end leaves the date already held.
void COVMessageBar::Set(const char* id, const char* text, int priority, COVDateTime* start, COVDateTime* end,
                        int fromService) {
    // 1. Carriage returns and line feeds would break the one line.
    std::string line = text ? text : "";
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    const int index = Find(id);
    const auto finish = [&](COVMessageBarMsg& m) {
        // 4.
        if (start) m.m_pStart = std::make_unique<COVDateTime>(*start);
        if (end) m.m_pEnd = std::make_unique<COVDateTime>(*end);
        if (fromService) m.m_nFlags |= COVMessageBarMsg::FromService;
        m.m_nFlags |= COVMessageBarMsg::Confirmed;
    };
    if (index < 0) {
        // 2.
        auto m = std::make_unique<COVMessageBarMsg>();
        m->m_strId = id ? id : "";
        m->m_strNewText = line;
        m->m_bHasNewText = true;
        m->m_nNewPriority = priority;
        finish(*m);
        m_msgs.Insert(std::move(m));
        CheckTimer();
        UpdateMemDC();
        return;
    }
    // 3.
    COVMessageBarMsg& m = *Msg(index);
    // A message set again after Remove stays, since its removal mark is taken off.
    m.m_nFlags &= ~COVMessageBarMsg::RemoveMark;
    if (line != m.m_strReceived) {
        m.m_strNewText = line;
        m.m_bHasNewText = true;
    }
    if (priority != m.m_nPriority) m.m_nNewPriority = priority;
    finish(m);
    if (!m_bVisible) m_msgs.UpdateMsg(m);
}

void COVMessageBar::Set(const char* id, const char* text, int priority, int seconds) {
    COVDateTime end = OVUiNow();
    end.AddTime(0, 0, seconds);
    Set(id, text, priority, nullptr, &end, 0);
}

void COVMessageBar::Remove(const char* id) {
    const int index = Find(id);
    if (index < 0) return;
    // While the bar is visible the message is just marked, so that it does not vanish from under
    // the reader at this point. A hidden bar deletes at once.
    if (m_bVisible) {
        Msg(index)->m_nFlags |= COVMessageBarMsg::RemoveMark;
        return;
    }
    m_msgs.Delete(index);
    CheckTimer();
    UpdateMemDC();
}

void COVMessageBar::Reset() {
    m_msgs.Reset();
    UpdateMemDC();
}

void COVMessageBar::Alert(void* owner, const COVMessageBarMsg& msg) {
    (void)owner;
    ovui::Prompt::instance().messageBox(OVFrameMainWindow(), msg.GetParsedMessage(),
                                        kAlertCaption, ovui::MB_OK | ovui::MB_ICONEXCLAMATION);
}

// --- The ticker ------------------------------------------------------------------------------------

void COVMessageBar::DrawMessage(ovui::Painter& dc, const COVMessageBarMsg& msg, int x, int height) {
    // The caller must have selected the font, as the extents measured here place the runs: x moves
    // on by each width, so the coloured runs join up. Colours other than 1 and 2 are drawn as
    // urgent.
    dc.setBkMode(ovui::OPAQUE);
    dc.setBkColor(ovui::Color{m_back});
    for (int i = 0; i < msg.GetSegmentCount(); ++i) {
        int colour = 0;
        const std::string run = msg.GetParsedMessage(i, colour);
        dc.setTextColor(ovui::Color{colour == 1 ? m_normal : colour == 2 ? m_high : m_urgent});
        const ovui::Size extent = dc.textExtent(run);
        if (!run.empty()) dc.textOut(x, (height - extent.cy) / 2, run);
        x += extent.cx;
    }
}

void COVMessageBar::UpdateMemDC() {
    if (!m_pSurface) {
        UpdateCounter();
        return;
    }
    const ovui::Size size = m_pSurface->size();
    const int w = m_msgs.GetVisibleWidth();
    // The slack lies where new text comes in. With a surface of 600 and a view of 400, text moving
    // left starts at 0 with 200 spare on the right; text moving right starts at 200 with them on
    // the left. Message positions count from the view's left edge.
    m_nOffset = m_msgs.GetDir() ? 0 : std::max(0, size.cx - w);
    ovui::Painter& dc = m_pSurface->painter();
    dc.selectClipRects({{0, 0, size.cx, size.cy}});
    dc.fillRect({0, 0, size.cx, size.cy}, ovui::Color{m_back});
    dc.selectFont(m_font);
    int start = -1, count = 0;
    m_msgs.FindStartCount(-m_nOffset, size.cx - m_nOffset, start, count);
    for (int i = start, k = 0; k < count; ++k, i = m_msgs.Next(i))
        DrawMessage(dc, *m_msgs.Msg(i), m_nOffset + m_msgs.Msg(i)->m_nX, size.cy);
    UpdateCounter();
    if (id()) {
        const Rect ticker = GetTickerRect();
        invalidate(&ticker, false);
    }
}

void COVMessageBar::UpdateCounter() {
    if (!m_bCreated) return;
    const int current = m_msgs.GetCurrent();
    const std::string text =
        current < 0 ? std::string()
                    : OVFormatMessage(kCounterText, {std::to_string(current + 1), std::to_string(MessageCount())}, 2);
    setPaneText(CounterPane, text);
}

// Slides the view along the surface and redraws when the slack is used up or Scroll asks for it.
// With 200 of slack and steps of 2 to the left, the offset runs from 0 to 200; the next would be
// 202, so drawing starts again at 0.
void COVMessageBar::ScrollStep(int step) {
    if (!m_pSurface || MessageCount() == 0) return;
    const int width = m_pSurface->size().cx, w = m_msgs.GetVisibleWidth();
    if (m_msgs.GetDir()) {
        // The slack used up: drawn again from the positions, which do not move in this step.
        if (m_nOffset + step > width - w)
            UpdateMemDC();
        else if (m_nOffset += step, m_msgs.Scroll(step))
            UpdateMemDC();
    } else {
        if (m_nOffset - step < 0)
            UpdateMemDC();
        else if (m_nOffset -= step, m_msgs.Scroll(step))
            UpdateMemDC();
    }
    const Rect ticker = GetTickerRect();
    invalidate(&ticker, false);
    // Painted at once, otherwise several steps in one timer tick would appear as a single jump.
    updateWindow();
}

void COVMessageBar::onTimer(uintptr_t timer) {
    // m_bInTimer keeps a second timer message out while this one is at work, for instance when a
    // modal box runs its own message loop.
    if ((timer != kScrollTimer && timer != kPollTimer) || !m_bCreated || m_bInTimer) return;
    m_bInTimer = 1;
    // 1.
    UpdateBroadcastMsgs();
    if (!m_bVisible || MessageCount() == 0) CheckTimer();
    // 2.
    const Point cursor = screenToClient(ovui::system().cursorPos());
    // Scrolling needs the counter at 0. Under the cursor with 6 pause ticks it runs 6, 5, 4, 3, 2,
    // 1, 0, so the text moves on one tick in seven; with -1 it stands still.
    if (GetTickerRect().contains(cursor)) {
        if (m_nPauseTicks == -1) {
            m_nPauseCounter = -1;
        } else if (--m_nPauseCounter < 0) {
            m_nPauseCounter = m_nPauseTicks;
        }
    } else {
        m_nPauseCounter = 0;
    }
    // 3.
    if (m_nPauseCounter == 0 && m_nDirection != 0 && m_bVisible && MessageCount() > 0) {
        // A held arrow repeats the step: a fast setting of 50 gives 10 steps per tick. A setting
        // below 5 gives 0, which is raised to 1.
        const int repeats = m_nPressed ? std::max(1, m_nFastSteps) : 1;
        for (int i = 0; i < repeats; ++i) ScrollStep(GetStepPixels());
    }
    m_bInTimer = 0;
}

// --- Panes and the mouse -----------------------------------------------------------------------------

void COVMessageBar::DrawArrow(ovui::Painter& dc, const Rect& rect, int arrow) {
    const int h = rect.height();
    const int half = h / 4, depth = h / 4;
    const int shift = m_nPressed == arrow ? 1 : 0;
    const int cx = rect.left + rect.width() / 2 + shift, cy = rect.top + h / 2 + shift;
    const ovui::Color colour = ovui::System::sysColor(ovui::COLOR_BTNTEXT);
    const int tip = arrow == 1 ? cx - depth / 2 : cx + depth / 2, base = arrow == 1 ? cx + depth / 2 : cx - depth / 2;
    const ovui::Pen oldPen = dc.selectPen({colour});
    const ovui::Brush oldBrush = dc.selectBrush(ovui::Brush(colour));
    dc.polygon({{base, cy - half}, {base, cy + half}, {tip, cy}});
    dc.selectBrush(oldBrush);
    dc.selectPen(oldPen);
}

void COVMessageBar::drawItem(ovui::DrawItem& item) {
    switch (item.itemId) {
    case LeftPane: DrawArrow(item.painter, item.rc, 1); break;
    case RightPane: DrawArrow(item.painter, item.rc, 2); break;
    case TickerPane:
        if (m_pSurface) {
            const Rect r = item.rc;
            // Copies the view out of the wider surface; the width is limited so that the slack
            // does not show.
            item.painter.bitBlt(*m_pSurface, {m_nOffset, 0}, {r.left, r.top, r.left + std::min(r.width(), m_msgs.GetVisibleWidth()), r.bottom},
                                ovui::SRCCOPY);
        }
        break;
    default: break;
    }
}

// The answers 1 and 2 double as directions, which is why onLButtonDown can hand them to
// SetDirection.
int COVMessageBar::ArrowAt(Point point) const {
    if (getItemRect(LeftPane).contains(point)) return 1;
    if (getItemRect(RightPane).contains(point)) return 2;
    return 0;
}

void COVMessageBar::SetDirection(int direction) {
    m_nDirection = direction;
    m_msgs.SetDir(direction == 1 ? 1 : 0);
    // After a turn the slack must lie on the other side, so the surface has to be drawn again.
    UpdateMemDC();
}

void COVMessageBar::Press(int arrow) {
    if (m_nPressed == arrow) return;
    m_nPressed = arrow;
    m_bFast = arrow ? 1 : 0;
    for (int pane : {LeftPane, RightPane}) {
        const bool down = (pane == LeftPane && arrow == 1) || (pane == RightPane && arrow == 2);
        setPaneStyle(pane, ovui::SBPS_OWNERDRAW | (down ? ovui::SBPS_NOBORDERS : ovui::SBPS_POPOUT));
    }
}

void COVMessageBar::onLButtonDown(uint32_t, Point point) {
    const int arrow = ArrowAt(point);
    if (!arrow) return;
    Press(arrow);
    SetDirection(arrow);
    m_nCapturedArrow = arrow;
    // Capture brings the release here even outside the bar. The new direction stays after the
    // release; just the fast run ends.
    setCapture();
}

// The second of two quick presses arrives as a double click and must count as a press too.
void COVMessageBar::onLButtonDblClk(uint32_t flags, Point point) { onLButtonDown(flags, point); }

void COVMessageBar::onMouseMove(uint32_t, Point point) {
    if (!m_nCapturedArrow) return;
    Press(ArrowAt(point) == m_nCapturedArrow ? m_nCapturedArrow : 0);
}

void COVMessageBar::onLButtonUp(uint32_t, Point) {
    // Just gives up the capture; onCaptureChanged clears the state, so losing the capture to
    // another window ends the press in the same way.
    if (m_nCapturedArrow && capture() == this) releaseCapture();
}

void COVMessageBar::onCaptureChanged(ovui::Window* newCapture) {
    if (newCapture == this) return;
    m_nCapturedArrow = 0;
    Press(0);
}

ovui::ToolHit COVMessageBar::onToolHitTest(Point point) {
    const ovui::ToolHit hit = StatusBar::onToolHitTest(point);
    return hit.id == kMessagePane ? ovui::ToolHit{} : hit;
}
