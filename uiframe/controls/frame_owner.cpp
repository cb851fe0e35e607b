// The installed owner of the frame manager (frame_owner.h).
#include "uiframe/controls/frame_owner.h"

#include "platform/ui/application.h"

namespace {
// Not owned: installing stores only the address, so an owner must uninstall itself before it is
// destroyed.
COVFrameOwner* g_owner = nullptr;
}  // namespace

void OVInstallFrameOwner(COVFrameOwner* owner) { g_owner = owner; }

void OVUninstallFrameOwner(COVFrameOwner* owner) {
    if (g_owner == owner) g_owner = nullptr;
}

COVFrameOwner* OVInstalledFrameOwner() { return g_owner; }

ovui::Window* OVFrameMainWindow() {
    // An installed owner's null is returned as it is, without trying the application's window.
    if (g_owner) return g_owner->OwnerMainWindow();
    return ovui::Application::instance().mainWindow();
}
