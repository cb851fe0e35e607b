/*
 * Lets the user pick up to four fields of the active applet and writes their values into the
 * records of its business component. onInitDialog finds the applet and fills the field boxes; from
 * then on box and edit notifications pass through onCommand to UpdateRow, which keeps a row's edit
 * in step with its field. OK leads to Apply, which first turns the rows into checked work and then
 * walks the records, writing each one. The rows last applied are kept in the frame manager, where
 * RecallRows finds them. Errors are shown through the frame manager too, and Apply puts the
 * component's state back before it returns.
 */
#include "client/change_records_dlg.h"

#include <memory>
#include <vector>

#include "client/velmor_app.h"
#include "common/commonlib.h"
#include "common/datum.h"
#include "common/object_base.h"
#include "datamgr/model/lov_cache.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/bc_state.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/buscomp/undo.h"
#include "platform/core/library.h"
#include "platform/ui/application.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/message.h"
#include "platform/ui/system.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/frame_list.h"
#include "uiframe/shell/frame_mgr.h"

namespace {

constexpr const char* kAppBaseLibrary = "appbase.dll";
constexpr const char* kAppBaseInit = "_APPBASEDLLInit@4";
constexpr const char* kAppBaseExit = "_APPBASEDLLExit@0";

// A multi-valued field whose group takes no value through the parent record.
bool GroupEditOnly(COVBusComp* bc, COVFieldItem* item) {
    // A field that cannot be resolved or has a single value is not group-only, so it remains a
    // candidate.
    COVField* field = nullptr;
    if (item->m_strFieldName.empty() || !bc->GetFieldDef(item->m_strFieldName, field) || !field ||
        !field->IsMultiValued())
        return false;
    COVBusComp* group = nullptr;
    if (bc->GetMvgBusComp(item->m_strFieldName.c_str(), group, 1) != 0 || !group) {
        // The failure only means that nothing is known of the group; its error is cleared so that
        // no later step shows it.
        bc->ClearErrorMsg();
        return false;
    }
    return group->GetMVLinkDef() && group->GetMVLinkDef()->IsGroupEditOnly();
}

// One chosen row, prepared once before the walk. With a query, the text is evaluated anew for each
// record; without one, literal is written as it is, and an empty literal empties the field.
struct WorkRow {
    COVFieldItem* item = nullptr;
    std::unique_ptr<COVQuery> query;
    std::string literal;  // stored form
};

}  // namespace

COVChangeRecordsDlg::COVChangeRecordsDlg(ovui::Window* parent) : ovui::Dialog(kTemplate, parent) {
    // The refusal of an empty required value is the application base's message, in its language
    // pack; its forwarding entry counts this use beside the data manager's.
    m_pAppBase = QRXLoadLibrary(kAppBaseLibrary);
    auto init = m_pAppBase ? m_pAppBase->EntryAs<int16_t (*)(const char*)>(kAppBaseInit) : nullptr;
    // Without the init entry the library is dropped at once, so a non-null m_pAppBase means that
    // init was called. The destructor relies on this to call exit only after init.
    if (!init) {
        m_pAppBase.reset();
        return;
    }
    const COVVelmorApp* app = OVGetApp();
    init(app && !app->m_strResourceLanguage.empty() ? app->m_strResourceLanguage.c_str() : "ENU");
}

COVChangeRecordsDlg::~COVChangeRecordsDlg() {
    if (!m_pAppBase) return;
    if (auto exit = m_pAppBase->EntryAs<void (*)()>(kAppBaseExit)) exit();
}

