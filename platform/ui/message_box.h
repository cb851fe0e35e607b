// Message boxes with the window system's type and result values, which scripts pass and receive.
// A type from outside is read safely: unknown bits are ignored, an unknown button value shows OK
// alone, and the answer is always one of the buttons shown. Texts are plain text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ovui {

inline constexpr uint32_t MB_OK = 0, MB_OKCANCEL = 1, MB_ABORTRETRYIGNORE = 2, MB_YESNOCANCEL = 3, MB_YESNO = 4,
                          MB_RETRYCANCEL = 5, MB_ICONHAND = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
                          MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40,
                          MB_ICONINFORMATION = 0x40, MB_DEFBUTTON1 = 0, MB_DEFBUTTON2 = 0x100,
                          MB_DEFBUTTON3 = 0x200, MB_APPLMODAL = 0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000;
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

enum class BoxIcon { None, Stop, Question, Warning, Information };

// What a type asks for.
struct MessageBoxSpec {
    std::vector<int> buttons;  // ID* values, in order
    int defaultButton = IDOK;
    int escapeAnswer = 0;  // what Escape and the close box give; 0: they do nothing
    BoxIcon icon = BoxIcon::None;
    bool stayOnTop = false;  // system-modal: application-modal and on top
};
MessageBoxSpec messageBoxSpec(uint32_t type);

// The production box as built from a request, read back without running it.
struct BuiltMessageBox {
    std::string text, caption;
    bool plainText = false;
    std::vector<int> buttons;
    int defaultButton = 0;
    int escapeAnswer = 0;
    BoxIcon icon = BoxIcon::None;
    bool stayOnTop = false;
    bool applicationModal = false;
};
BuiltMessageBox inspectMessageBox(const std::string& text, const std::string& caption, uint32_t type);

}  // namespace ovui
