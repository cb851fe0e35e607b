// Navigation, work-set windows, notification fan-out, finding and saved state of a business
// component whose rows the recording connector answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bc_state.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/session_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// A status the recording connector fails a fetch with.
constexpr uint16_t kFetchRefused = 27390;

class NavTest : public omtest::SessionTest {
protected:
    void TearDown() override {
        if (m_bc) m_bc->Release();
        m_conn->FailFetchAfter(-1, 0);
        omtest::SessionTest::TearDown();
    }
    static std::string IdOf(int i) { return "1-" + std::to_string(i); }
    // A Shop whose query answers n shops ("Shop 1" with id 1-1 ..., or the names given), with
    // an observer whose window (and so the cache) holds cacheSize rows; executed, not moved.
    COVBusComp* Shops(int n, uint16_t cacheSize, const Lines& names = {}) {
        m_bc = Make("Shop", 0);
        EXPECT_TRUE(m_bc);
        COVSqlObj* obj = nullptr;
        m_bc->GetSqlObj(obj);
        EXPECT_EQ(m_bc->Execute(0, 1, 0), 0) << storetest::FirstMessage(*m_bc);
        COVSqlField* id = nullptr;
        COVSqlField* name = nullptr;
        EXPECT_EQ(obj->GetSqlField("Id", id), 0);
        EXPECT_EQ(obj->GetSqlField("Name", name), 0);
        m_sql = obj->GetSqlText();
        m_idColumn = id->m_nColumn;
        m_nameColumn = name->m_nColumn;
        std::vector<int> shops;
        for (int i = 1; i <= n; ++i) shops.push_back(i);
        m_conn->AddRows(m_sql, Rows(shops, names));
        m_reg = m_bc->RegNotifyObj(&m_observer);
        EXPECT_EQ(m_bc->SetWorkSetSize(static_cast<uint16_t>(m_reg), cacheSize, 1), 0);
        EXPECT_EQ(m_bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*m_bc);
        m_conn->TakeCalls();
        m_observer.Take();
        return m_bc;
    }
    // The rows of these shops, in this order, named "Shop <number>" unless names are given.
    std::vector<RecConnScript::Row> Rows(const std::vector<int>& shops, const Lines& names = {}) const {
        std::vector<RecConnScript::Row> rows;
        for (size_t at = 0; at < shops.size(); ++at) {
            RecConnScript::Row row(static_cast<size_t>(std::max(m_idColumn, m_nameColumn) + 1));
            row[static_cast<size_t>(m_idColumn)] = IdOf(shops[at]);
            row[static_cast<size_t>(m_nameColumn)] = at < names.size() ? names[at] : "Shop " + std::to_string(shops[at]);
            rows.push_back(row);
        }
        return rows;
    }
    std::string SearchSpec() {
        std::string spec;
        m_bc->GetSearchSpec(spec);
        return spec;
    }
    // The value the last query compared the name with (the last of its binds, which follow the
    // statement as "[a, b, c]"), "-" when it compared the name otherwise or ran no query.
    std::string SearchedFor() {
        std::string value = "-";
        for (const std::string& call : m_conn->TakeCalls()) {
            const size_t last = call.rfind(", ");
            if (call.rfind("execute ", 0) != 0 || call.find("UCASE(T1.NAME) = UCASE(:") == std::string::npos ||
                last == std::string::npos)
                continue;
            value = call.substr(last + 2, call.size() - last - 3);
        }
        return value;
    }
    // The current record's name, "-" without one.
    std::string Current() {
        std::string name;
        return m_bc->FieldValue("Name", name) ? "-" : name;
    }
    int Active() {
        uint16_t row = 0;
        m_bc->GetActiveRow(row);
        return row == 0xFFFF ? -1 : row;
    }
    uint16_t Begin(int reg) {
        uint16_t row = 0;
        EXPECT_EQ(m_bc->WSGetBegRow(static_cast<uint16_t>(reg), row), 0);
        return row;
    }
    // The calls of the connector that position or fetch ("fetch", "execute"...).
    int Fetches() {
        int n = 0;
        for (const std::string& call : m_conn->TakeCalls())
            if (call.rfind("fetch", 0) == 0 || call.rfind("execute", 0) == 0) ++n;
        return n;
    }

    COVBusComp* m_bc = nullptr;
    COVRecordingObserver m_observer;
    int m_reg = 0;
    std::string m_sql;
    int m_idColumn = 0;
    int m_nameColumn = 0;
};

// Lines of the observer without the state reports.
Lines Told(COVRecordingObserver& observer) {
    Lines out;
    for (std::string& line : observer.Take())
        if (line.rfind("NotifyStateChanged", 0) != 0 && line.rfind("NotifyInsertWorkSet", 0) != 0 &&
            line.rfind("NotifyDeleteWorkSet", 0) != 0)
            out.push_back(line);
    return out;
}

