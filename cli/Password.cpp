/*
 * Turns the first line of a descriptor into a UTF-16 password, or into a refusal with a message.
 * Control runs from opening the source, through collecting raw bytes in a stack buffer, to
 * converting and checking them. Refusals share one helper that wipes the password, so a
 * half-accepted value does not stay with the caller. Bytes read past the line break are dropped.
 */
#include "Password.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "OutputQuoting.h"
#include "platform/SecretMemory.h"
#include "platform/Text.h"
#include "work/JobOption.h"

namespace varnok::cli {

namespace {

// A password has at most 63 code units, so no line of this many bytes can be one.
constexpr size_t kLongestLine = 4 * kPasswordField;

bool Refuse(std::u16string& password, std::string& error, std::string message) {
    platform::WipeString(password);
    error = std::move(message);
    return false;
}

// Reads until the first line break, the end of the input or kLongestLine bytes. Returns the
// bytes read, or -1 with errno set.
ssize_t ReadFirstLine(int fd, char* buffer, size_t& lineLength, WaitForInput waitForInput) {
    size_t have = 0;
    while (have < kLongestLine) {
        if (waitForInput && !waitForInput(fd)) {
            // Unlike a read interrupted by a signal, which is retried below, this EINTR ends the
            // reading and reaches the caller.
            errno = EINTR;
            return -1;
        }
        const ssize_t n = read(fd, buffer + have, kLongestLine - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        const char* begin = buffer + have;
        have += static_cast<size_t>(n);
        // Only the new bytes need a search, as the earlier ones held no break. Reads of "ab" and
        // then "c\nd" give a line length of 3 and a return value of 5.
        for (const char* at = begin; at < buffer + have; ++at) {
            if (*at == '\n' || *at == '\r') {
                lineLength = static_cast<size_t>(at - buffer);
                return static_cast<ssize_t>(have);
            }
        }
    }
    lineLength = have;
    return static_cast<ssize_t>(have);
}

bool PasswordFromLine(std::string_view line, bool cut, std::u16string& password,
                      std::string& error) {
    if (cut) return Refuse(password, error, "the password is longer than 63 UTF-16 code units");
    if (!Utf8ToUtf16(line, password)) {
        return Refuse(password, error, "the password is not valid UTF-8 text");
    }
    // Units count, not characters: 32 characters above U+FFFF take two each, 64 in all, and are
    // refused.
    if (password.size() >= kPasswordField) {
        return Refuse(password, error, "the password is longer than 63 UTF-16 code units");
    }
    if (password.find(u'\0') != std::u16string::npos) {
        return Refuse(password, error, "the password contains a NUL character");
    }
    return true;
}

}  // namespace

bool ReadPassword(int fd, const std::string& source, std::u16string& password, std::string& error,
                  WaitForInput waitForInput) {
    platform::WipeString(password);
    char buffer[kLongestLine];
    size_t lineLength = 0;
    const ssize_t got = ReadFirstLine(fd, buffer, lineLength, waitForInput);
    const int code = errno;
    bool ok;
    if (got < 0) {
        const std::string reason = code == EBADF ? "it is closed" : std::strerror(code);
        ok = Refuse(password, error, "cannot read the password from " + source + ": " + reason);
    } else if (got == 0) {
        // No bytes at all differs from an empty line: a lone line break makes `got` 1 and goes on
        // as an empty line.
        ok = Refuse(password, error, "no password in " + source + ": it is empty");
    } else {
        // A break in the buffer's last byte still gives a length one below the limit, so equality
        // means none was found.
        const bool cut = lineLength == kLongestLine;
        ok = PasswordFromLine(std::string_view(buffer, lineLength), cut, password, error);
    }
    // Wiped before returning, which is why the branches set `ok` instead of leaving early.
    platform::WipeBytes(buffer, sizeof buffer);
    return ok;
}

bool ReadPasswordFile(const std::string& path, std::u16string& password, std::string& error) {
    if (path == "-") return ReadPassword(STDIN_FILENO, "standard input", password, error);
    const std::string source = "the password file " + console::NameForMessage(path);
    // A FIFO is waited on like a terminal: it is a password source the user set up.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int code = errno;
        return Refuse(password, error, "cannot read " + source + ": " + std::strerror(code));
    }
    const bool ok = ReadPassword(fd, source, password, error);
    close(fd);
    return ok;
}

}  // namespace varnok::cli
