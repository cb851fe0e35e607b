/*
 * Records where the user has been and leads back there. A thread is a trail of steps, each with
 * titles, a field value and, where there is one, a bookmark of its view; the thread array holds
 * the running thread and a list of saved copies, newest first. Leaving a view completes the last
 * step and saves a snapshot, while going back, forward or to a list entry copies a snapshot into
 * the running thread and has the frame manager build the view of its last step. The thread bar is
 * redrawn from this data. Both stored forms, property set and archive, are read completely before
 * they replace anything.
 */
#include "uiframe/shell/history.h"

#include <algorithm>

#include "common/property_set.h"
#include "platform/core/archive.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/stored_sets.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/shell/view_bookmark.h"

// The numbers 0, 0 and 2 equal the schema constants below, which Serialize writes as a word ahead
// of the data. Change them together.
OV_IMPLEMENT_SERIAL(COVStep, ov::Object, 0)
OV_IMPLEMENT_SERIAL(COVThread, ov::Object, 0)
OV_IMPLEMENT_SERIAL(COVThreadArray, ov::Object, 2)

namespace {

constexpr uint16_t kStepSchema = 0;
constexpr uint16_t kThreadSchema = 0;
constexpr uint16_t kThreadArraySchema = 2;
// Used when there are no preferences to ask.
constexpr int kDefaultMaxThreads = 25;
constexpr int kMinThreads = 2;
// These texts are the keys of the stored property sets, used for writing and reading alike. A
// changed text makes the values stored under the old one go unfound.
constexpr const char* kOutOfContext = "bOutOfContext";
constexpr const char* kVisible = "bVisible";
constexpr const char* kFieldValue = "fieldValue";
constexpr const char* kLongTitle = "longTitle";
constexpr const char* kTitle = "title";
constexpr const char* kViewBookmark = "pViewBookmark";
constexpr const char* kStepArray = "stepArray";
constexpr const char* kThreadArray = "threadArray";

}  // namespace

// --- COVStep -----------------------------------------------------------------------------------

COVStep::COVStep() = default;

// Starts from the defaults and leaves the copying to operator=, so a new field has to be added in
// one place only.
COVStep::COVStep(const COVStep& other) : ov::Object() { *this = other; }

COVStep& COVStep::operator=(const COVStep& other) {
    if (this == &other) return *this;
    m_bOutOfContext = other.m_bOutOfContext;
    m_bVisible = other.m_bVisible;
    m_strFieldValue = other.m_strFieldValue;
    m_strLongTitle = other.m_strLongTitle;
    m_strTitle = other.m_strTitle;
    // The bookmark is cloned, so a saved snapshot and the running thread never share one and
    // either can be changed or dropped alone.
    m_pViewBookmark = other.m_pViewBookmark ? std::make_unique<COVViewBookmark>(*other.m_pViewBookmark) : nullptr;
    return *this;
}

COVStep::~COVStep() = default;

std::unique_ptr<COVPropertySet> COVStep::GetAsPropertySet(const char* name) const {
    auto set = std::make_unique<COVPropertySet>(name);
    OVAddDecimal(*set, kOutOfContext, m_bOutOfContext);
    OVAddDecimal(*set, kVisible, m_bVisible);
    set->AddProperty(kFieldValue, m_strFieldValue.c_str());
    set->AddProperty(kLongTitle, m_strLongTitle.c_str());
    set->AddProperty(kTitle, m_strTitle.c_str());
    // A step without a bookmark writes no subset, and SetAsPropertySet takes the missing subset as
    // a null bookmark.
    if (m_pViewBookmark) set->AddSubset(m_pViewBookmark->GetAsPropertySet(kViewBookmark));
    return set;
}

