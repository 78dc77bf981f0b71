// Reading the password for varnok-cli. It never comes from the command line, so it does not
// show in process listings or shell history, and it is never printed.
#pragma once

#include <istream>
#include <string>

namespace varnok::cli {

// The password is the text up to the first line break (LF or CR), UTF-8, at most 63 UTF-16
// code units. Returns false with a message in `error` when it is not.
bool PasswordFromText(std::istream& in, std::u16string& password, std::string& error);

// Reads it from a file, or from standard input when `path` is "-".
bool ReadPasswordFile(const std::string& path, std::u16string& password, std::string& error);

}  // namespace varnok::cli
