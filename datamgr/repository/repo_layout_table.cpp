// Record layouts of the physical model: tables with their columns and indexes; and the tree of
// types with their attributes.
#include "datamgr/repository/repo_layout.h"

namespace repo {

namespace {

using K = PropKind;

constexpr PropLayout kTable[] = {
    {"Switch 1", K::YesNo, 1},  // stored from format version 2 on
    {"Name", K::Text},
};
constexpr const char* kTableChildren[] = {"Column", "Index"};

constexpr PropLayout kColumn[] = {
    {"Denormalization Path", K::Text},  // [foreign key column].[source column]
    {"Text Case", K::Text},
    {"Foreign Key Table", K::Text},
    {"Text 4", K::Text},
    {"Name", K::Text},
    {"Switch 6", K::YesNo},
    {"Physical Type", K::Text},  // only the first character counts
    {"Switch 8", K::YesNo},
    {"Switch 9", K::YesNo},
    {"Switch 10", K::YesNo},
    {"Length", K::Number},
    {"Translation Table", K::Text},
    {"Switch 13", K::YesNo},
    {"User Key Sequence", K::Number},
};

constexpr PropLayout kIndex[] = {{"Name", K::Text}, {"Unique", K::YesNo}};
constexpr const char* kIndexChildren[] = {"Index Column"};
constexpr PropLayout kIndexColumn[] = {{"Column", K::Text}};

constexpr PropLayout kType[] = {
    {"Text 1", K::Text},   {"Text 2", K::Text},      {"Unused 3", K::Text}, {"Name", K::Text},
    {"Switch 5", K::YesNo}, {"Parent Type", K::Text}, {"Text 7", K::Text},
};
constexpr const char* kTypeChildren[] = {"Attribute"};
constexpr PropLayout kAttribute[] = {
    {"Text 1", K::Text}, {"Text 2", K::Text}, {"Name", K::Text}, {"Switch 4", K::YesNo}, {"Switch 5", K::YesNo},
};

constexpr TypeLayout kTableTypes[] = {
    {"Table", kTable, 1, kTableChildren, true},
    {"Column", kColumn, 4, {}, false},
    {"Index", kIndex, 0, kIndexChildren, false},
    {"Index Column", kIndexColumn, 0, {}, false},
    {"Type", kType, 3, kTypeChildren, true},
    {"Attribute", kAttribute, 2, {}, false},
};

}  // namespace

std::span<const TypeLayout> TableTypeLayouts() { return kTableTypes; }

}  // namespace repo
