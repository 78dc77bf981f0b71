#include "job/Validation.h"

#include <cerrno>

#include "job/Naming.h"
#include "platform/FileService.h"
#include "platform/Folder.h"
#include "platform/Text.h"
#include "recovery/SideFiles.h"
#include "work/Messages.h"
#include "work/OpenRetries.h"
#include "work/Refusal.h"

namespace varnok {

namespace {

// Opens a file of the job's folder for reading with the attempts every open of a work file
// gets; the last failure's code in `openError` (0 once it opened). Detection reads through the
// system's services: it only looks, and what it reads is read again by the pass that uses it.
platform::FileHandle OpenForReading(EncDecWork& work, const std::u16string& path, int* openError) {
    using namespace platform;
    int lastFailure = 0;
    FileHandle file = Attempted(
        [&] {
            return OpenExisting(work.folder, FileNameOf(path), Access::Read, Sharing::ReadOnly);
        },
        [&](int code) { lastFailure = code; });
    if (openError) *openError = file.IsOpen() ? 0 : lastFailure;
    return file;
}

// Reads the last `count` bytes of a file into `into`; false when it cannot be opened or read.
bool ReadEnd(EncDecWork& work, const std::u16string& path, uint8_t* into, uint64_t count,
             int* openError) {
    using namespace platform;
    FileHandle file = OpenForReading(work, path, openError);
    return file.IsOpen() && Seek(file, -static_cast<int64_t>(count), Origin::End) &&
           Read(file, into, count) == count;
}

}  // namespace

int DetectMethod(EncDecWork& work, int* openError) {
    using namespace platform;
    if (openError) *openError = 0;
    const std::u16string last =
        work.pieceCount > 1 ? PieceName(work.workPath, work.pieceCount) : work.workPath;
    uint8_t stamp[kTailStampSize] = {};
    uint64_t size = 0;
    {
        FileHandle file = OpenForReading(work, last, openError);
        if (!file.IsOpen() || !GetSize(file, size)) return kDetectUnreadable;
        const uint64_t n = size < kTailStampSize ? size : kTailStampSize;
        if (!Seek(file, -static_cast<int64_t>(n), Origin::End) ||
            Read(file, stamp + (kTailStampSize - n), n) != n) {
            return kDetectUnreadable;
        }
        size = n;
    }
    if (size < kTailStampSize) {
        // The stamp runs across the boundary between the last two pieces.
        if (work.pieceCount == 1) return kDetectUnreadable;
        const uint64_t missing = kTailStampSize - size;
        if (!ReadEnd(work, PieceName(work.workPath, work.pieceCount - 1), stamp, missing,
                     openError)) {
            return kDetectUnreadable;
        }
    }
    return ClassifyStamp(stamp);
}

int ReadFileInfo(CEncDec& engine, EncDecWork& work) {
    platform::NameInfo info;
    if (!work.files->LookUp(work.folder, FileNameOf(work.workPath), true, info)) {
        return RefuseWithCode(engine, work, msg::kWorkFileInfo, platform::LastError());
    }
    if (info.type != platform::NameInfo::Type::File) {
        const int code =
            info.type == platform::NameInfo::Type::Folder ? EISDIR : platform::kNotRegularFile;
        return RefuseWithCode(engine, work, msg::kWorkFileInfo, code);
    }
    const uint64_t size = info.size;
    work.fileSize = size;
    if (work.kind == kScramble && size < kMinScrambleSize) {
        return Refuse(work, msg::kWorkFileTooSmall);
    }
    return 1;
}

int PrepareJob(CEncDec& engine, EncDecWork& work) {
    const EncDecOption& option = *work.option;
    if (!FitsPathField(work.workPath)) return Refuse(work, msg::kPathTooLong);
    platform::NameInfo info;
    if (!work.files->LookUp(work.folder, FileNameOf(work.workPath), true, info)) {
        return RefuseWithCode(engine, work, msg::kWorkFileMissing, platform::LastError());
    }
    // Only a regular file can be worked on: a FIFO, a socket or a device could block the job.
    if (info.type != platform::NameInfo::Type::File) {
        const int code =
            info.type == platform::NameInfo::Type::Folder ? EISDIR : platform::kNotRegularFile;
        return RefuseWithCode(engine, work, msg::kWorkFileMissing, code);
    }
    if (!ReadFileInfo(engine, work)) return 0;

    work.sameFolder = option.sameFolder;
    work.overwrite = option.overwrite;
    // Only a work file whose own name is a piece name can belong to a set: movie.avi beside
    // an unrelated movie.001 is processed as itself.
    work.isPieces = option.findPieces && IsPieceName(work.workPath);
    if (work.isPieces && !FindPieces(work)) return 0;
    if (!work.isPieces) work.pieceCount = 1;

    if (work.kind == kScramble) {
        work.method = option.scrambleMethod;
    } else {
        int openError = 0;
        const int detected = DetectMethod(work, &openError);
        if (openError != 0) {
            return RefuseWithCode(engine, work, msg::kCannotOpen, openError);
        }
        if (detected == kDetectNewerVersion) return Refuse(work, msg::kNewerVersion);
        if (!IsKnownMethod(detected)) {
            // No method's stamp: a file that is not scrambled, which a front end may show
            // apart from other failures.
            work.notScrambled = true;
            return Refuse(work, msg::kNotScrambled);
        }
        work.method = static_cast<Method>(detected);
        // Only the strided layouts were ever split into pieces.
        if (RowOf(work.method).layout == Layout::EndBlocks && work.pieceCount != 1) {
            return Refuse(work, msg::kDamaged);
        }
    }
    return MakeOutputPath(engine, work);
}

}  // namespace varnok
