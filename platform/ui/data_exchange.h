// Data exchange between a window's controls and its members: doDataExchange runs the ddx and ddv
// functions one after another; the first failure shows its message, puts the focus back on its
// control and stops the exchange.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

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

// The layer's messages of a failed exchange (English when no pack holds them).
inline constexpr uint16_t kMsgIntegerNeeded = 61712, kMsgIntegerRange = 61715, kMsgTextTooLong = 61716;

// Runs exchange over owner's controls; false when a step failed.
bool runDataExchange(Window& owner, bool saveAndValidate, const std::function<void(DataExchange&)>& exchange);

// A control's text (through text()/setText(); to the control only when it differs, so an unchanged
// one keeps its modify flag and sends no change).
void ddxText(DataExchange& dx, uint32_t id, std::string& value);
// An integer: from the control a text that is no integer or does not fit fails with 61712.
void ddxText(DataExchange& dx, uint32_t id, int& value);
// A check box's state: 0, 1 or 2 (indeterminate).
void ddxCheck(DataExchange& dx, uint32_t id, int& value);
// A radio group from its first button to the next WS_GROUP control: the index of the checked
// button (-1 when none is); to the controls the button at value is checked, the others not.
void ddxRadio(DataExchange& dx, uint32_t firstId, int& value);
// A combo box's text; to the control an editable combo gets the text, a list selects the first
// entry beginning with it.
void ddxCBString(DataExchange& dx, uint32_t id, std::string& value);
// From the controls only: a value outside [min, max] fails with 61715.
void ddvMinMaxInt(DataExchange& dx, int value, int min, int max);
// To the controls: the last exchanged edit or combo box takes at most count characters. From them:
// a longer value fails with 61716.
void ddvMaxChars(DataExchange& dx, const std::string& value, int count);

}  // namespace ovui
