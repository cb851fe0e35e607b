// Record layouts of business components and their fields.
#include "datamgr/repository/repo_layout.h"

namespace repo {

namespace {

using K = PropKind;

constexpr PropLayout kBusComp[] = {
    {"Cache Cursors", K::YesNo},
    {"Class", K::Text},
    {"Data Source", K::Text},
    {"Dirty Reads", K::YesNo},
    {"Distinct", K::YesNo},
    {"Enclosure Id Field", K::Text},
    {"Extension Type", K::Text},
    {"All Fields Active", K::YesNo},
    {"Handover Records", K::YesNo},      // a record of each change of the primary position
    {"Ins Upd All Cols", K::Text},
    {"Log Changes", K::YesNo},
    {"Max Cursor Size", K::Text},
    {"Misc Flag", K::YesNo},             // kept, read by nothing
    {"Name", K::Text},
    {"No Delete", K::YesNo},
    {"No Insert", K::YesNo},
    {"No Merge", K::YesNo},
    {"No Update", K::YesNo},
    {"Owner Delete", K::YesNo},
    {"Owner Exception Field", K::Text},
    {"Owner Field", K::Text},
    {"Owner Only Field", K::Text},
    {"Child Visibility", K::YesNo},
    {"Position Field", K::Text},
    {"Prefetch Size", K::Text},
    {"Recipient Id Field", K::Text},
    {"Reverse Fill Threshold", K::Text},
    {"Search Specification", K::Text},
    {"Sort Specification", K::Text},
    {"Row Status Field", K::Text},
    {"Synonym Field", K::Text},
    {"Table", K::Text},
    {"Person Field", K::Text},
    {"Visibility MV Link", K::Text},
};
constexpr const char* kBusCompChildren[] = {
    "Field", "Join", "Multi Value Link", "Business Component Script", "Business Component User Prop",
};

constexpr PropLayout kField[] = {
    {"Calculated", K::YesNo},
    {"Calculated Value", K::Text},
    {"Column", K::Text},
    {"Currency Code Field", K::Text},
    {"Dest Field", K::Text},
    {"Exchange Date Field", K::Text},
    {"Force Active", K::Text},
    {"Force Case", K::Text},
    {"Hidden", K::Text},
    {"Join", K::Text},
    {"Link Specification", K::YesNo},
    {"Multi Value Link", K::Text},
    {"Multi Valued", K::YesNo},
    {"Name", K::Text},
    {"No Copy", K::YesNo},
    {"Sequence", K::Text},
    {"Pick List", K::Text},
    {"Post Default Value", K::Text},
    {"Pre Default Value", K::Text},
    {"Precision", K::Text},
    {"Read Only", K::YesNo},
    {"Required", K::YesNo},
    {"Scale", K::Text},
    {"Text Length", K::Number},
    {"Type", K::Text},
    {"Switch 26", K::YesNo},
    {"Validation", K::Text},
    // Of our own: the field's values are secret (a trace shows them masked).
    {"Secret", K::YesNo},
};
constexpr const char* kFieldChildren[] = {"Field User Prop", "Pick Map"};

constexpr PropLayout kScript[] = {{"Name", K::Text}};

constexpr TypeLayout kBusCompTypes[] = {
    {"Business Component", kBusComp, 13, kBusCompChildren, true},
    {"Field", kField, 13, kFieldChildren, false},
    {"Field User Prop", kUserProp, 0, {}, false},
    {"Business Component Script", kScript, 0, {}, false},
    {"Business Component User Prop", kUserProp, 0, {}, false},
};

}  // namespace

std::span<const TypeLayout> BusCompTypeLayouts() { return kBusCompTypes; }

}  // namespace repo
