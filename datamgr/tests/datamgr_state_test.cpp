// The data manager's library entries and process state: use counting, the system preferences,
// the pool of idle SQL objects.
#include "datamgr/model/datamgr_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/commonlib.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/tests/engine_test_util.h"

namespace {

using enginetest::Session;
using storetest::FirstMessage;

// Checks the process-wide state behind the library's init and exit calls: how use counting creates
// and deletes it, how it reads and keeps the system preferences, and how it pools released SQL
// objects. The preference tests start the library themselves and feed rows through an installed
// reader, so a new value is seen only after a reset or with a rebuilt state. The pool tests reach
// the state through a Session, release objects into the pool and take them back by component name.
// There is one state per process, so each test has to give back its uses; the first one asserts
// that no state exists when it starts.
TEST(DataMgrLibraryTest, OnlyTheLastExitDeletesTheState) {
    // The common library keeps a use count of its own. The data manager holds it once however
    // often it is initialised itself, so the checks are relative to this baseline: baseline + 1
    // after both the first and the second init.
    const int16_t commonUses = QRXCommonUseCount();
    ASSERT_EQ(COVDataMgrState::GetState(), nullptr);
    ASSERT_EQ(QRXUtilDLLInit("ENU"), 0);
    COVDataMgrState* state = COVDataMgrState::GetState();
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state->GetDefStore(), nullptr);
    EXPECT_EQ(QRXCommonUseCount(), commonUses + 1);

    EXPECT_EQ(QRXUtilDLLInit("ENU"), 0);  // a second init makes nothing
    EXPECT_EQ(COVDataMgrState::GetState(), state);
    EXPECT_EQ(COVDataMgrState::GetUseCount(), 2);
    EXPECT_EQ(QRXCommonUseCount(), commonUses + 1);

    // Two inits need two exits. The count goes from 2 to 1 with the state untouched, and the step
    // to 0 deletes it and gives back the use of the common library.
    QRXUtilDLLExit();
    EXPECT_EQ(COVDataMgrState::GetState(), state);
    QRXUtilDLLExit();
    EXPECT_EQ(COVDataMgrState::GetState(), nullptr);
    EXPECT_EQ(COVDataMgrState::GetUseCount(), 0);
    EXPECT_EQ(QRXCommonUseCount(), commonUses);
    QRXUtilDLLExit();  // one exit too many changes nothing
    EXPECT_EQ(COVDataMgrState::GetUseCount(), 0);
    EXPECT_EQ(QRXCommonUseCount(), commonUses);
}

TEST(DataMgrLibraryTest, AFailedFirstInitLeavesNothingBehind) {
    EXPECT_NE(QRXUtilDLLInit("XX"), 0);  // no language library of that code
    // A failed init must not count as a use. If it left 1 behind, the next init would count to 2
    // and a single exit would no longer delete the state.
    EXPECT_EQ(COVDataMgrState::GetUseCount(), 0);
    EXPECT_EQ(COVDataMgrState::GetState(), nullptr);
    // The next init starts the library.
    ASSERT_EQ(QRXUtilDLLInit("ENU"), 0);
    EXPECT_NE(COVDataMgrState::GetState(), nullptr);
    EXPECT_EQ(COVDataMgrState::GetUseCount(), 1);
    QRXUtilDLLExit();
    EXPECT_EQ(COVDataMgrState::GetState(), nullptr);
}

// The system preferences, read from scripted rows of the preference table.
class SystemPreferenceTest : public ::testing::Test {
protected:
    using Rows = std::vector<std::pair<std::string, std::string>>;
    void SetUp() override {
        ASSERT_EQ(QRXUtilDLLInit("ENU"), 0);
        m_state = COVDataMgrState::GetState();
        // No test hands this model to the state. Making it is enough for the reader to be called
        // with it, which the m_readerModel check relies on.
        m_model = std::make_unique<COVModelPhysDef>(0, 0);
        m_reads = 0;
    }
    void TearDown() override {
        // The reader is set on the class, not on one state, and its lambda captures this fixture,
        // so it is removed before the fixture goes. The model is then destroyed while the library
        // is still initialised.
        COVDataMgrState::SetSystemPreferenceReader(nullptr);
        m_model.reset();
        QRXUtilDLLExit();
    }
    // Installs a reader answering rows, or failing with status after them.
    void Script(Rows rows, uint16_t status = 0) {
        COVDataMgrState::SetSystemPreferenceReader(
            [this, rows, status](COVModelPhysDef* model, const COVDataMgrState::SystemPreferenceRow& row,
                                 COVObjectBase*& failing) -> uint16_t {
                ++m_reads;
                m_readerModel = model;
                // The rows are delivered before the status is looked at, so a script with both
                // hands over its values first and fails afterwards.
                for (const auto& [name, value] : rows) row(name, value);
                if (status) {
                    m_failing.SetErrorMsg(status, "from the preference table");
                    // The failing object is a member of the fixture because its message is read
                    // after the lambda has returned; a local object would be gone by then.
                    failing = &m_failing;
                }
                return status;
            });
    }
    struct Prefs {
        int pref0, style, passwordLength, logging;
        std::string hint;
    };
    // Asks five preferences in a row. The first question makes the state read the table and the
    // other four are answered from what was kept, which is why the caller expects one read. The
    // struct starts zeroed, so a failed question leaves 0 or an empty hint.
    Prefs Read() {
        Prefs p{};
        EXPECT_EQ(m_state->GetSystemPreference(kSysPrefIntPref0, p.pref0), 0);
        EXPECT_EQ(m_state->GetSystemPreference(kSysPrefServerSqlStyle, p.style), 0);
        EXPECT_EQ(m_state->GetSystemPreference(kSysPrefPasswordLength, p.passwordLength), 0);
        EXPECT_EQ(m_state->GetSystemPreference(kSysPrefTxnLogging, p.logging), 0);
        EXPECT_EQ(m_state->GetSystemPreference(kSysPrefLocalDbHint, p.hint), 0);
        return p;
    }

