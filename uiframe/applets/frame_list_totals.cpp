// The list applet's total row, its sorting and its merge: the totals of the totalled columns sit in
// one more grid row under the data rows, summed over the work set when it holds the whole query,
// else over the whole query (the component comes back to the same window and row); sorting by
// the cursor's column or through the sort-order dialog.
#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "common/number_value.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/system.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame_list.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/dialogs/list_dlgs.h"
#include "uiframe/shell/documents.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"

namespace {

constexpr uint16_t kTotalsLabel = 22702, kTotalsTrue = 26707, kTotalsIdField = 26723, kTotalsNoActiveRow = 27356;
constexpr uint16_t kSortDescending = 20911;
// The owner's row style of the total row.
constexpr uint32_t kTotalsRowStyle = 0x1;
constexpr uint16_t kTotalsInsert = 1068, kTotalsDelete = 1069, kTotalsChange = 1078;

// One totalled column's sum.
struct TotalSum {
    COVFieldItem* column = nullptr;
    int kind = 0;  // 0 a number, 1 a whole number (integers and booleans), 2 a currency
    // Only the member that fits kind is added to. Integers have a 64-bit sum of their own, so they
    // add up exactly where a double would start rounding and 32 bits would overflow.
    double number = 0;
    long long whole = 0;
    COVCurrency currency;
};

int TotalKind(const COVFieldItem& column) {
    if (column.m_nDataType == DTYPE_CURRENCY) return 2;
    if (column.m_nDataType == DTYPE_BOOL || column.m_nDataType == DTYPE_INTEGER) return 1;
    return 0;
}

}  // namespace

// --- Totals ---------------------------------------------------------------------------------------

void COVFrameList::CanCalculateTotal(int& enable, int& check) {
    // Both answers are cleared first, so an early return means disabled and unchecked. check can
    // be 1 only when enable is.
    enable = check = 0;
    COVUdfFrame* def = nullptr;
    COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
    if (!model || model->GetFrameDef(m_strName, def) || !def) return;
    enable = def->m_totalsAllowed && m_pBusComp && !m_pBusComp->IsInQueryState() ? 1 : 0;
    check = enable && m_bTotalsShown ? 1 : 0;
}

void COVFrameList::NotifyExecute() {
    // A new query makes the cached total texts out of date. The mark is set before the base class
    // acts, so a refill that follows sums again rather than showing them.
    if (m_bTotalsAvailable && m_bTotalsShown) m_bTotalsStale = 1;
    COVFrame::NotifyExecute();
}

// Switches the totals on or off. The total row takes the place of one data row: a work set of 10
// shrinks to 9 when totals go on, and grows back to 10 when they go off.
void COVFrameList::OnActionsCalculateTotal() {
    if (!m_bTotalsAvailable || m_bMultiLineRows || !m_pBusComp || !m_pGrid) return;
    uint16_t size = 0;
    m_pBusComp->GetWorkSetSize(m_nRegistration, size);
    if (m_bTotalsShown) {
        m_bTotalsShown = 0;
        DeleteDynUIField();
        if (m_pBusComp->SetWorkSetSize(m_nRegistration, static_cast<uint16_t>(size + 1), 0) != 0 && m_pFrameMgr)
            m_pFrameMgr->ProcessError(m_pBusComp);
        NotifyNewData();
        return;
    }
    // Pending changes are saved before the work set is resized; if that fails, the totals stay off
    // and nothing has changed.
    if (m_pGrid->rowCount() > 1 && m_pBusComp->WriteRecord() != 0) {
        if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
        return;
    }
    // Set ahead of the refill and the sum, as ShowTotalRow and CalculateTotal both return at once
    // while it is 0.
    m_bTotalsShown = 1;
    // A work set of 0 or 1 rows can't give one up. It keeps its size, and the method ends after
    // the calculation without activating a cell.
    const uint16_t smaller = size > 1 ? static_cast<uint16_t>(size - 1) : 0;
    if (smaller && m_pBusComp->SetWorkSetSize(m_nRegistration, smaller, 0) != 0 && m_pFrameMgr)
        m_pFrameMgr->ProcessError(m_pBusComp);
    NotifyNewData();
    // The refill may have put back cached texts through ShowTotalRow. This call sums afresh and
    // replaces that row.
    CalculateTotal(nullptr);
    if (smaller == 0) return;
    const int row = m_pGrid->cursorRow();
    if (m_pActiveItem && IsOnColumn(m_pActiveItem) && row >= 0)
        SetCellActive(static_cast<uint16_t>(m_pActiveItem->m_nColumn), static_cast<uint32_t>(row), 1);
}

