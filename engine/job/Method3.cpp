#include "job/Method3.h"

#include <cerrno>

#include "format/Trailer.h"
#include "platform/FileService.h"
#include "recovery/InPlaceJob.h"
#include "work/BlockTransforms.h"
#include "work/PassKey.h"
#include "work/TrailerFile.h"

namespace varnok {

using namespace platform;

namespace {

// The progress position after block k of 2N: the blocks share the bar evenly in place; after
// a whole-file copy they share what the copy left.
unsigned BlockPosition(const EncDecWork& work, bool copied, uint64_t k, uint64_t denominator) {
    const uint64_t L = work.blockLength;
    const uint64_t done = copied ? work.fileSize + 2 * L * k : 2 * k;
    return static_cast<unsigned>(done * 100 / denominator);
}

// Runs the head blocks from the start of the file and the tail blocks ending `behind` bytes
// before its end, sending a position after each. The transform learns whether its block is
// the last one of the pass. The end is the one the file has when the pass begins: bytes
// another program appends meanwhile move no block (and in place, a file of another size than
// the job planned for is not worked on).
template <typename Transform>
bool TransformEnds(CEncDec& engine, EncDecWork& work, uint64_t behind, bool copied,
                   uint64_t denominator, Transform transform) {
    const uint64_t N = static_cast<uint64_t>(work.endBlocks);
    const uint64_t L = work.blockLength;
    uint64_t size = 0;
    if (!work.files->GetSize(*work.outputHandle, size) || size < N * L + behind ||
        (work.inPlace && !work.inPlace->SizeHolds(size)) ||
        !work.files->Seek(*work.outputHandle, 0, Origin::Begin)) {
        return MethodFailed(work);
    }
    for (uint64_t k = 1; k <= N; ++k) {
        if (!transform(false)) return MethodFailed(work);
        engine.Report(BlockPosition(work, copied, k, denominator));
    }
    if (!work.files->Seek(*work.outputHandle, static_cast<int64_t>(size - behind - N * L),
                          Origin::Begin)) {
        return MethodFailed(work);
    }
    for (uint64_t k = N + 1; k <= 2 * N; ++k) {
        if (!transform(k == 2 * N)) return MethodFailed(work);
        engine.Report(BlockPosition(work, copied, k, denominator));
    }
    return true;
}

}  // namespace

ReadCheck AsRecorded(EncDecWork& work) {
    InPlaceJob* job = work.inPlace && !work.inPlace->Drafting() ? work.inPlace.get() : nullptr;
    if (!job) return {};
    return [&work, job](uint64_t offset, const uint8_t* bytes, size_t count) {
        return job->AsRecorded(work, offset, bytes, count);
    };
}

int MethodFailed(EncDecWork& work) {
    work.inputHandle = work.outputHandle = nullptr;
    return 0;
}

bool CopyWholeFile(CEncDec& engine, EncDecWork& work, uint64_t denominator) {
    FileSystem& files = *work.files;
    const FileHandle& input = *work.inputHandle;
    const FileHandle& output = *work.outputHandle;
    // The new output starts at its full size, so that a chunk the work file holds as a hole
    // stays a hole in the copy (it reads as zeros all the same) and is not written or synced.
    // Some file systems cannot grow a file that way (FAT through FUSE): there every byte is
    // copied.
    if (!files.Seek(input, 0, Origin::Begin) || !files.Seek(output, 0, Origin::Begin)) {
        return false;
    }
    const bool sized = files.Truncate(output, work.remaining);
    if (!sized) {
        const int code = LastError();
        if (code != EPERM && code != EOPNOTSUPP && code != ENOSYS) return false;
        files.ClearFailure();
    }
    uint8_t* data = work.dataBuffer.get();
    while (work.remaining > 0) {
        const uint64_t chunk =
            work.remaining < work.blockLength ? work.remaining : work.blockLength;
        engine.Report(static_cast<unsigned>(work.processedTotal * 100 / denominator));
        if (sized && IsHole(input, work.processedTotal, chunk)) {
            const int64_t skip = static_cast<int64_t>(chunk);
            if (!files.Seek(input, skip, Origin::Current) ||
                !files.Seek(output, skip, Origin::Current)) {
                return false;
            }
        } else if (files.CopyRange(input, output, chunk, data) != chunk) {
            return false;
        }
        work.processedTotal += chunk;
        work.processedInPiece += chunk;
        work.remaining -= chunk;
    }
    return true;
}

int ScrambleMethod3(CEncDec& engine, EncDecWork& work) {
    work.processedInPiece = 0;
    uint64_t size = 0;
    if (!work.inputHandle || !work.outputHandle || !work.files->GetSize(*work.inputHandle, size)) {
        return MethodFailed(work);
    }
    work.endBlocks = EndBlocksFor(size);
    const uint64_t N = static_cast<uint64_t>(work.endBlocks);
    const uint64_t L = work.blockLength;
    const bool copied = !work.overwrite;
    // Kept for the check pass that follows, before the chain overwrites the key stream.
    KeyStreamRaw(work);
    const uint64_t denominator = copied ? 4 * N * L + work.fileSize : 4 * N;

    if (copied && !CopyWholeFile(engine, work, denominator)) return MethodFailed(work);
    // In place the blocks were read for the recovery record before any was written, and
    // their checksum taken then; they are not folded again. After the last block the chain
    // value is never read again.
    const bool folds = !work.inPlace;
    const ReadCheck asRecorded = AsRecorded(work);
    const auto forward = [&](bool last) { return ScrambleBlockAt(work, !last, folds, asRecorded); };
    if (!TransformEnds(engine, work, 0, copied, denominator, forward)) return 0;
    if (work.inPlace) {
        work.crcValue = work.inPlace->PlainChecksum();
        if (!work.inPlace->AppendTrailer(work)) return MethodFailed(work);
    } else if (WriteTrailer(work) <= 0) {
        return 0;
    }
    // In place the file takes its new name once the check pass has read it (InPlaceJob.h).
    return 1;
}

int RestoreMethod3(CEncDec& engine, EncDecWork& work, int checkOnly) {
    uint64_t size = 0;
    if (!work.inputHandle || !work.files->GetSize(*work.inputHandle, size))
        return MethodFailed(work);
    const int trailer = ProbeTrailer(work);
    // Without a readable record the check cannot match: stop before reading any block.
    if (trailer <= 0) return MethodFailed(work);
    work.endBlocks = CountEndBlocks(work);
    if (work.endBlocks <= 0) return MethodFailed(work);
    const uint64_t N = static_cast<uint64_t>(work.endBlocks);
    const uint64_t L = work.blockLength;
    const bool copied = !checkOnly && !work.overwrite;
    const uint64_t denominator = copied ? 4 * N * L + work.fileSize : 4 * N;

    if (checkOnly) {
        work.outputHandle = work.inputHandle;
    } else if (copied && !CopyWholeFile(engine, work, denominator)) {
        return MethodFailed(work);
    }
    if (!work.outputHandle) return MethodFailed(work);
    const uint64_t behind = static_cast<uint64_t>(trailer);
    if (checkOnly) {
        uint32_t previousRaw = KeyStreamRaw(work);
        // Before a restore in place the blocks' unit checksums go to its recovery record.
        InPlaceJob* draft = work.inPlace && work.inPlace->Drafting() ? work.inPlace.get() : nullptr;
        uint8_t* units = draft ? draft->UnitBuffer(work) : nullptr;
        const auto check = [&](bool) {
            uint64_t count = 0;
            if (!CheckBlockAt(work, previousRaw, units, &count)) return false;
            if (draft) draft->AddUnits(work, units, count);
            return true;
        };
        if (!TransformEnds(engine, work, behind, false, denominator, check)) return 0;
        return VerifyTrailer(work) > 0 ? 1 : 0;
    }
    // In place every chunk is compared with what the check pass read before it is written
    // (InPlaceJob::AsRecorded). A new output is a copy made after the check: its blocks are
    // folded once more, and must give the checksum the check found.
    const ReadCheck asRecorded = AsRecorded(work);
    const auto back = [&](bool last) {
        RestoreStep step;
        step.foldChecksum = copied;
        step.keepChain = !last;
        step.readCheck = asRecorded;
        return RestoreBlockAt(work, step);
    };
    if (!TransformEnds(engine, work, behind, copied, denominator, back)) return 0;
    // In place the trailer is cut off, and the file moved to its name without ".vnv", when
    // the job commits (InPlaceJob.h).
    if (!copied) return 1;
    if (VerifyTrailer(work) != 1) {
        work.changedMeanwhile = true;
        return MethodFailed(work);
    }
    return work.files->SetEnd(*work.outputHandle) ? 1 : MethodFailed(work);
}

}  // namespace varnok
