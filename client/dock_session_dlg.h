// The remote synchronisation session window: a modeless window that mirrors the session's
// actions in a list with state icons, shows the current action's text and progress, the overall
// progress and the remaining time, asks the session's questions, shows its errors and offers
// the buttons that confirm, act, stop or hide. Refreshed by the state message and a 500 ms timer.
// Also the action list control and the connection settings page.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/image_list.h"

class DCKAction;
class DCKDockUI;
namespace ovui {
class ProgressCtrl;
}

// Whether Shift is held during the message being handled.
bool OVShiftHeld();

// One column of items, each with its text, an image of the list's image list and its data.
// Items are changed by messages (the list control's LVM_ numbers), so a log shows each edit.
class COVDockListCtrl : public ovui::Window {
public:
    static constexpr uint32_t LVM_SETITEM = 0x1006, LVM_INSERTITEM = 0x1007, LVM_DELETEITEM = 0x1008,
                              LVM_SETITEMSTATE = 0x102B, LVM_ENSUREVISIBLE = 0x1013;
    static constexpr int kRowHeight = 18, kIconLeft = 2, kTextLeft = 22;
    struct Item {
        std::string text;
        int image = 0;
        uintptr_t data = 0;
    };

    bool create(const ovui::Rect& rect, ovui::Window* parent, uint32_t controlId);
    void SetImageList(const ovui::ImageList* images) { m_pImages = images; }

    int GetItemCount() const { return int(m_items.size()); }
    const Item& GetItem(int index) const { return m_items[size_t(index)]; }
    // Each edit goes through a sent message.
    int InsertItem(int index, const std::string& text, int image, uintptr_t data);
    void DeleteItem(int index);
    void SetItem(int index, const std::string& text, int image);
    void SetSelected(int index);  // -1: none
    int GetSelected() const { return m_nSelected; }
    void EnsureVisible(int index);
    // The item under a client point, and whether the point is on its icon; -1 for none.
    int HitTest(ovui::Point point, bool* onIcon = nullptr) const;
    ovui::Rect IconRect(int index) const;

protected:
    intptr_t onMessage(const ovui::Message& msg) override;
    void onPaint(ovui::Painter& painter) override;
    void onLButtonDown(uint32_t flags, ovui::Point point) override;
    void onLButtonUp(uint32_t flags, ovui::Point point) override;
    void onLButtonDblClk(uint32_t flags, ovui::Point point) override;
    void onKeyDown(uint32_t, uint32_t, uint32_t) override {}
    void onKeyUp(uint32_t, uint32_t, uint32_t) override {}

private:
    std::vector<Item> m_items;
    const ovui::ImageList* m_pImages = nullptr;
    int m_nSelected = -1;
    int m_nTop = 0;
};

class COVDockSessionDlg : public ovui::Dialog {
public:
    static constexpr uint16_t kTemplate = 15035;
    static constexpr uintptr_t kTimerId = 123;
    static constexpr uint32_t kTimerPeriod = 500;
    static constexpr uint32_t kListId = 15550, kOverallLabelId = 15551, kOverallProgressId = 15552,
                              kRemainingLabelId = 15553, kCancelId = 15554, kHelpId = 15555, kActionTextId = 15556,
                              kActionProgressId = 15557, kActId = 15558, kConfirmId = 15559, kRemainingId = 15560,
                              kConnectionId = 15561;
    // The icons of the image list, in image order.
    static constexpr uint16_t kIcons[6] = {15018, 15017, 15020, 15021, 15019, 15063};

    COVDockSessionDlg(DCKDockUI* session, ovui::Window* parent, int silent, int autoConfirm);
    ~COVDockSessionDlg() override;

    // The state refresh (the state message, also called directly); answers 0.
    intptr_t OnDockState();
    // The texts of 15553 and 15560 (the status bar's tip).
    std::string RemainingLabel() const;
    std::string RemainingText() const;
    COVDockListCtrl* GetListCtrl() const { return m_pList; }

    ovui::Window* m_pOwner = nullptr;  // the main window: WM_CLOSE goes to it
    int m_nButtonMode = 1;             // 0 waiting at a pause, 1 working, 2 finished
    int m_nPauses = 0, m_nConfirmed = 0;
    int m_bEstimatesKnown = 0;
    unsigned m_nTotal = 0, m_nRemaining = 0;
    int m_nRefreshes = 0;  // refreshes run to their end

protected:
    bool onInitDialog() override;
    void onTimer(uintptr_t id) override;
    void onDestroy() override;
    intptr_t onMessage(const ovui::Message& msg) override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void onOK() override {}
    void onCancel() override { OnCancelHide(); }

private:
    void Refresh();
    void UpdateActionProgress(DCKAction* current);
    void UpdateList();
    void UpdateEstimates();
    void EnableIf(uint32_t id, bool on);
    void SetTextIf(uint32_t id, const std::string& text);
    void HideSession();
    void HandleInput(DCKAction* current);
    void HandleError(DCKAction* current);
    void OnConfirm();
    void OnCancelHide();
    void OnAct(int all);
    void OnConnection();
    void FocusList();

    DCKDockUI* m_pSession;
    int m_bSilent;
    int m_bAutoConfirm;
    uintptr_t m_nTimer = uintptr_t(-1);
    int m_bUpdating = 0, m_bUpdateAgain = 0;
    int m_nActCookie = 0;
    COVDockListCtrl* m_pList = nullptr;
    std::unique_ptr<COVDockListCtrl> m_list;
    std::unique_ptr<ovui::ProgressCtrl> m_actionProgress, m_overallProgress;
    std::unique_ptr<ovui::ImageList> m_images;
    DCKAction* m_pLastCurrent = nullptr;
    DCKAction* m_pHighlighted = nullptr;
    char m_cLastState = 0;  // the state the last refresh saw
};

// The connection settings: the two retrieve options, the connection ("MSDIALUP:" and a dial-up
// entry; the combo box shows the entry) and start automatically.
class COVDockDialupPage : public ovui::Dialog {
public:
    static constexpr uint16_t kTemplate = 15031, kCaption = 22433;
    static constexpr uint32_t kConnectionId = 15928, kAutostartId = 15929, kPublishedId = 15930, kAutoUpdateId = 15931;
    static constexpr const char* kDialupPrefix = "MSDIALUP:";
    COVDockDialupPage(int published, int autoUpdate, const std::string& connection, int autostart,
                      ovui::Window* parent);

    int m_bPublished, m_bAutoUpdate;
    std::string m_strConnection;
    int m_bAutostart;

protected:
    bool onInitDialog() override;
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
};
