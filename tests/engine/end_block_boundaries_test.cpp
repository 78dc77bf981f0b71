// Round trips through the engine at content sizes where the end-block count changes.
#include <gtest/gtest.h>

#include <string>

#include "EndBlockBoundaries.h"
#include "EngineRunner.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

TEST(EndBlockBoundaries, ScrambleCheckRestoreRoundTrip) {
    // Each size gets a folder of its own, so no output of an earlier case can be in the way.
    for (const EndBlockCase& c : kEndBlockBoundaries) {
        SCOPED_TRACE("content of " + std::to_string(c.contentSize) + " bytes");
        TempDir dir;
        const std::string path = dir / "big.bin";
        const BoundaryFile file(path, c, 90);

        JobResult job = RunJob(path, {.kind = kScramble, .password = u"pw"});
        ASSERT_EQ(job.result, 1) << U8(job.text);
        file.ExpectScrambled(path + ".vnv");

        // The job above names no method, so the text also shows that method 3 is the default. The
        // check must leave the file fit for the restore that follows.
        job = RunJob(path + ".vnv", {.kind = kCheck, .password = u"pw"});
        EXPECT_EQ(job.text, u"검사 완료 (변조방법 : 방법3)");

        // Restoring big.bin.vnv brings the content back under big.bin.
        job = RunJob(path + ".vnv", {.kind = kRestore, .password = u"pw"});
        ASSERT_EQ(job.result, 1) << U8(job.text);
        EXPECT_EQ(job.text, u"복원 완료");
        file.ExpectOriginal(path);
    }
}

}  // namespace
}  // namespace varnok::test
