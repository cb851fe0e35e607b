#include "platform/core/console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ov {

namespace {

// Room for a typed secret; a longer one moves to a larger room.
constexpr size_t kSecretRoom = 256;

// Appends c to secret; a full room is copied to one twice its size and wiped.
void AppendSecret(std::string& secret, char c) {
    if (secret.size() == secret.capacity()) {
        std::string larger;
        larger.reserve(2 * secret.capacity());
        larger.assign(secret);
        WipeSecret(secret);
        secret.swap(larger);
    }
    secret.push_back(c);
}

}  // namespace

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

void WipeSecret(std::string& text) {
    // The bytes beyond the size, left by a longer value before, go too.
    text.resize(text.capacity(), '\0');
    explicit_bzero(text.data(), text.size());
    text.clear();
}

bool ReadSecretLine(const char* prompt, std::string& line) {
    line.clear();
    const bool terminal = StandardInputIsTerminal();
    termios saved{};
    bool echoOff = false;
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        if (tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios quiet = saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            echoOff = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    // A byte at a time from the descriptor: no stream buffer gets a copy, and what follows the
    // line stays for the next reader.
    WipeSecret(line);
    line.reserve(kSecretRoom);
    bool any = false;
    char c = 0;
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) break;
        any = true;
        if (c == '\n') break;
        AppendSecret(line, c);
    }
    explicit_bzero(&c, sizeof c);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (echoOff) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (terminal) std::fputs("\n", stderr);
    return any;
}

}  // namespace ov
