#include "datamgr/sql/data_list.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "datamgr/sql/field_index.h"
#include "platform/core/short_copy.h"

COVDataList::COVDataList() = default;

COVDataList::~COVDataList() { DeleteOwnRows(); }

void COVDataList::DeleteOwnRows() {
    // Most lists have none: the walk would read every row's header.
    if (!m_nOwnRows) return;
    for (Row row : m_arrRows)
        if (IsOwn(row)) delete[] row;
    m_nOwnRows = 0;
}

uint16_t COVDataList::NoRow() { return Fail(OVMSG_DATALIST_NO_ROW); }

// Inline (also below): the fetch calls these for every row, and a call within the library
// costs more than they do.
inline char* COVDataList::CutBlock(size_t bytes) {
    // Blocks stay 4-byte aligned for their header.
    bytes = Rounded(bytes);
    if (bytes > m_nChunkFree) {
        m_chunks.push_back(std::make_shared_for_overwrite<char[]>(kChunkBytes));
        m_pCutChunk = m_chunks.back().get();
        m_nChunkFree = kChunkBytes;
    }
    char* block = m_pCutChunk + (kChunkBytes - m_nChunkFree);
    m_nChunkFree -= bytes;
    m_nChunkUsed += bytes;
    return block;
}

namespace {

template <typename End>
uint32_t EndAt(const char* ends, size_t column) {
    End end = 0;
    std::memcpy(&end, ends + sizeof(End) * column, sizeof end);
    return end;
}

uint32_t EndAt(const char* ends, size_t width, size_t column) {
    switch (width) {
        case 1: return EndAt<uint8_t>(ends, column);
        case 2: return EndAt<uint16_t>(ends, column);
        default: return EndAt<uint32_t>(ends, column);
    }
}

template <typename End>
void PutEnds(char* ends, const std::string_view* values, uint32_t n, uint32_t empty, char* out,
             std::string_view* views) {
    uint32_t end = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // Read once: the copy's stores might otherwise be the views'.
        const char* data = values[i].data();
        const size_t size = values[i].size();
        OVCopyShort(out + end, data, size);
        if (views) views[i] = {out + end, size};
        end += static_cast<uint32_t>(size);
        const auto e = static_cast<End>(end);
        std::memcpy(ends + sizeof(End) * i, &e, sizeof e);
    }
    const auto last = static_cast<End>(end);
    for (uint32_t i = n; i < n + empty; ++i) std::memcpy(ends + sizeof(End) * i, &last, sizeof last);
}

template <typename End>
void ViewsOf(const char* ends, const char* text, int n, std::string_view* out) {
    uint32_t begin = 0;
    for (int i = 0; i < n; ++i) {
        const uint32_t end = EndAt<End>(ends, static_cast<size_t>(i));
        out[i] = {text + begin, end - begin};
        begin = end;
    }
}

}  // namespace

inline uint32_t COVDataList::HeadOf(const char* row) {
    uint32_t head = 0;
    std::memcpy(&head, row, sizeof head);
    return head;
}

inline size_t COVDataList::EndWidth(const char* row) { return WidthOf((HeadOf(row) & kWidthMask) >> kWidthShift); }

inline COVDataList::Layout COVDataList::LayoutOf(const std::string_view* values, uint32_t n, uint32_t empty) {
    size_t text = 0;
    for (uint32_t i = 0; i < n; ++i) text += values[i].size();
    return LayoutFor(text, n + empty);
}

inline void COVDataList::WriteRow(char* row, const Layout& layout, const std::string_view* values, uint32_t n,
                                  uint32_t empty, bool own, std::string_view* views) {
    const uint32_t head = (n + empty) | (layout.code << kWidthShift) | (own ? kOwnBlock : 0u);
    std::memcpy(row, &head, sizeof head);
    char* ends = row + sizeof(uint32_t);
    char* out = row + layout.header;
    switch (WidthOf(layout.code)) {
        case 1: PutEnds<uint8_t>(ends, values, n, empty, out, views); break;
        case 2: PutEnds<uint16_t>(ends, values, n, empty, out, views); break;
        default: PutEnds<uint32_t>(ends, values, n, empty, out, views); break;
    }
}

