// Accelerator tables: virtual-key entries whose key and Shift, Ctrl and Alt states, matched
// exactly by a key-down, send their command to the frame synchronously (code 1) and consume the
// key, as the platform's translation does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/message.h"

namespace ovui {

class Window;

inline constexpr uint8_t FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10;

struct AccelEntry {
    uint8_t fVirt = FVIRTKEY;
    uint16_t key = 0;  // a virtual key
    uint16_t cmd = 0;
    friend bool operator==(const AccelEntry&, const AccelEntry&) = default;
};

class AccelTable {
public:
    AccelTable() = default;
    // Character entries (without FVIRTKEY) never match.
    static AccelTable create(std::vector<AccelEntry> entries);
    const std::vector<AccelEntry>& entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }

    // A matching WM_KEYDOWN or WM_SYSKEYDOWN sends WM_COMMAND(cmd, 1) to frame; true consumes it.
    bool translate(Window* frame, const Message& msg) const;
    // The first entry that sends cmd, or null.
    const AccelEntry* entryFor(uint16_t cmd) const;

private:
    std::vector<AccelEntry> m_entries;
};

// A key's name as menus show it: "Alt+", "Ctrl+", "Shift+" by the flags, then the key's name
// ("PgUp", "Del", "F5"), or the key code's low byte as a character when it has none.
std::string acceleratorText(uint8_t flags, uint16_t key);

}  // namespace ovui
