// Runs the real varnok-cli binary on real files and compares its lines and exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "CliProcess.h"
#include "EngineRunner.h"
#include "TestFiles.h"
#include "format/Methods.h"
#include "recovery/SideFiles.h"
#include "work/JobOption.h"

namespace varnok::test {
namespace {

// Starts the program as a separate process through RunCli, on files in a temporary folder, and
// compares its exit code, its two streams and the files it leaves. The expected codes are 0 for
// success, 1 when a job in the batch failed and 2 for a usage error. Within a test, later runs
// often take the file an earlier one made, so the steps cannot be reordered. Files of this size
// are accepted for scrambling, while one of 100 bytes is refused as too small.
constexpr uint64_t kSmallest = 20'480'000;
// The scramble runs name no method, so the method in this text is the one the program chooses by
// itself.
const std::string kScrambled = "변조 완료 (변조방법 : 방법3)";
const std::string kChecked = "검사 완료 (변조방법 : 방법3)";
const std::string kCheckFailed = "검사가 실패하였습니다.(손상된 파일이거나 틀린 비밀번호)(0)";

TEST(Cli, UsageErrorsExitTwoAndTouchNothing) {
    TempDir dir;
    const std::string file = dir / "a.bin";
    const Bytes content = RandomBytes(kSmallest, 1);
    WriteFile(file, content);
    // One over the limit of 63 UTF-16 units; the letters are ASCII, so 64 bytes are 64 units.
    WriteFile(dir / "long.pw", Bytes(64, 'x'));
    struct Case {
        std::vector<std::string> args;
        std::string input;
    };
    // In order: no command, an unknown one, no file, two clashing pairs of output options, an
    // unknown option, an option without its value, then three bad password sources: a missing
    // file, one that is too long, and standard input that is not UTF-8.
    const Case cases[] = {
        {{}, ""},
        {{"encrypt", file}, ""},
        {{"scramble"}, ""},
        {{"scramble", "--overwrite", "--same-folder", file}, ""},
        {{"scramble", "--output-dir", dir.path(), "--overwrite", file}, ""},
        {{"scramble", "--bogus", file}, ""},
        {{"scramble", file, "--output-dir"}, ""},
        {{"scramble", "--password-file", dir / "no-such-file", file}, ""},
        {{"scramble", "--password-file", dir / "long.pw", file}, ""},
        {{"scramble", "--password-file", "-", file}, "\xff\xfe\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.args, c.input);
        EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(c.args);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("usage: varnok-cli"), std::string::npos);
    }
    // Looked at once after the loop: a job started by mistake in an earlier case would have
    // replaced the file with its .vnv form.
    EXPECT_EQ(ReadFile(file), content);
    EXPECT_FALSE(Exists(file + ".vnv"));
}

TEST(Cli, OutputFolderLongerThanAPathIsAUsageError) {
    // A path holds 259 UTF-16 code units: a folder of 259 is taken (and then not found), one of
    // 260 is refused before any job, naming the limit.
    TempDir dir;
    const std::string file = dir / "a.bin";
    WriteFile(file, Bytes(100, 1));
    struct Case {
        size_t length;
        int exitCode;
        bool namesLimit;
    };
    for (const Case& c : {Case{259, 1, false}, Case{260, 2, true}}) {
        const std::string base = dir.path() + "/";
        // Fills the path up to the exact length: with a base of 20 characters, a length of 259
        // takes 239 fillers. The base has to be shorter than the length, since the subtraction is
        // unsigned.
        const std::string folder = base + std::string(c.length - base.size(), 'x');
        const CliRun run = RunCli({"restore", "--output-dir", folder, file});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.length;
        const bool namesLimit =
            run.err.find("longer than 259 UTF-16 code units") != std::string::npos;
        EXPECT_EQ(namesLimit, c.namesLimit) << c.length << ": " << run.err;
    }
}

// A number as the help writes it: 20,480,000.
std::string Grouped(uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: in 20480000 that is at i = 2 (six left) and i = 5 (three left). The test for i >
        // 0 keeps 123456 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

TEST(Cli, HelpAndVersion) {
    const CliRun help = RunCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--password-file"), std::string::npos);
    EXPECT_NE(help.out.find("not encryption"), std::string::npos);
    EXPECT_NE(help.out.find("-z, --null"), std::string::npos);
    // The help names the recovery record as the engine names it.
    EXPECT_NE(help.out.find("'.NAME" + U8(kRecordSuffix) + "'"), std::string::npos);
    // ... and the sizes as the method table gives them: the smallest file, the end block, and
    // the longest password.
    EXPECT_NE(help.out.find("at least " + Grouped(kMinScrambleSize) + " bytes"), std::string::npos);
    EXPECT_NE(help.out.find("at least " + Grouped(kMethod3BlockLength) + " bytes"),
              std::string::npos);
    // The longest password is one unit less than the field: a field of 64 units has to be
    // announced as 63.
    EXPECT_NE(help.out.find("at most " + std::to_string(kPasswordField - 1) + " UTF-16"),
              std::string::npos);
    const CliRun version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("varnok-cli ", 0), 0u);
}

TEST(Cli, OneLinePerFileInOrderAndExitStatus) {
    TempDir dir;
    const std::string big = dir / "movie.bin";
    const std::string small = dir / "small.bin";
    const Bytes content = RandomBytes(kSmallest, 2);
    WriteFile(big, content);
    WriteFile(small, Bytes(100, 1));

    // One good and one bad file in a batch: the good one is still scrambled, and the single
    // failure makes the status 1.
    CliRun run = RunCli({"scramble", big, small});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, ResultLine("ok", kScrambled, big + ".vnv") +
                           ResultLine("failed", "작업파일이 너무 작습니다.", small));
    EXPECT_EQ(run.err, "");  // no progress bar when standard error is not a terminal