void COVDataList::WidenRow(char* row, const Layout& layout, std::string_view* views, uint32_t n) {
    char* const text = row + sizeof(uint32_t) + n;
    char* const moved = row + layout.header;
    const bool two = layout.code == 2;
    std::memmove(moved, text, layout.bytes - layout.header);
    uint32_t end = 0;
    for (uint32_t i = 0; i < n; ++i) {
        views[i] = {moved + (views[i].data() - text), views[i].size()};
        end += static_cast<uint32_t>(views[i].size());
        if (two) {
            const auto e = static_cast<uint16_t>(end);
            std::memcpy(row + sizeof(uint32_t) + sizeof e * i, &e, sizeof e);
        } else {
            std::memcpy(row + sizeof(uint32_t) + sizeof end * i, &end, sizeof end);
        }
    }
}

inline COVDataList::Row COVDataList::MakeRow(const std::string_view* values, int columns, bool own) {
    // Without values every column is empty.
    const auto n = static_cast<uint32_t>(columns > 0 && values ? columns : 0);
    const auto empty = static_cast<uint32_t>(columns > 0 ? columns : 0) - n;
    const Layout layout = LayoutOf(values, n, empty);
    // A row larger than a quarter chunk has its own block, so that chunks are not left half used.
    own = own || layout.bytes > kChunkBytes / 4;
    Row row = own ? new char[layout.bytes] : CutBlock(layout.bytes);
    if (own) ++m_nOwnRows;
    WriteRow(row, layout, values, n, empty, own);
    return row;
}

// --- Made rows -------------------------------------------------------------------------------

COVRowMaker::COVRowMaker() = default;
COVRowMaker::~COVRowMaker() = default;

char* COVRowMaker::Room(size_t room) {
    // A row larger than a quarter chunk has a chunk of its own.
    m_bOwnChunk = room > COVDataList::kChunkBytes / 4;
    if (m_bOwnChunk) {
        m_chunks.push_back(std::make_shared_for_overwrite<char[]>(room));
        m_bCutLast = false;
        return m_chunks.back().get();
    }
    if (room > m_nFree) {
        m_current = std::make_shared_for_overwrite<char[]>(COVDataList::kChunkBytes);
        m_nFree = COVDataList::kChunkBytes;
        m_bCutLast = false;
    }
    // The chunk being cut is the last one but for the large rows after it.
    if (!m_bCutLast) m_chunks.push_back(m_current);
    m_bCutLast = true;
    return m_current.get() + (COVDataList::kChunkBytes - m_nFree);
}

void COVRowMaker::Release() {
    m_chunks.clear();
    if (m_current) m_chunks.push_back(m_current);
    m_bCutLast = m_current != nullptr;
}

inline int COVDataList::ColumnsOf(const char* row) { return static_cast<int>(HeadOf(row) & ~(kOwnBlock | kWidthMask)); }

size_t COVDataList::SizeOf(const char* row) {
    const auto n = static_cast<size_t>(ColumnsOf(row));
    const size_t width = EndWidth(row);
    const uint32_t end = n ? EndAt(row + sizeof(uint32_t), width, n - 1) : 0;
    return (sizeof(uint32_t) + width * n + end + 3) & ~size_t{3};
}

// Inline also where the compiler would call it: every fetched row reads its id's column.
[[gnu::always_inline]] inline std::string_view COVDataList::ColumnOf(const char* row, int column) {
    const int n = ColumnsOf(row);
    if (column < 0 || column >= n) return {};
    const size_t width = EndWidth(row);
    const char* ends = row + sizeof(uint32_t);
    const uint32_t begin = column > 0 ? EndAt(ends, width, static_cast<size_t>(column) - 1) : 0;
    const uint32_t end = EndAt(ends, width, static_cast<size_t>(column));
    const char* text = ends + width * static_cast<size_t>(n);
    return {text + begin, end - begin};
}

