#include "InPlaceJob.h"

#include <vector>

#include "BlockChunks.h"
#include "BlockTransforms.h"
#include "Crc32Algebra.h"
#include "KeyStream.h"
#include "RecoveryWalk.h"
#include "SideFiles.h"
#include "TailStamp.h"
#include "Trailer.h"
#include "UnitChecksums.h"

namespace varnok {

using namespace platform;

namespace {

// The regions, sizes and names of the writing pass about to run on a file of `size` bytes, and
// the plain (unscrambled) path the record is named after. False for a file whose regions would
// overlap or lie outside it: such a file is never worked on in place.
bool Plan(EncDecWork& work, uint64_t size, RecoveryRecord& record, std::u16string& plainPath) {
    const uint64_t L = work.blockLength;
    const bool scramble = work.kind == kScramble;
    record.kind = scramble ? kScramble : kRestore;
    record.method = work.method;
    record.blockLength = L;
    record.sizeBefore = size;
    record.nameBefore = FileNameOf(work.workPath);
    record.nameAfter = record.nameBefore;
    plainPath = work.workPath;

    uint64_t content = size;
    uint64_t end = kTrailerSize;
    if (scramble) {
        record.sizeAfter = size + kTrailerSize;
        record.nameAfter = FileNameOf(work.outputPath);
    } else {
        end = work.method == kMethod3 ? kTrailerSize : kTailStampSize;
        if (work.method == kMethod3 && ProbeTrailer(work) != kTrailerSize) return false;
        if (size < end) return false;
        content = size - end;
        record.sizeAfter = content;
        if (work.method == kMethod3) {
            plainPath = RestoredName(work.workPath);
            record.nameAfter = FileNameOf(plainPath);
        }
    }
    record.endBytes.assign(end, 0);

    if (work.method == kMethod3) {
        const uint64_t N = static_cast<uint64_t>(EndBlocksFor(content));
        if (2 * N * L > content) return false;
        record.runs = {{0, L, N}, {content - N * L, L, N}};
    } else if (work.method == kMethod2) {
        if (content < 2 * L) return false;
        record.runs = {{0, L, 1}, {content - L, L, 1}};
    } else {
        // The whole blocks that begin at a stride boundary; a shorter last one stays as it is.
        const uint64_t count = content >= L ? (content - L) / work.strideLength + 1 : 0;
        record.runs = {{0, work.strideLength, count}};
    }
    return CountUnits(record, record.unitCount);
}

// Whether the checksum a restore will give matches the stamp or trailer it cuts off.
bool EndMatches(const RecoveryRecord& record, uint32_t crcValue) {
    const uint8_t* end = record.endBytes.data();
    switch (record.method) {
        case kMethod3:
            return VerifyTrailerBytes(end, crcValue, EndBlocksFor(record.sizeAfter), kMethod3) > 0;
        case kMethodEarliest: return EarliestStampMatches(end, crcValue);
        default: return TailStampMatches(end, crcValue, record.method);
    }
}

}  // namespace

std::unique_ptr<InPlaceJob> InPlaceJob::Draft(EncDecWork& work) {
    std::unique_ptr<InPlaceJob> job(new InPlaceJob());
    std::u16string plainPath;
    job->folder_ = FolderOf(work.workPath);
    if (!work.inputHandle || !GetStamp(*work.inputHandle, job->draftStamp_) ||
        !Plan(work, job->draftStamp_.size, job->record_, plainPath) ||
        !job->OpenRecord(work, plainPath)) {
        return nullptr;
    }
    job->record_.fileId = job->draftStamp_.id;
    return job;
}

uint8_t* InPlaceJob::UnitBuffer(EncDecWork& work) const {
    return work.dataBuffer.get() + 2 * kChunkBytes;
}

void InPlaceJob::AddUnits(EncDecWork& work, const uint8_t* units, uint64_t count) {
    const size_t bytes = static_cast<size_t>(8 * count);
    if (addFailed_ ||
        work.files->WriteAt(recordOut_, units, bytes, headerLength_ + 8 * unitsAdded_) != bytes) {
        addFailed_ = true;
        return;
    }
    record_.unitsChecksum = ContinueUnitChecksum(record_.unitsChecksum, units, bytes);
    unitsAdded_ += count;
    ++regionsAdded_;
}

std::unique_ptr<InPlaceJob> InPlaceJob::Begin(EncDecWork& work) {
    std::unique_ptr<InPlaceJob> draft = std::move(work.inPlace);
    std::unique_ptr<InPlaceJob> job(new InPlaceJob());
    job->file_ = std::move(work.inputHandles[0]);
    work.inputHandle = work.outputHandle = &job->file_;
    job->folder_ = FolderOf(work.workPath);

    FileStamp now;
    std::u16string plainPath;
    bool ready = GetStamp(job->file_, now) && Plan(work, now.size, job->record_, plainPath);
    job->record_.fileId = now.id;
    if (ready && draft && job->TakeDraft(*draft, now)) {
        ready = job->FinishRecord(work);
    } else {
        if (draft) draft->DiscardTemp(work);
        ready = ready && job->OpenRecord(work, plainPath) && job->SurveyRegions(work) &&
                job->FinishRecord(work);
    }
    // The trailer's space, so that appending it cannot fail for want of space once the blocks
    // are scrambled. A file system that cannot reserve is used as it is: should the append
    // fail there, the job rolls back.
    if (ready && job->record_.kind == kScramble &&
        !work.files->Reserve(job->file_, now.size, kTrailerSize) && LastError() != EOPNOTSUPP) {
        work.files->Remove(job->recordPath_);
        ready = false;
    }
    if (!ready) {
        job->DiscardTemp(work);
        work.inputHandle = work.outputHandle = nullptr;
        return nullptr;
    }
    return job;
}

bool InPlaceJob::TakeDraft(InPlaceJob& draft, const FileStamp& now) {
    // The check pass read what the restore rewrites only if nothing changed the file since it
    // began, and only if it read all of it into a record that is still the one it wrote.
    uint64_t tempId = 0, draftId = 0;
    const RecoveryRecord& planned = draft.record_;
    if (draft.addFailed_ || !(draft.draftStamp_ == now) ||
        draft.regionsAdded_ != record_.RegionCount() || draft.unitsAdded_ != record_.unitCount ||
        planned.RegionCount() != record_.RegionCount() ||
        planned.sizeAfter != record_.sizeAfter ||
        draft.headerLength_ != EncodeRecordHeader(record_).size() ||
        !FindFileId(draft.tempPath_, tempId) ||
        !GetFileId(draft.recordOut_, draftId) || tempId != draftId) {
        return false;
    }
    record_.unitsChecksum = planned.unitsChecksum;
    recordPath_ = std::move(draft.recordPath_);
    tempPath_ = std::move(draft.tempPath_);
    recordOut_ = std::move(draft.recordOut_);
    headerLength_ = draft.headerLength_;
    return true;
}

bool InPlaceJob::OpenRecord(EncDecWork& work, const std::u16string& plainPath) {
    FileSystem& files = *work.files;
    recordPath_ = RecordPath(plainPath);
    tempPath_ = RecordTempPath(plainPath);
    // A record left half written by a job that was cut off: whoever writes one holds a lock
    // on the file that keeps every other writer out.
    if (NameExists(tempPath_)) files.Remove(tempPath_);
    recordOut_ = files.CreateNew(tempPath_);
    headerLength_ = EncodeRecordHeader(record_).size();
    record_.unitsChecksum = 0;
    return recordOut_.IsOpen();
}

void InPlaceJob::DiscardTemp(EncDecWork& work) {
    uint64_t tempId = 0, ownId = 0;
    if (recordOut_.IsOpen() && GetFileId(recordOut_, ownId) && FindFileId(tempPath_, tempId) &&
        tempId == ownId) {
        work.files->Remove(tempPath_);
    }
    recordOut_.Close();
}

bool InPlaceJob::SurveyRegions(EncDecWork& work) {
    const RecoveryRecord& record = record_;
    const uint64_t L = record.blockLength;
    const bool scramble = record.kind == kScramble;
    // The checksum the finished job stands for: of the blocks before a scramble, of the blocks
    // a restore gives (Crc32Algebra.h: Raw(P) = Raw(C) ^ Raw(previous C), the key first).
    uint32_t crcValue = 0xFFFFFFFFu;
    uint32_t previousRaw = scramble ? 0 : KeyStreamRaw(work);
    uint8_t* units = UnitBuffer(work);
    for (uint64_t i = 0; i < record.RegionCount(); ++i) {
        const uint64_t start = record.RegionStart(i);
        uint32_t raw = 0;
        if (!SurveyBlock(work, file_, start, units, raw)) return false;
        AddUnits(work, units, UnitCount(start, L));
        if (addFailed_) return false;
        crcValue = UpdateFromRaw(crcValue, scramble ? raw : raw ^ previousRaw, L);
        previousRaw = raw;
    }
    plainChecksum_ = crcValue;
    if (scramble) {
        BuildTrailer(crcValue, EndBlocksFor(record.sizeBefore), record_.endBytes.data());
        return true;
    }
    // The file may have changed since its check pass: a restore that would not give the
    // checked content does not begin.
    const size_t count = record.endBytes.size();
    return work.files->ReadAt(file_, record_.endBytes.data(), count, record.sizeAfter) == count &&
           EndMatches(record_, crcValue);
}

bool InPlaceJob::FinishRecord(EncDecWork& work) {
    FileSystem& files = *work.files;
    const size_t count = record_.endBytes.size();
    if (record_.kind == kRestore &&
        files.ReadAt(file_, record_.endBytes.data(), count, record_.sizeAfter) != count) {
        DiscardTemp(work);
        return false;
    }
    const std::vector<uint8_t> header = EncodeRecordHeader(record_);
    if (files.WriteAt(recordOut_, header.data(), header.size(), 0) != header.size() ||
        !files.Sync(recordOut_)) {
        DiscardTemp(work);
        return false;
    }
    recordOut_.Close();
    if (!files.MoveNoReplace(tempPath_, recordPath_)) {
        files.Remove(tempPath_);
        return false;
    }
    if (!files.SyncFolder(folder_)) {
        files.Remove(recordPath_);
        return false;
    }
    return true;
}

bool InPlaceJob::Seal(EncDecWork& work) {
    return work.files->Sync(file_) && ChangeLock(file_, false);
}

bool InPlaceJob::Commit(EncDecWork& work) {
    FileSystem& files = *work.files;
    if (record_.kind == kRestore &&
        (!files.Sync(file_) || !files.Truncate(file_, record_.sizeAfter) || !files.Sync(file_))) {
        return false;
    }
    if (record_.Moves()) {
        const std::u16string before = folder_ + record_.nameBefore;
        const std::u16string after = PathAfter();
        if (!files.MoveNoReplace(before, after)) return false;
        // A move that is not durable is taken back, and the job rolls back; a file that cannot
        // move back stays finished under its new name.
        if (!files.SyncFolder(folder_) && files.MoveNoReplace(after, before)) return false;
    }
    // A record that cannot be removed is found by the next job, which finds nothing to do.
    files.Remove(recordPath_);
    file_.Close();
    return true;
}

bool InPlaceJob::Abort(CEncDec& engine, EncDecWork& work) {
    if (Drafting()) {
        DiscardTemp(work);
        return true;
    }
    const WalkResult result = RecoverWithRecord(engine, work, record_, file_, recordPath_,
                                                headerLength_, folder_, record_.nameBefore, false);
    file_.Close();
    return result == WalkResult::Done;
}

}  // namespace varnok
