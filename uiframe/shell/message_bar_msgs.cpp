// The message bar's messages: parsing the markup into coloured segments, applying pending
// values, and the ticker's geometry (positions, wrapping, insertion, direction).
#include <algorithm>

#include "platform/core/text.h"
#include "uiframe/shell/message_bar.h"
#include "uiframe/shell/ui_clock.h"

namespace {

// The bytes of the UTF-8 character that starts at text[i] (1 for a stray byte).
size_t CharLength(const std::string& text, size_t i) {
    // The lead byte gives the length: 0xE2 begins with the bits 1110, so 3. A sequence cut off by
    // the text's end, or one whose later bytes are not of the form 10xxxxxx, counts as 1, so the
    // parser still moves on.
    const auto c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + n > text.size()) n = 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

}  // namespace

// --- One message ----------------------------------------------------------------------------------

COVMessageBarMsg::COVMessageBarMsg() = default;
COVMessageBarMsg::~COVMessageBarMsg() = default;

// Cuts the text at each tag and drops the tag itself. With priority 1 and "[h]" as the second tag,
// "Hi [h]you" gives the segments "1Hi " and "2you" and the parsed text "Hi you". A tag at the very
// start leaves an empty first segment; one at the very end adds no segment after it.
void COVMessageBarMsg::ParseNewMsg(const char* text) {
    // Copied before any member changes, since the caller's text may point into m_strReceived,
    // which is overwritten next.
    const std::string source = text ? text : m_strNewText;
    m_strReceived = source;
    m_strParsed.clear();
    m_segments.clear();
    int colour = m_nPriority;
    size_t cut = 0, i = 0;
    const auto segment = [&](size_t end) {
        const std::string run = source.substr(cut, end - cut);
        m_strParsed += run;
        // The clamp keeps the colour to a single digit; GetParsedMessage relies on that when it
        // splits off the first byte.
        m_segments.push_back(std::string(1, char('0' + std::clamp(colour, 0, 9))) + run);
    };
    while (i < source.size()) {
        int tag = 0;
        for (int t = 0; t < 3 && !tag; ++t) {
            const std::string& name = COVMessageBar::s_tags[t];
            if (!name.empty() && i + name.size() <= source.size() &&
                ov::EqualsNoCase(std::string_view(source).substr(i, name.size()), name))
                tag = t + 1;
        }
        if (!tag) {
            i += CharLength(source, i);
            continue;
        }
        segment(i);
        colour = tag;
        i += COVMessageBar::s_tags[tag - 1].size();
        cut = i;
    }
    if (cut < source.size()) segment(source.size());
}

const char* COVMessageBarMsg::GetParsedMessage(int i, int& colour) const {
    if (i < 0 || i >= int(m_segments.size())) return nullptr;
    const std::string& s = m_segments[size_t(i)];
    // Each segment begins with its digit, so s[0] exists even for an empty run. The pointer
    // returned goes stale at the next parse.
    colour = s[0] - '0';
    return s.c_str() + 1;
}

// --- The list ---------------------------------------------------------------------------------------

COVMessageBarMsgs::COVMessageBarMsgs() { SetFont(ovui::Font()); }
COVMessageBarMsgs::~COVMessageBarMsgs() = default;

void COVMessageBarMsgs::Clear() {
    m_msgs.clear();
    m_nCurrent = -1;
}

COVMessageBarMsg* COVMessageBarMsgs::Msg(int index) const {
    return index >= 0 && index < GetCount() ? m_msgs[size_t(index)].get() : nullptr;
}

int COVMessageBarMsgs::WidthOf(const std::string& text) const { return text.empty() ? 0 : m_font.textExtent(text).cx; }

void COVMessageBarMsgs::SetFont(const ovui::Font& font) {
    m_font = font;
    m_nGap = WidthOf(std::string(10, ' '));
    // Widths follow the font, but the x positions stay as they were; Reset spaces the messages
    // anew.
    for (auto& m : m_msgs) m->m_nWidth = WidthOf(m->m_strParsed);
    NewVisibleWidth(m_nVisibleWidth);
}

void COVMessageBarMsgs::NewVisibleWidth(int paneWidth) { m_nVisibleWidth = std::max(2 * m_nGap, paneWidth); }

int COVMessageBarMsgs::Next(int index) const { return m_msgs.empty() ? -1 : (index + 1) % GetCount(); }
int COVMessageBarMsgs::Prev(int index) const { return m_msgs.empty() ? -1 : (index - 1 + GetCount()) % GetCount(); }

int COVMessageBarMsgs::Queued(int k) const {
    const int n = GetCount();
    // k = 0 is the current message. The list must not be empty, since n is the divisor. Adding n
    // keeps the index from going negative: scrolling right from current 0 of 4, k = 1 gives (-1 +
    // 4) % 4 = 3.
    return m_nDir ? (m_nCurrent + k) % n : ((m_nCurrent - k) % n + n) % n;
}

