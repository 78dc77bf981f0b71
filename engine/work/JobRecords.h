// The three records every job works with: the option record (what to do and where, one per
// batch, JobOption.h), the work context (everything one file's job needs, one per batch, cleared
// before each file) and the engine object (ties a work context to the progress it reports).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "format/Crc32.h"
#include "format/Methods.h"
#include "platform/FileService.h"
#include "platform/FileSystem.h"
#include "platform/HelperThread.h"
#include "platform/LargeBuffer.h"
#include "work/JobOption.h"

namespace varnok {

using platform::FileHandle;

// Which key stream a key buffer holds whole, if any. It keeps a copy of the password, so it
// copies it only into storage of its own that is wiped whenever the copy goes.
class KeyStreamTag {
public:
    KeyStreamTag() = default;
    ~KeyStreamTag() { Forget(); }
    KeyStreamTag(const KeyStreamTag&) = delete;
    KeyStreamTag& operator=(const KeyStreamTag&) = delete;

    bool Names(const std::u16string& otherPassword, Method otherMethod,
               uint64_t otherLength) const {
        return held && password_ == otherPassword && method_ == otherMethod &&
               length_ == otherLength;
    }
    // The buffer now holds the key stream of this password, method and length.
    void Hold(const std::u16string& password, Method method, uint64_t length);
    // The buffer holds no key stream any more; the password copy is wiped.
    void Forget();

    bool held = false;  // cleared by whatever writes to the key buffer

private:
    std::u16string password_;
    Method method_ = Method::Earliest;
    uint64_t length_ = 0;
};

class InPlaceJob;
// Destroys an in-place job where its type is complete (InPlaceJob.cpp), so that the work
// context needs only its name.
struct InPlaceJobDeleter {
    void operator()(InPlaceJob* job) const;
};
using InPlaceJobPtr = std::unique_ptr<InPlaceJob, InPlaceJobDeleter>;

struct EncDecWork {
    EncDecWork();
    // Wipes the secrets (WipeSecrets) before the buffers are freed.
    ~EncDecWork();
    EncDecWork(const EncDecWork&) = delete;
    EncDecWork& operator=(const EncDecWork&) = delete;

    // Back to the initial state before the next file: every field zero or empty, no checksum
    // table, no handle arrays. The three large buffers are kept as they are: every byte of
    // them is written before it is read in a pass.
    void Clear();

    // Overwrites everything that could give away the password: the key stream, the chain and
    // data buffers (a restored block beside its scrambled form on disk tells the key stream)
    // and the key-stream tag's copy of the password. Pages of the buffers that were never
    // written are left alone.
    void WipeSecrets();

    // Set by the caller before the job (Driver.h). The record is the caller's: the engine only
    // reads it, and keeps what changes from pass to pass here (kind, firstOfTwoPasses).
    const EncDecOption* option = nullptr;
    // Set by the driver before each pass (Driver.h): the pass's kind (a scramble job's second
    // pass is a check, a restore job's first one), and whether the pass is the first of two.
    int32_t kind = 0;
    int32_t firstOfTwoPasses = 0;

    // Set at the start of each pass by PrepareJob (Validation.h) and FindPieces (Naming.h),
    // from the option and the file; they hold for the pass. A set of pieces is never worked
    // on in place (overwrite then turns into sameFolder), and fileSize is the whole set's.
    int32_t pieceCount = 0;
    int32_t isPieces = 0;
    int32_t overwrite = 0;
    int32_t sameFolder = 0;
    Method method = Method::Zero;  // the option's method for a scramble, the one detected otherwise
    uint64_t fileSize = 0;
    // The size of every piece of a set but the last (FindPieces); 0 for a whole file.
    uint64_t splitSize = 0;
    // Set by SetMethodParams (Driver.h) from the pass's method (format/Methods.h). Before the
    // passes, finishing an interrupted job (Recovery.h) sets method and blockLength to those
    // of the record it walks.
    uint64_t blockLength = 0;
    uint64_t blocksPerStride = 0;
    uint64_t strideLength = 0;

    // The pass's position. InitKey resets them; the method advances them as it reads and
    // writes: bytes of content not yet read, bytes done over all pieces and in this piece, the
    // bytes left of the current stride, and the bytes gathered in dataBuffer (the strided
    // layouts).
    uint64_t remaining = 0;
    uint64_t processedTotal = 0;
    uint64_t processedInPiece = 0;
    uint64_t strideLeft = 0;
    uint32_t bufferFill = 0;

    // Set by RunPieces for each piece and cleared when the piece is done or the method fails;
    // the handles they point at belong to inputHandles/outputHandles or, in place, to the
    // in-place job.
    FileHandle* inputHandle = nullptr;   // the file being read now; null: none
    FileHandle* outputHandle = nullptr;  // the file being written now; in place: inputHandle

