/*
 * Offers the model's find definitions, takes values for the chosen one's fields and either
 * searches with them in a view or creates a record from them. onInitDialog lists the finds that
 * have a view the user can open. OnListSelChange loads the selected find's fields, views and
 * applet name into members, where field i belongs to box i and m_strValues[i]; onOK and
 * OnEditCreateRecord work from these. The frame manager keeps the last find and its values beyond
 * the dialog's life, and OnQueryEnterQuery brings them back.
 */
#include "uiframe/dialogs/find_dlg.h"

#include <algorithm>
#include <memory>

#include "common/string_utils.h"
#include "common/udf_applet.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/buscomp/undo.h"
#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/system.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"

COVFindDlg::COVFindDlg(COVFrameMgr* frameMgr, ovui::Window* parent, const char* findName)
    : ovui::Dialog(OVDLG_FIND, parent), m_pFrameMgr(frameMgr), m_strFindName(findName ? findName : "") {}

COVFindDlg::~COVFindDlg() = default;

// Makes a quoted prefix search: Smi becomes "Smi*", and a value that already ends in a star gets
// no second one. The quotes go on last, so the star is inside them. An empty value would give a
// bare star, so callers test for that first.
std::string COVFindDlg::Pattern(const std::string& value) {
    std::string pattern = value;
    if (pattern.empty() || pattern.back() != '*') pattern += '*';
    AddQuotes(pattern, '"');
    return pattern;
}

void COVFindDlg::doDataExchange(ovui::DataExchange& dx) {
    for (int i = 0; i < OV_FIND_BOXES; ++i) ovui::ddxText(dx, OVIDC_FIND_VALUE + uint32_t(i), m_strValues[i]);
}

// Access is asked first, so no definition is fetched for a view the user may not open. GetViewDef
// reports success with 0, and the pointer is tested as well.
bool COVFindDlg::IsOpenable(const std::string& view) const {
    COVUdfView* def = nullptr;
    COVModel* model = m_pFrameMgr->GetModel();
    return model->IsViewAccessible(view) && model->GetViewDef(view, def, 1) == 0 && def;
}

// Reads the boxes themselves, because m_strValues follows them only after updateData(true).
void COVFindDlg::EnableOK() {
    bool any = false;
    for (int i = 0; i < OV_FIND_BOXES; ++i)
        if (ovui::Window* box = getDlgItem(OVIDC_FIND_VALUE + uint32_t(i)); box && !box->text().empty()) any = true;
    if (ovui::Window* ok = getDlgItem(uint32_t(ovui::IDOK))) ok->enable(any);
}

bool COVFindDlg::onInitDialog() {
    updateData(false);
    if (ovui::Window* ok = getDlgItem(uint32_t(ovui::IDOK))) ok->enable(false);
    COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
    auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(OVIDC_FIND_LIST));
    if (!model || !list) {
        endDialog(ovui::IDCANCEL);
        return false;
    }
    // The model's default is asked for only when neither the caller nor an earlier search names a
    // find.
    if (m_strFindName.empty() && m_pFrameMgr->m_strLastFind.empty()) model->GetDefaultFindName(m_strFindName);
    int selected = -1;
    COVFindDef* def = nullptr;
    int position = 0;
    // The first argument 1 starts the enumeration and 0 continues it; position carries the place
    // from call to call. Both calls must share the same variable.
    for (int more = model->EnumFindDefs(1, def, position); more; more = model->EnumFindDefs(0, def, position)) {
        if (!def || std::none_of(def->m_viewNames.begin(), def->m_viewNames.end(),
                                 [this](const std::string& view) { return IsOpenable(view); }))
            continue;
        const int at = list->addString(def->m_name);
        // Names are added in step with the list rows, because the selected row is later used as an
        // index into this array.
        m_arrFindNames.push_back(def->m_name);
        if (ov::EqualsNoCase(def->m_name, m_strFindName) || ov::EqualsNoCase(def->m_name, m_pFrameMgr->m_strLastFind))
            selected = at;
    }
    if (m_arrFindNames.empty()) {
        m_pFrameMgr->SetErrorMsg(OVMSG_FIND_NOTHING, m_strAppletName.c_str());
        m_pFrameMgr->ProcessError();
        endDialog(ovui::IDCANCEL);
        return false;
    }
    // The first row is the fallback when no name matched. In Win32 a selection set by code sends
    // no LBN_SELCHANGE, so the handler is called directly to load the find's fields.
    list->setCurSel(selected >= 0 ? selected : 0);
    OnListSelChange();
    centerWindow();
    return false;
}

