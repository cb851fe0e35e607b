// Record layouts of the application level: application, screen, view and their children;
// commands, toolbars and bitmap categories.
#include "datamgr/repository/repo_layout.h"

namespace repo {

namespace {

using K = PropKind;

// The same values as an applet's method menu item.
constexpr PropLayout kAppMethodMenuItem[] = {
    {"Text", K::Text}, {"Method", K::Text}, {"Position", K::Text},
};

constexpr PropLayout kApplication[] = {{"Unused 1", K::Text}};
constexpr const char* kApplicationChildren[] = {
    "Application Find", "Application Toolbar", "Screen Menu Item", "Page Tab",
    "Application Script", "Application Method Menu Item",
};
constexpr PropLayout kApplicationFind[] = {
    {"Find", K::Text}, {"Unused 2", K::Text}, {"Unused 3", K::Text},
};
constexpr PropLayout kApplicationToolbar[] = {{"Unused 1", K::Text}, {"Toolbar", K::Text}};
constexpr PropLayout kScreenMenuItem[] = {
    {"Unused 1", K::Text}, {"Screen", K::Text}, {"Unused 3", K::Text}, {"Text", K::Text},
};
constexpr PropLayout kPageTab[] = {
    {"Tab Value", K::Text}, {"Unused 2", K::Text}, {"Screen", K::Text}, {"Unused 4", K::Text},
    {"Text", K::Text},
};
constexpr PropLayout kApplicationScript[] = {{"Name", K::Text}};

constexpr PropLayout kScreen[] = {
    {"Bitmap Category", K::Text}, {"Default View", K::Text}, {"Help Id", K::Number},
    {"Name", K::Text},            {"Show All Views", K::YesNo}, {"Title", K::Text},
};
constexpr const char* kScreenChildren[] = {"Screen View"};
constexpr PropLayout kScreenView[] = {
    {"Show In Three Rows", K::YesNo},
    {"Show In Four Rows", K::YesNo},
    {"Screen View Text", K::Text},
    {"Sub Menu Text", K::Text},
    {"Bar Text 2", K::Text},
    {"Client Kind", K::Text},  // "Full Client Only", "Thin Client Only" or empty
    {"Menu Text", K::Text},
    {"Unused 8", K::Text},
    {"Unused 9", K::Text},
    {"Status Text", K::Text},
    {"View", K::Text},
    {"Bar Text", K::Text},
    {"Business Object", K::Text},
    {"In View Menu", K::YesNo},
};

constexpr PropLayout kView[] = {
    {"Admin Mode", K::YesNo},
    {"View Text 2", K::Text},
    {"Business Object", K::Text},
    {"Small Screen Merge", K::Text},
    {"Help Id", K::Number},
    {"Name", K::Text},
    {"In View Menu", K::YesNo},
    // Sectors 0 to 3 are column 0 rows 0 to 3, sectors 4 to 7 column 1.
    {"Sector 0", K::Text},
    {"Sector 1", K::Text},
    {"Sector 2", K::Text},
    {"Sector 3", K::Text},
    {"Sector 4", K::Text},
    {"Sector 5", K::Text},
    {"Sector 6", K::Text},
    {"Sector 7", K::Text},
    {"Status Text", K::Text},
    {"Thread Applet", K::Text},
    {"Thread Field", K::Text},
    {"Thread Title", K::Text},
    {"Title", K::Text},
    {"Left Column Width", K::Number},
    {"Visibility Applet", K::Text},
    {"Visibility", K::Text},
};
constexpr const char* kViewChildren[] = {"View Layout", "View Report"};
constexpr PropLayout kViewLayout[] = {
    {"Name", K::Text},     {"Sector 0", K::Text}, {"Sector 1", K::Text},
    {"Sector 2", K::Text}, {"Sector 3", K::Text}, {"Sector 4", K::Text},
    {"Sector 5", K::Text}, {"Sector 6", K::Text}, {"Sector 7", K::Text},
};
constexpr PropLayout kViewReport[] = {{"Unused 1", K::Text}, {"Report", K::Text}, {"Unused 3", K::Text}};

constexpr PropLayout kCommand[] = {
    {"Bitmap", K::Text},         {"Target", K::Text},         {"Command Text 3", K::Text},
    {"Command Text 4", K::Text}, {"Method", K::Text},         {"Command Text 6", K::Text},
    {"Command Text 7", K::Text}, {"Command Text 8", K::Text}, {"Tooltip", K::Text},
};

constexpr PropLayout kToolbar[] = {{"Display Name", K::Text}, {"Name", K::Text}};
constexpr const char* kToolbarChildren[] = {"Toolbar Item"};
// The item is a command name, or hyphens for a separator.
constexpr PropLayout kToolbarItem[] = {{"Command", K::Text}, {"Unused 2", K::Text}};

constexpr PropLayout kBitmapCategory[] = {{"Name", K::Text}, {"Category Flag", K::YesNo}};
constexpr const char* kBitmapCategoryChildren[] = {"Bitmap"};
// The colour is "red green blue" in decimal; the image is the "Bitmap" object named by Blob.
constexpr PropLayout kBitmap[] = {{"Blob", K::Text}, {"Name", K::Text}, {"Transparent Color", K::Text}};

constexpr TypeLayout kAppTypes[] = {
    {"Application", kApplication, -1, kApplicationChildren, true},
    {"Application Find", kApplicationFind, 0, {}, false},
    {"Application Toolbar", kApplicationToolbar, 1, {}, false},
    {"Screen Menu Item", kScreenMenuItem, 1, {}, false},
    {"Page Tab", kPageTab, 2, {}, false},
    {"Application Script", kApplicationScript, 0, {}, false},
    {"Application Method Menu Item", kAppMethodMenuItem, 0, {}, false},
    {"Screen", kScreen, 3, kScreenChildren, true},
    {"Screen View", kScreenView, 10, {}, false},
    {"View", kView, 5, kViewChildren, true},
    {"View Layout", kViewLayout, 0, {}, false},
    {"View Report", kViewReport, 1, {}, false},
    {"Command", kCommand, -1, {}, true},
    {"Toolbar", kToolbar, 1, kToolbarChildren, true},
    {"Toolbar Item", kToolbarItem, 0, {}, false},
    {"Bitmap Category", kBitmapCategory, 0, kBitmapCategoryChildren, true},
    {"Bitmap", kBitmap, 1, {}, false},
};

}  // namespace

std::span<const TypeLayout> AppTypeLayouts() { return kAppTypes; }

}  // namespace repo
