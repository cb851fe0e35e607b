/*
 * Plays a synchronisation session from a script: LoadScript reads per-kind step counts, failures,
 * questions and messages, and a session walks its list of actions with them on a thread of its
 * own. The client initialises the session, creates and adds actions, then calls Start; steps come
 * from a timer or from StepSession. A step that needs the user or meets a scripted failure parks
 * the run in state 'I' or 'E', until the action's answer, Continue or Stop releases it. Actions
 * share the session's mutex, and changes reach the client through a callback made with that mutex
 * released.
 */
#include "outside/dockui/session.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/profile.h"
#include "platform/core/text.h"

namespace dockui {

// The defaults of 1 apply to a line given as plain text, without its own key and flag.
struct ErrorLine {
    int key = 1;
    int flag = 1;
    std::string text;
};

// What the script says of one action kind.
struct KindScript {
    std::string name;
    long estimate = -1;
    int estimateFails = 0;
    long steps = 1;
    int hidden = 0, optional = 0, group = 0, statusFails = 0;
    int failures = 0;
    int errorCode = 0;
    std::vector<ErrorLine> errorLines;
    char question = 0;
    std::string message;
};

struct Script {
    long periodMs = 500;
    int createStatus = 0;
    int acceptErrorAction = 0;
    int failAddAction = 0;  // the n-th AddAction fails (1 = the first)
    std::vector<std::string> setupErrors;
    std::map<int, KindScript> kinds;