    run = RunCli({"check", big + ".vnv"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, ResultLine("ok", kChecked, big + ".vnv"));

    // Now the failing file comes first, which shows that a failure does not stop the batch and
    // that a later success does not reset the status.
    run = RunCli({"check", small, big + ".vnv"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, ResultLine("failed", "변조된 파일이 아니거나 손상된 파일입니다.", small) +
                           ResultLine("ok", kChecked, big + ".vnv"));

    // Restoring in place drops the suffix again, so the line names the original path.
    run = RunCli({"restore", big + ".vnv"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, ResultLine("ok", "복원 완료", big));
    EXPECT_EQ(ReadFile(big), content);
}

TEST(Cli, PasswordFromFileOrStandardInputNeverShown) {
    TempDir dir;
    const std::string file = dir / "a.bin";
    const Bytes content = RandomBytes(kSmallest, 3);
    WriteFile(file, content);
    const std::string password = "s3cret-비밀";
    WriteFile(dir / "pw", Bytes(password.begin(), password.end()));
    // Only the first line counts, without its CR and LF, so this file has to give the same
    // password as pw; the check with pw2 below depends on it.
    const std::string withNewline = password + "\r\nignored second line";
    WriteFile(dir / "pw2", Bytes(withNewline.begin(), withNewline.end()));

    // With --same-folder the result is a new file: the line names the source, and the source stays
    // as it was.
    CliRun run = RunCli({"scramble", "--same-folder", "--password-file", dir / "pw", file});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, ResultLine("ok", kScrambled, file));
    EXPECT_EQ(ReadFile(file), content);

    // Leaving the password out is a failed job with status 1, not a usage error, and gives the
    // same message as a wrong password.
    run = RunCli({"check", file + ".vnv"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, ResultLine("failed", kCheckFailed, file + ".vnv"));

    run = RunCli({"check", "--password-file=" + dir / "pw2", file + ".vnv"});
    EXPECT_EQ(run.exitCode, 0) << run.out;

    // A missing output folder fails the job, not the command line. The .vnv file has to survive
    // this, as the next run restores it.
    run =
        RunCli({"restore", "--output-dir", dir / "nowhere", "--password-file", "-", file + ".vnv"},
               password + "\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, ResultLine("failed", "출력 경로가 잘못되었습니다.(2)", file + ".vnv"));

    ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
    run = RunCli({"restore", "--output-dir", dir / "out", "--password-file", "-", file + ".vnv"},
                 password + "\n");
    EXPECT_EQ(run.exitCode, 0);
    // The line names the given file even though the output went to another folder.
    EXPECT_EQ(run.out, ResultLine("ok", "복원 완료", file + ".vnv"));
    EXPECT_EQ(ReadFile(dir / "out/a.bin"), content);
    EXPECT_EQ(run.out.find(password), std::string::npos);
    EXPECT_EQ(run.err.find(password), std::string::npos);
}

TEST(Cli, CheckIgnoresOutputOptionsAndWritesNothing) {
    TempDir dir;
    const std::string file = dir / "a.bin";
    WriteFile(file, RandomBytes(kSmallest, 4));
    // Scrambling in place removes a.bin, so its absence at the end shows that the check restored
    // nothing.
    ASSERT_EQ(RunCli({"scramble", file}).exitCode, 0);
    const Bytes scrambled = ReadFile(file + ".vnv");
    // An output option is accepted here, but it must not make the check touch the file.
    const CliRun run = RunCli({"check", "--overwrite", file + ".vnv"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFile(file + ".vnv"), scrambled);
    EXPECT_FALSE(Exists(file));
}

}  // namespace
}  // namespace varnok::test
