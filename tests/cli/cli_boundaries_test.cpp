// Round trips through varnok-cli at content sizes where the end-block count changes.
#include <gtest/gtest.h>

#include <string>

#include "CliProcess.h"
#include "EndBlockBoundaries.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

TEST(CliEndBlockBoundaries, ScrambleCheckRestoreRoundTrip) {
    for (const EndBlockCase& c : kEndBlockBoundaries) {
        SCOPED_TRACE("content of " + std::to_string(c.contentSize) + " bytes");
        // A new folder for each size, so no big.bin.vnv of an earlier case is in the way.
        TempDir dir;
        const std::string path = dir / "big.bin";
        const BoundaryFile file(path, c, 91);

        CliRun run = RunCli({"scramble", path});
        // Fatal on a mismatch, as the later steps all work on the .vnv file this step leaves.
        ASSERT_EQ(run.out, "ok\t변조 완료 (변조방법 : 방법3)\t" + path + ".vnv\n");
        file.ExpectScrambled(path + ".vnv");

        run = RunCli({"check", path + ".vnv"});
        EXPECT_EQ(run.out, "ok\t검사 완료 (변조방법 : 방법3)\t" + path + ".vnv\n");

        run = RunCli({"restore", path + ".vnv"});
        // The path printed has lost its .vnv again; the content is compared only once the restore
        // has reported success under that name.
        ASSERT_EQ(run.out, "ok\t복원 완료\t" + path + "\n");
        EXPECT_EQ(run.exitCode, 0);
        file.ExpectOriginal(path);
    }
}

}  // namespace
}  // namespace varnok::test
