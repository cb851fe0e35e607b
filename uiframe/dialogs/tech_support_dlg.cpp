/*
 * Collects connection, version and support contact details from the frame manager's model and
 * shows them in a dialog. onInitDialog first fills the string members and sends them to the
 * controls in one exchange; the schema versions and support entries follow and are written
 * straight to their controls. The support entries are rows of one business component, searched by
 * name one after another. Double clicks on static texts are routed back to the dialog, which
 * compares their position with the repository line.
 */
#include "uiframe/dialogs/tech_support_dlg.h"

#include "common/string_utils.h"
#include "datamgr/model/data_source.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/static_control.h"
#include "uiframe/shell/conn_info.h"
#include "uiframe/shell/frame_mgr.h"
#include "utils/verinfo/verinfo.h"

COVTechnicalSupportDlg::COVTechnicalSupportDlg(ovui::Window* parent, COVFrameMgr* frameMgr)
    : ovui::Dialog(OVDLG_TECH_SUPPORT, parent), m_pFrameMgr(frameMgr) {}

COVTechnicalSupportDlg::~COVTechnicalSupportDlg() = default;

void COVTechnicalSupportDlg::doDataExchange(ovui::DataExchange& dx) {
    ovui::ddxText(dx, OVIDC_TS_REPOSITORY, m_strRepositoryFile);
    ovui::ddxText(dx, OVIDC_TS_CONNECT, m_strConnectString);
    ovui::ddxText(dx, OVIDC_TS_FILE_SYSTEM, m_strFileSystem);
    ovui::ddxText(dx, OVIDC_TS_TABLE_OWNER, m_strTableOwner);
    ovui::ddxText(dx, OVIDC_TS_LOGIN, m_strLoginName);
    ovui::ddxText(dx, OVIDC_TS_VERSION, m_strVersion);
}

// Without a frame manager or a model the dialog still opens, with the texts it could not fetch
// left empty.
bool COVTechnicalSupportDlg::onInitDialog() {
    COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
    if (model) {
        model->GetCdfName(m_strRepositoryFile);
        COVDataSource* source = nullptr;
        if (model->GetDataSource("", source) == 0 && source) {
            // Read out over the telephone and pasted into mails: never with its password.
            m_strConnectString = OVConnStringWithoutPassword(source->m_connectString);
            m_strFileSystem = source->m_fileSystem;
            m_strTableOwner = source->m_tableOwner;
        } else {
            // A missing data source is not reported: its three texts stay empty, and the error is
            // cleared so that it does not linger on the model.
            model->ClearErrorMsg();
        }
        m_strLoginName = model->GetLoginName();
    }
    if (m_pFrameMgr) m_strVersion = VersionString(m_pFrameMgr->m_strLanguage.c_str());
    updateData(false);
    // InitSchemaVersion and InitSupportNumbers use the frame manager and its model unchecked, so
    // this test is their precondition.
    if (model) {
        InitSchemaVersion();
        InitSupportNumbers();
    }
    centerWindow();
    return true;
}

// On failure the error is shown and the three version controls keep the text they had.
void COVTechnicalSupportDlg::InitSchemaVersion() {
    COVModel* model = m_pFrameMgr->GetModel();
    std::string db, dock, import;
    if (model->InitSchemaVersion(db, dock, import)) {
        m_pFrameMgr->ProcessError(model);
        return;
    }
    const std::pair<uint32_t, const std::string*> texts[] = {
        {OVIDC_TS_SCHEMA, &db}, {OVIDC_TS_DOCK_VERSION, &dock}, {OVIDC_TS_IMPORT_VERSION, &import}};
    for (const auto& [id, text] : texts)
        if (ovui::Window* control = getDlgItem(id)) control->setText(*text);
}

// One component serves the five lookups, each replacing the search of the one before. The
// component is released before its object, and the object is released even when the component
// could not be had.
void COVTechnicalSupportDlg::InitSupportNumbers() {
    COVModel* model = m_pFrameMgr->GetModel();
    COVBusObj* busObj = nullptr;
    if (model->GetBusObj(OVSTR_TS_ENTRIES, busObj) || !busObj) {
        m_pFrameMgr->ProcessError(model);
        return;
    }
    COVBusComp* busComp = nullptr;
    if (busObj->GetBusComp(OVSTR_TS_ENTRIES, busComp) || !busComp) {
        m_pFrameMgr->ProcessError(busObj);
    } else {
        SetSupportNumber(OVSTR_TS_NUMBER1, OVIDC_TS_NUMBER1, busComp);
        SetSupportNumber(OVSTR_TS_NUMBER2, OVIDC_TS_NUMBER2, busComp);
        SetSupportNumber(OVSTR_TS_NUMBER3, OVIDC_TS_NUMBER3, busComp);
        SetSupportNumber(OVSTR_TS_NUMBER4, OVIDC_TS_NUMBER4, busComp);
        SetSupportURL(OVSTR_TS_WEB_PAGE, busComp);
        busComp->Release();
    }
    busObj->Release();
}

