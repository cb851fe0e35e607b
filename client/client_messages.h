// Message boxes of the client's own messages: the text of a message number with its parameters,
// under the application's title.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ovui {
class Window;
}

using CStringArray = std::vector<std::string>;

// The caption of the client's boxes: the configured application title, else local text 25287.
std::string OVMessageCaption();
// Shows message number (with %1 ... from parameters) in a box of type; the box's answer.
int OVShowMessage(uint16_t number, const CStringArray& parameters = {}, uint32_t type = 0,
                  ovui::Window* owner = nullptr);
// Shows a text that is already formatted.
int OVShowText(const std::string& text, uint32_t type, ovui::Window* owner = nullptr);

// The model's answers to a logon.
constexpr uint16_t kMsgLocalDbMissing = 27533, kMsgUpgradeAvailable = 27602, kMsgUpgradeRequired = 27603;
constexpr uint16_t kMsgReadOnlyUntilUpgrade = 27607, kMsgUpgradeWithSync = 27608, kMsgKitWithSync = 27609;
constexpr uint16_t kMsgLogonCancelled = 27329;
