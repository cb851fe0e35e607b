// The menu and accelerator table of the client's main window (resource 128). The menu holds the
// framework's commands and the fixed commands whose handlers the main window routes; the screen
// and view items and the method menu are added to it when the menus are built, and items of
// switched-off features are taken out.
#include <cstdint>

#include "platform/core/resource.h"

namespace {

using ov::MenuItemTemplate;

// These are menu item flags. The 0x10 of kPopup has nothing to do with the window style
// kPopupWindow used for the dialogs further down.
constexpr uint32_t kPopup = 0x10, kSeparator = 0x800;

// A plain item has no flags and no children. An ampersand in the text marks the mnemonic letter,
// and what follows a tab is shown at the right edge as the shortcut.
MenuItemTemplate Command(uint16_t id, const char* text) { return {0, id, text, {}}; }
MenuItemTemplate Separator() { return {kSeparator, 0, "", {}}; }
// The items are taken by value and moved in, so a whole menu can be written as one nested
// expression. A popup has id 0 and cannot be found by command, which is why code has to rely on
// its position.
MenuItemTemplate Popup(const char* text, std::vector<MenuItemTemplate> items) {
    return {kPopup, 0, text, std::move(items)};
}

}  // namespace

// Defined in dock_templates.cpp and declared here by hand, so a change of its signature has to be
// made in both places.
void OVDockResourceTemplates(ov::ResourceTable& table);