TEST_F(NavTest, MovesTellTheObserversInThisOrder) {
    Shops(8, 3);
    struct Step { const char* what; uint16_t (*move)(COVBusComp&); const char* current; Lines told; };
    const Step steps[] = {
        {"Home", [](COVBusComp& bc) { return bc.Home(); }, "Shop 1", {"NotifyNewData"}},
        {"NextRecord inside the cache", [](COVBusComp& bc) { return bc.NextRecord(); }, "Shop 2",
         {"NotifyNewSelection 0", "NotifyNewActiveRow", "NotifyNewSelection 1"}},
        {"NextRecord", [](COVBusComp& bc) { return bc.NextRecord(); }, "Shop 3",
         {"NotifyNewSelection 0", "NotifyNewActiveRow", "NotifyNewSelection 1"}},
        {"NextRecord at the end of a full cache", [](COVBusComp& bc) { return bc.NextRecord(); }, "Shop 4",
         {"NotifyScrollData 1", "NotifyChangeSelection"}},
        {"End", [](COVBusComp& bc) { return bc.End(); }, "Shop 8", {"NotifyNewData"}},
        {"PriorRecord", [](COVBusComp& bc) { return bc.PriorRecord(); }, "Shop 7",
         {"NotifyNewSelection 0", "NotifyNewActiveRow", "NotifyNewSelection 1"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.move(*m_bc), 0) << storetest::FirstMessage(*m_bc);
        EXPECT_EQ(Current(), s.current);
        EXPECT_EQ(Told(m_observer), s.told);
    }
}

// A cache of one row takes the next or the previous record in place of the current one: every
// observer is told that its window shows another row.
TEST_F(NavTest, MovesThroughOneCachedRowTellEveryObserver) {
    Shops(3, 1);
    ASSERT_EQ(m_bc->Home(), 0) << storetest::FirstMessage(*m_bc);
    COVRecordingObserver second;
    const int reg2 = m_bc->RegNotifyObj(&second);
    m_observer.Take();
    struct Step { const char* what; bool forward; uint16_t status; const char* current; };
    const Step steps[] = {
        {"next", true, 0, "Shop 2"},
        {"next", true, 0, "Shop 3"},
        {"prior", false, 0, "Shop 2"},
        {"next", true, 0, "Shop 3"},
        {"next past the end", true, OVMSG_NO_NEXT_ROW, "Shop 3"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.forward ? m_bc->NextRecord() : m_bc->PriorRecord(), s.status) << storetest::FirstMessage(*m_bc);
        EXPECT_EQ(Current(), s.current);
        EXPECT_EQ(Told(m_observer), Lines{"NotifyNewData"});
        EXPECT_EQ(Told(second), Lines{"NotifyNewData"});
    }
    // Forward only, a cache of several rows gives way to the next row alone: told alike.
    ASSERT_EQ(m_bc->Execute(1, 0, 0), 0) << storetest::FirstMessage(*m_bc);
    ASSERT_EQ(m_bc->IsForwardOnly(), 1);
    ASSERT_EQ(m_bc->Home(), 0) << storetest::FirstMessage(*m_bc);
    ASSERT_EQ(m_bc->SetWorkSetSize(static_cast<uint16_t>(m_reg), 2, 1), 0) << storetest::FirstMessage(*m_bc);
    ASSERT_EQ(m_bc->GetNumCachedRows(), 2);
    ASSERT_EQ(m_bc->NextRecord(), 0);
    m_observer.Take();
    second.Take();
    EXPECT_EQ(m_bc->NextRecord(), 0) << storetest::FirstMessage(*m_bc);
    EXPECT_EQ(Current(), "Shop 3");
    EXPECT_EQ(m_bc->GetNumCachedRows(), 1);
    EXPECT_EQ(Begin(m_reg), 0);
    EXPECT_EQ(Begin(reg2), 0);
    EXPECT_EQ(Told(m_observer), Lines{"NotifyNewData"});
    EXPECT_EQ(Told(second), Lines{"NotifyNewData"});
    m_bc->UnRegNotifyObj(reg2);
}

TEST_F(NavTest, SetActiveRowMovesEachWindowToTheRow) {
    Shops(8, 6);
    ASSERT_EQ(m_bc->Home(), 0);
    // A second, narrower window of 2 rows starting at row 2.
    COVRecordingObserver narrow;
    uint16_t reg = 0;
    ASSERT_EQ(m_bc->RegNotifyObj(&narrow, reg), 0);
    ASSERT_EQ(m_bc->SetWorkSetSize(reg, 2, 1), 0);
    COVNotifyInfo* info = nullptr;
    m_bc->GetNotifyInfo(reg, info);
    ASSERT_TRUE(info);
    struct Case { const char* what; int begin; int row; int newBegin; Lines told; };
    const Case cases[] = {
        {"inside", 2, 3, 2, {"NotifyNewActiveRow"}},
        {"one below", 2, 4, 3, {"NotifyScrollData 1", }},
        {"far below", 0, 5, 4, {"NotifyNewData"}},
        {"one above", 3, 2, 2, {"NotifyScrollData 0"}},
        {"far above", 4, 0, 0, {"NotifyNewData"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        info->m_nBeginRow = info->m_nCurRow = static_cast<uint16_t>(c.begin);
        narrow.Take();
        EXPECT_EQ(m_bc->SetActiveRow(static_cast<uint16_t>(m_reg), static_cast<uint16_t>(c.row)), 0);
        EXPECT_EQ(Begin(reg), c.newBegin);
        Lines told;
        for (std::string& line : narrow.Take())
            if (line.rfind("NotifyNewSelection", 0) != 0) told.push_back(line);
        EXPECT_EQ(told, c.told);
    }
    m_bc->UnRegNotifyObj(reg);
}

TEST_F(NavTest, PositionByIdOfACachedRowPositionsNoNewRow) {
    Shops(8, 4);
    ASSERT_EQ(m_bc->Home(), 0);
    Fetches();
    m_observer.Take();
    ASSERT_EQ(m_bc->PositionById(IdOf(3), 0), 0);
    EXPECT_EQ(Current(), "Shop 3");
    EXPECT_EQ(Fetches(), 0);
    EXPECT_EQ(Told(m_observer), (Lines{"NotifyNewSelection 0", "NotifyNewActiveRow", "NotifyNewSelection 1"}));
    ASSERT_EQ(m_bc->PositionById(IdOf(7), 0), 0) << storetest::FirstMessage(*m_bc);
    EXPECT_EQ(Current(), "Shop 7");
    EXPECT_EQ(m_bc->GetNumCachedRows(), 4);
    EXPECT_EQ(Told(m_observer), Lines{"NotifyNewData"});
    EXPECT_EQ(m_bc->PositionById("9-9", 0), 27356);
    EXPECT_EQ(Current(), "-");
}

// A walk with a cache of one row: each record reads its own row's values; a failed read leaves
// its message on the component and the next read that succeeds clears it; the primary flag of a
// component that is no group's child is no field of it.
TEST_F(NavTest, AWalkThroughOneCachedRowReadsEachRecordAndClearsAFailedReadsMessage) {
    Shops(4, 1, {"Ash", "Birch", "Cedar", "Dogwood"});
    Lines seen;
    uint16_t status = m_bc->Home();
    for (; status == 0; status = m_bc->NextRecord()) {
        std::string id;
        std::string name;
        ASSERT_EQ(m_bc->FieldValue("Id", id), 0) << storetest::FirstMessage(*m_bc);
        ASSERT_EQ(m_bc->FieldValue("Name", name), 0);
        seen.push_back(id + " " + name);
        std::string none = "left over";
        EXPECT_EQ(m_bc->FieldValue("No Such Field", none), OVMSG_FIELD_NOT_IN_BC);
        EXPECT_EQ(none, "");
        EXPECT_EQ(m_bc->GetErrorCode(), OVMSG_FIELD_NOT_IN_BC);
        ASSERT_EQ(m_bc->FieldValue("Name", name), 0);
        EXPECT_EQ(m_bc->GetErrorCode(), 0);
        EXPECT_EQ(m_bc->GetNumCachedRows(), 1);
    }
    EXPECT_EQ(status, OVMSG_NO_NEXT_ROW);
    EXPECT_EQ(seen, (Lines{"1-1 Ash", "1-2 Birch", "1-3 Cedar", "1-4 Dogwood"}));
    std::string flag;
    EXPECT_EQ(m_bc->FieldValue(m_bc->GetLocalString(OVSTR_PRIMARY_FLAG_FIELD), flag), OVMSG_FIELD_NOT_IN_BC);
    EXPECT_EQ(m_bc->GetErrorCode(), OVMSG_FIELD_NOT_IN_BC);
}

// Without a window the one cached record takes each row in place: registered under the row's id
// alone, its values the row's; a failed fetch, and the move past the last row, leave it as it was
// on its row. With a window the same walk reads the same records.
TEST_F(NavTest, AWalkWithoutAWindowTakesEachRowIntoItsOneRecord) {
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "with a window" : "without a window");
        Shops(6, 1, {"Ash", "Birch", "Cedar", "Dogwood", "Elm", "Fir"});
        if (!window) m_bc->UnRegNotifyObj(static_cast<uint16_t>(m_reg));
        COVSqlObj* obj = nullptr;
        m_bc->GetSqlObj(obj);
        // The fetch after the fourth row fails.
        m_conn->FailFetchAfter(4, kFetchRefused);
        COVRecord* first = nullptr;
        COVRecord* last = nullptr;
        Lines seen;
        uint16_t status = m_bc->Home();
        for (int step = 1; status == 0; ++step, status = m_bc->NextRecord()) {
            const std::string id = IdOf(step);
            COVRecord* registered = nullptr;
            ASSERT_TRUE(obj->FindRegRecord(id, registered)) << id;
            if (!first) first = registered;
            // A window's cache takes a record of its own for each row.
            if (last) {
                EXPECT_EQ(registered == last, !window) << id;
            }
            last = registered;
            COVRecord* before = nullptr;
            if (step > 1) {
                EXPECT_FALSE(obj->FindRegRecord(IdOf(step - 1), before)) << id;
            }
            seen.push_back(Current());
        }
        EXPECT_EQ(status, kFetchRefused);
        EXPECT_EQ(seen, (Lines{"Ash", "Birch", "Cedar", "Dogwood"}));
        EXPECT_EQ(Current(), "Dogwood");
        COVRecord* registered = nullptr;
        ASSERT_TRUE(obj->FindRegRecord(IdOf(4), registered));
        if (!window) {
            EXPECT_EQ(registered, first);
        }
        // The rest once the fetches pass again, up to the end, which leaves the last record.
        m_conn->FailFetchAfter(-1, 0);
        ASSERT_EQ(m_bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*m_bc);
        seen.clear();
        for (status = m_bc->Home(); status == 0; status = m_bc->NextRecord()) seen.push_back(Current());
        EXPECT_EQ(status, OVMSG_NO_NEXT_ROW);
        EXPECT_EQ(seen, (Lines{"Ash", "Birch", "Cedar", "Dogwood", "Elm", "Fir"}));
        EXPECT_EQ(Current(), "Fir");
        EXPECT_TRUE(obj->FindRegRecord(IdOf(6), registered));
        m_bc->Release();
        m_bc = nullptr;
    }
}

// A move to the next record, from the one cached row by a fetch or within a cache of several
// rows, clears the message a failed read left; the move past the last record leaves its own.
TEST_F(NavTest, EachMoveClearsTheMessageTheFailedReadBeforeItLeft) {
    for (const uint16_t cacheSize : {uint16_t{1}, uint16_t{3}}) {
        SCOPED_TRACE("cache of " + std::to_string(cacheSize));
        Shops(5, cacheSize);
        Lines seen;
        uint16_t status = m_bc->Home();
        for (; status == 0; status = m_bc->NextRecord()) {
            EXPECT_EQ(m_bc->GetErrorCode(), 0);
            std::string id;
            ASSERT_EQ(m_bc->FieldValue("Id", id), 0) << storetest::FirstMessage(*m_bc);
            seen.push_back(id);
            std::string none;
            EXPECT_EQ(m_bc->FieldValue("No Such Field", none), OVMSG_FIELD_NOT_IN_BC);
            EXPECT_EQ(m_bc->GetErrorCode(), OVMSG_FIELD_NOT_IN_BC);
        }
        EXPECT_EQ(status, OVMSG_NO_NEXT_ROW);
        EXPECT_EQ(m_bc->GetErrorCode(), OVMSG_NO_NEXT_ROW);
        EXPECT_EQ(seen, (Lines{"1-1", "1-2", "1-3", "1-4", "1-5"}));
        m_bc->Release();
        m_bc = nullptr;
    }
}

TEST_F(NavTest, WindowsFollowTheCache) {
    // Each case: rows of the result, the window (and cache) size, whether a second window as
    // wide as the cache is registered, whether the component goes home first, the shop it is
    // positioned on and the window's new size (0: none); then the active row, the cached rows,
    // the cache size, the window's begin row, the current record and whether it is full.
    struct Case {
        const char* what;
        int rows;
        uint16_t window;
        bool secondWindow, home;
        int shop;
        uint16_t resize;
        int active, cached, cacheSize, begin;
        const char* current;
        int full;
    };
    const Case cases[] = {
        // The third-last of 12 rows: 7 rows before it, 2 after.
        {"SyncWorkSet with cache 10", 12, 10, false, false, 10, 0, 7, 10, 10, 0, "Shop 10", 1},
        // On the fourth of 5 rows with a cache of one: one row after it, three before.
        {"SetWorkSetSize 1 to 10 near the end", 5, 1, false, false, 4, 10, 3, 5, 10, 0, "Shop 4", 0},
        // Rows after the active one go first, then rows before it.
        {"shrinking the only window 10 to 4 at row 8", 12, 10, false, true, 9, 4, 3, 4, 4, 0, "Shop 9", 1},
        {"shrinking one of two windows of 10 to 4", 12, 10, true, true, 9, 4, 8, 10, 10, 0, "Shop 9", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_conn->Reset();
        Shops(c.rows, c.window);
        COVRecordingObserver wide;
        const int wideReg = c.secondWindow ? m_bc->RegNotifyObj(&wide) : -1;
        const uint16_t reg = static_cast<uint16_t>(m_reg);
        if (c.home) {
            ASSERT_EQ(m_bc->Home(), 0);
        }
        ASSERT_EQ(m_bc->PositionById(IdOf(c.shop), 0), 0) << storetest::FirstMessage(*m_bc);
        if (c.resize) {
            EXPECT_EQ(m_bc->SetWorkSetSize(reg, c.resize, 1), 0) << storetest::FirstMessage(*m_bc);
        }
        EXPECT_EQ(Active(), c.active);
        EXPECT_EQ(m_bc->GetNumCachedRows(), c.cached);
        EXPECT_EQ(m_bc->GetCacheSize(), c.cacheSize);
        EXPECT_EQ(Begin(m_reg), c.begin);
        EXPECT_EQ(Current(), c.current);
        EXPECT_EQ(m_bc->IsWSFull(reg), c.full);
        m_bc->UnRegNotifyObj(wideReg);
        m_bc->UnRegNotifyObj(m_reg);
        m_bc->Release();
        m_bc = nullptr;
    }
}

// A window grown at the end of the result fills the cache backwards: the rows move to later
// cache rows, and every other window moves with them, keeps its rows and cursor and is told.
TEST_F(NavTest, AWindowGrownBackwardsKeepsTheOtherWindowsOnTheirRows) {
    Shops(8, 3);
    ASSERT_EQ(m_bc->End(), 0) << storetest::FirstMessage(*m_bc);
    COVRecordingObserver other;
    const int reg2 = m_bc->RegNotifyObj(&other);
    const auto otherReg = static_cast<uint16_t>(reg2);
    uint16_t row = 0;
    ASSERT_EQ(m_bc->GetActiveRow(otherReg, row), 0);
    ASSERT_EQ(row, 2);
    m_observer.Take();
    other.Take();
    EXPECT_EQ(m_bc->SetWorkSetSize(static_cast<uint16_t>(m_reg), 6, 1), 0) << storetest::FirstMessage(*m_bc);
    EXPECT_EQ(m_bc->GetNumCachedRows(), 6);
    EXPECT_EQ(Active(), 5);
    EXPECT_EQ(Current(), "Shop 8");
    EXPECT_EQ(Begin(reg2), 3);
    EXPECT_EQ(m_bc->GetActiveRow(otherReg, row), 0);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(m_bc->WSGetCurrRow(otherReg, row), 0);
    EXPECT_EQ(row, 5);
    std::string name;
    EXPECT_EQ(m_bc->WSFieldValue("Name", name, otherReg), 0);
    EXPECT_EQ(name, "Shop 8");
    EXPECT_EQ(m_bc->WSHome(otherReg), 0);
    EXPECT_EQ(m_bc->WSFieldValue("Name", name, otherReg), 0);
    EXPECT_EQ(name, "Shop 6");
    EXPECT_EQ(Told(other), Lines{"NotifyNewData"});
    m_bc->UnRegNotifyObj(reg2);
}

TEST_F(NavTest, AFreedRegistrationIsUnknownUntilItsSlotIsTakenAgain) {
    Shops(4, 2);
    ASSERT_EQ(m_bc->Home(), 0);
    COVRecordingObserver second, third;
    const int reg2 = m_bc->RegNotifyObj(&second);
    const int reg3 = m_bc->RegNotifyObj(&third);
    ASSERT_EQ(reg2, 1);
    ASSERT_EQ(reg3, 2);
    m_bc->UnRegNotifyObj(reg2);
    m_bc->UnRegNotifyObj(reg2);  // again: nothing
    struct Case { const char* what; uint16_t (*op)(COVBusComp&, uint16_t reg); };
    const Case cases[] = {
        {"GetWorkSetSize", [](COVBusComp& bc, uint16_t reg) { uint16_t v = 0; return bc.GetWorkSetSize(reg, v); }},
        {"WSGetBegRow", [](COVBusComp& bc, uint16_t reg) { uint16_t v = 0; return bc.WSGetBegRow(reg, v); }},
        {"WSGetCurrRow", [](COVBusComp& bc, uint16_t reg) { uint16_t v = 0; return bc.WSGetCurrRow(reg, v); }},
        {"GetActiveRow", [](COVBusComp& bc, uint16_t reg) { uint16_t v = 0; return bc.GetActiveRow(reg, v); }},
        {"WSHome", [](COVBusComp& bc, uint16_t reg) { return bc.WSHome(reg); }},
        {"WSEnd", [](COVBusComp& bc, uint16_t reg) { return bc.WSEnd(reg); }},
        {"WSNextRecord", [](COVBusComp& bc, uint16_t reg) { return bc.WSNextRecord(reg); }},
        {"WSSetCurrRow", [](COVBusComp& bc, uint16_t reg) { return bc.WSSetCurrRow(reg, 0); }},
        {"WSFieldValue", [](COVBusComp& bc, uint16_t reg) { std::string v; return bc.WSFieldValue("Name", v, reg); }},
        {"SetWorkSetSize", [](COVBusComp& bc, uint16_t reg) { return bc.SetWorkSetSize(reg, 3, 1); }},
        {"NextSet", [](COVBusComp& bc, uint16_t reg) { return bc.NextSet(reg); }},
        {"PriorSet", [](COVBusComp& bc, uint16_t reg) { return bc.PriorSet(reg); }},
    };
    for (uint16_t reg : {static_cast<uint16_t>(reg2), static_cast<uint16_t>(7)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(reg));
            EXPECT_EQ(c.op(*m_bc, reg), 27201);
            EXPECT_EQ(m_bc->GetErrorCode(), 27201);
            EXPECT_EQ(Current(), "Shop 1");
        }
        COVNotifyInfo none;
        COVNotifyInfo* info = &none;
        m_bc->GetNotifyInfo(reg, info);
        EXPECT_EQ(info, nullptr);
        EXPECT_EQ(m_bc->IsWSFull(reg), 1);
    }
    // Moving by a freed slot does nothing; by an id beyond the array is refused.
    EXPECT_EQ(m_bc->SetActiveRow(static_cast<uint16_t>(reg2), 1), 0);
    EXPECT_EQ(m_bc->SetActiveRow(7, 1), 27201);
    EXPECT_EQ(Current(), "Shop 1");
    // The next registration takes the freed slot, and its id works again.
    EXPECT_EQ(m_bc->RegNotifyObj(&second), reg2);
    EXPECT_EQ(m_bc->SetActiveRow(static_cast<uint16_t>(reg2), 1), 0);
    EXPECT_EQ(Current(), "Shop 2");
    uint16_t size = 0;
    EXPECT_EQ(m_bc->GetWorkSetSize(static_cast<uint16_t>(reg2), size), 0);
    EXPECT_EQ(size, 2);
    m_bc->UnRegNotifyObj(reg2);
    m_bc->UnRegNotifyObj(reg3);
}

TEST_F(NavTest, NextSetAndPriorSetMoveAWindowByItsSize) {
    // After each step: the status, the current record, the window's begin row (its cursor
    // too) and the cache's first row.
    struct Step { const char* what; bool forward; uint16_t status; const char* current; int begin; const char* first; };
    struct Run { const char* what; int rows; int cacheSize; std::vector<Step> steps; };
    const Run runs[] = {
        {"a window of 4 over a cache of 10 kept by a wide window", 12, 10,
         {
             {"next inside the cache", true, 0, "Shop 5", 4, "Shop 1"},
             {"next scrolling the cache by 2", true, 0, "Shop 9", 6, "Shop 3"},
             {"next past the end: the last window", true, 0, "Shop 12", 6, "Shop 3"},
             {"next at the last window", true, 27356, "Shop 12", 6, "Shop 3"},
             {"prior inside the cache", false, 0, "Shop 8", 2, "Shop 3"},
             {"prior scrolling the cache by 2", false, 0, "Shop 4", 0, "Shop 1"},
             {"prior past the start: the first row", false, 0, "Shop 1", 0, "Shop 1"},
             {"prior at the first row", false, 27321, "Shop 1", 0, "Shop 1"},
         }},
        // The scroll that ends early drops the current record: the last one read is current.
        {"a window as wide as the cache", 10, 4,
         {
             {"next", true, 0, "Shop 5", 0, "Shop 5"},
             {"next past the end", true, 0, "Shop 10", 0, "Shop 7"},
             {"next at the end", true, 27356, "Shop 10", 0, "Shop 7"},
             {"prior", false, 0, "Shop 6", 0, "Shop 3"},
         }},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        m_conn->Reset();
        Shops(run.rows, static_cast<uint16_t>(run.cacheSize));
        COVRecordingObserver wide;
        const uint16_t wideReg = static_cast<uint16_t>(m_bc->RegNotifyObj(&wide));
        const uint16_t reg = static_cast<uint16_t>(m_reg);
        ASSERT_EQ(m_bc->SetWorkSetSize(reg, 4, 1), 0);
        ASSERT_EQ(m_bc->Home(), 0);
        m_observer.Take();
        for (const Step& s : run.steps) {
            SCOPED_TRACE(s.what);
            EXPECT_EQ(s.forward ? m_bc->NextSet(reg) : m_bc->PriorSet(reg), s.status) << storetest::FirstMessage(*m_bc);
            EXPECT_EQ(Current(), s.current);
            EXPECT_EQ(Begin(m_reg), s.begin);
            uint16_t row = 0;
            EXPECT_EQ(m_bc->WSGetCurrRow(reg, row), 0);
            EXPECT_EQ(row, s.begin);
            std::string first;
            m_bc->WSHome(wideReg);
            EXPECT_EQ(m_bc->WSFieldValue("Name", first, wideReg), 0);
            EXPECT_EQ(first, s.first);
            EXPECT_EQ(Told(m_observer), Lines{"NotifyNewData"});
        }
        m_bc->UnRegNotifyObj(wideReg);
        m_bc->UnRegNotifyObj(m_reg);
        m_bc->Release();
        m_bc = nullptr;
    }
}

TEST_F(NavTest, WindowCursorsStayInsideTheWindowAndTheCache) {
    Shops(8, 10);
    COVNotifyInfo* info = nullptr;
    m_bc->GetNotifyInfo(static_cast<uint16_t>(m_reg), info);
    uint16_t row = 0;
    EXPECT_EQ(m_bc->WSEnd(static_cast<uint16_t>(m_reg)), 27125);  // no current record yet
    ASSERT_EQ(m_bc->Home(), 0);
    EXPECT_EQ(m_bc->IsWSFull(static_cast<uint16_t>(m_reg)), 0);  // 8 rows in a window of 10
    info->m_nBeginRow = 4;
    ASSERT_EQ(m_bc->WSEnd(static_cast<uint16_t>(m_reg)), 0);
    ASSERT_EQ(m_bc->WSGetCurrRow(static_cast<uint16_t>(m_reg), row), 0);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(m_bc->WSNextRecord(static_cast<uint16_t>(m_reg)), 27145);
    ASSERT_EQ(m_bc->WSGetCurrRow(static_cast<uint16_t>(m_reg), row), 0);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(m_bc->WSSetCurrRow(static_cast<uint16_t>(m_reg), 3), 27145);
    ASSERT_EQ(m_bc->WSHome(static_cast<uint16_t>(m_reg)), 0);
    std::string value;
    ASSERT_EQ(m_bc->WSFieldValue("Name", value, static_cast<uint16_t>(m_reg)), 0);
    EXPECT_EQ(value, "Shop 5");
}

TEST_F(NavTest, ARowCanBecomeActiveOnlyInsideItsWindowAndTheCache) {
    Shops(8, 10);
    ASSERT_EQ(m_bc->Home(), 0);
    // A narrower window of 3 rows, which may start further down the cache of 8 rows.
    COVRecordingObserver narrow;
    uint16_t reg = 0;
    ASSERT_EQ(m_bc->RegNotifyObj(&narrow, reg), 0);
    ASSERT_EQ(m_bc->SetWorkSetSize(reg, 3, 1), 0);
    COVNotifyInfo* info = nullptr;
    m_bc->GetNotifyInfo(reg, info);
    ASSERT_TRUE(info);
    struct Case {
        const char* what;
        int registration;  // -1: the narrow window
        int begin;
        int row;
        int can;
    };
    const Case cases[] = {
        {"inside the window", -1, 0, 2, 1},
        {"past the window", -1, 0, 3, 0},
        {"inside a window further down", -1, 5, 1, 1},
        {"past the cache", -1, 6, 2, 0},
        {"the wide window's last cached row", m_reg, 0, 7, 1},
        {"inside the wide window, past the cache", m_reg, 0, 8, 0},
        {"a negative row", -1, 0, -1, 0},
        {"an unknown registration", 9, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        info->m_nBeginRow = info->m_nCurRow = static_cast<uint16_t>(c.begin);
        EXPECT_EQ(m_bc->CanSetActiveRow(c.registration < 0 ? reg : c.registration, c.row), c.can);
    }
    m_bc->UnRegNotifyObj(reg);
    EXPECT_EQ(m_bc->CanSetActiveRow(reg, 0), 0);  // a freed registration
}

TEST_F(NavTest, AFetchFailureEndsAFillAndIsReturnedWithTheRowsSoFar) {
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("Shop", def, 1, 0), 0);
    const int prefetch = def->m_prefetchSize;
    def->m_prefetchSize = 2;
    struct Case { const char* what; uint16_t cacheAtHome; uint16_t grownTo; };
    const Case cases[] = {
        {"Home", 10, 0},
        {"SetWorkSetSize", 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shops(8, c.cacheAtHome);
        m_conn->FailFetchAfter(4, kFetchRefused);  // the third block of two rows
        uint16_t status = m_bc->Home();
        if (c.grownTo) {
            ASSERT_EQ(status, 0) << storetest::FirstMessage(*m_bc);
            status = m_bc->SetWorkSetSize(static_cast<uint16_t>(m_reg), c.grownTo, 1);
        }
        EXPECT_EQ(status, kFetchRefused);
        EXPECT_EQ(m_bc->GetErrorCode(), kFetchRefused);
        EXPECT_EQ(m_bc->GetNumCachedRows(), 4);
        EXPECT_EQ(Current(), "Shop 1");
        m_conn->FailFetchAfter(-1, 0);
        m_bc->UnRegNotifyObj(m_reg);
        m_bc->Release();
        m_bc = nullptr;
    }
    def->m_prefetchSize = prefetch;
}

// Leaves its component when it hears that the window scrolled.
class LeavingObserver : public COVRecordingObserver {
public:
    COVBusComp* m_bc = nullptr;
    int m_reg = -1;
    void NotifyScrollData(int forward) override {
        COVRecordingObserver::NotifyScrollData(forward);
        m_bc->UnRegNotifyObj(m_reg);
    }
};

TEST_F(NavTest, NotificationsGoToTheObserversTheirRuleNames) {
    Shops(8, 3);
    COVRecordingObserver second;
    const int reg2 = m_bc->RegNotifyObj(&second);
    // With notification off the state reports and the cache's changes still reach the first.
    m_bc->DisableNotify();
    ASSERT_EQ(m_bc->Home(), 0);
    m_bc->NotifyNewData();
    Lines first = m_observer.Take();
    EXPECT_EQ(first.front(), "NotifyStateChanged bNotifyEnabled 0");
    EXPECT_NE(std::find(first.begin(), first.end(), "NotifyInsertWorkSet 0"), first.end());
    EXPECT_EQ(std::find(first.begin(), first.end(), "NotifyNewData"), first.end());
    EXPECT_TRUE(second.Take().empty());
    m_bc->EnableNotify();
    m_bc->DisableNotify();
    m_bc->DisableNotify();
    m_bc->EnableNotify();  // no counting
    EXPECT_EQ(m_bc->IsNotifyEnabled(), 1);
    // Long operations: one begin and one end for nested brackets, to registration 0 only.
    m_observer.Take();
    m_bc->NotifyBeginLongOp();
    m_bc->NotifyBeginLongOp();
    m_bc->NotifyEndLongOp();
    m_bc->NotifyEndLongOp();
    EXPECT_EQ(m_observer.Take(), (Lines{"NotifyBeginLongOp", "NotifyEndLongOp"}));
    // Once the first leaves, the first-only calls go to the second; no long operations then.
    m_bc->UnRegNotifyObj(m_reg);
    m_bc->NotifyBeginLongOp();
    EXPECT_EQ(m_bc->GetBusObj()->LongOpDepth(), 0);
    m_bc->SetExecuted(1);
    EXPECT_EQ(second.Take(), Lines{"NotifyStateChanged bExecuted 1"});
    EXPECT_TRUE(m_observer.Take().empty());
    m_bc->UnRegNotifyObj(reg2);
    m_reg = m_bc->RegNotifyObj(&m_observer);
    EXPECT_EQ(m_reg, 0);  // the freed slot again
}

TEST_F(NavTest, FieldsThatDependOnEachOtherAreToldOnceEach) {
    Shops(2, 1);
    COVField* name = nullptr;
    COVField* locked = nullptr;
    ASSERT_TRUE(m_bc->GetFieldDef("Name", name));
    ASSERT_TRUE(m_bc->GetFieldDef("Locked", locked));
    name->GetSqlField()->m_arrForwardDeps.push_back(locked->GetSqlField());
    locked->GetSqlField()->m_arrForwardDeps.push_back(name->GetSqlField());
    m_bc->NotifyNewData("Name");
    EXPECT_EQ(m_observer.Take(), (Lines{"NotifyNewDataWS Name", "NotifyNewData Name", "NotifyNewDataWS Locked",
                                        "NotifyNewData Locked"}));
    name->GetSqlField()->m_arrForwardDeps.pop_back();
    locked->GetSqlField()->m_arrForwardDeps.pop_back();
}

TEST_F(NavTest, AnObserverThatLeavesWhileToldIsNotCalledAgain) {
    Shops(8, 2);
    ASSERT_EQ(m_bc->Home(), 0);
    LeavingObserver leaving;
    leaving.m_bc = m_bc;
    leaving.m_reg = m_bc->RegNotifyObj(&leaving);
    COVRecordingObserver after;
    const int afterReg = m_bc->RegNotifyObj(&after);
    ASSERT_EQ(m_bc->NextRecord(), 0);
    ASSERT_EQ(m_bc->NextRecord(), 0);  // scrolls
    EXPECT_EQ(Told(leaving), (Lines{"NotifyNewSelection 0", "NotifyNewActiveRow", "NotifyNewSelection 1",
                                    "NotifyScrollData 1"}));
    Lines told = Told(after);
    EXPECT_EQ(told.back(), "NotifyChangeSelection");
    m_bc->UnRegNotifyObj(afterReg);
}

TEST_F(NavTest, SavedStatesAreReportedOnlyWhenTheyChange) {
    Shops(3, 3);
    ASSERT_EQ(m_bc->Home(), 0);
    m_observer.Take();
    m_bc->SaveBusCompStates();
    const Lines first = m_observer.Take();
    EXPECT_NE(std::find(first.begin(), first.end(), "NotifyStateChanged curRowNum 1"), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), "NotifyStateChanged viewMode 0"), first.end());
    m_bc->SaveBusCompStates();
    EXPECT_TRUE(m_observer.Take().empty());
    ASSERT_EQ(m_bc->NextRecord(), 0);
    m_observer.Take();
    m_bc->SaveBusCompStates();
    EXPECT_EQ(m_observer.Take(), Lines{"NotifyStateChanged curRowNum 2"});
}

