// Record layouts of reports: the report with its fields and sub-reports. Sub-reports are stored
// flat; their sequence keys ("n" or "parent key.n") give the tree.
#include "datamgr/repository/repo_layout.h"

namespace repo {

namespace {

using K = PropKind;

constexpr PropLayout kReport[] = {
    {"Text 1", K::Text},      {"Business Component", K::Text}, {"Business Object", K::Text},
    {"Class", K::Text},       {"Text 5", K::Text},             {"Switch 6", K::YesNo},
    {"Switch 7", K::YesNo},   {"Switch 8", K::YesNo},          {"Text 9", K::Text},
    {"Number 10", K::Number}, {"Text 11", K::Text},            {"Name", K::Text},
    {"Text 13", K::Text},     {"Switch 14", K::YesNo},         {"Switch 15", K::YesNo},
    {"Text 16", K::Text},     {"Text 17", K::Text},            {"Status Text", K::Text},
    {"Text 19", K::Text},     {"Visibility", K::Text},
};
constexpr const char* kReportChildren[] = {"Report Field", "Sub Report"};
constexpr PropLayout kReportField[] = {{"Field", K::Text}, {"Unused 2", K::Text}};

constexpr PropLayout kSubReport[] = {
    {"Business Component", K::Text}, {"Text 2", K::Text},   {"Text 3", K::Text},
    {"Text 4", K::Text},             {"Number 5", K::Number}, {"Unused 6", K::Text},
    {"Sequence Key", K::Text},       {"Text 8", K::Text},   {"Text 9", K::Text},
};
constexpr const char* kSubReportChildren[] = {"Sub Report Field"};

constexpr TypeLayout kReportTypes[] = {
    {"Report", kReport, 11, kReportChildren, true},
    {"Report Field", kReportField, 0, {}, false},
    {"Sub Report", kSubReport, 0, kSubReportChildren, false},
    {"Sub Report Field", kReportField, 0, {}, false},
};

}  // namespace

std::span<const TypeLayout> ReportTypeLayouts() { return kReportTypes; }

}  // namespace repo
