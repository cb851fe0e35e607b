// Reading a business component in tests: one field of the current record, or one field of every
// row from the first on (the current row is left on the last).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamgr/tests/store_test_util.h"
#include "objmgr/buscomp/bus_comp.h"

namespace omtest {

inline std::string Value(COVBusComp* bc, const char* field) {
    std::string value;
    EXPECT_EQ(bc->FieldValue(field, value), 0) << storetest::FirstMessage(*bc);
    return value;
}

inline std::vector<std::string> Rows(COVBusComp* bc, const char* field) {
    std::vector<std::string> rows;
    for (uint16_t status = bc->Home(); status == 0 && bc->CheckActiveRow() == 0; status = bc->NextRecord())
        rows.push_back(Value(bc, field));
    bc->ClearErrorMsg();
    return rows;
}

}  // namespace omtest
