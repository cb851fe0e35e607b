// Helpers of the SQL object's tests: a session on the recording connector whose repository is the
// sql_objects fixture, the SQL objects of its business components, a small locale, and the
// golden statement files beside the tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/tests/test_locale.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/engine_test_util.h"
#include "platform/core/tests/test_paths.h"

// What the tests reach of an SQL object's own parts.
struct SqlObjTestAccess {
    static void SetQueryFieldMap(COVSqlObj& obj, const std::map<std::string, std::string>& map) {
        obj.SetQueryFieldMap(map);
    }
    static uint16_t EstimateValue(COVSqlObj& obj, std::string& value) { return obj.GetEstimateValue(value); }
};

namespace sqlobjtest {

// Releases an SQL object to the pool when the test is done with it.
struct Releaser {
    void operator()(COVSqlObj* obj) const {
        if (obj) obj->Release();
    }
};
using SqlObjPtr = std::unique_ptr<COVSqlObj, Releaser>;

// The system preferences the session reads (name to value).
inline std::map<std::string, std::string>& Preferences() {
    static std::map<std::string, std::string> preferences;
    return preferences;
}

class SqlObjTest : public ::testing::Test {
protected:
    static constexpr const char* kSettings = "CaseInsensitive = N\nTableOwner = ORV\n";

    void SetUp() override {
        Preferences().clear();
        COVDataMgrState::SetSystemPreferenceReader(
            [](COVModelPhysDef*, const COVDataMgrState::SystemPreferenceRow& row, COVObjectBase*&) -> uint16_t {
                for (const auto& [name, value] : Preferences()) row(name, value);
                return 0;
            });
        // The definitions find their data source through the session.
        m_session = std::make_unique<enginetest::Session>(kSettings, Repository());
        m_locale.SetFormat(OVFMT_COUNTRY, "+44");
        g_pLocale = &m_locale;
    }
    void TearDown() override {
        g_pLocale = nullptr;
        m_session.reset();
        COVDataMgrState::SetSystemPreferenceReader(nullptr);
    }

    // The repository fixture of the session.
    virtual std::string Repository() const { return "sql_objects"; }

    RecConnScript& Script() { return m_session->Script(); }
    COVDbConn& Conn() { return m_session->Conn(); }

    // The definition as the store loads it, completely.
    COVSqlBCDef& Def(const std::string& name) {
        COVSqlBCDef* def = nullptr;
        COVDefStore* store = COVDataMgrState::GetState()->GetDefStore();
        EXPECT_EQ(store->GetSqlBCDef(name, def, 1, 0), 0) << storetest::FirstMessage(*store);
        return *def;
    }
    // A new SQL object of the business component.
    SqlObjPtr NewObj(const std::string& name) {
        COVSqlObj* obj = m_session->NewSqlObj(Def(name));
        return SqlObjPtr(obj);
    }

    std::unique_ptr<enginetest::Session> m_session;
    COVTestLocale m_locale;
};

// --- Golden statements -------------------------------------------------------------------------
// A golden file is datamgr/tests/golden/<name>.sql: comment lines about the case, then one
// section per SQL style, each "-- style N", the statement, and a line "-- bind <placeholder>
// [<value>]" per bind variable. With ORVANE_UPDATE_GOLDEN=1 the tests write the files instead
// of comparing, and fail, so that a written file is always read by a person before it counts.

inline std::string GoldenPath(const std::string& name) {
    return ov::test::SourceDir() + "/datamgr/tests/golden/" + name + ".sql";
}

inline bool UpdatingGolden() {
    const char* env = std::getenv("ORVANE_UPDATE_GOLDEN");
    return env && std::string(env) == "1";
}

// The statement and its bind variables as a section shows them.
inline std::string Rendered(const std::string& sql, const COVBindVarArray* binds) {
    std::string text = sql + "\n";
    if (binds)
        for (int i = 0; i < binds->GetNumBindVars(); ++i)
            text += "-- bind " + binds->GetBindVar(i)->m_strPlaceholder + " [" + binds->GetBindVar(i)->m_strValue + "]\n";
    return text;
}

// The sections of a golden file by style; empty when the file cannot be read.
inline std::map<int, std::string> ReadGolden(const std::string& name) {
    std::map<int, std::string> sections;
    std::ifstream in(GoldenPath(name));
    int style = -1;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("-- style ", 0) == 0) {
            style = std::stoi(line.substr(9));
            sections[style];
            continue;
        }
        if (style >= 0) sections[style] += line + "\n";
    }
    return sections;
}

inline void WriteGolden(const std::string& name, const std::string& about, const std::map<int, std::string>& sections) {
    std::ofstream out(GoldenPath(name));
    std::istringstream lines(about);
    for (std::string line; std::getline(lines, line);) out << "-- " << line << "\n";
    for (const auto& [style, text] : sections) out << "-- style " << style << "\n" << text;
}

// Compares the sections with the golden file of name (or writes it when updating).
inline void ExpectGolden(const std::string& name, const std::string& about, const std::map<int, std::string>& actual) {
    if (UpdatingGolden()) {
        WriteGolden(name, about, actual);
        ADD_FAILURE() << "wrote " << GoldenPath(name) << "; read it, then run the tests without ORVANE_UPDATE_GOLDEN";
        return;
    }
    const std::map<int, std::string> golden = ReadGolden(name);
    ASSERT_FALSE(golden.empty()) << "no golden file " << GoldenPath(name);
    EXPECT_EQ(golden.size(), actual.size()) << name;
    for (const auto& [style, text] : actual) {
        auto it = golden.find(style);
        ASSERT_NE(it, golden.end()) << name << ": no section for style " << style;
        EXPECT_EQ(it->second, text) << name << ", style " << style;
    }
}

}  // namespace sqlobjtest
