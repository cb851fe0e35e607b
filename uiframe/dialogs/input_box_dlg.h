// COVInputBoxDlg: a prompt and a one-line answer pre-filled with a default, under a title, at a
// given screen position when both coordinates are above 0. OK gives the text exactly as typed,
// Cancel an empty one; the caller tells them apart by the result.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

namespace ovui {
class Edit;
class Static;
}  // namespace ovui

inline constexpr uint16_t OVDLG_INPUTBOX = 11460;
inline constexpr uint32_t OVIDC_INPUTBOX_EDIT = 11671, OVIDC_INPUTBOX_PROMPT = 11672;

class COVInputBoxDlg : public ovui::Dialog {
public:
    COVInputBoxDlg(const std::string& prompt, const std::string& title, const std::string& defaultText, int x, int y,
                   ovui::Window* parent = nullptr);
    ~COVInputBoxDlg() override;

    const std::string& GetEntered() const { return m_strEntered; }

protected:
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onInitDialog() override;
    void onOK() override;
    void onCancel() override;

    ovui::Static* m_ctlPrompt = nullptr;
    ovui::Edit* m_ctlEdit = nullptr;
    std::string m_strPrompt;
    std::string m_strTitle;
    std::string m_strDefault;
    int m_nX, m_nY;
    std::string m_strEntered;
};
