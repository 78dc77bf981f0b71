// A process of the tests of name reservations made in another PID namespace
// (name_reservation_test.cpp here, reservation_cli_test.cpp in tests/cli), which run it there
// with unshare (OtherPidNamespace.h).
//
//   reservation_child hold FOLDER NAME    reserves NAME in FOLDER, prints "reserved" (or why it
//                                         could not) and keeps running until its standard input
//                                         ends
//   reservation_child clear FOLDER NAME   removes NAME when it is a stale reservation and prints
//                                         "removed" or "kept"
//
// Exits 0, or 1 when the reservation failed, 2 for bad arguments.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "EngineRunner.h"
#include "platform/FileService.h"
#include "platform/NameReservation.h"

int main(int argc, char** argv) {
    using namespace varnok;
    if (argc != 4) return 2;
    const std::string action = argv[1];
    const platform::Folder folder = platform::OpenFolder(test::U16(std::string(argv[2]) + "/"));
    const std::u16string name = test::U16(argv[3]);
    if (action == "clear") {
        std::puts(platform::RemoveStaleReservation(folder, name) ? "removed" : "kept");
        return 0;
    }
    if (action != "hold") return 2;
    if (!platform::ReserveName(folder, name)) {
        std::printf("cannot reserve: %s\n", std::strerror(platform::LastError()));
        return 1;
    }
    std::puts("reserved");
    std::fflush(stdout);
    // The reservation stays live as long as this process runs: until the test closes the pipe.
    for (char byte;;) {
        const ssize_t got = read(0, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR)) return 0;
    }
}
