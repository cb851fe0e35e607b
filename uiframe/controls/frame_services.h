// COVFrameServices, what the control host, the exchange and the smaller applets and dialogs take
// of the frame manager that shows them, beyond what the controls take (COVControlEnv): the main
// window, the application model, error display, the status bar and the fonts. COVFrameMgr
// implements it, so a part below the shell keeps a COVFrameServices* where it kept the manager.
#pragma once
#include <cstdint>
#include <string>

#include "common/object_base.h"  // CStringArray
#include "ids/command_ids.h"
#include "uiframe/controls/control_env.h"

namespace ovui {
class Font;
class Window;
}  // namespace ovui

class COVModel;
class COVProductConfig;

class COVFrameServices : public COVControlEnv {
public:
    // The message every window registered for idle work receives (wParam: the idle count).
    static constexpr uint32_t kMsgIdle = wmsg::kIdle;

    // The application's main window (its owner's, frame_owner.h); null before it exists.
    virtual ovui::Window* GetMainWnd() const = 0;
    // The application model as the applets and dialogs use it (null: none).
    virtual COVModel* GetModel() const = 0;
    // The product configuration (null: none) and the user interface's language code.
    virtual COVProductConfig* GetProductConfig() const = 0;
    virtual const std::string& GetLanguage() const = 0;
    // The manager's own error stack, which a caller fills before ProcessError().
    virtual COVObjectBase& ErrorStack() = 0;
    // The object's error stack shown; nothing for null or an empty stack.
    virtual void ProcessError(COVObjectBase* object) = 0;
    // The manager's own stack shown, then cleared.
    virtual void ProcessError() = 0;
    // The message of number with its parameters shown from the manager's own stack, then cleared.
    virtual void ShowFrameError(uint16_t number, const CStringArray& parameters) = 0;
    // A pane's text (0 the messages, 1 the record position); nothing without a status bar.
    virtual void SetStatusBarText(const char* text, int pane) = 0;
    // The frames' fonts by size index (0-2); null before they exist.
    virtual const ovui::Font* GetFont(int sizeIndex, int bold) = 0;
    virtual const ovui::Font* GetDataFont(int sizeIndex) = 0;
};
