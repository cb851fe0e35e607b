// COVScriptPausedDlg, asked at close while a guided script is paused: OK resumes the script and
// keeps the client open, any other answer lets the close go on.
#pragma once
#include <string>

#include "platform/ui/dialog.h"

class COVScriptPausedDlg : public ovui::Dialog {
public:
    static constexpr uint16_t kTemplate = 15074, kTextId = 15935, kMsgPaused = 21876;
    COVScriptPausedDlg(const std::string& scriptName, ovui::Window* parent);

protected:
    bool onInitDialog() override;

private:
    std::string m_strScriptName;
};
