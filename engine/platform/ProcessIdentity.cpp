/*
 * Reads from /proc, as text, what tells one process from any other: boot, PID namespace and start
 * time; what cannot be read comes back empty.
 */
#include "platform/ProcessIdentity.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace varnok::platform {

namespace {

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

}  // namespace

std::string BootId() { return FirstLine("/proc/sys/kernel/random/boot_id"); }

std::string OwnPidNamespace() {
    struct stat st;
    if (stat("/proc/self/ns/pid", &st) != 0) return std::string();
    // stat follows the link, so this is the namespace's own inode number, equal for all processes
    // in it.
    return std::to_string(st.st_ino);
}

std::string StartTime(long pid) {
    const std::string line = FirstLine("/proc/" + std::to_string(pid) + "/stat");
    // The command name (field 2) is in parentheses and may hold anything: count from its end.
    const size_t close = line.rfind(')');
    // substr throws when it starts past the end.
    if (close == std::string::npos || close + 2 > line.size()) return std::string();
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    // The text after ") " begins with field 3; field 22 is the start time in clock ticks since
    // boot.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) return field;
    }
    return std::string();
}

}  // namespace varnok::platform
