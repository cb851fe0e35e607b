// COVChangePositionDlg: the user who holds several positions picks the one the client works
// under; OK makes it current and resets the business object's position-dependent queries.
#pragma once
#include <cstdint>

#include "platform/ui/dialog.h"

class COVChangePositionDlg : public ovui::Dialog {
public:
    static constexpr uint16_t kTemplate = 15024;
    static constexpr uint32_t kListId = 15509;
    explicit COVChangePositionDlg(ovui::Window* parent);

protected:
    bool onInitDialog() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void onOK() override;
};
