#include "uiframe/testing/main_window.h"

#include "platform/ui/view.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/documents.h"
#include "uiframe/shell/frame_mgr.h"

namespace uiframe::test {

bool TestMainWindow::make(COVFrameMgr& frameMgr, const ovui::Rect& rect) {
    if (!create("Bakery", rect, ovui::WS_VISIBLE)) return false;
    ovui::Application::instance().setMainWindow(this);
    auto host = std::make_unique<ovui::ChildFrame>();
    if (!host->create(clientArea(), "host", ovui::WS_CHILD)) return false;
    host->setAutoDelete(true);
    m_host = host.release();
    frameMgr.m_pHostChild = m_host;
    auto made = std::make_unique<COVDocTemplate>(
        0, [] { return std::make_unique<COVVelmorDoc>(); }, nullptr, nullptr);
    m_template = static_cast<COVDocTemplate*>(ovui::Application::instance().addDocTemplate(std::move(made)));
    ovui::CreateContext context;
    context.docTemplate = m_template;
    COVFrame::SetCreateContext(context);
    frameMgr.CalculateSectors();
    return true;
}

bool TestMainWindow::handleCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI*) {
    if (id < 18000 || id >= 18500) return false;
    if (code == ovui::CN_COMMAND) methodCommands.push_back(id);
    return code == ovui::CN_COMMAND || code == ovui::CN_HAS_HANDLER;
}

}  // namespace uiframe::test
