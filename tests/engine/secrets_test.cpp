// The password and the key stream do not outlive the batch that used them.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "EngineRunner.h"
#include "TestFiles.h"
#include "job/Driver.h"
#include "platform/LargeBuffer.h"
#include "platform/SecretMemory.h"

namespace varnok::test {
namespace {

// Also true for a count of 0, so a caller must pass the full size of what it wants checked.
bool AllZero(const uint8_t* bytes, size_t count) {
    return std::all_of(bytes, bytes + count, [](uint8_t b) { return b == 0; });
}

// Runs a scramble and then a check of its result through one work context, makes sure there is
// something to wipe, then wipes once and looks at the same storage again.
TEST(Secrets, ABatchEndsWithThePasswordAndTheKeyStreamWiped) {
    TempDir dir;
    WriteFile(dir / "a.bin", RandomBytes(20'480'000, 60));
    // A batch as the front ends run it: one option record and one work context for all files.
    EncDecOption option;
    // A short string lives inside the object, where data() gives the same address even after its
    // text was moved out; only heap storage lets the address check below tell.
    option.password = u"a password longer than any short-string buffer";
    option.scrambleMethod = Method::Three;
    option.overwrite = 1;
    auto work = std::make_unique<EncDecWork>();
    const std::pair<int32_t, std::string> jobs[] = {{kScramble, "a.bin"}, {kCheck, "a.bin.vnv"}};
    for (const auto& [kind, name] : jobs) {
        option.kind = kind;
        option.findPieces = kind != kScramble;
        // Cleared before the job's own fields are set, so that nothing it resets can undo them.
        work->Clear();
        work->option = &option;
        work->workPath = U16(dir / name);
        CEncDec engine(work.get(), nullptr);
        ASSERT_EQ(ProcessFile(engine, *work), 1) << U8(work->resultText);
    }
    // The check pass left its key stream and the password's copy behind.
    ASSERT_TRUE(work->keyStreamHeld.Names(option.password, Method::Three, 10'240'000));
    // Without this, the zero check after the wipe would also pass for a buffer that was never
    // filled.
    ASSERT_FALSE(AllZero(work->keyBuffer.get(), kBufferSize));

    const char16_t* storage = option.password.data();
    const size_t capacity = option.password.capacity();
    WipeBatchSecrets(option, *work);

    EXPECT_TRUE(option.password.empty());
    EXPECT_EQ(option.password.data(), storage) << "wiped where it was, not moved away";
    EXPECT_TRUE(std::all_of(storage, storage + capacity, [](char16_t c) { return c == 0; }));
    EXPECT_FALSE(work->keyStreamHeld.held);
    for (const auto* buffer : {&work->keyBuffer, &work->dataBuffer, &work->chainBuffer}) {
        EXPECT_TRUE(AllZero(buffer->get(), kBufferSize));
    }
}

TEST(Secrets, PagesNeverWrittenStayUntouched) {
    constexpr size_t kHugePage = 2 * 1024 * 1024;
    platform::LargeBuffer buffer = platform::AllocateLargeBuffer(4 * kHugePage);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // mincore needs a page-aligned address and fills one status byte per page, whose lowest bit
    // says whether the page is in memory.
    const auto resident = [&](size_t offset) {
        unsigned char state = 0;
        mincore(buffer.get() + offset, static_cast<size_t>(pageSize), &state);
        return (state & 1) != 0;
    };
    if (resident(0)) GTEST_SKIP() << "the allocator handed out memory already in use";
    // Byte 6,291,461, in the last of four 2 MiB stretches: even a huge page behind this write does
    // not reach offset 0.
    buffer[3 * kHugePage + 5] = 0x5A;
    platform::WipeWrittenPages(buffer.get(), 4 * kHugePage);
    EXPECT_EQ(buffer[3 * kHugePage + 5], 0);
    EXPECT_FALSE(resident(0)) << "a page that was never written was touched";
}

TEST(Secrets, WipingAStringClearsItsWholeStorage) {
    // Cut to three units, "short" still has its 't' at index 4, which a wipe of only size() units
    // would miss.
    for (std::u16string text : {std::u16string(u"short"), std::u16string(40, u'p')}) {
        text.resize(3);  // the rest of the storage still holds the old units
        const char16_t* storage = text.data();
        const size_t capacity = text.capacity();
        platform::WipeString(text);
        EXPECT_TRUE(text.empty());
        EXPECT_TRUE(std::all_of(storage, storage + capacity, [](char16_t c) { return c == 0; }));
    }
}

}  // namespace
}  // namespace varnok::test
