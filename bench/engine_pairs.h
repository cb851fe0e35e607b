// The engine's benchmark pairs on the run's database (engine_fixture.h), each side doing the same
// work as the other, with the same statement text prepared once, every column read as text and
// the connection opened with the same options:
//   Fetch:    query and full fetch of every row and field through the SQL object into its row
//             cache, against sqlite3_step / sqlite3_column_text of the same statement; checked
//             by a checksum of every value fetched (the engine's from its row cache after each
//             run; the baseline counts the rows and bytes of each run, and its checksum comes
//             from a pass of the same loop outside the timed runs);
//   Search:   a search specification parsed and the SQL object's statement written, against
//             sqlite3_prepare_v2 of that statement; checked by the statement's text;
//   Page:     what the business component does when it positions by id from outside the cached
//             rows with the search limited: the first 200 rows of the result compared, the row
//             then read directly by its id, then 19 rows from the 201st of the result on (not
//             the rows that follow the positioned one); against the same two statements;
//   Position: the row in the middle of the result positioned on by its id and the 20 rows from it
//             in the sort order read, as the business component positions when it goes to a
//             record (every row before it fetched and compared); against the same statement
//             stepped as far, each row's columns read; both checked by the 20 rows' values;
//   Update:   guarded updates of the rows from the middle row on, each its own transaction, each
//             with a value its row has never held; against the UPDATE the engine writes, with the
//             same values bound as the layer binds them; compared by CPU time, as the wait for
//             the disk to flush a commit is the same on both sides and varies far more than the
//             work itself; checked by every row's modification number (raised by one) and value.
// The memory figures count the allocator itself: the row cache's peak heap in a full fetch
// against the text size of the data, and the whole process's peak in the engine's full fetch
// against that in the baseline's.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/harness.h"

class COVRecord;
class COVSqlObj;
struct sqlite3_stmt;

namespace bench {

// Steps through the prepared statement iterations times, every column of every row read as text;
// empty when every pass read Rows() rows of bytesPerPass bytes, else what a pass read.
std::string StepEveryColumn(sqlite3_stmt* stmt, int iterations, long long bytesPerPass);

// The updates of the update pair: 10 000 on the full database, a tenth of the rows on a small one.
int Updates();

// A pair's change before each of its rounds: the city of the row of the id that id() gives set
// to a text no row held before, through a plain connection, committed.
std::function<std::string()> CityChange(std::function<std::string()> id);

// A SQL object of the bench component with every field in its select list but leaveOut (a
// field name; empty: none), its statement built.
Session::SqlObjPtr FullObj(std::string& error, const std::string& leaveOut = {});

// The engine's side of the full fetch.
class FetchEngine : public Side {
public:
    std::string Setup() override;
    std::string Run(int iterations, Stopwatch& watch) override;
    std::string Check(std::string& digest) override;

protected:
    // The object whose query is fetched.
    virtual Session::SqlObjPtr MakeObj(std::string& error);

private:
    Session::SqlObjPtr m_obj;
    int m_rows = 0;
};

// The updated rows' modification numbers and statuses as the database holds them.
class RowStates;

// The engine's side of the guarded updates.
class UpdateEngine : public Side {
public:
    UpdateEngine();
    ~UpdateEngine() override;
    std::string Setup() override;
    std::string Prepare() override;
    std::string Run(int iterations, Stopwatch& watch) override;
    std::string Check(std::string& digest) override;

protected:
    // One row's update: the record edited, the status set to value, written with commit.
    virtual uint16_t UpdateRow(COVSqlObj& obj, COVRecord& record, const std::string& value);

private:
    Session::SqlObjPtr m_obj;
    std::unique_ptr<COVRecord> m_record;
    std::unique_ptr<RowStates> m_check;
    std::vector<long long> m_before;
    std::string m_value;
};

// The pairs with their goals, in the order they run; a null side is the usual one.
Pair FetchPair(std::unique_ptr<Side> engine = nullptr);
Pair SearchPair();
Pair PagePair();
Pair PositionPair();
Pair UpdatePair(std::unique_ptr<Side> engine = nullptr);
std::vector<Pair> EnginePairs();

// The memory figures (named "Memory" for the filter): the row cache's peak with its goal, and
// the process's peak in the engine's full fetch against the baseline's.
std::vector<Outcome> MeasureMemory();

}  // namespace bench
