// COVDataList, the row cache of one cursor: the fetched rows in display order, each one text per
// column of the select list, a current-row position and an index from row id to row number that
// stays right while rows are inserted and deleted at the current position. A row is one block:
// its column count, the end offset of each column (in as few bytes as the row's text needs) and
// the column texts back to back. Fetched
// rows are cut from large chunks that go in one piece when the list is emptied, so a fetched row
// costs no allocation of its own; a row made by an edit has its own.
#pragma once
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datamgr/repository/ov_object.h"
#include "platform/core/short_copy.h"

// No current row, or an index outside the rows.
inline constexpr uint16_t OVMSG_DATALIST_NO_ROW = 27390;

// A row made in the row cache's format by a COVRowMaker, until a list takes it.
struct COVMadeRow {
    char* block = nullptr;
    size_t bytes = 0;                                // the block's, rounded as the chunks cut them
    const std::shared_ptr<char[]>* chunk = nullptr;  // the maker's chunk that holds the block
    const std::string_view* views = nullptr;         // its texts, where the maker's caller kept them
    explicit operator bool() const { return block != nullptr; }
};

// A row being written in the row cache's format straight into a maker's chunk, one column's text
// after another, so that each text is copied once (COVRowMaker::Begin, Put, COVRowMaker::End).
class COVRowWriter {
public:
    explicit operator bool() const { return m_block != nullptr; }
    // The text of the next column, column (from 0); the texts together take at most the bytes
    // Begin was given. Its view into the row goes to the caller's views.
    [[gnu::always_inline]] void Put(int column, std::string_view text) {
        const auto i = static_cast<size_t>(column);
        char* at = m_text + m_end;
        OVCopyShort(at, text.data(), text.size());
        m_views[i] = {at, text.size()};
        m_end += text.size();
        // One byte an end, as most rows need: End widens them when the texts take more.
        m_ends[i] = static_cast<unsigned char>(m_end);
    }

private:
    friend class COVRowMaker;
    char* m_block = nullptr;
    unsigned char* m_ends = nullptr;
    char* m_text = nullptr;
    std::string_view* m_views = nullptr;
    size_t m_end = 0;
    uint32_t m_columns = 0;
};

// Rows made in the row cache's format outside a list: a connector's fetch makes each row here
// from the values as the database hands them, in chunks that a list taking a row shares, so that
// the list keeps the row without another copy (COVDataList::AddMadeRow). A row lasts while its
// maker holds it (until Release) or a list holds it.
class COVRowMaker {
public:
    COVRowMaker();
    ~COVRowMaker();
    COVRowMaker(const COVRowMaker&) = delete;
    COVRowMaker& operator=(const COVRowMaker&) = delete;

    // Room for a row of columns texts of at most most bytes in all (one allocation at most, a
    // chunk's room shared by many rows), each text's view into the row put into views (a view a
    // column). A row given up before End takes nothing.
    inline COVRowWriter Begin(int columns, size_t most, std::string_view* views);
    // The row of the columns written (Put once for each, in order).
    inline COVMadeRow End(COVRowWriter row);
    // Lets go of the rows made so far; the chunk being filled is kept for the rows that follow.
    void Release();
    // The column texts of a row (its block) as views into it, at most max of them; the row's
    // column count.
    static int Views(const char* block, std::string_view* out, int max);
    // One column's text of a row (empty past its columns).
    static std::string_view View(const char* block, int column);

private:
    // Room of room bytes for a row that the chunk being cut cannot take or should not: a new
    // chunk's, or one of its own.
    char* Room(size_t room);

    // Stable addresses: a made row points at its chunk's entry until Release.
    std::deque<std::shared_ptr<char[]>> m_chunks;
    std::shared_ptr<char[]> m_current;  // the chunk rows are cut from
    size_t m_nFree = 0;                 // bytes left in it
    bool m_bCutLast = false;            // m_current is the last of m_chunks
    bool m_bOwnChunk = false;           // the row begun has a chunk of its own (the last one)
};

