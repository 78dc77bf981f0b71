// varnok-cli --ask-password on a real pseudo-terminal that is the program's controlling
// terminal, typed into as a user types: the questions, no echo of the answers, echo back on
// afterwards (also after Ctrl+C), a scramble asked twice and refused when the two differ, and a
// clear usage error without a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "CliProcess.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

constexpr uint64_t kSmallest = 20'480'000;

// A pseudo-terminal in its usual (cooked) mode, which a child makes its controlling terminal.
// A user at it answers each question ("...: ") with the next line of a script.
class TypingUser {
public:
    explicit TypingUser(std::vector<std::string> lines) : m_lines(std::move(lines)) {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
        const char* name = ptsname(m_master);
        if (name) m_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        m_reader = std::thread([this] { Answer(); });
    }
    ~TypingUser() {
        Finish();
        if (m_slave >= 0) close(m_slave);
        if (m_master >= 0) close(m_master);
    }

    bool ok() const { return m_slave >= 0; }

    // In the child: a new session whose controlling terminal is this one.
    void MakeControllingTerminal() const {
        setsid();
        ioctl(m_slave, TIOCSCTTY, 0);
    }

    // Once the program has ended: everything the terminal showed.
    const std::string& Finish() {
        if (m_reader.joinable()) {
            // The marker, written after the program has ended, tells where its output ends.
            (void)!write(m_slave, kMarker, sizeof kMarker - 1);
            m_reader.join();
        }
        return m_shown;
    }

    // Whether the terminal echoes what is typed (after the program has ended).
    bool Echoes() const {
        termios mode{};
        return tcgetattr(m_slave, &mode) == 0 && (mode.c_lflag & ECHO) != 0;
    }

    int questions() const { return m_questions; }

private:
    static constexpr char kMarker[] = "\x01end-of-output\x01";

    void Answer() {
        char buffer[4096];
        while (m_shown.find(kMarker) == std::string::npos) {
            pollfd ready = {m_master, POLLIN, 0};
            if (poll(&ready, 1, 120000) <= 0) break;  // a hang, not a time limit
            const ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n <= 0) break;
            m_shown.append(buffer, static_cast<size_t>(n));
            // A question is shown: the next line is typed.
            const size_t asked = Count(m_shown, "Password");
            if (asked > static_cast<size_t>(m_questions)) {
                m_questions = static_cast<int>(asked);
                if (m_next < m_lines.size()) {
                    const std::string& line = m_lines[m_next++];
                    (void)!write(m_master, line.data(), line.size());
                }
            }
        }
        m_shown = m_shown.substr(0, m_shown.find(kMarker));
    }

    static size_t Count(const std::string& text, const std::string& word) {
        size_t count = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
            ++count;
        }
        return count;
    }

    std::vector<std::string> m_lines;
    size_t m_next = 0;
    int m_questions = 0;
    int m_master = -1;
    int m_slave = -1;
    std::string m_shown;
    std::thread m_reader;
};

struct Case {
    const char* what;
    const char* command;
    std::vector<std::string> typed;  // "\x03" is Ctrl+C
    int exitCode;                    // -1: ended by a signal
    int questions;
    const char* message;  // in standard error; empty: none
    bool scrambled;       // the file is a.bin.vnv afterwards, scrambled with "pw one"
};

TEST(AskPassword, OnTheTerminalWithoutEcho) {
    const Case cases[] = {
        {"scramble, the same twice", "scramble", {"pw one\n", "pw one\n"}, 0, 2, "", true},
        {"scramble, two that differ",
         "scramble",
         {"pw one\n", "pw onw\n"},
         2,
         2,
         "the two passwords typed differ; nothing was done",
         false},
        {"scramble, Ctrl+C at the first question", "scramble", {"\x03"}, -1, 1, "", false},
        {"scramble, Ctrl+C at the second question",
         "scramble",
         {"pw one\n", "\x03"},
         -1,
         2,
         "",
         false},
        {"check, asked once", "check", {"pw one\n"}, 1, 1, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string file = dir / "a.bin";
        const Bytes content = RandomBytes(kSmallest, 60);
        WriteFile(file, content);
        TypingUser user(c.typed);
        ASSERT_TRUE(user.ok());
        const CliRun run = RunCli({c.command, "--ask-password", file}, "",
                                  [&] { user.MakeControllingTerminal(); });
        const std::string shown = user.Finish();
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(user.questions(), c.questions) << shown;
        EXPECT_NE(shown.find("Password: "), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Password again: ") != std::string::npos, c.questions == 2) << shown;
        EXPECT_EQ(shown.find("pw on"), std::string::npos) << "echoed: " << shown;
        EXPECT_TRUE(user.Echoes()) << "echo is off after the program";
        if (*c.message) {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        }
        EXPECT_EQ(Exists(file + ".vnv"), c.scrambled);
        if (!c.scrambled) {
            EXPECT_EQ(ReadFile(file), content);
        }
        if (c.scrambled) {
            // The password typed is the one used.
            WriteFile(dir / "pw", Bytes{'p', 'w', ' ', 'o', 'n', 'e', '\n'});
            const CliRun check = RunCli({"check", "--password-file", dir / "pw", file + ".vnv"});
            EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
        }
    }
}

// A restore asks once and restores with the password typed.
TEST(AskPassword, ARestoreAsksOnce) {
    TempDir dir;
    const std::string file = dir / "a.bin";
    const Bytes content = RandomBytes(kSmallest, 61);
    WriteFile(file, content);
    WriteFile(dir / "pw", Bytes{'p', 'w', '\n'});
    ASSERT_EQ(RunCli({"scramble", "--password-file", dir / "pw", file}).exitCode, 0);
    TypingUser user({"pw\n"});
    ASSERT_TRUE(user.ok());
    const CliRun run = RunCli({"restore", "--ask-password", file + ".vnv"}, "",
                              [&] { user.MakeControllingTerminal(); });
    user.Finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(user.questions(), 1);
    EXPECT_EQ(ReadFile(file), content);
}

// Without a controlling terminal the option is a usage error that says why, and nothing is
// read from elsewhere; with --password-file it is one as well.
TEST(AskPassword, UsageErrors) {
    TempDir dir;
    const std::string file = dir / "a.bin";
    const Bytes content = RandomBytes(kSmallest, 62);
    WriteFile(file, content);
    WriteFile(dir / "pw", Bytes{'p', 'w', '\n'});
    struct Usage {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    };
    const Usage cases[] = {
        {"no terminal",
         {"scramble", "--ask-password", file},
         "--ask-password needs a terminal to ask on"},
        {"with --password-file after",
         {"scramble", "--ask-password", "--password-file", dir / "pw", file},
         "choose one of --password-file and --ask-password"},
        {"with --password-file before",
         {"check", "--password-file", dir / "pw", "--ask-password", file},
         "choose one of --password-file and --ask-password"},
    };
    for (const Usage& c : cases) {
        SCOPED_TRACE(c.what);
        // A session of its own has no controlling terminal; standard input holds an answer
        // that must not be taken.
        const CliRun run = RunCli(c.args, "pw\npw\n", [] { setsid(); });
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: varnok-cli"), std::string::npos);
    }
    EXPECT_EQ(ReadFile(file), content);
    EXPECT_FALSE(Exists(file + ".vnv"));
}

}  // namespace
}  // namespace varnok::test
