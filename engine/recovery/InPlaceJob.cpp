#include "recovery/InPlaceJob.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "format/BlockChunks.h"
#include "format/Crc32Algebra.h"
#include "format/FileNames.h"
#include "format/LittleEndian.h"
#include "format/TailStamp.h"
#include "format/Trailer.h"
#include "format/UnitChecksums.h"
#include "platform/Folder.h"
#include "platform/NameReservation.h"
#include "recovery/InPlacePlan.h"
#include "recovery/RecordKey.h"
#include "recovery/RecordTrust.h"
#include "recovery/RecoveryWalk.h"
#include "recovery/SideFiles.h"
#include "work/BlockTransforms.h"
#include "work/PassKey.h"
#include "work/TrailerFile.h"

namespace varnok {

using namespace platform;

namespace {

// The regions, sizes and names of the writing pass about to run on a file of `size` bytes, and
// the plain (unscrambled) name the record is named after. False for a file whose regions would
// overlap or lie outside it: such a file is never worked on in place.
bool Plan(EncDecWork& work, uint64_t size, RecoveryRecord& record, std::u16string& plainName) {
    const bool scramble = work.kind == kScramble;
    record.kind = scramble ? kScramble : kRestore;
    record.method = work.method;
    record.blockLength = work.blockLength;
    record.sizeBefore = size;
    record.nameBefore = FileNameOf(work.workPath);
    record.nameAfter = record.nameBefore;
    plainName = record.nameBefore;

    uint64_t content = size;
    uint64_t end = kTrailerSize;
    if (scramble) {
        record.sizeAfter = size + kTrailerSize;
        record.nameAfter = FileNameOf(work.outputPath);
    } else {
        const MethodRow& row = RowOf(work.method);
        end = row.endByteLength;
        if (end == kTrailerSize && ProbeTrailer(work) != kTrailerSize) return false;
        if (size < end) return false;
        content = size - end;
        record.sizeAfter = content;
        if (row.restoreRenames) {
            plainName = RestoredName(record.nameBefore);
            record.nameAfter = plainName;
        }
    }
    record.endBytes.assign(end, 0);
    return PlanRegions(work.method, content, record.runs) && CountUnits(record, record.unitCount);
}

// The owner of an open file (the user running the job when it cannot be told).
uint32_t OwnerOf(const FileHandle& file) {
    NameInfo info;
    return GetInfo(file, info) ? info.owner : static_cast<uint32_t>(geteuid());
}

// Whether the name stands for the open file: Yes, No (something else or nothing stands there),
// or Unknown (it could not be looked up).
enum class Answer { Yes, No, Unknown };
Answer NameHolds(EncDecWork& work, const std::u16string& name, const FileStamp& file) {
    NameInfo info;
    if (!work.files->LookUp(work.folder, name, false, info)) {
        return LastError() == ENOENT ? Answer::No : Answer::Unknown;
    }
    const bool same =
        info.type == NameInfo::Type::File && info.device == file.device && info.id == file.id;
    return same ? Answer::Yes : Answer::No;
}

// A few attempts at a record name of its own when something took the usual name meanwhile.
constexpr int kOwnNameAttempts = 16;

}  // namespace

void InPlaceJobDeleter::operator()(InPlaceJob* job) const { delete job; }

InPlaceJobPtr InPlaceJob::Draft(EncDecWork& work) {
    InPlaceJobPtr job(new InPlaceJob());
    job->folderPath_ = work.folder.path();
    if (!work.inputHandle || !GetStamp(*work.inputHandle, job->draftStamp_) ||
        !Plan(work, job->draftStamp_.size, job->record_, job->plainName_) ||
        !job->OpenRecord(work, job->plainName_, OwnerOf(*work.inputHandle))) {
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
    unitsHash_.Update(units, bytes);
    unitsAdded_ += count;
    ++regionsAdded_;
}

InPlaceJobPtr InPlaceJob::Begin(EncDecWork& work, NotBegun& why) {
    why = NotBegun();
    bool& changed = why.changed;
    InPlaceJobPtr draft = std::move(work.inPlace);
    InPlaceJobPtr job(new InPlaceJob());
    job->file_ = std::move(work.inputHandles[0]);
    work.inputHandle = work.outputHandle = &job->file_;
    job->folderPath_ = work.folder.path();

    FileStamp now;
    bool ready = GetStamp(job->file_, now) && Plan(work, now.size, job->record_, job->plainName_);
    job->record_.fileId = now.id;
    if (ready && draft && job->TakeDraft(work, *draft, now)) {
        ready = job->FinishRecord(work);
    } else {
        // A file that is not the one its check pass read (another file put under its name,
        // or this one written meanwhile) is restored only when it passes the check here.
        const bool otherThanChecked = draft && !(draft->draftStamp_ == now);
        if (draft) draft->DiscardTemp(work);
        if (ready && !job->OpenRecord(work, job->plainName_, OwnerOf(job->file_))) {
            why.recordError = LastError();
            ready = false;
        }
        if (ready && !job->SurveyRegions(work)) {
            changed = otherThanChecked || job->changed_;
            ready = false;
        }
        // What was read must still be what the file holds: another program may have written
        // it meanwhile, which the lock of this job does not keep out.
        FileStamp surveyed;
        if (ready && (!GetStamp(job->file_, surveyed) || !(surveyed == now))) {
            changed = true;
            ready = false;
        }
        ready = ready && job->FinishRecord(work);
    }
    // The trailer's space, so that appending it cannot fail for want of space once the blocks
    // are scrambled. A file system that cannot reserve is used as it is: should the append
    // fail there, the job rolls back.
    if (ready && job->record_.kind == kScramble &&
        !work.files->Reserve(job->file_, now.size, kTrailerSize) && LastError() != EOPNOTSUPP) {
        work.files->Remove(work.folder, job->recordName_);
        ready = false;
    }
    if (!ready) {
        job->DiscardTemp(work);
        work.inputHandle = work.outputHandle = nullptr;
        return nullptr;
    }
    return job;
}

bool InPlaceJob::TakeDraft(EncDecWork& work, InPlaceJob& draft, const FileStamp& now) {
    // The check pass read what the restore rewrites only if nothing changed the file since it
    // began, and only if it read all of it into a record that is still the one it wrote.
    NameInfo temp;
    uint64_t draftId = 0;
    const RecoveryRecord& planned = draft.record_;
    if (draft.addFailed_ || !(draft.draftStamp_ == now) ||
        draft.regionsAdded_ != record_.RegionCount() || draft.unitsAdded_ != record_.unitCount ||
        planned.RegionCount() != record_.RegionCount() || planned.sizeAfter != record_.sizeAfter ||
        draft.headerLength_ != RecordHeaderLength(record_) ||
        !work.files->LookUp(work.folder, draft.tempName_, false, temp) ||
        !GetFileId(draft.recordOut_, draftId) || temp.id != draftId) {
        return false;
    }
    record_.unitsChecksum = planned.unitsChecksum;
    unitsHash_ = draft.unitsHash_;
    recordName_ = std::move(draft.recordName_);
    tempName_ = std::move(draft.tempName_);
    recordOut_ = std::move(draft.recordOut_);
    headerLength_ = draft.headerLength_;
    return true;
}

bool InPlaceJob::OpenRecord(EncDecWork& work, const std::u16string& plainName, uint32_t fileOwner) {
    FileSystem& files = *work.files;
    headerLength_ = RecordHeaderLength(record_);
    record_.unitsChecksum = 0;
    recordName_ = RecordName(plainName);
    tempName_ = TempNameOf(recordName_);
    NameInfo there;
    if (files.LookUp(work.folder, recordName_, false, there) &&
        !RemoveStaleReservation(work.folder, recordName_)) {
        return OpenOwnRecord(work, plainName);
    }
    // A record left half written by a job that was cut off: whoever writes one holds a lock
    // on the file that keeps every other writer out. Only this user's own is removed.
    if (IsOwnSideFile(work, tempName_, fileOwner)) files.Remove(work.folder, tempName_);
    recordOut_ = files.CreateNew(work.folder, tempName_);
    if (recordOut_.IsOpen()) return true;
    return LastError() == EEXIST && OpenOwnRecord(work, plainName);
}

bool InPlaceJob::OpenOwnRecord(EncDecWork& work, const std::u16string& plainName) {
    const std::u16string prefix = OwnRecordPrefix(plainName);
    recordOut_ = work.files->CreateUnique(work.folder, prefix, kTempSuffix, tempName_);
    recordName_ = tempName_.substr(0, prefix.size() + kUniqueLength);
    return recordOut_.IsOpen();
}

void InPlaceJob::DiscardTemp(EncDecWork& work) {
    NameInfo temp;
    uint64_t ownId = 0;
    if (recordOut_.IsOpen() && GetFileId(recordOut_, ownId) &&
        work.files->LookUp(work.folder, tempName_, false, temp) && temp.id == ownId) {
        work.files->Remove(work.folder, tempName_);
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
    // checked content does not begin. Its check pass found that content moments ago, so blocks
    // that no longer give it were written meanwhile by another program.
    const size_t count = record.endBytes.size();
    if (work.files->ReadAt(file_, record_.endBytes.data(), count, record.sizeAfter) != count) {
        return false;
    }
    if (!EndBytesMatch(record_, crcValue)) changed_ = true;
    return !changed_;
}

bool InPlaceJob::FinishRecord(EncDecWork& work) {
    FileSystem& files = *work.files;
    const size_t count = record_.endBytes.size();
    if (record_.kind == kRestore &&
        files.ReadAt(file_, record_.endBytes.data(), count, record_.sizeAfter) != count) {
        DiscardTemp(work);
        return false;
    }
    // The tag binds the record to this job's password (RecordKey.h).
    record_.unitsDigest = unitsHash_.Final();
    const std::vector<uint8_t> header =
        EncodeRecordHeader(record_, RecordKey(work.option->password));
    if (files.WriteAt(recordOut_, header.data(), header.size(), 0) != header.size() ||
        !files.Sync(recordOut_)) {
        DiscardTemp(work);
        return false;
    }
    uint64_t writtenId = 0;
    if (!GetFileId(recordOut_, writtenId)) {
        DiscardTemp(work);
        return false;
    }
    bool moved = files.MoveNoReplace(work.folder, tempName_, recordName_);
    // Something took the record's name since it was looked at: the record takes a name of its
    // own instead.
    const std::u16string prefix = OwnRecordPrefix(plainName_);
    for (int attempt = 0; !moved && LastError() == EEXIST && attempt < kOwnNameAttempts;
         ++attempt) {
        recordName_ = prefix + RandomLetters(kUniqueLength);
        moved = files.MoveNoReplace(work.folder, tempName_, recordName_);
    }
    if (!moved) {
        recordOut_.Close();
        files.Remove(work.folder, tempName_);
        return false;
    }
    // FAT gives the entry under the new name the file's size and first cluster only when the
    // file itself is written out again: until then a power cut leaves an empty record. So the
    // record is synced again after its move, then the folder.
    const bool durable = files.Sync(recordOut_) && files.SyncFolder(work.folder);
    recordOut_.Close();
    if (!durable || !OpenRecordForReading(work, writtenId)) {
        files.Remove(work.folder, recordName_);
        return false;
    }
    return true;
}

bool InPlaceJob::OpenRecordForReading(EncDecWork& work, uint64_t writtenId) {
    // Only the record this job wrote: whatever else stands under its name is not read.
    recordIn_ = work.files->OpenSideFile(work.folder, recordName_);
    uint64_t id = 0;
    if (!recordIn_.IsOpen() || !GetFileId(recordIn_, id) || id != writtenId) return false;
    const uint64_t regions = record_.RegionCount();
    unitBase_.assign(static_cast<size_t>(regions), 0);
    uint64_t units = 0;
    for (uint64_t i = 0; i < regions; ++i) {
        unitBase_[static_cast<size_t>(i)] = units;
        units += UnitCount(record_.RegionStart(i), record_.blockLength);
    }
    return true;
}

bool InPlaceJob::AsRecorded(EncDecWork& work, uint64_t offset, const uint8_t* bytes, size_t count) {
    const uint64_t L = record_.blockLength;
    uint64_t region = 0;
    if (count == 0 || !record_.RegionAt(offset, region)) return false;
    const uint64_t start = record_.RegionStart(region);
    const uint64_t from = offset - start;
    if (from + count > L) return false;
    const uint64_t units = UnitCount(offset, count);
    const uint64_t first = unitBase_[static_cast<size_t>(region)] + UnitCount(start, from);
    std::vector<uint8_t> stored(static_cast<size_t>(8 * units));
    if (work.files->ReadAt(recordIn_, stored.data(), stored.size(), headerLength_ + 8 * first) !=
        stored.size()) {
        return false;
    }
    uint64_t at = from;
    for (uint64_t u = 0; u < units; ++u) {
        const uint64_t end = UnitEnd(start, L, at);
        const uint64_t want = LoadLittleEndian(stored.data() + 8 * u);
        if (UnitChecksum(bytes + (at - from), static_cast<size_t>(end - at)) != want) {
            const std::lock_guard<std::mutex> lock(guardMutex_);
            changed_ = true;
            if (region < othersFrom_) othersFrom_ = region;
            return false;
        }
        at = end;
    }
    return true;
}

bool InPlaceJob::SizeHolds(uint64_t size) {
    const uint64_t planned = sealed_ ? record_.sizeAfter : record_.sizeBefore;
    if (size != planned) changed_ = true;
    return size == planned;
}

bool InPlaceJob::AppendTrailer(EncDecWork& work) {
    uint64_t size = 0;
    if (!work.files->GetSize(file_, size)) return false;
    // Bytes another program appended since the job began would be overwritten: the job rolls
    // back instead, and leaves them.
    if (!SizeHolds(size)) return false;
    const size_t count = record_.endBytes.size();
    return work.files->WriteAt(file_, record_.endBytes.data(), count, record_.sizeBefore) == count;
}

bool InPlaceJob::Seal(EncDecWork& work) {
    if (!work.files->Sync(file_) || !ChangeLock(file_, false) || !GetStamp(file_, ownStamp_)) {
        return false;
    }
    sealed_ = true;
    // The check pass reads the file by its name: another file there would be checked instead.
    const Answer name = NameHolds(work, record_.nameBefore, ownStamp_);
    if (name == Answer::No) changed_ = true;
    return name == Answer::Yes;
}

bool InPlaceJob::Unchanged(EncDecWork& work, const FileStamp* stamp) {
    FileStamp own;
    if (!GetStamp(file_, own)) return false;
    const Answer name = NameHolds(work, record_.nameBefore, own);
    if (name == Answer::Unknown) return false;
    if (name == Answer::No) changed_ = true;
    const uint64_t endAt = record_.kind == kScramble ? record_.sizeBefore : record_.sizeAfter;
    std::vector<uint8_t> end(record_.endBytes.size());
    if (!changed_ && work.files->ReadAt(file_, end.data(), end.size(), endAt) != end.size()) {
        return false;
    }
    if (end != record_.endBytes) changed_ = true;
    // The size and the change time last, right before the step they guard.
    FileStamp now;
    if (!GetStamp(file_, now)) return false;
    const uint64_t size = sealed_ ? record_.sizeAfter : record_.sizeBefore;
    if (now.size != size || (stamp && !(*stamp == now))) changed_ = true;
    return !changed_;
}

bool InPlaceJob::Commit(EncDecWork& work) {
    FileSystem& files = *work.files;
    if (record_.kind == kRestore) {
        // The cut is the point of no return of a restore that keeps its name. No program can
        // be kept from appending between the last look and the cut: what it appends in that
        // instant is cut off with the end bytes.
        if (!files.Sync(file_) || !Unchanged(work, nullptr) ||
            !files.Truncate(file_, record_.sizeAfter) || !files.Sync(file_)) {
            return false;
        }
    } else if (!Unchanged(work, &ownStamp_)) {
        return false;
    }
    if (record_.Moves()) {
        const std::u16string& before = record_.nameBefore;
        const std::u16string& after = record_.nameAfter;
        FileStamp own;
        if (!GetStamp(file_, own)) return false;
        if (record_.kind == kRestore) {
            const Answer name = NameHolds(work, before, own);
            if (name == Answer::No) changed_ = true;
            if (name != Answer::Yes) return false;
        }
        if (!files.MoveNoReplace(work.folder, before, after)) return false;
        // Another file put under the name in the moment before the move moved instead: it is
        // put back, and the job rolls back.
        if (NameHolds(work, after, own) == Answer::No) {
            changed_ = true;
            files.MoveNoReplace(work.folder, after, before);
            return false;
        }
        // Bytes appended in that moment would stand behind a scramble's trailer, where no
        // restore finds them: the file moves back and the job rolls back, keeping them. (A
        // restore's cut is behind it; what was appended stays at the end of its content.)
        uint64_t size = 0;
        if (record_.kind == kScramble && work.files->GetSize(file_, size) &&
            size != record_.sizeAfter) {
            changed_ = true;
            // A file that cannot move back stays finished under its new name.
            if (files.MoveNoReplace(work.folder, after, before)) return false;
        }
        // A move that is not durable is taken back, and the job rolls back; a file that cannot
        // move back stays finished under its new name. The file is synced again before the
        // folder: FAT writes its size and first cluster into the new name's entry only then.
        const bool durable = files.Sync(file_) && files.SyncFolder(work.folder);
        if (!durable && files.MoveNoReplace(work.folder, after, before)) return false;
    }
    // A record that cannot be removed is found by the next job, which finds nothing to do.
    files.Remove(work.folder, recordName_);
    file_.Close();
    return true;
}

bool InPlaceJob::Abort(CEncDec& engine, EncDecWork& work) {
    if (Drafting()) {
        DiscardTemp(work);
        return true;
    }
    // The job's own record, as it wrote it, holds the unit checksums the walk needs.
    const FileHandle recordFile = work.files->OpenSideFile(work.folder, recordName_);
    const std::u16string& name = record_.nameBefore;
    bool done = false;
    // The job knows what it did: any state it can leave is rolled back, a cut included.
    if (recordFile.IsOpen() && StageOf(*work.files, record_, file_, name) != JobStage::Unknown) {
        done = RecoverWithRecord(engine, work, record_, file_, recordFile, headerLength_,
                                 recordName_, false, othersFrom_) == WalkResult::Done;
    }
    file_.Close();
    return done;
}

}  // namespace varnok
