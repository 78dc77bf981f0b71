// Restore and check of the strided layouts (methods -1, 0 and 1): the content is cut into
// strides of 10,240,000 bytes, the first block of each stride is scrambled by the chained XOR,
// and the 16-byte stamp follows the content. A file may come in numbered pieces; the driver
// calls once per piece, in order, and everything that runs across pieces (the partly filled
// data buffer, the place in the stride, the chain, the checksum, the stamp collected so far)
// lives in the work context.
//
// Modes: a check reads only the blocks and skips the rest of every stride; a restore in place
// does the same and writes the restored blocks back; a restore into a new file reads the whole
// stream and writes every content byte, never the stamp.
#include <algorithm>

#include "format/TailStamp.h"
#include "job/Method3.h"
#include "job/OlderMethods.h"
#include "platform/FileService.h"
#include "recovery/InPlaceJob.h"
#include "work/BlockTransforms.h"
#include "work/Messages.h"

namespace varnok {

using namespace platform;

namespace {

// What tells the strided formats apart.
struct StridedFormat {
    bool (*stampMatches)(const EncDecWork& work);
    // The earliest format tells the user about a short read of the content.
    bool showsShortRead;
};

bool ClassicStampMatches(const EncDecWork& work) {
    return TailStampMatches(work.tail, work.crcValue, work.method);
}

bool EarliestStampMatchesWork(const EncDecWork& work) {
    return EarliestStampMatches(work.tail, work.crcValue);
}

constexpr StridedFormat kMethods01 = {ClassicStampMatches, false};
constexpr StridedFormat kEarliest = {EarliestStampMatchesWork, true};

class StridedPiece {
public:
    StridedPiece(CEncDec& engine, EncDecWork& work, int checkOnly, const StridedFormat& format)
        : engine_(engine),
          work_(work),
          format_(format),
          checkOnly_(checkOnly != 0),
          inPlace_(checkOnly == 0 && work.overwrite != 0) {}

    int Run() {
        uint64_t pieceSize = 0;
        if (!work_.inputHandle || !work_.files->GetSize(*work_.inputHandle, pieceSize))
            return GiveUp();
        // In place, a file of another size than the job planned for is not worked on.
        if (inPlace_ && work_.inPlace && !work_.inPlace->SizeHolds(pieceSize)) return GiveUp();
        if (!checkOnly_ && !work_.outputHandle) return GiveUp();
        // The stream always ends in a whole stamp; anything shorter changed since detection.
        if (work_.remaining < kTailStampSize) return GiveUp();
        work_.processedInPiece = 0;
        pieceLeft_ = pieceSize;
        // The content in this piece: all of it, unless the stamp begins in it.
        contentLeft_ = std::min(pieceSize, work_.remaining - kTailStampSize);

        while (pieceLeft_ > 0 && contentLeft_ > 0) {
            engine_.Report(static_cast<unsigned>(work_.processedTotal * 100 / work_.fileSize));
            if (work_.bufferFill == work_.blockLength) work_.bufferFill = 0;
            if (!InBlock() && !ReadsEverything()) {
                if (!SkipRestOfStride()) return GiveUp();
                continue;
            }
            const int step = ReadChunk();
            if (step != 1) return step;
        }
        if (work_.remaining > kTailStampSize) return 1;  // the stamp lies in a later piece
        return CollectStamp();
    }

private:
    // Whether the buffer, together with the bytes read next, belongs to a block that began at
    // a stride boundary. Measured from where the buffer began rather than from where the next
    // read begins, so a block cut in two by the end of a piece is still restored (and counted
    // in the checksum) once its second part has been read from the next piece.
    bool InBlock() const { return work_.strideLeft + work_.bufferFill == work_.strideLength; }

    // A new output receives every content byte; a check and a restore in place touch only
    // the blocks.
    bool ReadsEverything() const { return !checkOnly_ && !inPlace_; }

    bool SkipRestOfStride() {
        const uint64_t skip = std::min(work_.strideLeft, contentLeft_);
        if (!work_.files->Seek(*work_.inputHandle, static_cast<int64_t>(skip), Origin::Current))
            return false;
        Count(skip);
        return true;
    }

