// Data exchange between a window's controls and its members: doDataExchange runs the ddx and ddv
// functions one after another; the first failure shows its message, puts the focus back on its
// control and stops the exchange.
#pragma once
#include <cstdint>
#include <functional>

namespace ovui {

class Window;

class DataExchange {
public:
    DataExchange(Window& owner, bool saveAndValidate) : m_owner(owner), m_save(saveAndValidate) {}
    Window& owner() const { return m_owner; }
    bool saveAndValidate() const { return m_save; }
    bool failed() const { return m_failed; }
    // The control with id, remembered as the one a failure goes back to.
    Window* prepareControl(uint32_t id);
    Window* lastControl() const { return m_last; }
    void fail() { m_failed = true; }

private:
    Window& m_owner;
    bool m_save;
    bool m_failed = false;
    Window* m_last = nullptr;
};

// Runs exchange over owner's controls; false when a step failed.
bool runDataExchange(Window& owner, bool saveAndValidate, const std::function<void(DataExchange&)>& exchange);

}  // namespace ovui
