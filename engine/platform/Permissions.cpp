#include "platform/Permissions.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/SystemCalls.h"

namespace varnok::platform {

namespace {

constexpr std::string_view kAccessList = "system.posix_acl_access";

// The attributes that say who may do what with a file, and the user's own ones. Security
// labels and the system's trusted attributes belong to the new file's own place.
bool Copied(std::string_view name) { return name.substr(0, 5) == "user." || name == kAccessList; }

// Reads the names of the extended attributes of an open file.
std::vector<std::string> AttributeNames(int fd) {
    std::vector<std::string> names;
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size <= 0) return names;
    std::string list(static_cast<size_t>(size), '\0');
    const ssize_t got = flistxattr(fd, list.data(), list.size());
    if (got <= 0) return names;
    list.resize(static_cast<size_t>(got));
    for (size_t at = 0; at < list.size();) {
        const size_t end = list.find('\0', at);
        names.push_back(list.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return names;
}

// What became of the source's access control list.
enum class AccessList { None, Kept, Lost };

// Copies the attributes Copied names.
AccessList CopyAttributes(int from, int to) {
    AccessList list = AccessList::None;
    for (const std::string& name : AttributeNames(from)) {
        if (!Copied(name)) continue;
        if (name == kAccessList) list = AccessList::Lost;
        const ssize_t size = fgetxattr(from, name.c_str(), nullptr, 0);
        if (size < 0) continue;
        std::vector<char> value(static_cast<size_t>(size));
        const ssize_t got = fgetxattr(from, name.c_str(), value.data(), value.size());
        if (got < 0) continue;
        const bool set =
            fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(got), 0) == 0;
        if (set && name == kAccessList) list = AccessList::Kept;
    }
    return list;
}

mode_t ReadUmask() {
    // The kernel reports it (Linux 4.7 and later); umask() itself can only be read by setting it.
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status)) {
            found = std::sscanf(line, "Umask: %o", &value) == 1;
        }
        std::fclose(status);
        if (found) return static_cast<mode_t>(value & 0777);
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

}  // namespace

mode_t CurrentUmask() { return ReadUmask(); }

bool KeepPermissionsOf(const FileHandle& source, const FileHandle& copy) {
    if (!source.IsOpen() || !copy.IsOpen()) return detail::Fail(EBADF);
    struct stat st;
    if (fstat(source.fd(), &st) != 0) return detail::Fail(errno);
    // Under an access control list the group bits are the list's mask, the most its named users
    // and groups may do, and say nothing of what the file's group may do. A copy that has the
    // source's list keeps its mask (the umask's group bits would take from them what the source
    // gives them); a copy that could not take the list gives its group nothing.
    const mode_t umaskBits = CurrentUmask();
    mode_t mode = st.st_mode & 0777;
    switch (CopyAttributes(source.fd(), copy.fd())) {
        case AccessList::None: mode &= ~umaskBits; break;
        case AccessList::Kept: mode &= ~(umaskBits & ~mode_t{S_IRWXG}); break;
        case AccessList::Lost: mode &= ~(umaskBits | S_IRWXG); break;
    }
    return fchmod(copy.fd(), mode) == 0 || detail::Fail(errno);
}

}  // namespace varnok::platform