bool COVStep::SetAsPropertySet(const COVPropertySet& set) {
    std::unique_ptr<COVViewBookmark> bookmark;
    COVPropertySet* subset = nullptr;
    // The bookmark is read first and into a local, because it is the part that can fail; on false
    // the step is still unchanged.
    if (set.GetSubset(kViewBookmark, subset)) {
        bookmark = std::make_unique<COVViewBookmark>();
        if (!bookmark->SetAsPropertySet(subset)) return false;
    }
    m_bOutOfContext = OVSetDecimal(set, kOutOfContext) ? 1 : 0;
    // A step stored without the flag stays reachable.
    std::string visible;
    // The conditional covers the whole "or": a missing property gives 1, a stored "0" gives 0, and
    // a stored "1" gives 1.
    m_bVisible = !set.GetProperty(kVisible, visible) || OVSetDecimal(set, kVisible) ? 1 : 0;
    m_strFieldValue = OVSetText(set, kFieldValue);
    m_strLongTitle = OVSetText(set, kLongTitle);
    m_strTitle = OVSetText(set, kTitle);
    m_pViewBookmark = std::move(bookmark);
    return true;
}

// Reading must follow the order of writing exactly, as the archive holds no field names. The
// bookmark is written even when null and is read back by the call that accepts null.
void COVStep::Serialize(ov::Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteWord(kStepSchema);
        ar.WriteInt32(m_bOutOfContext);
        ar.WriteInt32(m_bVisible);
        ar.WriteString(m_strFieldValue);
        ar.WriteString(m_strLongTitle);
        ar.WriteString(m_strTitle);
        ar.WriteObject(m_pViewBookmark.get());
        return;
    }
    ar.ReadWord();  // the class tag carries the schema
    const int outOfContext = ar.ReadInt32();
    const int visible = ar.ReadInt32();
    std::string fieldValue = ar.ReadString();
    std::string longTitle = ar.ReadString();
    std::string title = ar.ReadString();
    std::unique_ptr<ov::Object> bookmark(ar.ReadNewObjectOrNull(OV_RUNTIME_CLASS(COVViewBookmark)));
    // Everything was read into locals up to here, so a broken archive leaves the step as it was.
    if (!ar.ok()) return;
    m_bOutOfContext = outOfContext ? 1 : 0;
    m_bVisible = visible ? 1 : 0;
    m_strFieldValue = std::move(fieldValue);
    m_strLongTitle = std::move(longTitle);
    m_strTitle = std::move(title);
    // The cast relies on the class passed to ReadNewObjectOrNull above.
    m_pViewBookmark.reset(static_cast<COVViewBookmark*>(bookmark.release()));
}

// --- COVThread ---------------------------------------------------------------------------------

COVThread::COVThread() = default;

COVThread::COVThread(const COVThread& other) : ov::Object() { *this = other; }

COVThread& COVThread::operator=(const COVThread& other) {
    // Without this test the clear below would empty the source as well.
    if (this == &other) return *this;
    m_steps.clear();
    // Copies each step with its bookmark, which is what makes a saved thread independent of the
    // running one.
    for (const auto& step : other.m_steps) m_steps.push_back(std::make_unique<COVStep>(*step));
    return *this;
}

COVThread::~COVThread() = default;

void COVThread::AddStep(std::unique_ptr<COVStep> step) {
    // A null step is ignored, so callers of AddStep cannot put an empty slot into the list.
    if (step) m_steps.push_back(std::move(step));
}

// On a thread without steps this simply adds one, which is how StartThread gets its first step. A
// null step only removes the last.
void COVThread::ReplaceLastStep(std::unique_ptr<COVStep> step) {
    RemoveLastStep();
    AddStep(std::move(step));
}

void COVThread::RemoveLastStep() {
    if (!m_steps.empty()) m_steps.pop_back();
}

void COVThread::RemoveAllSteps() { m_steps.clear(); }