class COVDataList : public COVObject {
public:
    COVDataList();
    ~COVDataList() override;
    COVDataList(const COVDataList&) = delete;
    COVDataList& operator=(const COVDataList&) = delete;

    int GetNumRows() const { return static_cast<int>(m_arrRows.size()); }
    int GetCurrentRowIndex() const { return m_nCurrentRow; }
    // 27390 unless 0 <= index < rows; the position is then left.
    uint16_t SetCurrentRowIndex(int index);
    // Non-zero when the move happened.
    int GotoFirstRow();
    int GotoLastRow();
    int GotoNextRow();
    int GotoPriorRow();

    // A new row (with that many empty columns when columns > 0) at the current index (at 0
    // without a current row), made current.
    void InsertRow(int columns);
    // A new row after the current row (at 0 without one), made current.
    void AppendRow(int columns);
    // Deletes the current row; the following row becomes current at the same index, or the new
    // last row; with no row left the index is -1. 27390 without a current row.
    uint16_t DeleteRow();
    // The current row's column; a column beyond the row reads as empty. 27390 without a current
    // row.
    uint16_t GetDataValue(int column, std::string& value);
    // Grows the row with empty columns up to the column. 27390 without a current row or for a
    // negative column.
    uint16_t SetDataValue(int column, const std::string& value);
    // SetDataValue of each of count columns with its value, the row rebuilt once; nothing is set
    // when a column is negative.
    uint16_t SetDataValues(const int* columns, const std::string_view* values, int count);
    // The current row's column as a view into the row, valid until the list changes; empty
    // beyond the row or without a current row.
    std::string_view DataView(int column) const;
    // True with a current row (GetDataValue then succeeds).
    bool HasCurrentRow() const { return m_pCurrentRow != nullptr; }
    // Every column of the current row as views (valid until the list changes) into out, at most
    // max of them; the row's column count, 0 without a current row.
    int DataViews(std::string_view* out, int max) const;

    // A new row made of these column texts, after the current row (append) or at the current
    // index, made current: the fetch path, one allocation per row.
    void AddRowValues(const std::string_view* values, int columns, int append);
    // The same for a row a maker made, kept as it is: the list shares the row's chunk.
    void AddMadeRow(const COVMadeRow& row, int append);

    // Indexes the id at the current row; 0 when it was indexed already (its number is kept) or
    // there is no current row. A row inserted before the end moves the later rows' numbers up.
    int AddIdValue(std::string_view id);
    // The same for a fetched row appended at the end whose id is its column's text and cannot be
    // another row's (the rows come from a statement of one table), while nothing is indexed yet:
    // the id goes into the index as it is first used (a look-up, another id, a row moved or
    // changed), so that a fetch that nobody looks into by id builds none. 0 when the row cannot
    // wait (call AddIdValue); every look-up answers as if it had been indexed at once.
    int AddIdLater(int column);
    // Whether the current row's id waits to be indexed and is id: GetIdIndex would find the id
    // at the current row, without the index being built for it.
    bool CurrentIdWaits(std::string_view id) const;
    // Whether AddIdLater would take the next appended row.
    bool TakesIdsLater() const { return m_nIds == 0 && (m_nLaterFrom == m_nLaterEnd || m_nLaterEnd == GetNumRows()); }
    // The same for an id whose hash PrefetchIdSlot gave.
    int AddIdValue(std::string_view id, uint32_t hash);
    // Removes the id (null: the whole index); the numbers from the current row on move down
    // unless the current row is the last one (or there is none).
    void DeleteIdValue(const std::string* id);
    int GetIdIndex(std::string_view id, int& index) const;
    // Starts loading the index's slot for the id, which is looked up soon: the fetch asks
    // before it copies the row, so that the look-up after it does not wait. The id's hash.
    uint32_t PrefetchIdSlot(std::string_view id) const;
    int HasIdValue(std::string_view id) const;
    // Every indexed number >= the current index moves down by 1 (removed set) or up by 1;
    // nothing without a current row.
    void AdjustIdIndexes(int removed);
    // Deletes every row, clears the index, no current row, no discarded rows.
    void Empty();
    // Changes with every change of the id index, and differs between lists: the same stamp and
    // list mean the same ids at the same numbers.
    uint64_t IdIndexStamp() const { return m_nIdStamp; }

