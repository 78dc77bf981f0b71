// FIFOs, sockets and devices are never worked on: every mode refuses them at once, as the work
// file and as a piece of a set, and no open waits on them. Each job runs under a watchdog so that
// a regression that blocks fails here instead of hanging the suite.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "EngineRunner.h"
#include "TestFiles.h"
#include "Watchdog.h"
#include "platform/FileService.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

enum class Kind { Fifo, Socket, Device, Folder };

const char* Name(Kind kind) {
    switch (kind) {
        case Kind::Fifo: return "FIFO";
        case Kind::Socket: return "socket";
        case Kind::Device: return "device";
        default: return "folder";
    }
}

void MakeSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

// Puts an object of the kind at `path`; the device is /dev/null behind a link, so that any
// output built from the name would land in the test folder.
void Make(Kind kind, const std::string& path) {
    switch (kind) {
        case Kind::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
        case Kind::Socket: MakeSocket(path); break;
        case Kind::Device: ASSERT_EQ(symlink("/dev/null", path.c_str()), 0); break;
        case Kind::Folder: ASSERT_EQ(mkdir(path.c_str(), 0755), 0); break;
    }
}

size_t EntryCount(const std::string& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

// Runs the job in a child under the watchdog; returns "result|text".
std::string JobInChild(const std::string& path, const JobSetup& setup) {
    return RunInChild([&] {
        const JobResult job = RunJob(path, setup);
        return std::to_string(job.result) + "|" + U8(job.text);
    });
}

TEST(NotRegularFiles, RefusedAsTheWorkFileInEveryMode) {
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
    const std::string refusal =
        "0|" + U8(WithCode(msg::kWorkFileMissing, platform::kNotRegularFile));
    struct Mode {
        const char* name;
        int32_t overwrite, sameFolder;
        bool outputFolder;
    };
    const Mode modes[] = {
        {"in place", 1, 0, false}, {"same folder", 0, 1, false}, {"output folder", 0, 0, true}};
    for (Kind kind : {Kind::Fifo, Kind::Socket, Kind::Device}) {
        const std::string path = dir / (std::string(Name(kind)) + ".bin");
        Make(kind, path);
        for (int32_t jobKind : {kScramble, kRestore, kCheck}) {
            for (const Mode& mode : modes) {
                SCOPED_TRACE(std::string(Name(kind)) + ", job " + std::to_string(jobKind) + ", " +
                             mode.name);
                const JobSetup setup{.kind = jobKind,
                                     .password = u"pw",
                                     .overwrite = mode.overwrite,
                                     .sameFolder = mode.sameFolder,
                                     .outputFolder = mode.outputFolder ? dir / "out" : ""};
                EXPECT_EQ(JobInChild(path, setup), refusal);
            }
        }
    }
    EXPECT_EQ(EntryCount(dir.path()), 4u) << "the three objects and out/, nothing written";
    EXPECT_EQ(EntryCount(dir / "out"), 0u);
}

TEST(NotRegularFiles, APieceThatIsNotARegularFileRefusesTheSet) {
    struct Case {
        int notRegularPiece;  // the piece that is not a regular file; the others hold bytes
        std::string expected;
    };
    const Case cases[] = {
        {2, "0|" + U8(WithCode(msg::kPieceMissing, 2))},
        {3, "0|" + U8(WithCode(msg::kPieceMissing, 3))},
    };
    for (Kind kind : {Kind::Fifo, Kind::Socket, Kind::Device, Kind::Folder}) {
        for (const Case& c : cases) {
            for (int32_t jobKind : {kRestore, kCheck}) {
                SCOPED_TRACE(std::string(Name(kind)) + " as piece " +
                             std::to_string(c.notRegularPiece) + ", job " +
                             std::to_string(jobKind));
                TempDir dir;
                for (int n = 1; n <= 3; ++n) {
                    const std::string piece = dir / ("movie.avi.00" + std::to_string(n));
                    if (n == c.notRegularPiece) {
                        Make(kind, piece);
                    } else {
                        WriteFile(piece, Bytes(n == 3 ? 37 : 100, static_cast<uint8_t>(n)));
                    }
                }
                EXPECT_EQ(JobInChild(dir / "movie.avi.001", {.kind = jobKind}), c.expected);
                EXPECT_FALSE(Exists(dir / "movie.avi"));
            }
        }
    }
}

TEST(NotRegularFiles, OpensNeverWaitAndAcceptOnlyRegularFiles) {
    using namespace platform;
    TempDir dir;
    struct Case {
        Kind kind;
        int code;  // LastError after the open
    };
    // A socket cannot be opened at all; the others open without waiting and are then refused.
    const Case cases[] = {{Kind::Fifo, kNotRegularFile},
                          {Kind::Socket, ENXIO},
                          {Kind::Device, kNotRegularFile},
                          {Kind::Folder, EISDIR}};
    for (const Case& c : cases) {
        // The device itself, not a link to it: an open for writing never follows a link.
        const std::string path = c.kind == Kind::Device ? "/dev/null" : dir / Name(c.kind);
        if (c.kind != Kind::Device) Make(c.kind, path);
        for (Access access : {Access::Read, Access::ReadWrite}) {
            SCOPED_TRACE(std::string(Name(c.kind)) +
                         (access == Access::Read ? ", read" : ", read and write"));
            const std::string outcome = RunInChild([&] {
                FileHandle file = OpenExisting(U16(path), access, Sharing::ReadOnly);
                return std::string(file.IsOpen() ? "open" : "refused") + " " +
                       std::to_string(LastError());
            });
            // A folder opened for writing is refused by the system itself, with the same code.
            EXPECT_EQ(outcome, "refused " + std::to_string(c.code));
        }
        uint64_t size = 1;
        EXPECT_FALSE(FindFileSize(U16(path), size)) << Name(c.kind);
        EXPECT_EQ(LastError(), c.kind == Kind::Folder ? EISDIR : kNotRegularFile) << Name(c.kind);
        Attributes attributes;
        ASSERT_TRUE(GetAttributes(U16(path), attributes));
        EXPECT_FALSE(attributes.isFile) << Name(c.kind);
    }
    // A regular file opened the same way can block again like any file: reads wait for data.
    WriteFile(dir / "file", Bytes(5, 7));
    FileHandle file = OpenExisting(U16(dir / "file"), Access::ReadWrite, Sharing::ReadOnly);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(fcntl(file.fd(), F_GETFL) & O_NONBLOCK, 0);
}

}  // namespace
}  // namespace varnok::test
