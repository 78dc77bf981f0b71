// The recovery record of an in-place job: what the next job needs to bring a file whose job was
// interrupted back to exactly its state before the job or after it. It lives beside the file
// (SideFiles.h) from before the job's first write until the job is done. It holds no password
// and no key stream: only where the job writes, checksums of what was there before, the sizes
// and names before and after, and the few bytes the job appends or cuts off.
//
// Layout, little-endian:
//
//   offset  size
//   0       8     "VARNOKRR"
//   8       4     format version, 2 (1: an earlier release's, below)
//   12      4     header length H (everything up to the unit checksums)
//   16      4     job kind: 0 scramble, 1 restore
//   20      4     method (-1 to 3)
//   24      8     block length L: every region the job rewrites is L bytes long
//   32      8     file size before the job
//   40      8     file size after the job
//   48      8     the file's identity (inode number)
//   56      8     number of units (UnitChecksums.h) over all regions
//   64      8     CRC-64/XZ of the unit checksums as stored
//   72      4     number of region runs R (1 to 4)
//   76      2     length of the name before the job, in UTF-8 bytes (a)
//   78      2     length of the name after the job (b)
//   80      2     length of the end bytes (t, at most 32)
//   82      6     zero
//   88      32    SHA-256 of the unit checksums as stored (the 8*U bytes from H)
//   120     32    tag: HMAC-SHA-256 under the job's record key (RecordKey.h) of bytes 0 to
//                 H - 8, these 32 bytes taken as zeros. It covers every field, the end bytes
//                 and, through the SHA-256 above, the unit checksums: only someone who holds
//                 the job's password can make a record that a job with that password acts on.
//   152     24*R  runs: first region's offset, step between regions, number of regions
//   ...     a     name before (the file name only; the folder is the record's)
//   ...     b     name after (equal to the name before when the job does not move the file)
//   ...     t     end bytes: a scramble's trailer, appended at the size before; or the bytes a
//                 restore cuts off, which lie from the size after to the size before
//   H - 8   8     CRC-64/XZ of bytes 0 to H - 8
//   H       8*U   the CRC-64/XZ of each unit before the job, regions in processing order
//
// The regions are taken in the order the job rewrites them, which is also the order of the
// chain: the first is combined with the key stream, each later one with the one before.
//
// Version 1, which earlier releases wrote, has neither the SHA-256 nor the tag: its runs start
// at offset 88, and the rest follows as above. A job writes only version 2; a version-1 record
// of an interrupted job is still read and finished, so that no half-done file is left behind by
// an upgrade, and nothing but the rule of who owns it (RecordTrust.h) vouches for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/Methods.h"
#include "format/Sha256.h"

namespace varnok {

class RecordKey;

struct RegionRun {
    uint64_t first = 0;  // file offset of the first region
    uint64_t step = 0;   // from one region's start to the next
    uint64_t count = 0;  // regions in the run
};

inline constexpr uint32_t kRecordVersion = 2;
inline constexpr uint32_t kRecordEarlierVersion = 1;

struct RecoveryRecord {
    uint32_t version = kRecordVersion;  // as read; a job writes only kRecordVersion
    int32_t kind = 0;                   // kScramble or kRestore
    Method method = Method::Zero;
    uint64_t blockLength = 0;
    uint64_t sizeBefore = 0;
    uint64_t sizeAfter = 0;
    uint64_t fileId = 0;
    uint64_t unitCount = 0;
    uint64_t unitsChecksum = 0;
    std::vector<RegionRun> runs;
    std::u16string nameBefore;
    std::u16string nameAfter;
    std::vector<uint8_t> endBytes;
    Sha256Digest unitsDigest{};  // version 2; see the layout
    Sha256Digest tag{};          // version 2, as read

    // Whether the job moves the file to another name; its end then shows by the name.
    bool Moves() const { return nameBefore != nameAfter; }
    uint64_t RegionCount() const;
    // The file offset of region i (0-based, processing order).
    uint64_t RegionStart(uint64_t i) const;
    // The region (0-based, processing order) that holds file offset `offset`; false for an
    // offset in none.
    bool RegionAt(uint64_t offset, uint64_t& index) const;
};

inline constexpr size_t kRecordEarlierFixedHeader = 88;  // version 1
inline constexpr size_t kRecordFixedHeader = 152;
inline constexpr size_t kRecordRunBytes = 24;
inline constexpr size_t kRecordMaxRuns = 4;
inline constexpr size_t kRecordMaxNameBytes = 255;
inline constexpr size_t kRecordMaxEndBytes = 32;
// The longest header H: the fixed part, every run, two names of the longest, the most end
// bytes, and the header's own checksum.
inline constexpr size_t kRecordLongestHeader = kRecordFixedHeader +
                                               kRecordRunBytes * kRecordMaxRuns +
                                               2 * kRecordMaxNameBytes + kRecordMaxEndBytes + 8;

// The total unit count of the record's regions, or false when the runs do not describe regions
// of the job (overlapping, past the content, too many).
bool CountUnits(const RecoveryRecord& record, uint64_t& units);

// The length H of the header a job writes for the record.
size_t RecordHeaderLength(const RecoveryRecord& record);

// The header bytes a job writes for a record, in the current version (unitCount,
// unitsChecksum and unitsDigest as they stand), with its tag under `key`.
std::vector<uint8_t> EncodeRecordHeader(const RecoveryRecord& record, const RecordKey& key);

// Reads a header of either version from untrusted bytes (at least the first `size` bytes of a
// record file): the magic, version, lengths, fields, their consistency and the header checksum.
// Returns false for anything else; `headerLength` is H on success. The tag is read, not checked.
bool DecodeRecordHeader(const uint8_t* bytes, size_t size, RecoveryRecord& record,
                        size_t& headerLength);

// Whether a decoded version-2 header (its first `headerLength` bytes) carries the tag `key`
// makes. The unit checksums are checked against its SHA-256 apart (RecordTrust.h).
bool RecordTagHolds(const uint8_t* header, size_t headerLength, const RecordKey& key);

}  // namespace varnok