// The word for no value is compared in the user's language, as the stored entries hold the
// localized word.
bool COVTechnicalSupportDlg::IsNone(const std::string& value) const {
    return m_pFrameMgr->IsLocalString(value.c_str(), OVSTR_TS_NONE) != 0;
}

bool COVTechnicalSupportDlg::LookUp(uint16_t entry, COVBusComp* busComp, std::string& value) {
    value.clear();
    // The entry's name is a value of the name field, searched as a literal.
    std::string literal = m_pFrameMgr->GetLocalString(entry);
    if (!FieldDataToSearch(literal)) return false;
    // The first failing step skips the rest, so a single report covers setting the search, running
    // it and moving to the first row.
    if (busComp->SetSearchSpec(m_pFrameMgr->GetLocalString(OVSTR_TS_NAME_FIELD), literal, 0, 0) ||
        busComp->Execute(0, 0, 0) || busComp->Home()) {
        m_pFrameMgr->ProcessError(busComp);
        return false;
    }
    // No row for the entry counts as success with an empty value, so the callers blank the number
    // or hide the link instead of reporting an error.
    if (busComp->CheckActiveRow()) {
        busComp->ClearErrorMsg();
        return true;
    }
    if (busComp->FieldValue(OVSTR_TS_VALUE_FIELD, value)) {
        m_pFrameMgr->ProcessError(busComp);
        return false;
    }
    return true;
}

void COVTechnicalSupportDlg::SetSupportNumber(uint16_t entry, uint32_t id, COVBusComp* busComp) {
    std::string value;
    if (!LookUp(entry, busComp, value)) return;
    if (ovui::Window* control = getDlgItem(id)) control->setText(IsNone(value) ? std::string() : value);
}

// Address and link change together: an empty value or the word for none clears the address and
// hides the link.
void COVTechnicalSupportDlg::SetSupportURL(uint16_t entry, COVBusComp* busComp) {
    std::string value;
    if (!LookUp(entry, busComp, value)) return;
    ovui::Window* link = getDlgItem(OVIDC_TS_LINK);
    if (value.empty() || IsNone(value)) {
        m_strSupportURL.clear();
        if (link) link->show(ovui::SW_HIDE);
        return;
    }
    m_strSupportURL = value;
}

void COVTechnicalSupportDlg::onLButtonDblClk(uint32_t flags, ovui::Point point) { OnLButtonDblClk(flags, point); }

// The control's rectangle is in screen coordinates and the point in client ones, so the rectangle
// is converted before the test. Only a dialog lacking that control passes the click on to the base
// class.
void COVTechnicalSupportDlg::OnLButtonDblClk(uint32_t flags, ovui::Point point) {
    ovui::Window* file = getDlgItem(OVIDC_TS_REPOSITORY);
    if (!file) return ovui::Dialog::onLButtonDblClk(flags, point);
    if (screenToClient(file->windowRect()).contains(point)) ShowRepositoryFileInfo();
}

// Only static texts that are direct children are rerouted. The message carries the cursor in
// screen coordinates, hence the conversion, and returning true keeps the click from being
// dispatched again.
bool COVTechnicalSupportDlg::preTranslateMessage(ovui::Message& msg) {
    if (msg.message == ovui::WM_LBUTTONDBLCLK) {
        ovui::Window* target = ovui::Window::fromId(msg.hwnd);
        if (target && target != this && target->parent() == this && dynamic_cast<ovui::Static*>(target)) {
            OnLButtonDblClk(uint32_t(msg.wParam), screenToClient(msg.pt));
            return true;
        }
    }
    return ovui::Dialog::preTranslateMessage(msg);
}

void COVTechnicalSupportDlg::ShowRepositoryFileInfo() {
    // The repository file information dialog comes with the about box; until then the double
    // click finds its line and opens nothing.
}
