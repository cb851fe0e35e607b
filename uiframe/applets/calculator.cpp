/*
 * Runs a modeless pocket calculator that belongs to a popup and hands one number back to it. Keys,
 * characters and button presses all end as command ids in Command, which sends them on to Entry,
 * Backspace, Clear, Operation or Close. The display text is the entry being typed, while
 * m_accumulator holds the left side and m_operand the right side of the pending m_nOperation. A
 * null number means its value still has to be read from the display; one that is set means a
 * result is showing and the next digit replaces it. Closing goes through the popup's Finish, and
 * GetFinalValue settles whatever is still pending.
 */
#include "uiframe/applets/calculator.h"

#include <algorithm>
#include <cmath>

#include "common/locale.h"
#include "objmgr/model/model.h"
#include "platform/core/resource.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "uiframe/applets/popup.h"
#include "uiframe/shell/frame_mgr.h"

namespace {

constexpr std::string_view kDigits = "0123456789";

// The first n characters of text, never splitting one.
std::string FirstChars(const std::string& text, int n) {
    // Steps by whole characters, so the cut stays valid for multi-byte text; n of zero or less
    // gives an empty string.
    size_t at = 0;
    for (int i = 0; i < n && at < text.size(); ++i) at = ov::NextChar(text, at);
    return text.substr(0, at);
}

int CharCount(std::string_view text) { return static_cast<int>(ov::CharCount(text)); }

}  // namespace

COVCalculatorDlg::COVCalculatorDlg(COVPopup* popup, COVFrameMgr* frameMgr, const COVNumber& start, OPERATORTYPE op)
    : ovui::Dialog(kTemplateId, popup), m_nOperation(op), m_pFrameMgr(frameMgr), m_pPopup(popup) {
    COVModel* model = frameMgr ? frameMgr->GetModel() : nullptr;
    m_strDecimal = model ? model->GetLocaleProfile(OVFMT_DECIMAL_SEP) : COVDatum::GetLocale()->GetDefaultFormat(OVFMT_DECIMAL_SEP);
    // An empty separator would be found at position 0 by MarkDecimal, and every display would seem
    // to have a decimal point.
    if (m_strDecimal.empty()) m_strDecimal = ".";
    // Kept untouched as the answer after a cancel or an error, see GetFinalValue.
    m_start.Copy(start);
    m_accumulator = static_cast<double>(start);
    // The operand starts as the neutral value of the operation, so pressing equals at once gives
    // the start value back: 5 * 1 or 5 + 0 is 5. Without an operation it is null.
    switch (op) {
    case OPERATOR_DIVIDE:
    case OPERATOR_MULTIPLY: m_operand = 1.0; break;
    case OPERATOR_SUBTRACT:
    case OPERATOR_ADD: m_operand = 0.0; break;
    default: m_operand.Init(0); break;
    }
    m_strDisplay = Format(m_accumulator);
    MarkDecimal();
}

// The position is a byte offset into m_strDisplay, or -1 when there is no separator. It has to be
// renewed whenever the text before the separator changes.
void COVCalculatorDlg::MarkDecimal() {
    const size_t at = m_strDisplay.find(m_strDecimal);
    m_nDecimalPosition = at == std::string::npos ? -1 : static_cast<int>(at);
}

bool COVCalculatorDlg::Create() { return createModeless(m_pPopup); }

std::string COVCalculatorDlg::Format(const COVNumber& value) const {
    std::string text;
    if (!value.IsNull()) value.GetAsFormattedString(text, kDisplayFormat);
    return text;
}

// Leaves the number null when the display is empty or can't be read.
void COVCalculatorDlg::Parse(COVNumber& into) const {
    COVNumber read;
    if (m_strDisplay.empty() || read.SetAsFormattedString(m_strDisplay.c_str(), kDisplayFormat) != 0) {
        into.Init(0);
        return;
    }
    into = static_cast<double>(read);
}

// Rewrites the typed digits in the display format. Callers do this only while there is no
// separator, as new grouping would shift m_nDecimalPosition. Text that can't be read stays as
// typed.
void COVCalculatorDlg::Regroup() {
    if (m_strDisplay.empty() || m_strDisplay == "-") return;
    const bool negative = m_strDisplay[0] == '-';
    if (m_formatter.SetAsFormattedString(m_strDisplay.c_str(), kDisplayFormat) != 0) return;
    std::string text = Format(m_formatter);
    // A typed "-0" keeps its sign.
    if (negative && (text.empty() || text[0] != '-')) text.insert(0, "-");
    m_strDisplay = text;
}

