// The ways a file has been scrambled, one row each. Every fact a pass, a recovery record or a
// name needs about a method is read from its row; a new method is a new row (and the passes
// that run it, in job/).
//
//   End blocks  the first and last N blocks of the content are scrambled, and the file ends in
//               a record that says how (methods 2 and 3).
//   Strided     the first block of every stride of blocksPerStride blocks is scrambled, and
//               the file ends in a 16-byte stamp (the older layouts).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace varnok {

// How a file was scrambled, by the digit its stamp carries. New files always get method 3;
// the others are only read.
enum class Method : int32_t {
    Earliest = -1,  // releases up to 1.0.0.4 (its stamp carries no digit)
    Zero = 0,       // release 1.0.0.5
    One = 1,
    Two = 2,
    Three = 3,  // current
};

// The size of each of the three work buffers, and so the longest block any method uses.
inline constexpr uint64_t kBufferSize = 10'240'000;

enum class Layout { EndBlocks, Strided };

// How many blocks an end-block layout scrambles at each end.
enum class EndBlockRule {
    None,           // strided: no end blocks
    One,            // one block at each end
    ByContentSize,  // one hundredth of the content in whole blocks, 1 to 255 (EndBlocksFor)
};

struct MethodRow {
    Method method;
    Layout layout;
    uint64_t blockLength;
    uint64_t blocksPerStride;  // strided layouts; end-block layouts read two blocks a stride
    uint64_t endByteLength;    // the bytes behind the content: the trailer or the stamp
    EndBlockRule endBlocks;
    bool restoreRenames;          // a restore takes the scrambled extension off the name
    bool writtenForNewFiles;      // what a scramble writes
    bool keyAddsPosition;         // the key stream adds each byte's position modulo 256
    const char16_t* displayName;  // appended after "변조방법 : " in the success texts

    constexpr uint64_t StrideLength() const { return blockLength * blocksPerStride; }
    // The smallest content its passes take: one block at each end of an end-block layout.
    constexpr uint64_t MinimumSize() const {
        return layout == Layout::EndBlocks ? 2 * blockLength : 0;
    }
};

// The bytes behind the content: method 3's trailer (Trailer.h) and the older layouts' stamp
// (TailStamp.h), which is also the trailer's last 16 bytes.
inline constexpr int kTrailerSize = 32;
inline constexpr uint64_t kTailStampSize = 16;

// clang-format off
inline constexpr std::array<MethodRow, 5> kMethods = {{
    // method          layout             block       per stride  end bytes      end blocks
    //                 renames writes key+position display name
    {Method::Earliest, Layout::Strided,   1'024,      10'000,     kTailStampSize, EndBlockRule::None,
                       false,  false, false,       u"1.0.0.4이하)"},
    {Method::Zero,     Layout::Strided,   10'240,     1'000,      kTailStampSize, EndBlockRule::None,
                       false,  false, true,        u"1.0.0.5)"},
    {Method::One,      Layout::Strided,   204'800,    50,         kTailStampSize, EndBlockRule::None,
                       false,  false, true,        u"방법1)"},
    {Method::Two,      Layout::EndBlocks, 10'240'000, 2,          kTailStampSize, EndBlockRule::One,
                       false,  false, true,        u"방법2)"},
    {Method::Three,    Layout::EndBlocks, 10'240'000, 2,          kTrailerSize,  EndBlockRule::ByContentSize,
                       true,   true,  true,        u"방법3)"},
}};
// clang-format on

// Whether a number read from a file or a stamp names a row.
constexpr bool IsKnownMethod(int32_t value) {
    for (const MethodRow& row : kMethods) {
        if (static_cast<int32_t>(row.method) == value) return true;
    }
    return false;
}

// The row of a method. Every Method has one (checked below), so the search ends in it.
constexpr const MethodRow& RowOf(Method method) {
    size_t at = 0;
    while (at + 1 < kMethods.size() && kMethods[at].method != method) ++at;
    return kMethods[at];
}

// The one method new files are scrambled with (checked below: exactly one row).
constexpr Method NewFileMethod() {
    size_t at = 0;
    while (at + 1 < kMethods.size() && !kMethods[at].writtenForNewFiles) ++at;
    return kMethods[at].method;
}

// The digit a stamp carries for a method.
constexpr char StampDigit(Method method) {
    return static_cast<char>('0' + static_cast<int32_t>(method));
}

// Each of the enumerators' values (-1 to 3) has its row, and exactly one row writes new files.
constexpr bool EveryMethodHasItsRow() {
    int writers = 0;
    for (const MethodRow& row : kMethods) writers += row.writtenForNewFiles ? 1 : 0;
    if (writers != 1) return false;
    for (int32_t value = -1; value <= 3; ++value) {
        if (static_cast<int32_t>(RowOf(static_cast<Method>(value)).method) != value) return false;
    }
    return true;
}

constexpr bool EveryBlockFitsTheBuffers() {
    for (const MethodRow& row : kMethods) {
        if (row.blockLength > kBufferSize) return false;
    }
    return true;
}

static_assert(EveryMethodHasItsRow());
static_assert(EveryBlockFitsTheBuffers());

inline constexpr uint64_t kMethod3BlockLength = RowOf(Method::Three).blockLength;

// The smallest file a scramble accepts: one block at each end.
inline constexpr uint64_t kMinScrambleSize = RowOf(NewFileMethod()).MinimumSize();

// The display name that the success texts append after "변조방법 : ".
constexpr const char16_t* MethodDisplayName(Method method) { return RowOf(method).displayName; }

}  // namespace varnok
