#include "Method3.h"

#include "BlockTransforms.h"
#include "Naming.h"
#include "Trailer.h"
#include "platform/FileService.h"

namespace varnok {

using namespace platform;

namespace {

int FailBlock(EncDecWork& work) {
    work.inputHandle = work.outputHandle = nullptr;
    return 0;
}

// The progress position after block k of 2N: the blocks share the bar evenly in place; after
// a whole-file copy they share what the copy left.
unsigned BlockPosition(const EncDecWork& work, bool copied, uint64_t k, uint64_t denominator) {
    const uint64_t L = work.blockLength;
    const uint64_t done = copied ? work.fileSize + 2 * L * k : 2 * k;
    return static_cast<unsigned>(done * 100 / denominator);
}

// Runs the head blocks from the start of the file and the tail blocks ending `behind` bytes
// before its end, sending a position after each. The transform learns whether its block is
// the last one of the pass.
template <typename Transform>
bool TransformEnds(CEncDec& engine, EncDecWork& work, uint64_t behind, bool copied,
                   uint64_t denominator, Transform transform) {
    const uint64_t N = static_cast<uint64_t>(work.endBlocks);
    const uint64_t L = work.blockLength;
    if (!Seek(*work.outputHandle, 0, Origin::Begin)) return FailBlock(work);
    for (uint64_t k = 1; k <= N; ++k) {
        if (!transform(false)) return FailBlock(work);
        engine.Report(BlockPosition(work, copied, k, denominator));
    }
    if (!Seek(*work.outputHandle, -static_cast<int64_t>(N * L + behind), Origin::End)) {
        return FailBlock(work);
    }
    for (uint64_t k = N + 1; k <= 2 * N; ++k) {
        if (!transform(k == 2 * N)) return FailBlock(work);
        engine.Report(BlockPosition(work, copied, k, denominator));
    }
    return true;
}

// The name a restored file takes in place: without a trailing ".vnv" in any case.
std::u16string RestoredName(const std::u16string& path) {
    static constexpr std::u16string_view ext(kScrambledExtension);
    if (path.size() < ext.size()) return path;
    for (size_t i = 0; i < ext.size(); ++i) {
        char16_t c = path[path.size() - ext.size() + i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != ext[i]) return path;
    }
    return path.substr(0, path.size() - ext.size());
}

// Closes the work file and moves it to its new name (a move to the same name does nothing).
bool MoveWorkFile(EncDecWork& work, const std::u16string& newName) {
    work.inputHandles[0].Close();
    if (newName == work.workPath) return true;
    return MoveNoReplace(work.workPath, newName);
}

}  // namespace

bool CopyWholeFile(CEncDec& engine, EncDecWork& work, uint64_t denominator) {
    if (!Seek(*work.inputHandle, 0, Origin::Begin) || !Seek(*work.outputHandle, 0, Origin::Begin)) {
        return false;
    }
    uint8_t* data = work.dataBuffer.get();
    while (work.remaining > 0) {
        const uint64_t chunk =
            work.remaining < work.blockLength ? work.remaining : work.blockLength;
        engine.Report(static_cast<unsigned>(work.processedTotal * 100 / denominator));
        if (CopyRange(*work.inputHandle, *work.outputHandle, chunk, data) != chunk) return false;
        work.processedTotal += chunk;
        work.processedInPiece += chunk;
        work.remaining -= chunk;
    }
    return true;
}

int ScrambleMethod3(CEncDec& engine, EncDecWork& work) {
    work.processedInPiece = 0;
    uint64_t size = 0;
    if (!work.inputHandle || !work.outputHandle || !GetSize(*work.inputHandle, size)) {
        return FailBlock(work);
    }
    work.endBlocks = EndBlocksFor(size);
    const uint64_t N = static_cast<uint64_t>(work.endBlocks);
    const uint64_t L = work.blockLength;
    const bool copied = !work.overwrite;
    const uint64_t denominator = copied ? 4 * N * L + work.fileSize : 4 * N;

    if (copied && !CopyWholeFile(engine, work, denominator)) return FailBlock(work);
    // After the last block the chain value is never read again.
    const auto forward = [&](bool last) { return ScrambleBlockAt(work, !last); };
    if (!TransformEnds(engine, work, 0, copied, denominator, forward)) return 0;
    if (WriteTrailer(work) <= 0) return 0;
    if (copied) return 1;
    return MoveWorkFile(work, work.outputPath) ? 1 : 0;
}

int RestoreMethod3(CEncDec& engine, EncDecWork& work, int checkOnly) {
    uint64_t size = 0;
    if (!work.inputHandle || !GetSize(*work.inputHandle, size)) return FailBlock(work);
    const int trailer = ProbeTrailer(work);
    // Without a readable record the check cannot match: stop before reading any block.
    if (trailer <= 0) return FailBlock(work);
    work.endBlocks = CountEndBlocks(work);
    const uint64_t N = static_cast<uint64_t>(work.endBlocks);
    const uint64_t L = work.blockLength;
    const bool copied = !checkOnly && !work.overwrite;
    const uint64_t denominator = copied ? 4 * N * L + work.fileSize : 4 * N;

    if (checkOnly) {
        work.outputHandle = work.inputHandle;
    } else if (copied && !CopyWholeFile(engine, work, denominator)) {
        return FailBlock(work);
    }
    if (!work.outputHandle) return FailBlock(work);
    const uint64_t behind = static_cast<uint64_t>(trailer);
    if (checkOnly) {
        uint32_t previousRaw = RawKeyChecksum(work);
        const auto check = [&](bool) { return CheckBlockAt(work, previousRaw); };
        if (!TransformEnds(engine, work, behind, false, denominator, check)) return 0;
        return VerifyTrailer(work) > 0 ? 1 : 0;
    }
    // The check pass before this one has compared the checksum; a restore pass never reads it,
    // so the restored blocks are not folded into it again.
    const auto back = [&](bool last) {
        RestoreStep step;
        step.foldChecksum = false;
        step.keepChain = !last;
        return RestoreBlockAt(work, step);
    };
    if (!TransformEnds(engine, work, behind, copied, denominator, back)) return 0;

    if (!SetEnd(*work.outputHandle)) return FailBlock(work);
    if (copied) return 1;
    // The file keeps its name when it does not end in ".vnv"; outputPath then names where it
    // really is, so callers that show the new path show an existing file.
    const std::u16string newName = RestoredName(work.workPath);
    if (!MoveWorkFile(work, newName)) return 0;
    work.outputPath = newName;
    return 1;
}

}  // namespace varnok
