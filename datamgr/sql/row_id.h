// COVSqlId, the row-id generator of a session: ids are the corporate prefix, "-" and a suffix
// counted in base 36 (0-9, then A-Z). The counters live in the one row of the ID business
// component; a block of 100 suffixes is reserved by raising the stored counter with an UPDATE
// guarded by the row's MODIFICATION_NUM, so that clients sharing a database never hand out the
// same suffix. A client that loses the race re-reads the row and reserves the next block, a
// bounded number of times.
//
// Once the session's open transaction holds a change, a reservation runs on that transaction's
// connection, inside it: the transaction then holds the database's write lock, which a
// reservation on any other connection would wait for. Such a block serves the rest of the
// transaction; its commit keeps what is left of it, its rollback drops it. Otherwise a
// reservation is committed at once on the generator's own connection (so ids handed out stay
// reserved whatever becomes of a transaction), and it is refused at once while a change of the
// session is open on some connection, for it would wait for that change (or commit it early).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "datamgr/repository/ov_object.h"
#include "datamgr/sql/record.h"

class COVDbConn;
class COVModelPhysDef;
class COVSqlBCDef;
class COVSqlObj;

// Row id (or file name) not allocated; no ID business component fields.
inline constexpr uint16_t OVMSG_SQLID_NOT_ALLOCATED = 27380;
inline constexpr uint16_t OVMSG_SQLID_FAILED = 27381;
// A reservation refused because a change of its own session is open (%1 the caller).
inline constexpr uint16_t OVMSG_SQLID_SELF_WAIT = 27541;
// Local texts: the name of the ID business component, and what is put in front of a suffix that
// overflows.
inline constexpr uint16_t OVSTR_SQLID_BUSCOMP = 25369;
inline constexpr uint16_t OVSTR_SQLID_OVERFLOW = 25694;

class COVSqlId : public COVObject {
public:
    // Suffixes reserved at once.
    static constexpr int kBlockSize = 100;
    // Reservations lost to other clients before the generator gives up.
    static constexpr int kMaxRaceRetries = 50;

    COVSqlId();
    // Releases the SQL object.
    ~COVSqlId() override;
    COVSqlId(const COVSqlId&) = delete;
    COVSqlId& operator=(const COVSqlId&) = delete;

    // Takes an SQL object on the ID business component (whose writes are not logged); 27381 when
    // it lacks "Next Prefix", "Next Suffix" or "Corporate Prefix".
    uint16_t Create(COVSqlBCDef* idDef, COVModelPhysDef* model);
    // The same with an SQL object made by the caller; the generator takes it over.
    uint16_t Create(COVSqlObj* obj);
    // The next row id: from the reserved block, else after reserving a new block (in the
    // session's open transaction when there is one). 27381 on failure, with 27380 first on the
    // error stack; 27541 naming caller when the reservation would wait for the session itself.
    uint16_t GetNextRowId(std::string& out, std::string_view caller = "COVSqlId::GetNextRowId");
    // count row ids for rows written on conn inside the transaction conn holds: from the reserved
    // block while it lasts, the rest reserved by one guarded UPDATE of the counter row on conn
    // itself, committed or rolled back with that transaction. On the session's transaction the
    // reservation is a block that serves the rest of it; on any other connection exactly the
    // missing ids, never kept for later ones. So a write that holds the database's write lock is
    // never waited on by its own ids, and commits nothing before its end. 27381 as GetNextRowId.
    uint16_t GetRowIdsInTransaction(COVDbConn* conn, int count, CStringArray& out);
    // A unique file name: the prefix, "-" and the next file suffix (no block), reserved as row
    // ids are (in the session's open transaction, else at once; 27541 naming caller).
    uint16_t GetNextFileName(std::string& out, std::string_view caller = "COVSqlId::GetNextFileName");
    // The session's transaction on conn ended: a commit keeps what is left of the block it
    // reserved (when no other block is held), a rollback drops it.
    void EndOfTransaction(const COVDbConn* conn, int committed);
    // The ids left in the block of the session's open transaction.
    int GetNumTransactionSuffixes() const { return m_nTxnSuffixes; }

    // The block starts at m_strNextSuffix; out is the suffix count places further.
    void CacheSuffixes(int count, std::string& out);
    // Hands out the next suffix of the block; non-zero when one was handed out.
    int GetCachedSuffix(std::string& out);
    // Raises a suffix by one in base 36; an overflow puts the overflow text in front.
    static void IncId(std::string& id, const std::string& overflow);
    void IncId(std::string& id) const { IncId(id, GetLocalString(OVSTR_SQLID_OVERFLOW)); }

    // --- A connection of the generator's own ------------------------------------------------------
    // Releases the SQL object and takes a new one on a further connection to the ID business
    // component's data source, so that reservations are committed at once, outside a transaction
    // the session holds on the connection it shared. 27381 with the definition's messages when
    // the connection cannot be made; the generator then has no SQL object. Only after the first
    // form of Create.
    uint16_t GetNewDbConn();

    COVSqlObj* GetSqlObj() const { return m_pSqlObj; }
    int GetNumCachedSuffixes() const { return m_nCachedSuffixes; }
    const std::string& GetCorporatePrefix() const { return m_strCorporatePrefix; }

private:
    // One guarded read-raise-write of the ID row through obj into record: reads fromField (and
    // the prefix), stores its value raised by steps in that field, and gives the value read.
    // Committed at once, or, inTransaction, left to the transaction of obj's connection. 27535
    // when another client wrote the row first.
    uint16_t Reserve(COVSqlObj& obj, COVRecord& record, const std::string& fromField, int steps, std::string& read,
                     int inTransaction = 0);
    // 27381 after first, with the messages of from (the generator's object when null).
    uint16_t Failed(uint16_t first, COVSqlObj* from = nullptr);
    // The session the generator serves (its own model, else its SQL object's).
    COVModelPhysDef* Model() const;
    // Reserves steps values of field on conn, inside its transaction, through an object of the ID
    // component of conn's own (so that its reads and its UPDATE are the transaction's), retrying
    // lost races; the value read first. 27381 with 27380 first on failure.
    uint16_t ReserveOn(COVDbConn* conn, const std::string& field, int steps, std::string& read);
    // count ids from the block of the session's transaction on conn, reserving a new block there
    // when it runs out.
    uint16_t TakeFromTransaction(COVDbConn* conn, int count, CStringArray& out);
    // The session's open transaction when a reservation must run inside it: once it holds a
    // change (and so the database's write lock), or when it runs on the generator's connection.
    COVDbConn* TransactionForIds() const;
    // 27541 naming caller when a change of the session is open on some connection: a reservation
    // committed at once would wait for it, or commit it with the counter.
    uint16_t RefuseSelfWait(std::string_view caller);

    std::string m_strCorporatePrefix;
    std::string m_strNextSuffix;
    int m_nCachedSuffixes = 0;
    COVSqlObj* m_pSqlObj = nullptr;
    COVRecord m_idRecord;
    // Where a new connection comes from (kept by the first form of Create).
    COVSqlBCDef* m_pIdDef = nullptr;
    COVModelPhysDef* m_pModel = nullptr;
    // The block reserved inside the session's transaction on m_pTxnConn: the next suffix and how
    // many are left.
    const COVDbConn* m_pTxnConn = nullptr;
    std::string m_strTxnSuffix;
    int m_nTxnSuffixes = 0;
};
