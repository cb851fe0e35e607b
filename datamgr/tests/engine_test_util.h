// Helpers of the engine's tests: a session logged on to a data source served by the recording
// test connector, and small business-component definitions to make SQL objects of.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "common/datum.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/connectors/recording_connector.h"
#include "datamgr/tests/store_test_util.h"

namespace enginetest {

// A definition of business component name on table, with the fields given as name=column pairs
// (all text fields on the base table).
inline std::unique_ptr<COVSqlBCDef> BusComp(const std::string& name, const std::string& table,
                                            std::initializer_list<std::pair<const char*, const char*>> fields = {}) {
    auto def = std::make_unique<COVSqlBCDef>();
    def->m_name = name;
    def->m_tableName = table;
    def->AddSystemFields();
    for (const auto& [field, column] : fields) def->AddField(field, column, 1, 0, 0, 0, table, "");
    return def;
}

// A lead whose priority is shown translated and stored as its code of the list LEAD_PRIORITY.
inline std::unique_ptr<COVSqlBCDef> TranslatedLead() {
    auto def = BusComp("Lead", "W_LEAD", {{"Subject", "SUBJECT"}, {"Priority", "PRIORITY"}});
    def->AddField("Priority.TransCode", "PRIORITY_CD", DTYPE_TEXT, 0, 0, 0, "W_LEAD", "");
    COVSqlFieldDef* priority = nullptr;
    if (def->GetSqlFieldDef("Priority", priority) && priority) {
        priority->m_transTableName = "W_LOV";
        priority->m_transType = "LEAD_PRIORITY";
    }
    return def;
}

// The bind values of a write the recording connector recorded ("write <sql> [v1, v2]").
inline CStringArray WrittenValues(const std::string& call) {
    CStringArray values;
    const size_t open = call.rfind(" [");
    if (open == std::string::npos || call.back() != ']') return values;
    const std::string list = call.substr(open + 2, call.size() - open - 3);
    for (size_t from = 0;;) {
        const size_t comma = list.find(", ", from);
        values.push_back(list.substr(from, comma - from));
        if (comma == std::string::npos) break;
        from = comma + 2;
    }
    return values;
}

// The columns of a recorded INSERT, as the engine writes it, with their bind values.
inline std::map<std::string, std::string> InsertedRow(const std::string& call) {
    std::map<std::string, std::string> row;
    const size_t open = call.find(" (");
    const size_t close = call.find(")\nVALUES");
    if (open == std::string::npos || close == std::string::npos) return row;
    const CStringArray values = WrittenValues(call);
    size_t index = 0;
    for (size_t at = call.find("\n      ", open); at != std::string::npos && at < close;
         at = call.find("\n      ", at + 1)) {
        const size_t from = at + 7;
        const size_t end = std::min(call.find_first_of(",)", from), close);
        row[call.substr(from, end - from)] = index < values.size() ? values[index] : "?";
        ++index;
    }
    return row;
}

// One session: the data manager started, a configuration whose current data source "Rec" is
// served by the recording connector, a model loaded with it (and the compiled fixture of that
// name as its repository) and logged on.
class Session {
public:
    explicit Session(const std::string& dataSourceSettings = {}, const std::string& repository = "ui_app") {
        m_started = QRXUtilDLLInit("ENU") == 0;
        EXPECT_TRUE(m_started);
        EXPECT_TRUE(m_conn) << m_conn.Error();
        if (!m_started || !m_conn) return;
        m_conn->Reset();
        const std::string file = "engine_session.cfg";
        std::ofstream(file) << "[Orvane]\nApplicationName = Test App\nDataSource = Rec\n"
                            << "[DataSources]\nRec = Recording\n"
                            << "[Rec]\nDLL = dmtestconn.dll\nConnectString = rec.db\n"
                            << dataSourceSettings;
        m_config = std::make_unique<COVProductConfig>();
        EXPECT_EQ(m_config->ReadFile(file.c_str()), 1);
        m_model = std::make_unique<COVModelPhysDef>(0, 0);
        m_model->SetRepositoryFileName(storetest::Fixture(repository));
        EXPECT_EQ(m_model->Load(m_config.get()), 0) << storetest::FirstMessage(*m_model);
        EXPECT_EQ(m_model->GetDataSource("", m_dataSource), 0);
        if (!m_dataSource) return;
        EXPECT_EQ(m_dataSource->Init(), 0);
        EXPECT_EQ(m_model->Logon(m_dataSource, "TESTER", "secret", m_dbConn), 0);
        m_conn->TakeCalls();
    }
    ~Session() {
        // Connector objects go before the data source frees the connector library.
        m_model.reset();
        m_config.reset();
        if (m_started) QRXUtilDLLExit();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // A new SQL object of the connector's class for def, bound to this session; owned by the
    // caller until it is released.
    COVSqlObj* NewSqlObj(COVSqlBCDef& def) {
        COVSqlObj* obj = nullptr;
        EXPECT_EQ(m_dataSource->CreateSqlObj(&def, m_model.get(), obj), 0) << storetest::FirstMessage(*m_dataSource);
        return obj;
    }

    RecConnScript& Script() { return m_conn.Script(); }
    COVModelPhysDef& Model() { return *m_model; }
    COVDataSource& DataSource() { return *m_dataSource; }
    COVDbConn& Conn() { return *m_dbConn; }
    COVProductConfig* Config() { return m_config.get(); }
    // Destroys the configuration and its data sources.
    void DropConfig() {
        m_model.reset();
        m_config.reset();
    }

private:
    RecConn m_conn;
    bool m_started = false;
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModelPhysDef> m_model;
    COVDataSource* m_dataSource = nullptr;
    COVDbConn* m_dbConn = nullptr;
};

}  // namespace enginetest
