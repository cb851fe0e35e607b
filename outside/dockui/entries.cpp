// The library's four entries, and the simulator's step entry for tests. The variants built for
// the client's tests leave out or fail one entry each (OVDCK_INIT_FAILS, OVDCK_NO_CREATE,
// OVDCK_CREATE_FAILS, OVDCK_NO_OBJECT).
#include "outside/dockui/dockui.h"
#include "outside/dockui/session.h"

extern "C" {

int DCKDLLInit() {
#ifdef OVDCK_INIT_FAILS
    return 0;
#else
    return 1;
#endif
}

#ifndef OVDCK_NO_CREATE
int DCKCreateDockUI(const char* clientRoot, const char*, DCKStateCallback callback, void* context,
                    DCKDockUI** object) {
    if (!object) return 0;
    *object = nullptr;
#if defined(OVDCK_CREATE_FAILS)
    (void)clientRoot, (void)callback, (void)context;
    return 0;
#elif defined(OVDCK_NO_OBJECT)
    (void)clientRoot, (void)callback, (void)context;
    return 1;
#else
    *object = dockui::NewSession(dockui::LoadScript(clientRoot ? clientRoot : ""), callback, context);
    return 1;
#endif
}
#endif

void DCKDestroyDockUI(DCKDockUI* object) {
    if (object) dockui::DeleteSession(object);
}

void DCKDLLExit() {}

void DCKSimulatorStep(DCKDockUI* object) {
    if (object) dockui::StepSession(object);
}

}