// The sign doesn't count towards kMaxChars, so a full entry can still be negated.
int COVCalculatorDlg::DisplayLengthWithoutSign() const {
    const int n = CharCount(m_strDisplay);
    return !m_strDisplay.empty() && m_strDisplay[0] == '-' ? n - 1 : n;
}

void COVCalculatorDlg::ShowDisplay() {
    if (ovui::Window* display = getDlgItem(kDisplay)) display->setText(m_strDisplay);
}

bool COVCalculatorDlg::onInitDialog() {
    if (ovui::Window* decimal = getDlgItem(kDecimal)) decimal->setText(m_strDecimal);
    ShowDisplay();
    show(ovui::SW_SHOW);
    updateWindow();
    return false;
}

uint32_t COVCalculatorDlg::onHelpHitTest(ovui::Point) { return kHelpContext; }

bool COVCalculatorDlg::preTranslateMessage(ovui::Message& msg) {
    ovui::Window* target = ovui::Window::fromId(msg.hwnd);
    const bool mine = target && (target == this || target->isChild(this));
    // Key messages for a child control go to the dialog itself, so the keys work whichever button
    // has the focus.
    if (!mine || ovui::Application::contextHelpMode() || !COVPopup::IsKeyTargetMessage(msg)) return false;
    sendMessage(msg.message, msg.wParam, msg.lParam);
    return true;
}

bool COVCalculatorDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    // Command trusts this range: Entry uses id - kDigit0 as an index into kDigits. Id 0 does
    // nothing but return the focus to the popup.
    if (code == 0 && (id == 0 || (id >= kDigit0 && id <= kSubtract))) {
        Command(id);
        return true;
    }
    return ovui::Dialog::onCommand(id, code, control);
}

void COVCalculatorDlg::SendCommand(uint32_t id, uint32_t repeat) {
    const ovui::WindowId me = this->id();
    // A command such as equals or cancel can end the window, so each repeat first checks by the
    // saved id that it still exists. A repeat of 0 counts as one.
    for (uint32_t i = 0; i < std::max(repeat, 1u) && ovui::Window::isWindow(me); ++i)
        sendMessage(ovui::WM_COMMAND, ovui::makeWParam(id, 0), 0);
}

void COVCalculatorDlg::onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {
    // Shift itself, and the keys that come as characters, are no commands.
    if (!COVPopup::IsKeyTargetKey(vk)) return ovui::Dialog::onKeyDown(vk, repeat, flags);
    const bool shift = COVPopup::ShiftHeld();
    uint32_t id = 0;
    if (vk >= '0' && vk <= '9') {
        // Shift and the main keyboard's 8 is the multiplication sign; with the other digits it
        // types nothing.
        if (!shift) id = kDigit0 + (vk - '0');
        else if (vk == '8') id = kMultiply;
    } else if (vk >= ovui::VK_NUMPAD0 && vk <= ovui::VK_NUMPAD0 + 9) {
        id = kDigit0 + (vk - ovui::VK_NUMPAD0);
    } else {
        switch (vk) {
        case ovui::VK_ADD: id = kAdd; break;
        case ovui::VK_SUBTRACT: id = kSubtract; break;
        case ovui::VK_MULTIPLY: id = kMultiply; break;
        case ovui::VK_DIVIDE: id = kDivide; break;
        case ovui::VK_DECIMAL: id = kDecimal; break;
        case ovui::VK_BACK: id = kBackspace; break;
        case ovui::VK_RETURN: id = kEquals; break;
        case ovui::VK_ESCAPE:
            // While the help flag is set, the first Escape just clears it; the next one cancels.
            if (m_bHelp) {
                m_bHelp = 0;
                return;
            }
            id = kCancel;
            break;
        case ovui::VK_F1:
            if (shift) {
                m_bHelp = 1;
                ovui::Application::enterContextHelpMode();
            } else {
                ovui::Help::instance().showContext(kHelpContext);
            }
            return;
        default: break;
        }
    }
    // An unknown key still sends id 0, which brings the focus back to the popup.
    if (!id) COVPopup::Beep();
    SendCommand(id, repeat);
}

