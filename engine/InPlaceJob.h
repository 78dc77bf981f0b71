// An in-place job that keeps its promise: whatever interrupts it (a kill, a power loss after any
// write, a full disk, a failed read, write, sync, move or size change), the file ends either
// exactly as it was before the job or exactly as the finished job leaves it, under the matching
// name. The driver runs it in this order; each step is complete before the next begins:
//
//   1. Begin, before the pass's method writes anything: every region the job will rewrite is
//      read without writing, and the checksum of each of its 512-byte units goes into the
//      recovery record (RecoveryRecord.h), which is written under a temporary name, synced,
//      moved to its name (SideFiles.h) and made durable by a sync of the folder. A restore
//      checks the blocks once more against the stamp or trailer here, as the file was closed
//      since its check pass. A scramble then reserves the space of its trailer. A failure so
//      far leaves the file untouched and no record behind.
//   2. The method rewrites the regions (a scramble also appends its trailer).
//   3. Seal (scramble): the file is synced, and its lock becomes shared, so that the check
//      pass reads the file under its old name while no other process may write it.
//   4. Commit: a restore syncs, cuts off its stamp or trailer and syncs again; then the file
//      moves to its new name (held open and locked until the move is done) and the folder is
//      synced. This move, or the cut for a restore that keeps the name, is the point of no
//      return: a later recovery finishes a job whose file has its new name (or, without a
//      move, its new size) and rolls back any other. The record is then removed.
//
// A failure after step 1 rolls the file back at once (Abort), by the same walk a later
// recovery makes (RecoveryWalk.h); when that fails too, the record stays for the next job.
#pragma once

#include <memory>
#include <string>

#include "JobRecords.h"
#include "RecoveryRecord.h"

namespace varnok {

class InPlaceJob {
public:
    // Step 1 for the writing pass the driver is about to run on the work file it has opened
    // for writing (entry 0 of inputHandles). The job takes that handle over and points
    // inputHandle and outputHandle at it. Returns null when the pass must not start (nothing
    // changed, the handle closed and both pointers null).
    static std::unique_ptr<InPlaceJob> Begin(EncDecWork& work);

    // Step 3. False when the file could not be synced.
    bool Seal(EncDecWork& work);
    // Step 4; on success the record is removed and the file closed. False when the job did
    // not reach its new state (the caller then aborts).
    bool Commit(EncDecWork& work);
    // Rolls the file back to its state before the job; true when it is. The file is closed.
    bool Abort(CEncDec& engine, EncDecWork& work);

    const RecoveryRecord& record() const { return record_; }
    // Where the file is once the job is done.
    std::u16string PathAfter() const { return folder_ + record_.nameAfter; }

private:
    InPlaceJob() = default;
    bool WriteRecord(EncDecWork& work, const std::u16string& plainPath);

    RecoveryRecord record_;
    FileHandle file_;  // the work file, open for writing and locked until the job ends
    std::u16string folder_;
    std::u16string recordPath_;
    uint64_t headerLength_ = 0;
};

}  // namespace varnok
