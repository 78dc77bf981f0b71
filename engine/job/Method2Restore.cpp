// Restore and check of the two-block layout of method 2: the first and the last 10,240,000
// bytes of the content are scrambled by the chained XOR (first block, then last), and the
// 16-byte stamp follows the content. Such files never come in pieces.
#include "format/TailStamp.h"
#include "job/Method3.h"
#include "job/OlderMethods.h"
#include "platform/FileService.h"
#include "recovery/InPlaceJob.h"
#include "work/BlockTransforms.h"

namespace varnok {

using namespace platform;

int RestoreMethod2(CEncDec& engine, EncDecWork& work, int checkOnly) {
    if (!work.inputHandle) return MethodFailed(work);
    // A check and a restore in place work on the file itself; a new output starts as a copy
    // of the whole file. Only the copy reports progress; the two blocks do not.
    if (checkOnly || work.overwrite) {
        work.outputHandle = work.inputHandle;
    } else if (!work.outputHandle || !CopyWholeFile(engine, work, work.fileSize)) {
        return MethodFailed(work);
    }

    // The blocks lie where they are when the pass begins: bytes another program appends
    // meanwhile move neither (and in place, a file of another size than the job planned for
    // is not worked on).
    const uint64_t blockAndStamp = work.blockLength + kTailStampSize;
    FileHandle& output = *work.outputHandle;
    uint64_t size = 0;
    if (!work.files->GetSize(output, size) || size < blockAndStamp ||
        (work.inPlace && !work.inPlace->SizeHolds(size))) {
        return MethodFailed(work);
    }
    // In place each chunk is compared with what the check pass read before it is written.
    const ReadCheck asRecorded = checkOnly ? ReadCheck() : AsRecorded(work);
    if (!work.files->Seek(output, 0, Origin::Begin) ||
        TransformBlockBack(engine, work, checkOnly, asRecorded) != 1) {
        return MethodFailed(work);
    }
    if (!work.files->Seek(output, static_cast<int64_t>(size - blockAndStamp), Origin::Begin) ||
        TransformBlockBack(engine, work, checkOnly, asRecorded) != 1) {
        return MethodFailed(work);
    }

    const uint64_t stampAt = size - kTailStampSize;
    if (!work.files->Seek(output, static_cast<int64_t>(stampAt), Origin::Begin) ||
        work.files->Read(output, work.tail, kTailStampSize) != kTailStampSize) {
        return MethodFailed(work);
    }
    work.tailFill = static_cast<int32_t>(kTailStampSize);
    // In place the stamp is cut off when the job commits (InPlaceJob.h).
    const bool cuts = !checkOnly && !work.overwrite;
    if (cuts && (!work.files->Seek(output, static_cast<int64_t>(stampAt), Origin::Begin) ||
                 !work.files->SetEnd(output))) {
        return MethodFailed(work);
    }
    if (TailStampMatches(work.tail, work.crcValue, work.method)) return 1;
    // A restore's check pass found the stamp matching: its blocks changed since.
    if (!checkOnly) work.changedMeanwhile = true;
    return 0;
}

}  // namespace varnok
