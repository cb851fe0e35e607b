// Per-window timers over one deadline queue, and the clock that drives them: production arms one
// platform timer for the nearest deadline; tests install a virtual clock that moves from deadline
// to deadline.
#pragma once
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/ui/message.h"

namespace ovui {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on the clock's own scale; deadlines are on it too.
    virtual uint64_t elapsed() const = 0;
    // The tick count: elapsed milliseconds as a 32-bit word that wraps.
    virtual uint32_t tickCount() const = 0;
    virtual std::chrono::system_clock::time_point now() const = 0;
    // Called whenever the nearest deadline changes (0: none is left).
    virtual void schedule(uint64_t deadline) = 0;
};

class TimerService {
public:
    static TimerService& instance();

    // The clock in use; nullptr puts back the production clock.
    void setClock(Clock* clock);
    Clock& clock() const;

    // Intervals below the platform's minimum become 10 ms; the same id on a window replaces.
    void set(WindowId window, uintptr_t id, uint32_t ms);
    bool kill(WindowId window, uintptr_t id);
    void killAll(WindowId window);

    // The nearest deadline, or 0 when no timer is set.
    uint64_t nextDeadline() const;
    // One pass: every timer due at the clock's time fires once, re-armed from when it fires.
    void fireDue();

    static constexpr uint32_t kMinimumInterval = 10;

private:
    struct Entry {
        uint64_t deadline;
        uint64_t order;
        WindowId window;
        uintptr_t id;
        uint32_t interval;
    };
    void reschedule();
    std::vector<Entry> m_entries;
    uint64_t m_order = 0;
    Clock* m_clock = nullptr;
};

}  // namespace ovui
