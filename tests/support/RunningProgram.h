// A program left running beside a test: the test reads what it prints as it prints it, and
// closing its standard input asks it to end.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace varnok::test {

class RunningProgram {
public:
    // Starts argv[0] (looked up through PATH when it has no '/') with pipes for standard input,
    // output and error.
    explicit RunningProgram(const std::vector<std::string>& argv);
    // Ends it as Finish does, when the test has not.
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // The first line it prints on standard output, without its end; "" when it ends without one
    // or has printed none after `seconds` (a cap far above what it needs, only so that a program
    // that hangs fails the test instead of stopping it).
    std::string FirstLine(unsigned seconds = 60);
    // Closes its standard input and waits for it; its exit code, -1 when it did not exit
    // normally or never started.
    int Finish();
    // What it printed on standard error until now (all of it once Finish has returned).
    const std::string& err() const { return err_; }

private:
    // Reads whatever is ready on the two pipes within `milliseconds`; false when both have ended.
    bool Pump(int milliseconds);

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, errPipe_ = -1;
    std::string outText_, err_;
    int exitCode_ = -1;
};

}  // namespace varnok::test