// Sums the columns whose m_bOption is set and writes the results into the last grid row. With only
// given, just that column is summed and its cell rewritten in a total row that is already there;
// with null, the whole row is built again.
void COVFrameList::CalculateTotal(COVFieldItem* only) {
    if (!m_bTotalsAvailable || !m_bTotalsShown || !m_pBusComp || !m_pGrid) return;
    std::vector<TotalSum> sums;
    for (COVFieldItem* column : m_columns) {
        if (!column->m_bOption || (only && column != only)) continue;
        TotalSum& a = sums.emplace_back();
        a.column = column;
        a.kind = TotalKind(*column);
        // For a currency column m_strSecondApplet holds an expression, and EvalFieldExpr replaces
        // it in the local copy with the currency code. If that fails, the sum keeps its default
        // currency.
        if (a.kind == 2 && !column->m_strSecondApplet.empty()) {
            std::string code = column->m_strSecondApplet;
            if (m_pBusComp->EvalFieldExpr(code) == 0) a.currency.SetCurrency(code.c_str());
        }
    }
    const std::string& yes = GetLocalString(kTotalsTrue);
    // Adds one record to every sum. Argument 1 reads the row the work-set walk stands on, and 0
    // reads the component's current record, so it must match the kind of walk that calls it.
    auto add = [&](int fromWorkSet) {
        for (TotalSum& a : sums) {
            if (a.kind == 2) {
                COVCurrency value;
                FieldValue(a.column, value, fromWorkSet);
                a.currency += value;
                continue;
            }
            std::string text;
            FieldValue(a.column, text, fromWorkSet);
            // A boolean total counts the records whose text is the localized true value: true,
            // false, true gives 2. An integer field without digits adds 0.
            if (a.column->m_nDataType == DTYPE_BOOL)
                a.whole += text == yes ? 1 : 0;
            else if (a.kind == 1)
                a.whole += std::strtoll(text.c_str(), nullptr, 10);
            else
                a.number += OVReadDouble(text.c_str());
        }
    };

    long rows = 0;
    uint16_t size = 0;
    m_pBusComp->GetWorkSetSize(m_nRegistration, size);
    const bool known = m_pBusComp->GetNumRows(rows) != 0;
    uint16_t current = kNoRow;
    m_pBusComp->GetActiveRow(m_nRegistration, current);
    // If the work set holds the entire result, the rows at hand are enough and the current record
    // doesn't have to move: 8 records with a size of 10 are summed this way. With 25 records, or a
    // count that isn't known, the whole query has to be walked.
    if (known && rows <= size) {
        // An empty result has no totals rather than zeros.
        if (current == kNoRow) sums.clear();
        for (uint16_t s = m_pBusComp->WSHome(m_nRegistration); s == 0; s = m_pBusComp->WSNextRecord(m_nRegistration)) add(1);
        m_pBusComp->ClearErrorMsg();
    } else {
        // The walk moves away from the current record, so its changes are saved first. If that
        // fails, the method leaves with the total row as it was.
        if (m_pBusComp->WriteRecord() != 0) {
            if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
            return;
        }
        const int notifying = m_pBusComp->IsNotifyEnabled();
        // Each step of the walk would otherwise send the list row notifications. They are switched
        // on again only if they were on before, and no path returns between here and that point; a
        // new early return would leave them off.
        if (notifying) m_pBusComp->DisableNotify();
        uint16_t active = kNoRow;
        std::string id;
        uint16_t status = m_pBusComp->GetActiveRow(m_nRegistration, active);
        if (status == 0 && active == kNoRow) {
            m_pBusComp->SetErrorMsg(kTotalsNoActiveRow);
            status = kTotalsNoActiveRow;
        } else if (status == 0) {
            status = m_pBusComp->WSHome(m_nRegistration);
            // The id remembered is that of the first row of the window, not of the active record,
            // as both have to be restored. If the window shows records 21 to 30 and row 4 is
            // active, the component goes back to record 21, and SetActiveRow(4) then selects
            // record 25.
            if (status == 0) m_pBusComp->WSFieldValue(GetLocalString(kTotalsIdField), id, m_nRegistration);
            if (status == 0) status = m_pBusComp->Home();
            for (; status == 0; status = m_pBusComp->NextRecord()) add(0);
            // Running out of records is the normal end of the walk, so it doesn't count as an
            // error.
            if (COVBusComp::IsEndOfRows(status)) status = 0;
            // Going back is tried even after a failed walk, and the walk's own error is kept in
            // preference to one from going back.
            const uint16_t back = id.empty() ? m_pBusComp->Home() : m_pBusComp->PositionById(id, 0);
            if (status == 0) status = back;
            if (status == 0 && !id.empty()) status = m_pBusComp->SetActiveRow(m_nRegistration, active);
        }
        if (notifying) m_pBusComp->EnableNotify();
        if (status != 0) {
            if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
            // Without an active row nothing was summed, so the totals stay blank rather than
            // showing zeros.
            if (status == kTotalsNoActiveRow) sums.clear();
        }
    }

    auto formatted = [&](TotalSum& a) {
        std::string text;
        const char* format = a.column->m_strDisplayFormat.empty() ? nullptr : a.column->m_strDisplayFormat.c_str();
        if (a.kind == 2) {
            a.currency.GetAsFormattedString(text, format);
        } else if (a.kind == 1) {
            text = std::to_string(a.whole);
            // A sum past the 32-bit range is formatted as the number it is, never wrapped.
            const bool fits = a.whole >= INT32_MIN && a.whole <= INT32_MAX;
            if (format && fits) COVInteger(static_cast<int32_t>(a.whole)).GetAsFormattedString(text, format);
            else if (format) COVNumber(static_cast<double>(a.whole)).GetAsFormattedString(text, format);
        } else {
            COVNumber(a.number).GetAsFormattedString(text, format);
        }
        return text;
    };

    if (only) {
        // A single column can be updated only in a total row that already exists; if the column
        // isn't totalled, there is nothing to write.
        if (sums.empty() || !m_bTotalRowShown) return;
        const int row = m_pGrid->rowCount() - 1;
        m_pGrid->setPointer(only->m_nColumn, row);
        m_pGrid->setCellText(CutToSlot(formatted(sums.front()), SlotLength(*only)));
        std::vector<std::string> texts;
        // The row is read back after the cell was changed, so that the cached texts match the grid
        // and the next refill shows the new total.
        m_pGrid->readRecord(texts);
        m_totalTexts = texts;
        ResetTotalStyle();
        return;
    }
    std::vector<std::string> texts(m_columns.size());
    // Texts are placed by the column's own number, which has to be a valid index into m_columns.
    for (TotalSum& a : sums) texts[static_cast<size_t>(a.column->m_nColumn)] = CutToSlot(formatted(a), SlotLength(*a.column));
    // The label goes into the first visible text column that has no total and isn't a check box.
    // If there is no such column, the row stays without a label.
    for (COVFieldItem* column : m_columns)
        if (!column->m_bOption && !column->m_bHidden && column->m_nDataType == DTYPE_TEXT &&
            column->m_nItemType != OV_FIELD_CHECKBOX) {
            texts[static_cast<size_t>(column->m_nColumn)] = CutToSlot(GetLocalString(kTotalsLabel), SlotLength(*column));
            break;
        }
    const int column = std::max(0, m_pGrid->cursorColumn());
    if (m_bTotalRowShown) {
        // The old total is deleted before the new one is appended, so the grid never holds two.
        m_pGrid->setPointer(column, m_pGrid->rowCount() - 1);
        m_pGrid->deleteRecord();
    } else if (m_pGrid->rowCount() > size) {
        // No total is shown yet, but the grid holds more rows than the work set, so the last one
        // gives up its place to the total.
        m_pGrid->setPointer(column, ovui::CDataTbl::LastRow);
        m_pGrid->deleteRecord();
    }
    AppendRecord(texts, ovui::CDataTbl::AppendRow);
    m_totalTexts = texts;
    m_bTotalRowShown = 1;
    m_bTotalsStale = 0;
    ResetTotalStyle();
}

