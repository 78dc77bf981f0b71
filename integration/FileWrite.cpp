/*
 * Reads files whole, replaces them through a temporary file and a rename, and creates chains of
 * folders with direct POSIX calls. Failures return false and fill `error`, mostly from errno, so
 * that text has to be built before another call can change errno. Reads and writes interrupted by
 * a signal are retried.
 */
#include "FileWrite.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace varnok::integration {

namespace {

std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// write may take only part of the data, so the view shrinks by what was accepted until nothing is
// left. On false, errno still holds the cause for the caller.
bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        content.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& content, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = ErrnoText("cannot read", path);
        return false;
    }
    // Cleared only once the file is open; a read that fails later leaves the part already
    // appended.
    content.clear();
    char buffer[65536];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText("cannot read", path);
            close(fd);
            return false;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

bool ReplaceFileContent(const std::string& path, std::string_view content, mode_t newFileMode,
                        std::string& error) {
    std::string target = path;
    struct stat st;
    const bool exists = lstat(path.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) {
            error = ErrnoText("cannot follow the link", path);
            return false;
        }
        target = resolved;
    }
    mode_t mode = newFileMode;
    // For a link, lstat described the link itself, so this call fetches the mode of the file it
    // leads to. The mask drops the file type bits.
    if (exists && stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;

    // It shares the target's folder because rename cannot cross file systems; mkstemp puts the
    // chosen name into this string.
    std::string temporary = target + ".varnok-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = ErrnoText("cannot create a file beside", target);
        return false;
    }
    bool written = fchmod(fd, mode) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
    // close may change errno, so the cause of the first failure is kept for the message.
    int writeErrno = errno;
    if (close(fd) != 0 && written) {
        written = false;
        writeErrno = errno;
    }
    if (!written) {
        errno = writeErrno;
        error = ErrnoText("cannot write", temporary);
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        error = ErrnoText("cannot replace", target);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool MakeDirectories(const std::string& path, std::string& error) {
    for (size_t slash = 1; slash != std::string::npos;) {
        // For "/a/b" the prefixes are "/a" and then, with no slash left, the whole path.
        slash = path.find('/', slash + 1);
        const std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            error = ErrnoText("cannot create the folder", prefix);
            return false;
        }
    }
    // mkdir also gives EEXIST when a plain file has the name, so the result is checked here.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "not a folder: " + path;
        return false;
    }
    return true;
}

}  // namespace varnok::integration
