// The operations on the names of a folder opened once (platform/Folder.h) and the permissions a
// new file takes from its source (platform/Permissions.h).
#include "platform/Folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "EngineRunner.h"
#include "TestFiles.h"
#include "platform/NameReservation.h"
#include "platform/Permissions.h"

namespace varnok::test {
namespace {

using namespace platform;

// The mask keeps the set-user-ID, set-group-ID and sticky bits, so a test sees them if they are
// set. A failed fstat gives 0, which matches none of the modes expected below.
mode_t ModeOf(const FileHandle& file) {
    struct stat st;
    return fstat(file.fd(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(Folder, NamesAreFoundInTheFolderThatWasOpenedWhateverBecomesOfItsPath) {
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "d").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir / "elsewhere").c_str(), 0700), 0);
    WriteFile(dir / "d/a", Bytes(1, 'a'));
    const Folder folder = OpenFolder(U16(dir / "d/"));
    ASSERT_TRUE(folder.IsOpen());
    EXPECT_EQ(U8(folder.PathOf(u"a")), dir / "d/a");
    // The path now leads somewhere else.
    ASSERT_EQ(rename((dir / "d").c_str(), (dir / "moved").c_str()), 0);
    // A relative link is resolved from the folder that holds it, so the old path now reaches
    // "elsewhere". An operation that went by the path again would put its files there, which the
    // checks below would show.
    ASSERT_EQ(symlink("elsewhere", (dir / "d").c_str()), 0);

