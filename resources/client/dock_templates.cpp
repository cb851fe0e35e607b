// The dialog templates of remote synchronisation, the change of position and the mail's choice:
// the session window (its list and progress bars are made by the window), the wait, the
// initialisation, the connection settings, the positions, a mail's recipient source and template.
#include <cstdint>

#include "platform/core/resource.h"

namespace {

// The low bits depend on the control's class: 0x1 makes a Button the default one but lets a
// ListBox report clicks, and 0x2 makes a ComboBox a drop-down. Such a constant belongs with its
// own class and means something else on another.
constexpr uint32_t kChild = 0x40000000, kVisible = 0x10000000, kTabStop = 0x00010000, kPopupWindow = 0x80000000,
                   kCaption = 0x00C00000, kSysMenu = 0x00080000, kDefPush = 0x1, kAutoCheck = 0x3,
                   kPassword = 0x20, kAutoHScroll = 0x80, kBorder = 0x00800000, kDropDown = 0x2, kNotify = 0x1;
// Labels take kControl and controls the user works with take kTab; without kTabStop the Tab key
// passes a control by.
constexpr uint32_t kControl = kChild | kVisible, kTab = kChild | kVisible | kTabStop;

// Gives a dialog the frame and font shared here and leaves its items empty for the caller to fill.
// The font size is in tenths of a point, so 80 is 8 points.
ov::DialogTemplate Dialog(uint16_t id, const char* caption, int cx, int cy) {
    ov::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.cx = cx;
    t.cy = cy;
    t.style = kPopupWindow | kCaption | kSysMenu;
    t.fontFace = "MS Sans Serif";
    t.fontPointTenths = 80;
    return t;
}

}  // namespace

void OVDockResourceTemplates(ov::ResourceTable& table) {
    // No item lies above 194, and the strips at 218 to 242 and 258 to 282 are free too, which
    // leaves room for what the window creates itself. Cancel is 15554 and not the usual 2, so a
    // handler for 2 does not see this button.
    ov::DialogTemplate session = Dialog(15035, "Synchronization", 340, 340);
    session.items = {
        {15556, "Static", "", {10, 194, 330, 218}, kControl, 0},
        {15551, "Static", "Overall progress", {10, 242, 200, 258}, kControl, 0},
        {15553, "Static", "Time remaining:", {10, 282, 120, 298}, kControl, 0},
        {15560, "Static", "00:00:00", {124, 282, 200, 298}, kControl, 0},
        {15558, "Button", "&Act", {250, 280, 330, 300}, kTab, 0},
        {15559, "Button", "&Start", {10, 308, 86, 330}, kTab | kDefPush, 0},
        {15554, "Button", "Cancel", {92, 308, 168, 330}, kTab, 0},
        {15561, "Button", "Se&ttings...", {174, 308, 250, 330}, kTab, 0},
        {15555, "Button", "&Help", {256, 308, 330, 330}, kTab, 0},
    };
    // The filled template is handed over by moving, so its items must be complete before this line
    // and it must not be used after it.
    table.dialogs.push_back(std::move(session));

    ov::DialogTemplate wait = Dialog(15036, "Synchronization", 300, 80);
    wait.items = {{0, "Static", "Waiting for the synchronization session to end...", {12, 24, 288, 56}, kControl, 0}};
    table.dialogs.push_back(std::move(wait));

    // OK is 15878 instead of the usual 1, and as the default button it is also what Enter presses.
    // The label of the repeated password has an id of its own, 15885, so code can reach it
    // together with its box 15882; the other labels have 0.
    ov::DialogTemplate init = Dialog(15068, "Set Up the Local Database", 320, 200);
    init.items = {
        {0, "Static", "&User name:", {12, 14, 120, 30}, kControl, 0},
        {15879, "Edit", "", {124, 12, 308, 32}, kTab | kBorder | kAutoHScroll, 0},
        {0, "Static", "&Login name:", {12, 44, 120, 60}, kControl, 0},
        {15880, "Edit", "", {124, 42, 308, 62}, kTab | kBorder | kAutoHScroll, 0},
        {0, "Static", "&Password:", {12, 74, 120, 90}, kControl, 0},
        {15881, "Edit", "", {124, 72, 308, 92}, kTab | kBorder | kAutoHScroll | kPassword, 0},
        {15885, "Static", "&Repeat password:", {12, 104, 120, 120}, kControl, 0},
        {15882, "Edit", "", {124, 102, 308, 122}, kTab | kBorder | kAutoHScroll | kPassword, 0},
        {15878, "Button", "OK", {136, 160, 220, 184}, kTab | kDefPush, 0},
        {2, "Button", "Cancel", {224, 160, 308, 184}, kTab, 0},
    };
    table.dialogs.push_back(std::move(init));

    // The combo box's bottom edge, 160, includes the dropped list: closed it is one line high,
    // open it may use the 98 pixels from 62.
    ov::DialogTemplate page = Dialog(15031, "Connection", 320, 190);
    page.items = {
        {15930, "Button", "Retrieve &published files", {12, 12, 308, 30}, kTab | kAutoCheck, 0},
        {15931, "Button", "Retrieve &auto-update files", {12, 36, 308, 54}, kTab | kAutoCheck, 0},
        {0, "Static", "&Dial-up connection:", {12, 66, 140, 82}, kControl, 0},
        {15928, "ComboBox", "", {144, 62, 308, 160}, kTab | kDropDown, 0},
        {15929, "Button", "Start &automatically", {12, 96, 308, 114}, kTab | kAutoCheck, 0},
        {1, "Button", "OK", {136, 150, 220, 174}, kTab | kDefPush, 0},
        {2, "Button", "Cancel", {224, 150, 308, 174}, kTab, 0},
    };
    table.dialogs.push_back(std::move(page));

    // kNotify makes the list report selections and double-clicks to the dialog; without it the
    // dialog would have to ask for the selection.
    ov::DialogTemplate positions = Dialog(15024, "Change Position", 300, 220);
    positions.items = {
        {0, "Static", "&Positions:", {12, 10, 288, 26}, kControl, 0},
        {15509, "ListBox", "", {12, 30, 288, 170}, kTab | kBorder | kNotify, 0},
        {1, "Button", "OK", {116, 182, 198, 206}, kTab | kDefPush, 0},
        {2, "Button", "Cancel", {204, 182, 288, 206}, kTab, 0},
    };
    table.dialogs.push_back(std::move(positions));

    // A label's mnemonic moves the focus to the next control that can take it, so each label has
    // to stay directly in front of its list.
    ov::DialogTemplate mail = Dialog(15039, "Send", 300, 250);
    mail.items = {
        {0, "Static", "&Recipients from:", {12, 10, 288, 26}, kControl, 0},
        {15586, "ListBox", "", {12, 30, 288, 104}, kTab | kBorder | kNotify, 0},
        {0, "Static", "&Template:", {12, 112, 288, 128}, kControl, 0},
        {15587, "ListBox", "", {12, 132, 288, 206}, kTab | kBorder | kNotify, 0},
        {1, "Button", "OK", {116, 216, 198, 240}, kTab | kDefPush, 0},
        {2, "Button", "Cancel", {204, 216, 288, 240}, kTab, 0},
    };
    table.dialogs.push_back(std::move(mail));
}
