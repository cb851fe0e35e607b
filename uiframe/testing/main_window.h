// The framework's test main window: a main frame with its workspace, the hidden host child the
// frame manager activates when it clears a view, and the document template whose views are
// applets, set as the applets' creation context. It routes the navigation commands to the frame
// manager's history as the client program does.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/workspace.h"

class COVDocTemplate;
class COVFrameMgr;

namespace uiframe::test {

class TestMainWindow : public ovui::MainFrame {
public:
    // Made at rect on the screen; it becomes the application's main window and gives the frame
    // manager its host child.
    bool make(COVFrameMgr& frameMgr, const ovui::Rect& rect = {0, 0, 1024, 768});
    ovui::ChildFrame* hostChild() const { return m_host; }
    COVDocTemplate* docTemplate() const { return m_template; }

    // The navigation commands: back, forward, one step up, and the history bar's step buttons.
    static constexpr uint32_t kCmdGoBack = 15388, kCmdGoForward = 15389, kCmdStepUp = 15393;
    static constexpr uint32_t kCmdFirstStep = 19500, kCmdLastStep = 19599;

    // The application methods' commands, as the client program answers them.
    std::vector<uint32_t> methodCommands;
    // The frame manager whose posted commands this window answers.
    COVFrameMgr* frameMgr = nullptr;
    // What the answers did that has no frame-manager effect yet: the view menu shown, new
    // records asked of the active applet (the command), drags started, re-logons (data source
    // and user, and the password taken from the frame manager), printer orientations and the
    // report menu's commands.
    int viewMenus = 0;
    std::vector<uint32_t> newRecords;
    int dragStarts = 0;
    std::vector<std::string> reconnects;
    std::vector<std::string> reconnectPasswords;
    std::vector<int> orientations;
    std::vector<uint32_t> reportCommands;

protected:
    bool handleCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) override;
    intptr_t onMessage(const ovui::Message& msg) override;

private:
    bool HistoryCommand(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI);
    ovui::ChildFrame* m_host = nullptr;
    COVDocTemplate* m_template = nullptr;
};

}  // namespace uiframe::test
