// Nodes through COVBCNode on the second fixture: client names, the write-only client password
// stored as a salted hash (and an old scrambled row rewritten at its first logon), the employee group following "Employee Id", the node
// relation table kept in step (or rolled back with the write), and the local node's refusal to
// rebuild it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "datamgr/sql/row_id.h"
#include "plugins/appbase/bc_node.h"
#include "plugins/appbase/tests/states_fixture.h"
#include "utils/pwcrypt/password.h"

namespace {

using abtest::StatesTest;
using omtest::Value;
using Lines = std::vector<std::string>;

constexpr const char* kTyped = "Quay-Lantern-42";
constexpr const char* kHashStart = "$argon2id$";

class NodeTest : public StatesTest {
protected:
    void TearDown() override {
        COVBCNode::SetMessageBoxHandler(nullptr);
        StatesTest::TearDown();
    }
    COVBusComp* Client(const std::string& id = "1-STM1") { return OpenOn("ST Node", "Client - Mobile", id); }
    Lines Employees(const std::string& node) const {
        return Sql("SELECT EMP_ID FROM OV_ST_NODE_EMP WHERE NODE_ID = '" + node + "' ORDER BY EMP_ID");
    }
    static std::string OneWay(const char* key, const char* text) {
        CPassword password(key);
        password.m_text = text;
        password.Encrypt(1);
        return password.m_text;
    }
    // The recovery an attacker holding a stored one-way form runs: its byte i depends on the
    // password's byte i and the key alone, so each place is found on its own among the printable
    // characters ('?' where none gives the stored byte).
    static std::string RecoverByteByByte(const char* key, const std::string& stored) {
        std::string found;
        for (size_t i = 0; i < stored.size(); ++i) {
            char hit = '?';
            for (int c = 0x20; c < 0x7F; ++c) {
                const std::string probe = found + static_cast<char>(c);
                if (OneWay(key, probe.c_str())[i] == stored[i]) {
                    hit = static_cast<char>(c);
                    break;
                }
            }
            found += hit;
        }
        return found;
    }
};

// Hierarchy maintenance allowed: the relation table can be written.
class OpenNodeTest : public NodeTest {
protected:
    int CredentialsFlag() const override { return 0; }
};

TEST_F(NodeTest, ClientNamesAreChecked) {
    struct Case {
        const char* name;
        uint16_t status;
    };
    const Case cases[] = {
        {"LISBON_02", 0},   {"Porto-3", 0},        {"TXNPROC7", 27116}, {"TXNPROC", 27116}, {"OUTBOX", 27116},
        {"INBOX", 27116},   {"OUTBOX1", 0},        {"outbox", 0},       {"my laptop", 27114}, {"lap.top", 27114},
        {"Lisboa\xC3\xA9", 27115},  // any byte of a multi-byte character
    };
    COVBusComp* client = Client();
    ASSERT_TRUE(client);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client->SetFieldValue("Client Name", c.name, 0, 0), c.status) << storetest::FirstMessage(*client);
    }
}

TEST_F(NodeTest, TheClientPasswordIsStoredAsASaltedHash) {
    std::vector<std::string>& traced = omtest::TracedSql();
    traced.clear();
    m_model->SetSqlTextCallback(omtest::TraceSql);
    COVBusComp* client = Client();
    ASSERT_TRUE(client);
    ASSERT_EQ(client->SetFieldValue("Client Password", kTyped, 0, 0), 0) << storetest::FirstMessage(*client);
    EXPECT_EQ(Value(client, "Client Password"), "");
    EXPECT_EQ(Value(client, "Client Encrypt Password"), "");
    ASSERT_EQ(client->WriteRecord(), 0) << storetest::FirstMessage(*client);
    const std::string first = Column("OV_ST_NODE", "ENCRYPT_PWD", "1-STM1");
    EXPECT_EQ(first.rfind(kHashStart, 0), 0u) << first;
    EXPECT_EQ(first.find(kTyped), std::string::npos);
    EXPECT_NE(first, OneWay("LISBON01", kTyped));
    EXPECT_EQ(Value(client, "Client Password"), "");
    for (const std::string& line : traced) EXPECT_EQ(line.find(kTyped), std::string::npos) << line;
    m_model->SetSqlTextCallback(nullptr);

    // The same password written again: another salt, another hash.
    ASSERT_EQ(client->SetFieldValue("Client Password", kTyped, 0, 0), 0);
    ASSERT_EQ(client->WriteRecord(), 0) << storetest::FirstMessage(*client);
    const std::string second = Column("OV_ST_NODE", "ENCRYPT_PWD", "1-STM1");
    EXPECT_EQ(second.rfind(kHashStart, 0), 0u) << second;
    EXPECT_NE(second, first);

    // The recovery that finds a one-way scrambled password from its stored row finds nothing that
    // logs on from the hash.
    const std::string recovered = RecoverByteByByte("LISBON01", second);
    struct Case { std::string typed; int accepted; };
    const Case cases[] = {{kTyped, 1}, {recovered, 0}, {OneWay("LISBON01", kTyped), 0}, {second, 0}, {"", 0}};
    auto* node = dynamic_cast<COVBCNode*>(client);
    ASSERT_TRUE(node);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        int accepted = -1;
        ASSERT_EQ(node->CheckClientPassword(c.typed, accepted), 0) << storetest::FirstMessage(*client);
        EXPECT_EQ(accepted, c.accepted);
    }
    EXPECT_EQ(Column("OV_ST_NODE", "ENCRYPT_PWD", "1-STM1"), second);  // a hash is never rewritten
}

