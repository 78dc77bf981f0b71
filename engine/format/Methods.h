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
#include <cstdint>

namespace varnok {

// How a file was scrambled. New files always get method 3; the others are only read.
enum Method : int32_t {
    kMethodEarliest = -1,  // releases up to 1.0.0.4
    kMethod0 = 0,          // release 1.0.0.5
    kMethod1 = 1,
    kMethod2 = 2,
    kMethod3 = 3,  // current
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
    const char16_t* displayName;  // appended after "변조방법 : " in the success texts

    constexpr uint64_t StrideLength() const { return blockLength * blocksPerStride; }
    // The smallest content its passes take: one block at each end of an end-block layout.
    constexpr uint64_t MinimumSize() const {
        return layout == Layout::EndBlocks ? 2 * blockLength : 0;
    }
};

inline constexpr uint64_t kTrailerBytes = 32;
inline constexpr uint64_t kStampBytes = 16;

inline constexpr std::array<MethodRow, 5> kMethods = {{
    {kMethodEarliest, Layout::Strided, 1'024, 10'000, kStampBytes, EndBlockRule::None, false, false,
     u"1.0.0.4이하)"},
    {kMethod0, Layout::Strided, 10'240, 1'000, kStampBytes, EndBlockRule::None, false, false,
     u"1.0.0.5)"},
    {kMethod1, Layout::Strided, 204'800, 50, kStampBytes, EndBlockRule::None, false, false,
     u"방법1)"},
    {kMethod2, Layout::EndBlocks, 10'240'000, 2, kStampBytes, EndBlockRule::One, false, false,
     u"방법2)"},
    {kMethod3, Layout::EndBlocks, 10'240'000, 2, kTrailerBytes, EndBlockRule::ByContentSize, true,
     true, u"방법3)"},
}};

// Whether `value` names a row.
constexpr bool IsKnownMethod(int32_t value) {
    for (const MethodRow& row : kMethods) {
        if (row.method == value) return true;
    }
    return false;
}

// The row of a method; a value that names none has no row (a compile error where constant).
constexpr const MethodRow& RowOf(int32_t method) {
    for (const MethodRow& row : kMethods) {
        if (row.method == method) return row;
    }
    throw "no such method";
}

// The one method new files are scrambled with.
constexpr Method NewFileMethod() {
    for (const MethodRow& row : kMethods) {
        if (row.writtenForNewFiles) return row.method;
    }
    throw "no method for new files";
}

inline constexpr uint64_t kMethod3BlockLength = RowOf(kMethod3).blockLength;

// The smallest file a scramble accepts: one block at each end.
inline constexpr uint64_t kMinScrambleSize = RowOf(NewFileMethod()).MinimumSize();

constexpr bool EveryBlockFitsTheBuffers() {
    for (const MethodRow& row : kMethods) {
        if (row.blockLength > kBufferSize) return false;
    }
    return true;
}
static_assert(EveryBlockFitsTheBuffers());
static_assert(kMinScrambleSize == 20'480'000);

// The display name that the success texts append after "변조방법 : "; empty for no method.
inline const char16_t* MethodDisplayName(int32_t method) {
    return IsKnownMethod(method) ? RowOf(method).displayName : u"";
}

}  // namespace varnok
