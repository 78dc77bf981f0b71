// The plain copy a new-file job is measured against: the whole file into a new file with
// copy_file_range, as `cp` does on this system, and then synced (a new-file job syncs its
// output before giving it its name).
//
//   copy_range SOURCE TARGET      (TARGET must not exist)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: copy_range SOURCE TARGET\n");
        return 2;
    }
    const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
    const int out = open(argv[2], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    struct stat st;
    if (in < 0 || out < 0 || fstat(in, &st) != 0) {
        std::perror("copy_range");
        return 1;
    }
    off_t left = st.st_size;
    while (left > 0) {
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
        if (n <= 0) {
            std::perror("copy_file_range");
            return 1;
        }
        left -= n;
    }
    return fdatasync(out) == 0 && close(out) == 0 && close(in) == 0 ? 0 : 1;
}
