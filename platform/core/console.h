// Reading a secret (a password) from standard input: without echo when it is a terminal.
#pragma once
#include <string>

namespace ov {

// Reads one line from standard input into line, without its line end. When standard input is a
// terminal the prompt goes to standard error and the typing is not echoed. False at the end of
// the input or when nothing can be read.
bool ReadSecretLine(const char* prompt, std::string& line);
// True when standard input is a terminal.
bool StandardInputIsTerminal();

}  // namespace ov
