// The real varnok-cli draws its progress bar on standard error only when standard error is a
// terminal: one stream on a pseudo-terminal, the other on a pipe, both ways round.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "CliProcess.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

// A pseudo-terminal in raw mode, so what a program writes to it arrives unchanged.
class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const char* name = ptsname(master_);
        if (!name) return;
        slave_ = open(name, O_RDWR | O_NOCTTY);
        termios mode{};
        if (slave_ >= 0 && tcgetattr(slave_, &mode) == 0) {
            cfmakeraw(&mode);
            tcsetattr(slave_, TCSANOW, &mode);
        }
    }
    ~PseudoTerminal() {
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }

    int slave() const { return slave_; }

    // Everything written to the terminal so far. A marker written after the writer has ended
    // tells where that is, without waiting for a time.
    std::string Drain() {
        const std::string marker = "\x01end-of-output\x01";
        if (write(slave_, marker.data(), marker.size()) != static_cast<ssize_t>(marker.size())) {
            return "marker not written";
        }
        std::string text;
        char buffer[4096];
        while (text.find(marker) == std::string::npos) {
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text.substr(0, text.find(marker));
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

TEST(CliTerminal, TheBarGoesToStandardErrorOnlyWhenItIsATerminal) {
    TempDir dir;
    const std::string file = dir / "a.bin";
    const std::string line = "ok\t변조 완료 (변조방법 : 방법3)\t" + file + ".vnv\n";
    for (int terminalFd : {STDERR_FILENO, STDOUT_FILENO}) {
        SCOPED_TRACE(terminalFd == STDERR_FILENO ? "standard error on the terminal"
                                                 : "standard output on the terminal");
        std::remove((file + ".vnv").c_str());
        WriteFile(file, RandomBytes(20'480'000, 80));
        PseudoTerminal terminal;
        ASSERT_GE(terminal.slave(), 0);
        const CliRun run =
            RunCli({"scramble", file}, "", [&] { dup2(terminal.slave(), terminalFd); });
        const std::string onTerminal = terminal.Drain();
        EXPECT_EQ(run.exitCode, 0);
        if (terminalFd == STDERR_FILENO) {
            EXPECT_EQ(run.out, line);
            EXPECT_NE(onTerminal.find("] 100% "), std::string::npos) << onTerminal;
            EXPECT_EQ(onTerminal.substr(onTerminal.size() - 4), "\r\033[K") << "erased at the end";
        } else {
            EXPECT_EQ(onTerminal, line) << "the result line alone, no bar";
            EXPECT_EQ(run.err, "");
        }
    }
}

}  // namespace
}  // namespace varnok::test
