// The vectorised XOR loops against the byte-by-byte rule, at lengths and alignments that pass
// through both the wide loop and its tail.
#include <gtest/gtest.h>

#include "BlockXor.h"
#include "TestFiles.h"

namespace varnok {
namespace {

TEST(BlockXor, EveryLoopMatchesTheByteRule) {
    const test::Bytes a = test::RandomBytes(4200, 41);
    const test::Bytes b = test::RandomBytes(4200, 42);
    for (size_t offset : {0, 1, 63}) {
        for (size_t length : {0, 1, 63, 64, 65, 127, 128, 1000, 4096}) {
            SCOPED_TRACE("offset " + std::to_string(offset) + ", length " + std::to_string(length));
            test::Bytes expectedXor = a, expectedBlock = a, expectedChain = b;
            for (size_t i = offset; i < offset + length; ++i) {
                expectedXor[i] ^= b[i];
                expectedBlock[i] = a[i] ^ b[i];
                expectedChain[i] = a[i];
            }

            test::Bytes target = a;
            XorInto(target.data() + offset, b.data() + offset, length);
            EXPECT_EQ(target, expectedXor);

            test::Bytes block = a, keep(a.size(), 0), chain = b;
            KeepAndXor(block.data() + offset, keep.data() + offset, chain.data() + offset, length);
            EXPECT_EQ(block, expectedBlock);
            EXPECT_TRUE(std::equal(keep.begin() + offset, keep.begin() + offset + length,
                                   a.begin() + offset));

            block = a;
            chain = b;
            UnchainInPlace(block.data() + offset, chain.data() + offset, length);
            EXPECT_EQ(block, expectedBlock);
            EXPECT_EQ(chain, expectedChain);
        }
    }
}

}  // namespace
}  // namespace varnok
