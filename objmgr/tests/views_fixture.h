// The fixture of the tests on the application of tests/model/views.rdef (compiled onto the sample's
// repository) over a copy of the sample's database: prepared, not yet loaded.
#pragma once
#include "objmgr/tests/sample_fixture.h"

namespace omtest {

class ViewsTest : public SampleTest {
protected:
    void SetUp() override {
        Prepare();
        if (HasFatalFailure()) return;
        m_config->m_cdfName = ov::test::BuildDir() + "/objmgr/fixtures/views.rep";
        m_config->m_applicationName = "Views Test";
    }
};

}  // namespace omtest