    int m_nDiscarded = 0;

private:
    friend class COVRowMaker;
    // Fails with 27390 on the error stack.
    uint16_t NoRow();
    void SetCurrent(int index);
    void ShiftIdIndexes(int from, int by);

    // One row block: a uint32 head, the column count n with the top bit set when the block has an
    // allocation of its own and the next two bits the width code of the ends (1: one byte, 2: two,
    // 0: four, the fewest the row's text needs); n end offsets of the texts; then the texts.
    using Row = char*;
    static constexpr uint32_t kOwnBlock = 0x80000000u;
    static constexpr uint32_t kWidthShift = 29;
    static constexpr uint32_t kWidthMask = 3u << kWidthShift;
    static constexpr size_t kChunkBytes = 64 * 1024;
    // A block for the values: cut from the chunks (fetch), or allocated for itself (own).
    Row MakeRow(const std::string_view* values, int columns, bool own);
    // How a block of n values and empty columns more is laid out: the width code of its ends, the
    // bytes of its head and ends, and its bytes.
    struct Layout {
        uint32_t code;
        size_t header;
        size_t bytes;
    };
    static Layout LayoutOf(const std::string_view* values, uint32_t n, uint32_t empty);
    // A row's column ends take 1, 2 or 4 bytes each, as the row's text needs.
    static uint32_t WidthCode(size_t text) { return text <= 0xff ? 1u : text <= 0xffff ? 2u : 0u; }
    static size_t WidthOf(uint32_t code) { return code == 1 ? 1 : code == 2 ? 2 : 4; }
    static Layout LayoutFor(size_t text, uint32_t columns) {
        const uint32_t code = WidthCode(text);
        const size_t header = sizeof(uint32_t) + WidthOf(code) * columns;
        return {code, header, header + text};
    }
    // Writes the block of the values at row, laid out so; views (when given) receive the values'
    // views into it.
    static void WriteRow(char* row, const Layout& layout, const std::string_view* values, uint32_t n, uint32_t empty,
                         bool own, std::string_view* views = nullptr);
    // A row a writer made with one-byte ends, whose texts take more: the texts moved behind ends as
    // wide as the layout says, and their views with them.
    static void WidenRow(char* row, const Layout& layout, std::string_view* views, uint32_t n);
    static size_t Rounded(size_t bytes) { return (bytes + 3) & ~size_t{3}; }
    // Deletes the rows in blocks of their own.
    void DeleteOwnRows();
    static std::string_view ColumnOf(const char* row, int column);
    static uint32_t HeadOf(const char* row);
    static size_t EndWidth(const char* row);
    static int ColumnsOf(const char* row);
    static size_t SizeOf(const char* row);
    static bool IsOwn(const char* row) {
        uint32_t n = 0;
        __builtin_memcpy(&n, row, sizeof n);
        return (n & kOwnBlock) != 0;
    }
    char* CutBlock(size_t bytes);
    // Gives the block back: freed when it is its own, else counted as unused chunk room.
    void DropRow(Row row);
    // Moves the rows cut from chunks into new chunks once most of the chunks' room is unused
    // (a forward-only fetch deletes every row it passes).
    void CompactChunks();
    void PutRow(Row row, int at);

