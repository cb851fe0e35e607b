// Deletes, merges and multi-value groups on the recording connector: the exact texts of a merge's
// statements per SQL style (golden files), the keys of active groups under nested parents, a
// fresh group object beside the kept one, the forward-only child that records nothing, and a
// primary that moves only when asked while automatic primaries are off.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/tests/test_messages.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_stmt.h"
#include "datamgr/tests/query_eval_test_util.h"
#include "datamgr/tests/scripted_session_test_util.h"
#include "datamgr/tests/sql_obj_test_util.h"

namespace {

using sqlobjtest::SqlObjPtr;

class DeleteTest : public sqlobjtest::ScriptedSessionTest {
protected:
    DeleteTest() : ScriptedSessionTest("deletes") {}
    static std::string Rendered(const COVSqlStmtArray& batch) {
        std::string text;
        for (int i = 0; i < batch.GetNumSqlStmts(); ++i) {
            const COVSqlStmt* stmt = batch.GetSqlStmt(i);
            text += "-- statement\n" + sqlobjtest::Rendered(stmt->m_strSql, stmt->m_pBindVars.get());
        }
        return text;
    }
};

// Two accounts merged into a third, in the comma style and in the style with its own SET form:
// the duplicate deletes compare the other columns of each unique index with the row deleted, the
// moved intersection rows copy the survivor's name, every id is bound.
TEST_F(DeleteTest, TheStatementsOfAMergePerStyle) {
    std::map<int, std::string> sections;
    for (int style : {1, 3}) {
        Script().SetSqlStyle(static_cast<uint16_t>(style));
        SqlObjPtr accounts(m_session->NewSqlObj(Def("Account")));
        COVSqlStmtArray batch;
        ASSERT_EQ(accounts->DoDeleteRecords({"A2", "A5"}, batch, "A1"), 0) << FirstMessageText(*accounts);
        sections[style] = Rendered(batch);
    }
    sqlobjtest::ExpectGolden("delete/merge_two_into_one",
                             "Accounts A2 and A5 merged into A1: their rows and extension rows deleted, duplicate\n"
                             "contacts and territory rows deleted, the others moved with the copied name refreshed.",
                             sections);
}

// A group's key holds the parent's id: the same child row under two parents is two entries; a
// child in forward-only mode records nothing; a fresh group object is not the kept one.
TEST_F(DeleteTest, GroupKeysHoldEveryAncestorsId) {
    SqlObjPtr accounts = Queried("Account", {{{"Id", "A1"}, {"Name", "Acme"}}, {{"Id", "A2"}, {"Name", "Birch"}}});
    ASSERT_EQ(accounts->Home(nullptr), 0);
    COVSqlObj* contacts = nullptr;
    ASSERT_EQ(accounts->GetMvgSqlObj("Contact", contacts, 0), 0) << FirstMessageText(*accounts);
    ASSERT_NE(contacts, nullptr);

    std::string key;
    accounts->BldMvgIdKey("Group", "C1", key);
    EXPECT_EQ(key, "Group C1");
    contacts->BldMvgIdKey("Group", "C1", key);
    EXPECT_EQ(key, "Group A1 C1");

    ASSERT_EQ(contacts->SetMvgActive(std::string("C1"), "Group", "first"), 0);
    ASSERT_EQ(accounts->NextRecord(nullptr), 0);
    ASSERT_EQ(contacts->SetMvgActive(std::string("C1"), "Group", "second"), 0);
    EXPECT_EQ(contacts->m_mapActiveMvgs.size(), 2u);
    EXPECT_EQ(contacts->m_mapActiveMvgs["Group A1 C1"], "first");
    EXPECT_EQ(contacts->m_mapActiveMvgs["Group A2 C1"], "second");

    contacts->m_bForwardOnly = 1;
    ASSERT_EQ(contacts->SetMvgActive(std::string("C2"), "Group", "third"), 0);
    EXPECT_EQ(contacts->m_mapActiveMvgs.size(), 2u);
    contacts->m_bForwardOnly = 0;

    // Forgetting reaches the children.
    accounts->ResetActiveMvgs();
    EXPECT_TRUE(contacts->m_mapActiveMvgs.empty());

    COVSqlObj* fresh = nullptr;
    ASSERT_EQ(accounts->GetMvgSqlObj("Contact", fresh, 1), 0);
    EXPECT_NE(fresh, contacts);
    COVSqlObj* kept = nullptr;
    ASSERT_EQ(accounts->GetMvgSqlObj("Contact", kept, 0), 0);
    EXPECT_EQ(kept, contacts);
    fresh->m_pParentSqlObj = nullptr;
    fresh->m_pMVLinkDef = nullptr;
    fresh->Release();

    COVSqlObj* none = nullptr;
    EXPECT_EQ(accounts->GetMvgSqlObj("No Such Group", none, 0), 27455);
}

// With automatic primaries off the primary stays when its child goes, until a primary is forced.
TEST_F(DeleteTest, WithoutAutoPrimaryThePrimaryMovesOnlyWhenForced) {
    COVSqlBCDef& def = Def("Account");
    COVMVLinkDef* link = nullptr;
    ASSERT_TRUE(def.GetMVLinkDef("Contact", link));
    const int16_t mode = link->m_autoPrimary;
    link->m_autoPrimary = 0;
    SqlObjPtr accounts = Queried("Account", {{{"Id", "A1"}, {"Name", "Acme"}, {"Primary Contact Id", "C9"}}});
    COVRecord account;
    ASSERT_EQ(accounts->Home(&account), 0);
    COVSqlObj* contacts = nullptr;
    ASSERT_EQ(accounts->GetMvgSqlObj("Contact", contacts, 0), 0);
    Answer(*contacts, {{{"Id", "C2"}}});
    ASSERT_EQ(contacts->ValidateMvgState(), 0) << FirstMessageText(*contacts);
    ASSERT_EQ(accounts->UpdateRecord(&account), 0);

    EXPECT_EQ(contacts->GetAutoPrimaryMode(), 0);
    ASSERT_EQ(contacts->MakeRecPrimary(nullptr, 0, "C9"), 0);
    std::string primary;
    accounts->GetRecordValue(&account, "Primary Contact Id", primary, 1);
    EXPECT_EQ(primary, "C9");
    ASSERT_EQ(contacts->MakeRecPrimary(nullptr, 1, nullptr), 0) << FirstMessageText(*contacts);
    accounts->GetRecordValue(&account, "Primary Contact Id", primary, 1);
    EXPECT_EQ(primary, "C2");
    int isPrimary = 0;
    ASSERT_EQ(contacts->IsRecordPrimary(nullptr, isPrimary), 0);
    EXPECT_EQ(isPrimary, 1);

    // With the mode back, a primary that is not among the children is replaced on its own.
    link->m_autoPrimary = mode;
    ASSERT_EQ(accounts->SetFieldValue("Primary Contact Id", "C9"), 0);
    ASSERT_EQ(contacts->MakeRecPrimary(nullptr, 0, nullptr), 0);
    accounts->GetRecordValue(&account, "Primary Contact Id", primary, 1);
    EXPECT_EQ(primary, "C2");
    accounts->UndoRecord();
}

// An object made before its definition knew a link gets the link's intersection fields when the
// link is set: the row's system columns, both intersection columns, "Child Id", "Parent Id" and
// the copy the intersection table keeps of the account's name. A link without intersection
// table adds nothing, and a link the definition has no fields for fails with the first one.
TEST_F(DeleteTest, SettingALinkAddsItsIntersectionFields) {
    SqlObjPtr accounts(m_session->NewSqlObj(Def("Account")));
    const CStringArray suffixes = {"Id",      "Mod Id",      "Created By", "Updated By", "Created",
                                   "Updated", "Conflict Id", "TERR_ID",    "ACCOUNT_ID", "Child Id",
                                   "Parent Id", "ACCOUNT_NAME"};
    COVSqlField* field = nullptr;
    ASSERT_FALSE(accounts->IsSqlField("Territory/Account.Id", field)) << "the object knew the link already";

    ASSERT_EQ(accounts->SetLinkSpec("Territory/Account", "T1", nullptr, 0), 0) << FirstMessageText(*accounts);
    for (const std::string& suffix : suffixes) {
        SCOPED_TRACE(suffix);
        ASSERT_TRUE(accounts->IsSqlField("Territory/Account." + suffix, field));
        EXPECT_EQ(field->GetTableName(), "D_ACCT_TERR");
        EXPECT_EQ(field->m_bUnavailable, 0);
    }
    ASSERT_TRUE(accounts->IsSqlField("Territory/Account.ACCOUNT_NAME", field));
    EXPECT_EQ(field->GetColName(), "ACCOUNT_NAME");
    ASSERT_TRUE(accounts->IsSqlField("Territory/Account.Child Id", field));
    EXPECT_EQ(field->GetColName(), "ACCOUNT_ID");
    // The association's id is read with the rows.
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << FirstMessageText(*accounts);
    ASSERT_TRUE(accounts->IsSqlField("Territory/Account.Id", field));
    EXPECT_GE(field->m_nColumn, 0) << accounts->GetSqlText();

    // Without an intersection table there is nothing to add.
    COVLinkDef* plain = nullptr;
    ASSERT_EQ(m_session->Model().GetLinkDef("Account/Contact", plain), 0);
    const int before = accounts->GetNumSqlFields();
    EXPECT_EQ(accounts->CheckLinkSystemFields(plain), 0);
    EXPECT_EQ(accounts->GetNumSqlFields(), before);

    // A link whose fields the definition never got: the first missing one fails.
    COVLinkDef ghost;
    ghost.m_name = "Ghost/Account";
    ghost.m_interTable = "D_ACCT_TERR";
    ghost.m_interParentCol = "TERR_ID";
    ghost.m_interChildCol = "ACCOUNT_ID";
    EXPECT_NE(accounts->CheckLinkSystemFields(&ghost), 0);
    EXPECT_NE(FirstMessageText(*accounts).find("Ghost/Account.Id"), std::string::npos) << FirstMessageText(*accounts);
    EXPECT_FALSE(accounts->IsSqlField("Ghost/Account.Mod Id", field));
}

}  // namespace
