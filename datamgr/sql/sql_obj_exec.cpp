// COVSqlObj: running the query. Execute builds the statement when the object changed, takes a
// cursor from the connection's caches or the connector, prepares, executes and traces it; the
// cursor hand-back rules, re-validation, fill, forward-only and query modes, UndoQuery, and the
// row-cache entries that fetching makes.
#include <algorithm>
#include <chrono>

#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/mt_lock.h"
#include "datamgr/model/sql_trace.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sort_spec.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_style.h"
#include "platform/core/short_copy.h"

namespace {

// The connector made no cursor for the statement (%1 business component).
constexpr uint16_t kMsgNoCursor = 27954;

long ElapsedMilliseconds(std::chrono::steady_clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

uint16_t COVSqlObj::CheckConnection() {
    if (!m_pDbConn || m_pDbConn->m_bConnected || !m_pDbConn->ReConnectSupported()) return 0;
    if (uint16_t status = m_pDbConn->ReConnect()) {
        SetErrorMsg(status, nullptr, m_pDbConn);
        return status;
    }
    return 0;
}

uint16_t COVSqlObj::Execute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) {
    const int wasConnected = m_pDbConn && m_pDbConn->m_bConnected;
    m_bExecuting = 1;
    m_bExecuted = 0;
    m_bNoQuery = noQuery;
    m_bMaxCursorSizeIgnored = ignoreMaxCursorSize;
    m_bMovedForward = 0;
    m_mapPutIds.clear();
    m_strLastReadId.clear();
    m_pRedoRecord = nullptr;
    m_nRedoMode = 0;
    m_mapRedoTableUpdate.clear();

    COVObjectBase* failing = nullptr;
    int prepareFailed = 0;
    const uint16_t status = DoExecute(noQuery, forwardOnly, failing, prepareFailed);
    m_bExecuting = 0;
    if (status) {
        if (failing && failing != this) {
            SetErrorMsg(status, nullptr, failing);
        } else if (GetErrorCode() != status) {
            SetErrorMsg(status);
        }
        LogSqlError();
        if (prepareFailed) {
            m_pCursor.reset();
            m_pDataList = nullptr;
        }
    } else {
        ClearErrorMsg();
    }
    // The connector found the connection lost during this call: once more, reconnecting first.
    if (wasConnected && m_pDbConn && !m_pDbConn->m_bConnected) return Execute(noQuery, forwardOnly, ignoreMaxCursorSize);
    return status;
}

uint16_t COVSqlObj::DoExecute(int noQuery, int forwardOnly, COVObjectBase*& failing, int& prepareFailed) {
    failing = this;
    if (uint16_t status = CheckPositionSearch()) return status;
    if (uint16_t status = CheckConnection()) return status;
    if (m_pCursor && m_pDbConn && m_pCursor->m_nGeneration != m_pDbConn->GetGeneration()) {
        m_pCursor.reset();
        m_pDataList = nullptr;
        m_bCursorInvalid = 1;
    }
    // The recorded states of the multi-value groups belong to the rows of the last query.
    for (auto& [name, child] : m_mapMvgSqlObjs)
        if (child) child->m_mapActiveMvgs.clear();
    m_mapActiveMvgs.clear();

    int kept = 0;
    int reexecuted = 0;
    int fromDataSet = 0;
    const std::string label = GetLocalString(OVSTR_SQLOBJ_SELECT_LABEL);
    // Without a cursor there is nothing to run again: the statement is built anew.
    if (m_bCursorInvalid || forwardOnly != m_bForwardOnly || !m_pCursor) {
        for (auto& [table, cursor] : m_mapExtTableCursors)
            if (m_pDbConn) m_pDbConn->CacheSqlCursor(cursor.release());
        m_mapExtTableCursors.clear();
        m_mapExtTableKeys.clear();
        // A join's search applies while the join is in the statement.
        if (m_pBCDef) {
            for (const auto& join : m_pBCDef->m_joinDefs) {
                if (join->m_searchSpec.empty()) continue;
                if (uint16_t status = SetJoinSearchSpec(join.get(), m_mapDeferredJoins.count(join->m_alias) ? 0 : 1))
                    return status;
            }
        }
        m_query.Invalidate();
        if (uint16_t status = BldSortSpec()) return status;
        if (uint16_t status = MakeQueryObjValid()) return status;
        if (uint16_t status = ActivateSearchFields()) return status;
        ResetFieldIndexes();
        if (uint16_t status = CacheSqlCursor(nullptr)) return status;
        if (uint16_t status = AddSqlParts(m_strSqlText, m_pBindVars)) return status;
        if (!m_pBindVars) m_pBindVars = std::make_unique<COVBindVarArray>();
        if (!noQuery) LogSqlStmt(m_strSqlText, m_pBindVars.get(), label, 0);
    } else if (noQuery) {
        if (m_pDataList) m_pDataList->Empty();
        // Its rows are gone, those the connector fetched ahead too: the statement runs again
        // before the cursor is read or kept.
        if (uint16_t status = m_pCursor->Close()) {
            failing = m_pCursor.get();
            return status;
        }
        m_pCursor->m_bExecuted = 0;
        m_pCursor->m_bDataOnly = 0;
        m_bForwardOnly = forwardOnly;
        m_bExecuted = 1;
        m_bCursorInvalid = 0;
        return 0;
    } else if (m_pBCDef && m_pBCDef->m_bCacheCursors && m_strLinkName.empty() && !forwardOnly &&
               m_pCursor->m_bExecuted) {
        // The rows of the same statement are still good.
        kept = 1;
    } else {
        if (uint16_t status = m_pCursor->Close()) {
            failing = m_pCursor.get();
            return status;
        }
        m_pCursor->GetDataList()->Empty();
        // A cursor of a no-query build was never prepared: its statement was not traced yet.
        reexecuted = m_pCursor->m_bPrepared;
        LogSqlStmt(m_pCursor->m_strSql, m_pBindVars.get(), label, reexecuted);
    }

    m_bForwardOnly = forwardOnly;
    int mustExecute = 0;
    bool reused = m_pCursor != nullptr;
    if (!m_pCursor) reused = GetSqlCursor(m_strSqlText, fromDataSet) != 0;
    if (!reused) {
        COVSqlCursor* made = nullptr;
        CreateSqlCursor(m_strSqlText.c_str(), made);
        if (!made) return Fail(kMsgNoCursor, {GetBusCompName()});
        m_pCursor.reset(made);
        m_pCursor->SetSqlObj(this);
        if (!noQuery) {
            if (uint16_t status = m_pCursor->Prepare()) {
                failing = m_pCursor.get();
                prepareFailed = 1;
                return status;
            }
        }
        mustExecute = 1;
    } else {
        m_pCursor->SetSqlObj(this);
        mustExecute = !(kept || fromDataSet);
        if (!m_pCursor->m_bPrepared) {
            if (uint16_t status = m_pCursor->Prepare()) {
                failing = m_pCursor.get();
                prepareFailed = 1;
                return status;
            }
        }
        if (kept || fromDataSet) m_pCursor->m_bExecuted = 1;
        m_pCursor->m_bPrepared = 1;
    }

    COVSqlCursor* cursor = m_pCursor.get();
    m_pDataList = cursor->GetDataList();
    int executedNow = 0;
    if (mustExecute && !noQuery) {
        const auto start = std::chrono::steady_clock::now();
        if (uint16_t status = cursor->Execute(m_pBindVars.get())) {
            failing = cursor;
            return status;
        }
        LogSqlExecuteTime(ElapsedMilliseconds(start), reexecuted);
        cursor->m_bExecuted = 1;
        executedNow = 1;
    }

    m_bExecuted = 1;
    m_bCursorInvalid = 0;
    // A group's rows are those of the parent value it ran with.
    if (!noQuery && m_pParentSqlObj && m_pMVLinkDef) m_strMvgParentValue = m_strLinkValue;
    if (GetSearchSpec(m_strLastSearchSpec)) m_strLastSearchSpec.clear();
    GetSortSpec(m_strLastSortSpec);
    ClearErrorMsg();
    if (executedNow && cursor->m_bExecuted && GetPreFetchSize() > 0 && !m_bForwardOnly) {
        int complete = 0;
        return FillList(GetPreFetchSize(), complete);
    }
    return 0;
}

int COVSqlObj::GetSqlCursor(const std::string& sql, int& fromDataSet) {
    fromDataSet = 0;
    COVSqlCursor* found = nullptr;
    if (m_bCachedUpdates) {
        auto it = m_mapCachedUpdCursors.find(COVDbConn::DataSetKey(sql, m_pBindVars.get(), m_nFillMode));
        if (it != m_mapCachedUpdCursors.end()) {
            found = it->second.release();
            m_mapCachedUpdCursors.erase(it);
            // A cursor from before a reconnect is of no use: the query runs again.
            if (m_pDbConn && found->m_nGeneration != m_pDbConn->GetGeneration()) {
                delete found;
                found = nullptr;
            } else {
                // Its rows are the ones read while collecting: they are read again, not the table.
                fromDataSet = found->m_bExecuted ? 1 : 0;
            }
        }
    } else if (m_pDbConn) {
        if (m_pBCDef && m_pBCDef->m_bCacheCursors && m_strLinkName.empty() && !m_bForwardOnly &&
            m_pDbConn->GetDataSqlCursor(sql, m_pBindVars.get(), m_nFillMode, found)) {
            fromDataSet = 1;
            m_nFillMode = static_cast<uint16_t>(found->m_nFillMode);
        }
        if (!found) m_pDbConn->GetSqlCursor(sql, found);
    }
    if (!found) return 0;
    found->m_bDataChanged = 0;
    found->SetSqlObj(this);
    m_pCursor.reset(found);
    m_pDataList = found->GetDataList();
    return 1;
}

uint16_t COVSqlObj::CacheSqlCursor(COVSqlCursor* cursor) {
    std::unique_ptr<COVSqlCursor> owned;
    if (!cursor || cursor == m_pCursor.get()) {
        owned = std::move(m_pCursor);
        m_pDataList = nullptr;
    } else {
        owned.reset(cursor);
    }
    if (!owned || !owned->m_bPrepared) return 0;
    if (m_bCachedUpdates) {
        // A cursor at the end of its rows gives its statement back to the connection; the rows
        // stay here.
        if (!owned->m_bDataOnly && owned->m_bEndOfData && m_pDbConn) {
            if (uint16_t status = m_pDbConn->SplitRowsFromStatement(owned)) {
                SetErrorMsg(status, nullptr, m_pDbConn);
                return status;
            }
        }
        const std::string key = COVDbConn::DataSetKey(owned->m_strSql, m_pBindVars.get(), owned->m_nFillMode);
        m_mapCachedUpdCursors[key] = std::move(owned);
        return 0;
    }
    if (!m_pDbConn) return 0;
    uint16_t status = 0;
    if (owned->m_bDataOnly ||
        (m_pBCDef && m_pBCDef->m_bCacheCursors && m_strLinkName.empty() && owned->m_bExecuted && !m_bForwardOnly)) {
        status = m_pDbConn->CacheDataSqlCursor(owned.release(), m_pBindVars.get());
    } else if (OVIsMultiThreaded()) {
        return 0;
    } else {
        status = m_pDbConn->CacheSqlCursor(owned.release());
    }
    // The connection deletes a cursor it could not keep; none stays current.
    if (status) SetErrorMsg(status, nullptr, m_pDbConn);
    return status;
}

uint16_t COVSqlObj::ValidateSqlCursor() {
    if (!m_bExecuted) return Fail(OVMSG_SQLOBJ_NOT_QUERIED);
    COVSqlCursor* cursor = m_pCursor.get();
    if (!cursor) return 0;
    uint16_t status = 0;
    int prepareFailed = 0;
    if (!cursor->m_bPrepared) {
        LogSqlStmt(cursor->m_strSql, m_pBindVars.get(), GetLocalString(OVSTR_SQLOBJ_SELECT_LABEL), 0);
        status = cursor->Prepare();
        prepareFailed = status != 0;
    }
    if (!status && !cursor->m_bExecuted) status = cursor->Execute(m_pBindVars.get());
    if (!status) return 0;
    SetErrorMsg(status, nullptr, cursor);
    if (prepareFailed) {
        m_pCursor.reset();
        m_pDataList = nullptr;
        m_bExecuted = 0;
    }
    return status;
}

uint16_t COVSqlObj::SetForwardOnlyMode() {
    if (!m_bForwardOnly) {
        m_bForwardOnly = 1;
        m_bMovedForward = 0;
    }
    return 0;
}

uint16_t COVSqlObj::SetFillMode(uint16_t mode) {
    if (mode == m_nFillMode || (m_pCursor && m_pCursor->m_bEndOfData)) return 0;
    if (m_bForwardOnly) return Fail(OVMSG_SQLOBJ_FORWARD_ONLY);
    if (m_bNoOrderBy) return Fail(OVMSG_SQLOBJ_NO_ORDER_BY);
    if (m_pCursor) m_pCursor->m_nFillMode = m_nFillMode;
    m_nFillMode = mode;
    InvalidateSqlCursor();
    if (m_bExecuted) return Execute(0, 0, m_bMaxCursorSizeIgnored);
    return 0;
}

uint16_t COVSqlObj::UndoQuery() {
    if (uint16_t status = SetSearchSpec(m_strLastSearchSpec)) return status;
    return SetSortSpec(m_strLastSortSpec, 0, 0);
}

int COVSqlObj::HasDiscardedResults() const { return m_pCursor ? m_pCursor->m_bClosedAtMax : 0; }

// --- Rows ------------------------------------------------------------------------------------

void COVSqlObj::FillRecord(COVRecord* record) { FillRecordFrom(record, {}); }

void COVSqlObj::FillRecordFrom(COVRecord* record, std::span<const std::string_view> columns) {
    if (!record || !m_pDataList) return;
    if (m_bFillSlotsStale) BuildFillSlots();
    // The slots' strings are reused: each select-list slot gets its column's text, every other
    // slot no value.
    record->RefillFieldData(m_nFillSlotCount);
    for (int16_t slot : m_arrFillEmptySlots) record->ClearFieldData(slot);
    const bool pendingNew = record == m_pEditRecord && (m_nUpdateState == 1 || m_nUpdateState == 2);
    if (pendingNew) {
        for (const COVFieldFill& fill : m_arrFillSlots) record->AssignFieldData(fill.slot, std::string_view());
        return;
    }
    if (columns.size() < m_arrFillViews.size()) {
        // The row's columns are read in one pass; a column beyond the row reads as empty.
        const int read = m_pDataList->DataViews(m_arrFillViews.data(), static_cast<int>(m_arrFillViews.size()));
        for (size_t column = static_cast<size_t>(read); column < m_arrFillViews.size(); ++column)
            m_arrFillViews[column] = std::string_view();
        columns = m_arrFillViews;
    }
    record->FillFieldData(m_arrFillWhole.data(), m_arrFillWhole.size(), columns.data());
    if (m_arrFillDateParts.empty()) return;
    // Styles may select a date or a time column as a date-time: the field's part, as the row reads.
    for (size_t i = 0; i < m_arrFillDateParts.size(); ++i) {
        const auto& [fill, type] = m_arrFillDateParts[i];
        m_arrFillPartViews[i] = OVDateTimePart(type, columns[static_cast<size_t>(fill.column)]);
    }
    record->FillFieldData(m_arrFillPartSlots.data(), m_arrFillPartSlots.size(), m_arrFillPartViews.data());
}

bool COVSqlObj::IdsLater(bool judged) const {
    return !judged && m_bOneTableList && m_nFillMode == 1 && !m_bForwardOnly && m_mapPutIds.empty();
}

uint16_t COVSqlObj::DoAddListRow(COVRecord* record, int& added) {
    added = 0;
    COVSqlCursor* cursor = m_pCursor.get();
    // Asked once a row: without a search in memory every row is kept as it comes.
    const bool judged = RowEvalNeeded();
    const bool later = IdsLater(judged);
    const std::span<const std::string_view> fetched = AddFetchedRow(cursor, later);
    // The record takes the texts the row was made from, unless a related join emptied some.
    const bool emptied = CheckRelatedJoins();
    FillRecordFrom(record, emptied ? std::span<const std::string_view>() : fetched);
    if (m_bFillSlotsStale) BuildFillSlots();
    // The id as a view into the fetched texts (the new row's unless a join emptied some, then into
    // the row); a copy while in-memory searches run, which may move in the list.
    const auto idColumn = static_cast<size_t>(m_nFillIdColumn);
    const std::string_view rowId = m_nFillIdColumn < 0                        ? std::string_view()
                                   : !emptied && idColumn < fetched.size() ? fetched[idColumn]
                                                                             : m_pDataList->DataView(m_nFillIdColumn);
    const std::string copied = judged ? std::string(rowId) : std::string();
    const std::string_view id = copied.empty() ? rowId : copied;
    if (!m_mapPutIds.empty() && m_mapPutIds.count(std::string(id))) return m_pDataList->DeleteRow();
    if (!m_bForwardOnly && m_pDataList->GetCurrentRowIndex() == m_pDataList->GetNumRows() - 1) {
        // Appended at the end: one look-up indexes the id or finds it a duplicate; a row the
        // in-memory search refuses takes its id out again.
        // The row's id is the fetched one unless a join emptied values.
        const int indexed = later && !emptied && m_pDataList->AddIdLater(m_nFillIdColumn) ? 1
                            : m_fetchedIdHash && !emptied ? m_pDataList->AddIdValue(id, *m_fetchedIdHash)
                                                          : m_pDataList->AddIdValue(id);
        if (!indexed) return m_pDataList->DeleteRow();
        int keep = 1;
        const uint16_t status = judged ? EvalRowInMemory(record, keep) : 0;
        if (status || !keep) {
            // Refused only when searches ran: the id is the copy.
            m_pDataList->DeleteIdValue(&copied);
            m_pDataList->DeleteRow();
            return status;
        }
        added = 1;
        return 0;
    }
    if (m_bForwardOnly || !m_pDataList->HasIdValue(id)) {
        int keep = 1;
        if (uint16_t status = judged ? EvalRowInMemory(record, keep) : 0) {
            m_pDataList->DeleteRow();
            return status;
        }
        if (!keep) return m_pDataList->DeleteRow();
        if (!m_bForwardOnly) m_pDataList->AddIdValue(id);
        added = 1;
        return 0;
    }
    return m_pDataList->DeleteRow();
}

std::span<const std::string_view> COVSqlObj::AddFetchedRow(COVSqlCursor* cursor, bool idsLater) {
    int columns = 0;
    cursor->GetNumCols(columns);
    const auto count = static_cast<size_t>(std::max(columns, 0));
    if (m_bFillSlotsStale) BuildFillSlots();
    // A row the connector made is kept as it is, else one is made of its texts.
    const COVMadeRow made = cursor->TakeMadeRow();
    // The texts of the row's columns, and empty ones after them up to the last filled column: the
    // connector's views of the row it made where they reach that far, else copies of the views
    // (the connector keeps the texts until its next fetch).
    std::span<const std::string_view> texts;
    if (made && made.views && count >= m_arrFillViews.size()) {
        texts = {made.views, count};
    } else {
        m_arrFetchValues.resize(std::max(count, m_arrFillViews.size()));
        std::fill(m_arrFetchValues.begin() + static_cast<std::ptrdiff_t>(count), m_arrFetchValues.end(),
                  std::string_view());
        if (made && made.views)
            std::copy(made.views, made.views + count, m_arrFetchValues.begin());
        else if (made)
            COVRowMaker::Views(made.block, m_arrFetchValues.data(), static_cast<int>(count));
        else if (count > 0)
            cursor->GetColTexts(m_arrFetchValues.data(), static_cast<int>(count));
        texts = m_arrFetchValues;
    }
    m_fetchedIdHash.reset();
    if (m_nFillIdColumn >= 0 && static_cast<size_t>(m_nFillIdColumn) < count && !(idsLater && m_pDataList->TakesIdsLater()))
        m_fetchedIdHash = m_pDataList->PrefetchIdSlot(texts[static_cast<size_t>(m_nFillIdColumn)]);
    if (made)
        m_pDataList->AddMadeRow(made, m_nFillMode == 1);
    else
        m_pDataList->AddRowValues(texts.data(), static_cast<int>(count), m_nFillMode == 1);
    return texts;
}

uint16_t COVSqlObj::FetchFailure(COVSqlCursor* cursor, int repeated) {
    const uint16_t status = cursor->GetErrorCode() ? cursor->GetErrorCode() : OVMSG_CURSOR_FETCH_FAILED;
    SetErrorMsg(status, nullptr, cursor);
    // The trace has the failure once, when the database gave it.
    if (!repeated) LogSqlError();
    return status;
}

uint16_t COVSqlObj::AddListRow(COVRecord* record, int& added) {
    added = 0;
    COVSqlCursor* cursor = m_pCursor.get();
    if (!cursor || !m_pDataList || cursor->m_bEndOfData || cursor->m_bClosedAtMax) return 0;
    // A fetch that failed before is not the end of the data: it is reported again.
    if (cursor->m_bFetchFailed) return FetchFailure(cursor, 1);
    if (m_nFillMode == 1) {
        m_pDataList->GotoLastRow();
    } else {
        m_pDataList->GotoFirstRow();
    }
    // A fetched row fills the record, and the in-memory search registers it on the row as it
    // judges it: when no row is kept, the record holds the current row again (none: no values),
    // registered as it was (only a search in memory moves the registration).
    const bool judged = record && RowEvalNeeded();
    COVSqlObj* const registeredWith = judged ? record->m_pSqlObj : nullptr;
    const std::string registeredId = judged ? record->m_strRegisteredId : std::string();
    int filled = 0;
    auto restoreRecord = [&] {
        if (!record || !filled) return;
        FillRecord(record);
        if (!judged) return;
        if (record->m_pSqlObj == this && record->m_strRegisteredId != registeredId) UnRegisterRecord(record);
        if (registeredWith == this && !registeredId.empty() && !record->m_pSqlObj) {
            ++m_nRegChanges;
            m_regRecords.Put(registeredId, record);
            record->m_pSqlObj = this;
            record->m_strRegisteredId = registeredId;
        }
    };
    while (!added) {
        const int fetched = cursor->NextRecord();
        if (fetched < 0) {
            restoreRecord();
            return FetchFailure(cursor);
        }
        if (fetched != 1) break;
        filled = 1;
        if (uint16_t status = DoAddListRow(record, added)) {
            if (GetErrorCode() != status) SetErrorMsg(status, nullptr, m_pDataList);
            restoreRecord();
            return status;
        }
    }
    if (!added) restoreRecord();
    if (added && m_nFillIdColumn >= 0) OVAssignShort(m_strLastReadId, m_pDataList->DataView(m_nFillIdColumn));
    if (m_bForwardOnly && m_pDataList->GetNumRows() > 1) {
        const int before = m_pDataList->GetCurrentRowIndex();
        m_pDataList->SetCurrentRowIndex(0);
        for (int i = 0; i < before; ++i) {
            m_pDataList->DeleteRow();
            ++m_pDataList->m_nDiscarded;
        }
        m_pDataList->DeleteIdValue(nullptr);
    }
    const int max = GetMaxCursorSize();
    if (max > 0 && m_pDataList->GetNumRows() >= max) {
        cursor->Close();
        cursor->m_bClosedAtMax = 1;
    }
    return 0;
}

uint16_t COVSqlObj::FillList(int count, int& complete) {
    complete = 1;
    COVSqlCursor* cursor = m_pCursor.get();
    if (!cursor || !m_pDataList) return 0;
    int added = 1;
    while (added && (count < 0 || m_pDataList->GetNumRows() < count)) {
        if (uint16_t status = AddListRow(nullptr, added)) {
            complete = 0;
            return status;
        }
    }
    if (!added || cursor->m_bEndOfData) return 0;
    long left = 0;
    if (!cursor->GetNumRowsLeft(left)) {
        complete = 0;
        return 0;
    }
    // The connector holds the rest of the result already: it is taken in now.
    do {
        if (uint16_t status = AddListRow(nullptr, added)) {
            complete = 0;
            return status;
        }
    } while (added);
    return 0;
}

void COVSqlObj::AddNewListRow(COVRecord* record) {
    if (!record || !m_pDataList) return;
    if (m_bForwardOnly) m_pDataList->Empty();
    if (record != m_pEditRecord) m_pDataList->GotoFirstRow();
    if (m_nUpdateState == 2) {
        m_pDataList->AppendRow(0);
    } else {
        m_pDataList->InsertRow(0);
    }
    const bool edited = record == m_pEditRecord;
    const int separateExtension = GetExtensionType() == 2;
    COVSqlField* field = nullptr;
    int position = 0;
    for (int more = EnumAllSqlFields(1, kSelectListFilter, field, position); more;
         more = EnumAllSqlFields(0, kSelectListFilter, field, position)) {
        if ((separateExtension && field->IsExtensionField()) || field->m_nColumn < 0) continue;
        const std::string* value = nullptr;
        if (edited) {
            record->GetNewFieldData(field->m_nSlot, value);
        } else {
            record->GetFieldData(field->m_nSlot, value);
        }
        if (value && !value->empty()) m_pDataList->SetDataValue(field->m_nColumn, *value);
    }
    COVSqlField* idField = nullptr;
    const std::string* id = nullptr;
    if (IsSqlField("Id", idField)) {
        // A new record being edited holds its id as a new value: the row is found by it.
        if (edited) record->GetNewFieldData(idField->m_nSlot, id);
        if (!id || id->empty()) record->GetFieldData(idField->m_nSlot, id);
    }
    if (id && !id->empty()) m_pDataList->AddIdValue(*id);
}

uint16_t COVSqlObj::AddRecListRow(COVRecord* record, int position) {
    if (!record || !m_pDataList) return 0;
    const int rows = m_pDataList->GetNumRows();
    uint16_t status = 0;
    if (position > 0) {
        if (position - 1 >= rows) {
            m_pDataList->GotoLastRow();
            m_pDataList->AppendRow(0);
        } else {
            status = m_pDataList->SetCurrentRowIndex(position - 1);
            if (!status) m_pDataList->InsertRow(0);
        }
    } else if (position + rows <= 0) {
        // Counted from the end past the first row: in front of it.
        m_pDataList->GotoFirstRow();
        m_pDataList->InsertRow(0);
    } else {
        status = m_pDataList->SetCurrentRowIndex(position + rows - 1);
        if (!status) m_pDataList->AppendRow(0);
    }
    if (status) {
        SetErrorMsg(status, nullptr, m_pDataList);
        return status;
    }
    COVSqlField* field = nullptr;
    int index = 0;
    for (int more = EnumAllSqlFields(1, kSelectListFilter, field, index); more;
         more = EnumAllSqlFields(0, kSelectListFilter, field, index)) {
        if (field->m_nColumn < 0) continue;
        const std::string* value = nullptr;
        record->GetFieldData(field->m_nSlot, value);
        if (uint16_t failed = m_pDataList->SetDataValue(field->m_nColumn, value ? *value : std::string())) {
            SetErrorMsg(failed, nullptr, m_pDataList);
            return failed;
        }
    }
    return 0;
}