// A changed value affects one column, so only that one is summed again. A record inserted or
// deleted affects them all, and any other operation is ignored.
void COVFrameList::ReCalculateTotal(uint16_t op, COVFieldItem* column) {
    if (!m_bTotalRowShown) return;
    if (op == kTotalsChange) {
        if (column && column->m_bOption) CalculateTotal(column);
        return;
    }
    if (op != kTotalsInsert && op != kTotalsDelete) return;
    bool any = false;
    for (COVFieldItem* c : m_columns) any = any || c->m_bOption;
    if (any) CalculateTotal(nullptr);
}

void COVFrameList::ResetTotalStyle() {
    if (!m_bTotalRowShown || !m_pGrid || m_pGrid->rowCount() == 0) return;
    // Relies on the total being the last grid row. The style is set by row number, so it has to be
    // applied again whenever the row is replaced.
    const int row = m_pGrid->rowCount() - 1;
    m_pGrid->setRowStyle(row, kTotalsRowStyle);
    COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr;
    const ovui::Color back{prefs ? prefs->GetListBackColor(0) : 0xFFFFFFu};
    const ovui::Color text{prefs ? prefs->GetListTextColor(0) : 0u};
    const ovui::Font* data = m_pFrameMgr ? m_pFrameMgr->GetDataFont(m_pFrameMgr->GetFontSizeIndex()) : nullptr;
    for (COVFieldItem* column : m_columns) {
        // Cells of drill-down columns get the ordinary data font and list colours here, so a total
        // doesn't look like something to drill into. Without preferences the colours are black on
        // white.
        if (!column->m_bDrillDown) continue;
        if (data) m_pGrid->setCellFont(column->m_nColumn, row, *data);
        m_pGrid->setCellColors(column->m_nColumn, row, {back, text, back, text, back});
    }
}

