// InitKey fills the key stream by vector loops and by repeating its period; these tests hold
// every byte of it to the rule computed position by position, and check when a pass may find
// the stream already in keyBuffer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineRunner.h"
#include "TestFiles.h"
#include "format/DefaultKey.h"
#include "job/Driver.h"
#include "work/BlockTransforms.h"
#include "work/PassKey.h"

namespace varnok {
namespace {

// The rule: the default key byte by position, or the password cycle (UTF-16LE bytes and the
// NUL's low byte) plus the position modulo 256, the bare cycle for the earliest method.
std::vector<uint8_t> RuleKey(const std::u16string& password, Method method, size_t length) {
    std::vector<uint8_t> key(length);
    std::vector<uint8_t> cycle;
    for (char16_t unit : password) {
        cycle.push_back(static_cast<uint8_t>(unit & 0xFF));
        cycle.push_back(static_cast<uint8_t>(unit >> 8));
    }
    cycle.push_back(0);
    for (size_t j = 0; j < length; ++j) {
        if (password.empty()) {
            key[j] = DefaultKeyByte(j);
        } else {
            key[j] = static_cast<uint8_t>(cycle[j % cycle.size()] +
                                          (method == Method::Earliest ? 0 : j));
        }
    }
    return key;
}

struct Keyed {
    EncDecOption option;
    std::unique_ptr<EncDecWork> work = std::make_unique<EncDecWork>();

    Keyed(const std::u16string& password, Method method) {
        option.password = password;
        work->Clear();
        work->option = &option;
        work->method = method;
        work->pieceCount = 1;
        SetMethodParams(*work);
        InitKey(*work);
    }
    std::vector<uint8_t> Key() const {
        return {work->keyBuffer.get(), work->keyBuffer.get() + work->blockLength};
    }
};

TEST(KeyStreamFill, EveryByteFollowsTheRule) {
    const std::u16string passwords[] = {
        u"",
        u"A",
        u"pw",
        u"\uAC00\uB098\U0001F600",
        std::u16string(31, u'q'),
        std::u16string(63, u'\uFFFF'),
    };
    const Method methods[] = {Method::Earliest, Method::Zero, Method::One, Method::Three};
    for (const auto& password : passwords) {
        for (Method method : methods) {
            SCOPED_TRACE("password length " + std::to_string(password.size()) + ", method " +
                         std::to_string(static_cast<int>(method)));
            const Keyed keyed(password, method);
            EXPECT_EQ(keyed.Key(), RuleKey(password, method, keyed.work->blockLength));
        }
    }
}

TEST(KeyStreamFill, APassFindsItsKeyOnlyWhileNothingHasWrittenIt) {
    test::TempDir dir;
    const std::string file = dir / "blocks.bin";
    test::WriteFile(file, test::RandomBytes(3 * 10'240'000, 5));
    Keyed keyed(u"pw", Method::Three);
    EncDecWork& work = *keyed.work;
    const std::vector<uint8_t> rule = RuleKey(u"pw", Method::Three, work.blockLength);

    // A second pass with the same password finds the stream and leaves it as it is.
    EXPECT_TRUE(work.keyStreamHeld.held);
    InitKey(work);
    EXPECT_EQ(keyed.Key(), rule);

    // A block transform writes the chain into keyBuffer: the next pass builds the key again.
    platform::FileHandle handle = platform::OpenExisting(
        test::U16(file), platform::Access::ReadWrite, platform::Sharing::ReadOnly);
    ASSERT_TRUE(handle.IsOpen());
    work.outputHandle = &handle;
    ASSERT_TRUE(ScrambleBlockAt(work, true));
    EXPECT_FALSE(work.keyStreamHeld.held);
    EXPECT_NE(keyed.Key(), rule);
    InitKey(work);
    EXPECT_EQ(keyed.Key(), rule);

    // Another password, or clearing the context for the next file, builds it again too.
    keyed.option.password = u"other";
    InitKey(work);
    EXPECT_EQ(keyed.Key(), RuleKey(u"other", Method::Three, work.blockLength));
    work.Clear();
    EXPECT_FALSE(work.keyStreamHeld.held);
}

}  // namespace
}  // namespace varnok
