/*
 * Shows a docking session as a window with its list of actions, two progress bars, and buttons
 * whose captions and effects follow the session's state. Refresh does the main work, at opening
 * and on each WM_USER + 2 message: it reads the current action, matches the list to the session,
 * adds up the estimates and, unless the window is silent, puts questions and errors to the user.
 * Between refreshes a timer updates only the progress and the estimates. The button handlers rely
 * on the counts, the mode and the cookie that the last Refresh left in the members.
 */
#include "client/dock_session_dlg.h"

#include <cstdio>
#include <cstring>

#include "client/client_messages.h"
#include "datamgr/repository/ov_object.h"
#include "outside/dockui/dockui.h"
#include "platform/core/resource.h"
#include "platform/ui/button.h"
#include "platform/ui/colors.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/font.h"
#include "platform/ui/message.h"
#include "platform/ui/message_box.h"
#include "platform/ui/painter.h"
#include "platform/ui/progress_ctrl.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "uiframe/dialogs/error_dlg.h"

namespace {

constexpr uint16_t kStrCancel = 21227, kStrConfirmNext = 21228, kQuestionInput = 21229, kQuestionOther = 21230,
                   kQuestionConnection = 21231, kMsgStopped = 21236, kMsgNotClosing = 21243, kStrHide = 21248,
                   kQuestionActAll = 21249, kStrClose = 21250, kCaptionConnection = 21251, kQuestionCloseClient = 21254,
                   kStrConfirm = 21257, kStrAllConfirmed = 21258;

std::string Local(uint16_t id) {
    std::string text;
    ov::LoadString(id, text);
    return text;
}

// The image of an action: groups by their state, the others by enabled and optional.
int ActionImage(DCKAction& action) {
    if (action.IsGroup()) return action.IsGroupDone() ? 2 : 3;
    // Optional actions get image 0 when enabled and 1 when not, the others 4 and 5. These are
    // positions in the image list that onInitDialog fills from kIcons, so the order there must
    // agree.
    const bool optional = action.IsOptional(1, 1) != 0;
    if (action.IsEnabled()) return optional ? 0 : 4;
    return optional ? 1 : 5;
}

// What lParam points to in the insert and set messages. It lives on the sender's stack, so these
// messages must be sent and never posted.
struct ListItemMessage {
    std::string text;
    int image;
    uintptr_t data;
};

// Where the controls go in the client area (the template has the texts and buttons).
constexpr ovui::Rect kListRect{10, 10, 330, 190}, kActionProgressRect{10, 222, 330, 236},
    kOverallProgressRect{10, 262, 330, 276};

}  // namespace

bool OVShiftHeld() { return ovui::system().keyState(ovui::VK_SHIFT) < 0; }

// ---- the action list

bool COVDockListCtrl::create(const ovui::Rect& rect, ovui::Window* parent, uint32_t controlId) {
    ovui::CreateParams p;
    p.style = ovui::WS_CHILD | ovui::WS_VISIBLE | ovui::WS_TABSTOP;
    p.rect = rect;
    p.parent = parent;
    p.controlId = controlId;
    p.background = ovui::System::sysColor(ovui::COLOR_BTNFACE);
    return ovui::Window::create(p);
}

int COVDockListCtrl::InsertItem(int index, const std::string& text, int image, uintptr_t data) {
    ListItemMessage item{text, image, data};
    // The result is the position the row really got, which differs from the index asked for when
    // that was out of range.
    return int(sendMessage(LVM_INSERTITEM, uintptr_t(index), reinterpret_cast<intptr_t>(&item)));
}

void COVDockListCtrl::DeleteItem(int index) { sendMessage(LVM_DELETEITEM, uintptr_t(index)); }

void COVDockListCtrl::SetItem(int index, const std::string& text, int image) {
    // The data of 0 is ignored by the handler: a changed row keeps the action it was inserted
    // with.
    ListItemMessage item{text, image, 0};
    sendMessage(LVM_SETITEM, uintptr_t(index), reinterpret_cast<intptr_t>(&item));
}

void COVDockListCtrl::SetSelected(int index) { sendMessage(LVM_SETITEMSTATE, uintptr_t(index)); }

void COVDockListCtrl::EnsureVisible(int index) { sendMessage(LVM_ENSUREVISIBLE, uintptr_t(index)); }

