/*
 * Forks a child that runs the body and sends its text back through a pipe, which the parent reads
 * to the end before it collects the child's status.
 */
#include "Watchdog.h"

#include <sys/wait.h>
#include <unistd.h>

namespace varnok::test {

std::string RunInChild(const std::function<std::string()>& body, unsigned seconds) {
    int channel[2];
    if (pipe(channel) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        close(channel[0]);
        // SIGALRM's default action ends the child, even inside a blocked call.
        alarm(seconds);
        const std::string text = body();
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(channel[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(channel[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    // Read before waiting: a child with more text than the pipe holds would block in write and
    // never exit.
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return text;
}

}  // namespace varnok::test
