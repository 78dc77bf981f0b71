// A real full disk (a small tmpfs, mounted when the test runs as root): a job that finds too
// little space fails before it writes anything to the file it works on, a job that finds a few
// percent of what it rewrites succeeds, and a new file that does not fit leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "EngineRunner.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "platform/FileService.h"
#include "platform/FileSystem.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

constexpr uint64_t kFile = 20'480'000;  // whole pages: the trailer needs a page of its own
constexpr uint64_t kPage = 4096;

// The system's file services, counting the writes and size changes made to one file.
class WritesCounted : public platform::SystemFileSystem {
public:
    explicit WritesCounted(const std::string& path) {
        struct stat st;
        if (stat(path.c_str(), &st) == 0) id_ = static_cast<uint64_t>(st.st_ino);
    }
    size_t Write(const platform::FileHandle& file, const void* buffer, size_t count) override {
        Count(file);
        return SystemFileSystem::Write(file, buffer, count);
    }
    size_t WriteAt(const platform::FileHandle& file, const void* buffer, size_t count,
                   uint64_t offset) override {
        Count(file);
        return SystemFileSystem::WriteAt(file, buffer, count, offset);
    }
    bool SetEnd(const platform::FileHandle& file) override {
        Count(file);
        return SystemFileSystem::SetEnd(file);
    }
    bool Truncate(const platform::FileHandle& file, uint64_t size) override {
        Count(file);
        return SystemFileSystem::Truncate(file, size);
    }

    // Counted on both threads of a block's work (HelperThread.h).
    std::atomic<int> writes = 0;

private:
    void Count(const platform::FileHandle& file) {
        uint64_t id = 0;
        if (platform::GetFileId(file, id) && id == id_) ++writes;
    }
    uint64_t id_ = 0;
};

class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (!disk.usable()) GTEST_SKIP() << "skipped: " << disk.why();
        ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
        plain = RandomBytes(kFile, 81);
        TempDir scratch(MemoryFolder());
        WriteFile(scratch / "a", plain);
        ASSERT_EQ(RunJob(scratch / "a", {.kind = kScramble}).result, 1);
        scrambled = ReadFile(scratch / "a.vnv");
    }
    std::string Holds(const FileSet& files) const {
        std::string found;
        return FolderHolds(work, files, found) ? "" : found;
    }

    SmallDisk disk{48 * 1024 * 1024};
    std::string work = disk / "w";  // the filler stays outside
    Bytes plain;
    Bytes scrambled;
};

TEST_F(FullDisk, InPlaceJobsFailUntouchedOrSucceedWithAFewPercentFree) {
    struct Case {
        int32_t kind;
        uint64_t freePages;
        bool succeeds;
    };
    // The record of these jobs takes 79 pages (8 bytes for each 512 bytes rewritten, some 1.6 %
    // of them); a scramble then reserves a page for its trailer before it rewrites anything.
    const Case cases[] = {
        {kScramble, 0, false}, {kScramble, 40, false}, {kScramble, 79, false},
        {kScramble, 80, true}, {kScramble, 100, true}, {kRestore, 0, false},
        {kRestore, 78, false}, {kRestore, 79, true},
    };
    for (const Case& c : cases) {
        const bool scramble = c.kind == kScramble;
        const std::string what = std::string(scramble ? "scramble" : "restore") + " with " +
                                 std::to_string(c.freePages) + " pages free";
        const FileSet before = {{scramble ? "a.bin" : "a.bin.vnv", scramble ? &plain : &scrambled}};
        const FileSet after = {{scramble ? "a.bin.vnv" : "a.bin", scramble ? &scrambled : &plain}};
        disk.RemoveFiller();
        ReplaceFolder(work, before);
        disk.LeaveFree(c.freePages * kPage);
        const std::string path = work + (scramble ? "/a.bin" : "/a.bin.vnv");
        WritesCounted files(path);
        const JobResult job = RunJob(path, {.kind = c.kind, .files = &files});
        EXPECT_EQ(job.result, c.succeeds ? 1 : 0) << what << ": " << U8(job.text);
        // A job that fails for want of space has not written to the file (and had nothing to
        // roll back): its record and a scramble's trailer find their space first.
        if (!c.succeeds) {
            EXPECT_EQ(files.writes.load(), 0) << what;
        }
        EXPECT_EQ(Holds(c.succeeds ? after : before), "") << what;
        if (!c.succeeds) {
            EXPECT_EQ(job.text, WithCode(scramble ? msg::kScrambleFailed : msg::kRestoreFailed, 0))
                << what;
            EXPECT_EQ(job.ioError, ENOSPC) << what;
        }
    }
}

TEST_F(FullDisk, ANewFileThatDoesNotFitLeavesNothing) {
    for (const int32_t kind : {kScramble, kRestore}) {
        const bool scramble = kind == kScramble;
        const FileSet before = {{scramble ? "a.bin" : "a.bin.vnv", scramble ? &plain : &scrambled}};
        disk.RemoveFiller();
        ReplaceFolder(work, before);
        disk.LeaveFree(kFile / 2);
        const std::string path = work + (scramble ? "/a.bin" : "/a.bin.vnv");
        const JobSetup setup = {.kind = kind, .overwrite = 0, .sameFolder = 1};
        const JobResult job = RunJob(path, setup);
        EXPECT_EQ(job.result, 0) << U8(job.text);
        EXPECT_EQ(job.ioError, ENOSPC);
        EXPECT_EQ(Holds(before), "") << kind;
        // Once there is room the same job runs: nothing of the failed one is in its way.
        disk.RemoveFiller();
        EXPECT_EQ(RunJob(path, setup).result, 1) << kind;
    }
}

}  // namespace
}  // namespace varnok::test
