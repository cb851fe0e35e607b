#pragma once
// Message numbers the model's files share.

#include <cstdint>

inline constexpr uint16_t kMsgCfgUnreadable = 21604;
inline constexpr uint16_t kMsgConnectorUnusable = 27333;
inline constexpr uint16_t kMsgNoDataSource = 27340;