bool COVChangeRecordsDlg::onInitDialog() {
    for (int r = 0; r < kRows; ++r) {
        // The cast gives null for a control that is absent or of another class, so each use of
        // these arrays tests the pointer first.
        m_fieldBoxes[size_t(r)] = dynamic_cast<ovui::ComboBox*>(getDlgItem(kFirstFieldBox + uint32_t(r)));
        m_valueEdits[size_t(r)] = dynamic_cast<ovui::Edit*>(getDlgItem(kFirstValueEdit + uint32_t(r)));
    }
    m_pFrameMgr = OVGetFrameMgr();
    m_pFrame = m_pFrameMgr ? m_pFrameMgr->GetActiveFrame() : nullptr;
    COVBusComp* bc = m_pFrame ? m_pFrame->GetBusComp() : nullptr;
    // The leading null becomes a blank entry in each box. SelectedItem returns null for it just as
    // for no selection, so choosing it takes the row out of the apply.
    std::vector<COVFieldItem*> candidates = {nullptr};
    // A list applet's columns follow its form's controls.
    std::vector<COVFieldItem*> controls;
    if (m_pFrame) {
        controls = m_pFrame->GetFieldItems();
        if (auto* list = dynamic_cast<COVFrameList*>(m_pFrame))
            for (unsigned i = 0; i < list->GetNumColumns(); ++i) controls.push_back(list->GetColumn(i));
    }
    if (m_pFrame)
        for (COVFieldItem* item : controls) {
            if (item->m_strCaption.empty() || !m_pFrame->CanUpdate(item)) continue;
            if (bc && GroupEditOnly(bc, item)) continue;
            candidates.push_back(item);
        }
    for (int r = 0; r < kRows; ++r) {
        if (ovui::ComboBox* box = m_fieldBoxes[size_t(r)])
            for (COVFieldItem* item : candidates) {
                const int at = box->addString(item ? item->m_strCaption : std::string());
                // The pointer is stored at the index addString returned, so it stays with its
                // caption wherever the box places the entry. The items belong to the applet; the
                // box only refers to them.
                box->setItemData(at, reinterpret_cast<uintptr_t>(item));
            }
        if (ovui::Edit* edit = m_valueEdits[size_t(r)]) edit->enable(false);
    }
    centerWindow();
    return true;
}

COVFieldItem* COVChangeRecordsDlg::SelectedItem(int row) const {
    ovui::ComboBox* box = m_fieldBoxes[size_t(row)];
    const int at = box ? box->getCurSel() : -1;
    return at < 0 ? nullptr : reinterpret_cast<COVFieldItem*>(box->getItemData(at));
}

void COVChangeRecordsDlg::UpdateRow(int row, bool fromChange, bool fromSelection) {
    // The setText calls below can raise a change notification that comes back here through
    // onCommand; m_bBusy turns that nested call away. Every path past this line must therefore
    // reach the reset at the end.
    if (m_bBusy || row < 0 || row >= kRows) return;
    m_bBusy = 1;
    ovui::Edit* edit = m_valueEdits[size_t(row)];
    COVFieldItem* item = SelectedItem(row);
    if (!edit) {
    } else if (!item) {
        edit->enable(false);
        edit->setText("");
    } else {
        edit->enable(true);
        std::string text = edit->text();
        // An expression is not held to the field's length, since its text is not what gets stored.
        // It is not checked here either; Apply parses it.
        if (!text.empty() && text[0] == '=') {
            edit->setLimitText(0);
        } else {
            const int limit = item->m_nMaxLength;
            edit->setLimitText(limit > 0 ? limit : 0);
            // The text may have been typed for a longer field or before any limit was set. With a
            // maximum of 10, a text of 14 characters keeps its first 10.
            if (limit > 0 && int(text.size()) > limit) {
                text.resize(size_t(limit));
                edit->setText(text);
            }
            // While the user is typing only the length is enforced, because a half-typed value
            // would often fail the conversion. The full check runs when the edit loses the focus
            // or another field is chosen.
            if (!text.empty() && !fromChange) {
                bool invalid = false;
                if (item->m_nDataType == DTYPE_BOOL) {
                    // A Boolean is accepted in either case: "y" becomes "Y" and passes, while
                    // "yes" becomes "YES" and is invalid. The cast is needed because toupper is
                    // undefined for negative char values.
                    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
                    invalid = text != "Y" && text != "N";
                }
                std::string stored = text;
                // Both conversions work in place, so after the round trip stored holds the display
                // form, and the edit shows the value as the field itself would write it.
                if (!invalid && item->ToStored(stored, 0) && item->ToDisplay(stored, 0)) {
                    edit->setText(stored);
                } else if (fromSelection) {
                    // The value was left over from the row's previous field, so it is dropped
                    // without a message. A value the user has just typed gets the error and the
                    // focus back instead.
                    edit->setText("");
                } else if (m_pFrameMgr) {
                    m_pFrameMgr->SetErrorMsg(kMsgBadValue);
                    m_pFrameMgr->ProcessError();
                    edit->setFocus();
                }
            }
        }
    }
    m_bBusy = 0;
}

