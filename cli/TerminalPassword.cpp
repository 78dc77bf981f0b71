#include "TerminalPassword.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "Password.h"
#include "platform/SecretMemory.h"

namespace varnok::cli {

namespace {

// The terminal and its settings before echo went off, for the signal handler that puts them
// back. Only one question is asked at a time.
volatile sig_atomic_t g_terminal = -1;
termios g_saved{};

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
using SignalAction = struct sigaction;

void RestoreAndEnd(int signal) {
    // Async-signal-safe: put echo back, then end as the signal would have.
    if (g_terminal >= 0) tcsetattr(g_terminal, TCSAFLUSH, &g_saved);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void WriteText(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(fd, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// Echo off (the line break still shows) for as long as it lives, with the ending signals set to
// put echo back first.
class EchoOff {
public:
    EchoOff(int fd, const termios& saved) {
        g_saved = saved;
        g_terminal = fd;
        SignalAction action = {};
        action.sa_handler = RestoreAndEnd;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], &action, &m_previous[i]);
        }
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    ~EchoOff() {
        tcsetattr(g_terminal, TCSAFLUSH, &g_saved);
        for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], &m_previous[i], nullptr);
        }
        g_terminal = -1;
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    SignalAction m_previous[std::size(kEndingSignals)] = {};
};

bool AskOnce(int fd, const char* question, std::u16string& answer, std::string& error) {
    WriteText(fd, question);
    return ReadPassword(fd, "the terminal", answer, error);
}

}  // namespace

bool AskPasswordOnTerminal(bool twice, std::u16string& password, std::string& error) {
    platform::WipeString(password);
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios saved{};
    if (fd < 0 || tcgetattr(fd, &saved) != 0) {
        const int code = errno;
        if (fd >= 0) close(fd);
        error = std::string("--ask-password needs a terminal to ask on, and there is none (") +
                std::strerror(code) + "); give the password with --password-file";
        return false;
    }
    bool ok;
    {
        EchoOff quiet(fd, saved);
        ok = AskOnce(fd, "Password: ", password, error);
        if (ok && twice) {
            std::u16string again;
            ok = AskOnce(fd, "Password again: ", again, error);
            if (ok && again != password) {
                ok = false;
                error = "the two passwords typed differ; nothing was done";
            }
            platform::WipeString(again);
        }
    }
    close(fd);
    if (!ok) platform::WipeString(password);
    return ok;
}

}  // namespace varnok::cli
