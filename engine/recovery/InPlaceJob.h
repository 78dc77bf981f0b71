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
//   2. The method rewrites the regions (a scramble also appends its trailer, at the size the
//      job began with).
//   3. Seal (scramble): the file is synced, and its lock becomes shared, so that the check
//      pass reads the file under its old name while no other process may write it.
//   4. Commit: a restore syncs, cuts off its stamp or trailer and syncs again; then the file
//      moves to its new name (held open and locked until the move is done) and the folder is
//      synced. This move, or the cut for a restore that keeps the name, is the point of no
//      return: a later recovery finishes a job whose file has its new name (or, without a
//      move, its new size) and rolls back any other. The record is then removed.
//
// Every name is one of the job's folder (work.folder), opened once. The lock keeps other Varnok
// processes out, not other programs: right before its point of no return the job makes sure
// that the name still stands for the file it worked on and that nothing else changed the file
// since its own last write (its size, its end, the time of its last change). A file replaced
// or changed meanwhile makes the job roll back; what the other program wrote stays.
//
// A failure after step 1 rolls the file back at once (Abort), by the same walk a later
// recovery makes (RecoveryWalk.h); when that fails too, the record stays for the next job.
//
// What the promise rests on (the first four are the crash model the tests rebuild states from,
// tests/support/CrashStates.h):
//   - A sync reaches the device: once fdatasync of a file returns, its data and size are
//     there; once fsync of a folder returns, its names are. A file's sync does nothing for its
//     name, nor one folder's sync for another's, so every move is followed by a sync of the
//     moved file (FAT writes its size into the new name's entry only then) and of the folder.
//   - A 512-byte unit on the file's own 512-byte boundaries is written whole: after a crash it
//     holds its bytes from before a write or after it, never a mix (UnitChecksums.h). Writes
//     after the last sync may reach the device in any order, any subset of units.
//   - One file's size changes reach the device in the order made. (Not assumed: that a cut's
//     zeroing of the rest of the new last block arrives after the new size; either is recovered.)
//   - A name change (create, move, remove) reaches the device whole, and those of one name in
//     order: a move leaves the file under one name, never both or neither. Moves never
//     replace (renameat2 RENAME_NOREPLACE, or a rename over a reservation, NameReservation.h).
//   - A file keeps its identity (inode number) when it moves; where the file system makes
//     identities up at each mount, a recovery finds the file by name, size and bytes.
//   - A later recovery is given the job's password: the record holds no key stream, and a
//     unit's state is told by comparing its recorded checksum with that of its bytes or of its
//     bytes XOR the chain (RecoveryWalk.h); 64 bits, so a wrong key stream or damage fails.
//   - The file's lock keeps other Varnok processes out where the file system can lock
//     (FileService.h); other programs are not kept out, only caught by the checks above.
//   - Rewriting bytes already in the file takes no new space, except where the file system
//     copies on write: there the job starts only with room for itself and a rollback
//     (SpaceForCopyOnWrite). The trailer's space is reserved in step 1.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "format/Sha256.h"
#include "recovery/RecoveryRecord.h"
#include "work/JobRecords.h"

namespace varnok {

class InPlaceJob {
public:
    // Before the check pass that precedes a restore in place of a method-3 file: starts the
    // record, so that the check pass, which reads every block the restore will rewrite, can
    // give it their unit checksums (AddUnits) and the restore need not read them again. Null
    // when no record can be started; the restore then reads the blocks itself.
    static InPlaceJobPtr Draft(EncDecWork& work);
    // Whether this is such a start (no file is held, nothing is written to it yet).
    bool Drafting() const { return !file_.IsOpen(); }
    // Room for the unit checksums of one block (at most 160,008 bytes, in dataBuffer behind
    // the two chunks a block's halves are read through), and their addition to the record,
    // block after block.
    uint8_t* UnitBuffer(EncDecWork& work) const;
    void AddUnits(EncDecWork& work, const uint8_t* units, uint64_t count);

    // Why Begin did not begin: another program changed the file while its blocks were read,
    // or the record could not be created (`recordError`, the system's code: a folder this user
    // may not write, say). Neither: a failure the pass's own text tells.
    struct NotBegun {
        bool changed = false;
        int recordError = 0;
    };
    // Step 1 for the writing pass the driver is about to run on the work file it has opened
    // for writing (entry 0 of inputHandles). The job takes that handle over and points
    // inputHandle and outputHandle at it. A draft in work.inPlace is taken over when the file
    // has not changed since its check pass began (identity, size, change times); otherwise
    // the blocks are read here. Returns null when the pass must not start (nothing changed,
    // the handle closed and both pointers null), and then says why in `why`.
    static InPlaceJobPtr Begin(EncDecWork& work, NotBegun& why);