void COVChangeRecordsDlg::ClearRows() {
    for (int r = 0; r < kRows; ++r) {
        // The selection goes before the text: a change notification from setText then finds no
        // field, and UpdateRow leaves the edit empty and disabled.
        if (ovui::ComboBox* box = m_fieldBoxes[size_t(r)]) box->setCurSel(-1);
        m_values[size_t(r)].clear();
        if (ovui::Edit* edit = m_valueEdits[size_t(r)]) {
            edit->setText("");
            edit->enable(false);
        }
    }
}

void COVChangeRecordsDlg::RecallRows() {
    // Rows are recalled only for the applet they were applied on, as their captions may mean
    // nothing on another. In any other case the command clears the rows.
    if (!m_pFrameMgr || !m_pFrame || m_pFrameMgr->m_strChangeRecordsApplet != m_pFrame->GetName() ||
        !m_pFrameMgr->m_pChangeRecordsFields || !m_pFrameMgr->m_pChangeRecordsValues)
        return ClearRows();
    const CStringArray& fields = *m_pFrameMgr->m_pChangeRecordsFields;
    const CStringArray& values = *m_pFrameMgr->m_pChangeRecordsValues;
    for (int r = 0; r < kRows; ++r) {
        const std::string caption = size_t(r) < fields.size() ? fields[size_t(r)] : std::string();
        m_values[size_t(r)] = size_t(r) < values.size() ? values[size_t(r)] : std::string();
        if (ovui::ComboBox* box = m_fieldBoxes[size_t(r)]) box->setCurSel(box->findStringExact(-1, caption));
        if (ovui::Edit* edit = m_valueEdits[size_t(r)]) {
            m_bBusy = 1;  // the text set is no user's change
            edit->setText(m_values[size_t(r)]);
            m_bBusy = 0;
            edit->enable(!caption.empty());
        }
    }
}

void COVChangeRecordsDlg::ReadValues() {
    for (int r = 0; r < kRows; ++r)
        if (ovui::Edit* edit = m_valueEdits[size_t(r)]) m_values[size_t(r)] = edit->text();
}

bool COVChangeRecordsDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    // The control's row is its distance from the first id: a selection change from 15648 concerns
    // row 2, and an edit notification from 15641 row 1.
    if (id >= kFirstFieldBox && id < kFirstFieldBox + kRows && code == ovui::CBN_SELCHANGE)
        return UpdateRow(int(id - kFirstFieldBox), false, true), true;
    if (id >= kFirstValueEdit && id < kFirstValueEdit + kRows && (code == ovui::EN_CHANGE || code == ovui::EN_KILLFOCUS))
        return UpdateRow(int(id - kFirstValueEdit), code == ovui::EN_CHANGE, false), true;
    return ovui::Dialog::onCommand(id, code, control);
}

bool COVChangeRecordsDlg::preTranslateMessage(ovui::Message& msg) {
    // A negative key state means that Ctrl is still held when the letter is released. Returning
    // true keeps the key from the dialog's normal handling.
    if (msg.message == ovui::WM_KEYUP && ovui::system().keyState(ovui::VK_CONTROL) < 0) {
        if (msg.wParam == 'Q') return ClearRows(), true;
        if (msg.wParam == 'R') return RecallRows(), true;
    }
    return ovui::Dialog::preTranslateMessage(msg);
}

void COVChangeRecordsDlg::onOK() {
    ovui::Window* ok = getDlgItem(ovui::IDOK);
    // Apply pumps messages during its walk, so an enabled OK button could start a second apply
    // inside the first.
    if (ok) ok->enable(false);
    const bool done = Apply();
    if (ok) ok->enable(true);
    if (done) ovui::Dialog::onOK();
}

