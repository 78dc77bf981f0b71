// While varnok-cli holds a password the process is not dumpable; afterwards it is again.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "TestFiles.h"
#include "platform/SecretMemory.h"

namespace varnok::test {
namespace {

// Standard error as a stream that notes, at every write (each progress position), whether the
// process is dumpable at that moment.
ssize_t NoteDumpable(void* cookie, const char*, size_t size) {
    static_cast<std::vector<bool>*>(cookie)->push_back(platform::IsDumpable());
    return static_cast<ssize_t>(size);
}

TEST(CliSecrets, NotDumpableWhileTheBatchRuns) {
    if (!platform::IsDumpable()) GTEST_SKIP() << "this test process is not dumpable to begin with";
    TempDir dir;
    WriteFile(dir / "a.bin", RandomBytes(20'480'000, 61));
    const std::string password = "secret";
    WriteFile(dir / "pw", Bytes(password.begin(), password.end()));

    std::vector<bool> dumpableAtWrites;
    std::FILE* err = fopencookie(&dumpableAtWrites, "w", {nullptr, NoteDumpable, nullptr, nullptr});
    ASSERT_NE(err, nullptr);
    setvbuf(err, nullptr, _IONBF, 0);
    std::FILE* out = std::tmpfile();
    const int status =
        cli::RunCli({"scramble", "--password-file", dir / "pw", dir / "a.bin"}, out, err, true);
    std::fclose(out);
    std::fclose(err);

    EXPECT_EQ(status, cli::kExitSuccess);
    ASSERT_GE(dumpableAtWrites.size(), 4u) << "the bar is drawn during the job";
    for (bool dumpable : dumpableAtWrites) EXPECT_FALSE(dumpable);
    EXPECT_TRUE(platform::IsDumpable()) << "the setting comes back after the batch";
}

}  // namespace
}  // namespace varnok::test
