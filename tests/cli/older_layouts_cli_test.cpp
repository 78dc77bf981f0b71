// varnok-cli on a set of numbered pieces written in an older layout: the real binary, real
// files, its lines and exit codes.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "fixtures/OlderLayoutWriter.h"
#include "fixtures/PieceSplitter.h"

namespace varnok::test {
namespace {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Runs the binary with `args` and no standard input.
CliRun RunCli(const std::vector<std::string>& args) {
    int out[2], err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(VARNOK_CLI_BINARY));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(VARNOK_CLI_BINARY, argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    CliRun run;
    // Outputs here are small; reading one pipe to its end before the other cannot block.
    run.out = Drain(out[0]);
    run.err = Drain(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Line(const std::string& status, const std::string& text, const std::string& path) {
    return status + "\t" + text + "\t" + path + "\n";
}

TEST(CliOlderLayouts, SetOfPiecesIsCheckedAndJoined) {
    TempDir dir;
    const std::string password = "오래된 암호";
    WriteFile(dir / "pw", Bytes(password.begin(), password.end()));
    const Bytes content = RandomBytes(500'000, 40);
    // Method 1 with 204,800-byte blocks: the first piece ends inside the first block.
    const Bytes scrambled = ScrambleOlder(1, content, u"오래된 암호");
    const auto pieces = WritePieces(dir / "video.mkv", scrambled, 150'000);
    ASSERT_EQ(pieces.size(), 4u);

    CliRun run = RunCli({"check", "--password-file", dir / "pw", pieces[1]});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, Line("ok", "검사 완료 (변조방법 : 방법1)", pieces[1]));

    run = RunCli({"check", pieces[1]});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, Line("failed", "검사가 실패하였습니다.(손상된 파일이거나 틀린 비밀번호)(0)",
                            pieces[1]));

    // In place is the default, but a set is joined into a new file beside its pieces.
    run = RunCli({"restore", "--password-file", dir / "pw", pieces[3]});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, Line("ok", "복원 완료", pieces[3]));
    EXPECT_TRUE(Exists(dir / "video.mkv") && ReadFile(dir / "video.mkv") == content);
    Bytes joined;
    for (const std::string& piece : pieces) {
        const Bytes bytes = ReadFile(piece);
        joined.insert(joined.end(), bytes.begin(), bytes.end());
    }
    EXPECT_TRUE(joined == scrambled);
}

}  // namespace
}  // namespace varnok::test
