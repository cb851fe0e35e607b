// The synchronisation session of our library: the action list stepped on a thread of its own,
// one step a period (or one step when asked, with a period of 0). Every operation locks the
// session; after each change the state callback is called from the session's thread. The
// script, "dockui.ini" in the client root, shapes the run; without one every action succeeds in
// one step.
#pragma once
#include <memory>
#include <string>

#include "outside/dockui/dockui.h"

namespace dockui {

struct Script;

// Reads "dockui.ini" from the folder (none: the defaults).
std::shared_ptr<const Script> LoadScript(const std::string& folder);

// A new session with its thread running; it answers GetCreateStatus with the script's status.
DCKDockUI* NewSession(std::shared_ptr<const Script> script, DCKStateCallback callback, void* context);
// Stops the thread and frees the session and its actions.
void DeleteSession(DCKDockUI* session);
// One step on the session's thread; returns after its callback.
void StepSession(DCKDockUI* session);

}  // namespace dockui
