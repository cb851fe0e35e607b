/*
 * Receives messages from other processes in a hidden window and hands the accepted ones, with
 * their payload, to a callback given at construction.
 */
#include "client/component_relay.h"

COVComponentRelay::COVComponentRelay(Deliver deliver) : m_deliver(std::move(deliver)) {}

COVComponentRelay::~COVComponentRelay() {
    // Stopped first, since the channel posts to the window destroyed next.
    m_channel.stop();
    destroy();
}

bool COVComponentRelay::Serve(const std::string& path, std::string& error) {
    if (!id()) {
        ovui::CreateParams params;
        params.text = "Orvane components";
        if (!create(params)) {
            error = "cannot make the components' window";
            return false;
        }
    }
    return m_channel.listen(path, id(), error);
}

intptr_t COVComponentRelay::onMessage(const ovui::Message& msg) {
    // Only the channel posts here: each of its messages has one payload waiting.
    if (msg.message < ovui::WM_USER && msg.message != kMsgCopyData) return ovui::Window::onMessage(msg);
    // Taken before the number is checked, so that a dropped message's payload cannot be paired
    // with the next message.
    const std::optional<std::string> payload = m_channel.takePayload();
    if (!payload || (msg.message != kMsgDevMsg && msg.message != kMsgCopyData)) return 0;
    return m_deliver(msg.message, msg.wParam, *payload);
}
