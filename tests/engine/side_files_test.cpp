// The names of the hidden side files as they stand on disk: users find them (the README and the
// command line's help name them) and later jobs look for them, so they are written out here.
#include <gtest/gtest.h>

#include <string>

#include "EngineRunner.h"
#include "recovery/SideFiles.h"

namespace varnok::test {
namespace {

TEST(SideFiles, NamesOfAShortName) {
    struct Case {
        std::u16string name;
        std::u16string expected;
    };
    const Case cases[] = {
        {RecordName(u"video.mp4"), u".video.mp4.varnok-recovery"},
        {TempNameOf(RecordName(u"video.mp4")), u".video.mp4.varnok-recovery.new"},
        {RecordPath(u"/tmp/video.mp4"), u"/tmp/.video.mp4.varnok-recovery"},
        {RecordTempPath(u"/tmp/video.mp4"), u"/tmp/.video.mp4.varnok-recovery.new"},
        {OwnRecordPrefix(u"video.mp4"), u".video.mp4.varnok-recovery-"},
        {TempOutputPrefix(u"video.mp4.vnv"), u".video.mp4.vnv.varnok-"},
    };
    for (const Case& c : cases) EXPECT_EQ(U8(c.name), U8(c.expected));
}

TEST(SideFiles, NamesOfANameTooLongForThem) {
    // 250 bytes: the name and the suffix do not fit in 255 bytes, so NAME gives way to sixteen
    // hexadecimal digits of its checksum.
    const std::u16string name(250, u'a');
    const std::string record = U8(RecordName(name));
    ASSERT_EQ(record.size(), std::string(".varnok-recovery-").size() + 16) << record;
    EXPECT_EQ(record.rfind(".varnok-recovery-", 0), 0u) << record;
    EXPECT_EQ(record.find_first_not_of("0123456789ABCDEF", 17), std::string::npos) << record;
    EXPECT_EQ(U8(OwnRecordPrefix(name)), record + "-");
    EXPECT_EQ(U8(TempOutputPrefix(name)), ".varnok-");
}

TEST(SideFiles, RecordsOfTheirOwnNameSixLettersOrDigits) {
    const std::u16string prefix = OwnRecordPrefix(u"a.bin");
    struct Case {
        std::u16string name;
        bool temp;
        bool own;
    };
    const Case cases[] = {
        {prefix + u"aZ09xY", false, true},
        {prefix + u"aZ09xY.new", true, true},
        {prefix + u"aZ09xY.new", false, false},
        {prefix + u"aZ09xY", true, false},
        {prefix + u"aZ09x", false, false},
        {prefix + u"aZ09xY7", false, false},
        {prefix + u"aZ-9xY", false, false},
        {prefix + u"aZ.9xY", false, false},
        {u".b.bin.varnok-recovery-aZ09xY", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsOwnRecordName(c.name, prefix, c.temp), c.own) << U8(c.name) << " " << c.temp;
    }
}

TEST(SideFiles, WhichNamesCarryTheRecordSuffix) {
    struct Case {
        std::u16string name;
        bool carries;
    };
    const Case cases[] = {
        {u".a.bin.varnok-recovery", true},
        {u".a.bin.varnok-recovery.new", true},
        {u".a.bin.varnok-recovery-aZ09xY", true},
        {u".varnok-recovery-0123456789ABCDEF", true},
        {u".a.bin.varnok-recover", false},
        {u".a.bin.varnok-aZ09xY", false},
        {u"a.bin", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CarriesRecordSuffix(c.name), c.carries) << U8(c.name);
}

}  // namespace
}  // namespace varnok::test