// The queue starts just outside the edge it enters by. With W 300, gap 20 and widths 50 and 80,
// left gives x 300 and 370; right puts the second message at -80 and the first at -150.
void COVMessageBarMsgs::Reset() {
    if (m_msgs.empty()) {
        m_nCurrent = -1;
        return;
    }
    if (m_nDir) {
        m_nCurrent = 0;
        int x = m_nVisibleWidth;
        for (auto& m : m_msgs) {
            m->m_nX = x;
            x += m->m_nWidth + m_nGap;
        }
    } else {
        m_nCurrent = GetCount() - 1;
        int end = 0;
        for (auto it = m_msgs.rbegin(); it != m_msgs.rend(); ++it) {
            (*it)->m_nX = end - (*it)->m_nWidth;
            end = (*it)->m_nX - m_nGap;
        }
    }
}

bool COVMessageBarMsgs::Visible(const COVMessageBarMsg& m) const {
    // A right end exactly at 0 still counts as in view, which matches Scroll: it lets a message go
    // only below 0.
    return m.m_nX < m_nVisibleWidth && m.m_nX + m.m_nWidth >= 0;
}

int COVMessageBarMsgs::IsFirstVisible() const {
    const COVMessageBarMsg* m = Msg(m_nCurrent);
    return m && Visible(*m) ? 1 : 0;
}

// Insert and MakeLast call this before they place the message, so the new width goes into its
// position. An expired or not yet started message is only marked here; the deletion is left to
// MakeLast.
int COVMessageBarMsgs::UpdateMsg(COVMessageBarMsg& m) {
    int alert = 0;
    // 1.
    const long long now = OVDateTimeKey(OVUiNow());
    if ((m.m_pEnd && OVDateTimeKey(*m.m_pEnd) < now) || (m.m_pStart && OVDateTimeKey(*m.m_pStart) > now))
        m.m_nFlags |= COVMessageBarMsg::RemoveMark;
    // 2.
    bool priorityChanged = false;
    // 0 means that no priority is pending. This step precedes the text because ParseNewMsg takes
    // the first segment's colour from m_nPriority.
    if (m.m_nNewPriority) {
        if (m.m_nNewPriority == 4 && m.m_nPriority != 4) alert = 1;
        priorityChanged = m.m_nNewPriority != m.m_nPriority;
        m.m_nPriority = m.m_nNewPriority;
        m.m_nNewPriority = 0;
    }
    // 3.
    if (m.m_bHasNewText) {
        m.ParseNewMsg(nullptr);
        m.m_nWidth = WidthOf(m.m_strParsed);
        m.m_strNewText.clear();
        m.m_bHasNewText = false;
        if (m.m_nPriority == 4) alert = 1;
    } else if (priorityChanged) {
        const std::string received = m.m_strReceived;
        // Only the leading colour depends on the priority, so the measured width stays valid.
        m.ParseNewMsg(received.c_str());
    }
    // 4.
    if (alert && m_pfnAlert) m_pfnAlert(m_pAlertOwner, m);
    return alert;
}

void COVMessageBarMsgs::Delete(int index) {
    if (index < 0 || index >= GetCount()) return;
    m_msgs.erase(m_msgs.begin() + index);
    const int n = GetCount();
    if (n == 0) {
        m_nCurrent = -1;
    } else if (index == m_nCurrent) {
        // Scrolling right the predecessor leaves the view next; scrolling left the follower,
        // which now has the index.
        m_nCurrent = m_nDir ? (index < n ? index : 0) : (index - 1 + n) % n;
    } else if (index < m_nCurrent) {
        // The erased entry lay before the current one, which has moved down a place.
        --m_nCurrent;
    }
}

// Expects the current index, as the neighbour read is then the queue's tail. Only the position and
// m_nCurrent change, not the array. Scrolling left with W 300 and gap 20, a tail at 250 of width
// 100 gives max(300, 370) = 370. A lone message is its own neighbour, so it goes straight to the
// edge.
void COVMessageBarMsgs::Switch(int index) {
    COVMessageBarMsg* m = Msg(index);
    if (!m) return;
    const int n = GetCount();
    if (m_nDir) {
        const COVMessageBarMsg& last = *m_msgs[size_t(Prev(index))];
        m->m_nX = n == 1 ? m_nVisibleWidth : std::max(m_nVisibleWidth, last.m_nX + last.m_nWidth + m_nGap);
        m_nCurrent = Next(index);
    } else {
        const COVMessageBarMsg& first = *m_msgs[size_t(Next(index))];
        m->m_nX = n == 1 ? -m->m_nWidth : std::min(0, first.m_nX - m_nGap) - m->m_nWidth;
        m_nCurrent = Prev(index);
    }
}

bool COVMessageBarMsgs::MakeLast(int index) {
    COVMessageBarMsg* m = Msg(index);
    if (!m) return false;
    UpdateMsg(*m);
    if (m->m_nFlags & COVMessageBarMsg::RemoveMark) {
        Delete(index);
        return true;
    }
    Switch(index);
    return false;
}

