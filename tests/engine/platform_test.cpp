/*
 * Runs the file and text helpers against real files in a temporary folder and checks both the
 * outcome and the error that LastError reports. The file tests cover creating, opening, moving,
 * locking, seeking and truncating, with links and taken names as the hard cases. The text test
 * converts UTF-8 to UTF-16 and back, and formats numbers into messages. Each file test makes its
 * own folder, so the tests share no state and can run in any order.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "EngineRunner.h"
#include "TestFiles.h"
#include "platform/FileService.h"
#include "platform/Text.h"

namespace varnok::test {
namespace {

using namespace platform;

TEST(FileService, CreateNeverOpensWhatIsThere) {
    TempDir dir;
    WriteFile(dir / "file", Bytes(3, 1));
    // Nothing exists at "target", so a create that followed this link would succeed and make the
    // file there; the Exists check after the loop would show it.
    ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "dangling").c_str()), 0);
    ASSERT_EQ(symlink((dir / "file").c_str(), (dir / "link").c_str()), 0);
    for (const char* name : {"file", "dangling", "link"}) {
        FileHandle handle = CreateNew(U16(dir / name));
        EXPECT_EQ(handle.state(), FileHandle::State::Invalid) << name;
        EXPECT_EQ(LastError(), EEXIST) << name;
    }
    EXPECT_FALSE(Exists(dir / "target"));
    EXPECT_EQ(ReadFile(dir / "file"), Bytes(3, 1));

    FileHandle fresh = CreateNew(U16(dir / "new"));
    EXPECT_EQ(fresh.state(), FileHandle::State::Open);
    fresh.Close();
    // A failed create leaves Invalid, while a closed handle goes to Null, so the two can be told
    // apart.
    EXPECT_EQ(fresh.state(), FileHandle::State::Null);
}

TEST(FileService, WritesNeverFollowALink) {
    TempDir dir;
    WriteFile(dir / "file", Bytes(3, 1));
    ASSERT_EQ(symlink((dir / "file").c_str(), (dir / "link").c_str()), 0);
    EXPECT_FALSE(OpenExisting(U16(dir / "link"), Access::ReadWrite, Sharing::ReadOnly).IsOpen());
    // The link leads to an ordinary file, so ELOOP shows that the link itself caused the refusal;
    // reading through the same link still works.
    EXPECT_EQ(LastError(), ELOOP);
    EXPECT_TRUE(OpenExisting(U16(dir / "link"), Access::Read, Sharing::ReadOnly).IsOpen());
}

TEST(FileService, MoveNeverReplaces) {
    TempDir dir;
    WriteFile(dir / "a", Bytes(1, 'a'));
    WriteFile(dir / "b", Bytes(1, 'b'));
    EXPECT_FALSE(MoveNoReplace(U16(dir / "a"), U16(dir / "b")));
    EXPECT_EQ(LastError(), EEXIST);
    EXPECT_EQ(ReadFile(dir / "b"), Bytes(1, 'b'));
    EXPECT_TRUE(MoveNoReplace(U16(dir / "a"), U16(dir / "c")));
    EXPECT_FALSE(Exists(dir / "a"));
    EXPECT_EQ(ReadFile(dir / "c"), Bytes(1, 'a'));
}

TEST(FileService, SharingBetweenOpens) {
    TempDir dir;
    WriteFile(dir / "f", Bytes(10, 0));
    const std::u16string path = U16(dir / "f");
    struct Case {
        Access first;
        Access second;
        bool secondOpens;
    };
    // Two readers can share the file; a writer on either side makes the second open fail at once
    // with EAGAIN.
    const Case cases[] = {
        {Access::Read, Access::Read, true},
        {Access::Read, Access::ReadWrite, false},
        {Access::ReadWrite, Access::Read, false},
        {Access::ReadWrite, Access::ReadWrite, false},
    };
    for (const Case& c : cases) {
        FileHandle first = OpenExisting(path, c.first, Sharing::ReadOnly);
        ASSERT_TRUE(first.IsOpen());
        FileHandle second = OpenExisting(path, c.second, Sharing::ReadOnly);
        EXPECT_EQ(second.IsOpen(), c.secondOpens);
        if (!c.secondOpens) {
            EXPECT_EQ(LastError(), EAGAIN);
        }
    }
    // A handle being closed releases the file.
    EXPECT_TRUE(OpenExisting(path, Access::ReadWrite, Sharing::ReadOnly).IsOpen());
}

TEST(FileService, ShortReadsAndSetEnd) {
    TempDir dir;
    WriteFile(dir / "f", RandomBytes(100, 1));
    FileHandle file = OpenExisting(U16(dir / "f"), Access::ReadWrite, Sharing::ReadOnly);
    uint8_t buffer[200];
    // In a 100-byte file this lands on offset 70, so a request for 200 bytes returns the 30 that
    // remain.
    ASSERT_TRUE(Seek(file, -30, Origin::End));
    EXPECT_EQ(Read(file, buffer, 200), 30u);
    // 100 - 101 is -1, before the start of the file, so the seek must fail.
    EXPECT_FALSE(Seek(file, -101, Origin::End));
    ASSERT_TRUE(Seek(file, 40, Origin::Begin));
    // The cut falls at the current position, so the seek to 40 has to come first.
    ASSERT_TRUE(SetEnd(file));
    uint64_t size = 0;
    ASSERT_TRUE(GetSize(file, size));
    EXPECT_EQ(size, 40u);
}

TEST(Text, Utf8AndUtf16) {
    struct Case {
        std::string utf8;
        bool valid;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"plain", true, u"plain"},
        {"변조", true, u"변조"},
        {"\xF0\x9F\x98\x80", true, u"\U0001F600"},
        {"\xFF", false, u""},
        {"\xC0\xAF", false, u""},      // overlong '/'
        {"\xED\xA0\x80", false, u""},  // a surrogate written as UTF-8
        {"\xE2\x82", false, u""},      // cut short
    };
    for (const Case& c : cases) {
        std::u16string out;
        EXPECT_EQ(Utf8ToUtf16(c.utf8, out), c.valid) << c.utf8;
        // What a failed conversion leaves in the output is not checked.
        if (!c.valid) continue;
        EXPECT_EQ(out, c.utf16);
        std::string back;
        EXPECT_TRUE(Utf16ToUtf8(out, back));
        EXPECT_EQ(back, c.utf8);
    }
    std::string ignored;
    // A high surrogate without its low half has no UTF-8 form.
    EXPECT_FALSE(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)), ignored));
    EXPECT_EQ(FormatMessageText(u"누락된 파일이 존재합니다.(%03d)", 2),
              u"누락된 파일이 존재합니다.(002)");
    EXPECT_EQ(FormatMessageText(u"x(%d)", -2), u"x(-2)");
}

}  // namespace
}  // namespace varnok::test