// --- Sorting ----------------------------------------------------------------------------------------

int COVFrameList::CanSort() {
    if (!m_pBusComp || !m_pGrid || m_pBusComp->IsInQueryState()) return 0;
    const COVFieldItem* column = GetColumn(static_cast<unsigned>(std::max(0, m_pGrid->cursorColumn())));
    return column && !column->m_strFieldName.empty() && m_pBusComp->CanSort(column->m_strFieldName.c_str()) ? 1 : 0;
}

void COVFrameList::OnActionsSortOne(int ascending) {
    if (!m_pBusComp || !m_pGrid) return;
    ovui::WaitCursor wait;
    // Executing the query replaces the records, so pending edits are posted first, and a refusal
    // stops the sort.
    if (!PostChangesToBC(1)) return;
    const int columnIndex = std::max(0, m_pGrid->cursorColumn());
    COVFieldItem* column = GetColumn(static_cast<unsigned>(columnIndex));
    if (!column || column->m_strFieldName.empty()) return;
    // The sort specification is the field name alone for ascending order, with the localized
    // suffix added for descending.
    std::string spec = column->m_strFieldName;
    if (!ascending) spec += GetLocalString(kSortDescending);
    // Each step runs only if the one before it succeeded, so the status at the end is that of the
    // first failure.
    uint16_t status = m_pBusComp->SetSortSpec(spec, 1);
    if (status == 0) status = m_pBusComp->Execute(0, 0, 0);
    if (status == 0) status = m_pBusComp->Home();
    if (status != 0) {
        if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
        return;
    }
    // Back to the column on the row of the record the query made current: the row the cursor
    // was on before holds another record now.
    uint16_t row = kNoRow;
    m_pBusComp->GetActiveRow(m_nRegistration, row);
    // Comparing with DataRows() rather than the grid's row count keeps the total row from being
    // activated.
    if (row != kNoRow && row < DataRows()) SetCellActive(static_cast<uint16_t>(columnIndex), row, 0);
    assert(CursorOnCurrentRecord());
}

void COVFrameList::OnActionsSortDlg() {
    if (!m_pBusComp) return;
    // Read once, before the dialog opens. In query mode the editor is closed and the sort order is
    // only stored; otherwise edits are posted and the query is run again at once.
    const bool query = m_pBusComp->IsInQueryState() != 0;
    if (query) {
        DeletePopup();
        DeleteDynUIField();
    } else if (!PostChangesToBC(1)) {
        return;
    }
    COVFrListSortOrderDlg dialog(this, this);
    if (dialog.doModal() != ovui::IDOK) return;
    ovui::WaitCursor wait;
    std::string spec;
    dialog.GetSortSpec(spec);
    uint16_t status = m_pBusComp->SetSortSpec(spec, 1);
    if (status == 0 && !query) status = m_pBusComp->Execute(0, 0, 0);
    if (status == 0 && !query) status = m_pBusComp->Home();
    if (status != 0 && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
    assert(CursorOnCurrentRecord());
}

void COVFrameList::OnSortOrder() {
    if (CanSort()) OnActionsSortDlg();
}

// Less strict than CanSort: the dialog covers more than the cursor's column, so that column
// needn't be sortable.
int COVFrameList::CanUpdateSortOrder() { return m_pBusComp && !m_pBusComp->IsInQueryState() ? 1 : 0; }

// --- Merging --------------------------------------------------------------------------------------------

void COVFrameList::OnActionsMergeRecords() {
    if (!m_pBusComp) return;
    ovui::WaitCursor wait;
    if (!PostChangesToBC(1)) return;
    if (m_pBusComp->MergeRecords() != 0) {
        if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
        return;
    }
    SetFirstEditableControlFocus();
}

void COVFrameList::ShowTotalRow() {
    if (!m_bTotalsAvailable || !m_bTotalsShown || !m_pGrid) return;
    // The cached texts are reused after a refill, which saves walking the query again. They can't
    // be used when a query has been executed since, or when their number no longer matches the
    // columns.
    if (m_bTotalsStale || m_totalTexts.size() != m_columns.size()) {
        CalculateTotal(nullptr);
        return;
    }
    // Appends without looking for an older total row, so it has to follow a refill that emptied
    // the grid, as in NotifyNewData.
    AppendRecord(m_totalTexts, ovui::CDataTbl::AppendRow);
    m_bTotalRowShown = 1;
    ResetTotalStyle();
}
