#include "platform/core/console.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace ov {

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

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
    bool any = false;
    for (int c; (c = std::getchar()) != EOF;) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (echoOff) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (terminal) std::fputs("\n", stderr);
    return any;
}

}  // namespace ov
