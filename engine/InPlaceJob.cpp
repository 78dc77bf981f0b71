#include "InPlaceJob.h"

#include <vector>

#include "BlockTransforms.h"
#include "Crc32Algebra.h"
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

void PutLittleEndian(uint8_t* out, uint64_t value) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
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

std::unique_ptr<InPlaceJob> InPlaceJob::Begin(EncDecWork& work) {
    std::unique_ptr<InPlaceJob> job(new InPlaceJob());
    job->file_ = std::move(work.inputHandles[0]);
    work.inputHandle = work.outputHandle = &job->file_;
    job->folder_ = FolderOf(work.workPath);

    uint64_t size = 0;
    std::u16string plainPath;
    if (!work.files->GetSize(job->file_, size) || !GetFileId(job->file_, job->record_.fileId) ||
        !Plan(work, size, job->record_, plainPath) || !job->WriteRecord(work, plainPath)) {
        work.inputHandle = work.outputHandle = nullptr;
        return nullptr;
    }
    // The trailer's space, so that appending it cannot fail for want of space once the blocks
    // are scrambled. A file system that cannot reserve is used as it is: should the append
    // fail there, the job rolls back.
    if (job->record_.kind == kScramble &&
        !work.files->Reserve(job->file_, size, kTrailerSize) && LastError() != EOPNOTSUPP) {
        work.files->Remove(job->recordPath_);
        work.inputHandle = work.outputHandle = nullptr;
        return nullptr;
    }
    return job;
}

bool InPlaceJob::WriteRecord(EncDecWork& work, const std::u16string& plainPath) {
    FileSystem& files = *work.files;
    RecoveryRecord& record = record_;
    recordPath_ = RecordPath(plainPath);
    const std::u16string temp = RecordTempPath(plainPath);
    // A record left half written by a job that was cut off: whoever writes one holds the lock
    // this job holds now.
    if (NameExists(temp)) files.Remove(temp);
    FileHandle out = files.CreateNew(temp);
    if (!out.IsOpen()) return false;
    const auto discard = [&] {
        out.Close();
        files.Remove(temp);
        return false;
    };

    headerLength_ = EncodeRecordHeader(record).size();
    const uint64_t L = record.blockLength;
    const bool scramble = record.kind == kScramble;
    // The checksum the finished job stands for: of the blocks before a scramble, of the blocks
    // a restore gives (Crc32Algebra.h: Raw(P) = Raw(C) ^ Raw(previous C), the key first).
    uint32_t crcValue = 0xFFFFFFFFu;
    uint32_t previousRaw = scramble ? 0 : RawKeyChecksum(work);
    std::vector<uint64_t> units;
    std::vector<uint8_t> bytes;
    uint64_t unitBase = 0;
    record.unitsChecksum = 0;
    for (uint64_t i = 0; i < record.RegionCount(); ++i) {
        const uint64_t start = record.RegionStart(i);
        units.resize(static_cast<size_t>(UnitCount(start, L)));
        uint32_t raw = 0;
        if (!SurveyBlock(work, file_, start, units.data(), raw)) return discard();
        bytes.resize(8 * units.size());
        for (size_t u = 0; u < units.size(); ++u) PutLittleEndian(&bytes[8 * u], units[u]);
        if (files.WriteAt(out, bytes.data(), bytes.size(), headerLength_ + 8 * unitBase) !=
            bytes.size()) {
            return discard();
        }
        record.unitsChecksum = ContinueUnitChecksum(record.unitsChecksum, bytes.data(), bytes.size());
        unitBase += units.size();
        crcValue = UpdateFromRaw(crcValue, scramble ? raw : raw ^ previousRaw, L);
        previousRaw = raw;
    }
    if (scramble) {
        BuildTrailer(crcValue, EndBlocksFor(record.sizeBefore), record.endBytes.data());
    } else {
        const size_t count = record.endBytes.size();
        if (files.ReadAt(file_, record.endBytes.data(), count, record.sizeAfter) != count) {
            return discard();
        }
        // The file may have changed since its check pass: a restore that would not give the
        // checked content does not begin.
        if (!EndMatches(record, crcValue)) return discard();
    }
    const std::vector<uint8_t> header = EncodeRecordHeader(record);
    if (files.WriteAt(out, header.data(), header.size(), 0) != header.size() ||
        !files.Sync(out)) {
        return discard();
    }
    out.Close();
    if (!files.MoveNoReplace(temp, recordPath_)) {
        files.Remove(temp);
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
    const WalkResult result = RecoverWithRecord(engine, work, record_, file_, recordPath_,
                                                headerLength_, folder_, record_.nameBefore, false);
    file_.Close();
    return result == WalkResult::Done;
}

}  // namespace varnok