intptr_t COVDockListCtrl::onMessage(const ovui::Message& msg) {
    const int index = int(msg.wParam);
    // Only the insert and set cases may read through this pointer; in other messages lParam holds
    // something else.
    const auto* item = reinterpret_cast<const ListItemMessage*>(msg.lParam);
    switch (msg.message) {
    case LVM_INSERTITEM: {
        // An index outside the list appends: with three rows, both -1 and 7 become 3.
        const int at = index < 0 || index > GetItemCount() ? GetItemCount() : index;
        m_items.insert(m_items.begin() + at, Item{item->text, item->image, item->data});
        // The selection stays with its action rather than its position: a row inserted at or above
        // it moves it one down. Without a selection, -1 is below any position and stays.
        if (m_nSelected >= at) ++m_nSelected;
        invalidate();
        return at;
    }
    case LVM_DELETEITEM:
        if (index < 0 || index >= GetItemCount()) return 0;
        m_items.erase(m_items.begin() + index);
        // Deleting the selected row clears the selection; deleting one above it moves the
        // selection up with its action.
        if (m_nSelected == index) m_nSelected = -1;
        else if (m_nSelected > index) --m_nSelected;
        invalidate();
        return 1;
    case LVM_SETITEM:
        if (index < 0 || index >= GetItemCount()) return 0;
        m_items[size_t(index)].text = item->text;
        m_items[size_t(index)].image = item->image;
        invalidate();
        return 1;
    case LVM_SETITEMSTATE:
        // An index past the end clears the selection, and -1 comes through wParam unchanged to do
        // the same.
        m_nSelected = index < GetItemCount() ? index : -1;
        invalidate();
        return 1;
    case LVM_ENSUREVISIBLE: {
        // The number of whole rows that fit, at least one: with zero, the scroll below would put
        // the wanted row above the top. With 10 rows and m_nTop 0, asking for row 12 sets m_nTop
        // to 3, so row 12 becomes the last whole row shown.
        const int rows = std::max(1, clientRect().height() / kRowHeight);
        if (index < m_nTop) m_nTop = std::max(0, index);
        else if (index >= m_nTop + rows) m_nTop = index - rows + 1;
        invalidate();
        return 1;
    }
    default:
        return ovui::Window::onMessage(msg);
    }
}

ovui::Rect COVDockListCtrl::IconRect(int index) const {
    // Must match where onPaint draws the image, one pixel below the row's top, or clicks would
    // miss the visible icon.
    const int top = (index - m_nTop) * kRowHeight + 1;
    return {kIconLeft, top, kIconLeft + 16, top + 16};
}

int COVDockListCtrl::HitTest(ovui::Point point, bool* onIcon) const {
    // Integer division rounds towards zero, so without this test a point just above the window
    // would hit the top row. The icon flag is written only on a hit; callers set it to false
    // first.
    if (point.y < 0) return -1;
    const int index = m_nTop + point.y / kRowHeight;
    if (index >= GetItemCount()) return -1;
    if (onIcon) *onIcon = IconRect(index).contains(point);
    return index;
}

void COVDockListCtrl::onPaint(ovui::Painter& painter) {
    const ovui::Rect client = clientRect();
    painter.fillRect(client, ovui::System::sysColor(ovui::COLOR_BTNFACE));
    painter.setBkMode(ovui::TRANSPARENT);
    for (int i = m_nTop; i < GetItemCount(); ++i) {
        const int top = (i - m_nTop) * kRowHeight;
        if (top > client.bottom) break;
        const ovui::Rect row{0, top, client.right, top + kRowHeight};
        const bool selected = i == m_nSelected;
        // The highlight begins just left of the text, so the icon keeps the plain background
        // whether or not its row is selected.
        if (selected) painter.fillRect({kTextLeft - 2, top, client.right, top + kRowHeight},
                                       ovui::System::sysColor(ovui::COLOR_HIGHLIGHT));
        if (m_pImages) m_pImages->draw(m_items[size_t(i)].image, painter, kIconLeft, top + 1);
        painter.setTextColor(ovui::System::sysColor(selected ? ovui::COLOR_HIGHLIGHTTEXT : ovui::COLOR_WINDOWTEXT));
        painter.drawText(m_items[size_t(i)].text, ovui::Rect{kTextLeft, row.top, row.right, row.bottom},
                         ovui::DT_LEFT | ovui::DT_VCENTER | ovui::DT_SINGLELINE);
    }
}

