// What the adapter's tests share: the sample's engine configuration folder (the client root whose
// IdCentric folder holds ace.cfg, tn.cfg and firmindv.cfg) and the tests' own configurations.
#pragma once
#include <string>

#include "platform/core/tests/test_paths.h"

namespace cleansetest {

inline std::string ConfigRoot() { return ov::test::SampleDir(); }
inline std::string TestConfig(const std::string& name) {
    return ov::test::SourceDir() + "/plugins/cleanse/tests/config/" + name;
}
inline std::string Text(const char* text) { return text ? text : "<null>"; }
// What Text gives for an expected output: an empty output reads as null.
inline std::string Shown(const std::string& text) { return text.empty() ? "<null>" : text; }

}  // namespace cleansetest