std::unique_ptr<COVPropertySet> COVThread::GetAsPropertySet(const char* name) const {
    auto set = std::make_unique<COVPropertySet>(name);
    // The steps are stored under their index as name: "0" for the first, "1" for the next.
    auto steps = OVIndexedArray(kStepArray, m_steps.size());
    for (size_t i = 0; i < m_steps.size(); ++i)
        steps->AddSubset(m_steps[i]->GetAsPropertySet(std::to_string(i).c_str()));
    set->AddSubset(std::move(steps));
    return set;
}

bool COVThread::SetAsPropertySet(const COVPropertySet& set) {
    std::vector<std::unique_ptr<COVStep>> steps;
    COVPropertySet* array = nullptr;
    if (set.GetSubset(kStepArray, array)) {
        for (const COVPropertySet* entry : OVIndexedSubsets(*array)) {
            auto step = std::make_unique<COVStep>();
            // One unreadable step rejects the whole thread, and m_steps keeps its old content. A
            // missing array, on the other hand, gives a thread without steps.
            if (!step->SetAsPropertySet(*entry)) return false;
            steps.push_back(std::move(step));
        }
    }
    m_steps = std::move(steps);
    return true;
}

void COVThread::Serialize(ov::Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteWord(kThreadSchema);
        OVWriteObjects(ar, m_steps);
        return;
    }
    ar.ReadWord();  // the class tag carries the schema
    auto steps = OVReadObjects<COVStep>(ar);
    if (ar.ok()) m_steps = std::move(steps);
}

// --- COVThreadArray: construction and the list's limit --------------------------------------------

COVThreadArray::COVThreadArray() = default;

COVThreadArray::COVThreadArray(COVFrameMgr* frameMgr, COVThreadBarIface* bar)
    : m_pFrameMgr(frameMgr), m_pThreadBar(bar) {}

COVThreadArray::~COVThreadArray() {
    // Dropped first, so that UpdateThreadBar, called by DeleteThreads, no longer reaches for the
    // bar during destruction.
    m_pThreadBar = nullptr;
    DeleteThreads();
}

// Preferences of 10 give 10, while 1, 0 or a negative number gives 2. GoBack needs two places: the
// thread just ended takes index 0 and its target is index 1.
int COVThreadArray::GetLimit() const {
    COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr;
    const int max = prefs ? prefs->GetMaxThreads() : kDefaultMaxThreads;
    return max > 1 ? max : kMinThreads;
}

// A position of -1 means that the running thread is not a revisited entry; otherwise it is the
// index in the list, where 0 is the newest. With 3 saved threads, going back is possible from -1,
// 0 and 1, but not from 2.
int COVThreadArray::CanGoBack() const {
    const auto count = static_cast<int>(m_savedThreads.size());
    return count > 0 && (m_nPosition == -1 || m_nPosition + 1 < count) ? 1 : 0;
}

// Forward means towards index 0, so neither 0 nor -1 has anything ahead of it.
int COVThreadArray::CanGoForward() const { return m_nPosition >= 1 ? 1 : 0; }

// --- Helpers of the navigation ----------------------------------------------------------------------

int COVThreadArray::PostActiveChanges() {
    // Asked before each move the user makes. No active applet counts as success; an applet that
    // cannot post its changes cancels the move.
    COVFrame* active = m_pFrameMgr ? m_pFrameMgr->GetActiveFrame() : nullptr;
    return !active || active->PostChangesToBC(1) ? 1 : 0;
}

void COVThreadArray::TakeThreadInfo(std::string& fieldValue, std::unique_ptr<COVViewBookmark>& bookmark) {
    // Cleared first, so without a frame manager the caller gets an empty value and no bookmark,
    // and UpdateThread then saves nothing.
    fieldValue.clear();
    bookmark.reset();
    if (m_pFrameMgr) m_pFrameMgr->GetThreadInfo(fieldValue, bookmark, nullptr, 0);
}

