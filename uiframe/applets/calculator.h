// COVCalculatorDlg, the content of the number popup: a modeless child dialog (template 11443)
// with the four operations, whose final value the popup writes back into its field. It is the
// popup's key target: virtual keys below Num Lock arrive as key-downs, other keys as characters,
// whether they were typed on the popup frame or on the calculator. States: entering (no pending
// operation), operation pending, error (division by zero, overflow, cancel).
#pragma once
#include <cstdint>
#include <string>

#include "common/number_value.h"
#include "platform/ui/dialog.h"
#include "uiframe/applets/ui_field.h"

class COVFrameMgr;
class COVPopup;

class COVCalculatorDlg : public ovui::Dialog {
public:
    static constexpr uint16_t kTemplateId = 11443;
    static constexpr uint32_t kHelpContext = 0x20000 + kTemplateId;
    // The commands of the template's buttons, and the display.
    static constexpr uint32_t kDigit0 = 11537, kDigit9 = 11546, kAdd = 11547, kBackspace = 11548, kCancel = 11549,
                              kClearEntry = 11550, kClearAll = 11551, kDecimal = 11552, kDivide = 11553,
                              kEquals = 11554, kMultiply = 11555, kChangeSign = 11556, kSubtract = 11557,
                              kDisplay = 11558;
    static constexpr uint16_t kMsgDivideByZero = 20605;
    // The longest display, without a leading minus sign.
    static constexpr int kMaxChars = 15;
    static constexpr double kOverflow = 999999999999.0;
    static constexpr const char* kDisplayFormat = "###,###,###,###,##0.###############";

    COVCalculatorDlg(COVPopup* popup, COVFrameMgr* frameMgr, const COVNumber& start, OPERATORTYPE op);
    // The dialog as a child of the popup; false when it cannot be made.
    bool Create();

    // The value to write back: the start value after an error, else the accumulator once a
    // pending operation (or an empty accumulator) has been settled.
    COVNumber GetFinalValue();
    const std::string& GetDisplay() const { return m_strDisplay; }
    int IsError() const { return m_bError; }
    int IsHelpPending() const { return m_bHelp; }
    OPERATORTYPE GetPendingOperation() const { return m_nOperation; }
    const std::string& GetDecimalSeparator() const { return m_strDecimal; }

protected:
    bool onInitDialog() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
    void onChar(uint32_t ch, uint32_t repeat, uint32_t flags) override;
    // The keys typed on the calculator and its buttons are its own, as those typed on the frame.
    bool preTranslateMessage(ovui::Message& msg) override;
    uint32_t onHelpHitTest(ovui::Point point) override;

private:
    void Command(uint32_t id);
    void SendCommand(uint32_t id, uint32_t repeat);
    void Clear(bool all);
    void Backspace();
    void Entry(uint32_t id);
    void Operation(uint32_t id);
    void Close();
    void ShowDisplay();
    // The decimal position of a shown result: where its separator is, -1 without one.
    void MarkDecimal();
    // The display parsed with the display format; an empty display reads as no value.
    void Parse(COVNumber& into) const;
    std::string Format(const COVNumber& value) const;
    // The display regrouped through the formatter.
    void Regroup();
    int DisplayLengthWithoutSign() const;

    int m_bError = 0;
    int m_bHelp = 0;
    int m_nDecimalPosition = -1;
    std::string m_strDecimal;
    std::string m_strDisplay;
    COVNumber m_accumulator, m_operand, m_start, m_formatter;
    OPERATORTYPE m_nOperation = OPERATOR_NONE;
    COVFrameMgr* m_pFrameMgr;
    COVPopup* m_pPopup;
    // Set while the final value settles a pending operation: equals then closes nothing.
    bool m_bSettling = false;
};
