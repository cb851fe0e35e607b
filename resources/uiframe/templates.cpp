// The dialog templates and accelerator tables of the user interface's language pack. Layouts are
// in pixels; the control ids are the ones system code looks up.
#include <cstdint>

#include "platform/core/resource.h"

namespace {

using ov::DialogItemTemplate;
using ov::DialogTemplate;

// The window system's style bits the templates use.
constexpr uint32_t kChild = 0x40000000, kVisible = 0x10000000, kTabStop = 0x00010000, kGroup = 0x00020000,
                   kVScroll = 0x00200000, kPopup = 0x80000000, kCaption = 0x00C00000,
                   kSysMenu = 0x00080000;
// The button kinds are numbers, not flags, so a button takes exactly one of them. Joining
// kAutoCheck (0x3) and kAutoRadio (0x9) would give 0xB, which is kOwnerDraw. kTabStop and kGroup
// can be added freely.
constexpr uint32_t kPush = 0x0, kDefPush = 0x1, kAutoCheck = 0x3, kGroupBox = 0x7, kAutoRadio = 0x9, kOwnerDraw = 0xB;
// Es constants are for Edit controls and Ss constants for Static ones. The values overlap across
// classes: 0x1 is a centred text on a Static but the default button on a Button.
constexpr uint32_t kEsRight = 0x2, kEsReadOnly = 0x800, kSsCenter = 0x1, kSsRight = 0x2;
// kNoId marks texts and frames that code does not look up; several items of one dialog may share
// it. An item that has to be filled, hidden or read needs a real id.
constexpr uint32_t kEsMultiLine = 0x4, kEsPassword = 0x20, kEsAutoHScroll = 0x80, kNoId = 0xFFFF;
// kCbDropDown lets the user type as well as choose, while kCbDropDownList allows a choice from the
// list only.
constexpr uint32_t kCbDropDown = 0x2, kCbDropDownList = 0x3;
constexpr uint32_t kLbNotify = 0x1, kLbExtendedSel = 0x800;
// An extended style: it goes into Item's last argument and must not be mixed into the style bits.
constexpr uint32_t kClientEdge = 0x200;
constexpr uint32_t kControl = kChild | kVisible;
constexpr const char* kFace = "MS Sans Serif";

// Adds kChild and kVisible to every item, so callers pass only what differs. The four numbers are
// edges, not a position and a size: 8, 8, 168, 30 is 160 wide and 22 high.
DialogItemTemplate Item(uint16_t id, const char* cls, const char* text, int l, int t, int r, int b, uint32_t style,
                        uint32_t ex = 0) {
    return {id, cls, text, {l, t, r, b}, kControl | style, ex};
}

// A right-aligned label from labelLeft and, from valueLeft to right, the static text id shows.
void LabelledText(DialogTemplate& d, uint16_t id, const char* label, int labelLeft, int valueLeft, int right, int top,
                  const char* value = "") {
    // The label ends 6 pixels before the value and both are 18 high. With 8, 200, 300 and top 40
    // the label covers 8 to 194 and the value 200 to 300, from 40 to 58. The label gets no id, so
    // only the value can be changed later.
    d.items.push_back(Item(kNoId, "Static", label, labelLeft, top, valueLeft - 6, top + 18, kSsRight));
    d.items.push_back(Item(id, "Static", value, valueLeft, top, right, top + 18, 0));
}

// The common part of the dialogs; the caller appends the items. Their order matters: it is the tab
// order, it decides which control a label's mnemonic leads to, and it forms the groups of radio
// buttons.
DialogTemplate Form(uint16_t id, const char* caption, int cx, int cy, uint32_t style) {
    DialogTemplate d;
    d.id = id;
    d.caption = caption;
    d.cx = cx;
    d.cy = cy;
    d.style = style;
    d.fontFace = kFace;
    d.fontPointTenths = 80;
    return d;
}

DialogTemplate Calculator() {
    // A child of its popup, which has the border.
    DialogTemplate d = Form(11443, "Calculator", 176, 222, kChild);
    // The display is read-only, so input reaches it through code and not by typing into it; it
    // starts with 0 so that it is not blank.
    d.items.push_back(Item(11558, "Edit", "0", 8, 8, 168, 30, kEsRight | kEsReadOnly, kClientEdge));
    // Keys in rows of four, 36 x 28 with 4-pixel gaps.
    struct Key {
        uint16_t id;
        const char* text;
        int col, row;
    };
    // The table's order is the tab order, row by row from the top left. Position and order are
    // independent, so a key moved to another cell keeps its turn unless its entry moves too.
    const Key keys[] = {
        {11551, "C", 0, 0},    {11550, "CE", 1, 0},  {11548, "<-", 2, 0},  {11553, "/", 3, 0},
        {11544, "7", 0, 1},    {11545, "8", 1, 1},   {11546, "9", 2, 1},   {11555, "*", 3, 1},
        {11541, "4", 0, 2},    {11542, "5", 1, 2},   {11543, "6", 2, 2},   {11557, "-", 3, 2},
        {11538, "1", 0, 3},    {11539, "2", 1, 3},   {11540, "3", 2, 3},   {11547, "+", 3, 3},
        {11556, "+/-", 0, 4},  {11537, "0", 1, 4},   {11552, ".", 2, 4},   {11554, "=", 3, 4},
    };
    for (const Key& k : keys) {
        // A key is 36 by 26 in a grid of 40 by 30, which leaves gaps of 4. The key "3" in column
        // 2, row 3 gets left 88 and top 128, so it covers 88 to 124 and 128 to 154.
        const int l = 8 + k.col * 40, t = 38 + k.row * 30;
        d.items.push_back(Item(k.id, "Button", k.text, l, t, l + 36, t + 26, kPush | kTabStop));
    }
    // Below the last row of keys (tops 38 to 158, 26 high).
    d.items.push_back(Item(11549, "Button", "Cancel", 8, 190, 84, 214, kPush));
    return d;
}

// The month part shared by the date and date-time pickers.
void MonthPart(DialogTemplate& d) {
    // The part fills 4 to 204 across and 4 to 148 down, so a form needs a width of 208 for an even
    // margin. The arrow and menu buttons have no kTabStop, which keeps Tab from stopping at them.
    d.items.push_back(Item(11569, "Button", "<<", 4, 4, 24, 24, kPush));
    d.items.push_back(Item(11563, "Button", "<", 26, 4, 46, 24, kPush));
    // The month and year buttons open their menus.
    d.items.push_back(Item(11566, "Button", "", 48, 4, 118, 24, kPush));
    // The month button before this one and the year button have no text here; their captions
    // depend on the month shown and have to be set at run time.
    d.items.push_back(Item(11567, "Button", "", 120, 4, 160, 24, kPush));
    d.items.push_back(Item(11564, "Button", ">", 162, 4, 182, 24, kPush));
    d.items.push_back(Item(11570, "Button", ">>", 184, 4, 204, 24, kPush));
    d.items.push_back(Item(11565, "Static", "", 4, 28, 204, 148, 0));
}

// Hour, separator, minute and the AM/PM list in a row at top.
void TimePart(DialogTemplate& d, int top) {
    // The 200 pixels are the height with the list open. In the date-time picker top is 152, so
    // this box reaches to 352 although the form is 180 high; only the opened list uses that space.
    // Hours and minutes can also be typed.
    d.items.push_back(Item(11561, "ComboBox", "", 4, top, 54, top + 200, kCbDropDown | kVScroll | kTabStop));
    // Placed 3 pixels lower than the boxes, so that the colon lines up with the text inside them.
    d.items.push_back(Item(11568, "Static", ":", 56, top + 3, 64, top + 19, kSsCenter));
    d.items.push_back(Item(11562, "ComboBox", "", 66, top, 116, top + 200, kCbDropDown | kVScroll | kTabStop));
    // Two fixed choices, so this box takes no typed text and needs neither a scroll bar nor the
    // full list height.
    d.items.push_back(Item(11560, "ComboBox", "", 120, top, 170, top + 100, kCbDropDownList | kTabStop));
}

// Two lists with a column of arrow buttons between them. Both lists allow extended selection, so
// code that handles the arrows has to expect several selected lines, or none.
DialogTemplate Columns() {
    DialogTemplate d = Form(11451, "Columns Displayed", 420, 300, kPopup | kCaption | kSysMenu);
    d.items.push_back(Item(11754, "Static", "Available columns:", 8, 8, 180, 24, 0));
    d.items.push_back(Item(11612, "ListBox", "", 8, 26, 180, 220, kLbNotify | kLbExtendedSel | kVScroll | kTabStop,
                           kClientEdge));
    d.items.push_back(Item(11614, "ListBox", "", 232, 26, 404, 220, kLbNotify | kLbExtendedSel | kVScroll | kTabStop,
                           kClientEdge));
    d.items.push_back(Item(11613, "Static", "", 8, 226, 404, 254, 0));
    // The gaps between the tops show the grouping: 30 within the first two pairs, 36 from one pair
    // to the next. The ids are not in rising order from top to bottom, so an arrow cannot be
    // worked out from its place.
    const struct {
        uint16_t id;
        int top;
    } arrows[] = {{11610, 40}, {11611, 70}, {11617, 106}, {11618, 136}, {11616, 170}, {11615, 198}};
    // The buttons fit between the lists, which end at 180 and begin again at 232. Being
    // owner-drawn they show nothing by themselves: the dialog has to paint them when asked.
    for (const auto& a : arrows) d.items.push_back(Item(a.id, "Button", "", 194, a.top, 218, a.top + 24, kOwnerDraw));
    d.items.push_back(Item(11619, "Button", "&Reset", 8, 262, 88, 286, kPush | kTabStop));
    d.items.push_back(Item(1, "Button", "OK", 240, 262, 320, 286, kDefPush | kTabStop));
    d.items.push_back(Item(2, "Button", "Cancel", 324, 262, 404, 286, kPush | kTabStop));
    return d;
}

DialogTemplate Sort() {
    DialogTemplate d = Form(11452, "Sort Order", 360, 184, kPopup | kCaption | kSysMenu);
    // The ids form four runs of three: order buttons from 11620 and 11626, combo boxes from 11623,
    // labels from 11629. Row 3 gets 11622, 11628, 11625 and 11631. A fourth row would give its
    // Ascending button 11623, the id of the first combo box, so more rows need new ids.
    for (uint16_t r = 1; r <= 3; ++r) {
        const int top = 8 + (r - 1) * 48;
        d.items.push_back(Item(uint16_t(11628 + r), "Static", r == 1 ? "Sort by:" : "Then by:", 8, top + 3, 72, top + 19, kSsRight));
        d.items.push_back(Item(uint16_t(11622 + r), "ComboBox", "", 80, top, 240, top + 200, kCbDropDownList | kVScroll | kTabStop));
        // kGroup starts a new group of radio buttons in each row. Without it a choice in one row
        // would clear the choice in another.
        d.items.push_back(Item(uint16_t(11619 + r), "Button", "Ascending", 250, top, 352, top + 18, kAutoRadio | kGroup | kTabStop));
        d.items.push_back(Item(uint16_t(11625 + r), "Button", "Descending", 250, top + 20, 352, top + 38, kAutoRadio));
    }
    // kGroup here ends the last row's radio group, so the arrow keys do not lead from it into the
    // buttons.
    d.items.push_back(Item(1, "Button", "OK", 184, 152, 264, 176, kDefPush | kTabStop | kGroup));
    d.items.push_back(Item(2, "Button", "Cancel", 272, 152, 352, 176, kPush | kTabStop));
    return d;
}

// The error stack, one message at a time.
DialogTemplate ErrorDialog() {
    DialogTemplate d = Form(11448, "Orvane Error", 400, 200, kPopup | kCaption | kSysMenu);
    // Read-only but still a tab stop, so that a long message can be scrolled and copied from the
    // keyboard.
    d.items.push_back(Item(11607, "Edit", "", 8, 8, 392, 156, kEsMultiLine | kEsReadOnly | kVScroll | kTabStop,
                           kClientEdge));
    d.items.push_back(Item(11707, "Button", "< &Previous", 8, 168, 96, 192, kPush | kTabStop));
    d.items.push_back(Item(11696, "Button", "&Next >", 104, 168, 192, 192, kPush | kTabStop));
    d.items.push_back(Item(1, "Button", "OK", 304, 168, 392, 192, kDefPush | kTabStop));
    return d;
}

// User name, password and, when the caller allows it, the data source; the title is set on opening.
DialogTemplate LogonDialog() {
    // The labels come directly before their boxes, so Alt+U, Alt+P and Alt+C move the focus to the
    // right one. The user name is the first tab stop and therefore where the focus starts by
    // default.
    DialogTemplate d = Form(11465, "", 320, 148, kPopup | kCaption | kSysMenu);
    d.items.push_back(Item(kNoId, "Static", "&User name:", 8, 11, 100, 27, 0));
    d.items.push_back(Item(11684, "Edit", "", 104, 8, 312, 30, kEsAutoHScroll | kTabStop | kGroup, kClientEdge));
    d.items.push_back(Item(kNoId, "Static", "&Password:", 8, 43, 100, 59, 0));
    // kEsPassword shows a mask in place of the characters; the box still holds the plain text,
    // which code can read from it.
    d.items.push_back(Item(11685, "Edit", "", 104, 40, 312, 62, kEsPassword | kEsAutoHScroll | kTabStop | kGroup,
                           kClientEdge));
    // This label has an id, unlike the two above, because it has to be hidden or shown together
    // with the combo box 11686.
    d.items.push_back(Item(11689, "Static", "&Connect to:", 8, 75, 100, 91, 0));
    d.items.push_back(Item(11686, "ComboBox", "", 104, 72, 312, 200, kCbDropDownList | kVScroll | kTabStop | kGroup));
    d.items.push_back(Item(1, "Button", "OK", 144, 116, 224, 140, kDefPush | kTabStop | kGroup));
    d.items.push_back(Item(2, "Button", "Cancel", 232, 116, 312, 140, kPush | kTabStop));
    return d;
}

// A prompt and a one-line answer; title and prompt are set on opening.
DialogTemplate InputBox() {
    // The prompt has room for several lines, 256 by 56, and wraps within it. The answer box comes
    // before the buttons in the list, which makes it the first tab stop although it lies at the
    // bottom.
    DialogTemplate d = Form(11460, "", 360, 112, kPopup | kCaption | kSysMenu);
    d.items.push_back(Item(11672, "Static", "", 8, 8, 264, 64, 0));
    d.items.push_back(Item(11671, "Edit", "", 8, 76, 352, 98, kEsAutoHScroll | kTabStop | kGroup, kClientEdge));
    d.items.push_back(Item(1, "Button", "OK", 272, 8, 352, 32, kDefPush | kTabStop | kGroup));
    d.items.push_back(Item(2, "Button", "Cancel", 272, 38, 352, 62, kPush | kTabStop));
    return d;
}

// The colour picker: the grid and the basic row in their frames (the dialog places the swatches
// inside them), the arrangements, the preview, the values and the custom colour button.
DialogTemplate ColorDialog() {
    DialogTemplate d = Form(11486, "Color", 528, 292, kPopup | kCaption | kSysMenu);
    // The two frames have ids so that the dialog can ask for their rectangles and fit the swatches
    // to them; moving or resizing a frame here moves the swatches too.
    d.items.push_back(Item(11785, "Button", "Colors", 8, 4, 380, 238, kGroupBox));
    d.items.push_back(Item(11786, "Button", "Basic colors", 8, 242, 380, 284, kGroupBox));
    // The three arrangements form one group, which runs until the next item with kGroup, the value
    // box 11791. An item with kGroup put between them would split the choice in two.
    d.items.push_back(Item(11788, "Button", "&Mixed", 400, 22, 512, 40, kAutoRadio | kGroup | kTabStop));
    d.items.push_back(Item(11789, "Button", "By &hue", 400, 42, 512, 60, kAutoRadio));
    d.items.push_back(Item(11790, "Button", "By &brightness", 400, 62, 512, 80, kAutoRadio));
    // Below the buttons it frames, so that they take their own clicks.
    d.items.push_back(Item(kNoId, "Button", "Arrange", 392, 4, 520, 86, kGroupBox));
    // Owner-drawn, so the preview colour appears only when the dialog paints it. It has no
    // kTabStop because it shows a colour and is not meant to be operated.
    d.items.push_back(Item(11792, "Button", "", 392, 94, 520, 152, kOwnerDraw));
    d.items.push_back(Item(11791, "Edit", "", 392, 158, 520, 180, kEsReadOnly | kEsAutoHScroll | kTabStop | kGroup,
                           kClientEdge));
    d.items.push_back(Item(11787, "Button", "&Custom...", 392, 188, 520, 212, kPush | kTabStop | kGroup));
    d.items.push_back(Item(1, "Button", "OK", 392, 260, 452, 284, kDefPush | kTabStop | kGroup));
    d.items.push_back(Item(2, "Button", "Cancel", 460, 260, 520, 284, kPush | kTabStop));
    return d;
}

// The about box: the logo's place (11720, hidden when painted), the application title, the
// version text the dialog completes, the maker's address as a link and the legal terms button.
DialogTemplate AboutBox() {
    // The empty texts have ids and stay blank until they are set at run time.
    DialogTemplate d = Form(11437, "About", 360, 196, kPopup | kCaption | kSysMenu);
    d.items.push_back(Item(11720, "Static", "", 16, 16, 80, 80, 0));
    d.items.push_back(Item(11587, "Static", "", 96, 16, 352, 34, 0));
    // The blank at the end keeps the word apart from whatever is added behind it.
    d.items.push_back(Item(11525, "Static", "Version ", 96, 40, 352, 58, 0));
    d.items.push_back(Item(kNoId, "Static", "Copyright (C) The Orvane developers. All rights reserved.", 96, 64, 352, 98,
                           0));
    // An owner-drawn button instead of a plain text, so that the link can be clicked, takes the
    // focus by Tab and is painted by the dialog.
    d.items.push_back(Item(11721, "Button", "www.orvane.example", 96, 104, 352, 122, kOwnerDraw | kTabStop));
    d.items.push_back(Item(11674, "Button", "&Legal Terms...", 96, 160, 224, 184, kPush | kTabStop | kGroup));
    d.items.push_back(Item(1, "Button", "OK", 264, 160, 352, 184, kDefPush | kTabStop));
    return d;
}

// The legal terms, with the agreeing button 11755 beside OK and Cancel; the dialog hides the ones
// its mode does not offer.
DialogTemplate LegalTerms() {
    // Uses the logo id 11720 as the about box does, at the same place and size, so the same code
    // can serve both.
    DialogTemplate d = Form(11461, "Legal Terms", 440, 300, kPopup | kCaption | kSysMenu);
    d.items.push_back(Item(11720, "Static", "", 16, 16, 80, 80, 0));
    // A multi-line edit control breaks lines at a carriage return with a line feed, so both
    // characters are needed; a line feed alone would not start a new line. The adjoining literals
    // form one string.
    d.items.push_back(Item(kNoId, "Edit",
                           "This copy of Orvane is licensed, not sold. You may install and use it only as your "
                           "licence agreement with the Orvane developers allows, on the number of machines it names."
                           "\r\n\r\nThe program and its documentation are provided as they are, without warranty of "
                           "any kind. The Orvane developers are not liable for any loss of data or business arising "
                           "from its use.\r\n\r\nBy choosing I Agree you accept these terms.",
                           96, 16, 432, 244, kEsMultiLine | kEsReadOnly | kVScroll | kTabStop, kClientEdge));
    // Of the three buttons this one is marked as default. They lie edge to edge, 88 wide each, at
    // 168, 256 and 344, so whichever the dialog hides leaves a gap but the others need no moving.
    d.items.push_back(Item(11755, "Button", "I &Agree", 168, 264, 256, 288, kDefPush | kTabStop | kGroup));
    d.items.push_back(Item(1, "Button", "OK", 256, 264, 344, 288, kPush | kTabStop));
    d.items.push_back(Item(2, "Button", "Cancel", 344, 264, 432, 288, kPush | kTabStop));
    return d;
}

// The finds on the left, six labelled value boxes beside them; the labels and the title are set
// by the find shown.
DialogTemplate FindDialog() {
    DialogTemplate d = Form(15038, "", 440, 232, kPopup | kCaption | kSysMenu);
    d.items.push_back(Item(kNoId, "Static", "&Find:", 8, 8, 150, 24, 0));
    d.items.push_back(Item(15577, "ListBox", "", 8, 26, 150, 224, kLbNotify | kVScroll | kTabStop | kGroup, kClientEdge));
    // The last row, i = 5, has top 158, label 15583 and box 15576. The boxes take 15571 to 15576
    // and the list has 15577, so a seventh box would take the list's id.
    for (uint16_t i = 0; i < 6; ++i) {
        const int top = 8 + i * 30;
        d.items.push_back(Item(uint16_t(15578 + i), "Static", "", 160, top + 3, 262, top + 19, kSsRight));
        // The label is added before its box, so a mnemonic in a text set at run time still leads
        // to the box of the same row.
        d.items.push_back(Item(uint16_t(15571 + i), "Edit", "", 268, top, 432, top + 22, kEsAutoHScroll | kTabStop | kGroup,
                               kClientEdge));
    }
    d.items.push_back(Item(1, "Button", "OK", 264, 200, 344, 224, kDefPush | kTabStop | kGroup));
    d.items.push_back(Item(2, "Button", "Cancel", 352, 200, 432, 224, kPush | kTabStop));
    return d;
}

// The saved queries above the box for the new one's name.
DialogTemplate QuerySaveAs() {
    // The list has no kLbNotify and so does not tell the dialog about clicks; anything that should
    // follow a selection, such as copying the name into the box, would need that style first.
    DialogTemplate d = Form(15055, "Save Query As", 320, 224, kPopup | kCaption | kSysMenu);
    d.items.push_back(Item(kNoId, "Static", "Saved queries:", 8, 8, 224, 24, 0));
    d.items.push_back(Item(15608, "ListBox", "", 8, 26, 224, 150, kVScroll | kTabStop, kClientEdge));
    d.items.push_back(Item(kNoId, "Static", "&Name of the query:", 8, 160, 224, 176, 0));
    d.items.push_back(Item(15609, "Edit", "", 8, 178, 224, 200, kEsAutoHScroll | kTabStop | kGroup, kClientEdge));
    d.items.push_back(Item(1, "Button", "OK", 232, 8, 312, 32, kDefPush | kTabStop | kGroup));
    d.items.push_back(Item(2, "Button", "Cancel", 232, 38, 312, 62, kPush | kTabStop));
    return d;
}

// The saved queries the user may delete.
DialogTemplate QueryDelete() {
    // Its list has the same id, 15608, as the one in the save dialog, so code that fills the saved
    // queries can use one id for both. Id 1 carries the text Delete here, which makes Enter delete
    // the selected query.
    DialogTemplate d = Form(15054, "Delete Query", 320, 176, kPopup | kCaption | kSysMenu);
    d.items.push_back(Item(kNoId, "Static", "&Query to delete:", 8, 8, 224, 24, 0));
    d.items.push_back(Item(15608, "ListBox", "", 8, 26, 224, 168, kVScroll | kTabStop | kGroup, kClientEdge));
    d.items.push_back(Item(1, "Button", "&Delete", 232, 8, 312, 32, kDefPush | kTabStop | kGroup));
    d.items.push_back(Item(2, "Button", "Cancel", 232, 38, 312, 62, kPush | kTabStop));
    return d;
}

// Labels on the left, the values beside them; what the dialog cannot learn keeps its "(unknown)".
DialogTemplate TechnicalSupport() {
    DialogTemplate d = Form(11468, "Technical Support", 480, 350, kPopup | kCaption | kSysMenu);
    // The value is what stands in the row until code replaces it. Rows without a default start
    // blank.
    const struct {
        uint16_t id;
        const char* label;
        const char* value;
    } rows[] = {
        {11723, "Repository file:", ""}, {11724, "Connect string:", ""},   {11760, "File system:", ""},
        {11732, "Table owner:", ""},     {11733, "User:", ""},             {11734, "Version:", ""},
        {11730, "Schema version:", "(unknown)"}, {11797, "Remote version:", "(unknown)"},
        {11798, "Import version:", "(unknown)"}, {11729, "Main line:", "(unknown)"},
        {11728, "Asia:", "(unknown)"},   {11726, "Europe:", "(unknown)"},   {11727, "Americas:", "(unknown)"},
    };
    // The position runs along with the rows instead of being computed from an index, because the
    // gaps differ and the buttons are placed from where it ends.
    int top = 8;
    for (const auto& row : rows) {
        LabelledText(d, row.id, row.label, 8, 128, 472, top, row.value);
        // Rows are 22 apart, with 30 after the version and after the import version to set the
        // three blocks apart. The first six rows start at 8 to 118, the next three at 148 to 192,
        // the last four at 222 to 288. The position ends at 310, so the buttons lie at 318 to 342
        // in a height of 350; another row needs a taller form.
        top += row.id == 11734 || row.id == 11798 ? 30 : 22;
    }
    d.items.push_back(Item(11731, "Button", "Support web page", 8, top + 8, 200, top + 32, kPush | kTabStop));
    d.items.push_back(Item(1, "Button", "OK", 392, top + 8, 472, top + 32, kDefPush | kTabStop));
    return d;
}

// The repository file: its version and path, then the compile record chosen by the two radio
// buttons in seven read-only boxes.
DialogTemplate AboutRepository() {
    DialogTemplate d = Form(11438, "About Repository", 460, 330, kPopup | kCaption | kSysMenu);
    const struct {
        uint16_t id;
        const char* label;
    } heads[] = {{11574, "Version number:"}, {11573, "Version:"}, {11746, "File:"}};
    // The three boxes start at 8, 34 and 60 and end at 82, just above the radio buttons at 88.
    // They are tab stops, so their contents can be reached and copied by keyboard.
    for (int i = 0; i < 3; ++i) {
        const int top = 8 + i * 26;
        d.items.push_back(Item(kNoId, "Static", heads[i].label, 8, top + 3, 118, top + 19, kSsRight));
        d.items.push_back(Item(heads[i].id, "Edit", "", 124, top, 452, top + 22, kEsReadOnly | kEsAutoHScroll | kTabStop,
                               kClientEdge));
    }
    // Both buttons are in one group, which lasts until OK with its kGroup. The seven boxes are the
    // same for either choice, so code has to refill them when it changes.
    d.items.push_back(Item(11588, "Button", "&Full compile", 124, 88, 260, 106, kAutoRadio | kGroup | kTabStop));
    d.items.push_back(Item(11590, "Button", "&Incremental compile", 268, 88, 452, 106, kAutoRadio));
    const struct {
        uint16_t id;
        const char* label;
    } rows[] = {{11593, "Compiled:"}, {11589, "Source:"}, {11591, "Kind:"}, {11594, "Host:"},
                {11592, "Path:"},     {11595, "User:"},   {11596, "Tool:"}};
    // The boxes start at 114 and the last one, at 270, ends at 292, 6 pixels above the buttons.
    // They have no kTabStop, so Tab goes from the radio buttons straight to OK; the mouse still
    // reaches them.
    for (int i = 0; i < 7; ++i) {
        const int top = 114 + i * 26;
        d.items.push_back(Item(kNoId, "Static", rows[i].label, 8, top + 3, 118, top + 19, kSsRight));
        d.items.push_back(Item(rows[i].id, "Edit", "", 124, top, 452, top + 22, kEsReadOnly | kEsAutoHScroll, kClientEdge));
    }
    d.items.push_back(Item(1, "Button", "OK", 284, 298, 364, 322, kDefPush | kTabStop | kGroup));
    d.items.push_back(Item(2, "Button", "Cancel", 372, 298, 452, 322, kPush | kTabStop));
    return d;
}

// The view's names, then its sectors as boxes going down each column (a box's number is the
// sector's); OK beside the names, so that the dialog can lose the last row of boxes.
DialogTemplate AboutView() {
    DialogTemplate d = Form(11440, "About View", 420, 390, kPopup | kCaption | kSysMenu);
    const struct {
        uint16_t id;
        const char* label;
    } names[] = {{11505, "View title:"}, {11514, "View name:"}, {11503, "Business object:"}};
    // The boxes end at 320 so that OK fits beside them at 332.
    for (int i = 0; i < 3; ++i) {
        const int top = 8 + i * 26;
        d.items.push_back(Item(kNoId, "Static", names[i].label, 8, top + 3, 104, top + 19, kSsRight));
        d.items.push_back(Item(names[i].id, "Edit", "", 110, top, 320, top + 22, kEsReadOnly | kEsAutoHScroll, kClientEdge));
    }
    d.items.push_back(Item(11504, "Static", "Applets by sector:", 8, 88, 320, 104, 0));
    for (uint16_t n = 0; n < 8; ++n) {
        // The first four sectors fill the left column and the next four the right one. Sector 5 is
        // in column 1, row 1: left 212, top 176. The last row starts at 312 and ends at 376, which
        // is what can be cut off when no sector needs it.
        const int left = 8 + (n / 4) * 204, top = 108 + (n % 4) * 68;
        const std::string label = "Sector " + std::to_string(n);
        d.items.push_back(Item(uint16_t(11506 + n), "Button", "", left, top, left + 200, top + 64, kGroupBox));
        // Item takes a plain character pointer, and the caption is computed, so the text is set on
        // the item just added. This has to follow its push_back directly, since back() is whatever
        // was added last.
        d.items.back().text = label;
    }
    d.items.push_back(Item(1, "Button", "OK", 332, 8, 412, 32, kDefPush | kTabStop));
    return d;
}

// The record's author and times; its system fields in a group beyond the narrow width, shown
// when the dialog is widened.
// The compose window of a mail message: recipients, subject, body, the attachments' names.
DialogTemplate ComposeForm() {
    // No button is marked as default here, unlike the other dialogs with buttons in this group of
    // templates, so none is drawn as the one Enter would press.
    DialogTemplate d = Form(11497, "Message", 480, 360, kPopup | kCaption | kSysMenu);
    d.items.push_back(Item(kNoId, "Static", "&To:", 8, 12, 64, 30, kSsRight));
    d.items.push_back(Item(11764, "Edit", "", 72, 8, 472, 30, kEsAutoHScroll | kTabStop | kGroup, kClientEdge));
    d.items.push_back(Item(kNoId, "Static", "&Subject:", 8, 40, 64, 58, kSsRight));
    d.items.push_back(Item(11765, "Edit", "", 72, 36, 472, 58, kEsAutoHScroll | kTabStop | kGroup, kClientEdge));
    // Without kEsAutoHScroll the body wraps at the right edge instead of scrolling sideways, as
    // the one-line boxes above it do.
    d.items.push_back(Item(11766, "Edit", "", 8, 66, 472, 252, kEsMultiLine | kVScroll | kTabStop | kGroup, kClientEdge));
    d.items.push_back(Item(11769, "Static", "Attachments:", 8, 260, 100, 278, 0));
    d.items.push_back(Item(11767, "ListBox", "", 8, 280, 472, 320, kVScroll | kTabStop | kGroup, kClientEdge));
    d.items.push_back(Item(11768, "Button", "S&end", 312, 328, 388, 352, kPush | kTabStop | kGroup));
    // Labelled Close but with id 2, so the Escape key arrives as the same command.
    d.items.push_back(Item(2, "Button", "Close", 396, 328, 472, 352, kPush | kTabStop));
    return d;
}

// The embedded-control prompt: the registered controls by name.
DialogTemplate InsertControl() {
    // The list reports its clicks because of kLbNotify, so a double-click can be treated like OK.
    DialogTemplate d = Form(11481, "Insert Control", 360, 232, kPopup | kCaption | kSysMenu);
    d.items.push_back(Item(kNoId, "Static", "&Control:", 8, 8, 264, 26, 0));
    d.items.push_back(Item(11761, "ListBox", "", 8, 28, 264, 224, kLbNotify | kVScroll | kTabStop | kGroup, kClientEdge));
    d.items.push_back(Item(1, "Button", "OK", 272, 28, 352, 52, kDefPush | kTabStop | kGroup));
    d.items.push_back(Item(2, "Button", "Cancel", 272, 58, 352, 82, kPush | kTabStop));
    return d;
}

// The calendar control's property page.
DialogTemplate CalendarPage() {
    // A child without frame or title bar, to be placed inside a property sheet; it has no OK or
    // Cancel because the sheet supplies them.
    DialogTemplate d = Form(11482, "Calendar", 280, 96, kChild);
    d.items.push_back(Item(kNoId, "Static", "&First day of week:", 8, 12, 136, 30, kSsRight));
    d.items.push_back(Item(11770, "ComboBox", "", 144, 8, 272, 160, kCbDropDownList | kVScroll | kTabStop | kGroup));
    d.items.push_back(Item(11771, "Button", "Show &week numbers", 144, 40, 272, 60, kAutoCheck | kTabStop | kGroup));
    return d;
}

// Opens 300 wide with the system fields already created but outside the visible part, from 306 to
// 506. Showing them therefore takes nothing but a wider window, and no control has to be created
// or moved.
DialogTemplate AboutRecord() {
    DialogTemplate d = Form(11439, "", 300, 150, kPopup | kCaption | kSysMenu);
    const struct {
        uint16_t id;
        const char* label;
    } rows[] = {{11520, "Created:"}, {11519, "Created by:"}, {11524, "Updated:"}, {11523, "Updated by:"}};
    // The four rows start at 8, 32, 56 and 80 and end at 98, above the buttons at 118.
    for (int i = 0; i < 4; ++i) LabelledText(d, rows[i].id, rows[i].label, 8, 98, 292, 8 + i * 24);
    d.items.push_back(Item(1, "Button", "OK", 8, 118, 88, 142, kDefPush | kTabStop));
    d.items.push_back(Item(11516, "Button", "&Advanced >>", 96, 118, 188, 142, kPush | kTabStop));
    d.items.push_back(Item(11517, "Button", "&Intersection", 196, 118, 292, 142, kPush | kTabStop));
    const struct {
        uint16_t id;
        const char* label;
    } fields[] = {{11522, "Row id:"}, {11521, "Changes:"}, {11518, "Conflict:"}};
    // These start at 26, 50 and 74, inside the frame added next. Their left edges lie beyond 300
    // and must stay there, or they would show in the narrow window.
    for (int i = 0; i < 3; ++i) LabelledText(d, fields[i].id, fields[i].label, 314, 390, 498, 26 + i * 24);
    // After what it holds: a template's later items lie below the earlier ones.
    d.items.push_back(Item(11515, "Button", "System fields", 306, 4, 506, 142, kGroupBox));
    return d;
}

// The export's options: rows, columns, format with its separator, the file and opening it.
DialogTemplate ExportOptions() {
    DialogTemplate d = Form(11449, "Export", 440, 300, kPopup | kCaption | kSysMenu);
    // Rows, columns and format are three separate choices. kGroup on the first button of each is
    // what keeps a click in one from clearing another.
    d.items.push_back(Item(11605, "Button", "&Active record only", 16, 22, 204, 40, kAutoRadio | kGroup | kTabStop));
    d.items.push_back(Item(11534, "Button", "A&ll records", 16, 44, 204, 62, kAutoRadio));
    d.items.push_back(Item(11533, "Button", "All c&olumns", 228, 22, 424, 40, kAutoRadio | kGroup | kTabStop));
    d.items.push_back(Item(11586, "Button", "&Visible columns", 228, 44, 424, 62, kAutoRadio));
    // kGroup closes the column choice; the button is indented below the visible columns option.
    d.items.push_back(Item(11585, "Button", "C&hoose...", 244, 66, 340, 90, kPush | kTabStop | kGroup));
    d.items.push_back(Item(11597, "Button", "&Comma separated text", 16, 118, 220, 136, kAutoRadio | kGroup | kTabStop));
    d.items.push_back(Item(11751, "Button", "&Tab separated text", 16, 140, 220, 158, kAutoRadio));
    d.items.push_back(Item(11635, "Button", "HT&ML table", 228, 118, 424, 136, kAutoRadio));
    // Last of the four formats in order, so that its separator box follows it directly in the tab
    // order, although the HTML option stands to the right of the first one.
    d.items.push_back(Item(11748, "Button", "Text with the &separator:", 16, 162, 220, 180, kAutoRadio));
    d.items.push_back(Item(11749, "Edit", "", 228, 160, 300, 182, kEsAutoHScroll | kTabStop | kGroup, kClientEdge));
    d.items.push_back(Item(kNoId, "Static", "&File:", 8, 210, 50, 228, 0));
    d.items.push_back(Item(11608, "Edit", "", 54, 206, 340, 228, kEsAutoHScroll | kTabStop | kGroup, kClientEdge));
    d.items.push_back(Item(11536, "Button", "&Browse...", 348, 206, 432, 230, kPush | kTabStop));
    d.items.push_back(Item(11752, "Button", "O&pen the file after the export", 8, 238, 340, 256, kAutoCheck | kTabStop | kGroup));
    d.items.push_back(Item(1, "Button", "OK", 260, 266, 340, 290, kDefPush | kTabStop | kGroup));
    d.items.push_back(Item(2, "Button", "Cancel", 348, 266, 432, 290, kPush | kTabStop));
    // The frames last, below the controls they hold.
    d.items.push_back(Item(kNoId, "Button", "Rows", 8, 4, 210, 70, kGroupBox));
    d.items.push_back(Item(kNoId, "Button", "Columns", 220, 4, 432, 96, kGroupBox));
    d.items.push_back(Item(kNoId, "Button", "Format", 8, 100, 432, 196, kGroupBox));
    return d;
}

// The progress of an export of all rows: the count and Cancel.
DialogTemplate ExportProgress() {
    // Without kSysMenu the title bar has no close box, so the window cannot be dismissed there
    // while the export runs.
    DialogTemplate d = Form(11478, "Export", 260, 90, kPopup | kCaption);
    d.items.push_back(Item(11753, "Static", "", 8, 12, 252, 30, kSsCenter));
    // Cancel is the default button as well as id 2, so both Enter and Escape stop the export.
    d.items.push_back(Item(2, "Button", "Cancel", 90, 52, 170, 76, kDefPush | kTabStop));
    return d;
}

// The import's setup: the file, the source, the header line, the delimiter and the conflict mode.
DialogTemplate ImportSetup() {
    DialogTemplate d = Form(11458, "Import", 440, 292, kPopup | kCaption | kSysMenu);
    d.items.push_back(Item(kNoId, "Static", "&File:", 8, 12, 80, 30, 0));
    d.items.push_back(Item(11651, "Edit", "", 84, 8, 340, 30, kEsAutoHScroll | kTabStop | kGroup, kClientEdge));
    d.items.push_back(Item(11650, "Button", "&Browse...", 348, 8, 432, 32, kPush | kTabStop));
    d.items.push_back(Item(kNoId, "Static", "&Source:", 8, 44, 80, 62, 0));
    d.items.push_back(Item(11638, "ComboBox", "", 84, 40, 340, 200, kCbDropDownList | kVScroll | kTabStop | kGroup));
    // Has an id and room for two lines, so that a text about the chosen source can be put here.
    d.items.push_back(Item(11663, "Static", "", 84, 68, 432, 100, 0));
    d.items.push_back(Item(11637, "Button", "The first line holds the column &names", 8, 104, 432, 122,
                           kAutoCheck | kTabStop | kGroup));
    // The delimiter choice starts here and lasts until the conflict choice, whose first button has
    // kGroup again; that one ends at OK. The order of these lines therefore decides which buttons
    // exclude each other.
    d.items.push_back(Item(11657, "Button", "&Comma", 16, 150, 204, 168, kAutoRadio | kGroup | kTabStop));
    d.items.push_back(Item(11658, "Button", "&Tab", 16, 172, 204, 190, kAutoRadio));
    d.items.push_back(Item(11659, "Button", "&Report duplicates", 228, 150, 424, 168, kAutoRadio | kGroup | kTabStop));
    d.items.push_back(Item(11660, "Button", "&Update duplicates", 228, 172, 424, 190, kAutoRadio));
    d.items.push_back(Item(11661, "Button", "&Insert every line", 228, 194, 424, 212, kAutoRadio));
    d.items.push_back(Item(1, "Button", "OK", 260, 258, 340, 282, kDefPush | kTabStop | kGroup));
    d.items.push_back(Item(2, "Button", "Cancel", 348, 258, 432, 282, kPush | kTabStop));
    // The frames come after the controls they surround, as in the export's options, so that they
    // lie below them and do not take their clicks.
    d.items.push_back(Item(kNoId, "Button", "Delimiter", 8, 132, 210, 222, kGroupBox));
    d.items.push_back(Item(kNoId, "Button", "Records already there", 220, 132, 432, 222, kGroupBox));
    return d;
}

// The field mapping: the line's values with their fields, the fields, the line to show.
DialogTemplate ImportMapping() {
    // Both lists report selections, because a mapping joins a line on the left with a field on the
    // right. The texts without content have ids and are filled as the user moves between lines.
    DialogTemplate d = Form(11455, "Map the Columns", 520, 330, kPopup | kCaption | kSysMenu);
    d.items.push_back(Item(11649, "Static", "", 8, 8, 512, 26, 0));
    d.items.push_back(Item(11662, "Static", "", 8, 30, 512, 48, 0));
    d.items.push_back(Item(11648, "ListBox", "", 8, 54, 300, 274, kLbNotify | kVScroll | kTabStop | kGroup, kClientEdge));
    d.items.push_back(Item(11645, "ListBox", "", 312, 54, 512, 274, kLbNotify | kVScroll | kTabStop | kGroup, kClientEdge));
    d.items.push_back(Item(11647, "Button", "< &Previous", 8, 282, 96, 306, kPush | kTabStop | kGroup));
    d.items.push_back(Item(11646, "Button", "&Next >", 100, 282, 188, 306, kPush | kTabStop));
    d.items.push_back(Item(11665, "Static", "", 196, 286, 300, 304, 0));
    d.items.push_back(Item(1, "Button", "OK", 340, 282, 420, 306, kDefPush | kTabStop | kGroup));
    d.items.push_back(Item(2, "Button", "Cancel", 428, 282, 512, 306, kPush | kTabStop));
    return d;
}

// The import's outcome: the counts and the error log.
DialogTemplate ImportStatus() {
    DialogTemplate d = Form(11459, "Import", 360, 200, kPopup | kCaption | kSysMenu);
    d.items.push_back(Item(11669, "Static", "The import is done.", 8, 8, 352, 26, 0));
    // The four counts start blank and are 22 apart; their ids are 11670, 11667, 11668 and 11666
    // from top to bottom, so they cannot be filled by counting up.
    LabelledText(d, 11670, "Data lines:", 8, 200, 300, 40);
    LabelledText(d, 11667, "Imported:", 8, 200, 300, 62);
    LabelledText(d, 11668, "Imported with warnings:", 8, 200, 300, 84);
    LabelledText(d, 11666, "Rejected:", 8, 200, 300, 106);
    d.items.push_back(Item(11653, "Button", "Show the error &log", 8, 164, 160, 188, kPush | kTabStop | kGroup));
    d.items.push_back(Item(1, "Button", "OK", 272, 164, 352, 188, kDefPush | kTabStop | kGroup));
    return d;
}

// A line that matches records: the line's values, the records and the answer.
DialogTemplate ImportConflict() {
    DialogTemplate d = Form(11457, "Records Already There", 440, 300, kPopup | kCaption | kSysMenu);
    d.items.push_back(Item(kNoId, "Static", "The line:", 8, 8, 100, 26, 0));
    d.items.push_back(Item(11644, "Static", "", 104, 8, 432, 26, 0));
    d.items.push_back(Item(11639, "ListBox", "", 8, 32, 432, 152, kLbNotify | kVScroll | kTabStop | kGroup, kClientEdge));
    // The four answers form one group, closed by kGroup on Abort. None is preselected by the
    // template, so the dialog has to check one before it shows.
    d.items.push_back(Item(11640, "Button", "&Skip this line", 8, 160, 300, 178, kAutoRadio | kGroup | kTabStop));
    d.items.push_back(Item(11641, "Button", "Skip this and every &later conflict", 8, 182, 300, 200, kAutoRadio));
    d.items.push_back(Item(11642, "Button", "Make a &new record", 8, 204, 300, 222, kAutoRadio));
    d.items.push_back(Item(11643, "Button", "&Update the selected record", 8, 226, 300, 244, kAutoRadio));
    // Abort has its own id, apart from Cancel's 2, so code can tell the two answers from each
    // other; Escape counts as Cancel.
    d.items.push_back(Item(11636, "Button", "&Abort", 8, 266, 96, 290, kPush | kTabStop | kGroup));
    d.items.push_back(Item(1, "Button", "OK", 260, 266, 340, 290, kDefPush | kTabStop | kGroup));
    d.items.push_back(Item(2, "Button", "Cancel", 348, 266, 432, 290, kPush | kTabStop));
    return d;
}

// A value missing from its pick list: the values, the records, new or pick.
DialogTemplate ImportPick() {
    // The text 11644 has the same id as the line's values in the conflict dialog, so code that
    // shows it can treat both alike.
    DialogTemplate d = Form(11456, "", 440, 260, kPopup | kCaption | kSysMenu);
    d.items.push_back(Item(11664, "Static", "", 8, 8, 432, 42, 0));
    d.items.push_back(Item(11644, "Static", "", 8, 46, 432, 64, 0));
    d.items.push_back(Item(11656, "ListBox", "", 8, 70, 432, 216, kLbNotify | kVScroll | kTabStop | kGroup, kClientEdge));
    d.items.push_back(Item(11654, "Button", "&New", 8, 226, 96, 250, kPush | kTabStop | kGroup));
    // The default button is 11655 and no item has id 1, so code that waits for the usual OK
    // command gets nothing from this button.
    d.items.push_back(Item(11655, "Button", "&Pick", 260, 226, 340, 250, kDefPush | kTabStop));
    d.items.push_back(Item(2, "Button", "Cancel", 348, 226, 432, 250, kPush | kTabStop));
    return d;
}

}  // namespace