// A press takes the focus only: the list is never selected by mouse.
void COVDockListCtrl::onLButtonDown(uint32_t, ovui::Point) { setFocus(); }

void COVDockListCtrl::onLButtonUp(uint32_t flags, ovui::Point point) {
    bool onIcon = false;
    const int index = HitTest(point, &onIcon);
    if (index >= 0 && onIcon) {
        auto* action = reinterpret_cast<DCKAction*>(m_items[size_t(index)].data);
        // Only optional actions can be switched by a click on their icon. The row's image is not
        // changed here; UpdateList takes it from the action at the next refresh.
        if (action && action->IsOptional(1, 1)) {
            action->SetEnabled(action->IsEnabled() ? 0 : 1);
            return;
        }
    }
    ovui::Window::onLButtonUp(flags, point);
}

void COVDockListCtrl::onLButtonDblClk(uint32_t, ovui::Point point) {
    bool onIcon = false;
    const int index = HitTest(point, &onIcon);
    if (index >= 0 && !onIcon)
        OVShowText("Enter additional information for action " + m_items[size_t(index)].text.substr(0, 100),
                   ovui::MB_OK | ovui::MB_ICONINFORMATION | ovui::MB_TASKMODAL, this);
    setFocus();
}

// ---- the session window

COVDockSessionDlg::COVDockSessionDlg(DCKDockUI* session, ovui::Window* parent, int silent, int autoConfirm)
    : ovui::Dialog(kTemplate, parent), m_pSession(session), m_bSilent(silent), m_bAutoConfirm(autoConfirm) {}

COVDockSessionDlg::~COVDockSessionDlg() {
    // Destroyed here rather than left to the base class, because during a base destructor virtual
    // calls no longer reach this class's onDestroy, which stops the timer.
    if (id()) destroy();
}

bool COVDockSessionDlg::onInitDialog() {
    const bool result = ovui::Dialog::onInitDialog();
    m_images = std::make_unique<ovui::ImageList>(16, 16, ovui::Color::rgb(255, 0, 255), 8, 2);
    for (uint16_t icon : kIcons) m_images->add(ovui::Resources::loadIcon(icon));
    m_list = std::make_unique<COVDockListCtrl>();
    m_list->create(kListRect, this, kListId);
    // The list gets a plain pointer and does not own the images, so m_images must exist as long as
    // the list can paint.
    m_list->SetImageList(m_images.get());
    m_pList = m_list.get();
    m_actionProgress = std::make_unique<ovui::ProgressCtrl>();
    m_actionProgress->create(ovui::WS_VISIBLE, kActionProgressRect, this, kActionProgressId);
    m_overallProgress = std::make_unique<ovui::ProgressCtrl>();
    m_overallProgress->create(ovui::WS_VISIBLE, kOverallProgressRect, this, kOverallProgressId);
    // The list and both progress bars must exist by now: Refresh uses them without testing, and so
    // do the timer's ticks, which therefore start last.
    Refresh();
    m_nTimer = setTimer(kTimerId, kTimerPeriod);
    return result;
}

void COVDockSessionDlg::onDestroy() {
    // The value uintptr_t(-1) marks a timer that has already been stopped, so a second call does
    // not stop it again.
    if (m_nTimer != uintptr_t(-1)) killTimer(kTimerId);
    m_nTimer = uintptr_t(-1);
    ovui::Dialog::onDestroy();
}

intptr_t COVDockSessionDlg::onMessage(const ovui::Message& msg) {
    // The message is only a signal. Its parameters are ignored and Refresh reads everything from
    // the session, so a late or repeated one simply shows the present state.
    if (msg.message == ovui::WM_USER + 2) return OnDockState();
    return ovui::Dialog::onMessage(msg);
}

intptr_t COVDockSessionDlg::OnDockState() {
    if (id()) Refresh();
    return 0;
}

void COVDockSessionDlg::EnableIf(uint32_t id, bool on) {
    // Compared first because the timer and Refresh call this again and again, mostly with nothing
    // changed, and each needless change could make the control repaint.
    if (ovui::Window* w = getDlgItem(id); w && w->isEnabled() != on) w->enable(on);
}

