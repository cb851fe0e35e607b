/*
 * Shows message boxes through the shared prompt: OVShowMessage formats a numbered message and
 * passes it to OVShowText, which takes the caption from OVMessageCaption.
 */
#include "client/client_messages.h"

#include "client/velmor_app.h"
#include "common/object_base.h"
#include "datamgr/model/product_config.h"
#include "platform/core/resource.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"

namespace {
constexpr uint16_t kProductTitle = 25287;
}

std::string OVMessageCaption() {
    if (COVProductConfig* config = OVGetProductConfig(); config && !config->m_clientName.empty())
        return config->m_clientName;
    // The literal is the last resort, when there is no configured name and the local text does not
    // load.
    std::string title;
    return ov::LoadString(kProductTitle, title) ? title : "Orvane";
}

int OVShowText(const std::string& text, uint32_t type, ovui::Window* owner) {
    return ovui::Prompt::instance().messageBox(owner, text, OVMessageCaption(), type);
}

int OVShowMessage(uint16_t number, const CStringArray& parameters, uint32_t type, ovui::Window* owner) {
    return OVShowText(OVFormatMessage(number, parameters, 8), type, owner);
}