bool COVThreadArray::EndCurrentThread() {
    std::string fieldValue;
    std::unique_ptr<COVViewBookmark> bookmark;
    TakeThreadInfo(fieldValue, bookmark);
    // Tells whether ending the thread really saved a snapshot. The counter is compared and not the
    // size of the list: at a limit of 25, a save inserts one and drops one, so the size stays 25.
    const unsigned long saves = m_nSaves;
    EndThread(fieldValue, std::move(bookmark));
    return m_nSaves != saves;
}

// Works on a copy, so the saved entry stays as it is while the user moves on. The index must be
// valid, and the callers check it.
void COVThreadArray::Revisit(size_t index) {
    m_pThread = std::make_unique<COVThread>(*m_savedThreads[index]);
    RestoreThreadButtons();
    RestoreStep(nullptr);
}

// A null step stands for the last step of the running thread. If the view may not be opened, the
// call returns without a message and the current view stays.
void COVThreadArray::RestoreStep(const COVStep* step) {
    if (!step && m_pThread) step = m_pThread->GetLastStep();
    if (!step || !m_pFrameMgr) return;
    int built = 0;
    if (step->m_pViewBookmark) {
        // Stored steps come from the session file: a view the user may not open is not built.
        COVUdfLoader* model = m_pFrameMgr->m_pModel;
        if (!model || !model->IsViewAccessible(step->m_pViewBookmark->m_strViewName)) return;
        // A copy: building the view may reach the history again.
        COVViewBookmark bookmark(*step->m_pViewBookmark);
        // The replay mode keeps BuildView from entering this move in the history.
        built =
            m_pFrameMgr->BuildView(bookmark.m_strViewName.c_str(), BUILDSCREEN_REPLAY, &bookmark, 1, nullptr, nullptr);
    } else {
        built = m_pFrameMgr->BuildView("", BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr);
    }
    if (!built) m_pFrameMgr->ProcessError();
}

// --- The user's navigation ---------------------------------------------------------------------------

void COVThreadArray::GoBack() {
    if (!(m_nPosition + 1 < static_cast<int>(m_savedThreads.size()))) return;
    if (!PostActiveChanges()) return;
    size_t target = 0;
    if (m_nPosition == -1) {
        // Ending the running thread puts its snapshot at index 0, so the one before it is now at
        // 1. If nothing was saved, because the view gave no bookmark, the entry to return to is
        // still at 0.
        if (m_pThread && EndCurrentThread()) target = 1;
    } else {
        // A revisited thread is dropped without a new snapshot, since the list already has its
        // entry. From position 1 the target is 2.
        m_pThread.reset();
        target = static_cast<size_t>(m_nPosition) + 1;
    }
    if (target >= m_savedThreads.size()) return;
    // Has to be set after EndCurrentThread, because SaveThread puts the position back to -1.
    m_nPosition = static_cast<int>(target);
    Revisit(target);
}

void COVThreadArray::GoForward() {
    // Going from position 2 leads to index 1. As in GoBack, the copy being left is not saved
    // again, so the order of the list does not change.
    if (!m_pThread || m_nPosition < 1 || !(m_nPosition - 1 < static_cast<int>(m_savedThreads.size()))) return;
    if (!PostActiveChanges()) return;
    --m_nPosition;
    m_pThread.reset();
    Revisit(static_cast<size_t>(m_nPosition));
}

void COVThreadArray::SelectThread(int index) {
    // Building the view can lead back into this class, so a second selection during the first is
    // ignored. Each way out below has to clear the flag again.
    if (m_bBusy) return;
    m_bBusy = 1;
    if (m_pThread) {
        if (!PostActiveChanges()) {
            m_bBusy = 0;
            return;
        }
        // The entries moved down by the snapshot of the thread left.
        if (EndCurrentThread()) ++index;
    }
    // Checked after the shift above, because the save may have pushed the chosen entry off the end
    // of the list.
    if (index >= 0 && index < static_cast<int>(m_savedThreads.size())) {
        m_pThread = std::make_unique<COVThread>(*m_savedThreads[static_cast<size_t>(index)]);
        // Marks the copy and not the saved entry; UpdateThreadBar then draws later snapshots of it
        // without the indent. The last step exists, because neither saving nor loading keeps a
        // thread without steps.
        m_pThread->GetLastStep()->m_bOutOfContext = 1;
        RestoreThreadButtons();
        RestoreStep(nullptr);
    }
    m_bBusy = 0;
}

