// Password files: the bytes of a file given with --password-file, read as varnok-cli reads it.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "Password.h"
#include "platform/Text.h"
#include "work/JobRecords.h"

using namespace varnok;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = fuzz::MemoryFile(data, size);
    if (fd < 0) return 0;
    std::u16string password;
    std::string error;
    const bool ok = cli::ReadPassword(fd, "fuzzed bytes", password, error);
    close(fd);
    fuzz::Require(ok == error.empty());
    if (!ok) {
        fuzz::Require(password.empty());
        return 0;
    }
    // A password is the first line, as text, short enough and without NUL.
    fuzz::Require(size > 0 && password.size() < kPasswordField);
    fuzz::Require(password.find(u'\0') == std::u16string::npos);
    const auto* end =
        std::find_if(data, data + size, [](uint8_t c) { return c == '\n' || c == '\r'; });
    std::string line;
    fuzz::Require(Utf16ToUtf8(password, line));
    fuzz::Require(
        line == std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(end - data)));
    return 0;
}
