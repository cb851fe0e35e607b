/*
 * Moves values between a window's controls and variables, in one direction per run, and checks
 * them on the way back. runDataExchange() passes a DataExchange to the caller's function, and the
 * ddx and ddv calls take the direction and the failed flag from it. A ddx call records its control
 * there, so a ddv check belongs right after the ddx call of its value: that control gets the limit
 * or, on failure, the focus. Once a step has failed, the later ones return at once and leave their
 * variables as they were.
 */
#include "platform/ui/data_exchange.h"

#include <algorithm>
#include <charconv>

#include "platform/core/resource.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog_nav.h"
#include "platform/ui/edit.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

namespace ovui {

namespace {
std::string layerText(uint16_t id) {
    std::string text;
    if (ov::LoadString(id, text)) return text;
    if (id == kMsgIntegerNeeded) return "Please enter an integer.";
    if (id == kMsgTextTooLong) return "Please enter no more than %1 characters.";
    return "Please enter an integer between %1 and %2.";
}

// %1 and %2 replaced by the arguments.
std::string fill(std::string text, const std::string& a1, const std::string& a2) {
    std::string out;
    // One pass over the pattern, so a %1 inside an argument is not replaced again. "%1 and %2"
    // with 1 and 99 gives "1 and 99".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? a1 : a2;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void failWith(DataExchange& dx, const std::string& text) {
    Prompt::instance().messageBox(&dx.owner(), text, "", MB_OK | MB_ICONEXCLAMATION);
    dx.fail();
}

// An optional sign and digits between blanks, within int.
bool parseInt(const std::string& text, int& value) {
    size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
    if (b == std::string::npos) return false;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    // from_chars takes a minus but no plus, so the plus is skipped here; a lone "+" then has no
    // digits and fails.
    if (*first == '+') ++first;
    int v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    // "12a" stops before the a and fails on end; 3000000000 doesn't fit a 32-bit int and fails on
    // ec. value is written on success only.
    if (ec != std::errc() || end != last) return false;
    value = v;
    return true;
}

void toWindow(Window* w, const std::string& text) {
    if (w->text() != text) w->setText(text);
}
}  // namespace

Window* DataExchange::prepareControl(uint32_t id) {
    // Replaced even when there is no such control; a later failure then has nowhere to put the
    // focus.
    m_last = m_owner.childFromControlId(id);
    return m_last;
}

bool runDataExchange(Window& owner, bool saveAndValidate, const std::function<void(DataExchange&)>& exchange) {
    DataExchange dx(owner, saveAndValidate);
    exchange(dx);
    if (!dx.failed()) return true;
    if (Window* control = dx.lastControl()) gotoDialogControl(control);
    return false;
}

void ddxText(DataExchange& dx, uint32_t id, std::string& value) {
    if (dx.failed()) return;
    Window* w = dx.prepareControl(id);
    if (!w) return;
    if (dx.saveAndValidate())
        value = w->text();
    else
        toWindow(w, value);
}

void ddxText(DataExchange& dx, uint32_t id, int& value) {
    if (dx.failed()) return;
    Window* w = dx.prepareControl(id);
    if (!w) return;
    if (!dx.saveAndValidate()) {
        toWindow(w, std::to_string(value));
        return;
    }
    if (!parseInt(w->text(), value)) failWith(dx, layerText(kMsgIntegerNeeded));
}

void ddxCheck(DataExchange& dx, uint32_t id, int& value) {
    if (dx.failed()) return;
    auto* b = dynamic_cast<Button*>(dx.prepareControl(id));
    if (!b) return;
    if (dx.saveAndValidate())
        value = b->getCheck();
    else
        b->setCheck(value >= 0 && value <= 2 ? value : 0);
}

void ddxRadio(DataExchange& dx, uint32_t firstId, int& value) {
    if (dx.failed()) return;
    Window* first = dx.prepareControl(firstId);
    Window* parent = first ? first->parent() : nullptr;
    if (!parent) return;
    const std::vector<Window*> list = parent->children();
    size_t at = 0;
    while (at < list.size() && list[at] != first) ++at;
    int index = 0, checked = -1;
    for (size_t i = at; i < list.size(); ++i) {
        // The first button usually carries WS_GROUP itself, so the flag ends the walk only from
        // the next control on.
        if (i != at && (list[i]->style() & WS_GROUP)) break;
        auto* b = dynamic_cast<Button*>(list[i]);
        // Other controls in the group are passed over without counting: for radio, label, radio
        // with the last one checked, value becomes 1.
        if (!b || b->kind() != BS_AUTORADIOBUTTON) continue;
        if (dx.saveAndValidate()) {
            if (checked < 0 && b->getCheck() == 1) checked = index;
        } else {
            b->setCheck(index == value ? 1 : 0);
        }
        ++index;
    }
    if (dx.saveAndValidate()) value = checked;
}

void ddxCBString(DataExchange& dx, uint32_t id, std::string& value) {
    if (dx.failed()) return;
    Window* w = dx.prepareControl(id);
    if (!w) return;
    if (dx.saveAndValidate()) {
        value = w->text();
        return;
    }
    auto* combo = dynamic_cast<ComboBox*>(w);
    if (combo && (combo->style() & 0x3) == CBS_DROPDOWNLIST) {
        // A list has no free text to set, so a row is selected instead, searching from the top. A
        // value that begins no row clears the selection rather than leave the old one standing.
        if (combo->selectString(-1, value) < 0) combo->setCurSel(-1);
        return;
    }
    toWindow(w, value);
}

void ddvMinMaxInt(DataExchange& dx, int value, int min, int max) {
    if (dx.failed() || !dx.saveAndValidate() || (value >= min && value <= max)) return;
    failWith(dx, fill(layerText(kMsgIntegerRange), std::to_string(min), std::to_string(max)));
}

void ddvMaxChars(DataExchange& dx, const std::string& value, int count) {
    if (dx.failed()) return;
    if (!dx.saveAndValidate()) {
        if (auto* edit = dynamic_cast<Edit*>(dx.lastControl())) edit->setLimitText(count);
        else if (auto* combo = dynamic_cast<ComboBox*>(dx.lastControl())) combo->limitText(count);
        return;
    }
    // Counted in characters, as the controls count them.
    size_t chars = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte letter
    // counts as one.
    for (unsigned char c : value) chars += (c & 0xC0) != 0x80;
    // A negative count is raised to 0 first, since converting it to size_t would make it huge.
    if (chars > size_t(std::max(count, 0))) failWith(dx, fill(layerText(kMsgTextTooLong), std::to_string(count), std::string()));
}

}  // namespace ovui
