// varnok-cli at the edges of its input and output: password sources that cannot be read, names
// that must be quoted to stay one field (or, with -z, printed as they are), a standard output
// that cannot be written, objects that are not files, sets of pieces beyond the open-file
// limit. The real binary on real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "OlderLayoutWriter.h"
#include "OutputQuoting.h"
#include "PieceSplitter.h"
#include "ShellWords.h"
#include "StandardStreams.h"
#include "TestFiles.h"
#include "Watchdog.h"

namespace varnok::test {
namespace {

constexpr uint64_t kSmallest = 20'480'000;
const std::string kScrambled = "변조 완료 (변조방법 : 방법3)";
const std::string kChecked = "검사 완료 (변조방법 : 방법3)";

// What a shell command prints on standard output.
std::string Shell(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// A word for bash -c holding `text` literally.
std::string SingleQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

TEST(CliInputs, PasswordSourcesThatCannotBeReadAreUsageErrors) {
    TempDir dir;
    const std::string file = dir / "a.bin";
    const Bytes content = RandomBytes(kSmallest, 50);
    WriteFile(file, content);
    WriteFile(dir / "empty.pw", Bytes());
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
    struct Case {
        const char* what;
        std::string passwordFile;
        std::string input;
        bool closeStandardInput;
        std::string reason;  // in the message on standard error
    };
    const Case cases[] = {
        {"a folder", dir / "folder", "", false, "Is a directory"},
        {"a read error", "/proc/self/mem", "", false, "Input/output error"},
        {"a missing file", dir / "none", "", false, "No such file or directory"},
        {"an empty file", dir / "empty.pw", "", false, "it is empty"},
        {"closed standard input", "-", "", true, "it is closed"},
        {"empty standard input", "-", "", false, "it is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run =
            RunCli({"scramble", "--password-file", c.passwordFile, file}, c.input, [&] {
                if (c.closeStandardInput) close(STDIN_FILENO);
            });
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: varnok-cli"), std::string::npos);
    }
    EXPECT_EQ(ReadFile(file), content);
    EXPECT_FALSE(Exists(file + ".vnv"));

    // Pipes still work: a process substitution names a pipe under /dev/fd, and '-' reads one.
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const std::string password = "pipe pw\n";
    ASSERT_EQ(write(channel[1], password.data(), password.size()),
              static_cast<ssize_t>(password.size()));
    close(channel[1]);
    CliRun run = RunCli({"scramble", "--same-folder", "--password-file",
                         "/dev/fd/" + std::to_string(channel[0]), file});
    close(channel[0]);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, ResultLine("ok", kScrambled, file));
    run = RunCli({"check", "--password-file", "-", file + ".vnv"}, password);
    EXPECT_EQ(run.exitCode, 0) << run.out;
}

TEST(CliInputs, PrintedPathsAreShellWordsThatReadBackAsThePath) {
    TempDir dir;
    const std::string names[] = {
        // Control characters; ls prints an extra pair of empty quotes for a name with a single
        // quote that ends in an escape ("it's\n", and "'\n" and "\n'\n" behind the folder).
        "a\nb",
        "\n",
        "tab\t",
        "a\tb\tc",
        "x\x01y\x7f",
        "\x1b[31mred",
        "한\n글",
        "a\\b\n",
        "\xc2\x85z",
        "\xffq\n",
        "'\n",
        "\na'",
        "a\nb'c",
        "a\n'b",
        "it's\n",
        "\n'\n",
        "$HOME\n`x`",
        "v\vt",
        // Characters special to a shell.
        "a b",
        "it's",
        "변조 파일",
        "$x",
        "z$(touch X).bin",
        "'x'$'\\n''y.bin'",
        "x\ny.bin",
        "a;b&c|d",
        "*?[x]",
        "{a,b}.bin",
        // Nothing to quote but the folder part.
        "plain.bin",
    };
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        WriteFile(dir / name, Bytes(100, 1));
        paths.push_back(dir / name);
    }
    std::vector<std::string> args = {"check"};
    args.insert(args.end(), paths.begin(), paths.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 1);

    std::vector<std::string> lines;
    for (size_t start = 0; start < run.out.size();) {
        const size_t end = run.out.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(run.out.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), paths.size()) << "one line per file";
    const std::vector<std::string> lsWords = LsWords("/", paths);
    ASSERT_EQ(lsWords.size(), paths.size());
    std::vector<std::string> printed;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& path = paths[i];
        SCOPED_TRACE(Visible(path));
        const size_t first = lines[i].find('\t');
        const size_t second = lines[i].find('\t', first + 1);
        ASSERT_NE(second, std::string::npos);
        printed.push_back(lines[i].substr(second + 1));
        EXPECT_EQ(printed.back().find('\t'), std::string::npos) << "three fields";
        const bool utf8 = path.find('\xff') == std::string::npos;
        EXPECT_EQ(lines[i].substr(0, second),
                  utf8 ? "failed\t변조된 파일이 아니거나 손상된 파일입니다."
                       : "failed\t경로를 읽을 수 없습니다.(UTF-8이 아닌 이름)");
        // The word ls prints, unless bash would not read that one back.
        if (ReadsBackAs(lsWords[i], path)) {
            EXPECT_EQ(printed.back(), lsWords[i]);
        } else {
            EXPECT_NE(printed.back(), lsWords[i]);
        }
    }
    EXPECT_EQ(printed.back(), paths.back()) << "a plain path is printed as it is";
    // Read back, the fields give every path and run nothing.
    EXPECT_EQ(BashReadBack(printed, dir.path()), paths);
    EXPECT_FALSE(Exists(dir / "X"));
}

TEST(CliInputs, QuotedNamesAlwaysReadBackAsTheName) {
    // Relative names starting with a control character: ls 9.1 drops the $ of the first escape
    // when the name also holds a quote and ends in an escape; the form here reads back. A name
    // that is not one plain shell word as it stands, an empty one too, is quoted.
    struct Case {
        std::string name, quoted;
    };
    const Case cases[] = {
        {"\n'\n", "''$'\\n'\\'''$'\\n'"},
        {"\t'x", "''$'\\t'\\''x'"},
        {"plain name", "'plain name'"},
        {"", "''"},
    };
    for (const Case& c : cases) {
        const std::string quoted = console::QuoteForOutput(c.name);
        EXPECT_EQ(quoted, c.quoted);
        EXPECT_EQ(Shell("bash -c " + SingleQuoted("printf %s " + quoted)), c.name);
    }
}

TEST(CliInputs, NullTerminatedLinesHoldThePathsAsTheyAre) {
    TempDir dir;
    const std::string big = dir / "two\nlines, it's.bin";
    WriteFile(big, RandomBytes(kSmallest, 54));
    const std::string notScrambled = "변조된 파일이 아니거나 손상된 파일입니다.";
    for (const char* option : {"-z", "--null"}) {
        SCOPED_TRACE(option);
        const std::string scrambled = big + ".vnv";
        CliRun run = RunCli({"scramble", option, big});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, NullTerminatedLine("ok", kScrambled, scrambled));

        // The option may stand among the files; after "--" a "-z" is a file's name.
        std::vector<std::string> args = {"check", scrambled, option};
        std::string expected = NullTerminatedLine("ok", kChecked, scrambled);
        for (const std::string name : {"tab\there", "it's", "z$(touch X).bin", "{a,b}", "a\\b"}) {
            WriteFile(dir / name, Bytes(100, 1));
            args.push_back(dir / name);
            expected += NullTerminatedLine("failed", notScrambled, dir / name);
        }
        WriteFile(dir / "latin1 caf\xe9", Bytes(100, 1));
        args.insert(args.end(), {dir / "latin1 caf\xe9", "--", "-z"});
        expected += NullTerminatedLine("failed", "경로를 읽을 수 없습니다.(UTF-8이 아닌 이름)",
                                       dir / "latin1 caf\xe9") +
                    NullTerminatedLine("failed", "작업파일이 없거나 파일이 아닙니다.(2)", "-z");
        run = RunCli(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(run.err, "");

        // Messages on standard error stay lines, with the path quoted.
        const std::string missing = dir / "no\npassword";
        run = RunCli({"check", option, "--password-file", missing, scrambled});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("cannot read the password file " + console::QuoteForOutput(missing) +
                               ": No such file or directory\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find('\0'), std::string::npos);

        ASSERT_EQ(RunCli({"restore", big + ".vnv"}).exitCode, 0);
    }
    EXPECT_FALSE(Exists(dir / "X"));
}

TEST(CliInputs, AFailedWriteToStandardOutputExitsOne) {
    TempDir dir;
    const std::string file = dir / "a.bin";
    const Bytes content = RandomBytes(kSmallest, 51);
    WriteFile(file, content);
    const auto toFull = [] {
        const int full = open("/dev/full", O_WRONLY);
        if (full >= 0) dup2(full, STDOUT_FILENO);
    };
    CliRun run = RunCli({"scramble", file}, "", toFull);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "varnok-cli: cannot write to standard output: No space left on device\n");
    EXPECT_EQ(FileSize(file + ".vnv"), content.size() + 32) << "the job itself was done";
    run = RunCli({"check", file + ".vnv"});
    EXPECT_EQ(run.out, ResultLine("ok", kChecked, file + ".vnv"));

    for (const char* option : {"--help", "--version"}) {
        run = RunCli({option}, "", toFull);
        EXPECT_EQ(run.exitCode, 1) << option;
        EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << option;
    }
}

TEST(CliInputs, ObjectsThatAreNotFilesAreRefusedAndTheBatchGoesOn) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (dir / "sock").c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(sock);
    const std::string file = dir / "a.bin";
    WriteFile(file, RandomBytes(kSmallest, 52));
    const std::string refused = "작업파일이 없거나 파일이 아닙니다.(22)";
    for (const char* command : {"check", "restore", "scramble"}) {
        SCOPED_TRACE(command);
        const CliRun run = RunCli({command, dir / "fifo", dir / "sock", "/dev/null"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, ResultLine("failed", refused, dir / "fifo") +
                               ResultLine("failed", refused, dir / "sock") +
                               ResultLine("failed", refused, "/dev/null"));
    }
    const CliRun run = RunCli({"scramble", dir / "fifo", file});
    EXPECT_EQ(run.out, ResultLine("failed", refused, dir / "fifo") +
                           ResultLine("ok", kScrambled, file + ".vnv"));
}

// Runs in the child before varnok-cli starts: the open-file limits (a hard one of 0 stays as
// it is), and no descriptor beside the three standard ones, so that the child holds exactly
// those whatever the test runner left open.
std::function<void()> OpenFileLimits(rlim_t soft, rlim_t hard) {
    return [=] {
        close_range(3, ~0U, 0);
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = soft;
        if (hard != 0) limit.rlim_max = hard;
        setrlimit(RLIMIT_NOFILE, &limit);
    };
}

std::string TooManyPieces(int most) {
    return "분할된 파일이 너무 많습니다.(최대 " + std::to_string(most) + "개)";
}

// A file in the layout of release 1.0.0.5, cut into `count` pieces of 1,000 bytes (the last
// one shorter); returns their paths. `content` gets the bytes the set restores to.
std::vector<std::string> PiecesOfAnOlderFile(const TempDir& dir, size_t count, Bytes& content) {
    content = RandomBytes(count * 1'000 - 500, 53);
    return WritePieces(dir / "movie.avi", ScrambleOlder(Method::Zero, content, u""), 1'000);
}

TEST(CliInputs, ASetOfPiecesRaisesTheOpenFileLimitOrIsRefused) {
    TempDir dir;
    Bytes content;
    const auto pieces = PiecesOfAnOlderFile(dir, 300, content);
    ASSERT_EQ(pieces.size(), 300u);
    // A soft limit below the set's needs is raised up to the hard limit.
    CliRun run = RunCli({"restore", pieces[0]}, "", OpenFileLimits(64, 0));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, ResultLine("ok", "복원 완료", pieces[0]));
    EXPECT_TRUE(ReadFile(dir / "movie.avi") == content);

    // A hard limit below them refuses the set at once, saying how many pieces fit: the hard
    // limit less the descriptors the process holds when it counts (the three standard ones and
    // the job's folder) and the 16 a job keeps for everything but the pieces.
    constexpr int kHard = 64;
    constexpr int kHeld = 3 + 1;
    constexpr int kKeptForOthers = 16;
    constexpr int kFit = kHard - kHeld - kKeptForOthers;
    std::remove((dir / "movie.avi").c_str());
    run = RunCli({"restore", pieces[0]}, "", OpenFileLimits(kHard, kHard));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, ResultLine("failed", TooManyPieces(kFit), pieces[0]));
    EXPECT_FALSE(Exists(dir / "movie.avi"));

    // Under that limit a set of exactly that many pieces is restored, and one more is refused.
    for (const int count : {kFit, kFit + 1}) {
        SCOPED_TRACE(std::to_string(count) + " pieces");
        TempDir fewer;
        const auto set = PiecesOfAnOlderFile(fewer, static_cast<size_t>(count), content);
        ASSERT_EQ(set.size(), static_cast<size_t>(count));
        run = RunCli({"restore", set[0]}, "", OpenFileLimits(kHard, kHard));
        if (count == kFit) {
            EXPECT_EQ(run.out, ResultLine("ok", "복원 완료", set[0]));
            EXPECT_TRUE(Exists(fewer / "movie.avi") && ReadFile(fewer / "movie.avi") == content);
        } else {
            EXPECT_EQ(run.out, ResultLine("failed", TooManyPieces(kFit), set[0]));
            EXPECT_FALSE(Exists(fewer / "movie.avi"));
        }
    }
}

TEST(CliInputs, ClosedStandardDescriptorsAreTakenSoNoFileLandsThere) {
    const std::string outcome = RunInChild([] {
        close(STDIN_FILENO);
        close(STDOUT_FILENO);
        close(STDERR_FILENO);
        cli::GuardStandardDescriptors();
        std::string result;
        for (int fd = 0; fd <= 2; ++fd) result += fcntl(fd, F_GETFD) != -1 ? "taken " : "free ";
        char c = 'x';
        result += read(STDIN_FILENO, &c, 1) == -1 && errno == EBADF ? "read-fails " : "reads ";
        result += write(STDOUT_FILENO, &c, 1) == -1 && errno == EBADF ? "write-fails " : "writes ";
        result += open("/dev/null", O_RDONLY) > STDERR_FILENO ? "next-above" : "next-below";
        return result;
    });
    EXPECT_EQ(outcome, "taken taken taken read-fails write-fails next-above");
}

}  // namespace
}  // namespace varnok::test
