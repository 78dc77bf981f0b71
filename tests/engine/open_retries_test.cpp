// The open of a work file another process holds is tried three times, 100 ms apart. The holder
// here is a real process that watches the engine's attempts (each one opens and closes the
// file, which inotify reports) and lets go after a chosen number of them, so the test follows
// the attempts themselves rather than a clock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "EngineRunner.h"
#include "TestFiles.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

// A child process that holds the whole-file lock a Varnok job takes, counts the job's open
// attempts, and lets go after `releaseAfter` of them (never, when 0, until told to stop).
class Holder {
public:
    Holder(const std::string& path, int releaseAfter) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(stop_) != 0 || pipe(report_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(stop_[1]);
            close(report_[0]);
            _exit(Hold(path, releaseAfter, ready[1], stop_[0], report_[1]));
        }
        close(ready[1]);
        close(stop_[0]);
        close(report_[1]);
        char c = 0;
        ready_ = read(ready[0], &c, 1) == 1 && c == 'R';
        close(ready[0]);
    }

    bool ready() const { return ready_; }

    // Tells the child to stop and returns how many attempts it saw while it held the file.
    int Finish() {
        close(stop_[1]);
        int attempts = -1;
        if (read(report_[0], &attempts, sizeof attempts) != sizeof attempts) attempts = -1;
        close(report_[0]);
        int status = 0;
        waitpid(pid_, &status, 0);
        return attempts;
    }

private:
    static int Hold(const std::string& path, int releaseAfter, int ready, int stop, int report) {
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fd < 0 || fcntl(fd, F_OFD_SETLK, &lock) != 0) return 1;
        const int watch = inotify_init1(IN_CLOEXEC);
        // Opens are watched too although only closes are counted: inotify merges an event with
        // an identical one still unread at the end of its queue, so two closes with nothing
        // between them would count once when this process is slow to read.
        if (watch < 0 || inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_CLOSE) < 0) {
            return 1;
        }
        if (write(ready, "R", 1) != 1) return 1;
        int attempts = 0;
        pollfd fds[2] = {{watch, POLLIN, 0}, {stop, POLLIN, 0}};
        while (fd >= 0) {
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return 1;
            }
            // The events are read before the stop is looked at: every attempt of the job was
            // closed before the job returned and the test said stop, so when both are ready the
            // watch still holds the last attempts.
            if (fds[0].revents & POLLIN) {
                alignas(inotify_event) char events[4096];
                const ssize_t n = read(watch, events, sizeof events);
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    if (event->mask & IN_CLOSE) ++attempts;  // one failed attempt
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
            if (fds[1].revents) break;  // the job is over
            if (releaseAfter > 0 && attempts >= releaseAfter) {
                // The engine waits 100 ms before its next attempt: the lock is gone long before.
                close(fd);
                fd = -1;
            }
        }
        char c;
        while (read(stop, &c, 1) > 0) {
        }
        return write(report, &attempts, sizeof attempts) == sizeof attempts ? 0 : 1;
    }

    pid_t pid_ = -1;
    int stop_[2] = {-1, -1};
    int report_[2] = {-1, -1};
    bool ready_ = false;
};

TEST(OpenRetries, AFileLetGoAfterTheSecondAttemptIsWorkedOnAtTheThird) {
    struct Case {
        int releaseAfter;  // attempts the holder sees before it lets go; 0: it never does
        int result;
        int attemptsSeen;  // failed attempts the holder saw while it held the file
    };
    const Case cases[] = {
        {2, 1, 2},  // held for about 200 ms: the third attempt opens it
        {0, 0, 3},  // held all along: three attempts, then the job gives up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("release after " + std::to_string(c.releaseAfter));
        TempDir dir;
        const std::string path = dir / "a.bin";
        const Bytes content = RandomBytes(20'480'000, 70);
        WriteFile(path, content);
        Holder holder(path, c.releaseAfter);
        ASSERT_TRUE(holder.ready());
        const JobResult job = RunJob(path, {.kind = kScramble, .password = u"pw"});
        EXPECT_EQ(holder.Finish(), c.attemptsSeen);
        EXPECT_EQ(job.result, c.result) << U8(job.text);
        if (c.result == 1) {
            EXPECT_EQ(job.text, u"변조 완료 (변조방법 : 방법3)");
            EXPECT_EQ(FileSize(path + ".vnv"), content.size() + 32);
        } else {
            EXPECT_EQ(job.text, WithCode(msg::kCannotOpen, EAGAIN));
            EXPECT_TRUE(ReadFile(path) == content);
        }
    }
}

// A check or a restore of a file another process holds says that it is held (the code of the
// lock, EAGAIN), never that the file is not scrambled: the look at its last bytes that tells
// how it was scrambled is an open like any other.
TEST(OpenRetries, AHeldFileIsReportedAsHeldByEveryKindOfJob) {
    TempDir dir;
    const std::string path = dir / "a.bin";
    WriteFile(path, RandomBytes(20'480'000, 71));
    ASSERT_EQ(RunJob(path, {.kind = kScramble}).result, 1);
    const Bytes scrambled = ReadFile(path + ".vnv");
    for (const int32_t kind : {kCheck, kRestore}) {
        Holder holder(path + ".vnv", 0);
        ASSERT_TRUE(holder.ready());
        const JobResult job = RunJob(path + ".vnv", {.kind = kind});
        EXPECT_EQ(holder.Finish(), 3) << kind;
        EXPECT_EQ(job.result, 0) << kind;
        EXPECT_EQ(job.text, WithCode(msg::kCannotOpen, EAGAIN)) << kind;
        EXPECT_TRUE(ReadFile(path + ".vnv") == scrambled) << kind;
    }
}

}  // namespace
}  // namespace varnok::test