    // Step 2's guard, before anything made from bytes the method has just read is written:
    // whether the `count` bytes read at file offset `offset` (whole units of one region) are
    // the bytes the job read when it began, as the unit checksums in its record hold them. So
    // every byte the job writes is computed from bytes its check verified. Bytes another
    // program wrote since are not: the job is marked changed, and from that region on a
    // roll-back leaves units that hold neither state as the other program left them. May be
    // called from the job's thread and its helper at once.
    bool AsRecorded(EncDecWork& work, uint64_t offset, const uint8_t* bytes, size_t count);

    // Whether a pass finds the file at the size the job planned for it: before the job until
    // the scramble is sealed, after it from then on. Marks the job changed when not.
    bool SizeHolds(uint64_t size);
    // Step 2's end for a scramble: appends the trailer at the size the job began with, once it
    // is sure that nothing else appended to the file. False on failure.
    bool AppendTrailer(EncDecWork& work);
    // Step 3. False when the file could not be synced, or its name no longer stands for it.
    bool Seal(EncDecWork& work);
    // Step 4; on success the record is removed and the file closed. False when the job did
    // not reach its new state (the caller then aborts).
    bool Commit(EncDecWork& work);
    // Rolls the file back to its state before the job (a draft is only removed); true when it
    // is. The file is closed.
    bool Abort(CEncDec& engine, EncDecWork& work);

    // Whether the job found its file replaced or changed by another program; StillHolds looks
    // again (the name, the size, the end bytes and, once sealed, the time of the last change).
    bool ChangedByOthers() const { return changed_; }
    bool StillHolds(EncDecWork& work) { return Unchanged(work, sealed_ ? &ownStamp_ : nullptr); }
    const RecoveryRecord& record() const { return record_; }
    // A scramble's checksum of the blocks as they were: the one its trailer carries.
    uint32_t PlainChecksum() const { return plainChecksum_; }
    // Where the file is once the job is done.
    std::u16string PathAfter() const { return folderPath_ + record_.nameAfter; }

private:
    InPlaceJob() = default;
    // The record under its temporary name, for the plan in record_: under the usual names
    // where nothing this user may not trust stands, else under names of its own.
    bool OpenRecord(EncDecWork& work, const std::u16string& plainName, uint32_t fileOwner);
    bool OpenOwnRecord(EncDecWork& work, const std::u16string& plainName);
    // Reads every region and adds its units; a restore's end is checked against them.
    bool SurveyRegions(EncDecWork& work);
    // The end bytes and the header; then the record is synced and moved to its name.
    bool FinishRecord(EncDecWork& work);
    // Removes the record under its temporary name, if it is still this job's.
    void DiscardTemp(EncDecWork& work);
    bool TakeDraft(EncDecWork& work, InPlaceJob& draft, const platform::FileStamp& now);
    // Whether the name still stands for the job's file, the file has the size the job left
    // and its end bytes where the job left them, and (with `stamp`, the file after the job's own
    // last change) nothing else changed it; marks the job changed when not.
    bool Unchanged(EncDecWork& work, const platform::FileStamp* stamp);
    // The record, open for reading from its name once it is in place, and where each region's
    // unit checksums begin in it (in units); for AsRecorded.
    bool OpenRecordForReading(EncDecWork& work, uint64_t writtenId);

    RecoveryRecord record_;
    FileHandle file_;  // the work file, open for writing and locked until the job ends
    std::u16string folderPath_;
    std::u16string plainName_;
    std::u16string recordName_;
    std::u16string tempName_;
    FileHandle recordOut_;  // the record while it is being written
    uint64_t headerLength_ = 0;
    Sha256 unitsHash_;  // of the unit checksums added, for the record's tag (RecoveryRecord.h)
    uint64_t unitsAdded_ = 0;
    uint64_t regionsAdded_ = 0;
    bool addFailed_ = false;
    bool sealed_ = false;
    bool changed_ = false;
    uint32_t plainChecksum_ = 0;
    platform::FileStamp draftStamp_;    // the file when the check pass began (drafts)
    platform::FileStamp ownStamp_;      // the file after the job's own last change
    FileHandle recordIn_;               // the record in place, for AsRecorded
    std::vector<uint64_t> unitBase_;    // the first unit of each region
    std::mutex guardMutex_;             // changed_ and othersFrom_ while AsRecorded runs
    uint64_t othersFrom_ = UINT64_MAX;  // the first region AsRecorded found changed
};

}  // namespace varnok
