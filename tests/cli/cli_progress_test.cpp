// The progress bar and the password limits, through the CLI's own entry point.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "CliRunner.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

// Drives cli::RunCli inside the test process, with temporary files in place of standard output and
// standard error, then rewinds those files and reads them back whole to judge what was printed.
// Runs build on each other: a restore or check takes the .vnv file an earlier scramble left, so
// their order matters.
std::string Contents(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
}

TEST(CliProgress, BarOnlyWhenAskedAndClearedBeforeTheLine) {
    TempDir dir;
    WriteFile(dir / "a.bin", RandomBytes(20'480'000, 30));
    // The drawing pass goes first because it scrambles a.bin into the a.bin.vnv that the silent
    // pass restores.
    for (bool draw : {true, false}) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const std::string file = draw ? dir / "a.bin" : dir / "a.bin.vnv";
        const int status = cli::RunCli({draw ? "scramble" : "restore", file}, out, err, draw);
        EXPECT_EQ(status, cli::kExitSuccess);
        const std::string bar = Contents(err);
        if (draw) {
            EXPECT_NE(bar.find("] 100% "), std::string::npos);
            EXPECT_NE(bar.find("]  50% "), std::string::npos);
            EXPECT_EQ(bar.substr(bar.size() - 4), "\r\033[K");  // erased before the result line
        } else {
            EXPECT_EQ(bar, "");
        }
        // A search from position 0 backwards can match only at the very start, so the output has
        // to begin with the ok field.
        EXPECT_EQ(Contents(out).rfind("ok\t", 0), 0u);
        std::fclose(out);
        std::fclose(err);
    }
}

TEST(CliProgress, PasswordLengthLimit) {
    TempDir dir;
    WriteFile(dir / "a.bin", RandomBytes(20'480'000, 31));
    // 63 code units fit (one of them a character that needs a surrogate pair: two units).
    const std::string fits = std::string(61, 'p') + "\xF0\x9F\x98\x80";
    // 62 letters plus the two-unit character make 64 units, one too many, although that is only 63
    // characters.
    const std::string tooLong = std::string(62, 'p') + "\xF0\x9F\x98\x80";
    struct Case {
        std::string password;
        int status;
    };
    // The refused password runs first and --same-folder keeps a.bin, so the accepted run still has
    // its input and leaves a.bin.vnv for the check below.
    for (const Case& c : {Case{tooLong, cli::kExitUsage}, Case{fits, cli::kExitSuccess}}) {
        WriteFile(dir / "pw", Bytes(c.password.begin(), c.password.end()));
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        EXPECT_EQ(
            cli::RunCli({"scramble", "--same-folder", "--password-file", dir / "pw", dir / "a.bin"},
                        out, err, false),
            c.status);
        std::fclose(out);
        std::fclose(err);
    }
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    WriteFile(dir / "pw", Bytes(fits.begin(), fits.end()));
    EXPECT_EQ(
        cli::RunCli({"check", "--password-file", dir / "pw", dir / "a.bin.vnv"}, out, err, false),
        cli::kExitSuccess);
    std::fclose(out);
    std::fclose(err);
}

}  // namespace
}  // namespace varnok::test