// Appends to the table without clearing it. The client's templates.cpp defines a function with the
// same name and parameters, so the two files cannot be linked into one module.
void OVResourceTemplates(ov::ResourceTable& table) {
    // The empty applet form and the empty dialog bars: children without borders.
    table.dialogs.push_back(Form(11450, "", 400, 200, kChild));
    // The two bars have the same shape and differ in their id only, so either can be changed
    // without affecting the other.
    table.dialogs.push_back(Form(11454, "", 400, 32, kChild));
    table.dialogs.push_back(Form(11471, "", 400, 32, kChild));
    table.dialogs.push_back(Calculator());
    // The pickers are children of their popups, which have the border.
    DialogTemplate date = Form(11447, "", 208, 152, kChild);
    // The month part ends at 148, which leaves the same margin of 4 at the bottom of this 152 high
    // form as at its top.
    MonthPart(date);
    table.dialogs.push_back(date);
    DialogTemplate dateTime = Form(11446, "", 208, 180, kChild);
    MonthPart(dateTime);
    // Has to start below 148, where the month part ends. Calling it second also puts the time
    // after the month in the tab order.
    TimePart(dateTime, 152);
    table.dialogs.push_back(dateTime);
    // The time alone needs no more than one row: its last box ends at 170 in a width of 176. A
    // change in TimePart shows in this picker and in the date-time one.
    DialogTemplate time = Form(11470, "", 176, 30, kChild);
    TimePart(time, 4);
    table.dialogs.push_back(time);
    table.dialogs.push_back(Columns());
    table.dialogs.push_back(Sort());
    table.dialogs.push_back(ErrorDialog());
    table.dialogs.push_back(LogonDialog());
    table.dialogs.push_back(InputBox());
    table.dialogs.push_back(ColorDialog());
    table.dialogs.push_back(AboutBox());
    table.dialogs.push_back(AboutRepository());
    table.dialogs.push_back(LegalTerms());
    table.dialogs.push_back(FindDialog());
    table.dialogs.push_back(QuerySaveAs());
    table.dialogs.push_back(QueryDelete());
    table.dialogs.push_back(TechnicalSupport());
    table.dialogs.push_back(AboutView());
    table.dialogs.push_back(AboutRecord());
    table.dialogs.push_back(ComposeForm());
    table.dialogs.push_back(InsertControl());
    table.dialogs.push_back(CalendarPage());
    table.dialogs.push_back(ExportOptions());
    table.dialogs.push_back(ExportProgress());
    table.dialogs.push_back(ImportSetup());
    table.dialogs.push_back(ImportMapping());
    table.dialogs.push_back(ImportStatus());
    table.dialogs.push_back(ImportConflict());
    table.dialogs.push_back(ImportPick());

    // The documents' commands: close, next and previous window.
    constexpr uint8_t kVirtKey = 0x1, kShift = 0x4, kCtrl = 0x8;
    // Both are key codes and not characters, so their entries need kVirtKey.
    constexpr uint16_t kF4 = 0x73, kTab = 0x09;
    // This table carries a name and the number 0, while the main window's has the number 128. Next
    // and previous window differ by Shift alone: flags 0x9 give 15315 and flags 0xD give 15316.
    table.accelerators.push_back({0, "VELDOC_ACCEL_TBL",
                                  {{uint8_t(kVirtKey | kCtrl), kF4, 15300},
                                   {uint8_t(kVirtKey | kCtrl), kTab, 15315},
                                   {uint8_t(kVirtKey | kCtrl | kShift), kTab, 15316}}});
}
