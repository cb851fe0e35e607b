// The telephony device manager as the client calls it: the library "ctimgr" registers the class
// COVTDevManager, which the client creates by name and reaches through this base. Operations keep
// the order of the device manager's table. Statuses are 0 for success.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/object.h"

// The command-UI element the device manager updates.
class CTICommandUI {
public:
    virtual void Enable(int on) = 0;
    virtual void SetCheck(int state) = 0;

protected:
    virtual ~CTICommandUI() = default;
};

// A screen pop: the find definition's name and the field values to preset.
using CTIFindCallback = void (*)(void* context, const std::string& findName,
                                 const std::map<std::string, std::string>& presets);

// The settings record, in the order of the exchange.
struct CTISettings {
    int reserved1 = 0;
    int reserved2 = 0;
    int activateMain = 0;
    int screenPop = 0;
    int soundPlay = 0;
    int context = 0;
    int autoAcdLogin = 0;
    std::string soundFile;
};

// One accelerator: the virtual key (pressed without modifiers) and the command it gives.
struct CTIAccelerator {
    int key;
    uint32_t command;
};

class CTIDeviceManager : public ov::Object {
public:
    virtual void Initialize(void* frameMgr, CTIFindCallback find, void* findContext, const std::string& language,
                            int simulation) = 0;
    virtual int16_t LoadSettings(const std::string& settingsFile, const std::string& configFile, int readFile) = 0;
    virtual int16_t StartDriver(const std::string& driver) = 0;
    virtual void SetEditWindow(void* window) = 0;
    virtual void StopDriver() = 0;
    virtual uint32_t GetCommandId(const std::string& method) = 0;
    virtual void UpdateCommandUI(uint32_t id, CTICommandUI& ui, int flag) = 0;
    virtual void GetCommandTip(uint32_t id, std::string& tip) = 0;
    virtual void ExecuteCommand(uint32_t id) = 0;
    // The popup's items: command id and text.
    virtual void FillMenu(std::vector<std::pair<uint32_t, std::string>>& items, int flag) = 0;
    // The accelerator table; null when there is none. It stays the device manager's.
    virtual const std::vector<CTIAccelerator>* GetAccelerators() = 0;
    virtual int OnIdle(long count) = 0;
    virtual void EndSession() = 0;
    virtual void ExchangeSettings(CTISettings& settings, int get) = 0;
    virtual void GetDNList(std::vector<std::string>& list, std::string& current) = 0;
    virtual int16_t SelectDN(const std::string& dn) = 0;
    virtual int16_t AcdLogin() = 0;
    // The text of the last failure, for the caller's error stack.
    virtual std::string GetLastError() = 0;
};