// Appends to the table and clears nothing, so entries put there earlier stay. The session and mail
// dialogs come first, then the menu, the accelerators and the remaining dialogs.
void OVResourceTemplates(ov::ResourceTable& table) {
    OVDockResourceTemplates(table);
    // The positions the main window relies on: 0 File (15380 and its separator), 1 Edit (15304,
    // 15347, 15361, 15362), 2 View (15377), 3 Screens (filled with screens and views), 6 Reports
    // (filled per view), 7 Telephony, 8 Help (15373 and 15405 for diagnostics).
    ov::MenuTemplate menu;
    // The accelerator table below has the same number, so the main window's menu and keys share
    // one resource id.
    menu.id = 128;
    // A new popup in front of an existing one shifts the positions listed above, so add one at the
    // end or adjust the code that counts. The text behind a tab merely shows a shortcut; the key
    // itself works through the accelerator table. Screens and Reports start with one item of
    // command 0, so they are not empty before they are filled.
    menu.items = {
        Popup("&File", {Command(15380, "Log On &Again..."), Separator(), Command(15366, "&Import..."),
                        Command(15406, "&Export List..."), Separator(), Command(15367, "Send &Mail..."),
                        Command(15399, "Send &Fax..."), Command(15375, "Send Pa&ge..."), Separator(),
                        Command(15363, "New &Correspondence"), Command(15411, "Ne&w Expense"),
                        Command(15935, "New Ca&mpaign"), Separator(), Command(15358, "&Synchronize Database"),
                        Command(15400, "Synchronize Ca&lendars"), Command(15378, "File &Transfer..."), Separator(),
                        Command(15356, "&Print...\tCtrl+P"), Separator(), Command(57665, "E&xit")}),
        Popup("&Edit", {Command(57643, "&Undo\tCtrl+Z"), Command(57644, "&Redo\tCtrl+Y"), Separator(),
                        Command(57635, "Cu&t\tCtrl+X"), Command(57634, "&Copy\tCtrl+C"),
                        Command(57637, "&Paste\tCtrl+V"), Command(57632, "Cle&ar"), Command(57642, "Select &All"),
                        Command(15360, "In&vert Selection"), Separator(), Command(15310, "&New Record\tCtrl+N"),
                        Command(15304, "&Insert Record"), Command(15302, "Copy Recor&d"),
                        Command(15305, "D&elete Record\tCtrl+D"), Command(15303, "Undo Rec&ord"), Separator(),
                        Command(15301, "Add Selected Record&s"), Command(15311, "Pic&k Selected Record"),
                        Separator(), Command(15361, "&Merge Records..."), Command(15376, "C&hange Records..."),
                        Command(15347, "Calculate &Totals"), Command(15362, "Change P&osition..."), Separator(),
                        Command(15318, "Field &Editor...")}),
        Popup("&View", {Command(59392, "&Main Toolbar"), Command(15390, "&History Bar"),
                        Command(59393, "&Status Bar"), Command(15401, "Messa&ge Bar"),
                        Command(15377, "Te&lephony Bar"), Separator(), Command(11356, "&Columns Displayed..."),
                        Command(15409, "Applet Col&umns..."), Command(15408, "Applet Sort &Order..."), Separator(),
                        Command(15391, "Customi&ze Toolbars..."), Command(15392, "&Preferences...")}),
        Popup("&Screens", {Command(0, "(screens)")}),
        Popup("&Go", {Command(15343, "&First Record\tCtrl+Shift+Up"), Command(15306, "&Previous Record\tCtrl+Up"),
                      Command(15307, "Ne&xt Record\tCtrl+Down"), Command(15344, "&Last Record\tCtrl+Shift+Down"),
                      Separator(), Command(15388, "&Back\tAlt+Left"), Command(15389, "&Forward\tAlt+Right"),
                      Command(15393, "&Up One Step"), Command(15410, "&History List..."), Separator(),
                      Command(15342, "&Drill Down"), Command(15364, "First &Editable Field")}),
        Popup("&Query", {Command(15325, "&Find...\tCtrl+F"), Command(15374, "Searc&h..."), Separator(),
                         Command(15349, "&New Query\tCtrl+Q"), Command(15328, "&Refine Query\tCtrl+R"),
                         Command(15329, "&Execute Query"), Separator(), Command(15331, "&Save Query"),
                         Command(15350, "Save Query &As..."), Command(15332, "&Delete Query..."),
                         Command(15379, "Saved &Queries"), Separator(), Command(15319, "Sort As&cending"),
                         Command(15320, "Sort Descendin&g"), Command(15394, "Sort &Order...")}),
        Popup("&Reports", {Command(0, "(reports)")}),
        Popup("&Telephony", {Command(0, "(telephony)")}),
        Popup("&Help", {Command(15373, "About &View..."), Command(15405, "About &Repository..."),
                        Command(15336, "About Re&cord..."), Command(15335, "&Technical Support..."), Separator(),
                        Command(15412, "&Guided Script"), Separator(), Command(57664, "&About Orvane...")}),
    };
    table.menus.push_back(menu);

    // The flags say how an entry's key is read. With kVirtKey it is a key code, which the arrow
    // keys need: 0x26 is the Up key, but as a character it would be an ampersand.
    constexpr uint8_t kVirtKey = 0x1, kShift = 0x4, kCtrl = 0x8, kAlt = 0x10;
    constexpr uint16_t kUp = 0x26, kDown = 0x28, kLeft = 0x25, kRight = 0x27;
    // For letters and digits the virtual key code equals the upper-case character, so pass
    // capitals: a small p is 0x70, which is the code of F1. The cast of the key is needed because
    // a char known only at run time may not be narrowed inside braces.
    auto ctrl = [](char key, uint16_t cmd) { return ov::AccelEntry{uint8_t(kVirtKey | kCtrl), uint16_t(key), cmd}; };
    // The modifiers have to match exactly, so Ctrl+Up (flags 0x9, command 15306) and Ctrl+Shift+Up
    // (flags 0xD, command 15343) do not get in each other's way, whatever their order here.
    table.accelerators.push_back({128,
                                  "",
                                  {ctrl('P', 15356), ctrl('Z', 57643), ctrl('Y', 57644), ctrl('X', 57635),
                                   ctrl('C', 57634), ctrl('V', 57637), ctrl('N', 15304), ctrl('D', 15305),
                                   ctrl('Q', 15349), ctrl('R', 15328), ctrl('F', 15325),
                                   {uint8_t(kVirtKey | kCtrl | kShift), kUp, 15343},
                                   {uint8_t(kVirtKey | kCtrl), kUp, 15306},
                                   {uint8_t(kVirtKey | kCtrl), kDown, 15307},
                                   {uint8_t(kVirtKey | kCtrl | kShift), kDown, 15344},
                                   {uint8_t(kVirtKey | kAlt), kLeft, 15388},
                                   {uint8_t(kVirtKey | kAlt), kRight, 15389}}});

    // The question at close while a guided script is paused: OK resumes it.
    constexpr uint32_t kChild = 0x40000000, kVisible = 0x10000000, kTabStop = 0x00010000, kPopupWindow = 0x80000000,
                       kCaption = 0x00C00000, kSysMenu = 0x00080000, kDefPush = 0x1;
    // Resume has id 1 and is the default button, so Enter resumes the script; Close has id 2, the
    // id the dialog manager also sends for Escape.
    ov::DialogTemplate paused;
    paused.id = 15074;
    paused.caption = "Script Paused";
    paused.cx = 320;
    paused.cy = 120;
    paused.style = kPopupWindow | kCaption | kSysMenu;
    paused.fontFace = "MS Sans Serif";
    paused.fontPointTenths = 80;
    paused.items = {
        {15935, "Static", "A guided script is paused. Resume it?", {12, 12, 308, 64}, kChild | kVisible, 0},
        {1, "Button", "&Resume", {136, 80, 220, 104}, kChild | kVisible | kTabStop | kDefPush, 0},
        {2, "Button", "&Close", {224, 80, 308, 104}, kChild | kVisible | kTabStop, 0},
    };
    table.dialogs.push_back(std::move(paused));

    // Changing fields of many records: four rows of a field and its value.
    constexpr uint32_t kVScroll = 0x00200000, kAutoHScroll = 0x80, kDropList = 0x3;
    // The two headings have the id 0xFFFF because nothing needs to look them up. The rows and
    // buttons follow by push_back, since the rows are computed.
    ov::DialogTemplate change;
    change.id = 15058;
    change.caption = "Change Selected Records";
    change.cx = 420;
    change.cy = 196;
    change.style = kPopupWindow | kCaption | kSysMenu;
    change.fontFace = "MS Sans Serif";
    change.fontPointTenths = 80;
    change.items = {
        {0xFFFF, "Static", "Field", {12, 8, 180, 24}, kChild | kVisible, 0},
        {0xFFFF, "Static", "Value", {192, 8, 408, 24}, kChild | kVisible, 0},
    };
    // The rows start at 28, 56, 84 and 112. Row 3 has the combo box 15649 and the edit box 15643
    // and ends at 134, above the buttons at 156. A fifth row would run from 140 to 162 and cover
    // them, so the dialog has to grow with the rows.
    for (uint16_t r = 0; r < 4; ++r) {
        const int top = 28 + 28 * r;
        // The bottom edge gives the height of the opened list, not of the closed box, so
        // overlapping the rows below is intended. kDropList allows a choice from the list but no
        // typing.
        change.items.push_back({uint16_t(15646 + r), "ComboBox", "", {12, top, 180, top + 160},
                                kChild | kVisible | kTabStop | kVScroll | kDropList, 0});
        // The last value, 0x200, is the extended style for a sunken edge and has to go in that
        // place, not among the style bits. Field and value are added in turn, so Tab moves across
        // a row before going down.
        change.items.push_back({uint16_t(15640 + r), "Edit", "", {192, top, 408, top + 22},
                                kChild | kVisible | kTabStop | kAutoHScroll, 0x200});
    }
    // Added after the loop so that the buttons follow the rows in the tab order.
    change.items.push_back({1, "Button", "OK", {236, 156, 320, 180}, kChild | kVisible | kTabStop | kDefPush, 0});
    change.items.push_back({2, "Button", "Cancel", {324, 156, 408, 180}, kChild | kVisible | kTabStop, 0});
    table.dialogs.push_back(std::move(change));
    // The toolbar customisation sheet's pages: the toolbars with Reset, the commands by category
    // (the page makes the command palette at 118, 28 to 312, 192), the options.
    constexpr uint32_t kAutoCheck = 0x3, kListNotify = 0x1, kBorder = 0x00800000;
    // Builds one page and appends it at once. The style is kChild alone, without caption or popup
    // bits, because a page lies inside the sheet's window, and all three pages share the size 320
    // by 200.
    auto page = [&](uint16_t id, std::vector<ov::DialogItemTemplate> items) {
        ov::DialogTemplate d;
        d.id = id;
        d.cx = 320;
        d.cy = 200;
        d.style = kChild;
        d.fontFace = "MS Sans Serif";
        d.fontPointTenths = 80;
        d.items = std::move(items);
        table.dialogs.push_back(std::move(d));
    };
    // Shared by the two list boxes of the pages. kListNotify is required for the list to report
    // the double-clicks and selections the pages depend on.
    const uint32_t list = kChild | kVisible | kTabStop | kBorder | kVScroll | kListNotify;
    // A control id has to be unique within its own dialog only, so 15935 can label this page as
    // well as the paused-script question.
    page(15029, {{15935, "Static", "&Toolbars (double-click to show or hide):", {8, 8, 240, 24}, kChild | kVisible, 0},
                 {15520, "ListBox", "", {8, 28, 220, 192}, list, 0},
                 {15519, "Button", "&Reset", {232, 28, 312, 52}, kChild | kVisible | kTabStop, 0}});
    page(15027, {{15936, "Static", "Cate&gories:", {8, 8, 110, 24}, kChild | kVisible, 0},
                 {15515, "ListBox", "", {8, 28, 110, 192}, list, 0},
                 {15937, "Static", "Co&mmands (drag one onto a toolbar):", {118, 8, 312, 24}, kChild | kVisible, 0}});
    // The third box is indented to 24 instead of 8 because it refines the tool tips option above
    // it.
    page(15028, {{15518, "Button", "&Large buttons", {8, 8, 240, 28}, kChild | kVisible | kTabStop | kAutoCheck, 0},
                 {15521, "Button", "Show &tool tips", {8, 34, 240, 54}, kChild | kVisible | kTabStop | kAutoCheck, 0},
                 {15517, "Button", "Show &shortcut keys in tool tips", {24, 60, 300, 80},
                  kChild | kVisible | kTabStop | kAutoCheck, 0}});
}