void COVThreadArray::ThreadButtonPushed(unsigned index) {
    if (!m_pThreadBar) return;
    // The last button is not a step but opens the view menu. With 4 buttons, 0 to 2 lead to steps
    // and 3 to the menu. A bar reporting no buttons or a negative count also opens the menu.
    if (index + 1 >= static_cast<unsigned>(std::max(m_pThreadBar->GetThreadBtnCount(), 0))) {
        if (m_pFrameMgr) m_pFrameMgr->ShowViewMenuAsync();
        return;
    }
    if (!m_pThread || !PostActiveChanges()) return;
    std::string fieldValue;
    std::unique_ptr<COVViewBookmark> bookmark;
    TakeThreadInfo(fieldValue, bookmark);
    // Saves the whole trail as a snapshot before the loop below cuts it short.
    UpdateThread(fieldValue, std::move(bookmark));
    if (!m_pThread) return;
    // The step of the button: the visible steps counted from the first.
    size_t visible = 0;
    for (size_t i = 0; i < m_pThread->GetStepCount(); ++i) {
        // Hidden steps have no button and are not counted. With the visibility 1, 0, 1 and button
        // 1, step 0 is passed over as visible number 0, step 1 is skipped, and step 2 is taken.
        if (!m_pThread->GetStep(i)->m_bVisible || visible++ < index) continue;
        // The chosen step becomes the last one, as the trail goes on from there.
        m_pThread->m_steps.resize(i + 1);
        RestoreThreadButtons();
        RestoreStep(m_pThread->GetStep(i));
        return;
    }
    // The bar and the thread disagree: the bar follows the thread.
    RestoreThreadButtons();
}

void COVThreadArray::RestoreThreadButtons() {
    if (!m_pThread || !m_pThreadBar) return;
    m_pThreadBar->ClearThreadBtns();
    const size_t count = m_pThread->GetStepCount();
    for (size_t i = 0; i < count; ++i) {
        const COVStep& step = *m_pThread->GetStep(i);
        if (!step.m_bVisible) continue;
        // Every step but the last shows its title and field value. The last one shows the title
        // alone, since its value is recorded only when its view is left.
        const std::string label = i + 1 < count ? step.m_strTitle + " " + step.m_strFieldValue : step.m_strTitle;
        m_pThreadBar->AppendThreadBtn(label.c_str());
    }
    m_pThreadBar->RepaintNow();
}

void COVThreadArray::DeleteThreads() {
    m_savedThreads.clear();
    m_pThread.reset();
    UpdateThreadBar();
}

void COVThreadArray::SetMaxThreads(int n) {
    // Removes the oldest entries, which stand at the end. A request for 1 still keeps 2.
    const auto keep = static_cast<size_t>(std::max(n, kMinThreads));
    if (m_savedThreads.size() > keep) m_savedThreads.resize(keep);
}

// --- What the frame manager records ----------------------------------------------------------------

void COVThreadArray::StartThread(const std::string& title, const std::string& longTitle, const std::string& fieldValue,
                                 std::unique_ptr<COVViewBookmark> bookmark) {
    // The thread held until now is replaced without a snapshot, so one that should be kept has to
    // go through EndThread first.
    if (m_pThreadBar) m_pThreadBar->ClearThreadBtns();
    m_pThread = std::make_unique<COVThread>();
    AddStepToThread(title, longTitle, fieldValue, 0, std::move(bookmark));
}