void COVDataList::DropRow(Row row) {
    if (IsOwn(row)) {
        delete[] row;
        --m_nOwnRows;
        return;
    }
    const size_t bytes = SizeOf(row);
    m_nChunkUsed -= bytes;
    m_nChunkDead += bytes;
}

void COVDataList::CompactChunks() {
    if (m_nChunkDead < 2 * kChunkBytes || m_nChunkDead < m_nChunkUsed) return;
    std::vector<std::shared_ptr<char[]>> old;
    old.swap(m_chunks);
    m_pLastShared = nullptr;
    m_nChunkFree = 0;
    m_nChunkUsed = 0;
    m_nChunkDead = 0;
    for (Row& row : m_arrRows) {
        if (IsOwn(row)) continue;
        const size_t bytes = SizeOf(row);
        char* moved = CutBlock(bytes);
        std::memcpy(moved, row, bytes);
        row = moved;
    }
    m_pCurrentRow = m_nCurrentRow >= 0 ? m_arrRows[static_cast<size_t>(m_nCurrentRow)] : nullptr;
}

inline void COVDataList::PutRow(Row row, int at) {
    const int rows = GetNumRows();
    if (at >= rows) {
        m_arrRows.push_back(row);
        // The new last row (the fetch) is current without looking it up.
        if (at == rows) {
            m_nCurrentRow = at;
            m_pCurrentRow = row;
            return;
        }
    } else {
        // A row put before the end moves the rows whose ids wait.
        IndexLater();
        if (at <= 0) {
            m_arrRows.push_front(row);
        } else {
            m_arrRows.insert(m_arrRows.begin() + at, row);
        }
    }
    SetCurrent(at);
}

inline void COVDataList::SetCurrent(int index) {
    if (index < 0 || index >= GetNumRows()) {
        m_nCurrentRow = -1;
        m_pCurrentRow = nullptr;
        return;
    }
    m_nCurrentRow = index;
    m_pCurrentRow = m_arrRows[static_cast<size_t>(index)];
}

uint16_t COVDataList::SetCurrentRowIndex(int index) {
    if (index < 0 || index >= GetNumRows()) return NoRow();
    SetCurrent(index);
    return 0;
}

int COVDataList::GotoFirstRow() {
    SetCurrent(0);
    return m_pCurrentRow ? 1 : 0;
}

int COVDataList::GotoLastRow() {
    if (m_arrRows.empty()) {
        SetCurrent(-1);
        return 0;
    }
    m_nCurrentRow = GetNumRows() - 1;
    m_pCurrentRow = m_arrRows.back();
    return 1;
}

int COVDataList::GotoNextRow() {
    if (m_nCurrentRow < 0 || m_nCurrentRow >= GetNumRows() - 1) return 0;
    SetCurrent(m_nCurrentRow + 1);
    return 1;
}

int COVDataList::GotoPriorRow() {
    if (m_nCurrentRow <= 0) return 0;
    SetCurrent(m_nCurrentRow - 1);
    return 1;
}

// Rows made empty hold no columns: a column beyond a row reads as empty.
void COVDataList::InsertRow(int) { PutRow(MakeRow(nullptr, 0, true), m_nCurrentRow < 0 ? 0 : m_nCurrentRow); }

void COVDataList::AppendRow(int) { PutRow(MakeRow(nullptr, 0, true), m_nCurrentRow < 0 ? 0 : m_nCurrentRow + 1); }

void COVDataList::AddRowValues(const std::string_view* values, int columns, int append) {
    const int at = m_nCurrentRow < 0 ? 0 : m_nCurrentRow + (append ? 1 : 0);
    PutRow(MakeRow(values, columns, false), at);
}

void COVDataList::AddMadeRow(const COVMadeRow& row, int append) {
    // Made rows come in the order of their chunks: a chunk is taken once for its rows.
    if (row.chunk->get() != m_pLastShared) {
        m_chunks.push_back(*row.chunk);
        m_pLastShared = row.chunk->get();
    }
    m_nChunkUsed += row.bytes;
    const int at = m_nCurrentRow < 0 ? 0 : m_nCurrentRow + (append ? 1 : 0);
    PutRow(row.block, at);
}