    EXPECT_TRUE(MoveNoReplace(folder, u"a", u"b"));
    EXPECT_TRUE(CreateNew(folder, u"c").IsOpen());
    EXPECT_TRUE(Exists(dir / "moved/b"));
    EXPECT_TRUE(Exists(dir / "moved/c"));
    EXPECT_FALSE(Exists(dir / "elsewhere/b"));
    EXPECT_FALSE(Exists(dir / "elsewhere/c"));
    EXPECT_TRUE(Remove(folder, u"c"));
    EXPECT_TRUE(SyncFolder(folder));
    EXPECT_TRUE(SyncFolder(folder.Duplicate()));
}

TEST(Folder, NamesAreSingleNamesAndLinksAreNeverFollowedWhereItMatters) {
    TempDir dir;
    WriteFile(dir / "file", Bytes(3, 1));
    ASSERT_EQ(symlink("file", (dir / "link").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const Folder folder = OpenFolder(U16(dir.path() + "/"));
    ASSERT_TRUE(folder.IsOpen());

    // No "sub" folder exists, so a plain lookup of "sub/file" would fail with ENOENT. EINVAL shows
    // that the name itself was refused, as a slash could lead out of the folder.
    for (const char16_t* name : {u"", u"sub/file", u"../file"}) {
        NameInfo info;
        EXPECT_FALSE(LookUp(folder, name, false, info)) << U8(name);
        EXPECT_EQ(LastError(), EINVAL) << U8(name);
    }
    // The third argument decides whether a link is followed: false describes the link itself, true
    // the file it leads to.
    NameInfo info;
    ASSERT_TRUE(LookUp(folder, u"link", false, info));
    EXPECT_EQ(info.type, NameInfo::Type::Link);
    ASSERT_TRUE(LookUp(folder, u"link", true, info));
    EXPECT_EQ(info.type, NameInfo::Type::File);
    EXPECT_FALSE(LookUp(folder, u"none", false, info));
    EXPECT_EQ(LastError(), ENOENT);

    // Opening for writing through a link would change the file it points to, so that is refused
    // with ELOOP, while reading through it is allowed.
    EXPECT_FALSE(OpenExisting(folder, u"link", Access::ReadWrite, Sharing::ReadOnly).IsOpen());
    EXPECT_EQ(LastError(), ELOOP);
    EXPECT_TRUE(OpenExisting(folder, u"link", Access::Read, Sharing::ReadOnly).IsOpen());
    // A side file is read only when it is a regular file reached without a link, and a FIFO
    // is never waited on.
    EXPECT_FALSE(OpenSideFile(folder, u"link").IsOpen());
    EXPECT_EQ(LastError(), ELOOP);
    EXPECT_FALSE(OpenSideFile(folder, u"fifo").IsOpen());
    EXPECT_EQ(LastError(), kNotRegularFile);
    EXPECT_TRUE(OpenSideFile(folder, u"file").IsOpen());

    // A link or a FIFO takes up a name just as a regular file does.
    for (const char16_t* name : {u"file", u"link", u"fifo"}) {
        EXPECT_FALSE(CreateNew(folder, name).IsOpen()) << U8(name);
        EXPECT_EQ(LastError(), EEXIST) << U8(name);
    }
    // The failed move must also leave the three bytes of the file it would have replaced.
    EXPECT_FALSE(MoveNoReplace(folder, u"fifo", u"file"));
    EXPECT_EQ(LastError(), EEXIST);
    EXPECT_EQ(ReadFile(dir / "file"), Bytes(3, 1));
}

TEST(Folder, NewFilesAreTheOwnersAloneAndGetNamesOfTheirOwn) {
    TempDir dir;
    const Folder folder = OpenFolder(U16(dir.path() + "/"));
    // With the umask at 0, mode 0600 can come only from the creation itself; a umask of 077 would
    // hide a wider mode. The umask belongs to the whole process, so it is put back before the
    // ASSERT, which can leave the test early.
    const mode_t mask = umask(0);
    const FileHandle made = CreateNew(folder, u"new");
    EXPECT_EQ(ModeOf(made), 0600u);
    std::u16string first, second;
    const FileHandle one = CreateUnique(folder, u".x-", u".new", first);
    const FileHandle two = CreateUnique(folder, u".x-", u".new", second);
    umask(mask);
    ASSERT_TRUE(one.IsOpen() && two.IsOpen());
    EXPECT_NE(first, second);
    // Prefix, six characters that make the name unique, and suffix: 13 in all, with the suffix
    // starting at 3 + 6 = 9.
    EXPECT_EQ(first.size(), 3u + 6u + 4u);
    EXPECT_EQ(first.substr(0, 3), u".x-");
    EXPECT_EQ(first.substr(9), u".new");
    EXPECT_EQ(ModeOf(one), 0600u);

    std::vector<std::u16string> names;
    ASSERT_TRUE(ListNames(folder, u".x-", names));
    EXPECT_EQ(names.size(), 2u);
    // The list still holds two names from the call before, so this also shows that ListNames
    // replaces its content. Only the start of a name is matched: the two ending in ".new" stay
    // out.
    ASSERT_TRUE(ListNames(folder, u"ne", names));
    EXPECT_EQ(names, std::vector<std::u16string>{u"new"});
}

TEST(Permissions, ACopyTakesTheSourcesBitsUnderTheUmaskAndItsUserAttributes) {
    TempDir dir;
    WriteFile(dir / "source", Bytes(1, 's'));
    // Of 06755 the copy keeps 0755, and the umask 027 set below takes away group write and
    // everything for others: 0750.
    ASSERT_EQ(chmod((dir / "source").c_str(), 06755), 0);
    // Some file systems refuse user attributes; the test then checks the mode alone.
    const bool attributes = setxattr((dir / "source").c_str(), "user.origin", "cam", 3, 0) == 0;
    const FileHandle source = OpenExisting(U16(dir / "source"), Access::Read, Sharing::ReadOnly);
    const mode_t mask = umask(027);
    EXPECT_EQ(CurrentUmask(), 027u);
    const FileHandle copy = CreateNew(U16(dir / "copy"));
    // Must run while the umask is still 027, since the copy's bits are expected to be cut by it.
    EXPECT_TRUE(KeepPermissionsOf(source, copy));
    umask(mask);
    // Never the set-user-ID and set-group-ID bits.
    EXPECT_EQ(ModeOf(copy), 0750u);
    if (attributes) {
        // The attribute is stored without a terminating zero, so the zero-filled buffer supplies
        // the one the string below needs.
        char value[8] = {};
        EXPECT_EQ(getxattr((dir / "copy").c_str(), "user.origin", value, sizeof value), 3);
        EXPECT_EQ(std::string(value), "cam");
    }
}

}  // namespace
}  // namespace varnok::test
