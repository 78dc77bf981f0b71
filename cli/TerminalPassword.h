// Asking for the password on the terminal (varnok-cli --ask-password), without echo.
//
// The question goes to the controlling terminal (/dev/tty), not to the standard streams, so it
// works while standard input, output or error are redirected, and a script without a terminal
// gets a clear error instead of a password read from somewhere else. Echo is switched off for
// the answer and always switched back on: after the answer, on an error, and when the process is
// interrupted (Ctrl+C) or ended while it waits.
#pragma once

#include <string>

namespace varnok::cli {

// Asks "Password: " and reads the answer by ReadPassword's rules (its first line, at most 63
// UTF-16 code units; an empty line is the empty password, the default key). With `twice` (a
// scramble, where a typo would lock the file away) asks "Password again: " as well and refuses
// answers that differ. Returns false with a message in `error` when there is no terminal, when
// an answer cannot be read, or when the two answers differ; nothing of an answer is kept then.
bool AskPasswordOnTerminal(bool twice, std::u16string& password, std::string& error);

}  // namespace varnok::cli