uint16_t COVDataList::DeleteRow() {
    if (!m_pCurrentRow) return NoRow();
    // A row whose id waits, or one before them, moves them.
    if (m_nCurrentRow < m_nLaterEnd) IndexLater();
    const int at = m_nCurrentRow;
    DropRow(m_arrRows[static_cast<size_t>(at)]);
    m_arrRows.erase(m_arrRows.begin() + at);
    SetCurrent(at < GetNumRows() ? at : GetNumRows() - 1);
    CompactChunks();
    return 0;
}

std::string_view COVDataList::DataView(int column) const {
    return m_pCurrentRow ? ColumnOf(m_pCurrentRow, column) : std::string_view();
}

int COVRowMaker::Views(const char* row, std::string_view* out, int max) {
    const int n = COVDataList::ColumnsOf(row);
    const size_t width = COVDataList::EndWidth(row);
    const char* ends = row + sizeof(uint32_t);
    const char* text = ends + width * static_cast<size_t>(n);
    const int wanted = std::min(n, max);
    switch (width) {
        case 1: ViewsOf<uint8_t>(ends, text, wanted, out); break;
        case 2: ViewsOf<uint16_t>(ends, text, wanted, out); break;
        default: ViewsOf<uint32_t>(ends, text, wanted, out); break;
    }
    return n;
}

std::string_view COVRowMaker::View(const char* row, int column) { return COVDataList::ColumnOf(row, column); }

int COVDataList::DataViews(std::string_view* out, int max) const {
    return m_pCurrentRow ? COVRowMaker::Views(m_pCurrentRow, out, max) : 0;
}

uint16_t COVDataList::GetDataValue(int column, std::string& value) {
    if (!m_pCurrentRow) return NoRow();
    value.assign(ColumnOf(m_pCurrentRow, column));
    return 0;
}

uint16_t COVDataList::SetDataValue(int column, const std::string& value) {
    const std::string_view text = value;
    return SetDataValues(&column, &text, 1);
}

uint16_t COVDataList::SetDataValues(const int* columns, const std::string_view* values, int count) {
    if (!m_pCurrentRow) return NoRow();
    // A row whose id waits may be given another.
    if (m_nCurrentRow >= m_nLaterFrom && m_nCurrentRow < m_nLaterEnd) IndexLater();
    int n = ColumnsOf(m_pCurrentRow);
    for (int i = 0; i < count; ++i) {
        if (columns[i] < 0) return NoRow();
        n = std::max(n, columns[i] + 1);
    }
    // The row is rebuilt once: edits are rare beside fetches.
    thread_local std::vector<std::string_view> all;
    all.assign(static_cast<size_t>(n), std::string_view());
    for (int i = 0; i < n; ++i) all[static_cast<size_t>(i)] = ColumnOf(m_pCurrentRow, i);
    for (int i = 0; i < count; ++i) all[static_cast<size_t>(columns[i])] = values[i];
    Row row = MakeRow(all.data(), n, true);
    DropRow(m_arrRows[static_cast<size_t>(m_nCurrentRow)]);
    m_arrRows[static_cast<size_t>(m_nCurrentRow)] = row;
    m_pCurrentRow = row;
    CompactChunks();
    return 0;
}

inline uint32_t COVDataList::HashId(std::string_view id) {
    // The ids are short: the name hash reads them eight bytes at a time; a full mix after it
    // spreads ids that differ only in their last characters over the low bits the table uses.
    uint64_t h = COVFieldIndex::Hash(id);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
}

inline size_t COVDataList::FindIdSlot(std::string_view id, uint32_t hash) const {
    const size_t mask = m_idSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const IdSlot& slot = m_idSlots[i];
        if (slot.row < 0 || (slot.hash == hash && COVFieldIndex::SameName(IdText(slot), id))) return i;
    }
}