void COVCalculatorDlg::onChar(uint32_t ch, uint32_t repeat, uint32_t) {
    uint32_t id = 0;
    switch (ch) {
    case '*': id = kMultiply; break;
    case '+': id = kAdd; break;
    case '-': id = kSubtract; break;
    case '/': id = kDivide; break;
    case '=': id = kEquals; break;
    default:
        // Compares the first byte only, so a separator outside ASCII is never matched here; the
        // numeric keypad's decimal key works with any separator.
        if (ch < 0x80 && ch == static_cast<unsigned char>(m_strDecimal[0])) id = kDecimal;
        break;
    }
    if (!id) COVPopup::Beep();
    SendCommand(id, repeat);
}

void COVCalculatorDlg::Command(uint32_t id) {
    // Taken before the command runs, since Close may destroy the window; the check at the end must
    // come before any member is read.
    const ovui::WindowId me = this->id();
    if (id != 0) {
        // After an error the accumulator can't be relied on for further steps, so only cancel and
        // the two clears get through.
        if (m_bError && id != kCancel && id != kClearEntry && id != kClearAll) {
            COVPopup::Beep();
        } else if (id <= kDigit9 || id == kDecimal || id == kChangeSign) {
            Entry(id);
        } else {
            switch (id) {
            case kClearEntry: Clear(false); break;
            case kClearAll: Clear(true); break;
            case kBackspace: Backspace(); break;
            case kCancel:
                // Marks the value as void, so that GetFinalValue returns the start value when the
                // popup finishes.
                m_bError = 1;
                Close();
                break;
            default: Operation(id); break;
            }
        }
    }
    // The keys go on reaching the calculator through the popup.
    if (ovui::Window::isWindow(me) && m_pPopup && m_pPopup->id()) m_pPopup->setFocus();
}

// Clearing the entry keeps the accumulator and the pending operation, so in 5 + 3 the 3 can be
// typed again.
void COVCalculatorDlg::Clear(bool all) {
    m_bError = 0;
    m_nDecimalPosition = -1;
    m_strDisplay.clear();
    if (all) {
        m_accumulator.Init(0);
        m_operand.Init(0);
        m_nOperation = OPERATOR_NONE;
    }
    ShowDisplay();
}

void COVCalculatorDlg::Backspace() {
    if (m_strDisplay.empty()) {
        COVPopup::Beep();
        return;
    }
    // When the text ends in the separator, all its bytes go at once and the entry is a whole
    // number again.
    if (m_nDecimalPosition >= 0 && m_strDisplay.size() == m_nDecimalPosition + m_strDecimal.size()) {
        m_strDisplay.resize(static_cast<size_t>(m_nDecimalPosition));
        m_nDecimalPosition = -1;
    } else {
        m_strDisplay = FirstChars(m_strDisplay, CharCount(m_strDisplay) - 1);
        if (m_nDecimalPosition < 0) Regroup();
    }
    ShowDisplay();
}

void COVCalculatorDlg::Entry(uint32_t id) {
    // A result is showing: the entry starts anew (change sign negates the result instead).
    COVNumber& result = m_nOperation == OPERATOR_NONE ? m_accumulator : m_operand;
    if (!result.IsNull()) {
        if (id == kChangeSign && m_nOperation == OPERATOR_NONE) {
            // GetFinalValue returns a set accumulator without reading the display, so it must
            // change together with the text.
            m_accumulator = -static_cast<double>(m_accumulator);
        } else if (id == kChangeSign) {
            // The operand becomes what the display will show: the shown value negated.
            COVNumber shown;
            // The operand still holds its neutral value while the display shows the accumulator.
            // After 5 + the change of sign shows -5 and makes the operand -5, so equals gives 0.
            Parse(shown);
            m_operand = -static_cast<double>(shown);
        } else {
            result.Init(0);
            m_strDisplay.clear();
            m_nDecimalPosition = -1;
        }
    }
    if (id == kDecimal) {
        if (m_nDecimalPosition >= 0 || DisplayLengthWithoutSign() + CharCount(m_strDecimal) > kMaxChars) {
            COVPopup::Beep();
            return;
        }
        m_nDecimalPosition = static_cast<int>(m_strDisplay.size());
        m_strDisplay += m_strDecimal;
    } else if (id == kChangeSign) {
        if (!m_strDisplay.empty() && m_strDisplay[0] == '-') {
            m_strDisplay.erase(0, 1);
            // The separator moves by the one byte of the sign: "-1.5" has it at 2, "1.5" at 1.
            if (m_nDecimalPosition > 0) --m_nDecimalPosition;
        } else {
            m_strDisplay.insert(0, "-");
            if (m_nDecimalPosition >= 0) ++m_nDecimalPosition;
        }
    } else {
        if (DisplayLengthWithoutSign() + 1 > kMaxChars) {
            COVPopup::Beep();
            return;
        }
        m_strDisplay += kDigits[id - kDigit0];
        if (m_nDecimalPosition < 0) Regroup();
    }
    ShowDisplay();
}

