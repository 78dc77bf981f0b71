// CopyRange copies in the kernel where it can and through the bounce buffer where it cannot;
// either way it must behave as a Read followed by a Write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "EngineRunner.h"
#include "TestFiles.h"
#include "platform/FileService.h"

namespace varnok::test {
namespace {

using namespace platform;

uint64_t Position(const FileHandle& file) {
    uint64_t at = 0;
    EXPECT_TRUE(Seek(file, 0, Origin::Current, &at));
    return at;
}

TEST(CopyRange, CopiesFromBothPositionsAndMovesThemOn) {
    TempDir dir;
    const Bytes content = RandomBytes(3'000'001, 71);
    WriteFile(dir / "in", content);
    FileHandle in = OpenExisting(U16(dir / "in"), Access::Read, Sharing::ReadOnly);
    FileHandle out = CreateNew(U16(dir / "out"));
    ASSERT_TRUE(in.IsOpen() && out.IsOpen());
    Bytes bounce(2'000'000);

    ASSERT_TRUE(Seek(in, 1000, Origin::Begin));
    ASSERT_EQ(Write(out, "head", 4), 4u);
    EXPECT_EQ(CopyRange(in, out, 2'000'000, bounce.data()), 2'000'000u);
    EXPECT_EQ(Position(in), 2'001'000u);
    EXPECT_EQ(Position(out), 2'000'004u);
    // Asked for more than the source still holds, it copies what there is and says so.
    EXPECT_EQ(CopyRange(in, out, 1'000'000, bounce.data()), 1'000'001u - 1000u);

    Bytes expected = {'h', 'e', 'a', 'd'};
    expected.insert(expected.end(), content.begin() + 1000, content.end());
    EXPECT_EQ(ReadFile(dir / "out"), expected);
}

TEST(CopyRange, GoesThroughTheBounceBufferWhereTheKernelCannotCopy) {
    // The kernel does not copy from a pipe: the bytes must come through the bounce buffer.
    TempDir dir;
    const Bytes content = RandomBytes(60'000, 72);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([&] {
        EXPECT_EQ(write(fds[1], content.data(), content.size()),
                  static_cast<ssize_t>(content.size()));
        close(fds[1]);
    });
    FileHandle in = FileHandle::Adopt(fds[0]);
    FileHandle out = CreateNew(U16(dir / "out"));
    Bytes bounce(content.size());
    EXPECT_EQ(CopyRange(in, out, content.size(), bounce.data()), content.size());
    writer.join();
    EXPECT_EQ(ReadFile(dir / "out"), content);
}

}  // namespace
}  // namespace varnok::test