void COVDockSessionDlg::SetTextIf(uint32_t id, const std::string& text) {
    if (ovui::Window* w = getDlgItem(id); w && w->text() != text) w->setText(text);
}

void COVDockSessionDlg::FocusList() {
    if (m_pList) m_pList->setFocus();
}

// Hidden: the window is owned by the main window, so it is hidden rather than minimised.
void COVDockSessionDlg::HideSession() { show(ovui::SW_HIDE); }

std::string COVDockSessionDlg::RemainingLabel() const {
    ovui::Window* w = getDlgItem(kRemainingLabelId);
    return w ? w->text() : std::string();
}

std::string COVDockSessionDlg::RemainingText() const {
    ovui::Window* w = getDlgItem(kRemainingId);
    return w ? w->text() : std::string();
}

void COVDockSessionDlg::UpdateActionProgress(DCKAction* current) {
    long total = 0, remaining = 0;
    if (current && current->GetProgress(&total, &remaining, 1) == 0) {
        // The upper bound is at least 1, so a total of zero still gives the bar a range to stand
        // at 0 in.
        m_actionProgress->setRange(0, int(uint16_t(total)) > 0 ? int(uint16_t(total)) : 1);
        // The bar shows work done: a total of 100 with 30 remaining puts it at 70.
        m_actionProgress->setPos(int(total - remaining));
    } else {
        // Having no current action is no error and just empties the bar; a failed query is
        // reported as well.
        if (current) m_pSession->ReportError();
        m_actionProgress->setPos(0);
    }
}

void COVDockSessionDlg::UpdateList() {
    // The counts are rebuilt from the session on each pass, which replaces what OnConfirm has
    // added to them in between.
    m_nPauses = m_nConfirmed = 0;
    int i = 0;
    for (DCKAction* a = m_pSession->FirstAction(0); a; a = m_pSession->NextAction(0, a)) {
        // Counted before the hidden test below, so an enabled pause that has no row in the list
        // still needs its confirmation.
        if (a->GetKind() == DCKAction::kConfirmPause && a->IsEnabled()) {
            ++m_nPauses;
            if (a->IsConfirmed()) ++m_nConfirmed;
        }
        if (a->IsHidden()) continue;
        char name[100];
        // A non-zero result means failure. The action keeps its row with an empty name, so the
        // positions of those after it stay right.
        if (a->GetName(name, sizeof name)) {
            m_pSession->ReportError();
            name[0] = '\0';
        }
        const int image = ActionImage(*a);
        const auto data = reinterpret_cast<uintptr_t>(a);
        if (i < m_pList->GetItemCount()) {
            // Rows are matched by action pointer, not by name. Rows before i are already in the
            // session's order, so the search starts at i, and whatever is left after the last
            // action is cut off at the end.
            if (m_pList->GetItem(i).data != data) {
                int found = -1;
                for (int m = i; m < m_pList->GetItemCount(); ++m)
                    if (m_pList->GetItem(m).data == data) {
                        found = m;
                        break;
                    }
                // An action not yet listed goes in front of the present row, which is then
                // compared with the next action.
                if (found < 0) {
                    m_pList->InsertItem(i, name, image, data);
                    ++i;
                    continue;
                }
                // The rows between belong to actions that are gone or come later, and are removed
                // from the bottom up so that the indexes stay valid. With rows A, B, C and a
                // session of A, C, B, row B is deleted to bring C to position 1, and B is then
                // added again at position 2.
                for (int m = found - 1; m >= i; --m) m_pList->DeleteItem(m);
            }
            const auto& item = m_pList->GetItem(i);
            // Written only on a difference, since SetItem invalidates the whole list.
            if (item.text != name || item.image != image) m_pList->SetItem(i, name, image);
        } else {
            m_pList->InsertItem(i, name, image, data);
        }
        ++i;
    }
    while (m_pList->GetItemCount() > i) m_pList->DeleteItem(m_pList->GetItemCount() - 1);
}

