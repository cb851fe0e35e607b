// Record layouts of business objects, links, the joins and multi-value links of business
// components, and string maps.
#include "datamgr/repository/repo_layout.h"

namespace repo {

namespace {

using K = PropKind;

constexpr PropLayout kBusObj[] = {
    {"Name", K::Text}, {"Primary Business Component", K::Text}, {"Query List Business Component", K::Text},
};
constexpr const char* kBusObjChildren[] = {"Business Object Component"};
constexpr PropLayout kBusObjComp[] = {
    {"Business Component", K::Text}, {"Link", K::Text}, {"Unused 3", K::Text},
};

constexpr PropLayout kJoin[] = {{"Alias", K::Text}, {"Outer Join", K::YesNo}, {"Table", K::Text}};
constexpr const char* kJoinChildren[] = {"Join Specification"};
constexpr PropLayout kJoinSpec[] = {
    {"Destination Column", K::Text}, {"Unused 2", K::Text}, {"Source Field", K::Text},
};

constexpr PropLayout kMVLink[] = {
    {"Auto Primary", K::Text},
    {"Switch 2", K::YesNo},
    {"Destination Business Component", K::Text},
    {"Destination Link", K::Text},
    {"Name", K::Text},
    {"Switch 6", K::YesNo},
    {"Switch 7", K::YesNo},
    {"Switch 8", K::YesNo},
    {"Switch 9", K::YesNo},
    {"Switch 10", K::YesNo},
    {"Switch 11", K::YesNo},
    {"Primary Id Field", K::Text},
    {"Source Field", K::Text},
    {"Text 14", K::Text},
    {"Text 15", K::Text},
    {"Use Primary Join", K::YesNo},
};

constexpr PropLayout kLink[] = {
    {"Cascade Delete", K::Text},             // "None", "Clear" or "Delete"
    {"Child Business Component", K::Text},
    {"Destination Field", K::Text},
    {"Inter Child Column", K::Text},
    {"Inter Child Delete", K::YesNo},
    {"Inter Parent Column", K::Text},
    {"Inter Table", K::Text},
    {"Name", K::Text},
    {"No Associate", K::YesNo},
    {"No Delete", K::YesNo},
    {"No Insert", K::YesNo},
    {"Switch 12", K::YesNo},
    {"No Update", K::YesNo},
    {"Parent Business Component", K::Text},
    {"Primary Id Field", K::Text},
    {"Search Specification", K::Text},
    {"Sort Specification", K::Text},
    {"Source Field", K::Text},
    {"Visibility Rule Applied", K::Text},
};

constexpr PropLayout kStringMap[] = {{"Name", K::Text}};
constexpr const char* kStringMapChildren[] = {"String"};
constexpr PropLayout kString[] = {{"Unused 1", K::Text}, {"Key", K::Text}, {"Text", K::Text}};

constexpr TypeLayout kBusObjTypes[] = {
    {"Business Object", kBusObj, 0, kBusObjChildren, true},
    {"Business Object Component", kBusObjComp, 0, {}, false},
    {"Join", kJoin, 0, kJoinChildren, false},
    {"Join Specification", kJoinSpec, -1, {}, false},
    {"Multi Value Link", kMVLink, 4, {}, false},
    {"Link", kLink, 7, {}, true},
    {"String Map", kStringMap, 0, kStringMapChildren, true},
    {"String", kString, 1, {}, false},
};

}  // namespace

std::span<const TypeLayout> BusObjTypeLayouts() { return kBusObjTypes; }

}  // namespace repo
