// COVMessageBar, the broadcast-message bar at the bottom of the main window: a status bar whose
// wide middle pane scrolls a ticker of short messages, an arrow pane on each side to choose the
// direction (held: fast) and a counter pane. The messages come from the outside service
// "COVMessageBarService" ("Init", "Query", "Stop"; every answer field is "*<length>*<text>"),
// asked again at the update interval; the bar adds its own error message when the service fails.
// Texts are plain text: only the three markup tags (local strings 22214, 22212, 22219) colour
// parts of them. The ticker is drawn into an off-screen surface and copied into the pane.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/date_value.h"
#include "platform/ui/font.h"
#include "platform/ui/status_bar.h"
#include "uiframe/controls/display_scheme.h"

class COVFrameMgr;
class COVObjectBase;
class COVService;

namespace ovui {
class Surface;
}

class COVMessageBarMsg : public ov::Object {
public:
    enum Flags : int { FromService = 1, RemoveMark = 2, Confirmed = 4 };

    COVMessageBarMsg();
    ~COVMessageBarMsg() override;

    // Splits text (null: the pending text) at the markup tags into segments, each a colour digit
    // and its run; the colour starts as the priority and becomes the number of each tag met.
    void ParseNewMsg(const char* text);
    const std::string& GetParsedMessage() const { return m_strParsed; }
    // Segment i's text with its colour index; null out of range.
    const char* GetParsedMessage(int i, int& colour) const;
    int GetSegmentCount() const { return int(m_segments.size()); }
    const std::string& GetOriginalMsg() const { return m_strReceived; }
    const std::string& GetNewMsg() const { return m_strNewText; }

    std::string m_strId;
    int m_nPriority = 1;
    int m_nX = 0;
    int m_nWidth = 0;
    int m_nFlags = 0;
    std::string m_strNewText;
    bool m_bHasNewText = false;
    int m_nNewPriority = 0;
    std::unique_ptr<COVDateTime> m_pEnd, m_pStart;
    std::string m_strReceived, m_strParsed;
    std::vector<std::string> m_segments;
};

class COVMessageBarMsgs : public ov::Object {
public:
    COVMessageBarMsgs();
    ~COVMessageBarMsgs() override;

    void Clear();
    COVMessageBarMsg* Msg(int index) const;
    int GetCount() const { return int(m_msgs.size()); }
    int GetCurrent() const { return m_nCurrent; }
    int GetDir() const { return m_nDir; }
    int GetVisibleWidth() const { return m_nVisibleWidth; }
    int GetGap() const { return m_nGap; }
    // The font messages are measured in; the gap is ten of its blanks.
    void SetFont(const ovui::Font& font);
    const ovui::Font& GetFont() const { return m_font; }
    // W = max(2 x gap, the message pane's width).
    void NewVisibleWidth(int paneWidth);

    // The positions started again for the direction (current 0 or the last).
    void Reset();
    bool Visible(const COVMessageBarMsg& msg) const;
    int IsFirstVisible() const;
    // Every position moved by step in the direction; true when a message wrapped or was removed.
    bool Scroll(int step);
    // Applies a message's pending values; 1 when it asks for an alert.
    int UpdateMsg(COVMessageBarMsg& msg);
    // The current message applied, then deleted when marked, else re-queued behind the others.
    bool MakeLast(int index);
    // The current message re-queued behind the last in scroll order; the next becomes current.
    void Switch(int index);
    // A new message, after those in view now; the current one stays current.
    void Insert(std::unique_ptr<COVMessageBarMsg> msg);
    // 1 left, 0 right.
    void SetDir(int dir);
    // The first message (increasing x) reaching into [from, to), and how many do.
    void FindStartCount(int from, int to, int& start, int& count) const;
    int Next(int index) const;
    int Prev(int index) const;
    // Deletes one message, keeping the current index within the list.
    void Delete(int index);

    // Alerts are shown through this hook (the bar's box); none in the list's own tests.
    void (*m_pfnAlert)(void* owner, const COVMessageBarMsg& msg) = nullptr;
    void* m_pAlertOwner = nullptr;

private:
    int WidthOf(const std::string& text) const;
    // In scroll order from the current message: index k of the queue.
    int Queued(int k) const;
    void Requeue(int index, int lastInQueue);

    std::vector<std::unique_ptr<COVMessageBarMsg>> m_msgs;
    int m_nCurrent = -1;
    int m_nDir = 1;
    int m_nVisibleWidth = 0;
    int m_nGap = 0;
    ovui::Font m_font;
};

class COVMessageBar : public ovui::StatusBar {
public:
    static constexpr uint32_t kLeftArrow = 11366, kMessagePane = 11367, kRightArrow = 11368, kCounter = 11365;
    static constexpr uintptr_t kScrollTimer = 61440, kPollTimer = 4352;
    static constexpr uint16_t kCounterText = 22209, kOwnError = 22210, kQueryError = 65535;
    static constexpr uint16_t kTag1 = 22214, kTag2 = 22212, kTag3 = 22219;
    static constexpr int kErrorSeconds = 30;
    static constexpr const char* kServiceName = "COVMessageBarService";