// Works out the pending operation, then makes id the new pending one. There is no precedence: in 2
// + 3 * 4 the multiply key first turns the accumulator into 5, and equals then gives 20.
void COVCalculatorDlg::Operation(uint32_t id) {
    // The entry: an operand nobody typed over stays as it is.
    if (m_nOperation != OPERATOR_NONE) {
        if (m_operand.IsNull()) Parse(m_operand);
    } else {
        Parse(m_accumulator);
    }
    const double a = static_cast<double>(m_accumulator), b = static_cast<double>(m_operand);
    switch (m_nOperation) {
    case OPERATOR_ADD: m_accumulator = a + b; break;
    case OPERATOR_SUBTRACT: m_accumulator = a - b; break;
    case OPERATOR_MULTIPLY: m_accumulator = a * b; break;
    case OPERATOR_DIVIDE:
        if (b == 0) {
            m_bError = 1;
            m_strDisplay.clear();
            if (m_pFrameMgr) m_strDisplay = m_pFrameMgr->GetLocalString(kMsgDivideByZero);
            else ov::LoadString(kMsgDivideByZero, m_strDisplay);
        } else {
            m_accumulator = a / b;
        }
        break;
    default: break;
    }
    // Cleared on the error path too, so the failed operation isn't run again.
    m_nOperation = OPERATOR_NONE;
    if (!m_bError) {
        m_strDisplay = Format(m_accumulator);
        if (CharCount(m_strDisplay) > kMaxChars) {
            // Too large a value is an error shown as asterisks. A smaller one that is merely too
            // long loses its tail in the display, while m_accumulator keeps full precision for the
            // next operation.
            if (std::fabs(static_cast<double>(m_accumulator)) >= kOverflow) {
                m_bError = 1;
                m_strDisplay.assign(static_cast<size_t>(kMaxChars), '*');
            } else {
                m_strDisplay = FirstChars(m_strDisplay, kMaxChars);
            }
        }
        MarkDecimal();
    }
    ShowDisplay();
    if (m_bError) return;
    switch (id) {
    case kAdd:
        m_nOperation = OPERATOR_ADD;
        // A neutral operand, not null, so that a second operator or equals pressed straight away
        // leaves the accumulator as it is, and the next digit starts a new entry.
        m_operand = 0.0;
        break;
    case kSubtract:
        m_nOperation = OPERATOR_SUBTRACT;
        m_operand = 0.0;
        break;
    case kMultiply:
        m_nOperation = OPERATOR_MULTIPLY;
        m_operand = 1.0;
        break;
    case kDivide:
        m_nOperation = OPERATOR_DIVIDE;
        m_operand = 1.0;
        break;
    default:
        // Equals ends the calculator, except when GetFinalValue is calling just for the result.
        if (!m_bSettling) Close();
        break;
    }
}

void COVCalculatorDlg::Close() {
    if (m_pPopup) m_pPopup->Finish();
}

COVNumber COVCalculatorDlg::GetFinalValue() {
    // Something is unsettled when an operation is pending or a typed entry hasn't been read yet.
    // After equals neither holds, and the accumulator is returned directly.
    if (!m_bError && (m_nOperation != OPERATOR_NONE || m_accumulator.IsNull())) {
        m_bSettling = true;
        Operation(kEquals);
        m_bSettling = false;
    }
    // Tested again because settling can itself fail, for example on a division by zero.
    if (m_bError) return m_start;
    return COVNumber(static_cast<double>(m_accumulator));
}
