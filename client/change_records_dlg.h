// COVChangeRecordsDlg: up to four fields of the active applet and a value for each, written into
// every selected record of its business component (every record of the result when all are
// selected) in one undo group. A value beginning with "=" is an expression evaluated on each
// record. Ctrl+Q clears the rows, Ctrl+R recalls the last rows applied on the same applet; Pause
// stops the walk after the current record.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/dialog.h"

namespace ov {
class Library;
}  // namespace ov

namespace ovui {
class ComboBox;
class Edit;
}  // namespace ovui

class COVBusComp;
class COVFieldItem;
class COVFrame;
class COVFrameMgr;

class COVChangeRecordsDlg : public ovui::Dialog {
public:
    static constexpr uint16_t kTemplate = 15058;
    static constexpr int kRows = 4;
    static constexpr uint32_t kFirstFieldBox = 15646, kFirstValueEdit = 15640;
    static constexpr uint16_t kMsgBadValue = 21550, kMsgRequired = 27069, kStrUndoName = 23308;
    static constexpr uint16_t kMsgAllProgress = 23302, kMsgAllProgressFailed = 23305, kMsgProgress = 23306,
                              kMsgProgressFailed = 23307, kMsgDone = 23303, kMsgDoneFailed = 23304;

    explicit COVChangeRecordsDlg(ovui::Window* parent);
    ~COVChangeRecordsDlg() override;

    // Row r (0 to 3) brought up to date: its edit enabled for a field, the value limited, checked
    // and shown in display form; fromChange: an edit's change notification, fromSelection: a field
    // box's selection change.
    void UpdateRow(int row, bool fromChange, bool fromSelection);
    void ClearRows();
    void RecallRows();

protected:
    bool onInitDialog() override;
    void onOK() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    bool preTranslateMessage(ovui::Message& msg) override;

private:
    COVFieldItem* SelectedItem(int row) const;
    void ReadValues();
    // The apply; false when it stopped (the dialog stays open).
    bool Apply();

    std::array<ovui::ComboBox*, kRows> m_fieldBoxes{};
    std::array<ovui::Edit*, kRows> m_valueEdits{};
    std::array<std::string, kRows> m_values;
    int m_bBusy = 0;
    COVFrameMgr* m_pFrameMgr = nullptr;
    COVFrame* m_pFrame = nullptr;
    // The application base library, started for the dialog's life: its texts hold 27069.
    std::unique_ptr<ov::Library> m_pAppBase;
};
