#include "platform/core/window_post.h"

#include <atomic>

namespace ov {

namespace {
std::atomic<WindowPoster> g_poster{nullptr};
}

void SetWindowPoster(WindowPoster poster) { g_poster.store(poster); }

bool PostWindowMessage(WindowHandle window, unsigned message, uintptr_t wparam, intptr_t lparam) {
    WindowPoster poster = g_poster.load();
    return poster && poster(window, message, wparam, lparam);
}

}  // namespace ov
