/*
 * Shows a modal message box and returns the prompt's answer. The overload taking resource ids
 * loads the strings and hands them to the one taking text, which fills in a missing caption and
 * icon.
 */
#include "uiframe/shell/ov_message_box.h"

#include "platform/core/resource.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"

namespace {
constexpr uint16_t kErrorCaption = 22205, kInformationCaption = 22206;
constexpr const char* kBoxCaption = "Orvane";
constexpr uint32_t kIconMask = 0xF0, kButtonMask = 0x0F;
}  // namespace

int OVMessageBox(unsigned textId, unsigned type, unsigned captionId) {
    std::string text, caption;
    ov::LoadString(uint16_t(textId), text);
    // The range test comes before the cast, which would otherwise cut a larger id down to that of
    // another string.
    const bool hasCaption = captionId != kOVNoCaption && captionId <= 0xFFFF && ov::LoadString(uint16_t(captionId), caption);
    return OVMessageBox(text.c_str(), type, hasCaption ? caption.c_str() : nullptr);
}

int OVMessageBox(const char* text, unsigned type, const char* caption) {
    std::string title = caption ? caption : "";
    // 1.
    if (title.empty()) {
        const uint32_t icon = type & kIconMask;
        if (icon == ovui::MB_ICONHAND || icon == ovui::MB_ICONEXCLAMATION)
            ov::LoadString(kErrorCaption, title);
        else if (icon == ovui::MB_ICONASTERISK)
            ov::LoadString(kInformationCaption, title);
        // Also reached when the caption resource yields no text.
        if (title.empty()) title = kBoxCaption;
    }
    // 2.
    if ((type & kIconMask) == 0) {
        // Runs after the caption is chosen, so a plain MB_OK box shows the warning icon but keeps
        // the caption "Orvane".
        switch (type & kButtonMask) {
        case ovui::MB_OK:
        case ovui::MB_OKCANCEL: type |= ovui::MB_ICONEXCLAMATION; break;
        case ovui::MB_YESNOCANCEL:
        case ovui::MB_YESNO: type |= ovui::MB_ICONQUESTION; break;
        default: break;
        }
    }
    // 3.
    return ovui::Prompt::instance().messageBox(nullptr, text ? text : "", title, type | ovui::MB_TASKMODAL);
}
