/*
 * Lets a root test process act as another user, in a forked child so that the test keeps its own
 * identity.
 */
#include "OtherUser.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnok::test {

bool CanActAsOtherUsers() { return geteuid() == 0; }

void BecomeUser(uid_t uid) {
    // The user id changes last: once root is given up, the groups can no longer be set.
    if (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 ||
        setresuid(uid, uid, uid) != 0) {
        _exit(126);
    }
}

bool AsUser(uid_t uid, const std::function<bool()>& act) {
    const pid_t pid = fork();
    if (pid == 0) {
        BecomeUser(uid);
        // _exit skips the exit handlers and stream buffers copied from the test process.
        _exit(act() ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void GiveTo(const std::string& path, uid_t uid, mode_t mode) {
    EXPECT_EQ(lchown(path.c_str(), uid, uid), 0) << path;
    EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
}

}  // namespace varnok::test
