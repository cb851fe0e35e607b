// Record layouts of the smaller definitions: external search engines, import objects, pager and
// system-activity objects, assignment attributes and item types.
#include "datamgr/repository/repo_layout.h"

namespace repo {

namespace {

using K = PropKind;

constexpr PropLayout kSearchEngine[] = {
    {"Number 1", K::Number}, {"Number 2", K::Number}, {"Name", K::Text}, {"Text 4", K::Text},
};
constexpr const char* kSearchEngineChildren[] = {"Search Engine Pick View", "Search Engine Table"};
constexpr PropLayout kSearchPickView[] = {{"Text 1", K::Text}, {"Text 2", K::Text}, {"Key", K::Text}};
constexpr PropLayout kSearchTable[] = {
    {"Switch 1", K::YesNo}, {"Text 2", K::Text}, {"Text 3", K::Text},      {"Text 4", K::Text},
    {"Name", K::Text},      {"Text 6", K::Text}, {"Number 7", K::Number}, {"Text 8", K::Text},
};
constexpr const char* kSearchTableChildren[] = {"Search Engine Field"};
constexpr PropLayout kSearchField[] = {
    {"Text 1", K::Text},     {"Text 2", K::Text},    {"Text 3", K::Text},     {"Name", K::Text},
    {"Real 5", K::Text},     {"Number 6", K::Number}, {"Text 7", K::Text},    {"Number 8", K::Number},
    {"Text 9", K::Text},     {"Switch 10", K::YesNo}, {"Switch 11", K::YesNo}, {"Number 12", K::Number},
};

constexpr PropLayout kImportObject[] = {{"Name", K::Text}, {"Text 2", K::Text}};
constexpr const char* kImportObjectChildren[] = {
    "Import Source", "Import Aux Field", "Import Field", "Import Key Field",
};
constexpr PropLayout kImportSource[] = {{"Name", K::Text}};
constexpr const char* kImportSourceChildren[] = {"Import Field Map"};
constexpr PropLayout kImportFieldMap[] = {
    {"First Column", K::Text}, {"Text 2", K::Text},    {"Name", K::Text},
    {"Unused 4", K::Text},     {"Switch 5", K::YesNo}, {"Separator", K::Text},
};
constexpr const char* kImportFieldMapChildren[] = {"Import Field Column"};
constexpr PropLayout kImportFieldColumn[] = {{"Column", K::Text}, {"Unused 2", K::Text}};
constexpr PropLayout kImportNamedField[] = {{"Field", K::Text}, {"Unused 2", K::Text}};
constexpr PropLayout kImportField[] = {{"Display Name Key", K::Text}, {"Field", K::Text}, {"Text 3", K::Text}};

constexpr PropLayout kPagerObject[] = {
    {"Text 1", K::Text}, {"Business Component", K::Text}, {"Field 3", K::Text}, {"Text 4", K::Text},
    {"Text 5", K::Text}, {"Field 6", K::Text},            {"Field 7", K::Text},
};
constexpr PropLayout kSysActObject[] = {
    {"Field 1", K::Text}, {"Business Component", K::Text}, {"Field 3", K::Text}, {"Field 4", K::Text},
    {"Text 5", K::Text},  {"Field 6", K::Text},            {"Field 7", K::Text}, {"Field 8", K::Text},
};

constexpr PropLayout kAssignAttr[] = {
    {"Switch 1", K::YesNo}, {"Text 2", K::Text}, {"Name", K::Text},
    {"Text 4", K::Text},    {"Text 5", K::Text}, {"Switch 6", K::YesNo},
};
constexpr PropLayout kAssignItemType[] = {
    {"Text 1", K::Text}, {"Switch 2", K::YesNo}, {"Name", K::Text}, {"Switch 4", K::YesNo},
};
constexpr const char* kAssignItemTypeChildren[] = {"Assignment Item Type Attribute"};
constexpr PropLayout kAssignItemAttr[] = {
    {"Text 1", K::Text},   {"Text 2", K::Text}, {"Number 3", K::Number},
    {"Unused 4", K::Text}, {"Text 5", K::Text}, {"Number 6", K::Number},
};

constexpr TypeLayout kSideTypes[] = {
    {"External Search Engine", kSearchEngine, 2, kSearchEngineChildren, true},
    {"Search Engine Pick View", kSearchPickView, 2, {}, false},
    {"Search Engine Table", kSearchTable, 4, kSearchTableChildren, false},
    {"Search Engine Field", kSearchField, 3, {}, false},
    {"Import Object", kImportObject, 0, kImportObjectChildren, true},
    {"Import Source", kImportSource, 0, kImportSourceChildren, false},
    {"Import Field Map", kImportFieldMap, 2, kImportFieldMapChildren, false},
    {"Import Field Column", kImportFieldColumn, 0, {}, false},
    {"Import Aux Field", kImportNamedField, 0, {}, false},
    {"Import Field", kImportField, 1, {}, false},
    {"Import Key Field", kImportNamedField, 0, {}, false},
    {"Pager Object", kPagerObject, 1, {}, true},
    {"System Activity Object", kSysActObject, 1, {}, true},
    {"Assignment Attribute", kAssignAttr, 2, {}, true},
    {"Assignment Item Type", kAssignItemType, 2, kAssignItemTypeChildren, true},
    {"Assignment Item Type Attribute", kAssignItemAttr, -1, {}, false},
};

}  // namespace

std::span<const TypeLayout> SideTypeLayouts() { return kSideTypes; }

}  // namespace repo
