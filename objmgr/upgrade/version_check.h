// The start-up version check: whether the installed components have versions the enterprise's
// upgrade definitions accept (rows of "Upgrade (Startup)"), and the upgrade kits of "Upgrade"
// that would bring them there. Kits are chosen, never fetched or started: the chosen ones are
// reported to the user.
#pragma once
#include <cstdint>
#include <string>

class COVModel;
class COVUpgComponent;
class COVUpgKit;

inline constexpr uint16_t OVSTR_UPG_OPEN_BOUND = 27596;      // a bound that is not set
inline constexpr uint16_t OVSTR_UPG_LINE = 27598;            // %1 name, %2 found, %3 lowest, %4 highest
inline constexpr uint16_t OVMSG_UPG_QUERY_FAILED = 27601;    // %1 message text
inline constexpr uint16_t OVMSG_UPG_AVAILABLE = 27602;       // %1 the upgrade message
inline constexpr uint16_t OVMSG_UPG_KIT_CHOSEN = 27604;      // %1 kit name
inline constexpr uint16_t OVMSG_UPG_NO_KIT_PATH = 27606;
inline constexpr uint16_t OVMSG_UPG_NO_KITS = 27610;

// Checks the start-up components of the row of the user's configuration id, or else of the
// component name (both searched as field data; neither: 0, nothing checked). 27602 with message
// set to the upgrade message (one line per component out of range, in name order) and on the
// model's error stack; 27601 when the query failed; 0 when nothing needs an upgrade, the error
// stack untouched. Without a component set a local one is used.
uint16_t CheckVersionStat(COVModel* model, std::string name, std::string& message, COVUpgComponent* components);

// Chooses the upgrade kits. Without a catalogue the check runs first (anything but 27602 gives
// 0 with an empty error stack); a catalogue without a component set is only loaded (0); with
// both, the caller has checked that set. The available kits and every known component are
// loaded, the shortest kit path chosen (none: 27610; no kit needed: 27606), and the result is
// 27602 with the upgrade message, then each chosen kit in order (27604), on the error stack.
uint16_t GetUpgKitInfo(COVModel* model, std::string name, COVUpgKit* kits, COVUpgComponent* components);

// What the login runs after the physical logon: the check of the configuration's component
// name unless that is "none" (any case; then 0). 27602 leaves the session read-only; a check that
// needs no upgrade makes it writable again.
uint16_t CheckStartupVersions(COVModel* model);
