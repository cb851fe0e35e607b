// The thread's run loop as code below the user interface sees it: calls posted to the loop, and a
// nested wait that keeps serving them while it waits for descriptors (a program's end, a signal).
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

namespace ov {

// Posts a call to the loop; safe from any thread. The loop that runs next runs it.
void PostToLoop(std::function<void()> call);
// Runs the calls posted so far, in the order posted; their number.
size_t RunPostedCalls();
// Readable while posted calls wait to be run.
int PostedCallsDescriptor();

// A private signal made close-on-exec (no started program inherits it): raised by this process
// only, waited for through its descriptor.
class LoopSignal {
public:
    LoopSignal();
    ~LoopSignal();
    LoopSignal(const LoopSignal&) = delete;
    LoopSignal& operator=(const LoopSignal&) = delete;

    bool valid() const { return m_read >= 0; }
    // False when the signal could not be made.
    bool Raise();
    // Readable once raised, until cleared.
    int descriptor() const { return m_read; }
    void Clear();

private:
    int m_read = -1;
    int m_write = -1;
};

// Waits without time limit until one of descriptors becomes readable, running posted calls
// meanwhile: the index of the first readable one in the order given (an earlier one wins when
// several are), or -1 when the wait fails.
int WaitInLoop(const std::vector<int>& descriptors);

// The user interface's nested loop takes over WaitInLoop: it also dispatches its own events,
// refusing keys and clicks with a beep, and must run posted calls. Null restores the plain wait.
using LoopWaitHook = int (*)(const std::vector<int>& descriptors);
void SetLoopWaitHook(LoopWaitHook hook);

}  // namespace ov
