// The command registry: the repository's commands with the command ids the main window routes.
// A command whose method the client implements itself keeps its fixed id and the key name of its
// accelerator; a telephony command takes the telephony object's id, or when it gives none the
// next id of the telephony range the phone does not use (none past the range's end);
// every other command takes one from 19000, which the main window routes by invoking the method on the
// application model. One process-wide list in the repository's order, filled when the main
// window makes its bars and emptied when it goes.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/object.h"

class COVCommandDef;
class COVMainWindow;

class COVCommandEntry : public ov::Object {
public:
    COVCommandDef* m_pDef = nullptr;  // not owned: the repository's, while it is loaded
    int m_bDynamic = 0;               // 1 for ids from 19000
    uint32_t m_nCommandID = 0;       // 0 only for a telephony command past the telephony range
    std::string m_strCaption;         // local text 22690 for 15410, else empty
    std::string m_strText;            // the definition's further text
    std::string m_strToolTip;
    std::string m_strAccelerator;     // fixed ids only
    uint32_t m_nHelpID = 0;           // id + 0x10000 for fixed ids
};

// The ranges the registry hands out, and the history bar's, which follows them.
inline constexpr uint32_t kFirstDynamicCommand = 19000, kLastDynamicCommand = 19499;
inline constexpr uint32_t kFirstCTICommand = 11150, kLastCTICommand = 11349;
inline constexpr uint16_t kHistoryListCaption = 22690;

// Fills the registry anew from the repository of the main window's model (with the main
// window's accelerator table): 1, or 0 when the repository has no command definition. A command
// past the repository range's end gets no entry (it is logged), so no id reaches another range.
int BuildCommandRegistry(COVMainWindow* mainWindow);
void ClearCommandRegistry();
// The telephony commands numbered again by the phone now loaded: its own ids, else the next of
// the range that it uses neither for a repository command nor for one of its menu or keys.
void OVNumberTelephonyCommands();
// first = 1 starts at the head; 1 with the next entry, or 0 and null at the end. One cursor for
// the process.
int EnumCommandEntries(int first, COVCommandEntry*& entry);
// The first entry with that id (never one for 0), or 0 and null.
int FindCommandById(uint32_t id, COVCommandEntry*& entry);
// The first entry whose command name equals name without regard to case; null or empty finds
// nothing.
int FindCommandByName(const char* name, COVCommandEntry*& entry);
// A toolbar button's data from the entry of the command name (the toolbars' lookup); false
// without one.
struct OVToolBarCommand;
bool OVRegistryToolBarCommand(const std::string& name, OVToolBarCommand& command);
void OVToolBarCommandOf(const COVCommandEntry& entry, OVToolBarCommand& command);

// The fixed id of a method the client implements (compared without regard to case), else 0.
uint32_t OVBuiltInCommandId(const std::string& method);
// "Alt+", "Ctrl+", "Shift+" by the flags, then the key's name, or the key code's low byte as a
// character when it has none; the table is searched by code whatever the flags say.
std::string OVAcceleratorText(uint8_t flags, uint16_t key);
