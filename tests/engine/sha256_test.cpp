// SHA-256 against the test vectors of FIPS 180-4's examples, and HMAC-SHA-256 against those of
// RFC 4231, whole and fed in pieces of every split.
#include "format/Sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace varnok::test {
namespace {

using ByteString = std::vector<uint8_t>;

// Takes the characters without a terminating zero, so "abc" gives three bytes and "" an empty
// vector.
ByteString Of(const std::string& text) { return ByteString(text.begin(), text.end()); }

// Lowercase, two digits for each byte, because the expected digests are compared as text; `two`
// has room for both digits and the terminator.
std::string Hex(const uint8_t* bytes, size_t count) {
    std::string hex;
    char two[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        hex += two;
    }
    return hex;
}

// `split` must not exceed the message size, or the second length wraps around. At either end one
// Update gets zero bytes, and for an empty message the pointer may be null as well.
std::string HashHex(const ByteString& message, size_t split) {
    Sha256 hash;
    hash.Update(message.data(), split);
    hash.Update(message.data() + split, message.size() - split);
    const Sha256Digest digest = hash.Final();
    return Hex(digest.data(), digest.size());
}

TEST(Sha256, FipsExamples) {
    struct Case {
        ByteString message;
        std::string digest;
    };
    // The lengths matter for the padding, which needs at least 9 bytes in a 64-byte block: 56
    // bytes leave only 8, so the padding spills into a second block, while 112 bytes leave 48 in
    // the second block, where it still fits.
    const Case cases[] = {
        {Of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {Of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {Of("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklm"
            "nopqrlmnopqrsmnopqrstnopqrstu"),
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {ByteString(1'000'000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // Every split of the short messages, and a few of the long one.
        const size_t step = c.message.size() > 1000 ? 99'991 : 1;
        // The end is included, so the empty message is still hashed once, at split 0. The long
        // message gets eleven splits, 0 to 999,910; as 99,991 is not a multiple of 64, they fall
        // at different places within a block.
        for (size_t split = 0; split <= c.message.size(); split += step) {
            EXPECT_EQ(HashHex(c.message, split), c.digest) << c.message.size() << "/" << split;
        }
    }
}

TEST(HmacSha256, Rfc4231Cases) {
    ByteString counting;
    // The key of case 4: the 25 bytes 0x01 to 0x19.
    for (uint8_t b = 1; b <= 25; ++b) counting.push_back(b);
    struct Case {
        int number;
        ByteString key;
        ByteString data;
        std::string tag;  // case 5 gives only the first 128 bits
    };
    // The 131-byte keys of cases 6 and 7 are longer than the 64-byte block, so HMAC must hash them
    // before use; the other keys are shorter and are padded with zeros.
    const Case cases[] = {
        {1, ByteString(20, 0x0b), Of("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {2, Of("Jefe"), Of("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {3, ByteString(20, 0xaa), ByteString(50, 0xdd),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {4, counting, ByteString(50, 0xcd),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {5, ByteString(20, 0x0c), Of("Test With Truncation"), "a3b6167473100ee06e0c796c2955552b"},
        {6, ByteString(131, 0xaa), Of("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {7, ByteString(131, 0xaa),
         Of("This is a test using a larger than block-size key and a larger than block-size "
            "data. The key needs to be hashed before being used by the HMAC algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const Case& c : cases) {
        for (size_t split = 0; split <= c.data.size(); ++split) {
            // Made anew for each split, so that every tag starts from the key alone.
            HmacSha256 mac(c.key.data(), c.key.size());
            mac.Update(c.data.data(), split);
            mac.Update(c.data.data() + split, c.data.size() - split);
            const Sha256Digest tag = mac.Final();
            // The length of the expected tag decides how much is compared: 32 digits check the
            // first 16 bytes, 64 digits all 32.
            EXPECT_EQ(Hex(tag.data(), c.tag.size() / 2), c.tag) << c.number << "/" << split;
        }
    }
}

// Each round changes a single bit in one byte, so a comparison that skips a byte fails at that
// index. The last check rules out one that finds every pair different.
TEST(Sha256, SameDigestTellsEveryByte) {
    Sha256Digest a{};
    for (size_t i = 0; i < a.size(); ++i) {
        Sha256Digest b = a;
        b[i] = 1;
        EXPECT_FALSE(SameDigest(a, b)) << i;
    }
    EXPECT_TRUE(SameDigest(a, a));
}

}  // namespace
}  // namespace varnok::test
