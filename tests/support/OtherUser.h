// Other users for tests that need them: a user whose files a job works on, and a second user
// who shares a folder with them. Taking another user's identity needs root; tests that need it
// ask CanActAsOtherUsers and are skipped with a message otherwise.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace varnok::test {

// User (and group) ids no account on a test machine has.
inline constexpr uid_t kFileOwner = 4242;
inline constexpr uid_t kOtherUser = 4343;

bool CanActAsOtherUsers();
// The message for a test skipped without root.
inline const char* kNeedsRoot = "needs root, to act as two other users";

// Makes the calling process the user `uid` with the group of the same number and no others
// (for a child process about to run a program as that user). Ends the process when it cannot.
void BecomeUser(uid_t uid);

// Runs `act` in a child process that is the user `uid`; returns what it returned (false when
// the child could not run it).
bool AsUser(uid_t uid, const std::function<bool()>& act);

// Gives a path to `uid` (its group the same number) with the permission bits `mode`.
void GiveTo(const std::string& path, uid_t uid, mode_t mode);

}  // namespace varnok::test
