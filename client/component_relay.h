// Where outside components reach the main window: a hidden window of its own that serves the
// user's hand-over channel. Each message a same-user peer sends through it brings its payload;
// the developer message (1025) and copied data (WM_COPYDATA) go on to the main window, the data
// as the payload received with its own size; other messages are dropped.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/shell_open.h"
#include "platform/ui/window.h"

class COVComponentRelay : public ovui::Window {
public:
    static constexpr uint32_t kMsgDevMsg = 1025, kMsgCopyData = 0x004A;
    // What the main window answers: the message's number, its wParam and the data received.
    using Deliver = std::function<intptr_t(uint32_t message, uintptr_t number, const std::string& data)>;

    explicit COVComponentRelay(Deliver deliver);
    ~COVComponentRelay() override;

    // The window made and path served; false with error when either fails.
    bool Serve(const std::string& path, std::string& error);
    ovui::ShellOpenChannel& Channel() { return m_channel; }

protected:
    intptr_t onMessage(const ovui::Message& msg) override;

private:
    Deliver m_deliver;
    ovui::ShellOpenChannel m_channel;
};