    COVDataMgrState* m_state = nullptr;
    std::unique_ptr<COVModelPhysDef> m_model;
    int m_reads = 0;
    COVModelPhysDef* m_readerModel = nullptr;
    COVObject m_failing;
};

TEST_F(SystemPreferenceTest, RowsSetThePreferencesTheirNamesSay) {
    struct Case {
        const char* what;
        Rows rows;
        int pref0, style, passwordLength, logging;
        const char* hint;
    };
    // The numbers after the rows are pref0, style, password length and logging, then the hint. The
    // first case shows the defaults 1, 0, 0, 1 and "1". Hints are judged by their number: "25 ) OR
    // (1=1" gives 25, which is within 1 to 100 and is kept as "25", while 250 is outside and
    // leaves "1".
    const Case cases[] = {
        {"no preference rows keep the defaults", {{"Unrelated", "9"}}, 1, 0, 0, 1, "1"},
        {"a hint of 0 empties the hint", {{"Local DB Hint Value", "0"}}, 1, 0, 0, 1, ""},
        {"a hint of 250 keeps the default", {{"Local DB Hint Value", "250"}}, 1, 0, 0, 1, "1"},
        {"a hint that is no number keeps the default", {{"Local DB Hint Value", "fast"}}, 1, 0, 0, 1, "1"},
        {"a hint within 1 to 100, by any case of the name", {{"local db hint value", "40"}}, 1, 0, 0, 1, "40"},
        {"only the number of a hint is kept", {{"Local DB Hint Value", "25 ) OR (1=1"}}, 1, 0, 0, 1, "25"},
        {"the password length read as an integer", {{"SECURITY:PasswordLength", "12 characters"}}, 1, 0, 12, 1, "1"},
        {"the server's SQL style by its name", {{"Server:SQL Style", "PlusJoin"}}, 1, 3, 0, 1, "1"},
        {"an unknown style name leaves the style", {{"Server:SQL Style", "Mainframe"}}, 1, 0, 0, 1, "1"},
        {"the switches are true only for the word for true",
         {{"Data:Strict Validation", "FALSE"}, {"Mobile:Log Transactions", "yes"}}, 0, 0, 0, 0, "1"},
        {"and true for it", {{"Data:Strict Validation", "true"}, {"Mobile:Log Transactions", "TRUE"}}, 1, 0, 0, 1, "1"},
        {"a later row wins", {{"Local DB Hint Value", "5"}, {"Local DB Hint Value", "7"}}, 1, 0, 0, 1, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The state keeps what it has read, so each case needs a new one. TearDown makes the last
        // exit and SetUp inits again; the pair stays balanced with the calls the test framework
        // makes around the whole test.
        TearDown();
        SetUp();
        Script(c.rows);
        const Prefs p = Read();
        EXPECT_EQ(p.pref0, c.pref0);
        EXPECT_EQ(p.style, c.style);
        EXPECT_EQ(p.passwordLength, c.passwordLength);
        EXPECT_EQ(p.logging, c.logging);
        EXPECT_EQ(p.hint, c.hint);
        EXPECT_EQ(m_reads, 1);  // read once, for every later question
        EXPECT_EQ(m_readerModel, m_model.get());  // through the calling thread's model
    }
}

TEST_F(SystemPreferenceTest, FailuresAreReturnedAndTheTableIsReadAgain) {
    // An empty table: the query's first row fails, and every question reads again.
    Script({}, 27459);
    int value = 0;
    std::string text;
    EXPECT_EQ(m_state->GetSystemPreference(kSysPrefServerSqlStyle, value), 27459);
    EXPECT_EQ(m_state->GetSystemPreference(kSysPrefLocalDbHint, text), 27459);
    // Two questions made two reads, so a failed read is not kept as an answer.
    EXPECT_EQ(m_reads, 2);
    // The reader's own message is the state's (27459 has a text of its own, without parameters).
    EXPECT_EQ(FirstMessage(*m_state), FirstMessage(m_failing));
    EXPECT_FALSE(FirstMessage(*m_state).empty());

    // Numbers without a value of the kind asked.
    Script({});
    // The hint is kept as text and the style as an integer, so asking through the other overload
    // gives 0xFFFF, as the number 17 does. The read count still goes only from 2 to 3: one good
    // read serves all four questions up to the text hint.
    EXPECT_EQ(m_state->GetSystemPreference(kSysPrefLocalDbHint, value), 0xFFFF);
    EXPECT_EQ(m_state->GetSystemPreference(kSysPrefServerSqlStyle, text), 0xFFFF);
    EXPECT_EQ(m_state->GetSystemPreference(17, value), 0xFFFF);
    EXPECT_EQ(m_state->GetErrorCode(), 0xFFFF);
    EXPECT_EQ(m_state->GetSystemPreference(kSysPrefLocalDbHint, text), 0);
    EXPECT_EQ(text, "1");
    EXPECT_EQ(m_reads, 3);

    // A reset makes the next question read again.
    m_state->ResetSystemPreferences();
    EXPECT_EQ(m_state->GetSystemPreference(kSysPrefTxnLogging, value), 0);
    EXPECT_EQ(m_reads, 4);

    // Without a reader the preferences cannot be read, and that is said.
    COVDataMgrState::SetSystemPreferenceReader(nullptr);
    // The values were read successfully just before. Without this reset the state would answer
    // from them and never notice that the reader is gone.
    m_state->ResetSystemPreferences();
    EXPECT_EQ(m_state->GetSystemPreference(kSysPrefTxnLogging, value), OVMSG_NO_SYSPREF_READER);
    EXPECT_NE(FirstMessage(*m_state).find("System Preference"), std::string::npos) << FirstMessage(*m_state);
}

// Gives each test a session, two component definitions and the list of objects it has taken. A
// released object belongs to the pool; a taken one belongs to the test and is deleted from m_taken
// in TearDown.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_session = std::make_unique<Session>();
        m_state = COVDataMgrState::GetState();
        m_account = enginetest::BusComp("Account", "OV_ACCOUNT", {{"Name", "NAME"}});
        m_contact = enginetest::BusComp("Contact", "OV_CONTACT", {{"Last Name", "LAST_NAME"}});
    }
    void TearDown() override {
        // The taken objects are bound to the session's model and connection, so they are deleted
        // before the session is.
        for (COVSqlObj* obj : m_taken) delete obj;
        m_session.reset();
    }
    COVSqlObj* Take(const std::string& name, COVModelPhysDef* model, uint16_t& status) {
        COVSqlObj* obj = nullptr;
        const int taken = m_state->TakePooledSqlObj(name, obj, model, status);
        // The return value and the pointer must agree, but the status is separate: an object can
        // be handed over together with a failed binding. It is put in m_taken in that case too,
        // since the pool no longer holds it.
        EXPECT_EQ(taken != 0, obj != nullptr);
        if (obj) m_taken.push_back(obj);
        return obj;
    }
    COVSqlObj* Take(const std::string& name) {
        uint16_t status = 0;
        COVSqlObj* obj = Take(name, &m_session->Model(), status);
        EXPECT_EQ(status, 0) << (obj ? FirstMessage(*obj) : std::string());
        return obj;
    }

    std::unique_ptr<Session> m_session;
    COVDataMgrState* m_state = nullptr;
    std::unique_ptr<COVSqlBCDef> m_account, m_contact;
    std::vector<COVSqlObj*> m_taken;
};