    // The outside service's answers.
    struct Record {
        std::string id, text, priority, start, end;
    };
    enum class Answer { Records, End, Error };
    // One field "*<length>*<text>" at pos: 1 and the text; 0 (empty) when it is malformed. A
    // length past the answer's end takes the rest and leaves pos at the end.
    static int ReadField(const std::string& answer, size_t& pos, std::string& field);
    // A "Query" answer: "Error", "End" or records "Msg" + five fields, read up to the first
    // position that does not begin with "Msg" or the first malformed record.
    static Answer ReadQuery(const std::string& answer, std::vector<Record>& records);

    COVMessageBar(COVFrameMgr* frameMgr, int unused = 0);
    ~COVMessageBar() override;

    bool Create(ovui::Window* parent, uint32_t id, uint32_t style = ovui::WS_CHILD | ovui::WS_VISIBLE);
    void InitBroadcast();
    void StopBroadcast();
    // Broadcasting stopped for the frame manager's end, which comes before the bar's window's:
    // from here on the bar no longer reaches it or its model.
    void DetachFrameMgr();
    void SetToUserPreference();
    void Show(int show);
    int IsVisible() const { return m_bVisible; }
    int ToggleState();
    void SetFont(int sizeIndex, int unused = 0);
    void SetColor(COLORREF back, COLORREF normal, COLORREF high, COLORREF urgent);
    void SetSpeed(int speed, int fast, int pause);
    void Set(const char* id, const char* text, int priority, COVDateTime* start, COVDateTime* end, int fromService);
    void Set(const char* id, const char* text, int priority, int seconds);
    void Remove(const char* id);
    int Find(const char* id) const;
    COVMessageBarMsg* Msg(int index) const { return m_msgs.Msg(index); }
    int MessageCount() const { return m_msgs.GetCount(); }
    void Reset();
    void Resize(ovui::Window* window);
    int LeftScroll() const { return m_nDirection == 1; }
    void LogError(COVObjectBase* object, uint16_t status);

    // State the tests and the preferences page read.
    COVMessageBarMsgs& Messages() { return m_msgs; }
    int GetDirection() const { return m_nDirection; }
    uint32_t GetStepInterval() const { return m_nStepInterval; }
    int GetStepPixels() const;
    int GetFastSteps() const { return m_nFastSteps; }
    int GetPauseTicks() const { return m_nPauseTicks; }
    uintptr_t GetTimer() const { return m_nTimer; }
    int GetPressedArrow() const { return m_nPressed; }
    int GetUpdateInterval() const { return m_nUpdateInterval; }
    int GetOffset() const { return m_nOffset; }
    const ovui::Surface* GetSurface() const { return m_pSurface.get(); }
    // The message pane's inside, where the ticker shows.
    ovui::Rect GetTickerRect() const;
    // One scroll step of step pixels (the timer's work), then the pane repainted.
    void ScrollStep(int step);

    ovui::Size calcFixedLayout(bool stretch, bool horizontal) override;
    void drawItem(ovui::DrawItem& item) override;

    // The tags and the priority words, process-wide.
    static std::string s_tags[3];
    static std::string s_priorityWords[4];

protected:
    bool onCreate() override;
    void onDestroy() override;
    void onSize(int cx, int cy) override;
    void onTimer(uintptr_t id) override;
    void onLButtonDown(uint32_t flags, ovui::Point point) override;
    void onLButtonDblClk(uint32_t flags, ovui::Point point) override;
    void onLButtonUp(uint32_t flags, ovui::Point point) override;
    void onMouseMove(uint32_t flags, ovui::Point point) override;
    void onCaptureChanged(ovui::Window* newCapture) override;
    ovui::ToolHit onToolHitTest(ovui::Point point) override;

private:
    void CheckTimer();
    void UpdateBroadcastMsgs();
    void UpdateMemDC();
    void RebuildSurface();
    void UpdateCounter();
    void UpdatePosition();
    void SetDirection(int direction);
    int ArrowAt(ovui::Point point) const;
    void Press(int arrow);
    void DrawArrow(ovui::Painter& painter, const ovui::Rect& rect, int arrow);
    void DrawMessage(ovui::Painter& painter, const COVMessageBarMsg& msg, int x, int height);
    static void Alert(void* owner, const COVMessageBarMsg& msg);

    COVFrameMgr* m_pFrameMgr;
    int m_nCharWidth = 0;
    std::unique_ptr<ovui::Surface> m_pSurface;
    int m_nOffset = 0;
    int m_nDirection = 1;
    int m_bFast = 0;
    int m_nPressed = 0;
    int m_nCapturedArrow = 0;
    int m_nPauseCounter = 0;
    int m_nFastSteps = 10;
    int m_nPauseTicks = 3;
    uint32_t m_nStepInterval = 30;
    uintptr_t m_nTimer = 0;
    int m_bInTimer = 0;
    int m_bCreated = 0;
    int m_nLastWidth = -1;
    int m_bVisible = 1;
    int m_bPollWhileHidden = 0;
    COLORREF m_back = 0, m_normal = 0x00FF00, m_high = 0x0000FF, m_urgent = 0x0000FF;
    COVMessageBarMsgs m_msgs;
    COVService* m_pService = nullptr;
    int m_nUpdateInterval = 60;
    uint32_t m_nLastUpdate = 0;
    bool m_bUpdated = false;
    ovui::Font m_font;
    int m_nCounterWidth = 0;
};