void COVDockSessionDlg::UpdateEstimates() {
    m_bEstimatesKnown = 1;
    m_nTotal = m_nRemaining = 0;
    // The sum starts at the connection action and ends with the kEndOfTimed one, whose own times
    // are still included because the break comes after adding.
    for (DCKAction* a = m_pSession->FirstAction(DCKAction::kConnection); a; a = m_pSession->NextAction(0, a)) {
        long total = 0, remaining = 0;
        if (a->GetTimeEstimate(&total, &remaining)) {
            m_pSession->ReportError();
            // One failed estimate makes the overall figure unknown and greys its controls, though
            // the loop goes on adding the others.
            m_bEstimatesKnown = 0;
        } else {
            // A value of -1 means the action has no figure; added as unsigned, it would lower the
            // sum by one.
            if (total != -1) m_nTotal += unsigned(total);
            if (remaining != -1) m_nRemaining += unsigned(remaining);
        }
        if (a->GetKind() == DCKAction::kEndOfTimed) break;
    }
    EnableIf(kOverallLabelId, m_pSession->IsRunning() != 0);
    for (uint32_t id : {kOverallProgressId, kRemainingLabelId, kRemainingId}) EnableIf(id, m_bEstimatesKnown != 0);
    m_overallProgress->setRange(0, uint16_t(m_nTotal) > 0 ? int(uint16_t(m_nTotal)) : 1);
    m_overallProgress->setPos(int(m_nTotal - m_nRemaining));
    char text[32];
    // For example, 3725 seconds gives 01:02:05: one hour, then 62 minutes modulo 60, then 5
    // seconds.
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", m_nRemaining / 3600, m_nRemaining / 60 % 60, m_nRemaining % 60);
    SetTextIf(kRemainingId, text);
}

void COVDockSessionDlg::Refresh() {
    // 1. A refresh asked for during one (a box inside it) runs once afterwards.
    if (m_bUpdating) {
        m_bUpdateAgain = 1;
        return;
    }
    m_bUpdating = 1;
    do {
        m_bUpdateAgain = 0;
        // 2.
        DCKAction* current = m_pSession->GetCurrentAction();
        if (current) {
            char text[500];
            int canAct = 0;
            // The cookie received here is handed back by OnAct, which ties the user's press to the
            // status last read.
            if (current->GetStatusText(text, sizeof text, &m_nActCookie, &canAct)) {
                m_pSession->ReportError();
                text[0] = '\0';
            }
            SetTextIf(kActionTextId, text);
            EnableIf(kActId, canAct != 0);
        } else {
            SetTextIf(kActionTextId, "");
        }
        UpdateActionProgress(current);
        // 3.
        UpdateList();
        // 4.
        if (current != m_pLastCurrent) {
            // The highlight moves only when the current action changes, so the list does not
            // scroll at each refresh. If the new action has no row, the previous highlight stays;
            // if there is no current action, the selection is cleared and the list returns to its
            // top.
            int index = -1;
            for (int i = 0; current && i < m_pList->GetItemCount(); ++i)
                if (m_pList->GetItem(i).data == reinterpret_cast<uintptr_t>(current)) index = i;
            if (index >= 0) {
                m_pHighlighted = current;
                m_pList->EnsureVisible(index);
                m_pList->SetSelected(index);
            } else if (!current) {
                m_pList->SetSelected(-1);
                m_pList->EnsureVisible(0);
                m_pHighlighted = nullptr;
            }
            m_pLastCurrent = current;
        }
        // 5, 6.
        UpdateEstimates();
        // 7.
        std::string confirm, cancel;
        // Also true when there are no pauses at all. With three pauses the captions are
        // kStrConfirm and kStrCancel at first, kStrConfirmNext and kStrHide after one or two
        // confirmations, and kStrAllConfirmed and kStrHide after the third.
        if (m_nConfirmed == m_nPauses) {
            confirm = Local(kStrAllConfirmed);
            cancel = Local(kStrHide);
        } else {
            confirm = Local(m_nConfirmed ? kStrConfirmNext : kStrConfirm);
            cancel = Local(m_nConfirmed ? kStrHide : kStrCancel);
        }
        // 8.
        const char state = m_pSession->GetState();
        if (state == 'F') {
            // The mode tells OnConfirm what to do once no enabled pause is waiting: 1 stops the
            // session, 2 hides the window, 0 does nothing.
            m_nButtonMode = 2;
            confirm = Local(kStrClose);
            cancel = Local(kStrCancel);
        } else if (state == 'R' || state == 'C') {
            m_nButtonMode = 1;
        } else if (!m_bSilent) {
            // A silent window opens no box from here: waiting input, errors and a stop are left
            // without a prompt.
            if (state == 'I') HandleInput(current);
            else if (state == 'E') HandleError(current);
            else if (state == 'X' && m_cLastState != 'X') {
                // Told once: every later refresh of the stopped session would tell it again.
                m_cLastState = state;
                OVShowMessage(kMsgStopped, {}, ovui::MB_OK | ovui::MB_ICONINFORMATION, this);
                FocusList();
            }
        }
        m_cLastState = state;
        // 9.
        SetTextIf(kConfirmId, confirm);
        SetTextIf(kCancelId, cancel);
        ++m_nRefreshes;
    } while (m_bUpdateAgain);
    // Cleared only when a whole pass has ended without a new request. A notice that arrived while
    // a box was open has therefore already led to another pass with fresh captions.
    m_bUpdating = 0;
}

