// What the telephony object asks of the telephony bars: the docked bar in the main window and the
// floating desktop bar. The bars' own library plugs in behind these two interfaces; until it does,
// the docked bar is the main window's toolbar of the "CTI" definition (COVCTIToolBarLink) and the
// floating bar a small tool window holding a second toolbar with the same buttons
// (COVCTIToolWindow).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class COVFrameMgr;
class COVToolBar;
class CTIDeviceManager;
namespace ovui {
class ControlBar;
class Window;
}  // namespace ovui

// One button of a telephony bar, as the floating bar is made from it.
struct CTIBtnInfo {
    int separator = 0;
    std::string command, bitmap, caption, toolTip, shortcut;
    uint32_t id = 0, helpId = 0;
};
using CCTIBtnInfoArray = std::vector<CTIBtnInfo>;

class COVCTIBarIface {
public:
    virtual ~COVCTIBarIface() = default;
    // The device manager whose commands the bar shows, or null; a bar with a window hands it over.
    virtual void SetDeviceManager(CTIDeviceManager* manager) = 0;
    // on 0 stops; a non-zero seconds value ends the blinking by itself after that long.
    virtual void SetBlinking(int on, int seconds) = 0;
    // 0 for none.
    virtual void SetBlinkButtonID(uint32_t id) = 0;
    virtual void GetBtnInfo(CCTIBtnInfoArray& buttons) const = 0;
    // The tips again from the current commands.
    virtual void RefreshToolTips() = 0;
    virtual void SetShowToolTips(int show) = 0;
    // The bar as its main window docks, shows and hides it.
    virtual ovui::ControlBar* GetControlBar() = 0;
};

class COVCTIFloatBarIface {
public:
    virtual ~COVCTIFloatBarIface() = default;
    // The window with those buttons, owned by owner; 1 on success.
    virtual int Create(const CCTIBtnInfoArray& buttons, ovui::Window* owner, int variant) = 0;
    virtual int HasWindow() const = 0;
    virtual void SetDeviceManager(CTIDeviceManager* manager) = 0;
    virtual void SetBlinking(int on, int seconds) = 0;
    virtual void SetBlinkButtonID(uint32_t id) = 0;
    virtual void SetShowToolTips(int show) = 0;
    // Its position as a text, and back.
    virtual std::string GetStateData() const = 0;
    virtual void SetStateData(const std::string& state) = 0;
    virtual void Show(int show) = 0;
    virtual int IsVisible() const = 0;
};

// The blinking state the stand-ins keep for what draws it later.
struct CTIBlinkState {
    int on = 0, seconds = 0;
    uint32_t button = 0;
};

// The docked bar: the main window's toolbar of the "CTI" definition. Its telephony buttons take
// their tips from the device manager it is given.
class COVCTIToolBarLink : public COVCTIBarIface {
public:
    explicit COVCTIToolBarLink(COVToolBar* bar) : m_pBar(bar) {}
    void SetDeviceManager(CTIDeviceManager* manager) override;
    void SetBlinking(int on, int seconds) override;
    void SetBlinkButtonID(uint32_t id) override { m_blink.button = id; }
    void GetBtnInfo(CCTIBtnInfoArray& buttons) const override;
    void RefreshToolTips() override;
    void SetShowToolTips(int show) override;
    ovui::ControlBar* GetControlBar() override;

    COVToolBar* GetToolBar() const { return m_pBar; }
    CTIDeviceManager* GetDeviceManager() const { return m_pManager; }
    const CTIBlinkState& GetBlinkState() const { return m_blink; }

private:
    COVToolBar* m_pBar;
    CTIDeviceManager* m_pManager = nullptr;
    CTIBlinkState m_blink;
};

// The floating bar: a tool window with a toolbar of the docked bar's buttons; the toolbar updates
// its buttons at the frame manager's idle passes and sends their commands to the main window.
class COVCTIToolWindow : public COVCTIFloatBarIface {
public:
    explicit COVCTIToolWindow(COVFrameMgr* frameMgr);
    ~COVCTIToolWindow() override;
    int Create(const CCTIBtnInfoArray& buttons, ovui::Window* owner, int variant) override;
    int HasWindow() const override;
    void SetDeviceManager(CTIDeviceManager* manager) override;
    void SetBlinking(int on, int seconds) override;
    void SetBlinkButtonID(uint32_t id) override { m_blink.button = id; }
    void SetShowToolTips(int show) override;
    // "left,top" of the window on the screen.
    std::string GetStateData() const override;
    void SetStateData(const std::string& state) override;
    void Show(int show) override;
    int IsVisible() const override;

    ovui::Window* GetWindow() const;
    COVToolBar* GetToolBar() const;
    CTIDeviceManager* GetDeviceManager() const { return m_pManager; }
    const CTIBlinkState& GetBlinkState() const { return m_blink; }

    struct Impl;

private:
    COVFrameMgr* m_pFrameMgr;
    std::unique_ptr<Impl> m_impl;
    CTIDeviceManager* m_pManager = nullptr;
    CTIBlinkState m_blink;
};