    // A kind the script does not mention gets the shared default entry. It is static so that the
    // returned reference stays valid for the actions that keep it.
    const KindScript& Kind(int kind) const {
        static const KindScript none;
        auto it = kinds.find(kind);
        return it == kinds.end() ? none : it->second;
    }
};

namespace {

// The default stands in only for a missing or empty value. Text that is not a number gives 0, and
// "12x" gives 12.
long Number(const ov::Profile& p, std::string_view section, std::string_view key, long def) {
    const std::string text = p.Get(section, key);
    if (text.empty()) return def;
    return std::strtol(text.c_str(), nullptr, 10);
}

// "key,flag,text"
ErrorLine ParseErrorLine(const std::string& value) {
    ErrorLine line;
    const auto parts = ov::Split(value, ',');
    if (parts.size() >= 3) {
        line.key = std::atoi(parts[0].c_str());
        line.flag = std::atoi(parts[1].c_str());
        // The text is cut from the original value and not taken from parts[2], so it may contain
        // commas: "7,0,Disk full, retry" has its second comma at 3 and gives key 7, flag 0 and
        // "Disk full, retry".
        const size_t second = value.find(',', value.find(',') + 1);
        line.text = std::string(ov::Trim(std::string_view(value).substr(second + 1)));
    } else {
        line.text = value;
    }
    return line;
}

// Copies at most size - 1 bytes and always terminates what it writes: "Retry!" into 5 bytes
// becomes "Retr". A null buffer or a size of 0 or less is left untouched, which lets callers skip
// a part.
void CopyOut(const std::string& text, char* buffer, int size) {
    if (!buffer || size <= 0) return;
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

class Session;

// One entry of the run. Methods that read or change its state take the session's mutex, so an
// action must not be used after its session is gone. Their bodies follow the Session class because
// they need its full definition. The methods defined in place return values that do not change
// after construction and need no lock.
class Action final : public DCKAction {
public:
    Action(Session& session, int kind, const KindScript& script) : m_session(session), m_kind(kind), m_script(script) {
        m_name = script.name.empty() ? "Step " + std::to_string(kind) : script.name;
        Reset();
    }

    // Start calls this on each listed action, so a second run replays the scripted failures and
    // asks its questions again.
    void Reset() {
        m_left = std::max(1L, m_script.steps);
        m_failuresLeft = m_script.failures;
        m_confirmed = 0;
        m_answered = 0;
        m_acknowledged = 0;
        m_done = 0;
    }

    int GetKind() override { return m_kind; }
    int GetName(char* buffer, int size) override;
    int GetStatusText(char* buffer, int size, int* cookie, int* canAct) override;
    int GetTimeEstimate(long* total, long* remaining) override;
    int GetProgress(long* total, long* remaining, int flag) override;
    int IsHidden() override { return m_script.hidden; }
    int IsEnabled() override;
    int IsGroup() override { return m_script.group; }
    int IsGroupDone() override;
    int IsOptional(int, int) override { return m_script.optional; }
    int IsActive() override;
    int Retry() override;
    int SetEnabled(int on) override;
    int SetActive(int on) override;
    int Act(int cookie, int all) override;
    int Confirm(int on) override;
    int IsConfirmed() override;
    int SetConnection(const char* connString, const char* setupText) override;
    int GetConnection(char* connString, char* setupText) override;
    int GetConnectionString(char* buffer, int size) override;
    int SetParameters(long first, long second) override;
    int GetParameters(long* first, long* second) override;
    int GetMessage(char* buffer, int size) override;
    int Acknowledge(int ok) override;
    char GetQuestionState() override;
    int AnswerInput(int yes, int flag) override;
    int AnswerOther(int yes, int flag) override;

    Session& m_session;
    const int m_kind;
    // Refers into the script that the session holds by shared pointer, or to the static default
    // entry, so it outlives the action.
    const KindScript& m_script;
    std::string m_name;
    // The run looks at m_enabled when it picks the next action; m_active is only stored for the
    // client.
    int m_enabled = 1, m_active = 0;
    long m_left = 1;
    int m_failuresLeft = 0;
    // m_confirmed, m_answered and m_acknowledged each open one of the three waits in StepLocked.
    // m_skip lets the next step complete the action without any of its checks.
    int m_confirmed = 0, m_answered = 0, m_acknowledged = 0, m_done = 0, m_skip = 0;
    int m_answer = -1;
    std::string m_connString, m_setupText;
    long m_param1 = 0, m_param2 = 0;
};

class Session final : public DCKDockUI {
public:
    Session(std::shared_ptr<const Script> script, DCKStateCallback callback, void* context)
        : m_script(std::move(script)), m_callback(callback), m_context(context) {
        // Started in the body, not in the initialiser list: the thread uses members declared after
        // m_thread, and these must be constructed first.
        m_thread = std::thread([this] { Run(); });
    }
    // Joining waits for a callback that is under way, so the session must not be destroyed from
    // inside its own callback. Changes not yet reported when m_quit is set get no callback.
    ~Session() override {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    int GetCreateStatus() override { return m_script->createStatus; }
    char GetState() override {
        std::lock_guard lock(m_mutex);
        return m_state;
    }
    int Initialize(const char* const (&values)[kSetupValues]) override {
        std::lock_guard lock(m_mutex);
        // Scripted set-up errors make each call fail, and the client reads them through
        // GetSetupErrorLine. The copy also replaces an error left there by AddAction.
        m_setupErrors = m_script->setupErrors;
        if (!m_setupErrors.empty()) return 1;
        m_dataSource = values[0] ? values[0] : "";
        m_loginName = values[1] ? values[1] : "";
        // values[3], the password, would open the server connection; it is not kept.
        m_initialized = 1;
        return 0;
    }
    int Stop(int) override {
        std::lock_guard lock(m_mutex);
        if (!m_running) return 0;
        // A session waiting for the user or stuck on an error has nothing to wind down.
        if (m_state == 'I' || m_state == 'E') Finish('X');
        else m_stopping = 1;
        ChangedLocked();
        return 0;
    }
    int IsStopping() override {
        std::lock_guard lock(m_mutex);
        return m_stopping;
    }
    int HasEnded() override {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }
    int GetSettings(char* dataSource, int dataSourceSize, char* loginName, int loginNameSize) override {
        std::lock_guard lock(m_mutex);
        CopyOut(m_dataSource, dataSource, dataSourceSize);
        CopyOut(m_loginName, loginName, loginNameSize);
        return 0;
    }
    int SetRetrievePublishedFiles(int on) override { return SetFlag(m_published, on); }
    int GetRetrievePublishedFiles() override {
        std::lock_guard lock(m_mutex);
        return m_published;
    }
    int SetRetrieveAutoUpdateFiles(int on) override { return SetFlag(m_autoUpdate, on); }
    int GetRetrieveAutoUpdateFiles() override {
        std::lock_guard lock(m_mutex);
        return m_autoUpdate;
    }
    int IsSessionOpen() override {
        std::lock_guard lock(m_mutex);
        return m_open;
    }
    int IsRunning() override {
        std::lock_guard lock(m_mutex);
        return m_running;
    }
    int AcceptErrorAction() override { return m_script->acceptErrorAction; }
    DCKAction* GetCurrentAction() override {
        std::lock_guard lock(m_mutex);
        return m_current;
    }
    int CreateAction(int kind, DCKAction** action) override {
        if (!action) return 1;
        std::lock_guard lock(m_mutex);
        // The pool owns the action, and unique_ptr keeps its address fixed while the vector grows.
        // The action does not take part in the run until AddAction puts it in the list.
        m_pool.push_back(std::make_unique<Action>(*this, kind, m_script->Kind(kind)));
        *action = m_pool.back().get();
        return 0;
    }
    void DeleteAction(DCKAction* action) override {
        std::lock_guard lock(m_mutex);
        // A listed action is left alone, because the list and m_current hold plain pointers.
        // RemoveAction has to come first.
        if (std::find(m_list.begin(), m_list.end(), action) != m_list.end()) return;
        std::erase_if(m_pool, [&](const auto& a) { return a.get() == action; });
    }
    int AddAction(DCKAction* action) override {
        std::lock_guard lock(m_mutex);
        // Counts each call, failed ones included, starting at 1: with FailAddAction=2 the second
        // call fails and the third works. The default 0 matches no call.
        ++m_addCount;
        Action* a = Find(action);
        if (!a || m_addCount == m_script->failAddAction) {
            m_setupErrors = {"The action of kind " + std::to_string(a ? a->m_kind : 0) + " cannot be added."};
            return 1;
        }
        m_list.push_back(a);
        ChangedLocked();
        return 0;
    }
    // Takes the action out of the run but not out of the pool; it can be added again or given to
    // DeleteAction. m_current is cleared so that it cannot point to an action deleted afterwards.
    int RemoveAction(DCKAction* action) override {
        std::lock_guard lock(m_mutex);
        auto it = std::find(m_list.begin(), m_list.end(), action);
        if (it == m_list.end()) return 1;
        if (m_current == *it) m_current = nullptr;
        m_list.erase(it);
        ChangedLocked();
        return 0;
    }
    DCKAction* FirstAction(int kind) override {
        std::lock_guard lock(m_mutex);
        return NextLocked(kind, m_list.begin());
    }
    // Searches for the previous action anew, so a client that removes actions while walking must
    // fetch the next one before the removal; an action no longer listed gives null.
    DCKAction* NextAction(int kind, DCKAction* previous) override {
        std::lock_guard lock(m_mutex);
        auto it = std::find(m_list.begin(), m_list.end(), previous);
        if (it == m_list.end()) return nullptr;
        return NextLocked(kind, it + 1);
    }
    int Start() override {
        std::lock_guard lock(m_mutex);
        for (Action* a : m_list) a->Reset();
        m_current = nullptr;
        m_running = m_open = 1;
        m_ended = m_stopping = 0;
        m_state = 'R';
        // The first timed step is due one full period from now. The thread may be sleeping without
        // a deadline, and ChangedLocked wakes it to take up this one.
        m_nextStep = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_script->periodMs);
        ChangedLocked();
        return 0;
    }
    void ReportError() override {
        std::lock_guard lock(m_mutex);
        ++m_reportedErrors;
    }
    // Leaves the error by passing over the failed action: its next step completes it whatever
    // steps and failures remain. Calling Retry on the action afterwards clears the mark and runs
    // it again. Outside state 'E' nothing changes and the result is 1.
    int Continue() override {
        std::lock_guard lock(m_mutex);
        if (m_state != 'E') return 1;
        m_state = m_current && m_current->m_kind == DCKAction::kConnection ? 'C' : 'R';
        if (m_current) m_current->m_skip = 1;
        ChangedLocked();
        return 0;
    }
    // Returns 1 while the line exists, so a caller can count the index up from 0 until it gets 0.
    // The lines are those of the latest failure and stay until the next one.
    int GetErrorLine(int index, char* buffer, int size, int* key, int* flag) override {
        std::lock_guard lock(m_mutex);
        if (index < 0 || size_t(index) >= m_errorLines.size()) return 0;
        const ErrorLine& line = m_errorLines[size_t(index)];
        CopyOut(line.text, buffer, size);
        if (key) *key = line.key;
        if (flag) *flag = line.flag;
        return 1;
    }
    int GetLastErrorCode() override {
        std::lock_guard lock(m_mutex);
        return m_lastErrorCode;
    }
    int GetSetupErrorLine(int index, char* buffer, int size, int* key, int* flag) override {
        std::lock_guard lock(m_mutex);
        if (index < 0 || size_t(index) >= m_setupErrors.size()) return 0;
        CopyOut(m_setupErrors[size_t(index)], buffer, size);
        if (key) *key = 1;
        if (flag) *flag = 1;
        return 1;
    }

    // Asks the session's thread for one step and blocks until it is done. It must not be called
    // from the callback, which runs on that same thread and would wait for itself.
    void Step() {
        std::unique_lock lock(m_mutex);
        const uint64_t target = m_stepsDone + 1;
        ++m_stepsAsked;
        m_wake.notify_all();
        m_stepped.wait(lock, [&] { return m_stepsDone >= target || m_quit; });
    }

    // Every operation of an action locks its session through here.
    std::recursive_mutex& Mutex() { return m_mutex; }
    // Call with the mutex held. The callback is left to the session's thread, and several changes
    // made before it wakes are reported by one call.
    void ChangedLocked() {
        m_changed = true;
        m_wake.notify_all();
    }
    // Compares addresses only and does not look into the object, so a null pointer or another
    // session's action simply gives null.
    Action* Find(DCKAction* action) {
        for (auto& a : m_pool)
            if (a.get() == action) return a.get();
        return nullptr;
    }
    // Whether the kind-8 action, which ends the timed part, is among the list.
    int GroupDone(const Action& group) {
        auto it = std::find(m_list.begin(), m_list.end(), &group);
        return it != m_list.end() && (*it)->m_done;
    }
    // The answer to a waiting input ends the wait.
    void InputGivenLocked() {
        if (m_state == 'I') m_state = m_current && m_current->m_kind == DCKAction::kConnection ? 'C' : 'R';
        ChangedLocked();
    }
    Action* Current() { return m_current; }

private:
    int SetFlag(int& flag, int on) {
        std::lock_guard lock(m_mutex);
        flag = on ? 1 : 0;
        ChangedLocked();
        return 0;
    }
    DCKAction* NextLocked(int kind, std::vector<Action*>::iterator from) {
        for (auto it = from; it != m_list.end(); ++it)
            if (kind == 0 || (*it)->m_kind == kind) return *it;
        return nullptr;
    }
    // Picks the first enabled action after the given one, or from the head of the list for null.
    // Enablement counts only at this moment: disabling the current action does not interrupt it.
    Action* NextToRun(Action* after) {
        auto it = after ? std::find(m_list.begin(), m_list.end(), after) : m_list.begin();
        if (after && it != m_list.end()) ++it;
        for (; it != m_list.end(); ++it)
            if ((*it)->m_enabled) return *it;
        return nullptr;
    }
    // The single way a run ends: 'F' when the list is used up, 'X' when stopped. With m_running
    // cleared, later steps do nothing until Start.
    void Finish(char state) {
        m_state = state;
        m_running = m_open = 0;
        m_stopping = 0;
        m_ended = 1;
        m_current = nullptr;
    }
    // One step of the run.
    void StepLocked() {
        if (!m_running) return;
        if (m_stopping) {
            Finish('X');
            return;
        }
        if (m_state == 'I' || m_state == 'E') return;
        if (!m_current) m_current = NextToRun(nullptr);
        Action* a = m_current;
        if (!a) {
            Finish('F');
            return;
        }
        const KindScript& k = a->m_script;
        m_state = a->m_kind == DCKAction::kConnection ? 'C' : 'R';
        if (!a->m_skip) {
            // Returning with m_left untouched means that waiting uses up none of the action's
            // steps.
            if (a->m_kind == DCKAction::kConfirmPause && !a->m_confirmed) {
                m_state = 'I';
                return;
            }
            if (a->m_kind == DCKAction::kQuestion && k.question && !a->m_answered) {
                m_state = 'I';
                return;
            }
            if (a->m_kind == DCKAction::kConnection && !k.message.empty() && !a->m_acknowledged) {
                m_state = 'I';
                return;
            }
            // Each failure takes one step and no work. With Fail=1 and Steps=3, the first step
            // goes to 'E'; after Continue and Retry, three more steps finish the action.
            if (a->m_failuresLeft > 0) {
                --a->m_failuresLeft;
                m_state = 'E';
                // A failure without a scripted code reports 1, so the last error code is not 0
                // after it.
                m_lastErrorCode = k.errorCode ? k.errorCode : 1;
                m_errorLines = k.errorLines;
                return;
            }
            // With Steps=3 the count goes 3, 2, 1, 0, and the third step falls through to
            // completion.
            if (--a->m_left > 0) return;
        }
        a->m_done = 1;
        a->m_skip = 0;
        // The completing step already moves on to the next action, or ends the run when there is
        // none. A question of the next action is met only at the following step.
        m_current = NextToRun(a);
        if (!m_current) Finish('F');
        else m_state = m_current->m_kind == DCKAction::kConnection ? 'C' : 'R';
    }
    // The thread's loop. Pending changes are reported first, then requested steps are taken, and
    // timed steps run only when neither is waiting.
    void Run() {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (m_changed) {
                m_changed = false;
                // The mutex is released around the callback so that other threads can use the
                // session while the client handles the change.
                lock.unlock();
                if (m_callback) m_callback(m_context);
                lock.lock();
                continue;
            }
            if (m_stepsAsked > m_stepsDone) {
                StepLocked();
                ++m_stepsDone;
                m_changed = true;
                // The asker is told once the step's callback has been made.
                lock.unlock();
                if (m_callback) m_callback(m_context);
                lock.lock();
                m_changed = false;
                m_stepped.notify_all();
                continue;
            }
            auto wakeUp = [&] { return m_quit || m_changed || m_stepsAsked > m_stepsDone; };
            // A period of 0 or less turns the timer off, and the session then moves only through
            // Step. Without a run in progress the thread sleeps until something changes.
            if (m_running && m_script->periodMs > 0) {
                if (!m_wake.wait_until(lock, m_nextStep, wakeUp)) {
                    // Adds to the planned time and not to the current one, so slow callbacks do
                    // not shift the schedule: with a period of 500, steps fall due 500, 1000 and
                    // 1500 ms after Start.
                    m_nextStep += std::chrono::milliseconds(m_script->periodMs);
                    StepLocked();
                    m_changed = true;
                }
            } else {
                m_wake.wait(lock, wakeUp);
            }
        }
        // Releases a caller still blocked in Step when the session is being destroyed.
        m_stepped.notify_all();
    }

    std::shared_ptr<const Script> m_script;
    DCKStateCallback m_callback;
    void* m_context;
    std::recursive_mutex m_mutex;
    // The _any variant is required because std::condition_variable works only with std::mutex, and
    // this mutex is recursive.
    std::condition_variable_any m_wake, m_stepped;
    std::thread m_thread;
    bool m_quit = false, m_changed = false;
    // The thread owes a step as long as asked is greater than done. Timed steps are not counted in
    // either.
    uint64_t m_stepsAsked = 0, m_stepsDone = 0;
    std::chrono::steady_clock::time_point m_nextStep;

    // 'F' is also the state before the first Start; m_ended tells a finished run from one not yet
    // begun.
    char m_state = 'F';
    int m_initialized = 0, m_running = 0, m_open = 0, m_ended = 0, m_stopping = 0;
    int m_published = 0, m_autoUpdate = 0;
    int m_addCount = 0, m_reportedErrors = 0, m_lastErrorCode = 0;
    std::string m_dataSource, m_loginName;
    std::vector<std::string> m_setupErrors;
    std::vector<ErrorLine> m_errorLines;
    std::vector<std::unique_ptr<Action>> m_pool;
    // Order of adding is order of running. The pointers belong to m_pool.
    std::vector<Action*> m_list;
    Action* m_current = nullptr;
};

// Holds the session's mutex to the end of the enclosing method, so the action cannot change under
// the session's thread.
#define OV_LOCK std::lock_guard lock(m_session.Mutex())

int Action::GetName(char* buffer, int size) {
    OV_LOCK;
    CopyOut(m_name, buffer, size);
    return 0;
}

int Action::GetStatusText(char* buffer, int size, int* cookie, int* canAct) {
    OV_LOCK;
    if (m_script.statusFails) return 1;
    const long steps = std::max(1L, m_script.steps);
    // With Steps=4 and one step taken, m_left is 3 and the text ends in "1 of 4".
    CopyOut(m_name + ": " + std::to_string(steps - m_left) + " of " + std::to_string(steps), buffer, size);
    if (cookie) *cookie = m_kind;
    if (canAct) *canAct = m_script.optional;
    return 0;
}

int Action::GetTimeEstimate(long* total, long* remaining) {
    OV_LOCK;
    if (m_script.estimateFails) return 1;
    const long steps = std::max(1L, m_script.steps);
    const long estimate = m_script.estimate;
    if (total) *total = estimate;
    // Scales the estimate by the steps left: 30 seconds with 2 of 3 steps left gives 20. The test
    // of m_done is needed because a skipped action completes with steps still in m_left. An
    // unknown estimate stays -1.
    if (remaining) *remaining = estimate < 0 ? -1 : m_done ? 0 : estimate * m_left / steps;
    return 0;
}

int Action::GetProgress(long* total, long* remaining, int) {
    OV_LOCK;
    if (total) *total = std::max(1L, m_script.steps);
    if (remaining) *remaining = m_done ? 0 : m_left;
    return 0;
}

int Action::IsEnabled() {
    OV_LOCK;
    return m_enabled;
}

int Action::IsGroupDone() {
    OV_LOCK;
    return m_done;
}

int Action::IsActive() {
    OV_LOCK;
    return m_active;
}

// Clears the skip mark, so it takes effect only when called after Continue, which sets it. The
// state is not changed here: a session in 'E' stays there until Continue. Failures already used up
// are not restored.
int Action::Retry() {
    OV_LOCK;
    m_skip = 0;
    m_left = std::max(1L, m_script.steps);
    m_session.ChangedLocked();
    return 0;
}

int Action::SetEnabled(int on) {
    OV_LOCK;
    m_enabled = on ? 1 : 0;
    m_session.ChangedLocked();
    return 0;
}

int Action::SetActive(int on) {
    OV_LOCK;
    m_active = on ? 1 : 0;
    return 0;
}

// Changes nothing in the session; it succeeds for an optional action and returns 1 for others.
int Action::Act(int, int) {
    OV_LOCK;
    return m_script.optional ? 0 : 1;
}

// Confirming before the pause is reached is recorded, and the run then passes without waiting.
// Confirm(0) during the pause leaves 'I' for a moment, but the next step finds no confirmation and
// waits again.
int Action::Confirm(int on) {
    OV_LOCK;
    if (m_kind != kConfirmPause) return 1;
    m_confirmed = on ? 1 : 0;
    if (m_session.Current() == this) m_session.InputGivenLocked();
    return 0;
}

int Action::IsConfirmed() {
    OV_LOCK;
    return m_confirmed;
}

int Action::SetConnection(const char* connString, const char* setupText) {
    OV_LOCK;
    if (connString) m_connString = connString;
    if (setupText) m_setupText = setupText;
    return 0;
}

// The interface fixes both buffers at 256 bytes, so longer texts are cut to 255.
// GetConnectionString serves a longer connect string.
int Action::GetConnection(char* connString, char* setupText) {
    OV_LOCK;
    CopyOut(m_connString, connString, 256);
    CopyOut(m_setupText, setupText, 256);
    return 0;
}

// A result of size or more means the copy was cut: a 300-byte string with size 256 returns 300 and
// copies 255.
int Action::GetConnectionString(char* buffer, int size) {
    OV_LOCK;
    CopyOut(m_connString, buffer, size);
    return static_cast<int>(m_connString.size());
}

int Action::SetParameters(long first, long second) {
    OV_LOCK;
    m_param1 = first;
    m_param2 = second;
    return 0;
}

int Action::GetParameters(long* first, long* second) {
    OV_LOCK;
    if (first) *first = m_param1;
    if (second) *second = m_param2;
    return 0;
}

int Action::GetMessage(char* buffer, int size) {
    OV_LOCK;
    CopyOut(m_script.message, buffer, size);
    return m_script.message.empty() ? 1 : 0;
}

// The argument is not looked at: either value ends the wait for the message.
int Action::Acknowledge(int) {
    OV_LOCK;
    m_acknowledged = 1;
    if (m_session.Current() == this) m_session.InputGivenLocked();
    return 0;
}

char Action::GetQuestionState() {
    OV_LOCK;
    return m_script.question;
}

// The step checks only that an answer came, so yes and no both let the run go on.
int Action::AnswerInput(int yes, int) {
    OV_LOCK;
    m_answered = 1;
    m_answer = yes;
    if (m_session.Current() == this) m_session.InputGivenLocked();
    return 0;
}

int Action::AnswerOther(int yes, int flag) { return AnswerInput(yes, flag); }

#undef OV_LOCK

}  // namespace

// An empty folder name or a file that cannot be opened gives the default script and no error, so a
// session can run without one.
std::shared_ptr<const Script> LoadScript(const std::string& folder) {
    auto script = std::make_shared<Script>();
    std::string error;
    auto profile = folder.empty() ? std::nullopt : ov::Profile::Open(folder + "/dockui.ini", error);
    if (!profile) return script;
    const ov::Profile& p = *profile;
    script->periodMs = Number(p, "Session", "Period", 500);
    script->createStatus = int(Number(p, "Session", "CreateStatus", 0));
    script->acceptErrorAction = int(Number(p, "Session", "AcceptErrorAction", 0));
    script->failAddAction = int(Number(p, "Session", "FailAddAction", 0));
    // Numbering starts at 1 and stops at the first gap: SetupError1 and SetupError3 without
    // SetupError2 yield one line.
    for (int i = 1; p.Has("Session", "SetupError" + std::to_string(i)); ++i)
        script->setupErrors.push_back(p.Get("Session", "SetupError" + std::to_string(i)));
    for (const std::string& section : p.Sections()) {
        if (!ov::StartsWithNoCase(section, "Kind ")) continue;
        // Skips the five characters of "Kind ", so the section "Kind 15" gives 15.
        const int kind = std::atoi(section.c_str() + 5);
        KindScript& k = script->kinds[kind];
        k.name = p.Get(section, "Name");
        k.estimate = Number(p, section, "Estimate", -1);
        k.estimateFails = int(Number(p, section, "EstimateFails", 0));
        k.steps = std::max(1L, Number(p, section, "Steps", 1));
        k.hidden = int(Number(p, section, "Hidden", 0));
        k.optional = int(Number(p, section, "Optional", 0));
        k.group = int(Number(p, section, "Group", 0));
        k.statusFails = int(Number(p, section, "StatusFails", 0));
        k.failures = int(Number(p, section, "Fail", 0));
        k.errorCode = int(Number(p, section, "ErrorCode", 0));
        for (int i = 1; p.Has(section, "Error" + std::to_string(i)); ++i)
            k.errorLines.push_back(ParseErrorLine(p.Get(section, "Error" + std::to_string(i))));
        const std::string question = p.Get(section, "Question");
        // Only the first letter counts. Zero means no question, and the run then does not stop at
        // that action.
        k.question = question.empty() ? 0 : question[0];
        k.message = p.Get(section, "Message");
    }
    return script;
}


DCKDockUI* NewSession(std::shared_ptr<const Script> script, DCKStateCallback callback, void* context) {
    return new Session(std::move(script), callback, context);
}

// The cast is needed because the interface's destructor is protected, so deleting through the base
// would not compile.
void DeleteSession(DCKDockUI* session) { delete static_cast<Session*>(session); }

void StepSession(DCKDockUI* session) { static_cast<Session*>(session)->Step(); }

}  // namespace dockui