// Rebuilds all that depends on the selected find. Old values are dropped first, so text typed for
// one find cannot reach the fields of another. Without a definition the count stays 0, which hides
// every box and empties the title.
void COVFindDlg::OnListSelChange() {
    for (std::string& value : m_strValues) value.clear();
    updateData(false);
    if (ovui::Window* first = getDlgItem(OVIDC_FIND_VALUE)) gotoDlgCtrl(first);
    auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(OVIDC_FIND_LIST));
    const int sel = list ? list->getCurSel() : -1;
    COVFindDef* def = nullptr;
    if (sel >= 0 && size_t(sel) < m_arrFindNames.size())
        m_pFrameMgr->GetModel()->GetFindDef(m_arrFindNames[size_t(sel)], def);
    m_arrFindFields.clear();
    m_arrViewNames.clear();
    m_strAppletName.clear();
    int count = 0;
    if (def) {
        // Fields beyond the number of boxes are left out. This keeps m_arrFindFields no longer
        // than m_strValues, which onOK and OnEditCreateRecord index with the same number.
        count = std::min(int(def->m_fields.size()), OV_FIND_BOXES);
        for (int i = 0; i < count; ++i) m_arrFindFields.push_back(def->m_fields[size_t(i)]->m_fieldName);
        m_arrViewNames = def->m_viewNames;
        m_strAppletName = def->m_appletName;
    }
    const std::string& suffix = m_pFrameMgr->GetLocalString(OVSTR_FIND_LABEL_SUFFIX);
    for (int i = 0; i < OV_FIND_BOXES; ++i) {
        ovui::Window* label = getDlgItem(OVIDC_FIND_LABEL + uint32_t(i));
        ovui::Window* box = getDlgItem(OVIDC_FIND_VALUE + uint32_t(i));
        if (i < count) {
            const COVUdfField& field = *def->m_fields[size_t(i)];
            if (label) label->setText((field.m_caption.empty() ? field.m_fieldName : field.m_caption) + suffix);
            if (m_pPresetValues) {
                // Preset values are matched by field name, not by position, so one without a box
                // in this find is ignored.
                auto it = m_pPresetValues->find(field.m_fieldName);
                if (it != m_pPresetValues->end()) m_strValues[i] = it->second;
            }
        }
        for (ovui::Window* w : {label, box})
            if (w) w->show(i < count ? ovui::SW_SHOW : ovui::SW_HIDE);
    }
    // The presets serve one selection only; a find picked later starts with empty boxes.
    m_pPresetValues = nullptr;
    setText(def ? def->m_displayName : std::string());
    // Puts the presets into the boxes. EnableOK has to follow, since it looks at the boxes.
    updateData(false);
    EnableOK();
}

void COVFindDlg::OnChangeFind() { EnableOK(); }

