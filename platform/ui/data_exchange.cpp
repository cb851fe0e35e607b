#include "platform/ui/data_exchange.h"

#include "platform/ui/dialog_nav.h"
#include "platform/ui/window.h"

namespace ovui {

Window* DataExchange::prepareControl(uint32_t id) {
    m_last = m_owner.childFromControlId(id);
    return m_last;
}

bool runDataExchange(Window& owner, bool saveAndValidate, const std::function<void(DataExchange&)>& exchange) {
    DataExchange dx(owner, saveAndValidate);
    exchange(dx);
    if (!dx.failed()) return true;
    if (Window* control = dx.lastControl()) gotoDialogControl(control);
    return false;
}

}  // namespace ovui
