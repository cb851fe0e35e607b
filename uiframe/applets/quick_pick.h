// COVPopupQuickPick, the small popup a pick field opens instead of a pick applet when the pick
// list is short: a list box of one field's values of the pick list, the field's current value
// selected. A click or Enter picks; moving by the keyboard only selects.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "uiframe/applets/popup.h"

class COVBusComp;
namespace ovui {
class ListBox;
}

class COVPopupQuickPick : public COVPopup {
public:
    static constexpr uint32_t kListId = 11745;
    static constexpr uint16_t kMsgNotCreated = 21478, kMsgFieldNotUpdatable = 21585;

    COVPopupQuickPick(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created, COVBusComp* pickList);
    ~COVPopupQuickPick() override;

    // The selected value picked into the field (through the pick list's row that holds it).
    void PickCurSel();
    ovui::ListBox* GetListBox() const { return m_pList.get(); }
    // Whether a pick field's popup is a quick pick: the pick applet has one list column (or
    // is not named or defined), the pick list does not find by query and cannot insert.
    static bool IsWanted(COVFrameMgr* mgr, const std::string& pickApplet, COVBusComp* pickList);

protected:
    bool onCreate() override;
    void onSize(int cx, int cy) override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    bool preTranslateMessage(ovui::Message& msg) override;

private:
    void OnLbnSelChange();
    bool Fill();

    COVBusComp* m_pPickList;
    std::unique_ptr<ovui::ListBox> m_pList;
    std::string m_strListField;
    int m_bKeyboardMove = 0;
};
