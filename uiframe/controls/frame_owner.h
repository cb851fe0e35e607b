// COVFrameOwner, the one road from the framework to the main window: the program that owns the
// frame manager installs itself, and every part of the framework asks OVFrameMainWindow().
#pragma once

namespace ovui {
class Window;
}  // namespace ovui

class COVFrameOwner {
public:
    virtual ~COVFrameOwner() = default;
    // The window the frames, bars and dialogs of the framework belong to (null: none yet).
    virtual ovui::Window* OwnerMainWindow() const = 0;
};

// The owner from now on (null: none). Uninstalling an owner that is not the installed one does
// nothing, so that an owner going away late cannot take its successor's place.
void OVInstallFrameOwner(COVFrameOwner* owner);
void OVUninstallFrameOwner(COVFrameOwner* owner);
COVFrameOwner* OVInstalledFrameOwner();

// The installed owner's main window; without an owner (the framework's tests and tools, which
// make a frame manager of their own), the window the user interface made main.
ovui::Window* OVFrameMainWindow();