    // The id index: open addressing with linear probing over a power-of-two table; the ids'
    // texts back to back in one buffer (a removed id's text stays until the index is cleared).
    struct IdSlot {
        uint32_t hash = 0;
        int32_t row = -1;  // -1: a free slot
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    static uint32_t HashId(std::string_view id);
    std::string_view IdText(const IdSlot& slot) const { return {m_idText.data() + slot.offset, slot.length}; }
    // The slot of the id, or of the free slot where it would go.
    size_t FindIdSlot(std::string_view id, uint32_t hash) const;
    // Room for one more id (for more, that many), at most seven eighths full.
    void GrowIdIndex(size_t more = 1) const;
    // The id of row into the free slot at.
    void PlaceId(size_t at, std::string_view id, uint32_t hash, int row) const;
    // The ids of the rows AddIdLater took go into the index.
    void IndexLater() const {
        if (m_nLaterFrom != m_nLaterEnd) IndexLaterRows();
    }
    void IndexLaterRows() const;
    void ClearIdIndex();
    // Drops the texts of removed ids.
    void CompactIdText() const;
    // A stamp no list has had.
    static uint64_t NewIdStamp();

    const char* m_pCurrentRow = nullptr;
    int m_nCurrentRow = -1;
    // The index is built on its first use after AddIdLater: a look-up builds it.
    mutable std::vector<IdSlot> m_idSlots;
    mutable std::string m_idText;
    mutable size_t m_nIds = 0;
    uint64_t m_nIdStamp = NewIdStamp();
    mutable size_t m_nIdsBeforeClear = 0;  // the ids the index held when it was last cleared
    mutable size_t m_nIdTextLive = 0;  // the bytes of m_idText that indexed ids use
    // The rows whose ids AddIdLater took, from and to (the last rows of the list), and the column
    // of their ids.
    mutable int m_nLaterFrom = 0;
    mutable int m_nLaterEnd = 0;
    int m_nLaterColumn = -1;
    // A deque: rows of the reverse fill go in at the front.
    std::deque<Row> m_arrRows;
    // The chunks the rows are cut from: the list's own and those of made rows it took.
    std::vector<std::shared_ptr<char[]>> m_chunks;
    char* m_pCutChunk = nullptr;         // the list's own chunk being cut
    const char* m_pLastShared = nullptr; // the chunk of the made row taken last
    size_t m_nOwnRows = 0;     // rows in blocks of their own
    size_t m_nChunkFree = 0;   // bytes left in the last chunk
    size_t m_nChunkUsed = 0;   // bytes of the chunks that rows still use
    size_t m_nChunkDead = 0;   // bytes of the chunks whose rows were dropped
};

// Inline: a connector's fetch begins and ends a row for every row it fetches.
COVRowWriter COVRowMaker::Begin(int columns, size_t most, std::string_view* views) {
    const auto n = static_cast<uint32_t>(columns > 0 ? columns : 0);
    // Room for ends as wide as the most bytes could need.
    const size_t room = COVDataList::Rounded(COVDataList::LayoutFor(most, n).bytes);
    char* block = nullptr;
    if (room <= m_nFree && room <= COVDataList::kChunkBytes / 4 && m_bCutLast) {
        m_bOwnChunk = false;
        block = m_current.get() + (COVDataList::kChunkBytes - m_nFree);
    } else {
        block = Room(room);
    }
    COVRowWriter row;
    row.m_block = block;
    row.m_ends = reinterpret_cast<unsigned char*>(block + sizeof(uint32_t));
    row.m_text = block + sizeof(uint32_t) + n;
    row.m_views = views;
    row.m_columns = n;
    return row;
}

COVMadeRow COVRowMaker::End(COVRowWriter row) {
    const uint32_t n = row.m_columns;
    const COVDataList::Layout layout = COVDataList::LayoutFor(row.m_end, n);
    // Texts of more than 255 bytes go behind wider ends.
    if (layout.code != 1) COVDataList::WidenRow(row.m_block, layout, row.m_views, n);
    const uint32_t head = n | (layout.code << COVDataList::kWidthShift);
    std::memcpy(row.m_block, &head, sizeof head);
    const size_t bytes = COVDataList::Rounded(layout.bytes);
    if (!m_bOwnChunk) m_nFree -= bytes;
    return {row.m_block, bytes, &m_chunks.back(), row.m_views};
}