void COVFindDlg::onOK() {
    ovui::WaitCursor wait;
    // Brings the typed text into m_strValues, which the rest of the method uses. If it fails, the
    // dialog stays open and nothing has changed.
    if (!updateData(true)) return;
    endDialog(ovui::IDOK);
    std::string view;
    // The first view in the definition's order that can be opened wins.
    for (const std::string& name : m_arrViewNames)
        if (IsOpenable(name)) {
            view = name;
            break;
        }
    if (auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(OVIDC_FIND_LIST)); list && list->getCurSel() >= 0)
        m_pFrameMgr->m_strLastFind = m_arrFindNames[size_t(list->getCurSel())];
    if (!m_pFrameMgr->m_pLastFindValues) m_pFrameMgr->m_pLastFindValues = std::make_unique<CStringArray>();
    // Blank boxes are saved as well, so position i still means box i when the values come back.
    // Saving happens before the search, so a search that fails can be repeated too.
    m_pFrameMgr->m_pLastFindValues->assign(std::begin(m_strValues), std::end(m_strValues));
    // A view the user may not open is never built: the finds were listed for one, so none now
    // is the same refusal as none when the dialog opened.
    if (view.empty()) {
        m_pFrameMgr->SetErrorMsg(OVMSG_FIND_NOTHING, m_strAppletName.c_str());
        m_pFrameMgr->ProcessError();
        return;
    }
    // The view has to be built before the applet is looked up among its frames.
    if (!m_pFrameMgr->BuildView(view.c_str(), BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr)) return;
    COVFrame* frame = nullptr;
    if (m_strAppletName.empty())
        frame = m_pFrameMgr->m_frames.empty() ? nullptr : m_pFrameMgr->m_frames.front();
    else
        frame = m_pFrameMgr->GetFrame(m_strAppletName.c_str());
    if (!frame) {
        m_pFrameMgr->SetErrorMsg(OVMSG_FIND_NO_APPLET, m_strAppletName.c_str());
        m_pFrameMgr->ProcessError();
        return;
    }
    m_pFrameMgr->FrameHasFocus(frame);
    COVBusComp* bc = frame->GetBusComp();
    if (!bc) return;
    // A field whose box is blank still gets a spec, an empty one, so each field of the find is
    // set. The first error ends the method before the query is executed.
    for (size_t i = 0; i < m_arrFindFields.size(); ++i) {
        const std::string& name = m_arrFindFields[i];
        std::string pattern;
        if (!m_strValues[i].empty()) {
            COVField* field = nullptr;
            if (bc->ValidateFieldDef(name, field)) {
                m_pFrameMgr->ProcessError(bc);
                return;
            }
            pattern = Pattern(m_strValues[i]);
            // For a multi-valued field, Smi becomes EXISTS ("Smi*").
            if (field->IsMultiValued()) pattern = "EXISTS (" + pattern + ")";
        }
        if (bc->SetSearchSpec(name, pattern, 0, 0)) {
            m_pFrameMgr->ProcessError(bc);
            return;
        }
    }
    if (m_pFrameMgr->m_pQueryCombo) m_pFrameMgr->m_pQueryCombo->setCurSel(-1);
    // Home runs only after Execute has returned 0; an error from either is shown.
    if (bc->Execute(0, 0, 0) || bc->Home()) m_pFrameMgr->ProcessError(bc);
}

// Tells whether the typed values can become a new record in this frame. A null frame gives false,
// so OnEditCreateRecord can use the frame once this has passed.
bool COVFindDlg::CanCreateRecord(COVFrame* frame) const {
    COVBusComp* bc = frame ? frame->GetBusComp() : nullptr;
    if (!bc) return false;

    COVUdfFrame* def = nullptr;
    // A nonzero result of GetFrameDef means failure, and the applet's definition may forbid
    // inserting.
    if (m_pFrameMgr->GetModel()->GetFrameDef(frame->GetName(), def) || !def || def->m_noInsert) return false;
    if (frame->IsMultiRecSelected() || bc->IsInQueryState() || !bc->CanInsert(1)) return false;
    COVSqlObj* sqlObj = nullptr;
    bc->GetSqlObj(sqlObj);
    if (bc->CanAssociate() && sqlObj && sqlObj->CanAssociate()) return false;
    // The current view must belong to the selected find, because the values are meant for that
    // find's fields.
    return std::find(m_arrViewNames.begin(), m_arrViewNames.end(), m_pFrameMgr->m_strViewName) != m_arrViewNames.end();
}

void COVFindDlg::OnEditCreateRecord() {
    COVFrame* frame = m_pFrameMgr->GetActiveFrame();
    // Both checks come before endDialog, so a refusal leaves the dialog open with its text.
    if (!CanCreateRecord(frame) || !updateData(true)) return;
    endDialog(ovui::IDOK);
    COVBusComp* bc = frame->GetBusComp();
    // This undo entry and EndUndo at the end enclose the new record and its field values. The loop
    // between them uses continue and not return, so that EndUndo is reached.
    bc->AddUndo(new COVUndoAction(m_pFrameMgr->GetLocalString(OVSTR_FIND_NEW_RECORD)));
    // The applet's new record: a component without an association list takes it directly.
    frame->OnActionsNewrecord();
    for (size_t j = 0; j < m_arrFindFields.size(); ++j) {
        if (m_strValues[j].empty()) continue;
        const std::string& name = m_arrFindFields[j];
        // A field with a pick list is filled by picking a record, not by writing the text.
        if (bc->HasPickList(name.c_str())) {
            PickFromValues(bc, int(j));
            continue;
        }
        COVFieldItem* item = nullptr;
        for (COVFieldItem* candidate : frame->GetFieldItems())
            if (candidate->m_strFieldName == name) {
                item = candidate;
                break;
            }
        // A field that the applet does not show or does not let the user change is skipped without
        // a message.
        if (!item || !frame->CanUpdate(item)) continue;
        // ToStored changes its argument, so it gets a copy. Text it cannot convert leaves the
        // field unset.
        std::string stored = m_strValues[j];
        if (!item->ToStored(stored, 0)) continue;
        int ok = 1;
        frame->SetFieldValue(item, stored.c_str(), ok);
    }
    bc->EndUndo(1);
}

