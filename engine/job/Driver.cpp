#include "job/Driver.h"

#include <cerrno>

#include "format/Methods.h"
#include "format/TailStamp.h"
#include "format/Trailer.h"
#include "job/Method3.h"
#include "job/Naming.h"
#include "job/OlderMethods.h"
#include "job/OutputFile.h"
#include "job/Validation.h"
#include "platform/FileService.h"
#include "platform/Text.h"
#include "recovery/InPlaceJob.h"
#include "recovery/InPlacePlan.h"
#include "recovery/Recovery.h"
#include "recovery/SideFiles.h"
#include "work/Messages.h"
#include "work/OpenRetries.h"
#include "work/PassKey.h"
#include "work/Refusal.h"

namespace varnok {

using namespace platform;

namespace {

int FailPieces(EncDecWork& work, std::u16string_view text) {
    work.crc.Release();
    return Refuse(work, text);
}

// Whether an in-place job has the space it may need. Where the file system copies on write
// (btrfs), rewriting a block takes new space: a nearly full disk would let the blocks fail after
// the trailer's space was reserved, and the rollback with them. Elsewhere a rewrite takes none.
bool RoomToRewrite(const EncDecWork& work) {
    uint64_t available = 0;
    if (!platform::CopiesOnWrite(work.folder, available)) return true;
    const uint64_t end = work.kind == kScramble ? 0 : RowOf(work.method).endByteLength;
    const uint64_t content = work.fileSize > end ? work.fileSize - end : 0;
    return available >= SpaceForCopyOnWrite(work.method, content);
}

int RunMethod(CEncDec& engine, EncDecWork& work) {
    if (work.kind == kScramble) {
        return RowOf(work.method).writtenForNewFiles ? ScrambleMethod3(engine, work) : 0;
    }
    const int checkOnly = work.kind == kCheck ? 1 : 0;
    switch (work.method) {
        case Method::Three: return RestoreMethod3(engine, work, checkOnly);
        case Method::Two: return RestoreMethod2(engine, work, checkOnly);
        case Method::Zero:
        case Method::One: return RestoreMethods01(engine, work, checkOnly);
        case Method::Earliest: return RestoreEarliest(engine, work, checkOnly);
    }
    return 0;
}

// Whether a piece is no longer as the check pass before a restore found it when it opened it
// (its size, its times, its identity): another program wrote it meanwhile. Only a pass that
// does not write the piece itself asks: the check, and a restore into a new output.
bool MovedSinceChecked(const EncDecWork& work, const FileHandle& input, size_t piece) {
    FileStamp now;
    return piece < work.checkedStamps.size() && GetStamp(input, now) &&
           !(now == work.checkedStamps[piece]);
}

const char16_t* MethodFailureText(int32_t kind) {
    switch (kind) {
        case kScramble: return msg::kScrambleFailed;
        case kRestore: return msg::kRestoreFailed;
        default: return msg::kCheckFailed;
    }
}

// The text of an in-place pass that could not begin. A record this user may not create beside
// the file (a folder it may not write) keeps the file from being worked on in place as surely
// as a file it may not open for writing: it fails as that open does, with the system's code.
std::u16string NotBegunText(CEncDec& engine, EncDecWork& work, const InPlaceJob::NotBegun& why) {
    if (why.changed) return msg::kFileChangedMeanwhile;
    if (why.recordError == EACCES || why.recordError == EPERM) {
        engine.lastError = static_cast<uint32_t>(why.recordError);
        engine.ioError = why.recordError;
        return FormatMessageText(msg::kCannotOpen, why.recordError);
    }
    return FormatMessageText(MethodFailureText(work.kind), 0);
}

int RunPass(CEncDec& engine, EncDecWork& work) {
    if (!PrepareJob(engine, work)) return 0;
    SetMethodParams(work);
    InitKey(work);
    return RunPieces(work, engine);
}

// A failed job leaves everything as it was: an in-place job rolls back, a new output goes.
// The code of the operation that failed is kept before anything else can change it.
int JobFailed(CEncDec& engine, EncDecWork& work) {
    if (engine.ioError == 0) engine.ioError = work.files->LastFailure();
    if (work.inPlace) {
        work.inputHandle = work.outputHandle = nullptr;
        work.inPlace->Abort(engine, work);
        work.inPlace.reset();
    }
    DiscardOutput(work);
    return 0;
}

// A step of an in-place job after its method failed: the job's kind says in its own words, or
// that another program changed the file.
int InPlaceStepFailed(CEncDec& engine, EncDecWork& work, int32_t jobKind) {
    if (work.inPlace->ChangedByOthers()) {
        SetResultText(work, msg::kFileChangedMeanwhile);
    } else {
        SetResultText(work, FormatMessageText(MethodFailureText(jobKind), 0));
    }
    return JobFailed(engine, work);
}

int RunPasses(CEncDec& engine, EncDecWork& work) {
    const int32_t jobKind = work.option->kind;
    const bool twoPasses = jobKind != kCheck;
    work.firstOfTwoPasses = twoPasses ? 1 : 0;
    work.shareMode = Sharing::ReadOnly;

    work.kind = jobKind == kScramble ? kScramble : kCheck;
    if (!RunPass(engine, work)) return JobFailed(engine, work);
    CloseHandleArrays(work);
    if (!twoPasses) {
        SetDoneText(work, 2);
        return 1;
    }

    work.firstOfTwoPasses = 0;
    if (work.inPlace && !work.inPlace->Drafting()) {
        // An in-place scramble is checked before it takes its new name, held by this job.
        if (!work.inPlace->Seal(work)) return InPlaceStepFailed(engine, work, jobKind);
    } else if (jobKind == kScramble) {
        // The check reads the new output, in the folder it was written to.
        work.workPath = work.finalPath;
        work.folder = work.outputFolder.Duplicate();
    }
    work.kind = jobKind == kScramble ? kCheck : kRestore;
    const int passed = RunPass(engine, work);
    CloseHandleArrays(work);
    if (!passed) {
        // The check after a scramble in place reads the file by its name: a pass that failed
        // on what another program put there says so.
        if (work.inPlace && !work.inPlace->Drafting() && !work.inPlace->StillHolds(work)) {
            if (work.inPlace->ChangedByOthers()) SetResultText(work, msg::kFileChangedMeanwhile);
        }
        return JobFailed(engine, work);
    }
    if (work.inPlace) {
        if (!work.inPlace->Commit(work)) return InPlaceStepFailed(engine, work, jobKind);
        // The file's name after the job, as the method-3 jobs report it.
        if (RowOf(work.method).restoreRenames) {
            work.outputPath = work.finalPath = work.inPlace->PathAfter();
        }
        work.inPlace.reset();
    }
    work.newOutput = EncDecWork::NewOutput();
    if (jobKind == kScramble) {
        SetDoneText(work, 0);
    } else {
        SetResultText(work, msg::kRestoreDone);
    }
    return 1;
}

}  // namespace

void SetMethodParams(EncDecWork& work) {
    const MethodRow& params = RowOf(work.method);
    work.blockLength = params.blockLength;
    work.blocksPerStride = params.blocksPerStride;
    work.strideLength = params.StrideLength();
    work.inputHandles = std::vector<FileHandle>(static_cast<size_t>(work.pieceCount));
    work.outputHandles = std::vector<FileHandle>(static_cast<size_t>(work.pieceCount));
}

int RunPieces(EncDecWork& work, CEncDec& engine) {
    const bool readsPieces = work.kind != kScramble && work.isPieces;
    const bool writes = work.kind != kCheck;
    for (int i = 0; i < work.pieceCount; ++i) {
        const std::u16string name = readsPieces ? PieceName(work.workPath, i + 1) : work.workPath;
        FileHandle& input = work.inputHandles[readsPieces ? i : 0];
        // Only a pass that writes in place opens the work file for writing (and so locks it against
        // every other open); a check reads it beside the lock an in-place job may hold.
        const Access access = work.overwrite && writes ? Access::ReadWrite : Access::Read;
        input = Retried(engine, [&] {
            return work.files->OpenExisting(work.folder, FileNameOf(name), access, work.shareMode);
        });
        work.inputHandle = &input;
        if (!input.IsOpen()) {
            return FailPieces(work, FormatMessageText(msg::kCannotOpen, engine.lastError));
        }
        if (work.finalPath.empty()) work.finalPath = name;
        const size_t piece = readsPieces ? static_cast<size_t>(i) : 0;
        const bool checksBeforeRestore = !writes && work.firstOfTwoPasses;
        if (checksBeforeRestore) {
            work.checkedStamps.resize(work.inputHandles.size());
            if (!GetStamp(input, work.checkedStamps[piece])) work.checkedStamps.clear();
        }
        // What the restore pass of a new output reads must be what its check pass verified.
        const bool readsChecked = work.kind == kRestore && !work.overwrite;
        // The check before a restore in place of the current method reads every block the
        // restore rewrites: it starts the restore's recovery record on the way.
        if (!writes && work.overwrite && work.firstOfTwoPasses && work.method == NewFileMethod()) {
            work.inPlace = InPlaceJob::Draft(work);
        }

        if (writes && !work.outputHandle) {
            if (work.overwrite) {
                work.outputHandle = work.inputHandle;
                if (!RoomToRewrite(work)) {
                    engine.ioError = ENOSPC;
                    return FailPieces(work, FormatMessageText(MethodFailureText(work.kind), 0));
                }
                InPlaceJob::NotBegun why;
                work.inPlace = InPlaceJob::Begin(work, why);
                if (!work.inPlace) return FailPieces(work, NotBegunText(engine, work, why));
            } else {
                FileHandle& output = work.outputHandles[0];
                output = Retried(engine, [&] { return CreateTempOutput(work); });
                work.outputHandle = &output;
                if (!output.IsOpen()) {
                    return FailPieces(work,
                                      FormatMessageText(msg::kCannotCreate, engine.lastError));
                }
            }
            if (i == 0) work.finalPath = work.outputPath;
        }

        const int result = RunMethod(engine, work);
        // A failed check before a restore, or a restore into a new output, of a piece that
        // another program wrote since the check opened it: the job says so.
        if ((readsChecked || (checksBeforeRestore && result != 1)) &&
            MovedSinceChecked(work, input, piece)) {
            work.changedMeanwhile = true;
        }
        if (work.changedMeanwhile || (work.inPlace && work.inPlace->ChangedByOthers())) {
            return FailPieces(work, msg::kFileChangedMeanwhile);
        }
        if (result != 1) {
            return FailPieces(work, FormatMessageText(MethodFailureText(work.kind), result));
        }

        // The next piece is read from its own start; a restore keeps writing the same output.
        FileHandle*& done = work.kind == kScramble ? work.outputHandle : work.inputHandle;
        if (done) work.files->Seek(*done, 0, Origin::Begin);
        done = nullptr;
    }
    if (writes && !work.overwrite && !PlaceOutput(engine, work)) {
        work.crc.Release();
        return 0;
    }
    return 1;
}

void SetDoneText(EncDecWork& work, int flag) {
    std::u16string text = flag == 0 ? msg::kScrambleDone : msg::kCheckDone;
    text += MethodDisplayName(work.method);
    SetResultText(work, text);
}

int ProcessFile(CEncDec& engine, EncDecWork& work) {
    engine.ioError = 0;
    // The output's folder before anything else: the job writes into the folder that stands at
    // its path now, whatever stands there later.
    OpenOutputFolder(work);
    // A folder that could not be opened fails the job only once a pass needs it.
    work.files->ClearFailure();
    if (!FinishInterruptedJob(engine, work)) return 0;
    return RunPasses(engine, work);
}

}  // namespace varnok
