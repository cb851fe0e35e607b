// Record layouts of classes and the libraries that hold them: a "Class" names a "DLL" object,
// whose first value is the library's file name.
#include "datamgr/repository/repo_layout.h"

namespace repo {

namespace {

using K = PropKind;

constexpr PropLayout kClass[] = {
    {"DLL", K::Text}, {"Unused 2", K::Text}, {"Unused 3", K::Text}, {"Unused 4", K::Text},
    {"Available", K::YesNo},
};
constexpr PropLayout kDll[] = {{"File Name", K::Text}};

constexpr TypeLayout kClassTypes[] = {
    {"Class", kClass, -1, {}, true},
    {"DLL", kDll, -1, {}, true},
};

}  // namespace

std::span<const TypeLayout> ClassTypeLayouts() { return kClassTypes; }

}  // namespace repo
