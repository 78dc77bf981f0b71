// A file-size limit (`ulimit -f`; a FAT file system's 4 GiB works the same way) fails the write
// that would pass it instead of killing the process half way: the job rolls back, says why, and
// leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "CliProcess.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

constexpr uint64_t kSmallest = 20'480'000;

TEST(FileSizeLimit, AWriteBeyondItFailsTheJobCleanly) {
    TempDir dir;
    const std::string file = dir / "a.bin";
    const Bytes content = RandomBytes(kSmallest, 95);
    WriteFile(file, content);
    // Room for the file as it is, not for its trailer or a copy's trailer.
    const auto limited = [] {
        const rlimit limit = {kSmallest, kSmallest};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    for (const char* mode : {"--overwrite", "--same-folder"}) {
        const CliRun run = RunCli({"scramble", mode, file}, "", limited);
        EXPECT_EQ(run.exitCode, 1) << mode;
        EXPECT_EQ(run.out, ResultLine("failed", "변조가 실패하였습니다.(0)", file)) << mode;
        EXPECT_EQ(run.err, "varnok-cli: " + file + ": File too large\n") << mode;
        EXPECT_EQ(Snapshot(dir.path()).size(), 1u) << mode;
        EXPECT_TRUE(ReadFile(file) == content) << mode;
    }
}

}  // namespace
}  // namespace varnok::test
