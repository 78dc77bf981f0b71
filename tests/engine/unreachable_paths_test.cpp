// A path the system cannot look up is refused with the system's reason, by every job and by
// recover alike, before anything is looked for beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "EngineRunner.h"
#include "TestFiles.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

TEST(UnreachablePaths, AreRefusedWithTheSystemsReason) {
    TempDir dir;
    WriteFile(dir / "file", Bytes(10, 1));
    struct Case {
        const char* what;
        std::string path;
        int code;
    };
    // 86 Korean letters: 258 bytes of UTF-8, in a path well within its 259 code units.
    std::string longName;
    for (int i = 0; i < 86; ++i) longName += "가";
    const Case cases[] = {
        {"a name longer than a file name may be", dir / longName, ENAMETOOLONG},
        {"a file where a folder should be", dir / "file/a.bin", ENOTDIR},
        {"a folder that is not there", dir / "none/a.bin", ENOENT},
    };
    for (const Case& c : cases) {
        for (const int32_t kind : {kScramble, kRestore, kCheck}) {
            const JobResult job = RunJob(c.path, {.kind = kind});
            EXPECT_EQ(job.result, 0) << c.what;
            EXPECT_EQ(job.text, WithCode(msg::kWorkFileMissing, c.code)) << c.what << " " << kind;
        }
        const JobResult recovered = RunRecover(c.path, {});
        EXPECT_EQ(recovered.text, WithCode(msg::kWorkFileMissing, c.code)) << c.what;
        EXPECT_EQ(recovered.ioError, c.code) << c.what;
    }
}

}  // namespace
}  // namespace varnok::test
