// Reading a secret (a password) from standard input: without echo when it is a terminal.
#pragma once
#include <string>

namespace ov {

// Reads one line from standard input into line, without its line end. When standard input is a
// terminal the prompt goes to standard error and the typing is not echoed. False at the end of
// the input or when nothing can be read. The line is read from the descriptor, not through
// stdin's stream, so no stream buffer keeps the secret and the rest of the input stays unread;
// line's earlier text is wiped. The caller wipes line (WipeSecret) when done.
bool ReadSecretLine(const char* prompt, std::string& line);
// True when standard input is a terminal.
bool StandardInputIsTerminal();
// Overwrites every byte of the text's room, then empties it: for a text that held a secret.
void WipeSecret(std::string& text);

}  // namespace ov
