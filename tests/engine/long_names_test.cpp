// File names near the longest a file system takes (255 bytes): every job works on a name that
// can take what it adds (".vnv", and the hidden names of its record and temporary files, which
// fall back to short forms), and a name that cannot take ".vnv" is refused before anything is
// written, with the system's reason. ASCII names count one byte a letter, Hangul three.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "EngineRunner.h"
#include "TestFiles.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

constexpr uint64_t kSmallest = 20'480'000;

// A name of exactly `bytes` bytes: Hangul letters as far as they go, then ASCII.
std::string NameOf(size_t bytes, bool hangul) {
    std::string name;
    while (hangul && name.size() + 3 <= bytes) name += "가";
    name.append(bytes - name.size(), 'n');
    return name;
}

TEST(LongNames, EveryJobWorksUpToTheLongestNameAndNoneBeyond) {
    TempDir dir(MemoryFolder());
    // Paths relative to the folder: an ASCII name this long leaves no room for a folder in the
    // path's 259 code units.
    char* const previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    const Bytes head = RandomBytes(4096, 81);
    const Bytes tail = RandomBytes(4096, 82);
    for (const bool hangul : {false, true}) {
        for (size_t bytes = 235; bytes <= 255; ++bytes) {
            const std::string name = NameOf(bytes, hangul);
            const std::string what =
                std::to_string(bytes) + (hangul ? " bytes of Hangul" : " bytes");
            const std::string& path = name;
            MakeSparseFile(path, kSmallest, head, tail);
            const auto before = Snapshot(".");
            if (bytes + 4 > 255) {
                // The scrambled name would be longer than a name may be.
                for (const int32_t overwrite : {1, 0}) {
                    const JobResult job = RunJob(
                        path,
                        {.kind = kScramble, .overwrite = overwrite, .sameFolder = overwrite == 0});
                    EXPECT_EQ(job.text, WithCode(msg::kCannotCreate, ENAMETOOLONG)) << what;
                    EXPECT_EQ(job.ioError, ENAMETOOLONG) << what;
                    EXPECT_TRUE(Snapshot(".") == before) << what;
                }
            } else {
                JobResult job = RunJob(path, {.kind = kScramble, .overwrite = 0, .sameFolder = 1});
                EXPECT_EQ(job.result, 1) << what << ": " << U8(job.text);
                ASSERT_EQ(std::remove((path + ".vnv").c_str()), 0) << what;
                job = RunJob(path, {.kind = kScramble});
                EXPECT_EQ(job.result, 1) << what << ": " << U8(job.text);
                job = RunJob(path + ".vnv", {.kind = kRestore});
                EXPECT_EQ(job.result, 1) << what << ": " << U8(job.text);
                EXPECT_TRUE(Snapshot(".") == before) << what;
            }
            ASSERT_EQ(std::remove(path.c_str()), 0) << what;
        }
    }
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
}

}  // namespace
}  // namespace varnok::test
