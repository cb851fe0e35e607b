// The process state serving several threads: the pool and the per-component locks under load,
// the per-thread error objects of the state and the data sources, and the regional settings read
// while they are computed. The mode is process-wide and never cleared, so each case runs in a
// child process of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "common/locale.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/tests/engine_test_util.h"
#include "datamgr/tests/mt_test_util.h"
#include "platform/core/profile.h"

namespace {

using mttest::InMultiThreadMode;
using mttest::OnThreads;
using storetest::FirstMessage;

constexpr int kThreads = 8;

TEST(DataMgrStateMultiThreadTest, ThreadsShareThePoolWithoutLosingAnObject) {
    InMultiThreadMode([] {
        RecConn conn;
        if (!conn) return false;
        COVDataMgrState* state = COVDataMgrState::GetState();
        const char* const names[] = {"Account", "Contact", "Opportunity"};
        std::vector<std::unique_ptr<COVSqlBCDef>> defs;
        for (const char* name : names) defs.push_back(enginetest::BusComp(name, "OV_X"));
        {
            std::unique_ptr<COVDataSource> ds = std::make_unique<COVDataSource>();
            if (ds->Load("Rec", ov::Profile::Parse("[Rec]\nDLL = dmtestconn.dll\n")) || ds->Init()) return false;
            // Four objects of each component to share out.
            for (auto& def : defs) {
                for (int i = 0; i < 4; ++i) {
                    COVSqlObj* obj = nullptr;
                    if (ds->CreateSqlObj(def.get(), nullptr, obj)) return false;
                    obj->Release();
                }
            }
            std::atomic<int> failures{0};
            OnThreads(kThreads, [&](int t, COVModelPhysDef&) {
                for (int i = 0; i < 2000; ++i) {
                    COVSqlObj* obj = nullptr;
                    uint16_t status = 0;
                    const std::string name = names[(t + i) % 3];
                    // Objects are bound to no session here: the pool alone is under test.
                    if (!state->TakePooledSqlObj(name, obj, nullptr, status)) continue;
                    if (status || obj->GetBusCompName() != name) ++failures;
                    obj->Release();
                }
            });
            for (const char* name : names)
                if (state->GetNumPooled(name) != 4) ++failures;
            if (failures) return false;
            // The data source empties the pool before it frees the connector library.
        }
        return state->GetNumPooled("Account") == 0;
    });
}

TEST(DataMgrStateMultiThreadTest, EachThreadKeepsItsOwnMessagesOfTheSharedObjects) {
    InMultiThreadMode([] {
        COVDataMgrState* state = COVDataMgrState::GetState();
        COVDataMgrState::SetSystemPreferenceReader(
            [](COVModelPhysDef*, const COVDataMgrState::SystemPreferenceRow& row, COVObjectBase*&) -> uint16_t {
                row("Local DB Hint Value", "12");
                return 0;
            });
        COVDataSource nonSql;
        if (nonSql.Load("Files", ov::Profile::Parse("[Files]\nNonSQL = TRUE\n"))) return false;
        std::unique_ptr<COVSqlBCDef> sharedDef = enginetest::BusComp("Shared", "O_SHARED");
        COVSqlBCDef& shared = *sharedDef;
        shared.m_bLoaded = shared.m_bTransFieldsDone = 1;
        std::atomic<int> wrong{0};
        OnThreads(kThreads, [&](int t, COVModelPhysDef& model) {
            for (int i = 0; i < 200; ++i) {
                // An unknown preference number fails on this thread's error object for the state.
                int value = 0;
                const int number = 10 + t;
                if (state->GetSystemPreference(number, value) != 0xFFFF) ++wrong;
                if (model.GetStateErrorObj()->GetErrorCode() != 0xFFFF) ++wrong;
                std::string hint;
                if (state->GetSystemPreference(kSysPrefLocalDbHint, hint) != 0 || hint != "12") ++wrong;
                if (model.GetStateErrorObj()->GetErrorCode() != 0) ++wrong;
                // A shared data source's failure lands on this thread's object for it.
                COVSqlObj* obj = nullptr;
                if (nonSql.CreateSqlObj(nullptr, &model, obj) != 27337 || obj) ++wrong;
                if (model.GetDataSourceErrorObj("Files")->GetErrorCode() != 27337) ++wrong;
                model.GetDataSourceErrorObj("Files")->ClearErrorMsg();
                // So does a shared business-component definition's.
                COVSqlFieldDef* field = nullptr;
                if (shared.ValidateSqlFieldDef("Missing", field) != 27366) ++wrong;
                if (model.GetBCErrorObj("Shared")->GetErrorCode() != 27366) ++wrong;
                model.GetBCErrorObj("Shared")->ClearErrorMsg();
            }
        });
        COVDataMgrState::SetSystemPreferenceReader(nullptr);
        // The main thread's own messages were never touched by the others.
        COVModelPhysDef* mine = COVModelPhysDef::GetThreadModel();
        return wrong == 0 && mine && mine->GetStateErrorObj()->GetErrorCode() == 0 &&
               FirstMessage(*mine->GetDataSourceErrorObj("Files")).empty() &&
               FirstMessage(*mine->GetBCErrorObj("Shared")).empty() && FirstMessage(shared).empty();
    });
}

// Threads that meet in the default formats on first use: every kind, those that stay empty too,
// is computed once and then only read, so that what a thread holds never changes under it; the
// default decimals with them.
TEST(DataMgrStateMultiThreadTest, ThreadsReadTheDefaultFormatsWhileTheyAreComputed) {
    InMultiThreadMode([] {
        COVLocale* locale = g_pLocale;
        if (!locale) return false;
        constexpr int kReaders = 4;
        std::atomic<int> wrong{0};
        std::vector<std::string> seen(kReaders);
        OnThreads(kReaders, [&](int t, COVModelPhysDef&) {
            for (int i = 0; i < 50; ++i) {
                std::string all;
                for (uint16_t kind = 0; kind < OVFMT_KINDS; ++kind) all += locale->GetDefaultFormat(kind) + "|";
                const int decimals = locale->GetDefaultDecimals();
                all += std::to_string(decimals);
                // The decimals' own entry stays empty; the number format ends with one "#" per decimal.
                if (!locale->GetDefaultFormat(OVFMT_DECIMALS).empty()) ++wrong;
                const std::string& number = locale->GetDefaultFormat(OVFMT_NUMBER);
                const size_t places = static_cast<size_t>(decimals > 0 ? decimals : 0);
                if (number.size() < places || number.compare(number.size() - places, places, std::string(places, '#')))
                    ++wrong;
                if (!seen[t].empty() && seen[t] != all) ++wrong;
                seen[t] = all;
            }
        });
        for (const std::string& text : seen)
            if (text != seen[0]) ++wrong;
        return wrong == 0;
    });
}

}  // namespace
