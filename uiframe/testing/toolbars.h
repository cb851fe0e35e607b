// The main window's toolbars as the client program makes them, for the framework's tests: one per
// toolbar definition of the model, in the repository's order (OVMakeToolBar), each command found
// by name in the test's small registry (its id and caption) and in the repository (its picture and
// tip); a command the registry does not list is left out. And an application that stands for the
// client program's.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "uiframe/shell/toolbar.h"  // the bars it owns

class COVFrameMgr;

namespace ovui {
class MainFrame;
}

namespace uiframe::test {

struct TestCommand {
    std::string name;
    uint32_t id = 0;
    std::string caption;
};

class TestToolbars {
public:
    // Control ids from kFirstId in order; false when a bar's window cannot be made.
    static constexpr uint32_t kFirstId = 59400;
    bool make(COVFrameMgr& frameMgr, ovui::MainFrame& frame, std::vector<TestCommand> registry, int height = 28);
    COVToolBar* find(const std::string& name) const;
    void clear() { bars.clear(); }

    std::vector<std::unique_ptr<COVToolBar>> bars;
};

// An application as the client program is one to the framework: its idle passes reach the frame
// manager's idle dispatch. It also answers the commands a test lists: an update handler that
// enables them and a command handler that records them.
class ShellApp : public ovui::Application {
public:
    bool onIdle(long count) override;
    bool onCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) override;

    COVFrameMgr* frameMgr = nullptr;
    std::vector<uint32_t> enabled;
    std::vector<uint32_t> commands;
};

}  // namespace uiframe::test
