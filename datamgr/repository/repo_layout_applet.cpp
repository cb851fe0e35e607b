// Record layouts of the applet level: applet with its lists, controls, charts, drilldowns, trees
// and their children; the application's finds; pick lists and a field's pick maps, which the
// same loaders read.
#include "datamgr/repository/repo_layout.h"

namespace repo {

namespace {

using K = PropKind;

constexpr PropLayout kApplet[] = {
    {"Assoc Applet", K::Text},
    {"Background", K::Text},
    {"Background Style", K::Text},
    {"Business Component", K::Text},
    {"Class", K::Text},
    {"Height", K::Text},  // decimal; 4 or less counts in rows of 156
    {"Help Id", K::Number},
    {"New Record Applet", K::Text},
    {"Insert Position", K::Text},
    {"Mail Address Field", K::Text},
    {"Applet Text 11", K::Text},
    {"Name", K::Text},
    {"No Delete", K::YesNo},
    {"No Insert", K::YesNo},
    {"No Merge", K::YesNo},
    {"No Update", K::YesNo},
    {"Popup Dimensions", K::Text},
    {"Applet Text 18", K::Text},
    {"Search Specification", K::Text},
    {"Title", K::Text},
    {"Type", K::Text},
    {"Width", K::Text},  // decimal; 2 or less counts in columns of 512
};
constexpr const char* kAppletChildren[] = {
    "Drilldown Object", "List", "Control", "Chart", "Applet Script",
    "Applet Toggle", "Applet Method Menu Item", "Tree", "Applet User Prop",
};

constexpr PropLayout kList[] = {
    {"Alpha Tab Field", K::Text}, {"Unused 2", K::Text},        {"Show Totals", K::YesNo},
    {"Totals Allowed", K::YesNo}, {"Multi Line Rows", K::YesNo},
};
constexpr const char* kListChildren[] = {"List Column"};

constexpr PropLayout kListColumn[] = {
    {"Bitmap Column", K::YesNo},
    {"Bitmap Name", K::Text},
    {"Detail Applet", K::Text},
    {"Display Format", K::Text},
    {"Caption", K::Text},
    {"Field", K::Text},
    {"MVG Applet", K::Text},
    {"Name", K::Text},
    {"Pick Applet", K::Text},
    {"Multi Line Edit", K::YesNo},  // turns a text box into a multi-line edit field
    {"Tooltip", K::Text},
    {"Read Only", K::YesNo},
    {"Popup Editor", K::YesNo},
    {"Sequence", K::Number},
    {"Justification", K::Text},
    {"Total Currency", K::Text},
    {"Total Column", K::YesNo},
    {"Field Type", K::Text},
    {"Visible", K::YesNo},  // anything but Y hides the column
    {"Width", K::Text},
};
constexpr const char* kListColumnChildren[] = {"List Column User Prop"};

constexpr PropLayout kControl[] = {
    {"ActiveX Property", K::Text},
    {"ActiveX Data", K::Text},
    {"Auto Horizontal Scroll", K::YesNo},
    {"Auto Vertical Scroll", K::YesNo},
    {"Caption", K::Text},
    {"Unused 6", K::Text},
    {"Detail Applet", K::Text},
    {"Display Format", K::Text},
    {"Field", K::Text},
    {"Group", K::YesNo},
    {"Height", K::Number},
    {"Left", K::Number},
    {"Unused 13", K::Text},
    {"MVG Applet", K::Text},
    {"Method Invoked", K::Text},
    {"Multi Line", K::YesNo},
    {"Name", K::Text},
    {"Owner Drawn", K::YesNo},
    {"Pick Applet", K::Text},
    {"Multi Line Edit", K::YesNo},  // a text box becomes a multi-line edit field
    {"No Edit", K::YesNo},          // a text box becomes one that cannot be edited
    {"Tooltip", K::Text},
    {"Read Only", K::YesNo},
    {"Popup Editor", K::YesNo},
    {"Sequence", K::Text},
    {"Sorted", K::YesNo},
    {"Tab Stop", K::YesNo},
    {"Justification", K::Text},
    {"Button Tooltip", K::Text},
    {"Top", K::Text},
    {"Field Type", K::Text},
    {"Vertical Scroll", K::YesNo},
    {"Visible", K::YesNo},  // anything but Y hides the control
    {"Want Return", K::YesNo},
    {"Width", K::Text},
};
constexpr const char* kControlChildren[] = {"Control User Prop"};

constexpr PropLayout kChart[] = {
    {"Bar Colors", K::Text},         {"Category Field", K::Text},    {"Chart Text 3", K::Text},
    {"Data Function", K::Text},      {"Data Point Field", K::Text},  {"Chart Flag 6", K::YesNo},
    {"Invert", K::Text},             {"Chart Flag 8", K::YesNo},     {"Name", K::Text},
    {"Period", K::Text},             {"Picklist Functions", K::Text}, {"Picklist Periods", K::Text},
    {"Picklist Types", K::Text},     {"Selection Based", K::Text},   {"Series Field", K::Text},
    {"Type", K::Text},               {"Chart Text 17", K::Text},
};
constexpr const char* kChartChildren[] = {"Chart Element"};
constexpr PropLayout kChartElement[] = {
    {"Axis Id", K::Text},       {"Color", K::Text},        {"Coordinates", K::Text},
    {"Display Format", K::Text}, {"Divisions", K::Text},   {"Font Effect", K::Text},
    {"Font Name", K::Text},     {"Font Size", K::Text},    {"Font Style", K::Text},
    {"Graphic Type", K::Text},  {"Line Style", K::Text},   {"Line Width", K::Text},
    {"Element Text 13", K::Text}, {"Log Base", K::Text},   {"Unused 15", K::Text},
    {"Show Category Legend", K::Text}, {"Sort Specification", K::Text}, {"Text", K::Text},
    {"Type", K::Text},          {"Vertical", K::Text},
};

constexpr PropLayout kDrilldown[] = {
    {"Business Component", K::Text}, {"Destination Field", K::Text}, {"Hot Field", K::Text},
    {"Drill Text 4", K::Text},       {"Name", K::Text},              {"Sequence", K::Number},
    {"Source Field", K::Text},       {"View", K::Text},              {"Visibility", K::Text},
};
constexpr const char* kDrilldownChildren[] = {"Dynamic Drilldown Destination"};
constexpr PropLayout kDynDrilldown[] = {
    {"Destination Drilldown", K::Text}, {"Field", K::Text}, {"Name", K::Text}, {"Value", K::Text},
};

constexpr PropLayout kAppletToggle[] = {
    {"Applet", K::Text}, {"Field", K::Text}, {"Value", K::Text}, {"Unused 4", K::Text},
    {"Unused 5", K::Text},
};

// The same values as the application's method menu item.
constexpr PropLayout kAppletMethodMenuItem[] = {
    {"Text", K::Text}, {"Method", K::Text}, {"Position", K::Text},
};

constexpr PropLayout kTree[] = {{"Unused 1", K::Text}};
constexpr const char* kTreeChildren[] = {"Tree Node"};
constexpr PropLayout kTreeNode[] = {
    {"Applet", K::Text},
    {"Node Text 2", K::Text},
    {"Record Image", K::Number},
    {"Record Image Field", K::Text},
    {"Business Component", K::Text},
    {"Display Name", K::Text},
    {"Display Field", K::Text},
    {"Work Set Size", K::Number},
    {"Name", K::Text},
    {"Position", K::Text},
    {"Recursive", K::YesNo},
    {"Link", K::Text},
    {"Root Search Specification", K::Text},
    {"Record Selected Image", K::Number},
    {"Record Selected Image Field", K::Text},
};

constexpr PropLayout kAppletScript[] = {{"Name", K::Text}};

constexpr PropLayout kPickMap[] = {
    {"Constrain", K::YesNo}, {"Field", K::Text},      {"Unused 3", K::Text},
    {"Pick Map Flag 4", K::YesNo}, {"Pick Field", K::Text}, {"Sequence", K::Number},
};
constexpr const char* kPickMapChildren[] = {"Pick Map UpdOnlyIfNull"};
constexpr PropLayout kPickMapUpdOnlyIfNull[] = {{"Field", K::Text}, {"Unused 2", K::Text}};

constexpr PropLayout kFind[] = {
    {"Applet", K::Text},      {"Default", K::YesNo}, {"Unused 3", K::Text},
    {"Find Text 4", K::Text}, {"Name", K::Text},     {"Title", K::Text},
};
constexpr const char* kFindChildren[] = {"Find Field", "Find View"};
constexpr PropLayout kFindField[] = {
    {"Caption", K::Text}, {"Field", K::Text}, {"Unused 3", K::Text}, {"Unused 4", K::Text},
};
constexpr PropLayout kFindView[] = {{"Unused 1", K::Text}, {"Unused 2", K::Text}, {"View", K::Text}};

constexpr PropLayout kPickList[] = {
    {"Bounded", K::YesNo},       {"Business Component", K::Text},   {"Find By Query", K::YesNo},
    {"Name", K::Text},           {"No Delete", K::YesNo},           {"No Insert", K::YesNo},
    {"No Merge", K::YesNo},      {"No Update", K::YesNo},           {"Search Specification", K::Text},
    {"Sort Specification", K::Text}, {"Type Field", K::Text},       {"Type Value", K::Text},
};

constexpr TypeLayout kAppletTypes[] = {
    {"Applet", kApplet, 11, kAppletChildren, true},
    {"Applet User Prop", kUserProp, 0, {}, false},
    {"List", kList, -1, kListChildren, false},
    {"List Column", kListColumn, 7, kListColumnChildren, false},
    {"List Column User Prop", kUserProp, 0, {}, false},
    {"Control", kControl, 16, kControlChildren, false},
    {"Control User Prop", kUserProp, 0, {}, false},
    {"Chart", kChart, 8, kChartChildren, false},
    {"Chart Element", kChartElement, -1, {}, false},
    {"Drilldown Object", kDrilldown, 4, kDrilldownChildren, false},
    {"Dynamic Drilldown Destination", kDynDrilldown, 2, {}, false},
    {"Applet Toggle", kAppletToggle, 0, {}, false},
    {"Applet Method Menu Item", kAppletMethodMenuItem, 0, {}, false},
    {"Tree", kTree, -1, kTreeChildren, false},
    {"Tree Node", kTreeNode, 8, {}, false},
    {"Applet Script", kAppletScript, 0, {}, false},
    {"Pick Map", kPickMap, 1, kPickMapChildren, false},
    {"Pick Map UpdOnlyIfNull", kPickMapUpdOnlyIfNull, 0, {}, false},
    {"Find", kFind, 4, kFindChildren, true},
    {"Find Field", kFindField, 1, {}, false},
    {"Find View", kFindView, 2, {}, false},
    {"Pick List", kPickList, 3, {}, true},
};

}  // namespace

std::span<const TypeLayout> AppletTypeLayouts() { return kAppletTypes; }

}  // namespace repo