void COVDockSessionDlg::HandleInput(DCKAction* current) {
    const bool wasVisible = isVisible();
    // A hidden window is brought up for the question and hidden again at the end, so the user's
    // choice to hide it outlasts the prompt.
    if (!wasVisible) show(ovui::SW_SHOW);
    const int kind = current ? current->GetKind() : 0;
    if (kind == DCKAction::kConfirmPause) {
        // A pause needs no box, since the confirm button is its answer.
        m_nButtonMode = 0;
    } else if (kind == DCKAction::kConnection) {
        // Starts empty because the result of GetMessage is not tested: if nothing is written, the
        // box is blank rather than showing stray memory.
        char text[500] = "";
        current->GetMessage(text, sizeof text);
        OVShowText(text, ovui::MB_OK | ovui::MB_ICONINFORMATION, this);
        current->Acknowledge(1);
    } else if (kind == DCKAction::kQuestion) {
        // The question's state selects both the text and the answering call, and the two must
        // agree. Yes is passed on as 1 and No as 0, while Cancel answers nothing and stops the
        // session.
        const bool input = current->GetQuestionState() == 'I';
        const int answer =
            OVShowMessage(input ? kQuestionInput : kQuestionOther, {}, ovui::MB_YESNOCANCEL | ovui::MB_ICONQUESTION, this);
        if (answer == ovui::IDCANCEL) m_pSession->Stop(1);
        else if (input) current->AnswerInput(answer == ovui::IDYES ? 1 : 0, 1);
        else current->AnswerOther(answer == ovui::IDYES ? 1 : 0, 1);
    } else {
        show(ovui::SW_SHOW);
        OVShowText("Docking needs input!!!", ovui::MB_OK | ovui::MB_ICONINFORMATION, this);
    }
    if (!wasVisible) HideSession();
    FocusList();
}