// A row still holding the one-way scrambled form, as written before: the recovery works on it, so
// the first logon with the right password replaces it by a hash, after which the recovered text
// no longer logs on.
TEST_F(NodeTest, AnOldScrambledPasswordIsAcceptedOnceAndRewrittenAsAHash) {
    const std::string old = OneWay("LISBON01", kTyped);
    Sql("UPDATE OV_ST_NODE SET ENCRYPT_PWD = '" + old + "' WHERE ROW_ID = '1-STM1'");
    const std::string recovered = RecoverByteByByte("LISBON01", old);
    ASSERT_EQ(OneWay("LISBON01", recovered.c_str()), old);  // what the old check accepted
    COVBusComp* client = Client();
    ASSERT_TRUE(client);
    auto* node = dynamic_cast<COVBCNode*>(client);
    ASSERT_TRUE(node);

    struct Step { std::string typed; int accepted; bool hashAfter; };
    const Step steps[] = {
        {"Quay-Lantern-41", 0, false},   // wrong: refused, the row left as it was
        {"", 0, false},
        {kTyped, 1, true},               // right: accepted and rewritten
        {recovered, 0, true},            // the recovered text no longer logs on
        {old, 0, true},                  // nor the old stored form itself
        {kTyped, 1, true},               // the right password still does
    };
    std::string hash;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        int accepted = -1;
        ASSERT_EQ(node->CheckClientPassword(s.typed, accepted), 0) << storetest::FirstMessage(*client);
        EXPECT_EQ(accepted, s.accepted);
        const std::string stored = Column("OV_ST_NODE", "ENCRYPT_PWD", "1-STM1");
        if (!s.hashAfter) {
            EXPECT_EQ(stored, old);
            continue;
        }
        EXPECT_EQ(stored.rfind(kHashStart, 0), 0u) << stored;
        if (hash.empty()) hash = stored;
        EXPECT_EQ(stored, hash);  // rewritten once only
    }
    EXPECT_EQ(Column("OV_ST_NODE", "CLIENT_NAME", "1-STM1"), "LISBON01");
}

// With a change of the record pending, an old-form password that matches is accepted but not
// rewritten: the rewrite would write the pending change with it.
TEST_F(NodeTest, AnOldScrambledPasswordIsNotRewrittenOverAPendingChange) {
    const std::string old = OneWay("LISBON01", kTyped);
    Sql("UPDATE OV_ST_NODE SET ENCRYPT_PWD = '" + old + "' WHERE ROW_ID = '1-STM1'");
    COVBusComp* client = Client();
    ASSERT_TRUE(client);
    auto* node = dynamic_cast<COVBCNode*>(client);
    ASSERT_TRUE(node);
    ASSERT_EQ(client->SetFieldValue("Name", "Lisbon phone", 0, 0), 0);
    int accepted = -1;
    ASSERT_EQ(node->CheckClientPassword(kTyped, accepted), 0) << storetest::FirstMessage(*client);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(Column("OV_ST_NODE", "ENCRYPT_PWD", "1-STM1"), old);
    EXPECT_NE(Column("OV_ST_NODE", "NAME", "1-STM1"), "Lisbon phone");
    ASSERT_EQ(client->UndoRecord(0), 0);
    ASSERT_EQ(node->CheckClientPassword(kTyped, accepted), 0) << storetest::FirstMessage(*client);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(Column("OV_ST_NODE", "ENCRYPT_PWD", "1-STM1").rfind(kHashStart, 0), 0u);
}

