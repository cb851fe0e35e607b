/*
 * Lets the user choose a position from the model's list and applies the choice when the dialog is
 * accepted. The list is filled in the model's own order, so the selected row doubles as the
 * position index given back to the model. A double-click accepts just as OK does.
 */
#include "client/position_dlg.h"
#include "client/velmor_app.h"

#include "objmgr/busobj/bus_obj.h"
#include "platform/core/text.h"
#include "platform/ui/list_box.h"
#include "platform/ui/message_box.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"

namespace {

COVUdfLoader* PositionModel() {
    COVFrameMgr* mgr = OVGetFrameMgr();
    return mgr ? mgr->m_pModel : nullptr;
}

}  // namespace

COVChangePositionDlg::COVChangePositionDlg(ovui::Window* parent) : ovui::Dialog(kTemplate, parent) {}

bool COVChangePositionDlg::onInitDialog() {
    ovui::Dialog::onInitDialog();
    // OK stays disabled until onCommand sees a selection change.
    if (ovui::Window* ok = getDlgItem(ovui::IDOK)) ok->enable(false);
    auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(kListId));
    COVUdfLoader* model = PositionModel();
    if (list && model) {
        const auto& names = model->GetPositionNames();
        for (size_t i = 0; i < names.size(); ++i) list->insertString(int(i), names[i]);
        list->setCurSel(-1);
        // Preselects the current position, ignoring case; without a match the list keeps no
        // selection.
        for (size_t i = 0; i < names.size(); ++i)
            if (ov::EqualsNoCase(names[i], model->GetPositionName())) {
                list->setCurSel(int(i));
                break;
            }
        list->setFocus();
    }
    // The focus is set here.
    return false;
}

bool COVChangePositionDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (id == kListId && code == ovui::LBN_SELCHANGE) {
        if (ovui::Window* ok = getDlgItem(ovui::IDOK)) ok->enable(true);
        return true;
    }
    if (id == kListId && code == ovui::LBN_DBLCLK) {
        onOK();
        return true;
    }
    return ovui::Dialog::onCommand(id, code, control);
}

void COVChangePositionDlg::onOK() {
    auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(kListId));
    // Read before the dialog is ended. With no row selected the dialog still closes, but the
    // position is left alone.
    const int index = list ? list->getCurSel() : -1;
    endDialog(ovui::IDOK);
    COVUdfLoader* model = PositionModel();
    if (index < 0 || !model) return;
    model->SetPositionIndex(index);
    COVFrameMgr* mgr = OVGetFrameMgr();
    if (mgr && mgr->m_pBusObj) mgr->m_pBusObj->ResetPosition();
}
