/*
 * Shows the pick list's values for one field in a list box and picks the chosen one through the
 * pick list component. onCreate makes the list box and calls Fill, which runs the pick list, loads
 * its rows, sizes the window and selects the current value. Afterwards a selection change arrives
 * through onCommand and Enter through preTranslateMessage, and both can lead to PickCurSel, which
 * ends the popup. m_bKeyboardMove is shared between the two routes to tell a key's selection
 * change from a click's.
 */
#include "uiframe/applets/quick_pick.h"

#include <algorithm>
#include <vector>

#include "common/udf_applet.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/model/model.h"
#include "platform/ui/font.h"
#include "platform/ui/list_box.h"
#include "platform/ui/message.h"
#include "platform/ui/system.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/shell/frame_mgr.h"

namespace {

// The start size is provisional, as Fill sizes the window once the rows are known. kFitHeight is
// the height up to which the rows are shown without a scroll bar.
constexpr int kStartWidth = 20, kStartHeight = 160, kFitHeight = 160, kMinRows = 4, kMaxRows = 10;

}  // namespace

COVPopupQuickPick::COVPopupQuickPick(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created,
                                     COVBusComp* pickList)
    : COVPopup(source, owner, fieldRect), m_pPickList(pickList) {
    created = Open(ovui::WS_CHILD | ovui::WS_BORDER | ovui::WS_THICKFRAME, kMsgNotCreated);
    if (created && m_pList) m_pList->setFocus();
}

COVPopupQuickPick::~COVPopupQuickPick() = default;

// Missing information counts as one column: an empty name, no model or a failed definition lookup
// all satisfy oneColumn. The order of the tests matters, since def is read only after the lookup
// has succeeded.
bool COVPopupQuickPick::IsWanted(COVFrameMgr* mgr, const std::string& pickApplet, COVBusComp* pickList) {
    if (!pickList) return false;
    COVUdfFrame* def = nullptr;
    COVModel* model = mgr ? mgr->GetModel() : nullptr;
    const bool oneColumn =
        pickApplet.empty() || !model || model->GetFrameDef(pickApplet, def) || !def || def->m_listColumns.size() == 1;
    const COVPickListDef* list = pickList->GetPickListDef();
    return oneColumn && !(list && list->m_findByQuery) && !pickList->CanInsert(1);
}

bool COVPopupQuickPick::onCreate() {
    if (!COVPopup::onCreate()) return false;
    COVFrameMgr* mgr = GetFrameMgr();
    const bool rtl = mgr && mgr->m_bRightToLeft;
    m_pList = std::make_unique<ovui::ListBox>();
    const uint32_t style = ovui::WS_CHILD | ovui::WS_VISIBLE | ovui::WS_VSCROLL | ovui::LBS_NOTIFY;
    if (!m_pList->create(style, {0, 0, kStartWidth, kStartHeight}, this, kListId)) {
        m_pList.reset();
        return false;
    }
    if (rtl) m_pList->modifyStyleEx(0, ovui::WS_EX_RIGHT | ovui::WS_EX_RTLREADING | ovui::WS_EX_LEFTSCROLLBAR);
    if (mgr)
        if (const ovui::Font* font = mgr->GetDataFont(mgr->GetFontSizeIndex())) m_pList->setFont(font, false);
    if (!Fill()) {
        m_bFailureShown = true;
        if (mgr && m_pPickList) mgr->ProcessError(m_pPickList);
        return false;
    }
    return true;
}

