// Helpers of the definitions store's tests: the compiled fixtures, a configuration naming an
// application, and repositories written record by record for what the source form cannot say.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/commonlib.h"
#include "common/tests/test_messages.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/cdf.h"
#include "datamgr/repository/def_store.h"
#include "platform/core/tests/test_paths.h"

namespace storetest {

// The compiled repository fixtures of the build.
inline std::string FixtureDir() { return ov::test::BuildDir() + "/datamgr/fixtures"; }
inline std::string Fixture(const std::string& stem) { return FixtureDir() + "/" + stem + ".rep"; }

inline std::unique_ptr<COVProductConfig> Config(const std::string& application, int maxYSectors = 4) {
    auto config = std::make_unique<COVProductConfig>();
    config->m_applicationName = application;
    config->m_maxYSectors = maxYSectors;
    return config;
}

// The first message on an object's error stack.
inline std::string FirstMessage(COVObjectBase& object) { return FirstMessageText(object); }

// Writes a repository file through the writer: write gets the writer with the file created.
inline void WriteRepository(const std::string& path, const std::function<void(COVCdf&)>& write) {
    COVCdf cdf;
    ASSERT_EQ(cdf.Create(path, nullptr, "test", ""), 0);
    write(cdf);
    ASSERT_EQ(cdf.Close(), 0);
}

// Writes one object: its symbols in order, where ">Type" starts a child of that type.
inline void WriteObject(COVCdf& cdf, const std::string& type, const std::string& name,
                        std::initializer_list<const char*> symbols) {
    ASSERT_EQ(cdf.CreateObj(name, type), 0);
    for (const char* s : symbols) ASSERT_EQ(s[0] == '>' ? cdf.CreateSubObj(s + 1) : cdf.WriteProp(s), 0);
}

// Starts the common library for a test suite (message texts).
class StoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError(); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }
};

}  // namespace storetest
