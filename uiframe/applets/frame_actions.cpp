// The record and query actions of an applet: new, copy, delete, cancel, undo and redo of
// records, the moves between records and record sets, the queries, the alphabet tab bar's quick
// query, and the availability tests that enable the commands. Each action that writes pending
// changes first does so through PostChangesToBC, and every action shows the wait cursor.
#include <string>

#include "common/string_utils.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "platform/core/text.h"
#include "platform/ui/edit.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "uiframe/applets/drill_down.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/controls/alpha_tab_bar.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"

namespace {

// What a move returns when it was not tried: no component, query mode, or pending changes that
// would not post.
constexpr uint16_t kNothingDone = 0xFFFF;
// Preset before GetActiveRow is called, so a call that leaves the row untouched reads as having no
// row.
constexpr uint16_t kActionNoRow = 0xFFFF;
constexpr uint16_t kMsgNoPopup = 21468;
constexpr uint16_t kAlphaTabSearchName = 20518;
constexpr uint16_t kConfirmDelete = 22225, kBoxCaption = 25287;
constexpr uint16_t kTextUndoDelete = 22151, kTextRedoRecord = 22152, kTextRestoreRecord = 22153, kTextUndoEdits = 22154;
constexpr uint16_t kPrintApplet = 20747, kPrintList = 22024, kEditClass = 23374;
// The ids of the lettered tabs form one range of a hundred; the "all" tab's id lies outside it and
// has to be tested by itself.
constexpr unsigned kFirstTab = 11000, kLastTab = 11099, kAllTab = 11350;
// The data manager's SQL style preference; style 4 cannot merge records.
constexpr int kSqlStylePreference = 2, kStyleWithoutMerge = 4;

// The status of GetActiveRow is not looked at: only a row number other than the preset one counts
// as an active record, and a null component gives false.
bool HasActiveRecord(COVBusComp* bc) {
    uint16_t row = kActionNoRow;
    if (bc) bc->GetActiveRow(row);
    return row != kActionNoRow;
}

// Whether the component has an association list to pick from.
bool HasAssocList(COVBusComp* bc) {
    COVSqlObj* sql = nullptr;
    if (bc) bc->GetSqlObj(sql);
    return sql && sql->CanAssociate();
}

void Beep() { ovui::Prompt::instance().beep(ovui::MB_OK); }

}  // namespace

// --- New, copy and delete -----------------------------------------------------------------------

void COVFrame::NewRecord(int) {
    // Both tests must hold to take the association route: the component allows it and its SQL
    // object has a list to pick from. Otherwise this is a plain new record. CanNewAndBOL tests the
    // same pair when it enables the command.
    if (m_pBusComp && m_pBusComp->CanAssociate() && HasAssocList(m_pBusComp)) {
        if (!PostChangesToBC(1)) return;
        // The association popup is hosted by the popups, which cannot be made yet.
        if (m_pFrameMgr) {
            // The message is set on the frame manager itself, so ProcessError is called without a
            // component here, unlike the failures that the component reports.
            m_pFrameMgr->SetErrorMsg(kMsgNoPopup);
            m_pFrameMgr->ProcessError();
        }
        return;
    }
    OnActionsNewrecord();
}