void COVThreadArray::AddStepToThread(const std::string& title, const std::string& longTitle,
                                     const std::string& fieldValue, int addStep,
                                     std::unique_ptr<COVViewBookmark> bookmark) {
    if (!m_pThread) return;
    auto step = std::make_unique<COVStep>();
    step->m_strTitle = title;
    step->m_strLongTitle = longTitle;
    step->m_strFieldValue = fieldValue;
    step->m_pViewBookmark = std::move(bookmark);
    // Appending needs just one more button. Replacing the last step goes through
    // RestoreThreadButtons, which rebuilds the whole row.
    if (addStep) {
        m_pThread->AddStep(std::move(step));
        if (m_pThreadBar) {
            m_pThreadBar->AppendThreadBtn(title.c_str());
            m_pThreadBar->RepaintNow();
        }
        return;
    }
    m_pThread->ReplaceLastStep(std::move(step));
    RestoreThreadButtons();
}

// Completes the last step with what is known only on leaving its view, the field value and the
// bookmark, and then saves a copy of the thread. The thread itself keeps running; EndThread is the
// one that drops it.
void COVThreadArray::UpdateThread(const std::string& fieldValue, std::unique_ptr<COVViewBookmark> bookmark) {
    if (!m_pThread) return;
    COVStep* last = m_pThread->GetLastStep();
    if (!bookmark || !last) {
        // A view that cannot be bookmarked cannot be returned to.
        m_pThread->RemoveLastStep();
        if (m_pThreadBar) m_pThreadBar->RemoveLastThreadBtn();
        return;
    }
    last->m_pViewBookmark = std::move(bookmark);
    last->m_strFieldValue = fieldValue;
    // The button was labelled with the title alone. It is taken off here and appended again below
    // with the field value.
    if (m_pThreadBar) m_pThreadBar->RemoveLastThreadBtn();
    // Has to follow the two assignments above, or the snapshot would lack the bookmark needed to
    // return.
    SaveThread(*m_pThread);
    if (m_pThreadBar) {
        m_pThreadBar->AppendThreadBtn((last->m_strTitle + " " + fieldValue).c_str());
        m_pThreadBar->RepaintNow();
    }
}

void COVThreadArray::EndThread(const std::string& fieldValue, std::unique_ptr<COVViewBookmark> bookmark) {
    UpdateThread(fieldValue, std::move(bookmark));
    m_pThread.reset();
    if (m_pThreadBar) m_pThreadBar->ClearThreadBtns();
}

void COVThreadArray::SaveThread(const COVThread& thread) {
    // A snapshot holds at least one step.
    if (!thread.GetStepCount()) return;
    // A copy goes in at the front, so the running thread can change further. The oldest entries
    // fall off the end once the limit is passed.
    m_savedThreads.insert(m_savedThreads.begin(), std::make_unique<COVThread>(thread));
    const auto limit = static_cast<size_t>(GetLimit());
    if (m_savedThreads.size() > limit) m_savedThreads.resize(limit);
    ++m_nSaves;
    UpdateThreadBar();
    // The indexes have just moved, so an old position would point to another thread.
    m_nPosition = -1;
}

void COVThreadArray::UpdateThreadBar() {
    if (!m_pThreadBar) return;
    m_pThreadBar->ResetHistoryList();
    // The limit comes from the preferences and may now be lower than the number of saved threads.
    const size_t limit = std::min(m_savedThreads.size(), static_cast<size_t>(GetLimit()));
    for (size_t i = 0; i < limit; ++i) {
        const COVThread& thread = *m_savedThreads[i];
        const COVStep* last = thread.GetLastStep();
        // Skipping an entry would shift the bar's list against the indexes of m_savedThreads.
        // Saving and loading drop threads without steps, so that the two stay in line.
        if (!last) continue;
        // A trail of several steps is drawn indented, unless it was re-opened from the list.
        const std::string tab = thread.GetStepCount() > 1 && !last->m_bOutOfContext ? "\t" : "";
        m_pThreadBar->AddHistoryEntry((tab + last->m_strLongTitle + ": " + last->m_strFieldValue).c_str());
    }
}

