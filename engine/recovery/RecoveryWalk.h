// Bringing the file of an interrupted in-place job to its state before or after the job, from
// its recovery record (RecoveryRecord.h) and the key stream of the password the job had.
//
// Every region of the job is L bytes; a region's bytes after the job are its bytes before XOR
// the chain value: the key stream for the first region, then, region by region, the previous
// region as it is after a scramble (the scrambled block) or before a restore (also the
// scrambled block). Each unit of a region holds one of the two states (UnitChecksums.h), so:
//
//   - the unit holds its bytes from before when their checksum is the recorded one;
//   - it holds its bytes from after when the checksum of (bytes XOR chain) is the recorded one;
//   - one or the other gives both states of the unit, and so the chain for the next region.
//
// A unit that matches neither (a wrong password, damage) makes the walk stop before anything
// is written: the file is first walked without writing, and rewritten only when every unit is
// known. A crash while rewriting leaves each unit in one
// of its two states again, so the walk can simply be made once more.
#pragma once

#include <cstdint>

#include "platform/FileSystem.h"
#include "recovery/RecoveryRecord.h"
#include "work/JobRecords.h"

namespace varnok {

// No region of the walk may hold another program's bytes.
inline constexpr uint64_t kNoOthers = UINT64_MAX;

enum class WalkResult {
    Done,          // every region is in the state asked for
    Unverifiable,  // a unit is in neither state (or the record's checksums are damaged)
    NotAJob,       // every unit is in one state or the other, but the record's end bytes do
                   // not carry the checksum of the content it stands for: no job of this
                   // program wrote that record
    Failed,        // a read or write failed; the code is in the file system's LastFailure
};

// Walks the regions of `file` with the record's unit checksums read from `recordFile` (the
// record, whose unit checksums start at `headerLength`). Without `apply` nothing is written,
// `rewrites` (when given) tells whether any unit is not in the state asked for, and
// `plainChecksum` (when given) takes the checksum of the regions as the content the job stands
// for (before a scramble, after a restore), folded as the job folds it; with `apply` every unit
// not in the state asked for is rewritten. Uses the work context's key and data buffers and
// fills the key stream from the option's password; reports progress from `fromPercent` to
// `toPercent`. From region `othersFrom` on (0-based), a unit in neither state is what another
// program wrote since the job read it, and is left as it is instead of stopping the walk.
WalkResult WalkRegions(CEncDec& engine, EncDecWork& work, const RecoveryRecord& record,
                       const FileHandle& file, const FileHandle& recordFile, uint64_t headerLength,
                       bool toAfter, bool apply, unsigned fromPercent, unsigned toPercent,
                       bool* rewrites, uint32_t* plainChecksum = nullptr,
                       uint64_t othersFrom = kNoOthers);

// How far the interrupted job of a record had got, as its file shows it: its name, its size and
// the end bytes the job appends or cuts off. A job's move (or, for a restore that keeps its
// name, its cut) is its point of no return, and the job syncs the file before it. Bytes another
// program appended after the job's own end are the other program's and are kept. Unknown: the
// file is in no state the job leaves (cut short, or its end rewritten by another program).
enum class JobStage { Before, After, Unknown };
JobStage StageOf(platform::FileSystem& files, const RecoveryRecord& record, const FileHandle& file,
                 const std::u16string& nameNow);

// The whole recovery of a file whose record has been read and whose lock is held: the walk
// without writing (which also checks that the record's end bytes carry the checksum of the
// content), the walk that writes, the end bytes and size, a sync, and the removal of the record
// `recordName`. The file keeps its name: a job's move is its point of no return (StageOf), so a
// file under its name before the job goes back to its state before, and one under its name
// after goes on to its state after. `othersFrom` as for WalkRegions: only the job that wrote
// the record, rolling back at once after it found another program's bytes, passes one (the
// record's end bytes are then not compared: the content the walk leaves is not the job's).
WalkResult RecoverWithRecord(CEncDec& engine, EncDecWork& work, const RecoveryRecord& record,
                             const FileHandle& file, const FileHandle& recordFile,
                             uint64_t headerLength, const std::u16string& recordName, bool toAfter,
                             uint64_t othersFrom = kNoOthers);

}  // namespace varnok
