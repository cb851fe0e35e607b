// Command routing: a command target runs a command, updates its state, or says whether it has a
// handler, by the code passed to onCmdMsg. Range handlers are plain ifs in the targets.
#pragma once
#include <cstdint>
#include <string>

namespace ovui {

inline constexpr uint32_t CN_COMMAND = 0;
inline constexpr uint32_t CN_UPDATE_COMMAND_UI = 0xFFFFFFFF;
// Asks only whether a command handler exists (menus disable commands without one).
inline constexpr uint32_t CN_HAS_HANDLER = 0xFFFFFFFE;

class CmdUI;

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // True when handled. cmdUI is set for CN_UPDATE_COMMAND_UI only.
    virtual bool onCmdMsg(uint32_t id, uint32_t code, CmdUI* cmdUI);
};

// The state of one command's user-interface element; system code subclasses it.
class CmdUI {
public:
    explicit CmdUI(uint32_t commandId) : id(commandId) {}
    virtual ~CmdUI() = default;

    virtual void enable(bool on);
    virtual void setCheck(int state);
    virtual void setText(const std::string& text);

    // Asks target to update this element; true when an update handler answered.
    bool doUpdate(CommandTarget& target);

    uint32_t id;
    bool enableChanged = false;
};

}  // namespace ovui
