/*
 * Fills two information dialogs from the frame manager's current state. The view dialog first
 * collects its controls through updateData, then turns each applet's sector cells into box
 * numbers, merges the boxes an applet covers and writes captions over them. The record dialog
 * works the other way round: it reads the active component's fields into strings, swaps user ids
 * for login names, and only then calls updateData to show them. Its second mode reads the same
 * fields through the link and is opened from the first as a nested modal dialog.
 */
#include "uiframe/dialogs/about_view_dlg.h"

#include <algorithm>
#include <cstdlib>

#include "common/date_value.h"
#include "common/udf_app.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "platform/ui/button.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/font.h"
#include "platform/ui/static_control.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"

namespace {

// The configuration's application title, else the product's name.
constexpr uint16_t kStrDefaultTitle = 25289;

// Reads the frame manager without a null test, so callers check it first, as onInitDialog does.
std::string ApplicationTitle(COVFrameMgr* frameMgr) {
    if (frameMgr->m_pProductConfig && !frameMgr->m_pProductConfig->m_clientName.empty())
        return frameMgr->m_pProductConfig->m_clientName;
    return frameMgr->GetLocalString(kStrDefaultTitle);
}

// The smallest rectangle that holds both, including any gap between them: {0,0,10,10} and
// {20,0,30,10} give {0,0,30,10}.
ovui::Rect Union(const ovui::Rect& a, const ovui::Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

// --- About view ------------------------------------------------------------------------------

COVAboutViewDlg::COVAboutViewDlg(ovui::Window* parent, COVFrameMgr* frameMgr)
    : ovui::Dialog(OVDLG_ABOUT_VIEW, parent), m_pFrameMgr(frameMgr) {}

// Defined here because an entry owns ovui::Static objects, a type the header only declares;
// destroying them needs the full definition.
COVAboutViewDlg::~COVAboutViewDlg() = default;

void COVAboutViewDlg::doDataExchange(ovui::DataExchange& dx) {
    m_ctlBusObj = dx.prepareControl(OVIDC_AV_BUSOBJ);
    m_ctlTitle = dx.prepareControl(OVIDC_AV_TITLE);
    // The sector ids run without a gap, so box i has id 11506 + i, up to 11513 for the last of the
    // eight.
    for (int i = 0; i < OV_AV_SECTORS; ++i) m_ctlSectors[i] = dx.prepareControl(OVIDC_AV_SECTOR + uint32_t(i));
    m_ctlName = dx.prepareControl(OVIDC_AV_NAME);
    m_ctlStatic = dx.prepareControl(OVIDC_AV_STATIC);
}

// Turns two columns of four boxes into two columns of three. Box 3, formerly the foot of the first
// column, takes the place of box 4 at the head of the second; 4 and 5 move down to the places of 5
// and 6. Boxes 6 and 7 are then surplus and get hidden.
void COVAboutViewDlg::ArrangeSixSectors() {
    // The boxes go down each column in turn, so a grid of three rows starts its second column
    // one box earlier.
    ovui::Rect places[3];
    for (int i = 0; i < 3; ++i)
        if (m_ctlSectors[4 + i]) places[i] = screenToClient(m_ctlSectors[4 + i]->windowRect());
    for (int i = 0; i < 3; ++i)
        if (m_ctlSectors[3 + i]) m_ctlSectors[3 + i]->moveWindow(places[i]);
    // One box height plus a gap of 10: with boxes 40 high the dialog loses 50.
    int shorter = 10;
    if (m_ctlSectors[7]) shorter += m_ctlSectors[7]->windowRect().height();
    for (int i = 6; i < 8; ++i)
        if (m_ctlSectors[i]) m_ctlSectors[i]->show(ovui::SW_HIDE);
    const ovui::Rect r = windowRect();
    // The flags cancel the move and the stacking change, so just the new size takes effect.
    setWindowPos(ovui::InsertAfter::Top, {r.left, r.top, r.right, r.bottom - shorter},
                 ovui::SWP_NOMOVE | ovui::SWP_NOZORDER | ovui::SWP_NOACTIVATE);
}

bool COVAboutViewDlg::onInitDialog() {
    // updateData comes first because doDataExchange is what sets the control pointers used below.
    // Without a frame manager or model the template is left as it is.
    if (!updateData(false) || !m_pFrameMgr || !m_pFrameMgr->GetModel()) return true;
    COVUdfView* view = nullptr;
    if (!m_pFrameMgr->m_strViewName.empty() && m_pFrameMgr->GetModel()->GetViewDef(m_pFrameMgr->m_strViewName, view) == 0 &&
        view) {
        if (m_ctlTitle) m_ctlTitle->setText(view->m_title);
        if (m_ctlName) m_ctlName->setText(view->m_name);
    }
    if (m_pFrameMgr->m_pBusObj && m_ctlBusObj) {
        std::string name;
        m_pFrameMgr->m_pBusObj->GetName(name);
        m_ctlBusObj->setText(name);
    }
    // At least 1, since with 0 rows the column would drop out of the number and all columns would
    // land on the same boxes.
    const int rows = std::max(m_pFrameMgr->m_nRows, 1);
    // Must come before the loop, which reads the boxes' positions.
    if (m_pFrameMgr->m_nSectors < OV_AV_SECTORS) ArrangeSixSectors();
    for (COVFrame* applet : m_pFrameMgr->m_frames) {
        // These are grid cells, not pixels, and both ends are included. With 4 rows, columns 0 to
        // 1 and rows 1 to 2 give the numbers 1, 2, 5 and 6.
        const OVRect& at = applet->m_rectSector;
        auto entry = std::make_unique<Entry>();
        entry->applet = applet;
        // A sector's number counts down each column: column times rows plus row, as the view
        // definition numbers its sectors and the boxes go.
        for (int column = at.left; column <= at.right; ++column)
            for (int row = at.top; row <= at.bottom; ++row) {
                const int number = column * rows + row;
                // Numbers outside the map and boxes missing from the template are skipped; an
                // applet left with no box at all gets no entry.
                ovui::Window* box = number >= 0 && number < OV_AV_SECTORS ? m_ctlSectors[number] : nullptr;
                if (!box) continue;
                const ovui::Rect rect = screenToClient(box->windowRect());
                // The first box found stands for the whole applet. Later ones just widen its
                // rectangle and add their number to its text, so a box reading "1" ends as "1, 2,
                // 5, 6" in the example above.
                if (!entry->box) {
                    entry->box = box;
                    entry->rect = rect;
                    continue;
                }
                entry->rect = Union(entry->rect, rect);
                entry->box->setText(entry->box->text() + ", " + std::to_string(number));
            }
        if (entry->box) m_entries.push_back(std::move(entry));
    }
    int lineHeight = 0;
    if (m_ctlSectors[0] && m_ctlSectors[0]->font()) {
        const ovui::Font& font = *m_ctlSectors[0]->font();
        // A font height may be negative, which in Windows means character height, hence the
        // absolute value; 0 means unspecified and falls back to the measured height. A height of
        // -11 gives 12.
        lineHeight = (font.spec().height ? std::abs(font.spec().height) : font.metrics().height) + 1;
    }
    // Everything is hidden first and Place shows one box per entry, so boxes merged into another
    // applet's area and boxes without an applet stay out of sight.
    for (ovui::Window* box : m_ctlSectors)
        if (box) box->show(ovui::SW_HIDE);
    for (auto& entry : m_entries) Place(*entry, lineHeight);
    centerWindow();
    return true;
}

// Stretches the entry's box over its merged rectangle and puts two captions on it, the applet
// above the middle line and the component below.
void COVAboutViewDlg::Place(Entry& entry, int lineHeight) {
    entry.box->show(ovui::SW_SHOW);
    entry.box->moveWindow(entry.rect);
    const ovui::Rect& r = entry.rect;
    // For a box from 100 to 152 the middle is 100 + 20 + 12 = 132. With a line height of 12 the
    // applet's caption spans 118 to 132 and the component's 133 to 147, the latter cut off at one
    // pixel above the box's bottom if need be.
    const int middle = r.top + (r.height() - 12) / 2 + 12;
    const ovui::Font* font = m_ctlSectors[0] ? m_ctlSectors[0]->font() : nullptr;
    // An applet may have no component; its second caption then shows an empty name.
    const COVBusComp* bc = entry.applet->GetBusComp();
    struct Line {
        std::string prefix, name;
        ovui::Rect rect;
        // Points to the entry's own slot, which takes over the control once it has been created.
        std::unique_ptr<ovui::Static>* text;
    };
    Line lines[] = {
        {"Applet: ", entry.applet->GetName(), {r.left + 2, middle - lineHeight - 2, r.right - 2, middle},
         &entry.appletText},
        {"BusComp: ", bc ? bc->GetName() : std::string(),
         {r.left + 2, middle + 1, r.right - 2, std::min(middle + lineHeight + 3, r.bottom - 1)}, &entry.busCompText},
    };
    for (Line& line : lines) {
        std::string text = line.prefix + line.name;
        // A caption too wide for the box loses its prefix and keeps the name. The 4 is the margin
        // of 2 on either side.
        if (font && font->textExtent(text).cx > r.width() - 4) text = line.name;
        auto control = std::make_unique<ovui::Static>();
        // If creation fails, the slot stays null and the other caption is still tried.
        if (!control->create(text, ovui::WS_CHILD | ovui::WS_VISIBLE | ovui::SS_CENTER | ovui::SS_NOPREFIX, line.rect,
                             this, 0))
            continue;
        if (font) control->setFont(font, false);
        // Over the box, which paints its inside.
        control->setWindowPos(ovui::InsertAfter::Top, {}, ovui::SWP_NOMOVE | ovui::SWP_NOSIZE | ovui::SWP_NOACTIVATE);
        *line.text = std::move(control);
    }
}

// --- About record ----------------------------------------------------------------------------

COVAboutRecordDlg::COVAboutRecordDlg(ovui::Window* parent, COVFrameMgr* frameMgr, int mode)
    : ovui::Dialog(OVDLG_ABOUT_RECORD, parent), m_nMode(mode), m_pFrameMgr(frameMgr) {}

COVAboutRecordDlg::~COVAboutRecordDlg() = default;

COVBusComp* COVAboutRecordDlg::CurrentBusComp() const {
    COVFrame* active = m_pFrameMgr ? m_pFrameMgr->GetActiveFrame() : nullptr;
    COVBusComp* bc = active ? active->GetBusComp() : nullptr;
    // CheckActiveRow returns nonzero when there is no usable row. Its message is cleared because
    // the dialog then simply opens with empty fields instead of reporting an error.
    if (!bc || bc->CheckActiveRow()) {
        if (bc) bc->ClearErrorMsg();
        return nullptr;
    }
    return bc;
}

void COVAboutRecordDlg::doDataExchange(ovui::DataExchange& dx) {
    ovui::ddxText(dx, OVIDC_AR_FIELD, m_strConflictId);
    ovui::ddxText(dx, OVIDC_AR_CREATOR, m_strCreator);
    ovui::ddxText(dx, OVIDC_AR_CREATED, m_strCreated);
    m_ctlGroup = dx.prepareControl(OVIDC_AR_GROUP);
    ovui::ddxText(dx, OVIDC_AR_MOD_ID, m_strModId);
    ovui::ddxText(dx, OVIDC_AR_ROW_ID, m_strRowId);
    // The cast gives null if the template has another kind of control under this id, so later uses
    // test the pointer.
    m_ctlExpand = dynamic_cast<ovui::Button*>(dx.prepareControl(OVIDC_AR_EXPAND));
    m_ctlInterRecord = dynamic_cast<ovui::Button*>(dx.prepareControl(OVIDC_AR_INTER));
    ovui::ddxText(dx, OVIDC_AR_UPDATER, m_strUpdater);
    ovui::ddxText(dx, OVIDC_AR_UPDATED, m_strUpdated);
    // Only the record itself has a way on to its intersection record.
    COVFrame* active = m_pFrameMgr ? m_pFrameMgr->GetActiveFrame() : nullptr;
    COVBusComp* bc = active ? active->GetBusComp() : nullptr;
    COVLinkDef* link = nullptr;
    if (bc) bc->GetLinkDef(link);
    // In mode 1 the button is hidden in any case, which keeps the nesting at one level.
    if (m_ctlInterRecord && !(m_nMode == 0 && link && !link->m_interTable.empty()))
        m_ctlInterRecord->show(ovui::SW_HIDE);
}

// Fills the members in a fixed order, relying on FieldValue to return 0 for success. The creator
// and updater arrive as ids, which LookUpEmployees turns into names afterwards.
bool COVAboutRecordDlg::ReadFields(COVBusComp* busComp) {
    std::string prefix;
    COVLinkDef* link = nullptr;
    // Without a link, or with a link that has no intersection table, the prefix stays empty and
    // even mode 1 reads the record's own fields.
    busComp->GetLinkDef(link);
    // The intersection record's fields are the link's: "<link>.<field>".
    if (m_nMode == 1 && link && !link->m_interTable.empty()) prefix = link->m_name + ".";
    auto field = [&](uint16_t id) { return prefix + m_pFrameMgr->GetLocalString(id); };
    auto text = [&](uint16_t id, std::string& value) { return busComp->FieldValue(field(id), value) == 0; };
    auto time = [&](uint16_t id, std::string& value) {
        COVDateTime datum;
        // Times are read as date values and then formatted, where the other fields are taken as
        // plain text.
        if (busComp->FieldValue(field(id), datum)) return false;
        datum.GetAsFormattedString(value, nullptr);
        return true;
    };
    // The chain stops at the first failure, so members after that point keep their former values
    // and the error reported is that of the failing field.
    const bool read = text(OVSTR_AR_CREATED_BY, m_strCreatorId) && time(OVSTR_AR_CREATED, m_strCreated) &&
                      text(OVSTR_AR_UPDATED_BY, m_strUpdaterId) && time(OVSTR_AR_UPDATED, m_strUpdated) &&
                      text(OVSTR_AR_MOD_ID, m_strModId) && text(OVSTR_AR_ROW_ID, m_strRowId) &&
                      text(OVSTR_AR_CONFLICT_ID, m_strConflictId);
    if (!read) m_pFrameMgr->ProcessError(busComp);
    return read;
}

// Needs the ids that ReadFields has stored. One query object serves both lookups and is released
// after the second.
void COVAboutRecordDlg::LookUpEmployees() {
    COVModel* model = m_pFrameMgr->GetModel();
    COVSqlBCDef* def = nullptr;
    COVSqlObj* employees = nullptr;
    if (model->GetSqlBCDef(m_pFrameMgr->GetLocalString(OVSTR_AR_EMPLOYEES), def, 1, 0) || !def ||
        model->CreateSqlObj(def, employees) || !employees) {
        // Failing to reach the employees is not shown to the user: the message is dropped and the
        // raw ids stand in for the names.
        model->ClearErrorMsg();
        m_strCreator = m_strCreatorId;
        m_strUpdater = m_strUpdaterId;
        return;
    }
    const std::string& idField = m_pFrameMgr->GetLocalString(OVSTR_AR_ROW_ID);
    const std::string& loginField = m_pFrameMgr->GetLocalString(OVSTR_AR_LOGIN);
    // The id is a value of the id field, never search text.
    auto loginOf = [&](const std::string& id) {
        std::string login;
        // An empty id gives an empty name without a query.
        if (id.empty()) return login;
        // Each call returns nonzero on failure, so the chain is true as soon as a step fails, the
        // row found has a different id, or the login is empty. The id is shown in those cases. The
        // variable first holds the id for the comparison and is then overwritten with the login.
        if (employees->SetSearchSpec(idField, id, 1, 0) || employees->Execute(0, 0, 0) || employees->Home(nullptr) ||
            employees->FieldValue(nullptr, idField, login) || login != id ||
            employees->FieldValue(nullptr, loginField, login) || login.empty())
            return id;
        return login;
    };
    m_strCreator = loginOf(m_strCreatorId);
    m_strUpdater = loginOf(m_strUpdaterId);
    employees->Release();
}

bool COVAboutRecordDlg::onInitDialog() {
    if (!m_pFrameMgr || !m_pFrameMgr->GetModel()) return ovui::Dialog::onInitDialog();
    setText(ApplicationTitle(m_pFrameMgr));
    // Names are looked up only after all fields were read; without a current record the dialog
    // still opens, with its fields empty.
    if (COVBusComp* bc = CurrentBusComp(); bc && ReadFields(bc)) LookUpEmployees();
    // Must follow the reading, since it copies the strings to the controls, and precede the mode 1
    // part, since it also sets m_ctlExpand.
    updateData(false);
    centerWindow();
    if (m_nMode == 1) {
        if (m_ctlExpand) m_ctlExpand->setText(m_pFrameMgr->GetLocalString(OVSTR_AR_EXPAND));
        setText(m_pFrameMgr->GetLocalString(OVSTR_AR_INTER_TITLE));
        // Beside the first one instead of over it.
        const ovui::Rect r = windowRect();
        setWindowPos(ovui::InsertAfter::Top, {r.left + 20, r.top + 20, r.right + 20, r.bottom + 20},
                     ovui::SWP_NOSIZE | ovui::SWP_NOZORDER | ovui::SWP_NOACTIVATE);
    }
    return true;
}

bool COVAboutRecordDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (code == ovui::BN_CLICKED && id == OVIDC_AR_INTER) return OnActionsInterRecord(), true;
    if (code == ovui::BN_CLICKED && id == OVIDC_AR_EXPAND) return OnActionsAdvanced(), true;
    return ovui::Dialog::onCommand(id, code, control);
}

void COVAboutRecordDlg::OnActionsInterRecord() {
    // The same class again in mode 1, with this dialog as parent; being modal, it can live on the
    // stack.
    COVAboutRecordDlg inter(this, m_pFrameMgr, 1);
    inter.doModal();
}

// Switches the dialog between its narrow and wide forms. With a group 189 wide the step is 200, so
// a dialog of 300 grows to 500 and the next click takes it back to 300.
void COVAboutRecordDlg::OnActionsAdvanced() {
    const int step = (m_ctlGroup ? m_ctlGroup->windowRect().width() : 0) + 11;
    const ovui::Rect r = windowRect();
    const int width = r.width() + (m_bWide ? -step : step);
    setWindowPos(ovui::InsertAfter::Top, {r.left, r.top, r.left + width, r.bottom},
                 ovui::SWP_NOMOVE | ovui::SWP_NOZORDER | ovui::SWP_NOACTIVATE);
    // Flipped after the width was worked out from the old state and before the caption is chosen,
    // so that the button names what the next click will do.
    m_bWide = m_bWide ? 0 : ~0;
    if (m_ctlExpand) m_ctlExpand->setText(m_pFrameMgr->GetLocalString(m_bWide ? OVSTR_AR_NARROW : OVSTR_AR_EXPAND));
}