// The saved states report the selection's count and ids as they change: single selection
// counts the current record, multi-select the ids, inverse mode the rows left over.
TEST_F(NavTest, SavedStatesReportTheSelection) {
    Shops(4, 5);  // all rows read: the count is known
    ASSERT_EQ(m_bc->Home(), 0);
    const auto reg = static_cast<uint16_t>(m_reg);
    auto selectionReports = [&] {
        m_observer.Take();
        m_bc->SaveBusCompStates();
        Lines out;
        for (const std::string& line : m_observer.Take())
            if (line.find("Selected") != std::string::npos || line.rfind("NotifyNewSelIds", 0) == 0) out.push_back(line);
        return out;
    };
    struct Step { const char* what; std::function<uint16_t()> act; Lines reports; };
    const Step steps[] = {
        {"single selection: the current record", [] { return uint16_t{0}; },
         {"NotifyStateChanged bNumSelectedKnown 1", "NotifyStateChanged numSelected 1"}},
        {"a toggle selects a second row", [&] { return m_bc->SelectRow(reg, 1, 1, 0, 0); },
         {"NotifyStateChanged numSelected 2", "NotifyNewSelIds 1-1 1-2"}},
        {"and a third", [&] { return m_bc->SelectRow(reg, 3, 1, 0, 0); },
         {"NotifyStateChanged numSelected 3", "NotifyNewSelIds 1-1 1-2 1-4"}},
        {"select all", [&] { return m_bc->SelectAll(); }, {"NotifyStateChanged numSelected 4", "NotifyNewSelIds "}},
        {"all but one", [&] { return m_bc->SelectRow(reg, 2, 1, 0, 0); },
         {"NotifyStateChanged numSelected 3", "NotifyNewSelIds 1-3"}},
        {"a plain click", [&] { return m_bc->SelectRow(reg, 0, 0, 0, 0); },
         {"NotifyStateChanged numSelected 1", "NotifyNewSelIds "}},
        {"no record: nothing selected", [&] {
             const uint16_t status = m_bc->SetSearchSpec("[Name] = 'Nobody'");
             return status ? status : m_bc->Execute(0, 0, 0);
         },
         {"NotifyStateChanged numSelected 0"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.act(), 0) << storetest::FirstMessage(*m_bc);
        EXPECT_EQ(selectionReports(), s.reports);
        EXPECT_TRUE(selectionReports().empty()) << "reported again without a change";
    }
}

TEST_F(NavTest, ASavedStateComesBackToItsRecord) {
    // Saved on Shop 5 with Shop 3 first in the cache; meanwhile the query answers other rows.
    // The observers, silent since the save, are told to read again unless all is as it was.
    struct Case { const char* what; std::vector<int> after; const char* current; bool told; };
    const Case cases[] = {
        {"back on the saved record", {1, 2, 3, 4, 5, 6, 7, 8}, "Shop 5", false},
        {"the record gone: the saved first row", {1, 2, 3, 4, 6, 7, 8}, "Shop 3", true},
        {"both gone: the first row", {1, 2, 4, 6, 7, 8}, "Shop 1", true},
        {"no rows at all now", {}, "-", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_conn->Reset();
        Shops(8, 3);
        ASSERT_EQ(m_bc->Home(), 0);
        for (int i = 0; i < 4; ++i) ASSERT_EQ(m_bc->NextRecord(), 0);
        ASSERT_EQ(Current(), "Shop 5");
        COVBCState state;
        ASSERT_EQ(state.SaveBCState(m_bc, "[Name] = 'Shop 2'"), 0) << storetest::FirstMessage(state);
        EXPECT_EQ(m_bc->IsNotifyEnabled(), 0);
        m_observer.Take();
        m_conn->Reset();
        m_conn->AddRows(m_sql, Rows(c.after));
        EXPECT_EQ(state.RestoreBCState(m_bc), 0) << storetest::FirstMessage(state);
        EXPECT_EQ(m_bc->IsNotifyEnabled(), 1);
        EXPECT_EQ(Current(), c.current);
        const Lines told = Told(m_observer);
        EXPECT_EQ(std::count(told.begin(), told.end(), "NotifyNewData") > 0, c.told);
        std::string spec;
        m_bc->GetSearchSpec(spec);
        EXPECT_EQ(spec, "");
        m_bc->UnRegNotifyObj(m_reg);
        m_bc->Release();
        m_bc = nullptr;
    }
}

TEST_F(NavTest, FindingAValueFindsOnlyThatValue) {
    // Values that mean more in a search: each is searched as it is, next to a row it would
    // find as a pattern or an expression.
    struct Case { const char* value; const char* nearMiss; };
    const Case cases[] = {
        {"A*", "AB"},
        {"Say \"hi\"", "Say hi"},
        {"[Name]", "Shop 1"},
        {"x]", "x"},
        {"back\\slash", "back\\\\slash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Found in the rows read: the value, a near miss, and the value again.
        m_conn->Reset();
        Shops(4, 10, {c.nearMiss, c.value, "other", c.value});
        ASSERT_EQ(m_bc->Home(), 0);
        ASSERT_EQ(m_bc->Find("Name", c.value), 0) << storetest::FirstMessage(*m_bc);
        std::string id;
        EXPECT_EQ(m_bc->GetIdValue(id), 0);
        EXPECT_EQ(id, IdOf(2));
        EXPECT_EQ(SearchSpec(), "");
        // The next one after the current row, then none.
        ASSERT_EQ(m_bc->LocateNext(), 0) << storetest::FirstMessage(*m_bc);
        EXPECT_EQ(m_bc->GetIdValue(id), 0);
        EXPECT_EQ(id, IdOf(4));
        EXPECT_NE(m_bc->LocateNext(), 0);
        EXPECT_EQ(Current(), "-");
        m_conn->TakeCalls();
        // Searched by a query: the whole search replaced by one that compares the value itself.
        ASSERT_EQ(m_bc->SetSearchSpec("[Locked] = 'N'"), 0);
        EXPECT_EQ(m_bc->Find("Name", c.value), 27356);
        EXPECT_EQ(SearchedFor(), c.value);
        EXPECT_EQ(SearchSpec().find("Locked"), std::string::npos);
        int found = 1;
        EXPECT_EQ(m_bc->FindBySynonym(c.value, found), 0) << storetest::FirstMessage(*m_bc);
        EXPECT_EQ(found, 0);
        EXPECT_EQ(SearchedFor(), c.value);
        EXPECT_EQ(SearchSpec(), "");
        m_bc->UnRegNotifyObj(m_reg);
        m_bc->Release();
        m_bc = nullptr;
    }
}

}  // namespace