TEST_F(PoolTest, ObjectsComeBackOldestFirstByComponent) {
    COVSqlObj* first = m_session->NewSqlObj(*m_account);
    COVSqlObj* second = m_session->NewSqlObj(*m_account);
    COVSqlObj* contact = m_session->NewSqlObj(*m_contact);
    // The contact is released between the two accounts to show that the order is kept per
    // component: first still comes before second.
    first->Release();
    contact->Release();
    second->Release();
    EXPECT_EQ(m_state->GetNumPooled("Account"), 2u);
    EXPECT_EQ(m_state->GetNumPooled("Contact"), 1u);
    EXPECT_EQ(Take("Opportunity"), nullptr);  // none of that name
    EXPECT_EQ(Take("Account"), first);
    EXPECT_EQ(Take("Account"), second);
    EXPECT_EQ(Take("Account"), nullptr);
    EXPECT_EQ(Take("Contact"), contact);
}

TEST_F(PoolTest, APooledObjectComesBackCleanAndBoundToTheTakingSession) {
    const char* sql = "SELECT T1.NAME FROM SALES.OV_ACCOUNT T1";
    COVSqlObj* obj = m_session->NewSqlObj(*m_account);
    COVSqlCursor* cursor = nullptr;
    obj->CreateSqlCursor(sql, cursor);
    ASSERT_EQ(cursor->Prepare(), 0);
    obj->m_pCursor.reset(cursor);
    obj->SetErrorMsg(27366, "left by the last use");
    // Discards the calls recorded so far, so the comparison after the release sees only what the
    // release itself caused.
    m_session->Script().TakeCalls();
    obj->Release();
    // The cursor went back to the connection's statement cache.
    EXPECT_EQ(m_session->Script().TakeCalls(), (CStringArray{std::string("close ") + sql}));
    EXPECT_EQ(m_session->Conn().GetNumCachedCursors(), 1);

    COVModelPhysDef other(0, 0);
    uint16_t status = 0;
    // Another session without a data source of the definition's cannot take it cleanly...
    COVSqlObj* taken = Take("Account", &other, status);
    EXPECT_EQ(taken, obj);
    EXPECT_EQ(status, 27340);
    EXPECT_EQ(taken->GetModel(), &other);
    // The object goes back to the pool, so it must leave m_taken, where Take has just put it last.
    // Otherwise it would be listed twice after the next Take and deleted twice in TearDown.
    m_taken.pop_back();
    taken->Release();
    // ...while the session can.
    taken = Take("Account");
    ASSERT_EQ(taken, obj);
    // Two errors have to be gone here: the one set by hand before the first release and the one
    // from the failed binding to the other model.
    EXPECT_EQ(taken->HasErrorMsg(), 0);
    EXPECT_EQ(taken->m_pCursor, nullptr);
    EXPECT_EQ(taken->GetModel(), &m_session->Model());
    EXPECT_EQ(taken->GetDataSource(), &m_session->DataSource());
    EXPECT_EQ(taken->GetDbConn(), &m_session->Conn());
}