void COVDataList::GrowIdIndex(size_t more) const {
    // At most seven eighths full: a search still meets a free slot soon, and the table is half
    // the size of a sparser one.
    if ((m_nIds + more) * 8 <= m_idSlots.size() * 7) return;
    size_t size = std::max<size_t>(64, m_idSlots.size() * 2);
    while (size * 7 < (m_nIds + more) * 8) size *= 2;
    // A list filled again that has an eighth of the ids it had before the clear goes to the size
    // they took at once, rather than through every size between.
    if (m_nIds * 8 >= m_nIdsBeforeClear)
        while (size * 7 < m_nIdsBeforeClear * 8) size *= 2;
    std::vector<IdSlot> old(size);
    old.swap(m_idSlots);
    const size_t mask = m_idSlots.size() - 1;
    for (const IdSlot& slot : old) {
        if (slot.row < 0) continue;
        size_t i = slot.hash & mask;
        while (m_idSlots[i].row >= 0) i = (i + 1) & mask;
        m_idSlots[i] = slot;
    }
}

uint64_t COVDataList::NewIdStamp() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void COVDataList::ClearIdIndex() {
    m_nIdStamp = NewIdStamp();
    m_nLaterFrom = m_nLaterEnd = 0;
    // A large table goes: walking it would cost every later clear and shift of a short list.
    if (m_idSlots.size() > 1024) {
        std::vector<IdSlot>().swap(m_idSlots);
    } else if (m_nIds) {
        for (IdSlot& slot : m_idSlots) slot.row = -1;
    }
    m_nIdsBeforeClear = m_nIds;
    m_nIds = 0;
    m_idText.clear();
    m_nIdTextLive = 0;
}

void COVDataList::PlaceId(size_t at, std::string_view id, uint32_t hash, int row) const {
    if (m_idText.size() > 2 * m_nIdTextLive + 4096) CompactIdText();
    IdSlot& slot = m_idSlots[at];
    slot.hash = hash;
    slot.row = row;
    slot.offset = static_cast<uint32_t>(m_idText.size());
    slot.length = static_cast<uint32_t>(id.size());
    m_idText.append(id);
    m_nIdTextLive += id.size();
    ++m_nIds;
}

void COVDataList::IndexLaterRows() const {
    const int from = m_nLaterFrom;
    const int end = std::min(m_nLaterEnd, GetNumRows());
    m_nLaterFrom = m_nLaterEnd = 0;
    GrowIdIndex(static_cast<size_t>(std::max(end - from, 0)));
    for (int row = from; row < end; ++row) {
        const std::string_view id = ColumnOf(m_arrRows[static_cast<size_t>(row)], m_nLaterColumn);
        const uint32_t hash = HashId(id);
        const size_t at = FindIdSlot(id, hash);
        // The rows' ids cannot repeat; one that did would keep its first row, as AddIdValue does.
        if (m_idSlots[at].row < 0) PlaceId(at, id, hash, row);
    }
}

int COVDataList::AddIdLater(int column) {
    if (m_nIds || !m_pCurrentRow || m_nCurrentRow != GetNumRows() - 1 || column < 0) return 0;
    const bool waiting = m_nLaterFrom != m_nLaterEnd;
    // The rows that wait are the last ones before this one, their ids in the same column.
    if (waiting && (m_nLaterEnd != m_nCurrentRow || column != m_nLaterColumn)) return 0;
    // An empty id is indexed at once, as a fetch of such rows drops the second.
    if (ColumnOf(m_pCurrentRow, column).empty()) return 0;
    if (!waiting) {
        m_nLaterFrom = m_nCurrentRow;
        m_nLaterColumn = column;
    }
    m_nLaterEnd = m_nCurrentRow + 1;
    m_nIdStamp = NewIdStamp();
    return 1;
}

bool COVDataList::CurrentIdWaits(std::string_view id) const {
    return m_pCurrentRow && m_nCurrentRow >= m_nLaterFrom && m_nCurrentRow < m_nLaterEnd &&
           COVFieldIndex::SameName(ColumnOf(m_pCurrentRow, m_nLaterColumn), id);
}