void COVDockSessionDlg::HandleError(DCKAction* current) {
    if (!isVisible()) show(ovui::SW_SHOW);
    const int code = m_pSession->GetLastErrorCode();
    if (code == DCKDockUI::kErrCloseClient) {
        // With automatic confirmation the question is skipped and taken as yes.
        const bool yes = m_bAutoConfirm ||
                         OVShowMessage(kQuestionCloseClient, {}, ovui::MB_YESNO | ovui::MB_ICONQUESTION, this) == ovui::IDYES;
        if (yes && !m_pSession->AcceptErrorAction()) {
            OVShowMessage(kMsgNotClosing, {}, ovui::MB_OK | ovui::MB_ICONEXCLAMATION, this);
        } else if (yes && m_pOwner) {
            // Posted, not sent: the owner starts to close only after this handler and the Refresh
            // around it have had the chance to return.
            m_pOwner->postMessage(ovui::WM_CLOSE);
        }
        // The session stops whatever the answer was, even when the client stays open.
        m_pSession->Stop(1);
        FocusList();
        return;
    }
    // A line is kept when its key is set and it is flagged or the next line has another key;
    // the last line always.
    COVObject errors;
    // Two buffers are needed because whether a line is kept depends on the one after it. With
    // unflagged lines of keys 5, 5 and 7, the first is dropped since the next has the same key,
    // the second is kept since the key changes, and the third is kept as the last.
    char line[500], next[500];
    int key = 0, flag = 0;
    int index = code == DCKDockUI::kErrSkipFirstLine ? 1 : 0;
    int have = m_pSession->GetErrorLine(index, line, sizeof line, &key, &flag);
    if (!have) {
        // The error dialog then has at least one line to show.
        errors.AddErrorMsg(1, "Error not available", 1);
    } else {
        while (have) {
            int nextKey = 0, nextFlag = 0;
            const int more = m_pSession->GetErrorLine(index + 1, next, sizeof next, &nextKey, &nextFlag);
            if (!more || (key != 0 && (flag || nextKey != key))) errors.AddErrorMsg(1, line, 1);
            std::memcpy(line, next, sizeof line);
            key = nextKey;
            flag = nextFlag;
            have = more;
            ++index;
        }
    }
    COVErrorDlg dialog(this, nullptr);
    dialog.ProcessError(&errors);
    // Abort is the preset answer: only a failed connection offers a choice, and other errors
    // always stop the session.
    int answer = ovui::IDABORT;
    if (current && current->GetKind() == DCKAction::kConnection)
        answer = OVShowMessage(kQuestionConnection, {}, ovui::MB_ABORTRETRYIGNORE | ovui::MB_ICONEXCLAMATION, this);
    if (answer == ovui::IDRETRY) {
        m_pSession->Continue();
        // The current action cannot be null here, because Retry can only come from the box shown
        // for a connection action.
        current->Retry();
    } else if (answer == ovui::IDIGNORE) {
        m_pSession->Continue();
    } else {
        m_pSession->Stop(1);
        HideSession();
    }
    FocusList();
}

void COVDockSessionDlg::onTimer(uintptr_t id) {
    if (id != kTimerId) {
        ovui::Dialog::onTimer(id);
        return;
    }
    // Ticks can also arrive while a box opened by Refresh is waiting. They leave the list, the
    // captions and the button mode alone, so they do not need the m_bUpdating guard.
    UpdateActionProgress(m_pSession->GetCurrentAction());
    UpdateEstimates();
}

bool COVDockSessionDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (id == kActId && (code == ovui::BN_CLICKED || code == ovui::BN_DOUBLECLICKED)) {
        // A double click asks for everything at once, which OnAct has the user confirm first.
        OnAct(code == ovui::BN_DOUBLECLICKED ? 1 : 0);
        return true;
    }
    if (code == ovui::BN_CLICKED) {
        switch (id) {
        case kConfirmId:
            OnConfirm();
            return true;
        case kCancelId:
            OnCancelHide();
            return true;
        case kConnectionId:
            OnConnection();
            return true;
        default:
            break;
        }
    }
    return ovui::Dialog::onCommand(id, code, control);
}

void COVDockSessionDlg::OnConfirm() {
    if (m_nConfirmed < m_nPauses) {
        // Each press confirms one pause, the first that is enabled and still open, and then leaves
        // the loop. The count and captions are updated at once instead of waiting for the
        // session's next notice.
        for (DCKAction* a = m_pSession->FirstAction(DCKAction::kConfirmPause); a;
             a = m_pSession->NextAction(DCKAction::kConfirmPause, a)) {
            if (!a->IsEnabled() || a->IsConfirmed()) continue;
            a->Confirm(1);
            ++m_nConfirmed;
            if (m_nConfirmed == m_nPauses) {
                SetTextIf(kConfirmId, Local(kStrAllConfirmed));
                // Holding Shift keeps the window open after the last confirmation.
                if (!OVShiftHeld()) HideSession();
            }
            if (m_nConfirmed == 1) {
                // With a single pause the first confirmation is also the last, so the caption set
                // just above must not be overwritten.
                if (m_nConfirmed != m_nPauses) SetTextIf(kConfirmId, Local(kStrConfirmNext));
                SetTextIf(kCancelId, Local(kStrHide));
            }
            break;
        }
    } else if (m_nButtonMode == 1) {
        m_pSession->Stop(1);
    } else if (m_nButtonMode == 2) {
        HideSession();
    }
    FocusList();
}

void COVDockSessionDlg::OnCancelHide() {
    // Stops the session only while pauses exist and none is confirmed. With two pauses, pressing
    // this before the first confirmation stops the session; after it, the window is only hidden
    // and the session goes on.
    if (m_nConfirmed == 0 && m_nPauses > 0) m_pSession->Stop(1);
    HideSession();
    FocusList();
}