// Narrows the field's pick list by the typed values and picks the record if exactly one is left.
// When none or several remain, the field stays unfilled and no message appears.
void COVFindDlg::PickFromValues(COVBusComp* busComp, int field) {
    COVBusComp* pick = nullptr;
    if (busComp->GetPickList(m_arrFindFields[size_t(field)].c_str(), pick) || !pick) return;
    pick->SetSearchSpec("");
    // Starts at the field being filled, as the caller's loop has already dealt with the earlier
    // ones. Later values narrow the choice: with Acme for this field and Paris for the next, both
    // conditions apply if the pick list maps both fields.
    for (size_t k = size_t(field); k < m_arrFindFields.size(); ++k) {
        if (m_strValues[k].empty()) continue;
        COVPickMapDef* map = nullptr;
        int index = 0;
        std::string pickField;
        for (int more = pick->EnumPickMapDefs(1, map, index); more; more = pick->EnumPickMapDefs(0, map, index))
            if (map && map->m_field == m_arrFindFields[k]) {
                pickField = map->m_pickField;
                break;
            }
        COVField* def = nullptr;
        // The pattern is a text prefix with a star, so date, number and multi-valued fields are
        // left out of the search, as are fields the pick map does not name.
        if (pickField.empty() || !pick->GetFieldDef(pickField, def) || def->IsDateBased() || def->IsNumberBased() ||
            def->IsMultiValued())
            continue;
        // Quoted as the search quotes: a quote in the value stays inside the literal.
        pick->SetSearchSpec(pickField, Pattern(m_strValues[k]), 0, 0);
    }
    // An error or an empty result only means that nothing can be picked, so the message is
    // cleared.
    if (pick->Execute(0, 0, 0) || pick->Home() || pick->CheckActiveRow()) {
        pick->ClearErrorMsg();
        return;
    }
    // Exactly one record: there is no next one.
    if (pick->NextRecord() == 0) return;
    pick->ClearErrorMsg();
    if (pick->PickCurrentRow()) m_pFrameMgr->ProcessError(pick);
}

void COVFindDlg::OnQueryNewQuery() {
    for (std::string& value : m_strValues) value.clear();
    updateData(false);
    EnableOK();
}

// Brings back the last search's find and values. If there has been none, or its find is not in the
// list, the boxes are just cleared.
void COVFindDlg::OnQueryEnterQuery() {
    auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(OVIDC_FIND_LIST));
    const CStringArray* last = m_pFrameMgr->m_pLastFindValues.get();
    int at = -1;
    if (list && last && !m_pFrameMgr->m_strLastFind.empty())
        for (int i = 0; i < list->getCount(); ++i)
            if (list->getText(i) == m_pFrameMgr->m_strLastFind) at = i;
    if (at < 0) return OnQueryNewQuery();
    list->setCurSel(at);
    // Must run before the saved values are copied, because it empties m_strValues.
    OnListSelChange();
    for (size_t i = 0; i < size_t(OV_FIND_BOXES) && i < last->size(); ++i) m_strValues[i] = (*last)[i];
    updateData(false);
    EnableOK();
}

bool COVFindDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    // The boxes have consecutive identifiers, so one range test covers them.
    if (id >= OVIDC_FIND_VALUE && id < OVIDC_FIND_VALUE + OV_FIND_BOXES && code == ovui::EN_CHANGE)
        return OnChangeFind(), true;
    if (id == OVIDC_FIND_LIST && code == ovui::LBN_SELCHANGE) return OnListSelChange(), true;
    return ovui::Dialog::onCommand(id, code, control);
}

bool COVFindDlg::preTranslateMessage(ovui::Message& msg) {
    // In Win32 a negative key state means the key is down. A key message carries a virtual key
    // code, which for letters is the capital, so 'N' matches with or without Shift.
    if (msg.message == ovui::WM_KEYUP && ovui::system().keyState(ovui::VK_CONTROL) < 0) {
        switch (msg.wParam) {
            case 'N':
                OnEditCreateRecord();
                return true;
            case 'Q':
                OnQueryNewQuery();
                return true;
            case 'R':
                OnQueryEnterQuery();
                return true;
            default:
                break;
        }
    }
    return ovui::Dialog::preTranslateMessage(msg);
}