void COVDataList::CompactIdText() const {
    std::string text;
    text.reserve(m_nIdTextLive);
    for (IdSlot& slot : m_idSlots) {
        if (slot.row < 0) continue;
        const auto offset = static_cast<uint32_t>(text.size());
        text.append(IdText(slot));
        slot.offset = offset;
    }
    m_idText.swap(text);
}

void COVDataList::ShiftIdIndexes(int from, int by) {
    m_nIdStamp = NewIdStamp();
    for (IdSlot& slot : m_idSlots)
        if (slot.row >= 0 && slot.row >= from) slot.row += by;
}

int COVDataList::AddIdValue(std::string_view id) { return AddIdValue(id, HashId(id)); }

int COVDataList::AddIdValue(std::string_view id, uint32_t hash) {
    // Without a current row the id would point at no row.
    if (!m_pCurrentRow) return 0;
    IndexLater();
    GrowIdIndex();
    const size_t at = FindIdSlot(id, hash);
    if (m_idSlots[at].row >= 0) return 0;
    // A row appended at the end (the fetch) moves no other number.
    if (m_nCurrentRow != GetNumRows() - 1) ShiftIdIndexes(m_nCurrentRow, 1);
    PlaceId(at, id, hash, m_nCurrentRow);
    m_nIdStamp = NewIdStamp();
    return 1;
}

void COVDataList::DeleteIdValue(const std::string* id) {
    if (!id) {
        ClearIdIndex();
        return;
    }
    IndexLater();
    m_nIdStamp = NewIdStamp();
    if (m_nIds) {
        const size_t mask = m_idSlots.size() - 1;
        size_t hole = FindIdSlot(*id, HashId(*id));
        if (m_idSlots[hole].row >= 0) {
            // The slots after it that belong before the hole move into it, so that every search
            // still meets its id before a free slot.
            m_idSlots[hole].row = -1;
            m_nIdTextLive -= m_idSlots[hole].length;
            --m_nIds;
            for (size_t i = (hole + 1) & mask; m_idSlots[i].row >= 0; i = (i + 1) & mask) {
                const size_t home = m_idSlots[i].hash & mask;
                if (((i - home) & mask) >= ((i - hole) & mask)) {
                    m_idSlots[hole] = m_idSlots[i];
                    m_idSlots[i].row = -1;
                    hole = i;
                }
            }
        }
    }
    // The row of the id is deleted next, so the rows after it move down.
    if (m_pCurrentRow && m_nCurrentRow != GetNumRows() - 1) ShiftIdIndexes(m_nCurrentRow, -1);
}

uint32_t COVDataList::PrefetchIdSlot(std::string_view id) const {
    const uint32_t hash = HashId(id);
    if (!m_idSlots.empty()) __builtin_prefetch(&m_idSlots[hash & (m_idSlots.size() - 1)]);
    return hash;
}

int COVDataList::GetIdIndex(std::string_view id, int& index) const {
    IndexLater();
    if (!m_nIds) return 0;
    const IdSlot& slot = m_idSlots[FindIdSlot(id, HashId(id))];
    if (slot.row < 0) return 0;
    index = slot.row;
    return 1;
}

int COVDataList::HasIdValue(std::string_view id) const {
    int index = 0;
    return GetIdIndex(id, index);
}

void COVDataList::AdjustIdIndexes(int removed) {
    IndexLater();
    if (m_pCurrentRow) ShiftIdIndexes(m_nCurrentRow, removed ? -1 : 1);
}

void COVDataList::Empty() {
    DeleteOwnRows();
    m_arrRows.clear();
    m_chunks.clear();
    m_pLastShared = nullptr;
    m_nChunkFree = 0;
    m_nChunkUsed = 0;
    m_nChunkDead = 0;
    ClearIdIndex();
    SetCurrent(-1);
    m_nDiscarded = 0;
}