void COVDockSessionDlg::OnAct(int all) {
    DCKAction* current = m_pSession->GetCurrentAction();
    if (!current) return;
    if (all && OVShowMessage(kQuestionActAll, {}, ovui::MB_YESNO | ovui::MB_ICONQUESTION, this) != ovui::IDYES) {
        FocusList();
        return;
    }
    // Uses the cookie from the last refresh together with the action that is current now; a
    // non-zero result is a failure.
    if (current->Act(m_nActCookie, all)) m_pSession->ReportError();
    FocusList();
}

void COVDockSessionDlg::OnConnection() {
    DCKAction* connection = m_pSession->FirstAction(DCKAction::kConnection);
    DCKAction* pause = m_pSession->FirstAction(DCKAction::kConfirmPause);
    char text[256] = "";
    if (connection) connection->GetConnection(nullptr, text);
    // Autostart is the reverse of the first pause being enabled: a session that does not wait for
    // confirmation starts by itself. Without a pause it counts as on.
    COVDockDialupPage page(m_pSession->GetRetrievePublishedFiles(), m_pSession->GetRetrieveAutoUpdateFiles(), text,
                           pause ? !pause->IsEnabled() : 1, this);
    // The session is changed only after IDOK, so cancelling the page leaves its settings alone.
    // The pause is written back reversed, and the next refresh counts it accordingly.
    if (page.doModal() == ovui::IDOK) {
        m_pSession->SetRetrievePublishedFiles(page.m_bPublished);
        m_pSession->SetRetrieveAutoUpdateFiles(page.m_bAutoUpdate);
        if (connection) connection->SetConnection(nullptr, page.m_strConnection.c_str());
        if (pause) pause->SetEnabled(!page.m_bAutostart);
    }
    FocusList();
}

// ---- the connection page

COVDockDialupPage::COVDockDialupPage(int published, int autoUpdate, const std::string& connection, int autostart,
                                     ovui::Window* parent)
    : ovui::Dialog(kTemplate, parent), m_bPublished(published), m_bAutoUpdate(autoUpdate),
      m_strConnection(connection), m_bAutostart(autostart) {}

bool COVDockDialupPage::onInitDialog() {
    // The machine's dial-up entries have no counterpart here: the list holds the empty entry.
    if (auto* combo = dynamic_cast<ovui::ComboBox*>(getDlgItem(kConnectionId))) combo->addString("");
    setText(Local(kCaptionConnection));
    const bool result = ovui::Dialog::onInitDialog();
    // Runs after the list has been filled, so that the exchange can find the entry it is to
    // select.
    updateData(false);
    return result;
}

void COVDockDialupPage::doDataExchange(ovui::DataExchange& dx) {
    ovui::ddxCheck(dx, kPublishedId, m_bPublished);
    ovui::ddxCheck(dx, kAutoUpdateId, m_bAutoUpdate);
    const size_t prefix = std::string_view(kDialupPrefix).size();
    if (!dx.saveAndValidate()) {
        // The prefix is cut off by its length and not compared, so a stored connection must begin
        // with it. Text no longer than the prefix gives the empty entry.
        std::string entry = m_strConnection.size() > prefix ? m_strConnection.substr(prefix) : std::string();
        ovui::ddxCBString(dx, kConnectionId, entry);
    } else {
        std::string entry;
        ovui::ddxCBString(dx, kConnectionId, entry);
        // Choosing the empty entry stores an empty string, never the prefix alone.
        m_strConnection = entry.empty() ? std::string() : kDialupPrefix + entry;
    }
    ovui::ddxCheck(dx, kAutostartId, m_bAutostart);
}

bool COVDockDialupPage::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    // These controls are read back at once rather than at the end. The exchange covers the whole
    // page, so the autostart box is read along with them.
    if ((code == ovui::BN_CLICKED && (id == kPublishedId || id == kAutoUpdateId)) ||
        (code == ovui::CBN_SELENDOK && id == kConnectionId)) {
        ovui::Dialog::onCommand(id, code, control);
        updateData(true);
        return true;
    }
    return ovui::Dialog::onCommand(id, code, control);
}
