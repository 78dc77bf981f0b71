// The two ways a move that never replaces is made: renameat2 with RENAME_NOREPLACE, and, where
// a file system answers that with EINVAL (FUSE drivers of exFAT, FAT and NTFS), a reservation
// of the target name followed by a plain rename over it (platform/NameReservation.h). Moves one
// file to and fro COUNT times in FOLDER, each move synced as a job's move is.
//
//   move_modes renameat2|reservation FOLDER COUNT
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Folder.h"
#include "platform/NameReservation.h"
#include "platform/Text.h"

using namespace varnok;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: move_modes renameat2|reservation FOLDER COUNT\n");
        return 2;
    }
    const bool reserve = std::strcmp(argv[1], "reservation") == 0;
    std::u16string path;
    Utf8ToUtf16(std::string(argv[2]) + "/", path);
    const platform::Folder folder = platform::OpenFolder(path);
    const long count = std::atol(argv[3]);
    const int fd = openat(folder.fd(), "a", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (!folder.IsOpen() || fd < 0) return 1;
    close(fd);
    const std::u16string names[2] = {u"a", u"b"};
    for (long i = 0; i < count; ++i) {
        const std::u16string& from = names[i % 2];
        const std::u16string& to = names[(i + 1) % 2];
        const bool moved = reserve ? platform::MoveOverReservation(folder, from, to)
                                   : platform::MoveNoReplace(folder, from, to);
        if (!moved || !platform::SyncFolder(folder)) return 1;
    }
    unlinkat(folder.fd(), count % 2 ? "b" : "a", 0);
    return 0;
}