    // The key stream, built by InitKey (or kept from an earlier pass, see keyStreamHeld) and
    // written over by the chained transforms as the chain moves on.
    platform::LargeBuffer keyBuffer;
    // The key stream InitKey built, while keyBuffer still holds all of it: whatever writes to
    // keyBuffer clears `held`. A pass that finds its own key stream there does not build it
    // again (a restore pass after its check pass, which only reads the key).
    KeyStreamTag keyStreamHeld;
    // Raw (Crc32Algebra.h) of the key stream `rawKeyTag` names: all a check of the current
    // method needs of its key, so that the check after a scramble need not build the key again
    // (KeyStream.h).
    KeyStreamTag rawKeyTag;
    uint32_t rawKey = 0;
    // The checksum of the pass: InitKey builds the table and starts crcValue; the method folds
    // every unscrambled block into crcValue in chain order.
    CCrc32 crc;
    uint32_t crcValue = 0;
    // The blocks as they are read and written, and the chain: the method reads into
    // dataBuffer, and chainToggle (reset by InitKey) names which of keyBuffer and chainBuffer
    // holds the previous scrambled block.
    platform::LargeBuffer dataBuffer;
    platform::LargeBuffer chainBuffer;
    int32_t chainToggle = 0;
    // The older layouts' stamp as the method reads it at the end of the content: tailFill of
    // its 16 bytes so far (reset by InitKey).
    uint8_t tail[kTailStampSize] = {};
    int32_t tailFill = 0;
    // N of a method-3 file, blocks at each end: set by the method once it has the size (a
    // scramble) or the trailer (a restore or check).
    int32_t endBlocks = 0;

    // The file the pass works on: set by the caller, and by the driver to the new output for
    // the check after a scramble to a new output.
    std::u16string workPath;
    // The output name MakeOutputPath (Naming.h) gives the pass; after a method-3 job in place,
    // the file's new name (ProcessFile).
    std::u16string outputPath;
    // The name the job's result has: the first piece read or the output written, set by
    // RunPieces.
    std::u16string finalPath;
    // The sharing the pass's opens grant other programs: set by the driver for the job.
    platform::Sharing shareMode = platform::Sharing::None;
    // One entry per piece, made by SetMethodParams and closed by CloseHandleArrays after each
    // pass; empty while the pass has no arrays. Entries are null until opened and hold the
    // invalid-handle value after a failed open.
    std::vector<FileHandle> inputHandles;
    std::vector<FileHandle> outputHandles;
    // The success text or the message of the failure: set by whatever ends the job
    // (SetResultText).
    std::u16string resultText;
    // Set when PrepareJob refuses the file because its last bytes name no method: not a
    // scrambled file (or one damaged at its end), which a front end may show apart.
    bool notScrambled = false;
    // Takes half of each large block's work (BlockTransforms.cpp). Kept from file to file and
    // joined when the work context is destroyed.
    HelperThread helper;

    // The file services every read, write, sync and move of the job goes through: the
    // system's by default. A caller may point it elsewhere before the batch (Clear keeps it);
    // whatever it points to must outlive the jobs.
    platform::SystemFileSystem systemFiles;
    platform::FileSystem* files = &systemFiles;
    // The folder of workPath, opened once when the job begins: every name of the job's work
    // file, its pieces, its recovery record and its new name is looked up in it (Folder.h).
    platform::Folder folder;
    // The folder a new output goes to, opened once: the option's output folder when the job
    // begins (OpenOutputFolder, Naming.h), or the work folder's own handle when the output goes
    // beside the work file. Every name of the output is looked up, created, moved and removed
    // in it, and it is what is synced.
    platform::Folder outputFolder;
    // Each piece as the check pass before a restore opened it, and whether a pass found that
    // another program changed the file since (the restore's blocks no longer give the checksum
    // the check verified): the job then says so, whatever failed.
    std::vector<platform::FileStamp> checkedStamps;
    bool changedMeanwhile = false;
    // Why the option's output folder could not be opened when the job began (0: it was, or
    // the job does not write there).
    int outputFolderError = 0;
    // The in-place job under way, with its recovery record (InPlaceJob.h); null when none.
    InPlaceJobPtr inPlace;
    // The new output this job writes (OutputFile.h): its temporary name while it is being
    // written, then the name it was given and its identity, so that a failure of the job
    // removes it (names in outputFolder). Empty: none.
    struct NewOutput {
        std::u16string tempName;
        std::u16string placedName;
        uint64_t placedId = 0;
    } newOutput;
    // What finishing an interrupted job of this file did before the job ran (empty: there was
    // none), for the front end to show beside the job's own result.
    std::u16string recoveryText;
    // The side files the job found beside the file and did not trust (SideFileNote), for the
    // front end to report on standard error.
    std::vector<SideFileNote> notes;
};

// The engine object for one file. Destroying it closes whatever handles a failed job left open.
class CEncDec {
public:
    CEncDec(EncDecWork* work, ProgressSink* progress) : work(work), progress(progress) {}
    virtual ~CEncDec();
    CEncDec(const CEncDec&) = delete;
    CEncDec& operator=(const CEncDec&) = delete;

    // Sends a progress position, when anyone listens.
    void Report(unsigned percent) const {
        if (progress) progress->SetPos(percent);
    }

    EncDecWork* work;
    ProgressSink* progress;
    uint32_t lastError = 0;
    // The system error code of the read, write, sync, move or size change that made the job
    // fail (0: none, or a short transfer without one). The result text keeps its own wording;
    // a front end may add the system's reason for this code.
    int ioError = 0;
};

// Closes every open handle of both arrays and frees them.
void CloseHandleArrays(EncDecWork& work);

// Ends a batch: wipes the option's password and the work context's secrets (the records'
// destructors wipe them too). A front end's runner does the work context's part
// (JobRunner::WipeSecrets, RunJob.h).
void WipeBatchSecrets(EncDecOption& option, EncDecWork& work);

// Stores a message in resultText, cut to the field's length.
void SetResultText(EncDecWork& work, std::u16string_view text);

}  // namespace varnok
