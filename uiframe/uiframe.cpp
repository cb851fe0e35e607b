#include "uiframe/uiframe.h"

#include <memory>
#include <string>

#include "objmgr/objmgr.h"
#include "platform/ui/grid.h"
#include "platform/ui/resources.h"

namespace {

// The classes of this library enter the class lists when it is loaded (their registrars), so
// QRXGetRuntimeClass finds them from the start.
struct UiLibraryState {
    int16_t useCount = 0;
    std::unique_ptr<ovui::ResourcePack> pack;
    std::string error;
};

UiLibraryState g_ui;

}  // namespace

int16_t QRXUIMgrDLLInit(const char* language) {
    if (g_ui.useCount != 0) {
        ++g_ui.useCount;
        return 0;
    }
    // A failed entry is not counted, so the next one tries again rather than answer 0 with
    // nothing loaded; the object manager's entry is left again.
    if (uint16_t status = QRXObjMgrDLLInit(language)) {
        QRXObjMgrDLLExit();
        return static_cast<int16_t>(status);
    }
    std::unique_ptr<ovui::ResourcePack> pack = ovui::ResourcePack::load(language ? language : "", g_ui.error);
    if (!pack) {
        QRXObjMgrDLLExit();
        return -1;
    }
    g_ui.pack = std::move(pack);
    ovui::DataTblLoadLib();
    g_ui.useCount = 1;
    return 0;
}

void QRXUIMgrDLLExit() {
    if (g_ui.useCount <= 0) return;
    if (--g_ui.useCount != 0) return;
    QRXObjMgrDLLExit();
    ovui::DataTblUnloadLib();
    g_ui.pack.reset();
}

int16_t QRXUIMgrUseCount() { return g_ui.useCount; }