// The password belongs to the record it was typed for: an undo drops it, so a later write of the
// record stores no password.
TEST_F(NodeTest, AnUndoneRecordDropsThePassword) {
    COVBusComp* client = Client();
    ASSERT_TRUE(client);
    ASSERT_EQ(client->SetFieldValue("Client Password", kTyped, 0, 0), 0);
    ASSERT_EQ(client->UndoRecord(0), 0);
    ASSERT_EQ(client->SetFieldValue("Name", "Lisbon phone", 0, 0), 0);
    ASSERT_EQ(client->WriteRecord(), 0) << storetest::FirstMessage(*client);
    EXPECT_EQ(Column("OV_ST_NODE", "NAME", "1-STM1"), "Lisbon phone");
    EXPECT_EQ(Column("OV_ST_NODE", "IFNULL(ENCRYPT_PWD, '')", "1-STM1"), "");
}

TEST_F(NodeTest, TheEmployeeGroupFollowsTheEmployeeAndItsUndo) {
    COVBusComp* client = Client();
    ASSERT_TRUE(client);
    ASSERT_EQ(Employees("1-STM1"), Lines{"1-STE1"});
    ASSERT_EQ(client->SetFieldValue("Employee Id", "1-STE2", 0, 0), 0) << storetest::FirstMessage(*client);
    EXPECT_EQ(Employees("1-STM1"), Lines{"1-STE2"});
    EXPECT_EQ(Value(client, "Parent Node Id"), "1-STH1");
    ASSERT_EQ(client->UndoRecord(0), 0) << storetest::FirstMessage(*client);
    EXPECT_EQ(Employees("1-STM1"), Lines{"1-STE1"});
    EXPECT_EQ(Value(client, "Employee Id"), "1-STE1");
}

TEST_F(NodeTest, RedoIsRefused) {
    COVBusComp* client = Client();
    ASSERT_TRUE(client);
    ASSERT_EQ(client->SetFieldValue("Name", "Lisbon phone", 0, 0), 0);
    ASSERT_EQ(client->UndoRecord(1), 0);
    EXPECT_EQ(client->RedoRecord(), 25758);
}

// The hierarchy flag makes the relation table refuse the new client's chain after its record was
// written: both are rolled back and the record stays a pending new one.
TEST_F(NodeTest, ARelationTableFailureRollsTheWriteBack) {
    const int nodes = Count("OV_ST_NODE", "1 = 1");
    COVBusComp* client = Client();
    ASSERT_TRUE(client);
    ASSERT_EQ(client->NewRecord(0), 0) << storetest::FirstMessage(*client);
    EXPECT_EQ(Value(client, "Parent Node Id"), "1-STH1");
    ASSERT_EQ(client->SetFieldValue("Name", "Faro laptop", 0, 0), 0);
    ASSERT_EQ(client->SetFieldValue("Client Name", "FARO01", 0, 0), 0);
    EXPECT_EQ(client->WriteRecord(), 27335);
    EXPECT_EQ(Count("OV_ST_NODE", "1 = 1"), nodes);
    EXPECT_EQ(client->IsNewRecordPending(), 1);
    EXPECT_EQ(client->IsCommitPending(), 1);
    EXPECT_EQ(Value(client, "Name"), "Faro laptop");
    EXPECT_EQ(Value(client, "Client Name"), "FARO01");
}

// A parent change refused by the hierarchy flag after the record's UPDATE ran, then undone: the
// client shows its stored row, also read again after moving away and back, so the same parent
// set again is a change whose write is tried (and refused) again rather than dropped.
TEST_F(NodeTest, AfterARefusedWriteAndUndoTheStoredRowIsShown) {
    Sql("INSERT INTO OV_ST_NODE (ROW_ID, NAME, PAR_NODE_ID, CLIENT_NAME) VALUES ('1-STM2', 'Porto hub', '1-STH1', 'PORTO01')");
    COVBusComp* client = Client();
    ASSERT_TRUE(client);
    ASSERT_EQ(client->SetFieldValue("Parent Node Id", "1-STM2", 0, 0), 0) << storetest::FirstMessage(*client);
    ASSERT_EQ(client->SetFieldValue("Name", "Lisbon phone", 0, 0), 0);
    EXPECT_EQ(client->WriteRecord(), 27335);
    EXPECT_EQ(Column("OV_ST_NODE", "PAR_NODE_ID", "1-STM1"), "1-STH1");
    ASSERT_EQ(client->UndoRecord(0), 0) << storetest::FirstMessage(*client);
    EXPECT_EQ(Value(client, "Parent Node Id"), "1-STH1");
    EXPECT_EQ(Value(client, "Name"), "Lisbon laptop");
    ASSERT_EQ(client->PriorRecord(), 0) << storetest::FirstMessage(*client);
    ASSERT_EQ(client->NextRecord(), 0) << storetest::FirstMessage(*client);
    ASSERT_EQ(Id(client), "1-STM1");
    EXPECT_EQ(Value(client, "Parent Node Id"), "1-STH1");
    EXPECT_EQ(Value(client, "Name"), "Lisbon laptop");
    ASSERT_EQ(client->SetFieldValue("Parent Node Id", "1-STM2", 0, 0), 0);
    EXPECT_EQ(client->WriteRecord(), 27335);
    EXPECT_EQ(Column("OV_ST_NODE", "PAR_NODE_ID", "1-STM1"), "1-STH1");
}

