#include "TerminalPassword.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "Password.h"
#include "platform/SecretMemory.h"

namespace varnok::cli {

namespace {

// The ending signal that came while a question waited (0: none). The handler only notes it:
// the question stops, echo and the previous handlers are put back, and then the signal is raised
// again so the process ends as it would have. Ending inside the handler is not reliable under
// every runtime, and the terminal must never be left without echo.
volatile sig_atomic_t g_caught = 0;

// The signal mask to wait for typing with: the caller's, so the ending signals, blocked the rest
// of the time, can arrive only while the question waits and never unnoticed just before it.
sigset_t g_waitingMask;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
using SignalAction = struct sigaction;

void NoteSignal(int signal) {
    if (g_caught == 0) g_caught = signal;
}

// Waits until a line can be read; false once an ending signal has come.
bool WaitUntilTyped(int fd) {
    for (;;) {
        if (g_caught != 0) return false;
        pollfd ready = {fd, POLLIN, 0};
        const int n = ppoll(&ready, 1, nullptr, &g_waitingMask);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return true;  // the read says what is wrong
    }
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

// Echo off (the line break still shows) for as long as it lives, with the ending signals noted
// instead of ending the process at once.
class EchoOff {
public:
    EchoOff(int fd, const termios& saved) : m_fd(fd), m_saved(saved) {
        g_caught = 0;
        sigset_t ending;
        sigemptyset(&ending);
        for (const int signal : kEndingSignals) sigaddset(&ending, signal);
        pthread_sigmask(SIG_BLOCK, &ending, &m_previousMask);
        g_waitingMask = m_previousMask;
        SignalAction action = {};
        action.sa_handler = NoteSignal;  // no SA_RESTART: the wait returns at once
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], &action, &m_previous[i]);
        }
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    // Echo back, then the previous handlers and mask: a signal still pending ends the process
    // now, with the terminal as it was.
    ~EchoOff() {
        tcsetattr(m_fd, TCSAFLUSH, &m_saved);
        for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], &m_previous[i], nullptr);
        }
        pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int m_fd;
    termios m_saved;
    sigset_t m_previousMask;
    SignalAction m_previous[std::size(kEndingSignals)] = {};
};

bool AskOnce(int fd, const char* question, std::u16string& answer, std::string& error) {
    WriteText(fd, question);
    return ReadPassword(fd, "the terminal", answer, error, WaitUntilTyped);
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
    // Ended while asking: end as that signal does, now that the terminal is as it was.
    if (g_caught != 0) {
        platform::WipeString(password);
        raise(g_caught);
        error = "interrupted while asking for the password";
        return false;
    }
    return ok;
}

}  // namespace varnok::cli
