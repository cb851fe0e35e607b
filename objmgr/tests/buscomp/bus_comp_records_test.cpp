// The record lifecycle of business components on a copy of the sample database: writing, undoing
// and redoing, new records and copies, immediate and deferred deletes, the parent's primary
// child, cached updates, merging and the permission states. What reached the database is read
// back with SQLite directly, the statements from the session's SQL trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/store_test_util.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "objmgr/objmgr.h"
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/sample_fixture.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"

namespace {

using Lines = std::vector<std::string>;

Lines& Traced() { return omtest::TracedSql(); }
int CountTraced(const std::string& start) {
    int n = 0;
    for (const std::string& line : Traced())
        if (line.find(start) != std::string::npos) ++n;
    return n;
}

// Reaches the flag a component keeps on whether cached updates may begin on it.
struct CachedUpdAccess : COVBusComp {
    static constexpr int COVBusComp::*kAllowed = &CachedUpdAccess::m_bCachedUpdAllowed;
};

// Reaches a component's row cache.
struct RowCacheAccess : COVBusComp {
    static constexpr std::vector<COVRecord*>& (COVBusComp::*kCache)() = &RowCacheAccess::GetRowCache;
};

class RecordsTest : public omtest::SampleTest {
protected:
    void SetUp() override {
        omtest::SampleTest::SetUp();
        if (HasFatalFailure()) return;
        m_model->SetSqlTextCallback(&omtest::TraceSql);
        ASSERT_EQ(m_model->GetBusObj("Account", m_bo), 0) << storetest::FirstMessage(*m_model);
        ASSERT_EQ(m_bo->GetBusComp("Account", m_account), 0) << storetest::FirstMessage(*m_bo);
        ASSERT_EQ(m_bo->GetBusComp("Contact", m_contact), 0) << storetest::FirstMessage(*m_bo);
        m_reg = m_account->RegNotifyObj(&m_observer);
        ASSERT_EQ(m_account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*m_account);
        ASSERT_EQ(m_account->Home(), 0) << storetest::FirstMessage(*m_account);
        Traced().clear();
        m_observer.Take();
    }

    // The rows of a statement run on the database file by a connection of its own.
    Lines Sql(const std::string& statement) { return omtest::SqlRows(ov::JoinPath(m_dir, "orvane.db"), statement); }
    std::string One(const std::string& statement) {
        Lines rows = Sql(statement);
        return rows.empty() ? "(none)" : rows.front();
    }
    static std::string Value(COVBusComp* bc, const char* field) {
        std::string value;
        return bc->FieldValue(field, value) ? "-" : value;
    }
    static int Active(COVBusComp* bc) {
        uint16_t row = 0;
        bc->GetActiveRow(row);
        return row == 0xFFFF ? -1 : row;
    }
    // The names of the cached accounts, in order.
    std::string Cached() {
        std::string names;
        for (int i = 0; i < m_account->GetNumCachedRows(); ++i) {
            std::string name;
            m_account->GetRecFieldValue((m_account->*RowCacheAccess::kCache)()[static_cast<size_t>(i)], "Name", name, 0);
            names += (i ? "," : "") + name;
        }
        return names;
    }
    COVBusComp* SetCacheSize(uint16_t size) {
        EXPECT_EQ(m_account->SetWorkSetSize(static_cast<uint16_t>(m_reg), size, 1), 0);
        EXPECT_EQ(m_account->Execute(0, 0, 0), 0);
        EXPECT_EQ(m_account->Home(), 0);
        Traced().clear();
        m_observer.Take();
        return m_account;
    }
    void Goto(COVBusComp* bc, const std::string& id) {
        ASSERT_EQ(bc->PositionById(id, 0), 0) << storetest::FirstMessage(*bc);
        Traced().clear();
        m_observer.Take();
    }

    COVBusObj* m_bo = nullptr;
    COVBusComp* m_account = nullptr;
    COVBusComp* m_contact = nullptr;
    COVRecordingObserver m_observer;
    int m_reg = 0;
};

}  // namespace


