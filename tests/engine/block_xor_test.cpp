// Every build of the vector loops this processor runs, held to the byte-by-byte rule at lengths
// and alignments that pass through both the wide loop and its tail. The builds are called
// directly, so each is checked whichever one the program would pick, at every optimisation
// level the tests are compiled with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "format/BlockXor.h"
#include "format/DefaultKey.h"

namespace varnok {
namespace {

// The targets the processor runs, or a note on standard output for those it cannot.
template <typename Build>
std::vector<Build> Runnable(std::span<const Build> builds) {
    std::vector<Build> runnable;
    for (const Build& build : builds) {
        if (ProcessorRuns(build.target)) {
            runnable.push_back(build);
        } else {
            std::printf("note: this processor cannot run the %s build; not tested here\n",
                        VectorTargetName(build.target));
        }
    }
    return runnable;
}

TEST(BlockXor, EveryBuildMatchesTheByteRule) {
    const test::Bytes a = test::RandomBytes(4200, 41);
    const test::Bytes b = test::RandomBytes(4200, 42);
    const auto builds = Runnable(AllBlockXorLoops());
    ASSERT_FALSE(builds.empty());
    for (const BlockXorLoops& loops : builds) {
        for (size_t offset : {0, 1, 63}) {
            for (size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 1000, 4096}) {
                SCOPED_TRACE(std::string(VectorTargetName(loops.target)) + ", offset " +
                             std::to_string(offset) + ", length " + std::to_string(length));
                test::Bytes expectedXor = a, expectedBlock = a, expectedChain = b;
                for (size_t i = offset; i < offset + length; ++i) {
                    expectedXor[i] ^= b[i];
                    expectedBlock[i] = a[i] ^ b[i];
                    expectedChain[i] = a[i];
                }

                test::Bytes target = a;
                loops.xorInto(target.data() + offset, b.data() + offset, length);
                EXPECT_EQ(target, expectedXor);

                test::Bytes block = a, keep(a.size(), 0), chain = b;
                loops.keepAndXor(block.data() + offset, keep.data() + offset, chain.data() + offset,
                                 length);
                EXPECT_EQ(block, expectedBlock);
                EXPECT_TRUE(std::equal(keep.begin() + offset, keep.begin() + offset + length,
                                       a.begin() + offset));

                block = a;
                chain = b;
                loops.unchainInPlace(block.data() + offset, chain.data() + offset, length);
                EXPECT_EQ(block, expectedBlock);
                EXPECT_EQ(chain, expectedChain);
            }
        }
    }
}

TEST(BlockXor, TheProgramUsesTheWidestBuildTheProcessorRuns) {
    const BlockXorLoops* widest = nullptr;
    for (const BlockXorLoops& loops : AllBlockXorLoops()) {
        if (ProcessorRuns(loops.target)) {
            widest = &loops;
            break;
        }
    }
    ASSERT_NE(widest, nullptr);
    EXPECT_EQ(ChosenBlockXorLoops().target, widest->target);
}

TEST(DefaultKey, EveryBuildMatchesThePositionRule) {
    const auto builds = Runnable(AllDefaultKeyFills());
    ASSERT_FALSE(builds.empty());
    for (const DefaultKeyFill& fill : builds) {
        for (uint32_t length : {0u, 1u, 7u, 64u, 1000u, 4099u}) {
            SCOPED_TRACE(std::string(VectorTargetName(fill.target)) + ", length " +
                         std::to_string(length));
            std::vector<uint8_t> key(length + 1, 0xA5);
            fill.fill(key.data(), length);
            for (uint32_t j = 0; j < length; ++j) ASSERT_EQ(key[j], DefaultKeyByte(j)) << j;
            EXPECT_EQ(key[length], 0xA5) << "written past the end";
        }
    }
}

}  // namespace
}  // namespace varnok