TEST_F(PoolTest, AFailedBindingIsReportedWithTheObject) {
    struct Case { const char* what; const char* dataSource; const char* ownerField; uint16_t status; const char* text; };
    const Case cases[] = {
        {"a data source the session does not know", "Elsewhere", "", 27340, "Elsewhere"},
        {"an owner field the component lacks", "", "Owner Id", 27366, "Owner Id"},
        {"a known owner field", "", "Name", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The names are cleared first because the new object has to be made from a definition that
        // binds. They are set only after the release, so the failure arises when the pooled object
        // is taken and bound again.
        m_account->m_dataSourceName.clear();
        m_account->m_ownerField.clear();
        m_session->NewSqlObj(*m_account)->Release();
        m_account->m_dataSourceName = c.dataSource;
        m_account->m_ownerField = c.ownerField;
        uint16_t status = 0;
        COVSqlObj* obj = Take("Account", &m_session->Model(), status);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(status, c.status);
        if (c.text) {
            EXPECT_NE(FirstMessage(*obj).find(c.text), std::string::npos) << FirstMessage(*obj);
        }
    }
}

TEST_F(PoolTest, ADataSourceGoingAwayEmptiesThePool) {
    m_session->NewSqlObj(*m_account)->Release();
    m_session->NewSqlObj(*m_contact)->Release();
    // Makes sure the pool holds something, as a count of 0 afterwards would otherwise prove
    // nothing.
    ASSERT_EQ(m_state->GetNumPooled("Account"), 1u);
    // The pooled objects are the connector's: they go before its library is freed.
    m_session->DropConfig();
    EXPECT_EQ(m_state->GetNumPooled("Account"), 0u);
    EXPECT_EQ(m_state->GetNumPooled("Contact"), 0u);
}

TEST_F(PoolTest, SingleThreadModeTakesNoLocks) {
    // Nothing switched the mode on, so the pool and the per-component locks stay unlocked.
    EXPECT_EQ(COVModelPhysDef::IsMultiThreaded(), 0);
    COVLockHolder holder;
    m_state->LockBC("Account", holder);
    EXPECT_EQ(holder, nullptr);
    ov::CriticalSection cs;
    LockIfMultiThreaded(cs, holder);
    EXPECT_EQ(holder, nullptr);
}

}  // namespace