TEST_F(RecordsTest, WriteRecordWritesOnlyWhatIsPendingAndOnce) {
    // Accounts by name: Blue Fern Studio, Harbour Supplies, Kettleby Mills.
    Goto(m_account, "0-ACC1");
    EXPECT_EQ(m_account->WriteRecord(), 0);
    EXPECT_TRUE(Traced().empty());
    const std::string before = One("SELECT MODIFICATION_NUM FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'");
    ASSERT_EQ(m_account->SetFieldValue("Location", "Porto", 0, 0), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(m_account->IsCommitPending(), 1);
    EXPECT_EQ(m_observer.Take("NotifyStateChanged bCommitPending"), Lines{"NotifyStateChanged bCommitPending 1"});
    ASSERT_EQ(m_account->WriteRecord(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(CountTraced("UPDATE"), 1);
    EXPECT_EQ(m_account->WriteRecord(), 0);
    EXPECT_EQ(CountTraced("UPDATE"), 1);
    EXPECT_EQ(m_account->IsCommitPending(), 0);
    EXPECT_EQ(One("SELECT LOCATION, MODIFICATION_NUM FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"),
              "Porto|" + std::to_string(std::stoi(before) + 1));
}

TEST_F(RecordsTest, AWriteAfterAnotherConnectionChangedTheRowFails) {
    Goto(m_account, "0-ACC1");
    const int read = std::stoi(One("SELECT MODIFICATION_NUM FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"));
    ASSERT_EQ(m_account->SetFieldValue("Location", "Porto", 0, 0), 0);
    Sql("UPDATE OV_ACCOUNT SET LOCATION = 'Faro', MAIN_PHONE = '+351 1', MODIFICATION_NUM = MODIFICATION_NUM + 1 "
        "WHERE ROW_ID = '0-ACC1'");
    m_observer.Take();
    EXPECT_EQ(m_account->WriteRecord(), 27535);
    EXPECT_EQ(m_observer.Take("NotifyNewRecordData"), (Lines{"NotifyNewRecordDataWS", "NotifyNewRecordData"}));
    // The refused change is given up: the record shows the row as the other session left it.
    EXPECT_EQ(Value(m_account, "Main Phone"), "+351 1");
    EXPECT_EQ(Value(m_account, "Location"), "Faro");
    EXPECT_EQ(m_account->IsCommitPending(), 0);
    EXPECT_EQ(m_account->HasUndo(), 0);
    // A move writes nothing of it, and neither does coming back to the row.
    ASSERT_EQ(m_account->NextRecord(), 0) << storetest::FirstMessage(*m_account);
    ASSERT_EQ(m_account->PriorRecord(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(Value(m_account, "Location"), "Faro");
    EXPECT_EQ(m_account->WriteRecord(), 0);
    EXPECT_EQ(One("SELECT LOCATION, MODIFICATION_NUM FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"),
              "Faro|" + std::to_string(read + 1));
    // Entered again, the change is written on the number read last.
    ASSERT_EQ(m_account->SetFieldValue("Location", "Porto", 0, 0), 0) << storetest::FirstMessage(*m_account);
    ASSERT_EQ(m_account->WriteRecord(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(One("SELECT LOCATION, MAIN_PHONE, MODIFICATION_NUM FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"),
              "Porto|+351 1|" + std::to_string(read + 2));
}

TEST_F(RecordsTest, RequiredFields) {
    Sql("UPDATE OV_CONTACT SET LAST_NAME = NULL WHERE ROW_ID = '0-CON4'");
    COVBusComp* contacts = nullptr;
    COVBusObj* bo = nullptr;
    ASSERT_EQ(m_model->GetBusObj("Contact", bo), 0);
    ASSERT_EQ(bo->GetBusComp("Contact", contacts), 0);
    ASSERT_EQ(contacts->Execute(0, 0, 0), 0);
    ASSERT_EQ(contacts->Home(), 0);
    COVField* lastName = nullptr;
    ASSERT_TRUE(contacts->GetFieldDef("Last Name", lastName));
    COVSqlObj* obj = nullptr;
    contacts->GetSqlObj(obj);
    struct Case {
        const char* what;
        bool newRecord;
        const char* postDefault;
        uint16_t status;
    };
    const Case cases[] = {
        {"a changed record whose field was already empty", false, "", 0},
        {"a new record with the field empty", true, "", 27497},
        {"a new record whose field has a post-default", true, "Unknown", 0},
    };
    COVSqlBCDef* def = contacts->GetSqlBCDef();
    COVSqlFieldDef* fieldDef = nullptr;
    ASSERT_TRUE(def->GetSqlFieldDef("Last Name", fieldDef));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fieldDef->m_postDefaultExpr = c.postDefault;
        if (c.newRecord) {
            ASSERT_EQ(contacts->NewRecord(0), 0) << storetest::FirstMessage(*contacts);
            ASSERT_EQ(contacts->SetFieldValue("First Name", "Eva", 0, 0), 0);
        } else {
            ASSERT_EQ(contacts->PositionById("0-CON4", 0), 0);
            ASSERT_EQ(contacts->SetFieldValue("Email", "joost@example.com", 0, 0), 0);
        }
        EXPECT_EQ(contacts->WriteRecord(), c.status) << storetest::FirstMessage(*contacts);
        if (c.status) {
            EXPECT_NE(storetest::FirstMessage(*contacts).find(lastName->GetErrorName()), std::string::npos);
            EXPECT_EQ(contacts->UndoRecord(0), 0);
        }
    }
    fieldDef->m_postDefaultExpr.clear();
    EXPECT_EQ(One("SELECT EMAIL FROM OV_CONTACT WHERE ROW_ID = '0-CON4'"), "joost@example.com");
    EXPECT_EQ(One("SELECT COUNT(*) FROM OV_CONTACT WHERE LAST_NAME = 'Unknown'"), "1");
    EXPECT_EQ(One("SELECT COUNT(*) FROM OV_CONTACT"), "5");
}

// The component's own required flag counts both ways: a field it makes required refuses an empty
// value on write (the database had one, or the record is new), a required field it makes
// optional is written empty. Its message names the field.
TEST_F(RecordsTest, TheComponentsOwnRequiredFlagCountsBothWays) {
    COVBusObj* bo = nullptr;
    COVBusComp* contacts = nullptr;
    ASSERT_EQ(m_model->GetBusObj("Contact", bo), 0);
    ASSERT_EQ(bo->GetBusComp("Contact", contacts), 0);
    ASSERT_EQ(contacts->Execute(0, 0, 0), 0) << storetest::FirstMessage(*contacts);
    ASSERT_EQ(contacts->Home(), 0);
    struct Case {
        const char* what;
        const char* field;     // the field whose required flag the component sets
        int required;
        bool newRecord;        // else a change of Ana Moreira (0-CON1)
        const char* lastName;  // the values given
        const char* email;
        uint16_t status;
    };
    const Case cases[] = {
        {"made required, left empty in a new record", "Email", 1, true, "Berg", "", 27497},
        {"made required, given a value", "Email", 1, true, "Berg", "eva@example.com", 0},
        {"made required, emptied in a changed record", "Email", 1, false, "Moreira", "", 27497},
        {"a required field made optional, left empty", "Last Name", 0, true, "", "eva.nolast@example.com", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVField* field = nullptr;
        ASSERT_TRUE(contacts->GetFieldDef(c.field, field));
        const int defined = field->IsRequired();
        field->SetRequired(c.required);
        if (c.newRecord) {
            ASSERT_EQ(contacts->NewRecord(0), 0) << storetest::FirstMessage(*contacts);
            ASSERT_EQ(contacts->SetFieldValue("First Name", "Eva", 0, 0), 0);
        } else {
            ASSERT_EQ(contacts->PositionById("0-CON1", 0), 0);
        }
        ASSERT_EQ(contacts->SetFieldValue("Last Name", c.lastName, 0, 0), 0) << storetest::FirstMessage(*contacts);
        ASSERT_EQ(contacts->SetFieldValue("Email", c.email, 0, 0), 0) << storetest::FirstMessage(*contacts);
        EXPECT_EQ(contacts->WriteRecord(), c.status) << storetest::FirstMessage(*contacts);
        if (c.status) {
            EXPECT_NE(storetest::FirstMessage(*contacts).find(field->GetErrorName()), std::string::npos)
                << storetest::FirstMessage(*contacts);
            EXPECT_EQ(contacts->UndoRecord(0), 0);
        }
        field->SetRequired(defined);
    }
    EXPECT_EQ(Sql("SELECT IFNULL(LAST_NAME, '-'), EMAIL FROM OV_CONTACT WHERE FIRST_NAME = 'Eva' ORDER BY EMAIL"),
              (Lines{"-|eva.nolast@example.com", "Berg|eva@example.com"}));
    EXPECT_EQ(One("SELECT EMAIL FROM OV_CONTACT WHERE ROW_ID = '0-CON1'"), "ana.moreira@example.com");
    bo->Release();
}

TEST_F(RecordsTest, NewRecordPlacementAndTrim) {
    struct Case {
        const char* what;
        uint16_t cacheSize;
        const char* current;  // null: no active row
        int before;
        int active;
        int cached;
    };
    const Case cases[] = {
        {"before the current row", 3, "0-ACC1", 1, 1, 3},
        {"after the current row", 3, "0-ACC1", 0, 2, 3},
        {"after the last row of a full cache", 3, "0-ACC2", 0, 2, 3},
        {"after the current row of a cache with room", 5, "0-ACC1", 0, 2, 4},
        {"without an active row", 3, nullptr, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetCacheSize(c.cacheSize);
        if (c.current) {
            Goto(m_account, c.current);
        } else {
            ASSERT_EQ(m_account->SetSearchSpec("Name", "Nobody", 0, 0), 0);
            ASSERT_EQ(m_account->Execute(0, 0, 0), 0);
            ASSERT_EQ(m_account->Home(), 0);
        }
        ASSERT_EQ(m_account->NewRecord(c.before), 0) << storetest::FirstMessage(*m_account);
        EXPECT_EQ(Active(m_account), c.active);
        EXPECT_EQ(m_account->GetNumCachedRows(), c.cached);
        EXPECT_EQ(Value(m_account, "Name"), "");
        EXPECT_EQ(m_account->IsNewRecordPending(), 1);
        EXPECT_EQ(m_account->UndoRecord(0), 0);
        EXPECT_EQ(m_account->IsNewRecordPending(), 0);
        if (!c.current) {
            ASSERT_EQ(m_account->SetSearchSpec("Name", "", 0, 0), 0);
        }
    }
    EXPECT_EQ(One("SELECT COUNT(*) FROM OV_ACCOUNT"), "3");
}

TEST_F(RecordsTest, AFailedNewRecordLeavesNoBuffer) {
    SetCacheSize(3);
    Goto(m_account, "0-ACC1");
    const std::string cached = Cached();
    COVSqlObj* obj = nullptr;
    m_account->GetSqlObj(obj);
    // The SQL object refuses a new record while it edits one.
    obj->m_nUpdateState = 3;
    EXPECT_NE(m_account->NewRecord(0), 0);
    obj->m_nUpdateState = 0;
    EXPECT_EQ(Cached(), cached);
    EXPECT_EQ(Value(m_account, "Name"), "Harbour Supplies");
    EXPECT_EQ(m_account->IsCommitPending(), 0);
}

TEST_F(RecordsTest, CopyAndPresetRowId) {
    Goto(m_account, "0-ACC1");
    ASSERT_EQ(m_account->CopyRecord(0), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(Value(m_account, "Name"), "Harbour Supplies");
    ASSERT_EQ(m_account->SetFieldValue("Location", "Faro", 0, 0), 0);
    ASSERT_EQ(m_account->WriteRecord(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(One("SELECT COUNT(*) FROM OV_ACCOUNT WHERE NAME = 'Harbour Supplies'"), "2");

    m_account->SetNextRowId("9-PRESET", "");
    ASSERT_EQ(m_account->NewRecord(0), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(Value(m_account, "Id"), "9-PRESET");
    ASSERT_EQ(m_account->SetFieldValue("Name", "Preset Ltd", 0, 0), 0);
    ASSERT_EQ(m_account->WriteRecord(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(One("SELECT NAME FROM OV_ACCOUNT WHERE ROW_ID = '9-PRESET'"), "Preset Ltd");
    // Taken once.
    ASSERT_EQ(m_account->NewRecord(0), 0);
    EXPECT_NE(Value(m_account, "Id"), "9-PRESET");
    EXPECT_EQ(m_account->UndoRecord(0), 0);
}

TEST_F(RecordsTest, Deletes) {
    struct Case {
        const char* what;
        uint16_t cacheSize;
        const char* current;
        int deferred;
        const char* cachedAfter;
        int shift;  // the second argument of the last NotifyDeleteRecord
        int deletes;  // DELETE statements traced once written
    };
    const Case cases[] = {
        {"immediate, refilled from after", 2, "0-ACC3", 0, "Harbour Supplies,Kettleby Mills", 1, 1},
        {"immediate, refilled from before", 2, "0-ACC2", 0, "Blue Fern Studio,Harbour Supplies", 0, 1},
        {"immediate, the last row of an emptied cache", 1, "0-ACC2", 0, "Harbour Supplies", 1, 1},
        {"deferred, written", 2, "0-ACC3", 1, "Harbour Supplies,Kettleby Mills", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on a fresh copy of the database.
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        SetCacheSize(c.cacheSize);
        Goto(m_account, c.current);
        ASSERT_EQ(m_account->DeleteRecord(c.deferred), 0) << storetest::FirstMessage(*m_account);
        EXPECT_EQ(Cached(), c.cachedAfter);
        EXPECT_EQ(m_observer.Take("NotifyDeleteRecord").back(), "NotifyDeleteRecord 0 " + std::to_string(c.shift));
        EXPECT_EQ(m_account->IsDeleteRecordPending(), c.deferred);
        if (c.deferred) {
            EXPECT_EQ(CountTraced("DELETE"), 0);
            EXPECT_EQ(m_account->WriteRecord(), 0) << storetest::FirstMessage(*m_account);
            EXPECT_EQ(m_account->IsDeleteRecordPending(), 0);
        }
        EXPECT_EQ(CountTraced("DELETE FROM ORVSALES.OV_ACCOUNT "), c.deletes);
        EXPECT_EQ(One("SELECT COUNT(*) FROM OV_ACCOUNT WHERE ROW_ID = '" + std::string(c.current) + "'"), "0");
    }
}

TEST_F(RecordsTest, DeferredDeletesAndUndo) {
    SetCacheSize(3);
    // A new record deleted deferred issues no DELETE when it becomes final.
    Goto(m_account, "0-ACC1");
    ASSERT_EQ(m_account->NewRecord(0), 0);
    ASSERT_EQ(m_account->DeleteRecord(1), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(m_account->GetRedoRecordAction(), 2);
    ASSERT_EQ(m_account->WriteRecord(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(CountTraced("DELETE"), 0);
    EXPECT_EQ(Cached(), "Blue Fern Studio,Harbour Supplies,Kettleby Mills");

    // UndoDelete puts the record back at its row.
    Goto(m_account, "0-ACC1");
    ASSERT_EQ(m_account->DeleteRecord(1), 0);
    EXPECT_EQ(Value(m_account, "Name"), "Kettleby Mills");
    m_observer.Take();
    ASSERT_EQ(m_account->UndoDelete(), 0);
    EXPECT_EQ(m_observer.Take("NotifyStateChanged bDelRecPending"), Lines{"NotifyStateChanged bDelRecPending 0"});
    EXPECT_EQ(Active(m_account), 1);
    EXPECT_EQ(Value(m_account, "Name"), "Harbour Supplies");
    EXPECT_EQ(Cached(), "Blue Fern Studio,Harbour Supplies,Kettleby Mills");
    EXPECT_EQ(m_account->WriteRecord(), 0);
    EXPECT_EQ(CountTraced("DELETE"), 0);

    // UndoRecord on a new record deletes it; RedoRecord after UndoRecord(1) brings the change back.
    ASSERT_EQ(m_account->NewRecord(0), 0);
    ASSERT_EQ(m_account->UndoRecord(0), 0);
    EXPECT_EQ(Cached(), "Blue Fern Studio,Harbour Supplies,Kettleby Mills");
    Goto(m_account, "0-ACC1");
    ASSERT_EQ(m_account->SetFieldValue("Location", "Braga", 0, 0), 0);
    ASSERT_EQ(m_account->UndoRecord(1), 0);
    EXPECT_EQ(Value(m_account, "Location"), "Lisbon");
    ASSERT_EQ(m_account->RedoRecord(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(m_account->IsCommitPending(), 1);
    EXPECT_EQ(Value(m_account, "Location"), "Braga");
    ASSERT_EQ(m_account->WriteRecord(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(One("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), "Braga");
}

TEST_F(RecordsTest, GivingUpAChildsChangeKeepsTheParentsPendingChange) {
    struct Case {
        const char* what;
        bool newContact;
        void (*giveUp)(COVBusComp* contact);
        const char* contacts;  // the account's contacts in the database afterwards
    };
    const Case cases[] = {
        {"the change undone", false, [](COVBusComp* bc) { EXPECT_EQ(bc->UndoRecord(0), 0); }, "0-CON1,0-CON2"},
        {"the record deleted", false, [](COVBusComp* bc) { EXPECT_EQ(bc->DeleteRecord(0), 0); }, "0-CON1"},
        {"the record deleted deferred", false,
         [](COVBusComp* bc) {
             EXPECT_EQ(bc->DeleteRecord(1), 0);
             EXPECT_EQ(bc->WriteRecord(), 0);
         },
         "0-CON1"},
        {"a new record undone", true, [](COVBusComp* bc) { EXPECT_EQ(bc->UndoRecord(0), 0); }, "0-CON1,0-CON2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        Goto(m_account, "0-ACC1");
        ASSERT_EQ(m_account->SetFieldValue("Location", "Porto", 0, 0), 0) << storetest::FirstMessage(*m_account);
        if (c.newContact) {
            ASSERT_EQ(m_contact->NewRecord(0), 0) << storetest::FirstMessage(*m_contact);
        } else {
            ASSERT_EQ(m_contact->PositionById("0-CON2", 0), 0) << storetest::FirstMessage(*m_contact);
        }
        ASSERT_EQ(m_contact->SetFieldValue("Email", "rui@example.com", 0, 0), 0) << storetest::FirstMessage(*m_contact);
        c.giveUp(m_contact);
        // Still pending, or written with the child's write.
        EXPECT_EQ(Value(m_account, "Location"), "Porto");
        ASSERT_EQ(m_account->WriteRecord(), 0) << storetest::FirstMessage(*m_account);
        EXPECT_EQ(One("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), "Porto");
        Lines ids = Sql("SELECT ROW_ID FROM OV_CONTACT WHERE ACCOUNT_ID = '0-ACC1' ORDER BY ROW_ID");
        std::string joined;
        for (const std::string& id : ids) joined += (joined.empty() ? "" : ",") + id;
        EXPECT_EQ(joined, c.contacts);
        EXPECT_EQ(One("SELECT COUNT(*) FROM OV_CONTACT WHERE EMAIL = 'rui@example.com'"), "0");
    }
}

struct RecordsPrimaryDeleteCase {
    const char* what;
    const char* before;  // last name of a contact of the account sorted before the deleted one, or null
    uint16_t workSet;    // rows the contacts' work set keeps
    bool atEnd = false;  // the list scrolled to its end first
};

void PrintTo(const RecordsPrimaryDeleteCase& c, std::ostream* os) { *os << c.what; }

class RecordsPrimaryDeleteTest : public RecordsTest,
                                 public ::testing::WithParamInterface<RecordsPrimaryDeleteCase> {};

// Harbour Supplies' contacts by last name: Moreira (0-CON1, the primary one), Teixeira (0-CON2).
TEST_P(RecordsPrimaryDeleteTest, DeletingThePrimaryChildNamesTheNextOne) {
    const RecordsPrimaryDeleteCase& c = GetParam();
    if (c.before) {
        Sql(std::string("INSERT INTO OV_CONTACT (ROW_ID, LAST_NAME, ACCOUNT_ID) VALUES ('0-CON9', '") + c.before +
            "', '0-ACC1')");
        ASSERT_EQ(m_account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*m_account);
    }
    Goto(m_account, "0-ACC1");
    COVRecordingObserver list;
    const int reg = m_contact->RegNotifyObj(&list);
    if (c.workSet > 1) {
        ASSERT_EQ(m_contact->SetWorkSetSize(static_cast<uint16_t>(reg), c.workSet, 1), 0);
    }
    if (c.atEnd) {
        ASSERT_EQ(m_contact->End(), 0) << storetest::FirstMessage(*m_contact);
    }
    ASSERT_EQ(m_contact->PositionById("0-CON1", 0), 0) << storetest::FirstMessage(*m_contact);
    ASSERT_EQ(m_contact->DeleteRecord(0), 0) << storetest::FirstMessage(*m_contact);
    EXPECT_EQ(Value(m_contact, "Id"), "0-CON2");
    EXPECT_EQ(One("SELECT MAIN_CONTACT_ID FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), "0-CON2");
    EXPECT_EQ(One("SELECT COUNT(*) FROM OV_CONTACT WHERE ROW_ID = '0-CON1'"), "0");
    m_contact->UnRegNotifyObj(reg);
}

const RecordsPrimaryDeleteCase kRecordsPrimaryDeleteCases[] = {
    {"TheFirstContact", nullptr, 1},
    // The next one not read yet when the deleted one was the last row read.
    {"AContactAfterAnother", "Ferreira", 1},
    {"AContactAfterAnotherInAListOfTen", "Ferreira", 10},
    // Both rows of the window stay read: the one in front comes from before it.
    {"AContactAfterAnotherInAListOfTwoAtItsEnd", "Ferreira", 2, true},
};
INSTANTIATE_TEST_SUITE_P(Deletes, RecordsPrimaryDeleteTest, ::testing::ValuesIn(kRecordsPrimaryDeleteCases),
                         [](const auto& info) { return std::string(info.param.what); });

// The primary child deleted deferred: the parent keeps its primary until the delete is carried
// out, so that putting the record back changes nothing; carried out, the next one is the primary.
TEST_F(RecordsTest, ADeferredDeleteOfThePrimaryChildMovesThePrimaryOnlyWhenCarriedOut) {
    struct Case {
        const char* what;
        uint16_t (*finish)(COVBusComp* contact);
        const char* contacts;  // of 0-CON1 afterwards
        const char* primary;   // the account's primary contact and modification number afterwards
    };
    const Case cases[] = {
        {"put back", [](COVBusComp* bc) { return bc->UndoDelete(); }, "1", "0-CON1 0"},
        {"written", [](COVBusComp* bc) { return bc->WriteRecord(); }, "0", "0-CON2 1"},
        {"carried out by a move", [](COVBusComp* bc) { return bc->Home(); }, "0", "0-CON2 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        Goto(m_account, "0-ACC1");
        ASSERT_EQ(One("SELECT MAIN_CONTACT_ID || ' ' || MODIFICATION_NUM FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"),
                  "0-CON1 0");
        ASSERT_EQ(m_contact->PositionById("0-CON1", 0), 0) << storetest::FirstMessage(*m_contact);
        ASSERT_EQ(m_contact->DeleteRecord(1), 0) << storetest::FirstMessage(*m_contact);
        EXPECT_EQ(One("SELECT MAIN_CONTACT_ID FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), "0-CON1");
        EXPECT_EQ(c.finish(m_contact), 0) << storetest::FirstMessage(*m_contact);
        EXPECT_EQ(m_contact->IsDeleteRecordPending(), 0);
        EXPECT_EQ(One("SELECT COUNT(*) FROM OV_CONTACT WHERE ROW_ID = '0-CON1'"), c.contacts);
        EXPECT_EQ(One("SELECT MAIN_CONTACT_ID || ' ' || MODIFICATION_NUM FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"),
                  c.primary);
        EXPECT_EQ(m_account->IsCommitPending(), 0);
    }
}

// The primary child deleted while the parent cannot take the next one as its primary (another
// session changed the parent, or the database refuses the parent's write): the delete stands and
// is told done; the parent's primary is left as it was, naming the deleted row (none, until the
// parent's group picks a new one when read), and the parent is not left in edit.
TEST_F(RecordsTest, DeletingThePrimaryChildStillSucceedsWhenTheParentCannotTakeTheNextOne) {
    struct Case {
        const char* what;
        const char* sql;       // run on the database after the contact was read
        const char* location;  // the account's location afterwards
    };
    const Case cases[] = {
        {"another session changed the parent",
         "UPDATE OV_ACCOUNT SET LOCATION = 'Faro', MODIFICATION_NUM = MODIFICATION_NUM + 1 WHERE ROW_ID = '0-ACC1'",
         "Faro"},
        {"the database refuses the parent's write",
         "CREATE TRIGGER KEEP_PRIMARY BEFORE UPDATE OF MAIN_CONTACT_ID ON OV_ACCOUNT"
         " BEGIN SELECT RAISE(ABORT, 'kept'); END",
         "Lisbon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        Goto(m_account, "0-ACC1");
        ASSERT_EQ(m_contact->PositionById("0-CON1", 0), 0) << storetest::FirstMessage(*m_contact);
        Sql(c.sql);
        EXPECT_EQ(m_contact->DeleteRecord(0), 0) << storetest::FirstMessage(*m_contact);
        EXPECT_EQ(One("SELECT COUNT(*) FROM OV_CONTACT WHERE ROW_ID = '0-CON1'"), "0");
        EXPECT_EQ(One("SELECT MAIN_CONTACT_ID || ' ' || LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"),
                  std::string("0-CON1 ") + c.location);
        EXPECT_EQ(m_account->IsCommitPending(), 0);
    }
}

// A change of extension fields alone on an account without its extension row inserts that row:
// the write checks the account is still there, so that an account another session deleted
// meanwhile is told as changed by someone else and gets no extension row naming nothing.
// An account's extension row is written only over the account as it was read: not for an
// account another session deleted, and not as a second extension row when another session made
// one meanwhile (a conflict: the record shows the other session's row, the change is given up).
TEST_F(RecordsTest, AnExtensionRowIsNotWrittenForAnAccountAnotherSessionDeleted) {
    struct Case {
        const char* what;
        const char* other;  // what another session does meanwhile
        uint16_t status;
        const char* rows;    // extension rows of the account afterwards
        const char* region;  // the region shown after the write
    };
    const Case cases[] = {
        {"the account is there", nullptr, 0, "1", "Douro"},
        {"another session deleted it", "DELETE FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC2'", OVMSG_ROW_CHANGED, "0", "-"},
        {"another session made its extension row",
         "INSERT INTO OV_ACCOUNT_EXTRA (ROW_ID, PAR_ROW_ID, REGION, MODIFICATION_NUM) VALUES ('X-2', '0-ACC2', 'Minho', 0)",
         OVMSG_ROW_CHANGED, "1", "Minho"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        Goto(m_account, "0-ACC2");
        ASSERT_EQ(m_account->SetFieldValue("Region", "Douro", 0, 0), 0) << storetest::FirstMessage(*m_account);
        if (c.other) Sql(c.other);
        EXPECT_EQ(m_account->WriteRecord(), c.status) << storetest::FirstMessage(*m_account);
        EXPECT_EQ(One("SELECT COUNT(*) FROM OV_ACCOUNT_EXTRA WHERE PAR_ROW_ID = '0-ACC2'"), c.rows);
        // Read again, the record shows the row as it is now.
        if (std::string(c.region) != "-") {
            EXPECT_EQ(Value(m_account, "Region"), c.region);
            EXPECT_EQ(m_account->IsCommitPending(), 0);
        }
        m_account->UndoRecord(0);
    }
}

TEST_F(RecordsTest, APendingChangeThatCannotBeWrittenStopsTheMove) {
    SetCacheSize(3);
    ASSERT_EQ(m_account->SetFieldValue("Name", "", 0, 0), 0);
    EXPECT_EQ(m_account->NextRecord(), 27497);
    EXPECT_EQ(Value(m_account, "Id"), "0-ACC3");
    m_observer.Take();
    EXPECT_EQ(m_account->SetActiveRow(static_cast<uint16_t>(m_reg), 1), 27497);
    EXPECT_EQ(Value(m_account, "Id"), "0-ACC3");
    EXPECT_EQ(m_observer.Take("NotifyNewActiveRow"), Lines{"NotifyNewActiveRow"});
    EXPECT_EQ(m_account->IsCommitPending(), 1);
}

// The parent's move writes its child's pending change first; a refused write refuses the move
// with the child's message: the parent stays, the child keeps the parent's rows (its conflict
// given up as its own write gives it up), and a new child is stored under the parent shown.
TEST_F(RecordsTest, AParentMovesOnlyOnceItsChildsPendingChangeIsWritten) {
    struct Move {
        const char* what;
        uint16_t (*run)(COVBusComp* account);
    };
    const Move moves[] = {
        {"next record", [](COVBusComp* bc) { return bc->NextRecord(); }},
        {"by id", [](COVBusComp* bc) { return bc->PositionById("0-ACC2", 0); }},
        {"a query", [](COVBusComp* bc) {
             uint16_t status = bc->Execute(0, 0, 0);
             if (!status) status = bc->PositionById("0-ACC2", 0);
             return status;
         }},
    };
    struct Case {
        const char* what;
        const char* field;
        const char* value;
        bool otherSession;    // another session changes the contact before the move
        uint16_t status;      // of the move
        bool childPending;    // the contact's change still pending after a refusal
        const char* account;  // the account shown afterwards
        const char* email;    // the contact's email in the database afterwards
    };
    const Case cases[] = {
        {"a conflict on the child's change", "Email", "rui@example.net", true, OVMSG_ROW_CHANGED, false, "0-ACC1",
         "rui@elsewhere.example"},
        {"a required field emptied", "Last Name", "", false, OVMSG_FIELD_REQUIRED, true, "0-ACC1",
         "rui.teixeira@example.com"},
        {"no refusal", "Email", "rui@example.net", false, 0, false, "0-ACC2", "rui@example.net"},
    };
    for (const Move& move : moves)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(move.what) + ", " + c.what);
            TearDown();
            SetUp();
            Goto(m_account, "0-ACC1");
            ASSERT_EQ(m_contact->PositionById("0-CON2", 0), 0) << storetest::FirstMessage(*m_contact);
            ASSERT_EQ(m_contact->SetFieldValue(c.field, c.value, 0, 0), 0) << storetest::FirstMessage(*m_contact);
            if (c.otherSession)
                Sql("UPDATE OV_CONTACT SET EMAIL = 'rui@elsewhere.example', MODIFICATION_NUM = MODIFICATION_NUM + 1 "
                    "WHERE ROW_ID = '0-CON2'");
            EXPECT_EQ(move.run(m_account), c.status) << storetest::FirstMessage(*m_account);
            if (c.status) {
                // The child's message, with the child's messages behind it.
                EXPECT_EQ(storetest::FirstMessage(*m_account), storetest::FirstMessage(*m_contact));
                EXPECT_EQ(m_contact->IsCommitPending(), c.childPending ? 1 : 0);
            }
            EXPECT_EQ(Value(m_account, "Id"), c.account);
            EXPECT_EQ(One("SELECT EMAIL FROM OV_CONTACT WHERE ROW_ID = '0-CON2'"), c.email);
            if (m_contact->IsCommitPending()) {
                ASSERT_EQ(m_contact->UndoRecord(0), 0) << storetest::FirstMessage(*m_contact);
            }
            // The contacts shown are the account's.
            int shown = 0;
            for (uint16_t at = m_contact->Home(); at == 0 && m_contact->CheckActiveRow() == 0; at = m_contact->NextRecord()) {
                EXPECT_EQ(Value(m_contact, "Account Id"), c.account) << Value(m_contact, "Id");
                ++shown;
            }
            EXPECT_EQ(std::to_string(shown), One(std::string("SELECT COUNT(*) FROM OV_CONTACT WHERE ACCOUNT_ID = '") +
                                                 c.account + "'"));
            // A new contact goes under the account shown.
            ASSERT_EQ(m_contact->NewRecord(0), 0) << storetest::FirstMessage(*m_contact);
            ASSERT_EQ(m_contact->SetFieldValue("Last Name", "Quaresma", 0, 0), 0) << storetest::FirstMessage(*m_contact);
            ASSERT_EQ(m_contact->WriteRecord(), 0) << storetest::FirstMessage(*m_contact);
            EXPECT_EQ(One("SELECT ACCOUNT_ID FROM OV_CONTACT WHERE LAST_NAME = 'Quaresma'"), c.account);
        }
}

// Deleting the parent's record writes the child's pending change first; a child's new record
// under a parent record never written goes with it. No contact is left naming a deleted account.
TEST_F(RecordsTest, DeletingAParentWritesOrGivesUpItsChildsPendingChangeFirst) {
    struct Case {
        const char* what;
        bool newAccount;
        const char* contacts;  // contacts named Quaresma afterwards: their account
    };
    const Case cases[] = {
        {"an account read from the database", false, ""},       // written, then cleared by the cascade
        {"a new account never written", true, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.newAccount) {
            ASSERT_EQ(m_account->NewRecord(0), 0) << storetest::FirstMessage(*m_account);
            ASSERT_EQ(m_account->SetFieldValue("Name", "Tagus Works", 0, 0), 0) << storetest::FirstMessage(*m_account);
        } else {
            Goto(m_account, "0-ACC2");
        }
        ASSERT_EQ(m_contact->NewRecord(0), 0) << storetest::FirstMessage(*m_contact);
        ASSERT_EQ(m_contact->SetFieldValue("Last Name", "Quaresma", 0, 0), 0) << storetest::FirstMessage(*m_contact);
        ASSERT_EQ(m_account->DeleteRecord(0), 0) << storetest::FirstMessage(*m_account);
        EXPECT_EQ(m_contact->IsCommitPending(), 0);
        EXPECT_EQ(One("SELECT COALESCE(ACCOUNT_ID, '') FROM OV_CONTACT WHERE LAST_NAME = 'Quaresma'"), c.contacts);
        EXPECT_EQ(One("SELECT COUNT(*) FROM OV_CONTACT c WHERE c.ACCOUNT_ID IS NOT NULL AND NOT EXISTS "
                      "(SELECT 1 FROM OV_ACCOUNT a WHERE a.ROW_ID = c.ACCOUNT_ID)"),
                  "0");
        EXPECT_EQ(One("SELECT COUNT(*) FROM OV_ACCOUNT WHERE NAME = 'Tagus Works'"), "0");
    }
}

TEST_F(RecordsTest, CachedUpdates) {
    EXPECT_EQ(m_account->EndCachedUpdates(1), 27464);
    ASSERT_EQ(m_account->BeginCachedUpdates(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(m_contact->IsInCachedUpdateMode(), 1);
    EXPECT_EQ(m_account->GetCachedUpdArray(), m_contact->GetCachedUpdArray());
    EXPECT_EQ(m_account->BeginCachedUpdates(), 27309);
    Goto(m_account, "0-ACC1");
    ASSERT_EQ(m_account->SetFieldValue("Location", "Porto", 0, 0), 0);
    ASSERT_EQ(m_contact->PositionById("0-CON2", 0), 0);
    ASSERT_EQ(m_contact->SetFieldValue("Email", "rui@example.com", 0, 0), 0);
    // A fault in the second write: the contact's row changed meanwhile.
    Sql("UPDATE OV_CONTACT SET MODIFICATION_NUM = MODIFICATION_NUM + 1 WHERE ROW_ID = '0-CON2'");
    EXPECT_NE(m_account->EndCachedUpdates(1), 0);
    EXPECT_EQ(One("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), "Lisbon");
    EXPECT_EQ(One("SELECT EMAIL FROM OV_CONTACT WHERE ROW_ID = '0-CON2'"), "rui.teixeira@example.com");
    EXPECT_EQ(m_account->IsInCachedUpdateMode(), 1);
    EXPECT_EQ(m_account->EndCachedUpdates(0), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(m_contact->IsInCachedUpdateMode(), 0);

    // Both records written in one transaction, once read again.
    ASSERT_EQ(m_account->Execute(0, 0, 0), 0);
    ASSERT_EQ(m_account->Home(), 0);
    ASSERT_EQ(m_account->BeginCachedUpdates(), 0) << storetest::FirstMessage(*m_account);
    Goto(m_account, "0-ACC1");
    ASSERT_EQ(m_account->SetFieldValue("Location", "Porto", 0, 0), 0);
    ASSERT_EQ(m_contact->PositionById("0-CON2", 0), 0);
    ASSERT_EQ(m_contact->SetFieldValue("Email", "rui@example.com", 0, 0), 0);
    Traced().clear();
    ASSERT_EQ(m_account->EndCachedUpdates(1), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(CountTraced("UPDATE"), 2);
    EXPECT_EQ(One("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), "Porto");
    EXPECT_EQ(One("SELECT EMAIL FROM OV_CONTACT WHERE ROW_ID = '0-CON2'"), "rui@example.com");

    m_contact->*CachedUpdAccess::kAllowed = 0;
    EXPECT_EQ(m_account->BeginCachedUpdates(), 27328);
    EXPECT_EQ(m_account->IsInCachedUpdateMode(), 0);
    EXPECT_EQ(m_account->GetCachedUpdArray(), nullptr);
}

TEST_F(RecordsTest, GivingUpCachedUpdatesShowsWhatTheDatabaseHolds) {
    ASSERT_EQ(m_account->BeginCachedUpdates(), 0) << storetest::FirstMessage(*m_account);
    // One account's change collected by the move to the next, the other's by the flush.
    Goto(m_account, "0-ACC2");
    ASSERT_EQ(m_account->SetFieldValue("Location", "Bristol", 0, 0), 0) << storetest::FirstMessage(*m_account);
    Goto(m_account, "0-ACC1");
    ASSERT_EQ(m_account->SetFieldValue("Location", "Porto", 0, 0), 0) << storetest::FirstMessage(*m_account);
    ASSERT_EQ(m_contact->PositionById("0-CON2", 0), 0) << storetest::FirstMessage(*m_contact);
    ASSERT_EQ(m_contact->DeleteRecord(0), 0) << storetest::FirstMessage(*m_contact);
    ASSERT_EQ(Value(m_contact, "Id"), "0-CON1");
    ASSERT_EQ(m_contact->SetFieldValue("Email", "ana@example.com", 0, 0), 0) << storetest::FirstMessage(*m_contact);
    // The flush fails on the contact, which another connection changed meanwhile.
    Sql("UPDATE OV_CONTACT SET MODIFICATION_NUM = MODIFICATION_NUM + 1 WHERE ROW_ID = '0-CON1'");
    EXPECT_NE(m_account->EndCachedUpdates(1), 0);
    ASSERT_EQ(m_account->EndCachedUpdates(0), 0) << storetest::FirstMessage(*m_account);

    EXPECT_EQ(Value(m_account, "Id"), "0-ACC1");
    EXPECT_EQ(Value(m_account, "Location"), "Lisbon");
    EXPECT_EQ(m_account->IsCommitPending(), 0);
    EXPECT_EQ(Value(m_contact, "Id"), "0-CON1");
    EXPECT_EQ(Value(m_contact, "Email"), "ana.moreira@example.com");
    EXPECT_EQ(m_contact->IsCommitPending(), 0);
    ASSERT_EQ(m_contact->PositionById("0-CON2", 0), 0) << storetest::FirstMessage(*m_contact);
    EXPECT_EQ(Value(m_contact, "Last Name"), "Teixeira");

    // The accounts' next changes are written against the modification numbers the database holds.
    ASSERT_EQ(m_account->SetFieldValue("Location", "Faro", 0, 0), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(m_account->WriteRecord(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(One("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), "Faro");
    Goto(m_account, "0-ACC2");
    EXPECT_EQ(Value(m_account, "Location"), "Leeds");
    ASSERT_EQ(m_account->SetFieldValue("Location", "York", 0, 0), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(m_account->WriteRecord(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(One("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC2'"), "York");
    EXPECT_EQ(One("SELECT COUNT(*) FROM OV_CONTACT WHERE ROW_ID = '0-CON2'"), "1");
    EXPECT_EQ(One("SELECT EMAIL FROM OV_CONTACT WHERE ROW_ID = '0-CON1'"), "ana.moreira@example.com");
}

TEST_F(RecordsTest, MergeWithOnlyTheSurvivorMergesNothingAndEndsMultiSelect) {
    Goto(m_account, "0-ACC1");
    ASSERT_EQ(m_account->MergeRecords(), 0) << storetest::FirstMessage(*m_account);
    EXPECT_EQ(m_observer.Take("NotifySelModeChange"), Lines{"NotifySelModeChange 0"});
    EXPECT_EQ(One("SELECT COUNT(*) FROM OV_ACCOUNT"), "3");
    EXPECT_EQ(Value(m_account, "Id"), "0-ACC1");
}

TEST_F(RecordsTest, SaveCanMethodStatesReportsChangesOnly) {
    Goto(m_account, "0-ACC1");
    m_account->SaveCanMethodStates();
    const Lines first = m_observer.Take();
    for (const std::string& line : first) {
        EXPECT_EQ(line.rfind("NotifyStateChanged ", 0), 0u) << line;
        const bool field = line.find("field") != std::string::npos;
        const char expected = !field || line.find("fieldCanUpdate:") != std::string::npos ? '1' : '0';
        EXPECT_EQ(line.back(), expected) << line;
    }
    EXPECT_NE(std::find(first.begin(), first.end(), "NotifyStateChanged bCanDelete 1"), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), "NotifyStateChanged fieldCanUpdate:Location 1"), first.end());
    m_account->SaveCanMethodStates();
    EXPECT_TRUE(m_observer.Take().empty());
}