bool COVPopupQuickPick::Fill() {
    if (!m_pPickList) return false;
    // A pick list that has already run is not run again, so rows narrowed by an earlier search are
    // what the code below first sees.
    if (!m_pPickList->IsExecuted() && m_pPickList->Execute(0, 0, 0) != 0) return false;
    COVPickMapDef* map = nullptr;
    int index = 0;
    // The pick map links the popup's field to a field of the pick list. The first call passes 1 to
    // start the enumeration and later calls pass 0. Without a matching entry there is nothing to
    // list and Fill fails.
    for (int more = m_pPickList->EnumPickMapDefs(1, map, index); more; more = m_pPickList->EnumPickMapDefs(0, map, index))
        if (map && map->m_field == GetFieldName()) {
            m_strListField = map->m_pickField;
            break;
        }
    if (m_strListField.empty()) return false;
    // A pick list narrowed to the current value: that value kept, then every value shown.
    std::string current, spec;
    m_pPickList->GetSearchSpec(m_strListField, spec, 1);
    if (!spec.empty()) {
        // The value has to be read before the search is cleared, because running the list again
        // replaces the narrowed rows.
        if (m_pPickList->Home() == 0) m_pPickList->FieldValue(m_strListField.c_str(), current);
        if (m_pPickList->SetSearchSpec("") != 0 || m_pPickList->Execute(0, 0, 0) != 0) return false;
    }
    std::vector<std::string> values;
    // Status 0 means a row was reached; the first nonzero status ends the loop, and the message it
    // may leave is cleared afterwards.
    for (uint16_t s = m_pPickList->Home(); s == 0; s = m_pPickList->NextRecord()) {
        std::string value;
        if (m_pPickList->FieldValue(m_strListField.c_str(), value) != 0) return false;
        values.push_back(value);
    }
    m_pPickList->ClearErrorMsg();
    COVFrameMgr* mgr = GetFrameMgr();
    const ovui::Font* font = mgr ? mgr->GetFont(mgr->GetFontSizeIndex(), 0) : nullptr;
    int width = 0;
    for (const std::string& value : values) {
        m_pList->addString(value);
        if (font) width = std::max(width, font->textExtent(value).cx);
    }
    width += 4;
    COVFrame* owner = GetOwner();
    COVUIField* source = GetSource();
    COVFieldItem* item = source ? source->GetFieldItem() : nullptr;
    // Used when the search gave no value: the owner's field value, turned into display form before
    // it is looked up among the rows. In query mode the field holds no record's value, so nothing
    // is looked up.
    if (current.empty() && owner && item && !owner->IsInQueryMode()) {
        owner->FieldValue(item, current, 0);
        if (!current.empty()) item->ToDisplay(current, 0);
    }
    int rowHeight = values.empty() ? 0 : m_pList->getItemRect(0).height();
    // An empty list has no row to measure, so the height comes from the font, or is 16 without
    // one.
    if (rowHeight <= 0) rowHeight = font ? font->textExtent("Ay").cy + 2 : 16;
    const int count = static_cast<int>(values.size());
    int height = 0;
    // With rows 16 high, 3 values need 48 and get the minimum of 4 rows, 64. Ten values need 160
    // and just fit. Eleven need 176, so the window stays at 10 rows, 160, and is widened by the
    // scroll bar.
    if (count * rowHeight <= kFitHeight) {
        height = std::max(count, kMinRows) * rowHeight;
    } else {
        height = kMaxRows * rowHeight;
        width += ovui::system().metric(ovui::SM_CXVSCROLL);
    }
    SizeOurWindow({width, height});
    // A value that is not in the list selects the first row instead.
    const int at = current.empty() ? -1 : m_pList->findStringExact(-1, current);
    m_pList->setCurSel(at >= 0 ? at : 0);
    return true;
}

void COVPopupQuickPick::onSize(int cx, int cy) {
    // A size message can arrive before the list box exists or has its window, hence both tests.
    if (m_pList && m_pList->id()) m_pList->moveWindow({0, 0, cx, cy}, true);
}

bool COVPopupQuickPick::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (id == kListId && code == ovui::LBN_SELCHANGE) {
        OnLbnSelChange();
        return true;
    }
    return COVPopup::onCommand(id, code, control);
}

// A key-down sets the flag before the list box handles the key, so the selection change that
// follows uses it up and only moves. A change without the flag is taken as a click and picks.
void COVPopupQuickPick::OnLbnSelChange() {
    if (m_bKeyboardMove) {
        m_bKeyboardMove = 0;
        return;
    }
    PickCurSel();
}

void COVPopupQuickPick::PickCurSel() {
    // Picking can end the popup, so the id is kept in a local and checked below before any member
    // is touched again.
    const ovui::WindowId me = id();
    COVFrame* owner = GetOwner();
    COVFieldItem* active = owner ? owner->GetActiveFieldItem() : nullptr;
    if (GetSource() && active && !owner->CanUpdate(active)) {
        if (COVFrameMgr* mgr = GetFrameMgr()) {
            mgr->SetErrorMsg(kMsgFieldNotUpdatable, active->m_strCaption.c_str());
            mgr->ProcessError();
        }
    } else if (m_pList && m_pPickList) {
        // Not hidden first: hiding hands the activation to the owner, which ends the popup.
        const int sel = m_pList->getCurSel();
        const std::string text = sel >= 0 ? m_pList->getText(sel) : std::string();
        // Find moves the pick list to the row holding the text, and only then may that row be
        // picked. The first nonzero status is the one reported.
        uint16_t status = m_pPickList->Find(m_strListField.c_str(), text.c_str());
        if (status == 0) status = m_pPickList->PickCurrentRow();
        if (status != 0)
            if (COVFrameMgr* mgr = GetFrameMgr()) mgr->ProcessError(m_pPickList);
    }
    if (ovui::Window::isWindow(me)) Finish();
}

bool COVPopupQuickPick::preTranslateMessage(ovui::Message& msg) {
    if (msg.message == ovui::WM_KEYDOWN) {
        if (msg.wParam == ovui::VK_RETURN) {
            PickCurSel();
            return true;
        }
        m_bKeyboardMove = 1;
    }
    return COVPopup::preTranslateMessage(msg);
}