bool COVChangeRecordsDlg::Apply() {
    ReadValues();
    // With no applet or component there is nothing to write; true lets the dialog close.
    if (!m_pFrameMgr || !m_pFrame || !m_pFrame->GetBusComp()) return true;
    COVFrameMgr& mgr = *m_pFrameMgr;
    COVFrame& frame = *m_pFrame;
    COVBusComp& bc = *frame.GetBusComp();
    // The rows are recorded as they are read, before each one is checked, so a refused value can
    // still be recalled. Rows without a field stay blank in both arrays.
    mgr.m_strChangeRecordsApplet = frame.GetName();
    mgr.m_pChangeRecordsFields = std::make_unique<CStringArray>(size_t(kRows));
    mgr.m_pChangeRecordsValues = std::make_unique<CStringArray>(size_t(kRows));

    // What stops the apply: the object whose error is shown (the frame manager's own when null).
    bool stopped = false;
    COVObjectBase* failedObject = nullptr;
    // Always returns false, so that the walk below can record the error's source and leave in one
    // statement.
    auto stop = [&](COVObjectBase* object) {
        stopped = true;
        failedObject = object;
        return false;
    };

    std::vector<WorkRow> work;
    COVSqlObj* sqlObj = nullptr;
    bc.GetSqlObj(sqlObj);
    for (int r = 0; r < kRows && !stopped; ++r) {
        COVFieldItem* item = SelectedItem(r);
        if (!item) continue;
        const std::string& value = m_values[size_t(r)];
        (*mgr.m_pChangeRecordsFields)[size_t(r)] = item->m_strCaption;
        (*mgr.m_pChangeRecordsValues)[size_t(r)] = value;
        WorkRow row;
        row.item = item;
        if (!value.empty() && value[0] == '=') {
            row.query = std::make_unique<COVQuery>();
            if (sqlObj) {
                row.query->SetFieldResolver(sqlObj);
                row.query->SetRecordSource(sqlObj->GetRecordSource());
            }
            row.query->SetLovSource(COVDataMgrLovSource::ThreadSource());
            // Parse and the component's calls below report failure by a nonzero result. The "=" is
            // cut off first: "=1+2" is parsed as "1+2".
            if (row.query->Parse(value.substr(1))) {
                // The error is copied because the query is destroyed with row at the break, before
                // ProcessError runs.
                mgr.CopyErrorMsg(row.query.get());
                stop(nullptr);
                break;
            }
        } else if (value.empty()) {
            COVField* field = nullptr;
            if (bc.GetFieldDef(item->m_strFieldName, field) && field && field->IsRequired()) {
                mgr.SetErrorMsg(kMsgRequired, item->m_strCaption.c_str());
                stop(nullptr);
                break;
            }
        } else {
            row.literal = value;
            if (!item->ToStored(row.literal, 0)) {
                mgr.SetErrorMsg(kMsgBadValue);
                stop(nullptr);
                break;
            }
        }
        work.push_back(std::move(row));
    }
    // No record and no component state has been touched up to here, so a bad row needs no
    // restoring.
    if (stopped) {
        mgr.ProcessError();
        return false;
    }
    if (work.empty()) return true;

    bool undoOpen = false;
    long count = 0;
    // Zero means that no records were picked out, and the walk then covers the whole result. The
    // two cases prepare and restore the component differently.
    const bool explicitSelection = bc.GetNumSelected(count) != 0;
    COVBCState state;
    bool stateSaved = false;
    uint16_t savedWorkSet = 0;
    const uint16_t registration = frame.GetRegistration();
    long done = 0, failures = 0;
    // The walk pumps messages: meanwhile no close reaches the client, and neither this dialog
    // nor the applet whose records it writes is destroyed under it.
    ovui::LoopScope writing(ovui::LoopScope::Work, {this, &frame});
    // Run in place so that each return, early or not, arrives at the clean-up below. Its result is
    // not used; stopped and failedObject carry the outcome.
    [&] {
        if (explicitSelection) {
            if (state.SaveBCState(&bc, nullptr)) return stop(&bc);
            stateSaved = true;
        } else {
            bc.GetWorkSetSize(registration, savedWorkSet);
            if (bc.SetWorkSetSize(registration, 1, 0)) return stop(&bc);
            bc.DisableNotify();
            if (bc.HasDiscardedResults()) {
                int multi = 0, inverse = 0;
                CStringArray ids;
                // The selection is read before the query runs again and set afterwards, so that
                // the enumeration below still follows it.
                bc.GetSelectionState(multi, inverse, ids);
                if (bc.Execute(1, 0, 1)) return stop(&bc);
                bc.SetSelectionState(multi, inverse, ids);
            }
            if (bc.Home() || bc.SetForwardOnlyMode()) return stop(&bc);
            // What was recorded before cannot be undone over the forward-only walk; the group of
            // this change starts after it is cleared, so that it is undone whole.
            bc.ClearUndo();
        }
        // No group is opened inside an undo or redo already under way; undoOpen remembers whether
        // there is one to end.
        if (!bc.IsUndoRedoInProgress()) {
            bc.AddUndo(new COVUndoAction(mgr.GetLocalString(kStrUndoName), &bc, work.front().item->m_strFieldName));
            undoOpen = true;
        }
        ovui::pausePressed();  // earlier presses do not count
        std::string id;
        for (int first = 1; bc.EnumAllSelections(first, id); first = 0) {
            // Leaving by break is not an error: the group is ended normally, and the records
            // already written stay and are counted in the final message.
            if (ovui::pausePressed()) break;
            if (bc.PositionById(id, 0)) return stop(&bc);
            for (WorkRow& row : work) {
                std::string text = row.literal;
                if (row.query) {
                    COVDatum* result = nullptr;
                    // This must follow PositionById, so that the expression sees the record about
                    // to be written. A null result writes an empty text.
                    if (row.query->Evaluate(result, nullptr, nullptr, 0)) return stop(row.query.get());
                    text.clear();
                    if (result) result->GetAsString(text);
                }
                int ok = 1;
                frame.SetFieldValue(row.item, text.c_str(), ok);
                if (!ok) {
                    // A refused value does not stop the walk; the record's other values are still
                    // written. Values are counted, not records: two refused fields on each of
                    // three records make 6.
                    ++failures;
                    mgr.ClearErrorMsg();
                }
            }
            if (bc.WriteRecord()) return stop(&bc);
            ++done;
            if (!explicitSelection) bc.GetNumSelected(count);
            const uint16_t message = explicitSelection ? (failures ? kMsgProgressFailed : kMsgProgress)
                                                       : (failures ? kMsgAllProgressFailed : kMsgAllProgress);
            mgr.SetStatusBarText(
                OVFormatMessage(message, {std::to_string(done), std::to_string(count), std::to_string(failures)}, 8)
                    .c_str(),
                0);
            ovui::Application::pumpMessages();
        }
        if (undoOpen) bc.EndUndo(1);
        undoOpen = false;
        return true;
    }();

    // A walk stopped between SetFieldValue and a successful WriteRecord leaves a changed record
    // pending, which is taken back here. The ErrorLock matters because bc may itself be the object
    // whose error is shown next.
    if (bc.IsCommitPending()) {
        omguard::ErrorLock lock(bc);
        bc.UndoRecord(0);
    }
    // Still open only when the walk was stopped; the normal end has passed 1 and reset the flag.
    if (undoOpen) bc.EndUndo(0);
    if (stopped) {
        // A null object means that the message was already put into the frame manager itself.
        if (failedObject) mgr.ProcessError(failedObject);
        else mgr.ProcessError();
    }
    if (!explicitSelection) {
        // Undoes the set-up of the walk over all records: the old work set size and the
        // notifications return, then the query runs again and the first record becomes current.
        bc.SetWorkSetSize(registration, savedWorkSet, 0);
        bc.EnableNotify();
        bc.Execute(0, 0, 0);
        bc.Home();
    } else if (stateSaved) {
        // Restored only if the save succeeded; otherwise state holds nothing to go back to.
        state.RestoreBCState(&bc);
        bc.NotifyNewData();
    }
    // The outcome after the component is back, whose notifications would cover it.
    if (!stopped)
        mgr.SetStatusBarText(
            OVFormatMessage(failures ? kMsgDoneFailed : kMsgDone, {std::to_string(done), std::to_string(failures)}, 8)
                .c_str(),
            0);
    return !stopped;
}