TEST_F(OpenNodeTest, ANewClientsWriteAddsItsRelations) {
    COVBusComp* client = Client();
    ASSERT_TRUE(client);
    ASSERT_EQ(client->NewRecord(0), 0) << storetest::FirstMessage(*client);
    ASSERT_EQ(client->SetFieldValue("Name", "Faro laptop", 0, 0), 0);
    ASSERT_EQ(client->WriteRecord(), 0) << storetest::FirstMessage(*client);
    const std::string id = Id(client);
    EXPECT_EQ(Sql("SELECT PAR_NODE_ID, RELATION_TYPE FROM OV_ST_NODE_REL WHERE NODE_ID = '" + id + "' ORDER BY 2"),
              (Lines{"1-STH1|Direct", id + "|Self"}));
    ASSERT_EQ(client->DeleteRecord(0), 0) << storetest::FirstMessage(*client);
    EXPECT_EQ(Count("OV_ST_NODE_REL", "NODE_ID = '" + id + "'"), 0);
}

// The session's first write moves a client under another node: the relation rows it needs take
// their ids inside the write's transaction, at once.
TEST_F(OpenNodeTest, AParentChangeTakesItsIdsInsideItsOwnTransaction) {
    using Clock = std::chrono::steady_clock;
    Sql("INSERT INTO OV_ST_NODE (ROW_ID, NAME, PAR_NODE_ID, CLIENT_NAME) VALUES ('1-STM2', 'Porto hub', '1-STH1', 'PORTO01')");
    Sql("INSERT INTO OV_ST_NODE_REL (ROW_ID, NODE_ID, PAR_NODE_ID, RELATION_TYPE) VALUES "
        "('1-STR4', '1-STM2', '1-STM2', 'Self'), ('1-STR5', '1-STM2', '1-STH1', 'Direct')");
    COVBusComp* client = Client();
    ASSERT_TRUE(client);
    ASSERT_EQ(m_model->GetSqlId()->GetNumCachedSuffixes(), 0) << "the session must hold no ids yet";
    ASSERT_EQ(client->SetFieldValue("Parent Node Id", "1-STM2", 0, 0), 0) << storetest::FirstMessage(*client);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(client->WriteRecord(), 0) << storetest::FirstMessage(*client);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(Column("OV_ST_NODE", "PAR_NODE_ID", "1-STM1"), "1-STM2");
    EXPECT_EQ(Sql("SELECT PAR_NODE_ID, RELATION_TYPE FROM OV_ST_NODE_REL WHERE NODE_ID = '1-STM1' ORDER BY 1"),
              (Lines{"1-STH1|Indirect", "1-STM1|Self", "1-STM2|Direct"}));
}

TEST_F(OpenNodeTest, OnlyACentralNodeRebuildsTheRelationTable) {
    Lines shown;
    COVBCNode::SetMessageBoxHandler([&](const std::string& text) { shown.push_back(text); });
    for (int local : {1, 0}) {
        SCOPED_TRACE(local ? "local" : "central");
        Sql("DELETE FROM OV_ST_NODE_REL");
        Sql(local ? "INSERT INTO OV_ST_LOCAL (ROW_ID, NODE_ID) VALUES ('1-STL1', '1-STM1')" : "DELETE FROM OV_ST_LOCAL");
        auto* client = dynamic_cast<COVBCNode*>(Client());
        ASSERT_TRUE(client);
        EXPECT_EQ(client->IsLocalNode(), local);
        EXPECT_EQ(client->GenNodeRelTable(), 0) << storetest::FirstMessage(*client);
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_EQ(Count("OV_ST_NODE_REL", "1 = 1"), local ? 0 : 3);
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "The node relation table cannot be rebuilt on a local node.");
}

}  // namespace
