// Reading the password for varnok-cli. It never comes from the command line, so it does not
// show in process listings or shell history, and it is never printed.
#pragma once

#include <string>

namespace varnok::cli {

// Reads the password from an open descriptor (a file, a pipe, a terminal): the text up to the
// first line break (LF or CR), UTF-8, at most 63 UTF-16 code units. Returns false with a
// message in `error` when it cannot be read, when the source holds nothing at all (a password
// source that failed must not fall back to the default key), or when the text is not a
// password. `source` names the descriptor in messages. Every byte read is wiped afterwards.
// `waitForInput`, when given, is called before each read and may stop the reading by returning
// false (the read then fails with EINTR): a terminal question uses it to give up on Ctrl+C.
using WaitForInput = bool (*)(int fd);
bool ReadPassword(int fd, const std::string& source, std::u16string& password, std::string& error,
                  WaitForInput waitForInput = nullptr);

// Reads it from a file, or from standard input when `path` is "-".
bool ReadPasswordFile(const std::string& path, std::u16string& password, std::string& error);

}  // namespace varnok::cli