void COVFrame::OnActionsNewrecord() {
    if (!m_pBusComp) return;
    ovui::WaitCursor wait;
    if (!PostChangesToBC(1)) return;
    // An applet that names another one for its new records stops here with the message. The
    // pending changes are already posted by then, but no record is made.
    if (!m_strNewRecordApplet.empty()) {
        // The popup applet's host comes with the popups: it cannot be made yet.
        if (m_pFrameMgr) {
            m_pFrameMgr->SetErrorMsg(kMsgNoPopup);
            m_pFrameMgr->ProcessError();
        }
        return;
    }
    uint16_t status = 0;
    // The position decides both where to go first and the flag for the insert: 2 goes to the end
    // and passes 0, 3 goes to the first record and passes 1, 0 stays on the current record and
    // passes 1, and other values stay and pass 0.
    if (m_nNewRecordPosition == 2)
        status = m_pBusComp->End();
    else if (m_nNewRecordPosition == 3)
        status = m_pBusComp->Home();
    if (status != 0) {
        if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
        return;
    }
    const int before = m_nNewRecordPosition == 0 || m_nNewRecordPosition == 3 ? 1 : 0;
    if (m_pBusComp->NewRecord(before) != 0 && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
    SetFirstEditableControlFocus();
}

void COVFrame::OnActionsBasedOnLast() {
    if (!m_pBusComp) return;
    ovui::WaitCursor wait;
    if (!PostChangesToBC(1)) return;
    // The flag is worked out as for a new record, but positions 2 and 3 do not move first: a move
    // would change the active record before the copy is made.
    const int before = m_nNewRecordPosition == 0 || m_nNewRecordPosition == 3 ? 1 : 0;
    if (m_pBusComp->CopyRecord(before) != 0 && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
    SetFirstEditableControlFocus();
}

void COVFrame::OnActionsDeleteitem() {
    if (!m_pBusComp) return;
    ovui::WaitCursor wait;
    DeletePopup();
    // The typed text is saved before anything is asked. If nothing could be saved, the redo item
    // and its text are emptied together so that no earlier edit stays behind in them.
    if (!StoreRedoData(1)) {
        m_pRedoItem = nullptr;
        m_strRedoText.clear();
    }
    // With nothing to keep, the edit field goes at once. With a redo item it stays until the
    // delete is confirmed, so a user who answers no still has the field with the typed text.
    if (!m_pRedoItem) DeleteDynUIField();
    ovui::Prompt& prompt = ovui::Prompt::instance();
    const std::string caption = GetLocalString(kBoxCaption);
    int ask = 0;
    if (m_pBusComp->VerifyCanDelete(ask) != 0) {
        // A failure with ask left at 0 is a plain refusal and is shown as an error; with ask set,
        // it is a question whose answer decides.
        if (!ask) {
            if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
            return;
        }
        // The component asks the user with its own message, "no" first.
        uint16_t number = 0;
        int more = 0;
        std::string text;
        // The text has to be fetched before the component's message is cleared. Clearing it keeps
        // the question from turning up later as an error.
        m_pBusComp->GetErrorMsg(0, number, text, more);
        m_pBusComp->ClearErrorMsg();
        const uint32_t type = ovui::MB_YESNO | ovui::MB_ICONWARNING | ovui::MB_DEFBUTTON2;
        if (prompt.messageBox(this, text, caption, type) != ovui::IDYES) return;
    } else if (COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr;
               prefs && prefs->GetConfirmOnDeleteRecord()) {
        // Reached only when VerifyCanDelete raised nothing, so the user gets at most one question.
        // Without a frame manager or preferences the delete goes ahead unasked.
        if (prompt.messageBox(this, GetLocalString(kConfirmDelete), caption, ovui::MB_YESNO | ovui::MB_ICONQUESTION) != ovui::IDYES)
            return;
    }
    if (m_pRedoItem) DeleteDynUIField();
    if (m_pBusComp->DeleteRecord(1) != 0) {
        if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
        StoreRedoData(0);
    }
}

// --- Cancel, undo and redo ------------------------------------------------------------------------

void COVFrame::OnActionsCancelRecord() {
    if (!m_pBusComp) return;
    ovui::WaitCursor wait;
    DeletePopup();
    // The text must be saved while the edit field still exists, since the next call removes it.
    // The result then picks the branch below: a pending commit comes first, then typed text, then
    // a pending delete, then a redo.
    const int saved = StoreRedoData(1);
    DeleteDynUIField();
    uint16_t status = 0;
    if (m_pBusComp->IsCommitPending()) {
        status = m_pBusComp->UndoRecord(1);
        // The redo item is dropped only when the undo worked and this call saved no text; after a
        // failed undo it is left as it was.
        if (status == 0 && !saved) {
            m_pRedoItem = nullptr;
            m_strRedoText.clear();
        }
    } else if (saved) {
        // Only typed text: the controls show the record again, and a second cancel brings it back.
        if (HasActiveRecord(m_pBusComp)) NotifyNewRecordData();
        // The typed text has used up this cancel, so a delete that is still pending is written
        // here and not undone.
        if (m_pBusComp->IsDeleteRecordPending()) status = m_pBusComp->WriteRecord();
    } else if (m_pBusComp->IsDeleteRecordPending()) {
        status = m_pBusComp->UndoDelete();
        StoreRedoData(0);
    } else {
        // With nothing left to cancel, the command works the other way and repeats what was
        // cancelled before. Without a redo action the status stays 0 and no error is shown.
        if (m_pBusComp->GetRedoRecordAction()) status = m_pBusComp->RedoRecord();
        StoreRedoData(0);
    }
    if (status != 0 && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
}

void COVFrame::OnActionsUndo() {
    if (!m_pBusComp) return;
    ovui::WaitCursor wait;
    // Asked before the edit field is removed, because the answer depends on the text in it.
    const bool modified = IsCurrentFieldModified() != 0;
    DeletePopup();
    DeleteDynUIField();
    // Typed text that has not been posted counts as the first step of undo: it is thrown away and
    // the record shown again, while the component's own undo is left for the next call.
    if (modified) {
        NotifyNewRecordData();
        return;
    }
    m_pActiveItem = nullptr;
    setFocus();
    if (m_pBusComp->Undo() != 0 && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
}

void COVFrame::OnActionsRedo() {
    if (!m_pBusComp) return;
    ovui::WaitCursor wait;
    const bool modified = IsCurrentFieldModified() != 0;
    DeletePopup();
    DeleteDynUIField();
    // Unlike undo, this does not stop after dropping the typed text: the component's redo still
    // runs.
    if (modified) NotifyNewRecordData();
    if (m_pBusComp->Redo() != 0 && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
}

int COVFrame::HasUndo() { return m_pBusComp ? m_pBusComp->HasUndo() : 0; }
int COVFrame::HasRedo() { return m_pBusComp ? m_pBusComp->HasRedo() : 0; }

// --- Moves ----------------------------------------------------------------------------------------

namespace {
// What every move shares: nothing without a component or in query mode, the pending changes
// written first, the failures shown and the ends of the records only beeped.
template <typename Move>
uint16_t RecordMove(COVFrame& frame, Move move, uint16_t beepOn, bool selectField) {
    COVBusComp* bc = frame.GetBusComp();
    if (!bc || bc->IsInQueryState()) return kNothingDone;
    ovui::WaitCursor wait;
    // A failed post stops the move, so the user stays on the record whose changes were not
    // accepted.
    if (!frame.PostChangesToBC(1)) return kNothingDone;
    const uint16_t status = move(*bc);
    if (status == 0) {
        // Only the single steps to the next and previous record ask for this; first, last and the
        // set moves pass false.
        if (selectField) frame.SelectCurrentField();
        return 0;
    }
    // The status is not 0 here, so a beepOn of 0, as the first and last moves pass, matches
    // nothing and their failures go to ProcessError.
    if (status == beepOn) {
        // The end of the records is not shown as an error, so its message is removed from the
        // component. The caller still gets the status.
        bc->ClearErrorMsg();
        // Only running out of next rows updates the track text; reaching the start just beeps.
        if (status == OVMSG_NO_NEXT_ROW) frame.UpdateTrackText(frame.IsFrameActive() ? 2 : 1);
        Beep();
    } else if (COVFrameMgr* mgr = frame.GetFrameMgr()) {
        mgr->ProcessError(bc);
    }
    return status;
}
}  // namespace

uint16_t COVFrame::OnActionsFirstrecord() {
    return RecordMove(*this, [](COVBusComp& bc) { return bc.Home(); }, 0, false);
}

uint16_t COVFrame::OnActionsLastrecord() {
    return RecordMove(*this, [](COVBusComp& bc) { return bc.End(); }, 0, false);
}

uint16_t COVFrame::OnActionsNextrecord() {
    return RecordMove(*this, [](COVBusComp& bc) { return bc.NextRecord(); }, OVMSG_NO_NEXT_ROW, true);
}

uint16_t COVFrame::OnActionsPreviousrecord() {
    return RecordMove(*this, [](COVBusComp& bc) { return bc.PriorRecord(); }, OVMSG_NO_PRIOR_ROW, true);
}

uint16_t COVFrame::OnActionsNextset() {
    // Copied to a local because the lambda receives only the component and captures this number by
    // value.
    const uint16_t registration = m_nRegistration;
    return RecordMove(*this, [registration](COVBusComp& bc) { return bc.NextSet(registration); }, OVMSG_NO_NEXT_ROW, false);
}

uint16_t COVFrame::OnActionsPreviousset() {
    const uint16_t registration = m_nRegistration;
    return RecordMove(*this, [registration](COVBusComp& bc) { return bc.PriorSet(registration); }, OVMSG_NO_PRIOR_ROW, false);
}

void COVFrame::OnActionsRefresh() {
    if (!m_pBusComp) return;
    ovui::WaitCursor wait;
    std::string id;
    // The id is read before the query runs again, as it is the only way back to the same record
    // afterwards. A failed read or an empty id counts as having none, and the message of a failed
    // read is cleared below.
    const bool hasId = HasActiveRecord(m_pBusComp) && m_pBusComp->GetIdValue(id) == 0 && !id.empty();
    m_pBusComp->ClearErrorMsg();
    if (m_pBusComp->Execute(0, 0, 0) != 0) {
        if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
        return;
    }
    // A record the new query no longer returns gives way to the first.
    if (hasId && m_pBusComp->PositionById(id, 0) == 0) return;
    const uint16_t status = m_pBusComp->Home();
    // A query that finds no rows is a normal result, so the end-of-rows statuses are not reported.
    if (status != 0 && !COVBusComp::IsEndOfRows(status) && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
}

// --- Queries --------------------------------------------------------------------------------------

void COVFrame::NewQuery() {
    if (!m_pBusComp) return;
    ovui::WaitCursor wait;
    if (!PostChangesToBC(1)) return;
    // The main toolbar's query list comes with the toolbars.
    if (COVBusObj* bo = m_pFrameMgr ? m_pFrameMgr->m_pBusObj : nullptr) bo->SetNamedQuery("");
    // RefineQuery tests the component and posts again, because it is also a command of its own.
    // The two differ only in the named query that is reset here.
    RefineQuery();
}

void COVFrame::RefineQuery() {
    if (!m_pBusComp) return;
    ovui::WaitCursor wait;
    if (!PostChangesToBC(1)) return;
    if (m_pBusComp->BeginQuery() != 0 && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
}

void COVFrame::ExecuteQuery() {
    if (!m_pBusComp) return;
    ovui::WaitCursor wait;
    // Posting comes first so that what is typed in the active field is part of the query that
    // runs.
    if (!PostChangesToBC(1)) return;
    if (m_pBusComp->Execute(0, 0, 0) != 0) {
        if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
        return;
    }
    const uint16_t status = m_pBusComp->Home();
    if (status != 0 && !COVBusComp::IsEndOfRows(status) && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
    setFocus();
}

void COVFrame::OnActionsCancelQuery() {
    // Leaving query mode posts nothing: the edit field is removed with whatever was typed in it,
    // and the component then undoes the query.
    if (!m_pBusComp || !m_pBusComp->IsInQueryState()) return;
    ovui::WaitCursor wait;
    DeletePopup();
    DeleteDynUIField();
    if (m_pBusComp->UndoQuery() != 0 && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
    SetFirstEditableControlFocus();
}

void COVFrame::OnActionsClear() { ClearFrame(); }
void COVFrame::OnActionsClearScreen() { ClearFrame(); }
void COVFrame::OnActionsDeletelist() { ClearFrame(); }

void COVFrame::OnPreExecNamedQuery() {
    // The focus is reported only while a popup is open.
    if (m_pPopup && m_pFrameMgr) m_pFrameMgr->FrameHasFocus(this);
}

// --- The alphabet tab bar's quick query -------------------------------------------------------------

std::string COVFrame::AlphaTabSearch(const COVAlphaTabBar& bar, unsigned id, const std::string& field, bool ignoreCase) {
    // Builds the search text for one tab. An empty result means there is nothing to search by: no
    // letters, the "all" tab, or letters that could not be turned into a literal.
    const char* letters = bar.GetTabText(id);
    if (!letters || !*letters || bar.IsAllTab(id)) return {};
    const std::string f = SearchFieldRef(field);
    const std::string like = ignoreCase ? " ~LIKE " : " LIKE ";
    // The letters as search literals: the pattern's wildcard inside its quotes.
    auto prefix = [&](std::string text, std::string& out) {
        // The text is taken by value because the conversion rewrites it in place. For field F and
        // letter A this adds F LIKE and the quoted A*, or ~LIKE when case is ignored.
        if (!FieldDataToPrefixSearch(text, "*")) return false;
        out += f + like + text;
        return true;
    };
    auto literal = [](std::string text, std::string& out) {
        if (!FieldDataToSearch(text)) return false;
        out += text;
        return true;
    };
    const std::string tab = letters;
    std::vector<std::string> chars;
    // Split by character and not by byte, so a letter that takes several bytes stays whole.
    for (size_t at = 0; at < tab.size(); at = ov::NextChar(tab, at)) chars.push_back(tab.substr(at, ov::CharLength(tab, at)));
    std::string out;
    // A prefix tab uses its text as one piece: "Mc" finds what starts with Mc, not what starts
    // with M or c.
    if (bar.IsPrefixTab(id)) return prefix(tab, out) ? out : std::string();
    if (bar.IsRangeTab(id)) {
        // There is at least one character, as empty letters returned above. Only the two ends of
        // the range count; whatever stands between them, such as a dash, is not used.
        const std::string& first = chars.front();
        const std::string& last = chars.back();
        // For A-C this gives (F >= A AND F <= C) OR (F >= a AND F <= c) OR, and the part after the
        // loop completes it.
        for (const auto& [low, high] : {std::pair{first, last}, std::pair{ov::ToLowerFolding(first), ov::ToLowerFolding(last)}}) {
            out += "(" + f + " >= ";
            if (!literal(low, out)) return {};
            out += " AND " + f + " <= ";
            if (!literal(high, out)) return {};
            out += ") OR ";
        }
        // The last letter needs a prefix test of its own: "Cable" sorts after "C", so F <= C alone
        // would leave it out. This part also closes the OR that the loop leaves at the end.
        out += "(";
        if (!prefix(last, out)) return {};
        return out + ")";
    }
    // On any other tab each character is a prefix by itself: "XYZ" becomes F LIKE X* OR F LIKE Y*
    // OR F LIKE Z*.
    for (size_t i = 0; i < chars.size(); ++i) {
        if (i) out += " OR ";
        if (!prefix(chars[i], out)) return {};
    }
    return out;
}

// Returns 0 when the command is not for the tab bar, and 1 once it has been taken up, even if a
// later step fails.
int COVFrame::OnAlphaTabBarCommand(COVFieldItem* item, unsigned id) {
    if (!((id >= kFirstTab && id <= kLastTab) || id == kAllTab)) return 0;
    if (!m_pAlphaTabBar || !m_pAlphaTabBar->GetTabText(id)) return 0;
    // Comes before the tab changes, so if the field cannot be activated or the changes are not
    // accepted, the old tab stays marked.
    if (!SetFieldActive(item) || !PostChangesToBC(1)) return 1;
    m_pAlphaTabBar->SetActiveTab(id);
    m_pAlphaTabBar->invalidate();
    // Paints the new tab at once, so it does not have to wait until the query is over.
    m_pAlphaTabBar->updateWindow();
    ovui::WaitCursor wait;
    COVUdfFrame* def = nullptr;
    COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
    // Any status but 0 is a failure; the definition is then set to null, which skips the search
    // below.
    if (model && model->GetFrameDef(m_strName, def)) def = nullptr;
    if (def && m_pBusComp) {
        const std::string& name = GetLocalString(kAlphaTabSearchName);
        uint16_t status = 0;
        if (id == kAllTab || m_pAlphaTabBar->IsAllTab(id)) {
            status = m_pBusComp->SetNamedSearch(name, "", 0);
        } else {
            COVField* field = nullptr;
            if (m_pBusComp->ValidateFieldDef(def->m_alphaTabField, field) != 0 || !field) {
                if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
                return 1;
            }
            const COVSqlField* sql = field->GetSqlField();
            // Without an SQL field the comparison counts as case-sensitive and uses plain LIKE.
            const std::string text = AlphaTabSearch(*m_pAlphaTabBar, id, def->m_alphaTabField, sql && sql->IsCaseInsensitive());
            status = m_pBusComp->SetNamedSearch(name, text, 0);
        }
        if (status != 0 && m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
        if (m_pBusComp->Execute(0, 0, 0) != 0) {
            if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
        } else if (const uint16_t home = m_pBusComp->Home(); home != 0 && !COVBusComp::IsEndOfRows(home) && m_pFrameMgr) {
            m_pFrameMgr->ProcessError(m_pBusComp);
        }
    }
    // The tab bar's item was made active above. If it still is, it is released and the frame takes
    // the focus; if another item has become active meanwhile, that one is left alone.
    if (item && item == m_pActiveItem) {
        m_pActiveItem = nullptr;
        setFocus();
    }
    return 1;
}

// --- Availability ---------------------------------------------------------------------------------

int COVFrame::CanCancelRecordEdits(unsigned* textId) {
    // When the answer is 0 the caller's textId is not written, so it must not be read then.
    if (!textId || !m_pBusComp || IsInQueryMode() || IsMultiRecSelected()) return 0;
    // The tests run in the order in which OnActionsCancelRecord acts: edits first, then a pending
    // delete, then a redo. Change both together, or the command's text will not match what it
    // does.
    if (m_pBusComp->IsCommitPending() || IsCurrentFieldModified()) {
        *textId = kTextUndoEdits;
        return 1;
    }
    const bool redo = m_pBusComp->GetRedoRecordAction() != 0;
    if (m_pBusComp->IsDeleteRecordPending()) {
        *textId = redo ? kTextUndoDelete : kTextRestoreRecord;
        return 1;
    }
    if (redo) {
        *textId = kTextRedoRecord;
        return 1;
    }
    return 0;
}

int COVFrame::CanNewAndBOL(int newRecord, int allowAssociation) {
    if (!m_pBusComp || m_bNoInsert || IsMultiRecSelected() || IsInQueryMode()) return 0;
    // A new record needs either the right to insert or, if the caller allows it, an association
    // list. A copy needs the right to insert and an active record to copy from; association does
    // not help there.
    if (newRecord)
        return m_pBusComp->CanInsert(1) || (allowAssociation && m_pBusComp->CanAssociate() && HasAssocList(m_pBusComp)) ? 1 : 0;
    return m_pBusComp->CanInsert(1) && HasActiveRecord(m_pBusComp) ? 1 : 0;
}

int COVFrame::CanDeleteRecord() {
    return m_pBusComp && !m_bNoDelete && !IsMultiRecSelected() && m_pBusComp->CanDelete() && !IsInQueryMode() ? 1 : 0;
}

int COVFrame::CanDrillDownDefault() {
    COVDrillDownField* drillDown = nullptr;
    // The order matters: GetDefaultDrillDown has to fill the pointer before CanNavigate is given
    // it.
    return m_pBusComp && GetDefaultDrillDown(drillDown) && CanNavigate(drillDown) && !IsInQueryMode() && !IsMultiRecSelected() ? 1
                                                                                                                                 : 0;
}

int COVFrame::CanExecuteQuery() { return m_pBusComp && !m_bNoQuery ? 1 : 0; }

int COVFrame::CanFileImport() {
    if (!m_pBusComp) return 0;
    COVImportObjDef* import = nullptr;
    // The statuses of both calls are ignored; the pointers start as null and are judged by what
    // they hold afterwards. Import needs a definition, a component without a parent, type 0, and
    // the right to add records.
    m_pBusComp->GetImportObjDef(import);
    COVBusComp* parent = nullptr;
    m_pBusComp->GetParentBusComp(parent);
    return import && !parent && m_pBusComp->GetBusCompType() == 0 && CanNewAndBOL(1, 1) ? 1 : 0;
}

int COVFrame::CanGotoFirstRecord() {
    return m_pBusComp && m_pBusComp->CheckActiveRow() == 0 && !m_bNoNavigation && !IsInQueryMode() ? 1 : 0;
}

int COVFrame::CanHelpAboutRecord() { return m_pBusComp && !IsInQueryMode() && HasActiveRecord(m_pBusComp) ? 1 : 0; }

int COVFrame::CanInvertSelection() {
    return m_pBusComp && !m_bNoSelection && !IsInQueryMode() && HasActiveRecord(m_pBusComp) ? 1 : 0;
}

int COVFrame::CanSelectAll() { return CanInvertSelection(); }

int COVFrame::CanMergeRecords() {
    if (!m_pBusComp) return 0;
    int style = 0;
    COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
    // Only a style that was read and equals 4 rules merging out. Without a model, or when the
    // preference cannot be read, the other tests decide.
    if (model && model->GetSystemPreference(kSqlStylePreference, style) == 0 && style == kStyleWithoutMerge) return 0;
    if (m_bNoMerge || m_bNoDelete || m_bNoUpdate || !m_pBusComp->CanMergeRecords() || !IsMultiRecSelected() || IsInQueryMode())
        return 0;
    long selected = 0;
    m_pBusComp->GetNumSelected(selected);
    // At least one selected record besides the current one is needed. Two selected with the
    // current one among them leave 1, which is enough; the current one alone leaves 0.
    if (m_pBusComp->IsCurRecordSelected()) --selected;
    return selected > 0 ? 1 : 0;
}

int COVFrame::CanNewQuery() { return m_pBusComp && !m_bNoNewQuery && m_pBusComp->CanQuery() ? 1 : 0; }

int COVFrame::CanRedo() {
    return m_pBusComp && !m_bNoUpdate && !IsInQueryMode() && !IsMultiRecSelected() && HasRedo() ? 1 : 0;
}

int COVFrame::CanUndo() {
    // Typed text counts even when the component has nothing to undo, because OnActionsUndo can
    // throw that text away by itself.
    return m_pBusComp && !m_bNoUpdate && !IsInQueryMode() && !IsMultiRecSelected() && (HasUndo() || IsCurrentFieldModified())
               ? 1
               : 0;
}

int COVFrame::CanShowSortDialog() { return m_pBusComp && CanSort() && m_pBusComp->CanQuery() && !IsInQueryMode() ? 1 : 0; }

int COVFrame::CanUpdateRecords() {
    if (!m_pBusComp || m_bNoUpdate || !m_pBusComp->CanUpdate(0) || !IsMultiRecSelected() || IsInQueryMode()) return 0;
    long selected = 0;
    m_pBusComp->GetNumSelected(selected);
    // More than one record must be selected; unlike in CanMergeRecords, the current one is counted
    // too.
    return selected > 1 ? 1 : 0;
}

// A checkbox can be cleared, though it is left out of cut, copy and paste.
int COVFrame::CanClear() { return m_pActiveItem && CanUpdate(m_pActiveItem) ? 1 : 0; }

// Copying changes nothing, so the right to update is not asked for. A chart can be copied with no
// item active.
int COVFrame::CanCopy() { return (m_pActiveItem && m_pActiveItem->m_nItemType != OV_FIELD_CHECKBOX) || IsChart() ? 1 : 0; }

int COVFrame::CanCut() {
    return m_pActiveItem && m_pActiveItem->m_nItemType != OV_FIELD_CHECKBOX && CanUpdate(m_pActiveItem) ? 1 : 0;
}

int COVFrame::CanPaste() {
    // An active item decides alone. Without one, the window with the focus is tested: it must be
    // of the edit class, compared without regard to case, and not read-only.
    if (m_pActiveItem) return m_pActiveItem->m_nItemType != OV_FIELD_CHECKBOX && CanUpdate(m_pActiveItem) ? 1 : 0;
    ovui::Window* focus = ovui::Window::focus();
    return focus && ov::EqualsNoCase(focus->className(), GetLocalString(kEditClass)) && !(focus->style() & ovui::ES_READONLY) ? 1 : 0;
}

int COVFrame::CanPrintAll() {
    // One of these is enough: either of two applet names, a chart, or an applet that can invoke
    // "Print".
    return IsLocalString(m_strName.c_str(), kPrintApplet) || IsLocalString(m_strName.c_str(), kPrintList) || IsChart() ||
                   CanInvokeMethod("Print")
               ? 1
               : 0;
}
