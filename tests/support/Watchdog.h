// Runs test code that must not block in a child process under a watchdog, so that a regression
// that would hang (an open or a read that waits for ever) fails the test instead of stopping it.
#pragma once

#include <functional>
#include <string>

namespace varnok::test {

// Runs `body` in a forked child and returns the text it returned. A child that has not finished
// after `seconds` is killed: the result then reads "killed by signal 14". The limit only turns
// a hang into a failure; it is far above what the body needs.
std::string RunInChild(const std::function<std::string()>& body, unsigned seconds = 60);

}  // namespace varnok::test
