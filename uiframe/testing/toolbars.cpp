/*
 * Builds the model's toolbars for a test and supplies an application whose idle passes and command
 * answers the test can steer. make walks the model's toolbar definitions and hands OVMakeToolBar a
 * lookup that joins the test's registry with the model's command definitions; the finished bars
 * stay in bars, where find looks them up by name. ShellApp is set up through its public fields,
 * and the commands it handles collect in commands.
 */
#include "uiframe/testing/toolbars.h"

#include <algorithm>

#include "common/udf_app.h"
#include "platform/core/text.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/toolbar.h"
#include "uiframe/shell/toolbar_builder.h"
#include "uiframe/shell/udf_loader.h"

namespace uiframe::test {

// Appends to bars without emptying it, and a failure midway keeps the bars already made; ids
// restart at kFirstId, so call clear before making again.
bool TestToolbars::make(COVFrameMgr& frameMgr, ovui::MainFrame& frame, std::vector<TestCommand> registry, int height) {
    COVUdfLoader* model = frameMgr.m_pModel;
    if (!model) return false;
    const auto find = [model, registry](const std::string& name, OVToolBarCommand& command) {
        for (const TestCommand& entry : registry) {
            if (!ov::EqualsNoCase(entry.name, name)) continue;
            COVCommandDef* def = nullptr;
            size_t position = 0;
            // The first argument is 1 to start the enumeration and 0 to go on from position.
            for (int more = model->EnumCommandDefs(1, def, position); more && def;
                 more = model->EnumCommandDefs(0, def, position)) {
                if (!ov::EqualsNoCase(def->m_name, name)) continue;
                command = {def->m_name, def->m_bitmap, entry.caption, def->m_tooltip, "", entry.id, entry.id + 65536};
                return true;
            }
        }
        return false;
    };
    uint32_t id = kFirstId;
    COVToolbarDef* def = nullptr;
    int position = 0;
    for (int more = model->EnumToolbarDefs(1, def, position); more && def;
         more = model->EnumToolbarDefs(0, def, position)) {
        std::unique_ptr<COVToolBar> bar = OVMakeToolBar(frameMgr, frame, *def, id++, height, find);
        if (!bar) return false;
        bars.push_back(std::move(bar));
    }
    return true;
}

COVToolBar* TestToolbars::find(const std::string& name) const {
    for (const auto& bar : bars)
        if (ov::EqualsNoCase(bar->GetName(), name)) return bar.get();
    return nullptr;
}

bool ShellApp::onIdle(long count) {
    bool more = ovui::Application::onIdle(count);
    if (frameMgr && frameMgr->DispatchIdle(count) > 0) more = true;
    return more;
}

bool ShellApp::onCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) {
    // An id listed in enabled is claimed for every code, even one that neither branch below acts
    // on.
    if (std::find(enabled.begin(), enabled.end(), id) == enabled.end()) return ovui::Application::onCmdMsg(id, code, cmdUI);
    if (code == ovui::CN_UPDATE_COMMAND_UI && cmdUI) cmdUI->enable(true);
    if (code == ovui::CN_COMMAND) commands.push_back(id);
    return true;
}

}  // namespace uiframe::test
