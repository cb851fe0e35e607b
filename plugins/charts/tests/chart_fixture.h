// The chart tests' light fixture: the user interface's language pack loaded, so the chart words
// are there, without a session.
#pragma once
#include <gtest/gtest.h>

#include "uiframe/uiframe.h"

namespace charttest {

class ChartWords : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(QRXUIMgrDLLInit("ENU"), 0); }
    void TearDown() override { QRXUIMgrDLLExit(); }
};

}  // namespace charttest