bool COVMessageBarMsgs::Scroll(int step) {
    if (m_msgs.empty()) return false;
    const int dx = m_nDir ? -step : step;
    for (auto& m : m_msgs) m->m_nX += dx;
    bool changed = false;
    // A large step can push several messages out, so the test repeats with each new current one.
    // The guard ends the loop even when all of them are outside, and m_nCurrent is -1 once the
    // last is deleted.
    for (int guard = GetCount(); guard > 0 && m_nCurrent >= 0; --guard) {
        const COVMessageBarMsg& m = *m_msgs[size_t(m_nCurrent)];
        const bool gone = m_nDir ? m.m_nX + m.m_nWidth < 0 : m.m_nX >= m_nVisibleWidth;
        if (!gone) break;
        changed = true;
        // This may destroy the message m refers to, so each round fetches the current one again.
        MakeLast(m_nCurrent);
    }
    return changed;
}

// The message at index placed behind the queue's last, the array position chosen so that the
// scroll order has it last; the current message stays current.
void COVMessageBarMsgs::Requeue(int index, int lastInQueue) {
    COVMessageBarMsg& m = *m_msgs[size_t(index)];
    const COVMessageBarMsg& neighbour = *m_msgs[size_t(lastInQueue)];
    if (m_nDir)
        m.m_nX = std::max(m_nVisibleWidth, neighbour.m_nX + neighbour.m_nWidth + m_nGap);
    else
        m.m_nX = std::min(0, neighbour.m_nX - m_nGap) - m.m_nWidth;
}

void COVMessageBarMsgs::Insert(std::unique_ptr<COVMessageBarMsg> msg) {
    UpdateMsg(*msg);
    COVMessageBarMsg& m = *msg;
    if (m_msgs.empty()) {
        m.m_nX = m_nDir ? m_nVisibleWidth : -m.m_nWidth;
        m_msgs.push_back(std::move(msg));
        m_nCurrent = 0;
        return;
    }
    const int n = GetCount();
    int found = -1;
    // Starts at 1, so the new message never goes ahead of the current one.
    for (int k = 1; k < n && found < 0; ++k)
        if (!Visible(*m_msgs[size_t(Queued(k))])) found = k;
    if (found >= 0) {
        const int target = Queued(found);
        // The new message takes over the place of the first one out of view. Scrolling left with
        // gap 20, a new width of 60 and waiting messages at 350 and 420, it gets 350 and they move
        // to 430 and 500.
        m.m_nX = m_msgs[size_t(target)]->m_nX;
        const int shift = m.m_nWidth + m_nGap;
        // Must run before the insertion, because Queued works with the present indices and
        // m_nCurrent.
        for (int k = found; k < n; ++k) m_msgs[size_t(Queued(k))]->m_nX += m_nDir ? shift : -shift;
        // Left the array order is the scroll order; right it runs the other way.
        const int at = m_nDir ? target : target + 1;
        m_msgs.insert(m_msgs.begin() + at, std::move(msg));
        if (at <= m_nCurrent) ++m_nCurrent;
        return;
    }
    // Everything is in view: the new message queues behind the last one.
    const int last = m_nDir ? Prev(m_nCurrent) : Next(m_nCurrent);
    // The scroll order is a ring, so the array place just before the current message (left) or
    // just after it (right) is the queue's end.
    const int at = m_nDir ? m_nCurrent : m_nCurrent + 1;
    m_msgs.insert(m_msgs.begin() + at, std::move(msg));
    // The tail's index was taken before the insertion: scrolling left with current 0 of 3, at is 0
    // and the tail moves from 2 to 3.
    const int neighbour = last >= at ? last + 1 : last;
    if (at <= m_nCurrent) ++m_nCurrent;
    Requeue(at, neighbour);
}

void COVMessageBarMsgs::SetDir(int dir) {
    dir = dir ? 1 : 0;
    if (dir == m_nDir) return;
    m_nDir = dir;
    if (m_msgs.empty()) return;
    // The old queue's tail leads in the new direction.
    m_nCurrent = dir ? Next(m_nCurrent) : Prev(m_nCurrent);
    // Messages waiting on the old entry side move to the other one until one in view leads. With W
    // 300, gap 20 and x 100, 250 and 400, turning right sends the third, 50 wide, to -50 and makes
    // the second current.
    for (int guard = GetCount(); guard > 0; --guard) {
        if (Visible(*m_msgs[size_t(m_nCurrent)])) break;
        Switch(m_nCurrent);
    }
}

void COVMessageBarMsgs::FindStartCount(int from, int to, int& start, int& count) const {
    std::vector<int> order(m_msgs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    // Sorted by x because the array is a ring whose leading message can have any index; start is
    // still an array index, or -1 when none fits.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return m_msgs[size_t(a)]->m_nX < m_msgs[size_t(b)]->m_nX; });
    start = -1;
    count = 0;
    for (int i : order) {
        const COVMessageBarMsg& m = *m_msgs[size_t(i)];
        if (m.m_nX >= to || m.m_nX + m.m_nWidth <= from) continue;
        if (start < 0) start = i;
        ++count;
    }
}