    // Reads up to the end of the buffer (or of the content in this piece), restores the block
    // once it is whole, and writes what belongs in the output. Returns 1, or the method's
    // failure result.
    int ReadChunk() {
        const uint64_t L = work_.blockLength;
        uint8_t* data = work_.dataBuffer.get();
        const uint64_t chunk = std::min(L - work_.bufferFill, contentLeft_);
        const bool inBlock = InBlock();
        if (work_.files->Read(*work_.inputHandle, data + work_.bufferFill, chunk) != chunk) {
            return ShortRead();
        }
        work_.bufferFill += static_cast<uint32_t>(chunk);

        // A final block shorter than the block length was never scrambled and stays as stored.
        const bool restores = inBlock && work_.bufferFill == L;
        if (restores) {
            if (inPlace_ && !BackToBlock()) return GiveUp();
            UnchainBlock(work_, data, L);
        }
        if (!checkOnly_ && !WriteOut(restores, chunk)) return GiveUp();
        Count(chunk);
        return 1;
    }

    // In place: back to the start of the block just read, where it is written once restored,
    // provided it is what the job read when it began (InPlaceJob::AsRecorded).
    bool BackToBlock() {
        const uint64_t L = work_.blockLength;
        uint64_t start = 0;
        if (!work_.files->Seek(*work_.outputHandle, -static_cast<int64_t>(L), Origin::Current,
                               &start)) {
            return false;
        }
        InPlaceJob* job = work_.inPlace.get();
        return !job || job->Drafting() || job->AsRecorded(work_, start, work_.dataBuffer.get(), L);
    }

    bool WriteOut(bool restored, uint64_t chunk) {
        // In place only a restored block goes back; every other byte, a final short block
        // included, is already where it belongs (writing that block again would put it over
        // the stamp).
        const bool endsContent = work_.remaining - kTailStampSize == chunk;
        const bool writes =
            inPlace_ ? restored : work_.bufferFill == work_.blockLength || endsContent;
        if (!writes) return true;
        return work_.files->Write(*work_.outputHandle, work_.dataBuffer.get(), work_.bufferFill) ==
               work_.bufferFill;
    }

    // Collects the stamp bytes this piece holds and compares the stamp once all 16 bytes are
    // in. In place the stamp is cut off when the job commits (InPlaceJob.h).
    int CollectStamp() {
        const uint64_t want =
            std::min<uint64_t>(pieceLeft_, kTailStampSize - static_cast<uint64_t>(work_.tailFill));
        if (work_.files->Read(*work_.inputHandle, work_.tail + work_.tailFill, want) != want) {
            return GiveUp();
        }
        work_.tailFill += static_cast<int32_t>(want);
        if (static_cast<uint64_t>(work_.tailFill) < kTailStampSize) {
            // The rest of the stamp is in the next piece; a whole file has no more to give.
            return work_.splitSize != 0 ? 1 : GiveUp();
        }
        if (format_.stampMatches(work_)) return 1;
        // A restore's check pass found the stamp matching: its blocks changed since.
        if (!checkOnly_) work_.changedMeanwhile = true;
        return 0;
    }

    void Count(uint64_t bytes) {
        work_.processedTotal += bytes;
        work_.processedInPiece += bytes;
        work_.remaining -= bytes;
        pieceLeft_ -= bytes;
        contentLeft_ -= bytes;
        work_.strideLeft -= bytes;
        if (work_.strideLeft == 0) work_.strideLeft = work_.strideLength;
    }

    int ShortRead() {
        GiveUp();
        if (format_.showsShortRead && engine_.progress) {
            engine_.progress->ShowMessage(msg::kEarliestReadFailed);
        }
        return 0;
    }

    // The handles are given up; in place the output is the work file itself, which the
    // driver still closes.
    int GiveUp() {
        work_.inputHandle = nullptr;
        if (!inPlace_) work_.outputHandle = nullptr;
        return 0;
    }

    CEncDec& engine_;
    EncDecWork& work_;
    const StridedFormat& format_;
    const bool checkOnly_;
    const bool inPlace_;
    uint64_t pieceLeft_ = 0;
    uint64_t contentLeft_ = 0;
};

}  // namespace

int RestoreMethods01(CEncDec& engine, EncDecWork& work, int checkOnly) {
    return StridedPiece(engine, work, checkOnly, kMethods01).Run();
}

int RestoreEarliest(CEncDec& engine, EncDecWork& work, int checkOnly) {
    return StridedPiece(engine, work, checkOnly, kEarliest).Run();
}

}  // namespace varnok