// --- Persistence ------------------------------------------------------------------------------------------

std::unique_ptr<COVPropertySet> COVThreadArray::GetAsPropertySet(const char* name) {
    COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr;
    // With the save flag off, the history is really deleted, not just left out of the result, and
    // an empty array is written. Without preferences it is saved.
    if (prefs && !prefs->GetThreadSaveFlag()) DeleteThreads();
    auto set = std::make_unique<COVPropertySet>(name);
    auto array = OVIndexedArray(kThreadArray, m_savedThreads.size());
    for (size_t i = 0; i < m_savedThreads.size(); ++i)
        array->AddSubset(m_savedThreads[i]->GetAsPropertySet(std::to_string(i).c_str()));
    set->AddSubset(std::move(array));
    return set;
}

bool COVThreadArray::ReadSavedThreads(const COVPropertySet& set, Threads& threads, bool& present) {
    threads.clear();
    COVPropertySet* array = nullptr;
    // A set without the array is no error. The separate flag lets the caller tell it from an array
    // that is present but empty.
    present = set.GetSubset(kThreadArray, array) != 0;
    if (!present) return true;
    for (const COVPropertySet* entry : OVIndexedSubsets(*array)) {
        auto thread = std::make_unique<COVThread>();
        // One bad thread rejects them all, and the caller gets an empty list with the false.
        if (!thread->SetAsPropertySet(*entry)) {
            threads.clear();
            return false;
        }
        // The list keeps no empty slot.
        if (thread->GetStepCount()) threads.push_back(std::move(thread));
    }
    return true;
}

bool COVThreadArray::SetAsPropertySet(const COVPropertySet* set) {
    if (!set) return false;
    Threads threads;
    bool present = false;
    // On failure the current history stays untouched. A set that merely lacks the array clears the
    // history and counts as success.
    if (!ReadSavedThreads(*set, threads, present)) return false;
    if (!present) {
        DeleteThreads();
        return true;
    }
    AdoptSavedThreads(std::move(threads));
    return true;
}

// Also drops the running thread, which belongs to the history being replaced. The list is taken at
// its full length: the bar shows no more than the limit, and the next SaveThread trims the rest.
void COVThreadArray::AdoptSavedThreads(Threads threads) {
    m_savedThreads.clear();
    m_pThread.reset();
    m_savedThreads = std::move(threads);
    UpdateThreadBar();
}

COVThreadArray::Threads COVThreadArray::ReadSavedThreads(ov::Archive& ar) {
    if (ar.ReadWord() != kThreadArraySchema) {
        // The form after it is unknown: nothing after it can be read either.
        ar.Fail("history of another schema");
        return {};
    }
    Threads read = OVReadObjects<COVThread>(ar);
    Threads threads;
    // Applies the same rule as the property set form: a thread without steps is not taken over.
    for (auto& thread : read)
        if (thread->GetStepCount()) threads.push_back(std::move(thread));
    // After a failed read the threads read so far are thrown away, so no partial history is handed
    // on.
    return ar.ok() ? std::move(threads) : Threads();
}

void COVThreadArray::Serialize(ov::Archive& ar) {
    if (ar.IsStoring()) {
        COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr;
        // Storing to an archive follows the same flag as GetAsPropertySet and likewise deletes the
        // live history when it is off.
        if (prefs && !prefs->GetThreadSaveFlag()) DeleteThreads();
        ar.WriteWord(kThreadArraySchema);
        OVWriteObjects(ar, m_savedThreads);
        return;
    }
    Threads threads = ReadSavedThreads(ar);
    // The state of the archive is asked again, because the empty list from a failed read looks
    // just like an empty history, and adopting it would wipe the current one.
    if (ar.ok()) AdoptSavedThreads(std::move(threads));
}
