/*
 * Destroys a control, or the window that holds it, from inside the notification the control sends
 * about its own change, and checks that the control's code can return from that. A key press makes
 * the control notify, Holder receives the code and destroys its victim, and the call then unwinds
 * through windows that are already gone. Edits and combo boxes each go through it with three kinds
 * of ownership.
 */
#include <gtest/gtest.h>

#include <utility>

#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/notify_form.h"

namespace ovui::test {
namespace {

// Holds a control and destroys it, or itself, when the control tells it of a change.
class Holder : public Window {
public:
    // The notification code that triggers the destruction; victim must be set as well, or the code
    // is only recorded.
    uint32_t destroyOn = 0;
    Window* victim = nullptr;
    std::vector<uint32_t> codes;
    bool make(Window* parent) {
        CreateParams p;
        p.parent = parent;
        p.rect = {0, 0, 300, 200};
        p.style = WS_CHILD | WS_VISIBLE;
        return create(p);
    }

protected:
    bool onCommand(uint32_t, uint32_t code, Window*) override {
        codes.push_back(code);
        // The victim is cleared before destroy is called, so a further notification sent during
        // the destruction finds none. The Holder object is a local of the test, so it outlives its
        // window even when it is its own victim.
        if (code == destroyOn && victim) std::exchange(victim, nullptr)->destroy();
        return true;
    }
};

TEST(ControlLifetime, AControlOrItsHolderDestroyedInTheControlsOwnChangeNotificationGoesSafely) {
    enum class Goes { Control, AutoDeletedControl, Holder };
    struct Case {
        const char* what;
        bool combo;
        Goes goes;
    };
    const Case cases[] = {
        {"an edit, typed into", false, Goes::Control},
        {"an edit that deletes itself", false, Goes::AutoDeletedControl},
        {"an edit's holder", false, Goes::Holder},
        {"a combo box, by an arrow", true, Goes::Control},
        {"a combo box that deletes itself", true, Goes::AutoDeletedControl},
        {"a combo box's holder", true, Goes::Holder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Env env;
        NotifyForm form;
        ASSERT_TRUE(form.make());
        Holder holder;
        ASSERT_TRUE(holder.make(&form));
        std::unique_ptr<Window> owned;
        Window* control = nullptr;
        if (c.combo) {
            auto combo = std::make_unique<ComboBox>();
            ASSERT_TRUE(combo->create(WS_VISIBLE | CBS_DROPDOWNLIST, {10, 10, 150, 110}, &holder, 11));
            combo->addString("one");
            combo->addString("two");
            // Selecting the first item before destroyOn is set leaves the down arrow as the change
            // that triggers the destruction, moving from "one" to "two".
            combo->setCurSel(0);
            holder.destroyOn = CBN_SELCHANGE;
            control = combo.get();
            owned = std::move(combo);
        } else {
            auto edit = std::make_unique<Edit>();
            ASSERT_TRUE(edit->create(WS_VISIBLE, {10, 10, 150, 30}, &holder, 12));
            holder.destroyOn = EN_CHANGE;
            control = edit.get();
            owned = std::move(edit);
        }
        if (c.goes == Goes::AutoDeletedControl) {
            // Ownership moves to the window here; if owned kept the pointer as well, the control
            // would be deleted twice.
            control->setAutoDelete(true);
            owned.release();  // the control deletes itself with its window
        }
        holder.victim = c.goes == Goes::Holder ? static_cast<Window*>(&holder) : control;
        // Taken now because an auto-deleted control can no longer be asked for its id afterwards.
        const WindowId controlId = control->id();
        control->setFocus();
        if (c.combo) env.key(VK_DOWN);
        else env.type("x");
        env.pump();
        // This holds in all cases, since a holder takes its child control with it.
        EXPECT_FALSE(Window::isWindow(controlId));
        EXPECT_EQ(Window::isWindow(holder.id()), c.goes != Goes::Holder);
        EXPECT_EQ(holder.codes.back(), holder.destroyOn);
        EXPECT_EQ(holder.victim, nullptr);
    }
}

}  // namespace
}  // namespace ovui::test
